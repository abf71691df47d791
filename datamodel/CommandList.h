// The commands a tagged logger understands: a base character, then command identifiers,
// each addressed on the wire by the next character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pallix {

struct CMD {
    std::uint32_t id = 0;
    std::string title;  // empty without a catalogue entry
};

class CMDStream {
  public:
    // Over length bytes the list does not own; nothing is read yet.
    CMDStream(std::uint32_t length, const std::uint8_t* bytes);
    virtual ~CMDStream();
    CMDStream(const CMDStream&) = delete;
    CMDStream& operator=(const CMDStream&) = delete;

    // The list on standard output.
    virtual void Dump() const;
    // 0, or kTagParseError when an identifier runs past the data.
    virtual int Parse();
    // The command's character; 0 when the identifier is not listed.
    virtual std::uint8_t GetCommandIndex(std::uint32_t id) const;
    virtual bool HasCommand(std::uint32_t id) const;

    std::uint8_t GetBaseCharacter() const { return base_; }
    const std::vector<CMD>& GetCommands() const { return commands_; }

  private:
    const std::uint8_t* bytes_;
    std::uint32_t length_;
    std::uint8_t base_ = 0;
    std::vector<CMD> commands_;
};

}  // namespace pallix
