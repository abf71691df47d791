/*
 * Draws list rows with a check box and tab-aligned text, and keeps the tab stops and row states
 * behind them. SetTabStops turns dialog units into pixels once; the delegate reads those pixels at
 * each paint and asks NextTabStop where every part after a tab begins. Whether a row is enabled is
 * held only in its item flags, which Enable changes and both the delegate and IsEnabled read
 * through RowEnabled.
 */
#include "services/TabCheckListBox.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace pallix {

namespace {

constexpr int kTabCharacters = 8;
constexpr QRgb kGreyText = qRgb(128, 128, 128);

// Both flags are needed: Enable(row, false) takes away only the checkable one, and that alone
// makes the row count as disabled.
bool RowEnabled(Qt::ItemFlags flags) {
    return (flags & Qt::ItemIsEnabled) && (flags & Qt::ItemIsUserCheckable);
}

// Draws a row: its check box, then its text from the row's left edge with the list's tab
// stops, centred in the row's height.
class TabCheckDelegate : public QStyledItemDelegate {
  public:
    explicit TabCheckDelegate(CTabCheckListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();

        const bool enabled = list_->isEnabled() && RowEnabled(index.flags());
        QColor text = opt.palette.color(QPalette::Text);
        QColor back = opt.palette.color(QPalette::Base);
        // Grey wins over the highlight, so a selected but disabled row shows no selection colours.
        if (!enabled) {
            text = QColor(kGreyText);
        } else if (opt.state & QStyle::State_Selected) {
            text = opt.palette.color(QPalette::HighlightedText);
            back = opt.palette.color(QPalette::Highlight);
        }

        // The whole row gets the plain background first; the highlight filled in later starts
        // right of the box.
        painter->fillRect(opt.rect, opt.palette.color(QPalette::Base));
        QRect row = opt.rect;
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            QStyleOptionViewItem box(opt);
            box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
            box.state &= ~QStyle::State_HasFocus;
            box.state |= opt.checkState == Qt::Checked            ? QStyle::State_On
                         : opt.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                  : QStyle::State_Off;
            // A disabled row may still carry the item's enabled flag, so the box has to be greyed
            // explicitly.
            if (!enabled) box.state &= ~QStyle::State_Enabled;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
            row.setLeft(box.rect.right() + 3);
        }
        painter->fillRect(row, back);

        painter->save();
        painter->setClipRect(row);
        painter->setFont(opt.font);
        painter->setPen(text);
        const QFontMetrics& metrics = opt.fontMetrics;
        const int origin = row.left() + 1;
        // Centres the text: with a row of 20, a font height of 14 and an ascent of 11, the
        // baseline lies 3 + 11 = 14 below the top. When the font is taller than the row, the text
        // starts at the top edge.
        const int baseline =
            row.top() + std::max(0, (row.height() - metrics.height()) / 2) + metrics.ascent();
        const int step = kTabCharacters * list_->AverageCharWidth();
        const QStringList parts = opt.text.split(QLatin1Char('\t'));
        // x is measured from the text's origin, not the widget's edge, because the tab stops are
        // too.
        int x = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) x = CTabCheckListBox::NextTabStop(x, list_->GetTabStops(), step);
            painter->drawText(origin + x, baseline, parts[i]);
            x += metrics.horizontalAdvance(parts[i]);
        }
        painter->restore();

        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies just the base fields (state, palette and so on); the rectangle is then
            // narrowed to the text area.
            focus.QStyleOption::operator=(opt);
            focus.rect = row;
            focus.backgroundColor = back;
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

  private:
    CTabCheckListBox* list_;
};

}  // namespace

CTabCheckListBox::CTabCheckListBox(QWidget* parent) : QListWidget(parent) {
    // setItemDelegate does not take ownership; the delegate goes with the list because the list is
    // its parent.
    setItemDelegate(new TabCheckDelegate(this));
}

// Falls back from the list's font to the application's, then to the fixed base unit, so the result
// is above 0 and can serve as a factor for tab widths.
int CTabCheckListBox::AverageCharWidth() const {
    if (const int width = fontMetrics().averageCharWidth(); width > 0) return width;
    const int base = QFontMetrics(QApplication::font()).averageCharWidth();
    return base > 0 ? base : kDefaultDialogBaseUnitX;
}

bool CTabCheckListBox::SetTabStops(const std::vector<int>& positions) {
    const int unit = AverageCharWidth();
    // The old stops go even if the new ones are then refused.
    m_TabStops.clear();
    for (const int position : positions) {
        // Whole-number division: a width of 7 and position 30 give 210 / 4 = 52. The order is
        // checked on these pixels, so with a width of 3 the positions 40 and 41 both give 30 and
        // the second is refused. The width is that of the font at the time of the call.
        const int pixels = unit * position / 4;
        // Stops that do not increase would send text backwards; those before stay usable.
        if (!m_TabStops.empty() && pixels <= m_TabStops.back()) {
            viewport()->update();
            return false;
        }
        m_TabStops.push_back(pixels);
    }
    viewport()->update();
    return true;
}

// With stops 30 and 80 and a step of 48, x = 30 goes to 80, since a stop must lie strictly beyond
// x, and x = 80 goes to (80 / 48 + 1) * 48 = 96. A single stop of 40 replaces the step, giving 40,
// 80, 120.
int CTabCheckListBox::NextTabStop(int x, const std::vector<int>& stops, int step) {
    if (stops.size() == 1 && stops.front() > 0) step = stops.front();
    if (stops.size() > 1)
        for (const int stop : stops)
            if (stop > x) return stop;
    // Guards the division below; the text then simply continues where it is.
    if (step <= 0) return x;
    return (x / step + 1) * step;
}

int CTabCheckListBox::AddString(const QString& text) {
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
    return row(item);
}

void CTabCheckListBox::SetCheck(int row, bool checked) {
    // Works on disabled rows as well, as the flags only hold back the user. An index without an
    // item is ignored.
    if (QListWidgetItem* it = item(row)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CTabCheckListBox::GetCheck(int row) const {
    const QListWidgetItem* it = item(row);
    return it && it->checkState() == Qt::Checked;
}

void CTabCheckListBox::Enable(int row, bool enabled) {
    QListWidgetItem* it = item(row);
    if (!it) return;
    // The enabled flag stays when a row is disabled, which keeps it selectable, and its tick is
    // preserved.
    it->setFlags(enabled ? it->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                         : it->flags() & ~Qt::ItemIsUserCheckable);
}

bool CTabCheckListBox::IsEnabled(int row) const {
    const QListWidgetItem* it = item(row);
    return it && RowEnabled(it->flags());
}

}  // namespace pallix
