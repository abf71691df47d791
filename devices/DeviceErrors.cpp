#include "devices/DeviceErrors.h"

#include <array>

#include "devices/DeviceUi.h"

namespace pallix {

namespace {

// String resources 36000 + code.
constexpr std::array<const char*, kLastDeviceErrorCode + 1> kDeviceErrorTexts = {
    /*  0 */ "An undefined error has occurred",
    /*  1 */
    "No echo byte returned from logger. The logger has stopped communicating with the computer. "
    "Make sure that your logger is correctly connected and that the serial cable is working.",
    /*  2 */
    "Logger has not launched. The logger did not accept the launch command. The connection between "
    "the computer and the logger may be faulty.",
    /*  3 */ "Cannot open port.",
    /*  4 */
    "Logger not found. Your logger may not be hooked up correctly, you chose the wrong "
    "communications port, your serial cable may be faulty, or you may need to use commands near "
    "the bottom of the logger menu.",
    /*  5 */ "Out of memory. Unable to allocate memory for readout",
    /*  6 */
    "No byte returned from logger. The logger has stopped communicating with the computer. Make "
    "sure that your logger is correctly connected and that the serial cable is working.",
    /*  7 */ "Creator checksum failure. Either the logger or the data file has been damaged.",
    /*  8 */ "Logger is locked in launch mode. Please try again.",
    /*  9 */
    "Invalid Byte Returned. The logger has stopped communicating with the computer. Make sure that "
    "your logger is correctly connected and that the serial cable is working.",
    /* 10 */ "Unsupported logger model. This program does not currently support this logger.",
    /* 11 */
    "Model numbers changed. Either the logger that you are trying to use or the data file you are "
    "trying to read has been corrupted.",
    /* 12 */
    "Multiple NULLs found in Datafile. Either the logger that you are trying to use or the data "
    "file you are trying to read has been corrupted.",
    /* 13 */ "Error parsing logger information. The logger has been damaged.",
    /* 14 */ "Extra bytes returned by logger. Something other than a logger may be hooked up.",
    /* 15 */ "Datafile checksum failure. Either the logger or the data file has been damaged.",
    /* 16 */ "User canceled. You just canceled the operation that you were performing.",
    /* 17 */ "Block checksum failure. This Ferrix data file has been damaged.",
    /* 18 */ "Invalid file length. This Ferrix data file has been damaged.",
    /* 19 */ "Invalid logger command. An invalid command was sent to the logger.",
    /* 20 */ "LL Parser - out of memory. The logger has been damaged.",
    /* 21 */ "LL Parser - no procedures. The logger has been damaged.",
    /* 22 */ "LL Parser - table too large. The logger has been damaged.",
    /* 23 */ "LL Parser - too many tables found. The logger has been damaged.",
    /* 24 */ "LL Parser - token unrecognized. The logger has been damaged.",
    /* 25 */ "Logger or Datafile version is not supported.",
    /* 26 */ "Datafile is corrupt. Contact dealer for service.",
    /* 27 */ "Logger's header has been corrupted.  Contact dealer for service.",
    /* 28 */ "LXPARSER Error An error has occurred. Contact dealer for assistance.",
    /* 29 */ "Logger or application requires a new LXParser module. Contact dealer for assistance.",
    /* 30 */ "LXPARSER Error Unexpected value. Cannot continue.",
};

}  // namespace

std::string GetDeviceErrorText(int code) {
    if (code >= kFirstLinkErrorCode) return GetLinkErrorText(code);
    if (code < 0 || code > kLastDeviceErrorCode) return {};
    return kDeviceErrorTexts[static_cast<std::size_t>(code)];
}

std::string GetLinkErrorText(int code) { return "Undocumented Error"; }

std::string FormatLoggerErrorTitle(int code) {
    return "Logger Error: (" + std::to_string(code) + ")";
}

void ShowLoggerError(int code) { CurrentDeviceUi().ShowLoggerError(code); }

}  // namespace pallix
