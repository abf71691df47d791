/*
 * Keeps two name-to-code lists in one function-local static and searches them in order. Init
 * copies the constant tables into the lists, lookups and listings read them, and Cleanup empties
 * them. The initialised flag alone decides whether Init fills, so Cleanup must reset it together
 * with the lists.
 */
#include "datamodel/MeasRegistry.h"

#include <cstring>
#include <vector>

#include "datamodel/ByteOrder.h"
#include "datamodel/LString.h"

namespace pallix {

namespace {

struct Definition {
    const char* name;
    const char* code;  // four characters, or null for code 0
};

// The three unnamed entries lead each list, so the empty name finds code 0 first and
// the "????" and "****" codes are never found by name.
constexpr Definition kProperties[] = {
    {"", nullptr},
    {"", "????"},
    {"", "****"},
    {"Temperature", "TEMP"},
    {"High-Res Temp", "TEMP"},
    {"RH", "RELH"},
    {"Uncomp RH", "UCRH"},
    {"Altitude", "ALTI"},
    {"Pressure", "PRES"},
    {"Intensity", "INTS"},
    {"Dew Point", "DEWP"},
    {"Voltage", "VOLT"},
    {"Time", "TIME"},
    {"Abs Humidity", "ABSH"},
    {"Int", "INTS"},
    {"State", "STAT"},
    {"Event", "EVNT"},
};

// Table order is the order GetUnits returns. A lookup needs the exact text, so "*C" finds DEGC
// while "C" finds nothing and gives 0.
constexpr Definition kUnits[] = {
    {"", nullptr},
    {"", "????"},
    {"", "****"},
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

struct Entry {
    LString name;
    std::uint32_t code;
};

struct Registry {
    bool initialised = false;
    std::vector<Entry> properties;
    std::vector<Entry> units;
};

// Built on the first call, so it is ready whenever a caller first needs it. The language guards
// that construction, but nothing locks the lists, so Init and Cleanup must not run alongside a
// lookup.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

template <std::size_t N>
void Fill(std::vector<Entry>& list, const Definition (&definitions)[N]) {
    list.clear();
    list.reserve(N);
    for (const Definition& d : definitions) {
        // The four characters are read highest byte first, so "RELH" becomes 0x52454C48. A null
        // code must be caught here because GetU32BE would be handed a null pointer.
        const std::uint32_t code =
            d.code ? GetU32BE(reinterpret_cast<const std::uint8_t*>(d.code)) : 0;
        list.push_back({LString(d.name), code});
    }
}

// Each name is copied into a std::string, so the result stays usable after Cleanup.
std::vector<MeasRegistryEntry> Copy(const std::vector<Entry>& list) {
    std::vector<MeasRegistryEntry> out;
    out.reserve(list.size());
    for (const Entry& entry : list) out.push_back({entry.name.Text(), entry.code});
    return out;
}

// Names lead to codes but not back: "Intensity" and "Int" both give INTS. A return of 0 does not
// tell an unknown name from an unnamed entry.
std::uint32_t Find(const std::vector<Entry>& list, const char* name) {
    if (!name) return 0;
    for (const Entry& entry : list) {
        if (std::strcmp(entry.name.Text(), name) == 0) return entry.code;
    }
    return 0;
}

}  // namespace

void MeasRegistry::Init() {
    Registry& registry = TheRegistry();
    if (registry.initialised) return;
    Fill(registry.properties, kProperties);
    Fill(registry.units, kUnits);
    registry.initialised = true;
}

void MeasRegistry::Cleanup() {
    Registry& registry = TheRegistry();
    registry.properties.clear();
    registry.units.clear();
    registry.initialised = false;
}

std::uint32_t MeasRegistry::GetPropCode(const char* name) {
    return Find(TheRegistry().properties, name);
}

std::uint32_t MeasRegistry::GetUnitCode(const char* name) {
    return Find(TheRegistry().units, name);
}

std::vector<MeasRegistryEntry> MeasRegistry::GetProperties() {
    return Copy(TheRegistry().properties);
}

std::vector<MeasRegistryEntry> MeasRegistry::GetUnits() { return Copy(TheRegistry().units); }

}  // namespace pallix
