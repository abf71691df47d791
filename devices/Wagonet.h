// The handheld data carrier: it collects data files from loggers in the field, and Pallix
// reads all of them at once over a serial port at 57600 baud. The host drives the
// exchange: a start byte, the carrier's id, a file count, and per file its size and its
// data in blocks, each checked by a CRC-32 running over the file and acknowledged by 'M'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "devices/IOPort.h"
#include "platform/ThreadParam.h"

namespace pallix {

inline constexpr const char* kWagonetTitle = "Readout Wagonet";
inline constexpr const char* kWagonetReading = "Reading data from Wagonet Device on COM%d";
inline constexpr const char* kWagonetLooking = "Looking for Wagonet...";
inline constexpr const char* kWagonetNotFound = "Could not find Wagonet!";
inline constexpr const char* kWagonetTimedOut = "Timed out waiting for Wagonet!";
inline constexpr const char* kWagonetReadError = "Error reading data from COM port!";
inline constexpr const char* kWagonetCrcFailed = "CRC block check failed!";
inline constexpr const char* kWagonetGeneralFailure =
    "General failure receiving data from Wagonet!";
inline constexpr const char* kWagonetNoBuffer = "General failure reading Wagonet!";

class CWagonet {
  public:
    static constexpr std::uint32_t kBaud = 57600;
    static constexpr std::uint8_t kStart = '^';
    static constexpr std::uint8_t kAck = 'M';
    static constexpr char kDeviceId[] = "WGON";
    static constexpr int kAttempts = 3;
    // No logger's memory is larger: a bigger size is a failed attempt, not an allocation.
    static constexpr std::uint32_t kLargestFile = 65535u * 1024u;
    // A read ends when no byte comes for the whole time, a gap this long follows one, or
    // the whole time has passed.
    static constexpr std::uint32_t kByteGapMs = 500;
    static constexpr std::uint32_t kReadMs = 3000;
    // A one-byte acknowledgement may wait this long for the carrier to take it.
    static constexpr std::uint32_t kWriteMs = 4000;

    class CReadoutThreadParam : public CThreadParam {
      public:
        IOPort* port = nullptr;
        std::vector<std::vector<std::uint8_t>>* files = nullptr;
        std::uint32_t fileCount = 0;
        // Empty while there is no error.
        std::string errorText;
    };

    // The port is made by RS232Port::Create unless one is given (tests).
    explicit CWagonet(std::unique_ptr<IOPort> port = nullptr);
    virtual ~CWagonet();

    // Reads every file the carrier on COMport holds: true when all arrived; false when the
    // port failed, the user cancelled or the exchange failed (its text shown).
    virtual bool Readout(int port);
    // The files of the last readout that succeeded.
    int GetFileCount() const { return static_cast<int>(fileCount_); }
    const std::vector<std::vector<std::uint8_t>>& GetFiles() const { return files_; }
    // A data file of the file at index, parsed or not; none past the file count.
    std::unique_ptr<CLoggerDatafile> CreateDatafile(int index) const;

  private:
    std::unique_ptr<IOPort> port_;
    std::vector<std::vector<std::uint8_t>> files_;
    std::uint32_t fileCount_ = 0;
};

// The exchange, on the worker behind the progress dialog.
unsigned WagonetReadoutProc(CThreadParam* param);

}  // namespace pallix
