// A logger or transfer device on a COM port: it owns the link of its protocol, borrows
// the link's memory image between transfers, owns every data file read from it and keeps
// the code of its last failed step for the caller to show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/LoggerFile.h"
#include "devices/LoggerIO.h"
#include "platform/LocalTime.h"
#include "platform/ThreadParam.h"

namespace pallix {

// What a readout of the archives a logger keeps came to.
enum class ArchiveReadout { kRead, kFailed, kUnreachable };

class CDevice {
  public:
    // What the readout worker needs: the link to drive and where to leave its code.
    class CReadoutThreadParam : public CThreadParam {
      public:
        LoggerIO* link = nullptr;
        // Written by the worker before it finishes; read once the dialog has closed.
        int readoutError = 0;
    };

    CDevice();
    // Deletes the link, then every data file read, newest first.
    virtual ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    virtual LoggerIO* GetIO() const { return link_.get(); }
    // The image taken from the link, while it is held.
    virtual LoggerFile* GetFile() const { return file_.get(); }
    virtual int GetDatafileCount() const { return static_cast<int>(datafiles_.size()); }
    virtual const std::string& GetName() const { return name_; }
    virtual int GetErrorCode() const { return errorCode_; }
    // index below GetDatafileCount.
    virtual CLoggerDatafile* GetDatafile(int index) const {
        return datafiles_.at(static_cast<std::size_t>(index)).get();
    }
    virtual std::uint16_t GetLoggerType() const;
    // In the order they were read; the device owns them.
    virtual std::vector<CLoggerDatafile*> GetDatafiles() const;

    virtual bool Launch() = 0;
    // Reads the device out into new data files.
    virtual bool Readout() = 0;

    // Whether the next launch follows a readout of the device, for a device that heeds it;
    // false when the device does not.
    virtual bool SetLaunchFollowsReadout(bool follows) { return false; }

    // Whether the device collects the data files of many loggers; a logger holds its own.
    virtual bool HoldsManyLoggers() const { return false; }
    // Whether the device keeps the deployments before the one it logs; most keep none.
    virtual bool KeepsArchives() const { return false; }
    // Reads those archives into data files, newest first: kRead when the run ended or was
    // cancelled (last error 16), kFailed with the code in the last error, kUnreachable when
    // the connection cannot reach them or there are none.
    virtual ArchiveReadout ReadArchives() { return ArchiveReadout::kUnreachable; }

    // Reads the device's status and shows its report: false on a failure, with the code in
    // the last error; a device without a status report shows nothing and succeeds.
    virtual bool ReportStatus() { return true; }
    // Hands the held image back to the link.
    virtual bool InsertFile();
    // Takes the link's image; true when one is held afterwards.
    virtual bool ExtractFile();
    // Reads the header block once until ClearHeaderFlag.
    virtual bool GetHeaderBlock();
    virtual void ClearHeaderFlag() { headerRead_ = false; }
    // The link's connect, tried once more when the first attempt fails; after a failure
    // the port is free again and nothing more was sent.
    virtual bool Connect();
    // With stop, the link's disconnect; then the port is freed and the unplug reminder
    // shown. Without a link nothing.
    virtual bool Disconnect(bool stop);

    // The calendar clock a launch reads "now" from, and its dialog shows; the system's
    // unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

    // What the device factory sets up.
    void SetIO(std::unique_ptr<LoggerIO> link) { link_ = std::move(link); }
    void SetName(std::string name) { name_ = std::move(name); }
    void SetPort(std::uint16_t port) { port_ = port; }
    std::uint16_t GetPort() const { return port_; }

  protected:
    void SetErrorCode(int code) { errorCode_ = code; }
    // Takes a new data file: appended to the array, newest in the store.
    void AddDatafile(std::unique_ptr<CLoggerDatafile> datafile);

  private:
    std::uint16_t port_ = 0;
    // Oldest first; the newest goes first when the device does.
    std::vector<std::unique_ptr<CLoggerDatafile>> datafiles_;
    std::unique_ptr<LoggerFile> file_;
    std::unique_ptr<LoggerIO> link_;
    int errorCode_ = 0;
    bool headerRead_ = false;
    std::string name_;
    std::function<platform::CalTime()> now_;
};

// The readout worker: BeginReadout, ReadoutNext while bytes are left (Cancel honoured
// before each step), EndReadout. 1 on success, 0 with the code in the parameter.
unsigned ReadoutProc(CThreadParam* param);

}  // namespace pallix
