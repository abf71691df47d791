/*
 * Builds converters from raw sensor readings to physical values out of tag lists, and turns a row
 * of sensors into the series that can be shown. After SetFromTags, a reading goes through
 * Preconvert to a fraction of full scale, through Transfer to the sensor's own unit and, if asked,
 * through ConvertToAlternateUnit; ConvertRaw rounds last. LXAuxList holds conversions keyed by
 * exact property and unit texts, which AddSensorConversions binds to sensor positions. Results are
 * computed in locals and handed to the caller only on success.
 */
#include "datamodel/SensorDescriptor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "datamodel/ByteOrder.h"
#include "datamodel/TagStream.h"
#include "datamodel/TransferFunctions.h"

namespace pallix {

namespace {

constexpr int kOk = 0;

constexpr std::uint32_t kTagSerial = 1;
constexpr std::uint32_t kTagResolution = 22;
constexpr std::uint32_t kTagTransfer = 28;
constexpr std::uint32_t kTagBitWidth = 32;
constexpr std::uint32_t kTagRange = 37;
constexpr std::uint32_t kTagPreconversion = 38;
constexpr std::uint32_t kTagDisabled = 40;
constexpr std::uint32_t kTagPartNumber = 50;
constexpr std::uint32_t kTagProductName = 51;
constexpr std::uint32_t kTagPosition = 308;

constexpr std::uint8_t kLinear = 1;
constexpr std::uint8_t kThermistor = 2;
constexpr std::uint8_t kCoefficientLength = 8;

// The bytes of a tag that are really there: its length, never past its data copy.
std::uint32_t DataLength(const Tag& tag) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(tag.length, tag.data.size()));
}

// Big-endian, as wide as the tag; a longer tag gives its first four bytes.
std::uint32_t TagNumber(const Tag& tag) {
    return GetUIntBE(std::min<std::uint32_t>(DataLength(tag), 4), tag.data.data());
}

// The text ends at the first zero byte or, without one, at the end of the tag's data; a missing
// tag gives an empty text.
std::string TagText(const Tag* tag) {
    if (tag == nullptr) return {};
    const auto* begin = reinterpret_cast<const char*>(tag->data.data());
    const std::uint32_t n = DataLength(*tag);
    return std::string(begin, std::find(begin, begin + n, '\0'));
}

// As printf's %g, whatever the locale.
std::string FormatG(double v) {
    char text[32];
    // to_chars writes no terminator, so the string is cut at r.ptr. With six digits even
    // -1.23457e-308 takes only 13 characters of the buffer.
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, r.ptr);
}

double Fahrenheit(double c) { return c * 1.8 + 32; }

LXAuxEntry UnitEntry(std::string inProperty, std::string inUnit, std::string outProperty,
                     std::string outUnit, std::function<double(double)> conversion) {
    LXAuxEntry e;
    e.property = std::move(outProperty);
    e.unit = std::move(outUnit);
    e.inputCount = 1;
    e.inputs[0] = {std::move(inProperty), std::move(inUnit)};
    // An empty function has to stay empty: wrapped in the lambda it would look usable, pass the
    // check in AddEntry and throw when called.
    if (conversion) {
        e.conversion = [f = std::move(conversion)](std::span<const double> x) { return f(x[0]); };
    }
    return e;
}

}  // namespace

// Preconversion stays 0, which Preconvert refuses, so each conversion of the placeholder fails;
// valid_ stays false too.
LXLite LXLite::MakePlaceholder() {
    LXLite s;
    s.property_ = "No Sensors Found";
    s.unit_ = "N/A";
    s.altProperty_ = s.property_;
    s.altUnit_ = s.unit_;
    // Outside the accepted widths, so GetRawMax gives 0 for the placeholder.
    s.bitWidth_ = 56;
    s.placeholder_ = true;
    return s;
}

// Fills the fields step by step and returns at the first problem, so a failure can leave some of
// them set, the serial number and identifier for instance. Only valid_, set last, says that the
// whole description was accepted.
int LXLite::SetFromTags(const TagStream& sensorTags) {
    // Only what the tags describe starts again; the owner's settings stay.
    LXLite fresh;
    // The assignment below overwrites the whole object, so each setting that must survive has to
    // be carried over here; a new owner setting needs its own line.
    fresh.location_ = std::move(location_);
    fresh.fileWord_ = fileWord_;
    fresh.bitOffset_ = bitOffset_;
    fresh.hasHighLow_ = hasHighLow_;
    fresh.highByte_ = highByte_;
    fresh.lowByte_ = lowByte_;
    *this = std::move(fresh);

    if (const Tag* t = sensorTags.FindTag(kTagSerial)) serialNumber_ = TagNumber(*t);
    if (const Tag* t = sensorTags.FindTag(kTagPosition)) {
        position_ = static_cast<std::uint8_t>(TagNumber(*t));
    }
    identifier_ = std::to_string(serialNumber_);
    if (position_ != 0) identifier_ += "-" + std::to_string(position_);

    const Tag* width = sensorTags.FindTag(kTagBitWidth);
    const Tag* preconversion = sensorTags.FindTag(kTagPreconversion);
    const Tag* range = sensorTags.FindTag(kTagRange);
    if (width == nullptr || preconversion == nullptr || range == nullptr) return kTagMissing;
    // A width out of range would divide by zero or shift past a 32-bit field.
    const std::uint32_t bits = TagNumber(*width);
    if (bits < kMinBitWidth || bits > kMaxBitWidth) return kTagMissing;
    bitWidth_ = static_cast<std::uint16_t>(bits);
    // Saturated, so that a wide value cannot wrap into a known preconversion.
    preconversion_ =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(TagNumber(*preconversion), 0xFFFF));
    // The range is two floats of four bytes each, minimum first.
    if (DataLength(*range) < 8) return kTagMissing;
    rangeMin_ = GetFloatBE(range->data.data());
    rangeMax_ = GetFloatBE(range->data.data() + 4);

    productName_ = TagText(sensorTags.FindTag(kTagProductName));
    partNumber_ = TagText(sensorTags.FindTag(kTagPartNumber));

    const Tag* transfer = sensorTags.FindTag(kTagTransfer);
    if (transfer == nullptr) return kTagMissing;
    // ParseTransferTag walks the stated length, so a tag that states more bytes than its data
    // holds must be turned away before the call.
    if (DataLength(*transfer) != transfer->length) return kTransferMisc;
    if (const int rc = ParseTransferTag(transfer->data, transfer->length); rc != kOk) return rc;

    rangeText_ = FormatG(rangeMin_) + " to " + FormatG(rangeMax_);

    // A disabled sensor leaves with its transfer function already parsed, but without a resolution
    // or an alternate unit and with valid_ false.
    if (const Tag* t = sensorTags.FindTag(kTagDisabled); t != nullptr && DataLength(*t) > 0) {
        if (t->data[0] != 0) return kTagSensorDisabled;
    }
    if (const Tag* t = sensorTags.FindTag(kTagResolution); t != nullptr && DataLength(*t) >= 4) {
        // Rounding to a step that is not a positive number would spoil every value.
        const float r = GetFloatBE(t->data.data());
        if (std::isfinite(r) && r > 0) resolution_ = r;
    }

    // Has to follow ParseTransferTag, which sets the property and unit that the choice depends on.
    LXAuxList::SelectAlternateUnit(*this);
    valid_ = true;
    return kOk;
}

// The tag holds the property and unit, each closed by a zero byte, then the function type, the
// block length and the block itself, with nothing left over. "Temperature" and "*C" take 12 + 3 =
// 15 bytes, so with 8 coefficient bytes the length must be 15 + 2 + 8 = 25. Members are assigned
// only after each check has passed.
int LXLite::ParseTransferTag(const std::vector<std::uint8_t>& data, std::uint32_t length) {
    const auto* begin = reinterpret_cast<const char*>(data.data());
    const char* end = begin + length;
    const char* propertyEnd = std::find(begin, end, '\0');
    if (propertyEnd == end) return kTransferMisc;
    const char* unitEnd = std::find(propertyEnd + 1, end, '\0');
    if (unitEnd == end) return kTransferMisc;
    const auto header = static_cast<std::uint32_t>(unitEnd + 1 - begin);
    // The header lies within the length, so the subtraction cannot wrap; the two bytes read next
    // must exist.
    if (length - header < 2) return kTransferMisc;
    const std::uint8_t type = data[header];
    const std::uint8_t blockLength = data[header + 1];
    if (length != header + 2 + blockLength) return kTransferMisc;

    property_.assign(begin, propertyEnd);
    unit_.assign(propertyEnd + 1, unitEnd);
    functionType_ = type;
    blockLength_ = blockLength;
    // The block is kept with its type and length bytes in front, which is why Transfer finds the
    // coefficients from offset 2.
    transferBlock_.assign(data.begin() + header, data.begin() + length);
    return kOk;
}

std::uint32_t LXLite::GetRawMax() const {
    if (bitWidth_ < kMinBitWidth || bitWidth_ > kMaxBitWidth) return 0;
    // Shifting a 32-bit value by 32 is undefined, so the full width is handled apart. A width of
    // 12 gives 4095.
    return bitWidth_ == 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bitWidth_) - 1;
}

int LXLite::Preconvert(std::uint32_t raw, double& x) const {
    if (preconversion_ < 1 || preconversion_ > 3) return kTransferUnknownPreconversion;
    // Rules out width 0, for which code 2 would divide by zero.
    if (bitWidth_ < kMinBitWidth || bitWidth_ > kMaxBitWidth) return kTransferMisc;
    const double span = std::ldexp(1.0, bitWidth_);
    switch (preconversion_) {
        case 1:
            x = (raw + 0.5) / span;
            break;
        case 2:
            x = raw / (span - 1);
            break;
        default:
            x = raw / span;
            break;
    }
    return kOk;
}

// Applies the two coefficients to the fraction x. The linear function runs from a at x = 0 to b at
// x = 1. The thermistor function treats the fraction as a divider ratio d, derives the resistance
// d * a / (1 - d) and looks it up on the curve: with a = 10000, d = 0.75 gives 30000.
int LXLite::Transfer(double x, double& value) const {
    if (functionType_ != kLinear && functionType_ != kThermistor) return kTransferUnknownFunction;
    // Two bytes of type and length plus two floats make 10 bytes; a shorter block would be read
    // past its end.
    if (blockLength_ != kCoefficientLength || transferBlock_.size() < 2u + kCoefficientLength) {
        return kTransferMisc;
    }
    const double a = GetFloatBE(transferBlock_.data() + 2);
    const double b = GetFloatBE(transferBlock_.data() + 6);
    double v;
    if (functionType_ == kLinear) {
        v = a + (b - a) * x;
    } else {
        if (x == 0) return kTransferMisc;
        double d = x;
        // Coefficients are singles, so only an infinite B takes the plain divider.
        if (!(b > 1e40)) {
            // A finite b narrows the ratio to the span from low, at x = 0, to (b + 10000) / (b +
            // 20000), at x = 1. With b = 20000 that is 0.25 to 0.75, so x = 0.5 gives d = 0.5.
            const double low = 10000 / (b + 20000);
            d = low + x * ((b + 10000) / (b + 20000) - low);
        }
        // At the end of the scale the divider has no resistance left to measure.
        if (d == 1) return kTransferMisc;
        const double r = d * a / (1 - d);
        // Written as !(r > 0) so that a NaN, which a NaN coefficient brings this far, is refused
        // as well.
        if (!(r > 0) || !std::isfinite(r)) return kTransferMisc;
        v = ThermistorCurve(r);
    }
    if (!std::isfinite(v)) return kTransferMisc;
    value = v;
    return kOk;
}

// The one path from raw reading to value, shared by the rounded and unrounded conversions and by
// the neighbours ConvertRaw looks at. The first step that fails decides the return code.
int LXLite::ConvertOne(std::uint32_t raw, bool useAlternate, double& value) const {
    double x;
    if (const int rc = Preconvert(raw, x); rc != kOk) return rc;
    double v;
    if (const int rc = Transfer(x, v); rc != kOk) return rc;
    if (useAlternate) v = LXAuxList::ConvertToAlternateUnit(altCode_, v);
    if (!std::isfinite(v)) return kTransferMisc;
    value = v;
    return kOk;
}

int LXLite::ConvertRawUnrounded(std::uint32_t raw, double& value) const {
    return ConvertOne(raw, false, value);
}

int LXLite::ConvertRaw(std::uint32_t raw, double& value, bool useAlternate) const {
    double v;
    if (const int rc = ConvertOne(raw, useAlternate, v); rc != kOk) return rc;
    // Neighbours are converted in the same unit as the reading, because the rounding step has to
    // fit the numbers shown.
    const auto neighbour = [&](std::uint32_t r) -> std::optional<double> {
        double n;
        if (ConvertOne(r, useAlternate, n) != kOk) return std::nullopt;
        return n;
    };
    // At either end of the scale the missing neighbour is the reading itself. Its distance is 0,
    // so RoundingStep falls back on the other side.
    const std::uint32_t below = raw == 0 ? 0 : raw - 1;
    const std::uint32_t above = raw >= GetRawMax() ? raw : raw + 1;
    const double rounded =
        RoundToResolution(v, RoundingStep(neighbour(below), v, neighbour(above)));
    // A step too fine for the value's magnitude rounds to nothing.
    value = std::isfinite(rounded) ? rounded : v;
    return kOk;
}

// With distances 0.04 and 0.05 the smaller is 0.04, its power of ten 0.01 and the step 0.001. A
// distance of 3 reaches the cap of 1 and gives 0.1.
double LXLite::RoundingStep(std::optional<double> lower, double value,
                            std::optional<double> upper) {
    double smaller = 0;
    double larger = 0;
    if (lower && upper) {
        const double dl = std::fabs(value - *lower);
        const double du = std::fabs(*upper - value);
        smaller = std::min(dl, du);
        larger = std::max(dl, du);
    } else if (lower || upper) {
        // With a single neighbour its distance is the only measure; larger stays 0.
        smaller = std::fabs(value - (lower ? *lower : *upper));
    }
    double step = smaller > 0 ? smaller : larger;
    // Covers a flat stretch, missing neighbours and NaN. Without it log10(0) would be minus
    // infinity and the step 0.
    if (!(step > 0)) step = 0.0001;
    const double p = std::min(1.0, std::pow(10.0, std::floor(std::log10(step))));
    return p / 10;
}

int LXAuxEntry::Convert(std::span<const double> values, double& value) const {
    // The stored functions index the span without checking it, so the number of values has to
    // match exactly.
    if (!conversion || inputCount < 1 || inputCount > kMaxInputs ||
        values.size() != static_cast<std::size_t>(inputCount)) {
        return kTransferMisc;
    }
    const double v = conversion(values);
    if (!std::isfinite(v)) return kTransferMisc;
    value = v;
    return kOk;
}

// Table order is the order in which AddSensorConversions lists the series of a sensor. The °F,
// MPH, in Hg and inch conversions repeat those of ConvertToAlternateUnit, so a changed factor has
// to be changed in both places.
LXAuxList::LXAuxList() {
    const auto factor = [](double k) { return [k](double x) { return x * k; }; };
    AddUnitEntry("Temperature", "*C", "Temperature", "*F", Fahrenheit);
    AddUnitEntry("Wind Speed", "m/s", "Wind Speed", "KPH", factor(3.6));
    AddUnitEntry("Gust Speed", "m/s", "Gust Speed", "KPH", factor(3.6));
    AddUnitEntry("Wind Speed", "m/s", "Wind Speed", "MPH", factor(2.2369));
    AddUnitEntry("Gust Speed", "m/s", "Gust Speed", "MPH", factor(2.2369));
    AddUnitEntry("Wind Speed", "m/s", "Wind Speed", "Knots", factor(1.9438));
    AddUnitEntry("Gust Speed", "m/s", "Gust Speed", "Knots", factor(1.9438));
    AddUnitEntry("Pressure", "mbar", "Pressure", "in Hg", factor(0.0295));
    AddUnitEntry("Pressure", "mbar", "Pressure", "mm Hg", factor(0.75006));
    AddUnitEntry("Pressure", "mbar", "Pressure", "Pascals", factor(100));
    AddUnitEntry("Pressure", "mbar", "Pressure", "KPascals", factor(0.1));
    AddUnitEntry("Rain", "mm", "Rain", "in", factor(0.03937007874015748));
    AddDerivedEntry("Temperature", "*C", "RH", "%", "Dew Point", "*C", DewPoint);
    AddDerivedEntry("Temperature", "*C", "RH", "%", "Dew Point", "*F",
                    [](double t, double rh) { return Fahrenheit(DewPoint(t, rh)); });
}

void LXAuxList::AddEntry(LXAuxEntry entry) {
    if (GetConversionCount() >= kMaxEntries || !entry.conversion || entry.inputCount < 1 ||
        entry.inputCount > LXAuxEntry::kMaxInputs) {
        return;
    }
    conversions_.push_back(std::move(entry));
}

void LXAuxList::AddUnitEntry(std::string inProperty, std::string inUnit, std::string outProperty,
                             std::string outUnit, std::function<double(double)> conversion) {
    AddEntry(UnitEntry(std::move(inProperty), std::move(inUnit), std::move(outProperty),
                       std::move(outUnit), std::move(conversion)));
}

void LXAuxList::AddDerivedEntry(std::string in1Property, std::string in1Unit,
                                std::string in2Property, std::string in2Unit,
                                std::string outProperty, std::string outUnit,
                                std::function<double(double, double)> conversion) {
    LXAuxEntry e;
    e.property = std::move(outProperty);
    e.unit = std::move(outUnit);
    e.inputCount = 2;
    e.inputs[0] = {std::move(in1Property), std::move(in1Unit)};
    e.inputs[1] = {std::move(in2Property), std::move(in2Unit)};
    if (conversion) {
        e.conversion = [f = std::move(conversion)](std::span<const double> x) {
            return f(x[0], x[1]);
        };
    }
    AddEntry(std::move(e));
}

// Matches the table against runs of adjacent sensors. Temperature in *C followed by RH in % gives
// five series: the temperature itself, its *F form, the dew point in *C and in *F, then RH. In the
// opposite order no dew point appears, since inputs must match in sequence.
void LXAuxList::AddSensorConversions(const LXLite* sensors, int count) {
    // Cleared before the null check, so a call without sensors leaves no series of an earlier
    // file.
    series_.clear();
    if (sensors == nullptr) return;
    const auto add = [this](LXAuxEntry e) {
        if (GetSeriesCount() >= kMaxEntries) return false;
        series_.push_back(std::move(e));
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const LXLite& s = sensors[i];
        LXAuxEntry own = UnitEntry(s.GetProperty(), s.GetUnit(), s.GetProperty(), s.GetUnit(),
                                   [](double x) { return x; });
        own.inputs[0].sensor = i;
        if (!add(std::move(own))) return;
        for (const LXAuxEntry& c : conversions_) {
            // Too few sensors remain for this conversion, and comparing further would read past
            // the array.
            if (c.inputCount > count - i) continue;
            bool match = true;
            for (int k = 0; k < c.inputCount && match; ++k) {
                match = c.inputs[k].property == sensors[i + k].GetProperty() &&
                        c.inputs[k].unit == sensors[i + k].GetUnit();
            }
            if (!match) continue;
            // Bound on a copy, so the table entry keeps sensor -1 and can match again further on.
            LXAuxEntry e = c;
            for (int k = 0; k < e.inputCount; ++k) e.inputs[k].sensor = i + k;
            if (!add(std::move(e))) return;
        }
    }
}

// Starts from the sensor's own unit with code 0, which ConvertToAlternateUnit passes through
// unchanged, so a sensor without a known alternative still converts when the alternate unit is
// asked for. The texts must match exactly, including case.
void LXAuxList::SelectAlternateUnit(LXLite& s) {
    s.altProperty_ = s.property_;
    s.altUnit_ = s.unit_;
    s.altCode_ = 0;
    const auto is = [&s](const char* property, const char* unit) {
        return s.property_ == property && s.unit_ == unit;
    };
    if (is("Temperature", "*C")) {
        s.altUnit_ = "*F";
        s.altCode_ = 1;
    } else if (is("Wind Speed", "m/s") || is("Gust Speed", "m/s")) {
        s.altUnit_ = "mph";
        s.altCode_ = 2;
    } else if (is("Pressure", "mbar")) {
        s.altUnit_ = "in Hg";
        s.altCode_ = 3;
    } else if (is("Rain", "mm")) {
        s.altUnit_ = "in";
        s.altCode_ = 4;
    }
}

// For example, code 1 turns 25 into 77 and code 3 turns 1000 into 29.5.
double LXAuxList::ConvertToAlternateUnit(int code, double x) {
    switch (code) {
        case 1:
            return Fahrenheit(x);
        case 2:
            return x * 2.2369;
        case 3:
            return x * 0.0295;
        case 4:
            return x * 0.03937007874015748;
        default:
            return x;
    }
}

// Computes the vapour pressure from temperature and humidity, then solves the same kind of formula
// backwards for the temperature at which that pressure saturates. At 20 °C, 100 % comes back as
// about 20.0 and 50 % gives about 9.3.
double LXAuxList::DewPoint(double t, double rh) {
    double e = 6.1078 * std::pow(10.0, 7.5 * t / (t + 237.3)) * rh / 100;
    // No humidity leaves the logarithm nothing to take.
    if (!(e > 0)) e = 0.0001;
    const double c = std::log(e);
    return (237.7 * c - 430.22) / (19.08 - c);
}

}  // namespace pallix
