// Ports the applets' tests put behind COMn in place of a serial device.
#pragma once

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "devices/RS232Port.h"
#include "platform/DevicePaths.h"

namespace pallix::applets::test {

// A port that may refuse to open, and whose reads fail once told to, as an unplugged
// adapter's do.
class BrokenPort : public IOPort {
  public:
    BrokenPort(bool refuseOpen, const std::atomic<bool>& readsFail)
        : refuseOpen_(refuseOpen), readsFail_(readsFail) {}
    int Open(int port, std::uint32_t in, std::uint32_t out) override {
        return refuseOpen_ ? kFailed : IOPort::Open(port, in, out);
    }
    int Configure(const char*, int) override { return kOk; }
    int Purge() override { return kOk; }
    int Read(std::uint32_t& count, std::uint8_t*) override {
        count = 0;
        errno = EIO;
        return kFailed;
    }
    std::uint32_t GetBytesAvailable() override { return readsFail_ ? 1 : 0; }
    int Write(std::uint32_t&, const std::uint8_t*) override { return kOk; }
    int SendBreak(std::uint32_t) override { return kOk; }
    int ClearBreak() override { return kOk; }

  private:
    bool refuseOpen_;
    const std::atomic<bool>& readsFail_;
};

// What a ModemPort's far end holds: bytes on their way in, the modem-status lines and the
// bytes not yet sent. The test changes it while the reader runs.
struct ModemLine {
    std::mutex mutex;
    std::string input;
    IOPort::ModemStatus lines;
    std::uint32_t unsent = 0;

    void Put(const std::string& bytes, IOPort::ModemStatus now) {
        std::lock_guard lock(mutex);
        input += bytes;
        lines = now;
    }
};

// A port with modem-status lines, whose input comes with the clock like a simulated line's.
class ModemPort : public IOPort {
  public:
    explicit ModemPort(ModemLine& line) : line_(line) {}
    int Configure(const char*, int) override { return kOk; }
    int Purge() override {
        std::lock_guard lock(line_.mutex);
        line_.input.clear();
        return kOk;
    }
    int Read(std::uint32_t& count, std::uint8_t* buffer) override {
        std::lock_guard lock(line_.mutex);
        if (count > line_.input.size()) return kFailed;
        line_.input.copy(reinterpret_cast<char*>(buffer), count);
        line_.input.erase(0, count);
        return kOk;
    }
    std::uint32_t GetBytesAvailable() override {
        std::lock_guard lock(line_.mutex);
        return static_cast<std::uint32_t>(line_.input.size());
    }
    int Write(std::uint32_t&, const std::uint8_t*) override { return kOk; }
    int SendBreak(std::uint32_t) override { return kOk; }
    int ClearBreak() override { return kOk; }
    std::optional<ModemStatus> GetModemStatus() override {
        std::lock_guard lock(line_.mutex);
        return line_.lines;
    }
    std::uint32_t GetBytesUnsent() override {
        std::lock_guard lock(line_.mutex);
        return line_.unsent;
    }

  private:
    ModemLine& line_;
};

// Installs a maker of the ports COMn opens for as long as it lives.
class ScopedPortMaker {
  public:
    explicit ScopedPortMaker(RS232Port::Maker maker) { RS232Port::SetMaker(std::move(maker)); }
    ~ScopedPortMaker() { RS232Port::SetMaker({}); }
    ScopedPortMaker(const ScopedPortMaker&) = delete;
    ScopedPortMaker& operator=(const ScopedPortMaker&) = delete;
};

// Points COMn at device paths for as long as it lives, also when a test ends early.
class ScopedDevicePaths {
  public:
    explicit ScopedDevicePaths(platform::DevicePathMap paths) {
        platform::SetDevicePaths(std::move(paths));
    }
    ~ScopedDevicePaths() { platform::SetDevicePaths({}); }
    ScopedDevicePaths(const ScopedDevicePaths&) = delete;
    ScopedDevicePaths& operator=(const ScopedDevicePaths&) = delete;
};

}  // namespace pallix::applets::test
