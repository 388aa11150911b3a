// Circles and rectangles built from ordinary sketch points and curves.

#include "GkSketch.h"

#include "GkAxis2Placement.h"
#include "GkSketchInternal.h"

#include <cmath>

namespace {

// The vector shortened to the given length when it is longer.
GkVector3d my_Clamped(const GkVector3d& g, double limit)
{
    // The direction stays and only the length changes: a vector of length 8 with limit 5 is scaled
    // by 5/8. The test against zero keeps a zero vector from being divided by its own length.
    const double l = g.Length();
    return l > limit && l > 0.0 ? (limit / l) * g : g;
}

} // namespace

// Forms 0 and 2 make one circle curve, which form 2 then converts to NURBS. Forms 1, 3 and 4 make
// a closed Bezier curve through count points: 1 stops there, 3 also sets the point types and 4
// goes on to split the curve. Any other form makes nothing and still returns 1000.
long GkSketchExecutive::CreateCircle(const GkAxis2Placement& placement, double radius, unsigned long form,
                                     unsigned long count)
{
    const GkVector3d x = placement.GetXAxis(), y = placement.GetYAxis(), c = placement.GetOrigin();
    const GkContext* context = GetContext();
    if (form == 0 || form == 2) {
        GkSketchCurve* circle = new (this) GkSketchCurve(GK_SCT_CIRCLE, GK_SKC_NORMAL, this);
        if (!circle)
            return 1000;
        // The centre goes in at index 0 and a point on the rim at index 1, so the radius is held
        // only as the distance between the two.
        circle->InsertPoint(c, 0, nullptr, nullptr, nullptr);
        circle->InsertPoint(c + radius * x, 1, nullptr, nullptr, nullptr);
        if (context)
            circle->UpdateCurve(*context);
        if (form == 2)
            circle->ConvertToNurbs(nullptr);
        return 1000;
    }
    if (form != 1 && form != 3 && form != 4)
        return 1000;
    // Fewer than three points cannot go round a circle, so 0, 1 and 2 become 3 with a step of 120
    // degrees. A count of 4 gives points at 0, 90, 180 and 270 degrees.
    const unsigned long n = count < 3 ? 3 : count;
    const double step = 360.0 / (double)n;
    GkSketchCurve* bezier = new (this) GkSketchCurve(GK_SCT_BEZIER, GK_SKC_NORMAL, this);
    if (!bezier)
        return 1000;
    bezier->AddLongValue(3);
    bezier->AddLongValue(0);
    for (unsigned long i = 0; i < n; ++i) {
        const double angle = (double)i * step * 3.141592653589793 / 180.0;
        bezier->AddSketchPoint(AddOrSnapPoint(c + radius * std::cos(angle) * x + radius * std::sin(angle) * y));
    }
    // The same point object is listed again at the end to close the loop, so four points give a
    // list of five entries.
    if (bezier->m_points.GetSize())
        bezier->AddSketchPoint(bezier->m_points[0]);
    if (form == 1)
        return 1000;
    // Taken before the updates, this list serves both the loop and the split. It still holds the
    // closing repeat, so the first point is visited twice.
    GkTA<GkSketchPoint*> points(bezier->m_points);
    if (context)
        bezier->UpdateCurve(*context);
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        const long status = SetBezierPointTypes(points[i], nullptr, nullptr, GK_BPT_SYMMETRIC);
        if (status != 1000) {
            GK_SKETCH_REPORT(status);
            return status;
        }
    }
    if (context)
        bezier->UpdateCurve(*context);
    if (form == 4) {
        const long status = SplitBezierCurves(points);
        if (status != 1000)
            GK_SKETCH_REPORT(status);
    }
    return 1000;
}

// Form 0 makes one closed Bezier curve, form 1 four lines and form 2 four lines converted to
// NURBS; other forms make nothing and return 1000. The placement's origin is a corner, not the
// centre.
long GkSketchExecutive::CreateRectangle(const GkAxis2Placement& placement, double width, double height,
                                        unsigned long form, double cornerRadius)
{
    const GkVector3d x = placement.GetXAxis(), y = placement.GetYAxis(), c = placement.GetOrigin();
    const GkVector3d o = c, a = c + width * x, b = c + width * x + height * y, d = c + height * y;
    const GkContext* context = GetContext();
    if (form == 0) {
        GkSketchCurve* bezier = new (this) GkSketchCurve(GK_SCT_BEZIER, GK_SKC_NORMAL, this);
        if (!bezier)
            return 1000;
        bezier->AddLongValue(3);
        bezier->AddLongValue(0);
        if (cornerRadius > 0.0) {
            // Half a side is the limit, so the two points on a side can meet but not cross: radius
            // 8 on width 10 gives 5.
            const GkVector3d g1 = my_Clamped(cornerRadius * x, width / 2.0);
            const GkVector3d g2 = my_Clamped(cornerRadius * y, height / 2.0);
            const GkVector3d g3 = my_Clamped(-cornerRadius * x, width / 2.0);
            const GkVector3d g4 = my_Clamped(-cornerRadius * y, height / 2.0);
            // Two points per side, in order round the outline. Width 10, height 6 and radius 1
            // give (1,0), (9,0), (10,1), (10,5), (9,6), (1,6), (0,5), (0,1). The entry of the same
            // index in the next array is the direction of travel there.
            const GkVector3d at[8] = {o + g1, a - g1, a + g2, b - g2, b + g3, d - g3, d + g4, o - g4};
            const GkVector3d along[8] = {g1, g1, g2, g2, g3, g3, g4, g4};
            for (unsigned long k = 0; k < 8; ++k) {
                const GkVector3d derivative = 7.5 * along[k];
                bezier->InsertPoint(at[k], 2 * k, &derivative, nullptr, nullptr);
            }
            if (bezier->m_points.GetSize())
                bezier->InsertSketchPoint(bezier->m_points[0], 8);
            return 1000;
        }
        const GkVector3d corners[4] = {o, a, b, d};
        const GkVector3d out[4] = {(10.0 * width) * x / 3.0, (10.0 * height) * y / 3.0, (-10.0 * width) * x / 3.0,
                                   (-10.0 * height) * y / 3.0};
        for (unsigned long k = 0; k < 4; ++k)
            bezier->InsertPoint(corners[k], 2 * k, &out[k], nullptr, nullptr);
        if (bezier->m_points.GetSize())
            bezier->InsertSketchPoint(bezier->m_points[0], 4);
        if (context)
            bezier->UpdateCurve(*context);
        // The derivative given at insertion points along the side that leaves the corner. The
        // handle for the arriving side is placed here, a third of that side back from the corner.
        const GkVector3d in[4] = {o + height * y / 3.0, a - width * x / 3.0, b - height * y / 3.0,
                                  d + width * x / 3.0};
        for (unsigned long k = 0; k < 4 && k < bezier->m_points.GetSize(); ++k) {
            GkSketchPoint* p = bezier->m_points[k];
            SetBezierPointTypes(p, nullptr, nullptr, GK_BPT_BROKEN);
            GkSketchPoint* handle = p->GetAssocBezierPoint(GK_SPT_IN_TANGENT, bezier);
            if (handle)
                handle->SetPoint(in[k], 0);
        }
        return 1000;
    }
    if (form != 1 && form != 2)
        return 1000;
    double r = cornerRadius;
    if (r > width / 2.0)
        r = width / 2.0;
    if (r > height / 2.0)
        r = height / 2.0;
    // Neighbouring lines share these point objects, so moving a corner moves both of its lines.
    // The modulo below leads the fourth line back to corner 0.
    GkSketchPoint* corners[4] = {AddOrSnapPoint(o), AddOrSnapPoint(a), AddOrSnapPoint(b), AddOrSnapPoint(d)};
    GkSketchCurve* lines[4];
    for (int k = 0; k < 4; ++k)
        lines[k] = new (this) GkSketchCurve(GK_SCT_LINE, GK_SKC_NORMAL, this);
    for (int k = 0; k < 4; ++k) {
        if (!lines[k])
            continue;
        lines[k]->AddSketchPoint(corners[k]);
        lines[k]->AddSketchPoint(corners[(k + 1) % 4]);
    }
    if (form == 2)
        for (int k = 0; k < 4; ++k)
            if (lines[k])
                lines[k]->ConvertToNurbs(nullptr);
    // The rounding is stored on the corner points; the lines still run from corner to corner.
    // Width 10, height 6 and radius 4 store 3, and a radius of zero or less stores nothing.
    if (r > 0.0)
        for (int k = 0; k < 4; ++k) {
            corners[k]->SetCornerRadius(r);
            corners[k]->SetCornerType(3);
        }
    return 1000;
}
