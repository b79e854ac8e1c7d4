// Program entry of both builds; PX_BUILD_VARIANT is 0 for Pixolan23 and 1 for Pixolan23-L.
#include "Dialogs.h"
#include "Forms.h"
#include "main.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    pxBuildVariant = PX_BUILD_VARIANT;
    try {
        Application->Initialize();
        UseConsoleHostWhenOffscreen();   // without a display nobody can answer a box
        Application->HelpFile = "\\Pixolan.hlp";
        Application->Title = "Pixolan23";
        CreatePixolanForms();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return MainForm ? MainForm->exitStatus : 0;
}
