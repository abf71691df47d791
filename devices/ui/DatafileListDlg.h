// A modeless list of data files read from a device, one row per file (a first column of
// the dialog's own, start and end time, points, description), from which the user opens
// files: the double-click or the context menu's "&Open Selected Files". Opening one
// (preview, save, graph document, readout log) is the application's, handed in as a
// hook, since the graphs live above this layer. The window lives as long as the
// application; closing it only hides it.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/LocalTime.h"

class QAction;
class QVBoxLayout;

namespace pallix {

class CListBoxCtrl;
class CLoggerDatafile;
class LoggerFile;

class CDatafileListDlg : public QDialog {
    Q_OBJECT
  public:
    enum : int {
        kColFirst = 0,
        kColStartTime = 1,
        kColEndTime = 2,
        kColPoints = 3,
        kColDescription = 4,
    };

    // The application's part of opening one file: preview it in the View Details window,
    // save it under a name the user confirms (name proposed), open the saved file as a
    // graph document and enter it in the readout log. An exception ends the opening of
    // the selection.
    using OpenHook = std::function<void(CLoggerDatafile& datafile, const QString& name)>;

    struct Texts {
        const char* title;
        const char* firstColumn;
        // The widest text the first column shows.
        const char* firstColumnWidest;
        const char* hint;
        const char* openFailure;
        int listId;
        int openId;
    };

    // The window, owned by parent and centred over it; hidden until shown.
    bool Create(QWidget* parent);

    // Opens every selected row's file through the hook, in list order.
    void OpenSelectedFiles();
    // The description, or "DeviceNum <serial>  -  SaveDate <now>" without one.
    QString ProposedName(CLoggerDatafile& datafile) const;
    // The file a row shows.
    virtual CLoggerDatafile* GetRowDatafile(int row) const = 0;

    void SetOpenHook(OpenHook hook) { open_ = std::move(hook); }
    // The calendar clock of the names proposed; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }

    CListBoxCtrl* GetList() const { return list_; }
    QAction* GetOpenAction() const { return openAction_; }

    void reject() override { hide(); }

  protected:
    CDatafileListDlg(const Texts& texts, QWidget* parent);

    // A row at the list's end showing the image, first the given text; data is what the
    // derived dialog finds the row's file by.
    int AddRow(const QString& first, LoggerFile& image, std::uintptr_t data);
    // Where a derived dialog adds what stands above the list.
    QVBoxLayout* GetColumn() const { return column_; }
    bool IsCreated() const { return created_; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void ShowContextMenu(const QPoint& at);
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

    const char* openFailure_;
    OpenHook open_;
    std::function<platform::CalTime()> now_;
    bool created_ = false;
    QVBoxLayout* column_;
    CListBoxCtrl* list_;
    QAction* openAction_;
};

}  // namespace pallix
