// The live temperature log: its strip chart keeps one point fewer than its number field
// says, scaled two tenths beyond the readings.
#include <QTest>

#include "applets/cressel/ui/TemperatureLogForm.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix::applets {
namespace {

using pallix::test::SaveScreenshot;

// A log that stays hidden until Show is called, new for each test. Series may be asked for only
// after that, because the first show creates it.
class TemperatureLogTest : public ::testing::Test {
  protected:
    // A failed ASSERT here leaves this method only, and the test goes on.
    void Show() {
        log.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    }
    std::vector<double> Xs() {
        std::vector<double> xs;
        for (int i = 0; i < Series().Count(); ++i) xs.push_back(Series().XValue(i));
        return xs;
    }
    TChartSeries& Series() { return log.Chart1->Series(0); }
    TTemperatureLog log;
};

TEST_F(TemperatureLogTest, AHiddenLogTakesNothingAndTheFirstShowBuildsTheSeries) {
    EXPECT_EQ(log.windowTitle(), QStringLiteral("Temperature Log"));
    EXPECT_EQ(log.size(), QSize(444, 326));
    EXPECT_EQ(log.NumberOfPointsEdit->text(), QStringLiteral("25"));
    EXPECT_EQ(log.Button1->text(), QStringLiteral("Close"));
    log.AddReading(70, true);
    EXPECT_EQ(log.Chart1->SeriesCount(), 0);
    Show();
    ASSERT_EQ(log.Chart1->SeriesCount(), 1);
    EXPECT_TRUE(Series().PointerVisible());
    EXPECT_TRUE(Series().PointerFilled());
    EXPECT_EQ(Series().PointerSize(), 2);
    log.AddReading(70, true);
    log.AddReading(70.5, true);
    log.Button1->click();
    EXPECT_FALSE(log.isVisible());
    // Readings while hidden are dropped and use up no number: the next one kept gets 2, right
    // after 0 and 1.
    log.AddReading(71, true);
    EXPECT_EQ(Series().Count(), 2);
    // Shown again, the series and its count go on.
    Show();
    EXPECT_EQ(log.Chart1->SeriesCount(), 1);
    log.AddReading(71, true);
    EXPECT_EQ(Xs(), (std::vector<double>{0, 1, 2}));
}

TEST_F(TemperatureLogTest, TheChartKeepsOneFewerThanTheNumberOfPoints) {
    Show();
    // The 30 readings get the numbers 0 to 29. The field says 25, so the last 24 stay, 6 to 29,
    // with values from 70 to 70.4.
    for (int i = 0; i < 30; ++i) log.AddReading(70 + (i % 5) * 0.1, true);
    EXPECT_EQ(Series().Count(), 24);
    EXPECT_EQ(Series().XValue(0), 6);
    EXPECT_EQ(Series().XValue(23), 29);
    EXPECT_EQ(log.PointCounter(), 30);
    // A reference, so the checks after later readings see the axis as it is then.
    const TChartAxis& left = log.Chart1->LeftAxis;
    EXPECT_EQ(left.Title, QStringLiteral("Degress F"));
    EXPECT_DOUBLE_EQ(left.Maximum(), 70.4 + 0.2);
    EXPECT_DOUBLE_EQ(left.Minimum(), 70 - 0.2);
    EXPECT_FALSE(log.Chart1->BottomAxis.Visible());
    SaveScreenshot(log, QStringLiteral("cressel-temperature-log"));

    log.AddReading(21.5, false);
    // The unit of the last reading names the axis. The older readings are not converted: 70 F
    // would be about 21.1 C and lower the minimum below 21.5 - 0.2.
    EXPECT_EQ(left.Title, QStringLiteral("Degrees C"));
    EXPECT_DOUBLE_EQ(left.Minimum(), 21.5 - 0.2);

    // One point: none is kept after each reading.
    log.NumberOfPointsEdit->setText(QStringLiteral("1"));
    log.AddReading(21.6, false);
    EXPECT_EQ(Series().Count(), 0);
    log.AddReading(21.7, false);
    EXPECT_EQ(Series().Count(), 0);
}

TEST_F(TemperatureLogTest, ANumberFieldWithoutAWholeNumberKeepsTheLastOne) {
    Show();
    log.NumberOfPointsEdit->setText(QStringLiteral("4"));
    for (int i = 0; i < 6; ++i) log.AddReading(70, false);
    EXPECT_EQ(Series().Count(), 3);
    // Empty, a word, a fraction and a number too large for an int: after each the 4 still holds,
    // so 4 - 1 = 3 points stay.
    const char* texts[] = {"", "four", "4.5", "12345678901234"};
    for (const char* text : texts) {
        log.NumberOfPointsEdit->setText(QString::fromLatin1(text));
        log.AddReading(70, false);
        EXPECT_EQ(Series().Count(), 3) << text;
        EXPECT_EQ(log.NumberOfPoints(), 4);
    }
    // Below one: none kept, and the reading ends.
    log.NumberOfPointsEdit->setText(QStringLiteral("0"));
    // Unlike the texts above, 0 is a whole number and is taken, as is the negative one below.
    log.AddReading(70, false);
    EXPECT_EQ(Series().Count(), 0);
    log.NumberOfPointsEdit->setText(QStringLiteral("-3"));
    log.AddReading(70, false);
    EXPECT_EQ(Series().Count(), 0);
}

}  // namespace
}  // namespace pallix::applets
