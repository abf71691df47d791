// "Vexo Pro Archives": the modeless list of the deployments a multichannel logger keeps,
// one row per archive read (deployment, start and end time, points, description), from
// which the user opens archives. The dialog keeps its own copies of the data files, so the
// device can go; opening one (preview, save, graph document, readout log) is the
// application's, handed in as a hook, since the graphs live above this layer.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/LocalTime.h"

class QAction;
class QLabel;

namespace pallix {

class CListBoxCtrl;
class CLoggerDatafile;

class CM41ArchiveDlg : public QDialog {
    Q_OBJECT
  public:
    enum : int {
        kIdModelName = 202,
        kIdSerialNumber = 203,
        kIdList = 204,
        kIdOpenSelected = 32800,
    };
    enum : int {
        kColDeployment = 0,
        kColStartTime = 1,
        kColEndTime = 2,
        kColPoints = 3,
        kColDescription = 4,
    };
    static constexpr const char* kTitle = "Vexo Pro Archives";
    static constexpr const char* kOpenFailure = "Failure opening selected archives!";
    // Where the window's place is written when it goes.
    static constexpr const char* kPlaceSection = "M41ArchiveDlg\\WndPos";

    // The application's part of opening one archive: preview it in the View Details
    // window, save it under a name the user confirms (name proposed), open the saved file
    // as a graph document and enter it in the readout log. An exception ends the opening
    // of the selection.
    using OpenArchive = std::function<void(CLoggerDatafile& datafile, const QString& name)>;

    explicit CM41ArchiveDlg(QWidget* parent = nullptr);
    // Writes the window's place when it was created.
    ~CM41ArchiveDlg() override;

    // The window, owned by parent and centred over it; hidden until shown.
    bool Create(QWidget* parent);

    // Replaces the list with copies of the device's data files, one row per archive read,
    // in the array's order; an absent or unreadable archive has no row.
    void SetArchives(const std::vector<CLoggerDatafile*>& archives);
    // Opens every selected row's archive through the hook, in list order.
    void OpenSelectedFiles();
    // The description, or "DeviceNum <serial>  -  SaveDate <now>" without one.
    QString ProposedName(CLoggerDatafile& datafile) const;

    void SetOpenArchive(OpenArchive hook) { openArchive_ = std::move(hook); }
    // The calendar clock of the names proposed; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }

    CListBoxCtrl* GetList() const { return list_; }
    QAction* GetOpenAction() const { return openAction_; }
    // The archive at position i of the last array (null where none was read).
    int GetArchiveCount() const { return static_cast<int>(archives_.size()); }
    CLoggerDatafile* GetArchive(int i) const;
    // The archive a row shows.
    CLoggerDatafile* GetRowDatafile(int row) const;
    // Every data file the dialog made, current and earlier.
    std::size_t GetKeptCount() const { return kept_.size(); }

    // The header texts.
    QString m_ModelName;
    QString m_SerialNumber;

    // Closing (the close box, Escape) only hides the dialog: it lives as long as the
    // application.
    void reject() override { hide(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void UpdateHeader();
    void ShowContextMenu(const QPoint& at);
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

    std::vector<CLoggerDatafile*> archives_;
    std::vector<std::unique_ptr<CLoggerDatafile>> kept_;
    OpenArchive openArchive_;
    std::function<platform::CalTime()> now_;
    bool created_ = false;

    QLabel* modelName_;
    QLabel* serialNumber_;
    CListBoxCtrl* list_;
    QAction* openAction_;
};

}  // namespace pallix
