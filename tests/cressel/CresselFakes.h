// A logger's memory and commands, the message boxes and the launch result window, each
// recording what the code under test asked of it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "applets/common/AppletUi.h"
#include "applets/cressel/LoggerHeader.h"

namespace pallix::applets::test {

// Failures are switched on through the public members, and a failing call goes through Fail, which
// keeps its text for LinkErrorText. Reads come out of memory, but writes are only listed, so
// memory keeps the header it was built with.
class FakeCommands : public HeaderCommands {
  public:
    explicit FakeCommands(std::string header, std::size_t memorySize = 8192)
        : memory(std::move(header)) {
        // Pads the header with zeros to the memory size, or cuts a longer one. The size is the
        // argument's, not the one the header's own memory tag states.
        memory.resize(memorySize, '\0');
    }

    bool ReadMemory(std::uint32_t address, int count) override {
        reads.emplace_back(address, count);
        // Matched against the address, whereas failWrites goes by the order of the writes. The
        // default of -1 matches neither header read, at 0 or at 200.
        if (static_cast<int>(address) == failReadAt) return Fail("Read failed");
        // With shortPayload set, a read of 200 bytes still succeeds but yields 199. An address
        // beyond the end of memory makes substr throw.
        payload_ = memory.substr(address, static_cast<std::size_t>(count) - (shortPayload ? 1 : 0));
        return true;
    }
    const std::string& MemoryPayload() const override { return payload_; }
    bool WriteMemory(std::uint32_t address, const std::string& bytes) override {
        // Taken before the write is added, so the first write has index 0. A failing write is
        // listed too, which lets tests count attempts.
        const int index = static_cast<int>(writes.size());
        writes.emplace_back(address, bytes);
        for (const auto& [failing, text] : failWrites)
            if (failing == index) return Fail(text);
        return true;
    }
    bool ReadBattery() override { return true; }
    int BatteryPercent() const override { return 100; }
    bool BatteryFault() const override { return false; }
    bool ReadClock() override {
        calls.push_back("ReadClock");
        // Fail runs only when the flag is set; it stores the text and its false becomes the
        // result.
        return !failReadClock || Fail("No response from logger");
    }
    std::uint32_t LoggerClock() const override { return loggerClock; }
    bool SetClock() override {
        calls.push_back("SetClock");
        return !failSetClock || Fail("Bad reply");
    }
    bool StartLogging() override {
        calls.push_back("StartLogging");
        return !failStart || Fail("User abort");
    }
    bool SendRelease() override {
        calls.push_back("SendRelease");
        return true;
    }
    std::string LinkErrorText() const override { return error_; }

    std::string memory;
    std::vector<std::pair<std::uint32_t, int>> reads;
    std::vector<std::pair<std::uint32_t, std::string>> writes;
    std::vector<std::string> calls;
    int failReadAt = -1;
    bool shortPayload = false;
    std::vector<std::pair<int, std::string>> failWrites;  // index of the write, link text
    bool failReadClock = false;
    bool failSetClock = false;
    bool failStart = false;
    std::uint32_t loggerClock = 0;

  private:
    bool Fail(const std::string& text) {
        // A later success does not clear this, so LinkErrorText keeps telling the last failure.
        error_ = text;
        return false;
    }
    std::string payload_;
    std::string error_ = "No error";
};

class FakeUi : public AppletUi {
  public:
    void ShowError(const std::string& text) override { messages.push_back("Error: " + text); }
    void ShowWarning(const std::string& text) override { messages.push_back("Warning: " + text); }
    bool AskWarning(const std::string& text) override {
        messages.push_back("Ask: " + text);
        return true;
    }
    std::vector<std::string> messages;
};

// Each entry: caption, text, and whether the buttons were offered.
struct ResultEntry {
    std::string caption;
    std::string text;
    bool buttons = false;
    // Lets tests compare whole lists of entries, order and button flags included.
    bool operator==(const ResultEntry&) const = default;
};

class FakeResult : public LaunchResult {
  public:
    void ShowConfirmation(const std::string& text, bool buttons) override {
        entries.push_back({"Confirmation", text, buttons});
    }
    void ShowWarning(const std::string& text, bool buttons) override {
        entries.push_back({"Warning", text, buttons});
    }
    void ShowError(const std::string& text, bool buttons) override {
        entries.push_back({"Error", text, buttons});
    }
    std::vector<ResultEntry> entries;
};

}  // namespace pallix::applets::test
