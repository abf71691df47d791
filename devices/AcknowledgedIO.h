// What the links of the acknowledged dialect (the time-stamp loggers, the multichannel
// logger) share: waking the logger and reading its identity at 1200 baud, the senders,
// the header block after a wake-up, blocks closed by 0xFF, the header write of a launch,
// the status poll and the goodbye. Each family adds its image, its reply rules and where
// its data ends.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "devices/AcknowledgedDialogue.h"
#include "devices/BlockIO.h"
#include "platform/LocalTime.h"

namespace pallix {

class AcknowledgedIO : public BlockIO {
  public:
    static constexpr std::uint8_t kStatus = 'C';
    static constexpr std::uint8_t kReadoutPassed = 'G';

    // What sets a family apart beyond its letters and its image.
    struct Family {
        // Model codes below this are too old for the link.
        std::uint16_t firstModel = 0;
        // A launch writes header bytes first to first + count - 1.
        std::uint32_t firstLaunchByte = 0;
        std::uint32_t launchBytes = 0;
    };

    ~AcknowledgedIO() override;

    int EndLaunch() override;
    int Disconnect() override;
    int GetHeaderBlock() override;
    // A quiet line before the readout starts; always 0.
    int Settle() override;

    // A command letter with the family's reply rule.
    virtual int SendWithReply(std::uint8_t command) = 0;
    // A parameter byte, acknowledged by a lone 0xFF.
    virtual int SendValue(std::uint8_t value);
    // A byte echoed and closed by 0xFF.
    int SendEchoed(std::uint8_t byte) override;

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

    int WakeAndIdentify() override;
    int RequestBlock(std::uint32_t p) override;
    // "D", "B" and the count.
    int OpenHeaderWrite(std::uint8_t count) override;

    // Polls a status record of size bytes without waiting, keeping one request
    // outstanding: 0 with the record; 6 while no answer has come.
    int PollStatus(std::uint8_t* record, std::size_t size);

  private:
    std::uint16_t firstModel_;
};

// An acknowledged link whose hooks its family's image answers.
template <class File>
class AcknowledgedFileIO : public BlockFileIO<AcknowledgedIO, File> {
  protected:
    using BlockFileIO<AcknowledgedIO, File>::BlockFileIO;
};

}  // namespace pallix
