#include "export/TextExport.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/NAryTree.h"
#include "export/SeriesGroup.h"
#include "graph/LGSeries.h"
#include "graph/LSeriesGroup.h"
#include "platform/LocalTime.h"
#include "services/preferences/ExportPreferences.h"

namespace pallix {

namespace {

constexpr std::int32_t kSeriesEntryCategory = 1;
constexpr std::int32_t kShownLevel = 1;

// ---------------------------------------------------------------------------------------
// Text gathered for a file

// A growing block of text written through pointers: a row reserves room for its longest
// form and commits what it used, so that a row costs no allocation and no per-field call.
class TextBuffer {
  public:
    explicit TextBuffer(std::size_t capacity = 256)
        : data_(capacity ? new char[capacity] : nullptr), capacity_(capacity) {}
    TextBuffer(TextBuffer&& other) noexcept { *this = std::move(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        data_ = std::move(other.data_);
        capacity_ = std::exchange(other.capacity_, 0);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    char* Reserve(std::size_t room) {
        if (size_ + room > capacity_) Grow(size_ + room);
        return data_.get() + size_;
    }
    void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void Append(std::string_view text) {
        char* p = Reserve(text.size());
        if (!text.empty()) std::memcpy(p, text.data(), text.size());
        Commit(p + text.size());
    }
    void Append(char c) {
        char* p = Reserve(1);
        *p = c;
        Commit(p + 1);
    }
    std::size_t Size() const { return size_; }
    const char* Data() const { return data_.get(); }
    std::string_view View() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }

  private:
    void Grow(std::size_t needed) {
        const std::size_t capacity = std::max(2 * capacity_, needed);
        std::unique_ptr<char[]> data(new char[capacity]);
        if (size_) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

// ---------------------------------------------------------------------------------------
// Fields

// A field that holds the data separator (or a line break) goes in double quotes, its own
// quotes doubled, so that a reader splits the line where the export meant it to.
bool NeedsQuotes(std::string_view text, char separator) {
    for (char c : text)
        if (c == separator || c == '\r' || c == '\n') return true;
    return false;
}

void AppendField(TextBuffer& out, std::string_view text, char separator) {
    if (!NeedsQuotes(text, separator)) {
        out.Append(text);
        return;
    }
    out.Append('"');
    for (char c : text) {
        if (c == '"') out.Append('"');
        out.Append(c);
    }
    out.Append('"');
}

// ---------------------------------------------------------------------------------------
// Numbers

// Eight bytes, the lowest first.
inline void StoreBytes(char* p, std::uint64_t bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &bytes, 8);
    } else {
        for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(bytes >> (8 * i));
    }
}
inline std::uint64_t LoadBytes(const char* p) {
    std::uint64_t bytes = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bytes, p, 8);
    } else {
        for (int i = 7; i >= 0; --i) bytes = bytes << 8 | static_cast<unsigned char>(p[i]);
    }
    return bytes;
}

// 10^x for x = -4 .. 5, the smallest magnitude of each decimal exponent written without one.
constexpr double kDecade[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5};
constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Room for any number text, and for the eight-byte stores of the digits.
constexpr std::size_t kNumberRoom = 32;

struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// "%g" (six significant digits, the C locale's '.'), written at out (kNumberRoom bytes of
// room); returns the length. The common magnitudes are written from one rounded six-digit
// integer, without a branch on the digits; the rest, and any value whose rounding lies too
// close to a half to call, go through to_chars, which is "%g" by definition. decade is the
// decimal exponent of the series' last value: checked, not trusted, it spares the search.
std::size_t GeneralText(char* out, double value, int& decade) {
    const double a = value < 0 ? -value : value;
    if (a >= 1e-4 && a < 1e6) {             // false for 0 and for what is not a number
        int x = std::clamp(decade, -4, 5);  // the decimal exponent: 10^x <= a
        if (!(a >= kDecade[x + 4] && (x == 5 || a < kDecade[x + 5]))) {
            x = -4;
            for (int j = 1; j < 10; ++j) x += a >= kDecade[j] ? 1 : 0;
            decade = x;
        }
        const double scaled = a * kScale[5 - x];  // six digits before the point
        std::int64_t digits = static_cast<std::int64_t>(scaled + 0.5);
        const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(scaled));
        if (digits >= 1000000) {
            digits /= 10;
            ++x;
        }
        if ((fraction < 0.5 - 1e-6 || fraction > 0.5 + 1e-6) && x <= 5 && digits >= 100000) {
            const auto n = static_cast<std::uint32_t>(digits);
            char d[8] = {};
            std::memcpy(d, kDigitPairs.text + 2 * (n / 10000), 2);
            std::memcpy(d + 2, kDigitPairs.text + 2 * (n / 100 % 100), 2);
            std::memcpy(d + 4, kDigitPairs.text + 2 * (n % 100), 2);
            const std::uint64_t word = LoadBytes(d);  // the first digit in the lowest byte
            // Trailing '0' digits are the zero bytes at the top of the six (the first digit
            // is never '0').
            const int trailing = __builtin_clzll((word ^ 0x303030303030ull) << 16) / 8;
            char* p = out;
            *p = '-';
            p += value < 0 ? 1 : 0;
            if (x >= 0) {
                // The integer digits, the point and the fraction digits: at most 7 bytes.
                const int shift = 8 * (x + 1);
                const std::uint64_t low = shift == 48 ? word : word & ((1ull << shift) - 1);
                const std::uint64_t high = shift == 48 ? 0 : (word >> shift) << (shift + 8);
                StoreBytes(p, low | (std::uint64_t{'.'} << shift) | high);
                const int fractionDigits = std::max(0, 5 - x - trailing);
                return static_cast<std::size_t>(p - out) + x + 1 +
                       (fractionDigits ? fractionDigits + 1 : 0);
            }
            StoreBytes(p, 0x303030302E30ull);  // "0.0000"
            p += 1 - x;
            StoreBytes(p, word);
            return static_cast<std::size_t>(p - out) + 6 - trailing;
        }
    }
    const auto result = std::to_chars(out, out + kNumberRoom, value, std::chars_format::general, 6);
    return static_cast<std::size_t>(result.ptr - out);
}

// What a number text can hold besides digits.
bool NumberMayHold(char c) { return (c >= '0' && c <= '9') || std::strchr("-+e.naif", c); }

// ---------------------------------------------------------------------------------------
// Dates and times

// Local time, worked out once per hour: within an hour that has one offset from UTC
// throughout (checked at both ends), the minutes and seconds follow from the distance to
// its start.
class LocalTimeCache {
  public:
    // known: whether the hour around t has one offset, so that its minutes may be reused.
    bool Get(platform::CalTime t, std::tm& out, bool& known) {
        if (valid_ && t >= start_ && t < start_ + 3600) {
            const auto into = static_cast<int>(t - start_);
            out = hour_;
            out.tm_min = into / 60;
            out.tm_sec = into % 60;
            known = true;
            return true;
        }
        if (!platform::ToLocal(t, out)) return false;
        start_ = t - out.tm_min * 60 - out.tm_sec;
        std::tm first{}, last{};
        valid_ = platform::ToLocal(start_, first) && platform::ToLocal(start_ + 3599, last) &&
                 first.tm_gmtoff == out.tm_gmtoff && last.tm_gmtoff == out.tm_gmtoff &&
                 first.tm_yday == out.tm_yday && last.tm_yday == out.tm_yday &&
                 first.tm_hour == out.tm_hour && last.tm_hour == out.tm_hour && first.tm_min == 0 &&
                 first.tm_sec == 0 && last.tm_min == 59 && last.tm_sec == 59;
        if (valid_) hour_ = first;
        known = valid_;
        return true;
    }

  private:
    bool valid_ = false;
    platform::CalTime start_ = 0;
    std::tm hour_{};
};

// A time format of hours, minutes, seconds and AM/PM turned into steps, so that a row's
// time is written without reading the format again.
class CompiledTimeFormat {
  public:
    // False when the format uses anything else.
    bool Compile(std::string_view format) {
        steps_.clear();
        for (std::size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%') {
                steps_.push_back({Kind::Literal, false, format[i]});
                continue;
            }
            if (++i >= format.size()) return false;
            bool alt = false;
            if (format[i] == '#') {
                alt = true;
                if (++i >= format.size()) return false;
            }
            switch (format[i]) {
                case 'H':
                    steps_.push_back({Kind::Hour24, alt, 0});
                    break;
                case 'I':
                    steps_.push_back({Kind::Hour12, alt, 0});
                    break;
                case 'M':
                    steps_.push_back({Kind::Minute, alt, 0});
                    break;
                case 'S':
                    steps_.push_back({Kind::Second, alt, 0});
                    break;
                case 'p':
                    steps_.push_back({Kind::AmPm, alt, 0});
                    break;
                case '%':
                    steps_.push_back({Kind::Literal, false, '%'});
                    break;
                default:
                    return false;
            }
        }
        return true;
    }

    // Writes the time at out (MaxLength of room); returns the length. seconds, when given,
    // receives the offsets of the two digits of every seconds field (written with both).
    std::size_t Write(char* out, const std::tm& tm, std::vector<std::size_t>* seconds) const {
        char* p = out;
        for (const Step& step : steps_) {
            switch (step.kind) {
                case Kind::Literal:
                    *p++ = step.literal;
                    break;
                case Kind::Hour24:
                    p = TwoDigits(p, tm.tm_hour, step.alt);
                    break;
                case Kind::Hour12:
                    p = TwoDigits(p, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, step.alt);
                    break;
                case Kind::Minute:
                    p = TwoDigits(p, tm.tm_min, step.alt);
                    break;
                case Kind::Second:
                    if (seconds) seconds->push_back(static_cast<std::size_t>(p - out));
                    p = TwoDigits(p, tm.tm_sec, step.alt);
                    break;
                case Kind::AmPm:
                    *p++ = tm.tm_hour < 12 ? 'A' : 'P';
                    *p++ = 'M';
                    break;
            }
        }
        return static_cast<std::size_t>(p - out);
    }
    std::size_t MaxLength() const { return 2 * steps_.size(); }
    // Whether every seconds field has its two digits whatever the second.
    bool SecondsFixed() const {
        return std::none_of(steps_.begin(), steps_.end(),
                            [](const Step& s) { return s.kind == Kind::Second && s.alt; });
    }

  private:
    enum class Kind : std::uint8_t { Literal, Hour24, Hour12, Minute, Second, AmPm };
    struct Step {
        Kind kind;
        bool alt;  // without a leading zero
        char literal;
    };
    static char* TwoDigits(char* p, int value, bool dropZero) {
        value = std::clamp(value, 0, 99);
        if (!dropZero || value >= 10) *p++ = static_cast<char>('0' + value / 10);
        *p++ = static_cast<char>('0' + value % 10);
        return p;
    }

    std::vector<Step> steps_;
};

// The date/time field of a row, as CExportPreferences::GetDateTimeText writes it: the
// date text once per local day, the time text from a compiled format where the time style
// is one of hours, minutes and seconds, otherwise from the settings themselves. Within a
// minute the whole field is a copy of the minute's text with its seconds put in.
class DateTimeTexts {
  public:
    DateTimeTexts(const CExportPreferences& settings, char separator)
        : settings_(settings),
          separator_(separator),
          withDate_(settings.m_DateStyle != CExportPreferences::kDateNone),
          dateTimeSeparator_(static_cast<char>(settings.m_DateTimeSeparator & 0xFF)) {
        // The time formats of time styles 0 to 5: which fields, and whether the tenth
        // digit follows the seconds.
        struct Style {
            int mask;
            bool fraction;
        };
        static constexpr Style kStyles[] = {{7, true}, {7, false}, {3, false},
                                            {6, true}, {6, false}, {4, true}};
        const int style = settings.m_TimeStyle;
        if (style >= 0 && style < static_cast<int>(std::size(kStyles))) {
            const auto& dt = settings.m_ExportDateTime;
            compiled_ = formats_[0].Compile(
                            dt.GetTimeFormat(kStyles[style].mask, kStyles[style].fraction, '0')) &&
                        formats_[1].Compile(
                            dt.GetTimeFormat(kStyles[style].mask, kStyles[style].fraction, '5'));
        }
    }

    void Append(TextBuffer& out, double rowTime) {
        platform::CalTime t = 0;
        int half = 0;
        if (rowTime >= 0 && rowTime < 4e15) {
            // Below 2^52 every fraction is exact: the split, without a call per row.
            t = static_cast<platform::CalTime>(rowTime);
            half = rowTime - static_cast<double>(t) == 0.5 ? 1 : 0;
        } else {
            const CSeriesGroup::RowTime split = CSeriesGroup::SplitRowTime(rowTime);
            t = split.seconds;
            half = split.halfSecond ? 1 : 0;
        }
        if (t >= minute_ && t < minute_ + 60 && minuteText_[half].valid) {
            const MinuteText& text = minuteText_[half];
            char* p = out.Reserve(text.text.size());
            std::memcpy(p, text.text.data(), text.text.size());
            const auto second = static_cast<int>(t - minute_);
            for (std::size_t at : text.seconds) {
                p[at] = static_cast<char>('0' + second / 10);
                p[at + 1] = static_cast<char>('0' + second % 10);
            }
            out.Commit(p + text.text.size());
            return;
        }
        std::tm local{};
        bool known = false;
        if (!compiled_ || t < 0 || !cache_.Get(t, local, known)) {
            AppendFields(out, withDate_ ? settings_.GetDateText(t) : std::string(),
                         settings_.GetTimeText(t, half));
            return;
        }
        if (withDate_ && (local.tm_year != dateYear_ || local.tm_yday != dateDay_)) {
            date_ = settings_.GetDateText(t);
            dateYear_ = local.tm_year;
            dateDay_ = local.tm_yday;
        }
        if (known) {
            // The texts of this minute, for the rows that follow in it.
            minute_ = t - local.tm_sec;
            for (int h = 0; h < 2; ++h) MakeMinuteText(local, h);
        } else {
            minuteText_[0].valid = minuteText_[1].valid = false;
        }
        std::string time(formats_[half].MaxLength(), '\0');
        time.resize(formats_[half].Write(time.data(), local, nullptr));
        AppendFields(out, date_, time);
    }

  private:
    struct MinuteText {
        bool valid = false;
        std::string text;                  // the whole field at second 0
        std::vector<std::size_t> seconds;  // where the seconds' two digits go
    };

    void MakeMinuteText(std::tm local, int half) {
        MinuteText& minute = minuteText_[half];
        minute.valid = false;
        minute.seconds.clear();
        if (!formats_[half].SecondsFixed()) return;
        local.tm_sec = 0;
        std::string time(formats_[half].MaxLength(), '\0');
        std::vector<std::size_t> seconds;
        time.resize(formats_[half].Write(time.data(), local, &seconds));
        TextBuffer field;
        AppendFields(field, date_, time);
        // A field put in quotes, or a digit for a separator, moves the seconds.
        if (NeedsQuotes(field.View(), separator_) || (separator_ >= '0' && separator_ <= '9'))
            return;
        const std::size_t timeStart = field.Size() - time.size();
        minute.text.assign(field.View());
        for (std::size_t at : seconds) minute.seconds.push_back(timeStart + at);
        minute.valid = true;
    }

    void AppendFields(TextBuffer& out, std::string_view date, std::string_view time) const {
        if (!withDate_) {
            AppendField(out, time, separator_);
        } else if (dateTimeSeparator_ == separator_) {
            // Date and time are columns of their own.
            AppendField(out, date, separator_);
            out.Append(dateTimeSeparator_);
            AppendField(out, time, separator_);
        } else if (!NeedsQuotes(date, separator_) && !NeedsQuotes(time, separator_) &&
                   dateTimeSeparator_ != '\r' && dateTimeSeparator_ != '\n') {
            out.Append(date);
            out.Append(dateTimeSeparator_);
            out.Append(time);
        } else {
            std::string whole(date);
            whole += dateTimeSeparator_;
            whole.append(time);
            AppendField(out, whole, separator_);
        }
    }

    const CExportPreferences& settings_;
    const char separator_;
    const bool withDate_;
    const char dateTimeSeparator_;
    bool compiled_ = false;
    CompiledTimeFormat formats_[2];  // tenth digit 0 and 5
    LocalTimeCache cache_;
    std::string date_;
    int dateYear_ = -1;
    int dateDay_ = -1;
    platform::CalTime minute_ = 0;
    MinuteText minuteText_[2];
};

char DecimalSeparator(const CExportPreferences& settings) {
    return settings.m_ExportDateTime.GetDateTimePreferences()
        .GetIntlPreferences()
        .GetDecimalSeparator();
}

// ---------------------------------------------------------------------------------------
// Rows

// Everything one row line needs besides the row.
class RowFormatter {
  public:
    RowFormatter(const CExportPreferences& settings, char separator, const StateTextList& states)
        : dateTime_(settings, separator),
          states_(states),
          decimal_(DecimalSeparator(settings)),
          separator_(separator),
          numbersMayHoldSeparator_(NumberMayHold(separator) || separator == decimal_ ||
                                   separator == '"') {}

    void AppendTime(TextBuffer& out, double time) { dateTime_.Append(out, time); }

    void AppendValue(TextBuffer& out, std::size_t series, double value) {
        if (series < states_.size() && states_[series].state) {
            out.Append(separator_);
            AppendField(out, value != 0 ? states_[series].closed : states_[series].open,
                        separator_);
            return;
        }
        char* p = out.Reserve(1 + kNumberRoom);
        *p++ = separator_;
        char* const text = p;
        if (series >= decades_.size()) decades_.resize(series + 1, 0);
        p += GeneralText(p, value, decades_[series]);
        if (decimal_ != '.')
            for (char* c = text; c < p; ++c)
                if (*c == '.') *c = decimal_;
        if (numbersMayHoldSeparator_ &&
            NeedsQuotes(std::string_view(text, static_cast<std::size_t>(p - text)), separator_)) {
            const std::string field(text, p);
            out.Commit(text);
            AppendField(out, field, separator_);
            return;
        }
        out.Commit(p);
    }
    void AppendEmpty(TextBuffer& out) const { out.Append(separator_); }

  private:
    DateTimeTexts dateTime_;
    const StateTextList& states_;
    const char decimal_;
    const char separator_;
    const bool numbersMayHoldSeparator_;
    std::vector<int> decades_;  // each series' last decimal exponent
};

void AppendGroupRow(TextBuffer& out, LSeriesGroup& group, LSeriesMap& map, std::int32_t row,
                    int seriesCount, RowFormatter& formatter) {
    formatter.AppendTime(out, group.GetRowTimeAt(row, map));
    for (int s = 0; s < seriesCount; ++s) {
        if (group.HasValueAt(row, s, map)) {
            formatter.AppendValue(out, static_cast<std::size_t>(s),
                                  group.GetRowValueAt(row, s, 1, map));
        } else {
            formatter.AppendEmpty(out);
        }
    }
}

// The merged rows of a group read straight from its series' channels: the same rows as
// LSeriesGroup's walk (same order, same exact comparison, times that are not numbers
// first), one pass over the points, for groups whose series all hold their times and
// values in full channels.
class ChannelWalk {
  public:
    bool Init(LSeriesGroup& group) {
        cursors_.clear();
        for (int s = 0; s < group.GetCount(); ++s) {
            const LGSeries* series = group.GetSeries(s);
            if (!series) return false;
            const LChannel* times = series->GetChannel(0);
            const LChannel* values = series->GetChannel(1);
            const std::int32_t n = series->GetPointCount();
            if (!times || !values || times->GetLength() < n || values->GetLength() < n)
                return false;
            cursors_.push_back({times->Data(), values->Data(), n, 0});
        }
        present_.assign(cursors_.size(), 0);
        values_.assign(cursors_.size(), 0.0);
        shared_ = SharedTimes();
        return true;
    }
    void Restart() {
        for (Cursor& c : cursors_) c.index = 0;
    }
    // The next row's time, which series have a point in it and their values.
    bool Next(double& time) {
        if (shared_) {
            // In step: row i is point i of every series.
            const Cursor& first = cursors_.front();
            if (first.index >= first.count) return false;
            time = first.times[first.index];
            for (std::size_t s = 0; s < cursors_.size(); ++s) {
                present_[s] = 1;
                values_[s] = cursors_[s].values[cursors_[s].index++];
            }
            return true;
        }
        if (!RowTime(time)) return false;
        for (std::size_t s = 0; s < cursors_.size(); ++s) {
            Cursor& c = cursors_[s];
            present_[s] = c.index < c.count && Same(c.times[c.index], time);
            if (present_[s]) values_[s] = c.values[c.index++];
        }
        return true;
    }
    // Advances past one row; false after the last.
    bool Skip() {
        double time = 0;
        if (!RowTime(time)) return false;
        for (Cursor& c : cursors_)
            if (c.index < c.count && Same(c.times[c.index], time)) ++c.index;
        return true;
    }
    // Counts the rows from the start; with checkpoints, keeps the cursors at every row
    // whose number is a multiple of every, for a walk that starts there.
    std::int32_t CountRows(std::int32_t every = 0,
                           std::vector<std::vector<std::int32_t>>* checkpoints = nullptr) {
        Restart();
        if (shared_) {
            // Every row is one point of every series.
            const std::int32_t rows = cursors_.front().count;
            for (std::int32_t r = 0; checkpoints && every > 0 && r <= rows; r += every)
                checkpoints->emplace_back(cursors_.size(), r);
            return rows;
        }
        std::int32_t rows = 0;
        while (true) {
            if (checkpoints && every > 0 && rows % every == 0) checkpoints->push_back(Indexes());
            if (!Skip()) break;
            ++rows;
        }
        Restart();
        return rows;
    }
    std::vector<std::int32_t> Indexes() const {
        std::vector<std::int32_t> indexes;
        for (const Cursor& c : cursors_) indexes.push_back(c.index);
        return indexes;
    }
    void SetIndexes(const std::vector<std::int32_t>& indexes) {
        for (std::size_t s = 0; s < cursors_.size() && s < indexes.size(); ++s)
            cursors_[s].index = indexes[s];
    }
    bool Present(std::size_t s) const { return present_[s] != 0; }
    double Value(std::size_t s) const { return values_[s]; }
    std::size_t Count() const { return cursors_.size(); }

  private:
    // Whether all series hold the very same times (the channels of one logger): then each
    // walks in step with the others, whatever the times are.
    bool SharedTimes() const {
        if (cursors_.empty()) return false;
        const Cursor& first = cursors_.front();
        for (const Cursor& c : cursors_)
            if (c.count != first.count) return false;
        const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(first.count);
        // Long series are compared in slices side by side.
        constexpr std::size_t kSlice = std::size_t{4} << 20;
        std::vector<std::future<bool>> slices;
        for (const Cursor& c : cursors_) {
            if (c.times == first.times) continue;
            for (std::size_t at = 0; at < bytes; at += kSlice) {
                const auto* mine = reinterpret_cast<const char*>(c.times) + at;
                const auto* theirs = reinterpret_cast<const char*>(first.times) + at;
                const std::size_t length = std::min(kSlice, bytes - at);
                const auto same = [mine, theirs, length] {
                    return std::memcmp(mine, theirs, length) == 0;
                };
                if (bytes > kSlice) {
                    try {
                        slices.push_back(std::async(std::launch::async, same));
                        continue;
                    } catch (const std::system_error&) {
                        // No thread to be had: compared here.
                    }
                }
                if (!same()) return false;
            }
        }
        bool shared = true;
        for (std::future<bool>& slice : slices) shared = slice.get() && shared;
        return shared;
    }

    struct Cursor {
        const double* times;
        const double* values;
        std::int32_t count;
        std::int32_t index;
    };
    bool RowTime(double& time) const {
        bool found = false;
        for (const Cursor& c : cursors_) {
            if (c.index >= c.count) continue;
            const double t = c.times[c.index];
            if (!found || Earlier(t, time)) time = t;
            found = true;
        }
        return found;
    }
    static bool Earlier(double a, double b) {
        if (std::isnan(a)) return !std::isnan(b);
        return !std::isnan(b) && a < b;
    }
    static bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

    std::vector<Cursor> cursors_;
    std::vector<char> present_;
    std::vector<double> values_;
    bool shared_ = false;
};

// One row of the walk with its line end; false after the last row.
bool AppendWalkRow(TextBuffer& out, ChannelWalk& walk, RowFormatter& formatter) {
    double time = 0;
    if (!walk.Next(time)) return false;
    formatter.AppendTime(out, time);
    for (std::size_t s = 0; s < walk.Count(); ++s) {
        if (walk.Present(s)) {
            formatter.AppendValue(out, s, walk.Value(s));
        } else {
            formatter.AppendEmpty(out);
        }
    }
    char* p = out.Reserve(2);
    p[0] = '\r';
    p[1] = '\n';
    out.Commit(p + 2);
    return true;
}

std::atomic<std::int32_t> g_blockRows{0};

// The rows of one data file formatted on several threads, a block of rows each, and
// handed back in order. The threads stay a few blocks ahead of the writer, so memory
// holds only those blocks; each block starts from the cursors kept at its first row.
class ParallelRows {
  public:
    struct Block {
        std::int32_t from = 0;
        std::int32_t to = 0;
        std::int32_t done = 0;  // rows formatted
        TextBuffer text{0};
        bool cancelled = false;  // stopped by a cancel request before `to`
        bool failed = false;
        bool ready = false;
    };

    ParallelRows(const ChannelWalk& walk, const std::vector<std::vector<std::int32_t>>& checkpoints,
                 std::int32_t blockRows, const CExportPreferences& settings, char separator,
                 const StateTextList& states, const CThreadParam& param, int threads,
                 std::int32_t from, std::int32_t to)
        : walk_(walk),
          checkpoints_(checkpoints),
          blockRows_(blockRows),
          settings_(settings),
          separator_(separator),
          states_(states),
          param_(param),
          window_(static_cast<std::size_t>(2 * threads + 2)) {
        for (std::int32_t r = from; r < to;) {
            const std::int32_t end = std::min<std::int32_t>(to, (r / blockRows + 1) * blockRows);
            blocks_.emplace_back();
            blocks_.back().from = r;
            blocks_.back().to = end;
            r = end;
        }
        for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Run(); });
    }
    ~ParallelRows() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ParallelRows(const ParallelRows&) = delete;
    ParallelRows& operator=(const ParallelRows&) = delete;

    // The next block in order once it is formatted; null after the last.
    Block* Next() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (released_ >= blocks_.size()) return nullptr;
        Block* block = &blocks_[released_];
        changed_.wait(lock, [block] { return block->ready; });
        return block;
    }
    // The block handed out last was written; its memory goes.
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            TextBuffer& text = blocks_[released_].text;
            text.Clear();
            spare_.push_back(std::move(text));
            text = TextBuffer(0);
            ++released_;
        }
        changed_.notify_all();
    }

  private:
    void Run() {
        while (true) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] {
                return stop_ || next_ >= blocks_.size() || next_ < released_ + window_;
            });
            if (stop_ || next_ >= blocks_.size()) return;
            Block& block = blocks_[next_++];
            // A buffer of a block written before: its memory is in place already.
            if (!spare_.empty()) {
                block.text = std::move(spare_.back());
                spare_.pop_back();
            } else {
                block.text = TextBuffer(static_cast<std::size_t>(block.to - block.from) *
                                            (24 + 12 * walk_.Count()) +
                                        4096);
            }
            lock.unlock();
            Format(block);
            lock.lock();
            block.ready = true;
            lock.unlock();
            changed_.notify_all();
        }
    }

    void Format(Block& block) {
        try {
            ChannelWalk walk = walk_;
            const auto checkpoint = static_cast<std::size_t>(block.from / blockRows_);
            if (checkpoint < checkpoints_.size()) walk.SetIndexes(checkpoints_[checkpoint]);
            for (std::int32_t r = static_cast<std::int32_t>(checkpoint) * blockRows_;
                 r < block.from; ++r)
                walk.Skip();
            RowFormatter formatter(settings_, separator_, states_);
            // Kept here while the rows run: the blocks of other threads lie beside this one.
            TextBuffer text = std::move(block.text);
            std::int32_t done = 0;
            bool cancelled = false;
            for (std::int32_t r = block.from; r < block.to; ++r) {
                if (param_.IsCancelRequested()) {
                    cancelled = true;
                    break;
                }
                if (!AppendWalkRow(text, walk, formatter)) break;
                ++done;
            }
            block.text = std::move(text);
            block.done = done;
            block.cancelled = cancelled;
        } catch (...) {
            block.failed = true;
        }
    }

    const ChannelWalk& walk_;
    const std::vector<std::vector<std::int32_t>>& checkpoints_;
    const std::int32_t blockRows_;
    const CExportPreferences& settings_;
    const char separator_;
    const StateTextList& states_;
    const CThreadParam& param_;
    const std::size_t window_;
    std::deque<Block> blocks_;
    std::vector<TextBuffer> spare_;  // buffers of blocks written
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;      // the next block a thread takes
    std::size_t released_ = 0;  // blocks written
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// ---------------------------------------------------------------------------------------
// Description trees

std::optional<std::string> FindItemText(const CNAryTree& tree, std::int32_t itemCode) {
    std::vector<const CNAryNode*> stack;
    if (tree.GetRoot()) stack.push_back(tree.GetRoot());
    while (!stack.empty()) {
        const CNAryNode* node = stack.back();
        stack.pop_back();
        if (node->GetValue().GetItemCode() == itemCode) return node->GetValue().GetValueText();
        for (std::size_t i = node->GetChildCount(); i-- > 0;) stack.push_back(&node->GetChild(i));
    }
    return std::nullopt;
}

std::string NonEmptyItemText(const CNAryTree* tree, std::int32_t itemCode, const char* fallback) {
    std::optional<std::string> text;
    if (tree) text = FindItemText(*tree, itemCode);
    return text && !text->empty() ? *text : std::string(fallback);
}

// Each node with its depth (the root 0), each before its children, children in order.
template <class Visit>
bool WalkWithDepth(const CNAryTree& tree, Visit&& visit) {
    std::vector<std::pair<const CNAryNode*, int>> stack;
    if (tree.GetRoot()) stack.emplace_back(tree.GetRoot(), 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (!visit(*node, depth)) return false;
        for (std::size_t i = node->GetChildCount(); i-- > 0;)
            stack.emplace_back(&node->GetChild(i), depth + 1);
    }
    return true;
}

std::string CharText(int setting, int enabled) {
    const char c = static_cast<char>(setting & 0xFF);
    return enabled && c != '\0' ? std::string(1, c) : std::string();
}

// The lines of one shown entry.
void AppendInfoEntry(std::string& out, const CSeriesHeritageData& entry, int depth,
                     const CExportInfoPreferences& style, bool& firstSeriesEntry) {
    const std::string indent(
        static_cast<std::size_t>(std::clamp(2 * (depth - 1), 0, kInfoMaxIndent)), ' ');
    const char* labelText = entry.GetLabel();
    const std::string label = labelText ? labelText : "";
    const std::string value = entry.GetValueText();
    const bool seriesEntry = entry.GetCategory() == kSeriesEntryCategory;
    if (style.m_ExportStyle == 0) {
        if (seriesEntry) {
            const std::string rule(kInfoRuleLength, '-');
            out += rule + kExportLineEnd;
            out += indent + label + ": " + value + kExportLineEnd;
            out += rule + kExportLineEnd;
        } else {
            std::string head = indent + label;
            if (head.size() < static_cast<std::size_t>(kInfoLabelWidth))
                head.append(kInfoLabelWidth - head.size(), ' ');
            out += head + " " + value + kExportLineEnd;
        }
    } else {
        const std::string q = CharText(style.m_TextQualifier, style.m_QualifyText);
        const std::string d = CharText(style.m_FieldDelimiter, style.m_DelimitFields);
        if (seriesEntry) {
            if (!firstSeriesEntry) out += q + q + d + q + q + kExportLineEnd;
            out += q + indent + label + q + d + q + " " + value + q + kExportLineEnd;
        } else {
            out += q + indent + label + q + d + q + value + q + kExportLineEnd;
        }
    }
    if (seriesEntry) firstSeriesEntry = false;
}

// ---------------------------------------------------------------------------------------
// Files

// An export file written in large blocks: while one block goes to the disk on a thread of
// its own, the next is gathered. Every failure is kept and reported by Close.
class ExportFile {
  public:
    static constexpr std::size_t kBlockSize = 1 << 20;

    ExportFile() : buffer_(kBlockSize + 64 * 1024), spare_(kBlockSize + 64 * 1024) {}
    ~ExportFile() { Close(); }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool Open(const std::string& path, bool append) {
        Close();
        file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
        ok_ = file_ != nullptr;
        // The blocks are our buffering.
        if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
        return ok_;
    }
    TextBuffer& Buffer() { return buffer_; }
    void Write(std::string_view text) {
        buffer_.Append(text);
        FlushIfFull();
    }
    void FlushIfFull() {
        if (buffer_.Size() >= kBlockSize) Flush();
    }
    // Hands the gathered block to the writing thread, once it is done with the last one.
    void Flush() {
        if (!file_ || buffer_.Size() == 0) return;
        Wait();
        std::swap(buffer_, spare_);
        buffer_.Clear();
        std::FILE* file = file_;
        const TextBuffer* block = &spare_;
        try {
            writing_ =
                std::async(std::launch::async, [file, block] { return WriteBlock(file, *block); });
        } catch (const std::system_error&) {
            // No thread to be had: this block is written here.
            ok_ = WriteBlock(file, spare_) && ok_;
        }
    }
    // Writes a large text at once, after what was gathered before it.
    void WriteDirect(std::string_view text) {
        Flush();
        Wait();
        if (file_ && !text.empty())
            ok_ = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && ok_;
    }
    // False when anything written since Open failed.
    bool Close() {
        if (!file_) return ok_;
        Flush();
        Wait();
        ok_ = std::fclose(file_) == 0 && ok_;
        file_ = nullptr;
        return ok_;
    }

  private:
    static bool WriteBlock(std::FILE* file, const TextBuffer& block) {
        return std::fwrite(block.Data(), 1, block.Size(), file) == block.Size();
    }
    void Wait() {
        if (writing_.valid()) ok_ = writing_.get() && ok_;
    }

    std::FILE* file_ = nullptr;
    bool ok_ = false;
    TextBuffer buffer_;
    TextBuffer spare_;  // the block being written
    std::future<bool> writing_;
};

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The progress bar counts in 16 bits; larger counts move it in steps.
class ProgressScale {
  public:
    explicit ProgressScale(std::int64_t total)
        : divisor_(total > kMax ? (total + kMax - 1) / kMax : 1) {}
    int operator()(std::int64_t value) const { return static_cast<int>(value / divisor_); }

  private:
    static constexpr std::int64_t kMax = 30000;
    std::int64_t divisor_;
};

// Rows a formatting thread takes at a time: about a megabyte of text.
std::int32_t BlockRows(int seriesCount) {
    const std::int32_t chosen = g_blockRows.load(std::memory_order_relaxed);
    if (chosen != 0) return std::max<std::int32_t>(chosen, 0);
    return std::max<std::int32_t>(1024, (1 << 20) / (32 + 16 * std::max(seriesCount, 1)));
}

// Threads that format rows beside the worker, which writes them.
int FormatThreads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 8);
}

// One run of the text worker on its parameter record.
class TextExportWorker {
  public:
    explicit TextExportWorker(CSeriesGroup::CExportThreadParam& param)
        : param_(param), progress_(param.GetDialog()) {}

    int Run() {
        if (!param_.exportGroup || !param_.settings) return 0;
        LSeriesGroup& group = *param_.exportGroup;
        const CExportPreferences& settings = *param_.settings;
        const bool walkChannels = walk_.Init(group);
        const int seriesCount = group.GetCount();
        const std::int32_t blockRows = BlockRows(seriesCount);
        const int threads = FormatThreads();
        const bool parallel = walkChannels && blockRows > 0 && threads > 1;
        std::vector<std::vector<std::int32_t>> checkpoints;
        const std::int32_t rows = walkChannels
                                      ? walk_.CountRows(parallel ? blockRows : 0, &checkpoints)
                                      : group.GetRowCount();

        std::int32_t perFile = std::max<std::int32_t>(param_.pointsPerFile, 0);
        const std::int32_t files =
            perFile == 0 ? 1 : std::max<std::int32_t>(1, (rows + perFile - 1) / perFile);
        states_ = CollectStateTexts(group);
        if (perFile != 0 && perFile != rows) param_.infoInDataFile = 0;
        const bool infoInDataFile = param_.infoInDataFile > 0;

        const std::string chosen = param_.path;
        const ExportPathParts parts = SplitExportPath(chosen);
        const std::string infoPath = ExportInfoFilePath(parts, infoInDataFile);
        param_.path = parts.folder + parts.base;
        if (perFile == 0 || perFile > rows) perFile = rows;
        param_.pointsPerFile = perFile;
        param_.dataFileCount = files;

        SetRange(0, seriesCount);
        if (progress_) progress_->EnableCancel();

        const std::int32_t contents = param_.contents;
        const bool wantInfo = contents == CSeriesGroup::CExportThreadParam::kAsSettingsSay
                                  ? settings.m_IncludeSeriesInfoInExport != 0
                                  : (contents & 1) != 0;
        const bool wantData =
            contents == CSeriesGroup::CExportThreadParam::kAsSettingsSay || (contents & 2) != 0;

        if (wantInfo && !WriteInfo(group, settings, infoPath)) return 0;

        const ProgressScale scale(rows);
        SetRange(0, scale(rows));
        if (progress_) progress_->SetProgressPos(0);

        const char separator = static_cast<char>(settings.m_DataSeparator & 0xFF);
        RowFormatter formatter(settings, separator, states_);
        LSeriesMap map = group.MakeMap();
        std::int32_t next = 0;
        std::int32_t walkRow = 0;  // the row walk_ stands at
        for (std::int32_t k = 1; wantData && k <= files; ++k) {
            const std::string name = files > 1        ? ExportNumberedFilePath(parts, k)
                                     : infoInDataFile ? infoPath
                                                      : chosen;
            // The block of this run opens the file; anything else there is old.
            if (!file_.Open(name, infoInDataFile && param_.infoWritten)) return 0;
            SetStatus(kWritingFileText + FileNameOf(name));
            if (param_.includeSerialNumbers) {
                for (int s = 0; s < seriesCount; ++s) {
                    const LGSeries* series = group.GetSeries(s);
                    if (series) file_.Write(FormatSerialNumberLine(*series) + kExportLineEnd);
                }
                file_.Write(kExportLineEnd);
            }
            file_.Write(FormatTextColumnHeads(group, settings) + kExportLineEnd);
            const std::int32_t end = std::min<std::int32_t>(rows, next + perFile);
            if (parallel && end - next >= 2 * blockRows) {
                auto blocks =
                    std::make_unique<ParallelRows>(walk_, checkpoints, blockRows, settings,
                                                   separator, states_, param_, threads, next, end);
                while (ParallelRows::Block* block = blocks->Next()) {
                    if (block->failed) return 0;
                    file_.WriteDirect(block->text.View());
                    next = block->from + block->done;
                    if (block->cancelled) return Cancel();
                    blocks->Release();
                    if (progress_ && next > 0) progress_->SetProgressPos(scale(next - 1));
                }
                next = end;
            }
            if (walkChannels && walkRow != next) {
                // The blocks walked on their own cursors: this walk starts where they ended.
                walk_.Restart();
                walkRow = 0;
                const std::size_t checkpoint =
                    blockRows > 0 ? static_cast<std::size_t>(next / blockRows) : 0;
                if (checkpoint < checkpoints.size()) {
                    walk_.SetIndexes(checkpoints[checkpoint]);
                    walkRow = static_cast<std::int32_t>(checkpoint) * blockRows;
                }
                for (; walkRow < next; ++walkRow) walk_.Skip();
            }
            for (; next < end; ++next) {
                if (param_.IsCancelRequested()) return Cancel();
                TextBuffer& out = file_.Buffer();
                if (walkChannels) {
                    if (!AppendWalkRow(out, walk_, formatter)) break;
                    walkRow = next + 1;
                } else {
                    AppendGroupRow(out, group, map, next, seriesCount, formatter);
                    out.Append(kExportLineEnd);
                }
                file_.FlushIfFull();
                if ((next & 1) && progress_) progress_->SetProgressPos(scale(next));
            }
            if (!file_.Close()) return 0;
            param_.dataWritten = 1;
        }

        if (progress_) progress_->DisableCancel();
        return param_.IsCancelRequested() ? 0 : 1;
    }

  private:
    bool WriteInfo(LSeriesGroup& group, const CExportPreferences& settings,
                   const std::string& path) {
        // A block that cannot be created is left out; the data still goes.
        if (!file_.Open(path, false)) return true;
        SetStatus(kWritingSeriesInfoText);
        bool first = true;
        std::string lines;
        for (int s = 0; s < group.GetCount(); ++s) {
            const LGSeries* series = group.GetSeries(s);
            const CNAryTree* tree = series ? series->GetHeritageTree() : nullptr;
            if (!tree) continue;
            const bool whole = WalkWithDepth(*tree, [&](const CNAryNode& node, int depth) {
                if (param_.IsCancelRequested()) return false;
                if (node.GetValue().GetLevel() == kShownLevel) {
                    lines.clear();
                    AppendInfoEntry(lines, node.GetValue(), depth, settings.m_ExportInfo, first);
                    file_.Write(lines);
                }
                if (progress_) progress_->SetProgressPos(s);
                return true;
            });
            if (!whole) {
                Cancel();
                return false;
            }
        }
        if (!file_.Close()) return false;
        param_.infoWritten = 1;
        return true;
    }

    // What a cancel leaves: the file so far, an empty line end, the notice and a line end.
    int Cancel() {
        file_.Write(kExportLineEnd);
        file_.Write(kExportCancelledText);
        file_.Write(kExportLineEnd);
        file_.Close();
        return 0;
    }

    void SetRange(int low, int high) {
        if (progress_) progress_->SetProgressRange(low, high);
    }
    void SetStatus(const std::string& text) {
        if (progress_) progress_->SetStatusText(text);
    }

    CSeriesGroup::CExportThreadParam& param_;
    ThreadProgress* progress_;
    ExportFile file_;
    ChannelWalk walk_;
    StateTextList states_;
};

}  // namespace

void SetTextExportBlockRows(std::int32_t rows) { g_blockRows.store(rows); }

std::int32_t CountExportRows(LSeriesGroup& group) {
    ChannelWalk walk;
    return walk.Init(group) ? walk.CountRows() : group.GetRowCount();
}

StateTextList CollectStateTexts(LSeriesGroup& group) {
    StateTextList states(static_cast<std::size_t>(std::max(group.GetCount(), 0)));
    for (int s = 0; s < group.GetCount(); ++s) {
        const LGSeries* series = group.GetSeries(s);
        if (!series || !series->GetChannelFlag(0)) continue;
        CStateTexts& state = states[static_cast<std::size_t>(s)];
        state.state = true;
        state.open = NonEmptyItemText(series->GetHeritageTree(), kItemOpenText, "0");
        state.closed = NonEmptyItemText(series->GetHeritageTree(), kItemCloseText, "1");
    }
    return states;
}

std::string FormatTextColumnHeads(LSeriesGroup& group, const CExportPreferences& settings) {
    const char separator = static_cast<char>(settings.m_DataSeparator & 0xFF);
    TextBuffer line;
    if (settings.m_DateStyle == CExportPreferences::kDateNone) {
        line.Append("Time");
    } else {
        line.Append("Date");
        line.Append(static_cast<char>(settings.m_DateTimeSeparator & 0xFF));
        line.Append("Time");
    }
    for (int s = 0; s < group.GetCount(); ++s) {
        const LGSeries* series = group.GetSeries(s);
        line.Append(separator);
        AppendField(line, series ? series->GetName() : "", separator);
    }
    return std::string(line.View());
}

std::string FormatTextRow(LSeriesGroup& group, LSeriesMap& map, std::int32_t row,
                          const CExportPreferences& settings, int seriesCount, char dataSeparator,
                          const StateTextList& states) {
    RowFormatter formatter(settings, dataSeparator, states);
    TextBuffer line;
    AppendGroupRow(line, group, map, row, seriesCount, formatter);
    return std::string(line.View());
}

std::string ExportValueText(double value, char decimal) {
    char text[kNumberRoom];
    int decade = 0;
    std::string out(text, GeneralText(text, value, decade));
    std::replace(out.begin(), out.end(), '.', decimal);
    return out;
}

std::string SerialNumberText(const LGSeries& series) {
    return NonEmptyItemText(series.GetHeritageTree(), kItemSerialNumber, kNoSerialNumberText);
}

std::string FormatSerialNumberLine(const LGSeries& series) {
    const std::string serial = SerialNumberText(series);
    std::string line = "Serial Number: ";
    if (serial.size() < 10) line.append(10 - serial.size(), ' ');
    line += serial;
    line += "     --     Series: ";
    line += series.GetName();
    return line;
}

std::string FormatSeriesInfo(const CNAryTree& tree, const CExportInfoPreferences& style,
                             bool& firstSeriesEntry) {
    std::string out;
    WalkWithDepth(tree, [&](const CNAryNode& node, int depth) {
        if (node.GetValue().GetLevel() == kShownLevel)
            AppendInfoEntry(out, node.GetValue(), depth, style, firstSeriesEntry);
        return true;
    });
    return out;
}

ExportPathParts SplitExportPath(const std::string& path) {
    ExportPathParts parts;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.folder = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        parts.base = name;
    } else {
        parts.base = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
    }
    return parts;
}

std::string ExportInfoFilePath(const ExportPathParts& parts, bool infoInDataFile) {
    return parts.folder + parts.base + (infoInDataFile ? ".txt" : kInfoFileSuffix);
}

std::string ExportNumberedFilePath(const ExportPathParts& parts, int k) {
    std::string path = parts.folder + parts.base + std::to_string(k);
    // A name without an extension gets no dangling dot.
    if (!parts.extension.empty()) path += "." + parts.extension;
    return path;
}

unsigned CSeriesGroup::TextExportThread(CThreadParam* param) {
    auto* exportParam = dynamic_cast<CExportThreadParam*>(param);
    int result = 0;
    if (exportParam) {
        try {
            result = TextExportWorker(*exportParam).Run();
        } catch (...) {
            // Memory exhausted or the like: a failure, like a write that did not reach the disk.
            result = 0;
        }
    }
    if (param) param->Finish(result);
    return static_cast<unsigned>(result);
}

}  // namespace pallix
