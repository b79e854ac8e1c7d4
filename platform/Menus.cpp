/*
 * Connects menu components to Qt widgets. Each item holds either a QAction, while it is a leaf, or
 * a QMenu once it has subitems, and every setter stores its state and then pushes it to that
 * object through SyncAction. Structural changes call ItemsChanged, which queues at most one
 * rebuild per menu on the event loop; the queued call skips menus that were destroyed in the
 * meantime. A main menu's rebuild fills its form's MenuBarRows, a QMenuBar that wraps entries into
 * extra rows using widths measured on a hidden bar, while a popup menu refills its QMenu on each
 * Popup. Shortcut text conversion and IsShortCut let a key code find an item and run its handlers.
 */
#include "Menus.h"

#include "Forms.h"
#include "QtGlue.h"
#include "QtWindows_p.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Shortcut texts

namespace {
struct KeyName {
    WORD key;
    const char* name;
};
// Both conversions use this table, and TextToShortCut matches its names ignoring case.
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},      {VK_TAB, "Tab"},     {VK_RETURN, "Enter"},   {VK_ESCAPE, "Esc"},    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDn"},   {VK_END, "End"},        {VK_HOME, "Home"},     {VK_LEFT, "Left"},
    {VK_UP, "Up"},          {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},      {VK_INSERT, "Ins"},    {VK_DELETE, "Del"},
    {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"},   {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num ."}, {VK_DIVIDE, "Num /"},
};

String Lower(String s) {
    // The unsigned char cast keeps tolower defined for bytes above 127.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}   // namespace

String ShortCutToText(TShortCut sc) {
    if (sc == 0) return "";
    // The key is the low byte and the modifiers are flag bits. For example, scCtrl together with
    // 'O' gives "Ctrl+O". Prefixes always come in the order Shift, Ctrl, Alt.
    WORD key = sc & 0xFF;
    String name;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = String(1, char(key));
    else if (key >= VK_F1 && key <= VK_F12) {
        name = "F";
        name += std::to_string(key - VK_F1 + 1);
    } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
        name = "Num ";
        name += std::to_string(key - VK_NUMPAD0);
    } else {
        for (const auto& k : kKeyNames)
            if (k.key == key) name = k.name;
        // A key with no name gives "", even with modifiers set.
        if (name.empty()) return "";
    }
    String prefix;
    if (sc & scShift) prefix += "Shift+";
    if (sc & scCtrl) prefix += "Ctrl+";
    if (sc & scAlt) prefix += "Alt+";
    return prefix + name;
}

TShortCut TextToShortCut(const String& text) {
    String rest = text;
    TShortCut mods = 0;
    // Modifier prefixes are stripped in any order and case, so "ctrl+Shift+f2" gives
    // scCtrl|scShift plus the F2 key.
    for (;;) {
        String l = Lower(rest);
        if (l.rfind("shift+", 0) == 0) {
            mods |= scShift;
            rest = rest.substr(6);
        } else if (l.rfind("ctrl+", 0) == 0) {
            mods |= scCtrl;
            rest = rest.substr(5);
        } else if (l.rfind("alt+", 0) == 0) {
            mods |= scAlt;
            rest = rest.substr(4);
        } else break;
    }
    // Text made of modifiers only, such as "Ctrl+", has no key and gives 0.
    if (rest.empty()) return 0;
    String l = Lower(rest);
    WORD key = 0;
    // A single letter or digit is upper-cased, because letter key codes equal upper-case ASCII.
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0])))
        key = WORD(std::toupper(static_cast<unsigned char>(rest[0])));
    else if (l.size() >= 2 && l[0] == 'f' && std::all_of(l.begin() + 1, l.end(), ::isdigit)) {
        int n = 0;   // stays 0 for a number beyond int ("F99999999999"): unknown
        std::from_chars(l.data() + 1, l.data() + l.size(), n);
        // Only F1 to F24 are accepted, so "F0" and "F25" give no key.
        if (n >= 1 && n <= 24) key = WORD(VK_F1 + n - 1);
    } else if (l.rfind("num ", 0) == 0 && l.size() == 5 && std::isdigit(static_cast<unsigned char>(l[4]))) {
        key = WORD(VK_NUMPAD0 + (l[4] - '0'));
    } else {
        for (const auto& k : kKeyNames)
            if (Lower(k.name) == l) key = k.key;
        // Long spellings are accepted besides the table's short names.
        if (l == "delete") key = VK_DELETE;
        if (l == "insert") key = VK_INSERT;
        if (l == "backspace") key = VK_BACK;
        if (l == "escape") key = VK_ESCAPE;
        if (l == "return") key = VK_RETURN;
    }
    // Without a key the modifiers are dropped as well.
    return key ? TShortCut(key | mods) : TShortCut(0);
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

struct TMenuItem::Impl {
    // Both are QPointers, so they read as null once the Qt object has been deleted.
    QPointer<QAction> leaf;   // the item's action while it has no subitems
    QPointer<QMenu> sub;      // its menu once it has subitems
    // Exclusive toolkit groups of the radio subitems by GroupIndex: the toolkit draws radio marks
    // for their actions. Which item is checked stays the items' own state.
    std::map<int, std::unique_ptr<QActionGroup>> radioGroups;
};

namespace {

void ScheduleRebuild(TMenu* menu);

// The toolkit group of an item's radio subitems with that GroupIndex (made on first use).
QActionGroup* RadioGroupOf(TMenuItem* parent, int groupIndex) {
    // Groups have no Qt parent. The map owns them, and they die with the item's Impl.
    std::unique_ptr<QActionGroup>& g = parent->impl()->radioGroups[groupIndex];
    if (!g) {
        g = std::make_unique<QActionGroup>(nullptr);
        // ExclusiveOptional lets the toolkit leave a group with nothing checked.
        g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    return g.get();
}

// The form whose menu bar shows this item: a main menu's root item or an entry of its bar.
TForm* BarFormOf(const TMenuItem* item) {
    const TMenuItem* parent = item->GetParent();
    // Items deeper than a bar entry, and menus that are not the form's current Menu, give null.
    if (parent && parent->GetParent()) return nullptr;
    auto* menu = dynamic_cast<TMainMenu*>(item->GetParentMenu());
    TForm* form = menu ? menu->Form() : nullptr;
    return form && form->Menu() == menu ? form : nullptr;
}

// Keeps a form's client area while a change of its menu bar's entries changes the number of the bar's
// rows: the window grows or shrinks by the bar's difference.
class KeepClientArea {
public:
    explicit KeepClientArea(const TMenuItem* item)
        : form_(BarFormOf(item)), before_(form_ ? form_->MenuBarHeight() : 0) {}
    ~KeepClientArea() {
        if (!form_) return;
        const int grown = form_->MenuBarHeight() - before_;
        // For example, if the entries go from one row to two and a row is 20 pixels high, the
        // window gets 20 pixels taller.
        if (grown != 0) form_->SetBounds(form_->Left, form_->Top, form_->Width, form_->Height + grown);
    }
    KeepClientArea(const KeepClientArea&) = delete;
    KeepClientArea& operator=(const KeepClientArea&) = delete;

private:
    TForm* form_;
    int before_;
};

}   // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), impl_(std::make_unique<Impl>()) {}

TMenuItem::~TMenuItem() {
    // Components this item owns are destroyed first. Children owned elsewhere are then unlinked,
    // so they never reach back into this item.
    DestroyComponents();
    for (TMenuItem* c : items_) c->parent_ = nullptr;
    items_.clear();
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // The former parent queues a rebuild of its menu.
        parent_->ItemsChanged();
    }
    delete impl_->leaf.data();
    delete impl_->sub.data();
}

QAction* px::ActionOf(const TMenuItem* item) {
    TMenuItem::Impl* impl = item->impl();
    // The submenu's own action stands for an item that has subitems. The result is null before
    // SyncAction or SubMenuOf has made either object.
    if (impl->sub) return impl->sub->menuAction();
    return impl->leaf;
}

QMenu* px::SubMenuOf(TMenuItem* item) {
    px::EnsureGuiApp();
    TMenuItem::Impl* impl = item->impl();
    if (!impl->sub) {
        impl->sub = new QMenu;
        impl->sub->setFont(px::MenuFont());
        // Before a submenu opens, the item's OnClick runs, unless it is a menu's root item. This
        // lets a handler update the subitems first.
        QObject::connect(impl->sub.data(), &QMenu::aboutToShow, [item] {
            if (item->GetParent())
                SafeCall(item, [item] {
                    if (item->OnClick) item->OnClick(item);
                });
        });
        // Once the item has a submenu, its leaf action is no longer used.
        delete impl->leaf.data();
    }
    return impl->sub;
}

void TMenuItem::SyncAction() {
    px::EnsureGuiApp();
    // A leaf action is made only for an item with no subitems that has neither Qt object yet.
    if (items_.empty() && !impl_->sub && !impl_->leaf) {
        impl_->leaf = new QAction;
        TMenuItem* self = this;
        // The toolkit toggles checkable actions itself, and its radio groups uncheck the others: the
        // items' own states are put back before the handler and after it.
        auto restore = [self] {
            if (!self->impl_ || !self->impl_->leaf) return;
            if (!self->radio_ || !self->parent_) {
                self->impl_->leaf->setChecked(self->checked_);
                return;
            }
            // Every radio sibling is put back, whatever its GroupIndex.
            for (TMenuItem* s : self->parent_->items_)
                if (s->radio_ && s->impl_->leaf) s->impl_->leaf->setChecked(s->checked_);
        };
        QObject::connect(impl_->leaf.data(), &QAction::triggered, [self, restore] {
            restore();
            self->Click();
            restore();
        });
    }
    QAction* a = px::ActionOf(this);
    if (!a) return;
    a->setSeparator(IsSeparator());
    QString text = IsSeparator() ? QString() : px::QStr(caption_);   // the toolkit would draw it beside the line
    // The tab-separated shortcut appears only on items below a bar entry. Bar entries and root
    // items never show one.
    if (shortCut_ && parent_ && parent_->parent_) text += "\t" + px::QStr(ShortCutToText(shortCut_));
    a->setText(text);
    // Only checked or radio items are checkable, so a plain unchecked item draws no check box.
    a->setCheckable(checked_ || radio_);
    if (impl_->leaf) {   // radio items join their group's toolkit group, which draws radio marks
        // An item that is no longer radio, or has no parent, leaves its toolkit group. Delete
        // depends on this.
        QActionGroup* g = radio_ && parent_ ? RadioGroupOf(parent_, groupIndex_) : nullptr;
        if (a->actionGroup() != g) {
            if (a->actionGroup()) a->actionGroup()->removeAction(a);
            if (g) g->addAction(a);
        }
    }
    a->setChecked(checked_);
    a->setEnabled(enabled_);
    a->setVisible(visible_);
    a->setStatusTip(px::QStr(hint_));
    QFont f = a->font();
    // Bold marks the default item.
    f.setBold(default_);
    a->setFont(f);
}

void TMenuItem::ItemsChanged() {
    // This only queues the rebuild, and repeated calls before it runs merge into one.
    if (TMenu* m = GetParentMenu()) ScheduleRebuild(m);
}

String TMenuItem::GetCaption() const { return caption_; }
void TMenuItem::SetCaption(String v) {
    // A caption change can change a bar entry's width, and with it the number of bar rows.
    const KeepClientArea keep(this);
    caption_ = std::move(v);
    SyncAction();
}
bool TMenuItem::GetChecked() const { return checked_; }
void TMenuItem::SetChecked(bool v) {
    checked_ = v;
    // Checking a radio item unchecks the checked items of its group among the same parent's
    // children.
    if (v && radio_) TurnSiblingsOff();
    SyncAction();
}
bool TMenuItem::GetEnabled() const { return enabled_; }
void TMenuItem::SetEnabled(bool v) {
    enabled_ = v;
    SyncAction();
}
bool TMenuItem::GetVisible() const { return visible_; }
void TMenuItem::SetVisible(bool v) {
    const KeepClientArea keep(this);
    visible_ = v;
    SyncAction();
}
bool TMenuItem::GetRadioItem() const { return radio_; }
void TMenuItem::SetRadioItem(bool v) {
    radio_ = v;
    if (v && checked_) TurnSiblingsOff();
    SyncAction();
}
int TMenuItem::GetGroupIndex() const { return groupIndex_; }
void TMenuItem::SetGroupIndex(int v) {
    groupIndex_ = v;
    if (radio_ && checked_) TurnSiblingsOff();
    SyncAction();
}
TShortCut TMenuItem::GetShortCut() const { return shortCut_; }
void TMenuItem::SetShortCut(TShortCut v) {
    shortCut_ = v;
    SyncAction();
}
String TMenuItem::GetHint() const { return hint_; }
void TMenuItem::SetHint(String v) {
    hint_ = std::move(v);
    SyncAction();
}
bool TMenuItem::GetDefault() const { return default_; }
void TMenuItem::SetDefault(bool v) {
    default_ = v;
    SyncAction();
}

void TMenuItem::TurnSiblingsOff() {
    // Only siblings with the same parent, the radio mark and the same GroupIndex are unchecked.
    if (!parent_) return;
    for (TMenuItem* s : parent_->items_) {
        if (s != this && s->radio_ && s->groupIndex_ == groupIndex_ && s->checked_) {
            s->checked_ = false;
            s->SyncAction();
        }
    }
}

void TMenuItem::Add(TMenuItem* item) { Insert(int(items_.size()), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    // Taking the item from its old parent first also queues that menu's rebuild.
    if (item->parent_) item->parent_->Remove(item);
    const KeepClientArea keep(this);
    // The index is clamped, so -1 inserts first and a too-large index appends.
    index = std::clamp(index, 0, int(items_.size()));
    bool wasLeaf = items_.empty();
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    // The first child turns this item from a leaf into a submenu. The child is synced after
    // parent_ is set so it joins the right radio group.
    if (wasLeaf) px::SubMenuOf(this);
    item->SyncAction();
    SyncAction();
    // A newly inserted checked radio item wins over its checked siblings.
    if (item->radio_ && item->checked_) item->TurnSiblingsOff();
    ItemsChanged();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= int(items_.size())) throw Exception("Menu index out of range");
    const KeepClientArea keep(this);
    TMenuItem* item = items_[size_t(index)];
    // The item is detached, not freed.
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    item->SyncAction();   // leaves this item's radio group
    ItemsChanged();
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
}

void TMenuItem::Clear() {
    const KeepClientArea keep(this);
    // Children are deleted here, unlike with Delete. parent_ is cleared first so each destructor
    // skips items_ and its own ItemsChanged, leaving one rebuild at the end.
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        items_.pop_back();
        item->parent_ = nullptr;
        delete item;
    }
    ItemsChanged();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

TMenuItem* TMenuItem::AddItem(const String& caption, TNotifyEvent onClick, TShortCut shortCut) {
    auto* item = new TMenuItem(this);
    item->caption_ = caption;
    item->shortCut_ = shortCut;
    item->OnClick = std::move(onClick);
    Add(item);
    return item;
}

void TMenuItem::Click() {
    SafeCall(this, [&] {
        if (OnClick) OnClick(this);
    });
}

bool TMenuItem::EffectivelyEnabled() const {
    // A disabled or hidden ancestor makes every item beneath it count as disabled.
    for (const TMenuItem* i = this; i; i = i->parent_)
        if (!i->enabled_ || !i->visible_) return false;
    return true;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    // Only the root item's menu_ is set, by the TMenu constructor.
    return i->menu_;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
    // The search is depth-first in menu order and the first match wins. The subitems of a disabled
    // match are still searched.
    for (TMenuItem* c : items_) {
        if (c->shortCut_ == sc && c->EffectivelyEnabled()) return c;
        if (TMenuItem* f = c->FindShortCut(sc)) return f;
    }
    return nullptr;
}

String TMenuItem::PlainCaption() const {
    String out;
    for (size_t i = 0; i < caption_.size(); ++i) {
        // '&' marks an accelerator and is dropped, while "&&" gives a literal '&'. For example,
        // "Save &As && Close" becomes "Save As & Close".
        if (caption_[i] == '&') {
            if (i + 1 < caption_.size() && caption_[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption_[i];
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Menus

QFont px::MenuFont() {
    EnsureGuiApp();
    QFont f = QApplication::font();
    f.setFamily("Liberation Sans");
    f.setPixelSize(11);   // 8 points at 96 dpi
    return f;
}

void px::StyleMenuBar(QWidget* bar) {
    bar->setFont(MenuFont());
    // Every bar row gets the same spacing and padding, so measured widths match the shown rows.
    bar->setStyleSheet("QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 4px; }");
}

namespace {

// How the toolkit lays out one row of a bar: where the first entry starts, the room between entries,
// each entry's width (by its text) and the row's height, taken from a bar that is never shown.
struct BarMetrics {
    // The bar is very wide, so both sample entries share one row. first is where the first entry
    // starts, and spacing is the gap between two entries.
    QMenuBar bar;
    int first = 0, spacing = 0, height = 0;
    std::map<QString, int> widths;
    BarMetrics() {
        px::StyleMenuBar(&bar);
        bar.resize(1 << 20, 100);
        QAction* a = bar.addAction("File");
        QAction* b = bar.addAction("Edit");
        const QRect ra = bar.actionGeometry(a), rb = bar.actionGeometry(b);
        first = ra.left();
        spacing = rb.left() - (ra.left() + ra.width());
        bar.clear();
        QMenuBar one;
        px::StyleMenuBar(&one);
        one.addAction("File");
        // The row height comes from the size hint of a one-entry bar.
        height = one.sizeHint().height();
    }
    int Width(const QString& text) {
        // Widths are cached per text and never evicted. A new text is measured by adding it to the
        // hidden bar and clearing it again.
        auto it = widths.find(text);
        if (it != widths.end()) return it->second;
        QAction* a = bar.addAction(text);
        const int w = bar.actionGeometry(a).width();
        bar.clear();
        return widths[text] = w;
    }
};

BarMetrics& Metrics() {
    px::EnsureGuiApp();
    static BarMetrics* m = new BarMetrics;   // lives as long as the toolkit
    return *m;
}

// The captions a main menu's bar shows, in order (its visible entries).
std::vector<QString> BarTexts(const TMainMenu* menu) {
    std::vector<QString> texts;
    if (!menu) return texts;
    // Invisible entries take no room, so they are skipped.
    for (int i = 0; i < menu->Items->GetCount(); ++i)
        if (TMenuItem* c = menu->Items->Items[i]; c->GetVisible()) texts.push_back(px::QStr(c->GetCaption()));
    return texts;
}

}   // namespace

// Entries are wrapped greedily. An entry starts a new row when it would pass width and the current
// row already has one, so an entry wider than width gets a row of its own. For example, with first
// 0, spacing 0, widths 40, 50 and 30, and width 100, x runs 40 and then 90, and the third entry
// would reach 120, giving rows {2, 1}. No texts gives {0}.
std::vector<int> px::MenuBarRowLengths(const std::vector<QString>& texts, int width) {
    BarMetrics& m = Metrics();
    std::vector<int> rows{0};
    int x = m.first;
    for (const QString& t : texts) {
        const int w = m.Width(t);
        if (rows.back() > 0 && x + w > width) {   // the entry starts the next row
            rows.push_back(0);
            x = m.first;
        }
        ++rows.back();
        x += w + m.spacing;
    }
    return rows;
}

int px::MenuBarRowHeight() { return Metrics().height; }

int px::MenuBarHeightFor(const TMainMenu* menu, int width) {
    // An empty menu still counts one row.
    return MenuBarRowHeight() * int(MenuBarRowLengths(BarTexts(menu), width).size());
}

// A form's menu bar: its entries in rows as wide as the window, an entry that does not fit beside the
// ones before it starting the next row, as the original's menu bars wrap. The first row is the bar
// itself; the further rows are bars inside it, one below the other. The bar is as high as its rows.
class px::MenuBarRows final : public QMenuBar {
public:
    explicit MenuBarRows(TForm* form) : form_(form) { StyleMenuBar(this); }

    void SetEntries(const QList<QAction*>& entries) {
        // The old entries' connections are dropped so they no longer trigger layouts.
        for (QAction* a : entries_) QObject::disconnect(a, &QAction::changed, &watcher_, nullptr);
        entries_ = entries;
        // Any change to an entry, such as its text or visibility, queues a relayout.
        for (QAction* a : entries_) QObject::connect(a, &QAction::changed, &watcher_, [this] { LayOutLater(); });
        LayOut();
    }
    std::vector<QMenuBar*> Rows() {
        std::vector<QMenuBar*> rows{this};
        for (QMenuBar* r : more_) rows.push_back(r);
        return rows;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const TMainMenu* m = form_->Menu();
        // The height follows the menu items' visible captions wrapped at w.
        return m ? MenuBarHeightFor(m, w) : 0;
    }
    QSize sizeHint() const override { return QSize(QMenuBar::sizeHint().width(), heightForWidth(width())); }
    QSize minimumSizeHint() const override {
        return QSize(QMenuBar::minimumSizeHint().width(), heightForWidth(width()));
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QMenuBar::resizeEvent(e);
        LayOut();
    }

private:
    TForm* form_;
    QList<QAction*> entries_;
    // Receives the entries' changes (a bar drops every connection of an entry to itself when the
    // entry leaves it, so they are not made to the bar).
    QObject watcher_;
    std::vector<QMenuBar*> more_;   // rows 2, 3, ...
    bool pending_ = false;
    size_t rowCount_ = 1;

    void LayOutLater() {
        // pending_ merges several changes into one queued LayOut.
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { LayOut(); }, Qt::QueuedConnection);
    }

    // Puts each entry into its row for the bar's present width (an invisible entry goes with the
    // visible one before it) and the bar to the height of its rows.
    void LayOut() {
        pending_ = false;
        std::vector<QString> texts;
        for (QAction* a : entries_)
            if (a->isVisible()) texts.push_back(a->text());
        const std::vector<int> lengths = MenuBarRowLengths(texts, width());
        std::vector<QList<QAction*>> rows(lengths.size());
        size_t row = 0;
        int inRow = 0;
        for (QAction* a : entries_) {
            // A new row starts only at a visible entry, once the current row has its count. The
            // row+1 check keeps the last row open for whatever follows.
            if (a->isVisible() && inRow == lengths[row] && row + 1 < lengths.size()) {
                ++row;
                inRow = 0;
            }
            rows[row].push_back(a);
            inRow += a->isVisible();
        }
        // The extra row bars are trimmed or added to match the row count. Each one is a non-native
        // child laid over this bar.
        while (more_.size() + 1 > rows.size()) {
            delete more_.back();
            more_.pop_back();
        }
        while (more_.size() + 1 < rows.size()) {
            auto* r = new QMenuBar(this);
            StyleMenuBar(r);
            r->setNativeMenuBar(false);
            more_.push_back(r);
            r->show();
        }
        const int h = MenuBarRowHeight();
        for (size_t k = 0; k < rows.size(); ++k) {
            QMenuBar* bar = k == 0 ? this : more_[k - 1];
            // Only a row whose action list changed is cleared and refilled.
            if (bar->actions() != rows[k]) {
                bar->clear();
                bar->addActions(rows[k]);
            }
            // Row k sits k row heights down at full width. Row 0 is this bar itself.
            if (k > 0) bar->setGeometry(0, int(k) * h, width(), h);
        }
        // The height is recomputed only when the row count changes, so the window asks
        // heightForWidth again.
        if (rows.size() != rowCount_) {
            rowCount_ = rows.size();
            updateGeometry();
        }
    }
};

px::MenuBarRows* px::FormMenuBar(TForm* form) {
    // A MenuBarRows is installed on the form's window on first use. A form without a window gives
    // null.
    QMainWindow* w = form && form->impl() ? form->impl()->window : nullptr;
    if (!w) return nullptr;
    if (auto* bar = dynamic_cast<MenuBarRows*>(w->menuWidget())) return bar;
    auto* bar = new MenuBarRows(form);
    w->setMenuBar(bar);
    return bar;
}

std::vector<QMenuBar*> px::MenuBarRowsOf(TForm* form) {
    QMainWindow* w = form && form->impl() ? form->impl()->window : nullptr;
    // This never creates a bar, so it is empty before FormMenuBar has run.
    auto* bar = w ? dynamic_cast<MenuBarRows*>(w->menuWidget()) : nullptr;
    return bar ? bar->Rows() : std::vector<QMenuBar*>();
}

std::vector<QAction*> px::MenuBarEntries(TForm* form) {
    std::vector<QAction*> all;
    for (QMenuBar* r : MenuBarRowsOf(form))
        for (QAction* a : r->actions()) all.push_back(a);
    return all;
}

namespace {

// Fills a QMenu (or a form's menu bar) with the actions of an item's subitems, recursively.
void FillMenu(QWidget* target, TMenuItem* item) {
    auto* bar = dynamic_cast<px::MenuBarRows*>(target);
    // A QMenu is cleared and refilled here, while a bar gets its entries through SetEntries.
    if (auto* m = qobject_cast<QMenu*>(target)) m->clear();
    QList<QAction*> entries;
    for (int i = 0; i < item->GetCount(); ++i) {
        TMenuItem* c = item->Items[i];
        // Subitems are filled first, and SubMenuOf makes sure ActionOf returns the submenu's
        // action.
        if (c->GetCount() > 0) FillMenu(px::SubMenuOf(c), c);
        c->SyncAction();
        QAction* a = px::ActionOf(c);
        if (!a) continue;
        // Bar entries show their bare caption.
        if (bar) a->setText(px::QStr(c->GetCaption()));
        entries.push_back(a);
    }
    if (bar) bar->SetEntries(entries);
    else target->addActions(entries);
}

std::vector<TMenu*>& PendingMenus() {
    // PendingMenus holds the menus waiting for a queued rebuild.
    static std::vector<TMenu*> v;
    return v;
}
std::vector<TMenu*>& LiveMenus() {
    // LiveMenus lists existing menus, so a rebuild queued for a destroyed menu is skipped.
    static std::vector<TMenu*> v;
    return v;
}

void Rebuild(TMenu* m) {
    // Only a main menu attached to a form is rebuilt here. Popup menus refill on Popup.
    if (auto* mm = dynamic_cast<TMainMenu*>(m); mm && mm->Form())
        if (px::MenuBarRows* bar = px::FormMenuBar(mm->Form())) FillMenu(bar, m->Items);
}

void ScheduleRebuild(TMenu* menu) {
    auto& p = PendingMenus();
    if (std::find(p.begin(), p.end(), menu) != p.end()) return;
    p.push_back(menu);
    // Only the first menu queued schedules the call, and that one call serves every menu added
    // before it runs.
    if (p.size() > 1) return;
    px::EnsureGuiApp();
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // The list is taken and emptied before the calls, so a menu queued again during them
            // gets a new call.
            auto pending = std::move(PendingMenus());
            PendingMenus().clear();
            for (TMenu* m : pending) {
                auto& live = LiveMenus();
                if (std::find(live.begin(), live.end(), m) != live.end()) m->ItemsChanged();
            }
        },
        Qt::QueuedConnection);
}

}   // namespace

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), Items(new TMenuItem(this)) {
    // menu_ links the root item to its menu for GetParentMenu.
    Items->menu_ = this;
    LiveMenus().push_back(this);
}

TMenu::~TMenu() {
    auto& live = LiveMenus();
    // The menu leaves both lists before its items die, so no queued rebuild reaches it.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    auto& p = PendingMenus();
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
    DestroyComponents();
}

bool TMenu::IsShortCut(TShortCut sc) {
    // A zero shortcut never matches.
    if (sc == 0) return false;
    TMenuItem* item = Items->FindShortCut(sc);
    if (!item) return false;
    // Parents first, as a click through the menu opens them.
    std::vector<TMenuItem*> chain;
    // The chain runs from the bar entry down to the item's parent, leaving out the root.
    for (TMenuItem* p = item->GetParent(); p && p->GetParent(); p = p->GetParent()) chain.insert(chain.begin(), p);
    for (TMenuItem* p : chain)
        if (p->OnClick) p->Click();
    item->Click();
    return true;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
TMainMenu::~TMainMenu() {
    // The form stops referring to this menu.
    if (form_ && form_->Menu() == this) form_->Menu = nullptr;
}

void TMainMenu::AttachTo(TForm* form) {
    // The old form's bar is emptied and hidden before the menu moves.
    if (px::MenuBarRows* bar = px::FormMenuBar(form_)) {
        bar->SetEntries({});
        bar->setVisible(false);
    }
    form_ = form;
    if (px::MenuBarRows* bar = px::FormMenuBar(form_)) {
        // The new form's bar is filled at once rather than queued.
        Rebuild(this);
        bar->setVisible(true);
    }
}

void TMainMenu::ItemsChanged() { Rebuild(this); }

struct TPopupMenu::Impl {
    QPointer<QMenu> menu;
};

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner), impl_(std::make_unique<Impl>()) {}
TPopupMenu::~TPopupMenu() {
    DestroyComponents();
    delete impl_->menu.data();
}

void TPopupMenu::Popup(int x, int y) {
    px::EnsureGuiApp();
    ++popupCount_;
    // The call is recorded before OnPopup runs. OnPopup runs before the fill, so changes it makes
    // to the items are shown.
    lastPos_ = TPoint(x, y);
    SafeCall(this, [&] {
        if (OnPopup) OnPopup(this);
    });
    // The QMenu is made once and refilled on every popup.
    if (!impl_->menu) {
        impl_->menu = new QMenu;
        impl_->menu->setFont(px::MenuFont());
    }
    FillMenu(impl_->menu, Items);
    impl_->menu->popup(QPoint(x, y));   // returns at once; a chosen item runs later
}
