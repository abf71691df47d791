// "Wagonet Datafiles": the modeless list of the data files the handheld carrier brought
// in, one row per file that reads (serial number, start and end time, points,
// description), from which the user opens files. The dialog owns the carrier of the last
// readout handed to it and a data file for each of its files.
#pragma once

#include <memory>
#include <vector>

#include "devices/ui/DatafileListDlg.h"

namespace pallix {

class CWagonet;

class CWagonetDataDlg : public CDatafileListDlg {
    Q_OBJECT
  public:
    enum : int {
        kIdList = 2024,
        kIdOpenSelected = 32851,
    };
    enum : int { kColSerialNumber = kColFirst };
    static constexpr const char* kTitle = "Wagonet Datafiles";
    static constexpr const char* kOpenFailure = "Failure opening selected datafiles!";

    explicit CWagonetDataDlg(QWidget* parent = nullptr);
    ~CWagonetDataDlg() override;

    // Takes the carrier over (none is ignored), releasing the one held, and lists its files.
    virtual void SetCarrier(std::unique_ptr<CWagonet> carrier);
    // Lets the carrier and its data files go; how many data files there were.
    virtual int ReleaseAll();

    CWagonet* GetCarrier() const { return carrier_.get(); }
    int GetDatafileCount() const { return static_cast<int>(datafiles_.size()); }
    CLoggerDatafile* GetDatafile(int i) const;
    CLoggerDatafile* GetRowDatafile(int row) const override;

  private:
    std::vector<std::unique_ptr<CLoggerDatafile>> datafiles_;
    std::unique_ptr<CWagonet> carrier_;
};

}  // namespace pallix
