// "Y Axis Settings": the value axis's automatic scaling, its maximum and minimum, its
// direction and its label increment. The chart window fills it and reads it after OK.
#pragma once

#include <QLineEdit>

#include "applets/common/ui/AxisSettingsForm.h"

namespace pallix::applets {

class TYAxisSettingsDialog : public TAxisSettingsDialog {
    Q_OBJECT

  public:
    explicit TYAxisSettingsDialog(QWidget* parent = nullptr);

    void AutomaticMaximumCheckBoxClick() override;
    void AutomaticMinimumCheckBoxClick() override;
    void AutomaticIncrementCheckBoxClick() override;

    QLineEdit* MaximumEdit;
    QLineEdit* MinimumEdit;
    QLineEdit* IncrementEdit;
};

}  // namespace pallix::applets
