#include "devices/VexoPlusIO.h"

#include <array>

#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint8_t kClose = 0xFF;
constexpr std::uint16_t kFirstModel = 4;

// Where the sample area starts: its length is a multiple of 12 in every memory size.
std::uint32_t SampleAreaStart(const VexoPlusFile& image) {
    const std::uint32_t size = image.GetMemorySize();
    return size == 16384 || size == 65536 ? VexoPlusFile::kHeaderSize
                                          : VexoPlusFile::kHeaderSize + 4;
}

}  // namespace

VexoPlusIO::VexoPlusIO(std::unique_ptr<IOPort> port)
    : AcknowledgedFileIO(std::move(port), {kFirstModel, kFirstLaunchByte, kLaunchBytes}) {}

VexoPlusIO::~VexoPlusIO() = default;

int VexoPlusIO::SendWithReply(std::uint8_t command) {
    // Data and status follow "E" and "C" unacknowledged.
    static constexpr LetterRule kRules[] = {
        {kStatus, AckReply::kNone},
        {kNextBlock, AckReply::kNone},
        {kWake, AckReply::kWake},
        {kIdentify, AckReply::kComplement},
        {kSwitchSpeed, AckReply::kComplement},
        {kOfferSpeeds, AckReply::kComplement},
        {kUnused, AckReply::kComplement},
        {kArchive, AckReply::kComplement},
        {kLineTest, AckReply::kComplement},
        {kBlockSum, AckReply::kComplement},
        {kBeginHeader, AckReply::kClosing},
        {kFinishLaunch, AckReply::kClosing},
        {kReadoutPassed, AckReply::kClosing},
        {kSleep, AckReply::kClosing},
    };
    return SendByRule(command, kRules);
}

std::unique_ptr<LoggerFile> VexoPlusIO::MakeImage(std::uint16_t type) const {
    if (type != VexoPlusFile::kType) return nullptr;
    return std::make_unique<VexoPlusFile>();
}

int VexoPlusIO::Connect() {
    fastLink_ = 0;
    return AcknowledgedFileIO::Connect();
}

int VexoPlusIO::AfterIdentity() {
    IOPort& port = *port_;
    const int offer = SendWithReply(kOfferSpeeds);
    // A logger that does not know "J" stays at 1200 baud without block sums.
    if (offer == kInvalidByte) return port.WaitQuiet(100, 300) ? kDeviceOk : kExtraBytes;
    if (offer != kDeviceOk) return offer;
    const int offered = port.ReadByte();
    // Without the capability byte nothing was offered: to take the missing byte for
    // every speed would switch a logger that never said it could.
    if (offered < 0) return kNoByteReturned;
    NegotiateSpeed(static_cast<std::uint8_t>(offered & kAckSpeedMask));
    // The logger knows the exchange: blocks are summed from now on, also when no faster
    // speed worked.
    if (port.ReadByte() == kClose) return kInvalidByte;
    fastLink_ = 1;
    return kDeviceOk;
}

int VexoPlusIO::NegotiateSpeed(std::uint8_t mask) {
    return NegotiateAckSpeed(*port_, [&](int code) { return TrySpeed(mask, code); });
}

int VexoPlusIO::TrySpeed(std::uint8_t mask, int code) {
    const AckSenders send{[this](std::uint8_t c) { return SendWithReply(c); },
                          [this](std::uint8_t b) { return SendEchoed(b); }};
    return TryAckSpeed(*port_, send, mask, code, false);
}

int VexoPlusIO::AcceptHeader() { return FamilyImage()->BuildTables(); }

int VexoPlusIO::BeginReadout() {
    blockSum_ = 0;
    blockByteCount_ = 0;
    return AcknowledgedFileIO::BeginReadout();
}

bool VexoPlusIO::IsEndMark(std::uint32_t p, std::uint8_t byte) const {
    return byte == 0x00 && p >= SampleAreaStart(*FamilyImage());
}

void VexoPlusIO::TakeByte(std::uint32_t, std::uint8_t byte) {
    // The header block's bytes count too, so the first sum checks the header.
    if (!fastLink_) return;
    blockSum_ = static_cast<std::uint16_t>(blockSum_ + byte);
    ++blockByteCount_;
}

int VexoPlusIO::RequestBlock(std::uint32_t p) {
    if (fastLink_) {
        if (const int code = SendWithReply(kBlockSum); code != kDeviceOk) return code;
        // The sum's high byte, its low byte and a closing byte.
        std::array<std::uint8_t, 3> reply{};
        if (!ReadAckBytes(*port_, reply.data(), reply.size())) return kNoByteReturned;
        if (((reply[0] << 8) | reply[1]) != blockSum_) return kBlockChecksum;
        blockSum_ = 0;
        blockByteCount_ = 0;
    }
    return AcknowledgedFileIO::RequestBlock(p);
}

bool VexoPlusIO::InTimeOrder(const VexoPlusFile& image) {
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 1; i < count; ++i)
        if (image.GetSampleRelTime(i - 1) >= image.GetSampleRelTime(i)) return false;
    return true;
}

int VexoPlusIO::EndReadout() {
    VexoPlusFile* image = FamilyImage();
    if (!image) {
        Disconnect();
        return kOutOfMemory;
    }
    if (!InTimeOrder(*image)) {
        Disconnect();
        return kDatafileCorrupt;
    }
    SendWithReply(kReadoutPassed);
    image->ComputeSkippedSamples();
    return Disconnect();
}

int VexoPlusIO::GetStatus(VexoPlusFile::SlotBytes& record) {
    record.fill(0);
    VexoPlusFile::SlotBytes newest{};
    const int code = PollStatus(newest.data(), newest.size());
    if (code == kDeviceOk) record = newest;
    return code;
}

int VexoPlusIO::SelectArchive(std::uint8_t archive) {
    if (const int code = SendWithReply(kArchive); code != kDeviceOk) return code;
    return SendEchoed(archive);
}

int VexoPlusIO::GetArchiveNumber(std::uint8_t& archive) {
    archive = 0;
    if (const int code = SendWithReply(kArchive); code != kDeviceOk) return code;
    if (const int code = SendEchoed(kReadArchive); code != kDeviceOk) return code;
    ScopedTimeout timeout(*port_, kAckReplyTimeout);
    const int number = port_->ReadByte();
    // Only eight archives exist; any other number would be counted down from forever.
    if (number < 0 || number >= kArchiveCount) return kInvalidByte;
    if (port_->ReadByte() != kClose) return kInvalidByte;
    archive = static_cast<std::uint8_t>(number);
    return kDeviceOk;
}

}  // namespace pallix
