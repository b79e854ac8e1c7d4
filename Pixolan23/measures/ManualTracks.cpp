/*
 * Computes velocities of hand-placed objects from their per-frame positions (nm) and frame times,
 * fills velocity curves and a velocity histogram from them, formats them as text tables and a
 * status line, and moves objects to and from pxi track records. CalcManualVelocities must run
 * first: it writes the per-object velocity rows, with -1 for steps that have no measurement, and
 * each object's avVel, velSD and numOfMes, which the curve, histogram and table functions read.
 * Only active objects enter the totals, tables and exported tracks, while the step histogram
 * counts every object. ReadManualPxi collects tracks and checks them against the record length,
 * and ManualPointFromPxi turns one of their points back into nm.
 */
#include "ManualTracks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "OpenFile.h"
#include "SysUtils.h"

namespace {

constexpr TColor kColors[10] = {0x0000FF, 0x00FF00, 0xFF6464, 0xFF00FF, 0x00FFFF,
                                0xFFFF00, 0xFFFFFF, 0x7DFF7D, 0x0064FF, 0x6464C8};

// Last step index that lies inside a table of rowLen frames.
int LastStep(int lastFrame, int rowLen) { return std::min(lastFrame, rowLen - 1); }

}   // namespace

// Wraps any index, negative ones too, onto the ten colours: i = -1 gives ((-1) + 10) % 10 = 9, and
// i = 23 gives 3.
TColor ManualObjectColor(int i) { return kColors[((i % 10) + 10) % 10]; }

// Makes two passes over the same velocity rows. The first marks every step -1, writes a velocity
// where both positions and the time step are valid, and sums the means. The second needs those
// means to compute the deviations. Velocity row i starts at i·rowLen.
ManualTotals CalcManualVelocities(std::span<OBJ> objects, const float* time_s, int lastFrame, float* velocity,
                                  int rowLen) {
    ManualTotals t;
    // Steps run 1 .. last, where step j joins frames j - 1 and j; last is capped so it fits within
    // a row.
    const int last = LastStep(lastFrame, rowLen);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        OBJ& o = objects[i];
        float* row = velocity + i * static_cast<std::size_t>(rowLen);
        o.avVel = 0;
        o.numOfMes = 0;
        if (o.active) ++t.activeObjects;
        for (int j = 1; j <= last; ++j) {
            row[j] = -1;
            const double dt = static_cast<double>(time_s[j]) - time_s[j - 1];
            // A coordinate of 0 or below marks a frame without a point, and dt must be positive;
            // NaN fails these tests too.
            if (!(o.x[j] > 0 && o.y[j] > 0 && o.x[j - 1] > 0 && o.y[j - 1] > 0 && dt > 0)) continue;
            // Positions are in nm, so /1000 gives µm and v is in µm/s: (1000, 1000) to (4000,
            // 5000) nm over 0.5 s gives dx = 3 and dy = 4, so 5 / 0.5 = 10 µm/s.
            const double dx = (static_cast<double>(o.x[j]) - o.x[j - 1]) / 1000;
            const double dy = (static_cast<double>(o.y[j]) - o.y[j - 1]) / 1000;
            const float v = static_cast<float>(std::sqrt(dx * dx + dy * dy) / dt);
            if (!std::isfinite(v)) continue;   // points beyond the float range
            row[j] = v;
            o.avVel += v;
            ++o.numOfMes;
            // Only active objects feed the totals, though every object gets its own average.
            if (o.active) {
                t.averVel += v;
                ++t.measurements;
            }
        }
        if (o.numOfMes > 0) o.avVel /= o.numOfMes;
    }
    if (t.measurements > 0) t.averVel /= t.measurements;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        OBJ& o = objects[i];
        const float* row = velocity + i * static_cast<std::size_t>(rowLen);
        // velSD is the mean absolute deviation of the object's steps from its own avVel, not a
        // root mean square. An object without steps keeps 0.
        o.velSD = 0;
        for (int j = 1; j <= last; ++j) {
            if (!(row[j] >= 0)) continue;
            const double d = std::abs(row[j] - o.avVel);
            o.velSD += d;
            // The totals sum the active objects' deviations from each object's own mean, then
            // divide by all their measurements.
            if (o.active) t.averSD += d;
        }
        if (o.numOfMes > 0) o.velSD /= o.numOfMes;
    }
    if (t.measurements > 0) t.averSD /= t.measurements;
    return t;
}

void FillManualVelCurves(std::span<const OBJ> objects, const float* velocity, int velRowLen, int lastFrame, int first,
                         int last, const bool* lineDot, float* velData, int rowLen) {
    // Steps are capped by both the velocity rows and the curve rows.
    const int lastStep = std::min(LastStep(lastFrame, velRowLen), rowLen - 1);
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(objects.size()); ++i) {
        // Object i goes to curve row i - first + 1; row 0 of velData is not written here.
        const int k = i - first + 1;
        const float* v = velocity + static_cast<std::size_t>(i) * velRowLen;
        float* curve = velData + static_cast<std::size_t>(k) * rowLen;
        // An unmeasured step becomes kManualGap for objects drawn with lineDot set, and 0
        // otherwise.
        for (int j = 1; j <= lastStep; ++j) curve[j] = v[j] >= 0 ? v[j] : (lineDot[k] ? kManualGap : 0.0f);
    }
}

ManualDistribution CalcManualDistribution(std::span<const OBJ> objects, const float* velocity, int velRowLen,
                                          int lastFrame, float* distData, int rowLen,
                                          double (*tickRule)(double val, double div)) {
    ManualDistribution d;
    const int last = LastStep(lastFrame, velRowLen);
    double a = 0;
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (int j = 1; j <= last; ++j) a = std::max(a, static_cast<double>(velocity[i * velRowLen + j]));
    d.maxVel = a;
    if (!(a > 0)) return d;
    // The tick rule picks a bin width giving about 25 bins over 0 .. a; c is the last bin index,
    // capped to the row length.
    const double w = tickRule(a, 25);
    const int c = std::min(static_cast<int>(std::trunc(a / w)), rowLen - 1);
    float* centre = distData;
    float* objs = distData + rowLen;
    float* steps = distData + 2 * static_cast<std::size_t>(rowLen);
    for (int i = 0; i <= c; ++i) {
        centre[i] = static_cast<float>(i * w + w / 2);
        objs[i] = steps[i] = 0;
    }
    // A value at or above c·w lands in bin c, so the maximum always counts; e.g. with w = 0.5 and
    // a = 12.3, c = trunc(24.6) = 24 and 12.3 falls in bin 24.
    auto bin = [&](double v) { return std::clamp(static_cast<int>(std::trunc(std::min(v / w, double(c)))), 0, c); };
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (int j = 1; j <= last; ++j) {
            const float v = velocity[i * velRowLen + j];
            // Steps of every object count here, active or not, while the object row counts only
            // the active objects' averages.
            if (v >= 0) steps[bin(v)] += 1;
        }
    for (const OBJ& o : objects)
        if (o.active && o.avVel >= 0) objs[bin(o.avVel)] += 1;
    for (int i = 0; i <= c; ++i) {
        d.maxSteps = std::max(d.maxSteps, static_cast<int>(steps[i]));
        d.maxObjects = std::max(d.maxObjects, static_cast<int>(objs[i]));
    }
    d.binWidth = w;
    d.bins = c + 1;
    d.ready = true;
    return d;
}

String FvalToStr(double v) {
    const double a = std::abs(v);
    // Near-zero values print as "0". Values above 100000 use exponent form with 4 digits, values
    // above 1 use four significant digits, and the rest use precision 1 with up to 3 digits.
    if (a < 0.0000001) return "0";
    if (a > 100000) return FloatToStrF(v, ffExponent, 4, 1);
    if (a > 1) return FloatToStrF(v, ffGeneral, 4, 4);
    return FloatToStrF(v, ffGeneral, 1, 3);
}

double ManualLabelValue(double avVel) {
    // Each test looks at the previous result, so smaller values get more decimals: 20.7 keeps 20,
    // while a value below 15 goes through 1, then 2, 3 and 4 decimals for as long as the last
    // result stays below 5, 0.5 and 0.05.
    double v = std::trunc(avVel);
    if (v < 15) v = TruncDecimals(avVel, 1);
    if (v < 5) v = TruncDecimals(avVel, 2);
    if (v < 0.5) v = TruncDecimals(avVel, 3);
    if (v < 0.05) v = TruncDecimals(avVel, 4);
    return v;
}

String ManualStatusLine(int curObj, const ManualTotals& t, int numOfObjects, char between) {
    // curObj is 0-based and is shown from 1; between separates the object part from the velocity
    // part.
    return "cur=" + IntToStr(curObj + 1) + " (" + IntToStr(t.activeObjects) + " selected of " + IntToStr(numOfObjects) +
           " objects)" + between + "averVel.=" + FloatToStr(TruncDecimals(t.averVel, 3)) +
           " µm/s SD=" + FloatToStr(TruncDecimals(t.averSD, 3)) + " (" + IntToStr(t.measurements) + " measurements)";
}

namespace {

// Line 1 and the per-object lines 3 to 5 of the velocity table.
std::string ObjectHeads(std::span<const OBJ> objects) {
    std::string s = "Time ";
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].active) s.append("Obj").append(std::to_string(i + 1)).append("\t");
    return s + "\n";
}

std::string ObjectRows(std::span<const OBJ> objects) {
    // Writes three lines, AverVel, SD and NofPoints, with one tab-ended value per active object in
    // the column order of ObjectHeads.
    std::string s = "AverVel ";
    for (const OBJ& o : objects)
        if (o.active) s += FvalToStr(o.avVel) + "\t";
    s += "\nSD ";
    for (const OBJ& o : objects)
        if (o.active) s += FvalToStr(o.velSD) + "\t";
    s += "\nNofPoints ";
    for (const OBJ& o : objects)
        if (o.active) s += FvalToStr(o.numOfMes) + "\t";
    return s + "\n";
}

}   // namespace

std::string ManualVelocityTable(std::span<const OBJ> objects, const float* velocity, int velRowLen, const float* time_s,
                                int lastFrame, const ManualTotals& t) {
    std::string s = ObjectHeads(objects);
    const int last = LastStep(lastFrame, velRowLen);
    // Writes one row per step: its time, then each active object's velocity. An unmeasured step
    // leaves nothing between the spaces, which keeps the columns aligned.
    for (int j = 1; j <= last; ++j) {
        s += FvalToStr(time_s[j]) + " ";
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i].active) continue;
            const float v = velocity[i * velRowLen + j];
            if (v >= 0) s += FvalToStr(v);
            s += " ";
        }
        s += "\n";
    }
    s += ObjectRows(objects);
    s += "AverVelocity " + FvalToStr(t.averVel) + "\n";
    s += "SD " + FvalToStr(t.averSD) + "\n";
    s += "NumOfMeas " + FvalToStr(t.measurements) + "\n";
    return s;
}

std::string ManualObjectSummary(std::span<const OBJ> objects, const ManualTotals& t) {
    // Uses the same object lines as the velocity table, but without the per-step rows and without
    // the AverVelocity line.
    std::string s = ObjectHeads(objects) + ObjectRows(objects);
    s += "SD " + FvalToStr(t.averSD) + "\n";
    s += "NumOfMeas " + FvalToStr(t.measurements) + "\n";
    return s;
}

std::string ManualDistributionTable(const float* distData, int rowLen, int bins) {
    std::string s = "Velocity NumOfObj NumOfMeasurements\n";
    // The columns are the three rows of CalcManualDistribution: bin centre, object count and step
    // count.
    for (int i = 0; i < std::min(bins, rowLen); ++i)
        s += FvalToStr(distData[i]) + "\t" + FvalToStr(distData[rowLen + i]) + "\t" +
             FvalToStr(distData[2 * rowLen + i]) + "\n";
    return s;
}

std::string ManualPositionsTable(std::span<const OBJ> objects, const float* time_s, int lastFrame) {
    std::string s = "Time;";
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].active) {
            const std::string k = std::to_string(i + 1);
            s.append("X").append(k).append(";Y").append(k).append(";");
        }
    s += "\n";
    for (int j = 0; j <= lastFrame; ++j) {
        s += FvalToStr(time_s[j]) + ";";
        for (const OBJ& o : objects) {
            if (!o.active) continue;
            // Positions in nm print as µm. A frame counts as a point when x is not negative and y
            // is not 0; otherwise both fields are left blank.
            if (o.x[j] >= 0 && o.y[j] != 0) s += FvalToStr(o.x[j] * 0.001) + ";" + FvalToStr(o.y[j] * 0.001) + ";";
            else s += " ; ;";
        }
        s += "\n";
    }
    return s;
}

std::vector<pxi::Track> ManualPxiTracks(std::span<const OBJ> objects, int rowLen, float xNmPix, float yNmPix) {
    std::vector<pxi::Track> out;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const OBJ& o = objects[i];
        if (!o.active) continue;
        int first = 0;
        while (first < rowLen && !(o.x[first] > 0)) ++first;
        if (first == rowLen) first = 0;
        int len = 0;
        while (first + len < rowLen && o.x[first + len] > 0) ++len;
        pxi::Track t;
        t.layout = pxi::Layout::L2016;
        t.tagCopy = pxi::kTagCopyNone;
        t.frameInterval = 0.0f;
        // The start is the first point in pixels (nm divided by nm per pixel), while the per-point
        // x and y are in µm.
        t.startX = o.x[first] / xNmPix;
        t.startY = o.y[first] / yNmPix;
        t.first = first;
        t.len = len;
        for (int j = first; j < first + len; ++j) {
            // A missing intensity becomes 50 + the object's index, so each object gets a distinct
            // value.
            t.intensity.push_back(o.spInt[j] > 0 ? o.spInt[j] : static_cast<float>(50 + i));
            t.x.push_back(static_cast<float>(o.x[j] * 0.001));
            t.y.push_back(static_cast<float>(o.y[j] * 0.001));
        }
        out.push_back(std::move(t));
    }
    return out;
}

namespace {

constexpr const char* kOldType = "Old type PXI file - Aborting";
constexpr const char* kTiming2016 = "ERROR track timing is outside record length - ABORT";
constexpr const char* kTimingOld = "ERROR timing outside record length - ABORT";

// A head float as the caption shows it: the whole number read, or the value when it has none.
String HeadText(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    // The word is read as float bits, not as an integer.
    const std::optional<std::int32_t> w = pxi::WholeFromHeadFloat(f);
    return w ? IntToStr(*w) : FloatToStr(f);
}

}   // namespace

ManualPxiFile ReadManualPxi(const std::string& path, int frNumLim) {
    ManualPxiFile r;
    // A file that does not open returns the default result with no tracks.
    const px::UniqueFile f = px::OpenFile(path, "rb");
    if (!f) return r;
    pxi::ReadOptions opt;
    // Older-layout files are read. Each track is limited to frNumLim points and a first frame of
    // at most frNumLim, and reading stops after kManualMaxRead records.
    opt.olderLayout = true;
    opt.maxRecords = kManualMaxRead;
    opt.maxPoints = static_cast<std::size_t>(std::max(frNumLim, 0));
    opt.maxFirst = frNumLim;
    pxi::Reader reader(f.get(), opt);
    auto refuse = [&](const char* message) {
        r.outcome = ManualPxiFile::Outcome::Refused;
        r.message = message;
        r.tracks.clear();
    };
    pxi::Track t;
    for (;;) {
        const bool got = reader.Next(t);
        const pxi::ReadReport& rep = reader.Report();
        r.layout = rep.layout;
        // An L2022 layout is refused with the old-type message, as are an unknown layout and a bad
        // tag.
        if (rep.layout == pxi::Layout::L2022 || rep.status == pxi::Status::UnknownLayout ||
            rep.status == pxi::Status::BadTag) {
            refuse(kOldType);
            break;
        }
        const bool old = rep.layout == pxi::Layout::Older;
        const std::int64_t n = static_cast<std::int64_t>(r.tracks.size());
        if (got) {
            // first + len is summed in 64 bits so that large header values cannot overflow. A
            // track ending past frNumLim refuses the whole file, and for non-Older layouts the
            // caption shows how many tracks were read before it.
            if (static_cast<std::int64_t>(t.first) + t.len > frNumLim) {
                if (!old)
                    r.caption =
                        IntToStr(static_cast<int>(n)) + "  first=" + IntToStr(t.first) + " len=" + IntToStr(t.len);
                refuse(old ? kTimingOld : kTiming2016);
                break;
            }
            // A track cut short by the end of the file stops reading; the tracks read before it
            // are kept.
            if (t.cut) break;   // cut short by the end of the file: dropped
            r.tracks.push_back(t);
            continue;
        }
        switch (rep.status) {
        case pxi::Status::BadLen:
        case pxi::Status::BadFirst:
        case pxi::Status::BadStart:
            // These are failed header checks, so the caption takes first and len from raw head
            // words 6 and 5, because the track was never built.
            if (!old)
                r.caption =
                    IntToStr(static_cast<int>(n)) + "  first=" + HeadText(t.head[6]) + " len=" + HeadText(t.head[5]);
            refuse(old ? kTimingOld : kTiming2016);
            break;
        case pxi::Status::ReadError:
        case pxi::Status::OutOfMemory: refuse("File Reading Error"); break;
        default: break;   // end of the file, a cut head, or the record limit
        }
        break;
    }
    // The outcome is still Nothing only when no refusal happened. truncated means the record limit
    // was reached, so the file may hold more tracks.
    if (r.outcome == ManualPxiFile::Outcome::Nothing) {
        r.outcome = ManualPxiFile::Outcome::Read;
        r.truncated = r.tracks.size() >= static_cast<std::size_t>(kManualMaxRead);
    }
    return r;
}

void ManualPointFromPxi(const pxi::Track& t, std::size_t k, float xNmPix, float yNmPix, float& xNm, float& yNm) {
    if (t.layout == pxi::Layout::Older) {
        // Older-layout points are offsets (µm) from the centre of the start pixel: start 10, 100
        // nm per pixel and x 0.25 µm give 10.5 · 100 + 250 = 1300 nm. A start that is not whole
        // counts as 0.
        const double sx = pxi::WholeFromHeadFloat(t.startX).value_or(0);
        const double sy = pxi::WholeFromHeadFloat(t.startY).value_or(0);
        xNm = static_cast<float>((sx + 0.5) * xNmPix + t.x[k] * 1000.0);
        yNm = static_cast<float>((sy + 0.5) * yNmPix + t.y[k] * 1000.0);
    } else {
        xNm = static_cast<float>(t.x[k] * 1000.0);
        yNm = static_cast<float>(t.y[k] * 1000.0);
    }
}

int ManualButtonsInRow(int panelWidth, int btXsz, int previous) {
    // Returns how many buttons of width btXsz, plus 2 spare pixels, fit in the panel: with panel
    // 100 and size 30, the test values are 32, 62, 92, then 122 > 100 at i = 3, so the result is
    // 3. The result is at least 1, and when 30 buttons fit the previous count is kept.
    for (int i = 0; i < 30; ++i)
        if (i * btXsz + btXsz + 2 > panelWidth) return std::max(i, 1);
    return previous;
}
