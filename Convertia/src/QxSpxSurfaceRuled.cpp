/*
 * Holds two rail curves and joins matching points on them by straight lines, giving a surface over
 * the unit square with u along the rails and v from the first to the second. The form decides how
 * points are matched, and thereby which NURBS mode the rails are converted in and whether direct
 * evaluation is possible. Create stores its own copies of the rails, with the second already
 * reversed where asked, so later steps need no direction flag. Cone and plane tests recognize
 * simpler shapes; the cone test also decides whether parameters can be corrected.
 */
#include "QxSpxSurfaceSweptInternal.h"

#include <algorithm>
#include <cmath>

// The ruled surface of the neutral model. Reports go out under the surface
// family's name.

// Every operation past construction needs both rails; a record read without
// them is refused, so only a default-constructed surface lacks them.
#define QX_NEED_CURVES()                                                                          \
    do {                                                                                          \
        if (!firstCurve.get() || !secondCurve.get())                                              \
            return QX_FAIL(1006);                                                                 \
    } while (0)

// IGES form 0 joins points of equal relative arc length, any other form
// points of equal relative parameter.
static QxSpxCurveNurbsMode my_ModeOfForm(std::uint32_t form)
{
    return form == 0 ? QxSpxCurveNurbsArcLength : QxSpxCurveNurbsOwnParameter;
}

// Appends to points without clearing it, which lets IsPlane gather both rails in one vector.
long GetSamplePoints(QxSpxCurve const* curve, unsigned int count, QxStdVector<point>& points)
{
    long const can = qx_assert2(curve != nullptr && curve->CanEvaluate(), "QxSpxSurface", __LINE__, 1005);
    if (can != 1000)
        return can;
    double t0 = 0.0, t1 = 0.0;
    QX_CHECK(curve->GetParameterRange(t0, t1));
    // Ten samples over the range 0 to 9 are one apart. A count of 0 or 1 skips the loop and gives
    // the end point alone.
    double const step = count > 1 ? (t1 - t0) / (count - 1) : 0.0;
    double t = t0;
    point p;
    // The parameter is accumulated; the last point is taken exactly at the end.
    for (unsigned int i = 0; i + 1 < count; ++i) {
        QX_CHECK(curve->Evaluate(t, p));
        points.push_back(p);
        QX_CHECK(QxFOIsOkay(points));
        t += step;
    }
    // Added steps can round slightly past t1, where a curve may not be evaluable, so the end
    // parameter itself is used.
    QX_CHECK(curve->Evaluate(t1, p));
    points.push_back(p);
    QX_CHECK(QxFOIsOkay(points));
    return 1000;
}

QxSpxRuledSurface::QxSpxRuledSurface() : firstCurve(nullptr), secondCurve(nullptr), form(0) {}

QxSpxRuledSurface::~QxSpxRuledSurface() {}

// A directionFlag of 1 reverses the second rail, so that its end is joined to the first rail's
// start. The curves passed in are copied and remain the caller's.
long QxSpxRuledSurface::Create(QxSpxCurve* first, QxSpxCurve* second, unsigned int givenForm,
                               unsigned int directionFlag)
{
    if (!first || !second)
        return QX_FAIL(1006);
    QX_CHECK(sweptmodule::CopyCurve(first, firstCurve));
    QxSpxCurve* copy = nullptr;
    if (directionFlag == 1)
        QX_CHECK(second->MakeReversedCopy(copy));
    else
        QX_CHECK(second->MakeCopy(copy));
    secondCurve.reset(copy);
    form = givenForm;
    return 1000;
}

long QxSpxRuledSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_CURVES();
    // Both rails move on copies, committed together, so that a failure of the
    // second leaves the surface as it was.
    QxStdAutoPtr<QxSpxCurve> movedFirst(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(firstCurve.get(), matrix, movedFirst));
    QxStdAutoPtr<QxSpxCurve> movedSecond(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(secondCurve.get(), matrix, movedSecond));
    firstCurve.reset(movedFirst.release());
    secondCurve.reset(movedSecond.release());
    return 1000;
}

// No direction flag is written, because the stored second rail already runs the right way.
long QxSpxRuledSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxRuledSurface\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(firstCurve.get()), output));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(secondCurve.get()), output));
    QX_CHECK(QxPutInt(output, static_cast<int>(form)));
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

long QxSpxRuledSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> first(nullptr);
    QxStdAutoPtr<QxSpxCurve> second(nullptr);
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, first));
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, second));
    int readForm = 0;
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(readForm));
    // Both rails and the form have been read by now, so a broken record leaves the surface
    // unchanged.
    firstCurve.reset(first.release());
    secondCurve.reset(second.release());
    form = static_cast<std::uint32_t>(readForm);
    return 1000;
}

int QxSpxRuledSurface::GetMinorType() const { return 6; }

long QxSpxRuledSurface::GetTypeString(QxStdString& text) const
{
    text = "ruled surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The range is the unit square whatever the ranges of the rails; Evaluate maps u onto each rail.
long QxSpxRuledSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = 0.0;
    u1 = 1.0;
    v0 = 0.0;
    v1 = 1.0;
    return 1000;
}

bool QxSpxRuledSurface::CanEvaluate() const
{
    // Form 0 matches points by arc length, while Evaluate matches them by relative parameter, so
    // it cannot serve that form.
    if (form == 0 || !firstCurve.get() || !secondCurve.get())
        return false;
    return firstCurve->CanEvaluate() && secondCurve->CanEvaluate();
}

long QxSpxRuledSurface::Evaluate(double u, double v, point& result) const
{
    long const formOk = qx_assert2(form == 1, "QxSpxSurface", __LINE__, 1005);
    if (formOk != 1000)
        return formOk;
    QX_NEED_CURVES();
    double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;
    QX_CHECK(firstCurve->GetParameterRange(a1, b1));
    QX_CHECK(secondCurve->GetParameterRange(a2, b2));
    point p1, p2;
    // The same fraction u is taken of each rail's range: with ranges 0 to 2 and 10 to 14, u = 0.25
    // reads them at 0.5 and 11. Then v = 0 gives the first rail's point and v = 1 the second's.
    QX_CHECK(firstCurve->Evaluate(a1 + (b1 - a1) * u, p1));
    QX_CHECK(secondCurve->Evaluate(a2 + (b2 - a2) * u, p2));
    result.x = (1.0 - v) * p1.x + v * p2.x;
    result.y = (1.0 - v) * p1.y + v * p2.y;
    result.z = (1.0 - v) * p1.z + v * p2.z;
    return 1000;
}

// Found by converting both rails in the mode of the form and asking U_iscurr about each result. A
// missing rail or a failed conversion counts as no. The conversions run anew on each call.
bool QxSpxRuledSurface::NurbsParameterizationCorrect() const
{
    if (!firstCurve.get() || !secondCurve.get())
        return false;
    QxSpxStack local;
    QxSpxCurveNurbsMode const mode = my_ModeOfForm(form);
    curve* first = nullptr;
    curve* second = nullptr;
    if (firstCurve->MakeSingleNurbs(local(), mode, 0.001, first) != 1000)
        return false;
    if (secondCurve->MakeSingleNurbs(local(), mode, 0.001, second) != 1000)
        return false;
    return U_iscurr(first) == 0 && U_iscurr(second) == 0;
}

bool QxSpxRuledSurface::CanCorrectForNurbsParameterization() const { return IsSimpleCone(); }

long QxSpxRuledSurface::CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const
{
    if (NurbsParameterizationCorrect()) {
        nurbsU = u;
        nurbsV = v;
        return 1000;
    }
    QX_NEED_CURVES();
    double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;
    QX_CHECK(firstCurve->GetParameterRange(a1, b1));
    QX_CHECK(secondCurve->GetParameterRange(a2, b2));
    if (!IsSimpleCone())
        return QX_FAIL(1001);
    long const can =
        qx_assert2(firstCurve->CanCorrectForNurbsParameterization(), "QxSpxSurface", __LINE__, 1005);
    if (can != 1000)
        return can;
    double corrected = 0.0;
    // Correcting the first rail is enough, because a simple cone has circles with the same range
    // and axes, so one u serves both.
    QX_CHECK(firstCurve->CorrectForNurbsParameterization(a1 + (b1 - a1) * u, corrected));
    // Brings the corrected parameter back to the unit square: on a range from 1 to 3, a corrected
    // 2.2 gives 0.6. The rulings are straight, so v passes unchanged.
    nurbsU = (corrected - a1) / (b1 - a1);
    nurbsV = v;
    return 1000;
}

long QxSpxRuledSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_CURVES();
    QxStdAutoPtr<QxSpxRuledSurface> made(new QxSpxRuledSurface);
    if (!made.get())
        return QX_FAIL(1002);
    // The direction flag is 0 because the stored second rail is already turned; passing 1 would
    // reverse it again.
    QX_CHECK(made->Create(firstCurve.get(), secondCurve.get(), form, 0));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxRuledSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    QX_CHECK(MakeNurbsMode(workspace, tolerance, my_ModeOfForm(form), result));
    return 1000;
}

// The rails and N_igs118's scratch data use the local stack, while the surface is made on the
// caller's workspace. The result is set last, so a failure leaves it unchanged.
long QxSpxRuledSurface::MakeNurbsMode(stacks* workspace, double tolerance, QxSpxCurveNurbsMode mode,
                                      surface*& result) const
{
    QX_NEED_CURVES();
    QxSpxStack local;
    curve* first = nullptr;
    curve* second = nullptr;
    QX_CHECK(firstCurve->MakeSingleNurbs(local(), mode, tolerance, first));
    QX_CHECK(secondCurve->MakeSingleNurbs(local(), mode, tolerance, second));
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(N_igs118(first, second, made, local(), workspace));
    // The record's parameters are the surface's own unit square.
    QX_SPX(U_surkts(made, 0.0, 1.0, 0.0, 1.0, 3));
    result = made;
    return 1000;
}

// Asks for two circles with equal parameter ranges and matching x and y axes, so that equal
// parameters point the same way from each centre. Centres and radii are not compared here.
bool QxSpxRuledSurface::IsAlmostSimpleCone() const
{
    if (!firstCurve.get() || !secondCurve.get())
        return false;
    // The minor type alone does not name the class; ask for the circle itself.
    QxSpxCircle const* first = dynamic_cast<QxSpxCircle const*>(firstCurve.get());
    QxSpxCircle const* second = dynamic_cast<QxSpxCircle const*>(secondCurve.get());
    if (!first || !second || first->GetMinorType() != 2 || second->GetMinorType() != 2)
        return false;
    double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;
    if (first->GetParameterRange(a1, b1) != 1000 || second->GetParameterRange(a2, b2) != 1000)
        return false;
    // Negated comparisons, so that a NaN range end also answers no.
    if (!(std::fabs(a1 - a2) <= 1e-10) || !(std::fabs(b1 - b2) <= 1e-10))
        return false;
    point x1, y1, x2, y2;
    first->GetXAxis(x1);
    first->GetYAxis(y1);
    second->GetXAxis(x2);
    second->GetYAxis(y2);
    return Distance(x1, x2) <= 1e-10 && Distance(y1, y2) <= 1e-10;
}

bool QxSpxRuledSurface::IsSimpleCone() const
{
    if (!IsAlmostSimpleCone())
        return false;
    // Both casts succeed here, since IsAlmostSimpleCone has already found two circles.
    QxSpxCircle const* first = dynamic_cast<QxSpxCircle const*>(firstCurve.get());
    QxSpxCircle const* second = dynamic_cast<QxSpxCircle const*>(secondCurve.get());
    point c1, x1, y1, c2;
    first->GetCenter(c1);
    first->GetXAxis(x1);
    first->GetYAxis(y1);
    second->GetCenter(c2);
    QxSpxPlane plane;
    if (plane.SetPlane(c1, x1, y1) != 1000)
        return false;
    point onPlane;
    // The centres must lie on one line square to the first circle's plane. With that plane z = 0
    // and its centre at the origin, a second centre (0,0,5) projects onto the origin and passes,
    // while (1,0,5) lands 1 away and fails.
    plane.ProjectToPlane(c2, onPlane);
    return Distance(onPlane, c1) <= 1e-9;
}

// The answer is in holder, not in the return value: 1000 with an empty holder means no plane was
// found, or the rails cannot be evaluated.
long QxSpxRuledSurface::IsPlane(double tolerance, QxStdAutoPtr<QxSpxSurface>& holder) const
{
    holder.reset(nullptr);
    if (!firstCurve.get() || !secondCurve.get() || !firstCurve->CanEvaluate() || !secondCurve->CanEvaluate())
        return 1000;
    QxStdVector<point> samples;
    QX_CHECK(GetSamplePoints(firstCurve.get(), 10, samples));
    QX_CHECK(GetSamplePoints(secondCurve.get(), 10, samples));
    if (samples.size() != 20)
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxPlane> plane(new QxSpxPlane);
    if (!plane.get())
        return QX_FAIL(1002);
    // Samples 0 and 5 come from the first rail and 15 from the second, since a straight rail by
    // itself would not fix a plane.
    QX_CHECK(plane->SetPlaneFromPoints(samples[0], samples[5], samples[15]));
    for (std::uint32_t i = 0; i < samples.size(); ++i)
        if (!(plane->DistanceToPlane(samples[i]) <= tolerance))
            return 1000;
    minmaxbox box, other;
    QX_CHECK(firstCurve->GetMinMaxBox(box));
    QX_CHECK(secondCurve->GetMinMaxBox(other));
    // Points between the rails lie on segments joining them, so a box around both rails holds the
    // ruled patch and can bound the infinite plane.
    box.xmin = std::min(box.xmin, other.xmin);
    box.ymin = std::min(box.ymin, other.ymin);
    box.zmin = std::min(box.zmin, other.zmin);
    box.xmax = std::max(box.xmax, other.xmax);
    box.ymax = std::max(box.ymax, other.ymax);
    box.zmax = std::max(box.zmax, other.zmax);
    QX_CHECK(plane->BoundInfinite(&box));
    holder.reset(plane.release());
    return 1000;
}
