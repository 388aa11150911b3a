// Settings applied to the marked curves of a sketch, the Z offset and
// transforms of all points, and copies of curves, selections and whole
// sketches.

#include "GkSketch.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkSketchInternal.h"

#include <cstdlib>

namespace {

// Goes into user index 1 of each curve and point before a copy run. Items that are copied then get
// the position of their copy, counted from 0, so an item left out cannot be mistaken for the first
// one copied.
constexpr unsigned long kNotCopied = 99999999ul;

// Builds an id from two draws, the second moved up 16 bits: draws of 5 and 2 give 5 + 131072 =
// 131077. The sum is unsigned, so a large rand() range wraps instead of overflowing. The named
// values fix the order of the draws, which a single expression would leave open.
uint32_t my_Draw()
{
    const uint32_t r1 = (uint32_t)rand();
    const uint32_t r2 = (uint32_t)rand();
    return r1 + (r2 << 16);
}

} // namespace

// Makes a copy that is not yet self-contained: its arrays still point at the points and curves of
// the source. CloneSelected and operator= therefore call MovePointers on each copy once all copies
// exist.
GkSketchCurve::GkSketchCurve(GkSketchExecutive* executive, const GkSketchCurve& other)
    : m_id(0), m_curveType(other.m_curveType), m_classType(other.m_classType), m_points(0, nullptr, 0),
      m_doubleData(0, nullptr, 0), m_longData(0, nullptr, 0), m_dependentCurves(0, nullptr, 0),
      m_referenceCurves(0, nullptr, 0), m_reservedDoubles(0, nullptr, 0), m_reservedFlags(0, nullptr, 0),
      m_curve(nullptr), m_interval(0.0, 1.0), m_executive(executive)
{
    gksk_Guarded(__LINE__, [&]() {
        GkContext const* context = GetContext();
        if (!context)
            GK_SKETCH_REPORT(1001);
        m_doubleData.SetContext(context);
        m_longData.SetContext(context);
        m_dependentCurves.SetContext(context);
        m_referenceCurves.SetContext(context);
        m_reservedDoubles.SetContext(context);
        m_reservedFlags.SetContext(context);
        // The copy joins the target's list before its id is settled, which is why the id search
        // below has to skip this curve itself.
        if (executive && executive->m_curveList)
            executive->m_curveList->PostInsert(this);
        SetAllFlags(other.GetAllFlags());
        SetUserIndex1(other.GetUserIndex1());
        SetUserIndex2(other.GetUserIndex2());
        // Copies pointers, not points. The same holds for the dependent and reference curves
        // further down.
        m_points.Append(other.m_points);
        m_doubleData.Append(other.m_doubleData);
        m_longData.Append(other.m_longData);
        m_dependentCurves.Append(other.m_dependentCurves);
        m_referenceCurves.Append(other.m_referenceCurves);
        m_reservedDoubles.Append(other.m_reservedDoubles);
        m_reservedFlags.Append(other.m_reservedFlags);
        // The built curve is duplicated, so each sketch curve has its own. Without a context, or
        // when Copy returns something other than 1000, m_curve stays null and a partial result is
        // deleted.
        if (other.m_curve && context) {
            GkCurve* copy = nullptr;
            if (other.m_curve->Copy(*context, copy) == 1000)
                m_curve = copy;
            else
                delete copy;
        }
        m_interval = other.m_interval;
        // Within one sketch the source keeps its id, so the copy must draw a new one. In another
        // sketch the id is carried over, unless a curve there already has it: copying id 7 into a
        // sketch that holds a 7 draws a new number.
        if (other.m_executive == executive) {
            m_id = my_Draw();
        } else {
            m_id = other.m_id;
            GkSketchCurve* holder = nullptr;
            GkTA<GkSketchCurve*> curves(0, nullptr, 0);
            if (executive)
                executive->m_curveList->GetAllAs(curves);
            for (unsigned long i = 0; i < curves.GetSize() && !holder; ++i)
                if (curves[i] != this && curves[i]->m_id == m_id)
                    holder = curves[i];
            if (holder)
                m_id = my_Draw();
        }
    });
}

// Accepts degrees 1 to 30; anything else returns 1001 before a curve is touched. Types 0 and 8 to
// 11 just store the number in entry 0 of their long data, while a NURBS curve has its built
// geometry changed at once.
long GkSketchExecutive::SetDegree(unsigned long degree)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (degree == 0 || degree > 30) {
            GK_SKETCH_REPORT(1001);
            return 1001;
        }
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GetSketchCurves(curves, 1);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* c = curves[i];
            const GkSketchCurveType type = c->m_curveType;
            if (type == 0 || type == 8 || type == 9 || type == 10 || type == 11) {
                if (c->m_longData.GetSize())
                    c->m_longData[0] = (long)degree;
                else
                    c->m_longData.Add((long)degree);
                continue;
            }
            // A NURBS sketch curve changes the degree of its built curve and
            // takes its data back; without one there is nothing to change.
            if (type != GK_SCT_CONTROL_POINTS_KNOTS || !c->m_curve || !c->m_curve->IsKindOf(14033))
                continue;
            GkBSplineCurve* k = static_cast<GkBSplineCurve*>(c->m_curve);
            if (k->GetDegree() < degree) {
                unsigned long dimension = 0, present = 0;
                GkTA<GkVector3d> points(0, nullptr, 0);
                GkBSplineCurveForm form = GK_BSPLINE_FORM_UNSPECIFIED;
                GkTA<unsigned long> multiplicities(0, nullptr, 0);
                GkTA<double> knots(0, nullptr, 0), weights(0, nullptr, 0);
                GkKnotType knotType = GK_KNOT_TYPE_GENERAL;
                // The size checks guard the code below: with no points the subtraction for the
                // target degree would wrap around, and with no multiplicities there would be no
                // first and last entry to write.
                if (k->GetCanonical(dimension, present, points, form, multiplicities, knots, knotType, weights) ==
                        1000 &&
                    points.GetSize() && multiplicities.GetSize()) {
                    unsigned long target = degree;
                    // A B-spline of degree n needs at least n + 1 control points, and none are
                    // added here. Asking for degree 5 with 4 points therefore gives a target of 3.
                    if (points.GetSize() < degree + 1)
                        target = points.GetSize() - 1;
                    // An end knot repeated degree + 1 times makes the curve start and end on its
                    // outer control points.
                    multiplicities[0] = target + 1;
                    multiplicities[multiplicities.GetSize() - 1] = target + 1;
                    k->SetCanonical(dimension, target, points, form, multiplicities, knots, knotType,
                                    k->IsRational() ? &weights : nullptr, nullptr);
                }
            } else {
                // Stops when the degree is reached or a reduction fails. The guard ends the loop
                // even if a call reports success without lowering the degree. An equal degree
                // skips the loop altogether.
                for (unsigned long guard = 0; k->GetDegree() > degree && guard < 32; ++guard)
                    if (k->DegreeReduction(1e20, 0) != 1000)
                        break;
            }
            // Reached on each path above, including a reduction that stopped early, so the sketch
            // data follows the degree the curve really has, not the one asked for.
            c->ConvertToNurbs(k);
        }
        return 1000;
    });
}

// Accepts 0, 1 and 2 and stores the value in entry 1 of the long data, next to the degree that
// SetDegree keeps in entry 0. Marked curves of types other than 8, 9 and 10 are passed over.
long GkSketchExecutive::SetParameterization(unsigned long parameterization)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (parameterization > 2) {
            GK_SKETCH_REPORT(1001);
            return 1001;
        }
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GetSketchCurves(curves, 1);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* c = curves[i];
            if (c->m_curveType != 8 && c->m_curveType != 9 && c->m_curveType != 10)
                continue;
            // Entry 1 must exist before it is written. A degree already in entry 0 is kept; an
            // empty array gets 0 there.
            while (c->m_longData.GetSize() < 2)
                c->m_longData.Add(0);
            c->m_longData[1] = (long)parameterization;
        }
        return 1000;
    });
}

// Writes entry 0 of the double data for marked curves of types 9 and 10. Type 8, which does take a
// parameterization, is left alone.
long GkSketchExecutive::SetControlPointRatio(double ratio)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GetSketchCurves(curves, 1);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* c = curves[i];
            if (c->m_curveType != 9 && c->m_curveType != 10)
                continue;
            if (c->m_doubleData.GetSize())
                c->m_doubleData[0] = ratio;
            else
                c->m_doubleData.Add(ratio);
        }
        return 1000;
    });
}

// Point positions already contain the old offset, so they are shifted by the difference. Going
// from 2 to 5 moves a point at z = 2 to 5 and one at z = 3 to 6, which keeps their relative
// heights.
void GkSketchExecutive::SetZOffset(double z)
{
    gksk_Guarded(__LINE__, [&]() {
        const double change = z - m_zOffset;
        m_zOffset = z;
        if (change == 0.0)
            return;
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchPoints(points, 0);
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->SetPoint(points[i]->m_position + GkVector3d(0.0, 0.0, change), 0);
        // Rebuilding the curves needs a context. Without one the points have moved and the new
        // offset is stored, but the curves are not updated.
        if (!GetContext())
            return;
        const long status = UpdateCurves(*GetContext(), 0);
        if (status != 1000)
            GK_SKETCH_REPORT(status);
    });
}

// Scales each point about the origin first and then applies the placement, so the order matters:
// scale (2, 1, 1) turns (3, 4, 0) into (6, 4, 0) before it is placed. Positions are written
// directly, and no curve is rebuilt here.
long GkSketchExecutive::Transform(const GkAxis2Placement& placement, const GkVector3d& scale)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchPoints(points, 0);
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            const GkVector3d p = points[i]->m_position;
            GkVector3d moved;
            placement.TransformPoint(GkVector3d(scale.x * p.x, scale.y * p.y, scale.z * p.z), moved);
            points[i]->m_position = moved;
        }
        return 1000;
    });
}

// Works in stages: mark what must be copied with flag 1, copy it while noting each position in
// user index 1, then redirect the pointers of the copies. The marks and user indices of the source
// sketch are changed along the way.
long GkSketchExecutive::CloneSelected(GkSketchExecutive* target, int selectedOnly)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> allCurves(0, nullptr, 0);
        GkTA<GkSketchPoint*> allPoints(0, nullptr, 0);
        // Both lists are taken before anything is copied, so copies added to this same sketch are
        // not visited by the loops below.
        GetSketchCurves(allCurves, 0);
        GetSketchPoints(allPoints, 0);
        for (unsigned long i = 0; i < allCurves.GetSize(); ++i)
            allCurves[i]->SetUserIndex1(kNotCopied);
        for (unsigned long i = 0; i < allPoints.GetSize(); ++i)
            allPoints[i]->SetUserIndex1(kNotCopied);
        GkTA<GkSketchPoint*> chosenPoints(0, nullptr, 0);
        GetSketchPoints(chosenPoints, selectedOnly);
        // Marks on the picked points are dropped because points are copied on account of the
        // curves that use them; markPoints sets the marks again from there.
        for (unsigned long i = 0; i < chosenPoints.GetSize(); ++i)
            chosenPoints[i]->ClearFlag(1);
        GkTA<GkSketchCurve*> chosen(0, nullptr, 0);
        GetSketchCurves(chosen, selectedOnly);
        for (unsigned long i = 0; i < chosen.GetSize(); ++i) {
            chosen[i]->SetFlag(1);
            // Curves that a chosen curve refers to are copied too, so that its copy can point at
            // their copies.
            GkTA<GkSketchCurve*> referenced(0, nullptr, 0);
            chosen[i]->GetAllReferencedCurves(referenced);
            for (unsigned long k = 0; k < referenced.GetSize(); ++k)
                referenced[k]->SetFlag(1);
        }
        auto markPoints = [&]() {
            for (unsigned long i = 0; i < allCurves.GetSize(); ++i)
                if (allCurves[i]->TestFlag(1))
                    for (unsigned long k = 0; k < allCurves[i]->m_points.GetSize(); ++k)
                        allCurves[i]->m_points[k]->SetFlag(1);
        };
        markPoints();
        // A marked point lying on a curve also brings in the point-type curves attached to it.
        // Those may use points not marked so far, hence the second markPoints call.
        for (unsigned long i = 0; i < allPoints.GetSize(); ++i) {
            GkSketchPoint* p = allPoints[i];
            if (!p->TestFlag(1) || p->m_pointType != GK_SPT_ON_CURVE)
                continue;
            for (unsigned long k = 0; k < p->m_curves.GetSize(); ++k)
                if (p->m_curves[k]->m_curveType == GK_SCT_POINT)
                    p->m_curves[k]->SetFlag(1);
        }
        markPoints();
        const int same = target == this;
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        for (unsigned long i = 0; i < allPoints.GetSize(); ++i) {
            GkSketchPoint* source = allPoints[i];
            if (!source->TestFlag(1))
                continue;
            // The index is the place the copy is about to take in the array, so it has to be set
            // before the Add: the third marked point gets 2.
            source->SetUserIndex1(points.GetSize());
            GkSketchPoint* copy = new (target) GkSketchPoint(target, *source);
            points.Add(copy);
            // In the same sketch the mark moves from the original to its copy, leaving the copies
            // selected. With another target the originals stay marked.
            if (same) {
                source->ClearFlag(1);
                copy->SetFlag(1);
            }
        }
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        for (unsigned long i = 0; i < allCurves.GetSize(); ++i) {
            GkSketchCurve* source = allCurves[i];
            if (!source->TestFlag(1))
                continue;
            source->SetUserIndex1(curves.GetSize());
            GkSketchCurve* copy = new (target) GkSketchCurve(target, *source);
            curves.Add(copy);
            if (same) {
                source->ClearFlag(1);
                copy->SetFlag(1);
            }
        }
        // Points refer to curves and curves to points, so redirecting has to wait until both
        // arrays are complete.
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->MovePointers(points, curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            curves[i]->MovePointers(points, curves);
        // A support curve with no reference curves left becomes a normal one. The test follows
        // MovePointers so that it sees the final references.
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i]->m_classType == GK_SKC_SUPPORT && !curves[i]->m_referenceCurves.GetSize())
                curves[i]->m_classType = GK_SKC_NORMAL;
        return 1000;
    });
}

// Replaces the whole content of this sketch. The self-assignment test must come first, since
// deleting the curves and points would otherwise destroy the source.
GkSketchExecutive& GkSketchExecutive::operator=(const GkSketchExecutive& other)
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchExecutive& {
        if (&other == this)
            return *this;
        DeleteAllSketchCurves();
        DeleteAllSketchPoints();
        m_newChain = 1;
        m_reservedFlag1 = other.m_reservedFlag1;
        m_reservedFlag2 = other.m_reservedFlag2;
        m_reservedValue = other.m_reservedValue;
        m_zOffset = other.m_zOffset;
        m_autoTrim = other.m_autoTrim;
        m_autoBlend = other.m_autoBlend;
        m_autoFillet = other.m_autoFillet;
        m_autoFilletCornerType = other.m_autoFilletCornerType;
        m_autoFilletRadius = other.m_autoFilletRadius;
        m_box = other.m_box;
        m_callback = other.m_callback;
        // These may point at items just deleted, so they are reset, not taken from the source,
        // whose pointers belong to its own sketch.
        m_constructionCurve = nullptr;
        m_constructionPoint = nullptr;
        m_lastPoint = m_previousPoint = nullptr;
        GkTA<GkSketchPoint*> sourcePoints(0, nullptr, 0);
        GkTA<GkSketchCurve*> sourceCurves(0, nullptr, 0);
        other.GetSketchPoints(sourcePoints, 0);
        other.GetSketchCurves(sourceCurves, 0);
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        for (unsigned long i = 0; i < sourcePoints.GetSize(); ++i) {
            // Everything is copied, so the index is simply the place in the source list and no
            // "not copied" mark is needed. The source's user indices are overwritten even though
            // it is passed as const.
            sourcePoints[i]->SetUserIndex1(i);
            points.Add(new (this) GkSketchPoint(this, *sourcePoints[i]));
        }
        for (unsigned long i = 0; i < sourceCurves.GetSize(); ++i) {
            sourceCurves[i]->SetUserIndex1(i);
            // The curve list was emptied above and the source is another sketch, so the copy
            // constructor keeps each curve id unless the source itself holds it twice.
            curves.Add(new (this) GkSketchCurve(this, *sourceCurves[i]));
        }
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->MovePointers(points, curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            curves[i]->MovePointers(points, curves);
        return *this;
    });
}
