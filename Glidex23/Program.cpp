/*
 * Creates the main window, the track window and the graph settings dialog through the application,
 * and destroys them all, nulling each global pointer.
 */
#include "Program.h"

#include "Graph.h"
#include "PxgraphDlg.h"
#include "main.h"

void CreateGlidexForms() {
    Application->MainFormOnTaskBar = true;
    Application->Title = "Glidex23";
    Application->CreateForm(MainForm);
    Application->CreateForm(GraphForm);
    Application->CreateForm(PxgraphDlgForm);
}

void DestroyGlidexForms() {
    Application->DestroyForms();
    MainForm = nullptr;
    GraphForm = nullptr;
    PxgraphDlgForm = nullptr;
}
