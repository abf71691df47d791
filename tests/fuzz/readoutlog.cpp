// Loads arbitrary bytes as a readout log. A log that loads is written again; what is
// written must load to as many records and write back to the very same bytes, and is
// never longer than what was read (writing only ever shortens prefixes and wide texts).
// The dates of every record are formatted too, whatever their day counts.
#include "datamodel/ReadoutLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace pallix;

namespace {

std::vector<std::uint8_t> Write(const CReadoutLog& log) {
    ArchiveWriter ar;
    log.Serialize(ar);
    return ar.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CReadoutLog log;
    ArchiveReader in(data, size);
    if (!log.Serialize(in)) return 0;
    const std::vector<std::uint8_t> written = Write(log);
    if (written.size() > in.Position()) std::abort();

    CReadoutLog back;
    ArchiveReader again(written.data(), written.size());
    if (!back.Serialize(again) || again.Remaining() != 0) std::abort();
    if (back.GetCount() != log.GetCount()) std::abort();
    if (Write(back) != written) std::abort();

    for (const CReadoutJotbook& record : log) {
        (void)record.GetStart().Format("%#m/%#d/%y %H:%M:%S %a %j");
        (void)record.GetSaveDate().Format("%c");
    }
    return 0;
}
