// The main window of the optical-table designer: the component table, the view of the table
// and the off-screen picture that every repaint rebuilds.
#pragma once

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Drawing.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "optics/Editing.h"
#include "optics/Optics.h"

#include <memory>

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    // ---- controls ----
    TStatusBar* StatusBar;   // panels: mouse position, selection, zoom
    TScrollBar* HScrBar;
    TScrollBar* VScrBar;
    TMainMenu* MainMenu;
    TMenuItem *FileMenu, *New, *Open, *Save, *SaveAs, *SaveAsBmp, *Quit;
    TMenuItem *OptionsMenu, *TableSizes, *ZoomIn, *ZoomOut, *Grid100, *Grid50, *Grid25;
    TMenuItem *InsertMenu, *NewLaser, *NewLens, *NewMirror, *Diachroic, *Diaphragm, *BlackBar;
    TMenuItem* Help;
    TPopupMenu* PopupMenu1;
    TMenuItem *PopNewLaser, *PopNewLens, *PopNewMirror, *PopNewDiachroic, *PopNewDiaphragm, *PopBlackBar;
    TMenuItem *DeleteObject, *DuplicateObject, *Alignto5mmGrid;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDialog;
    TSavePictureDialog* SaveBmpDlg;

    // ---- document and view ----
    std::unique_ptr<TBitmap> Bmp;   // off-screen picture of the visible part of the table
    OPTICAL_COMPONENT opt[optics::kTableSlots];
    int last_obj = 0;        // components in use
    optics::RayCache rays;   // the rays of opt[0..last_obj-1], traced again only when the table changed
    int selected_obj = -1;   // -1: none
    bool LB = false;         // the selection follows the pointer
    bool saved = true;
    String cur_file;                    // path of the current layout file; empty: none
    double zoom = 1;                    // pixels per mm
    double Xsize = 1000, Ysize = 500;   // table size, mm
    int Yscr = 0, Xscr = 0;             // scroll offsets, pixels
    int windX = 0, windY = 0;           // drawing area, pixels

    optics::ViewState View() const;
    optics::GridChecks Grids() const;
    // Reads a layout file into the table and names it in the caption; on failure shows a message
    // and keeps the table, the file name, the caption and the saved state. True when read.
    bool LoadLayout(const String& path);
    // Writes the table to a layout file; on failure shows a message. True when written.
    bool WriteLayout(const String& path);

    // ---- events ----
    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void ClearForm();
    void Grid100Click(TObject* Sender);
    void Grid50Click(TObject* Sender);
    void Grid25Click(TObject* Sender);
    void ZoomInClick(TObject* Sender);
    void ZoomOutClick(TObject* Sender);
    void HScrBarChange(TObject* Sender);
    void VScrBarChange(TObject* Sender);
    void TableSizesClick(TObject* Sender);
    void QuitClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void NewClick(TObject* Sender);
    void OpenClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void SaveAsClick(TObject* Sender);
    void SaveAsBmpClick(TObject* Sender);
    // editing with mouse and keyboard
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void Alignto5mmGridClick(TObject* Sender);
    void HelpClick(TObject* Sender);
    // component commands
    void NewLaserClick(TObject* Sender);
    void NewLensClick(TObject* Sender);
    void NewMirrorClick(TObject* Sender);
    void NewSplitterClick(TObject* Sender);
    void NewDiaphragmClick(TObject* Sender);
    void NewBlackBarClick(TObject* Sender);
    void DuplicateObjectClick(TObject* Sender);
    void DeleteObjectClick(TObject* Sender);

private:
    void ShowZoom();
    // Shows a scroll bar with its range, or hides it and resets its offset.
    void ApplyScrollBar(TScrollBar* bar, const optics::ScrollBarLayout& l, int& scr);
    void ToggleGrid(TMenuItem* item);
    void SetFileCaption(const String& path);
    // Asks before unsaved changes are dropped; true to go on.
    bool MayDropChanges(const char* question);
    void Insert(optics::NewKind kind);
    // Asks and removes the selected component (Delete key).
    void DeleteSelected();
    // Opens the properties dialog for the selected component; afterwards the layout counts as changed.
    void ShowProperties();
    void ShowPointer(int mx, int my);
};

extern TMainForm* MainForm;
