// Dialux's readout below its windows: how much of the logger's memory to read, reading it
// in blocks, recovering the records after a power failure lost the logger's data pointer,
// and saving the image as a data file.
#pragma once

#include <cstdint>
#include <string>

#include "applets/common/AppletUi.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/LoggerHeader.h"

namespace pallix::applets::dialux {

inline constexpr const char* kPowerFailureWarning =
    "Possible logger power failure. Click OK to recover data.";
inline constexpr const char* kDatafileCorrupted = "Datafile corrupted";

// The off-load progress window.
class ReadoutProgress {
  public:
    virtual ~ReadoutProgress() = default;
    // Maximum, an empty text, 0 % and position 0, shown.
    virtual void Begin(std::uint32_t maximum) = 0;
    virtual void SetMaximum(std::uint32_t maximum) = 0;
    virtual void SetPosition(std::uint32_t position) = 0;
    // Keeps the message loop running for ms, then hides.
    virtual void CloseAfter(std::uint32_t ms) = 0;
};

// The bytes to read from address 0: the whole memory when the logger has wrapped, else up
// to its write position (the data pointer while it is launched, the launch block's data
// end when it is not) and three bytes more; at most the memory.
std::uint32_t ReadoutCount(const DialuxHeader& header, bool launched, std::uint32_t dataPointer,
                           std::uint32_t dataPointerBits);

// Reads count bytes from start in blocks of at most 256 and appends them to data; with
// progress, its position follows each block's address. False at the first failed read.
bool ReadMemoryRange(DialuxSession& session, std::uint32_t start, std::uint32_t count,
                     ReadoutProgress* progress, std::string& data);

// Whether a terminator (0xFF) follows the data start in what was read.
bool FindDataTerminator(const std::string& data, std::uint32_t dataStart);

// The logger's memory image into data: the readout amount; while the logger is launched,
// what it logged during the readout; then, when no terminator came and the logger's write
// position stood still, the warning of a power failure and 256-byte blocks until one comes
// or the memory ends. False when a read failed; the link tells why.
bool ReadLoggerData(DialuxSession& session, const DialuxHeader& header, AppletUi& ui,
                    ReadoutProgress& progress, std::string& data);

// Saves the image as a data file, beside the path and renamed over it, so that a failed
// save leaves an existing file as it was. An image no longer than the header is refused
// with "Datafile corrupted"; a failed save shows "Error writing to file " and the path.
bool WriteDataFile(const std::string& path, const std::string& data, AppletUi& ui);

}  // namespace pallix::applets::dialux
