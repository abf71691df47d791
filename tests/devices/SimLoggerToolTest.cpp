// The simulated-logger program as a person uses it: started on a memory file, it prints
// a terminal path, and a readout through the real serial port gets that memory back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "devices/ClassicIO.h"
#include "devices/TimeStampIO.h"
#include "devices/VexoPlusIO.h"
#include "tests/devices/SimLoggerProcess.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeStampImage.h"

namespace pallix {
namespace {

TEST(SimLoggerTool, ServesTheMemoryFileToARealPort) {
    std::vector<std::uint8_t> samples(40);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i + 9);
    const std::vector<std::uint8_t> memory =
        test::ClassicImage(2, 0).Serial(4711).Samples(samples).Build();
    ClassicIO link;
    ASSERT_EQ(test::ReadOutServed(link, {"--baud", "9600"}, memory), kDeviceOk);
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
    TimeStampIO link;
    ASSERT_EQ(test::ReadOutServed(link, {"--baud", "9600"}, memory), kDeviceOk);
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
    VexoPlusIO link;
    ASSERT_EQ(test::ReadOutServed(link, {"--baud", "115200"}, memory), kDeviceOk);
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
