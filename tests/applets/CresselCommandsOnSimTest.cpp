// Every command of Cressel's session against the suite's simulated water-temperature
// loggers on an in-process line, on a virtual clock: what each command gives, the search
// with one and with several loggers, and what the link reports for each fault the
// simulated logger can be told to make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "applets/cressel/LoggerFunctions.h"
#include "devices/QPacket.h"
#include "platform/Clock.h"
#include "sim/CresselImage.h"
#include "sim/CresselLogger.h"
#include "sim/CresselMemory.h"
#include "tests/applets/ScriptedUi.h"
#include "tests/applets/TestPorts.h"
#include "tests/sim/SimPort.h"

namespace pallix::applets {
namespace {

using sim::CresselFaults;
using sim::CresselImage;
using sim::CresselLogger;
using sim::CresselMemory;

// Each of the bytes the frames escape, in the serial number.
constexpr std::uint32_t kSerial = 0xC0FD7D01;
// 2026-03-08 12:00:00 UTC, in seconds since 1970 and in logger seconds.
constexpr std::int64_t kUnixNow = 1772971200;
constexpr std::uint32_t kLoggerNow = static_cast<std::uint32_t>(kUnixNow - 946684800);

CresselImage Image(std::uint32_t serial, const std::string& description = "Trout pond inlet") {
    return CresselImage().Serial(serial).Description(description).Interval(10);
}

class CommandsOnSimTest : public ::testing::Test {
  protected:
    CommandsOnSimTest() {
        clock.SetCalendar(kUnixNow);
        session.SetUi(&ui);
    }
    CresselLogger& Add(const CresselImage& image, CresselFaults faults = {}) {
        auto memory = CresselMemory::From(image.Build());
        EXPECT_TRUE(memory) << "no memory the logger serves";
        if (!memory) memory = CresselMemory::From(CresselImage().Build());
        return loggers.Add(std::make_unique<CresselLogger>(*memory, faults));
    }
    // The requests with this letter that reached the logger whole.
    static std::size_t Heard(const CresselLogger& logger, char letter) {
        const auto& commands = logger.Commands();
        return static_cast<std::size_t>(
            std::count(commands.begin(), commands.end(), static_cast<std::uint8_t>(letter)));
    }
    std::size_t LaunchBlock(const CresselLogger& logger) const {
        return CresselMemory::FindTag(logger.Memory().Bytes(), 30)->offset;
    }

    platform::VirtualClock clock{1000};
    platform::ScopedClock scoped{clock};
    sim::CresselLine loggers;
    test::ScopedPortMaker maker{[this] { return std::make_unique<sim::SimPort>(clock, loggers); }};
    test::ScriptedUi ui;
    CresselSession session;
};

TEST_F(CommandsOnSimTest, EachCommandGivesWhatTheLoggerHolds) {
    CresselLogger& logger = Add(Image(kSerial));
    logger.SetModel({0x09, 0x01, 0x02, 0x03});
    logger.SetBattery(0x82);
    logger.SetThermometer([](std::uint32_t) { return std::uint16_t{0x8000}; });
    // 25 degrees, the raw reading 0x8000, 15 March 2011 and report 1111.
    logger.SetNist(sim::CresselNist{25.0f, 0x8000, 4091, 1111});
    const auto block = static_cast<std::uint32_t>(LaunchBlock(logger));
    const std::string description = "\xC0\x7D\xFD river";

    struct Step {
        const char* name;
        std::function<bool()> run;
        std::function<void()> check;
    };
    const std::vector<Step> steps = {
        {"Identify by broadcast", [&] { return session.Identify(CresselSession::kBroadcast); },
         [&] { EXPECT_EQ(session.FSerialNumber, kSerial); }},
        {"Identify by serial", [&] { return session.Identify(kSerial); },
         [&] { EXPECT_EQ(session.FSerialNumber, kSerial); }},
        {"Ping", [&] { return session.Ping(kSerial, 3); }, [] {}},
        {"PingTraced",
         [&] {
             std::string sent;
             std::string held;
             const bool ok = session.PingTraced(kSerial, 3, sent, held);
             EXPECT_EQ(sent, session.BuildPacket("@", session.FSequence));
             EXPECT_EQ(held.size(), 10u);
             if (held.size() != 10) return false;
             EXPECT_EQ(held.substr(0, 5), std::string("\xC0\xC0\xFD\x7D\x01", 5));
             EXPECT_EQ(static_cast<std::uint8_t>(held[5]), session.FSequence);
             EXPECT_EQ(static_cast<std::uint8_t>(held[6]), static_cast<std::uint8_t>(~'@'));
             EXPECT_EQ(TQserPort::ComputeFcs(held), QPacket::kFcsGood);
             return ok;
         },
         [] {}},
        {"ReadModel", [&] { return session.ReadModel(); },
         [&] {
             EXPECT_EQ(session.FModel, (std::array<std::uint8_t, 4>{9, 1, 2, 3}));
         }},
        {"WriteMemory", [&] { return session.WriteMemory(block + 22, description); },
         [&] {
             const auto& bytes = logger.Memory().Bytes();
             EXPECT_EQ(std::string(bytes.begin() + block + 22,
                                   bytes.begin() + block + 22 + description.size()),
                       description);
         }},
        {"ReadMemory", [&] { return session.ReadMemory(block + 22, 9); },
         [&] { EXPECT_EQ(session.FMemoryPayload, description); }},
        {"ReadMemory of 256 bytes", [&] { return session.ReadMemory(0, 256); },
         [&] {
             const auto& bytes = logger.Memory().Bytes();
             EXPECT_EQ(session.FMemoryPayload, std::string(bytes.begin(), bytes.begin() + 256));
         }},
        // The write into the launch block loaded a setup.
        {"IsOnHold", [&] { return session.IsOnHold(); }, [] {}},
        {"ReadTemperature in C", [&] { return session.ReadTemperature(false); },
         [&] { EXPECT_EQ(session.FReadingText, "24.97"); }},
        {"ReadTemperature in F", [&] { return session.ReadTemperature(true); },
         [&] { EXPECT_EQ(session.FReadingText, "76.94"); }},
        {"ReadBattery", [&] { return session.ReadBattery(); },
         [&] {
             EXPECT_EQ(session.BatteryPercent(), 50);
             EXPECT_FALSE(session.BatteryFault());
         }},
        {"SetClock", [&] { return session.SetClock(); },
         [&] {
             EXPECT_GE(logger.ClockNow(), kLoggerNow);
             EXPECT_LE(logger.ClockNow(), kLoggerNow + 1);
         }},
        {"ReadClock", [&] { return session.ReadClock(); },
         [&] {
             EXPECT_GE(session.LoggerClock(), kLoggerNow);
             EXPECT_LE(session.LoggerClock(), kLoggerNow + 1);
         }},
        {"ReadNistInformation", [&] { return session.ReadNistInformation(); },
         [&] {
             EXPECT_EQ(session.FNistReferenceC, "25.00\u00B0 C");
             EXPECT_EQ(session.FNistReferenceF, "77.00\u00B0 F");
             EXPECT_EQ(session.FNistLoggerC, "24.97\u00B0 C");
             EXPECT_EQ(session.FNistLoggerF, "76.94\u00B0 F");
             EXPECT_EQ(session.FNistTestDate, "3/15/2011");
             EXPECT_EQ(session.FNistReportNumber, "3237838081_03_15_11_1111");
         }},
        {"StartLogging", [&] { return session.StartLogging(); },
         [&] { EXPECT_EQ(logger.StateFlags(), CresselLogger::kLaunched); }},
        {"IsLogging", [&] { return session.IsLogging(); }, [] {}},
        {"IsOnHold while logging", [&] { return !session.IsOnHold(); }, [] {}},
        // The first reading at once, two more in the 25 seconds that pass: the terminator
        // is three readings on from byte 400, at byte 404 bit 4.
        {"ReadDataPointer",
         [&] {
             clock.Advance(25'000);
             return session.ReadDataPointer();
         },
         [&] {
             EXPECT_EQ(session.FDataPointer, 404u);
             EXPECT_EQ(session.FDataPointerBits, 4u);
         }},
        {"StopLogging", [&] { return session.StopLogging(); },
         [&] { EXPECT_EQ(logger.StateFlags(), 0); }},
        {"ReadStateFlags", [&] { return session.ReadStateFlags(); },
         [&] {
             EXPECT_FALSE(session.FLaunched);
             EXPECT_FALSE(session.FSetupLoaded);
             EXPECT_FALSE(session.FAwaitingStart);
         }},
        {"IsLogging when stopped", [&] { return !session.IsLogging(); }, [] {}},
        // Addressed, the logger had stopped answering broadcasts; "I" to all frees it.
        {"SendRelease",
         [&] {
             EXPECT_FALSE(logger.AnswersBroadcasts());
             session.FSerialNumber = CresselSession::kBroadcast;
             return session.SendRelease();
         },
         [&] { EXPECT_TRUE(logger.AnswersBroadcasts()); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.run()) << session.LinkErrorText();
        EXPECT_EQ(session.FLink->GetError(), TQserPort::kNoError);
        EXPECT_EQ(session.LinkErrorText(), "No error");
        step.check();
    }
    // Nothing the host sent arrived damaged, and no try had to be repeated.
    EXPECT_EQ(logger.DamagedRequests(), 0);
    EXPECT_EQ(logger.Commands().size(), steps.size());
}

TEST_F(CommandsOnSimTest, APingToAnotherSerialGoesUnansweredAndHoldsNothing) {
    Add(Image(kSerial));
    std::string sent;
    std::string held = "old";
    EXPECT_FALSE(session.PingTraced(kSerial + 1, 3, sent, held));
    EXPECT_EQ(sent, session.FLastFrame);
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(session.LinkErrorText(), "Timeout error");
}

// The logger's own refusals, for what it cannot do in its state or at all.
TEST_F(CommandsOnSimTest, TheLoggerRefusesWhatItCannotDo) {
    CresselLogger& logger = Add(Image(kSerial));
    ASSERT_TRUE(session.Identify(CresselSession::kBroadcast));
    const auto block = static_cast<std::uint32_t>(LaunchBlock(logger));
    struct Case {
        const char* name;
        std::function<bool()> run;
        const char* text;
        // Requests the logger heard.
        std::size_t heard = 1;
    };
    const std::vector<Case> cases = {
        {"a letter it does not know", [&] { return session.Transact("H", 60, 50, 60); },
         "NAK error - unknown command"},
        {"a write into the header", [&] { return session.WriteMemory(4, "x"); },
         "NAK error - write protect violation"},
        {"a write while logging",
         [&] {
             EXPECT_TRUE(session.StartLogging());
             return session.WriteMemory(block, "x");
         },
         "NAK error - invalid command while logging", 2},
        {"a start while logging", [&] { return session.StartLogging(); },
         "NAK error - invalid command while logging"},
        {"a clock setting while logging", [&] { return session.SetClock(); },
         "NAK error - invalid command while logging"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = logger.Commands().size();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(session.FLink->GetError(), TQserPort::kNak);
        EXPECT_EQ(session.LinkErrorText(), c.text);
        EXPECT_TRUE(session.FLastReply.empty());
        // A refusal ends the tries at once.
        EXPECT_EQ(logger.Commands().size(), before + c.heard);
    }
}

// What a command comes to: its result, the link's status and text, and how many requests
// with its letter the logger heard.
struct Outcome {
    bool ok;
    int status;
    const char* text;
    std::size_t heard;
};

TEST_F(CommandsOnSimTest, EachFaultOfTheLoggerGivesItsLinkStatus) {
    using Run = std::function<bool(CresselSession&)>;
    const Run model = [](CresselSession& s) { return s.ReadModel(); };
    const Run battery = [](CresselSession& s) { return s.ReadBattery(); };
    const Run readClock = [](CresselSession& s) { return s.ReadClock(); };
    const Run pointer = [](CresselSession& s) { return s.ReadDataPointer(); };
    const Run state = [](CresselSession& s) { return s.ReadStateFlags(); };
    const Run start = [](CresselSession& s) { return s.StartLogging(); };
    const Run stop = [](CresselSession& s) { return s.StopLogging(); };
    const Run write = [](CresselSession& s) { return s.WriteMemory(400, "ab"); };
    const Run reading = [](CresselSession& s) { return s.ReadTemperature(false); };
    const Outcome timeout{false, TQserPort::kTimeout, "Timeout error", 50};
    const Outcome mismatch{false, TQserPort::kMismatch, "Reply mismatch error", 50};
    const Outcome damaged{false, TQserPort::kCrcError, "CRC error", 50};
    // The fault on the first try only: the second brings the answer.
    const Outcome secondTry{true, TQserPort::kNoError, "No error", 2};
    const auto refused = [](const char* text) { return Outcome{false, TQserPort::kNak, text, 1}; };
    const Outcome whileLogging = refused("NAK error - invalid command while logging");
    // A good reply that holds no reading fails the command, not the link.
    const Outcome noReading{false, TQserPort::kNoError, "No error", 1};

    struct Case {
        const char* name;
        CresselFaults faults;
        // The command, and its letter as the logger hears it.
        char letter;
        Run run;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"silence", {.silent = true}, 'G', battery, timeout},
        {"silence once", {.count = 1, .silent = true}, 'G', battery, secondTry},
        {"a short reply", {.shortBy = 3}, 'A', model, mismatch},
        {"a short reply once", {.count = 1, .shortBy = 3}, 'A', model, secondTry},
        {"a reply cut into its echo", {.shortBy = 6}, 'A', model, mismatch},
        {"a wrong echo", {.wrongEcho = true}, 'K', readClock, mismatch},
        {"a wrong sequence", {.wrongSequence = true}, 'M', pointer, mismatch},
        {"a wrong sequence once", {.count = 1, .wrongSequence = true}, 'M', pointer, secondTry},
        {"a bad check", {.badFcs = true}, 'X', state, damaged},
        {"refusal 7", {.refusal = 7}, 'G', battery, refused("NAK error - unknown command")},
        {"refusal 9", {.refusal = 9}, 'F', start, whileLogging},
        {"refusal 10", {.refusal = 10}, 'B', write, refused("NAK error - write protect violation")},
        // Another code is taken for a damaged reply and tried again.
        {"refusal 5", {.refusal = 5}, 'D', stop, damaged},
        {"no reading", {.noReading = true}, 'C', reading, noReading},
        // Twice the start wait is 120 ms: the answer to the first try comes during the
        // second, which carries the same sequence, and is taken.
        {"a late answer", {.count = 1, .lateMs = 150}, 'G', battery, secondTry},
        {"answers later than every try", {.lateMs = 7000}, 'G', battery, timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::CresselLine line;
        auto memory = CresselMemory::From(Image(kSerial).Build());
        ASSERT_TRUE(memory);
        CresselLogger& logger = line.Add(std::make_unique<CresselLogger>(*memory, c.faults));
        logger.Faults().command = static_cast<std::uint8_t>(c.letter);
        test::ScopedPortMaker lineMaker{
            [&] { return std::make_unique<sim::SimPort>(clock, line); }};
        CresselSession s;
        s.SetUi(&ui);
        s.FSerialNumber = kSerial;
        EXPECT_EQ(c.run(s), c.outcome.ok);
        EXPECT_EQ(s.FLink->GetError(), c.outcome.status);
        EXPECT_EQ(s.LinkErrorText(), c.outcome.text);
        EXPECT_EQ(Heard(logger, c.letter), c.outcome.heard);
        EXPECT_EQ(s.FLastReply.empty(), c.outcome.status != TQserPort::kNoError);
    }
}

// The logger drops off the line in the middle of a readout: the reads before it keep their
// bytes, the one it leaves unanswered fails with a timeout after all its tries.
TEST_F(CommandsOnSimTest, ALoggerThatDropsOffInAReadoutTimesOut) {
    CresselLogger& logger = Add(Image(kSerial), {.dropAfterReads = 3});
    session.FSerialNumber = kSerial;
    const auto& bytes = logger.Memory().Bytes();
    std::string read;
    std::uint32_t address = 0;
    while (session.ReadMemory(address, 256)) {
        read += session.FMemoryPayload;
        address += 256;
    }
    EXPECT_EQ(address, 3u * 256);
    EXPECT_EQ(read, std::string(bytes.begin(), bytes.begin() + 3 * 256));
    EXPECT_TRUE(session.FMemoryPayload.empty());
    EXPECT_EQ(session.FLink->GetError(), TQserPort::kTimeout);
    EXPECT_EQ(session.LinkErrorText(), "Timeout error");
    EXPECT_EQ(Heard(logger, 'E'), 3u + 50u);
}

// A logger that answers after the start wait has each read sent again and answers every
// copy in turn; the sequence number tells a read's answers from an earlier one's, so every
// read brings the bytes it asked for, or fails.
TEST_F(CommandsOnSimTest, LateAnswersNeverBecomeAnotherReadsBytes) {
    CresselLogger& logger = Add(Image(kSerial));
    session.FSerialNumber = kSerial;
    const auto& bytes = logger.Memory().Bytes();
    for (const bool readsOnly : {true, false}) {
        for (const std::uint32_t late : {450u, 500u, 700u, 1500u}) {
            SCOPED_TRACE(testing::Message()
                         << late << " ms late, " << (readsOnly ? "reads" : "every answer"));
            CresselFaults faults{.lateMs = late};
            if (readsOnly) faults.command = 'E';
            logger.Faults() = faults;
            for (std::uint32_t address = 0; address < 2048; address += 256) {
                if (!session.ReadMemory(address, 256)) {
                    EXPECT_NE(session.LinkErrorText(), "No error");
                    break;
                }
                EXPECT_TRUE(session.FMemoryPayload ==
                            std::string(bytes.begin() + address, bytes.begin() + address + 256))
                    << "the read at " << address;
            }
        }
    }
}

TEST_F(CommandsOnSimTest, TheSearchFindsTheOneLoggerOnTheLine) {
    Add(Image(kSerial, "Weir, upstream"));
    std::vector<std::string> list;
    EXPECT_EQ(session.SearchLoggers(list), 1);
    EXPECT_EQ(list, std::vector<std::string>{"3237838081: Weir, upstream"});
    session.FSerialNumber = CresselSession::kBroadcast;
    bool asked = false;
    session.ChooseAmongLoggers = [&](const std::vector<std::string>&) {
        asked = true;
        return std::size_t{0};
    };
    ASSERT_TRUE(session.SelectLogger());
    EXPECT_FALSE(asked);
    EXPECT_EQ(session.FSerialNumber, kSerial);
    ASSERT_TRUE(session.ReadBattery());
}

TEST_F(CommandsOnSimTest, TheSearchListsSeveralLoggersAndTheChosenOneAnswers) {
    CresselLogger& a = Add(Image(700, "Inlet"));
    CresselLogger& b = Add(Image(3000000000u, "Outlet"));
    CresselLogger& c = Add(Image(kSerial, ""));
    const std::vector<std::string> expected = {"3000000000: Outlet", "3237838081: ", "700: Inlet"};
    std::vector<std::string> list;
    EXPECT_EQ(session.SearchLoggers(list), 3);
    EXPECT_EQ(list, expected);

    std::vector<std::string> offered;
    session.ChooseAmongLoggers = [&](const std::vector<std::string>& entries) {
        offered = entries;
        return std::size_t{2};
    };
    ASSERT_TRUE(session.SelectLogger());
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(session.FSerialNumber, 700u);
    // The choice released every logger.
    for (const CresselLogger* logger : {&a, &b, &c}) EXPECT_TRUE(logger->AnswersBroadcasts());
    ASSERT_TRUE(session.ReadBattery());
    EXPECT_EQ(Heard(a, 'G'), 1u);
    EXPECT_EQ(Heard(b, 'G') + Heard(c, 'G'), 0u);

    // A broadcast is answered for all by one of them.
    ASSERT_TRUE(session.Identify(CresselSession::kBroadcast));
    EXPECT_EQ(session.FSerialNumber, 700u);
}

TEST_F(CommandsOnSimTest, AnEmptyLineFindsNoLogger) {
    std::vector<std::string> list = {"stale"};
    EXPECT_EQ(session.SearchLoggers(list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(session.SelectLogger());
    EXPECT_EQ(session.LinkErrorText(), "Timeout error");
}

}  // namespace
}  // namespace pallix::applets
