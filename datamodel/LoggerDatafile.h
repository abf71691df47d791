// One data file: the memory image of one logger deployment exactly as it was read,
// recognised and parsed into its family's image. A .dtf file is these bytes and
// nothing else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LoggerFile.h"

namespace pallix {

class CReadoutJotbook;
struct LoggerFamily;

// Thrown when a data file cannot be built from an image or a path.
class CDfException : public std::exception {
  public:
    const char* what() const noexcept override { return "Failure initializing datafile object!"; }
};

class CLoggerDatafile {
  public:
    CLoggerDatafile();
    // Wraps a received image; throws CDfException when it cannot be parsed.
    explicit CLoggerDatafile(const LoggerFile* image);
    // Opens a data file; throws CDfException when it cannot be read or parsed.
    explicit CLoggerDatafile(const std::string& path);
    virtual ~CLoggerDatafile();
    CLoggerDatafile(const CLoggerDatafile&) = delete;
    CLoggerDatafile& operator=(const CLoggerDatafile&) = delete;

    const std::string& GetPathName() const { return path_; }
    const std::vector<std::uint8_t>& GetRawBytes() const { return raw_; }
    LoggerFile* GetLoggerFile() const { return image_.get(); }
    // The family label ("Vexo", "Lurkit", ...), empty until parsed.
    const std::string& GetModelName() const { return modelName_; }

    bool SetFromLoggerFile(const LoggerFile* image);
    bool SetFromBytes(const std::vector<std::uint8_t>& bytes);
    bool IsParsed() const { return parsed_; }
    void SetCarrierSerial(std::int32_t serial) { carrierSerial_ = serial; }
    void SetDeployment(std::int32_t deployment) { deployment_ = deployment; }
    std::int32_t GetCarrierSerial() const { return carrierSerial_; }
    std::int32_t GetDeployment() const { return deployment_; }
    std::uint32_t GetUserValue() const { return userValue_; }
    void SetUserValue(std::uint32_t value) { userValue_ = value; }
    // Fills the readout-log record from the parsed file; an unparsed file, or one
    // whose sample times are negative, gives an empty record and counts as not parsed.
    CReadoutJotbook& FillReadoutRecord(CReadoutJotbook& record, bool useFileDate);
    int GetParseError() const { return parseError_; }

    // Writes the raw bytes to an open file; false on a short write.
    bool WriteToFile(std::FILE* file, const std::string& path);
    // Saves the raw bytes under path without ever leaving a partial file there.
    bool SaveAs(const std::string& path);
    // Saves under a name nobody uses yet; taken is set when the name exists.
    bool SaveAsNew(const std::string& path, bool* taken);
    void Clear();
    bool OpenFile(std::FILE* file, const std::string& path);
    bool OpenPath(const std::string& path);
    bool LoadFile(std::FILE* file);
    bool LoadPath(const std::string& path);
    bool ReadRawFile(std::FILE* file);
    bool ReadRawPath(const std::string& path);
    // Recognises the family of the raw bytes and parses them into its image.
    bool Parse();

    // The family the bytes belong to, null when none: a family's magic first, then the
    // type byte. A family may be recognised and still have no image built.
    static const LoggerFamily* Recognize(const std::vector<std::uint8_t>& bytes);

  private:
    std::uint32_t userValue_ = 0;
    std::string modelName_;
    std::int32_t carrierSerial_ = -1;
    std::int32_t deployment_ = -1;
    std::unique_ptr<LoggerFile> image_;
    std::vector<std::uint8_t> raw_;
    std::string path_;
    bool parsed_ = false;
    int parseError_ = 0;
};

}  // namespace pallix
