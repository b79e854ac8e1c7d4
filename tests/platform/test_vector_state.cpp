// The processor's vector state where control comes back from the toolkit: the upper halves of the
// AVX registers are not left in use (plain SSE code after them would run several times slower).
#include "ComCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>

// The processor reports which state components are in use (XGETBV with ECX = 1).
bool CanReadStateInUse() {
    if (!__builtin_cpu_supports("avx")) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d)) return false;
    return (a & (1u << 2)) != 0;
}

// Bit 2 of the in-use bitmap: the upper halves of YMM0-15.
bool UpperStateInUse() {
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}

// What the toolkit's AVX code leaves behind.
void DirtyUpperState() { asm volatile("vpcmpeqb %%ymm0, %%ymm0, %%ymm0" ::: "xmm0"); }
void ClearUpperState() { asm volatile("vzeroupper" ::: "memory"); }
#else
bool CanReadStateInUse() { return false; }
bool UpperStateInUse() { return false; }
void DirtyUpperState() {}
void ClearUpperState() {}
#endif

class VectorState : public testing::Test {
protected:
    void SetUp() override {
        if (!CanReadStateInUse()) GTEST_SKIP() << "the processor does not report its vector state";
        Application->CreateForm(form);
        form->ClientWidth = 300;
        form->ClientHeight = 200;
        bar = new TStatusBar(form);
        form->Show();
        px::test::ProcessMessages();
    }
    void TearDown() override { Application->DestroyForms(); }
    TForm* form = nullptr;
    TStatusBar* bar = nullptr;
};

// Each call of the layer that makes the toolkit draw returns with the state clear.
TEST_F(VectorState, ClearAfterDrawingThroughTheToolkit) {
    TBitmap bmp(200, 200, pf32bit);
    TCanvas* c = bmp.Canvas;
    int n = 0;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"TextOut", [&] { c->TextOut(5, 5, "12.5 s"); }},
        {"Ellipse", [&] { c->Ellipse(10, 10, 190, 150); }},
        {"wide arc",
         [&] {
             c->Pen->Width = 5;
             c->Arc(0, 0, 180, 120, 180, 60, 0, 60);
             c->Pen->Width = 1;
         }},
        {"status-bar text", [&] { bar->SimpleText = "frame " + std::to_string(++n); }},
        {"Repaint",
         [&] {
             form->Canvas->Draw(0, 0, &bmp);
             form->Repaint();
         }},
        {"ProcessMessages",
         [&] {
             form->Invalidate();
             Application->ProcessMessages();
         }},
    };
    for (const auto& [name, call] : calls) {
        ClearUpperState();
        call();
        const bool inUse = UpperStateInUse();
        EXPECT_FALSE(inUse) << name;
    }
}

// Handlers start with the state clear whatever ran before them.
TEST_F(VectorState, HandlersStartClear) {
    bool inUse = true;
    TMenuItem* item = nullptr;
    auto* menu = new TMainMenu(form);
    item = menu->Items->AddItem("File")->AddItem("Open", [&](TObject*) { inUse = UpperStateInUse(); });
    form->Menu = menu;
    DirtyUpperState();
    ASSERT_TRUE(px::test::ClickMenu(item));
    EXPECT_FALSE(inUse);

    auto* timer = new TTimer(form);
    timer->Interval = 10;
    inUse = true;
    timer->OnTimer = [&](TObject*) {
        inUse = UpperStateInUse();
        timer->Enabled = false;
    };
    DirtyUpperState();
    px::test::AdvanceTime(10);
    EXPECT_FALSE(inUse);
}

}   // namespace
