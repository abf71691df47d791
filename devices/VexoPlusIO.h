// The link of the four-port multichannel logger (type 8): the acknowledged dialect, opened
// at 1200 baud, 8 data bits, no parity, 2 stop bits and then moved to the fastest speed
// both ends carry ("J" offers, "I" switches, "M" tests the line byte by byte). On a fast
// line each 256-byte block is checked against the logger's own 16-bit sum ("Q"). It also
// carries the status record the launch dialog and the readout show, and the archive
// commands that pick one of the logger's eight stored deployments.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/VexoPlusFile.h"
#include "devices/AcknowledgedIO.h"

namespace pallix {

class VexoPlusIO : public AcknowledgedFileIO<VexoPlusFile> {
  public:
    static constexpr std::uint8_t kSwitchSpeed = 'I';
    static constexpr std::uint8_t kOfferSpeeds = 'J';
    static constexpr std::uint8_t kUnused = 'K';
    static constexpr std::uint8_t kArchive = 'L';
    static constexpr std::uint8_t kLineTest = 'M';
    static constexpr std::uint8_t kBlockSum = 'Q';
    // "L" followed by this reads the current archive number instead of choosing one.
    static constexpr std::uint8_t kReadArchive = 'R';
    static constexpr std::uint8_t kArchiveCount = 8;
    // Header bytes 186 to 243 are what a launch writes.
    static constexpr std::uint32_t kFirstLaunchByte = VexoPlusFile::kLaunchTimeOffset;
    static constexpr std::uint32_t kLaunchBytes = VexoPlusFile::kHeaderSize - kFirstLaunchByte;

    // A port made by RS232Port::Create, or the one given.
    explicit VexoPlusIO(std::unique_ptr<IOPort> port = nullptr);
    ~VexoPlusIO() override;

    int Connect() override;
    int BeginReadout() override;
    int EndReadout() override;

    // Polls the status record without waiting, keeping one request outstanding: 0 with
    // the five bytes of the newest answer; 6 while no answer has come; all 0 on failure.
    virtual int GetStatus(VexoPlusFile::SlotBytes& record);
    // Makes archive (0 to 7) the memory the next header and readout come from.
    virtual int SelectArchive(std::uint8_t archive);
    // The archive the logger logs into now; the older ones lie below it, around the ring.
    virtual int GetArchiveNumber(std::uint8_t& archive);
    // True unless the last connection agreed on the speed exchange with the logger.
    virtual bool IsSlowLink() const { return fastLink_ == 0; }
    // A command letter with its reply rule: "C" and "E" read nothing; 19 for a letter the
    // logger does not know.
    int SendWithReply(std::uint8_t command) override;
    // Tries the offered speed codes from the fastest down; 0 (at 1200 baud when none
    // worked), or 3 when the port cannot go back to 1200 baud.
    virtual int NegotiateSpeed(std::uint8_t mask);
    // 0 when the line runs at the speed of code now and carried the line test; 10 for a
    // code not offered; otherwise the code of the step that failed.
    virtual int TrySpeed(std::uint8_t mask, int code);

  protected:
    // Sample times must rise strictly from each sample to the next.
    static bool InTimeOrder(const VexoPlusFile& image);

    std::unique_ptr<LoggerFile> MakeImage(std::uint16_t type) const override;
    // The speed exchange after the identity.
    int AfterIdentity() override;
    int AcceptHeader() override;
    // A 0x00 in the sample area.
    bool IsEndMark(std::uint32_t p, std::uint8_t byte) const override;
    // On a fast line the block just read must have the logger's sum before the next one is
    // asked for.
    int RequestBlock(std::uint32_t p) override;
    void TakeByte(std::uint32_t p, std::uint8_t byte) override;

    std::uint16_t blockSum_ = 0;
    std::uint16_t blockByteCount_ = 0;
    std::uint8_t fastLink_ = 0;
};

}  // namespace pallix
