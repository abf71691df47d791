// The four-port multichannel logger (type 8): its launch choices (description, interval,
// wrap-around, a delayed start at a date and time; the ports and sensors are chosen in
// the image itself), its launch around the multichannel launch dialog, its readout with
// the battery level in the status line, and on a fast link the readout of the eight
// deployments the logger keeps, newest first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/DeviceUi.h"
#include "devices/Interval.h"
#include "devices/Logger.h"
#include "devices/TimeStampLogger.h"
#include "platform/LocalTime.h"

namespace pallix {

class VexoPlusFile;
class VexoPlusIO;

// One present port as the launch dialogs list it.
struct CM41Channel {
    // The position of the port's sensor within its choice group.
    std::int32_t choice = 0;
    std::int32_t hasChoice = 0;
    std::int32_t logged = 0;
};

// What the launch dialog is filled with and, after Start, hands back. The ports logged
// and the sensors chosen are written into the image by the dialog itself.
class CM41LaunchChoices : public LaunchChoices {
  public:
    LaunchDialogKind GetLaunchDialog() const override { return LaunchDialogKind::kMultichannel; }

    // The deployment the launch starts.
    std::uint32_t deployment = 0;
    // What the interval combo box offers; a stored interval is appended.
    CStdIntervalArray intervals;
    // In half-seconds.
    double interval = 0;
    int wrapAround = 0;
    int delayedStart = 0;
    // The start is the date of one with the time of the other.
    LaunchDateTime startDate;
    LaunchDateTime startTime;
    // A fast link launches without wrap-around: the dialog offers none.
    bool fastLink = false;
};

class CM41 : public CLogger {
  public:
    // Kept between the launches of a multiple launch.
    class CM41LaunchParameters : public LaunchParametersOf<CM41LaunchParameters> {
      public:
        bool operator==(const CM41LaunchParameters&) const = default;

        // In half-seconds.
        double interval = 0;
        std::int32_t wrapAround = 0;
        std::int32_t delayedStart = 0;
        // The chosen start; 0 when the launch was not delayed.
        platform::CalTime startTime = 0;
    };

    // What the archive worker needs and leaves behind.
    class CReadoutArchiveThreadParam : public CThreadParam {
      public:
        // The code of each archive's header, readout and end of readout; 0 for one read.
        std::array<std::int32_t, 8> archiveResults{};
        // A failed connection, archive number or choice of archive, or 16 for a cancel.
        std::int32_t result = 0;
        // Takes the data file of archive i (0 the newest).
        std::function<void(int, std::unique_ptr<CLoggerDatafile>)> addDatafile;
        int port = 0;
        VexoPlusIO* link = nullptr;
    };

    // Seconds until the logger starts after the header is prepared, on a fast link and a
    // slow one; also the least time a delayed start must lie ahead.
    static constexpr int kFastAllowance = 3;
    static constexpr int kSlowAllowance = 7;
    static constexpr int kArchiveCount = 8;

    CM41();
    ~CM41() override;

    // The base connection; on success the link says whether it runs fast.
    bool Connect() override;
    // True when the readout ran, also when the user cancelled it (last error 16).
    bool Readout() override;
    // True when launched, or when the user cancelled the dialog (last error 16).
    bool LaunchEx(bool useStoredParameters) override;
    std::unique_ptr<CLaunchParameters> CloneLaunchParameters() const override;

    // Whether the last connection runs at a negotiated speed with block sums.
    virtual bool HasFastLink() const { return fastLink_; }
    // Reads the archived deployments into data files at their positions, newest first; a
    // failed archive leaves an empty place. True when the worker ran to its end or was
    // cancelled (last error 16); false on a failure, and without a fast link.
    virtual bool ReadoutArchive();
    bool KeepsArchives() const override { return true; }
    // ReadoutArchive; without a fast link the archives cannot be reached.
    ArchiveReadout ReadArchives() override;

    // The dialog's choices for this logger: the stored parameters where they apply, the
    // image's header for the rest.
    CM41LaunchChoices MakeChoices(VexoPlusFile& image, bool useStoredParameters);
    // Keeps the choices for a multiple launch and writes them into the image.
    void ApplyChoices(const CM41LaunchChoices& choices, VexoPlusFile& image);

    // The archive worker for the progress dialog.
    static unsigned ArchiveReadoutProc(CThreadParam* param);

  private:
    VexoPlusIO* PlusLink() const;
    int LaunchAllowance() const { return fastLink_ ? kFastAllowance : kSlowAllowance; }
    // "Offloading... [Battery Status: %g%]", or "Offloading..." without an answer.
    std::string BatteryStatusLine();
    // Places archive i's data file at its position after the files there before the run.
    void PlaceArchive(int first, int i, std::unique_ptr<CLoggerDatafile> datafile);

    bool fastLink_ = false;
};

}  // namespace pallix
