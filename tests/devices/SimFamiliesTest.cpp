// The simulators' table against the data model's: every family whose memory a link reads
// into an image has a simulator to serve it, so that its readout can be tried end to end.
#include <gtest/gtest.h>

#include "datamodel/LoggerFamilies.h"
#include "sim/SimFamilies.h"

namespace pallix {
namespace {

TEST(SimFamilies, EveryFamilyWithAnImageHasASimulator) {
    for (const LoggerFamily& family : AllLoggerFamilies()) {
        if (!family.makeImage) continue;
        EXPECT_NE(sim::FindSimFamily(family.type), nullptr) << "type " << family.type;
    }
}

}  // namespace
}  // namespace pallix
