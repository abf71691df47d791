/*
 * Holds the constant table that ties a type code to its names, its way of being recognised in a
 * data file, and two function pointers. The pointers are instantiations of the templates below,
 * which hide the concrete image class behind one signature. Lookups scan the table and return
 * pointers into it, so the rows stay valid for the whole program and nobody owns them.
 */
#include "datamodel/LoggerFamilies.h"

#include <type_traits>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/TaggedFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "datamodel/VexoPlusFile.h"

namespace pallix {

namespace {

// Returning the base pointer gives every family the same function type, which is what lets the
// table store it.
template <class Image>
std::unique_ptr<LoggerFile> Make() {
    return std::make_unique<Image>();
}

// The type code picks the builder, but it needs the family's own image object.
template <class Image, auto Add>
void Describe(CNAryNode& node, LoggerFile& image, int index) {
    // An image of another class gives null here and the node stays as it was.
    auto* own = dynamic_cast<Image*>(&image);
    if (!own) return;
    // The choice is made at compile time, so the call that does not fit the builder's parameters
    // is never compiled.
    if constexpr (std::is_invocable_v<decltype(Add), CNAryNode&, Image&, int>)
        Add(node, *own, index);
    else
        Add(node, *own);  // one series per time-stamp image
}

// Members a row leaves out keep the defaults of LoggerFamily, so the transfer rows have null
// makers and no model name. Codes 2, 3 and 5 share one image class and builder and differ only in
// model name. Each code must appear once, because a lookup stops at the first match.
constexpr LoggerFamily kFamilies[] = {
    {.type = 1,
     .label = "classic",
     .modelName = "Vexo",
     .fileByTypeByte = true,
     .makeImage = Make<VexoFile>,
     .buildHeritage = Describe<VexoFile, AddClassicTree>},
    {.type = 2,
     .label = "Lurkit",
     .modelName = "Lurkit",
     .fileByTypeByte = true,
     .makeImage = Make<LurkitFile>,
     .buildHeritage = Describe<LurkitFile, AddLurkitTree>},
    {.type = 3,
     .label = "Lurkit",
     .modelName = "Optic Lurkit",
     .fileByTypeByte = true,
     .makeImage = Make<LurkitFile>,
     .buildHeritage = Describe<LurkitFile, AddLurkitTree>},
    {.type = 5,
     .label = "Lurkit",
     .modelName = "Nibblo",
     .fileByTypeByte = true,
     .makeImage = Make<LurkitFile>,
     .buildHeritage = Describe<LurkitFile, AddLurkitTree>},
    {.type = 6,
     .label = "state",
     .modelName = "M29",
     .fileByTypeByte = true,
     .makeImage = Make<TimeStampStateFile>,
     .buildHeritage = Describe<TimeStampStateFile, AddStateTree>},
    {.type = 7,
     .label = "event",
     .modelName = "Event",
     .fileByTypeByte = true,
     .makeImage = Make<TimeStampEventFile>,
     .buildHeritage = Describe<TimeStampEventFile, AddEventTree>},
    {.type = 8,
     .label = "multichannel",
     .modelName = "M41",
     .fileByTypeByte = true,
     .makeImage = Make<VexoPlusFile>,
     .buildHeritage = Describe<VexoPlusFile, AddPlusTree>},
    // A transfer device's image is never rebuilt from a data file: each logger image
    // it carried becomes a data file of its own.
    {.type = 9, .label = "transfer"},
    {.type = 10, .label = "transfer"},
    {.type = TaggedFile::kType,
     .label = "tagged",
     .modelName = "QBUS Device",
     .fileMagic = "VEXO",
     .makeImage = Make<TaggedFile>,
     .buildHeritage = Describe<TaggedFile, AddTaggedTree>},
};

}  // namespace

std::span<const LoggerFamily> AllLoggerFamilies() { return kFamilies; }

const LoggerFamily* FindLoggerFamily(std::uint16_t type) {
    for (const LoggerFamily& family : kFamilies)
        if (family.type == type) return &family;
    return nullptr;
}

std::unique_ptr<LoggerFile> MakeLoggerImage(std::uint16_t type) {
    const LoggerFamily* family = FindLoggerFamily(type);
    // Type 9 finds its row but has no maker, so it gives null just as an unknown code does.
    return family && family->makeImage ? family->makeImage() : nullptr;
}

}  // namespace pallix
