// The first probe on every port: does a tagged-protocol logger answer there, on the
// direct cable or, when allowed, through the infrared adapter? The link that answered
// stays the process's current packet link for the logger's own link object.
#pragma once

#include <cstdint>
#include <vector>

#include "datamodel/DeviceError.h"
#include "datamodel/TaggedFile.h"

namespace pallix {

// The family of the tagged-protocol logger: its memory image's.
inline constexpr std::uint16_t kTaggedLoggerType = TaggedFile::kType;

class IOPort;

// On an open port: finds the link a packet-protocol device answers on (the cable, then,
// when allowed, the infrared adapter), which stays the current one, and its reply to the
// identification. 0 or a packet-link code.
int FindPacketLogger(IOPort& port, bool infraredAllowed, std::vector<std::uint8_t>& identity);

// 0 when a tagged-protocol logger answers on COM<port>, else a packet-link code; type
// receives the family the device named. The port is opened through RS232Port::Create
// and closed again on every path.
int DetectPacketLogger(int port, std::uint16_t& type, bool infraredAllowed);

}  // namespace pallix
