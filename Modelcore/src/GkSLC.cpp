// Slice file writer: planar sections of a B-rep at a sequence of heights,
// chained into loops, sorted into outer loops and holes, oriented and written.

#include "GkSLC.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "gkos_error.h"

#include "spx.h"

#include <cmath>
#include <fstream>
#include <locale>

namespace {

// Returns the status it was given, so a caller can report and leave in one statement; the line is
// passed in because __LINE__ here would name this helper.
long my_report(long status, unsigned long line)
{
    gkos_ErrorMessage(status, "GkSLC", line, (char const*)0);
    return status;
}

// The height is fixed at zero, so lengths, turns and colinearity are judged in the plane of the
// slice alone.
point my_point(double x, double y)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = 0.0;
    return p;
}

// The turn from u to v in degrees, folded into (-180, 180]; vectors without
// length turn by nothing.
double my_turn(point const& u, point const& v)
{
    // An angle of 90 stays 90 and one of 350 becomes -10. Values above 359.99 are taken as
    // rounding around no turn at all and give 0.
    double angle = 0.0;
    if (G_vecdan(u, v, &angle) != 0)
        return 0.0;
    if (angle > 359.99)
        return 0.0;
    return angle > 180.0 ? angle - 360.0 : angle;
}

// Both indices address the coordinate lists directly; a caller that walks a loop has to look its
// positions up in order first.
point my_between(GkTA<double> const& x, GkTA<double> const& y, int from, int to)
{
    point a = my_point(x[(unsigned long)to], y[(unsigned long)to]);
    point b = my_point(x[(unsigned long)from], y[(unsigned long)from]);
    point c;
    G_vecdif(a, b, &c);
    return c;
}

// Goes through order from first to last, both included. Chaining and reversing loops rearrange
// only order, so x and y must not be walked directly here.
void my_write_points(std::ostream* file, GkTA<double>& x, GkTA<double>& y, GkTA<int>& order, int first, int last)
{
    for (int k = first; k <= last; ++k) {
        unsigned long const p = (unsigned long)order[(unsigned long)k];
        *file << x[p] << ' ' << y[p] << '\n';
    }
}

} // namespace

// Zero is a working value for several of these: PointEqual then asks for exact equality, NextZ
// steps by thirds, and neither snapping nor level merging has any reach.
GkSLC::GkSLC()
    : m_dPointTol(0.0), m_dSectionTol(0.0), m_dChordHeightTol(0.0), m_dAngleTolDeg(0.0), m_dLevelTol(0.0),
      m_dColinearTol(0.0), m_dSnapDistance(0.0), m_dCut(0.0)
{
}

// The three values are put on the writer before the shorter form runs, because that one takes its
// settings from the members.
long GkSLC::WriteFile(const GkBrep* brep, const char* path, double chordHeightTol, double angleTolDeg, double cut)
{
    PutCut(cut);
    PutChordHeightTol(chordHeightTol);
    PutAngleTolDeg(angleTolDeg);
    return WriteFile(brep, path);
}

// Returns 0 on success and 1 when the file cannot be opened, otherwise the failing call's status;
// the inner calls use 1000 for success. With a null path the whole slicing still runs and only the
// writing is left out.
long GkSLC::WriteFile(const GkBrep* brep, const char* path)
{
    GkContext context(1000, 200, 200, 200);
    std::ofstream stream;
    std::ostream* file = nullptr;
    if (path) {
        stream.open(path, std::ios::out | std::ios::trunc);
        if (!stream.good())
            return 1;
        // The classic locale keeps the decimal point a dot whatever the global locale is, and
        // fixed notation keeps small coordinates from being written with an exponent.
        stream.imbue(std::locale::classic());
        stream.setf(std::ios::fixed, std::ios::floatfield);
        stream.precision(6);
        file = &stream;
        *file << "Slice V0\nFILE(" << path << ")\nSLICES()\n";
    }
    if (!brep)
        return my_report(1006, (unsigned long)__LINE__);
    GkExtent3d box;
    long status = brep->CalculateBoundingBox(box, 0);
    if (status != 1000)
        return my_report(status, (unsigned long)__LINE__);
    // The point lies in the middle of the box in x and y. The loop changes only its z, so the
    // section planes are all horizontal.
    GkVector3d plane = box.Evaluate(0.5, 0.5, 0.0);
    GkVector3d const normal(0.0, 0.0, 1.0);
    GkTA<double> levels(context);
    status = SortZ(brep, levels);
    if (status != 1000)
        return my_report(status, (unsigned long)__LINE__);

    // Two heights are carried along: previous is the one being cut, z the one after it. This is
    // how a slice can state its thickness before its loops are written.
    double z = levels[0];
    double previous = z;
    GkTA<double> x(context), y(context);
    GkTA<int> starts(context), ends(context);
    for (;;) {
        // With levels 0 and 3 and no cut, the heights are 0, 1, 2 and 3 with thicknesses 1, 1, 1
        // and 0. When NextZ finds nothing higher it leaves z alone, so the top is still cut, with
        // thickness 0, before the loop ends.
        int const done = !NextZ(&z, levels);
        double const thickness = z - previous;
        plane.z = previous;
        GkTA<GkCurve*> curves(context), uvCurves(context);
        // The parameter-space curves come along with the section and are not read here, but they
        // have to be deleted just like the others.
        status = brep->CreatePlanarSectionCurves(context, plane, normal, &m_dSectionTol, nullptr, &curves, &uvCurves,
                                                 nullptr, 0);
        // Deletes what is left from the given index on. The loop below frees curves as it goes, so
        // a failure at curve c must start at c; starting at 0 would delete the earlier ones twice.
        auto release = [&](unsigned long from) {
            for (unsigned long i = from; i < curves.GetSize(); ++i)
                delete curves[i];
            for (unsigned long i = from; i < uvCurves.GetSize(); ++i)
                delete uvCurves[i];
        };
        if (status != 1000) {
            release(0);
            return my_report(status, (unsigned long)__LINE__);
        }
        // A height whose section is empty writes nothing, not even its Z line.
        if (curves.GetSize() > 0) {
            if (file)
                *file << "Z " << previous << ' ' << thickness << '\n';
            // The four lists are shared by all heights and hold one height's polylines at a time.
            x.ReSet();
            y.ReSet();
            starts.ReSet();
            ends.ReSet();
            for (unsigned long c = 0; c < curves.GetSize(); ++c) {
                GkCurve* curve = curves[c];
                GkVector3d buffer[300];
                GkTA<GkVector3d> points(300, buffer, 0);
                if (curve) {
                    GkExtent1d const interval = curve->GetNaturalInterval();
                    // A degenerate curve yields a single point, which the test for two points
                    // below then drops. Evaluating it still lets a bad status stop the run.
                    if (curve->IsDegenerate(1e-12)) {
                        GkVector3d p;
                        status = curve->EvaluatePoint(interval.GetMin(), p);
                        if (status == 1000)
                            points.Add(p);
                    } else {
                        status = curve->Tessellate(interval, m_dChordHeightTol, m_dAngleTolDeg, 3, nullptr, &points);
                    }
                    if (status != 1000) {
                        release(c);
                        return my_report(status, (unsigned long)__LINE__);
                    }
                }
                // A null curve leaves the list empty and is passed over here as well. The end
                // points are never marked by RemoveColinear, so a polyline keeps at least two
                // points.
                if (points.GetSize() >= 2) {
                    RemoveColinear(points.GetSize(), points.GetDataArray());
                    // starts and ends are inclusive positions in the shared x and y: a first
                    // polyline of 5 points takes 0 to 4 and the next one starts at 5.
                    starts.Add((int)x.GetSize());
                    for (unsigned long k = 0; k < points.GetSize(); ++k) {
                        // RemoveColinear marks a dropped point with x = 1e23; this limit filters
                        // those out while the rest are copied.
                        if (points[k].x < 1e22) {
                            x.Add(points[k].x);
                            y.Add(points[k].y);
                        }
                    }
                    ends.Add((int)x.GetSize() - 1);
                }
                // The points have been copied, so the curve and its parameter-space partner can go
                // before the next one is handled.
                delete curve;
                if (c < uvCurves.GetSize())
                    delete uvCurves[c];
            }
            for (unsigned long i = curves.GetSize(); i < uvCurves.GetSize(); ++i)
                delete uvCurves[i];
            // All curves of this height are already deleted, so a failure can return without
            // calling release.
            status = SortLoops(file, previous, (int)starts.GetSize(), x, y, starts, ends);
            if (status != 1000)
                return my_report(status, (unsigned long)__LINE__);
        }
        previous = z;
        if (done)
            break;
    }
    // END is reached only after each height succeeded; an early return leaves the file without it.
    if (file) {
        *file << "END\n";
        stream.close();
    }
    return 0;
}

// Makes sure that levels contains the bottom and top of the body's box. The list must be ascending
// on entry and stays so; WriteFile hands in an empty one and gets at least one level back, which
// it relies on when it reads levels[0].
long GkSLC::SortZ(const GkBrep* brep, GkTA<double>& levels)
{
    GkExtent3d box;
    long const status = brep->CalculateBoundingBox(box, 0);
    if (status != 1000)
        return my_report(status, (unsigned long)__LINE__);
    double const bottom = box.Evaluate(0.0, 0.0, 0.0).z;
    double const top = box.Evaluate(1.0, 1.0, 1.0).z;
    // The bottom raises a level just below it to itself, the top lowers one
    // just above it.
    for (int which = 0; which < 2; ++which) {
        double const v = which == 0 ? bottom : top;
        int present = 0;
        // Without a level above v, the insert position stays at the end of the list and v is
        // appended.
        unsigned long at = levels.GetSize();
        for (unsigned long i = 0; i < levels.GetSize(); ++i) {
            double const level = levels[i];
            // With a tolerance of 0.01 and the bottom at 0, a level at -0.005 is raised to 0,
            // while one at 0.005 stays as it is and still counts as present. A flat body ends up
            // with one level in the same way, since its top finds the bottom already there.
            if (std::fabs(level - v) <= m_dLevelTol) {
                present = 1;
                if ((which == 0 && level < v) || (which == 1 && level > v))
                    levels.SetAt(i, v);
            } else if (level > v) {
                at = i;
                break;
            }
        }
        if (!present)
            levels.InsertAt(at, v, 1);
    }
    return 1000;
}

// Moves z to the next height to cut and returns 1, or returns 0 and leaves z alone when no level
// lies above it. The levels must be ascending.
int GkSLC::NextZ(double* z, GkTA<double>& levels)
{
    if (levels.GetSize() == 0)
        return 0;
    double a = levels[0];
    if (*z < a - m_dSnapDistance) {
        *z = a;
        return 1;
    }
    for (unsigned long i = 1; i < levels.GetSize(); ++i) {
        double const b = levels[i];
        // After these passes a is the last level at or below z and b the first above it; repeated
        // levels are skipped by the same test.
        if (b <= *z) {
            a = b;
            continue;
        }
        // Without a cut the slices step by a third of the way between levels,
        // so that the walk always moves on.
        double const third = (b - a) / 3.0;
        // Between levels 0 and 9 a cut of 2 gives 2, 4, 6, 8 and 9. A cut of 5 is larger than the
        // third, so the heights are 3, 6 and 9.
        double const step = m_dCut > 0.0 && m_dCut < third ? m_dCut : third;
        *z += step;
        // Each level is hit exactly instead of being stepped over. With a snap distance of 1.5,
        // the step to 8 in the case above goes straight to 9, which avoids a very thin last slice.
        // The negated test also catches a step that has rounded to zero.
        if (*z > b - m_dSnapDistance || !(step > 0.0))
            *z = b;
        return 1;
    }
    return 0;
}

// The tolerance applies to each coordinate on its own, so with 0.01 the points (0, 0) and (0.009,
// 0.009) are equal although they lie further apart than that. The comparison is strict, which is
// why a zero tolerance needs its own branch for exact equality.
int GkSLC::PointEqual(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) < m_dPointTol && std::fabs(y1 - y2) < m_dPointTol ? 1
           : (m_dPointTol <= 0.0 && x1 == x2 && y1 == y2)                      ? 1
                                                                                : 0;
}

// Marks points instead of removing them, so positions stay valid during the walk; the caller
// filters the marked ones out. The first and last points are always kept.
void GkSLC::RemoveColinear(unsigned long count, GkVector3d* points)
{
    if (count < 3 || !points)
        return;
    unsigned long anchor = 0, middle = 1;
    for (unsigned long p = 2; p < count; ++p) {
        point const a = my_point(points[anchor].x, points[anchor].y);
        point const b = my_point(points[middle].x, points[middle].y);
        point const c = my_point(points[p].x, points[p].y);
        // The anchor moves only when the middle point is kept. For (0,0), (1,0), (2,0), (2,1) the
        // second point is marked, then (2,0) is tested against the unchanged anchor (0,0), turns
        // out to be a corner and becomes the new anchor.
        if (G_aretrl(a, b, c, m_dColinearTol))
            points[middle].x = 1e23;
        else
            anchor = middle;
        middle = p;
    }
}

// A duplicate is struck out by setting its start to -1, which the later passes skip; the first of
// the equal polylines stays. Points are left where they are, so the other start and end positions
// remain valid.
void GkSLC::RemoveDuplicates(int polylineCount, GkTA<double>& x, GkTA<double>& y, GkTA<int>& starts, GkTA<int>& ends)
{
    for (int i = 0; i < polylineCount; ++i) {
        if (starts[(unsigned long)i] < 0)
            continue;
        int const si = starts[(unsigned long)i];
        // This is the number of segments, one less than the number of points, and so also the last
        // offset compared below.
        int const length = ends[(unsigned long)i] - si;
        for (int j = i + 1; j < polylineCount; ++j) {
            int const sj = starts[(unsigned long)j];
            if (sj < 0 || ends[(unsigned long)j] - sj != length)
                continue;
            int same = 1;
            for (int k = 0; same && k <= length; ++k) {
                unsigned long const p = (unsigned long)(si + k);
                unsigned long const q = (unsigned long)(sj + k);
                unsigned long const r = (unsigned long)(sj + length - k);
                // The second comparison runs from the far end, so a curve that arrives twice in
                // opposite directions is recognized: in a polyline of five points, offset 1 is
                // also held against offset 3.
                same = PointEqual(x[p], y[p], x[q], y[q]) || PointEqual(x[p], y[p], x[r], y[r]);
            }
            if (same)
                starts.SetAt((unsigned long)j, -1);
        }
    }
}

// Joins polylines end to end into loops. The result is order, a list of positions in x and y, and
// loopStarts, where each loop begins in order; the coordinates are not moved.
long GkSLC::SortLoops(std::ostream* file, double z, int polylineCount, GkTA<double>& x, GkTA<double>& y,
                      GkTA<int>& starts, GkTA<int>& ends)
{
    RemoveDuplicates(polylineCount, x, y, starts, ends);
    // The working lists live on the level's own context: the x and y lists'.
    GkContext const& context = *x.GetContext();
    GkTA<int> order(context), loopStarts(context), used(context);
    used.SetSize((unsigned long)(polylineCount > 0 ? polylineCount : 0));
    for (int i = 0; i < polylineCount; ++i) {
        if (starts[(unsigned long)i] < 0 || used[(unsigned long)i])
            continue;
        loopStarts.Add((int)order.GetSize());
        for (int k = starts[(unsigned long)i]; k <= ends[(unsigned long)i]; ++k)
            order.Add(k);
        used.SetAt((unsigned long)i, 1);
        unsigned long const first = (unsigned long)starts[(unsigned long)i];
        unsigned long last = (unsigned long)ends[(unsigned long)i];
        // first and last are positions in x and y, namely the loop's start and its current open
        // end. A polyline that is already closed skips this search entirely.
        while (!PointEqual(x[last], y[last], x[first], y[first])) {
            int found = 0;
            for (int j = 0; !found && j < polylineCount; ++j) {
                if (starts[(unsigned long)j] < 0 || used[(unsigned long)j])
                    continue;
                unsigned long const s = (unsigned long)starts[(unsigned long)j];
                unsigned long const e = (unsigned long)ends[(unsigned long)j];
                // The polyline continues forwards. Its first point equals the current end and is
                // left out, so the joint does not appear twice.
                if (PointEqual(x[s], y[s], x[last], y[last])) {
                    for (unsigned long k = s + 1; k <= e; ++k)
                        order.Add((int)k);
                    last = e;
                    found = 1;
                } else if (PointEqual(x[e], y[e], x[last], y[last])) {
                    // Here it is taken backwards, again without the joint: s = 10 and e = 13 add
                    // 12, 11 and 10. The test comes before the decrement, so the unsigned counter
                    // also works for s = 0.
                    for (unsigned long k = e; k-- > s;)
                        order.Add((int)k);
                    last = s;
                    found = 1;
                }
                if (found)
                    used.SetAt((unsigned long)j, 1);
            }
            // With no continuation the chain stays open but is still output as a loop. Clockwise
            // gives 0 for it, so its direction is left as found.
            if (!found)
                break;
        }
    }
    // The extra entry closes the last loop: loop i covers order from loopStarts[i] up to
    // loopStarts[i + 1] - 1.
    loopStarts.Add((int)order.GetSize());
    return OutputLoops(file, z, x, y, loopStarts, order);
}

// Settles which loops are holes, then the directions, then writes each outer loop followed by its
// holes. This order matters, because the wanted direction depends on the nesting.
long GkSLC::OutputLoops(std::ostream* file, double, GkTA<double>& x, GkTA<double>& y, GkTA<int>& loopStarts,
                        GkTA<int>& order)
{
    int const n = loopStarts.GetSize() > 0 ? (int)loopStarts.GetSize() - 1 : 0;
    if (file)
        *file << "#Number of boundaries = " << n << '\n';
    if (n == 0)
        return 1000;
    GkContext const& context = *x.GetContext();
    // A positive value marks an outer loop, and -i a hole in loop i. Starting at 1 keeps 0 free to
    // mean a hole in loop 0.
    GkTA<long> nesting(context);
    for (int i = 0; i < n; ++i)
        nesting.Add(1);
    auto first = [&](int loop) { return loopStarts[(unsigned long)loop]; };
    auto last = [&](int loop) { return loopStarts[(unsigned long)loop + 1] - 1; };

    if (n > 1) {
        GkTA<double> box(context);
        box.SetSize(4 * (unsigned long)n);
        double sumX = 0.0, sumY = 0.0;
        for (int i = 0; i < n; ++i) {
            double b[4] = {1e300, -1e300, 1e300, -1e300};
            for (int k = first(i); k <= last(i); ++k) {
                unsigned long const p = (unsigned long)order[(unsigned long)k];
                b[0] = std::fmin(b[0], x[p]);
                b[1] = std::fmax(b[1], x[p]);
                b[2] = std::fmin(b[2], y[p]);
                b[3] = std::fmax(b[3], y[p]);
            }
            for (int k = 0; k < 4; ++k)
                box.SetAt(4 * (unsigned long)i + (unsigned long)k, b[k]);
            // The summed widths and heights decide along which axis all loops are compared, so
            // that one measure applies to the whole sort.
            sumX += b[1] - b[0];
            sumY += b[3] - b[2];
        }
        GkTA<int> sorted(context);
        GkTA<int> taken(context);
        taken.SetSize((unsigned long)n);
        auto size = [&](int i) {
            unsigned long const at = 4 * (unsigned long)i;
            return sumX > sumY ? box[at + 1] - box[at] : box[at + 3] - box[at + 2];
        };
        // Sorts from largest to smallest. A container is larger than its contents along either
        // axis, so it comes before them; equal sizes keep their original order.
        for (int r = 0; r < n; ++r) {
            int best = -1;
            for (int i = 0; i < n; ++i)
                if (!taken[(unsigned long)i] && (best < 0 || size(i) > size(best)))
                    best = i;
            taken.SetAt((unsigned long)best, 1);
            sorted.Add(best);
        }
        for (int a = 0; a + 1 < n; ++a) {
            int const i = sorted[(unsigned long)a];
            // A loop already marked as a hole takes no holes of its own.
            if (nesting[(unsigned long)i] <= 0)
                continue;
            for (int c = a + 1; c < n; ++c) {
                int const m = sorted[(unsigned long)c];
                unsigned long const bi = 4 * (unsigned long)i, bm = 4 * (unsigned long)m;
                // Nested boxes are only a cheap first test. A loop in the notch of an L-shaped one
                // lies within its box but not within the loop, so OuterConfirm has the last word.
                int const overlap = BoxOverlap(box[bi], box[bi + 1], box[bi + 2], box[bi + 3], box[bm], box[bm + 1],
                                               box[bm + 2], box[bm + 3]);
                if (overlap == 1 && OuterConfirm(m, i, x, y, loopStarts, order)) {
                    nesting.SetAt((unsigned long)i, -m);
                    nesting.SetAt((unsigned long)m, nesting[(unsigned long)m] + 1);
                } else if (overlap == 2 && OuterConfirm(i, m, x, y, loopStarts, order)) {
                    nesting.SetAt((unsigned long)m, -i);
                    nesting.SetAt((unsigned long)i, nesting[(unsigned long)i] + 1);
                }
            }
        }
    }

    for (int i = 0; i < n; ++i) {
        // Outer loops are to have code -1 and holes code 1, the same values as in the cw texts
        // written below. A result of 0 has no definite direction and leaves the loop unchanged.
        int const c = Clockwise(last(i) - first(i) + 1, x, y, order, first(i), last(i));
        long const value = nesting[(unsigned long)i];
        if ((c == 1 && value > 0) || (c == -1 && value <= 0))
            RevLoop(order, first(i), last(i));
    }

    for (int i = 0; i < n; ++i) {
        long const value = nesting[(unsigned long)i];
        // Holes are passed over here because they are written after their outer loop; values above
        // 99998 mark holes that have been written already.
        if (value < 1 || value > 99998)
            continue;
        if (file) {
            *file << "#Loop of " << last(i) - first(i) + 1 << " points  (cw=-1)\n";
            my_write_points(file, x, y, order, first(i), last(i));
            *file << "C\n";
        }
        for (int h = 0; h < n; ++h) {
            if (h == i || nesting[(unsigned long)h] != -i)
                continue;
            if (file) {
                *file << "Loop of " << last(h) - first(h) + 1 << " points  (cw=1)\n";
                my_write_points(file, x, y, order, first(h), last(h));
            }
            nesting.SetAt((unsigned long)h, 999999);
        }
    }
    return 1000;
}

// Adds up the turns along a closed loop, which come to about 360 or -360 for a simple one. Returns
// -1 for a positive total, 1 for a negative one, and 0 when the loop is open or its turns cancel
// out, as in a figure eight.
int GkSLC::Clockwise(int count, GkTA<double>& x, GkTA<double>& y, GkTA<int>& order, int first, int last)
{
    if (count <= 1 || last <= first)
        return 0;
    unsigned long const f = (unsigned long)order[(unsigned long)first];
    unsigned long const l = (unsigned long)order[(unsigned long)last];
    if (!PointEqual(x[f], y[f], x[l], y[l]))
        return 0;
    auto at = [&](int k) { return order[(unsigned long)k]; };
    point previous = my_between(x, y, at(first), at(first + 1));
    double sum = 0.0;
    for (int k = first + 2; k <= last; ++k) {
        point const edge = my_between(x, y, at(k - 1), at(k));
        sum += my_turn(previous, edge);
        previous = edge;
    }
    // The last point repeats the first, so this is the first edge again and supplies the turn at
    // the joint. Without it a square would reach only 270 and get no direction.
    sum += my_turn(previous, my_between(x, y, at(last), at(first + 1)));
    // The limit sits one degree below a full turn to absorb rounding in the sum.
    if (sum < -359.0)
        return 1;
    if (sum > 359.0)
        return -1;
    return 0;
}

// Adds up the angles under which the point sees the loop's segments: from the middle of a square
// they are four times 90, from outside they cancel. Open loops contain nothing.
int GkSLC::BoundaryInOut(double px, double py, GkTA<double>& x, GkTA<double>& y, GkTA<int>& order, int first, int last)
{
    if (last - first + 1 < 2)
        return 0;
    unsigned long const f = (unsigned long)order[(unsigned long)first];
    unsigned long const l = (unsigned long)order[(unsigned long)last];
    if (!PointEqual(x[f], y[f], x[l], y[l]))
        return 0;
    point const q = my_point(px, py);
    auto from = [&](int k) {
        unsigned long const p = (unsigned long)order[(unsigned long)k];
        point v;
        G_vecdif(my_point(x[p], y[p]), q, &v);
        return v;
    };
    point previous = from(first);
    double sum = 0.0;
    for (int k = first + 1; k <= last; ++k) {
        point const v = from(k);
        sum += my_turn(previous, v);
        previous = v;
    }
    // The sign is dropped because the loops have not been given their direction yet when this is
    // asked. A point on an edge sums to about 180 and counts as outside.
    double const s = std::fabs(sum);
    if (s < 10.0)
        return 0;
    return s > 350.0 ? 1 : 0;
}

// Tests only the candidate's first point, which is enough as long as the loops of one section do
// not cross.
int GkSLC::OuterConfirm(int container, int candidate, GkTA<double>& x, GkTA<double>& y, GkTA<int>& loopStarts,
                        GkTA<int>& order)
{
    unsigned long const p = (unsigned long)order[(unsigned long)loopStarts[(unsigned long)candidate]];
    return BoundaryInOut(x[p], y[p], x, y, order, loopStarts[(unsigned long)container],
                         loopStarts[(unsigned long)container + 1] - 1);
}

// Swaps positions in order from both ends inwards, so 5, 6, 7, 8 becomes 8, 7, 6, 5. A closed loop
// stays closed, since its two equal end points merely trade places.
void GkSLC::RevLoop(GkTA<int>& order, int first, int last)
{
    while (first < last) {
        int const a = order[(unsigned long)first];
        order.SetAt((unsigned long)first, order[(unsigned long)last]);
        order.SetAt((unsigned long)last, a);
        ++first;
        --last;
    }
}

// Returns 4 for boxes that are apart or only touch, 1 when the first lies strictly inside the
// second, 2 for the reverse and 3 for the rest. Identical boxes therefore give 3 and do not count
// as nested.
int GkSLC::BoxOverlap(double xMin1, double xMax1, double yMin1, double yMax1, double xMin2, double xMax2, double yMin2,
                      double yMax2)
{
    if (xMin1 >= xMax2 || xMin2 >= xMax1 || yMin1 >= yMax2 || yMin2 >= yMax1)
        return 4;
    if (xMin1 > xMin2 && xMax1 < xMax2 && yMin1 > yMin2 && yMax1 < yMax2)
        return 1;
    if (xMin2 > xMin1 && xMax2 < xMax1 && yMin2 > yMin1 && yMax2 < yMax1)
        return 2;
    return 3;
}
