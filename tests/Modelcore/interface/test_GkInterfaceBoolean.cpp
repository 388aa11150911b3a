// Booleans through the facade: the host's objects fetched by id, results
// marked by origin for the rounding that may follow, pieces, the mesh path
// and boolean trees.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkPoly.h"
#include "gkos_memory.h"
#include "../poly_boolean/PolyClosedMesh.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The host: ids name boxes (or nothing), meshes come from its table.
struct Host : GkInterfaceCallbacks {
    explicit Host(GkContext const& c) : GkInterfaceCallbacks(&c), context(c) {}
    GkContext const& context;
    std::map<unsigned long, std::function<GkBrep*()>> breps;
    std::map<unsigned long, std::function<GkPolyBrep*()>> meshes;
    std::vector<std::string> messages;
    std::vector<unsigned long> asked;
    std::map<unsigned long, long> failing; // ids whose B-rep hook fails, with its status
    bool meshesOfObjects = true;           // whether meshes of the kernel's own objects can be made

    long CreateBrepFromID(unsigned long id, unsigned long, GkBrep*& brep) override
    {
        asked.push_back(id);
        if (failing.count(id)) {
            brep = nullptr;
            return failing[id];
        }
        auto it = breps.find(id);
        brep = it == breps.end() ? nullptr : it->second();
        return 1000;
    }
    void UserMessage(char* text) override { messages.push_back(text); }
    int IsMesh(unsigned long id) override { return meshes.count(id) ? 1 : 0; }
    GkPolyBrep* CreatePolyFromID(unsigned long id, unsigned long, const CMeshingData&, int) override
    {
        auto it = meshes.find(id);
        return it == meshes.end() ? nullptr : it->second();
    }
    GkPolyBrep* CreatePolyFromSAG(GkSAGObject* object, unsigned long, const CMeshingData&, int) override
    {
        if (!meshesOfObjects || !object || object->GetType() != GK_TYPE_POLY_BREP)
            return nullptr;
        return new (context) GkPolyBrep(*static_cast<GkPolyBrep*>(object));
    }
};

// A B-rep that counts the ones alive, so that a test sees what a walk left
// behind: B-reps handed to the kernel are freed by it, not by the test.
struct CountedBrep : GkBrep {
    explicit CountedBrep(GkBrep const& other) : GkBrep(other) { ++alive; }
    ~CountedBrep() override { --alive; }
    static inline int alive = 0;
};

double Volume(GkBrep* brep)
{
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    EXPECT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0,
                                            0.0, 0.0));
    return volume;
}

Mesh BoxMesh(GkVector3d lo, double s)
{
    Mesh m;
    for (int i = 0; i < 8; ++i)
        m.points.push_back(lo + GkVector3d(i & 1 ? s : 0, i & 2 ? s : 0, i & 4 ? s : 0));
    // Two triangles a side, counter-clockwise from outside.
    int const quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& q : quads) {
        m.faces.push_back({q[0], q[1], q[2]});
        m.faces.push_back({q[0], q[2], q[3]});
    }
    return m;
}

struct InterfaceBooleans : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    Host host{context};
    GkInterface facade{host};
    CMeshingData meshing{};
    CPolyBooleanData poly{0};
    GkTA<GkBrep*> pieces{context};
    GkBrep* Box(GkVector3d c, double s) { return gktest::box(context, c, s); }
    void TearDown() override
    {
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
    }
};

TEST_F(InterfaceBooleans, NothingToMergeGivesTheTargetUntouched)
{
    std::unique_ptr<GkBrep> target(Box(GkVector3d(0, 0, 0), 2));
    CBooleanData request;
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, facade.BrepsBoolean(context, target.get(), nullptr, request, 0, 0, 0, result, pieces));
    EXPECT_EQ(target.get(), result);
    GkTA<GkFace*> faces(context);
    target->GetFaces(faces);
    EXPECT_EQ(0u, faces[0]->GetUserIndex1());
}

TEST_F(InterfaceBooleans, DifferenceMarksEdgesByOrigin)
{
    GkBrep* target = Box(GkVector3d(0, 0, 0), 2);
    GkBrep* tool = Box(GkVector3d(1, 1, 1), 2);
    CBooleanData request;
    request.Operation = 2;
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, facade.BrepsBoolean(context, target, tool, request, 0, 0, 0, result, pieces));
    std::unique_ptr<GkBrep> owned(result);
    ASSERT_NE(nullptr, result);
    EXPECT_NEAR(7.0, Volume(result), 1e-9);
    GkTA<GkEdge*> edges(context);
    ASSERT_EQ(1000, result->GetEdges(edges));
    int fresh = 0, fromTarget = 0, fromTool = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        unsigned long const f = edges[i]->GetAllFlags() & 0xffff;
        EXPECT_TRUE(f & 1);
        fresh += (f & 2) != 0;
        fromTool += (f & 4) != 0;
        fromTarget += (f & 8) != 0;
    }
    // The cube with a corner cut away: an L of two new edges on each of the
    // three cut faces, 3 inside the notch, the rest the target's own.
    EXPECT_EQ(6, fresh);
    EXPECT_EQ(3, fromTool);
    EXPECT_EQ((int)edges.GetSize() - 9, fromTarget);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(InterfaceBooleans, IdsWithoutABrepLeaveTheRequest)
{
    host.breps[10] = [this] { return Box(GkVector3d(0, 0, 0), 2); };
    host.breps[30] = [this] { return Box(GkVector3d(2, 0, 0), 2); };
    CBooleanData request;
    request.Operation = 7; // a tree code: union once 7 is taken off
    for (unsigned long id : {10ul, 20ul, 30ul})
        request.ObjectIDs.Add(id);
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, facade.BrepsBoolean(context, nullptr, nullptr, request, 0, 0, 0, result, pieces));
    std::unique_ptr<GkBrep> owned(result);
    ASSERT_NE(nullptr, result);
    EXPECT_NEAR(16.0, Volume(result), 1e-9);
    ASSERT_EQ(2u, request.ObjectIDs.GetSize());
    EXPECT_EQ(30u, request.ObjectIDs[1]);
    EXPECT_EQ((std::vector<unsigned long>{10, 20, 30}), host.asked);
}

TEST_F(InterfaceBooleans, CodesAndPieces)
{
    struct Row {
        unsigned long code;
        long status;
        double volume; // of the result, or -1 when pieces come back
        unsigned long pieces;
    } const rows[] = {{8, 1000, 1.0, 0}, {1, 1000, 1.0, 0}, {4, 1000, -1, 2}, {5, 1000, -1, 4}, {6, 1001, 0, 0}};
    for (Row const& row : rows) {
        CBooleanData request;
        request.Operation = (uint32_t)row.code;
        GkBrep* result = reinterpret_cast<GkBrep*>(&context); // must stay untouched for pieces
        GkBrep* const sentinel = result;
        EXPECT_EQ(row.status, facade.BrepsBoolean(context, Box(GkVector3d(0, 0, 0), 2), Box(GkVector3d(1, 1, 1), 2),
                                                  request, 0, 0, 0, result, pieces))
            << row.code;
        if (row.status != 1000)
            continue;
        if (row.volume > 0) {
            std::unique_ptr<GkBrep> owned(result);
            EXPECT_NEAR(row.volume, Volume(result), 1e-9) << row.code;
        } else {
            EXPECT_EQ(sentinel, result) << row.code;
            EXPECT_EQ(row.pieces, pieces.GetSize()) << row.code;
        }
        for (unsigned long i = 0; i < pieces.GetSize(); ++i)
            delete pieces[i];
        pieces.ReSet();
    }
}

TEST_F(InterfaceBooleans, RoundingIsTriedOnlyWhenAsked)
{
    for (int asked = 0; asked < 2; ++asked) {
        host.messages.clear();
        CBooleanData request;
        request.Operation = 0;
        request.FilletRadius = asked ? 0.1 : 0.0;
        request.FilletNewEdges = 1;
        // A section no generator makes: the rounding, when tried, fails whatever
        // the edges.
        request.CrossSectionType = 9;
        GkBrep* result = nullptr;
        ASSERT_EQ(1000, facade.BrepsBoolean(context, Box(GkVector3d(0, 0, 0), 2), Box(GkVector3d(1, 1, 1), 2),
                                            request, 0, 0, 0, result, pieces));
        delete result;
        // The rounding reports its failure to the user; the union stands.
        ASSERT_EQ(asked ? 1u : 0u, host.messages.size());
        if (asked)
            EXPECT_EQ("Error: Automatic Boolean Filleting Failed ", host.messages[0]);
    }
}

TEST_F(InterfaceBooleans, MeshPathAndCutModes)
{
    host.meshes[1] = [this] { return BuildClosedMesh(context, BoxMesh(GkVector3d(0, 0, 0), 2)); };
    host.meshes[2] = [this] { return BuildClosedMesh(context, BoxMesh(GkVector3d(1, 1, 1), 2)); };
    CBooleanData request;
    request.Operation = 2;
    request.ObjectIDs.Add(1);
    request.ObjectIDs.Add(2);
    GkSAGObject* result = nullptr;
    GkTA<GkSAGObject*> sagPieces(context);
    ASSERT_EQ(1000, facade.SAGBoolean(context, nullptr, nullptr, request, 0, 0, 0, 0, meshing, poly, result,
                                      sagPieces));
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(GK_TYPE_POLY_BREP, result->GetType());
    std::unique_ptr<GkPolyBrep> mesh(static_cast<GkPolyBrep*>(result));
    double area = 0, volume = 0;
    GkVector3d centroid;
    ASSERT_EQ(1000, mesh->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0));
    EXPECT_NEAR(7.0, volume, 1e-9);

    // A mesh the host cannot make: 1006.
    request.ObjectIDs.Add(3);
    EXPECT_EQ(1006, facade.MeshBoolean(context, nullptr, nullptr, request, 0, meshing, poly, result, sagPieces));
}

// A polygon model that counts the ones alive.
struct CountedPoly : GkPolyBrep {
    explicit CountedPoly(GkPolyBrep const& other) : GkPolyBrep(other) { ++alive; }
    ~CountedPoly() override { --alive; }
    static inline int alive = 0;
};

// An exhausted heap on the mesh path, in taking the host's model or in the
// boolean, is answered as the B-rep boolean answers it: 1001, with every
// model the host handed over freed and no result.
TEST_F(InterfaceBooleans, TheMeshPathFreesTheHostsModelsWhenTheHeapGivesOut)
{
    struct Row {
        const char* where;
        unsigned long armedBy; // the id whose model, once made, refuses the next allocation
    } rows[] = {{"taking the first model", 1}, {"the boolean", 2}};
    for (const Row& row : rows) {
        for (unsigned long id = 1; id <= 2; ++id)
            host.meshes[id] = [this, id, &row] {
                std::unique_ptr<GkPolyBrep> built(
                    BuildClosedMesh(context, BoxMesh(GkVector3d(id - 1.0, id - 1.0, id - 1.0), 2)));
                GkPolyBrep* made = new (context) CountedPoly(*built);
                built.reset();
                if (id == row.armedBy)
                    gkos_SetAllocationFailures(1);
                return made;
            };
        CBooleanData request;
        request.Operation = 2;
        request.ObjectIDs.Add(1);
        request.ObjectIDs.Add(2);
        GkSAGObject* result = nullptr;
        GkTA<GkSAGObject*> sagPieces(context);
        EXPECT_EQ(1001, facade.MeshBoolean(context, nullptr, nullptr, request, 0, meshing, poly, result, sagPieces))
            << row.where;
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(nullptr, result) << row.where;
        EXPECT_EQ(0u, sagPieces.GetSize()) << row.where;
        EXPECT_EQ(0, CountedPoly::alive) << row.where;
    }
}

TEST_F(InterfaceBooleans, TreesCombineAndInvalidNumbersAreSkipped)
{
    host.breps[1] = [this] { return Box(GkVector3d(0, 0, 0), 2); };
    host.breps[2] = [this] { return Box(GkVector3d(4, 0, 0), 2); };
    std::vector<std::unique_ptr<CBooleanData>> owned;
    GkTA<CBooleanData*> requests(context);
    auto add = [&](uint32_t op, unsigned long id, int a, int b) {
        owned.emplace_back(new CBooleanData);
        owned.back()->Operation = op;
        if (id)
            owned.back()->ObjectIDs.Add(id);
        owned.back()->TreeA = a;
        owned.back()->TreeB = b;
        requests.Add(owned.back().get());
    };
    add(0, 1, 0, 0); // tree 1: box 1
    add(6, 2, 0, 0); // finishes tree 1, tree 2: box 2
    add(7, 0, 0, 2); // combine with TreeA 0: skipped
    add(7, 0, 1, 2); // union of copies of trees 1 and 2
    GkTA<GkSAGObject*> results(context);
    ASSERT_EQ(1000, facade.EvaluateTree(context, requests, 0, 0, 0, 0, meshing, poly, results));
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_EQ("Error:  Obj A has Invalid Tree Number - Skipping", host.messages[0]);
    ASSERT_EQ(1u, results.GetSize()); // the combination; both trees used
    EXPECT_NEAR(16.0, Volume(static_cast<GkBrep*>(results[0])), 1e-9);
    delete results[0];
}

// Walks that stop part way, most of them at a host hook that fails: every
// object the walk built (current objects, trees, copies of trees, B-reps
// fetched for a request) is freed. The host's B-reps count themselves; the
// meshes are held to it by the sanitizer's leak check of the run. Engine
// failures, which delete their operands themselves, are freed once. Walks of
// meshes that succeed free the operands the mesh path leaves behind.
TEST_F(InterfaceBooleans, TreeWalksFreeWhatTheyBuiltOnEveryExit)
{
    auto counted = [this](GkVector3d corner) {
        std::unique_ptr<GkBrep> box(Box(corner, 2));
        return static_cast<GkBrep*>(new (context) CountedBrep(*box));
    };
    host.breps[1] = [=] { return counted(GkVector3d(0, 0, 0)); };
    host.breps[2] = [=] { return counted(GkVector3d(1, 1, 1)); };
    host.failing[9] = 1017;
    host.meshes[11] = [this] { return BuildClosedMesh(context, BoxMesh(GkVector3d(0, 0, 0), 2)); };
    host.meshes[12] = [this] { return BuildClosedMesh(context, BoxMesh(GkVector3d(1, 1, 1), 2)); };
    host.meshes[13] = [] { return (GkPolyBrep*)nullptr; };
    struct Step {
        uint32_t op;
        std::vector<unsigned long> ids;
        int a, b;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool meshesOfObjects;
        long status;
        unsigned long results;
        double volume; // of the first result when positive
    } const rows[] = {
        {"B-rep hook fails on a later request", {{0, {1}, 0, 0}, {2, {9}, 0, 0}}, true, 1001, 0, 0},
        {"B-rep hook fails after the first object", {{0, {1, 9}, 0, 0}}, true, 1001, 0, 0},
        {"B-rep hook fails with a finished tree", {{0, {1}, 0, 0}, {6, {2, 9}, 0, 0}}, true, 1001, 0, 0},
        {"mesh hook fails on a later request", {{0, {11}, 0, 0}, {1, {13}, 0, 0}}, true, 1001, 0, 0},
        {"mesh of the current object fails", {{0, {11}, 0, 0}, {1, {12}, 0, 0}}, false, 1001, 0, 0},
        {"mesh of tree copies fails", {{0, {11}, 0, 0}, {6, {12}, 0, 0}, {7, {}, 1, 2}}, false, 1001, 0, 0},
        {"engine refuses a code", {{6, {1, 2}, 0, 0}}, true, 1001, 0, 0},
        {"engine refuses a tree code", {{0, {1}, 0, 0}, {13, {}, 1, 1}}, true, 1001, 0, 0},
        {"meshes merged into the current object", {{0, {11}, 0, 0}, {2, {12}, 0, 0}}, true, 1000, 1, 7.0},
        {"mesh trees combined", {{0, {11}, 0, 0}, {6, {12}, 0, 0}, {7, {}, 1, 2}}, true, 1000, 1, 15.0},
        {"mesh pieces end the current object", {{0, {11}, 0, 0}, {5, {12}, 0, 0}}, true, 1000, 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        host.meshesOfObjects = row.meshesOfObjects;
        std::vector<std::unique_ptr<CBooleanData>> owned;
        GkTA<CBooleanData*> requests(context);
        for (Step const& step : row.steps) {
            owned.emplace_back(new CBooleanData);
            owned.back()->Operation = step.op;
            for (unsigned long id : step.ids)
                owned.back()->ObjectIDs.Add(id);
            owned.back()->TreeA = step.a;
            owned.back()->TreeB = step.b;
            requests.Add(owned.back().get());
        }
        GkTA<GkSAGObject*> results(context);
        EXPECT_EQ(row.status, facade.EvaluateTree(context, requests, 0, 0, 0, 0, meshing, poly, results));
        if (row.status == 1000 && row.results == 0)
            EXPECT_LT(0u, results.GetSize()); // the pieces, and nothing else
        else
            EXPECT_EQ(row.results, results.GetSize());
        if (row.volume > 0 && results.GetSize() > 0) {
            ASSERT_EQ(GK_TYPE_POLY_BREP, results[0]->GetType());
            double area = 0, volume = 0;
            GkVector3d centroid;
            ASSERT_EQ(1000, static_cast<GkPolyBrep*>(results[0])->ComputeProperties(GkVector3d(0, 0, 0), area,
                                                                                     volume, centroid, nullptr, 0.0));
            EXPECT_NEAR(row.volume, volume, 1e-9);
        }
        for (unsigned long i = 0; i < results.GetSize(); ++i)
            delete results[i];
        EXPECT_EQ(0, CountedBrep::alive);
        CountedBrep::alive = 0;
    }
}

TEST_F(InterfaceBooleans, CuttingReturnsCopiesOrPieces)
{
    std::unique_ptr<GkBrep> a(Box(GkVector3d(0, 0, 0), 2)), b(Box(GkVector3d(1, 1, 1), 2));
    GkTA<GkBrep*> operands(context), output(context);
    operands.Add(a.get());
    ASSERT_EQ(1000, GkInterface::BrepsCutting(context, operands, 0, 1, 1, output));
    ASSERT_EQ(1u, output.GetSize());
    EXPECT_NE(a.get(), output[0]);
    EXPECT_EQ(nullptr, operands[0]);
    delete output[0];
    output.ReSet();
    operands.ReSet();
    operands.Add(a.get());
    operands.Add(b.get());
    ASSERT_EQ(1000, GkInterface::BrepsCutting(context, operands, 0, 0, 1, output));
    EXPECT_EQ(2u, output.GetSize()); // the tool's two pieces only
    for (unsigned long i = 0; i < output.GetSize(); ++i)
        delete output[i];
    GkTA<GkBrep*> empty(context);
    EXPECT_EQ(1001, GkInterface::BrepsCutting(context, empty, 0, 1, 1, output));
}

// An exhausted heap inside the walk is a failure as the engine's: the
// target and the operand of the step under way are freed, whether the
// caller gave them or the host supplied them.
TEST_F(InterfaceBooleans, AnExhaustedHeapInTheWalkFreesTheOperandsItHolds)
{
    auto counted = [this](GkVector3d c, bool arm) {
        std::unique_ptr<GkBrep> box(Box(c, 2));
        GkBrep* const made = new (context) CountedBrep(*box);
        box.reset();
        if (arm) // the walk's next allocation is refused
            gkos_SetAllocationFailures(1);
        return made;
    };
    struct Row {
        char const* name;
        bool givenTarget, givenTool;
    };
    Row const rows[] = {
        {"given target and tool, refused at once", true, true},
        {"given target, the tool refused once supplied", true, false},
        {"both supplied, the tool refused once supplied", false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        CountedBrep::alive = 0;
        host.breps.clear();
        CBooleanData request;
        GkBrep* target = row.givenTarget ? counted(GkVector3d(0, 0, 0), false) : nullptr;
        GkBrep* tool = nullptr;
        if (!row.givenTarget) {
            host.breps[10] = [&] { return counted(GkVector3d(0, 0, 0), false); };
            request.ObjectIDs.Add(10ul);
        }
        if (row.givenTool) {
            tool = counted(GkVector3d(1, 1, 1), false);
            gkos_SetAllocationFailures(1);
        } else {
            host.breps[20] = [&] { return counted(GkVector3d(1, 1, 1), true); };
            request.ObjectIDs.Add(20ul);
        }
        GkBrep* result = nullptr;
        long const status = facade.BrepsBoolean(context, target, tool, request, 0, 0, 0, result, pieces);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(1001, status);
        EXPECT_EQ(nullptr, result);
        EXPECT_EQ(0u, pieces.GetSize());
        EXPECT_EQ(0, CountedBrep::alive);
        CountedBrep::alive = 0;
    }
}

} // namespace
