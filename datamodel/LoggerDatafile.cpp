/*
 * Keeps a logger's raw bytes next to the image parsed from them. Bytes come in from another image,
 * a byte vector, an open file or a path; Parse then asks Recognize for the family row, makes that
 * family's image and lets it check a copy. The Open and Set calls end cleared when parsing fails,
 * while the Load and Read calls leave the other members as they were. Saving writes the raw bytes
 * back, and the readout record can be filled only after a successful parse.
 */
#include "datamodel/LoggerDatafile.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "datamodel/LoggerFamilies.h"
#include "datamodel/ReadoutJotbook.h"
#include "platform/FileIO.h"

namespace pallix {

CLoggerDatafile::CLoggerDatafile() = default;

CLoggerDatafile::CLoggerDatafile(const LoggerFile* image) {
    if (!SetFromLoggerFile(image)) throw CDfException();
}

CLoggerDatafile::CLoggerDatafile(const std::string& path) {
    if (!OpenPath(path)) throw CDfException();
}

CLoggerDatafile::~CLoggerDatafile() = default;

// The parse error is left alone, so GetParseError still gives the code after a failed open has
// cleared the rest. The carrier serial and deployment also stay.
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
    // Only the bytes the image claims are taken, and not more than it holds: a 32768-byte buffer
    // with an image length of 500 gives 500 bytes.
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

const LoggerFamily* CLoggerDatafile::Recognize(const std::vector<std::uint8_t>& bytes) {
    // A magic outranks the type byte: byte 7 of a tagged header is no type code.
    for (const LoggerFamily& family : AllLoggerFamilies()) {
        const std::string_view magic = family.fileMagic;
        // An empty magic would compare equal to the start of any file, so rows without one are
        // skipped. The size check keeps std::equal from reading past a short file.
        if (!magic.empty() && bytes.size() >= magic.size() &&
            std::equal(magic.begin(), magic.end(), bytes.begin()))
            return &family;
    }
    if (bytes.size() < 8) return nullptr;
    const LoggerFamily* family = FindLoggerFamily(bytes[7]);
    // A known type code is not enough: the transfer rows and the tagged row leave fileByTypeByte
    // false, so their codes in byte 7 give null here.
    return family && family->fileByTypeByte ? family : nullptr;
}

bool CLoggerDatafile::Parse() {
    parsed_ = false;
    if (raw_.empty()) return false;
    // The previous image goes first, so a parse that fails leaves no image of older bytes behind.
    image_.reset();
    const LoggerFamily* family = Recognize(raw_);
    std::unique_ptr<LoggerFile> image = family && family->makeImage ? family->makeImage() : nullptr;
    if (!image) {
        parseError_ = kUnsupportedModel;
        return false;
    }
    modelName_ = family->modelName;
    // The image parses its own copy, so the bytes saved are always the bytes read.
    std::vector<std::uint8_t> copy = raw_;
    if (const int code = image->ParseFileImage(copy); code != 0) {
        parseError_ = code;
        return false;
    }
    image_ = std::move(image);
    // This replaces a number given earlier through SetDeployment, so a caller's own number has to
    // be set after parsing. A family that keeps no count gives -1.
    deployment_ = image_->GetDeploymentNumber();
    parseError_ = 0;
    parsed_ = true;
    return true;
}

CReadoutJotbook& CLoggerDatafile::FillReadoutRecord(CReadoutJotbook& record, bool useFileDate) {
    // Resetting the record up front makes each early return hand back an empty one.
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
    // One negative end is enough. Clearing parsed_ makes later calls return an empty record too,
    // although image_ is still there.
    if (first < 0 || last < 0) {
        parsed_ = false;
        return record;
    }
    // The file's modification time is used only when asked for and when stat succeeded; a file
    // without a path falls back to the current time.
    const CalTime saved =
        useFileDate && haveStatus ? static_cast<CalTime>(st.st_mtime) : platform::TimeNow();
    record = CReadoutJotbook(path_, image_->GetModelName(), image_->GetSerialNumber(), deployment_,
                             image_->GetDescription(), first, last, count, carrierSerial_, saved);
    return record;
}

bool CLoggerDatafile::WriteToFile(std::FILE* file, const std::string& path) {
    // The path changes only once the write has succeeded, so a failed save leaves the object tied
    // to its earlier file. Both save calls below keep the same order.
    if (!platform::WriteAll(file, raw_.data(), raw_.size())) return false;
    path_ = path;
    return true;
}

bool CLoggerDatafile::SaveAs(const std::string& path) {
    if (!platform::WriteFileAtomically(path, raw_)) return false;
    path_ = path;
    return true;
}

bool CLoggerDatafile::SaveAsNew(const std::string& path, bool* taken) {
    if (!platform::WriteNewFile(path, raw_.data(), raw_.size(), taken)) return false;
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
        // A failed load may already have stored raw bytes and a model name, since Parse sets the
        // name before the image accepts its bytes; this second Clear removes them.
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
    path_ = path;
    return true;
}

}  // namespace pallix
