// Start and stop of the whole program, also for tests that run it in one process.
#pragma once

// Creates the windows in their fixed order: main window, track window, graph settings dialog.
void CreateGlidexForms();
// Destroys every window and clears their global pointers.
void DestroyGlidexForms();
