// What reading a logger's header and writing its launch block need of an applet's command
// layer; each applet's session implements it.
#pragma once

#include <cstdint>
#include <string>

namespace pallix::applets {

class MemoryCommands {
  public:
    virtual ~MemoryCommands() = default;
    virtual bool ReadMemory(std::uint32_t address, int count) = 0;  // payload -> MemoryPayload()
    virtual const std::string& MemoryPayload() const = 0;
    virtual bool WriteMemory(std::uint32_t address, const std::string& bytes) = 0;
    virtual std::string LinkErrorText() const = 0;  // the packet link's status text
};

}  // namespace pallix::applets
