// Trimming sketch curves at their crossings with the others, destructively
// or by piece curves, and turning curves into NURBS sketch curves.

#include "GkSketch.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkObjDelete.h"
#include "GkSketchInternal.h"
#include "GkSolutionArray.h"

#include <initializer_list>
#include <vector>

#define GKSK_FAIL(status)                                                                                     \
    do {                                                                                                      \
        GK_SKETCH_REPORT(status);                                                                             \
        return (status);                                                                                      \
    } while (0)

namespace {

int my_IsBSpline(const GkCurve* c)
{
    return c && c->IsKindOf(14033);
}

// The curve types whose trimmed geometry is kept as a NURBS sketch curve.
int my_Converts(GkSketchCurveType type)
{
    switch (type) {
    case 0: case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 15: case 16:
    case 17: case 22:
        return 1;
    default:
        return 0;
    }
}

long my_RebuildOwn(GkSketchCurve* c)
{
    if (!c->GetContext())
        return 1006;
    return c->UpdateCurve(*c->GetContext());
}

// A piece of type 15 on the reference between two positions.
void my_NewPiece(GkSketchExecutive* executive, GkSketchCurve* reference, const GkVector3d& from, const GkVector3d& to,
              const GkContext& context)
{
    GkSketchCurve* piece = new (executive) GkSketchCurve(GK_SCT_PIECE, GK_SKC_NORMAL, executive);
    if (!piece)
        return;
    piece->ReferenceCurve(reference);
    for (const GkVector3d* at : {&from, &to}) {
        GkSketchPoint* p = executive->AddOrSnapPoint(*at);
        if (!p)
            continue;
        p->SetPointType(GK_SPT_ON_CURVE);
        piece->AddSketchPoint(p);
    }
    piece->UpdateCurve(context);
}

// Drops every distinct point off the curve, deleting those left on no curve.
void my_Release(GkSketchExecutive* executive, GkSketchCurve* c)
{
    GkTA<GkSketchPoint*> unique(0, nullptr, 0);
    c->GetUniqueSketchPoints(unique);
    for (unsigned long i = 0; i < unique.GetSize(); ++i) {
        unique[i]->RemoveCurve(c);
        executive->RemoveUnReferencedSKPoint(unique[i]);
    }
}

// A line's points from the ends of its trimmed geometry, then its rebuild.
void my_LineFromEnds(GkSketchExecutive* executive, GkSketchCurve* c, const GkBSplineCurve* geometry)
{
    GkVector3d start, end;
    if (geometry->GetEnds(start, end, nullptr, nullptr) != 1000)
        return;
    c->AddSketchPoint(executive->AddOrSnapPoint(start));
    c->AddSketchPoint(executive->AddOrSnapPoint(end));
    if (geometry->GetContext())
        c->UpdateCurve(*geometry->GetContext());
}

} // namespace

long GkSketchCurve::ConvertToNurbs(const GkCurve* source)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (!my_IsBSpline(source))
            source = nullptr;
        long status = 1000;
        if (!source) {
            if (!m_curve && (status = my_RebuildOwn(this)) != 1000)
                GKSK_FAIL(status);
            if (my_IsBSpline(m_curve))
                source = m_curve;
        }
        if (!source || !m_executive)
            GKSK_FAIL(1006);
        const GkBSplineCurve* b = static_cast<const GkBSplineCurve*>(source);
        unsigned long dimension = 0, degree = 0;
        GkTA<GkVector3d> control(0, nullptr, 0);
        GkBSplineCurveForm form = GK_BSPLINE_FORM_UNSPECIFIED;
        GkTA<unsigned long> multiplicities(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0), weights(0, nullptr, 0);
        GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
        if ((status = b->GetCanonical(dimension, degree, control, form, multiplicities, knots, knotType, weights)) !=
            1000)
            GKSK_FAIL(status);
        if (degree < 2) {
            if (!b->GetContext())
                GKSK_FAIL(1006);
            GkBSplineCurve* raised = new (*b->GetContext()) GkBSplineCurve(*b);
            GkObjDelete guard(raised);
            if (!raised)
                GKSK_FAIL(1002);
            if ((status = raised->RaiseDegree(3)) != 1000)
                GKSK_FAIL(status);
            if ((status = raised->GetCanonical(dimension, degree, control, form, multiplicities, knots, knotType,
                                               weights)) != 1000)
                GKSK_FAIL(status);
        }
        const GkExtent1d natural = source->GetNaturalInterval();
        const double tolerance = 1e-6 * (source->ApproximateLength(natural, 5) + 1.0);
        const unsigned long n = control.GetSize();
        GkTA<GkSketchPoint*> points(m_points);
        if (points.GetSize() != n) {
            GkTA<GkSketchPoint*> unique(0, nullptr, 0);
            GetUniqueSketchPoints(unique);
            if (unique.GetSize()) {
                for (unsigned long i = 1; i + 1 < unique.GetSize(); ++i) {
                    unique[i]->RemoveCurve(this);
                    m_executive->RemoveUnReferencedSKPoint(unique[i]);
                }
                GkVector3d start, end;
                source->EvaluatePoint(natural.GetMin(), start);
                source->EvaluatePoint(natural.GetMax(), end);
                unique[0]->SetPoint(start, 0);
                unique[unique.GetSize() - 1]->SetPoint(end, 0);
                if (m_curveType == GK_SCT_CIRCLE && unique.GetSize() > 1) {
                    GkSketchPoint* centre = unique[0];
                    centre->RemoveCurve(this);
                    m_executive->RemoveUnReferencedSKPoint(centre);
                    AddSketchPoint(unique[1]);
                }
            } else if (n) {
                AddSketchPoint(m_executive->AddOrSnapPoint(control[0]));
                AddSketchPoint(m_executive->AddOrSnapPoint(control[n - 1]));
            }
            points = m_points;
        }
        GkTA<GkSketchCurve*> referenced(0, nullptr, 0);
        GetAllReferencedCurves(referenced);
        // Every reference goes before any support curve is deleted: one
        // deeper down, such as the line under the pieces a joined curve is
        // built on, takes the curves built on it along, and this curve with
        // them while it still hangs on one of those.
        for (unsigned long i = 0; i < referenced.GetSize(); ++i)
            if (m_executive->ContainsCurve(referenced[i]))
                RemoveReference(referenced[i]);
        for (unsigned long i = 0; i < referenced.GetSize(); ++i)
            if (m_executive->ContainsCurve(referenced[i]) && referenced[i]->m_classType == GK_SKC_SUPPORT)
                m_executive->DeleteSketchCurve(referenced[i]);
        m_curveType = GK_SCT_CONTROL_POINTS_KNOTS;
        m_longData.ReSet();
        m_longData.Add((long)degree);
        m_longData.Add(source->IsRational() ? 1 : 0);
        m_longData.Add((long)knots.GetSize());
        for (unsigned long i = 0; i < multiplicities.GetSize(); ++i)
            m_longData.Add((long)multiplicities[i]);
        m_doubleData.ReSet();
        m_doubleData.Append(knots);
        if (source->IsRational())
            m_doubleData.Append(weights);
        if (points.GetSize() == n) {
            for (unsigned long i = 0; i < n; ++i)
                if (points[i]->m_position.DistanceBetween(control[i]) > tolerance)
                    points[i]->SetPoint(control[i], 0);
        } else {
            for (unsigned long i = 1; i + 1 < n; ++i) {
                GkSketchPoint* p = new (m_executive) GkSketchPoint(m_executive);
                if (!p)
                    continue;
                p->SetPoint(control[i], 0);
                InsertSketchPoint(p, m_points.GetSize() ? m_points.GetSize() - 1 : 0);
            }
        }
        my_RebuildOwn(this);
        return 1000;
    });
}

long GkSketchCurve::Trim(const GkExtent1d& interval, int piece, int autoFillet)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (!my_IsBSpline(m_curve) || !m_executive)
            GKSK_FAIL(1006);
        if (m_curve->GetNaturalInterval().IsContainedBy(interval))
            return 1000;
        GkSketchExecutive* executive = m_executive;
        if (piece) {
            m_classType = GK_SKC_TRIMMED;
            GkVector3d from, to;
            m_curve->EvaluatePoint(interval.GetMin(), from);
            m_curve->EvaluatePoint(interval.GetMax(), to);
            if (m_curve->GetContext())
                my_NewPiece(executive, GetBaseCurve(), from, to, *m_curve->GetContext());
            return 1000;
        }
        GkTA<GkSketchPoint*> unique(0, nullptr, 0);
        GetUniqueSketchPoints(unique);
        if (!unique.GetSize())
            return 1000;
        unsigned long cornerType = unique[unique.GetSize() - 1]->GetCornerType();
        double cornerRadius = unique[unique.GetSize() - 1]->GetCornerRadius();
        if (autoFillet) {
            cornerType = executive->m_autoFilletCornerType;
            cornerRadius = executive->m_autoFilletRadius;
        }
        my_Release(executive, this);
        GkExtent1d cut = interval;
        m_curve->Trim(cut);
        GkTA<GkSketchPoint*> ends(0, nullptr, 0);
        if (m_curveType == GK_SCT_LINE) {
            my_LineFromEnds(executive, this, static_cast<GkBSplineCurve*>(m_curve));
        } else if (my_Converts(m_curveType)) {
            ConvertToNurbs(m_curve);
        }
        if (m_points.GetSize()) {
            ends.Add(m_points[0]);
            ends.AddUnique(m_points[m_points.GetSize() - 1]);
        }
        for (unsigned long i = 0; i < ends.GetSize(); ++i) {
            ends[i]->SetCornerType(cornerType);
            ends[i]->SetCornerRadius(cornerRadius);
        }
        return 1000;
    });
}

long GkSketchExecutive::TrimCurve(GkSketchCurve* curve, const GkVector3d& picked, int keep, int& untrimmed)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        untrimmed = 1;
        if (!curve)
            GKSK_FAIL(1006);
        const double tolerance = (picked.GetMaxDimension() + 1.0) * 1e-6 * 100.0;
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GetSketchCurves(curves, 0);
        long status = 1000;
        GkCurve* geometry = nullptr;
        GkExtent1d interval, window;
        double t = 0.0;
        int before = 0, after = 0;
        GkSketchCurve* lower = nullptr;
        GkSketchCurve* upper = nullptr;
        // Rebuilding another curve can move a point of this one and rebuild
        // it (a tangent arc puts its end on the tangent and rebuilds the
        // curves there), which replaces the geometry held here: the pick is
        // then dropped again on the new geometry. A pass only rebuilds curves
        // still without geometry, so the passes end.
        for (unsigned long pass = 0;; ++pass) {
            if (!curve->m_curve && (status = my_RebuildOwn(curve)) != 1000)
                GKSK_FAIL(status);
            if (!my_IsBSpline(curve->m_curve))
                GKSK_FAIL(1006);
            geometry = curve->m_curve;
            interval = geometry->GetNaturalInterval();
            window = interval;
            int found = 0;
            double distance = 0.0;
            status = geometry->DropPoint(interval, picked, nullptr, tolerance, nullptr, found, t, distance);
            if (status != 1000)
                GKSK_FAIL(status);
            if (!found)
                return 1000;
            before = after = 0;
            lower = upper = nullptr;
            int replaced = 0;
            for (unsigned long i = 0; i < curves.GetSize(); ++i) {
                GkSketchCurve* other = curves[i];
                if (other == curve)
                    continue;
                if (!other->m_curve && (status = my_RebuildOwn(other)) != 1000)
                    GKSK_FAIL(status);
                if (curve->m_curve != geometry) {
                    replaced = 1;
                    break;
                }
                if (!other->m_curve)
                    continue;
                GkSolution buffer[12];
                GkSolutionArray solutions(12, buffer);
                status = geometry->GlobalCurveIntersect(interval, *other->m_curve, other->m_curve->GetNaturalInterval(),
                                                        tolerance, solutions);
                if (status != 1000)
                    GKSK_FAIL(status);
                for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                    const double s = solutions[k].m_sStart[0];
                    if (s < t && s > window.GetMin() + 1e-6) {
                        window = GkExtent1d(s, window.GetMax());
                        before = 1;
                        lower = other;
                    }
                    if (s > t && s < window.GetMax() - 1e-6) {
                        window = GkExtent1d(window.GetMin(), s);
                        after = 1;
                        upper = other;
                    }
                }
            }
            if (!replaced)
                break;
            if (pass > curves.GetSize())
                GKSK_FAIL(1001);
        }
        if (!before && !after)
            return 1000;
        untrimmed = 0;
        GkExtent1d kept = interval, second = interval;
        if (before && after) {
            kept = GkExtent1d(interval.GetMin(), window.GetMin());
            second = GkExtent1d(window.GetMax(), interval.GetMax());
        } else if (before) {
            kept = GkExtent1d(interval.GetMin(), window.GetMin());
        } else {
            kept = GkExtent1d(window.GetMax(), interval.GetMax());
        }
        const GkContext* context = geometry->GetContext();
        if (!context)
            GKSK_FAIL(1006);
        if (keep) {
            curve->SetClassification(GK_SKC_SUPPORT);
            GkVector3d a, b, c, d;
            geometry->EvaluatePoint(kept.GetMin(), a);
            geometry->EvaluatePoint(kept.GetMax(), b);
            geometry->EvaluatePoint(window.GetMin(), c);
            geometry->EvaluatePoint(window.GetMax(), d);
            if (before && after) {
                GkVector3d s0, s1;
                geometry->EvaluatePoint(second.GetMin(), s0);
                geometry->EvaluatePoint(second.GetMax(), s1);
                my_NewPiece(this, curve, s0, s1, *context);
            }
            my_NewPiece(this, curve, a, b, *context);
            GkSketchCurve* cutters[2] = {lower, upper};
            const GkVector3d at[2] = {c, d};
            for (int k = 0; k < 2; ++k) {
                if (!cutters[k])
                    continue;
                GkSketchCurve* marker = new (this) GkSketchCurve(GK_SCT_INTERSECTION, GK_SKC_SUPPORT, this);
                if (!marker)
                    continue;
                marker->ReferenceCurve(curve->GetBaseCurve());
                marker->ReferenceCurve(cutters[k]->GetBaseCurve());
                marker->AddSketchPoint(AddOrSnapPoint(at[k]));
            }
            return 1000;
        }
        my_Release(this, curve);
        GkCurve* copy = nullptr;
        if (before && after) {
            if ((status = geometry->Copy(*context, copy)) != 1000) {
                delete copy;
                GKSK_FAIL(status);
            }
            if (!copy)
                GKSK_FAIL(1006);
            copy->Trim(second);
        }
        GkObjDelete copyGuard(copy);
        geometry->Trim(kept);
        if (curve->m_curveType == GK_SCT_LINE) {
            my_LineFromEnds(this, curve, static_cast<GkBSplineCurve*>(geometry));
            if (copy) {
                GkSketchCurve* rest = new (this) GkSketchCurve(curve->m_curveType, curve->m_classType, this);
                if (!my_IsBSpline(copy))
                    GKSK_FAIL(1006);
                if (rest)
                    my_LineFromEnds(this, rest, static_cast<GkBSplineCurve*>(copy));
            }
        } else if (my_Converts(curve->m_curveType)) {
            curve->ConvertToNurbs(geometry);
            if (copy) {
                GkSketchCurve* rest = new (this) GkSketchCurve(curve->m_curveType, curve->m_classType, this);
                if (!my_IsBSpline(copy))
                    GKSK_FAIL(1006);
                if (rest)
                    rest->ConvertToNurbs(copy);
            }
        }
        return 1000;
    });
}

long GkSketchExecutive::AutoTrimCurve(GkSketchCurve* curve, int piece, int& untrimmed)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        m_lastPoint = m_previousPoint = m_constructionPoint = nullptr;
        untrimmed = 1;
        if (!curve)
            GKSK_FAIL(1006);
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GetSketchCurves(curves, 0);
        long status = 1000;
        if (!curve->m_curve && (status = my_RebuildOwn(curve)) != 1000)
            GKSK_FAIL(status);
        if (!my_IsBSpline(curve->m_curve))
            GKSK_FAIL(1006);
        GkCurve* geometry = curve->m_curve;
        GkExtent1d interval = geometry->GetNaturalInterval();
        double tolerance = 1e-5 * geometry->ApproximateLength(interval, 5);
        GkTA<double> own(0, nullptr, 0), theirs(0, nullptr, 0);
        GkTA<GkSketchCurve*> crossed(0, nullptr, 0);
        // The curves looked at and the geometry they were looked at with, to
        // tell whether a later rebuild replaced it. A rebuild frees the old
        // geometry, so a second one may get its address back: the shape is
        // kept as well (interval, ends and middle).
        struct Shape {
            GkCurve* geometry;
            double low, high;
            GkVector3d at[3];
        };
        auto shapeOf = [](GkCurve* g) {
            Shape shape = {g, 0.0, 0.0, {}};
            if (!g)
                return shape;
            const GkExtent1d range = g->GetNaturalInterval();
            shape.low = range.GetMin();
            shape.high = range.GetMax();
            const double t[3] = {shape.low, 0.5 * (shape.low + shape.high), shape.high};
            for (int k = 0; k < 3; ++k)
                if (g->EvaluatePoint(t[k], shape.at[k]) != 1000)
                    shape.geometry = nullptr;
            return shape;
        };
        auto changed = [&](const Shape& was, GkCurve* g) {
            const Shape now = shapeOf(g);
            if (!was.geometry || now.geometry != was.geometry || now.low != was.low || now.high != was.high)
                return true;
            for (int k = 0; k < 3; ++k)
                if (now.at[k].x != was.at[k].x || now.at[k].y != was.at[k].y || now.at[k].z != was.at[k].z)
                    return true;
            return false;
        };
        const Shape own0 = shapeOf(geometry);
        GkTA<GkSketchCurve*> seen(0, nullptr, 0);
        std::vector<Shape> seenWith;
        auto cross = [&](GkSketchCurve* other) -> long {
            seen.Add(other);
            seenWith.push_back(shapeOf(other->m_curve));
            GkSolution buffer[12];
            GkSolutionArray solutions(12, buffer);
            long found = curve->m_curve->GlobalCurveIntersect(interval, *other->m_curve,
                                                              other->m_curve->GetNaturalInterval(), tolerance, solutions);
            if (found != 1000)
                return found;
            for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
                const double ta = solutions[k].m_sStart[0], tb = solutions[k].m_sStart[1];
                GkVector3d a[2], b[2];
                if ((found = curve->m_curve->Evaluate(ta, 1, 1, a)) != 1000 ||
                    (found = other->m_curve->Evaluate(tb, 1, 1, b)) != 1000)
                    return found;
                double angle = 0.0;
                if ((found = a[1].AngleBetween(b[1], angle)) != 1000)
                    return found;
                angle = angle * 180.0 / 3.141592653589793;
                if (angle > 2.0 && angle < 178.0) {
                    own.Add(ta);
                    theirs.Add(tb);
                    crossed.Add(other);
                }
            }
            return 1000;
        };
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* other = curves[i];
            if (other == curve)
                continue;
            if ((status = my_RebuildOwn(other)) != 1000)
                GKSK_FAIL(status);
            if (!other->m_curve || !curve->m_curve)
                continue;
            if ((status = cross(other)) != 1000)
                GKSK_FAIL(status);
        }
        // Rebuilding a curve can move a point of this one or of a curve
        // crossed before it and rebuild that (a tangent arc puts its end on
        // the next curve's tangent): the crossings found so far are then
        // parameters of geometry that is gone. Every curve has been rebuilt
        // by now, so the crossings are looked for once more on the geometry
        // there is.
        bool replaced = changed(own0, curve->m_curve);
        for (unsigned long i = 0; i < seen.GetSize() && !replaced; ++i)
            replaced = !ContainsCurve(seen[i]) || changed(seenWith[i], seen[i]->m_curve);
        if (replaced && my_IsBSpline(curve->m_curve)) {
            geometry = curve->m_curve;
            interval = geometry->GetNaturalInterval();
            tolerance = 1e-5 * geometry->ApproximateLength(interval, 5);
            own.SetSize(0);
            theirs.SetSize(0);
            crossed.SetSize(0);
            seen.SetSize(0);
            seenWith.clear();
            for (unsigned long i = 0; i < curves.GetSize(); ++i) {
                GkSketchCurve* other = curves[i];
                if (other == curve || !ContainsCurve(other) || !other->m_curve)
                    continue;
                if ((status = cross(other)) != 1000)
                    GKSK_FAIL(status);
            }
        }
        if (!own.GetSize())
            return 1000;
        GkExtent1d keep = interval;
        if (own.GetSize() == 1) {
            const double t = own[0];
            keep = interval.GetMax() - t > t - interval.GetMin() ? GkExtent1d(t, interval.GetMax())
                                                                  : GkExtent1d(interval.GetMin(), t);
        } else {
            double low = 1e20, high = -1e20;
            for (unsigned long i = 0; i < own.GetSize(); ++i) {
                if (own[i] < low)
                    low = own[i];
                if (own[i] > high)
                    high = own[i];
            }
            keep = GkExtent1d(low, high);
        }
        if (!m_autoTrim && (!m_autoBlend || own.GetSize() == 1))
            return 1000;
        untrimmed = 0;
        if ((status = curve->Trim(keep, piece, m_autoFillet)) != 1000)
            GKSK_FAIL(status);
        unsigned long next = 0;
        for (unsigned long i = 0; i < crossed.GetSize(); ++i) {
            GkSketchCurve* other = crossed[i];
            if (!ContainsCurve(other) || !other->m_curve || next >= theirs.GetSize())
                continue;
            const GkExtent1d natural = other->m_curve->GetNaturalInterval();
            const double tb = theirs[next++];
            const GkExtent1d part = natural.GetMax() - tb > tb - natural.GetMin() ? GkExtent1d(tb, natural.GetMax())
                                                                                  : GkExtent1d(natural.GetMin(), tb);
            if ((status = other->Trim(part, piece, 0)) != 1000)
                GKSK_FAIL(status);
        }
        return 1000;
    });
}
