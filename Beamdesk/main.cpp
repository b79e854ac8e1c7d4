#include "main.h"

#include "SizeDlg.h"
#include "SysUtils.h"
#include "optics/LayoutFile.h"
#include "optics/View.h"

TMainForm* MainForm = nullptr;

namespace {
const char* const kStartCaption = "Rizuzed Ozevari Rezed";
const char* const kFileCaption = "2D Aruvize Dizud - ";
}  // namespace

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    Caption = kStartCaption;
    Position = poScreenCenter;
    Color = clBtnFace;
    HelpContext = 10;
    Scaled = false;
    ShowHint = true;

    StatusBar = new TStatusBar(this);
    for (int w : {90, 550, 50}) StatusBar->Panels->Add()->Width = w;
    HScrBar = new TScrollBar(this);
    HScrBar->Kind = sbHorizontal;
    HScrBar->Height = 16;
    HScrBar->Align = alBottom;
    HScrBar->TabStop = false;
    HScrBar->OnChange = Handler(this, &TMainForm::HScrBarChange);
    VScrBar = new TScrollBar(this);
    VScrBar->Kind = sbVertical;
    VScrBar->Width = 20;
    VScrBar->Align = alRight;
    VScrBar->TabStop = false;
    VScrBar->OnChange = Handler(this, &TMainForm::VScrBarChange);

    MainMenu = new TMainMenu(this);
    FileMenu = MainMenu->Items->AddItem("File");
    New = FileMenu->AddItem("New", {}, ShortCut('N', ssCtrl));
    Open = FileMenu->AddItem("Open", {}, ShortCut('O', ssCtrl));
    Save = FileMenu->AddItem("Save", {}, ShortCut('S', ssCtrl));
    SaveAs = FileMenu->AddItem("Save As");
    SaveAsBmp = FileMenu->AddItem("Save as .bmp");
    Quit = FileMenu->AddItem("Quit", Handler(this, &TMainForm::QuitClick), ShortCut('Q', ssAlt));
    OptionsMenu = MainMenu->Items->AddItem("Options");
    TableSizes = OptionsMenu->AddItem("Table Sizes", Handler(this, &TMainForm::TableSizesClick));
    ZoomIn = OptionsMenu->AddItem("Zoom In", Handler(this, &TMainForm::ZoomInClick), ShortCut('Z', ssCtrl));
    ZoomOut = OptionsMenu->AddItem("Zoom Out", Handler(this, &TMainForm::ZoomOutClick), ShortCut('X', ssCtrl));
    Grid100 = OptionsMenu->AddItem("Grid 100 mm", Handler(this, &TMainForm::Grid100Click));
    Grid50 = OptionsMenu->AddItem("Grid 50 mm", Handler(this, &TMainForm::Grid50Click));
    Grid25 = OptionsMenu->AddItem("Grid 25 mm", Handler(this, &TMainForm::Grid25Click));
    Grid100->Checked = true;
    Grid50->Checked = true;
    Grid25->Checked = true;
    InsertMenu = MainMenu->Items->AddItem("Insert");
    NewLaser = InsertMenu->AddItem("New Laser");
    NewLens = InsertMenu->AddItem("New Lens");
    NewMirror = InsertMenu->AddItem("New Mirror");
    Diachroic = InsertMenu->AddItem("Diachroic");
    Diaphragm = InsertMenu->AddItem("Diaphragm");
    BlackBar = InsertMenu->AddItem("Black Bar");
    Help = MainMenu->Items->AddItem("Help", {}, ShortCut(VK_F1, {}));
    Menu = MainMenu;
    ClientWidth = 737;
    ClientHeight = 372;

    PopupMenu1 = new TPopupMenu(this);
    PopNewLaser = PopupMenu1->Items->AddItem("New Laser");
    PopNewLens = PopupMenu1->Items->AddItem("New Lens");
    PopNewMirror = PopupMenu1->Items->AddItem("New Mirror");
    PopNewDiachroic = PopupMenu1->Items->AddItem("New Diachroic");
    PopNewDiaphragm = PopupMenu1->Items->AddItem("New Diaphragm");
    PopBlackBar = PopupMenu1->Items->AddItem("Black Bar");
    DeleteObject = PopupMenu1->Items->AddItem("Delete Object");
    DuplicateObject = PopupMenu1->Items->AddItem("Duplicate Object");
    Alignto5mmGrid = PopupMenu1->Items->AddItem("Align to 5mm Grid");
    PopupMenu = PopupMenu1;

    OpenDialog = new TOpenDialog(this);
    OpenDialog->DefaultExt = "pxo";
    OpenDialog->Filter = "Px optics files|*.pxo";
    SaveDialog = new TSaveDialog(this);
    SaveDialog->DefaultExt = "pxo";
    SaveDialog->Filter = "Px optics files|*.pxo";
    SaveDialog->Options << ofOverwritePrompt;
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    SaveBmpDlg->Options << ofOverwritePrompt;

    Bmp = std::make_unique<TBitmap>();
    Bmp->PixelFormat = pf24bit;
    Bmp->Height = ClientHeight;
    Bmp->Width = ClientWidth;

    optics::FillDefaultSlots(opt);

    if (ParamCount() >= 1 && optics::IsLayoutFileName(ParamStr(1))) LoadLayout(ParamStr(1));

    OnCreate = Handler(this, &TMainForm::FormCreate);
    OnPaint = Handler(this, &TMainForm::FormPaint);
    OnClick = Handler(this, &TMainForm::FormClick);
    OnResize = Handler(this, &TMainForm::FormResize);
}

TMainForm::~TMainForm() {
    // The base window's teardown may still raise events; this window's members are gone by then.
    OnResize = nullptr;
    OnPaint = nullptr;
    OnClick = nullptr;
    HScrBar->OnChange = nullptr;
    VScrBar->OnChange = nullptr;
}

optics::ViewState TMainForm::View() const {
    optics::ViewState v;
    v.zoom = zoom;
    v.Xscr = Xscr;
    v.Yscr = Yscr;
    return v;
}

optics::GridChecks TMainForm::Grids() const { return {Grid100->Checked, Grid50->Checked, Grid25->Checked}; }

void TMainForm::LoadLayout(const String& path) {
    optics::LayoutRead r = optics::ReadLayoutFile(path, opt);
    last_obj = r.count;
    selected_obj = -1;
    saved = true;
    if (r.ok) {
        cur_file = path;
        Caption = kFileCaption + path;
    }
}

void TMainForm::FormCreate(TObject*) { FormResize(this); }

void TMainForm::FormPaint(TObject*) {
    optics::PaintTable(Bmp.get(), View(), Grids(), opt, last_obj, selected_obj);
    Canvas->Draw(0, 0, Bmp.get());
    FormClick(this);
}

void TMainForm::FormClick(TObject*) {
    if (selected_obj < 0 || selected_obj >= last_obj) {
        StatusBar->Panels->Items[1]->Text = "";
        return;
    }
    if (auto text = optics::DescribeComponent(opt[selected_obj])) StatusBar->Panels->Items[1]->Text = *text;
}

void TMainForm::ClearForm() {
    Canvas->Brush->Color = clBtnFace;
    Canvas->Brush->Style = bsSolid;
    Canvas->FillRect(Rect(0, 0, ClientWidth, ClientHeight));
}

void TMainForm::FormResize(TObject*) {
    optics::AreaLayout l = optics::LayoutArea(Xsize, Ysize, zoom, ClientWidth, ClientHeight, StatusBar->Height);
    windX = l.windX;
    windY = l.windY;
    ApplyScrollBar(VScrBar, l.vert, Yscr);
    ApplyScrollBar(HScrBar, l.horz, Xscr);
    Bmp->SetSize(windX, windY);
    FormPaint(this);
}

void TMainForm::ApplyScrollBar(TScrollBar* bar, const optics::ScrollBarLayout& l, int& scr) {
    if (l.visible) {
        bar->Max = l.max;
        bar->PageSize = l.pageSize;
        bar->Visible = true;
    } else {
        scr = 0;
        ClearForm();
        bar->Visible = false;
    }
}

void TMainForm::ToggleGrid(TMenuItem* item) {
    item->Checked = !item->Checked;
    FormPaint(this);
}

void TMainForm::Grid100Click(TObject*) { ToggleGrid(Grid100); }

void TMainForm::Grid50Click(TObject*) { ToggleGrid(Grid50); }

void TMainForm::Grid25Click(TObject*) { ToggleGrid(Grid25); }

void TMainForm::ShowZoom() {
    StatusBar->Panels->Items[2]->Text = "zoom=" + FloatToStr(zoom);
    StatusBar->Panels->Items[0]->Text = " ";
}

void TMainForm::ZoomInClick(TObject*) {
    if (zoom > 7) return;
    zoom = optics::ZoomInStep(zoom);
    ShowZoom();
    FormResize(this);
}

void TMainForm::ZoomOutClick(TObject*) {
    if (zoom < 0.3) return;
    zoom = optics::ZoomOutStep(zoom);
    ShowZoom();
    HScrBar->Position = 0;
    VScrBar->Position = 0;
    Xscr = 0;
    Yscr = 0;
    FormResize(this);
}

void TMainForm::HScrBarChange(TObject*) {
    Xscr = HScrBar->Position;
    FormPaint(this);
}

void TMainForm::VScrBarChange(TObject*) {
    Yscr = VScrBar->Position;
    FormPaint(this);
}

void TMainForm::TableSizesClick(TObject*) {
    const int oldX = optics::SaturatingTrunc(Xsize), oldY = optics::SaturatingTrunc(Ysize);
    // A fresh dialog for every use; the start-up instance stays the global afterwards.
    TSizeForm* startup = SizeForm;
    std::unique_ptr<TSizeForm> dlg;
    try {
        dlg.reset(SizeForm = new TSizeForm(Application));
        dlg->ShowModal();
    } catch (...) {
        SizeForm = startup;
        throw;
    }
    dlg.reset();
    SizeForm = startup;
    if (Xsize != oldX || Ysize != oldY) FormResize(this);
}

void TMainForm::QuitClick(TObject*) { Close(); }
