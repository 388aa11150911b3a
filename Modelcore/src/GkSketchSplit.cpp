// Splitting curves at a picked place, inserting points into curves, joining
// curves that meet end to end and merging points.

#include "GkSketch.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkObjDelete.h"
#include "GkSketchInternal.h"
#include "gkgu_tsect.h"

// The loop form makes the macro one statement, so it can stand as the unbraced body of an if. The
// return leaves the enclosing lambda and hands the status to gksk_Guarded. The argument is
// evaluated twice, so pass a plain value and not a call.
#define GKSK_FAIL(status)                                                                                     \
    do {                                                                                                      \
        GK_SKETCH_REPORT(status);                                                                             \
        return (status);                                                                                      \
    } while (0)

namespace {

// Null gives 0, so a curve without geometry can be passed directly. The static casts to
// GkBSplineCurve in this file are valid only after this test has passed.
int my_IsBSpline(const GkCurve* c)
{
    return c && c->IsKindOf(14033);
}

// Builds the geometry with the curve's own context and gives 1006 when it has none. Callers use it
// when m_curve is null and then test m_curve again, because a status of 1000 alone is not taken as
// proof that geometry exists.
long my_Own(GkSketchCurve* c)
{
    return c->GetContext() ? c->UpdateCurve(*c->GetContext()) : 1006;
}

// Canonical data of a B-spline: degree, control points, distinct knots,
// multiplicities and weights.
struct my_Canonical {
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points{0, nullptr, 0};
    GkBSplineCurveForm form = GK_BSPLINE_FORM_UNSPECIFIED;
    // Entry i says how often knot i counts. A cubic with four control points has knots 0 and 1
    // with multiplicities 4 and 4, whose sum of 8 is the number of points plus the degree plus
    // one.
    GkTA<unsigned long> multiplicities{0, nullptr, 0};
    GkTA<double> knots{0, nullptr, 0};
    GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
    GkTA<double> weights{0, nullptr, 0};
    // The cast is unchecked, so the caller must have tested the curve with my_IsBSpline first.
    long Take(const GkCurve* c)
    {
        return static_cast<const GkBSplineCurve*>(c)->GetCanonical(dimension, degree, points, form, multiplicities,
                                                                   knots, knotType, weights);
    }
};

// A piece of type 15 and the given class on the reference, between two points.
GkSketchCurve* my_Piece(GkSketchExecutive* executive, GkSketchCurve* reference, GkSKCClassType classType,
                        GkSketchPoint* from, GkSketchPoint* to, const GkContext& context)
{
    GkSketchCurve* piece = new (executive) GkSketchCurve(GK_SCT_PIECE, classType, executive);
    if (!piece)
        return nullptr;
    // The reference and both end points are linked before the update, because a piece is given
    // nothing else to build its geometry from.
    piece->ReferenceCurve(reference);
    piece->AddSketchPoint(from);
    piece->AddSketchPoint(to);
    piece->UpdateCurve(context);
    return piece;
}

} // namespace

// The picked place is dropped onto the curve to find its parameter t. With keep set, the geometry
// stays whole and pieces refer to it; without it, the curve itself is trimmed to the part before t
// and a new curve takes the rest.
long GkSketchExecutive::SplitCurve(GkSketchCurve* curve, const GkVector3d& picked, int keep, int& unsplit)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        unsplit = 1;
        if (!curve)
            GKSK_FAIL(1006);
        // The tolerance grows with the coordinates: 1e-6 near the origin, and 1e-3 when the
        // largest coordinate is 999.
        const double tolerance = 1e-6 * (picked.GetMaxDimension() + 1.0);
        long status = 1000;
        if (!curve->m_curve && (status = my_Own(curve)) != 1000)
            GKSK_FAIL(status);
        if (!curve->m_curve)
            GKSK_FAIL(1006);
        GkCurve* geometry = curve->m_curve;
        const GkExtent1d natural = geometry->GetNaturalInterval();
        int found = 0;
        double t = 0.0, distance = 0.0;
        if ((status = geometry->DropPoint(natural, picked, nullptr, tolerance, nullptr, found, t, distance)) != 1000)
            GKSK_FAIL(status);
        // A place off the curve is no error: the caller gets 1000 with unsplit still 1.
        if (!found)
            return 1000;
        // This is set as soon as the place is found on the curve, so a step that fails later
        // returns an error with unsplit at 0. Callers have to look at the status as well.
        unsplit = 0;
        const GkContext* context = geometry->GetContext();
        if (!context)
            GKSK_FAIL(1006);
        if (keep) {
            // The split point is evaluated on the curve at t, because the picked place itself may
            // lie off it by up to the tolerance.
            GkVector3d q;
            if ((status = geometry->EvaluatePoint(t, q)) != 1000)
                GKSK_FAIL(status);
            GkSketchPoint* s = AddOrSnapPoint(q);
            if (!s)
                GKSK_FAIL(1006);
            s->SetPointType(GK_SPT_ON_CURVE);
            // Splitting a piece makes a second piece on the same base curve instead of a piece of
            // a piece, so references do not nest deeper with each split. The new piece runs from a
            // to s and the old one is left with s to b.
            if (curve->m_curveType == GK_SCT_PIECE) {
                if (!curve->m_referenceCurves.GetSize())
                    GKSK_FAIL(1001);
                if (curve->m_points.GetSize() < 2)
                    GKSK_FAIL(1001);
                GkSketchCurve* base = curve->m_referenceCurves[0];
                // Both ends are fetched before any link is removed, because the curve's point list
                // is then refilled with s and b.
                GkSketchPoint* a = curve->m_points[0];
                GkSketchPoint* b = curve->m_points[1];
                a->RemoveCurve(curve);
                b->RemoveCurve(curve);
                my_Piece(this, base, curve->m_classType, a, s, *context);
                curve->AddSketchPoint(s);
                curve->AddSketchPoint(b);
                curve->UpdateCurve(*context);
                return 1000;
            }
            // The ends are evaluated from the geometry because the point list need not hold them:
            // a circle made by CreateCircle lists its centre and one rim point.
            GkVector3d e0, e1;
            if ((status = geometry->EvaluatePoint(natural.GetMin(), e0)) != 1000)
                GKSK_FAIL(status);
            if ((status = geometry->EvaluatePoint(natural.GetMax(), e1)) != 1000)
                GKSK_FAIL(status);
            GkSketchPoint* a = AddOrSnapPoint(e0);
            my_Piece(this, curve, GK_SKC_NORMAL, a, s, *context);
            // On a closed curve both ends fall together, so the start point is used again. The
            // pieces then run from a to s and from s back to a, sharing both points.
            GkSketchPoint* end = e1.DistanceBetween(e0) < tolerance ? a : AddOrSnapPoint(e1);
            my_Piece(this, curve, GK_SKC_NORMAL, s, end, *context);
            // The pieces are built on the original curve, so it has to stay in the sketch; it is
            // only reclassified as a support.
            curve->SetClassification(GK_SKC_SUPPORT);
            return 1000;
        }
        // Trim changes a curve in place, so the copy must be made while the geometry is still
        // whole. One half is then cut from each.
        GkCurve* copy = nullptr;
        if ((status = geometry->Copy(*context, copy)) != 1000) {
            delete copy;
            GKSK_FAIL(status);
        }
        if (!copy)
            GKSK_FAIL(1006);
        // From here on the guard frees the copy on every return. The failure path above deletes it
        // by hand because the guard does not exist yet.
        GkObjDelete copyGuard(copy);
        // With a natural interval of 0 to 1 and t at 0.3, the curve keeps 0 to 0.3 and the copy
        // keeps 0.3 to 1.
        GkExtent1d after(t, copy->GetNaturalInterval().GetMax());
        GkExtent1d before(natural.GetMin(), t);
        copy->Trim(after);
        geometry->Trim(before);
        if (!my_IsBSpline(geometry))
            GKSK_FAIL(1006);
        my_Canonical mine;
        if ((status = mine.Take(geometry)) != 1000)
            GKSK_FAIL(status);
        // The points are gathered into a separate list first, because unlinking changes the lists
        // that join points and curves. A point the curve uses twice, such as a closing point, is
        // handled once.
        GkTA<GkSketchPoint*> unique(0, nullptr, 0);
        curve->GetUniqueSketchPoints(unique);
        for (unsigned long i = 0; i < unique.GetSize(); ++i) {
            // The link goes first, so that this curve no longer counts as a user when the point is
            // tested for removal. A point that other curves share stays.
            unique[i]->RemoveCurve(curve);
            RemoveUnReferencedSKPoint(unique[i]);
        }
        const GkSketchCurveType type = curve->m_curveType;
        const int converted = type == 0 || (type >= 2 && type <= 12) || type == 15 || type == 17 || type == 22;
        // A line remains a line and only gets new end points. The other types listed above can no
        // longer be described by their old points once trimmed, so both halves become control
        // point curves.
        if (type == GK_SCT_LINE || converted) {
            if (!mine.points.GetSize())
                GKSK_FAIL(1006);
            if (!my_IsBSpline(copy))
                GKSK_FAIL(1006);
            my_Canonical rest;
            if ((status = rest.Take(copy)) != 1000)
                GKSK_FAIL(status);
            if (!rest.points.GetSize())
                GKSK_FAIL(1006);
            if (type == GK_SCT_LINE) {
                // The first and last control points of the trimmed line are its new ends. The last
                // one of this half and the first one of the other lie at the same place, the split
                // point.
                curve->AddSketchPoint(AddOrSnapPoint(mine.points[0]));
                curve->AddSketchPoint(AddOrSnapPoint(mine.points[mine.points.GetSize() - 1]));
                GkSketchCurve* second = new (this) GkSketchCurve(curve->m_curveType, curve->m_classType, this);
                if (second) {
                    second->AddSketchPoint(AddOrSnapPoint(rest.points[0]));
                    second->AddSketchPoint(AddOrSnapPoint(rest.points[rest.points.GetSize() - 1]));
                    if (copy->GetContext())
                        second->UpdateCurve(*copy->GetContext());
                }
            } else {
                curve->m_curveType = GK_SCT_CONTROL_POINTS;
                // The old long and double values described the former type, so they are cleared; a
                // control point curve starts with its degree as the first long value.
                curve->m_longData.ReSet();
                curve->m_longData.Add((long)mine.degree);
                curve->m_doubleData.ReSet();
                for (unsigned long i = 0; i < mine.points.GetSize(); ++i) {
                    GkSketchPoint* p = AddOrSnapPoint(mine.points[i]);
                    if (!p)
                        GKSK_FAIL(1006);
                    curve->AddSketchPoint(p);
                }
                GkSketchCurve* second = new (this) GkSketchCurve(GK_SCT_CONTROL_POINTS, curve->m_classType, this);
                if (second) {
                    // Both halves come from one curve and trimming does not change the degree, so
                    // the value read from the first half serves here too.
                    second->AddLongValue((long)mine.degree);
                    for (unsigned long i = 0; i < rest.points.GetSize(); ++i) {
                        GkSketchPoint* p = AddOrSnapPoint(rest.points[i]);
                        if (!p)
                            GKSK_FAIL(1006);
                        second->AddSketchPoint(p);
                    }
                    if (copy->GetContext())
                        second->UpdateCurve(*copy->GetContext());
                }
            }
            // The curve's geometry is rebuilt last, once its new points and data are complete.
            curve->UpdateCurve(*context);
        }
        return 1000;
    });
}

// The position is dropped onto the curve, and the curve type then decides how the point goes in. A
// position off the curve, one at an end of it, or a curve that is a piece gives status 1000 with
// notInserted set to 1.
long GkSketchExecutive::InsertSketchPoint(GkSketchCurve* curve, const GkVector3d& position, int& notInserted)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        notInserted = 0;
        if (!curve)
            GKSK_FAIL(1006);
        GkSketchCurveType type = curve->m_curveType;
        if (type == GK_SCT_FIXED)
            return 1000;
        if (type == 2 || type == 4 || type == 5 || type == 6 || type == 7 || type == 12 || type == 22)
            curve->ConvertToNurbs(nullptr);
        // The conversion above can change the curve's type, so it is read again before the
        // branches below choose by it.
        type = curve->m_curveType;
        const double tolerance = 1e-6 * (position.GetMaxDimension() + 1.0);
        long status = 1000;
        if (!curve->m_curve && (status = my_Own(curve)) != 1000)
            GKSK_FAIL(status);
        if (!curve->m_curve)
            GKSK_FAIL(1006);
        GkCurve* geometry = curve->m_curve;
        const GkExtent1d natural = geometry->GetNaturalInterval();
        int found = 0;
        double t = 0.0, distance = 0.0;
        if ((status = geometry->DropPoint(natural, position, nullptr, tolerance, nullptr, found, t, distance)) !=
            1000)
            GKSK_FAIL(status);
        // A point at either end of the interval would only repeat an end the curve already has.
        if (!found || natural.IsValueOnBoundary(t, 1e-6)) {
            notInserted = 1;
            return 1000;
        }
        const unsigned long degree = curve->m_longData.GetSize() ? (unsigned long)curve->m_longData[0] : 0;
        if (type == GK_SCT_PIECE) {
            notInserted = 1;
            return 1000;
        }
        // A curve of degree n needs n + 1 control points, so a cubic with only three has no full
        // span to put a knot into. The new point then simply joins the control polygon.
        if (type == GK_SCT_CONTROL_POINTS && curve->m_points.GetSize() <= degree) {
            GkSketchPoint* s = AddOrSnapPoint(position);
            if (!s)
                GKSK_FAIL(1006);
            // Takes the first leg of the polygon on which the foot of the perpendicular falls
            // strictly inside. With points (0,0), (4,0), (4,4) and position (4,1), the first leg
            // gives 1 and is passed over, the second gives 0.25, so the index is 2. If no leg
            // fits, the index stays 1.
            unsigned long index = 1;
            for (unsigned long j = 1; j < curve->m_points.GetSize(); ++j) {
                const GkVector3d a = curve->m_points[j - 1]->m_position;
                const GkVector3d d = curve->m_points[j]->m_position - a;
                // A leg without length has no direction to project onto.
                if (d.LengthSquared() < 1e-24)
                    continue;
                double s01 = 0.0;
                if (gkgu_LineClosestPoint(a, d, position, s01) == 1000 && s01 > 0.0 && s01 < 1.0) {
                    index = j;
                    break;
                }
            }
            // The cap keeps the index within the list when the curve has no points at all.
            curve->InsertSketchPoint(s, index <= curve->m_points.GetSize() ? index : curve->m_points.GetSize());
            return 1000;
        }
        if (type == GK_SCT_CONTROL_POINTS || type == GK_SCT_CONTROL_POINTS_KNOTS) {
            // Saved now because the long values are cleared further down, and written back to the
            // same place after the degree.
            const long secondLong = curve->m_longData.GetSize() > 1 ? curve->m_longData[1] : 0;
            GkTA<GkSketchPoint*> unique(0, nullptr, 0);
            curve->GetUniqueSketchPoints(unique);
            for (unsigned long i = 0; i < unique.GetSize(); ++i) {
                unique[i]->RemoveCurve(curve);
                RemoveUnReferencedSKPoint(unique[i]);
            }
            // Raising the degree and inserting the knot are done on a copy, so the curve's own
            // geometry is not altered by them.
            GkCurve* copied = nullptr;
            if ((status = geometry->Copy(*geometry->GetContext(), copied)) != 1000) {
                delete copied;
                GKSK_FAIL(status);
            }
            if (!copied)
                GKSK_FAIL(1006);
            GkObjDelete guard(copied);
            if (!my_IsBSpline(copied))
                GKSK_FAIL(1006);
            GkBSplineCurve* b = static_cast<GkBSplineCurve*>(copied);
            // The degree is raised to at least 3 before the knot goes in. A quadratic with three
            // control points becomes a cubic with four, and the knot then makes it five.
            if (b->GetDegree() <= 2)
                b->RaiseDegree(3);
            // Inserting a knot once adds one control point and leaves the shape of the curve as it
            // was.
            if ((status = b->InsertOneKnot(t, 1)) != 1000)
                GKSK_FAIL(status);
            // The geometry can have a lower degree than the one stored in the curve's data; this
            // brings it up to the stored value.
            if (b->GetDegree() < degree)
                b->RaiseDegree(degree);
            my_Canonical data;
            if ((status = data.Take(b)) != 1000)
                GKSK_FAIL(status);
            for (unsigned long i = 0; i < data.points.GetSize(); ++i) {
                GkSketchPoint* p = AddOrSnapPoint(data.points[i]);
                if (!p)
                    GKSK_FAIL(1006);
                curve->AddSketchPoint(p);
            }
            curve->m_curveType = GK_SCT_CONTROL_POINTS_KNOTS;
            // The long values are the degree, the saved second value, the number of knots and then
            // the multiplicities. A cubic with knots 0, 0.5, 1 and multiplicities 4, 1, 4 ends in
            // 3, 4, 1, 4. The double values hold the knots and then the weights, so the number of
            // knots tells where the weights begin.
            curve->m_longData.ReSet();
            curve->m_longData.Add((long)data.degree);
            curve->m_longData.Add(secondLong);
            curve->m_longData.Add((long)data.knots.GetSize());
            for (unsigned long i = 0; i < data.multiplicities.GetSize(); ++i)
                curve->m_longData.Add((long)data.multiplicities[i]);
            curve->m_doubleData.ReSet();
            curve->m_doubleData.Append(data.knots);
            curve->m_doubleData.Append(data.weights);
            return 1000;
        }
        if (type == GK_SCT_LINE) {
            const unsigned long n = curve->m_points.GetSize();
            if (!n)
                return 1000;
            // The old end point is fetched before it is unlinked, since the second line needs it.
            // A line from A to B with P inserted becomes A to P, and a new line runs from P to B,
            // both sharing P.
            GkSketchPoint* last = curve->m_points[n - 1];
            last->RemoveCurve(curve);
            GkSketchPoint* s = AddOrSnapPoint(position);
            curve->AddSketchPoint(s);
            GkSketchCurve* second = new (this) GkSketchCurve(GK_SCT_LINE, GK_SKC_NORMAL, this);
            if (second) {
                second->AddSketchPoint(s);
                second->AddSketchPoint(last);
            }
            return 1000;
        }
        if (type == GK_SCT_BEZIER) {
            GkTA<GkVector3d> positions(0, nullptr, 0), derivatives(0, nullptr, 0);
            GkTA<unsigned long> counts(0, nullptr, 0);
            curve->GetSketchPointsDerivs(positions, counts, derivatives);
            // Every second entry is dropped onto the curve until one lies beyond t; its index is
            // where the new point goes. With entries 0, 2 and 4 at parameters 0, 0.4 and 1 and t
            // at 0.6, entry 2 is passed over and the index is 4. It stays 0 when no entry lies
            // beyond t.
            unsigned long index = 0;
            for (unsigned long k = 2; k < positions.GetSize(); k += 2) {
                int on = 0;
                double u = 0.0, d = 0.0;
                if ((status = geometry->DropPoint(natural, positions[k], nullptr, tolerance, nullptr, on, u, d)) !=
                    1000)
                    GKSK_FAIL(status);
                if (on && u > t) {
                    index = k;
                    break;
                }
            }
            // The array receives the position, the first and the second derivative. The first
            // derivative goes along with the new point so that its tangent follows the curve as it
            // was.
            GkVector3d v[3];
            if ((status = geometry->Evaluate(t, 2, 1, v)) != 1000)
                GKSK_FAIL(status);
            if ((status = curve->InsertPoint(position, index, &v[1], nullptr, nullptr)) != 1000)
                GKSK_FAIL(status);
            return 1000;
        }
        if (type >= GK_SCT_INTERPOLATED && type <= GK_SCT_CARDINAL) {
            // The new point goes between the two neighbours whose distances to it have the
            // smallest sum. For (0,0), (4,0), (4,4) and position (4,1) the sums are about 5.12 and
            // 4, so the index is 2. With fewer than two points it stays 0.
            double best = 1e20;
            unsigned long index = 0;
            for (unsigned long i = 1; i < curve->m_points.GetSize(); ++i) {
                const double d = curve->m_points[i - 1]->m_position.DistanceBetween(position) +
                                 curve->m_points[i]->m_position.DistanceBetween(position);
                if (d < best) {
                    best = d;
                    index = i;
                }
            }
            if ((status = curve->InsertPoint(position, index, nullptr, nullptr, nullptr)) != 1000)
                GKSK_FAIL(status);
        }
        return 1000;
    });
}

// With keep set, both curves stay as supports of a composite; otherwise the second is deleted and
// the first takes the joined geometry. Curves that cannot be joined give 1000 with notJoined at 1,
// and joined is then left as the caller passed it.
long GkSketchExecutive::JoinCurves(GkSketchCurve* first, GkSketchCurve* second, int keep, GkSketchCurve*& joined,
                                   int& notJoined)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        notJoined = 1;
        // A closed curve meets itself end to end, but is no second curve.
        if (!first || !second || first == second || !my_IsBSpline(first->m_curve) ||
            !my_IsBSpline(second->m_curve) || !first->m_curve->GetContext())
            return 1000;
        // The joined geometry is built in both modes. With keep set it serves only as the test
        // that the curves can be joined, and the guard discards it.
        GkBSplineCurve* together = nullptr;
        long status = GkBSplineCurve::CreateByJoiningTwoCurves(*first->m_curve->GetContext(),
                                                                *static_cast<GkBSplineCurve*>(first->m_curve),
                                                                *static_cast<GkBSplineCurve*>(second->m_curve),
                                                                together);
        // The guard is set up before the status is looked at, so a curve handed back along with an
        // error is freed too.
        GkObjDelete guard(together);
        if (status != 1000)
            GKSK_FAIL(status);
        if (!together)
            return 1000;
        const GkContext* context = GetContext();
        if (!context)
            GKSK_FAIL(1006);
        if (keep) {
            // A composite that is already there takes in the other curve instead of being nested
            // in a new one. The first is asked before the second, so of two composites the first
            // takes in the second.
            if (first->m_curveType == GK_SCT_COMPOSITE) {
                first->ReferenceCurve(second);
                second->SetClassification(GK_SKC_SUPPORT);
                joined = first;
            } else if (second->m_curveType == GK_SCT_COMPOSITE) {
                second->ReferenceCurve(first);
                first->SetClassification(GK_SKC_SUPPORT);
                joined = second;
            } else {
                GkSketchCurve* composite = new (this) GkSketchCurve(GK_SCT_COMPOSITE, GK_SKC_NORMAL, this);
                if (!composite)
                    GKSK_FAIL(1002);
                composite->ReferenceCurve(first);
                composite->ReferenceCurve(second);
                first->SetClassification(GK_SKC_SUPPORT);
                second->SetClassification(GK_SKC_SUPPORT);
                composite->UpdateCurve(*context);
                joined = composite;
            }
            notJoined = 0;
            return 1000;
        }
        // Deleting the second curve takes the curves built on it along; a
        // first curve among them cannot stay.
        if (second->IsDependentOn(first))
            return 1000;
        // The joined geometry already exists at this point, so the second curve is no longer
        // needed for it.
        if ((status = DeleteSketchCurve(second)) != 1000)
            GKSK_FAIL(status);
        if ((status = first->ConvertToNurbs(together)) != 1000)
            GKSK_FAIL(status);
        first->UpdateCurve(*context);
        joined = first;
        notJoined = 0;
        return 1000;
    });
}

// The first point in the list survives and takes the place of the others, so the order of the list
// decides which position remains. Fewer than two points give 1001.
long GkSketchExecutive::MergeVertices(const GkTA<GkSketchPoint*>& points)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (points.GetSize() < 2)
            GKSK_FAIL(1001);
        // Each point is looked up again just before it is replaced, because an earlier step may
        // already have taken it out of the sketch: in the list p, q, q the second q is then passed
        // over.
        for (unsigned long i = 1; i < points.GetSize(); ++i)
            if (ContainsPoint(points[i]) && points[i] != points[0])
                ReplaceSketchPoint(points[0], points[i]);
        return 1000;
    });
}
