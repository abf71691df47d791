/*
 * Checks that the registry turns measurement names and unit names into 32-bit codes, each code
 * being four characters packed big-endian. The fixture empties and refills the static registry
 * around each test, because that state outlives a single test. BothLists pairs each list with its
 * own lookup and with the lookup of the other list, so the same loops cover properties and units.
 * Some tests compare against fixed codes, others feed the listed names back through the lookups,
 * and the last one drives Init and Cleanup itself.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/MeasRegistry.h"

namespace pallix {
namespace {

// Reads exactly four bytes, so the text must hold at least four characters: "TEMP" is 54 45 4D 50
// and gives 0x54454D50.
std::uint32_t CodeOf(const char* text) {
    return GetU32BE(reinterpret_cast<const std::uint8_t*>(text));
}

std::string TextOf(std::uint32_t code) {
    std::uint8_t bytes[4];
    PutU32BE(code, bytes);
    // The length is passed because the four bytes carry no terminator; it also keeps zero bytes,
    // so code 0 gives a string of four.
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

class MeasRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleanup comes first so that entries left by earlier code in the process cannot pass for
        // the result of Init.
        MeasRegistry::Cleanup();
        MeasRegistry::Init();
    }
    void TearDown() override { MeasRegistry::Cleanup(); }
};

using Lookup = std::uint32_t (*)(const char*);
using Sharing = std::map<std::uint32_t, std::vector<std::string>>;
struct List {
    const char* what;
    std::vector<MeasRegistryEntry> entries;
    Lookup lookup;
    Lookup other;     // the other list's lookup
    Sharing aliases;  // names of one measured quantity, which share its code
};

std::vector<List> BothLists() {
    // The names must stand in the order of the registry's entries, since whole vectors are
    // compared later: "Int" before "Intensity" would fail.
    const Sharing propertyAliases = {{CodeOf("TEMP"), {"Temperature", "High-Res Temp"}},
                                     {CodeOf("INTS"), {"Intensity", "Int"}}};
    return {{"properties", MeasRegistry::GetProperties(), MeasRegistry::GetPropCode,
             MeasRegistry::GetUnitCode, propertyAliases},
            {"units",
             MeasRegistry::GetUnits(),
             MeasRegistry::GetUnitCode,
             MeasRegistry::GetPropCode,
             {}}};
}

// Worked codes, each computed by hand from its four characters.
TEST_F(MeasRegistryTest, NamesGiveTheirBigEndianCodes) {
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), 0x54454D50u);
    EXPECT_EQ(MeasRegistry::GetPropCode("High-Res Temp"), 0x54454D50u);
    EXPECT_EQ(MeasRegistry::GetPropCode("RH"), 0x52454C48u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("%"), 0x50455243u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), 0x44454743u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("*F"), 0x44454746u);
}

TEST_F(MeasRegistryTest, EveryNamedEntryIsFoundByItsNameAndHoldsFourCharacters) {
    for (const List& list : BothLists()) {
        SCOPED_TRACE(list.what);
        // Three entries have no name, so more than three are needed for the loop below to check
        // any lookup.
        EXPECT_GT(list.entries.size(), 3u);
        for (const MeasRegistryEntry& entry : list.entries) {
            if (entry.name.empty()) continue;
            SCOPED_TRACE(entry.name);
            EXPECT_EQ(list.lookup(entry.name.c_str()), entry.code);
            const std::string code = TextOf(entry.code);
            // The casts below matter because isupper and isdigit are undefined for negative
            // values, which a plain char can hold.
            for (char c : code)
                EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) ||
                            std::isdigit(static_cast<unsigned char>(c)))
                    << code;
            // Properties and units are looked up in lists of their own.
            EXPECT_EQ(list.other(entry.name.c_str()), 0u);
        }
    }
}

TEST_F(MeasRegistryTest, NamesAreUniqueAndOnlyAliasesShareACode) {
    for (const List& list : BothLists()) {
        SCOPED_TRACE(list.what);
        std::set<std::string> names;
        Sharing byCode;
        for (const MeasRegistryEntry& entry : list.entries) {
            if (entry.name.empty()) continue;
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
            byCode[entry.code].push_back(entry.name);
        }
        for (const auto& [code, sharing] : byCode) {
            if (sharing.size() == 1) continue;
            const auto expected = list.aliases.find(code);
            // Asserted, not just expected: the next line dereferences the iterator, which is end()
            // when a code is shared without being listed as an alias.
            ASSERT_NE(expected, list.aliases.end()) << TextOf(code);
            EXPECT_EQ(sharing, expected->second);
        }
    }
}

// The unnamed entries lead each list: the empty name finds code 0, and the codes of the
// other two are never found by name.
TEST_F(MeasRegistryTest, UnnamedEntriesLeadEachList) {
    for (const List& list : BothLists()) {
        SCOPED_TRACE(list.what);
        // Ends the test before the fixed indexes 0 to 2 could run past a shorter list.
        ASSERT_GE(list.entries.size(), 3u);
        EXPECT_EQ(list.entries[0].code, 0u);
        EXPECT_EQ(list.entries[1].code, CodeOf("????"));
        EXPECT_EQ(list.entries[2].code, CodeOf("****"));
        for (std::size_t i = 0; i < list.entries.size(); ++i)
            EXPECT_EQ(list.entries[i].name.empty(), i < 3) << i;
    }
}

TEST_F(MeasRegistryTest, UnknownAndEmptyNamesGiveZero) {
    // Wrong case, a trailing space and the text of a code all count as unknown. The cast gives the
    // null pointer the same type as the other elements, which a braced list needs.
    for (const char* name : {"Temp", "temperature", "Temperature ", "", "????", "****", "*c",
                             "lum/sqf", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(MeasRegistry::GetPropCode(name), 0u);
        EXPECT_EQ(MeasRegistry::GetUnitCode(name), 0u);
    }
}

TEST_F(MeasRegistryTest, LookupsGiveZeroUntilInitAndAfterCleanup) {
    // SetUp has already called Init, so the empty state has to be restored before it can be
    // checked.
    MeasRegistry::Cleanup();
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), 0u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), 0u);
    EXPECT_TRUE(MeasRegistry::GetProperties().empty());
    EXPECT_TRUE(MeasRegistry::GetUnits().empty());

    MeasRegistry::Init();
    const std::size_t properties = MeasRegistry::GetProperties().size();
    MeasRegistry::Init();  // a second call changes nothing
    EXPECT_EQ(MeasRegistry::GetProperties().size(), properties);
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), CodeOf("TEMP"));
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), CodeOf("DEGC"));

    MeasRegistry::Cleanup();
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), 0u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), 0u);
}

}  // namespace
}  // namespace pallix
