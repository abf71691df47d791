/*
 * Looks after what the links have in common: ownership of port and image, and the byte counts
 * behind the progress figure.
 */
#include "devices/LoggerIO.h"

#include "devices/RS232Port.h"

namespace pallix {

LoggerIO::LoggerIO(std::unique_ptr<IOPort> port)
    : port_(port ? std::move(port) : RS232Port::Create()) {}

LoggerIO::~LoggerIO() = default;

std::unique_ptr<LoggerFile> LoggerIO::ExtractFile() { return std::move(image_); }

int LoggerIO::InsertFile(std::unique_ptr<LoggerFile> image) {
    image_ = std::move(image);
    // Passing null drops the held image but keeps the type and model codes of the last one.
    if (image_) {
        typeCode_ = image_->GetLoggerType();
        modelCode_ = image_->GetVersion();
    }
    return kDeviceOk;
}

int LoggerIO::SetPort(int port) {
    portNumber_ = port;
    return kDeviceOk;
}

void LoggerIO::ReleasePort() {
    if (port_->IsOpen()) port_->Close();
}

int LoggerIO::ReleasePortOnFailure(int code) {
    if (code != kDeviceOk) ReleasePort();
    return code;
}

double LoggerIO::GetPercentDone() const {
    // Avoids a division by zero; with 200 bytes in all and 50 left the result is 75.
    if (bytesTotal_ == 0) return 100.0;
    return static_cast<double>(bytesTotal_ - bytesLeft_) * 100.0 / bytesTotal_;
}

}  // namespace pallix
