// The one entry point of the library an installer loads: it points the first two records of
// a readout log at the sample data files the installer placed in a folder.
#pragma once

#if defined(__GNUC__)
#define JOTBOOK_EXPORT __attribute__((visibility("default")))
#else
#define JOTBOOK_EXPORT
#endif

extern "C" {

// Both paths zero-terminated, the folder without a closing slash. Returns nothing and
// never throws: a log that cannot be read, is malformed or holds fewer than two records is
// left as it was, and so is one that cannot be written.
JOTBOOK_EXPORT void SetLogPathnames(const char* logFile, const char* folder) noexcept;
}
