// Conversions between date/time formats in the strftime notation ("%#m/%#d/%Y") and the
// picture notation of date/time controls and of the system's regional settings ("M/d/yyyy").
#pragma once

#include <string>
#include <string_view>

namespace pallix {

std::string PictureToFormat(std::string_view picture);
std::string FormatToPicture(std::string_view format);

// Length of the run of the character at pos; pos moves past the run.
int CountRepeats(std::string_view text, std::size_t& pos);

}  // namespace pallix
