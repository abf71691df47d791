/*
 * Holds the family table that drives the factory, tying type codes to the functions that make a
 * device and its link. The makers are templates whose instances become plain function pointers, so
 * the table can be built at compile time. Lookups return pointers into this static table, which
 * callers must not free.
 */
#include "devices/DeviceKinds.h"

#include <array>

#include "devices/ClassicIO.h"
#include "devices/Event.h"
#include "devices/Ferrix.h"
#include "devices/FerrixIO.h"
#include "devices/Lurkit.h"
#include "devices/M41.h"
#include "devices/OpticIO.h"
#include "devices/PacketProbe.h"
#include "devices/QPTLogger.h"
#include "devices/State.h"
#include "devices/TimeStampIO.h"
#include "devices/Vexo.h"
#include "devices/VexoPlusIO.h"

namespace pallix {

namespace {

// Each instance returns the base pointer type, so makers of different classes fit the same table
// column; the class needs a constructor without arguments.
template <class Device>
std::unique_ptr<CDevice> Make() {
    return std::make_unique<Device>();
}

template <class Link>
std::unique_ptr<LoggerIO> MakeLink() {
    return std::make_unique<Link>();
}

// A family gets its device maker, and its link maker where that is missing, once its
// classes are built.
constexpr std::array<DeviceKind, 11> kDeviceKinds{{
    {.type = 1, .makeDevice = Make<CVexo>, .makeLink = MakeLink<ClassicIO>, .name = "Vexo"},
    {.type = 2, .makeDevice = Make<CLurkit>, .makeLink = MakeLink<ClassicIO>, .name = "Lurkit"},
    {.type = 3, .makeDevice = Make<CLurkit>, .makeLink = MakeLink<OpticIO>, .name = "Lurkit"},
    // Found by the identification, but nothing the factory builds.
    {.type = 4},
    {.type = 5, .makeDevice = Make<CLurkit>, .makeLink = MakeLink<OpticIO>, .name = "Lurkit"},
    {.type = 6,
     .makeDevice = Make<CState>,
     .makeLink = MakeLink<TimeStampIO>,
     .name = "Vexo",
     .identifiesFlags = true},
    {.type = 7,
     .makeDevice = Make<CEvent>,
     .makeLink = MakeLink<TimeStampIO>,
     .name = "Vexo",
     .identifiesFlags = true},
    {.type = 8,
     .makeDevice = Make<CM41>,
     .makeLink = MakeLink<VexoPlusIO>,
     .name = "Vexo",
     .identifiesPorts = true,
     .identifiesFlags = true},
    {.type = 9,
     .makeDevice = Make<CVexoFerrix>,
     .makeLink = MakeLink<VexoFerrixIO>,
     .name = "Ferrix",
     .identifiesFlags = true},
    {.type = 10,
     .makeDevice = Make<CVexoFerrix>,
     .makeLink = MakeLink<VexoFerrixIO>,
     .name = "Ferrix",
     .identifiesFlags = true},
    // The tagged-protocol logger holds its packet link itself, on the device's port.
    {.type = kTaggedLoggerType, .makeDevice = Make<CQPTLogger>, .name = "Vexo"},
}};

}  // namespace

std::span<const DeviceKind> AllDeviceKinds() { return kDeviceKinds; }

// Compares the type field instead of indexing, so row order does not matter to it. Type 4 finds a
// row whose makeDevice is null, while type 0 or 12 gives null, so callers must check both.
const DeviceKind* FindDeviceKind(std::uint16_t type) {
    for (const DeviceKind& kind : kDeviceKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

}  // namespace pallix
