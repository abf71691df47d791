// The simulated-logger program as a person uses it: started on a memory file, it prints
// a terminal path, and a readout through the real serial port gets that memory back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "devices/ClassicIO.h"
#include "devices/TimeStampIO.h"
#include "devices/Transfer.h"
#include "devices/VexoPlusIO.h"
#include "platform/DevicePaths.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeStampImage.h"

namespace pallix {
namespace {

// The program with its standard output on a pipe; ended and reaped when done with.
class Running {
  public:
    explicit Running(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~Running() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status_, 0);
        }
        if (out_) std::fclose(out_);
    }
    std::string FirstLine() {
        char line[256] = {};
        if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::FILE* out_ = nullptr;
};

TEST(SimLoggerTool, ServesTheMemoryFileToARealPort) {
    std::vector<std::uint8_t> samples(40);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i + 9);
    const std::vector<std::uint8_t> memory =
        test::ClassicImage(2, 0).Serial(4711).Samples(samples).Build();
    test::TempDir dir;
    const std::string file = dir.File("memory.dtf");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(memory.data()),
               static_cast<std::streamsize>(memory.size()));

    Running sim({PALLIX_SIMLOGGER, "--baud", "9600", file});
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    platform::SetDevicePaths({{1, path}});
    ClassicIO link;
    link.SetPort(1);
    const int code = ReadOutLink(link);
    link.ReleasePort();
    platform::SetDevicePaths({});

    ASSERT_EQ(code, kDeviceOk);
    const LoggerFile& image = *link.GetImage();
    EXPECT_EQ(image.GetSerialNumber(), 4711u);
    // The header, the samples and the end mark after them.
    ASSERT_EQ(image.GetImageLength(), 247u + samples.size() + 1);
    EXPECT_TRUE(std::equal(image.GetImage().begin(),
                           image.GetImage().begin() + image.GetImageLength(), memory.begin()));
}

// A state logger's memory is served on the time-stamp dialect.
TEST(SimLoggerTool, ServesAStateLoggersMemory) {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < 6; ++k)
        records.push_back(test::TimeStampImage::Record(4 * k, (k & 1) != 0));
    const std::vector<std::uint8_t> memory = test::TimeStampImage(6).Records(records).Build();
    test::TempDir dir;
    const std::string file = dir.File("door.dtf");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(memory.data()),
               static_cast<std::streamsize>(memory.size()));

    Running sim({PALLIX_SIMLOGGER, "--baud", "9600", file});
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    platform::SetDevicePaths({{1, path}});
    TimeStampIO link;
    link.SetPort(1);
    const int code = ReadOutLink(link);
    link.ReleasePort();
    platform::SetDevicePaths({});

    ASSERT_EQ(code, kDeviceOk);
    const LoggerFile& image = *link.GetImage();
    // The header block, six records and the end mark's record start.
    ASSERT_EQ(image.GetImageLength(), 160u + 4 * records.size() + 1);
    EXPECT_TRUE(std::equal(image.GetImage().begin(),
                           image.GetImage().begin() + image.GetImageLength(), memory.begin()));
}

// A multichannel logger's memory is served with its speed exchange; the terminal carries
// whatever speed the port is set to.
TEST(SimLoggerTool, ServesAMultichannelLoggersMemory) {
    const std::vector<std::uint8_t> memory =
        test::PlusImage(0).Serial(8008).Records({{5, 6, 7, 8}, {9, 10, 11, 12}}).Build();
    test::TempDir dir;
    const std::string file = dir.File("m41.dtf");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(memory.data()),
               static_cast<std::streamsize>(memory.size()));

    Running sim({PALLIX_SIMLOGGER, "--baud", "115200", file});
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    platform::SetDevicePaths({{1, path}});
    VexoPlusIO link;
    link.SetPort(1);
    const int code = ReadOutLink(link);
    link.ReleasePort();
    platform::SetDevicePaths({});

    ASSERT_EQ(code, kDeviceOk);
    EXPECT_FALSE(link.IsSlowLink());
    const LoggerFile& image = *link.GetImage();
    EXPECT_EQ(image.GetSerialNumber(), 8008u);
    // The header, two records and the end mark.
    ASSERT_EQ(image.GetImageLength(), memory.size());
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), image.GetImage().begin()));
}

TEST(SimLoggerTool, RefusesAFileThatIsNoLoggersMemory) {
    test::TempDir dir;
    const std::string file = dir.File("short.dtf");
    std::ofstream(file, std::ios::binary) << "not a logger";
    const std::string command = std::string(PALLIX_SIMLOGGER) + " " + file + " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace pallix
