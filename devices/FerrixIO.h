// The links of the two transfer devices, which collect logger memories in the field and
// hand them to the PC as one image. Both speak the acknowledged dialect and read that image
// in 256-byte blocks, each closed by its 8-bit sum and 0xFF. For them a launch sets the
// device's clock, written in one step by BeginLaunch.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/OpticFerrixFile.h"
#include "datamodel/VexoFerrixFile.h"
#include "devices/LoggerIO.h"
#include "platform/LocalTime.h"

namespace pallix {

// Where a readout in summed blocks stands: the sum of the current block and the bytes
// still to come in it.
struct FerrixBlocks {
    std::uint16_t sum = 0;
    std::uint16_t countdown = 0;
    // A block or its sum and close are still on their way off the line.
    bool onWire = false;
};

// What the two links share: the senders, the readout in summed blocks, the launch that
// sets the clock, and the goodbye.
class FerrixIO : public LoggerIO {
  public:
    static constexpr std::uint8_t kWake = 'D';
    static constexpr std::uint8_t kIdentify = 'A';
    static constexpr std::uint8_t kStatus = 'O';
    static constexpr std::uint8_t kClock = 'C';
    static constexpr std::uint8_t kAddress = 'H';
    static constexpr std::uint8_t kNextBlock = 'E';
    static constexpr std::uint8_t kSetClock = 'B';
    static constexpr std::uint8_t kCommit = 'L';
    static constexpr std::uint8_t kGoodbye = 'F';
    static constexpr std::uint32_t kBlockSize = 256;

    ~FerrixIO() override;

    int LaunchNext() override { return kDeviceOk; }
    int EndLaunch() override { return kDeviceOk; }
    int ReadoutNext() override;
    int ReadoutNextRaw() override { return ReadoutNext(); }
    // Takes the memory apart; the device stays awake for the next step.
    int EndReadout() override;
    int Disconnect() override;

    // A command letter, answered by its complement (0x00 for "D") and 0xFF.
    virtual int SendWithReply(std::uint8_t command);
    // A parameter byte, echoed and closed by 0xFF.
    virtual int SendEchoed(std::uint8_t byte);

  protected:
    using LoggerIO::LoggerIO;

    // The file the memory is read into; null without one.
    virtual LoggerFile* MemoryFile() const = 0;
    // A byte was read into position p.
    virtual void ByteRead(std::uint32_t p) {}
    // Takes the memory read apart into the stored loggers' images.
    virtual int ExtractStored() = 0;

    // Asks for the next block of the readout.
    int AskForBlock();
    // Sets the device's clock to now plus mode seconds, commits it and ends the
    // conversation.
    int SetClockAndLeave(int mode);

    FerrixBlocks blocks_;
};

// The Vexo Ferrix (type codes 9 and 10): identified at 1200 baud, then moved to the fastest
// speed both ends carry; its header with the directory of stored files, its launch values
// and its memory are read into a VexoFerrixFile, which extracts the stored loggers' images.
class VexoFerrixIO : public FerrixIO {
  public:
    static constexpr std::uint8_t kSwitchSpeed = 'I';
    static constexpr std::uint8_t kLineTest = 'M';
    static constexpr std::uint8_t kSettings = 'Q';
    static constexpr std::uint8_t kWriteSettings = 'P';
    // The level a launch leaves the device's battery alarm at.
    static constexpr float kLaunchAlarmLevel = 30.0f;

    // A port made by RS232Port::Create, or the one given.
    explicit VexoFerrixIO(std::unique_ptr<IOPort> port = nullptr);
    ~VexoFerrixIO() override;

    // Writes the launch values and the clock (now plus mode seconds), commits them and
    // ends the conversation.
    int BeginLaunch(int mode) override;
    int BeginReadout() override;
    // Wakes and identifies the device, agrees on a speed and reads its status and clock;
    // after a failure the port is free.
    int Connect() override;
    // Reads the header with the directory and the launch values.
    int GetHeaderBlock() override;

    // 0 when the line runs at the speed of code and carried the line test; 10 for a code
    // not offered; otherwise the code of the step that failed.
    virtual int TrySpeed(std::uint8_t mask, int code);
    // Tries the offered codes from the fastest down; 0 (at 1200 baud when none worked),
    // or 3 when the port cannot go back to 1200 baud.
    virtual int NegotiateSpeed(std::uint8_t mask);

    // Bit 7 of the identification's flags: the device asks for its launch values afresh.
    bool GetResetFlag() const { return resetFlag_ != 0; }

  protected:
    VexoFerrixFile* FerrixImage() const { return dynamic_cast<VexoFerrixFile*>(image_.get()); }
    // The image, whose length is what its header says there is to read.
    LoggerFile* MemoryFile() const override { return FerrixImage(); }
    int ExtractStored() override;

  private:
    int WakeAndIdentify();

    std::uint16_t resetFlag_ = 0;
};

// The Optic Ferrix: it answers only after the user pressed its button, which makes it call
// in with 0x55 at 1200 baud; the call is answered and the conversation goes on at 9600
// baud. Its memory holds complete Lurkit memories one after another, each with its length
// in header bytes 4 and 6; they are taken apart into the container's logger images.
class OpticFerrixIO : public FerrixIO {
  public:
    static constexpr std::uint8_t kCall = 0x55;
    static constexpr std::uint16_t kType = 4;
    // The identification: model, type, three bytes, the data length, three bytes more.
    static constexpr int kIdentityBytes = 11;

    // A port made by RS232Port::Create, or the one given.
    explicit OpticFerrixIO(std::unique_ptr<IOPort> port = nullptr);
    ~OpticFerrixIO() override;

    // The container, not the logger image being extracted.
    std::unique_ptr<LoggerFile> ExtractFile() override;
    // Takes a container; anything else is dropped.
    int InsertFile(std::unique_ptr<LoggerFile> image) override;
    // Sets the clock to now plus mode seconds, commits it and ends the conversation.
    int BeginLaunch(int mode) override;
    int BeginReadout() override;
    // Opens the port and listens at 1200 baud: 4, the device has not called yet.
    int Connect() override;
    int GetHeaderBlock() override { return kDeviceOk; }

    // One poll for the device's call: 4 while it has not called; once it has, the call is
    // answered and the device identified.
    virtual int AnswerCall();
    // Splits the memory read into logger images, handed to the container in order.
    virtual int ExtractLoggers();
    // The logger memory at offset of the memory read, left as the link's image.
    virtual int ExtractLogger(std::uint32_t offset);
    virtual int IdentifyDevice();

    OpticFerrixFile* GetContainer() const { return container_.get(); }

  protected:
    // The container, which counts the bytes read.
    LoggerFile* MemoryFile() const override { return container_.get(); }
    void ByteRead(std::uint32_t p) override { container_->SetImageLength(p + 1); }
    int ExtractStored() override { return ExtractLoggers(); }

  private:
    // Listens at 1200 baud for the call: 4, or the code of the step that failed.
    int ListenForCall();
    // The data length the container holds, no more than its buffer.
    std::uint32_t DataLength() const;

    std::unique_ptr<OpticFerrixFile> container_;
};

}  // namespace pallix
