// Builds a water-temperature logger's memory for the tests and the simulated-logger
// program: the header with the given fields and a data area holding the given readings as
// the logger writes them from its launch on (wrapped when they are more than it holds and
// the launch block says wrap; cut at the end of memory when it says stop).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallix::sim {

class CresselImage {
  public:
    CresselImage& Serial(std::uint32_t serial) { return Set(serial_, serial); }
    CresselImage& MemoryKB(std::uint8_t kb) { return Set(memoryKB_, kb); }
    CresselImage& Deployment(std::uint16_t deployment) { return Set(deployment_, deployment); }
    // Tag 12's value: byte address × 256 + bit offset.
    CresselImage& DataStart(std::uint32_t pointer) { return Set(dataStart_, pointer); }
    CresselImage& Subtitle(std::string text) { return Set(subtitle_, std::move(text)); }
    CresselImage& PartNumber(std::string text) { return Set(partNumber_, std::move(text)); }
    CresselImage& ProductName(std::string text) { return Set(productName_, std::move(text)); }

    // The launch block; times in logger seconds.
    CresselImage& LoadTime(std::uint32_t seconds) { return Set(loadTime_, seconds); }
    CresselImage& LaunchTime(std::uint32_t seconds) { return Set(launchTime_, seconds); }
    CresselImage& StartTime(std::uint32_t seconds) { return Set(startTime_, seconds); }
    CresselImage& Interval(std::uint16_t seconds) { return Set(interval_, seconds); }
    CresselImage& Wrap(bool on) { return Set(wrap_, on); }
    CresselImage& Stealth(bool on) { return Set(stealth_, on); }
    CresselImage& Description(std::string text) { return Set(description_, std::move(text)); }
    CresselImage& UtcOffsetMinutes(std::int16_t minutes) { return Set(utcOffset_, minutes); }

    // Readings, 16 bits each with the twelve that count at the top, oldest first.
    CresselImage& Samples(std::vector<std::uint16_t> raw) { return Set(samples_, std::move(raw)); }

    // The whole memory, tag 6's size.
    std::vector<std::uint8_t> Build() const;

  private:
    template <class T, class V>
    CresselImage& Set(T& field, V&& value) {
        field = std::forward<V>(value);
        return *this;
    }

    std::uint32_t serial_ = 52001;
    std::uint8_t memoryKB_ = 8;
    std::uint16_t deployment_ = 0;
    std::uint32_t dataStart_ = 400 * 256;
    std::string subtitle_ = "Water Temperature Logger";
    std::string partNumber_ = "M52-001";
    std::string productName_ = "Vexo Cressel";
    std::uint32_t loadTime_ = 0;
    std::uint32_t launchTime_ = 0;
    std::uint32_t startTime_ = 0;
    std::uint16_t interval_ = 600;
    bool wrap_ = false;
    bool stealth_ = false;
    std::string description_;
    std::int16_t utcOffset_ = 0;
    std::vector<std::uint16_t> samples_;
};

}  // namespace pallix::sim
