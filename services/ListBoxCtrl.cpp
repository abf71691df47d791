/*
 * Provides a flat, multi-column list with row numbers, per-row data values and its own cell
 * drawing on top of QTreeWidget. Rows are top-level items, and the value attached to a row lives
 * in column 0, where SortItems reads it. The delegate paints cells using the list's TextRect and
 * FitText, and ShownText repeats that calculation for callers. Access by row goes through range
 * checks, and column widths are written to the settings when the list is destroyed.
 */
#include "services/ListBoxCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/SettingsStore.h"

namespace pallix {

namespace {

constexpr int kDataRole = Qt::UserRole;
const QString kEllipsis = QStringLiteral("...");

// Draws every cell itself, so that shortening, colours and grid lines are the list's own
// and not the style's.
class ListBoxDelegate : public QStyledItemDelegate {
  public:
    explicit ListBoxDelegate(CListBoxCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QColor text =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor back = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        const QRect cell = option.rect;
        const int column = index.column();

        painter->save();
        // The clip keeps the image and any text that can't be shortened enough inside the cell;
        // restore lifts it before the next cell is drawn.
        painter->setClipRect(cell);
        painter->fillRect(cell, back);
        if (column == 0 && list_->HasSmallImage()) {
            const QIcon::Mode mode = selected ? QIcon::Selected : QIcon::Normal;
            painter->drawPixmap(cell.topLeft(),
                                list_->GetSmallImage().pixmap(CListBoxCtrl::kImageWidth,
                                                              CListBoxCtrl::kImageWidth, mode));
        }
        const QRect area = list_->TextRect(cell, column);
        const QFontMetrics metrics(option.font);
        // The 4 pixels leave a margin of 2 on either side. In a cell 100 wide without an image,
        // text must measure less than 96 to stay whole. The character cap also limits the work of
        // FitText, which measures again after each character it drops.
        const QString shown = CListBoxCtrl::FitText(
            index.data(Qt::DisplayRole).toString().left(CListBoxCtrl::kMaxCellText), metrics,
            area.width() - 4, list_->m_EllipsisAtStart == 1);
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(
            QRect(area.left() + 2, area.top() + 1, area.width() - 2, area.height() - 1),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);

        const QColor grid = option.palette.color(QPalette::Text);
        painter->setPen(grid);
        const int bottom = cell.bottom();
        if (list_->m_HorizontalGridLines)
            painter->drawLine(cell.left() + 1, bottom, cell.right() - 1, bottom);
        if (list_->m_VerticalGridLines)
            painter->drawLine(cell.right(), bottom, cell.right(), cell.top());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(option.font);
        // The extra pixels leave room for the text's offset from the top and for the grid line on
        // the cell's bottom row.
        const int height = std::max(metrics.height() + 2, CListBoxCtrl::kImageWidth + 1);
        return {list_->GetColumnWidth(index.column()), height};
    }

  private:
    CListBoxCtrl* list_;
};

// The settings store keeps only the suite's keys; a full key path names them from
// HKEY_CURRENT_USER.
std::string StoreKeyPath(QString key) {
    const QString prefix = QStringLiteral("Software\\Tulka Computer Corporation\\");
    // The prefix is matched without regard to case, and a key that lacks it passes through
    // unchanged.
    if (key.startsWith(prefix, Qt::CaseInsensitive)) key.remove(0, prefix.size());
    return key.toStdString();
}

}  // namespace

CListBoxCtrl::CListBoxCtrl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(0);
    setHeaderLabels({});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets Qt take one row's height for all rows, which holds because the delegate's height
    // depends on the font and the image size, not on the text.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own shortening is off because the delegate shortens the text itself.
    setTextElideMode(Qt::ElideNone);
    // The list is the delegate's parent and deletes it; setItemDelegate doesn't take ownership.
    setItemDelegate(new ListBoxDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

CListBoxCtrl::~CListBoxCtrl() {
    // Without a key nothing is stored. Otherwise each width is written as decimal text under
    // "Column0", "Column1" and so on; the base class, and so its header, still exists at this
    // point.
    if (m_ColumnWidthKey.isEmpty()) return;
    const std::string key = StoreKeyPath(m_ColumnWidthKey);
    platform::SettingsStore& store = platform::SettingsStore::Profile();
    for (int i = 0; i < columnCount(); ++i)
        store.WriteSharedString(key, "Column" + std::to_string(i), std::to_string(columnWidth(i)));
}

int CListBoxCtrl::InsertColumn(int column, const QString& title, int width) {
    const int count = columnCount();
    // An index out of range is moved to the nearest end: asking for 99 in a list of two columns
    // appends, and 2 is returned.
    column = std::clamp(column, 0, count);
    QStringList titles;
    for (int i = 0; i < count; ++i) titles << headerItem()->text(i);
    std::vector<int> widths;
    // Titles and widths are copied before the column count changes, then set again for all
    // columns, so that each width stays with its title.
    for (int i = 0; i < count; ++i) widths.push_back(columnWidth(i));
    titles.insert(column, title);
    widths.insert(widths.begin() + column, width);
    // Cells right of the new column move over with their titles.
    for (int row = 0; row < GetItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        // Runs from right to left, so each text is read before it is overwritten. Inserting at 1
        // among two columns copies text 1 to 2 and then empties 1. Only texts move; the row's data
        // value stays in column 0.
        for (int i = count; i > column; --i) item->setText(i, item->text(i - 1));
        item->setText(column, QString());
    }
    setColumnCount(count + 1);
    setHeaderLabels(titles);
    for (int i = 0; i <= count; ++i) setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
    return column;
}

QTreeWidgetItem* CListBoxCtrl::Item(int row) const {
    return IsValidIndex(row) ? topLevelItem(row) : nullptr;
}

int CListBoxCtrl::InsertItem(int row, const QString& text) {
    // The row is clamped, so callers must go on with the returned number: inserting at 100 into
    // three rows gives 3.
    row = std::clamp(row, 0, GetItemCount());
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setText(0, text);
    insertTopLevelItem(row, item);
    return row;
}

bool CListBoxCtrl::SetItemText(int row, int column, const QString& text) {
    QTreeWidgetItem* item = Item(row);
    if (!item || !HasColumn(column)) return false;
    item->setText(column, text);
    return true;
}

QString CListBoxCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = Item(row);
    return item && HasColumn(column) ? item->text(column) : QString();
}

bool CListBoxCtrl::SetItemData(int row, std::uintptr_t data) {
    QTreeWidgetItem* item = Item(row);
    if (!item) return false;
    // Only the number is kept. If it stands for a pointer, the caller still owns the object, and
    // DeleteItem doesn't free it.
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

std::uintptr_t CListBoxCtrl::GetItemData(int row) const {
    const QTreeWidgetItem* item = Item(row);
    // Zero is returned for a missing row as well as for a row without data, so it can't tell the
    // two apart.
    return item ? static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong()) : 0;
}

bool CListBoxCtrl::DeleteItem(int row) {
    if (!IsValidIndex(row)) return false;
    // takeTopLevelItem hands the item over to the caller, so it must be deleted here. The rows
    // below move up by one, which makes row numbers held elsewhere stale.
    delete takeTopLevelItem(row);
    return true;
}

void CListBoxCtrl::EnsureVisible(int row) {
    if (QTreeWidgetItem* item = Item(row)) scrollToItem(item);
}

void CListBoxCtrl::SetSmallImage(const QIcon& icon) {
    smallImage_ = icon;
    // The cells are painted on the viewport, so that is what needs the repaint.
    viewport()->update();
}

void CListBoxCtrl::SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare) {
    // Taking the rows out drops their selection, which sorting must keep.
    QTreeWidgetItem* current = currentItem();
    std::vector<QTreeWidgetItem*> rows;
    std::vector<QTreeWidgetItem*> selected;
    for (int row = 0; row < GetItemCount(); ++row) {
        rows.push_back(topLevelItem(row));
        if (rows.back()->isSelected()) selected.push_back(rows.back());
    }
    auto data = [](const QTreeWidgetItem* item) {
        return static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong());
    };
    // The callback sees the rows' data values, not their texts, and a negative result puts the
    // first row ahead. It must order consistently, as std::stable_sort requires; rows that compare
    // as equal keep their order.
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return compare(data(a), data(b)) < 0;
    });
    while (GetItemCount() > 0) takeTopLevelItem(GetItemCount() - 1);
    // Taking items out didn't delete them, so the same objects go back and the pointers saved
    // above stay valid.
    for (QTreeWidgetItem* item : rows) addTopLevelItem(item);
    // NoUpdate moves the current row without touching the selection, which the next line restores.
    if (current) setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected) item->setSelected(true);
}

int CListBoxCtrl::GetNextSelectedItem(int after) const {
    // Passing -1 starts at the first row. Passing each result back in walks through the selection
    // until -1 is returned.
    for (int row = std::max(after + 1, 0); row < GetItemCount(); ++row)
        if (topLevelItem(row)->isSelected()) return row;
    return -1;
}

void CListBoxCtrl::SelectItem(int row) {
    // Adds the row to the selection; rows already selected stay so.
    if (QTreeWidgetItem* item = Item(row)) item->setSelected(true);
}

bool CListBoxCtrl::DeselectAll() {
    for (int row = 0; row < GetItemCount(); ++row) topLevelItem(row)->setSelected(false);
    return true;
}

bool CListBoxCtrl::SelectAll() {
    for (int row = 0; row < GetItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        // Stops at the first row that can't be selected, leaving the rows before it selected. Rows
        // made by InsertItem can be selected.
        if (!item->flags().testFlag(Qt::ItemIsSelectable)) return false;
        item->setSelected(true);
    }
    return true;
}

bool CListBoxCtrl::IsItemSelected(int row) const {
    const QTreeWidgetItem* item = Item(row);
    return item && item->isSelected();
}

QString CListBoxCtrl::FitText(const QString& text, const QFontMetrics& metrics, int available,
                              bool atStart) {
    // The text has to be narrower than the space; an equal width is already shortened.
    if (metrics.horizontalAdvance(text) < available) return text;
    QString shortened = text;
    // With ten characters and dots of 10 pixels each and 75 available, four characters remain. At
    // the start, "abcdefghij" is cut to "ghij" and its first three characters are overwritten,
    // giving "...j"; at the end it becomes "abcd...".
    if (atStart) {
        // One character is always left, so in a very narrow column the result may still be too
        // wide, and the clip in paint cuts it off.
        while (shortened.size() > 1 &&
               metrics.horizontalAdvance(shortened + kEllipsis) >= available)
            shortened.remove(0, 1);
        shortened.replace(0, std::min<qsizetype>(3, shortened.size()),
                          kEllipsis.left(std::min<qsizetype>(3, shortened.size())));
    } else {
        while (shortened.size() > 1 &&
               metrics.horizontalAdvance(kEllipsis + shortened) >= available)
            shortened.chop(1);
        shortened += kEllipsis;
    }
    return shortened;
}

QRect CListBoxCtrl::TextRect(const QRect& cell, int column) const {
    QRect area = cell;
    // Moving only the left edge keeps the right one, so the text width shrinks by the image's
    // width.
    if (column == 0 && HasSmallImage()) area.setLeft(cell.left() + kImageWidth);
    return area;
}

QString CListBoxCtrl::ShownText(int row, int column) const {
    if (!IsValidIndex(row) || !HasColumn(column)) return {};
    // Only the width matters for shortening, so the height is a dummy. The cap, text area and
    // 4-pixel margin must match those in paint, or the result would differ from what is drawn.
    const QRect cell(0, 0, columnWidth(column), 1);
    return FitText(GetItemText(row, column).left(kMaxCellText), QFontMetrics(font()),
                   TextRect(cell, column).width() - 4, m_EllipsisAtStart == 1);
}

}  // namespace pallix
