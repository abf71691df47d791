#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graph/LGAxis.h"
#include "graph/LGView.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using test::kEastern;
using test::Local;

std::pair<double, double> Range(const LGAxis& axis) {
    double min, max;
    axis.GetRange(min, max);
    return {min, max};
}

TEST(Axis, SetRangeOrdersWidensAndRespectsTheLock) {
    LGValueAxis axis(kSideLeft, "Temperature", 0, 10);
    struct Case {
        double a, b, min, max;
    };
    for (const Case c : {Case{5, 5, 4, 6}, Case{10, 2, 2, 10}, Case{-3, 7.5, -3, 7.5},
                         // Too narrow: the range before stays.
                         Case{1, 1.00005, -3, 7.5}}) {
        axis.SetRange(c.a, c.b);
        EXPECT_EQ(Range(axis), std::pair(c.min, c.max)) << c.a << " " << c.b;
    }
    axis.SetLockBounds(true);
    axis.SetRange(100, 200);
    EXPECT_EQ(Range(axis), std::pair(-3.0, 7.5));

    // A refused first range leaves a usable one.
    LGValueAxis narrow(kSideLeft, "", 1, 1.00001);
    const auto [min, max] = Range(narrow);
    EXPECT_GT(max - min, 0.0001);
}

// The series dialog's new axis is a copy of the series' axis: it must come with every
// setting the axis dialog edits, a locked range still locked.
TEST(Axis, ACopyKeepsEverySettingOfTheAxisDialog) {
    test::TzGuard tz(kEastern);
    const LGColor blue{0, 0, 0xFFFF};
    LGValueAxis value(kSideRight, "RH", 10, 60);
    LGAbsTimeAxis time(kSideTop, "Time", Local(2021, 3, 1), Local(2021, 3, 5));
    for (LGAxis* axis : {static_cast<LGAxis*>(&value), static_cast<LGAxis*>(&time)}) {
        axis->SetCustomTicks(true, 3600, 7200);
        axis->SetShowGridlines(true);
        axis->SetColor(blue);
        axis->SetLockBounds(true);
    }
    const LGValueAxis valueCopy(value);
    const LGAbsTimeAxis timeCopy(time);
    for (const auto& [copy, from] :
         {std::pair<const LGAxis*, const LGAxis*>{&valueCopy, &value}, {&timeCopy, &time}}) {
        SCOPED_TRACE(from->GetName());
        EXPECT_EQ(copy->GetSide(), from->GetSide());
        EXPECT_STREQ(copy->GetName(), from->GetName());
        EXPECT_EQ(Range(*copy), Range(*from));
        EXPECT_TRUE(copy->HasCustomTicks());
        EXPECT_EQ(copy->GetMinorInterval(), 3600);
        EXPECT_EQ(copy->GetMajorInterval(), 7200);
        EXPECT_TRUE(copy->GetShowGridlines());
        EXPECT_EQ(copy->GetColor(), blue);
        EXPECT_TRUE(copy->GetLockBounds());
    }
}

TEST(Axis, TimeRangesStayBetween1980And2038) {
    test::TzGuard tz(kEastern);
    LGAbsTimeAxis axis(kSideBottom, "Time", Local(2021, 3, 1), Local(2021, 3, 2));
    EXPECT_EQ(Range(axis), std::pair(Local(2021, 3, 1), Local(2021, 3, 2)));
    axis.SetRange(Local(1979, 12, 31, 23), Local(1980, 1, 2));
    axis.SetRange(Local(2037, 12, 31), Local(2038, 1, 1, 0, 0, 1));
    axis.SetRange(100.0, 100.0004);
    EXPECT_EQ(Range(axis), std::pair(Local(2021, 3, 1), Local(2021, 3, 2)));
    axis.SetRange(Local(1980, 1, 1), Local(2038, 1, 1));
    EXPECT_EQ(Range(axis), std::pair(Local(1980, 1, 1), Local(2038, 1, 1)));

    LGAbsTimeAxis refused(kSideBottom, "Time", 0, 10);
    const auto [min, max] = Range(refused);
    EXPECT_TRUE(refused.IsValidRange(min, max));
}

TEST(Axis, ValuesAndPixelsMapBothWays) {
    LGValueAxis vertical(kSideLeft, "", 0, 100);
    vertical.SetRect({10, 0, 210, 50});
    EXPECT_EQ(vertical.ValueToPixel(100), 10);
    EXPECT_EQ(vertical.ValueToPixel(0), 210);
    EXPECT_EQ(vertical.ValueToPixel(25), 160);
    EXPECT_DOUBLE_EQ(vertical.PixelToValue(160), 25);
    EXPECT_DOUBLE_EQ(vertical.PixelToY(60), 75);
    EXPECT_EQ(vertical.PixelToX(60), 0);

    LGValueAxis horizontal(kSideBottom, "", -1, 1);
    horizontal.SetRect({0, 100, 20, 300});
    EXPECT_EQ(horizontal.ValueToPixel(0), 200);
    EXPECT_DOUBLE_EQ(horizontal.PixelToX(250), 0.5);
    // A value far off the plot stays at the edge of the pixel range.
    EXPECT_EQ(horizontal.ValueToPixel(1e9), 32767);
    EXPECT_EQ(horizontal.ValueToPixel(-1e9), -32768);

    double x0 = -7, x1 = -7, y0 = -7, y1 = -7;
    vertical.GetDataBounds(x0, x1, y0, y1);
    EXPECT_EQ(x0, -7);
    EXPECT_EQ(y1, 100);
}

TEST(Axis, GridShadesFollowTheBaseColour) {
    LGValueAxis axis(kSideLeft, "", 0, 1);
    EXPECT_EQ(axis.TintColor(LGColor::White(), 0xDDDD), (LGColor{0xDDDD, 0xDDDD, 0xDDDD}));
    // Dark channels move away from the tint, wrapping as 16-bit numbers do.
    EXPECT_EQ(axis.TintColor(LGColor::Black(), 0xEEEE), (LGColor{0x1112, 0x1112, 0x1112}));
    EXPECT_EQ(axis.TintColor({0xFFFF, 0x7FFF, 0}, 0xBBBB), (LGColor{0xBBBB, 0x4443, 0x4445}));
}

TEST(Axis, ExtentsFollowTheNameAndTheFont) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    LGValueAxis axis(kSideLeft, "Temperature", 0, 1);
    axis.SetDC(&painter);
    const int h = axis.GetTextHeight("Temperature");
    EXPECT_EQ(axis.GetHeight(), 2 * h + 6);
    EXPECT_EQ(axis.GetWidth(), h + axis.GetTextWidth("-0.0000") + 6);
}

// Counts the ticks each level draws and the labels that get drawn.
class CountingTimeAxis : public LGAbsTimeAxis {
  public:
    using LGAbsTimeAxis::LGAbsTimeAxis;
    void DrawTickMarks(const std::vector<double>& values, int length) override {
        ticks.push_back(values.size());
        LGAbsTimeAxis::DrawTickMarks(values, length);
    }
    void DrawTextCentered(const QString& text, const LGRect& rect) override {
        labels.push_back(text);
        LGAbsTimeAxis::DrawTextCentered(text, rect);
    }
    std::vector<std::size_t> ticks;
    std::vector<QString> labels;
};

TEST(Axis, ACustomAxisDrawsNoCoarsestLevel) {
    test::TzGuard tz(kEastern);
    QImage image(600, 60, QImage::Format_RGB32);
    QPainter painter(&image);
    CountingTimeAxis axis(kSideBottom, "Time", Local(2021, 6, 1), Local(2021, 6, 1, 1));
    axis.SetRect({0, 0, 59, 599});
    axis.SetDC(&painter);
    axis.SetCustomTicks(true, 300, 900);
    axis.Draw();
    // Ticks every 5 and 15 minutes, none at the third level.
    EXPECT_EQ(axis.ticks, (std::vector<std::size_t>{13, 5, 0}));
}

TEST(Axis, TimeLabelsThatWouldCrowdTheOneBeforeAreLeftOut) {
    test::TzGuard tz(kEastern);
    QImage image(700, 60, QImage::Format_RGB32);
    QPainter painter(&image);
    const double from = Local(2021, 6, 1, 8);
    struct Case {
        int width;
        bool all;
    };
    for (const Case c : {Case{700, true}, Case{120, false}}) {
        CountingTimeAxis axis(kSideBottom, "Time", from, from + 6 * 3600);
        axis.SetRect({0, 0, 59, static_cast<std::int16_t>(c.width - 1)});
        axis.SetDC(&painter);
        axis.DrawLabels();
        // Two-hourly labels over six hours. The first would start at the very left edge;
        // the others fit in 700 pixels but crowd each other in 120.
        if (c.all) {
            EXPECT_EQ(axis.labels, (std::vector<QString>{"10:00:00", "12:00:00", "14:00:00"}));
        } else {
            EXPECT_LT(axis.labels.size(), 3u);
            EXPECT_GE(axis.labels.size(), 1u);
        }
    }
}

// A value axis on the left and a time axis below a plot with its grid, for a person to
// look at.
TEST(Axis, ScreenshotOfAxesAndGrid) {
    test::TzGuard tz(kEastern);
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With no border panes the plot reaches one pixel above the bottom and one beyond the right.
    LGView view;
    view.SetRect({20, 90, 291, 619});
    LGValueAxis value(kSideLeft,
                      "Temperature (\xB0"
                      "C)",
                      -12.5, 31);
    value.SetRect({20, 0, 290, 89});
    LGAbsTimeAxis time(kSideBottom, "Time", Local(2021, 3, 13, 18), Local(2021, 3, 15, 6));
    time.SetRect({291, 90, 359, 620});
    for (LGAxis* axis : {static_cast<LGAxis*>(&value), static_cast<LGAxis*>(&time)}) {
        axis->SetView(&view);
        axis->SetShowGridlines(true);
        axis->SetDC(&painter);
        axis->DrawGrid(LGColor::White());
    }
    value.Draw();
    time.Draw();
    painter.end();
    test::SaveImage(image, "graph_axes");

    // Labels beside the plot on the left and below it, and grid lines inside it.
    EXPECT_GT(test::InkedBox(image.copy(QRect(0, 20, 90, 271))).height(), 200);
    EXPECT_GT(test::InkedBox(image.copy(QRect(90, 292, 530, 68))).width(), 400);
    const QRect grid = test::InkedBox(image.copy(QRect(92, 22, 526, 268)));
    EXPECT_GT(grid.width(), 400);
    EXPECT_GT(grid.height(), 200);
}

}  // namespace
}  // namespace pallix
