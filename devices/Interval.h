// A logging interval, counted in half-seconds as the classic loggers store it, with its
// text forms; the arrays of intervals the launch dialogs offer; the standard table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallix {

class CInterval {
  public:
    // Mask bits of the text forms.
    static constexpr unsigned kDays = 1;
    static constexpr unsigned kHours = 2;
    static constexpr unsigned kMinutes = 4;
    static constexpr unsigned kSeconds = 8;
    // Seconds with one decimal, the half-second included.
    static constexpr unsigned kHalfSeconds = 16;
    // What the combo boxes, the custom interval entry and every duration show.
    static constexpr unsigned kComboMask = 31;
    static constexpr unsigned kEntryMask = 15;
    static constexpr unsigned kDurationMask = 7;

    CInterval() = default;
    // The parts are kept as given, never normalised.
    CInterval(double halfSeconds, double seconds, double minutes, double hours, double days);
    virtual ~CInterval() = default;
    CInterval(const CInterval&) = default;
    CInterval& operator=(const CInterval&) = default;

    void Set(double halfSeconds, double seconds, double minutes, double hours, double days);
    // The whole length in half-seconds.
    double GetHalfSeconds() const;

    // Whole days, hours, minutes and seconds of a length, and the half-second left (0 or 1).
    static void SplitHalfSeconds(double total, double& days, double& hours, double& minutes,
                                 double& seconds, double& halfSecond);
    static std::string FormatParts(double days, double hours, double minutes, double seconds,
                                   double halfSecond, unsigned mask);
    std::string Format(unsigned mask) const;
    // The interval times factor, e.g. the duration of a memory of factor samples.
    std::string FormatScaled(double factor, unsigned mask) const;
    // "interval  (duration)".
    std::string FormatText(double factor, unsigned mask, unsigned scaledMask) const;

  private:
    double days_ = 0;
    double hours_ = 0;
    double minutes_ = 0;
    double seconds_ = 0;
    double halfSeconds_ = 0;
};

class CIntervalArray {
  public:
    virtual ~CIntervalArray() = default;
    virtual int GetSize() const { return static_cast<int>(intervals_.size()); }
    // The index of the new last element.
    virtual int Add(const CInterval& interval);
    // False for an index outside the array.
    virtual bool RemoveAt(int index);
    // A copy, or a zero interval for an index outside the array.
    virtual CInterval operator[](int index) const { return GetAt(index); }
    virtual CInterval GetAt(int index) const;
    // The first element of the same total length, or -1.
    int FindIndex(const CInterval& interval) const;

  private:
    std::vector<CInterval> intervals_;
};

// The 50 intervals every launch dialog offers, from 0.5 s to 9 h.
class CStdIntervalArray : public CIntervalArray {
  public:
    CStdIntervalArray();
};

}  // namespace pallix
