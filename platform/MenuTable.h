// A window's menus built from one table: one row per item, in menu order, with the form member that
// keeps the item, its parent, caption, handler, shortcut and marks. No toolkit header is included here.
//
//   using M = TMainForm;
//   const px::MenuRow<M> rows[] = {
//       {&M::File, nullptr, "File", nullptr, "", 0, 0},
//       {&M::Open, &M::File, "Open...", &M::OpenClick, "Ctrl+O", 0, 0},
//       {nullptr, &M::File, "-", nullptr, "", 0, 0},                        // a separator
//       {&M::Grey, &M::View, "Grey", &M::GreyClick, "", px::kRadio | px::kChecked, 1},
//       {&M::Copy, nullptr, "Copy", &M::CopyClick, "", px::kPopup, 0},      // an item of the popup menu
//   };
//   px::BuildMenuTable(this, rows, MainMenu, PopupMenu);
//
// The menus themselves are made (and their order among the form's components chosen) by the caller.
#pragma once

#include <span>
#include <type_traits>

#include "Menus.h"

namespace px {

enum MenuMark : unsigned {
    kPopup = 1,      // a row without parent goes to the popup menu, not to the menu bar
    kRadio = 2,      // a radio item of the row's group (GroupIndex)
    kChecked = 4,    // checked at start
    kDisabled = 8,   // disabled at start
    kHidden = 16,    // hidden at start
    kOmit = 32,      // no item is made (a command this build lacks); the member is left as it is
};

template <class F>
struct MenuRow {
    TMenuItem* F::*item;          // nullptr: an item no code refers to (separators)
    TMenuItem* F::*parent;        // an earlier row's item; nullptr: the top of the menu
    const char* caption;          // "-": a separator
    void (F::*click)(TObject*);   // nullptr: no handler
    const char* shortCut;         // as the menus show it ("Ctrl+O", "F2", "Del"); "" for none
    unsigned marks;               // MenuMark values
    int group;                    // GroupIndex of a radio item (ignored without kRadio)
};

// Makes the rows' items in order under `bar` (rows without parent) or `popup` (rows without parent
// marked kPopup) and stores each in its member.
template <class F>
void BuildMenuTable(F* form, std::type_identity_t<std::span<const MenuRow<F>>> rows, TMenu* bar,
                    TMenu* popup = nullptr) {
    for (const MenuRow<F>& r : rows) {
        if (r.marks & kOmit) continue;
        TMenuItem* parent = r.parent ? form->*r.parent : (r.marks & kPopup) ? popup->Items : bar->Items;
        TNotifyEvent onClick;
        if (r.click) onClick = Handler(form, r.click);
        TMenuItem* item = parent->AddItem(r.caption, onClick, TextToShortCut(r.shortCut));
        if (r.marks & kRadio) {
            item->GroupIndex = r.group;
            item->RadioItem = true;
        }
        if (r.marks & kChecked) item->Checked = true;
        if (r.marks & kDisabled) item->Enabled = false;
        if (r.marks & kHidden) item->Visible = false;
        if (r.item) form->*r.item = item;
    }
}

}   // namespace px
