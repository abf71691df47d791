// Answers the tagged logger's command layer from arbitrary bytes: each reply is a 16-bit
// big-endian length and that many bytes, taken in turn as the logger's answers to the
// identification, the header reads, the status commands, the sensors and a readout. Whatever the
// logger says, the layer reads only what came and ends every step with a code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/SensorDescriptor.h"
#include "datamodel/TagCatalogue.h"
#include "devices/QPTLogger.h"
#include "devices/QPacketIO.h"

using namespace pallix;

namespace {

class ReplayedLogger : public QPacketIO {
  public:
    ReplayedLogger(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  protected:
    int Transact(std::uint8_t, const std::uint8_t*, std::uint16_t) override {
        if (position_ + 2 > size_) return kLinkTimeout;
        const std::size_t stated = std::size_t{data_[position_]} << 8 | data_[position_ + 1];
        const std::size_t length = std::min(stated, size_ - position_ - 2);
        SetReply(data_ + position_ + 2, length);
        position_ += 2 + length;
        return 0;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetTagCataloguePath(PALLIX_TAGLIST_FILE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ReplayedLogger link(data + 1, size - 1);
    // A few answers go to the identification, the rest where the first byte sends them.
    const std::uint8_t identity[] = {4, 11, 1, 0, 1};
    if (link.Identify(identity, sizeof identity) != 0) return 0;
    std::string text;
    std::uint8_t byte = 0;
    std::uint32_t word = 0;
    std::uint16_t mask = 0;
    LXLite sensor;
    bool valid = false;
    double value = 0;
    switch (data[0] % 3) {
        case 0:
            link.GetBatteryText(text);
            link.GetState(byte);
            link.GetMemoryPointer(word);
            link.GetClock(word);
            link.GetSensorMask(mask);
            if (link.ReadSensorInfo(1, sensor) == 0 && sensor.IsValid())
                link.ReadSensorValue(1, sensor, valid, value);
            break;
        case 1:
            if (link.ReadHeader() == 0 && link.GetImage()) {
                (void)CQPTLogger::BuildStatusReport(*link.GetImage(), data[0] / 3 % 7, "Good", 0, 0,
                                                    {"1", "<BUSY>"});
            }
            break;
        default:
            if (link.ReadHeader() == 0 && link.BeginReadout() == 0) {
                for (int step = 0; step < 64 && link.GetBytesLeft() > 0; ++step)
                    if (link.ReadoutNext() != 0) break;
                link.EndReadout();
            }
            break;
    }
    return 0;
}
