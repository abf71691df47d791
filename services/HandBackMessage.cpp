/*
 * Builds and reads the single message of the channel. Both directions share KnownKind and
 * LengthFits, so the encoder refuses the same kinds and lengths as the parser. Feed collects the
 * fixed header, CheckHeader validates it and sets the expected path length, and Feed then appends
 * path bytes until that length is reached. A parser that has ended in Complete or Malformed needs
 * Reset before it can read again.
 */
#include "services/HandBackMessage.h"

#include <algorithm>
#include <cstring>

namespace pallix {

namespace {

bool KnownKind(std::uint8_t kind) {
    return kind == static_cast<std::uint8_t>(HandBackKind::Activate) ||
           kind == static_cast<std::uint8_t>(HandBackKind::Open) ||
           kind == static_cast<std::uint8_t>(HandBackKind::Readout);
}

// Whether a path of that length may travel with the kind.
bool LengthFits(HandBackKind kind, std::size_t length) {
    if (length > kMaxHandBackPath) return false;
    switch (kind) {
        case HandBackKind::Activate:
            return length == 0;
        case HandBackKind::Open:
            return length > 0;
        case HandBackKind::Readout:
            return true;
    }
    // Reached only by a value outside the enum; both callers test KnownKind first.
    return false;
}

}  // namespace

std::vector<std::uint8_t> EncodeHandBack(HandBackKind kind, std::string_view path) {
    if (!KnownKind(static_cast<std::uint8_t>(kind)) || !LengthFits(kind, path.size()) ||
        path.find('\0') != std::string_view::npos)
        return {};
    std::vector<std::uint8_t> bytes(kHandBackHeaderSize + path.size());
    std::memcpy(bytes.data(), kHandBackMagic, sizeof kHandBackMagic);
    bytes[4] = kHandBackVersion;
    bytes[5] = static_cast<std::uint8_t>(kind);
    // A path of 300 bytes, 0x012C, is stored as 0x2C, 0x01. The limit of 4096 keeps every length
    // within these two bytes.
    bytes[6] = static_cast<std::uint8_t>(path.size() & 0xFF);
    bytes[7] = static_cast<std::uint8_t>(path.size() >> 8);
    std::copy(path.begin(), path.end(), bytes.begin() + kHandBackHeaderSize);
    return bytes;
}

void HandBackParser::Reset() { *this = HandBackParser(); }

bool HandBackParser::CheckHeader() {
    // Feed has already compared the magic bytes, so checking starts at the version.
    if (header_[4] != kHandBackVersion || !KnownKind(header_[5])) return false;
    message_.kind = static_cast<HandBackKind>(header_[5]);
    pathLength_ = static_cast<std::size_t>(header_[6]) | static_cast<std::size_t>(header_[7]) << 8;
    // Two bytes can announce up to 65535, so the length is checked before memory is reserved for
    // it.
    if (!LengthFits(message_.kind, pathLength_)) return false;
    message_.path.reserve(pathLength_);
    return true;
}

std::size_t HandBackParser::Feed(const std::uint8_t* data, std::size_t size) {
    std::size_t used = 0;
    while (state_ == State::Incomplete && used < size) {
        if (headerRead_ < kHandBackHeaderSize) {
            const std::uint8_t byte = data[used++];
            // A stranger is turned away at its first wrong byte.
            if (headerRead_ < sizeof kHandBackMagic &&
                byte != static_cast<std::uint8_t>(kHandBackMagic[headerRead_])) {
                state_ = State::Malformed;
                break;
            }
            header_[headerRead_++] = byte;
            if (headerRead_ == kHandBackHeaderSize && !CheckHeader()) {
                state_ = State::Malformed;
                break;
            }
        } else {
            // Never zero here, because a message whose path is full has already become Complete.
            // Each pass therefore takes at least one byte.
            const std::size_t wanted = pathLength_ - message_.path.size();
            const std::size_t take = std::min(wanted, size - used);
            const auto* begin = reinterpret_cast<const char*>(data + used);
            // The zero byte counts as taken, but nothing from this piece is added to the path.
            if (const void* zero = std::memchr(begin, 0, take)) {
                used += static_cast<std::size_t>(static_cast<const char*>(zero) - begin) + 1;
                state_ = State::Malformed;
                break;
            }
            message_.path.append(begin, take);
            used += take;
        }
        // Tested after header bytes too, so a message without a path completes on its eighth byte.
        if (headerRead_ == kHandBackHeaderSize && message_.path.size() == pathLength_)
            state_ = State::Complete;
    }
    return used;
}

std::optional<HandBackMessage> DecodeHandBack(const std::uint8_t* data, std::size_t size) {
    HandBackParser parser;
    const std::size_t used = parser.Feed(data, size);
    // Input cut short leaves the parser Incomplete, while trailing bytes show up as used being
    // smaller than size.
    if (parser.GetState() != HandBackParser::State::Complete || used != size) return std::nullopt;
    return parser.Message();
}

}  // namespace pallix
