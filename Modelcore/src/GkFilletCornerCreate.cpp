// The corner factory: the walk around the vertex, the tests that tell the
// corner classes apart and the choice among them.

#include "GkFilletCorner.h"
#include "GkFilletCornerInternal.h"

#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#undef GK_FILE
// Walks clockwise around a model vertex, counts the edges that meet there and those that are
// filleted, and builds the corner class that fits both counts. Tangency, convexity and concavity
// tests settle the cases the counts leave open. The walk must close before the counts mean
// anything, and the tightest tolerances of the fillets are gathered before the choice is made. The
// list of edges found on the walk goes to the new corner, and is deleted here when no corner is
// built.
#define GK_FILE "GkFilletCorner"

namespace {

double const kHalfPi = 1.5707963267948966;
double const kPi = 3.141592653589793;

// Only reports that no corner class fits. The caller still has to release the walk's list and
// return null itself.
void my_not_implemented()
{
    gkos_ErrorMessage(1024L, GK_FILE, (unsigned long)__LINE__, "Corner Case Not Implemented");
}

// An edgeuse carries the vertexuse at its start, so this is the vertex it leaves. Missing parts
// give null, which matches no real vertex in the comparisons below.
const GkVertex* my_start_vertex(const GkEdgeuse* edgeuse)
{
    GkVertexuse* use = edgeuse ? edgeuse->GetVertexuse() : nullptr;
    return use ? use->GetVertex() : nullptr;
}

// The first derivative of the edge's curve at one end of its interval.
int my_end_derivative(const GkEdge* edge, int atEnd, GkVector3d& derivative)
{
    const GkCurve* curve = edge->GetCurve();
    if (!curve)
        return 0;
    GkExtent1d const interval = edge->GetInterval();
    GkVector3d values[2];
    // Slot 0 receives the point and slot 1 the first derivative, so order one needs two slots.
    long const status = curve->Evaluate(atEnd ? interval.GetMax() : interval.GetMin(), 1, 1, values);
    if (status != 1000) {
        GK_REPORT(status);
        return 0;
    }
    derivative = values[1];
    return 1;
}

// The edge's parameter at the vertex, seen from an edgeuse: the start of the
// interval when the use leaves the vertex along the edge or reaches it
// against the edge.
double my_parameter_at_vertex(const GkVertex* vertex, const GkEdgeuse* edgeuse)
{
    GkExtent1d const interval = edgeuse->GetEdge()->GetInterval();
    // On a closed edge both uses start at the vertex, so there the orientation alone picks the
    // end.
    int const fromVertex = my_start_vertex(edgeuse) == vertex;
    int const with = edgeuse->GetOrientation() == 1;
    // For an interval from 0 to 5, a use that leaves the vertex against the edge has fromVertex 1
    // and with 0, which gives 5. One that reaches the vertex against the edge has 0 and 0, which
    // gives 0.
    return fromVertex == with ? interval.GetMin() : interval.GetMax();
}

} // namespace

// ---- the shared tests ----------------------------------------------------------------------

int my_test_G1_continuity(const GkVertex* vertex, const GkEdge* edge1, const GkEdge* edge2, double angleTol,
                          double* angle)
{
    if (!vertex || !edge1 || !edge2)
        return 0;
    GkVector3d d1, d2;
    int const end1 = edge1->GetStartVertex() != vertex;
    // An edge compared with itself is taken at its far end here, so a closed edge has its start
    // tested against its finish.
    int const end2 = edge2 == edge1 || edge2->GetStartVertex() != vertex;
    if (!my_end_derivative(edge1, end1, d1) || !my_end_derivative(edge2, end2, d2))
        return 0;
    // The squared limit stands for a length of 1e-12. A derivative that short has no usable
    // direction, so the edges count as not tangent.
    if (d1.LengthSquared() <= 1e-24 || d2.LengthSquared() <= 1e-24)
        return 0;
    double a = 0.0;
    long const status = d1.AngleBetween(d2, a);
    if (status != 1000)
        GK_REPORT(status);
    // Derivatives follow the sense of their curves, not the way out of the vertex, so opposite
    // directions must count as tangent too. An angle of 3.0 folds to about 0.1416.
    if (a > kHalfPi)
        a = kPi - a;
    // The angle is written only when both derivatives were usable. After an early return the
    // caller's variable keeps its old value.
    if (angle)
        *angle = a;
    return a < angleTol ? 1 : 0;
}

// Finds a face that both edges border, looking at each edgeuse and its radial. When two faces are
// shared, the one of the first edgeuse itself wins over that of its radial, unless it is the face
// of the excluded edgeuse.
GkFace* my_get_face_by_two_edgeuses(GkEdgeuse* edgeuse1, GkEdgeuse* edgeuse2, GkEdgeuse* excluded)
{
    if (!edgeuse1 || !edgeuse2)
        return nullptr;
    GkEdgeuse* const radial1 = edgeuse1->GetRadial();
    GkEdgeuse* const radial2 = edgeuse2->GetRadial();
    GkFace* const candidates[2] = {edgeuse1->GetFace(), radial1 ? radial1->GetFace() : nullptr};
    GkFace* const partners[2] = {edgeuse2->GetFace(), radial2 ? radial2->GetFace() : nullptr};
    GkFace* const skip = excluded ? excluded->GetFace() : nullptr;
    for (GkFace* candidate : candidates) {
        // Null candidates are skipped, so two missing faces never pass for a shared one.
        if (!candidate || (excluded && candidate == skip))
            continue;
        if (candidate == partners[0] || candidate == partners[1])
            return candidate;
    }
    return nullptr;
}

// Compares, at the vertex, each edge's binormal on the common face with the direction in which the
// other edge leaves. Both must point against each other for the answer 1. With leaving directions
// (1,0) and (0,1) and binormals (0,-1) and (-1,0), both products are -1 and the pair is concave.
int my_check_concavity(const GkVertex* vertex, GkEdgeuse* edgeuse1, GkEdgeuse* edgeuse2, GkEdgeuse* faceEdgeuse)
{
    if (!vertex || !edgeuse1 || !edgeuse2)
        return 0;
    GkFace* const face =
        faceEdgeuse ? faceEdgeuse->GetFace() : my_get_face_by_two_edgeuses(edgeuse1, edgeuse2, nullptr);
    GkEdgeuse* const radial2 = edgeuse2->GetRadial();
    GkEdgeuse* const radial1 = edgeuse1->GetRadial();
    // Both uses should run on the same face before their binormals are compared. At most one is
    // exchanged for its radial, and the second edgeuse is tried first.
    if (radial2 && radial2->GetFace() == face)
        edgeuse2 = radial2;
    else if (radial1 && radial1->GetFace() == face)
        edgeuse1 = radial1;
    GkEdgeuse* const uses[2] = {edgeuse1, edgeuse2};
    GkVector3d binormal[2], tangent[2];
    for (int k = 0; k < 2; ++k) {
        GkVector3d point;
        double const t = my_parameter_at_vertex(vertex, uses[k]);
        long const status = uses[k]->EvaluateBinormal(t, 0, point, binormal[k], &tangent[k], nullptr, nullptr);
        if (status != 1000)
            GK_REPORT(status);
        // Away from the vertex along the edge.
        if (my_start_vertex(uses[k]) != vertex)
            tangent[k] = -tangent[k];
        // Unit vectors turn the products below into cosines, so the limit of -1e-12 does not
        // depend on the speed of the curves.
        binormal[k].Unitize();
        tangent[k].Unitize();
    }
    return binormal[0].Dot(tangent[1]) < -1e-12 && binormal[1].Dot(tangent[0]) < -1e-12 ? 1 : 0;
}

// Adds the first concave pair of neighbours and stops, so the output grows by two entries or by
// none.
void my_find_concave_edgeuses(const GkVertex* vertex, GkTA<GkEdgeuse*>* edgeuses, GkTA<GkEdgeuse*>& concavePair)
{
    if (!edgeuses || !edgeuses->GetSize())
        return;
    // Starting from the last element closes the ring. For a, b, c the pairs tried are (c,a), (a,b)
    // and (b,c).
    GkEdgeuse* previous = edgeuses->GetLast();
    for (unsigned long i = 0; i < edgeuses->GetSize(); ++i) {
        GkEdgeuse* const element = (*edgeuses)[i];
        if (my_check_concavity(vertex, previous, element, nullptr)) {
            concavePair.Add(previous);
            concavePair.Add(element);
            return;
        }
        previous = element;
    }
}

// Takes the edges on either side of the filleted one and compares the surface normals there at the
// vertex. Parallel normals mean that the fillet runs out at the vertex, and Create then chooses
// the degenerate corner.
int GkFilletNx1Corner::CheckNx1Degeneracy(const GkVertex* vertex, GkEdgeuse* filletedEdgeuse)
{
    if (!vertex || !filletedEdgeuse)
        return 0;
    GkEdgeuse* const radial = filletedEdgeuse->GetRadial();
    GkEdgeuse* const side0 = filletedEdgeuse->GetCWEdgeuse();
    GkEdgeuse* side1 = radial ? radial->GetCCWEdgeuse() : nullptr;
    // When both ways round arrive at the same edgeuse, its mate stands in for the second side.
    // Otherwise one normal would be compared with itself.
    if (side1 && side1 == side0)
        side1 = side1->GetMate();
    if (!side0 || !side1)
        return 0;
    GkEdgeuse* const sides[2] = {side0, side1};
    GkVector3d normal[2];
    for (int k = 0; k < 2; ++k) {
        GkVector3d point, binormal;
        double const t = my_parameter_at_vertex(vertex, sides[k]);
        long const status = sides[k]->EvaluateBinormal(t, 0, point, binormal, nullptr, &normal[k], nullptr);
        // A side that cannot be evaluated proves no tangency: the fillet
        // keeps its own end instead of being collapsed onto the vertex.
        if (status != 1000) {
            GK_REPORT(status);
            return 0;
        }
    }
    return normal[0].IsParallelTo(normal[1], 1e-6) ? 1 : 0;
}

// ---- the factory ------------------------------------------------------------------------------

GkFilletCorner* GkFilletCorner::Create(const GkContext& context, const GkVertex* vertex,
                                       GkTA<GkEdgeuse*>* filletedEdgeuses, GkFilletExecutive* executive)
{
    // An empty request returns null without a report, unlike a missing vertex or edge below. The
    // list of filleted edgeuses is not deleted on any path here.
    if (!filletedEdgeuses || !filletedEdgeuses->GetSize())
        return nullptr;
    GkTA<GkEdgeuse*>& filleted = *filletedEdgeuses;
    GkEdgeuse* const first = filleted[0];
    if (!vertex || !first || !first->GetEdge()) {
        GK_REPORT(1006);
        return nullptr;
    }

    // Every edge at the vertex once, clockwise from the first filleted one.
    // Each step reaches a use that starts at the vertex, so a valid B-rep
    // comes back within as many steps as the vertex has uses; a damaged one
    // would go round for ever.
    GkTA<GkVertexuse*> vertexuses(0, nullptr, 0);
    vertex->GetVertexuses(vertexuses);
    unsigned long const maxSteps = vertexuses.GetSize();
    // Allocated on the heap because the corner receives it. Each exit below that builds no corner
    // must delete it.
    GkTA<GkEdgeuse*>* around = new (context) GkTA<GkEdgeuse*>(context);
    around->Add(first);
    int lamina = 0;
    int closedWalk = 0;
    GkEdgeuse* current = first;
    for (unsigned long step = 0; step < maxSteps; ++step) {
        GkEdgeuse* const cw = current->GetCWEdgeuse();
        GkEdgeuse* const radial = cw ? cw->GetRadial() : nullptr;
        if (!radial || !radial->GetEdge())
            break;
        GkEdgeuse* const before = current;
        // The position moves on before the tests below, so a skipped edge does not stop the walk.
        current = radial;
        if (radial == first) {
            closedWalk = 1;
            break;
        }
        // The clockwise neighbour lies on the edge just left, so this step brings no new edge.
        if (before->GetEdge() == cw->GetEdge())
            continue;
        int seen = 0;
        // An edge with both ends at the vertex is met twice but must be counted once, since the
        // choice below counts edges and not uses.
        for (unsigned long i = 0; i < around->GetSize() && !seen; ++i)
            seen = (*around)[i]->GetEdge() == radial->GetEdge();
        if (seen)
            continue;
        if (radial->GetEdge()->IsLamina())
            lamina = 1;
        GkEdgeuse* use = radial;
        // Where the edge is filleted, the caller's own edgeuse is listed instead of the one the
        // walk reached. The later search for unfilleted entries compares edgeuses, not edges, and
        // would otherwise miss it.
        for (unsigned long i = 0; i < filleted.GetSize(); ++i)
            if (filleted[i] && filleted[i] != radial && filleted[i]->GetEdge() == radial->GetEdge()) {
                use = filleted[i];
                break;
            }
        around->Add(use);
    }
    // A walk that never came back to its first edgeuse may have missed edges, so its count cannot
    // select a class.
    if (!closedWalk) {
        delete around;
        GK_REPORT(1001);
        return nullptr;
    }

    // The smallest value of the solvers wins: 0.01 and 0.001 give 0.001. Without any solver both
    // tolerances stay at 1e20.
    double approximationTol = 1e20;
    double tangencyTol = 1e20;
    int chamfer = 1;
    for (unsigned long i = 0; i < filleted.GetSize(); ++i) {
        GkFilletSolver* const solver = executive ? executive->GetFilletSolverOfEdgeuse(filleted[i]) : nullptr;
        if (!solver) {
            chamfer = 0;
            continue;
        }
        if (solver->GetApproximationTol() < approximationTol)
            approximationTol = solver->GetApproximationTol();
        if (solver->GetTangencyTolerance() < tangencyTol)
            tangencyTol = solver->GetTangencyTolerance();
        GkFilletSurfaceGenerator* const generator = solver->GetFilletSurfaceGenerator();
        // The corner is a chamfer only if each filleted edge has a solver whose generator is of
        // type 1.
        if (!generator || generator->GetFilletSurfaceGeneratorType() != 1)
            chamfer = 0;
    }

    unsigned long const nf = filleted.GetSize();
    unsigned long const nt = around->GetSize();
    GkEdge* const edge0 = first->GetEdge();
    enum { kNone, k1x1, k2x2, kNx1, kOpen, kNx1Closed, kDegenerate, k3x2, k4x2, kMixed, k4x3, kConvex, kConcave };
    int choice = kNone;
    if (nf == 1) {
        if (edge0->IsClosed()) {
            // A closed edge alone at its vertex is tested start against finish. A kink there
            // leaves the choice at kNone.
            if (nt == 1)
                choice = my_test_G1_continuity(vertex, edge0, edge0, tangencyTol, nullptr) ? k1x1 : kNone;
            else if (nt == 2 || nt == 3)
                choice = kNx1Closed;
        } else if (GkFilletNx1Corner::CheckNx1Degeneracy(vertex, first))
            choice = kDegenerate;
        else
            choice = lamina ? kOpen : kNx1;
    } else if (nf == 2) {
        // With one unfilleted edge among three, equal convexity of the two fillets selects the
        // plain class and unequal convexity the mixed one.
        if (nt == 3)
            choice = filleted[0]->IsConvexRadialSector(4, 0) == filleted[1]->IsConvexRadialSector(4, 0) ? k3x2
                                                                                                         : kMixed;
        else if (nt == 4)
            choice = k4x2;
        else if (nt == 2)
            choice = my_test_G1_continuity(vertex, edge0, filleted[1] ? filleted[1]->GetEdge() : nullptr,
                                           tangencyTol, nullptr)
                         ? k2x2
                         : kNone;
    } else if (nf == 3 && nt == 4) {
        choice = k4x3;
        for (unsigned long i = 0; i < nt; ++i) {
            GkEdgeuse* const use = (*around)[i];
            unsigned long index = 0;
            if (filleted.FindElement(use, index))
                continue;
            // These are the neighbours of the unfilleted edge on the ring. For i = 0 of four edges
            // they are 3 and 1, as adding nt - 1 avoids going below zero. A concave pair there has
            // no class.
            if (my_check_concavity(vertex, (*around)[(i + nt - 1) % nt], (*around)[(i + 1) % nt], nullptr)) {
                choice = kNone;
                break;
            }
        }
    } else if (nf >= 3 && nt == nf) {
        GkTA<GkEdgeuse*> pair(0, nullptr, 0);
        // Chamfers skip the search, so they take the convex class even where two neighbouring
        // edges are concave.
        if (!chamfer)
            my_find_concave_edgeuses(vertex, around, pair);
        choice = pair.GetSize() ? kConcave : kConvex;
    }

    GkFilletCorner* corner = nullptr;
// The classes share one constructor signature, which lets the switch differ in the class name
// alone.
#define GKFC_MAKE(Class)                                                                                               \
    corner = new (context) Class(context, vertex, filletedEdgeuses, around, executive, approximationTol, tangencyTol)
    switch (choice) {
    case k1x1: GKFC_MAKE(GkFillet1x1Corner); break;
    case k2x2: GKFC_MAKE(GkFillet2x2Corner); break;
    case kNx1: GKFC_MAKE(GkFilletNx1Corner); break;
    case kOpen: GKFC_MAKE(GkFilletOpenCorner); break;
    case kNx1Closed: GKFC_MAKE(GkFilletNx1ClosedCorner); break;
    case kDegenerate: GKFC_MAKE(GkFilletDegenerateCorner); break;
    case k3x2: GKFC_MAKE(GkFillet3x2Corner); break;
    case k4x2: GKFC_MAKE(GkFillet4x2Corner); break;
    case kMixed: GKFC_MAKE(GkFillet3x2MixedConvexityCorner); break;
    case k4x3: GKFC_MAKE(GkFillet4x3Corner); break;
    case kConvex: GKFC_MAKE(GkFilletConvexNxNCorner); break;
    case kConcave: GKFC_MAKE(GkFilletConcaveNxNCorner); break;
    default:
        my_not_implemented();
        // No corner took over the list, so it is released here.
        delete around;
        return nullptr;
    }
#undef GKFC_MAKE
    if (chamfer)
        corner->SetChamfer(1);
    return corner;
}
