/*
 * Represents a 3D curve as a UV curve plus the surface it lies on. A point is computed by
 * evaluating the UV curve, clamping the result to the surface's range where the surface demands
 * it, and evaluating the surface there. Conversion to NURBS first converts the UV curve into
 * pieces and then approximates the lift of each one, with a callback that finds its input in the
 * file-level s_lift. The object owns both parts, and the copying entries duplicate them while the
 * assuming ones take them over.
 */
#include "QxSpxCurve.h"
#include "QxSpxCurveInternal.h"
#include "QxSpxCollection.h"
#include "QxSpxSurface.h"

#include <algorithm>
#include <cmath>

// Parameter-space curves lifted onto surfaces. Reports go out under the
// curve family's name.

namespace {

// Clamps only in the directions where the surface cannot be evaluated outside its range. With u
// running from 0 to 1, a uv.x of 1.0000001 becomes 1, and if forU is false it stays as it is. The
// inner min and max also accept a range whose limits come in descending order.
long my_MoveUVToSurface(QxSpxSurface const* surface, point& uv)
{
    bool forU = false, forV = false;
    QX_CHECK(surface->CanOnlyEvaluateInParameterRange(forU, forV));
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    QX_CHECK(surface->GetParameterRange(u0, u1, v0, v1));
    if (forU)
        uv.x = std::min(std::max(uv.x, std::min(u0, u1)), std::max(u0, u1));
    if (forV)
        uv.y = std::min(std::max(uv.y, std::min(v0, v1)), std::max(v0, v1));
    return 1000;
}

// What the approximation's evaluator lifts: the UV NURBS piece itself (so a
// piece whose parameter differs from the UV curve's, as a composite's, is
// still lifted point for point) and the curve whose surface receives it.
// Set just before one conversion and cleared after it; a conversion that
// finds it in use is refused.
struct {
    bool busy;
    curve const* piece;
    double pieceEnd;
    QxSpxCurveOnSurface const* owner;
} s_lift;

// Holds s_lift for one scope, so that each early return of a conversion releases it. A second
// claim made while the first is alive gets claimed == false, and its destructor then leaves the
// first one's piece and owner in place.
struct QxLiftStateClaim {
    QxLiftStateClaim() : claimed(!s_lift.busy) { s_lift.busy = true; }
    ~QxLiftStateClaim()
    {
        if (claimed) {
            s_lift.busy = false;
            s_lift.piece = nullptr;
            s_lift.owner = nullptr;
        }
    }
    bool claimed;
};

} // namespace

static long COSLCEvaluationGkStatus(double t, point* result)
{
    // Null pointers here mean that no conversion has set up s_lift.
    if (!s_lift.piece || !s_lift.owner || !result)
        return QX_FAIL(1001);
    point uv;
    // The option passed changes from 1 to 2 once t reaches the piece's end: for a piece over 0 to
    // 5, t = 4.9 passes 1 and t = 5 passes 2.
    QX_SPX(N_curevn(s_lift.piece, t, t < s_lift.pieceEnd ? 1 : 2, &uv));
    QX_CHECK(s_lift.owner->MoveUVToSurface(uv));
    QX_CHECK(s_lift.owner->GetSurface()->Evaluate(uv.x, uv.y, *result));
    return 1000;
}

// The approximation calls this with only a parameter and an output, and gets 0 or 1 back. The
// detailed code survives only in the report made below it.
extern "C" int COSLCEvaluation(double t, point* result) { return COSLCEvaluationGkStatus(t, result) == 1000 ? 0 : 1; }

QxSpxCurveOnSurface::QxSpxCurveOnSurface() : uvCurve(nullptr), surface(nullptr) {}
// The surface is a raw owning pointer and needs its own delete; uvCurve's holder takes care of the
// curve.
QxSpxCurveOnSurface::~QxSpxCurveOnSurface() { delete surface; }

#define QX_NEED_BOTH()                                                                            \
    do {                                                                                          \
        if (!uvCurve.get() || !surface)                                                           \
            return QX_FAIL(1001);                                                                 \
    } while (0)

// Takes ownership of both pointers. The surface may be the one already held, which is why it is
// deleted only when it differs.
void QxSpxCurveOnSurface::AssumeCurveAndSurface(QxSpxCurve* c, QxSpxSurface* s)
{
    uvCurve.reset(c);
    if (s != surface)
        delete surface;
    surface = s;
}

// Both copies are made before anything held is let go: the arguments may be
// this object's own parts.
long QxSpxCurveOnSurface::SetCurveAndSurface(QxSpxCurve const* c, QxSpxSurface const* s)
{
    if (!c || !s)
        return QX_FAIL(1001);
    QxSpxCurve* curveCopy = nullptr;
    QX_CHECK(c->MakeCopy(curveCopy));
    // Keeps the first copy owned in case copying the surface fails.
    QxStdAutoPtr<QxSpxCurve> curveHolder(curveCopy);
    QxSpxSurface* surfaceCopy = nullptr;
    QX_CHECK(s->MakeCopy(surfaceCopy));
    AssumeCurveAndSurface(curveHolder.release(), surfaceCopy);
    return 1000;
}

// Takes both parts over only at the end: after a failure the caller's holders still own them,
// although s may already have been bounded in place.
long QxSpxCurveOnSurface::CreateByAssuming(QxStdAutoPtr<QxSpxSurface>& s, QxStdAutoPtr<QxSpxCurve>& c,
                                           QxStdAutoPtr<QxSpxCurve>& result)
{
    if (!s.get() || !c.get())
        return QX_FAIL(1001);
    // An infinite surface is cut down to the UV curve's box, where x is u and y is v. A side
    // thinner than 0.001 is widened first, so that a line of constant u = 2 gives 2 to 2.001 and
    // not an empty range.
    if (s->IsInfinite() && GetBaseType(s.get()) != 11) {
        minmaxbox box;
        QX_CHECK(c->GetMinMaxBox(box));
        if (box.xmax - box.xmin < 0.001)
            box.xmax += 0.001;
        if (box.ymax - box.ymin < 0.001)
            box.ymax += 0.001;
        QX_CHECK(s->BoundInfinite(box.xmin, box.xmax, box.ymin, box.ymax));
    }
    QxSpxCurveOnSurface* made = new QxSpxCurveOnSurface;
    if (!made)
        return QX_FAIL(1002);
    made->AssumeCurveAndSurface(c.release(), s.release());
    result.reset(made);
    return 1000;
}

long QxSpxCurveOnSurface::MoveUVToSurface(point& uv) const
{
    if (!surface)
        return QX_FAIL(1001);
    QX_CHECK(my_MoveUVToSurface(surface, uv));
    return 1000;
}

long QxSpxCurveOnSurface::LiftCurve(stacks* w, double tolerance, double, curve const* piece, curve*& result) const
{
    QX_NEED_BOTH();
    if (!piece)
        return QX_FAIL(1001);
    double a = 0.0, b = 0.0;
    U_curpar(piece, &a, &b);
    // Must come before s_lift is filled: if another lift is running, its data has to stay
    // untouched. The claim lasts until return, so it covers the callbacks made during N_apppca.
    QxLiftStateClaim claim;
    if (!claim.claimed)
        return QX_FAIL(1001);
    s_lift.piece = piece;
    s_lift.pieceEnd = b;
    s_lift.owner = this;
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_SPX(N_apppca(&COSLCEvaluation, a, b, 0, 0, 3, 2, 0, tolerance, 1.0, 1e-6, made, w));
    result = made;
    return 1000;
}

// The box encloses only the lifted samples, so the curve may bulge out between them. GetMinMaxBox
// therefore expands it.
long QxSpxCurveOnSurface::GetApproximateMinMaxBox(QxSpxCurve const* c, QxSpxSurface const* s, minmaxbox& box)
{
    if (!c || !s)
        return QX_FAIL(1001);
    QxStdVector<point> samples;
    QX_CHECK(GetSampledPoints(c, 23, samples));
    for (std::uint32_t i = 0; i < samples.size(); ++i) {
        point uv = samples[i];
        QX_CHECK(my_MoveUVToSurface(s, uv));
        point p;
        QX_CHECK(s->Evaluate(uv.x, uv.y, p));
        if (i == 0)
            SetBoxToPoint(p, box);
        else
            AddPointToBox(p, box);
    }
    return 1000;
}

long QxSpxCurveOnSurface::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_BOTH();
    if (uvCurve->CanEvaluate() && surface->CanEvaluate()) {
        QX_CHECK(GetApproximateMinMaxBox(uvCurve.get(), surface, box));
        ExpandBoxRelative(box, 1.0);
        return 1000;
    }
    // Without evaluation the box of the whole surface has to serve, which may be far larger than
    // the curve.
    QX_CHECK(surface->GetMinMaxBox(box));
    return 1000;
}

long QxSpxCurveOnSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BOTH();
    // The UV curve lives in parameter space, so moving the surface alone moves the lifted curve.
    QX_CHECK(surface->Transform(matrix));
    return 1000;
}

// UnSerialize relies on this order, curve before surface. It does not read the type line itself,
// so that line must be consumed before it is called.
long QxSpxCurveOnSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCurveOnSurface\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(uvCurve.get()), output));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(surface), output));
    return 1000;
}

long QxSpxCurveOnSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> c(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, c));
    if (!c.get())
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxSurface> s(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, s));
    if (!s.get())
        return QX_FAIL(1001);
    // Nothing held is replaced until both parts have been read.
    AssumeCurveAndSurface(c.release(), s.release());
    return 1000;
}

int QxSpxCurveOnSurface::GetMinorType() const { return 10; }

long QxSpxCurveOnSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BOTH();
    QxStdString curveText, surfaceText;
    QX_CHECK(uvCurve->GetTypeString(curveText));
    QX_CHECK(surface->GetTypeString(surfaceText));
    text = "curve on surface: ";
    text += curveText;
    text += " lifted onto ";
    text += surfaceText;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxCurveOnSurface::MakeCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BOTH();
    QxSpxCurveOnSurface* made = new QxSpxCurveOnSurface;
    if (!made)
        return QX_FAIL(1002);
    long status = made->SetCurveAndSurface(uvCurve.get(), surface);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

long QxSpxCurveOnSurface::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BOTH();
    QxSpxCurve* reversedRaw = nullptr;
    // Reversing the UV curve reverses the lifted curve, and the surface stays as it is.
    // SetCurveAndSurface copies again, so the holder frees this intermediate curve.
    QX_CHECK(uvCurve->MakeReversedCopy(reversedRaw));
    QxStdAutoPtr<QxSpxCurve> reversed(reversedRaw);
    QxSpxCurveOnSurface* made = new QxSpxCurveOnSurface;
    if (!made)
        return QX_FAIL(1002);
    long status = made->SetCurveAndSurface(reversed.get(), surface);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

long QxSpxCurveOnSurface::GetParameterRange(double& start, double& end) const
{
    QX_NEED_BOTH();
    QX_CHECK(uvCurve->GetParameterRange(start, end));
    return 1000;
}

bool QxSpxCurveOnSurface::CanEvaluate() const
{
    return uvCurve.get() && surface && uvCurve->CanEvaluate() && surface->CanEvaluate();
}

bool QxSpxCurveOnSurface::CanEvaluateDeriv() const
{
    return uvCurve.get() && surface && uvCurve->CanEvaluateDeriv() && surface->CanEvaluateDeriv();
}

long QxSpxCurveOnSurface::Evaluate(double t, point& result) const
{
    if (!CanEvaluate())
        return QX_FAIL(1001);
    point uv;
    QX_CHECK(uvCurve->Evaluate(t, uv));
    QX_CHECK(MoveUVToSurface(uv));
    QX_CHECK(surface->Evaluate(uv.x, uv.y, result));
    return 1000;
}

long QxSpxCurveOnSurface::EvaluateDeriv(double t, point& result) const
{
    if (!CanEvaluateDeriv())
        return QX_FAIL(1001);
    point uv, d;
    QX_CHECK(uvCurve->Evaluate(t, uv));
    QX_CHECK(uvCurve->EvaluateDeriv(t, d));
    QX_CHECK(MoveUVToSurface(uv));
    point su, sv, suv;
    QX_CHECK(surface->EvaluateDeriv(uv.x, uv.y, su, sv, suv));
    // Chain rule: the UV derivative weights the two surface partials. With d = (2, 3), su = (1, 0,
    // 0) and sv = (0, 1, 0) the result is (2, 3, 0). The partials are taken at the clamped UV
    // point, and suv does not enter.
    result.x = d.x * su.x + d.y * sv.x;
    result.y = d.x * su.y + d.y * sv.y;
    result.z = d.x * su.z + d.y * sv.z;
    return 1000;
}

bool QxSpxCurveOnSurface::NurbsParameterizationCorrect() const { return false; }

long QxSpxCurveOnSurface::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                          curve*& result) const
{
    QX_CHECK(::MakeSingleNurbs(w, mode, tolerance, this, result));
    return 1000;
}

long QxSpxCurveOnSurface::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, double, double, curve*&) const
{
    return QX_FAIL(1001);
}

long QxSpxCurveOnSurface::MakeNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                    QxStdVector<curve*>& records) const
{
    QX_NEED_BOTH();
    if (!surface->CanEvaluate())
        return QX_FAIL(1001);
    if (mode == QxSpxCurveNurbsOwnParameter || mode == QxSpxCurveNurbsArcLength)
        return QX_FAIL(1001);
    // The UV pieces are needed only during the loop and go on the local stack, while the lifted
    // curves go on w because the caller receives them. If a later piece fails, the earlier ones
    // are already in records.
    QxSpxStack local;
    QxStdVector<curve*> pieces;
    QX_CHECK(uvCurve->MakeNurbs(local(), QxSpxCurveNurbsSplitAtBreaks, 1e-5, pieces));
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        curve* lifted = nullptr;
        QX_CHECK(LiftCurve(w, tolerance, 1e-5, pieces[i], lifted));
        records.push_back(lifted);
        QX_CHECK(QxFOIsOkay(records));
    }
    return 1000;
}

long QxSpxCurveOnSurface::GetEndPoints(point& start, point& end) const
{
    QX_NEED_BOTH();
    if (!surface->CanEvaluate())
        return QX_FAIL(1001);
    point a, b;
    QX_CHECK(uvCurve->GetEndPoints(a, b));
    QX_CHECK(MoveUVToSurface(a));
    QX_CHECK(MoveUVToSurface(b));
    QX_CHECK(surface->Evaluate(a.x, a.y, start));
    QX_CHECK(surface->Evaluate(b.x, b.y, end));
    return 1000;
}
