// What building the memories of the applets' loggers shares: the header's fields with
// their setters, and the header itself: "VEXO", the tags 1 (serial number), 6 (memory in
// KB), 10 (deployment), 12 (data start), 24 (subtitle), 30 (the family's launch block), 39
// (one for each sensor), 50 (part number), 51 (product name), and the directory's end,
// padded to 400 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pallix::sim {

// A family's own fields and the header the shared ones make.
class VexoHeaderFields {
  public:
    // The family's texts and serial number when a test gives none.
    VexoHeaderFields(std::uint32_t serial, std::string subtitle, std::string partNumber,
                     std::string productName)
        : serial_(serial),
          subtitle_(std::move(subtitle)),
          partNumber_(std::move(partNumber)),
          productName_(std::move(productName)) {}

    // The launch block's first 15 bytes, the same in every family: load, launch and start
    // times, interval and wrap flag.
    std::vector<std::uint8_t> LaunchBlockStart() const;
    // Where tag 30's value starts: a host searching the line reads the launch description
    // (+22) at address 64.
    static constexpr std::size_t kLaunchBlockAt = 64 - 22;
    // The header around a launch block and the sensors' descriptions (tag 39's values, in
    // the order of their fields in a record); with a directory (pairs of tag number and
    // length naming the launch block's fields) also tag 29, so that a reader of tagged
    // files finds the fields.
    std::vector<std::uint8_t> Header(const std::vector<std::uint8_t>& launchBlock,
                                     const std::vector<std::vector<std::uint8_t>>& sensors,
                                     const std::vector<std::uint8_t>& directory = {}) const;
    // A sensor's description for tag 39: the logger's serial number, the reading's width in
    // bits, how a raw value becomes a fraction (preconversion), the design range, and the
    // transfer function from that fraction (1 linear from a to b, 2 a thermistor in a
    // divider of a ohms, b infinite for the plain divider) to the property in its unit;
    // among several sensors of one logger, its position (tag 308).
    struct Sensor {
        std::uint8_t bits;
        std::uint8_t preconversion;
        float low;
        float high;
        std::string property;
        std::string unit;
        std::uint8_t function;
        float a;
        float b;
        std::uint8_t position = 0;  // none
    };
    std::vector<std::uint8_t> SensorDescription(const Sensor& sensor) const;
    static void PutNumber(std::vector<std::uint8_t>& out, std::uint32_t value, int width);
    // A text zero-terminated within length bytes, the rest zeros.
    static void PutText(std::vector<std::uint8_t>& out, const std::string& text,
                        std::size_t length);
    // IEEE single precision, big-endian.
    static void PutFloat(std::vector<std::uint8_t>& out, float value);
    // A tag of one-byte number and length, then its value.
    static void PutEntry(std::vector<std::uint8_t>& out, std::uint8_t id,
                         const std::vector<std::uint8_t>& value);

  protected:
    std::uint32_t serial_;
    std::uint8_t memoryKB_ = 8;
    std::uint16_t deployment_ = 0;
    std::uint32_t dataStart_ = 400 * 256;
    std::string subtitle_;
    std::string partNumber_;
    std::string productName_;
    std::uint32_t loadTime_ = 0;
    std::uint32_t launchTime_ = 0;
    std::uint32_t startTime_ = 0;
    std::uint16_t interval_ = 600;
    bool wrap_ = false;
    std::string description_;
    std::int16_t utcOffset_ = 0;
};

// The setters, each giving the family's own image back.
template <class Image>
class VexoImage : public VexoHeaderFields {
  public:
    using VexoHeaderFields::VexoHeaderFields;

    Image& Serial(std::uint32_t serial) { return Set(serial_, serial); }
    Image& MemoryKB(std::uint8_t kb) { return Set(memoryKB_, kb); }
    Image& Deployment(std::uint16_t deployment) { return Set(deployment_, deployment); }
    // Tag 12's value: byte address × 256 + bit offset.
    Image& DataStart(std::uint32_t pointer) { return Set(dataStart_, pointer); }
    Image& Subtitle(std::string text) { return Set(subtitle_, std::move(text)); }
    Image& PartNumber(std::string text) { return Set(partNumber_, std::move(text)); }
    Image& ProductName(std::string text) { return Set(productName_, std::move(text)); }

    // The launch block; times in logger seconds.
    Image& LoadTime(std::uint32_t seconds) { return Set(loadTime_, seconds); }
    Image& LaunchTime(std::uint32_t seconds) { return Set(launchTime_, seconds); }
    Image& StartTime(std::uint32_t seconds) { return Set(startTime_, seconds); }
    Image& Interval(std::uint16_t seconds) { return Set(interval_, seconds); }
    Image& Wrap(bool on) { return Set(wrap_, on); }
    Image& Description(std::string text) { return Set(description_, std::move(text)); }
    Image& UtcOffsetMinutes(std::int16_t minutes) { return Set(utcOffset_, minutes); }

  protected:
    template <class T, class V>
    Image& Set(T& field, V&& value) {
        field = std::forward<V>(value);
        return static_cast<Image&>(*this);
    }
};

}  // namespace pallix::sim
