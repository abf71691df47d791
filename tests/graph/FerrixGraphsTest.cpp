// The graph of every data file taken out of a transfer device's memory, saved to look at:
// the Vexo Ferrix's state, event and multichannel loggers and the Optic Ferrix's Lurkit
// loggers each draw their series inside the plot.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/OpticFerrixFile.h"
#include "datamodel/VexoFerrixFile.h"
#include "devices/FerrixIO.h"
#include "graph/GraphBuilders.h"
#include "graph/LGSeries.h"
#include "graph/LGView.h"
#include "graph/TextStyle.h"
#include "tests/graphlib/GraphTestSupport.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/ConversionProgram.h"
#include "tests/support/FerrixImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TimeStampImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 1 June 2023 by the loggers' clock.
constexpr std::uint32_t kLaunch = 1370044800;

// Twenty-four records whose state alternates, odd k being true. The small addition makes the
// spacing uneven, yet the times still rise: k = 2 gives 1280 and k = 3 gives 1800, so the shortest
// step is 520.
Bytes StateMemory() {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < 24; ++k)
        records.push_back(test::TimeStampImage::Record(600 * k + 40 * (k % 3), (k & 1) != 0));
    return test::TimeStampImage(6)
        .Serial(301)
        .Description("Cold room door")
        .LaunchSeconds(kLaunch)
        .Records(records)
        .Build();
}

// Forty records, again unevenly spaced. The addition drops from 120 back to 0 after every fourth
// record, so k = 3 gives 1020 and k = 4 gives 1200; a larger addition could put the records out of
// order.
Bytes EventMemory() {
    std::vector<std::uint32_t> records;
    for (std::uint32_t k = 0; k < 40; ++k)
        records.push_back(test::TimeStampImage::Record(300 * k + 40 * (k % 4)));
    return test::TimeStampImage(7)
        .Serial(302)
        .Description("Rain gauge")
        .LaunchSeconds(kLaunch)
        .Records(records)
        .Build();
}

// Four bytes a record: two opposed waves and two constants. The waves stay within 80 to 160 and
// 110 to 170, so the casts to a byte cannot overflow.
Bytes PlusMemory() {
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t k = 0; k < 180; ++k) {
        const double wave = std::sin(k / 18.0);
        records.push_back({static_cast<std::uint8_t>(120 + 40 * wave),
                           static_cast<std::uint8_t>(140 - 30 * wave), 0x80, 0x40});
    }
    return test::PlusImage(0)
        .Serial(303)
        .Description("Walk-in cooler")
        .LaunchSeconds(kLaunch)
        .Records(records)
        .Build();
}

// Temperature in *F, one decimal: (5 raw - 100) / 10; the last channel, the battery, is
// never plotted.
Bytes TemperatureProgram() {
    // The operations run in the order they are added, multiplying before subtracting, as the
    // formula above needs. The battery channel comes last because that is the place that keeps it
    // out of the plot.
    test::ConversionProgram p;
    p.Channel("Temp").Op(0x9A, 1).Imm(0x90, 5).Imm(0x8E, 100).Unit("*F");
    p.Channel("Batt").Op(0x9A, 2).Unit("V");
    p.SectionEnd().SectionEnd();
    return p.Data();
}

Bytes LurkitMemory(std::uint8_t type, std::uint32_t serial, const char* description, double phase) {
    Bytes samples;
    for (std::uint32_t k = 0; k < 150; ++k)
        samples.push_back(static_cast<std::uint8_t>(128 + 90 * std::sin(k / 15.0 + phase)));
    return test::ClassicImage(type, 0)
        .Serial(serial)
        .Program(TemperatureProgram())
        .StoredInterval(120)
        .LaunchSeconds(kLaunch)
        .Description(description)
        .Samples(samples)
        .Build();
}

// The Vexo Ferrix's memory taken apart as its readout does.
std::vector<std::unique_ptr<CLoggerDatafile>> FromVexoFerrix(const Bytes& memory) {
    // The header goes in first because the directory is built from it, and the image length is
    // read only after that. The checks are EXPECT because a function that returns a value cannot
    // use ASSERT, so a failure here is recorded and the steps go on.
    VexoFerrixFile image;
    std::copy_n(memory.begin(), VexoFerrixFile::kHeaderSize, image.GetHeader().begin());
    EXPECT_EQ(image.BuildDirectory(), kDeviceOk);
    std::copy_n(memory.begin(), image.GetImageLength(), image.GetImage().begin());
    EXPECT_EQ(image.ExtractAll(), kDeviceOk);
    std::vector<std::unique_ptr<CLoggerDatafile>> files;
    for (std::uint32_t i = 0; i < image.GetFileCount(); ++i)
        files.push_back(std::make_unique<CLoggerDatafile>(image.GetFile(i)));
    return files;
}

// The Optic Ferrix's memory, each Lurkit memory with its length in header bytes 4 and 6,
// taken apart by its link.
std::vector<std::unique_ptr<CLoggerDatafile>> FromOpticFerrix(const std::vector<Bytes>& loggers) {
    Bytes memory;
    // Taken by value, so that writing the length bytes leaves the caller's memory unchanged.
    for (Bytes logger : loggers) {
        // High byte at 4, low byte at 6: a size of 0x1234 is written as 0x12 and 0x34. A memory
        // above 65535 bytes would lose its upper bits.
        logger[4] = static_cast<std::uint8_t>(logger.size() >> 8);
        logger[6] = static_cast<std::uint8_t>(logger.size());
        memory.insert(memory.end(), logger.begin(), logger.end());
    }
    // The container is filled completely before the link takes ownership of it; from then on it is
    // reached through GetContainer, as the moved pointer is null.
    auto container = std::make_unique<OpticFerrixFile>();
    const auto length = static_cast<std::uint32_t>(memory.size());
    container->SetMemorySize(length);
    EXPECT_EQ(container->AllocateData(length), 0);
    std::copy(memory.begin(), memory.end(), container->GetImage().begin());
    container->SetImageLength(length);
    OpticFerrixIO link;
    link.InsertFile(std::move(container));
    EXPECT_EQ(link.ExtractLoggers(), kDeviceOk);
    std::vector<std::unique_ptr<CLoggerDatafile>> files;
    for (std::uint32_t i = 0; i < link.GetContainer()->GetFileCount(); ++i)
        files.push_back(std::make_unique<CLoggerDatafile>(link.GetContainer()->GetFile(i)));
    return files;
}

// A failed ASSERT leaves this function alone, so the caller still goes on to the next file.
void DrawAndSave(CLoggerDatafile& datafile, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(datafile.IsParsed());
    std::unique_ptr<LGView> view = MakeGraphView(*datafile.GetLoggerFile());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->Series().empty());
    test::Canvas canvas(1000, 700);
    view->SetDC(&canvas.painter);
    view->SetRect({0, 0, 700, 1000});
    view->Draw();
    // The painting is ended before the image is saved and its pixels are counted.
    canvas.End();
    test::SaveImage(canvas.image, name);
    // The first series' colour inside the plot.
    const LGRect plot = view->GetPlotRect();
    const QColor colour = ToQColor(view->Series()[0]->GetColor());
    // Asking for more than 20 pixels keeps a few stray ones from passing for a drawn line. Only
    // the first series is looked for; others are left to the saved picture.
    EXPECT_GT(test::CountPixels(canvas.image,
                                QRect(QPoint(plot.left, plot.top), QPoint(plot.right, plot.bottom)),
                                colour),
              20);
}

TEST(FerrixGraphs, EveryFileTakenOutOfATransferDeviceDraws) {
    test::TzGuard tz(test::kEastern);
    const Bytes vexo = test::FerrixImage(9)
                           .Serial(4242)
                           .AddFile(StateMemory())
                           .AddFile(EventMemory())
                           .AddFile(PlusMemory())
                           .Build();
    auto vexoFiles = FromVexoFerrix(vexo);
    // The count must hold before the loop, which uses the same index for the names: a fourth file
    // would read past the three. The names follow the order of the AddFile calls.
    ASSERT_EQ(vexoFiles.size(), 3u);
    const char* const vexoNames[] = {"ferrix_vexo_state", "ferrix_vexo_event",
                                     "ferrix_vexo_multichannel"};
    for (std::size_t i = 0; i < vexoFiles.size(); ++i)
        DrawAndSave(*vexoFiles[i], QString::fromLatin1(vexoNames[i]));

    auto opticFiles = FromOpticFerrix(
        {LurkitMemory(3, 401, "Freezer", 0.0), LurkitMemory(5, 402, "Display case", 1.5)});
    ASSERT_EQ(opticFiles.size(), 2u);
    DrawAndSave(*opticFiles[0], QStringLiteral("ferrix_optic_lurkit3"));
    DrawAndSave(*opticFiles[1], QStringLiteral("ferrix_optic_lurkit5"));
}

}  // namespace
}  // namespace pallix
