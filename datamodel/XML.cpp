/*
 * Turns bytes into a tree of elements with names, text and attributes, and lets callers walk and
 * edit that tree. Both parsing entries lead to a scan for the first block that opens the wanted
 * section; from there element reading recurses, each level pulling blocks from one shared input
 * whose position only moves forward. Attributes live in a list and children in a vector, each with
 * one cursor shared by the calls that walk and remove, so a walk has to be started before the next
 * or current item can be had.
 */
#include "datamodel/XML.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace pallix {

namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int FindFrom(const char* text, int from, int end, char c) {
    for (int i = from; i < end; ++i)
        if (text[i] == c) return i;
    return -1;
}

// The block is "</" + name + ">" exactly.
bool IsEndTag(const CDynString& block, const CDynString& name) {
    const char* text = block.GetString();
    const int length = name.GetLength();
    // The 3 is "</" plus ">": for the name "Tag" the block must be 6 bytes with ">" at index 5.
    // The length test comes first and keeps the later indexes inside the block.
    return block.GetLength() == length + 3 && text[0] == '<' && text[1] == '/' &&
           std::memcmp(text + 2, name.GetString(), static_cast<std::size_t>(length)) == 0 &&
           text[length + 2] == '>';
}

}  // namespace

// Passed by reference through the recursion, so bytes a child has consumed are not seen again by
// its parent.
struct CXML::Input {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t position;
};

CXML::~CXML() { Clear(); }

bool CXML::Parse(QFile& file, const char* section) {
    const std::uint32_t size = file.Size();
    // ParseBytes is still called, because it clears the previous content before it refuses the
    // size.
    if (size > kMaxInputSize) return ParseBytes(nullptr, size, section);  // refused unread
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t read = 0;
    // A read may bring fewer bytes than asked for; one that brings none ends the loop, and what
    // arrived is parsed.
    while (read < size) {
        const std::uint32_t n = file.Read(bytes.data() + read, size - read);
        if (n == 0) break;
        read += n;
    }
    return ParseBytes(bytes.data(), read, section);
}

bool CXML::ParseBytes(const std::uint8_t* bytes, std::size_t size, const char* section) {
    Clear();
    text_.Init();
    endOfFile_ = false;
    name_.Assign(section);
    if ((!bytes && size > 0) || size > kMaxInputSize) return false;

    Input input{bytes, size, 0};
    CDynString block;
    for (;;) {
        ReadBlock(input, block);
        // Tested before the end flag, because a section block cut off by the end of the input
        // still counts as found.
        if (IsStartOf(block, section)) {
            // Drops the text gathered during the search, which lies outside the section.
            text_.Init();
            ParseElement(block, input, 1);
            return true;
        }
        if (endOfFile_) return false;
    }
}

void CXML::ReadBlock(Input& input, CDynString& block) {
    block.TrimRight(block.GetLength());  // keeps the buffer for the next block
    // Control bytes that open the stretch before the block are left out of the text;
    // once something else came, only NUL is.
    bool opening = true;
    bool inBlock = false;
    while (input.position < input.size) {
        const std::uint8_t byte = input.bytes[input.position++];
        if (byte == '<') {
            block.AppendChar('<');
            inBlock = true;
            break;
        }
        if (byte == 0 || (opening && byte < 0x20)) continue;
        opening = false;
        text_.AppendChar(static_cast<char>(byte));
    }
    if (inBlock) {
        // A ">" between double quotes does not close the block, so <a b="x>y"> is read as one.
        bool quoted = false;
        while (input.position < input.size) {
            const std::uint8_t byte = input.bytes[input.position++];
            if (byte < 0x20) continue;
            block.AppendChar(static_cast<char>(byte));
            if (byte == '"')
                quoted = !quoted;
            else if (byte == '>' && !quoted)
                return;
        }
    }
    // A block that closes on the very last byte returns above; the flag is then set by the next
    // call.
    endOfFile_ = true;
}

bool CXML::IsStartOf(const CDynString& block, const char* name) {
    if (!name || !*name) return true;
    const char* text = block.GetString();
    const int length = block.GetLength();
    if (length == 0 || text[0] != '<') return false;
    int end = FindFrom(text, 0, length, ' ');
    if (end < 0) {
        if (text[length - 1] != '>') return false;
        end = length - 1;
        // For "<Tag/>" end goes from 5 to 4, giving a name length of 3. It matches "Tag", although
        // ParseElement stores the name as "Tag/".
        if (text[end - 1] == '/') --end;
    }
    const std::size_t nameLength = static_cast<std::size_t>(end > 1 ? end - 1 : 0);
    return std::strlen(name) == nameLength && std::memcmp(text + 1, name, nameLength) == 0;
}

void CXML::ParseElement(const CDynString& block, Input& input, int level) {
    Clear();
    name_.Init();
    const char* text = block.GetString();
    const int length = block.GetLength();
    if (length == 0 || text[0] != '<') return;

    const bool closed = text[length - 1] == '>';
    const int blank = FindFrom(text, 1, length, ' ');
    // Without a blank the name keeps a self-closing "/".
    const int nameEnd = blank >= 0 ? blank : closed ? length - 1 : length;
    name_.AssignN(text + 1, nameEnd - 1);
    if (!closed) std::puts("Warning Tag Block is Incomplete");

    int end = length;
    bool hasContent = true;
    if (closed) {
        --end;
        if (text[end - 1] == '/') {
            --end;
            hasContent = false;
        }
    }
    if (nameEnd < end) ReadAttributes(text + nameEnd, end - nameEnd);
    if (!hasContent) return;

    if (level >= kMaxDepth) {
        // Too deep to descend: the rest of the input is left unread.
        input.position = input.size;
        // The flag stops this element only; the enclosing ones stop at their next read, which
        // finds the position at the end.
        endOfFile_ = true;
        return;
    }
    CDynString next;
    while (!endOfFile_) {
        ReadBlock(input, next);
        // Only the exact end tag of this name ends the loop; another element's end tag would be
        // read as a child.
        if (IsEndTag(next, name_)) break;
        auto child = std::make_unique<CXML>();
        child->ParseElement(next, input, level + 1);
        // Drops the nameless element left by a read at the end of the input, and one-letter names
        // too: "<a>" goes with its content, while "<a/>" stays as "a/".
        if (child->name_.GetLength() >= 2) children_.push_back(std::move(child));
    }
}

// Takes the stretch after the element name. With id="7" n="x the first pass stores id as 7 and
// resumes at n; the second finds no closing quote, stores x and stops.
void CXML::ReadAttributes(const char* rest, int length) {
    int at = 0;
    while (at < length && IsWhite(rest[at])) ++at;
    while (length > at && IsWhite(rest[length - 1])) --length;
    while (length - at > 1) {
        const int equals = FindFrom(rest, at, length, '=');
        // Covers both a missing "=" (-1) and one with no name before it; attributes read so far
        // are kept.
        if (equals <= at) break;
        int nameEnd = equals;
        while (nameEnd > at && IsWhite(rest[nameEnd - 1])) --nameEnd;
        // A value must open with a double quote; one that is never closed runs to the end.
        const int open = FindFrom(rest, equals + 1, length, '"');
        if (open < 0) break;
        const int close = FindFrom(rest, open + 1, length, '"');
        const int valueEnd = close >= 0 ? close : length;
        auto param = std::make_unique<CParam>();
        param->name.AssignN(rest + at, nameEnd - at);
        param->value.AssignN(rest + open + 1, valueEnd - open - 1);
        InsertParam(std::move(param));
        if (close < 0) break;
        at = close + 1;
        while (at < length && IsWhite(rest[at])) ++at;
    }
}

CDynString CXML::GetParam(const char* name) const {
    for (const auto& param : params_)
        if (param->name.Equals(name)) return param->value;
    return CDynString();
}

CParam* CXML::GetFirstParam() {
    paramCursor_ = params_.begin();
    return paramCursor_ != params_.end() ? paramCursor_->get() : nullptr;
}

CParam* CXML::GetLastParam() {
    paramCursor_ = params_.empty() ? params_.end() : std::prev(params_.end());
    return paramCursor_ != params_.end() ? paramCursor_->get() : nullptr;
}

CParam* CXML::GetNextParam() {
    if (paramCursor_ == params_.end()) return nullptr;
    ++paramCursor_;
    return paramCursor_ != params_.end() ? paramCursor_->get() : nullptr;
}

// The cursor already stands on the following attribute afterwards, so a GetNextParam call right
// after a removal passes over that one.
std::unique_ptr<CParam> CXML::RemoveCurrentParam() {
    if (paramCursor_ == params_.end()) return nullptr;
    std::unique_ptr<CParam> removed = std::move(*paramCursor_);
    paramCursor_ = params_.erase(paramCursor_);
    if (paramCursor_ == params_.end() && !params_.empty()) paramCursor_ = std::prev(params_.end());

    // The erased node may be the one sameNameEnd_ pointed to, so the end of the leading run is
    // found afresh from the front.
    sameNameEnd_ = params_.begin();
    if (sameNameEnd_ != params_.end()) {
        const CDynString& first = params_.front()->name;
        ++sameNameEnd_;
        while (sameNameEnd_ != params_.end() && (*sameNameEnd_)->name == first) ++sameNameEnd_;
    }
    return removed;
}

CParam* CXML::AddParam(const char* name, const char* value) {
    return InsertParam(std::make_unique<CParam>(name, value));
}

// Keeps a run of equal names at the front. Adding a1, a2, b1, b2 gives b1, b2, a1, a2; a further
// a3 goes to the very front, and GetParam then finds it before a1.
CParam* CXML::InsertParam(std::unique_ptr<CParam> param) {
    CParam* added = param.get();
    if (params_.empty()) {
        params_.push_back(std::move(param));
        sameNameEnd_ = params_.end();
    } else if (params_.front()->name == added->name) {
        params_.insert(sameNameEnd_, std::move(param));
    } else {
        // Taken before the push, while begin() is still the old front, which is where the new run
        // of one ends.
        sameNameEnd_ = params_.begin();
        params_.push_front(std::move(param));
    }
    return added;
}

CXML* CXML::GetFirstChild() {
    childCursor_ = children_.empty() ? kNoChild : 0;
    return children_.empty() ? nullptr : children_.front().get();
}

CXML* CXML::GetNextChild() {
    // Must precede the increment, which would wrap kNoChild round to 0 and restart the walk.
    if (childCursor_ == kNoChild) return nullptr;
    if (++childCursor_ >= children_.size()) {
        childCursor_ = kNoChild;
        return nullptr;
    }
    return children_[childCursor_].get();
}

std::unique_ptr<CXML> CXML::RemoveCurrentChild() {
    if (childCursor_ >= children_.size()) return nullptr;
    std::unique_ptr<CXML> removed = std::move(children_[childCursor_]);
    // Later children shift down, so the same index now names the next one. Removing the last of
    // three leaves index 2 out of range, and it drops to 1.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(childCursor_));
    if (childCursor_ >= children_.size())
        childCursor_ = children_.empty() ? kNoChild : children_.size() - 1;
    return removed;
}

CXML* CXML::AddChild(std::unique_ptr<CXML> element) {
    if (!element) return nullptr;
    children_.push_back(std::move(element));
    return children_.back().get();
}

// Name, text and end flag are left alone, so the parsing methods reset what they need themselves.
// The iterators must be reset because clearing the list invalidates those that point to its nodes.
void CXML::Clear() {
    params_.clear();
    sameNameEnd_ = params_.end();
    paramCursor_ = params_.end();
    children_.clear();
    childCursor_ = kNoChild;
}

}  // namespace pallix
