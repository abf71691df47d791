// What the classic and Lurkit launch dialogs share: the upper part (model name, serial
// number, date, live reading, description, interval, measurement unit and the options
// triangle) in rows 0 to 6 of the dialog's grid and the mark where the folded dialog would
// end in row 7; the live reading; and the interval and unit lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/Interval.h"
#include "devices/StdLogger.h"
#include "devices/ui/LaunchDlg.h"

class QComboBox;
class QLineEdit;

namespace pallix {

class StdLoggerFile;

class CStdLaunchDlg : public CLaunchDlg {
    Q_OBJECT
  public:
    struct HeadIds {
        int modelName;
        int serialNumber;
        int dateTime;
        int reading;
        int description;
        int interval;
        int unit;
        int triangle;
        int compactMark;
    };

    ~CStdLaunchDlg() override;

    // The interval combo box from the array, the dialog's interval selected (appended when
    // the array lacks it), "Add Custom Interval..." last.
    void FillIntervalCombo();
    void FillUnitCombo();
    // The reading of the channel shown, in its unit.
    void PollLogger() override;

    // What the user does.
    virtual void OnSelChangeInterval() = 0;
    virtual void OnSelChangeUnit() = 0;

    // The names the unit combo box offers: every conversion channel's name but the last.
    static std::vector<std::string> UnitNames(const StdLoggerFile& image);
    // The text between the first "(" and the first ")" of a channel's name.
    static std::string UnitOf(const std::string& name);

    // The data both dialogs exchange beside the title's, in the logger's Windows-1252 for
    // texts.
    CStdIntervalArray m_Intervals;
    // In half-seconds.
    double m_Interval = 0;
    int m_WrapAround = 0;
    int m_IntervalIndex = -1;
    int m_UnitIndex = -1;

  protected:
    // device and image are not owned; either may be null, and then there is no live reading.
    // Builds the upper part and the mark; the dialog adds its own rows and then the buttons.
    CStdLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent,
                  DeviceDlgServices services, const HeadIds& ids);

    // The shared data from the record, and back what the user may change.
    void SetStdChoices(const CStdLogger::CStdLaunchChoices& choices);
    void GetStdChoices(CStdLogger::CStdLaunchChoices& choices) const;
    // A custom interval when that was chosen, then the data read back.
    void TakeIntervalChoice();

    std::uint32_t Capacity() const;
    // The channel readings are shown in: the selected unit, or the first channel when no
    // unit is selected.
    int ReadingChannel() const;

    StdLoggerFile* image_;
    QLineEdit* reading_;
    QComboBox* interval_;
    QComboBox* unit_;
};

}  // namespace pallix
