// The fillet B-rep's entities: defaults, names, fillet edges, the link to the
// fillet-face B-rep's edges, and what destroying an entity unlinks.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkFilletGeom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace gktest;

namespace {

// Gives each test an empty fillet B-rep and a helper that places vertices in it, then checks how
// vertices, edges and their uses behave alone and together. Entities are created inside the B-rep,
// so a test deletes one only when the deletion is what it studies, and TearDown removes the rest
// with the B-rep. Edges come either bare from the constructor or complete with two uses from
// MakeFilletEdge. The link test adds a second B-rep holding the candidate edges and deletes it
// itself.
class FilletBrepEntities : public ::testing::Test {
protected:
    void SetUp() override
    {
        brep = new (ctx) GkFilletBrep;
        ASSERT_NE(nullptr, brep);
    }
    // Runs before the fixture's members are destroyed, so the context is still there while the
    // B-rep and its remaining entities go down.
    void TearDown() override { delete brep; }

    // The vertex belongs to the B-rep it is created in, so callers need not delete it.
    GkFilletVertex* Vertex(const GkVector3d& p)
    {
        GkFilletVertex* v = new (brep) GkFilletVertex(brep, nullptr);
        v->SetPoint(p);
        return v;
    }

    GkContext ctx{1000, 200, 200, 200};
    GkFilletBrep* brep = nullptr;
};

TEST_F(FilletBrepEntities, NewEntitiesStartUnsetAndUnprocessedInTheirBrep)
{
    // A new fillet B-rep is already open for editing, so these tests add and delete entities
    // without switching that on.
    EXPECT_EQ(1, brep->GetEditInProgress());
    GkFilletVertex* v = Vertex(GkVector3d(1, 2, 3));
    EXPECT_EQ(GK_FV_UNSET, v->GetFilletVertexType());
    EXPECT_EQ(GK_FS_UNPROCESSED, v->GetStatus());
    EXPECT_EQ(0, v->IsProcessed());
    EXPECT_EQ(GK_POINT_UNKNOWN, v->GetPointClass());
    EXPECT_EQ(nullptr, v->GetMate(0));
    EXPECT_EQ(nullptr, v->GetMate(1));
    EXPECT_EQ(16021, v->GetType());
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    ASSERT_EQ(1u, vertices.GetSize());
    // Construction alone put the vertex in the B-rep's list; no separate call adds it.
    EXPECT_EQ(v, vertices[0]);
    v->SetStatus(GK_FS_PROCESSED);
    EXPECT_EQ(1, v->IsProcessed());
    v->SetStatus(GK_FS_INTERPOLATED);
    // An interpolated status does not count as processed, so moving from processed to interpolated
    // turns the answer back to 0.
    EXPECT_EQ(0, v->IsProcessed());

    GkFilletEdge* e = new (brep) GkFilletEdge(brep, nullptr);
    EXPECT_EQ(GK_FE_UNSET, e->GetFilletEdgeType());
    EXPECT_EQ(16016, e->GetType());
    // The constructor makes an edge without uses. MakeFilletEdge is what supplies the pair, so
    // code that takes a bare edge must expect a null primary use.
    EXPECT_EQ(nullptr, e->GetPrimaryEdgeuse());
    GkFilletVertexuse use;
    // A new use already has its intersection point record, with -1e20 standing for a parameter not
    // yet set. The two checks sample opposite corners of the 2 by 2 table; exact comparison works
    // because the value is stored, not computed.
    EXPECT_EQ(-1e20, use.GetTsectPnt()->m_vUV[0][0].x);
    EXPECT_EQ(-1e20, use.GetTsectPnt()->m_vUV[1][1].y);
}

TEST_F(FilletBrepEntities, NamesAreWrittenOnlyForNamedTypes)
{
    // A null text means that GetName is expected to leave the caller's buffer alone for that type.
    struct Row {
        int type;
        const char* text;
    };
    // Types are given as plain integers, 0 to 12 without a gap, so the table also pins the
    // numbering of the enum: renumbering it would break a row.
    Row const vertexRows[] = {{0, "GK_FV_FILLET_X_FILLET"},
                              {1, "GK_FV_FILLET_X2_FILLETS"},
                              {2, "GK_FV_MATE"},
                              {3, "GK_FV_ON_VERTEX"},
                              {4, "GK_FV_ON_CROSS_SECTION"},
                              {5, nullptr},
                              {6, nullptr},
                              {7, "GK_FV_RAIL_X_RAIL"},
                              {8, "GK_FV_RAIL_X_EDGEUSE"},
                              {9, nullptr},
                              {10, "GK_FV_RAIL_X_EXTENDED_EDGEUSE"},
                              {11, "GK_FV_SETBACK"},
                              {12, nullptr}};
    GkFilletVertex* v = Vertex(GkVector3d(0, 0, 0));
    for (Row const& row : vertexRows) {
        // GetName is not told the buffer's size, so the buffer must be big enough beforehand. The
        // longest names in both tables have 29 characters, or 30 with the terminator.
        char buffer[40];
        // Filled again for each row, since an unnamed type writes nothing. For type 5 the expected
        // text is therefore the marker itself; without it the comparison would read an
        // uninitialised array.
        std::strcpy(buffer, "untouched");
        v->SetFilletVertexType((GkFilletVertexType)row.type);
        v->GetName(buffer);
        EXPECT_EQ(std::string(row.text ? row.text : "untouched"), buffer) << row.type;
    }
    Row const edgeRows[] = {{0, nullptr},
                            {1, "GK_FE_CROSS_SECTION"},
                            {2, nullptr},
                            {3, "GK_FE_FILLET_END"},
                            {4, "GK_FE_FILLET_X_FILLET"},
                            {5, "GK_FE_FILLET_X_SIDE_FACE"},
                            {6, "GK_FE_ON_EDGE"},
                            {7, "GK_FE_ON_EXTEND_EDGE"},
                            {8, nullptr},
                            {9, "GK_FE_RAIL"},
                            {10, "GK_FE_RAIL_EXTENSION"},
                            {11, "GK_FE_RAIL_RAIL_INTERPOLATION"},
                            {12, nullptr},
                            {13, nullptr},
                            {14, nullptr}};
    GkFilletEdge* e = new (brep) GkFilletEdge(brep, nullptr);
    for (Row const& row : edgeRows) {
        char buffer[40];
        std::strcpy(buffer, "untouched");
        // The same edge is retyped for each row, so the name has to follow the current type and
        // not the one it had first.
        e->SetFilletEdgeType((GkFilletEdgeType)row.type);
        e->GetName(buffer);
        EXPECT_EQ(std::string(row.text ? row.text : "untouched"), buffer) << row.type;
    }
}

TEST_F(FilletBrepEntities, AClosedFilletEdgeHasBothUsesAtItsOneVertex)
{
    GkFilletVertex* v = Vertex(GkVector3d(0, 0, 0));
    GkFilletEdge* edge = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, v, v, edge, nullptr));
    ASSERT_NE(nullptr, edge);
    GkTA<GkEdgeuse*> uses(ctx);
    edge->GetEdgeuses(uses);
    ASSERT_EQ(2u, uses.GetSize());
    // The primary use comes first in the list with orientation 1, and its mate follows with
    // orientation 2.
    EXPECT_EQ(uses[0], edge->GetPrimaryEdgeuse());
    EXPECT_EQ(1, uses[0]->GetOrientation());
    EXPECT_EQ(2, uses[1]->GetOrientation());
    EXPECT_EQ(uses[1], uses[0]->GetMate());
    EXPECT_EQ(v, uses[0]->GetVertexuse()->GetVertex());
    EXPECT_EQ(v, uses[1]->GetVertexuse()->GetVertex());
    // Both uses start at the one vertex, so it counts 2. An open edge gives each of its two
    // vertices a count of 1.
    EXPECT_EQ(2u, v->GetSize());
    EXPECT_EQ(16013u, uses[0]->GetUserKind());
}

TEST_F(FilletBrepEntities, MissingVerticesMakeNoEdge)
{
    ReportCapture capture;
    GkFilletVertex* v = Vertex(GkVector3d(0, 0, 0));
    GkFilletEdge* edge = nullptr;
    // The null is tried at either end, as each vertex has to be checked before anything is built.
    EXPECT_EQ(1006, GkFilletEdge::MakeFilletEdge(brep, v, nullptr, edge, nullptr));
    EXPECT_EQ(1006, GkFilletEdge::MakeFilletEdge(brep, nullptr, v, edge, nullptr));
    EXPECT_EQ(nullptr, edge);
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(0u, edges.GetSize());
    // The valid vertex gained no use, so the refusal came without leaving half an edge attached to
    // it.
    EXPECT_EQ(0u, v->GetSize());
    // One capture spans both calls, so 2 means one report for each.
    EXPECT_EQ(2, capture.Count(1006));
}

TEST_F(FilletBrepEntities, TheOriginalUVCurveIsTheMatesOwn)
{
    GkFilletEdge* edge = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, Vertex(GkVector3d(0, 0, 0)), Vertex(GkVector3d(1, 0, 0)),
                                                 edge, nullptr));
    GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse());
    GkFilletEdgeuse* mate = static_cast<GkFilletEdgeuse*>(primary->GetMate());
    primary->SetUVCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2));
    // With a curve on the primary use only, the answer stays null: there is no falling back from
    // the mate to the primary.
    EXPECT_EQ(nullptr, edge->GetOriginalUVCurve());
    GkBSplineCurve* own = Line(ctx, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), 2);
    mate->SetUVCurve(own);
    EXPECT_EQ(own, edge->GetOriginalUVCurve());
}

TEST_F(FilletBrepEntities, TheLinkToFilletFaceEdgesFollowsTheMatchRule)
{
    GkFilletEdge* edge = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, Vertex(GkVector3d(0, 0, 0)), Vertex(GkVector3d(2, 0, 0)),
                                                 edge, nullptr));
    GkBSplineCurve* curve = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    edge->SetCurve(curve);
    // The link is set from both sides: the edge points at its curve and the curve names the edge
    // as its owner.
    curve->SetOwner(edge);
    edge->SetInterval(curve->GetNaturalInterval());

    // Two candidates along the same line, with curves of their own: both pass
    // through the middle of the fillet edge, the first has its middle there too.
    GkFilletBrep* faces = new (ctx) GkFilletBrep;
    // Builds a complete edge in the second B-rep. Its vertices are given no point, so the
    // candidate's place comes from its curve and interval. EXPECT is used because the fatal ASSERT
    // macros only work in functions returning void, and this lambda returns the edge.
    auto candidate = [&](const GkVector3d& p, const GkVector3d& q) {
        GkFilletVertex* s = new (faces) GkFilletVertex(faces, nullptr);
        GkFilletVertex* t = new (faces) GkFilletVertex(faces, nullptr);
        GkFilletEdge* made = nullptr;
        EXPECT_EQ(1000, GkFilletEdge::MakeFilletEdge(faces, s, t, made, nullptr));
        GkBSplineCurve* c = Line(ctx, p, q);
        made->SetCurve(c);
        c->SetOwner(made);
        made->SetInterval(c->GetNaturalInterval());
        made->SetTolerance(1e-3, 1);
        return made;
    };
    GkEdge* a = candidate(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    GkEdge* b = candidate(GkVector3d(0.5, 0, 0), GkVector3d(3.5, 0, 0));
    GkTA<GkEdge*> candidates(ctx);
    candidates.Add(a);
    candidates.Add(b);

    // With 0 the middles have to agree. The fillet edge runs from x = 0 to 2, middle 1; a has its
    // middle at 1 as well, while b runs from 0.5 to 3.5 with its middle at 2, so only a is linked.
    ASSERT_EQ(1000, edge->FindFilletBrepEdge(ctx, candidates, 0));
    GkTA<GkEdge*> linked(ctx);
    ASSERT_EQ(1000, edge->GetFilletBrepEdges(linked));
    ASSERT_EQ(1u, linked.GetSize());
    EXPECT_EQ(a, linked[0]);
    EXPECT_EQ(a, edge->GetFilletBrepEdge());

    GkFilletEdge* second = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, Vertex(GkVector3d(0, 0, 0)), Vertex(GkVector3d(2, 0, 0)),
                                                 second, nullptr));
    GkBSplineCurve* secondCurve = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0));
    second->SetCurve(secondCurve);
    secondCurve->SetOwner(second);
    second->SetInterval(secondCurve->GetNaturalInterval());
    // With 1 it is enough that a candidate passes through the fillet edge's middle. The point x =
    // 1 lies on a and also within b's 0.5 to 3.5, so both are linked.
    ASSERT_EQ(1000, second->FindFilletBrepEdge(ctx, candidates, 1));
    ASSERT_EQ(1000, second->GetFilletBrepEdges(linked));
    // The array still held one edge from the first search. A count of 2 and not 3 shows that
    // GetFilletBrepEdges replaces its contents instead of adding to them.
    EXPECT_EQ(2u, linked.GetSize());
    // Searching again keeps one link: the fillet edge carries a single 107.
    GkAttribute* link = second->FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID);
    // The repeated search is on the first edge. The checks on the second show that its link stays
    // the same object, and the last check shows that the first edge did not collect another
    // attribute.
    ASSERT_EQ(1000, edge->FindFilletBrepEdge(ctx, candidates, 0));
    GkTA<GkAttribute*> attributes(ctx);
    second->GetAttributes(attributes);
    EXPECT_EQ(1u, attributes.GetSize());
    EXPECT_EQ(link, second->FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID));
    edge->GetAttributes(attributes);
    EXPECT_EQ(1u, attributes.GetSize());

    // No candidate near: 1001 and no link left behind.
    GkFilletEdge* far = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, Vertex(GkVector3d(0, 5, 0)), Vertex(GkVector3d(2, 5, 0)),
                                                 far, nullptr));
    // Parallel to the candidates but 5 away from them, far beyond their tolerance of 1e-3.
    GkBSplineCurve* farCurve = Line(ctx, GkVector3d(0, 5, 0), GkVector3d(2, 5, 0));
    far->SetCurve(farCurve);
    farCurve->SetOwner(far);
    {
        ReportCapture capture;
        EXPECT_EQ(1001, far->FindFilletBrepEdge(ctx, candidates, 0));
        EXPECT_EQ(1, capture.Count(1001));
    }
    EXPECT_EQ(nullptr, far->FindAttribute(GK_FILLET_BREP_EDGE_LINK_ID));
    EXPECT_EQ(nullptr, far->GetFilletBrepEdge());
    // The linked edges go first, while both fillet edges still carry links to them; TearDown
    // deletes those fillet edges afterwards. Destroying the two B-reps in this order therefore has
    // to work.
    delete faces;
}

TEST_F(FilletBrepEntities, DestroyingAVertexClearsTheMateThatPointsBack)
{
    GkFilletVertex* a = Vertex(GkVector3d(0, 0, 0));
    GkFilletVertex* b = Vertex(GkVector3d(1, 0, 0));
    GkFilletVertex* c = Vertex(GkVector3d(2, 0, 0));
    a->SetMate(0, b);
    b->SetMate(0, a);
    b->SetMate(1, c);
    // Only slot 0 of b points at the deleted vertex. Slot 1 holds c and must survive, so the
    // clean-up has to compare the pointer and not empty both slots.
    delete a;
    EXPECT_EQ(nullptr, b->GetMate(0));
    EXPECT_EQ(c, b->GetMate(1));
}

// A one-way mate link: whichever goes first, the other keeps no dangling link.
TEST_F(FilletBrepEntities, OneWayMatesDoNotOutliveTheirVertex)
{
    GkFilletVertex* a = Vertex(GkVector3d(0, 0, 0));
    GkFilletVertex* b = Vertex(GkVector3d(1, 0, 0));
    a->SetMate(1, b);
    delete b;
    // Here b never pointed at a, so its destruction has to find the vertices that refer to it;
    // following its own mate slots would miss this one.
    EXPECT_EQ(nullptr, a->GetMate(1));
    GkFilletVertex* c = Vertex(GkVector3d(2, 0, 0));
    c->SetMate(0, a);
    // The B-rep takes the rest down in its own order.
}

TEST_F(FilletBrepEntities, DestroyingAnEdgeLeavesItsVerticesWithoutUses)
{
    GkFilletVertex* a = Vertex(GkVector3d(0, 0, 0));
    GkFilletVertex* b = Vertex(GkVector3d(1, 0, 0));
    GkFilletEdge* edge = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, edge, nullptr));
    // The curve makes the deletion below cover a use that carries geometry, not just bare
    // topology.
    static_cast<GkFilletEdgeuse*>(edge->GetPrimaryEdgeuse())
        ->SetUVCurve(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2));
    EXPECT_EQ(1u, a->GetSize());
    // Only the edge and its uses go. Both vertices stay valid, which the next two checks rely on,
    // and are left to the B-rep.
    delete edge;
    EXPECT_EQ(0u, a->GetSize());
    EXPECT_EQ(0u, b->GetSize());
    GkTA<GkEdge*> edges(ctx);
    brep->GetEdges(edges);
    EXPECT_EQ(0u, edges.GetSize());
}

} // namespace
