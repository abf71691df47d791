// The tagged-protocol logger's device against a simulated logger on a virtual line:
// launches with the dialog's choices, readouts into data files, the status report, and
// the codes of the faults a line or a logger brings, each conversation closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "devices/DeviceErrors.h"
#include "devices/QPTLaunchChoices.h"
#include "devices/QPTLogger.h"
#include "devices/QPacket.h"
#include "platform/Clock.h"
#include "sim/TaggedLogger.h"
#include "tests/devices/ScriptedDeviceUi.h"
#include "tests/sim/SimPort.h"
#include "tests/support/TaggedImage.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::PacketFaults;
using sim::TaggedFaults;
using sim::TaggedLogger;
using test::TaggedImage;
using Link = TaggedLogger::Link;

// A station with two sensors, room for notes and a 4 KB memory that can launch through
// the standard commands; tag 265 has the host read its user area with the header.
TaggedImage StationImage(std::uint32_t userAreaRoom = 256, std::uint16_t deployment = 0) {
    TaggedImage station;
    if (deployment) station.Deployment(deployment);
    station.Serial(904417)
        .ProductName("Weather Station")
        .PartNumber("W12-002")
        .StatusSupport(3)
        .DataEndPointer()
        .MemoryKB(4)
        .Interval(60)
        .ButtonStart(0)
        .Tag263(0)
        .Notes("")
        .TagNumber(265, 1, 1)
        .Sensors({test::TaggedSensor{}, test::HumiditySensor(5002)});
    return station.DataStart(station.UserAreaStart() + userAreaRoom);
}

Bytes Station(std::uint32_t userAreaRoom = 256) { return StationImage(userAreaRoom).Build(); }

// What the launch dialog does with its choices: into the link's image, and the start mode.
struct Choices {
    std::uint16_t interval = 60;
    std::uint8_t sampling = 0;
    int startMode = 0;
    bool wrap = false;
    std::string description = "Roof";
    std::string notes{};
    std::vector<SensorLoc> locations{};
    std::uint32_t delaySeconds = 0;
};

class QPTLoggerDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { QPacket::ResetLinkState(); }
    void TearDown() override { QPacket::ResetLinkState(); }

    // A device on a line to the logger; the logger and the port outlive it here.
    void Connect(Bytes memory, PacketFaults faults = {}, TaggedFaults taggedFaults = {},
                 Link link = Link::kCable) {
        device.reset();  // its line talks to the logger being replaced
        logger = std::make_unique<TaggedLogger>(link, std::move(memory), faults, taggedFaults);
        auto line = std::make_unique<sim::SimPort>(clock, *logger);
        port = line.get();
        device = std::make_unique<CQPTLogger>();
        device->SetLink(std::make_unique<QPacketIO>(std::move(line)));
        device->SetPort(1);
    }
    void Choose(const Choices& c) {
        ui.launchScript = [c](CDevice&, LoggerFile&, LaunchChoices& offered) {
            auto& choices = dynamic_cast<CQPTLaunchChoices&>(offered);
            std::unique_ptr<TaggedFile> image = choices.link->TakeImage();
            image->SetInterval(c.interval);
            image->SetTag263(c.sampling);
            image->SetWrapEnabled(c.wrap);
            image->SetDescription(c.description);
            image->SetUserNotes(c.notes);
            image->ClearSensorLocs();
            for (const SensorLoc& loc : c.locations)
                image->SetSensorLoc(loc.serialNumber, loc.channel, loc.location);
            image->SetFirstSampleTime(c.startMode == 1 ? TagTimeNow() + c.delaySeconds : 0);
            image->SetButtonStart(c.startMode == 2 ? 1 : 0);
            choices.link->SetImage(std::move(image));
            choices.startMode = c.startMode;
            return kLaunchDlgOk;
        };
    }
    // The host wrote only the directory's data (tag 30) and the user area with its closing
    // FF FF; the logger itself counted its deployment and, once started, logs in its data
    // area. Everything else is as it was.
    void ExpectOnlyTheLaunchWritten(const Bytes& before, bool started) const {
        TaggedFile old;
        ASSERT_EQ(old.SetImage(static_cast<std::uint32_t>(before.size()), before.data()), 0);
        const std::unique_ptr<TaggedFile> now = Memory();
        const Tag* directory = old.GetDirectoryData();
        const Tag* deployment = old.GetDeploymentTag();
        ASSERT_NE(directory, nullptr);
        ASSERT_NE(deployment, nullptr);
        const auto inside = [](std::size_t i, std::size_t from, std::size_t to) {
            return i >= from && i < to;
        };
        const std::size_t tag30 = directory->dataOffset;
        const std::size_t user = now->GetUserAreaStart();
        const std::size_t userEnd = now->GetUserAreaEnd() + 2;
        const auto byHost = [&](std::size_t i) {
            return inside(i, tag30, tag30 + directory->length) || inside(i, user, userEnd);
        };
        // Every memory write ("B": address, count, bytes) the host sent.
        for (const Bytes& request : logger->Requests()) {
            if (request.size() < 6 || request[1] != 'B') continue;
            const std::size_t at = std::size_t{request[2]} << 16 | request[3] << 8 | request[4];
            for (std::size_t i = at; i < at + request[5]; ++i)
                EXPECT_TRUE(byHost(i)) << "the host wrote byte " << i;
        }
        const Bytes& after = logger->Memory();
        ASSERT_EQ(after.size(), before.size());
        const std::size_t ownStart = deployment->dataOffset;
        const std::size_t ownEnd = ownStart + deployment->length;
        int changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (byHost(i) || (started && i >= old.GetDataStart())) continue;
            if (inside(i, ownStart, ownEnd)) continue;
            if (after[i] != before[i] && changed++ < 5) ADD_FAILURE() << "byte " << i << " changed";
        }
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(now->GetDeployment(), started ? old.GetNextDeployment() : old.GetDeployment());
    }
    // Time passes on the line and the logger logs.
    void Wait(std::uint64_t ms) {
        clock.Advance(ms);
        port->Deliver();
    }
    // 0 when the logger heard nothing, as after a link that never came up.
    std::uint8_t LastCommand() const {
        const auto& heard = logger->Commands();
        return heard.empty() ? 0 : heard.back();
    }
    // The memory the logger holds, opened as the data model opens a file.
    std::unique_ptr<TaggedFile> Memory(std::size_t length = 0) const {
        const Bytes& memory = logger->Memory();
        auto file = std::make_unique<TaggedFile>();
        EXPECT_EQ(file->SetImage(static_cast<std::uint32_t>(length ? length : memory.size()),
                                 memory.data()),
                  0);
        return file;
    }

    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    test::ScriptedDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    std::unique_ptr<TaggedLogger> logger;
    sim::SimPort* port = nullptr;
    std::unique_ptr<CQPTLogger> device;
};

TEST_F(QPTLoggerDeviceTest, LaunchesWriteTheChoicesAndStartAsTheyAsk) {
    struct Case {
        const char* what;
        Choices choices;
        std::uint8_t state;
        std::uint8_t closing;
    };
    const Case cases[] = {
        {"now, every ten minutes", {.interval = 600, .sampling = 5}, TaggedLogger::kLogging, 'I'},
        {"delayed an hour",
         {.interval = 60, .startMode = 1, .wrap = true, .delaySeconds = 3600},
         TaggedLogger::kWaitingForStart,
         'I'},
        {"by the button, with notes and locations",
         {.interval = 5,
          .startMode = 2,
          .notes = "north mast\nshaded",
          .locations = {{"Mast", 5001, 0}, {"Shed", 5002, 0}}},
         TaggedLogger::kWaitingForButton,
         'I'},
        {"settings saved for later", {.interval = 120, .startMode = 3}, TaggedLogger::kIdle, 'H'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(StationImage(256, 7).Build());
        const Bytes before = logger->Memory();
        Choose(c.choices);
        ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
        EXPECT_EQ(device->GetErrorCode(), 0);
        EXPECT_EQ(logger->GetState(), c.state);
        EXPECT_EQ(LastCommand(), c.closing);
        // A launch that starts sets the clock: "L" and then "F".
        const auto& sent = logger->Commands();
        const bool clockSet = std::find(sent.begin(), sent.end(), 'L') != sent.end();
        EXPECT_EQ(clockSet, c.choices.startMode != 3);
        ExpectOnlyTheLaunchWritten(before, clockSet);

        // What the logger now holds reads back as the choices.
        const std::unique_ptr<TaggedFile> memory = Memory();
        EXPECT_EQ(memory->GetInterval(), c.choices.interval);
        EXPECT_EQ(memory->GetTag263(), c.choices.sampling);
        EXPECT_EQ(memory->IsWrapEnabled(), c.choices.wrap);
        EXPECT_EQ(memory->GetDescriptionText(), c.choices.description);
        EXPECT_EQ(memory->GetUserNotes(), c.choices.notes);
        EXPECT_EQ(memory->GetSensorLocs().size(), c.choices.locations.size());
        EXPECT_EQ(memory->GetButtonStart(), c.choices.startMode == 2 ? 1 : 0);
        EXPECT_EQ(memory->GetWrapCount(), 0);
        EXPECT_EQ(memory->GetOpenWarning(), 0);

        // The user area as written at tag 11: the locations under identifier 262, the
        // notes under 52, both with two-byte lengths, then FF FF.
        Bytes locations;
        for (const SensorLoc& loc : c.choices.locations) {
            const Bytes serial = TaggedImage::BigEndian(loc.serialNumber, 4);
            locations.insert(locations.end(), serial.begin(), serial.end());
            locations.push_back(static_cast<std::uint8_t>(loc.channel));
            locations.insert(locations.end(), loc.location.begin(), loc.location.end());
            locations.push_back(0);
        }
        Bytes area = {0x81, 0x06};
        const auto put = [&](const Bytes& data) {
            area.push_back(static_cast<std::uint8_t>(0x80 | data.size() >> 8));
            area.push_back(static_cast<std::uint8_t>(data.size()));
            area.insert(area.end(), data.begin(), data.end());
        };
        put(locations);
        area.push_back(52);
        Bytes notes(c.choices.notes.begin(), c.choices.notes.end());
        notes.push_back(0);
        put(notes);
        area.insert(area.end(), {0xFF, 0xFF});
        const auto at = logger->Memory().begin() + memory->GetUserAreaStart();
        EXPECT_EQ(Bytes(at, at + static_cast<std::ptrdiff_t>(area.size())), area);
    }
}

// A data start of three bytes is an address alone, whatever its low bits.
TEST_F(QPTLoggerDeviceTest, AThreeByteDataStartBeginsTheRecordsAtItsFirstBit) {
    for (const unsigned bytes : {3u, 4u}) {
        SCOPED_TRACE(bytes);
        TaggedImage logged;
        logged.Serial(904418).StatusSupport(3).DataEndPointer().MemoryKB(4).Interval(60);
        logged.PointerBytes(bytes).Sensors({test::TaggedSensor{}}).RampRecords(30);
        Connect(logged.DataStart(logged.UserAreaStart() + 37).Build());
        ASSERT_TRUE(device->Readout()) << device->GetErrorCode();
        ASSERT_EQ(device->GetDatafileCount(), 1);
        const auto& image = *dynamic_cast<TaggedFile*>(device->GetDatafile(0)->GetLoggerFile());
        EXPECT_EQ(image.GetSampleCount(), 30u);
        EXPECT_EQ(image.GetImageLength(),
                  (*logged.EndPatternBit() + logged.PatternWidth() + 7) / 8);
    }
}

// Notes whose length with the terminator would be 255 are written with a second zero,
// and the user area's end counts it: the next conversation reads them back.
TEST_F(QPTLoggerDeviceTest, NotesOfEveryLengthAroundTheTerminatorsReadBack) {
    for (const std::size_t length : {253u, 254u, 255u}) {
        SCOPED_TRACE(length);
        Connect(Station(512));
        const std::string notes(length, 'n');
        Choose({.interval = 60, .notes = notes});
        ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
        EXPECT_EQ(Memory()->GetUserNotes(), notes);
        EXPECT_EQ(Memory()->GetOpenWarning(), 0);
        ASSERT_TRUE(device->ReportStatus()) << device->GetErrorCode();
        EXPECT_NE(ui.reports.back().find("\r\n" + notes + "\r\n"), std::string::npos);
    }
}

TEST_F(QPTLoggerDeviceTest, ALoggerThatSaysNoToTheStandardCommandsIsLeftAlone) {
    Connect(TaggedImage().StatusSupport(1).Build());
    EXPECT_TRUE(device->Launch());
    EXPECT_EQ(LastCommand(), 'I');
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(
        ui.messages[0].starts_with("This logger is unable to use the standard Pallix "
                                   "Launch command."));
    EXPECT_EQ(ui.Count("launch dialog"), 0u);
}

TEST_F(QPTLoggerDeviceTest, ACancelledLaunchLeavesTheStoppedLoggerStopped) {
    Connect(Station());
    EXPECT_TRUE(device->Launch());  // the dialog script is missing: Cancel
    EXPECT_EQ(device->GetErrorCode(), kUserCancelled);
    EXPECT_EQ(LastCommand(), 'H');
}

TEST_F(QPTLoggerDeviceTest, ReadoutsGiveFilesOfWhatTheLoggerHolds) {
    struct Case {
        const char* what;
        bool wrap;
        std::uint64_t minutes;
        Answer answer;  // to stopping a logging logger first
    };
    const Case cases[] = {
        {"a few records, stopped first", false, 10, Answer::kYes},
        {"many records while it logs", false, 200, Answer::kNo},
        {"wrapped, stopped first", true, 2000, Answer::kYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(Station());
        Choose({.interval = 60, .wrap = c.wrap});
        ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
        Wait(c.minutes * 60'000);
        ui.questionAnswers = {c.answer};
        ASSERT_TRUE(device->Readout()) << device->GetErrorCode();
        EXPECT_EQ(device->GetErrorCode(), 0);
        ASSERT_EQ(device->GetDatafileCount(), 1);
        const Bytes& saved = device->GetDatafile(0)->GetRawBytes();
        const Bytes& memory = logger->Memory();
        ASSERT_LE(saved.size(), memory.size());
        // The file is the memory, up to its end mark when it never wrapped.
        EXPECT_TRUE(std::equal(saved.begin(), saved.end(), memory.begin()));
        if (c.wrap) {
            EXPECT_EQ(saved.size(), memory.size());
        }
        const TaggedFile& image =
            *dynamic_cast<TaggedFile*>(device->GetDatafile(0)->GetLoggerFile());
        EXPECT_EQ(image.GetSampleCount(), Memory()->GetSampleCount());
        EXPECT_GT(image.GetSampleCount(), 0u);
        EXPECT_EQ(LastCommand(), c.answer == Answer::kYes ? 'H' : 'I');
        EXPECT_EQ(ui.runs.back().texts.status.rfind("Offloading... [Battery Status: ", 0), 0u);
    }
}

// A record's later fields may hold all ones: only its first field marks the end, so a
// door contact reading 1 in every record loses none of them.
TEST_F(QPTLoggerDeviceTest, AnUnwrappedReadoutEndsOnlyAtTheFirstFieldsEndMark) {
    test::TaggedSensor door;
    door.serial = 5003;
    door.bitWidth = 1;
    door.property = "Door";
    door.unit = "open";
    door.rangeMin = door.a = 0.0f;
    door.rangeMax = door.b = 1.0f;
    std::vector<TaggedImage::Record> records;
    for (std::uint32_t i = 0; i < 40; ++i) records.push_back({1000 + i, 1});
    TaggedImage logged;
    logged.Serial(904418)
        .StatusSupport(3)
        .DataEndPointer()
        .MemoryKB(4)
        .Interval(60)
        .Sensors({test::TaggedSensor{}, door})
        .Records(records);
    Connect(logged.Build());
    ASSERT_TRUE(device->Readout()) << device->GetErrorCode();
    ASSERT_EQ(device->GetDatafileCount(), 1);
    const auto& image = *dynamic_cast<TaggedFile*>(device->GetDatafile(0)->GetLoggerFile());
    EXPECT_EQ(image.GetSampleCount(), 40u);
    // The image ends with the end pattern.
    EXPECT_EQ(image.GetImageLength(), (*logged.EndPatternBit() + logged.PatternWidth() + 7) / 8);
}

// A user area that does not parse leaves the status and the readout as they are, its
// file opening with the warning; areas a header places past the memory are read only as
// far as the memory goes, and their image is refused.
TEST_F(QPTLoggerDeviceTest, BrokenAreasHideOnlyWhatTheyHold) {
    const auto station = [] {
        TaggedImage image;
        image.Serial(904417).StatusSupport(3).DataEndPointer().MemoryKB(4).Interval(60).Notes("");
        image.TagNumber(265, 1, 1).Sensors({test::TaggedSensor{}});
        return image;
    };
    // With room for the user area a launch writes.
    const auto brokenUserArea = [&] {
        TaggedImage image = station();
        image.UserAreaBytes({0x81, 0x06, 0x90, 0x00, 1, 2, 0xFF, 0xFF}).Records({{5}});
        return image.DataStart(image.UserAreaStart() + 64);
    };
    struct Case {
        const char* what;
        TaggedImage image;
        int readoutCode;
    };
    const Case cases[] = {
        {"a user area whose tag runs past it", brokenUserArea(), 0},
        {"a user area ending past the memory", station().UserAreaEnd(0x20000), kDatafileCorrupt},
        {"data starting past the memory", station().DataStart(0x20000), kTagParseError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Connect(c.image.Build());
        EXPECT_TRUE(device->ReportStatus()) << device->GetErrorCode();
        EXPECT_EQ(LastCommand(), 'I');
        EXPECT_EQ(device->Readout(), c.readoutCode == 0);
        EXPECT_EQ(device->GetErrorCode(), c.readoutCode);
        EXPECT_TRUE(LastCommand() == 'I' || LastCommand() == 'H');
        EXPECT_EQ(device->GetDatafileCount(), c.readoutCode == 0 ? 1 : 0);
        if (c.readoutCode != 0) continue;
        const auto& image = *dynamic_cast<TaggedFile*>(device->GetDatafile(0)->GetLoggerFile());
        EXPECT_NE(image.GetOpenWarning(), 0);
        EXPECT_EQ(image.GetSampleCount(), 1u);

        // A launch writes the user area anew.
        Choose({.interval = 60, .notes = "mended"});
        ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
        EXPECT_EQ(Memory()->GetOpenWarning(), 0);
        EXPECT_EQ(Memory()->GetUserNotes(), "mended");
    }
}

TEST_F(QPTLoggerDeviceTest, TheStatusReportReadsTheLoggerAsItIs) {
    Connect(Station());
    ASSERT_TRUE(device->ReportStatus());
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_NE(ui.reports[0].find("Idle and awaiting Launch"), std::string::npos);
    EXPECT_EQ(ui.reports[0].find("Last Logged Values"), std::string::npos);
    EXPECT_EQ(LastCommand(), 'I');

    Choose({.interval = 60, .notes = "north mast", .locations = {{"Mast", 5001, 0}}});
    ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
    Wait(5 * 60'000);
    ASSERT_TRUE(device->ReportStatus());
    ASSERT_EQ(ui.reports.size(), 2u);
    const std::string& report = ui.reports[1];
    EXPECT_NE(report.find("Launched & logging data every 1 Minute "), std::string::npos);
    EXPECT_NE(report.find("\"Mast\" Temperature"), std::string::npos) << report;
    EXPECT_NE(report.find("Full (Wrap around when full OFF)"), std::string::npos);
    EXPECT_NE(report.find("User Notes:\r\n---"), std::string::npos);
    EXPECT_NE(report.find("\r\nnorth mast\r\n"), std::string::npos);
    EXPECT_EQ(LastCommand(), 'I');
}

TEST_F(QPTLoggerDeviceTest, FaultsGiveTheirCodesAndEveryConversationCloses) {
    struct Case {
        const char* what;
        PacketFaults faults;
        TaggedFaults taggedFaults;
        std::function<bool(CQPTLogger&)> command;
        int code;
    };
    const auto readout = [](CQPTLogger& d) { return d.Readout(); };
    const auto status = [](CQPTLogger& d) { return d.ReportStatus(); };
    const Case cases[] = {
        {"silence", {.command = 'G', .silent = true}, {}, status, kLinkTimeout},
        {"a refused state", {.command = 'O', .nack = 5}, {}, readout, kLinkNackNoPacketStart + 5},
        {"a failed battery reading",
         {.command = 'G', .commandFailed = true},
         {},
         status,
         kLinkCommandFailed},
        {"a short clock", {.command = 'K', .shortBy = 2}, {}, status, kLinkResponseInvalid},
        {"a short memory read",
         {.command = 'E', .count = 1, .shortBy = 100},
         {},
         readout,
         kLinkResponseInvalid},
        {"the write pointer moving back", {}, {.pointerBack = 64}, readout, 1006},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPacket::ResetLinkState();
        Connect(Station(), {}, c.taggedFaults);
        if (c.taggedFaults.pointerBack) {
            Choose({.interval = 60});
            ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
            Wait(30 * 60'000);
            ui.questionAnswers = {Answer::kNo};
        }
        logger->Faults() = c.faults;
        const std::uint64_t start = clock.Peek();
        EXPECT_FALSE(c.command(*device));
        EXPECT_EQ(device->GetErrorCode(), c.code);
        EXPECT_LT(clock.Peek() - start, 30'000u) << "no hang";
        // The closing command was sent, whether or not the logger could hear it.
        const auto& heard = logger->Commands();
        EXPECT_TRUE(std::count(heard.begin(), heard.end(), 'I') +
                        std::count(heard.begin(), heard.end(), 'H') >
                    0);
    }
}

// Answers that come late, whole or in parts, make the host send its request again, and
// the logger answers every copy: the readout of many chunks of one size still gets each
// chunk's own bytes, never another chunk's.
TEST_F(QPTLoggerDeviceTest, LateAnswersNeverBecomeAnotherChunksData) {
    struct Case {
        const char* what;
        PacketFaults faults;
        Link link = Link::kCable;
    };
    const Case cases[] = {
        {"in time", {}},
        {"infrared, 150 ms late", {.command = 'E', .lateMs = 150}, Link::kInfrared},
        {"40 ms late", {.command = 'E', .lateMs = 40}},
        {"150 ms late", {.command = 'E', .lateMs = 150}},
        {"400 ms late", {.command = 'E', .lateMs = 400}},
        {"900 ms late", {.command = 'E', .lateMs = 900}},
        {"every answer 200 ms late", {.lateMs = 200}},
        {"split with a pause", {.command = 'E', .splitAfter = 40, .splitPauseMs = 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPacket::ResetLinkState();
        Connect(Station(), {}, {}, c.link);
        Choose({.interval = 60, .wrap = true});
        ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
        Wait(2000 * 60'000);
        logger->Faults() = c.faults;
        ui.questionAnswers = {Answer::kYes};
        ASSERT_TRUE(device->Readout()) << device->GetErrorCode();
        ASSERT_EQ(device->GetDatafileCount(), 1);
        EXPECT_EQ(device->GetDatafile(0)->GetRawBytes(), logger->Memory());
    }
}

// "O" tells a launched logger (logging, or waiting for its button or its delayed start)
// from a stopped one (never launched, stopped by "D", or full). Only a launched one is
// asked to stop, by a launch and by a readout; a stopped one is read without "M" and left
// stopped.
TEST_F(QPTLoggerDeviceTest, OnlyALaunchedLoggerIsAskedToStop) {
    const auto launched = [this](const Choices& choices) {
        Choose(choices);
        ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::uint8_t state;
        bool running;
    };
    const Case cases[] = {
        {"never launched", [] {}, TaggedLogger::kIdle, false},
        {"logging", [&] { launched({.interval = 60}); }, TaggedLogger::kLogging, true},
        {"stopped by \"D\"",
         [&] {
             launched({.interval = 60});
             Wait(5 * 60'000);
             ui.questionAnswers = {Answer::kYes};
             ASSERT_TRUE(device->Readout()) << device->GetErrorCode();
         },
         TaggedLogger::kStopped, false},
        {"waiting for its button", [&] { launched({.interval = 60, .startMode = 2}); },
         TaggedLogger::kWaitingForButton, true},
        {"full",
         [&] {
             launched({.interval = 1});
             Wait(3000 * 1000);
         },
         TaggedLogger::kFull, false},
        {"waiting for its delayed start",
         [&] { launched({.interval = 60, .startMode = 1, .delaySeconds = 3600}); },
         TaggedLogger::kWaitingForStart, true},
    };
    const auto sent = [this](std::size_t from, std::uint8_t command) {
        const auto& heard = logger->Commands();
        return std::count(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(), command);
    };
    for (const Case& c : cases) {
        for (const bool launch : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (launch ? ", launched" : ", read out"));
            Connect(Station());
            c.arrange();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(logger->GetState(), c.state);
            ui.launchScript = {};
            ui.questions.clear();
            // No to stopping before a launch, Cancel before a readout.
            ui.questionAnswers = {launch ? Answer::kNo : Answer::kCancel};
            const std::size_t from = logger->Commands().size();
            launch ? device->Launch() : device->Readout();
            EXPECT_EQ(ui.questions.size(), c.running ? 1u : 0u);
            EXPECT_EQ(sent(from, 'D'), c.running ? 0 : (launch ? 1 : 0));
            if (c.running) {
                // The user kept it running: it goes on as it was.
                EXPECT_EQ(device->GetErrorCode(), kUserCancelled);
                EXPECT_EQ(LastCommand(), 'I');
                EXPECT_EQ(logger->GetState(), c.state);
            } else {
                // Stopped it stays, whatever its memory holds.
                EXPECT_EQ(LastCommand(), 'H');
                if (!launch) {
                    EXPECT_EQ(sent(from, 'M'), 0);
                }
            }
        }
    }
}

// The launch dialog shows the deployment number the logger gives the launch; the status
// and the next launch count from what the logger holds.
TEST_F(QPTLoggerDeviceTest, TheDeploymentShownIsTheOneTheLoggerCounts) {
    Connect(StationImage(256, 3).Build());
    std::uint32_t shown = 0;
    ui.launchScript = [&](CDevice&, LoggerFile&, LaunchChoices& offered) {
        auto& choices = dynamic_cast<CQPTLaunchChoices&>(offered);
        shown = choices.link->GetImage()->GetNextDeployment();
        return kLaunchDlgOk;
    };
    ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
    EXPECT_EQ(shown, 4u);
    EXPECT_EQ(Memory()->GetDeployment(), 4);
    ASSERT_TRUE(device->ReportStatus());
    EXPECT_NE(ui.reports.back().find("  Deployment: 4\r\n"), std::string::npos);
    ui.questionAnswers = {Answer::kYes};  // to stopping the logging logger
    ASSERT_TRUE(device->Launch()) << device->GetErrorCode();
    EXPECT_EQ(shown, 5u);
    EXPECT_EQ(Memory()->GetDeployment(), 5);
}

// Notes that do not fit between the user area and the data are refused before anything
// is written, with a text that says so.
TEST_F(QPTLoggerDeviceTest, ALaunchWhoseNotesDoNotFitWritesNothingAndSaysWhy) {
    Connect(Station());
    const Bytes before = logger->Memory();
    Choose({.interval = 60, .notes = std::string(300, 'n')});
    EXPECT_FALSE(device->Launch());
    EXPECT_EQ(device->GetErrorCode(), kTagBadUserArea);
    EXPECT_EQ(logger->Memory(), before);
    EXPECT_EQ(LastCommand(), 'H');
    EXPECT_NE(GetLinkErrorText(kTagBadUserArea), "Undocumented Error");
    EXPECT_NE(GetLinkErrorText(kTagBadUserArea).find("notes"), std::string::npos);
}

}  // namespace
}  // namespace pallix
