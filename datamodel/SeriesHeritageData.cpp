/*
 * Gives a typed, named value four extra attributes (flags, category, item code, level), renders it
 * as text and tests it against a pattern. The CVariantData base holds type, name and bytes, and
 * SetHeritage writes those together with the attributes. The value constructor and assignment go
 * through SetHeritage, while the copy constructor copies both halves directly. Text output
 * switches on the type code, which also fixes how the raw bytes are read. Comparison has a
 * direction: the flags of the object passed in choose what is compared.
 */
#include "datamodel/SeriesHeritageData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "datamodel/LoggerFile.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"

namespace pallix {

namespace {

// Copies the bytes out instead of casting the pointer, so the buffer needs no particular
// alignment. A null buffer reads as zero.
template <typename T>
T ValueAs(const CVariantData& v) {
    T x{};
    if (const void* data = v.GetData()) std::memcpy(&x, data, sizeof x);
    return x;
}

template <typename T>
std::string IntegerText(T value) {
    // Room for any 64-bit integer with its sign. to_chars writes no terminator, so the string is
    // built from the range up to r.ptr.
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// "%m/%d/%y %H:%M:%S" of local time; empty when the time has no local form.
std::string LocalTimeText(platform::CalTime t) {
    std::tm tm{};
    if (!platform::ToLocal(t, tm)) return {};
    // The second modulo keeps years before 0 in 0 to 99: 2024 gives 24, and -1 gives 99 rather
    // than -1.
    const int year = ((tm.tm_year + 1900) % 100 + 100) % 100;
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  year, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// Whole seconds and whether a fraction remains; nothing when out of time's range.
bool SplitSeconds(double seconds, double& whole, bool& fraction) {
    // On this path neither output is written, so callers must not read them after false.
    if (!std::isfinite(seconds)) return false;
    // Floor rather than truncation keeps the remainder non-negative: -0.5 splits into -1 and a
    // fraction.
    whole = std::floor(seconds);
    fraction = seconds - whole > 0;
    return whole >= -9.0e15 && whole <= 9.0e15;
}

// Converts seconds to the half-second code DurationText takes. Any fraction counts as one half:
// 90.25 gives 2 * 90 + 1 = 181. Infinity ends at the upper limit of the clamp; NaN must leave
// first, because the clamp would let it through to an integer cast that is undefined for it.
std::string DurationOfSeconds(double seconds) {
    if (std::isnan(seconds)) return {};
    const double whole = std::floor(seconds);
    const bool fraction = seconds - whole > 0;
    // Codes are 32-bit; a negative span has no duration text of its own.
    const double code = std::clamp(2 * whole + (fraction ? 1 : 0), 0.0,
                                   double{std::numeric_limits<std::uint32_t>::max()});
    return DurationText(static_cast<std::uint32_t>(code));
}

}  // namespace

std::string DurationText(std::uint32_t halfSeconds) {
    const DurationRecord d = LoggerFile::DecodeDuration(halfSeconds);
    const char* half = d.half ? "5" : "0";
    char text[64];
    // The day count appears only when it is not zero, so shorter spans start with the hours.
    if (d.days == 0)
        std::snprintf(text, sizeof text, "%02hu:%02hu:%02hu.%s", d.hours, d.minutes, d.seconds,
                      half);
    else
        std::snprintf(text, sizeof text, "%hu %s %02hu:%02hu:%02hu.%s", d.days,
                      d.days == 1 ? "Day" : "Days", d.hours, d.minutes, d.seconds, half);
    return text;
}

CSeriesHeritageData::CSeriesHeritageData() = default;

CSeriesHeritageData::CSeriesHeritageData(std::int32_t category, std::int32_t itemCode,
                                         std::int32_t level, std::uint32_t type, const char* name,
                                         std::uint32_t nameLength, const void* value,
                                         std::uint32_t dataSize, std::uint32_t flags) {
    CSeriesHeritageData::SetHeritage(category, itemCode, level, type, name, nameLength, value,
                                     dataSize, flags);
}

// Lists each attribute by hand. A new one must be added here as well as in SetHeritage, CopyFrom
// and ClearAttributes.
CSeriesHeritageData::CSeriesHeritageData(const CSeriesHeritageData& other)
    : CVariantData(other),
      flags_(other.flags_),
      category_(other.category_),
      itemCode_(other.itemCode_),
      level_(other.level_) {}

CSeriesHeritageData& CSeriesHeritageData::operator=(const CSeriesHeritageData& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

CSeriesHeritageData::~CSeriesHeritageData() { ClearAttributes(); }

// Refuses every call and changes nothing, since these arguments carry no category, item code,
// level or flags. SetHeritage is the way to store a value.
bool CSeriesHeritageData::Set(std::uint32_t, const char*, std::uint32_t, const void*,
                              std::uint32_t) {
    return false;
}

// An argument of another variant type is ignored without notice, and this object keeps its value.
void CSeriesHeritageData::Assign(const CVariantData& other) {
    if (const auto* heritage = dynamic_cast<const CSeriesHeritageData*>(&other))
        CopyFrom(*heritage);
}

// Not symmetric: the argument is the pattern and its flags decide, so a == b and b == a can
// differ. A pattern with flags 0 equals nothing, not even itself.
bool CSeriesHeritageData::IsEqual(const CVariantData& other) const {
    const auto* pattern = dynamic_cast<const CSeriesHeritageData*>(&other);
    return pattern && MatchesPattern(*pattern);
}

std::string CSeriesHeritageData::GetText() const {
    return std::string(GetLabel()) + ": " + GetValueText();
}

std::string CSeriesHeritageData::GetValueText() const {
    switch (GetType()) {
        case 1:
            // Only a single byte is shown, as in [0x0a] for 10; other sizes get the placeholder.
            if (GetDataSize() != 1) return "[Binary Object]";
            {
                char text[16];
                std::snprintf(text, sizeof text, "[0x%02x]", ValueAs<std::uint8_t>(*this));
                return text;
            }
        case 2:
        case 3:
            return GetData() ? static_cast<const char*>(GetData()) : "";
        case 4:
            return IntegerText(ValueAs<std::int16_t>(*this));
        case 5:
            return IntegerText(ValueAs<std::uint16_t>(*this));
        case 6:
        case 8:
        case 16:
            return IntegerText(ValueAs<std::int32_t>(*this));
        case 7:
        case 9:
        case 18:
            return IntegerText(ValueAs<std::uint32_t>(*this));
        case 10:
            return platform::FixedText(ValueAs<float>(*this), 2);
        case 11:
        case 12:
            return platform::FixedText(ValueAs<double>(*this), 2);
        case 13:
            return ValueAs<std::uint8_t>(*this) ? "Yes" : "No";
        case 14:
            return ValueAs<std::uint8_t>(*this) ? "On" : "Off";
        case 15:
            return ValueAs<std::uint8_t>(*this) ? "1" : "0";
        case 17:
            // Unsigned, so that launch times after 2038 read right.
            return LocalTimeText(ValueAs<std::uint32_t>(*this));
        case 19: {
            double whole;
            bool fraction;
            if (!SplitSeconds(ValueAs<double>(*this), whole, fraction)) return {};
            const std::string text = LocalTimeText(static_cast<platform::CalTime>(whole));
            // An empty text stays empty, so a failed conversion never shows a lone suffix. Any
            // fraction prints as .5, so 10.25 seconds ends in .5 too.
            return text.empty() ? text : text + (fraction ? ".5" : ".0");
        }
        case 20:
            return DurationOfSeconds(ValueAs<double>(*this));
        case 21:
            return DurationText(ValueAs<std::uint32_t>(*this));
        default:
            return {};
    }
}

const char* CSeriesHeritageData::GetLabel() const { return GetName(); }

bool CSeriesHeritageData::SetHeritage(std::int32_t category, std::int32_t itemCode,
                                      std::int32_t level, std::uint32_t type, const char* name,
                                      std::uint32_t nameLength, const void* value,
                                      std::uint32_t dataSize, std::uint32_t flags) {
    flags_ = flags;
    category_ = category;
    itemCode_ = itemCode;
    level_ = level;
    // The qualified call is needed: a plain Set would reach this class's own version, which always
    // returns false. The attributes above are already stored whatever this returns.
    return CVariantData::Set(type, name, nameLength, value, dataSize);
}

void CSeriesHeritageData::CopyFrom(const CSeriesHeritageData& other) {
    // Without this test SetHeritage would be handed pointers to this object's own name and data
    // while replacing them.
    if (this == &other) return;
    SetHeritage(other.category_, other.itemCode_, other.level_, other.GetType(), other.GetName(),
                other.GetNameLength(), other.GetData(), other.GetDataSize(), other.flags_);
}

bool CSeriesHeritageData::SameName(const CSeriesHeritageData& pattern) const {
    return std::string_view(GetName(), GetNameLength()) ==
           std::string_view(pattern.GetName(), pattern.GetNameLength());
}

// Leaves out level_ and flags_, so items that differ only in those count as the same.
bool CSeriesHeritageData::SameIdentity(const CSeriesHeritageData& pattern) const {
    return category_ == pattern.category_ && itemCode_ == pattern.itemCode_ &&
           GetType() == pattern.GetType() && SameName(pattern) && IsSameValue(*this, pattern);
}

// The tests run in order of precedence: kMatchAll overrides the remaining bits, then
// kMatchAllAndFlags. Otherwise one chosen criterion is enough: with the category and name bits
// set, an item of the same category matches even under another name. Flag tests compare the whole
// word, so the item must carry exactly the pattern's bits.
bool CSeriesHeritageData::MatchesPattern(const CSeriesHeritageData& pattern) const {
    const std::uint32_t m = pattern.flags_;
    if (m >= kMatchNothing) return false;
    if (m & kMatchAll) return SameIdentity(pattern);
    if (m & kMatchAllAndFlags) return flags_ == m && SameIdentity(pattern);
    return ((m & kMatchFlags) && flags_ == m) ||
           ((m & kMatchCategory) && category_ == pattern.category_) ||
           ((m & kMatchItemCode) && itemCode_ == pattern.itemCode_) ||
           ((m & kMatchType) && GetType() == pattern.GetType()) ||
           ((m & kMatchName) && SameName(pattern)) ||
           ((m & kMatchValue) && IsSameValue(*this, pattern));
}

// Resets only the attributes; type, name and data in the base stay as they are. Flags return to 1,
// not 0.
void CSeriesHeritageData::ClearAttributes() {
    flags_ = 1;
    category_ = 0;
    itemCode_ = 0;
    level_ = 0;
}

}  // namespace pallix
