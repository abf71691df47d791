// The one table of logger families. Everything that dispatches on a logger type code
// (data-file recognition, images, description trees) reads the family's row here, so
// adding a family is adding a row, and a part of a family not built yet stays null.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace pallix {

class CNAryNode;
class LoggerFile;

// An empty image object of the family, for a link or a data file to fill.
using LoggerImageMaker = std::unique_ptr<LoggerFile> (*)();
// Appends a series' description below its root node; index is the channel of a
// single-channel family. An image object of another family adds nothing.
using HeritageBuilder = void (*)(CNAryNode& node, LoggerFile& image, int index);

struct LoggerFamily {
    std::uint16_t type = 0;
    // The family's name, shared by all its type codes ("classic", "Lurkit").
    const char* label = "";
    // The model name of a data file of this type; null when no data file holds it.
    const char* modelName = nullptr;
    // A data file starts with this magic, whatever its type byte holds ...
    std::string_view fileMagic = {};
    // ... or carries the type code in its byte 7.
    bool fileByTypeByte = false;
    LoggerImageMaker makeImage = nullptr;
    HeritageBuilder buildHeritage = nullptr;
};

std::span<const LoggerFamily> AllLoggerFamilies();
// Null for a type code no family has.
const LoggerFamily* FindLoggerFamily(std::uint16_t type);
// Null when the type is unknown or its family's image is not built.
std::unique_ptr<LoggerFile> MakeLoggerImage(std::uint16_t type);

}  // namespace pallix
