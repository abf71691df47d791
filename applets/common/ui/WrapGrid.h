// A string grid whose cells carry their own display attributes and wrap their text over
// several lines, whose rows grow to the number of wrapped lines (and the control with them
// when asked), whose columns can be kept filling its width when the user sizes one, and
// whose cells are edited in a borderless multi-line memo laid over the cell.
#pragma once

#include <QColor>
#include <QFont>
#include <QTableWidget>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <vector>

namespace pallix::applets {

enum class TSelectBox { osThinDotted, osThickDotted, osThinSolid, osThickSolid };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TWrapGrid;

// One cell's attributes, set from the grid when made or reset.
class TWrapCells {
  public:
    explicit TWrapCells(TWrapGrid& grid);
    // Takes the grid's attributes again; the text empties.
    void Initialize();

    int LeftMargin() const { return leftMargin_; }
    // A negative margin stores 2.
    void SetLeftMargin(int value) { leftMargin_ = value < 0 ? 2 : value; }
    int RightMargin() const { return rightMargin_; }
    void SetRightMargin(int value) { rightMargin_ = value < 0 ? 2 : value; }

    TWrapGrid* Grid;
    QFont Font;
    QColor Color;
    QColor SelectBoxColor;
    QColor EditTextColor;
    QColor EditorColor;
    QColor IndicatorColor;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool WordWrap = false;
    bool ShowIndicator = false;
    TSelectBox SelectBoxStyle = TSelectBox::osThinDotted;
    QString Text;
    bool IndicatorRaised = false;
    QColor UnFocusSelectColor;
    QColor UnFocusSelectTextColor;

  private:
    int leftMargin_ = 3;
    int rightMargin_ = 3;
};

// The memo the cells are edited in. Its lines are spaced as the grid sizes its rows, by
// one line height, whatever leading the font has.
class TWrapGridEditor : public QTextEdit {
  public:
    TWrapGridEditor(QWidget& grid, QWidget* parent);
    // The text area inside the memo, in its own coordinates.
    QRect FormattingRect() const;

  protected:
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

  private:
    static constexpr int kSideMargin = 4;
    void KeepLineHeight();
    QWidget& grid_;
    bool keepingLineHeight_ = false;
};

class TWrapGrid : public QTableWidget {
  public:
    static constexpr int kMaxWrapLimit = 200;
    static constexpr int kLeastColWidth = 10;

    using Event = std::function<void(TWrapGrid* sender)>;
    using SelectCellEvent = std::function<void(TWrapGrid* sender, int col, int row, bool& select)>;
    using SetEditTextEvent =
        std::function<void(TWrapGrid* sender, int col, int row, const QString& value)>;
    using KeyEvent = std::function<void(TWrapGrid* sender, int key, Qt::KeyboardModifiers shift)>;
    // A character typed.
    using KeyPressEvent = std::function<void(TWrapGrid* sender, QChar key)>;
    // The keys and buttons held, and where in the memo.
    using MouseMoveEvent = std::function<void(TWrapGrid* sender, Qt::KeyboardModifiers shift,
                                              Qt::MouseButtons buttons, int x, int y)>;

    explicit TWrapGrid(QWidget* parent = nullptr);
    ~TWrapGrid() override;

    // The string grid's own properties that the grid works with.
    int ColCount() const { return columnCount(); }
    void SetColCount(int value);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int value);
    int FixedCols = 1;
    int FixedRows = 1;
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);
    int GridLineWidth() const { return 1; }
    bool SingleBorder() const { return true; }
    QColor FixedColor;
    QColor Color;
    // Row heights and column widths without their grid lines.
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    // The cell's rectangle in the viewport.
    QRect CellRect(int col, int row) const;

    bool AutoAdjustHeight = false;
    bool AdjustSizedCols = false;
    TAlignment Alignment = TAlignment::taLeftJustify;
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool on);
    QColor EditorColor;
    QColor EditTextColor{0xFF, 0, 0};
    bool FixedWidth = false;
    bool LastRowHidden = false;
    bool MaskSelection() const { return maskSelection_; }
    void SetMaskSelection(bool on);
    QColor SelectBoxColor;
    TSelectBox SelectBoxStyle = TSelectBox::osThinDotted;
    QColor UnFocusSelectColor;
    QColor UnFocusSelectTextColor;
    bool WordWrap = false;
    int WrapLimit() const { return wrapLimit_; }
    // 1..200.
    void SetWrapLimit(int value);
    bool FreezeFrame() const { return freezeFrame_; }
    void SetFreezeFrame(bool on);
    int DesignHeight() const { return designHeight_; }
    // The control's height, also as its design height.
    void SetHeight(int value);

    Event OnColumnSized;
    Event OnHeightChange;
    Event OnPrePaint;
    Event OnTopLeftChanged;
    Event OnEdEnter;
    Event OnEdExit;
    Event OnEdHide;
    Event OnEdShow;
    SelectCellEvent OnSelectCell;
    // A cell edit was committed.
    SetEditTextEvent OnSetEditText;
    KeyEvent OnEdKeyDown;
    KeyEvent OnEdKeyUp;
    KeyPressEvent OnEdKeyPress;
    MouseMoveEvent OnEdMouseMove;

    // None outside the grid.
    TWrapCells* GetWrapCell(int col, int row) const;
    void SetWrapCell(int col, int row, std::unique_ptr<TWrapCells> cell);
    virtual void Reset();
    virtual void ClearText();
    void SetFixedColWidth(int index, int width);
    void ClearColWidths() { fixedColWidths_.clear(); }
    const std::vector<int>& FixedColWidths() const { return fixedColWidths_; }
    void Init2ColWidths(const QFont& font, const QString& text);
    int GetCellWidth(int col, int row) const;
    int GetCellLineCount(int col, int row) const;
    int GetRowLineCount(int row) const;
    int CalculateHeight();
    int GetActualRowHeight(int row) const;
    void SelectedCell(int col, int row);
    // The height of "pH" in the font: one line.
    static int LineHeight(const QFont& font);
    // Lines of a text that lays out to height at line height lineHeight, at most limit.
    static int LinesOf(int height, int lineHeight, int limit);

    // Column sizing: a press, a change of the widths and the release.
    void MouseDown(QPoint at);
    void ColWidthsChanged();
    void MouseUp(QPoint at);
    virtual void SizeCols(int x);

    // The current cell: the edited one while the memo is open.
    int Col() const { return editorOpen_ ? editCol_ : currentColumn(); }
    int Row() const { return editorOpen_ ? editRow_ : currentRow(); }
    // Focuses the memo while it is open, else the grid.
    void SetFocus();

    // Editing in the memo.
    bool EditorOpen() const { return editorOpen_; }
    int EditCol() const { return editCol_; }
    int EditRow() const { return editRow_; }
    // Opens the memo on the cell.
    void GetEditText(int col, int row);
    void CloseEditor();
    QString GetEditorText() const;
    void SetEditorText(const QString& text);
    TWrapGridEditor* Editor() const { return editor_; }

    // Adjusts the rows to their lines before the grid paints.
    void PrePaint();
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect);
    virtual void DrawSelectOutline(QPainter& painter, const QRect& rect, const QColor& colour,
                                   TSelectBox style);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    class Delegate;
    void InitializeCellArray();
    void ResizeWrapCellArray(int oldCols, int oldRows);
    int CountedRows() const;
    int BorderAllowance() const { return SingleBorder() ? 4 : 2; }
    int Flags(const TWrapCells& cell) const;
    void PlaceEditor();
    void SetEditorColours(const QColor& background, const QColor& text);
    // The memo's text area sets the edited cell's margins.
    void TakeEditorMargins();
    // The grid's width for its columns: what the columns and their lines may fill.
    int FillWidth() const;
    // The column whose right border lies within a few pixels of the point, on a row; or -1.
    int ColumnBorderAt(QPoint at) const;
    // A press on a column border starts sizing that column, and is the drag's alone.
    bool StartsBorderDrag(QMouseEvent* event);
    void DragBorderTo(int x);

    std::vector<std::unique_ptr<TWrapCells>> cells_;
    int cellCols_ = -1;
    int cellRows_ = -1;
    int cellCount_ = -1;
    bool isLoaded_ = false;
    int designHeight_ = 0;
    std::vector<int> fixedColWidths_;
    std::vector<int> actualRowHeights_;
    bool freezeFrame_ = false;
    bool maskSelection_ = false;
    bool defaultDrawing_ = true;
    int wrapLimit_ = 20;
    int defaultRowHeight_ = 24;
    int sizedCol_ = -1;
    int sizeStartX_ = -1;
    bool mouseIsDown_ = false;
    bool sizingPending_ = false;
    // The border being dragged: its column, where the press was and the width then.
    int dragCol_ = -1;
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
    bool editorOpen_ = false;
    int editCol_ = -1;
    int editRow_ = -1;
    TWrapGridEditor* editor_;
};

}  // namespace pallix::applets
