/*
 * Keeps a logger's memory bytes together with the image object parsed from them. Bytes come from a
 * LoggerFile, a vector or a file and land in raw_; Parse then picks the image class by the type
 * byte and fills image_. Saving writes raw_ out as it stands, and FillReadoutRecord sums up the
 * parsed image. The Open calls empty the object when they fail; the Load and Read calls do not.
 */
#include "devices/LoggerDatafile.h"

#include <sys/stat.h>

#include <cstring>

#include "datamodel/LurkitFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "platform/FileIO.h"
#include "datamodel/ReadoutJotbook.h"

namespace pallix {

namespace {

constexpr char kTaggedMagic[4] = {'V', 'E', 'X', 'O'};

// modelName is null whenever image is, so image must be tested before the label goes into a
// std::string.
struct FamilyChoice {
    std::unique_ptr<LoggerFile> image;
    const char* modelName = nullptr;
};

// The image class and family label for a type byte; no image for a family that
// this build does not hold.
FamilyChoice ChooseFamily(std::uint8_t type) {
    switch (type) {
        case 1:
            return {std::make_unique<VexoFile>(), "Vexo"};
        case 2:
            return {std::make_unique<LurkitFile>(), "Lurkit"};
        case 3:
            return {std::make_unique<LurkitFile>(), "Optic Lurkit"};
        case 5:
            return {std::make_unique<LurkitFile>(), "Nibblo"};
        case 6:
            return {std::make_unique<TimeStampStateFile>(), "M29"};
        case 7:
            return {std::make_unique<TimeStampEventFile>(), "Event"};
        default:
            return {};
    }
}

}  // namespace

CLoggerDatafile::CLoggerDatafile() = default;

// Only the bytes are copied, so the caller keeps the image. CLogger::RunReadout relies on this to
// hand it back to the link, and on the exception to learn that the bytes did not parse.
CLoggerDatafile::CLoggerDatafile(const LoggerFile* image) {
    if (!SetFromLoggerFile(image)) throw CDfException();
}

CLoggerDatafile::CLoggerDatafile(const std::string& path) {
    if (!OpenPath(path)) throw CDfException();
}

CLoggerDatafile::~CLoggerDatafile() = default;

// parseError_ is left alone, so the code Parse stored outlives the cleanup that follows a failure.
void CLoggerDatafile::Clear() {
    image_.reset();
    raw_.clear();
    modelName_.clear();
    path_.clear();
    userValue_ = 0;
    parsed_ = false;
}

bool CLoggerDatafile::SetFromLoggerFile(const LoggerFile* image) {
    if (!image) return false;
    // Copied before Clear, which deletes the image when it is this file's own.
    const auto& buffer = image->GetImage();
    // The stated length may exceed the buffer: 4096 stated with 1000 held copies 1000 bytes
    // instead of reading past the end.
    const std::size_t length = std::min<std::size_t>(image->GetImageLength(), buffer.size());
    std::vector<std::uint8_t> bytes(buffer.begin(), buffer.begin() + length);
    Clear();
    raw_ = std::move(bytes);
    if (!Parse()) {
        Clear();
        return false;
    }
    return true;
}

bool CLoggerDatafile::SetFromBytes(const std::vector<std::uint8_t>& bytes) {
    Clear();
    raw_ = bytes;
    if (raw_.empty() || !Parse()) {
        Clear();
        return false;
    }
    return true;
}

// The tag is tested first because byte 7 of a tagged file can look like a type: VEXO followed by
// 0, 0, 0, 1 is kTagged, not kVexo. Without the tag, fewer than 8 bytes hold no type byte and give
// kNone.
DatafileFamily CLoggerDatafile::Recognize(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kTaggedMagic, 4) == 0)
        return DatafileFamily::kTagged;
    if (bytes.size() < 8) return DatafileFamily::kNone;
    switch (bytes[7]) {
        case 1:
            return DatafileFamily::kVexo;
        case 2:
        case 3:
        case 5:
            return DatafileFamily::kLurkit;
        case 6:
            return DatafileFamily::kState;
        case 7:
            return DatafileFamily::kEvent;
        case 8:
            return DatafileFamily::kPlus;
        default:
            return DatafileFamily::kNone;
    }
}

bool CLoggerDatafile::Parse() {
    parsed_ = false;
    if (raw_.empty()) return false;
    image_.reset();
    const DatafileFamily family = Recognize(raw_);
    if (family == DatafileFamily::kTagged || family == DatafileFamily::kNone) {
        // The tagged family is recognised but not parsed by this build.
        parseError_ = kUnsupportedModel;
        return false;
    }
    // Recognize names an untagged family only for 8 bytes or more, so index 7 exists here. Type 8
    // gets this far as kPlus but has no image class, and ends as kUnsupportedModel.
    FamilyChoice choice = ChooseFamily(raw_[7]);
    if (!choice.image) {
        parseError_ = kUnsupportedModel;
        return false;
    }
    modelName_ = choice.modelName;
    // The image parses its own copy, so the bytes saved are always the bytes read.
    std::vector<std::uint8_t> copy = raw_;
    if (const int code = choice.image->ParseImage(copy); code != 0) {
        parseError_ = code;
        return false;
    }
    image_ = std::move(choice.image);
    // Only the families that count their deployments carry a number.
    if (const auto* stamps = dynamic_cast<const TimeStampFile*>(image_.get()))
        deployment_ = stamps->GetDeployment();
    else
        deployment_ = -1;
    parseError_ = 0;
    parsed_ = true;
    return true;
}

// Returns the caller's own record, left at its defaults when there is no parsed image or an end
// time is negative. Both cases also clear parsed_, so a later call gives the defaults too.
CReadoutJotbook& CLoggerDatafile::FillReadoutRecord(CReadoutJotbook& record, bool useFileDate) {
    record = CReadoutJotbook();
    if (!parsed_ || !image_) {
        parsed_ = false;
        return record;
    }
    struct stat st {};
    const bool haveStatus = !path_.empty() && ::stat(path_.c_str(), &st) == 0;

    const std::uint32_t count = image_->GetSampleCount();
    CalTime first, last;
    if (count == 0) {
        // Nothing was logged: the launch stands for both ends.
        first = last = image_->GetLaunchTime();
    } else {
        std::uint8_t half;
        image_->GetSampleTime(0, first, half);
        image_->GetSampleTime(count - 1, last, half);
    }
    if (first < 0 || last < 0) {
        parsed_ = false;
        return record;
    }
    // The file's modification time is used only if asked for and stat succeeded; data without a
    // path, or whose file is gone, gets the current time.
    const CalTime saved = useFileDate && haveStatus ? static_cast<CalTime>(st.st_mtime) : platform::TimeNow();
    record = CReadoutJotbook(path_, image_->GetModelName(), image_->GetSerialNumber(), deployment_,
                             image_->GetDescription(), first, last, count, carrierSerial_, saved);
    return record;
}

// path is only remembered, and only once all bytes are written, so after a failure path_ still
// names the previous file.
bool CLoggerDatafile::WriteToFile(std::FILE* file, const std::string& path) {
    if (!platform::WriteAll(file, raw_.data(), raw_.size())) return false;
    path_ = path;
    return true;
}

bool CLoggerDatafile::SaveAs(const std::string& path) {
    if (!platform::WriteFileAtomically(path, raw_)) return false;
    path_ = path;
    return true;
}

bool CLoggerDatafile::ReadRawFile(std::FILE* file) { return platform::ReadToEnd(file, raw_); }

bool CLoggerDatafile::ReadRawPath(const std::string& path) {
    return platform::ReadWholeFile(path, raw_);
}

bool CLoggerDatafile::LoadFile(std::FILE* file) { return ReadRawFile(file) && Parse(); }

bool CLoggerDatafile::LoadPath(const std::string& path) { return ReadRawPath(path) && Parse(); }

bool CLoggerDatafile::OpenFile(std::FILE* file, const std::string& path) {
    Clear();
    if (!LoadFile(file)) {
        Clear();
        return false;
    }
    path_ = path;
    return true;
}

bool CLoggerDatafile::OpenPath(const std::string& path) {
    Clear();
    if (!LoadPath(path)) {
        Clear();
        return false;
    }
    // Set last, because Clear empties it and loading does not fill it.
    path_ = path;
    return true;
}

}  // namespace pallix
