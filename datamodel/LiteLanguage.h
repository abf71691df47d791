// Interpreter of the conversion program that standard-header loggers carry in
// header bytes 50..190. Each channel's code is evaluated once for all 256 raw
// bytes, so that converting a sample afterwards is a table lookup.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "datamodel/DeviceError.h"

namespace pallix {

// One conversion channel as the image keeps it.
struct ChannelRecord {
    static constexpr int kLabelSize = 32;
    char label[kLabelSize] = {};
    std::unique_ptr<float[]> values;           // 256 entries, by raw byte
    std::unique_ptr<std::int16_t[]> decimals;  // 256 entries, by raw byte
};

constexpr int kMaxChannels = 8;
using ChannelRecords = std::array<ChannelRecord, kMaxChannels>;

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

    // The program starts at header offset 50 and may continue up to offset 246;
    // bytes from 247 on are sample data that is not there yet when the header runs.
    static constexpr int kProgramOffset = 50;
    static constexpr int kProgramReach = 247 - kProgramOffset;
    static constexpr int kExpandedSize = 2048;
    static constexpr int kNodeCount = 512;
    static constexpr int kStackSize = 256;
    static constexpr int kMaxTables = 8;
    static constexpr int kMaxTablePoints = 64;
    // Even a 256-round loop over a long body stays well below this; an evaluation that
    // takes this many steps is stuck in a jump cycle.
    static constexpr int kMaxSteps = 65536;

    // One instruction of the expanded program, kept at its position.
    struct Node {
        bool present = false;
        std::uint8_t opcode = 0;
        std::uint8_t action = 0;      // what the evaluation does, decoded from the opcode
        std::uint8_t textLength = 0;  // characters of a text operand
        std::uint16_t next = 0;       // position of the following node
        std::uint16_t textStart = 0;  // position of a text operand's first byte
        std::int16_t operand = 0;     // byte, register, immediate or table number
    };

    // Positions of the channel-name nodes of one section.
    struct ChannelStarts {
        std::array<std::uint16_t, kMaxChannels> positions = {};
        int count = 0;
    };

  protected:
    // Fills the value and decimals tables of the first channelCount channels.
    virtual int BuildChannelTables(int channelCount, const ChannelStarts& starts,
                                   ChannelRecords& channels);
    // Copies the program's size readable bytes into out (kExpandedSize bytes) with the
    // subroutine calls resolved; length gets the expanded length.
    virtual int ExpandProgram(const std::uint8_t* program, int size, std::uint8_t* out,
                              int& length);
    // Builds the nodes (kNodeCount) of the expanded program and the channel labels.
    virtual int ParseProgram(const std::uint8_t* expanded, int length, Node* nodes,
                             ChannelStarts& first, ChannelStarts& second, ChannelRecords& channels,
                             std::uint16_t& channelCount);

  private:
    // Runs one channel's code for one raw byte; 0 or kLLBadOpcode.
    static int Evaluate(const Node* nodes, std::uint16_t start, std::int16_t raw);
};

}  // namespace pallix
