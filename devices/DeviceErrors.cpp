/*
 * Turns numeric device error codes into the messages and the title of the logger error dialog. Two
 * constant tables back it: a dense one for low codes, where the code itself is the index, and a
 * sparse one for link codes, which is searched row by row. GetDeviceErrorText accepts either range
 * and hands link codes on to GetLinkErrorText, so its callers need not know which table holds a
 * code. ShowLoggerError passes just the number to the device UI in force.
 */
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

// One row of the link table. The code is stored beside its text because link codes have gaps, for
// example 1003 is followed by 1005 and 1110 by 1120, so a row's position says nothing about its
// code.
struct LinkErrorText {
    int code;
    const char* text;
};

// Rows are found by their code, so a new one can go anywhere. Each code should appear once: the
// search stops at the first match, and a second row with the same code would never be shown.
constexpr LinkErrorText kLinkErrorTexts[] = {
    {1001, "Misc Error"},
    {1002, "Two end of file markers found. Data is corrupt."},
    {1003, "No end of file marker found. Data is corrupt."},
    {1005, "Unknown / Unsupported Data Format or Data is corrupt."},
    {1006, "Logger Filled and Wrapped during Readout while logging, Try Readout again."},
    {1102, "Communications Packet Error: Incomplete Transmission Packet. Check Connections."},
    {1103, "Communications Packet Error: Checksum / FCS Failed. Check Connections."},
    {1104, "Communications Packet Error: Timeout. Logger Not Found. Check Connections."},
    {1105, "Communications Packet Error: Can't Open COM Port. Check Port Settings."},
    {1106, "Communications Packet Error: Bad Packet. Check Connections."},
    {1107, "Communications Packet Error: Can't Configure COM Port. Check Port Settings."},
    {1108, "Communications Packet Error: Invalid Baud Rate"},
    {1109, "Communications Packet Error: Unknown CMD Finder ID"},
    {1110, "Host / Logger Communication Error.  Check Connections."},
    {1120, "NACK from Logger: Logger Didn't get Packet Start from Host. Check Connections."},
    {1121, "NACK from Logger: Logger got Invalid MSB CRC from Host. Check Connections."},
    {1122, "NACK from Logger: Logger got Invalid LSB CRC from Host. Check Connections."},
    {1123, "NACK from Logger: Logger got EOF in Invalid Location from Host. Check Connections."},
    {1124, "NACK from Logger: Logger Recv Buffer Overflow. Check Connections."},
    {1125, "NACK from Logger: Logger got Unsupported Interface Command from Host"},
    {1126, "NACK from Logger: Logger got illegal COM Byte from Host. Check Connections."},
    {1127, "NACK from Logger: Length byte sent to logger is too long. Check Connections."},
    {1128, "Unknown NACK from Logger: Logger got unexpected data from Host. Check Connections."},
    {1129, "Communications Packet Error: Command Response Invalid"},
    {1130, "Communications Packet Error: Command Failed"},
    {1201, "Header Error: Problem Parsing Tags in Datafile. Corrupt Datafile."},
    {1202,
     "Header Error: Tag Not Found in datafile. Datafile is missing required information. Corrupt "
     "Datafile."},
    {1203,
     "Header Error: Problem Parsing Host Tags.  Taglist.xml support file is possibly corrupt."},
    {1206, "Header Error: Bad Sensor Header"},
    {1207,
     "Header Error: No Sensors Found. The logger was launched with no sensors or hasn't started "
     "logging yet. No graph can be shown."},
    {1208, "Header Error: Memory Allocation Error"},
    {1209,
     "Header Error: Can't Find Taglist.xml file.\rThe Taglist.xml file must be in the PlugIns "
     "folder which should be in the same folder as the Pallix.exe application."},
    {1210,
     "Header Error: Bad User Area. The deployment notes and sensor locations do not fit "
     "between the user area's start and the logger's data."},
    {1211,
     "Header Error: Unknown Sensor Behavior.  A plug in sensor is corrupt or this program must be "
     "updated to handle it."},
    {1301, "Transfer Function Numeric Error: Misc Error."},
    {1302, "Transfer Function Numeric Error: Unknown Transfer Function ID"},
    {1303, "Transfer Function Numeric Error: Unknown Preconversion ID"},
};

}  // namespace

// Link codes are handed on before the range check, because they lie above the device table and
// would otherwise get an empty text. For example 1103 goes to the link table and gives its
// checksum message, 16 reads slot 16 here and gives the text for a cancelled operation, and -1
// gives an empty string.
std::string GetDeviceErrorText(int code) {
    if (code >= kFirstLinkErrorCode) return GetLinkErrorText(code);
    // Catches negative codes and those between the end of the device table and the first link
    // code.
    if (code < 0 || code > kLastDeviceErrorCode) return {};
    // The cast needs the negatives gone first, as -1 would become a huge unsigned index. The table
    // has kLastDeviceErrorCode + 1 slots, so raising that constant without adding a text leaves a
    // null pointer in the last slot, which must not be turned into a std::string.
    return kDeviceErrorTexts[static_cast<std::size_t>(code)];
}

std::string GetLinkErrorText(int code) {
    for (const LinkErrorText& entry : kLinkErrorTexts)
        if (entry.code == code) return entry.text;
    // Reached for gaps such as 1004, for codes past the last row, and for a device code such as 4
    // when this function is called directly.
    return "Undocumented Error";
}

// No table is consulted, so a code without a text still gets a title: 1104 gives "Logger Error:
// (1104)".
std::string FormatLoggerErrorTitle(int code) {
    return "Logger Error: (" + std::to_string(code) + ")";
}

// The UI is looked up on each call, so a newly installed one takes effect at once; while none is
// installed, the headless one ignores the code and returns immediately.
void ShowLoggerError(int code) { CurrentDeviceUi().ShowLoggerError(code); }

}  // namespace pallix
