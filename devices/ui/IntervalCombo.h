// The interval drop-down of the classic and Lurkit launch dialogs: the intervals with the
// deployment each gives at the logger's capacity, and "Add Custom Interval..." last.
#pragma once

#include <cstdint>

#include "devices/Interval.h"

class QComboBox;
class QWidget;

namespace pallix {

class DeviceDlgServices;

constexpr const char* kAddCustomInterval = "Add Custom Interval...";

// Fills the combo box from the intervals, adding the dialog's interval (in half-seconds)
// when it is not among them, and selects it; gives its index.
int FillIntervalCombo(QComboBox& combo, CIntervalArray& intervals, double interval,
                      std::uint32_t capacity);

// After the selection changed to "Add Custom Interval...": asks for one. A new one is added
// and the list filled again with it chosen (index and interval follow); a known one is
// chosen; Cancel goes back to the entry at index. Any other selection is left alone.
void TakeCustomInterval(QWidget* parent, const DeviceDlgServices& services, QComboBox& combo,
                        CIntervalArray& intervals, double& interval, int& index,
                        std::uint32_t capacity);

}  // namespace pallix
