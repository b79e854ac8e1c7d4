/*
 * Runs the main window. It owns the component array opt, whose first last_obj slots are in use,
 * along with the selected index, the zoom and scroll offsets, and the bitmap holding the picture.
 * Every command ends in FormPaint, which rebuilds the bitmap through PaintTable, copies it to the
 * window and refreshes the status bar. Mouse, keys and wheel select, drag, nudge and turn the
 * selected component, and both dialogs run as fresh instances through RunFreshDialog. The saved
 * flag makes New, Open and Quit ask before unsaved edits are dropped.
 */
#include "main.h"

#include "MenuTable.h"
#include "ObjProp.h"
#include "SizeDlg.h"
#include "SysUtils.h"
#include "optics/LayoutFile.h"
#include "optics/View.h"

TMainForm* MainForm = nullptr;

namespace {
const char* const kStartCaption = "Rizuzed Ozevari Rezed";
const char* const kFileCaption = "2D Aruvize Dizud - ";

using M = TMainForm;
using px::kChecked;
using px::kPopup;

// The menu bar, then the popup menu, in menu order: member, parent, caption, handler, shortcut, marks.
// clang-format off
const px::MenuRow<M> kMenus[] = {
    {&M::FileMenu, nullptr, "File", nullptr, "", 0, 0},
    {&M::New, &M::FileMenu, "New", &M::NewClick, "Ctrl+N", 0, 0},
    {&M::Open, &M::FileMenu, "Open", &M::OpenClick, "Ctrl+O", 0, 0},
    {&M::Save, &M::FileMenu, "Save", &M::SaveClick, "Ctrl+S", 0, 0},
    {&M::SaveAs, &M::FileMenu, "Save As", &M::SaveAsClick, "", 0, 0},
    {&M::SaveAsBmp, &M::FileMenu, "Save as .bmp", &M::SaveAsBmpClick, "", 0, 0},
    {&M::Quit, &M::FileMenu, "Quit", &M::QuitClick, "Alt+Q", 0, 0},
    {&M::OptionsMenu, nullptr, "Options", nullptr, "", 0, 0},
    {&M::TableSizes, &M::OptionsMenu, "Table Sizes", &M::TableSizesClick, "", 0, 0},
    {&M::ZoomIn, &M::OptionsMenu, "Zoom In", &M::ZoomInClick, "Ctrl+Z", 0, 0},
    {&M::ZoomOut, &M::OptionsMenu, "Zoom Out", &M::ZoomOutClick, "Ctrl+X", 0, 0},
    {&M::Grid100, &M::OptionsMenu, "Grid 100 mm", &M::Grid100Click, "", kChecked, 0},
    {&M::Grid50, &M::OptionsMenu, "Grid 50 mm", &M::Grid50Click, "", kChecked, 0},
    {&M::Grid25, &M::OptionsMenu, "Grid 25 mm", &M::Grid25Click, "", kChecked, 0},
    {&M::InsertMenu, nullptr, "Insert", nullptr, "", 0, 0},
    {&M::NewLaser, &M::InsertMenu, "New Laser", &M::NewLaserClick, "", 0, 0},
    {&M::NewLens, &M::InsertMenu, "New Lens", &M::NewLensClick, "", 0, 0},
    {&M::NewMirror, &M::InsertMenu, "New Mirror", &M::NewMirrorClick, "", 0, 0},
    {&M::Diachroic, &M::InsertMenu, "Diachroic", &M::NewSplitterClick, "", 0, 0},
    {&M::Diaphragm, &M::InsertMenu, "Diaphragm", &M::NewDiaphragmClick, "", 0, 0},
    {&M::BlackBar, &M::InsertMenu, "Black Bar", &M::NewBlackBarClick, "", 0, 0},
    {&M::Help, nullptr, "Help", &M::HelpClick, "F1", 0, 0},
    {&M::PopNewLaser, nullptr, "New Laser", &M::NewLaserClick, "", kPopup, 0},
    {&M::PopNewLens, nullptr, "New Lens", &M::NewLensClick, "", kPopup, 0},
    {&M::PopNewMirror, nullptr, "New Mirror", &M::NewMirrorClick, "", kPopup, 0},
    {&M::PopNewDiachroic, nullptr, "New Diachroic", &M::NewSplitterClick, "", kPopup, 0},
    {&M::PopNewDiaphragm, nullptr, "New Diaphragm", &M::NewDiaphragmClick, "", kPopup, 0},
    {&M::PopBlackBar, nullptr, "Black Bar", &M::NewBlackBarClick, "", kPopup, 0},
    {&M::DeleteObject, nullptr, "Delete Object", &M::DeleteObjectClick, "", kPopup, 0},
    {&M::DuplicateObject, nullptr, "Duplicate Object", &M::DuplicateObjectClick, "", kPopup, 0},
    {&M::Alignto5mmGrid, nullptr, "Align to 5mm Grid", &M::Alignto5mmGridClick, "", kPopup, 0},
};
// clang-format on
}   // namespace

// Builds the controls, dialogs and bitmap, fills the default slots and opens any layout file named
// as the first argument. Only after that are the window's event handlers attached.
TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    Caption = kStartCaption;
    Position = poScreenCenter;
    Color = clBtnFace;
    HelpContext = 10;
    Scaled = false;
    ShowHint = true;

    StatusBar = new TStatusBar(this);
    // Panel 0 shows the pointer, panel 1 the selected component and panel 2 the zoom.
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
    PopupMenu1 = new TPopupMenu(this);
    // Menu items come from kMenus. The three grid items start checked, and Grids reads them.
    px::BuildMenuTable(this, kMenus, MainMenu, PopupMenu1);
    Menu = MainMenu;
    ClientWidth = 737;
    ClientHeight = 372;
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
    // Sized to the client area for now; FormResize later sets it to the drawing-area size.
    Bmp->Height = ClientHeight;
    Bmp->Width = ClientWidth;

    optics::FillDefaultSlots(opt);

    // Only names accepted by IsLayoutFileName are opened. A failed load shows a message and leaves
    // last_obj unchanged.
    if (ParamCount() >= 1 && optics::IsLayoutFileName(ParamStr(1))) LoadLayout(ParamStr(1));

    OnCreate = Handler(this, &TMainForm::FormCreate);
    OnPaint = Handler(this, &TMainForm::FormPaint);
    OnClick = Handler(this, &TMainForm::FormClick);
    OnResize = Handler(this, &TMainForm::FormResize);
    OnClose = Handler(this, &TMainForm::FormClose);
    OnKeyDown = Handler(this, &TMainForm::FormKeyDown);
    OnMouseDown = Handler(this, &TMainForm::FormMouseDown);
    OnMouseMove = Handler(this, &TMainForm::FormMouseMove);
    OnMouseUp = Handler(this, &TMainForm::FormMouseUp);
    OnMouseWheel = Handler(this, &TMainForm::FormMouseWheel);
}

TMainForm::~TMainForm() {
    // The base window's teardown may still raise events; this window's members are gone by then.
    OnResize = nullptr;
    OnPaint = nullptr;
    OnClick = nullptr;
    OnClose = nullptr;
    OnKeyDown = nullptr;
    OnMouseDown = nullptr;
    OnMouseMove = nullptr;
    OnMouseUp = nullptr;
    OnMouseWheel = nullptr;
    HScrBar->OnChange = nullptr;
    VScrBar->OnChange = nullptr;
}

// A snapshot of zoom and scroll, used for every pixel-to-mm conversion.
optics::ViewState TMainForm::View() const {
    optics::ViewState v;
    v.zoom = zoom;
    v.Xscr = Xscr;
    v.Yscr = Yscr;
    return v;
}

// Same order as GridChecks: 100, 50 and 25 mm.
optics::GridChecks TMainForm::Grids() const { return {Grid100->Checked, Grid50->Checked, Grid25->Checked}; }

bool TMainForm::LoadLayout(const String& path) {
    optics::LayoutRead r = optics::ReadLayoutFile(path, opt);
    if (!r.ok) {
        ShowMessage("Can not open layout file");
        return false;
    }
    // On success the read count replaces last_obj and the selection is cleared; the callers do the
    // repaint.
    last_obj = r.count;
    selected_obj = -1;
    saved = true;
    SetFileCaption(path);
    return true;
}

bool TMainForm::WriteLayout(const String& path) {
    if (optics::WriteLayoutFile(path, opt, last_obj)) return true;
    ShowMessage("Can not save layout file");
    return false;
}

void TMainForm::SetFileCaption(const String& path) {
    cur_file = path;
    Caption = kFileCaption + path;
}

// The first layout of the scroll bars and bitmap, followed by a paint.
void TMainForm::FormCreate(TObject*) { FormResize(this); }

void TMainForm::FormPaint(TObject*) {
    // The ray cache lets repaints of an unchanged table skip tracing; FormClick then refreshes the
    // description.
    optics::PaintTable(Bmp.get(), View(), Grids(), opt, last_obj, selected_obj, rays);
    Canvas->Draw(0, 0, Bmp.get());
    FormClick(this);
}

void TMainForm::FormClick(TObject*) {
    // With no valid selection the description is cleared; an unknown kind leaves the previous
    // text.
    if (selected_obj < 0 || selected_obj >= last_obj) {
        StatusBar->Panels->Items[1]->Text = "";
        return;
    }
    if (auto text = optics::DescribeComponent(opt[selected_obj])) StatusBar->Panels->Items[1]->Text = *text;
}

void TMainForm::ClearForm() {
    // Paints the whole client area in the button-face colour; FormPaint later draws the bitmap
    // over its top-left part.
    Canvas->Brush->Color = clBtnFace;
    Canvas->Brush->Style = bsSolid;
    Canvas->FillRect(Rect(0, 0, ClientWidth, ClientHeight));
}

void TMainForm::FormResize(TObject*) {
    // LayoutArea sizes the drawing area and both scroll bars from the table size, the zoom and the
    // client area above the status bar.
    optics::AreaLayout l = optics::LayoutArea(Xsize, Ysize, zoom, ClientWidth, ClientHeight, StatusBar->Height);
    windX = l.windX;
    windY = l.windY;
    ApplyScrollBar(VScrBar, l.vert, Yscr);
    ApplyScrollBar(HScrBar, l.horz, Xscr);
    // The bitmap follows the new drawing-area size.
    Bmp->SetSize(windX, windY);
    FormPaint(this);
}

void TMainForm::ApplyScrollBar(TScrollBar* bar, const optics::ScrollBarLayout& l, int& scr) {
    if (l.visible) {
        bar->Max = l.max;
        bar->PageSize = l.pageSize;
        bar->Visible = true;
    } else {
        // A hidden bar resets its scroll offset to 0, so that axis is shown from the table's
        // start.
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
    // Zooming out also returns both scroll bars and both offsets to 0, so the view starts again at
    // the table's origin.
    HScrBar->Position = 0;
    VScrBar->Position = 0;
    Xscr = 0;
    Yscr = 0;
    FormResize(this);
}

void TMainForm::HScrBarChange(TObject*) {
    // The bar position becomes the scroll offset that View reports.
    Xscr = HScrBar->Position;
    FormPaint(this);
}

void TMainForm::VScrBarChange(TObject*) {
    Yscr = VScrBar->Position;
    FormPaint(this);
}

namespace {
// Shows a fresh dialog of type T modally and destroys it. The global points to it while it is
// open and to the instance made at start-up again before it is destroyed.
template <class T>
void RunFreshDialog(T*& global) {
    // The start-up instance is kept aside. The unique_ptr destroys the fresh dialog when the
    // function ends, after the global already points back to the start-up instance; this holds
    // also when ShowModal throws.
    T* const startup = global;
    std::unique_ptr<T> dlg;
    try {
        // The assignment happens after the constructor returns, so during construction the global
        // still names the start-up instance.
        dlg.reset(global = new T(Application));
        dlg->ShowModal();
    } catch (...) {
        global = startup;
        throw;
    }
    global = startup;
}
}   // namespace

void TMainForm::TableSizesClick(TObject*) {
    // The sizes are compared in the whole millimetres the dialog starts from; any change leads to
    // a new layout.
    const int oldX = SaturatingTrunc(Xsize), oldY = SaturatingTrunc(Ysize);
    RunFreshDialog(SizeForm);
    if (Xsize != oldX || Ysize != oldY) FormResize(this);
}

void TMainForm::QuitClick(TObject*) { Close(); }

// ---- file commands ----

bool TMainForm::MayDropChanges(const char* question) {
    // Saved work passes without asking; otherwise only a Yes allows the changes to be dropped.
    return saved || MessageDlg(question, mtConfirmation, mbYesNo, 0) == mrYes;
}

void TMainForm::FormClose(TObject*, TCloseAction& Action) {
    // caNone keeps the window open.
    if (!MayDropChanges("Your bench is not saved. Quit anyway?")) Action = caNone;
}

void TMainForm::NewClick(TObject*) {
    if (!MayDropChanges("Your bench is not saved. Continue?")) return;
    saved = true;
    cur_file.clear();
    // Only the count is reset; the old slots stay, and Insert overwrites them with defaults.
    last_obj = 0;
    selected_obj = -1;
    Caption = kFileCaption;
    FormPaint(this);
}

void TMainForm::OpenClick(TObject*) {
    if (!MayDropChanges("Your bench is not saved. Open anyway?")) return;
    if (!OpenDialog->Execute()) return;
    // A failed load shows a message and keeps the previous count and file name; the table is
    // repainted either way.
    LoadLayout(OpenDialog->FileName);
    FormPaint(this);
}

void TMainForm::SaveClick(TObject*) {
    // A table that has never been saved to a file goes through Save As.
    if (cur_file.empty()) {
        SaveAsClick(this);
        return;
    }
    // A failed write leaves saved as it was.
    if (WriteLayout(cur_file)) saved = true;
}

void TMainForm::SaveAsClick(TObject*) {
    if (!SaveDialog->Execute()) return;
    const String path = SaveDialog->FileName;
    if (!WriteLayout(path)) return;
    SetFileCaption(path);
    saved = true;
}

void TMainForm::SaveAsBmpClick(TObject*) {
    // Saves the bitmap as it was last painted: the visible part of the table at the current zoom
    // and scroll.
    if (SaveBmpDlg->Execute()) Bmp->SaveToFile(SaveBmpDlg->FileName);
}

// ---- editing with mouse and keyboard ----

void TMainForm::ShowPointer(int mx, int my) {
    // Values are in table millimetres, already snapped while a snapping component is dragged.
    StatusBar->Panels->Items[0]->Text = "X=" + IntToStr(mx) + " Y=" + IntToStr(my);
}

void TMainForm::ShowProperties() {
    // Marks the table unsaved even after Cancel. It also ends any drag, so moving the pointer
    // after the dialog closes does not carry the component.
    RunFreshDialog(PropForm);
    saved = false;
    LB = false;
    FormPaint(this);
}

void TMainForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    const optics::ViewState v = View();
    // Any button selects what HitTest finds, or a negative index when nothing is hit. Only the
    // left button starts a drag, and a double-click opens the properties.
    selected_obj = optics::HitTest(opt, last_obj, v.MmX(X), v.MmY(Y));
    if (Button == mbLeft && selected_obj >= 0) LB = true;
    if (Shift.Contains(ssDouble) && selected_obj >= 0) ShowProperties();
    FormPaint(this);
}

void TMainForm::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    // Leaving the picture ends a drag; a pointer at exactly the width or height still counts as
    // inside.
    if (X < 0 || X > Bmp->GetWidth() || Y < 0 || Y > Bmp->GetHeight()) {
        LB = false;
        return;
    }
    const optics::ViewState v = View();
    int mx = v.MmX(X), my = v.MmY(Y);
    // While dragging, the centre follows the pointer in whole mm, snapped by SnapTo5 when the
    // component snaps, and the position shown is the snapped one.
    if (LB && selected_obj >= 0) {
        OPTICAL_COMPONENT& c = opt[selected_obj];
        if (SnapsToGrid(c)) {
            mx = optics::SnapTo5(mx);
            my = optics::SnapTo5(my);
        }
        c.Xpos = mx;
        c.Ypos = my;
        saved = false;
        FormPaint(this);
    }
    ShowPointer(mx, my);
}

void TMainForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) { LB = false; }

void TMainForm::DeleteSelected() {
    if (selected_obj < 0) {
        ShowMessage("No object selected");
        return;
    }
    if (MessageDlg("Do you want to delete selected component?", mtConfirmation, mbYesNo, 0) != mrYes) return;
    // RemoveComponent takes the slot out and returns the new count.
    last_obj = optics::RemoveComponent(opt, last_obj, selected_obj);
    selected_obj = -1;
    saved = false;
}

void TMainForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_DELETE) {
        DeleteSelected();
    } else if (Key == VK_SPACE) {
        // Space moves the selection to the one NextSelection picks from the current index and
        // count.
        selected_obj = optics::NextSelection(selected_obj, last_obj);
    } else if (Key == VK_RETURN) {
        if (selected_obj >= 0) ShowProperties();
    } else if ((Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) && selected_obj >= 0) {
        // Arrow keys become a pixel target from NudgeTargetPx and run through the drag path with
        // LB set briefly, so snapping and the unsaved mark work just as when dragging.
        const TPoint p = optics::NudgeTargetPx(opt[selected_obj], Key, View());
        LB = true;
        FormMouseMove(this, {}, p.x, p.y);
        LB = false;
    }
    // Every key repaints, whether it was handled or not.
    FormPaint(this);
}

void TMainForm::FormMouseWheel(TObject*, TShiftState, int WheelDelta, TPoint, bool&) {
    if (selected_obj < 0) return;
    // The new angle comes from TurnedAngle and the wheel delta; without a selection the wheel does
    // nothing.
    opt[selected_obj].angle = optics::TurnedAngle(opt[selected_obj].angle, WheelDelta);
    FormPaint(this);
}

void TMainForm::Alignto5mmGridClick(TObject*) {
    if (selected_obj < 0) {
        ShowMessage("No object selected");
        return;
    }
    OPTICAL_COMPONENT& c = opt[selected_obj];
    c.Xpos = optics::AlignTo5(c.Xpos);
    c.Ypos = optics::AlignTo5(c.Ypos);
    // The grid flag is set too, as the properties dialog does when its box is checked.
    c.grid = 1;
    saved = false;
    // Positions are shown truncated to whole numbers.
    ShowPointer(int(c.Xpos), int(c.Ypos));
    FormPaint(this);
}

void TMainForm::HelpClick(TObject*) { Application->HelpContext(10); }

// ---- component commands ----

void TMainForm::Insert(optics::NewKind kind) {
    // Each kind has its own limit from InsertLimit. The new component goes into the first free
    // slot, becomes the selection and, with LB set, follows the pointer until the button is
    // released.
    if (last_obj >= optics::InsertLimit(kind)) {
        ShowMessage("Too many components");
        return;
    }
    optics::WriteInsertDefaults(opt[last_obj], kind);
    ++last_obj;
    saved = false;
    LB = true;
    selected_obj = last_obj - 1;
    FormPaint(this);
}

void TMainForm::NewLaserClick(TObject*) { Insert(optics::NewKind::Laser); }
void TMainForm::NewLensClick(TObject*) { Insert(optics::NewKind::Lens); }
void TMainForm::NewMirrorClick(TObject*) { Insert(optics::NewKind::Mirror); }
void TMainForm::NewSplitterClick(TObject*) { Insert(optics::NewKind::Dichroic); }
void TMainForm::NewDiaphragmClick(TObject*) { Insert(optics::NewKind::Diaphragm); }
void TMainForm::NewBlackBarClick(TObject*) { Insert(optics::NewKind::BlackBar); }

void TMainForm::DuplicateObjectClick(TObject*) {
    if (selected_obj < 0) {
        ShowMessage("No object selected");
        return;
    }
    // Duplicates use the overall limit kMaxComponents, not the per-kind one.
    if (last_obj >= optics::kMaxComponents) {
        ShowMessage("Too many components");
        return;
    }
    // The copy goes into the next free slot, becomes the selection and follows the pointer.
    optics::CopyProperties(opt[last_obj], opt[selected_obj]);
    LB = true;
    selected_obj = last_obj;
    ++last_obj;
    saved = false;
    FormPaint(this);
}

void TMainForm::DeleteObjectClick(TObject*) {
    // Runs the Delete-key path, so the confirmation and the repaint are the same as for that key.
    WORD key = VK_DELETE;
    FormKeyDown(this, key, {});
}
