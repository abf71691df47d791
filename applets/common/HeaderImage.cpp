/*
 * Finds tagged values in the header image by walking its directory, and reads or writes fields at
 * the offsets found. A missing tag gives offset -1, which the bounded accessors refuse, so lookups
 * can be passed straight into them: reads then give zero or empty text and writes do nothing.
 * ReadHeaderImage fills the image from the logger and accepts it only after the checks on its
 * validity and memory layout. The memory fields are separate copies that change only when
 * UpdateMemoryFields is called.
 */
#include "applets/common/HeaderImage.h"

#include <algorithm>
#include <optional>

#include "datamodel/ByteOrder.h"
#include "platform/PrintfText.h"

namespace pallix::applets {

namespace {

// The directory follows the four magic bytes.
constexpr int kDirectoryStart = 4;
// No entry starting here leaves room for a two-byte id, its length and a value byte.
constexpr int kDirectoryLimit = 397;
constexpr int kHalfHeader = 200;

// length counts the value bytes alone, without the id and the length byte; valuePos is an index
// into the whole image.
struct Entry {
    int id = 0;
    int length = 0;
    int valuePos = 0;
};

// The sum is taken in 64 bits so that a large position cannot overflow. A size of 0 is accepted
// even at the image's very end, where there is no byte to read.
bool Within(const std::string& image, int position, int size) {
    return position >= 0 && size >= 0 &&
           static_cast<std::int64_t>(position) + size <= static_cast<std::int64_t>(image.size());
}

// No check is made here; callers test the range with Within first.
const std::uint8_t* Bytes(const std::string& image, int position) {
    return reinterpret_cast<const std::uint8_t*>(image.data()) + position;
}

std::uint8_t* Bytes(std::string& image, int position) {
    return reinterpret_cast<std::uint8_t*>(image.data()) + position;
}

// The search: the value offset and length of the tag, or nothing.
std::optional<Entry> Lookup(const std::string& image, int tag) {
    // char may be signed; without the cast, bytes from 0x80 up could turn negative and the
    // two-byte id test would miss them.
    const auto at = [&](int i) { return static_cast<std::uint8_t>(image[i]); };
    const int size = static_cast<int>(image.size());
    // Bytes 0x1E 0x20 at offset 4 are tag 30 with 32 value bytes: the value starts at 6 and the
    // next entry is looked for at 38.
    for (int pos = kDirectoryStart; pos < kDirectoryLimit && pos < size;) {
        // Zero bytes between entries are skipped as padding, so a tag 0 can never be found.
        if (at(pos) == 0) {
            ++pos;
            continue;
        }
        Entry entry;
        int lengthPos = pos + 1;
        // A first byte with its top bit set begins a two-byte id, and that bit stays in the id:
        // 0x81 0x02 is 33026.
        if (at(pos) >= 0x80) {
            if (pos + 1 >= size) return std::nullopt;
            entry.id = at(pos) * 256 + at(pos + 1);
            lengthPos = pos + 2;
        } else {
            entry.id = at(pos);
        }
        if (lengthPos >= size) return std::nullopt;
        entry.length = at(lengthPos);
        entry.valuePos = lengthPos + 1;
        // A zero length ends the search even on the wanted tag, so a tag that is found has at
        // least one value byte.
        if (entry.length == 0) return std::nullopt;
        // The value itself may still run past the image; whoever reads it has to check its extent.
        if (entry.id == tag) return entry;
        if (entry.id == 0xFFFF) return std::nullopt;
        pos = entry.valuePos + entry.length;
    }
    return std::nullopt;
}

}  // namespace

// The directory is searched again on each call, so a change to FHeader takes effect at once.
int HeaderImage::FindTag(int tag) const {
    const auto entry = Lookup(FHeader, tag);
    return entry ? entry->valuePos : -1;
}

int HeaderImage::GetTagLength(int tag) const {
    const auto entry = Lookup(FHeader, tag);
    return entry ? entry->length : -1;
}

// n is added unchecked; LaunchFieldPos is the variant that tests it against the block's length.
int HeaderImage::LaunchBlockPos(int n) const {
    const int block = FindTag(kTagLaunchBlock);
    return block < 0 ? -1 : block + n;
}

// In a 32-byte block, a two-byte field at 30 fits, while a four-byte one there would end at 34 and
// gives -1.
int HeaderImage::LaunchFieldPos(int n, int size) const {
    const int length = GetTagLength(kTagLaunchBlock);
    if (length < 0 || n < 0 || n + size > length) return -1;
    const int position = LaunchBlockPos(n);
    return Within(FHeader, position, size) ? position : -1;
}

std::uint8_t HeaderImage::GetHeaderByte(int position) const {
    return Within(FHeader, position, 1) ? GetU8(Bytes(FHeader, position)) : 0;
}

// The word is signed: the bytes 0xFF 0xFF read as -1.
std::int16_t HeaderImage::GetHeaderWord(int position) const {
    return Within(FHeader, position, 2)
               ? static_cast<std::int16_t>(GetU16BE(Bytes(FHeader, position)))
               : 0;
}

std::uint32_t HeaderImage::GetHeaderLong(int position) const {
    return Within(FHeader, position, 4) ? GetU32BE(Bytes(FHeader, position)) : 0;
}

// A missing tag arrives as position -1 and n -1 and gives empty text. substr shortens a field that
// runs past the image, and without a zero byte the whole field is kept.
std::string HeaderImage::GetHeaderString(int position, int n) const {
    if (n < 0 || !Within(FHeader, position, 0) || position >= static_cast<int>(FHeader.size()))
        return {};
    std::string text =
        FHeader.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(n));
    return text.substr(0, text.find('\0'));
}

std::string HeaderImage::GetTagString(int tag) const {
    return GetHeaderString(FindTag(tag), GetTagLength(tag));
}

void HeaderImage::SetHeaderByte(int position, std::uint8_t value) {
    if (Within(FHeader, position, 1)) PutU8(value, Bytes(FHeader, position));
}

void HeaderImage::SetHeaderWord(int position, std::uint16_t value) {
    if (Within(FHeader, position, 2)) PutU16BE(value, Bytes(FHeader, position));
}

void HeaderImage::SetHeaderLong(int position, std::uint32_t value) {
    if (Within(FHeader, position, 4)) PutU32BE(value, Bytes(FHeader, position));
}

// n is the field's full size with its zero byte: "abcdef" with n = 4 stores "abc" and a zero.
// Bytes of the field after that zero keep their old contents.
void HeaderImage::SetHeaderString(int position, int n, const std::string& text) {
    if (n <= 0 || !Within(FHeader, position, 1)) return;
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(n - 1));
    std::string field = text.substr(0, count);
    field.push_back('\0');
    const std::size_t room = FHeader.size() - static_cast<std::size_t>(position);
    // The same count is removed and inserted, so the image never changes size.
    FHeader.replace(static_cast<std::size_t>(position), std::min(field.size(), room), field, 0,
                    std::min(field.size(), room));
}

bool HeaderImage::IsHeaderValid() const {
    return FHeader.size() >= 4 && FHeader.compare(0, 4, "VEXO") == 0 &&
           GetTagLength(kTagRequired) > 0;
}

std::string HeaderImage::MemoryLayoutError() const {
    const unsigned kilobytes = GetHeaderByte(FindTag(kTagMemorySize));
    const std::uint32_t memory = kilobytes * 1024u;
    // Dividing by 256 drops the last of the four bytes, so the first three form the address: 00 01
    // 90 gives 400, the lowest start accepted below.
    const std::uint32_t dataStart = GetHeaderLong(FindTag(kTagDataStart)) / 256;
    if (memory > kMaxMemorySize)
        return platform::PrintfText("%s:\r\nA memory of %u KB is larger than 64 KB.",
                                    kHeaderCorrupted, kilobytes);
    if (dataStart < static_cast<std::uint32_t>(kHeaderSize))
        return platform::PrintfText("%s:\r\nThe data start %u lies inside the header.",
                                    kHeaderCorrupted, static_cast<unsigned>(dataStart));
    // The empty data area's two-byte terminator must fit into the memory.
    if (memory < 2 || dataStart > memory - 2)
        return platform::PrintfText(
            "%s:\r\nThe data start %u lies past the end of the %u-byte memory.", kHeaderCorrupted,
            static_cast<unsigned>(dataStart), static_cast<unsigned>(memory));
    return {};
}

void HeaderImage::UpdateMemoryFields() {
    FMemorySize = GetHeaderByte(FindTag(kTagMemorySize)) * 1024u;
    FDataStart = GetHeaderLong(FindTag(kTagDataStart)) / 256;
    // Clamped to 0, since the unsigned difference would wrap when the data start lies beyond the
    // memory.
    FFreeMemory = FMemorySize > FDataStart ? FMemorySize - FDataStart : 0;
}

bool ReadHeaderImage(LoggerCommands& commands, AppletUi& ui, HeaderImage& header) {
    if (!commands.ReadMemory(0, kHalfHeader)) return false;
    // Copied before the second read, whose payload arrives through the same accessor.
    std::string image = commands.MemoryPayload();
    if (!commands.ReadMemory(kHalfHeader, kHalfHeader)) return false;
    image += commands.MemoryPayload();
    // Replaced only once both reads have succeeded, but before the checks: a rejected image stays
    // in the header although the result is false.
    header.FHeader = std::move(image);
    if (header.FHeader.size() != static_cast<std::size_t>(kHeaderSize) || !header.IsHeaderValid()) {
        ui.ShowError(kHeaderCorrupted);
        return false;
    }
    if (const std::string error = header.MemoryLayoutError(); !error.empty()) {
        ui.ShowError(error);
        return false;
    }
    return true;
}

}  // namespace pallix::applets
