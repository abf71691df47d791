// Adds data files to a readout log as Pallix's Insert Log Entries does, creating the log
// when it does not exist; a trial profile starts with its sample files logged this way.
//   readoutlog LOG FILE...
#include "datamodel/ReadoutLog.h"

#include <cstdio>
#include <string>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/ReadoutJotbook.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: readoutlog LOG FILE...\n");
        return 2;
    }
    const std::string logPath = argv[1];
    pallix::CReadoutLog log;
    if (std::FILE* existing = std::fopen(logPath.c_str(), "rb")) {
        std::fclose(existing);
        if (!log.LoadFile(logPath)) {
            std::fprintf(stderr, "readoutlog: %s is not a readout log\n", logPath.c_str());
            return 1;
        }
    }
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        try {
            pallix::CLoggerDatafile datafile{std::string(argv[i])};
            pallix::CReadoutJotbook record;
            if (datafile.IsParsed()) datafile.FillReadoutRecord(record, true);
            if (!datafile.IsParsed()) {
                std::fprintf(stderr, "readoutlog: %s is not a data file\n", argv[i]);
                ++failures;
                continue;
            }
            log.AddEntry(record);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "readoutlog: %s: %s\n", argv[i], e.what());
            ++failures;
        }
    }
    if (!log.SaveFile(logPath)) {
        std::fprintf(stderr, "readoutlog: cannot write %s\n", logPath.c_str());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
