/*
 * Decodes a command list: Parse takes the first byte as the base character and the rest as tag
 * numbers, and the lookups search the result. Before Parse they find nothing.
 */
#include "datamodel/CommandList.h"

#include <cstdio>

#include "datamodel/TagStream.h"
#include "datamodel/XML.h"

namespace pallix {

// Null bytes count as length 0, so Parse does not read them.
CMDStream::CMDStream(std::uint32_t length, const std::uint8_t* bytes)
    : bytes_(bytes), length_(bytes ? length : 0) {}

CMDStream::~CMDStream() = default;

void CMDStream::Dump() const {
    std::printf("    CHR \"  Title of Mapped Command\"   CMD ID  \n");
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        std::printf("    '%c' \"%25s\"", static_cast<char>(base_ + i), commands_[i].title.c_str());
        std::printf("   0x%04X\n", commands_[i].id);
    }
}

int CMDStream::Parse() {
    commands_.clear();
    // An empty list has no base character either.
    if (length_ == 0) return 0;
    base_ = bytes_[0];
    for (std::uint32_t position = 1; position < length_;) {
        CMD command;
        // ReadTagNumber moves position on; the loop has no step of its own. After an error the
        // commands already read stay listed.
        if (const int code = ReadTagNumber(bytes_, position, length_, command.id); code != 0)
            return code;
        CXML::LookupCommand(command);
        commands_.push_back(std::move(command));
    }
    return 0;
}

std::uint8_t CMDStream::GetCommandIndex(std::uint32_t id) const {
    // Base 0x41 and index 2 give 0x43. The first of duplicate identifiers wins.
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i].id == id) return static_cast<std::uint8_t>(base_ + i);
    return 0;
}

bool CMDStream::HasCommand(std::uint32_t id) const {
    for (const CMD& command : commands_)
        if (command.id == id) return true;
    return false;
}

}  // namespace pallix
