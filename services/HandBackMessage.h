// One message on Pallix's single-instance channel: a second start asking the running
// instance to come forward or to open a file, or an applet handing back the data file it
// saved. The wire format and an incremental parser over bytes from another process; kept
// free of Qt so that the fuzzer links it alone.
//
// Wire format, one message per connection:
//   4 bytes  "PXHB"
//   1 byte   format version (1)
//   1 byte   kind (HandBackKind)
//   2 bytes  path length, little-endian, at most kMaxHandBackPath
//   n bytes  the path, without a terminating zero and without any zero inside
// The running instance answers a message it has checked with the one byte kHandBackAnswer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pallix {

enum class HandBackKind : std::uint8_t {
    // A plain second start: bring the running window forward. No path.
    Activate = 1,
    // A second start naming a file: open it, as File > Open would. A path is required.
    Open = 2,
    // An applet's saved data file: open it and enter it in the readout log. An empty path
    // is allowed and ignored by the receiver.
    Readout = 3,
};

inline constexpr char kHandBackMagic[4] = {'P', 'X', 'H', 'B'};
inline constexpr std::uint8_t kHandBackVersion = 1;
inline constexpr std::size_t kHandBackHeaderSize = 8;
inline constexpr std::size_t kMaxHandBackPath = 4096;
inline constexpr std::size_t kMaxHandBackMessage = kHandBackHeaderSize + kMaxHandBackPath;
inline constexpr std::uint8_t kHandBackAnswer = 1;

struct HandBackMessage {
    HandBackKind kind = HandBackKind::Activate;
    std::string path;

    bool operator==(const HandBackMessage&) const = default;
};

// The bytes of one message; empty when it cannot be sent (a path that is too long or holds
// a zero byte, a path given to Activate, none given to Open, an unknown kind).
std::vector<std::uint8_t> EncodeHandBack(HandBackKind kind, std::string_view path);

// Reads one message from bytes that may arrive in any number of pieces. It never takes a
// byte beyond the end of the message nor keeps more than one message's worth.
class HandBackParser {
  public:
    enum class State { Incomplete, Complete, Malformed };

    // Takes bytes up to the end of the message, or up to and including the first byte that
    // makes it malformed; returns how many it took. Once complete or malformed it takes
    // nothing more until Reset.
    std::size_t Feed(const std::uint8_t* data, std::size_t size);
    State GetState() const { return state_; }
    // The message read; meaningful once complete.
    const HandBackMessage& Message() const { return message_; }
    void Reset();

  private:
    bool CheckHeader();

    State state_ = State::Incomplete;
    std::uint8_t header_[kHandBackHeaderSize] = {};
    std::size_t headerRead_ = 0;
    std::size_t pathLength_ = 0;
    HandBackMessage message_;
};

// Exactly one message and nothing after it; nullopt for anything else.
std::optional<HandBackMessage> DecodeHandBack(const std::uint8_t* data, std::size_t size);

}  // namespace pallix
