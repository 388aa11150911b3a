// Quadric decimation pinned to the last bit: the mesh a run leaves, the
// order of its elements and the cached geometry of its faces, on noisy
// closed meshes and on open ones with hard edges, with and without a view.
// A change in which edge collapses when, or in what a collapse computes,
// changes the fingerprint; work that only makes a run faster must not.

#include "DecimateFixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

// A repeatable jitter in [-1, 1] from an index, the same on every platform.
double Jitter(unsigned long i)
{
    uint64_t x = (uint64_t)i * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E5ULL;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 29;
    return (double)(x % 2000001ULL) / 1000000.0 - 1.0;
}

// The sphere with every point moved radially by up to 0.2 %.
PolySolid NoisySphere(int rings, int sectors)
{
    PolySolid s = LatLongSphere(rings, sectors);
    for (size_t i = 0; i < s.points.size(); ++i)
        s.points[i] = s.points[i] * (1.0 + 0.002 * Jitter(i));
    return s;
}

// A torus of radii 1 and 0.4, its tube radius jittered by up to 0.002.
PolySolid NoisyTorus(int rings, int sectors)
{
    PolySolid s{"torus", {}, {}};
    const double pi = 3.141592653589793;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            const double u = 2 * pi * i / rings, v = 2 * pi * j / sectors;
            const double r = 0.4 + 0.002 * Jitter((unsigned long)(i * sectors + j));
            s.points.push_back({(1 + r * std::cos(v)) * std::cos(u), (1 + r * std::cos(v)) * std::sin(u),
                                r * std::sin(v)});
        }
    auto at = [rings, sectors](int i, int j) { return (i % rings) * sectors + (j % sectors); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return s;
}

struct Fingerprint {
    uint64_t h = 1469598103934665603ULL;
    void Bytes(const void* p, size_t n)
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ULL;
        }
    }
    void Double(double x) { Bytes(&x, sizeof x); }
    void Long(long x) { Bytes(&x, sizeof x); }
    void Vector(const GkVector3d& v)
    {
        Double(v.x);
        Double(v.y);
        Double(v.z);
    }
};

class QuadricExactResults : public DecimateTest {
protected:
    // Every element in the order the model lists it, with its links as list
    // positions, every point and the faces' cached normal, deviation and centre.
    uint64_t FingerprintOfModel() const
    {
        GkTA<GkPolyVertex*> vertices(ctx);
        GkTA<GkPolyEdge*> edges(ctx);
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyVertices(vertices);
        brep->GetPolyEdges(edges);
        brep->GetPolyFaces(faces);
        std::unordered_map<const void*, long> at;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            at[vertices[i]] = (long)i;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            at[edges[i]] = (long)i;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            at[faces[i]] = (long)i;
        auto index = [&at](const void* p) { return p ? (at.count(p) ? at[p] : -2L) : -1L; };
        Fingerprint f;
        f.Long((long)vertices.GetSize());
        f.Long((long)edges.GetSize());
        f.Long((long)faces.GetSize());
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            f.Vector(vertices[i]->GetPoint());
            f.Double(vertices[i]->GetTolerance());
            f.Long(index(vertices[i]->GetFirstPolyEdge()));
        }
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkPolyEdge* e = edges[i];
            f.Long(index(e->GetStartVertex()));
            f.Long(index(e->GetRadial()));
            f.Long(index(e->GetNextEdgeAtV()));
            f.Long(index(e->GetCCWPolyEdge()));
            f.Long(index(e->GetPolyFace()));
            f.Long(e->GetLongValue());
        }
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkPolyFace* face = faces[i];
            f.Double(face->GetMaxDeviation());
            if (face->GetMaxDeviation() > -1e20)
                f.Vector(face->GetNormal(0, 0));
            f.Vector(face->GetPoint(0));
        }
        return f.h;
    }
};

TEST_F(QuadricExactResults, EveryRunLeavesTheSameMeshToTheLastBit)
{
    enum View { NONE, DIRECTION, EYE };
    struct Case {
        const char* name;
        bool torus;
        int holesEvery;     // every n-th face left out (0: closed)
        int hardEvery;      // every n-th edge marked hard (0: none)
        int notANumber;     // one corner with an x that is not a number
        double ratio, maximumError;
        int lengthCost;
        double boundaryFactor;
        View view;
        unsigned long faces;
        uint64_t fingerprint;
    } cases[] = {
        {"sphere", false, 0, 0, 0, 0.9, 0.0, 0, 0.5, NONE, 148, 0x0e562b9c7ebe1a33ULL},
        {"torus", true, 0, 0, 0, 0.9, 0.0, 0, 0.5, NONE, 172, 0xd1c630e69abce6d2ULL},
        {"view direction", false, 0, 0, 0, 0.9, 0.0, 0, 0.5, DIRECTION, 148, 0x5dbe774316d6dd18ULL},
        {"eye point", true, 0, 0, 0, 0.9, 0.0, 0, 0.5, EYE, 172, 0xd7cf01be44830718ULL},
        {"holes and hard edges", false, 37, 13, 0, 0.9, 0.0, 0, 0.5, NONE, 199, 0x7552f4d4ae934c9dULL},
        {"holes held", true, 37, 0, 0, 0.9, 0.0, 0, 0.0, NONE, 153, 0x435ad89e22522fe7ULL},
        {"length cost", false, 0, 0, 0, 0.5, 0.08, 1, 0.5, NONE, 1222, 0x4cc8ba31a7b6ae34ULL},
        {"error limit", false, 0, 0, 0, 0.95, 3e-5, 0, 0.5, NONE, 1520, 0x485adb2564c2c871ULL},
        // Refused as bad input: the model stays as it was built.
        {"not a number", false, 0, 0, 1, 0.9, 0.0, 0, 0.5, NONE, 1520, 0x86cd8260d7b13516ULL},
    };
    for (const Case& c : cases) {
        delete brep;
        NewBrep();
        PolySolid solid = c.torus ? NoisyTorus(24, 36) : NoisySphere(20, 40);
        if (c.holesEvery) {
            std::vector<std::vector<int>> kept;
            for (size_t i = 0; i < solid.faces.size(); ++i)
                if (i % (size_t)c.holesEvery != 5)
                    kept.push_back(solid.faces[i]);
            solid.faces = kept;
        }
        if (c.notANumber)
            solid.points[solid.points.size() / 3].x = std::nan("");
        BuildGluedSolid(solid);
        if (c.hardEvery) {
            GkTA<GkPolyEdge*> edges(ctx);
            brep->GetPolyEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); i += (unsigned long)c.hardEvery)
                edges[i]->SetLongValue(99999999);
        }
        GkVector3d direction(0.3, 0.4, 1.0), eye(3.0, 2.0, 5.0);
        GkPolyDecimate decimator(brep, c.ratio, c.maximumError, c.lengthCost, 30.0, 1.0, c.boundaryFactor);
        const long status = c.view == NONE        ? decimator.DoQuadricDecimation(nullptr, 1)
                            : c.view == DIRECTION ? decimator.DoQuadricDecimation(&direction, 1)
                                                  : decimator.DoQuadricDecimation(&eye, 0);
        EXPECT_EQ(c.notANumber ? 1007 : 1000, status) << c.name;
        EXPECT_EQ(c.faces, CountFaces()) << c.name;
        EXPECT_EQ(c.fingerprint, FingerprintOfModel()) << c.name << std::hex << " 0x" << FingerprintOfModel();
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID)) << c.name;
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_EDGE_ATTR_ID)) << c.name;
    }
}

// A run on some tens of thousands of faces makes arrays of several large
// pages and hands the blocks it releases to its later arrays, which find
// them holding what the earlier ones left. With the model's last face a
// quadrilateral, the first reading fills nearly all its arrays before it
// gives up, and the reading after the split gets those blocks back. Both
// runs leave the mesh of arrays made fresh, to the last bit.
TEST_F(QuadricExactResults, ALargeRunGivesTheSameMeshOnReusedBlocks)
{
    struct Case {
        const char* name;
        bool lastQuad;
        double ratio;
        unsigned long faces;
        uint64_t fingerprint;
    } cases[] = {
        {"triangles", false, 0.9, 6600, 0xbc10e6091fa8130dULL},
        {"last face a quadrilateral", true, 0.5, 33000, 0xda87176d9ab0f943ULL},
    };
    for (const Case& c : cases) {
        delete brep;
        NewBrep();
        PolySolid solid = NoisyTorus(150, 220);
        if (c.lastQuad) {
            const std::vector<int> a = solid.faces[solid.faces.size() - 2], b = solid.faces.back();
            solid.faces.pop_back();
            solid.faces.back() = {a[0], a[1], a[2], b[2]};
        }
        BuildGluedSolid(solid);
        GkPolyDecimate decimator(brep, c.ratio, 0.0, 0, 30.0, 1.0, 0.5);
        EXPECT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1)) << c.name;
        EXPECT_EQ(c.faces, CountFaces()) << c.name;
        EXPECT_EQ(c.fingerprint, FingerprintOfModel()) << c.name << std::hex << " 0x" << FingerprintOfModel();
        EXPECT_TRUE(AllTriangles()) << c.name;
        EXPECT_EQ(0u, CountLamina()) << c.name;
        EXPECT_EQ(1000, brep->ValidatePointers()) << c.name;
    }
}

// A model that defers its face deletions gets every face a run takes away,
// emptied but still in its shell, and frees them once when it goes; the
// faces kept are those of a run that deletes at once.
TEST_F(QuadricExactResults, ARunHandsItsVanishedFacesToADeferringModel)
{
    for (int pooled = 0; pooled < 2; ++pooled) {
        SCOPED_TRACE(pooled ? "pooled" : "plain");
        // The run that deletes at once, for the faces it keeps.
        delete brep;
        NewBrep(pooled);
        BuildGluedSolid(NoisySphere(20, 40));
        const unsigned long before = CountFaces();
        GkPolyDecimate plain(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, plain.DoQuadricDecimation(nullptr, 1));
        const unsigned long after = CountFaces();
        ASSERT_EQ(148u, after);
        const uint64_t fingerprint = FingerprintOfModel();

        delete brep;
        NewBrep(pooled);
        GkPolyShell* shell = BuildGluedSolid(NoisySphere(20, 40));
        GkTA<GkPolyFace*> deferred(ctx);
        brep->SetDeletedFaces(&deferred);
        GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
        ASSERT_EQ(before - after, deferred.GetSize());
        std::unordered_map<const void*, int> seen;
        for (unsigned long i = 0; i < deferred.GetSize(); ++i) {
            EXPECT_EQ(0u, deferred[i]->GetSize());
            EXPECT_EQ(shell, deferred[i]->GetPolyShell());
            EXPECT_EQ(0, seen[deferred[i]]++);
        }
        // The model lists the deferred faces and the kept ones, each of
        // these with its one loop.
        GkTA<GkPolyFace*> faces(ctx);
        brep->GetPolyFaces(faces);
        unsigned long kept = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (faces[i]->GetSize() == 1)
                ++kept;
            else
                EXPECT_EQ(1, seen[faces[i]]);
        EXPECT_EQ(after, kept);
        EXPECT_EQ(before, faces.GetSize());
        // Once the deferred faces have left their shell the model is the one
        // the other run leaves; the model frees them all the same.
        for (unsigned long i = 0; i < deferred.GetSize(); ++i)
            shell->Remove(deferred[i]);
        EXPECT_EQ(fingerprint, FingerprintOfModel());
        delete brep;
        brep = nullptr;
        EXPECT_EQ(0u, deferred.GetSize());
    }
}

// Edges that carry an attribute of the caller's go with the faces that
// vanish, each letting go of it as its deletion does, and leave the mesh of
// a run without them: the attribute ends with the remaining edges as its
// users, in the model's order.
TEST_F(QuadricExactResults, VanishedEdgesLetGoOfTheirAttributes)
{
    for (int pooled = 0; pooled < 2; ++pooled) {
        SCOPED_TRACE(pooled ? "pooled" : "plain");
        delete brep;
        NewBrep(pooled);
        BuildGluedSolid(NoisySphere(20, 40));
        GkPolyDecimate plain(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, plain.DoQuadricDecimation(nullptr, 1));
        const uint64_t fingerprint = FingerprintOfModel();

        delete brep;
        NewBrep(pooled);
        BuildGluedSolid(NoisySphere(20, 40));
        GkAttribute* shared = new (ctx) GkLongAttribute(4242, 7, GK_ATTR_SHARE_KEEP);
        GkTA<GkPolyEdge*> edges(ctx);
        brep->GetPolyEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edges[i]->AddAttribute(shared);
        GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        ASSERT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1));
        EXPECT_EQ(fingerprint, FingerprintOfModel());
        brep->GetPolyEdges(edges);
        GkTA<GkAObject*> users(ctx);
        shared->GetUsers(users);
        ASSERT_EQ(edges.GetSize(), users.GetSize());
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_EQ(static_cast<GkAObject*>(edges[i]), users[i]);
        // Taken off the remaining edges before the model goes: a pooled
        // model frees its elements without their destructors.
        delete shared;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_FALSE(edges[i]->HasAttributeSlot() && edges[i]->FindAttribute(4242));
    }
}

// Within a run a moved face's normal waits until it is read; a collapse
// asked for on its own leaves every face it moved current at once.
TEST_F(QuadricExactResults, ACollapseOutsideARunLeavesTheMovedFacesCurrent)
{
    NewBrep();
    BuildGluedSolid(NoisySphere(8, 12));
    GkTA<GkPolyEdge*> edges(ctx);
    brep->GetPolyEdges(edges);
    GkPolyEdge* edge = edges[edges.GetSize() / 2];
    GkPolyVertex* survivor = edge->GetStartVertex();
    GkQuadricEdgeAttr attribute(GK_QUADRIC_EDGE_ATTR_ID, GK_ATTR_COPY_KEEP);
    attribute.SetPoint(0.5 * (edge->GetStartPoint() + edge->GetEndPoint()));
    GkPolyDecimate decimator(brep, 0.5, 0.0, 0, 30.0, 1.0, 0.5);
    int squeezed = 0;
    GkTA<GkPolyEdge*> changed(ctx);
    GkTA<GkQuadricEdgeAttr*> changedAttributes(ctx);
    ASSERT_EQ(1000, decimator.SqueezeEdge(edge, &attribute, squeezed, changed, changedAttributes));
    ASSERT_EQ(1, squeezed);
    GkTA<GkPolyFace*> faces(ctx);
    survivor->GetPolyFaces(faces);
    ASSERT_GT(faces.GetSize(), 3u);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_GT(faces[i]->GetMaxDeviation(), -1e20) << i;
        const GkVector3d cached = faces[i]->GetNormal(0, 0);
        const GkVector3d centre = faces[i]->GetPoint(0);
        const GkVector3d fresh = faces[i]->GetNormal(1, 0);
        EXPECT_TRUE(cached.x == fresh.x && cached.y == fresh.y && cached.z == fresh.z) << i;
        const GkVector3d freshCentre = faces[i]->GetPoint(0);
        EXPECT_TRUE(centre.x == freshCentre.x && centre.y == freshCentre.y && centre.z == freshCentre.z) << i;
    }
    EXPECT_EQ(1000, brep->ValidatePointers());
}

// A caller's quadric record on a vertex keeps the run on the model, where
// a plain model of triangles runs over arrays: with the record empty and
// a vertex count that makes the ratio stop after the same collapse either
// way (600 vertices, 540 collapses), both runs leave the same mesh to the
// last bit, as each costs its edges the same way.
TEST_F(QuadricExactResults, ARunOnTheModelLeavesTheMeshOfARunOverArrays)
{
    uint64_t fingerprint[2] = {0, 0};
    unsigned long faces[2] = {0, 0};
    for (int onModel = 0; onModel < 2; ++onModel) {
        delete brep;
        NewBrep();
        BuildGluedSolid(NoisyTorus(20, 30));
        GkTA<GkPolyVertex*> vertices(ctx);
        brep->GetPolyVertices(vertices);
        ASSERT_EQ(600u, vertices.GetSize());
        GkQuadricVertexAttr* own = nullptr;
        if (onModel) {
            own = new GkQuadricVertexAttr(GK_QUADRIC_VERTEX_ATTR_ID, GK_ATTR_COPY_KEEP);
            vertices[vertices.GetSize() / 2]->AddAttribute(own);
        }
        GkPolyDecimate decimator(brep, 0.9, 0.0, 0, 30.0, 1.0, 0.5);
        EXPECT_EQ(1000, decimator.DoQuadricDecimation(nullptr, 1)) << onModel;
        EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID)) << onModel;
        delete own;
        faces[onModel] = CountFaces();
        fingerprint[onModel] = FingerprintOfModel();
    }
    EXPECT_EQ(120u, faces[0]);
    EXPECT_EQ(faces[0], faces[1]);
    EXPECT_EQ(fingerprint[0], fingerprint[1]) << std::hex << fingerprint[0] << " " << fingerprint[1];
}

} // namespace
