/*
 * Checks the table of logger families, whose rows tie a 16-bit type code to a label, a model name,
 * an image factory and a heritage tree builder. Two tests walk all rows, so a new row is checked
 * as soon as it is added. For a row with a factory, an image is made, parsed from a synthetic
 * file, traced back to the row by its own type code and handed to the tree builder.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/LiteLanguage.h"
#include "datamodel/LoggerFamilies.h"
#include "datamodel/LoggerFile.h"
#include "datamodel/LurkitFile.h"
#include "datamodel/NAryTree.h"
#include "datamodel/VexoFile.h"
#include "tests/support/ClassicImage.h"
#include "tests/support/PlusImage.h"
#include "tests/support/TaggedImage.h"
#include "tests/support/TimeStampImage.h"

namespace pallix {
namespace {

// A freshly made image of the type parsed from whichever fixture layout it takes;
// null when neither does.
std::unique_ptr<LoggerFile> ParsedImage(std::uint16_t type) {
    const auto code = static_cast<std::uint8_t>(type);
    const std::vector<std::vector<std::uint8_t>> fixtures = {
        test::ClassicImage(code).Samples({1, 2}).Build(),
        test::TimeStampImage(code).Records({test::TimeStampImage::Record(2)}).Build(),
        test::PlusImage().HeaderByte(7, code).Records({{1, 2, 3, 4}}).Build(),
        test::TaggedImage().RampRecords(3).Build(),
    };
    for (auto bytes : fixtures) {
        // Every try starts from reset interpreter state, a new image and its own copy of the
        // bytes, so a refused layout leaves nothing behind for the next one.
        LiteLanguage::ResetState();
        auto image = MakeLoggerImage(type);
        if (image && image->ParseFileImage(bytes) == 0) return image;
    }
    return nullptr;
}

TEST(LoggerFamilies, EachTypeCodeHasOneRowAndALabel) {
    std::set<std::uint16_t> types;
    for (const LoggerFamily& family : AllLoggerFamilies()) {
        SCOPED_TRACE(family.type);
        EXPECT_TRUE(types.insert(family.type).second) << "type code in two rows";
        EXPECT_NE(family.type, 0);
        EXPECT_FALSE(std::string(family.label).empty());
        // Addresses are compared: the lookup must return the row itself, not an equal copy.
        EXPECT_EQ(FindLoggerFamily(family.type), &family);
        // Recognising a data file is no use without the name it is shown under.
        if (family.fileByTypeByte || !family.fileMagic.empty()) {
            EXPECT_NE(family.modelName, nullptr);
        }
    }
}

TEST(LoggerFamilies, UnknownTypesGiveNothing) {
    // 0x0101: only a whole 16-bit code names a family, not its low byte.
    for (std::uint16_t type : {0, 4, 12, 255, 0x0101, 0xFFFF}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(FindLoggerFamily(type), nullptr);
        EXPECT_EQ(MakeLoggerImage(type), nullptr);
    }
}

TEST(LoggerFamilies, MadeImagesParseTheirOwnTypeAndAreDescribed) {
    int made = 0;
    for (const LoggerFamily& family : AllLoggerFamilies()) {
        if (!family.makeImage) {
            EXPECT_EQ(MakeLoggerImage(family.type), nullptr);
            continue;
        }
        SCOPED_TRACE(family.type);
        ++made;
        auto image = ParsedImage(family.type);
        ASSERT_NE(image, nullptr) << "the family's image refuses its own type code";
        EXPECT_EQ(FindLoggerFamily(image->GetLoggerType()), &family);
        // The row's builder must accept the row's own image object.
        CNAryNode root(CSeriesHeritageData{});
        BuildHeritageTree(root, *image, 0);
        // Children must appear exactly when the row names a builder; without one the root stays
        // empty.
        EXPECT_EQ(root.GetChildCount() > 0, family.buildHeritage != nullptr);
    }
    // Guards against a pass in which every row was skipped for want of a factory.
    EXPECT_GT(made, 0);
}

TEST(LoggerFamilies, ClassicLinkGetsTheImageClassOfItsType) {
    // The temporary owner lives until the end of the statement, so the cast still sees a live
    // image.
    EXPECT_NE(dynamic_cast<VexoFile*>(MakeLoggerImage(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<LurkitFile*>(MakeLoggerImage(2).get()), nullptr);
}

}  // namespace
}  // namespace pallix
