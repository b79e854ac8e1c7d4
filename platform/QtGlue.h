// Internal glue between the platform layer and Qt: include only from platform .cpp files.
#pragma once

#include <QFont>
#include <QImage>

#include "VectorState.h"

class TBitmap;

namespace px {

// Creates the QApplication on first use (offscreen when there is no display and QT_QPA_PLATFORM is unset).
// argc/argv are copied; without them the command line given to SetCommandLine is used.
void EnsureGuiApp(int argc = 0, char** argv = nullptr);

// A QImage sharing the bitmap's pixels (RGB32, BGR888 or Indexed8 with the palette); valid until the
// bitmap is resized or freed.
QImage WrapBitmap(TBitmap& bmp);
// A deep copy as QImage::Format_RGB32.
QImage BitmapToImage(const TBitmap& bmp);
// Copies an image into the bitmap (32 bits, image size).
void ImageToBitmap(const QImage& img, TBitmap& bmp);

// The font of every menu bar and menu: 8 points (11 pixels) of the sans-serif face with the widths of
// the windows' layout font (Liberation Sans), the size the programs' windows are laid out for.
QFont MenuFont();
// A menu bar as every form has it: the menu font and entries 4 pixels from their neighbours' text, so
// that the menu bars fit the windows' specified widths.
void StyleMenuBar(QWidget* bar);

}   // namespace px
