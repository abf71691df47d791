#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/LoggerDatafile.h"
#include "datamodel/TagCatalogue.h"
#include "datamodel/TagStream.h"
#include "datamodel/TaggedFile.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TzGuard.h"

namespace pallix {
namespace {

using test::TaggedImage;
using test::TaggedSensor;
using Bytes = std::vector<std::uint8_t>;

class TaggedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetTagCataloguePath(PALLIX_TAGLIST_FILE);
        ResetTagCatalogue();
    }
    void TearDown() override {
        SetTagCataloguePath({});
        ResetTagCatalogue();
    }
    static int Open(TaggedFile& file, const Bytes& bytes) {
        return file.SetImage(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    }
    test::TzGuard tz_{test::kEastern};
};

TEST_F(TaggedFileTest, TheSmallestImageOpensWithNoSamples) {
    TaggedFile file;
    ASSERT_EQ(Open(file, TaggedImage().Build()), 0);
    EXPECT_EQ(file.GetSampleCount(), 0u);
    EXPECT_EQ(file.GetSensorCount(), 1);
    EXPECT_EQ(file.GetMeasurementCount(), 2);  // the sensor and its *F form
}

}  // namespace
}  // namespace pallix
