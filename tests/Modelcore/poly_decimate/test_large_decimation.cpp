// Decimation of STL models piece by piece: every triangle goes to one piece
// and is written once, open borders of the pieces are held, and the files
// that cannot be read or written end with their status.

#include "DecimateFixture.h"
#include "support/GkPolyFixtures.h"
#include "support/GkTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

class LargeDecimation : public ::testing::Test {
protected:
    LargeDecimation() : ctx{1000, 200, 200, 200} {}
    ~LargeDecimation() override
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
    }

    std::string Path(const char* name)
    {
        files.push_back(::testing::TempDir() + "gk_large_decimation_" + name);
        return files.back();
    }

    // A binary STL of the mesh.
    std::string WriteStl(const char* name, const polyfix::Mesh& m)
    {
        std::string s(80, ' ');
        Put32(s, (uint32_t)m.faces.size());
        for (const auto& f : m.faces) {
            const GkVector3d& a = m.points[f[0]];
            const GkVector3d& b = m.points[f[1]];
            const GkVector3d& c = m.points[f[2]];
            GkVector3d n = (b - a) * (c - a);
            n = n * (1.0 / n.Length());
            for (const GkVector3d* p : {(const GkVector3d*)&n, &a, &b, &c})
                for (double x : {p->x, p->y, p->z}) {
                    const float v = (float)x;
                    uint32_t bits;
                    std::memcpy(&bits, &v, 4);
                    Put32(s, bits);
                }
            s += std::string(2, '\0');
        }
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << s;
        return path;
    }

    static void Put32(std::string& s, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            s += (char)((v >> (8 * k)) & 0xff);
    }

    struct Result {
        unsigned long triangles = 0, lamina = 0, other = 0;
        double laminaLength = 0.0, worstRadius = 0.0;
    };

    // The written triangles, and the model they sew into.
    Result Read(const std::string& path)
    {
        Result r;
        GkTriangleBag* bag = nullptr;
        EXPECT_EQ(1000, GkTriangleBag::ReadFromSTLFile(ctx, path.c_str(), bag, GK_FILE_BINARY));
        if (!bag)
            return r;
        r.triangles = bag->GetNumberTriangles();
        GkPolyBrep* brep = nullptr;
        EXPECT_EQ(1000, bag->CreatePolyBrep(ctx, brep));
        delete bag;
        if (!brep)
            return r;
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            if (edges[i]->IsLamina()) {
                ++r.lamina;
                r.laminaLength += edges[i]->Length();
            } else if (!edges[i]->IsManifold()) {
                ++r.other;
            }
        }
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            r.worstRadius = std::max(r.worstRadius, std::fabs(vertices[i]->GetPoint().Length() - 1.0));
        delete brep;
        return r;
    }

    GkContext ctx;
    std::vector<std::string> files;
};

TEST_F(LargeDecimation, EveryTriangleIsWrittenOnceAndTheSeamsHold)
{
    // A flat sheet cut into pieces of at most 999 triangles. With an error
    // limit that no edge meets nothing collapses: every triangle comes back
    // once. Decimated, the pieces keep their borders, so they still sew
    // into one sheet whose only open border is its outline.
    const polyfix::Mesh sheet = polyfix::SquareSheet(40); // 3200 triangles
    const std::string in = WriteStl("sheet.stl", sheet), out = Path("sheet_out.stl");
    struct Case {
        unsigned long limit;
        double maximumError;
        bool decimated;
    } cases[] = {{1000, 1e-30, false}, {100000, 1e-30, false}, {1000, 0.0, true}, {100000, 0.0, true}};
    for (const Case& c : cases) {
        GkPolyDecimate decimator(nullptr, 0.5, c.maximumError, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000,
                  decimator.DoLargeDecimation(in.c_str(), GK_FILE_BINARY, out.c_str(), GK_FILE_BINARY, c.limit));
        EXPECT_EQ(0.0, decimator.GetBoundaryVertexFactor());
        const Result r = Read(out);
        if (c.decimated)
            EXPECT_LT(r.triangles, 2600UL) << c.limit;
        else
            EXPECT_EQ(3200UL, r.triangles) << c.limit;
        EXPECT_EQ(160UL, r.lamina) << c.limit << " " << c.decimated;
        EXPECT_EQ(0UL, r.other) << c.limit;
        EXPECT_NEAR(4.0, r.laminaLength, 1e-6) << c.limit;
    }
}

TEST_F(LargeDecimation, AClosedModelInOnePieceOrInMany)
{
    const polyfix::Mesh sphere = polyfix::Sphere(5000);
    const std::string in = WriteStl("sphere.stl", sphere), out = Path("sphere_out.stl");
    const unsigned long input = (unsigned long)sphere.faces.size();
    for (unsigned long limit : {100000UL, 1000UL}) {
        GkPolyDecimate decimator(nullptr, 0.5, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, decimator.DoLargeDecimation(in.c_str(), GK_FILE_BINARY, out.c_str(), GK_FILE_BINARY, limit));
        const Result r = Read(out);
        EXPECT_LT(r.worstRadius, 0.05) << limit;
        EXPECT_EQ(0UL, r.lamina) << limit;
        EXPECT_EQ(0UL, r.other) << limit;
        // Half the vertices of each piece go; the seams' vertices count in
        // both pieces they border.
        EXPECT_LT(r.triangles, 0.55 * input) << limit;
        EXPECT_GT(r.triangles, 0.35 * input) << limit;
    }
}

TEST_F(LargeDecimation, FilesThatCannotBeReadOrWrittenEndWithTheirStatus)
{
    const std::string in = WriteStl("small.stl", polyfix::TriangleCube());
    GkPolyDecimate decimator(nullptr, 0.5, 0.0, 0, 30.0, 1.0, 0.5);
    ReportCapture capture;
    EXPECT_EQ(1007, decimator.DoLargeDecimation((in + ".missing").c_str(), GK_FILE_BINARY, Path("x.stl").c_str(),
                                                GK_FILE_BINARY, 1000));
    EXPECT_EQ(1001, decimator.DoLargeDecimation(in.c_str(), GK_FILE_BINARY, "/nonexistent-dir/out.stl",
                                                GK_FILE_BINARY, 1000));
}

// Corners too large for the file's single precision read back as infinite:
// the box of such a bag has no finite middle, no triangle has a corner in
// its lower half, and the upper part was the whole bag again, split for
// ever (the stack overflowed). Such a bag now goes whole, as one that does
// not split does, and the model it cannot make of them (the vertex tree
// takes no box that is not finite) ends the run with that refusal.
TEST_F(LargeDecimation, ABagWithCornersReadAsInfiniteIsNotSplitForEver)
{
    polyfix::Mesh sphere = polyfix::Sphere(500);
    for (GkVector3d& p : sphere.points)
        p = 1e150 * p;
    const std::string in = WriteStl("far_sphere.stl", sphere), out = Path("far_sphere_out.stl");
    for (unsigned long limit : {100UL, 3UL}) {
        GkPolyDecimate decimator(nullptr, 0.5, 0.0, 0, 30.0, 1.0, 0.5);
        EXPECT_EQ(1007, decimator.DoLargeDecimation(in.c_str(), GK_FILE_BINARY, out.c_str(), GK_FILE_BINARY, limit))
            << limit;
    }
}

} // namespace
