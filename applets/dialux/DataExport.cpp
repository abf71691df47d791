/*
 * Turns the image of a logger's memory into a text file and, if asked, chart points. The whole
 * source is read first; ReadExportData checks its header and collects the records oldest first,
 * through ReadStraight or ReadWrapped depending on the wrap count. Convert then builds the
 * complete text with ExportHeading and ExportLine and writes it in one step. The public
 * ConvertDataFileToText wraps Convert so that the status window is hidden on success and failure
 * alike.
 */
#include "applets/dialux/DataExport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "applets/common/Utilities.h"
#include "applets/dialux/LoggerFunctions.h"
#include "applets/dialux/Readout.h"
#include "datamodel/TagStream.h"
#include "platform/FileIO.h"

namespace pallix::applets::dialux {

namespace {

constexpr char kTerminator = '\xFF';

std::uint8_t ByteAt(const std::string& image, std::size_t at) {
    // Where char is signed, bytes above 127 would otherwise turn into negative numbers.
    return static_cast<std::uint8_t>(image[at]);
}

// One record's readings from its first byte.
ExportRecord RecordAt(const ExportData& data, const std::string& image, std::size_t at,
                      std::int64_t seconds) {
    // Temperature comes first in a record and humidity next, or humidity alone in the first byte.
    // Nothing is range-checked here; the callers make sure the whole record lies inside the image.
    ExportRecord record{seconds, std::nullopt, std::nullopt};
    if (data.temperature) record.temperature = ByteAt(image, at++);
    if (data.humidity) record.humidity = ByteAt(image, at);
    return record;
}

// A memory that never wrapped: records from the data start up to the terminator, or to the
// end of the file; a record cut short by the terminator is left out.
void ReadStraight(const std::string& image, std::size_t start, std::size_t width,
                  std::int64_t first, std::int64_t interval, ExportData& out) {
    // A file that ends before its data area gives no records and no error.
    if (start >= image.size()) return;
    // Without a terminator, find returns npos, which min turns into the end of the file. With
    // start 400, width 2 and a terminator at 405, the records at 400 and 402 are taken and the one
    // at 404 is left out.
    const std::size_t end = std::min(image.find(kTerminator, start), image.size());
    for (std::size_t at = start, index = 0; at + width <= end; at += width, ++index)
        out.records.push_back(
            RecordAt(out, image, at, first + static_cast<std::int64_t>(index) * interval));
}

// A wrapped memory: the data area holds slots whole records; the terminator fills the slot
// after the newest, so the oldest is in the slot after it, and the records before it were
// written over. Empty when it worked.
std::string ReadWrapped(const std::string& image, std::size_t start, std::size_t width,
                        std::size_t slots, std::int64_t wraps, std::int64_t first,
                        std::int64_t interval, ExportData& out) {
    const std::size_t end = start + slots * width;
    if (slots == 0 || end > image.size()) return kDatafileCorrupted;
    const std::size_t terminator = image.find(kTerminator, start);
    // This covers both a missing terminator, since npos is larger than end, and one found only
    // beyond the data area.
    if (terminator >= end) return kNoTerminator;
    // This is the slot the terminator is in, one after the newest record. With 5 slots of 2 bytes
    // from 400 and a terminator at 404 it is 2. After one wrap the oldest record is then number 3,
    // and the loop takes slots 3, 4, 0 and 1 as records 3 to 6.
    const std::size_t newestSlot = (terminator - start) / width;
    // Counting the records the logger wrote: the slot after the terminator's was filled
    // in the round before the last.
    const std::int64_t oldest =
        (wraps - 1) * static_cast<std::int64_t>(slots) + static_cast<std::int64_t>(newestSlot) + 1;
    // One record fewer than there are slots, because the terminator's own slot holds none.
    for (std::size_t i = 0; i + 1 < slots; ++i) {
        const std::size_t at = start + (newestSlot + 1 + i) % slots * width;
        // A temperature byte equal to the terminator ends the walk early; the records collected so
        // far are kept.
        if (out.temperature && image[at] == kTerminator) break;
        out.records.push_back(
            RecordAt(out, image, at, first + (oldest + static_cast<std::int64_t>(i)) * interval));
    }
    return {};
}

// Writes the number with the decimal separator.
std::string WithSeparator(std::string text, char decimal) {
    std::replace(text.begin(), text.end(), '.', decimal);
    return text;
}

}  // namespace

platform::CalTime ExportData::WallTime(const ExportRecord& record) const {
    return TagTimeEpoch + record.loggerSeconds + std::int64_t{utcOffsetMinutes} * 60;
}

std::string ReadExportData(const std::string& image, DialuxHeader& header, ExportData& out) {
    // A file shorter than the header gives a shorter header, which the validity check then has to
    // judge.
    header.FHeader = image.substr(0, std::min<std::size_t>(image.size(), kHeaderSize));
    if (!header.IsHeaderValid()) return kFileHeaderCorrupted;
    header.UpdateDerivedFields();
    if (!header.IsDialuxPartNumber()) return kNotADialuxFile;
    const DialuxHeaderFields fields = header.Fields();
    // Reset only after the header has passed, so a refused file leaves the caller's data as it
    // was.
    out = ExportData{};
    out.temperature = fields.temperature;
    out.humidity = fields.humidity;
    out.fahrenheit = !fields.metric;
    out.utcOffsetMinutes = fields.utcOffsetMinutes;
    // Zero must not get past the return below: ReadStraight would never advance, and the slot
    // count would be divided by zero.
    const auto width = static_cast<std::size_t>(fields.RecordBytes());
    // Without a logged sensor there are no records.
    if (width == 0) return {};
    const std::size_t start = header.FDataStart;
    const std::int64_t first = fields.startTime;
    const std::int64_t interval = fields.intervalSeconds;
    if (fields.wrapCount == 0) {
        ReadStraight(image, start, width, first, interval, out);
        return {};
    }
    // The division drops leftover bytes too few for a record: 1001 bytes at width 2 make 500
    // slots.
    return ReadWrapped(image, start, width, header.FFreeMemory / width, fields.wrapCount, first,
                       interval, out);
}

std::string ExportHeading(const ExportData& data) {
    std::string line = "Date_Time";
    if (data.temperature) line += data.fahrenheit ? "\tTemp_(F)" : "\tTemp_(C)";
    if (data.humidity) line += "\tRH_(%)";
    return line + "\r\n";
}

std::string ExportLine(const ExportData& data, const ExportRecord& record,
                       const ExportSeparators& separators) {
    const std::time_t wall = static_cast<std::time_t>(data.WallTime(record));
    std::tm tm{};
    // The launch's offset is already in the wall time, so it is split as UTC; a local conversion
    // would add this computer's offset as well.
    gmtime_r(&wall, &tm);
    char text[64];
    // The month has no leading zero but the other parts do, as in 3/07/2024 14:05:09 with slash
    // and colon as separators.
    std::snprintf(text, sizeof text, "%d%c%02d%c%04d %02d%c%02d%c%02d\t", tm.tm_mon + 1,
                  separators.date, tm.tm_mday, separators.date, tm.tm_year + 1900, tm.tm_hour,
                  separators.time, tm.tm_min, separators.time, tm.tm_sec);
    std::string line = text;
    if (record.temperature)
        line += WithSeparator(RawToTemperature(*record.temperature, data.fahrenheit),
                              separators.decimal);
    if (record.humidity) {
        // The date already ends in a tab, so another is needed only between two readings.
        if (record.temperature) line += '\t';
        line += std::to_string(*record.humidity);
    }
    return line + "\r\n";
}

namespace {

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code error;
    // This also recognizes links to the same file, but it fails when the target does not exist
    // yet; the normalized paths are compared then.
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto canonical = [](const std::string& path) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(path, ignored);
    };
    return canonical(a) == canonical(b);
}

bool Convert(const std::string& source, const std::string& target, DialuxHeader& header,
             AppletUi& ui, ExportStatus& status, ExportChart* chart,
             const ExportSeparators& separators) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        ui.ShowError("Error reading file " + source);
        return false;
    }
    in.close();
    status.ShowText("Reading data file", false);
    ExportData data;
    if (const std::string error = ReadExportData(image, header, data); !error.empty()) {
        ui.ShowError(error);
        return false;
    }
    // Checked before anything is written, since the finished text would replace the logger's data.
    if (SamePath(source, target)) {
        ui.ShowError("Error opening file " + target +
                     "\r\nThe data file cannot be its own export.");
        return false;
    }
    status.ShowText("Converting", false);
    // The chart starts afresh only for a file with temperatures: another file's chart is
    // neither fed nor shown.
    if (!data.temperature) chart = nullptr;
    if (chart)
        chart->ResetChart(std::filesystem::path(source).filename().string(),
                          data.fahrenheit ? "Degrees, F" : "Degrees, C", "Relative Humidity, %");
    std::string text = ExportHeading(data);
    for (const ExportRecord& record : data.records) {
        text += ExportLine(data, record, separators);
        if (!chart) continue;
        const platform::CalTime time = data.WallTime(record);
        // The plotted number is parsed from the same text as the exported column, before its
        // decimal separator is replaced, so both carry the same rounding.
        if (record.temperature)
            chart->AddPoint(std::stod(RawToTemperature(*record.temperature, data.fahrenheit)),
                            time);
        if (record.humidity) chart->AddHumidityPoint(*record.humidity, time);
    }
    int error = 0;
    if (!platform::WriteFileAtomically(target, reinterpret_cast<const std::uint8_t*>(text.data()),
                                       text.size(), &error)) {
        ui.ShowError(
            (CouldNotCreateFile(error) ? "Error opening file " : "Error writing to file ") +
            target);
        return false;
    }
    status.ShowText("Data successfully exported", true);
    // The chart appears only after the user has closed the success message.
    status.WaitUntilClosed();
    if (chart) chart->ShowChart();
    return true;
}

}  // namespace

bool ConvertDataFileToText(const std::string& source, const std::string& target,
                           DialuxHeader& header, AppletUi& ui, ExportStatus& status,
                           ExportChart* chart, const ExportSeparators& separators) {
    const bool ok = Convert(source, target, header, ui, status, chart, separators);
    status.HideWindow();
    return ok;
}

}  // namespace pallix::applets::dialux
