/*
 * Checks how the converter to kernel objects settles its tolerances and how it turns a 4 x 4
 * matrix into a placement, a mirror flag and a scale. The tolerance test compares both the stored
 * value and the logged line. The matrix test wraps plain arrays in the record the converter reads
 * and runs accepted and refused matrices through one converter. It then looks at the axes of a
 * rotation, at an empty record and at one that is too small.
 */
#include "QxKalyxSpxObject.h"
#include "test_QxStepSupport.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "spx.h"

#include <gtest/gtest.h>

#include <limits>

TEST(QxSpxObjectToKalyx, TolerancesAreStoredAndLogged)
{
    GkContext ctx{1000, 200, 200, 200};
    StepTestLogger logger;
    QxSpxObjectToKalyx converter(ctx, logger, nullptr);
    EXPECT_EQ(&converter.GetContext(), &ctx);
    EXPECT_EQ(&converter.GetLogger(), &logger);
    EXPECT_EQ(converter.Get3dTolerance(), 0.0);
    EXPECT_EQ(converter.GetCurrentVerticesReference().size(), 0u);

    // Zero asks for the default of 0.001. Other values below 1e-6, negative ones included, are
    // raised to 1e-6, and larger ones are kept. The log prints six significant digits, so
    // 123456789 appears as 1.23457e+08 while the stored value stays exact.
    struct Case {
        double given;
        double stored;
        char const* line;
    } const cases[] = {
        {0.0, 0.001, "0:Using 3D tolerance 0.001"},
        {1e-9, 1e-6, "0:Using 3D tolerance 1e-06"},
        {-5.0, 1e-6, "0:Using 3D tolerance 1e-06"},
        {0.0254, 0.0254, "0:Using 3D tolerance 0.0254"},
        {123456789.0, 123456789.0, "0:Using 3D tolerance 1.23457e+08"},
    };
    for (Case const& c : cases) {
        logger.lines.clear();
        EXPECT_EQ(converter.Set3DTolerance(c.given), 1000);
        EXPECT_EQ(converter.Get3dTolerance(), c.stored);
        // Stops the test before lines[0] is read from an empty list.
        ASSERT_EQ(logger.lines.size(), 1u);
        EXPECT_EQ(logger.lines[0], c.line);
    }
    logger.lines.clear();
    // The UV tolerance has neither a default nor a floor: 0 and 1e-9 are logged as given.
    EXPECT_EQ(converter.SetUVTolerance(0.0), 1000);
    EXPECT_EQ(converter.SetUVTolerance(1e-9), 1000);
    ASSERT_EQ(logger.lines.size(), 2u);
    EXPECT_EQ(logger.lines[0], "0:Using UV tolerance 0");
    EXPECT_EQ(logger.lines[1], "0:Using UV tolerance 1e-09");
}

namespace {

// A 4 x 4 matrix record over a plain array.
struct Matrix {
    explicit Matrix(double const (&values)[4][4])
    {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                cells[i][j] = values[i][j];
            // The row pointers refer to this object's own cells, so a copy would still point into
            // the source. The tests build each Matrix in place and keep it alive during the call.
            rows[i] = cells[i];
        }
        // The bounds are the last valid indices, so 3 means four rows or columns.
        record.last_row = 3;
        record.last_col = 3;
        record.rows = rows;
        record.kind = 0;
        record.band = 0;
    }
    double cells[4][4];
    double* rows[4];
    rmatrix record;
};

} // namespace

TEST(QxSpxObjectToKalyx, ConvertTransformationOfAMatrix)
{
    GkContext ctx{1000, 200, 200, 200};
    StepTestLogger logger;
    QxSpxObjectToKalyx converter(ctx, logger, nullptr);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // The upper left columns are the axes. Their common length divided by w is the scale: a w of 2
    // gives 1 / 2 = 0.5, and columns of length 3 give 3. Refused are unequal lengths, a zero
    // column, axes that are not perpendicular (X and Z of the sheared row have the dot product
    // 0.5), a projective last row and a w that is zero, tiny or not a number.
    struct Case {
        char const* what;
        double m[4][4];
        long status;
        bool mirrored;
        double scale;
    } const cases[] = {
        {"translation", {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}}, 1000, false, 1.0},
        {"w of 2 halves the scale", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}}, 1000, false, 0.5},
        {"uniform scale 3", {{0, -3, 0, 0}, {3, 0, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}}, 1000, false, 3.0},
        {"third column negated", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}, 1000, true, 1.0},
        {"sheared third column", {{1, 0, 0.5, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1001, false, 1.0},
        {"projective last row", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0.5, 0, 1}}, 1001, false, 1.0},
        {"w zero", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}, 1001, false, 1.0},
        {"w tiny", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1e-13}}, 1001, false, 1.0},
        {"w NaN", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, nan}}, 1001, false, 1.0},
        {"X column zero", {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1001, false, 1.0},
        {"Y scaled twice", {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1001, false, 1.0},
        {"Z scaled twice", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}, 1001, false, 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix matrix(c.m);
        GkAxis2Placement placement;
        // Starts as the opposite of the expected flag, so a call that never writes it is noticed.
        bool mirrored = !c.mirrored;
        GkVector3d scale(0, 0, 0);
        EXPECT_EQ(converter.ConvertTransformation(matrix.record, placement, mirrored, scale), c.status);
        if (c.status != 1000)
            continue;
        EXPECT_EQ(mirrored, c.mirrored);
        EXPECT_NEAR(scale.x, c.scale, 1e-14);
        EXPECT_NEAR(scale.y, c.scale, 1e-14);
        EXPECT_NEAR(scale.z, c.scale, 1e-14);
        GkVector3d origin = placement.GetOrigin();
        // The raw last column can serve as the expected origin because the one accepted row with a
        // w other than 1 has no translation.
        EXPECT_EQ(origin.x, c.m[0][3]);
        EXPECT_EQ(origin.y, c.m[1][3]);
        EXPECT_EQ(origin.z, c.m[2][3]);
        // The placement is right-handed even for a mirror.
        GkVector3d z = placement.GetXAxis() * placement.GetYAxis();
        EXPECT_NEAR((z - placement.GetZAxis()).Length(), 0.0, 1e-12);
    }

    // The rotation case: X maps to +y.
    Matrix rotation(cases[2].m);
    GkAxis2Placement placement;
    bool mirrored = true;
    GkVector3d scale;
    ASSERT_EQ(converter.ConvertTransformation(rotation.record, placement, mirrored, scale), 1000);
    EXPECT_NEAR((placement.GetXAxis() - GkVector3d(0, 1, 0)).Length(), 0.0, 1e-15);
    EXPECT_NEAR((placement.GetYAxis() - GkVector3d(-1, 0, 0)).Length(), 0.0, 1e-15);

    // No element array: the default placement.
    rmatrix empty{};
    // The placement is first moved and turned away from the default, so the checks below show that
    // the call resets it.
    placement.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1));
    EXPECT_EQ(converter.ConvertTransformation(empty, placement, mirrored, scale), 1000);
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(scale.x, 1.0);
    EXPECT_EQ(placement.GetOrigin().Length(), 0.0);
    EXPECT_EQ(placement.GetXAxis().x, 1.0);

    // A record smaller than 4 x 4 is refused rather than read past its end.
    Matrix small(cases[0].m);
    small.record.last_row = 2;
    EXPECT_EQ(converter.ConvertTransformation(small.record, placement, mirrored, scale), 1001);
}
