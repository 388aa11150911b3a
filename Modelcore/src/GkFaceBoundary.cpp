// A face's boundary as plain curves, the UV box its trim curves cover, the
// natural-trim test, the iso-line grid and the exchange of U and V.

#include "GkFace.h"
#include "GkBrepOps.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"
#include "my_nurbs.h"

#include <cmath>
#include <vector>

#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

// One output curve: a copy in the caller's context of the trim curve (UV) or
// of the edge curve trimmed to the edge interval (3-D).
long my_copy_curve(const GkContext& context, const GkEdgeuse* e, int uvMode, GkBSplineCurve*& out)
{
    out = nullptr;
    const GkEdge* edge = e->GetEdge();
    GkCurve* copy = nullptr;
    long status;
    if (uvMode) {
        GkBSplineCurve* trim = e->GetUVTrimCurve();
        if (!trim)
            return 1006;
        status = trim->Copy(context, copy);
        try {
            if (status == 1000 && copy)
                status = copy->ConvertTo2D();
        } catch (...) {
            delete copy;
            throw;
        }
    } else {
        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        if (!curve || !curve->IsKindOf(14033))
            return 1006;
        status = curve->Copy(context, copy);
        GkExtent1d I = edge->GetInterval();
        try {
            if (status == 1000 && copy)
                status = copy->Trim(I);
        } catch (...) {
            delete copy;
            throw;
        }
    }
    if (status == 1000 && !copy)
        status = 1006;
    if (status != 1000) {
        delete copy;
        return status;
    }
    if (!copy->IsKindOf(14033)) {
        // Not a B-spline curve: the entry stays empty.
        delete copy;
        return 1000;
    }
    out = static_cast<GkBSplineCurve*>(copy);
    return 1000;
}

// For a caller that only measures the copy and then deletes it: a straight
// trim curve copied as its line alone, made two-dimensional as ConvertTo2D
// makes it, without copying the B-spline record that ConvertTo2D would drop
// at once. The line keeps every bit of the position, direction, domain and
// speed its evaluations use. The source still gets its record, as copying
// it builds one. Null when the plain copy must be made (a direction the
// line constructor would normalise again).
// The straight trim's position and direction as its measuring copy takes
// them, flattened into the plane of U and V; null when no such copy is made.
const GkLine* my_flat_line(const GkBSplineCurve* trim, GkVector3d& point, GkVector3d& vector)
{
    if (!trim || trim->GetType() != GK_TYPE_LINE)
        return nullptr;
    const GkLine* line = static_cast<const GkLine*>(trim);
    (void)line->GetQdNurbPointer();
    point = line->GetLinePoint();
    vector = line->GetLineVector();
    if (line->GetDim() != 2) {
        point.z = 0.0;
        vector.z = 0.0;
    }
    if (vector.Length() > 1.0 + 1e-12)
        return nullptr;
    return line;
}

GkBSplineCurve* my_measuring_copy(const GkContext& context, const GkBSplineCurve* trim)
{
    GkVector3d point, vector;
    const GkLine* line = my_flat_line(trim, point, vector);
    if (!line)
        return nullptr;
    return new (context) GkLine(point, vector, line->GetAnalDomain(), line->GetScale(), 2);
}

long my_ensure_trim(GkEdgeuse* e, GkSurface* surface)
{
    if (e->GetUVTrimCurve())
        return 1000;
    double deviation = 0.0;
    GkBSplineCurve* curve = nullptr;
    long status = e->CreateUVTrimCurve(deviation, curve, surface);
    if (status != 1000) {
        delete curve;
        return status;
    }
    if (!curve)
        return 1006;
    e->SetUVTrimCurve(curve, deviation);
    return 1000;
}

// The box and ends of the two-dimensional copy of a plain B-spline trim of
// two control points, taken from the trim itself: the copy, reversed or
// not, evaluates at its first and last knot to its control points, z made
// 0, and boxes them in that order, so that these are its box and ends to
// the bit without the copy. 0 when the trim is not such a curve.
int my_straight_trim_stand_in(const GkBSplineCurve* trim, int reversed, GkExtent3d& box, GkVector3d& first,
                              GkVector3d& last)
{
    if (!trim || trim->GetType() != 14033)
        return 0;
    qd_curve const* c = trim->GetQdNurbPointer();
    if (!c || c->degree != 1 || !c->polygon || c->polygon->last != 1)
        return 0;
    GkExtent1d const I = trim->GetNaturalInterval();
    GkVector3d A, B;
    if (trim->EvaluatePoint(I.GetMin(), A) != 1000 || trim->EvaluatePoint(I.GetMax(), B) != 1000)
        return 0;
    A.z = 0.0;
    B.z = 0.0;
    first = reversed ? B : A;
    last = reversed ? A : B;
    box = GkExtent3d(first);
    box.AddPoint3d(last);
    return 1;
}

// The box and ends of the measuring copy of a straight trim used backwards
// (my_measuring_copy, then reversed), taken from the trim itself: the copy's
// point, vector, domain and speed, the point its reversal moves to and the
// ends and box it then evaluates to, each computed as the copy computes them,
// so that they are its box and ends to the bit without the copy. The source
// still gets its record, as making the copy gives it one. 0 when
// my_measuring_copy would make no copy.
int my_reversed_line_stand_in(const GkBSplineCurve* trim, GkExtent3d& box, GkVector3d& first, GkVector3d& last)
{
    GkVector3d point, vector;
    const GkLine* line = my_flat_line(trim, point, vector);
    if (!line)
        return 0;
    const GkExtent1d domain = line->GetAnalDomain();
    const double scale = line->GetScale();
    const double sum = domain.GetMin() + domain.GetMax();
    const GkVector3d moved = point + (sum * scale) * vector;
    const GkVector3d backwards = -vector;
    first = moved + (domain.GetMin() * scale) * backwards;
    last = moved + (domain.GetMax() * scale) * backwards;
    box = GkExtent3d(first);
    box.AddPoint3d(last);
    return 1;
}

// borrowed, when given, lets a caller that only measures the boundary in the
// plane of U and V take a forward straight trim curve itself instead of a copy
// (the entry is flagged 1 and is not the caller's to delete): a copy of a line
// made two-dimensional keeps every U and V bit of it; a straight one used
// backwards gets a measuring copy (my_measuring_copy), still the caller's to
// delete. boxes, given with borrowed, takes a plain B-spline trim of two
// control points without any curve: the entry is null, flagged 2, and its
// box is in boxes (my_straight_trim_stand_in). trimsSettled says that
// the face's trim curves were just reported settled (see
// gkface_CreateTrimCurves): making them again would change nothing.
long my_oriented_boundary(const GkFace* face, const GkContext& context, const GkLoop* only, int uvMode,
                          int connectors, GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves,
                          GkTA<int>* borrowed = nullptr, int trimsSettled = 0,
                          std::vector<GkExtent3d>* boxes = nullptr)
{
    long status = 1000;
    if (!trimsSettled) {
        double r[6];
        status = gkface_CreateTrimCurves(face, only, 0, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
    }
    counts.ReSet();
    curves.ReSet();
    if (borrowed)
        borrowed->ReSet();
    if (boxes)
        boxes->clear();
    GkFaceuse* upward = face->GetUpwardFaceuse();
    if (!upward)
        return 1000;
    GkLoopuse* lbuf[16];
    GkTA<GkLoopuse*> loopuses(16, lbuf, 0);
    upward->GetLoopuses(loopuses);
    GkEdgeuse* ebuf[64];
    GkTA<GkEdgeuse*> ring(64, ebuf, 0);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse* loopuse = loopuses[l];
        if (loopuse->IsVertexLoopuse() || (only && loopuse->GetLoop() != only))
            continue;
        ring.ReSet();
        loopuse->GetEdgeuses(ring);
        const unsigned long n = ring.GetSize();
        GkVector3d prev;
        if (n && ring[n - 1]->NormalizedEvaluate(1.0, 1, prev, nullptr) != 1000)
            GK_FACE_REPORT(1001);
        unsigned long count = 0;
        for (unsigned long k = 0; k < n; ++k) {
            GkEdgeuse* e = ring[k];
            // Both orientations need a trim curve here: orientation 1 for its
            // end points, orientation 2 in UV mode for the copy.
            if (e->GetOrientation() == 1 || uvMode) {
                status = my_ensure_trim(e, face->GetSurface());
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
            }
            GkBSplineCurve* out = nullptr;
            int borrow = borrowed && uvMode && e->GetOrientation() == 1 && e->GetUVTrimCurve() &&
                         e->GetUVTrimCurve()->GetType() == GK_TYPE_LINE;
            GkExtent3d standInBox;
            GkVector3d standInStart, standInEnd;
            if (!borrow && boxes && borrowed && uvMode &&
                my_straight_trim_stand_in(e->GetUVTrimCurve(), e->GetOrientation() != 1, standInBox, standInStart,
                                          standInEnd))
                borrow = 2;
            if (!borrow && boxes && borrowed && uvMode && e->GetOrientation() != 1 &&
                my_reversed_line_stand_in(e->GetUVTrimCurve(), standInBox, standInStart, standInEnd))
                borrow = 2;
            status = 1000;
            if (borrow == 1)
                out = e->GetUVTrimCurve();
            else if (!borrow && !(borrowed && uvMode && (out = my_measuring_copy(context, e->GetUVTrimCurve()))))
                status = my_copy_curve(context, e, uvMode, out);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            // A copy not yet in the list goes when the heap gives out.
            try {
                GkVector3d P, end;
                if (borrow == 2 && e->GetOrientation() != 1) {
                    P = standInStart;
                    end = standInEnd;
                } else if (e->GetOrientation() == 1) {
                    GkBSplineCurve* trim = e->GetUVTrimCurve();
                    const GkExtent1d I = trim->GetNaturalInterval();
                    status = trim->EvaluatePoint(I.GetMin(), P);
                    if (status == 1000)
                        status = trim->EvaluatePoint(I.GetMax(), end);
                } else {
                    status = out ? 1000 : 1006;
                    GkExtent1d I, reversed;
                    if (status == 1000) {
                        I = out->GetNaturalInterval();
                        status = out->ReverseParameterization(I, reversed);
                    }
                    if (status == 1000)
                        status = out->EvaluatePoint(I.GetMin(), P);
                    if (status == 1000)
                        status = out->EvaluatePoint(I.GetMax(), end);
                }
                if (status != 1000) {
                    if (!borrow)
                        delete out;
                    GK_FACE_REPORT(status);
                    return status;
                }
                const double largest = std::fmax(std::fabs(P.x), std::fmax(std::fabs(P.y), std::fabs(P.z)));
                const GkVector3d gap = P - prev;
                if (gap.Dot(gap) > 1e-12 * (1.0 + largest) && uvMode && connectors) {
                    GkLine* connector = nullptr;
                    const GkVector3d a(prev.x, prev.y, 0.0), b(P.x, P.y, 0.0);
                    if (GkLine::CreateLineSegment(context, 2, a, b, connector) == 1000 && connector) {
                        curves.Add(connector);
                        if (borrowed)
                            borrowed->Add(0);
                        if (boxes)
                            boxes->push_back(GkExtent3d());
                        ++count;
                    } else {
                        delete connector;
                        GK_FACE_REPORT(1001);
                    }
                }
                prev = end;
                ++count;
                curves.Add(out);
            } catch (...) {
                if (!borrow)
                    delete out;
                throw;
            }
            if (borrowed)
                borrowed->Add(borrow);
            if (boxes)
                boxes->push_back(standInBox);
        }
        counts.Add(count);
    }
    return 1000;
}

} // namespace

namespace {

// Whether the face's boundary, taken as my_oriented_boundary takes it, cannot
// come out as one loop of four pieces: each edgeuse gives its own curve and at
// most one connector before it, so that needs one loop of two to four
// edgeuses. Only asked when every edgeuse has its trim curve: the boundary
// pass would then make none, and would only copy and measure.
int my_never_four_pieces(const GkFace* face)
{
    GkFaceuse* upward = face->GetUpwardFaceuse();
    if (!upward)
        return 0;
    GkLoopuse* lbuf[16];
    GkTA<GkLoopuse*> loopuses(16, lbuf, 0);
    upward->GetLoopuses(loopuses);
    GkEdgeuse* ebuf[64];
    GkTA<GkEdgeuse*> ring(64, ebuf, 0);
    unsigned long rings = 0, uses = 0;
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        if (loopuses[l]->IsVertexLoopuse())
            continue;
        ++rings;
        ring.ReSet();
        loopuses[l]->GetEdgeuses(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k)
            if (!ring[k]->GetUVTrimCurve())
                return 0;
        uses += ring.GetSize();
    }
    return rings != 1 || uses < 2 || uses > 4;
}

} // namespace

long GkFace::CreateOrientedTrimBoundary(const GkContext& context, int uvMode, int connectors,
                                        GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves) const
{
    return my_oriented_boundary(this, context, nullptr, uvMode, connectors, counts, curves);
}

long GkFace::CreateLoopOrientedTrimBoundary(const GkContext& context, const GkLoop* loop, int uvMode,
                                            int connectors, GkTA<unsigned long>& counts,
                                            GkTA<GkBSplineCurve*>& curves) const
{
    if (!loop) {
        GK_FACE_REPORT(1007);
        return 1007;
    }
    return my_oriented_boundary(this, context, loop, uvMode, connectors, counts, curves);
}

long GkFace::FindIfNaturallyTrimmed(GkExtent2d& domain, int& natural)
{
    return gkface_FindIfNaturallyTrimmed(this, 0, domain, natural);
}

long gkface_FindIfNaturallyTrimmed(GkFace* face, int trimsSettled, GkExtent2d& domain, int& natural)
{
    natural = 0;
    GkEdge* edgeBuffer[16];
    GkTA<GkEdge*> edges(16, edgeBuffer, 0);
    face->GetEdges(edges);
    if (edges.GetSize() > 5)
        return 1000;
    // Trims just settled are not made again below; a face of one edge (a
    // disc, say) that cannot have four sides is answered without copying
    // and measuring its boundary. Two or more edges give as many edgeuses.
    if (trimsSettled && edges.GetSize() < 2 && my_never_four_pieces(face))
        return 1000;
    unsigned long countBuffer[4];
    GkBSplineCurve* curveBuffer[16];
    int borrowedBuffer[16];
    GkTA<unsigned long> counts(4, countBuffer, 0);
    GkTA<GkBSplineCurve*> curves(16, curveBuffer, 0);
    GkTA<int> borrowed(16, borrowedBuffer, 0);
    // Only the copies are this call's; the borrowed trim curves stay the face's.
    struct OwnedCopies {
        GkTA<GkBSplineCurve*>& curves;
        GkTA<int>& borrowed;
        ~OwnedCopies()
        {
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                if (!(i < borrowed.GetSize() && borrowed[i]))
                    delete curves[i];
        }
    } guard{curves, borrowed};
    // Straight trims are measured without their copies.
    std::vector<GkExtent3d> boxes;
    boxes.reserve(16);
    long status = my_oriented_boundary(face, *face->GetContext(), nullptr, 1, 1, counts, curves, &borrowed,
                                       trimsSettled, &boxes);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    if (counts.GetSize() != 1 || curves.GetSize() != 4)
        return 1000;
    GkExtent3d total;
    for (unsigned long i = 0; i < 4; ++i) {
        int const standIn = i < borrowed.GetSize() && borrowed[i] == 2 && i < boxes.size();
        if (!curves[i] && !standIn)
            return 1000;
        GkExtent3d box;
        if (standIn)
            box = boxes[i];
        else
            status = curves[i]->CalculateBoundingBox(curves[i]->GetNaturalInterval(), &box, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (i == 0)
            total = box;
        else
            total.Union(box, total);
        const GkVector3d lo = box.GetMin(), hi = box.GetMax();
        if (hi.x - lo.x > 1e-12 && hi.y - lo.y > 1e-12)
            return 1000;
    }
    const GkExtent2d naturalDomain = face->GetSurface()->GetNaturalUVDomain();
    const GkVector2d lo = naturalDomain.ClampPoint2d(GkVector2d(total.GetMin().x, total.GetMin().y));
    const GkVector2d hi = naturalDomain.ClampPoint2d(GkVector2d(total.GetMax().x, total.GetMax().y));
    domain = GkExtent2d(lo, hi);
    natural = 1;
    return 1000;
}

long GkFace::CalculateUVDomainFromTrimCurves(GkExtent2d& result) const
{
    double r[6];
    long status = CreateTrimCurves(0, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    GkTA<GkLoopuse*> loopuses(*GetContext());
    GetUpwardLoopuses(loopuses);
    GkTA<GkEdgeuse*> ring(*GetContext());
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        ring.ReSet();
        if (loopuses[l]->IsVertexLoopuse())
            continue;
        loopuses[l]->GetEdgeuses(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            status = my_ensure_trim(ring[k], GetSurface());
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
        }
    }
    GkExtent2d box;
    int first = 1;
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkExtent2d one;
        if (loopuses[l]->CalculateUVBoundingBox(one) != 1000)
            continue;
        if (first)
            box = one;
        else
            box.Union(one, box);
        first = 0;
    }
    GkExtent2d clipped;
    status = box.Intersect(GetUVDomain(), clipped);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    result = clipped;
    return 1000;
}

long GkFace::BuildUVCurveGrid(const GkContext& context, unsigned long nU, unsigned long nV, int useKnots,
                              GkTA<GkBSplineCurve*>& uCurves, GkTA<GkBSplineCurve*>& vCurves)
{
    uCurves.ReSet();
    vCurves.ReSet();
    GkSurface* surface = GetSurface();
    if (!surface) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkExtent2d D;
    // Without a trim-curve domain the grid has nothing to span: the
    // failure is the caller's answer rather than lines over an empty box.
    long status = CalculateUVDomainFromTrimCurves(D);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    const GkExtent2d N = surface->GetNaturalUVDomain();
    GkExtent2d R;
    int natural = 0;
    (void)FindIfNaturallyTrimmed(R, natural);
    SetIsNaturallyTrimmed(natural);
    if (natural == 1)
        SetUVDomain(R);

    for (int direction = 0; direction < 2; ++direction) {
        const double lo = direction == 0 ? D.GetMin().x : D.GetMin().y;
        const double hi = direction == 0 ? D.GetMax().x : D.GetMax().y;
        const unsigned long n = direction == 0 ? nU : nV;
        GkTA<double> params(context);
        const double step = (hi - lo) / (double)(n + 1);
        for (unsigned long i = 0; i < n; ++i)
            params.Add(lo + (double)(i + 1) * step);
        if (useKnots) {
            GkTA<double> knots(context);
            status = surface->GetKnots(direction, knots, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (knots.GetSize() > 2) {
                params.ReSet();
                for (unsigned long i = 0; i < knots.GetSize(); ++i)
                    params.Add(knots[i]);
            }
        }
        GkTA<GkBSplineCurve*>& out = direction == 0 ? uCurves : vCurves;
        for (unsigned long i = 0; i < params.GetSize(); ++i) {
            const double c = params[i];
            const GkVector2d a = direction == 0 ? GkVector2d(c, N.GetMin().y) : GkVector2d(N.GetMin().x, c);
            const GkVector2d b = direction == 0 ? GkVector2d(c, N.GetMax().y) : GkVector2d(N.GetMax().x, c);
            GkTA<unsigned long> counts(context);
            GkTA<GkBSplineCurve*> pieces(context);
            status = ExtractUVCurves(context, surface, a, b, 0.0, 0.0, counts, nullptr, &pieces);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                    delete pieces[k];
                continue;
            }
            for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
                if (pieces[k] && !pieces[k]->IsDegenerate(1e-12))
                    out.Add(pieces[k]);
                else
                    delete pieces[k];
            }
        }
    }
    return 1000;
}

long GkFace::SwapUV()
{
    GkSurface* surface = GetSurface();
    if (!surface) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    // A surface shared by the members of a composite face is not this face's
    // to rewrite: its other members would lose their parameterisation.
    if (surface->GetOwner() != this) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    GkFaceuse* upward = nullptr;
    GkFaceuse* other = nullptr;
    GetFaceuses(upward, other);
    if (!upward || !other) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    long status = surface->SwapUV();
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    const GkExtent2d d = GetUVDomain();
    SetUVDomain(GkExtent2d(GkVector2d(d.GetMin().y, d.GetMin().x), GkVector2d(d.GetMax().y, d.GetMax().x)));
    GkTA<GkLoopuse*> loopuses(*GetContext());
    GetUpwardLoopuses(loopuses);
    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);

    GkAxis2Placement mirror;
    GkVector3d x(1.0, 1.0, 0.0);
    x = x * (1.0 / x.Length());
    mirror.SetCanonical(GkVector3d(0.0, 0.0, 0.0), x, GkVector3d(0.0, 0.0, 1.0));
    const GkContext* context = GetBrep() ? GetBrep()->GetContext() : GetContext();
    GkTA<GkEdgeuse*> ring(*GetContext());
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse* use = loopuses[l];
        if (use->GetLoop() && use->GetOtherLoopuse())
            use->GetLoop()->SetLoopuse(use->GetOtherLoopuse());
        ring.ReSet();
        if (use->IsVertexLoopuse())
            continue;
        use->GetEdgeuses(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            GkEdgeuse* e = ring[k];
            GkBSplineCurve* trim = e->GetUVTrimCurve();
            if (!trim)
                continue;
            GkCurve* image = nullptr;
            status = trim->CreateMirrorCurve(*context, mirror, image);
            if (status != 1000) {
                delete image;
                GK_FACE_REPORT(status);
                return status;
            }
            GkBSplineCurve* stored = nullptr;
            if (image && image->IsKindOf(14033))
                stored = static_cast<GkBSplineCurve*>(image);
            else
                delete image;
            if (e->GetMate())
                e->GetMate()->SetUVTrimCurve(stored, 0.0);
            else
                e->SetUVTrimCurve(stored, 0.0);
        }
    }
    gktopo_NoteEdit(this);
    m_pUpwardFaceuse = other;
    upward->SetOrientation(2);
    other->SetOrientation(1);
    Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    return 1000;
}
