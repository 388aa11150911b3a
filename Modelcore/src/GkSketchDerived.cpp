// Rebuilds of the curves and points computed from other sketch curves:
// mirror images, point curves, pieces, joined curves and intersections.

#include "GkSketch.h"

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkSketchInternal.h"
#include "GkSolutionArray.h"

// Recomputes sketch curves and points whose shape comes from other sketch curves. Each rebuild
// reads m_referenceCurves, the defining points and m_doubleData, works on fresh curves or copies,
// and either stores a new curve in the sketch curve or moves points with SetPoint. Missing or
// degenerate input often ends in 1000 with the earlier geometry still in place, while kernel
// failures are reported and returned through GKSK_FAIL. Until a new curve is stored, the method
// that made it has to free it on every way out. my_Piece also updates its base curve first and the
// neighbouring curves afterwards.
#define GKSK_FAIL(status)                                                                                     \
    do {                                                                                                      \
        GK_SKETCH_REPORT(status);                                                                             \
        return (status);                                                                                      \
    } while (0)

// Mirrors the first reference curve in a placement built from one or two positions. With three or
// more points nothing is done and the call still succeeds.
long GkSketchCurve::my_Mirror(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points)
{
    if (!m_referenceCurves.GetSize() || !positions.GetSize() || points.GetSize() >= 3)
        return 1000;
    GkAxis2Placement placement;
    long status = 1000;
    // A single position gives no direction, so the placement takes fixed axes, Z as its first and
    // Y as its second.
    if (positions.GetSize() == 1) {
        status = placement.SetCanonical(positions[0], GkVector3d(0, 0, 1), GkVector3d(0, 1, 0));
    } else {
        GkVector3d x = positions[1] - positions[0];
        // Two positions closer than 1e-12 define no axis. The curve stays as it was and no error
        // is raised.
        if (x.LengthSquared() < 1e-24)
            return 1000;
        if ((status = x.Unitize()) != 1000)
            GKSK_FAIL(status);
        const GkVector3d up(0, 0, 1);
        GkVector3d a, b, c;
        if ((status = x.MakeUnitOrthoVectors(&up, a, b, c)) != 1000)
            GKSK_FAIL(status);
        status = placement.SetCanonical(positions[0], x, b);
    }
    if (status != 1000)
        GKSK_FAIL(status);
    const GkCurve* source = m_referenceCurves[0]->m_curve;
    if (!source)
        return 1000;
    GkCurve* mirror = nullptr;
    status = source->CreateMirrorCurve(context, placement, mirror);
    if (status != 1000) {
        delete mirror;
        GKSK_FAIL(status);
    }
    // Success without a curve is still a failure here, because there would be nothing to store.
    if (!mirror)
        GKSK_FAIL(1006);
    my_Store(mirror, 1);
    return 1000;
}

// Works in two ways. With one reference curve the point is placed on that curve from a stored
// fraction; otherwise the points after the first are handles, and the curve shrinks to the first
// position. The positions must cover every entry of points, as the two are read with the same
// index.
long GkSketchCurve::my_PointCurve(const GkContext& context, GkTA<GkVector3d>& positions,
                                  GkTA<GkSketchPoint*>& points)
{
    if (!positions.GetSize())
        return 1000;
    if (m_referenceCurves.GetSize() == 1) {
        const GkCurve* on = m_referenceCurves[0]->m_curve;
        if (!on || m_doubleData.GetSize() != 1)
            GKSK_FAIL(1001);
        // The stored value is a fraction of the natural interval, not a parameter: 0.25 on [0,8]
        // gives u = 2. EditDerivedPoint writes the same fraction after a drag.
        const double u = on->GetNaturalInterval().Evaluate(m_doubleData[0]);
        GkVector3d p;
        const long status = on->EvaluatePoint(u, p);
        if (status != 1000)
            GKSK_FAIL(status);
        points[0]->SetPoint(p, 0);
        return 1000;
    }
    // Handles keep their offset from the first point as point data: a handle at (5,1,0) beside a
    // point at (2,1,0) records (3,0,0).
    for (unsigned long i = 1; i < points.GetSize(); ++i)
        points[i]->SetPointData(positions[i] - positions[0]);
    if (m_classType != GK_SKC_NORMAL)
        return 1000;
    GkBSplineCurve* curve = nullptr;
    const long status = GkBSplineCurve::CreateDegenerateCurve(context, 3, positions[0], curve);
    if (status != 1000) {
        delete curve;
        GKSK_FAIL(status);
    }
    // Unlike in my_Mirror, success without a curve is accepted here and nothing is stored.
    if (curve)
        my_Store(curve, 1);
    return 1000;
}

// Cuts a piece out of a copy of the base curve. Each point is projected onto the curve, its
// parameter is collected, and the copy is trimmed to the span of those parameters.
long GkSketchCurve::my_Piece(const GkContext& context, GkTA<GkSketchPoint*>& points)
{
    if (m_referenceCurves.GetSize() != 1) {
        if (points.GetSize() <= 2)
            return 1000;
        // Without exactly one base of its own, the piece borrows it from the point curves at the
        // second point, which know the curve they sit on. If that doesn't leave exactly one
        // reference, the rebuild fails.
        GkTA<GkSketchCurve*> around(points[1]->m_curves);
        for (unsigned long i = 0; i < around.GetSize(); ++i)
            if (around[i]->m_curveType == GK_SCT_POINT && around[i]->m_referenceCurves.GetSize())
                ReferenceCurve(around[i]->m_referenceCurves[0]);
        if (m_referenceCurves.GetSize() != 1)
            GKSK_FAIL(1001);
    }
    GkSketchCurve* base = m_referenceCurves[0];
    // The base is brought up to date first, as the piece would otherwise be cut from its earlier
    // shape.
    long status = base->UpdateCurve(context);
    if (status != 1000)
        GKSK_FAIL(status);
    if (!base->m_curve)
        GKSK_FAIL(1006);
    GkCurve* copy = nullptr;
    status = base->m_curve->Copy(context, copy);
    // From here on every early return frees the copy, until the guard is cleared at the end.
    GkObjDelete copyGuard(copy);
    if (status != 1000 || !copy)
        GKSK_FAIL(status != 1000 ? status : 1006);
    // UpdatePoint puts this attribute on corner geometry to name its point; a piece of that
    // geometry must not pass for the corner.
    if (GkAttribute* tag = copy->FindAttribute(106))
        copy->RemoveAttribute(tag, 0);
    const GkExtent1d natural = copy->GetNaturalInterval();
    GkExtent1d trim = natural;
    const double e = 1e-6 * copy->ApproximateLength(natural, 10);
    const int closed = copy->IsClosed(natural, 0.0);
    GkTA<double> recorded(0, nullptr, 0);
    for (unsigned long k = 0; k < points.GetSize(); ++k) {
        GkSketchPoint* s = points[k];
        GkSolution buffer[12];
        GkSolutionArray solutions(12, buffer);
        status = copy->GlobalPointSolve(natural, 3, s->m_position, e, nullptr, nullptr, 0, solutions);
        if (status != 1000)
            GKSK_FAIL(status);
        if (!solutions.GetSize())
            GKSK_FAIL(1001);
        double u = solutions[0].m_sStart[0];
        GkVector3d q;
        if (k == 0 && closed && points.GetSize() > 1 && (status = copy->EvaluatePoint(natural.GetMin(), q)) != 1000)
            GKSK_FAIL(status);
        // A parameter within 1e-4 of the interval's length from a knot may move onto it, so the
        // point is evaluated again afterwards and set to the snapped place.
        if ((status = copy->SnapToKnots(u, 1e-4 * natural.GetLength(), u)) != 1000)
            GKSK_FAIL(status);
        if ((status = copy->EvaluatePoint(u, q)) != 1000)
            GKSK_FAIL(status);
        // On a closed curve the seam has two parameters. The first point takes the low one and
        // later points the high one, so on [0,1] a start and an end both at the seam give 0 and 1,
        // the full loop and not an empty piece.
        if (closed) {
            if (k > 0 && gkos_Fabs(u - natural.GetMin()) < 1e-12 * (gkos_Fabs(natural.GetMin()) + 1.0))
                u = natural.GetMax();
            else if (k == 0 && gkos_Fabs(u - natural.GetMax()) < 1e-12 * (gkos_Fabs(natural.GetMax()) + 1.0))
                u = natural.GetMin();
        }
        recorded.Add(u);
        s->SetPoint(q, 0);
        GkTA<GkSketchCurve*> around(s->m_curves);
        for (unsigned long i = 0; i < around.GetSize(); ++i) {
            GkSketchCurve* c = around[i];
            // Pieces and composites are passed over, so this loop doesn't set off the rebuild of
            // another piece that shares the point, or of this one again.
            if (c->m_curveType == GK_SCT_PIECE || c->m_curveType == GK_SCT_COMPOSITE)
                continue;
            if ((status = c->UpdateCurve(context)) != 1000)
                GKSK_FAIL(status);
        }
        // The interval starts with no length at the first parameter and grows to hold the others,
        // so the order of the points doesn't matter: 5 then 2 gives [2,5].
        if (k == 0)
            trim = GkExtent1d(u, u);
        else
            trim.AddValue(u);
    }
    // With the first point at the seam, the middle point tells which part is wanted. On [0,1] the
    // parameters 0, 0.8, 0.3 give [0.3,1], which holds 0.8, while 0, 0.3, 0.8 keep [0,0.8].
    if (closed && recorded.GetSize() == 3 && recorded[2] < recorded[1])
        trim = GkExtent1d(recorded[2], natural.GetMax());
    // A piece without length is no error: the guard frees the copy and the curve keeps what it
    // had.
    if (trim.GetLength() < 1e-12)
        return 1000;
    if ((status = copy->Trim(trim)) != 1000)
        GKSK_FAIL(status);
    // The guard has to let go before the copy becomes the curve's own geometry, or it would delete
    // it on return.
    copyGuard.Clear();
    m_curve = copy;
    m_interval = trim;
    return 1000;
}

// Joins copies of the referenced B-spline curves into one curve. The joined result is stored if
// the copies form a single composite; otherwise the curve stays as it was.
long GkSketchCurve::my_Composite(const GkContext& context)
{
    GkTA<GkBSplineCurve*> copies(0, nullptr, 0);
    // Copies that no composite took are ours to delete.
    struct Owned {
        // Held by reference, so entries set to null further down are seen here, and deleting null
        // does nothing.
        GkTA<GkBSplineCurve*>& list;
        ~Owned()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                delete list[i];
        }
    } owned{copies};
    for (unsigned long i = 0; i < m_referenceCurves.GetSize(); ++i) {
        const GkCurve* c = m_referenceCurves[i]->m_curve;
        // The kind test has to come before the static_cast below. References of another kind, or
        // without geometry or context, are left out silently.
        if (!c || !c->IsKindOf(14033) || !c->GetContext())
            continue;
        GkBSplineCurve* copy = new (*c->GetContext()) GkBSplineCurve(*static_cast<const GkBSplineCurve*>(c));
        if (copy)
            copies.Add(copy);
    }
    if (!copies.GetSize())
        return 1000;
    GkExtent3d box;
    long status = copies[0]->CalculateBoundingBox(copies[0]->GetNaturalInterval(), &box, nullptr);
    if (status != 1000)
        GKSK_FAIL(status);
    // The joining tolerance comes from the box diagonal of the first copy alone: a diagonal of 99
    // gives 1e-4.
    const double e = 1e-6 * ((box.GetMax() - box.GetMin()).Length() + 1.0);
    GkTA<GkCompositeCurve*> composites(0, nullptr, 0);
    status = GkCompositeCurve::BuildCompositesFromCurves(context, copies, 1, e, e, 0.0, 0.0, 0.0, 0.0, composites);
    // Segments taken into a composite are freed along with it, so they are struck from the list to
    // avoid a second delete. This runs before the status is looked at, since a failed build may
    // also have taken some.
    for (unsigned long c = 0; c < composites.GetSize(); ++c)
        for (unsigned long k = 0; composites[c] && k < composites[c]->GetNumSegments(); ++k)
            for (unsigned long i = 0; i < copies.GetSize(); ++i)
                if (copies[i] == composites[c]->GetCurveSegment(k)->m_pCurve)
                    copies[i] = nullptr;
    GkBSplineCurve* joined = nullptr;
    if (status == 1000 && composites.GetSize() == 1 && composites[0])
        status = composites[0]->MakeCompositeNurb(context, joined);
    // The composites go before the status test, so that they are freed on failure too; the joined
    // curve is separate from them.
    for (unsigned long c = 0; c < composites.GetSize(); ++c)
        delete composites[c];
    if (status != 1000) {
        delete joined;
        GKSK_FAIL(status);
    }
    if (joined)
        my_Store(joined, 1);
    return 1000;
}

// Intersects the two reference curves. The GK_SCT_INTERSECTIONS type keeps one point for each
// solution; other types move a single point to the nearest one.
long GkSketchCurve::my_Intersections(GkTA<GkSketchPoint*>& points)
{
    if (m_referenceCurves.GetSize() != 2)
        return 1000;
    const GkCurve* c0 = m_referenceCurves[0]->m_curve;
    const GkCurve* c1 = m_referenceCurves[1]->m_curve;
    if (!c0 || !c1)
        GKSK_FAIL(1006);
    const GkExtent1d i0 = c0->GetNaturalInterval(), i1 = c1->GetNaturalInterval();
    // The tolerance is 1e-5 of the two lengths together: 30 and 20 give 5e-4.
    const double e = (c0->ApproximateLength(i0, 5) + c1->ApproximateLength(i1, 5)) * 1e-6 * 10.0;
    GkSolution buffer[12];
    GkSolutionArray solutions(12, buffer);
    long status = c0->GlobalCurveIntersect(i0, *c1, i1, e, solutions);
    if (status != 1000)
        GKSK_FAIL(status);
    const unsigned long n = solutions.GetSize();
    if (m_curveType == GK_SCT_INTERSECTIONS) {
        // Existing points are kept and the shortfall is made up, so points stay the same objects
        // when the number of crossings changes. The loop counts on AddSketchPoint lengthening
        // m_points.
        while (m_points.GetSize() < n) {
            if (!m_executive)
                GKSK_FAIL(1006);
            GkSketchPoint* p = new (m_executive) GkSketchPoint(m_executive);
            if (!p)
                GKSK_FAIL(1002);
            p->m_pointType = GK_SPT_ON_CURVE;
            AddSketchPoint(p);
            m_doubleData.Add(0.5);
            m_doubleData.Add(0.5);
        }
        while (m_points.GetSize() > n) {
            // Surplus points go from the end, and the loop relies on RemoveCurve taking the point
            // out of m_points.
            m_points[m_points.GetSize() - 1]->RemoveCurve(this);
            for (int drop = 0; drop < 2 && m_doubleData.GetSize(); ++drop)
                m_doubleData.RemoveLast();
        }
        // Two parameters are kept for each point, the one on the first curve and then the one on
        // the second: point 1 has entries 2 and 3.
        m_doubleData.SetSize(2 * n);
        for (unsigned long i = 0; i < n && i < m_points.GetSize(); ++i) {
            GkVector3d p;
            if ((status = c0->EvaluatePoint(solutions[i].m_sStart[0], p)) != 1000)
                GKSK_FAIL(status);
            m_points[i]->SetPoint(p, 0);
            m_doubleData[2 * i] = solutions[i].m_sStart[0];
            m_doubleData[2 * i + 1] = solutions[i].m_sStart[1];
        }
        return 1000;
    }
    if (!points.GetSize())
        return 1000;
    // Measuring from the point's present place keeps it on the same crossing when the curves move
    // a little.
    const GkVector3d reference = points[0]->m_position;
    m_doubleData.SetSize(2);
    double best = 1e20;
    long chosen = -1;
    for (unsigned long i = 0; i < n; ++i) {
        GkVector3d p;
        if ((status = c0->EvaluatePoint(solutions[i].m_sStart[0], p)) != 1000)
            GKSK_FAIL(status);
        const double d = p.DistanceBetween(reference);
        // Being strict, the test keeps the earlier of two equally near solutions. Without
        // solutions nothing is chosen and the point stays put.
        if (d < best) {
            best = d;
            chosen = (long)i;
        }
    }
    if (chosen >= 0) {
        const GkSolution& s = solutions[(unsigned long)chosen];
        m_doubleData[0] = s.m_sStart[0];
        m_doubleData[1] = s.m_sStart[1];
        GkVector3d p;
        if ((status = c0->EvaluatePoint(s.m_sStart[0], p)) != 1000)
            GKSK_FAIL(status);
        points[0]->SetPoint(p, 0);
    }
    return 1000;
}
