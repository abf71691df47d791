// Cressel: the applet of the Vexo Cressel water-temperature logger.
#include "applets/common/ui/AppletProgram.h"
#include "applets/cressel/ui/CresselVersion.h"
#include "applets/cressel/ui/MainForm.h"

int main(int argc, char** argv) {
    using namespace pallix::applets;
    return RunApplet<TMain>(argc, argv, CresselVersionResource());
}
