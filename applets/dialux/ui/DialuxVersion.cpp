/*
 * Builds the applet's version resource once, on the first call, and returns the same object
 * afterwards.
 */
#include "applets/dialux/ui/DialuxVersion.h"

namespace pallix::applets {

const VersionResource& DialuxVersionResource() {
    static const VersionResource resource = AppletVersionResource(
        "Launch/Readout Software for Vexo Dialux", "Dialux", "Vexo Dialux", "2.0.3");
    return resource;
}

}  // namespace pallix::applets
