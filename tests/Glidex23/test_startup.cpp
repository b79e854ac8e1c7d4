// The track-statistics program starts its three windows in order and ends when its main window closes.
#include "Graph.h"
#include "Program.h"
#include "PxgraphDlg.h"
#include "TestDriver.h"
#include "main.h"

#include <gtest/gtest.h>

namespace {

class Glidex : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        CreateGlidexForms();
    }
    void TearDown() override { DestroyGlidexForms(); }
};

TEST_F(Glidex, CreatesItsWindowsInOrder) {
    EXPECT_EQ(Application->Title, "Glidex23");
    ASSERT_EQ(Screen->FormCount(), 3);
    EXPECT_EQ(Screen->Forms(0), MainForm);
    EXPECT_EQ(Screen->Forms(1), GraphForm);
    EXPECT_EQ(Screen->Forms(2), PxgraphDlgForm);
    EXPECT_EQ(Application->MainForm(), MainForm);
    EXPECT_EQ(MainForm->Caption(), "Glidex Statistics");
    EXPECT_EQ(MainForm->ClientWidth(), 778);
    EXPECT_EQ(MainForm->ClientHeight(), 405);
    EXPECT_EQ(GraphForm->Caption(), "Glidex - Graph");
}

TEST_F(Glidex, ClosingTheMainWindowEndsTheProgram) {
    MainForm->Show();
    px::test::ProcessMessages();
    MainForm->Close();
    Application->Run();   // returns at once: the main window is closed
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
