// The bevelled button and the spin button: the button's kept picture and its pressed and
// focused bevels, its click tracking and embossed caption; the spin button's bounds, its
// repeat timing on a timer the test drives, its large steps and its arrow colours.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include "applets/common/ui/Classic.h"
#include "applets/common/ui/GSpin.h"
#include "applets/common/ui/PixelDrawing.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::CountPixels;
using pallix::test::SaveImage;

void Mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

TEST(ClassicTest, TheNormalPictureIsKeptUntilSomethingChanges) {
    TClassic button;
    button.SetCaption(QStringLiteral("&Start"));
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_TRUE(button.font().bold());
    EXPECT_FALSE(button.CacheValid());
    const QImage shown = button.grab().toImage();
    EXPECT_TRUE(button.CacheValid());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), button.NormalImage());
    SaveImage(shown.scaled(shown.size() * 4), QStringLiteral("classic-normal"));

    const SystemColours colours(button);
    // Two black frames, the second covered by the bevel: light top and left, grey right and
    // bottom, two pixels deep; the corners in the face colour.
    const QImage& normal = button.NormalImage();
    EXPECT_EQ(Pixel(normal, 0, 0), colours.btnFace.rgb());
    EXPECT_EQ(Pixel(normal, 0, 12), QColor(Qt::black).rgb());
    EXPECT_EQ(Pixel(normal, 1, 12), colours.scrollBar.rgb());
    EXPECT_EQ(Pixel(normal, 2, 12), colours.scrollBar.rgb());
    EXPECT_EQ(Pixel(normal, 73, 12), colours.gray.rgb());
    EXPECT_EQ(Pixel(normal, 72, 12), colours.gray.rgb());
    EXPECT_EQ(Pixel(normal, 3, 12), colours.btnFace.rgb());

    // A value out of range is ignored, yet the picture is composed again.
    button.SetBevel(3);
    EXPECT_EQ(button.Bevel(), 2);
    button.SetBorder(-1);
    EXPECT_EQ(button.Border(), 1);
    EXPECT_FALSE(button.CacheValid());
    button.SetBevel(1);
    (void)button.grab();
    EXPECT_TRUE(button.CacheValid());
    EXPECT_EQ(Pixel(button.NormalImage(), 2, 12), colours.btnFace.rgb());
}

TEST(ClassicTest, APressSinksTheBevelAndShiftsTheCaption) {
    TClassic button;
    button.SetCaption(QStringLiteral("Go"));
    const SystemColours colours(button);
    (void)button.grab();
    const QImage normal = button.NormalImage();
    Mouse(button, QEvent::MouseButtonPress, {30, 12}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(button.Pressed());
    button.UpdateImage();
    const QImage& pressed = button.Image();
    SaveImage(pressed.scaled(pressed.size() * 4), QStringLiteral("classic-pressed"));
    // Grey along the top and left only; on the right and bottom the inner black frame
    // shows, with the face colour inside it.
    EXPECT_EQ(Pixel(pressed, 1, 12), colours.gray.rgb());
    EXPECT_EQ(Pixel(pressed, 30, 1), colours.gray.rgb());
    EXPECT_EQ(Pixel(pressed, 73, 12), QColor(Qt::black).rgb());
    EXPECT_EQ(Pixel(pressed, 30, 23), QColor(Qt::black).rgb());
    EXPECT_EQ(Pixel(pressed, 72, 12), colours.btnFace.rgb());
    EXPECT_EQ(Pixel(pressed, 30, 22), colours.btnFace.rgb());
    // The caption moved one pixel right and down.
    const QRect caption(10, 4, 55, 17);
    EXPECT_EQ(normal.copy(caption), pressed.copy(caption.translated(1, 1)));
    // The pressed picture is not kept.
    EXPECT_EQ(button.NormalImage(), normal);
}

TEST(ClassicTest, FocusThickensTheBorderAndReleaseOutsideDoesNotClick) {
    QWidget window;
    TClassic button(&window);
    button.SetCaption(QStringLiteral("Go"));
    window.show();
    QApplication::setActiveWindow(&window);
    int clicks = 0;
    button.OnClick = [&](TClassic* sender) {
        EXPECT_EQ(sender, &button);
        ++clicks;
    };

    Mouse(button, QEvent::MouseButtonPress, {30, 12}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(button.hasFocus());
    EXPECT_EQ(button.Border(), 2);
    Mouse(button, QEvent::MouseMove, {90, 12}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button.Pressed());
    Mouse(button, QEvent::MouseButtonRelease, {90, 12}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 0);

    // Back inside before the release: pressed again, and the release clicks.
    Mouse(button, QEvent::MouseButtonPress, {30, 12}, Qt::LeftButton, Qt::LeftButton);
    Mouse(button, QEvent::MouseMove, {30, -5}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button.Pressed());
    Mouse(button, QEvent::MouseMove, {30, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(button.Pressed());
    Mouse(button, QEvent::MouseButtonRelease, {30, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    // Another button's release is ignored.
    Mouse(button, QEvent::MouseButtonRelease, {30, 10}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    // Space clicks when released.
    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_TRUE(button.Pressed());
    QTest::keyRelease(&button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);

    // Focused: the bevel starts one ring further in, behind a second black ring.
    button.UpdateImage();
    const SystemColours colours(button);
    EXPECT_EQ(Pixel(button.Image(), 1, 12), QColor(Qt::black).rgb());
    EXPECT_EQ(Pixel(button.Image(), 2, 12), colours.scrollBar.rgb());
    EXPECT_EQ(Pixel(button.Image(), 3, 12), colours.scrollBar.rgb());
    SaveImage(button.Image().scaled(button.size() * 4), QStringLiteral("classic-focused"));
    button.clearFocus();
    EXPECT_EQ(button.Border(), 1);
}

TEST(ClassicTest, TheEmbossedCaptionKeepsItsAmpersandAndDisabledIsGrey) {
    TClassic button;
    button.SetCaption(QStringLiteral("&Go"));
    const SystemColours colours(button);
    const QRect inside(4, 4, 67, 17);
    button.UpdateImage();
    EXPECT_GT(CountPixels(button.Image(), inside, Qt::black), 0);
    EXPECT_EQ(CountPixels(button.Image(), inside, colours.gray), 0);

    button.SetEnabled(false);
    button.UpdateImage();
    EXPECT_EQ(CountPixels(button.Image(), inside, Qt::black), 0);
    EXPECT_GT(CountPixels(button.Image(), inside, colours.gray), 0);
    SaveImage(button.Image().scaled(button.size() * 4), QStringLiteral("classic-disabled"));

    // The embossed style draws "&" as a character: its caption is wider than "Go".
    button.SetEnabled(true);
    button.SetStyle(TClassicStyle::stFont3D);
    button.UpdateImage();
    const auto columnsWith = [&](const QColor& colour) {
        int columns = 0;
        for (int x = inside.left(); x <= inside.right(); ++x)
            columns +=
                CountPixels(button.Image(), QRect(x, inside.top(), 1, inside.height()), colour) > 0;
        return columns;
    };
    const int embossed = columnsWith(Qt::black);
    button.SetCaption(QStringLiteral("Go"));
    button.UpdateImage();
    EXPECT_GT(embossed, columnsWith(Qt::black));
}

TEST(ClassicTest, TheLampIsRedWhenLitMaroonWhenDarkAndSinksWithThePress) {
    TClassic button;
    button.SetCaption(QStringLiteral("A"));
    button.SetLed(true);
    const SystemColours colours(button);
    const QColor red(0xFF, 0, 0);
    const QColor maroon(0x80, 0, 0);
    const QColor text = button.palette().color(QPalette::ButtonText);
    // Border 1, bevel 2 and the inset 3 put the lamp's edge at 6; its right edge is at
    // LedWidth, 13. The inside lies within a black frame.
    const QRect inside(QPoint(8, 8), QPoint(11, 16));
    const int lampPixels = inside.width() * inside.height();
    for (const bool pressed : {false, true}) {
        for (const bool lit : {false, true}) {
            SCOPED_TRACE(std::string(pressed ? "pressed, " : "") + (lit ? "lit" : "dark"));
            button.SetLedStatus(lit);
            if (pressed && !button.Pressed())
                Mouse(button, QEvent::MouseButtonPress, {40, 12}, Qt::LeftButton, Qt::LeftButton);
            button.UpdateImage();
            const QImage& image = button.Image();
            const int p = pressed ? 1 : 0;
            const QRect lamp = inside.translated(p, p);
            EXPECT_EQ(CountPixels(image, lamp, lit ? red : maroon), lampPixels);
            EXPECT_EQ(CountPixels(image, image.rect(), lit ? maroon : red), 0);
            for (const QPoint frame : {QPoint(7, 12), QPoint(12, 12), QPoint(9, 7), QPoint(9, 17)})
                EXPECT_EQ(Pixel(image, frame.x() + p, frame.y() + p), QColor(Qt::black).rgb());
            EXPECT_EQ(Pixel(image, 6 + p, 12 + p), colours.gray.rgb());
            EXPECT_EQ(Pixel(image, 13 + p, 12 + p), colours.scrollBar.rgb());
            // The caption stands left, at OffText, not in the middle.
            int left = -1;
            for (int x = 14 + p; x < image.width() && left < 0; ++x)
                if (CountPixels(image, QRect(x, 4, 1, 17), text) > 0) left = x;
            EXPECT_GE(left, 18 + p);
            EXPECT_LE(left, 21 + p);
        }
    }
    SaveImage(button.Image().scaled(button.size() * 4), QStringLiteral("classic-lamp-pressed"));
    // Without the lamp nothing red or maroon is drawn, and the caption is centred.
    button.SetLed(false);
    button.UpdateImage();
    EXPECT_EQ(CountPixels(button.Image(), button.Image().rect(), red), 0);
    EXPECT_EQ(CountPixels(button.Image(), button.Image().rect(), maroon), 0);
}

class SpinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        spin.OnUpClick = [this](TGSpin*) { upClicks.push_back(spin.Value()); };
        spin.OnDownClick = [this](TGSpin*) { downClicks.push_back(spin.Value()); };
        spin.OnChange = [this](TGSpin*) { changes.push_back(spin.Value()); };
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(spin, QEvent::MouseButtonPress, at, button, button);
    }
    void Release(Qt::MouseButton button = Qt::LeftButton) {
        Mouse(spin, QEvent::MouseButtonRelease, {9, 5}, button, Qt::NoButton);
    }
    QRgb Arrow(QPoint seed) {
        spin.Paint();
        return Pixel(spin.Bitmap(), seed.x(), seed.y());
    }

    TGSpin spin;
    std::vector<int> upClicks;
    std::vector<int> downClicks;
    std::vector<int> changes;
};

TEST_F(SpinTest, HeldItStepsAtThePressThenAfterDelayThenEverySpeed) {
    Press({9, 5});
    EXPECT_EQ(spin.Value(), 1);
    ASSERT_NE(spin.RepeatTimer(), nullptr);
    EXPECT_TRUE(spin.RepeatTimer()->isActive());
    EXPECT_EQ(spin.RepeatTimer()->interval(), 280);
    EXPECT_EQ(spin.RepeatTimer()->timerType(), Qt::PreciseTimer);
    spin.TimerExpired();
    EXPECT_EQ(spin.Value(), 2);
    EXPECT_EQ(spin.RepeatTimer()->interval(), 40);
    int ticks = 1;
    while (spin.RepeatTimer()->isActive() && ticks < 1000) {
        spin.TimerExpired();
        ++ticks;
    }
    // Limited: the ticks stop at the bound.
    EXPECT_EQ(spin.Value(), 100);
    EXPECT_EQ(ticks, 99);
    EXPECT_EQ(upClicks.size(), 100u);
    Release();
    EXPECT_EQ(spin.RepeatTimer(), nullptr);
    EXPECT_FALSE(spin.UpPressed());

    // The real timer: the first repeat comes after the delay, not before.
    spin.SetValue(0);
    spin.Delay = 400;
    spin.Speed = 10;
    QElapsedTimer clock;
    clock.start();
    Press({9, 5});
    QTest::qWait(50);
    if (clock.elapsed() < spin.Delay) {
        EXPECT_EQ(spin.Value(), 1);
    }
    // However busy the machine, the repeats come; only their order in time is checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spin.Value() > 2; }, 60000));
    EXPECT_GE(clock.elapsed(), spin.Delay);
    Release();
}

TEST_F(SpinTest, AStepPastTheBoundIsSeenByTheClickEventThenBroughtBack) {
    spin.SetValue(100);
    changes.clear();
    Press({9, 5});
    EXPECT_EQ(upClicks, std::vector<int>{101});
    EXPECT_EQ(changes, std::vector<int>{100});
    Release();
    // SetValue beyond the bound stores the bound and still tells of a change.
    spin.SetValue(150);
    EXPECT_EQ(spin.Value(), 100);
    EXPECT_EQ(changes.size(), 2u);
    spin.SetValue(-3);
    EXPECT_EQ(spin.Value(), 0);
}

TEST_F(SpinTest, AutoDisableGreysTheArrowAtItsBoundAndRefusesPresses) {
    const SystemColours colours(spin);
    EXPECT_EQ(Arrow(TGSpin::kUpArrow), spin.ColorOff().rgb());
    EXPECT_EQ(Arrow(TGSpin::kDownArrow), spin.ColorOff().rgb());
    spin.AutoDisable = true;
    spin.SetValue(100);
    EXPECT_EQ(Arrow(TGSpin::kUpArrow), colours.btnFace.rgb());
    EXPECT_EQ(Arrow(TGSpin::kDownArrow), spin.ColorOff().rgb());
    Press({9, 5});
    EXPECT_TRUE(upClicks.empty());
    EXPECT_FALSE(spin.UpPressed());
    // The lower half still steps down, in the pressed colour.
    Press({9, 20});
    EXPECT_EQ(spin.Value(), 99);
    EXPECT_EQ(Arrow(TGSpin::kDownArrow), spin.ColorOn().rgb());
    EXPECT_EQ(Arrow(TGSpin::kUpArrow), spin.ColorOff().rgb());
    SaveImage(spin.Bitmap().scaled(spin.size() * 6), QStringLiteral("gspin-down-pressed"));
    Release();
    spin.SetEnabled(false);
    EXPECT_EQ(Arrow(TGSpin::kUpArrow), colours.btnFace.rgb());
    EXPECT_EQ(Arrow(TGSpin::kDownArrow), colours.btnFace.rgb());
}

TEST_F(SpinTest, LargeStepsOnlyWhenAllowed) {
    spin.LargeChange = 10;
    Press({9, 5}, Qt::RightButton);
    QTest::keyClick(&spin, Qt::Key_PageUp);
    EXPECT_EQ(spin.Value(), 0);
    EXPECT_TRUE(upClicks.empty());

    spin.LargeChanges = true;
    Press({9, 5}, Qt::RightButton);
    EXPECT_EQ(spin.Value(), 10);
    spin.TimerExpired();
    EXPECT_EQ(spin.Value(), 20);
    Release(Qt::RightButton);
    QTest::keyPress(&spin, Qt::Key_PageUp);
    EXPECT_EQ(spin.Value(), 30);
    QTest::keyRelease(&spin, Qt::Key_PageUp);
    EXPECT_EQ(spin.RepeatTimer(), nullptr);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 29);
    QTest::keyClick(&spin, Qt::Key_Home);
    EXPECT_EQ(spin.Value(), 100);
    QTest::keyClick(&spin, Qt::Key_End);
    EXPECT_EQ(spin.Value(), 0);
}

TEST_F(SpinTest, KeepsItsSize) {
    spin.resize(60, 80);
    EXPECT_EQ(spin.size(), QSize(19, 25));
    SaveImage(spin.grab().toImage().scaled(spin.size() * 6), QStringLiteral("gspin-normal"));
}

}  // namespace
}  // namespace pallix::applets
