// "Select Series To Show In View": which measurements of a data file become series of its
// graph, asked before the graph is built; for a tagged-format file also the file's time
// offset from UTC, with what it does to the time of the first point.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/LocalTime.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace pallix {

class MeasArray;
class TabCheckDelegate;

// What the dialog needs of a tagged-format file: the two stored offsets it edits and the
// time of point 0.
struct TaggedTimeOffsets {
    std::int16_t storedOffsetMinutes = 0;     // the launch zone's offset from UTC, east positive
    std::int16_t storedLocalZoneMinutes = 0;  // the computer's zone at point 0, west positive
    platform::CalTime point0Utc = 0;
};

// The computer's offset from UTC in minutes at t, daylight time included, positive west
// of Greenwich as Windows states a zone's bias.
std::int16_t LocalZoneOffsetMinutes(platform::CalTime t);

// Minutes of an offset in hours, truncated toward zero. A nudge toward the sign keeps
// hours that binary fractions hold just short of a whole minute (0.35 h) from losing one.
std::int16_t OffsetHoursToMinutes(double hours);

class CSelectSeriesDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 211;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdSelectAll = 103,
        kIdList = 1020,
        kIdPath = 1022,
        kIdUtc = 2129,
        kIdSelected = 2130,
        kIdOffset = 2131,
        kIdOffsetLabel = 2132,
        kIdSelectedLabel = 2133,
        kIdUtcLabel = 2134,
        kIdLaunchLabel = 2135,
        kIdLaunch = 2136,
        kIdSpin = 2162,
        kIdHelp = 40017,
    };
    static constexpr double kMinOffset = -13.0;
    static constexpr double kMaxOffset = 13.0;
    // Room the list takes over when the offset rows are hidden.
    static constexpr int kListGrowth = 65;

    static constexpr char kCaption[] = "Select Series To Show In View";
    static constexpr char kNoSelection[] = "You must select at least one series.";
    static constexpr char kNoValue[] = "----";
    static constexpr char kBadOffset[] = "???";
    // The framework's texts for a field that is not a number or out of range.
    static constexpr char kEnterNumber[] = "Enter a number.";
    static constexpr char kEnterOffset[] = "Enter a number between -13 and 13.";

    using MessageFunction = std::function<void(const QString& text)>;
    // Formats a broken-down time the way the application shows dates and times.
    using DateTimeFormatter = std::function<std::string(const std::tm& tm)>;

    // The up-down arrows beside the offset field: each step writes the next whole hour
    // into the field.
    class OffsetSpin : public QWidget {
      public:
        OffsetSpin(QLineEdit* buddy, QWidget* parent);
        void SetRange(int low, int high);
        void SetPos(int position);
        int GetPos() const { return position_; }
        int GetLow() const { return low_; }
        int GetHigh() const { return high_; }
        // +1 up, -1 down, starting from the whole hours in the field when it holds a number.
        void Step(int delta);

      protected:
        void resizeEvent(QResizeEvent* event) override;

      private:
        QLineEdit* buddy_;
        QToolButton* up_;
        QToolButton* down_;
        int low_ = 0;
        int high_ = 100;
        int position_ = 0;
    };

    // measurements is not owned and must outlive the dialog; null counts as no
    // measurements.
    CSelectSeriesDlg(const QString& path, MeasArray* measurements, QWidget* parent = nullptr);

    // Set before the dialog opens; null for every family but the tagged format. Written
    // back on OK.
    void SetTaggedFile(TaggedTimeOffsets* file) { taggedFile_ = file; }
    TaggedTimeOffsets* GetTaggedFile() const { return taggedFile_; }
    // Replaces the message box (tests record the texts instead).
    void SetMessageFunction(MessageFunction show) { showMessage_ = std::move(show); }
    void SetDateTimeFormatter(DateTimeFormatter format) { format_ = std::move(format); }
    // The application's date and time settings; "%m/%d/%Y %H:%M:%S" before it has any.
    static std::string DefaultDateTimeText(const std::tm& tm);

    // Opens the dialog modally: kIdOk once the choices were stored, kIdCancel otherwise.
    int DoModal();
    // Opens it modeless.
    bool Create(QWidget* parent);

    // Fills the list and the offset rows; DoModal and Create call it.
    void OnInitDialog();
    // Fields to controls (false), or controls checked and read back (true); false when a
    // control's value was refused, which was then reported.
    bool UpdateData(bool saveAndValidate);
    void OnChangeOffset();
    void OnSelectAll();
    // Stores the ticks (and the offsets) and ends the dialog, or says why not and stays.
    void OnOK();

    // The exchanged values.
    QString m_Path;          // 1022
    double m_Offset = 0.0;   // 2131, hours
    QString m_UtcText;       // 2129
    QString m_SelectedText;  // 2130

    // The tab stop of the list, in pixels from the left of a line's text.
    int GetTabStop() const;
    QListWidget* GetList() const { return list_; }
    OffsetSpin* GetSpin() const { return spin_; }
    // The list's height as laid out with the offset rows shown.
    int GetBaseListHeight() const { return baseListHeight_; }

  public slots:
    void accept() override { OnOK(); }

  private:
    // Keeps the headings over the list's two columns.
    void PlaceHeader();
    QString FormatUtc(platform::CalTime t) const;
    QString FormatLocal(platform::CalTime t) const;
    QString SelectedText() const;
    void Message(const char* text);

    MeasArray* measurements_;
    TaggedTimeOffsets* taggedFile_ = nullptr;
    TabCheckDelegate* delegate_;
    MessageFunction showMessage_;
    DateTimeFormatter format_;
    int baseListHeight_ = 0;

    QLineEdit* path_;
    QWidget* header_;
    QLabel* seriesLabel_;
    QLabel* channelsLabel_;
    QListWidget* list_;
    QWidget* offsetPanel_;
    QLabel* offsetLabel_;
    QLineEdit* offset_;
    OffsetSpin* spin_;
    QLabel* selectedLabel_;
    QLabel* selected_;
    QLabel* launchLabel_;
    QLabel* launch_;
    QLabel* utcLabel_;
    QLabel* utc_;
};

}  // namespace pallix
