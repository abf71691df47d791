#include "devices/FerrixIO.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "datamodel/ByteOrder.h"
#include "datamodel/LurkitFile.h"
#include "devices/AcknowledgedDialogue.h"

namespace pallix {

namespace {

constexpr std::uint8_t kClose = 0xFF;
constexpr std::uint32_t kReplyTimeout = kAckReplyTimeout;
// A whole block with its sum and close takes this long at 1200 baud, with room to spare.
constexpr std::uint32_t kBlockDrainMs = 3000;
// Identification bytes of the Vexo Ferrix.
constexpr std::size_t kVexoFlags = 2;
constexpr std::size_t kVexoSlots = 6;
constexpr std::size_t kVexoSpeeds = 7;
constexpr std::uint8_t kResetBit = 0x80;
// Where an Optic Ferrix keeps a stored memory's length in its header.
constexpr std::uint32_t kLengthHigh = 4;
constexpr std::uint32_t kLengthLow = 6;
constexpr std::uint32_t kTypeByte = 7;
constexpr std::uint32_t kFirstSample = StdLoggerFile::kHeaderSize;  // 247
constexpr std::uint32_t kCallPollMs = 10;

int ReadClose(IOPort& port) { return port.ReadByte() == kClose ? kDeviceOk : kInvalidByte; }

// Four bytes, most significant first: 0, or -1 when one is missing.
int ReadU32(IOPort& port, std::uint32_t& value) {
    std::array<std::uint8_t, 4> bytes{};
    if (!ReadAckBytes(port, bytes.data(), bytes.size())) return -1;
    value = GetU32BE(bytes.data());
    return 0;
}

}  // namespace

// ---- Both ----

FerrixIO::~FerrixIO() = default;

int FerrixIO::SendWithReply(std::uint8_t command) {
    return SendAckCommand(*port_, command,
                          command == kWake ? AckReply::kWake : AckReply::kComplement);
}

int FerrixIO::SendEchoed(std::uint8_t byte) { return SendAckEchoed(*port_, byte); }

int FerrixIO::AskForBlock() {
    const int code = SendWithReply(kNextBlock);
    if (code == kDeviceOk) {
        blocks_.sum = 0;
        blocks_.onWire = true;
    }
    return code;
}

int FerrixIO::ReadoutNext() {
    LoggerFile* file = MemoryFile();
    if (!file || file->GetImage().size() < bytesTotal_) return kOutOfMemory;
    if (bytesLeft_ == 0) return kDeviceOk;
    // When the current block is used up, its sum and close are checked and the next block
    // asked for; the last block's are never read here.
    IOPort& port = *port_;
    if (blocks_.countdown == 0) {
        const int sum = port.ReadByte();
        if (sum < 0) return kNoByteReturned;
        if (sum != blocks_.sum) return kBlockChecksum;
        blocks_.onWire = false;
        if (ReadClose(port) != kDeviceOk) return kInvalidByte;
        if (const int code = AskForBlock(); code != kDeviceOk) return code;
        blocks_.countdown = kBlockSize;
    }
    const int r = port.ReadByte();
    if (r < 0) return kNoByteReturned;
    const auto byte = static_cast<std::uint8_t>(r);
    blocks_.sum = static_cast<std::uint16_t>((blocks_.sum + byte) % 256);
    --blocks_.countdown;
    const std::uint32_t p = bytesTotal_ - bytesLeft_;
    file->GetImage()[p] = byte;
    ByteRead(p);
    --bytesLeft_;
    return kDeviceOk;
}

int FerrixIO::EndReadout() {
    // The rest of the last block, its sum and its close are let pass.
    if (!port_->WaitQuiet(100, 1000)) return kExtraBytes;
    blocks_.onWire = false;
    const int code = ExtractStored();
    if (code != kDeviceOk) Disconnect();
    return code;
}

int FerrixIO::SetClockAndLeave(int mode) {
    // Counted from the logger epoch as daylight time stands now.
    const platform::CalTime now = Now();
    std::array<std::uint8_t, 4> clock{};
    PutU32BE(static_cast<std::uint32_t>(now - GetLoggerEpochAt(now) + mode), clock.data());
    if (const int code = SendWithReply(kSetClock); code != kDeviceOk) return code;
    for (const std::uint8_t byte : clock)
        if (const int code = SendEchoed(byte); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kCommit); code != kDeviceOk) return code;
    return Disconnect();
}

int FerrixIO::Disconnect() {
    // A readout stopped inside a block leaves the rest of it on its way; it is let pass so
    // that the goodbye is heard and its answer read.
    if (blocks_.onWire) port_->WaitQuiet(100, kBlockDrainMs);
    blocks_.onWire = false;
    return SendWithReply(kGoodbye);
}

// ---- Vexo Ferrix ----

VexoFerrixIO::VexoFerrixIO(std::unique_ptr<IOPort> port) : FerrixIO(std::move(port)) {}

VexoFerrixIO::~VexoFerrixIO() = default;

int VexoFerrixIO::Connect() { return ReleasePortOnFailure(WakeAndIdentify()); }

int VexoFerrixIO::WakeAndIdentify() {
    IOPort& port = *port_;
    blocks_ = {};
    if (const int code = OpenAckLine(port, portNumber_); code != kDeviceOk) return code;

    // A short reply leaves the bytes it does not have at 0; a one-byte reply is the type.
    AckIdentity reply;
    if (const int code = AskAckIdentity(
            port, [this](std::uint8_t c) { return SendWithReply(c); }, reply);
        code != kDeviceOk)
        return code;
    const auto& identity = reply.bytes;
    if (ReadClose(port) != kDeviceOk) return kInvalidByte;
    modelCode_ = identity[0];
    typeCode_ = reply.count == 1 ? identity[0] : identity[1];
    resetFlag_ = identity[kVexoFlags] & kResetBit;

    image_.reset();
    if (typeCode_ != 9 && typeCode_ != 10) return kUnsupportedModel;
    try {
        image_ = std::make_unique<VexoFerrixFile>();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    NegotiateSpeed(identity[kVexoSpeeds] & kAckSpeedMask);

    ScopedTimeout timeout(port, kReplyTimeout);
    if (const int code = SendWithReply(kStatus); code != kDeviceOk) return code;
    const int status = port.ReadByte();
    if (status < 0) return kNoByteReturned;
    if (ReadClose(port) != kDeviceOk) return kInvalidByte;
    if (const int code = SendWithReply(kClock); code != kDeviceOk) return code;
    std::uint32_t clock = 0;
    if (ReadU32(port, clock) != 0) return kLoggerNotFound;
    if (ReadClose(port) != kDeviceOk) return kInvalidByte;

    VexoFerrixFile& image = *FerrixImage();
    const platform::CalTime now = Now();
    image.AdjustTimeBase(now);
    image.SetClockOffsetAt(clock, now);
    image.AllocateFileArray(identity[kVexoSlots]);
    image.SetBatteryLevel(static_cast<std::uint8_t>(status));
    return kDeviceOk;
}

int VexoFerrixIO::NegotiateSpeed(std::uint8_t mask) {
    return NegotiateAckSpeed(*port_, [&](int code) { return TrySpeed(mask, code); });
}

int VexoFerrixIO::TrySpeed(std::uint8_t mask, int code) {
    const AckSenders send{[this](std::uint8_t c) { return SendWithReply(c); },
                          [this](std::uint8_t b) { return SendEchoed(b); }};
    // Every speed is tested, 1200 baud too.
    return TryAckSpeed(*port_, send, mask, code, true);
}

int VexoFerrixIO::GetHeaderBlock() {
    VexoFerrixFile* image = FerrixImage();
    if (!image) return kOutOfMemory;
    IOPort& port = *port_;
    ScopedTimeout timeout(port, kReplyTimeout);
    if (const int code = SendWithReply(kWake); code != kDeviceOk) return code;
    if (const int code = SendWithReply(kAddress); code != kDeviceOk) return code;
    for (int i = 0; i < 3; ++i)
        if (const int code = SendEchoed(0); code != kDeviceOk) return code;

    auto& header = image->GetHeader();
    for (std::uint32_t half = 0; half < VexoFerrixFile::kHeaderSize / kBlockSize; ++half) {
        if (const int code = SendWithReply(kNextBlock); code != kDeviceOk) return code;
        std::uint8_t* block = &header[half * kBlockSize];
        if (!ReadAckBytes(port, block, kBlockSize)) return kNoByteReturned;
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < kBlockSize; ++i) sum += block[i];
        if (port.ReadByte() != static_cast<int>(sum % 256)) return kInvalidByte;
        if (ReadClose(port) != kDeviceOk) return kInvalidByte;
    }

    // The alarm's raw byte, then the sixteen launch values of three bytes each.
    if (const int code = SendWithReply(kSettings); code != kDeviceOk) return code;
    std::array<std::uint8_t, 1 + 3 * VexoFerrixFile::kLaunchValueCount> settings{};
    if (!ReadAckBytes(port, settings.data(), settings.size())) return kNoByteReturned;
    if (ReadClose(port) != kDeviceOk) return kInvalidByte;
    image->SetBatteryAlarm(settings[0]);
    for (std::uint32_t i = 0; i < VexoFerrixFile::kLaunchValueCount; ++i)
        image->SetLaunchValue(i, GetU24BE(&settings[1 + 3 * i]));

    if (const int code = image->BuildDirectory(); code != kDeviceOk) return code;
    if (resetFlag_) {
        image->SetBatteryAlarmLevel(kLaunchAlarmLevel);
        for (std::uint32_t i = 0; i < VexoFerrixFile::kLaunchValueCount; ++i)
            image->SetLaunchValue(i, 0);
    }
    return image->GetLoggerType() == typeCode_ ? kDeviceOk : kModelChanged;
}

int VexoFerrixIO::BeginReadout() {
    VexoFerrixFile* image = FerrixImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = image->GetImageLength();
    blocks_ = {0, static_cast<std::uint16_t>(kBlockSize), false};
    if (image->AllocateData(bytesTotal_) != 0) return kOutOfMemory;
    const auto& header = image->GetHeader();
    const std::uint32_t headerBytes = std::min<std::uint32_t>(bytesTotal_, header.size());
    std::copy_n(header.begin(), headerBytes, image->GetImage().begin());
    bytesLeft_ -= headerBytes;
    // A device without stored files has nothing behind its header: no block is asked
    // for, so none is left on its way when the readout ends.
    if (bytesLeft_ == 0) return kDeviceOk;
    port_->SetTimeout(kReplyTimeout);
    // The read address still points behind the header.
    return AskForBlock();
}

int VexoFerrixIO::ExtractStored() {
    VexoFerrixFile* image = FerrixImage();
    return image ? image->ExtractAll() : kOutOfMemory;
}

int VexoFerrixIO::BeginLaunch(int mode) {
    VexoFerrixFile* image = FerrixImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = 0;
    if (const int code = SendWithReply(kWriteSettings); code != kDeviceOk) return code;
    if (const int code = SendEchoed(image->GetBatteryAlarm()); code != kDeviceOk) return code;
    for (std::uint32_t i = 0; i < VexoFerrixFile::kLaunchValueCount; ++i) {
        std::array<std::uint8_t, 3> value{};
        PutU24BE(image->GetLaunchValue(i), value.data());
        for (const std::uint8_t byte : value)
            if (const int code = SendEchoed(byte); code != kDeviceOk) return code;
    }
    return SetClockAndLeave(mode);
}

// ---- Optic Ferrix ----

OpticFerrixIO::OpticFerrixIO(std::unique_ptr<IOPort> port) : FerrixIO(std::move(port)) {
    typeCode_ = kType;
}

OpticFerrixIO::~OpticFerrixIO() = default;

std::unique_ptr<LoggerFile> OpticFerrixIO::ExtractFile() { return std::move(container_); }

int OpticFerrixIO::InsertFile(std::unique_ptr<LoggerFile> image) {
    container_.reset();
    auto* container = dynamic_cast<OpticFerrixFile*>(image.get());
    if (!container) return image ? kUnsupportedModel : kDeviceOk;
    image.release();
    container_.reset(container);
    return kDeviceOk;
}

std::uint32_t OpticFerrixIO::DataLength() const {
    if (!container_) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::size_t>({container_->GetMemorySize(), container_->GetImageLength(),
                               container_->GetImage().size()}));
}

int OpticFerrixIO::Connect() {
    IOPort& port = *port_;
    blocks_ = {};
    if (port.Open(portNumber_, 8192, 512) != IOPort::kOk) return kPortError;
    const int code = ListenForCall();
    if (code != kLoggerNotFound) ReleasePort();
    return code;
}

int OpticFerrixIO::ListenForCall() {
    IOPort& port = *port_;
    port.SetTimeout(kReplyTimeout);
    if (port.SetParams(9600, 8, 0, 2) != IOPort::kOk) return kPortError;
    if (!port.WaitQuiet(100, 300)) return kExtraBytes;
    // The call comes at 1200 baud; each poll waits for it briefly.
    port.SetTimeout(kCallPollMs);
    if (port.SetParams(1200, 8, 0, 2) != IOPort::kOk) return kPortError;
    return kLoggerNotFound;
}

int OpticFerrixIO::AnswerCall() {
    IOPort& port = *port_;
    // A device that called and then fell silent was let go with its port; it is waited
    // for again, so that another press of its button is heard.
    if (!port.IsOpen()) return Connect();
    port.SetTimeout(kCallPollMs);
    if (port.ReadByte() != kCall) return kLoggerNotFound;
    port.Sleep(10);
    port.WriteByte(kCall);
    port.Sleep(10);
    port.WriteByte(kClose);
    return IdentifyDevice();
}

int OpticFerrixIO::IdentifyDevice() {
    IOPort& port = *port_;
    const auto lost = [this] {
        ReleasePort();
        return kLoggerNotFound;
    };
    if (!port.WaitQuiet(100, 200)) return kExtraBytes;
    if (port.SetParams(9600, 8, 0, 2) != IOPort::kOk) return kPortError;
    port.SetTimeout(kReplyTimeout);
    if (!port.WaitQuiet(100, 200)) return kExtraBytes;
    AckIdentity reply;
    const int asked = AskAckIdentity(
        port, [this](std::uint8_t c) { return SendWithReply(c); }, reply);
    if (asked == kLoggerNotFound) return lost();
    if (asked != kDeviceOk) return asked;
    const auto& identity = reply.bytes;
    // Every field is needed: a reply of another length is no identification.
    if (reply.count != kIdentityBytes) return kInvalidByte;
    if (ReadClose(port) != kDeviceOk) return kInvalidByte;

    container_.reset();
    modelCode_ = identity[0];
    typeCode_ = identity[1];
    if (typeCode_ != kType) return kUnsupportedModel;
    try {
        container_ = std::make_unique<OpticFerrixFile>();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (const int code = SendWithReply(kClock); code != kDeviceOk) return code;
    std::uint32_t clock = 0;
    if (ReadU32(port, clock) != 0) return lost();
    // Bytes 2 to 4 are the serial number and 5 to 7 the length of the memory to read;
    // byte 8 and bytes 9 and 10 have no use on this side.
    const platform::CalTime now = Now();
    container_->SetLoggerType(typeCode_);
    container_->SetVersion(modelCode_);
    container_->SetSerialNumber(GetU24BE(&identity[2]));
    container_->SetMemorySize(GetU24BE(&identity[5]));
    container_->AdjustTimeBase(now);
    container_->SetClockOffsetAt(clock, now);
    if (ReadClose(port) != kDeviceOk) return kInvalidByte;

    if (const int code = SendWithReply(kStatus); code != kDeviceOk) return code;
    const int status = port.ReadByte();
    if (status != '0' && status != '1' && status != '2') return kInvalidByte;
    container_->SetBatteryStatus(static_cast<std::uint8_t>(status));
    return ReadClose(port);
}

int OpticFerrixIO::BeginReadout() {
    if (!container_) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = container_->GetMemorySize();
    blocks_ = {0, static_cast<std::uint16_t>(kBlockSize), false};
    if (container_->AllocateData(bytesTotal_) != 0) return kOutOfMemory;
    container_->SetImageLength(0);
    if (const int code = SendWithReply(kAddress); code != kDeviceOk) return code;
    for (int i = 0; i < 3; ++i)
        if (const int code = SendEchoed(0); code != kDeviceOk) return code;
    port_->SetTimeout(kReplyTimeout);
    // An empty device: no block is asked for, so none is left on its way.
    if (bytesLeft_ == 0) return kDeviceOk;
    return AskForBlock();
}

int OpticFerrixIO::ExtractLoggers() {
    if (!container_) return kOutOfMemory;
    const std::uint32_t length = DataLength();
    std::vector<std::unique_ptr<LoggerFile>> loggers;
    int code = kDeviceOk;
    for (std::uint32_t offset = 0; offset < length;) {
        code = ExtractLogger(offset);
        if (code != kDeviceOk) break;
        offset += image_->GetImageLength();
        loggers.push_back(std::move(image_));
    }
    // The container owns every logger taken out before a failure.
    if (container_->AllocateFileArray(static_cast<std::uint32_t>(loggers.size())) != 0)
        return kOutOfMemory;
    for (std::uint32_t i = 0; i < loggers.size(); ++i)
        container_->SetFile(i, std::move(loggers[i]));
    return code;
}

int OpticFerrixIO::ExtractLogger(std::uint32_t offset) {
    image_.reset();
    if (!container_) return kOutOfMemory;
    const std::uint32_t length = DataLength();
    std::vector<std::uint8_t>& data = container_->GetImage();
    // Only the bytes read are the device's: a memory that runs past them was cut short.
    if (offset >= length || length - offset <= kFirstSample) return kInvalidFileLength;
    const std::uint32_t available = length - offset;
    const std::uint8_t* memory = &data[offset];
    if (memory[kTypeByte] != 3 && memory[kTypeByte] != 5) return kUnsupportedModel;
    std::unique_ptr<LurkitFile> image;
    try {
        image = std::make_unique<LurkitFile>();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    const std::uint32_t stored = memory[kLengthHigh] * 256u + memory[kLengthLow];
    if (stored == 0) return kInvalidFileLength;
    // The logger's own bytes are 0 there; taking the length out makes them its own again.
    data[offset + kLengthHigh] = 0;
    data[offset + kLengthLow] = 0;

    std::memcpy(image->GetHeader(), memory, kFirstSample);
    if (image->GetStoredChecksum() != static_cast<std::uint16_t>(image->ComputeChecksum()))
        return kHeaderChecksum;
    if (const int code = image->BuildConversionTables(); code != kDeviceOk) return code;
    const std::uint32_t size = image->GetMemorySize();
    if (image->AllocateImage() != 0) return kOutOfMemory;
    std::vector<std::uint8_t>& bytes = image->GetImage();
    std::copy_n(memory, kFirstSample, bytes.begin());

    // As a classic readout reads it: up to the end mark, or the whole of a wrapped memory.
    std::uint32_t marker = 0;
    std::uint32_t p = kFirstSample;
    for (; p < size; ++p) {
        if (p >= available) return kInvalidFileLength;
        const std::uint8_t byte = memory[p];
        bytes[p] = byte;
        if (p < StdLoggerFile::kHeaderCopySize) image->GetHeader()[p] = byte;
        if (byte != 0) continue;
        if (marker != 0) return kMultipleNulls;
        marker = p;
        if (!image->IsWrapped()) {
            ++p;
            break;
        }
    }
    image->SetImageLength(p);
    image->SetWrapIndex(marker);
    // A wrapped memory without its end mark has no oldest sample to count from.
    if (!image->IsWrapped() || marker != 0) image->ComputeSkippedSamples();
    image_ = std::move(image);
    return p == stored ? kDeviceOk : kInvalidFileLength;
}

int OpticFerrixIO::BeginLaunch(int mode) {
    bytesTotal_ = bytesLeft_ = 0;
    return SetClockAndLeave(mode);
}

}  // namespace pallix
