// Builds state (type 6) and event (type 7) logger memory images for tests: header
// fields, records, wrap and end marker, with a matching header checksum.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pallix::test {

class TimeStampImage {
  public:
    // memoryCode 0..3 selects 8K, 16K, 32K or 64K of logger memory.
    explicit TimeStampImage(std::uint8_t type = 6, std::uint8_t memoryCode = 0);

    // A record: half-second ticks since the launch and the state bit.
    static std::uint32_t Record(std::uint32_t ticks, bool state = false);

    TimeStampImage& Serial(std::uint32_t serial);
    TimeStampImage& Version(std::uint16_t version);
    // Instrument flags other than the memory size code.
    TimeStampImage& InstrumentFlags(std::uint8_t flags);
    // Written as given, up to 41 bytes, so a test can leave out the terminator.
    TimeStampImage& Model(const std::string& text);
    TimeStampImage& Deployment(std::uint16_t number);
    TimeStampImage& LaunchSeconds(std::uint32_t sinceEpoch);
    TimeStampImage& StartDelay(std::uint32_t halfSeconds);
    TimeStampImage& StatusFlags(std::uint8_t flags);
    TimeStampImage& WrapCount(std::uint16_t count);
    TimeStampImage& Lockout(std::uint16_t halfSeconds);
    TimeStampImage& Description(const std::string& text);
    TimeStampImage& EventName(const std::string& text);
    TimeStampImage& EventValue(float value);
    TimeStampImage& OpenText(const std::string& text);
    TimeStampImage& CloseText(const std::string& text);
    // Any header byte, set before the checksum is computed.
    TimeStampImage& HeaderByte(std::uint32_t offset, std::uint8_t value);

    // An unwrapped memory: these records from offset 160, then the end marker.
    TimeStampImage& Records(const std::vector<std::uint32_t>& records);
    // A wrapped memory: the marker at markerPosition, the wrap-around flag set, the
    // wrap count stored, and record(k) in the slot of the k-th oldest sample. By
    // default sample k is at 10 + 2k ticks with the state bit on odd k.
    TimeStampImage& Wrapped(std::uint16_t wrapCount, std::uint32_t markerPosition,
                            std::uint32_t (*record)(std::uint32_t k) = nullptr);
    // Keeps the stored checksum from matching.
    TimeStampImage& BreakChecksum();
    // A byte set after everything else (a second marker, a damaged record).
    TimeStampImage& Poke(std::uint32_t offset, std::uint8_t value);

    std::uint32_t MemorySize() const;
    std::uint32_t Capacity() const { return (MemorySize() - 160) / 4 - 1; }
    std::vector<std::uint8_t> Build() const;

  private:
    TimeStampImage& Text(std::uint32_t offset, std::uint32_t size, const std::string& text);

    std::vector<std::uint8_t> header_;
    std::vector<std::uint32_t> records_;
    bool wrapped_ = false;
    std::uint32_t marker_ = 0;
    std::uint32_t (*record_)(std::uint32_t) = nullptr;
    bool breakChecksum_ = false;
    std::map<std::uint32_t, std::uint8_t> pokes_;
};

}  // namespace pallix::test
