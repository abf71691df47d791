/*
 * Turns a logger's memory into a data file. ReadLoggerData runs ReadInto, which sizes the readout
 * with ReadoutCount, fetches it through ReadMemoryRange and then, short of the whole memory,
 * either fetches what was logged meanwhile or reads on in search of a terminator. The session
 * carries the write position between these steps: ReadDataPointer refreshes it, so it has to run
 * before each count that rests on it. WriteDataFile works on the finished image alone.
 */
#include "applets/dialux/Readout.h"

#include <algorithm>

#include "platform/FileIO.h"

namespace pallix::applets::dialux {

namespace {

constexpr std::uint32_t kBlock = 256;
// What follows the write position that a readout takes with it.
constexpr std::uint32_t kReadPast = 3;
constexpr std::uint32_t kCloseAfterMs = 2000;

// A byte that is only partly written counts as a whole one: address 1000 with bits pending gives
// 1004, without them 1003.
std::uint32_t PointerCount(std::uint32_t address, bool partByte) {
    return address + (partByte ? 1 : 0) + kReadPast;
}

}  // namespace

std::uint32_t ReadoutCount(const DialuxHeader& header, bool launched, std::uint32_t dataPointer,
                           std::uint32_t dataPointerBits) {
    // The size the header names is capped, so the count cannot pass kMaxMemorySize whatever the
    // header holds.
    const std::uint32_t memory = std::min(header.FMemorySize, kMaxMemorySize);
    const DialuxHeaderFields fields = header.Fields();
    if (fields.wrapCount != 0) return memory;
    // The launch block's data end counts in 256ths of a byte address: 256001 is address 1000 with
    // a remainder of 1, which makes 1004 bytes.
    const std::uint32_t count = launched
                                    ? PointerCount(dataPointer, dataPointerBits != 0)
                                    : PointerCount(fields.dataEnd / 256, fields.dataEnd % 256 != 0);
    return std::min(count, memory);
}

bool ReadMemoryRange(DialuxSession& session, std::uint32_t start, std::uint32_t count,
                     ReadoutProgress* progress, std::string& data) {
    for (std::uint32_t address = start; address - start < count; address += kBlock) {
        // The last block takes what is left: 600 bytes from 0 are read as 256, 256 and 88. A count
        // of 0 reads nothing and succeeds.
        const auto length = static_cast<int>(std::min(kBlock, start + count - address));
        if (!session.ReadMemory(address, length)) return false;
        data += session.MemoryPayload();
        if (progress) progress->SetPosition(address);
    }
    return true;
}

bool FindDataTerminator(const std::string& data, std::uint32_t dataStart) {
    // The search never begins inside the header, even for a smaller data start, because an 0xFF
    // there is no terminator.
    const std::size_t from = std::max<std::size_t>(dataStart, kHeaderSize);
    return from < data.size() && data.find('\xFF', from) != std::string::npos;
}

namespace {

// maximum takes the progress bar's maximum.
bool ReadInto(DialuxSession& session, const DialuxHeader& header, AppletUi& ui,
              ReadoutProgress& progress, std::string& data, std::uint32_t& maximum) {
    const bool launched = !session.IsNotLaunched();
    const std::uint32_t memory = std::min(header.FMemorySize, kMaxMemorySize);
    // A launched logger's write position comes from the logger itself.
    const bool wrapped = header.Fields().wrapCount != 0;
    if (!wrapped && launched && !session.ReadDataPointer()) return false;
    const std::uint32_t count =
        ReadoutCount(header, launched, session.FDataPointer, session.FDataPointerBits);
    data.clear();
    maximum = count;
    progress.Begin(count);
    if (!ReadMemoryRange(session, 0, count, &progress, data)) return false;
    if (count < memory) {
        // A logger that logs moves its terminator on during the readout: what it logged
        // meanwhile is read first, and only a logger whose write position stood still can
        // have lost its terminator to a power failure.
        bool moved = false;
        if (launched) {
            // What was read from the write position on may have been written since.
            const std::uint32_t from = std::min(session.FDataPointer, count);
            // This replaces the session's data pointer, so the old position had to be taken into
            // from beforehand. With pointers 1000 and then 1010, both on whole bytes, count is
            // 1003 and more is 1013: the data is cut back to 1000 bytes and 13 are read.
            if (!session.ReadDataPointer()) return false;
            const std::uint32_t more =
                std::min(PointerCount(session.FDataPointer, session.FDataPointerBits != 0), memory);
            moved = count < more;
            if (moved) {
                data.resize(from);
                if (!ReadMemoryRange(session, from, more - from, nullptr, data)) return false;
            }
        }
        if (!moved && !FindDataTerminator(data, header.FDataStart)) {
            ui.ShowWarning(kPowerFailureWarning);
            maximum = memory;
            progress.SetMaximum(memory);
            while (!FindDataTerminator(data, header.FDataStart)) {
                // The image starts at address 0 and has no gaps, so its size is the next address
                // to read.
                const auto address = static_cast<std::uint32_t>(data.size());
                progress.SetPosition(address);
                // Reaching the end of the memory without a terminator is no failure; the whole
                // image is kept.
                if (address >= memory) break;
                if (!ReadMemoryRange(session, address, std::min(kBlock, memory - address), nullptr,
                                     data))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

bool ReadLoggerData(DialuxSession& session, const DialuxHeader& header, AppletUi& ui,
                    ReadoutProgress& progress, std::string& data) {
    std::uint32_t maximum = 0;
    const bool ok = ReadInto(session, header, ui, progress, data, maximum);
    // The bar is filled only after success, to the maximum ReadInto settled on; after a failure it
    // stays at the last block reached. The window closes either way.
    if (ok) progress.SetPosition(maximum);
    progress.CloseAfter(kCloseAfterMs);
    return ok;
}

bool WriteDataFile(const std::string& path, const std::string& data, AppletUi& ui) {
    // An image of exactly the header's size is refused too, as it holds no record.
    if (data.size() <= static_cast<std::size_t>(kHeaderSize)) {
        ui.ShowError(kDatafileCorrupted);
        return false;
    }
    if (!platform::WriteFileAtomically(path, reinterpret_cast<const std::uint8_t*>(data.data()),
                                       data.size())) {
        ui.ShowError("Error writing to file " + path);
        return false;
    }
    return true;
}

}  // namespace pallix::applets::dialux
