// Cressel's text export of a data file: the logger's memory image (the 400-byte header,
// then 12-bit samples packed end to end, a ring when the logger wrapped) becomes one
// tab-separated line per sample with its date and time at the launch site and its
// temperature. The windows (file dialogs, the confirmation window, the chart) stay with
// the caller, reached through ExportWindows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "applets/common/ExportSeparators.h"
#include "applets/cressel/LoggerHeader.h"
#include "platform/CivilDate.h"

namespace pallix::applets {

inline constexpr const char* kHeaderCorruptedText = "Datafile header corrupted";
inline constexpr const char* kNotCresselText = "This datafile was not created by a Vexo Cressel";
inline constexpr const char* kNoTerminatorText = "Error finding datafile terminator";
inline constexpr const char* kErrorReadingFile = "Error reading file ";
inline constexpr const char* kErrorOpeningFile = "Error opening file ";
inline constexpr const char* kErrorWritingFile = "Error writing to file ";
// Writing the text over the data file it comes from would destroy the data.
inline constexpr const char* kExportOntoSource = "Cannot export a datafile into itself: ";
inline constexpr const char* kReadingDataFile = "Reading data file";
inline constexpr const char* kConverting = "Converting";
inline constexpr const char* kCresselPartNumber = "M52-001";
// All twelve bits set: the slot after the newest sample.
inline constexpr std::uint16_t kEndOfData = 0xFFF0;
// The chart's day count of 2000-01-01 00:00, counted from 1899-12-30.
inline constexpr double kLoggerEpochDays =
    static_cast<double>(platform::DaysFromCivil(2000, 1, 1) - platform::kOleEpochDays);

// Where the lines go.
class ExportSink {
  public:
    virtual ~ExportSink() = default;
    // One line, its CR LF included; false when it could not be written.
    virtual bool WriteLine(const std::string& line) = 0;
    // After the first line: the chart starts afresh with this left-axis title.
    virtual void ResetChart(const std::string& axisTitle) {}
    // Each sample written: its time at the launch site in days since 1899-12-30, and its
    // temperature in the export's unit.
    virtual void AddPoint(double days, double degrees) {}
    // The target's name for the write error.
    virtual std::string Path() const { return {}; }
};

// The samples to export, oldest first. Bit addresses count from bit 7 of byte 0.
struct ExportRange {
    std::uint64_t dataStart = 0;  // S, the first slot
    // After the last whole sample slot of the memory: a wrapped logger went on at S.
    std::uint64_t areaEnd = 0;
    std::uint64_t first = 0;  // the oldest sample
    std::uint64_t end = 0;    // the output stops here: the terminator, or the end of the samples
    bool wrapped = false;
    std::int64_t firstTime = 0;  // logger seconds (UTC) of the oldest sample
    std::uint32_t interval = 0;  // seconds
    std::size_t count = 0;       // samples to write
};

// The 12-bit sample at a bit address, left-aligned in 16 bits; nothing when a byte of it
// lies past the data.
std::optional<std::uint16_t> DecodeSample(std::string_view data, std::uint64_t bit);

// Where the samples of a data file lie and when the first was taken; nothing, with the
// message in why, when a wrapped memory holds no terminator. The header's derived fields
// must be set.
std::optional<ExportRange> FindExportRange(const LoggerHeader& header, std::string_view data,
                                           std::string& why);

// "Date_Time\tTemp_(F)\r\n" or with (C).
std::string ExportTitleLine(bool fahrenheit);
// "m/dd/yyyy hh:nn:ss\t" the temperature and CR LF, for a time already at the launch site.
std::string ExportSampleLine(std::int64_t localLoggerSeconds, std::uint16_t raw, bool fahrenheit,
                             const ExportSeparators& separators);
// Logger seconds at the launch site as the chart's days since 1899-12-30.
double ExportChartDays(std::int64_t localLoggerSeconds);

struct ExportResult {
    bool ok = false;
    // The message to show; empty for a failure nothing is shown for.
    std::string error;
    std::size_t samples = 0;
};

// Writes the samples of a data file's bytes, whose header (with its derived fields) is
// given, to the sink: the title line, then one line per sample.
ExportResult ExportDataAsText(const LoggerHeader& header, std::string_view data, bool fahrenheit,
                              ExportSink& sink, const ExportSeparators& separators = {});

// What the file export asks of the windows; each call does nothing unless overridden.
class ExportWindows {
  public:
    virtual ~ExportWindows() = default;
    // The confirmation window's progress text.
    virtual void ShowProgress(const std::string& text) {}
    // The data file is loaded: its bytes and its header, derived fields set.
    virtual void HeaderLoaded(const LoggerHeader& header, const std::string& data) {}
    // The chart, fed only while the main window says so.
    virtual void ResetChart(const std::string& title, const std::string& axisTitle) {}
    virtual void AddPoint(double days, double degrees) {}
    virtual void ProcessMessages() {}
};

// Converts the data file at source into the text file at target. A source that cannot
// be opened fails with no message; every other failure carries its message. A failed
// write leaves the partly written target.
ExportResult ConvertDataFileToText(const std::string& source, const std::string& target,
                                   bool fahrenheit, ExportWindows& windows,
                                   const ExportSeparators& separators = {});

}  // namespace pallix::applets
