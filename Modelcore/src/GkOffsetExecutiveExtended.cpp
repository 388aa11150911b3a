// The extended offset run: the offset faces of sharp edges are extended and
// trimmed against each other instead of being joined by edge and vertex
// pieces. The local face replacement runs it too.

#include "GkOffsetExecutive.h"

#include "GkOffsetExecutiveInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkMapPtrToPtr.h"
#include "GkOffsetSurface.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopologySolver.h"
#include "gkos_error.h"

#include <cmath>

void GkOffsetExecutive::ReleaseExtendedSurfaces()
{
    GkTA<void*> values(0, nullptr, 0);
    m_pExtendedSurfaces->GetAllValues(values);
    m_pExtendedSurfaces->RemoveAll();
    for (unsigned long i = 0; i < values.GetSize(); ++i) {
        GkSurface* surface = static_cast<GkSurface*>(values[i]);
        if (surface && !surface->GetOwner())
            delete surface;
    }
}

long GkOffsetExecutive::DoExtendedOffset(GkBrep*& result)
{
    result = nullptr;
    if (!m_pBrep || !m_pGeometry)
        GKOE_FAIL(1006);
    long status = CreateOffsetBrep();
    if (status != 1000)
        return status;
    GkBrep* pieces = m_pOffsetBrep;
    GkTemporaryChangeValue<int> editing(pieces->EditInProgressFlag(), 1);
    status = ExtendedPieces();
    // The extended surfaces no face took are this run's to free, while the
    // faces that took the others still exist.
    ReleaseExtendedSurfaces();
    if (status != 1000)
        GKOE_FAIL(status);
    GkBrep* merged = nullptr;
    status = PiecewiseMerge(merged);
    if (status != 1000)
        GKOE_FAIL(status);
    {
        GkTemporaryChangeValue<int> mergedEditing(merged->EditInProgressFlag(), 1);
        status = RemoveExcessFaces(merged);
    }
    if (status != 1000) {
        if (merged == pieces)
            m_pOffsetBrep = merged;
        else
            delete merged;
        GKOE_FAIL(status);
    }
    result = merged;
    return 1000;
}

namespace {

// A plane's own net as read: degree 1 both ways, 2 x 2 control points
// spanning a parallelogram, no weights. The record as GetCanonical gives it,
// and the net's corner at the low knots with its steps per unit of u and v.
struct my_PlaneNet {
    explicit my_PlaneNet(const GkContext& context)
        : points(context), uMultiplicities(context), vMultiplicities(context), uKnots(context), vKnots(context),
          weights(context)
    {
    }
    unsigned long uDegree = 0, vDegree = 0;
    GkTA<GkVector3d> points;
    GkBSplineSurfaceForm form;
    GkTA<unsigned long> uMultiplicities, vMultiplicities;
    GkTA<double> uKnots, vKnots, weights;
    GkKnotType knotType;
    GkVector3d p00, su, sv;
};

// Reads net into read where it is a plane's own net (isPlane 1); isPlane
// stays 0 for any other. A record that cannot be read answers GetCanonical's
// status, unreported.
long my_read_plane_net(const GkBSplineSurface& net, my_PlaneNet& read, int& isPlane)
{
    isPlane = 0;
    if (net.IsRational() || net.GetDegree(GK_SURF_PARAM_U) != 1 || net.GetDegree(GK_SURF_PARAM_V) != 1 ||
        net.GetNumberControlPoints(GK_SURF_PARAM_U) != 2 || net.GetNumberControlPoints(GK_SURF_PARAM_V) != 2)
        return 1000;
    long const status = net.GetCanonical(read.uDegree, read.vDegree, read.points, read.form, read.uMultiplicities,
                                         read.vMultiplicities, read.uKnots, read.vKnots, read.knotType, read.weights);
    if (status != 1000)
        return status;
    const GkTA<double>& uKnots = read.uKnots;
    const GkTA<double>& vKnots = read.vKnots;
    if (read.points.GetSize() != 4 || read.weights.GetSize() || uKnots.GetSize() != 2 || vKnots.GetSize() != 2 ||
        !(uKnots[1] > uKnots[0]) || !(vKnots[1] > vKnots[0]))
        return 1000;
    // Points in u-major order: [i * 2 + j] for u index i, v index j.
    GkVector3d const p00 = read.points[0], p01 = read.points[1], p10 = read.points[2], p11 = read.points[3];
    double const size = (p10 - p00).Length() + (p01 - p00).Length();
    if (!(size > 0.0) || (p11 - p10 - p01 + p00).Length() > 1e-14 * size)
        return 1000;
    read.p00 = p00;
    read.su = (p10 - p00) / (uKnots[1] - uKnots[0]);
    read.sv = (p01 - p00) / (vKnots[1] - vKnots[0]);
    isPlane = 1;
    return 1000;
}


// The box of a face's trims on a cylinder, where it needs no trims: the height
// along the axis is an affine function of the point dropped, so the heights
// of the edge curves' control points bound those of their images, and a face
// that meets its own seam from both sides spans the whole turn. stays is set
// only where the box lies within the cylinder's own domain.
long my_cylinder_trim_box(const GkContext& context, GkFace* face, const GkSurface& surface, GkExtent2d& box,
                          int& stays)
{
    stays = 0;
    if (surface.GetType() != 15013)
        return 1000;
    GkExtent2d const N = surface.GetNaturalUVDomain();
    int const uClosed = surface.IsClosed(N, GK_SURF_PARAM_U, nullptr) ? 1 : 0;
    int const vClosed = surface.IsClosed(N, GK_SURF_PARAM_V, nullptr) ? 1 : 0;
    if (uClosed == vClosed)
        return 1000;
    // along: the index of the parameter that runs along the rulings.
    int const along = uClosed ? 1 : 0;
    double const turn[2] = {along ? N.GetMin().x : N.GetMin().y, along ? N.GetMax().x : N.GetMax().y};
    double const l0 = along ? N.GetMin().y : N.GetMin().x;
    double const l1 = along ? N.GetMax().y : N.GetMax().x;
    if (!(l1 > l0))
        return 1000;
    auto at = [&](double t, double l) { return along ? GkVector2d(t, l) : GkVector2d(l, t); };
    GkVector3d S0, S1, Sq, Sh, T0, T1;
    if (surface.EvaluatePoint(at(turn[0], l0), S0) != 1000 || surface.EvaluatePoint(at(turn[0], l1), S1) != 1000 ||
        surface.EvaluatePoint(at(turn[0], l0 + 0.25 * (l1 - l0)), Sq) != 1000 ||
        surface.EvaluatePoint(at(turn[0], l0 + 0.5 * (l1 - l0)), Sh) != 1000 ||
        surface.EvaluatePoint(at(0.5 * (turn[0] + turn[1]), l0), T0) != 1000 ||
        surface.EvaluatePoint(at(0.5 * (turn[0] + turn[1]), l1), T1) != 1000)
        return 1000;
    GkVector3d const g = S1 - S0;
    double const gg = g.Dot(g);
    if (!(gg > 0.0))
        return 1000;
    // The ruling parameter must be linear in the height, and the rulings
    // parallel, for the heights to be the parameter.
    double const near = 1e-12 * std::sqrt(gg);
    if ((Sq - (S0 + g * 0.25)).Length() > near || (Sh - (S0 + g * 0.5)).Length() > near ||
        (T1 - T0 - g).Length() > near)
        return 1000;
    GkTA<GkLoopuse*> loopuses(context);
    face->GetUpwardLoopuses(loopuses);
    GkTA<GkEdge*> met(context);
    GkTA<GkEdgeuse*> ring(context);
    GkTA<GkVector3d> points(context);
    GkTA<double> weights(context);
    int seam = 0;
    int first = 1;
    double lo = 0.0, hi = 0.0;
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        if (loopuses[l]->IsVertexLoopuse())
            return 1000;
        ring.ReSet();
        loopuses[l]->GetEdgeuses(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            GkEdge* edge = ring[k]->GetEdge();
            GkCurve* curve = edge ? edge->GetCurve() : nullptr;
            if (!curve || !curve->IsKindOf(14033))
                return 1000;
            unsigned long index = 0;
            if (met.FindElement(edge, index))
                seam = 1;
            else
                met.Add(edge);
            if (static_cast<GkBSplineCurve*>(curve)->GetControlPolygon(points, weights) != 1000)
                return 1000;
            for (unsigned long j = 0; j < weights.GetSize(); ++j)
                if (!(weights[j] > 0.0))
                    return 1000;
            for (unsigned long j = 0; j < points.GetSize(); ++j) {
                double const h = l0 + (l1 - l0) * ((points[j] - S0).Dot(g) / gg);
                lo = first || h < lo ? h : lo;
                hi = first || h > hi ? h : hi;
                first = 0;
            }
        }
    }
    if (!seam || first || !(lo >= l0) || !(hi <= l1))
        return 1000;
    box = along ? GkExtent2d(GkVector2d(turn[0], lo), GkVector2d(turn[1], hi))
                : GkExtent2d(GkVector2d(lo, turn[0]), GkVector2d(hi, turn[1]));
    stays = 1;
    return 1000;
}

// On a plane net (degree 1 both ways, 2 x 2 control points spanning a
// parallelogram, no weights) a point drops by an affine map, so the drop of
// a curve is the curve with its control points mapped, its knots and
// weights kept: exact, where the marched drop follows it within a tolerance.
// Only the curved edges take it; the straight ones are left to the drops,
// which lay them on iso lines. An image that would leave the face's domain
// is left to the drops too.
long my_plane_net_trims(const GkContext& context, GkFace* face, const GkSurface& surface)
{
    if (surface.GetType() != 15002)
        return 1000;
    my_PlaneNet read(context);
    int isPlane = 0;
    if (my_read_plane_net(static_cast<const GkBSplineSurface&>(surface), read, isPlane) != 1000 || !isPlane)
        return 1000;
    const GkTA<double>& uKnots = read.uKnots;
    const GkTA<double>& vKnots = read.vKnots;
    GkVector3d const p00 = read.p00, su = read.su, sv = read.sv;
    double const a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv);
    double const det = a * c - b * b;
    if (!(a > 0.0) || !(c > 0.0) || !(det > 1e-12 * a * c))
        return 1000;
    GkExtent2d const domain = face->GetUVDomain();
    GkTA<GkLoopuse*> loopuses(context);
    face->GetUpwardLoopuses(loopuses);
    GkTA<GkEdgeuse*> ring(context);
    GkTA<GkVector3d> points(context);
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> knots(context), weights(context);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        if (loopuses[l]->IsVertexLoopuse())
            continue;
        ring.ReSet();
        loopuses[l]->GetEdgeuses(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            GkEdgeuse* use = ring[k];
            GkEdge* edge = use->GetEdge();
            GkCurve* raw = edge ? edge->GetCurve() : nullptr;
            if (use->GetUVTrimCurve() || !raw || raw->GetType() != 14033)
                continue;
            const GkBSplineCurve& curve = *static_cast<const GkBSplineCurve*>(raw);
            GkExtent1d const I = edge->GetInterval();
            GkExtent1d const N = curve.GetNaturalInterval();
            if (curve.GetDegree() < 2 || I.GetMin() != N.GetMin() || I.GetMax() != N.GetMax())
                continue;
            unsigned long dimension = 0, degree = 0;
            GkBSplineCurveForm form;
            GkKnotType knotType;
            if (curve.GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights) !=
                    1000 ||
                degree < 2 || points.GetSize() <= degree || (weights.GetSize() && weights.GetSize() != points.GetSize()))
                continue;
            int positive = 1;
            for (unsigned long j = 0; j < weights.GetSize(); ++j)
                positive = positive && weights[j] > 0.0;
            if (!positive)
                continue;
            int inside = 1;
            for (unsigned long j = 0; j < points.GetSize() && inside; ++j) {
                GkVector3d const d = points[j] - p00;
                double const pu = su.Dot(d), pv = sv.Dot(d);
                GkVector2d const uv(uKnots[0] + (c * pu - b * pv) / det, vKnots[0] + (a * pv - b * pu) / det);
                inside = domain.ContainsPoint2d(uv, 0.0);
                points[j] = GkVector3d(uv.x, uv.y, 0.0);
            }
            if (!inside)
                continue;
            GkBSplineCurve* trim = nullptr;
            long const status = GkBSplineCurve::CreateCanonical(context, 2, degree, points, form, multiplicities,
                                                                knots, knotType, weights.GetSize() ? &weights : nullptr,
                                                                nullptr, trim);
            if (status != 1000 || !trim) {
                delete trim;
                continue;
            }
            use->SetUVTrimCurve(trim, 0.0);
        }
    }
    return 1000;
}

} // namespace

long GkOffsetExecutive::ExtendedPieces()
{
    GkContext const& context = *m_pContext;
    GkBrep* pieces = m_pOffsetBrep;
    long status = 1000;

    // Faces.
    GkTA<GkFace*> faces(context);
    m_pBrep->GetFaces(faces);
    GkTA<GkSurface*> surfaces(context);
    GkSSIData ssiData;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        int const shellFace = IsShellFace(face);
        GkFaceuse* faceuse = InputFaceuse(face, shellFace ? 0 : 1);
        if (faceuse && m_bInset)
            faceuse = faceuse->GetOtherFaceuse();
        if (!faceuse)
            GKOE_FAIL(1006);
        if (shellFace) {
            status = CopyShellFace(face, faceuse);
            if (status != 1000)
                GKOE_FAIL(status);
            continue;
        }
        status = m_pGeometry->FaceuseOffset(context, faceuse, 1, surfaces, ssiData);
        if (status != 1000)
            GKOE_FAIL(status);
        if (!surfaces.GetSize())
            GKOE_FAIL(1001);
        status = BuildOffsetOfFaceuse(faceuse, surfaces, ssiData);
        if (status != 1000)
            GKOE_FAIL(status);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        if (IsShellFace(faces[i]))
            continue;
        GkFaceuse* faceuse = InputFaceuse(faces[i], 1);
        if (faceuse && m_bInset)
            faceuse = faceuse->GetOtherFaceuse();
        status = BuildFilletOffsetsOfFaceuse(faceuse);
        if (status != 1000)
            GKOE_FAIL(status);
    }

    // Edges.
    GkTA<GkEdgeuse*> inputs(context);
    m_sEdgeuseRelation.GetAllFirsts(inputs);
    // In the input's edge order: the edge passes build and extend in list
    // order, a later piece trimmed against the earlier ones.
    if (m_pBrep) {
        GkTA<GkEdge*> edges(context);
        m_pBrep->GetEdges(edges);
        gkoe_OrderAsInput(context, edges, inputs,
                          [](GkEdge* edge, GkTA<GkEdgeuse*>& ofEdge) { edge->GetEdgeuses(ofEdge); });
    }
    m_pBrep->GetInfiniteRegion()->NewMark2();
    double const tangency = GetTangencyTolDegrees();
    int sharp = 0;
    for (unsigned long i = 0; i < inputs.GetSize() && !sharp; ++i) {
        GkEdge* edge = inputs[i]->GetEdge();
        sharp = edge && !edge->IsLamina() && !inputs[i]->IsTangentSector(tangency);
    }
    unsigned long index = 0;
    if (sharp && GetExtendConvexEdges()) {
        for (unsigned long i = 0; i < inputs.GetSize(); ++i) {
            GkEdgeuse* edgeuse = inputs[i];
            GkEdgeuse* radial = edgeuse->GetRadial();
            if (!radial || radial->IsMarked2())
                continue;
            GkEdgeuse* mate = radial->GetMate();
            if (mate && inputs.FindElement(mate, index) && !inputs.FindElement(radial, index)) {
                radial = mate;
                if (radial->IsMarked2())
                    continue;
            }
            if (edgeuse->GetEdge()->IsLamina() || !edgeuse->IsTangentSector(tangency))
                continue;
            status = BuildOffsetOfEdgeuses(edgeuse, radial);
            if (status != 1000)
                GKOE_FAIL(status);
            GkEdgeuse* marked[4] = {radial, radial->GetMate(), edgeuse, edgeuse->GetMate()};
            for (GkEdgeuse* use : marked)
                if (use)
                    use->Mark2();
        }
    }
    if (sharp) {
        for (unsigned long i = 0; i < inputs.GetSize(); ++i) {
            GkEdgeuse* edgeuse = inputs[i];
            edgeuse->Mark2();
            GkEdgeuse* radial = edgeuse->GetRadial();
            if (!radial || radial->IsMarked2())
                continue;
            GkEdgeuse* mate = radial->GetMate();
            if (!edgeuse->GetEdge()->IsLamina() && mate && inputs.FindElement(mate, index) &&
                !inputs.FindElement(radial, index)) {
                radial = mate;
                if (radial->IsMarked2())
                    continue;
            }
            status = BuildOffsetOfEdgeuses(edgeuse, radial);
            if (status != 1000)
                GKOE_FAIL(status);
        }
    }
    if (m_bCreateOffsetSolid) {
        for (unsigned long i = 0; i < inputs.GetSize(); ++i) {
            if (!inputs[i]->GetEdge()->IsLamina())
                continue;
            status = BuildSideWallOfEdgeuse(inputs[i]);
            if (status != 1000)
                GKOE_FAIL(status);
        }
    }
    if (!sharp)
        return 1000;

    // The offset faces take their extended surfaces where their trims leave
    // the surfaces they were made on.
    GkTA<GkFace*> made(context);
    pieces->GetFaces(made);
    // A copy of a face's present surface, to be put back where the trims
    // stay on it.
    auto copyOf = [&](const GkSurface* present, GkSurface*& copy) {
        copy = nullptr;
        long result = present->Copy(context, copy);
        if (result == 1000 && !copy)
            result = 1006;
        return result;
    };
    // The copy put back on the face; one the B-rep did not take is deleted.
    auto putBack = [&](GkFace* face, GkSurface* copy) {
        long const result = pieces->ReplaceSurface(face, copy, 0, nullptr, 0, 0, 1);
        if (result != 1000 && !copy->GetOwner())
            delete copy;
        return result;
    };
    for (unsigned long i = 0; i < made.GetSize(); ++i) {
        GkFace* face = made[i];
        GkSurface* present = face->GetSurface();
        GkExtent2d domain;
        GkSurface* extended = nullptr;
        {
            // A face whose trims are known to stay on its surface keeps a copy
            // of it, as the round trip through the extended surface would
            // leave it, without tracing its trims onto that surface.
            GkExtent2d known;
            int stays = 0;
            status = my_cylinder_trim_box(context, face, *present, known, stays);
            if (status != 1000)
                GKOE_FAIL(status);
            if (stays) {
                GkSurface* copy = nullptr;
                status = copyOf(present, copy);
                if (status != 1000)
                    GKOE_FAIL(status);
                GkSurface* unused = static_cast<GkSurface*>(m_pExtendedSurfaces->GetValueAt(present));
                status = putBack(face, copy);
                if (status != 1000)
                    GKOE_FAIL(status);
                // The present surface is gone, and so is what was made from it.
                m_pExtendedSurfaces->RemoveKey(present);
                if (unused && !unused->GetOwner())
                    delete unused;
                face->SetUVDomain(known);
                continue;
            }
        }
        status = GetCreateExtendedSurface(present, domain, extended);
        if (status != 1000)
            GKOE_FAIL(status);
        GkSurface* copy = nullptr;
        status = copyOf(present, copy);
        if (status != 1000)
            GKOE_FAIL(status);
        face->SetUVDomain(domain);
        status = pieces->ReplaceSurface(face, extended, 0, nullptr, 0, 0, 1);
        if (status != 1000) {
            delete copy;
            GKOE_FAIL(status);
        }
        // The present surface is gone: its entry must not answer a later
        // surface that happens to take its place.
        m_pExtendedSurfaces->RemoveKey(present);
        status = my_plane_net_trims(context, face, *extended);
        if (status != 1000) {
            delete copy;
            GKOE_FAIL(status);
        }
        GkExtent2d trimmed;
        {
            // Only the box is read, and the trims take no deviations when
            // none of their tolerances is raised: their fits go unmeasured.
            GkTrimFitsUnread unread(face);
            status = face->CalculateUVDomainFromTrimCurves(trimmed);
        }
        if (status != 1000) {
            delete copy;
            GKOE_FAIL(status);
        }
        face->SetUVDomain(trimmed);
        if (!trimmed.IsContainedBy(copy->GetNaturalUVDomain())) {
            delete copy;
            continue;
        }
        status = putBack(face, copy);
        if (status != 1000)
            GKOE_FAIL(status);
        face->SetUVDomain(trimmed);
    }
    return 1000;
}

namespace {

// A plane's own net (degree 1 both ways, 2 x 2 control points in one plane,
// no weights) grown by distance on every side in closed form: the point at
// uv stays what it was, and the domain reaches distance further along each
// parameter's direction. made stays null for any other net.
long my_extended_plane_net(const GkContext& context, const GkBSplineSurface& net, double distance,
                           GkBSplineSurface*& made)
{
    made = nullptr;
    if (!(distance > 0.0))
        return 1000;
    my_PlaneNet read(context);
    int isPlane = 0;
    long status = my_read_plane_net(net, read, isPlane);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (!isPlane)
        return 1000;
    GkTA<GkVector3d>& points = read.points;
    GkTA<double>& uKnots = read.uKnots;
    GkTA<double>& vKnots = read.vKnots;
    GkVector3d const p00 = read.p00, su = read.su, sv = read.sv;
    double const lu = su.Length(), lv = sv.Length();
    if (!(lu > 1e-12) || !(lv > 1e-12))
        return 1000;
    double const u[2] = {uKnots[0] - distance / lu, uKnots[1] + distance / lu};
    double const v[2] = {vKnots[0] - distance / lv, vKnots[1] + distance / lv};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            points[i * 2 + j] = p00 + (u[i] - uKnots[0]) * su + (v[j] - vKnots[0]) * sv;
    uKnots[0] = u[0];
    uKnots[1] = u[1];
    vKnots[0] = v[0];
    vKnots[1] = v[1];
    status = GkBSplineSurface::CreateCanonical(context, 1, 1, points, read.form, read.uMultiplicities,
                                               read.vMultiplicities, uKnots, vKnots, read.knotType, nullptr, nullptr,
                                               made);
    if (status != 1000) {
        delete made;
        made = nullptr;
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

} // namespace

long GkOffsetExecutive::GetCreateExtendedSurface(GkSurface* surface, GkExtent2d& domain, GkSurface*& extended)
{
    extended = nullptr;
    if (!surface)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    double const e = 5.0 * m_pGeometry->GetOffsetDistance();
    GkSurface* cached = static_cast<GkSurface*>(m_pExtendedSurfaces->GetValueAt(surface));
    if (cached) {
        extended = cached;
        domain = cached->GetNaturalUVDomain();
        return 1000;
    }
    if (surface->IsKindOf(15002)) {
        GkBSplineSurface* made = nullptr;
        long status = my_extended_plane_net(context, *static_cast<GkBSplineSurface*>(surface), e, made);
        if (status == 1000 && !made)
            status = static_cast<GkBSplineSurface*>(surface)->CreateExtendedSurface(
                context, e, static_cast<GkContinuityType>(4), made);
        if (status != 1000)
            GKOE_FAIL(status);
        if (!made)
            GKOE_FAIL(1006);
        extended = made;
    } else if (surface->IsKindOf(15400)) {
        GkSurface* copy = nullptr;
        long status = surface->Copy(context, copy);
        if (status != 1000)
            GKOE_FAIL(status);
        if (!copy)
            GKOE_FAIL(1006);
        surface->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        GkOffsetSurface* offset = static_cast<GkOffsetSurface*>(copy);
        offset->SetAllowExtension(1);
        GkExtent2d const natural = offset->GetNaturalUVDomain();
        GkVector2d corners[2] = {natural.GetMin(), natural.GetMax()};
        double const signs[2] = {-1.0, 1.0};
        for (unsigned long k = 0; k < 2 && status == 1000; ++k) {
            GkVector3d point;
            GkVector3d su;
            GkVector3d sv;
            status = offset->Evaluate1stDerivatives(corners[k], 1, 1, point, su, sv);
            // A side whose parameter does not move the surface (a pole)
            // gives no step.
            double const lu = su.Length();
            double const lv = sv.Length();
            if (status == 1000) {
                if (lu >= 1.0e-12)
                    corners[k].x += signs[k] * e / lu;
                if (lv >= 1.0e-12)
                    corners[k].y += signs[k] * e / lv;
            }
        }
        for (unsigned long k = 0; k < 2 && status == 1000; ++k) {
            GkVector3d point;
            status = offset->EvaluatePoint(corners[k], point);
        }
        if (status != 1000) {
            delete copy;
            GKOE_FAIL(status);
        }
        extended = copy;
    } else {
        GKOE_FAIL(1001);
    }
    domain = extended->GetNaturalUVDomain();
    m_pExtendedSurfaces->SetAt(surface, extended);
    return 1000;
}

long GkOffsetExecutive::BuildFilletOffsetsOfFaceuse(GkFaceuse* faceuse)
{
    GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
    if (!face)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    int chained = 0;
    unsigned long kind = 0;
    unsigned long variation = 0;
    GkSurfParamType direction = 0;
    int side = 0;
    GkTA<GkBSplineCurve*> curves(context);
    GkTA<GkFace*> faces(context);
    long const status = face->ExtractFillet(context, face->GetTolerance(), 2.0, chained, kind, variation, direction,
                                            side, curves, faces);
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    if (status != 1000)
        GKOE_FAIL(status);
    return 1000;
}

long GkOffsetExecutive::BuildSideWallOfEdgeuse(GkEdgeuse* edgeuse)
{
    GkEdgeuse* offset = GetOffsetEdgeuse(edgeuse);
    if (!offset || !m_pOffsetBrep)
        GKOE_FAIL(1006);
    GkEdgeEdgeBlend options;
    options.continuity = 1;
    options.tolerance = m_pOffsetBrep->GetTolerance();
    options.angleTolerance = GetTangencyTolDegrees();
    GkSurface* surface = nullptr;
    long status = m_pOffsetBrep->CreateEdgeEdgeBlend(*m_pContext, options, edgeuse, offset, surface);
    if (status != 1000)
        GKOE_FAIL(status);
    if (!surface)
        GKOE_FAIL(1006);
    GkFace* face = nullptr;
    status = m_pOffsetBrep->CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face);
    if (status != 1000) {
        if (!surface->GetOwner())
            delete surface;
        GKOE_FAIL(status);
    }
    return 1000;
}

long GkOffsetExecutive::RemoveExcessFaces(GkBrep* merged)
{
    if (!m_bMergeResults || (m_pShellFaces && m_pShellFaces->GetSize()))
        return 1000;
    if (!merged || !m_pBrep)
        GKOE_FAIL(1006);
    GkContext const& context = *m_pContext;
    double const limit = 0.95 * m_pGeometry->GetOffsetDistance();
    GkTA<GkEdge*> edges(context);
    merged->GetEdges(edges);
    GkTA<GkFace*> removal(context);
    GkTA<GkFace*> ofEdge(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdgeuse* primary = edges[i]->GetPrimaryEdgeuse();
        GkVector3d p;
        long status = primary ? primary->NormalizedEvaluate(0.5, 0, p, nullptr) : 1006;
        if (status != 1000)
            GKOE_FAIL(status);
        GkSolution buffer[8];
        GkSolutionArray solutions(8, buffer);
        {
            GkTemporaryChangeValue<int> editing(m_pBrep->EditInProgressFlag(), 0);
            status = GkTopologySolver::BrepPointSolve(m_pBrep, p, 3, 0, m_pBrep->GetTolerance(), 1.0e20, nullptr,
                                                      solutions);
        }
        if (status != 1000)
            GKOE_FAIL(status);
        if (solutions.GetSize() != 1 || !(solutions[0].m_sStart.m_dValue < limit))
            continue;
        edges[i]->GetFaces(ofEdge);
        for (unsigned long f = 0; f < ofEdge.GetSize(); ++f)
            removal.AddUnique(ofEdge[f]);
    }
    long const status = merged->RemoveFaces(removal);
    if (status != 1000)
        GKOE_FAIL(status);
    return 1000;
}
