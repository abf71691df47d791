/*
 * Loads the tag catalogue's TAGLIST and CMDLIST sections into one index by identifier, and uses it
 * to name tags and commands and to turn a tag's bytes into a typed value. EnsureTagCatalogue fills
 * the index under a lock; the lookups then read it without one, so it must have succeeded before
 * them, which TagStream::Init sees to. DecodeTag goes through the tag's catalogue entries, and for
 * list types builds a nested stream whose parsing comes back to DecodeTag.
 */
#include "datamodel/TagCatalogue.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/CommandList.h"
#include "datamodel/DynString.h"
#include "datamodel/QFile.h"
#include "datamodel/TagStream.h"
#include "datamodel/XML.h"
#include "platform/FileIO.h"

namespace pallix {

namespace {

struct TagEntry {
    std::uint32_t id = 0;
    std::string title;
    std::string name;
    std::string type;
    std::string sizes;
};

// What the catalogue's two sections hold, indexed once: every lookup still sees the
// entries of an identifier in file order.
struct Catalogue {
    // Entries are referred to by index, which stays valid while this vector grows; pointers would
    // not.
    std::vector<TagEntry> tags;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> tagsById;
    std::unordered_map<std::uint32_t, std::string> commandTitles;  // the first entry's
};

std::mutex g_loadMutex;
// Set only after g_catalogue is filled. The release store and the acquire load make the filled
// index visible to a thread that sees true without taking the lock.
std::atomic<bool> g_loaded{false};
Catalogue g_catalogue;

// Separate from g_loadMutex, because loading asks for the path while that one is held; sharing one
// mutex would deadlock.
std::mutex g_pathMutex;
std::string g_path;

std::string Attribute(const CXML& element, const char* name) {
    return element.GetParam(name).GetString();
}

Catalogue Index(const CXML& taglist, const CXML& cmdlist) {
    Catalogue catalogue;
    for (const auto& child : taglist.GetChildren()) {
        TagEntry entry;
        entry.id = ParseHexId(child->GetParam("ID").GetString());
        entry.title = Attribute(*child, "TITLE");
        entry.name = Attribute(*child, "NAME");
        entry.type = Attribute(*child, "TYPE");
        entry.sizes = Attribute(*child, "SIZES");
        // Must come before the entry is added: the size now is the index the entry will get.
        catalogue.tagsById[entry.id].push_back(catalogue.tags.size());
        catalogue.tags.push_back(std::move(entry));
    }
    // try_emplace leaves an existing title alone, so a repeated command identifier keeps its
    // first.
    for (const auto& child : cmdlist.GetChildren())
        catalogue.commandTitles.try_emplace(ParseHexId(child->GetParam("ID").GetString()),
                                            Attribute(*child, "TITLE"));
    return catalogue;
}

// Opens the file afresh for its one section. code is written only on failure and tells a file that
// cannot be opened from one where the section cannot be read.
bool ReadSection(const std::string& path, const char* section, CXML& into, int& code) {
    QFile file;
    if (file.Open(path.c_str(), QFile::kModeRead) != 0) {
        code = kTagNoCatalogue;
        return false;
    }
    const bool found = into.Parse(file, section);
    file.Close();
    if (!found) code = kTagCatalogueBroken;
    return found;
}

// Moves the value's sign bit up to bit 31 and shifts back arithmetically: the single byte 0xFE
// becomes 0xFE000000, then -2. bytes must be 1 to 4, as 0 would shift by 32; DecodeAs checks this
// first.
std::int64_t SignExtend(std::uint32_t value, std::uint32_t bytes) {
    const unsigned shift = 32 - 8 * bytes;
    return static_cast<std::int32_t>(value << shift) >> shift;
}

// A nested list over the tag's own data copy, one level deeper than the tag.
template <class List>
int DecodeList(Tag& tag, std::unique_ptr<List> list, std::int32_t kind) {
    // Kind and value are set even if the parse fails; the tag then stays undecoded, and its list
    // getters return null.
    const int code = list->Parse();
    tag.kind = kind;
    tag.value = std::move(list);
    return code;
}

int DecodeNestedTags(Tag& tag, std::uint32_t flags) {
    // Stops the recursion through Parse, ReadTag and DecodeTag, which input nested deeply enough
    // could otherwise drive until the call stack ran out.
    if (tag.depth + 1 > TagStream::kMaxDepth) return kTagParseError;
    // The list only points into tag.data, so that vector must not change while the list is in use.
    auto list = std::make_unique<TagStream>(tag.length, tag.data.data());
    // Depth and limit have to be set before parsing, since each tag read copies them.
    list->SetDepth(tag.depth + 1);
    list->SetOutsideDataLimit(tag.outsideDataLimit);
    if (const int code = list->Init(flags); code != 0) return code;
    return DecodeList(tag, std::move(list), kTagList);
}

// Type names must match exactly; an unknown one is an error, as is a length the type cannot have.
int DecodeAs(Tag& tag, std::string_view type) {
    const std::uint32_t n = tag.length;
    const std::uint8_t* d = tag.data.data();
    // For at most four bytes, which the branches using it check: 01 02 gives 258.
    const auto bigEndian = [&] {
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < n; ++i) v = v << 8 | d[i];
        return v;
    };
    if (type == "N/A") {
        tag.kind = kTagNotApplicable;
    } else if (type == "Unsigned") {
        if (n < 1 || n > 4) return kTagParseError;
        // Relies on the kinds for one to four bytes being numbered in sequence.
        tag.kind = kTagUnsigned8 + static_cast<std::int32_t>(n) - 1;
        tag.value = static_cast<std::int64_t>(bigEndian());
    } else if (type == "Signed") {
        if (n < 1 || n > 4) return kTagParseError;
        tag.kind = kTagSigned8 + static_cast<std::int32_t>(n) - 1;
        tag.value = SignExtend(bigEndian(), n);
    } else if (type == "Null Term String" || type == "ASCII") {
        // The text ends at the first 0 byte or, without one, at the end of the data. An empty tag
        // skips the search, as its data pointer may be null.
        const void* zero = n ? std::memchr(d, 0, n) : nullptr;
        const std::size_t size = zero ? static_cast<const std::uint8_t*>(zero) - d : n;
        tag.kind = kTagText;
        tag.text.assign(reinterpret_cast<const char*>(d), size);
    } else if (type == "Boolean") {
        if (n != 1) return kTagParseError;
        tag.kind = kTagBoolean;
        tag.value = static_cast<std::int64_t>(d[0]);
    } else if (type == "IEEE Float") {
        if (n != 4) return kTagParseError;
        tag.kind = kTagFloat;
        tag.value = static_cast<double>(GetFloatBE(d));
    } else if (type == "Tulka Time") {
        if (n != 2 && n != 4) return kTagParseError;
        tag.kind = n == 2 ? kTagDate : kTagDateTime;
        tag.value = static_cast<std::int64_t>(bigEndian());
    } else if (type == "Seq. Command List") {
        return DecodeList(tag, std::make_unique<CMDStream>(n, d), kTagCommandList);
    } else if (type == "Tag List") {
        return DecodeNestedTags(tag, 0);
    } else if (type == "Tag List + Length") {
        return DecodeNestedTags(tag, TagStream::kLengths);
    } else if (type == "Tag List + Data") {
        return DecodeNestedTags(tag, TagStream::kAreaFlags);
    } else if (type == "Binary Stream" || type == "2 IEEE Floats") {
        tag.kind = kTagBytes;
    } else if (type == "Tulka Ptr") {
        tag.kind = kTagPointer;
    } else {
        return kTagParseError;
    }
    return 0;
}

}  // namespace

// Has no effect on a catalogue already loaded. An empty path brings back the default.
void SetTagCataloguePath(std::string path) {
    const std::lock_guard<std::mutex> lock(g_pathMutex);
    g_path = std::move(path);
}

std::string GetTagCataloguePath() {
    {
        const std::lock_guard<std::mutex> lock(g_pathMutex);
        if (!g_path.empty()) return g_path;
    }
    return platform::ProgramFolder() + "/PlugIns/Taglist.xml";
}

// The first test spares later callers the lock; the second catches a thread that waited while
// another did the loading.
int EnsureTagCatalogue() {
    if (g_loaded.load(std::memory_order_acquire)) return 0;
    const std::lock_guard<std::mutex> lock(g_loadMutex);
    if (g_loaded.load(std::memory_order_relaxed)) return 0;
    if (const int code = CXML::LoadTagList(); code != 0) return code;
    g_loaded.store(true, std::memory_order_release);
    return 0;
}

// The lock holds off loading but not lookups, so no stream may be parsing meanwhile.
void ResetTagCatalogue() {
    const std::lock_guard<std::mutex> lock(g_loadMutex);
    g_loaded.store(false, std::memory_order_release);
    g_catalogue = Catalogue();
}

// "0x1D" gives 29, while "29" gives 0 because the prefix is missing. Null gives 0 too.
std::uint32_t ParseHexId(const char* text) {
    unsigned value = 0;
    if (!text || std::sscanf(text, "0x%x", &value) != 1) return 0;
    return value;
}

// Takes no lock itself; EnsureTagCatalogue calls it with g_loadMutex held. The index is replaced
// only once both sections have been read.
int CXML::LoadTagList() {
    const std::string path = GetTagCataloguePath();
    CXML taglist;
    CXML cmdlist;
    int code = 0;
    if (!ReadSection(path, "TAGLIST", taglist, code)) return code;
    if (!ReadSection(path, "CMDLIST", cmdlist, code)) return code;
    g_catalogue = Index(taglist, cmdlist);
    return 0;
}

// The last entry of an identifier gives title and name, whereas commands use their first. An
// unlisted tag is no error and keeps what it had.
int CXML::LookupTag(Tag& tag) {
    const auto found = g_catalogue.tagsById.find(tag.id);
    if (found == g_catalogue.tagsById.end()) return 0;
    const TagEntry& last = g_catalogue.tags[found->second.back()];
    tag.SetTitle(last.title);
    tag.SetName(last.name);
    return 0;
}

// An unlisted identifier succeeds with kTagUnknown. Otherwise each entry in turn must accept the
// length and decode; the first that does not ends with an error, and a later entry's result
// replaces an earlier one's.
int CXML::DecodeTag(Tag& tag) {
    if (!tag.lookedUp) return kTagParseError;
    tag.kind = kTagUnknown;
    const auto found = g_catalogue.tagsById.find(tag.id);
    if (found == g_catalogue.tagsById.end()) return 0;
    for (const std::size_t index : found->second) {
        const TagEntry& entry = g_catalogue.tags[index];
        if (!CheckSizes(entry.sizes.c_str(), tag.length)) return kTagParseError;
        if (const int code = DecodeAs(tag, entry.type); code != 0) return code;
    }
    return 0;
}

void CXML::LookupCommand(CMD& command) {
    const auto found = g_catalogue.commandTitles.find(command.id);
    if (found != g_catalogue.commandTitles.end()) command.title = found->second;
}

// "Variable" takes any length; "2,4" takes 2 or 4 only.
bool CXML::CheckSizes(const char* sizes, std::uint32_t length) {
    CDynString text;
    text.Assign(sizes);
    if (text == "Variable") return true;
    const int count = text.CountFields(',');
    for (int i = 0; i < count; ++i) {
        CDynString field = text.GetField(i, ',');
        if (field.ToLong() == static_cast<long>(length)) return true;
    }
    return false;
}

}  // namespace pallix
