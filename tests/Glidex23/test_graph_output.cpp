// The two graphs leaving the program: the composed picture, the BMP file, printing and its zoom, the
// graphs' data as a table, the settings of the graph under the mouse and remembered curves.
#include "GlidexFiles.h"
#include "Graph.h"
#include "Program.h"
#include "PxgraphDlg.h"
#include "ScriptedHost.h"
#include "SysUtils.h"
#include "TestDisk.h"
#include "TestDriver.h"
#include "main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace glidextest;

// Checks how the two graph pictures leave the main window: composed into one bitmap, saved as BMP,
// printed at a zoom, exported as a tab-separated table, handed to the graph settings dialog, and
// copied into a remembered curve row. Each test scripts the host's answer (save dialog, input box,
// print dialog, modal form, message) before the menu click or key press that raises it, and then
// reads the result back. The scripted answers are consumed in the order the program asks for them.
// PaintPictures gives every source column a colour that names its graph and its position, so one
// pixel read from a composed, saved or printed image shows where it came from.
class GlidexOutput : public GlidexWindow {
protected:
    // Each graph picture in one colour, with its first and last columns marked.
    void PaintPictures() {
        // The left and right graphs get different colour sets, so any pixel names its graph, and
        // within that graph its first column, last column or interior.
        for (TPxgraph* g : {f->LeftGraph, f->RightGraph}) {
            TCanvas* c = g->Bmp->Canvas;
            const int w = g->Bmp->Width(), h = g->Bmp->Height();
            c->Brush->Color = g == f->LeftGraph ? clRed : clBlue;
            c->FillRect(TRect(0, 0, w, h));
            c->Brush->Color = g == f->LeftGraph ? clYellow : clLime;
            // A one-pixel column at x = 0 marks the first column. The column at w - 1, painted
            // next, marks the last one.
            c->FillRect(TRect(0, 0, 1, h));
            c->Brush->Color = g == f->LeftGraph ? clFuchsia : clAqua;
            c->FillRect(TRect(w - 1, 0, w, h));
        }
    }
};

TEST_F(GlidexOutput, ComposedPictureForEvenAndOddWidths) {
    // 778 and 779 both give half = 389. At 779 the right picture has to take the extra column, or
    // its last column (aqua) would miss the right edge.
    for (int width : {778, 779}) {
        f->ClientWidth = width;
        // The pictures are painted after the resize, so the marked columns sit at the edges of the
        // new picture size.
        f->FormResize(nullptr);
        PaintPictures();
        const auto pic = f->ComposeGraphs();
        ASSERT_EQ(pic->Width(), width);
        // The composed picture leaves out the status bar: 405 - 24 = 381 rows at the default size.
        ASSERT_EQ(pic->Height(), f->ClientHeight() - f->StatBar->Height());
        EXPECT_EQ(pic->BitsPerPixel(), 24);
        // Row 10 lies inside both pictures. Only the column decides the colour.
        auto px = [&](int x) { return TColor(pic->Canvas->Pixels[x][10]); };
        const int half = width / 2;
        EXPECT_EQ(px(0), clYellow) << width;
        EXPECT_EQ(px(half - 1), clFuchsia) << width;
        EXPECT_EQ(px(half), clLime) << width;
        EXPECT_EQ(px(half + 20), clBlue) << width;
        EXPECT_EQ(px(width - 1), clAqua) << width;   // the right picture's last column reaches the edge
    }
}

TEST_F(GlidexOutput, SaveGraphsAsBmp) {
    PaintPictures();
    const std::string path = dir + "/graphs.bmp";
    // A cancelled save dialog must write nothing.
    px::test::Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(f->SaveAsBMP));
    EXPECT_FALSE(fs::exists(path));
    px::test::Host().ExpectSave(path);
    // F2 reaches the same save as the SaveAsBMP menu item.
    px::test::PressKey(f, VK_F2, TShiftState());
    TBitmap read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.Width(), 778);
    EXPECT_EQ(read.Height(), 405 - 24);
    // Column 400 lies in the right picture, which starts at 389, and is past its first column, so
    // it is blue.
    EXPECT_EQ(TColor(read.Canvas->Pixels[400][5]), clBlue);
    // A path inside a directory that does not exist makes the write fail. The host then expects
    // the error message, and the click still completes.
    px::test::Host().ExpectSave(dir + "/none/graphs.bmp").ExpectMessage("File Writing Error");
    ASSERT_TRUE(px::test::ClickMenu(f->SaveAsBMP));
}

TEST_F(GlidexOutput, PrintZoomInput) {
    // The caption's spelling changes after the first input, from "Print Zoom=2" to "PrintZoom=20".
    EXPECT_EQ(f->PrintZoom->Caption(), "Print Zoom=2");
    auto& host = px::test::Host();
    host.ExpectInput("20");
    ASSERT_TRUE(px::test::ClickMenu(f->PrintZoom));
    EXPECT_EQ(host.Log().back().title, "Set Print Zoom/Scale");
    EXPECT_EQ(host.Log().back().text, "Zoom=");
    EXPECT_EQ(f->printZoom, 20);
    EXPECT_EQ(f->PrintZoom->Caption(), "PrintZoom=20");
    // 21 and 0 are refused with a message, and the zoom stays at 20. A cancelled input also keeps
    // 20.
    host.ExpectInput("21").ExpectMessage("Print Zoom Out of Order");
    ASSERT_TRUE(px::test::ClickMenu(f->PrintZoom));
    host.ExpectInput("0").ExpectMessage("Print Zoom Out of Order");
    ASSERT_TRUE(px::test::ClickMenu(f->PrintZoom));
    host.ExpectInputCancel();
    ASSERT_TRUE(px::test::ClickMenu(f->PrintZoom));
    EXPECT_EQ(f->printZoom, 20);
    // Text that is not a number gives zoom 1, not a refusal.
    host.ExpectInput("x");
    ASSERT_TRUE(px::test::ClickMenu(f->PrintZoom));
    EXPECT_EQ(f->printZoom, 1);
    EXPECT_EQ(f->PrintZoom->Caption(), "PrintZoom=1");
}

TEST_F(GlidexOutput, PrintGraphsStretchesByTheZoom) {
    PaintPictures();
    f->OpenDlg->FileName = "/data/cells.pxi";
    auto& host = px::test::Host();
    // Ctrl+P with the print dialog declined must queue no job.
    host.ExpectPrintDialog(false);
    px::test::PressKey(f, 'P', TShiftState(ssCtrl));
    EXPECT_TRUE(host.PrintJobs().empty());

    host.ExpectPrintDialog(true);
    ASSERT_TRUE(px::test::ClickMenu(f->PrintGraphs));
    ASSERT_EQ(host.PrintJobs().size(), 1u);
    const TPrintJob& job = host.PrintJobs()[0];
    // The job is titled with the open-dialog file name.
    EXPECT_EQ(job.title, "/data/cells.pxi");
    ASSERT_EQ(job.pages.size(), 1u);
    TBitmap& page = *job.pages[0];
    auto px = [&](int x, int y) { return TColor(page.Canvas->Pixels[x][y]); };
    // 778 x 381 pixels at zoom 2: 1556 x 762 device pixels, the whole picture on the A4 page of
    // 4960 x 7016 pixels (600 dpi).
    EXPECT_EQ(job.pageWidth, 4960);
    EXPECT_EQ(px(0, 0), clYellow);
    EXPECT_EQ(px(1, 761), clYellow);
    // At zoom 2 the left picture's 389 columns cover device columns 0 to 777, so 777 is its last
    // (fuchsia) column and 778 is the right picture's first (lime) column.
    EXPECT_EQ(px(2 * 389 - 1, 300), clFuchsia);
    EXPECT_EQ(px(2 * 389, 300), clLime);
    EXPECT_EQ(px(900, 760), clBlue);
    EXPECT_EQ(px(1555, 300), clAqua);   // the right graph's last column
    // 778 source columns × 2 = 1556. Column 1556 is past the picture, so the page stays white
    // there, as it does below row 2 × 381 = 762.
    EXPECT_EQ(px(1556, 300), clWhite);
    EXPECT_EQ(px(900, 763), clWhite);

    // The track window prints its graph the same way, whole.
    GraphForm->Show();
    TBitmap* graph = GraphForm->Pxgraph->Bmp;
    graph->Canvas->Brush->Color = clRed;
    graph->Canvas->FillRect(TRect(0, 0, graph->Width(), graph->Height()));
    host.ExpectPrintDialog(true);
    GraphForm->PrintGraphClick(nullptr);
    ASSERT_EQ(host.PrintJobs().size(), 2u);
    TBitmap& trackPage = *host.PrintJobs()[1].pages[0];
    // The track window's graph should cover exactly twice its bitmap size on the page. The
    // ASSERT_LT keeps that rectangle inside the page width, so the white checks at w and h test
    // the stretch and not clipping.
    const int w = 2 * graph->Width(), h = 2 * graph->Height();
    ASSERT_LT(w, 4960);
    EXPECT_EQ(TColor(trackPage.Canvas->Pixels[w - 1][h - 1]), clRed);
    EXPECT_EQ(TColor(trackPage.Canvas->Pixels[w][h - 1]), clWhite);
    EXPECT_EQ(TColor(trackPage.Canvas->Pixels[w - 1][h]), clWhite);
}

TEST_F(GlidexOutput, GraphsAsTextTable) {
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 20; ++k) {
            // Each value encodes its row (hundreds) and its column (units). The 0.1234567 fraction
            // shows the float precision in the text.
            f->leftData[r][k] = float(r * 100 + k) + 0.1234567f;
            f->rightData[r][k] = float(-r * 100 - k);
        }
    f->L_ShowMSD->Checked = true;
    f->LeftGraph->numOfGraphs = 1;
    f->LeftGraph->lastXval = 5;
    // Left curves 1 to 3 are shown even though numOfGraphs is 1, and the left table has three Y
    // columns (rows 1 to 3).
    for (int g = 1; g <= 5; ++g) f->LeftGraph->graphAttr[g].show = g <= 3;
    f->R_ShowDlat->Checked = true;
    f->RightGraph->numOfGraphs = 2;
    f->RightGraph->lastXval = 10;
    f->RightGraph->graphAttr[1].show = true;
    // Right curve 2 is hidden, so it is left out. Curve 3 is shown but lies above numOfGraphs 2,
    // so it is left out too.
    f->RightGraph->graphAttr[2].show = false;
    f->RightGraph->graphAttr[3].show = true;   // above the curve count

    const std::string path = dir + "/graphs.txt";
    px::test::Host().ExpectSave(path);
    ASSERT_TRUE(px::test::ClickMenu(f->SaveDistAsTXT));
    const std::string table = ReadText(path);
    const std::vector<std::string> lines = Lines(table);
    // Count: left header 2, left data for k = 1..4 is 4 (lastXval 5 excludes 5), 2 blank lines
    // plus the right header 2 make 4, and right data for k = 0..9 is 10.
    ASSERT_EQ(lines.size(), 2 + 4 + 4 + 10u);
    EXPECT_EQ(lines[0], "Left Panel Graphs");
    EXPECT_EQ(lines[1], "X-axis\tY-data->");
    EXPECT_EQ(lines[2],
              "1.12346\t101.12346\t201.12346\t301.12344");   // from row 1 (the MSD curve); 5 decimals of the float
    EXPECT_EQ(lines[5], "4.12346\t104.12346\t204.12346\t304.12344");
    EXPECT_EQ(lines[6], "");   // "\n\n" after the last row's line feed
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "Right Panel Graphs");
    EXPECT_EQ(lines[10], "0\t-100");   // from row 0, the right graph's curve count
    EXPECT_EQ(lines[19], "-9\t-109");

    px::test::Host().ExpectSaveCancel();
    ASSERT_TRUE(px::test::ClickMenu(f->SaveDistAsTXT));
    px::test::Host().ExpectSave(dir + "/none/x.txt").ExpectMessage("Can not open file to write data");
    ASSERT_TRUE(px::test::ClickMenu(f->SaveDistAsTXT));
    // 10000 right rows make a table far larger than the 20000-byte file limit set below, so the
    // write fails partway.
    f->RightGraph->lastXval = 10000;
    {
        px::test::FileSizeLimit disk(20000);
        px::test::Host().ExpectSave(path).ExpectMessage("Can not open file to write data");
        ASSERT_TRUE(px::test::ClickMenu(f->SaveDistAsTXT));
    }
    EXPECT_EQ(ReadText(path), table);   // the earlier table is kept
}

TEST_F(GlidexOutput, SetGraphTakesTheGraphUnderTheMouse) {
    // 389 is the right graph's bmpLeft. Column 388 is the last one that belongs to the left graph.
    for (auto [x, left] : {std::pair{388, true}, std::pair{389, false}}) {
        f->Xpos = x;
        px::test::Host().ExpectModal([&](TForm&) {
            EXPECT_EQ(PxgraphDlgForm->Graph, left ? f->LeftGraph : f->RightGraph) << x;
            // While the dialog is open, both graphs draw on the form's canvas. After it closes,
            // both output canvases are reset to null.
            EXPECT_EQ(f->LeftGraph->OutputCanvas, f->Canvas);
            EXPECT_EQ(f->RightGraph->OutputCanvas, f->Canvas);
        });
        ASSERT_TRUE(px::test::ClickMenu(f->SetGraph));
        EXPECT_EQ(f->LeftGraph->OutputCanvas, nullptr);
        EXPECT_EQ(f->RightGraph->OutputCanvas, nullptr);
    }
}

TEST_F(GlidexOutput, RememberedCurveShowsBesideTheNextAnalysis) {
    // A fixed seed makes the random tracks, and so the compared rows, repeat from run to run.
    std::mt19937 rng(3);
    std::normal_distribution<float> step(0, 0.1f);
    auto fill = [&](float scale) {
        for (int i = 0; i < 40; ++i) {
            SPOT& t = f->spot[i];
            t.good = true;
            t.len = 60;
            // Each track has 60 points. Its first point is left as AllocatePoints sets it, and
            // each later point adds a normal step scaled by `scale`.
            t.AllocatePoints(60);
            for (int p = 1; p < 60; ++p) {
                t.X[p] = t.X[p - 1] + scale * step(rng);
                t.Y[p] = t.Y[p - 1] + scale * step(rng);
            }
            f->MeasureTrack(t, true);
        }
        f->objNum = 40;
        f->CalcDist(f->spot);
    };
    fill(1);
    // Row 1 holds the left distribution just computed. The 10000 values are compared as a whole
    // row.
    const std::vector<float> before(f->leftData[1], f->leftData[1] + 10000);
    // Remembering copies row 1 into row 3. fill(3), with steps three times larger, then recomputes
    // row 1 but must leave row 3 alone.
    ASSERT_TRUE(px::test::ClickMenu(f->RemeberLeftGraph));
    EXPECT_EQ(std::vector<float>(f->leftData[3], f->leftData[3] + 10000), before);
    fill(3);
    EXPECT_NE(std::vector<float>(f->leftData[1], f->leftData[1] + 10000), before);
    EXPECT_EQ(std::vector<float>(f->leftData[3], f->leftData[3] + 10000), before);
    EXPECT_TRUE(f->LeftGraph->graphAttr[3].show);
    EXPECT_GE(f->LeftGraph->numOfGraphs, 3);

    // The right graph keeps row 2 while it shows the MSD curve, else row 1, in row 5.
    for (int k = 0; k < 10000; ++k) {
        f->rightData[1][k] = 1;
        f->rightData[2][k] = 2;
    }
    f->R_ShowMSD->Checked = true;
    ASSERT_TRUE(px::test::ClickMenu(f->RemeberRightGraph));
    // With MSD shown, row 2 (value 2) is the one copied into row 5.
    EXPECT_EQ(f->rightData[5][9999], 2);
    f->R_ShowDlat->Checked = true;
    ASSERT_TRUE(px::test::ClickMenu(f->RemeberRightGraph));
    // With the Dlat view checked, row 1 (value 1) is copied instead.
    EXPECT_EQ(f->rightData[5][0], 1);
}

}   // namespace
