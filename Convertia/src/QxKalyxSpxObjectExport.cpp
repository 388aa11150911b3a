// Kernel points, curves, surfaces, trim loops and faces into neutral objects.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectExportInternal.h"

#include "QxCommon.h"
#include "QxKalyxTrim.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCompositeCurve.h"
#include "GkCone.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEllipse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkSurface.h"
#include "spx.h"

#include <cmath>

namespace {

double const kPi = 3.14159265358979323846;

long my_SetSystem(GkAxis2Placement const& placement, QxCoordinateSystem& system)
{
    return system.SetSystem(QxConvertPoint(placement.GetOrigin()), QxConvertVector(placement.GetXAxis()),
                            QxConvertVector(placement.GetYAxis()), QxConvertVector(placement.GetZAxis()));
}

// A copy of the kernel record on the workspace, cut to the range unless the
// range is the whole natural interval.
long my_CopyRecord(stacks* workspace, GkBSplineCurve const* spline, GkExtent1d const& range, struct curve*& record)
{
    // The kernel's own record is only read. The cut below works on the workspace copy, so the
    // source curve keeps its full length.
    record = nullptr;
    QXEXPORT_CHECK(MakeRawCurve(workspace, record));
    if (U_curcop(spline->GetQdNurbPointer(), record, workspace))
        QXEXPORT_FAIL(ConvertSpxErrorToGkStatus());
    GkExtent1d const natural = spline->GetNaturalInterval();
    if (!(range.GetMin() == natural.GetMin()) || !(range.GetMax() == natural.GetMax())) {
        int n = 0, m = 0;
        cpoint* points = nullptr;
        short degree = 0;
        double* knots = nullptr;
        U_curbre(record, &n, &points, &degree, &m, &knots);
        double t0 = range.GetMin(), t1 = range.GetMax();
        // m is the index of the last knot, so m + 1 is the knot count: a cubic with 4 control
        // points has m = 7 and 8 knots. Both ends are adjusted against the knots before the cut,
        // since an end a hair away from a knot would leave a sliver of a span.
        QxAdjustIfNearKnot(static_cast<unsigned int>(m) + 1, knots, t0);
        QxAdjustIfNearKnot(static_cast<unsigned int>(m) + 1, knots, t1);
        if (N_toocsg(record, t0, t1, record, workspace, workspace))
            QXEXPORT_FAIL(ConvertSpxErrorToGkStatus());
    }
    return 1000;
}

} // namespace

// The output flags start false, so curves and surfaces come out as NURBS until the analytic forms
// are switched on. The workspace is kept as a bare pointer that the destructor doesn't free, so it
// must stay valid for as long as conversions run.
QxKalyxToSpxObject::QxKalyxToSpxObject(stacks* workspace, double tolerance)
    : m_pWorkspace(workspace),
      m_dTolerance(tolerance),
      m_bRequiresSyncedUVCurves(false),
      m_bOutputAnalyticCurves(false),
      m_bOutputAnalyticSurfaces(false)
{
}

QxKalyxToSpxObject::~QxKalyxToSpxObject()
{
    // Each assembly in the map gives up one instance here and is deleted only when RemoveInstance
    // reports that none are left, so one still in use elsewhere outlives this object.
    for (QxStdMap<GkAssembly const*, QxSpxAssembly*>::Entry* it = m_Assemblies.begin(); it != m_Assemblies.end();
         ++it) {
        bool noneLeft = false;
        it->second->RemoveInstance(noneLeft);
        if (noneLeft)
            delete it->second;
    }
}

long QxKalyxToSpxObject::ConvertGkPoint(GkVector3d const& p, QxSpxPoint*& result)
{
    result = new QxSpxPoint(p.x, p.y, p.z);
    if (!result)
        QXEXPORT_FAIL(1002);
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkCurve(GkCurve const* curve, QxSpxCurve*& result)
{
    result = nullptr;
    if (!curve)
        QXEXPORT_FAIL(1006);
    QXEXPORT_CHECK(ConvertGkCurve(curve, curve->GetNaturalInterval(), result));
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkCurve(GkCurve const* curve, GkExtent1d const& range, QxSpxCurve*& result)
{
    result = nullptr;
    if (!curve)
        QXEXPORT_FAIL(1006);
    // Composites must be taken out first, as everything past this branch is asserted to be a
    // B-spline and cast to one.
    if (curve->IsKindOf(14032)) {
        QXEXPORT_CHECK(ConvertGkCurve(static_cast<GkCompositeCurve const*>(curve), range, result));
        return 1000;
    }
    QXEXPORT_ASSERT(curve->IsKindOf(14033));
    GkBSplineCurve const* spline = static_cast<GkBSplineCurve const*>(curve);
    QxStdAutoPtr<QxSpxCurve> made;
    // Analytic forms are tried for 3D curves only, so 2D ones stay NURBS even with the flag on.
    // The line and arc tests use twice as many samples as there are control points, 8 for a curve
    // with 4.
    if (m_bOutputAnalyticCurves && U_iscur3(spline->GetQdNurbPointer())) {
        unsigned long const samples = 2 * spline->GetNumberControlPoints();
        GkVector3d start, end;
        GkAxis2Placement placement;
        double radius = 0.0, a0 = 0.0, a1 = 0.0;
        GkVector3d linePoint, lineVector;
        // A curve already of the line kind skips the sampled test. The ends are evaluated at the
        // range, so the straight is trimmed as it is built.
        if (curve->IsKindOf(14010) || spline->IsLine(samples, m_dTolerance, linePoint, lineVector)) {
            QXEXPORT_CHECK(curve->EvaluatePoint(range.GetMin(), start));
            QXEXPORT_CHECK(curve->EvaluatePoint(range.GetMax(), end));
            made.reset(new QxSpxStraight(QxConvertPoint(start), QxConvertPoint(end)));
            if (!made.get())
                QXEXPORT_FAIL(1002);
        } else if (curve->IsKindOf(14022) && static_cast<GkEllipse const*>(curve)->IsCircle()) {
            double second = 0.0;
            QXEXPORT_CHECK(static_cast<GkEllipse const*>(curve)->GetCanonical(placement, radius, second));
            QXEXPORT_CHECK(curve->EvaluatePoint(range.GetMin(), start));
            QXEXPORT_CHECK(curve->EvaluatePoint(range.GetMax(), end));
            QxSpxCurve* circle = nullptr;
            QXEXPORT_CHECK(MakeCircle(placement, radius, start, end, circle));
            made.reset(circle);
        } else if (spline->IsArc(samples, m_dTolerance, placement, radius, a0, a1)) {
            // The angles a0 and a1 found by IsArc go unused; the arc is laid out from the points
            // at the ends of the range, which may cover less than the whole spline.
            QXEXPORT_CHECK(curve->EvaluatePoint(range.GetMin(), start));
            QXEXPORT_CHECK(curve->EvaluatePoint(range.GetMax(), end));
            QxSpxCurve* circle = nullptr;
            QXEXPORT_CHECK(MakeCircle(placement, radius, start, end, circle));
            made.reset(circle);
        }
    }
    if (!made.get()) {
        // The word struct is needed because the parameter curve hides the type of that name. With
        // the analytic flag on, this path still takes shapes that are neither line nor arc, such
        // as a true ellipse.
        struct curve* record = nullptr;
        QXEXPORT_CHECK(my_CopyRecord(m_pWorkspace, spline, range, record));
        made.reset(new QxSpxCURVE(record, m_pWorkspace));
        if (!made.get())
            QXEXPORT_FAIL(1002);
    }
    QXEXPORT_CHECK(ConvertGkAttributes(curve, made.get()));
    result = made.release();
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkCurve(GkCompositeCurve const* curve, GkExtent1d const& range, QxSpxCurve*& result)
{
    (void)range;
    result = nullptr;
    if (!curve)
        QXEXPORT_FAIL(1006);
    GkContext const& context = *curve->GetContext();
    unsigned long dimension = 0;
    int closed = 0;
    GkTA<GkCurve*> members(context);
    GkTA<int> senses(context);
    // Each sense belongs to the member at the same index, nonzero meaning forward; the size check
    // keeps the loop below from reading past the shorter list.
    QXEXPORT_CHECK(curve->GetCanonical(dimension, members, closed, &senses));
    QXEXPORT_ASSERT(members.GetSize() == senses.GetSize());
    QxStdAutoPtr<QxSpxCompositeCurve> composite(new QxSpxCompositeCurve());
    if (!composite.get())
        QXEXPORT_FAIL(1002);
    for (unsigned long i = 0; i < members.GetSize(); ++i) {
        QxSpxCurve* member = nullptr;
        QXEXPORT_CHECK(ConvertGkCurve(members[i], member));
        // A forward member is handed to the composite itself. A reversed one goes in as a copy, so
        // the holder frees the original when this pass ends.
        if (senses[i]) {
            QXEXPORT_CHECK(composite->AddCurve(member));
        } else {
            QxStdAutoPtr<QxSpxCurve> holder(member);
            QXEXPORT_CHECK(composite->AddReversedCopyOfCurve(member));
        }
    }
    result = composite.release();
    return 1000;
}

// Takes degrees and gives SetCircle radians: 90 to 270 becomes about 1.571 to 4.712.
long MakeCircle(GkAxis2Placement const& placement, double radius, double startAngle, double endAngle,
                QxSpxCurve*& result)
{
    result = nullptr;
    QxCoordinateSystem system;
    QXEXPORT_CHECK(my_SetSystem(placement, system));
    QxStdAutoPtr<QxSpxCircle> circle(new QxSpxCircle());
    if (!circle.get())
        QXEXPORT_FAIL(1002);
    QXEXPORT_CHECK(circle->SetCircle(system, radius, startAngle * kPi / 180.0, endAngle * kPi / 180.0));
    result = circle.release();
    return 1000;
}

long MakeCircle(GkAxis2Placement const& placement, double radius, GkVector3d const& start, GkVector3d const& end,
                QxSpxCurve*& result)
{
    result = nullptr;
    // Brings both points into the placement's own frame, where the angle is atan2 of y and x. z
    // plays no part, so a point off the circle's plane counts by its projection, and its distance
    // from the centre isn't compared with radius. A point on the axis has no angle and is refused.
    GkAxis2Placement inverse;
    placement.Invert(inverse);
    GkVector3d a, b;
    inverse.TransformPoint(start, a);
    inverse.TransformPoint(end, b);
    if ((std::fabs(a.x) < 1e-12 && std::fabs(a.y) < 1e-12) || (std::fabs(b.x) < 1e-12 && std::fabs(b.y) < 1e-12))
        QXEXPORT_FAIL(1001);
    double const s = std::atan2(a.y, a.x) * 180.0 / kPi;
    double e = std::atan2(b.y, b.x) * 180.0 / kPi;
    // atan2 gives angles from -180 to 180, so an arc across the half turn can end below its start.
    // With a start at 90 and an end at -90, the end becomes 270 and the arc sweeps 180 degrees in
    // the direction of growing angle.
    while (e < s)
        e += 360.0;
    QXEXPORT_CHECK(MakeCircle(placement, radius, s, e, result));
    return 1000;
}

// Limits an unbounded neutral surface to the box that the kernel surface fills over its natural UV
// domain. The box is in model space, not in parameters.
long BoundInfinite(GkSurface const* kernelSurface, QxSpxSurface* surface)
{
    if (!kernelSurface || !surface)
        QXEXPORT_FAIL(1006);
    GkExtent3d box;
    QXEXPORT_CHECK(kernelSurface->CalculateBoundingBox(kernelSurface->GetNaturalUVDomain(), &box, nullptr, nullptr));
    minmaxbox record;
    record.xmin = box.GetMin().x;
    record.xmax = box.GetMax().x;
    record.ymin = box.GetMin().y;
    record.ymax = box.GetMax().y;
    record.zmin = box.GetMin().z;
    record.zmax = box.GetMax().z;
    QXEXPORT_CHECK(surface->BoundInfinite(&record));
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkSurface(GkSurface const* surface, QxSpxSurface*& result)
{
    result = nullptr;
    if (!surface)
        QXEXPORT_FAIL(1006);
    // This path returns on its own because FinishUpSurfaceConversion also copies the attributes.
    // Surfaces left at kind 0 fall through to the B-spline and offset branches.
    if (m_bOutputAnalyticSurfaces) {
        GkAxis2Placement placement;
        double radius = 0.0;
        // The neutral kind: 1 plane, 4 sphere, 2 cylinder (a cone without a
        // half angle too); 0 leaves the surface to the NURBS conversion.
        int kind = 0;
        if (surface->IsKindOf(15011)) {
            QXEXPORT_CHECK(static_cast<GkPlane const*>(surface)->GetCanonical(placement));
            kind = 1;
        } else if (surface->IsKindOf(15014)) {
            QXEXPORT_CHECK(static_cast<GkSphere const*>(surface)->GetCanonical(placement, radius));
            kind = 4;
        } else if (surface->IsKindOf(15013)) {
            // Before the cone: every cylinder is a kind of cone.
            QXEXPORT_CHECK(static_cast<GkCylinder const*>(surface)->GetCanonical(placement, radius));
            kind = 2;
        } else if (surface->IsKindOf(15012)) {
            double half = 0.0;
            QXEXPORT_CHECK(static_cast<GkCone const*>(surface)->GetCanonical(placement, radius, half));
            // A half angle under 1e-12 makes the cone a cylinder with the same placement and
            // radius.
            kind = std::fabs(half) < 1e-12 ? 2 : 0;
        }
        QxStdAutoPtr<QxSpxSurface> analytic;
        if (kind) {
            QxCoordinateSystem system;
            QXEXPORT_CHECK(my_SetSystem(placement, system));
            if (kind == 1) {
                QxSpxPlane* plane = new QxSpxPlane();
                analytic.reset(plane);
                if (plane)
                    QXEXPORT_CHECK(plane->SetPlane(system));
            } else if (kind == 4) {
                QxSpxSphere* sphere = new QxSpxSphere();
                analytic.reset(sphere);
                if (sphere)
                    QXEXPORT_CHECK(sphere->SetSphere(system, radius));
            } else {
                QxSpxCylinder* cylinder = new QxSpxCylinder();
                analytic.reset(cylinder);
                if (cylinder)
                    QXEXPORT_CHECK(cylinder->SetCylinder(system, radius));
            }
            if (!analytic.get())
                QXEXPORT_FAIL(1002);
        }
        if (analytic.get()) {
            // The surface is given up before the call can fail; FinishUpSurfaceConversion holds it
            // from its first steps, so it mustn't be freed here as well.
            QXEXPORT_CHECK(FinishUpSurfaceConversion(surface, analytic.release(), result));
            return 1000;
        }
    }
    QxStdAutoPtr<QxSpxSurface> made;
    if (surface->IsKindOf(15002)) {
        GkBSplineSurface const* spline = static_cast<GkBSplineSurface const*>(surface);
        // Analytic surfaces make their net on first demand.
        QXEXPORT_CHECK(spline->EnsureNet());
        struct surface* record = nullptr;
        QXEXPORT_CHECK(MakeRawSurface(m_pWorkspace, record));
        if (U_surcop(static_cast<struct surface const*>(spline->GetQdNurbPointer()), record, m_pWorkspace))
            QXEXPORT_FAIL(ConvertSpxErrorToGkStatus());
        made.reset(new QxSpxSURFACE(record, m_pWorkspace));
        if (!made.get())
            QXEXPORT_FAIL(1002);
    } else if (surface->IsKindOf(15400)) {
        GkOffsetSurface const* offset = static_cast<GkOffsetSurface const*>(surface);
        QxSpxSurface* base = nullptr;
        // The base goes through this same method, so a base that is itself an offset is followed
        // down until a surface of another kind is met. The distance is passed on with its sign
        // unchanged, which needs the converted base to face the same way as the kernel's.
        QXEXPORT_CHECK(ConvertGkSurface(offset->GetBaseSurface(), base));
        QxStdAutoPtr<QxSpxSurface> baseHolder(base);
        QxSpxOffsetSurface* neutral = new QxSpxOffsetSurface();
        made.reset(neutral);
        if (!neutral)
            QXEXPORT_FAIL(1002);
        QXEXPORT_CHECK(neutral->Create(base, offset->GetOffsetDistance()));
    } else {
        QXEXPORT_FAIL(1001);
    }
    QXEXPORT_CHECK(ConvertGkAttributes(surface, made.get()));
    result = made.release();
    return 1000;
}

long QxKalyxToSpxObject::FinishUpSurfaceConversion(GkSurface const* kernelSurface, QxSpxSurface* surface,
                                                   QxSpxSurface*& result)
{
    result = nullptr;
    // Takes ownership ahead of the null check, so an early failure still frees the surface and the
    // caller must not touch it again.
    QxStdAutoPtr<QxSpxSurface> held(surface);
    if (!kernelSurface || !surface)
        QXEXPORT_FAIL(1006);
    if (surface->IsInfinite())
        QXEXPORT_CHECK(BoundInfinite(kernelSurface, surface));
    GkVector3d neutralNormal, kernelNormal;
    if (surface->GetMinorType() == 1 && kernelSurface->GetType() == 15011) {
        neutralNormal = QxConvertVector(static_cast<QxSpxPlane const*>(surface)->GetSystem().GetZAxis());
        GkAxis2Placement placement;
        QXEXPORT_CHECK(static_cast<GkPlane const*>(kernelSurface)->GetCanonical(placement));
        kernelNormal = placement.GetZAxis();
    } else {
        QXEXPORT_ASSERT(surface->CanEvaluate());
        QXEXPORT_ASSERT(surface->CanEvaluateDeriv());
        QXEXPORT_ASSERT(surface->CanDropPoint());
        // The two surfaces may be parameterized differently, so the kernel's u and v can't be used
        // on the neutral one. The middle of the domain is evaluated in space and dropped onto the
        // neutral surface to find its own u and v. The middle also keeps clear of the poles of a
        // sphere, where a derivative vanishes and the cross product below would have no direction.
        GkVector2d const uv = kernelSurface->GetNaturalUVDomain().Evaluate(0.5, 0.5);
        GkVector3d p;
        QXEXPORT_CHECK(kernelSurface->EvaluatePoint(uv, p));
        QXEXPORT_CHECK(kernelSurface->EvaluateNormal(uv, 0, 0, kernelNormal));
        double u = 0.0, v = 0.0;
        QXEXPORT_CHECK(surface->DropPoint(QxConvertPoint(p), u, v));
        point du, dv, duv;
        QXEXPORT_CHECK(surface->EvaluateDeriv(u, v, du, dv, duv));
        neutralNormal = QxConvertVector(du) * QxConvertVector(dv);
    }
    // These are squared lengths, so the limit is a length of 1e-12; a shorter normal has no usable
    // direction and would spoil the divisions below.
    if (neutralNormal.LengthSquared() < 1e-24 || kernelNormal.LengthSquared() < 1e-24)
        QXEXPORT_FAIL(1007);
    neutralNormal = neutralNormal / neutralNormal.Length();
    kernelNormal = kernelNormal / kernelNormal.Length();
    // For unit vectors the distance is 0 when they agree, about 1.414 at a right angle and 2 when
    // opposed. The limit of 1.5 is passed from about 97 degrees on, so rounding between nearly
    // equal normals doesn't invert the surface.
    if (neutralNormal.DistanceBetween(kernelNormal) > 1.5) {
        QxSpxSurface* inverted = nullptr;
        QXEXPORT_CHECK(QxSpxInvertedSurface::MakeInvertedSurface(surface, inverted));
        held.reset(inverted);
    }
    QXEXPORT_CHECK(ConvertGkAttributes(kernelSurface, held.get()));
    result = held.release();
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkLoop(GkLoopuse const* loopuse, bool reverse, bool keepParameterCurves,
                                       QxSpxTrimLoop*& result)
{
    result = nullptr;
    if (!loopuse)
        QXEXPORT_FAIL(1006);
    GkContext const& context = *loopuse->GetContext();
    GkTA<GkEdgeuse*> uses(context);
    loopuse->GetEdgeuses(uses);
    unsigned long const count = uses.GetSize();
    QxStdAutoPtr<QxSpxCompositeCurve> model(new QxSpxCompositeCurve());
    QxStdAutoPtr<QxSpxCompositeCurve> parameters(new QxSpxCompositeCurve());
    if (!model.get() || !parameters.get())
        QXEXPORT_FAIL(1002);
    for (unsigned long k = 0; k < count; ++k) {
        // Reversing a loop means walking its uses from last to first and turning each one over: 3
        // uses are taken as 2, 1, 0. A use of orientation 2 is already turned against its edge, so
        // in a reversed loop the two turns cancel and flip is false.
        GkEdgeuse const* use = uses[reverse ? count - 1 - k : k];
        bool const flip = reverse != (use->GetOrientation() == 2);
        GkEdge const* edge = use->GetEdge();
        QxSpxCurve* space = nullptr;
        QXEXPORT_CHECK(ConvertGkCurve(edge->GetCurve(), edge->GetInterval(), space));
        QxStdAutoPtr<QxSpxCurve> spaceHolder(space);
        GkBSplineCurve const* trim = use->GetUVTrimCurvePointer();
        QXEXPORT_ASSERT(trim != nullptr);
        QxSpxCurve* flat = nullptr;
        QXEXPORT_CHECK(ConvertGkCurve(trim, flat));
        QxStdAutoPtr<QxSpxCurve> flatHolder(flat);
        if (flip) {
            QXEXPORT_CHECK(model->AddReversedCopyOfCurve(space));
            QXEXPORT_CHECK(parameters->AddReversedCopyOfCurve(flat));
        } else {
            QXEXPORT_CHECK(model->AddCopyOfCurve(space));
            QXEXPORT_CHECK(parameters->AddCopyOfCurve(flat));
        }
    }
    QXEXPORT_CHECK(model->FixupOrientations());
    // The edge uses must already run head to tail.
    QXEXPORT_ASSERT(!model->IsOrientationSuspect());
    if (keepParameterCurves) {
        QXEXPORT_CHECK(parameters->FixupOrientations());
        QXEXPORT_CHECK(parameters->FillInGaps(0.001, true));
        QXEXPORT_ASSERT(!parameters->IsOrientationSuspect());
    } else {
        parameters.reset(nullptr);
    }
    result = new QxSpxTrimLoop(model.get(), parameters.get(), 1, true);
    if (!result)
        QXEXPORT_FAIL(1002);
    // Given up only once the loop exists and has taken both composites; until then a failure frees
    // them here.
    model.release();
    parameters.release();
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkFace(GkFace const* face, QxSpxObject*& result)
{
    result = nullptr;
    if (!face)
        QXEXPORT_FAIL(1006);
    QxSpxSurface* surface = nullptr;
    QXEXPORT_CHECK(ConvertGkSurface(face->GetSurface(), surface));
    // From here trimmed owns the surface, hence the explicit delete for the one case where it was
    // never made. The bare pointer is still used below, which holds only while trimmed lives.
    QxStdAutoPtr<QxSpxTrimmedSurface> trimmed(new QxSpxTrimmedSurface(surface, true));
    if (!trimmed.get()) {
        delete surface;
        QXEXPORT_FAIL(1002);
    }
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    face->GetFaceuses(upward, other);
    if (!upward)
        QXEXPORT_FAIL(1006);
    bool const sense = upward->GetOrientation() == 1;
    // Must come before the loops are converted, since ConvertGkLoop asserts that each edge use has
    // its UV trim curve, even when those curves are dropped later.
    QXEXPORT_CHECK(QxKalyxTrimmingTools::CreateUVTrimCurves(face));
    GkTA<GkLoopuse*> loopuses(*face->GetContext());
    face->GetUpwardLoopuses(loopuses);
    // When the neutral surface doesn't report a correct NURBS parameterization, the kernel's UV
    // curves would not fit it, so the loops then carry model curves alone.
    bool const keep = surface->NurbsParameterizationCorrect();
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        // A loop is reversed when its orientation differs from that of the upward face use. Both 1
        // gives true against true and leaves the loop as it stands; 1 against 2 turns it.
        bool const reverse = sense != (loopuses[i]->GetOrientation() == 1);
        QxSpxTrimLoop* loop = nullptr;
        QXEXPORT_CHECK(ConvertGkLoop(loopuses[i], reverse, keep, loop));
        QxStdAutoPtr<QxSpxTrimLoop> holder(loop);
        QXEXPORT_CHECK(trimmed->AddTrimLoop(loop, false));
    }
    // These marks are claims made here, not the result of a check, so they depend on the loops
    // being added in the kernel's order and turned by reverse as above.
    trimmed->MarkTrimLoopsCorrectlyOrdered();
    trimmed->MarkTrimLoopsCorrectlyOriented();
    if (trimmed->IsSurfaceInfinite())
        QXEXPORT_CHECK(trimmed->BindInfiniteSurface());
    result = trimmed.release();
    return 1000;
}

long QxKalyxToSpxObject::ConvertGkPolyBrep(GkPolyBrep const* brep, QxStdAutoPtr<QxSpxMesh>& result)
{
    (void)brep;
    result.reset(nullptr);
    QXEXPORT_FAIL(1001);
}
