/*
 * Turns the logger's one-letter commands into memory transfers, launches, status queries and a
 * readout done in time slices. Commands go through Transact, which leaves the answer in reply_ and
 * replyLength_; the next command overwrites both, so each method copies out what it needs first.
 * Connect leads to Identify, which makes the empty image that ReadHeader, WriteLaunch and the
 * readout need. A readout is BeginReadout, then repeated ReadoutNext calls that resume from the
 * saved address and phase, then EndReadout.
 */
#include "devices/QPacketIO.h"

#include <algorithm>
#include <cstdio>

#include "datamodel/ByteOrder.h"
#include "datamodel/SensorDescriptor.h"
#include "datamodel/TagStream.h"
#include "devices/PacketProbe.h"
#include "devices/QPacket.h"
#include "devices/RS232Port.h"
#include "platform/Clock.h"

namespace pallix {

namespace {

constexpr std::uint8_t kStandardHeader = 1;
constexpr std::uint32_t kEndMarkTag = 265;
constexpr std::uint32_t kSensorTag = 39;
constexpr int kWrappedDuringReadout = 1006;
constexpr int kNoSensorsFound = 1207;

// Rounds bits up to whole bytes: 12 bits take 2 bytes, 16 also take 2, and 0 takes none.
std::uint32_t Bytes(std::uint32_t width) { return (width + 7) / 8; }

}  // namespace

// reply_ gets its full size once and is not shrunk to a reply, so replyLength_ alone tells how
// many of its bytes belong to the last answer.
QPacketIO::QPacketIO(std::unique_ptr<IOPort> port)
    : port_(port ? std::move(port) : RS232Port::Create()), reply_(QPacket::kReceiveLimit) {}

QPacketIO::~QPacketIO() {
    // Only the port is closed here. The packet link belongs to the process and outlives this
    // object.
    if (port_ && port_->IsOpen()) port_->Close();
}

int QPacketIO::Transact(std::uint8_t command, const std::uint8_t* data, std::uint16_t length) {
    // Cleared before the link is looked up, so that a call without a link does not leave the
    // previous reply's length behind.
    replyLength_ = 0;
    QPacket* link = QPacket::GetCurrent();
    if (!link) return kLinkMiscError;
    return link->Transact(*port_, command, length, data, replyLength_, reply_);
}

void QPacketIO::SetReply(const std::uint8_t* data, std::size_t length) {
    // Data beyond the size of reply_ are cut off.
    replyLength_ = std::min(length, reply_.size());
    std::copy_n(data, replyLength_, reply_.begin());
}

int QPacketIO::Connect() {
    // A port that is already open is used as it is, so a port number set since then takes effect
    // only after it has been closed.
    if (!port_->IsOpen() && port_->Open(portNumber_, 8192, QPacket::kReceiveLimit) != IOPort::kOk)
        return kLinkCannotOpenPort;
    std::vector<std::uint8_t> identity;
    if (const int code = FindPacketLogger(*port_, true, identity); code != kDeviceOk) return code;
    return Identify(identity.data(), identity.size());
}

int QPacketIO::Identify(const std::uint8_t* reply, std::size_t length) {
    // Count, family, model, a spare byte and the header kind.
    if (length < 5 || reply[0] < 4) return kLinkResponseInvalid;
    // The first byte counts the bytes after it, hence the test for at least 4. The identity is
    // stored before it is judged, so GetIdentity also shows that of a logger refused below.
    std::copy(reply + 1, reply + 5, identity_.begin());
    if (identity_[0] != TaggedFile::kType || identity_[1] == 0) return kUnsupportedDataFormat;
    // Replaces any earlier image, so pointers obtained from GetImage before this are no longer
    // valid.
    image_ = std::make_unique<TaggedFile>();
    return kDeviceOk;
}

// The range is half open, and an empty one sends nothing. Reading 0 to 600 takes three requests,
// of 256, 256 and 88 bytes. The destination needs room for end - start bytes, and after a failure
// it keeps the chunks already copied.
int QPacketIO::ReadMemory(std::uint32_t start, std::uint32_t end, std::uint8_t* destination) {
    for (std::uint32_t address = start; address < end; address += kChunk) {
        const std::uint32_t count = std::min(end - address, kChunk);
        std::uint8_t request[4];
        PutU24BE(address, request);
        // A full chunk of 256 does not fit the count byte and is sent as 0; a last piece of 88
        // bytes is sent as 88.
        request[3] = static_cast<std::uint8_t>(count == kChunk ? 0 : count);
        if (const int code = Transact(kReadMemory, request, 4); code != kDeviceOk) return code;
        // Bytes the logger did not send are no memory of its.
        if (replyLength_ < count) return kLinkResponseInvalid;
        std::copy_n(reply_.begin(), count, destination + (address - start));
    }
    return kDeviceOk;
}

int QPacketIO::WriteMemory(std::uint32_t start, std::uint32_t end, const std::uint8_t* source) {
    for (std::uint32_t address = start; address < end;) {
        // No request crosses a 16-byte page. Writing 26 to 50 sends 6 bytes up to 32, then 16 up
        // to 48, then the last 2. After a failure the earlier pages stay written.
        const std::uint32_t pageEnd = (address / kPage + 1) * kPage;
        const std::uint32_t count = std::min(end, pageEnd) - address;
        std::uint8_t request[4 + kPage];
        PutU24BE(address, request);
        request[3] = static_cast<std::uint8_t>(count);
        std::copy_n(source + (address - start), count, request + 4);
        if (const int code = Transact(kWriteMemory, request, static_cast<std::uint16_t>(count + 4));
            code != kDeviceOk)
            return code;
        address += count;
    }
    return kDeviceOk;
}

int QPacketIO::ReadHeader() {
    if (!image_) return kTagAllocation;
    // The header kind comes from Identify, so that has to succeed before this is called.
    if (identity_[3] != kStandardHeader) return kUnsupportedDataFormat;
    std::vector<std::uint8_t> header(kHeaderBytes);
    if (const int code = ReadMemory(0, kHeaderBytes, header.data()); code != kDeviceOk) return code;
    if (const int code = image_->SetImageHeader(kHeaderBytes, header.data()); code != kDeviceOk)
        return code;
    // Without this tag the header alone is enough, and no user area is read or parsed.
    if (!image_->HasTag(kEndMarkTag)) return kDeviceOk;
    if (const int code = ReadUserAreaBytes(); code != kDeviceOk) return code;
    // A user area that does not parse neither hides the logger's data nor keeps a launch
    // from writing it anew: the conversation goes on without locations and notes.
    image_->ParseUserArea();
    return kDeviceOk;
}

int QPacketIO::ReadUserAreaBytes() {
    std::vector<std::uint8_t>& memory = image_->GetImage();
    // ReadMemory writes straight into the image's vector, so an end taken from the header is cut
    // to the vector's size.
    const std::uint32_t end = std::min<std::uint32_t>(image_->GetUserAreaEnd(),
                                                      static_cast<std::uint32_t>(memory.size()));
    return ReadMemory(0, end, memory.data());
}

int QPacketIO::ReadSensorArea() {
    if (!image_) return kTagAllocation;
    std::vector<std::uint8_t>& memory = image_->GetImage();
    // Covers everything before the logged data, which is read again from address 0, since
    // BuildSensors works on the image's memory.
    const std::uint32_t end =
        std::min<std::uint32_t>(image_->GetDataStart(), static_cast<std::uint32_t>(memory.size()));
    if (const int code = ReadMemory(0, end, memory.data()); code != kDeviceOk) return code;
    return image_->BuildSensors();
}

int QPacketIO::WriteLaunch() {
    if (!image_) return kTagAllocation;
    // The steps that can refuse the launch without touching the logger come first. Only then are
    // the directory, the user area and the end mark written, in that order, and a failed write
    // stops the rest.
    if (const int code = image_->PrepareLaunch(); code != kDeviceOk) return code;
    const Tag* directory = image_->GetDirectoryData();
    if (!directory) return kTagMissing;
    std::vector<std::uint8_t> block;
    // A user area that would not fit before the data is refused before anything is written.
    if (const int code = image_->BuildUserArea(block); code != kDeviceOk) return code;
    if (const int code = WriteMemory(directory->dataOffset,
                                     directory->dataOffset + directory->length,
                                     directory->data.data());
        code != kDeviceOk)
        return code;
    const std::uint32_t start = image_->GetUserAreaStart();
    const std::uint32_t end = start + static_cast<std::uint32_t>(block.size());
    if (const int code = WriteMemory(start, end, block.data()); code != kDeviceOk) return code;
    // The mark directly follows the user area: a block of 100 bytes starting at 600 ends at 700,
    // and the mark fills 700 and 701.
    static constexpr std::uint8_t kEndMark[] = {0xFF, 0xFF};
    return WriteMemory(end, end + 2, kEndMark);
}

int QPacketIO::SetClock() {
    std::uint8_t now[4];
    PutU32BE(TagTimeNow(), now);
    // The time goes out first, as four bytes with the high byte first; the second command follows
    // only when the logger has accepted it.
    if (const int code = Transact(kSetClock, now, 4); code != kDeviceOk) return code;
    return Transact(kClockSet, nullptr, 0);
}

int QPacketIO::StopLogging() { return Transact(kStop, nullptr, 0); }
int QPacketIO::EndResume() { return Transact(kResume, nullptr, 0); }
int QPacketIO::EndStopped() { return Transact(kEndStopped, nullptr, 0); }
int QPacketIO::Rescan() { return Transact(kRescan, nullptr, 0); }

int QPacketIO::TriggerReadings() {
    // Sensor addresses run from 1 to 15, so 0 is free to mean all of them. The new values are
    // fetched afterwards with ReadSensorValue.
    const std::uint8_t all = 0;
    return Transact(kReading, &all, 1);
}

int QPacketIO::GetState(std::uint8_t& state) {
    if (const int code = Transact(kState, nullptr, 0); code != kDeviceOk) return code;
    // The output is assigned only after the length check, so on failure the caller's variable
    // keeps its value. The other getters do the same.
    if (replyLength_ < 1) return kLinkResponseInvalid;
    state = reply_[0];
    return kDeviceOk;
}

int QPacketIO::GetMemoryPointer(std::uint32_t& address) {
    if (const int code = Transact(kMemoryPointer, nullptr, 0); code != kDeviceOk) return code;
    if (replyLength_ < 3) return kLinkResponseInvalid;
    // Three bytes, high byte first: 01 02 03 gives 0x010203.
    address = GetU24BE(reply_.data());
    return kDeviceOk;
}

int QPacketIO::GetClock(std::uint32_t& tagTime) {
    if (const int code = Transact(kClock, nullptr, 0); code != kDeviceOk) return code;
    if (replyLength_ < 4) return kLinkResponseInvalid;
    tagTime = GetU32BE(reply_.data());
    return kDeviceOk;
}

int QPacketIO::GetBatteryByte(std::uint8_t& battery) {
    if (const int code = Transact(kBattery, nullptr, 0); code != kDeviceOk) return code;
    if (replyLength_ < 1) return kLinkResponseInvalid;
    battery = reply_[0];
    return kDeviceOk;
}

int QPacketIO::GetBatteryText(std::string& text) {
    std::uint8_t battery = 0;
    if (const int code = GetBatteryByte(battery); code != kDeviceOk) return code;
    char buffer[32];
    // With the top bit clear the byte is a percentage; with it set, the low seven bits select a
    // state.
    if (!(battery & 0x80)) {
        std::snprintf(buffer, sizeof buffer, "%d%%", battery);
        text = buffer;
        return kDeviceOk;
    }
    static const char* const kStates[] = {"Empty",         "Poor",       "Fair",
                                          "Good",          "Full",       "Defective",
                                          "Reserve",       "Charging\n", "External Supply\n",
                                          "Unknown Type\n"};
    // 0x83 gives 3, "Good"; 0x8C gives 12, which is past the table and becomes "Code 0x0C". Some
    // of the texts end in a line break, which the caller receives too.
    const int k = battery - 128;
    if (k < static_cast<int>(std::size(kStates))) {
        text = kStates[k];
    } else {
        std::snprintf(buffer, sizeof buffer, "Code 0x%02X\n", k);
        text = buffer;
    }
    return kDeviceOk;
}

int QPacketIO::GetSensorMask(std::uint16_t& mask) {
    if (const int code = Transact(kSensorMask, nullptr, 0); code != kDeviceOk) return code;
    if (replyLength_ < 2) return kLinkResponseInvalid;
    // The bytes 00 06 give bits 1 and 2, so sensors at addresses 1 and 2.
    mask = GetU16BE(reply_.data());
    return kDeviceOk;
}

int QPacketIO::ReadSensorValue(int address, const LXLite& sensor, bool& valid, double& value,
                               bool alternate) {
    valid = false;
    const auto number = static_cast<std::uint8_t>(address);
    if (const int code = Transact(kReading, &number, 1); code != kDeviceOk) return code;
    if (replyLength_ < 1) return kLinkResponseInvalid;
    // The first byte is the width in bits, and the reading follows it. Width 0 means there is no
    // reading yet, which is a success with valid still false.
    const std::uint32_t width = reply_[0];
    if (width == 0) return kDeviceOk;
    // A width no field can have, or a reading shorter than its width.
    if (width > 32 || replyLength_ < 1 + Bytes(width)) return kLinkResponseInvalid;
    // The reading is the low bits of its bytes, as the command is defined and as the
    // applets read the same reply; a shift by the unused bits would drop its lowest.
    std::uint64_t raw = 0;
    for (std::uint32_t i = 0; i < Bytes(width); ++i) raw = raw << 8 | reply_[1 + i];
    // For width 12 the bytes FA BC give 0xFABC, and the mask keeps 0xABC. The 64-bit type matters
    // at width 32, where shifting a 32-bit 1 would be undefined.
    raw &= (std::uint64_t{1} << width) - 1;
    if (const int code = sensor.ConvertRaw(static_cast<std::uint32_t>(raw), value, alternate);
        code != kDeviceOk)
        return code;
    valid = true;
    return kDeviceOk;
}

int QPacketIO::ReadSensorInfo(int address, LXLite& sensor) {
    const auto number = static_cast<std::uint8_t>(address);
    if (const int code = Transact(kSensorInfo, &number, 1); code != kDeviceOk) return code;
    if (replyLength_ == 0) return kTagBadSensorHeader;
    // A single zero byte is the answer of an empty address.
    if (replyLength_ == 1 && reply_[0] == 0) return kDeviceOk;
    if (reply_[replyLength_ - 1] != 0) return kDeviceOk;
    // At least two bytes are present here, as shorter replies have returned above. The list skips
    // the first byte and includes the closing zero.
    TagStream list(static_cast<std::uint32_t>(replyLength_ - 1), reply_.data() + 1);
    if (const int code = list.Init(TagStream::kAreaFlags); code != kDeviceOk) return code;
    if (const int code = list.Parse(); code != kDeviceOk) return code;
    const Tag* description = list.FindTag(kSensorTag);
    if (!description) return kTagMissing;
    const TagStream* tags = description->GetNestedList();
    if (!tags) return kTagBadSensorHeader;
    return sensor.SetFromTags(*tags);
}

// ---- readout

int QPacketIO::BeginReadout() {
    readoutDone_ = false;
    phase_ = 0;
    if (!image_) return kTagAllocation;
    memorySize_ = image_->GetMemorySize();
    bytesLeft_ = memorySize_;
    // Cut to the memory size so that the unsigned differences from memorySize_ cannot go below
    // zero.
    dataStart_ = std::min(image_->GetDataStart(), memorySize_);
    if (const int code = ReadSensorArea(); code != kDeviceOk) return code;

    std::uint8_t state = 0;
    if (const int code = GetState(state); code != kDeviceOk) return code;
    logging_ = IsLogging(state);
    // EndReadout compares against this pointer, and only when logging_ is set.
    if (logging_)
        if (const int code = GetMemoryPointer(pointerAtStart_); code != kDeviceOk) return code;

    // Without a sensor nothing was or can be logged.
    if (image_->GetSensorCount() == 0 || image_->GetSensorItems()[0].IsPlaceholder()) {
        bytesLeft_ = 0;
        return kNoSensorsFound;
    }
    for (int s = 0; s < image_->GetSensorCount(); ++s) {
        // At width 0 the all-ones end pattern would itself be 0 and match at once. At most 32 bits
        // plus a bit offset of 7 make 39, which fits the 64-bit value that ReadoutRecords
        // assembles.
        const std::uint16_t width = image_->GetSensorItems()[s].GetBitWidth();
        if (width < 1 || width > 32) return kTagBadSensorHeader;
    }
    // The block starts out empty, which makes the first field fetch a chunk.
    address_ = blockStart_ = blockEnd_ = dataStart_;
    bitOffset_ = image_->GetDataStartBit();
    const bool wrapOn = image_->IsWrapEnabled();
    wrapped_ = wrapOn && image_->GetWrapCount() != 0;
    // Once the memory has wrapped, all of it from the data start on holds data, so there is no end
    // to look for.
    if (wrapped_) {
        endEstimate_ = memorySize_;
        bytesLeft_ = memorySize_;
        return kDeviceOk;
    }
    // The stored end is used only once logging is over; otherwise the logger is asked. The
    // estimate serves the progress count alone, as ReadoutRecords finds the real end in the data.
    const std::uint32_t stored = image_->GetTag17();
    if (!logging_ && stored != 0) {
        endEstimate_ = stored;
    } else if (const int code = GetMemoryPointer(endEstimate_); code != kDeviceOk) {
        return code;
    }
    endEstimate_ = std::max(endEstimate_, dataStart_);
    bytesLeft_ = endEstimate_;
    return kDeviceOk;
}

int QPacketIO::ReadChunkIntoImage(std::uint32_t address, std::uint32_t limit) {
    const std::uint32_t end = std::min(limit, address + kChunk);
    std::vector<std::uint8_t>& memory = image_->GetImage();
    // A range that is empty or passes the image's end is skipped with success, which keeps
    // ReadMemory inside the vector.
    if (end > memory.size() || address >= end) return kDeviceOk;
    return ReadMemory(address, end, memory.data() + address);
}

int QPacketIO::ReadoutNext() {
    if (!image_ || readoutDone_) {
        bytesLeft_ = 0;
        return kDeviceOk;
    }
    return wrapped_ ? ReadoutWrapped() : ReadoutRecords();
}

int QPacketIO::ReadoutWrapped() {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t until = clock.NowMs() + kSliceMs;
    // Phase 1 reads from the write pointer to the memory's end and phase 2 from the data start to
    // the pointer; phase 3 reads straight through for a logger that is not running. With data from
    // 1000, memory to 8192 and the pointer at 5000, a running logger gives 5000 to 8192, then 1000
    // to 5000. The bytes after the pointer are the next to be overwritten, so they are fetched
    // first.
    if (phase_ == 0) {
        if (logging_) {
            if (const int code = GetMemoryPointer(writePointer_); code != kDeviceOk) return code;
            writePointer_ = std::clamp(writePointer_, dataStart_, memorySize_);
            address_ = writePointer_;
            phase_ = 1;
        } else {
            address_ = dataStart_;
            phase_ = 3;
        }
        bytesLeft_ = memorySize_;
    }
    // The time is checked between chunks, so a slice can run over by the length of one transfer.
    while (!readoutDone_ && clock.NowMs() < until) {
        const std::uint32_t limit = phase_ == 2 ? writePointer_ : memorySize_;
        if (address_ < limit) {
            if (const int code = ReadChunkIntoImage(address_, limit); code != kDeviceOk)
                return code;
            address_ = std::min(address_ + kChunk, limit);
        }
        if (phase_ == 1) {
            if (address_ >= memorySize_) {
                address_ = dataStart_;
                // The count covers the current phase only, so it can rise again at this change.
                bytesLeft_ = writePointer_;
                phase_ = 2;
            } else {
                bytesLeft_ = memorySize_ - address_;
            }
        } else {
            bytesLeft_ = limit - address_;
            if (address_ >= limit) {
                bytesLeft_ = 0;
                readoutDone_ = true;
            }
        }
    }
    return kDeviceOk;
}

int QPacketIO::ReadoutRecords() {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint64_t until = clock.NowMs() + kSliceMs;
    std::vector<std::uint8_t>& memory = image_->GetImage();
    const LXLite* sensors = image_->GetSensorItems();
    const int count = image_->GetSensorCount();
    while (!readoutDone_ && clock.NowMs() < until) {
        // The clock is checked only between whole records, so a slice that runs out of time lets
        // the next call start again at the first sensor.
        for (int s = 0; s < count && !readoutDone_; ++s) {
            const std::uint32_t width = sensors[s].GetBitWidth();
            // Fields are packed without gaps. A 12-bit field at bit offset 6 ends at bit 18 and so
            // touches 3 bytes.
            const std::uint32_t span = Bytes(bitOffset_ + width);
            if (address_ + span > memorySize_) {
                bytesLeft_ = 0;
                readoutDone_ = true;
                break;
            }
            // A field that would cross the block's end starts a new block at its own first byte,
            // so its bytes always come from one chunk.
            if (address_ + span > blockEnd_) {
                blockStart_ = address_;
                blockEnd_ = address_ + kChunk;
                if (const int code = ReadChunkIntoImage(address_, memorySize_); code != kDeviceOk)
                    return code;
            }
            std::uint64_t raw = 0;
            for (std::uint32_t i = 0; i < span; ++i) raw = raw << 8 | memory[address_ + i];
            // Drops the bits after the field: ending at bit 18 of 24 gives a shift of 6. The outer
            // remainder turns 8 into 0 for a field that ends on a byte boundary. The mask then
            // removes the bits before the field.
            raw >>= (8 - (bitOffset_ + width) % 8) % 8;
            raw &= (std::uint64_t{1} << width) - 1;
            // Only a record's first field marks the end of the data; the image ends
            // with it, as a readout saves it.
            if (s == 0 && raw == (std::uint64_t{1} << width) - 1) {
                // The length includes the bytes of the end pattern itself.
                image_->SetImageLength(address_ + span);
                bytesLeft_ = 0;
                readoutDone_ = true;
                break;
            }
            bitOffset_ += width;
            // From offset 6, a width of 12 makes 18: the address moves on by 2 bytes and the
            // offset becomes 2.
            address_ += bitOffset_ / 8;
            bitOffset_ %= 8;
        }
        // Records may go on past the estimate; from there the count runs to the end of the memory.
        if (!readoutDone_)
            bytesLeft_ = address_ < endEstimate_ ? endEstimate_ - address_ : memorySize_ - address_;
    }
    return kDeviceOk;
}

int QPacketIO::EndReadout() {
    if (!logging_) return kDeviceOk;
    std::uint32_t now = 0;
    if (const int code = GetMemoryPointer(now); code != kDeviceOk) return code;
    // The pointer only falls when the logger has started over at the data start: 7000 at first and
    // 1200 now gives 1006, while 7400 now is a success.
    return now < pointerAtStart_ ? kWrappedDuringReadout : kDeviceOk;
}

}  // namespace pallix
