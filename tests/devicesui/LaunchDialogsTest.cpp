// Each model's launch record brings up its own family's dialog through the desktop's device
// dialogs.
#include <gtest/gtest.h>

#include <typeinfo>

#include "datamodel/LurkitFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoFile.h"
#include "datamodel/VexoPlusFile.h"
#include "devices/Event.h"
#include "devices/Lurkit.h"
#include "devices/M41.h"
#include "devices/State.h"
#include "devices/Vexo.h"
#include "devices/ui/EventLaunchDlg.h"
#include "devices/ui/LaunchDialogs.h"
#include "devices/ui/LurkLaunchDlg.h"
#include "devices/ui/M41LaunchDlg.h"
#include "devices/ui/QtDeviceUi.h"
#include "devices/ui/StateLaunchDlg.h"
#include "devices/ui/VexoLaunchDlg.h"
#include "tests/support/qt/QtTestSupport.h"

namespace pallix {
namespace {

// The dialog the family's record brings up, ended with Cancel; without a link the dialog
// reads nothing from a logger.
template <class Device, class Image, class Dialog>
void ExpectOwnDialog() {
    SCOPED_TRACE(typeid(Dialog).name());
    test::ScriptedUi desktop;
    platform::ScopedUi useDesktop{desktop};
    QtDeviceUi qtUi;
    Device device;
    Image image;
    typename Dialog::Choices choices;
    ASSERT_NE(FindLaunchDialog(choices.GetLaunchDialog()), nullptr);
    bool own = false;
    desktop.dialogScripts.push_back([&](QDialog& shown) {
        own = dynamic_cast<Dialog*>(&shown) != nullptr;
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(qtUi.RunLaunchDialog(device, image, choices), kLaunchDlgCancel);
    EXPECT_EQ(desktop.dialogsRun, 1);
    EXPECT_TRUE(own);
}

TEST(LaunchDialogs, EachRecordBringsUpItsFamilysDialog) {
    ExpectOwnDialog<CVexo, VexoFile, CVexoLaunchDlg>();
    ExpectOwnDialog<CLurkit, LurkitFile, CLurkLaunchDlg>();
    ExpectOwnDialog<CState, TimeStampStateFile, CStateLaunchDlg>();
    ExpectOwnDialog<CEvent, TimeStampEventFile, CEventLaunchDlg>();
    ExpectOwnDialog<CM41, VexoPlusFile, CM41LaunchDlg>();
}

}  // namespace
}  // namespace pallix
