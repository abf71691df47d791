// The controls that report the mouse entering and leaving, and the memo that reports Return.
#include <QApplication>
#include <QTest>

#include "applets/common/ui/HoverControls.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

// One row of the table: the font and handlers a control starts with, and whether its font is bold
// after the mouse enters and after it leaves.
struct HoverCase {
    const char* what;
    bool boldBefore;
    bool enterHandler;
    bool leaveHandler;
    bool boldInside;  // while the mouse is over the control
    bool boldAfter;
};

// The rule behind the rows is that a handler replaces the default for its own event. Without an
// enter handler, entering turns the font bold; without a leave handler, leaving turns it regular,
// even if it was bold before the mouse came. With a handler set the font is left as it is, so
// "leave handled only" stays bold at the end.
const HoverCase kHoverCases[] = {
    {"no handlers", false, false, false, true, false},
    {"no handlers, bold before", true, false, false, true, false},
    {"enter handled only", true, true, false, true, false},
    {"enter handled only, regular", false, true, false, false, false},
    {"leave handled only", false, false, true, true, true},
    {"both handled", true, true, true, true, true},
};

// Works for any control that has a text, a font and the two handlers, so the four classes are held
// to the same table.
template <class Control>
void RunHoverCases(const char* name) {
    for (const HoverCase& c : kHoverCases) {
        SCOPED_TRACE(std::string(name) + ": " + c.what);
        // A new control for each row keeps font and handlers of the previous row out of it.
        Control control;
        control.setText(QStringLiteral("Caption"));
        QFont font = control.font();
        font.setBold(c.boldBefore);
        control.setFont(font);
        std::vector<std::string> events;
        // The handler is left unset when the row has none, since an unset handler is what selects
        // the change of font.
        if (c.enterHandler)
            control.OnMouseEnter = [&](QObject* sender) {
                EXPECT_EQ(sender, &control);
                events.push_back("enter");
            };
        if (c.leaveHandler)
            control.OnMouseLeave = [&](QObject* sender) {
                EXPECT_EQ(sender, &control);
                events.push_back("leave");
            };

        // The events are sent straight to the control and handled before sendEvent returns, so the
        // test depends neither on a real pointer nor on the control being shown.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&control, &enter);
        EXPECT_EQ(control.font().bold(), c.boldInside);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&control, &leave);
        EXPECT_EQ(control.font().bold(), c.boldAfter);

        // The expected list is built in the order of the events. It stays empty for rows without
        // handlers, and a handler called twice would fail the comparison.
        std::vector<std::string> expected;
        if (c.enterHandler) expected.push_back("enter");
        if (c.leaveHandler) expected.push_back("leave");
        EXPECT_EQ(events, expected);
    }
}

// The columns of the control's picture that hold its text colour.
int InkColumns(QWidget& control, QPalette::ColorRole role) {
    // The width of a caption is measured by drawing the control and counting pixel columns with at
    // least one pixel of exactly the text colour. Blended edge pixels do not count, so the number
    // is good for comparing two pictures, not as a true width.
    const QImage image = control.grab().toImage();
    const QColor ink = control.palette().color(role);
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        columns += pallix::test::CountPixels(image, QRect(x, 0, 1, image.height()), ink) > 0;
    return columns;
}

TEST(HoverControlsTest, EnteringAndLeavingRaiseTheEventsOrToggleBold) {
    RunHoverCases<TQButton>("button");
    RunHoverCases<TQCheckBox>("check box");
    RunHoverCases<TQLabel>("label");
    RunHoverCases<TQSpeedButton>("speed button");
}

TEST(HoverControlsTest, TheMouseOverACaptionShowsItInBold) {
    // The panel is the parent of the controls made with `new` and deletes them when it goes out of
    // scope.
    QWidget panel;
    panel.resize(330, 70);
    auto* button = new TQButton(&panel);
    button->setText(QStringLiteral("Button"));
    button->setGeometry(8, 8, 75, 25);
    auto* check = new TQCheckBox(&panel);
    check->setText(QStringLiteral("Check box"));
    check->setGeometry(92, 8, 100, 25);
    auto* label = new TQLabel(&panel);
    label->setText(QStringLiteral("Label"));
    label->setGeometry(200, 8, 60, 25);
    auto* speed = new TQSpeedButton(&panel);
    speed->setText(QStringLiteral("Speed"));
    speed->setGeometry(264, 8, 58, 25);
    auto* edit = new TQEdit(&panel);
    edit->setGeometry(8, 38, 314, 26);
    // Twins of the two the mouse enters, left regular, to measure their captions against.
    TQButton regularButton;
    regularButton.setText(button->text());
    regularButton.resize(button->size());
    TQLabel regularLabel;
    regularLabel.setText(label->text());
    regularLabel.resize(label->size());
    // The list names QWidget* explicitly because a button and a label have no common type that
    // could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{button, label}) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(control, &enter);
    }
    pallix::test::SaveScreenshot(panel, QStringLiteral("hover-controls-button-and-label-entered"));
    EXPECT_TRUE(button->font().bold());
    EXPECT_TRUE(label->font().bold());
    // These two were not entered and must stay regular, so the change is confined to the control
    // under the mouse.
    EXPECT_FALSE(check->font().bold());
    EXPECT_FALSE(speed->font().bold());
    // A bold caption is drawn wider than the same caption in the regular font.
    EXPECT_GT(InkColumns(*button, QPalette::ButtonText),
              InkColumns(regularButton, QPalette::ButtonText));
    EXPECT_GT(InkColumns(*label, QPalette::WindowText),
              InkColumns(regularLabel, QPalette::WindowText));
    // Left again, the caption is drawn as before.
    for (QWidget* control : std::initializer_list<QWidget*>{button, label}) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control, &leave);
    }
    EXPECT_EQ(InkColumns(*button, QPalette::ButtonText),
              InkColumns(regularButton, QPalette::ButtonText));
    EXPECT_EQ(InkColumns(*label, QPalette::WindowText),
              InkColumns(regularLabel, QPalette::WindowText));
}

// A picture of the button drawn with the mouse over it and without.
template <class Button>
bool LooksTheSameUnderTheMouse() {
    // The same button is drawn twice, first without and then with the under-mouse attribute.
    // Setting the attribute by hand gives the hover look without moving a pointer, and any pixel
    // that differs makes the result false.
    Button button;
    button.setAutoRaise(true);
    button.setText(QStringLiteral("Go"));
    button.resize(60, 24);
    const QImage away = button.grab().toImage();
    button.setAttribute(Qt::WA_UnderMouse);
    return button.grab().toImage() == away;
}

TEST(HoverControlsTest, AFlatSpeedButtonShowsNoHoverFrame) {
    // The plain tool button does show one, so the comparison can see it.
    EXPECT_FALSE(LooksTheSameUnderTheMouse<QToolButton>());
    EXPECT_TRUE(LooksTheSameUnderTheMouse<TQSpeedButton>());
}

TEST(HoverControlsTest, TheMemoWantsTabsAndReportsReturnAfterTakingIt) {
    TQEdit edit;
    EXPECT_TRUE(edit.WantTabs());
    std::vector<QString> seen;
    // The handler reads the text at the moment it is called, so what it stores shows whether the
    // line break was already in the memo.
    edit.OnReturnKey = [&](QObject* sender) {
        EXPECT_EQ(sender, &edit);
        seen.push_back(edit.toPlainText());
    };
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Tab);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_C);
    // Enter on the keypad counts like Return. The tab and the letter raise nothing, which is why
    // two entries are expected after five keys.
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("ab\t\n"), QStringLiteral("ab\t\nc\n")}));
}

}  // namespace
}  // namespace pallix::applets
