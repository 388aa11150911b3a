#ifndef GKSURFACEGEOMINTERNAL_H
#define GKSURFACEGEOMINTERNAL_H

// Helpers shared by the sources of the generic surface geometry, and the
// steps of the tracing drop that its driver calls.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <vector>

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkOffsetSurface;
class GkSurface;
class GkSurfaceCache;

// The surface's evaluation cache: a face's trimmed-surface cache when one is
// held for it, else its surface cache, created on first use; null when none
// can be had.
GkSurfaceCache* gksurfgeom_GetSurfaceCache(const GkSurface* surface);

// The iso curves along the four sides of the domain, from the side given on,
// with their orientations round the domain, as CreateNaturalTrimCurves makes
// them; with their UV lines only where asked (null entries otherwise, for a
// caller that would delete them unread). Of the four steps only those whose
// bit is set in steps make their curve; the others hold the place with null
// entries and their orientation. Reports nothing itself.
long gksurfgeom_NaturalSides(const GkSurface& surface, const GkContext& context, const GkExtent2d& domain,
                             long startType, int skipDegenerate, int withLines, unsigned steps,
                             GkTA<GkCurve*>& curves, GkTA<GkBSplineCurve*>& uvLines, GkTA<int>& orientations);

// While one lives, the general drop of the given space curve (the virtual
// DropCurve over a domain, on this thread) leaves a single UV curve
// unmeasured, and its first measure zero, unless the curve ends at a pole and
// is snapped onto an iso line there (the measure bounds the snap): for a
// caller that wants only the UV curve. Drops of other curves are measured as
// ever.
class GkDropFitUnmeasured {
public:
    explicit GkDropFitUnmeasured(const GkBSplineCurve& curve);
    ~GkDropFitUnmeasured();
    GkDropFitUnmeasured(const GkDropFitUnmeasured&) = delete;
    GkDropFitUnmeasured& operator=(const GkDropFitUnmeasured&) = delete;
    // Whether a live scope names the curve.
    static bool Covers(const GkBSplineCurve& curve);

private:
    const GkBSplineCurve* m_pOuter;
};

// While one lives, the drop of the given space curve onto a cylinder (the
// virtual DropCurve over a domain, on this thread) may answer for an iso
// line a bound of its distance from the curve, proven from the control
// points, in place of the samples of both its measures, where the bound is
// at most a thousandth of the floor given (and of the iso test's tolerance): for a caller that reads the first measure
// only against the floor, or against more, and not the second. Drops of
// other curves, and where no such bound is proven, are measured as ever.
class GkDropFitBounded {
public:
    GkDropFitBounded(const GkBSplineCurve& curve, double floor);
    ~GkDropFitBounded();
    GkDropFitBounded(const GkDropFitBounded&) = delete;
    GkDropFitBounded& operator=(const GkDropFitBounded&) = delete;
    // Whether the innermost live scope names the curve, and its floor.
    static bool Covers(const GkBSplineCurve& curve, double& floor);

private:
    GkDropFitBounded* m_pOuter;
    const GkBSplineCurve* m_pCurve;
    double m_dFloor;
};

// While one lives, GkSurface::LocalPointSolve on this thread hands it the
// surface point it evaluated at the answer it found (EvaluatePoint there, as
// the solve measures its distance with it); a solve that finds nothing
// leaves it holding nothing. A caller that evaluates the point at the answer
// again takes it from here instead.
class GkLocalSolvePoint {
public:
    GkLocalSolvePoint();
    ~GkLocalSolvePoint();
    GkLocalSolvePoint(const GkLocalSolvePoint&) = delete;
    GkLocalSolvePoint& operator=(const GkLocalSolvePoint&) = delete;
    // The innermost live scope on this thread, or null.
    static GkLocalSolvePoint* Current();
    void Clear() { m_bHeld = 0; }
    void Hold(const GkSurface* surface, const GkVector2d& uv, const GkVector3d& point);
    // Whether the last solve found uv (to the bit) on surface; point is set if so.
    int Find(const GkSurface* surface, const GkVector2d& uv, GkVector3d& point) const;
    // The caller's own EvaluatePoint of surface at uv, for the next
    // tangent-plane solve (operation 0) on this thread to start from when it
    // starts at uv (to the bit) on surface instead of evaluating it again.
    // The next solve of any kind takes it, used or not.
    void Start(const GkSurface* surface, const GkVector2d& uv, const GkVector3d& point);
    // The start point offered for a solve at uv on surface, taken in any case.
    int TakeStart(const GkSurface* surface, const GkVector2d& uv, GkVector3d& point);

private:
    GkLocalSolvePoint* m_pOuter;
    const GkSurface* m_pSurface;
    GkVector2d m_sUV;
    GkVector3d m_sPoint;
    int m_bHeld;
    const GkSurface* m_pStartSurface;
    GkVector2d m_sStartUV;
    GkVector3d m_sStartPoint;
    int m_bStart;
};

// While one lives, GkSurface::DropIsoCurve on this thread keeps the answer
// of its global solve for the curve's end point (the count of solutions and
// the UV point of the first), and a later call on this thread asking the
// very same solve (surface and its owner, domain, point and tolerance, to
// the bit) takes it instead of solving again. Only an answer whose solve
// succeeded without a report is kept, and it is taken only while no solve
// budget and no GkLocalSolvePoint scope is live on the thread, when the
// solve would neither charge a budget nor hand a scope anything: a drop
// tries each of its start candidates for an iso line, and each try asks the
// same end point.
class GkIsoEndSolve {
public:
    GkIsoEndSolve();
    ~GkIsoEndSolve();
    GkIsoEndSolve(const GkIsoEndSolve&) = delete;
    GkIsoEndSolve& operator=(const GkIsoEndSolve&) = delete;
    // The innermost live scope on this thread, or null.
    static GkIsoEndSolve* Current();
    // Whether the kept answer is for this solve and may be taken now.
    int Find(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
             unsigned long& count, GkVector2d& first) const;
    void Hold(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
              unsigned long count, const GkVector2d& first);

private:
    GkIsoEndSolve* m_pOuter;
    const GkSurface* m_pSurface;
    const void* m_pOwner;
    GkExtent2d m_sDomain;
    GkVector3d m_sPoint;
    double m_dTolerance;
    unsigned long m_lCount;
    GkVector2d m_sFirst;
    int m_bHeld;
};

// While one lives and is bound to a surface, the global point solves that
// GkSurface::DropCurve makes on this thread on that very surface (for the
// start candidates of a drop, and for the points a little way along that tell
// its branches apart) keep their answers, and a later one asking the very
// same solve (domain, point and tolerance to the bit) takes the answer kept
// instead of solving again. The caller binds a surface that nothing edits or
// deletes while the scope lives: the solve reads nothing but the surface, the
// search tree made from it alone, and what it is asked. Only the answer of a
// solve that succeeded without a report, with no face cache held for the
// surface, is kept, and it is taken only while no solve budget and no
// GkLocalSolvePoint scope is live on the thread, when the solve would neither
// charge a budget nor hand a scope anything. A face's edgeuses are dropped
// one after the other onto one private copy of its surface, and two that
// start at the same vertex ask the same start solve.
class GkDropStartSolves {
public:
    GkDropStartSolves();
    ~GkDropStartSolves();
    GkDropStartSolves(const GkDropStartSolves&) = delete;
    GkDropStartSolves& operator=(const GkDropStartSolves&) = delete;
    // The innermost live scope on this thread, or null.
    static GkDropStartSolves* Current();
    // The surface whose solves are kept from now on; until bound, none is.
    void Bind(const GkSurface* surface);
    // Whether a solve the same to the bit is kept and may be taken now; the
    // solutions are set to its answer if so.
    int Find(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
             GkSolutionArray& solutions) const;
    void Hold(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
              const GkSolutionArray& solutions);

private:
    struct Kept {
        GkExtent2d domain;
        GkVector3d point;
        double tolerance;
        std::vector<GkSolution> solutions;
    };
    GkDropStartSolves* m_pOuter;
    const GkSurface* m_pSurface;
    const void* m_pOwner;
    std::vector<Kept> m_aKept;
};

namespace gksurfgeom {

// ---- solves kept to be given again ---------------------------------------------------
// A kept solve may be kept or given again only while no solve budget counts
// and no GkLocalSolvePoint scope is live on the thread, when the solve would
// neither charge a budget nor hand a scope anything.
int KeptSolvesServe();
// Whether count doubles hold the same bits, the sign of a zero included.
int SameBits(const double* a, const double* b, size_t count);
// Whether a point solve asks what a kept one asked (domain, point and
// tolerance), to the bit.
int SameSolve(const GkExtent2d& domain, const GkVector3d& point, double tolerance, const GkExtent2d& keptDomain,
              const GkVector3d& keptPoint, double keptTolerance);
// A solve's answers as kept, and handed back as the solve left them.
std::vector<GkSolution> KeepSolutions(const GkSolutionArray& solutions);
void GiveSolutions(const std::vector<GkSolution>& kept, GkSolutionArray& solutions);

// ---- steps of the tracing drop ----------------------------------------------------
// A trace point is two vectors: the UV point and its derivative with respect
// to the space curve's parameter. Statuses 1020 (outside the domain, or a jump
// across a seam) and 1021 (not within tolerance) reject a step.

long my_test_point(const GkSurface& surface, const GkExtent2d& domain, const GkVector2d& uv, const GkVector3d& point,
                   double tolerance, int& accepted, long& reason, double& distanceSquared);
// The surface point and unit normal (EvaluatePoint, EvaluateNormal with both
// sides 1) at the last few trace points a drop made, by their UV point to
// the bit: a span of the drop starts where the previous one ended, and
// needs both again there.
// With them, when the step's test made it there and its partials needed no
// repair, the surface's first-order evaluation (Evaluate to orders 1, 1,
// sides 1, triangular: point, Sv, Su), which the next span's first direction
// asks again through a zero offset.
struct my_trace_samples {
    enum { kSize = 8 };
    GkVector2d uv[kSize];
    GkVector3d point[kSize], normal[kSize];
    GkVector3d first[kSize][3];
    int plain[kSize] = {};
    int count = 0, next = 0;
    void Add(const GkVector2d& at, const GkVector3d& p, const GkVector3d& n, const GkVector3d* evaluated = nullptr);
    int Find(const GkVector2d& at, GkVector3d& p, GkVector3d& n) const;
    // The first-order evaluation kept at the point, if one was.
    int FindFirst(const GkVector2d& at, GkVector3d* evaluated) const;
};

long my_get_next_point(GkOffsetSurface& offset, const GkSurface& surface, const GkExtent2d& domain,
                       const GkCurve& curve, double tolerance, double t0, const GkVector2d* start, double t1,
                       GkVector2d* next, double& distanceSquared, my_trace_samples* samples = nullptr);
long my_fix_boundary_curves(const GkExtent2d& domain, GkVector2d* first, GkVector2d* second);
long my_test_span_accuracy(const GkSurface& surface, const GkExtent2d& domain, const GkCurve& curve, double t0,
                           const GkVector2d* start, double t1, const GkVector2d* end, double tolerance,
                           int& accurate);
long my_push_point(double t, const GkVector2d* point, GkTA<double>& stack);
long my_stack_look(const GkTA<double>& stack, double& t, GkVector2d* point);
long my_pop_stack(GkTA<double>& stack, double& t, GkVector2d* point);
long my_add_to_curve(const GkContext& context, const GkExtent2d& domain, const GkVector2d* start,
                     const GkVector2d* end, double t0, double t1, GkTA<GkVector3d>& points, GkTA<double>& breaks,
                     GkTA<GkBSplineCurve*>& curves);
long my_flush_curve(const GkContext& context, GkTA<GkVector3d>& points, GkTA<double>& breaks,
                    GkTA<GkBSplineCurve*>& curves);

// ---- steps of the lifting -----------------------------------------------------------

long my_intersect_and_split(const GkBSplineCurve& curve, const GkExtent1d& interval, const GkVector3d& planePoint,
                            const GkVector3d& planeNormal, GkTA<double>& parameters);
int my_extract_iso_curve(const GkContext& context, const GkSurface& surface, const GkExtent2d& domain,
                         const GkBSplineCurve& uvCurve, const GkExtent1d& interval, double tolerance,
                         double& deviation, GkBSplineCurve*& curve3d);
long my_set_up_breaks(GkTA<double>& breaks, const GkExtent1d& interval);

// ---- end-point search of the plane construction from curves ------------------------
// The ends of curve k are at 2k (start) and 2k + 1 (end); always 1000.
long my_search_point_list(const GkTA<GkVector3d>& points, unsigned long index, double radius, int& found,
                          unsigned long& foundIndex, double& distance);

// The same search over a list of many ends, without the distance: the ends
// are sorted along x once, and a search measures only those whose x lies
// near the point's, among which are all those strictly inside the radius.
// The list must outlive the index and stay as it was.
class my_end_index {
public:
    // Sorts the ends only when asked to: a short list is searched whole.
    my_end_index(const GkTA<GkVector3d>& points, bool sort);
    // False when not sorted, or when some end's x is no number, which the
    // order cannot place.
    bool IsUsable() const { return m_bUsable; }
    void Search(unsigned long index, double radius, int& found, unsigned long& foundIndex) const;

private:
    const GkTA<GkVector3d>& m_rPoints;
    std::vector<unsigned long> m_aOrder; // point indices by x, then by index
    std::vector<double> m_aX;            // their x, in that order
    bool m_bUsable;
};

// ---- iso lines of a drop -------------------------------------------------------------
// The closure answers of one surface over one domain, asked at most once
// each way: the iso steps of one drop ask them again for every start.
struct GkIsoClosedMemo {
    int m_bKnown[2] = {0, 0};
    int m_bClosed[2] = {0, 0};
};

// Where the iso line of a drop runs on the net, found is 0 where the curve
// gives none from the start: its ends after the seam's two sides are chosen.
struct GkIsoLineEnds {
    GkVector2d start;
    GkVector2d end;
    int found = 0;
};

// 1 where the surface is a net that closes across the domain that way, told
// from the net alone: the domain's sides that way are the net's clamped
// ends, and its first and last rows that way the same weighted points to the
// bit; there IsClosed answers 1 as well. 0 where the net cannot tell.
int NetClosesAcross(const GkSurface& surface, const GkExtent2d& domain, long direction);

// GkSurface::DropIsoCurve in its two steps, which it calls one after the
// other: the ends of the line from a start (closure answers taken from and
// kept in closed when one is given: it belongs to this surface and domain),
// then the line itself and its test against the curve. The line depends on
// nothing but the ends and the curve: two starts with the same ends give the
// same line to the bit.
long IsoLineEnds(const GkSurface& surface, const GkExtent2d& domain, const GkBSplineCurve& curve,
                 const GkExtent1d& interval, const GkVector2d& startUV, double tolerance, GkIsoClosedMemo* closed,
                 GkIsoLineEnds& ends);
long IsoLineBuild(const GkSurface& surface, const GkContext& context, const GkBSplineCurve& curve,
                  const GkExtent1d& interval, const GkIsoLineEnds& ends, double tolerance, int& isIso,
                  double& deviation, GkBSplineCurve*& uvCurve);
// The build's two halves: the line between found ends (at the curve's
// parameter), then its test, which takes the line and hands it on in uvCurve
// when it keeps to the curve, deleting it otherwise.
long IsoLineMake(const GkContext& context, const GkExtent1d& interval, const GkIsoLineEnds& ends,
                 GkBSplineCurve*& uvCurve);
long IsoLineTest(const GkSurface& surface, const GkContext& context, const GkBSplineCurve& curve,
                 const GkExtent1d& interval, GkBSplineCurve* line, double tolerance, int& isIso, double& deviation,
                 GkBSplineCurve*& uvCurve);

} // namespace gksurfgeom

#endif
