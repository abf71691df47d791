// The transfer devices, which collect data files from loggers in the field: the Vexo
// Ferrix and the Optic Ferrix. Their readout turns every logger memory the device holds
// into a data file carrying the device's serial number; their launch sets the device's
// clock to the PC's and reports how far off it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/Device.h"
#include "platform/LocalTime.h"

namespace pallix {

class FerrixFile;

class CFerrix : public CDevice {
  public:
    bool HoldsManyLoggers() const override { return true; }
    // Ends the conversation and frees the port first.
    ~CFerrix() override;

    bool Launch() override = 0;
    bool Readout() override = 0;
    // Nothing: between the readout and the launch that follows it the device stays awake.
    bool Disconnect(bool stop) override { return true; }
    // The device's goodbye, the port freed and the unplug reminder.
    virtual bool Close();

    // The stored files the last readout could not make data files of, each named by its
    // place and its logger's serial number; the readout has shown them in a warning.
    const std::vector<std::string>& GetSkippedFiles() const { return skippedFiles_; }

  protected:
    CFerrix();

    struct OffloadTexts {
        // The progress dialog's title, whether the image is at hand or not.
        const char* title;
        // The description when it is not.
        std::string fallbackDescription;
    };

    // The readout behind the progress dialog, once connected and the header read: true
    // when it ran (also when cancelled, last error 16), each stored file a data file.
    bool RunReadout(const OffloadTexts& texts);
    // The report of a launch whose image is held: done, the clock's distance, when it was
    // set, and, for a battery level given, the level.
    std::string LaunchReport(const FerrixFile& image, const int* batteryLevel) const;
    // Writes the held image back and sets the clock: true when the device took it. The
    // report, or the failure, is shown.
    bool WriteClock(std::string report, std::uint32_t serial);

  private:
    void WrapStoredFiles(FerrixFile& image);

    std::vector<std::string> skippedFiles_;
};

// Types 9 and 10, found by the device factory.
class CVexoFerrix : public CFerrix {
  public:
    // Below this battery level the launch warns, or below kLowBatteryAfterReadout with the
    // battery flag set.
    static constexpr int kLowBattery = 85;
    static constexpr int kLowBatteryAfterReadout = 50;

    CVexoFerrix();
    ~CVexoFerrix() override;

    bool Launch() override;
    bool Readout() override;

    std::int32_t GetBatteryFlag() const { return batteryFlag_; }
    // Set before the launch that follows a readout: the battery warning comes later then.
    void SetBatteryFlag(std::int32_t flag) { batteryFlag_ = flag; }
    bool SetLaunchFollowsReadout(bool follows) override {
        SetBatteryFlag(follows ? 1 : 0);
        return true;
    }

  private:
    std::int32_t batteryFlag_ = 0;
};

// Found by ConnectOpticFerrix once the user pressed its button; already connected.
class COpticFerrix : public CFerrix {
  public:
    COpticFerrix();
    ~COpticFerrix() override;

    bool Launch() override;
    bool Readout() override;
};

}  // namespace pallix
