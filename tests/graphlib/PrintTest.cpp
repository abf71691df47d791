#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <memory>

#include "datamodel/ByteOrder.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/MeasArray.h"
#include "graph/GraphBuilders.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/TextStyle.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"

namespace pallix {
namespace {

using test::ClassicImage;
using test::ConversionProgram;

// A greenhouse logger measuring temperature and humidity every minute for a day.
std::unique_ptr<LoggerFile> Greenhouse() {
    ConversionProgram p;
    // (5 raw - 100) / 10 degrees and 4 raw / 10 per cent, one decimal each.
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("RH").Op(0x9A, 1).Imm(0x90, 4).Unit("%");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    std::vector<std::uint8_t> raw;
    for (int i = 0; i < 1440; ++i)
        raw.push_back(
            static_cast<std::uint8_t>(110 + 50 * std::sin(i / 229.0) + 6 * std::sin(i / 9.0)));
    ClassicImage b(2, 1);
    b.Description("Greenhouse, bench 4").Program(p.Data()).StoredInterval(120);
    // Seconds of the logger's clock, which counts from 1980.
    const CalTime midnight = MakeTimeYMDHMSAutoDst(2021, 7, 1, 0, 0, 0);
    const auto launch = midnight - GetLoggerEpochAt(midnight);
    b.LaunchSeconds(static_cast<std::uint32_t>(launch)).Alarms(150, 70).Samples(raw);
    auto image = std::make_unique<LurkitFile>();
    auto bytes = b.Build();
    EXPECT_EQ(image->ParseImage(bytes), 0);
    return image;
}

// A graph printed on a landscape page, the way the print command does it: one painter on
// the printer, the page's rectangle, the printing flag.
TEST(GraphPrint, AGraphPrintsOnAPdfPage) {
    auto image = Greenhouse();
    auto array = BuildMeasArray(*image);
    ASSERT_NE(array, nullptr);
    for (std::uint16_t i = 0; i < array->GetCount(); ++i) (*array)[i].shown = 1;
    auto view = BuildGraphView(*image, *array);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->Series().size(), 2u);

    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QString pdf = QDir(folder).filePath(QStringLiteral("graph_print.pdf"));
    QFile::remove(pdf);
    // Shown on the screen first, which gives the panes their fonts.
    QImage screen(1000, 700, QImage::Format_RGB32);
    {
        QPainter painter(&screen);
        view->SetDC(&painter);
        view->SetRect({0, 0, 700, 1000});
        view->Draw();
    }
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        const LGRect page = MapPageToHundredthsOfInch(painter);
        // A letter or A4 page without the printer's margins, in hundredths of an inch.
        EXPECT_GT(page.right, 900);
        EXPECT_LT(page.bottom, -600);
        view->SetPrinting(true);
        view->SetDC(&painter);
        view->SetRect({static_cast<std::int16_t>(page.top - 30),
                       static_cast<std::int16_t>(page.left + 30),
                       static_cast<std::int16_t>(page.bottom + 30),
                       static_cast<std::int16_t>(page.right - 30)});
        view->Draw();
        view->SetPrinting(false);
        // The plot fills most of the page and runs upward like it.
        const LGRect plot = view->GetPlotRect();
        EXPECT_GT(plot.right - plot.left, page.right * 3 / 4);
        EXPECT_GT(plot.top - plot.bottom, -page.bottom * 3 / 4);
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    EXPECT_GT(file.size(), 2000);

    // The page as a picture, for a person to look at, where the renderer is installed.
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!renderer.isEmpty()) {
        QProcess::execute(renderer, {QStringLiteral("-png"), QStringLiteral("-r"),
                                     QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
                                     QDir(folder).filePath(QStringLiteral("graph_print_page"))});
    }
}

}  // namespace
}  // namespace pallix
