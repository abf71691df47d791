/*
 * Shows the series of a graph in a modeless panel: their descriptions as a tree above, their
 * values as a table below, with a separate scroll bar beside the table. The table holds only the
 * lines that fit, and scrolling rewrites their texts from topRow_ on. The calls run in order:
 * SetListLines sizes the list and empties it, Fill binds a series group and counts its rows,
 * UpdateRows builds columns and cells. The list keeps plain pointers to the view and group, so
 * DropGoneGroup compares the group's serial before the rows are read again. A change of date and
 * time preferences refills both controls.
 */
#include "graph/ui/ViewInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "datamodel/NAryTree.h"
#include "export/SeriesGroup.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "platform/DateTimeFormat.h"
#include "platform/LocalTime.h"
#include "platform/NumberText.h"
#include "platform/qt/UiServices.h"
#include "platform/qt/Windows1252.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

namespace {

// Index passed to GetChannelFlag; a series with this flag shows one of two state texts in place of
// a number.
constexpr int kStateChannelFlag = 0;
// Item codes looked up in a series' description tree: the first gives the text shown for a value
// of zero, the second the text for other values.
constexpr std::int32_t kOpenTextItem = 22;
constexpr std::int32_t kCloseTextItem = 23;
// The entry's category is kept on the item, so UpdateHeadingIcon can choose the icon again on
// expand or collapse without going back to the source node.
constexpr int kCategoryRole = Qt::UserRole;

// The user's date, time and number formats; the defaults before start-up made them.
const CDateTimePreferences& DisplayPreferences() {
    if (CApplicationPreferences* app = GetApplicationPreferences())
        return *app->GetDateTimePreferences();
    // Static, because callers receive a reference that has to outlive this call.
    static const CDateTimePreferences defaults;
    return defaults;
}

QString Text(const std::string& text) { return platform::FromWindows1252(text); }

// The value text of the first entry with the item code, depth first.
const CNAryNode* FindItem(const CNAryNode& node, std::int32_t itemCode) {
    // The node itself is tested before its children and the search stops at the first match; null
    // means the whole subtree lacks the code.
    if (node.GetValue().GetItemCode() == itemCode) return &node;
    for (std::size_t i = 0; i < node.GetChildCount(); ++i)
        if (const CNAryNode* found = FindItem(node.GetChild(i), itemCode)) return found;
    return nullptr;
}

// Falls back to the given text when the tree is null, has no root or lacks the item. An item that
// is found but has an empty text yields the empty text, not the fallback.
std::string ItemText(const CNAryTree* tree, std::int32_t itemCode, const char* otherwise) {
    const CNAryNode* root = tree ? tree->GetRoot() : nullptr;
    const CNAryNode* node = root ? FindItem(*root, itemCode) : nullptr;
    return node ? node->GetValue().GetValueText() : std::string(otherwise);
}

// A runner, when set, takes the place of the blocking QMenu::exec and supplies the chosen action.
// A null result means that nothing was chosen, and the callers test for it.
QAction* RunMenu(const DetailsMenuRunner& runner, QMenu& menu, const QPoint& at) {
    return runner ? runner(menu, at) : menu.exec(at);
}

// Where a context menu opened from the keyboard goes: just inside the panel.
QPoint KeyboardMenuPoint(QWidget& control) { return control.window()->mapToGlobal(QPoint(5, 5)); }

// ---- icons, drawn

QPixmap Canvas16() {
    QPixmap pixmap(16, 16);
    // A new pixmap starts with undefined contents, so it has to be cleared before the icons draw
    // only part of it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Folder(bool open) {
    QPixmap pixmap = Canvas16();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 3, 6, 2);
    // With a one-pixel pen, drawRect covers one pixel more than its width and height: this body
    // spans x 1 to 14 and y 4 to 14, and still fits the 16-pixel canvas.
    p.drawRect(1, 4, 13, 10);
    if (open) {
        p.setBrush(QColor(255, 228, 128));
        QPolygon flap;
        flap << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 14) << QPoint(1, 14);
        p.drawPolygon(flap);
    }
    return pixmap;
}

QPixmap Page() {
    QPixmap pixmap = Canvas16();
    QPainter p(&pixmap);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
    p.setPen(QColor(0, 0, 160));
    // Draws three text lines, at y = 4, 7 and 10; the next step, 13, is past the limit.
    for (int y = 4; y <= 12; y += 3) p.drawLine(5, y, 11, y);
    return pixmap;
}

QPixmap Grid() {
    QPixmap pixmap = Canvas16();
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(224, 240, 255));
    p.drawRect(1, 2, 14, 12);
    p.setPen(QColor(0, 96, 160));
    // Uprights fall at x = 5, 9 and 13 and the cross lines below at y = 6 and 10, all inside the
    // frame.
    for (int x = 5; x < 15; x += 4) p.drawLine(x, 3, x, 13);
    for (int y = 6; y < 14; y += 4) p.drawLine(2, y, 14, y);
    return pixmap;
}

QPixmap Chart() {
    QPixmap pixmap = Canvas16();
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 14, 14);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 1.5));
    QPolygonF line;
    line << QPointF(2.5, 12) << QPointF(6, 6) << QPointF(9, 9) << QPointF(13.5, 3);
    p.drawPolyline(line);
    return pixmap;
}

QPixmap Tag() {
    QPixmap pixmap = Canvas16();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 96, 0));
    p.setBrush(QColor(120, 200, 120));
    QPolygonF tag;
    tag << QPointF(1.5, 8) << QPointF(6, 3.5) << QPointF(14.5, 3.5) << QPointF(14.5, 12.5)
        << QPointF(6, 12.5);
    p.drawPolygon(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(5.5, 8), 1.3, 1.3);
    return pixmap;
}

}  // namespace

// ---- the picture

CPictureDlg::CPictureDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CPictureDlg"));
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(Picture()));
    picture->setFrameShape(QFrame::Box);
    layout->addWidget(picture);
    // Ties the dialog to the layout's size hint, so it fits the picture and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QImage CPictureDlg::Picture() {
    QImage image(240, 150, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(8, 12, 40));
    sky.setColorAt(1, QColor(40, 48, 96));
    // The image starts uninitialised; this fill covers every pixel, so nothing undefined shows
    // between the later shapes.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 244, 210));
    p.drawEllipse(QPointF(196, 30), 14, 14);
    p.setBrush(QColor(255, 255, 230));
    for (const QPointF star : {QPointF(20, 18), QPointF(64, 10), QPointF(120, 26), QPointF(150, 8),
                               QPointF(230, 60), QPointF(90, 44)})
        p.drawEllipse(star, 1, 1);
    // Rooftops: gables and a chimney, dark against the sky.
    QPainterPath roofs;
    // The outline starts and ends on the bottom edge, so the filled path covers everything below
    // the roof line.
    roofs.moveTo(0, 150);
    roofs.lineTo(0, 112);
    roofs.lineTo(30, 90);
    roofs.lineTo(60, 112);
    roofs.lineTo(60, 104);
    roofs.lineTo(96, 78);
    roofs.lineTo(112, 90);
    roofs.lineTo(112, 72);
    roofs.lineTo(120, 72);
    roofs.lineTo(120, 96);
    roofs.lineTo(132, 104);
    roofs.lineTo(170, 96);
    roofs.lineTo(200, 110);
    roofs.lineTo(240, 92);
    roofs.lineTo(240, 150);
    roofs.closeSubpath();
    p.setBrush(QColor(16, 16, 24));
    p.drawPath(roofs);
    p.setBrush(QColor(255, 214, 110));
    p.drawRect(QRectF(24, 120, 8, 10));
    p.drawRect(QRectF(150, 116, 8, 10));
    // Cobalt moths, wings spread.
    const QColor cobalt(0, 71, 171);
    // Each tuple is centre x, centre y and size, and the wings and body scale with the size. For
    // size 9 the upper wings sit 5.4 to either side of the centre and 1.8 above it.
    for (const auto& [x, y, size] : {std::tuple{70.0, 52.0, 9.0}, std::tuple{120.0, 40.0, 7.0},
                                     std::tuple{164.0, 62.0, 10.0}, std::tuple{40.0, 66.0, 6.0}}) {
        p.setBrush(cobalt.lighter(130));
        p.drawEllipse(QPointF(x - size * 0.6, y - size * 0.2), size * 0.7, size * 0.45);
        p.drawEllipse(QPointF(x + size * 0.6, y - size * 0.2), size * 0.7, size * 0.45);
        p.setBrush(cobalt);
        p.drawEllipse(QPointF(x - size * 0.45, y + size * 0.3), size * 0.45, size * 0.3);
        p.drawEllipse(QPointF(x + size * 0.45, y + size * 0.3), size * 0.45, size * 0.3);
        // The body comes last so that it lies over the inner edges of the wings.
        p.setBrush(QColor(20, 20, 40));
        p.drawEllipse(QPointF(x, y), size * 0.15, size * 0.55);
    }
    // Ends painting before the image is returned, so that no active painter still refers to it.
    p.end();
    return image;
}

// ---- the tree

CSeriesHeritageTreeCtrl::CSeriesHeritageTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    setColumnWidth(0, kPropertyWidth);
    setColumnWidth(1, kValueWidth);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // A heading's folder is drawn open or closed, so both signals have to choose the icon again.
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { UpdateHeadingIcon(item); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { UpdateHeadingIcon(item); });
}

// Draws an icon on its first request and keeps it for the rest of the run. An id without a case of
// its own gets the page icon, cached under that id.
QIcon CSeriesHeritageTreeCtrl::IconFor(int id) {
    static std::map<int, QIcon> icons;
    auto it = icons.find(id);
    if (it != icons.end()) return it->second;
    QPixmap pixmap;
    switch (id) {
        case kIconOpenHeading:
            pixmap = Folder(true);
            break;
        case kIconClosedHeading:
            pixmap = Folder(false);
            break;
        case kIconData:
            pixmap = Grid();
            break;
        case kIconSeries:
            pixmap = Chart();
            break;
        case kIconTag:
            pixmap = Tag();
            break;
        default:
            pixmap = Page();
            break;
    }
    return icons.emplace(id, QIcon(pixmap)).first->second;
}

// Keeps only the pointer, and Refresh reads the tree again later, so the tree must stay alive
// until ClearTrees is called. A null tree is ignored, and nothing appears before FillTree.
void CSeriesHeritageTreeCtrl::AddTree(CNAryTree* tree) {
    if (tree) trees_.push_back(tree);
}

void CSeriesHeritageTreeCtrl::ClearTrees() {
    trees_.clear();
    clear();
}

// Appends to what the control already shows; Refresh clears first, otherwise the entries would
// appear twice. Only the first top-level entry is opened.
void CSeriesHeritageTreeCtrl::FillTree() {
    for (CNAryTree* tree : trees_)
        if (const CNAryNode* root = tree->GetRoot()) InsertNode(*root, nullptr);
    if (QTreeWidgetItem* first = topLevelItem(0)) first->setExpanded(true);
    SizeColumns();
}

// Measures the whole tree, collapsed branches included, so that opening a branch later needs no
// wider column. The default widths act as minimums, and an explicit stack takes the place of
// recursion.
void CSeriesHeritageTreeCtrl::SizeColumns() {
    int widths[2] = {kPropertyWidth, kValueWidth};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rootIndent = rootIsDecorated() ? 1 : 0;
    std::vector<std::pair<QTreeWidgetItem*, int>> pending;
    // Pushed in reverse, so that the items come off the stack in display order.
    for (int i = topLevelItemCount(); i-- > 0;) pending.emplace_back(topLevelItem(i), 0);
    while (!pending.empty()) {
        // Copied rather than referenced, since pop_back destroys the entry on the next line.
        const auto [item, depth] = pending.back();
        pending.pop_back();
        for (int column = 0; column < 2; ++column) {
            const QModelIndex index = indexFromItem(item, column);
            int width = itemDelegateForIndex(index)->sizeHint(option, index).width();
            // The size hint leaves out the indentation. With decorated roots, an item at depth 2
            // is shifted by three indentation steps.
            if (column == 0) width += indentation() * (depth + rootIndent);
            widths[column] = std::max(widths[column], width);
        }
        for (int i = item->childCount(); i-- > 0;) pending.emplace_back(item->child(i), depth + 1);
    }
    setColumnWidth(0, widths[0]);
    setColumnWidth(1, widths[1]);
}

// Adds the node and then, recursively, its children below the new item. A null parent makes it a
// top-level entry.
void CSeriesHeritageTreeCtrl::InsertNode(const CNAryNode& node, QTreeWidgetItem* parent) {
    const CSeriesHeritageData& value = node.GetValue();
    // Internal entries stay out, with everything below them.
    if (value.GetLevel() != 1) return;
    const std::int32_t category = value.GetCategory();
    const std::string label = value.GetLabel();
    std::string valueText = value.GetValueText();
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    // These two categories put both texts in the first column and leave the second empty: label
    // Series with value Temp becomes Series "Temp".
    if (category == 1 || category == 5) {
        item->setText(0, Text(label + " \"" + valueText + "\""));
    } else {
        item->setText(0, Text(label));
        // Changes only the local copy of the text. The node keeps its own, so a later Refresh can
        // apply other preferences to the unchanged original.
        DisplayPreferences().GetIntlPreferences().ReplaceDecimalPoint(valueText, '.');
        item->setText(1, Text(valueText));
    }
    // Must be set before UpdateHeadingIcon below, which chooses the icon from this role.
    item->setData(0, kCategoryRole, category);
    if (!parent || category == 1) {
        QFont bold = font();
        bold.setBold(true);
        item->setFont(0, bold);
        item->setFont(1, bold);
    }
    UpdateHeadingIcon(item);
    for (std::size_t i = 0; i < node.GetChildCount(); ++i) InsertNode(node.GetChild(i), item);
}

// Only category 4 depends on whether the item is expanded; the other categories keep one icon. An
// item without the role reads as 0 and gets the plain item icon.
void CSeriesHeritageTreeCtrl::UpdateHeadingIcon(QTreeWidgetItem* item) {
    int id = kIconItem;
    switch (item->data(0, kCategoryRole).toInt()) {
        case 1:
            id = kIconSeries;
            break;
        case 2:
            id = kIconData;
            break;
        case 4:
            id = item->isExpanded() ? kIconOpenHeading : kIconClosedHeading;
            break;
        case 5:
            id = kIconTag;
            break;
        default:
            break;
    }
    item->setIcon(0, IconFor(id));
}

// Rebuilds from the stored trees. The selection and the user's opened branches are lost, and only
// the first top-level entry is open again.
void CSeriesHeritageTreeCtrl::Refresh() {
    clear();
    FillTree();
}

void CSeriesHeritageTreeCtrl::OnExpandAll() { expandAll(); }

// Joins both columns with a colon and a space, then cuts the result to kCopyLimit characters.
QString CSeriesHeritageTreeCtrl::CopyText(const QTreeWidgetItem& item) {
    return (item.text(0) + QStringLiteral(": ") + item.text(1)).left(kCopyLimit);
}

void CSeriesHeritageTreeCtrl::OnCopy() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    const QTreeWidgetItem& item = *selected.front();
    // The row whose two texts equal the picture constants opens the picture instead, and the
    // clipboard keeps its contents.
    if (item.text(0) == QLatin1String(kPictureLabel) &&
        item.text(1) == QLatin1String(kPictureValue)) {
        CPictureDlg picture(window());
        platform::CurrentUi().ExecDialog(picture);
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(CopyText(item));
    }
}

// Takes a position in viewport coordinates; (-1, -1) stands for a menu opened from the keyboard,
// which has no mouse position.
void CSeriesHeritageTreeCtrl::ShowContextMenu(QPoint pos) {
    const QPoint at =
        pos == QPoint(-1, -1) ? KeyboardMenuPoint(*this) : viewport()->mapToGlobal(pos);
    QMenu menu(this);
    // The command id travels in the action's data, so the choice is recognised by id and not by
    // its text.
    menu.addAction(QStringLiteral("&Expand All"))->setData(int(kExpandAll));
    menu.addAction(QStringLiteral("&Copy"))->setData(int(kCopy));
    QAction* chosen = RunMenu(menuRunner_, menu, at);
    if (!chosen) return;
    if (chosen->data().toInt() == kExpandAll)
        OnExpandAll();
    else if (chosen->data().toInt() == kCopy)
        OnCopy();
}

void CSeriesHeritageTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard
                        ? QPoint(-1, -1)
                        : viewport()->mapFromGlobal(event->globalPos()));
    event->accept();
}

// ---- the data list

CSeriesHeritageDatalistCtrl::CSeriesHeritageDatalistCtrl(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table never holds more rows than it shows, so its own vertical bar would have nothing to
    // scroll; the bar given to SetScrollBar moves through the data instead.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that a page holds the same lines however wide the columns are.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows must keep one height, because HeightForLines and GetCountPerPage multiply and divide by
    // the default section size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // A font height of 16 gives rows of 20 pixels, while one of 12 would give 16 and is raised to
    // the minimum of 18.
    verticalHeader()->setDefaultSectionSize(std::max(fontMetrics().height() + 4, 18));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setFixedHeight(fontMetrics().height() + 8);
    connect(this, &QTableWidget::cellClicked, this, [this](int line, int) {
        const std::int64_t row = std::int64_t{topRow_} + line;
        if (group_ && row < totalRows_) emit rowClicked(static_cast<int>(row));
    });
}

CSeriesHeritageDatalistCtrl::~CSeriesHeritageDatalistCtrl() = default;

void CSeriesHeritageDatalistCtrl::SetScrollBar(QScrollBar* bar) {
    // A bar set earlier is released first, otherwise it would go on moving the list and sending
    // its events to the filter.
    if (bar_) {
        bar_->removeEventFilter(this);
        disconnect(bar_, nullptr, this, nullptr);
    }
    bar_ = bar;
    if (!bar_) return;
    bar_->setRange(0, 0);
    bar_->setSingleStep(1);
    bar_->setPageStep(std::max(visibleRows_, 1));
    bar_->installEventFilter(this);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) {
        // settingBar_ marks changes that the list makes to the bar itself. Ignoring them here
        // leaves only moves from outside, and keeps a range change from overwriting topRow_ or
        // filling the lines halfway through a rebuild.
        if (settingBar_ || !group_) return;
        topRow_ = value;
        FillLines();
    });
}

// Adds the frame, the heading and the sideways bar to the lines. The bar can be counted without a
// check because its policy keeps it shown at all times.
int CSeriesHeritageDatalistCtrl::HeightForLines(int lines) const {
    return 2 * frameWidth() + horizontalHeader()->height() +
           horizontalScrollBar()->sizeHint().height() +
           lines * verticalHeader()->defaultSectionSize();
}

int CSeriesHeritageDatalistCtrl::GetCountPerPage() const {
    // HeightForLines(0) is the part of the height that holds no lines, so this is the number of
    // pixels left for them. With 185 pixels and rows of 18 the result is 10; a list lower than its
    // fixed parts gives 0.
    const int lines = height() - HeightForLines(0);
    return std::max(0, lines / std::max(1, verticalHeader()->defaultSectionSize()));
}

// Drops the data and takes the line count from the present height, using one line fewer than fits:
// a height made by HeightForLines(11) gives 10 lines. Fill has to follow, since the group is
// forgotten here.
void CSeriesHeritageDatalistCtrl::InitRows() {
    ResetContents();
    // A list too low for a single line takes none.
    visibleRows_ = std::max(0, GetCountPerPage() - 1);
}

// Forgets the group and everything derived from it. visibleRows_ and bar_ stay, because they come
// from the layout and not from the data.
void CSeriesHeritageDatalistCtrl::ResetContents() {
    setRowCount(0);
    setColumnCount(0);
    checkpoints_.clear();
    // The cursor and the checkpoints are positions in the old group's rows and must not be used
    // with another group.
    cursor_ = LSeriesMap();
    stateTexts_.clear();
    view_ = nullptr;
    group_ = nullptr;
    groupSerial_ = 0;
    seriesCount_ = 0;
    totalRows_ = 0;
    topRow_ = 0;
    notify_ = nullptr;
    if (bar_) {
        settingBar_ = true;
        bar_->setRange(0, 0);
        bar_->setValue(0);
        settingBar_ = false;
    }
}

// Binds the list to the graph's current group and prepares the counts, cursors and state texts.
// The cells themselves are made by UpdateRows, which has to be called afterwards.
void CSeriesHeritageDatalistCtrl::Fill(LGView* graph, QWidget* notifyWindow) {
    view_ = graph;
    group_ = graph ? graph->GetSeriesGroup() : nullptr;
    // The serial is noted with the pointer, so that a new group placed at the same address is
    // still recognised as a different one.
    groupSerial_ = group_ ? group_->GetSerial() : 0;
    notify_ = notifyWindow;
    if (!group_ || group_->GetCount() == 0) return;
    setRowCount(0);
    setColumnCount(0);
    // Capped before the narrowing cast, which would otherwise wrap: 70000 series would become
    // 4464.
    seriesCount_ = static_cast<std::uint16_t>(std::min(group_->GetCount(), 0xFFFF));
    // One walk over the rows counts them and leaves a cursor every so many rows.
    checkpoints_.clear();
    LSeriesMap walk = group_->MakeMap();
    // Entry 0 is the starting cursor and entry k belongs to row k times the spacing. MoveCursorTo
    // computes its index from this rule, so no entry may be left out.
    checkpoints_.push_back(walk);
    while (group_->NextRow(walk))
        if (walk.GetRow() % kCheckpointSpacing == 0) checkpoints_.push_back(walk);
    totalRows_ = walk.GetRow();
    cursor_ = checkpoints_.front();
    topRow_ = 0;
    // One slot per series; an empty slot makes FillLine show the value as a number.
    stateTexts_.assign(seriesCount_, std::nullopt);
    for (int s = 0; s < seriesCount_; ++s) {
        const LGSeries* series = group_->GetSeries(s);
        if (!series || !series->GetChannelFlag(kStateChannelFlag)) continue;
        const CNAryTree* tree = series->GetHeritageTree();
        stateTexts_[static_cast<std::size_t>(s)] =
            StateTexts{ItemText(tree, kOpenTextItem, "0"), ItemText(tree, kCloseTextItem, "1")};
    }
}

// Returns true only on the call that lets the group go; once group_ is null it returns false. The
// view is kept and so are the column headings, while the rows are removed.
bool CSeriesHeritageDatalistCtrl::DropGoneGroup() {
    if (!view_ || !group_) return false;
    const LSeriesGroup* now = view_->GetSeriesGroup();
    // The stored pointer may refer to a group that no longer exists, so it is compared but never
    // followed. The serial is read through the view's current group, and only when the addresses
    // match.
    if (now == group_ && now->GetSerial() == groupSerial_) return false;
    group_ = nullptr;
    groupSerial_ = 0;
    checkpoints_.clear();
    cursor_ = LSeriesMap();
    stateTexts_.clear();
    seriesCount_ = 0;
    totalRows_ = 0;
    topRow_ = 0;
    setRowCount(0);
    if (bar_) {
        settingBar_ = true;
        // Shrinking the range also pulls the bar's value to 0, which must not come back through
        // valueChanged.
        bar_->setRange(0, 0);
        settingBar_ = false;
    }
    return true;
}

// Builds the columns, headings and empty cells anew and then fills them. Later scrolling only
// changes texts, so this is needed when the series, the preferences or the number of visible lines
// change.
void CSeriesHeritageDatalistCtrl::UpdateRows() {
    if (!view_ || !group_ || DropGoneGroup()) return;
    setUpdatesEnabled(false);
    setRowCount(0);
    setColumnCount(0);

    // A refill keeps the place; the first fill starts at the top.
    const std::int32_t last = totalRows_ > visibleRows_ ? totalRows_ - visibleRows_ : 0;
    if (bar_) {
        settingBar_ = true;
        bar_->setRange(0, last);
        bar_->setPageStep(std::max(visibleRows_, 1));
        settingBar_ = false;
    }
    // Clamps the kept position to the present range: with 100 rows, 10 visible lines and topRow_
    // at 95, the list starts at row 90.
    SetScrollPosition(topRow_);

    struct Column {
        QString title;
        int width;
        Qt::Alignment align;
    };
    // The three fixed columns come first, so series s stands in column 3 + s; FillLine and
    // CopyText count on that.
    std::vector<Column> columns = {
        {QStringLiteral("Point"), 50, Qt::AlignRight},
        {QStringLiteral("Date"), 80, Qt::AlignHCenter},
        {QStringLiteral("Time"), 80, Qt::AlignHCenter},
    };
    for (int s = 0; s < seriesCount_; ++s) {
        const LGSeries* series = group_->GetSeries(s);
        columns.push_back({series ? Text(series->GetName()) : QString(), 120, Qt::AlignLeft});
    }
    columns.push_back({QString(), 500, Qt::AlignLeft});
    setColumnCount(static_cast<int>(columns.size()));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        auto* header = new QTableWidgetItem(columns[c].title);
        header->setTextAlignment(columns[c].align | Qt::AlignVCenter);
        setHorizontalHeaderItem(c, header);
        setColumnWidth(c, columns[c].width);
    }
    setRowCount(visibleRows_);
    for (int line = 0; line < visibleRows_; ++line) {
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            // The table takes ownership of each item through setItem.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(columns[c].align | Qt::AlignVCenter);
            setItem(line, c, item);
        }
    }
    // Has to come after the items are made, because SetCell skips a cell that has none.
    FillLines();
    if (visibleRows_ > 0) selectRow(0);
    setUpdatesEnabled(true);
}

// Only ever widens, so the columns do not jump back and forth while scrolling. Just the lines on
// display are measured, which means a column may grow as longer texts come into view; UpdateRows
// goes back to the default widths.
void CSeriesHeritageDatalistCtrl::WidenColumns() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The last column is the empty filler.
    for (int column = 0; column + 1 < columnCount(); ++column) {
        int width = horizontalHeader()->sectionSizeHint(column);
        for (int line = 0; line < rowCount(); ++line) {
            const QModelIndex index = model()->index(line, column);
            if (index.data().toString().isEmpty()) continue;
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        if (width > columnWidth(column)) setColumnWidth(column, width);
    }
}

void CSeriesHeritageDatalistCtrl::Refresh() {
    setRowCount(0);
    UpdateRows();
}

// Sets topRow_ and the bar but leaves the cell texts alone; ScrollTo fills them as well. With 100
// rows and 10 visible lines the last position is 90, so 95 becomes 90 and -3 becomes 0.
void CSeriesHeritageDatalistCtrl::SetScrollPosition(std::int32_t position) {
    const std::int32_t last = totalRows_ > visibleRows_ ? totalRows_ - visibleRows_ : 0;
    topRow_ = std::clamp(position, 0, last);
    if (bar_) {
        settingBar_ = true;
        bar_->setValue(topRow_);
        settingBar_ = false;
    }
}

void CSeriesHeritageDatalistCtrl::ScrollTo(std::int32_t position) {
    if (!group_) return;
    SetScrollPosition(position);
    FillLines();
}

// Brings the shared cursor to the row with as little walking as possible. Filling lines from top
// to bottom moves it one row at a time, so the checkpoints matter mainly for jumps. The row must
// not be negative and group_ must be set.
void CSeriesHeritageDatalistCtrl::MoveCursorTo(std::int32_t row) {
    const std::int32_t at = cursor_.GetRow();
    // Backwards, or far ahead: start from the nearest kept cursor at or before the row.
    if ((row < at || row - at > kCheckpointSpacing) && !checkpoints_.empty()) {
        // With a spacing of 100, say, row 250 gives k = 2, the cursor kept at row 200. The minimum
        // keeps the index inside the list.
        const std::size_t k =
            std::min(static_cast<std::size_t>(row / kCheckpointSpacing), checkpoints_.size() - 1);
        // A cursor already between that checkpoint and the row is nearer, so it stays.
        if (!(at <= row && at >= checkpoints_[k].GetRow())) cursor_ = checkpoints_[k];
    }
    group_->SeekRow(row, cursor_);
}

// Rewrites the texts of the existing lines from topRow_ on. The formats are fetched once per pass
// and shared by the lines, so changed preferences show at the next fill.
void CSeriesHeritageDatalistCtrl::FillLines() {
    // Without lines the headings still size their columns.
    if (!group_ || DropGoneGroup()) return;
    const CDateTimePreferences& preferences = DisplayPreferences();
    const std::string dateFormat = preferences.GetDateFormat(false, 7);
    // Two variants, made with the digits 0 and 5; FillLine picks one by the halfSecond of the
    // row's time.
    const std::string timeFormats[2] = {preferences.GetTimeFormat(false, 7, true, '0'),
                                        preferences.GetTimeFormat(false, 7, true, '5')};
    const char separator = preferences.GetIntlPreferences().GetDecimalSeparator();
    // UpdateRows calls this with updates already off, so the earlier state is restored instead of
    // turning painting on too soon.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    for (int line = 0; line < rowCount(); ++line)
        FillLine(line, topRow_ + line, dateFormat, timeFormats, separator);
    WidenColumns();
    setUpdatesEnabled(updates);
}

// Writes only when the text differs, which spares the change signal and repaint for cells that
// stay the same.
void CSeriesHeritageDatalistCtrl::SetCell(int line, int column, const QString& text) {
    if (QTableWidgetItem* cell = item(line, column); cell && cell->text() != text)
        cell->setText(text);
}

void CSeriesHeritageDatalistCtrl::FillLine(int line, std::int32_t row,
                                           const std::string& dateFormat,
                                           const std::string (&timeFormats)[2], char separator) {
    double time = 0;
    if (row < totalRows_) {
        MoveCursorTo(row);
        // A row that cannot be reached or has no time is set to the row total, which sends it into
        // the blank-line branch below.
        if (cursor_.GetRow() != row || !group_->RowTime(cursor_, time)) row = totalRows_;
    }
    if (row >= totalRows_) {
        // No row here: nothing to show on the line.
        for (int c = 0; c < columnCount(); ++c) SetCell(line, c, QString());
        return;
    }
    const CSeriesGroup::RowTime split = CSeriesGroup::SplitRowTime(time);
    // Rows count from 0 inside and from 1 on display, so row 0 shows as 1.
    SetCell(line, 0, QString::number(static_cast<qint64>(row) + 1));
    std::tm local{};
    // When the time cannot be converted, only the date and time cells stay empty; the values are
    // still shown.
    if (platform::ToLocal(split.seconds, local)) {
        SetCell(line, 1, Text(platform::FormatDateTime(local, dateFormat)));
        SetCell(line, 2, Text(platform::FormatDateTime(local, timeFormats[split.halfSecond])));
    } else {
        SetCell(line, 1, QString());
        SetCell(line, 2, QString());
    }
    for (int s = 0; s < seriesCount_; ++s) {
        // Stands in the cell when the series has no value at this row, unlike a line past the end,
        // which is left empty.
        QString text = QString::fromLatin1(kNoPoint);
        if (group_->HasValueAt(row, s, cursor_)) {
            const double value = group_->GetRowValueAt(row, s, 1, cursor_);
            const auto& state = stateTexts_[static_cast<std::size_t>(s)];
            if (state) {
                // Zero shows the open text and anything else the closed one, so 1 and 0.5 read
                // alike.
                text = Text(value != 0 ? state->closed : state->open);
            } else {
                std::string number = platform::GeneralText(value, 6);
                // The number is written with a point, which is swapped for the user's separator:
                // 12.5 becomes 12,5 with a comma.
                std::replace(number.begin(), number.end(), '.', separator);
                text = QString::fromLatin1(number);
            }
        }
        SetCell(line, 3 + s, text);
    }
}

// Returns the line in the table, not the data row, or -1 when nothing is selected.
int CSeriesHeritageDatalistCtrl::GetSelectedLine() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CSeriesHeritageDatalistCtrl::NotifyScrollEnded() {
    const int line = GetSelectedLine();
    if (line < 0 || !group_) return;
    const std::int64_t row = std::int64_t{topRow_} + line;
    if (row < totalRows_) emit scrollEnded(static_cast<int>(row));
}

void CSeriesHeritageDatalistCtrl::ScrollToRow(std::int32_t row) {
    if (!group_ || row < 0 || row >= totalRows_) return;
    int line = 0;
    if (row < topRow_ || row >= std::int64_t{topRow_} + visibleRows_) {
        const std::int32_t last = totalRows_ > visibleRows_ ? totalRows_ - visibleRows_ : 0;
        if (row < last) {
            topRow_ = row;
        } else {
            topRow_ = last;
            line = row - topRow_;
        }
        FillLines();
    } else {
        line = row - topRow_;
    }
    // The count is checked because there may be no visible lines, or FillLines may have dropped
    // the group and removed the rows.
    if (line < rowCount()) selectRow(line);
    // The thumb shows the first line's row.
    SetScrollPosition(topRow_);
}

// Moves one row per notch, half a page with Shift or a page with Control. Positive notches go
// towards the start, hence the subtraction: from row 40, two notches with Shift and 11 visible
// lines (step 5) lead to row 30.
void CSeriesHeritageDatalistCtrl::Wheel(int notches, Qt::KeyboardModifiers modifiers) {
    if (!group_ || notches == 0) return;
    std::int32_t step = 1;
    if (modifiers & Qt::ShiftModifier)
        step = visibleRows_ / 2;
    else if (modifiers & Qt::ControlModifier)
        step = visibleRows_;
    // Computed in 64 bits and clamped before the cast, so a large step cannot overflow; ScrollTo
    // then limits it to the last page.
    const std::int64_t position = std::int64_t{topRow_} - std::int64_t{notches} * step;
    ScrollTo(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(position, 0, std::numeric_limits<std::int32_t>::max())));
    NotifyScrollEnded();
}

void CSeriesHeritageDatalistCtrl::wheelEvent(QWheelEvent* event) {
    // When all rows fit there is nothing to scroll, and the base class handles the event.
    if (!group_ || visibleRows_ >= totalRows_) {
        QTableWidget::wheelEvent(event);
        return;
    }
    // Some platforms turn a wheel with Shift held into a sideways one.
    const QPoint angle = event->angleDelta();
    // Fine-grained devices send parts of a notch, so the remainder is carried over: with 120 units
    // to a notch, three moves of 50 make 150, which is one notch with 30 left. The division rounds
    // towards zero, so negative moves work the same way.
    wheelRest_ += angle.y() != 0 ? angle.y() : angle.x();
    const int notches = wheelRest_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRest_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    Wheel(notches, event->modifiers());
    event->accept();
}

bool CSeriesHeritageDatalistCtrl::eventFilter(QObject* watched, QEvent* event) {
    // The scroll bar's moves are done when its button is let go.
    if (watched == bar_ && event->type() == QEvent::MouseButtonRelease) NotifyScrollEnded();
    // The event is passed on, so the bar still handles the release itself.
    return QTableWidget::eventFilter(watched, event);
}

void CSeriesHeritageDatalistCtrl::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // Uses the same rule as InitRows, and the two have to agree. A resize that leaves the line
    // count unchanged, such as one of the width alone, ends here without a rebuild.
    const std::int32_t visible = std::max(0, GetCountPerPage() - 1);
    if (visible == visibleRows_) return;
    visibleRows_ = visible;
    if (bar_) bar_->setPageStep(std::max(visibleRows_, 1));
    // Rebuilds only once UpdateRows has made columns; before that, the new count is simply kept
    // for the first fill.
    if (view_ && group_ && columnCount() > 0) UpdateRows();
}

// Gives date, space and time, then each value that is not empty after a tab. The point number is
// left out, and the text is cut to kCopyLimit characters.
QString CSeriesHeritageDatalistCtrl::CopyText() const {
    const int line = GetSelectedLine();
    if (line < 0) return {};
    const auto cell = [this, line](int column) {
        const QTableWidgetItem* it = item(line, column);
        return it ? it->text() : QString();
    };
    QString text = cell(1) + QLatin1Char(' ') + cell(2);
    for (int s = 0; s < seriesCount_; ++s) {
        const QString value = cell(3 + s);
        if (!value.isEmpty()) text += QLatin1Char('\t') + value;
    }
    return text.left(kCopyLimit);
}

void CSeriesHeritageDatalistCtrl::OnCopy() {
    if (GetSelectedLine() < 0) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(CopyText());
    }
}

void CSeriesHeritageDatalistCtrl::ShowContextMenu(QPoint pos) {
    const QPoint at =
        pos == QPoint(-1, -1) ? KeyboardMenuPoint(*this) : viewport()->mapToGlobal(pos);
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Copy"))->setData(int(kCopy));
    QAction* chosen = RunMenu(menuRunner_, menu, at);
    if (chosen && chosen->data().toInt() == kCopy) OnCopy();
}

void CSeriesHeritageDatalistCtrl::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard
                        ? QPoint(-1, -1)
                        : viewport()->mapFromGlobal(event->globalPos()));
    event->accept();
}

// ---- the panel

CViewInfoDlg::CViewInfoDlg(QWidget* parent) : CDialogMgr(parent) {
    setObjectName(QStringLiteral("CViewInfoDlg"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setModal(false);
    tree_ = new CSeriesHeritageTreeCtrl(this);
    list_ = new CSeriesHeritageDatalistCtrl(this);
    bar_ = new QScrollBar(Qt::Vertical, this);
    box_ = new QFrame(this);
    tree_->setObjectName(QStringLiteral("tree"));
    list_->setObjectName(QStringLiteral("list"));
    bar_->setObjectName(QStringLiteral("scrollBar"));
    box_->setObjectName(QStringLiteral("box"));

    // The bar is attached before SetListLines, whose InitRows resets the range of the bar along
    // with the list.
    list_->SetScrollBar(bar_);
    SetListLines(CSeriesHeritageDatalistCtrl::kLinesPerPage);
    connect(list_, &CSeriesHeritageDatalistCtrl::rowClicked, this, &CViewInfoDlg::rowClicked);
    connect(list_, &CSeriesHeritageDatalistCtrl::scrollEnded, this, &CViewInfoDlg::scrollEnded);
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed, this,
            [this](int code, CPreferences*) { OnPreferencesChanged(code); });

    // Dialog 205 is 326 x 246 dialog units.
    resize(490, 470);
    // Centres the panel on the owner's window first; RestoreWindowRect comes after it, so that a
    // stored position can replace this one.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }
    RestoreWindowRect();
}

CViewInfoDlg::~CViewInfoDlg() { SaveWindowRect(); }

void CViewInfoDlg::SetListLines(int linesPerPage) {
    // The list keeps the height of its page of lines; the bar runs beside the lines and
    // the box fills the corner under it, beside the list's own sideways bar.
    const int listHeight = list_->HeightForLines(std::max(linesPerPage, 0));
    const int boxHeight = list_->horizontalScrollBar()->sizeHint().height();
    const int barWidth = bar_->sizeHint().width();
    list_->setFixedHeight(listHeight);
    // Bar, gap and box together are as high as the list, which lines the box up with the list's
    // sideways bar.
    bar_->setFixedSize(barWidth, std::max(listHeight - boxHeight - kGap, 0));
    box_->setFixedSize(barWidth, boxHeight);
    BuildPanes();
    UpdateLayout();
    // Comes last because it derives the line count from the list's new height. It also empties the
    // list, so Fill and UpdateRows are needed again after a change of lines.
    list_->InitRows();
}

void CViewInfoDlg::BuildPanes() {
    // The controls bring their fixed sizes; the tree takes the height the list leaves and
    // the list the width the bar leaves.
    auto bars = std::make_unique<CPane>(kColumn, kGap, 0);
    bars->AddItem(std::make_unique<CPaneItem>(bar_, kFixedWidth | kFixedHeight));
    bars->AddItem(std::make_unique<CPaneItem>(box_, kFixedWidth | kFixedHeight));
    auto row = std::make_unique<CPane>(kRow, kGap, 0);
    row->AddItem(std::make_unique<CPaneItem>(list_, kFixedHeight));
    row->AddPane(std::move(bars), kFixedWidth, 0);
    auto root = std::make_unique<CPane>(kColumn, kGap, 0);
    root->AddItem(std::make_unique<CPaneItem>(tree_, 0));
    root->AddPane(std::move(row), kFixedHeight, 0);
    // Each inner pane was moved into its parent, so the root now owns the whole arrangement and
    // handing it over passes on everything.
    SetRootPane(std::move(root));
}

void CViewInfoDlg::LayoutPanes(const QRect& rect) {
    // Skips an empty rectangle and the time before BuildPanes has set a root.
    if (!rect.isEmpty() && GetRootPane()) GetRootPane()->Layout(rect);
}

// Returns false for an id that belongs to neither control, so the caller can tell that it was not
// handled here.
bool CViewInfoDlg::RunCommand(int id) {
    switch (id) {
        case CSeriesHeritageTreeCtrl::kExpandAll:
            tree_->OnExpandAll();
            return true;
        case CSeriesHeritageTreeCtrl::kCopy:
            tree_->OnCopy();
            return true;
        case CSeriesHeritageDatalistCtrl::kCopy:
            list_->OnCopy();
            return true;
        default:
            return false;
    }
}

void CViewInfoDlg::SetMenuRunner(const DetailsMenuRunner& runner) {
    tree_->SetMenuRunner(runner);
    list_->SetMenuRunner(runner);
}

// Escape and the window's close button end up here. The panel is only hidden and keeps its
// contents, and closedByUser goes out before hideEvent emits hidden, which sets a user's close
// apart from a hide by the program.
void CViewInfoDlg::reject() {
    emit closedByUser();
    hide();
}

void CViewInfoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; only
    // a show made by the program takes the focus and emits shown.
    if (event->spontaneous()) return;
    activateWindow();
    setFocus();
    emit shown();
}

void CViewInfoDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    // Hands activation back to the owner's window, which the panel took when it was shown.
    if (QWidget* owner = parentWidget()) owner->window()->activateWindow();
    emit hidden();
}

void CViewInfoDlg::OnPreferencesChanged(int code) {
    // Just this code leads to a refill. Both controls read the formats again through
    // DisplayPreferences, so nothing has to be passed to them.
    if (code != kChangeDateTime) return;
    // The descriptions went with the series.
    if (list_->DropGoneGroup()) {
        tree_->ClearTrees();
        return;
    }
    tree_->Refresh();
    list_->Refresh();
}

}  // namespace pallix
