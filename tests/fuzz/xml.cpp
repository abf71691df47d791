// Reads arbitrary bytes as the tag catalogue: both sections, each walked as the catalogue
// walks it (identifiers, titles, sizes split and read as numbers). The tree is never deeper
// than the cap, keeps no child of fewer than two characters, and its cursors walk the
// same children and attributes as its lists.
#include "datamodel/XML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "datamodel/DynString.h"

using namespace pallix;

namespace {

void Walk(CXML& element, int level) {
    if (level > CXML::kMaxDepth) std::abort();
    (void)element.GetText().GetLength();

    int params = 0;
    for (CParam* p = element.GetFirstParam(); p; p = element.GetNextParam()) {
        ++params;
        if (p->name.GetLength() == 0) std::abort();
    }
    if (params != element.GetParamCount()) std::abort();
    (void)element.GetParam("ID").GetString();
    (void)element.GetParam("TITLE").GetString();
    const CDynString sizes = element.GetParam("SIZES");
    for (int i = 0, n = sizes.CountFields(','); i < n; ++i) (void)sizes.GetField(i, ',').ToLong();

    const auto& children = element.GetChildren();
    if (static_cast<int>(children.size()) != element.GetChildCount()) std::abort();
    std::size_t index = 0;
    for (CXML* child = element.GetFirstChild(); child; child = element.GetNextChild(), ++index)
        if (index >= children.size() || children[index].get() != child) std::abort();
    if (index != children.size()) std::abort();
    for (const auto& child : children) {
        if (child->GetName().GetLength() < 2) std::abort();
        Walk(*child, level + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* section : {"TAGLIST", "CMDLIST"}) {
        CXML xml;
        if (xml.ParseBytes(data, size, section)) Walk(xml, 1);
    }
    return 0;
}
