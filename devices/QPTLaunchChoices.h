// What the tagged-protocol logger's launch hands its dialog: the link, whose image the
// dialog edits and hands back, and the start mode chosen.
#pragma once

#include "devices/DeviceUi.h"

namespace pallix {

class QPacketIO;

class CQPTLaunchChoices : public LaunchChoices {
  public:
    LaunchDialogKind GetLaunchDialog() const override { return LaunchDialogKind::kTagged; }

    QPacketIO* link = nullptr;  // not owned; the dialog takes the image from it and hands it back
    int startMode = 0;          // 0 now, 1 delayed, 2 button, 3 save settings for a later launch
};

}  // namespace pallix
