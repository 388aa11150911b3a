// The SAT read and write entry points over files: the C forms, the arrays of
// outside-library records and the vector forms.

#include "sat/SatTestSupport.h"
#include "support/SatTranslation.h"
#include "support/TemporaryDirectoryTest.h"

namespace {

using neutral_test::P;

class SatEntryPoints : public qxtest::InTemporaryDirectory {
protected:
    SatEntryPoints() : InTemporaryDirectory("sat_entry", "QxSpxSat.msg") {}

    // Parses the written file with the test support reader instead of the entry point under test,
    // so header fields and record numbers can be checked directly. A failed ASSERT in here returns
    // from this helper only; the calling test carries on.
    void Image(std::string const& name, QxSatFile& file)
    {
        ASSERT_EQ(1000, sattest::ReadText(Read(name), file)) << Read(name);
    }
};

// The outputs of the C read form, each set to a value no read gives.
struct Outputs {
    int Read(char const* name)
    {
        return QxSpxSatRead(name, caller(), &tolerance, &pointCount, &points, &curveCount, &curves, &surfaceCount,
                            &surfaces);
    }
    QxSpxStack caller;
    // The -1 start values tell an output that was never set from one set to an empty result, which
    // is 0.
    double tolerance = -1;
    long pointCount = -1, curveCount = -1, surfaceCount = -1;
    point* points = nullptr;
    curve** curves = nullptr;
    surface** surfaces = nullptr;
};

// The straight NURBS curve from a to b over [0, 1] on the workspace.
curve* Line(stacks* workspace, point const& a, point const& b)
{
    curve* c = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a pointer.
    EXPECT_EQ(1000, MakeRawCurve(workspace, c));
    // Degree 1 with upper pole index 1 needs 1 + 1 + 2 = 4 knots. Doubling each end knot makes the
    // curve start at a and end at b, and equal weights keep the parameter even along the line.
    double knots[4] = {0, 0, 1, 1};
    double weights[2] = {1, 1};
    point poles[2] = {a, b};
    double const range[2] = {0, 1};
    EXPECT_EQ(0, N_igs126(1, 1, knots, weights, poles, range, c, workspace));
    return c;
}

TEST_F(SatEntryPoints, CFormWithoutObjectsWritesAnEmptyFileAndNoLog)
{
    Made("empty.sat");
    ASSERT_EQ(0, QxSpxSatWrite("empty.sat", 1e-6, 0, nullptr, 0, nullptr, 0, nullptr));
    QxSatFile file;
    Image("empty.sat", file);
    EXPECT_EQ(0, file.GetHeader().m_recordCount);
    EXPECT_EQ(0, file.GetHeader().m_bodyCount);
    EXPECT_FALSE(Exists("QxSpxSat.msg"));
}

TEST_F(SatEntryPoints, CFormCurvesAreFreeRecordsThatNoBodyReadFinds)
{
    Made("curves.sat");
    QxSpxStack workspace;
    curve* curves[1] = {Line(workspace(), P(0, 0, 0), P(1, 1, 1))};
    point points[1] = {P(4, 5, 6)};
    ASSERT_EQ(0, QxSpxSatWrite("curves.sat", 1e-6, 1, points, 1, curves, 0, nullptr));
    QxSatFile file;
    Image("curves.sat", file);
    EXPECT_EQ(0, file.GetHeader().m_bodyCount);
    // The point takes record 0 and the curve record 1, with no body above either.
    ASSERT_NE(nullptr, QxSatEntityPoint::Get(file, 0));
    ASSERT_NE(nullptr, QxSatEntityIntcurve::Get(file, 1));

    Outputs out;
    ASSERT_EQ(0, out.Read("curves.sat"));
    // The read succeeds and sets the counts to 0 in place of -1: it delivers nothing for records
    // that hang on no body, yet still passes on the tolerance the file was written with.
    EXPECT_EQ(0, out.pointCount);
    EXPECT_EQ(0, out.curveCount);
    EXPECT_EQ(0, out.surfaceCount);
    EXPECT_EQ(1e-6, out.tolerance);
    EXPECT_TRUE(Exists("QxSpxSat.msg"));
}

TEST_F(SatEntryPoints, FailedReadLeavesTheOutputsAlone)
{
    Outputs out;
    // The C form answers 1 for this failure and 0 for success, unlike the C++ forms, which answer
    // 1000 for success.
    EXPECT_EQ(1, out.Read("absent.sat"));
    EXPECT_EQ(-1, out.tolerance);
    EXPECT_EQ(-1, out.pointCount);
    EXPECT_EQ(-1, out.curveCount);
    EXPECT_EQ(-1, out.surfaceCount);
}

TEST_F(SatEntryPoints, ReadWithoutAWorkspaceIsRefused)
{
    QxImportOptions options;
    sattr::Delivered none;
    EXPECT_EQ(1007, QxSpxSatRead("absent.sat", nullptr, options, none.tolerance, none.points, none.curves,
                                 none.surfaces, none.trimmed, none.breps, nullptr));
}

TEST_F(SatEntryPoints, FourVectorsGetFacesFiveVectorsGetBreps)
{
    Made("cube.sat");
    QxStdAutoPtr<QxSpxBrep> cube(sattr::NewCube(1.0));
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> trimmed;
    QxStdVector<QxSpxBrep*> breps;
    breps.push_back(cube.get());
    ASSERT_EQ(1000, QxFOIsOkay(breps));
    QxExportOptions write;
    ASSERT_EQ(1000, QxSpxSatWrite("cube.sat", 1e-6, write, points, curves, surfaces, trimmed, breps, nullptr));

    QxImportOptions options;
    {
        sattr::Delivered four;
        ASSERT_EQ(1000, QxSpxSatRead("cube.sat", four.workspace(), options, four.tolerance, four.points, four.curves,
                                     four.surfaces, four.trimmed, nullptr));
        // Without a vector for B-reps the cube arrives as one trimmed surface for each of its 6
        // faces.
        EXPECT_EQ(6u, four.trimmed.size());
        EXPECT_EQ(0u, four.breps.size());
    }
    {
        sattr::Delivered five;
        ASSERT_EQ(1000, QxSpxSatRead("cube.sat", five.workspace(), options, five.tolerance, five.points, five.curves,
                                     five.surfaces, five.trimmed, five.breps, nullptr));
        EXPECT_EQ(0u, five.trimmed.size());
        ASSERT_EQ(1u, five.breps.size());
        // Counts gives faces, edges and vertices in that order; the trimmed vector stays empty, so
        // no face is delivered twice.
        EXPECT_EQ((std::vector<unsigned int>{6, 12, 8}), sattr::Counts(five.breps[0]));
    }
}

} // namespace
