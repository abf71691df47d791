// The link of the classic logger families (type 1 Vexo, type 2 Lurkit): single command
// letters at 1200 baud, 8 data bits, no parity, 2 stop bits; the header written back with
// a byte-echo check; memory read in 256-byte blocks with nothing between them.
#pragma once

#include "datamodel/StdLoggerFile.h"
#include "devices/BlockIO.h"

namespace pallix {

class ClassicIO : public BlockFileIO<BlockIO, StdLoggerFile> {
  public:
    static constexpr std::uint8_t kLiveReading = 'C';
    // Header bytes 193 to 246 are what a launch writes.
    static constexpr std::uint32_t kFirstLaunchByte = 193;
    static constexpr std::uint32_t kLaunchBytes = 54;

    // A port made by RS232Port::Create, or the one given.
    explicit ClassicIO(std::unique_ptr<IOPort> port = nullptr);
    ~ClassicIO() override;

    int EndLaunch() override;
    int EndReadout() override;
    int Disconnect() override;
    int GetHeaderBlock() override;
    // The written byte comes back, a 0 as 0xFF.
    int SendEchoed(std::uint8_t byte) override;

    // Polls for a live reading without blocking, keeping one request outstanding.
    virtual int ReadLive(std::uint8_t& reading);

  protected:
    // A dialect that keeps the classic blocks, end mark and header write.
    ClassicIO(std::unique_ptr<IOPort> port, BlockEnd blockEnd);

    // Opens the port, wakes the logger and makes the image for its type.
    int WakeAndIdentify() override;
    int AcceptHeader() override;
    // A 0x00 from the first sample on.
    bool IsEndMark(std::uint32_t p, std::uint8_t byte) const override;
    int RequestBlock(std::uint32_t p) override;
    int OpenHeaderWrite(std::uint8_t count) override;
    // The logger's word that the launch is done, within timeout: the launch hook's code, or
    // 2 when it does not come.
    int AwaitLaunched(std::uint32_t timeout);
    void Pause();
};

}  // namespace pallix
