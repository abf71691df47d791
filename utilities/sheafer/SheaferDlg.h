// "Sheafer 4.54": many data files exported to delimited text in one run, each beside its
// input under the same name with ".txt", in the Excel or Lotus preset or the user's own
// export settings, which live under Sheafer's own key.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pallix {

class CApplicationPreferences;

class CSheaferDlg : public QDialog {
    Q_OBJECT
  public:
    enum : int {
        kIdShowExpDlg = 1000,
        kIdSameFile = 1001,
        kIdBrowse = 1002,
        kIdExport = 1004,
        kIdLotus = 1010,
        kIdExcel = 1011,
        kIdCustom = 1012,
        kIdExportProperties = 1013,
        kIdInputFiles = 1056,
    };
    enum ExportModel : int { kExcel = 0, kLotus = 1, kCustom = 2 };

    static constexpr const char* kKey = "Sheafer 4.54";
    static constexpr const char* kCaption = "Sheafer 4.54";
    static constexpr const char* kSection = "Preferences\\CSheaferDlg";
    static constexpr const char* kPersistSection = "Settings\\PersistPath";
    static constexpr const char* kBrowseFilter =
        "Logger Datafiles (*.dtf)|*.dtf|All Files (*.*)|*.*||";

    // Whether Sheafer exports data files of the header type code.
    static bool KnowsFamily(std::uint16_t type);

    // Sheafer's settings from its own key: its exports take the leading zeros and the year
    // format of their dates from the display date and time section.
    static void LoadSettings(CApplicationPreferences& settings);

    // settings holds the export settings every export copies; it outlives the dialog.
    explicit CSheaferDlg(CApplicationPreferences& settings, QWidget* parent = nullptr);
    // Writes the three choices back.
    ~CSheaferDlg() override;

    // The input list, replaced by the files chosen or dropped; nothing is checked yet.
    void SetInputFiles(const QStringList& paths);
    const QStringList& GetInputFiles() const { return inputs_; }
    void OnBrowse();
    // Every input that opens as a data file of a family known here is exported beside it.
    void OnExport();
    void OnExportModelClicked();
    void OnExportProperties();
    void OnAbout();

    // folder + base name + ".txt": the extension goes when its dot is neither the name's
    // first nor its last character.
    static QString OutputPath(const QString& input);

    // Read from the controls (UpdateData) or written to them.
    void ReadControls();
    void WriteControls();

    int m_ExportModel = kExcel;
    int m_ShowExpDlg = 0;
    int m_SameFile = 1;

    void reject() override;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    CApplicationPreferences& settings_;
    QStringList inputs_;
    QRadioButton* excel_;
    QRadioButton* lotus_;
    QRadioButton* custom_;
    QPushButton* properties_;
    QLabel* files_;
    QCheckBox* sameFile_;
    QCheckBox* showDialog_;
};

}  // namespace pallix
