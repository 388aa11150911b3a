/*
 * Builds small neutral solids, mostly a unit cube with a fault or an extra face, and checks the
 * kernel B-reps made from them. Faces go into a component store, are bound, gathered into a shell
 * and then into a B-rep. The importer takes that B-rep after its tolerance; a receptacle records
 * what it delivers, including exceptions, and a logger keeps its messages. Two tests go round the
 * importer: one links hand-made edge records, the other calls the converter directly on
 * non-manifold B-reps.
 */
#include "QxKalyxSpxObject.h"
#include "RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/TopologyTestSupport.h"

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

using qxtest::KeepLogger;
using qxtest::RecordingReceptacle;
using topology_support::AddCube;
using topology_support::AddPolygonFace;
using topology_support::NewInfinitePlane;
using topology_support::Uses;

namespace {

// The shells and B-reps are built on the store, so the store has to outlive them. The tests hold
// them in locals, which are gone before the fixture is destroyed.
struct BrepImport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    RecordingReceptacle receptacle;
    QxNoIdentifier id;
    QxSpxSolidComponents store;
    QxSpxStack workspace;

    // A B-rep over the first count faces of the store, all used forwards, as
    // one closed shell or as an open sheet.
    std::unique_ptr<QxSpxBrep> Solid(unsigned int count, bool closed = true)
    {
        // Each face of the store is bound, even those past count, before a shell refers to any of
        // them.
        for (unsigned int f = 0; f < store.GetNumberFaces(); ++f)
            EXPECT_EQ(store.BindInfiniteFace(f), 1000);
        std::vector<std::pair<unsigned int, bool> > faces;
        for (unsigned int f = 0; f < count; ++f)
            faces.push_back({f, true});
        QxSpxShell* shell = new QxSpxShell(store);
        EXPECT_EQ(shell->SetFaces(Uses(faces)), 1000);
        std::unique_ptr<QxSpxBrep> brep(new QxSpxBrep(store));
        if (closed) {
            // A closed shell is handed over and not deleted here, while CreateOpenShell leaves the
            // shell with the caller, who must delete it. Treating both branches alike would either
            // leak the shell or free it twice.
            EXPECT_EQ(brep->AddClosedShell(shell, true, false), 1000);
        } else {
            EXPECT_EQ(brep->CreateOpenShell(shell), 1000);
            delete shell;
        }
        return brep;
    }

    void Measure(GkBrep const* brep, double& area, double& volume)
    {
        // Callers use just the area and the volume. The mass and the moments are there because the
        // call demands them. For the unit cube the results must be 6 and 1.
        GkMassPropertyBehavior behavior;
        double mass = 0;
        GkTA<GkVector3d> moments(context);
        EXPECT_EQ(brep->ComputePreciseProperties(1e-10, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments),
                  1000);
    }
};

} // namespace

TEST_F(BrepImport, CubeBecomesAClosedKernelSolid)
{
    AddCube(store, 2);
    std::unique_ptr<QxSpxBrep> cube = Solid(6);
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    EXPECT_EQ(importer.PassBrep(id, cube.get()), 1000);
    EXPECT_TRUE(receptacle.exceptions.empty());
    ASSERT_EQ(receptacle.breps.size(), 1u);
    // The receptacle holds the delivered B-rep; the test borrows it and must not delete it.
    GkBrep const* brep = receptacle.breps[0];
    EXPECT_EQ(brep->ValidatePointers(), 1000);
    EXPECT_TRUE(brep->IsManifoldSolid());
    GkTA<GkEdge*> edges(context), lamina(context);
    GkTA<GkFace*> faces(context);
    EXPECT_EQ(brep->GetEdges(edges), 1000);
    EXPECT_EQ(brep->GetFaces(faces), 1000);
    // Lamina edges are those with a face on one side only, so a closed solid has none. The 12
    // edges show that neighbours share them: six faces with four sides each make 24 uses, two for
    // each edge. Unshared edges would give 24 edges, all lamina.
    EXPECT_EQ(brep->GetLaminaEdges(lamina), 1000);
    EXPECT_EQ(edges.GetSize(), 12u);
    EXPECT_EQ(faces.GetSize(), 6u);
    EXPECT_EQ(lamina.GetSize(), 0u);
    double area = 0, volume = 0;
    Measure(brep, area, volume);
    EXPECT_NEAR(volume, 1.0, 1e-9);
    EXPECT_NEAR(area, 6.0, 1e-9);
    // Clearing the log makes index 5 below count from the start of the report and not from
    // messages of the import.
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    EXPECT_EQ(logger.AtSeverity(7).at(5), "Breps:                  1 found       1 created       0 failed");
}

TEST_F(BrepImport, FailedSolidIsDeliveredAsItsGoodFaces)
{
    // A cube whose sixth face lies on a patch collapsed to a line, which no
    // kernel face can take.
    AddCube(store, 0);
    std::unique_ptr<QxSpxBrep> cube = Solid(6);
    // The surface is swapped inside the finished B-rep, so its topology stays that of a complete
    // cube and just the geometry of one face is bad. The old surface is deleted first because the
    // face's pointer is about to be overwritten.
    QxSpxSolidFace* sixth = cube->GetComponents().GetInternal()->p_faces[5];
    delete sixth->p_surface;
    // The four corners fall together in pairs, two at (1, 0, 0) and two at (1, 1, 1), so the patch
    // has no area.
    double const collapsed[4][4] = {{1, 0, 0, -DBL_MAX}, {1, 0, 0, -DBL_MAX}, {1, 1, 1, -DBL_MAX}, {1, 1, 1, -DBL_MAX}};
    sixth->p_surface = neutral_test::NewBilinearSurface(workspace(), collapsed);
    QxSpxImporterToKalyxReceptacle importer(context, logger, receptacle, nullptr);
    ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
    // The call still returns 1000: the failure of the solid is reported through the receptacle as
    // an exception, and the good faces arrive next to it. Callers who look at the status alone
    // would miss it.
    EXPECT_EQ(importer.PassBrep(id, cube.get()), 1000);
    ASSERT_EQ(receptacle.exceptions.size(), 1u);
    EXPECT_EQ(receptacle.exceptions[0].kind, 7);
    EXPECT_EQ(receptacle.exceptions[0].status, 1001);
    ASSERT_EQ(receptacle.breps.size(), 1u);
    GkTA<GkFace*> faces(context);
    EXPECT_EQ(receptacle.breps[0]->GetFaces(faces), 1000);
    EXPECT_EQ(faces.GetSize(), 5u);
    // The fallback starts again with all six faces, logs each attempt and goes on after the one
    // that fails, which leaves the five faces counted above.
    EXPECT_EQ(logger.Count("In fallback path: Trying to create B-rep face", 0), 6);
    EXPECT_EQ(logger.Count("In fallback path: Unable to create B-rep face", 5), 1);
    logger.messages.clear();
    EXPECT_EQ(importer.ReportCounts(), 1000);
    // The totals count the B-rep as created, not failed, although one face was lost, because
    // something was delivered.
    EXPECT_EQ(logger.AtSeverity(7).at(5), "Breps:                  1 found       1 created       0 failed");
}

TEST(EdgeuseLinks, UsesOfAnEdgeFormOneRadialList)
{
    GkContext context{1000, 200, 200, 200};
    // The links form a ring that starts at use 0 and passes through each use and its mate once.
    // For {1, 0} it runs from use 0 to its mate, then to the mate of use 1 (-2), to use 1 and back
    // to use 0. Reversing the second orientation changes which side of it is met first. A third
    // use of the edge is refused with 1001.
    struct Case {
        std::vector<int> orientations;
        long status;
        // next and mate-next of each use; -(k + 1) stands for the mate of use k
        std::vector<std::pair<long, long> > links;
    } const cases[] = {
        {{1}, 1000, {{-1, 0}}},
        {{1, 1}, 1000, {{-1, 1}, {-2, 0}}},
        {{1, 0}, 1000, {{-1, -2}, {0, 1}}},
        {{1, 0, 1}, 1001, {}},
    };
    for (Case const& c : cases) {
        GkBrepData* image = new (context) GkBrepData(1);
        GkEdgeData edge;
        image->m_pEdges->Add(edge);
        // A vertex use first, so that edgeuse records and use numbers differ.
        GkEUData vertexUse;
        vertexUse.m_ulKind = 1;
        image->m_pEdgeuses->Add(vertexUse);
        for (int orientation : c.orientations) {
            GkEUData use;
            use.m_ulKind = 0;
            use.m_ulEdge = 0;
            use.m_bOrientation = orientation;
            image->m_pEdgeuses->Add(use);
        }
        EXPECT_EQ(FixUpEdgeuseLists(image), c.status);
        // The refused case lists no links, so this loop does nothing for it.
        for (std::size_t k = 0; k < c.links.size(); ++k) {
            GkEUData const& use = (*image->m_pEdgeuses)[k + 1];
            // The records are numbered from the vertex use on.
            auto shift = [](long v) { return v >= 0 ? v + 1 : v - 1; };
            // The shift turns use numbers into record numbers. A lone use expects next -1 and
            // mate-next 0; as it sits in record 1, these become -2, the mate of record 1, and 1,
            // the record itself.
            EXPECT_EQ(use.m_lNext, shift(c.links[k].first)) << k;
            EXPECT_EQ(use.m_lMateNext, shift(c.links[k].second)) << k;
        }
        // The edge must point at its first edge use, which is record 1 because the vertex use
        // takes record 0.
        if (c.status == 1000)
            EXPECT_EQ((*image->m_pEdges)[0].m_lPrimaryEdgeuse, 1);
        delete image;
    }
}

TEST_F(BrepImport, BadSolidsAreTurnedOutwardOrDeliveredAsFaces)
{
    struct Case {
        char const* name;
        bool fin;      // a seventh face on the edge of faces 0 and 2: three uses of one edge
        bool outward;  // the shell's orientation flag
        long status;   // of the solid's exception; 1000: none
        unsigned faces;
        bool solid;    // a closed manifold solid of volume 1 arrives
    } const cases[] = {
        {"edge used three times", true, true, 1001, 7, false},
        {"shell given inside out", false, false, 1000, 6, true},
    };
    for (Case const& c : cases) {
        // Overwriting the store with an empty one makes the numbering start at 0 again. The face
        // numbers 0 to 6 and the vertices 0 and 1 used by the fin count on that.
        QxSpxSolidComponents fresh;
        store = fresh;
        AddCube(store, 0);
        unsigned count = 6;
        if (c.fin) {
            std::uint32_t a = 0, b = 0;
            ASSERT_EQ(store.AddVertex(neutral_test::P(0, -1, -1), a), 1000);
            ASSERT_EQ(store.AddVertex(neutral_test::P(1, -1, -1), b), 1000);
            // The fin shares the cube's edge between vertices 0 and 1 and hangs down to a and b.
            // Its plane passes through the origin with normal (0, 1, -1), and a and b lie on it:
            // -1 - (-1) = 0.
            AddPolygonFace(store, {0, 1, b, a}, NewInfinitePlane(neutral_test::P(0, 0, 0), neutral_test::P(0, 1, -1)));
            count = 7;
        }
        for (unsigned int f = 0; f < store.GetNumberFaces(); ++f)
            ASSERT_EQ(store.BindInfiniteFace(f), 1000);
        std::vector<std::pair<unsigned int, bool> > faces;
        for (unsigned int f = 0; f < count; ++f)
            faces.push_back({f, true});
        QxSpxShell* shell = new QxSpxShell(store);
        // Flags given, not computed: the neutral model would refuse the fin itself.
        ASSERT_EQ(shell->SetFaces(Uses(faces), true, true), 1000);
        std::unique_ptr<QxSpxBrep> brep(new QxSpxBrep(store));
        // With the flag false, the shell is declared inside out although its faces are laid as for
        // a proper cube. The importer has to turn it round, without an exception, and deliver a
        // solid of volume 1.
        ASSERT_EQ(brep->AddClosedShell(shell, c.outward, false), 1000);
        // Each case gets its own receptacle and log, so the counts below start from zero.
        RecordingReceptacle r;
        KeepLogger log;
        QxSpxImporterToKalyxReceptacle importer(context, log, r, nullptr);
        ASSERT_EQ(importer.PassTolerance(1e-6), 1000);
        ASSERT_EQ(importer.PassBrep(id, brep.get()), 1000) << c.name;
        ASSERT_EQ(r.exceptions.size(), c.status == 1000 ? 0u : 1u) << c.name;
        if (c.status != 1000) {
            EXPECT_EQ(r.exceptions[0].kind, 7);
            EXPECT_EQ(r.exceptions[0].status, c.status);
            // The solid with the fin fails as a whole, so each of the seven faces is tried
            // separately. All of them succeed and arrive in a single B-rep, which is then not a
            // manifold solid.
            EXPECT_EQ(log.Count("In fallback path: Trying to create B-rep face", 0), static_cast<int>(c.faces));
        }
        ASSERT_EQ(r.breps.size(), 1u) << c.name;
        EXPECT_EQ(r.breps[0]->ValidatePointers(), 1000);
        GkTA<GkFace*> made(context);
        EXPECT_EQ(r.breps[0]->GetFaces(made), 1000);
        EXPECT_EQ(made.GetSize(), c.faces) << c.name;
        EXPECT_EQ(r.breps[0]->IsManifoldSolid() != 0, c.solid) << c.name;
        if (c.solid) {
            double area = 0, volume = 0;
            Measure(r.breps[0], area, volume);
            EXPECT_NEAR(volume, 1.0, 1e-9) << c.name;
            EXPECT_NEAR(area, 6.0, 1e-9) << c.name;
        }
    }
}

TEST_F(BrepImport, NonManifoldBrepConvertsWhenItIsOnePart)
{
    // The unit cube with a fin hanging from its edge between faces 0 and 2.
    AddCube(store, 0);
    std::uint32_t a = 0, b = 0;
    ASSERT_EQ(store.AddVertex(neutral_test::P(0, -1, -1), a), 1000);
    ASSERT_EQ(store.AddVertex(neutral_test::P(1, -1, -1), b), 1000);
    // The number of the new face is kept so that the sheet case can build its shell from the fin
    // alone.
    std::uint32_t const fin =
        AddPolygonFace(store, {0, 1, b, a}, NewInfinitePlane(neutral_test::P(0, 0, 0), neutral_test::P(0, 1, -1)));
    for (unsigned int f = 0; f < store.GetNumberFaces(); ++f)
        ASSERT_EQ(store.BindInfiniteFace(f), 1000);
    struct Case {
        char const* name;
        bool cube, sheet; // the parts the non-manifold B-rep holds
        long status;
        // The fin by itself has four edges, each used once, so all four are lamina. The cube's
        // edges are each shared by two faces, which gives none.
        unsigned faces, lamina;
    } const cases[] = {
        {"one solid", true, false, 1000, 6, 0},
        {"one non-manifold sheet", false, true, 1000, 1, 4},
        {"a solid and a sheet", true, true, 2328, 0, 0},
        {"nothing", false, false, 1001, 0, 0},
    };
    for (Case const& c : cases) {
        // Both parts can go into one B-rep, but conversion takes exactly one. Two parts give 2328
        // and none gives 1001, so a caller can tell them apart.
        QxSpxNMTBrep nmt(store);
        if (c.cube) {
            QxSpxShell* shell = new QxSpxShell(store);
            ASSERT_EQ(shell->SetFaces(Uses({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}})), 1000);
            QxSpxBrep* cube = new QxSpxBrep(store);
            ASSERT_EQ(cube->AddClosedShell(shell, true, false), 1000);
            ASSERT_EQ(nmt.AddBrep(cube, false), 1000);
        }
        if (c.sheet) {
            QxSpxShell* shell = new QxSpxShell(store);
            ASSERT_EQ(shell->SetFaces(Uses({{fin, true}}), false, false), 1000);
            ASSERT_EQ(nmt.AddShell(shell, true, false), 1000);
            // Makes sure the fin is really held as a non-manifold shell, so that the conversion
            // below is tested on that kind of part.
            ASSERT_EQ(nmt.GetNMTShells().size(), 1u);
        }
        QxSpxObjectToKalyx converter(context, logger, nullptr);
        ASSERT_EQ(converter.Set3DTolerance(1e-6), 1000);
        GkTopology* made = nullptr;
        ASSERT_EQ(converter.ConvertNMTBrep(&nmt, made), c.status) << c.name;
        if (c.status != 1000) {
            // A refused conversion must leave the result null, so there is nothing for the caller
            // to free.
            EXPECT_EQ(made, nullptr) << c.name;
            continue;
        }
        // The converter returns the general topology type, so the kind is checked before the cast
        // to a B-rep below. The caller then owns the result.
        ASSERT_TRUE(made && made->IsKindOf(16011)) << c.name;
        std::unique_ptr<GkBrep> brep(static_cast<GkBrep*>(made));
        EXPECT_EQ(brep->ValidatePointers(), 1000);
        GkTA<GkFace*> faces(context);
        GkTA<GkEdge*> edges(context), lamina(context);
        GkTA<GkVertex*> vertices(context);
        ASSERT_EQ(brep->GetFaces(faces), 1000);
        ASSERT_EQ(brep->GetEdges(edges), 1000);
        ASSERT_EQ(brep->GetLaminaEdges(lamina), 1000);
        ASSERT_EQ(brep->GetVertices(vertices), 1000);
        EXPECT_EQ(faces.GetSize(), c.faces) << c.name;
        EXPECT_EQ(lamina.GetSize(), c.lamina) << c.name;
        // The marks that tie kernel edges and vertices to the store are gone.
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            EXPECT_EQ(edges[i]->FindAttribute(9509), nullptr) << c.name;
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            EXPECT_EQ(vertices[i]->FindAttribute(9509), nullptr) << c.name;
        // The fin is an open sheet and encloses nothing, so volume and solidity are checked for
        // the cube alone.
        if (c.cube) {
            EXPECT_TRUE(brep->IsManifoldSolid());
            double area = 0, volume = 0;
            Measure(brep.get(), area, volume);
            EXPECT_NEAR(volume, 1.0, 1e-9);
            EXPECT_NEAR(area, 6.0, 1e-9);
        }
    }
}
