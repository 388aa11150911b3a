// Rails that leave their faces over side edges. Each rail of every traced
// and trimmed piece is classified against its own face; short stretches at
// the rail's ends are noise of the trace and are dropped, and what remains
// tells whether the rail stays on its face or runs over a side edge.

#include "GkFilletSolver.h"

#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletGeom.h"

namespace {

#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

long const kPointOffFace = 100;
// Corner kinds round which a rail may leave its face altogether.
int const kCorner1x1 = 3;
int const kCornerNx1Closed = 9;

// The classification of a rail's 3D curve against its original face,
// tangential touching ignored; the rail owns it from then on.
long my_classify_rail(const GkFilletSolver& solver, GkFilletEdge* rail)
{
    GkCurve* const curve = rail ? rail->GetCurve() : nullptr;
    GkEdgeuse* const primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
    GkEdgeuse* const mate = primary ? primary->GetMate() : nullptr;
    GkFace* const face = rail ? rail->GetOriginalFace() : nullptr;
    if (!curve || !primary || !face)
        MY_FAIL(1006);
    GkCurveClass* const made =
        new (solver.GetCreationContext()) GkCurveClass(curve, curve->GetNaturalInterval(),
                                                       mate ? mate->GetUVTrimCurvePointer() : nullptr,
                                                       solver.GetApproximationTol(), 0, nullptr);
    made->SetIgnoreTangency(1);
    GkCurveClass* const old = rail->GetCurveClass();
    rail->SetCurveClass(made);
    delete old;
    MY_CHECK(face->CurveOnClassify(1, *made, 1, nullptr));
    return 1000;
}

// Drops the short stretches at the two ends of the classification; one
// inside is only reported. The classification keeps at least one stretch:
// a rail short from end to end is still a rail on its face, not nothing.
long my_drop_short_ends(const GkFilletSolver& solver, GkFilletEdge* rail)
{
    GkCurveClass* const classification = rail->GetCurveClass();
    GkCurve* const curve = rail->GetCurve();
    unsigned long const n = classification->GetSize();
    if (n < 2)
        return 1000;
    double const shortLength = 10.0 * solver.GetApproximationTol();
    for (unsigned long k = n; k-- > 0;) {
        GkExtent1d const extent = (*classification)[k].m_sExtent;
        GkVector3d a, b;
        MY_CHECK(curve->EvaluatePoint(extent.GetMin(), a));
        MY_CHECK(curve->EvaluatePoint(extent.GetMax(), b));
        if ((b - a).Length() > shortLength)
            continue;
        if (k == 0 || k == n - 1) {
            if (classification->GetSize() < 2)
                continue;
            MY_CHECK(classification->SqueezeInterval(k, k == 0 ? 0 : 2, 1));
        } else {
            gkos_ErrorMessage(1024, GK_FILLET_SOURCE, (unsigned long)__LINE__,
                              "Rail curve classification problem found");
        }
    }
    return 1000;
}

} // namespace

long GkFilletSolver::TestRollOver(GkTA<GkFilletCorner*>& corners)
{
    // Pieces the roll-over adds are already rebuilt around their side edges.
    GkTA<GkFilletGeom*> geoms(m_aFilletGeoms);
    for (unsigned long g = 0; g < geoms.GetSize(); ++g) {
        GkFilletGeom* const geom = geoms[g];
        for (unsigned long i = 0; i < 2; ++i) {
            MY_CHECK(my_classify_rail(*this, geom->GetRail(i)));
            MY_CHECK(my_drop_short_ends(*this, geom->GetRail(i)));
        }
        MY_CHECK(ProcessRollOver(geom, corners));
    }
    return 1000;
}

long GkFilletSolver::ProcessRollOver(GkFilletGeom* geom, GkTA<GkFilletCorner*>& corners)
{
    (void)corners;
    if (!geom)
        MY_FAIL(1006);
    if (geom->GetFilletGeomType() == 1)
        return 1000;
    GkCurveClass* classes[2] = {nullptr, nullptr};
    for (unsigned long i = 0; i < 2; ++i) {
        classes[i] = geom->GetRail(i) ? geom->GetRail(i)->GetCurveClass() : nullptr;
        if (!classes[i])
            MY_FAIL(1006);
    }

    if (classes[0]->GetSize() == 1 && classes[1]->GetSize() == 1) {
        int off[2];
        for (unsigned long i = 0; i < 2; ++i)
            off[i] = (long)(*classes[i])[0].m_sInteriorClass.GetPointClass() == kPointOffFace;
        if (!off[0] && !off[1])
            return 1000;
        unsigned long const side = off[1] ? 1 : 0;
        GkFilletVertex* const start = static_cast<GkFilletVertex*>(geom->GetRailVertex(0, 0));
        GkFilletCorner* const corner = start ? start->GetFilletCorner() : nullptr;
        if (!corner)
            MY_FAIL(1006);
        int const type = corner->GetCornerType();
        if (type == kCorner1x1 || type == kCornerNx1Closed)
            return ProcessFullRollOver(geom, side);
        return 1000;
    }

    // A rail that leaves its face over a side edge and comes back, or ends
    // beyond it, needs the piece rebuilt around that edge; that rebuilding
    // is not available, so the piece is refused rather than left running
    // over the cliff.
    MY_FAIL(1001);
}

long GkFilletSolver::ProcessFullRollOver(GkFilletGeom* geom, unsigned long side)
{
    (void)geom;
    (void)side;
    // Taking a rail round its whole face is not available yet.
    MY_FAIL(1001);
}
