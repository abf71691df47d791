// "Enter Interval": the small dialog in which the user types a logging interval that the
// standard table lacks, from 1 second to 9 hours, and sees at once how long the logger's
// memory lasts at that interval.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>

#include "devices/ui/DelayIntervalCtrl.h"
#include "devices/ui/QtDeviceUi.h"

class QLabel;

namespace pallix {

class COldCustomIntervalDlg : public QDialog {
    Q_OBJECT
  public:
    enum : int {
        kIdLabel = 10141,
        kIdTime = 10142,
        kIdDuration = 10143,
        kIdOk = 1,
        kIdCancel = 2,
    };
    static constexpr int kTimerId = 7328;
    static constexpr int kTimerPeriodMs = 100;

    // capacity: how many samples the logger's memory holds.
    explicit COldCustomIntervalDlg(std::uint32_t capacity, QWidget* parent = nullptr,
                                   DeviceDlgServices services = {});
    ~COldCustomIntervalDlg() override;

    // Prepares and runs the dialog; kIdOk or kIdCancel. The interval is then read from
    // m_Interval.
    int DoModal();
    // The entry at 1 s, limited to 00:00:01 .. 09:00:00, the label and the duration
    // written, the timer started.
    void OnInitDialog();
    // The duration follows the entry.
    void OnTimer();
    // "HH:MM:SS" with the user's time separator.
    void WriteLabel();
    void WriteDuration();

    bool IsTimerRunning() const { return timer_.isActive(); }
    QString GetDurationText() const;

    CDelayIntervalCtrl m_Interval;

  protected:
    void changeEvent(QEvent* event) override;
    void done(int result) override;

  private:
    std::uint32_t capacity_;
    DeviceDlgServices services_;
    QLabel* label_;
    QLabel* duration_;
    QTimer timer_;
};

}  // namespace pallix
