// "Vexo Pro Archives": the modeless list of the deployments a multichannel logger keeps,
// one row per archive read (deployment, start and end time, points, description), from
// which the user opens archives. The dialog keeps its own copies of the data files, so the
// device can go.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "devices/ui/DatafileListDlg.h"

class QLabel;

namespace pallix {

class CM41ArchiveDlg : public CDatafileListDlg {
    Q_OBJECT
  public:
    enum : int {
        kIdModelName = 202,
        kIdSerialNumber = 203,
        kIdList = 204,
        kIdOpenSelected = 32800,
    };
    enum : int { kColDeployment = kColFirst };
    static constexpr const char* kTitle = "Vexo Pro Archives";
    static constexpr const char* kOpenFailure = "Failure opening selected archives!";
    // Where the window's place is written when it goes.
    static constexpr const char* kPlaceSection = "M41ArchiveDlg\\WndPos";

    explicit CM41ArchiveDlg(QWidget* parent = nullptr);
    // Writes the window's place when it was created.
    ~CM41ArchiveDlg() override;

    // Replaces the list with copies of the device's data files, one row per archive read,
    // in the array's order; an absent or unreadable archive has no row.
    void SetArchives(const std::vector<CLoggerDatafile*>& archives);

    // The archive at position i of the last array (null where none was read).
    int GetArchiveCount() const { return static_cast<int>(archives_.size()); }
    CLoggerDatafile* GetArchive(int i) const;
    CLoggerDatafile* GetRowDatafile(int row) const override;
    // Every data file the dialog made, current and earlier.
    std::size_t GetKeptCount() const { return kept_.size(); }

    // The header texts.
    QString m_ModelName;
    QString m_SerialNumber;

  private:
    void UpdateHeader();

    std::vector<CLoggerDatafile*> archives_;
    std::vector<std::unique_ptr<CLoggerDatafile>> kept_;

    QLabel* modelName_;
    QLabel* serialNumber_;
};

}  // namespace pallix
