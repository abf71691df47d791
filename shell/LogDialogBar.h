// The readout-log bar of Pallix's main window: it owns the program's one readout log and
// its file, lists the records newest first, and carries the readout-log commands (open
// another log, export it as text, open, insert, delete and clear entries, sort, dropped
// data files). The log is written when the bar switches files and when Pallix closes.
#pragma once

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "datamodel/ReadoutLog.h"

class QAction;
class QMainWindow;
class QMenu;

namespace pallix {

class CListBoxCtrl;
class CPreferences;
class WaitCursor;

class CLogDialogBar : public QDockWidget {
    Q_OBJECT
  public:
    // The bar's own command: showing and hiding it.
    static constexpr int kIdBar = 40019;
    // Its commands, also in the main window's Window > Readout Log menu.
    static constexpr int kIdOpenLog = 32821;
    static constexpr int kIdExportLog = 40021;
    static constexpr int kIdOpenSelected = 40020;
    static constexpr int kIdInsertEntries = 32819;
    static constexpr int kIdDeleteSelected = 32817;
    static constexpr int kIdClearAll = 32820;
    static constexpr const char* kSettingsSection = "LogDialogBar";

    enum Column : int {
        kColFilename,
        kColModel,
        kColSerial,
        kColDeployment,
        kColDescription,
        kColStartDate,
        kColEndDate,
        kColPoints,
        kColFerrixSerial,
        kColSaveDate,
        kColumnCount
    };

    // Opens a data file as a document; true when it opened.
    using OpenDatafile = std::function<bool(const QString& path)>;

    // The sort state: 1 ascending, and the sort column (-1 none).
    struct ListSortParam {
        int ascending = 1;
        int column = -1;
    };

    // The log path comes from the application preferences; nothing is loaded yet.
    explicit CLogDialogBar(QWidget* parent = nullptr);
    // Writes the column widths; saves the log unless SaveLogAtExit did since the last
    // change, and tells the user when that save fails.
    ~CLogDialogBar() override;

    // Docks the bar at the bottom of the frame, when one is given (else the caller docks
    // it), and loads the log, asking the user what to do while it cannot be loaded. False
    // when the user chose to quit: the path is then empty here and in the preferences.
    bool Create(QMainWindow* frame = nullptr);

    // Appends a copy to the log and shows it as row 0, alone selected; the file is
    // written later.
    void AddEntry(const CReadoutJotbook& record);
    // Loads the file in place of the current log; on failure nothing changes.
    bool LoadLog(const QString& path, bool showErrors);
    // Writes the log to the bar's path through a file beside it; a failure leaves the
    // old file as it was.
    bool SaveLog(bool showErrors);
    // Pallix's close: saves the log and reports a failure; returns whether it was saved.
    // The destructor then saves only what changed after it.
    bool SaveLogAtExit();
    // Inserts a row for a record the log holds; the row stays bound to that record.
    void InsertRow(int row, const CReadoutJotbook& record);

    // The command of an id above, for the main window's menu; null for other ids.
    QAction* GetAction(int id) const;
    // The bar's context menu (commands as in GetAction), owned by the caller.
    std::unique_ptr<QMenu> CreateContextMenu();

    void SetOpenDatafile(OpenDatafile open) { openDatafile_ = std::move(open); }

    const CReadoutLog& GetLog() const { return log_; }
    const QString& GetLogPath() const { return path_; }
    CListBoxCtrl& GetList() const { return *list_; }
    const ListSortParam& GetSortParam() const { return sort_; }
    // The record a row is bound to; null for no row.
    const CReadoutJotbook* GetRecord(int row) const;

  public slots:
    void OnOpenLog();
    void OnExportLog();
    void OnOpenSelected();
    void OnInsertEntries();
    void OnDeleteSelected();
    void DeleteSelected();
    void OnClearAll();
    void OnColumnClick(int column);
    void OnDropFiles(const QStringList& paths);
    // A settings change notice; only the application preferences' is handled. Always 0.
    int OnPreferencesChanged(int code, pallix::CPreferences* record);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void AddAction(int id, const char* text, void (CLogDialogBar::*slot)());
    void FillList();
    // False when the rest of an insertion must stop.
    bool InsertDatafile(const QString& path, bool dropped, WaitCursor& wait);
    int CompareRecords(const CReadoutJotbook& a, const CReadoutJotbook& b) const;
    void WriteColumnWidths();
    // A column's width when the settings hold none.
    int DefaultWidth(int column) const;
    void Changed() { savedAtExit_ = false; }

    ListSortParam sort_;
    CReadoutLog log_;
    QString path_;
    CListBoxCtrl* list_;
    std::map<int, QAction*> actions_;
    OpenDatafile openDatafile_;
    bool created_ = false;
    bool savedAtExit_ = false;
};

}  // namespace pallix
