#include "install/jotbook/Jotbook.h"

#include <sys/stat.h>

#include <iterator>
#include <string>

#include "datamodel/ReadoutLog.h"

namespace {

using pallix::CReadoutJotbook;

// The save date follows the sample file when it is there and stays as it was otherwise.
void PointAt(CReadoutJotbook& record, const std::string& path) {
    record.SetPath(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        record.SetSaveDate(pallix::OleDateTime(static_cast<pallix::CalTime>(st.st_mtime)));
}

void PointLogAtSamples(const std::string& logFile, const std::string& folder) {
    pallix::CReadoutLog log;
    // A log that does not read whole is never written back: what was read of it is partial.
    if (!log.LoadFile(logFile)) return;
    if (log.GetCount() < 2) return;
    auto record = log.begin();
    PointAt(*record, folder + "/Samp1.dtf");
    PointAt(*std::next(record), folder + "/Samp2.dtf");
    // Saved beside the log and renamed over it, so a failed write keeps the old log.
    log.SaveFile(logFile);
}

}  // namespace

extern "C" void SetLogPathnames(const char* logFile, const char* folder) noexcept {
    // The caller is not ours and cannot take an exception.
    try {
        if (logFile && folder) PointLogAtSamples(logFile, folder);
    } catch (...) {
    }
}
