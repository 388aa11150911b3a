/*
 * Holds a blend as two owned supports, an optional spine curve, two offsets and a tolerance, and
 * moves that definition through copying, transforming, bounding and text records. A support wraps
 * either a surface or a curve behind one interface, and its type number decides which casts are
 * allowed. On reading, the registered tag function makes an empty blend, whose UnSerialize
 * collects the parts and passes them to Create; copying ends in Create as well. Create takes the
 * supports over and, where it can find a finite box, clips unbounded ones to it. Status 1000 means
 * success, including searches that merely find nothing.
 */
#include "QxSpxCurve.h"
#include "QxSpxTagRegistration.h"
#include "QxSpxCollection.h"
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The rolling-ball blend: its surface and curve supports, the bounding of
// unbounded supports and spines, the blend surface definition with its three
// record versions, and the blend classification. The neutral model keeps the
// definition only; the conversion to the kernel rebuilds the blend from it.
// Reports go out under the surface family's name.

namespace {

// The type of the target picks the overload, so offsets and flags are read with the same call.
// Leading whitespace is skipped first because the values in a record are parted by blanks and line
// ends.
long my_ReadNumber(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

long my_ReadNumber(QxLowLevelAsciiReader& reader, int& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(value));
    return 1000;
}

} // namespace

// ===========================================================================
// Surface support
// ===========================================================================

QxSpxBlendSupportSurface::QxSpxBlendSupportSurface(QxStdAutoPtr<QxSpxSurface>& surface) : held(surface.release())
{
}

QxSpxBlendSupportSurface::~QxSpxBlendSupportSurface() {}

// Code that holds only the base pointer relies on this 0 before it casts to the surface support
// and asks for its surface; the number must stay distinct from that of the curve support.
int QxSpxBlendSupportSurface::GetType() const { return 0; }

long QxSpxBlendSupportSurface::GetTypeString(QxStdString& text) const
{
    // The holder can be empty: the record reader builds the wrapper around nothing and fills it
    // afterwards. The other methods that need the surface test for this too.
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->GetTypeString(text));
    return 1000;
}

long QxSpxBlendSupportSurface::MakeCopy(QxStdAutoPtr<QxSpxBlendSupportBase>& copy)
{
    if (!held.get())
        return QX_FAIL(1001);
    QxSpxSurface* made = nullptr;
    QX_CHECK(held->MakeCopy(made));
    // The raw copy gets an owner at once. The support's constructor then releases it from here, so
    // the surface has one owner at a time.
    QxStdAutoPtr<QxSpxSurface> surface(made);
    QxSpxBlendSupportSurface* support = new QxSpxBlendSupportSurface(surface);
    if (!support)
        return QX_FAIL(1002);
    copy.reset(support);
    return 1000;
}

long QxSpxBlendSupportSurface::Transform(rmatrix const* matrix)
{
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->Transform(matrix));
    return 1000;
}

long QxSpxBlendSupportSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    // This word is what the free UnSerialize reads to choose the class. It is consumed there, so
    // the member UnSerialize starts directly at the held surface.
    QX_CHECK(QxPutText(output, "QxSpxBlendSupportSurface\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(held.get()), output));
    return 1000;
}

// A support of nothing would answer every later call with the missing
// surface; a null record in its place is refused.
long QxSpxBlendSupportSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QX_CHECK(::UnSerialize(reader, workspace, held));
    if (!held.get())
        return QX_FAIL(1001);
    return 1000;
}

// An empty support counts as bounded, so a caller that goes on to ask for its box gets 1001 from
// GetMinMaxBox.
bool QxSpxBlendSupportSurface::IsInfinite() const { return held.get() && held->IsInfinite(); }

long QxSpxBlendSupportSurface::BoundInfinite(minmaxbox const* box)
{
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->BoundInfinite(box));
    return 1000;
}

long QxSpxBlendSupportSurface::GetMinMaxBox(minmaxbox& box) const
{
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->GetMinMaxBox(box));
    return 1000;
}

// ===========================================================================
// Curve support
// ===========================================================================

QxSpxBlendSupportCurve::QxSpxBlendSupportCurve(QxStdAutoPtr<QxSpxCurve>& curve)
    : held(curve.release()), infinite(false)
{
    // The flag is derived from the curve's type and is not part of the record, so it has to be set
    // wherever the held curve is replaced from outside: here and after reading.
    SetInfiniteFlag();
}

QxSpxBlendSupportCurve::~QxSpxBlendSupportCurve() {}

// A straight line stands for the whole unbounded line until it is bounded.
void QxSpxBlendSupportCurve::SetInfiniteFlag() { infinite = held.get() && held->GetMinorType() == 1; }

// Pairs with the 0 of the surface support; GetBlendSupportType and the intersection search branch
// on it.
int QxSpxBlendSupportCurve::GetType() const { return 1; }

long QxSpxBlendSupportCurve::GetTypeString(QxStdString& text) const
{
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->GetTypeString(text));
    return 1000;
}

long QxSpxBlendSupportCurve::MakeCopy(QxStdAutoPtr<QxSpxBlendSupportBase>& copy)
{
    if (!held.get())
        return QX_FAIL(1001);
    QxSpxCurve* made = nullptr;
    QX_CHECK(held->MakeCopy(made));
    QxStdAutoPtr<QxSpxCurve> curve(made);
    QxSpxBlendSupportCurve* support = new QxSpxBlendSupportCurve(curve);
    if (!support)
        return QX_FAIL(1002);
    copy.reset(support);
    return 1000;
}

long QxSpxBlendSupportCurve::Transform(rmatrix const* matrix)
{
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->Transform(matrix));
    return 1000;
}

long QxSpxBlendSupportCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxBlendSupportCurve\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(held.get()), output));
    return 1000;
}

long QxSpxBlendSupportCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    // The status is kept until the flag has been refreshed, so that even after a failed read the
    // flag agrees with what the holder contains.
    long const status = ::UnSerialize(reader, workspace, held);
    SetInfiniteFlag();
    if (status != 1000)
        return QX_FAIL(status);
    if (!held.get())
        return QX_FAIL(1001);
    return 1000;
}

bool QxSpxBlendSupportCurve::IsInfinite() const { return infinite; }

long QxSpxBlendSupportCurve::BoundInfinite(minmaxbox const* box)
{
    // This also covers an empty holder, whose flag is false: there is nothing to clip, and the
    // call succeeds.
    if (!infinite)
        return 1000;
    QX_CHECK(BindLine(box, held));
    // Cleared only after the line has really been clipped. If it misses the box, line and flag
    // both stay as they were and the support remains unbounded.
    infinite = false;
    return 1000;
}

long QxSpxBlendSupportCurve::GetMinMaxBox(minmaxbox& box) const
{
    if (!held.get())
        return QX_FAIL(1001);
    QX_CHECK(held->GetMinMaxBox(box));
    return 1000;
}

// ===========================================================================
// Support records and bounding
// ===========================================================================

long Serialize(QxSpxBlendSupportBase const* support, QxLowLevelAsciiOutput& output)
{
    // A missing support is written as the null word, so the reader can tell it from a damaged
    // record and the fields after it keep their positions.
    if (!support) {
        QX_CHECK(QxPutText(output, "QxSpxObjectNull\n"));
        return 1000;
    }
    QX_CHECK(support->Serialize(output));
    return 1000;
}

// The support is handed to the holder only once it is read whole, so that a
// failed read leaves the holder as it was.
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxBlendSupportBase>& holder)
{
    QX_CHECK(reader.SkipWhitespace());
    QxStdString word;
    QX_CHECK(reader.ReadWord(word));
    QX_CHECK(QxFOIsOkay(word));
    if (word == "QxSpxObjectNull") {
        // The null word is a valid answer at this level and empties the holder. Whether a support
        // may be absent is decided by the user of the holder.
        holder.reset(nullptr);
        return 1000;
    }
    QxStdAutoPtr<QxSpxBlendSupportBase> made(nullptr);
    if (word == "QxSpxBlendSupportSurface") {
        // The support constructors take their pointer by non-const reference and release it, so a
        // named empty pointer is needed to build a shell that the virtual UnSerialize below then
        // fills.
        QxStdAutoPtr<QxSpxSurface> none(nullptr);
        made.reset(new QxSpxBlendSupportSurface(none));
    } else if (word == "QxSpxBlendSupportCurve") {
        QxStdAutoPtr<QxSpxCurve> none(nullptr);
        made.reset(new QxSpxBlendSupportCurve(none));
    } else {
        return QX_FAIL(1001);
    }
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->UnSerialize(reader, workspace));
    holder.reset(made.release());
    return 1000;
}

// A line that misses the box has no part in it: that fails (1001) and leaves
// the line as it was, rather than making a segment outside the box. A line
// parallel to an axis misses it when it runs outside that axis's slab.
long BindLine(minmaxbox const* box, QxStdAutoPtr<QxSpxCurve>& line)
{
    if (!box || !line.get())
        return QX_FAIL(1001);
    point p0, p1;
    QX_CHECK(line->GetEndPoints(p0, p1));
    // Only the direction from p0 to p1 matters here, and two coincident end points give none.
    if (Distance(p0, p1) < 1e-10)
        return QX_FAIL(1001);
    double const d[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    double const p[3] = {p0.x, p0.y, p0.z};
    double lo[3], hi[3];
    G_boxbre(box, &lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2]);
    // The line is p0 + t * d, with t = 0 and t = 1 at its present ends, and the range of t is cut
    // down axis by axis. For a box from 0 to 10 on all axes, p0 = (2, 5, 5) and p1 = (4, 5, 5),
    // the x axis gives t from -1 to 4, so the segment runs from x = 0 to x = 10.
    double t0 = -1e50, t1 = 1e50;
    for (int k = 0; k < 3; ++k) {
        double a = -1e50, b = 1e50;
        if (d[k] > 1e-10) {
            a = (lo[k] - p[k]) / d[k];
            b = (hi[k] - p[k]) / d[k];
        } else if (d[k] < -1e-10) {
            // With a negative component the line enters through the high face and leaves through
            // the low one, so the two bounds swap to keep a at or below b.
            a = (hi[k] - p[k]) / d[k];
            b = (lo[k] - p[k]) / d[k];
        } else if (p[k] < lo[k] || p[k] > hi[k]) {
            return QX_FAIL(1001);
        }
        // An axis the line runs parallel to, inside its slab, still has a and b at the huge start
        // values here and so does not narrow the range.
        t0 = std::fmax(t0, a);
        t1 = std::fmin(t1, b);
    }
    // The line misses the box when the ranges of the axes do not overlap. Equality is accepted: a
    // line that just touches an edge gives a segment of zero length.
    if (!(t0 <= t1))
        return QX_FAIL(1001);
    // Since t0 is not above t1, the new segment keeps the direction of the old line. Its ends may
    // lie outside the old ones, because the line is taken as unbounded.
    QxSpxStraight* clipped = new QxSpxStraight(QxMakePoint(p[0] + t0 * d[0], p[1] + t0 * d[1], p[2] + t0 * d[2]),
                                               QxMakePoint(p[0] + t1 * d[0], p[1] + t1 * d[1], p[2] + t1 * d[2]));
    if (!clipped)
        return QX_FAIL(1002);
    line.reset(clipped);
    return 1000;
}

// Casts the eight corners of the box along the direction onto the plane and boxes the shadows. The
// shadow of a box is the convex hull of its corners' shadows, so the result encloses the shadow of
// anything inside the box.
long ProjectBoxToPlane(minmaxbox const& box, point const& direction, QxSpxPlane const* plane, bool& found,
                       minmaxbox& result)
{
    found = false;
    if (!plane)
        return QX_FAIL(1001);
    QxCoordinateSystem const& system = plane->GetSystem();
    double dx = 0, dy = 0, dz = 0;
    QX_CHECK(system.GlobalVectorToLocal(direction, dx, dy, dz));
    // A direction parallel to the plane never reaches it. That is no error: found stays false and
    // result is not touched.
    if (std::fabs(dz) < 1e-12)
        return 1000;
    double const xs[2] = {box.xmin, box.xmax};
    double const ys[2] = {box.ymin, box.ymax};
    double const zs[2] = {box.zmin, box.zmax};
    bool first = true;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                double lx = 0, ly = 0, lz = 0;
                QX_CHECK(system.GlobalToLocal(QxMakePoint(xs[i], ys[j], zs[k]), lx, ly, lz));
                // In the plane's frame the plane is z = 0, so t is the step that brings the
                // corner's height to zero. A corner at (1, 2, 6) with direction (1, 0, -2) gives t
                // = 3 and the shadow (4, 2, 0).
                double const t = -lz / dz;
                point shadow;
                system.LocalToGlobal(lx + dx * t, ly + dy * t, lz + dz * t, shadow);
                if (first)
                    SetBoxToPoint(shadow, result);
                else
                    AddPointToBox(shadow, result);
                first = false;
            }
    found = true;
    return 1000;
}

long GetIntersectionBoundingBox(QxSpxPlane const* plane, QxSpxSurface const* other, bool& found, minmaxbox& result)
{
    found = false;
    if (!plane || !other)
        return QX_FAIL(1001);
    // For other surface types no box is worked out, and the answer is success with found still
    // false. Callers must look at found before they use result.
    if (other->GetMinorType() != 8)
        return 1000;
    // Minor type 8 is the tabulated cylinder.
    QxSpxTabulatedCylinder const* cylinder = static_cast<QxSpxTabulatedCylinder const*>(other);
    QxSpxCurve const* directrix = cylinder->GetDirectrix();
    if (!directrix)
        return QX_FAIL(1001);
    minmaxbox box;
    // The rulings of the cylinder run along its direction, so a point where it meets the plane is
    // the shadow of a directrix point. Projecting the directrix's box therefore encloses the whole
    // intersection.
    QX_CHECK(directrix->GetMinMaxBox(box));
    QX_CHECK(ProjectBoxToPlane(box, cylinder->GetDirection(), plane, found, result));
    return 1000;
}

long GetIntersectionBoundingBox(QxSpxBlendSupportBase const* first, QxSpxBlendSupportBase const* second,
                                bool& found, minmaxbox& result)
{
    found = false;
    if (!first || !second)
        return QX_FAIL(1001);
    // A bounded support already limits where the two can meet, so its own box is taken without any
    // intersection work, the first support before the second.
    if (!first->IsInfinite()) {
        QX_CHECK(first->GetMinMaxBox(result));
        found = true;
        return 1000;
    }
    if (!second->IsInfinite()) {
        QX_CHECK(second->GetMinMaxBox(result));
        found = true;
        return 1000;
    }
    // Both supports are unbounded from here on. Only a pair of surfaces can be treated further,
    // and this test is also what permits the casts to the surface support below.
    if (first->GetType() != 0 || second->GetType() != 0)
        return 1000;
    QxSpxSurface const* a = static_cast<QxSpxBlendSupportSurface const*>(first)->GetSurface();
    QxSpxSurface const* b = static_cast<QxSpxBlendSupportSurface const*>(second)->GetSurface();
    if (!a || !b)
        return QX_FAIL(1001);
    // Minor type 1 means a plane among surfaces, whereas among curves it means a straight line.
    // The plane may be on either side, so the arguments are swapped when it is the second support.
    if (a->GetMinorType() == 1)
        QX_CHECK(GetIntersectionBoundingBox(static_cast<QxSpxPlane const*>(a), b, found, result));
    else if (b->GetMinorType() == 1)
        QX_CHECK(GetIntersectionBoundingBox(static_cast<QxSpxPlane const*>(b), a, found, result));
    return 1000;
}

// ===========================================================================
// Blend surface
// ===========================================================================

QxSpxBlendSurface::QxSpxBlendSurface()
    : left(nullptr), right(nullptr), spine(nullptr), infiniteSpine(false), spineReversed(false), leftOffset(0.0),
      rightOffset(0.0), fitTolerance(0.0)
{
}

QxSpxBlendSurface::~QxSpxBlendSurface() {}

// A blend needs both supports: a record that carries the null tag in a
// support's place is refused here (1001), before anything is taken over.
long QxSpxBlendSurface::Create(QxStdAutoPtr<QxSpxBlendSupportBase>& leftSupport,
                               QxStdAutoPtr<QxSpxBlendSupportBase>& rightSupport, QxSpxCurve* spineCurve,
                               bool infinite, bool reversed, double leftDistance, double rightDistance,
                               double tolerance)
{
    if (!leftSupport.get() || !rightSupport.get())
        return QX_FAIL(1001);
    // From here the blend owns the supports and the caller's pointers are empty, even if a later
    // step fails. The spine, in contrast, is copied, and the caller keeps its own.
    left.reset(leftSupport.release());
    right.reset(rightSupport.release());
    if (spineCurve) {
        QxSpxCurve* copy = nullptr;
        QX_CHECK(spineCurve->MakeCopy(copy));
        spine.reset(copy);
    }
    infiniteSpine = infinite;
    spineReversed = reversed;
    leftOffset = leftDistance;
    rightOffset = rightDistance;
    fitTolerance = tolerance;
    // With both supports bounded no box is needed. The spine's infinite flag then stays as passed
    // in until BoundInfinite is called.
    if (!left->IsInfinite() && !right->IsInfinite())
        return 1000;
    bool found = false;
    minmaxbox box;
    // The spine is the better guide, as it runs along the blend itself; the supports' intersection
    // is searched only without one. The growth here adds to that in BoundInfinite: with offsets 2
    // and 3 the supports are clipped to the spine's box grown by 2 and then by 5.
    if (spine.get()) {
        QX_CHECK(spine->GetMinMaxBox(box));
        ExpandBoxAbsolute(box, std::fabs(leftOffset));
        found = true;
    } else {
        QX_CHECK(GetIntersectionBoundingBox(left.get(), right.get(), found, box));
    }
    // Finding no box is not a failure: the blend is complete but stays unbounded, and a caller can
    // still pass a box to BoundInfinite later.
    if (found)
        QX_CHECK(BoundInfinite(&box));
    return 1000;
}

long QxSpxBlendSurface::GetMinMaxBox(minmaxbox& box) const
{
    if (!left.get() || !right.get())
        return QX_FAIL(1001);
    // One bounded support is enough for the estimate, the left one first. With both unbounded
    // there is no finite box to start from, and the call fails.
    if (!left->IsInfinite())
        QX_CHECK(left->GetMinMaxBox(box));
    else if (!right->IsInfinite())
        QX_CHECK(right->GetMinMaxBox(box));
    else
        return QX_FAIL(1001);
    // The offsets carry signs, so absolute values are summed: -2 and 3 widen the box by 5, not by
    // 1.
    ExpandBoxAbsolute(box, std::fabs(leftOffset) + std::fabs(rightOffset));
    return 1000;
}

long QxSpxBlendSurface::BoundInfinite(minmaxbox const* box)
{
    if (!box || !left.get() || !right.get())
        return QX_FAIL(1001);
    // The supports are clipped to a box widened by both offsets, since they lie away from the
    // spine by such distances. The spine itself is clipped to the box as given.
    minmaxbox grown = *box;
    ExpandBoxAbsolute(grown, std::fabs(leftOffset) + std::fabs(rightOffset));
    if (left->IsInfinite())
        QX_CHECK(left->BoundInfinite(&grown));
    if (right->IsInfinite())
        QX_CHECK(right->BoundInfinite(&grown));
    // Only a straight spine stands for an unbounded line: a curved spine (or
    // none) is already as bounded as it gets, and clipping it would replace
    // it by the chord between its ends.
    if (infiniteSpine) {
        if (spine.get() && spine->GetMinorType() == 1)
            QX_CHECK(BindLine(box, spine));
        // Cleared for a curved or absent spine as well; otherwise IsInfinite would go on reporting
        // an unbounded blend that no further call could bound.
        infiniteSpine = false;
    }
    return 1000;
}

long QxSpxBlendSurface::Transform(rmatrix const* matrix)
{
    if (!left.get() || !right.get())
        return QX_FAIL(1001);
    QX_CHECK(left->Transform(matrix));
    QX_CHECK(right->Transform(matrix));
    if (spine.get())
        QX_CHECK(spine->Transform(matrix));
    // Offsets and tolerance are lengths and must grow with the geometry, so the factor is measured
    // on a unit vector. At a scale of 10 an offset of 2 becomes 20. Only the x direction is
    // measured, so one factor stands for the matrix as a whole.
    point unit = QxMakeVector(1.0, 0.0, 0.0);
    double scale = 1.0;
    TransformVector(matrix, unit, scale);
    leftOffset *= scale;
    rightOffset *= scale;
    fitTolerance *= scale;
    return 1000;
}

long QxSpxBlendSurface::MakeCopy(QxSpxSurface*& copy) const
{
    if (!left.get() || !right.get())
        return QX_FAIL(1001);
    QxStdAutoPtr<QxSpxBlendSupportBase> leftCopy(nullptr);
    QxStdAutoPtr<QxSpxBlendSupportBase> rightCopy(nullptr);
    QX_CHECK(left->MakeCopy(leftCopy));
    QX_CHECK(right->MakeCopy(rightCopy));
    QxSpxBlendSurface* made = new QxSpxBlendSurface;
    if (!made)
        return QX_FAIL(1002);
    // The holder owns the new blend while Create can still fail, and gives it up only once the
    // blend is complete.
    QxStdAutoPtr<QxSpxSurface> holder(made);
    // Create empties the two support copies and makes its own copy of the spine, so nothing is
    // shared with this blend. Its bounding step runs again, so a support that is still unbounded
    // gets another attempt in the copy.
    QX_CHECK(made->Create(leftCopy, rightCopy, spine.get(), infiniteSpine, spineReversed, leftOffset, rightOffset,
                          fitTolerance));
    copy = holder.release();
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

// MakeParasolidSupport and GetBlendSupportType recognize a blend by this number.
int QxSpxBlendSurface::GetMinorType() const { return 11; }

long QxSpxBlendSurface::GetTypeString(QxStdString& text) const
{
    if (!left.get() || !right.get())
        return QX_FAIL(1001);
    QxStdString leftText, rightText;
    QX_CHECK(left->GetTypeString(leftText));
    QX_CHECK(right->GetTypeString(rightText));
    text = "blend surface supported by " + leftText;
    text += " and ";
    text += rightText;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The definition has no parameterization of its own, so a range cannot be given; both MakeNurbs
// forms refuse for the same reason.
long QxSpxBlendSurface::GetParameterRange(double&, double&, double&, double&) const { return QX_FAIL(1001); }

bool QxSpxBlendSurface::NurbsParameterizationCorrect() const { return false; }

// An unbounded spine alone is enough to make the blend count as infinite, even between two bounded
// supports.
bool QxSpxBlendSurface::IsInfinite() const
{
    return (left.get() && left->IsInfinite()) || (right.get() && right->IsInfinite()) || infiniteSpine;
}

long QxSpxBlendSurface::MakeNurbs(stacks*, double, surface*&) const { return QX_FAIL(1001); }

long QxSpxBlendSurface::MakeNurbs(stacks*, double, double, double, double, double, surface*&) const
{
    return QX_FAIL(1001);
}

// Answers open in both directions with success, without looking at supports or spine.
long QxSpxBlendSurface::IsClosed(bool& closedU, bool& closedV) const
{
    closedU = false;
    closedV = false;
    return 1000;
}

long QxSpxBlendSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    // The newest tag is written whichever version the blend was read from, so an old record is
    // upgraded when it is saved. The order of the fields below must match UnSerialize.
    QX_CHECK(QxPutText(output, "QxSpxBlendSurface_v3\n"));
    QX_CHECK(::Serialize(left.get(), output));
    QX_CHECK(::Serialize(right.get(), output));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(spine.get()), output));
    // A reversed bounded spine with offsets 2 and -2 and tolerance 0.001 gives "fin 1 2 -2 0.001".
    // The longest possible line has about 75 characters, so the buffer does not cut it off.
    char line[160];
    std::snprintf(line, sizeof line, "%s %d %.15g %.15g %.15g\n", infiniteSpine ? "inf" : "fin",
                  spineReversed ? 1 : 0, leftOffset, rightOffset, fitTolerance);
    QX_CHECK(QxPutText(output, line));
    return 1000;
}

namespace {

// "inf" or "fin" and an int, or (older records) the int alone.
long my_ReadFlagWord(QxLowLevelAsciiReader& reader, bool& infinite, bool& reversed)
{
    QX_CHECK(reader.SkipWhitespace());
    QxStdString word;
    QX_CHECK(reader.ReadWord(word));
    QX_CHECK(QxFOIsOkay(word));
    int flag = 0;
    // "inf 1" gives an infinite, reversed spine; a lone "1" gives a finite, reversed one. In the
    // second form the word already read is the flag itself, so no further number may be read.
    if (word == "inf" || word == "fin") {
        infinite = (word == "inf");
        QX_CHECK(my_ReadNumber(reader, flag));
    } else {
        infinite = false;
        flag = std::atoi(word.c_str());
    }
    reversed = (flag == 1);
    return 1000;
}

} // namespace

long QxSpxBlendSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    // The parts are gathered in locals and handed over only at the end, so a record that breaks
    // off midway leaves this blend unchanged. A null spine is accepted and simply leaves spineRead
    // empty.
    QxStdAutoPtr<QxSpxBlendSupportBase> leftRead(nullptr);
    QxStdAutoPtr<QxSpxBlendSupportBase> rightRead(nullptr);
    QxStdAutoPtr<QxSpxCurve> spineRead(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, leftRead));
    QX_CHECK(::UnSerialize(reader, workspace, rightRead));
    QX_CHECK(::UnSerialize(reader, workspace, spineRead));
    bool infinite = false, reversed = false;
    QX_CHECK(my_ReadFlagWord(reader, infinite, reversed));
    double leftDistance = 0, rightDistance = 0, tolerance = 0;
    QX_CHECK(my_ReadNumber(reader, leftDistance));
    QX_CHECK(my_ReadNumber(reader, rightDistance));
    QX_CHECK(my_ReadNumber(reader, tolerance));
    QX_CHECK(Create(leftRead, rightRead, spineRead.get(), infinite, reversed, leftDistance, rightDistance,
                    tolerance));
    return 1000;
}

// In this version the supports are bare surfaces, each followed by a curve that is not kept. How
// the surfaces become supports depends on a flag at the end of the record, so they are wrapped
// only after everything has been read.
long QxSpxBlendSurface::UnSerialize_v1(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> leftSurface(nullptr);
    QxStdAutoPtr<QxSpxSurface> rightSurface(nullptr);
    QxStdAutoPtr<QxSpxCurve> dropped(nullptr);
    QxStdAutoPtr<QxSpxCurve> spineRead(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, leftSurface));
    // The curve has no use in the present definition but must be read to bring the reader to the
    // next field. The second one replaces the first in the same holder.
    QX_CHECK(::UnSerialize(reader, workspace, dropped));
    QX_CHECK(::UnSerialize(reader, workspace, rightSurface));
    QX_CHECK(::UnSerialize(reader, workspace, dropped));
    QX_CHECK(::UnSerialize(reader, workspace, spineRead));
    bool infinite = false, reversed = false;
    QX_CHECK(my_ReadFlagWord(reader, infinite, reversed));
    double leftDistance = 0, rightDistance = 0;
    QX_CHECK(my_ReadNumber(reader, leftDistance));
    QX_CHECK(my_ReadNumber(reader, rightDistance));
    int useSpine = 0;
    QX_CHECK(my_ReadNumber(reader, useSpine));
    QxStdAutoPtr<QxSpxBlendSupportBase> leftSupport(nullptr);
    QxStdAutoPtr<QxSpxBlendSupportBase> rightSupport(nullptr);
    QX_CHECK(MakeParasolidSupport(leftSurface, useSpine == 1, leftSupport));
    QX_CHECK(MakeParasolidSupport(rightSurface, useSpine == 1, rightSupport));
    QX_CHECK(Create(leftSupport, rightSupport, spineRead.get(), infinite, reversed, leftDistance, rightDistance,
                    0.0));
    return 1000;
}

// Laid out like the current record but without the closing tolerance, which is therefore set to 0.
long QxSpxBlendSurface::UnSerialize_v2(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxBlendSupportBase> leftRead(nullptr);
    QxStdAutoPtr<QxSpxBlendSupportBase> rightRead(nullptr);
    QxStdAutoPtr<QxSpxCurve> spineRead(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, leftRead));
    QX_CHECK(::UnSerialize(reader, workspace, rightRead));
    QX_CHECK(::UnSerialize(reader, workspace, spineRead));
    bool infinite = false, reversed = false;
    QX_CHECK(my_ReadFlagWord(reader, infinite, reversed));
    double leftDistance = 0, rightDistance = 0;
    QX_CHECK(my_ReadNumber(reader, leftDistance));
    QX_CHECK(my_ReadNumber(reader, rightDistance));
    QX_CHECK(Create(leftRead, rightRead, spineRead.get(), infinite, reversed, leftDistance, rightDistance, 0.0));
    return 1000;
}

// Turns a surface into a support. If the flag is set and the surface is itself a blend, a copy of
// its spine becomes a curve support instead, and the blend stays with the caller. Otherwise the
// surface is moved into the support and the caller's pointer ends up empty.
long QxSpxBlendSurface::MakeParasolidSupport(QxStdAutoPtr<QxSpxSurface>& surface, bool useSpine,
                                             QxStdAutoPtr<QxSpxBlendSupportBase>& support)
{
    if (!surface.get())
        return QX_FAIL(1001);
    if (useSpine && surface->GetMinorType() == 11) {
        QxSpxBlendSurface const* blend = dynamic_cast<QxSpxBlendSurface const*>(surface.get());
        // A blend without a spine cannot serve as a curve support and is refused instead of
        // falling back to the surface form.
        if (!blend || !blend->GetSpine())
            return QX_FAIL(1001);
        QxSpxCurve* copy = nullptr;
        QX_CHECK(blend->GetSpine()->MakeCopy(copy));
        QxStdAutoPtr<QxSpxCurve> curve(copy);
        QxSpxBlendSupportCurve* made = new QxSpxBlendSupportCurve(curve);
        if (!made)
            return QX_FAIL(1002);
        support.reset(made);
        return 1000;
    }
    QxSpxBlendSupportSurface* made = new QxSpxBlendSupportSurface(surface);
    if (!made)
        return QX_FAIL(1002);
    support.reset(made);
    return 1000;
}

long GetBlendSupportType(QxSpxBlendSupportBase const* support, bool& kind2, bool& curveSupport,
                         bool& surfaceSupport, bool& analytic, bool& blend)
{
    // All answers are cleared first, so those that do not apply, and all of them for a null
    // support, read as false.
    kind2 = curveSupport = surfaceSupport = analytic = blend = false;
    if (!support)
        return QX_FAIL(1001);
    switch (support->GetType()) {
    case 1:
        curveSupport = true;
        return 1000;
    case 2:
        kind2 = true;
        return 1000;
    case 0: {
        surfaceSupport = true;
        QX_CHECK(qx_assert2(support->GetType() == 0, "QxSpxSurface", __LINE__, 1005));
        QxSpxSurface const* surface = static_cast<QxSpxBlendSupportSurface const*>(support)->GetSurface();
        if (!surface)
            return QX_FAIL(1001);
        // Base types 1 to 5 count as analytic and 11 as a blend. Another type, such as 8, leaves
        // both false and sets only surfaceSupport.
        int const type = GetBaseType(surface);
        if (type >= 1 && type <= 5)
            analytic = true;
        else if (type == 11)
            blend = true;
        return 1000;
    }
    default:
        return QX_FAIL(1001);
    }
}

long GetBlendClass(QxSpxBlendSurface const* surface, QxSpxBlendClass& blendClass)
{
    if (!surface)
        return QX_FAIL(1001);
    bool kind2[2], curveSupport[2], surfaceSupport[2], analytic[2], blend[2];
    QX_CHECK(GetBlendSupportType(surface->GetLeftSupport(), kind2[0], curveSupport[0], surfaceSupport[0],
                                 analytic[0], blend[0]));
    QX_CHECK(GetBlendSupportType(surface->GetRightSupport(), kind2[1], curveSupport[1], surfaceSupport[1],
                                 analytic[1], blend[1]));
    blendClass = QxSpxBlendOther;
    // Analytic needs both sides, while one blend side is enough for a blend of a blend. A side is
    // never both, so the two tests cannot contradict each other. A plane with a curve support
    // stays at other.
    if (analytic[0] && analytic[1])
        blendClass = QxSpxBlendAnalytic;
    if (blend[0] || blend[1])
        blendClass = QxSpxBlendOfBlend;
    return 1000;
}

// ===========================================================================
// Reading: the blend tags
// ===========================================================================

namespace {

// The two older record versions are read by their own readers. The object
// reader calls the object's UnSerialize, so a blend made for an older tag
// answers its first UnSerialize with that version's reader.
class my_OlderBlendRecord : public QxSpxBlendSurface {
public:
    explicit my_OlderBlendRecord(int recordVersion) : version(recordVersion) {}
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override
    {
        // The version is switched to 3 before reading starts, so the old layout applies to one
        // read only. Serialize writes the newest form, and a later read on the same object must
        // expect that.
        int const reading = version;
        version = 3;
        if (reading == 1)
            return UnSerialize_v1(reader, workspace);
        if (reading == 2)
            return UnSerialize_v2(reader, workspace);
        return QxSpxBlendSurface::UnSerialize(reader, workspace);
    }

private:
    int version;
};

} // namespace

static long my_MakeBlendOfTag(QxStdString const& tag, stacks*, QxSpxObject*& object)
{
    // The object is null unless a tag matches. An unknown tag is answered with a plain 1001
    // instead of going through QX_FAIL. The tag without a suffix belongs to version 1.
    object = nullptr;
    if (tag == "QxSpxBlendSurface_v3")
        object = new QxSpxBlendSurface;
    else if (tag == "QxSpxBlendSurface_v2")
        object = new my_OlderBlendRecord(2);
    else if (tag == "QxSpxBlendSurface")
        object = new my_OlderBlendRecord(1);
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Nothing refers to this object by name; it exists for what its construction does with the
// function given as template argument.
static QxSpxTagRegistration<&my_MakeBlendOfTag> s_blendTags;
