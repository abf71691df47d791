// The text export's choice of temperature units: OK (1) with the chosen item, or Cancel (2).
// The choice stays for the next export.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TTemperatureUnitsSelection : public TMessageForm {
  public:
    // The items of RadioGroup1.
    static constexpr int kFahrenheit = 0;
    static constexpr int kCelsius = 1;

    explicit TTemperatureUnitsSelection(QWidget* parent = nullptr);

    // The chosen item; -1 when none is.
    int ItemIndex() const { return RadioGroup1Items.checkedId(); }
    void SetItemIndex(int index);

    QGroupBox* RadioGroup1;
    QRadioButton* FahrenheitItem;
    QRadioButton* CelsiusItem;
    QButtonGroup RadioGroup1Items;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace pallix::applets
