/*
 * Carries a readout record between memory, the binary log and the text listing. ArchiveReader
 * steps through bytes it does not own, and Take alone moves its position; ArchiveWriter appends to
 * its own buffer. The two Serialize methods pass the same ten fields through them in the same
 * order. Dates travel as a raw status and day count and are broken into fields only when WriteText
 * formats them.
 */
#include "datamodel/ReadoutJotbook.h"

#include <cstring>

#include "platform/CivilDate.h"
#include "platform/DateTimeFormat.h"

namespace pallix {

namespace {

// 1 January 100 and 31 December 9999, the span the framework's dates cover.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

// Windows-1252 for U+0080 to U+009F and the characters it places there; 0 where the
// code page has no character. The five unassigned bytes stand for themselves.
constexpr std::uint16_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Below 0x80 and from 0xA0 to 0xFF the code page agrees with Unicode, so the unit is its own byte.
// Others are looked up by position: 0x2019 stands at index 18 and becomes 0x80 + 18 = 0x92.
// Surrogates are not paired, so a character outside the 16-bit range gives two question marks.
char ToWindows1252(std::uint16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kHighHalf[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

std::string Unsigned(std::uint32_t v) { return std::to_string(v); }

}  // namespace

OleDateTime::OleDateTime(CalTime t) {
    std::tm tm{};
    const bool known = platform::ToLocal(t, tm);
    // Added in 64 bits, so that a tm_year near the top of int cannot overflow before the range
    // test.
    const std::int64_t year = 1900LL + tm.tm_year;
    if (!known || year < kFirstYear || year > kLastYear) {
        // The day count keeps its default of 0, so all dates that fail here compare equal.
        status = kInvalid;
        return;
    }
    days = platform::OleDaysFromFields(tm);
}

// The lower bound is kFirstDay - 1 because fractions count forward from midnight: -657434.75 is
// 18:00 on the first day, although it is below kFirstDay. The output is written only on success.
bool OleDateTime::ToFields(std::tm& out) const {
    // Written so that a NaN fails too. The first and last days run to their ends; the
    // year test below settles what rounding carries past them.
    if (status != kValid || !(days > kFirstDay - 1 && days < kLastDay + 1)) return false;
    const std::tm fields = platform::OleDaysToFields(days);
    const int year = fields.tm_year + 1900;
    if (year < kFirstYear || year > kLastYear) return false;
    out = fields;
    return true;
}

std::string OleDateTime::Format(std::string_view format) const {
    std::tm tm;
    return ToFields(tm) ? platform::FormatDateTime(tm, format) : std::string();
}

// Takes n bytes or none: on failure the position stays put. Comparing n with Remaining avoids a
// sum that could wrap, and keeps pos_ from passing size_, on which Remaining's subtraction
// depends. The pointer handed out refers to the caller's bytes.
bool ArchiveReader::Take(std::size_t n, const std::uint8_t*& p) {
    if (n > Remaining()) return false;
    p = data_ + pos_;
    pos_ += n;
    return true;
}

bool ArchiveReader::ReadU8(std::uint8_t& v) {
    const std::uint8_t* p;
    if (!Take(1, p)) return false;
    v = p[0];
    return true;
}

bool ArchiveReader::ReadU16(std::uint16_t& v) {
    const std::uint8_t* p;
    if (!Take(2, p)) return false;
    v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool ArchiveReader::ReadU32(std::uint32_t& v) {
    const std::uint8_t* p;
    if (!Take(4, p)) return false;
    v = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
        (std::uint32_t{p[3]} << 24);
    return true;
}

bool ArchiveReader::ReadI32(std::int32_t& v) {
    std::uint32_t u;
    if (!ReadU32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool ArchiveReader::ReadDouble(double& v) {
    const std::uint8_t* p;
    if (!Take(8, p)) return false;
    std::uint64_t bits = 0;
    // Starts at the last byte, which holds the highest bits: 00 00 00 00 00 00 F0 3F gives
    // 0x3FF0000000000000, which is 1.0.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool ArchiveReader::ReadString(std::string& s) {
    // One byte below 0xFF, else 16 bits below 0xFFFF, else 32 bits; a 16-bit 0xFFFE in
    // first place marks a wide text whose own prefix follows.
    bool wide = false;
    std::uint8_t b;
    if (!ReadU8(b)) return false;
    std::uint64_t length = b;
    // For example FF FE FF 03 marks a wide text of three units, so six bytes follow. FF 00 01 is a
    // narrow text of 256 bytes, and 03 alone one of three.
    if (b == 0xFF) {
        std::uint16_t w;
        if (!ReadU16(w)) return false;
        if (w == 0xFFFE) {
            wide = true;
            if (!ReadU8(b)) return false;
            length = b;
            if (b == 0xFF && !ReadU16(w)) return false;
        }
        if (b == 0xFF) {
            length = w;
            if (w == 0xFFFF) {
                std::uint32_t d;
                if (!ReadU32(d)) return false;
                length = d;
            }
        }
    }
    // The length is checked against what is left before anything is allocated.
    const std::uint64_t bytes = wide ? length * 2 : length;
    const std::uint8_t* p;
    // Doubling a 32-bit length still fits 64 bits, and the comparison comes before the cast, so a
    // narrower size_t cannot cut a huge length down to one that passes.
    if (bytes > Remaining() || !Take(static_cast<std::size_t>(bytes), p)) return false;
    if (!wide) {
        s.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        return true;
    }
    s.clear();
    s.reserve(static_cast<std::size_t>(length));
    for (std::uint64_t i = 0; i < length; ++i)
        s += ToWindows1252(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    return true;
}

// The status is not checked here; ToFields later refuses every value but kValid.
bool ArchiveReader::ReadDateTime(OleDateTime& d) { return ReadI32(d.status) && ReadDouble(d.days); }

void ArchiveWriter::WriteU8(std::uint8_t v) { bytes_.push_back(v); }

void ArchiveWriter::WriteU16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ArchiveWriter::WriteU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::WriteDouble(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ArchiveWriter::WriteString(const std::string& s) {
    const std::size_t n = s.size();
    // The middle form stops below 0xFFFE because ReadString takes that 16-bit value as the wide
    // mark. A text of 255 bytes gets the prefix FF FF 00, while one of 65534 bytes already needs
    // the 32-bit form, FF FF FF FE FF 00 00.
    if (n < 0xFF) {
        WriteU8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<std::uint16_t>(n));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<std::uint32_t>(n));
    }
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void ArchiveWriter::WriteDateTime(const OleDateTime& d) {
    WriteI32(d.status);
    WriteDouble(d.days);
}

// The dates are set explicitly because a default OleDateTime is valid with day 0, which is 30
// December 1899.
CReadoutJotbook::CReadoutJotbook() : start_(CalTime{0}), end_(CalTime{0}), saveDate_(CalTime{0}) {}

CReadoutJotbook::CReadoutJotbook(const std::string& path, const std::string& model,
                                 std::uint32_t serial, std::int32_t deployment,
                                 const std::string& description, const OleDateTime& start,
                                 const OleDateTime& end, std::uint32_t points,
                                 std::int32_t transferSerial, const OleDateTime& saveDate)
    : model_(model),
      path_(path),
      serial_(serial),
      deployment_(deployment),
      description_(description),
      start_(start),
      end_(end),
      points_(points),
      transferSerial_(transferSerial),
      saveDate_(saveDate) {}

// The order and width of these writes are the file format; the reading Serialize must change in
// step.
void CReadoutJotbook::Serialize(ArchiveWriter& ar) const {
    ar.WriteString(path_);
    ar.WriteString(model_);
    ar.WriteU32(serial_);
    ar.WriteI32(deployment_);
    ar.WriteString(description_);
    ar.WriteDateTime(start_);
    ar.WriteDateTime(end_);
    ar.WriteU32(points_);
    ar.WriteI32(transferSerial_);
    ar.WriteDateTime(saveDate_);
}

// The chain stops at the first failed read, so the fields after it keep their former values.
bool CReadoutJotbook::Serialize(ArchiveReader& ar) {
    return ar.ReadString(path_) && ar.ReadString(model_) && ar.ReadU32(serial_) &&
           ar.ReadI32(deployment_) && ar.ReadString(description_) && ar.ReadDateTime(start_) &&
           ar.ReadDateTime(end_) && ar.ReadU32(points_) && ar.ReadI32(transferSerial_) &&
           ar.ReadDateTime(saveDate_);
}

bool WriteListingText(std::FILE* file, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fflush comes first in the test, so it runs even after a short write.
    return std::fflush(file) == 0 && written && !std::ferror(file);
}

bool CReadoutJotbook::WriteText(std::FILE* file, std::string_view dateFormat) const {
    // A failure earlier in the listing must not be blamed on this record.
    std::clearerr(file);
    if (!WriteListingText(file, path_ + "\n")) return false;
    // A date that cannot be formatted gives an empty text, which the row format pads to a blank
    // column.
    const std::string start = start_.Format(dateFormat);
    const std::string end = end_.Format(dateFormat);
    // Only -1 is blank; other negative values print as unsigned, so -2 shows as 4294967294.
    const std::string transfer =
        transferSerial_ == -1 ? " " : Unsigned(static_cast<std::uint32_t>(transferSerial_));
    const std::string deployment =
        deployment_ == -1 ? " " : Unsigned(static_cast<std::uint32_t>(deployment_));
    // The path, which has no length limit, went out on its own line above. The row's widths and
    // precisions fix it at 117 characters plus seven spaces and a newline, 125 in all, so it fits
    // with its zero. Widening a column in kListingRowFormat must keep it below 256.
    char line[256];
    std::snprintf(line, sizeof line, kListingRowFormat, " ", Unsigned(serial_).c_str(),
                  description_.c_str(), start.c_str(), end.c_str(), Unsigned(points_).c_str(),
                  transfer.c_str(), deployment.c_str());
    return WriteListingText(file, line);
}

}  // namespace pallix
