// "Launch" for the four-port multichannel logger: description, interval with the duration
// it gives, wrap-around, a delayed start, the measurements the logged ports will record
// with a live reading of each, the battery gauge and the logged channels; and "Channels",
// where the user chooses which ports are logged and which sensor each selectable port
// takes. Port and sensor choices go into the image when the channel dialog is applied;
// everything else goes back through the launch record. The data exchange and the timer's
// tick are public, so that they run without the windows being shown.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/VexoPlusFile.h"
#include "devices/Interval.h"
#include "devices/M41.h"
#include "devices/ui/LaunchDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pallix {

class CDelayDateTimeCtrl;
class CGaugeCtrl;
class CListBoxCtrl;
class CLogger;
class LoggerFile;
class VexoPlusFile;

// "You must enable at least one channel."
inline constexpr char kEnableOneChannel[] = "You must enable at least one channel.";

class CChannelsDlg : public QDialog {
    Q_OBJECT
  public:
    enum : int {
        kIdMaxPoints = 11038,
        kIdFirstCheck = 11039,
        kIdFirstDescription = 11043,
        kIdFirstSensor = 11047,
        kIdApply = 1,
        kIdCancel = 2,
    };
    static constexpr int kRows = VexoPlusFile::kPortCount;

    // The image is not owned; without one the dialog ends as cancelled.
    explicit CChannelsDlg(VexoPlusFile* image, QWidget* parent = nullptr);
    ~CChannelsDlg() override;

    // Prepares and runs the dialog: QDialog::Accepted after "&Apply".
    int DoModal();
    // Fills the rows of the present ports; false without an image.
    bool OnInitDialog();
    // "%d" of the capacity at one byte per logged entry.
    void ShowMaxPoints();

    // What the user does; row k is entry k of the channel list.
    void OnCheck(int row);
    void OnSelChangeSensor(int row);
    void OnOK();

    // One entry per present port, at the port's position among them; filled and read
    // back by the launch dialog.
    std::vector<CM41Channel> m_Channels;

  private:
    VexoPlusFile* image_;
    std::array<QCheckBox*, kRows> checks_{};
    std::array<QLabel*, kRows> descriptions_{};
    std::array<QComboBox*, kRows> sensors_{};
    QLabel* maxPoints_;
};

class CM41LaunchDlg : public CLaunchDlg {
    Q_OBJECT
  public:
    using Image = VexoPlusFile;
    using Choices = CM41LaunchChoices;

    enum : int {
        kIdModelName = 11035,
        kIdSerialNumber = 11015,
        kIdDateTime = 11036,
        kIdDeployment = 11013,
        kIdDescription = 11017,
        kIdInterval = 11019,
        kIdMeasurements = 11021,
        kIdBattery = 10205,
        kIdOptionsGroup = 11052,
        kIdWrap = 11023,
        kIdDelayedStart = 11025,
        kIdStartDate = 1051,
        kIdStartTime = 1052,
        kIdChannelLabel = 11037,
        kIdChannels = 11026,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
    };
    // The columns of the measurement list.
    enum : int { kColMeasurement = 0, kColChannels = 1, kColUnit = 2, kColReading = 3 };
    static constexpr int kTimerId = 7242;
    static constexpr std::uint16_t kNoMeasurement = 0xFFFF;

    static constexpr const char* kChannelsKey = "M41EnblDisblChan";
    static constexpr const char* kChannelsHint =
        "Did You Know?  You can use the \"Enable/Disable Channels\" button to change the types "
        "of measurement that will be recorded.";
    static constexpr const char* kChangeChannelsQuestion =
        "The measurement list is based upon the current channel settings, and will be "
        "available upon readout.\nIf you don't see your desired measurment in the list, open "
        "the \"Enable/Disable Channels\" dialog to change it.\n\nWould you like to change them "
        "now?";

    // device and image are not owned; without an image the dialog ends as cancelled, and
    // without the device's link there is no reading.
    CM41LaunchDlg(CLogger* device, VexoPlusFile* image, QWidget* parent = nullptr,
                  DeviceDlgServices services = {});
    ~CM41LaunchDlg() override;

    void SetChoices(const CM41LaunchChoices& choices);
    void GetChoices(CM41LaunchChoices& choices) const;

    // Fills the controls and the lists, polls once and starts the timer; false when the
    // dialog ended already (no image).
    bool OnInitDialog() override;
    bool UpdateData(bool saveAndValidate) override;
    // Asks the logger for its inputs and shows each listed measurement's value and the
    // battery.
    void PollLogger() override;
    // The channel list from the image's present ports.
    void LoadChannels();
    // The positions of the logged entries: "1, 2, 4".
    void ShowChannelLabel();
    void FillIntervalCombo();
    // One row per measurement the logged ports give, then a reading poll.
    void FillMeasurementList();

    // What the user does.
    void OnDelayedStart();
    void OnSelChangeInterval();
    void OnChannels();
    void OnListClick();
    void OnListDblClick();

    // The "Channels" text of a measurement: the position of each port it reads, "*" in
    // front of a port with a sensor choice.
    static std::string ChannelText(const VexoPlusFile& image, int measurement);
    // Whether the list shows the measurement: available, selected, and reading no port
    // whose entry in the channel list is off.
    bool IsListed(int measurement) const;

    CListBoxCtrl* GetMeasurementList() const { return list_; }
    CGaugeCtrl* GetGauge() const { return gauge_; }

    // The dialog's own data, beside the title's.
    CStdIntervalArray m_Intervals;
    std::uint32_t m_Deployment = 0;
    int m_WrapAround = 0;
    int m_DelayedStart = 0;
    int m_IntervalIndex = -1;
    LaunchDateTime m_StartDate;
    LaunchDateTime m_StartTime;
    // In half-seconds.
    double m_Interval = 0;
    bool m_FastLink = false;
    // One entry per present port, at the port's position among them.
    std::vector<CM41Channel> m_Channels;
    std::uint16_t m_BatteryMeasurement = kNoMeasurement;

  protected:
    // A delayed start between now and 97 days on, a measurement in the list, and the hint
    // about the channels answered; false with the message shown.
    bool CheckChoices() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The rows alone, without the poll.
    void FillMeasurementRows();
    std::uint32_t Capacity() const;

    VexoPlusFile* image_;

    QLineEdit* deployment_;
    QComboBox* interval_;
    CListBoxCtrl* list_;
    CGaugeCtrl* gauge_;
    QCheckBox* wrap_;
    QCheckBox* delayedStart_;
    CDelayDateTimeCtrl* startDate_;
    CDelayDateTimeCtrl* startTime_;
    QLabel* channelLabel_;
    QLabel* channelCaption_;
    QPushButton* channelsButton_;
};

}  // namespace pallix
