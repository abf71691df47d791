// The measurements of one data file that can be plotted: what each is called, its
// unit, the channels or sensor it comes from, its registry codes, and whether it is
// chosen for the graph.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pallix {

struct MeasDescriptor {
    static constexpr std::size_t kTextSize = 64;  // at most 63 characters and a zero

    std::array<char, kTextSize> name{};
    std::array<char, kTextSize> units{};
    std::array<char, kTextSize> channels{};
    std::uint32_t propCode = 0;
    std::uint32_t unitCode = 0;
    std::uint8_t shown = 0;
    // The image's measurement this entry lists; a file may list fewer than it has.
    std::uint16_t measurement = 0;

    // Longer texts are cut to 63 characters; a null text stores an empty one.
    void SetName(const char* text) { SetText(name, text); }
    void SetUnits(const char* text) { SetText(units, text); }
    void SetChannels(const char* text) { SetText(channels, text); }

    static void SetText(std::array<char, kTextSize>& field, const char* text);
};

class MeasArray {
  public:
    // count descriptors, all texts empty, codes 0 and nothing shown until the
    // builder fills them.
    explicit MeasArray(std::uint16_t count);
    virtual ~MeasArray();
    MeasArray(const MeasArray&) = delete;
    MeasArray& operator=(const MeasArray&) = delete;

    // "name (units)", followed by "  Chans: channels" when there are channels;
    // empty for an index beyond the array.
    virtual std::string Describe(std::uint16_t i) const;
    virtual std::uint16_t CountShown() const;

    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(entries_.size()); }
    // i must be below GetCount.
    MeasDescriptor& operator[](std::uint16_t i) { return entries_[i]; }
    const MeasDescriptor& operator[](std::uint16_t i) const { return entries_[i]; }

  private:
    std::vector<MeasDescriptor> entries_;
};

}  // namespace pallix
