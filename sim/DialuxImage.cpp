#include "sim/DialuxImage.h"

#include <limits>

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

    // The launch block's fields by their tag numbers and lengths: the sensors' switches
    // (27) and alarm bytes (34) pair with the sensors in order; the display units (288)
    // take a tag number of two bytes; the alert settings, which no tag names, go under
    // numbers the catalogue leaves free.
    const std::vector<std::uint8_t> directory = {14, 4,  13, 4,    16,   4,  21, 2,  18, 1,  27,
                                                 1,  27, 1,  0x81, 0x20, 1,  35, 1,  34, 2,  34,
                                                 2,  36, 4,  17,   4,    19, 2,  15, 4,  20, 41};
    // One byte each: a thermistor in a 10 kOhm divider read straight, and the relative
    // humidity in whole percent.
    const Sensor thermistor{8,
                            1,
                            -20.0f,
                            70.0f,
                            "Temperature",
                            "*C",
                            2,
                            10000.0f,
                            std::numeric_limits<float>::infinity(),
                            1};
    const Sensor humidity{8, 2, 0.0f, 100.0f, "RH", "%", 1, 0.0f, 255.0f, 2};
    std::vector<std::uint8_t> header =
        Header(block, {SensorDescription(thermistor), SensorDescription(humidity)}, directory);

    auto memory = DialuxMemory::From(std::move(header));
    if (!memory) return {};
    memory->Restart();
    for (const DialuxRecord& record : records_)
        if (!memory->Append(record.temperature, record.humidity)) break;
    if (powerFailure_) memory->LosePointer();
    return memory->Bytes();
}

}  // namespace pallix::sim
