// Recaster's one window: opens a data file of the four-port multichannel logger, offers
// each port's sensor choices from the file's own sensor table, and writes the chosen
// sensor codes back into the file.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace pallix {

class CLoggerDatafile;
class VexoPlusFile;

// The program's icon.
QIcon DrawRecasterIcon();

class CRecasterAboutDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdOk = 1;

    explicit CRecasterAboutDlg(QWidget* parent = nullptr);
};

class CRecasterDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kIdApplyChanges = 1000;
    static constexpr int kIdPath = 1001;
    static constexpr int kIdBrowse = 1002;
    static constexpr int kIdFirstDescription = 11043;
    static constexpr int kIdFirstSensor = 11047;
    static constexpr int kIdmAboutBox = 0x0010;
    static constexpr int kPortCount = 4;

    static constexpr char kAppName[] = "Recaster";
    static constexpr char kFilter[] = "Pallix Pro Datafiles (*.dtf)|*.dtf|All Files (*.*)|*.*||";
    static constexpr char kNotValid[] = "That is not a valid Pallix Pro datafile!";
    static constexpr char kNotM41[] = "That is not an M41 datafile!";
    static constexpr char kReadFailure[] = "Failure reading datafile contents!";
    static constexpr char kSaveFailure[] = "Could not save file!";
    static constexpr char kUnavailable[] = "Unavailable";
    static constexpr char kDisabled[] = "Disabled";

    explicit CRecasterDlg(QWidget* parent = nullptr);
    ~CRecasterDlg() override;

    void OnInitDialog();
    // The system menu's commands; the About entry runs the about box.
    void OnSysCommand(int id);
    void OnBrowse();
    // Opens the first of the dropped files; the others are ignored.
    void OnDropFiles(const QStringList& paths);
    void OnApplyChanges();

    bool LoadDatafile(const QString& path);
    void ClearPorts();

    // The open file's image; null unless the last load succeeded.
    VexoPlusFile* GetImage() const;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // False when the image cannot give what a port needs.
    bool ShowPorts();
    void Tell(const char* text);

    QLineEdit* path_ = nullptr;
    std::array<QLabel*, kPortCount> descriptions_{};
    std::array<QComboBox*, kPortCount> sensors_{};
    std::unique_ptr<CLoggerDatafile> datafile_;
    bool loaded_ = false;
};

}  // namespace pallix
