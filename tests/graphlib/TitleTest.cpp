/*
 * Renders graph titles into an image and checks their font, their extent and where the ink lands.
 * A title gets its side and text first and its painter through SetDC next, which sets the font
 * unless the title is printing. Its rectangle comes last, just before Draw.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graph/LGTitle.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

TEST(Title, TakesTwelvePointsAndIsAsHighAndWideAsItsText) {
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    LGTitle title(kSideTop, "Cold room 4");
    title.SetDC(&painter);
    // Twelve points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(title.GetFont().pixelSize(), 16);
    const int h = title.GetTextHeight("Cold room 4");
    EXPECT_EQ(title.GetHeight(), h);
    // The width is one line height as well, not the text's length, because an upright title takes
    // up only that much across.
    EXPECT_EQ(title.GetWidth(), h);
    title.SetHidden(true);
    EXPECT_EQ(title.GetHeight(), 0);

    // Printing keeps the font the paper was set up with.
    LGTitle printed(kSideTop, "Cold room 4");
    printed.SetPrinting(true);
    printed.SetDC(&painter);
    EXPECT_FALSE(printed.IsFontSet());
}

TEST(Title, ReadsUpwardOnEitherSideAndLevelAboveOrBelow) {
    struct Case {
        std::uint16_t side;
        // The order is top, left, bottom, right, so {0, 50, 30, 350} is a wide, low strip.
        LGRect rect;
        bool upright;
    };
    for (const Case c :
         {Case{kSideTop, {0, 50, 30, 350}, false}, Case{kSideBottom, {270, 50, 299, 350}, false},
          Case{kSideLeft, {20, 0, 280, 60}, true}, Case{kSideRight, {20, 340, 280, 399}, true}}) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        LGTitle title(c.side, "Freezer, Building 7");
        title.SetDC(&painter);
        title.SetRect(c.rect);
        title.Draw();
        const int h = title.GetTextHeight("Freezer, Building 7");
        painter.end();
        const QRect ink = test::InkedBox(image);
        ASSERT_FALSE(ink.isEmpty()) << c.side;
        EXPECT_EQ(ink.height() > ink.width(), c.upright) << c.side;
        // Inside its pane, and on the pane's outer edge when it stands upright.
        const QRect pane(QPoint(c.rect.left, c.rect.top), QPoint(c.rect.right, c.rect.bottom));
        EXPECT_TRUE(pane.contains(ink)) << c.side;
        if (c.side == kSideLeft) {
            EXPECT_LE(ink.right(), c.rect.left + h);
        }
        if (c.side == kSideRight) {
            EXPECT_GE(ink.left(), c.rect.right - h);
        }
    }
}

}  // namespace
}  // namespace pallix
