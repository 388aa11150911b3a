// Polygon-model helpers shared by the mesh's own sources.
#ifndef GKPOLYINTERNAL_H
#define GKPOLYINTERNAL_H

#include "GkExtent3d.h"
#include "GkPoly.h"
#include "GkTArray.h"

#include <memory>
#include <new>

class GkGrid2D;
class GkPolyBrep;
class GkPolyEdge;
class GkPolyFace;
class GkPolyLoop;
class GkPolyShell;
class GkPolyVertex;
class GkTree;
template <class T> class GkTA;

// A face's centre from its outer loop: the mean of the start points of the
// loop's ring, walked from its first edge within the loop's count (the
// origin for an empty ring).
inline GkVector3d gkpoly_RingCentre(GkPolyEdge* first, unsigned long count)
{
    GkVector3d sum(0.0, 0.0, 0.0);
    unsigned long made = 0;
    GkPolyEdge* e = first;
    for (unsigned long guard = count; e && guard--;) {
        sum = sum + e->GetStartPoint();
        ++made;
        e = e->GetCCWPolyEdge();
        if (e == first)
            break;
    }
    return made ? sum / (double)made : GkVector3d(0.0, 0.0, 0.0);
}

// Whether every corner of a face lies on the line of its longest edge, within
// 1e-12 times that edge's length when it is longer than 1 (a face of two
// edges or fewer, or with no edge longer than 1e-12, counts as such).
// The face's own degeneracy test, without marking its cached normal, so that
// sewing can ask before it moves a corner.
int gkpoly_CornersOnOneLine(const GkPolyFace* face);

// CreateRectangle on a vertex grid, from the corners it makes of its
// placement (p0, p0 + width X, p0 + height Y and that plus width X) and the
// placement's Z axis: for a caller that lays out many rectangles on one pair
// of axes. Reports a failure as CreateRectangle does.
long gkpoly_CreateGridRectangle(GkPolyBrep* brep, double tolerance, const GkVector3d* corners,
                                const GkVector3d& normal, GkGrid2D* grid, GkPolyShell* shell, GkPolyFace*& face);

// IsConvexCorner for a caller that reads the angle of a convex corner only:
// a corner it refuses as turning clockwise is given 360 degrees, whatever it
// measures between 180 and 360, without the arc cosine.
int gkpoly_IsConvexCornerOnly(const GkPolyEdge* edge, const GkVector3d& normal, double& angle, double& span);

// gkpoly_IsConvexCornerOnly for the ear cutter, which reads of an angle only
// whether it is convex and, if so, its whole degrees and whether it is wider
// than 150: a corner of a parameter-space polygon whose measure lies well
// inside a degree may be given the middle of that degree, and any corner it
// refuses 360 degrees (but a leg too short to measure, still 390). The
// answer and the span are IsConvexCorner's.
int gkpoly_ReadCorner(const GkPolyEdge* edge, const GkVector3d& normal, double& angle, double& span);

// gkpoly_ReadCorner about the normal (0, 0, 1), which every corner of a
// parameter-space polygon is read about: the normal is not tested again at
// each corner.
int gkpoly_ReadCornerAboutZ(const GkPolyEdge* edge, double& angle, double& span);

// FindInsideVertices without a tree, over candidate edges the caller
// gathers: the face's edges as GetPolyEdges lists them (own set: their face
// is not asked), or edges near the corners, of this face or others, in any
// order (own clear). The ear cutter asks it for every corner it scores.
// With firstOnly set the search ends at the first vertex it finds inside,
// which is then the only one listed and the best: for a caller that only
// asks whether the ear holds any, the rest would be measured for nothing.
long gkpoly_FindInsideVerticesAmong(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                    const GkTA<GkPolyEdge*>& edges, int own, GkTA<GkPolyEdge*>& inside,
                                    GkPolyEdge*& best, int firstOnly = 0);

// Whether `to` turns clockwise from `from` about the unit normal by an angle
// whose sine exceeds 1e-3 in size: its counter-clockwise angle from `from`
// then lies between a half turn plus 1e-3 and a full turn less 1e-3. The
// sine measured on the vectors as they stand is no larger than on their
// parts across the normal, on which the angle is measured. Vectors shorter
// than 1e-6 are left to the angle itself.
// f2 and t2 are the squared lengths of from and to.
inline bool gkpoly_PlainlyRightOf(const GkVector3d& n, const GkVector3d& from, double f2, const GkVector3d& to,
                                  double t2)
{
    if (f2 < 1e-12 || t2 < 1e-12)
        return false;
    const double s = (from * to).Dot(n);
    return s < 0.0 && s * s > 1e-6 * f2 * t2;
}

// The first look of gkpoly_FindInsideVerticesAmong (first found only, over
// candidates of any face) at the ear of the corner edges e1, e2, e3 whose
// starts are a, b, c, for a caller that gathers the candidates itself and
// screens each as it comes. NoneInside: the search finds nothing and
// succeeds whatever the candidates (the ear is too thin to search).
// Screens: each candidate can be screened; one that SurelyPassed holds is
// passed over by the search without a measure that could fail, so that
// when every candidate passes, the search finds nothing and succeeds, and
// otherwise gkpoly_FindInsideVerticesFrom the first that does not gives
// its answer. Neither: the search is left the whole list.
class GkPolyEarScreen {
public:
    GkPolyEarScreen(const GkPolyFace* face, const GkPolyEdge* e1, const GkPolyEdge* e2, const GkPolyEdge* e3,
                    const GkVector3d& a, const GkVector3d& b, const GkVector3d& c)
        : m_a(a), m_b(b), m_c(c), m_n((b - a) * (c - a))
    {
        m_corners[0] = e1;
        m_corners[1] = e2;
        m_corners[2] = e3;
        if (m_n.LengthSquared() < 1e-24) {
            m_state = kNoneInside;
            return;
        }
        if (m_n.Unitize() != 1000)
            return;
        const double tol = face->GetTolerance();
        m_tol2 = tol * tol;
        // A corner that is not a number is not passed over at once.
        if (!((a - a).LengthSquared() < m_tol2) || !((b - b).LengthSquared() < m_tol2) ||
            !((c - c).LengthSquared() < m_tol2))
            return;
        m_ab = b - a;
        m_ca = a - c;
        m_bc = c - b;
        m_ab2 = m_ab.LengthSquared();
        m_ca2 = m_ca.LengthSquared();
        m_bc2 = m_bc.LengthSquared();
        m_state = kScreens;
    }
    bool NoneInside() const { return m_state == kNoneInside; }
    bool Screens() const { return m_state == kScreens; }
    // Only while Screens: an ear's own corner edge, a candidate starting
    // nearer than the tolerance to a corner, or one plainly right of a side
    // (as the search measures them).
    bool SurelyPassed(const GkPolyEdge* edge) const;

private:
    enum { kLeftToSearch, kNoneInside, kScreens };
    int m_state = kLeftToSearch;
    const GkPolyEdge* m_corners[3];
    GkVector3d m_a, m_b, m_c, m_n, m_ab, m_ca, m_bc;
    double m_tol2 = 0.0, m_ab2 = 0.0, m_ca2 = 0.0, m_bc2 = 0.0;
};

inline bool GkPolyEarScreen::SurelyPassed(const GkPolyEdge* edge) const
{
    if (edge == m_corners[0] || edge == m_corners[1] || edge == m_corners[2])
        return true;
    const GkPolyVertex* start = edge->GetStartVertex();
    const GkVector3d p = start ? start->GetPoint() : GkVector3d(0.0, 0.0, 0.0);
    // Beyond the side b-c first, where most of the face lies.
    const GkVector3d pa = p - m_a, pc = p - m_c;
    const double pa2 = pa.LengthSquared(), pc2 = pc.LengthSquared();
    if (gkpoly_PlainlyRightOf(m_n, m_bc, m_bc2, pc, pc2) || gkpoly_PlainlyRightOf(m_n, m_ab, m_ab2, pa, pa2) ||
        gkpoly_PlainlyRightOf(m_n, m_ca, m_ca2, pc, pc2))
        return true;
    return pa2 < m_tol2 || pc2 < m_tol2 || (p - m_b).LengthSquared() < m_tol2;
}

// The search of gkpoly_FindInsideVerticesAmong (first found only, over
// candidates of any face) for an ear whose screen Screens, from the first
// candidate (at index from) that it did not surely pass: the candidates
// before it are passed over alike.
long gkpoly_FindInsideVerticesFrom(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                   const GkTA<GkPolyEdge*>& edges, unsigned long from, GkTA<GkPolyEdge*>& inside,
                                   GkPolyEdge*& best);

// That search with the candidates handed on one at a time by next (null
// after the last), from the first one the screen did not surely pass: the
// same candidates met in the same order, so that it makes the same measures
// and stops at the same one, without a list of them all. found is 1 when it
// took one.
long gkpoly_FindInsideVerticesStreamed(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                       GkPolyEdge* (*next)(void*), void* source, int& found);

// Whether that search (first found only) takes a candidate starting at p as
// inside the ear whose corners start at a, b and c: a candidate of the face
// that is no corner edge of the ear and carries no mark. Measured as the
// search measures it, so that a caller who knows which points a face has
// lost since an ear was last searched can tell what the search would have
// found among them. Status as the search's, had that candidate been its
// first to need a measure.
long gkpoly_EarTakesPoint(const GkPolyFace* face, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                          const GkVector3d& p, int& takes);

// FindClosestPointToLoop, whose vertex tree, when it makes one, is filed
// with the other loops' vertices only with fileVertices set: the search
// itself never asks that tree, and a caller that only deletes it, as the
// ear cutter's hole bridging does, is spared its filling.
//
// With deferred given, the edge tree the first call would make of the face's
// edges is made only when a search needs it: the first call's edges and box
// wait in deferred meanwhile, and that call's first crossing test reads the
// face's edges, which are the same, in place. Later calls, after the face
// has gained edges, make the tree of the waiting edges before they search.
//
// From the second call on, deferred also keeps the face's vertices filed by
// cell (vertices), so that a face of many holes is not gathered and filed
// again for each hole: the caller reports each vertex it adds to the face
// (gkpoly_BridgeVertexAdded) and drops the filing when the face may have lost
// vertices or parted (gkpoly_BridgeVerticesDropped). A search over the filing
// whose answer could depend on the order of the gathering (two vertices of
// the other loops equally near the same vertex of the hole) is made again
// over the vertices gathered in that order, so the answer is the same.
struct GkPolyDeferredEdgeTree {
    GkTA<GkPolyEdge*> edges{0, nullptr, 0};
    GkExtent3d box;
    bool waiting = false;
    unsigned long calls = 0;
    std::shared_ptr<void> vertices;
};
void gkpoly_BridgeVertexAdded(GkPolyDeferredEdgeTree& deferred, GkPolyVertex* vertex);
void gkpoly_BridgeVerticesDropped(GkPolyDeferredEdgeTree& deferred);
long gkpoly_FindClosestPointToLoop(const GkPolyFace* face, GkPolyLoop* loop, GkPolyEdge* onlyEdge,
                                   GkPolyEdge*& loopCorner, GkPolyEdge*& otherCorner, GkTree*& vertexTree,
                                   GkTree*& edgeTree, int fileVertices,
                                   GkPolyDeferredEdgeTree* deferred = nullptr);

// The coincidence pass of the sewing (laminaOnly, no angle given) for one
// lamina edge against the lamina edges that run back between its own two
// vertices: a model built with its vertices already shared is joined as it
// grows, pair by pair as the sewing would join it. Adds the pairs glued to
// glued; status.
// With join given, each pair found is handed to it instead of GlueEdges
// (which for such a pair glues the two and merges their faces' shells): it
// glues them and keeps the shells as it chooses, and a status other than
// 1000 stops the search with that status.
long gkpoly_GlueRunningBack(GkPolyBrep* brep, GkPolyEdge* e, double tolerance, GkTA<GkPolyEdge*>& scratch,
                            unsigned long& glued, long (*join)(GkPolyEdge*, GkPolyEdge*, void*) = nullptr,
                            void* where = nullptr);

// Point in polygon by quadrants about the point, counter-clockwise from the
// upper right: the winding count's step from the quadrant of an edge's start
// (xs, ys) to that of its end (xe, ye), a diagonal jump decided by where the
// edge crosses the x axis.
inline int gkpoly_Quadrant(double x, double y)
{
    if (x > 0.0)
        return y > 0.0 ? 0 : 3;
    return y > 0.0 ? 1 : 2;
}

inline int gkpoly_WindingStep(int previous, int q, double xs, double ys, double xe, double ye)
{
    int delta = q - previous;
    if (delta == 3)
        delta = -1;
    else if (delta == -3)
        delta = 1;
    else if (delta == 2 || delta == -2) {
        double const crossing = ys != ye ? xe - (xs - xe) / (ys - ye) * ye : xe;
        if (crossing > 0.0)
            delta = -delta;
    }
    return delta;
}

// A face made in brep, in the shell given, or else in a shell (and region)
// of its own made for it in the region or the owner given. The face's
// constructor may not throw: when the heap refuses that shell or region it
// leaves the face in none. The face is then given back here and the refusal
// thrown, so that the operation unwinds as from any other allocation
// instead of going on with a face outside the B-rep.
inline GkPolyFace* gkpoly_NewFace(GkPolyBrep* brep, double tolerance, GkPolyBrep* owner, GkPolyRegion* region,
                                  GkPolyShell* shell)
{
    GkPolyFace* face = new (brep) GkPolyFace(tolerance, owner, region, shell);
    if (!shell && (owner || region) && !face->GetPolyShell()) {
        GkPolyFace::operator delete(face, brep);
        throw std::bad_alloc();
    }
    return face;
}

#endif
