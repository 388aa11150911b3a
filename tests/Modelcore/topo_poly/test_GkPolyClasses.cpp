// Polygon classes: type ids, kinship, the slot order that other libraries
// are compiled against, and the widths of fields the file format fixes.

#include "GkBrepCache.h"
#include "GkPoly.h"
#include "GkTrimSrfCache.h"
#include "PolyFixture.h"
#include "support/GkTestSupport.h"
#include "support/GkSlotIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Each number is a function's place in the virtual table. Inserting or reordering virtual
// functions shifts the places, and code compiled against the old order would then call the wrong
// function. The composite face must answer in the same slots as the face, because it is also used
// as one.
TEST(GkPolySlots, FaceAndCompositeFaceContinueAfterTheTopologySlots)
{
    EXPECT_SLOT(2, &GkPolyFace::Notify);
    EXPECT_SLOT(3, &GkPolyFace::GetType);
    EXPECT_SLOT(4, &GkPolyFace::IsKindOf);
    EXPECT_SLOT(5, &GkPolyFace::Dump);
    EXPECT_SLOT(6, &GkPolyFace::AssertValid);
    EXPECT_SLOT(7, &GkPolyFace::GetShell);
    EXPECT_SLOT(8, &GkPolyFace::GetBrep);
    EXPECT_SLOT(9, &GkPolyFace::CalculateBoundingBox);
    EXPECT_SLOT(10, &GkPolyFace::CoincidenceCheck);
    EXPECT_SLOT(11, &GkPolyFace::GetCPolyFace);
    EXPECT_SLOT(12, &GkPolyFace::GetFacesOfComposite);
    EXPECT_SLOT(13, &GkPolyFace::GetPolyEdges);
    EXPECT_SLOT(14, &GkPolyFace::GetPoint);
    EXPECT_SLOT(9, &GkCPolyFace::CalculateBoundingBox);
    EXPECT_SLOT(11, &GkCPolyFace::GetCPolyFace);
    EXPECT_SLOT(12, &GkCPolyFace::GetFacesOfComposite);
    EXPECT_SLOT(13, &GkCPolyFace::GetPolyEdges);
    EXPECT_SLOT(14, &GkCPolyFace::GetPoint);
}

// Slot numbers have meaning only within a class family: slot 9 builds graphics here, while for a
// face it calculates the bounding box.
TEST(GkPolySlots, BrepAddsMeshOutputAndTransformAfterGraphics)
{
    EXPECT_SLOT(2, &GkPolyBrep::Notify);
    EXPECT_SLOT(3, &GkPolyBrep::GetType);
    EXPECT_SLOT(4, &GkPolyBrep::IsKindOf);
    EXPECT_SLOT(5, &GkPolyBrep::Dump);
    EXPECT_SLOT(9, &GkPolyBrep::BuildGraphicsStructure);
    EXPECT_SLOT(10, &GkPolyBrep::OutputBrepMesh);
    EXPECT_SLOT(11, &GkPolyBrep::Transform);
}

// Each element class is sampled at one inherited slot, a different one each time.
TEST(GkPolySlots, ElementsKeepTheTopologySlotsOnly)
{
    EXPECT_SLOT(3, &GkPolyRegion::GetType);
    EXPECT_SLOT(5, &GkPolyShell::Dump);
    EXPECT_SLOT(4, &GkPolyLoop::IsKindOf);
    EXPECT_SLOT(8, &GkPolyEdge::GetBrep);
    EXPECT_SLOT(7, &GkPolyVertex::GetShell);
    // Everything else of the elements is plain.
    EXPECT_SLOT(-1, &GkPolyEdge::GetEndVertex);
    // A slot of -1 stands for a function that isn't virtual. Making one of these virtual would add
    // a table entry and fail here.
    EXPECT_SLOT(-1, &GkPolyVertex::AddPolyEdge);
    EXPECT_SLOT(-1, &GkPolyLoop::GetPolyEdges);
    EXPECT_SLOT(-1, &GkPolyBrep::GetPolyFaces);
}

TEST(GkPolySlots, CachesOverrideInTheirBaseSlots)
{
    EXPECT_SLOT(5, &GkBrepCache::Dump);
    EXPECT_SLOT(7, &GkBrepCache::Draw);
    EXPECT_SLOT(-1, &GkBrepCache::BuildTrees);
    // Base and derived slots are compared with each other instead of with a fixed number. If a
    // signature drifted apart, the derived function would get a slot of its own and calls through
    // the base would no longer reach it.
    EXPECT_EQ(SlotOf(&GkSurfaceCache::PointTest), SlotOf(&GkTrimSrfCache::PointTest));
    EXPECT_EQ(SlotOf(&GkSurfaceCache::PointClassify), SlotOf(&GkTrimSrfCache::PointClassify));
    EXPECT_EQ(SlotOf(&GkSurfaceCache::BuildTree), SlotOf(&GkTrimSrfCache::BuildTree));
    EXPECT_EQ(SlotOf(&GkSurfaceCache::Draw), SlotOf(&GkTrimSrfCache::Draw));
    EXPECT_SLOT(-1, &GkTrimSrfCache::ImplantEdgeuse);
}

// The widths matter because a plain long is 8 bytes on some 64-bit platforms and 4 on others; a
// field changed to it would alter the record's layout.
TEST(GkPolyRecords, FieldWidthsAreThoseOfTheFile)
{
    EXPECT_EQ(4u, sizeof(GkPolyRegionData::m_ulFirstShell));
    EXPECT_EQ(4u, sizeof(GkPolyShellData::m_ulNumFaces));
    EXPECT_EQ(4u, sizeof(GkPolyFaceData::m_ulFaceIndex));
    EXPECT_EQ(4u, sizeof(GkPolyLoopData::m_lOrientation));
    EXPECT_EQ(4u, sizeof(GkPolyLoopData::m_bClosed));
    EXPECT_EQ(4u, sizeof(GkPolyEdgeData::m_ulRadial));
    EXPECT_EQ(4u, sizeof(GkPolyEdgeData::m_ulAux));
    EXPECT_EQ(4u, sizeof(GkPolyVertexData::m_ulFirstEdge));
    EXPECT_EQ(4u, sizeof(GkPolyBrepData::m_ulNumRegions));
    EXPECT_EQ(4u, sizeof(GkPolyBrepData::m_ulBrepIndex));
    EXPECT_EQ(4u, sizeof(GkPolyVertAuxData::m_lUsers));
    EXPECT_EQ(4u, sizeof(GkPolyVertAuxData::m_ulLongValue));
    EXPECT_EQ(4u, sizeof(GkOrTy));
    // Record arrays copy and clear their records as bytes.
    EXPECT_TRUE(std::is_trivially_copyable<GkPolyFaceData>::value);
    // A member with its own copy constructor or destructor, such as a std::vector, would make this
    // fail, as a byte copy would then duplicate what it owns.
    EXPECT_TRUE(std::is_trivially_copyable<GkPolyEdgeData>::value);
    EXPECT_TRUE(std::is_trivially_copyable<GkPolyVertexData>::value);
}

class GkPolyKinds : public PolyTest {};

TEST_F(GkPolyKinds, TypeIdsAndKinshipOfEveryClass)
{
    NewBrep();
    GkPolyVertex* a = Vertex(0, 0, 0);
    GkPolyVertex* b = Vertex(1, 0, 0);
    GkPolyVertex* c = Vertex(0, 1, 0);
    GkPolyFace* face = Face({a, b, c});
    // The composite is made around the existing face and allocated through the form of new that
    // takes the B-rep.
    GkCPolyFace* composite = new (brep) GkCPolyFace(face);
    // The remaining objects are reached from the face, inward to loop and edge and outward to
    // shell and region, so one triangle supplies them.
    GkPolyLoop* loop = face->GetOuterLoop();
    GkPolyEdge* edge = loop->GetFirstPolyEdge();
    GkPolyShell* shell = face->GetPolyShell();
    GkPolyRegion* region = shell->GetPolyRegion();

    // Kinship runs one way: a composite, 18004, is also of kind 18005, but a plain face is not of
    // kind 18004.
    struct Case {
        const GkTopology* object;
        long type;
        std::vector<long> kinds;
        std::vector<long> notKinds;
    } cases[] = {
        {brep, 18001, {18001, 16050, 12060, 11001}, {16001, 16010, 16011, 18005}},
        {region, 18002, {18002, 16010, 16001, 12060, 11001}, {18001, 18003}},
        {shell, 18003, {18003, 16010, 16001}, {18002, 16013}},
        {composite, 18004, {18004, 18005, 16010, 16001, 11001}, {16002, 18006}},
        {face, 18005, {18005, 16010, 16001}, {18004, 16002}},
        {loop, 18006, {18006, 16010, 16001}, {18007, 16003}},
        {edge, 18007, {18007, 16001, 12060}, {16010, 16016, 18008}},
        {a, 18008, {18008, 16001, 11001}, {16010, 16021, 18007}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.type, k.object->GetType());
        for (long id : k.kinds)
            EXPECT_EQ(1, k.object->IsKindOf(id)) << k.type << " kind of " << id;
        for (long id : k.notKinds)
            EXPECT_EQ(0, k.object->IsKindOf(id)) << k.type << " not kind of " << id;
        // The one table of the topology families agrees.
        EXPECT_EQ(gktopo_TypeIsKindOf(k.type, k.type), 1);
        // This function works from type ids alone, without an object, so a change to a class's
        // IsKindOf has to be matched there.
        for (long id : k.kinds)
            EXPECT_EQ(1, gktopo_TypeIsKindOf(k.type, id)) << k.type << " table kind of " << id;
    }
}

TEST_F(GkPolyKinds, LongValuesAreThirtyTwoBitsOfTheFirstMarkWord)
{
    NewBrep();
    GkPolyVertex* v = Vertex(0, 0, 0);
    // Storing -1 sets all 32 bits. Read as a long value it is sign-extended back to -1, while the
    // mark word shows the same bits unsigned.
    v->SetLongValue(-1);
    EXPECT_EQ(-1, v->GetLongValue());
    EXPECT_EQ(0xFFFFFFFFul, v->GetMarkWord());
    // With a 64-bit long this is 2^32 + 5, so dropping the upper half leaves 5.
    v->SetLongValue(0x100000005L); // only the low 32 bits are kept
    EXPECT_EQ(5, v->GetLongValue());

    // The long value is the mark word: the current mark makes it marked.
    unsigned long mark = v->NewMark();
    // Drawing a new mark doesn't mark the vertex, whose word still holds 5.
    EXPECT_EQ(0, v->IsMarked());
    // The casts keep the low 32 bits and sign-extend them, the form GetLongValue returns; a word
    // of 0xFFFFFFFF would become -1.
    v->SetLongValue((long)(int32_t)(uint32_t)mark);
    EXPECT_EQ(1, v->IsMarked());
    v->SetLongValue(7);
    // Marking overwrites the 7, so a vertex can't keep a long value and be marked at the same
    // time.
    v->Mark();
    EXPECT_EQ((long)(int32_t)(uint32_t)mark, v->GetLongValue());
}

} // namespace
