/*
 * Checks whole-file reading and writing on real files, each test in a temporary folder of its own.
 * The write tests compare content, access rights and the number of folder entries afterwards, so a
 * half-written target or a leftover temporary file shows up. The read tests cover what is refused
 * and how an error is told from a plain end. The umask is process-wide state, so tests that change
 * it restore it before they assert.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/FileIO.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace pallix::platform {
namespace {

// The two contents differ in length as well as in bytes, so a mixture of old and new cannot pass
// for either.
const std::vector<std::uint8_t> kOld = {1, 2, 3};
const std::vector<std::uint8_t> kNew = {9, 8, 7, 6};

TEST(FileIO, ReplacesTheFileAndKeepsItsAccessRights) {
    test::TempDir dir;
    const std::string target = dir.File("log");
    ASSERT_TRUE(WriteFileAtomically(target, kOld));
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(target, kNew));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(target, bytes));
    EXPECT_EQ(bytes, kNew);
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A new file gets the rights a plain create gives under the process's umask.
TEST(FileIO, NewFileGetsTheRightsTheUmaskLeaves) {
    // A plain create asks for 0666 and the umask clears bits from it: 027 leaves 0640, and 0
    // leaves all of 0666.
    const std::pair<mode_t, mode_t> cases[] = {{027, 0640}, {022, 0644}, {077, 0600}, {0, 0666}};
    for (const auto& [mask, expected] : cases) {
        SCOPED_TRACE(mask);
        test::TempDir dir;
        const mode_t saved = ::umask(mask);
        // The result is held and asserted only after the umask is back, because a failing ASSERT
        // returns at once and would leave the changed mask to later tests.
        const bool written = WriteFileAtomically(dir.File("new"), kNew);
        ::umask(saved);
        ASSERT_TRUE(written);
        struct stat st {};
        ASSERT_EQ(::stat(dir.File("new").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, expected);
    }
}

// The umask narrows new files only; a replaced file keeps every right it had.
TEST(FileIO, ReplacedFileKeepsRightsTheUmaskWouldTake) {
    test::TempDir dir;
    const std::string target = dir.File("shared");
    ASSERT_TRUE(WriteFileAtomically(target, kOld));
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    // Under this mask a newly created file would end up as 0600, so 0664 afterwards shows that the
    // rights came from the old file.
    const mode_t saved = ::umask(077);
    const bool written = WriteFileAtomically(target, kNew);
    ::umask(saved);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A rename onto the link's own name would turn the link into a regular file. The new bytes have to
// reach real.dtf while the link stays a link.
TEST(FileIO, ThroughALinkTheFileItNamesIsReplaced) {
    test::TempDir dir;
    const std::string real = dir.File("real.dtf");
    const std::string link = dir.File("link.dtf");
    ASSERT_TRUE(WriteFileAtomically(real, kOld));
    std::filesystem::create_symlink(real, link);
    ASSERT_TRUE(WriteFileAtomically(link, kNew));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(real, bytes));
    EXPECT_EQ(bytes, kNew);
}

TEST(FileIO, FailuresLeaveTheOldFileAndNoStrayFile) {
    test::TempDir dir;
    const std::string target = dir.File("log");
    ASSERT_TRUE(WriteFileAtomically(target, kOld));
    int error = 0;
    {
        // Four new bytes cannot fit under a limit of two, so the write fails partway. The limit
        // ends with the block and does not touch the later steps.
        test::FileSizeLimit limit(2);
        EXPECT_FALSE(WriteFileAtomically(target, kNew, &error));
    }
    EXPECT_NE(error, 0);
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/log"), kNew, &error));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(target, bytes));
    EXPECT_EQ(bytes, kOld);
    // One entry, the old log, is left: neither failure leaves a temporary file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileIO, OnlyRegularFilesAreRead) {
    test::TempDir dir;
    std::vector<std::uint8_t> bytes;
    int error = 0;
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), bytes, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(ReadWholeFile(dir.path(), bytes, &error));
    EXPECT_EQ(error, EISDIR);
    // A named pipe without a writer would block a plain open for ever.
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(fifo, bytes, &error));
    const std::string empty = dir.File("empty");
    ASSERT_TRUE(WriteFileAtomically(empty, {}));
    // An empty file is a successful read, so callers must go by the return value and not by the
    // size.
    EXPECT_TRUE(ReadWholeFile(empty, bytes));
    EXPECT_TRUE(bytes.empty());
}

// The graph opens a data file through an open stream: a read that fails partway must not
// pass for a shorter file.
TEST(FileIO, ReadingAStreamToItsEndFailsOnAReadError) {
    struct Source {
        std::size_t left;  // bytes it gives before its reads fail
        bool fails;
    };
    // The other hooks stay null: the stream can only be read forward, and closing it does not
    // touch source, which lives on the stack.
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buf, std::size_t size) -> ssize_t {
        auto* source = static_cast<Source*>(cookie);
        // A cookie read reports an error with -1 and the end of the data with 0; this is the only
        // difference between the two cases.
        if (source->left == 0) return source->fails ? -1 : 0;
        const std::size_t n = std::min(size, source->left);
        std::fill(buf, buf + n, 'x');
        source->left -= n;
        return static_cast<ssize_t>(n);
    };
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a read error after 70000 bytes" : "70000 bytes, then the end");
        Source source{70000, fails};
        std::FILE* stream = ::fopencookie(&source, "r", io);
        ASSERT_NE(stream, nullptr);
        // The byte already present must not survive: a size of 70000, not 70001, shows that the
        // content is replaced and not appended to.
        std::vector<std::uint8_t> bytes = {1};
        EXPECT_EQ(ReadToEnd(stream, bytes), !fails);
        if (!fails) {
            EXPECT_EQ(bytes.size(), 70000u);
        }
        std::fclose(stream);
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(ReadToEnd(nullptr, bytes));
}

// A new file is written whole under a free name only; a taken name is left as it was and
// reported as taken, and nothing else stays behind.
TEST(FileIO, ANewFileClaimsOnlyAFreeName) {
    test::TempDir dir;
    const std::string target = dir.File("Pool 3_0000.dtf");
    // Starts as true, so the false expected below proves that a successful call sets it.
    bool taken = true;
    ASSERT_TRUE(WriteNewFile(target, kOld.data(), kOld.size(), &taken));
    EXPECT_FALSE(taken);
    int error = 0;
    EXPECT_FALSE(WriteNewFile(target, kNew.data(), kNew.size(), &taken, &error));
    EXPECT_TRUE(taken);
    EXPECT_EQ(error, EEXIST);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(target, bytes));
    EXPECT_EQ(bytes, kOld);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator{}),
              1);
    // A missing folder is a failure of another kind, so taken has to go from true back to false.
    EXPECT_FALSE(WriteNewFile(dir.File("missing/x.dtf"), kNew.data(), kNew.size(), &taken));
    EXPECT_FALSE(taken);
}

}  // namespace
}  // namespace pallix::platform
