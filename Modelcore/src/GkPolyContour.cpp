// Contour stacks: loops and tie lines, the contour file, and the skinning
// of neighbouring layers into one polygonal shell.

#include "GkPolyContour.h"

#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPolyInternal.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// Turns a text file of stacked contour loops into one shell of polygon faces. The file is parsed
// into plain layer data, then loops, vertices and tie lines are built layer by layer, and after
// each layer the pass between it and the previous one closes untied loops with flat faces and
// skins tied ones with triangles. Branching loops are first split, and inner and outer pairs
// merged, so that the skinning meets two single loops. The stacking vector and building direction
// must be set before any skinning, because they steer projection and face orientation. Status 1000
// means success; a failure is reported and passed up.
#define GK_CONTOUR_REPORT(code) gkos_ErrorMessage((long)(code), "GkPolyContour", __LINE__, (char const*)0)
// Both reports are macros so that __LINE__ gives the line of the failing call; inside a function
// it would give the same line every time.
#define GK_CONTOUR_REPORT_TEXT(code, text) gkos_ErrorMessage((long)(code), "GkPolyContour", __LINE__, text)

namespace {

// Stands for "no slot" in index results, so a caller has to test for it, or for the status, before
// using the index.
const unsigned long kNoIndex = 99999999UL;
// A read skins at most this many layers, whatever the file announces.
const long kMaxContourLayers = 27;
const double kHalfPi = 1.5707963267948966;

} // namespace

// ---- tie lines -------------------------------------------------------------------------

GkTieLine::GkTieLine() : GkTA<GkContourCoord>(0, nullptr, 0) {}

GkTieLine::~GkTieLine() {}

// A three-point tie can also touch the same loop twice, which means that loop is to be split. Only
// a middle point on a loop different from both neighbours makes an inner and outer pair: loops (A,
// B, C) or (A, B, A) give 1, while (A, A, C) and (A, C, C) give 0.
int GkTieLine::IsConnectingInnerAndOuterLoops() const
{
    if (GetSize() != 3)
        return 0;
    GkContourLoop* middle = GetAt(1).m_pLoop;
    return middle != GetAt(0).m_pLoop && middle != GetAt(2).m_pLoop ? 1 : 0;
}

// Gives the slot at which this tie touches the given loop, taking the first match. With any result
// other than 1000 the index is left at kNoIndex.
long GkTieLine::FindDividingIndex(GkContourLoop* loop, unsigned long& index) const
{
    index = kNoIndex;
    if (!IsConnectingInnerAndOuterLoops())
        return 1001;
    for (unsigned long i = 0; i < GetSize(); ++i)
        if (GetAt(i).m_pLoop == loop) {
            index = GetAt(i).m_lIndex;
            return 1000;
        }
    return 1001;
}

// ---- loops -----------------------------------------------------------------------------

GkContourLoop::GkContourLoop()
    : m_Vertices(0, nullptr, 0), m_TieLines(0, nullptr, 0), m_ArrivingTieLines(0, nullptr, 0), m_bPaired(0)
{
}

// A loop owns the tie lines that start from it and nothing else. Arriving tie lines belong to
// loops of the next layer, and vertices may be shared by several loops, so deleting either here
// would free them twice or too early.
GkContourLoop::~GkContourLoop()
{
    for (unsigned long i = 0; i < m_TieLines.GetSize(); ++i)
        delete m_TieLines[i];
}

// Returns the first slot whose vertex coincides with the point. Empty slots, left behind by Split,
// are passed over, so the result is a slot number and not a count of live vertices.
int GkContourLoop::FindPointInLoop(GkVector3d& point, unsigned long& index)
{
    for (unsigned long i = 0; i < m_Vertices.GetSize(); ++i)
        if (m_Vertices[i] && (m_Vertices[i]->GetPoint() - point).Length() < 1e-12) {
            index = i;
            return 1;
        }
    index = kNoIndex;
    return 0;
}

// Searches the loops in list order and stops at the first hit, so for a point present in two loops
// the earlier one wins. On failure both outputs are reset, whatever the last search left in them.
int GkContourLoop::FindPointInLoops(GkVector3d& point, GkTA<GkContourLoop*>& loops, GkContourLoop*& loop,
                                    unsigned long& index)
{
    for (unsigned long i = 0; i < loops.GetSize(); ++i)
        if (loops[i]->FindPointInLoop(point, index)) {
            loop = loops[i];
            return 1;
        }
    loop = nullptr;
    index = kNoIndex;
    return 0;
}

// Joins two loops of one layer across bridges: first pairs with otherLast, and last with
// otherFirst. The joined loop runs from first to last on this loop and then from otherFirst to
// otherLast on the other, which makes it one closed path. Its first vertex is therefore this
// loop's first, and its last vertex is otherLast; JoinSingleWithInnerOuterLoops relies on both
// when it moves the tie line. The caller owns the two new loops.
long GkContourLoop::CombineInnerOuterLoops(unsigned long first, unsigned long last, GkContourLoop* other,
                                           unsigned long otherLast, unsigned long otherFirst,
                                           GkContourLoop*& joined, GkContourLoop*& remaining)
{
    joined = new GkContourLoop;
    remaining = new GkContourLoop;
    // One loop's share: from first to last into the joined loop, the rest
    // (with both bridge ends) into the remaining one.
    auto share = [&](GkContourLoop* loop, unsigned long from, unsigned long to) {
        const unsigned long n = loop->GetNumVerts();
        // Counts k steps forward from the starting slot and wraps at the end of the loop, so a run
        // may cross slot 0.
        auto rotated = [&](unsigned long k) { return loop->m_Vertices[(from + k) % n]; };
        // Equal ends mean a single bridge. The whole loop goes into the joined path and its start
        // is repeated at the end, so that the path returns to the bridge before crossing to the
        // other loop.
        if (from == to) {
            for (unsigned long k = 0; k < n; ++k)
                joined->AddNewVertex(rotated(k));
            joined->AddNewVertex(rotated(0));
            remaining->AddNewVertex(rotated(0));
            return;
        }
        // Number of vertices from one end to the other, both included, with wrap-around. With n =
        // 10, from = 7 and to = 2 it is 2 + 10 - 7 + 1 = 6: slots 7, 8, 9, 0, 1, 2.
        const unsigned long c = from < to ? to - from + 1 : to + n - from + 1;
        // Starts at c - 1 and not at c, so the end vertex goes into both loops. In the example
        // above the remaining loop gets slots 2 to 6.
        for (unsigned long k = c - 1; k < n; ++k)
            remaining->AddNewVertex(rotated(k));
        for (unsigned long k = 0; k < c; ++k)
            joined->AddNewVertex(rotated(k));
    };
    if (GetNumVerts())
        share(this, first, last);
    // The shared run stops one short of the starting slot, so this loop's own bridge vertex is
    // added here, before the other loop's vertices follow.
    if (GetNumVerts() && first != last)
        remaining->AddNewVertex(m_Vertices[first]);
    if (other && other->GetNumVerts())
        share(other, otherFirst, otherLast);
    // With a single bridge, the remaining loop holds just the two bridge vertices and encloses no
    // area. It is dropped, and callers must expect null.
    if (remaining->GetNumVerts() == 2) {
        delete remaining;
        remaining = nullptr;
    }
    return 1000;
}

// Cuts the loop between slots a and b. This loop keeps the slots outside the cut and the new one
// those inside, and both keep a and b. Slots are emptied, not removed, so the indices stored in
// tie lines stay valid in either part: with n = 8, a = 2, b = 5, this loop loses 3 and 4 and the
// new one loses 0, 1, 6 and 7. The side selects the tie lines to share out: nonzero for arriving
// ones, zero for the loop's own. The caller owns the new loop.
long GkContourLoop::Split(int side, GkVector3d& stacking, unsigned long a, unsigned long b, GkContourLoop*& newLoop)
{
    newLoop = nullptr;
    const unsigned long n = GetNumVerts();
    if (a == b || a >= n || b >= n) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    // The emptying loops below need a < b; the order in which the caller names the two slots
    // carries no meaning.
    if (b < a) {
        const unsigned long t = a;
        a = b;
        b = t;
    }
    newLoop = new GkContourLoop;
    for (unsigned long i = 0; i < n; ++i)
        newLoop->AddNewVertex(m_Vertices[i]);
    for (unsigned long i = a + 1; i < b; ++i)
        m_Vertices[i] = nullptr;
    for (unsigned long i = 0; i < n; ++i)
        if (i < a || i > b)
            newLoop->m_Vertices[i] = nullptr;

    GkTA<GkTieLine*>& list = side ? m_ArrivingTieLines : m_TieLines;
    GkTA<GkTieLine*>& target = side ? newLoop->m_ArrivingTieLines : newLoop->m_TieLines;
    // Runs backwards because a moved tie line is removed from the list, which shifts the entries
    // after it.
    for (unsigned long k = list.GetSize(); k-- > 0;) {
        GkTieLine* tie = list[k];
        bool moves = false;
        unsigned long atEnds = 0;
        for (unsigned long i = 0; i < tie->GetSize(); ++i) {
            const GkContourCoord& c = tie->GetAt(i);
            if (c.m_pLoop != this)
                continue;
            // A point strictly inside the cut now exists only in the new loop, so its tie line has
            // to follow. A tie that merely touches a or b stays here unless it is the one that
            // made the split.
            if (c.m_lIndex > a && c.m_lIndex < b)
                moves = true;
            else if (c.m_lIndex == a || c.m_lIndex == b)
                ++atEnds;
        }
        if (!moves && atEnds == 2 && tie->GetSize() == 3) {
            // The tie line that made the split: it keeps one end here and
            // goes with the part its far end faces.
            tie->RemoveAt(side ? 2 : 0, 1);
            // After the removal the tie has two points, and the one on the other layer is at index
            // 0 for an arriving tie or at index 1 for an own one.
            const GkContourCoord& far = tie->GetAt(side ? 0 : 1);
            GkContourLoop* better =
                far.m_pLoop ? far.m_pLoop->FindBetterConnectingLoop(far.m_lIndex, stacking, this, newLoop, a, b)
                            : nullptr;
            // A null answer also differs from this loop, so an undecided tie goes to the new part.
            moves = better != this;
        }
        if (!moves)
            continue;
        // The slot number is kept and just the loop pointer changes, which works because both
        // parts have the same slot numbering.
        for (unsigned long i = 0; i < tie->GetSize(); ++i)
            if (tie->GetAt(i).m_pLoop == this)
                (*tie)[i].m_pLoop = newLoop;
        // For the loop's own tie lines this hands over ownership: from here on the new loop
        // deletes the tie.
        list.RemoveAt(k, 1);
        target.Add(tie);
    }
    return 1000;
}

namespace {

// The mean of a few vertices of a loop around two of its slots.
GkVector3d my_loop_find_local_center(GkContourLoop* loop, unsigned long i, unsigned long j)
{
    const unsigned long n = loop->GetNumVerts();
    unsigned long used[4];
    unsigned long count = 0;
    // Records a slot once, so that in a small loop, where the neighbours coincide, no vertex gets
    // double weight.
    auto use = [&](unsigned long k) {
        for (unsigned long m = 0; m < count; ++m)
            if (used[m] == k)
                return;
        used[count++] = k;
    };
    use(i);
    use(j);
    // An occupied slot right after i means the part has its vertices between the two slots;
    // adjacent slots or an empty one send the search outwards.
    if ((long)j - (long)i - 1 != 0 && i + 1 < n && loop->m_Vertices[i + 1]) {
        if (i + 1 < j)
            use(i + 1);
        if (i + 1 < j)
            use(j - 1);
    } else if (n) {
        use((i + n - 1) % n);
        use((j + 1) % n);
    }
    GkVector3d sum(0, 0, 0);
    unsigned long points = 0;
    for (unsigned long m = 0; m < count; ++m)
        if (used[m] < n && loop->m_Vertices[used[m]]) {
            sum = sum + loop->m_Vertices[used[m]]->GetPoint();
            ++points;
        }
    return points ? sum / (double)points : sum;
}

} // namespace

// Called on the loop at the far end of a tie, to tell which half of a split loop it faces. It
// takes the direction from the middle of the cut to the local centre of this loop, removes the
// component along the stacking vector, and picks the half whose own centre lies on that side. The
// whole is asked first; null means that neither half lies that way.
GkContourLoop* GkContourLoop::FindBetterConnectingLoop(unsigned long index, GkVector3d& stacking,
                                                       GkContourLoop* whole, GkContourLoop* part, unsigned long a,
                                                       unsigned long b)
{
    GkPolyVertex* va = a < whole->GetNumVerts() ? whole->m_Vertices[a] : nullptr;
    GkPolyVertex* vb = b < whole->GetNumVerts() ? whole->m_Vertices[b] : nullptr;
    if (!va || !vb || !GetNumVerts()) {
        GK_CONTOUR_REPORT_TEXT(1023, "Serious problem found in splitting");
        return nullptr;
    }
    const GkVector3d M = (va->GetPoint() + vb->GetPoint()) / 2.0;
    const unsigned long n = GetNumVerts();
    // The last slot has no successor without wrapping, so it is paired with the one before it; a
    // loop with a single slot uses slot 0 for both.
    const GkVector3d centre = index + 1 >= n ? my_loop_find_local_center(this, index ? index - 1 : 0, index)
                                             : my_loop_find_local_center(this, index, index + 1);
    GkVector3d D = stacking;
    D.Unitize();
    GkVector3d W = centre - M;
    // The two loops lie in different layers. Without removing the height difference, it could
    // outweigh the sideways offset that decides between the halves.
    W = W - W.Dot(D) * D;
    if (W.Unitize() == 1000) {
        if ((my_loop_find_local_center(whole, a, b) - M).Dot(W) > 0)
            return whole;
        if ((my_loop_find_local_center(part, a, b) - M).Dot(W) > 0)
            return part;
    }
    GK_CONTOUR_REPORT_TEXT(1023, "Serious problem found in splitting");
    return nullptr;
}

// The vertices are shared with the copy, but each tie line is duplicated, because both loops
// delete their own ties. Points that refer to this loop are redirected to the copy, and points on
// other loops keep their target. Every call also files a report.
long GkContourLoop::Copy(GkContourLoop*& copy)
{
    GK_CONTOUR_REPORT_TEXT(1023, "Should be removed");
    copy = new GkContourLoop;
    for (unsigned long i = 0; i < GetNumVerts(); ++i)
        copy->AddNewVertex(m_Vertices[i]);
    for (unsigned long k = 0; k < m_TieLines.GetSize(); ++k) {
        GkTieLine* tie = new GkTieLine;
        for (unsigned long i = 0; i < m_TieLines[k]->GetSize(); ++i) {
            GkContourCoord c = m_TieLines[k]->GetAt(i);
            if (c.m_pLoop == this)
                c.m_pLoop = copy;
            tie->Add(c);
        }
        copy->m_TieLines.Add(tie);
    }
    copy->m_bPaired = m_bPaired;
    return 1000;
}

long GkContourLoop::CreateTieLine(GkTA<GkContourLoop*>&, GkTieLine*&)
{
    return 1000;
}

// ---- the contour B-rep -----------------------------------------------------------------

GkPolyContour::GkPolyContour(double tolerance, unsigned long vertices, unsigned long edges, unsigned long loops,
                             unsigned long compositeFaces, unsigned long faces, unsigned long shells,
                             unsigned long regions)
    : GkPolyBrep(tolerance, vertices, edges, loops, compositeFaces, faces, shells, regions),
      m_sStackingVector(0, 0, 0), m_bBuildingUpwards(0)
{
}

GkPolyContour::~GkPolyContour() {}

// Makes one face from the live vertices of a loop, in loop order. Empty slots are skipped, so
// either half of a split loop can be passed as it is: with slots 3 and 4 empty, an edge runs
// straight from 2 to 5 and closes the cut. The face is handed back only once its edge loop is
// finished; on any failure the output stays null.
long GkPolyContour::BuildContourFace(GkPolyShell* shell, GkContourLoop* loop, GkPolyFace*& face)
{
    face = nullptr;
    const double tol = GetTolerance();
    GkPolyFace* made = gkpoly_NewFace(this, tol, shell ? nullptr : this, nullptr, shell);
    if (!made) {
        GK_CONTOUR_REPORT(1006);
        return 1006;
    }
    GkPolyLoop* edgeLoop = nullptr;
    long status = made->StartEdgeLoop(edgeLoop);
    if (status != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    GkPolyVertex* first = nullptr;
    GkPolyVertex* previous = nullptr;
    GkVector3d pendingEnd;
    GkPolyVertex* pendingVertex = nullptr;
    // The pending end and vertex are shared by successive calls and the end is then given to
    // FinishEdgeLoop, so the edges must be added in path order.
    auto addEdge = [&](GkPolyVertex* from, GkPolyVertex* to) {
        GkPolyEdge* edge = nullptr;
        return edgeLoop->AddEdge(tol, from->GetPoint(), to->GetPoint(), from, to, this, edge, pendingEnd,
                                 pendingVertex);
    };
    for (unsigned long i = 0; i < loop->GetNumVerts(); ++i) {
        GkPolyVertex* v = loop->m_Vertices[i];
        if (!v)
            continue;
        if (!first)
            first = v;
        else if ((status = addEdge(previous, v)) != 1000) {
            GK_CONTOUR_REPORT(status);
            return status;
        }
        previous = v;
    }
    // The closing edge is left out when the path already ended on its first vertex, as with a
    // single vertex or a loop that repeats its start.
    if (first && previous != first && (status = addEdge(previous, first)) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    if ((status = edgeLoop->FinishEdgeLoop(this, pendingEnd)) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    face = made;
    return 1000;
}

// The points of several lines come in one flat list, and counts tells how many belong to each:
// counts of 4 and 3 take points 0 to 3 and then 4 to 6. Each line is rotated on its own before
// being appended, so the output keeps the order of the lines but not the order of points within
// one. Reading stops when the points run out.
void GkPolyContour::BuildContourLine(GkVector3d& stacking, GkTA<GkVector3d>& points, GkTA<unsigned long>& counts,
                                     GkTA<GkPolyVertex*>& vertices)
{
    vertices.ReSet();
    unsigned long next = 0;
    GkTA<GkPolyVertex*> line(0, nullptr, 0);
    for (unsigned long c = 0; c < counts.GetSize(); ++c) {
        line.ReSet();
        for (unsigned long k = 0; k < counts[c] && next < points.GetSize(); ++k, ++next) {
            GkPolyVertex* v = new (this) GkPolyVertex(points[next], GetTolerance());
            if (!v)
                continue;
            AddVertex(v);
            line.Add(v);
        }
        RotateContourLine(stacking, line);
        for (unsigned long k = 0; k < line.GetSize(); ++k)
            vertices.Add(line[k]);
    }
}

// Changes which vertex a closed line starts at, but not its cyclic order. A ray goes from the
// centre of the bounding box along an axis chosen from the stacking vector, and the vertex nearest
// its farthest crossing becomes the first. Using the same rule for every layer makes lines of
// similar shape start at similar places.
void GkPolyContour::RotateContourLine(GkVector3d& S, GkTA<GkPolyVertex*>& vertices)
{
    const unsigned long n = vertices.GetSize();
    if (n < 2)
        return;
    // Factors of 0.5 stay at the box centre, and the one changed below picks the face the ray aims
    // at. For a stacking vector of (0, 0, 1), fx becomes 1 and the ray runs towards positive x.
    double fx = 0.5, fy = 0.5, fz = 0.5;
    if (S.z > 0)
        fx = 1;
    else if (S.z < 0)
        fx = 0;
    else if (S.x > 0)
        fy = 1;
    else if (S.x < 0)
        fy = 0;
    else
        fz = S.y > 0 ? 1 : 0;
    GkExtent3d box(vertices[0]->GetPoint());
    for (unsigned long i = 1; i < n; ++i)
        box.AddPoint3d(vertices[i]->GetPoint());
    const GkVector3d C = box.Evaluate(0.5, 0.5, 0.5);
    GkVector3d R = box.Evaluate(fx, fy, fz) - C;
    double best = -1e20;
    unsigned long chosen = kNoIndex;
    if (R.Unitize() == 1000) {
        for (unsigned long r = 0; r < n; ++r) {
            const GkVector3d A = vertices[r]->GetPoint();
            const GkVector3d B = vertices[(r + 1) % n]->GetPoint();
            unsigned long count = 0;
            double params[4] = {0, 0, 0, 0};
            // Edges of practically no length are left out, as they give no usable segment to
            // intersect.
            if ((A - B).LengthSquared() < 1e-24 ||
                gkgu_LineSegmentIntersect(C, R, A, B, 1e-6, count, params) != 1000)
                continue;
            if (count == 2) {
                for (unsigned long pos = 0; pos < 2; ++pos)
                    if (params[pos] > best) {
                        best = params[pos];
                        chosen = r + pos;
                    }
            } else if (count == 1 && params[0] > best) {
                best = params[0];
                const GkVector3d X = C + params[0] * R;
                // The crossing lies within the edge, so the nearer end is taken. On the last edge,
                // r + 1 equals n and is turned into 0 below.
                chosen = (X - A).Length() > (X - B).Length() ? r + 1 : r;
            }
        }
    }
    if (chosen == n)
        chosen = 0;
    // Without any crossing the line is left in its given order; the failure is reported but not
    // returned, so the caller carries on.
    if (chosen == kNoIndex) {
        GK_CONTOUR_REPORT_TEXT(1023, "RotateContourLine Failure");
        return;
    }
    // Any start other than the first vertex is rotated to the front.
    if (chosen == 0)
        return;
    GkTA<GkPolyVertex*> rotated(0, nullptr, 0);
    for (unsigned long k = 0; k < n; ++k)
        rotated.Add(vertices[(chosen + k) % n]);
    for (unsigned long k = 0; k < n; ++k)
        vertices[k] = rotated[k];
}

// ---- skinning --------------------------------------------------------------------------

namespace {

// Closes a loop with one flat face. Callers pass opposite conditions for loops of the lower and of
// the upper layer, so that the caps at the two ends of a solid face away from each other.
long my_cap(GkPolyContour* contour, GkPolyShell* shell, GkContourLoop* loop, int reverse)
{
    GkPolyFace* face = nullptr;
    long status = contour->BuildContourFace(shell, loop, face);
    if (status == 1000 && reverse)
        status = face->ReverseOrientation();
    if (status != 1000)
        GK_CONTOUR_REPORT(status);
    return status;
}

// The loop's slots, every empty one filled from the split-off part.
long my_combine_vertices(GkContourLoop* loop, GkContourLoop* part, GkTA<GkPolyVertex*>& list)
{
    for (unsigned long i = 0; i < loop->GetNumVerts(); ++i) {
        GkPolyVertex* v = loop->m_Vertices[i];
        if (!v && i < part->GetNumVerts())
            v = part->m_Vertices[i];
        if (!v) {
            GK_CONTOUR_REPORT(1001);
            return 1001;
        }
        list.Add(v);
    }
    return 1000;
}

// Compacts in place. The write position never passes the read position, so no entry is overwritten
// before it has been read.
void my_squeeze_away_null_vertices(GkTA<GkPolyVertex*>& list)
{
    unsigned long kept = 0;
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i])
            list[kept++] = list[i];
    list.SetSize(kept);
}

// 1 when the path V, laid into the layer of W, crosses none of the lines
// drawn across W at its points after the first.
int my_look_ahead_test(GkTA<GkVector3d>& W, GkTA<GkVector3d>& V, GkVector3d& D)
{
    if (!V.GetSize())
        return 1;
    for (unsigned long i = 1; i < W.GetSize(); ++i) {
        GkVector3d across = D * (W[i] - W[i - 1]);
        if (across.Unitize() != 1000)
            continue;
        GkVector3d previous;
        for (unsigned long k = 0; k < V.GetSize(); ++k) {
            GkVector3d projected;
            if (gkgu_PointProjectToPlane(V[k], W[i], D, projected) != 1000)
                continue;
            // Projected steps shorter than 1e-12 are ignored, since a segment without length has
            // no meaningful crossing.
            if (k > 0 && (projected - previous).LengthSquared() >= 1e-24) {
                unsigned long count = 0;
                double params[4];
                if (gkgu_LineSegmentIntersect(W[i], across, previous, projected, 1e-12, count, params) == 1000 &&
                    count)
                    return 0;
            }
            previous = projected;
        }
    }
    return 1;
}

// Maps a counter-clockwise angle above pi to its negative equivalent, for example 3 pi / 2 to -pi
// / 2, so that small turns either way have small absolute values.
double my_signed(double ccw)
{
    return ccw > 3.141592653589793 ? ccw - 2 * 3.141592653589793 : ccw;
}

// The signed angle from a to b about the axis, in (-pi, pi].
double my_turn(const GkVector3d& axis, const GkVector3d& a, const GkVector3d& b)
{
    double angle = 0.0;
    // An angle that cannot be measured counts as no turn, so a degenerate triangle does not stop
    // the skinning.
    if (axis.CCWAngleBetween(a, b, angle) != 1000)
        return 0.0;
    return my_signed(angle);
}

double my_angle(const GkVector3d& a, const GkVector3d& b)
{
    double angle = 0.0;
    return a.AngleBetween(b, angle) == 1000 ? angle : 0.0;
}

// The loop's vertices from the tie slot on, empty slots left out, closed by
// repeating the first.
void my_band_side(GkContourLoop* loop, unsigned long start, GkTA<GkPolyVertex*>& side)
{
    side.ReSet();
    const unsigned long n = loop->GetNumVerts();
    for (unsigned long k = 0; k < n; ++k)
        side.Add(loop->m_Vertices[(start + k) % n]);
    my_squeeze_away_null_vertices(side);
    if (side.GetSize())
        side.Add(side[0]);
}

} // namespace

// Skins the band between two loops with triangles, starting at the tie line. Two positions walk
// round the closed sides, and each triangle uses the current vertices of both plus the next vertex
// of one, so sides with 4 and 6 edges give 10 triangles. Normally the shorter diagonal decides
// which side advances; where the two candidate triangles face clearly different ways, the turn
// from the previous triangle and a look ahead decide instead. The tie must have been cut down to
// two points before the call.
long GkPolyContour::JoinTwoSingleLoops(GkPolyShell* shell, GkTieLine* tie)
{
    if (!tie || tie->GetSize() != 2 || !tie->GetAt(0).m_pLoop || !tie->GetAt(1).m_pLoop) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    const GkContourCoord upper = tie->GetAt(0);
    const GkContourCoord lower = tie->GetAt(1);
    // The building direction decides which layer plays side A. Since every triangle is laid out as
    // a, b, next, this swap keeps the faces turned the same way for stacks built up or down.
    const GkContourCoord& first = m_bBuildingUpwards ? upper : lower;
    const GkContourCoord& second = m_bBuildingUpwards ? lower : upper;
    GkTA<GkPolyVertex*> A(0, nullptr, 0), B(0, nullptr, 0);
    my_band_side(first.m_pLoop, first.m_lIndex, A);
    my_band_side(second.m_pLoop, second.m_lIndex, B);
    if (!A.GetSize() || !B.GetSize()) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    // The sides repeat their first vertex, so these count edges; the last valid positions are
    // A[nA] and B[nB].
    const unsigned long nA = A.GetSize() - 1, nB = B.GetSize() - 1;
    GkVector3d D = m_sStackingVector;
    const double tol = GetTolerance();
    unsigned long i = 0, j = 0;
    GkVector3d previousNormal(0, 0, 0);
    bool firstTriangle = true;
    enum { kAdvanceA, kAdvanceB };
    int last = kAdvanceB;
    bool turn = false, alternating = false;
    long status;
    while (i < nA || j < nB) {
        GkPolyVertex* a = A[i];
        GkPolyVertex* b = B[j];
        const GkVector3d pa = a->GetPoint(), pb = b->GetPoint();
        GkVector3d pb1;
        if ((status = gkgu_PointProjectToPlane(pb, pa, D, pb1)) != 1000) {
            GK_CONTOUR_REPORT(status);
            return status;
        }
        int choice;
        // A side that is used up has no next vertex to look at, so the remaining triangles form a
        // fan that advances the other side.
        if (j == nB) {
            choice = kAdvanceA;
        } else if (i == nA) {
            choice = kAdvanceB;
        } else {
            const GkVector3d m = pb - pa;
            const GkVector3d q = B[j + 1]->GetPoint();
            const GkVector3d r = A[i + 1]->GetPoint();
            GkVector3d q1, r1;
            gkgu_PointProjectToPlane(q, pa, D, q1);
            gkgu_PointProjectToPlane(r, pa, D, r1);
            // The lengths of the two possible diagonals are measured in the plane of a, so the
            // distance between the layers does not blur the comparison. dB belongs to the triangle
            // that advances B, dA to the one that advances A.
            const double dB = (q1 - pa).Length();
            const double dA = (r1 - pb1).Length();
            // Within this block nB and nA are the normals of the two candidate triangles and hide
            // the edge counts of the same names.
            GkVector3d nB = m * (q - pa);
            GkVector3d nA = m * (r - pa);
            nB.Unitize();
            nA.Unitize();
            const double gB = firstTriangle ? 0.0 : my_turn(D, previousNormal, nB);
            const double gA = firstTriangle ? 0.0 : my_turn(D, previousNormal, nA);
            const double theta = std::fabs(my_turn(D, nB, nA));
            bool decided = false;
            choice = kAdvanceA;
            // Both angles are in radians, so this is a difference of about 45 degrees between the
            // candidates. Below it the shorter diagonal is good enough.
            if (theta > 0.785) {
                if (firstTriangle) {
                    GkVector3d qb = q - pb;
                    qb.Unitize();
                    choice = nA.Dot(qb) > 0 ? kAdvanceB : kAdvanceA;
                    decided = true;
                } else if (turn) {
                    // While the bend lasts, the candidate closer to the previous normal is
                    // preferred. It is final only if it changes sides; advancing the same side
                    // again still has to pass the look-ahead.
                    choice = my_angle(previousNormal, nB) < my_angle(previousNormal, nA) ? kAdvanceB : kAdvanceA;
                    decided = choice != last;
                } else {
                    turn = true;
                    choice = gB < gA ? kAdvanceB : kAdvanceA;
                    // At the start of a bend, a repeated side is given up if the other candidate
                    // is nearly in line with the previous triangle and has an almost right angle
                    // at its new vertex. That finishes a flat stretch before going round the
                    // corner.
                    if (choice == last) {
                        GkVector3d k, l;
                        bool have = false;
                        if (choice == kAdvanceA && std::fabs(gB) < 0.35) {
                            k = pa - q;
                            l = pb - q;
                            have = true;
                        } else if (choice == kAdvanceB && std::fabs(gA) < 0.35) {
                            k = pa - r;
                            l = pb - r;
                            have = true;
                        }
                        if (have && std::fabs(my_angle(k, l) - kHalfPi) < 0.26) {
                            choice = choice == kAdvanceA ? kAdvanceB : kAdvanceA;
                            decided = true;
                            turn = false;
                        }
                    }
                }
                if (!decided) {
                    GkTA<GkVector3d> V(0, nullptr, 0), W(0, nullptr, 0);
                    // The near side is the one about to advance. Up to eight points of the far
                    // side and three of the near side, counted from the current positions, are
                    // enough for the test.
                    GkTA<GkPolyVertex*>& far = choice == kAdvanceA ? B : A;
                    GkTA<GkPolyVertex*>& near = choice == kAdvanceA ? A : B;
                    const unsigned long fs = choice == kAdvanceA ? j : i, ns = choice == kAdvanceA ? i : j;
                    for (unsigned long k = fs; k < far.GetSize() && k < fs + 8; ++k)
                        V.Add(far[k]->GetPoint());
                    for (unsigned long k = ns; k < near.GetSize() && k < ns + 3; ++k)
                        W.Add(near[k]->GetPoint());
                    if (my_look_ahead_test(W, V, D) == 1) {
                        alternating = false;
                    } else {
                        // The look-ahead failed, so the smaller turn is chosen. If the previous
                        // choice failed as well and the same side would advance again, the other
                        // is forced; repeated failures thus alternate and neither side runs ahead.
                        choice = std::fabs(gB) < std::fabs(gA) ? kAdvanceB : kAdvanceA;
                        if (alternating && choice == last)
                            choice = choice == kAdvanceA ? kAdvanceB : kAdvanceA;
                        alternating = true;
                    }
                    decided = true;
                }
            } else {
                turn = false;
            }
            if (!decided) {
                choice = dB < dA ? kAdvanceB : kAdvanceA;
                alternating = false;
            }
        }
        last = choice;

        GkPolyFace* face = gkpoly_NewFace(this, tol, shell ? nullptr : this, nullptr, shell);
        GkPolyLoop* edgeLoop = nullptr;
        if (!face || (status = face->StartEdgeLoop(edgeLoop)) != 1000) {
            status = face ? status : 1006;
            GK_CONTOUR_REPORT(status);
            return status;
        }
        // The position advances here, after a and b were fetched, so the corners are the old pair
        // plus the new vertex, with a repeated to close the triangle.
        GkPolyVertex* t = choice == kAdvanceA ? A[++i] : B[++j];
        GkVector3d pendingEnd;
        GkPolyVertex* pendingVertex = nullptr;
        GkPolyVertex* corners[4] = {a, b, t, a};
        for (int k = 0; k < 3; ++k) {
            GkPolyEdge* edge = nullptr;
            if ((status = edgeLoop->AddEdge(tol, corners[k]->GetPoint(), corners[k + 1]->GetPoint(), corners[k],
                                            corners[k + 1], this, edge, pendingEnd, pendingVertex)) != 1000) {
                GK_CONTOUR_REPORT(status);
                return status;
            }
        }
        if ((status = edgeLoop->FinishEdgeLoop(this, pendingEnd)) != 1000) {
            GK_CONTOUR_REPORT(status);
            return status;
        }
        // Read after the edge loop is finished; it is the reference against which the next pair of
        // candidates is measured.
        previousNormal = face->GetNormal(1, 0);
        firstTriangle = false;
    }
    return 1000;
}

// Handles a three-point tie that touches one loop twice. That loop is split between the two
// points, a half left without tie lines is capped, and the tie, now down to two points, is
// skinned. At most one half can need a cap, as the splitting tie itself ends up on the other. Only
// one of the two outputs is ever set; it belongs to the caller, even when a later step fails.
long GkPolyContour::SplitAndJoinLoops(GkPolyShell* shell, GkTieLine* tie, GkContourLoop*& lowerPart,
                                      GkContourLoop*& upperPart)
{
    lowerPart = upperPart = nullptr;
    if (!tie || tie->GetSize() != 3) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    // Copied by value, because Split removes a point from this very tie.
    const GkContourCoord c0 = tie->GetAt(0), c1 = tie->GetAt(1), c2 = tie->GetAt(2);
    long status;
    // Two points on the loop below mean that it branches into two above; otherwise the first two
    // points must share the upper loop, which is split instead.
    if (c1.m_pLoop == c2.m_pLoop) {
        GkContourLoop* lower = c1.m_pLoop;
        if ((status = lower->Split(1, m_sStackingVector, c2.m_lIndex, c1.m_lIndex, lowerPart)) != 1000)
            return status;
        GkContourLoop* cap = !lower->m_ArrivingTieLines.GetSize() ? lower
                             : !lowerPart->m_ArrivingTieLines.GetSize() ? lowerPart
                                                                        : nullptr;
        if (cap && (status = my_cap(this, shell, cap, m_bBuildingUpwards == 0)) != 1000)
            return status;
    } else {
        if (c0.m_pLoop != c1.m_pLoop) {
            GK_CONTOUR_REPORT(1001);
            return 1001;
        }
        GkContourLoop* upper = c0.m_pLoop;
        if ((status = upper->Split(0, m_sStackingVector, c0.m_lIndex, c1.m_lIndex, upperPart)) != 1000)
            return status;
        GkContourLoop* cap = !upper->GetNumTieLines() ? upper : !upperPart->GetNumTieLines() ? upperPart : nullptr;
        if (cap && (status = my_cap(this, shell, cap, m_bBuildingUpwards == 1)) != 1000)
            return status;
    }
    if ((status = JoinTwoSingleLoops(shell, tie)) != 1000)
        GK_CONTOUR_REPORT(status);
    return status;
}

// Skins one loop against an inner and outer pair in the other layer. The pair is first turned into
// a single loop by bridging it at this tie and, if there is one, at a second tie of the same kind.
// The band then runs between two single loops, and the part of the ring that the joined loop
// leaves out becomes a flat cap.
long GkPolyContour::JoinSingleWithInnerOuterLoops(GkPolyShell* shell, GkTieLine* tie)
{
    if (!tie || tie->GetSize() != 3) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    GkContourLoop* L0 = tie->GetAt(0).m_pLoop;
    GkContourLoop* L1 = tie->GetAt(1).m_pLoop;
    GkContourLoop* L2 = tie->GetAt(2).m_pLoop;
    GkTieLine* partner = nullptr;
    for (unsigned long k = 0; k < L0->m_TieLines.GetSize() && !partner; ++k)
        if (L0->m_TieLines[k] != tie && L0->m_TieLines[k]->IsConnectingInnerAndOuterLoops())
            partner = L0->m_TieLines[k];
    // The paired flag marks the layer being added, so a flagged middle loop means that the pair is
    // the upper one: points (O, I, lower). Otherwise they are (upper, O, I).
    const bool upperPair = L1->m_bPaired != 0;
    GkContourLoop *O, *I;
    unsigned long b, c;
    if (upperPair) {
        O = L0;
        b = tie->GetAt(0).m_lIndex;
        I = L1;
        c = tie->GetAt(1).m_lIndex;
        for (unsigned long k = 0; k < L1->m_TieLines.GetSize() && !partner; ++k)
            if (L1->m_TieLines[k] != tie && L1->m_TieLines[k]->IsConnectingInnerAndOuterLoops())
                partner = L1->m_TieLines[k];
    } else {
        O = L1;
        b = tie->GetAt(1).m_lIndex;
        I = L2;
        c = tie->GetAt(2).m_lIndex;
    }
    // Without a partner both ends of each run coincide, which CombineInnerOuterLoops takes as a
    // single bridge.
    unsigned long e = b, f = c;
    long status;
    if (partner) {
        if ((status = partner->FindDividingIndex(O, e)) != 1000 || (status = partner->FindDividingIndex(I, f)) != 1000) {
            GK_CONTOUR_REPORT(status);
            return status;
        }
        const unsigned long n = O->GetNumVerts();
        // Makes the joined loop take the longer way round the outer loop. With n = 12, b = 2 and e
        // = 5 the run is 3 steps, less than 6, so the ends are swapped and it goes from 5 round to
        // 2 in 9 steps. The inner ends and the tie must be swapped too, because the skinning has
        // to start at the tie that belongs to b.
        if ((b < e && e - b < n / 2) || (e < b && b - e > n / 2)) {
            std::swap(b, e);
            std::swap(c, f);
            tie = partner;
        }
    }
    GkContourLoop* joined = nullptr;
    GkContourLoop* remaining = nullptr;
    if ((status = O->CombineInnerOuterLoops(b, e, I, c, f, joined, remaining)) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    std::unique_ptr<GkContourLoop> joinedGuard(joined), remainingGuard(remaining);
    // The joined loop borrows the tie line: its owner keeps and deletes it.
    joined->m_TieLines.Add(tie);
    if (upperPair) {
        tie->RemoveAt(0, 1);
        (*tie)[0] = GkContourCoord(joined, joined->GetNumVerts() - 1);
    } else {
        tie->RemoveAt(2, 1);
        (*tie)[1] = GkContourCoord(joined, 0);
    }
    status = JoinTwoSingleLoops(shell, tie);
    // Must happen before any return from here on: the guard destroys the joined loop, whose
    // destructor would otherwise delete the borrowed tie.
    joined->m_TieLines.ReSet();
    if (status != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    if (remaining && remaining->GetNumVerts() > 2) {
        const int reverse = upperPair ? m_bBuildingUpwards == 1 : m_bBuildingUpwards == 0;
        if ((status = my_cap(this, shell, remaining, reverse)) != 1000)
            return status;
    }
    // The pair serves as the lower layer in the next pass, where a flag still set would make it
    // look like an upper pair.
    O->m_bPaired = 0;
    I->m_bPaired = 0;
    return 1000;
}

// Closes the gap between two neighbouring layers. Lower loops that no tie reaches end here and are
// capped, upper loops without ties begin here and are capped the other way round, and the rest are
// skinned tie by tie. Either list may be empty, which is how the first and the last layer get
// their caps.
long GkPolyContour::JoinWithNextContourLine(GkPolyShell* shell, GkTA<GkContourLoop*>& lower,
                                            GkTA<GkContourLoop*>& upper)
{
    long status;
    for (unsigned long k = 0; k < lower.GetSize(); ++k)
        if (!lower[k]->m_ArrivingTieLines.GetSize() &&
            (status = my_cap(this, shell, lower[k], m_bBuildingUpwards == 0)) != 1000)
            return status;
    // Split-off halves stay alive until the whole pass is over, since later ties of the same layer
    // may already point to them.
    std::vector<std::unique_ptr<GkContourLoop>> temporaries;
    for (unsigned long u = 0; u < upper.GetSize(); ++u) {
        GkContourLoop* U = upper[u];
        if (!U->GetNumTieLines()) {
            if ((status = my_cap(this, shell, U, m_bBuildingUpwards == 1)) != 1000)
                return status;
            continue;
        }
        // A working copy of the list, because a split moves tie lines out of the loop while they
        // are being processed.
        GkTA<GkTieLine*> ties(U->m_TieLines);
        bool merged = false, innerOuterDone = false;
        GkTA<GkPolyVertex*> whole(0, nullptr, 0);
        for (unsigned long k = 0; k < ties.GetSize(); ++k) {
            GkTieLine* tie = ties[k];
            if (tie->GetSize() == 2) {
                // The count is taken afresh, so ties that a split has moved away no longer matter.
                // A two-point tie is skinned here only when no more than one tie is left on an
                // unpaired loop.
                if (U->GetNumTieLines() <= 1 && !U->m_bPaired && (status = JoinTwoSingleLoops(shell, tie)) != 1000) {
                    GK_CONTOUR_REPORT(status);
                    return status;
                }
            } else if (tie->GetSize() == 3 && !tie->IsConnectingInnerAndOuterLoops()) {
                GkContourLoop* owner = tie->GetAt(0).m_pLoop;
                GkContourLoop *lowerPart = nullptr, *upperPart = nullptr;
                status = SplitAndJoinLoops(shell, tie, lowerPart, upperPart);
                // Both halves are taken over before the status is looked at, so an early return
                // releases them too.
                if (lowerPart)
                    temporaries.emplace_back(lowerPart);
                if (upperPart)
                    temporaries.emplace_back(upperPart);
                if (status != 1000) {
                    GK_CONTOUR_REPORT(status);
                    return status;
                }
                // Only the first split of this loop can be undone slot by slot; after a second
                // one, the first half alone would no longer fill the gaps.
                if (upperPart && owner == U && !merged) {
                    merged = true;
                    if ((status = my_combine_vertices(U, upperPart, whole)) != 1000)
                        return status;
                }
            } else if (tie->GetSize() == 3 && !innerOuterDone) {
                innerOuterDone = true;
                if ((status = JoinSingleWithInnerOuterLoops(shell, tie)) != 1000) {
                    GK_CONTOUR_REPORT(status);
                    return status;
                }
            }
        }
        // This loop becomes the lower one in the next pass, and ties of the next layer look up
        // their points in it, so the vertices lost by splitting are put back in their original
        // slots.
        if (merged) {
            U->m_Vertices.ReSet();
            for (unsigned long i = 0; i < whole.GetSize(); ++i)
                U->AddNewVertex(whole[i]);
        }
    }
    return 1000;
}

namespace {

// Needs at least one vertex, because the box is started from the first.
GkExtent3d my_box(const GkTA<GkPolyVertex*>& vertices)
{
    GkExtent3d box(vertices[0]->GetPoint());
    for (unsigned long i = 1; i < vertices.GetSize(); ++i)
        box.AddPoint3d(vertices[i]->GetPoint());
    return box;
}

// Boxes that only touch count as meeting.
bool my_boxes_meet(const GkExtent3d& a, const GkExtent3d& b)
{
    const GkVector3d a0 = a.GetMin(), a1 = a.GetMax(), b0 = b.GetMin(), b1 = b.GetMax();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

} // namespace

// Divides the single contour S between two contours P and Q of another layer. If S, moved into the
// layer of P, misses the box of one of them, all of it goes to the other and divided stays 0.
// Otherwise it is cut by a plane placed as the gap between P and Q suggests, and each part goes to
// the contour on its side. None of the three may be empty.
long GkPolyContour::SplitSingleToDoubleContours(GkVector3d& D, GkTA<GkPolyVertex*>& S, GkTA<GkPolyVertex*>& P,
                                                GkTA<GkPolyVertex*>& Q, GkTA<GkPolyVertex*>& facingP,
                                                GkTA<GkPolyVertex*>& facingQ, int& divided)
{
    divided = 0;
    facingP.ReSet();
    facingQ.ReSet();
    if (!S.GetSize() || !P.GetSize() || !Q.GetSize()) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    GkTA<GkPolyVertex*> closed(S);
    // The first vertex is repeated so that the edge from the last vertex back to the start is
    // tested like the others.
    closed.Add(S[0]);
    const unsigned long n = S.GetSize();
    const GkExtent3d boxP = my_box(P), boxQ = my_box(Q);
    unsigned long p = 0, q = 0;
    double nearest = -1.0;
    // Finds the closest pair of vertices between P and Q; the negative start value means that no
    // pair has been measured yet.
    for (unsigned long i = 0; i < P.GetSize(); ++i)
        for (unsigned long k = 0; k < Q.GetSize(); ++k) {
            const double d = (P[i]->GetPoint() - Q[k]->GetPoint()).LengthSquared();
            if (nearest < 0 || d < nearest) {
                nearest = d;
                p = i;
                q = k;
            }
        }
    const GkExtent3d boxS = my_box(S);
    GkVector3d low = boxS.GetMin(), high = boxS.GetMax();
    // Gives the box of S the extent of P along the stacking axis, so the overlap test compares
    // just the sideways positions. For D = (0, 0, 1) the z range is replaced; with several nonzero
    // components z goes before y, and y before x.
    if (D.z != 0) {
        low.z = boxP.GetMin().z;
        high.z = boxP.GetMax().z;
    } else if (D.y != 0) {
        low.y = boxP.GetMin().y;
        high.y = boxP.GetMax().y;
    } else if (D.x != 0) {
        low.x = boxP.GetMin().x;
        high.x = boxP.GetMax().x;
    }
    GkExtent3d shifted(low);
    shifted.AddPoint3d(high);
    if (!my_boxes_meet(shifted, boxP)) {
        facingQ = S;
        return 1000;
    }
    if (!my_boxes_meet(shifted, boxQ)) {
        facingP = S;
        return 1000;
    }
    const GkVector3d M = (P[p]->GetPoint() + Q[q]->GetPoint()) / 2.0;
    GkExtent3d both = boxP;
    both.AddPoint3d(boxQ.GetMin());
    both.AddPoint3d(boxQ.GetMax());
    GkVector3d relative;
    long status = both.Invert(M, relative);
    if (status != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    // The middle of the gap is expressed as a fraction of the box around P and Q and carried over
    // to the box of S. A gap 40 percent along the one is thus cut 40 percent along the other, even
    // if the sizes differ.
    const GkVector3d O = boxS.Evaluate(relative.x, relative.y, relative.z);
    GkVector3d T = P[p]->GetPoint() - Q[q]->GetPoint();
    if ((status = T.Unitize()) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    const unsigned long w = n / 5 > 1 ? n / 5 : 1;
    unsigned long c1 = kNoIndex, c2 = kNoIndex;
    for (unsigned long k = 0; k < n; ++k) {
        // Signed distances of the edge's ends from the cutting plane through O. A clearly positive
        // product means both lie on the same side, so the edge does not cross.
        const double h = (closed[k]->GetPoint() - O).Dot(T);
        const double h1 = (closed[k + 1]->GetPoint() - O).Dot(T);
        if (h * h1 > 1e-12)
            continue;
        // The cut goes through an existing vertex, the nearer one: with h = 0.2 and h1 = -0.1 that
        // is k + 1. The modulo turns the repeated end vertex back into slot 0.
        const unsigned long at = (std::fabs(h1) < std::fabs(h) ? k + 1 : k) % n;
        if (c1 == kNoIndex) {
            c1 = at;
        } else if (c2 == kNoIndex) {
            c2 = at;
        } else if (at >= c1 && at - c1 < w) {
            c2 = at;
            break;
        }
    }
    if (c1 == kNoIndex || c2 == kNoIndex) {
        GK_CONTOUR_REPORT(1001);
        return 1001;
    }
    // A crossing on the closing edge can give slot 0 after a larger slot, and the ranges below
    // need c1 first.
    if (c2 < c1)
        std::swap(c1, c2);
    // Both parts include the two cut vertices. With n = 8, c1 = 2 and c2 = 5, the first gets 0, 1,
    // 2, 5, 6, 7 and the second 2, 3, 4, 5.
    GkTA<GkPolyVertex*> part1(0, nullptr, 0), part2(0, nullptr, 0);
    for (unsigned long k = 0; k <= c1; ++k)
        part1.Add(S[k]);
    for (unsigned long k = c2; k < n; ++k)
        part1.Add(S[k]);
    for (unsigned long k = c1; k <= c2; ++k)
        part2.Add(S[k]);
    auto mean = [](const GkTA<GkPolyVertex*>& list) {
        GkVector3d sum(0, 0, 0);
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            sum = sum + list[i]->GetPoint();
        return sum / (double)list.GetSize();
    };
    GkVector3d u1 = mean(part1) - O, u2 = mean(Q) - M;
    if ((status = u1.Unitize()) != 1000 || (status = u2.Unitize()) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    const double s1 = u1.Dot(T), s2 = u2.Dot(T);
    // Opposite signs mean that the first part and Q lie on different sides of the cut, so the
    // first part faces P.
    if (s1 * s2 < 0) {
        facingP = part1;
        facingQ = part2;
    } else {
        facingP = part2;
        facingQ = part1;
    }
    divided = 1;
    return 1000;
}

// ---- the contour file ------------------------------------------------------------------

namespace {

struct ContourTie {
    std::vector<GkVector3d> points;
};

// The tie lines stay empty for loops of the first layer, which has nothing below it.
struct ContourLoopData {
    std::vector<GkVector3d> points;
    std::vector<ContourTie> ties;
};

struct ContourLayer {
    std::vector<ContourLoopData> loops;
};

// The announced number is kept as read, so it may be larger than the number of layers stored.
struct ContourFile {
    long announced = 0;
    GkVector3d stacking;
    std::vector<ContourLayer> layers;
};

// Line by line through a 256-character buffer: a longer line, or the end
// of the file where a line is due, makes the file unreadable (1001).
class ContourLines {
public:
    explicit ContourLines(std::FILE* file) : m_pFile(file) {}

    long Next()
    {
        if (!std::fgets(m_Buffer, sizeof m_Buffer, m_pFile))
            return 1001;
        const size_t length = std::strlen(m_Buffer);
        // A full buffer without a newline means that the line was cut off. At most 254 characters
        // plus the newline fit; going on would read the rest as a line of its own and shift
        // everything after it.
        if (length == sizeof m_Buffer - 1 && m_Buffer[length - 1] != '\n' && !std::feof(m_pFile))
            return 1001;
        return 1000;
    }
    long Count(long& count)
    {
        long status = Next();
        if (status != 1000)
            return status;
        // Negative counts are refused here, so the loops that use a count need no check of their
        // own.
        return std::sscanf(m_Buffer, "%ld", &count) == 1 && count >= 0 ? 1000 : 1001;
    }
    long Point(GkVector3d& point)
    {
        long status = Next();
        if (status != 1000)
            return status;
        // Three converted numbers are required. The trailing comma may be missing, since it comes
        // after the last conversion and does not affect the result.
        return std::sscanf(m_Buffer, "%lf,%lf,%lf,", &point.x, &point.y, &point.z) == 3 ? 1000 : 1001;
    }
    long Points(long count, std::vector<GkVector3d>& points)
    {
        for (long k = 0; k < count; ++k) {
            GkVector3d point;
            long status = Point(point);
            if (status != 1000)
                return status;
            points.push_back(point);
        }
        return 1000;
    }
    const char* Text() const { return m_Buffer; }

private:
    std::FILE* m_pFile;
    char m_Buffer[256];
};

// Layout as read: two lines that are skipped, the number of layers, the stacking vector, and then
// the layers. A layer has a line with one number, the number of loops, and for each loop a count
// and its points. From the second layer on, each loop is followed by the number of its tie lines,
// each again a count and points.
long my_read_contour_file(const char* name, ContourFile& data)
{
    std::FILE* file = name ? std::fopen(name, "r") : nullptr;
    if (!file)
        return 1007;
    // Closes the file on every way out of the function.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    ContourLines lines(file);
    long status;
    if ((status = lines.Next()) != 1000 || (status = lines.Next()) != 1000 ||
        (status = lines.Count(data.announced)) != 1000 || (status = lines.Point(data.stacking)) != 1000)
        return status;
    for (long L = 0; L < data.announced && L < kMaxContourLayers; ++L) {
        ContourLayer layer;
        double value = 0.0;
        long loops = 0;
        if ((status = lines.Next()) != 1000)
            return status;
        // The number must be present and readable, but its value is not used; the positions come
        // from the points themselves.
        if (std::sscanf(lines.Text(), "%lf", &value) != 1 || (status = lines.Count(loops)) != 1000)
            return 1001;
        for (long k = 0; k < loops; ++k) {
            ContourLoopData loop;
            long count = 0;
            if ((status = lines.Count(count)) != 1000 || (status = lines.Points(count, loop.points)) != 1000)
                return status;
            if (L > 0) {
                long ties = 0;
                if ((status = lines.Count(ties)) != 1000)
                    return status;
                for (long t = 0; t < ties; ++t) {
                    ContourTie tie;
                    if ((status = lines.Count(count)) != 1000 || (status = lines.Points(count, tie.points)) != 1000)
                        return status;
                    loop.ties.push_back(std::move(tie));
                }
            }
            layer.loops.push_back(std::move(loop));
        }
        data.layers.push_back(std::move(layer));
    }
    return 1000;
}

// Whether the layers run along the stacking vector, from the first points
// of the first two layers, and the distance under which points merge.
long my_is_building_model_upwards(const ContourFile& data, double& distance, int& upwards)
{
    upwards = 0;
    distance = 0.0;
    if (data.layers.size() < 2 || data.layers[0].loops.empty() || data.layers[1].loops.empty() ||
        data.layers[0].loops[0].points.empty() || data.layers[1].loops[0].points.empty())
        return 1001;
    GkVector3d V = data.layers[1].loops[0].points[0] - data.layers[0].loops[0].points[0];
    GkVector3d S = data.stacking;
    if (V.Unitize() != 1000 || S.Unitize() != 1000)
        return 1001;
    const double u = S.Dot(V);
    upwards = u > 0 ? 1 : 0;
    distance = std::fabs(0.001 * u);
    return 1000;
}

// The sewing of the whole-model operations lands with them; until then the
// faces of a contour, which share their vertices, are glued pairwise: each
// open edge to the open edge running back between the same two vertices.
long my_glue_shared_edges(GkPolyBrep* brep)
{
    GkTA<GkPolyEdge*> open(0, nullptr, 0);
    brep->GetLaminaPolyEdges(open);
    for (unsigned long i = 0; i < open.GetSize(); ++i) {
        GkPolyEdge* e = open[i];
        // The list was made before any gluing, so an edge may meanwhile have been glued as the
        // partner of an earlier one.
        if (!e->IsLamina())
            continue;
        GkPolyVertex* end = e->GetEndVertex();
        GkPolyEdge* first = end ? end->GetFirstPolyEdge() : nullptr;
        // Walks the ring of edges at the end vertex and stops at the first open edge leading back
        // to the start of e. Returning to the first edge ends the search without a match.
        for (GkPolyEdge* x = first; x;) {
            if (x != e && x->IsLamina() && x->GetEndVertex() == e->GetStartVertex()) {
                brep->GlueSimple(e, x);
                break;
            }
            x = x->GetNextEdgeAtV();
            if (x == first)
                break;
        }
    }
    return 1000;
}

} // namespace

// Builds the model from a file in one pass over the layers. Each layer's loops and ties are
// created, then joined to the previous layer at once, and open edges are glued at the end. Faces
// are added as it goes, so a failure halfway leaves those already made in the model.
long GkPolyContour::ReadFromContourFile(const GkContext&, const char* name)
{
    ContourFile data;
    long status = my_read_contour_file(name, data);
    if (status != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    double merge = 0.0;
    int upwards = 0;
    if ((status = my_is_building_model_upwards(data, merge, upwards)) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    // Set before any joining, because the skinning, splitting and capping below read both members.
    m_bBuildingUpwards = upwards;
    m_sStackingVector = data.stacking;

    GkPolyRegion* region = new (this) GkPolyRegion(this);
    GkPolyShell* shell = region ? new (this) GkPolyShell(region) : nullptr;
    if (!shell) {
        GK_CONTOUR_REPORT(1006);
        return 1006;
    }
    // Every loop of the read, released with the read.
    std::vector<std::unique_ptr<GkContourLoop>> all;
    GkTA<GkContourLoop*> previous(0, nullptr, 0), current(0, nullptr, 0);
    const double tol = GetTolerance();
    for (size_t L = 0; L < data.layers.size(); ++L) {
        for (const ContourLoopData& source : data.layers[L].loops) {
            GkContourLoop* loop = new GkContourLoop;
            all.emplace_back(loop);
            const size_t k = source.points.size();
            GkVector3d kept;
            for (size_t m = 0; m < k; ++m) {
                const GkVector3d& p = source.points[m];
                // Points closer than the merge distance to the last kept one are dropped. The
                // comparison is with the kept point and not the preceding one, so a slow drift of
                // tiny steps still yields a vertex in time.
                if (m > 0 && loop->GetNumVerts() && (p - kept).Length() < merge)
                    continue;
                // A file may close a loop by repeating its first point; that last point is
                // dropped, since loops close implicitly.
                if (m + 1 == k && m > 0 && loop->GetNumVerts() &&
                    (p - loop->m_Vertices[0]->GetPoint()).Length() < merge)
                    continue;
                GkPolyVertex* v = new (this) GkPolyVertex(p, tol);
                if (!v) {
                    GK_CONTOUR_REPORT(1006);
                    return 1006;
                }
                AddVertex(v);
                loop->AddNewVertex(v);
                kept = p;
            }
            // Added before its ties are resolved, because their first point is looked up among the
            // current loops. A tie can therefore refer just to loops already read from this layer,
            // and in an inner and outer pair it has to stand with the later one.
            current.Add(loop);
            for (const ContourTie& sourceTie : source.ties) {
                GkTieLine* tie = new GkTieLine;
                bool special = false;
                const size_t c = sourceTie.points.size();
                bool ok = true;
                for (size_t m = 0; m < c && ok; ++m) {
                    GkVector3d p = sourceTie.points[m];
                    GkContourLoop* found = nullptr;
                    unsigned long index = kNoIndex;
                    // The last point of a tie is never looked up in the current layer, nor the
                    // first in the previous one, so a valid tie starts in the new layer and ends
                    // in the old. The points must coincide with kept vertices.
                    if (m + 1 < c && GkContourLoop::FindPointInLoops(p, current, found, index)) {
                        tie->Add(GkContourCoord(found, index));
                        // A middle point on another loop of the same layer makes the two an inner
                        // and outer pair.
                        if (c == 3 && m == 1 && found != loop) {
                            found->m_bPaired = 1;
                            loop->m_bPaired = 1;
                            special = true;
                        }
                    } else if (m > 0 && GkContourLoop::FindPointInLoops(p, previous, found, index)) {
                        unsigned long at = 0;
                        // A tie with two points on the same lower loop is listed there once; Split
                        // counts both ends from that one entry.
                        if (!found->m_ArrivingTieLines.FindElement(tie, at))
                            found->m_ArrivingTieLines.Add(tie);
                        if (m == 2 && tie->GetAt(1).m_pLoop != found)
                            special = true;
                        tie->Add(GkContourCoord(found, index));
                    } else {
                        ok = false;
                    }
                }
                // Two-point ties and ties that split a lower loop go to the front, while those
                // that split an upper loop or join a pair go to the end, so these are handled
                // last. The tie is stored before the failure check, so the loop deletes it even
                // when the read is given up.
                if (special)
                    loop->m_TieLines.Add(tie);
                else
                    loop->m_TieLines.InsertAt(0, tie, 1);
                if (!ok) {
                    GK_CONTOUR_REPORT(1001);
                    return 1001;
                }
            }
        }
        // For the first layer the previous list is empty, and its loops, having no ties, receive
        // their caps.
        if ((status = JoinWithNextContourLine(shell, previous, current)) != 1000) {
            GK_CONTOUR_REPORT(status);
            return status;
        }
        previous = current;
        current.ReSet();
    }
    // With nothing above, no tie can arrive at the last layer, so this call caps its loops.
    if ((status = JoinWithNextContourLine(shell, previous, current)) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    // Runs last, when the faces on both sides of a shared edge exist.
    if ((status = my_glue_shared_edges(this)) != 1000) {
        GK_CONTOUR_REPORT(status);
        return status;
    }
    return 1000;
}
