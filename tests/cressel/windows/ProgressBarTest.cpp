// The applets' gradient progress bar: when it repaints, how position and percentage follow
// each other, and where its text changes colour.
#include <QPaintEvent>
#include <QTest>
#include <climits>

#include "applets/common/ui/Progress.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveScreenshot;

// Counts paint events and still paints through TProgress. The base call matters because painting
// also writes the bar's text, which the "same text" case below depends on.
class CountingProgress : public TProgress {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        TProgress::paintEvent(event);
    }
};

// A bar on screen with nothing left to paint.
class ShownProgress : public ::testing::Test {
  protected:
    // Showing a window brings paint events of its own. Waiting for exposure and then draining the
    // event queue lets these finish, so paints counted after the reset come from the setters under
    // test.
    void SetUp() override {
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QCoreApplication::processEvents();
        bar.paints = 0;
    }
    CountingProgress bar;
};

TEST_F(ShownProgress, RepaintsOnlyWhenTheWholePercentageChanges) {
    // An accepted maximum repaints by itself, so the counter is cleared again afterwards. In
    // 0..1000 one percent is ten positions.
    bar.SetMaximum(1000);
    bar.paints = 0;
    // 5 of 1000 is 0.5 %, cut down to 0: the position moves, but the percentage and the picture
    // stay as they were.
    bar.SetProgress(5);
    EXPECT_EQ(bar.Progress(), 5);
    EXPECT_EQ(bar.PercentDone(), 0);
    EXPECT_EQ(bar.paints, 0);
    bar.SetProgress(10);
    EXPECT_EQ(bar.PercentDone(), 1);
    EXPECT_EQ(bar.paints, 1);

    // The current value and values outside the bounds change nothing.
    for (int refused : {10, 1001, -1}) {
        bar.SetProgress(refused);
        EXPECT_EQ(bar.Progress(), 10) << refused;
    }
    EXPECT_EQ(bar.paints, 1);

    // A whole run repaints once per percent, at most 101 times.
    for (int v = 11; v <= 1000; ++v) bar.SetProgress(v);
    EXPECT_EQ(bar.PercentDone(), 100);
    // One paint for the step to 1 % and 99 for 2 % to 100 %. No events are processed in between,
    // so the count holds only if the setter paints before it returns; queued repaints would not
    // have been counted yet.
    EXPECT_EQ(bar.paints, 100);
}

TEST_F(ShownProgress, SettersRefuseWhatWouldBreakTheBoundsAndRepaintAtOnce) {
    struct Case {
        const char* what;
        std::function<void(TProgress&)> set;
        // The state expected after set has run. A refused call leaves the starting values,
        // position 0 and 0 % in the bounds 0..1, and paints nothing.
        int progress, percent, minimum, maximum, paints;
    };
    const std::vector<Case> cases = {
        {"percent above 100", [](TProgress& p) { p.SetPercentDone(101); }, 0, 0, 0, 1, 0},
        {"percent below 0", [](TProgress& p) { p.SetPercentDone(-1); }, 0, 0, 0, 1, 0},
        {"half of 0..3 is position 1",
         [](TProgress& p) {
             // 50 % of 3 is 1.5, cut to position 1. The percentage stays at the requested 50;
             // deriving it again from 1 of 3 would give 33. The new maximum and the new percentage
             // each cost one paint.
             p.SetMaximum(3);
             p.SetPercentDone(50);
         },
         1, 50, 0, 3, 2},
        {"two of 0..3 is 66 %",
         [](TProgress& p) {
             // 2 of 3 is 66.67 %, which is cut to 66, not rounded to 67.
             p.SetMaximum(3);
             p.SetProgress(2);
         },
         2, 66, 0, 3, 2},
        {"a quarter of -10..10",
         [](TProgress& p) {
             // The span is 20, and a quarter of it is counted from the minimum: -10 + 5 = -5.
             p.SetMaximum(10);
             p.SetMinimum(-10);
             p.SetPercentDone(25);
         },
         -5, 25, -10, 10, 3},
        {"the whole int range",
         [](TProgress& p) {
             // INT_MAX - INT_MIN is 2^32 - 1, which overflows an int, so the percentage has to be
             // worked out in a wider type.
             p.SetMaximum(INT_MAX);
             p.SetMinimum(INT_MIN);
             p.SetProgress(INT_MAX);
         },
         INT_MAX, 100, INT_MIN, INT_MAX, 3},
        {"all of the whole int range",
         [](TProgress& p) {
             // The way back from percentage to position must land exactly on INT_MAX. A float
             // could not do this: it would round the span up to 2^32.
             p.SetMaximum(INT_MAX);
             p.SetMinimum(INT_MIN);
             p.SetPercentDone(100);
         },
         INT_MAX, 100, INT_MIN, INT_MAX, 3},
        {"maximum not above minimum", [](TProgress& p) { p.SetMaximum(0); }, 0, 0, 0, 1, 0},
        {"minimum not below maximum", [](TProgress& p) { p.SetMinimum(1); }, 0, 0, 0, 1, 0},
        // The bounds move without touching position or percentage.
        {"new bounds keep the position",
         [](TProgress& p) {
             // 5 of 0..10 is 50 %. In -100..100 the same position would be 52 %, but the bound
             // setters do not work the percentage out again. All four calls repaint.
             p.SetMaximum(10);
             p.SetProgress(5);
             p.SetMaximum(100);
             p.SetMinimum(-100);
         },
         5, 50, -100, 100, 4},
        // The shown bar's paint wrote its percentage.
        {"the same text", [](TProgress& p) { p.SetText(QStringLiteral("0%")); }, 0, 0, 0, 1, 0},
        {"a new text", [](TProgress& p) { p.SetText(QStringLiteral("x")); }, 0, 0, 0, 1, 1},
        {"the same border", [](TProgress& p) { p.SetBorderStyle(TProgress::bsRaised); }, 0, 0, 0, 1,
         0},
        {"a new border width", [](TProgress& p) { p.SetBorderWidth(3); }, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar for every row keeps one row's bounds, text or border from reaching the next,
        // since the expected values assume the starting state.
        CountingProgress fresh;
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        QCoreApplication::processEvents();
        fresh.paints = 0;
        // The counter is read with no event processing after this call, so a repaint that was
        // merely queued would show up as a missing paint.
        c.set(fresh);
        EXPECT_EQ(fresh.Progress(), c.progress);
        EXPECT_EQ(fresh.PercentDone(), c.percent);
        EXPECT_EQ(fresh.Minimum(), c.minimum);
        EXPECT_EQ(fresh.Maximum(), c.maximum);
        EXPECT_EQ(fresh.paints, c.paints);
    }
}

TEST(ProgressBarTest, ANewBarHasTheDeclaredLook) {
    TProgress bar;
    EXPECT_EQ(bar.size(), QSize(217, 40));
    EXPECT_EQ(bar.BackColor(), QColor(Qt::white));
    EXPECT_EQ(bar.ColorFrom(), QColor(0, 255, 0));
    EXPECT_EQ(bar.ColorTo(), QColor(255, 0, 0));
    EXPECT_EQ(bar.TextStyle(), TProgress::tsPercent);
    EXPECT_EQ(bar.BorderStyle(), TProgress::bsRaised);
    // Setting the version has no effect; the getter still returns the fixed text.
    bar.SetVersion(QStringLiteral("9"));
    EXPECT_EQ(bar.Version(), QStringLiteral("2.00.00"));
}

TEST(ProgressBarTest, BestContrastColourFollowsTheLuminance) {
    // The luminance is a weighted sum of the channels: pure green gives 0.59 * 255 = 150.45 and
    // pure red 0.30 * 255 = 76.5. The two grays pin the limit, with white text at 127 and black
    // text at 128.
    const struct {
        QColor colour;
        QColor text;
    } cases[] = {
        {Qt::white, Qt::black},
        {Qt::blue, Qt::white},
        {QColor(0, 255, 0), Qt::black},      // 150.45
        {QColor(255, 0, 0), Qt::white},      // 76.5
        {QColor(128, 128, 128), Qt::black},  // 128
        {QColor(127, 127, 127), Qt::white},  // 127
    };
    for (const auto& c : cases)
        EXPECT_EQ(TProgress::BestContrastColor(c.colour), c.text) << c.colour.name().toStdString();
}

// Whether column x holds the colour between the given rows.
int Count(const QImage& image, int x, int top, int bottom, const QColor& colour) {
    // QRect takes a height, so bottom is exclusive: 1 and 39 cover rows 1 to 38. The result is the
    // number of matching pixels, which callers compare with 0.
    return pallix::test::CountPixels(image, QRect(x, top, 1, bottom - top), colour);
}

TEST(ProgressBarTest, TheTextChangesColourAfterTheBarsLastColumn) {
    TProgress bar;
    const QColor back(255, 255, 0);  // black text over it
    const QColor dark(Qt::blue);     // white text over it
    // Equal end colours make the bar solid, so one exact colour identifies it at any length. The
    // background needs the opposite text colour, or the change at the edge could not be seen.
    bar.SetBackColor(back);
    bar.SetColorFrom(dark);
    bar.SetColorTo(dark);
    bar.SetTextStyle(TProgress::tsUser);
    QFont big = bar.TextFont();
    big.setPixelSize(24);
    bar.SetTextFont(big);
    // Wide letters in a large font spread text over many columns, so the bar's edge cuts through
    // glyphs at many percentages.
    bar.SetText(QStringLiteral("WWWWWWWWWWWWWWWWWW"));

    // A raised border of width 1: the bar's rows are 1..38 and its columns 1..e, where e
    // rounds p % of 213 halves to even.
    int split = 0;
    for (int p = 1; p <= 100; ++p) {
        SCOPED_TRACE(p);
        // The bounds are still 0..1, so the position stays 0 up to 99 %. The bar's length
        // therefore has to follow the percentage, not the position.
        bar.SetPercentDone(p);
        const QImage image = bar.grab().toImage();
        // At 50 % this is 106.5, which becomes the even 106. At 100 % it is 213, which leaves
        // column 214 for the background check at e + 1.
        const int e = static_cast<int>(std::nearbyint(p / 100.0 * 213));
        // Row 2 lies above the text.
        EXPECT_EQ(image.pixelColor(e, 2), dark);
        EXPECT_EQ(image.pixelColor(e + 1, 2), back);
        EXPECT_EQ(Count(image, e, 1, 39, Qt::black), 0);
        EXPECT_EQ(Count(image, e + 1, 1, 39, Qt::white), 0);
        // The two zero counts above also hold where no glyph touches the edge. Counting the splits
        // with text on both sides shows that they were put to the test.
        split += Count(image, e, 1, 39, Qt::white) > 0 && Count(image, e + 1, 1, 39, Qt::black) > 0;
    }
    // Text pixels lay in both columns at many of the splits.
    EXPECT_GT(split, 20);
}

TEST(ProgressBarTest, AtZeroNoBarIsDrawnAndAtFullTheBarReachesTheLastFilledColumn) {
    TProgress bar;
    bar.SetColorFrom(QColor(128, 128, 128));
    bar.SetColorTo(QColor(0, 0, 255));
    QImage image = bar.grab().toImage();
    EXPECT_EQ(bar.Text(), QStringLiteral("0%"));
    // Nothing but background, border and black text inside the frame.
    const QRect inside(1, 1, 215, 38);
    const int back = pallix::test::CountPixels(image, inside, Qt::white);
    const int text = pallix::test::CountPixels(image, inside, Qt::black);
    EXPECT_GT(text, 0);
    // The two counts filling the whole area leave no room for another colour: no bar pixel, and no
    // blended pixel at the edges of the letters.
    EXPECT_EQ(back + text, 215 * 38);

    bar.SetPercentDone(100);
    image = bar.grab().toImage();
    // Column x carries x / 214 of the way from gray to blue.
    EXPECT_EQ(image.pixelColor(1, 2), QColor(127, 127, 129));
    // Column 107 is exactly half way: 128 falls to 64, and blue rises by 63.5 to 191.5, rounded to
    // 192. Column 213 stops one step short of pure blue, since the divisor is 214.
    EXPECT_EQ(image.pixelColor(107, 2), QColor(64, 64, 192));
    EXPECT_EQ(image.pixelColor(213, 2), QColor(1, 1, 254));
    EXPECT_EQ(image.pixelColor(214, 2), QColor(Qt::white));
    // Text over a bar whose middle colour is (64, 64, 192) is white.
    EXPECT_EQ(bar.Text(), QStringLiteral("100%"));
    EXPECT_GT(pallix::test::CountPixels(image, inside, Qt::white), 0);
    EXPECT_EQ(pallix::test::CountPixels(image, QRect(1, 1, 213, 38), Qt::black), 0);
    SaveScreenshot(bar, QStringLiteral("progress-bar-full"));
}

TEST(ProgressBarTest, TheTextStyleDecidesWhatEachPaintWrites) {
    TProgress bar;
    bar.SetMaximum(200);
    bar.SetProgress(84);
    bar.SetText(QStringLiteral("mine"));
    (void)bar.grab();
    // The percent style replaces the caller's text during the paint: 84 of 200 is 42 %.
    EXPECT_EQ(bar.Text(), QStringLiteral("42%"));
    bar.SetTextStyle(TProgress::tsProgress);
    (void)bar.grab();
    EXPECT_EQ(bar.Text(), QStringLiteral("84"));
    bar.SetTextStyle(TProgress::tsUser);
    // The previous paint left "84" in the text, so the user text has to be set again after the
    // style change.
    bar.SetText(QStringLiteral("mine"));
    (void)bar.grab();
    EXPECT_EQ(bar.Text(), QStringLiteral("mine"));
    SaveScreenshot(bar, QStringLiteral("progress-bar-user-text"));
    // No text is drawn at all.
    bar.SetTextStyle(TProgress::tsNone);
    // With green at both ends, text over the bar would be black, as it is over the white
    // background. One count of black pixels then covers text on either side of the bar's edge.
    bar.SetColorTo(bar.ColorFrom());
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(pallix::test::CountPixels(image, QRect(1, 1, 214, 38), Qt::black), 0);
}

TEST(ProgressBarTest, EachBorderStyleFramesTheBar) {
    const struct {
        TProgress::TBorderStyle style;
        const char* name;
        QPoint corner;  // a pixel of the border
        bool black;     // whether the border colour shows there
    } cases[] = {{TProgress::bsNone, "none", {0, 0}, false},
                 {TProgress::bsSingle, "single", {0, 0}, true},
                 {TProgress::bsRaised, "raised", {216, 39}, false},
                 {TProgress::bsLowered, "lowered", {0, 0}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProgress bar;
        bar.SetBorderStyle(c.style);
        bar.SetBorderWidth(2);
        bar.SetMaximum(10);
        bar.SetProgress(6);
        const QImage image = bar.grab().toImage();
        // Compares two truth values: for the raised and lowered styles it asks only that the
        // corner is not black, whatever shade the edge has.
        EXPECT_EQ(image.pixelColor(c.corner) == QColor(Qt::black), c.black);
        // With no frame the bar itself starts at the corner, and at 60 % it covers column 0, so
        // the background must not show there.
        if (c.style == TProgress::bsNone) {
            EXPECT_NE(image.pixelColor(c.corner), Qt::white);
        }
        SaveScreenshot(bar, QStringLiteral("progress-bar-border-") + QLatin1String(c.name));
    }
}

}  // namespace
}  // namespace pallix::applets
