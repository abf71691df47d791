// The "Logger List" window: it searches the line for every Cressel logger, lists them as
// they answer, and lets the user pick one, search again or cancel. Its entries stay
// between runs, so the next command offers the previous list at once.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <optional>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/cressel/LoggerFunctions.h"

namespace pallix::applets {

class TLoggerSearchProgress : public QDialog {
    Q_OBJECT

  public:
    // The session searched with and the message loop waited in; neither owned.
    TLoggerSearchProgress(CresselSession& session, AppletUi& ui, QWidget* parent = nullptr);

    // Shows the window and waits for the user in a loop of its own, with the other windows
    // usable; true when the user accepted.
    bool Execute(const std::string& operation);
    // The selected entry's text (Windows-1252); none when nothing is selected.
    std::optional<std::string> SelectedEntry() const;
    // The entries in their order.
    std::vector<std::string> Entries() const;

    void RefreshButtonClick();
    void ControlButtonClick();
    void LoggerListBoxDblClick();
    void CancelButtonClick();
    void ShowStarting();
    void ShowSearching(int count);
    void ShowNoneFound();
    void ShowFinished(int count);
    void LayoutControls();

    std::string OperationName;
    bool StopRequested = false;
    bool CancelRequested = false;
    bool Done = false;
    bool Cancelled = false;

    QWidget* TopPanel;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* LoggerListBox;
    QWidget* BottomPanel;
    QPushButton* RefreshButton;
    QPushButton* ControlButton;
    QPushButton* CancelButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormResize();
    // Esc: only the link's abort flag.
    void EscapePressed();
    bool Listed(std::uint32_t serial) const;
    // Adds in text order, as the sorted list keeps its entries.
    void AddEntry(const std::string& entry);
    bool OperationShown() const;

    CresselSession& session_;
    AppletUi& ui_;
};

}  // namespace pallix::applets
