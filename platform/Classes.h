// Components, event types and string lists shared by forms, controls, menus and dialogs.
// No toolkit header may be included here.
#pragma once

#include "Types.h"

#include <functional>
#include <vector>

// A property backed by Get<Name>() const and Set<Name>(T) of the enclosing class.
#define PX_PROPERTY(Owner, T, Name) \
public:                             \
    T Get##Name() const;            \
    void Set##Name(T v);            \
    TProperty<Owner, T, &Owner::Get##Name, &Owner::Set##Name> Name{this};

// A set of flags of an enum whose values are single bits (the original's `Set<>`):
//   Options << ofAllowMultiSelect; if (Options.Contains(ofFileMustExist)) ...
template <class E, unsigned Default = 0>
struct TSet {
    unsigned bits = Default;
    constexpr TSet() = default;
    constexpr TSet(E e) : bits(unsigned(e)) {}
    static constexpr TSet None() {
        TSet s;
        s.bits = 0;
        return s;
    }
    constexpr bool Contains(E e) const { return (bits & unsigned(e)) != 0; }
    constexpr TSet& operator<<(E e) {
        bits |= unsigned(e);
        return *this;
    }
    constexpr TSet& operator>>(E e) {
        bits &= ~unsigned(e);
        return *this;
    }
    friend constexpr TSet operator|(TSet a, E b) {
        a.bits |= unsigned(b);
        return a;
    }
    friend constexpr bool operator==(const TSet&, const TSet&) = default;
};

// The test library's reach into the controls (testing/TestControls.cpp); programs have no use for it.
namespace px::test {
struct Access;
}

// Event types. Assign a lambda or a member function through Handler():
//   OpenItem->OnClick = Handler(this, &TMainForm::OpenClick);
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Binds a member function of an object to an event: Handler(this, &TMainForm::FormPaint).
template <class C, class D, class... A>
std::function<void(A...)> Handler(D* obj, void (C::*method)(A...)) {
    C* target = obj;
    return [target, method](A... args) { (target->*method)(std::forward<A>(args)...); };
}

// Base of everything that has an owner: an owner deletes the components it owns when it is deleted
// (children first, last created first).
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int i) const { return components_.at(size_t(i)); }
    void DestroyComponents();   // deletes every owned component now

    String Name;
    int Tag = 0;

private:
    void Remove(TComponent* c);
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    bool destroying_ = false;
};

// A list of texts, as held by combo boxes, radio groups and memo-like controls. OnChange runs after
// every change.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings& other);   // copies the texts (Assign)
    virtual ~TStrings() = default;

    int Add(const String& s);
    void Insert(int index, const String& s);
    void Delete(int index);
    void Clear();
    int IndexOf(const String& s) const;
    void Assign(const TStrings& other);
    void SetText(const std::vector<String>& lines);
    int GetCount() const { return int(items_.size()); }
    String Get(int index) const;
    void Put(int index, const String& s);
    const std::vector<String>& Lines() const { return items_; }
    void SetCountIgnored(int) {}

    // Strings[i] / Count read like the original's properties.
    class StringsIndexer {
    public:
        explicit StringsIndexer(TStrings* o) : o_(o) {}
        class Ref {
        public:
            Ref(TStrings* o, int i) : o_(o), i_(i) {}
            operator String() const { return o_->Get(i_); }
            Ref& operator=(const String& s) {
                o_->Put(i_, s);
                return *this;
            }
            String operator()() const { return o_->Get(i_); }

        private:
            TStrings* o_;
            int i_;
        };
        Ref operator[](int i) const { return Ref(o_, i); }

    private:
        TStrings* o_;
    };
    StringsIndexer Strings{this};
    TProperty<TStrings, int, &TStrings::GetCount, &TStrings::SetCountIgnored> Count{this};

    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<String> items_;
};
using TStringList = TStrings;
