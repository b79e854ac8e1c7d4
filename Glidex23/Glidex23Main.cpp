// The track-statistics program.
#include "Forms.h"
#include "Program.h"
#include "SysUtils.h"

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    try {
        Application->Initialize();
        CreateGlidexForms();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (...) {   // anything else shows as a platform exception with an empty message
        Application->ShowException(Exception(""));
    }
    return 0;
}
