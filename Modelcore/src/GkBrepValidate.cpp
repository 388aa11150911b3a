// Whole-B-rep passes that measure the geometry against the topology (and raise
// tolerances to make them agree) and check every link of the structure.

#include "GkBrep.h"
#include "GkBSplineCurve.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Hands the status back unchanged, so GKBREP_FAIL can report and return in one expression. Many
// checks share the same status value; the line number taken where the macro is used is what tells
// their reports apart.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)
// A finding that is reported but does not end the validation.
#define GKBREP_NOTE(status) (void)my_report((status), __LINE__)

// Reports under the fixed code 1023 and returns nothing, so a warning never changes the status its
// caller returns.
void my_warn(char const* text, int line)
{
    gkos_ErrorMessage(1023L, "GkBrep", (unsigned long)line, text);
}

// Ring walks stop after this many steps whatever the links say: a broken ring
// must end the validation, not hang it.
unsigned long const kMaxRingSteps = 100000000ul;

// Tests that the inner box lies inside the outer one on all four sides, edges included. NaN in a
// compared bound makes its comparison false, so such a box counts as outside.
int my_domain_within(GkExtent2d const& inner, GkExtent2d const& outer)
{
    // The slack is absolute and not scaled to the domain: with an outer range of 0 to 1, an inner
    // maximum of 1 + 5e-13 passes and 1 + 5e-12 does not.
    double const slack = 1e-12;
    GkVector2d const a = inner.GetMin();
    GkVector2d const b = inner.GetMax();
    GkVector2d const lo = outer.GetMin();
    GkVector2d const hi = outer.GetMax();
    return a.x >= lo.x - slack && a.y >= lo.y - slack && b.x <= hi.x + slack && b.y <= hi.y + slack;
}

// Gives the vertex an edgeuse starts from. A null use, or one without a vertexuse, gives null, so
// callers can pass a mate unchecked and test only the result.
GkVertex* my_vertex(GkEdgeuse const* use)
{
    GkVertexuse* start = use ? use->GetVertexuse() : nullptr;
    return start ? start->GetVertex() : nullptr;
}

} // namespace

namespace {

// endsMeasured says that the edge's own geometry check has just passed: it
// found the far vertex from this same start and measured both ends by the
// same distances, so the far vertex is not looked up nor the ends measured.
long my_edge_geometry(GkEdge* edge, int endsMeasured)
{
    // Checks that the edge has its curve and vertices, that the curve has an owner, that the curve
    // ends lie within the vertex tolerances, and that the interval fits the curve. The first
    // failure ends it.
    if (!edge)
        GKBREP_FAIL(1006);
    GkEdgeuse* use = edge->GetPrimaryEdgeuse();
    // The curve is measured from its interval minimum, so the start vertex must come from the use
    // of orientation 1. When the primary use has orientation 2, its mate supplies that vertex.
    if (use && use->GetOrientation() == 2)
        use = use->GetMate();
    GkVertex* start = my_vertex(use);
    // With endsMeasured set, end simply repeats start so that the null test below still works. A
    // missing start leaves end null in both cases.
    GkVertex* end = start && !endsMeasured ? edge->GetOtherVertex(start) : start;
    GkCurve* curve = edge->GetCurve();
    if (!use || !start || !end || !curve)
        GKBREP_FAIL(1006);
    if (!curve->GetOwner())
        GKBREP_FAIL(1001);
    GkExtent1d const interval = edge->GetInterval();
    if (!endsMeasured) {
        GkVector3d ps;
        GkVector3d pe;
        long status = curve->EvaluatePoint(interval.m_dMin, ps);
        // The second end is evaluated only if the first succeeded, so status holds the first
        // error.
        if (status == 1000)
            status = curve->EvaluatePoint(interval.m_dMax, pe);
        if (status != 1000)
            GKBREP_FAIL(status);
        // Each end is held to the full tolerance of its own vertex. A distance equal to the
        // tolerance passes.
        if ((ps - start->GetPoint()).Length() > start->GetTolerance())
            GKBREP_FAIL(1001);
        if ((pe - end->GetPoint()).Length() > end->GetTolerance())
            GKBREP_FAIL(1001);
    }
    GkExtent1d const natural = curve->GetNaturalInterval();
    // This comparison has no slack: an interval that passes the natural one by the smallest amount
    // fails.
    if (interval.m_dMin < natural.m_dMin || interval.m_dMax > natural.m_dMax)
        GKBREP_FAIL(1001);
    return 1000;
}

} // namespace

long my_check_edge_geometry(GkEdge* edge) { return my_edge_geometry(edge, 0); }

namespace {

// The surface points the check of one loop's first side has evaluated. The
// loop's two sides walk the same trim curves (an edgeuse and its mate share
// one) from opposite ends, so where the curves meet end to end exactly the
// second side asks the face's surface at the points the first side asked:
// those are not evaluated again. Only successes are kept, and only the first
// few.
struct my_loop_evaluations {
    static constexpr unsigned kMost = 16;
    // Parameters are told apart by their bits.
    static uint64_t Bits(double x)
    {
        // Copying the bytes is the defined way to read a double's bits. Compared this way 0.0 and
        // -0.0 differ, which costs only one more evaluation, while a match means exactly the same
        // parameters.
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }
    // The surface pointer is part of the key, since equal parameters on another surface give
    // another point.
    struct SurfacePoint {
        GkSurface const* surface;
        uint64_t u, v;
        GkVector3d point;
    };
    // The entries are not initialised; only those below pointCount may be read.
    SurfacePoint points[kMost];
    unsigned pointCount = 0;
    bool second = false; // the first side keeps, the second looks up
    // Must run before each loop, so that its first side stores afresh. It must not run between the
    // two sides, or the second would find nothing to look up.
    void Reset()
    {
        pointCount = 0;
        second = false;
    }
};

// Evaluates a surface point, storing it on the first side of a loop and looking it up on the
// second. A null kept means plain evaluation, as in the check of a single edgeuse.
long my_surface_point(GkSurface* surface, GkVector2d const& uv, GkVector3d& point, my_loop_evaluations* kept)
{
    if (!kept)
        return surface->EvaluatePoint(uv, point);
    uint64_t const u = my_loop_evaluations::Bits(uv.x);
    uint64_t const v = my_loop_evaluations::Bits(uv.y);
    if (kept->second) {
        // A linear scan is enough for at most 16 entries. A miss falls through to a normal
        // evaluation and is not stored, so the second side never changes the list.
        for (unsigned i = 0; i < kept->pointCount; ++i)
            if (kept->points[i].u == u && kept->points[i].v == v && kept->points[i].surface == surface) {
                point = kept->points[i].point;
                return 1000;
            }
        return surface->EvaluatePoint(uv, point);
    }
    long const status = surface->EvaluatePoint(uv, point);
    // Once 16 points are held, further ones are evaluated but not kept. A failed evaluation is not
    // kept either, so the second side asks again and gets its own status.
    if (status == 1000 && kept->pointCount < my_loop_evaluations::kMost)
        kept->points[kept->pointCount++] = {surface, u, v, point};
    return status;
}

// What the walk round one side of a loop has found so far: the face of the
// side's loopuse once a use of it has led there, and the use checked last
// with its trim curve and that curve's interval. The next use of the walk
// has the last one for its clockwise neighbour and measures it again at its
// other end; nothing in the walk edits a trim curve or the face.
struct my_side_walk {
    GkLoopuse const* loopuse = nullptr;
    // These stay null until a use whose loopuse is this side has been resolved. A non-null face
    // means that surface and limit are valid too.
    GkFace* face = nullptr; // with surface, once found through loopuse
    GkSurface* surface = nullptr;
    GkVector2d limit;
    GkEdgeuse const* last = nullptr;
    GkBSplineCurve const* lastTrim = nullptr;
    GkExtent1d lastRange;
    // Called for each side before its first use. The face is forgotten as well, because it was
    // reached through the previous side's loopuse.
    void Start(GkLoopuse const* side)
    {
        // The members limit and lastRange are not cleared: they are read only when face or
        // lastTrim is set, and both are null from here on.
        loopuse = side;
        face = nullptr;
        surface = nullptr;
        last = nullptr;
        lastTrim = nullptr;
    }
};

// Checks the start of one use's trim curve twice: against the end of its clockwise neighbour's
// curve in UV, and against the start vertex in space. Poor agreement only warns; missing links and
// failed evaluations return an error.
long my_edgeuse_geometry(GkEdgeuse* use, my_loop_evaluations* kept, my_side_walk* walk = nullptr)
{
    if (!use)
        GKBREP_FAIL(1006);
    GkBSplineCurve* trim = use->GetUVTrimCurve();
    // A use without a trim curve passes, but it is still recorded as the last one. The next use
    // then sees a null lastTrim and skips the gap comparison without asking this use again.
    if (!trim) {
        if (walk) {
            walk->last = use;
            walk->lastTrim = nullptr;
        }
        return 1000;
    }
    GkFace* face = nullptr;
    GkSurface* surface = nullptr;
    GkVector2d limit;
    // The stored face is used only if this use names the walk's loopuse as its user. That has to
    // be tested here, because the ring walk in ValidatePointers checks it only after this call.
    if (walk && walk->face && use->GetUserKind() == 16004 && use->GetUser() == walk->loopuse) {
        face = walk->face;
        surface = walk->surface;
        limit = walk->limit;
    } else {
        GkLoopuse* loopuse = use->GetLoopuse();
        GkFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
        face = faceuse ? faceuse->GetFace() : nullptr;
        surface = face ? face->GetSurface() : nullptr;
        if (!surface)
            GKBREP_FAIL(1006);
        // A tenth of the face's UV size in each direction: a domain of 1 by 2 gives (0.1, 0.2). It
        // bounds what the gap test below regards as a gap.
        limit = (1.0 / 10.0) * face->GetUVDomain().GetSize();
        // Stored once per side, and only when the use really belongs to the side being walked, so
        // a stray use cannot put a wrong face into the walk.
        if (walk && loopuse == walk->loopuse && !walk->face) {
            walk->face = face;
            walk->surface = surface;
            walk->limit = limit;
        }
    }
    GkVertex* vertex = my_vertex(use);
    if (!vertex)
        GKBREP_FAIL(1006);
    GkExtent1d const range = trim->GetNaturalInterval();
    GkVector3d a;
    // Parameter 0 is the start in the direction of the use, the end that belongs to its start
    // vertex.
    long status = gkeu_NormalizedUVPoint(*use, *trim, range, 0.0, a);
    if (status != 1000)
        GKBREP_FAIL(status);
    GkEdgeuse* before = use->GetCWEdgeuse();
    GkBSplineCurve const* beforeTrim = nullptr;
    GkExtent1d beforeRange;
    // The neighbour's curve and interval are reused only if it is the very use checked last. The
    // first use of a ring has no predecessor in the walk, so its neighbour is asked directly.
    if (walk && walk->last && before == walk->last) {
        beforeTrim = walk->lastTrim;
        beforeRange = walk->lastRange;
    } else if (before) {
        beforeTrim = before->GetUVTrimCurve();
        if (beforeTrim)
            beforeRange = beforeTrim->GetNaturalInterval();
    }
    // A neighbour without a trim curve of its own pair has nothing to compare.
    if (beforeTrim) {
        GkVector3d b;
        // Parameter 1 is the far end of the neighbour, where this use should begin.
        status = gkeu_NormalizedUVPoint(*before, *beforeTrim, beforeRange, 1.0, b);
        if (status != 1000)
            GKBREP_FAIL(status);
        double const du = std::fabs(a.x - b.x);
        double const dv = std::fabs(a.y - b.y);
        double const largest = std::fmax(std::fabs(a.x), std::fabs(a.y));
        // Filled by IsSingularity and not read here; only the yes or no counts.
        GkSurfParamType direction = 0;
        // The allowed gap grows with the parameters: at (9, 3) it is 1e-4 + 9e-4 = 1e-3. A step
        // that reaches the limit in u or v is not reported, which covers a jump of a full period
        // at the seam of a closed surface. At a singularity differing parameters can mean the same
        // point, so no warning is given there.
        if (du < limit.x && dv < limit.y && std::sqrt(du * du + dv * dv) > 1e-4 + 1e-4 * largest &&
            !surface->IsSingularity(GkVector2d(a.x, a.y), direction))
            my_warn("Possible Gap Problem between UV Trim Curves", __LINE__);
    }
    GkVector3d onSurface;
    status = my_surface_point(surface, GkVector2d(a.x, a.y), onSurface, kept);
    if (status != 1000)
        GKBREP_FAIL(status);
    // Twice the vertex tolerance is allowed here, against once for the ends of the edge curve, and
    // going beyond it is no failure.
    if ((onSurface - vertex->GetPoint()).Length() > 2.0 * vertex->GetTolerance())
        my_warn("Possible Accuracy Problem with UV Trim Curve", __LINE__);
    // Recorded only after this use has been measured, since the neighbour test above still needs
    // the previous one.
    if (walk) {
        walk->last = use;
        walk->lastTrim = trim;
        walk->lastRange = range;
    }
    return 1000;
}

} // namespace

long my_check_edgeuse_geometry(GkEdgeuse* use) { return my_edgeuse_geometry(use, nullptr); }

long GkBrep::ValidateAndUpdateTolerances(int checkOnly, int keepTrims, int& exceeded, double& edgeDeviation,
                                         double& vertexDeviation)
{
    // The results are cleared first, so they are defined even when the pass returns early with an
    // error. By then they cover only the edges measured so far.
    exceeded = 0;
    edgeDeviation = 0.0;
    vertexDeviation = 0.0;
    GkContext const& context = *GetContext();
    // A fresh generation: marks left by an earlier pass must not hide edgeuses.
    NewMark2();
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    GkExtent3d box;
    CalculateBoundingBox(box, 0);
    // The diagonal is the scale for judging whether a deviation is small enough to accept. Without
    // faces it is 0, and the loop below does not run.
    double const diag = faces.GetSize() ? box.GetSize().Length() : 0.0;
    double const tolB = GetTolerance();

    GkTA<GkEdgeuse*> uses(context);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        GkFaceuse* upward = face->GetUpwardFaceuse();
        GkSurface* surface = face->GetSurface();
        if (!upward || !surface)
            GKBREP_FAIL(1006);
        uses.ReSet();
        // Only the upward side is listed. An edge shared by several faces is therefore measured
        // once in each, against that face's surface.
        upward->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* use = uses[i];
            if (use->IsMarked2())
                continue;
            GkEdgeuse* mate = use->GetMate();
            GkEdge* edge = use->GetEdge();
            // Both uses of the pair are marked before any work, so the pair is handled once even
            // if the mate turns up later.
            use->Mark2();
            if (mate)
                mate->Mark2();
            // The mate runs the opposite way, so its start vertex is the far end of this use.
            // Index 0 matches parameter 0 below and index 1 matches parameter 1.
            GkVertex* ends[2] = {my_vertex(use), my_vertex(mate)};
            if (!ends[0] || !ends[1] || !edge || !edge->GetCurve())
                GKBREP_FAIL(1006);
            for (int k = 0; k < 2; ++k) {
                GkVector3d point;
                long status = use->NormalizedEvaluate((double)k, 0, point, nullptr);
                if (status != 1000)
                    GKBREP_FAIL(status);
                double const d = (point - ends[k]->GetPoint()).Length();
                if (d > vertexDeviation)
                    vertexDeviation = d;
                // Half the tolerance is the trigger and twice the distance the new value, so a
                // raised vertex passes next time. With tolerance 1e-3 and d = 6e-4, d exceeds 5e-4
                // and the tolerance becomes 1.2e-3, whose half is again d.
                if (d > ends[k]->GetTolerance() / 2.0) {
                    exceeded = 1;
                    if (!checkOnly) {
                        status = ends[k]->SetTolerance(2.0 * d, 1);
                        if (status != 1000)
                            GKBREP_FAIL(status);
                    }
                }
            }

            GkBSplineCurve* trim = use->GetUVTrimCurve();
            GkBSplineCurve* built = nullptr; // ours until stored
            if (!trim) {
                double deviation = 0.0;
                long status = use->CreateUVTrimCurve(deviation, built, surface);
                // Status 1006 is let through only if a curve came back with it; the null test
                // below catches the other case.
                if (status != 1000 && status != 1006) {
                    delete built;
                    GKBREP_FAIL(status);
                }
                if (!built)
                    GKBREP_FAIL(1006);
                trim = built;
                // The curve is stored only if its deviation is small against the model: with a
                // diagonal of 100, below 0.125. keepTrims alone decides this, whatever checkOnly
                // says. Clearing built passes ownership on and turns the later delete into a
                // no-op.
                if (keepTrims && diag / 200.0 > 4.0 * deviation) {
                    use->SetUVTrimCurve(built, deviation);
                    built = nullptr;
                }
            }
            GkExtent2d const natural = surface->GetNaturalUVDomain();
            GkExtent1d const range = trim->GetNaturalInterval();
            double m = 0.0;
            long status = 1000;
            {
                // Presents the trim curve as a space curve on the surface, to be compared with the
                // edge curve. It is built on *trim, which may be the temporary curve, so its scope
                // has to close before built is deleted.
                GkCrvOnSurf lifted(*trim, *surface, &natural, 0);
                status = edge->GetCurve()->CurveMaxDistanceBetween(edge->GetInterval(), lifted, range.m_dMin,
                                                                   range.m_dMax, 8, nullptr, m);
                // The first result stands only when it is below a thousandth of the B-rep
                // tolerance. Otherwise, and also for NaN, the second call replaces m.
                if (status == 1000 && !(m < tolB / 1000.0))
                    status = edge->GetCurve()->CurveMaxDistanceBetween(edge->GetInterval(), lifted, range.m_dMin,
                                                                       range.m_dMax, 0, nullptr, m);
            }
            // Deleted before the status is tested, so a failed measurement does not leak the
            // curve. From here on trim may dangle and must not be used.
            delete built;
            if (status != 1000)
                GKBREP_FAIL(status);
            if (m > edgeDeviation)
                edgeDeviation = m;
            if (m > edge->GetTolerance() / 2.0) {
                exceeded = 1;
                if (!checkOnly) {
                    // Chooses between raising the tolerance and replacing the trim curve. With a
                    // diagonal of 100 the bound is 0.5: m = 0.05 gives 0.2 and the edge tolerance
                    // becomes 0.1, while m = 0.2 gives 0.8 and the curve is rebuilt instead.
                    if (diag / 200.0 > 4.0 * m) {
                        status = edge->SetTolerance(2.0 * m, 1);
                        if (status != 1000)
                            GKBREP_FAIL(status);
                    } else {
                        use->SetUVTrimCurve(nullptr, 0.0);
                        // If a curve is still returned after clearing this use, it is held by the
                        // mate and is cleared there too, before the new one is built.
                        if (use->GetUVTrimCurve())
                            use->GetMate()->SetUVTrimCurve(nullptr, 0.0);
                        double deviation = 0.0;
                        GkBSplineCurve* again = nullptr;
                        status = use->CreateUVTrimCurve(deviation, again, surface);
                        if (status != 1000) {
                            delete again;
                            GKBREP_FAIL(status);
                        }
                        // The new curve must pass the same size test as a first one and is kept
                        // only with keepTrims. Otherwise it is deleted and the pair is left
                        // without a trim curve.
                        if (again && keepTrims && diag / 200.0 > 4.0 * deviation)
                            use->SetUVTrimCurve(again, deviation);
                        else
                            delete again;
                    }
                }
            }
        }
    }
    return 1000;
}

long GkBrep::ValidatePointers() const
{
    GkContext const* context = GetContext();
    double const tolB = GetTolerance();
    // Written as a negation so that a NaN tolerance fails as well.
    if (!(tolB >= 1e-12))
        GKBREP_FAIL(1001);
    // The lists of the usual B-rep stay on the stack; a larger one outgrows
    // them into the heap.
    GkFace* facesBuffer[32];
    GkTA<GkFace*> faces(32, facesBuffer, 0);
    GetFaces(faces);
    GkLoop* loopsBuffer[8];
    GkTA<GkLoop*> loops(8, loopsBuffer, 0);
    my_loop_evaluations evaluations;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* face = faces[f];
        if (face->GetContext() != context)
            GKBREP_FAIL(1001);
        // With a B-rep tolerance of 1e-6, a face tolerance above 1e-3 ends the validation. For
        // edges and vertices the same excess is only noted.
        if (face->GetTolerance() > 1000.0 * tolB)
            GKBREP_FAIL(1001);
        // Images clamp small tolerances up to the B-rep's: below is only noted.
        if (face->GetTolerance() < 0.99 * tolB)
            GKBREP_NOTE(1001);
        GkSurface* surface = face->GetSurfacePointer();
        if (!surface || !surface->GetOwner())
            GKBREP_FAIL(1001);
        if (!my_domain_within(face->GetUVDomain(), surface->GetNaturalUVDomain()))
            GKBREP_FAIL(1001);
        if (surface->GetContext() != context)
            GKBREP_FAIL(1001);
        GkFaceuse* fu1 = face->GetUpwardFaceuse();
        if (!fu1)
            GKBREP_FAIL(1006);
        if (fu1->GetContext() != context || fu1->GetOrientation() != 1)
            GKBREP_FAIL(1001);
        GkFaceuse* fu2 = fu1->GetOtherFaceuse();
        if (!fu2)
            GKBREP_FAIL(1006);
        if (fu2->GetContext() != context)
            GKBREP_FAIL(1001);
        if (face->GetBrep() != this)
            GKBREP_FAIL(1001);
        // The two faceuses must name this face and each other and have opposite orientations. The
        // second pass over the faces at the end relies on these links being present.
        if (fu1->GetFace() != face || fu2->GetFace() != face || fu2->GetOtherFaceuse() != fu1 ||
            fu1->GetOrientation() == fu2->GetOrientation())
            GKBREP_FAIL(1001);
        GkShell* sh1 = static_cast<GkShell*>(fu1->GetOwner());
        GkShell* sh2 = static_cast<GkShell*>(fu2->GetOwner());
        if (!sh1 || !sh2)
            GKBREP_FAIL(1006);
        if (sh1->GetContext() != context || sh2->GetContext() != context)
            GKBREP_FAIL(1001);
        if (!sh1->IsKindOf(GK_TYPE_SHELL) || !sh2->IsKindOf(GK_TYPE_SHELL) || !sh1->IsFaceuseShell() ||
            !sh2->IsFaceuseShell())
            GKBREP_FAIL(1001);
        loops.ReSet();
        face->GetLoops(loops);
        for (unsigned long j = 0; j < loops.GetSize(); ++j) {
            GkLoop* loop = loops[j];
            GkLoopuse* lu1 = loop->GetLoopuse();
            GkLoopuse* lu2 = lu1 ? lu1->GetOtherLoopuse() : nullptr;
            if (!lu1 || !lu2)
                GKBREP_FAIL(1006);
            if (loop->GetFace() != face)
                GKBREP_FAIL(1001);
            if (loop->GetContext() != context || lu1->GetContext() != context || lu2->GetContext() != context)
                GKBREP_FAIL(1001);
            // The first loop of a face must have orientation 1 on both sides and may not be a
            // single vertex. Later loops must have orientation 2 and may be vertex loops.
            if (j == 0 && (lu1->GetOrientation() != 1 || lu2->GetOrientation() != 1 || lu1->IsVertexLoopuse()))
                GKBREP_FAIL(1001);
            if (j > 0 && (lu1->GetOrientation() != 2 || lu2->GetOrientation() != 2))
                GKBREP_FAIL(1001);
            if (lu1->GetLoop() != loop || lu2->GetLoop() != loop || lu2->GetOtherLoopuse() != lu1)
                GKBREP_FAIL(1001);
            GkLoopuse* sides[2] = {lu1, lu2};
            evaluations.Reset();
            // One walk serves both sides, and Start clears it for each. The kept evaluations are
            // shared by the two sides on purpose.
            my_side_walk walk;
            for (GkLoopuse* lu : sides) {
                // A vertex loopuse has no ring of edgeuses to walk.
                if (lu->IsVertexLoopuse())
                    continue;
                walk.Start(lu);
                GkEdgeuse* first = lu->GetFirstEdgeuse();
                if (!first)
                    GKBREP_FAIL(1006);
                GkEdgeuse* use = first;
                unsigned long steps = 0;
                do {
                    if (use->GetContext() != context)
                        GKBREP_FAIL(1001);
                    long status = my_edgeuse_geometry(use, &evaluations, &walk);
                    if (status != 1000)
                        GKBREP_FAIL(status);
                    if (use->GetUserKind() != 16004 || use->GetUser() != lu)
                        GKBREP_FAIL(1001);
                    GkEdgeuse* next = use->GetCCWEdgeuse();
                    if (!next)
                        GKBREP_FAIL(1006);
                    // The back link is tested at every step. It also stops a ring that rejoins
                    // itself in the middle, because the use reached twice can name only one
                    // clockwise neighbour.
                    if (next->GetCWEdgeuse() != use)
                        GKBREP_FAIL(1001);
                    use = next;
                    if (++steps > kMaxRingSteps)
                        GKBREP_FAIL(1001);
                } while (use != first);
                // Set after the first side that was walked, so the other side looks points up
                // instead of storing them.
                evaluations.second = true;
            }
        }
    }

    GkEdge* edgesBuffer[64];
    GkTA<GkEdge*> edges(64, edgesBuffer, 0);
    GetEdges(edges);
    GkEdgeuse* usesBuffer[16];
    GkTA<GkEdgeuse*> uses(16, usesBuffer, 0);
    // Whether the pairs of some edge's uses disagree in orientation: found
    // while the uses are at hand, reported where the pairs are checked.
    int unpaired = 0;
    // Compares each pair with the first one: orientations 1,2,1,2 agree, while 1,2,2,1 do not,
    // since the third differs from the first. An odd use at the end is ignored here.
    auto const pairsDisagree = [](GkTA<GkEdgeuse*> const& list) {
        for (unsigned long i = 0; i + 1 < list.GetSize(); i += 2)
            if (list[i]->GetOrientation() == list[i + 1]->GetOrientation() ||
                list[i]->GetOrientation() != list[0]->GetOrientation() ||
                list[i + 1]->GetOrientation() != list[1]->GetOrientation())
                return 1;
        return 0;
    };
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkEdge* edge = edges[e];
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        // A missing primary edgeuse is only noted. The remaining checks need it, so just the
        // pairing is examined before going on to the next edge.
        if (!primary) {
            GKBREP_NOTE(1001);
            if (!unpaired) {
                uses.ReSet();
                edge->GetEdgeuses(uses);
                unpaired = pairsDisagree(uses);
            }
            continue;
        }
        if (edge->GetContext() != context)
            GKBREP_FAIL(1001);
        GkVertex* start = edge->GetStartVertex();
        GkVertex* own = my_vertex(primary);
        // The edge's start vertex must be where its orientation 1 use begins: the primary itself,
        // or its mate if the primary has orientation 2. Another orientation value selects 1 and
        // fails.
        if (primary->GetOrientation() == 1 ? start != own
                                           : (primary->GetOrientation() == 2 ? start != my_vertex(primary->GetMate())
                                                                             : 1))
            GKBREP_FAIL(1001);
        // Has to come before my_edge_geometry, which is told that the ends are already measured
        // and skips them.
        long status = edge->ValidateGeometry(0);
        if (status != 1000)
            GKBREP_FAIL(status);
        if (edge->GetTolerance() > 1000.0 * tolB)
            GKBREP_NOTE(1001);
        if (edge->GetTolerance() < 0.99 * tolB)
            GKBREP_NOTE(1001);
        // The start vertex is checked above against the primary edgeuse's
        // orientation (1 or 2), so both checks measure the same ends.
        status = my_edge_geometry(edge, 1);
        if (status != 1000)
            GKBREP_FAIL(status);
        uses.ReSet();
        edge->GetEdgeuses(uses);
        if (!unpaired)
            unpaired = pairsDisagree(uses);
        if (uses.GetSize() % 2)
            GKBREP_FAIL(1001);
        // Starting from the last use makes the alternation test cyclic: 1,2,1,2 begins with
        // previous = 2 and passes, while two equal neighbours fail, also across the end of the
        // list.
        GkOrTy previous = uses.GetSize() ? uses[uses.GetSize() - 1]->GetOrientation() : 0;
        int const wire = edge->IsWire();
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* use = uses[i];
            if (use->GetOrientation() == previous)
                GKBREP_FAIL(1001);
            previous = use->GetOrientation();
            if (use->GetEdge() != edge)
                GKBREP_FAIL(1001);
            // A use held directly by a shell has no loop ring, so the shell is checked instead.
            // All other uses must have clockwise and counterclockwise neighbours that point back.
            if (use->GetUserKind() == 16013) {
                GkShell* shell = static_cast<GkShell*>(use->GetUser());
                if (!shell)
                    GKBREP_FAIL(1006);
                if (shell->IsVertexShell())
                    GKBREP_FAIL(1001);
            } else {
                GkEdgeuse* ccw = use->GetCCWEdgeuse();
                GkEdgeuse* cw = use->GetCWEdgeuse();
                if (!ccw || !cw)
                    GKBREP_FAIL(1006);
                if (ccw->GetCWEdgeuse() != use || cw->GetCCWEdgeuse() != use)
                    GKBREP_FAIL(1001);
            }
            GkVertexuse* start = use->GetVertexuse();
            if (!start)
                GKBREP_FAIL(1006);
            if (start->GetUserKind() != 16005 || start->GetUser() != use)
                GKBREP_FAIL(1001);
            GkEdgeuse* radial = use->GetRadial();
            GkEdgeuse* mate = use->GetMate();
            // Radial and mate links must each lead back to this use in two steps.
            if (!radial || radial->GetRadial() != use || !mate || mate->GetMate() != use)
                GKBREP_FAIL(1001);
            // On a non-wire edge a use and its mate are the two sides of one loop, so both must
            // lead to the same loop and the same face. Wire edges are left out.
            if (!wire) {
                GkLoopuse* a = use->GetLoopuse();
                GkLoopuse* b = mate->GetLoopuse();
                if (!a || !b || a->GetLoop() != b->GetLoop())
                    GKBREP_FAIL(1001);
                GkFaceuse* fa = a->GetFaceuse();
                GkFaceuse* fb = b->GetFaceuse();
                if (!fa || !fb)
                    GKBREP_FAIL(1006);
                if (fa->GetFace() != fb->GetFace())
                    GKBREP_FAIL(1001);
            }
        }
    }

    GkVertex* verticesBuffer[64];
    GkTA<GkVertex*> vertices(64, verticesBuffer, 0);
    GetVertices(vertices);
    GkVertexuse* vusesBuffer[16];
    GkTA<GkVertexuse*> vuses(16, vusesBuffer, 0);
    for (unsigned long v = 0; v < vertices.GetSize(); ++v) {
        GkVertex* vertex = vertices[v];
        if (vertex->GetTolerance() > 1000.0 * tolB)
            GKBREP_NOTE(1001);
        if (vertex->GetTolerance() < 0.99 * tolB)
            GKBREP_NOTE(1001);
        vuses.ReSet();
        vertex->GetVertexuses(vuses);
        for (unsigned long i = 0; i < vuses.GetSize(); ++i) {
            GkVertexuse* use = vuses[i];
            if (use->GetVertex() != vertex)
                GKBREP_FAIL(1001);
            // The user kind decides which type the user pointer is cast to, and that owner must
            // point back to this vertexuse. An unlisted kind fails, so a new kind of owner needs
            // its own case.
            switch (use->GetUserKind()) {
            case 16013: {
                GkShell* shell = static_cast<GkShell*>(use->GetUser());
                if (!shell)
                    GKBREP_FAIL(1006);
                if (!shell->IsVertexShell() || shell->GetList() != use)
                    GKBREP_FAIL(1001);
                break;
            }
            case 16004: {
                GkLoopuse* loopuse = static_cast<GkLoopuse*>(use->GetUser());
                if (!loopuse)
                    GKBREP_FAIL(1006);
                if (!loopuse->IsVertexLoopuse() || loopuse->GetVertexuse() != use)
                    GKBREP_FAIL(1001);
                break;
            }
            case 16005: {
                GkEdgeuse* edgeuse = static_cast<GkEdgeuse*>(use->GetUser());
                if (!edgeuse)
                    GKBREP_FAIL(1006);
                if (edgeuse->GetVertexuse() != use || !edgeuse->GetEdge())
                    GKBREP_FAIL(1001);
                break;
            }
            default:
                GKBREP_FAIL(1001);
            }
        }
    }

    GkRegion* regionsBuffer[8];
    GkTA<GkRegion*> regions(8, regionsBuffer, 0);
    GetRegions(regions);
    GkShell* shellsBuffer[8];
    GkTA<GkShell*> shells(8, shellsBuffer, 0);
    GkFaceuse* faceusesBuffer[16];
    GkTA<GkFaceuse*> faceuses(16, faceusesBuffer, 0);
    for (unsigned long r = 0; r < regions.GetSize(); ++r) {
        shells.ReSet();
        regions[r]->GetShells(shells);
        for (unsigned long s = 0; s < shells.GetSize(); ++s) {
            if (shells[s]->GetRegion() != regions[r])
                GKBREP_FAIL(1001);
            // Only shells made of faceuses have a list to compare; for the others the link to the
            // region is all that is tested here.
            if (!shells[s]->IsFaceuseShell())
                continue;
            faceuses.ReSet();
            shells[s]->GetFaceuses(faceuses);
            for (unsigned long k = 0; k < faceuses.GetSize(); ++k)
                if (faceuses[k]->GetShell() != shells[s])
                    GKBREP_FAIL(1001);
        }
    }

    GkCEdge* compositesBuffer[8];
    GkTA<GkCEdge*> composites(8, compositesBuffer, 0);
    GetCEdges(composites);
    GkEdge* membersBuffer[8];
    GkTA<GkEdge*> members(8, membersBuffer, 0);
    for (unsigned long c = 0; c < composites.GetSize(); ++c) {
        members.ReSet();
        composites[c]->GetEdges(members);
        if (members.GetSize() == 1)
            GKBREP_FAIL(1001);
    }

    // Reported only now, so a failure in the edge, vertex, region or composite checks is returned
    // ahead of it.
    if (unpaired)
        GKBREP_FAIL(1001);

    GkLoopuse* loopusesBuffer[8];
    GkTA<GkLoopuse*> loopuses(8, loopusesBuffer, 0);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        // The links followed without null tests in this pass were tested in the first pass over
        // the same faces.
        GkFaceuse* fu1 = faces[f]->GetUpwardFaceuse();
        GkFaceuse* fu2 = fu1->GetOtherFaceuse();
        GkFaceuse* sides[2] = {fu1, fu2};
        for (GkFaceuse* fu : sides) {
            loopuses.ReSet();
            fu->GetLoopuses(loopuses);
            // The order of the list matters: the first loopuse must have orientation 1 and all
            // later ones 2, matching the rule for the loops above.
            for (unsigned long k = 0; k < loopuses.GetSize(); ++k)
                if (loopuses[k]->GetOrientation() != (k == 0 ? 1 : 2))
                    GKBREP_FAIL(1001);
        }
        loops.ReSet();
        faces[f]->GetLoops(loops);
        for (unsigned long j = 0; j < loops.GetSize(); ++j) {
            GkLoopuse* lu1 = loops[j]->GetLoopuse();
            // A loop's own loopuse must lie on the upward faceuse and its partner on the opposite
            // one; swapped sides fail even if all the links are mutual.
            if (lu1->GetFaceuse() != fu1 || lu1->GetOtherLoopuse()->GetFaceuse() != fu2)
                GKBREP_FAIL(1001);
        }
    }
    return 1000;
}
