/*
 * Checks the dialog in which a user ticks the measurements to plot and, for a file with tagged
 * time offsets, types an hour offset from UTC. The tests build a measurement array, hand the
 * dialog a pointer to it, work the controls and then read what came back. Array and offsets belong
 * to the test and are changed in place when OK is accepted, so they must outlive the dialog.
 * Controls are found by their numeric id. Apart from the modal run, the dialog is opened through
 * one helper that fixes the order of the setup calls.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/MeasArray.h"
#include "graph/ui/SelectSeriesDlg.h"
#include "platform/DateTimeFormat.h"
#include "services/preferences/ApplicationPreferences.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// 2024-07-01 12:00:00 UTC, daylight time in the tests' zone (UTC-4).
constexpr platform::CalTime kSummerNoon = 1719835200;
// 2024-01-15 12:00:00 UTC, standard time (UTC-5).
constexpr platform::CalTime kWinterNoon = 1705320000;

// One measurement as test data; its text is held by pointer, so it must stay alive until the array
// has been filled.
struct Meas {
    const char* name;
    const char* units;
    const char* channels;
    std::uint8_t shown;
};

// Entry i becomes measurement i, so list lines and expected flags follow the order in which a test
// writes its entries.
std::unique_ptr<MeasArray> Measurements(const std::vector<Meas>& entries) {
    auto array = std::make_unique<MeasArray>(static_cast<std::uint16_t>(entries.size()));
    for (std::uint16_t i = 0; i < entries.size(); ++i) {
        (*array)[i].SetName(entries[i].name);
        (*array)[i].SetUnits(entries[i].units);
        (*array)[i].SetChannels(entries[i].channels);
        (*array)[i].shown = entries[i].shown;
    }
    return array;
}

// Widens the flags to int so that they compare directly with a std::vector<int> and a failure
// prints numbers.
std::vector<int> Shown(const MeasArray& array) {
    std::vector<int> flags;
    for (std::uint16_t i = 0; i < array.GetCount(); ++i) flags.push_back(array[i].shown);
    return flags;
}

// A dialog opened as the document opens it, with its messages recorded.
struct Opened {
    // A null tagged pointer stands for a file without tagged offsets, which makes the dialog hide
    // its offset rows.
    Opened(MeasArray* measurements, TaggedTimeOffsets* tagged = nullptr)
        : dialog(QStringLiteral("/home/lab/Cold room 3.dtf"), measurements) {
        dialog.SetTaggedFile(tagged);
        // Both setters run before OnInitDialog, so the rows are set up with the offsets known. The
        // lambda keeps this, so an Opened has to stay where it was built.
        dialog.SetMessageFunction([this](const QString& text) { messages.push_back(text); });
        dialog.OnInitDialog();
    }
    template <class T>
    T* Find(int id) {
        // A control's object name is its id in decimal. findChild gives null when the id or the
        // widget type T does not match, and Text and Type use the result unchecked.
        return dialog.findChild<T*>(QString::number(id));
    }
    QString Text(int id) { return Find<QLabel>(id)->text(); }
    // setText emits textChanged but not textEdited, so the dialog has to react to the former for
    // this to count as typing.
    void Type(const QString& text) { Find<QLineEdit>(CSelectSeriesDlg::kIdOffset)->setText(text); }
    void Tick(int line, bool on) {
        dialog.GetList()->item(line)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }

    CSelectSeriesDlg dialog;
    // Refusals from OnOK in the order they were raised; tests index into it after checking its
    // size.
    std::vector<QString> messages;
};

// The controls that appear or vanish together, depending on whether the file has tagged offsets.
const int kOffsetControls[] = {CSelectSeriesDlg::kIdOffsetLabel, CSelectSeriesDlg::kIdOffset,
                               CSelectSeriesDlg::kIdSpin,        CSelectSeriesDlg::kIdSelectedLabel,
                               CSelectSeriesDlg::kIdSelected,    CSelectSeriesDlg::kIdLaunchLabel,
                               CSelectSeriesDlg::kIdLaunch,      CSelectSeriesDlg::kIdUtcLabel,
                               CSelectSeriesDlg::kIdUtc};

TEST(SelectSeriesDlg, APlainFileListsEveryMeasurementWithoutOffsetRows) {
    // Spelled as separate characters because in the literal "\xB0C" the C would be read as another
    // hex digit. The byte is the degree sign in Latin-1, and the list must show it as U+00B0.
    const char degreesC[] = {'\xB0', 'C', 0};  // as a data file has it
    auto measurements =
        Measurements({{"Temperature", degreesC, "1", 1}, {"RH", "%", "Sensor 40311", 0}});
    Opened open(measurements.get());
    CSelectSeriesDlg& dialog = open.dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Series To Show In View"));
    EXPECT_EQ(open.Find<QLineEdit>(CSelectSeriesDlg::kIdPath)->text(),
              QStringLiteral("/home/lab/Cold room 3.dtf"));

    QListWidget* list = dialog.GetList();
    ASSERT_EQ(list->count(), 2);
    // A line is a space, the name, the units in brackets, a tab and the channel text; the tab stop
    // checked below lines up the second column.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(" Temperature (\u00B0C)\t1"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral(" RH (%)\tSensor 40311"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);

    // isHidden tells whether the control itself was hidden; isVisible would be false for all of
    // them here, as the dialog has not been shown yet.
    for (const int id : kOffsetControls)
        EXPECT_TRUE(dialog.findChild<QWidget*>(QString::number(id))->isHidden()) << id;
    // The list takes over room that the hidden offset rows leave free.
    EXPECT_EQ(list->height(), dialog.GetBaseListHeight() + CSelectSeriesDlg::kListGrowth);
    // One stop at about two thirds of the list's width.
    EXPECT_NEAR(dialog.GetTabStop(), list->width() * 47 / 70,
                list->fontMetrics().averageCharWidth());

    dialog.show();
    test::SaveScreenshot(dialog, QStringLiteral("select_series_plain"));

    // The ticks as they stand are stored; a file without a tagged image has no offset.
    open.Tick(0, false);
    open.Tick(1, true);
    dialog.OnOK();
    EXPECT_TRUE(open.messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The flags began as 1, 0, so this shows both a cleared and a newly set tick being written
    // back.
    EXPECT_EQ(Shown(*measurements), (std::vector<int>{0, 1}));
}

TEST(SelectSeriesDlg, ATaggedFileShowsPointZeroUnderTheOffsetTyped) {
    auto measurements = Measurements({{"Temperature", "*F", "Sensor 118204", 1}});
    // The members are the stored offset in minutes, the stored local zone in minutes and the time
    // of point 0 in UTC. The offset of -300 minutes is what fills the field with -5 hours.
    TaggedTimeOffsets tagged{-300, 0, kSummerNoon};
    Opened open(measurements.get(), &tagged);
    CSelectSeriesDlg& dialog = open.dialog;

    for (const int id : kOffsetControls)
        EXPECT_FALSE(dialog.findChild<QWidget*>(QString::number(id))->isHidden()) << id;
    EXPECT_EQ(dialog.GetList()->height(), dialog.GetBaseListHeight());
    EXPECT_EQ(open.Find<QLineEdit>(CSelectSeriesDlg::kIdOffset)->text(), QStringLiteral("-5"));
    EXPECT_EQ(dialog.GetSpin()->GetPos(), -5);
    EXPECT_EQ(dialog.GetSpin()->GetLow(), -13);
    EXPECT_EQ(dialog.GetSpin()->GetHigh(), 13);
    EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdUtc), QStringLiteral("07/01/2024 12:00:00"));
    // Noon UTC plus the stored -5 hours is 07:00. The selected row starts out equal because the
    // field still holds the stored offset.
    EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdLaunch), QStringLiteral("07/01/2024 07:00:00"));
    EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdSelected), QStringLiteral("07/01/2024 07:00:00"));

    dialog.show();
    test::SaveScreenshot(dialog, QStringLiteral("select_series_tagged"));

    // What the selected-offset row shows as the field is typed into; the other rows stay.
    struct Typed {
        const char* text;
        const char* selected;
        double offset;
    };
    const Typed typed[] = {
        {"14", "???", 0},
        {"2", "07/01/2024 14:00:00", 2},
        {"-13.01", "???", 0},
        {"-13", "06/30/2024 23:00:00", -13},
        {"13", "07/02/2024 01:00:00", 13},
        {"1e999", "???", 0},
        {"nan", "???", 0},
        {"", "07/01/2024 12:00:00", 0},  // unreadable counts as 0
        {"x3", "07/01/2024 12:00:00", 0},
        {" 5.5h", "07/01/2024 17:30:00", 5.5},
    };
    for (const Typed& t : typed) {
        open.Type(QString::fromUtf8(t.text));
        EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdSelected), QString::fromUtf8(t.selected))
            << t.text;
        EXPECT_EQ(dialog.m_Offset, t.offset) << t.text;
        EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdUtc), QStringLiteral("07/01/2024 12:00:00"));
        // This row follows the stored offset rather than the field, so typing must not move it.
        EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdLaunch), QStringLiteral("07/01/2024 07:00:00"));
    }

    // The arrows step the whole hours of the field.
    open.Type(QStringLiteral("2"));
    // Stepping changes the field from 2 to 3, and the selected time follows to 12:00 + 3 h =
    // 15:00.
    dialog.GetSpin()->Step(1);
    EXPECT_EQ(open.Find<QLineEdit>(CSelectSeriesDlg::kIdOffset)->text(), QStringLiteral("3"));
    EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdSelected), QStringLiteral("07/01/2024 15:00:00"));
    open.Type(QStringLiteral("13"));
    // 13 is the top of the range, so a step up leaves the field alone.
    dialog.GetSpin()->Step(1);
    EXPECT_EQ(open.Find<QLineEdit>(CSelectSeriesDlg::kIdOffset)->text(), QStringLiteral("13"));

    open.Type(QStringLiteral("2"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(tagged.storedOffsetMinutes, 120);
    // The zone has the opposite sign to the offset: UTC-4 is stored as 240, while a typed -4 would
    // be stored as -240.
    EXPECT_EQ(tagged.storedLocalZoneMinutes, 240);  // daylight time at point 0
}

TEST(SelectSeriesDlg, TheOffsetIsStoredInWholeMinutesTowardZero) {
    struct Case {
        const char* typed;
        std::int16_t minutes;
    };
    // 5.99 * 60 is 359.4 and 0.999 * 60 is 59.94; both lose their fraction. 0.35 has no exact
    // binary form, yet must give 21 and not be cut to 20.
    const Case cases[] = {{"-3.5", -210}, {"5.99", 359}, {"0.35", 21}, {"-0.35", -21},
                          {"13", 780},    {"-13", -780}, {"0", 0},     {"0.999", 59}};
    for (const Case& c : cases) {
        // The conversion is checked on its own first, then through the dialog, so a failure shows
        // which of the two is off.
        EXPECT_EQ(OffsetHoursToMinutes(std::stod(c.typed)), c.minutes) << c.typed;

        auto measurements = Measurements({{"Temperature", "*C", "1", 1}});
        TaggedTimeOffsets tagged{0, 0, kWinterNoon};
        // Each case gets new data and a new dialog, since OnOK closes the dialog and overwrites
        // the offsets.
        Opened open(measurements.get(), &tagged);
        open.Type(QString::fromUtf8(c.typed));
        open.dialog.OnOK();
        EXPECT_EQ(tagged.storedOffsetMinutes, c.minutes) << c.typed;
        EXPECT_EQ(tagged.storedLocalZoneMinutes, 300) << c.typed;  // standard time
    }
}

TEST(SelectSeriesDlg, NothingIsStoredUntilEveryChoiceIsAccepted) {
    auto measurements = Measurements({{"Temperature", "*C", "1", 1}, {"RH", "%", "2", 0}});
    // A zone of 123 is neither 240 nor 300, so any early write of the real zone would show.
    TaggedTimeOffsets tagged{-300, 123, kWinterNoon};
    Opened open(measurements.get(), &tagged);
    CSelectSeriesDlg& dialog = open.dialog;
    const std::vector<int> before = Shown(*measurements);

    // No line ticked.
    open.Tick(0, false);
    // A valid offset, so the missing tick is the only reason for the refusal.
    open.Type(QStringLiteral("3"));
    dialog.OnOK();
    ASSERT_EQ(open.messages.size(), 1u);
    EXPECT_EQ(open.messages[0], QStringLiteral("You must select at least one series."));

    // A line ticked but an offset the field refuses.
    open.Tick(1, true);
    open.Type(QStringLiteral("14"));
    dialog.OnOK();
    // While typing, unreadable text counts as 0, but OK refuses it with a message of its own.
    open.Type(QStringLiteral("three"));
    dialog.OnOK();
    ASSERT_EQ(open.messages.size(), 3u);
    EXPECT_EQ(open.messages[1], QStringLiteral("Enter a number between -13 and 13."));
    EXPECT_EQ(open.messages[2], QStringLiteral("Enter a number."));

    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Shown(*measurements), before);
    EXPECT_EQ(tagged.storedOffsetMinutes, -300);
    EXPECT_EQ(tagged.storedLocalZoneMinutes, 123);

    // Select All, then OK keeps every measurement.
    open.Type(QStringLiteral("-5"));
    open.Find<QPushButton>(CSelectSeriesDlg::kIdSelectAll)->click();
    dialog.OnOK();
    EXPECT_EQ(open.messages.size(), 3u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Shown(*measurements), (std::vector<int>{1, 1}));
    EXPECT_EQ(tagged.storedOffsetMinutes, -300);
    // The offset typed equals the one stored at the start, so it is the zone changing from 123 to
    // 300 that proves the write.
    EXPECT_EQ(tagged.storedLocalZoneMinutes, 300);
}

TEST(SelectSeriesDlg, AFileWithoutMeasurementsCannotBeOpened) {
    MeasArray none(0);
    // An empty array and no array at all must behave alike. The cast gives both list elements one
    // type, without which the loop's list cannot be deduced.
    for (MeasArray* measurements : {&none, static_cast<MeasArray*>(nullptr)}) {
        Opened open(measurements);
        EXPECT_EQ(open.dialog.GetList()->count(), 0);
        // With no lines there is nothing to tick, so OK still refuses.
        open.Find<QPushButton>(CSelectSeriesDlg::kIdSelectAll)->click();
        open.dialog.OnOK();
        ASSERT_EQ(open.messages.size(), 1u);
        EXPECT_EQ(open.messages[0], QStringLiteral("You must select at least one series."));
        EXPECT_NE(open.dialog.result(), QDialog::Accepted);
    }
}

// The first point's times follow the user's date and time settings.
TEST(SelectSeriesDlg, TheTimesFollowTheUsersDateAndTimeSettings) {
    // Clears the global pointer on leaving the test, even by an exception, so later tests do not
    // see preferences that no longer exist.
    struct Restore {
        ~Restore() { SetApplicationPreferences(nullptr); }
    } restore;
    struct Case {
        int dateOrder, dateSeparator, timeFormat;
        const char* utc;
    };
    // Day first with dots and a 12-hour clock; year first with dashes and 24 hours.
    const Case cases[] = {{1, '.', 1, "01.07.24 12:00:00 PM"}, {2, '-', 0, "24-07-01 12:00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utc);
        CApplicationPreferences preferences;
        CDateTimePreferences& dt = *preferences.GetDateTimePreferences();
        dt.SetDateOrder(c.dateOrder);
        dt.SetDateSeparator(c.dateSeparator);
        dt.SetTimeFormat(c.timeFormat);
        // Has to be in place before Opened is built, because its constructor fills in the time
        // rows.
        SetApplicationPreferences(&preferences);
        auto measurements = Measurements({{"Temperature", "*F", "Sensor 118204", 1}});
        TaggedTimeOffsets tagged{-300, 0, kSummerNoon};
        Opened open(measurements.get(), &tagged);
        EXPECT_EQ(open.Text(CSelectSeriesDlg::kIdUtc), QString::fromLatin1(c.utc));
        // The preferences die at the end of this pass, so the global pointer is dropped first.
        SetApplicationPreferences(nullptr);
    }
}

TEST(SelectSeriesDlg, RunModallyCancelStoresNothingAndOkStores) {
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop(desktop);
    for (const bool ok : {false, true}) {
        auto measurements = Measurements({{"Temperature", "*C", "1", 1}, {"RH", "%", "2", 1}});
        TaggedTimeOffsets tagged{60, 0, kSummerNoon};
        // Built without Opened, which would call OnInitDialog itself; here DoModal has to bring
        // the dialog up.
        CSelectSeriesDlg dialog(QStringLiteral("a.dtf"), measurements.get());
        dialog.SetTaggedFile(&tagged);
        // The application's own date format, handed in by the document.
        dialog.SetDateTimeFormatter(
            [](const std::tm& tm) { return platform::FormatDateTime(tm, "%Y-%m-%d %#H.%M"); });
        QString utc;
        // Queued before DoModal, which returns only once the dialog is finished. The script
        // captures locals by reference, and they are still alive while it runs.
        desktop.dialogScripts.push_back([&](QDialog& shown) {
            utc = shown.findChild<QLabel*>(QString::number(CSelectSeriesDlg::kIdUtc))->text();
            dialog.GetList()->item(0)->setCheckState(Qt::Unchecked);
            shown.findChild<QLineEdit*>(QString::number(CSelectSeriesDlg::kIdOffset))
                ->setText(QStringLiteral("-4"));
            const int button = ok ? CSelectSeriesDlg::kIdOk : CSelectSeriesDlg::kIdCancel;
            shown.findChild<QPushButton*>(QString::number(button))->click();
            return shown.result();
        });
        EXPECT_EQ(dialog.DoModal(), ok ? platform::kIdOk : platform::kIdCancel);
        EXPECT_EQ(utc, QStringLiteral("2024-07-01 12.00"));
        // The script makes the same changes in both passes; only the button differs. OK stores the
        // cleared first tick and -4 * 60 = -240, while Cancel leaves the flags at 1, 1 and the
        // offset at 60.
        EXPECT_EQ(Shown(*measurements), (ok ? std::vector<int>{0, 1} : std::vector<int>{1, 1}));
        EXPECT_EQ(tagged.storedOffsetMinutes, ok ? -240 : 60);
        EXPECT_EQ(tagged.storedLocalZoneMinutes, ok ? 240 : 0);
        EXPECT_TRUE(desktop.messages.empty());
    }
}

}  // namespace
}  // namespace pallix
