/*
 * Keeps a transfer device's logger images in numbered slots, and the distance of its clock from
 * the PC's as a size and a direction. AllocateFileArray has to make the slots before SetFile can
 * fill them. GetFile only lends an image, while DetachFile moves it out and leaves an empty slot
 * that still counts.
 */
#include "datamodel/FerrixFile.h"

#include <new>

namespace pallix {

FerrixFile::FerrixFile() = default;

FerrixFile::~FerrixFile() = default;

int FerrixFile::ParseImage(std::vector<std::uint8_t>&) { return kUnsupportedModel; }

int FerrixFile::AllocateFileArray(std::uint32_t count) {
    files_.clear();
    try {
        files_.resize(count);
    } catch (const std::bad_alloc&) {
        files_.clear();
        return -1;
    } catch (const std::length_error&) {
        files_.clear();
        return -1;
    }
    return 0;
}

std::unique_ptr<LoggerFile> FerrixFile::DetachFile(std::uint32_t index) {
    if (index >= files_.size()) return nullptr;
    return std::move(files_[index]);
}

LoggerFile* FerrixFile::GetFile(std::uint32_t index) const {
    return index < files_.size() ? files_[index].get() : nullptr;
}

int FerrixFile::SetFile(std::uint32_t index, std::unique_ptr<LoggerFile> image) {
    if (index >= files_.size()) return kNoSuchFile;
    files_[index] = std::move(image);
    return 0;
}

int FerrixFile::AllocateData(std::uint32_t length) {
    try {
        GetImage().resize(length, 0);
    } catch (const std::bad_alloc&) {
        ReleaseImage();
        SetImageLength(0);
        return -1;
    }
    // Shrinking pulls the recorded length down to the buffer's size; growing leaves it alone,
    // since the added bytes are only zeros.
    if (GetImageLength() > length) SetImageLength(length);
    return 0;
}

void FerrixFile::SetClockOffsetAt(std::uint32_t deviceSeconds, CalTime now) {
    const CalTime device = GetTimeBase() + deviceSeconds;
    // Subtracting the earlier time from the later keeps the unsigned offset from wrapping: device
    // 100 and now 130 give 30, direction 0.
    if (device < now) {
        clockDirection_ = 0;
        clockOffset_ = static_cast<std::uint32_t>(now - device);
    } else {
        clockDirection_ = 1;
        clockOffset_ = static_cast<std::uint32_t>(device - now);
    }
}

std::uint32_t FerrixFile::GetClockOffset(int& direction) const {
    direction = clockDirection_;
    return clockOffset_;
}

}  // namespace pallix
