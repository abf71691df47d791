#include "sim/CresselImage.h"

#include <limits>

#include "sim/CresselMemory.h"

namespace pallix::sim {

std::vector<std::uint8_t> CresselImage::Build() const {
    std::vector<std::uint8_t> block = LaunchBlockStart();
    block.push_back(stealth_ ? 1 : 0);
    PutNumber(block, dataStart_, 4);
    PutNumber(block, 0, 2);
    PutText(block, description_, 41);
    PutNumber(block, static_cast<std::uint16_t>(utcOffset_), 4);

    // The launch block's fields by their tag numbers and lengths.
    const std::vector<std::uint8_t> directory = {14, 4, 13, 4, 16, 4, 21, 2,  18, 1,
                                                 33, 1, 17, 4, 19, 2, 20, 41, 15, 4};
    // The thermistor: 12 bits, a 10 kOhm divider read straight (an infinite second
    // coefficient), -5 to 40 degrees C.
    const Sensor thermistor{12,
                            1,
                            -5.0f,
                            40.0f,
                            "Temperature",
                            "*C",
                            2,
                            10000.0f,
                            std::numeric_limits<float>::infinity()};
    std::vector<std::uint8_t> header = Header(block, {SensorDescription(thermistor)}, directory);

    auto memory = CresselMemory::From(std::move(header));
    if (!memory) return {};
    memory->Restart();
    for (const std::uint16_t raw : samples_)
        if (!memory->Append(raw)) break;
    return memory->Bytes();
}

}  // namespace pallix::sim
