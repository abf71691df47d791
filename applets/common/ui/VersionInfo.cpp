/*
 * Keeps a pointer to the program's version block and copies named strings out of it for display. A
 * TVersionInfo reads its block once, when constructed; SetLabel and Loaded then show those copies
 * in labels, converted from Windows-1252. AppletVersionResource builds a block with the same
 * BasePath that Read uses, so the keys match.
 */
#include "applets/common/ui/VersionInfo.h"

#include <atomic>
#include <cctype>
#include <cstdio>

#include "platform/qt/Windows1252.h"

namespace pallix::applets {

namespace {

// Only the pointer is kept, so the installed block must outlive its use here.
std::atomic<const VersionResource*> programResource{nullptr};

// Indexed by TVersionInfo::Value, so the order must match the enum.
constexpr const char* kValueNames[TVersionInfo::kValueCount] = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

}  // namespace

const VersionResource* ProgramVersionResource() { return programResource.load(); }

void SetProgramVersionResource(const VersionResource* resource) { programResource = resource; }

TVersionInfo::TVersionInfo() : TVersionInfo(ProgramVersionResource()) {}

TVersionInfo::TVersionInfo(const VersionResource* resource) { Read(resource); }

const char* TVersionInfo::ValueName(Value value) { return kValueNames[value]; }

std::string TVersionInfo::BasePath(const VersionResource::Translation& translation) {
    // Eight digits and the closing null.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%04X%04X", translation.language, translation.codePage);
    return std::string("\\StringFileInfo\\") + hex;
}

// Without a block or a translation the values stay empty, as does each name the block lacks.
void TVersionInfo::Read(const VersionResource* resource) {
    if (!resource || resource->translations.empty()) return;
    const std::string base = BasePath(resource->translations.front());
    for (int i = 0; i < kValueCount; ++i) {
        const auto found = resource->values.find(base + "\\" + kValueNames[i]);
        if (found != resource->values.end()) values_[i] = found->second;
    }
}

void TVersionInfo::SetLabel(Value value, QLabel* label) {
    labels_[value] = label;
    if (label) label->setText(platform::FromWindows1252(values_[value]));
}

void TVersionInfo::Loaded() {
    for (int i = 0; i < kValueCount; ++i)
        if (labels_[i]) labels_[i]->setText(platform::FromWindows1252(values_[i]));
}

VersionResource AppletVersionResource(const char* description, const char* internalName,
                                      const char* productName, const char* productVersion) {
    VersionResource r;
    r.translations = {{0x0409, 0x04E4}};
    const std::string base = TVersionInfo::BasePath(r.translations.front()) + "\\";
    const std::string version = productVersion;
    std::string program = internalName;
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.values = {
        {base + "CompanyName", "Tulka Computer Corporation"},
        {base + "FileDescription", description},
        {base + "FileVersion", version + ".0"},
        {base + "InternalName", internalName},
        {base + "OriginalFilename", program},
        {base + "ProductName", productName},
        {base + "ProductVersion", version},
    };
    return r;
}

}  // namespace pallix::applets
