/*
 * Drives the export dialog, its Multi-File dialog and the text export behind them without a user,
 * and checks the shown texts, the written files and the remembered settings. Some tests build a
 * dialog over a small series group and call its handlers directly. Others call an export entry
 * point, whose modal dialogs are answered by callbacks queued beforehand in the fixture's scripted
 * UI, which also records message boxes and opened files. A callback runs while the export call is
 * still on the stack, so it must be queued first, and results leave it through captured variables.
 * Settings and application preferences are process-wide pointers that the fixture redirects before
 * each test and clears afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/LiteLanguage.h"
#include "datamodel/MeasRegistry.h"
#include "datamodel/VexoPlusFile.h"
#include "export/ExportDlg.h"
#include "export/SeriesGroup.h"
#include "export/TextExport.h"
#include "graph/GraphBuilders.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/LSeriesGroup.h"
#include "platform/qt/SettingsStore.h"
#include "platform/qt/Windows1252.h"
#include "services/preferences/ApplicationPreferences.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/HelpButton.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::ScriptedUi;

// Channel 0 takes the times and channel 1 a value fixed by the index, 10.0 + 0.5 * i, so the
// points read 10, 10.5, 11 and so on. Expected sample rows rely on this: the first point of any
// series shows as 10, the second as 10.5. The range is computed last, when the points are in
// place.
std::unique_ptr<LGSeries> MakeSeries(const char* name, const std::vector<double>& times) {
    auto series = std::make_unique<LGSeries>(2, static_cast<std::int32_t>(times.size()));
    for (std::size_t i = 0; i < times.size(); ++i) {
        series->GetChannel(0)->Set(static_cast<std::int32_t>(i), times[i]);
        series->GetChannel(1)->Set(static_cast<std::int32_t>(i), 10.0 + 0.5 * i);
    }
    series->SetName(name);
    series->ComputeDataRange();
    return series;
}

// Builds the smallest heritage tree that carries a description. The dialog uses that text as the
// group name when the graph has no name, and the file dialog derives its proposed file name from
// it.
std::unique_ptr<CNAryTree> DescribedAs(const char* description) {
    // Both lengths come from strlen, so they leave out the terminating null.
    const auto text = [](std::int32_t category, std::int32_t code, const char* name,
                         const char* value) {
        return CSeriesHeritageData(category, code, 1, 3, name,
                                   static_cast<std::uint32_t>(std::strlen(name)), value,
                                   static_cast<std::uint32_t>(std::strlen(value)), 1);
    };
    auto root = std::make_unique<CNAryNode>(text(1, 0, "Series", "Inside"));
    root->AddChild(text(4, 0, "Launch Parameters", ""))
        .AddChild(text(3, 29, "Description", description));
    return std::make_unique<CNAryTree>(std::move(root));
}

// The time of the first sample row. Expected texts such as 05/23/02,14:07:09.0 are written out by
// hand, so changing this moment breaks them.
double T0() { return test::Local(2002, 5, 23, 14, 7, 9); }

// Three series: 0, 60, 120 s; 60, 180 s; and one unnamed point at 240 s: five rows.
struct ThreeSeries {
    // The times overlap at 60 s, where Inside has its second point and Outside its first. Six
    // points therefore make five rows, at 0, 60, 120, 180 and 240 s.
    ThreeSeries() {
        const double t0 = T0();
        for (auto* s : {MakeSeries("Inside", {t0, t0 + 60, t0 + 120}).release(),
                        MakeSeries("Outside", {t0 + 60, t0 + 180}).release(),
                        MakeSeries("", {t0 + 240}).release()}) {
            // The vector takes ownership, while the group gets the bare pointer.
            series.emplace_back(s);
            group.AddSeries(s);
        }
    }
    // Declared before the group so that the series are destroyed after it; the group holds
    // pointers to them.
    std::vector<std::unique_ptr<LGSeries>> series;
    LSeriesGroup group;
};

// Finds the button by its object name, which is the numeric id as text. The click runs its
// handlers before returning, so the result read afterwards is the one they set, and scripts return
// it as the answer of the dialog. A missing or disabled button fails the test and gives -1, which
// is neither Accepted nor Rejected; without the check, a click on a disabled button would silently
// do nothing.
int Press(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    if (!button || !button->isEnabled()) {
        ADD_FAILURE() << "button " << id << " missing or disabled";
        return -1;
    }
    button->click();
    return dialog.result();
}

// The button must exist, since the pointer is used unchecked.
bool Enabled(QDialog& dialog, int id) {
    return dialog.findChild<QAbstractButton*>(QString::number(id))->isEnabled();
}

// Counts a line only when it ends in CR LF, so a trailing piece without one is dropped:
// "a\r\n\r\nb" gives "a" and "". Binary mode keeps the stream from translating line ends. A file
// that cannot be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = text.str();
    for (std::size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

class ExportDlgTest : public ::testing::Test {
  protected:
    // Points the settings profile at the temporary directory, so that a test neither reads nor
    // alters real settings, and makes the fixture's preferences the current ones. GoogleTest
    // builds a new fixture for each test, so nothing stored by one test reaches the next.
    void SetUp() override {
        platform::SettingsStore::SetProfile(std::make_unique<platform::SettingsStore>(
            QString::fromStdString(dir.path()), platform::SettingsStore::kPallixKey));
        SetApplicationPreferences(&application);
    }
    void TearDown() override {
        // The preferences pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        SetApplicationPreferences(nullptr);
        platform::SettingsStore::SetProfile(nullptr);
    }
    // The default of -1 tells a value that was never stored from a stored 0 or 1.
    int StoredIncludeSerialNumber() {
        return platform::SettingsStore::Profile().GetProfileInt("ExportDlg", "IncludeSerialNumber",
                                                                -1);
    }
    // What the dialog shows for the preview group's rows in the group's settings.
    static QString Row(CExportDlg& dialog, CSeriesGroup& group, std::int32_t row) {
        // Formats the row afresh from the same group, settings and separator, so the expectation
        // follows the settings instead of being a fixed text.
        LSeriesGroup& preview = dialog.GetPreviewGroup();
        LSeriesMap map = preview.MakeMap();
        return platform::FromWindows1252(FormatTextRow(
            preview, map, row, group.GetSettings(), preview.GetCount(),
            static_cast<char>(group.GetSettings().m_DataSeparator), CollectStateTexts(preview)));
    }
    static QString Time(CSeriesGroup& group, double t) {
        return QString::fromStdString(
            group.GetSettings().GetDateTimeText(static_cast<platform::CalTime>(t), 0));
    }

    test::TempDir dir;
    CApplicationPreferences application;
    // Answers modal dialogs with the queued dialogScripts in order, removing each as it is used,
    // and collects message boxes in messages and displayed files in opened.
    ScriptedUi ui;
    // Holds a reference to ui, so it must be declared after it and is destroyed first.
    platform::ScopedUi scopedUi{ui};
};

TEST_F(ExportDlgTest, OpeningListsTheSeriesAndShowsTheWholeExport) {
    ThreeSeries three;
    CSeriesGroup group(&three.group);
    CExportDlg dialog(true, &group);
    // No modal loop runs here, so the test makes the two setup calls itself, in this order.
    dialog.OnCreate();
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));
    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Points"));
    // The third series has an empty name and is listed under a substitute. The exported heading
    // line does not use the substitute.
    const char* names[] = {"Inside", "Outside", "Generic Series"};
    const char* points[] = {"3", "2", "1"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), QString::fromUtf8(names[row]));
        EXPECT_EQ(list->topLevelItem(row)->text(1), QString::fromUtf8(points[row]));
        EXPECT_TRUE(list->topLevelItem(row)->isSelected());
    }
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("114"))->isChecked());
    EXPECT_EQ(dialog.Text(CExportDlg::kIdGroupName), QStringLiteral("Generic Series Group"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdTotalPoints), QStringLiteral("5"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdExportPoints), QStringLiteral("5"));
    // The trailing comma belongs to the unnamed third series, whose heading is empty.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleHead), QStringLiteral("Date,Time,Inside,Outside,"));
    // At the first time only Inside has a point. Its value 10 is followed by two empty fields, one
    // for each of the other series.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleFirst), QStringLiteral("05/23/02,14:07:09.0,10,,"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleSecond), Row(dialog, group, 1));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdStartTime), QStringLiteral("05/23/02,14:07:09.0"));
    // The last point is 240 s after the first: 14:07:09 plus four minutes is 14:11:09.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdEndTime), QStringLiteral("05/23/02,14:11:09.0"));
    EXPECT_EQ(group.GetSelectedCount(), 3);
    test::SaveScreenshot(dialog, QStringLiteral("ExportDlg"));

    // The group's name comes from the graph, else from the first series' description.
    three.series[0]->SetHeritageTree(DescribedAs("Walk-in cooler"));
    // The tree was changed behind the dialog's back, so the initialisation is run again to refresh
    // the shown texts. The later steps do the same.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Text(CExportDlg::kIdGroupName), QStringLiteral("Walk-in cooler"));
    three.group.SetName("Cold room");
    // The group's own name now wins, although the first series still has its description.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Text(CExportDlg::kIdGroupName), QStringLiteral("Cold room"));

    // The Excel-text separator, a tab, in the samples.
    group.GetSettings().SetDataSeparator('\t');
    group.GetSettings().SetDateTimeSeparator(' ');
    dialog.OnInitDialog();
    // The two separators are independent: the space joins date and time, while tabs part the
    // fields, including the two empty ones at the end.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleFirst),
              QStringLiteral("05/23/02 14:07:09.0\t10\t\t"));
    test::SaveScreenshot(dialog, QStringLiteral("ExportDlgTabs"));
}

// Every measurement of a four-port logger, named with its ports ("Voltage (V) c:3").
struct FourPortGraph {
    FourPortGraph() {
        // The language state and the measurement registry are process-wide, so they are set up
        // before the image is parsed and measurements are built from it.
        LiteLanguage::ResetState();
        MeasRegistry::Init();
        std::vector<std::vector<std::uint8_t>> records;
        // With k up to 5 the third byte reaches 7 + 200 = 207, so the casts to a byte lose
        // nothing.
        for (int k = 0; k < 6; ++k)
            records.push_back({static_cast<std::uint8_t>(120 + k), static_cast<std::uint8_t>(140),
                               static_cast<std::uint8_t>(7 + 40 * k), 0x40});
        std::vector<std::uint8_t> bytes = test::PlusImage()
                                              .Description("Plant room")
                                              .LaunchSeconds(1309590000)
                                              .Records(records)
                                              .Build();
        // A constructor cannot use the ASSERT macros, because they return from the function. After
        // a failure the null checks below leave view empty, and the test stops on that.
        EXPECT_EQ(image.ParseImage(bytes), 0);
        const std::unique_ptr<MeasArray> array = BuildMeasArray(image);
        // Marks each measurement as shown before the view is built, so that the ports' series
        // appear in the export.
        for (std::uint16_t i = 0; array && i < array->GetCount(); ++i) (*array)[i].shown = 1;
        if (array) view = BuildGraphView(image, *array);
    }
    // Declared before the view so that it outlives the view built from it.
    VexoPlusFile image;
    std::unique_ptr<LGView> view;
};

// The sample lines stand in columns: each field of a line in a cell of its own, wide
// enough for its text, and each value under its heading.
void ExpectSampleColumns(CExportDlg& dialog, QChar separator) {
    const int lines[] = {CExportDlg::kIdSampleHead, CExportDlg::kIdSampleFirst,
                         CExportDlg::kIdSampleSecond};
    // The cells share one parent widget, so the first heading cell leads to the area that the
    // bounds checks below use.
    QLabel* first = dialog.GetSampleCell(CExportDlg::kIdSampleHead, 0);
    ASSERT_NE(first, nullptr);
    QWidget& cells = *first->parentWidget();
    EXPECT_GE(cells.width(), cells.minimumSizeHint().width());
    for (int id : lines) {
        SCOPED_TRACE(id);
        const QString line = dialog.Text(id);
        ASSERT_FALSE(line.isEmpty());
        QString joined;
        int column = 0;
        // The loop ends at the first column without a cell, which leaves column equal to the
        // number of cells on this line.
        for (QLabel* cell; (cell = dialog.GetSampleCell(id, column)); ++column) {
            SCOPED_TRACE(cell->text().toStdString());
            // A visible separator is part of the cell's text, as in "Voltage (V) c:3,". A tab or
            // space is not, so it is put back between two cells but not after the last one, and
            // the joined text can then be compared with the whole line.
            joined += cell->text();
            // A separator that does not show stands between the cells.
            if (separator <= QLatin1Char(' ') && dialog.GetSampleCell(id, column + 1))
                joined += separator;
            EXPECT_GE(cell->width(), cell->fontMetrics().horizontalAdvance(cell->text()));
            EXPECT_TRUE(cells.rect().contains(cell->geometry()));
            QLabel* heading = dialog.GetSampleCell(CExportDlg::kIdSampleHead, column);
            ASSERT_NE(heading, nullptr);
            EXPECT_EQ(cell->x(), heading->x());
            if (QLabel* next = dialog.GetSampleCell(id, column + 1)) {
                // The inequality is strict, so neighbouring cells may touch but not share a pixel
                // column.
                EXPECT_LT(cell->geometry().right(), next->x());
            }
        }
        // Nothing of the line is left out or changed, and each field has its heading.
        EXPECT_EQ(joined, line);
        // Together these two checks say that the heading line has exactly as many cells as this
        // line, no fewer and no more.
        EXPECT_NE(dialog.GetSampleCell(CExportDlg::kIdSampleHead, column - 1), nullptr);
        EXPECT_EQ(dialog.GetSampleCell(CExportDlg::kIdSampleHead, column), nullptr);
    }
}

TEST_F(ExportDlgTest, TheSampleShowsEveryHeadingWholeWithItsValuesBelow) {
    // The time zone is fixed before the graph is built and stays so for the whole test.
    test::TzGuard tz(test::kEastern);
    FourPortGraph four;
    ASSERT_NE(four.view, nullptr);
    CSeriesGroup group(four.view->GetSeriesGroup());
    CExportDlg dialog(true, &group);
    dialog.OnCreate();
    dialog.OnInitDialog();
    // Makes sure that the long headings are present at all; otherwise the column checks could pass
    // on a line too simple to matter.
    ASSERT_TRUE(
        dialog.Text(CExportDlg::kIdSampleHead).contains(QStringLiteral(",Voltage (V) c:3,")));
    test::SaveScreenshot(dialog, QStringLiteral("ExportDlgFourPorts"));
    ExpectSampleColumns(dialog, QLatin1Char(','));
    std::vector<QString> headings;
    for (int column = 0; QLabel* cell = dialog.GetSampleCell(CExportDlg::kIdSampleHead, column);
         ++column)
        headings.push_back(cell->text());
    // The separator is expected inside the heading's cell, which shows that the cell holds the
    // entire field.
    EXPECT_NE(std::find(headings.begin(), headings.end(), QStringLiteral("Voltage (V) c:3,")),
              headings.end());

    struct Case {
        char data;
        char dateTime;
    };
    // Date and time in one column or in two; a slash puts the dates in quotes.
    const Case cases[] = {{'\t', ' '}, {';', ';'}, {' ', ' '}, {'/', ' '}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        group.GetSettings().SetDataSeparator(c.data);
        group.GetSettings().SetDateTimeSeparator(c.dateTime);
        dialog.OnInitDialog();
        // The dialog is not on screen, so pending layout events are delivered and a grab is forced
        // before positions are measured. Without that the geometry could still be that of the
        // previous separator.
        QCoreApplication::sendPostedEvents();
        dialog.grab();
        ExpectSampleColumns(dialog, QLatin1Char(c.data));
    }
    // The slash case ran last, so this is its line. The dates contain slashes themselves and would
    // otherwise be split into several fields.
    const QString slashed = dialog.Text(CExportDlg::kIdSampleFirst);
    EXPECT_TRUE(slashed.startsWith(QLatin1Char('"'))) << slashed.toStdString();
    // A line wider than the dialog scrolls rather than being cut.
    group.GetSettings().SetDataSeparator(',');
    dialog.OnInitDialog();
    // Shrinks the dialog to its smallest size, so that the line cannot fit and the cells must keep
    // their full width regardless.
    dialog.resize(dialog.minimumSizeHint());
    dialog.grab();
    ExpectSampleColumns(dialog, QLatin1Char(','));
    QWidget& cells = *dialog.GetSampleCell(CExportDlg::kIdSampleHead, 0)->parentWidget();
    // Proves that the line really is wider than the area it is seen through, so the column check
    // just made covered the scrolling case.
    EXPECT_GT(cells.width(), cells.parentWidget()->width());
    // Widens the dialog by the part that did not fit plus 20 pixels. With cells 900 wide in an
    // area of 400, it grows by 520.
    dialog.resize(dialog.width() + cells.width() - cells.parentWidget()->width() + 20,
                  dialog.height());
    test::SaveScreenshot(dialog, QStringLiteral("ExportDlgFourPortsWide"));
}

TEST_F(ExportDlgTest, DeselectingARowNarrowsTheExportAndSelectingItAgainTicksAllSeries) {
    ThreeSeries three;
    CSeriesGroup group(&three.group);
    CExportDlg dialog(false, &group);
    dialog.OnInitDialog();
    auto* all = dialog.findChild<QCheckBox*>(QStringLiteral("114"));
    QTreeWidget* list = dialog.GetList();

    // Changing an item's selection signals the dialog at once, so its texts and the group can be
    // checked on the next line.
    list->topLevelItem(2)->setSelected(false);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(group.GetSelectedCount(), 2);
    EXPECT_FALSE(group.IsSelected(2));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdTotalPoints), QStringLiteral("5"));
    // Without the point at 240 s the rows at 0, 60, 120 and 180 s remain. The total above still
    // counts the full graph.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdExportPoints), QStringLiteral("4"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleHead), QStringLiteral("Date,Time,Inside,Outside"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleFirst), QStringLiteral("05/23/02,14:07:09.0,10,"));
    // The row at 60 s is the second point of Inside, 10.5, and the first of Outside, 10.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleSecond),
              QStringLiteral("05/23/02,14:08:09.0,10.5,10"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdEndTime), Time(group, T0() + 180));

    list->topLevelItem(1)->setSelected(false);
    // Only Inside is left, with its three points, so the end moves back to 120 s.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdExportPoints), QStringLiteral("3"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdEndTime), Time(group, T0() + 120));

    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    // The box follows the list: it is ticked again once the last missing row is selected.
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(group.GetSelectedCount(), 3);
    EXPECT_EQ(dialog.Text(CExportDlg::kIdExportPoints), QStringLiteral("5"));

    // "All Series" cleared: nothing to export, and Export says so and stays open.
    all->click();
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_EQ(group.GetSelectedCount(), 0);
    for (int id : {CExportDlg::kIdSampleFirst, CExportDlg::kIdSampleSecond,
                   CExportDlg::kIdStartTime, CExportDlg::kIdEndTime, CExportDlg::kIdExportPoints})
        EXPECT_EQ(dialog.Text(id), QString()) << id;
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleHead), QStringLiteral("Date,Time"));
    for (int id : {CExportDlg::kIdExport, CExportDlg::kIdMultiFile}) {
        // Cleared on each pass, so that the single message counted below comes from this button.
        ui.messages.clear();
        EXPECT_NE(Press(dialog, id), QDialog::Accepted);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("No data to export."));
        EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
    }
    all->click();
    EXPECT_EQ(list->selectedItems().size(), 3);
    EXPECT_EQ(group.GetSelectedCount(), 3);
}

// The Help buttons of the export dialog and its Multi-File dialog ask the application for
// its help, as the settings editors' do.
TEST_F(ExportDlgTest, TheHelpButtonsRequestTheApplicationsHelp) {
    ThreeSeries three;
    CSeriesGroup group(&three.group);
    CExportDlg dialog(false, &group);
    dialog.OnInitDialog();
    // The 5 is the total number of points, and the export dialog is the one that receives the
    // points per file.
    CExportMultiDlg multi(5, &dialog);
    // The list type is spelled out because the two pointers have different types, from which a
    // plain braced list could not be deduced.
    for (QDialog* d : std::initializer_list<QDialog*>{&dialog, &multi}) {
        SCOPED_TRACE(d->metaObject()->className());
        EXPECT_EQ(test::HelpRequestsOfClick(*d), 1);
    }
}

TEST_F(ExportDlgTest, ASinglePointShowsOneSampleRow) {
    ThreeSeries three;
    CSeriesGroup group(&three.group);
    CExportDlg dialog(false, &group);
    dialog.OnInitDialog();
    dialog.GetList()->clearSelection();
    dialog.GetList()->topLevelItem(2)->setSelected(true);
    // This is the unnamed series. Its single point has index 0 and so the value 10, and the one
    // row is both start and end of the export.
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleFirst), QStringLiteral("05/23/02,14:11:09.0,10"));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdSampleSecond), QString());
    EXPECT_EQ(dialog.Text(CExportDlg::kIdStartTime), dialog.Text(CExportDlg::kIdEndTime));
    EXPECT_EQ(dialog.Text(CExportDlg::kIdExportPoints), QStringLiteral("1"));
}

TEST_F(ExportDlgTest, ButtonsFollowTheKindAndThePreferencesFlag) {
    ThreeSeries three;
    struct Case {
        bool allowPreferences;
        std::int32_t kind;
        bool preferences;
        bool multiFile;
    };
    const Case cases[] = {
        {false, CExportDlg::kKindText, false, true},
        {true, CExportDlg::kKindText, true, true},
        {false, CExportDlg::kKindExcelFile, false, false},
    };
    for (const Case& c : cases) {
        CSeriesGroup group(&three.group);
        CExportDlg dialog(c.allowPreferences, &group);
        // Filled in by the script while DoModalForKind runs and checked after it returns.
        bool preferences = false, multiFile = false;
        ui.dialogScripts.push_back([&](QDialog& d) {
            EXPECT_EQ(test::Control<QPushButton>(d, CExportDlg::kIdExport)->text(),
                      QStringLiteral("&Export..."));
            preferences = Enabled(d, CExportDlg::kIdPreferences);
            multiFile = Enabled(d, CExportDlg::kIdMultiFile);
            return Press(d, CExportDlg::kIdCancel);
        });
        // Cancel in the script becomes the return value of the modal call.
        EXPECT_EQ(dialog.DoModalForKind(c.kind), platform::kIdCancel);
        EXPECT_EQ(dialog.GetKind(), c.kind);
        EXPECT_EQ(preferences, c.preferences);
        EXPECT_EQ(multiFile, c.multiFile);
    }
    // Each entry builds its dialog: Preferences for Custom only.
    for (int entry = 0; entry < 3; ++entry) {
        CSeriesGroup group(&three.group);
        // Starts as true, so the false expected for the first two entries can only come from the
        // script having run.
        bool preferences = true;
        ui.dialogScripts.push_back([&](QDialog& d) {
            preferences = Enabled(d, CExportDlg::kIdPreferences);
            EXPECT_TRUE(Enabled(d, CExportDlg::kIdMultiFile));
            return Press(d, CExportDlg::kIdCancel);
        });
        const std::string path = dir.File("never.txt");
        // The first true asks for the export dialog; where it is false, as in the last test, no
        // script for that dialog is needed. Cancelling must leave no file behind.
        if (entry == 0) group.ExportExcelText(path, true, false, false);
        if (entry == 1) group.ExportLotusText(path, true, false, false);
        if (entry == 2) group.ExportCustomText(path, true, false, false, 3, false, true, nullptr);
        EXPECT_EQ(preferences, entry == 2) << entry;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A script left over would mean that an expected dialog never opened.
    EXPECT_TRUE(ui.dialogScripts.empty());
}

TEST_F(ExportDlgTest, MultiFileRefusesZeroAndSplitsTwelveHundredRowsIntoThreeFiles) {
    std::vector<double> times;
    // The times are 10 s apart and distinct, so the 1200 points make 1200 rows.
    for (int i = 0; i < 1200; ++i) times.push_back(T0() + 10 * i);
    auto series = MakeSeries("Tank", times);
    LSeriesGroup graph;
    graph.AddSeries(series.get());
    // Turned on so that the empty list of opened files at the end shows that splitting suppresses
    // the display, not that the preference was off.
    application.m_Export.m_DisplayDataAfterExport = 1;
    CSeriesGroup group(&graph);
    std::vector<QString> totals;
    // Pressing Multi-File opens the second dialog inside this click, so the next script runs
    // before this one returns. The order of the two scripts therefore matters, and the cast in the
    // second depends on it.
    ui.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export"));
        return Press(d, CExportDlg::kIdMultiFile);
    });
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& multi = static_cast<CExportMultiDlg&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Multiple File Export"));
        test::SaveScreenshot(d, QStringLiteral("ExportMultiDlg"));
        totals.push_back(multi.TotalText());
        EXPECT_EQ(multi.GetPointsField()->text(), QStringLiteral("0"));
        // The zero has a message of its own, while "abc" and "-5" share another. The message
        // checks below follow this order.
        for (const char* refused : {"0", "abc", "-5"}) {
            multi.GetPointsField()->setText(QString::fromUtf8(refused));
            EXPECT_NE(Press(d, CExportMultiDlg::kIdOk), QDialog::Accepted) << refused;
        }
        multi.GetPointsField()->setText(QStringLiteral("500"));
        return Press(d, CExportMultiDlg::kIdOk);
    });
    const std::string path = dir.File("tank.txt");
    group.ExportLotusText(path, true, false, false);

    EXPECT_EQ(totals, std::vector<QString>{QStringLiteral("1200")});
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Cannot export zero points per file."));
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Please enter a positive integer."));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("Please enter a positive integer."));
    // 1200 rows at 500 per file give two full files and a last one of 200. Each file also repeats
    // the heading line, hence the + 1 below.
    const std::size_t rows[] = {500, 500, 200};
    for (int k = 1; k <= 3; ++k) {
        const std::vector<std::string> lines = Lines(dir.File("tank" + std::to_string(k) + ".txt"));
        ASSERT_EQ(lines.size(), rows[k - 1] + 1) << k;
        EXPECT_EQ(lines[0], "Date Time,Tank");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(dir.File("tank4.txt")));
    // Several files are not shown; the plain OK of Multi-File does not store the check box.
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_EQ(StoredIncludeSerialNumber(), -1);
}

TEST_F(ExportDlgTest, PointsPerFileBeyondTheTotalAreOneFile) {
    ThreeSeries three;
    CSeriesGroup group(&three.group);
    CExportDlg dialog(false, &group);
    dialog.OnInitDialog();
    CExportMultiDlg multi(5, &dialog);
    // With false the fields are filled from the dialog's values; with true they are read back and
    // checked.
    multi.UpdateData(false);
    EXPECT_EQ(multi.TotalText(), QStringLiteral("5"));
    // The largest 32-bit unsigned number is accepted and then limited to the total, so 5 is
    // stored.
    multi.GetPointsField()->setText(QStringLiteral("4294967295"));
    ASSERT_TRUE(multi.UpdateData(true));
    EXPECT_EQ(dialog.GetPointsPerFile(), 5u);
    // One more no longer fits in 32 bits. It is refused, and the value stored before stays.
    multi.GetPointsField()->setText(QStringLiteral("4294967296"));
    EXPECT_FALSE(multi.UpdateData(true));
    EXPECT_EQ(dialog.GetPointsPerFile(), 5u);
}

TEST_F(ExportDlgTest, TheSerialNumberChoiceIsRememberedAndReachesTheExport) {
    ThreeSeries three;
    ASSERT_TRUE(
        platform::SettingsStore::Profile().WriteProfileInt("ExportDlg", "IncludeSerialNumber", 1));
    CSeriesGroup group(&three.group);
    ui.dialogScripts.push_back([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("115"))->isChecked());
        return Press(d, CExportDlg::kIdExport);
    });
    const std::string path = dir.File("serial.txt");
    group.ExportExcelText(path, true, false, false);
    const std::vector<std::string> lines = Lines(path);
    // Three serial number lines, one for each series, an empty line, the heading line and five
    // data rows: ten lines.
    ASSERT_EQ(lines.size(), 3 + 1 + 1 + 5u);
    EXPECT_EQ(lines[0], "Serial Number: Not Available     --     Series: Inside");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Date Time\tInside\tOutside\t");

    // Cancel also remembers the box.
    ui.dialogScripts.push_back([](QDialog& d) {
        // The box opens ticked because of the stored 1, so one click clears it and a 0 is expected
        // in the profile.
        d.findChild<QCheckBox*>(QStringLiteral("115"))->click();
        return Press(d, CExportDlg::kIdCancel);
    });
    group.ExportExcelText(dir.File("cancelled.txt"), true, false, false);
    EXPECT_EQ(StoredIncludeSerialNumber(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("cancelled.txt")));
}

TEST_F(ExportDlgTest, PreferencesEditTheGroupsSettingsAndCustomKeepsThem) {
    ThreeSeries three;
    CSeriesGroup group(&three.group);
    QString headAfterEdit;
    ui.dialogScripts.push_back([&](QDialog& d) {
        EXPECT_EQ(static_cast<CExportDlg&>(d).Text(CExportDlg::kIdSampleHead),
                  QStringLiteral("Date,Time,Inside,Outside,"));
        // The click opens the preferences dialog, which the second script answers before Press
        // returns, so the heading read next already shows the edit.
        Press(d, CExportDlg::kIdPreferences);
        headAfterEdit = static_cast<CExportDlg&>(d).Text(CExportDlg::kIdSampleHead);
        return Press(d, CExportDlg::kIdCancel);
    });
    ui.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Export Preferences"));
        auto* data = d.findChild<QComboBox*>(QStringLiteral("140"));
        data->setCurrentIndex(3);
        // Setting the index from code does not emit activated, which Qt sends only for a user's
        // choice, so the signal is emitted by hand.
        emit data->activated(3);
        return Press(d, 1);
    });
    group.ExportCustomText({}, true, false, false, 3, false, true, nullptr);
    // Only the data separator was changed, so date and time are still joined by a comma.
    EXPECT_EQ(headAfterEdit, QStringLiteral("Date,Time;Inside;Outside;"));
    // Cancelled, yet the user's settings now hold the edit.
    EXPECT_EQ(application.m_Export.m_DataSeparator, ';');
    EXPECT_EQ(
        platform::SettingsStore::Profile().GetProfileInt("Preferences\\Export", "DataSeparator", 0),
        ';');
}

TEST_F(ExportDlgTest, AnEmptyPathAsksForAFileNamedAfterTheGraph) {
    ThreeSeries three;
    // The colon cannot stand in a file name on Windows; the proposed name is expected to have an
    // underscore in its place.
    three.series[0]->SetHeritageTree(DescribedAs("Walk-in: cooler"));
    application.m_Export.m_DisplayDataAfterExport = 1;
    CSeriesGroup group(&three.group);
    QString proposed;
    // The path is empty and the export dialog is not asked for, so the first dialog to appear is
    // the file dialog, as the cast requires.
    ui.dialogScripts.push_back([&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        proposed = files.selectedFiles().value(0);
        EXPECT_TRUE(files.testOption(QFileDialog::DontConfirmOverwrite));
        files.selectFile(QString::fromStdString(dir.File("chosen.txt")));
        return static_cast<int>(QDialog::Accepted);
    });
    group.ExportLotusText({}, false, false, false);
    // The proposal is accepted with or without its extension.
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Walk-in_ cooler")) ||
                proposed.endsWith(QStringLiteral("/Walk-in_ cooler.txt")))
        << proposed.toStdString();
    // One heading line and five data rows.
    EXPECT_EQ(Lines(dir.File("chosen.txt")).size(), 6u);
    // A single file is displayed when the preference is on, unlike the split export.
    EXPECT_EQ(ui.opened, std::vector<QString>{QString::fromStdString(dir.File("chosen.txt"))});
}

}  // namespace
}  // namespace pallix
