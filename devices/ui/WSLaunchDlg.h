// "Launch" for the tagged-protocol logger with smart sensors on a bus: the logger's identity
// from its tagged header, the logging and sampling intervals with the duration the memory
// holds, the start mode, wrap-around, battery type, units, description and notes, and the
// bus sensors with their live readings, each of which the user can give a location. While
// it is open the dialog talks to the logger once a second on a worker thread and shows the
// answers when they arrive. It works on the link's image, which it takes when it opens and
// hands back when it ends, with the choices written into it after Start. The data exchange,
// the tick and the user's actions are public, so that they run without the window shown.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/TaggedFile.h"
#include "devices/QPTLaunchChoices.h"
#include "devices/TimeStampLogger.h"
#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/LaunchDlg.h"
#include "devices/ui/WSLaunchLink.h"

class QButtonGroup;
class QComboBox;
class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace pallix {

class CDelayDateTimeCtrl;
class CDevice;
class CGaugeCtrl;
class CListBoxCtrl;

class CWSLaunchDlg : public CLaunchDlg {
    Q_OBJECT
  public:
    enum : int {
        kIdCompany = 2051,
        kIdSerialNumber = 2049,
        kIdClock = 2057,
        kIdProductName = 2052,
        kIdPartNumber = 2048,
        kIdMemoryKB = 2047,
        kIdDeployment = 2050,
        kIdDescription = 2036,
        kIdNotes = 2045,
        kIdWrap = 2041,
        kIdSensors = 2043,
        kIdGauge = 2061,
        kIdBatteryText = 2058,
        kIdBatteryWide = 2053,
        kIdReadingCount = 2056,
        kIdDuration = 2060,
        kIdStartDate = 2054,
        kIdStartTime = 2055,
        kIdIntervalTime = 2068,
        kIdSampling = 2069,
        kIdLogging = 2083,
        kIdEnglish = 2084,
        kIdMetric = 2085,
        kIdAlkaline = 2086,
        kIdLithium = 2087,
        kIdStartNow = 2088,
        kIdDelayedStart = 2089,
        kIdButtonStart = 2090,
        kIdSaveSettings = 2091,
        kIdReset = 2092,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
    };
    enum StartMode : int { kStartNow = 0, kStartDelayed = 1, kStartButton = 2, kStartSave = 3 };
    enum : int { kColSerial = 0, kColLocation = 1, kColProperty = 2, kColValue = 3, kColUnit = 4 };
    enum : int { kAlkaline = 0, kLithium = 1 };
    enum : int { kEnglish = 0, kMetric = 1 };
    static constexpr int kTimerId = 666;
    static constexpr int kRows = kWSMaxSensors;
    static constexpr int kMaxNotes = 2000;
    // The logging interval entry whose seconds come from the time field.
    static constexpr int kCustomInterval = 0;
    // The bits at the start of the memory that never hold records.
    static constexpr std::uint32_t kReservedBits = 54272;

    static constexpr const char* kNoSensor = "No Sensor";
    static constexpr const char* kNoReading = "???";
    static constexpr const char* kEmpty = "-";
    static constexpr const char* kEditLocation = "<edit>";
    static constexpr const char* kNoSensors = "<no sensors>";
    static constexpr const char* kTypeChanged = "!! Type Has Changed !!";
    static constexpr const char* kBatteryTypeChanged =
        "You have changed the battery type.\r\rThe battery status area will not update until you "
        "\"Start\" or \"Save Settings\"\rto load this change into the logger.  Doing this allows "
        "the logger to reset and \rproperly read the battery charge on powerup.";
    static constexpr const char* kDelayInPast =
        "The delay you have chosen occurs in the past!\n\nDo you want to launch immediately?";
    // %1: the characters to take away, a line break counting two.
    static constexpr const char* kUserAreaTooLong =
        "The deployment notes and sensor locations do not fit in the logger's memory.\n\n"
        "Shorten them by %1 character(s).";
    static constexpr const char* kNoRecordFits =
        "No record of these sensors fits in the logger's memory: it would log nothing.\n\n"
        "Do you want to launch it anyway?";

    struct IntervalChoice {
        const char* text;
        int seconds;
    };
    static constexpr IntervalChoice kLoggingIntervals[] = {
        {"CUSTOM -->", 0},         {"1 Second", 1},      {"2 Seconds", 2},     {"5 Seconds", 5},
        {"10 Seconds", 10},        {"15 Seconds", 15},   {"20 Seconds", 20},   {"30 Seconds", 30},
        {"1 Minute", 60},          {"2 Minutes", 120},   {"5 Minutes", 300},   {"10 Minutes", 600},
        {"15 Minutes", 900},       {"20 Minutes", 1200}, {"30 Minutes", 1800}, {"1 Hour", 3600},
        {"1 Hour, 30 Mins", 5400}, {"2 Hours", 7200},    {"3 Hours", 10800},   {"4 Hours", 14400},
        {"5 Hours", 18000},        {"6 Hours", 21600},   {"12 Hours", 43200},
    };
    static constexpr IntervalChoice kSamplingIntervals[] = {
        {"OFF", 0},         {"1 Second", 1},    {"2 Seconds", 2},   {"5 Seconds", 5},
        {"10 Seconds", 10}, {"20 Seconds", 20}, {"30 Seconds", 30}, {"1 Minute", 60},
        {"2 Minutes", 120}, {"3 Minutes", 180}, {"4 Minutes", 240},
    };

    // device and link are not owned; the device gives the clock (the system's without
    // one); without a link, or without an image on it, the dialog ends as cancelled.
    CWSLaunchDlg(CDevice* device, WSLaunchLink* link, QWidget* parent = nullptr,
                 DeviceDlgServices services = {});
    // Waits for a tick still talking to the logger and hands a held image back.
    ~CWSLaunchDlg() override;

    // Takes the image, fills the controls and starts the timer; false when the dialog
    // ended already (no link or no image).
    bool OnInitDialog() override;
    bool UpdateData(bool saveAndValidate) override;
    // Starts the tick's conversation on a worker unless one is running; the timer waits
    // until its answers are shown.
    void PollLogger() override;
    // Lets the window's events run until the running tick's answers are shown.
    void WaitForTick();
    bool IsTickRunning() const { return tickRunning_; }

    // Confirms, checks a delayed start, and ends with Start.
    void OnOK() override;
    void OnSelChangeLogging();
    void OnStartMode(int mode);
    void OnUnits(int units);
    void OnBatteryType(int type);
    void OnReset();
    // The location of the row's sensor, asked for in "Sensor Location".
    void OnSensorClick(int row);

    // The logging interval's entry for a number of seconds: the fixed one, or custom.
    static int LoggingIndexOf(int seconds);
    // The sampling interval's entry; any other number is "OFF".
    static int SamplingIndexOf(int seconds);
    // Records that fit after the user area, never below 0.
    static std::int64_t RecordCount(std::uint64_t memoryBytes, std::uint32_t userAreaStart,
                                    std::uint32_t bitsPerRecord);
    // "N Day(s), N Hr(s)" and down to "N Sec(s)": the largest unit and the next;
    // "0 Secs" for none.
    static std::string DurationText(std::int64_t seconds);

    CListBoxCtrl* GetSensorList() const { return list_; }
    CGaugeCtrl* GetGauge() const { return gauge_; }
    const TaggedFile* GetImage() const { return image_.get(); }
    std::uint16_t GetSensorMask() const { return mask_; }
    const std::vector<SensorLoc>& GetLocations() const { return locations_; }
    int GetIntervalSeconds() const;

    // The dialog's own data, beside the description; texts in Windows-1252.
    std::string m_Company;
    std::string m_ProductName;
    std::string m_PartNumber;
    std::uint16_t m_MemoryKB = 0;
    std::uint32_t m_NextDeployment = 0;
    int m_LoggingIndex = kCustomInterval;
    int m_IntervalSeconds = 0;
    int m_SamplingIndex = 0;
    int m_Wrap = 0;
    int m_BatteryType = kAlkaline;
    int m_Units = kEnglish;
    int m_StartMode = kStartNow;
    LaunchDateTime m_StartDate;
    LaunchDateTime m_StartTime;
    std::string m_Notes;

  protected:
    // Waits for the tick, writes the choices into the image after Start and hands it back.
    void done(int result) override;

  private:
    void OnTickDone();
    void ApplyTick(const WSTickResult& result);
    void ShowBattery(std::uint8_t level, const std::string& text);
    void FillRows();
    void ShowReadings(const WSTickResult& result);
    // The interval's field from a fixed entry, and the duration line.
    void UpdateDuration();
    // The bits a record of the sensors on the bus takes; 0 for none.
    std::uint32_t BitsPerRecord() const;
    // The sensor locations Start writes: the working list's for the sensors on the bus, or
    // the image's own before the first answer.
    std::vector<SensorLoc> LocationsToWrite() const;
    // True when the launch may go on: the notes and locations fit, and a record does or
    // the user launches all the same.
    bool CheckRoom();
    void ApplyStartMode();
    void WriteChoices();
    void HandBackImage();
    const SensorLoc* FindLocation(std::uint32_t serial, std::uint16_t channel) const;
    void SetLocation(std::uint32_t serial, std::uint16_t channel, const std::string& text);
    void RemoveLocation(std::uint32_t serial, std::uint16_t channel);

    WSLaunchLink* link_;
    std::unique_ptr<TaggedFile> image_;

    QLineEdit* productName_;
    QLineEdit* partNumber_;
    QLineEdit* memoryKB_;
    QLineEdit* deployment_;
    QComboBox* logging_;
    CDelayIntervalCtrl interval_;
    QComboBox* sampling_;
    QLabel* duration_;
    CListBoxCtrl* list_;
    QLabel* readingCount_;
    QRadioButton* english_;
    QRadioButton* metric_;
    QRadioButton* alkaline_;
    QRadioButton* lithium_;
    CGaugeCtrl* gauge_;
    QLabel* batteryText_;
    QLabel* batteryWide_;
    QCheckBox* wrap_;
    QButtonGroup* startModes_;
    CDelayDateTimeCtrl* startDate_;
    CDelayDateTimeCtrl* startTime_;
    QPlainTextEdit* notes_;

    // Window thread only.
    bool displayEnglish_ = true;
    bool refreshList_ = false;
    bool refreshBattery_ = false;
    bool firstRefresh_ = false;
    bool reread_ = false;
    WSSensors sensors_;
    std::uint16_t mask_ = 0;
    std::vector<SensorLoc> locations_;
    bool tickRunning_ = false;
    bool closing_ = false;
    QEventLoop* waitLoop_ = nullptr;
    // Written by the worker, read once it has been joined.
    std::thread worker_;
    WSTickResult tickResult_;
};

// Runs the dialog on the link for the device: kLaunchDlgOk with the start mode written to
// choices, or kLaunchDlgCancel.
int RunWSLaunchDialog(CDevice* device, WSLaunchLink& link, CQPTLaunchChoices& choices,
                      const DeviceDlgServices& services);

}  // namespace pallix
