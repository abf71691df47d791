// The readout log: the ordered list of readout records, oldest first, and the file that
// keeps it (a count, then the records, nothing else).
#pragma once

#include <cstddef>
#include <cstdio>
#include <list>
#include <string>
#include <string_view>

#include "datamodel/ReadoutJotbook.h"

namespace pallix {

enum class ArchiveError {
    kNone,
    kEndOfFile,  // the bytes end before the announced records or texts do
    kFileError,  // the file could not be opened, read or written
};

struct ArchiveStatus {
    ArchiveError error = ArchiveError::kNone;
    std::string text;  // what to tell the user; empty on success

    explicit operator bool() const { return error == ArchiveError::kNone; }
};

class CReadoutLog {
  public:
    using Records = std::list<CReadoutJotbook>;

    // The count, then every record from first to last.
    void Serialize(ArchiveWriter& ar) const;
    // Appends the records read to those already held (callers clear first). False when
    // the bytes end before the announced records do; the records read completely until
    // then stay appended. A count of 0 or below reads nothing more.
    bool Serialize(ArchiveReader& ar);

    void AddEntry(const CReadoutJotbook& record) { records_.push_back(record); }
    // Removes the first record equal to the given one, if any.
    void RemoveEntry(const CReadoutJotbook& record);
    void RemoveAll() { records_.clear(); }

    // The fixed-width listing: a title line, a rule, then two lines per record. The date
    // format is strftime-style (with the '#' flag) and comes from the user's date and
    // time preferences. The lines end in CR LF of their own, so the file is opened in
    // binary. False after a file error; an error in the header stops at once, one in a
    // record spoils that record only.
    bool ExportText(std::FILE* file, std::string_view dateFormat) const;

    // Reads a log file the way Serialize reads, appending.
    ArchiveStatus LoadFile(const std::string& path);
    // Writes the log to a new file beside the target, flushed to disk, then renamed over
    // it: a failed or short write leaves the old log as it was.
    ArchiveStatus SaveFile(const std::string& path) const;

    std::size_t GetCount() const { return records_.size(); }
    bool IsEmpty() const { return records_.empty(); }
    Records::iterator begin() { return records_.begin(); }
    Records::iterator end() { return records_.end(); }
    Records::const_iterator begin() const { return records_.begin(); }
    Records::const_iterator end() const { return records_.end(); }

  private:
    Records records_;
};

}  // namespace pallix
