#include "devices/Device.h"

#include "devices/DeviceUi.h"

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
    while (!datafileStack_.empty()) datafileStack_.pop_front();
    datafiles_.clear();
}

std::uint16_t CDevice::GetLoggerType() const { return link_ ? link_->GetLoggerType() : 0; }

bool CDevice::InsertFile() {
    if (!file_) return true;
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
    if (headerRead_) return true;
    if (!link_) {
        headerRead_ = false;
        return false;
    }
    errorCode_ = link_->GetHeaderBlock();
    headerRead_ = errorCode_ == kDeviceOk;
    return headerRead_;
}

bool CDevice::Connect() {
    if (!link_) return false;
    errorCode_ = link_->Connect();
    if (errorCode_ != kDeviceOk) errorCode_ = link_->Connect();
    return errorCode_ == kDeviceOk;
}

bool CDevice::Disconnect(bool stop) {
    if (!link_) return true;
    if (stop) link_->Disconnect();
    CurrentDeviceUi().RunDisconnectReminder();
    return true;
}

void CDevice::AddDatafile(std::unique_ptr<CLoggerDatafile> datafile) {
    datafiles_.push_back(datafile.get());
    datafileStack_.push_front(std::move(datafile));
}

unsigned ReadoutProc(CThreadParam* threadParam) {
    auto& param = static_cast<CDevice::CReadoutThreadParam&>(*threadParam);
    LoggerIO& link = *param.link;
    ThreadProgress* dialog = param.GetDialog();

    if (const int code = link.BeginReadout(); code != kDeviceOk) return FinishReadout(param, code);
    const std::uint32_t total = link.GetBytesLeft();
    if (dialog) {
        dialog->SetProgressRange(0, 100);
        dialog->EnableCancel();
    }
    for (std::uint32_t left = total; left > 0;) {
        if (param.IsCancelRequested()) return FinishReadout(param, kUserCancelled);
        if (const int code = link.ReadoutNext(); code != kDeviceOk)
            return FinishReadout(param, code);
        left = link.GetBytesLeft();
        if (dialog) dialog->SetProgressPos(TransferPercent(total, left));
    }
    if (dialog) dialog->DisableCancel();
    if (param.IsCancelRequested()) return FinishReadout(param, kUserCancelled);
    return FinishReadout(param, link.EndReadout());
}

}  // namespace pallix
