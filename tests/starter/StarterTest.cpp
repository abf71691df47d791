/*
 * Checks the starter's one question and what follows from the answer. A table test replaces the
 * start call with a recorder, so no process runs; the StarterStart tests pass the path on to
 * StartProgram with real scripts in a temporary folder, which report by leaving files there. The
 * last test puts the question in a real Qt message box and answers it from a timer.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "install/starter/Starter.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::starter {
namespace {

namespace fs = std::filesystem;
using platform::kIdNo;
using platform::kIdYes;

struct AnswerCase {
    const char* name;
    int answer;
    // Handed to RunStarter as its own folder; with an empty one, even a yes must start nothing.
    std::string folder;
    bool starts;  // what the start hook reports
    std::vector<std::string> expectedStarts;
};

TEST(Starter, AsksOnceAndStartsOnlyTheInstallerBesideIt) {
    const AnswerCase cases[] = {
        {"no", kIdNo, "/opt/media", true, {}},
        {"yes", kIdYes, "/opt/media", true, {"/opt/media/setup"}},
        {"yes, installer does not start", kIdYes, "/opt/media", false, {"/opt/media/setup"}},
        {"yes, own folder unknown", kIdYes, "", true, {}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedUi ui;
        platform::ScopedUi scoped(ui);
        ui.messageAnswers.push_back(c.answer);
        std::vector<std::string> started;
        const int exitCode = RunStarter(c.folder, [&](const std::string& path) {
            started.push_back(path);
            return c.starts;
        });
        // The exit code is 0 in every row, even where the hook reports failure, so the recorded
        // paths carry the check.
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(started, c.expectedStarts);
        ASSERT_EQ(ui.messages.size(), 1u);  // a failed start says nothing
        EXPECT_EQ(ui.messages[0].text,
                  "This will install Pallix Pro on your system.\n\nDo you wish to continue?");
        EXPECT_EQ(ui.messages[0].caption, "Setup");
        EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Question);
    }
}

// A script that leaves a marker file when it runs.
void PutScript(const fs::path& path, const fs::path& marker) {
    // The temporary stream closes at the end of this statement; Linux refuses to execute a file
    // still open for writing. The shell creates the marker before echo fills it, so tests ask only
    // whether it exists.
    std::ofstream(path) << "#!/bin/sh\necho ran > '" << marker.string() << "'\n";
    fs::permissions(path, fs::perms::owner_all);
}

// Looks every 10 ms, since a started program runs beside the test. The file is checked before the
// deadline, so one already there counts even with a limit of zero.
bool AppearsWithin(const fs::path& path, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Works in another folder, with that folder first on the search path, for its lifetime.
class PlantedFolder {
  public:
    // Both old values are saved by the initialisers, before the body changes them. Folder and PATH
    // belong to the whole process, so keep the object's life short.
    explicit PlantedFolder(const fs::path& folder)
        : oldFolder_(fs::current_path()), oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::current_path(folder);
        setenv("PATH", (folder.string() + ":" + oldPath_).c_str(), 1);
    }
    ~PlantedFolder() {
        fs::current_path(oldFolder_);
        setenv("PATH", oldPath_.c_str(), 1);
    }

  private:
    fs::path oldFolder_;
    std::string oldPath_;
};

class StarterStart : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(own_);
        fs::create_directory(current_);
        ui_.messageAnswers.push_back(kIdYes);
        // A program of the installer's name waits in the current folder and on the path.
        PutScript(current_ / kInstallerName, plantedMarker_);
    }

    // RunStarter returns 0 whether or not the program started, so StartProgram's own result is
    // kept in started_. The planted folder is in force only until this returns.
    int Run() {
        PlantedFolder planted(current_);
        return RunStarter(own_.string(), [this](const std::string& path) {
            started_ = StartProgram(path);
            return started_;
        });
    }

    // Declaration order matters: the paths are built from dir_, and scoped_ refers to ui_, so each
    // must come after what it uses and is destroyed before it.
    test::TempDir dir_;
    const fs::path own_ = dir_.File("media");
    const fs::path current_ = dir_.File("current");
    const fs::path ownMarker_ = dir_.File("own-ran");
    const fs::path plantedMarker_ = dir_.File("planted-ran");
    test::ScriptedUi ui_;
    platform::ScopedUi scoped_{ui_};
    bool started_ = false;
};

TEST_F(StarterStart, RunsTheInstallerInItsOwnFolder) {
    PutScript(own_ / kInstallerName, ownMarker_);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(started_);
    EXPECT_TRUE(AppearsWithin(ownMarker_, std::chrono::seconds(60)));
    EXPECT_FALSE(fs::exists(plantedMarker_));
}

// Signals blocked in the launcher are not handed on: an installer that could not be
// interrupted or told to end would keep a cancelled setup running.
TEST_F(StarterStart, TheInstallerStartsWithNoSignalBlocked) {
    // The script writes a .part file and then renames it, so the report appears under this name
    // only when its line is complete and AppearsWithin cannot catch it half written.
    const fs::path report = dir_.File("blocked");
    // Not a shell script: the shell clears its signal mask when it starts.
    std::ofstream(own_ / kInstallerName)
        << "#!/usr/bin/env python3\nimport os\n"
        << "line = next(l for l in open('/proc/self/status') if l.startswith('SigBlk'))\n"
        << "open('" << report.string() << ".part', 'w').write(line)\n"
        << "os.rename('" << report.string() << ".part', '" << report.string() << "')\n";
    fs::permissions(own_ / kInstallerName, fs::perms::owner_all);
    sigset_t blocked, before;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    const int exitCode = Run();
    // Restored before the checks below: a failing ASSERT leaves the test at once and would
    // otherwise leave both signals blocked for the tests that follow.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(started_);
    ASSERT_TRUE(AppearsWithin(report, std::chrono::seconds(60)));
    std::string line;
    std::getline(std::ifstream(report), line);
    // The mask is in hex, with signal n at bit n-1. Had SIGTERM (15) and SIGUSR1 (10 on common
    // Linux platforms) been inherited, it would end in 4200.
    EXPECT_EQ(line, "SigBlk:\t0000000000000000");
}

TEST_F(StarterStart, NeverRunsOneFromTheCurrentFolderOrThePath) {
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(started_);
    // Absence cannot be waited for, so a wrongly started script gets 200 ms to leave its marker
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(plantedMarker_));
    EXPECT_EQ(ui_.messages.size(), 1u);
}

// The question as the desktop shows it.
TEST(StarterQuestion, Screenshot) {
    platform::QtUiServices desktop;
    platform::ScopedUi scoped(desktop);
    bool shown = false;
    QTimer poll;
    // RunStarter blocks while the modal box is open, so the box can be reached only from a timer
    // started beforehand. Ticks that find no message box return and try again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        shown = true;
        EXPECT_EQ(box->windowTitle(), "Setup");
        test::SaveScreenshot(*box, "StarterQuestion");
        // Closes the box, which lets RunStarter return; without the click the test would hang.
        box->button(QMessageBox::No)->click();
    });
    poll.start(20);
    bool started = false;
    EXPECT_EQ(RunStarter("/opt/media", [&](const std::string&) { return started = true; }), 0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace pallix::starter
