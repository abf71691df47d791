// The link between a device object and one logger family's byte protocol on a COM port.
// A link owns its port and the memory image that a readout fills or a launch writes, and
// moves one byte per call so that the caller can show progress and honour Cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "datamodel/LoggerFile.h"
#include "devices/IOPort.h"
#include "platform/LocalTime.h"

namespace pallix {

class LoggerIO {
  public:
    explicit LoggerIO(std::unique_ptr<IOPort> port);
    virtual ~LoggerIO();
    LoggerIO(const LoggerIO&) = delete;
    LoggerIO& operator=(const LoggerIO&) = delete;

    // Hands the held image to the caller; null when none is held.
    virtual std::unique_ptr<LoggerFile> ExtractFile();
    // Takes an image, dropping any held before; type and model come from its header.
    virtual int InsertFile(std::unique_ptr<LoggerFile> image);
    virtual int BeginLaunch(int mode) = 0;
    virtual int LaunchNext() = 0;
    virtual int EndLaunch() = 0;
    virtual int BeginReadout() = 0;
    virtual int ReadoutNext() = 0;
    virtual int ReadoutNextRaw() = 0;
    virtual int EndReadout() = 0;
    virtual int SetPort(int port);
    virtual int GetPort() const { return portNumber_; }
    virtual int Connect() = 0;
    virtual int OnLaunchComplete() { return kDeviceOk; }
    virtual int Disconnect() = 0;
    virtual int GetHeaderBlock() = 0;
    // (total - left) * 100 / total; 100 before any transfer.
    virtual double GetPercentDone() const;
    virtual std::uint32_t GetBytesLeft() const { return bytesLeft_; }
    virtual std::uint32_t GetBytesTotal() const { return bytesTotal_; }
    virtual std::uint32_t GetReadoutSize() const { return bytesTotal_; }
    virtual std::uint16_t GetLoggerType() const { return typeCode_; }
    virtual std::uint16_t GetLoggerModel() const { return modelCode_; }
    // A pause hook before a readout worker starts.
    virtual int Settle() { return 30; }

    IOPort& Port() { return *port_; }
    // Closes the port, sending nothing, so that another program or the next search can
    // open it; the next Connect opens it again.
    void ReleasePort();
    LoggerFile* GetImage() const { return image_.get(); }

    // The calendar clock a launch and a clock comparison read; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

  protected:
    // After a failed connection nothing more goes on the wire, but the port is let go for
    // the next try; code is handed back.
    int ReleasePortOnFailure(int code);

    std::unique_ptr<IOPort> port_;
    std::unique_ptr<LoggerFile> image_;
    int portNumber_ = 0;
    std::uint16_t modelCode_ = 0;
    std::uint16_t typeCode_ = 0;
    std::uint32_t bytesLeft_ = 0;
    std::uint32_t bytesTotal_ = 0;

  private:
    std::function<platform::CalTime()> now_;
};

}  // namespace pallix
