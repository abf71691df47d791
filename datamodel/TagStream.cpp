/*
 * Splits a byte block into tags, each an identifier optionally followed by a length and data, and
 * offers searches and display texts for the result. Init must come before Parse: it sets the flags
 * that decide which parts are present and loads the catalogue the tags are looked up in. Parse
 * calls ReadTag until the bytes or a terminator end the list; ReadTag has CXML name and decode
 * each tag, which may create nested streams. A stream owns its tags but only points to its bytes,
 * which must outlive the parsing.
 */
#include "datamodel/TagStream.h"

#include <cstdio>
#include <ctime>

#include "datamodel/ByteOrder.h"
#include "datamodel/CommandList.h"
#include "datamodel/TagCatalogue.h"
#include "datamodel/XML.h"
#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"

namespace pallix {

namespace {

constexpr std::uint32_t kFiller = 0;
constexpr std::uint32_t kTerminator = 255;
constexpr std::uint32_t kTerminatorLength = 255;
constexpr std::uint8_t kMagicBytes[4] = {'V', 'E', 'X', 'O'};

// Texts longer than this are not shown.
constexpr std::size_t kLongestShownText = 127;

// The format must take exactly one long long, such as %lld.
std::string Format(const char* format, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string UtcText(std::int64_t t, const char* format) {
    const std::time_t seconds = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!gmtime_r(&seconds, &tm)) return {};
    return platform::FormatDateTime(tm, format);
}

std::string LocalText(std::int64_t t, const char* format) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return {};
    return platform::FormatDateTime(tm, format);
}

// The texts of the raw-byte tags that carry a known layout; empty for any other.
std::string RawBytesText(const Tag& tag) {
    const std::uint8_t* d = tag.data.data();
    const std::uint32_t n = tag.length;
    switch (tag.id) {
        case 27:
            if (n >= 1) return Format("%lld", d[0]);
            break;
        case 37:
            if (n >= 8)
                return platform::GeneralText(GetFloatBE(d)) + " .. " +
                       platform::GeneralText(GetFloatBE(d + 4));
            break;
        case 34:
            if (n >= 2) {
                char text[64];
                std::snprintf(text, sizeof text, "High: 0x%02X Low: 0x%02X", d[0], d[1]);
                return text;
            }
            break;
        case 15:
            // Shown only if the first two bytes are 0; the other two are signed minutes. 00 00 FF
            // C4 gives -60 and "GMT-60 Minutes TZ set on Launch", the minus coming from the number
            // itself.
            if (n >= 4 && GetU16BE(d) == 0) {
                const auto minutes = static_cast<std::int16_t>(GetU16BE(d + 2));
                return Format(minutes < 0 ? "GMT%lld Minutes TZ set on Launch"
                                          : "GMT+%lld Minutes TZ set on Launch",
                              minutes);
            }
            break;
    }
    return "<Byte Stream>";
}

}  // namespace

// The leading one bits of the first byte tell how many bytes follow, and its remaining bits are
// the number's top part. 81 05 has one such bit: 0x01 is kept, the result is 0x0105 = 261 and
// position moves by 2. On failure position and value stay as they were.
int ReadTagNumber(const std::uint8_t* bytes, std::uint32_t& position, std::uint32_t limit,
                  std::uint32_t& value) {
    if (position >= limit) return kTagParseError;
    const std::uint8_t first = bytes[position];
    int ones = 0;
    while (ones < 8 && (first & (0x80 >> ones))) ++ones;
    // A byte below 0x80 is its own value, and so is 0xFF, which lets the terminator 255 fit in one
    // byte.
    if (ones == 0 || ones == 8) {
        value = first;
        ++position;
        return 0;
    }
    // position is below limit here, so the subtraction cannot wrap.
    if (static_cast<std::uint32_t>(ones) > limit - position - 1) return kTagParseError;
    std::uint32_t result = first & (0xFFu >> ones);
    for (int i = 1; i <= ones; ++i) result = result << 8 | bytes[position + i];
    value = result;
    position += static_cast<std::uint32_t>(ones) + 1;
    return 0;
}

Tag::Tag() = default;
// Defined where CMDStream and TagStream are complete types, as a tag deletes the list its value
// may own.
Tag::~Tag() = default;

// length must be set first, since it says how many bytes to copy. A null source gives that many
// zeros.
void Tag::SetData(const std::uint8_t* source) {
    if (length == 0) {
        data.clear();
        return;
    }
    if (source)
        data.assign(source, source + length);
    else
        data.assign(length, 0);
}

// Null unless the tag decoded as a list. The tag keeps ownership, so the pointer lasts no longer
// than its value.
TagStream* Tag::GetNestedList() const {
    if (!decoded || kind != kTagList) return nullptr;
    const auto* list = std::get_if<std::unique_ptr<TagStream>>(&value);
    return list ? list->get() : nullptr;
}

CMDStream* Tag::GetCommandList() const {
    if (!decoded || kind != kTagCommandList) return nullptr;
    const auto* list = std::get_if<std::unique_ptr<CMDStream>>(&value);
    return list ? list->get() : nullptr;
}

// Reads the raw bytes whatever the tag's type and whether or not it decoded. Only the first four
// count, without a sign; no data gives 0.
std::uint32_t Tag::GetNumber() const {
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < length && i < 4 && i < data.size(); ++i)
        result = result << 8 | data[i];
    return result;
}

std::string Tag::GetValueText() const {
    if (!decoded) return "INVALID";
    // Gives 0 if the value holds no integer.
    const auto number = [this] {
        const auto* n = std::get_if<std::int64_t>(&value);
        return n ? *n : 0;
    };
    switch (kind) {
        case kTagNotApplicable:
            return "N/A";
        case kTagText:
            if (text.empty()) return "<none>";
            return text.size() <= kLongestShownText ? text : "<Too Many Characters>";
        case kTagBytes:
            return RawBytesText(*this);
        case kTagBoolean:
            return number() ? "1 = (TRUE/ON/CLOSED/TYPE 1)" : "0 = (FALSE/OFF/OPEN/TYPE 0)";
        case kTagUnsigned8:
        case kTagUnsigned16:
        case kTagUnsigned24:
        case kTagUnsigned32:
        case kTagSigned8:
        case kTagSigned16:
        case kTagSigned24:
        case kTagSigned32:
            return Format("%lld", number());
        case kTagFloat: {
            const auto* f = std::get_if<double>(&value);
            return platform::GeneralText(f ? *f : 0.0);
        }
        case kTagDate:
            // A date counts days from TagTimeEpoch, a date with time counts seconds.
            return UtcText(number() * 86400 + TagTimeEpoch, "%m/%d/%Y GMT");
        case kTagDateTime: {
            const std::int64_t t = number() + TagTimeEpoch;
            return UtcText(t, "%m/%d/%Y %H:%M:%S GMT") + "   " +
                   LocalText(t, "%m/%d/%Y %H:%M:%S Local");
        }
        case kTagPointer: {
            char text[64];
            // Three bytes of address in hexadecimal, then the fourth byte in decimal: 00 12 34 05
            // gives "0x1234_05".
            if (length >= 4 && data.size() >= 4) {
                std::snprintf(text, sizeof text, "0x%X_%02d", GetU24BE(data.data()), data[3]);
                return text;
            }
            // A pointer of three bytes is the address alone, a 24-bit number like any other.
            if (length == 3 && data.size() >= 3) return Format("%lld", GetU24BE(data.data()));
            return "<Byte Stream>";
        }
        case kTagList:
            return "<TAGS>";
        case kTagCommandList:
            return "<CMDLIST>";
        default:
            return "<UNKNOWN>";
    }
}

// A null pointer makes an empty stream whatever length says.
TagStream::TagStream(std::uint32_t length, const std::uint8_t* bytes)
    : bytes_(bytes), length_(bytes ? length : 0), outsideDataLimit_(length_) {}

TagStream::~TagStream() = default;

int TagStream::Init(std::uint32_t flags) {
    flags_ = flags;
    return EnsureTagCatalogue();
}

// Can be repeated, as it starts from an empty list. After an error the tags read before it remain,
// without the failing one. Bytes behind a terminator are not looked at.
int TagStream::Parse() {
    tags_.clear();
    outsideDataUsed_ = 0;
    std::uint32_t position = 0;
    if (flags_ & kMagic) {
        // The length test comes first, so the comparison cannot read past a short block.
        if (length_ < 4 || !std::equal(kMagicBytes, kMagicBytes + 4, bytes_)) return kTagParseError;
        position = 4;
    }
    bool terminated = false;
    while (position < length_) {
        auto tag = std::make_unique<Tag>();
        const int code = ReadTag(position, *tag);
        if (code != 0) return code;
        const bool terminator = tag->id == kTerminator;
        // The terminator is kept as the list's last tag.
        tags_.push_back(std::move(tag));
        if (terminator) {
            terminated = true;
            break;
        }
    }
    // Without kMagic a list may simply run out of bytes; with it, a missing terminator is an
    // error.
    return (flags_ & kMagic) && !terminated ? kTagParseError : 0;
}

int TagStream::ReadTag(std::uint32_t& position, Tag& tag) {
    tag.start = position;
    if (const int code = ReadTagNumber(bytes_, position, length_, tag.id); code != 0) return code;
    CXML::LookupTag(tag);
    tag.lookedUp = true;
    tag.depth = depth_;
    tag.outsideDataLimit = outsideDataLimit_;

    // A filler is a bare identifier: no length is read for it, even with kLengths.
    if (tag.id != kFiller) {
        if (!(flags_ & kLengths)) {
            tag.kind = kTagNotApplicable;
            tag.decoded = true;
            return 0;
        }
        if (const int code = ReadTagNumber(bytes_, position, length_, tag.length); code != 0)
            return code;
        const bool terminator = tag.id == kTerminator;
        // Identifier 255 and length 255 are valid only together, so with lengths a list ends in FF
        // FF, and an ordinary tag of length 255 is refused.
        if (terminator != (tag.length == kTerminatorLength)) return kTagParseError;
        if (terminator) {
            // The 255 was only a mark; no data follows it.
            tag.length = 0;
        } else if (flags_ & kInlineData) {
            // Compared with what is left, so that no length can wrap the sum.
            if (tag.length > length_ - position) return kTagParseError;
            tag.dataOffset = position;
            tag.SetData(bytes_ + position);
            position += tag.length;
        } else {
            // The data lies in an area of the owner's: all of it must fit there.
            if (tag.length > outsideDataLimit_ - outsideDataUsed_) return kTagParseError;
            // Each length was checked against what was left, so the total stays within the limit
            // and the subtraction above cannot wrap.
            outsideDataUsed_ += tag.length;
            tag.SetData(nullptr);
            tag.kind = kTagNotApplicable;
            tag.decoded = true;
            return 0;
        }
    }
    // A tag that cannot be decoded does not stop the parse: position is already past its data, so
    // it is kept and shown as "INVALID".
    tag.decoded = CXML::DecodeTag(tag) == 0;
    return 0;
}

Tag* TagStream::FindTag(std::uint32_t id) const { return FindNextTag(nullptr, id); }

// Goes one level down only, into the lists of tags with identifier 29. Such a list is searched
// where its tag stands, so a match in it comes before a later tag of this stream.
Tag* TagStream::FindTagDeep(std::uint32_t id) const {
    for (const auto& tag : tags_) {
        if (tag->id == id) return tag.get();
        if (tag->id == 29)
            if (const TagStream* nested = tag->GetNestedList())
                if (Tag* found = nested->FindTag(id)) return found;
    }
    return nullptr;
}

// Passing each result back as after visits all tags with the identifier in stream order. Null
// starts at the first tag; a tag that is not in this stream finds nothing.
Tag* TagStream::FindNextTag(const Tag* after, std::uint32_t id) const {
    bool past = after == nullptr;
    for (const auto& tag : tags_) {
        if (!past) {
            past = tag.get() == after;
            continue;
        }
        if (tag->id == id) return tag.get();
    }
    return nullptr;
}

// Names come from the catalogue during the parse, so the search depends on what it lists.
Tag* TagStream::FindTagByName(std::string_view name) const {
    for (const auto& tag : tags_)
        if (tag->name == name) return tag.get();
    return nullptr;
}

// Searches in the same order and to the same depth as FindTagDeep.
Tag* TagStream::FindTagByNameDeep(std::string_view name) const {
    for (const auto& tag : tags_) {
        if (tag->name == name) return tag.get();
        if (tag->id == 29)
            if (const TagStream* nested = tag->GetNestedList())
                if (Tag* found = nested->FindTagByName(name)) return found;
    }
    return nullptr;
}

}  // namespace pallix
