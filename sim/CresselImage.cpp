#include "sim/CresselImage.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "sim/CresselMemory.h"

namespace pallix::sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where tag 30's value starts: the host's search reads the launch description (+22) at
// address 64.
constexpr std::size_t kLaunchBlockAt = 64 - 22;

void PutNumber(Bytes& out, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

// A text zero-terminated within length bytes, the rest zeros.
void PutText(Bytes& out, const std::string& text, std::size_t length) {
    const std::size_t kept = std::min(text.size(), length - 1);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    out.resize(out.size() + length - kept, 0);
}

// IEEE single precision, big-endian.
void PutFloat(Bytes& out, float value) { PutNumber(out, std::bit_cast<std::uint32_t>(value), 4); }

void PutEntry(Bytes& out, std::uint8_t id, const Bytes& value) {
    out.push_back(id);
    out.push_back(static_cast<std::uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

}  // namespace

std::vector<std::uint8_t> CresselImage::Build() const {
    Bytes header = {'V', 'E', 'X', 'O'};
    const auto entry = [&header](std::uint8_t id, auto fill) {
        Bytes value;
        fill(value);
        PutEntry(header, id, value);
    };
    entry(1, [&](Bytes& v) { PutNumber(v, serial_, 4); });
    entry(6, [&](Bytes& v) { v.push_back(memoryKB_); });
    entry(10, [&](Bytes& v) { PutNumber(v, deployment_, 2); });
    entry(12, [&](Bytes& v) { PutNumber(v, dataStart_, 4); });
    entry(50, [&](Bytes& v) { PutText(v, partNumber_, 8); });
    header.resize(kLaunchBlockAt - 2, 0);
    entry(30, [&](Bytes& v) {
        PutNumber(v, loadTime_, 4);
        PutNumber(v, launchTime_, 4);
        PutNumber(v, startTime_, 4);
        PutNumber(v, interval_, 2);
        v.push_back(wrap_ ? 1 : 0);
        v.push_back(stealth_ ? 1 : 0);
        PutNumber(v, dataStart_, 4);
        PutNumber(v, 0, 2);
        PutText(v, description_, 41);
        PutNumber(v, static_cast<std::uint16_t>(utcOffset_), 4);
    });
    // The launch block's fields by their tag numbers and lengths, so that a reader of
    // tagged files finds them.
    entry(29, [](Bytes& v) {
        const std::uint8_t fields[][2] = {{14, 4}, {13, 4}, {16, 4}, {21, 2},  {18, 1},
                                          {33, 1}, {17, 4}, {19, 2}, {20, 41}, {15, 4}};
        for (const auto& field : fields) v.insert(v.end(), {field[0], field[1]});
    });
    entry(24, [&](Bytes& v) { PutText(v, subtitle_, 32); });
    // The thermistor: 12 bits, a 10 kOhm divider read straight (an infinite second
    // coefficient), -5 to 40 degrees C.
    entry(39, [&](Bytes& v) {
        PutEntry(v, 1, [&] {
            Bytes serial;
            PutNumber(serial, serial_, 4);
            return serial;
        }());
        PutEntry(v, 32, {12});
        PutEntry(v, 38, {1});
        Bytes range;
        PutFloat(range, -5.0f);
        PutFloat(range, 40.0f);
        PutEntry(v, 37, range);
        Bytes transfer;
        PutText(transfer, "Temperature", 12);
        PutText(transfer, "*C", 3);
        transfer.insert(transfer.end(), {2, 8});
        PutFloat(transfer, 10000.0f);
        PutFloat(transfer, std::numeric_limits<float>::infinity());
        PutEntry(v, 28, transfer);
    });
    entry(51, [&](Bytes& v) { PutText(v, productName_, 32); });
    header.insert(header.end(), {0xFF, 0xFF, 0x00});
    header.resize(CresselMemory::kHeaderSize, 0);

    auto memory = CresselMemory::From(std::move(header));
    if (!memory) return {};
    memory->Restart();
    for (const std::uint16_t raw : samples_)
        if (!memory->Append(raw)) break;
    return memory->Bytes();
}

}  // namespace pallix::sim
