#ifndef GKBREPOPS_H
#define GKBREPOPS_H

// Shared by the B-rep modelling operations: their failures are reported under
// the B-rep's name, whichever source file they live in.

#include "GkFace.h"
#include "GkTArray.h"
#include "gkos_error.h"

#include <vector>

inline long gkbrep_Report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}

// CreateTrimCurves over one loop of the face, or over all when none is
// given: a loop's curves depend on that loop alone, and asking for one loop
// at a time over a face of many holes must not redo all of them each time.
// On failure the candidates no edgeuse took are the caller's, who learns
// which they are through untaken when it asks. settled, when asked, is 1 when
// the call succeeded and every joint of the loops it went through measured
// exactly no gap: a second call over the same loops with no candidates would
// then find a trim curve on every edgeuse, no gap to mark or close, and
// change nothing.
long gkface_CreateTrimCurves(const GkFace* face, const GkLoop* only, int raiseTolerances,
                             const GkTA<GkBSplineCurve*>* candidates, const GkTA<GkOrTy>* orientations,
                             double& averageDeviation, double& maxDeviation, double& averageOffset,
                             double& maxOffset, double& averageGap, double& maxGap,
                             GkTA<GkBSplineCurve*>* untaken = nullptr, int* settled = nullptr);

// While one lives, the next gkface_CreateTrimCurves for the face on this
// thread that raises no tolerances makes the UV curves it lacks without
// measuring how far each lone image lies off its edge: its caller reads
// none of the deviations. That call takes the scope, so the calls nested
// inside it (for this face or any other) measure as ever.
class GkTrimFitsUnread {
public:
    explicit GkTrimFitsUnread(const GkFace* face);
    ~GkTrimFitsUnread();
    GkTrimFitsUnread(const GkTrimFitsUnread&) = delete;
    GkTrimFitsUnread& operator=(const GkTrimFitsUnread&) = delete;
    // Whether a live scope names the face; if so it names none from now on.
    static int Take(const GkFace* face);

private:
    const GkFace* m_pOuter;
};

// FindIfNaturallyTrimmed for a face whose trim curves a call of
// gkface_CreateTrimCurves has just reported settled: the boundary is taken
// without making the trim curves once more.
long gkface_FindIfNaturallyTrimmed(GkFace* face, int trimsSettled, GkExtent2d& domain, int& natural);

// 1 when the face's box is that of its vertices and edge curves alone (a
// surface straight in one direction of one span, or flat): GkFace's box is
// then taken from them, and a box already holding them holds the face's.
int gkface_BoxedByBoundary(const GkFace* face);

// Boxes that hold the boxes the B-rep gives its elements, without their
// caches: a curve's over an interval (the box of its control points, a
// line's own), a face's as a B-rep cache files it (a composite face with its
// surface's box). False where no such box is to be had cheaply.
class GkCurve;
class GkExtent1d;
class GkExtent3d;
bool gkbrep_CurveHull(const GkCurve& curve, const GkExtent1d& interval, GkExtent3d& hull);
bool gkbrep_FaceHull(const GkFace& face, bool composite, GkExtent3d& hull);
// The box of a face of exactly GkFace's type over its vertices, its rings read
// in place; the face's upward loopuses are left in the list.
void gkbrep_PlainFaceVertexBox(const GkFace& face, GkTA<GkLoopuse*>& loopuses, GkExtent3d& box);
// GkFace::CalculateBoundingBox, bit for bit, with a plain face's rings read
// in place (GkTopologySolver.cpp); a failure reports its code once.
long gksolve_FaceBox(const GkFace* face, GkExtent3d& box);
class GkBrep;
class GkEdge;
// GkBrep::CalculateBoundingBox with each edge's box from edgeBox (given data)
// in place of its curve's own, when edgeBox is given: what the faces add, and
// whether their boxes can be had, as the B-rep's own box would find them.
typedef long (*gkbrep_EdgeBoxFn)(void* data, GkEdge const& edge, GkExtent3d& box);
long gkbrep_BoundingBox(GkBrep const& brep, int vertexAndEdgeOnly, gkbrep_EdgeBoxFn edgeBox, void* data,
                        GkExtent3d& box);
// Bounds of the largest extent of the B-rep's whole box.
bool gkbrep_ExtentBounds(const GkBrep& brep, double& low, double& high);

// NumberBrep(0, count) that also lists each element it numbers, in its order:
// the copy clears the ordinals again from the list instead of walking the
// whole B-rep a second time.
class GkBrep;
class GkTopology;
long gkbrep_NumberKeeping(GkBrep& brep, unsigned long& count, std::vector<GkTopology*>& numbered);

// The face's trim curves made or matched, without the deviations.
inline long gkbrep_CreateTrimCurves(GkFace const* face, int tolerances, GkTA<GkBSplineCurve*> const* candidates,
                                    GkTA<GkOrTy> const* orientations, GkTA<GkBSplineCurve*>* untaken = nullptr)
{
    double deviation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    return gkface_CreateTrimCurves(face, nullptr, tolerances, candidates, orientations, deviation[0], deviation[1],
                                   deviation[2], deviation[3], deviation[4], deviation[5], untaken);
}

// UV trim curves a face maker hands to the face about to be made, so that
// they are on its edgeuses before the closure test fires its ray: without
// them the ray's face test drops every edge curve onto the surface, only for
// the dropped curves to be thrown away when the given ones arrive. Set by
// the maker around its one call, taken by the first face made inside it.
class GkBSplineCurve;

struct GkPendingTrimCurves {
    GkTA<GkBSplineCurve*> const* m_pCurves = nullptr;
    GkTA<GkOrTy> const* m_pOrientations = nullptr;
    GkOrTy m_iFaceOrientation = 1;
    int m_bTaken = 0;
    long m_lStatus = 1000;
};
extern thread_local GkPendingTrimCurves* gkbrep_pendingTrimCurves;

// Set by a maker whose UV curves are exact lines of the surface (a sweep's):
// only those are sure to classify the face as the curves dropped in the
// closure test would. Curves brought from elsewhere (an imported file's) may
// leave bands of the surface untrimmed and wait until after the test.
extern thread_local int gkbrep_exactTrimCurves;

// Set by a maker whose UV curves on a plane are to stay exactly what they
// are (an offset's, carried from the input face): their space curves are the
// plane's images of them, not approximations.
extern thread_local int gkbrep_exactPlaneLift;

// Gives the pending curves to the new face, when some are waiting.
long gkbrep_TakePendingTrimCurves(GkFace* face);

#define GKBREP_OP_FAIL(status) return gkbrep_Report((status), __LINE__)
#define GKBREP_OP_ASSERT(condition)                                                                             \
    do {                                                                                                         \
        if (!(condition))                                                                                        \
            gkos_ErrorMessage(1005L, "GkBrep", __LINE__, "GK_ASSERT");                                           \
    } while (0)

#endif
