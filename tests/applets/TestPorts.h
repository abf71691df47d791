// Ports the applets' tests put behind COMn in place of a serial device.
#pragma once

#include <atomic>
#include <cerrno>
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
