// The report list of the suite's dialogs and of the readout-log bar: columns, rows with a
// number bound to each, several rows selectable, cell texts shortened with "..." at their
// start or end, optional grid lines, and the column widths written to the settings store
// when the control goes.
#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <cstdint>
#include <functional>

class QFontMetrics;

namespace pallix {

class CListBoxCtrl : public QTreeWidget {
    Q_OBJECT
  public:
    // Room the small image takes before the first column's text.
    static constexpr int kImageWidth = 16;
    // Longest cell text drawn; the rest is never shown.
    static constexpr int kMaxCellText = 1023;

    explicit CListBoxCtrl(QWidget* parent = nullptr);
    // Writes the column widths under the column-width key, when there is one.
    ~CListBoxCtrl() override;

    // Public settings, all off or empty at construction.
    // Key path below the suite's key in the settings store ("Software\Tulka Computer
    // Corporation\" in front is dropped); "Column<i>" there receives column i's width.
    QString m_ColumnWidthKey;
    int m_HorizontalGridLines = 0;
    int m_VerticalGridLines = 0;
    // 1 shortens too-long texts at their start, anything else at their end.
    int m_EllipsisAtStart = 0;

    // Columns and rows, in the report list's terms.
    int InsertColumn(int column, const QString& title, int width);
    int GetColumnCount() const { return columnCount(); }
    int GetColumnWidth(int column) const { return columnWidth(column); }
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }
    // Inserts a row (clamped to the row count) with the first column's text; returns it.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool SetItemData(int row, std::uintptr_t data);
    std::uintptr_t GetItemData(int row) const;
    bool DeleteItem(int row);
    void DeleteAllItems() { clear(); }
    int GetItemCount() const { return topLevelItemCount(); }
    void EnsureVisible(int row);
    // The picture drawn at the start of every row; a null icon means none.
    void SetSmallImage(const QIcon& icon);
    bool HasSmallImage() const { return !smallImage_.isNull(); }
    const QIcon& GetSmallImage() const { return smallImage_; }

    // Reorders the rows by their bound numbers: compare returns below 0, 0 or above 0.
    // Rows that compare equal keep their order.
    void SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare);

    // The next selected row after the given one (-1 starts at the top), or -1.
    int GetNextSelectedItem(int after) const;
    // Adds the row to the selection.
    void SelectItem(int row);
    bool DeselectAll();
    bool SelectAll();
    bool IsItemSelected(int row) const;
    bool IsValidIndex(int row) const { return row >= 0 && row < GetItemCount(); }
    bool HasColumn(int column) const { return column >= 0 && column < columnCount(); }

    // The text as a cell of the given width shows it: whole while narrower than the
    // width minus 4, else shortened around "...".
    static QString FitText(const QString& text, const QFontMetrics& metrics, int available,
                           bool atStart);
    // The text a cell of the list shows at its current width and font.
    QString ShownText(int row, int column) const;
    // Where a cell's text may go, as the drawing lays the row out.
    QRect TextRect(const QRect& cell, int column) const;

  private:
    QTreeWidgetItem* Item(int row) const;

    QIcon smallImage_;
};

}  // namespace pallix
