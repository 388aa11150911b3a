// Slicing, cutting and volume decomposition of closed boxes: which parts
// come back, their exact volumes, and that each is a closed manifold.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class PolySlice : public PolyBoolean {
protected:
    ~PolySlice() override { Forget(kept); }

    GkPolyBrep* Block(GkVector3d corner, GkVector3d size)
    {
        GkPolyBrep* keep = brep;
        NewBrep();
        GkPolyBrep* made = brep;
        brep = keep;
        AddBox(made, corner, size);
        return made;
    }

    GkTA<GkPolyBrep*> List(std::vector<GkPolyBrep*> models)
    {
        GkTA<GkPolyBrep*> list(ctx);
        for (GkPolyBrep* b : models)
            list.Add(b);
        return list;
    }

    // The results' volumes in ascending order; each result is checked closed
    // and kept for deletion.
    std::vector<double> Volumes(GkTA<GkPolyBrep*>& results)
    {
        std::vector<double> v;
        for (unsigned long i = 0; i < results.GetSize(); ++i) {
            kept.push_back(results[i]);
            v.push_back(Volume(results[i]));
            ExpectClosedManifold(results[i]);
        }
        std::sort(v.begin(), v.end());
        return v;
    }

    // The faces of a model lying in the plane z = h: their area and the
    // length of their outline.
    void FacesAtHeight(GkPolyBrep* b, double h, double& area, double& outline)
    {
        area = outline = 0.0;
        GkTA<GkPolyFace*> faces(ctx);
        GkTA<GkPolyEdge*> edges(ctx);
        auto flat = [&](GkPolyFace* f) {
            GkTA<GkPolyEdge*> loop(ctx);
            f->GetPolyEdges(loop);
            for (unsigned long k = 0; k < loop.GetSize(); ++k)
                if (std::fabs(loop[k]->GetStartPoint().z - h) > 1e-9)
                    return false;
            return true;
        };
        b->GetPolyFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            if (!flat(faces[i]))
                continue;
            faces[i]->GetPolyEdges(edges);
            GkVector3d sum(0, 0, 0);
            for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                sum = sum + edges[k]->GetStartPoint() * edges[k]->GetEndPoint();
                // Edges between two faces of the plane are inside the contour.
                GkPolyEdge* r = edges[k]->GetRadial();
                if (!r || !flat(r->GetPolyFace()))
                    outline += edges[k]->Length();
            }
            area += 0.5 * std::fabs(sum.z);
        }
    }

    static void ExpectVolumes(const std::vector<double>& expected, const std::vector<double>& actual,
                              const char* name)
    {
        ASSERT_EQ(expected.size(), actual.size()) << name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-12) << name << " " << i;
    }

    static void Forget(std::vector<GkPolyBrep*>& models)
    {
        for (GkPolyBrep* b : models)
            delete b;
        models.clear();
    }

    std::vector<GkPolyBrep*> kept;
};

TEST_F(PolySlice, ACubeSlicedAtHalfHeightGivesTwoHalvesOverAUnitSquare)
{
    // With and without the clean-up of coplanar faces and edges.
    for (int clean = 0; clean < 2; ++clean) {
        GkPolyBrep* cube = Block({0, 0, 0}, {1, 1, 1});
        GkPolyBrep* tool = Block({-1, -1, 0.5}, {3, 3, 2});
        GkTA<GkPolyBrep*> pieces = List({cube}), tools = List({tool}), result(ctx);
        ASSERT_EQ(1000, GkPolyBrep::PolygonalSlicer(ctx, 1, 1, 0, pieces, tools, clean, clean, result)) << clean;
        EXPECT_EQ(0UL, tools.GetSize());
        ASSERT_EQ(2UL, result.GetSize());
        // The common part first: it lies above the cut.
        GkExtent3d box;
        ASSERT_EQ(1000, result[0]->CalculateBoundingBox(box));
        EXPECT_NEAR(0.5, box.GetMin().z, 1e-5) << clean;
        for (unsigned long i = 0; i < 2; ++i) {
            double area = 0, outline = 0;
            FacesAtHeight(result[i], 0.5, area, outline);
            EXPECT_NEAR(1.0, area, 1e-12) << clean << " " << i;
            EXPECT_NEAR(4.0, outline, 1e-12) << clean << " " << i;
        }
        ExpectVolumes({0.5, 0.5}, Volumes(result), clean ? "cleaned" : "plain");
    }
}

TEST_F(PolySlice, TheSlicerAnswersItsSwitches)
{
    struct Case {
        const char* name;
        int outside, common, tools;
        GkVector3d toolCorner;
        std::vector<double> volumes; // ascending
        bool sameModel;              // the piece comes back itself
    } cases[] = {
        {"outside only", 1, 0, 0, {0.5, 0, 0}, {0.5}, false},
        {"common only", 0, 1, 0, {0.5, 0, 0}, {0.5}, false},
        {"tool far away", 1, 1, 0, {5, 5, 5}, {1.0}, true},
        {"no switch: the tools back", 0, 0, 0, {0.5, 0, 0}, {1.0}, false},
    };
    for (const Case& c : cases) {
        GkPolyBrep* cube = Block({0, 0, 0}, {1, 1, 1});
        GkPolyBrep* tool = Block(c.toolCorner, {1, 1, 1});
        GkTA<GkPolyBrep*> pieces = List({cube}), tools = List({tool}), result(ctx);
        ASSERT_EQ(1000, GkPolyBrep::PolygonalSlicer(ctx, c.outside, c.common, c.tools, pieces, tools, 0, 0, result))
            << c.name;
        EXPECT_EQ(0UL, tools.GetSize()) << c.name;
        ExpectVolumes(c.volumes, Volumes(result), c.name);
        if (c.sameModel)
            EXPECT_EQ(cube, result[0]) << c.name;
        if (!c.outside && !c.common) {
            EXPECT_EQ(tool, result[0]) << c.name;
            delete cube; // untouched and still the caller's
        }
    }
}

TEST_F(PolySlice, CuttingACubeGivesTwoClosedHalves)
{
    struct Case {
        const char* name;
        int outside, common, tools;
        std::vector<double> volumes;
    } cases[] = {
        {"outside and common", 1, 1, 0, {0.5, 0.5}},
        {"tool parts only", 0, 0, 1, {0.5}},
        {"all three", 1, 1, 1, {0.5, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        GkPolyBrep* cube = Block({0, 0, 0}, {1, 1, 1});
        GkPolyBrep* tool = Block({0, 0, 0.5}, {1, 1, 1});
        GkTA<GkPolyBrep*> objects = List({cube}), tools = List({tool}), result(ctx);
        ASSERT_EQ(1000, GkPolyBrep::PolygonalCutter(ctx, c.outside, c.common, c.tools, objects, tools, 0, 0, result))
            << c.name;
        EXPECT_EQ(0UL, tools.GetSize()) << c.name;
        ExpectVolumes(c.volumes, Volumes(result), c.name);
    }
}

TEST_F(PolySlice, VolumeDecompositionGivesOneCellPerCovering)
{
    struct Case {
        const char* name;
        std::vector<std::pair<GkVector3d, GkVector3d>> boxes; // corner, size
        std::vector<double> volumes;                          // ascending
    } cases[] = {
        {"two overlapping boxes", {{{0, 0, 0}, {2, 1, 1}}, {{1.5, 0.25, 0.5}, {1, 0.5, 1}}}, {0.125, 0.375, 1.875}},
        {"a box inside another", {{{0, 0, 0}, {2, 2, 2}}, {{0.5, 0.5, 0.5}, {1, 1, 1}}}, {1.0, 7.0}},
        {"two apart", {{{0, 0, 0}, {1, 1, 1}}, {{3, 0, 0}, {1, 2, 1}}}, {1.0, 2.0}},
        {"apart and inside",
         {{{0, 0, 0}, {2, 2, 2}}, {{5, 0, 0}, {1, 1, 3}}, {{0.5, 0.5, 0.5}, {1, 1, 1}}},
         {1.0, 3.0, 7.0}},
    };
    for (const Case& c : cases) {
        std::vector<GkPolyBrep*> solids;
        for (const auto& b : c.boxes)
            solids.push_back(Block(b.first, b.second));
        GkTA<GkPolyBrep*> list = List(solids), cells(ctx);
        ASSERT_EQ(1000, GkPolyBrep::VolumeDecompose(ctx, list, 0, 0, cells)) << c.name;
        ExpectVolumes(c.volumes, Volumes(cells), c.name);
    }
}

// A large box read as triangles, its tolerance a millionth of its diagonal
// (1.7 and 1700), and a small prism near its corner whose faces lie within
// that tolerance of the box's. The merge of their coincident faces squeezed
// a start vertex away while repairing an interval's end, and then repaired
// around the vertex it had deleted: an element freed twice, whose slab went
// back to the heap while the model still used it (and at the larger size a
// third cell, the prism again, where the prism less the box is nothing).
// The start and end are now followed through the repair first.
TEST_F(PolySlice, ASmallSolidInsideTheToleranceOfALargeOneDecomposes)
{
    for (double size : {1e6, 1e9}) {
        SCOPED_TRACE(size);
        const GkVector3d p[8] = {{0, 0, 0},       {size, 0, 0},       {size, size, 0}, {0, size, 0},
                                 {0, 0, size},    {size, 0, size},    {size, size, size}, {0, size, size}};
        const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        GkTriangleBag* bag = new (ctx) GkTriangleBag(64);
        GkTriangle* t = nullptr;
        for (const auto& q : quads) {
            ASSERT_EQ(1000, bag->AddTriangle(p[q[0]], p[q[1]], p[q[2]], t));
            ASSERT_EQ(1000, bag->AddTriangle(p[q[0]], p[q[2]], p[q[3]], t));
        }
        GkPolyBrep* box = nullptr;
        ASSERT_EQ(1000, bag->CreatePolyBrep(ctx, box));
        delete bag;
        GkTA<GkVector3d> square(ctx);
        for (const GkVector3d& c : {GkVector3d(0.5, 0.5, 0.5), GkVector3d(1, 0.5, 0.5), GkVector3d(1, 1, 0.5),
                                    GkVector3d(0.5, 1, 0.5)})
            square.Add(c);
        GkPolyBrep* prism = nullptr;
        ASSERT_EQ(1000, GkPolyBrep::CreateLinearSweeptSolid(ctx, 1e-6, square, GkVector3d(1, 1, 1), prism));
        GkTA<GkPolyBrep*> solids = List({box, prism}), cells(ctx);
        ASSERT_EQ(1000, GkPolyBrep::VolumeDecompose(ctx, solids, 1, 1, cells));
        const std::vector<double> v = Volumes(cells);
        ASSERT_EQ(2u, v.size());
        EXPECT_NEAR(0.25, v[0], 1e-12);
        EXPECT_NEAR(size * size * size, v[1], 1e-5 * size * size * size);
        for (unsigned long i = 0; i < cells.GetSize(); ++i)
            EXPECT_EQ(1000, cells[i]->ValidatePointers()) << i;
    }
}

TEST_F(PolySlice, ShellsBecomeModelsOfTheirOwn)
{
    GkPolyBrep* two = Block({0, 0, 0}, {1, 1, 1});
    AddBox(two, {3, 0, 0}, {1, 2, 1});
    GkTA<GkPolyBrep*> models(ctx);
    GkPolyBrep::ExtractShellsFromBrep(two, models);
    ASSERT_EQ(2UL, models.GetSize());
    EXPECT_EQ(two, models[0]);
    ExpectVolumes({1.0, 2.0}, Volumes(models), "two shells");
    GkPolyBrep* one = Block({0, 0, 0}, {1, 1, 1});
    GkTA<GkPolyBrep*> alone(ctx);
    GkPolyBrep::ExtractShellsFromBrep(one, alone);
    ASSERT_EQ(1UL, alone.GetSize());
    EXPECT_EQ(one, alone[0]);
    kept.push_back(one);
}

} // namespace
