#include "sim/DialuxImage.h"

#include "sim/DialuxMemory.h"

namespace pallix::sim {

std::vector<std::uint8_t> DialuxImage::Build() const {
    std::vector<std::uint8_t> block = LaunchBlockStart();
    block.push_back(temperature_ ? 1 : 0);
    block.push_back(humidity_ ? 1 : 0);
    block.push_back(metric_ ? 1 : 0);
    block.push_back(0);
    PutNumber(block, temperatureLimits_, 2);
    PutNumber(block, humidityLimits_, 2);
    block.push_back(0);
    PutNumber(block, 0, 2);
    block.push_back(0);
    PutNumber(block, dataStart_, 4);
    PutNumber(block, 0, 2);
    PutNumber(block, static_cast<std::uint16_t>(utcOffset_), 4);
    PutText(block, description_, 41);
    std::vector<std::uint8_t> header = Header(block, {0x00, 0x02});

    auto memory = DialuxMemory::From(std::move(header));
    if (!memory) return {};
    memory->Restart();
    for (const DialuxRecord& record : records_)
        if (!memory->Append(record.temperature, record.humidity)) break;
    if (powerFailure_) memory->LosePointer();
    return memory->Bytes();
}

}  // namespace pallix::sim
