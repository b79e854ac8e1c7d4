// Palettes and the status bar.
#include <algorithm>
#include <cstdio>

#include "main.h"
#include "spot.h"

// Reads the settings file; at start (readDefault) a missing "Pixolan.ini" is skipped silently.
void TMainForm::ReadSettingsFileClick(TObject*) {
    if (readDefault) {
        readDefault = false;
        if (!FileExists("Pixolan.ini")) return;
    }
}

