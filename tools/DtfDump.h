// Prints what the data model makes of a memory image, one fact a line, so that a
// file can be checked by hand and tests can compare against a golden text.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace pallix::tools {

// Recognises and parses the image, then prints it; returns the parse code. With
// edgeRows > 0 only that many samples at each end are listed.
int DumpImage(std::vector<std::uint8_t> bytes, std::ostream& out, std::uint32_t edgeRows = 0);

}  // namespace pallix::tools
