// A link that answers from a script instead of a line: codes per step, the bytes left
// after each step, and an image that appears or goes missing when told.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "datamodel/VexoFile.h"
#include "devices/LoggerIO.h"
#include "tests/support/ClassicImage.h"

namespace pallix::test {

// A parsed classic image with a few samples, as a finished readout leaves it.
inline std::unique_ptr<VexoFile> ReadVexo(std::uint32_t serial = 77) {
    std::vector<std::uint8_t> bytes = ClassicImage(1, 0).Serial(serial).Samples({5, 6, 7}).Build();
    auto image = std::make_unique<VexoFile>();
    if (image->ParseImage(bytes) != kDeviceOk) return nullptr;
    return image;
}

class ScriptedIO : public LoggerIO {
  public:
    ScriptedIO() : LoggerIO(nullptr) {}

    int Connect() override {
        ++connects;
        if (connectCodes.empty()) return kDeviceOk;
        const int code = connectCodes.front();
        connectCodes.pop_front();
        return code;
    }
    int GetHeaderBlock() override {
        ++headerReads;
        return headerCode;
    }
    int Disconnect() override {
        ++disconnects;
        return kDeviceOk;
    }
    int Settle() override {
        ++settles;
        return 0;
    }
    int BeginReadout() override {
        if (beginCode != kDeviceOk) return beginCode;
        if (imageAtReadout) image_ = std::move(imageAtReadout);
        bytesTotal_ = bytesLeft_ = total;
        step_ = 0;
        return kDeviceOk;
    }
    int ReadoutNext() override { return Step(); }
    int ReadoutNextRaw() override { return Step(); }
    int EndReadout() override {
        if (dropImageAtEnd) image_.reset();
        return endCode;
    }
    int BeginLaunch(int mode) override {
        launchMode = mode;
        bytesTotal_ = bytesLeft_ = total;
        step_ = 0;
        return beginCode;
    }
    int LaunchNext() override { return Step(); }
    int EndLaunch() override { return endCode; }

    void HoldImage(std::unique_ptr<LoggerFile> image) { image_ = std::move(image); }

    std::deque<int> connectCodes;
    int headerCode = kDeviceOk;
    int beginCode = kDeviceOk;
    int endCode = kDeviceOk;
    // The transfer's size and the bytes left after each step; once the list is used up
    // every step finishes the transfer.
    std::uint32_t total = 3;
    std::vector<std::uint32_t> leftAfter;
    std::unique_ptr<LoggerFile> imageAtReadout;
    bool dropImageAtEnd = false;

    int connects = 0;
    int headerReads = 0;
    int disconnects = 0;
    int settles = 0;
    int launchMode = -1;

  private:
    int Step() {
        bytesLeft_ = step_ < leftAfter.size() ? leftAfter[step_] : 0;
        ++step_;
        return kDeviceOk;
    }

    std::size_t step_ = 0;
};

}  // namespace pallix::test
