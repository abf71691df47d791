// The carrier's file list: a carrier read through the real progress dialog is handed
// over, each file that reads gets a row that opens that very file, the next carrier
// replaces the last, and a failure while opening stops the selection with its text.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "datamodel/ByteOrder.h"
#include "datamodel/LoggerDatafile.h"
#include "devices/Wagonet.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/WagonetDataDlg.h"
#include "platform/Clock.h"
#include "services/ListBoxCtrl.h"
#include "sim/WagonetSim.h"
#include "tests/sim/SimPort.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TzGuard.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Dlg = CWagonetDataDlg;
using platform::CalTime;
using test::PlusImage;

CalTime Local(int y, int mo, int d, int h, int mi, int s) {
    return MakeTimeYMDHMSAutoDst(y, mo, d, h, mi, s);
}

PlusImage Launched(std::uint32_t serial, CalTime start) {
    PlusImage image(0);
    image.Serial(serial).Model("Vexo Pro");
    image.LaunchSeconds(static_cast<std::uint32_t>(start - GetLoggerEpochAt(start)));
    return image;
}

// What the carrier collected in the field: a file that does not read sits between two
// that do, and the last holds no sample.
std::vector<Bytes> Collected() {
    const CalTime start = Local(2024, 1, 15, 10, 0, 0);
    return {
        // Wrapped once with one record over, 1.5 s apart: the first record kept lies on a
        // half second.
        Launched(4100, start - 86400).Interval(3).Description("Attic").Wrapped(1, 1).Build(),
        Bytes{1, 2, 3, 4, 5},
        Launched(5150, start)
            .Interval(10)
            .Description("North wall")
            .Records({{90, 90, 90, 90}, {91, 91, 91, 91}, {92, 92, 92, 92}})
            .Build(),
        Launched(777, start - 7 * 86400).Build(),
    };
}

struct Rig {
    Rig() {
        dialog.SetNow([] { return Local(2024, 1, 15, 10, 0, 0); });
    }

    // A carrier read out of the simulated one.
    std::unique_ptr<CWagonet> Carrier(std::vector<Bytes> files) {
        IOPort::ResetMilliseconds();
        sim::WagonetSim& sim = sims.emplace_back(std::move(files), 512);
        auto carrier = std::make_unique<CWagonet>(std::make_unique<sim::SimPort>(clock, sim));
        EXPECT_TRUE(carrier->Readout(1));
        return carrier;
    }
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = Dlg::kColSerialNumber; column <= Dlg::kColDescription; ++column)
            cells << dialog.GetList()->GetItemText(row, column);
        return cells;
    }

    test::TzGuard tz{test::kEastern};
    platform::VirtualClock clock{1000, 1};
    platform::ScopedClock useClock{clock};
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    QtDeviceUi ui;
    ScopedDeviceUi useUi{ui};
    // The carriers' ports answer for them as long as the dialog holds them.
    std::deque<sim::WagonetSim> sims;
    Dlg dialog;
};

TEST(WagonetDataDlg, ListsEveryFileThatReadsAndEachRowOpensItsOwnFile) {
    Rig rig;
    const std::vector<Bytes> files = Collected();
    std::unique_ptr<CWagonet> carrier = rig.Carrier(files);
    ASSERT_EQ(carrier->GetFileCount(), 4);
    CWagonet* held = carrier.get();
    rig.dialog.SetCarrier(std::move(carrier));
    EXPECT_EQ(rig.dialog.GetCarrier(), held);
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("Wagonet Datafiles"));

    ASSERT_EQ(rig.dialog.GetList()->GetItemCount(), 3);
    // 1985 records of four bytes fill 8K; the oldest kept is the second logged.
    EXPECT_EQ(rig.Row(0),
              (QStringList{"4100", "01/14/24 10:00:01.5", "01/14/24 10:49:37.5", "1985", "Attic"}));
    EXPECT_EQ(rig.Row(1), (QStringList{"5150", "01/15/24 10:00:00.0", "01/15/24 10:00:10.0", "3",
                                       "North wall"}));
    EXPECT_EQ(rig.Row(2),
              (QStringList{"777", "01/08/24 10:00:00.0", "01/08/24 10:00:00.0", "0", ""}));
    // The file that does not read has a data file but no row.
    ASSERT_EQ(rig.dialog.GetDatafileCount(), 4);
    EXPECT_FALSE(rig.dialog.GetDatafile(1)->IsParsed());
    for (const auto& [row, file] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, 3}}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(rig.dialog.GetRowDatafile(row), rig.dialog.GetDatafile(file));
        EXPECT_EQ(rig.dialog.GetRowDatafile(row)->GetRawBytes(), files[file]);
    }
    EXPECT_EQ(rig.dialog.ProposedName(*rig.dialog.GetDatafile(3)),
              QStringLiteral("DeviceNum 777  -  SaveDate 01_15_24 10_00_00"));

    rig.dialog.GetList()->SelectItem(1);
    rig.dialog.show();
    test::SaveScreenshot(rig.dialog, QStringLiteral("wagonet_data_dialog"));
    rig.dialog.hide();
}

TEST(WagonetDataDlg, TheNextCarrierReplacesTheLastAndNoneChangesNothing) {
    Rig rig;
    rig.dialog.SetCarrier(rig.Carrier(Collected()));
    rig.dialog.SetCarrier(nullptr);
    EXPECT_EQ(rig.dialog.GetList()->GetItemCount(), 3);

    const Bytes other = Launched(31, Local(2024, 2, 1, 8, 0, 0)).Description("Barn").Build();
    rig.dialog.SetCarrier(rig.Carrier({other}));
    ASSERT_EQ(rig.dialog.GetList()->GetItemCount(), 1);
    EXPECT_EQ(rig.dialog.GetDatafileCount(), 1);
    EXPECT_EQ(rig.dialog.GetRowDatafile(0)->GetRawBytes(), other);

    EXPECT_EQ(rig.dialog.ReleaseAll(), 1);
    EXPECT_EQ(rig.dialog.GetCarrier(), nullptr);
    EXPECT_EQ(rig.dialog.GetList()->GetItemCount(), 0);
    EXPECT_EQ(rig.dialog.GetRowDatafile(0), nullptr);
}

TEST(WagonetDataDlg, OpensTheSelectedRowsInListOrderAndAFailureStopsThem) {
    Rig rig;
    rig.dialog.SetCarrier(rig.Carrier(Collected()));
    std::vector<std::pair<CLoggerDatafile*, QString>> opened;
    std::size_t failAt = 0;
    rig.dialog.SetOpenHook([&](CLoggerDatafile& datafile, const QString& name) {
        opened.emplace_back(&datafile, name);
        if (opened.size() == failAt) throw std::runtime_error("no room");
    });
    rig.dialog.GetList()->SelectItem(2);
    rig.dialog.GetList()->SelectItem(0);
    EXPECT_EQ(rig.dialog.GetOpenAction()->data().toInt(), Dlg::kIdOpenSelected);
    rig.dialog.GetOpenAction()->trigger();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(rig.dialog.GetDatafile(0), QStringLiteral("Attic")));
    EXPECT_EQ(opened[1],
              std::make_pair(rig.dialog.GetDatafile(3),
                             QStringLiteral("DeviceNum 777  -  SaveDate 01_15_24 10_00_00")));
    EXPECT_TRUE(rig.desktop.messages.empty());

    opened.clear();
    failAt = 1;
    rig.dialog.OpenSelectedFiles();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(rig.desktop.messages.size(), 1u);
    EXPECT_EQ(rig.desktop.messages[0].text, QStringLiteral("Failure opening selected datafiles!"));
}

}  // namespace
}  // namespace pallix
