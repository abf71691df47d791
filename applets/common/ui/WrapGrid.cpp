/*
 * Draws a table whose rows grow to fit wrapped text and edits its cells in one shared memo laid
 * over them. Cell state lives in cells_, a row-major array that SetColCount and SetRowCount keep
 * in step with the table. A paint runs PrePaint, which sets row heights from line counts, and then
 * reaches DrawCell through the delegate. An edit runs from GetEditText through the memo's events
 * in eventFilter to CloseEditor, with editCol_ and editRow_ naming the cell. Dragging a column
 * border changes widths at once; the release may refit the columns to the grid's width.
 */
#include "applets/common/ui/WrapGrid.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>

#include "applets/common/ui/PixelDrawing.h"

namespace pallix::applets {

namespace {

Qt::Alignment HorizontalAlignment(TAlignment alignment) {
    switch (alignment) {
        case TAlignment::taRightJustify:
            return Qt::AlignRight;
        case TAlignment::taCenter:
            return Qt::AlignHCenter;
        case TAlignment::taLeftJustify:
            break;
    }
    return Qt::AlignLeft;
}

// Used both for measuring and for drawing, so that the lines counted for a row are the lines
// DrawCell puts in it.
QTextOption TextFormat(const TWrapCells& cell) {
    QTextOption option(HorizontalAlignment(cell.Alignment) | Qt::AlignTop);
    option.setWrapMode(cell.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::NoWrap);
    return option;
}

// QTextLayout breaks a line at U+2028 but not at a newline character, so newlines become that
// separator when the cell wraps. Without wrapping they become spaces and the text stays on one
// line.
QString LaidOutText(const TWrapCells& cell) {
    QString text = cell.Text;
    if (cell.WordWrap)
        text.replace(u'\n', QChar::LineSeparator);
    else
        text.replace(u'\n', u' ');
    return text;
}

// The height the text lays out to within width.
int LayoutHeight(const TWrapCells& cell, int width) {
    QTextLayout layout(LaidOutText(cell), cell.Font);
    layout.setTextOption(TextFormat(cell));
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A cell narrower than its margins gives a negative width; at least 1 is used so that the
        // layout still gets a usable line width.
        line.setLineWidth(std::max(width, 1));
        ++lines;
    }
    layout.endLayout();
    // Counts lines times the grid's own line height instead of the layout's height, so that
    // LinesOf can divide it back exactly.
    return lines * TWrapGrid::LineHeight(cell.Font);
}

}  // namespace

TWrapCells::TWrapCells(TWrapGrid& grid) : Grid(&grid) { Initialize(); }

// Copies the grid's settings as they are now. Changing the grid's colours, alignment or wrapping
// later does not reach existing cells until Reset calls this again, which also clears their text.
void TWrapCells::Initialize() {
    Font = Grid->font();
    Color = Grid->Color;
    SelectBoxColor = Grid->SelectBoxColor;
    EditTextColor = Grid->EditTextColor;
    EditorColor = Grid->EditorColor;
    IndicatorColor = Grid->Color;
    Alignment = Grid->Alignment;
    WordWrap = Grid->WordWrap;
    ShowIndicator = false;
    SelectBoxStyle = Grid->SelectBoxStyle;
    Text.clear();
    IndicatorRaised = false;
    leftMargin_ = 3;
    rightMargin_ = 3;
    UnFocusSelectColor = Grid->UnFocusSelectColor;
    UnFocusSelectTextColor = Grid->UnFocusSelectTextColor;
}

TWrapGridEditor::TWrapGridEditor(QWidget& grid, QWidget* parent)
    : QTextEdit(parent), grid_(grid) {
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Inset at the sides only: the text starts where the cell drew it, so that the lines
    // the row was sized for fit the memo without scrolling.
    document()->setDocumentMargin(0);
    setViewportMargins(kSideMargin, 0, kSideMargin, 0);
    resize(0, 0);
    hide();
    // Typed, pasted and set text alike get the grid's line height.
    connect(document(), &QTextDocument::contentsChanged, this, [this] { KeepLineHeight(); });
}

// The fixed block height is derived from the font, so a new font needs it worked out again.
void TWrapGridEditor::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) KeepLineHeight();
}

void TWrapGridEditor::KeepLineHeight() {
    // Changing a block's format emits contentsChanged, which calls this method again; the flag
    // stops that recursion.
    if (keepingLineHeight_) return;
    keepingLineHeight_ = true;
    const int height = TWrapGrid::LineHeight(font());
    QTextBlockFormat fixed;
    fixed.setLineHeight(height, QTextBlockFormat::FixedHeight);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        // Blocks that already have the right height are left alone, so ordinary typing adds no
        // format change.
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight &&
            format.lineHeight() == height)
            continue;
        // Part of the edit that made the block, so that undoing it leaves no step behind.
        QTextCursor cursor(block);
        cursor.joinPreviousEditBlock();
        cursor.mergeBlockFormat(fixed);
        cursor.endEditBlock();
    }
    keepingLineHeight_ = false;
}

QRect TWrapGridEditor::FormattingRect() const { return viewport()->geometry(); }

bool TWrapGridEditor::focusNextPrevChild(bool next) {
    // Tab and Backtab in the memo leave the grid: its own handling would move the current
    // cell, and the grid hands its focus straight back to the memo. The next control is
    // the first past the grid and its children that takes focus by Tab.
    QWidget* control = &grid_;
    // The focus chain is a ring, so the walk ends at the grid at the latest. Then no other control
    // takes the focus and it stays where it is; true is still returned, which marks the key as
    // handled.
    for (;;) {
        control = next ? control->nextInFocusChain() : control->previousInFocusChain();
        if (!control || control == &grid_) return true;
        if (grid_.isAncestorOf(control) || control->window() != grid_.window()) continue;
        QWidget* taker = control;
        while (taker->focusProxy()) taker = taker->focusProxy();
        // A control whose focus goes to a child is reached from the near side only.
        const bool composite = taker != control &&
                               (next ? taker->isAncestorOf(control) : control->isAncestorOf(taker));
        if (!composite && taker->isEnabled() && (taker->focusPolicy() & Qt::TabFocus) &&
            control->isVisible() && control->isEnabled()) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

class TWrapGrid::Delegate : public QStyledItemDelegate {
  public:
    explicit Delegate(TWrapGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The model index is turned round here: DrawCell and the grid's other cell methods take
        // the column first, then the row.
        grid_.DrawCell(*painter, index.column(), index.row(), option.rect);
    }
    // Cells are edited in the memo only; the one-line editor never shows.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        return nullptr;
    }

  private:
    TWrapGrid& grid_;
};

TWrapGrid::TWrapGrid(QWidget* parent) : QTableWidget(5, 5, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The style's own minimum would otherwise stop a column from being made as narrow as
    // DragBorderTo allows.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // A Qt section includes its grid line, while the sizes used in this class leave it out, so the
    // line is added here.
    horizontalHeader()->setDefaultSectionSize(64 + GridLineWidth());
    verticalHeader()->setDefaultSectionSize(defaultRowHeight_ + GridLineWidth());
    for (int col = 0; col < columnCount(); ++col) SetColWidths(col, 64);
    for (int row = 0; row < rowCount(); ++row) SetRowHeights(row, defaultRowHeight_);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new Delegate(*this));

    // The colours must be set before InitializeCellArray below, because each new cell copies them
    // from the grid.
    Color = palette().color(QPalette::Base);
    FixedColor = palette().color(QPalette::Button);
    EditorColor = Color;
    SelectBoxColor = palette().color(QPalette::Highlight);
    UnFocusSelectColor = palette().color(QPalette::Base);
    UnFocusSelectTextColor = palette().color(QPalette::Text);
    // The height that Reset returns to. PrePaint resizes the grid without touching it; SetHeight
    // replaces it.
    designHeight_ = height();

    editor_ = new TWrapGridEditor(*this, viewport());
    editor_->setFont(font());
    // The filter sees the memo's focus and key events before the memo does; eventFilter depends on
    // it to store the text and to end the edit.
    editor_->installEventFilter(this);
    // Its mouse moves arrive at its text area, with no button held too.
    editor_->viewport()->installEventFilter(this);
    editor_->viewport()->setMouseTracking(true);
    // Hovering over a column border shows that it can be dragged.
    viewport()->setMouseTracking(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { ColWidthsChanged(); });
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (OnTopLeftChanged) OnTopLeftChanged(this);
        });

    // ResizeWrapCellArray does nothing until this is set, so it has to come before the first
    // filling of the array.
    isLoaded_ = true;
    InitializeCellArray();
}

TWrapGrid::~TWrapGrid() = default;

// Row heights and column widths are given without the grid line throughout; these four methods
// convert to and from Qt's section sizes. With a line of 1 pixel, a row of 24 is a section of 25.
int TWrapGrid::RowHeights(int row) const { return rowHeight(row) - GridLineWidth(); }

void TWrapGrid::SetRowHeights(int row, int height) { setRowHeight(row, height + GridLineWidth()); }

int TWrapGrid::ColWidths(int col) const { return columnWidth(col) - GridLineWidth(); }

void TWrapGrid::SetColWidths(int col, int width) { setColumnWidth(col, width + GridLineWidth()); }

QRect TWrapGrid::CellRect(int col, int row) const {
    return QRect(columnViewportPosition(col), rowViewportPosition(row), ColWidths(col),
                 RowHeights(row));
}

void TWrapGrid::InitializeCellArray() {
    // A count of -1 stands for no array; once there is one, a further call must not replace its
    // cells.
    if (cellCount_ >= 0) return;
    ResizeWrapCellArray(0, 0);
}

// Rebuilds the array for the table's present size. Cells inside both the old and the new bounds
// are moved over with their contents, new positions get fresh cells, and cells outside the new
// bounds are destroyed, so pointers to them from GetWrapCell become invalid.
void TWrapGrid::ResizeWrapCellArray(int oldCols, int oldRows) {
    if (!isLoaded_) return;
    const int cols = ColCount();
    const int rows = RowCount();
    std::vector<std::unique_ptr<TWrapCells>> cells(static_cast<std::size_t>(cols * rows));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // The index changes with the column count: going from 5 to 6 columns, the cell at
            // column 3 of row 2 moves from 2 * 5 + 3 = 13 to 2 * 6 + 3 = 15. Hence the old
            // cellCols_ on the reading side.
            auto& cell = cells[static_cast<std::size_t>(row * cols + col)];
            if (col < oldCols && row < oldRows && col < cellCols_ && row < cellRows_)
                cell = std::move(cells_[static_cast<std::size_t>(row * cellCols_ + col)]);
            else
                cell = std::make_unique<TWrapCells>(*this);
        }
    cells_ = std::move(cells);
    cellCols_ = cols;
    cellRows_ = rows;
    cellCount_ = cols * rows;
    // An empty table goes back to the state of no array. GetWrapCell then returns null for every
    // position, and the setters below read the old size as 0.
    if (cellCount_ == 0) cellCols_ = cellRows_ = cellCount_ = -1;
}

// Calling setColumnCount alone would leave cells_ in its old shape: DrawCell would find no cell
// for the new columns and draw nothing there. The same holds for SetRowCount.
void TWrapGrid::SetColCount(int value) {
    const int old = std::max(cellCols_, 0);
    setColumnCount(value);
    ResizeWrapCellArray(old, std::max(cellRows_, 0));
}

void TWrapGrid::SetRowCount(int value) {
    const int old = std::max(cellRows_, 0);
    setRowCount(value);
    ResizeWrapCellArray(std::max(cellCols_, 0), old);
}

void TWrapGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = value;
    verticalHeader()->setDefaultSectionSize(value + GridLineWidth());
    for (int row = 0; row < rowCount(); ++row) SetRowHeights(row, value);
}

// Null outside the array, including -1 for both when no cell is being edited; callers rely on that
// instead of checking first.
TWrapCells* TWrapGrid::GetWrapCell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cellCols_ || row >= cellRows_) return nullptr;
    return cells_[static_cast<std::size_t>(row * cellCols_ + col)].get();
}

// Takes ownership and destroys the cell it replaces. A null cell or a position outside the array
// changes nothing, and the cell passed in is then destroyed.
void TWrapGrid::SetWrapCell(int col, int row, std::unique_ptr<TWrapCells> cell) {
    if (col < 0 || row < 0 || col >= cellCols_ || row >= cellRows_ || !cell) return;
    cells_[static_cast<std::size_t>(row * cellCols_ + col)] = std::move(cell);
}

void TWrapGrid::SetDefaultDrawing(bool on) {
    defaultDrawing_ = on;
    viewport()->update();
}

void TWrapGrid::SetMaskSelection(bool on) {
    maskSelection_ = on;
    if (isLoaded_) viewport()->update();
}

// Keeps the limit from 1 to kMaxWrapLimit, so that a row always counts at least one line. No
// repaint is asked for; the new limit counts the next time lines are counted.
void TWrapGrid::SetWrapLimit(int value) {
    wrapLimit_ = value <= 0 ? 1 : std::min(value, kMaxWrapLimit);
}

void TWrapGrid::SetFreezeFrame(bool on) {
    freezeFrame_ = on;
    if (isLoaded_) viewport()->update();
}

void TWrapGrid::SetHeight(int value) {
    designHeight_ = value;
    resize(width(), value);
    if (isLoaded_) viewport()->update();
}

// Puts back the default row heights, the design height and the grid's settings in every cell. The
// cells' texts and the recorded fixed widths are lost; column widths and counts stay.
void TWrapGrid::Reset() {
    for (int row = 0; row < rowCount(); ++row) SetRowHeights(row, defaultRowHeight_);
    resize(width(), designHeight_);
    fixedColWidths_.clear();
    for (auto& cell : cells_) cell->Initialize();
    viewport()->update();
}

// Leaves the cells' other settings alone and asks for no repaint.
void TWrapGrid::ClearText() {
    for (auto& cell : cells_) cell->Text.clear();
}

// The list grows by one at a time: with two widths recorded, index 2 appends, while 3 or a
// negative index is ignored. Widths therefore have to be set in column order from 0.
void TWrapGrid::SetFixedColWidth(int index, int width) {
    const int count = static_cast<int>(fixedColWidths_.size());
    if (index >= 0 && index < count)
        fixedColWidths_[static_cast<std::size_t>(index)] = width;
    else if (index == count)
        fixedColWidths_.push_back(width);
}

// Sizes column 0 to the given text and gives column 1 the rest, so the grid needs two columns.
// With a width of 300, a text of 80, grid lines of 1 and a single border, the second gets 300 - 80
// - 2 - 4 = 214.
void TWrapGrid::Init2ColWidths(const QFont& font, const QString& text) {
    setFont(font);
    const int first = QFontMetrics(font).horizontalAdvance(text);
    const int second = width() - first - 2 * GridLineWidth() - (SingleBorder() ? 4 : 2);
    SetColWidths(0, first);
    SetColWidths(1, second);
    SetFixedColWidth(0, first);
    SetFixedColWidth(1, second);
    // Each cell holds its own copy of the font, so setting the grid's does not change them.
    for (auto& cell : cells_) cell->Font = font;
}

// With FixedWidth on, text wraps to the recorded width even after the column was dragged; columns
// without a recorded width use their real one.
int TWrapGrid::GetCellWidth(int col, int) const {
    if (FixedWidth && col < static_cast<int>(fixedColWidths_.size()))
        return fixedColWidths_[static_cast<std::size_t>(col)];
    return ColWidths(col);
}

int TWrapGrid::LineHeight(const QFont& font) {
    return QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("pH")).height();
}

// Rounds down to whole lines and gives at least 1 before the limit is applied: a height of 39 with
// lines of 13 gives (39 - 13) / 13 + 1 = 3, and 2 under a limit of 2. A line height of 0 is caught
// before the division.
int TWrapGrid::LinesOf(int height, int lineHeight, int limit) {
    const int lines =
        height <= lineHeight || lineHeight <= 0 ? 1 : (height - lineHeight) / lineHeight + 1;
    return std::min(lines, limit);
}

int TWrapGrid::GetCellLineCount(int col, int row) const {
    const TWrapCells* cell = GetWrapCell(col, row);
    if (!cell || cell->Text.isEmpty()) return 1;
    // The same width as the text box in DrawCell; if one changes without the other, rows no longer
    // fit their text.
    const int width = GetCellWidth(col, row) - cell->LeftMargin() - cell->RightMargin();
    return LinesOf(LayoutHeight(*cell, width), LineHeight(cell->Font), wrapLimit_);
}

// The tallest cell decides: counts of 1, 3 and 2 make a row of 3 lines.
int TWrapGrid::GetRowLineCount(int row) const {
    if (!isLoaded_) return 1;
    int lines = 1;
    for (int col = 0; col < ColCount(); ++col) lines = std::max(lines, GetCellLineCount(col, row));
    return lines;
}

// A hidden last row must not add to the grid's height, so the height sums stop before it.
int TWrapGrid::CountedRows() const {
    return LastRowHidden ? std::max(RowCount() - 1, 0) : RowCount();
}

// Works out the height the grid needs without changing any row, and records each row's share for
// GetActualRowHeight. With a default height of 24, grid lines of 1 and text lines of 13, a row of
// three lines takes 24 + 1 + 2 * 13 = 51.
int TWrapGrid::CalculateHeight() {
    const int h = LineHeight(font());
    actualRowHeights_.clear();
    int total = 0;
    for (int row = 0; row < CountedRows(); ++row) {
        actualRowHeights_.push_back(defaultRowHeight_ + GridLineWidth() +
                                    (GetRowLineCount(row) - 1) * h);
        total += actualRowHeights_.back();
    }
    return total + BorderAllowance();
}

// Reads what the last CalculateHeight recorded; 0 for rows it did not count, or before its first
// run.
int TWrapGrid::GetActualRowHeight(int row) const {
    if (row < 0 || row >= static_cast<int>(actualRowHeights_.size())) return 0;
    return actualRowHeights_[static_cast<std::size_t>(row)];
}

// A negative column or row clears the selection without asking OnSelectCell. Otherwise the handler
// is asked first and can refuse, which leaves the current cell as it was.
void TWrapGrid::SelectedCell(int col, int row) {
    if (col >= 0 && row >= 0 && OnSelectCell) {
        bool select = true;
        OnSelectCell(this, col, row, select);
        if (!select) return;
    }
    if (row >= RowCount() || col >= ColCount()) return;
    if (col < 0 || row < 0) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
}

// Fits the row heights to the wrapped text and, with AutoAdjustHeight, the grid's height to its
// rows. Heights are changed only where they differ, so once everything fits, a paint resizes
// nothing and the repaints come to rest.
void TWrapGrid::PrePaint() {
    const int h = LineHeight(font());
    if (OnPrePaint) OnPrePaint(this);
    if (!WordWrap || freezeFrame_) return;
    bool changed = false;
    for (int row = 0; row < CountedRows(); ++row) {
        // The first line is covered by the default height and only further lines add to it: three
        // lines of 13 on a default of 24 want 50. A row of 24 then has a delta of 26, and the grid
        // grows by the same amount.
        const int wanted = (GetRowLineCount(row) - 1) * h + defaultRowHeight_;
        const int delta = wanted - RowHeights(row);
        if (delta == 0) continue;
        SetRowHeights(row, wanted);
        changed = true;
        if (AutoAdjustHeight) resize(width(), height() + delta);
    }
    if (changed) {
        if (OnHeightChange && AutoAdjustHeight) OnHeightChange(this);
        // The grid's total height is checked only in a pass that changed no row.
        return;
    }
    // RowHeights leaves out the grid lines, so one per counted row is added here.
    int total = CountedRows() * GridLineWidth() + BorderAllowance();
    for (int row = 0; row < CountedRows(); ++row) total += RowHeights(row);
    if (AutoAdjustHeight && total != height()) {
        resize(width(), total);
        if (OnHeightChange) OnHeightChange(this);
    }
}

void TWrapGrid::paintEvent(QPaintEvent* event) {
    PrePaint();
    QTableWidget::paintEvent(event);
}

void TWrapGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect) {
    const TWrapCells* cell = GetWrapCell(col, row);
    if (!cell) return;
    const bool editing = editor_->isVisible() && editCol_ == col && editRow_ == row;
    if (editing) {
        // Placing the memo while its cell is painted keeps it on the cell when the grid scrolls or
        // a row or column changes size.
        PlaceEditor();
        // The memo is the current cell: no selection shows beside it.
        if (selectionModel()->hasSelection()) clearSelection();
    }
    if (!defaultDrawing_) return;

    const bool fixed = col < FixedCols || row < FixedRows;
    const bool selected = selectionModel()->isSelected(model()->index(row, col));
    const bool focused = hasFocus() || viewport()->hasFocus();
    const SystemColours colours(*this);
    QColor text = palette().color(QPalette::Text);
    painter.save();
    // The order matters: fixed cells keep their colour in any state, and a cell being edited gets
    // no background of its own apart from the strip below.
    if (fixed) {
        painter.fillRect(rect, FixedColor);
    } else if (selected && !focused && !editing && !maskSelection_) {
        painter.fillRect(rect, cell->UnFocusSelectColor);
        text = cell->UnFocusSelectTextColor;
    } else if (editing) {
        // The memo starts 2 pixels below the cell's top, so only that strip is left to paint; its
        // colour follows the memo's focus.
        const QColor line =
            editor_->hasFocus() ? cell->EditorColor : palette().color(QPalette::Highlight);
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), line);
    } else {
        painter.fillRect(rect, cell->Color);
    }
    if (fixed) {
        painter.setPen(colours.btnHighlight);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(colours.btnShadow);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    if (!editing) {
        // Starts 2 pixels down, as the memo does, so the text does not jump when an edit opens or
        // closes.
        const QRectF box(rect.left() + cell->LeftMargin(), rect.top() + 2,
                         GetCellWidth(col, row) - cell->LeftMargin() - cell->RightMargin(),
                         rect.height() - 2);
        painter.setClipRect(rect);
        painter.setFont(cell->Font);
        painter.setPen(text);
        painter.drawText(box, LaidOutText(*cell), TextFormat(*cell));
        painter.setClipping(false);
    }
    if (selected && focused && !editing && !maskSelection_)
        DrawSelectOutline(painter, rect, cell->SelectBoxColor, cell->SelectBoxStyle);
    if (cell->ShowIndicator) {
        // Sized by the default row height, so the indicator stays beside the first line when the
        // row grows.
        const QRect box(rect.left() + 2, rect.top() + 2, 6, defaultRowHeight_ - 4);
        painter.fillRect(box, cell->IndicatorColor);
        // A raised box has light top and left edges and dark bottom and right ones; a sunken box
        // has them swapped.
        painter.setPen(cell->IndicatorRaised ? colours.btnHighlight : colours.btnShadow);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(cell->IndicatorRaised ? colours.btnShadow : colours.btnHighlight);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    }
    painter.restore();
}

void TWrapGrid::DrawSelectOutline(QPainter& painter, const QRect& rect, const QColor& colour,
                                  TSelectBox style) {
    const int w = rect.width();
    const int h = rect.height();
    const auto at = [&](int x, int y) { return QPoint(rect.left() + x, rect.top() + y); };
    painter.save();
    painter.setPen(QPen(colour, 1));
    switch (style) {
        case TSelectBox::osThinDotted:
        case TSelectBox::osThickDotted: {
            const int depth = style == TSelectBox::osThinDotted ? 1 : 2;
            for (int ring = 0; ring < depth; ++ring) {
                // Every second pixel gives the dots: a width of 10 draws at 0, 2, 4, 6 and 8. The
                // thick style repeats this one pixel further in.
                for (int x = 0; x < w; x += 2) {
                    painter.drawPoint(at(x, ring));
                    painter.drawPoint(at(x, h - 1 - ring));
                }
                for (int y = 0; y < h; y += 2) {
                    painter.drawPoint(at(ring, y));
                    painter.drawPoint(at(w - 1 - ring, y));
                }
            }
            break;
        }
        case TSelectBox::osThinSolid:
            painter.drawPolyline(
                QPolygon({at(0, 0), at(0, h - 1), at(w - 1, h - 1), at(w - 1, 0), at(0, 0)}));
            break;
        case TSelectBox::osThickSolid:
            painter.setPen(QPen(colour, 2));
            // Drawn one pixel in from the top left, because a pen 2 wide reaches to both sides of
            // its path and would otherwise leave the cell.
            painter.drawPolygon(QPolygon({at(1, 1), at(1, h - 1), at(w - 1, h - 1), at(w - 1, 1)}));
            break;
    }
    painter.restore();
}

// What the columns can share, in the terms of ColWidths: the width without the border and without
// one grid line per column.
int TWrapGrid::FillWidth() const {
    return width() - (ColCount() * GridLineWidth() + BorderAllowance());
}

// Starts a possible column sizing for both plain presses and border drags. A press in a fixed
// column selects the first cell that is not fixed in that row.
void TWrapGrid::MouseDown(QPoint at) {
    if (editorOpen_) CloseEditor();
    const int row = rowAt(at.y());
    const int col = columnAt(at.x());
    if (row >= FixedRows && col >= 0 && col < FixedCols && FixedCols < ColCount())
        SelectedCell(FixedCols, row);
    sizeStartX_ = at.x();
    mouseIsDown_ = true;
    // Looking 5 pixels to the left finds the column whose right border was pressed, even from just
    // past the line: with the line at 64, a press at 67 looks at 62, still in that column. Left of
    // the first column the result is -1, hence the max.
    sizedCol_ = std::max(columnAt(at.x() - 5), 0);
}

// Width changes count as the user's only while the button is down; those made by code elsewhere
// start no refit.
void TWrapGrid::ColWidthsChanged() {
    if (mouseIsDown_) sizingPending_ = true;
    if (isLoaded_ && mouseIsDown_ && OnColumnSized) OnColumnSized(this);
}

void TWrapGrid::MouseUp(QPoint at) {
    // Cleared before SizeCols, whose own width changes would otherwise mark a new sizing and run
    // OnColumnSized again.
    mouseIsDown_ = false;
    if (at.x() != sizeStartX_ && AdjustSizedCols) SizeCols(at.x());
}

// Refits the columns after a drag so that they fill the grid's width again. The neighbour to the
// right gives or takes the space; the last column has none and is itself fitted.
void TWrapGrid::SizeCols(int x) {
    if (!sizingPending_) return;
    const int k = sizedCol_;
    const int d = x - sizeStartX_;
    const auto othersThan = [&](int j) {
        int sum = 0;
        for (int col = 0; col < ColCount(); ++col)
            if (col != j) sum += ColWidths(col);
        return sum;
    };
    const auto fill = [&](int j) { SetColWidths(j, FillWidth() - othersThan(j)); };
    if (k == ColCount() - 1) {
        fill(k);
    } else if (d > 0) {
        const int next = ColWidths(k + 1);
        // With three columns of 100, a fill width of 300 and grid lines of 1, a drag of 30 to the
        // right cuts the next column to 100 - 30 - 1 = 69, if that leaves more than the least
        // width allows. The dragged one then gets 300 - 69 - 100 = 131.
        SetColWidths(k + 1,
                     next > d + kLeastColWidth ? next - d - GridLineWidth() : kLeastColWidth);
        fill(k);
    } else if (d < 0) {
        if (std::abs(d) > FillWidth() - kLeastColWidth - othersThan(k))
            SetColWidths(k, kLeastColWidth);
        // In the same grid, a drag of 30 to the left leaves the column at 70, and its neighbour
        // gets 300 - 70 - 100 = 130.
        fill(k + 1);
    }
    // The pending mark is cleared so that a later release without a sizing stops at the first
    // line.
    sizingPending_ = false;
    sizedCol_ = sizeStartX_ = -1;
}

int TWrapGrid::ColumnBorderAt(QPoint at) const {
    // As far as 3 pixels either side of the line, the last column winning where borders
    // crowd, so that a column dragged narrow can be widened again.
    constexpr int kReach = 3;
    if (rowAt(at.y()) < 0) return -1;
    int found = -1;
    for (int col = 0; col < ColCount(); ++col) {
        if (isColumnHidden(col)) continue;
        // The last pixel of the section: a column section starting at 0 and 65 wide has it at 64,
        // so positions 61 to 67 catch the border.
        const int line = columnViewportPosition(col) + columnWidth(col) - 1;
        if (std::abs(at.x() - line) <= kReach) found = col;
    }
    return found;
}

bool TWrapGrid::StartsBorderDrag(QMouseEvent* event) {
    // Another button while a border is dragged changes nothing.
    if (dragCol_ >= 0 && (event->buttons() & Qt::LeftButton) && event->button() != Qt::LeftButton)
        return true;
    // A drag whose release never came ends here.
    dragCol_ = -1;
    const QPoint at = event->position().toPoint();
    const int col = event->button() == Qt::LeftButton ? ColumnBorderAt(at) : -1;
    if (col < 0) return false;
    dragCol_ = col;
    dragStartX_ = at.x();
    dragStartWidth_ = ColWidths(col);
    viewport()->setCursor(Qt::SplitHCursor);
    // Closes an open memo and records where the sizing starts, which SizeCols needs at the
    // release.
    MouseDown(at);
    return true;
}

void TWrapGrid::DragBorderTo(int x) {
    // Worked out from the width and position at the press, not from the last move, so that no
    // error builds up: a column of 100 pressed at 164 is 86 wide at 150. It stays at 1 or more
    // however far the mouse goes.
    SetColWidths(dragCol_, std::max(dragStartWidth_ + x - dragStartX_, 1));
}

void TWrapGrid::mousePressEvent(QMouseEvent* event) {
    if (StartsBorderDrag(event)) {
        event->accept();
        return;
    }
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    const int col = columnAt(at.x());
    bool select = row >= FixedRows && col >= FixedCols;
    // The handler is asked while the memo is still open. If it refuses, the base class never sees
    // the press and the current cell does not follow the mouse.
    if (select && OnSelectCell) OnSelectCell(this, col, row, select);
    // Before the base class handles the press: closing makes the edited cell current, which would
    // otherwise undo the move to the pressed cell.
    if (editorOpen_) CloseEditor();
    if (select) QTableWidget::mousePressEvent(event);
    MouseDown(at);
}

void TWrapGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The left button is no longer held, so the release was missed and the drag must not go on.
    if (dragCol_ >= 0 && !(event->buttons() & Qt::LeftButton)) dragCol_ = -1;
    if (dragCol_ >= 0) {
        // The widths follow the mouse; the refit waits for the release.
        DragBorderTo(at.x());
        event->accept();
        return;
    }
    // The cursor offers a drag only with no button held, so that it does not change during a press
    // on the cells.
    if (event->buttons() == Qt::NoButton && ColumnBorderAt(at) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QTableWidget::mouseMoveEvent(event);
}

void TWrapGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragCol_ >= 0) {
        if (event->button() == Qt::LeftButton) {
            DragBorderTo(at.x());
            // Cleared before MouseUp, so that the drag is over by the time the columns are
            // refitted. The release of another button is swallowed above without ending it.
            dragCol_ = -1;
            MouseUp(at);
            if (ColumnBorderAt(at) < 0) viewport()->unsetCursor();
        }
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
    MouseUp(at);
}

void TWrapGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second press on a border drags it again, and opens no memo.
    if (StartsBorderDrag(event)) {
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

bool TWrapGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent*) {
    // Never the base's: it would open its one-line editor. Edits are asked for (all
    // triggers) or come from a trigger the grid takes, and open the memo.
    if (!index.isValid() || index.column() < FixedCols || index.row() < FixedRows) return false;
    if (trigger != AllEditTriggers && !(editTriggers() & trigger)) return false;
    GetEditText(index.column(), index.row());
    return true;
}

void TWrapGrid::PlaceEditor() {
    if (editCol_ < 0 || editRow_ < 0) return;
    const QRect cell = CellRect(editCol_, editRow_);
    // Leaves the top 2 pixels of the cell free for the strip that DrawCell paints.
    editor_->setGeometry(cell.adjusted(0, 2, 0, 0));
    TakeEditorMargins();
}

// Copies the memo's text area into the cell's margins, so that the cell wraps and draws its text
// where the memo shows it. In a cell 100 wide with a text area from 3 to 96, the left margin is 3
// and the right one 100 - 96 - 1 = 3.
void TWrapGrid::TakeEditorMargins() {
    TWrapCells* cell = GetWrapCell(editCol_, editRow_);
    if (!cell) return;
    const QRect text = editor_->FormattingRect();
    cell->SetLeftMargin(text.left());
    cell->SetRightMargin(GetCellWidth(editCol_, editRow_) - text.right() - 1);
}

// Opens the memo on a cell; a position without a cell does nothing. On a grid that isn't visible
// only the edit position is set and the memo stays closed.
void TWrapGrid::GetEditText(int col, int row) {
    TWrapCells* cell = GetWrapCell(col, row);
    if (!cell) return;
    clearSelection();
    viewport()->update();
    editCol_ = col;
    editRow_ = row;
    editor_->clear();
    if (!isVisible()) return;
    editor_->show();
    editor_->raise();
    editor_->setFocus();
    // The handler runs before the memo gets the cell's text, font and colours, so what it sets of
    // these is overwritten below.
    if (OnEdShow) OnEdShow(this);
    editorOpen_ = true;
    QTextOption option = editor_->document()->defaultTextOption();
    option.setAlignment(HorizontalAlignment(cell->Alignment));
    editor_->document()->setDefaultTextOption(option);
    // The font goes in before the text, so the line height is right when the text arrives.
    editor_->setFont(cell->Font);
    editor_->setPlainText(cell->Text);
    SetEditorColours(cell->EditorColor, cell->EditTextColor);
    editor_->setLineWrapMode(cell->WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // Placed after the wrapping and font are set, and this also takes the memo's margins into the
    // cell.
    PlaceEditor();
    editor_->selectAll();
}

void TWrapGrid::CloseEditor() {
    // Must come before the focus moves: focusInEvent would otherwise hand the focus straight back
    // to the memo. The text is not stored here, since key releases in the memo already write it to
    // the cell.
    editorOpen_ = false;
    // Before the memo hides: hiding it with the focus would pass the focus on to the next
    // control for a moment.
    if (focusPolicy() != Qt::NoFocus && isVisible()) setFocus();
    editor_->resize(0, 0);
    editor_->lower();
    editor_->hide();
    const int col = editCol_;
    const int row = editRow_;
    // The position is copied and cleared first, so that handlers run by the change of current cell
    // find no edit in progress.
    editCol_ = editRow_ = -1;
    if (col >= 0 && row >= 0) setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
    if (OnEdHide) OnEdHide(this);
}

void TWrapGrid::SetEditorColours(const QColor& background, const QColor& text) {
    QPalette colours = editor_->palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Text, text);
    editor_->setPalette(colours);
}

QString TWrapGrid::GetEditorText() const { return editor_->toPlainText(); }

// Changes the memo only; the cell's Text takes it over at the next key release that stores the
// memo's text.
void TWrapGrid::SetEditorText(const QString& text) {
    editor_->setPlainText(text);
    editor_->selectAll();
}

void TWrapGrid::SetFocus() {
    if (editorOpen_)
        editor_->setFocus();
    else
        setFocus();
}

void TWrapGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    // Focus given to the grid while a cell is edited goes on to the memo.
    if (!editorOpen_) return;
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason) {
        editor_->setFocus(reason);
        return;
    }
    // The focus comes before the press, and a press on the cells closes the memo; a click
    // on the scroll bars or the frame leaves it open.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because this runs later: the press may have closed the memo, or the
            // focus may have moved on.
            if (editorOpen_ && hasFocus()) editor_->setFocus(Qt::MouseFocusReason);
        },
        Qt::QueuedConnection);
}

bool TWrapGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_->viewport() && event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves arrive in the text area's coordinates; the handler gets them relative to the whole
        // memo, side margins included.
        const QPoint at = editor_->viewport()->mapTo(editor_, mouse->position().toPoint());
        if (OnEdMouseMove)
            OnEdMouseMove(this, mouse->modifiers(), mouse->buttons(), at.x(), at.y());
    }
    if (watched != editor_) return QTableWidget::eventFilter(watched, event);
    // Null when no cell is being edited, so the cases below test it before use.
    TWrapCells* cell = GetWrapCell(editCol_, editRow_);
    switch (event->type()) {
        case QEvent::FocusIn:
            clearSelection();
            if (cell) SetEditorColours(cell->EditorColor, cell->EditTextColor);
            viewport()->update();
            if (OnEdEnter) OnEdEnter(this);
            break;
        case QEvent::FocusOut:
            if (editor_->isVisible()) {
                // A memo that stays open without the focus is shown in the highlight colours, like
                // a selected cell; the next FocusIn brings the cell's own colours back.
                SetEditorColours(palette().color(QPalette::Highlight),
                                 palette().color(QPalette::HighlightedText));
                viewport()->update();
            }
            clearSelection();
            if (OnEdExit) OnEdExit(this);
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter) {
                // Before CloseEditor, which resets the edit position that the handler is given.
                if (cell && OnSetEditText) OnSetEditText(this, editCol_, editRow_, cell->Text);
                CloseEditor();
            }
            // The key handlers run for Enter too, at a point where the memo is already closed.
            if (OnEdKeyDown) OnEdKeyDown(this, key->key(), key->modifiers());
            if (OnEdKeyPress)
                for (const QChar typed : key->text()) OnEdKeyPress(this, typed);
            // The memo takes no Return.
            if (enter) return true;
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && cell) {
                // The text is taken at the release because at the press the memo has not yet
                // handled the key. Placing the memo again then refreshes the cell's margins, and
                // the repaint below lets PrePaint fit the row to the new line count.
                cell->Text = editor_->toPlainText();
                PlaceEditor();
            }
            viewport()->update();
            if (OnEdKeyUp) OnEdKeyUp(this, key->key(), key->modifiers());
            break;
        }
        default:
            break;
    }
    return QTableWidget::eventFilter(watched, event);
}

}  // namespace pallix::applets
