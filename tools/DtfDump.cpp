/*
 * Turns the bytes of a data file into a plain text report. DumpImage parses the bytes into a
 * CLoggerDatafile, prints the facts common to the families, then tests the concrete type of the
 * parsed image to pick the printer with the family's own settings and sample table. Those printers
 * hand their table rows to DumpRows as a lambda, which decides what indexes are shown. The
 * description tree comes last. Nothing is kept between calls, and the printers rely on a
 * successful parse, because they read the image that the datafile object owns.
 */
#include "tools/DtfDump.h"

#include <cstdio>
#include <ctime>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LoggerDatafile.h"
#include "datamodel/LoggerFamilies.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/NAryTree.h"
#include "datamodel/SeriesHeritageText.h"
#include "datamodel/TaggedFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoPlusFile.h"

namespace pallix::tools {

namespace {

// Recognition may yield no family, so null is turned into a word that can be printed.
const char* FamilyName(const LoggerFamily* family) { return family ? family->label : "unknown"; }

// strftime has no fractions of a second, so the half flag is appended as text: 08:00:00 with half
// set prints as 08:00:00.5. A time that cannot be converted gives a bare "?" without the suffix.
std::string LocalText(CalTime t, std::uint8_t half) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return "?";
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(text) + (half ? ".5" : ".0");
}

// The argument counts half-seconds, not seconds: 1200 is ten minutes and prints as "0d
// 00:10:00.0", while 1201 ends in ".5". The value is narrowed to 32 bits before it is decoded.
std::string DurationText(std::uint64_t halfSeconds) {
    const auto d = LoggerFile::DecodeDuration(static_cast<std::uint32_t>(halfSeconds));
    char text[64];
    std::snprintf(text, sizeof text, "%ud %02u:%02u:%02u.%c", d.days, d.hours, d.minutes, d.seconds,
                  d.half ? '5' : '0');
    return text;
}

// What every family answers through the common image interface.
void DumpCommon(CLoggerDatafile& file, std::ostream& out) {
    // The image belongs to the datafile object, so this reference is good only while that object
    // lives and after SetFromBytes has succeeded.
    LoggerFile& image = *file.GetLoggerFile();
    out << "family: " << file.GetModelName() << " (type " << image.GetLoggerType() << ")\n"
        << "version: " << image.GetVersion() << "\n"
        << "model: " << image.GetModelName() << "\n"
        << "serial: " << image.GetSerialNumber() << "\n"
        << "description: " << image.GetDescription() << "\n"
        << "deployment: " << file.GetDeployment() << "\n"
        << "memory size: " << image.GetMemorySize() << "\n"
        << "capacity: " << image.GetSampleCapacity() << "\n"
        << "wrap-around: " << (image.IsWrapEnabled() ? "on" : "off") << "\n"
        << "wrap count: " << image.GetWrapCount() << "\n"
        << "launch: " << LocalText(image.GetLaunchTime(), 0) << "\n"
        << "end position: " << image.GetWrapIndex() << "\n"
        << "image length: " << image.GetImageLength() << "\n"
        << "samples: " << image.GetSampleCount() << "\n";
}

// Lists samples, or only edgeRows at each end.
template <typename Row>
void DumpRows(std::uint32_t count, std::uint32_t edgeRows, std::ostream& out, Row row) {
    // With edgeRows 0 the first test below fails at once and the whole range is listed.
    for (std::uint32_t i = 0; i < count; ++i) {
        // The middle is cut only when the two ends do not meet. With 10 samples and edgeRows 3,
        // rows 0 to 2 print, then "..." and a jump to 7, then rows 7 to 9. With 6 samples nothing
        // is left out, so no dots appear. The jump lands beyond edgeRows, so the cut happens once.
        if (edgeRows && i == edgeRows && count > 2 * edgeRows) {
            out << "...\n";
            i = count - edgeRows;
        }
        // Runs after the jump too; otherwise the first row of the tail would be lost.
        row(i);
    }
}

void DumpStd(StdLoggerFile& image, std::uint32_t edgeRows, std::ostream& out) {
    out << "wrapped: " << (image.IsWrapped() ? "yes" : "no") << "\n"
        << "skipped samples: " << image.GetSkippedSamples() << "\n"
        << "interval: " << DurationText(image.GetInterval()) << " (" << image.GetInterval()
        << " half-seconds)\n"
        << "multiple sampling: " << int{image.GetMultipleSampling()} << "\n"
        << "unit choice: " << int{image.GetUnitChoice()} << "\n";
    // The extra lines appear only when the image is really a LurkitFile; other classic images go
    // straight on to the channels.
    if (auto* lurkit = dynamic_cast<LurkitFile*>(&image)) {
        out << "start delay: " << DurationText(lurkit->GetStartDelay()) << "\n"
            << "alarm high: " << int{lurkit->GetAlarmHigh()} << "\n"
            << "alarm low: " << int{lurkit->GetAlarmLow()} << "\n";
    }
    out << "channels: " << image.GetChannelCount() << "\n";
    // Labels are listed up to the first empty one, not up to the channel count, so this list can
    // differ in length from the table's columns. The bound is tested first to keep the index in
    // range.
    for (int c = 0; c < kMaxChannels && image.GetChannelInfo(c).label[0]; ++c)
        out << "label " << c << ": " << image.GetChannelInfo(c).label << "\n";
    // The header's columns must stay in step with the row lambda below: index, time, raw, then one
    // for each counted channel.
    out << "index\ttime\traw";
    for (int c = 0; c < image.GetChannelCount(); ++c) out << "\t" << image.GetChannelInfo(c).label;
    out << "\n";
    DumpRows(image.GetSampleCount(), edgeRows, out, [&](std::uint32_t i) {
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        // A sample is one stored byte, and the channels are different conversions of that same
        // byte. The int{} on output makes the stream print a number instead of a character.
        const std::uint8_t raw = image.GetRawSample(i);
        out << i << "\t" << LocalText(t, half) << "\t" << int{raw};
        for (int c = 0; c < image.GetChannelCount(); ++c) out << "\t" << image.FormatRaw(c, raw);
        out << "\n";
    });
}

void DumpTimeStamp(TimeStampFile& image, std::uint32_t edgeRows, std::ostream& out) {
    out << "wrapped: " << (image.IsWrapped() ? "yes" : "no") << "\n"
        << "skipped samples: " << image.GetSkippedSamples() << "\n"
        << "start delay: " << DurationText(image.GetStartDelay()) << "\n"
        << "stealth mode: " << (image.IsStealthMode() ? "on" : "off") << "\n";
    if (auto* state = dynamic_cast<TimeStampStateFile*>(&image)) {
        out << "open text: " << state->GetOpenText() << "\n"
            << "close text: " << state->GetCloseText() << "\n";
    }
    if (auto* event = dynamic_cast<TimeStampEventFile*>(&image)) {
        out << "event name: " << event->GetEventName() << "\n"
            << "event value: " << event->GetEventValue() << "\n"
            << "lockout: " << DurationText(event->GetLockout()) << "\n";
    }
    out << "index\ttime\tstate\tcount\n";
    // The lambda captures by reference, which works because DumpRows calls it before returning and
    // does not keep it.
    DumpRows(image.GetSampleCount(), edgeRows, out, [&](std::uint32_t i) {
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        out << i << "\t" << LocalText(t, half) << "\t" << image.GetStateFlag(i) << "\t"
            << image.GetCumulativeCount(i) << "\n";
    });
}

void DumpPlus(VexoPlusFile& image, std::uint32_t edgeRows, std::ostream& out) {
    out << "wrapped: " << (image.IsWrapped() ? "yes" : "no") << "\n"
        << "skipped samples: " << image.GetSkippedSamples() << "\n"
        << "interval: " << DurationText(image.GetInterval()) << " (" << image.GetInterval()
        << " half-seconds)\n"
        << "start delay: " << DurationText(image.GetStartDelay()) << "\n"
        << "record length: " << image.GetRecordLength() << "\n";
    // Ports are numbered from 0 in the calls and from 1 in the text; the choice and channel
    // numbers below are shifted the same way.
    for (int p = 0; p < VexoPlusFile::kPortCount; ++p) {
        out << "port " << p + 1 << ": " << (image.IsPortPresent(p) ? "present" : "absent") << ", "
            << (image.IsPortLogged(p) ? "logged" : "not logged") << ", "
            << image.GetChannelChoiceName(p, image.GetChannelChoice(p));
        // The choice number and sensor code are printed only for ports that offer a choice of
        // sensor.
        if (image.HasSensorChoice(p)) {
            out << " (choice " << image.GetChannelChoice(p) + 1 << " of "
                << image.GetChannelChoiceCount(p) << ", code " << int{image.GetSensorCode(p)}
                << ")";
        }
        out << "\n";
    }
    const int count = image.GetMeasurementCount();
    out << "measurements: " << count << "\n";
    for (int m = 0; m < count; ++m) {
        out << "measurement " << m << ": " << image.GetMeasurementName(m) << " ("
            << image.GetMeasurementUnits(m) << ") ports";
        for (int c = 0; c < image.GetChannelSlotCount(); ++c)
            if (image.MeasurementUsesChannel(m, c)) out << " " << c + 1;
        out << (image.IsMeasurementAvailable(m) ? "" : ", internal") << "\n";
    }
    out << "index\ttime\tbytes";
    for (int m = 0; m < count; ++m) out << "\t" << image.GetMeasurementName(m);
    out << "\n";
    DumpRows(image.GetSampleCount(), edgeRows, out, [&](std::uint32_t i) {
        CalTime t;
        std::uint8_t half;
        image.GetSampleTime(i, t, half);
        // The record's slots are fetched once and then serve both the raw bytes column and the
        // measurements, which pick their inputs from the same set.
        const VexoPlusFile::SlotBytes slots = image.GetSlotBytes(i);
        out << i << "\t" << LocalText(t, half) << "\t";
        for (std::size_t c = 0; c < slots.size(); ++c) out << (c ? " " : "") << int{slots[c]};
        for (int m = 0; m < count; ++m) {
            // An empty result is written as "missing", so that the column is still filled and the
            // row lines up with its header.
            const std::string text = image.FormatInputs(m, slots);
            out << "\t" << (text.empty() ? "missing" : text);
        }
        out << "\n";
    });
}

// Unlike the other families, the interval here is printed in plain seconds, and the first sample
// time as the stored number, not as a date. A nonzero open warning belongs to an image that was
// still accepted, so it is added to the user area line and the dump goes on.
void DumpTagged(TaggedFile& image, std::uint32_t edgeRows, std::ostream& out) {
    out << "serial text: " << image.GetSerialText() << "\n"
        << "product: " << image.GetProductName() << "\n"
        << "part number: " << image.GetPartNumber() << "\n"
        << "interval: " << image.GetInterval() << " s\n"
        << "first sample: " << image.GetFirstSampleTime() << " (tag time)\n"
        << "launch zone: " << image.GetTimeOffsetMinutes() << " min, local bias "
        << image.GetLocalBiasMinutes() << " min\n"
        << "data start: " << image.GetDataStart() << "\n"
        << "user area: " << image.GetUserAreaStart() << " to " << image.GetUserAreaEnd()
        << (image.GetOpenWarning() ? ", error " + std::to_string(image.GetOpenWarning()) : "")
        << "\n";
    for (const SensorLoc& loc : image.GetSensorLocs())
        out << "location " << loc.serialNumber << "-" << loc.channel << ": " << loc.location
            << "\n";
    out << "notes: " << image.GetUserNotes() << "\n";
    out << "sensors: " << image.GetSensorCount() << "\n";
    for (int s = 0; s < image.GetSensorCount(); ++s) {
        const LXLite& sensor = image.GetSensorItems()[s];
        out << "sensor " << s << ": " << sensor.GetProperty() << " (" << sensor.GetUnit() << ") "
            << sensor.GetBitWidth() << " bits at " << sensor.GetBitOffset() << ", #"
            << sensor.GetIdentifier() << "\n";
    }
    const int count = image.GetMeasurementCount();
    out << "measurements: " << count << "\n";
    for (int m = 0; m < count; ++m)
        out << "measurement " << m << ": " << image.GetMeasurementName(m) << " ("
            << image.GetMeasurementUnit(m) << ")\n";
    out << "index\ttime\traw";
    for (int m = 0; m < count; ++m) out << "\t" << image.GetMeasurementName(m);
    out << "\n";
    DumpRows(image.GetSampleCount(), edgeRows, out, [&](std::uint32_t i) {
        out << i << "\t" << LocalText(image.GetSampleLocalTime(i), 0) << "\t";
        // The sensors' raw values share one column, parted by spaces, so the tabs still match the
        // header however many sensors there are.
        for (int s = 0; s < image.GetSensorCount(); ++s)
            out << (s ? " " : "") << image.GetSensorRaw(i, s);
        for (int m = 0; m < count; ++m) out << "\t" << image.GetMeasurementValue(i, m);
        out << "\n";
    });
}

}  // namespace

int DumpImage(std::vector<std::uint8_t> bytes, std::ostream& out, std::uint32_t edgeRows) {
    // Recognition is asked for separately, before parsing, so that a refused image can still be
    // reported with the family it seemed to be.
    const LoggerFamily* family = CLoggerDatafile::Recognize(bytes);
    CLoggerDatafile file;
    if (!file.SetFromBytes(bytes)) {
        out << "recognised as: " << FamilyName(family) << "\n"
            << "error: refused with code " << file.GetParseError() << "\n";
        // The caller takes 0 as success, so a refusal that left no parse code returns
        // kDatafileCorrupt instead.
        return file.GetParseError() ? file.GetParseError() : kDatafileCorrupt;
    }
    DumpCommon(file, out);
    LoggerFile& image = *file.GetLoggerFile();
    // The image's type decides which table is printed. An image matching none of the four casts
    // still gets the common facts and the description tree.
    if (auto* classic = dynamic_cast<StdLoggerFile*>(&image)) DumpStd(*classic, edgeRows, out);
    if (auto* stamps = dynamic_cast<TimeStampFile*>(&image)) DumpTimeStamp(*stamps, edgeRows, out);
    if (auto* plus = dynamic_cast<VexoPlusFile*>(&image)) DumpPlus(*plus, edgeRows, out);
    if (auto* tagged = dynamic_cast<TaggedFile*>(&image)) DumpTagged(*tagged, edgeRows, out);

    // The tree starts as a root with default data; BuildHeritageTree has to fill it from the image
    // before DescribeTree can turn it into text.
    CNAryNode root(CSeriesHeritageData{});
    BuildHeritageTree(root, image, 0);
    out << "description tree:\n" << DescribeTree(root);
    return 0;
}

}  // namespace pallix::tools
