// Feeds arbitrary bytes to Cressel's text export as a data file: the header's fields, the
// range of a wrapped or unwrapped memory and the decoding of every sample. No sample may
// be read past the file, and a wrapped memory's ring is gone round at most once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "applets/cressel/DataExport.h"

using namespace pallix::applets;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

class CountingSink : public ExportSink {
  public:
    bool WriteLine(const std::string& line) override {
        Check(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0);
        ++lines;
        return true;
    }
    void AddPoint(double, double) override { ++points; }
    std::size_t lines = 0;
    std::size_t points = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LoggerHeader header;
    header.FHeader = bytes.substr(0, kHeaderSize);
    header.UpdateDerivedFields();
    std::string why;
    const auto range = FindExportRange(header, bytes, why);
    CountingSink sink;
    const ExportResult result = ExportDataAsText(header, bytes, size % 2 == 1, sink);
    Check(result.ok == range.has_value());
    if (!result.ok) {
        Check(result.error == kNoTerminatorText && sink.lines == 0);
        return 0;
    }
    Check(result.samples <= range->count);
    Check(result.samples * 12 <= size * 8);
    Check(sink.lines == result.samples + 1 && sink.points == result.samples);
    return 0;
}
