#include "devices/M41.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "datamodel/VexoPlusFile.h"
#include "devices/Transfer.h"
#include "devices/VexoPlusIO.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"

namespace pallix {

namespace {

constexpr std::uint64_t kStatusPause = 1000;
// The start delay field holds 24 bits of half-seconds.
constexpr platform::CalTime kLongestDelay = 0xFFFFFF;
// The interval field holds 16 bits of half-seconds.
constexpr double kLargestInterval = 0xFFFF;
constexpr char kOffloadTitle[] = "Offload";
constexpr char kOffloadStatus[] = "Offloading...";

// "Connected to %s #%d on Port: %d"
std::string ConnectedText(const std::string& name, std::uint32_t serial, int port) {
    return "Connected to " + name + " #" + std::to_string(serial) +
           " on Port: " + std::to_string(port);
}

// "Offloading Archive: %d of %d"
std::string ArchiveStatus(int archive) {
    return "Offloading Archive: " + std::to_string(archive) + " of " +
           std::to_string(CM41::kArchiveCount);
}

unsigned FinishArchives(CM41::CReadoutArchiveThreadParam& param, int result) {
    param.Finish(result);
    return static_cast<unsigned>(result);
}

// One archive's readout runs the shared transfer loop; the Cancel button stays with the
// whole run, so the loop's own enabling and disabling of it is kept from the dialog.
class ArchiveProgress final : public ThreadProgress {
  public:
    explicit ArchiveProgress(ThreadProgress& dialog) : dialog_(dialog) {}
    void SetProgressRange(int low, int high) override { dialog_.SetProgressRange(low, high); }
    void SetProgressPos(int position) override { dialog_.SetProgressPos(position); }
    void EnableCancel() override {}
    void DisableCancel() override {}
    void SetStatusText(const std::string& text) override { dialog_.SetStatusText(text); }

  private:
    ThreadProgress& dialog_;
};

class ArchiveTransferParam final : public CThreadParam {
  public:
    explicit ArchiveTransferParam(CThreadParam& run) : run_(run) {
        if (ThreadProgress* dialog = run.GetDialog()) progress_.emplace(*dialog);
    }
    bool IsCancelRequested() const override { return run_.IsCancelRequested(); }
    ThreadProgress* GetDialog() const override { return progress_ ? &*progress_ : nullptr; }

  private:
    CThreadParam& run_;
    mutable std::optional<ArchiveProgress> progress_;
};

}  // namespace

CM41::CM41() : CLogger(std::make_unique<CM41LaunchParameters>()) {}

CM41::~CM41() = default;

std::unique_ptr<CLogger::CLaunchParameters> CM41::CloneLaunchParameters() const {
    return CM41LaunchParameters::CopyOf(GetLaunchParameters());
}

VexoPlusIO* CM41::PlusLink() const { return dynamic_cast<VexoPlusIO*>(GetIO()); }

bool CM41::Connect() {
    if (!CDevice::Connect()) return false;
    const VexoPlusIO* link = PlusLink();
    fastLink_ = link && !link->IsSlowLink();
    return true;
}

bool CM41::LaunchEx(bool useStoredParameters) {
    auto* image = OpenForLaunchAs<VexoPlusFile>();
    if (!image) return false;

    // A logger that logs no port would log nothing: the first present one is offered.
    if (image->GetRecordLength() == 0 && image->GetChannelSlotCount() > 0) {
        const int port = image->GetPresentPortByIndex(0);
        if (port < VexoPlusFile::kPortCount) image->SetPortLogged(port, true);
    }
    CM41LaunchChoices choices = MakeChoices(*image, useStoredParameters);
    if (!AskLaunchChoices(*image, choices)) return CancelLaunch();
    ApplyChoices(choices, *image);
    if (VexoPlusIO* link = PlusLink()) link->SetNow([this] { return Now(); });
    return WriteLaunch(LaunchAllowance());
}

CM41LaunchChoices CM41::MakeChoices(VexoPlusFile& image, bool useStoredParameters) {
    CM41LaunchChoices choices;
    const auto* parameters = dynamic_cast<const CM41LaunchParameters*>(GetLaunchParameters());
    MakeTitleChoices(image, parameters, choices);
    choices.deployment = std::uint32_t{image.GetDeployment()} + 1;
    choices.fastLink = fastLink_;
    choices.startDate = choices.startTime = LaunchDateTime::FromTime(Now());
    // A stored interval under one half-second is what a multiple launch keeps when its
    // first dialog was cancelled: no choice at all, so the logger's own settings apply.
    if (parameters && useStoredParameters && parameters->interval >= 1) {
        // Offered even when it is a standard one, so that a custom interval is there too.
        choices.intervals.Add(CInterval(parameters->interval, 0, 0, 0, 0));
        choices.interval = parameters->interval;
        choices.wrapAround = fastLink_ ? 0 : parameters->wrapAround;
        choices.delayedStart = parameters->delayedStart;
        if (parameters->startTime != 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(parameters->startTime);
    } else {
        choices.interval = image.GetInterval();
        choices.wrapAround = !fastLink_ && image.IsWrapEnabled() ? 1 : 0;
        choices.delayedStart = image.GetStartDelay() != 0 ? 1 : 0;
        if (image.GetLaunchTime() >= 0)
            choices.startDate = choices.startTime = LaunchDateTime::FromTime(image.GetLaunchTime());
    }
    return choices;
}

void CM41::ApplyChoices(const CM41LaunchChoices& choices, VexoPlusFile& image) {
    const bool delayed = choices.delayedStart != 0;
    const platform::CalTime start =
        delayed ? CTimeStampLogger::ChosenStart(choices.startDate, choices.startTime) : 0;
    if (auto* parameters = dynamic_cast<CM41LaunchParameters*>(GetLaunchParameters())) {
        parameters->description = choices.description;
        parameters->interval = choices.interval;
        // A fast link offered no wrap-around; the choice kept from before stays.
        if (!fastLink_) parameters->wrapAround = choices.wrapAround;
        parameters->delayedStart = choices.delayedStart;
        parameters->startTime = start;
    }
    image.SetDescription(choices.description.c_str());
    double halfSeconds = std::trunc(choices.interval);
    if (!(halfSeconds >= 0)) halfSeconds = 0;
    image.SetInterval(static_cast<std::uint16_t>(std::min(halfSeconds, kLargestInterval)));
    image.SetWrapEnabled(!fastLink_ && choices.wrapAround != 0);

    // A start closer than the logger's own start after the launch is no delay at all.
    // The delay is measured from now as real time, so that one across a daylight-saving
    // change is right.
    const platform::CalTime earliest = Now() + LaunchAllowance();
    if (!delayed || start <= earliest) {
        image.SetStartDelay(0);
        return;
    }
    image.SetLaunchTime(start);
    image.SetStartDelay(
        static_cast<std::uint32_t>(std::min(2 * (start - earliest), kLongestDelay)));
}

std::string CM41::BatteryStatusLine() {
    VexoPlusIO* link = PlusLink();
    auto* image = dynamic_cast<VexoPlusFile*>(GetFile());
    if (!link || !image) return kOffloadStatus;
    VexoPlusFile::SlotBytes status{};
    // The first request only primes the logger; the second one's answer counts.
    link->GetStatus(status);
    platform::CurrentClock().SleepMs(kStatusPause);
    std::string line = kOffloadStatus;
    // The last measurement is the internal battery channel.
    const int battery = image->GetMeasurementCount() - 1;
    if (link->GetStatus(status) == kDeviceOk && battery >= 0) {
        const float level =
            image->IsMeasurementAvailable(battery) ? 0.0f : image->ConvertInputs(battery, status);
        if (!std::isnan(level))
            line = "Offloading... [Battery Status: " + platform::GeneralText(level) + "%]";
    }
    platform::CurrentClock().SleepMs(kStatusPause);
    link->Settle();
    return line;
}

bool CM41::Readout() {
    return RunReadout([this] { return BatteryStatusLine(); });
}

void CM41::PlaceArchive(int first, int i, std::unique_ptr<CLoggerDatafile> datafile) {
    while (GetDatafileCount() < first + i) AddDatafile(nullptr);
    AddDatafile(std::move(datafile));
}

bool CM41::ReadoutArchive() {
    if (!Connect()) return false;
    if (!fastLink_) {
        Disconnect(true);
        return false;
    }
    if (!GetHeaderBlock()) {
        Disconnect(true);
        return false;
    }
    if (!ExtractFile()) {
        ClearHeaderFlag();
        Disconnect(true);
        return false;
    }

    CReadoutArchiveThreadParam param;
    param.link = PlusLink();
    param.port = GetIO()->GetPort();
    param.result = kDeviceOk;
    const int first = GetDatafileCount();
    param.addDatafile = [this, first](int i, std::unique_ptr<CLoggerDatafile> datafile) {
        PlaceArchive(first, i, std::move(datafile));
    };
    ThreadDlgTexts texts;
    texts.title = kOffloadTitle;
    texts.description = ConnectedText(GetName(), GetFile()->GetSerialNumber(), param.port);
    texts.status = kOffloadStatus;

    // The worker connects for every archive by itself.
    InsertFile();
    ClearHeaderFlag();
    GetIO()->Disconnect();
    DeviceUi& ui = CurrentDeviceUi();
    ui.CloseConnectProgressDlg();
    if (ui.RunThreadDlg(ArchiveReadoutProc, param, true, texts) != kThreadDlgOk) {
        SetErrorCode(kUserCancelled);
        ClearHeaderFlag();
        Disconnect(true);
        return true;
    }
    SetErrorCode(param.result);
    if (param.result != kDeviceOk) {
        // The port is free again for the next command; nothing more goes on the wire.
        GetIO()->ReleasePort();
        return false;
    }
    Disconnect(true);
    return true;
}

ArchiveReadout CM41::ReadArchives() {
    if (ReadoutArchive()) return ArchiveReadout::kRead;
    return HasFastLink() ? ArchiveReadout::kFailed : ArchiveReadout::kUnreachable;
}

unsigned CM41::ArchiveReadoutProc(CThreadParam* threadParam) {
    auto& param = static_cast<CReadoutArchiveThreadParam&>(*threadParam);
    VexoPlusIO& link = *param.link;
    ThreadProgress* dialog = param.GetDialog();
    if (dialog) {
        dialog->SetProgressRange(0, 100);
        dialog->EnableCancel();
    }
    const auto stop = [&param](int code) {
        param.result = code;
        return FinishArchives(param, 0);
    };

    std::uint8_t archive = 0;
    for (int i = 0; i < kArchiveCount; ++i) {
        if (dialog) {
            dialog->SetStatusText(ArchiveStatus(i + 1));
            dialog->SetProgressPos(0);
        }
        // Each archive's readout ends with the logger asleep: it is woken again.
        if (const int code = link.Connect(); code != kDeviceOk) return stop(code);
        if (i == 0) {
            if (const int code = link.GetArchiveNumber(archive); code != kDeviceOk)
                return stop(code);
        }
        if (const int code = link.SelectArchive(archive); code != kDeviceOk) return stop(code);

        int code = link.GetHeaderBlock();
        if (code == kDeviceOk) {
            ArchiveTransferParam transfer(param);
            code = RunTransfer(link, TransferKind::kReadout, 0, transfer);
        }
        param.archiveResults[static_cast<std::size_t>(i)] = code;
        if (code == kUserCancelled || param.IsCancelRequested()) return stop(kUserCancelled);
        // A failed archive leaves the logger awake at the speed agreed on, where the next
        // wake-up at 1200 baud would not reach it: it is sent to sleep first.
        if (code != kDeviceOk) link.Disconnect();
        if (dialog) dialog->SetProgressPos(100);
        if (code == kDeviceOk) {
            std::unique_ptr<LoggerFile> image = link.ExtractFile();
            try {
                param.addDatafile(i, std::make_unique<CLoggerDatafile>(image.get()));
            } catch (const CDfException&) {
                // The archive is lost, the run goes on.
                param.archiveResults[static_cast<std::size_t>(i)] = kDatafileCorrupt;
            }
            link.InsertFile(std::move(image));
        }
        // Newest first, backwards around the ring of eight; a failed archive is passed
        // over like a read one.
        archive = archive == 0 ? kArchiveCount - 1 : archive - 1;
    }
    if (dialog) dialog->DisableCancel();
    if (param.IsCancelRequested()) return stop(kUserCancelled);
    return FinishArchives(param, 1);
}

}  // namespace pallix
