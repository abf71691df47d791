/*
 * Prints a logger memory image as text. DumpImage reads the type from the header, picks the
 * matching parser class and lets it parse the bytes; only when that gives 0 does DumpStd write the
 * header fields and a tab-separated row for each sample shown. Failures go to the same stream as
 * one error line, and their code is the return value.
 */
#include "tests/tools/DtfDump.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "datamodel/LurkitFile.h"
#include "datamodel/VexoFile.h"

namespace pallix::tools {

namespace {

// CalTime has whole seconds here, so the half second comes separately and is appended as .0 or .5.
// A time that cannot be converted shows as a question mark.
std::string LocalText(CalTime t, std::uint8_t half) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return "?";
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(text) + (half ? ".5" : ".0");
}

// The count has to fit in 32 bits, since DecodeDuration is given no more than that.
std::string DurationText(std::uint64_t halfSeconds) {
    const auto d = LoggerFile::DecodeDuration(static_cast<std::uint32_t>(halfSeconds));
    char text[64];
    std::snprintf(text, sizeof text, "%ud %02u:%02u:%02u.%c", d.days, d.hours, d.minutes, d.seconds,
                  d.half ? '5' : '0');
    return text;
}

void DumpStd(StdLoggerFile& image, const char* family, std::uint32_t edgeRows, std::ostream& out) {
    out << "family: " << family << " (type " << image.GetLoggerType() << ")\n"
        << "version: " << image.GetVersion() << "\n"
        << "model: " << image.GetModelName() << "\n"
        << "serial: " << image.GetSerialNumber() << "\n"
        << "description: " << image.GetDescription() << "\n"
        << "memory size: " << image.GetMemorySize() << "\n"
        << "capacity: " << image.GetSampleCapacity() << "\n"
        << "wrap-around: " << (image.IsWrapEnabled() ? "on" : "off") << "\n"
        << "wrap count: " << image.GetWrapCount() << "\n"
        << "wrapped: " << (image.IsWrapped() ? "yes" : "no") << "\n"
        << "skipped samples: " << image.GetSkippedSamples() << "\n"
        << "interval: " << DurationText(image.GetInterval()) << " (" << image.GetInterval()
        << " half-seconds)\n"
        << "multiple sampling: " << int{image.GetMultipleSampling()} << "\n"
        << "unit choice: " << int{image.GetUnitChoice()} << "\n"
        << "launch: " << LocalText(image.GetLaunchTime(), 0) << "\n";
    // The cast gives null for an image that is not a LurkitFile, and the three lines are then left
    // out.
    if (auto* lurkit = dynamic_cast<LurkitFile*>(&image)) {
        out << "start delay: " << DurationText(lurkit->GetStartDelay()) << "\n"
            << "alarm high: " << int{lurkit->GetAlarmHigh()} << "\n"
            << "alarm low: " << int{lurkit->GetAlarmLow()} << "\n";
    }
    out << "end position: " << image.GetWrapIndex() << "\n"
        << "image length: " << image.GetImageLength() << "\n"
        << "samples: " << image.GetSampleCount() << "\n"
        << "channels: " << image.GetChannelCount() << "\n";
    // Stops at the first empty label, not at the channel count, so it can list a different number
    // of labels than the table has columns. The bound is tested first to keep the index below
    // kMaxChannels.
    for (int c = 0; c < kMaxChannels && image.GetChannelInfo(c).label[0]; ++c)
        out << "label " << c << ": " << image.GetChannelInfo(c).label << "\n";
    out << "index\ttime\traw";
    for (int c = 0; c < image.GetChannelCount(); ++c) out << "\t" << image.GetChannelInfo(c).label;
    out << "\n";
    const std::uint32_t count = image.GetSampleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Zero edgeRows prints every row. With edgeRows 3 and 10 samples, rows 0 to 2 are followed
        // by the dots and then rows 7 to 9, as the jump falls through to print row 7 in the same
        // pass. With 6 samples nothing would be left out, so there is no gap.
        if (edgeRows && i == edgeRows && count > 2 * edgeRows) {
            out << "...\n";
            i = count - edgeRows;
        }
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        const std::uint8_t raw = image.GetRawSample(i);
        // Converted to int because the stream would write a uint8_t as a character.
        out << i << "\t" << LocalText(t, half) << "\t" << int{raw};
        for (int c = 0; c < image.GetChannelCount(); ++c) out << "\t" << image.FormatRaw(c, raw);
        out << "\n";
    }
}

}  // namespace

int DumpImage(std::vector<std::uint8_t> bytes, std::ostream& out, std::uint32_t edgeRows) {
    std::uint16_t type = 0, version = 0;
    // The type must be known before an image object can be created, so it is read from the raw
    // bytes first.
    if (!LoggerFile::GetHeaderTypeAndVersion(bytes.data(), bytes.size(), type, version)) {
        out << "error: " << bytes.size() << " bytes are too few for a header\n";
        return 26;
    }
    std::unique_ptr<StdLoggerFile> image;
    const char* family = "";
    if (type == VexoFile::kType) {
        image = std::make_unique<VexoFile>();
        family = "Vexo";
    } else if (LurkitFile::IsLurkitType(type)) {
        image = std::make_unique<LurkitFile>();
        family = "Lurkit";
    } else {
        out << "error: unsupported logger type " << type << " (code 10)\n";
        return 10;
    }
    // A nonzero code from the parser is passed on unchanged, and none of the image's fields are
    // printed.
    const int code = image->ParseImage(bytes);
    if (code != 0) {
        out << "error: " << family << " image refused with code " << code << "\n";
        return code;
    }
    DumpStd(*image, family, edgeRows, out);
    return 0;
}

}  // namespace pallix::tools
