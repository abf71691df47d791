// The separators of the applets' text exports, as the system's regional settings give
// them.
#pragma once

namespace pallix::applets {

struct ExportSeparators {
    char date = '/';
    char time = ':';
    char decimal = '.';
};

}  // namespace pallix::applets
