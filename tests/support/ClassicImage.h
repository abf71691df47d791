// Builds classic (type 1) and Lurkit (types 2, 3, 5) memory images for tests, so
// that a fixture reads as a few lines: header fields, program, samples, wrap.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pallix::test {

class ClassicImage {
  public:
    // memoryCode 0..3 selects 2K, 8K, 16K or 32K of logger memory.
    explicit ClassicImage(std::uint8_t type = 1, std::uint8_t memoryCode = 0);

    ClassicImage& Serial(std::uint32_t serial);
    ClassicImage& Version(std::uint16_t version);
    ClassicImage& Model(const std::string& text);
    ClassicImage& Description(const std::string& text);
    // Instrument flags other than the memory size code.
    ClassicImage& InstrumentFlags(std::uint8_t flags);
    // The conversion program; shorter programs are zero-padded to 141 bytes.
    ClassicImage& Program(const std::vector<std::uint8_t>& bytes);
    // The interval exactly as stored (see the family's encoding).
    ClassicImage& StoredInterval(std::uint16_t stored);
    ClassicImage& LaunchSeconds(std::uint32_t sinceEpoch);
    ClassicImage& LaunchFlags(std::uint8_t flags);
    ClassicImage& WrapCount(std::uint16_t count);
    ClassicImage& StartDelay(std::uint32_t halfSeconds);        // Lurkit only
    ClassicImage& Alarms(std::uint8_t high, std::uint8_t low);  // Lurkit only
    // Any header byte, set before the checksum is computed.
    ClassicImage& HeaderByte(std::uint32_t offset, std::uint8_t value);

    // An unwrapped memory: these samples from offset 247, then the end marker.
    ClassicImage& Samples(const std::vector<std::uint8_t>& raw);
    // A wrapped memory: every sample cell holds fill(position), the marker sits at
    // markerPosition, the wrap-around flag is set and the wrap count is stored.
    ClassicImage& Wrapped(std::uint16_t wrapCount, std::uint32_t markerPosition,
                          std::uint8_t (*fill)(std::uint32_t position) = nullptr);
    // Keeps the stored checksum from matching.
    ClassicImage& BreakChecksum();
    // A byte set after everything else (a second marker, a damaged sample).
    ClassicImage& Poke(std::uint32_t offset, std::uint8_t value);

    std::uint32_t MemorySize() const;
    std::vector<std::uint8_t> Build() const;

    // The identity program: one channel "T" in "C", values equal raw bytes.
    static std::vector<std::uint8_t> IdentityProgram();

  private:
    bool IsVexo() const { return type_ == 1; }

    std::uint8_t type_;
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> samples_;
    bool wrapped_ = false;
    std::uint32_t marker_ = 0;
    std::uint8_t (*fill_)(std::uint32_t) = nullptr;
    bool breakChecksum_ = false;
    std::map<std::uint32_t, std::uint8_t> pokes_;
};

// Sample bytes that are never 0 and differ from their neighbours, so that a misplaced or
// lost byte shows: 1 + position mod 251.
std::uint8_t Ramp(std::uint32_t position);
// The first n bytes of the ramp.
std::vector<std::uint8_t> RampSamples(std::uint32_t n);

}  // namespace pallix::test
