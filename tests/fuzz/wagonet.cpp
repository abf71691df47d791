// Answers the handheld carrier's readout from arbitrary bytes: the input is everything the
// carrier sends, in order, whatever the host asks. Whatever it says, the readout takes
// only what came, keeps no file past its announced size and ends with success or a text.
#include "devices/Wagonet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/IOPort.h"

using namespace pallix;

namespace {

class ReplayedCarrier : public IOPort {
  public:
    ReplayedCarrier(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    int Configure(const char*, int) override { return kOk; }
    // What the carrier sent stays: a purge would leave nothing to read.
    int Purge() override { return kOk; }
    int Read(std::uint32_t& count, std::uint8_t* buffer) override {
        if (size_ - position_ < count) {
            count = 0;
            return kFailed;
        }
        for (std::uint32_t i = 0; i < count; ++i) buffer[i] = data_[position_++];
        return kOk;
    }
    std::uint32_t GetBytesAvailable() override {
        return static_cast<std::uint32_t>(size_ - position_);
    }
    int Write(std::uint32_t&, const std::uint8_t*) override { return kOk; }
    int SendBreak(std::uint32_t) override { return kOk; }
    int ClearBreak() override { return kOk; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReplayedCarrier port(data, size);
    if (port.Open(1, 8192, 8192) != IOPort::kOk) return 0;
    std::vector<std::vector<std::uint8_t>> files;
    CWagonet::CReadoutThreadParam param;
    param.port = &port;
    param.files = &files;
    const unsigned result = WagonetReadoutProc(&param);
    if (result == 1 && param.fileCount != files.size()) __builtin_trap();
    if (result == 0 && param.errorText.empty()) __builtin_trap();
    for (const auto& file : files)
        if (file.size() > CWagonet::kLargestFile) __builtin_trap();
    return 0;
}
