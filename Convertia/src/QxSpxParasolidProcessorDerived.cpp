// Swept, spun and offset surfaces and intersection, SP and trimmed curves,
// each an exact neutral object over the geometry it is defined from.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"

#include <new>

namespace {

// Builds geometry that is defined through other geometry: the methods read pointers and numbers
// from a node, have the parts converted by ProcessSurface and ProcessCurve, and wrap them in a new
// object. Those two come back here for nested definitions, so a chain of any depth is followed by
// recursion. The parts arrive with their own sense applied, except where a call hands back a
// separate flag for it. The sense of the node being built is left to the dispatching caller.
char const* const s_source = "QxSpxParasolidProcessor";

double const s_fullTurn = 6.283185307179586;

// The two surfaces of an intersection or a blend.
long my_TwoSurfaces(QxParasolidData const& node, unsigned int& first, unsigned int& second)
{
    QxStdVector<unsigned int> surfaces;
    PS_PASS_ON(node.GetPointerIndexVector(QxStdString("surface"), surfaces));
    // The indices themselves are not tested here: a 0 or an absent node fails later in
    // ProcessSurface.
    if (surfaces.size() != 2)
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    first = surfaces[0];
    second = surfaces[1];
    return 1000;
}

} // namespace

long QxSpxParasolidProcessor::ProcessSweptSurface(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    unsigned int sectionIndex = 0;
    PS_PASS_ON(QxPsReadPointer(node, "section", sectionIndex));
    QxStdAutoPtr<QxSpxCurve> section;
    bool forward = true;
    PS_PASS_ON(ProcessCurve(sectionIndex, section, forward));
    point sweep;
    PS_PASS_ON(QxPsReadVector(node, "sweep", sweep));
    QxStdAutoPtr<QxSpxTabulatedCylinder> cylinder(new QxSpxTabulatedCylinder());
    if (cylinder.get() == nullptr)
        PS_FAIL(1002);
    // The section stays with its holder here, as it is still asked for its range below.
    PS_PASS_ON(cylinder->CreateInfinite(section.get(), sweep));
    result.reset(cylinder.release());
    double t0 = 0, t1 = 0;
    PS_PASS_ON(section->GetParameterRange(t0, t1));
    // Written as a negation so that a NaN in the range fails too, along with an empty or reversed
    // range, before the division.
    if (!(t1 > t0))
        PS_FAIL(1001);
    // Maps the section's range onto 0 to 1. With t0 = 2 and t1 = 6 the scale is 0.25 and the shift
    // -0.5, so 2 goes to 0 and 6 to 1. The factors 1.0 and 0.0 leave the other parameter as it is.
    double scale = 1.0 / (t1 - t0);
    PS_PASS_ON(QxSpxReparameterizedSurface::ReparameterizeSurface(result, scale, -t0 * scale, 1.0, 0.0));
    // A conic section comes back already turned to its sense; the sense is
    // applied once, so the surface is not inverted for it again.
    (void)forward;
    return 1000;
}

long QxSpxParasolidProcessor::ProcessSpunSurface(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result)
{
    unsigned int profileIndex = 0;
    PS_PASS_ON(QxPsReadPointer(node, "profile", profileIndex));
    bool startKnown = false, startPoint = false, endKnown = false, endPoint = false;
    point start, end;
    double startParameter = 0, endParameter = 0;
    PS_PASS_ON(GetEnd(node, QxStdString("start"), QxStdString("start_param"), startKnown, startPoint, start,
                      startParameter));
    PS_PASS_ON(GetEnd(node, QxStdString("end"), QxStdString("end_param"), endKnown, endPoint, end, endParameter));
    point base, axis;
    PS_PASS_ON(QxPsReadVector(node, "base", base));
    PS_PASS_ON(QxPsReadVector(node, "axis", axis));
    QxParasolidData const* profile = NodeOf(profileIndex);
    if (profile == nullptr)
        PS_FAIL(1001);
    // A line takes a path of its own, because ProcessCurve without ends has no case for type 30.
    // It is given by point and direction, and the ends read above play no part.
    if (profile->GetType() == 30) {
        point p, d;
        PS_PASS_ON(QxPsReadVector(*profile, "pvec", p));
        PS_PASS_ON(QxPsReadVector(*profile, "direction", d));
        QxStdAutoPtr<QxSpxRevolvedLineSurface> revolved(new QxSpxRevolvedLineSurface());
        if (revolved.get() == nullptr)
            PS_FAIL(1002);
        PS_PASS_ON(revolved->Create(base, axis, p, d, 0.0, s_fullTurn, 0.0, 0.0));
        result.reset(revolved.release());
        return 1000;
    }
    QxStdAutoPtr<QxSpxCurve> curve;
    // The profile is cut only when both ends are known; with just one of them it is taken whole,
    // as with none.
    if (startKnown && endKnown)
        PS_PASS_ON(ProcessCurve(profileIndex, startPoint, start, startParameter, endPoint, end, endParameter, curve));
    else
        PS_PASS_ON(ProcessCurve(profileIndex, curve));
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> spun(new QxSpxSurfaceOfRevolution());
    if (spun.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(spun->Create(base, axis, curve.get(), 0.0, s_fullTurn));
    result.reset(spun.release());
    return 1000;
}

// The extend request is passed down, so it reaches through a chain of offsets to the surface at
// the bottom. The underlying surface comes back turned to its own sense, and the distance is
// handed on with the sign it has in the node.
long QxSpxParasolidProcessor::ProcessOffsetSurface(QxParasolidData const& node, bool extend,
                                                   QxStdAutoPtr<QxSpxSurface>& result)
{
    unsigned int surfaceIndex = 0;
    PS_PASS_ON(QxPsReadPointer(node, "surface", surfaceIndex));
    QxStdAutoPtr<QxSpxSurface> underlying;
    PS_PASS_ON(ProcessSurface(surfaceIndex, extend, underlying));
    double offset = 0;
    PS_PASS_ON(node.GetDouble(QxStdString("offset"), offset));
    QxStdAutoPtr<QxSpxOffsetSurface> made(new QxSpxOffsetSurface());
    if (made.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(made->Create(underlying.get(), offset));
    result.reset(made.release());
    return 1000;
}

// Appends in the order of the node and does not clear the list, so callers start with an empty
// one.
long QxSpxParasolidProcessor::ProcessChart(QxParasolidData const& node, QxStdVector<point>& chart)
{
    QxParasolidData const* holder = nullptr;
    PS_PASS_ON(FollowPointer(node, "chart", holder));
    QxStdVector<QxPsVector> positions;
    PS_PASS_ON(holder->GetIntersectionPointVector(QxStdString("hvec"), positions));
    for (std::uint32_t i = 0; i < positions.size(); ++i) {
        chart.push_back(QxConvertPoint(positions[i]));
        PS_PASS_ON(QxFOIsOkay(chart));
    }
    return 1000;
}

long QxSpxParasolidProcessor::ProcessIntersectionCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result)
{
    unsigned int first = 0, second = 0;
    PS_PASS_ON(my_TwoSurfaces(node, first, second));
    QxStdAutoPtr<QxSpxSurface> a, b;
    // The node of the curve is still marked as in progress while the surfaces are converted, so a
    // surface defined through this same curve fails instead of recursing without end.
    PS_PASS_ON(ProcessSurface(first, a));
    PS_PASS_ON(ProcessSurface(second, b));
    QxStdVector<point> chart;
    PS_PASS_ON(ProcessChart(node, chart));
    QxStdAutoPtr<QxSpxIntersectionCurve> made(new QxSpxIntersectionCurve());
    if (made.get() == nullptr)
        PS_FAIL(1002);
    // The curve owns both surfaces from the call on, whatever it answers.
    PS_PASS_ON(made->AssumeSurfaces(a.release(), b.release(), chart));
    result.reset(made.release());
    return 1000;
}

long QxSpxParasolidProcessor::ProcessSPCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result)
{
    unsigned int surfaceIndex = 0, curveIndex = 0;
    PS_PASS_ON(QxPsReadPointer(node, "surface", surfaceIndex));
    QxStdAutoPtr<QxSpxSurface> surface;
    // Asks for the surface in its extended form. ProcessSurface passes the request on for types 60
    // and 124 and ignores it for the others.
    PS_PASS_ON(ProcessSurface(surfaceIndex, true, surface));
    PS_PASS_ON(QxPsReadPointer(node, "b_curve", curveIndex));
    QxStdAutoPtr<QxSpxCurve> uv;
    PS_PASS_ON(ProcessCurve(curveIndex, uv));
    QxStdAutoPtr<QxSpxCurve> made;
    PS_PASS_ON(QxSpxCurveOnSurface::CreateByAssuming(surface, uv, made));
    result.reset(made.release());
    return 1000;
}

long QxSpxParasolidProcessor::ProcessTrimmedCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result)
{
    unsigned int basis = 0;
    PS_PASS_ON(QxPsReadPointer(node, "basis_curve", basis));
    point first, second;
    PS_PASS_ON(QxPsReadVector(node, "point_1", first));
    PS_PASS_ON(QxPsReadVector(node, "point_2", second));
    // The cut goes by the two points; the zeros merely fill the parameter slots. Giving both ends
    // also lets the basis be a line, which converts only between two points. The basis gets its
    // own sense in this call, the trimmed node's sense is left to the caller.
    PS_PASS_ON(ProcessCurve(basis, true, first, 0.0, true, second, 0.0, result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessBlendSupport(unsigned int index, char blendType,
                                                  QxStdAutoPtr<QxSpxBlendSupportBase>& result)
{
    QxStdAutoPtr<QxSpxSurface> surface;
    PS_PASS_ON(ProcessSurface(index, surface));
    // Only 'E' makes a difference here; other blend types are treated alike.
    PS_PASS_ON(QxSpxBlendSurface::MakeParasolidSupport(surface, blendType == 'E', result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessBlendedEdge(unsigned int index, QxParasolidData const& node,
                                                 QxStdAutoPtr<QxSpxSurface>& result)
{
    unsigned int first = 0, second = 0;
    PS_PASS_ON(my_TwoSurfaces(node, first, second));
    char type = 0;
    PS_PASS_ON(node.GetChar(QxStdString("blend_type"), type));
    QxStdAutoPtr<QxSpxBlendSupportBase> left, right;
    PS_PASS_ON(ProcessBlendSupport(first, type, left));
    PS_PASS_ON(ProcessBlendSupport(second, type, right));
    unsigned int spineIndex = 0;
    PS_PASS_ON(QxPsReadPointer(node, "spine", spineIndex));
    QxParasolidData const* spineNode = NodeOf(spineIndex);
    if (spineNode == nullptr)
        PS_FAIL(1001);
    QxStdAutoPtr<QxSpxCurve> spine;
    bool infinite = false, sensePlus = true;
    // ProcessCurve without ends does not take a line, so it is built here from p to p + d and
    // flagged as infinite. With p = (1, 2, 3) and d = (0, 0, 1) the second point is (1, 2, 4). Its
    // sense must be read here as well, since the dispatching method that reports it is bypassed.
    if (spineNode->GetType() == 30) {
        point p, d;
        PS_PASS_ON(QxPsReadVector(*spineNode, "pvec", p));
        PS_PASS_ON(QxPsReadVector(*spineNode, "direction", d));
        spine.reset(new QxSpxStraight(p, QxMakeVector(p.x + d.x, p.y + d.y, p.z + d.z)));
        if (spine.get() == nullptr)
            PS_FAIL(1002);
        infinite = true;
        char sense = '+';
        PS_PASS_ON(spineNode->GetChar(QxStdString("sense"), sense));
        sensePlus = sense == '+';
    } else {
        PS_PASS_ON(ProcessCurve(spineIndex, spine, sensePlus));
        // A conic spine comes back already turned to its sense: the blend is
        // not told to reverse it again.
        if (spineNode->GetType() == 31 || spineNode->GetType() == 32)
            sensePlus = true;
    }
    QxStdVector<double> range;
    PS_PASS_ON(node.GetDoubleVector(QxStdString("range"), range));
    if (range.size() != 2)
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    double r1 = range[0], r2 = range[1];
    // Each value depends on its own support alone: a range of 3 and 3, with DoubleInvertedOffset
    // true for the first support only, becomes -3 and 3.
    if (DoubleInvertedOffset(first))
        r1 = -r1;
    if (DoubleInvertedOffset(second))
        r2 = -r2;
    QxStdAutoPtr<QxSpxBlendSurface> blend(new QxSpxBlendSurface());
    if (blend.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(blend->Create(left, right, spine.get(), infinite, !sensePlus, r1, r2, 0.0));
    QxSpxInternalSurfaceNumberProperty* number = new (std::nothrow) QxSpxInternalSurfaceNumberProperty();
    if (number == nullptr)
        PS_FAIL(1002);
    // Attached before the number is set, so that a failure there leaves no loose pointer in this
    // method. The number is the node index of the blend.
    blend->AddAttribute(number);
    PS_PASS_ON(number->SetInternalSurfaceNumber(static_cast<long>(index)));
    result.reset(blend.release());
    return 1000;
}

// Takes the place of ProcessIntersectionCurve when one of the surfaces is a bound, which
// ProcessSurface has no case for. The curve is built in layers: a line laid on the blend surface,
// that curve with the positions of the chart, and the piece of it between start and end.
long QxSpxParasolidProcessor::ProcessBlendBound(QxParasolidData const&, unsigned int bound, point start, point end,
                                                QxStdVector<point> const& chart, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxParasolidData const* node = NodeOf(bound);
    if (node == nullptr)
        PS_FAIL(1001);
    unsigned int blendIndex = 0;
    PS_PASS_ON(QxPsReadPointer(*node, "blend", blendIndex));
    QxStdAutoPtr<QxSpxSurface> blend;
    PS_PASS_ON(ProcessSurface(blendIndex, blend));
    QxStdAutoPtr<QxSpxCurveOnSurface> onBlend(new QxSpxCurveOnSurface());
    QxSpxCurve* line = new QxSpxStraight(0, 0, 0, 1, 0, 0);
    // The line is a raw pointer until AssumeCurveAndSurface takes it, so this branch deletes it by
    // hand; deleting null does nothing.
    if (onBlend.get() == nullptr || line == nullptr) {
        delete line;
        PS_FAIL(1002);
    }
    onBlend->AssumeCurveAndSurface(line, blend.release());
    if (chart.size() == 0)
        PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
    QxStdAutoPtr<QxSpxChartedCurve> charted(new QxSpxChartedCurve());
    if (charted.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(charted->SetBaseCurve(onBlend.get(), chart));
    QxStdAutoPtr<QxSpx3DTrimmedCurve> trimmed(new QxSpx3DTrimmedCurve());
    if (trimmed.get() == nullptr)
        PS_FAIL(1002);
    PS_PASS_ON(trimmed->SetBaseCurve(charted.get(), start, end));
    result.reset(trimmed.release());
    return 1000;
}
