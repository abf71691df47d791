/*
 * Stores and renders the texts of plot descriptors. SetText cuts and zero-fills, FieldText gives a
 * view of the result without copying, and Describe joins such views into one line. The entry count
 * is fixed at construction, so references from operator[] hold for the array's life.
 */
#include "datamodel/MeasArray.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pallix {

namespace {

// Bounded by the field, so a field filled to its end without a zero still reads safely.
std::string_view FieldText(const std::array<char, MeasDescriptor::kTextSize>& field) {
    return {field.data(), strnlen(field.data(), field.size())};
}

}  // namespace

void MeasDescriptor::SetText(std::array<char, kTextSize>& field, const char* text) {
    field.fill(0);
    if (!text) return;
    // One place is kept for the zero: a 70-character text gives min(70, 63) = 63, and field[63]
    // stays 0 from the fill.
    const std::size_t length = std::min(std::strlen(text), kTextSize - 1);
    std::memcpy(field.data(), text, length);
}

MeasArray::MeasArray(std::uint16_t count) : entries_(count) {}

MeasArray::~MeasArray() = default;

std::string MeasArray::Describe(std::uint16_t i) const {
    if (i >= entries_.size()) return {};
    const MeasDescriptor& d = entries_[i];
    std::string text(FieldText(d.name));
    text += " (";
    text += FieldText(d.units);
    text += ')';
    if (const std::string_view channels = FieldText(d.channels); !channels.empty()) {
        text += "  Chans: ";
        text += channels;
    }
    return text;
}

std::uint16_t MeasArray::CountShown() const {
    return static_cast<std::uint16_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const MeasDescriptor& d) { return d.shown != 0; }));
}

}  // namespace pallix
