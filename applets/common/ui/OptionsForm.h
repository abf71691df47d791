// "Program Options": what the readout file's suggested name includes and whether the
// launch warns that it erases data. The caller fills the boxes and reads them back on OK.
#pragma once

#include <QCheckBox>
#include <QGroupBox>

#include "applets/common/ui/MessageForm.h"

namespace pallix::applets {

class TOptionsDialog : public TMessageForm {
  public:
    explicit TOptionsDialog(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QCheckBox* SNCheckBox;
    QCheckBox* LaunchNumberCheckBox;
    QCheckBox* TimeCheckBox;
    QGroupBox* GroupBox2;
    QCheckBox* LaunchingWillEraseDataCheckBox;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace pallix::applets
