// One record of the readout log: which data file came from which logger, when it was
// recorded and saved. Plain standard C++ so that the batch tools and Jotbook share it
// with Pallix, together with the archive conventions the log file is written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalTime.h"

namespace pallix {

using platform::CalTime;

// A date-time as the log file keeps it: a day count since 30 December 1899 00:00 local
// time (the fraction is the time of day; before that day the fraction still counts
// forward from midnight) and a status.
struct OleDateTime {
    static constexpr std::int32_t kValid = 0;
    static constexpr std::int32_t kInvalid = 1;
    static constexpr std::int32_t kNull = 2;

    OleDateTime() = default;
    OleDateTime(std::int32_t status, double days) : status(status), days(days) {}
    // The local time of t, to the second; invalid when t has no local time in the years
    // 100 to 9999.
    OleDateTime(CalTime t);  // NOLINT: converts like the time values the callers hold

    // Both the status and the day count, the latter compared exactly.
    bool operator==(const OleDateTime& other) const {
        return status == other.status && days == other.days;
    }

    // Broken-down local fields, rounded to the nearest second; false unless valid and
    // within the years 100 to 9999.
    bool ToFields(std::tm& out) const;
    // strftime-style text with the '#' flag of the Windows run-time; empty when ToFields
    // fails.
    std::string Format(std::string_view format) const;

    std::int32_t status = kValid;
    double days = 0.0;
};

// Reads the archive conventions of the log file from a byte range, never past its end:
// little-endian numbers, length-prefixed texts, status-and-day-count dates. Every read
// fails once the bytes run out or a length asks for more than remains.
class ArchiveReader {
  public:
    ArchiveReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Remaining() const { return size_ - pos_; }
    std::size_t Position() const { return pos_; }

    bool ReadU8(std::uint8_t& v);
    bool ReadU16(std::uint16_t& v);
    bool ReadU32(std::uint32_t& v);
    bool ReadI32(std::int32_t& v);
    bool ReadDouble(double& v);
    // A narrow text is kept byte for byte; a wide one becomes Windows-1252, '?' for what
    // does not fit.
    bool ReadString(std::string& s);
    bool ReadDateTime(OleDateTime& d);

  private:
    bool Take(std::size_t n, const std::uint8_t*& p);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Writes the same conventions into memory; texts always take the narrow form.
class ArchiveWriter {
  public:
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    void WriteU8(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteDouble(double v);
    void WriteString(const std::string& s);
    void WriteDateTime(const OleDateTime& d);

  private:
    std::vector<std::uint8_t> bytes_;
};

class CReadoutJotbook {
  public:
    // Empty texts, zero numbers, every date the local time of time value 0.
    CReadoutJotbook();
    // Callers in the device layer rely on this argument order.
    CReadoutJotbook(const std::string& path, const std::string& model, std::uint32_t serial,
                    std::int32_t deployment, const std::string& description,
                    const OleDateTime& start, const OleDateTime& end, std::uint32_t points,
                    std::int32_t transferSerial, const OleDateTime& saveDate);
    CReadoutJotbook(const CReadoutJotbook&) = default;
    CReadoutJotbook& operator=(const CReadoutJotbook&) = default;
    ~CReadoutJotbook() = default;

    // Every field; texts byte for byte, so letter case matters.
    bool operator==(const CReadoutJotbook& other) const = default;

    // File order, which puts the path before the model.
    void Serialize(ArchiveWriter& ar) const;
    // False when the bytes end first; the record is then partly filled.
    bool Serialize(ArchiveReader& ar);

    // Appends the record's two listing lines; false after a file error.
    bool WriteText(std::FILE* file, std::string_view dateFormat) const;

    const std::string& GetModel() const { return model_; }
    const std::string& GetPath() const { return path_; }
    std::uint32_t GetSerial() const { return serial_; }
    std::int32_t GetDeployment() const { return deployment_; }  // -1: none
    const std::string& GetDescription() const { return description_; }
    const OleDateTime& GetStart() const { return start_; }
    const OleDateTime& GetEnd() const { return end_; }
    std::uint32_t GetPoints() const { return points_; }
    std::int32_t GetTransferSerial() const { return transferSerial_; }  // -1: none
    const OleDateTime& GetSaveDate() const { return saveDate_; }

    void SetPath(const std::string& path) { path_ = path; }
    void SetSaveDate(const OleDateTime& date) { saveDate_ = date; }

  private:
    std::string model_;
    std::string path_;
    std::uint32_t serial_ = 0;
    std::int32_t deployment_ = 0;
    std::string description_;
    OleDateTime start_;
    OleDateTime end_;
    std::uint32_t points_ = 0;
    std::int32_t transferSerial_ = 0;
    OleDateTime saveDate_;
};

// Row of the text listing (string 12069): marker, serial, description, start, end, points,
// transfer-device serial, deployment. The precisions cut what is too long.
inline constexpr char kListingRowFormat[] =
    "%-4.4s %6.6s %-40.40s %-18.18s %-18.18s %9.9s %11.11s %11.11s\n";

// Writes a text to a listing file as text mode does (each "\n" as CR LF) and flushes it,
// so that a failure shows at the line that caused it.
bool WriteListingText(std::FILE* file, std::string_view text);

}  // namespace pallix
