// The resizable dialog's pane tree: how rows and columns share their length among fixed,
// percentage and shared children, the minimum sizes the tree needs, a dialog laid out at
// two sizes, and its place kept in the settings.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <memory>
#include <vector>

#include "ShellTestSupport.h"
#include "graph/ui/ViewInfoDlg.h"
#include "services/DialogMgr.h"

namespace pallix {
namespace {

using Pane = CDialogMgr::CPane;
using Item = CDialogMgr::CPaneItem;

struct Child {
    // Flags as a column has them: 0 shared, 4 fixed, 8 percent.
    int flags;
    int size;
};

// In 101 pixels the last one stays unused. Every percentage is of the one rest left by the
// fixed children, shared children split what the percentages leave; fixed children that
// overflow leave the others nothing, as do percentages over 100.
struct LayoutCase {
    const char* what;
    int length;
    int gap;
    int border;
    std::vector<Child> children;
    // Along the pane, from the rectangle's start.
    std::vector<int> starts;
    std::vector<int> sizes;
};

const LayoutCase kLayoutCases[] = {
    {"3 shared in 100", 100, 5, 0, {{0, 0}, {0, 0}, {0, 0}}, {0, 35, 70}, {30, 30, 30}},
    {"3 shared in 101", 101, 5, 0, {{0, 0}, {0, 0}, {0, 0}}, {0, 35, 70}, {30, 30, 30}},
    {"one rest",
     260,
     5,
     0,
     {{4, 40}, {8, 50}, {8, 25}, {0, 0}, {0, 0}},
     {0, 45, 150, 205, 235},
     {40, 100, 50, 25, 25}},
    {"overflow", 50, 0, 0, {{4, 40}, {4, 30}, {8, 50}, {0, 0}}, {0, 40, 70, 70}, {40, 30, 0, 0}},
    {"none shared", 100, 0, 0, {{4, 20}, {8, 50}}, {0, 20}, {20, 40}},
    {"border", 100, 0, 10, {{0, 0}, {0, 0}}, {10, 50}, {40, 40}},
    {"over 100 %", 100, 0, 0, {{8, 60}, {8, 60}, {0, 0}}, {0, 60, 120}, {60, 60, 0}},
};

// A column's flags as a row has them.
int ForRow(int flags) {
    return (flags & CDialogMgr::kFixedHeight ? CDialogMgr::kFixedWidth : 0) |
           (flags & CDialogMgr::kPercentHeight ? CDialogMgr::kPercentWidth : 0);
}

TEST(DialogPanes, RowsAndColumnsShareTheirLength) {
    const QRect origin(7, 11, 0, 0);
    constexpr int kAcross = 60;
    for (const LayoutCase& c : kLayoutCases) {
        for (const int orientation : {CDialogMgr::kColumn, CDialogMgr::kRow}) {
            SCOPED_TRACE(std::string(c.what) + (orientation == CDialogMgr::kRow ? " (row)" : ""));
            const bool column = orientation == CDialogMgr::kColumn;
            QWidget parent;
            std::vector<QWidget*> controls;
            Pane pane(orientation, c.gap, c.border);
            for (const Child& child : c.children) {
                controls.push_back(new QWidget(&parent));
                const int flags = column ? child.flags : ForRow(child.flags);
                pane.AddItem(
                    std::make_unique<Item>(controls.back(), flags, child.size, child.size));
            }
            const QRect rect = column ? QRect(origin.x(), origin.y(), kAcross, c.length)
                                      : QRect(origin.x(), origin.y(), c.length, kAcross);
            ASSERT_TRUE(pane.Layout(rect));
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const QRect got = controls[i]->geometry();
                const QRect want = column ? QRect(origin.x() + c.border, origin.y() + c.starts[i],
                                                  kAcross - 2 * c.border, c.sizes[i])
                                          : QRect(origin.x() + c.starts[i], origin.y() + c.border,
                                                  c.sizes[i], kAcross - 2 * c.border);
                EXPECT_EQ(got, want) << "child " << i;
            }
        }
    }
}

TEST(DialogPanes, MinimumSizesAddChildrenGapsAndBorders) {
    // A column: a fixed-height item, then a row of two fixed items taking its own minimum
    // height as its fixed size.
    auto row = std::make_unique<Pane>(CDialogMgr::kRow, 4, 2);
    row->AddItem(std::make_unique<Item>(nullptr, CDialogMgr::kFixedWidth | CDialogMgr::kFixedHeight,
                                        40, 15));
    row->AddItem(std::make_unique<Item>(nullptr, CDialogMgr::kFixedWidth | CDialogMgr::kFixedHeight,
                                        60, 30));
    row->AddItem(std::make_unique<Item>(nullptr, 0, 500, 500));
    EXPECT_EQ(row->GetMinWidth(), 40 + 60 + 0 + 2 * 4 + 2 * 2);
    EXPECT_EQ(row->GetMinHeight(), 30 + 2 * 2);
    Pane* rowPane = row.get();

    Pane root(CDialogMgr::kColumn, 5, 0);
    root.AddItem(std::make_unique<Item>(nullptr, CDialogMgr::kFixedHeight, 0, 25));
    ASSERT_TRUE(root.AddPane(std::move(row), CDialogMgr::kFixedHeight, 0));
    EXPECT_EQ(rowPane->GetSize(), 34);
    EXPECT_EQ(rowPane->GetHeight(1000), 34);
    // A pane of fixed size needs that size and its border besides.
    EXPECT_EQ(rowPane->GetMinHeight(), 34 + 2 * 2);
    EXPECT_EQ(root.GetMinHeight(), 25 + 38 + 5);
    EXPECT_EQ(root.GetMinWidth(), 112);

    // A column in a row with a fixed width of its own needs that width and its border.
    Pane outer(CDialogMgr::kRow, 0, 0);
    auto side = std::make_unique<Pane>(CDialogMgr::kColumn, 0, 3);
    side->AddItem(std::make_unique<Item>(nullptr, CDialogMgr::kFixedWidth, 20, 0));
    Pane* sidePane = side.get();
    ASSERT_TRUE(outer.AddPane(std::move(side), CDialogMgr::kFixedWidth, 80));
    EXPECT_EQ(sidePane->GetMinWidth(), 86);
    // A percentage pane takes its share of what it is offered.
    auto share = std::make_unique<Pane>(CDialogMgr::kColumn, 0, 0);
    Pane* sharePane = share.get();
    ASSERT_TRUE(outer.AddPane(std::move(share), CDialogMgr::kPercentWidth, 30));
    EXPECT_EQ(sharePane->GetWidth(200), 60);
}

TEST(DialogPanes, APaneOfTheSameOrientationIsRefusedAndStaysWithTheCaller) {
    Pane row(CDialogMgr::kRow, 5, 0);
    auto same = std::make_unique<Pane>(CDialogMgr::kRow, 5, 0);
    EXPECT_FALSE(row.AddPane(std::move(same), CDialogMgr::kFixedWidth, 10));
    EXPECT_NE(same, nullptr);
    EXPECT_EQ(row.GetChildCount(), 0);
    EXPECT_FALSE(row.AddItem(nullptr));
    EXPECT_EQ(row.GetChildCount(), 0);
}

TEST(DialogPanes, ItemsTakeTheirControlsSizesAndAMissingControlNone) {
    QDialog dialog;
    auto* sized = new QLineEdit(&dialog);
    sized->setObjectName(QStringLiteral("sized"));
    sized->resize(70, 25);
    auto* natural = new QPushButton(QStringLiteral("Cancel"), &dialog);

    const Item byName(QStringLiteral("sized"), &dialog, CDialogMgr::kFixedWidth, 0, 0);
    EXPECT_EQ(byName.GetControl(), sized);
    EXPECT_EQ(byName.GetItemWidth(), 70);
    EXPECT_EQ(byName.GetItemHeight(), 25);
    const Item given(sized, CDialogMgr::kFixedWidth, 90, 0);
    EXPECT_EQ(given.GetItemWidth(), 90);
    EXPECT_EQ(given.GetItemHeight(), 25);
    // Nothing has sized the button yet: its natural size.
    const Item hinted(natural, 0);
    EXPECT_EQ(QSize(hinted.GetItemWidth(), hinted.GetItemHeight()), natural->sizeHint());

    Item missing(QStringLiteral("no such control"), &dialog,
                 CDialogMgr::kFixedWidth | CDialogMgr::kFixedHeight, 0, 20);
    EXPECT_EQ(missing.GetControl(), nullptr);
    EXPECT_EQ(missing.GetMinWidth(), 0);
    EXPECT_EQ(missing.GetMinHeight(), 20);
    const QRect before = sized->geometry();
    EXPECT_TRUE(missing.Layout(QRect(1, 2, 300, 400)));
    EXPECT_EQ(sized->geometry(), before);

    // A control deleted after the tree was built is missing from then on.
    Item gone(natural, 0);
    delete natural;
    EXPECT_EQ(gone.GetControl(), nullptr);
    EXPECT_TRUE(gone.Layout(QRect(0, 0, 10, 10)));
}

// A text above a row of a label, a field and two buttons, as a dialog of the suite
// builds its tree.
class SampleDlg : public CDialogMgr {
  public:
    explicit SampleDlg(QWidget* parent = nullptr) : CDialogMgr(parent) {
        setWindowTitle(QStringLiteral("Sample"));
        text = new QTextEdit(this);
        text->setPlainText(QStringLiteral("The tree is laid out again at every size."));
        label = new QLabel(QStringLiteral("Name:"), this);
        field = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        const int h = ok->sizeHint().height();
        auto root = std::make_unique<Pane>(kColumn, 5, 0);
        root->AddItem(std::make_unique<Item>(text, 0));
        auto row = std::make_unique<Pane>(kRow, 5, 0);
        row->AddItem(std::make_unique<Item>(label, kFixedWidth | kFixedHeight, 0, h));
        row->AddItem(std::make_unique<Item>(field, kFixedHeight, 0, h));
        row->AddItem(std::make_unique<Item>(ok, kFixedWidth | kFixedHeight, 80, h));
        row->AddItem(std::make_unique<Item>(cancel, kFixedWidth | kFixedHeight, 80, h));
        root->AddPane(std::move(row), kFixedHeight, 0);
        SetRootPane(std::move(root));
    }
    void LayoutPanes(const QRect& rect) override {
        laidOut.push_back(rect);
        if (GetRootPane()) GetRootPane()->Layout(rect);
    }

    QTextEdit* text;
    QLabel* label;
    QLineEdit* field;
    QPushButton* ok;
    QPushButton* cancel;
    std::vector<QRect> laidOut;
};

TEST(DialogMgr, AResizeLaysTheTreeOutInsideTheMargin) {
    SampleDlg dialog;
    const int h = dialog.ok->sizeHint().height();
    for (const QSize size : {QSize(400, 260), QSize(640, 420)}) {
        SCOPED_TRACE(size.width());
        dialog.resize(size);
        test::SaveScreenshot(dialog, QStringLiteral("dialog_mgr_%1").arg(size.width()));
        ASSERT_FALSE(dialog.laidOut.empty());
        EXPECT_EQ(dialog.laidOut.back(), QRect(5, 5, size.width() - 10, size.height() - 10));
        const int rowTop = size.height() - 5 - h;
        EXPECT_EQ(dialog.text->geometry(), QRect(5, 5, size.width() - 10, rowTop - 5 - 5));
        EXPECT_EQ(dialog.cancel->geometry(), QRect(size.width() - 5 - 80, rowTop, 80, h));
        EXPECT_EQ(dialog.ok->geometry().right() + 1 + 5, dialog.cancel->x());
        // The field takes what the label and buttons leave.
        EXPECT_EQ(dialog.field->x(), dialog.label->geometry().right() + 1 + 5);
        EXPECT_EQ(dialog.field->geometry().right() + 1 + 5, dialog.ok->x());
    }
    // The smallest client area: the tree's minimum and the margins.
    const QSize least(dialog.GetRootPane()->GetMinWidth() + 10,
                      dialog.GetRootPane()->GetMinHeight() + 10);
    EXPECT_EQ(dialog.GetMinTrackSize(), least);
    EXPECT_EQ(dialog.minimumSize(), least);
    EXPECT_EQ(least.height(), h + 5 + 10);
}

TEST(DialogMgr, TheBaseHookMovesNothing) {
    CDialogMgr dialog;
    auto* edit = new QLineEdit(&dialog);
    edit->setGeometry(20, 30, 100, 25);
    auto root = std::make_unique<Pane>(CDialogMgr::kColumn, 0, 0);
    root->AddItem(std::make_unique<Item>(edit, 0));
    dialog.SetRootPane(std::move(root));
    dialog.resize(300, 200);
    (void)dialog.grab();
    EXPECT_EQ(edit->geometry(), QRect(20, 30, 100, 25));
}

// A node that counts its deletion.
class CountedItem : public CDialogMgr::CPaneItem {
  public:
    explicit CountedItem(int& deleted) : CPaneItem(nullptr, 0), deleted_(deleted) {}
    ~CountedItem() override { ++deleted_; }

  private:
    int& deleted_;
};

TEST(DialogMgr, DestroyingTheWindowDeletesTheTree) {
    int deleted = 0;
    SampleDlg dialog;
    auto root = std::make_unique<Pane>(CDialogMgr::kRow, 0, 0);
    auto column = std::make_unique<Pane>(CDialogMgr::kColumn, 0, 0);
    column->AddItem(std::make_unique<CountedItem>(deleted));
    root->AddItem(std::make_unique<CountedItem>(deleted));
    root->AddPane(std::move(column), 0, 0);
    dialog.SetRootPane(std::move(root));
    dialog.show();
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(dialog.GetRootPane(), nullptr);
    EXPECT_FALSE(dialog.isVisible());
    // Shown again it has no tree to lay out, and its controls are still there.
    dialog.show();
    dialog.resize(300, 200);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.minimumSize(), QSize(0, 0));
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 2);
}

// ---- the place in the settings

class DialogPlaceTest : public test::ShellTest {};

constexpr char kSection[] = "SampleDlg\\WndPos";

TEST_F(DialogPlaceTest, ThePlaceIsSavedAndRestored) {
    {
        SampleDlg dialog;
        dialog.move(40, 50);
        dialog.resize(420, 300);
        EXPECT_TRUE(dialog.SaveWindowRect(kSection));
    }
    const auto stored = Stored();
    EXPECT_EQ(stored.at(Key(kSection, "PosX")), "40");
    EXPECT_EQ(stored.at(Key(kSection, "PosY")), "50");
    EXPECT_EQ(stored.at(Key(kSection, "SizeX")), "420");
    EXPECT_EQ(stored.at(Key(kSection, "SizeY")), "300");

    SampleDlg again;
    again.move(0, 0);
    again.resize(300, 200);
    EXPECT_TRUE(again.RestoreWindowRect(kSection));
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    EXPECT_EQ(again.size(), QSize(420, 300));
}

TEST_F(DialogPlaceTest, AnEmptySectionLeavesTheWindowWhereItIs) {
    Put("Other", "PosX", 300);
    SampleDlg dialog;
    dialog.move(60, 70);
    dialog.resize(350, 240);
    EXPECT_TRUE(dialog.RestoreWindowRect(kSection));
    EXPECT_EQ(dialog.pos(), QPoint(60, 70));
    EXPECT_EQ(dialog.size(), QSize(350, 240));
    // One value alone moves only that side.
    Put(kSection, "PosY", 90);
    EXPECT_TRUE(dialog.RestoreWindowRect(kSection));
    EXPECT_EQ(dialog.pos(), QPoint(60, 90));
}

TEST_F(DialogPlaceTest, APlaceOffEveryScreenComesBackOntoOne) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Put(kSection, "PosX", screen.right() + 5000);
    Put(kSection, "PosY", screen.top() - 3000);
    Put(kSection, "SizeX", 300);
    Put(kSection, "SizeY", 200);
    SampleDlg dialog;
    EXPECT_TRUE(dialog.RestoreWindowRect(kSection));
    EXPECT_EQ(dialog.pos(), QPoint(screen.right() + 1 - 300, screen.top()));
    EXPECT_EQ(dialog.size(), QSize(300, 200));
}

TEST_F(DialogPlaceTest, TheDetailsPanelIsLaidOutByItsTree) {
    CViewInfoDlg panel;
    QWidget& tree = panel.GetTree();
    QWidget& list = panel.GetList();
    QWidget& bar = panel.GetScrollBar();
    for (const QSize size : {QSize(600, 500), QSize(420, 380)}) {
        SCOPED_TRACE(size.width());
        panel.resize(size);
        (void)panel.grab();
        // The list keeps its height at the bottom, the bar beside it; the tree takes the rest.
        EXPECT_EQ(list.geometry().bottom(), size.height() - 6);
        EXPECT_EQ(bar.geometry().right(), size.width() - 6);
        EXPECT_EQ(list.geometry().right() + 1 + CViewInfoDlg::kGap, bar.x());
        EXPECT_EQ(tree.geometry(), QRect(5, 5, size.width() - 10, list.y() - 5 - 5));
    }
    // An empty rectangle moves nothing.
    const QRect before = tree.geometry();
    panel.LayoutPanes(QRect());
    EXPECT_EQ(tree.geometry(), before);
    EXPECT_EQ(panel.minimumSize(), panel.GetMinTrackSize());
}

TEST(DialogMgr, APlaceOffTheScreensGoesOntoTheNearest) {
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        QRect stored;
        QRect placed;
    };
    const Case cases[] = {
        {"partly on a screen stays", QRect(1800, 900, 300, 200), QRect(1800, 900, 300, 200)},
        {"far right goes to the right screen", QRect(5000, 100, 300, 200),
         QRect(2900, 100, 300, 200)},
        {"below the left screen", QRect(100, 2000, 300, 200), QRect(100, 880, 300, 200)},
        {"larger than the screen keeps its corner on it", QRect(-5000, -5000, 2500, 1500),
         QRect(0, 0, 2500, 1500)},
        {"a window of no size", QRect(-50, 10, 0, 0), QRect(0, 10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CDialogMgr::PlaceOnScreens(c.stored, screens), c.placed);
    }
    EXPECT_EQ(CDialogMgr::PlaceOnScreens(QRect(-9000, 0, 10, 10), {}), QRect(-9000, 0, 10, 10));
}

}  // namespace
}  // namespace pallix
