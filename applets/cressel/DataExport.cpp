/*
 * Turns a logger's packed 12-bit samples into text lines stamped with launch site time.
 * ConvertDataFileToText reads the whole file and checks its header, then ExportDataAsText has
 * FindExportRange locate the samples and walks them slot by slot through DecodeSample. Positions
 * are bit addresses throughout, because a slot need not begin on a byte boundary. The lines gather
 * in memory and go to the target only after the whole export has succeeded.
 */
#include "applets/cressel/DataExport.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "applets/common/Utilities.h"
#include "applets/cressel/LoggerFunctions.h"
#include "datamodel/TagStream.h"
#include "platform/FileIO.h"

namespace pallix::applets {

namespace {

constexpr std::uint64_t kSampleBits = 12;
constexpr std::int64_t kSecondsPerDay = 86400;

bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Compares the files themselves, so a link to the source counts as the source. With ec given,
    // a target that does not exist yields false here instead of an exception.
    if (fs::equivalent(a, b, ec)) return true;
    // A target not there yet may still name the source by another spelling.
    const fs::path ca = fs::weakly_canonical(a, ec);
    // A path that cannot be resolved leaves only the comparison of the two spellings.
    if (ec) return a == b;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return ec ? a == b : ca == cb;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The target's text, fed to the chart and the message loop as the lines go; written whole
// at the end, so that a failed export leaves no half-written file.
class TextSink : public ExportSink {
  public:
    TextSink(std::string path, std::string title, ExportWindows& windows)
        : path_(std::move(path)), title_(std::move(title)), windows_(windows) {}
    bool WriteLine(const std::string& line) override {
        windows_.ProcessMessages();
        text_ += line;
        // Appending to memory has no write error to report; a disk error shows up only when
        // ConvertDataFileToText writes the target.
        return true;
    }
    void ResetChart(const std::string& axisTitle) override {
        windows_.ResetChart(title_, axisTitle);
    }
    void AddPoint(double days, double degrees) override { windows_.AddPoint(days, degrees); }
    std::string Path() const override { return path_; }
    const std::string& Text() const { return text_; }

  private:
    std::string path_;
    std::string title_;
    // Held by reference: the windows must outlive the sink.
    ExportWindows& windows_;
    std::string text_;
};

// The whole file; false on a read error.
bool ReadWhole(std::FILE* file, std::string& data) {
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(file);
}

}  // namespace

// Gathers the two or three bytes the slot touches, highest first, then shifts the sample down to
// the bottom. With bytes 12 34 56 (hex), bit 12 touches bytes 1 and 2: the window is 0x3456, the
// shift is 16 - 4 - 12 = 0, and the low 12 bits are 0x456, returned as 0x4560. Bit 0 gives 0x1230.
std::optional<std::uint16_t> DecodeSample(std::string_view data, std::uint64_t bit) {
    const std::uint64_t firstByte = bit / 8;
    const std::uint64_t lastByte = (bit + kSampleBits - 1) / 8;
    if (lastByte >= data.size()) return std::nullopt;
    std::uint32_t window = 0;
    for (std::uint64_t i = firstByte; i <= lastByte; ++i)
        window = window << 8 | static_cast<std::uint8_t>(data[i]);
    const std::uint64_t width = (lastByte - firstByte + 1) * 8;
    const auto sample = static_cast<std::uint16_t>((window >> (width - bit % 8 - kSampleBits)) &
                                                   ((1u << kSampleBits) - 1));
    // Left-aligned, so that twelve set bits compare equal to kEndOfData and RawToTemperature gets
    // the form it divides by 16.
    return static_cast<std::uint16_t>(sample << 4);
}

std::optional<ExportRange> FindExportRange(const LoggerHeader& header, std::string_view data,
                                           std::string& why) {
    const HeaderFields fields = header.Fields();
    const std::uint32_t pointer = header.GetHeaderLong(header.FindTag(kTagDataStart));
    ExportRange range;
    // The pointer holds a byte address above its low byte and a bit offset in its lowest three
    // bits. 0x19004 is byte 400, bit 4, thus bit address 3204.
    range.dataStart = std::uint64_t{pointer / 256} * 8 + pointer % 8;
    range.interval = fields.intervalSeconds;
    range.wrapped = fields.wrapCount != 0;
    const std::uint64_t memoryBits = std::uint64_t{header.FMemorySize} * 8;
    // A wrapping logger fills only whole slots and goes on at the data start.
    const std::uint64_t slots =
        memoryBits > range.dataStart ? (memoryBits - range.dataStart) / kSampleBits : 0;
    // For 32768 bytes of memory and a start at bit 3200, 258944 bits remain. They hold 21578 whole
    // slots, so the area ends at 262136 and the last 8 bits stay unused.
    range.areaEnd = range.dataStart + slots * kSampleBits;

    // An unwrapped memory of unknown size is read to the end of the file.
    const bool toFileEnd = slots == 0 && !range.wrapped;
    std::optional<std::uint64_t> terminator;
    std::uint64_t p = range.dataStart;
    // On leaving the loop, p is the terminator's slot, the end of the area, or the first slot the
    // data does not wholly contain. The unwrapped case below takes it as the end of the samples.
    for (; toFileEnd || p < range.areaEnd; p += kSampleBits) {
        const auto sample = DecodeSample(data, p);
        if (!sample) break;
        if (*sample == kEndOfData) {
            terminator = p;
            break;
        }
    }
    if (!range.wrapped) {
        range.first = range.dataStart;
        range.end = p;
        range.firstTime = fields.startTime;
        range.count = static_cast<std::size_t>((p - range.dataStart) / kSampleBits);
        return range;
    }
    if (!terminator) {
        why = kNoTerminatorText;
        return std::nullopt;
    }
    range.end = *terminator;
    const std::uint64_t afterTerminator = *terminator + kSampleBits;
    // The slot after the terminator is the next to be overwritten, so it holds the oldest sample.
    // When the terminator sits in the last slot, the oldest is back at the data start.
    range.first = afterTerminator >= range.areaEnd ? range.dataStart : afterTerminator;
    // The slot after the terminator held sample (W - 1) x slots + its index, counted from
    // the first sample of the launch, even when that slot is past the end and the oldest
    // sample kept is the one at the data start.
    const std::uint64_t index = (std::uint64_t{fields.wrapCount} - 1) * slots +
                                (afterTerminator - range.dataStart) / kSampleBits;
    // With 100 slots, one wrap and the terminator in slot 40, the oldest sample is in slot 41 and
    // has index 0 x 100 + 41 = 41. At a 60 second interval it was taken 2460 seconds after the
    // start.
    range.firstTime = fields.startTime + static_cast<std::int64_t>(index) * range.interval;
    // The terminator was found inside the area, so slots is at least 1 here; its own slot holds no
    // sample.
    range.count = static_cast<std::size_t>(slots - 1);
    return range;
}

std::string ExportTitleLine(bool fahrenheit) {
    return fahrenheit ? "Date_Time\tTemp_(F)\r\n" : "Date_Time\tTemp_(C)\r\n";
}

std::string ExportSampleLine(std::int64_t localLoggerSeconds, std::uint16_t raw, bool fahrenheit,
                             const ExportSeparators& separators) {
    const auto t = static_cast<std::time_t>(TagTimeEpoch + localLoggerSeconds);
    std::tm tm{};
    // The launch site's offset is already in the seconds, so they are split as UTC; a local
    // conversion would shift them twice.
    gmtime_r(&t, &tm);
    std::string value = CresselSession::RawToTemperatureText(raw, fahrenheit);
    for (char& c : value)
        if (c == '.') c = separators.decimal;
    char line[96];
    std::snprintf(line, sizeof line, "%d%c%02d%c%04d %02d%c%02d%c%02d\t%s\r\n", tm.tm_mon + 1,
                  separators.date, tm.tm_mday, separators.date, tm.tm_year + 1900, tm.tm_hour,
                  separators.time, tm.tm_min, separators.time, tm.tm_sec, value.c_str());
    return line;
}

double ExportChartDays(std::int64_t localLoggerSeconds) {
    // The cast keeps the fraction of the day: noon adds 43200 / 86400 = 0.5.
    return kLoggerEpochDays + static_cast<double>(localLoggerSeconds) / kSecondsPerDay;
}

ExportResult ExportDataAsText(const LoggerHeader& header, std::string_view data, bool fahrenheit,
                              ExportSink& sink, const ExportSeparators& separators) {
    ExportResult result;
    const auto range = FindExportRange(header, data, result.error);
    if (!range) return result;
    const auto writeFailed = [&] {
        result.error = kErrorWritingFile + sink.Path();
        return result;
    };
    // The title line goes first, so a sink that fails at once leaves the chart as it was.
    if (!sink.WriteLine(ExportTitleLine(fahrenheit))) return writeFailed();
    sink.ResetChart(fahrenheit ? "Degrees, F" : "Degrees, C");

    // firstTime is UTC, so the offset is added once here and the interval carries it along. An
    // offset of -300 minutes gives -18000 seconds.
    const std::int64_t offset = std::int64_t{header.Fields().utcOffsetMinutes} * 60;
    std::int64_t time = range->firstTime + offset;
    std::uint64_t p = range->first;
    // The terminator bounds a wrapped memory's ring, the count any memory.
    for (std::size_t i = 0; i < range->count && p != range->end; ++i) {
        const auto sample = DecodeSample(data, p);
        if (!sample || *sample == kEndOfData) break;
        p += kSampleBits;
        // The area is a whole number of slots, so stepping past the last one lands exactly on
        // areaEnd, and the walk goes on at the data start.
        if (range->wrapped && p >= range->areaEnd) p = range->dataStart;
        if (!sink.WriteLine(ExportSampleLine(time, *sample, fahrenheit, separators)))
            return writeFailed();
        // Reached only once the line is written, so the chart and the sample count never run ahead
        // of the text.
        sink.AddPoint(ExportChartDays(time), CresselSession::RawToTemperature(*sample, fahrenheit));
        ++result.samples;
        time += range->interval;
    }
    result.ok = true;
    return result;
}

ExportResult ConvertDataFileToText(const std::string& source, const std::string& target,
                                   bool fahrenheit, ExportWindows& windows,
                                   const ExportSeparators& separators) {
    ExportResult result;
    std::string data;
    {
        // The inner scope closes the source before the conversion begins.
        const File file(std::fopen(source.c_str(), "rb"));
        if (!file) return result;
        if (!ReadWhole(file.get(), data)) {
            result.error = kErrorReadingFile + source;
            return result;
        }
    }
    windows.ShowProgress(kReadingDataFile);
    LoggerHeader header;
    // A file shorter than the header gives a shorter string here, which IsHeaderValid then judges.
    header.FHeader = data.substr(0, kHeaderSize);
    windows.ProcessMessages();
    if (!header.IsHeaderValid()) {
        result.error = kHeaderCorruptedText;
        return result;
    }
    header.UpdateDerivedFields();
    // Called before the part number check, so the windows receive the header even of a file the
    // export then refuses.
    windows.HeaderLoaded(header, data);
    if (header.Fields().partNumber != kCresselPartNumber) {
        result.error = kNotCresselText;
        return result;
    }

    if (SameFile(source, target)) {
        result.error = kExportOntoSource + target;
        return result;
    }
    windows.ShowProgress(kConverting);
    TextSink sink(target, std::filesystem::path(source).filename().string(), windows);
    result = ExportDataAsText(header, data, fahrenheit, sink, separators);
    if (!result.ok) return result;
    int error = 0;
    if (!platform::WriteFileAtomically(target,
                                       reinterpret_cast<const std::uint8_t*>(sink.Text().data()),
                                       sink.Text().size(), &error)) {
        // ExportDataAsText had already set ok, so a failed write has to take it back.
        result.ok = false;
        result.error = (CouldNotCreateFile(error) ? kErrorOpeningFile : kErrorWritingFile) + target;
    }
    return result;
}

}  // namespace pallix::applets
