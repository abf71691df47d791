// The simulated-logger program as a person uses it: started on a memory file, it prints
// a terminal path, and a readout through the real serial port gets that memory back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "devices/ClassicIO.h"
#include "devices/RS232Port.h"
#include "devices/TimeStampIO.h"
#include "devices/VexoPlusIO.h"
#include "sim/CresselImage.h"
#include "tests/devices/CresselWire.h"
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

// A request to the water-temperature loggers the program serves through a real port at
// 57600 baud and 2 stop bits: the frames that came back within a second.
class CresselPort {
  public:
    explicit CresselPort(const std::string& path) {
        platform::SetDevicePaths({{1, path}});
        opened_ = port_.Open(1, 4096, 4096) == IOPort::kOk &&
                  port_.Configure("baud=57600 parity=N data=8 stop=2") == IOPort::kOk;
        port_.SetTimeout(1000);
    }
    ~CresselPort() {
        port_.Close();
        platform::SetDevicePaths({});
    }
    bool Opened() const { return opened_; }

    // The frame answering a request; empty when none came.
    test::Bytes Ask(std::uint32_t serial, char letter, const test::Bytes& args = {}) {
        sequence_ = static_cast<std::uint8_t>(sequence_ + 16);
        const test::Bytes request = test::CresselRequest(serial, sequence_, letter, args);
        std::uint32_t count = static_cast<std::uint32_t>(request.size());
        if (port_.Write(count, request.data()) != IOPort::kOk) return {};
        test::Bytes line;
        for (int byte = port_.ReadByte(); byte >= 0; byte = port_.ReadByte()) {
            line.push_back(static_cast<std::uint8_t>(byte));
            const auto frames = test::CresselFrames(line);
            if (!frames.empty()) return frames.front();
        }
        return {};
    }
    // The data of the answer: positions 8 to n−3.
    test::Bytes Data(std::uint32_t serial, char letter, const test::Bytes& args = {}) {
        const test::Bytes frame = Ask(serial, letter, args);
        if (frame.size() < 10) return {};
        return test::Bytes(frame.begin() + 7, frame.end() - 3);
    }

  private:
    RS232Port port_;
    bool opened_ = false;
    std::uint8_t sequence_ = 0;
};

std::uint32_t SerialOf(const test::Bytes& frame) {
    return frame.size() < 5
               ? 0
               : std::uint32_t{frame[1]} << 24 | frame[2] << 16 | frame[3] << 8 | frame[4];
}

TEST(SimLoggerTool, ServesSeveralLoggingCresselsOnOneLine) {
    test::Running sim(
        {PALLIX_SIMLOGGER, "--cressel", "--serial", "900", "--serial", "700", "--sample"});
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    CresselPort port(path);
    ASSERT_TRUE(port.Opened());
    EXPECT_EQ(SerialOf(port.Ask(0xFFFFFFFF, '@')), 700u);
    EXPECT_EQ(SerialOf(port.Ask(700, '@')), 700u);
    EXPECT_EQ(SerialOf(port.Ask(0xFFFFFFFF, '@')), 900u);
    // Logging, with its serial number in its header too.
    EXPECT_EQ(port.Data(900, 'X', {0x80}), test::Bytes{1});
    EXPECT_EQ(port.Data(900, 'E', {0, 0, 0, 10}),
              (test::Bytes{'V', 'E', 'X', 'O', 1, 4, 0, 0, 0x03, 0x84}));
}

TEST(SimLoggerTool, ServesACresselMemoryFileStopped) {
    test::TempDir dir;
    const std::vector<std::uint8_t> memory =
        sim::CresselImage().Serial(4242).Samples({0x8000, 0x7FF0, 0x8010}).Build();
    test::Running sim({PALLIX_SIMLOGGER, "--cressel", test::WriteFile(dir, "c.dtf", memory)});
    const std::string path = sim.FirstLine();
    ASSERT_FALSE(path.empty());
    CresselPort port(path);
    ASSERT_TRUE(port.Opened());
    EXPECT_EQ(port.Data(4242, 'X', {0x80}), test::Bytes{0});
    // Three readings from byte 400 on, and the terminator.
    EXPECT_EQ(port.Data(4242, 'E', {0, 0x01, 0x90, 6}),
              (test::Bytes{0x80, 0x07, 0xFF, 0x80, 0x1F, 0xFF}));
}

TEST(SimLoggerTool, RefusesACresselFileThatIsNoCresselMemory) {
    test::TempDir dir;
    const std::string file =
        test::WriteFile(dir, "other.dtf", test::ClassicImage(2, 0).Serial(1).Build());
    const std::string command =
        std::string(PALLIX_SIMLOGGER) + " --cressel " + file + " 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

}  // namespace
}  // namespace pallix
