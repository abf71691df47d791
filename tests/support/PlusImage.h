// Builds memory images of the four-port multichannel logger (type 8) for tests: header
// fields with a sensor description, logged ports, sample records, wrap and end marker,
// with a matching header checksum.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pallix::test {

class PlusImage {
  public:
    // Ports 0-3 hold a thermistor, a capacitive humidity sensor, a voltage input and a
    // 4-20 mA input; the internal channel the onboard battery; every definition is a
    // candidate. With all ports logged that gives, in order: Temperature *F and *C,
    // Dew Point *F and *C, Abs Humidity (ports 0, 1), RH (1), Voltage (2), Current (3)
    // and Battery (internal).
    static std::vector<std::uint8_t> StandardDescription();

    // memoryCode 0..3 selects 8K, 16K, 32K or 64K of logger memory. All four ports are
    // present and logged, every 2 s, with the standard description.
    explicit PlusImage(std::uint8_t memoryCode = 0);

    PlusImage& Serial(std::uint32_t serial);
    PlusImage& Version(std::uint16_t version);
    // Bits 0-3 of byte 8; the memory size code is kept.
    PlusImage& PresentPorts(std::uint8_t bits);
    // Written as given, up to 41 bytes, so a test can leave out the terminator.
    PlusImage& Model(const std::string& text);
    // Byte 50: bit c when port c takes a selectable sensor.
    PlusImage& SelectSensorFlags(std::uint8_t bits);
    // Up to 131 bytes from offset 51; the rest of the field is zeroed.
    PlusImage& SensorDescription(const std::vector<std::uint8_t>& description);
    PlusImage& Deployment(std::uint16_t number);
    PlusImage& LaunchSeconds(std::uint32_t sinceEpoch);
    PlusImage& StartDelay(std::uint32_t halfSeconds);
    // Bits 0-3 of byte 193; the wrap-around bit is kept.
    PlusImage& LoggedPorts(std::uint8_t bits);
    PlusImage& Interval(std::uint16_t halfSeconds);
    PlusImage& StatusByte(std::uint8_t value);
    PlusImage& SensorCode(int port, std::uint8_t code);
    PlusImage& Description(const std::string& text);
    PlusImage& WrapCount(std::uint16_t count);
    // Any header byte, set before the checksum is computed.
    PlusImage& HeaderByte(std::uint32_t offset, std::uint8_t value);

    // An unwrapped memory: these records (one byte per logged port each) from the
    // data start, then the end marker.
    PlusImage& Records(const std::vector<std::vector<std::uint8_t>>& records);
    // The sample area's bytes as given, then the end marker.
    PlusImage& SampleBytes(const std::vector<std::uint8_t>& bytes);
    // The whole memory without an end marker: every record byte is value.
    PlusImage& FullWithoutMarker(std::uint8_t value = 0x55);
    // A wrapped memory: the marker byte at data start + markerRecord records, the
    // wrap-around bit set, the wrap count stored, and byte(k, port) in the k-th oldest
    // record. By default record k holds 10 + (k + 3 × port) % 200.
    PlusImage& Wrapped(std::uint16_t wrapCount, std::uint32_t markerRecord,
                       std::uint8_t (*byte)(std::uint32_t k, int port) = nullptr);
    // Keeps the stored checksum from matching.
    PlusImage& BreakChecksum();
    // A byte set after everything else (a second marker, a damaged record).
    PlusImage& Poke(std::uint32_t offset, std::uint8_t value);

    std::uint32_t MemorySize() const;
    std::uint32_t DataStart() const;
    int RecordLength() const;
    std::uint32_t Capacity() const;
    std::vector<std::uint8_t> Build() const;

  private:
    PlusImage& Text(std::uint32_t offset, std::uint32_t size, const std::string& text);

    enum class Fill { kRecords, kFull, kWrapped };
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> samples_;
    Fill fill_ = Fill::kRecords;
    std::uint8_t fullValue_ = 0;
    std::uint32_t markerRecord_ = 0;
    std::uint8_t (*byte_)(std::uint32_t, int) = nullptr;
    bool breakChecksum_ = false;
    std::map<std::uint32_t, std::uint8_t> pokes_;
};

}  // namespace pallix::test
