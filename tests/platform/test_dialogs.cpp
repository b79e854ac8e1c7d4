// The scripted dialog host: answers in order, records what was asked, reports unexpected dialogs.
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "Printers.h"
#include "TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ScriptedHost, AnswersInOrderAndRecordsWhatWasAsked) {
    auto& host = px::test::Host();
    // Expectations are queued, and each dialog opened takes the next one, so the calls below must
    // come in this order: open, save, confirm, input, cancelled input, message.
    host.ExpectOpenMany({"/data/a.pxv", "/data/b.pxv"})
        .ExpectSave("/data/layout")
        .ExpectConfirm(mrNo, "unsaved")
        .ExpectInput("12")
        .ExpectInputCancel()
        .ExpectMessage("Wrong X value");

    TOpenDialog open(nullptr);
    open.Title = "Open Data File";
    open.Filter = "Pxv files (*.px*)|*.pxv;*.pxG;*.pxR|All files|*.*";
    // With ofAllowMultiSelect both scripted paths land in Files, and FileName holds the first.
    open.Options << ofAllowMultiSelect;
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.Files->Count, 2);
    EXPECT_EQ(open.Files->Get(1), "/data/b.pxv");
    EXPECT_EQ(open.FileName, "/data/a.pxv");

    TSaveDialog save(nullptr);
    save.Filter = "Px optics files|*.pxo";
    save.DefaultExt = "pxo";
    save.Options << ofOverwritePrompt;
    ASSERT_TRUE(save.Execute());
    // "/data/layout" has no extension, so DefaultExt "pxo" is appended.
    EXPECT_EQ(save.FileName, "/data/layout.pxo");   // the default extension is added

    EXPECT_EQ(MessageDlg("Layout has unsaved changes. Save?", mtConfirmation, mbYesNoCancel), mrNo);
    String v = "3";
    // ExpectInput("12") replaces v. ExpectInputCancel makes InputBox return its default "0".
    EXPECT_TRUE(InputQuery("Running Buffer Size", "N=", v));
    EXPECT_EQ(v, "12");
    EXPECT_EQ(InputBox("Select First Frame for Play/Analysis", "N=", "0"), "0");   // cancelled
    EXPECT_EQ(Application->MessageBox("Wrong X value", "Error", MB_OK), IDOK);

    // One record per dialog, in order: 0 open, 2 confirm, 3 input query (its fileName field holds
    // the value shown, "3"), 5 the message box titled "Error".
    const auto& log = host.Log();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].title, "Open Data File");
    EXPECT_EQ(log[0].filter, "Pxv files (*.px*)|*.pxv;*.pxG;*.pxR|All files|*.*");
    EXPECT_EQ(log[2].message.buttons, mbYesNoCancel);
    EXPECT_EQ(log[3].title, "Running Buffer Size");
    EXPECT_EQ(log[3].fileName, "3");   // the value the query showed
    EXPECT_EQ(log[5].title, "Error");
    // Every queued expectation was used.
    EXPECT_EQ(host.Pending(), 0u);
}

TEST(ScriptedHost, UnexpectedDialogsFailAndAnswerSafely) {
    std::vector<String> failures;
    // Failures go to the callback instead of failing the test. There are four: the open, the
    // MessageDlg at index 1 (counted, its text unchecked), the wrong text, and an input while a
    // save was queued.
    auto& host = px::test::InstallScriptedHost([&](const String& m) { failures.push_back(m); });
    TOpenDialog open(nullptr);
    open.Title = "Open";
    EXPECT_FALSE(open.Execute());                                      // nothing expected: cancelled
    // Unexpected dialogs are cancelled, and a Yes/No box answers No.
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYesNo), mrNo);   // the safe answer
    host.ExpectMessage("Can not open");
    ShowMessage("Memory alloc. Error");   // expected, but another text
    host.ExpectSave("/tmp/x.bmp");
    String v;
    EXPECT_FALSE(InputQuery("N", "N=", v));   // out of order
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_NE(failures[0].find("unexpected open dialog \"Open\""), String::npos);
    EXPECT_NE(failures[2].find("does not contain \"Can not open\""), String::npos);
    EXPECT_NE(failures[3].find("expected save dialog"), String::npos);
    host.Clear();
}

TEST(ScriptedHost, BeepsSleepsUrlsAndAutoAnswers) {
    auto& host = px::test::Host();
    Beep();
    Beep();
    // Beep calls are counted, and Sleep adds to SleptMs without waiting.
    Sleep(3000);   // recorded, never waited for
    EXPECT_TRUE(OpenURL("https://example.org/help"));
    EXPECT_EQ(host.Beeps(), 2);
    EXPECT_EQ(host.SleptMs(), 3000u);
    EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Url).at(0).text, "https://example.org/help");
    // With UrlOpens false, OpenURL reports failure.
    host.UrlOpens = false;   // a desktop without a program for the address
    EXPECT_FALSE(OpenURL("file:///tmp/README.md"));
    // No expectation is needed now: MB_YESNO answers IDYES, and both messages are logged.
    host.AutoAnswerMessages = true;
    ShowMessage("End of File");
    EXPECT_EQ(Application->MessageBox("Save?", "Q", MB_YESNO), IDYES);
    EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Message).size(), 2u);
}

TEST(ScriptedHost, PrintJobsKeepTheirPages) {
    auto& host = px::test::Host();
    host.ExpectPrintDialog();
    TPrintDialog pd(nullptr);
    ASSERT_TRUE(pd.Execute());
    TPrinter* p = Printer();
    p->Title = "Pixolan image";
    TBitmap src(4, 2, pf32bit);
    src.Canvas->Brush->Color = clBlue;
    src.Canvas->FillRect(Rect(0, 0, 4, 2));
    p->BeginDoc();
    // The 4×2 blue source is stretched over x 100..500 and y 100..300 on page 0, so (300,200) is
    // blue and (50,50) stays white.
    p->StretchBitmap(Rect(100, 100, 500, 300), &src);
    p->NewPage();
    p->Canvas()->TextOut(10, 10, "page 2");
    p->EndDoc();
    ASSERT_EQ(host.PrintJobs().size(), 1u);
    const TPrintJob& job = host.PrintJobs()[0];
    EXPECT_EQ(job.title, "Pixolan image");
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[0]->Canvas->Pixels[300][200], clBlue);
    EXPECT_EQ(job.pages[0]->Canvas->Pixels[50][50], clWhite);
    EXPECT_EQ(job.pages[1]->Canvas->Pixels[300][200], clWhite);   // a new page starts blank
    // Page 2 must have at least one non-white pixel in x 10..59, y 10..29, where TextOut drew.
    bool text = false;                                            // page 2 drawn on its own canvas
    for (int y = 10; y < 30 && !text; ++y)
        for (int x = 10; x < 60 && !text; ++x) text = job.pages[1]->Canvas->Pixels[x][y] != clWhite;
    EXPECT_TRUE(text);
    // A4 at 600 dpi, as a printer driver gives it.
    EXPECT_EQ(job.dotsPerInch, 600);
    // The job, each page bitmap and the printer all report the same page size in device pixels.
    EXPECT_EQ(job.pageWidth, 4960);
    EXPECT_EQ(job.pageHeight, 7016);
    EXPECT_EQ(job.pages[0]->Width(), 4960);
    EXPECT_EQ(job.pages[1]->Height(), 7016);
    EXPECT_EQ(p->PageWidth, 4960);
    // After EndDoc the printer is no longer printing, so a second EndDoc throws.
    EXPECT_THROW(p->EndDoc(), Exception);   // not printing any more
}

// The print dialog gives the pages the resolution of the printer chosen there, within 72 .. 600 dpi.
TEST(ScriptedHost, ThePrintDialogSetsThePageResolution) {
    auto& host = px::test::Host();
    TPrintDialog pd(nullptr);
    TPrinter* p = Printer();
    struct Case {
        int chosen, dpi, width, height;
    };
    // Each case is the dpi chosen in the dialog, the resolution after clamping to 72..600 (1200
    // gives 600, 50 gives 72), and the page size at that resolution.
    for (const Case c : {Case{300, 300, 2480, 3508}, Case{150, 150, 1240, 1754}, Case{1200, 600, 4960, 7016},
                         Case{50, 72, 595, 842}, Case{600, 600, 4960, 7016}}) {
        host.ExpectPrintDialog(true, c.chosen);
        ASSERT_TRUE(pd.Execute());
        EXPECT_EQ(p->Resolution(), c.dpi) << c.chosen;
        EXPECT_EQ(p->PageWidth, c.width) << c.chosen;
        EXPECT_EQ(p->PageHeight, c.height) << c.chosen;
    }
    // The cancelled dialog keeps 600, the resolution set by the last accepted case.
    host.ExpectPrintDialog(false, 150);   // cancelled: the printer keeps its resolution
    EXPECT_FALSE(pd.Execute());
    EXPECT_EQ(p->Resolution(), 600);
    // Landscape swaps page width and height.
    p->Orientation = poLandscape;
    EXPECT_EQ(p->PageWidth, 7016);
    EXPECT_EQ(p->PageHeight, 4960);
    p->Orientation = poPortrait;
}

}   // namespace
