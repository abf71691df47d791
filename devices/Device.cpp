/*
 * Drives the protocol link for its callers, turning the link's codes into true or false and
 * keeping the last one in errorCode_. The memory image has one holder at a time, moved by
 * InsertFile and ExtractFile. Connecting and header reads run inside the UI's wait, whereas a
 * readout runs through ReadoutProc, which leaves its code in the thread parameter instead.
 */
#include "devices/Device.h"

#include "devices/DeviceUi.h"
#include "devices/Transfer.h"

namespace pallix {

namespace {

// The worker's last step: its code first, then the done flag.
unsigned FinishReadout(CDevice::CReadoutThreadParam& param, int code) {
    param.readoutError = code;
    const int result = code == kDeviceOk ? 1 : 0;
    param.Finish(result);
    return static_cast<unsigned>(result);
}

}  // namespace

CDevice::CDevice() = default;

CDevice::~CDevice() {
    link_.reset();
    while (!datafiles_.empty()) datafiles_.pop_back();
}

std::vector<CLoggerDatafile*> CDevice::GetDatafiles() const {
    std::vector<CLoggerDatafile*> files;
    files.reserve(datafiles_.size());
    for (const auto& file : datafiles_) files.push_back(file.get());
    return files;
}

std::uint16_t CDevice::GetLoggerType() const { return link_ ? link_->GetLoggerType() : 0; }

bool CDevice::InsertFile() {
    if (!file_) return true;
    // Without a link the image stays held here.
    if (!link_) return false;
    // The link takes the image whatever it answers.
    errorCode_ = link_->InsertFile(std::move(file_));
    return errorCode_ == kDeviceOk;
}

bool CDevice::ExtractFile() {
    if (file_) return true;
    if (!link_) return false;
    file_ = link_->ExtractFile();
    return file_ != nullptr;
}

bool CDevice::GetHeaderBlock() {
    // Only a successful read sets the flag, so a failed one is tried again on the next call.
    if (headerRead_) return true;
    if (!link_) {
        headerRead_ = false;
        return false;
    }
    int code = kDeviceOk;
    CurrentDeviceUi().RunWhileWaiting([&] { code = link_->GetHeaderBlock(); });
    errorCode_ = code;
    headerRead_ = errorCode_ == kDeviceOk;
    return headerRead_;
}

bool CDevice::Connect() {
    if (!link_) return false;
    int code = kDeviceOk;
    CurrentDeviceUi().RunWhileWaiting([&] {
        code = link_->Connect();
        // The second attempt's code replaces the first, so that is the one reported.
        if (code != kDeviceOk) code = link_->Connect();
    });
    errorCode_ = code;
    if (code != kDeviceOk) link_->ReleasePort();
    return code == kDeviceOk;
}

bool CDevice::Disconnect(bool stop) {
    if (!link_) return true;
    // The link's code is dropped: the port is freed even when the logger could not be put to
    // sleep.
    if (stop) link_->Disconnect();
    link_->ReleasePort();
    CurrentDeviceUi().RunDisconnectReminder();
    return true;
}

void CDevice::AddDatafile(std::unique_ptr<CLoggerDatafile> datafile) {
    datafiles_.push_back(std::move(datafile));
}

unsigned ReadoutProc(CThreadParam* threadParam) {
    // The caller must pass a CReadoutThreadParam with its link set, as neither is checked.
    auto& param = static_cast<CDevice::CReadoutThreadParam&>(*threadParam);
    return FinishReadout(param, RunTransfer(*param.link, TransferKind::kReadout, 0, param));
}

}  // namespace pallix
