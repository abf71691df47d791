// Image of the state logger (type code 6): a record at every change of its input,
// with texts for the open and closed states.
#pragma once

#include "datamodel/TimeStampFile.h"

namespace pallix {

class TimeStampStateFile : public TimeStampFile {
  public:
    TimeStampStateFile() = default;

    // Text for state 0 (open) and state 1 (closed), at most 20 characters each.
    std::string GetOpenText();
    void SetOpenText(const char* text);
    std::string GetCloseText();
    void SetCloseText(const char* text);
};

}  // namespace pallix
