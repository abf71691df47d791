/*
 * Loads the jotbook library at run time and checks its SetLogPathnames function, which points the
 * first two records of a log file at sample files. A test writes a log into a temporary directory,
 * runs the function in a child process and then reads the file back, so the result is judged only
 * by what is on disk. Other cases expect a log to stay byte for byte as it was, with no extra file
 * beside it. The last test reads the library's ELF symbol table directly, without loading it.
 */
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "datamodel/ReadoutLog.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogFileBytes.h"
#include "tests/support/TempDir.h"

namespace pallix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using SetLogPathnamesFn = void (*)(const char*, const char*);

using test::FileBytes;
using test::PutFile;

Bytes Write(const CReadoutLog& log) { return test::LogBytes(log); }

void PutSample(const fs::path& path, CalTime modified) {
    PutFile(path, Bytes{1, 2, 3});
    // Read long after it was written: the save date is the write's, not the last read's.
    const timespec times[2] = {{modified + 9000000, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

CReadoutJotbook Record(const std::string& path, std::uint32_t serial, double days) {
    // The three dates differ from one another, so a record whose dates were swapped or overwritten
    // would not compare equal.
    return CReadoutJotbook(path, "Vexo 8", serial, 3, "Dock " + std::to_string(serial),
                           OleDateTime(0, days), OleDateTime(0, days + 1.5), 1440, -1,
                           OleDateTime(0, days + 2.25));
}

// The names the library's dynamic symbol table defines for others to bind.
std::set<std::string> ExportedNames(const std::string& library) {
    const Bytes elf = FileBytes(library);
    std::set<std::string> names;
    Elf64_Ehdr header;
    if (elf.size() < sizeof header) return names;
    std::memcpy(&header, elf.data(), sizeof header);
    // Gives a section header, or one filled with zeros when the index or the header lies outside
    // the file. A zeroed header has type SHT_NULL, so the loop below skips it. Copying with memcpy
    // avoids reading the structure from an unaligned address.
    const auto section = [&](std::size_t i) {
        Elf64_Shdr s{};
        const std::size_t at = header.e_shoff + i * sizeof s;
        if (i < header.e_shnum && at + sizeof s <= elf.size()) std::memcpy(&s, &elf[at], sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        // For a symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t at = symbols.sh_offset;
             at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size &&
             at + sizeof(Elf64_Sym) <= elf.size();
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, &elf[at], sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are those the library imports, and local ones cannot be bound from
            // outside. Neither counts as exported.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            // st_name is an offset into the string section. The length is bounded by the end of
            // the file, in case a name has no terminating zero.
            const std::size_t name = strings.sh_offset + symbol.st_name;
            if (name < elf.size())
                names.insert(std::string(
                    reinterpret_cast<const char*>(&elf[name]),
                    strnlen(reinterpret_cast<const char*>(&elf[name]), elf.size() - name)));
        }
    }
    return names;
}

// Opens the library for each test and gives it a log path and an existing samples folder. The log
// itself is not created, so a test that needs one writes it before Call.
class JotbookLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // RTLD_NOW resolves every function at load, so a missing one fails here and not in the
        // middle of a call.
        library_ = ::dlopen(PALLIX_JOTBOOK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        setLogPathnames_ =
            reinterpret_cast<SetLogPathnamesFn>(::dlsym(library_, "SetLogPathnames"));
        ASSERT_NE(setLogPathnames_, nullptr) << ::dlerror();
        fs::create_directory(samples_);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the handle may still be null.
        if (library_) ::dlclose(library_);
    }

    // Called in a child, so a library that crashes fails the case and the others still run.
    void Call(const char* logFile, const char* folder) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            setLogPathnames_(logFile, folder);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has not exited in the sense of WIFEXITED, so a crash fails
        // here as well as a nonzero exit code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "SetLogPathnames did not return normally (status " << status << ")";
    }
    void Call(const std::string& logFile, const std::string& folder) {
        Call(logFile.c_str(), folder.c_str());
    }

    // Must stay ahead of log_ and samples_, which are built from it: members are initialized in
    // the order of their declaration.
    test::TempDir dir_;
    const fs::path log_ = dir_.File("Readout.log");
    const fs::path samples_ = dir_.File("samples");
    void* library_ = nullptr;
    SetLogPathnamesFn setLogPathnames_ = nullptr;
};

TEST_F(JotbookLibrary, PointsTheFirstTwoRecordsAtTheSamplesAndKeepsTheRest) {
    const CalTime samp1Time = 1625405415;  // a summer time, so the local conversion shows
    PutSample(samples_ / "Samp1.dtf", samp1Time);
    CReadoutLog log;
    log.AddEntry(Record("/old/first.dtf", 11, 44000.25));
    log.AddEntry(Record("/old/second.dtf", 22, 44100.5));
    log.AddEntry(Record("/old/third.dtf", 33, 44200.75));
    Bytes bytes = Write(log);
    bytes.insert(bytes.end(), {'t', 'a', 'i', 'l'});  // not part of the log
    PutFile(log_, bytes);

    Call(log_.string(), samples_.string());

    CReadoutLog expected;
    CReadoutJotbook first = Record(samples_.string() + "/Samp1.dtf", 11, 44000.25);
    first.SetSaveDate(OleDateTime(samp1Time));
    expected.AddEntry(first);
    // No Samp2.dtf: the path changes, the save date stays.
    expected.AddEntry(Record(samples_.string() + "/Samp2.dtf", 22, 44100.5));
    expected.AddEntry(Record("/old/third.dtf", 33, 44200.75));

    CReadoutLog back;
    ASSERT_TRUE(back.LoadFile(log_.string()));
    ASSERT_EQ(back.GetCount(), 3u);
    // std::equal takes its length from the first range only, so the count checked above keeps it
    // inside the second.
    EXPECT_TRUE(std::equal(back.begin(), back.end(), expected.begin()));
    EXPECT_EQ(FileBytes(log_), Write(expected));  // the bytes after the last record are gone
    EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"Readout.log", "samples"}));
}

TEST_F(JotbookLibrary, TakesBothSaveDatesFromTheSamples) {
    PutSample(samples_ / "Samp1.dtf", 1600000000);
    PutSample(samples_ / "Samp2.dtf", 1700000000);
    CReadoutLog log;
    log.AddEntry(Record("a", 1, 40000));
    log.AddEntry(Record("b", 2, 40000));
    PutFile(log_, Write(log));

    Call(log_.string(), samples_.string());

    CReadoutLog back;
    ASSERT_TRUE(back.LoadFile(log_.string()));
    // Stops the test before the second record is read if it is not there.
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.begin()->GetSaveDate(), OleDateTime(CalTime{1600000000}));
    EXPECT_EQ(std::next(back.begin())->GetSaveDate(), OleDateTime(CalTime{1700000000}));
    EXPECT_EQ(std::next(back.begin())->GetPath(), samples_.string() + "/Samp2.dtf");
}

struct UntouchedCase {
    const char* name;
    Bytes bytes;
};

// Writes a log with `written` records, then overwrites the count in its first four bytes, so that
// the announced and actual numbers can differ. Records(3, 2) announces three and holds two.
Bytes Records(int count, int written) {
    CReadoutLog log;
    for (int i = 0; i < written; ++i) log.AddEntry(Record("r", 1, 40000));
    Bytes bytes = Write(log);
    std::memcpy(bytes.data(), &count, 4);
    return bytes;
}

TEST_F(JotbookLibrary, ShortOrMalformedLogIsLeftByteForByte) {
    Bytes pathPastEnd = Records(2, 2);
    // Byte 4 comes right after the count. Once the file is cut to 40 bytes, only 35 follow it, far
    // fewer than 200.
    pathPastEnd[4] = 200;  // the first path claims more bytes than the file has left
    pathPastEnd.resize(40);
    const UntouchedCase cases[] = {
        {"empty file", {}},
        {"count cut short", {2, 0}},
        {"no records", Records(0, 0)},
        {"negative count", Records(-1, 2)},
        {"one record", Records(1, 1)},
        {"three announced, two held", Records(3, 2)},
        {"text past the end", pathPastEnd},
    };
    // Both samples are present, so a log left alone is due to its own content and not to a missing
    // sample.
    PutSample(samples_ / "Samp1.dtf", 1600000000);
    PutSample(samples_ / "Samp2.dtf", 1600000000);
    for (const UntouchedCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(log_, c.bytes);
        Call(log_.string(), samples_.string());
        EXPECT_EQ(FileBytes(log_), c.bytes);
        EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"Readout.log", "samples"}));
    }
}

TEST_F(JotbookLibrary, MissingLogIsNotCreated) {
    Call(log_.string(), samples_.string());
    // A null for either argument must be tolerated: the child has to return normally and nothing
    // may be created.
    Call(nullptr, samples_.c_str());
    Call(log_.c_str(), nullptr);
    EXPECT_EQ(Names(dir_.path()), std::set<std::string>{"samples"});
}

TEST_F(JotbookLibrary, FailedWriteKeepsTheOldLog) {
    CReadoutLog log;
    log.AddEntry(Record("a", 1, 40000));
    log.AddEntry(Record("b", 2, 40000));
    const Bytes old = Write(log);
    PutFile(log_, old);
    {
        // The new paths are longer, so the new log does not fit where the old one did.
        test::FileSizeLimit limit(old.size());
        Call(log_.string(), samples_.string());
    }
    // The limit ended with the block above, so it held for the child's write but not for these
    // checks.
    EXPECT_EQ(FileBytes(log_), old);
    EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"Readout.log", "samples"}));
}

TEST(JotbookExports, OnlySetLogPathnamesIsVisible) {
    // The whole set is compared, so weak symbols, such as those of inline functions and templates,
    // would fail the test too if they were exported.
    EXPECT_EQ(ExportedNames(PALLIX_JOTBOOK_LIBRARY), std::set<std::string>{"SetLogPathnames"});
}

}  // namespace
}  // namespace pallix
