/*
 * Exercises the status window with two reports, one written out by hand and one generated from a
 * built logger image. The first test checks how the text is shown and what each button does,
 * including the id that the modal loop returns. The second runs the whole chain: image bytes are
 * parsed into a TaggedFile, BuildStatusReport turns that into text, and the window shows it. Both
 * reach the controls through the dialog's own ids.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "datamodel/TaggedFile.h"
#include "devices/QPTLogger.h"
#include "devices/ui/WSStatusDlg.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// Lines end in CRLF, as the first test needs for its line-end check. The local times are fixed
// text five hours behind GMT, 12:58:10 against 07:58:10, so this report does not depend on the
// machine's time zone.
const QString kReport = QStringLiteral(
    "              Weather Station W12-002 (SN:904417)\r\n"
    "              ---------------------------------------------\r\n"
    "      Status: Launched & logging data every 10 Minutes \r\n"
    "     Battery: 64% (Alkaline)\r\n"
    " Description: \"Roof weather station\"\r\n"
    "  Deployment: 3\r\n"
    "      Memory: 37% Full (Wrap around when full OFF)\r\n"
    "\r\n              GMT                   Local\r\n"
    " Launched At: 11/02/2026 12:58:10   11/02/2026 07:58:10\r\n"
    "First Sample: 11/02/2026 13:00:00   11/02/2026 08:00:00\r\n"
    "Logger Clock: 11/03/2026 09:14:27   11/03/2026 04:14:27\r\n"
    "\r\nLast Logged Values:\r\n\r\n #)    Serial# \"Location\" Property Value (Unit)\r\n"
    "----------------------------------------------------------\r\n"
    " 1)   904417-1 \"Roof\" Temperature 4.25 (*C)\r\n"
    " 2)   904417-2 \"Roof\" RH 81.3 (%)\r\n\r\n"
    "\r\n  User Notes:\r\n----------------------------------------------------------\r\n"
    "Mounted on the north mast.\r\n");

TEST(WSStatus, TheReportIsShownAsWrittenAndUpdateAsksForANewOne) {
    bool helped = false;
    CWSStatus dialog(kReport, [&] { helped = true; });
    auto* text = test::Control<QPlainTextEdit>(dialog, CWSStatus::kIdText);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("              Weather Station")));
    // The text field splits its input into paragraphs and joins them with a bare line feed when
    // read back, so the report's carriage returns must be gone here.
    EXPECT_FALSE(text->toPlainText().contains(QLatin1Char('\r')));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Status..."));
    dialog.show();
    test::SaveScreenshot(dialog, QStringLiteral("tagged_status"));
    test::Control<QPushButton>(dialog, CWSStatus::kIdHelp)->click();
    EXPECT_TRUE(helped);

    // The click has to be queued before DoModal, which does not return until a button ends it. The
    // zero delay lets it fire as soon as the modal loop handles events.
    QTimer::singleShot(0, &dialog,
                       [&] { test::Control<QPushButton>(dialog, CWSStatus::kIdUpdate)->click(); });
    EXPECT_EQ(dialog.DoModal(), CWSStatus::kIdUpdate);
    QTimer::singleShot(0, &dialog,
                       [&] { test::Control<QPushButton>(dialog, CWSStatus::kIdDone)->click(); });
    EXPECT_EQ(dialog.DoModal(), CWSStatus::kIdDone);
}

// The report of a logging station as the device builds it, in the window.
TEST(WSStatus, ALoggingStationsReportReadsInTheWindow) {
    // Must be in place before the report is built, since the Local column depends on the zone. On
    // 2 November 2026 daylight saving is over, so 12:58:10 GMT becomes 07:58:10.
    test::TzGuard tz(test::kEastern);
    using test::TaggedImage;
    test::TaggedSensor temperature;
    temperature.serial = 904417;
    temperature.position = 1;
    TaggedImage builder;
    builder.ProductName("Weather Station").PartNumber("W12-002").Serial(904417).Deployment(4);
    builder.Description("Roof weather station").Interval(600).Tag288(1).DataStart(1000);
    builder.LaunchedAt(TaggedImage::TagTime(2026, 11, 2, 12, 58, 10))
        .FirstSampleTime(TaggedImage::TagTime(2026, 11, 2, 13, 0, 0))
        .Sensors({temperature, test::HumiditySensor(904417, 2)})
        .SensorLocation(904417, 1, "Roof")
        .Notes("Mounted on the north mast.");
    const std::vector<std::uint8_t> bytes = builder.Build();
    TaggedFile image;
    ASSERT_EQ(image.SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    // The last values arrive as ready text in sensor order, so "4.25" lands on row 1, the
    // temperature.
    const std::string report = CQPTLogger::BuildStatusReport(
        image, 1, "64%", 1012, TaggedImage::TagTime(2026, 11, 3, 9, 14, 27), {"4.25", "81.3"});
    CWSStatus dialog(QString::fromStdString(report), [] {});
    auto* text = test::Control<QPlainTextEdit>(dialog, CWSStatus::kIdText);
    ASSERT_NE(text, nullptr);
    const QString shown = text->toPlainText();
    EXPECT_TRUE(shown.contains(
        QStringLiteral(" Launched At: 11/02/2026 12:58:10   11/02/2026 07:58:10\n"
                       "First Sample: 11/02/2026 13:00:00   11/02/2026 08:00:00\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral(" 1)   904417-1 \"Roof\" Temperature 4.25 (*C)")));
    dialog.resize(dialog.sizeHint().expandedTo(QSize(560, 520)));
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    test::SaveScreenshot(dialog, QStringLiteral("tagged_status_logging"));
    // The report's words are drawn inside the text field.
    const QRect field(text->viewport()->mapTo(&dialog, QPoint(0, 0)), text->viewport()->size());
    // The field is mapped into dialog coordinates because the grabbed picture covers the whole
    // dialog. Counting only there keeps button captions from satisfying the check.
    EXPECT_GT(test::CountPixels(shot, field, text->palette().color(QPalette::Text)), 200);
}

}  // namespace
}  // namespace pallix
