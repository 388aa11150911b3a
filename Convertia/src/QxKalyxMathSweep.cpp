// A profile swept along a path: one section per control point of the path,
// each placed by a frame whose normal is carried along the path by
// projection, skinned across the sweep with the path's degree and knots.

#include "QxKalyxMathInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"

namespace {

// The node (Greville) parameters of a knot vector of degree p: one per
// control point, increasing and inside the range, so that interpolation on
// these knots at them is well posed.
long my_Greville(QxStdVector<double> const& knots, unsigned int p, QxStdVector<double>& nodes)
{
    QXMATH_CHECK(QxFOIsOkay(knots));
    // For degree 3 and knots 0 0 0 0 1 2 2 2 2 there are 9 - 3 - 1 = 5 nodes: 0, 1/3, 1, 5/3 and
    // 2, the averages of three successive knots. The list is added to and not cleared, so it has
    // to come in empty.
    std::uint32_t const m = knots.size() - p - 1;
    for (std::uint32_t i = 0; i < m; ++i) {
        double sum = 0.0;
        for (unsigned int k = 1; k <= p; ++k)
            sum += knots[i + k];
        // Degree 0 has no inner knots to average and would divide by zero, so the knot itself
        // serves.
        nodes.push_back(p ? sum / double(p) : knots[i]);
    }
    QXMATH_CHECK(QxFOIsOkay(nodes));
    return 1000;
}

// The path's degree, full knot vector and those parameters.
long my_PathNodes(GkBSplineCurve const* path, unsigned int& p, QxStdVector<double>& knots, QxStdVector<double>& nodes)
{
    p = (unsigned int)path->GetDegree();
    QXMATH_CHECK(GetKnotVector(path, knots));
    // A clamped curve needs p + 1 knots at either end, 8 in all for a cubic. The test also keeps
    // the unsigned count in my_Greville from wrapping.
    if (knots.size() < 2 * (p + 1))
        QXMATH_FAIL(1007);
    QXMATH_CHECK(my_Greville(knots, p, nodes));
    return 1000;
}

} // namespace

double GetFraction(unsigned int i, unsigned int n)
{
    // The last index gives exactly 1, and so does i = n = 0, where the division would have no
    // value.
    return i == n ? 1.0 : double(i) / double(n);
}

double GetFractionOfRange(GkExtent1d const& interval, unsigned int i, unsigned int n)
{
    double const f = GetFraction(i, n);
    // The upper end is returned as stored, so that rounding in the interpolation can't put the
    // last parameter just outside the range.
    return f == 1.0 ? interval.GetMax() : interval.Evaluate(f);
}

double GetFractionOfCurveRange(GkCurve const* curve, unsigned int i, unsigned int n)
{
    return GetFractionOfRange(curve->GetNaturalInterval(), i, n);
}

long EvaluateSweepSystem(GkBSplineCurve const* path, GkBSplineCurve const* normalCurve, double t,
                         GkAxis2Placement& frame)
{
    GkExtent1d const I = path->GetNaturalInterval();
    GkVector3d out[2];
    QXMATH_CHECK(path->Evaluate(t, 1, t < I.Evaluate(0.5) ? 1 : 0, out));
    GkVector3d T = out[1];
    QXMATH_CHECK(T.Unitize());
    GkVector3d n;
    QXMATH_CHECK(normalCurve->EvaluatePoint(t, n));
    // Between the nodes the interpolated normal needn't have unit length or stand square to the
    // tangent, so it is rescaled here. The cross product then gives a Y square to both, itself
    // rescaled for the same reason.
    QXMATH_CHECK(n.Unitize());
    GkVector3d Y = n * T;
    QXMATH_CHECK(Y.Unitize());
    QXMATH_CHECK(frame.SetCanonical(out[0], T, Y));
    return 1000;
}

// The first normal is taken as given, without projection, and the rest follow from it in order, so
// the parameters must run along the path.
long ComputeProjectionNormalVectors(GkBSplineCurve const* path, GkVector3d const& firstNormal,
                                    QxStdVector<double> const& parameters, QxStdVector<GkVector3d>& normals)
{
    QXMATH_CHECK(QxFOIsOkay(parameters));
    normals.push_back(firstNormal);
    QXMATH_CHECK(QxFOIsOkay(normals));
    for (std::uint32_t i = 1; i < parameters.size(); ++i) {
        GkVector3d out[2];
        QXMATH_CHECK(path->Evaluate(parameters[i], 1, 1, out));
        GkVector3d T = out[1];
        QXMATH_CHECK(T.Unitize());
        GkVector3d const N = normals.back();
        // Removes the part along the tangent. From N = (0, 0, 1) and T = (0, 0.6, 0.8) the dot
        // product is 0.8 and the rest (0, -0.48, 0.36), which unitized is (0, -0.8, 0.6).
        GkVector3d next = N - T * N.Dot(T);
        QXMATH_CHECK(next.Unitize());
        normals.push_back(next);
        QXMATH_CHECK(QxFOIsOkay(normals));
    }
    return 1000;
}

long ComputeProjectionNormalCurve(GkContext const& context, GkBSplineCurve const* path, GkVector3d const& firstNormal,
                                  GkBSplineCurve*& normalCurve)
{
    normalCurve = nullptr;
    unsigned int p = 0;
    QxStdVector<double> knots, nodes;
    QXMATH_CHECK(my_PathNodes(path, p, knots, nodes));
    QxStdVector<GkVector3d> normals, control;
    QXMATH_CHECK(ComputeProjectionNormalVectors(path, firstNormal, nodes, normals));
    // There is one normal per node and one node per control point, so the system is square.
    // Sharing the path's degree and knots lets one parameter t serve both curves in
    // EvaluateSweepSystem.
    QXMATH_CHECK(SolveForControlPoints(normals, nodes, p, knots, control));
    QXMATH_CHECK(MakeGkBSpline(context, 3, p, control, knots, normalCurve));
    return 1000;
}

long MakeSweepCurves(GkContext const& context, GkBSplineCurve* profile, GkBSplineCurve* path,
                     GkAxis2Placement const& placement, unsigned int count,
                     QxShieldedPointerVector<GkBSplineCurve>& sections, QxStdVector<double>& parameters)
{
    if (!profile || !path || count == 0)
        QXMATH_FAIL(1007);
    GkAxis2Placement working, workingBack, inverse;
    // In this frame a path leaving the origin along x has T = (1, 0, 0). With the first normal (0,
    // 0, 1) the cross product gives Y = (0, 1, 0), so the sweep frame there is the identity and
    // the first section stays where the profile is.
    QXMATH_CHECK(working.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
    working.Invert(workingBack);
    placement.Invert(inverse);
    // The caller's curves stay as they are: the work is done on copies.
    QxStdAutoPtr<GkBSplineCurve> shape(new (context) GkBSplineCurve(*profile));
    QxStdAutoPtr<GkBSplineCurve> along(new (context) GkBSplineCurve(*path));
    if (!shape.get() || !along.get())
        QXMATH_FAIL(1002);
    // The profile and path go through the same two moves, which keeps their position to each
    // other.
    QXMATH_CHECK(shape->Transform(inverse, nullptr));
    QXMATH_CHECK(shape->Transform(working, nullptr));
    QXMATH_CHECK(along->Transform(inverse, nullptr));
    QXMATH_CHECK(along->Transform(working, nullptr));
    GkBSplineCurve* normals = nullptr;
    QXMATH_CHECK(ComputeProjectionNormalCurve(context, along.get(), GkVector3d(0, 0, 1), normals));
    QxStdAutoPtr<GkBSplineCurve> normalCurve(normals);
    // The sections stand at the path's node parameters, where skinning on
    // the path's knots interpolates them.
    unsigned int p = 0;
    QxStdVector<double> knots, nodes;
    QXMATH_CHECK(my_PathNodes(along.get(), p, knots, nodes));
    // The caller's list may already hold curves; those before this index aren't moved at the end.
    std::uint32_t const first = sections.Size();
    for (unsigned int i = 0; i < count; ++i) {
        // A count other than the number of nodes spreads the sections evenly: 5 over a range of 0
        // to 2 stand at 0, 0.5, 1, 1.5 and 2. A count of 1 puts its section at the path's end,
        // through GetFraction(0, 0).
        double const t = count == nodes.size() ? nodes[i] : GetFractionOfCurveRange(along.get(), i, count - 1);
        GkAxis2Placement frame;
        QXMATH_CHECK(EvaluateSweepSystem(along.get(), normalCurve.get(), t, frame));
        // Transform changes a curve in place and the frames are absolute, so each section starts
        // from a new copy of the shape and not from the one before.
        GkBSplineCurve* section = new (context) GkBSplineCurve(*shape);
        if (!section)
            QXMATH_FAIL(1002);
        long const status = section->Transform(frame, nullptr);
        if (status != 1000) {
            delete section;
            QXMATH_FAIL(status);
        }
        QXMATH_CHECK(sections.PushBack(section));
        parameters.push_back(t);
        QXMATH_CHECK(QxFOIsOkay(parameters));
    }
    // Undoes the two moves in reverse order, working frame first and then placement. If a call
    // above fails, sections already in the list are still in the working frame.
    for (std::uint32_t i = first; i < sections.Size(); ++i) {
        QXMATH_CHECK(sections.Get(i)->Transform(workingBack, nullptr));
        QXMATH_CHECK(sections.Get(i)->Transform(placement, nullptr));
    }
    return 1000;
}

long MakeSweepSurface(GkContext const& context, GkBSplineCurve* profile, GkBSplineCurve* path,
                      GkAxis2Placement const& placement, QxStdAutoPtr<GkBSplineSurface>& surface)
{
    if (!path)
        QXMATH_FAIL(1006);
    unsigned int p = 0;
    QxStdVector<double> knots, nodes;
    QXMATH_CHECK(my_PathNodes(path, p, knots, nodes));
    QxShieldedPointerVector<GkBSplineCurve> sections;
    QxStdVector<double> parameters;
    // Asking for as many sections as the path has nodes makes MakeSweepCurves use the nodes
    // themselves. The same p and knots then go to the skinning, which needs parameters that fit
    // them.
    QXMATH_CHECK(MakeSweepCurves(context, profile, path, placement, nodes.size(), sections, parameters));
    QXMATH_CHECK(SkinCompatiableCurves(context, sections.Get(), parameters, p, knots, surface));
    return 1000;
}
