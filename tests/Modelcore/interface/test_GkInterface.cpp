// The host's facade: the hooks' slots and defaults, the option records'
// copies, and the small B-rep queries a host names faces and edges with.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkPoly.h"
#include "GkVertex.h"
#include "gkos_error.h"
#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Checks the facade and its records against fixed expectations: virtual-table slots and sizes,
// default hook answers, copy and clean-up rules of the option records, and point queries on a box.
// Error codes travel from the kernel through a plain callback into a file-wide pointer, which a
// spy object aims at its own vector for as long as it lives. The record tests need no geometry,
// while the query tests share a fixture that builds a context, hooks, facade and box in that
// order. Status 1000 is the success value throughout and 1001 the refusal.
std::vector<long>* g_reports = nullptr;
void my_record(long code)
{
    // With no spy alive the pointer is null and the code is dropped.
    if (g_reports)
        g_reports->push_back(code);
}

// Collects the codes reported while it lives.
struct ReportSpy {
    std::vector<long> codes;
    ReportSpy()
    {
        // The pointer is set before the callback is installed, so the first report already has a
        // vector to land in. There is one pointer for the file, so spies must not overlap: the
        // inner one's destructor would leave the outer one deaf.
        g_reports = &codes;
        gkos_SetErrorCallback(my_record);
    }
    ~ReportSpy()
    {
        // The callback is removed first, then the pointer to the dying vector, so no later report
        // can write into freed storage.
        gkos_SetErrorCallback(nullptr);
        g_reports = nullptr;
    }
};

TEST(InterfaceHooks, SlotsFollowTheHostContract)
{
    // The hooks are called by position, so a virtual function inserted or moved among these seven
    // shifts the slots of a host built against the old order.
    EXPECT_SLOT(0, &GkInterfaceCallbacks::CreateBrepFromID);
    EXPECT_SLOT(1, &GkInterfaceCallbacks::CreateGkBrep);
    EXPECT_SLOT(2, &GkInterfaceCallbacks::CreateONBrep);
    EXPECT_SLOT(3, &GkInterfaceCallbacks::UserMessage);
    EXPECT_SLOT(4, &GkInterfaceCallbacks::IsMesh);
    EXPECT_SLOT(5, &GkInterfaceCallbacks::CreatePolyFromSAG);
    EXPECT_SLOT(6, &GkInterfaceCallbacks::CreatePolyFromID);
    EXPECT_TRUE(std::has_virtual_destructor<GkInterfaceCallbacks>::value);
    // With no virtual functions, the single pointer's size checked next cannot be a virtual-table
    // pointer; it is all the state the facade has room for.
    EXPECT_FALSE(std::is_polymorphic<GkInterface>::value);
    EXPECT_EQ(sizeof(void*), sizeof(GkInterface));
    EXPECT_SLOT(0, &CBooleanHistory::operator=);
}

TEST(InterfaceHooks, DefaultsReportAndRefuse)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    EXPECT_EQ(&context, hooks.GetContext());
    CMeshingData meshing{};
    ReportSpy spy;
    // A non-null marker, not an object: it may be passed and overwritten, but never dereferenced
    // or deleted.
    GkBrep* brep = reinterpret_cast<GkBrep*>(1);
    ON_Brep* host = reinterpret_cast<ON_Brep*>(1);
    EXPECT_EQ(1001, hooks.CreateBrepFromID(7, 0, brep));
    EXPECT_EQ(1001, hooks.CreateGkBrep(nullptr, 0, brep));
    EXPECT_EQ(1001, hooks.CreateONBrep(nullptr, host));
    char text[] = "hello";
    hooks.UserMessage(text);
    EXPECT_EQ(0, hooks.IsMesh(7));
    EXPECT_EQ(nullptr, hooks.CreatePolyFromSAG(nullptr, 0, meshing, 0));
    EXPECT_EQ(nullptr, hooks.CreatePolyFromID(7, 0, meshing, 1));
    // Seven hooks were called, so seven reports are due. Even UserMessage, which returns nothing,
    // and IsMesh, which answers a plain 0, each report 1001 once.
    EXPECT_EQ(std::vector<long>(7, 1001), spy.codes);
}

TEST(InterfaceRecords, MeshingRecordIsPlainData)
{
    EXPECT_TRUE(std::is_trivially_copyable<CMeshingData>::value);
    // Eight bytes come before seven doubles, 64 bytes in all. The first double therefore starts at
    // offset 8 and the last at 8 + 48 = 56; a field added or reordered breaks these checks.
    EXPECT_EQ(8u + 7u * sizeof(double), sizeof(CMeshingData));
    EXPECT_EQ(8u, offsetof(CMeshingData, FaceAngleTol));
    EXPECT_EQ(8u + 6u * sizeof(double), offsetof(CMeshingData, MinEdgeLengthRatioUV));
}

TEST(InterfaceRecords, BooleanDataCopiesAllButTheReservedWord)
{
    CBooleanData a;
    EXPECT_EQ(0u, a.ObjectIDs.GetSize());
    EXPECT_EQ(0u, a.Operation);
    EXPECT_EQ(0.0, a.FilletRadius);
    a.ObjectIDs.Add(11);
    a.ObjectIDs.Add(12);
    a.TreeA = 1;
    a.TreeB = 2;
    a.Operation = 9;
    a.CutMode = 1;
    a.FilletRadius = 0.25;
    a.BlendScale = 1.5;
    a.CrossSectionType = 2;
    // Set to 77 here, yet both copies must show 0, whether assigned or copy-constructed.
    a.Reserved = 77;
    a.FilletAllEdges = 1;
    a.FilletToolEdges = 2;
    a.FilletTargetEdges = 3;
    a.FilletNewEdges = 4;
    CBooleanData b;
    // Gives the target a list of its own, so that the size of 2 below proves assignment replaces
    // the ids and does not append to them.
    b.ObjectIDs.Add(99);
    b = a;
    CBooleanData const c(a);
    for (const CBooleanData* x : std::vector<const CBooleanData*>{&b, &c}) {
        ASSERT_EQ(2u, x->ObjectIDs.GetSize());
        EXPECT_EQ(11u, x->ObjectIDs[0]);
        EXPECT_EQ(12u, x->ObjectIDs[1]);
        EXPECT_EQ(1, x->TreeA);
        EXPECT_EQ(2, x->TreeB);
        EXPECT_EQ(9u, x->Operation);
        EXPECT_EQ(1, x->CutMode);
        EXPECT_EQ(0.25, x->FilletRadius);
        EXPECT_EQ(1.5, x->BlendScale);
        EXPECT_EQ(2u, x->CrossSectionType);
        EXPECT_EQ(0u, x->Reserved);
        EXPECT_EQ(1, x->FilletAllEdges);
        EXPECT_EQ(2, x->FilletToolEdges);
        EXPECT_EQ(3, x->FilletTargetEdges);
        EXPECT_EQ(4, x->FilletNewEdges);
    }
    // Self-assignment must not empty the list before reading from it.
    b = b;
    EXPECT_EQ(2u, b.ObjectIDs.GetSize());
}

TEST(InterfaceRecords, ShellDataDefaultsAndAssignment)
{
    CShellData a;
    EXPECT_EQ(1, a.DoShelling);
    EXPECT_EQ(1, a.DoExtension);
    EXPECT_EQ(0, a.DoSelfInt);
    EXPECT_EQ(1.0, a.ShellRadius);
    EXPECT_EQ(0u, a.Faces.GetSize());
    a.Faces.Add(3);
    a.Faces.Add(5);
    a = a;
    ASSERT_EQ(2u, a.Faces.GetSize());
    EXPECT_EQ(5u, a.Faces[1]);
    CShellData b;
    b.Faces.Add(8);
    a.DoShelling = 0;
    a.DoExtension = 0;
    a.DoSelfInt = 1;
    // A negative radius is carried over as it is, without clamping or a change of sign.
    a.ShellRadius = -0.2;
    b = a;
    EXPECT_EQ(0, b.DoShelling);
    EXPECT_EQ(0, b.DoExtension);
    EXPECT_EQ(1, b.DoSelfInt);
    EXPECT_EQ(-0.2, b.ShellRadius);
    ASSERT_EQ(2u, b.Faces.GetSize());
    EXPECT_EQ(3u, b.Faces[0]);
    EXPECT_EQ(5u, b.Faces[1]);
}

TEST(InterfaceRecords, BooleanHistoryCleanUpKeepsIntegersOneAndSix)
{
    CBooleanHistory h;
    EXPECT_EQ(2, h.Integer1);
    EXPECT_EQ(20.0, h.Double1);
    h.ObjectIDs.Add(4);
    CBooleanData* record = new CBooleanData;
    record->Operation = 2;
    // The history takes over the record, so the test has no delete for it, and the pointer must
    // not be used after CleanUp.
    h.Records.Add(record);
    h.Integer1 = 5;
    h.Integer2 = 6;
    h.Integer6 = 7;
    h.Double1 = 1.0;
    h.Double7 = 3.0;

    CBooleanHistory copy(h);
    ASSERT_EQ(1u, copy.Records.GetSize());
    EXPECT_NE(record, copy.Records[0]); // a copy of its own
    EXPECT_EQ(2u, copy.Records[0]->Operation);
    EXPECT_EQ(5, copy.Integer1);
    EXPECT_EQ(3.0, copy.Double7);
    CBooleanHistory assigned;
    assigned.Records.Add(new CBooleanData); // freed by the assignment
    assigned = h;
    ASSERT_EQ(1u, assigned.Records.GetSize());
    EXPECT_EQ(1u, assigned.ObjectIDs.GetSize());
    // Assignment frees the records already held, so assigning a history to itself must not free
    // the ones it is about to copy.
    assigned = assigned;
    EXPECT_EQ(1u, assigned.Records.GetSize());

    h.CleanUp();
    EXPECT_EQ(0u, h.Records.GetSize());
    EXPECT_EQ(0u, h.ObjectIDs.GetSize());
    // Integer1 keeps 5 and does not return to its initial 2, whereas Double1 does go back to its
    // initial 20.0.
    EXPECT_EQ(5, h.Integer1);
    EXPECT_EQ(0, h.Integer2);
    EXPECT_EQ(7, h.Integer6);
    EXPECT_EQ(20.0, h.Double1);
    EXPECT_EQ(0.0, h.Double7);
}

TEST(InterfaceQueries, EmptySmoothGroup)
{
    // The answer is the lowest clear bit: 7 has bits 0 to 2 set, so 8 is returned. When all 32
    // bits are taken there is none, and 0x8000 comes back as the fallback although that bit is in
    // use.
    struct Row {
        unsigned long used, expected;
    } const rows[] = {{0, 1}, {1, 2}, {7, 8}, {0xFFUL, 0x100}, {0x7FFFFFFFUL, 0x80000000UL},
                      {0xFFFFFFFFUL, 0x8000}, {0xFFFFFFFEUL, 1}};
    for (Row const& row : rows)
        EXPECT_EQ(row.expected, my_find_empty_smooth_group(row.used)) << row.used;
}

struct InterfaceOnABox : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the hooks need the context, the
    // facade needs the hooks, and the box must be gone before the context it was made in.
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks{&context};
    GkInterface facade{hooks};
    std::unique_ptr<GkBrep> brep{gktest::box(context, GkVector3d(0, 0, 0), 2.0)};
};

TEST_F(InterfaceOnABox, FaceFromAPoint)
{
    ASSERT_TRUE(brep);
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(1000, brep->GetFaces(faces));
    // Just outside the top face's middle: that face. At a corner, the
    // nearest solutions are a vertex and edges; a face follows them.
    for (GkVector3d const& p : {GkVector3d(0.2, -0.1, 1.0 + 1e-6), GkVector3d(0.1, 0.2, 0.5)}) {
        // Reset for each point, so a face left from the previous pass cannot satisfy the check.
        GkFace* face = nullptr;
        ASSERT_EQ(1000, facade.GetBrepFaceFromPoint(brep.get(), p, face)) << p.z;
        ASSERT_NE(nullptr, face);
        unsigned long index = 0;
        EXPECT_TRUE(faces.FindElement(face, index));
    }
    GkFace* face = nullptr;
    // The box reaches from -1 to 1 on each axis, so the corner (1, 1, 1) is nearest to this point.
    EXPECT_EQ(1000, facade.GetBrepFaceFromPoint(brep.get(), GkVector3d(1.5, 1.5, 1.5), face));
    EXPECT_NE(nullptr, face);
}

TEST_F(InterfaceOnABox, EdgeIndexAndParameter)
{
    ASSERT_TRUE(brep);
    GkTA<GkEdge*> edges(context);
    ASSERT_EQ(1000, brep->GetEdges(edges));
    ASSERT_EQ(12u, edges.GetSize());
    // The middle of each edge names that edge.
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVector3d mid;
        ASSERT_EQ(1000, edges[i]->GetCurve()->EvaluatePoint(0.5 * (edges[i]->GetInterval().GetMin() + edges[i]->GetInterval().GetMax()), mid));
        // A box of 12 edges has no index 99, so a query that left the value unwritten would show.
        unsigned long index = 99;
        ASSERT_EQ(1000, facade.GetBrepEdgeIndex(brep.get(), mid, index));
        EXPECT_EQ(i, index);
        double t = -1.0;
        GkExtent1d interval;
        ASSERT_EQ(1000, facade.GetBrepEdgeParameter(brep.get(), mid, index, t, interval));
        EXPECT_NEAR(0.5 * (edges[i]->GetInterval().GetMin() + edges[i]->GetInterval().GetMax()), t, 1e-9);
        EXPECT_EQ(edges[i]->GetInterval().GetMin(), interval.GetMin());
        EXPECT_EQ(edges[i]->GetInterval().GetMax(), interval.GetMax());
    }
    ReportSpy spy;
    unsigned long index = 5;
    EXPECT_EQ(1001, facade.GetBrepEdgeIndex(brep.get(), GkVector3d(0.0, 0.0, 5.0), index));
    // On failure the index is set to 0, which is also a valid edge index. Callers must go by the
    // status.
    EXPECT_EQ(0u, index);
    unsigned long first = 0;
    double t = 0.0;
    GkExtent1d interval;
    EXPECT_EQ(1001, facade.GetBrepEdgeParameter(brep.get(), GkVector3d(0.0, 0.0, 5.0), first, t, interval));
    EXPECT_TRUE(spy.codes.empty()); // "not found" is not reported
}

TEST_F(InterfaceOnABox, IndexBrepMarksEveryElement)
{
    ASSERT_TRUE(brep);
    facade.IndexBrep(brep.get(), 2, 3);
    // The second pass tells the two indices apart: the first is overwritten, 2 becoming 1, while
    // the second gathers 3 and 4 into 7. These share no bits, so a sum and a bitwise or would both
    // give 7.
    facade.IndexBrep(brep.get(), 1, 4);
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    ASSERT_EQ(1000, brep->GetFaces(faces));
    ASSERT_EQ(1000, brep->GetEdges(edges));
    ASSERT_EQ(1000, brep->GetVertices(vertices));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_EQ(1u, faces[i]->GetUserIndex1());
        EXPECT_EQ(7u, faces[i]->GetUserIndex2());
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        EXPECT_EQ(1u, edges[i]->GetUserIndex1());
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        EXPECT_EQ(1u, vertices[i]->GetUserIndex1());
}

TEST_F(InterfaceOnABox, CopySAGCopiesBrepsAndPolyBrepsOnly)
{
    ASSERT_TRUE(brep);
    GkSAGObject* copy = nullptr;
    ASSERT_EQ(1000, facade.CopySAG(context, *brep, copy));
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(GK_TYPE_BREP, copy->GetType());
    // The cast relies on the type check just above. The copy belongs to the caller, and this
    // pointer frees it.
    std::unique_ptr<GkBrep> copied(static_cast<GkBrep*>(copy));
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(1000, copied->GetFaces(faces));
    EXPECT_EQ(6u, faces.GetSize());
    EXPECT_EQ(&context, copied->GetContext());

    GkPolyBrep* poly = new (context) GkPolyBrep(1e-9, 16, 16, 16, 16, 16, 16, 16);
    // The first copy is already owned above, so clearing the pointer loses nothing and makes the
    // next null check prove that the second call wrote a result.
    copy = nullptr;
    ASSERT_EQ(1000, facade.CopySAG(context, *poly, copy));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(GK_TYPE_POLY_BREP, copy->GetType());
    delete copy;
    delete poly;
}

} // namespace
