// What the two data-transfer devices' images share: the logger images a device
// carried, one slot per stored file, and the distance of the device's clock from the
// PC's. A transfer device's image is never rebuilt from a data file; each logger
// image it carried becomes a data file of its own.
#pragma once

#include <memory>
#include <vector>

#include "datamodel/LoggerFile.h"

namespace pallix {

class FerrixFile : public LoggerFile {
  public:
    // An index past the stored files.
    static constexpr int kNoSuchFile = kLXParserUnexpectedValue;

    ~FerrixFile() override;

    // Refused: the images are filled by their links, never parsed from a data file.
    int ParseImage(std::vector<std::uint8_t>& bytes) override;

    std::uint16_t GetFileCount() const { return static_cast<std::uint16_t>(files_.size()); }
    // Empties the array and makes count empty slots: 0, or -1 when memory runs out.
    int AllocateFileArray(std::uint32_t count);
    // The image of stored file i, which the caller then owns; null for an empty slot
    // or an index past the stored files.
    std::unique_ptr<LoggerFile> DetachFile(std::uint32_t index);
    // The image at i, still owned here; null as for DetachFile.
    LoggerFile* GetFile(std::uint32_t index) const;
    // Replaces (and destroys) the image at i: 0, or kNoSuchFile.
    int SetFile(std::uint32_t index, std::unique_ptr<LoggerFile> image);
    // Reallocates the buffer to length bytes, keeping what fits: 0, or -1.
    int AllocateData(std::uint32_t length);

    // The device's clock in seconds since the logger epoch against the PC's clock.
    void SetClockOffset(std::uint32_t deviceSeconds) {
        SetClockOffsetAt(deviceSeconds, platform::TimeNow());
    }
    void SetClockOffsetAt(std::uint32_t deviceSeconds, CalTime now);
    // Seconds between the clocks; direction 1 when the device is ahead.
    std::uint32_t GetClockOffset(int& direction) const;

  protected:
    FerrixFile();

  private:
    std::vector<std::unique_ptr<LoggerFile>> files_;
    std::uint32_t clockOffset_ = 0;
    int clockDirection_ = 0;
};

}  // namespace pallix
