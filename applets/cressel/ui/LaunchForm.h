// Cressel's "Launch" dialog: the applets' launch dialog with the stealth option, the battery
// fault warning and, once a second, the live temperature beside both clocks.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <string>

#include "applets/common/ui/LaunchDialogBase.h"
#include "applets/cressel/LoggerFunctions.h"
#include "applets/cressel/LoggerHeader.h"

namespace pallix::applets {

class TLaunchDialog : public TLaunchDialogBase {
    Q_OBJECT

  public:
    static constexpr const char* kNotFound = "Vexo Cressel not found.\r\nCheck connections.";

    // The session the live display reads and the launch button addresses, the header whose
    // free memory gives the duration, the message boxes and the lost-communications window;
    // none owned.
    TLaunchDialog(CresselSession& session, const LoggerHeader& header, AppletUi& ui,
                  TLostCommunicationsDisplay& lost, QWidget* parent = nullptr);

    // What building the launch block takes from the dialog.
    LaunchChoices Choices(bool hostSetsClock) const;

    QLabel* DefectiveLabel;
    QCheckBox* StealthCheckBox;
    QRadioButton* MetricRadioButton;
    QRadioButton* EnglishRadioButton;
    QLabel* ReadingLabel;
    QLabel* UnitsLabel;

    bool StoredStealth = false;

  protected:
    std::uint64_t Records() const override;
    TickOutcome ReadLiveDisplay() override;
    void AbortLink() override { session_.Link().Abort(); }
    bool LoggerAnswers() override;
    void StoreSettings() override { StoredStealth = StealthCheckBox->isChecked(); }
    void RestoreSettings() override { StealthCheckBox->setChecked(StoredStealth); }

  private:
    bool Aborted();

    CresselSession& session_;
};

}  // namespace pallix::applets
