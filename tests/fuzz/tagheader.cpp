// Reads arbitrary bytes as a tagged block under every stream flag combination, against
// the suite's tag catalogue, and asks every tag, nested ones included, for what the
// description tree and the image read of it.
#include <cstddef>
#include <cstdint>

#include "datamodel/TagCatalogue.h"
#include "datamodel/TagStream.h"

using namespace pallix;

namespace {

void Walk(const TagStream& stream) {
    for (const auto& tag : stream.GetTags()) {
        (void)tag->GetValueText();
        (void)tag->GetNumber();
        if (const TagStream* nested = tag->GetNestedList()) Walk(*nested);
    }
    (void)stream.FindTagDeep(20);
    (void)stream.FindTagByNameDeep("Description");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetTagCataloguePath(PALLIX_TAGLIST_FILE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    TagStream stream(static_cast<std::uint32_t>(size - 1), data + 1);
    if (stream.Init(data[0] & 7) != 0) return 0;
    stream.Parse();
    Walk(stream);
    return 0;
}
