// Entry of an interval as a time of day: a date-time field on 1 January 1970 showing hours,
// minutes and seconds, with the interval it stands for. The field is the launch dialogs'
// date-time control, which lives here with it.
#pragma once

#include <QDateTimeEdit>
#include <memory>

#include "devices/Interval.h"

namespace pallix {

// A date-time field for launch delays: from 6 June 1966 06:06:06 to 6 June 6666 06:06:06,
// Tab moving from field to field. Its values are wall-clock values in no time zone.
class CDelayDateTimeCtrl : public QDateTimeEdit {
    Q_OBJECT
  public:
    explicit CDelayDateTimeCtrl(QWidget* parent = nullptr);
    ~CDelayDateTimeCtrl() override;
};

class CDelayIntervalCtrl {
  public:
    CDelayIntervalCtrl();
    virtual ~CDelayIntervalCtrl();
    CDelayIntervalCtrl(const CDelayIntervalCtrl&) = delete;
    CDelayIntervalCtrl& operator=(const CDelayIntervalCtrl&) = delete;

    // Puts the time field where the placeholder is (its place in the layout, its name,
    // tool tip and tab position) and deletes the placeholder; the field shows
    // "HH<sep>mm<sep>ss" and the stored interval. False when there is no placeholder or
    // the interval cannot be shown.
    bool Initialize(QWidget* placeholder, char timeSeparator);
    // Stores the interval and shows its hours, minutes and seconds (days and the
    // half-second are not shown). False when the field's range refuses the time.
    bool SetInterval(const CInterval& interval);
    // Hours, minutes and seconds of the field, as half-seconds in the half-second part.
    CInterval GetInterval() const;
    // The field's range, both ends on 1 January 1970.
    void SetTimeRange(int h1, int m1, int s1, int h2, int m2, int s2);

    CDelayDateTimeCtrl* GetTimeCtrl() const { return time_; }
    bool IsAttached() const { return attached_; }

  private:
    CInterval interval_;
    bool attached_ = false;
    // Owned here until attached, then by the dialog.
    std::unique_ptr<CDelayDateTimeCtrl> unattached_;
    CDelayDateTimeCtrl* time_;
};

}  // namespace pallix
