// Dialux: the applet of the Vexo Dialux temperature and humidity logger.
#include "applets/common/ui/AppletProgram.h"
#include "applets/dialux/ui/DialuxVersion.h"
#include "applets/dialux/ui/MainForm.h"

int main(int argc, char** argv) {
    using namespace pallix::applets;
    return RunApplet<dialux::TMain>(argc, argv, DialuxVersionResource());
}
