/*
 * Saves, loads and lists an ordered collection of readout records. SaveFile serializes the log
 * into memory and hands the bytes to an atomic file write; LoadFile reads the file into memory
 * before parsing, so a file error and truncated contents give different statuses. The two
 * Serialize overloads must stay in step, since each defines the layout the other expects.
 * ExportText is independent of them and writes to a stream the caller has opened.
 */
#include "datamodel/ReadoutLog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/FileIO.h"

namespace pallix {

namespace {

// The column titles (strings 12065, 12066, 12057, 12058, 12059, 12067, 12061, 12062) and
// the rule under them (string 12068).
constexpr const char* kTitles[] = {"File",     "S/N",       "Description", "Start Date",
                                   "End Date", "#ofPoints", "Ferrix S/N",  "Deployment"};
constexpr std::size_t kRuleWidth = 124;

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

void CReadoutLog::Serialize(ArchiveWriter& ar) const {
    ar.WriteI32(static_cast<std::int32_t>(records_.size()));
    for (const CReadoutJotbook& record : records_) record.Serialize(ar);
}

bool CReadoutLog::Serialize(ArchiveReader& ar) {
    std::int32_t count;
    if (!ar.ReadI32(count)) return false;
    // Records are read one at a time and nothing is sized by the count, so a count the
    // bytes cannot hold fails at the end of the bytes.
    for (std::int32_t i = 0; i < count; ++i) {
        CReadoutJotbook record;
        if (!record.Serialize(ar)) return false;
        records_.push_back(std::move(record));
    }
    return true;
}

void CReadoutLog::RemoveEntry(const CReadoutJotbook& record) {
    const auto it = std::find(records_.begin(), records_.end(), record);
    // Erasing end() is undefined, so a record that is not found has to be caught here.
    if (it != records_.end()) records_.erase(it);
}

bool CReadoutLog::ExportText(std::FILE* file, std::string_view dateFormat) const {
    char titles[256];
    std::snprintf(titles, sizeof titles, kListingRowFormat, kTitles[0], kTitles[1], kTitles[2],
                  kTitles[3], kTitles[4], kTitles[5], kTitles[6], kTitles[7]);
    // Drops error and end-of-file flags left by earlier use of the stream, so they cannot pass for
    // a failure of this listing.
    std::clearerr(file);
    if (!WriteListingText(file, std::string(titles) + std::string(kRuleWidth, '-') + "\n"))
        return false;
    bool ok = true;
    // WriteText stands left of && so that it runs even when ok is already false; swapped, one
    // failed record would silence the rest.
    for (const CReadoutJotbook& record : records_) ok = record.WriteText(file, dateFormat) && ok;
    return ok;
}

ArchiveStatus CReadoutLog::LoadFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (int error = 0; !platform::ReadWholeFile(path, bytes, &error))
        return {ArchiveError::kFileError, "Cannot read " + path + ": " + Reason(error) + "."};
    ArchiveReader ar(bytes.data(), bytes.size());
    if (!Serialize(ar))
        return {ArchiveError::kEndOfFile, "Unexpected end of file reading " + path + "."};
    return {};
}

ArchiveStatus CReadoutLog::SaveFile(const std::string& path) const {
    ArchiveWriter ar;
    Serialize(ar);
    if (int error = 0; !platform::WriteFileAtomically(path, ar.Bytes(), &error))
        return {ArchiveError::kFileError, "Cannot write " + path + ": " + Reason(error) + "."};
    return {};
}

}  // namespace pallix
