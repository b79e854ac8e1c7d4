/*
 * Creates the main window and both dialogs through Application, and destroys them all again,
 * clearing each global pointer.
 */
#include "Program.h"

#include "ObjProp.h"
#include "SizeDlg.h"
#include "main.h"

void CreateBeamdeskForms() {
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(MainForm);
    Application->CreateForm(SizeForm);
    Application->CreateForm(PropForm);
}

void DestroyBeamdeskForms() {
    Application->DestroyForms();
    MainForm = nullptr;
    SizeForm = nullptr;
    PropForm = nullptr;
}
