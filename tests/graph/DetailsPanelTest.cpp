/*
 * Fills the details panel, a list of data rows with a scroll bar beside a tree of series
 * properties, from small graphs built in memory, then reads back cell texts, positions and
 * signals. The helpers build the graphs: Entry makes one property, Tree joins several, AddSeries
 * puts tree and samples on a graph, and the host's ShowViewDetails brings that graph to the panel.
 * The fixture holds the shared state (graph, host, scripted dialogs, settings store), made anew
 * for each test. The host outlives a test's body, so a graph local to a test has to leave the
 * panel before it dies. The last test joins the panel to an opened document and its window, with
 * the crosshair moving the list and the list moving the crosshair.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datamodel/LiteLanguage.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/NAryTree.h"
#include "graph/LGSeries.h"
#include "graph/LGTitle.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "graph/ui/DetailsPanelHost.h"
#include "graph/ui/GraphDoc.h"
#include "graph/ui/GraphView.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "graph/ui/ViewInfoDlg.h"
#include "platform/qt/SettingsStore.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::ScriptedUi;

// 2021-07-01 10:00:00 Eastern daylight time.
double Base() { return test::Local(2021, 7, 1, 10, 0, 0); }

// In the tree, categories 1 and 5 put the value in quotes behind the name, 4 makes a heading, and
// 3 and 2 show the value in the second column. An entry of level 2 stays out of sight, with what
// hangs below it. The constructor takes each text with its length, so both are counted here.
CSeriesHeritageData Entry(std::int32_t category, std::int32_t code, std::int32_t level,
                          const char* name, const std::string& value) {
    return CSeriesHeritageData(category, code, level, 3, name,
                               static_cast<std::uint32_t>(std::strlen(name)), value.c_str(),
                               static_cast<std::uint32_t>(value.size()), 1);
}

using Describe = std::function<void(CNAryNode& root)>;

// A series entry with its name, "Series Info" (serial number, interval) and an internal
// heading; describe adds more below the root.
std::unique_ptr<CNAryTree> Tree(const std::string& name, const Describe& describe = {}) {
    auto root = std::make_unique<CNAryNode>(Entry(1, 0, 1, "Series", name));
    // AddChild hands back a reference to the node inside the tree, so entries can be hung below it
    // while the root is still being built.
    CNAryNode& info = root->AddChild(Entry(4, 0, 1, "Series Info", ""));
    info.AddChild(Entry(3, 5, 1, "Serial Number", "1234567"));
    info.AddChild(Entry(3, 11, 1, "Interval", "1.5"));
    // Level 2 makes this heading internal. Its child has level 1, so a tree that leaves out
    // "Checksum" does so because of the parent, not the child.
    CNAryNode& hidden = root->AddChild(Entry(4, 1, 2, "Hidden", ""));
    hidden.AddChild(Entry(3, 0, 1, "Checksum", "77"));
    // An empty std::function throws when called, and the default argument is one, hence the check.
    if (describe) describe(*root);
    return std::make_unique<CNAryTree>(std::move(root));
}

// Channel 0 takes the times and channel 1 the values. The value function gets the point's index,
// not its time. With state set, the list shows a text in place of the number if the tree names
// one. The graph is handed the new series and nothing here deletes it; the returned pointer is for
// tests that later name the series, as in RemovePane.
LGSeries* AddSeries(LGView& graph, const std::string& name, const std::vector<double>& times,
                    const std::function<double(int)>& value, const Describe& describe = {},
                    bool state = false) {
    auto* series = new LGSeries(2, static_cast<std::int32_t>(times.size()));
    for (std::size_t i = 0; i < times.size(); ++i) {
        series->GetChannel(0)->Set(static_cast<std::int32_t>(i), times[i]);
        series->GetChannel(1)->Set(static_cast<std::int32_t>(i), value(static_cast<int>(i)));
    }
    // The range is computed from the samples, so this has to follow the loop that sets them.
    series->ComputeDataRange();
    series->SetHeritageTree(Tree(name, describe));
    series->SetName(name.c_str());
    if (state) series->SetChannelFlag(0, 1);
    graph.AddPane(series);
    return series;
}

// Each time is worked out from the start instead of from the one before, so rounding does not add
// up over thousands of points. Times(3, 60.5) gives 0, 60.5 and 121 seconds after Base().
std::vector<double> Times(int count, double step, double start = Base()) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back(start + step * i);
    return times;
}

// A line may have no item in a column. That reads as an empty text, so tests can compare with ""
// whether the item is missing or blank.
QString Cell(const CSeriesHeritageDatalistCtrl& list, int line, int column) {
    const QTableWidgetItem* item = list.item(line, column);
    return item ? item->text() : QString();
}

// Searches the first column at all depths, in collapsed branches too, and gives the first match.
// Names such as "Series Info" stand below more than one series, so the result is then the first
// series' item. A null result serves to show that an entry was left out.
QTreeWidgetItem* FindItem(QTreeWidget& tree, const QString& text) {
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// A menu runner choosing the item with the given text, and remembering what it showed.
struct MenuRecord {
    std::vector<QString> texts;
    QPoint at;
    int opened = 0;
};
// The runner keeps a copy of the text but a reference to the record, so the record must live as
// long as the runner may be called. If no item has the text it returns null, which stands for a
// menu closed without a choice. The texts are cleared at each opening and hold the last menu,
// while opened counts on.
DetailsMenuRunner Choose(const QString& text, MenuRecord& record) {
    return [text, &record](QMenu& menu, const QPoint& at) -> QAction* {
        ++record.opened;
        record.at = at;
        record.texts.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu.actions()) {
            record.texts.push_back(a->text());
            if (a->text() == text) chosen = a;
        }
        return chosen;
    };
}

class DetailsPanelTest : public ::testing::Test {
  protected:
    // The profile store has to be in place before the host is made, since a new panel takes its
    // stored position and size from it.
    void SetUp() override {
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(dir_.File("settings")), platform::SettingsStore::kPallixKey));
        host_ = std::make_unique<DetailsPanelHost>();
        // 21 lines leave 20 rows, and the numbers in the tests rest on that: 1000 rows, for
        // instance, give a highest top row of 1000 - 20 = 980.
        Panel().SetListLines(21);
    }
    // The host goes first, while the profile it keeps its place in still exists. Tests install
    // preferences that are locals of their body, so the pointer to them must be cleared before
    // another test runs.
    void TearDown() override {
        host_.reset();
        SetApplicationPreferences(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }

    CViewInfoDlg& Panel() { return *host_->GetPanel(); }
    CSeriesHeritageDatalistCtrl& List() { return Panel().GetList(); }
    CSeriesHeritageTreeCtrl& TreeCtrl() { return Panel().GetTree(); }
    QScrollBar& Bar() { return Panel().GetScrollBar(); }

    // One series of count rows a minute apart, value i / 2.
    LGView& OneSeries(int count) {
        // Adds a series to the shared graph on every call, so a test calls it once and uses graph_
        // afterwards.
        AddSeries(graph_, "Temp", Times(count, 60), [](int i) { return i * 0.5; });
        return graph_;
    }
    // Reads the first column from top to bottom. Its numbers start at 1, so a list whose top row
    // is 20 begins with "21".
    std::vector<QString> Points() {
        std::vector<QString> points;
        for (int line = 0; line < List().rowCount(); ++line)
            points.push_back(Cell(List(), line, 0));
        return points;
    }
    static std::vector<QString> Numbers(int first, int count) {
        std::vector<QString> n;
        for (int i = 0; i < count; ++i) n.push_back(QString::number(first + i));
        return n;
    }

    // Members are built in this order and destroyed in reverse. The zone guard comes first and so
    // covers the rest; expected times such as 10:00:00.0 hold in this zone.
    test::TzGuard tz_{test::kEastern};
    test::TempDir dir_;
    ScriptedUi ui_;
    // Refers to ui_, which therefore has to be declared before it.
    platform::ScopedUi scopedUi_{ui_};
    // Declared before the host so that it outlives the panel that shows it.
    LGView graph_;
    std::unique_ptr<DetailsPanelHost> host_;
};

// With 10 rows for 20 lines, the list still has its 20 lines and the bar has nowhere to go. Row 9
// is nine minutes after the start with the value 9 * 0.5 = 4.5. The last column has no heading and
// holds no series.
TEST_F(DetailsPanelTest, AFewRowsFillTheFirstLinesAndLeaveTheRestEmpty) {
    host_->ShowViewDetails(&OneSeries(10), true);
    CSeriesHeritageDatalistCtrl& list = List();
    ASSERT_EQ(list.GetVisibleRows(), 20);
    ASSERT_EQ(list.rowCount(), 20);
    EXPECT_EQ(list.GetTotalRows(), 10);
    EXPECT_EQ(Bar().minimum(), 0);
    EXPECT_EQ(Bar().maximum(), 0);
    std::vector<QString> headers;
    for (int c = 0; c < list.columnCount(); ++c)
        headers.push_back(list.horizontalHeaderItem(c)->text());
    EXPECT_EQ(headers, (std::vector<QString>{"Point", "Date", "Time", "Temp", ""}));
    EXPECT_EQ(Cell(list, 0, 1), "07/01/21");
    EXPECT_EQ(Cell(list, 0, 2), "10:00:00.0");
    EXPECT_EQ(Cell(list, 9, 0), "10");
    EXPECT_EQ(Cell(list, 9, 2), "10:09:00.0");
    EXPECT_EQ(Cell(list, 9, 3), "4.5");
    for (int line = 10; line < 20; ++line)
        for (int c = 0; c < list.columnCount(); ++c) EXPECT_EQ(Cell(list, line, c), "") << line;
    EXPECT_EQ(list.GetSelectedLine(), 0);
    // The wheel cannot move a list that shows everything.
    list.Wheel(-1, Qt::NoModifier);
    EXPECT_EQ(list.GetTopRow(), 0);
}

// The cases run on from one another, each starting at the top row the one before it left: 0, 20,
// 21, 20, 0. The steps that would pass an end stay at 0 or at 980. The whole page of point numbers
// is compared, so a line left with an old text shows up.
TEST_F(DetailsPanelTest, ManyRowsScrollByLinesPagesAndTheThumb) {
    host_->ShowViewDetails(&OneSeries(1000), true);
    EXPECT_EQ(Bar().maximum(), 980);
    EXPECT_EQ(Bar().pageStep(), 20);
    struct Case {
        QAbstractSlider::SliderAction action;
        int top;
    };
    const Case cases[] = {
        {QAbstractSlider::SliderPageStepAdd, 20},   {QAbstractSlider::SliderSingleStepAdd, 21},
        {QAbstractSlider::SliderSingleStepSub, 20}, {QAbstractSlider::SliderPageStepSub, 0},
        {QAbstractSlider::SliderPageStepSub, 0},    {QAbstractSlider::SliderToMaximum, 980},
        {QAbstractSlider::SliderPageStepAdd, 980},  {QAbstractSlider::SliderToMinimum, 0},
    };
    for (const Case& c : cases) {
        Bar().triggerAction(c.action);
        EXPECT_EQ(List().GetTopRow(), c.top) << c.action;
        EXPECT_EQ(Points(), Numbers(c.top + 1, 20)) << c.action;
    }
    // Dragging the thumb follows it.
    Bar().setSliderDown(true);
    Bar().setSliderPosition(333);
    EXPECT_EQ(Cell(List(), 0, 0), "334");
    EXPECT_EQ(Cell(List(), 0, 3), "166.5");
    Bar().setSliderDown(false);
}

// Two series a row walk must merge: every 10 s and every 15 s, 4000 rows; the lines must
// hold the same texts wherever the list is moved from.
TEST_F(DetailsPanelTest, LinesShowTheMergedRowsWhereverTheListJumps) {
    // Both series cover the same span and share a time every 30 seconds, 1000 times in all. The
    // merged rows are therefore 3000 + 2000 - 1000 = 4000.
    AddSeries(graph_, "A", Times(3000, 10), [](int i) { return i + 0.5; });
    AddSeries(graph_, "B", Times(2000, 15), [](int i) { return 10000 + i; });
    host_->ShowViewDetails(&graph_, true);
    ASSERT_EQ(List().GetTotalRows(), 4000);
    std::vector<int> rowSeconds;
    // The set sorts the times and drops the shared ones, which gives the rows expected from the
    // merge without using the code under test.
    std::set<int> all;
    for (int i = 0; i < 3000; ++i) all.insert(10 * i);
    for (int i = 0; i < 2000; ++i) all.insert(15 * i);
    rowSeconds.assign(all.begin(), all.end());
    // Works out a line's texts from its second alone. Second 30 is point 3 of A and point 2 of B,
    // so the line reads "3.5" and "10002"; second 10 belongs to A only and reads "1.5" and "...".
    const auto expect = [&](int top) {
        for (int line = 0; line < 20; ++line) {
            const int s = rowSeconds[static_cast<std::size_t>(top + line)];
            EXPECT_EQ(Cell(List(), line, 0), QString::number(top + line + 1));
            EXPECT_EQ(Cell(List(), line, 3), s % 10 == 0 ? QString::number(s / 10) + ".5" : "...");
            EXPECT_EQ(Cell(List(), line, 4), s % 15 == 0 ? QString::number(10000 + s / 15) : "...");
        }
    };
    // Mixes jumps over thousands of rows with moves of a single row in both directions, such as
    // 255 to 256 and 1024 to 1023, and touches both ends. 3980 is the last possible top row, 4000
    // - 20.
    for (int top : {0, 3980, 17, 255, 256, 257, 3, 1024, 1023, 2500, 2499, 511, 0, 3979}) {
        List().ScrollTo(top);
        ASSERT_EQ(List().GetTopRow(), top);
        EXPECT_EQ(Bar().value(), top);
        SCOPED_TRACE(top);
        expect(top);
    }
    // Goes back row by row from 3979, where the loop stopped, so 30 steps end at 3949.
    for (int step = 0; step < 30; ++step) Bar().triggerAction(QAbstractSlider::SliderSingleStepSub);
    expect(3949);
}

// Temp alone sets the rows, at 0 to 50 seconds. Door has points in rows 0, 2 and 4, and Bare in
// rows 0 and 3; the other cells show "...". A state value of 0 takes the "Open Text" entry and 1
// the "Close Text" entry, while a state series without these entries shows the plain number.
TEST_F(DetailsPanelTest, MissingPointsAndStateTexts) {
    AddSeries(graph_, "Temp", Times(6, 10), [](int i) { return i; });
    // A door contact every 20 s: closed (1), open, closed.
    AddSeries(
        graph_, "Door", Times(3, 20), [](int i) { return i % 2 == 0 ? 1 : 0; },
        [](CNAryNode& root) {
            root.AddChild(Entry(3, 22, 1, "Open Text", "Open"));
            root.AddChild(Entry(3, 23, 1, "Close Text", "Closed"));
        },
        true);
    // A state series that names no texts.
    AddSeries(
        graph_, "Bare", Times(2, 30), [](int i) { return i; }, {}, true);
    host_->ShowViewDetails(&graph_, true);
    const std::vector<std::vector<QString>> expected = {
        {"0", "Closed", "0"}, {"1", "...", "..."},    {"2", "Open", "..."},
        {"3", "...", "1"},    {"4", "Closed", "..."}, {"5", "...", "..."},
    };
    // The series columns start at 3, behind Point, Date and Time.
    for (int line = 0; line < 6; ++line)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(Cell(List(), line, 3 + s), expected[line][s]) << line << " " << s;
}

TEST_F(DetailsPanelTest, ClickingALineTellsItsRow) {
    host_->ShowViewDetails(&OneSeries(1000), true);
    Panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel()));
    CSeriesHeritageDatalistCtrl& list = List();
    list.ScrollTo(100);
    QSignalSpy clicked(&Panel(), &CViewInfoDlg::rowClicked);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualItemRect(list.item(2, 3)).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 102);
    EXPECT_EQ(list.GetSelectedLine(), 2);

    // Every line a page holds is wholly in sight.
    EXPECT_LE(list.visualItemRect(list.item(19, 0)).bottom(), list.viewport()->height());

    // The end of a scroll tells the selected line's row; so does the wheel.
    QSignalSpy ended(&Panel(), &CViewInfoDlg::scrollEnded);
    Bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, QPoint(Bar().width() / 2, 2));
    ASSERT_FALSE(ended.isEmpty());
    EXPECT_EQ(ended.back().at(0).toInt(), list.GetTopRow() + 2);
    QWheelEvent wheel(QPointF(20, 20), list.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    const int before = list.GetTopRow();
    QApplication::sendEvent(list.viewport(), &wheel);
    EXPECT_EQ(list.GetTopRow(), before + 20);
    EXPECT_EQ(ended.back().at(0).toInt(), before + 22);
}

TEST_F(DetailsPanelTest, ClicksOnLinesWithoutARowTellNothing) {
    host_->ShowViewDetails(&OneSeries(10), true);
    Panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel()));
    QSignalSpy clicked(&Panel(), &CViewInfoDlg::rowClicked);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                      List().visualItemRect(List().item(15, 0)).center());
    EXPECT_EQ(clicked.count(), 0);
}

// A positive notch goes towards the first row. From row 500 a plain notch moves one line, Shift
// makes it half a page (10) and Ctrl a page (20), so two notches down with Ctrl reach 540. Moves
// past an end stop at 0 or 980.
TEST_F(DetailsPanelTest, TheWheelMovesByLinesHalfPagesAndPages) {
    host_->ShowViewDetails(&OneSeries(1000), true);
    struct Case {
        int notches;
        Qt::KeyboardModifiers modifiers;
        int top;
    };
    const Case cases[] = {
        {1, Qt::NoModifier, 499},      {-1, Qt::NoModifier, 501},
        {-1, Qt::ShiftModifier, 510},  {1, Qt::ShiftModifier, 490},
        {1, Qt::ControlModifier, 480}, {-2, Qt::ControlModifier, 540},
        {100, Qt::ControlModifier, 0}, {-100, Qt::ControlModifier, 980},
    };
    for (const Case& c : cases) {
        List().ScrollTo(500);
        List().selectRow(3);
        QSignalSpy ended(&List(), &CSeriesHeritageDatalistCtrl::scrollEnded);
        List().Wheel(c.notches, c.modifiers);
        EXPECT_EQ(List().GetTopRow(), c.top) << c.notches << " " << c.modifiers;
        EXPECT_EQ(Bar().value(), c.top);
        EXPECT_EQ(Cell(List(), 0, 0), QString::number(c.top + 1));
        ASSERT_EQ(ended.count(), 1);
        EXPECT_EQ(ended.at(0).at(0).toInt(), c.top + 3);
    }
}

TEST_F(DetailsPanelTest, ScrollToRowShowsAndSelectsTheRow) {
    host_->ShowViewDetails(&OneSeries(1000), true);
    struct Case {
        int top;
        int row;
        int expectedTop;
        int line;
    };
    const Case cases[] = {
        {0, 5, 0, 5},
        {0, 500, 500, 0},
        {0, 990, 980, 10},
        {500, 510, 500, 10},
        {500, 499, 499, 0},
        {0, 979, 979, 0},
        {0, 980, 980, 0},
        {0, 999, 980, 19},
        // No such rows: nothing moves.
        {40, 1000, 40, 7},
        {40, -1, 40, 7},
    };
    for (const Case& c : cases) {
        List().ScrollTo(c.top);
        List().selectRow(7);
        List().ScrollToRow(c.row);
        EXPECT_EQ(List().GetTopRow(), c.expectedTop) << c.row;
        EXPECT_EQ(List().GetSelectedLine(), c.line) << c.row;
        EXPECT_EQ(Bar().value(), c.expectedTop) << c.row;
        EXPECT_EQ(Cell(List(), 0, 0), QString::number(c.expectedTop + 1));
    }
}

// With no lines on the page the whole row count is left to scroll, hence a maximum of 1000.
// Scrolling to a row, the wheel and copying must all cope with a list that has no line to select,
// for which the selected line is -1.
TEST_F(DetailsPanelTest, AListTooLowForALineTakesNone) {
    Panel().SetListLines(0);
    EXPECT_EQ(List().GetVisibleRows(), 0);
    host_->ShowViewDetails(&OneSeries(1000), true);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(Bar().maximum(), 1000);
    List().ScrollToRow(5);
    List().Wheel(-1, Qt::NoModifier);
    List().OnCopy();
    EXPECT_EQ(List().GetSelectedLine(), -1);
}

TEST_F(DetailsPanelTest, TheTreeShowsWhatUsersSeeWithIconsAndBoldTexts) {
    AddSeries(
        graph_, "Temp", Times(3, 60), [](int i) { return i; },
        [](CNAryNode& root) {
            root.AddChild(Entry(5, 0, 1, "Sensor", "Probe 2"));
            root.AddChild(Entry(2, 0, 1, "Raw", "x"));
        });
    AddSeries(graph_, "RH", Times(3, 60), [](int i) { return i; });
    // A series whose description is internal only.
    auto* hiddenSeries = new LGSeries(2, 1);
    hiddenSeries->GetChannel(0)->Set(0, Base());
    hiddenSeries->GetChannel(1)->Set(0, 1);
    auto root = std::make_unique<CNAryNode>(Entry(1, 0, 2, "Series", "Internal"));
    hiddenSeries->SetHeritageTree(std::make_unique<CNAryTree>(std::move(root)));
    graph_.AddPane(hiddenSeries);
    host_->ShowViewDetails(&graph_, true);

    CSeriesHeritageTreeCtrl& tree = TreeCtrl();
    EXPECT_EQ(tree.headerItem()->text(0), "Property");
    EXPECT_EQ(tree.headerItem()->text(1), "Value");
    EXPECT_EQ(tree.columnWidth(0), 250);
    EXPECT_EQ(tree.columnWidth(1), 500);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* temp = tree.topLevelItem(0);
    // The root's value goes into its label in quotes, which leaves the value column empty. The
    // first series starts expanded and the second one collapsed.
    EXPECT_EQ(temp->text(0), "Series \"Temp\"");
    EXPECT_EQ(temp->text(1), "");
    EXPECT_TRUE(temp->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "Series \"RH\"");
    // The internal heading and its item are left out.
    EXPECT_EQ(FindItem(tree, "Hidden"), nullptr);
    EXPECT_EQ(FindItem(tree, "Checksum"), nullptr);
    std::vector<QString> children;
    for (int i = 0; i < temp->childCount(); ++i) children.push_back(temp->child(i)->text(0));
    // The order is that of the entries in the tree, with the internal heading between "Series
    // Info" and "Sensor" skipped.
    EXPECT_EQ(children, (std::vector<QString>{"Series Info", "Sensor \"Probe 2\"", "Raw"}));

    struct Case {
        const char* text;
        int icon;
        bool bold;
        const char* value;
    };
    const Case cases[] = {
        {"Series \"Temp\"", CSeriesHeritageTreeCtrl::kIconSeries, true, ""},
        {"Series Info", CSeriesHeritageTreeCtrl::kIconClosedHeading, false, ""},
        {"Serial Number", CSeriesHeritageTreeCtrl::kIconItem, false, "1234567"},
        {"Interval", CSeriesHeritageTreeCtrl::kIconItem, false, "1.5"},
        {"Sensor \"Probe 2\"", CSeriesHeritageTreeCtrl::kIconTag, false, ""},
        {"Raw", CSeriesHeritageTreeCtrl::kIconData, false, "x"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* item = FindItem(tree, c.text);
        ASSERT_NE(item, nullptr) << c.text;
        // Equal cache keys mean that both icons share the same data. The test therefore needs the
        // tree to use the very icons IconFor hands out; one that merely looks alike would fail.
        EXPECT_EQ(item->icon(0).cacheKey(), CSeriesHeritageTreeCtrl::IconFor(c.icon).cacheKey())
            << c.text;
        EXPECT_EQ(item->font(0).bold(), c.bold) << c.text;
        EXPECT_EQ(item->text(1), c.value) << c.text;
    }
    QTreeWidgetItem* heading = FindItem(tree, "Series Info");
    // A heading's icon follows its state, so expanding it has to swap the closed icon for the open
    // one.
    heading->setExpanded(true);
    EXPECT_EQ(
        heading->icon(0).cacheKey(),
        CSeriesHeritageTreeCtrl::IconFor(CSeriesHeritageTreeCtrl::kIconOpenHeading).cacheKey());

    // "&Expand All" from the context menu.
    MenuRecord menu;
    tree.SetMenuRunner(Choose("&Expand All", menu));
    // A menu asked for by the keyboard has no mouse position to open at. The event says (0, 0),
    // but the menu is expected at (5, 5) in the panel.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(tree.viewport(), &byKey);
    EXPECT_EQ(menu.texts, (std::vector<QString>{"&Expand All", "&Copy"}));
    EXPECT_EQ(menu.at, Panel().mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(tree.topLevelItem(1)->isExpanded());
    EXPECT_TRUE(FindItem(tree, "Series Info")->isExpanded());
}

// The style's room beside a text: a list cell's margins and a heading's.
int CellRoom(const QWidget& view, const QString& text, const QFont& font) {
    // Qt's common style keeps the focus frame's margin plus one pixel free on each side of an
    // item's text, so this is the least width that shows the text without an ellipsis.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
}
int HeadingRoom(const QHeaderView& header, const QString& text) {
    return header.fontMetrics().horizontalAdvance(text) +
           2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
}

// Every heading and every text of the list and the tree fits its column whole.
void ExpectWholeTexts(CSeriesHeritageDatalistCtrl& list, CSeriesHeritageTreeCtrl& tree) {
    // Stops before the last column, which has no heading and no texts.
    for (int c = 0; c + 1 < list.columnCount(); ++c) {
        const QString title = list.horizontalHeaderItem(c)->text();
        SCOPED_TRACE(title.toStdString());
        EXPECT_GE(list.columnWidth(c), HeadingRoom(*list.horizontalHeader(), title));
        for (int line = 0; line < list.rowCount(); ++line)
            EXPECT_GE(list.columnWidth(c), CellRoom(list, Cell(list, line, c), list.font()))
                << line << " " << Cell(list, line, c).toStdString();
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_GE(tree.columnWidth(c), HeadingRoom(*tree.header(), tree.headerItem()->text(c)));
    // The iterator visits items in collapsed branches as well, so the columns must have room for
    // texts that are not on screen yet.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        // Counts the parents. A top level item has depth 0 but is still indented once, for its
        // branch mark, so an item two levels down needs three indentations.
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
        SCOPED_TRACE((*it)->text(0).toStdString());
        // The item's indentation, and its icon and a gap before the text.
        const int indent = tree.indentation() * (depth + 1) + tree.iconSize().width() + 4;
        EXPECT_GE(tree.columnWidth(0), indent + CellRoom(tree, (*it)->text(0), (*it)->font(0)));
        EXPECT_GE(tree.columnWidth(1), CellRoom(tree, (*it)->text(1), (*it)->font(1)));
    }
}

// Widths must grow for long headings, for values and for deep tree entries, and the 12-hour clock
// makes the time texts longer as well. The preferences are set up before the panel is filled,
// because the texts are made with them.
TEST_F(DetailsPanelTest, ColumnsAreAsWideAsTheirHeadingsAndTexts) {
    CApplicationPreferences preferences;
    CDateTimePreferences& dt = *preferences.GetDateTimePreferences();
    dt.GetIntlPreferences().m_UseControlPanel = 0;
    dt.SetTimeFormat(1);
    SetApplicationPreferences(&preferences);
    // Ninety wide letters need more than the 500 pixels the tree's value column has otherwise.
    const std::string notes(90, 'W');
    AddSeries(
        graph_, "Temperature (*F) c:*1", Times(200, 60.5), [](int i) { return 20 + i * 0.25; },
        [&](CNAryNode& root) {
            CNAryNode& sensor = root.AddChild(Entry(4, 0, 1, "Sensor Parameters", ""));
            sensor.AddChild(Entry(4, 0, 1, "Thermistor Calibration Coefficients", ""))
                .AddChild(Entry(3, 0, 1, "Steinhart-Hart Coefficient A (Kelvin)", notes));
        });
    AddSeries(graph_, "Voltage (V) c:3", Times(200, 60.5), [](int i) { return 1.5e-7 * i; });
    // A longer text further down the rows.
    AddSeries(
        graph_, "Door", Times(200, 60.5), [](int i) { return i < 150 ? 0 : 1; },
        [](CNAryNode& root) {
            root.AddChild(Entry(3, 22, 1, "Open Text", "Shut"));
            root.AddChild(Entry(3, 23, 1, "Close Text", "Left open by the night watch"));
        },
        true);
    host_->ShowViewDetails(&graph_, true);
    Panel().resize(1100, 850);
    Panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel()));
    CSeriesHeritageDatalistCtrl& list = List();
    EXPECT_EQ(Cell(list, 0, 2), "10:00:00.0 AM");
    EXPECT_EQ(Cell(list, 1, 4), "1.5e-07");
    ExpectWholeTexts(list, TreeCtrl());
    // The widths the panel gives are the least: short texts keep them.
    EXPECT_EQ(list.columnWidth(0), 50);
    EXPECT_EQ(list.columnWidth(1), 80);
    EXPECT_EQ(list.columnWidth(5), 120);
    test::SaveScreenshot(Panel(), "details_panel_long_texts");

    // Rows further down widen what they need; nothing narrows on the way back.
    list.ScrollTo(180);
    ASSERT_EQ(Cell(list, 0, 5), "Left open by the night watch");
    ExpectWholeTexts(list, TreeCtrl());
    const int widened = list.columnWidth(5);
    EXPECT_GT(widened, 120);
    TreeCtrl().OnExpandAll();
    test::SaveScreenshot(Panel(), "details_panel_long_texts_scrolled");
    list.ScrollTo(0);
    EXPECT_EQ(list.columnWidth(5), widened);
}

// Temp has points at 0, 60.5 and 121 seconds and RH at 0 and 121, which makes three rows. A copied
// line holds date and time joined by a space, then a tab before each series' text, and leaves out
// the point number. The menu and RunCommand have to give the same kind of text.
TEST_F(DetailsPanelTest, CopyPutsALabelAndValueOrALineOnTheClipboard) {
    AddSeries(graph_, "Temp", Times(3, 60.5), [](int i) { return 20 + i * 0.25; });
    AddSeries(graph_, "RH", Times(2, 121), [](int i) { return 40 + i; });
    host_->ShowViewDetails(&graph_, true);
    QClipboard& clipboard = *QGuiApplication::clipboard();

    MenuRecord menu;
    // Set on the panel, the runner serves the menus of both tree and list; the list's menu offers
    // copying alone.
    Panel().SetMenuRunner(Choose("&Copy", menu));
    TreeCtrl().setCurrentItem(FindItem(TreeCtrl(), "Serial Number"));
    TreeCtrl().ShowContextMenu(QPoint(4, 4));
    EXPECT_EQ(clipboard.text(), "Serial Number: 1234567");

    // Row 1 (10:01:00.5) has Temp alone.
    List().selectRow(1);
    List().ShowContextMenu(QPoint(4, 4));
    EXPECT_EQ(menu.texts, (std::vector<QString>{"&Copy"}));
    EXPECT_EQ(clipboard.text(), "07/01/21 10:01:00.5\t20.25\t...");
    List().selectRow(0);
    EXPECT_TRUE(Panel().RunCommand(CSeriesHeritageDatalistCtrl::kCopy));
    EXPECT_EQ(clipboard.text(), "07/01/21 10:00:00.0\t20\t40");

    // A long value is cut to 255 characters.
    QTreeWidgetItem longItem;
    longItem.setText(0, "Notes");
    longItem.setText(1, QString(300, 'x'));
    const QString cut = CSeriesHeritageTreeCtrl::CopyText(longItem);
    // The limit holds for the label and value together: "Notes: " takes 7 characters, which leaves
    // 248 of the 300.
    EXPECT_EQ(cut.size(), 255);
    EXPECT_TRUE(cut.startsWith("Notes: xxx"));
}

// The value must match to the letter. Lower case or a trailing space makes it an ordinary text,
// which is copied with its label. When the picture opens, the clipboard keeps what it had.
TEST_F(DetailsPanelTest, TheStoredSentenceOpensThePictureInsteadOfCopying) {
    struct Case {
        const char* value;
        bool picture;
    };
    const Case cases[] = {
        {"COBALT MOTHS GLIDE OVER QUIET ROOFTOPS", true},
        {"Cobalt moths glide over quiet rooftops", false},
        {"COBALT MOTHS GLIDE OVER QUIET ROOFTOPS ", false},
    };
    QClipboard& clipboard = *QGuiApplication::clipboard();
    for (const Case& c : cases) {
        // A new graph for each case keeps its tree to one series, so FindItem cannot meet the
        // description of the case before.
        LGView graph;
        AddSeries(
            graph, "Temp", Times(2, 60), [](int i) { return i; },
            [&](CNAryNode& root) { root.AddChild(Entry(3, 29, 1, "Description", c.value)); });
        host_->ShowViewDetails(&graph, true);
        clipboard.setText("before");
        QString shown;
        ui_.dialogScripts.push_back([&](QDialog& dialog) {
            shown = dialog.objectName();
            test::SaveScreenshot(dialog, "details_panel_picture");
            return int(QDialog::Accepted);
        });
        TreeCtrl().setCurrentItem(FindItem(TreeCtrl(), "Description"));
        EXPECT_TRUE(Panel().RunCommand(CSeriesHeritageTreeCtrl::kCopy));
        EXPECT_EQ(shown == "CPictureDlg", c.picture) << c.value;
        EXPECT_EQ(clipboard.text(),
                  c.picture ? QString("before") : QString("Description: ") + c.value);
        // With no dialog opened, the script is still waiting. It refers to the variable shown,
        // which ends with this round of the loop, so it must not be left for a later dialog.
        if (!c.picture) ui_.dialogScripts.clear();
        // The graph ends with this round too, so the panel is emptied while the graph still
        // exists.
        host_->FillPanel(nullptr, nullptr);
    }
}

// Row 41 is 41 * 60.5 = 2480.5 seconds after the start, that is 41 minutes and 20.5 seconds, and
// has the value 20.5. The refill has to keep the scroll position and renew date, time, values and
// tree texts together.
TEST_F(DetailsPanelTest, AChangeOfTheDateAndTimeSettingsRefillsBothParts) {
    CApplicationPreferences preferences;
    CDateTimePreferences& dt = *preferences.GetDateTimePreferences();
    dt.GetIntlPreferences().m_UseControlPanel = 0;
    SetApplicationPreferences(&preferences);
    AddSeries(graph_, "Temp", Times(100, 60.5), [](int i) { return i * 0.5; });
    host_->ShowViewDetails(&graph_, true);
    List().ScrollTo(40);
    List().selectRow(1);
    ASSERT_EQ(Cell(List(), 1, 2), "10:41:20.5");

    dt.SetDateOrder(2);
    dt.SetDateSeparator('-');
    dt.SetTimeFormat(1);
    dt.GetIntlPreferences().m_DecSepChar = ',';
    // Other settings leave the panel as it is.
    PreferencesEvents::Instance().PostChange(kChangeIntl, &dt.GetIntlPreferences());
    EXPECT_EQ(Cell(List(), 1, 1), "07/01/21");
    EXPECT_EQ(FindItem(TreeCtrl(), "Interval")->text(1), "1.5");

    PreferencesEvents::Instance().PostChange(kChangeDateTime, &dt);
    EXPECT_EQ(List().GetTopRow(), 40);
    EXPECT_EQ(Bar().value(), 40);
    EXPECT_EQ(Cell(List(), 1, 0), "42");
    EXPECT_EQ(Cell(List(), 1, 1), "21-07-01");
    EXPECT_EQ(Cell(List(), 1, 2), "10:41:20,5 AM");
    EXPECT_EQ(Cell(List(), 1, 3), "20,5");
    EXPECT_EQ(FindItem(TreeCtrl(), "Interval")->text(1), "1,5");
}

// The second argument asks for a refill. Without it, the graph already shown keeps its place at
// row 100; with it, the list starts again at row 0. A graph that is not the one shown is filled in
// either way.
TEST_F(DetailsPanelTest, TheHostRefillsForAnotherGraphOrWhenTold) {
    host_->ShowViewDetails(&OneSeries(1000), true);
    EXPECT_EQ(Panel().windowTitle(), "View Details");
    List().ScrollTo(100);
    host_->ShowViewDetails(&graph_, false);
    EXPECT_EQ(List().GetTopRow(), 100);
    host_->ShowViewDetails(&graph_, true);
    EXPECT_EQ(List().GetTopRow(), 0);

    LGView other;
    AddSeries(other, "RH", Times(50, 60), [](int i) { return i; });
    other.AddPane(new LGTitle(kSideTop, "Greenhouse"));
    other.RebuildSeriesGroup();
    // The crosshair of a graph the panel does not show moves nothing.
    host_->ShowDetailsRow(&other, 30);
    EXPECT_EQ(List().GetTopRow(), 0);
    host_->ShowViewDetails(&other, false);
    EXPECT_EQ(List().GetView(), &other);
    EXPECT_EQ(List().GetTotalRows(), 50);
    EXPECT_EQ(Panel().windowTitle(), "View Details - Greenhouse");
    ASSERT_EQ(TreeCtrl().topLevelItemCount(), 1);
    EXPECT_EQ(TreeCtrl().topLevelItem(0)->text(0), "Series \"RH\"");
    // 50 rows leave 30 as the last top row, so row 30 can just stand on the first line.
    host_->ShowDetailsRow(&other, 30);
    EXPECT_EQ(List().GetTopRow(), 30);
    EXPECT_EQ(List().GetSelectedLine(), 0);
    // The title options name the panel too.
    host_->SetDetailsCaption(
        "View Details - Gew\xc3\xa4"
        "chshaus");
    EXPECT_EQ(Panel().windowTitle(), QString::fromUtf8("View Details - Gew\xc3\xa4"
                                                       "chshaus"));
    // other is a local and dies before TearDown destroys the host, so the panel has to let go of
    // it here.
    host_->FillPanel(nullptr, nullptr);
}

// A graph whose series changed without the panel being filled again, and a document that
// closed: the panel reads nothing of what went.
TEST_F(DetailsPanelTest, ThePanelLetsGoOfRowsThatWent) {
    LGSeries* temp = AddSeries(graph_, "Temp", Times(100, 60), [](int i) { return i; });
    AddSeries(graph_, "RH", Times(100, 60), [](int i) { return i; });
    host_->ShowViewDetails(&graph_, true);
    ASSERT_EQ(List().GetSeriesCount(), 2);
    ASSERT_TRUE(graph_.RemovePane(temp));
    // The posted change would normally make the panel write its rows again. It has to notice first
    // that the series group it was filled from is gone, and empty itself instead. The pointer temp
    // is not used after RemovePane.
    PreferencesEvents::Instance().PostChange(kChangeDateTime, nullptr);
    EXPECT_EQ(List().GetGroup(), nullptr);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(Bar().maximum(), 0);
    EXPECT_EQ(TreeCtrl().topLevelItemCount(), 0);
    // Filled again, it shows what is left.
    host_->ShowViewDetails(&graph_, true);
    EXPECT_EQ(List().GetSeriesCount(), 1);
    EXPECT_EQ(List().horizontalHeaderItem(3)->text(), "RH");
}

// A graph whose every new series group stands where the one before it stood, as an
// allocator may place it once the old one is freed.
class ReusingView : public LGView {
  public:
    // Null until the first rebuild. The optional keeps the group inside the view itself, so its
    // address stays the same however often the group is replaced.
    LSeriesGroup* GetSeriesGroup() const override { return slot_ ? &*slot_ : nullptr; }
    void RebuildSeriesGroup() override {
        LGView::RebuildSeriesGroup();
        // The qualified call reaches the group the base class has just built; a plain call would
        // come back to the override above and give slot_.
        const LSeriesGroup* built = LGView::GetSeriesGroup();
        // Destroys the old group before a new one is built in the same storage, which is what
        // makes the addresses equal.
        slot_.reset();
        slot_.emplace();
        for (int i = 0; i < built->GetCount(); ++i) slot_->AddSeries(built->GetSeries(i));
        slot_->SetName(built->GetName());
    }

  private:
    mutable std::optional<LSeriesGroup> slot_;
};

// The panel cannot tell the groups apart by comparing pointers, and must still see that its rows
// went.
TEST_F(DetailsPanelTest, ANewGroupAtTheOldOnesAddressIsNotTakenForIt) {
    ReusingView graph;
    LGSeries* temp = AddSeries(graph, "Temp", Times(100, 60), [](int i) { return i; });
    AddSeries(graph, "RH", Times(100, 60), [](int i) { return i; });
    host_->ShowViewDetails(&graph, true);
    ASSERT_EQ(List().GetSeriesCount(), 2);
    const LSeriesGroup* before = graph.GetSeriesGroup();
    ASSERT_TRUE(graph.RemovePane(temp));
    // Makes sure the case is the one meant: the group is a new one, yet its address is the old
    // one.
    ASSERT_EQ(graph.GetSeriesGroup(), before);
    PreferencesEvents::Instance().PostChange(kChangeDateTime, nullptr);
    EXPECT_EQ(List().GetGroup(), nullptr);
    EXPECT_EQ(List().rowCount(), 0);
    host_->ShowViewDetails(&graph, true);
    EXPECT_EQ(List().GetSeriesCount(), 1);
    EXPECT_EQ(List().horizontalHeaderItem(3)->text(), "RH");
    host_->FillPanel(nullptr, nullptr);
}

// reject() is the way a dialog closes on Escape, so it has to tell both that the panel was hidden
// and that the user closed it. The position and size must survive the host: the first host is
// destroyed before the second is made, and the settings store is all that is left between them.
TEST_F(DetailsPanelTest, ThePanelKeepsItsPlaceAndTellsWhenShownOrHidden) {
    QSignalSpy shown(&Panel(), &CViewInfoDlg::shown);
    QSignalSpy hidden(&Panel(), &CViewInfoDlg::hidden);
    QSignalSpy closed(&Panel(), &CViewInfoDlg::closedByUser);
    Panel().show();
    EXPECT_EQ(shown.count(), 1);
    Panel().reject();
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(closed.count(), 1);

    Panel().move(123, 77);
    Panel().resize(610, 520);
    host_.reset();
    host_ = std::make_unique<DetailsPanelHost>();
    EXPECT_EQ(Panel().pos(), QPoint(123, 77));
    EXPECT_EQ(Panel().size(), QSize(610, 520));
    const platform::SettingsStore& store = platform::SettingsStore::Profile();
    EXPECT_EQ(store.GetProfileInt("ViewInfoDlg\\WndPos", "SizeX", 0), 610);
}

// ---- the panel beside a graph window

using Bytes = std::vector<std::uint8_t>;

// Builds the bytes of a small file with three channels and 120 raw samples. The sine keeps each
// sample between 50 and 150, so it fits in a byte.
Bytes Greenhouse() {
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    Bytes raw;
    for (int i = 0; i < 120; ++i)
        raw.push_back(static_cast<std::uint8_t>(100 + 50 * std::sin(i / 15.0)));
    test::ClassicImage b(2, 1);
    b.Description("Greenhouse").Program(p.Data()).StoredInterval(120);
    return b.LaunchSeconds(1309590000).Samples(raw).Build();
}

// Runs the round trip in one go: opening a document fills the panel, dragging the crosshair
// scrolls the list, a click or scroll in the list moves the crosshair, and closing the document
// empties the panel.
TEST_F(DetailsPanelTest, ThePanelFollowsTheCrosshairAndMovesIt) {
    LiteLanguage::ResetState();
    MeasRegistry::Init();
    SetCurrentGraphHost(host_.get());
    // A failed ASSERT returns from the test at once, so the host is taken out by a destructor.
    // Being declared before the document and the window, it runs after both are gone and before
    // TearDown destroys the host.
    struct Uninstall {
        ~Uninstall() { SetCurrentGraphHost(nullptr); }
    } uninstall;

    const std::string path = dir_.File("greenhouse.dtf");
    const Bytes bytes = Greenhouse();
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete before the document opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Queued before the document opens, because opening it brings up the series selection. The
    // script ticks the whole list and accepts; any other kind of dialog makes the cast throw.
    ui_.dialogScripts.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<CSelectSeriesDlg&>(d);
        QListWidget* list = dialog.GetList();
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
        dialog.OnOK();
        return dialog.result();
    });
    // The panel as the application makes it.
    Panel().SetListLines(CSeriesHeritageDatalistCtrl::kLinesPerPage);
    // Document and window are held by pointers so that the test can close them at a chosen point
    // and look at the panel afterwards.
    auto ownedDoc = std::make_unique<CGraphDoc>();
    CGraphDoc& doc = *ownedDoc;
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path)));
    // The document filled the panel as it opened.
    EXPECT_EQ(List().GetView(), doc.GetGraph());
    EXPECT_EQ(List().GetTotalRows(), 120);
    EXPECT_EQ(Panel().windowTitle(), "View Details - Greenhouse");

    auto ownedView = std::make_unique<CGraphView>(&doc);
    CGraphView& view = *ownedView;
    view.setGeometry(QRect(0, 0, 900, 600));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.grab();
    // Puts the panel to the right of the window, which is 900 wide, so that neither covers the
    // other.
    Panel().move(910, 0);
    Panel().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel()));

    view.OnToolCrosshair();
    const LGSeries& temp = *view.GetGraph()->Series()[0];
    int x = 0, y = 0;
    // Takes the crosshair at point 30 and drags it to point 60, with the positions worked out by
    // the series itself. The list follows to row 60, whose point number reads 61.
    ASSERT_TRUE(temp.PointToPixel(30, x, y));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_TRUE(temp.PointToPixel(60, x, y));
    QTest::mouseMove(&view, QPoint(x, y));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_EQ(temp.GetCrosshairIndex(), 60);
    // Every series has a point in every row here: row 60 is point 60.
    EXPECT_EQ(List().GetNotifyWindow(), &view);
    EXPECT_EQ(List().GetTopRow(), 60);
    EXPECT_EQ(List().GetSelectedLine(), 0);
    EXPECT_EQ(Cell(List(), 0, 0), "61");

    // A click in the panel takes the crosshair to that row once the window gets to it.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                      List().visualItemRect(List().item(3, 0)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return temp.GetCrosshairIndex() == 63; }, 60000))
        << temp.GetCrosshairIndex();
    // So does the end of a scroll, with the line that is selected.
    Bar().triggerAction(QAbstractSlider::SliderPageStepSub);
    QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, QPoint(Bar().width() / 2, 2));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return temp.GetCrosshairIndex() == List().GetTopRow() + 3; }, 60000))
        << temp.GetCrosshairIndex() << " " << List().GetTopRow();

    TreeCtrl().OnExpandAll();
    test::SaveScreenshot(Panel(), "details_panel");
    const QImage graph = view.grab().toImage();
    const QImage panel = Panel().grab().toImage();
    QImage both(graph.width() + 10 + panel.width(), std::max(graph.height(), panel.height()),
                QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawImage(0, 0, graph);
    painter.drawImage(graph.width() + 10, 0, panel);
    painter.end();
    test::SaveImage(both, "details_panel_beside_graph");

    // The document closes: the panel lets its graph go.
    ownedView.reset();
    ownedDoc.reset();
    EXPECT_EQ(List().GetView(), nullptr);
    EXPECT_EQ(List().rowCount(), 0);
    EXPECT_EQ(TreeCtrl().topLevelItemCount(), 0);
    EXPECT_EQ(Panel().windowTitle(), "View Details");
    // A settings change after the close must find nothing left to fill in again.
    PreferencesEvents::Instance().PostChange(kChangeDateTime, nullptr);
    EXPECT_EQ(List().rowCount(), 0);
}

}  // namespace
}  // namespace pallix
