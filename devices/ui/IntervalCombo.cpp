/*
 * Fills a drop-down with logging intervals and handles its custom entry. Both functions rely on a
 * combo position being the same as the index in the interval array, with the custom entry after
 * the last interval. TakeCustomInterval refills the list through FillIntervalCombo when a new
 * interval is entered.
 */
#include "devices/ui/IntervalCombo.h"

#include <QComboBox>
#include <QString>

#include "devices/ui/OldCustomIntervalDlg.h"
#include "devices/ui/QtDeviceUi.h"

namespace pallix {

int FillIntervalCombo(QComboBox& combo, CIntervalArray& intervals, double interval,
                      std::uint32_t capacity) {
    combo.clear();
    const double factor = capacity;
    auto text = [&](const CInterval& entry) {
        return QString::fromStdString(
            entry.FormatText(factor, CInterval::kComboMask, CInterval::kDurationMask));
    };
    for (int i = 0; i < intervals.GetSize(); ++i) combo.addItem(text(intervals.GetAt(i)));
    const CInterval current(interval, 0, 0, 0, 0);
    int index = intervals.FindIndex(current);
    if (index < 0) {
        // Added to the array and the combo box together to keep their indexes equal. With four
        // intervals at 0 to 3, a new one takes 4 and the custom entry 5.
        index = intervals.Add(current);
        combo.addItem(text(current));
    }
    combo.setCurrentIndex(index);
    combo.addItem(QString::fromLatin1(kAddCustomInterval));
    return index;
}

void TakeCustomInterval(QWidget* parent, const DeviceDlgServices& services, QComboBox& combo,
                        CIntervalArray& intervals, double& interval, int& index,
                        std::uint32_t capacity) {
    if (combo.currentText() != QLatin1String(kAddCustomInterval)) return;
    COldCustomIntervalDlg custom(capacity, parent, services);
    if (custom.DoModal() != COldCustomIntervalDlg::kIdOk) {
        // Cancelling must move the selection off the custom entry, which stands for no interval.
        combo.setCurrentIndex(index);
        return;
    }
    const CInterval chosen = custom.m_Interval.GetInterval();
    const int found = intervals.FindIndex(chosen);
    if (found >= 0) {
        combo.setCurrentIndex(found);
        return;
    }
    // Added before the refill, which then finds it and rebuilds the list with the custom entry
    // still last.
    intervals.Add(chosen);
    interval = chosen.GetHalfSeconds();
    index = FillIntervalCombo(combo, intervals, interval, capacity);
}

}  // namespace pallix
