// Runs the whole designer in the test process: start with command-line arguments, stop in
// TearDown, and read pixels, panels and positions.
#pragma once

#include "ObjProp.h"
#include "Program.h"
#include "TestDriver.h"
#include "main.h"

#include <gtest/gtest.h>

#include <vector>

namespace beamtest {

class Beamdesk : public testing::Test {
protected:
    void Start(std::vector<String> args = {}) {
        args.insert(args.begin(), "Beamdesk64");
        std::vector<char*> argv;
        for (String& a : args) argv.push_back(a.data());
        SetCommandLine(int(argv.size()), argv.data());
        Application->Initialize();
        CreateBeamdeskForms();
        MainForm->Show();
        px::test::ProcessMessages();
    }
    void TearDown() override { DestroyBeamdeskForms(); }
    TColor BmpPixel(double xMm, double yMm) {
        return MainForm->Bmp->Canvas->Pixels[MainForm->View().PxX(xMm)][MainForm->View().PxY(yMm)];
    }
    String Panel(int i) { return px::test::PanelText(MainForm->StatusBar, i); }
    // Client pixel of a table position, for the mouse.
    static int PxX(double xMm) { return MainForm->View().PxX(xMm); }
    static int PxY(double yMm) { return MainForm->View().PxY(yMm); }
    // Puts components straight into the table (as a layout read would).
    static void Place(const std::vector<OPTICAL_COMPONENT>& comps) {
        for (size_t i = 0; i < comps.size(); ++i) MainForm->opt[i] = comps[i];
        MainForm->last_obj = int(comps.size());
        MainForm->FormPaint(MainForm);
    }
};

}   // namespace beamtest
