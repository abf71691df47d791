#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datamodel/MeasRegistry.h"
#include "datamodel/ByteOrder.h"

namespace pallix {
namespace {

std::uint32_t CodeOf(const char* text) {
    return GetU32BE(reinterpret_cast<const std::uint8_t*>(text));
}

std::string TextOf(std::uint32_t code) {
    std::uint8_t bytes[4];
    PutU32BE(code, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}

class MeasRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MeasRegistry::Cleanup();
        MeasRegistry::Init();
    }
    void TearDown() override { MeasRegistry::Cleanup(); }
};

struct Row {
    const char* name;
    const char* code;
};

TEST_F(MeasRegistryTest, EveryPropertyNameGivesItsBigEndianCode) {
    const Row rows[] = {
        {"Temperature", "TEMP"}, {"High-Res Temp", "TEMP"}, {"RH", "RELH"},
        {"Uncomp RH", "UCRH"},   {"Altitude", "ALTI"},      {"Pressure", "PRES"},
        {"Intensity", "INTS"},   {"Dew Point", "DEWP"},     {"Voltage", "VOLT"},
        {"Time", "TIME"},        {"Abs Humidity", "ABSH"},  {"Int", "INTS"},
        {"State", "STAT"},       {"Event", "EVNT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t code = MeasRegistry::GetPropCode(row.name);
        EXPECT_EQ(code, CodeOf(row.code));
        EXPECT_EQ(TextOf(code), row.code);
    }
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), 0x54454D50u);
}

TEST_F(MeasRegistryTest, EveryUnitNameGivesItsBigEndianCode) {
    const Row rows[] = {
        {"*C", "DEGC"},
        {"*F", "DEGF"},
        {"%", "PERC"},
        {"gm/M3", "GMM3"},
        {"ft", "FEET"},
        {"meters", "MTRS"},
        {"in Hg", "INHG"},
        {"pisa", "PISA"},
        {"mbar", "MBAR"},
        {"Lumens", "LMNS"},
        {"Relative Seconds", "RSEC"},
        {"Absolute Seconds", "ASEC"},
        {"V", "VLTS"},
        {"log Lum/sqf", "LLSF"},
        {"log Lum/sqm", "LLSM"},
        {"L/sf", "LSQF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t code = MeasRegistry::GetUnitCode(row.name);
        EXPECT_EQ(code, CodeOf(row.code));
        EXPECT_EQ(TextOf(code), row.code);
    }
    EXPECT_EQ(MeasRegistry::GetUnitCode("%"), 0x50455243u);
}

TEST_F(MeasRegistryTest, UnknownAndEmptyNamesGiveZero) {
    for (const char* name : {"Temp", "temperature", "Temperature ", "", "????", "****", "*c",
                             "lum/sqf", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(MeasRegistry::GetPropCode(name), 0u);
        EXPECT_EQ(MeasRegistry::GetUnitCode(name), 0u);
    }
}

TEST_F(MeasRegistryTest, PropertiesAndUnitsAreSeparateLists) {
    EXPECT_EQ(MeasRegistry::GetPropCode("*C"), 0u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("Temperature"), 0u);
}

TEST_F(MeasRegistryTest, LookupsGiveZeroUntilInitAndAfterCleanup) {
    MeasRegistry::Cleanup();
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), 0u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), 0u);

    MeasRegistry::Init();
    MeasRegistry::Init();  // a second call changes nothing
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), CodeOf("TEMP"));
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), CodeOf("DEGC"));

    MeasRegistry::Cleanup();
    EXPECT_EQ(MeasRegistry::GetPropCode("Temperature"), 0u);
    EXPECT_EQ(MeasRegistry::GetUnitCode("*C"), 0u);
}

}  // namespace
}  // namespace pallix
