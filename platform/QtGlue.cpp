/*
 * Joins the platform layer to Qt. EnsureGuiApp creates a QApplication subclass once, with argument
 * storage that outlives it, and each event it dispatches runs under a VectorStateGuard. The bitmap
 * functions convert between TBitmap and QImage: WrapBitmap views the bitmap's own pixels, and the
 * other two convert.
 */
#include "QtGlue.h"

#include "Graphics.h"
#include "SysUtils.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace px {

namespace {
// QApplication keeps references to argc and argv: they live as long as the program.
int g_argc = 0;
// The strings are owned here; g_argv points into them, so they are only rebuilt before the
// application exists.
std::vector<std::string> g_args;
std::vector<char*> g_argv;

// Every event Qt delivers (input, timers, painting, the window system's requests) ends with the
// vector state cleared, so program code that runs after it starts clean.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // The guard is held for the whole dispatch, including nested handlers.
        const VectorStateGuard clean;
        return QApplication::notify(receiver, event);
    }
};
}   // namespace

void EnsureGuiApp(int argc, char** argv) {
    // Once an application exists, later calls and their arguments are ignored.
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_args.clear();
    if (argc > 0 && argv) {
        // Null argv entries become empty strings.
        for (int i = 0; i < argc; ++i) g_args.emplace_back(argv[i] ? argv[i] : "");
    } else {
        // Falls back to "px" when no program name is known.
        g_args.push_back(ParamStr(0).empty() ? String("px") : ParamStr(0));
        for (int i = 1; i <= ParamCount(); ++i) g_args.push_back(ParamStr(i));
    }
    g_argv.clear();
    for (auto& a : g_args) g_argv.push_back(a.data());
    // The trailing nullptr ends the argv array; g_argc does not count it.
    g_argv.push_back(nullptr);
    g_argc = int(g_args.size());
    new Application(g_argc, g_argv.data());   // lives until the process ends
}

QImage WrapBitmap(TBitmap& bmp) {
    if (bmp.Empty()) return QImage();
    // The QImage uses these bits in place, with the bitmap's own stride.
    auto* bits = static_cast<uchar*>(bmp.ScanLine(0));
    switch (bmp.BitsPerPixel()) {
    case 8: {
        QImage img(bits, bmp.GetWidth(), bmp.GetHeight(), bmp.Stride(), QImage::Format_Indexed8);
        QList<QRgb> table(256);
        // Palette entries are made opaque by setting the alpha byte.
        for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | bmp.GetPaletteColor(i);
        img.setColorTable(table);
        return img;
    }
    case 24: return QImage(bits, bmp.GetWidth(), bmp.GetHeight(), bmp.Stride(), QImage::Format_BGR888);
    // Every other depth, 32 included, is read as RGB32.
    default: return QImage(bits, bmp.GetWidth(), bmp.GetHeight(), bmp.Stride(), QImage::Format_RGB32);
    }
}

QImage BitmapToImage(const TBitmap& bmp) {
    // const_cast only reaches WrapBitmap's non-const signature; the result is converted to RGB32.
    return WrapBitmap(const_cast<TBitmap&>(bmp)).convertToFormat(QImage::Format_RGB32);
}

void ImageToBitmap(const QImage& img, TBitmap& bmp) {
    const VectorStateGuard clean;
    QImage src = img.convertToFormat(QImage::Format_RGB32);
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y) {
        auto* d = static_cast<DWORD*>(bmp.ScanLine(y));
        auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        // The mask clears the alpha byte, so 0x80FF0000 is stored as 0x00FF0000.
        for (int x = 0; x < src.width(); ++x) d[x] = s[x] & 0x00FFFFFFu;
    }
}

}   // namespace px
