// Triangle files into polygon B-reps and triangle bags, and B-reps out as
// STL and DXF; damaged files end with a status and build nothing.

#include "support/GkPolyFixtures.h"

#include "support/GkSeedReplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class PolyFiles : public ::testing::Test {
protected:
    PolyFiles() : ctx{1000, 200, 200, 200} { ctx.NewMark2(); }
    ~PolyFiles() override
    {
        delete brep;
        delete read;
        for (const std::string& f : files)
            std::remove(f.c_str());
    }

    std::string Path(const char* name)
    {
        files.push_back(::testing::TempDir() + "gk_poly_" + name);
        return files.back();
    }

    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = Path(name);
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }

    static std::string Facet(const GkVector3d& n, const GkVector3d& a, const GkVector3d& b, const GkVector3d& c)
    {
        std::ostringstream s;
        s.precision(17);
        s << " facet normal " << n.x << " " << n.y << " " << n.z << "\n  outer loop\n";
        for (const GkVector3d* p : {&a, &b, &c})
            s << "   vertex " << p->x << " " << p->y << " " << p->z << "\n";
        s << "  endloop\n endfacet\n";
        return s.str();
    }

    static std::string TextStl(const polyfix::Mesh& m, const char* end = "endsolid")
    {
        std::string s = "solid test\n";
        for (const auto& f : m.faces) {
            const GkVector3d& a = m.points[f[0]];
            const GkVector3d& b = m.points[f[1]];
            const GkVector3d& c = m.points[f[2]];
            GkVector3d n = (b - a) * (c - a);
            n = n * (1.0 / n.Length());
            s += Facet(n, a, b, c);
        }
        return s + end + "\n";
    }

    static void Put32(std::string& s, uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            s += (char)((v >> (8 * k)) & 0xff);
    }

    static void PutFloat(std::string& s, float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Put32(s, bits);
    }

    static std::string BinaryStl(const polyfix::Mesh& m, uint32_t count)
    {
        std::string s(80, ' ');
        Put32(s, count);
        for (const auto& f : m.faces) {
            const GkVector3d& a = m.points[f[0]];
            const GkVector3d& b = m.points[f[1]];
            const GkVector3d& c = m.points[f[2]];
            GkVector3d n = (b - a) * (c - a);
            n = n * (1.0 / n.Length());
            for (const GkVector3d* p : {(const GkVector3d*)&n, &a, &b, &c}) {
                PutFloat(s, (float)p->x);
                PutFloat(s, (float)p->y);
                PutFloat(s, (float)p->z);
            }
            s += std::string(2, '\0');
        }
        return s;
    }

    static std::string Raw(const polyfix::Mesh& m)
    {
        std::ostringstream s;
        s.precision(17);
        for (const auto& f : m.faces) {
            const GkVector3d& a = m.points[f[0]];
            const GkVector3d& b = m.points[f[1]];
            const GkVector3d& c = m.points[f[2]];
            s << "triangle {   <" << a.x << ", " << a.y << ", " << a.z << ">\n";
            s << "   <" << b.x << ", " << b.y << ", " << b.z << ">\n";
            s << "   <" << c.x << ", " << c.y << ", " << c.z << ">\n}\n";
        }
        return s.str();
    }

    double Volume(const GkPolyBrep* b) const
    {
        GkTA<GkPolyFace*> faces(ctx);
        GkTA<GkPolyEdge*> edges(ctx);
        b->GetPolyFaces(faces);
        double v = 0.0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->GetPolyEdges(edges);
            for (unsigned long k = 1; k + 1 < edges.GetSize(); ++k)
                v += edges[0]->GetStartPoint().Dot(edges[k]->GetStartPoint() * edges[k + 1]->GetStartPoint()) / 6.0;
        }
        return v;
    }

    GkContext ctx;
    GkPolyBrep* brep = nullptr;
    GkPolyBrep* read = nullptr;
    std::vector<std::string> files;
};

struct StlCase {
    const char* name;
    bool binary;
    unsigned long mode;
    unsigned long vertices, lamina;
};

class PolyStlModes : public PolyFiles, public ::testing::WithParamInterface<StlCase> {};

TEST_P(PolyStlModes, CubeReadsWithSharingAndSewingByMode)
{
    const StlCase& c = GetParam();
    const polyfix::Mesh cube = polyfix::TriangleCube(2.0);
    const std::string path = c.binary ? Write("cube.stlb", BinaryStl(cube, 12)) : Write("cube.stl", TextStl(cube));
    ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), read, c.binary ? GK_FILE_BINARY : GK_FILE_TEXT,
                                                0, c.mode));
    ASSERT_NE(nullptr, read);
    const polyfix::Counts n = polyfix::Count(read, ctx);
    EXPECT_EQ(12UL, n.faces);
    EXPECT_EQ(c.vertices, n.vertices);
    EXPECT_EQ(c.lamina, n.lamina);
    EXPECT_NEAR(8.0, Volume(read), 1e-9);
    GkTA<GkPolyFace*> faces(ctx);
    read->GetPolyFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_EQ((unsigned long)(i + 1), faces[i]->GetMarkWord());
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyStlModes,
                         ::testing::Values(StlCase{"text_sewn", false, 1, 8, 0}, StlCase{"text_shared", false, 0, 8, 36},
                                           StlCase{"text_apart", false, 3, 36, 36},
                                           StlCase{"binary_sewn", true, 1, 8, 0},
                                           StlCase{"binary_apart", true, 3, 36, 36}),
                         [](const ::testing::TestParamInfo<StlCase>& info) { return std::string(info.param.name); });

TEST_F(PolyFiles, EndMarkersAndZeroNormals)
{
    const polyfix::Mesh cube = polyfix::TriangleCube();
    for (const char* end : {"endsolid", " endsolid x", "  endsolid", "end solid", " end solid", "  end solidus"}) {
        SCOPED_TRACE(end);
        const std::string path = Write("ends.stl", TextStl(cube, end));
        GkPolyBrep* b = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), b, GK_FILE_TEXT, 0, 1));
        EXPECT_EQ(12UL, polyfix::Count(b, ctx).faces);
        delete b;
    }
    // A zero normal skips the facet in the B-rep reader and fails the bag's.
    std::string text = TextStl(cube);
    const std::string first = " facet normal ";
    const size_t at = text.find(first);
    text.replace(at, text.find('\n', at) - at, " facet normal 0 0 0");
    const std::string path = Write("zero.stl", text);
    ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), read, GK_FILE_TEXT, 0, 0));
    EXPECT_EQ(11UL, polyfix::Count(read, ctx).faces);
    GkTriangleBag* bag = nullptr;
    EXPECT_EQ(1001, GkTriangleBag::ReadFromSTLFile(ctx, path.c_str(), bag, GK_FILE_TEXT));
    EXPECT_EQ(nullptr, bag);
}

TEST_F(PolyFiles, ReversedCornersKeepOutwardNormalsAfterFlipTest)
{
    const std::string path = Write("rev.stl", TextStl(polyfix::Tetrahedron()));
    ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), read, GK_FILE_TEXT, 1, 0));
    // Reversed corners disagree with the first stored normal: every cached
    // normal is the negated stored one, so it follows the reversed corners.
    GkTA<GkPolyFace*> faces(ctx);
    GkTA<GkPolyEdge*> edges(ctx);
    read->GetPolyFaces(faces);
    ASSERT_EQ(4UL, faces.GetSize());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        faces[i]->GetPolyEdges(edges);
        const GkVector3d cross = (edges[1]->GetStartPoint() - edges[0]->GetStartPoint()) *
                                 (edges[2]->GetStartPoint() - edges[0]->GetStartPoint());
        EXPECT_GT(cross.Dot(faces[i]->GetNormal(0, 0)), 0.0);
    }
    EXPECT_NEAR(-1.0 / 6.0, Volume(read), 1e-12);
}

struct BadCase {
    const char* name;
    std::string bytes;
    int type; // polygon file type
    long status;
};

std::string CutBinary()
{
    std::string s(80, ' ');
    s += std::string("\x05\x00\x00\x00", 4);
    s += std::string(50 * 2, '\0');
    return s;
}

class PolyBadFiles : public PolyFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PolyBadFiles, EndWithStatusAndNoModel)
{
    const BadCase& c = GetParam();
    const std::string path = Write("bad", c.bytes);
    GkPolyBrep* out = nullptr;
    EXPECT_EQ(c.status, GkPolyBrep::ReadFromPolygonFile(ctx, path.c_str(), out, (GkPolygonFileType)c.type, 0, 1,
                                                        nullptr, 1));
    EXPECT_EQ(nullptr, out);
    if (c.type == 1 || c.type == 2) {
        EXPECT_EQ(c.status, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), out, c.type == 1 ? GK_FILE_TEXT
                                                                                             : GK_FILE_BINARY,
                                                        0, 1));
        EXPECT_EQ(nullptr, out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolyBadFiles,
    ::testing::Values(BadCase{"count_beyond_file", CutBinary(), 2, 1001},
                      BadCase{"header_cut", std::string(40, ' '), 2, 1007},
                      BadCase{"facet_cut", "solid x\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n", 1, 1001},
                      BadCase{"long_line", "solid x\n facet normal 0 0 1" + std::string(300, ' ') + "\n", 1, 1001},
                      BadCase{"long_solid_line", "solid " + std::string(300, 'x') + "\n", 1, 1001},
                      BadCase{"type_out_of_range", "", 7, 1007}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(PolyFiles, MissingFileIs1007)
{
    GkPolyBrep* out = nullptr;
    const std::string path = ::testing::TempDir() + "gk_poly_does_not_exist.stl";
    EXPECT_EQ(1007, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), out, GK_FILE_TEXT, 0, 1));
    EXPECT_EQ(1007, GkPolyBrep::ReadFromPolygonFile(ctx, path.c_str(), out, GK_POLYGON_FILE_RAW, 0, 1, nullptr, 0));
    EXPECT_EQ(1007, GkPolyBrep::ReadFromASCII(ctx, path.c_str(), out, GK_POLYGON_FILE_RAW, 0, nullptr, 0));
    GkTriangleBag* bag = nullptr;
    EXPECT_EQ(1007, GkTriangleBag::ReadFromSTLFile(ctx, path.c_str(), bag, GK_FILE_BINARY));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(nullptr, bag);
}

// A raw line that does not fit its pattern leaves what it does not give as
// it was (the importer starts every corner at the origin) and the file is
// read on: here the first triangle's first corner lacks its z and the
// last triangle's first corner has only its x, and the four triangles still
// close the unit corner tetrahedron.
TEST_F(PolyFiles, RawLinesThatDoNotFitAreReadAsFarAsTheyGo)
{
    const std::string path = Write("tetra.raw", "triangle {   <0, 0>\n   <0, 1, 0>\n   <1, 0, 0>\n}\n"
                                                "triangle {   <0, 0, 0>\n   <1, 0, 0>\n   <0, 0, 1>\n}\n"
                                                "triangle {   <0, 0, 0>\n   <0, 0, 1>\n   <0, 1, 0>\n}\n"
                                                "triangle {   <1>\n   <0, 1, 0>\n   <0, 0, 1>\n}\n");
    for (int ascii = 0; ascii < 2; ++ascii) {
        SCOPED_TRACE(ascii);
        GkPolyBrep* b = nullptr;
        ASSERT_EQ(1000, ascii ? GkPolyBrep::ReadFromASCII(ctx, path.c_str(), b, GK_POLYGON_FILE_RAW, 0, nullptr, 1)
                              : GkPolyBrep::ReadFromPolygonFile(ctx, path.c_str(), b, GK_POLYGON_FILE_RAW, 0, 1,
                                                                nullptr, 1));
        std::unique_ptr<GkPolyBrep> owner(b);
        polyfix::Counts n = polyfix::Count(b, ctx);
        EXPECT_EQ(4UL, n.faces);
        EXPECT_EQ(0UL, n.lamina);
        EXPECT_NEAR(1.0 / 6.0, Volume(b), 1e-12);
    }
}

TEST_F(PolyFiles, RawTextReadsClosedAndOutwardEitherWay)
{
    const polyfix::Mesh sphere = polyfix::Sphere(60);
    const std::string path = Write("sphere.raw", Raw(sphere));
    const double expected = polyfix::MeshVolume(sphere);
    for (int reverse = 0; reverse < 2; ++reverse) {
        SCOPED_TRACE(reverse);
        GkPolyBrep* b = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::ReadFromPolygonFile(ctx, path.c_str(), b, GK_POLYGON_FILE_RAW, reverse, 1,
                                                        nullptr, 1));
        polyfix::Counts n = polyfix::Count(b, ctx);
        EXPECT_EQ(sphere.faces.size(), n.faces);
        EXPECT_EQ(0UL, n.lamina);
        EXPECT_NEAR(expected, Volume(b), 1e-9);
        delete b;
        ASSERT_EQ(1000, GkPolyBrep::ReadFromASCII(ctx, path.c_str(), b, GK_POLYGON_FILE_RAW, reverse, nullptr, 1));
        n = polyfix::Count(b, ctx);
        EXPECT_EQ(sphere.faces.size(), n.faces);
        EXPECT_EQ(0UL, n.lamina);
        EXPECT_NEAR(expected, Volume(b), 1e-9);
        delete b;
    }
}

// Small triangles beside one corner far out along z: the tolerance from the
// box (about 0.56) exceeds the small faces' heights, so sewing at it must
// not move a corner onto the line of its face's other two. Either direction
// reads into a model that validates, with no face flat.
TEST_F(PolyFiles, RawTextWithToleranceAboveSmallFacesReadsValid)
{
    const std::string path = Write("far.raw", "triangle {   <0, 0, 2>\n   <0, 1, 0>\n   <1, 0, 0>\n}\n"
                                              "triangle {   <0, 0, 0>\n   <1, 0, 0>\n   <0, 0, 18>\n}\n"
                                              "triangle {   <0, 0, 0>\n   <5, 0, 1>\n   <0, 3, 0>\n}\n"
                                              "triangle {   <1, 0, 55555555>\n   <5, 1, 0>\n   <0, 0, 1>\n}\n");
    for (int reverse = 0; reverse < 2; ++reverse) {
        for (int cleanUp = 0; cleanUp < 2; ++cleanUp) {
            SCOPED_TRACE(std::to_string(reverse) + " " + std::to_string(cleanUp));
            GkPolyBrep* b = nullptr;
            ASSERT_EQ(1000, GkPolyBrep::ReadFromASCII(ctx, path.c_str(), b, GK_POLYGON_FILE_RAW, reverse, nullptr,
                                                      cleanUp));
            std::unique_ptr<GkPolyBrep> owner(b);
            EXPECT_NEAR(0.5555555555, b->GetTolerance(), 1e-6);
            EXPECT_EQ(1000, b->ValidatePointers());
            GkTA<GkPolyFace*> faces(ctx);
            b->GetPolyFaces(faces);
            // The four triangles, some split at T-junctions; the clean-up
            // may take faces of the open mesh away.
            if (!cleanUp)
                EXPECT_GE(faces.GetSize(), 4UL);
            for (unsigned long i = 0; i < faces.GetSize(); ++i)
                EXPECT_EQ(0, faces[i]->IsDegenerate(1));
        }
    }
}

// Three triangles along z up to 55555555: the tolerance from the box lets
// the triangulation of a face split at a T-junction squeeze its short sides
// first, which moves a corner onto the line of a neighbouring face's others.
// Those faces have no plane; the read either drops them and hands out a
// model that validates, or fails and hands out nothing.
TEST_F(PolyFiles, RawTextTriangulationLeavesNoFaceFlat)
{
    const std::string path = Write("flat.raw", "triangle {<0,0,2\n <0, 1, 2\n <1,0, 0\n}\n"
                                               "triangle{  <0,0,5>\n  <1,0,0\n<0, 0, 18\n\n"
                                               "triangle{  <1,0,55555555\n<5, 1,0>\n<0,0, 1>l");
    for (int reverse = 0; reverse < 2; ++reverse) {
        SCOPED_TRACE(reverse);
        GkPolyBrep* b = nullptr;
        const long status = GkPolyBrep::ReadFromASCII(ctx, path.c_str(), b, GK_POLYGON_FILE_RAW, reverse, nullptr, 0);
        std::unique_ptr<GkPolyBrep> owner(b);
        if (status != 1000) {
            EXPECT_EQ(nullptr, b);
            continue;
        }
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(1000, b->ValidatePointers());
        GkTA<GkPolyFace*> faces(ctx);
        b->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            EXPECT_EQ(0, faces[i]->IsDegenerate(1));
    }
}

TEST_F(PolyFiles, BagSplitsAndBuildsASewnModel)
{
    const std::string path = Write("bag.stlb", BinaryStl(polyfix::TriangleCube(), 12));
    GkTriangleBag* bag = nullptr;
    ASSERT_EQ(1000, GkTriangleBag::ReadFromSTLFile(ctx, path.c_str(), bag, GK_FILE_BINARY));
    std::unique_ptr<GkTriangleBag> owner(bag);
    EXPECT_EQ(12UL, bag->GetNumberTriangles());
    EXPECT_EQ(GkVector3d(1, 1, 1), bag->GetBBox().GetMax());
    GkTriangleBag* in = nullptr;
    GkTriangleBag* out = nullptr;
    // The box of the bottom face z = 0 holds corners of every face but the top two.
    ASSERT_EQ(1000, bag->SplitBag(ctx, GkExtent3d(GkVector3d(-1, -1, -1), GkVector3d(2, 2, 0)), in, out));
    EXPECT_EQ(10UL, in->GetNumberTriangles());
    EXPECT_EQ(2UL, out->GetNumberTriangles());
    delete in;
    delete out;
    ASSERT_EQ(1000, bag->SplitBag(ctx, GkExtent3d(GkVector3d(5, 5, 5), GkVector3d(6, 6, 6)), in, out));
    EXPECT_EQ(0UL, in->GetNumberTriangles());
    EXPECT_EQ(12UL, out->GetNumberTriangles());
    delete in;
    delete out;
    ASSERT_EQ(1000, bag->CreatePolyBrep(ctx, read));
    const polyfix::Counts n = polyfix::Count(read, ctx);
    EXPECT_EQ(12UL, n.faces);
    EXPECT_EQ(8UL, n.vertices);
    EXPECT_EQ(0UL, n.lamina);
}

// A flat triangle read from STL, and spoke triangles pointing away from
// some of its corners with their tips just above or below them: sewing
// merges each such corner onto its tip, across the plane the facet was read
// with. Lifts and the sewing tolerance are in read tolerances T; zero sewing
// means the read's own sewing.
struct CornerMergeCase {
    const char* name;
    std::vector<std::pair<int, double>> spokes; // corner, lift
    double sewing;
    unsigned long vertices;
};

class PolyCornerMerges : public PolyFiles, public ::testing::WithParamInterface<CornerMergeCase> {};

TEST_P(PolyCornerMerges, LeaveEveryCornerWithinToleranceOfItsPlane)
{
    const CornerMergeCase& c = GetParam();
    const GkVector3d corners[3] = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
    const GkVector3d away[3][2] = {{GkVector3d(-1, -0.2, 0), GkVector3d(-0.2, -1, 0)},
                                   {GkVector3d(2, -0.2, 0), GkVector3d(2, 0.2, 0)},
                                   {GkVector3d(0.2, 2, 0), GkVector3d(-0.2, 2, 0)}};
    GkExtent3d box(corners[0]);
    for (const auto& spoke : c.spokes)
        for (const GkVector3d& p : away[spoke.first])
            box.AddPoint3d(p);
    box.AddPoint3d(corners[1]);
    box.AddPoint3d(corners[2]);
    const double T = 1e-7 * box.GetSize().Length();
    polyfix::Mesh m;
    for (const auto& spoke : c.spokes) {
        const GkVector3d up(0, 0, spoke.second * T);
        const int at = (int)m.points.size();
        m.points.insert(m.points.end(), {corners[spoke.first] + up, away[spoke.first][0] + up,
                                         away[spoke.first][1] + up});
        m.faces.push_back({at, at + 1, at + 2});
    }
    const int at = (int)m.points.size();
    m.points.insert(m.points.end(), corners, corners + 3);
    m.faces.push_back({at, at + 1, at + 2});
    const std::string path = Write("spokes.stl", TextStl(m));
    ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), read, GK_FILE_TEXT, 0, c.sewing > 0.0 ? 0 : 1));
    ASSERT_NEAR(T, read->GetTolerance(), 1e-6 * T);
    if (c.sewing > 0.0) {
        unsigned long glued = 0, open = 0;
        ASSERT_EQ(1000, read->Sew(c.sewing * T, 1, 0, 0, glued, open, 0, 0, nullptr));
    }
    const polyfix::Counts n = polyfix::Count(read, ctx);
    EXPECT_EQ(c.spokes.size() + 1, n.faces);
    EXPECT_EQ(c.vertices, n.vertices);
    EXPECT_EQ(1000, read->ValidatePointers());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolyCornerMerges,
    ::testing::Values(
        // Two corners go up and one down: against the plane through the
        // moved corners' mean the lower one would end 1.2 T off.
        CornerMergeCase{"read_sewing_across_the_plane", {{0, 0.9}, {1, 0.9}, {2, -0.9}}, 0.0, 9},
        // One corner goes 5 T up under a wider sewing: the plane the facet
        // was read with holds, or the other two corners would end 5/3 T off.
        CornerMergeCase{"wider_sewing_keeps_the_read_plane", {{0, 5.0}}, 10.0, 5}),
    [](const ::testing::TestParamInfo<CornerMergeCase>& info) { return std::string(info.param.name); });

// On a model 1e-5 across the tolerance is about 3e-12, while corners within
// the fixed matching distance of 1e-7 share a vertex: the second facet's
// corner written 5e-8 above the first facet's corner is built at that
// vertex, and the facet's plane must be taken there too.
TEST_F(PolyFiles, SmallModelFacetFitsTheSharedVertexNotTheWrittenCorner)
{
    polyfix::Mesh m;
    m.points = {GkVector3d(0, 0, 0), GkVector3d(1e-5, 0, 0), GkVector3d(0, 1e-5, 0), GkVector3d(1e-5, 0, 5e-8),
                GkVector3d(2e-5, 1e-5, 0), GkVector3d(1e-5, 2e-5, 1e-6)};
    m.faces = {{0, 1, 2}, {3, 4, 5}};
    const std::string path = Write("small.stl", TextStl(m));
    ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, path.c_str(), read, GK_FILE_TEXT, 0, 0));
    const polyfix::Counts n = polyfix::Count(read, ctx);
    EXPECT_EQ(2UL, n.faces);
    EXPECT_EQ(5UL, n.vertices);
    EXPECT_EQ(1000, read->ValidatePointers());
}

TEST_F(PolyFiles, WritersTriangulateAndRoundTrip)
{
    brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
    ASSERT_EQ(1000, polyfix::BuildShared(brep, polyfix::QuadCube()));
    const std::string dxf = Path("cube.dxf");
    EXPECT_EQ(1001, brep->WriteToDXFFile(dxf.c_str(), GK_FILE_TEXT, 1));
    EXPECT_EQ(6UL, polyfix::Count(brep, ctx).faces);
    EXPECT_EQ(1001, brep->WriteToDXFFile(dxf.c_str(), GK_FILE_BINARY, 0));
    EXPECT_FALSE(std::ifstream(dxf).good());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    vertices[0]->SetLongValue(77);
    ASSERT_EQ(1000, brep->WriteToDXFFile(dxf.c_str(), GK_FILE_TEXT, 0));
    EXPECT_EQ(12UL, polyfix::Count(brep, ctx).faces);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        EXPECT_EQ(0L, vertices[i]->GetLongValue());
    for (GkFileType type : {GK_FILE_TEXT, GK_FILE_BINARY}) {
        const std::string stl = Path(type == GK_FILE_TEXT ? "out.stl" : "out.stlb");
        ASSERT_EQ(1000, brep->WriteToSTLFile(stl.c_str(), type));
        GkPolyBrep* back = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::ReadFromSTLFile(ctx, stl.c_str(), back, type, 0, 1));
        const polyfix::Counts n = polyfix::Count(back, ctx);
        EXPECT_EQ(12UL, n.faces);
        EXPECT_EQ(8UL, n.vertices);
        EXPECT_EQ(0UL, n.lamina);
        EXPECT_NEAR(1.0, Volume(back), 1e-9);
        delete back;
    }
}

} // namespace

#include "support/PolyFilesFuzzCheck.h"

#include <dirent.h>

namespace {

// The fuzzer's seeds and its property: every reader refuses or validates.
TEST(PolyFilesFuzz, SeedsHoldTheProperty)
{
    auto const check = [](const std::string& bytes) {
        EXPECT_GE(polyfilesfuzz::Check(bytes.data(), bytes.size()), 0);
    };
    int const files = gktest_ReplaySeeds(std::string(GK_TEST_DATA_DIR) + "/poly_files_fuzz", check);
    EXPECT_GE(files, 4);
}

} // namespace
