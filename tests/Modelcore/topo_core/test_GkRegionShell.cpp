// Regions and shells: face collection over marks, the three shell kinds,
// moving a shell's contents, and the hit RayFire keeps of a ray's hits.

#include "TopoCoreFixture.h"

#include "GkSolutionArray.h"

#include "../support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how regions and shells list their faces, how the three shell kinds answer for their
// content and hand it to another shell, and which ray hit is kept. Face shells are filled through
// TopoSheet, while vertex and wire shells are linked by hand, because their single content head
// must agree with the user named by the uses. Those tests clear the head again before they delete
// the uses. The ray hit cases need no sheet and run from a table of hits.
template <class T> std::vector<T*> Items(GkTA<T*> const& a)
{
    return std::vector<T*>(a.GetDataArray(), a.GetDataArray() + a.GetSize());
}

class RegionShell : public ::testing::Test {
protected:
    // Without shells named, both faceuses of the new square go into sheet.shell. Different x
    // values keep the squares from sharing vertices.
    TopoSheet::Face Square(double x, GkShell* up = nullptr, GkShell* down = nullptr)
    {
        TopoSheet::Face f = sheet.AddFace(up, down);
        sheet.AddLoop(f, {sheet.Vertex(x, 0), sheet.Vertex(x + 1, 0), sheet.Vertex(x + 1, 1), sheet.Vertex(x, 1)});
        return f;
    }

    TopoSheet sheet;
};

TEST_F(RegionShell, AShellListsASheetFaceOnce)
{
    TopoSheet::Face a = Square(0);
    TopoSheet::Face b = Square(2);
    GkFace* fb[4];
    GkTA<GkFace*> faces(4, fb, 0);
    sheet.shell->GetFaces(faces);
    // Each face is met twice, through its up and its down use, but listed once; the faceuse list
    // below keeps both.
    EXPECT_EQ((std::vector<GkFace*>{a.face, b.face}), Items(faces));

    GkFaceuse* ub[8];
    GkTA<GkFaceuse*> uses(8, ub, 0);
    EXPECT_EQ(1000, sheet.shell->GetFaceuses(uses));
    EXPECT_EQ((std::vector<GkFaceuse*>{a.up, a.down, b.up, b.down}), Items(uses));
    EXPECT_EQ(a.up, sheet.shell->GetFirstFaceuse());
    EXPECT_EQ(sheet.region, sheet.shell->GetRegion());
}

TEST_F(RegionShell, ARegionListsAFaceOnceOverAllItsShells)
{
    GkShell* second = sheet.AddShell();
    GkShell* third = sheet.AddShell();
    TopoSheet::Face a = Square(0);
    TopoSheet::Face b = Square(2, second);
    TopoSheet::Face split = Square(4, second, third); // one side in each shell
    GkShell* sb[4];
    GkTA<GkShell*> shells(4, sb, 0);
    EXPECT_EQ(1000, sheet.region->GetShells(shells));
    // The sheet's own shell comes first, then the others in the order they were added.
    EXPECT_EQ((std::vector<GkShell*>{sheet.shell, second, third}), Items(shells));

    GkFace* fb[4];
    GkTA<GkFace*> faces(4, fb, 0);
    sheet.region->GetFaces(faces);
    // The split face is met again in the third shell after it was listed through the second, and
    // must not appear twice.
    EXPECT_EQ((std::vector<GkFace*>{a.face, b.face, split.face}), Items(faces));
    // Asked directly after the region's walk, so marks which that walk left on the split face must
    // not hide it here.
    third->GetFaces(faces);
    EXPECT_EQ(std::vector<GkFace*>{split.face}, Items(faces));
}

TEST_F(RegionShell, EachShellKindAnswersForItsOwnContent)
{
    Square(0);
    ReportCapture reports;
    // A faceuse shell names no wire edge and no vertex, quietly.
    EXPECT_EQ(nullptr, sheet.shell->GetWireEdge());
    EXPECT_EQ(nullptr, sheet.shell->GetVertex());
    EXPECT_TRUE(reports.codes.empty());

    // A vertex shell holds one vertexuse that stays in its vertex's list.
    GkShell* dot = sheet.AddShell();
    GkVertex* vertex = sheet.Vertex(9, 9);
    GkVertexuse* use = new (&sheet.anchor) GkVertexuse();
    vertex->PostInsert(use);
    // The link has to exist both ways: the use names the shell as its user, and the shell holds
    // the use as its head.
    use->SetUser(GK_TYPE_SHELL, dot);
    dot->SetShellType(GK_TYPE_VERTEXUSE);
    dot->SetContentHead(use);
    EXPECT_EQ(1, dot->IsVertexShell());
    EXPECT_EQ(vertex, dot->GetVertex());
    // The vertexuse is not counted, so a size of 0 does not mean that a shell is without content.
    EXPECT_EQ(0ul, dot->GetSize());
    EXPECT_EQ(nullptr, dot->GetFirstFaceuse());
    // The capture adds up over the test, which is why the later check expects 2 after one more
    // report.
    EXPECT_EQ(1, reports.Count(1001));
    GkFaceuse* ub[4];
    GkTA<GkFaceuse*> uses(4, ub, 0);
    // A leftover entry shows that the list is emptied even when the call answers 1001.
    uses.Add(nullptr);
    EXPECT_EQ(1001, dot->GetFaceuses(uses)); // its head is no faceuse
    EXPECT_EQ(0u, uses.GetSize());
    EXPECT_EQ(2, reports.Count(1001));

    // Moving a vertex shell moves nothing.
    EXPECT_EQ(1000, dot->TransferChildrenTo(sheet.shell, nullptr));
    EXPECT_EQ(use, dot->GetList());
    // The head is cleared before the use is deleted, so the shell never points at freed memory.
    dot->SetContentHead(nullptr);
    delete use;
}

TEST_F(RegionShell, FaceusesMoveIntoAVertexShellInTheirOrder)
{
    TopoSheet::Face a = Square(0);
    TopoSheet::Face b = Square(2);
    GkShell* target = sheet.AddShell();
    // The target is a vertex shell without a head, so the move has to change its kind as well as
    // its list.
    target->SetShellType(GK_TYPE_VERTEXUSE);
    GkTA<GkEdge*> noEdges(0, nullptr, 0);
    EXPECT_EQ(1000, sheet.shell->TransferChildrenTo(target, &noEdges));
    EXPECT_EQ(1, target->IsFaceuseShell());
    GkFaceuse* ub[8];
    GkTA<GkFaceuse*> uses(8, ub, 0);
    EXPECT_EQ(1000, target->GetFaceuses(uses));
    EXPECT_EQ((std::vector<GkFaceuse*>{a.up, a.down, b.up, b.down}), Items(uses));
    // Each moved faceuse must name its new shell, not only stand in the new list.
    EXPECT_EQ(target, a.up->GetShell());
    EXPECT_EQ(0ul, sheet.shell->GetSize());
    // The source is left empty but keeps its kind, and so can be filled again.
    EXPECT_EQ(nullptr, sheet.shell->GetList());
    EXPECT_EQ(1, sheet.shell->IsFaceuseShell());
}

TEST_F(RegionShell, AWireShellMovesItsWireEdges)
{
    // One wire edge: both uses name the wire shell as their user.
    GkShell* wire = sheet.AddShell();
    GkVertex* p = sheet.Vertex(0, 0, 5);
    GkVertex* q = sheet.Vertex(1, 0, 5);
    GkEdge* edge = new (&sheet.anchor) GkEdge();
    GkEdgeuse* along = new (&sheet.anchor) GkEdgeuse();
    GkEdgeuse* back = new (&sheet.anchor) GkEdgeuse();
    GkVertexuse* pu = new (&sheet.anchor) GkVertexuse();
    GkVertexuse* qu = new (&sheet.anchor) GkVertexuse();
    along->SetOrientation(1);
    back->SetOrientation(2);
    edge->PostInsert(along);
    edge->PostInsert(back);
    p->PostInsert(pu);
    q->PostInsert(qu);
    // Each edgeuse gets a start vertexuse at its own end of the edge: along starts at p, back at
    // q.
    pu->SetUser(GK_TYPE_EDGEUSE, along);
    qu->SetUser(GK_TYPE_EDGEUSE, back);
    along->SetVertexuse(pu);
    back->SetVertexuse(qu);
    along->SetUser(GK_TYPE_SHELL, wire);
    back->SetUser(GK_TYPE_SHELL, wire);
    wire->SetShellType(GK_TYPE_EDGEUSE);
    // One of the two uses is enough as the head; GetWireEdge gets from it to the edge.
    wire->SetContentHead(along);
    EXPECT_EQ(edge, wire->GetWireEdge());

    GkShell* target = sheet.AddShell(); // an empty faceuse shell
    GkEdge* eb[2] = {edge};
    // Room for two and one element in use. A wire shell holds only a head, so the caller supplies
    // the edges that may be moved.
    GkTA<GkEdge*> edges(2, eb, 1);
    EXPECT_EQ(1000, wire->TransferChildrenTo(target, &edges));
    // The empty faceuse shell takes over the kind of what it receives.
    EXPECT_EQ(1, target->IsWireShell());
    EXPECT_EQ(edge, target->GetWireEdge());
    EXPECT_EQ(0ul, target->GetSize());
    // Both uses must change their user, since the move goes by the shell they name, as the second
    // transfer below shows.
    EXPECT_EQ(target, along->GetUser());
    EXPECT_EQ(target, back->GetUser());
    EXPECT_EQ(nullptr, wire->GetList());
    EXPECT_EQ(1, wire->IsWireShell());

    // An edge whose uses name another shell is not moved.
    EXPECT_EQ(1000, wire->TransferChildrenTo(sheet.shell, &edges));
    EXPECT_EQ(target, along->GetUser());
    // As nothing was moved, the receiving shell also keeps its kind.
    EXPECT_EQ(1, sheet.shell->IsFaceuseShell());

    // The head goes first, then the uses, and last the edge whose list holds them.
    target->SetContentHead(nullptr);
    delete pu;
    delete qu;
    delete along;
    delete back;
    delete edge;
}

// The hit a ray keeps, by distance along the ray and element kind (0 vertex,
// 1 edge, 2 face parameters).
struct Hit {
    double distance;
    unsigned long count;
    // Decides only between hits of the same kind at the same place.
    double first;
};

struct HitCase {
    const char* name;
    std::vector<Hit> hits;
    // Index into hits in the order listed, not in order of distance.
    unsigned long chosen;
};

TEST(GkShellRayFire, TheKeptHitIsTheNearestWithTheSimplestElement)
{
    // Distances 5e-7 apart count as one place and 2e-6 apart do not. In the third case the edge at
    // 1.0 + 5e-7 therefore wins over the face at 1.0, although it is slightly farther and has the
    // larger parameter, because an edge is the simpler element.
    const HitCase cases[] = {
        {"single", {{1.0, 2, 0.5}}, 0},
        {"vertex beats edge at one place", {{1.0, 0, 0.0}, {1.0 + 5e-7, 1, 0.2}}, 0},
        {"edge beats face at one place", {{1.0, 2, 0.1}, {1.0 + 5e-7, 1, 0.9}}, 1},
        {"vertex beats edge and face", {{1.0, 2, 0.1}, {1.0, 1, 0.1}, {1.0, 0, 0.0}}, 2},
        {"equal kinds: the smaller parameter", {{1.0, 2, 0.7}, {1.0 + 1e-7, 2, 0.3}}, 1},
        {"equal kinds, equal parameters: the first", {{1.0, 1, 0.3}, {1.0, 1, 0.3}}, 0},
        // A farther hit with a smaller parameter must not win.
        {"farther face with smaller parameter", {{1.0, 2, 0.9}, {2.0, 2, 0.1}}, 0},
        {"farther edge with smaller parameter", {{1.0, 2, 0.9}, {2.0, 1, 0.1}}, 0},
        {"a nearer hit listed later", {{2.0, 2, 0.1}, {1.0, 2, 0.9}}, 1},
        {"vertex beyond the tolerance loses", {{1.0, 2, 0.5}, {1.0 + 2e-6, 0, 0.0}}, 0},
    };
    for (HitCase const& k : cases) {
        SCOPED_TRACE(k.name);
        GkSolution buffer[8];
        GkSolutionArray hits(8, buffer);
        for (Hit const& h : k.hits) {
            GkSolution s;
            // The number of parameters is what tells the kinds apart: 0 for a vertex, 1 for an
            // edge and 2 for a face.
            s.m_lNumParameters = h.count;
            s.m_sStart.m_dValue = h.distance;
            s.m_sStart.m_dParameters[0] = h.first;
            hits.Add(s);
        }
        EXPECT_EQ(k.chosen, GkShell::ChooseRayFireHit(hits));
    }
    GkSolutionArray none(0, nullptr);
    // No hits also gives 0, the same value as the first index, so a caller has to look at the size
    // of the array before using the result.
    EXPECT_EQ(0ul, GkShell::ChooseRayFireHit(none));
}

} // namespace
