// The system locale's date, time and number conventions, in the picture notation of date
// and time controls ("M/d/yyyy", "h:mm:ss tt") and as the decimal separator character.
#pragma once

#include <QString>
#include <string>

namespace pallix::platform {

struct LocaleConventions {
    std::string longDatePicture;
    std::string shortDatePicture;
    std::string timePicture;
    char decimalSeparator = '\0';
};

// Reads the system locale (QLocale::system()), or the conventions a test installed.
// False when nothing usable came back; out is then left as it was.
bool ReadSystemLocale(LocaleConventions& out);

// Installs conventions that ReadSystemLocale reports instead of the system's (not owned),
// or with nullptr goes back to the system. A test may also make the read fail.
void SetLocaleOverride(const LocaleConventions* conventions, bool failReads = false);

// A Qt date/time format as a picture: Qt's "AP"/"ap"/"A"/"a" become "tt", an hour 'h'
// without a day-period marker (24-hour in Qt) becomes 'H', time zones and milliseconds
// are dropped with their brackets and blanks. Quoted literals are kept as they are.
std::string QtFormatToPicture(const QString& qtFormat);

}  // namespace pallix::platform
