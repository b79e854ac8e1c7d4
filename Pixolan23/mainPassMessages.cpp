// The message pass: boxes and on-image messages of work that repeats over many items, gathered and
// shown once each when the outermost pass closes.
#include <exception>
#include <optional>

#include "batch/PassMessages.h"
#include "main.h"

namespace {
std::optional<pxbatch::PassMessages> gathered;   // of the open outermost pass
long long currentItem = 0;
bool itemIsFrame = false;   // the item is the main window's current frame

long long Item() { return itemIsFrame && MainForm ? MainForm->frNum : currentItem; }
}   // namespace

TMessagePass::TMessagePass(const char* many, bool overFrames) {
    if (gathered) return;
    gathered.emplace(many);
    currentItem = 0;
    itemIsFrame = overFrames;
    outer_ = true;
}

TMessagePass::~TMessagePass() {
    if (!outer_) return;
    const std::vector<pxbatch::PassMessages::Message> shown = gathered->Messages();
    gathered.reset();
    if (std::uncaught_exceptions() > 0) return;   // the exception box tells what stopped the pass
    for (const auto& m : shown) {
        if (!m.box) {
            if (MainForm) MainForm->DisplayMessage(m.about.empty() ? m.text : m.about + ": " + m.text, m.seconds);
        } else if (m.about.empty()) {
            ShowMessage(m.text);
        } else if (ScreenSeen()) {
            ShowMessage(m.about + "\n" + m.text);   // a line of its own: a box's title may be cut short
        } else {
            Application->MessageBox(m.text, m.about, MB_OK);   // printed as "records: text"
        }
    }
}

void TMessagePass::Item(long long item, const String& name) {
    if (!outer_) return;
    currentItem = item;
    if (!name.empty()) gathered->Name(item, name);
}

void TMessagePass::Next(const String& name) { Item(next_++, name); }

void PassBox(const String& text, const String& kind) {
    if (gathered) gathered->Add(text, Item(), kind);
    else ShowMessage(text);
}

void PassNotice(const String& text, int seconds, const String& kind) {
    if (gathered) gathered->Add(text, Item(), kind, false, seconds);
    else if (MainForm) MainForm->DisplayMessage(text, seconds);
}
