// The guard of the main window's whole-record commands (writers, record average and SD image, page of
// frames): the hourglass; frame moves and other whole-record commands are ignored as during the frame
// loop, and the "File" menu (open, writers, batches) is disabled, since ReadFrame lets messages run.
// Esc still sets `cancel`. Messages of the frames it reads are shown once each when it ends.
#pragma once

#include "main.h"

struct WriterRun {
    TMessagePass messages{"frames", true};
    TMainForm* m;
    bool fileMenu;
    explicit WriterRun(TMainForm* f) : m(f), fileMenu(f->File->Enabled) {
        m->Cursor = crHourGlass;
        m->playing = true;
        m->File->Enabled = false;
    }
    ~WriterRun() {
        m->Cursor = crDefault;
        m->playing = false;
        m->File->Enabled = fileMenu;
    }
    WriterRun(const WriterRun&) = delete;
    WriterRun& operator=(const WriterRun&) = delete;
};
