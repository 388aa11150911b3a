// Quad-dominant remeshing of planar polygon faces: rows of quadrilaterals
// grow inward from the boundary, one piece cut off the remaining polygon at
// a time on its most suitable edge, until only triangles and quadrilaterals
// remain. One core serves both forms: in model space (the plain callback)
// and through a tessellation callback that measures, for example, on the
// surface over a parameter-plane polygon.

#include "GkPoly.h"

#include "GkContext.h"
#include "GkPolyMerge.h"
#include "GkTess.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// Cuts polygon faces into triangles and quadrilaterals, one piece at a time on the edge with the
// lowest score. my_remesh keeps a stack of faces and scores their edges, my_place_corners finds
// two corners or one apex for the chosen edge, and my_make_edge cuts the piece off. Each edge
// carries its index into the tables of my_Quads as its long value, which must stay intact while
// the faces are worked on. Edges that yield no piece are set aside, and what cannot be divided
// further is triangulated. The B-rep forms cut long edges first and then treat face by face.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

const uint32_t kScoreCap = 0xFFFFFFFFu;
// Edges scored at or above this are never chosen.
const uint32_t kNeverChosen = 99999999u;
// The iteration budget, per initial edge, before the rest is triangulated.
const unsigned long kIterationsPerEdge = 20;
// The smallest angle a new side edge may leave at either end, callback form.
const double kMinSectorAngle = 20.0;

// Drops the fraction, so 90.7 becomes 90. The negated test sends NaN to 0 along with zero and
// negative values, and large values stop at the cap, because converting a double outside the range
// of the integer is undefined.
uint32_t my_truncate(double x)
{
    if (!(x > 0.0))
        return 0;
    if (x >= 4294967295.0)
        return kScoreCap;
    return (uint32_t)x;
}

// Adds without wrapping round. A wrapped sum would turn the worst edge into the best one;
// 4294967290 + 10 gives the cap and not 4. The test subtracts first, so it cannot overflow itself.
uint32_t my_add(uint32_t a, uint32_t b)
{
    return a > kScoreCap - b ? kScoreCap : a + b;
}

// The margin grows with the size of a: near 90 it is about 9e-11, near 0 it is 1e-12.
int my_same(double a, double b)
{
    return std::fabs(a - b) < 1e-12 * (std::fabs(a) + 1.0);
}

// The smallest angle, in degrees, that an edge between the two vertices
// would leave in the sectors of the face at its two ends (360 when none).
long my_minimum_sector_angles(GkPolyFace* face, GkVector3d& normal, GkPolyVertex* V1, GkPolyVertex* V2,
                              double& minimum)
{
    minimum = 360.0;
    const GkVector3d g = V2->GetPoint() - V1->GetPoint();
    const GkPolyVertex* ends[2] = {V1, V2};
    for (int k = 0; k < 2; ++k) {
        const GkPolyVertex* v = ends[k];
        if (v->IsSingleVertexLoop())
            continue;
        // The direction has to lead away from the vertex being looked at, so it is reversed at the
        // second end.
        const GkVector3d direction = k == 0 ? g : -1.0 * g;
        GkPolyEdge* corner = nullptr;
        long status = face->FindVertexSector(v, direction, 1, corner);
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // No sector of the face at v holds the side: to a vertex standing
        // alone the edge cannot be made (the face would be given up with
        // it), so the side is refused as the narrowest of sectors would be.
        if (!corner && ends[1 - k]->IsSingleVertexLoop()) {
            minimum = 0.0;
            return 1000;
        }
        if (!corner)
            continue;
        GkPolyEdge* incoming = corner->GetCWPolyEdge();
        if (!incoming)
            continue;
        const GkVector3d out = corner->GetEndPoint() - corner->GetStartPoint();
        const GkVector3d back = incoming->GetStartPoint() - incoming->GetEndPoint();
        double a1 = 0.0, a2 = 0.0;
        // corner leaves the vertex and incoming arrives at it, so the two angles are the parts
        // into which the new edge divides the sector. In a sector of 90 degrees, an edge 15
        // degrees from the outgoing side leaves 15 and 75, and 15 is kept. Negative angles are
        // first brought into the range from 0 to a full turn.
        if ((status = normal.CCWAngleBetween(out, direction, a1)) != 1000 ||
            (status = normal.CCWAngleBetween(direction, back, a2)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        if (a1 < 0.0)
            a1 += 2.0 * M_PI;
        if (a2 < 0.0)
            a2 += 2.0 * M_PI;
        minimum = std::fmin(minimum, std::fmin(a1, a2) * 180.0 / M_PI);
    }
    return 1000;
}

// One call of the remesher: the tables by edge identifier, the edge tree and
// what the two forms differ in.
struct my_Quads {
    GkPolyFace* face;
    GkTessCallback* callback;
    int callbackForm; // 1: measured through the callback; 0: model space
    int fixedDepth;
    double edgeLength;
    // The longest initial edge of the face, set in my_remesh; it scales the lengths in the
    // model-space score.
    double referenceLength;
    GkVector3d normal;
    // Indexed by identifier, like ages and active; the three grow together. A score of 0 means
    // that it must be computed again, so storing 0 is how a score is made invalid.
    std::vector<uint32_t> scores;
    // The row an edge belongs to: 0 on the initial boundary, unless the callback gives another
    // age, and one more than the edge it was grown from for each new edge.
    std::vector<uint32_t> ages;
    // 0 while an edge is set aside. Changes near the edge can make it available again.
    std::vector<int> active;
    // Holds the edges of all faces of one run. The pointer is borrowed from my_remesh, which owns
    // the tree and destroys it on return.
    GkTree* tree;
    // Vertices touched by new edges. At the next round the edges of the face that start there are
    // scored afresh and made available again.
    std::vector<GkPolyVertex*> refresh;

    double Length(const GkVector3d& a, const GkVector3d& b) const
    {
        return callbackForm ? callback->Get3DLength(a, b) : a.DistanceBetween(b);
    }
    // A long value that does not belong to the tables is mapped to slot 0, which keeps the index
    // valid but mixes the edge with the first one. Code that must tell the two apart has to test
    // the long value itself.
    unsigned long Id(const GkPolyEdge* e) const
    {
        const long id = e->GetLongValue();
        return id >= 0 && (unsigned long)id < ages.size() ? (unsigned long)id : 0;
    }
    void SetAside(GkPolyEdge* e) { active[Id(e)] = 0; }
    void ResetScore(GkPolyEdge* e)
    {
        if (e)
            scores[Id(e)] = 0;
    }
    // The box is widened by the tolerance, since that of an edge parallel to an axis has no
    // thickness of its own. Each half of an edge is filed separately, see FileBoth.
    long File(GkPolyEdge* e)
    {
        GkExtent3d box(e->GetStartPoint());
        box.AddPoint3d(e->GetEndPoint());
        box.ExpandAbsolute(e->GetTolerance());
        long status = tree->AddToSpatialTree(box, e, (GkNodeGeomType)0);
        if (status != 1000)
            GK_POLY_REPORT(status);
        return status;
    }
    // Both halves of an edge under a new identifier of the given age.
    unsigned long Register(GkPolyEdge* e, uint32_t age)
    {
        const unsigned long id = ages.size();
        scores.push_back(0);
        ages.push_back(age);
        active.push_back(1);
        e->SetLongValue((long)id);
        // Both halves share one identifier, so setting aside or ageing the edge on one side holds
        // for the other side too.
        if (GkPolyEdge* r = e->GetRadial())
            r->SetLongValue((long)id);
        return id;
    }
    long FileBoth(GkPolyEdge* e)
    {
        long status = File(e);
        if (status == 1000 && e->GetRadial())
            status = File(e->GetRadial());
        return status;
    }
    // A score depends on the lengths and angles of the adjoining edges, so a new edge makes the
    // scores before and after it stale, in the faces on both of its sides.
    void ResetNeighbours(GkPolyEdge* e)
    {
        GkPolyEdge* halves[2] = {e, e->GetRadial()};
        for (GkPolyEdge* h : halves)
            if (h) {
                ResetScore(h->GetCWPolyEdge());
                ResetScore(h->GetCCWPolyEdge());
            }
    }
    // In the callback form an exact right angle costs nothing and an exact 270 costs 10, which
    // favours edges with square corners: 90 scores 0 where 89.5 scores 89. In model space both
    // count as plain degrees.
    uint32_t AngleTerm(double angle) const
    {
        if (callbackForm) {
            if (my_same(angle, 90.0))
                return 0;
            if (my_same(angle, 270.0))
                return 10;
        }
        return my_truncate(angle);
    }
    // Lower is better. The score adds the angles at both ends, the lengths of the edge and its two
    // neighbours, and a charge for each row, so sharp corners, short edges and outer rows go
    // first.
    uint32_t Score(GkPolyEdge* e) const
    {
        GkPolyEdge* prev = e->GetCWPolyEdge();
        GkPolyEdge* next = e->GetCCWPolyEdge();
        double a0 = 0.0, a1 = 0.0, span = 0.0;
        e->IsConvexCorner(normal, a0, span);
        next->IsConvexCorner(normal, a1, span);
        uint32_t score = my_add(AngleTerm(a0), AngleTerm(a1));
        const uint32_t age = ages[Id(e)];
        if (callbackForm) {
            const double sum = Length(e->GetStartPoint(), e->GetEndPoint()) +
                               Length(prev->GetStartPoint(), prev->GetEndPoint()) +
                               Length(next->GetStartPoint(), next->GetEndPoint());
            // Two right angles and three edges of the wanted length give 0 + 30 on the boundary.
            // The same edge one row further in scores 1030.
            score = my_add(score, my_truncate(30.0 * (sum / 3.0) / edgeLength));
            if (age)
                score = my_add(score, my_truncate(1000.0 * age));
        } else {
            const double sum = e->GetStartPoint().DistanceBetween(e->GetEndPoint()) + prev->Length() + next->Length();
            score = my_add(score, my_truncate(60.0 * sum / referenceLength));
            // Two right angles cost 180, and three edges as long as referenceLength cost another
            // 180. While no edge is longer than that, angles and lengths together stay within 720
            // + 180 = 900, so the 3600 for a row makes the outer row finish first.
            score = my_add(score, my_truncate(3600.0 * age));
        }
        return score;
    }
};

// The piece to cut off on an edge: near and far corners (an existing vertex
// or a point) and whether it is the triangle on the near corner.
struct my_Piece {
    GkPolyVertex* V0 = nullptr;
    GkPolyVertex* V1 = nullptr;
    GkVector3d C0, C1;
    int apex = 0;
    // Setting a vertex also moves the corner onto it, so V0 and C0 agree. With null the corner
    // keeps its point and will need a new vertex. Far does the same for the other corner.
    void Near(GkPolyVertex* v)
    {
        V0 = v;
        if (v)
            C0 = v->GetPoint();
    }
    void Far(GkPolyVertex* v)
    {
        V1 = v;
        if (v)
            C1 = v->GetPoint();
    }
};

// The point on the line through P along S that lies nearest to the line through Q along D. D is
// the direction of the base edge in the calls below, so the corner comes out level with Q.
long my_closest_on_line(const GkVector3d& P, const GkVector3d& S, const GkVector3d& Q, const GkVector3d& D,
                        GkVector3d& C)
{
    double t1 = 0.0, t2 = 0.0;
    long status = gkgu_LineLineClosestPoint(P, S, Q, D, t1, t2);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    C = P + t1 * S;
    return 1000;
}

long my_segments_meet(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, const GkVector3d& d,
                      unsigned long& count, GkVector3d* points)
{
    long status = gkgu_SegmentSegmentIntersect(a, b, c, d, 1e-6, count, points);
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// The far-corner recomputation of the callback form after a sharp corner:
// the length along the corner direction follows the sharp side's length.
GkVector3d my_follow_sharp_side(my_Quads& q, const GkVector3d& P, const GkVector3d& S, const GkVector3d& Pother,
                                const GkVector3d& base, const GkVector3d& vertexPoint)
{
    const double L = q.edgeLength;
    const double s = q.Length(Pother, vertexPoint);
    double b = q.Length(Pother, P);
    if (b < L / 5.0)
        b = L / 5.0;
    // A sharp side longer than a third of L is matched as it is, while a shorter one is exceeded a
    // little so that rows can grow back to full size. With L = 3, a side of 0.5 and a base of 2
    // ask for 0.6; a side of 1.5 asks for 1.5.
    const double r = s > L / 3.0 ? 0.0 : 0.2 * std::fmin(s, b);
    double h = 0.0;
    GkVector3d C = q.callback->EdgeChopping(L, std::fmin(s + r, L), 3.0, P, S, h);
    if (my_same(h, s) && s > L / 3.0) {
        // If the base edge keeps one coordinate constant, the new corner takes that coordinate
        // exactly from the vertex opposite. The far side then stays parallel to the base along a
        // grid line, without rounding drift.
        if (std::fabs(base.x - P.x) < 1e-12 * (std::fabs(base.x) + 1.0))
            C.x = vertexPoint.x;
        if (std::fabs(base.y - P.y) < 1e-12 * (std::fabs(base.y) + 1.0))
            C.y = vertexPoint.y;
        if (std::fabs(base.z - P.z) < 1e-12 * (std::fabs(base.z) + 1.0))
            C.z = vertexPoint.z;
    }
    return C;
}

// The shortest hit along P + t V, 1e-6 < t < 3, and whether the edge hit
// there is on the initial boundary.
long my_look_ahead(my_Quads& q, const GkVector3d& P, const GkVector3d& V, double& tBest, int& boundary)
{
    // t counts lengths of V, so 1 is the planned corner itself. A result of 3 with boundary 0
    // means that nothing was hit.
    tBest = 3.0;
    boundary = 0;
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    long status = q.face->IntersectSegment(P, P + 3.0 * V, q.face->GetTolerance(), points, edges, q.tree);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        double t = 0.0;
        if ((status = gkgu_LineClosestPoint(P, V, points[i], t)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
        // Hits at the start of the ray belong to the edges meeting at P and say nothing about the
        // room ahead.
        if (t > 1e-6 && t < tBest) {
            tBest = t;
            boundary = q.ages[q.Id(edges[i])] == 0;
        }
    }
    return 1000;
}

// The vertices of the face inside a triangle: more than one sets the edge
// aside, exactly one is taken.
long my_free_triangle(my_Quads& q, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                      GkPolyVertex*& found, int& aside)
{
    GkTA<GkPolyEdge*> inside(0, nullptr, 0);
    GkPolyEdge* best = nullptr;
    long status = q.face->FindVerticesInTriangle(a, b, c, q.tree, inside, best);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (inside.GetSize() > 1)
        aside = 1;
    else if (inside.GetSize() == 1)
        found = inside[0]->GetStartVertex();
    return 1000;
}

long my_side_is_free(my_Quads& q, const GkVector3d& a, const GkVector3d& b, int& aside)
{
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    long status = q.face->IntersectSegment(a, b, q.face->GetTolerance(), points, edges, q.tree);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (points.GetSize() > 0)
        aside = 1;
    return 1000;
}

// Where to put the corners of the piece on edge e of age a; aside when the
// edge is to be set aside.
long my_place_corners(my_Quads& q, GkPolyEdge* e, uint32_t a, my_Piece& piece, int& aside)
{
    aside = 0;
    GkPolyFace* f = q.face;
    const int cb = q.callbackForm;
    const double L = q.edgeLength;
    const GkVector3d P0 = e->GetStartPoint(), P1 = e->GetEndPoint();
    GkVector3d D = P1 - P0;
    // An edge of almost no length has no usable direction and would fail in Unitize. Setting it
    // aside lets the rest of the face go on.
    if (D.LengthSquared() < 1e-24) {
        aside = 1;
        return 1000;
    }
    GkPolyEdge* prev = e->GetCWPolyEdge();
    GkPolyEdge* next = e->GetCCWPolyEdge();
    GkPolyEdge* prev2 = prev->GetCWPolyEdge();
    GkPolyEdge* next2 = next->GetCCWPolyEdge();
    GkVector3d B = e->ComputeBinormal();
    long status = D.Unitize();
    if (status == 1000)
        status = B.Unitize();
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    GkVector3d Bp = prev->ComputeBinormal(), Bn = next->ComputeBinormal();
    if (Bp.LengthSquared() > 0.0)
        Bp.Unitize();
    if (Bn.LengthSquared() > 0.0)
        Bn.Unitize();
    const GkVector3d Nf = f->GetNormal(0, 0);
    double angle0 = 0.0, angle1 = 0.0, span = 0.0;
    e->IsConvexCorner(Nf, angle0, span);
    next->IsConvexCorner(Nf, angle1, span);

    // Corner directions: bisectors of the inward normals.
    GkVector3d S0 = B + Bp, S1 = B + Bn;
    // The two normals cancel when a neighbour folds straight back over the edge, and then there is
    // no bisector to follow.
    if (S0.LengthSquared() < 1e-24 || S1.LengthSquared() < 1e-24) {
        aside = 1;
        return 1000;
    }
    S0.Unitize();
    S1.Unitize();
    const double reflex = cb ? 260.0 : 280.0;
    // The bisector of a 260 degree corner already leans 40 degrees off the perpendicular of the
    // edge. Beyond the limit the plain inward normal is used, so that the side does not lean any
    // further.
    if (angle0 > reflex)
        S0 = B;
    if (angle1 > reflex)
        S1 = B;

    // First corners.
    if (cb) {
        // The second side is chopped with the length the first one reached, so it sees any
        // shortening there. If it ends up at another length, the first corner is placed again with
        // that one.
        double len0 = 0.0, len1 = 0.0;
        piece.C0 = q.callback->EdgeChopping(L, L, 1.5, P0, S0, len0);
        piece.C1 = q.callback->EdgeChopping(L, len0, 1.5, P1, S1, len1);
        // Both corners at the same length.
        if (!my_same(len0, len1))
            piece.C0 = q.callback->PointAt3DDistInUV(P0, S0, len1);
    } else if (q.fixedDepth) {
        // Here L is the length of the side, in the other branch it is the depth of the piece. At a
        // 270 degree corner with the edge along +x and L = 1, this gives (-0.707, 0.707) from the
        // corner, while the line at depth 1 gives (-1, 1).
        piece.C0 = P0 + L * S0;
        piece.C1 = P1 + L * S1;
    } else {
        const GkVector3d F = 0.5 * (P0 + P1) + L * B;
        if ((status = my_closest_on_line(P0, S0, F, D, piece.C0)) != 1000 ||
            (status = my_closest_on_line(P1, S1, F, D, piece.C1)) != 1000)
            return status;
    }

    // Early apex.
    GkVector3d meet[2];
    unsigned long count = 0;
    if ((status = my_segments_meet(P0, piece.C0, P1, piece.C1, count, meet)) != 1000)
        return status;
    // When the sides cross between two fairly open corners, their crossing point becomes the tip
    // of a triangle. With a smaller sum the sharp-corner rules below are tried first.
    if (count >= 1 && angle0 + angle1 > 270.0) {
        piece.C0 = piece.C1 = meet[0];
        piece.apex = 1;
    }

    // Sharp corners reuse the vertex beyond them.
    const double sharp = cb ? 120.0 : 140.0;
    // At a sharp corner the neighbouring edge itself serves as the side of the piece, so no new
    // side is needed there. The other corner is then placed level with its far end, which replaces
    // an apex found above.
    if (angle0 < sharp) {
        piece.apex = 0;
        piece.Near(prev->GetStartVertex());
        if ((status = my_closest_on_line(P1, S1, piece.C0, D, piece.C1)) != 1000)
            return status;
        GkPolyVertex* X = prev2->GetStartVertex();
        // X lies one edge beyond the reused side. If it is nearer to the new corner than a tenth
        // of that side, it is taken, since a fresh vertex beside it would leave a tiny gap.
        if (P0.DistanceBetween(piece.C0) / 10.0 > X->GetPoint().DistanceBetween(piece.C1)) {
            piece.Far(X);
        } else if (cb) {
            piece.C1 = my_follow_sharp_side(q, P1, S1, P0, P0, piece.C0);
        } else if (q.fixedDepth) {
            // The new side may be at most a fifth longer than the reused one and no longer than L.
            // A side of 0.5 on a base of 1 with L = 1 gives 0.5 + 0.1 = 0.6.
            const double s = P0.DistanceBetween(piece.C0);
            piece.C1 = P1 + std::fmin(s + 0.2 * std::fmin(s, P0.DistanceBetween(P1)), L) * S1;
        }
    }
    if (angle1 < sharp) {
        piece.apex = 0;
        piece.Far(next->GetEndVertex());
        // If the near corner is already a vertex, it is kept: both neighbours then form the sides.
        // Only a free near corner is placed again to match this side.
        if (!piece.V0) {
            if ((status = my_closest_on_line(P0, S0, piece.C1, D, piece.C0)) != 1000)
                return status;
            GkPolyVertex* Y = next2->GetEndVertex();
            if (P1.DistanceBetween(piece.C1) / 10.0 > Y->GetPoint().DistanceBetween(piece.C0)) {
                piece.Near(Y);
            } else if (cb) {
                piece.C0 = my_follow_sharp_side(q, P0, S0, P1, P1, piece.C1);
            } else if (q.fixedDepth) {
                const double s = P1.DistanceBetween(piece.C1);
                piece.C0 = P0 + std::fmin(s + 0.2 * std::fmin(s, P0.DistanceBetween(P1)), L) * S0;
            }
        }
    }

    // Look-ahead on the first row: keep room for the rows to come.
    if (a == 0) {
        // The share of the planned side that is used; 1 leaves it alone. An initial edge hit at
        // 1.5 lengths gives 0.333 * 1.5, about 0.5, as its own row needs room too, and an inner
        // edge hit there gives 0.75. With nothing hit the value is at least 1. Only free corners
        // move, never existing vertices.
        double w = 1.0;
        double t = 0.0;
        int boundary = 0;
        if (!piece.V0) {
            if ((status = my_look_ahead(q, P0, piece.C0 - P0, t, boundary)) != 1000)
                return status;
            if (t > 0.05)
                w = (boundary ? 0.333 : 0.5) * t;
        }
        if (!piece.V1) {
            if ((status = my_look_ahead(q, P1, piece.C1 - P1, t, boundary)) != 1000)
                return status;
            if (t > 0.05)
                w = (boundary ? 0.333 : 0.5) * t;
        }
        if (w < 1.0) {
            if (!piece.V0)
                piece.C0 = P0 + w * (piece.C0 - P0);
            if (!piece.V1)
                piece.C1 = P1 + w * (piece.C1 - P1);
        }
    }

    // Grid adjustment through the callback, inner rows only.
    if (cb && a > 0) {
        GkTessGridPoint g0, g1;
        GkPolyVertex* corners[2] = {piece.V0, piece.V1};
        GkTessGridPoint* grids[2] = {&g0, &g1};
        for (int k = 0; k < 2; ++k) {
            GkTessGridPoint& g = *grids[k];
            GkVector3d& C = k == 0 ? piece.C0 : piece.C1;
            if (!corners[k]) {
                // A free corner may be moved by the callback, so its point is taken over from the
                // grid record. A corner on a vertex cannot move; it is only checked for lying on a
                // grid point.
                q.callback->Tweak(k == 0 ? P0 : P1, C, k == 0 ? P1 : P0, k == 0 ? piece.C1 : piece.C0, g);
                C = g.m_point;
            } else {
                const GkVector3d at = corners[k]->GetPoint();
                const GkVector3d near = q.callback->FindPointNear(at, g.m_ulUIndex, g.m_ulVIndex);
                g.m_pVertex = corners[k];
                g.m_point = at;
                if ((near - at).LengthSquared() < 1e-24)
                    g.m_bOnGrid = 1;
            }
        }
        q.callback->TweakQuad(P0, g0, P1, g1, angle0, angle1, piece.C0, piece.C1);
        // A corner that is a vertex stays on it.
        piece.Near(piece.V0);
        piece.Far(piece.V1);
        if (piece.V0 && piece.V1 && g0.m_bOnGrid && g1.m_bOnGrid) {
            // The indices are unsigned, so the smaller is taken from the larger to avoid wrapping.
            const unsigned long du = g0.m_ulUIndex > g1.m_ulUIndex ? g0.m_ulUIndex - g1.m_ulUIndex
                                                                   : g1.m_ulUIndex - g0.m_ulUIndex;
            const unsigned long dv = g0.m_ulVIndex > g1.m_ulVIndex ? g0.m_ulVIndex - g1.m_ulVIndex
                                                                   : g1.m_ulVIndex - g0.m_ulVIndex;
            // Vertices at grid indices (3, 5) and (4, 5) are one step apart and may form a side,
            // but (3, 5) and (4, 6) give 2 and would cut across a cell. Both corners then go to
            // the vertex with the shorter diagonal, and the piece is later taken as a triangle.
            if (du + dv > 1) {
                if (piece.C1.DistanceBetween(P0) > piece.C0.DistanceBetween(P1))
                    piece.Far(piece.V0);
                else
                    piece.Near(piece.V1);
            }
        }
    }

    // Reuse of nearby vertices, inner rows only.
    if (a > 0) {
        const double divisor = cb ? 8.0 : 2.0;
        const double base = P0.DistanceBetween(P1);
        GkPolyEdge* at = nullptr;
        if (!piece.V0) {
            // The search radius follows the shorter of side and base. With a side of 1 and a base
            // of 0.8 it is 0.4 in model space and 0.1 in the callback form.
            const double r = std::fmin(P0.DistanceBetween(piece.C0), base) / divisor;
            if ((status = f->ClosestVertex(piece.C0, r, at)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            // The near corner must not jump to the vertex that ends the next edge, on the opposite
            // side of the piece. The far corner is kept off the start of the previous edge in the
            // same way.
            if (at && at->GetStartVertex() != next->GetEndVertex())
                piece.Near(at->GetStartVertex());
        }
        if (!piece.V1) {
            const double r = std::fmin(P1.DistanceBetween(piece.C1), base) / divisor;
            if ((status = f->ClosestVertex(piece.C1, r, at)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (at && at->GetStartVertex() != prev->GetStartVertex())
                piece.Far(at->GetStartVertex());
        }
    }

    // A corner that fell on its end of the edge makes a triangle.
    if (cb) {
        // A side of no length cannot be made, so the piece keeps only its other corner as the tip.
        // If it was a triangle already, or the second side vanishes too, nothing is left and the
        // edge is set aside.
        if ((piece.C0 - P0).LengthSquared() < 1e-24) {
            if (piece.apex) {
                aside = 1;
                return 1000;
            }
            piece.C0 = piece.C1;
            piece.V0 = piece.V1;
            piece.apex = 1;
        }
        if ((piece.C1 - P1).LengthSquared() < 1e-24) {
            if (piece.apex) {
                aside = 1;
                return 1000;
            }
            piece.C1 = piece.C0;
            piece.V1 = piece.V0;
            piece.apex = 1;
        }
    }

    // Crossing or crowded sides collapse the piece into a triangle.
    if (!piece.apex) {
        if ((status = my_segments_meet(P0, piece.C0, P1, piece.C1, count, meet)) != 1000)
            return status;
        int collapse = count > 0;
        if (!collapse) {
            if (cb) {
                const double side = q.Length(piece.C0, piece.C1);
                collapse = a > 0 ? side < L / 10.0 : side < q.Length(P0, P1) / 20.0;
            } else {
                // h is the mean length of the two sides. With sides of 1, a far side of 0.4 is
                // kept on the first row, where the limit is 0.05, and collapses on inner rows,
                // where it is 0.5.
                const double h = 0.5 * (P0.DistanceBetween(piece.C0) + P1.DistanceBetween(piece.C1));
                const double side = piece.C0.DistanceBetween(piece.C1);
                collapse = h / 20.0 > side || (a > 0 && h / 2.0 > side);
            }
        }
        if (collapse) {
            piece.apex = 1;
            if (piece.V0 && piece.V1) {
                // Only one vertex can be the tip; the one at the narrower corner stays.
                if (angle0 < angle1)
                    piece.V1 = nullptr;
                else
                    piece.V0 = nullptr;
            }
            if (piece.V0) {
                piece.Far(piece.V0);
            } else if (piece.V1) {
                piece.Near(piece.V1);
            } else {
                piece.C0 = piece.C1 = 0.5 * (piece.C0 + piece.C1);
            }
        }
    }

    // A triangle next to a sharp corner becomes a quadrilateral.
    if (piece.apex) {
        const double limit = cb ? 130.0 : 175.0;
        GkPolyEdge* first = nullptr;
        GkPolyEdge* second = nullptr;
        if ((piece.V0 && (status = piece.V0->FindPolyEdgeBetween(e->GetStartVertex(), first)) != 1000) ||
            (piece.V1 && (status = piece.V1->FindPolyEdgeBetween(e->GetEndVertex(), second)) != 1000)) {
            GK_POLY_REPORT(status);
            return status;
        }
        int previousChoice = 0, nextChoice = 0;
        // If one side of the triangle exists already, widening is considered at the other end
        // only. If neither exists, the end with the smaller angle is tried. If both exist, or the
        // angles are equal, no end is chosen and the triangle stays.
        if (first && !second)
            nextChoice = angle1 < limit;
        else if (!first && second)
            previousChoice = angle0 < limit;
        else if (!first && !second) {
            if (angle1 > angle0 && angle0 < limit)
                previousChoice = 1;
            else if (angle1 < angle0 && angle1 < limit)
                nextChoice = 1;
        }
        if (previousChoice) {
            piece.apex = 0;
            piece.Near(prev->GetStartVertex());
            GkVector3d A = Bp + prev2->ComputeBinormal();
            if (!second && A.LengthSquared() > 1e-12) {
                A.Unitize();
                double t1 = 0.0, s = 0.0, u = 0.0;
                if ((status = gkgu_LineClosestPoint(P1, S1, piece.C1, t1)) != 1000 ||
                    (status = gkgu_LineLineClosestPoint(piece.C0, A, P1, S1, s, u)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if (u < t1 && s > 0.01) {
                    piece.C1 = P1 + s * S1;
                    piece.V1 = nullptr;
                }
            }
        } else if (nextChoice) {
            piece.apex = 0;
            piece.Far(next->GetEndVertex());
            GkVector3d A = Bn + next2->ComputeBinormal();
            if (!first && A.LengthSquared() > 1e-12) {
                A.Unitize();
                double t0 = 0.0, s = 0.0, u = 0.0;
                if ((status = gkgu_LineClosestPoint(P0, S0, piece.C0, t0)) != 1000 ||
                    (status = gkgu_LineLineClosestPoint(piece.C1, A, P0, S0, s, u)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if (u < t0 && s > 0.01) {
                    piece.C0 = P0 + s * S0;
                    piece.V0 = nullptr;
                }
            }
        }
    }
    // Different steps above may have led both corners to the same vertex, which leaves a triangle
    // whatever apex said.
    if (piece.V0 && piece.V1 == piece.V0)
        piece.apex = 1;

    // The piece must be empty and its new sides free.
    GkPolyVertex* found = nullptr;
    // The quadrilateral is tested as two triangles, this one and P1, C1, C0. A single vertex found
    // inside becomes the corner itself, so the second triangle and the sides must be tested after
    // it, with the corners where they end up.
    if ((status = my_free_triangle(q, P0, P1, piece.C0, found, aside)) != 1000 || aside)
        return status;
    if (found)
        piece.Near(found);
    if (!piece.apex) {
        found = nullptr;
        if ((status = my_free_triangle(q, P1, piece.C1, piece.C0, found, aside)) != 1000 || aside)
            return status;
        if (found)
            piece.Far(found);
    }
    if ((status = my_side_is_free(q, P0, piece.C0, aside)) != 1000 || aside)
        return status;
    if ((status = my_side_is_free(q, P1, piece.C1, aside)) != 1000 || aside)
        return status;
    if (!piece.apex && (status = my_side_is_free(q, piece.C0, piece.C1, aside)) != 1000)
        return status;
    return 1000;
}

// Triangulates a remainder and lists its triangles; the new edges inside it
// get identifiers of an inner row.
long my_triangulate_rest(my_Quads& q, GkPolyFace* f, GkTA<GkPolyFace*>& newFaces)
{
    uint32_t age = 0;
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    f->GetPolyEdges(edges);
    // The edges known before the triangulation; an edge not in this set is new and needs an
    // identifier.
    std::set<GkPolyEdge*> before(edges.GetDataArray(), edges.GetDataArray() + edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        age = std::max(age, q.ages[q.Id(edges[i])]);
    // The triangulation keeps its own slots in the edges' long values: the
    // identifiers are put back afterwards.
    std::vector<long> ids(edges.GetSize());
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        ids[i] = edges[i]->GetLongValue();
    GkTA<GkPolyFace*> made(0, nullptr, 0);
    long status = f->TriangulatePlanar(made);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        edges[i]->SetLongValue(ids[i]);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    newFaces.Append(made);
    // f is scanned together with the new faces but is not listed as one: it is either the face
    // passed in by the caller or was listed when it was split off.
    made.Add(f);
    for (unsigned long i = 0; i < made.GetSize(); ++i) {
        edges.ReSet();
        made[i]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k)
            if (before.insert(edges[k]).second) {
                q.Register(edges[k], my_add(age, 1));
                // The other half is noted as well. It turns up again in the neighbouring triangle
                // and must not get a second identifier there.
                if (edges[k]->GetRadial())
                    before.insert(edges[k]->GetRadial());
            }
    }
    return 1000;
}

long my_make_edge(GkPolyFace* f, GkPolyVertex* a, GkPolyVertex* b, GkPolyEdge*& edge, GkPolyFace*& newFace)
{
    GkPolyLoop* newLoop = nullptr;
    long status = f->GetPolyBrep()->MakeEdgeInFace(f, a, b, f->GetTolerance(), edge, newLoop, newFace);
    // An edge is needed by what follows, so a success without one is turned into a failure.
    if (status == 1000 && !edge)
        status = 1006;
    if (status != 1000)
        GK_POLY_REPORT(status);
    return status;
}

// Starts with one face on the stack and takes each face to at most four edges. A cut that divides
// a face puts the new part on the stack. Faces made so far stay in the model when an error ends
// the run. Both lists are emptied first, and a face of two edges or fewer returns success with
// empty lists.
long my_remesh(GkPolyFace* face, my_Quads& q, GkTA<GkPolyFace*>& newFaces, GkTA<GkPolyFace*>& interiorFaces)
{
    newFaces.ReSet();
    interiorFaces.ReSet();
    GkTA<GkPolyEdge*> edges(256, nullptr, 0);
    face->GetPolyEdges(edges);
    if (edges.GetSize() <= 2)
        return 1000;
    GkExtent3d box;
    long status = face->CalculateBoundingBox(box);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    q.normal = q.callbackForm ? q.callback->GetNormal(face) : face->GetNormal(1, 0);
    std::unique_ptr<GkTree> tree(new (face->GetContext()) GkTree(box, 64, 16));
    q.tree = tree.get();
    q.referenceLength = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* e = edges[i];
        e->SetLongValue((long)i);
        q.scores.push_back(0);
        // The callback can keep an edge from being cut on through its age. At 1000 points for each
        // row, an initial age of 100000 alone exceeds kNeverChosen.
        q.ages.push_back(q.callbackForm ? (uint32_t)q.callback->GetInitialAge(e) : 0u);
        q.active.push_back(1);
        q.referenceLength = std::fmax(q.referenceLength, e->GetStartPoint().DistanceBetween(e->GetEndPoint()));
        if ((status = q.File(e)) != 1000)
            return status;
    }
    // A face of 12 edges gets 240 rounds. They are shared by all faces on the stack, and rounds
    // that merely set an edge aside count too, which ensures that the loop ends.
    const unsigned long budget = kIterationsPerEdge * edges.GetSize();
    unsigned long iterations = 0;
    unsigned long stall = 0;
    std::vector<GkPolyFace*> stack(1, face);
    while (!stack.empty()) {
        GkPolyFace* f = stack.back();
        stack.pop_back();
        q.face = f;
        // In the callback form each face taken from the stack starts with fresh scores and all its
        // edges available. Putting a face back on the stack therefore gives its edges another try.
        if (q.callbackForm) {
            edges.ReSet();
            f->GetPolyEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                q.scores[q.Id(edges[i])] = 0;
                q.active[q.Id(edges[i])] = 1;
            }
        }
        for (;;) {
            edges.ReSet();
            f->GetPolyEdges(edges);
            if (edges.GetSize() <= 4)
                break;
            // The budget spent, what is left is triangulated.
            if (++iterations > budget) {
                if ((status = my_triangulate_rest(q, f, newFaces)) != 1000)
                    return status;
                break;
            }
            for (GkPolyVertex* v : q.refresh) {
                GkTA<GkPolyEdge*> around(0, nullptr, 0);
                v->GetPolyEdgesOfFace(f, around);
                for (unsigned long i = 0; i < around.GetSize(); ++i)
                    if (around[i]->GetStartVertex() == v) {
                        q.scores[q.Id(around[i])] = 0;
                        q.active[q.Id(around[i])] = 1;
                    }
            }
            q.refresh.clear();

            GkPolyEdge* chosen = nullptr;
            uint32_t best = kNeverChosen;
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                GkPolyEdge* e = edges[i];
                const unsigned long id = q.Id(e);
                if (!q.active[id])
                    continue;
                if (q.scores[id] == 0)
                    q.scores[id] = q.Score(e);
                // The strict comparison gives ties to the edge listed first, and with best
                // starting at kNeverChosen, scores at or above it are passed over.
                if (q.scores[id] < best) {
                    best = q.scores[id];
                    chosen = e;
                }
            }
            if (!chosen) {
                // The face gets a second try before it is triangulated. If it stalls with 9 edges
                // it goes back on the stack; if it stalls at 9 again, nothing was gained and the
                // else path below triangulates it. Comparing the counts keeps this from repeating
                // forever.
                if (q.callbackForm && edges.GetSize() != stall) {
                    stall = edges.GetSize();
                    stack.push_back(f);
                    break;
                }
                if ((status = my_triangulate_rest(q, f, newFaces)) != 1000)
                    return status;
                // Back to the size test, where f, now reduced by the triangulation, leaves the
                // loop.
                continue;
            }

            const uint32_t a = q.ages[q.Id(chosen)];
            my_Piece piece;
            int aside = 0;
            if ((status = my_place_corners(q, chosen, a, piece, aside)) != 1000)
                return status;
            if (aside) {
                q.SetAside(chosen);
                continue;
            }
            GkPolyVertex* start = chosen->GetStartVertex();
            GkPolyVertex* end = chosen->GetEndVertex();
            GkPolyVertex* freshNear = nullptr;
            GkPolyVertex* freshFar = nullptr;
            if (!piece.V0) {
                // An apex found at an existing vertex for its far corner
                // only is no piece to make: like a piece that is not free,
                // it is set aside rather than the face given up.
                if (piece.apex && piece.V1) {
                    q.SetAside(chosen);
                    continue;
                }
                // A new corner first stands alone in the face as a loop of one vertex, because an
                // edge can only be made between two vertices. The side edge made later ties it to
                // the boundary.
                GkPolyEdge* le = nullptr;
                GkPolyLoop* ll = nullptr;
                if ((status = f->AddSingleVertexLoop(piece.C0, f->GetTolerance(), piece.V0, le, ll)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if (!piece.V0) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                freshNear = piece.V0;
            }
            if (piece.apex) {
                piece.V1 = piece.V0;
            } else if (!piece.V1) {
                GkPolyEdge* le = nullptr;
                GkPolyLoop* ll = nullptr;
                if ((status = f->AddSingleVertexLoop(piece.C1, f->GetTolerance(), piece.V1, le, ll)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if (!piece.V1) {
                    GK_POLY_REPORT(1006);
                    return 1006;
                }
                freshFar = piece.V1;
            }

            // The side edges, and in the callback form their sector angles,
            // which are checked before anything is made so that a refused
            // piece leaves no loose vertex behind.
            GkPolyVertex* sides[2][2] = {{piece.V0, start}, {piece.V1, end}};
            // A side that is already an edge of the model, as at a reused sharp corner, is not
            // made twice, and a corner lying on its own end of the base needs none.
            int needed[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                GkPolyEdge* existing = nullptr;
                if (sides[k][0] == sides[k][1])
                    continue;
                if ((status = sides[k][0]->FindPolyEdgeBetween(sides[k][1], existing)) != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                needed[k] = !existing;
            }
            if (q.callbackForm) {
                int refused = 0;
                for (int k = 0; k < 2 && !refused; ++k) {
                    double angle = 360.0;
                    if (needed[k] &&
                        (status = my_minimum_sector_angles(f, q.normal, sides[k][0], sides[k][1], angle)) != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    refused = needed[k] && angle <= kMinSectorAngle;
                }
                // Nothing but the fresh vertices has been added at this point, so removing them
                // restores the face before the edge is set aside.
                if (refused) {
                    if (freshFar)
                        f->GetPolyBrep()->DeleteVertexLoop(freshFar);
                    if (freshNear)
                        f->GetPolyBrep()->DeleteVertexLoop(freshNear);
                    q.SetAside(chosen);
                    continue;
                }
            }
            int made = 0;
            int restart = 0;
            for (int k = 0; k < 2 && !restart; ++k) {
                if (!needed[k])
                    continue;
                q.refresh.push_back(sides[k][0]);
                q.refresh.push_back(sides[k][1]);
                GkPolyEdge* edge = nullptr;
                GkPolyFace* split = nullptr;
                if ((status = my_make_edge(f, sides[k][0], sides[k][1], edge, split)) != 1000)
                    return status;
                made = 1;
                q.Register(edge, my_add(a, 1));
                q.ResetNeighbours(edge);
                if ((status = q.FileBoth(edge)) != 1000)
                    return status;
                // The side edge has divided the face, and the other corners of the piece may now
                // lie in either part. The rest of the piece is dropped and both parts go on the
                // stack, f on top. A fresh far corner without its side edge is removed, or it
                // would stay behind as a loose vertex.
                if (split) {
                    newFaces.Add(split);
                    stack.push_back(split);
                    stack.push_back(f);
                    // What blocked an edge before may now lie in the other part, so all edges are
                    // tried again.
                    std::fill(q.active.begin(), q.active.end(), 1);
                    if (k == 0 && freshFar)
                        f->GetPolyBrep()->DeleteVertexLoop(freshFar);
                    restart = 1;
                }
            }
            if (restart)
                break;
            if (!piece.apex && piece.V0 == piece.V1)
                piece.apex = 1;
            GkPolyEdge* existing = nullptr;
            if (!piece.apex && (status = piece.V1->FindPolyEdgeBetween(piece.V0, existing)) != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            if (!piece.apex && !existing) {
                q.refresh.push_back(piece.V0);
                q.refresh.push_back(piece.V1);
                int make = 1;
                if (q.callbackForm) {
                    double angle = 360.0;
                    if ((status = my_minimum_sector_angles(f, q.normal, piece.V0, piece.V1, angle)) != 1000) {
                        GK_POLY_REPORT(status);
                        return status;
                    }
                    // A closing edge that would leave a sliver is left out, but the sides already
                    // made stay and bound the next pieces.
                    make = angle > kMinSectorAngle;
                } else if (q.edgeLength / 1000.0 > piece.V0->GetPoint().DistanceBetween(piece.V1->GetPoint())) {
                    // In model space a closing edge shorter than a thousandth of the wanted length
                    // ends the run for this face with an error.
                    GK_POLY_REPORT(1001);
                    return 1001;
                }
                if (make) {
                    GkPolyEdge* closing = nullptr;
                    GkPolyFace* split = nullptr;
                    if ((status = my_make_edge(f, piece.V0, piece.V1, closing, split)) != 1000)
                        return status;
                    made = 1;
                    const unsigned long id = q.Register(closing, my_add(a, 1));
                    q.ResetNeighbours(closing);
                    const double length =
                        q.callbackForm ? q.callback->Get3DPoint(closing->GetStartPoint())
                                             .DistanceBetween(q.callback->Get3DPoint(closing->GetEndPoint()))
                                       : closing->GetStartPoint().DistanceBetween(closing->GetEndPoint());
                    if (split) {
                        newFaces.Add(split);
                        stack.push_back(split);
                    }
                    if ((status = q.FileBoth(closing)) != 1000)
                        return status;
                    // Inner edges can grow long where rows fan out. With an edge length of 1, a
                    // closing edge of 2.5 is halved into two of 1.25, while one of exactly 2 stays
                    // whole. Pieces on the initial boundary keep their far side in one part.
                    if (a != 0 && length > 2.0 * q.edgeLength) {
                        GkVector3d mid;
                        if ((status = closing->EvaluatePoint(0.5, mid)) != 1000) {
                            GK_POLY_REPORT(status);
                            return status;
                        }
                        GkPolyEdge* second = nullptr;
                        GkPolyVertex* vertex = nullptr;
                        GkPolyFace* owner = closing->GetPolyFace();
                        if ((status = owner->MakeVertexSplitPolyEdge(closing, mid, second, vertex)) != 1000) {
                            GK_POLY_REPORT(status);
                            return status;
                        }
                        // Restored on both halves, since the table entries must still be found
                        // after the split. The box filed before the split still covers the
                        // shortened edge; only the second part is filed anew.
                        closing->SetLongValue((long)id);
                        if (closing->GetRadial())
                            closing->GetRadial()->SetLongValue((long)id);
                        if (second) {
                            q.Register(second, my_add(a, 1));
                            q.ResetNeighbours(second);
                            if ((status = q.FileBoth(second)) != 1000)
                                return status;
                        }
                    }
                }
            }
            // All edges of this piece existed already. Without setting the edge aside the same
            // choice could return in each round until the budget is spent.
            if (!made)
                q.SetAside(chosen);
        }
    }

    // Faces away from the initial boundary: no edge of age 0.
    for (unsigned long i = 0; i < newFaces.GetSize(); ++i) {
        edges.ReSet();
        newFaces[i]->GetPolyEdges(edges);
        int boundary = 0;
        for (unsigned long k = 0; k < edges.GetSize() && !boundary; ++k) {
            // Id() would not do here: it sends a foreign long value to slot 0, whose age may be 0,
            // and the face would wrongly count as lying on the boundary.
            const long id = edges[k]->GetLongValue();
            boundary = id >= 0 && (unsigned long)id < q.ages.size() && q.ages[(unsigned long)id] == 0;
        }
        if (!boundary)
            interiorFaces.Add(newFaces[i]);
    }
    return 1000;
}

// Steps shared by the two B-rep forms: the optional coplanar clean-up and
// the cutting of long edges into equal pieces.
long my_prepare_brep(GkPolyBrep* brep, double edgeLength, int cleanupCoplanar, int removeOnlyInvisibleEdges)
{
    const GkContext* context = brep->GetContext();
    if (cleanupCoplanar) {
        std::unique_ptr<GkPolyMerge> merge(
            new (*context) GkPolyMerge(*context, brep, brep, brep->GetTolerance(), 0.3490658503988659));
        merge->SetRemoveOnlyInvisibleEdges(removeOnlyInvisibleEdges);
        long status = merge->CleanupCoPlanarFaces();
        if (status != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    GkTA<GkPolyEdge*> edges(0, nullptr, 0);
    edges.SetContext(context);
    brep->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkPolyEdge* edge = edges[i];
        const double length = edge->Length();
        if (!(length > edgeLength))
            continue;
        // Rounds the quotient up. A length of 2.5 with an edge length of 1 gives 3 pieces of about
        // 0.83. A length of 2 gives just under 3 and so 2 pieces; without the small reduction it
        // would be cut into 3.
        const unsigned long n = (unsigned long)((length + edgeLength - 1e-12 * edgeLength) / edgeLength);
        GkTA<GkVector3d> points(0, nullptr, 0);
        points.SetContext(context);
        double t = 0.0;
        // All points are computed before the first split, because a split shortens the edge and
        // the same parameter would then mean another place.
        for (unsigned long k = 1; k < n; ++k) {
            t += 1.0 / (double)n;
            GkVector3d p;
            long status = edge->EvaluatePoint(t, p);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            points.Add(p);
        }
        GkPolyFace* face = edge->GetPolyFace();
        if (!face)
            break;
        GkPolyEdge* piece = edge;
        for (unsigned long k = 0; k < points.GetSize(); ++k) {
            GkPolyEdge* next = nullptr;
            GkPolyVertex* vertex = nullptr;
            long status = piece->GetPolyFace()->MakeVertexSplitPolyEdge(piece, points[k], next, vertex);
            if (status != 1000) {
                GK_POLY_REPORT(status);
                return status;
            }
            // The points run from the start of the edge to its end, so the next one lies on the
            // part after the new vertex.
            piece = next;
        }
    }
    return 1000;
}

} // namespace

long GkPolyFace::TessellateWithQuads(double edgeLength, GkTessCallback& callback, GkTA<GkPolyFace*>& newFaces,
                                     GkTA<GkPolyFace*>& interiorFaces)
{
    // The values follow the order of the fields in my_Quads, so a field added there must be added
    // here and in TessellatePolygonWithQuads. The normal, the reference length and the tree are
    // placeholders until my_remesh sets them.
    my_Quads q{this, &callback, 1, 0, edgeLength, 0.0, GkVector3d(0, 0, 1), {}, {}, {}, nullptr, {}};
    return my_remesh(this, q, newFaces, interiorFaces);
}

long GkPolyFace::TessellatePolygonWithQuads(double edgeLength, int fixedDepth, GkTA<GkPolyFace*>& newFaces,
                                            GkTA<GkPolyFace*>& interiorFaces)
{
    NewMark2();
    NewMark();
    GkTessCallback modelSpace;
    // The callback fills the pointer of my_Quads; with the form set to 0, lengths, normals and
    // corners come from model space.
    my_Quads q{this, &modelSpace, 0, fixedDepth, edgeLength, 0.0, GkVector3d(0, 0, 1), {}, {}, {}, nullptr, {}};
    return my_remesh(this, q, newFaces, interiorFaces);
}

namespace {

// The B-rep forms: the shared preparation, then every face by the given
// face operation, each face's interior faces smoothed when asked.
template <class FaceOp>
long my_remesh_brep(GkPolyBrep* brep, double edgeLength, int cleanupCoplanar, int removeOnlyInvisibleEdges,
                    int smooth, FaceOp faceOp)
{
    // Cutting long edges for the whole model first gives two faces the same points on their shared
    // edge, before either is remeshed.
    long status = my_prepare_brep(brep, edgeLength, cleanupCoplanar, removeOnlyInvisibleEdges);
    if (status != 1000)
        return status;
    GkTA<GkPolyFace*> faces(0, nullptr, 0), newFaces(0, nullptr, 0), interiorFaces(0, nullptr, 0);
    faces.SetContext(brep->GetContext());
    newFaces.SetContext(brep->GetContext());
    interiorFaces.SetContext(brep->GetContext());
    // The list is taken after the preparation, which may merge faces. Faces made during the loop
    // are not in it and are not remeshed again.
    brep->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // A face that fails has reported; the others go on.
        if (faceOp(faces[i], newFaces, interiorFaces) != 1000)
            continue;
        // interiorFaces is emptied at the start of each face's run, so only the faces just made
        // inside the current one are smoothed. A failure here ends the whole call, unlike that of
        // a single face.
        if (smooth && (status = brep->SmoothPolygons(interiorFaces, 10, 0.2)) != 1000) {
            GK_POLY_REPORT(status);
            return status;
        }
    }
    return 1000;
}

} // namespace

long GkPolyBrep::TessellatePolygonWithQuads(double edgeLength, int cleanupCoplanar, int removeOnlyInvisibleEdges,
                                            int smooth, int fixedDepth)
{
    return my_remesh_brep(this, edgeLength, cleanupCoplanar, removeOnlyInvisibleEdges, smooth,
                          [&](GkPolyFace* face, GkTA<GkPolyFace*>& made, GkTA<GkPolyFace*>& interior) {
                              return face->TessellatePolygonWithQuads(edgeLength, fixedDepth, made, interior);
                          });
}

long GkPolyBrep::TessellateWithQuads(double edgeLength, int cleanupCoplanar, int removeOnlyInvisibleEdges, int smooth,
                                     int)
{
    GkTessCallback callback;
    return my_remesh_brep(this, edgeLength, cleanupCoplanar, removeOnlyInvisibleEdges, smooth,
                          [&](GkPolyFace* face, GkTA<GkPolyFace*>& made, GkTA<GkPolyFace*>& interior) {
                              return face->TessellateWithQuads(edgeLength, callback, made, interior);
                          });
}
