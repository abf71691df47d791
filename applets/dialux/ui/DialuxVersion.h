// Dialux's version information, as its program file would carry it.
#pragma once

#include "applets/common/ui/VersionInfo.h"

namespace pallix::applets {

const VersionResource& DialuxVersionResource();

}  // namespace pallix::applets
