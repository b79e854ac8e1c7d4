// Forms, application and timers: creation order, closing, place on the screen, exceptions in
// handlers, backing canvas.
#include "ComCtrls.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class TFirstForm;
TFirstForm* FirstForm = nullptr;
std::vector<String> g_events;

class TFirstForm : public TForm {
public:
    explicit TFirstForm(TComponent* Owner) : TForm(Owner) {
        sawSelf = FirstForm == this;   // the global pointer is set before the constructor body
        Caption = "First";
        OnCreate = Handler(this, &TFirstForm::FormCreate);
        g_events.push_back("ctor");
    }
    void FormCreate(TObject*) { g_events.push_back("create"); }
    bool sawSelf = false;
};

class TSecondForm;
TSecondForm* SecondForm = nullptr;
class TSecondForm : public TForm {
public:
    explicit TSecondForm(TComponent* Owner) : TForm(Owner) { mainSeen = FirstForm != nullptr && FirstForm->sawSelf; }
    bool mainSeen = false;
};

class FormsTest : public testing::Test {
protected:
    void TearDown() override {
        Application->DestroyForms();
        FirstForm = nullptr;
        SecondForm = nullptr;
        g_events.clear();
    }
};

TEST_F(FormsTest, CreateFormSetsPointerBeforeConstructorAndFirstIsMain) {
    Application->Initialize();
    Application->CreateForm(FirstForm);
    Application->CreateForm(SecondForm);
    ASSERT_NE(FirstForm, nullptr);
    EXPECT_TRUE(FirstForm->sawSelf);
    EXPECT_TRUE(SecondForm->mainSeen);
    EXPECT_EQ(Application->MainForm(), FirstForm);
    EXPECT_EQ(g_events, (std::vector<String>{"ctor", "create"}));
}

TEST_F(FormsTest, ClosingMainFormFromTimerEndsRun) {
    Application->CreateForm(FirstForm);
    auto* t = new TTimer(FirstForm);
    t->Interval = 200;
    int fired = 0;
    bool closeRan = false;
    FirstForm->OnClose = [&](TObject*, TCloseAction&) { closeRan = true; };
    t->OnTimer = [&](TObject*) {
        ++fired;
        t->Enabled = false;   // one-shot, as the programs do it
        FirstForm->Close();
    };
    long long start = px::test::Now();
    Application->Run();
    EXPECT_TRUE(Application->Terminated);
    EXPECT_TRUE(closeRan);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(px::test::Now() - start, 200);
}

TEST_F(FormsTest, CloseQueryCanRefuseAndOtherFormsHide) {
    Application->CreateForm(FirstForm);
    Application->CreateForm(SecondForm);
    SecondForm->Show();
    bool allow = false;
    SecondForm->OnCloseQuery = [&](TObject*, bool& can) { can = allow; };
    SecondForm->Close();
    EXPECT_TRUE(SecondForm->Visible);
    allow = true;
    px::test::CloseByUser(SecondForm);
    EXPECT_FALSE(SecondForm->Visible);
    EXPECT_FALSE(Application->Terminated);
    FirstForm->Close();
    EXPECT_TRUE(Application->Terminated);
}

// On the program's own event loop, OnCloseQuery and OnClose run once per close of the main form,
// whichever way it comes, and the loop ends; the other windows are not closed. Terminate ends the loop
// without them, as the original does.
TEST_F(FormsTest, CloseHandlersRunOncePerCloseOnTheEventLoop) {
    TMenuItem* quit = nullptr;
    struct Way {
        const char* name;
        std::function<void()> close;
        int handlers;
    };
    const Way ways[] = {
        {"Close", [] { FirstForm->Close(); }, 1},
        {"close button", [] { px::test::CloseByUser(FirstForm); }, 1},
        {"menu item", [&] { px::test::ClickMenu(quit); }, 1},
        {"Terminate", [] { Application->Terminate(); }, 0},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        Application->CreateForm(FirstForm);
        Application->CreateForm(SecondForm);
        auto* menu = new TMainMenu(FirstForm);
        quit = menu->Items->AddItem("File")->AddItem("Quit", [](TObject*) { FirstForm->Close(); });
        FirstForm->Menu = menu;
        int queries = 0, closes = 0, others = 0;
        FirstForm->OnCloseQuery = [&](TObject*, bool&) { ++queries; };
        FirstForm->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
        SecondForm->OnCloseQuery = [&](TObject*, bool&) { ++others; };
        SecondForm->OnClose = [&](TObject*, TCloseAction&) { ++others; };
        SecondForm->Show();
        EXPECT_TRUE(px::test::RunEventLoop(w.close));
        EXPECT_TRUE(Application->Terminated);
        EXPECT_EQ(queries, w.handlers);
        EXPECT_EQ(closes, w.handlers);
        EXPECT_EQ(others, 0);
        EXPECT_TRUE(SecondForm->Visible);
        TearDown();
    }
}

// Left/Top place the window's frame, title bar included (a stand-in window manager draws 2-pixel
// sides, a 20-pixel title bar and a 5-pixel bottom); the client area lies inside it, below the menu
// bar, at the size the program gave. A place the program gives with the title bar off the screen's
// work area is brought onto it when the window is shown; one the user drags it to stays.
TEST_F(FormsTest, LeftAndTopPlaceTheFrameWithItsTitleBarOnTheScreen) {
    px::test::SetScreenSize(1600, 1000);
    px::test::SetFrameMargins(2, 20, 2, 5);
    Application->CreateForm(FirstForm);
    Application->CreateForm(SecondForm);
    auto* menu = new TMainMenu(FirstForm);
    menu->Items->AddItem("File");
    FirstForm->Menu = menu;
    const int bar = FirstForm->MenuBarHeight();
    ASSERT_GT(bar, 0);
    FirstForm->SetBounds(0, 10, 1596, 950);
    FirstForm->Show();
    px::test::ProcessMessages();
    EXPECT_EQ(FirstForm->Left(), 0);
    EXPECT_EQ(FirstForm->Top(), 10);
    EXPECT_EQ(FirstForm->OuterRect(), TRect(0, 10, 1600, 985));
    EXPECT_EQ(FirstForm->HeadRect(), TRect(0, 10, 1600, 30 + bar));
    EXPECT_EQ(FirstForm->ClientOrigin(), TPoint(2, 30 + bar));
    EXPECT_EQ(px::test::ShownClientOrigin(FirstForm), TPoint(2, 30 + bar));
    EXPECT_EQ(FirstForm->ClientWidth(), 1596);
    EXPECT_EQ(FirstForm->ClientHeight(), 950 - bar);

    struct Case {
        int left, top;
        TPoint shown;
    };
    const Case cases[] = {
        {300, 200, TPoint(300, 200)},   // on the screen: kept
        {-50, -30, TPoint(0, 0)},       // above and left of it
        {1500, 10, TPoint(1276, 10)},   // 324 wide with the frame: along the right edge
        {10, 995, TPoint(10, 980)},     // the title bar's 20 pixels at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        SecondForm->SetBounds(c.left, c.top, 320, 240);
        SecondForm->Show();
        px::test::ProcessMessages();
        EXPECT_EQ(TPoint(SecondForm->Left(), SecondForm->Top()), c.shown);
        EXPECT_EQ(px::test::ShownClientOrigin(SecondForm), TPoint(c.shown.x + 2, c.shown.y + 20));
        SecondForm->Hide();
    }
    SecondForm->Show();
    px::test::MoveByUser(SecondForm, 1400, 900);
    SecondForm->Hide();
    SecondForm->Show();
    px::test::ProcessMessages();
    EXPECT_EQ(TPoint(SecondForm->Left(), SecondForm->Top()), TPoint(1400, 900));
    EXPECT_EQ(px::test::ShownClientOrigin(SecondForm), TPoint(1402, 920));
}

TEST_F(FormsTest, TimersFireOnlyOnVirtualTimeInDeadlineOrder) {
    Application->CreateForm(FirstForm);
    std::vector<String> order;
    auto* a = new TTimer(FirstForm);
    a->Interval = 50;
    a->OnTimer = [&](TObject*) { order.push_back("a"); };
    auto* b = new TTimer(FirstForm);
    b->Interval = 120;
    b->OnTimer = [&](TObject*) { order.push_back("b"); };
    px::test::ProcessMessages();
    EXPECT_TRUE(order.empty());
    px::test::AdvanceTime(150);
    EXPECT_EQ(order, (std::vector<String>{"a", "a", "b", "a"}));   // 50, 100, 120, 150 ms
    b->Enabled = false;
    px::test::AdvanceTime(100);
    EXPECT_EQ(order.size(), 6u);
}

TEST_F(FormsTest, ExceptionInHandlerGoesToExceptionBox) {
    Application->Title = "Pixolan23";
    Application->CreateForm(FirstForm);
    FirstForm->Show();
    FirstForm->OnKeyDown = [](TObject*, WORD&, TShiftState) {
        throw EConvertError("'x' is not a valid integer value");
    };
    px::test::Host().ExpectException("not a valid integer");
    px::test::PressKey(FirstForm, 'X');
    auto boxes = px::test::Host().LogOf(TScriptedHost::Kind::Exception);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "'x' is not a valid integer value.");   // the box adds the period
    EXPECT_EQ(boxes[0].title, "Pixolan23");

    // Anything thrown that is not an exception object shows with an empty message.
    auto* t = new TTimer(FirstForm);
    t->Interval = 10;
    t->OnTimer = [&](TObject*) {
        t->Enabled = false;
        throw 42;
    };
    px::test::Host().ExpectException();
    px::test::AdvanceTime(10);
    EXPECT_EQ(px::test::Host().LogOf(TScriptedHost::Kind::Exception).back().text, "");
}

TEST_F(FormsTest, BackingCanvasKeepsDrawingAcrossResizeAndIsShown) {
    Application->CreateForm(FirstForm);
    FirstForm->ClientWidth = 200;
    FirstForm->ClientHeight = 100;
    int paints = 0;
    FirstForm->OnPaint = [&](TObject*) { ++paints; };
    FirstForm->Show();
    px::test::ProcessMessages();
    EXPECT_EQ(paints, 1);   // shown: an expose the program did not cause

    FirstForm->Canvas->Brush->Color = clRed;
    FirstForm->Canvas->FillRect(Rect(10, 10, 20, 20));
    px::test::ProcessMessages();
    EXPECT_EQ(px::test::BackingPixel(FirstForm, 15, 15), clRed);
    EXPECT_EQ(px::test::ShownPixel(FirstForm, 15, 15), clRed);
    FirstForm->Repaint();   // program repaint: shows the backing image, no OnPaint
    px::test::ProcessMessages();
    EXPECT_EQ(paints, 1);

    int resizes = 0;
    FirstForm->OnResize = [&](TObject*) { ++resizes; };
    px::test::ResizeClient(FirstForm, 300, 150);
    px::test::ProcessMessages();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(FirstForm->ClientWidth, 300);
    EXPECT_EQ(FirstForm->ClientHeight, 150);
    EXPECT_EQ(px::test::BackingPixel(FirstForm, 15, 15), clRed);         // drawing survives
    EXPECT_EQ(px::test::BackingPixel(FirstForm, 250, 120), clBtnFace);   // new area in the form colour
    EXPECT_EQ(px::test::ShownPixel(FirstForm, 15, 15), clRed);
}

TEST_F(FormsTest, AutoScrollRangeFollowsControlsAndScrollingMovesThemAndRepaints) {
    Application->CreateForm(FirstForm);
    FirstForm->ClientWidth = 200;
    FirstForm->ClientHeight = 100;
    auto* far = new TLabel(FirstForm);
    far->Parent = FirstForm;
    far->SetBounds(150, 300, 10, 20);        // bottom edge 320, right edge 160
    auto* bar = new TStatusBar(FirstForm);   // aligned: not part of the range, never moved
    bar->Parent = FirstForm;
    EXPECT_EQ(FirstForm->VertScrollBar->Range(), 0);   // AutoScroll off
    FirstForm->AutoScroll = true;
    EXPECT_EQ(FirstForm->VertScrollBar->Range(), 320);
    EXPECT_TRUE(FirstForm->VertScrollBar->IsScrollBarVisible());
    EXPECT_FALSE(FirstForm->HorzScrollBar->IsScrollBarVisible());   // 160 fits beside the vertical bar

    int paints = 0;
    FirstForm->OnPaint = [&](TObject*) { ++paints; };
    FirstForm->Show();
    px::test::ProcessMessages();
    paints = 0;
    FirstForm->VertScrollBar->Position = 1000;   // clamped to 320 - 100
    EXPECT_EQ(FirstForm->VertScrollBar->Position, 220);
    EXPECT_EQ(far->Top, 80);   // controls move, the range stays
    EXPECT_EQ(bar->Top, 100 - bar->Height);
    EXPECT_EQ(FirstForm->VertScrollBar->Range(), 320);
    px::test::ProcessMessages();
    EXPECT_EQ(paints, 1);

    px::test::UserScroll(FirstForm->VertScrollBar, 20);   // the user drags the thumb
    EXPECT_EQ(FirstForm->VertScrollBar->Position, 20);
    EXPECT_EQ(far->Top, 280);
    px::test::ProcessMessages();
    EXPECT_EQ(paints, 2);

    // A control moved in client coordinates counts with the position; a smaller range pulls it back.
    far->Top = 50;   // content 70
    EXPECT_EQ(FirstForm->VertScrollBar->Range(), 90);
    EXPECT_FALSE(FirstForm->VertScrollBar->IsScrollBarVisible());
    EXPECT_EQ(FirstForm->VertScrollBar->Position, 0);
    EXPECT_EQ(far->Top, 70);
    far->SetBounds(400, 10, 10, 20);   // now the horizontal bar alone: 410 - 200
    EXPECT_TRUE(FirstForm->HorzScrollBar->IsScrollBarVisible());
    FirstForm->HorzScrollBar->Position = 500;
    EXPECT_EQ(FirstForm->HorzScrollBar->Position, 210);
    EXPECT_EQ(far->Left, 190);
}

TEST_F(FormsTest, ModalFormEndsWithButtonModalResult) {
    Application->CreateForm(FirstForm);
    auto* dlg = new TForm(Application);
    dlg->Caption = "Object Properties";
    auto* ok = new TButton(dlg);
    ok->Caption = "OK";
    ok->ModalResult = mrOk;
    TModalResult seenInClick = mrNone;
    ok->OnClick = [&](TObject*) { seenInClick = dlg->ModalResult; };
    bool closed = false;
    dlg->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    px::test::Host().ExpectModal(
        [&](TForm& f) {
            EXPECT_TRUE(f.Visible);
            px::test::ClickControl(ok);
        },
        "Properties");
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(seenInClick, mrOk);   // set before OnClick, as the original does
    EXPECT_TRUE(closed);
    EXPECT_FALSE(dlg->Visible);

    // Closed with its close button: mrCancel. Esc presses the Cancel button.
    px::test::Host().ExpectModal();
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    auto* cancel = new TButton(dlg);
    cancel->ModalResult = mrCancel;
    cancel->Cancel = true;
    px::test::Host().ExpectModal([&](TForm& f) { px::test::PressKey(&f, VK_ESCAPE); });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    delete dlg;
}

TEST_F(FormsTest, DestroyFormsRunsOnDestroyAndNoHandlerDuringTeardown) {
    Application->CreateForm(FirstForm);
    int destroyed = 0, changes = 0, exits = 0;
    FirstForm->OnDestroy = [&](TObject*) { ++destroyed; };
    auto* pages = new TPageControl(FirstForm);
    pages->OnChange = [&](TObject*) { ++changes; };
    for (const char* c : {"Axis", "Graphs"}) {
        auto* sheet = new TTabSheet(pages);
        sheet->Caption = c;
    }
    auto* edit = new TEdit(FirstForm);
    edit->OnExit = [&](TObject*) { ++exits; };
    FirstForm->Show();
    px::test::Focus(edit);
    Application->DestroyForms();
    FirstForm = nullptr;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(changes, 0);   // taking the tabs down is no user's choice
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_FALSE(Application->Terminated);
}

TEST_F(FormsTest, KeysArriveAsVirtualKeyCodesInTheOriginalOrder) {
    Application->CreateForm(FirstForm);
    FirstForm->Show();
    std::vector<int> got;
    FirstForm->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { got.push_back(k); };
    const std::vector<int> keys = {VK_ESCAPE, VK_PRIOR,   VK_NEXT,        VK_END,    VK_HOME,     VK_LEFT, VK_UP,
                                   VK_RIGHT,  VK_DOWN,    VK_INSERT,      VK_DELETE, 'A',         'Z',     '0',
                                   '9',       VK_NUMPAD0, VK_NUMPAD0 + 9, VK_ADD,    VK_SUBTRACT, VK_F1,   VK_F12,
                                   VK_SPACE,  VK_RETURN,  VK_BACK,        VK_TAB};
    for (int k : keys) px::test::PressKey(FirstForm, WORD(k));
    EXPECT_EQ(got, keys);

    // With KeyPreview the form sees a control's keys first; a cleared key goes no further.
    got.clear();
    auto* edit = new TEdit(FirstForm);
    std::vector<String> order;
    FirstForm->KeyPreview = true;
    FirstForm->OnKeyDown = [&](TObject*, WORD& k, TShiftState) {
        order.push_back("form");
        if (k == VK_ESCAPE) k = 0;
    };
    edit->OnKeyDown = [&](TObject*, WORD&, TShiftState) { order.push_back("edit"); };
    px::test::Focus(edit);
    px::test::PressKey(FirstForm, VK_UP);
    px::test::PressKey(FirstForm, VK_ESCAPE);
    EXPECT_EQ(order, (std::vector<String>{"form", "edit", "form"}));
}

TEST_F(FormsTest, MouseEventsReachHandlersWithDoubleClickFlag) {
    Application->CreateForm(FirstForm);
    FirstForm->Show();
    std::vector<String> ev;
    FirstForm->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        ev.push_back("down" + std::to_string(int(b)) + (s.Contains(ssDouble) ? "d" : "") + "@" + std::to_string(x) +
                     "," + std::to_string(y));
    };
    FirstForm->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
        ev.push_back(String("move") + (s.Contains(ssLeft) ? "L" : "") + "@" + std::to_string(x) + "," +
                     std::to_string(y));
    };
    FirstForm->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ev.push_back("up"); };
    FirstForm->OnClick = [&](TObject*) { ev.push_back("click"); };
    FirstForm->OnDblClick = [&](TObject*) { ev.push_back("dbl"); };
    FirstForm->OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool&) {
        ev.push_back("wheel" + std::to_string(d));
    };
    px::test::MouseMove(FirstForm, 5, 6);
    px::test::MouseDown(FirstForm, 10, 20);
    px::test::MouseMove(FirstForm, 11, 21, TShiftState(ssLeft));
    px::test::MouseUp(FirstForm, 11, 21);
    px::test::DoubleClick(FirstForm, 30, 40);
    px::test::Wheel(FirstForm, -120);
    EXPECT_EQ(ev, (std::vector<String>{"move@5,6", "down0@10,20", "moveL@11,21", "click", "up", "down0@30,40", "click",
                                       "up", "dbl", "down0d@30,40", "up", "wheel-120"}));
}

}   // namespace
