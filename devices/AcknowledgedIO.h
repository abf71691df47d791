// What the links of the acknowledged dialect (the time-stamp loggers, the multichannel
// logger) share: waking the logger and reading its identity at 1200 baud, the senders,
// the header block, the readout in 256-byte blocks closed by 0xFF with the header block
// first, the header write of a launch, the status poll and the goodbye. Each family adds
// its image, its reply rules and where its data ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "devices/AcknowledgedDialogue.h"
#include "devices/LoggerIO.h"
#include "platform/LocalTime.h"

namespace pallix {

class AcknowledgedIO : public LoggerIO {
  public:
    static constexpr std::uint8_t kWake = 'D';
    static constexpr std::uint8_t kIdentify = 'A';
    static constexpr std::uint8_t kBeginHeader = 'B';
    static constexpr std::uint8_t kStatus = 'C';
    static constexpr std::uint8_t kNextBlock = 'E';
    static constexpr std::uint8_t kFinishLaunch = 'F';
    static constexpr std::uint8_t kReadoutPassed = 'G';
    static constexpr std::uint8_t kSleep = 'H';
    static constexpr std::uint32_t kBlockSize = 256;

    // What sets a family apart beyond its letters and its image.
    struct Family {
        // Model codes below this are too old for the link.
        std::uint16_t firstModel = 0;
        // A launch writes header bytes first to first + count - 1.
        std::uint32_t firstLaunchByte = 0;
        std::uint32_t launchBytes = 0;
    };

    ~AcknowledgedIO() override;

    // Wakes the logger and makes the image for it; after a failure the port is free.
    int Connect() override;
    // Prepares the image's launch fields for a start mode seconds from now and opens the
    // header write: "D", "B" and the count.
    int BeginLaunch(int mode) override;
    int LaunchNext() override;
    int EndLaunch() override;
    int BeginReadout() override;
    int ReadoutNext() override;
    int ReadoutNextRaw() override;
    int Disconnect() override;
    int GetHeaderBlock() override;
    // A quiet line before the readout starts; always 0.
    int Settle() override;

    // A command letter with the family's reply rule.
    virtual int SendWithReply(std::uint8_t command) = 0;
    // A parameter byte, acknowledged by a lone 0xFF.
    virtual int SendValue(std::uint8_t value);
    // A byte echoed and closed by 0xFF.
    virtual int SendEchoed(std::uint8_t byte);

    // The calendar clock the launch preparation reads; the system's unless set.
    void SetNow(std::function<platform::CalTime()> now) { now_ = std::move(now); }

  protected:
    // What a command letter is answered by, in a family's table of the letters it knows.
    struct LetterRule {
        std::uint8_t letter;
        AckReply reply;
    };

    // A port made by RS232Port::Create, or the one given.
    AcknowledgedIO(std::unique_ptr<IOPort> port, const Family& family);

    // Writes the command and checks its reply by the rule the table gives it; 19 for a
    // letter the table does not have.
    int SendByRule(std::uint8_t command, std::span<const LetterRule> rules);

    // The image for a logger of type; null for a type the link does not serve.
    virtual std::unique_ptr<LoggerFile> MakeImage(std::uint16_t type) const = 0;
    // What the connection does once the logger is identified.
    virtual int AfterIdentity() { return kDeviceOk; }
    // The image's 256-byte header copy, where the first block's bytes come from and the
    // launch's bytes go out of; null without an image of the family.
    virtual std::uint8_t* HeaderCopy() const = 0;
    virtual bool HeaderChecksumMatches() const = 0;
    // The header block is in the header copy, its type and checksum checked.
    virtual int AcceptHeader() = 0;
    // Whether a byte ends the data at position p, and the image's wrap state.
    virtual bool IsEndMark(std::uint32_t p, std::uint8_t byte) const = 0;
    virtual bool IsImageWrapped() const = 0;
    virtual void SetImageWrapIndex(std::uint32_t p) = 0;
    virtual void PrepareImageLaunch(std::int16_t seconds, platform::CalTime now) = 0;
    virtual void SetImageLaunchTime(platform::CalTime t) = 0;
    // Between two blocks: after the close of the one before, before asking for the next.
    virtual int CheckBlock() { return kDeviceOk; }
    // Sees every byte the readout moves, the header block's too.
    virtual void TakeByte(std::uint8_t byte) {}

    // Polls a status record of size bytes without waiting, keeping one request
    // outstanding: 0 with the record; 6 while no answer has come.
    int PollStatus(std::uint8_t* record, std::size_t size);
    platform::CalTime Now() const { return now_ ? now_() : platform::TimeNow(); }

  private:
    // Everything Connect does, the port left as it is on a failure.
    int WakeAndIdentify();
    // Moves the byte at the current position; 0 or the code of the step that failed.
    int MoveByte(bool applyEndRules);
    int StartNextBlock(std::uint32_t p);
    // The 0xFF that closes every block.
    int ReadBlockClose();
    // Takes what is left of the block on its way off the line; false when it stopped.
    bool DiscardRestOfBlock();

    Family family_;
    std::uint16_t blockCountdown_ = 0;
    // The current block was asked for with "E" and its bytes or its close are still due.
    bool blockOnWire_ = false;
    std::function<platform::CalTime()> now_;
};

// The hooks a family answers from its image alone: File keeps the header copy, its
// checksum, the wrap state and the launch fields under the same names in every family.
template <class File>
class AcknowledgedFileIO : public AcknowledgedIO {
  protected:
    using AcknowledgedIO::AcknowledgedIO;

    File* FamilyImage() const { return dynamic_cast<File*>(image_.get()); }

    std::uint8_t* HeaderCopy() const override {
        File* image = FamilyImage();
        return image ? image->GetHeader() : nullptr;
    }
    bool HeaderChecksumMatches() const override {
        const File& image = *FamilyImage();
        return image.GetStoredChecksum() == static_cast<std::uint16_t>(image.ComputeChecksum());
    }
    bool IsImageWrapped() const override { return FamilyImage()->IsWrapped(); }
    void SetImageWrapIndex(std::uint32_t p) override { FamilyImage()->SetWrapIndex(p); }
    void PrepareImageLaunch(std::int16_t seconds, platform::CalTime now) override {
        FamilyImage()->PrepareLaunchAt(seconds, now);
    }
    void SetImageLaunchTime(platform::CalTime t) override { FamilyImage()->SetLaunchTime(t); }
};

}  // namespace pallix
