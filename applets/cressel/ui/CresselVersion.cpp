/*
 * Supplies the applet's description, names and version as one resource, built on the first call.
 */
#include "applets/cressel/ui/CresselVersion.h"

namespace pallix::applets {

const VersionResource& CresselVersionResource() {
    static const VersionResource resource = AppletVersionResource(
        "Launch/Readout Software for Vexo Cressel", "Cressel", "Vexo Cressel", "2.0.2");
    return resource;
}

}  // namespace pallix::applets
