// A resizable dialog whose controls are arranged by a tree of panes: rows and columns of
// controls with fixed, percentage or shared sizes, gaps and borders. The tree is laid out
// again whenever the dialog is resized, its minimum size is the dialog's, and the dialog's
// place can be kept in and restored from a settings section.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace pallix {

class CDialogMgr : public QDialog {
    Q_OBJECT
  public:
    // Sizing flags of a node. A node with neither width flag shares what its row has left
    // equally with its other such siblings; likewise for height in a column.
    enum SizeFlag : int {
        kFixedWidth = 1,
        kPercentWidth = 2,
        kFixedHeight = 4,
        kPercentHeight = 8,
    };
    // A pane's orientation: a row lays its children out left to right, a column top down.
    enum Orientation : int { kRow = 0, kColumn = 1 };
    // The tree is laid out this far inside the client area on every side.
    static constexpr int kMargin = 5;

    // A node of the tree.
    class CPaneBase {
      public:
        explicit CPaneBase(int flags = 0) : m_Flags(flags) {}
        virtual ~CPaneBase() = default;
        CPaneBase(const CPaneBase&) = delete;
        CPaneBase& operator=(const CPaneBase&) = delete;

        // The node's width in a row that has total pixels to give; -1 or 0 when it shares.
        virtual int GetWidth(int total) const = 0;
        // The node's height in a column that has total pixels to give.
        virtual int GetHeight(int total) const = 0;
        virtual int GetMinWidth() const = 0;
        virtual int GetMinHeight() const = 0;
        // Places the node in the rectangle (dialog client coordinates).
        virtual bool Layout(const QRect& rect) = 0;

        int GetFlags() const { return m_Flags; }
        void SetFlags(int flags) { m_Flags = flags; }

      private:
        int m_Flags;
    };

    // A leaf bound to one control of the dialog. A control that is not there keeps the
    // sizes given and is never moved.
    class CPaneItem : public CPaneBase {
      public:
        // A width or height of 0 takes the control's own: its current size, or its natural
        // size when nothing has sized it yet.
        CPaneItem(QWidget* control, int flags, int width = 0, int height = 0);
        // The control is the dialog's child of that object name.
        CPaneItem(const QString& name, const QWidget* dialog, int flags, int width = 0,
                  int height = 0);

        int GetWidth(int total) const override;
        int GetHeight(int total) const override;
        int GetMinWidth() const override;
        int GetMinHeight() const override;
        bool Layout(const QRect& rect) override;

        QWidget* GetControl() const { return m_pControl; }
        int GetItemWidth() const { return m_Width; }
        int GetItemHeight() const { return m_Height; }

      private:
        int m_Width;
        int m_Height;
        QPointer<QWidget> m_pControl;
    };

    // A row or column of nodes, which it owns.
    class CPane : public CPaneBase {
      public:
        CPane(int orientation, int gap, int border);

        // Adds a pane of the other orientation with its flags and size (pixels, or a
        // percentage with a percent flag; a fixed size of 0 takes the child's minimum).
        // A child of this pane's own orientation is refused and left with the caller.
        bool AddPane(std::unique_ptr<CPane>&& child, int flags, int size);
        // Adds a node with the flags it already has.
        bool AddItem(std::unique_ptr<CPaneBase> node);

        int GetWidth(int total) const override;
        int GetHeight(int total) const override;
        int GetMinWidth() const override;
        int GetMinHeight() const override;
        bool Layout(const QRect& rect) override;

        int GetOrientation() const { return m_Orientation; }
        int GetSize() const { return m_Size; }
        int GetChildCount() const { return static_cast<int>(m_Children.size()); }
        CPaneBase* GetChild(int i) const {
            return m_Children.at(static_cast<std::size_t>(i)).get();
        }

      private:
        int m_Orientation;
        int m_Size = 0;
        int m_Gap;
        int m_Border;
        std::vector<std::unique_ptr<CPaneBase>> m_Children;
    };

    explicit CDialogMgr(QWidget* parent = nullptr);
    ~CDialogMgr() override;

    // The dialog owns the tree from here on; the minimum size follows it.
    void SetRootPane(std::unique_ptr<CPaneBase> root);
    CPaneBase* GetRootPane() const { return m_pRootPane.get(); }

    // Lays the tree out through LayoutPanes in the client area less the margin, and
    // repaints the dialog.
    void UpdateLayout();
    // Does nothing here; a dialog with a tree lays its root out in the rectangle.
    virtual void LayoutPanes(const QRect& rect);

    // The smallest size the user can give the client area: the tree's minimum and the
    // margins (the window system adds the frame). Empty without a tree.
    QSize GetMinTrackSize() const;
    // Applies GetMinTrackSize as the dialog's minimum; a dialog that grows its tree after
    // SetRootPane calls it (showing the dialog does too).
    void UpdateMinTrackSize();

    // "PosX", "PosY" (the window's place on the desktop), "SizeX" and "SizeY" in the
    // section of the program's settings; false when a value did not reach the store.
    bool SaveWindowRect(std::string_view section);
    // Reads them back, each defaulting to the window's current value, and moves the window
    // there; a place off every screen is moved onto the nearest one.
    bool RestoreWindowRect(std::string_view section);
    // Forgets the tree and takes the window down; showing the dialog again makes a new
    // window without a tree.
    bool DestroyWindow();

    // The rectangle moved onto the nearest of the screens when it lies off all of them;
    // as it is otherwise, or when there are no screens.
    static QRect PlaceOnScreens(const QRect& rect, const std::vector<QRect>& screens);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    std::unique_ptr<CPaneBase> m_pRootPane;
};

}  // namespace pallix
