/*
 * Draws panes on a white off-screen image and judges them by the pixels they leave. A pane takes
 * its painter through SetDC, a drawing test selects a pen and brush where colour matters, draws,
 * gives them back, and ends the painting before it reads the image. Rectangles are given as top,
 * left, bottom, right, while points go x first, so the two orders are easy to mix up. The
 * remaining tests ask a pane directly about hits, fonts, text sizes and the space a border takes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "graph/LGPane.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::Canvas;

// Rasterisers differ by a pixel at a slanted edge; a marker is where it belongs when each
// edge of its ink is.
void ExpectWithinAPixel(const QRect& ink, const QRect& box, int shape) {
    // QRect counts its right and bottom edges as the last pixels inside. A blank canvas fails here
    // too: an empty box runs from 0 to -1, far from the boxes around 50 that the tests expect.
    EXPECT_NEAR(ink.left(), box.left(), 1) << "shape " << shape;
    EXPECT_NEAR(ink.top(), box.top(), 1) << "shape " << shape;
    EXPECT_NEAR(ink.right(), box.right(), 1) << "shape " << shape;
    EXPECT_NEAR(ink.bottom(), box.bottom(), 1) << "shape " << shape;
}

TEST(Pane, HitTestIsInclusiveAndNeverHitsAReversedRectangle) {
    LGPane pane;
    // Rows 10 to 30 and columns 20 to 60, so (60, 30) is the last pixel that hits, and x = 61 or y
    // = 9 misses by one.
    pane.SetRect({10, 20, 30, 60});
    EXPECT_TRUE(pane.HitTest(20, 10));
    EXPECT_TRUE(pane.HitTest(60, 30));
    EXPECT_FALSE(pane.HitTest(61, 30));
    EXPECT_FALSE(pane.HitTest(40, 9));
    pane.SetRect({30, 20, 10, 60});  // printed upward
    // One point well inside the span and two of its corners, which would hit if the edges were
    // sorted first.
    for (const auto& [x, y] : {std::pair{40, 20}, {20, 30}, {60, 10}})
        EXPECT_FALSE(pane.HitTest(x, y)) << x << "," << y;
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
}

TEST(Pane, TakesTheDefaultFontOnceUnlessPrinting) {
    Canvas canvas;
    LGPane pane;
    pane.SetDC(&canvas.painter);
    EXPECT_TRUE(pane.IsFontSet());
    // Nine points at the image's 96 dots an inch.
    EXPECT_EQ(pane.GetFont().pixelSize(), 12);
    EXPECT_TRUE(pane.GetFont().bold());

    LGPane printed;
    // Printing has to be set before the painter is handed over, because SetDC is where the default
    // font is taken.
    printed.SetPrinting(true);
    printed.SetDC(&canvas.painter);
    EXPECT_FALSE(printed.IsFontSet());

    // A font the user chose stays through later paints.
    QFont chosen(QStringLiteral("Arial"));
    chosen.setPixelSize(30);
    pane.SetFont(chosen);
    pane.SetDC(&canvas.painter);
    EXPECT_EQ(pane.GetFont().pixelSize(), 30);
}

TEST(Pane, AnEmptyTextMeasuresAsOneLetter) {
    Canvas canvas;
    LGPane pane;
    pane.SetDC(&canvas.painter);
    EXPECT_EQ(pane.GetTextWidth(""), pane.GetTextWidth("A"));
    EXPECT_GT(pane.GetTextWidth("Temperature"), pane.GetTextWidth("A"));
    EXPECT_GT(pane.GetTextHeight(""), 0);
    // Without a painter there is nothing to measure with, and the width is 0 instead of the
    // one-letter minimum.
    LGPane unbound;
    EXPECT_EQ(unbound.GetTextWidth("A"), 0);
}

TEST(Pane, TextIsCentredInItsRectangleInThePenColour) {
    Canvas canvas(300, 300);
    LGPane pane;
    pane.SetDC(&canvas.painter);
    canvas.painter.setPen(QColor(0xC0, 0, 0));
    // Columns 50 to 250 and rows 100 to 200, which puts the centre at (150, 150).
    const LGRect rect{100, 50, 200, 250};
    pane.DrawTextCentered("Centred", rect);
    const QRect ink = canvas.Inked();
    ASSERT_FALSE(ink.isEmpty());
    // Within a couple of pixels of the rectangle's centre, both ways.
    EXPECT_NEAR(ink.center().x(), 150, 3);
    EXPECT_NEAR(ink.center().y(), 150, 4);
    EXPECT_GT(ink.width(), ink.height());
    // Smoothed glyph edges blend the pen with the white ground, so one pixel of the exact colour
    // is enough.
    bool red = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            red |= canvas.image.pixel(x, y) == qRgb(0xC0, 0, 0);
    EXPECT_TRUE(red);
}

TEST(Pane, VerticalTextReadsUpOrDownInsideItsColumn) {
    for (const bool outside : {false, true}) {
        Canvas canvas(300, 300);
        LGPane pane;
        pane.SetDC(&canvas.painter);
        // A column 20 wide and 260 high, centred on (150, 150). Text laid out horizontally would
        // fail the height check below.
        const LGRect column{20, 140, 280, 160};
        if (outside)
            pane.DrawTextVerticalOutside("Relative Humidity", column);
        else
            pane.DrawTextVertical("Relative Humidity", column);
        const QRect ink = canvas.Inked();
        ASSERT_FALSE(ink.isEmpty()) << outside;
        EXPECT_GT(ink.height(), ink.width() * 3) << outside;
        EXPECT_NEAR(ink.center().x(), 150, 4) << outside;
        EXPECT_NEAR(ink.center().y(), 150, 3) << outside;
    }
}

// An arrow starts at its point and reaches twice its size away: size 3 pointing right covers x
// from 50 to 56. Bar and dot get size 9, which would span 41 to 59 if it counted, yet keep their
// small boxes.
TEST(Pane, MarkersCoverTheirBoxAndTheFixedOnesIgnoreTheSize) {
    struct Case {
        int shape;
        int size;
        QRect box;
    };
    // Centre (50, 50); the box runs from centre - s to centre + s.
    const Case cases[] = {
        {kShapeSquare, 3, QRect(QPoint(47, 47), QPoint(50 + 3, 50 + 3))},
        {kShapeHollowSquare, 5, QRect(QPoint(45, 45), QPoint(55, 55))},
        {kShapeDiamond, 4, QRect(QPoint(46, 46), QPoint(54, 54))},
        {kShapeUprightCross, 4, QRect(QPoint(46, 46), QPoint(54, 54))},
        {kShapeArrowRight, 3, QRect(QPoint(50, 47), QPoint(56, 53))},
        {kShapeArrowUp, 3, QRect(QPoint(47, 44), QPoint(53, 50))},
        {kShapeBar, 9, QRect(QPoint(49, 46), QPoint(51, 54))},
        {kShapeDot, 9, QRect(QPoint(49, 49), QPoint(51, 51))},
    };
    for (const Case& c : cases) {
        // A fresh canvas for each case, so the ink measured belongs to one marker.
        Canvas canvas(100, 100);
        LGPane pane;
        pane.SetRect({0, 0, 100, 100});
        pane.SetDC(&canvas.painter);
        pane.SelectPenAndBrush({0, 0, 0xFFFF});
        pane.DrawPointShape(50, 50, c.shape, c.size);
        pane.RestorePenAndBrush();
        ExpectWithinAPixel(canvas.Inked(), c.box, c.shape);
    }
    for (const int shape : {19, -1, 100}) {
        Canvas canvas(100, 100);
        LGPane pane;
        pane.SetDC(&canvas.painter);
        pane.DrawPointShape(50, 50, shape, 3);
        EXPECT_TRUE(canvas.Inked().isEmpty()) << shape;
    }
}

TEST(Pane, HollowMarkersAreWhiteInsideAndSolidOnesTakeTheBrush) {
    Canvas canvas(100, 100);
    LGPane pane;
    pane.SetRect({0, 0, 100, 100});
    pane.SetDC(&canvas.painter);
    pane.SelectPenAndBrush({0xFFFF, 0, 0});
    pane.DrawPointShape(25, 50, kShapeSquare, 5);
    pane.DrawPointShape(75, 50, kShapeHollowSquare, 5);
    pane.RestorePenAndBrush();
    canvas.painter.end();
    EXPECT_EQ(canvas.image.pixel(25, 50), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.image.pixel(75, 50), qRgb(255, 255, 255));
    // The hollow square spans 75 - 5 to 75 + 5, so x = 70 lies on its outline, which takes the
    // pen's colour.
    EXPECT_EQ(canvas.image.pixel(70, 50), qRgb(255, 0, 0));
}

// The unflipped arrow would cover rows 44 to 50; mirrored about its point at y = 50 it covers 50
// to 56.
TEST(Pane, AReversedRectangleFlipsTheMarkers) {
    Canvas canvas(100, 100);
    LGPane pane;
    pane.SetRect({100, 0, 0, 100});  // y runs upward
    pane.SetDC(&canvas.painter);
    pane.SelectPenAndBrush({0, 0, 0});
    pane.DrawPointShape(50, 50, kShapeArrowUp, 3);
    pane.RestorePenAndBrush();
    // "Up" in a layout that runs upward points down the image.
    ExpectWithinAPixel(canvas.Inked(), QRect(QPoint(47, 50), QPoint(53, 56)), kShapeArrowUp);
}

TEST(Pane, PensAndBrushesAreGivenBackAndThePenColourReadsInHighBytes) {
    Canvas canvas;
    LGPane pane;
    pane.SetColor({0x7F00, 0, 0xFFFF});
    pane.SetDC(&canvas.painter);
    const QPen before = canvas.painter.pen();
    const QBrush brushBefore = canvas.painter.brush();
    pane.SelectPenAndBrush({0x1234, 0x8000, 0xFFFF});
    // Only the high byte of each channel survives, so 0x1234 reads back as 0x1200 and 0xFFFF as
    // 0xFF00.
    EXPECT_EQ(pane.GetPenColor(), (LGColor{0x1200, 0x8000, 0xFF00}));
    pane.RestorePenAndBrush();
    EXPECT_EQ(canvas.painter.pen(), before);
    EXPECT_EQ(canvas.painter.brush(), brushBefore);
    // The wide pen takes the pane's own colour from SetColor, and RestorePen is its counterpart.
    pane.SelectWidePen(3);
    EXPECT_EQ(canvas.painter.pen().width(), 3);
    EXPECT_EQ(pane.GetPenColor(), (LGColor{0x7F00, 0, 0xFF00}));
    pane.RestorePen();
    EXPECT_EQ(canvas.painter.pen(), before);
}

TEST(BorderPane, HiddenOrSuspendedTakesNoSpace) {
    // Deriving gives the test access to the stored sizes, so a zero below can come only from the
    // pane's state.
    struct Sized : LGBorderPane {
        Sized() {
            height_ = 20;
            width_ = 30;
        }
    } pane;
    EXPECT_EQ(pane.GetHeight(), 20);
    EXPECT_EQ(pane.GetWidth(), 30);
    pane.SetHidden(true);
    EXPECT_EQ(pane.GetHeight(), 0);
    EXPECT_EQ(pane.GetWidth(), 0);
    // Shown again first, so that the next zero is due to suspension alone.
    pane.SetHidden(false);
    pane.SetSuspended(true);
    EXPECT_EQ(pane.GetWidth(), 0);
}

// Every marker and the three text directions, for a person to look at.
TEST(Pane, ScreenshotOfMarkersAndText) {
    Canvas canvas(420, 200);
    LGPane pane;
    pane.SetRect({0, 0, 200, 420});
    pane.SetDC(&canvas.painter);
    pane.SelectPenAndBrush({0, 0, 0x7F00});
    for (int shape = 0; shape <= kShapeDot; ++shape)
        pane.DrawPointShape(20 + 20 * shape, 20, shape, 5);
    pane.DrawTextCentered("Markers 0 to 18", {40, 0, 70, 420});
    pane.DrawTextVertical("Upward", {80, 10, 190, 40});
    pane.DrawTextVerticalOutside("Downward", {80, 380, 190, 410});
    // The handles follow the pane's current rectangle, so it is moved to a free area before they
    // are drawn.
    pane.SetRect({90, 150, 170, 270});
    pane.DrawSelectionHandles();
    pane.RestorePenAndBrush();
    canvas.painter.end();
    // Saved before the checks, so the picture is there to look at even when one of them fails.
    test::SaveImage(canvas.image, "graph_pane_markers");

    // Every shape stands on its point (an arrow beside it), and each text inside its own rectangle.
    const QImage& image = canvas.image;
    for (int shape = 0; shape <= kShapeDot; ++shape) {
        SCOPED_TRACE(shape);
        // The crop puts the marker's point at (8, 8) and leaves out the neighbours 20 pixels away.
        // A sideways arrow of size 5 reaches 10 pixels but is cut at the crop's edge: ink from 8
        // to 16 has its centre at 12, just within the limit of 4.
        const QRect ink = test::InkedBox(image.copy(QRect(20 + 20 * shape - 8, 12, 17, 17)));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LE(std::abs(ink.center().x() - 8), 4);
        EXPECT_LE(std::abs(ink.center().y() - 8), 4);
    }
    const QRect title = test::InkedBox(image.copy(QRect(0, 40, 420, 31)));
    ASSERT_FALSE(title.isEmpty());
    EXPECT_LE(std::abs(title.center().x() - 210), 3);
    EXPECT_GT(test::InkedBox(image.copy(QRect(10, 80, 31, 111))).height(), 30);
    EXPECT_GT(test::InkedBox(image.copy(QRect(380, 80, 31, 111))).height(), 30);
    // The crop leaves 10 pixels around the rectangle, room for handles that straddle its edges.
    EXPECT_FALSE(test::InkedBox(image.copy(QRect(140, 80, 141, 101))).isEmpty());
}

}  // namespace
}  // namespace pallix
