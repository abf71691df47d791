// What reading a logger's header and launching it need of an applet's command layer; each
// applet's session implements it.
#pragma once

#include <cstdint>
#include <string>

namespace pallix::applets {

class LoggerCommands {
  public:
    virtual ~LoggerCommands() = default;
    virtual bool ReadMemory(std::uint32_t address, int count) = 0;  // payload -> MemoryPayload()
    virtual const std::string& MemoryPayload() const = 0;
    virtual bool WriteMemory(std::uint32_t address, const std::string& bytes) = 0;
    virtual bool ReadClock() = 0;                   // -> LoggerClock()
    virtual std::uint32_t LoggerClock() const = 0;  // logger seconds since 2000-01-01 00:00 UTC
    virtual bool SetClock() = 0;
    virtual bool StartLogging() = 0;
    virtual bool SendRelease() = 0;
    virtual std::string LinkErrorText() const = 0;  // the packet link's status text
};

}  // namespace pallix::applets
