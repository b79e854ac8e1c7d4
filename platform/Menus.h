// Main menus, popup menus and menu items. No toolkit header is included here.
//
//   MainMenu = new TMainMenu(this);              // owned by the form
//   File = MainMenu->Items->AddItem("&File");
//   OpenItem = File->AddItem("&Open...", Handler(this, &TMainForm::OpenClick), ShortCut('O', ssCtrl));
//   Menu = MainMenu;                             // the form's menu bar
//
// Rules kept on purpose:
// - Checked changes only when the program sets it; clicking an item never toggles it.
// - Setting Checked on a RadioItem unchecks the other radio items with the same GroupIndex in the same parent.
// - A shortcut of an enabled, visible item whose parents are enabled acts before the form's OnKeyDown and
//   consumes the key; otherwise the key goes on to the key handlers.
#pragma once

#include "Classes.h"

#include <memory>

class TForm;
class TMenu;

// "Ctrl+S", "Shift+Ctrl+F1", "Del", "Space", "F4", "Alt+Q" -> shortcut; unknown text gives 0.
TShortCut TextToShortCut(const String& text);
// The shortcut as text ("Ctrl+S"), as shown in menus.
String ShortCutToText(TShortCut sc);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    PX_PROPERTY(TMenuItem, String, Caption)   // '&' marks the accelerator; "-" is a separator
    PX_PROPERTY(TMenuItem, bool, Checked)
    PX_PROPERTY(TMenuItem, bool, Enabled)
    PX_PROPERTY(TMenuItem, bool, Visible)
    PX_PROPERTY(TMenuItem, bool, RadioItem)
    PX_PROPERTY(TMenuItem, int, GroupIndex)
    PX_PROPERTY(TMenuItem, TShortCut, ShortCut)
    PX_PROPERTY(TMenuItem, String, Hint)
    PX_PROPERTY(TMenuItem, bool, Default)

    TNotifyEvent OnClick;

    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);   // removes (does not delete) the item at index
    void Remove(TMenuItem* item);
    void Clear();   // deletes every subitem
    int IndexOf(const TMenuItem* item) const;
    int GetCount() const { return int(items_.size()); }
    void SetCountIgnored(int) {}
    TProperty<TMenuItem, int, &TMenuItem::GetCount, &TMenuItem::SetCountIgnored> Count{this};
    // Items[i]
    class ItemsIndexer {
    public:
        explicit ItemsIndexer(const TMenuItem* o) : o_(o) {}
        TMenuItem* operator[](int i) const { return o_->items_.at(size_t(i)); }

    private:
        const TMenuItem* o_;
    };
    ItemsIndexer Items{this};
    TMenuItem* GetParent() const { return parent_; }
    void SetParentIgnored(TMenuItem*) {}
    TProperty<TMenuItem, TMenuItem*, &TMenuItem::GetParent, &TMenuItem::SetParentIgnored> Parent{this};

    // Creates a subitem owned by this item and appends it.
    TMenuItem* AddItem(const String& caption, TNotifyEvent onClick = {}, TShortCut shortCut = 0);
    TMenuItem* AddSeparator() { return AddItem("-"); }

    // Runs OnClick as a click in the menu does (Checked is not changed).
    virtual void Click();
    bool IsSeparator() const { return caption_ == "-"; }
    // Enabled and visible, and so are all parents.
    bool EffectivelyEnabled() const;
    TMenu* GetParentMenu() const;
    // Depth-first search of this item's subtree for an effectively enabled item with the shortcut.
    TMenuItem* FindShortCut(TShortCut sc);
    // Caption without the accelerator marks ("&Open" -> "Open").
    String PlainCaption() const;

    // ---- for the platform layer (the toolkit side: QtWindows_p.h) ----
    void SyncAction();   // brings the toolkit's action up to the item's state
    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    friend class TMenu;
    void TurnSiblingsOff();
    void ItemsChanged();
    std::unique_ptr<Impl> impl_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;   // set on the root item
    String caption_;
    String hint_;
    bool checked_ = false, enabled_ = true, visible_ = true, radio_ = false, default_ = false;
    int groupIndex_ = 0;
    TShortCut shortCut_ = 0;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* const Items;   // the root item; its subitems are the menu
    bool AutoHotkeys = true;
    // Runs the item with this shortcut if one is enabled; true when the key was consumed.
    bool IsShortCut(TShortCut sc);
    virtual void ItemsChanged() {}
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    void ItemsChanged() override;
    TForm* Form() const { return form_; }
    void AttachTo(TForm* form);   // the form's Menu setter calls this
    struct Impl;

private:
    TForm* form_ = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    bool AutoPopup = true;
    TNotifyEvent OnPopup;
    TComponent* PopupComponent = nullptr;
    // Shows the menu at screen position (x, y); returns at once, a chosen item runs its OnClick later.
    void Popup(int x, int y);
    struct Impl;

private:
    friend struct px::test::Access;
    std::unique_ptr<Impl> impl_;
    int popupCount_ = 0;   // times shown
    TPoint lastPos_;
};
