// Image of the event logger (type code 7): a record at every event, with the
// event's name, the amount one event stands for and a lockout after each event.
#pragma once

#include "datamodel/TimeStampFile.h"

namespace pallix {

class TimeStampEventFile : public TimeStampFile {
  public:
    TimeStampEventFile() = default;

    // Half-seconds after an event during which the logger ignores its input; the
    // logger stores the complement in 16 bits.
    std::uint16_t GetLockout() const;
    void SetLockout(std::uint16_t halfSeconds);
    // At most 40 characters.
    std::string GetEventName();
    void SetEventName(const char* text);
    float GetEventValue() const { return GetStoredEventValue(); }
    void SetEventValue(float value);
};

}  // namespace pallix
