// The difficulty score of candidate edge curves: one per nested definition,
// 100 for an offset curve, 10000 for what is no geometry.

#include "QxSpxParasolidProcessor.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the returned plane, so the tests hold it in an auto pointer. The normal points
// along z, which makes planes of different z parallel.
QxSpxPlane* Plane(double z)
{
    QxSpxPlane* plane = new QxSpxPlane();
    EXPECT_EQ(plane->SetPlane(QxMakeVector(0, 0, z), QxMakeVector(0, 0, 1)), 1000);
    return plane;
}

unsigned int Score(QxSpxObject const* object)
{
    // 77 is none of the expected scores, so a call that returns 1000 without setting score still
    // fails the comparison.
    unsigned int score = 77;
    EXPECT_EQ(EstimateDifficulty(object, score), 1000);
    return score;
}

} // namespace

TEST(ParasolidDifficulty, NestedDefinitionsAddUp)
{
    QxSpxStraight line(0, 0, 0, 1, 0, 0);
    QxStdAutoPtr<QxSpxPlane> plane(Plane(0));
    QxSpxPoint p(1, 2, 3);
    EXPECT_EQ(Score(&line), 1u);
    EXPECT_EQ(Score(plane.get()), 1u);
    EXPECT_EQ(Score(&p), 0u);

    QxSpxCurveOnSurface onPlane;
    QxSpxStraight uv(0, 0, 0, 1, 1, 0);
    ASSERT_EQ(onPlane.SetCurveAndSurface(&uv, plane.get()), 1000);
    // One for the curve on surface itself, one for the straight and one for the plane.
    EXPECT_EQ(Score(&onPlane), 3u);

    QxStdAutoPtr<QxSpxPlane> other(Plane(1));
    QxStdVector<point> chart;
    chart.push_back(QxMakeVector(0, 0, 0));
    chart.push_back(QxMakeVector(1, 0, 0));
    QxFOIsOkay(chart);
    QxSpxIntersectionCurve planes;
    ASSERT_EQ(planes.SetSurfaces(plane.get(), other.get(), chart), 1000);
    EXPECT_EQ(Score(&planes), 3u);
    QxStdAutoPtr<QxSpxSurface> inverted;
    ASSERT_EQ(QxSpxInvertedSurface::MakeInvertedSurface(other.get(), inverted), 1000);
    QxSpxIntersectionCurve withInverted;
    ASSERT_EQ(withInverted.SetSurfaces(plane.get(), inverted.get(), chart), 1000);
    // The inverted surface counts one on top of the plane inside it: 1 + 1 + 2 = 4, against 3 for
    // two bare planes.
    EXPECT_EQ(Score(&withInverted), 4u);

    QxSpxCompositeCurve three;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(three.AddCurve(new QxSpxStraight(i, 0, 0, i + 1, 0, 0)), 1000);
    EXPECT_EQ(Score(&three), 4u);

    QxSpxOffsetCurve offset;
    ASSERT_EQ(offset.Create(&three, QxSpxOffsetConstant, nullptr, 0, false, 1, 0, 1, 1, 0, 0, 1, 0, 3), 1000);
    // The offset curve scores a flat 100; the 4 of the composite curve it is built on is not
    // added.
    EXPECT_EQ(Score(&offset), 100u);
    EXPECT_LT(Score(&onPlane), Score(&offset));

    QxSpxAssemblyInstance instance(new QxSpxAssembly());
    // An object that is no geometry still gives status 1000, which Score expects; the null pointer
    // below gives 1001.
    EXPECT_EQ(Score(&instance), 10000u);
    unsigned int score = 0;
    EXPECT_EQ(EstimateDifficulty(static_cast<QxSpxObject const*>(nullptr), score), 1001);
}

TEST(ParasolidDifficulty, SupportsScoreAsTheirGeometry)
{
    QxStdAutoPtr<QxSpxSurface> plane(Plane(0));
    QxSpxBlendSupportSurface support(plane);
    unsigned int score = 0;
    ASSERT_EQ(EstimateDifficulty(&support, score), 1000);
    // The support surface adds nothing of its own, unlike the inverted surface, so the 1 comes
    // from the plane.
    EXPECT_EQ(score, 1u);
}
