// "Launch" for the classic logger: description, logging interval, measurement unit and
// wrap-around, with the computer's date and time and the logger's live reading refreshed
// every second.
#pragma once

#include "devices/Vexo.h"
#include "devices/ui/StdLaunchDlg.h"

class QCheckBox;

namespace pallix {

class CLogger;
class StdLoggerFile;

class CVexoLaunchDlg : public CStdLaunchDlg {
    Q_OBJECT
  public:
    using Image = StdLoggerFile;
    using Choices = CVexo::CVexoLaunchChoices;

    enum : int {
        kIdModelName = 10106,
        kIdSerialNumber = 10107,
        kIdReading = 10108,
        kIdDateTime = 10109,
        kIdDescription = 10110,
        kIdInterval = 10111,
        kIdUnit = 10113,
        kIdWrap = 10115,
        kIdTriangle = 10116,
        kIdOptionsGroup = 10200,
        kIdStart = 1,
        kIdCancel = 2,
        kIdHelp = 40017,
        kIdCompactMark = 13005,
    };
    static constexpr int kTimerId = 7306;

    // device and image are not owned; either may be null, and then there is no live reading.
    CVexoLaunchDlg(CLogger* device, StdLoggerFile* image, QWidget* parent = nullptr,
                   DeviceDlgServices services = {});
    ~CVexoLaunchDlg() override;

    void SetChoices(const Choices& choices) { SetStdChoices(choices); }
    void GetChoices(Choices& choices) const { GetStdChoices(choices); }

    bool OnInitDialog() override;
    bool UpdateData(bool saveAndValidate) override;
    void OnSelChangeInterval() override;
    void OnSelChangeUnit() override;

  private:
    QCheckBox* wrap_;
};

}  // namespace pallix
