// File menu of the designer: layout round trips through Save As and Open, the unsaved-changes
// questions of New, Open and Quit, failed opens and saves, the command line and BMP pictures.
#include "optics/LayoutFile.h"

#include "Fixtures.h"
#include "TestDisk.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

using namespace optics;
using beamtest::Beamdesk;
using beamtest::Comp;
using beamtest::TmpPath;

namespace {

const String kNamed = "2D Aruvize Dizud - ";

std::vector<unsigned char> Bytes(const String& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

std::vector<OPTICAL_COMPONENT> ThreeComponents() {
    std::vector<OPTICAL_COMPONENT> t = {Comp(otLaser, 50, 60, 180, 10), Comp(otLens, 150.5, 60, 90, 25),
                                        Comp(otBlackBar, 300, 60, 90, 50)};
    t[0].beam_num = 7;
    t[0].next2 = 0x12345678;   // reserved fields and odd flag bytes from an older file
    t[1].next1 = -1;
    t[1].res2 = 0xAB;
    t[2].res3 = 1;
    t[2].grid = 0xFE;
    return t;
}

String Caption() { return MainForm->Caption(); }

TEST_F(Beamdesk, SaveAsAndOpenRoundTripByteForByte) {
    Start();
    const std::vector<OPTICAL_COMPONENT> t = ThreeComponents();
    Place(t);
    MainForm->saved = false;
    const String path = TmpPath("round.pxo");
    std::filesystem::remove(path);
    auto& host = px::test::Host();
    host.ExpectSave(path);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAs));
    EXPECT_EQ(host.Log().back().filter, "Px optics files|*.pxo");
    EXPECT_TRUE(MainForm->saved);
    EXPECT_EQ(MainForm->cur_file, path);
    EXPECT_EQ(Caption(), kNamed + path);
    std::vector<unsigned char> b = Bytes(path);
    ASSERT_EQ(b.size(), 240u);
    EXPECT_EQ(std::memcmp(b.data(), t.data(), 240), 0);

    px::test::PressKey(MainForm, 'N', ssCtrl);   // saved: no question
    EXPECT_EQ(MainForm->last_obj, 0);
    EXPECT_EQ(Caption(), kNamed);
    host.ExpectOpen(path);
    px::test::PressKey(MainForm, 'O', ssCtrl);
    ASSERT_EQ(MainForm->last_obj, 3);
    EXPECT_EQ(std::memcmp(MainForm->opt, t.data(), 240), 0);
    EXPECT_EQ(MainForm->selected_obj, -1);
    EXPECT_EQ(Caption(), kNamed + path);
    EXPECT_EQ(BmpPixel(300, 60), clBlack);   // repainted: the black bar

    // Save writes to the current file without asking.
    MainForm->opt[0].Xpos = 55;
    MainForm->saved = false;
    px::test::PressKey(MainForm, 'S', ssCtrl);
    EXPECT_TRUE(MainForm->saved);
    double x;
    std::memcpy(&x, Bytes(path).data(), 8);
    EXPECT_EQ(x, 55);
}

TEST_F(Beamdesk, EmptyTableAndEmptyFile) {
    Start();
    const String path = TmpPath("empty.pxo");
    auto& host = px::test::Host();
    host.ExpectSave(path);
    px::test::ClickMenu(MainForm->Save);   // no file yet: Save As
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    Place(ThreeComponents());
    host.ExpectOpen(path);
    px::test::ClickMenu(MainForm->Open);
    EXPECT_EQ(MainForm->last_obj, 0);
    EXPECT_EQ(Caption(), kNamed + path);
}

TEST_F(Beamdesk, QuestionsBeforeUnsavedChangesAreDropped) {
    Start();
    const String path = TmpPath("questions.pxo");
    std::vector<OPTICAL_COMPONENT> t = ThreeComponents();
    ASSERT_TRUE(WriteLayoutFile(path, t.data(), 2));
    Place(t);
    MainForm->saved = false;
    auto& host = px::test::Host();

    host.ExpectConfirm(mrNo, "Your bench is not saved. Continue?");
    px::test::ClickMenu(MainForm->New);
    EXPECT_EQ(MainForm->last_obj, 3);
    EXPECT_FALSE(MainForm->saved);

    host.ExpectConfirm(mrNo, "Your bench is not saved. Open anyway?");
    px::test::ClickMenu(MainForm->Open);
    host.ExpectConfirm(mrYes, "Open anyway?").ExpectOpenCancel();
    px::test::ClickMenu(MainForm->Open);
    EXPECT_EQ(MainForm->last_obj, 3);
    EXPECT_FALSE(MainForm->saved);
    host.ExpectConfirm(mrYes, "Open anyway?").ExpectOpen(path);
    px::test::ClickMenu(MainForm->Open);
    EXPECT_EQ(MainForm->last_obj, 2);
    EXPECT_TRUE(MainForm->saved);

    MainForm->saved = false;
    host.ExpectConfirm(mrYes, "Your bench is not saved. Continue?");
    px::test::ClickMenu(MainForm->New);
    EXPECT_TRUE(MainForm->saved);
    EXPECT_EQ(MainForm->cur_file, "");
    EXPECT_EQ(Caption(), kNamed);
    EXPECT_EQ(MainForm->opt[1].Xpos, 150.5);   // the slots keep their values
    // After New, Save asks for a name.
    host.ExpectSaveCancel();
    px::test::ClickMenu(MainForm->Save);
    EXPECT_EQ(MainForm->cur_file, "");
}

TEST_F(Beamdesk, QuitAsksOnlyWithUnsavedChanges) {
    Start();
    Place(ThreeComponents());
    auto& host = px::test::Host();
    // A drag marks the layout unsaved; No keeps the program running with the layout.
    px::test::MouseDown(MainForm, PxX(150), PxY(60));
    px::test::MouseMove(MainForm, PxX(200), PxY(100), ssLeft);
    px::test::MouseUp(MainForm, PxX(200), PxY(100));
    EXPECT_FALSE(MainForm->saved);
    host.ExpectConfirm(mrNo, "Your bench is not saved. Quit anyway?");
    px::test::PressKey(MainForm, 'Q', ssAlt);
    EXPECT_FALSE(Application->Terminated);
    EXPECT_EQ(MainForm->opt[1].Xpos, 200);
    host.ExpectConfirm(mrNo, "Quit anyway?");
    px::test::CloseByUser(MainForm);
    EXPECT_FALSE(Application->Terminated);

    // Turning with the wheel right after a save asks nothing.
    host.ExpectSave(TmpPath("quit.pxo"));
    px::test::ClickMenu(MainForm->SaveAs);
    px::test::Wheel(MainForm, 120);
    EXPECT_EQ(MainForm->opt[1].angle, 91);
    EXPECT_TRUE(MainForm->saved);
    px::test::ClickMenu(MainForm->Quit);
    EXPECT_TRUE(Application->Terminated);
}

TEST_F(Beamdesk, QuitWithYesEndsTheProgram) {
    Start();
    MainForm->saved = false;
    px::test::Host().ExpectConfirm(mrYes, "Quit anyway?");
    px::test::ClickMenu(MainForm->Quit);
    EXPECT_TRUE(Application->Terminated);
}

// On the program's event loop the question comes once, whichever way the user quits, and Yes ends it.
TEST_F(Beamdesk, QuitAsksOnceOnTheEventLoop) {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Quit", [] { px::test::ClickMenu(MainForm->Quit); }},
        {"Alt+Q", [] { px::test::PressKey(MainForm, 'Q', ssAlt); }},
        {"close button", [] { px::test::CloseByUser(MainForm); }},
    };
    auto& host = px::test::Host();
    for (const auto& [name, quit] : ways) {
        SCOPED_TRACE(name);
        host.Clear();
        Start();
        MainForm->saved = false;
        host.ExpectConfirm(mrYes, "Your bench is not saved. Quit anyway?");
        EXPECT_TRUE(px::test::RunEventLoop(quit));
        EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Message).size(), 1u);
        TearDown();
    }
}

// A failed open keeps the table, the file name, the caption and the saved state, so a later
// Save cannot overwrite the previous file with an empty table.
TEST_F(Beamdesk, FailedOpenKeepsEverything) {
    const String path = TmpPath("kept.pxo");
    std::vector<OPTICAL_COMPONENT> t = ThreeComponents();
    ASSERT_TRUE(WriteLayoutFile(path, t.data(), 3));
    Start({path});
    MainForm->selected_obj = 1;
    MainForm->opt[1].Xpos = 170;
    MainForm->saved = false;
    const String unreadable = TmpPath("folder.pxo");
    std::filesystem::create_directories(unreadable);
    auto& host = px::test::Host();
    for (const String& bad : {unreadable, TmpPath("missing/none.pxo")}) {
        host.ExpectConfirm(mrYes, "Open anyway?").ExpectOpen(bad).ExpectMessage("Can not open layout file");
        px::test::ClickMenu(MainForm->Open);
        EXPECT_EQ(MainForm->last_obj, 3);
        EXPECT_EQ(MainForm->selected_obj, 1);
        EXPECT_EQ(MainForm->opt[1].Xpos, 170);
        EXPECT_FALSE(MainForm->saved);
        EXPECT_EQ(MainForm->cur_file, path);
        EXPECT_EQ(Caption(), kNamed + path);
    }
    px::test::ClickMenu(MainForm->Save);
    EXPECT_EQ(Bytes(path).size(), 240u);
}

// A failed save shows a message, keeps the previous file and leaves the layout unsaved.
TEST_F(Beamdesk, FailedSaveKeepsThePreviousFile) {
    const String path = TmpPath("previous.pxo");
    std::vector<OPTICAL_COMPONENT> t = ThreeComponents();
    ASSERT_TRUE(WriteLayoutFile(path, t.data(), 3));
    const std::vector<unsigned char> before = Bytes(path);
    Start({path});
    MainForm->last_obj = 2;
    MainForm->saved = false;
    auto& host = px::test::Host();
    const String folder = TmpPath("save_folder.pxo");   // cannot be replaced by a file
    std::filesystem::create_directories(folder);
    host.ExpectSave(folder).ExpectMessage("Can not save layout file");
    px::test::ClickMenu(MainForm->SaveAs);
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(MainForm->cur_file, path);
    EXPECT_EQ(Caption(), kNamed + path);

    // A device node is refused with the same message and stays what it was.
    if (std::filesystem::is_character_file("/dev/null")) {
        const String node = TmpPath("node.pxo");
        std::filesystem::remove(node);
        std::filesystem::create_symlink("/dev/null", node);
        host.ExpectSave(node).ExpectMessage("Can not save layout file");
        px::test::ClickMenu(MainForm->SaveAs);
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
        EXPECT_FALSE(MainForm->saved);
        EXPECT_EQ(Caption(), kNamed + path);
    }

    // The disk fills up: the message, the earlier file as it was, no temporary file left.
    host.ExpectMessage("Can not save layout file");
    {
        px::test::FileSizeLimit full(100);
        px::test::ClickMenu(MainForm->Save);
    }
    EXPECT_FALSE(MainForm->saved);
    EXPECT_EQ(Bytes(path), before);
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_NE(e.path().filename().string().rfind(".previous.pxo", 0), 0u) << e.path();
}

// Saving onto a symbolic link keeps the link and writes the file it points to.
TEST_F(Beamdesk, SaveAsOntoALinkWritesItsTarget) {
    std::filesystem::remove_all(TmpPath("shared"));
    std::filesystem::create_directories(TmpPath("shared"));
    const String target = TmpPath("shared/setup.pxo"), link = TmpPath("setup_link.pxo");
    std::vector<OPTICAL_COMPONENT> t = ThreeComponents();
    ASSERT_TRUE(WriteLayoutFile(target, t.data(), 3));
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    Start();
    Place({t[0]});
    px::test::Host().ExpectSave(link);
    px::test::ClickMenu(MainForm->SaveAs);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Bytes(target).size(), 80u);
    EXPECT_EQ(Caption(), kNamed + link);
    EXPECT_TRUE(MainForm->saved);
}

TEST_F(Beamdesk, CommandLineOpensOnlyLayoutFileNames) {
    std::filesystem::create_directories(TmpPath("lab"));
    const String layout = TmpPath("lab/SETUP.PXO");
    std::vector<OPTICAL_COMPONENT> t = ThreeComponents();
    ASSERT_TRUE(WriteLayoutFile(layout, t.data(), 3));
    Start({layout, "extra.pxo"});
    EXPECT_EQ(MainForm->last_obj, 3);
    EXPECT_EQ(Caption(), kNamed + layout);
    EXPECT_TRUE(MainForm->saved);
    DestroyBeamdeskForms();

    // Other names are ignored without a message, even when the file is a layout.
    const String txt = TmpPath("lab/setup.txt");
    std::filesystem::copy_file(layout, txt, std::filesystem::copy_options::overwrite_existing);
    for (const String& arg : {txt, String("pxo"), String("")}) {
        Start({arg});
        EXPECT_EQ(MainForm->last_obj, 0);
        EXPECT_EQ(Caption(), "Rizuzed Ozevari Rezed");
        EXPECT_EQ(MainForm->cur_file, "");
        DestroyBeamdeskForms();
    }
    // A layout name of a file that cannot be read: a message, the table stays empty.
    px::test::Host().ExpectMessage("Can not open layout file");
    Start({TmpPath("lab/none.pXo")});
    EXPECT_EQ(MainForm->last_obj, 0);
    EXPECT_EQ(Caption(), "Rizuzed Ozevari Rezed");
}

TEST_F(Beamdesk, SavesThePictureAsA24BitBmp) {
    Start();
    Place(ThreeComponents());
    MainForm->selected_obj = 1;
    MainForm->FormPaint(MainForm);
    MainForm->saved = false;
    const String path = TmpPath("picture.bmp");
    std::filesystem::remove(path);
    auto& host = px::test::Host();
    host.ExpectSave(path);
    ASSERT_TRUE(px::test::ClickMenu(MainForm->SaveAsBmp));
    EXPECT_EQ(host.Log().back().filter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_FALSE(MainForm->saved);   // untouched
    std::vector<unsigned char> b = Bytes(path);
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b[28], 24);   // bits per pixel
    TBitmap read;
    read.LoadFromFile(path);
    ASSERT_EQ(read.GetWidth(), MainForm->Bmp->GetWidth());
    ASSERT_EQ(read.GetHeight(), MainForm->Bmp->GetHeight());
    for (auto [x, y] : {std::pair{300, 60}, std::pair{150, 60}, std::pair{0, 0}, std::pair{400, 200}})
        EXPECT_EQ(read.Canvas->Pixels[PxX(x)][PxY(y)], BmpPixel(x, y)) << x << "," << y;
    EXPECT_EQ(read.Canvas->Pixels[PxX(300)][PxY(60)], clBlack);

    host.ExpectSaveCancel();
    std::filesystem::remove(path);
    px::test::ClickMenu(MainForm->SaveAsBmp);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A picture that cannot be written reaches the exception box; an earlier one stays whole.
    host.ExpectSave(TmpPath("no_dir/picture.bmp")).ExpectException("Cannot create file");
    px::test::ClickMenu(MainForm->SaveAsBmp);
    const std::vector<unsigned char> earlier(100, 7);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(earlier.data()), 100);
    host.ExpectSave(path).ExpectException("Cannot write file");
    {
        px::test::FileSizeLimit full(4096);
        px::test::ClickMenu(MainForm->SaveAsBmp);
    }
    EXPECT_EQ(Bytes(path), earlier);
}

}   // namespace
