/*
 * Translates between the launch block's packed bytes, a plain record of fields and the values of
 * the launch dialog's sliders. Fields decodes the image in one pass, and BuildLaunchHeader does
 * the reverse, writing the choices into a copy that replaces the header once complete. Alert
 * limits pass through AlertLimits in both directions, where a reserved byte value in the image
 * stands for an absent optional. The derived fields come from the image, so UpdateDerivedFields
 * has to run after the image changes, as ReadHeader and BuildLaunchHeader both do.
 */
#include "applets/dialux/LoggerHeader.h"

#include <algorithm>

#include "applets/common/LoggerTime.h"

namespace pallix::applets::dialux {

namespace {

// These name the ends of the byte range, not the kind of limit: 255 switches off high humidity but
// low temperature, because raw temperature bytes grow as it gets colder.
constexpr std::uint8_t kOffHigh = 255;
constexpr std::uint8_t kOffLow = 0;

std::optional<std::uint8_t> Limit(std::uint8_t byte, std::uint8_t off) {
    return byte == off ? std::nullopt : std::optional(byte);
}

// Clamping comes before the cast, which would otherwise wrap: 256 would become 0, and -1 would
// become 255.
std::uint8_t ClampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// The low limit takes the high byte: low 200 and high 60 give 0xC83C. With both off the word is
// 0xFF00.
std::uint16_t AlertLimits::TemperatureWord() const {
    return static_cast<std::uint16_t>(lowTemperatureRaw.value_or(kOffHigh) << 8 |
                                      highTemperatureRaw.value_or(kOffLow));
}

// Here the high limit takes the high byte, the other way round from temperature: high 80 and low
// 20 give 0x5014.
std::uint16_t AlertLimits::HumidityWord() const {
    return static_cast<std::uint16_t>(highHumidity.value_or(kOffHigh) << 8 |
                                      lowHumidity.value_or(kOffLow));
}

// The values fill the struct by position, so their order must follow the member order in
// AlertLimits; with four members of one type, a swap would still compile.
AlertLimits AlertLimits::FromWords(std::uint16_t temperature, std::uint16_t humidity) {
    return {Limit(static_cast<std::uint8_t>(temperature >> 8), kOffHigh),
            Limit(static_cast<std::uint8_t>(temperature), kOffLow),
            Limit(static_cast<std::uint8_t>(humidity >> 8), kOffHigh),
            Limit(static_cast<std::uint8_t>(humidity), kOffLow)};
}

RangeTrackValues HumidityTrackValues(const AlertLimits& limits, int maximum) {
    return {limits.highHumidity ? int{*limits.highHumidity} : maximum,
            limits.lowHumidity.value_or(kOffLow)};
}

// Negating the raw bytes makes the slider rise with temperature: a high limit of 60 sits at -60,
// to the right of a low limit of 200 at -200.
RangeTrackValues TemperatureTrackValues(const AlertLimits& limits, int minimum, int maximum) {
    return {limits.highTemperatureRaw ? -int{*limits.highTemperatureRaw} : maximum,
            limits.lowTemperatureRaw ? -int{*limits.lowTemperatureRaw} : minimum};
}

// With a maximum of 100, a high thumb at 80 stores 80 and one at 100 switches the limit off. A low
// thumb at 0 is off because 0 is that limit's reserved byte.
void SetHumidityLimits(AlertLimits& limits, RangeTrackValues track, int maximum) {
    limits.highHumidity =
        track.valueA < maximum ? Limit(ClampByte(track.valueA), kOffHigh) : std::nullopt;
    limits.lowHumidity = Limit(static_cast<std::uint8_t>(track.valueB & 0xFF), kOffLow);
}

// Undoes TemperatureTrackValues: thumbs at -60 and -200 store 60 and 200. The end of the slider is
// tested before clamping, so a thumb there means off whatever byte it would give. A value clamped
// to its reserved byte, such as -300 to 255 for the low limit, is off as well.
void SetTemperatureLimits(AlertLimits& limits, RangeTrackValues track, int minimum, int maximum) {
    limits.highTemperatureRaw =
        track.valueA < maximum ? Limit(ClampByte(-track.valueA), kOffLow) : std::nullopt;
    limits.lowTemperatureRaw =
        track.valueB > minimum ? Limit(ClampByte(-track.valueB), kOffHigh) : std::nullopt;
}

// 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds.
HoursMinutesSeconds SplitSeconds(unsigned seconds) {
    return {seconds / 3600, seconds % 3600 / 60, seconds % 60};
}

// Asks for all 78 bytes from offset 0; a negative position means that they do not fit in the tag.
bool DialuxHeader::HasLaunchBlock() const { return LaunchFieldPos(0, LaunchBlock::kSize) >= 0; }

void DialuxHeader::UpdateDerivedFields() {
    UpdateMemoryFields();
    // Minutes become a fraction of a day: 60 gives about 0.0417 and -300 about -0.2083. The
    // divisor must stay a floating-point number, or offsets under a day would become 0.
    FLoggerUtcOffset = Fields().utcOffsetMinutes / 1440.0;
}

DialuxHeaderFields DialuxHeader::Fields() const {
    // Each reader asks for a position with its own field's width, so a short block still yields
    // the fields that fit.
    const auto launchByte = [&](int n) { return GetHeaderByte(LaunchFieldPos(n, 1)); };
    const auto launchWord = [&](int n) {
        // Words are read as signed; without the cast an interval of 40000 seconds would come out
        // as -25536.
        return static_cast<std::uint16_t>(GetHeaderWord(LaunchFieldPos(n, 2)));
    };
    const auto launchLong = [&](int n) { return GetHeaderLong(LaunchFieldPos(n, 4)); };
    using B = LaunchBlock;
    DialuxHeaderFields f;
    f.productName = GetTagString(kTagProductName);
    f.description = GetTagString(kTagDescription);
    f.partNumber = GetTagString(kTagPartNumber);
    f.serialNumber = GetHeaderLong(FindTag(kTagSerialNumber));
    f.deploymentNumber = GetHeaderWord(FindTag(kTagDeployment));
    f.launchDescription =
        GetHeaderString(LaunchFieldPos(B::kDescription, B::kDescriptionSize), B::kDescriptionSize);
    f.loadTime = launchLong(B::kLoadTime);
    f.launchTime = launchLong(B::kLaunchTime);
    f.startTime = launchLong(B::kStartTime);
    f.intervalSeconds = launchWord(B::kInterval);
    f.wrap = launchByte(B::kWrap) != 0;
    f.temperature = launchByte(B::kTemperature) != 0;
    f.humidity = launchByte(B::kHumidity) != 0;
    f.metric = launchByte(B::kMetric) != 0;
    f.normallyClosed = launchByte(B::kNormallyClosed) != 0;
    f.temperatureLimits = launchWord(B::kTemperatureLimits);
    f.humidityLimits = launchWord(B::kHumidityLimits);
    f.limits = AlertLimits::FromWords(f.temperatureLimits, f.humidityLimits);
    f.alertHeldUntilContact = launchByte(B::kAlertHeld) != 0;
    f.alertDelaySeconds = launchWord(B::kAlertDelay);
    f.lowBatteryAlert = launchByte(B::kLowBatteryAlert) != 0;
    f.dataEnd = launchLong(B::kDataEnd);
    f.wrapCount = launchWord(B::kWrapCount);
    // The offset's low 16 bits hold the signed minutes.
    f.utcOffsetMinutes = GetHeaderWord(LaunchFieldPos(B::kUtcOffset + 2, 2));
    return f;
}

bool DialuxHeader::IsDialuxPartNumber() const {
    const std::string part = GetTagString(kTagPartNumber);
    // Compares text, not pointers, because part is a std::string. The whole part number must
    // match, and a missing tag reads as empty and matches neither entry.
    return std::find(std::begin(kPartNumbers), std::end(kPartNumbers), part) !=
           std::end(kPartNumbers);
}

bool ReadHeader(LoggerCommands& commands, AppletUi& ui, DialuxHeader& header) {
    if (!ReadHeaderImage(commands, ui, header)) return false;
    header.UpdateDerivedFields();
    return true;
}

bool BuildLaunchHeader(DialuxHeader& header, LoggerCommands& commands,
                       const DialuxLaunchChoices& choices, platform::CalTime utcNow,
                       std::string& why) {
    LaunchTimes times;
    // Must come first: it is given the block size, and a header without a whole launch block is
    // refused here, before the writes below use positions in the block.
    if (!PrepareLaunch(header, LaunchBlock::kSize, commands, choices, utcNow, times, why))
        return false;
    using B = LaunchBlock;
    // All edits go to this copy, so the caller's header changes in a single step at the end.
    DialuxHeader built = header;
    const auto at = [&](int n) { return built.LaunchBlockPos(n); };
    const auto flag = [](bool on) { return static_cast<std::uint8_t>(on ? 1 : 0); };
    built.SetHeaderLong(at(B::kLoadTime), times.now);
    built.SetHeaderLong(at(B::kLaunchTime), 0);
    built.SetHeaderLong(at(B::kStartTime), times.start);
    // The field has 16 bits, so the interval must be at most 65535 seconds, which is 18 hours, 12
    // minutes and 15 seconds.
    built.SetHeaderWord(at(B::kInterval), static_cast<std::uint16_t>(choices.IntervalSeconds));
    built.SetHeaderByte(at(B::kWrap), flag(choices.Wrap));
    built.SetHeaderString(at(B::kDescription), B::kDescriptionSize, choices.Description);
    // The data end starts out equal to the data start, and together with a wrap count of 0 this
    // describes a log without records.
    built.SetHeaderLong(at(B::kDataEnd), built.GetHeaderLong(built.FindTag(kTagDataStart)));
    built.SetHeaderWord(at(B::kWrapCount), 0);
    built.SetHeaderByte(at(B::kMetric), flag(choices.Metric));
    built.SetHeaderByte(at(B::kTemperature), flag(choices.Temperature));
    built.SetHeaderByte(at(B::kHumidity), flag(choices.Humidity));
    built.SetHeaderByte(at(B::kLowBatteryAlert), flag(choices.LowBatteryAlert));
    built.SetHeaderByte(at(B::kAlertHeld), flag(choices.AlertHeldUntilContact));
    built.SetHeaderByte(at(B::kNormallyClosed), flag(choices.NormallyClosed));
    built.SetHeaderWord(at(B::kAlertDelay), choices.AlertDelaySeconds);
    built.SetHeaderWord(at(B::kHumidityLimits), choices.Limits.HumidityWord());
    built.SetHeaderWord(at(B::kTemperatureLimits), choices.Limits.TemperatureWord());
    // The offset is the one in force at the start time, which can differ from today's across a
    // daylight saving change. The mask leaves the upper two bytes zero: -300 is stored as
    // 0x0000FED4, and Fields reads the low word back as -300.
    built.SetHeaderLong(at(B::kUtcOffset),
                        static_cast<std::uint32_t>(GetUtcOffsetMinutes(times.startUtc)) & 0xFFFFu);
    built.UpdateDerivedFields();
    header = std::move(built);
    return true;
}

}  // namespace pallix::applets::dialux
