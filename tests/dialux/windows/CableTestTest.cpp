// The port dialog's "Test port..." and the cable test: a good, a silent and a garbling line,
// a line that echoes the frame start but changes other bytes, an abort left by an earlier
// command, the port list during a test, and what OK and Cancel hand back to the port
// dialog.
#include "sim/LoopbackLine.h"
#include "tests/dialux/windows/DialuxWindows.h"

namespace pallix::applets::dialux::test {
namespace {

using pallix::test::SaveScreenshot;
using sim::LoopbackLine;

// A plug whose short can be taken away, or whose echo keeps the frame start but changes
// every 0xFF on the way back.
class TestPlug : public sim::SimLogger {
  public:
    enum class Mode { Shorted, Open, Mangling };
    std::uint32_t Baud() const override { return 38400; }
    void Receive(std::uint8_t byte, std::vector<std::uint8_t>& answer) override {
        heard_.push_back(byte);
        if (mode == Mode::Shorted) answer.push_back(byte);
        if (mode == Mode::Mangling) answer.push_back(byte == 0xFF ? 0xFE : byte);
    }
    explicit TestPlug(Mode start = Mode::Shorted) : mode(start) {}
    Mode mode;
};

class CableTestTest : public DialuxWindowTest {
  protected:
    TCommTest& Test() { return *Main().CommTest; }
    // Runs the cable test from the port dialog; during it, act.
    bool RunFromPortDialog(const std::function<int(TCommTest&)>& act) {
        desktop.dialogScripts.push_back([act](QDialog& dialog) {
            auto& test = dynamic_cast<TCommTest&>(dialog);
            test.show();
            const int result = act(test);
            test.hide();
            return result;
        });
        const int runs = desktop.dialogsRun;
        Main().PortSet->TestPortButtonClick();
        return desktop.dialogsRun == runs + 1;
    }
    // Starts the test on COM3 with this line behind it and runs one cycle.
    QString OneCycle(TCommTest& test, sim::SimLogger& plug) {
        logger = &plug;
        test.PortComboBox->Fill({"COM1", "COM3"}, "COM3");
        test.TestButtonClick();
        EXPECT_TRUE(test.Running());
        EXPECT_TRUE(test.Timer1.isActive());
        // The test drives the cycles itself; the real timer would add its own on a slow machine.
        test.Timer1.stop();
        EXPECT_EQ(test.Label6->text(), QStringLiteral("No Connection"));
        test.Timer1Timer();
        return test.Label6->text();
    }

    // The lines outlive the main window's port, which closes at the end of each test.
    LoopbackLine good{LoopbackLine::Kind::kGood, 38400};
    LoopbackLine silent{LoopbackLine::Kind::kSilent, 38400};
    LoopbackLine garbling{LoopbackLine::Kind::kGarbling, 38400};
    TestPlug plug;
    TestPlug mangling{TestPlug::Mode::Mangling};
};

TEST_F(CableTestTest, OnlyALineThatEchoesThePatternIsAGoodConnection) {
    const std::pair<sim::SimLogger*, const char*> cases[] = {
        {&good, "Good Connection"},
        {&silent, "No Connection"},
        {&garbling, "No Connection"},
        {&mangling, "No Connection"},
    };
    for (const auto& [plug, status] : cases) {
        SCOPED_TRACE(status);
        TCommTest& test = Test();
        test.show();
        EXPECT_EQ(test.Label6->text(), QStringLiteral("Hit Test Button"));
        EXPECT_EQ(OneCycle(test, *plug), QString::fromLatin1(status));
        EXPECT_EQ(Main().GetPortName(), "COM3");
        // Each cycle sends the pattern again, as it is.
        const std::vector<std::uint8_t> wire = line->Written();
        EXPECT_EQ(std::string(wire.begin(), wire.end()),
                  TCommTest::kTestPattern + TCommTest::kTestPattern);
        EXPECT_EQ(test.TestButton->text(), QStringLiteral("Stop Test"));
        if (plug == &good) SaveScreenshot(test, QStringLiteral("dialux-cable-test"));
        test.TestButtonClick();
        EXPECT_FALSE(test.Running());
        EXPECT_EQ(test.Label6->text(), QStringLiteral("Hit Test Button"));
        EXPECT_EQ(test.TestButton->text(), QStringLiteral("Test"));
        test.hide();
    }
}

TEST_F(CableTestTest, TheStatusFollowsTheShortAtTheNextCycle) {
    TCommTest& test = Test();
    test.show();
    EXPECT_EQ(OneCycle(test, plug), QStringLiteral("Good Connection"));
    plug.mode = TestPlug::Mode::Open;
    test.Timer1Timer();
    EXPECT_EQ(test.Label6->text(), QStringLiteral("No Connection"));
    plug.mode = TestPlug::Mode::Shorted;
    test.Timer1Timer();
    EXPECT_EQ(test.Label6->text(), QStringLiteral("Good Connection"));
    test.hide();
    EXPECT_FALSE(test.Timer1.isActive());
}

TEST_F(CableTestTest, AnAbortLeftByAnEarlierCommandDoesNotFailTheTest) {
    TCommTest& test = Test();
    test.show();
    Main().Link().Abort();
    EXPECT_EQ(OneCycle(test, plug), QStringLiteral("Good Connection"));
    test.hide();
}

TEST_F(CableTestTest, APortThatDoesNotOpenIsNoConnection) {
    TCommTest& test = Test();
    test.show();
    logger = &plug;
    test.PortComboBox->Fill({"COM9"}, "COM9");
    test.TestButtonClick();
    test.Timer1Timer();
    EXPECT_EQ(test.Label6->text(), QStringLiteral("No Connection"));
    EXPECT_TRUE(plug.Heard().empty());
    test.hide();
}

TEST_F(CableTestTest, OpeningThePortListStopsTheTestAndChoosingAPortOpensIt) {
    TCommTest& test = Test();
    test.show();
    OneCycle(test, plug);
    openPorts = {2, 6};
    test.PortComboBoxDropDown();
    EXPECT_FALSE(test.Running());
    EXPECT_FALSE(test.Timer1.isActive());
    EXPECT_EQ(test.TestButton->text(), QStringLiteral("Test"));
    EXPECT_EQ(test.Label6->text(), QStringLiteral("Hit Test Button"));
    EXPECT_EQ(test.PortComboBox->Ports(), (std::vector<std::string>{"COM2", "COM6"}));
    EXPECT_EQ(test.PortComboBox->currentIndex(), -1);
    test.PortComboBox->setCurrentIndex(1);
    emit test.PortComboBox->activated(1);
    EXPECT_EQ(Main().GetPortName(), "COM6");
    EXPECT_TRUE(Main().AdvancedCom1.Initialized());
    test.hide();
}

TEST_F(CableTestTest, OKHandsTheListAndChoiceToThePortDialogAndCancelDoesNot) {
    TPortSet& ports = *Main().PortSet;
    EXPECT_EQ(ports.TestPortButton->text(), QStringLiteral("Test port..."));
    EXPECT_TRUE(ports.TestPortButton->isVisibleTo(&ports));
    EXPECT_EQ(ports.size(), QSize(234, 171));
    ports.Fill({"COM1", "COM2"}, "COM2");
    SaveScreenshot(ports, QStringLiteral("dialux-port-setup"));

    openPorts = {3, 6};
    ASSERT_TRUE(RunFromPortDialog([](TCommTest& test) {
        EXPECT_EQ(test.PortComboBox->Ports(), (std::vector<std::string>{"COM1", "COM2"}));
        EXPECT_EQ(test.PortComboBox->currentText(), QStringLiteral("COM2"));
        test.PortComboBoxDropDown();
        test.PortComboBox->setCurrentIndex(0);
        return 2;
    }));
    EXPECT_EQ(ports.PortComboBox->Ports(), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(ports.Selected(), "COM2");

    ASSERT_TRUE(RunFromPortDialog([](TCommTest& test) {
        test.PortComboBoxDropDown();
        test.PortComboBox->setCurrentIndex(1);
        test.OKButton->click();
        return test.result();
    }));
    EXPECT_EQ(ports.PortComboBox->Ports(), (std::vector<std::string>{"COM3", "COM6"}));
    EXPECT_EQ(ports.Selected(), "COM6");
}

TEST_F(CableTestTest, ThePortChosenAfterTheTestOpensWithThePortDialogsOK) {
    TMain& main = Main();
    main.FPortList = {"COM1", "COM2"};
    desktop.dialogScripts.push_back([&](QDialog& dialog) {
        auto& ports = dynamic_cast<TPortSet&>(dialog);
        desktop.dialogScripts.push_back([](QDialog& inner) {
            auto& test = dynamic_cast<TCommTest&>(inner);
            test.PortComboBox->setCurrentIndex(1);
            test.PortComboBoxChange();
            test.OKButton->click();
            return test.result();
        });
        ports.TestPortButton->click();
        EXPECT_EQ(ports.Selected(), "COM2");
        return 1;
    });
    main.Port1Click();
    EXPECT_EQ(main.GetPortName(), "COM2");
    EXPECT_TRUE(main.AdvancedCom1.Initialized());
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace pallix::applets::dialux::test
