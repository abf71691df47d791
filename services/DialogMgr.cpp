/*
 * Arranges a dialog's controls through a tree of panes and keeps the window's placement in the
 * settings. A row divides its width and a column its height among fixed, percentage and equally
 * shared children. Minimum sizes are gathered from the leaves up and become the dialog's minimum,
 * while Layout hands rectangles from a pane down to the controls. Each resize calls UpdateLayout,
 * which passes the area inside the margin to the virtual LayoutPanes; the version here places
 * nothing, so a derived dialog has to override it to lay out its tree.
 */
#include "services/DialogMgr.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/qt/SettingsStore.h"

namespace pallix {

namespace {

// SaveWindowRect writes these entries and RestoreWindowRect reads them; after a renaming,
// placements already stored would no longer be found.
constexpr char kPosX[] = "PosX";
constexpr char kPosY[] = "PosY";
constexpr char kSizeX[] = "SizeX";
constexpr char kSizeY[] = "SizeY";

int Percent(int total, int percent) {
    // Multiplied in 64 bits, as the product can exceed int. The fraction is dropped: 33 percent of
    // 101 is 33.
    return static_cast<int>(std::int64_t{total} * percent / 100);
}

// A control that nothing has sized yet has its natural size, where it has one.
QSize OwnSize(const QWidget& control) {
    // Qt sets WA_Resized when a widget is given an explicit size; before that, size() is only a
    // default.
    if (control.testAttribute(Qt::WA_Resized)) return control.size();
    const QSize hint = control.sizeHint();
    return hint.isValid() ? hint : control.size();
}

// How far apart two rectangles lie, squared; 0 when they touch or overlap.
std::int64_t DistanceSquared(const QRect& a, const QRect& b) {
    // The gap along one axis: with a from 0 to 100 and b starting at 130 it is 30. At most one of
    // the two differences is positive, and 64 bits keep far-out coordinates from overflowing.
    const std::int64_t dx =
        std::max<std::int64_t>({0, std::int64_t{b.x()} - (std::int64_t{a.x()} + a.width()),
                                std::int64_t{a.x()} - (std::int64_t{b.x()} + b.width())});
    const std::int64_t dy =
        std::max<std::int64_t>({0, std::int64_t{b.y()} - (std::int64_t{a.y()} + a.height()),
                                std::int64_t{a.y()} - (std::int64_t{b.y()} + b.height())});
    return dx * dx + dy * dy;
}

// Where a span of the given length starting at `at` goes to lie inside [start, start + span),
// keeping its start visible when it is longer.
int Fit(int at, int length, int start, int span) {
    // The outer max lets the start win. In a span of 1920 from 0, a length of 400 at 1800 moves to
    // 1520; a length of 2500 would land at -580 and goes to 0.
    return std::max(start, std::min(at, start + span - length));
}

}  // namespace

// ---- items

CDialogMgr::CPaneItem::CPaneItem(QWidget* control, int flags, int width, int height)
    : CPaneBase(flags), m_Width(width), m_Height(height), m_pControl(control) {
    if (!control) return;
    const QSize own = OwnSize(*control);
    // 0 asks for the control's own size, measured once here, so a percentage item must be given
    // its percentage. An item without a control keeps the given numbers and acts as blank space.
    if (m_Width == 0) m_Width = own.width();
    if (m_Height == 0) m_Height = own.height();
}

CDialogMgr::CPaneItem::CPaneItem(const QString& name, const QWidget* dialog, int flags, int width,
                                 int height)
    : CPaneItem(dialog && !name.isEmpty() ? dialog->findChild<QWidget*>(name) : nullptr, flags,
                width, height) {}

// The fixed flag wins over the percentage. -1 means no size of its own; CPane::Layout gives such a
// child an equal share without asking it.
int CDialogMgr::CPaneItem::GetWidth(int total) const {
    if (GetFlags() & kFixedWidth) return m_Width;
    if (GetFlags() & kPercentWidth) return Percent(total, m_Width);
    return -1;
}

int CDialogMgr::CPaneItem::GetHeight(int total) const {
    if (GetFlags() & kFixedHeight) return m_Height;
    if (GetFlags() & kPercentHeight) return Percent(total, m_Height);
    return -1;
}

// Percentage and shared items add nothing to the minimum, so they may shrink to nothing.
int CDialogMgr::CPaneItem::GetMinWidth() const { return (GetFlags() & kFixedWidth) ? m_Width : 0; }

int CDialogMgr::CPaneItem::GetMinHeight() const {
    return (GetFlags() & kFixedHeight) ? m_Height : 0;
}

bool CDialogMgr::CPaneItem::Layout(const QRect& rect) {
    if (QWidget* control = m_pControl) {
        // Sizes shrunk below nothing are nothing to the control.
        control->setGeometry(rect.x(), rect.y(), std::max(rect.width(), 0),
                             std::max(rect.height(), 0));
        control->update();
    }
    return true;
}

// ---- panes

CDialogMgr::CPane::CPane(int orientation, int gap, int border)
    : CPaneBase(0), m_Orientation(orientation), m_Gap(gap), m_Border(border) {}

// Rows accept only columns here and columns only rows. A refused pane stays with the caller, since
// child is moved from only on success.
bool CDialogMgr::CPane::AddPane(std::unique_ptr<CPane>&& child, int flags, int size) {
    if (!child || child->m_Orientation == m_Orientation) return false;
    child->SetFlags(flags);
    if (m_Orientation == kRow) {
        // Only the flags along this pane's direction set the size. A fixed child given size 0
        // takes its present minimum, so fill it before adding it; later additions do not enlarge
        // it.
        if (flags & kFixedWidth)
            child->m_Size = size != 0 ? size : child->GetMinWidth();
        else if (flags & kPercentWidth)
            child->m_Size = size;
    } else {
        if (flags & kFixedHeight)
            child->m_Size = size != 0 ? size : child->GetMinHeight();
        else if (flags & kPercentHeight)
            child->m_Size = size;
    }
    m_Children.push_back(std::move(child));
    return true;
}

bool CDialogMgr::CPane::AddItem(std::unique_ptr<CPaneBase> node) {
    if (!node) return false;
    m_Children.push_back(std::move(node));
    return true;
}

int CDialogMgr::CPane::GetWidth(int total) const {
    if (GetFlags() & kPercentWidth) return Percent(total, m_Size);
    if (GetFlags() & kFixedWidth) return m_Size;
    return 0;
}

int CDialogMgr::CPane::GetHeight(int total) const {
    if (GetFlags() & kPercentHeight) return Percent(total, m_Size);
    if (GetFlags() & kFixedHeight) return m_Size;
    return 0;
}

int CDialogMgr::CPane::GetMinWidth() const {
    // Along a row the minimums add up: children of 50 and 70 with gap 5 and border 3 need 50 + 70
    // + 5 + 6 = 131. The max keeps an empty row from counting a negative gap.
    if (m_Orientation == kRow) {
        int sum = 0;
        for (const auto& child : m_Children) sum += child->GetMinWidth();
        return sum + m_Gap * std::max(GetChildCount() - 1, 0) + 2 * m_Border;
    }
    if ((GetFlags() & kFixedWidth) && m_Size != 0) return m_Size + 2 * m_Border;
    int widest = 0;
    for (const auto& child : m_Children) widest = std::max(widest, child->GetMinWidth());
    return widest + 2 * m_Border;
}

// GetMinWidth with the axes exchanged: heights add up in a column, and the tallest child decides
// in a row.
int CDialogMgr::CPane::GetMinHeight() const {
    if (m_Orientation == kColumn) {
        int sum = 0;
        for (const auto& child : m_Children) sum += child->GetMinHeight();
        return sum + m_Gap * std::max(GetChildCount() - 1, 0) + 2 * m_Border;
    }
    if ((GetFlags() & kFixedHeight) && m_Size != 0) return m_Size + 2 * m_Border;
    int tallest = 0;
    for (const auto& child : m_Children) tallest = std::max(tallest, child->GetMinHeight());
    return tallest + 2 * m_Border;
}

// Fixed children are served first, percentages then take their part of the rest, and children with
// neither flag split the remainder. For length 400, border 5, gap 10 and three children (fixed
// 100, 50 percent, shared), 370 is available, the rest is 270, and the last two get 135 each.
bool CDialogMgr::CPane::Layout(const QRect& rect) {
    // Along is the pane's direction (down a column, across a row); across is the other.
    const bool column = m_Orientation == kColumn;
    const int fixedFlag = column ? kFixedHeight : kFixedWidth;
    const int percentFlag = column ? kPercentHeight : kPercentWidth;
    const auto along = [column](const CPaneBase& node, int total) {
        return column ? node.GetHeight(total) : node.GetWidth(total);
    };
    const std::size_t count = m_Children.size();
    const int acrossStart = (column ? rect.left() : rect.top()) + m_Border;
    const int acrossLength = (column ? rect.width() : rect.height()) - 2 * m_Border;
    const int alongStart = (column ? rect.top() : rect.left()) + m_Border;
    const int alongLength = column ? rect.height() : rect.width();

    std::vector<int> sizes(count, 0);
    int available = alongLength - 2 * m_Border - std::max(GetChildCount() - 1, 0) * m_Gap;
    int shared = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int flags = m_Children[i]->GetFlags();
        if (flags & fixedFlag) {
            sizes[i] = along(*m_Children[i], 0);
            available -= sizes[i];
        } else if (!(flags & percentFlag)) {
            ++shared;
        }
    }
    // Every percentage is of the same rest, taken before any of them.
    const int rest = available >= 1 ? available : 0;
    int remainder = rest;
    for (std::size_t i = 0; i < count; ++i) {
        const int flags = m_Children[i]->GetFlags();
        if (!(flags & fixedFlag) && (flags & percentFlag)) {
            sizes[i] = along(*m_Children[i], rest);
            remainder -= sizes[i];
        }
    }
    // Also guards the division. Its fraction is lost: 100 shared by three gives 33 each and leaves
    // one pixel empty at the end.
    if (shared > 0) {
        // Percentages over 100 leave the shared children nothing, not less than nothing.
        const int each = std::max(remainder, 0) / shared;
        for (std::size_t i = 0; i < count; ++i)
            if (!(m_Children[i]->GetFlags() & (fixedFlag | percentFlag))) sizes[i] = each;
    }

    // Children follow in the order they were added. Fixed sizes are not cut down, so in too small
    // a rectangle the later children run past its end.
    int at = alongStart;
    for (std::size_t i = 0; i < count; ++i) {
        m_Children[i]->Layout(column ? QRect(acrossStart, at, acrossLength, sizes[i])
                                     : QRect(at, acrossStart, sizes[i], acrossLength));
        at += sizes[i] + m_Gap;
    }
    return true;
}

// ---- the dialog

CDialogMgr::CDialogMgr(QWidget* parent) : QDialog(parent) {}

CDialogMgr::~CDialogMgr() = default;

// Frees the former tree and sets the new minimum, but does not itself lay anything out.
void CDialogMgr::SetRootPane(std::unique_ptr<CPaneBase> root) {
    m_pRootPane = std::move(root);
    UpdateMinTrackSize();
}

void CDialogMgr::UpdateLayout() {
    LayoutPanes(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    update();
}

void CDialogMgr::LayoutPanes(const QRect&) {}

QSize CDialogMgr::GetMinTrackSize() const {
    // The default QSize is invalid, which tells "no panes" from a size of zero.
    if (!m_pRootPane) return {};
    return {m_pRootPane->GetMinWidth() + 2 * kMargin, m_pRootPane->GetMinHeight() + 2 * kMargin};
}

void CDialogMgr::UpdateMinTrackSize() {
    if (m_pRootPane) setMinimumSize(GetMinTrackSize().expandedTo(QSize(0, 0)));
}

bool CDialogMgr::SaveWindowRect(std::string_view section) {
    platform::SettingsStore& store = platform::SettingsStore::Profile();
    // x() and y() include the window frame, width() and height() do not; move() and resize() read
    // them the same way, so repeated saving and restoring does not shift the window.
    bool written = store.WriteProfileInt(section, kPosX, x());
    // The write stands before && so that it happens even after an earlier one failed.
    written = store.WriteProfileInt(section, kPosY, y()) && written;
    written = store.WriteProfileInt(section, kSizeX, width()) && written;
    written = store.WriteProfileInt(section, kSizeY, height()) && written;
    return written;
}

bool CDialogMgr::RestoreWindowRect(std::string_view section) {
    const platform::SettingsStore& store = platform::SettingsStore::Profile();
    // A missing entry falls back to the dialog's present geometry.
    const QRect stored(
        QPoint(store.GetProfileInt(section, kPosX, x()), store.GetProfileInt(section, kPosY, y())),
        QSize(store.GetProfileInt(section, kSizeX, width()),
              store.GetProfileInt(section, kSizeY, height())));
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const QRect placed = PlaceOnScreens(stored, screens);
    move(placed.topLeft());
    resize(placed.size());
    update();
    return true;
}

bool CDialogMgr::DestroyWindow() {
    m_pRootPane.reset();
    // UpdateMinTrackSize does nothing without a root pane, so the old minimum has to be cleared
    // here.
    setMinimumSize(0, 0);
    hide();
    // Frees the native window only; the dialog object remains for its owner to delete.
    destroy();
    return true;
}

QRect CDialogMgr::PlaceOnScreens(const QRect& rect, const std::vector<QRect>& screens) {
    if (screens.empty()) return rect;
    // A window of no size still has its corner somewhere.
    const QRect body(rect.topLeft(), rect.size().expandedTo(QSize(1, 1)));
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    const QRect* target = nullptr;
    for (const QRect& screen : screens) {
        // One shared pixel is enough to leave the window where it is, even if most of it is off
        // the screen.
        if (screen.intersects(body)) return rect;
        const std::int64_t distance = DistanceSquared(body, screen);
        // Strictly less, so of equally near screens the first in the list wins.
        if (distance < nearest) {
            nearest = distance;
            target = &screen;
        }
    }
    return {QPoint(Fit(rect.x(), rect.width(), target->x(), target->width()),
                   Fit(rect.y(), rect.height(), target->y(), target->height())),
            rect.size()};
}

void CDialogMgr::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    UpdateLayout();
}

void CDialogMgr::showEvent(QShowEvent* event) {
    // Taken again before showing, as panes may have been added since SetRootPane.
    UpdateMinTrackSize();
    QDialog::showEvent(event);
}

}  // namespace pallix
