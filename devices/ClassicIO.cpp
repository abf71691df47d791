#include "devices/ClassicIO.h"

#include <new>

#include "datamodel/LoggerFamilies.h"
#include "datamodel/VexoFile.h"
#include "devices/ClassicDialogue.h"

namespace pallix {

namespace {

constexpr std::uint32_t kReplyTimeout = 300;
constexpr std::uint32_t kFinishTimeout = 1500;
constexpr std::uint32_t kFirstSample = StdLoggerFile::kHeaderSize;  // 247
constexpr int kMaxLiveBytes = 11;
// The Lurkit loggers that speak the classic dialect; the others wake by light.
constexpr std::uint16_t kLurkitType = 2;

}  // namespace

ClassicIO::ClassicIO(std::unique_ptr<IOPort> port) : ClassicIO(std::move(port), BlockEnd::kBare) {}

ClassicIO::ClassicIO(std::unique_ptr<IOPort> port, BlockEnd blockEnd)
    : BlockFileIO(std::move(port), blockEnd, {kFirstLaunchByte, kLaunchBytes}) {}

ClassicIO::~ClassicIO() = default;

void ClassicIO::Pause() { port_->Sleep(kClassicCommandPause); }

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
    if (!HeaderCopy()) return kOutOfMemory;
    // The header is the memory's first block.
    if (const int code = RequestBlock(0); code != kDeviceOk) return code;
    return ReadHeaderBlock();
}

int ClassicIO::AcceptHeader() { return FamilyImage()->BuildConversionTables(); }

bool ClassicIO::IsEndMark(std::uint32_t p, std::uint8_t byte) const {
    return byte == 0x00 && p >= kFirstSample;
}

int ClassicIO::RequestBlock(std::uint32_t) {
    Pause();
    port_->WriteByte(kNextBlock);
    Pause();
    return kDeviceOk;
}

int ClassicIO::EndReadout() {
    // A wrapped memory without its end mark has no oldest sample to count from; the data
    // file refuses such an image anyway.
    if (StdLoggerFile* image = FamilyImage();
        image && (!image->IsWrapped() || image->GetWrapIndex()))
        image->ComputeSkippedSamples();
    return Disconnect();
}

int ClassicIO::OpenHeaderWrite(std::uint8_t count) {
    port_->WriteByte(kClassicWake);
    port_->ReadByte();
    Pause();
    port_->WriteByte(kBeginHeader);
    Pause();
    port_->WriteByte(count);
    Pause();
    return kDeviceOk;
}

int ClassicIO::SendEchoed(std::uint8_t byte) {
    port_->WriteByte(byte);
    Pause();
    const int r = port_->ReadByte();
    if (r < 0) return kNoByteReturned;
    // The logger returns a written 0 as 0xFF.
    if (r != byte && !(byte == 0x00 && r == 0xFF)) return kNoEchoByte;
    Pause();
    return kDeviceOk;
}

int ClassicIO::EndLaunch() {
    port_->WriteByte(kFinishLaunch);
    return AwaitLaunched(kFinishTimeout);
}

int ClassicIO::AwaitLaunched(std::uint32_t timeout) {
    port_->SetTimeout(timeout);
    const int r = port_->ReadByte();
    const int hook = OnLaunchComplete();
    return r < 0 ? kNotLaunched : hook;
}

int ClassicIO::Disconnect() {
    // A readout stopped inside a block (a cancel between bytes) leaves the rest of that
    // block on its way; it is taken off the line so the logger can be put to sleep.
    TakeRestOfBlock();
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
        AskedWhenReady(1);
        return kNoByteReturned;
    }
    int last = -1;
    for (int n = 0; port_->GetBytesAvailable() > 0;) {
        if (++n > kMaxLiveBytes) return kExtraBytes;
        last = port_->ReadByte();
        TookWhenReadyBytes(1);
    }
    if (last < 0) return kNoByteReturned;
    if (last == 0x00) {
        if (typeCode_ != VexoFile::kType) return kInvalidByte;
        last = 1;
    }
    port_->WriteByte(kLiveReading);
    AskedWhenReady(1);
    reading = static_cast<std::uint8_t>(last);
    return kDeviceOk;
}

}  // namespace pallix
