// The water-temperature logger's wire as a host writes and reads it, built here from the
// protocol's description alone: a request is FF FF C0, the escaped body (serial number
// big-endian, sequence, letter, arguments), the escaped FCS-16 low byte first, FD; a reply
// is C0, serial, sequence, inverted letter (or FF and a code), data, FCS, FD.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devices/QPacket.h"

namespace pallix::test {

using Bytes = std::vector<std::uint8_t>;

// The suite's table-driven check, as a host computes it, apart from the simulator's own.
inline std::uint16_t CresselFcs(const Bytes& bytes) { return QPacket::Fcs16(bytes); }

inline void PutEscaped(Bytes& out, std::uint8_t byte) {
    if (byte == 0x7D || byte == 0xC0 || byte == 0xFD) {
        out.push_back(0x7D);
        out.push_back(byte ^ 0x20);
    } else {
        out.push_back(byte);
    }
}

// body's bytes, then its complemented check, all escaped, between preamble + C0 and FD.
inline Bytes CresselFrame(const Bytes& body, const Bytes& preamble) {
    const auto fcs = static_cast<std::uint16_t>(~CresselFcs(body));
    Bytes out = preamble;
    out.push_back(0xC0);
    for (const std::uint8_t byte : body) PutEscaped(out, byte);
    PutEscaped(out, static_cast<std::uint8_t>(fcs));
    PutEscaped(out, static_cast<std::uint8_t>(fcs >> 8));
    out.push_back(0xFD);
    return out;
}

inline Bytes SerialBytes(std::uint32_t serial) {
    return {static_cast<std::uint8_t>(serial >> 24), static_cast<std::uint8_t>(serial >> 16),
            static_cast<std::uint8_t>(serial >> 8), static_cast<std::uint8_t>(serial)};
}

inline Bytes CresselRequest(std::uint32_t serial, std::uint8_t sequence, char letter,
                            const Bytes& args = {}) {
    Bytes body = SerialBytes(serial);
    body.push_back(sequence);
    body.push_back(static_cast<std::uint8_t>(letter));
    body.insert(body.end(), args.begin(), args.end());
    return CresselFrame(body, {0xFF, 0xFF});
}

// A reply as it should come: answered (data) or refused (code).
inline Bytes CresselReply(std::uint32_t serial, std::uint8_t sequence, char letter,
                          const Bytes& data) {
    Bytes body = SerialBytes(serial);
    body.push_back(sequence);
    body.push_back(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(letter)));
    body.insert(body.end(), data.begin(), data.end());
    return CresselFrame(body, {0xFF, 0xFF});
}

// A reply's frames with escapes removed, from C0 (kept) to FD (kept), as a host's receive
// decoder collects them.
inline std::vector<Bytes> CresselFrames(const Bytes& line) {
    std::vector<Bytes> frames;
    std::optional<Bytes> frame;
    bool escaped = false;
    for (const std::uint8_t byte : line) {
        if (escaped) {
            if (frame) frame->push_back(byte ^ 0x20);
            escaped = false;
        } else if (byte == 0xC0) {
            frame = Bytes{0xC0};
        } else if (byte == 0x7D) {
            escaped = true;
        } else if (frame) {
            frame->push_back(byte);
            if (byte == 0xFD) {
                frames.push_back(*frame);
                frame.reset();
            }
        }
    }
    return frames;
}

// Whether a received frame's check over positions 2 to n−1 leaves the good residue.
inline bool GoodCheck(const Bytes& frame) {
    return frame.size() >= 4 && CresselFcs(Bytes(frame.begin() + 1, frame.end() - 1)) == 0xF0B8;
}

}  // namespace pallix::test
