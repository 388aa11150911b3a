// The difficulty score of neutral curves and surfaces, by which the import
// picks the cheapest of several candidate curves of an edge.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"

namespace {

char const* const s_source = "QxSpxParasolidProcessor";

// 1 plus the scores of the nested objects, in order.
long my_OnePlus(std::initializer_list<QxSpxObject const*> nested, unsigned int& score)
{
    unsigned int total = 1;
    for (QxSpxObject const* object : nested) {
        unsigned int one = 0;
        PS_PASS_ON(EstimateDifficulty(object, one));
        total += one;
    }
    score = total;
    return 1000;
}

// Works with EstimateDifficulty by mutual recursion: a wrapping curve costs 1 plus what it wraps,
// down to curves of the default case, which cost 1. A composite of three such segments scores 1 +
// 3 = 4, and an empty composite scores 1.
long my_CurveScore(QxSpxCurve const& curve, unsigned int& score)
{
    switch (curve.GetMinorType()) {
    case 7: {
        QxSpxCompositeCurve const& composite = static_cast<QxSpxCompositeCurve const&>(curve);
        unsigned int total = 1;
        for (QxSpxCurve* const* segment = composite.Begin(); segment != composite.End(); ++segment) {
            unsigned int one = 0;
            PS_PASS_ON(EstimateDifficulty(*segment, one));
            total += one;
        }
        score = total;
        return 1000;
    }
    // A flat cost, with no look at the contents. It outweighs a composite of 98 default segments,
    // which scores 99.
    case 8:
        score = 100;
        return 1000;
    case 9:
        PS_PASS_ON(my_OnePlus({static_cast<QxSpxReparameterizedCurve const&>(curve).GetBaseCurve()}, score));
        return 1000;
    case 10: {
        QxSpxCurveOnSurface const& on = static_cast<QxSpxCurveOnSurface const&>(curve);
        PS_PASS_ON(my_OnePlus({on.GetCurve(), on.GetSurface()}, score));
        return 1000;
    }
    case 11:
        PS_PASS_ON(my_OnePlus({static_cast<QxSpx3DTrimmedCurve const&>(curve).GetBaseCurve()}, score));
        return 1000;
    // Both surfaces count: two default surfaces give 1 + 1 + 1 = 3, while an offset of a default
    // surface on one side raises it to 4.
    case 12: {
        QxSpxIntersectionCurve const& meet = static_cast<QxSpxIntersectionCurve const&>(curve);
        PS_PASS_ON(my_OnePlus({meet.GetSurface(0), meet.GetSurface(1)}, score));
        return 1000;
    }
    default:
        score = 1;
        return 1000;
    }
}

long my_SurfaceScore(QxSpxSurface const& surface, unsigned int& score)
{
    switch (surface.GetMinorType()) {
    case 8:
        PS_PASS_ON(my_OnePlus({static_cast<QxSpxTabulatedCylinder const&>(surface).GetDirectrix()}, score));
        return 1000;
    case 11: {
        QxSpxBlendSurface const& blend = static_cast<QxSpxBlendSurface const&>(surface);
        // The supports are scored through the overload for blend supports, so they cannot go into
        // the object list of my_OnePlus. Two default surfaces and a default spine give 1 + 1 + 1 +
        // 1 = 4.
        unsigned int left = 0, right = 0, spine = 0;
        PS_PASS_ON(EstimateDifficulty(blend.GetLeftSupport(), left));
        PS_PASS_ON(EstimateDifficulty(blend.GetRightSupport(), right));
        PS_PASS_ON(EstimateDifficulty(blend.GetSpine(), spine));
        score = 1 + left + right + spine;
        return 1000;
    }
    case 13:
        PS_PASS_ON(my_OnePlus({static_cast<QxSpxOffsetSurface const&>(surface).GetBaseSurface()}, score));
        return 1000;
    case 14:
        PS_PASS_ON(my_OnePlus({static_cast<QxSpxInvertedSurface const&>(surface).GetBaseSurface()}, score));
        return 1000;
    case 16:
        PS_PASS_ON(my_OnePlus({static_cast<QxSpxReparameterizedSurface const&>(surface).GetBaseSurface()}, score));
        return 1000;
    case 18:
        PS_PASS_ON(
            my_OnePlus({static_cast<QxSpxIgnoreParameterizationSurface const&>(surface).GetBaseSurface()}, score));
        return 1000;
    default:
        score = 1;
        return 1000;
    }
}

} // namespace

long EstimateDifficulty(QxSpxObject const* object, unsigned int& score)
{
    if (object == nullptr)
        PS_FAIL(1001);
    switch (object->GetMajorType()) {
    case 1:
    case 2:
        score = 0;
        return 1000;
    case 4:
        PS_PASS_ON(my_CurveScore(static_cast<QxSpxCurve const&>(*object), score));
        return 1000;
    case 5:
        PS_PASS_ON(my_SurfaceScore(static_cast<QxSpxSurface const&>(*object), score));
        return 1000;
    // An unknown kind is no failure but gets a very high score, so a comparison of candidates can
    // still go on and will hardly prefer it.
    default:
        score = 10000;
        return 1000;
    }
}

// The support itself adds nothing: the score is that of the surface or curve it holds. Unlike an
// unknown object kind, an unknown support type fails, because there is no known member to score.
long EstimateDifficulty(QxSpxBlendSupportBase const* support, unsigned int& score)
{
    if (support == nullptr)
        PS_FAIL(1001);
    switch (support->GetType()) {
    case 0:
        PS_PASS_ON(EstimateDifficulty(static_cast<QxSpxBlendSupportSurface const*>(support)->GetSurface(), score));
        return 1000;
    case 1:
        PS_PASS_ON(EstimateDifficulty(static_cast<QxSpxBlendSupportCurve const*>(support)->GetCurve(), score));
        return 1000;
    default:
        PS_FAIL(1001);
    }
}
