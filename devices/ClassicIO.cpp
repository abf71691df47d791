#include "devices/ClassicIO.h"

#include <array>
#include <cstring>
#include <new>

#include "datamodel/LoggerFamilies.h"
#include "datamodel/VexoFile.h"
#include "devices/ClassicDialogue.h"

namespace pallix {

namespace {

constexpr std::uint32_t kReplyTimeout = 300;
constexpr std::uint32_t kLaunchTimeout = 1000;
constexpr std::uint32_t kFinishTimeout = 1500;
constexpr std::uint32_t kFirstSample = StdLoggerFile::kHeaderSize;  // 247
constexpr int kMaxLiveBytes = 11;
// The Lurkit loggers that speak the classic dialect; the others wake by light.
constexpr std::uint16_t kLurkitType = 2;

}  // namespace

ClassicIO::ClassicIO(std::unique_ptr<IOPort> port) : LoggerIO(std::move(port)) {}

ClassicIO::~ClassicIO() = default;

void ClassicIO::Pause() { port_->Sleep(kClassicCommandPause); }

int ClassicIO::Connect() {
    const int code = WakeAndIdentify();
    // Nothing more goes on the wire, but the port is free for the next try.
    if (code != kDeviceOk) ReleasePort();
    return code;
}

int ClassicIO::WakeAndIdentify() {
    IOPort& port = *port_;
    if (port.Open(portNumber_, 8192, 512) != IOPort::kOk) return kPortError;
    if (port.SetParams(1200, 8, 0, 2) != IOPort::kOk) return kPortError;
    port.SetTimeout(kReplyTimeout);

    if (const int code = WakeClassic(port, ClassicWake::kConnect); code != kDeviceOk) return code;
    ClassicIdentity identity;
    if (const int code = ReadClassicIdentity(port, identity); code != kDeviceOk) return code;
    typeCode_ = identity.Type();

    image_.reset();
    if (typeCode_ != VexoFile::kType && typeCode_ != kLurkitType) return kUnsupportedModel;
    try {
        image_ = MakeLoggerImage(typeCode_);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (!image_) return kOutOfMemory;
    return port.WaitQuiet(100, 300) ? kDeviceOk : kExtraBytes;
}

int ClassicIO::GetHeaderBlock() {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    Pause();
    port_->WriteByte(kNextBlock);
    Pause();
    std::array<std::uint8_t, kBlockSize> block{};
    if (const int code = ReadBlock(block.data()); code != kDeviceOk) return code;
    return AcceptHeader(block.data());
}

int ClassicIO::ReadBlock(std::uint8_t* block) {
    for (std::uint32_t i = 0; i < kBlockSize; ++i) {
        const int byte = port_->ReadByte();
        if (byte < 0) return kNoByteReturned;
        block[i] = static_cast<std::uint8_t>(byte);
    }
    return kDeviceOk;
}

int ClassicIO::AcceptHeader(const std::uint8_t* block) {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    std::memcpy(image->GetHeader(), block, kBlockSize);
    if (block[7] != typeCode_) return kModelChanged;
    if (image->GetStoredChecksum() != static_cast<std::uint16_t>(image->ComputeChecksum()))
        return kHeaderChecksum;
    return image->BuildConversionTables();
}

int ClassicIO::BeginReadout() {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = image->GetMemorySize();
    blockCountdown_ = kBlockSize;
    blockOnWire_ = false;
    if (image->AllocateImage() != 0) return kOutOfMemory;
    image->SetImageLength(0);
    image->SetWrapIndex(0);
    port_->SetTimeout(kReplyTimeout);
    return kDeviceOk;
}

int ClassicIO::ReadoutNext() { return MoveByte(true); }

int ClassicIO::ReadoutNextRaw() { return MoveByte(false); }

int ClassicIO::MoveByte(bool applyEndRules) {
    StdLoggerFile* image = StdImage();
    if (!image || image->GetImage().size() < bytesTotal_) return kOutOfMemory;
    if (bytesLeft_ == 0) return kDeviceOk;
    const std::uint32_t p = bytesTotal_ - bytesLeft_;
    std::uint8_t byte;
    if (p < kBlockSize) {
        // The header block came with the header; no wire traffic for it.
        byte = image->GetHeader()[p];
    } else {
        if (blockCountdown_ == 0) {
            if (const int code = RequestBlock(p); code != kDeviceOk) return code;
            blockCountdown_ = kBlockSize;
            blockOnWire_ = true;
        }
        const int r = port_->ReadByte();
        if (r < 0) return kNoByteReturned;
        byte = static_cast<std::uint8_t>(r);
    }
    image->GetImage()[p] = byte;
    --bytesLeft_;
    --blockCountdown_;
    image->SetImageLength(p + 1);
    if (p >= kFirstSample) TakeDataByte(byte);

    const bool endMark = applyEndRules && byte == 0x00 && p >= kFirstSample;
    // The end mark: an unwrapped memory ends here; the rest of the block it came in is
    // still on its way and is taken off the line.
    if (endMark && !image->IsWrapped()) bytesLeft_ = 0;
    if (endMark && bytesLeft_ == 0 && blockCountdown_ != 0 && p >= kBlockSize) {
        for (; blockCountdown_ > 0; --blockCountdown_) {
            if (port_->ReadByte() < 0) return kNoByteReturned;
        }
    }
    if (bytesLeft_ == 0 && p >= kBlockSize)
        if (const int code = EndLastBlock(); code != kDeviceOk) return code;
    if (!endMark) return kDeviceOk;
    if (image->GetWrapIndex() != 0) return kMultipleNulls;
    image->SetWrapIndex(p);
    return kDeviceOk;
}

int ClassicIO::EndReadout() {
    // A wrapped memory without its end mark has no oldest sample to count from; the data
    // file refuses such an image anyway.
    if (StdLoggerFile* image = StdImage(); image && (!image->IsWrapped() || image->GetWrapIndex()))
        image->ComputeSkippedSamples();
    return Disconnect();
}

int ClassicIO::BeginLaunch(int mode) {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    bytesTotal_ = bytesLeft_ = kLaunchBytes;
    port_->WaitQuiet(50, 300);
    image->PrepareLaunchAt(static_cast<std::int16_t>(mode), Now());
    port_->SetTimeout(kLaunchTimeout);
    port_->WriteByte(kClassicWake);
    port_->ReadByte();
    Pause();
    port_->WriteByte(kBeginHeader);
    Pause();
    port_->WriteByte(static_cast<std::uint8_t>(kLaunchBytes));
    Pause();
    return kDeviceOk;
}

int ClassicIO::LaunchNext() {
    StdLoggerFile* image = StdImage();
    if (!image) return kOutOfMemory;
    if (bytesLeft_ == 0 || bytesLeft_ > kLaunchBytes) return kDeviceOk;
    const std::uint8_t byte = image->GetHeader()[kFirstSample - bytesLeft_];
    port_->WriteByte(byte);
    Pause();
    const int r = port_->ReadByte();
    if (r < 0) return kNoByteReturned;
    // The logger returns a written 0 as 0xFF.
    if (r != byte && !(byte == 0x00 && r == 0xFF)) return kNoEchoByte;
    Pause();
    --bytesLeft_;
    return kDeviceOk;
}

int ClassicIO::EndLaunch() {
    port_->WriteByte(kFinishLaunch);
    port_->SetTimeout(kFinishTimeout);
    const int r = port_->ReadByte();
    const int hook = OnLaunchComplete();
    return r < 0 ? kNotLaunched : hook;
}

int ClassicIO::RequestBlock(std::uint32_t) {
    Pause();
    port_->WriteByte(kNextBlock);
    Pause();
    return kDeviceOk;
}

void ClassicIO::DrainBlock() {
    // A readout stopped inside a block (a cancel between bytes) leaves the rest of that
    // block on its way; it is taken off the line so the logger can be put to sleep.
    for (; blockOnWire_ && blockCountdown_ > 0; --blockCountdown_)
        if (port_->ReadByte() < 0) break;
    blockOnWire_ = false;
}

int ClassicIO::Disconnect() {
    DrainBlock();
    if (!port_->WaitQuiet(500, 1000)) return kExtraBytes;
    Pause();
    port_->WriteByte(kSleep);
    Pause();
    return kDeviceOk;
}

int ClassicIO::ReadLive(std::uint8_t& reading) {
    reading = 0;
    port_->SetTimeout(0);
    if (port_->GetBytesAvailable() == 0) {
        port_->WriteByte(kLiveReading);
        return kNoByteReturned;
    }
    int last = -1;
    for (int n = 0; port_->GetBytesAvailable() > 0;) {
        if (++n > kMaxLiveBytes) return kExtraBytes;
        last = port_->ReadByte();
    }
    if (last < 0) return kNoByteReturned;
    if (last == 0x00) {
        if (typeCode_ != VexoFile::kType) return kInvalidByte;
        last = 1;
    }
    port_->WriteByte(kLiveReading);
    reading = static_cast<std::uint8_t>(last);
    return kDeviceOk;
}

}  // namespace pallix
