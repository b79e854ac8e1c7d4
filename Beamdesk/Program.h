// Start and stop of the whole program, also for tests that run it in one process.
#pragma once

// Creates the windows in their fixed order: main window, table-size dialog, properties dialog.
void CreateBeamdeskForms();
// Destroys every window and clears their global pointers.
void DestroyBeamdeskForms();
