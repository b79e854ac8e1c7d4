// Menus built from one table: order, parents, members, handlers, shortcuts and every mark.
#include "MenuTable.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Form whose member pointers the table rows name: BuildMenuTable is expected to store each created
// item through its row's pointer-to-member, and the three handlers record their calls in clicked.
class TTableForm : public TForm {
public:
    explicit TTableForm(TComponent* Owner) : TForm(Owner) {}
    TMainMenu* Bar = nullptr;
    TPopupMenu* Popup = nullptr;
    // These start null so the test can tell which rows made an item; Old must still be null after
    // the build because its row carries kOmit.
    TMenuItem *File = nullptr, *Open = nullptr, *Old = nullptr, *Recent = nullptr, *Last = nullptr, *Grey = nullptr,
              *Green = nullptr, *Secret = nullptr, *Copy = nullptr;
    std::string clicked;
    void OpenClick(TObject*) { clicked += "open;"; }
    void GreyClick(TObject*) { clicked += "grey;"; }
    void CopyClick(TObject*) { clicked += "copy;"; }
};

class MenuTableTest : public testing::Test {
protected:
    // Runs after every test, including one stopped by a failed ASSERT, so the forms made through
    // CreateForm do not carry over into the next test.
    void TearDown() override { Application->DestroyForms(); }
};

TEST_F(MenuTableTest, RowsMakeTheTreeWithMembersHandlersShortcutsAndMarks) {
    TTableForm* f = nullptr;
    Application->CreateForm(f);
    f->Bar = new TMainMenu(f);
    f->Popup = new TPopupMenu(f);
    using M = TTableForm;
    using namespace px;
    // Row fields, in order: the member that receives the item, the parent's member, the caption,
    // the OnClick handler, the shortcut text, the flags and the group index. A null parent puts
    // the item on Bar, or on Popup when kPopup is set. Seven rows name File as parent. Dropping
    // Old (kOmit) leaves five children: Open, the separator, Recent, Grey and Green.
    const MenuRow<M> rows[] = {
        {&M::File, nullptr, "File", nullptr, "", 0, 0},
        {&M::Open, &M::File, "Open...", &M::OpenClick, "Ctrl+O", 0, 0},
        {&M::Old, &M::File, "Old command", &M::OpenClick, "", kOmit, 0},
        {nullptr, &M::File, "-", nullptr, "", 0, 0},
        {&M::Recent, &M::File, "Recent", nullptr, "", kDisabled, 0},
        {&M::Last, &M::Recent, "Last", nullptr, "Shift+F4", 0, 0},
        {&M::Grey, &M::File, "Grey", &M::GreyClick, "", kRadio, 2},
        {&M::Green, &M::File, "Green", nullptr, "", kRadio | kChecked, 2},
        {&M::Secret, nullptr, "Secret", nullptr, "", kHidden | kChecked, 7},   // no radio: the group is not set
        {&M::Copy, nullptr, "Copy", &M::CopyClick, "Del", kPopup, 0},
    };
    // The build fills the form's pointers, parents each item under its parent row's item, and
    // splits the top-level rows between the bar and the popup.
    BuildMenuTable(f, rows, f->Bar, f->Popup);

    ASSERT_EQ(f->Bar->Items->GetCount(), 2);
    EXPECT_EQ(f->Bar->Items->Items[0], f->File);
    EXPECT_EQ(f->Bar->Items->Items[1], f->Secret);
    // The expected count is 5, which proves the kOmit row made no item while the separator row,
    // which has no member, still made one.
    ASSERT_EQ(f->File->GetCount(), 5);
    EXPECT_EQ(f->File->Items[0], f->Open);
    EXPECT_TRUE(f->File->Items[1]->IsSeparator());
    EXPECT_EQ(f->File->Items[2], f->Recent);
    EXPECT_EQ(f->Recent->Items[0], f->Last);
    EXPECT_EQ(f->Old, nullptr);
    ASSERT_EQ(f->Popup->Items->GetCount(), 1);
    EXPECT_EQ(f->Popup->Items->Items[0], f->Copy);

    EXPECT_EQ(f->Open->GetCaption(), "Open...");
    EXPECT_EQ(f->Open->GetShortCut(), ShortCut('O', ssCtrl));
    EXPECT_EQ(f->Last->GetShortCut(), ShortCut(VK_F4, ssShift));
    EXPECT_EQ(f->Copy->GetShortCut(), ShortCut(VK_DELETE, {}));
    EXPECT_FALSE(f->Recent->GetEnabled());
    EXPECT_TRUE(f->Last->GetEnabled());
    EXPECT_FALSE(f->Secret->GetVisible());
    EXPECT_TRUE(f->Secret->GetChecked());
    EXPECT_FALSE(f->Secret->GetRadioItem());
    // Secret asks for group 7 without kRadio, and the expected group index is 0. So a group index
    // is applied only together with the radio flag.
    EXPECT_EQ(f->Secret->GetGroupIndex(), 0);
    EXPECT_TRUE(f->Grey->GetRadioItem());
    EXPECT_EQ(f->Grey->GetGroupIndex(), 2);
    EXPECT_FALSE(f->Grey->GetChecked());
    EXPECT_TRUE(f->Green->GetChecked());
    // Rows with a null handler leave OnClick empty instead of setting some default.
    EXPECT_FALSE(f->File->OnClick);
    EXPECT_FALSE(f->Green->OnClick);

    f->Menu = f->Bar;
    f->Show();
    // The menu is attached to the form and the form is shown first, so these clicks go through the
    // bar the user would see.
    EXPECT_TRUE(px::test::ClickMenu(f->Open));
    EXPECT_TRUE(px::test::ClickMenu(f->Grey));
    EXPECT_FALSE(px::test::ClickMenu(f->Last));   // its parent is disabled
    // Copy sits only in the popup, so it is clicked directly rather than through the bar.
    f->Copy->Click();
    EXPECT_EQ(f->clicked, "open;grey;copy;");
}

}   // namespace
