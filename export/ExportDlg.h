// The dialogs before an interactive export: "Export", which lists a graph's series with
// their point counts, lets the user choose the series to export, shows the time span and
// rows of the choice with a sample of the first lines, and offers the serial numbers; and
// "Multiple File Export", which splits a text export into files of so many rows.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "graph/LSeriesGroup.h"
#include "services/DialogControls.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pallix {

class CDataExchange;
class CExportPreferences;
class CSeriesGroup;
class LGSeries;

class CExportDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 111;
    enum : int {
        kIdExport = 1,
        kIdCancel = 2,
        kIdPreferences = 109,
        kIdList = 112,
        kIdAllSeries = 114,
        kIdIncludeSerialNumber = 115,
        kIdSampleHead = 116,
        kIdSampleFirst = 117,
        kIdSampleSecond = 118,
        kIdMultiFile = 119,
        kIdGroupName = 161,
        kIdStartTime = 163,
        kIdEndTime = 165,
        kIdTotalPoints = 166,
        kIdExportPoints = 167,
        kIdHelp = 40017,
    };
    // What the export writes.
    enum ExportKind : std::int32_t { kKindText = 0, kKindExcelFile = 1 };

    static constexpr char kCaption[] = "Export";
    static constexpr char kRegistrySection[] = "ExportDlg";
    static constexpr char kRegistryValue[] = "IncludeSerialNumber";
    static constexpr char kNoData[] = "No data to export.";
    static constexpr char kGenericGroup[] = "Generic Series Group";
    static constexpr char kGenericSeries[] = "Generic Series";
    static constexpr int kNameWidth = 315;
    static constexpr int kPointsWidth = 87;

    // group is not owned and must outlive the dialog; allowPreferences enables the
    // Preferences button.
    CExportDlg(bool allowPreferences, CSeriesGroup* group, QWidget* parent = nullptr);
    ~CExportDlg() override;

    // The batch exporter's older form: no serial numbers, no Preferences and no Help, in
    // this dialog and in its multiple-file dialog.
    void UsePlainForm();
    bool IsPlainForm() const { return plain_; }

    // Runs the dialog modally for the kind; platform::kIdOk when the user chose to export.
    int DoModalForKind(std::int32_t kind);

    // What the window's creation does: the check box's value from the settings store, the
    // current value being the default.
    void OnCreate();
    // Fills the dialog from the group and selects every series; DoModalForKind calls it.
    void OnInitDialog();
    // Selection, preview group, samples, times and counts after a change of selection.
    void Update();
    void OnAllSeries();
    void OnPreferences();
    void OnMultiFile();
    // "&Export..." ("E&xport..." in the plain form): refused without rows to export.
    void OnExport();
    void OnCancel();

    // Check box 115 with the include-serial-numbers flag; true fills the flag.
    bool UpdateData(bool saveAndValidate);

    std::uint32_t GetPointsPerFile() const { return m_PointsPerFile; }
    void SetPointsPerFile(std::uint32_t value) { m_PointsPerFile = value; }
    bool GetIncludeSerialNumbers() const { return !plain_ && m_IncludeSerialNumbers != 0; }
    std::int32_t GetKind() const { return kind_; }
    LSeriesGroup& GetPreviewGroup() { return preview_; }
    QTreeWidget* GetList() const { return list_; }
    // The text of a label by its id; of a sample line (116 to 118), the whole line.
    QString Text(int id) const;
    // The cell of a sample line that shows its field `column` (from 0), or null.
    QLabel* GetSampleCell(int id, int column) const;

  public slots:
    void accept() override { OnExport(); }
    void reject() override { OnCancel(); }

  protected:
    void DoDataExchange(CDataExchange& dx);

  private:
    // The samples and the times of the preview group.
    void ShowSamples();
    void SetText(int id, const QString& text);
    // Lays the sample lines out in columns, one field of each line under another.
    void ShowSampleLines(const QString (&lines)[3]);
    void WriteIncludeSerialNumber();
    void NoData();

    std::uint32_t m_PointsPerFile = 0;
    std::int32_t m_IncludeSerialNumbers = 0;
    LSeriesGroup preview_;
    CExportPreferences* settings_;
    CSeriesGroup* group_;
    bool allowPreferences_;
    bool plain_ = false;
    std::int32_t kind_ = kKindText;
    // The source's series in row order.
    std::vector<LGSeries*> rowSeries_;

    // The sample lines as the export writes them: head, first row, second row.
    QString sampleLines_[3];
    QWidget* sampleCells_;
    QGridLayout* sampleGrid_;

    QTreeWidget* list_;
    QCheckBox* allSeries_;
    QCheckBox* includeSerial_;
    QPushButton* exportButton_;
    QPushButton* multiFile_;
    QPushButton* preferences_;
    QPushButton* help_;

    friend class CExportMultiDlg;
};

class CExportMultiDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIDD = 110;
    enum : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdPointsPerFile = 153,
        kIdTotalPoints = 155,
        kIdHelp = 40017,
    };
    static constexpr char kCaption[] = "Multiple File Export";
    static constexpr char kZeroPoints[] = "Cannot export zero points per file.";
    // The framework's text for a field that is not an unsigned number.

    // parent is the export dialog whose points per file the dialog edits.
    CExportMultiDlg(std::uint32_t totalPoints, CExportDlg* parent);

    // Runs the dialog modally; platform::kIdOk when the split was accepted.
    int DoModal();
    // Fills the fields (false) or reads them back (true); false when a field was refused.
    bool UpdateData(bool saveAndValidate);
    // OK: refused for a value that is not a number or is 0.
    void OnOK();

    QLineEdit* GetPointsField() const { return pointsPerFile_; }
    QString TotalText() const;

  public slots:
    void accept() override { OnOK(); }

  protected:
    void DoDataExchange(CDataExchange& dx);

  private:
    std::uint32_t totalPoints_;
    CExportDlg* parent_;
    QLineEdit* total_;
    QLineEdit* pointsPerFile_;
};

}  // namespace pallix
