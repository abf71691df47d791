/*
 * Treats the end pointer and wrap count in the launch block as the whole logging state: nothing is
 * cached, so a host's write to the block takes effect at the next call. Append reads the pointer
 * through EndAddress, which puts a bad one back on the data start, then writes the record, the
 * terminator and the new pointer. Addresses are byte offsets here, but stored multiplied by 256.
 */
#include "sim/DialuxMemory.h"

#include <algorithm>

namespace pallix::sim {

std::optional<DialuxMemory> DialuxMemory::From(std::vector<std::uint8_t> bytes) {
    auto laid = Lay(std::move(bytes), kLaunchBlockSize);
    if (!laid) return std::nullopt;
    DialuxMemory memory(std::move(*laid));
    // Room for two records of both sensors after the header.
    const std::uint32_t first = memory.DataStart();
    if (first < kHeaderSize || first + 4 > memory.Size()) return std::nullopt;
    return memory;
}

std::uint32_t DialuxMemory::DataStart() const { return DataStartPointer() / 256; }

std::uint32_t DialuxMemory::RecordBytes() const {
    return (Launch(kTemperatureOn, 1) ? 1u : 0u) + (Launch(kHumidityOn, 1) ? 1u : 0u);
}

// Leftover bytes are dropped: 401 bytes of two-byte records make 200 slots.
std::uint32_t DialuxMemory::Slots() const {
    const std::uint32_t h = RecordBytes();
    return h == 0 ? 0 : (Size() - DataStart()) / h;
}

std::uint32_t DialuxMemory::EndAddress() const {
    const std::uint32_t address = Launch(kDataEnd, 4) / 256;
    const std::uint32_t first = DataStart();
    const std::uint32_t h = std::max(RecordBytes(), 1u);
    // A pointer off the slots (a launch block the host filled in wrongly) starts afresh.
    if (address < first || address > first + h * Slots() || (address - first) % h != 0)
        return first;
    return address;
}

// With 100 slots, two-byte records, 2 wraps and the pointer 10 bytes past the start, this gives 2
// × 100 + 5 = 205.
std::uint64_t DialuxMemory::Written() const {
    const std::uint32_t h = std::max(RecordBytes(), 1u);
    return std::uint64_t{Launch(kWrapCount, 2)} * Slots() + (EndAddress() - DataStart()) / h;
}

void DialuxMemory::SetEnd(std::uint32_t address) { SetLaunch(kDataEnd, 4, address * 256); }

void DialuxMemory::PutTerminator(std::uint32_t address) {
    for (std::uint32_t i = 0; i < std::max(RecordBytes(), 1u) && address + i < Size(); ++i)
        bytes_[address + i] = kTerminator;
}

void DialuxMemory::Restart() {
    SetEnd(DataStart());
    SetLaunch(kWrapCount, 2, 0);
    PutTerminator(DataStart());
}

bool DialuxMemory::IsFull() const {
    return Launch(kWrapFlag, 1) == 0 && EndAddress() == DataStart() + RecordBytes() * Slots();
}

bool DialuxMemory::Append(std::uint8_t temperature, std::uint8_t humidity) {
    const std::uint32_t h = RecordBytes();
    if (h == 0 || IsFull()) return false;
    std::uint32_t at = EndAddress();
    // 0xFF is lowered to 0xFE, so that a reading can't end the data early.
    if (Launch(kTemperatureOn, 1))
        bytes_[at++] = std::min<std::uint8_t>(temperature, kTerminator - 1);
    if (Launch(kHumidityOn, 1)) bytes_[at++] = humidity;
    // The pointer may rest just past the last slot only when not wrapping; IsFull looks for
    // exactly that.
    if (at == DataStart() + h * Slots()) {
        if (Launch(kWrapFlag, 1) == 0) {
            // No room left for the terminator either.
            SetEnd(at);
            return true;
        }
        at = DataStart();
        // The count stays at 0xFFFF instead of running over to 0.
        SetLaunch(kWrapCount, 2, std::min<std::uint32_t>(Launch(kWrapCount, 2) + 1, 0xFFFF));
    }
    PutTerminator(at);
    SetEnd(at);
    return true;
}

// The wrap count is left as it is.
void DialuxMemory::LosePointer() { SetEnd(DataStart()); }

}  // namespace pallix::sim
