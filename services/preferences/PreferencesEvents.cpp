/*
 * Creates the shared event source on first use and returns that same object afterwards.
 */
#include "services/preferences/PreferencesEvents.h"

namespace pallix {

PreferencesEvents& PreferencesEvents::Instance() {
    static PreferencesEvents events;
    return events;
}

}  // namespace pallix
