/*
 * Builds a form with two exclusive radio items and OK and Cancel buttons; the button group's ids
 * tie each item to its constant, and Fahrenheit is checked at the start.
 */
#include "applets/common/ui/TempUnitsSelect.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

TTemperatureUnitsSelection::TTemperatureUnitsSelection(QWidget* parent)
    : TMessageForm(QStringLiteral("Select Temperature Units"), {250, 130}, Esc::Cancels, parent) {
    RadioGroup1 = new QGroupBox(QStringLiteral("Temperature Units"), this);
    RadioGroup1->setGeometry(12, 8, 226, 74);
    FahrenheitItem = new QRadioButton(QStringLiteral("English (Fahrenheit)"), RadioGroup1);
    FahrenheitItem->setGeometry(12, 22, 200, 20);
    CelsiusItem = new QRadioButton(QStringLiteral("Metric (Celcius)"), RadioGroup1);
    CelsiusItem->setGeometry(12, 46, 200, 20);
    // The ids given here are what ItemIndex returns and SetItemIndex looks up, so they must stay
    // equal to the constants.
    RadioGroup1Items.addButton(FahrenheitItem, kFahrenheit);
    RadioGroup1Items.addButton(CelsiusItem, kCelsius);
    FahrenheitItem->setChecked(true);
    Button1 = AddResultButton(QStringLiteral("OK"), platform::kIdOk, {40, 94, 75, 25});
    Button1->setDefault(true);
    Button2 = AddResultButton(QStringLiteral("Cancel"), platform::kIdCancel, {135, 94, 75, 25});
}

// An index without an item, such as 2, finds no button and leaves the choice as it was.
void TTemperatureUnitsSelection::SetItemIndex(int index) {
    if (QAbstractButton* item = RadioGroup1Items.button(index)) item->setChecked(true);
}

}  // namespace pallix::applets
