/*
 * Reads a tab-separated text track into X/Y lists, builds track records from it plus randomly
 * generated tracks, and writes good records back out as text. ReadTextTrack only collects
 * coordinates. FillTextImport turns them into record 0 and adds kSyntheticTracks generated records
 * after it. WriteTextRows puts each track's values on lines of their own, while WriteTextColumns
 * gives each track a group of columns.
 */
#include "tracks/TextTracks.h"

#include "SysUtils.h"

namespace glidex {

namespace {

// A cell's number: the platform's conversion, 0 when the text is not a number.
float CellValue(const String& cell) {
    double v = 0;
    return TryStrToFloat(cell, v) ? float(v) : 0.0f;
}

}   // namespace

TextTrack ReadTextTrack(std::FILE* file) {
    TextTrack t;
    String cell, previous;
    float x = 0;
    char buf[1 << 16];
    std::size_t got;
    // Reads 64 KiB at a time; cell carries over between reads, so a cell split across two reads is
    // joined. Text after the last newline forms no point.
    while (int(t.y_um.size()) < kTextTrackPoints && (got = std::fread(buf, 1, sizeof buf, file)) > 0) {
        for (std::size_t i = 0; i < got && int(t.y_um.size()) < kTextTrackPoints; ++i) {
            const char c = buf[i];
            if (c != '\t' && c != '\n') {
                cell.push_back(c);
                continue;
            }
            // Drops the carriage return of a CRLF line end.
            if (c == '\n' && !cell.empty() && cell.back() == '\r') cell.pop_back();
            // An empty cell takes the text of the cell before it, so "1\t\n" gives the point (1,
            // 1).
            if (cell.empty()) cell = previous;
            const float v = CellValue(cell);
            // The last tab-ended cell of a line is its X and the newline-ended cell its Y; a line
            // without a tab reuses the X of the line before.
            if (c == '\t') {
                x = v;
            } else {
                t.x_um.push_back(x);
                t.y_um.push_back(v);
            }
            previous.swap(cell);
            cell.clear();
        }
    }
    return t;
}

namespace {

double Mean(const float* v, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += v[i];
    return n > 0 ? s / n : 0;
}

// Takes the record's own storage and gives each point the time p · dTime_s and no partner; on
// false the arrays are null and len is unchanged.
bool StartRecord(SPOT& s, int len, double dTime_s) {
    if (!s.AllocatePoints(len)) return false;
    s.len = len;
    s.first = 0;
    for (int p = 0; p < len; ++p) {
        s.time[p] = float(dTime_s * p);
        s.iRed[p] = kNoRedIntensity;
    }
    return true;
}

void FinishRecord(SPOT& s) {
    s.intens = float(Mean(s.I, s.len));
    s.good = true;
    s.red = true;
    s.doubleInd = -1;
    s.fastMoving = false;
}

}   // namespace

// Returns false at the first record whose storage cannot be had, with the records before it left
// filled. An empty track still yields record 0 with len 0 and mean intensity 0.
bool FillTextImport(SPOT* table, const TextTrack& track, double dTime_s, int (*random)(int)) {
    SPOT& s = table[0];
    const int n = int(track.y_um.size());
    if (!StartRecord(s, n, dTime_s)) return false;
    for (int p = 0; p < n; ++p) {
        s.X[p] = track.x_um[std::size_t(p)];
        s.Y[p] = track.y_um[std::size_t(p)];
        s.I[p] = float(random(20) + 20);
    }
    FinishRecord(s);
    for (int k = 1; k <= kSyntheticTracks; ++k) {
        SPOT& r = table[k];
        if (!StartRecord(r, kSyntheticPoints, dTime_s)) return false;
        for (int p = 0; p < kSyntheticPoints; ++p) {
            r.X[p] = float(random(50));
            r.Y[p] = float(random(50));
            r.I[p] = float(random(200));
        }
        FinishRecord(r);
    }
    return true;
}

// 0 when no record in [0, objNum) is good.
int LongestGoodTrack(const SPOT* table, int objNum) {
    int longest = 0;
    for (int i = 0; i < objNum; ++i)
        if (table[i].good && table[i].len > longest) longest = table[i].len;
    return longest;
}

namespace {

bool WithXY(TextExportKind k) { return k != TextExportKind::Int; }
bool WithInt(TextExportKind k) { return k != TextExportKind::XY; }

// A record without storage reads as 0 at every point.
inline float At(const PointArray& a, int k) { return a ? a[k] : 0.0f; }

// Time of point k, s: the file's, or (firstFrame + k) · dTime.
double PointTime_s(const SPOT& s, int k, long long firstFrame, const TextExportOptions& o) {
    return o.fileTimes ? double(At(s.time, k)) : double(firstFrame + k) * o.dTime_s;
}

void Value(px::TextTable& out, double v, int decimals) {
    out.Rounded(v, decimals);
    out.Tab();
}

}   // namespace

void WriteTextRows(px::TextTable& out, const SPOT* table, int objNum, const TextExportOptions& o, int maxPoints) {
    for (int i = 0; i < objNum; ++i) {
        const SPOT& s = table[i];
        if (!s.good) continue;
        // Lines are cut to maxPoints values: len 250 with maxPoints 100 writes 100 values after
        // each head.
        const int n = s.len < maxPoints ? s.len : maxPoints;
        auto row = [&](const char* head, auto value, int decimals) {
            out.Text(head);
            for (int k = 0; k < n; ++k) {
                out.Tab();
                out.Rounded(value(k), decimals);
            }
            out.Line();
        };
        if (o.withTime)
            row(
                "Time(s)", [&](int k) { return PointTime_s(s, k, s.first, o); }, 3);
        if (WithXY(o.kind)) {
            row(
                "X(µm)", [&](int k) { return double(At(s.X, k)); }, 3);
            row(
                "Y(µm)", [&](int k) { return double(At(s.Y, k)); }, 3);
        }
        if (WithInt(o.kind))
            row(
                "Int(c/p)", [&](int k) { return double(At(s.I, k)); }, 1);
    }
}

void WriteTextColumns(px::TextTable& out, const SPOT* table, int objNum, const TextExportOptions& o) {
    // Rows run down to the longest good track; shorter tracks get blank cells so the column groups
    // after them stay aligned.
    const int rows = LongestGoodTrack(table, objNum);
    for (int i = 0; i < objNum; ++i) {
        if (!table[i].good) continue;
        if (o.withTime) out.Text("Time(s)\t");
        if (WithXY(o.kind)) out.Text("X(µm)\tY(µm)\t");
        if (WithInt(o.kind)) out.Text("Int(c/p)\t");
    }
    out.Line();
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < objNum; ++i) {
            const SPOT& s = table[i];
            if (!s.good) continue;
            const bool has = r < s.len;
            if (o.withTime) {
                // Column times count from frame 0, not from the record's first frame as the row
                // layout does.
                if (has) Value(out, PointTime_s(s, r, 0, o), 3);
                else out.Text(" \t");
            }
            if (WithXY(o.kind)) {
                if (has) {
                    Value(out, At(s.X, r), 3);
                    Value(out, At(s.Y, r), 3);
                } else {
                    out.Text(" \t \t");
                }
            }
            if (WithInt(o.kind)) {
                if (has) Value(out, At(s.I, r), 1);
                else out.Text(" \t");
            }
        }
        out.Line();
    }
}

}   // namespace glidex
