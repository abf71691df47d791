#include "sim/CresselImage.h"

#include "sim/CresselMemory.h"

namespace pallix::sim {

std::vector<std::uint8_t> CresselImage::Build() const {
    std::vector<std::uint8_t> block = LaunchBlockStart();
    block.push_back(stealth_ ? 1 : 0);
    PutNumber(block, dataStart_, 4);
    PutNumber(block, 0, 2);
    PutText(block, description_, 41);
    PutNumber(block, static_cast<std::uint16_t>(utcOffset_), 4);
    std::vector<std::uint8_t> header = Header(block, {0x00, 0x01});

    auto memory = CresselMemory::From(std::move(header));
    if (!memory) return {};
    memory->Restart();
    for (const std::uint16_t raw : samples_)
        if (!memory->Append(raw)) break;
    return memory->Bytes();
}

}  // namespace pallix::sim
