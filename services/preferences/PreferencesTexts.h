// Texts of the settings editors and the confirmation dialog, by their string ids.
#pragma once

namespace pallix {

// Caption of the message boxes the program shows through the framework.
inline constexpr char kAppCaption[] = "Pallix Pro 4.3.1.1";

inline constexpr char kStrMapValueNotFound[] =  // 11030
    "Internal program error: CBiDirectionalMap object or CComboBox object not initialized "
    "properly (VALUE NOT FOUND)";
inline constexpr char kStrMapKeyNotFound[] =  // 12029
    "Internal program error: CBiDirectionalMap object or CComboBox object not initialized "
    "properly (KEY NOT FOUND)";
inline constexpr char kStrSamplesControlPanel[] = "Samples (Control-Panel)";  // 11014
inline constexpr char kStrSamples[] = "Samples";                              // 12015
inline constexpr char kStrControlPanelWarning[] =                             // 11031
    "WARNING: You are about to make system-wide changes in the Windows Control Panel!";
inline constexpr char kStrDoYouWishToContinue[] = "Do you wish to continue?";  // 12043
inline constexpr char kStrLaunchWarning[] =                                    // 12046
    "Warning: Launching the logger will erase the previously collected data! (Unless your "
    "logger supports Data Archiving.)";
inline constexpr char kStrYesToAll[] = "&Yes to ALL";                            // 12040
inline constexpr char kStrNoToAll[] = "&No to ALL";                              // 12041
inline constexpr char kStrYes[] = "&Yes";                                        // 12042
inline constexpr char kStrNo[] = "&No";                                          // 12044
inline constexpr char kStrDontAskAgain[] = "Don't ask me this question again.";  // 12045
inline constexpr char kStrDontTellAgain[] = "Don't tell me about this again.";   // 12100

inline constexpr char kStrResetQuestion[] =
    "Are you sure you want to re-set all application preferences to their default values?";
// Shown when an editor's OK could not write its settings.
inline constexpr char kStrSaveFailed[] =
    "There was an error saving the preferences!\n\nThe changes are kept until the program "
    "ends, but they could not be written to the settings store.";
// Shown in place of the system's regional settings, which cannot be opened here.
inline constexpr char kStrNoControlPanel[] =
    "The system's regional settings cannot be opened from here.\n\nChange the date, time "
    "and number formats in the desktop's own region settings; they are read when the "
    "program starts.";

}  // namespace pallix
