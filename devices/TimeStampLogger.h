// The base of the state and event loggers. Their readout reports the battery in the
// progress dialog's status line, asked of the logger just before the memory is read.
// Their launches share the delayed start at an absolute date and time and the calendar
// clock that start is measured against.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "devices/Logger.h"
#include "platform/LocalTime.h"

namespace pallix {

class TimeStampFile;

// A wall-clock date and time as a launch dialog's pickers hold it: no zone and no daylight
// flag. All fields 0 is the framework's empty value.
struct LaunchDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LaunchDateTime&) const = default;
    // The local wall clock at t.
    static LaunchDateTime FromTime(platform::CalTime t);
    // A time of day on 1 January 1970, as the lockout and delay pickers hold one.
    static LaunchDateTime TimeOfDay(int hour, int minute, int second);
};

class CTimeStampLogger : public CLogger {
  public:
    // What the link hands to the image's launch preparation: the logger starts this many
    // seconds after the header is prepared, unless a start delay says later.
    static constexpr int kLaunchMode = 7;

    // What the state and event loggers' launches share: kept between launches ...
    class CTimeStampLaunchParameters : public CLaunchParameters {
      public:
        bool operator==(const CTimeStampLaunchParameters&) const = default;

        std::int32_t wrapAround = 0;
        std::int32_t stealthMode = 0;
        std::int32_t delayedStart = 0;
        // The chosen start; 0 when the launch was not delayed.
        platform::CalTime startTime = 0;
    };

    // ... and shown by the dialogs and handed back.
    class CTimeStampLaunchChoices : public LaunchChoices {
      public:
        // The deployment the launch starts.
        std::uint32_t deployment = 0;
        int wrapAround = 0;
        int stealthMode = 0;
        int delayedStart = 0;
        // The start is the date of one with the time of the other.
        LaunchDateTime startDate;
        LaunchDateTime startTime;
    };

    ~CTimeStampLogger() override;

    bool Readout() override;

    // The chosen start of a delayed launch: the date of one picker with the time of the
    // other, with daylight time as the C library decides it for that day.
    static platform::CalTime ChosenStart(const LaunchDateTime& date, const LaunchDateTime& time);

  protected:
    using CLogger::CLogger;

    // The link's status request: 0 with the two flags it reports (the first is the input,
    // the second the battery), or a device error code.
    virtual int GetLinkStatus(bool& first, bool& battery);

    // Fills the shared choices from the stored record when one is to be used (a non-empty
    // stored description is used always), else from the image.
    void MakeSharedChoices(TimeStampFile& image, const CTimeStampLaunchParameters* parameters,
                           bool useStored, CTimeStampLaunchChoices& choices) const;
    // Keeps the shared choices in the record (when there is one) and writes wrap-around,
    // stealth mode and the start delay into the image; the model writes its own first.
    void ApplySharedChoices(const CTimeStampLaunchChoices& choices,
                            CTimeStampLaunchParameters* parameters, TimeStampFile& image) const;
    // The start delay of a launch: none unless delayed; delayed, the start moves to the
    // chosen one when that is more than the launch's own seven seconds away, measured
    // from now as real time, so that a delay across a daylight-saving change is right.
    void WriteStartDelay(TimeStampFile& image, bool delayed, platform::CalTime chosen) const;
    // Writes the header back with the launch mode; the link prepares it by this clock.
    bool WriteTimeStampLaunch();

  private:
    // "Offloading... [Battery Status: Good]" or "... Bad]"; "Offloading..." when the
    // logger did not answer. Leaves the line settled for the readout.
    std::string BatteryStatusLine();
};

}  // namespace pallix
