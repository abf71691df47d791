// Revalor on event files written into a fresh folder: what a drop lists, how new values are
// typed, and what a conversion writes, refuses and leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "services/DialogControls.h"
#include "services/ListBoxCtrl.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/qt/QtTestSupport.h"
#include "utilities/revalor/RevalorDlg.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::MessageButtons;
using platform::MessageIcon;

// Type 7 is the kind the dialog lists; the same image built with type 6 serves as the one it must
// skip. The length does not depend on the value, which lets tests compare sizes using a different
// one.
Bytes EventBytes(float value) {
    return test::TimeStampImage(7).Description("deck hatch").EventValue(value).Build();
}

// Truncating matters where a test replaces a file with a shorter one, since a leftover tail would
// hide the shrinking. The stream is closed on return, so the dialog can read the file at once.
void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A missing file and an empty one both come back empty, so tests that care whether a file was
// created ask Exists instead. The stream buffer iterator takes raw bytes and skips no whitespace.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return static_cast<bool>(std::ifstream(path)); }

// The dialog as it starts, on a scripted desktop, with a folder of files to drop.
struct Rig {
    // The dialog is built in the body, after the members are ready, so that it starts with the
    // scripted desktop already installed. It is never run as a modal dialog here, so its
    // initialisation is called by hand.
    Rig() {
        dialog = std::make_unique<CRevalorDlg>();
        dialog->OnInitDialog();
    }
    // Two event files with 1.5 and -2.25, and beside them files that are not listed.
    void DropTwoAmongOthers() {
        WriteBytes(A(), EventBytes(1.5f));
        WriteBytes(B(), EventBytes(-2.25f));
        WriteBytes(dir.File("state.dtf"), test::TimeStampImage(6).Build());
        // One byte below the minimum size is the nearest miss for the size check; the type is
        // still right, so length alone rules this file out.
        Bytes shortEvent = EventBytes(3.0f);
        shortEvent.resize(kMinEventFileSize - 1);
        WriteBytes(dir.File("short.dtf"), shortEvent);
        // The unusable files stand between and after the good ones. A dialog that stopped at the
        // first bad path would list a.dtf and lose b.dtf.
        dialog->DropFiles({Q(A()), Q(dir.File("state.dtf")), Q(dir.File("short.dtf")), Q(B()),
                           Q(dir.File("missing.dtf"))});
    }
    std::string A() const { return dir.File("a.dtf"); }
    std::string B() const { return dir.File("b.dtf"); }
    static QString Q(const std::string& path) { return QString::fromStdString(path); }

    QString Cell(int row, int column) const { return dialog->GetList()->GetItemText(row, column); }
    // Controls are looked up by id at each call rather than kept, so the Rig holds no pointers
    // into the dialog.
    QLineEdit* Value() { return test::Control<QLineEdit>(*dialog, CRevalorDlg::kIdValue); }
    QLineEdit* FileName() { return test::Control<QLineEdit>(*dialog, CRevalorDlg::kIdFileName); }
    QCheckBox* ApplyToAll() {
        return test::Control<QCheckBox>(*dialog, CRevalorDlg::kIdApplyToAll);
    }
    QPushButton* Convert() { return test::Control<QPushButton>(*dialog, CRevalorDlg::kIdOk); }
    // setChecked emits no clicked signal, so the handler is called directly. The text comes last,
    // once the handler has seen the new state; setText emits textChanged, which is enough for the
    // dialog to take up the value.
    void SetApplyToAll(bool on, const QString& value) {
        ApplyToAll()->setChecked(on);
        dialog->OnApplyToAll();
        Value()->setText(value);
    }
    // Answers Yes to "Convert Files?" and converts; the message that closed it.
    QString ConvertYes() {
        // The answer is queued before OnOK because the question is asked and answered inside that
        // call. Old messages are cleared so that the last one is the outcome of this conversion,
        // with the question itself before it.
        desktop.messageAnswers.push_back(platform::kIdYes);
        desktop.messages.clear();
        dialog->OnOK();
        return desktop.messages.empty() ? QString() : desktop.messages.back().text;
    }

    // Declared in the order they depend on each other and destroyed in reverse: the dialog goes
    // before the folder and before the desktop it reports to.
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    test::TempDir dir;
    std::unique_ptr<CRevalorDlg> dialog;
};

TEST(Revalor, StartsEmptyWithNothingToConvert) {
    Rig rig;
    EXPECT_EQ(rig.dialog->windowTitle(), QStringLiteral("Revalor"));
    const CListBoxCtrl* list = rig.dialog->GetList();
    ASSERT_EQ(list->GetColumnCount(), 3);
    const char* titles[] = {"New Value", "Old Value", "Pathname"};
    const int widths[] = {80, 80, 300};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(list->headerItem()->text(c), QString::fromLatin1(titles[c]));
        EXPECT_EQ(list->GetColumnWidth(c), widths[c]);
    }
    EXPECT_EQ(rig.ApplyToAll()->text(), QStringLiteral("Apply Value to ALL:"));
    EXPECT_EQ(rig.Convert()->text(), QStringLiteral("&Convert Files"));
    EXPECT_TRUE(rig.Convert()->isDefault());
    // The button is off while the list is empty, but OnOK can still be called directly, as
    // ConvertOfNoRowsSaysComplete does.
    EXPECT_FALSE(rig.Convert()->isEnabled());
    EXPECT_FALSE(rig.Value()->isEnabled());
    EXPECT_FALSE(rig.FileName()->isEnabled());
    EXPECT_TRUE(rig.FileName()->text().isEmpty());
    EXPECT_TRUE(rig.dialog->acceptDrops());
}

TEST(Revalor, DropListsOnlyEventFilesWithUnderscoredOutputNames) {
    Rig rig;
    rig.DropTwoAmongOthers();
    const auto& entries = rig.dialog->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    // Rows keep the order of the drop, with the skipped files leaving no gap, so b.dtf is entry 1
    // although it was the fourth path given.
    EXPECT_EQ(entries[0].m_SourcePath, Rig::Q(rig.A()));
    EXPECT_EQ(entries[0].m_NewPath, Rig::Q(rig.dir.File("_a.dtf")));
    EXPECT_EQ(entries[1].m_NewPath, Rig::Q(rig.dir.File("_b.dtf")));
    // Comparing doubles for equality is sound here because 1.5 and -2.25 are exact in binary and
    // pass from float to double unchanged.
    EXPECT_EQ(entries[1].m_OldValue, -2.25);
    EXPECT_EQ(entries[1].m_NewValue, -2.25);
    EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("1.5"));
    EXPECT_EQ(rig.Cell(0, 1), QStringLiteral("1.5"));
    EXPECT_EQ(rig.Cell(0, 2), Rig::Q(rig.A()));
    EXPECT_EQ(rig.Cell(1, 0), QStringLiteral("-2.25"));
    EXPECT_TRUE(rig.Convert()->isEnabled());
    EXPECT_TRUE(rig.FileName()->isEnabled());
    // The drop itself selects the first row, which fills the file name field. Other tests count on
    // this when they edit row 0 without choosing it.
    EXPECT_TRUE(rig.dialog->GetList()->IsItemSelected(0));
    EXPECT_EQ(rig.FileName()->text(), Rig::Q(rig.dir.File("_a.dtf")));
    EXPECT_TRUE(rig.desktop.messages.empty());

    // Choosing the second row shows its output name; a click beside the rows keeps it.
    rig.dialog->GetList()->setCurrentItem(rig.dialog->GetList()->topLevelItem(1));
    EXPECT_EQ(rig.FileName()->text(), Rig::Q(rig.dir.File("_b.dtf")));
    // Clearing the selection stands in for that click. Row 1 has to come back selected, or the
    // file name field would belong to no row.
    rig.dialog->GetList()->clearSelection();
    EXPECT_TRUE(rig.dialog->GetList()->IsItemSelected(1));
    EXPECT_EQ(rig.dialog->GetCurrentRow(), 1);

    // A later drop of nothing usable replaces the list and disables the conversion.
    rig.dialog->DropFiles({Rig::Q(rig.dir.File("state.dtf"))});
    EXPECT_TRUE(rig.dialog->GetEntries().empty());
    EXPECT_EQ(rig.dialog->GetList()->GetItemCount(), 0);
    EXPECT_FALSE(rig.Convert()->isEnabled());
    EXPECT_FALSE(rig.FileName()->isEnabled());
    EXPECT_TRUE(rig.FileName()->text().isEmpty());
}

// A stored float is listed as it reads to a float's six digits, not as the double it
// widens to.
TEST(Revalor, ListedValuesShowAFloatsDigits) {
    // Widened to a double, 0.1f is 0.10000000149..., which would look like a value nobody entered.
    // Six significant digits bring back 0.1, round 123456.7 to 123457 and write 0.00001 with an
    // exponent as 1e-05.
    const struct {
        float stored;
        const char* shown;
    } cases[] = {{0.1f, "0.1"}, {123456.7f, "123457"}, {-0.3f, "-0.3"}, {1e-5f, "1e-05"}};
    Rig rig;
    QStringList paths;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = rig.dir.File("v" + std::to_string(i) + ".dtf");
        WriteBytes(path, EventBytes(cases[i].stored));
        paths << Rig::Q(path);
    }
    rig.dialog->DropFiles(paths);
    ASSERT_EQ(rig.dialog->GetList()->GetItemCount(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].shown);
        const int row = static_cast<int>(i);
        EXPECT_EQ(rig.Cell(row, CRevalorDlg::kNewValueColumn).toStdString(), cases[i].shown);
        EXPECT_EQ(rig.Cell(row, CRevalorDlg::kOldValueColumn).toStdString(), cases[i].shown);
    }
    // Unticking the common value gives the old ones back in the same form.
    rig.SetApplyToAll(true, QStringLiteral("2"));
    // The same text is passed again, so the field does not change and the old values can come back
    // only through the unticked box.
    rig.SetApplyToAll(false, QStringLiteral("2"));
    EXPECT_EQ(rig.Cell(0, CRevalorDlg::kNewValueColumn).toStdString(), "0.1");
}

TEST(Revalor, FilesDroppedOnTheWindowAreListed) {
    Rig rig;
    WriteBytes(rig.A(), EventBytes(1.5f));
    QMimeData mime;
    // The second address is not a local file and must drop out without spoiling the one beside it.
    mime.setUrls(
        {QUrl::fromLocalFile(Rig::Q(rig.A())), QUrl(QStringLiteral("https://example.com/x"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.dialog.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.dialog.get(), &drop);
    ASSERT_EQ(rig.dialog->GetEntries().size(), 1u);
    EXPECT_EQ(rig.dialog->GetEntries()[0].m_SourcePath, Rig::Q(rig.A()));
}

// The underscore belongs to the file name and not to the whole path. Put in front of the path, it
// would name a different folder; without any folder the two come to the same.
TEST(Revalor, OutputNameKeepsAFolderlessName) {
    EXPECT_EQ(DefaultNewPath(QStringLiteral("/logs/data.dtf")), QStringLiteral("/logs/_data.dtf"));
    EXPECT_EQ(DefaultNewPath(QStringLiteral("data.dtf")), QStringLiteral("_data.dtf"));
}

TEST(Revalor, TypedNewValueTakesItsLeadingNumberWhateverTheLocale) {
    struct Case {
        const char* typed;
        const char* shown;
        double value;
    };
    // The longest leading number counts and the text stays as typed: "12abc" is 12, "5e" is 5
    // because the exponent has no digits, "1,5" stops at the comma and "0x10" is read as
    // hexadecimal 16. "-2.5", "abc" and the empty text do not start with a digit and are replaced
    // by "0". "1e-400" is too small for a double and becomes 0, yet keeps its text, while 3.4e38
    // still fits below the largest float, about 3.4028e38.
    const Case cases[] = {
        {"2.5e1", "2.5e1", 25}, {"-2.5", "0", 0},        {"12abc", "12abc", 12},
        {"1,5", "1,5", 1},      {"abc", "0", 0},         {"", "0", 0},
        {"0.1", "0.1", 0.1},    {"0x10", "0x10", 16},    {"9.5", "9.5", 9.5},
        {"5e", "5e", 5},        {"1e-400", "1e-400", 0}, {"3.4e38", "3.4e38", 3.4e38},
    };
    test::CommaLocale comma;
    // Without a locale that really uses a decimal comma the cases would prove nothing, so the test
    // stops here if it could not be set. Under that locale a parser bound to it would read "1,5"
    // as 1.5 and cut "2.5e1" to 2.
    ASSERT_TRUE(comma.Active());
    Rig rig;
    rig.DropTwoAmongOthers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The edit goes to the current row, which is row 0 after the drop. The second argument
        // tells whether the edit was cancelled.
        rig.dialog->OnEndLabelEdit(QString::fromLatin1(c.typed), false);
        EXPECT_EQ(rig.Cell(0, 0), QString::fromLatin1(c.shown));
        EXPECT_EQ(rig.dialog->GetEntries()[0].m_NewValue, c.value);
        // The other row must keep its own value throughout; an edit that touched every row would
        // show up here.
        EXPECT_EQ(rig.dialog->GetEntries()[1].m_NewValue, -2.25);
    }
    EXPECT_TRUE(rig.desktop.messages.empty());
    // A cancelled edit changes nothing.
    rig.dialog->OnEndLabelEdit(QStringLiteral("9"), true);
    EXPECT_EQ(rig.dialog->GetEntries()[0].m_NewValue, 3.4e38);
}

TEST(Revalor, OnlyTheNewValueColumnIsEditedInTheList) {
    Rig rig;
    rig.DropTwoAmongOthers();
    CListBoxCtrl* list = rig.dialog->GetList();
    QTreeWidgetItem* row = list->topLevelItem(0);
    // Item views place their editors inside the viewport, so a refused edit shows as no line edit
    // there. The refusal has to be checked before the allowed column, whose editor would otherwise
    // be found.
    list->editItem(row, CRevalorDlg::kPathColumn);
    EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), nullptr);

    list->editItem(row, CRevalorDlg::kNewValueColumn);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor starts with the listed text, so pressing Return without typing would hand "1.5"
    // back.
    EXPECT_EQ(editor->text(), QStringLiteral("1.5"));
    editor->setText(QStringLiteral("12abc"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The list takes what was typed once the key has been handled.
    QApplication::processEvents();
    EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("12abc"));
    EXPECT_EQ(rig.dialog->GetEntries()[0].m_NewValue, 12);
}

TEST(Revalor, TypedNewValueBeyondAFloatIsRefused) {
    Rig rig;
    rig.DropTwoAmongOthers();
    rig.dialog->OnEndLabelEdit(QStringLiteral("7"), false);
    // 1e39 fits a double but not a float, 1e400 fits neither, and 0x1p200 is a hexadecimal way to
    // write 2 to the power of 200, about 1.6e60. Stored as a float, each of them would become
    // infinity.
    for (const char* typed : {"1e39", "1e400", "0x1p200"}) {
        SCOPED_TRACE(typed);
        rig.desktop.messages.clear();
        rig.dialog->OnEndLabelEdit(QString::fromLatin1(typed), false);
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        EXPECT_TRUE(rig.desktop.messages[0].text.startsWith(
            QStringLiteral("Please enter a number between")));
        // The row falls back to the 7 accepted earlier and not to the file's 1.5, so a refusal
        // undoes just the edit that caused it.
        EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("7"));
        EXPECT_EQ(rig.dialog->GetEntries()[0].m_NewValue, 7);
    }
}

TEST(Revalor, ApplyToAllShowsTheCommonValueAndClearingGivesTheOldOnesBack) {
    test::CommaLocale comma;
    ASSERT_TRUE(comma.Active());
    Rig rig;
    rig.DropTwoAmongOthers();
    rig.dialog->OnEndLabelEdit(QStringLiteral("8"), false);
    // Entered under the comma locale, 3.5 must still be read with a point; otherwise the rows
    // would get 3. It also replaces the 8 typed into row 0 a moment ago.
    rig.SetApplyToAll(true, QStringLiteral("3.5"));
    EXPECT_TRUE(rig.Value()->isEnabled());
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(rig.Cell(row, 0), QStringLiteral("3.5"));
        EXPECT_EQ(rig.dialog->GetEntries()[static_cast<std::size_t>(row)].m_NewValue, 3.5);
    }
    // While the box is checked, typing over a row changes nothing.
    rig.dialog->OnEndLabelEdit(QStringLiteral("9"), false);
    EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("3.5"));
    // A drop while checked lists the common value.
    rig.dialog->DropFiles({Rig::Q(rig.B()), Rig::Q(rig.A())});
    // The files were dropped in reverse, so row 0 is now b.dtf. Its new value is the common one,
    // while the old value column shows what the file really holds.
    EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("3.5"));
    EXPECT_EQ(rig.Cell(0, 1), QStringLiteral("-2.25"));

    // Here the box is cleared without touching the field, and each row returns to its own old
    // value: -2.25 for b.dtf and 1.5 for a.dtf, in the order of the latest drop.
    rig.ApplyToAll()->setChecked(false);
    rig.dialog->OnApplyToAll();
    EXPECT_FALSE(rig.Value()->isEnabled());
    EXPECT_EQ(rig.Cell(0, 0), QStringLiteral("-2.25"));
    EXPECT_EQ(rig.Cell(1, 0), QStringLiteral("1.5"));
    EXPECT_EQ(rig.dialog->GetEntries()[1].m_NewValue, 1.5);
    EXPECT_TRUE(rig.desktop.messages.empty());
}

TEST(Revalor, CommonValueThatIsNoNumberOrBeyondAFloatIsRefusedAndKept) {
    Rig rig;
    rig.DropTwoAmongOthers();
    rig.SetApplyToAll(true, QStringLiteral("4"));
    struct Case {
        const char* typed;
        const char* message;
    };
    // A null message stands for the range text, whose limits are not repeated here. 1e400
    // overflows even a double and counts as no number, whereas 1e39 is a valid double and gets as
    // far as the float range check.
    const Case cases[] = {{"abc", kEnterNumber}, {"1e400", kEnterNumber}, {"1e39", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rig.desktop.messages.clear();
        // Setting the text is enough to trigger the check, and it must report once: a second
        // message for the same text would make the count two.
        rig.Value()->setText(QString::fromLatin1(c.typed));
        ASSERT_EQ(rig.desktop.messages.size(), 1u);
        if (c.message)
            EXPECT_EQ(rig.desktop.messages[0].text, QString::fromLatin1(c.message));
        else
            EXPECT_TRUE(rig.desktop.messages[0].text.startsWith(
                QStringLiteral("Please enter a number between")));
        // The value and the rows stay at the accepted 4 while the field still shows the refused
        // text. The two differ from here on, which is what the conversion below has to cope with.
        EXPECT_EQ(rig.dialog->m_Value, 4);
        EXPECT_EQ(rig.Cell(1, 0), QStringLiteral("4"));
    }
    // Converting with the refused value in the field writes nothing, not even infinity.
    rig.desktop.messages.clear();
    // A Yes is queued so that a conversion which wrongly reached the question would go ahead and
    // leave files behind. The field still holds 1e39 from the last case.
    rig.desktop.messageAnswers.push_back(platform::kIdYes);
    rig.dialog->OnOK();
    // One message that is not the confirmation means that OnOK checked the field first and gave up
    // before asking.
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_NE(rig.desktop.messages[0].text, QString::fromLatin1(CRevalorDlg::kConfirm));
    EXPECT_FALSE(Exists(rig.dir.File("_a.dtf")));
    EXPECT_FALSE(Exists(rig.dir.File("_b.dtf")));
}

// Every byte but the value's four is the source's.
void ExpectConverted(const Bytes& source, const Bytes& output, const Bytes& value) {
    // The sizes are compared first because the copy below writes at kValueOffset without a bounds
    // check of its own. The source must therefore be a complete event file, reaching at least four
    // bytes past that offset.
    ASSERT_EQ(output.size(), source.size());
    Bytes expected = source;
    std::copy(value.begin(), value.end(), expected.begin() + kValueOffset);
    EXPECT_EQ(output, expected);
}

TEST(Revalor, ConvertWritesEachRowsValueIntoACopy) {
    Rig rig;
    rig.DropTwoAmongOthers();
    const Bytes a = ReadBytes(rig.A()), b = ReadBytes(rig.B());
    rig.dialog->OnEndLabelEdit(QStringLiteral("0.1"), false);

    // No writes nothing.
    rig.dialog->OnOK();
    // No answer was queued for this round, so the question did not get its Yes. The one message
    // shown is the question itself, with no closing report after it.
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text, QString::fromLatin1(CRevalorDlg::kConfirm));
    EXPECT_EQ(rig.desktop.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_FALSE(Exists(rig.dir.File("_a.dtf")));

    EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kComplete));
    EXPECT_EQ(rig.desktop.messages.back().icon, MessageIcon::Information);
    // 0.1 as a float is 0x3DCCCCCD, stored high byte first. The double 0.1 has to be narrowed just
    // once, at the write, to give these four bytes.
    ExpectConverted(a, ReadBytes(rig.dir.File("_a.dtf")), {0x3D, 0xCC, 0xCC, 0xCD});
    // The untouched row is copied with its own value.
    EXPECT_EQ(ReadBytes(rig.dir.File("_b.dtf")), b);
    EXPECT_EQ(ReadBytes(rig.A()), a);
    EXPECT_EQ(ReadBytes(rig.B()), b);
    // The list stays for another round.
    EXPECT_EQ(rig.dialog->GetEntries().size(), 2u);
}

TEST(Revalor, ConvertWithApplyToAllWritesTheCommonValueEverywhere) {
    Rig rig;
    rig.DropTwoAmongOthers();
    const Bytes a = ReadBytes(rig.A()), b = ReadBytes(rig.B());
    // No row is edited here, so both outputs can take 0.1 only from the common value. The same
    // four bytes are expected in each, with the rest coming from its own source.
    rig.SetApplyToAll(true, QStringLiteral("0.1"));
    EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kComplete));
    ExpectConverted(a, ReadBytes(rig.dir.File("_a.dtf")), {0x3D, 0xCC, 0xCC, 0xCD});
    ExpectConverted(b, ReadBytes(rig.dir.File("_b.dtf")), {0x3D, 0xCC, 0xCC, 0xCD});
}

// With nothing listed there is no row that could fail, so the run still asks its question and ends
// with the success message.
TEST(Revalor, ConvertOfNoRowsSaysComplete) {
    Rig rig;
    EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kComplete));
}

TEST(Revalor, SourceThatChangedSinceTheDropIsAnError) {
    struct Case {
        const char* what;
        Bytes replacement;
        bool remove;
    };
    Bytes shortened = EventBytes(1.5f);
    // Cut two bytes into the four-byte value, this file still has a value offset but no whole
    // value to replace.
    shortened.resize(kValueOffset + 2);
    const Case cases[] = {
        {"shrunk", shortened, false},
        {"another type", test::TimeStampImage(6).Build(), false},
        {"gone", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Rig for each case brings an empty folder, so an _a.dtf left by an earlier case
        // cannot distort the check that none was written.
        Rig rig;
        rig.DropTwoAmongOthers();
        if (c.remove)
            std::remove(rig.A().c_str());
        else
            WriteBytes(rig.A(), c.replacement);
        // Every row has a valid value to write, so the error that follows can come only from the
        // changed source. The dialog must look at the file again when converting and not rely on
        // what it saw at the drop.
        rig.SetApplyToAll(true, QStringLiteral("0.1"));
        // The closing message speaks for the whole run: one failed row is enough for kErrors, even
        // though the other row succeeded.
        EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kErrors));
        EXPECT_EQ(rig.desktop.messages.back().icon, MessageIcon::None);
        EXPECT_FALSE(Exists(rig.dir.File("_a.dtf")));
        // The rows after it are still converted.
        EXPECT_EQ(ReadBytes(rig.dir.File("_b.dtf")).size(), EventBytes(0).size());
    }
}

TEST(Revalor, SourceNamedAsItsOwnOutputIsReplacedWholeOrKept) {
    Rig rig;
    rig.DropTwoAmongOthers();
    const Bytes a = ReadBytes(rig.A());
    // The first row's output typed over its source's name.
    rig.FileName()->setText(Rig::Q(rig.A()));
    // The typed name moves into the entry when the field loses focus. No real focus change happens
    // in this test, so the handler is called directly; without it the row would still write to
    // _a.dtf.
    rig.dialog->OnFileNameKillFocus();
    EXPECT_EQ(rig.dialog->GetEntries()[0].m_NewPath, Rig::Q(rig.A()));
    rig.dialog->OnEndLabelEdit(QStringLiteral("0.1"), false);

    {
        // A disk that fills up leaves the source as it was.
        test::FileSizeLimit full(64);
        // The limit applies to both rows, so neither can be written in this block. For the first
        // row the target is the source itself, and writing straight into it would have destroyed
        // the only copy.
        EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kErrors));
    }
    EXPECT_EQ(ReadBytes(rig.A()), a);

    // The block has ended and the limit with it. The same list converts without a new drop, so the
    // failed run must have left the entries and the typed 0.1 in place.
    EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kComplete));
    ExpectConverted(a, ReadBytes(rig.A()), {0x3D, 0xCC, 0xCC, 0xCD});
}

TEST(Revalor, OutputIntoAMissingFolderIsAnError) {
    Rig rig;
    rig.DropTwoAmongOthers();
    // Row 0 is sent to a folder that does not exist. Its failure must be reported and must not
    // keep row 1 from its usual output.
    rig.FileName()->setText(Rig::Q(rig.dir.File("nowhere/a.dtf")));
    rig.dialog->OnFileNameKillFocus();
    EXPECT_EQ(rig.ConvertYes(), QString::fromLatin1(CRevalorDlg::kErrors));
    EXPECT_TRUE(Exists(rig.dir.File("_b.dtf")));
}

TEST(Revalor, AboutBoxAndScreenshots) {
    Rig rig;
    rig.DropTwoAmongOthers();
    rig.dialog->OnEndLabelEdit(QStringLiteral("0.1"), false);
    test::SaveScreenshot(*rig.dialog, QStringLiteral("revalor_dialog"));

    // The script is queued before the click, because the click runs the box to its end and the
    // script is what closes it. The box is valid only inside the lambda, so its checks and its
    // picture have to be made there.
    rig.desktop.dialogScripts.push_back([](QDialog& about) {
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Revalor"));
        bool version = false;
        for (const QLabel* label : about.findChildren<QLabel*>())
            version = version || label->text() == QStringLiteral("Revalor Version 1.0");
        EXPECT_TRUE(version);
        test::SaveScreenshot(about, QStringLiteral("revalor_about"));
        return QDialog::Accepted;
    });
    // The about box is reached through a button that shares its id with the system command. The
    // counter goes to one here and must stay there after the unrelated command below.
    test::Control<QPushButton>(*rig.dialog, CRevalorDlg::kIdmAboutBox)->click();
    EXPECT_EQ(rig.desktop.dialogsRun, 1);
    // Other system commands are the system's.
    rig.dialog->OnSysCommand(0xF060);
    EXPECT_EQ(rig.desktop.dialogsRun, 1);
}

}  // namespace
}  // namespace pallix
