/*
 * Ownership of components, and the text list behind combo boxes and similar controls. An owner
 * holds raw pointers to the components it owns and deletes them when it is deleted. A component
 * deleted on its own first takes itself out of its owner's list. TStrings keeps its texts in a
 * vector and calls OnChange through Changed after each edit, each assignment and each clear of a
 * non-empty list.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

void TComponent::DestroyComponents() {
    destroying_ = true;
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Cleared before delete so the child's destructor does not search the owner's list, which
        // this loop is already emptying.
        c->owner_ = nullptr;
        delete c;
    }
    destroying_ = false;
}

void TComponent::Remove(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
}

// ---- TStrings ----

TStrings& TStrings::operator=(const TStrings& other) {
    Assign(other);
    return *this;
}

void TStrings::Changed() {
    if (OnChange) OnChange();
}

int TStrings::Add(const String& s) {
    items_.push_back(s);
    Changed();
    return int(items_.size()) - 1;
}

void TStrings::Insert(int index, const String& s) {
    // Out-of-range indices are clamped: -3 inserts at the front, and a count past the end appends.
    index = std::clamp(index, 0, int(items_.size()));
    items_.insert(items_.begin() + index, s);
    Changed();
}

static void CheckIndex(int index, size_t n) {
    if (index < 0 || size_t(index) >= n) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Delete(int index) {
    CheckIndex(index, items_.size());
    items_.erase(items_.begin() + index);
    Changed();
}

void TStrings::Clear() {
    // An empty list is left as it is, without running OnChange.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int TStrings::IndexOf(const String& s) const {
    auto it = std::find(items_.begin(), items_.end(), s);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TStrings::Assign(const TStrings& other) {
    if (&other == this) return;
    items_ = other.items_;
    Changed();
}

void TStrings::SetText(const std::vector<String>& lines) {
    items_ = lines;
    Changed();
}

String TStrings::Get(int index) const {
    CheckIndex(index, items_.size());
    return items_[size_t(index)];
}

void TStrings::Put(int index, const String& s) {
    CheckIndex(index, items_.size());
    items_[size_t(index)] = s;
    Changed();
}
