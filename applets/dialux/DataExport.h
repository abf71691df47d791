// Dialux's text export below its windows: a data file (the logger's memory from address 0)
// into tab-separated lines of date and time, temperature and relative humidity, one for
// each record from the oldest on, and, when the chart is fed, its points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "applets/common/AppletUi.h"
#include "applets/common/ExportSeparators.h"
#include "applets/dialux/LoggerHeader.h"
#include "platform/LocalTime.h"

namespace pallix::applets::dialux {

inline constexpr const char* kFileHeaderCorrupted = "Datafile header corrupted";
inline constexpr const char* kNotADialuxFile =
    "This datafile was not created by a Vexo Dialux Logger";
inline constexpr const char* kNoTerminator = "Error finding datafile terminator";

using applets::ExportSeparators;

struct ExportRecord {
    std::int64_t loggerSeconds = 0;  // UTC, seconds since 2000-01-01 00:00
    std::optional<std::uint8_t> temperature;
    std::optional<std::uint8_t> humidity;
};

// What the export takes from a data file: its sensors and units, the offset its times are
// shown in, and its records oldest first.
struct ExportData {
    bool temperature = false;
    bool humidity = false;
    bool fahrenheit = false;
    int utcOffsetMinutes = 0;
    std::vector<ExportRecord> records;

    // The record's time as the local wall clock of the launch: seconds since 1970 read as
    // UTC.
    platform::CalTime WallTime(const ExportRecord& record) const;
};

// Takes the header (its first 400 bytes, into header) and the records of a data file's
// image. Empty when it worked, else the message: the header is not valid, the part number
// is not this logger's, or a wrapped memory holds no terminator or is not all in the file.
// The records of a wrapped memory run from the one after the terminator round to the
// newest, in whole records of the data area, each at its true time.
std::string ReadExportData(const std::string& image, DialuxHeader& header, ExportData& out);

// "Date_Time", the sensors' columns, CR LF.
std::string ExportHeading(const ExportData& data);
// The record's date and time, its readings, CR LF.
std::string ExportLine(const ExportData& data, const ExportRecord& record,
                       const ExportSeparators& separators);

// The confirmation window that tells the export's progress.
class ExportStatus {
  public:
    virtual ~ExportStatus() = default;
    virtual void ShowText(const std::string& text, bool withOk) = 0;
    // Keeps the message loop running until the user has closed the window.
    virtual void WaitUntilClosed() = 0;
    virtual void HideWindow() = 0;
};

// The chart window the export feeds when the main window asks for it.
class ExportChart {
  public:
    virtual ~ExportChart() = default;
    virtual void ResetChart(const std::string& title, const std::string& leftAxisTitle,
                            const std::string& rightAxisTitle) = 0;
    // Times as ExportData::WallTime gives them.
    virtual void AddPoint(double value, platform::CalTime time) = 0;
    virtual void AddHumidityPoint(double value, platform::CalTime time) = 0;
    virtual void ShowChart() = 0;
};

// The data file at source as text at target, written beside it and renamed over it. Every
// failure shows its one message and gives false; a source that cannot be opened gives false
// without one. A target that is the source itself is refused. The file's header ends up in
// header, for the dialogs to show. With a chart, the records of a file with temperatures
// are its points too; a file without them leaves the chart alone.
bool ConvertDataFileToText(const std::string& source, const std::string& target,
                           DialuxHeader& header, AppletUi& ui, ExportStatus& status,
                           ExportChart* chart, const ExportSeparators& separators = {});

}  // namespace pallix::applets::dialux
