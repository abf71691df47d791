// The link of the Lurkit loggers with an optical interface (types 3 and 5). It keeps the
// classic link's blocks, end mark and live reading, but speaks the acknowledged dialect:
// every command is answered by its complement and a closing 0xFF, every block ends with
// 0xFF, a break on the line wakes the logger, and the logger's sum of its data is checked.
#pragma once

#include "devices/ClassicIO.h"

namespace pallix {

class OpticIO : public ClassicIO {
  public:
    static constexpr std::uint8_t kBeginLaunch = 'G';
    static constexpr std::uint8_t kEndPosition = 'N';
    // Closes every reply and every block.
    static constexpr std::uint8_t kClosing = 0xFF;
    // The optical interface wakes on a break this long.
    static constexpr std::uint32_t kWakeBreakMs = 3000;
    // A logger that answers busy this many times running is given up.
    static constexpr int kBusyAnswers = 256;

    // A port made by RS232Port::Create, or the one given.
    explicit OpticIO(std::unique_ptr<IOPort> port = nullptr);
    ~OpticIO() override;

    int EndLaunch() override;
    int EndReadout() override;
    int Disconnect() override;
    int GetHeaderBlock() override;
    int ReadLive(std::uint8_t& reading) override;

    // A command byte: 0 acknowledged, 8 echoed (busy), 6 no reply, 9 anything else.
    virtual int SendWithReply(std::uint8_t command);
    // A value byte, acknowledged by its complement: 0, 8 echoed, 6 no reply, 9 otherwise.
    virtual int SendValue(std::uint8_t value);
    // A header byte, echoed: 0, 6 no reply, 1 another byte, 9 a wrong closing byte.
    int SendEchoed(std::uint8_t byte) override;

    // What the logger reported when it was identified, and the sum read so far.
    std::uint16_t GetExpectedSum() const { return expectedSum_; }
    std::uint16_t GetDataSum() const { return dataSum_; }
    std::uint16_t GetEndPosition() const { return endPosition_; }

  protected:
    int WakeAndIdentify() override;
    int RequestBlock(std::uint32_t p) override;
    // Sums the data bytes, from the first sample on.
    void TakeByte(std::uint32_t p, std::uint8_t byte) override;
    int OpenHeaderWrite(std::uint8_t count) override;

  private:
    std::uint16_t expectedSum_ = 0;
    std::uint16_t dataSum_ = 0;
    std::uint16_t endPosition_ = 0;
};

}  // namespace pallix
