// Reading a contour stack and skinning its layers into one closed shell.

#include "GkPolyContour.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

class ContourFile : public ::testing::Test {
protected:
    ContourFile() : ctx{1000, 200, 200, 200} { NewContour(); }
    ~ContourFile() override
    {
        delete contour;
        std::remove(path.c_str());
    }

    void NewContour()
    {
        delete contour;
        contour = new (ctx) GkPolyContour(1e-6, 50, 50, 30, 30, 30, 30, 30);
    }

    long Read(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        return contour->ReadFromContourFile(ctx, path.c_str());
    }

    unsigned long Faces() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        contour->GetPolyFaces(faces);
        return faces.GetSize();
    }

    unsigned long Vertices() const
    {
        GkTA<GkPolyVertex*> vertices(ctx);
        contour->GetPolyVertices(vertices);
        return vertices.GetSize();
    }

    // Closed and consistently oriented: every edge has one partner, which
    // runs back between the same two vertices.
    bool ClosedAndOriented() const
    {
        GkTA<GkPolyEdge*> edges(ctx);
        contour->GetPolyEdges(edges);
        if (!edges.GetSize())
            return false;
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            GkPolyEdge* r = e->GetRadial();
            if (!r || r->GetRadial() != e || r->GetStartVertex() != e->GetEndVertex() ||
                r->GetEndVertex() != e->GetStartVertex())
                return false;
        }
        return true;
    }

    // The enclosed volume by the divergence theorem over the faces.
    double Volume() const
    {
        GkTA<GkPolyFace*> faces(ctx);
        contour->GetPolyFaces(faces);
        double sum = 0.0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkTA<GkPolyEdge*> edges(ctx);
            faces[f]->GetPolyEdges(edges);
            const GkVector3d p0 = edges[0]->GetStartPoint();
            for (unsigned long k = 1; k + 1 < edges.GetSize(); ++k)
                sum += p0.Dot(edges[k]->GetStartPoint() * edges[k + 1]->GetStartPoint()) / 6.0;
        }
        return sum;
    }

    GkContext ctx;
    GkPolyContour* contour = nullptr;
    // One file per process: the test runner starts shards of this program side by side.
    std::string path = ::testing::TempDir() + "contour_file_test_" + std::to_string(getpid()) + ".txt";
};

std::string Square(double z, double side = 1.0)
{
    std::ostringstream out;
    out << "4\n";
    const double corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    for (const auto& c : corners)
        out << c[0] << "," << c[1] << "," << z << ",\n";
    return out.str();
}

// A stack of unit squares at z = 0, 1, ..., tied corner to corner at (0, 0).
std::string SquareStack(int layers, int announced)
{
    std::ostringstream out;
    out << "contour stack\nunits mm\n" << announced << "\n0,0,1,\n";
    for (int L = 0; L < layers; ++L) {
        out << L << ".0\n1\n" << Square(L);
        if (L > 0)
            out << "1\n2\n0,0," << L << ",\n0,0," << L - 1 << ",\n";
    }
    return out.str();
}

TEST_F(ContourFile, TwoSquaresMakeAClosedBoxOfTenFaces)
{
    ASSERT_EQ(1000, Read(SquareStack(2, 2)));
    EXPECT_EQ(1, contour->GetBuildingUpwards());
    EXPECT_DOUBLE_EQ(1.0, contour->GetStackingVector().z);
    EXPECT_EQ(8u, Vertices());
    EXPECT_EQ(10u, Faces()); // a band of 8 triangles and two caps
    EXPECT_TRUE(ClosedAndOriented());
    EXPECT_NEAR(1.0, std::fabs(Volume()), 1e-12);
}

TEST_F(ContourFile, OnlyTwentySevenLayersAreSkinned)
{
    ASSERT_EQ(1000, Read(SquareStack(30, 40)));
    EXPECT_EQ(27u * 4, Vertices());
    EXPECT_EQ(26u * 8 + 2, Faces());
    EXPECT_TRUE(ClosedAndOriented());
    EXPECT_NEAR(26.0, std::fabs(Volume()), 1e-9);
}

TEST_F(ContourFile, PointsCloserThanTheMergingDistanceAreDropped)
{
    // Layer 1 lies straight above layer 0: the distance is 0.001.
    struct Case {
        const char* points; // the five points of the bottom loop
        unsigned long vertices;
    } cases[] = {
        {"0,0,0,\n0.0009,0,0,\n1,0,0,\n1,1,0,\n0,1,0,\n", 8}, // repeats the previous point
        {"0,0,0,\n0.0011,0,0,\n1,0,0,\n1,1,0,\n0,1,0,\n", 9}, // a point of its own
        {"0,0,0,\n1,0,0,\n1,1,0,\n0,1,0,\n0,0.0009,0,\n", 8}, // the last point repeats the first
    };
    for (const Case& c : cases) {
        NewContour();
        std::ostringstream out;
        out << "a\nb\n2\n0,0,1,\n0.0\n1\n5\n" << c.points << "1.0\n1\n" << Square(1) << "1\n2\n0,0,1,\n0,0,0,\n";
        ASSERT_EQ(1000, Read(out.str())) << c.points;
        EXPECT_EQ(c.vertices, Vertices()) << c.points;
    }
}

TEST_F(ContourFile, ALoopBranchingIntoTwoIsSplitAlongItsChord)
{
    // A 4 by 1 rectangle below, two squares above; the left square's tie
    // line meets the rectangle twice, at the ends of the chord x = 2.
    const std::string text = "branch\n-\n2\n0,0,1,\n"
                             "0.0\n1\n6\n0,0,0,\n2,0,0,\n4,0,0,\n4,1,0,\n2,1,0,\n0,1,0,\n"
                             "1.0\n2\n"
                             "4\n0,0,1,\n1.5,0,1,\n1.5,1,1,\n0,1,1,\n1\n3\n1.5,0,1,\n2,0,0,\n2,1,0,\n"
                             "4\n2.5,0,1,\n4,0,1,\n4,1,1,\n2.5,1,1,\n1\n2\n4,0,1,\n4,0,0,\n";
    ASSERT_EQ(1000, Read(text));
    EXPECT_EQ(14u, Vertices());
    EXPECT_EQ(8u + 8u + 3u, Faces()); // two bands, the rectangle and two squares
    EXPECT_TRUE(ClosedAndOriented());
    EXPECT_EQ(1000, contour->ValidatePointers());
}

TEST_F(ContourFile, ALoopOverAnInnerAndOuterPairIsSkinnedThroughABridge)
{
    // An annulus below (outer square 0..4, inner square 1..3), one square
    // above; the tie line runs from the square to both loops below.
    const std::string text = "ring\n-\n2\n0,0,1,\n"
                             "0.0\n2\n4\n0,0,0,\n4,0,0,\n4,4,0,\n0,4,0,\n4\n1,1,0,\n3,1,0,\n3,3,0,\n1,3,0,\n"
                             "1.0\n1\n4\n0,0,1,\n4,0,1,\n4,4,1,\n0,4,1,\n1\n3\n0,0,1,\n0,0,0,\n1,1,0,\n";
    ASSERT_EQ(1000, Read(text));
    EXPECT_EQ(12u, Vertices());
    // The band runs once round the square above and once round the keyhole
    // loop below (5 + 5 slots); caps on the square and on both loops below.
    EXPECT_EQ(4u + 10u + 3u, Faces());
    EXPECT_TRUE(ClosedAndOriented());
    EXPECT_EQ(1000, contour->ValidatePointers());
}

TEST_F(ContourFile, BadFilesBuildNothing)
{
    ReportCapture capture;
    EXPECT_EQ(1007, contour->ReadFromContourFile(ctx, (path + ".missing").c_str()));
    EXPECT_EQ(1007, contour->ReadFromContourFile(ctx, nullptr));
    const std::string whole = SquareStack(2, 2);
    struct Case {
        std::string text;
        long status;
    } cases[] = {
        {whole.substr(0, whole.size() / 2), 1001},                         // truncated
        {SquareStack(2, 3), 1000},                                         // fewer layers than announced: the read stops at the end
        {"a\nb\n2\n0,0,1,\n0.0\n1\n4000000000\n0,0,0,\n", 1001},           // a count beyond the file
        {"a\nb\n2\n0,0,1,\n0.0\n1\n4\n" + std::string(300, '1') + "\n", 1001}, // a line over 255 characters
        {"a\nb\nlots\n0,0,1,\n", 1001},                                    // no count
        {"a\nb\n1\n0,0,1,\n0.0\n1\n" + Square(0), 1001},                  // one layer: no direction to stack in
        {"a\nb\n2\n0,0,1,\n0.0\n1\n" + Square(0) + "1.0\n1\n" + Square(0) + "1\n2\n0,0,0,\n0,0,0,\n",
         1001}, // the second layer starts where the first did
    };
    for (const Case& c : cases) {
        NewContour();
        const long status = Read(c.text);
        if (c.status == 1000) {
            EXPECT_NE(1000, status); // the second layer's counts are missing
        } else {
            EXPECT_EQ(c.status, status);
        }
        EXPECT_EQ(0u, Faces());
        EXPECT_EQ(0u, Vertices());
    }
}

TEST_F(ContourFile, ATiePointOnNoVertexEndsTheRead)
{
    std::string text = SquareStack(2, 2);
    text.replace(text.rfind("0,0,0,\n"), 7, "0.5,0,0,\n");
    ReportCapture capture;
    EXPECT_EQ(1001, Read(text));
    EXPECT_GE(capture.Count(1001), 1);
}

TEST_F(ContourFile, LayersRunningAgainstTheStackingVectorFlipTheFlag)
{
    std::ostringstream out;
    out << "a\nb\n2\n0,0,1,\n0.0\n1\n" << Square(1) << "1.0\n1\n" << Square(0) << "1\n2\n0,0,0,\n0,0,1,\n";
    ASSERT_EQ(1000, Read(out.str()));
    EXPECT_EQ(0, contour->GetBuildingUpwards());
    EXPECT_TRUE(ClosedAndOriented());
    EXPECT_EQ(10u, Faces());
}

TEST_F(ContourFile, ABandBetweenFourAndTwelveVerticesUsesOneNewVertexPerTriangle)
{
    contour->SetStackingVector({0, 0, 1});
    contour->SetBuildingUpwards(1);
    GkContourLoop upper, lower;
    for (int i = 0; i < 4; ++i) {
        const double a = 2 * 3.141592653589793 * i / 4;
        GkPolyVertex* v = new (contour) GkPolyVertex({std::cos(a), std::sin(a), 1}, 1e-6);
        contour->AddVertex(v);
        upper.AddNewVertex(v);
    }
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * 3.141592653589793 * i / 12;
        GkPolyVertex* v = new (contour) GkPolyVertex({std::cos(a), std::sin(a), 0}, 1e-6);
        contour->AddVertex(v);
        lower.AddNewVertex(v);
    }
    GkTieLine* tie = new GkTieLine;
    tie->Add({&upper, 0});
    tie->Add({&lower, 0});
    upper.m_TieLines.Add(tie);
    ASSERT_EQ(1000, contour->JoinTwoSingleLoops(nullptr, tie));
    EXPECT_EQ(16u, Faces());
    GkTieLine wrong;
    wrong.Add({&upper, 0});
    ReportCapture capture;
    EXPECT_EQ(1001, contour->JoinTwoSingleLoops(nullptr, &wrong));
}

TEST_F(ContourFile, RotationStartsAtTheSideFacingTheStackingAxis)
{
    // The ray from the centre towards +x crosses the side x = 1 at its middle;
    // the side's first vertex (in line order) starts the line.
    struct Case {
        std::vector<GkVector3d> square;
        GkVector3d first;
    } cases[] = {
        {{{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 0, 0}},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0, 0}}, // index 1 is rotated too
        {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {1, 0, 0}},
    };
    GkVector3d S(0, 0, 1);
    for (const Case& c : cases) {
        GkTA<GkVector3d> points(ctx);
        for (const GkVector3d& p : c.square)
            points.Add(p);
        GkTA<unsigned long> counts(ctx);
        counts.Add(4);
        GkTA<GkPolyVertex*> vertices(ctx);
        contour->BuildContourLine(S, points, counts, vertices);
        ASSERT_EQ(4u, vertices.GetSize());
        EXPECT_EQ(c.first.x, vertices[0]->GetPoint().x);
        EXPECT_EQ(c.first.y, vertices[0]->GetPoint().y);
        // The order around the square is kept.
        EXPECT_EQ(1.0, vertices[1]->GetPoint().y);
        EXPECT_EQ(1.0, vertices[1]->GetPoint().x);
    }
    // Four points on one spot: no side to cross.
    GkTA<GkPolyVertex*> spot(ctx);
    for (int i = 0; i < 3; ++i) {
        GkPolyVertex* v = new (contour) GkPolyVertex({2, 2, 2}, 1e-6);
        contour->AddVertex(v);
        spot.Add(v);
    }
    ReportCapture capture;
    contour->RotateContourLine(S, spot);
    EXPECT_EQ(1, capture.Count(1023));
}

TEST_F(ContourFile, SplittingASingleContourOverTwo)
{
    GkVector3d D(0, 0, 1);
    auto ring = [&](double cx, double r, double z, int n) {
        GkTA<GkPolyVertex*> list(ctx);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.141592653589793 * i / n;
            GkPolyVertex* v = new (contour) GkPolyVertex({cx + r * std::cos(a), r * std::sin(a), z}, 1e-6);
            contour->AddVertex(v);
            list.Add(v);
        }
        return list;
    };
    GkTA<GkPolyVertex*> P = ring(-2, 1, 0, 8), Q = ring(2, 1, 0, 8);
    GkTA<GkPolyVertex*> facingP(ctx), facingQ(ctx);
    int divided = -1;
    // Over P only.
    GkTA<GkPolyVertex*> overP = ring(-2, 0.8, 1, 8);
    ASSERT_EQ(1000, contour->SplitSingleToDoubleContours(D, overP, P, Q, facingP, facingQ, divided));
    EXPECT_EQ(0, divided);
    EXPECT_EQ(8u, facingP.GetSize());
    EXPECT_EQ(0u, facingQ.GetSize());
    // Over both: a long oval is cut across its middle.
    GkTA<GkPolyVertex*> oval(ctx);
    for (int i = 0; i < 16; ++i) {
        const double a = 2 * 3.141592653589793 * (i + 0.5) / 16;
        GkPolyVertex* v = new (contour) GkPolyVertex({3.2 * std::cos(a), 1.1 * std::sin(a), 1}, 1e-6);
        contour->AddVertex(v);
        oval.Add(v);
    }
    ASSERT_EQ(1000, contour->SplitSingleToDoubleContours(D, oval, P, Q, facingP, facingQ, divided));
    EXPECT_EQ(1, divided);
    auto meanX = [](GkTA<GkPolyVertex*>& list) {
        double s = 0;
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            s += list[i]->GetPoint().x;
        return s / list.GetSize();
    };
    EXPECT_LT(meanX(facingP), 0.0);
    EXPECT_GT(meanX(facingQ), 0.0);
    EXPECT_EQ(18u, facingP.GetSize() + facingQ.GetSize()); // the cut's two ends in both
}

} // namespace
