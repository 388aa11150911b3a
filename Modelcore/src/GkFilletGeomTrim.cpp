// Rail trimming and the end curves of a fillet patch: the rails' curves are
// cut back to their end vertices, and each end of the patch is closed by an
// edge between the two rail ends.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveClass.h"
#include "GkFilletGeomInternal.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletGeom"

// The argument is evaluated once into a local, so a call passed as code runs a single time. The
// do-while wrapper makes the macro one statement that can stand under an unbraced if. It returns
// from the calling function, so whatever that function still owns must be freed before the macro
// is reached.
#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineCurveType = 14033;
long const kBSplineSurfaceType = 15002;
// The rail is tested against the surface at this fraction of its interval: on [0, 10] the sample
// sits at 3.4567.
double const kBoundaryFraction = 0.34567;

// Which v boundary of the surface the rail curve lies on. firstFit takes
// vmin as soon as it is within the tolerance; otherwise the nearer wins.
long my_rail_boundary(const GkBSplineSurface& surface, const GkCurve& rail, double tolerance, int firstFit, double& v)
{
    // The rail's own parameter t is used directly as the surface's u, so this works only for a
    // rail parameterized like the patch's u direction. One sample point decides for the whole
    // rail.
    GkExtent1d const range = rail.GetNaturalInterval();
    double const t = range.GetMin() + kBoundaryFraction * range.GetLength();
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkVector3d p, s0, s1;
    long status = rail.EvaluatePoint(t, p);
    if (status == 1000)
        status = surface.EvaluatePoint(GkVector2d(t, domain.GetMin().y), s0);
    if (status != 1000)
        GKFG_FAIL(status);
    double const d0 = (p - s0).Length();
    // With firstFit set, vmin can win although vmax is nearer. With tolerance 0.01, d0 = 0.008 and
    // d1 = 0.001, the result is vmin here, but vmax when firstFit is 0.
    if (firstFit && d0 <= tolerance) {
        v = domain.GetMin().y;
        return 1000;
    }
    status = surface.EvaluatePoint(GkVector2d(t, domain.GetMax().y), s1);
    if (status != 1000)
        GKFG_FAIL(status);
    double const d1 = (p - s1).Length();
    // The comparison is strict, so equal distances go to vmin. v is written before the tolerance
    // test and therefore also holds a value when the function fails.
    v = d0 > d1 ? domain.GetMax().y : domain.GetMin().y;
    if ((d0 > d1 ? d1 : d0) > tolerance)
        GKFG_FAIL(1001);
    return 1000;
}

// The straight UV line (a, v)-(b, v) over the rail's interval.
long my_rail_uv_line(const GkContext& context, const GkExtent1d& range, double v, GkBSplineCurve*& line)
{
    // The output stays null until the line is complete, so a caller that gets a failure status has
    // nothing to free.
    line = nullptr;
    GkBSplineCurve* made = nullptr;
    long status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(range.GetMin(), v, 0.0),
                                                    GkVector3d(range.GetMax(), v, 0.0), made, 1);
    if (status != 1000) {
        delete made;
        GKFG_FAIL(status);
    }
    if (!made)
        GKFG_FAIL(1006);
    // After this the line at parameter t is the UV point (t, v), the same t that the 3D rail uses.
    // The callers depend on it when they cut the rail and its line with one and the same interval.
    status = made->EditParameterization(range);
    if (status != 1000) {
        delete made;
        GKFG_FAIL(status);
    }
    line = made;
    return 1000;
}

// The parameters of the curve's points nearest the point: smallest or largest.
long my_nearest_parameter(const GkCurve& curve, const GkExtent1d& range, const GkVector3d& point, double tolerance,
                          int largest, double& t)
{
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    long status = curve.GlobalPointSolve(range, 3, point, tolerance, nullptr, nullptr, 1, solutions);
    if (status != 1000)
        GKFG_FAIL(status);
    // More than two hits make the choice of an end doubtful, so the solve is repeated with a
    // hundredth of the tolerance. The array is reset first, because the selection below must see
    // the tighter pass alone. If that pass finds nothing, the function fails.
    if (solutions.GetSize() > 2) {
        solutions.ReSet();
        status = curve.GlobalPointSolve(range, 3, point, tolerance / 100.0, nullptr, nullptr, 1, solutions);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    if (!solutions.GetSize())
        GKFG_FAIL(1001);
    // Callers ask for the smallest parameter at the rail's start and the largest at its end, which
    // keeps the widest piece when the curve passes the point more than once. Hits at 0.2 and 5.0
    // give 0.2 for the start and 5.0 for the end.
    t = solutions[0].m_sStart[0];
    for (unsigned long i = 1; i < solutions.GetSize(); ++i) {
        double const s = solutions[i].m_sStart[0];
        if (largest ? s > t : s < t)
            t = s;
    }
    return 1000;
}

// A null curve counts as success, so callers can pass a mate's optional UV curve without testing
// it.
long my_trim(GkCurve* curve, const GkExtent1d& range)
{
    if (!curve)
        return 1000;
    // Trim is handed a local copy, which keeps the caller's range out of its reach; callers go on
    // to use the same range for the next curve.
    GkExtent1d piece = range;
    long const status = curve->Trim(piece);
    if (status != 1000)
        GKFG_FAIL(status);
    return 1000;
}

// Gives the use a new UV curve and frees the one it held itself.
void my_give_uv(GkEdgeuse* use, GkBSplineCurve* curve)
{
    // The new curve is installed before the old one is deleted, so the use never points at freed
    // memory. Handing over the curve it already holds deletes nothing, and null just empties the
    // use. The old curve must have no other holder, which is why TrimCliffRails makes its own
    // checks inside its loop.
    GkFilletEdgeuse* fillet = static_cast<GkFilletEdgeuse*>(use);
    GkBSplineCurve* old = fillet->GetUVTrimCurvePointer();
    fillet->SetUVCurve(curve);
    if (old && old != curve)
        delete old;
}

} // namespace

// Each rail's 3D curve, the new UV line of its primary use and the UV curve of the mate are cut
// with one parameter interval, so that a parameter keeps meaning the same point on all three. If
// the second rail fails, the first has already been cut.
long GkFilletGeom::TrimRailCurves()
{
    if (m_eType == GK_FG_CLIFF_ROLL_OVER) {
        long const status = TrimCliffRails();
        if (status != 1000)
            GKFG_FAIL(status);
        return 1000;
    }
    if (!m_pFilletSurface || !m_pSolver)
        GKFG_FAIL(1006);
    double const tol = m_pSolver->GetApproximationTol();
    const GkContext& context = m_pSolver->GetCreationContext();
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = m_pRails[i];
        GkEdgeuse* eu = rail ? rail->GetPrimaryEdgeuse() : nullptr;
        GkEdgeuse* em = eu ? eu->GetMate() : nullptr;
        if (!eu || !em || !eu->GetVertexuse() || !em->GetVertexuse())
            GKFG_FAIL(1006);
        // v0 is the vertex where the primary use starts and v1 the one where its mate starts,
        // which is the rail's other end. Below, v0 sets the lower parameter and v1 the upper, so
        // the primary use has to run along the rail's rising parameter.
        GkFilletVertex* v0 = static_cast<GkFilletVertex*>(eu->GetVertexuse()->GetVertex());
        GkFilletVertex* v1 = static_cast<GkFilletVertex*>(em->GetVertexuse()->GetVertex());
        GkCurve* c = rail->GetCurve();
        if (!c || !c->IsKindOf(kBSplineCurveType))
            GKFG_FAIL(1006);
        GkExtent1d range = c->GetNaturalInterval();
        double v = 0.0;
        long status = my_rail_boundary(*m_pFilletSurface, *c, tol, 0, v);
        if (status != 1000)
            return status;
        GkBSplineCurve* line = nullptr;
        status = my_rail_uv_line(context, range, v, line);
        if (status != 1000)
            return status;
        // The use takes over the line before any trimming, so the error returns below don't have
        // to free it. The local pointer stays valid for the trim further down.
        my_give_uv(eu, line);
        int const p0 = v0->IsProcessed(), p1 = v1->IsProcessed();
        // An unprocessed end keeps its end of the rail: the ends count as distinct.
        int const distinct = !(p0 && p1) || (v0->GetPoint() - v1->GetPoint()).Length() > tol;
        GkBSplineCurve* mateUV = static_cast<GkFilletEdgeuse*>(em)->GetUVTrimCurvePointer();
        if (distinct) {
            // Both limits start at the full rail and move only for a processed vertex. With a rail
            // on [0, 10], v0 processed at 2 and v1 unprocessed, the interval kept is [2, 10].
            double tmin = range.GetMin(), tmax = range.GetMax();
            if (p0) {
                status = my_nearest_parameter(*c, range, v0->GetPoint(), tol, 0, tmin);
                if (status != 1000)
                    return status;
                // The UV point of the vertex use must follow the cut, because CreateEndCurve
                // starts its UV curve from these stored points.
                static_cast<GkFilletVertexuse*>(eu->GetVertexuse())->SetUVPoint(GkVector2d(tmin, v));
            }
            if (p1) {
                status = my_nearest_parameter(*c, range, v1->GetPoint(), tol, 1, tmax);
                if (status != 1000)
                    return status;
                static_cast<GkFilletVertexuse*>(em->GetVertexuse())->SetUVPoint(GkVector2d(tmax, v));
            }
            // Ends met in the wrong order leave no rail between them.
            if (tmin > tmax)
                GKFG_FAIL(1001);
            range = GkExtent1d(tmin, tmax);
            status = my_trim(c, range);
            if (status == 1000)
                status = my_trim(mateUV, range);
            if (status == 1000)
                status = my_trim(line, range);
            if (status != 1000)
                return status;
            // The edge's interval is read back from the trimmed curve, so the two agree even if
            // the curve's ends differ slightly from the requested range.
            rail->SetInterval(c->GetNaturalInterval());
            continue;
        }
        // This is reached only when both ends are processed and lie within the tolerance of each
        // other. A closed or degenerate rail then already begins and ends at that point and is
        // kept whole.
        if (c->IsClosed(range, tol) || c->IsDegenerate(1e-12))
            continue;
        GkSolution buffer[8];
        GkSolutionArray crossings(8, buffer);
        // An open rail whose ends should coincide is expected to cross itself near them, and the
        // loop between the two crossing parameters is what remains. With no crossing, or with
        // several, there is no single loop to pick and the rail is left as it is.
        status = c->GlobalCurveSelfIntersect(range, 10.0 * tol, crossings);
        if (status != 1000)
            GKFG_FAIL(status);
        if (crossings.GetSize() != 1)
            continue;
        // The two parameters of the crossing come in no assumed order and are sorted here: 7 and 3
        // give the interval [3, 7].
        double const ta = crossings[0].m_sStart[0], tb = crossings[0].m_sStart[1];
        range = GkExtent1d(ta < tb ? ta : tb, ta < tb ? tb : ta);
        status = my_trim(c, range);
        if (status == 1000)
            status = my_trim(mateUV, range);
        if (status == 1000)
            status = my_trim(line, range);
        if (status != 1000)
            return status;
        rail->SetInterval(c->GetNaturalInterval());
    }
    return 1000;
}

// Works on a rail together with its pieces in m_aRailPieces. It builds one full-length UV line,
// gives the edges of the chain their own trimmed curves, and deletes the full-length sources at
// the end if no edge or use still holds them.
long GkFilletGeom::TrimCliffRails()
{
    if (m_eType != GK_FG_CLIFF_ROLL_OVER)
        GKFG_FAIL(1001);
    if (!m_pFilletSurface || !m_pSolver)
        GKFG_FAIL(1006);
    double const tol = m_pSolver->GetApproximationTol();
    double const angle = m_pSolver->GetAngleTolerance();
    const GkContext& context = m_pSolver->GetCreationContext();
    for (unsigned long i = 0; i < 2; ++i) {
        GkFilletEdge* rail = m_pRails[i];
        GkCurve* c = rail ? rail->GetCurve() : nullptr;
        GkEdgeuse* eu = rail ? rail->GetPrimaryEdgeuse() : nullptr;
        if (!c || !eu || !eu->GetMate())
            GKFG_FAIL(1006);
        GkExtent1d const range = c->GetNaturalInterval();
        // The old UV curve is freed and the use emptied first, so the plain SetUVCurve below has
        // nothing left to release.
        my_give_uv(eu, nullptr);
        double v = 0.0;
        // Here vmin is taken as soon as it fits, whereas TrimRailCurves lets the nearer boundary
        // win.
        long status = my_rail_boundary(*m_pFilletSurface, *c, tol, 1, v);
        if (status != 1000)
            return status;
        GkBSplineCurve* line = nullptr;
        status = my_rail_uv_line(context, range, v, line);
        if (status != 1000)
            return status;
        static_cast<GkFilletEdgeuse*>(eu)->SetUVCurve(line);
        // This pointer is kept because the mate's curve is the source for all pieces, even after
        // the mate itself has received a trimmed copy in the first pass of the loop.
        GkBSplineCurve* mateUV = static_cast<GkFilletEdgeuse*>(eu->GetMate())->GetUVTrimCurvePointer();
        // The rail's own curves are the pieces' source: each piece gets copies,
        // and the originals go once no edge or use of the rail holds them.
        GkTA<GkFilletEdge*> chain(0, nullptr, 0);
        chain.Add(rail);
        chain.Append(m_aRailPieces[i]);
        for (unsigned long k = 0; k < chain.GetSize(); ++k) {
            GkFilletEdge* e = chain[k];
            GkEdgeuse* e1 = e->GetPrimaryEdgeuse();
            GkEdgeuse* e2 = e1 ? e1->GetMate() : nullptr;
            // The loop that looks for remaining holders calls GetMate on these same uses without a
            // test and relies on this check.
            if (!e1 || !e2)
                GKFG_FAIL(1006);
            GkFilletVertex* va = static_cast<GkFilletVertex*>(e->GetVertex());
            GkFilletVertex* vb = static_cast<GkFilletVertex*>(e->GetOtherVertex(va));
            for (GkFilletVertex* end : {va, vb}) {
                // These vertices must be worked out before their points are read just below, since
                // both the intersection and the trimming start from pa and pb.
                if (!end->IsProcessed() && end->GetFilletVertexType() == GK_FV_RAIL_X_CLIFF_EDGE) {
                    status = end->CalcCliffRailIntEdge(m_pFilletSurface, tol);
                    if (status != 1000)
                        GKFG_FAIL(status);
                }
            }
            GkVector3d const pa = va->GetPoint(), pb = vb->GetPoint();
            // A cliff rail edge does not follow the rail curve. Its curve is computed anew as the
            // intersection of this patch with the neighbouring surface.
            if (e->GetFilletEdgeType() == GK_FE_CLIFF_RAIL) {
                GkFilletEdgeuse* near = static_cast<GkFilletEdgeuse*>(
                    e1->GetVertexuse() && e1->GetVertexuse()->GetVertex() == va ? e1 : e2);
                GkFilletGeom* neighbour = near->GetFilletGeom();
                // The neighbouring patch is preferred. If the use has no geometry of its own, or
                // it is this one, the surface of the edge's original face serves instead, provided
                // it is a B-spline surface.
                GkSurface* other = neighbour && neighbour != this ? neighbour->GetFilletSurface() : nullptr;
                if (!other && e->GetOriginalFace() && e->GetOriginalFace()->GetSurface() &&
                    e->GetOriginalFace()->GetSurface()->IsKindOf(kBSplineSurfaceType))
                    other = e->GetOriginalFace()->GetSurface();
                if (!other)
                    GKFG_FAIL(1006);
                GkVector3d direction = pb - pa;
                GkBSplineCurve *curve = nullptr, *uvOn = nullptr, *uvOther = nullptr;
                status = my_srf_srf_intersection(context, va, vb, &direction, m_pFilletSurface, other, tol, angle,
                                                 curve, uvOn, uvOther, 0);
                if (status != 1000)
                    GKFG_FAIL(status);
                // A success status without a curve is treated as a failure too, and the UV curves
                // that may have come with it are freed first.
                if (!curve) {
                    delete uvOn;
                    delete uvOther;
                    GKFG_FAIL(1006);
                }
                // Of the two UV curves only the one on this patch is stored. The mate is left
                // without a UV curve below.
                delete uvOther;
                GkCurve* old = e->GetCurve();
                e->SetCurve(curve);
                curve->SetOwner(e);
                e->SetInterval(curve->GetNaturalInterval());
                // The edge's former curve goes only if this edge owns it and it is not c, because
                // later pieces are still copied from c.
                if (old && old != c && old->GetOwner() == static_cast<GkObject*>(e))
                    delete old;
                // The rail's shared curves are released at the end, the others here.
                GkBSplineCurve* old1 = e1->GetUVTrimCurvePointer();
                GkBSplineCurve* old2 = e2->GetUVTrimCurvePointer();
                static_cast<GkFilletEdgeuse*>(e1)->SetUVCurve(uvOn);
                static_cast<GkFilletEdgeuse*>(e2)->SetUVCurve(nullptr);
                if (old1 && old1 != line && old1 != mateUV)
                    delete old1;
                if (old2 && old2 != line && old2 != mateUV)
                    delete old2;
                continue;
            }
            // Edges of other types, and edges that start and end at one vertex, keep the curves
            // they have. These may be the rail's originals, which is why the holders are counted
            // before anything is deleted at the end.
            if (e->GetFilletEdgeType() != GK_FE_RAIL || va == vb)
                continue;
            double tmin = range.GetMin(), tmax = range.GetMax();
            if (va->IsProcessed()) {
                int found = 0;
                double d = 0.0;
                // The start is found by dropping the point on the curve, and the end by taking the
                // largest of the nearest parameters. An unprocessed vertex leaves its limit at the
                // end of the rail.
                status = c->DropPoint(range, pa, nullptr, tol, nullptr, found, tmin, d);
                if (status != 1000 || !found)
                    GKFG_FAIL(1001);
            }
            if (vb->IsProcessed()) {
                status = my_nearest_parameter(*c, range, pb, tol, 1, tmax);
                if (status != 1000)
                    return status;
            }
            if (tmin > tmax)
                GKFG_FAIL(1001);
            GkExtent1d const piece(tmin, tmax);
            GkCurve* copy = nullptr;
            // The copy is trimmed and never c itself, because the next piece needs the full curve.
            // With c on [0, 10] and a vertex at 4, the pieces are [0, 4] and [4, 10]; cutting c
            // for the first would lose the second.
            status = c->Copy(context, copy);
            if (status == 1000)
                status = my_trim(copy, piece);
            if (status != 1000) {
                delete copy;
                GKFG_FAIL(status);
            }
            GkCurve* old = e->GetCurve();
            e->SetCurve(copy);
            copy->SetOwner(e);
            e->SetInterval(copy->GetNaturalInterval());
            if (old && old != c && old->GetOwner() == static_cast<GkObject*>(e))
                delete old;
            GkCurve* uvCopy = nullptr;
            // The line shares the rail's parameters, so the same piece interval cuts the matching
            // UV stretch.
            status = line->Copy(context, uvCopy);
            if (status == 1000)
                status = my_trim(uvCopy, piece);
            if (status != 1000) {
                delete uvCopy;
                GKFG_FAIL(status);
            }
            GkBSplineCurve* oldLine = static_cast<GkFilletEdgeuse*>(e1)->GetUVTrimCurvePointer();
            static_cast<GkFilletEdgeuse*>(e1)->SetUVCurve(static_cast<GkBSplineCurve*>(uvCopy));
            if (oldLine && oldLine != line && oldLine != mateUV)
                delete oldLine;
            // A mate without a UV curve is allowed, and its pieces then get none either.
            if (mateUV) {
                GkCurve* mateCopy = nullptr;
                status = mateUV->Copy(context, mateCopy);
                if (status == 1000)
                    status = my_trim(mateCopy, piece);
                if (status != 1000) {
                    delete mateCopy;
                    GKFG_FAIL(status);
                }
                GkBSplineCurve* oldMate = static_cast<GkFilletEdgeuse*>(e2)->GetUVTrimCurvePointer();
                static_cast<GkFilletEdgeuse*>(e2)->SetUVCurve(static_cast<GkBSplineCurve*>(mateCopy));
                if (oldMate && oldMate != mateUV && oldMate != line)
                    delete oldMate;
            }
        }
        // The rail's originals go only when nothing of the rail refers to them any more.
        int curveHeld = 0, lineHeld = 0, mateHeld = 0;
        for (unsigned long k = 0; k < chain.GetSize(); ++k) {
            GkFilletEdge* e = chain[k];
            // One holder anywhere in the chain is enough to keep an original. When mateUV is null,
            // uses without a curve set mateHeld as well, which has no effect because the deletion
            // below tests mateUV first.
            curveHeld |= e->GetCurve() == c;
            GkEdgeuse* e1 = e->GetPrimaryEdgeuse();
            GkEdgeuse* e2 = e1->GetMate();
            GkBSplineCurve* h1 = e1->GetUVTrimCurvePointer();
            GkBSplineCurve* h2 = e2->GetUVTrimCurvePointer();
            lineHeld |= h1 == line || h2 == line;
            mateHeld |= h1 == mateUV || h2 == mateUV;
        }
        // The 3D curve must in addition be owned by the rail. The line was made in this function,
        // so for it the holder test is enough.
        if (!curveHeld && c->GetOwner() == static_cast<GkObject*>(rail))
            delete c;
        if (!lineHeld)
            delete line;
        if (mateUV && !mateHeld)
            delete mateUV;
    }
    return 1000;
}

// The curve is obtained in one of two ways: as an intersection with a side face, which yields the
// 3D and both UV curves together, or as a UV curve on the patch that is then lifted to 3D. Either
// result goes to the edge the two rail ends share, or to a new one. The rail ends' vertex uses
// must already carry their UV points.
long GkFilletGeom::CreateEndCurve(unsigned long end, GkBoundaryTrimmingType type, GkFace* face)
{
    if (!m_pSolver)
        GKFG_FAIL(1006);
    GkFilletVertex* v[2];
    GkVector2d uv[2];
    for (unsigned long r = 0; r < 2; ++r) {
        GkEdgeuse* use = m_pRails[r] ? m_pRails[r]->GetPrimaryEdgeuse() : nullptr;
        // End 0 is where the primary uses start. For end 1 the mates are taken, since they start
        // at the other end of each rail.
        if (use && end)
            use = use->GetMate();
        GkFilletVertexuse* vu = use ? static_cast<GkFilletVertexuse*>(use->GetVertexuse()) : nullptr;
        if (!vu || !vu->GetVertex())
            GKFG_FAIL(1006);
        v[r] = static_cast<GkFilletVertex*>(vu->GetVertex());
        uv[r] = vu->GetUVPoint();
    }
    GkBSplineSurface* s = m_pFilletSurface;
    if (!s)
        GKFG_FAIL(1006);
    double const tol = m_pSolver->GetApproximationTol();
    const GkContext& context = m_pSolver->GetCreationContext();
    GkVector3d const p0 = v[0]->GetPoint(), p1 = v[1]->GetPoint();
    // Rail ends closer than the tolerance need no closing edge. The call succeeds without creating
    // one, so success does not imply that an edge exists.
    if ((p0 - p1).Length() < tol)
        return 1000;
    GkBSplineCurve* uvCurve = nullptr;
    GkBSplineCurve* curve = nullptr;
    GkBSplineCurve* faceUV = nullptr;
    long status = 1000;
    if (type == GK_BT_SIDE_FACE) {
        if (!face || !face->GetSurface())
            GKFG_FAIL(1006);
        GkVector3d direction = p1 - p0;
        status = my_srf_srf_intersection(context, v[0], v[1], &direction, s, face->GetSurface(), tol,
                                         m_pSolver->GetAngleTolerance(), curve, uvCurve, faceUV, 0);
        if (status != 1000 || !curve) {
            delete curve;
            delete uvCurve;
            delete faceUV;
            GKFG_FAIL(1001);
        }
    } else {
        int tangents = 0;
        // The default direction at both ends is straight across the patch in rising v, from rail 0
        // towards rail 1.
        GkVector2d d[2] = {GkVector2d(0, 1), GkVector2d(0, 1)};
        if (type == GK_BT_ALONG_EDGE) {
            double const chord = (p0 - p1).Length();
            for (unsigned long r = 0; r < 2; ++r) {
                int found = 0;
                GkVector3d tangent;
                status = FindEdgeTangentAtPoint(r, end, found, tangent);
                if (status != 1000)
                    GKFG_FAIL(status);
                if (!found)
                    continue;
                tangents = 1;
                // The tangent is scaled to the chord length before it is mapped to UV, so that its
                // image has about the size of a step across the patch and can be compared with the
                // default (0, 1). One tangent is enough to choose the curved form; the other end
                // then keeps the default.
                GkVector3d const scaled = chord * tangent;
                GkVector2d mapped;
                status = s->DropVectors(uv[r], 1, 1, 1, &scaled, &mapped);
                if (status != 1000)
                    GKFG_FAIL(status);
                // The direction is turned to point towards rising v, and one that hardly climbs is
                // replaced by the default. (0.3, -0.8) becomes (-0.3, 0.8) and is used, while
                // (0.9, 0.05) becomes (0, 1).
                if (mapped.y < 0.0)
                    mapped = GkVector2d(-mapped.x, -mapped.y);
                d[r] = mapped.y < 0.1 ? GkVector2d(0, 1) : mapped;
            }
        }
        if (tangents) {
            // The solver's end-tangent factor is 1: only the fixed 1.5 scales the ends.
            double const scale = 1.0 * 1.5;
            // The four points form one cubic span whose inner points lie half a direction vector
            // from the ends, since 1.5 / 3 = 0.5. From (2, 0) to (2, 1) with default directions,
            // both inner points fall on (2, 0.5).
            GkTA<GkVector3d> points(0, nullptr, 0);
            points.Add(GkVector3d(uv[0].x, uv[0].y, 0.0));
            points.Add(GkVector3d(uv[0].x + scale * d[0].x / 3.0, uv[0].y + scale * d[0].y / 3.0, 0.0));
            points.Add(GkVector3d(uv[1].x - scale * d[1].x / 3.0, uv[1].y - scale * d[1].y / 3.0, 0.0));
            points.Add(GkVector3d(uv[1].x, uv[1].y, 0.0));
            status = GkBSplineCurve::CreateControlPointCurve(context, 2, 3, points, nullptr, 0, uvCurve);
        } else {
            status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(uv[0].x, uv[0].y, 0.0),
                                                       GkVector3d(uv[1].x, uv[1].y, 0.0), uvCurve, 1);
        }
        if (status != 1000) {
            delete uvCurve;
            GKFG_FAIL(status);
        }
        if (!uvCurve)
            GKFG_FAIL(1006);
    }
    // From here on the guards own the three curves, so the error returns need no explicit deletes.
    // Each guard is cleared only after an edge or use has taken its curve, otherwise the curve
    // would be freed twice.
    GkObjDelete uvGuard(uvCurve);
    GkObjDelete curveGuard(curve);
    GkObjDelete faceGuard(faceUV);
    if (!curve) {
        double deviation = 0.0;
        status = s->LiftCurve(context, s->GetNaturalUVDomain(), *uvCurve, uvCurve->GetNaturalInterval(), tol / 4.0,
                              deviation, curve, 0);
        // The guard takes the curve before the status is tested, so one that comes back with a
        // failure is freed as well.
        curveGuard.SetObj(curve);
        if (status != 1000)
            GKFG_FAIL(status);
        if (!curve)
            GKFG_FAIL(1006);
    }
    GkTA<GkEdge*> common(0, nullptr, 0);
    v[0]->GetCommonEdges(v[1], common);
    GkFilletEdge* edge = nullptr;
    // Exactly one shared edge is reused. With none, or with several to choose from, a new edge is
    // made.
    if (common.GetSize() == 1) {
        edge = static_cast<GkFilletEdge*>(common[0]);
        status = edge->Replace3DCurve(curve);
        if (status != 1000)
            GKFG_FAIL(status);
    } else {
        GkFilletExecutive* executive = m_pSolver->GetFilletExecutive();
        GkFilletBrep* brep = executive ? executive->GetPseudoBrep() : nullptr;
        status = GkFilletEdge::MakeFilletEdge(brep, v[0], v[1], edge, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
        // The type is provisional: the side-face branch at the end overwrites it for new and
        // reused edges alike.
        edge->SetFilletEdgeType(GK_FE_CROSS_SECTION);
        AddSideFilletEdgeuse(static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse()));
        m_aFilletEdges.Add(edge);
        edge->SetCurve(curve);
        edge->SetInterval(curve->GetNaturalInterval());
    }
    curve->SetOwner(edge);
    curveGuard.Clear();
    my_give_uv(edge->GetPrimaryEdgeuse(), uvCurve);
    uvGuard.Clear();
    if (type == GK_BT_SIDE_FACE) {
        edge->SetFilletEdgeType(GK_FE_FILLET_X_SIDE_FACE);
        edge->SetOriginalFace(face);
        // Only a side face gives the mate a UV curve, as the mate then runs on that face's
        // surface. In the other cases the mate is left untouched.
        my_give_uv(edge->GetPrimaryEdgeuse()->GetMate(), faceUV);
        faceGuard.Clear();
    }
    return 1000;
}

namespace {

// The model edge an interval runs along: the object of whichever end lies on an edge.
GkEdge* my_interval_edge(const GkCurveInterval& interval)
{
    // The start is looked at first, so it wins when both ends lie on edges. Null means that
    // neither does, and the callers treat that as a failure.
    if (interval.m_sStartClass.GetPointClass() == GK_POINT_ON_EDGE)
        return static_cast<GkEdge*>(interval.m_sStartClass.GetObject());
    if (interval.m_sEndClass.GetPointClass() == GK_POINT_ON_EDGE)
        return static_cast<GkEdge*>(interval.m_sEndClass.GetObject());
    return nullptr;
}

} // namespace

// Index 0 of both arrays belongs to the end at the smallest u and index 1 to the end at the
// largest. The order of the steps matters: the surface is reshaped first, the rails are rebuilt
// from it, the ends are closed between the new rails, and only then are the rails classified
// against their faces and divided.
long GkFilletGeom::AdjustCrossSectionalBoundaries(GkBSplineCurve** curves, GkFace** faces)
{
    GkBSplineSurface* s = m_pFilletSurface;
    if (!s || !m_pSolver || !curves || !faces)
        GKFG_FAIL(1006);
    GkBSplineCurve* c0 = curves[0];
    GkBSplineCurve* c1 = curves[1];
    GkFace* f0 = faces[0];
    GkFace* f1 = faces[1];
    if (!c0 && !c1 && !f0 && !f1)
        GKFG_FAIL(1001);
    long status = 1000;
    if (c0)
        status = s->AdjustBoundaryCurve(c0, 0, 1, 0.1);
    if (status == 1000 && c1)
        status = s->AdjustBoundaryCurve(c1, 0, 0, 0.1);
    if (status != 1000)
        GKFG_FAIL(status);
    // The domain is read after the boundary adjustment, so it describes the surface that the new
    // rails are taken from.
    GkExtent2d const d = s->GetNaturalUVDomain();
    const GkContext& context = *s->GetContext();
    double const tol = m_pSolver->GetApproximationTol();
    for (unsigned long k = 0; k < 2; ++k) {
        GkFilletEdge* rail = m_pRails[k];
        GkEdgeuse* primary = rail ? rail->GetPrimaryEdgeuse() : nullptr;
        if (!primary || !primary->GetMate())
            GKFG_FAIL(1006);
        // Rail 0 is fixed to the lowest v and rail 1 to the highest; the side is not measured here
        // as it is in TrimRailCurves.
        double const vk = k ? d.GetMax().y : d.GetMin().y;
        GkCurve* old = rail->GetCurve();
        // The edge is emptied before the delete so that it never holds a freed curve, and a curve
        // owned by something else is left alone.
        rail->SetCurve(nullptr);
        if (old && old->GetOwner() == static_cast<GkObject*>(rail))
            delete old;
        GkBSplineCurve* iso = nullptr;
        status = s->CreateIsoParametricCurve(context, 1, vk, 1e-12, iso, nullptr);
        if (status != 1000 || !iso) {
            delete iso;
            GKFG_FAIL(status != 1000 ? status : 1006);
        }
        rail->SetCurve(iso);
        iso->SetOwner(rail);
        GkExtent1d const j = iso->GetNaturalInterval();
        rail->SetInterval(j);
        GkBSplineCurve* line = nullptr;
        status = my_rail_uv_line(context, GkExtent1d(d.GetMin().x, d.GetMax().x), vk, line);
        if (status == 1000) {
            // The line is built over the surface's u range and then given the iso curve's
            // interval, so one parameter names the same point on both. With u in [0, 1] and j =
            // [0, 5], parameter 2.5 is u = 0.5.
            status = line->EditParameterization(j);
            if (status != 1000) {
                delete line;
                GKFG_FAIL(status);
            }
        }
        if (status != 1000)
            return status;
        my_give_uv(primary, line);
        if (c0) {
            status = SetUpRailPoint(k, 0, d.GetMin().x, nullptr);
            if (status != 1000)
                GKFG_FAIL(status);
        }
        if (c1) {
            status = SetUpRailPoint(k, 1, d.GetMax().x, nullptr);
            if (status != 1000)
                GKFG_FAIL(status);
        }
        // The mate's UV curve and the stored classification belong to the rail curve that was just
        // replaced, so both are dropped.
        my_give_uv(primary->GetMate(), nullptr);
        delete rail->GetCurveClass();
        rail->SetCurveClass(nullptr);
    }
    // A curve takes precedence over a face at the same end. GK_BT_INTERSECTION matches neither
    // special case in CreateEndCurve, so the end becomes a straight UV line lifted to the patch.
    // An end with neither is left alone, and status is still 1000 for it.
    for (unsigned long end = 0; end < 2; ++end) {
        GkBSplineCurve* c = end ? c1 : c0;
        GkFace* f = end ? f1 : f0;
        if (c)
            status = CreateEndCurve(end, GK_BT_INTERSECTION, nullptr);
        else if (f)
            status = CreateEndCurve(end, GK_BT_SIDE_FACE, f);
        if (status != 1000)
            GKFG_FAIL(status);
    }
    for (unsigned long k = 0; k < 2; ++k) {
        GkFilletEdge* rail = m_pRails[k];
        GkFace* face = rail->GetOriginalFace();
        GkCurve* curve = rail->GetCurve();
        if (!face || !curve)
            GKFG_FAIL(1006);
        GkCurveClass* classification =
            new (context) GkCurveClass(curve, curve->GetNaturalInterval(), nullptr, tol, 0, nullptr);
        rail->SetCurveClass(classification);
        status = face->CurveOnClassify(1, *classification, 1, nullptr);
        if (status != 1000)
            GKFG_FAIL(status);
        if (classification->GetSize() > 3)
            GKFG_FAIL(1001);
        // Pieces are struck from a copy, so the classification stored on the rail stays complete.
        GkTA<GkCurveInterval> kept(0, nullptr, 0);
        for (unsigned long i = 0; i < classification->GetSize(); ++i)
            kept.Add((*classification)[i]);
        if (kept.GetSize() >= 2) {
            // Running backwards keeps the indices of the unvisited pieces valid after a removal.
            // Pieces inside the face stay. Others must run along a model edge, and they stay only
            // if that edge is smooth and the piece is not shorter than the tolerance.
            for (unsigned long i = kept.GetSize(); i-- > 0;) {
                GkCurveInterval const& piece = kept[i];
                if (piece.m_sInteriorClass.GetObject() == static_cast<GkObject*>(face))
                    continue;
                GkEdge* x = my_interval_edge(piece);
                if (!x)
                    GKFG_FAIL(1006);
                int opposite = 0;
                int const smooth = my_test_manifold_tangent_edge(x, opposite, 1e-4);
                if (!smooth || curve->ApproximateLength(piece.m_sExtent, 5) < tol)
                    kept.RemoveAt(i, 1);
            }
        }
        if (kept.GetSize() > 1) {
            // The rail is divided into as many parts as there are pieces left, so that entry i of
            // the chain built below corresponds to kept[i].
            status = DivideAndCopyRail(k, kept.GetSize());
            if (status != 1000)
                GKFG_FAIL(status);
        }
        GkTA<GkFilletEdge*> chain(0, nullptr, 0);
        chain.Add(rail);
        chain.Append(m_aRailPieces[k]);
        for (unsigned long i = 0; i < kept.GetSize() && i < chain.GetSize(); ++i) {
            GkFilletEdge* e = chain[i];
            GkEdgeuse* e1 = e->GetPrimaryEdgeuse();
            GkEdgeuse* e2 = e1 ? e1->GetMate() : nullptr;
            GkExtent1d const extent = kept[i].m_sExtent;
            // A piece inside the face has its 3D curve and both UV curves cut alike. The mate's
            // may be null here, which my_trim accepts.
            if (kept[i].m_sInteriorClass.GetObject() == static_cast<GkObject*>(face)) {
                status = my_trim(e1 ? e1->GetUVTrimCurvePointer() : nullptr, extent);
                if (status == 1000)
                    status = my_trim(e2 ? e2->GetUVTrimCurvePointer() : nullptr, extent);
                if (status == 1000)
                    status = my_trim(e->GetCurve(), extent);
                if (status != 1000)
                    return status;
                e->SetInterval(extent);
                continue;
            }
            GkEdge* x = my_interval_edge(kept[i]);
            if (!x)
                GKFG_FAIL(1006);
            GkTA<GkFace*> around(0, nullptr, 0);
            x->GetFaces(around);
            // A piece along a smooth edge belongs to the face beyond that edge. Both {face, g} and
            // {g, face} give g, and {face} alone gives face.
            if (around.GetSize())
                e->SetOriginalFace(around[0] != face || around.GetSize() < 2 ? around[0] : around[1]);
            status = my_trim(e->GetCurve(), extent);
            if (status == 1000)
                status = my_trim(e1 ? e1->GetUVTrimCurvePointer() : nullptr, extent);
            if (status != 1000)
                return status;
            e->SetInterval(extent);
            // The piece now refers to another face, so a UV curve left on its mate would no longer
            // fit and is freed.
            if (e2)
                my_give_uv(e2, nullptr);
        }
    }
    return 1000;
}
