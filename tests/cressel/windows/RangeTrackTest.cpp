// The range slider: the rules that keep its two values apart and inside the scale, dragging
// its thumbs, a control too short for a track, and where its paint puts the thumbs.
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "applets/common/ui/RangeTrack.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::CountPixels;
using pallix::test::SaveScreenshot;

// The change events as "A50 B40", in the order they were raised.
class Recorder {
  public:
    // The handlers hold a pointer to this recorder, so it must live as long as the track goes on
    // changing. The tests declare it after the track and change nothing once it is gone.
    explicit Recorder(TRangeTrack& track) : track_(track) {
        track.onChangedValueA = [this](QObject* sender, int value) { Add(sender, 'A', value); };
        track.onChangedValueB = [this](QObject* sender, int value) { Add(sender, 'B', value); };
    }
    std::string Take() {
        std::string all = events_;
        events_.clear();
        return all;
    }

  private:
    // Both handlers end here, the letter telling which thumb spoke. The space comes before every
    // event but the first, so A 30 followed by B 20 reads "A30 B20" with nothing trailing.
    void Add(QObject* sender, char thumb, int value) {
        EXPECT_EQ(sender, &track_);
        if (!events_.empty()) events_ += ' ';
        events_ += thumb + std::to_string(value);
    }
    TRangeTrack& track_;
    std::string events_;
};

using Step = std::function<void(TRangeTrack&)>;

// One control, one action and the state it must end in. The setup may be left empty, since the
// test looks before calling it; the act is called unasked and must hold a function.
struct RuleCase {
    const char* what;
    Step setup;  // its events are not recorded
    Step act;
    int valueA, valueB, minSeparation, minimum, maximum;
    // An empty string is a check of its own: nothing may be raised. Only a null pointer skips the
    // comparison.
    const char* events;  // nullptr: not checked
};

// A new control holds 0..100 with A at 75 and B at 25, no separation, no bump.
const std::vector<RuleCase> kRuleCases = {
    {"A asked too near B stays the separation above it; the event tells what was asked",
     [](TRangeTrack& t) { t.SetMinSeparation(10); }, [](TRangeTrack& t) { t.SetValueA(30); }, 35,
     25, 10, 0, 100, "A30"},
    {"B asked too near A stays the separation below it",
     [](TRangeTrack& t) { t.SetMinSeparation(10); }, [](TRangeTrack& t) { t.SetValueB(70); }, 75,
     65, 10, 0, 100, "B70"},
    {"without separation A may meet B but not pass it",
     {},
     [](TRangeTrack& t) {
         // The first step lands on B exactly and is taken as it is, since the separation is 0. The
         // second asks for 20, below B, and stays at 25, though its event still says 20.
         t.SetValueA(25);
         t.SetValueA(20);
     },
     25,
     25,
     0,
     0,
     100,
     "A25 A20"},
    {"with bump, A moved down pushes B along",
     [](TRangeTrack& t) {
         // A at 30 would stand only 5 above B at 25, so B moves to 30 - 10 = 20. The pushed thumb
         // reports before the one that was set.
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetValueA(30); }, 30, 20, 10, 0, 100, "B20 A30"},
    {"with bump, A pushes B down to the minimum itself",
     [](TRangeTrack& t) {
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetValueA(10); }, 10, 0, 10, 0, 100, "B0 A10"},
    {"with bump, A stops where B would be pushed below the minimum",
     [](TRangeTrack& t) {
         // B would have to go to 5 - 10 = -5. The push is dropped as a whole: B keeps 25 and A
         // stops at 25 + 10 = 35, as it would without bump.
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetValueA(5); }, 35, 25, 10, 0, 100, "A5"},
    {"with bump, B moved up pushes A along",
     [](TRangeTrack& t) {
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetValueB(80); }, 90, 80, 10, 0, 100, "A90 B80"},
    {"with bump, B pushes A up to the maximum itself",
     [](TRangeTrack& t) {
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetValueB(90); }, 100, 90, 10, 0, 100, "A100 B90"},
    {"with bump, B stops where A would be pushed above the maximum",
     [](TRangeTrack& t) {
         // A would need 95 + 10 = 105, so it stays at 75 and B stops at 75 - 10 = 65.
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetValueB(95); }, 75, 65, 10, 0, 100, "B95"},
    {"values outside the scale change nothing and raise nothing",
     {},
     [](TRangeTrack& t) {
         // Each value is one step off the scale of 0 to 100. Unlike a request too near the other
         // thumb, which is moved and reported, these are dropped without an event.
         t.SetValueA(101);
         t.SetValueA(-1);
         t.SetValueB(101);
         t.SetValueB(-1);
     },
     75,
     25,
     0,
     0,
     100,
     ""},
    {"a separation of 0 or of the whole scale is refused",
     [](TRangeTrack& t) { t.SetMinSeparation(10); },
     [](TRangeTrack& t) {
         t.SetMinSeparation(0);
         t.SetMinSeparation(100);
         t.SetMinSeparation(-5);
     },
     75, 25, 10, 0, 100, ""},
    {"a separation wider than the values' gap moves B down",
     [](TRangeTrack& t) {
         t.SetValueA(50);
         t.SetValueB(45);
     },
     [](TRangeTrack& t) { t.SetMinSeparation(20); }, 50, 30, 20, 0, 100, "B30"},
    {"... or A up when B is near the minimum",
     [](TRangeTrack& t) {
         // B goes down first, because A could not pass it at 25 to reach 15. Moving B down again
         // would need 15 - 20 = -5, so A rises to 10 + 20 = 30 instead.
         t.SetValueB(10);
         t.SetValueA(15);
     },
     [](TRangeTrack& t) { t.SetMinSeparation(20); }, 30, 10, 20, 0, 100, "A30"},
    {"... or centres both when neither end has room",
     [](TRangeTrack& t) {
         // With the scale cut to 0..30 the values are 26 and 25. A above B would need 25 + 26 =
         // 51, and B below A would land on 26 - 26 = 0, the minimum itself, which does not count
         // as room here. The spare 30 - 26 = 4 is shared, 2 at each end, giving 2 and 28.
         t.SetMaximum(30);
         t.SetValueA(26);
     },
     [](TRangeTrack& t) { t.SetMinSeparation(26); }, 28, 2, 26, 0, 30, "A28 B2"},
    {"raising the minimum past B lifts B",
     {},
     [](TRangeTrack& t) { t.SetMinimum(30); },
     75,
     30,
     0,
     30,
     100,
     "B30"},
    {"lowering the maximum past A lowers A",
     {},
     [](TRangeTrack& t) { t.SetMaximum(60); },
     60,
     25,
     0,
     0,
     60,
     "A60"},
    {"a minimum raised past both values brings both into the scale, apart",
     [](TRangeTrack& t) { t.SetMinSeparation(10); }, [](TRangeTrack& t) { t.SetMinimum(90); }, 100,
     90, 10, 90, 100, "A90 B90 B90 A100"},
    {"a maximum lowered past both values brings both into the scale, apart",
     [](TRangeTrack& t) { t.SetMinSeparation(10); }, [](TRangeTrack& t) { t.SetMaximum(10); }, 10,
     0, 10, 0, 10, "A10 B10 A10 B0"},
    {"with bump, a raised minimum pushes A up by itself",
     [](TRangeTrack& t) {
         // A and B both lie below 90. A is lifted to 90 first, then B lifted to 90 pushes A on to
         // 100, which reports before B. The case without bump ends at the same values by a longer
         // chain of events.
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     [](TRangeTrack& t) { t.SetMinimum(90); }, 100, 90, 10, 90, 100, "A90 A100 B90"},
    {"a minimum not below the maximum, or a maximum not above the minimum, is refused",
     {},
     [](TRangeTrack& t) {
         // Each bound is set equal to the other one, the nearest value that must be refused. The
         // second call still meets the old minimum of 0, as the first changed nothing.
         t.SetMinimum(100);
         t.SetMaximum(0);
     },
     75,
     25,
     0,
     0,
     100,
     ""},
    {"the temperature limits of the launch dialog, set in the order of its form",
     {},
     [](TRangeTrack& t) {
         // The minimum has to come first: -16 is not above the starting minimum of 0 and would be
         // refused as a maximum. Bump is on before the values are set, so A can go down to -100
         // and push B ahead of it before B gets its own value.
         t.SetMinimum(-251);
         t.SetMaximum(-16);
         t.SetMinSeparation(1);
         t.SetAllowBump(true);
         t.SetValueA(-100);
         t.SetValueB(-200);
     },
     -100,
     -200,
     1,
     -251,
     -16,
     nullptr},
};

TEST(RangeTrackTest, ValueRulesKeepTheSeparationAndTheScale) {
    for (const RuleCase& c : kRuleCases) {
        SCOPED_TRACE(c.what);
        TRangeTrack track;
        Recorder events(track);
        if (c.setup) c.setup(track);
        // The recorder already listened during the setup; this drops what it heard, so that only
        // the act's events remain.
        events.Take();
        c.act(track);
        EXPECT_EQ(track.ValueA(), c.valueA);
        EXPECT_EQ(track.ValueB(), c.valueB);
        EXPECT_EQ(track.MinSeparation(), c.minSeparation);
        EXPECT_EQ(track.Minimum(), c.minimum);
        EXPECT_EQ(track.Maximum(), c.maximum);
        if (c.events) {
            EXPECT_EQ(events.Take(), c.events);
        }
        // The thumbs show the stored values on the scale's ends.
        EXPECT_EQ(track.PositionA(),
                  std::clamp(track.ValToPos(track.ValueA()), track.MaxPos(), track.MinPos()));
        // The new control is vertical, where the maximum lies at the smaller pixel, so MaxPos is
        // the lower bound and MinPos the upper. std::clamp needs them in that order.
        EXPECT_EQ(track.PositionB(),
                  std::clamp(track.ValToPos(track.ValueB()), track.MaxPos(), track.MinPos()));
    }
}

// While captions are shown they are the digits of the values, and a text set by hand does not
// last. While they are hidden, value changes leave them alone and a text set by hand stays until
// captions are shown again.
TEST(RangeTrackTest, CaptionsFollowTheValuesOnlyWhileShown) {
    TRangeTrack track;
    EXPECT_EQ(track.CaptionTextA(), "75");
    EXPECT_EQ(track.CaptionTextB(), "25");
    track.SetCaptionTextA(QStringLiteral("high"));
    EXPECT_EQ(track.CaptionTextA(), "75");

    Recorder events(track);
    track.SetShowCaption(false);
    EXPECT_EQ(track.CaptionTextA(), "");
    EXPECT_EQ(track.CaptionTextB(), "");
    track.SetValueA(60);
    EXPECT_EQ(track.CaptionTextA(), "");
    track.SetCaptionTextB(QStringLiteral("low"));
    EXPECT_EQ(track.CaptionTextB(), "low");
    events.Take();

    track.SetShowCaption(true);
    EXPECT_EQ(track.CaptionTextA(), "60");
    EXPECT_EQ(track.CaptionTextB(), "25");
    // Showing the captions raises both change events, though neither value has changed.
    EXPECT_EQ(events.Take(), "A60 B25");

    // A form that stores "no caption" before the values ends with none.
    TRangeTrack loaded;
    loaded.SetShowCaption(false);
    loaded.SetValueA(80);
    loaded.SetValueB(10);
    EXPECT_EQ(loaded.CaptionTextA(), "");
    EXPECT_EQ(loaded.CaptionTextB(), "");

    track.SetVersion(QStringLiteral("2.00.00"));
    EXPECT_EQ(track.Version(), "1.03.00");
}

TEST(RangeTrackTest, ANewControlIsAVerticalSliderOfTheDeclaredSize) {
    TRangeTrack track;
    EXPECT_EQ(track.size(), QSize(24, 150));
    EXPECT_EQ(track.Orientation(), rtoVertical);
    // The minimum lies at the bottom, the thumbs' extent plus 5 pixels from either end.
    EXPECT_EQ(track.MinPos(), 129);
    // A thumb extent of 16 and 5 pixels make 21, so the ends lie at 21 and 150 - 21 = 129, 108
    // pixels apart.
    EXPECT_EQ(track.MaxPos(), 21);
    EXPECT_EQ(track.focusPolicy(), Qt::NoFocus);

    track.SetOrientation(rtoHorizontal);
    // Turning the control swaps its width and height. Along the new axis the thumb measures 20, so
    // the ends lie at 25 and 150 - 25 = 125, now with the minimum at the smaller pixel. That
    // leaves exactly one pixel for each of the 100 steps.
    EXPECT_EQ(track.size(), QSize(150, 24));
    EXPECT_EQ(track.MinPos(), 25);
    EXPECT_EQ(track.MaxPos(), 125);
    EXPECT_EQ(track.PositionA(), 100);
    EXPECT_EQ(track.PositionB(), 50);
}

// One press, a path of moves and a release. The path must hold at least one point, since the
// button is released at its last one.
struct DragCase {
    const char* what;
    TrtOrientation orientation;
    Step setup;
    Qt::MouseButton button;
    QPoint press;
    std::vector<QPoint> moves;
    int valueA, valueB;
    // A move that drags a thumb reports it twice, first with the value the pointer asks for and
    // then with the value it was given, which differ when the other thumb stands in the way.
    const char* events;
};

// Vertical, 24 x 150: values 0..100 over pixels 129 up to 21; thumb A (75) covers rows
// 32..47, thumb B (25) rows 102..117; a dragged thumb's position is the pointer's row
// plus (A) or minus (B) half its height, 8.
// Horizontal, 150 x 24: value = pixel - 25; thumb A (75) covers columns 100..119, thumb B
// (25) columns 30..49; the position is the pointer's column minus (A) or plus (B) 10.
const std::vector<DragCase> kDragCases = {
    {"A dragged up to 50",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 40},
     {{12, 67}},
     50,
     25,
     "A50 A50"},
    {"A dragged past the top stops at the maximum",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 40},
     {{12, 0}},
     100,
     25,
     "A100 A100"},
    {"A dragged into B stays on B, after reporting where it was asked to go",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 47},
     {{12, 110}},
     25,
     25,
     "A10 A25"},
    {"A dragged in steps",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 32},
     {{12, 67}, {12, 44}},
     71,
     25,
     "A50 A50 A71 A71"},
    {"B dragged up to 40",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 110},
     {{12, 93}},
     75,
     40,
     "B40 B40"},
    {"B dragged past the bottom stops at the minimum",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 110},
     {{12, 149}},
     75,
     0,
     "B0 B0"},
    {"B dragged into A with bump pushes A",
     rtoVertical,
     [](TRangeTrack& t) {
         // The pointer at row 50 puts B at 50 - 8 = 42, which is (129 - 42) x 100 / 108 = 80.5 and
         // is cut to 80. With a separation of 10, A has to go to 90.
         t.SetMinSeparation(10);
         t.SetAllowBump(true);
     },
     Qt::LeftButton,
     {12, 110},
     {{12, 50}},
     90,
     80,
     "A90 B80 B80"},
    {"the right button drags nothing",
     rtoVertical,
     {},
     Qt::RightButton,
     {12, 40},
     {{12, 67}},
     75,
     25,
     ""},
    {"a press beside the thumbs drags nothing",
     rtoVertical,
     {},
     Qt::LeftButton,
     {12, 75},
     {{12, 67}},
     75,
     25,
     ""},
    {"horizontal A dragged left to 60",
     rtoHorizontal,
     {},
     Qt::LeftButton,
     {110, 12},
     {{95, 12}},
     60,
     25,
     "A60 A60"},
    {"horizontal A dragged past the right end",
     rtoHorizontal,
     {},
     Qt::LeftButton,
     {119, 12},
     {{149, 12}},
     100,
     25,
     "A100 A100"},
    {"horizontal B dragged right to 40",
     rtoHorizontal,
     {},
     Qt::LeftButton,
     {40, 12},
     {{55, 12}},
     75,
     40,
     "B40 B40"},
    {"horizontal B dragged past the left end",
     rtoHorizontal,
     {},
     Qt::LeftButton,
     {30, 12},
     {{0, 12}},
     75,
     0,
     "B0 B0"},
};

// Sends mouse events through the shown control. A pixel between two values gives the lower one: B
// dragged to row 93 has its position at 93 - 8 = 85, and 44 x 100 / 108 = 40.7 becomes 40, not 41.
TEST(RangeTrackTest, DraggingAThumbSetsItsValueInWholeSteps) {
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.what);
        TRangeTrack track;
        track.SetOrientation(c.orientation);
        if (c.setup) c.setup(track);
        track.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&track));
        Recorder events(track);

        QTest::mousePress(&track, c.button, Qt::NoModifier, c.press);
        for (const QPoint& p : c.moves) QTest::mouseMove(&track, p);
        // The release comes at the last point of the path and must add no event of its own.
        QTest::mouseRelease(&track, c.button, Qt::NoModifier, c.moves.back());
        EXPECT_EQ(track.ValueA(), c.valueA);
        EXPECT_EQ(track.ValueB(), c.valueB);
        EXPECT_EQ(events.Take(), c.events);
        // The thumb sits where its value puts it.
        EXPECT_EQ(track.PositionA(), track.ValToPos(c.valueA));
        // The thumb rests where its whole value lies, not under the pointer: a value of 40 sits at
        // 129 - 43 = 86, one pixel from the 85 the pointer asked for.
        EXPECT_EQ(track.PositionB(), track.ValToPos(c.valueB));

        // The release ended the drag.
        EXPECT_FALSE(track.DraggingA());
        EXPECT_FALSE(track.DraggingB());
        // Hands the control a move directly, with the left button named as held. With no drag
        // under way it must change nothing, even at the spot where the drag began.
        track.MouseMove(Qt::LeftButton, c.press.x(), c.press.y());
        EXPECT_EQ(events.Take(), "");
    }
}

// Without room for a track a pointer position stands for no value, so dragging must leave both
// values alone and raise nothing. At a height of 30 the minimum's end lies at 30 - 21 = 9 and the
// maximum's at 21, the wrong way round.
TEST(RangeTrackTest, AControlTooShortForATrackKeepsItsValuesWhenDragged) {
    struct Case {
        TrtOrientation orientation;
        QSize size;
    };
    // Along the axis 2 x (thumb extent + 5) pixels put both ends on one pixel; fewer swap them.
    const Case cases[] = {{rtoVertical, {24, 42}},   {rtoVertical, {24, 30}},
                          {rtoVertical, {24, 4}},    {rtoHorizontal, {50, 24}},
                          {rtoHorizontal, {33, 24}}, {rtoHorizontal, {3, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()));
        TRangeTrack track;
        track.SetOrientation(c.orientation);
        track.resize(c.size);
        track.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&track));
        Recorder events(track);

        // Both rectangles are read before the first drag. B's is still right in its turn only
        // because dragging A moves nothing.
        for (const TRect& thumb : {track.ThumbRectA(), track.ThumbRectB()}) {
            // A TRect ends one past its last pixel, while a QRect built from two points includes
            // both, hence the 1 taken off.
            const QPoint centre =
                QRect(QPoint(thumb.Left, thumb.Top), QPoint(thumb.Right - 1, thumb.Bottom - 1))
                    .center();
            const QPoint grip(std::clamp(centre.x(), 0, c.size.width() - 1),
                              std::clamp(centre.y(), 0, c.size.height() - 1));
            QTest::mousePress(&track, Qt::LeftButton, Qt::NoModifier, grip);
            for (int x = 0; x < c.size.width(); x += 3)
                for (int y = 0; y < c.size.height(); y += 3) QTest::mouseMove(&track, {x, y});
            QTest::mouseRelease(&track, Qt::LeftButton, Qt::NoModifier, grip);
        }
        EXPECT_EQ(track.ValueA(), 75);
        EXPECT_EQ(track.ValueB(), 25);
        EXPECT_EQ(events.Take(), "");

        // The values still follow their rules, and the thumbs stay between the ends.
        track.SetValueA(60);
        EXPECT_EQ(track.ValueA(), 60);
        // The ends may be swapped, so the smaller pixel is looked up and not taken to be either
        // one.
        const int low = std::min(track.MinPos(), track.MaxPos());
        const int high = std::max(track.MinPos(), track.MaxPos());
        EXPECT_GE(track.PositionA(), low);
        EXPECT_LE(track.PositionA(), high);
        EXPECT_GE(track.PositionB(), low);
        EXPECT_LE(track.PositionB(), high);
        // With both ends on one pixel there is no length to divide by, and the minimum's own
        // position must still read as the minimum.
        EXPECT_EQ(track.PosToVal(track.MinPos()), 0);
        EXPECT_FALSE(track.grab().isNull());
    }
}

QImage Grab(TRangeTrack& track) { return track.grab().toImage(); }

// A slider whose thumbs and highlight are told apart by colour.
void Colour(TRangeTrack& track) {
    // Caption text would cover part of the thumbs and spoil the exact pixel counts.
    track.SetShowCaption(false);
    track.SetThumbColorA(Qt::red);
    track.SetThumbColorB(Qt::blue);
    track.SetHiliteColor(Qt::green);
}

TEST(RangeTrackTest, APaintPutsTheThumbsWhereTheirValuesSay) {
    TRangeTrack track;
    Colour(track);
    track.SetValueA(80);
    track.SetValueB(20);
    QImage image = Grab(track);
    ASSERT_EQ(image.size(), QSize(24, 150));
    // 80 lies at pixel 129 - 86 = 43, thumb A above it (rows 27..42); 20 at 129 - 21 = 108,
    // thumb B below it (rows 108..123); inside their one-pixel frames only their colour.
    EXPECT_EQ(CountPixels(image, QRect(3, 28, 18, 14), Qt::red), 18 * 14);
    // The same count over the whole image shows that no red lies anywhere but in that rectangle.
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::red), 18 * 14);
    EXPECT_EQ(CountPixels(image, QRect(3, 109, 18, 14), Qt::blue), 18 * 14);
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::blue), 18 * 14);
    // The frames are raised: dark on the right and bottom.
    EXPECT_EQ(image.pixel(21, 35), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 42), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 35), track.palette().color(QPalette::Light).rgb());
    // The stretch between the thumbs, six pixels wide, rows 43..107.
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::green), 6 * 65);
    EXPECT_EQ(CountPixels(image, QRect(9, 43, 6, 65), Qt::green), 6 * 65);
    // The track's sunken frame: dark on the left and along the bottom (the minimum's end).
    EXPECT_EQ(image.pixel(9, 25), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(11, 129), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(14, 25), track.palette().color(QPalette::Light).rgb());

    // The launch dialog's temperature scale: its minimum at the bottom, its maximum on top.
    track.SetMinimum(-251);
    track.SetMaximum(-16);
    track.SetValueA(-16);
    track.SetValueB(-251);
    image = Grab(track);
    // At the ends of the scale the thumbs lie beyond the track: A on rows 5 to 20, above pixel 21,
    // and B on rows 129 to 144. The checked rectangles leave out the one-pixel frame.
    EXPECT_EQ(CountPixels(image, QRect(3, 6, 18, 14), Qt::red), 18 * 14);
    EXPECT_EQ(CountPixels(image, QRect(3, 130, 18, 14), Qt::blue), 18 * 14);

    // A resize puts the thumbs where the new length puts their values.
    track.SetValueB(-200);
    track.SetValueA(-100);
    track.resize(24, 250);
    // -100 lies at 229 + 151 x (-208) / 235 = 96, -200 at 229 - 45 = 184.
    image = Grab(track);
    EXPECT_EQ(CountPixels(image, QRect(3, 81, 18, 14), Qt::red), 18 * 14);
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::red), 18 * 14);
    EXPECT_EQ(CountPixels(image, QRect(3, 185, 18, 14), Qt::blue), 18 * 14);
}

TEST(RangeTrackTest, AHorizontalPaintPutsAOnTheRightOfItsPosition) {
    TRangeTrack track;
    track.SetOrientation(rtoHorizontal);
    Colour(track);
    track.SetValueA(60);
    track.SetValueB(30);
    const QImage image = Grab(track);
    ASSERT_EQ(image.size(), QSize(150, 24));
    // 60 at pixel 85: thumb A on columns 85..104; 30 at 55: thumb B on 35..54.
    EXPECT_EQ(CountPixels(image, QRect(86, 5, 18, 14), Qt::red), 18 * 14);
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::red), 18 * 14);
    EXPECT_EQ(CountPixels(image, QRect(36, 5, 18, 14), Qt::blue), 18 * 14);
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::blue), 18 * 14);
    // Between the thumbs lie columns 55 to 84. The highlight leaves out the first and the last of
    // them, so 28 are green, where the vertical one fills its whole stretch.
    EXPECT_EQ(CountPixels(image, image.rect(), Qt::green), 28 * 6);
    EXPECT_EQ(CountPixels(image, QRect(56, 9, 28, 6), Qt::green), 28 * 6);
}

TEST(RangeTrackTest, TheTrackShowsTheChosenStretchAndTheUpperValuesShade) {
    TRangeTrack track;
    Colour(track);
    track.SetHiliteBetwenThumbs(false);
    // No stretch chosen: nothing highlighted.
    EXPECT_EQ(CountPixels(Grab(track), track.rect(), Qt::green), 0);
    // With the highlight between the thumbs switched off, this pair chooses the stretch that is
    // highlighted.
    track.SetSelStart(40);
    track.SetSelEnd(60);
    // 40 lies at pixel 86, 60 at 65.
    EXPECT_EQ(CountPixels(Grab(track), QRect(9, 65, 6, 21), Qt::green), 6 * 21);
    EXPECT_EQ(CountPixels(Grab(track), track.rect(), Qt::green), 6 * 21);
    track.SetSelEnd(40);
    EXPECT_EQ(CountPixels(Grab(track), track.rect(), Qt::green), 0);

    // The shade: black with A at the minimum, the track colour with A at the maximum.
    const QColor shade(200, 100, 50);
    track.SetTrackColor(shade);
    // The frame is drawn on the track's own outer columns, 9 and 14, and would break the counts
    // over its full width.
    track.SetTrackBorder(false);
    track.SetTrackPositionColor(true);
    // B goes down first, because without bump A would stop on it.
    track.SetValueB(0);
    track.SetValueA(0);
    // Thumb A now covers rows 113..128 of the track.
    EXPECT_EQ(CountPixels(Grab(track), QRect(9, 21, 6, 92), Qt::black), 6 * 92);
    track.SetValueA(100);
    EXPECT_EQ(CountPixels(Grab(track), QRect(9, 21, 6, 92), shade), 6 * 92);
    // Half way the shade is half the colour, above thumb A's rows 59..74.
    track.SetValueA(50);
    EXPECT_EQ(CountPixels(Grab(track), QRect(9, 21, 6, 38), QColor(100, 50, 25)), 6 * 38);
}

TEST(RangeTrackTest, CaptionsAreWrittenInsideTheirThumbs) {
    TRangeTrack track;
    track.SetCaptionColor(Qt::red);
    const QImage shown = Grab(track);
    // The shape of the digits depends on the font, so it is enough that some of their colour shows
    // inside each frame.
    EXPECT_GT(CountPixels(shown, QRect(3, 33, 18, 14), Qt::red), 0);
    EXPECT_GT(CountPixels(shown, QRect(3, 103, 18, 14), Qt::red), 0);
    track.SetShowCaption(false);
    EXPECT_EQ(CountPixels(Grab(track), track.rect(), Qt::red), 0);
}

TEST(RangeTrackTest, Screenshots) {
    // As the launch dialog places it for the temperature limits.
    TRangeTrack vertical;
    vertical.resize(33, 150);
    // The limits go in before the values, the minimum first, since -16 is no legal maximum while
    // the minimum is 0.
    vertical.SetMinimum(-251);
    vertical.SetMaximum(-16);
    vertical.SetMinSeparation(1);
    vertical.SetAllowBump(true);
    vertical.SetValueA(-100);
    vertical.SetValueB(-200);
    vertical.SetThumbWidth(25);
    vertical.SetThumbHeight(12);
    vertical.SetTrackColor(Qt::red);
    vertical.SetHiliteColor(Qt::green);
    const QColor face = vertical.palette().color(QPalette::Button);
    vertical.SetBackColor(face);
    vertical.SetThumbColorA(face);
    vertical.SetThumbColorB(face);
    vertical.SetShowCaption(false);
    EXPECT_EQ(vertical.ThumbWidth(), 25);
    SaveScreenshot(vertical, QStringLiteral("range-track-vertical"));

    TRangeTrack horizontal;
    horizontal.SetOrientation(rtoHorizontal);
    // Turning swaps width and height, so the size is set after it.
    horizontal.resize(240, 30);
    horizontal.SetThumbWidth(30);
    horizontal.SetValueA(60);
    horizontal.SetValueB(30);
    horizontal.SetCaptionBold(true);
    horizontal.SetBackBorder(true);
    SaveScreenshot(horizontal, QStringLiteral("range-track-horizontal"));
}

}  // namespace
}  // namespace pallix::applets
