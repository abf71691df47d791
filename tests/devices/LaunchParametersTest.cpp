// Every model's launch record is kept whole between the launches of a multiple launch: a
// record with every field set goes into a logger and comes back out of it unchanged.
#include <gtest/gtest.h>

#include "devices/Event.h"
#include "devices/Lurkit.h"
#include "devices/M41.h"
#include "devices/State.h"
#include "devices/Vexo.h"

namespace pallix {
namespace {

template <class Device, class Parameters>
void ExpectKeptWhole(const Parameters& filled) {
    SCOPED_TRACE(typeid(Device).name());
    // A field left at its default could not show that it was copied.
    ASSERT_NE(filled, Parameters());
    Device device;
    device.SetLaunchParameters(filled);
    EXPECT_EQ(dynamic_cast<const Parameters&>(*device.GetLaunchParameters()), filled);
    const auto copy = device.CloneLaunchParameters();
    EXPECT_EQ(dynamic_cast<const Parameters&>(*copy), filled);
    Parameters assigned;
    assigned.Assign(*copy);
    EXPECT_EQ(assigned, filled);
}

TEST(LaunchParameters, EveryModelsRecordIsCopiedWithAllItsFields) {
    CVexo::CVexoLaunchParameters vexo;
    vexo.description = "Walk-in cooler";
    vexo.interval = 240;
    vexo.wrapAround = 1;
    ExpectKeptWhole<CVexo>(vexo);

    CLurkit::CLurkitLaunchParameters lurkit;
    lurkit.description = "Freezer";
    lurkit.interval = 120;
    lurkit.wrapAround = 1;
    lurkit.delayedStart = 1;
    lurkit.triggeredStart = 1;
    lurkit.startTime = 1'700'000'000;
    lurkit.triggerDelayTime = LaunchDateTime::TimeOfDay(4, 5, 6);
    lurkit.triggerDelayDays = 3;
    ExpectKeptWhole<CLurkit>(lurkit);

    // What the state and event records share.
    const auto fillStamps = [](CTimeStampLogger::CTimeStampLaunchParameters& record) {
        record.description = "Dock door";
        record.wrapAround = 1;
        record.stealthMode = 1;
        record.delayedStart = 1;
        record.startTime = 1'700'000'000;
    };
    CState::CStateLaunchParameters state;
    fillStamps(state);
    state.openText = "Open";
    state.closeText = "Shut";
    ExpectKeptWhole<CState>(state);

    CEvent::CEventLaunchParameters event;
    fillStamps(event);
    event.eventName = "Tip";
    event.eventValue = 0.01;
    event.lockout = 1;
    event.lockoutTime = LaunchDateTime::TimeOfDay(0, 1, 30);
    ExpectKeptWhole<CEvent>(event);

    CM41::CM41LaunchParameters m41;
    m41.description = "Boiler room";
    m41.interval = 60;
    m41.wrapAround = 1;
    m41.delayedStart = 1;
    m41.startTime = 1'700'000'000;
    ExpectKeptWhole<CM41>(m41);
}

}  // namespace
}  // namespace pallix
