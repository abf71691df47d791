// The tagged header encoding: a run of entries, each an identifier, a length and data,
// with nested lists and a terminator. The same encoding holds the header of a tagged
// memory image, its user and sensor areas, the packet logger's replies and the data of
// single tags. What a tag's data means comes from the tag catalogue, which every stream
// consults while it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pallix {

class CMDStream;
class TagStream;

// Seconds from the C epoch to the tag epoch, 1 January 2000 00:00 UTC.
inline constexpr std::int64_t TagTimeEpoch = 946684800;

// Codes of the tagged format (texts with the packet link's).
inline constexpr int kTagNoEndPattern = 1003;     // a wrapped memory without its end
inline constexpr int kTagBadEndPattern = 1004;    // an end off the records' grid
inline constexpr int kTagParseError = 1201;       // malformed tags
inline constexpr int kTagMissing = 1202;          // a required tag is missing
inline constexpr int kTagCatalogueBroken = 1203;  // no TAGLIST or no CMDLIST
inline constexpr int kTagBadSensorHeader = 1206;
inline constexpr int kTagAllocation = 1208;   // empty image or no memory
inline constexpr int kTagNoCatalogue = 1209;  // Taglist.xml cannot be opened
inline constexpr int kTagBadUserArea = 1210;
inline constexpr int kTagSensorDisabled = 1211;
inline constexpr int kTransferMisc = 1301;
inline constexpr int kTransferUnknownFunction = 1302;
inline constexpr int kTransferUnknownPreconversion = 1303;
// A sensor's transfer function could not convert a reading.
inline constexpr bool IsTransferError(int code) {
    return code >= kTransferMisc && code <= kTransferUnknownPreconversion;
}

// Kinds of decoded value.
enum TagValueKind : std::int32_t {
    kTagUnknown = 0,
    kTagNotApplicable = 1,
    kTagText = 2,
    kTagBytes = 3,
    kTagBoolean = 4,
    kTagUnsigned8 = 5,
    kTagUnsigned16 = 6,
    kTagUnsigned24 = 7,
    kTagUnsigned32 = 8,
    kTagSigned8 = 9,
    kTagSigned16 = 10,
    kTagSigned24 = 11,
    kTagSigned32 = 12,
    kTagFloat = 13,
    kTagDate = 15,
    kTagDateTime = 16,
    kTagPointer = 17,
    kTagList = 18,
    kTagCommandList = 19,
};

// Reads one variable-length number at position, advancing it: 0, or kTagParseError when it
// starts at or past limit or its following bytes run past it.
int ReadTagNumber(const std::uint8_t* bytes, std::uint32_t& position, std::uint32_t limit,
                  std::uint32_t& value);

class Tag {
  public:
    Tag();
    ~Tag();
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag&) = delete;

    std::uint32_t id = 0;
    std::uint32_t length = 0;
    // Copy of the data, `length` bytes; zeros when the lengths are carried but the data
    // lies elsewhere.
    std::vector<std::uint8_t> data;
    // Offset of the identifier, and of the data (0 when not inline), within the range.
    std::uint32_t start = 0;
    std::uint32_t dataOffset = 0;
    std::string title = "Unknown";
    std::string name;
    bool lookedUp = false;
    bool decoded = false;
    std::int32_t kind = kTagUnknown;
    // The decoded value: a number for the integer, boolean, date and time kinds, a float,
    // or the nested list the data decoded into. Byte kinds read the data itself.
    std::variant<std::monostate, std::int64_t, double, std::unique_ptr<TagStream>,
                 std::unique_ptr<CMDStream>>
        value;
    std::string text;  // kind 2
    // The nesting level of the stream the tag was read in, and what that stream allowed
    // for data kept outside it: a list decoded from the data inherits both.
    int depth = 0;
    std::uint64_t outsideDataLimit = 0;

    // length bytes copied from source, or length zeros without one.
    void SetData(const std::uint8_t* source);
    void SetTitle(std::string_view text) { title = text; }
    void SetName(std::string_view text) { name = text; }
    std::string GetTitle() const { return title; }
    std::string GetValueText() const;

    // The nested list of a decoded kind-18 tag, or null.
    TagStream* GetNestedList() const;
    CMDStream* GetCommandList() const;
    // The first up-to-4 data bytes as a big-endian number, as wide as the tag.
    std::uint32_t GetNumber() const;
};

class TagStream {
  public:
    // Stream flags.
    static constexpr std::uint32_t kMagic = 1;
    static constexpr std::uint32_t kLengths = 2;
    static constexpr std::uint32_t kInlineData = 4;
    static constexpr std::uint32_t kHeaderFlags = kMagic | kLengths | kInlineData;  // 7
    static constexpr std::uint32_t kAreaFlags = kLengths | kInlineData;             // 6
    // Nested lists deeper than this are refused as malformed.
    static constexpr int kMaxDepth = 16;

    // Over length bytes the stream does not own; nothing is read yet.
    TagStream(std::uint32_t length, const std::uint8_t* bytes);
    ~TagStream();
    TagStream(const TagStream&) = delete;
    TagStream& operator=(const TagStream&) = delete;

    // Stores the flags and loads the tag catalogue on the first call of the process: 0,
    // or the catalogue's code (kTagNoCatalogue, kTagCatalogueBroken); a failed load is
    // tried again by the next call.
    int Init(std::uint32_t flags);
    // Reads the range into the list: 0 or an error; tags read before an error stay.
    int Parse();

    Tag* FindTag(std::uint32_t id) const;
    // A top-level decoded nested list (tag 29) is searched in place, one level down.
    Tag* FindTagDeep(std::uint32_t id) const;
    // The first tag with the identifier after the given one; FindTag without one.
    Tag* FindNextTag(const Tag* after, std::uint32_t id) const;
    Tag* FindTagByName(std::string_view name) const;
    Tag* FindTagByNameDeep(std::string_view name) const;

    const std::vector<std::unique_ptr<Tag>>& GetTags() const { return tags_; }
    void AddTag(std::unique_ptr<Tag> tag) { tags_.push_back(std::move(tag)); }
    std::uint32_t GetFlags() const { return flags_; }
    std::uint32_t GetLength() const { return length_; }
    const std::uint8_t* GetBytes() const { return bytes_; }

    // Nesting: a list decoded from a tag's data is one level deeper than its owner.
    int GetDepth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }
    // The most data bytes, all tags together, that a stream without inline data may
    // announce: what the area they are kept in can hold; the stream's own length unless
    // told, and what its owner allowed for a list decoded from a tag.
    void SetOutsideDataLimit(std::uint64_t limit) { outsideDataLimit_ = limit; }
    std::uint64_t GetOutsideDataLimit() const { return outsideDataLimit_; }

  private:
    int ReadTag(std::uint32_t& position, Tag& tag);

    const std::uint8_t* bytes_;
    std::uint32_t length_;
    std::uint32_t flags_ = 0;
    int depth_ = 0;
    std::uint64_t outsideDataLimit_ = 0;
    std::uint64_t outsideDataUsed_ = 0;
    std::vector<std::unique_ptr<Tag>> tags_;
};

}  // namespace pallix
