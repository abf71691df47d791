// What both applets' "Logger Status" windows share: the serial number and description
// line, the "Time Format", "Memory", "Battery", "Current Date/Time" and "Header Times"
// groups, the once-a-second timer, Esc, the clocks' and memory's display and the counting
// of failed reads in the lost-communications window. Each applet lays the groups out with
// its own and refreshes from its own session.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <cstdint>
#include <string>

#include "applets/common/ui/LostCommunicationsForm.h"
#include "platform/LocalTime.h"

namespace pallix::applets {

class TStatusFormBase : public QDialog {
    Q_OBJECT

  public:
    // Runs at every show.
    virtual void FormShow() = 0;

    // The clocks' display: the system's short date and long time, strftime notation.
    std::string DateTimeFormat = "%#m/%#d/%Y %#I:%M:%S %p";

    QLabel* SerialNumberLabel;
    QLabel* DescriptionLabel;
    QRadioButton* LocalTimeRadioButton;
    QRadioButton* UTCRadioButton;
    QLabel* WrapEnabledLabel;
    QLabel* NumberOfWrapsLabel;
    QLabel* MemoryUsedLabel;
    QLabel* MemoryRemainingLabel;
    QLabel* PercentUsedLabel;
    QLabel* SampleIntervalLabel;
    QProgressBar* BatteryGauge;
    QLabel* HostTimeLabel;
    QLabel* LoggerTimeLabel;
    QLabel* TimeDifferenceLabel;
    QLabel* LoadTimeLabel;
    QLabel* LaunchTimeLabel;
    QLabel* LoggingTimeLabel;
    QLabel* TimeZoneOffsetLabel;
    QTimer Timer1;

  protected:
    // lost: the lost-communications window, not owned.
    TStatusFormBase(TLostCommunicationsDisplay& lost, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // Esc closes with 2.
    void keyPressEvent(QKeyEvent* event) override;

    // Whether the link's last transaction ended on the user's abort.
    virtual bool Aborted() = 0;
    // A read failed: counted unless the user aborted.
    void CountFailure();
    // The launch's times (logger seconds) in the zone chosen, and the offset it stored.
    void ShowLaunchTimes(std::uint32_t load, std::uint32_t launch, std::uint32_t start,
                         int offsetMinutes);
    void ShowHostTime(platform::CalTime now);
    // The logger's clock (logger seconds), and the host's time now less it in seconds.
    void ShowLoggerClock(platform::CalTime hostNow, std::uint32_t loggerClock);
    // The bits written since the data start out of the free bits.
    void ShowMemoryUsage(std::int64_t usedBits, std::int64_t freeBits, int bitsPerSample);
    // The wrap counter's two bytes, big-endian.
    void ShowWraps(const std::string& counter);

    QHBoxLayout* TopLine;
    QGroupBox* TimeFormatGroup;
    QGroupBox* MemoryGroup;
    // Its grid holds "Empty", the gauge and "Full" in its first row.
    QGroupBox* BatteryGroup;
    QGroupBox* ClocksGroup;
    QGroupBox* HeaderTimesGroup;
    TLostCommunicationsDisplay& lost_;
};

}  // namespace pallix::applets
