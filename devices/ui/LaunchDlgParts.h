// What the launch dialogs build alike: read-only fields, texts limited in length and the
// description row; the Start, Cancel and Help column; the delayed start's pickers in the
// user's formats, with their check against now and 97 days on; the computer's date and time
// line; and the run of a dialog for an image of its family.
#pragma once

#include <QDateTime>
#include <QString>
#include <ctime>
#include <functional>

#include "devices/DeviceUi.h"
#include "devices/TimeStampLogger.h"
#include "devices/ui/QtDeviceUi.h"
#include "platform/LocalTime.h"

class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace pallix {

class CDelayDateTimeCtrl;
class CLogger;
class LoggerFile;

// The latest start a delay can reach, in days from now.
inline constexpr int kLatestLaunchStartDays = 97;
// String 12026.
inline constexpr char kInvalidLaunchDelay[] =
    "Invalid launch delay!  Delay must be between:\n\n[%s  %s]  And  [%s  %s]";

// The buttons' ids, the same in every launch dialog.
enum : int { kIdLaunchStart = 1, kIdLaunchCancel = 2, kIdLaunchHelp = 40017 };

// A read-only field in column 1 of the row, its label in column 0.
QLineEdit* AddReadOnlyField(QDialog& dialog, QGridLayout& grid, int row, const QString& label,
                            int id);
// An edit that takes at most limit characters as the user types, wide enough for them.
QLineEdit* MakeLaunchTextEdit(QDialog& dialog, int id, int limit);
// The description across row 3.
QLineEdit* BuildLaunchDescriptionRow(QDialog& dialog, QGridLayout& grid, int id, int limit);

// Start (the default), Cancel and Help in a column that ends in a stretch.
QVBoxLayout* BuildLaunchButtons(QDialog& dialog, std::function<void()> start,
                                std::function<void()> cancel, std::function<void()> help);

// The column wired to the dialog's OnOK, OnCancel and OnHelp.
template <class Dialog>
QVBoxLayout* BuildLaunchButtons(Dialog& dialog) {
    return BuildLaunchButtons(
        dialog, [&dialog] { dialog.OnOK(); }, [&dialog] { dialog.OnCancel(); },
        [&dialog] { dialog.OnHelp(); });
}

// A picker's wall-clock value and back.
QDateTime LaunchToPicker(const LaunchDateTime& value);
LaunchDateTime LaunchFromPicker(const QDateTime& value);

// The pickers, showing the user's date or time and wide enough for any value;
// force24Hour for a duration.
CDelayDateTimeCtrl* MakeLaunchDatePicker(QWidget* parent, const DeviceDlgServices& services);
CDelayDateTimeCtrl* MakeLaunchTimePicker(QWidget* parent, const DeviceDlgServices& services,
                                         bool force24Hour);

// The date and time texts of a wall-clock value in the user's formats.
QString FormatLaunchDate(const DeviceDlgServices& services, const std::tm& tm);
QString FormatLaunchTime(const DeviceDlgServices& services, const std::tm& tm);

// "date  time" of now on the label; left as it was when now has no local time.
void ShowLaunchClock(QLabel* label, const DeviceDlgServices& services, platform::CalTime now);

// A chosen start (the date of one, the time of the other) between now and 97 days on;
// otherwise the message over the dialog, the focus on the date picker and false.
bool CheckLaunchDelay(QWidget* dialog, const DeviceDlgServices& services, platform::CalTime now,
                      const LaunchDateTime& date, const LaunchDateTime& time, QWidget* datePicker);

// Runs the dialog for the device and an image of its family (Dialog::Image), filled from
// the family's record (Dialog::Choices) and, after Start, writing back to it: kLaunchDlgOk,
// or kLaunchDlgCancel (also for an image or a record of another family).
template <class Dialog>
int RunLaunchDialogFor(CDevice& device, LoggerFile& image, LaunchChoices& choices,
                       const DeviceDlgServices& services) {
    auto* logger = dynamic_cast<CLogger*>(&device);
    auto* file = dynamic_cast<typename Dialog::Image*>(&image);
    auto* own = dynamic_cast<typename Dialog::Choices*>(&choices);
    if (!logger || !file || !own) return kLaunchDlgCancel;
    Dialog dialog(logger, file, nullptr, services);
    dialog.SetChoices(*own);
    if (dialog.DoModal() != kLaunchDlgOk) return kLaunchDlgCancel;
    dialog.GetChoices(*own);
    return kLaunchDlgOk;
}

}  // namespace pallix
