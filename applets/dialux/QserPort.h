// Dialux's packet link: the shared link with the frames, reply check and status codes of
// the temperature/relative-humidity logger. A command frame is C0, the escaped body (0x00,
// the number of command bytes, the command bytes) with its check, FD; a reply is C0, a
// flags byte (0x40: refused), a length byte, the inverted command letter (or a refusal's
// code), the payload, the check and FD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "applets/common/QserPort.h"

namespace pallix::applets::dialux {

class TQserPort : public applets::TQserPort {
  public:
    // Status codes.
    static constexpr int kNoError = 0;
    static constexpr int kCrcError = 1;
    static constexpr int kTimeout = 2;
    static constexpr int kOverflow = 3;
    static constexpr int kMajorNak = 4;
    static constexpr int kMinorNak = 5;
    static constexpr int kNoPacket = 6;
    static constexpr int kUserAbort = 7;
    // The port failed: it could not be opened, or its reader ended on a read error.
    static constexpr int kPortError = 8;
    // Every try brought a reply with a good check that did not answer the command.
    static constexpr int kMismatch = 9;

    static constexpr std::uint8_t kRefusedFlag = 0x40;
    static constexpr std::uint8_t kMinorLength = 1;
    static constexpr std::uint8_t kMajorLength = 3;
    static constexpr std::uint8_t kMajorMark = 0xFF;
    // Start, flags, length, echo, the check and the end: the shortest reply that says
    // anything.
    static constexpr std::size_t kShortestReply = 7;
    // The number of command bytes goes in one byte.
    static constexpr std::size_t kLongestCommand = 255;

    TQserPort(TAdvancedCom& com, TMMTimer& timer);

    // The frame of the command bytes (at most kLongestCommand of them).
    static std::string BuildPacket(const std::string& command);
    static std::string AppendEscaped(const std::string& bytes);
    // The check over all given bytes, not complemented.
    static std::uint16_t ComputePacketFcs(const std::string& bytes);

    // Classifies a complete frame: 0, 1, 3, 4 or 5. nakCode takes a refusal's code and is
    // left alone otherwise. A frame too short for its fields is damaged (1).
    static int CheckReply(const std::string& frame, std::uint32_t& nakCode);
    static std::string ErrorText(int code, std::uint32_t nakCode);
    static std::string MinorNakText(std::uint32_t code);
};

}  // namespace pallix::applets::dialux
