// The small XML reader of the tag catalogue: elements with attributes in double quotes,
// nested elements and text, and nothing else of XML (no references, comments or
// declarations). Malformed content yields whatever the reading rules make of it; only
// the size of the input and the depth of nesting are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "datamodel/DynString.h"
#include "datamodel/QFile.h"

namespace pallix {

class Tag;
struct CMD;

class CParam {
  public:
    CParam() = default;
    CParam(const char* name, const char* value) : name(name), value(value) {}
    virtual ~CParam() = default;

    CDynString name;
    CDynString value;
};

class CXML {
  public:
    // A larger input is refused whole, so that no file can exhaust memory.
    static constexpr std::size_t kMaxInputSize = 4u << 20;
    // Elements nest this many levels at most, the section counting as the first. An
    // element at the last level that has content ends the reading there, as the end of
    // the file would.
    static constexpr int kMaxDepth = 64;

    CXML() = default;
    virtual ~CXML();
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    // Reads the first element named section, from the file's current position. False
    // when there is none, or when the file is larger than kMaxInputSize.
    bool Parse(QFile& file, const char* section);
    // The same over size bytes in memory.
    bool ParseBytes(const std::uint8_t* bytes, std::size_t size, const char* section);

    // True when block starts the element name; an empty name matches any block.
    static bool IsStartOf(const CDynString& block, const char* name);

    const CDynString& GetName() const { return name_; }
    // All text found between the element's blocks.
    const CDynString& GetText() const { return text_; }
    // Set once the input had no more bytes while this element was being read.
    bool IsEndOfFile() const { return endOfFile_; }

    // The value of the first attribute in list order named name; "" when absent.
    CDynString GetParam(const char* name) const;
    CParam* GetFirstParam();
    CParam* GetLastParam();
    CParam* GetNextParam();
    // Unlinks the attribute at the cursor and hands it over; the cursor moves to the
    // next one, or to the last when there is no next.
    std::unique_ptr<CParam> RemoveCurrentParam();
    // Inserted before the first attribute of another name; appended when all share it.
    CParam* AddParam(const char* name, const char* value);

    CXML* GetFirstChild();
    CXML* GetNextChild();
    // Unlinks the child at the cursor and hands it over; the cursor moves as for
    // RemoveCurrentParam.
    std::unique_ptr<CXML> RemoveCurrentChild();
    CXML* AddChild(std::unique_ptr<CXML> element);

    int GetParamCount() const { return static_cast<int>(params_.size()); }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    // In document order.
    const std::vector<std::unique_ptr<CXML>>& GetChildren() const { return children_; }

    // Deletes every attribute, then every child with its own content.
    void Clear();

    // The tag catalogue (Taglist.xml), loaded once per process.
    static int LoadTagList();
    static int LookupTag(Tag& tag);
    static int DecodeTag(Tag& tag);
    static void LookupCommand(CMD& command);
    static bool CheckSizes(const char* sizes, std::uint32_t length);

  private:
    struct Input;
    using ParamList = std::list<std::unique_ptr<CParam>>;

    // The next block from "<" to its closing ">" (or to the end of the input); the text
    // before it is added to this element's text.
    void ReadBlock(Input& input, CDynString& block);
    // Reads the element that block starts, and its content; level is its nesting level.
    void ParseElement(const CDynString& block, Input& input, int level);
    void ReadAttributes(const char* rest, int length);
    CParam* InsertParam(std::unique_ptr<CParam> param);

    CDynString name_;
    CDynString text_;
    bool endOfFile_ = false;
    std::vector<std::unique_ptr<CXML>> children_;
    ParamList params_;
    // The first attribute whose name differs from the first one's, where AddParam
    // inserts an attribute of that name.
    ParamList::iterator sameNameEnd_ = params_.end();
    ParamList::iterator paramCursor_ = params_.end();
    static constexpr std::size_t kNoChild = static_cast<std::size_t>(-1);
    std::size_t childCursor_ = kNoChild;
};

}  // namespace pallix
