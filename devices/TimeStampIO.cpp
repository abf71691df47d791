#include "devices/TimeStampIO.h"

#include "datamodel/LoggerFamilies.h"

namespace pallix {

namespace {

constexpr std::uint32_t kFirstRecord = TimeStampFile::kHeaderSize;  // 160
constexpr std::uint16_t kFirstModel = 2;

}  // namespace

TimeStampIO::TimeStampIO(std::unique_ptr<IOPort> port)
    : AcknowledgedFileIO(std::move(port), {kFirstModel, kFirstLaunchByte, kLaunchBytes}) {}

TimeStampIO::~TimeStampIO() = default;

int TimeStampIO::SendWithReply(std::uint8_t command) {
    // Data and status follow "E" and "C" unacknowledged; "G" has no answer at all.
    static constexpr LetterRule kRules[] = {
        {kStatus, AckReply::kNone},          {kNextBlock, AckReply::kNone},
        {kReadoutPassed, AckReply::kNone},   {kWake, AckReply::kWake},
        {kIdentify, AckReply::kComplement},  {kBeginHeader, AckReply::kClosing},
        {kFinishLaunch, AckReply::kClosing}, {kSleep, AckReply::kClosing},
    };
    return SendByRule(command, kRules);
}

std::unique_ptr<LoggerFile> TimeStampIO::MakeImage(std::uint16_t type) const {
    // This link reads only the loggers whose images are time-stamp images.
    std::unique_ptr<LoggerFile> image = MakeLoggerImage(type);
    if (!dynamic_cast<TimeStampFile*>(image.get())) return nullptr;
    return image;
}

int TimeStampIO::AcceptHeader() {
    TimeStampFile& image = *FamilyImage();
    if (image.GetHeader()[5] < kFirstModel) return kVersionNotSupported;
    return image.BuildTables();
}

bool TimeStampIO::IsEndMark(std::uint32_t p, std::uint8_t byte) const {
    return p >= kFirstRecord && p % TimeStampFile::kRecordSize == 0 && byte < 0x80;
}

bool TimeStampIO::InTimeOrder(const TimeStampFile& image) const {
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::uint64_t before = image.GetSampleRelTime(i - 1);
        const std::uint64_t t = image.GetSampleRelTime(i);
        // The last record may repeat the time of the one before it.
        if (t < before || (t == before && i + 1 < count)) return false;
    }
    return true;
}

int TimeStampIO::EndReadout() {
    TimeStampFile* image = FamilyImage();
    if (!image) {
        Disconnect();
        return kOutOfMemory;
    }
    // A wrapped memory without its end mark has no oldest record to start from.
    const bool whole = !image->IsWrapped() || image->GetWrapIndex() != 0;
    if (whole) image->ComputeSkippedSamples();
    if (!whole || !InTimeOrder(*image)) {
        Disconnect();
        return kDatafileCorrupt;
    }
    SendWithReply(kReadoutPassed);
    return Disconnect();
}

int TimeStampIO::GetStatus(bool& input, bool& battery) {
    input = battery = false;
    std::uint8_t status = 0;
    if (const int code = PollStatus(&status, 1); code != kDeviceOk) return code;
    input = (status & kInputBit) != 0;
    battery = (status & kBatteryBit) != 0;
    return kDeviceOk;
}

}  // namespace pallix
