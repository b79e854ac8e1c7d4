#include "display/Relief.h"

#include <algorithm>

namespace pxrelief {

Region RegionOf(int sizeX, int sizeY, bool drawn, const TRect& area) {
    Region r;
    if (!drawn) {
        r.szX = std::max(0, sizeX);
        r.szY = std::max(0, sizeY);
        return r;
    }
    const int l = std::clamp(area.Left, 0, std::max(0, sizeX)), t = std::clamp(area.Top, 0, std::max(0, sizeY));
    const int rt = std::clamp(area.Right, 0, std::max(0, sizeX)), b = std::clamp(area.Bottom, 0, std::max(0, sizeY));
    r.bX = l;
    r.bY = t;
    r.szX = std::max(0, rt - l - 1);
    r.szY = std::max(0, b - t - 1);
    return r;
}

Picture PictureOf(const Region& r, int zoom, float ang, int vShift, bool tir) {
    Picture p;
    p.W = (2 * std::int64_t(r.szX) + 2 * std::int64_t(r.szY)) * zoom;
    p.H = SaturatingTrunc(double(float(p.W) * ang));
    p.width = p.W;
    p.height = p.H + vShift;
    if (tir) {
        p.shiftX = p.W;
        p.width = 3 * p.W;
        p.height = p.H + vShift + p.W / 2;
    }
    return p;
}

int Projection::XX(int x, int y) const {
    return SaturatingTrunc(double(x - y) * zz() + 2.0 * szY * zoom + shiftX);
}
int Projection::YY(int x, int y) const {
    return SaturatingTrunc(double(float(x + y) * float(zz()) * ang + float(vShift)));
}

std::array<TPoint, 4> Projection::Quad(int x, int y, const int h[4]) const {
    const int xx = XX(x, y), yy = YY(x, y), z = zz();
    const float za = float(z) * ang;
    return {TPoint(xx, yy - h[0]), TPoint(xx - z, SaturatingTrunc(double(float(yy) + za - float(h[1])))),
            TPoint(xx, SaturatingTrunc(double(float(yy) + 2 * za - float(h[2])))),
            TPoint(xx + z, SaturatingTrunc(double(float(yy) + za - float(h[3]))))};
}

}  // namespace pxrelief
