// The link of the classic logger families (type 1 Vexo, type 2 Lurkit): single command
// letters at 1200 baud, 8 data bits, no parity, 2 stop bits; the header written back with
// a byte-echo check; memory read in 256-byte blocks.
#pragma once

#include <functional>

#include "datamodel/StdLoggerFile.h"
#include "devices/LoggerIO.h"
#include "platform/LocalTime.h"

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

    // The calendar clock a launch is prepared by; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

  protected:
    // Opens the port, wakes the logger and makes the image for its type.
    int WakeAndIdentify();
    StdLoggerFile* StdImage() const { return dynamic_cast<StdLoggerFile*>(image_.get()); }
    // Moves the byte at the current position; 0 or the code of the step that failed.
    int MoveByte(bool applyEndRules);
    void Pause();

    // The steps of a readout a dialect words its own way. Asks for the block that starts
    // at position p; 0 or the code of the step that failed.
    virtual int RequestBlock(std::uint32_t p);
    // Sees every data byte (position 247 on) as it is moved.
    virtual void TakeDataByte(std::uint8_t byte) {}
    // The readout has moved its last byte out of a block that came over the wire.
    virtual int EndLastBlock() { return kDeviceOk; }
    // Reads one block of kBlockSize bytes, each within the timeout; 6 when one is missing.
    int ReadBlock(std::uint8_t* block);
    // Takes a block read as the header: type, checksum and conversion tables checked.
    int AcceptHeader(const std::uint8_t* block);
    // Takes the rest of a block still on its way off the line.
    void DrainBlock();

    std::uint16_t blockCountdown_ = 0;
    // The current block was asked for with "E" and is still arriving.
    bool blockOnWire_ = false;

  private:
    std::function<platform::CalTime()> now_;
};

}  // namespace pallix
