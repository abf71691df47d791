// The version information of the running program and the component that shows it in
// labels. A program file here carries no version resource, so each applet compiles its
// own block in and installs it at start; the component reads that block as it would the
// resource: under the first translation's string table, each value by name.
#pragma once

#include <QLabel>
#include <QPointer>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pallix::applets {

// A version block as the resource holds it: its translations (language, code page) and
// its string values by their full paths ("\StringFileInfo\040904E4\ProductVersion").
struct VersionResource {
    struct Translation {
        std::uint16_t language;
        std::uint16_t codePage;
    };
    std::vector<Translation> translations;
    std::map<std::string, std::string> values;
};

// The running program's block (not owned; null: the program has none).
const VersionResource* ProgramVersionResource();
void SetProgramVersionResource(const VersionResource* resource);
// An applet's version resource as its program file would carry it: U.S. English,
// Windows-1252; the file version is the product version with ".0".
VersionResource AppletVersionResource(const char* description, const char* internalName,
                                      const char* productName, const char* productVersion);

class TVersionInfo {
  public:
    enum Value {
        CompanyName,
        FileDescription,
        FileVersion,
        InternalName,
        LegalCopyright,
        LegalTrademarks,
        OriginalFilename,
        ProductName,
        ProductVersion,
        Comments,
        kValueCount
    };

    // Reads the running program's block.
    TVersionInfo();
    // Reads the given block (null: none).
    explicit TVersionInfo(const VersionResource* resource);

    // The value's name in the block ("ProductVersion").
    static const char* ValueName(Value value);
    // "\StringFileInfo\" + language and code page as eight upper-case hexadecimal digits.
    static std::string BasePath(const VersionResource::Translation& translation);

    // The value read; empty when the block lacks it.
    const std::string& Text(Value value) const { return values_[value]; }

    // Links a label to a value; the label shows the value at once. A label that goes away
    // unlinks itself.
    void SetLabel(Value value, QLabel* label);
    QLabel* Label(Value value) const { return labels_[value]; }
    // Writes each value into its linked label.
    void Loaded();

  private:
    void Read(const VersionResource* resource);

    std::array<std::string, kValueCount> values_;
    std::array<QPointer<QLabel>, kValueCount> labels_;
};

}  // namespace pallix::applets
