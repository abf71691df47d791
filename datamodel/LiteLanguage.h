// Interpreter of the conversion program that standard-header loggers carry in
// header bytes 50..190. Each channel's code is evaluated once for all 256 raw
// bytes, so that converting a sample afterwards is a table lookup.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace pallix {

// One conversion channel as the image keeps it.
struct ChannelRecord {
    static constexpr int kLabelSize = 32;
    char label[kLabelSize] = {};
    std::unique_ptr<float[]> values;             // 256 entries, by raw byte
    std::unique_ptr<std::int16_t[]> decimals;    // 256 entries, by raw byte
};

constexpr int kMaxChannels = 8;
using ChannelRecords = std::array<ChannelRecord, kMaxChannels>;

// Result codes of a run.
enum LiteLanguageResult : int {
    kLLOk = 0,
    kLLOutOfMemory = 20,
    kLLNoChannels = 21,
    kLLBadTableCount = 22,
    kLLTooManyTables = 23,
    kLLBadOpcode = 24,  // also every program that breaks one of the interpreter's bounds
};

class LiteLanguage {
public:
    virtual ~LiteLanguage() = default;

    // Runs the program at offset 50 of the header (at least 247 bytes), filling the
    // channel records' labels and tables; channelCount gets the number of channels
    // of the first section.
    virtual int Run(const std::uint8_t* header, ChannelRecords& channels,
                    std::uint16_t& channelCount);

    // Clears the process-wide interpreter state (registers, result). A run keeps
    // them, as loggers' programs may rely on it; tests start from a known state.
    static void ResetState();
};

}  // namespace pallix
