// The link of the classic logger families (type 1 Vexo, type 2 Lurkit): single command
// letters at 1200 baud, 8 data bits, no parity, 2 stop bits; the header written back with
// a byte-echo check; memory read in 256-byte blocks.
#pragma once

#include "datamodel/StdLoggerFile.h"
#include "devices/LoggerIO.h"

namespace pallix {

class ClassicIO : public LoggerIO {
  public:
    static constexpr std::uint8_t kNextBlock = 'E';
    static constexpr std::uint8_t kBeginHeader = 'B';
    static constexpr std::uint8_t kFinishLaunch = 'F';
    static constexpr std::uint8_t kSleep = 'H';
    static constexpr std::uint8_t kLiveReading = 'C';
    static constexpr std::uint32_t kBlockSize = 256;
    // Header bytes 193 to 246 are what a launch writes.
    static constexpr std::uint32_t kLaunchBytes = 54;

    // A port made by RS232Port::Create, or the one given.
    explicit ClassicIO(std::unique_ptr<IOPort> port = nullptr);
    ~ClassicIO() override;

    int BeginLaunch(int mode) override;
    int LaunchNext() override;
    int EndLaunch() override;
    int BeginReadout() override;
    int ReadoutNext() override;
    int ReadoutNextRaw() override;
    int EndReadout() override;
    int Connect() override;
    int Disconnect() override;
    int GetHeaderBlock() override;

    // Polls for a live reading without blocking, keeping one request outstanding.
    virtual int ReadLive(std::uint8_t& reading);

  protected:
    // Opens the port, wakes the logger and makes the image for its type.
    int WakeAndIdentify();
    StdLoggerFile* StdImage() const { return dynamic_cast<StdLoggerFile*>(image_.get()); }
    // Moves the byte at the current position; 0 or the code of the step that failed.
    int MoveByte(bool applyEndRules);
    void Pause();

    std::uint16_t blockCountdown_ = 0;
    // The current block was asked for with "E" and is still arriving.
    bool blockOnWire_ = false;
};

}  // namespace pallix
