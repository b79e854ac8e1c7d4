// The optical-table designer.
#include "Forms.h"
#include "Program.h"
#include "SysUtils.h"

#include <exception>

// Set before any window exists, because the main window's constructor reads ParamStr(1) to find a
// layout file to open.
int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    try {
        Application->Initialize();
        CreateBeamdeskForms();
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (const std::exception& e) {
        Application->ShowException(Exception(e.what()));
    } catch (...) {
        // Any other exception is reported with an empty message, and the exit status stays 0.
        Application->ShowException(Exception(""));
    }
    return 0;
}
