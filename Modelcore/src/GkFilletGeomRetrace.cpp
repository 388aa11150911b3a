// Re-computation of a fillet patch: the spine is traced again through the
// rail ends the corners have placed, along the filleted edge or a guide.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFilletIntersector.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// The code is evaluated once into a local, since some callers may pass an expression. The macro
// returns from the enclosing function, so it fits functions that return long, and raw pointers
// still owned there must be freed before it is used. The do/while form keeps it one statement
// after an unbraced if.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

// Type id that IsKindOf must confirm before a surface is cast to GkOffsetSurface.
long const kOffsetSurfaceType = 15400;

// Gives the surface beneath an offset, or null when the argument is null or of another kind. Both
// callers turn that null into 1006.
GkSurface* my_base(GkSurface* offset)
{
    return offset && offset->IsKindOf(kOffsetSurfaceType) ? static_cast<GkOffsetSurface*>(offset)->GetBaseSurface()
                                                           : nullptr;
}

} // namespace

// Collects the point records at the ends of both rails, sorts them by parameter along the edge
// curve or guide, and passes them to an analytic attempt or to the tracer. Afterwards the cross
// sections are rebuilt on the new surface. 1000 means success; the records stay with their
// vertexuses and are changed in place.
long GkFilletGeom::ReCalcFilletGeom(int tryAnalytic, GkVector3d* startTangent, GkCurve* guideCurve)
{
    GkFilletSolver* solver = m_pSolver;
    if (!solver)
        GKFG_FAIL(1006);
    // Corner and roll-over patches locate a rail end by its 3D point on cr itself. The other types
    // locate it by its UV pair on the trim curve of the side's edgeuse, so they need both
    // edgeuses.
    int const byPoint = m_eType == GK_FG_CORNER || m_eType == GK_FG_ROLL_OVER;
    GkCurve* cr = nullptr;
    if (m_eType == GK_FG_CORNER) {
        cr = guideCurve;
    } else {
        GkEdgeuse* eu0 = solver->GetEdgeuse(0);
        cr = eu0 && eu0->GetEdge() ? eu0->GetEdge()->GetCurve() : nullptr;
    }
    if (!cr)
        GKFG_FAIL(1006);
    GkExtent1d const range = cr->GetNaturalInterval();
    // A corner's guide is not tested for closure, so the seam handling further down applies to
    // edge curves alone.
    int const closed = m_eType != GK_FG_CORNER && cr->IsClosed(range, 0.0);
    GkSurface* o[2] = {solver->GetSurface(0), solver->GetSurface(1)};
    GkSurface* b0 = my_base(o[0]);
    GkSurface* b1 = my_base(o[1]);
    if (!b0 || !b1)
        GKFG_FAIL(1006);
    GkExtent2d d0 = b0->GetNaturalUVDomain(), d1 = b1->GetNaturalUVDomain();
    double const tol = solver->GetApproximationTol();
    double const ang = solver->GetAngleTolerance();

    // The entries point at the vertexuses' own records, so values written through this array can
    // be read back from the same records after the trace.
    GkTsectPnt* pointBuffer[64];
    GkTA<GkTsectPnt*> points(64, pointBuffer, 0);
    GkTA<double> parameters(0, nullptr, 0);
    // Parameters closer than a millionth of the range count as one: for a range from 0 to 10 the
    // limit is 1e-5.
    double const near = 1e-6 * range.GetLength();
    for (unsigned long r = 0; r < 2; ++r) {
        GkCurve* probe = cr;
        if (!byPoint) {
            GkEdgeuse* side = solver->GetEdgeuse(r);
            probe = side ? side->GetUVTrimCurve() : nullptr;
            if (!probe)
                GKFG_FAIL(1006);
        }
        // A rail may have been split, so its further pieces are walked along with it. A missing
        // main rail shows up as a null entry and fails in the loop.
        GkTA<GkFilletEdge*> chain(0, nullptr, 0);
        chain.Add(m_pRails[r]);
        chain.Append(m_aRailPieces[r]);
        for (unsigned long i = 0; i < chain.GetSize(); ++i) {
            GkFilletEdge* e = chain[i];
            if (!e)
                GKFG_FAIL(1006);
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            e->GetEdgeuses(uses);
            // One use per end is expected; any other count leaves no clear pair of ends and fails
            // with 1001.
            if (uses.GetSize() != 2)
                GKFG_FAIL(1001);
            for (unsigned long j = 0; j < 2; ++j) {
                GkFilletVertexuse* vu = static_cast<GkFilletVertexuse*>(uses[j]->GetVertexuse());
                GkFilletVertex* v = vu ? static_cast<GkFilletVertex*>(vu->GetVertex()) : nullptr;
                // Such an end offers no point for the spine to pass through, so it is passed over
                // without failing the patch.
                if (!v || v->GetStatus() == GK_FS_UNPROCESSED || v->GetFilletVertexType() == GK_FV_MATE ||
                    v->GetFilletVertexType() == GK_FV_RAIL_X_EXTENDED_EDGEUSE)
                    continue;
                GkTsectPnt* record = vu->GetTsectPnt();
                GkVector3d x;
                if (byPoint) {
                    // A record of point type 0 gets its offset values set up first, and its 3D
                    // point is then evaluated on the first offset surface. This has to precede the
                    // read of m_vPoint below.
                    if (record->m_lPointType == 0) {
                        long status = solver->SetupOffsetValues(*record, nullptr);
                        if (status == 1000)
                            status = o[0]->EvaluatePoint(record->m_vUV[0][0], record->m_vPoint);
                        if (status != 1000)
                            GKFG_FAIL(status);
                    }
                    x = record->m_vPoint;
                } else {
                    GkVector2d const uv = record->m_vUV[r][0];
                    // A coordinate of -1e20 is treated as not set on this side, and the end is
                    // skipped.
                    if (uv.x == -1e20 || uv.y == -1e20)
                        continue;
                    // The solve takes a 3D point, so the UV pair is placed in the plane z = 0,
                    // like the trim curve it is compared with.
                    x = GkVector3d(uv.x, uv.y, 0.0);
                }
                GkSolution buffer[8];
                GkSolutionArray solutions(8, buffer);
                // The range is that of cr even when the probe is a trim curve, so both must share
                // one parameterisation for the sort to mean anything.
                long const status = probe->GlobalPointSolve(range, 3, x, tol, nullptr, nullptr, 0, solutions);
                if (status != 1000)
                    GKFG_FAIL(status);
                // No solution means the end is off the curve, and several would leave its place in
                // the order open, so both fail.
                if (solutions.GetSize() != 1)
                    GKFG_FAIL(1001);
                double t = solutions[0].m_sStart[0];
                // On a closed edge the seam point has two parameters. The use with orientation 2
                // takes the upper one: with a range from 0 to 1, a solved 0 becomes 1, so this end
                // sorts last and is not dropped as a repeat of the end at 0.
                if (byPoint && closed && uses[j]->GetOrientation() == 2 &&
                    (std::fabs(t - range.GetMin()) < 1e-12 || std::fabs(t - range.GetMax()) < 1e-12))
                    t = range.GetMax();
                // Finds the first stored parameter above t, or the end of the list. With 0.2 and
                // 0.8 stored, t = 0.5 gives index 1.
                unsigned long at = parameters.GetSize();
                int repeated = 0;
                for (unsigned long k = 0; k < parameters.GetSize(); ++k) {
                    if (std::fabs(parameters[k] - t) <= near)
                        repeated = 1;
                    if (at == parameters.GetSize() && parameters[k] > t)
                        at = k;
                }
                // When two ends fall at the same place, the record found first stays, so rail 0
                // wins over rail 1.
                if (repeated)
                    continue;
                // Clears any arc length left by an earlier trace. Without this the check after the
                // trace could take an old value for a point that was reached.
                record->m_dArcLength = -1e20;
                // Both arrays take the same index, which keeps parameters[k] the parameter of
                // points[k].
                parameters.InsertAt(at, t, 1);
                points.InsertAt(at, record, 1);
            }
        }
    }
    // The cylinder is tried first, then torus or cone. A success returns at once, before the
    // domains are extended and without reaching the cross-section loop below.
    if (tryAnalytic && m_eType != GK_FG_ROLL_OVER &&
        (solver->CalcCylinderFilletGeom(points, this) == 1000 || solver->CalcTorusOrConeFilletGeom(points, this) == 1000))
        return 1000;
    // The extension has to be set up before the tracer is built on these domains.
    GkFilletSolver::SetupOffsetExtension(b0, d0, solver->GetSurfaceExtensionFactor());
    GkFilletSolver::SetupOffsetExtension(b1, d1, solver->GetSurfaceExtensionFactor());
    // Extension belongs to the ends of the whole chain, so an inner patch gets 0 at both ends,
    // while a lone patch that is both first and last can have both flags.
    int const startFlag = solver->GetFirstFilletGeom() == this ? solver->GetStartExtensionFlag() : 0;
    int const endFlag = solver->GetLastFilletGeom() == this ? solver->GetEndExtensionFlag() : 0;
    GkVector3d tangent;
    // The caller's tangent has priority, then the end tangent of the first rail, then the one
    // stored in the first sorted record.
    if (startTangent) {
        tangent = *startTangent;
    } else if (m_pRails[0] && m_pRails[0]->GetCurve()) {
        long const status = m_pRails[0]->GetEndTangent(1, tangent);
        if (status != 1000)
            GKFG_FAIL(status);
    } else if (points.GetSize()) {
        tangent = points[0]->m_vTangent;
    }
    {
        GkFilletIntersector tracer(*o[0], d0, *o[1], d1, *solver, this);
        GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0.0;
        long const status = tracer.DoPointIntersection(solver->GetCreationContext(), points, startFlag, endFlag,
                                                       &tangent, &tol, &ang, c, u0, u1, type, value);
        // The trace hands its spine to the patch; what it returns besides is a copy.
        delete c;
        delete u0;
        delete u1;
        // Tested after the deletes, so the returned curves are freed on failure too.
        if (status != 1000)
            GKFG_FAIL(status);
    }
    // The first point is not tested. A later record still at -1e20 was not reached by the trace,
    // which gives 1001 without a report.
    for (unsigned long i = 1; i < points.GetSize(); ++i)
        if (points[i]->m_dArcLength < 0.0)
            return 1001;
    for (unsigned long i = 0; i < m_aFilletEdges.GetSize(); ++i) {
        GkFilletEdge* e = m_aFilletEdges[i];
        if (e->GetFilletEdgeType() != GK_FE_CROSS_SECTION)
            continue;
        // The old sections lie on the replaced surface. The null corner makes CalcCrossSection
        // skip its comparison and repair of neighbouring patches.
        long const status = e->CalcCrossSection(solver->GetCreationContext(), nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    return 1000;
}

// The variable-radius twin reports as the solvers' standard share it belongs to.
#undef GK_FILE
#define GK_FILE "GkFilletStandardSolver"

// Same scheme as GkFilletGeom::ReCalcFilletGeom, but always by 3D point on the guide. There is no
// analytic attempt, no fallback for the start tangent and no rebuilding of cross sections.
long GkVariableRadiusFS::ReCalcFilletGeom(int /*tryAnalytic*/, GkVector3d* startTangent, GkCurve* guideCurve)
{
    // Corner patches are traced once, without extension at either end.
    m_bStartExtension = 0;
    m_bEndExtension = 0;
    GkFilletGeom* g = GetFirstFilletGeom();
    if (!guideCurve || !g)
        GKFG_FAIL(1006);
    GkExtent1d const range = guideCurve->GetNaturalInterval();
    double const length = guideCurve->ApproximateLength(range, 50);
    double const tol = GetApproximationTol();
    double const ang = GetAngleTolerance();
    GkTsectPnt* pointBuffer[64];
    GkTA<GkTsectPnt*> points(64, pointBuffer, 0);
    GkTA<double> parameters(0, nullptr, 0);
    for (unsigned long r = 0; r < 2; ++r) {
        // Just the main rails of the first patch are read here, without further rail pieces.
        GkFilletEdge* rail = g->GetRail(r);
        if (!rail)
            GKFG_FAIL(1006);
        GkTA<GkEdgeuse*> uses(0, nullptr, 0);
        rail->GetEdgeuses(uses);
        if (uses.GetSize() != 2)
            GKFG_FAIL(1001);
        for (unsigned long j = 0; j < 2; ++j) {
            GkFilletVertexuse* vu = static_cast<GkFilletVertexuse*>(uses[j]->GetVertexuse());
            GkFilletVertex* v = vu ? static_cast<GkFilletVertex*>(vu->GetVertex()) : nullptr;
            if (!v || v->GetStatus() == GK_FS_UNPROCESSED || v->GetFilletVertexType() == GK_FV_MATE ||
                v->GetFilletVertexType() == GK_FV_RAIL_X_EXTENDED_EDGEUSE)
                continue;
            GkTsectPnt* record = vu->GetTsectPnt();
            GkSolution buffer[8];
            GkSolutionArray solutions(8, buffer);
            long const status = guideCurve->GlobalPointSolve(range, 3, record->m_vPoint, tol, nullptr, nullptr, 0,
                                                             solutions);
            if (status != 1000)
                GKFG_FAIL(status);
            // As for constant patches, the end must have one place on the guide, or the order
            // along it is undefined.
            if (solutions.GetSize() != 1)
                GKFG_FAIL(1001);
            double const t = solutions[0].m_sStart[0];
            unsigned long at = parameters.GetSize();
            int repeated = 0;
            // Keeps the list ascending and notes a repeat in the same pass; the second of two
            // coinciding ends is dropped.
            for (unsigned long k = 0; k < parameters.GetSize(); ++k) {
                if (std::fabs(parameters[k] - t) <= 1e-6 * length)
                    repeated = 1;
                if (at == parameters.GetSize() && parameters[k] > t)
                    at = k;
            }
            if (repeated)
                continue;
            parameters.InsertAt(at, t, 1);
            points.InsertAt(at, record, 1);
        }
    }
    GkSurface* o0 = GetSurface(0);
    GkSurface* o1 = GetSurface(1);
    GkSurface* b0 = my_base(o0);
    GkSurface* b1 = my_base(o1);
    if (!b0 || !b1)
        GKFG_FAIL(1006);
    GkExtent2d d0 = b0->GetNaturalUVDomain(), d1 = b1->GetNaturalUVDomain();
    SetupOffsetExtension(b0, d0, GetSurfaceExtensionFactor());
    SetupOffsetExtension(b1, d1, GetSurfaceExtensionFactor());
    {
        GkFilletIntersector tracer(*o0, d0, *o1, d1, *this, nullptr);
        GkBSplineCurve *c = nullptr, *u0 = nullptr, *u1 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0.0;
        // The zero flags match the extension switched off at the top, and startTangent is handed
        // on as received, null included.
        long const status = tracer.DoPointIntersection(GetCreationContext(), points, 0, 0, startTangent, &tol, &ang, c,
                                                       u0, u1, type, value);
        delete c;
        delete u0;
        delete u1;
        if (status != 1000)
            GKFG_FAIL(status);
    }
    // A negative arc length past the first point returns 1001 without a report, even though the
    // tracer itself gave 1000.
    for (unsigned long i = 1; i < points.GetSize(); ++i)
        if (points[i]->m_dArcLength < 0.0)
            return 1001;
    return 1000;
}
