/*
 * Builds the options form as two groups of tick boxes with OK and Cancel. It stores nothing
 * itself: the boxes hold the choices, and the result tells the caller whether to take them.
 */
#include "applets/common/ui/OptionsForm.h"

#include "platform/qt/UiServices.h"

namespace pallix::applets {

namespace {

// The box is a child of the group, so its position counts from the group's corner. The group's
// geometry must be set first, as its width is read here: 316 gives a box 316 - 24 = 292 wide.
QCheckBox* AddCheckBox(QGroupBox* group, const QString& caption, int top) {
    auto* box = new QCheckBox(caption, group);
    box->setGeometry(12, top, group->width() - 24, 20);
    return box;
}

}  // namespace

TOptionsDialog::TOptionsDialog(QWidget* parent)
    : TMessageForm(QStringLiteral("Program Options"), {340, 212}, Esc::Cancels, parent) {
    GroupBox1 = new QGroupBox(QStringLiteral("Readout file name includes: "), this);
    GroupBox1->setGeometry(12, 8, 316, 96);
    SNCheckBox = AddCheckBox(GroupBox1, QStringLiteral("Logger Serial Number"), 22);
    LaunchNumberCheckBox = AddCheckBox(GroupBox1, QStringLiteral("Logger Deployment Number"), 46);
    TimeCheckBox = AddCheckBox(GroupBox1, QStringLiteral("Time of Readout"), 70);
    GroupBox2 = new QGroupBox(QStringLiteral("Warning Dialogs"), this);
    GroupBox2->setGeometry(12, 112, 316, 50);
    LaunchingWillEraseDataCheckBox =
        AddCheckBox(GroupBox2, QStringLiteral("Show \"Launching will erase data\" dialog"), 22);
    Button1 = AddResultButton(QStringLiteral("OK"), platform::kIdOk, {82, 174, 75, 25});
    Button2 = AddResultButton(QStringLiteral("Cancel"), platform::kIdCancel, {183, 174, 75, 25});
}

}  // namespace pallix::applets
