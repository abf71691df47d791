#include "applets/cressel/ui/CresselVersion.h"

namespace pallix::applets {

const VersionResource& CresselVersionResource() {
    // U.S. English, Windows-1252.
    static const VersionResource resource = [] {
        VersionResource r;
        r.translations = {{0x0409, 0x04E4}};
        const std::string base = TVersionInfo::BasePath(r.translations.front()) + "\\";
        r.values = {
            {base + "CompanyName", "Tulka Computer Corporation"},
            {base + "FileDescription", "Launch/Readout Software for Vexo Cressel"},
            {base + "FileVersion", "2.0.2.0"},
            {base + "InternalName", "Cressel"},
            {base + "OriginalFilename", "cressel"},
            {base + "ProductName", "Vexo Cressel"},
            {base + "ProductVersion", "2.0.2"},
        };
        return r;
    }();
    return resource;
}

}  // namespace pallix::applets
