/*
 * Wraps a surface in another that changes how it is presented: normal reversed, u and v exchanged,
 * parameters rescaled, evaluation blocked, or range cut to a window. A wrapper owns a copy of its
 * base and forwards calls to it, translating parameters on the way in and results on the way out
 * where its change calls for it, so wrappers can be nested. Saved text holds the tag, the base and
 * then the wrapper's own numbers, if it has some, and is read back in that order. Static helpers
 * that take a holder replace its content only once the new surface is complete.
 */
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Surfaces that present an owned base surface in a changed form. Reports go
// out under the surface family's name.

long QxReverseSurfaceNormal(surface*& record)
{
    // Works in place by running the first parameter backwards, which turns du, and with it du x
    // dv, the other way while the surface covers the same points. The arrays are edited inside the
    // record, so the caller's pointer does not change.
    int m = 0, c = 0, k = 0, kv = 0;
    cpoint** rows = nullptr;
    double* knots = nullptr;
    double* knotsV = nullptr;
    U_surbre(record, &m, &c, &rows, nullptr, nullptr, &k, &kv, &knots, &knotsV);
    // m is the highest row index, not the count. With m = 4, rows 0 and 4 and then 1 and 3 trade
    // places and row 2 stays; with m = 3 the pairs are 0 and 3, then 1 and 2. Only row pointers
    // move, not the points.
    if (rows)
        for (int i = 0; i < m - i; ++i)
            std::swap(rows[i], rows[m - i]);
    // Reversed knots run downward, so each is subtracted from the old last one to make them rise
    // again from 0 with mirrored spacing. The knots 0, 0, 1, 3, 3 become 3, 3, 1, 0, 0 and then 0,
    // 0, 2, 3, 3.
    if (knots && k >= 0) {
        std::reverse(knots, knots + k + 1);
        // Saved before the loop, because the first pass sets knots[0] to 0 and the later passes
        // still need the old value.
        double const f = knots[0];
        for (int i = 0; i <= k; ++i)
            knots[i] = f - knots[i];
    }
    return 1000;
}

namespace {

// The old base is replaced only after the copy succeeded, so a failure leaves the wrapper as it
// was. For the same reason given may be the old base itself.
long my_CopyBase(QxSpxSurface const* given, QxStdAutoPtr<QxSpxSurface>& base)
{
    if (!given)
        return QX_FAIL(1001);
    QxSpxSurface* copy = nullptr;
    QX_CHECK(given->MakeCopy(copy));
    base.reset(copy);
    return 1000;
}

// The tag text carries its own line end. A wrapper's extra numbers are written by its Serialize
// after this call, so they follow the base.
long my_WriteWrapper(char const* tag, QxSpxSurface const* base, QxLowLevelAsciiOutput& output)
{
    QX_CHECK(QxPutText(output, tag));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base), output));
    return 1000;
}

// A wrapper read without a base would answer every later call with the
// missing surface; it is refused here.
long my_ReadBase(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& read)
{
    QX_CHECK(::UnSerialize(reader, workspace, read));
    if (!read.get())
        return QX_FAIL(1001);
    return 1000;
}

// The base must not be null here; callers run QX_NEED_BASE first. Names build up through nested
// wrappers: a pipe surface that is inverted and then swapped reads as swapped inverted pipe
// surface.
long my_Prefixed(char const* prefix, QxSpxSurface const* base, QxStdString& text)
{
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = prefix;
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// Copies a wrapper whose own state is just its base and attributes; T needs a SetBaseSurface that
// takes only the surface. The reparameterized and the trimmed surface also hold numbers, which
// this would drop, so they build their copies themselves.
template <class T>
long my_CopyWrapper(QxSpxSurface const* base, QxSpxObject const* source, QxSpxSurface*& copy)
{
    T* made = new T;
    if (!made)
        return QX_FAIL(1002);
    long status;
    // The base's copy throws when the kernel's heap gives out.
    try {
        // made is a raw pointer, so the throw and the bad status each have to delete it before
        // leaving.
        status = made->SetBaseSurface(base);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    // SetBaseSurface brings over only the base; the wrapper's own attributes have to be carried
    // across separately.
    QX_CHECK(made->MimicAttributes(source));
    return 1000;
}

} // namespace

// ===========================================================================
// Inverted surface: the base with its normal reversed
// ===========================================================================

QxSpxInvertedSurface::QxSpxInvertedSurface() : base(nullptr) {}
QxSpxInvertedSurface::~QxSpxInvertedSurface() {}

long QxSpxInvertedSurface::SetBaseSurface(QxSpxSurface const* surface)
{
    // The wrapper holds its own copy, and the caller keeps ownership of surface.
    QX_CHECK(my_CopyBase(surface, base));
    return 1000;
}

long QxSpxInvertedSurface::GetMinMaxBox(minmaxbox& box) const
{
    // Reversing a normal moves no points, so the base's box holds unchanged. For the same reason
    // Transform, Evaluate and the distance calls pass straight through.
    QX_NEED_BASE();
    QX_CHECK(base->GetMinMaxBox(box));
    return 1000;
}

long QxSpxInvertedSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxInvertedSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(my_WriteWrapper("QxSpxInvertedSurface\n", base.get(), output));
    return 1000;
}

long QxSpxInvertedSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(my_ReadBase(reader, workspace, read));
    QX_CHECK(SetBaseSurface(read.get()));
    return 1000;
}

// MakeInvertedSurface compares with 14 to recognize a surface it can unwrap, so the two places
// have to change together.
int QxSpxInvertedSurface::GetMinorType() const { return 14; }

long QxSpxInvertedSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("inverted ", base.get(), text));
    return 1000;
}

long QxSpxInvertedSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    return 1000;
}

bool QxSpxInvertedSurface::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

long QxSpxInvertedSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->Evaluate(u, v, result));
    return 1000;
}

bool QxSpxInvertedSurface::CanEvaluateDeriv() const { return base.get() && base->CanEvaluateDeriv(); }

long QxSpxInvertedSurface::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    QX_NEED_BASE();
    QX_CHECK(base->EvaluateDeriv(u, v, du, dv, duv));
    return 1000;
}

// The NURBS has its first parameter reversed while Evaluate still uses the base's. If the base
// matches its own NURBS over u from 0 to 3, the point at u = 1 here lies at 2 in the inverted
// NURBS.
bool QxSpxInvertedSurface::NurbsParameterizationCorrect() const { return false; }
// Stays false even when the base could correct, as the base's correction does not know about the
// reversal.
bool QxSpxInvertedSurface::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxInvertedSurface::IsInfinite() const { return base.get() && base->IsInfinite(); }

long QxSpxInvertedSurface::BoundInfinite(minmaxbox const* box)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box));
    return 1000;
}

long QxSpxInvertedSurface::BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box, points));
    return 1000;
}

long QxSpxInvertedSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(u0, u1, v0, v1));
    return 1000;
}

long QxSpxInvertedSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_BASE();
    QX_CHECK(my_CopyWrapper<QxSpxInvertedSurface>(base.get(), this, copy));
    return 1000;
}

long QxSpxInvertedSurface::MakeNurbs(stacks* w, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    surface* made = nullptr;
    QX_CHECK(base->MakeNurbs(w, tolerance, made));
    // The reversal edits the NURBS just made, not the base surface. result is assigned only after
    // both steps succeeded.
    QX_CHECK(QxReverseSurfaceNormal(made));
    result = made;
    return 1000;
}

long QxSpxInvertedSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->IsClosed(closedU, closedV));
    return 1000;
}

long QxSpxInvertedSurface::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CanOnlyEvaluateInParameterRange(forU, forV));
    return 1000;
}

// Without a base the answer is 0 instead of an error, in line with the bool queries, which then
// answer false.
int QxSpxInvertedSurface::CanFindDistanceToSurface() const { return base.get() ? base->CanFindDistanceToSurface() : 0; }

long QxSpxInvertedSurface::FindDistanceToSurface(point p, double& distance) const
{
    QX_NEED_BASE();
    QX_CHECK(base->FindDistanceToSurface(p, distance));
    return 1000;
}

// An inverted surface inverts back to (a copy of) its base; anything else is
// wrapped. Offset surfaces have no class of their own yet, so they are
// wrapped as well.
long QxSpxInvertedSurface::MakeInvertedSurface(QxSpxSurface const* surface, QxSpxSurface*& result)
{
    if (!surface)
        return QX_FAIL(1001);
    // An offset surface, minor type 13, comes back as an offset surface over the inverted base,
    // not inside an inverted wrapper. The recursion also covers a base that is itself offset or
    // inverted.
    if (surface->GetMinorType() == 13) {
        // The same points: the inverted base offset by the negated distance
        // along its reversed normal.
        QxSpxOffsetSurface const* offset = dynamic_cast<QxSpxOffsetSurface const*>(surface);
        // The minor type is only a number, so the cast confirms the class before it is used. A
        // mismatch or a missing base gives 1001.
        if (!offset || !offset->GetBaseSurface())
            return QX_FAIL(1001);
        QxSpxSurface* invertedBase = nullptr;
        QX_CHECK(MakeInvertedSurface(offset->GetBaseSurface(), invertedBase));
        // Both new objects go into holders as soon as they exist, so the failure returns below
        // free them.
        QxStdAutoPtr<QxSpxSurface> invertedHolder(invertedBase);
        QxSpxOffsetSurface* made = new QxSpxOffsetSurface;
        if (!made)
            return QX_FAIL(1002);
        QxStdAutoPtr<QxSpxSurface> madeHolder(made);
        double const d = offset->GetOffsetDistance();
        if (offset->IsNormalExplicit()) {
            double nx = 0, ny = 0, nz = 0;
            offset->GetNormal(nx, ny, nz);
            // Normal and distance both change sign, so their product stays. With normal (0, 0, 1)
            // and distance 2 the shift is (0, 0, 2), and -2 times (0, 0, -1) is (0, 0, 2) again.
            QX_CHECK(made->Create(invertedBase, -nx, -ny, -nz, -d));
        } else {
            // Without an explicit normal the direction is that of the inverted base and already
            // reversed, so only the distance is negated here.
            QX_CHECK(made->Create(invertedBase, -d));
        }
        result = madeHolder.release();
        return 1000;
    }
    if (surface->GetMinorType() == 14) {
        QxSpxInvertedSurface const* inverted = dynamic_cast<QxSpxInvertedSurface const*>(surface);
        if (!inverted || !inverted->GetBaseSurface())
            return QX_FAIL(1001);
        // Two inversions cancel, so the layers do not pile up. A copy is returned because the
        // inverted surface goes on owning its base.
        QX_CHECK(inverted->GetBaseSurface()->MakeCopy(result));
        return 1000;
    }
    QxSpxInvertedSurface* made = new QxSpxInvertedSurface;
    if (!made)
        return QX_FAIL(1002);
    long status;
    // The base's copy throws when the kernel's heap gives out.
    try {
        status = made->SetBaseSurface(surface);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    result = made;
    return 1000;
}

long QxSpxInvertedSurface::MakeInvertedSurface(QxSpxSurface const* surface, QxStdAutoPtr<QxSpxSurface>& holder)
{
    QxSpxSurface* made = nullptr;
    QX_CHECK(MakeInvertedSurface(surface, made));
    holder.reset(made);
    return 1000;
}

long QxSpxInvertedSurface::InvertSurface(QxStdAutoPtr<QxSpxSurface>& holder)
{
    QxSpxSurface* made = nullptr;
    // The old surface is read while the holder still owns it, and reset lets it go only after the
    // new one is complete. An empty holder gives 1001 and stays empty.
    QX_CHECK(MakeInvertedSurface(holder.get(), made));
    holder.reset(made);
    return 1000;
}

// ===========================================================================
// Swapped surface: the base with u and v exchanged
// ===========================================================================

QxSpxSwappedSurface::QxSpxSwappedSurface() : base(nullptr) {}
QxSpxSwappedSurface::~QxSpxSwappedSurface() {}

long QxSpxSwappedSurface::SetBaseSurface(QxSpxSurface const* surface)
{
    QX_CHECK(my_CopyBase(surface, base));
    return 1000;
}

long QxSpxSwappedSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxSwappedSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(my_WriteWrapper("QxSpxSwappedSurface\n", base.get(), output));
    return 1000;
}

long QxSpxSwappedSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(my_ReadBase(reader, workspace, read));
    QX_CHECK(SetBaseSurface(read.get()));
    return 1000;
}

int QxSpxSwappedSurface::GetMinorType() const { return 15; }

long QxSpxSwappedSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("swapped ", base.get(), text));
    return 1000;
}

long QxSpxSwappedSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_BASE();
    // The base's u range lands in v0 and v1 and its v range in u0 and u1. A base with u from 0 to
    // 1 and v from 0 to 5 reports u from 0 to 5 and v from 0 to 1.
    QX_CHECK(base->GetParameterRange(v0, v1, u0, u1));
    return 1000;
}

bool QxSpxSwappedSurface::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

long QxSpxSwappedSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    // This surface's u is the base's v, hence the exchanged arguments; the point itself needs no
    // change.
    QX_CHECK(base->Evaluate(v, u, result));
    return 1000;
}

bool QxSpxSwappedSurface::CanEvaluateDeriv() const { return base.get() && base->CanEvaluateDeriv(); }

long QxSpxSwappedSurface::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    QX_NEED_BASE();
    // Parameters and first derivatives both trade places. The mixed derivative stays, since on a
    // smooth surface the order of differentiation does not matter.
    QX_CHECK(base->EvaluateDeriv(v, u, dv, du, duv));
    return 1000;
}

bool QxSpxSwappedSurface::NurbsParameterizationCorrect() const
{
    // The exchange does not disturb a match the base has, because MakeNurbs swaps the directions
    // of the NURBS as well.
    return base.get() && base->NurbsParameterizationCorrect();
}

bool QxSpxSwappedSurface::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpxSwappedSurface::CorrectForNurbsParameterization(double u, double v, double& nurbsU, double& nurbsV) const
{
    QX_NEED_BASE();
    // The base's corrected u is received in nurbsV and its corrected v in nurbsU, to suit the
    // swapped NURBS. Exchanging only the inputs would return the pair in the wrong order.
    QX_CHECK(base->CorrectForNurbsParameterization(v, u, nurbsV, nurbsU));
    return 1000;
}

bool QxSpxSwappedSurface::IsInfinite() const { return base.get() && base->IsInfinite(); }

long QxSpxSwappedSurface::BoundInfinite(minmaxbox const* box)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box));
    return 1000;
}

long QxSpxSwappedSurface::BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box, points));
    return 1000;
}

long QxSpxSwappedSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    QX_NEED_BASE();
    // These limits are parameters, so the v limits go to the base's u and the u limits to its v.
    // The overloads with a box work in space and need no exchange.
    QX_CHECK(base->BoundInfinite(v0, v1, u0, u1));
    return 1000;
}

long QxSpxSwappedSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_BASE();
    QX_CHECK(my_CopyWrapper<QxSpxSwappedSurface>(base.get(), this, copy));
    return 1000;
}

long QxSpxSwappedSurface::MakeNurbs(stacks* w, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    surface* made = nullptr;
    QX_CHECK(base->MakeNurbs(w, tolerance, made));
    // The base delivers its own directions; this swap makes the NURBS agree with Evaluate.
    QX_SPX(U_swapuv(made, w));
    result = made;
    return 1000;
}

long QxSpxSwappedSurface::MakeNurbs(stacks* w, double tolerance, double u0, double u1, double v0, double v1,
                                    surface*& result) const
{
    QX_NEED_BASE();
    surface* made = nullptr;
    // The window is exchanged on the way in and the NURBS on the way out, and both are needed. For
    // u from 0 to 2 and v from 3 to 4 the base converts its u from 3 to 4 and its v from 0 to 2,
    // and the swap restores the asked order.
    QX_CHECK(base->MakeNurbs(w, tolerance, v0, v1, u0, u1, made));
    QX_SPX(U_swapuv(made, w));
    result = made;
    return 1000;
}

long QxSpxSwappedSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QX_NEED_BASE();
    // The base's answer for u goes to closedV: a base closed around u shows up here as closed in
    // v.
    QX_CHECK(base->IsClosed(closedV, closedU));
    return 1000;
}

long QxSpxSwappedSurface::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CanOnlyEvaluateInParameterRange(forV, forU));
    return 1000;
}

int QxSpxSwappedSurface::CanFindDistanceToSurface() const { return base.get() ? base->CanFindDistanceToSurface() : 0; }

long QxSpxSwappedSurface::FindDistanceToSurface(point p, double& distance) const
{
    QX_NEED_BASE();
    QX_CHECK(base->FindDistanceToSurface(p, distance));
    return 1000;
}

long QxSpxSwappedSurface::SwapSurface(QxStdAutoPtr<QxSpxSurface>& holder)
{
    // A surface that is already swapped is not unwrapped, so two calls give two layers whose
    // effects cancel. The wrapper copies the holder's surface, which is why reset can let the
    // original go at the end.
    QxSpxSwappedSurface* made = new QxSpxSwappedSurface;
    if (!made)
        return QX_FAIL(1002);
    long status;
    // The base's copy throws when the kernel's heap gives out.
    try {
        status = made->SetBaseSurface(holder.get());
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    holder.reset(made);
    return 1000;
}

// ===========================================================================
// Reparameterized surface: each parameter through an affine map to the base's
// ===========================================================================

QxSpxReparameterizedSurface::QxSpxReparameterizedSurface()
    : base(nullptr), uScale(1.0), uOffset(0.0), vScale(1.0), vOffset(0.0)
{
}
QxSpxReparameterizedSurface::~QxSpxReparameterizedSurface() {}

long QxSpxReparameterizedSurface::Set(QxSpxSurface const* surface, double us, double uo, double vs, double vo)
{
    // The map is base u = us * u + uo, and likewise for v. It has to be invertible, so scales
    // smaller than 1e-8 in size are refused. Written as a negated >=, the test also refuses NaN;
    // negative scales pass.
    if (!(std::fabs(us) >= 1e-8) || !(std::fabs(vs) >= 1e-8))
        return QX_FAIL(1001);
    // The copy comes before the numbers, so if it fails the old map stays with the old base.
    QX_CHECK(my_CopyBase(surface, base));
    uScale = us;
    uOffset = uo;
    vScale = vs;
    vOffset = vo;
    return 1000;
}

long QxSpxReparameterizedSurface::SetNewBounds(QxSpxSurface const* surface, double u0, double u1, double v0,
                                               double v1)
{
    if (!surface)
        return QX_FAIL(1001);
    // These widths are the divisors below, so bounds that nearly coincide are refused first.
    // Bounds in falling order are accepted and, over a rising base range, give a negative scale.
    if (!(std::fabs(u1 - u0) >= 1e-8) || !(std::fabs(v1 - v0) >= 1e-8))
        return QX_FAIL(1001);
    double bu0 = 0.0, bu1 = 0.0, bv0 = 0.0, bv1 = 0.0;
    QX_CHECK(surface->GetParameterRange(bu0, bu1, bv0, bv1));
    // The scale is the base's width over the new width, and the offset makes the new start meet
    // the base's start. A base u of 0 to 10 shown as 1 to 3 gives -10 / -2 = 5 and 0 - 5 * 1 = -5,
    // so 1 maps to 0 and 3 maps to 10.
    double const us = (bu0 - bu1) / (u0 - u1);
    double const vs = (bv0 - bv1) / (v0 - v1);
    // Set tests the resulting scales again: a base width of 1 spread over a new width of 1e9 gives
    // 1e-9 and is refused there.
    QX_CHECK(Set(surface, us, bu0 - us * u0, vs, bv0 - vs * v0));
    return 1000;
}

long QxSpxReparameterizedSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxReparameterizedSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(my_WriteWrapper("QxSpxReparameterizedSurface\n", base.get(), output));
    // Scale and offset of u, then those of v, which is the argument order of Set when the values
    // are read back.
    double const values[4] = {uScale, uOffset, vScale, vOffset};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 4));
    return 1000;
}

long QxSpxReparameterizedSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(my_ReadBase(reader, workspace, read));
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        QX_CHECK(reader.SkipWhitespace());
        QX_CHECK(reader.ReadDouble(values[i]));
    }
    // Going through Set applies the scale limit to values read from text as well, and a refused
    // value leaves the object as it was.
    QX_CHECK(Set(read.get(), values[0], values[1], values[2], values[3]));
    return 1000;
}

int QxSpxReparameterizedSurface::GetMinorType() const { return 16; }

long QxSpxReparameterizedSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("reparameterized ", base.get(), text));
    return 1000;
}

long QxSpxReparameterizedSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_BASE();
    double bu0 = 0.0, bu1 = 0.0, bv0 = 0.0, bv1 = 0.0;
    QX_CHECK(base->GetParameterRange(bu0, bu1, bv0, bv1));
    // The base's limits come back through the inverse map: with scale 5 and offset -5, its 0 and
    // 10 become 1 and 3. When uScale is negative, a rising base range gives a u0 greater than u1.
    u0 = InvertU(bu0);
    u1 = InvertU(bu1);
    v0 = InvertV(bv0);
    v1 = InvertV(bv1);
    return 1000;
}

bool QxSpxReparameterizedSurface::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

long QxSpxReparameterizedSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->Evaluate(TranslateU(u), TranslateV(v), result));
    return 1000;
}

bool QxSpxReparameterizedSurface::CanEvaluateDeriv() const { return base.get() && base->CanEvaluateDeriv(); }

long QxSpxReparameterizedSurface::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    QX_NEED_BASE();
    QX_CHECK(base->EvaluateDeriv(TranslateU(u), TranslateV(v), du, dv, duv));
    // The base differentiates by its own parameters, so the chain rule adds uScale to du, vScale
    // to dv and both to the mixed derivative. Scales of 5 and 2 multiply them by 5, 2 and 10.
    double const uv = uScale * vScale;
    du.x *= uScale;
    du.y *= uScale;
    du.z *= uScale;
    dv.x *= vScale;
    dv.y *= vScale;
    dv.z *= vScale;
    duv.x *= uv;
    duv.y *= uv;
    duv.z *= uv;
    return 1000;
}

bool QxSpxReparameterizedSurface::NurbsParameterizationCorrect() const
{
    // MakeNurbs fits the knots to the new range but does not reverse the surface. With a negative
    // scale the parameters would run against the NURBS, so both scales must be positive.
    return base.get() && base->NurbsParameterizationCorrect() && uScale > 0.0 && vScale > 0.0;
}

bool QxSpxReparameterizedSurface::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpxReparameterizedSurface::CorrectForNurbsParameterization(double u, double v, double& nurbsU,
                                                                  double& nurbsV) const
{
    QX_NEED_BASE();
    double bu = 0.0, bv = 0.0;
    // The correction is done in the base's parameters, and its answer is then taken back through
    // the inverse map.
    QX_CHECK(base->CorrectForNurbsParameterization(TranslateU(u), TranslateV(v), bu, bv));
    nurbsU = InvertU(bu);
    nurbsV = InvertV(bv);
    return 1000;
}

bool QxSpxReparameterizedSurface::IsInfinite() const { return base.get() && base->IsInfinite(); }

long QxSpxReparameterizedSurface::BoundInfinite(minmaxbox const* box)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box));
    return 1000;
}

long QxSpxReparameterizedSurface::BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box, points));
    return 1000;
}

long QxSpxReparameterizedSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    QX_NEED_BASE();
    // The limits arrive in this surface's parameters and the base expects its own.
    // GetParameterRange later maps the base's limits back, so the wrapper stores none itself.
    QX_CHECK(base->BoundInfinite(TranslateU(u0), TranslateU(u1), TranslateV(v0), TranslateV(v1)));
    return 1000;
}

long QxSpxReparameterizedSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_BASE();
    QxSpxReparameterizedSurface* made = new QxSpxReparameterizedSurface;
    if (!made)
        return QX_FAIL(1002);
    long status;
    // The base's copy throws when the kernel's heap gives out.
    try {
        status = made->Set(base.get(), uScale, uOffset, vScale, vOffset);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

long QxSpxReparameterizedSurface::MakeNurbs(stacks* w, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    surface* made = nullptr;
    QX_CHECK(base->MakeNurbs(w, tolerance, made));
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    QX_CHECK(GetParameterRange(u0, u1, v0, v1));
    // The NURBS still carries the base's knots, so they are reset to this surface's range when the
    // parameters correspond. Otherwise they stay as the base made them.
    if (NurbsParameterizationCorrect())
        U_surkts(made, u0, u1, v0, v1, 3);
    result = made;
    return 1000;
}

long QxSpxReparameterizedSurface::MakeNurbs(stacks* w, double tolerance, double u0, double u1, double v0,
                                            double v1, surface*& result) const
{
    QX_NEED_BASE();
    // The window is given in this surface's parameters, so its limits pass through the map before
    // the base converts.
    QX_CHECK(base->MakeNurbs(w, tolerance, TranslateU(u0), TranslateU(u1), TranslateV(v0), TranslateV(v1), result));
    return 1000;
}

long QxSpxReparameterizedSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QX_NEED_BASE();
    // Scaling and shifting a parameter neither joins nor opens the surface's edges, so the base's
    // answer holds.
    QX_CHECK(base->IsClosed(closedU, closedV));
    return 1000;
}

long QxSpxReparameterizedSurface::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CanOnlyEvaluateInParameterRange(forU, forV));
    return 1000;
}

int QxSpxReparameterizedSurface::CanFindDistanceToSurface() const
{
    return base.get() ? base->CanFindDistanceToSurface() : 0;
}

long QxSpxReparameterizedSurface::FindDistanceToSurface(point p, double& distance) const
{
    QX_NEED_BASE();
    QX_CHECK(base->FindDistanceToSurface(p, distance));
    return 1000;
}

long QxSpxReparameterizedSurface::ReparameterizeSurface(QxStdAutoPtr<QxSpxSurface>& holder, double us, double uo,
                                                        double vs, double vo)
{
    // The wrapper copies the holder's surface before reset lets the old one go, and a refused
    // scale leaves the holder unchanged. A second call nests another map instead of merging the
    // two; scales of 2 and 3 then act together as 6.
    QxSpxReparameterizedSurface* made = new QxSpxReparameterizedSurface;
    if (!made)
        return QX_FAIL(1002);
    long status;
    // The base's copy throws when the kernel's heap gives out.
    try {
        status = made->Set(holder.get(), us, uo, vs, vo);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    holder.reset(made);
    return 1000;
}

// ===========================================================================
// Ignore-parameterization surface: the base, not to be evaluated
// ===========================================================================

QxSpxIgnoreParameterizationSurface::QxSpxIgnoreParameterizationSurface() : base(nullptr) {}
QxSpxIgnoreParameterizationSurface::~QxSpxIgnoreParameterizationSurface() {}

long QxSpxIgnoreParameterizationSurface::SetBaseSurface(QxSpxSurface const* surface)
{
    QX_CHECK(my_CopyBase(surface, base));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(my_WriteWrapper("QxSpxIgnoreParameterizationSurface\n", base.get(), output));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(my_ReadBase(reader, workspace, read));
    QX_CHECK(SetBaseSurface(read.get()));
    return 1000;
}

int QxSpxIgnoreParameterizationSurface::GetMinorType() const { return 18; }

long QxSpxIgnoreParameterizationSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("parameterization-blocked ", base.get(), text));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_BASE();
    // The range is still reported, although Evaluate gives no points for it.
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    return 1000;
}

// This is the block itself: a caller that asks first is told no even when the base can evaluate,
// and one that calls Evaluate anyway gets 1001.
bool QxSpxIgnoreParameterizationSurface::CanEvaluate() const { return false; }

long QxSpxIgnoreParameterizationSurface::Evaluate(double, double, point&) const { return QX_FAIL(1001); }

// This and the next answer are no whatever the base says, so its parameters are not matched to the
// NURBS through this wrapper.
bool QxSpxIgnoreParameterizationSurface::NurbsParameterizationCorrect() const { return false; }
bool QxSpxIgnoreParameterizationSurface::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxIgnoreParameterizationSurface::IsInfinite() const { return base.get() && base->IsInfinite(); }

long QxSpxIgnoreParameterizationSurface::BoundInfinite(minmaxbox const* box)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box, points));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_BASE();
    QX_CHECK(my_CopyWrapper<QxSpxIgnoreParameterizationSurface>(base.get(), this, copy));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::MakeNurbs(stacks* w, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    // The shape is untouched: the NURBS is the one the base makes, and only the use of u and v is
    // held back.
    QX_CHECK(base->MakeNurbs(w, tolerance, result));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->IsClosed(closedU, closedV));
    return 1000;
}

int QxSpxIgnoreParameterizationSurface::CanFindDistanceToSurface() const
{
    // A distance starts from a point in space and takes no u or v, so the base may still answer.
    return base.get() ? base->CanFindDistanceToSurface() : 0;
}

long QxSpxIgnoreParameterizationSurface::FindDistanceToSurface(point p, double& distance) const
{
    QX_NEED_BASE();
    QX_CHECK(base->FindDistanceToSurface(p, distance));
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(QxSpxSurface const* surface,
                                                                           QxSpxSurface*& result)
{
    QxSpxIgnoreParameterizationSurface* made = new QxSpxIgnoreParameterizationSurface;
    if (!made)
        return QX_FAIL(1002);
    // A null surface is refused in here with 1001, and the empty wrapper is then deleted.
    long status = made->SetBaseSurface(surface);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    result = made;
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::MakeIgnoreParameterizationSurface(QxSpxSurface const* surface,
                                                                           QxStdAutoPtr<QxSpxSurface>& holder)
{
    QxSpxSurface* made = nullptr;
    QX_CHECK(MakeIgnoreParameterizationSurface(surface, made));
    holder.reset(made);
    return 1000;
}

long QxSpxIgnoreParameterizationSurface::MarkParameterizationBad(QxStdAutoPtr<QxSpxSurface>& holder)
{
    QxSpxSurface* made = nullptr;
    // The wrapper is built around a copy, so if this fails the holder keeps its unmarked surface.
    QX_CHECK(MakeIgnoreParameterizationSurface(holder.get(), made));
    holder.reset(made);
    return 1000;
}

// ===========================================================================
// Rectangular trimmed surface: the base restricted to a parameter window
// ===========================================================================

QxSpxRectangularTrimmedSurface::QxSpxRectangularTrimmedSurface()
    : base(nullptr), uStart(0.0), uEnd(0.0), vStart(0.0), vEnd(0.0)
{
}
QxSpxRectangularTrimmedSurface::~QxSpxRectangularTrimmedSurface() {}

long QxSpxRectangularTrimmedSurface::Set(QxSpxSurface const* surface, double u0, double u1, double v0, double v1)
{
    if (!surface)
        return QX_FAIL(1001);
    // A bounded base limits the window: over a base u of 0 to 10, a request for -2 to 4 becomes 0
    // to 4. For an infinite base the window is taken as given.
    if (!surface->IsInfinite()) {
        double bu0 = 0.0, bu1 = 0.0, bv0 = 0.0, bv1 = 0.0;
        QX_CHECK(surface->GetParameterRange(bu0, bu1, bv0, bv1));
        u0 = std::max(u0, bu0);
        u1 = std::min(u1, bu1);
        v0 = std::max(v0, bv0);
        v1 = std::min(v1, bv1);
    }
    // The window is stored only after the copy succeeded, so the old base keeps its old window on
    // a failure.
    QX_CHECK(my_CopyBase(surface, base));
    uStart = u0;
    uEnd = u1;
    vStart = v0;
    vEnd = v1;
    return 1000;
}

long QxSpxRectangularTrimmedSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxRectangularTrimmedSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(my_WriteWrapper("QxSpxRectangularTrimmedSurface\n", base.get(), output));
    // Start and end in u, then in v, as Set takes them on reading. These are the limits after
    // clamping, not the ones first asked for.
    double const values[4] = {uStart, uEnd, vStart, vEnd};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 4));
    return 1000;
}

long QxSpxRectangularTrimmedSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(my_ReadBase(reader, workspace, read));
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i) {
        QX_CHECK(reader.SkipWhitespace());
        QX_CHECK(reader.ReadDouble(values[i]));
    }
    QX_CHECK(Set(read.get(), values[0], values[1], values[2], values[3]));
    return 1000;
}

int QxSpxRectangularTrimmedSurface::GetMinorType() const { return 19; }

long QxSpxRectangularTrimmedSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("rectangular trimmed ", base.get(), text));
    return 1000;
}

long QxSpxRectangularTrimmedSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    // Answered from the stored window without asking the base. Before Set all four limits are 0.
    u0 = uStart;
    u1 = uEnd;
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxRectangularTrimmedSurface::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

long QxSpxRectangularTrimmedSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    // Trimming keeps the base's parameters, so u and v go through unchanged; they are not compared
    // with the window here.
    QX_CHECK(base->Evaluate(u, v, result));
    return 1000;
}

bool QxSpxRectangularTrimmedSurface::NurbsParameterizationCorrect() const
{
    // The window cuts the range without shifting or scaling it, so a match between the base and
    // its NURBS still holds.
    return base.get() && base->NurbsParameterizationCorrect();
}

bool QxSpxRectangularTrimmedSurface::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpxRectangularTrimmedSurface::CorrectForNurbsParameterization(double u, double v, double& nurbsU,
                                                                     double& nurbsV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CorrectForNurbsParameterization(u, v, nurbsU, nurbsV));
    return 1000;
}

// The window bounds the surface even when the base is infinite, so the base is not asked.
bool QxSpxRectangularTrimmedSurface::IsInfinite() const { return false; }

long QxSpxRectangularTrimmedSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_BASE();
    QxSpxRectangularTrimmedSurface* made = new QxSpxRectangularTrimmedSurface;
    if (!made)
        return QX_FAIL(1002);
    // Set clamps once more, but the window was already cut to the base's range, so the copy gets
    // the same limits.
    long status = made->Set(base.get(), uStart, uEnd, vStart, vEnd);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

long QxSpxRectangularTrimmedSurface::MakeNurbs(stacks* w, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    // This calls the overload with a window, so the base has to support it. Pipe and swept
    // surfaces refuse that call with 1001, and the failure is passed on to the caller.
    QX_CHECK(base->MakeNurbs(w, tolerance, uStart, uEnd, vStart, vEnd, result));
    return 1000;
}
