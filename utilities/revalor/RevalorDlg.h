// Revalor: event data files dropped on the dialog are listed with the number each stores,
// and copied under new names with new numbers in its place.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "datamodel/TimeStampFile.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pallix {

class CListBoxCtrl;

// What Revalor reads of an event data file: the header's 16-bit type code and the stored
// single-precision value.
inline constexpr std::size_t kTypeCodeOffset = 6;
inline constexpr std::size_t kValueOffset = TimeStampFile::kEventValueOffset;
inline constexpr std::size_t kMinEventFileSize = kValueOffset + sizeof(float);

// Whether the bytes are an event data file with room for the stored value.
bool IsEventFile(const std::vector<std::uint8_t>& bytes);
// The output name of a dropped file: the same folder, "_" before the name.
QString DefaultNewPath(const QString& source);
// The number a typed "New Value" stands for: its leading number, read as the C locale
// reads it ("12abc" is 12); false when that number does not fit a float.
bool LeadingNumber(const QString& text, double& value);
// Whether a float holds the value without overflowing to infinity.
bool FitsFloat(double value);

// One listed file.
struct CValueEntry {
    double m_OldValue = 0;
    double m_NewValue = 0;
    QString m_NewPath;
    QString m_SourcePath;
};

class CRevalorAboutDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 100;
    static constexpr char kCaption[] = "About Revalor";
    static constexpr char kVersion[] = "Revalor Version 1.0";

    explicit CRevalorAboutDlg(QWidget* parent = nullptr);
};

class CRevalorDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 102;
    enum : int {
        kIdOk = 1,
        kIdFileName = 1001,
        kIdValue = 1003,
        kIdApplyToAll = 1004,
        kIdList = 1005,
        // The About entry; the low four bits of a system command are the system's.
        kIdmAboutBox = 0x0010,
    };
    enum Column : int { kNewValueColumn = 0, kOldValueColumn = 1, kPathColumn = 2 };

    static constexpr char kCaption[] = "Revalor";
    static constexpr char kAboutMenu[] = "&About Revalor...";
    static constexpr char kConfirm[] = "Convert Files?";
    static constexpr char kComplete[] = "Conversion complete.";
    static constexpr char kErrors[] = "There were errors!";
    static constexpr char kListLabel[] =
        "Event Files (click on number in \"New Value\" column to change it):";

    explicit CRevalorDlg(QWidget* parent = nullptr);
    ~CRevalorDlg() override;

    // Sets the dialog up and runs it; returns when it is closed.
    int DoModal();
    void OnInitDialog();
    // Controls to values (true) or values to controls (false); false when the common
    // value was refused, which was then reported and left as it was.
    bool UpdateData(bool saveAndValidate);

    // The handlers, called by the controls and by tests alike.
    void OnSysCommand(unsigned id);
    void DropFiles(const QStringList& paths);
    void OnListClick();
    // A "New Value" typed over the selected row's.
    void OnEndLabelEdit(const QString& text, bool cancelled);
    void OnApplyToAll();
    void OnValueChange();
    void OnFileNameChange();
    void OnFileNameKillFocus();
    // "&Convert Files".
    void OnOK();

    const std::vector<CValueEntry>& GetEntries() const { return m_Entries; }
    CListBoxCtrl* GetList() const { return m_List; }
    int GetCurrentRow() const { return m_CurrentRow; }

    // The exchanged values.
    double m_Value = 0;
    int m_ApplyToAll = 0;
    QString m_FileName;

  public slots:
    void accept() override { OnOK(); }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int SelectedRow() const;
    void SelectRow(int row);
    void ShowNewValues(bool common);

    CListBoxCtrl* m_List;
    QCheckBox* applyToAll_;
    QLineEdit* value_;
    QPushButton* convert_;
    QPushButton* about_;
    QLabel* listLabel_;
    QLabel* fileNameLabel_;
    QLineEdit* fileName_;
    int m_CurrentRow = 0;
    int m_FileNameRow = 0;
    std::vector<CValueEntry> m_Entries;
    // Selecting a row from a handler must not run the click step again.
    bool inListClick_ = false;
};

}  // namespace pallix
