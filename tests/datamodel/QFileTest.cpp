/*
 * Exercises QFile against real files: reading in pieces, truncating on write, refusing what cannot
 * be opened, the 32-bit size limit and the release of the descriptor. Each test works in a folder
 * of its own, which the fixture creates and removes with everything in it. Open returns 0 for
 * success and 1 for failure, and after a failure Size is 0.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "datamodel/QFile.h"

namespace pallix {
namespace {

namespace fs = std::filesystem;

class QFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep runs in parallel, and tests within one run, out of
        // each other's folders.
        dir_ = fs::path(::testing::TempDir()) /
               ("qfile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const char* name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(QFileTest, ReadsTheWholeFileInPieces) {
    // The explicit length of 23 (9 + 2 + 1 + 1 + 10) is needed because the text holds a zero byte,
    // where a plain string constructor would stop.
    const std::string bytes("<TAGLIST>\r\n\0\xFF</TAGLIST>", 23);
    const std::string path = Write("Taglist.xml", bytes);
    QFile file;
    ASSERT_EQ(file.Open(path.c_str(), QFile::kModeRead), 0);
    EXPECT_EQ(file.Size(), bytes.size());

    std::string read;
    // Five does not divide 23, so the loop sees four full pieces, one of 3 bytes, and then the 0
    // that ends it.
    char buffer[5];
    while (const std::uint32_t n = file.Read(buffer, sizeof buffer)) read.append(buffer, n);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    file.Close();
    EXPECT_EQ(file.Read(buffer, 1), 0u);
}

TEST_F(QFileTest, EmptyFileOpensWithSizeZero) {
    const std::string path = Write("empty", "");
    QFile file;
    EXPECT_EQ(file.Open(path.c_str(), QFile::kModeRead), 0);
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(QFileTest, FailuresReturnOne) {
    const std::string existing = Write("present", "abc");
    const std::string missing = (dir_ / "missing").string();
    const std::string noFolder = (dir_ / "no" / "file").string();
    const struct {
        const char* what;
        const std::string* path;
        int mode;
    } cases[] = {
        {"missing file", &missing, QFile::kModeRead},
        {"unknown mode 0", &existing, 0},
        {"unknown mode 1", &existing, 1},
        {"unknown mode 4", &existing, 4},
        {"folder not there", &noFolder, QFile::kModeWrite},
    };
    for (const auto& c : cases) {
        QFile file;
        EXPECT_EQ(file.Open(c.path->c_str(), c.mode), 1) << c.what;
        EXPECT_EQ(file.Size(), 0u) << c.what;
    }
    // Opening for reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(QFileTest, WriteModeCreatesOrTruncates) {
    const std::string existing = Write("old", "old contents");
    const std::string fresh = (dir_ / "new").string();
    for (const std::string* path : {&existing, &fresh}) {
        QFile file;
        EXPECT_EQ(file.Open(path->c_str(), QFile::kModeWrite), 0);
        EXPECT_EQ(file.Size(), 0u);
        file.Close();
        EXPECT_EQ(fs::file_size(*path), 0u);
    }
}

// The size is 32-bit: the largest file that fits opens, one byte more is refused
// rather than reported with a wrapped size. Sparse files take no room.
TEST_F(QFileTest, FileBeyondFourGibibytesIsRefused) {
    const std::string path = Write("big", "");
    QFile file;
    fs::resize_file(path, 0xFFFFFFFFull);
    ASSERT_EQ(file.Open(path.c_str(), QFile::kModeRead), 0);
    EXPECT_EQ(file.Size(), 0xFFFFFFFFu);

    // One byte more is 2^32, whose low 32 bits are 0. The same object is opened again without
    // Close, so the size from the first open must also be cleared.
    fs::resize_file(path, 0x100000000ull);
    EXPECT_EQ(file.Open(path.c_str(), QFile::kModeRead), 1);
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(QFileTest, DestructorClosesAnOpenFile) {
    const std::string path = Write("data", "x");
    // Listing the folder takes a descriptor itself. It is counted in each call alike, so it
    // cancels out in the comparisons.
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const auto before = openDescriptors();
    {
        // The inner scope ends without a call to Close, which leaves the release to the
        // destructor.
        QFile file;
        ASSERT_EQ(file.Open(path.c_str(), QFile::kModeRead), 0);
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace pallix
