/*
 * Maps each launch dialog kind in its table to a function that runs that dialog, so callers need
 * no knowledge of the dialog classes. FindLaunchDialog hands back a plain function pointer, and
 * the dialog itself is built when that pointer is called. Five rows share the RunLaunchDialogFor
 * template, which casts the device, image and record to the types its dialog expects; the tagged
 * row has its own runner, because its link comes from the launch record.
 */
#include "devices/ui/LaunchDialogs.h"

#include "datamodel/LurkitFile.h"
#include "datamodel/StdLoggerFile.h"
#include "datamodel/TimeStampEventFile.h"
#include "datamodel/TimeStampStateFile.h"
#include "datamodel/VexoPlusFile.h"
#include "devices/QPTLaunchChoices.h"
#include "devices/ui/EventLaunchDlg.h"
#include "devices/ui/LaunchDlgParts.h"
#include "devices/ui/LurkLaunchDlg.h"
#include "devices/ui/M41LaunchDlg.h"
#include "devices/ui/QPacketLaunchLink.h"
#include "devices/ui/StateLaunchDlg.h"
#include "devices/ui/VexoLaunchDlg.h"
#include "devices/ui/WSLaunchDlg.h"

namespace pallix {

namespace {

// The tagged logger's dialog works on the link's image, not on the one handed in.
int RunTaggedLaunchDialog(CDevice& device, LoggerFile&, LaunchChoices& choices,
                          const DeviceDlgServices& services) {
    // A record of another family, or one without a link, ends as a cancel before a dialog is
    // built.
    auto* own = dynamic_cast<CQPTLaunchChoices*>(&choices);
    if (!own || !own->link) return kLaunchDlgCancel;
    QPacketLaunchLink link(*own->link);
    return RunWSLaunchDialog(&device, link, *own, services);
}

struct LaunchDialogEntry {
    LaunchDialogKind kind;
    LaunchDialogRunner run;
};

constexpr LaunchDialogEntry kLaunchDialogs[] = {
    {LaunchDialogKind::kClassic, RunLaunchDialogFor<CVexoLaunchDlg>},
    {LaunchDialogKind::kLurkit, RunLaunchDialogFor<CLurkLaunchDlg>},
    {LaunchDialogKind::kState, RunLaunchDialogFor<CStateLaunchDlg>},
    {LaunchDialogKind::kEvent, RunLaunchDialogFor<CEventLaunchDlg>},
    {LaunchDialogKind::kMultichannel, RunLaunchDialogFor<CM41LaunchDlg>},
    {LaunchDialogKind::kTagged, RunTaggedLaunchDialog},
};

}  // namespace

LaunchDialogRunner FindLaunchDialog(LaunchDialogKind kind) {
    for (const LaunchDialogEntry& entry : kLaunchDialogs)
        if (entry.kind == kind) return entry.run;
    // A kind without a row ends here, so the caller must test the pointer before calling through
    // it.
    return nullptr;
}

}  // namespace pallix
