// The native part file: summary and version packing, curves, surfaces and
// B-reps in assemblies through both forms, attributes through the file's
// table, B-reps in files of their own, and damaged or cyclic files, which
// are refused without a leak and leave the caller's arrays as they were.

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkCircle.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkDatabaseIO.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkMapPtrToPtr.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"
#include "support/PartFuzzCheck.h"
#include "support/GkTestSupport.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes parts through GkDatabaseIO in text and binary form, reads them back and compares what
// returns, both for sound parts and for bytes changed or cut in between. The fixture's arrays hold
// the part to write, while a Read holds what a read hands out. A test fills the arrays, by hand or
// with MakePart, turns them into bytes with Write, passes these to ReadBytes and releases the Read
// at the end. TearDown releases what is still in the fixture's arrays, so an object a test deletes
// itself must leave them first.
class PartFile : public ::testing::Test {
protected:
    // Declared first because the arrays are constructed with it; members are destroyed in reverse
    // order, so it also outlives them.
    GkContext ctx{1000, 200, 200, 200};
    GkTA<GkCurve*> curves{ctx};
    GkTA<GkSurface*> surfaces{ctx};
    GkTA<long> tree{ctx};
    GkTA<GkAssemblyInstance*> instances{ctx};
    GkTA<GkBrep*> breps{ctx};

    // What a read hands out.
    struct Read {
        explicit Read(GkContext& c) : curves(c), surfaces(c), nodes(c), instances(c), breps(c) {}
        GkTA<GkCurve*> curves;
        GkTA<GkSurface*> surfaces;
        GkTA<long> nodes;
        GkTA<GkAssemblyInstance*> instances;
        GkTA<GkBrep*> breps;
        // A unit that no test writes, so metres or millimetres found here after a read were put
        // there by it.
        GkUnits units = GK_UNITS_INCH;
    };

    // Serialises the fixture's arrays in memory. A status other than the expected one is recorded
    // without stopping the test, and the bytes written so far are returned either way; tests of
    // refused parts ignore them.
    std::string Write(GkFileType type, unsigned long configuration = 0, long expect = 1000,
                      char const* name = "part.gkp")
    {
        std::ostringstream out(std::ios::out | std::ios::binary);
        GkDatabaseIO::PrepareTextStream(out);
        GkDatabaseIO db(type, static_cast<std::ostream*>(&out));
        // The 43 comes back as the millions of the file's first number: 43 * 1000000 + 2 curves
        // gives 43000002.
        EXPECT_EQ(expect, GkBrepData::WritePartToDB(curves, surfaces, tree, instances, breps, GK_UNITS_METRE, db,
                                                    configuration, 43, name));
        return out.str();
    }

    long ReadBytes(const std::string& bytes, GkFileType type, Read& read, char const* name = "part.gkp")
    {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        // A new stream takes the program's global locale; the classic one makes the point the
        // decimal sign whatever that is.
        in.imbue(std::locale::classic());
        GkDatabaseIO db(type, &in);
        return GkBrepData::ReadPartFromDB(ctx, read.curves, read.surfaces, read.nodes, read.instances, read.breps,
                                          read.units, db, name, nullptr, nullptr, nullptr);
    }

    // Takes the roots only: a B-rep inside an assembly is reached through the top instance and is
    // not in the list of free ones. The arrays have to be empty afterwards, because some tests
    // release in the middle and TearDown then releases the same arrays again.
    void Release(GkTA<GkCurve*>& c, GkTA<GkSurface*>& s, GkTA<GkAssemblyInstance*>& top, GkTA<GkBrep*>& free)
    {
        partfuzz::Release(ctx, c, s, top, free);
    }

    void Release(Read& read) { Release(read.curves, read.surfaces, read.instances, read.breps); }

    void TearDown() override { Release(curves, surfaces, instances, breps); }

    // A line and a circle; a cylinder surface; an instance placing an
    // assembly that holds a box and an instance of a second assembly holding
    // a cylinder; and a free box.
    void MakePart()
    {
        curves.Add(new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 2), 1.0, 3));
        curves.Add(new (ctx) GkCircle(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                      GkExtent1d(0, 360), 2.0, 3));
        surfaces.Add(new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0.0,
                                          360.0, 2.0, 0, 0, 0));
        GkAssembly* inner = new (ctx) GkAssembly((char*)"inner");
        inner->PostInsert(gktest::cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 2.0));
        GkAssembly* outer = new (ctx) GkAssembly((char*)"outer");
        outer->PostInsert(gktest::box(ctx, GkVector3d(0, 0, 0), 1.0));
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(5, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
        // Inserted after the box, which the round trip relies on: it expects the B-rep as
        // component 0 and this instance as component 1.
        outer->PostInsert(new (ctx) GkAssemblyInstance((char*)"wheel", inner, placement, 2.0));
        instances.Add(new (ctx) GkAssemblyInstance((char*)"car", outer, GkAxis2Placement(), 1.0));
        breps.Add(gktest::box(ctx, GkVector3d(3, 3, 3), 2.0));
    }

    std::string TempPath(const char* name)
    {
        // The name of the running test is part of the path, so tests that run side by side do not
        // share a file.
        return ::testing::TempDir() + "gk_part_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               name;
    }
};

const GkFileType kForms[2] = {GK_FILE_TEXT, GK_FILE_BINARY};

TEST_F(PartFile, EmptyPartIsSummaryNodesSectionAndTable)
{
    std::string binary = Write(GK_FILE_BINARY);
    EXPECT_EQ(48u, binary.size());
    EXPECT_EQ(43000000, *reinterpret_cast<const int32_t*>(binary.data()));
    std::string text = Write(GK_FILE_TEXT);
    // Found at position 0 means the text starts with this. The tree passed in is empty, yet two
    // nodes are written; the first is the configuration number, 0 here and 3 in the test with
    // separate B-rep files.
    EXPECT_EQ(0u, text.find("//[Output Summary]\n//   (1) 43000000 Curves\n//   (2) 0 Surfaces\n"
                            "//   (3) 2 Boolean Tree Nodes\n//   (4) 0 Breps\n//   (5) 0 Assemblies\n"
                            "\n// Boolean Trees\n0   // Brep #0\n3   // Brep #3\n"));
    EXPECT_NE(std::string::npos, text.find("0 // Total number of attributes\n"));
    for (GkFileType type : kForms) {
        Read read(ctx);
        ASSERT_EQ(1000, ReadBytes(type == GK_FILE_TEXT ? text : binary, type, read));
        ASSERT_EQ(2u, read.nodes.GetSize());
        EXPECT_EQ(GK_UNITS_METRE, read.units);
        EXPECT_EQ(0u, read.instances.GetSize() + read.breps.GetSize() + read.curves.GetSize());
    }
}

// The part comes back with its curves, surfaces, structure and B-reps, and
// written again it is the same file.
TEST_F(PartFile, PartRoundTripsInBothForms)
{
    MakePart();
    for (GkFileType type : kForms) {
        std::string bytes = Write(type);
        if (type == GK_FILE_TEXT)
            EXPECT_EQ(0u, bytes.find("//[Output Summary]\n//   (1) 43000002 Curves\n"));
        Read read(ctx);
        ASSERT_EQ(1000, ReadBytes(bytes, type, read));
        ASSERT_EQ(2u, read.curves.GetSize());
        EXPECT_EQ(14010, read.curves[0]->GetType());
        EXPECT_EQ(14021, read.curves[1]->GetType());
        ASSERT_EQ(1u, read.surfaces.GetSize());
        EXPECT_EQ(15013, read.surfaces[0]->GetType());
        // The free box is handed out; the B-reps of the assemblies are not.
        ASSERT_EQ(1u, read.breps.GetSize());
        ASSERT_EQ(1u, read.instances.GetSize());
        GkAssemblyInstance* car = read.instances[0];
        EXPECT_STREQ("car", car->GetName());
        ASSERT_NE(nullptr, car->GetAssembly());
        EXPECT_STREQ("outer", car->GetAssembly()->GetName());
        GkTA<GkSAGObject*> components(ctx);
        car->GetAssembly()->GetComponents(components);
        ASSERT_EQ(2u, components.GetSize());
        EXPECT_TRUE(components[0]->IsKindOf(GK_TYPE_BREP));
        ASSERT_TRUE(components[1]->IsKindOf(GK_TYPE_ASSEMBLY_INSTANCE));
        GkAssemblyInstance* wheel = static_cast<GkAssemblyInstance*>(components[1]);
        EXPECT_EQ(GkVector3d(5, 0, 0), wheel->GetPlacement().GetOrigin());
        EXPECT_EQ(GkVector3d(2, 2, 2), wheel->GetScale());
        GkTA<GkBrep*> inside(ctx);
        ASSERT_EQ(1000, wheel->GetAssembly()->GetBreps(inside));
        ASSERT_EQ(1u, inside.GetSize());
        EXPECT_EQ(1000, inside[0]->ValidatePointers());
        GkTA<GkFace*> faces(ctx);
        inside[0]->GetFaces(faces);
        EXPECT_EQ(3u, faces.GetSize());

        std::ostringstream again(std::ios::out | std::ios::binary);
        GkDatabaseIO::PrepareTextStream(again);
        GkDatabaseIO db(type, static_cast<std::ostream*>(&again));
        // The fixture's empty tree goes in again, not the two nodes the read handed out, so that
        // both writes start from the same input and the bytes can be compared whole.
        ASSERT_EQ(1000, GkBrepData::WritePartToDB(read.curves, read.surfaces, tree, read.instances, read.breps,
                                                  GK_UNITS_METRE, db, 0, 43, "part.gkp"));
        EXPECT_EQ(bytes, again.str());
        Release(read);
    }
}

// Solids of the primitive builder, whose edges lie on lines and arcs of their
// own kinds, read back in both forms as they were written: one B-rep with
// the same faces, edges and volume, the edges on curves of the same kinds.
TEST_F(PartFile, BuilderSolidsWithLineAndArcEdgesReadBack)
{
    GkAxis2Placement tilted;
    // Unit axes at right angles (0.36 + 0.64 = 1 and -0.48 + 0.48 = 0), far from the origin, where
    // a coordinate has fewer digits left after the point.
    tilted.SetCanonical(GkVector3d(1e5, -2e5, 3e5), GkVector3d(0.6, 0.8, 0), GkVector3d(-0.8, 0.6, 0));
    struct Solid {
        char const* name;
        std::function<long(GkPrimitiveCreation&)> make;
    };
    std::vector<Solid> const solids = {
        {"box", [](GkPrimitiveCreation& b) { return b.CreateBox(1, 2, 3, GkAxis2Placement()); }},
        {"box far and turned", [&](GkPrimitiveCreation& b) { return b.CreateBox(1, 2, 3, tilted); }},
        {"prism",
         [&](GkPrimitiveCreation& b) {
             GkTA<GkCurve*> profile(ctx);
             GkVector3d const p[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
             for (int i = 0; i < 4; ++i) {
                 GkLine* line = nullptr;
                 GkLine::CreateLineSegment(ctx, 3, p[i], p[(i + 1) % 4], line);
                 profile.Add(line);
             }
             return b.CreateLinearSweep(profile, GkVector3d(0.1, 0.2, 1), 1.5, 1, 1);
         }},
        {"half cone", [](GkPrimitiveCreation& b) { return b.CreateCone(2.0, 1.0, 0.5, 90, 270, GkAxis2Placement()); }},
        {"box and ball in one B-rep",
         [](GkPrimitiveCreation& b) {
             GkAxis2Placement at;
             at.SetCanonical(GkVector3d(3, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
             long const status = b.CreateBox(1, 1, 1, GkAxis2Placement());
             // A failed box keeps its own status instead of being covered by that of the sphere.
             // The ball spans x from 2.5 to 3.5, clear of the unit box, so the B-rep holds two
             // separate bodies.
             return status != 1000 ? status : b.CreateSphere(0.5, 0, 360, at);
         }},
    };
    for (Solid const& solid : solids) {
        SCOPED_TRACE(solid.name);
        GkBrep* brep = new (ctx) GkBrep;
        // Put in the fixture's array before it is built: Write takes it from there, and TearDown
        // frees it if an assertion ends the test early.
        breps.Add(brep);
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, solid.make(builder));
        gktest::SolidMeasure const written = gktest::MeasureSolid(brep);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        for (GkFileType type : kForms) {
            SCOPED_TRACE(type);
            std::string const bytes = Write(type);
            Read read(ctx);
            ASSERT_EQ(1000, ReadBytes(bytes, type, read));
            ASSERT_EQ(1u, read.breps.GetSize());
            GkBrep* back = read.breps[0];
            EXPECT_EQ(1000, back->ValidatePointers());
            GkTA<GkEdge*> backEdges(ctx);
            back->GetEdges(backEdges);
            ASSERT_EQ(edges.GetSize(), backEdges.GetSize());
            // Edges are compared by index, so the file has to keep their order and not just their
            // number.
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                EXPECT_EQ(edges[i]->GetCurve()->GetType(), backEdges[i]->GetCurve()->GetType()) << i;
            // Each edgeuse keeps its trim, of the kind it was written as;
            // asked before the measuring, which drops lost trims again.
            auto trimKinds = [this](GkEdge const* edge) {
                GkTA<GkEdgeuse*> uses(ctx);
                edge->GetEdgeuses(uses);
                std::vector<long> kinds;
                for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                    // An edgeuse without a trim counts as kind 0, so a lost trim changes the list
                    // instead of shortening it.
                    GkCurve const* trim = uses[u]->GetUVTrimCurvePointer();
                    kinds.push_back(trim ? long(trim->GetType()) : 0L);
                }
                // Sorted, because the order in which GetEdgeuses lists them is not part of what is
                // compared.
                std::sort(kinds.begin(), kinds.end());
                return kinds;
            };
            unsigned long trims = 0;
            for (unsigned long i = 0; i < edges.GetSize(); ++i) {
                std::vector<long> const kinds = trimKinds(edges[i]);
                EXPECT_EQ(kinds, trimKinds(backEdges[i])) << i;
                // Only real trims count: three edgeuses, one of them without a trim, add 3 - 1 =
                // 2.
                trims += kinds.size() - std::count(kinds.begin(), kinds.end(), 0L);
            }
            // Without this the comparison would also pass if neither B-rep had a trim at all.
            EXPECT_LT(0u, trims);
            gktest::SolidMeasure const got = gktest::MeasureSolid(back);
            EXPECT_EQ(written.faces, got.faces);
            EXPECT_EQ(0u, got.lamina);
            // The tolerance is relative: for the 1 by 2 by 3 box of volume 6 it is 6e-12.
            EXPECT_NEAR(written.volume, got.volume, 1e-12 * written.volume);
            Release(read);
        }
        // Empties the array without deleting the B-rep, which the next line does. Left in, it
        // would be written along with the next solid and freed again by TearDown.
        breps.ReSet();
        delete brep;
    }
}

TEST_F(PartFile, FaceTagSurvivesTheFile)
{
    GkBrep* box = gktest::box(ctx, GkVector3d(0, 0, 0), 1.0);
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    faces[2]->AddAttribute(new (ctx) GkTagAttribute(106, 7, 2, 0, 0, 0, 0, 0, 0, GK_ATTR_SHARE_DELETE));
    breps.Add(box);
    for (GkFileType type : kForms) {
        Read read(ctx);
        ASSERT_EQ(1000, ReadBytes(Write(type), type, read));
        ASSERT_EQ(1u, read.breps.GetSize());
        // Refills the array that held the original's faces; were these kept beside the new ones,
        // the tagged original would make the count below 2.
        read.breps[0]->GetFaces(faces);
        int tagged = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkAttribute* tag = faces[i]->FindAttribute(106);
            if (!tag)
                continue;
            ++tagged;
            ASSERT_EQ(12076, tag->GetType());
            EXPECT_EQ(7, tag->GetLongElementsAddress()[0]);
            EXPECT_EQ(2, tag->GetLongElementsAddress()[1]);
        }
        EXPECT_EQ(1, tagged);
        Release(read);
    }
}

// An attribute the file asks to keep beyond its objects is the host's once
// it stands on what the read handed out: it outlives that object, and the
// host deletes it. One that nothing read is attached to reaches no host, so
// the read frees it itself (the sanitizer run would report it otherwise).
TEST_F(PartFile, KeptAttributesAreTheHostsOnlyWhenAttached)
{
    GkTA<long> longs(ctx);
    GkTA<double> doubles(ctx);
    GkTA<char> characters(ctx);
    longs.Add(5);
    curves.Add(new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 2), 1.0, 3));
    GkAttribute* const mine = new (ctx) GkGenericAttribute(7, GK_ATTR_COPY_KEEP, longs, doubles, characters);
    curves[0]->AddAttribute(mine);
    std::string const text = Write(GK_FILE_TEXT);
    std::string const binary = Write(GK_FILE_BINARY);
    // The curve goes first and has to leave the attribute alive, as the next line deletes it.
    // TearDown then finds the arrays empty.
    Release(curves, surfaces, instances, breps);
    delete mine;
    // The same text file with the curve's index list emptied: the table
    // still holds the record, and no index list names it.
    std::string unnamed = text;
    // The list is a count followed by that many indices: "1 0" is one attribute, record 0. The
    // edit makes it a count of 0 and leaves the table as it is.
    size_t const list = unnamed.find("            1 0 \n");
    ASSERT_NE(std::string::npos, list);
    unnamed.replace(list, 17, "            0 \n");
    struct Case {
        std::string const& bytes;
        GkFileType type;
        bool attached;
    } const cases[] = {{text, GK_FILE_TEXT, true}, {binary, GK_FILE_BINARY, true}, {unnamed, GK_FILE_TEXT, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(&c - cases);
        Read read(ctx);
        ReportCapture capture;
        ASSERT_EQ(1000, ReadBytes(c.bytes, c.type, read)) << capture.Text();
        ASSERT_EQ(1u, read.curves.GetSize());
        GkAttribute* kept = read.curves[0]->FindAttribute(7);
        if (!c.attached) {
            EXPECT_EQ(nullptr, kept);
            Release(read);
            continue;
        }
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(GK_ATTR_COPY_KEEP, kept->GetBehavior());
        ASSERT_EQ(1u, kept->GetNumLongElements());
        EXPECT_EQ(5, kept->GetLongElementsAddress()[0]);
        // The curve is deleted before the users are asked for: an empty list shows that the
        // attribute no longer points at the dead curve when it is deleted in turn.
        Release(read);
        GkTA<GkAObject*> users(ctx);
        kept->GetUsers(users);
        EXPECT_EQ(0u, users.GetSize());
        delete kept;
    }
}

TEST_F(PartFile, BrepsGoToFilesOfTheirOwnWithAConfigurationNumber)
{
    MakePart();
    for (GkFileType type : kForms) {
        std::string path = TempPath(type == GK_FILE_TEXT ? "_t.gkp" : "_b.gkp");
        ASSERT_EQ(1000, GkBrepData::WritePartToFile(path.c_str(), curves, surfaces, tree, instances, breps,
                                                    GK_UNITS_MILLIMETRE, type, 3, 43));
        std::string stem = path.substr(0, path.size() - 4);
        // The backslash belongs to the name the writer builds. Where it is not a separator, it is
        // an ordinary character and the B-rep files lie beside the part file.
        std::ifstream first(stem + "\\brep_0.GkBrep", std::ios::binary);
        EXPECT_TRUE(first.good());
        Read read(ctx);
        ASSERT_EQ(1000, GkBrepData::ReadPartFromFile(ctx, path.c_str(), read.curves, read.surfaces, read.nodes,
                                                     read.instances, read.breps, read.units, type, nullptr, nullptr,
                                                     nullptr));
        ASSERT_EQ(2u, read.nodes.GetSize());
        EXPECT_EQ(3, read.nodes[0]);
        EXPECT_EQ(GK_UNITS_MILLIMETRE, read.units);
        ASSERT_EQ(1u, read.breps.GetSize());
        GkTA<GkFace*> faces(ctx);
        read.breps[0]->GetFaces(faces);
        EXPECT_EQ(6u, faces.GetSize());
        ASSERT_EQ(1u, read.instances.GetSize());
        Release(read);
        std::remove(path.c_str());
        // MakePart has three B-reps, the box and the cylinder in the assemblies and the free box,
        // hence brep_0 to brep_2.
        for (int i = 0; i < 3; ++i)
            std::remove((stem + "\\brep_" + std::to_string(i) + ".GkBrep").c_str());
    }
}

TEST_F(PartFile, SeparateFilesNeedANameWithAnExtension)
{
    ReportCapture capture;
    breps.Add(gktest::box(ctx, GkVector3d(0, 0, 0), 1.0));
    // A configuration number of 3 sends the B-reps to files named after the part file without its
    // extension, so a missing name and one without an extension are both refused.
    Write(GK_FILE_TEXT, 3, 1001, nullptr);
    Write(GK_FILE_TEXT, 3, 1001, "noextension");
    EXPECT_EQ(1001, GkBrepData::WritePartToFile(nullptr, curves, surfaces, tree, instances, breps, GK_UNITS_NONE,
                                                GK_FILE_TEXT, 3, 43));
    char stem[8];
    // The size counts the closing zero: "model" needs 6, which fits in 8 and not in 5.
    EXPECT_EQ(1000, GkBrepData::GetBrepDirName(stem, 8, "model.gkp"));
    EXPECT_STREQ("model", stem);
    EXPECT_EQ(1001, GkBrepData::GetBrepDirName(stem, 5, "model.gkp"));
    EXPECT_EQ(1001, GkBrepData::GetBrepDirName(stem, 8, ".gkp"));
}

TEST_F(PartFile, MissingFileGives1007)
{
    Read read(ctx);
    for (GkFileType type : kForms)
        EXPECT_EQ(1007, GkBrepData::ReadPartFromFile(ctx, "/nonexistent/part.gkp", read.curves, read.surfaces,
                                                     read.nodes, read.instances, read.breps, read.units, type,
                                                     nullptr, nullptr, nullptr));
}

TEST_F(PartFile, AssemblyCycleIsRefusedOnWriting)
{
    ReportCapture capture;
    GkAssembly* loop = new (ctx) GkAssembly((char*)"loop");
    GkAssemblyInstance* inside = new (ctx) GkAssemblyInstance((char*)"inside", loop, GkAxis2Placement(), 1.0);
    // Closes the loop: the assembly now contains an instance of itself, and following it down
    // would never end.
    loop->PostInsert(inside);
    instances.Add(new (ctx) GkAssemblyInstance((char*)"top", loop, GkAxis2Placement(), 1.0));
    Write(GK_FILE_BINARY, 0, 1001);
    // Undo the loop so that the fixture can be released.
    loop->Remove(inside);
    delete inside;
}

// A placement whose axes are not unit or not perpendicular is taken as the
// placement makes it (axes scaled to unit length, kept even when parallel,
// with a report); what is written then is what was kept, and it reads back
// to the same file.
TEST_F(PartFile, InstancePlacementWithSkewAxesReadsAsKeptAndRoundTrips)
{
    ReportCapture capture;
    GkAssembly* holder = new (ctx) GkAssembly((char*)"holder");
    instances.Add(new (ctx) GkAssemblyInstance((char*)"one", holder, GkAxis2Placement(), 1.0));
    const std::string text = Write(GK_FILE_TEXT);
    const std::string unit = "0.0000000000000000 0.0000000000000000 0.0000000000000000\n"
                             "1.0000000000000000 0.0000000000000000 0.0000000000000000\n"
                             "0.0000000000000000 1.0000000000000000 0.0000000000000000\n";
    // The search starts at the instance's own heading, so that equal numbers earlier in the file
    // are not taken for its placement.
    size_t const at = text.find(unit, text.find("// Assembly Instance # 0\n"));
    ASSERT_NE(std::string::npos, at);
    struct Case {
        const char* axes;
        GkVector3d x, y;
    } cases[] = {
        {"0 0 2\n0 3 0\n", GkVector3d(0, 0, 1), GkVector3d(0, 1, 0)},   // long, perpendicular
        {"0 0 1\n0 0 1\n", GkVector3d(0, 0, 1), GkVector3d(0, 0, 1)},   // parallel
        {"3 4 0\n0.5 0 0\n", GkVector3d(0.6, 0.8, 0), GkVector3d(1, 0, 0)}, // skew
    };
    for (const Case& c : cases) {
        std::string bytes = text;
        // The new lines are shorter than those they replace, which the text form allows because it
        // reads numbers and not columns.
        bytes.replace(at, unit.size(), std::string("1 2 3\n") + c.axes);
        Read first(ctx);
        ASSERT_EQ(1000, ReadBytes(bytes, GK_FILE_TEXT, first)) << c.axes;
        ASSERT_EQ(1u, first.instances.GetSize());
        const GkAxis2Placement& kept = first.instances[0]->GetPlacement();
        EXPECT_EQ(GkVector3d(1, 2, 3), kept.GetOrigin());
        // The tolerance allows for rounding when an axis is scaled: (3, 4, 0) has length 5 and
        // becomes (0.6, 0.8, 0).
        EXPECT_NEAR(0.0, kept.GetXAxis().DistanceBetween(c.x), 1e-15) << c.axes;
        EXPECT_NEAR(0.0, kept.GetYAxis().DistanceBetween(c.y), 1e-15) << c.axes;
        std::string written[2];
        Read second(ctx);
        for (int round = 0; round < 2; ++round) {
            // Round 0 writes what the edited text gave and reads that into second; round 1 writes
            // second. The edited text itself is no measure, as its axes and digits are not in the
            // writer's form.
            Read& from = round == 0 ? first : second;
            std::ostringstream out(std::ios::out | std::ios::binary);
            GkDatabaseIO::PrepareTextStream(out);
            GkDatabaseIO db(GK_FILE_TEXT, static_cast<std::ostream*>(&out));
            ASSERT_EQ(1000, GkBrepData::WritePartToDB(from.curves, from.surfaces, tree, from.instances, from.breps,
                                                      GK_UNITS_METRE, db, 0, 43, "part.gkp"));
            written[round] = out.str();
            if (round == 0)
                ASSERT_EQ(1000, ReadBytes(written[0], GK_FILE_TEXT, second)) << c.axes;
        }
        EXPECT_EQ(written[0], written[1]) << c.axes;
        Release(first);
        Release(second);
    }
}

// Every cut of a small part file, a cycle made by hand and counts far beyond
// the file: refused, nothing handed out, the caller's arrays untouched.
TEST_F(PartFile, DamagedFilesAreRefusedAndLeaveTheOutputs)
{
    ReportCapture capture;
    // A small part for the cuts: a line, and an instance of an assembly
    // holding a box.
    curves.Add(new (ctx) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkExtent1d(0, 2), 1.0, 3));
    GkAssembly* holder = new (ctx) GkAssembly((char*)"holder");
    holder->PostInsert(gktest::box(ctx, GkVector3d(0, 0, 0), 1.0));
    instances.Add(new (ctx) GkAssemblyInstance((char*)"one", holder, GkAxis2Placement(), 1.0));
    std::string small[2] = {Write(GK_FILE_TEXT), Write(GK_FILE_BINARY)};
    Release(curves, surfaces, instances, breps);
    MakePart();
    // Stands for what a caller already has in its array. It is never released with a Read, so one
    // B-rep serves all the damaged files and is deleted at the end.
    GkBrep* sentinel = new (ctx) GkBrep;
    for (GkFileType type : kForms) {
        std::string bytes = Write(type);
        std::vector<std::string> damaged;
        std::string const& cuts = small[type == GK_FILE_TEXT ? 0 : 1];
        // Cuts at lengths 0, 3, 6 and so on, always short of the whole, beginning with an empty
        // file.
        for (size_t cut = 0; cut < cuts.size(); cut += 3)
            damaged.push_back(cuts.substr(0, cut));
        if (type == GK_FILE_TEXT) {
            // The wheel's instance places the assembly that holds it.
            std::string cycle = bytes;
            size_t const at = cycle.find("// Assembly Instance # 1\n");
            // The search passes the wheel's name and the next line holding just 0, then stops at
            // three lines of 1, as the check below confirms. The middle one is the index of the
            // assembly placed; changing it from 1 to 0 names the outer assembly, which holds the
            // wheel.
            size_t const flag = cycle.find("\n1\n", cycle.find("\n0\n", cycle.find("wheel", at)) + 1);
            ASSERT_NE(std::string::npos, flag);
            ASSERT_EQ(0u, cycle.compare(flag, 7, "\n1\n1\n1\n"));
            cycle.replace(flag, 7, "\n1\n0\n1\n");
            damaged.push_back(cycle);
            std::string huge = bytes;
            huge.replace(huge.find("(2) 1 Surfaces"), 14, "(2) 900000000 Surfaces");
            damaged.push_back(huge);
        } else {
            std::string huge = bytes;
            // Overwrites the fourth 32-bit number of the file with a count of more than a billion,
            // far more than the bytes that follow could hold.
            huge.replace(12, 4, std::string("\xFF\xFF\xFF\x3F", 4));
            damaged.push_back(huge);
        }
        for (size_t i = 0; i < damaged.size(); ++i) {
            Read read(ctx);
            read.breps.Add(sentinel);
            // The file says metres, so feet after the refusal show that the read did not touch the
            // units.
            read.units = GK_UNITS_FOOT;
            long const status = ReadBytes(damaged[i], type, read);
            // Which check refuses a cut depends on where it falls, so three codes are accepted.
            EXPECT_TRUE(status == 1007 || status == 1001 || status == 1006) << i << " " << status;
            ASSERT_NE(1000, status) << i;
            EXPECT_EQ(1u, read.breps.GetSize());
            EXPECT_EQ(0u, read.curves.GetSize() + read.instances.GetSize() + read.nodes.GetSize());
            EXPECT_EQ(GK_UNITS_FOOT, read.units);
        }
    }
    delete sentinel;
}

// The attribute the read makes for the file's table, counted when it goes;
// making it leaves the heap to refuse the read's next allocation.
int s_iRefusingDeleted = 0;

// Deleted through a GkAttribute pointer it still counts, because the destructor overrides a
// virtual one.
class CountedAttribute : public GkAttribute {
public:
    CountedAttribute(unsigned long id, GkAttributeBehaviorType behaviour) : GkAttribute(id, behaviour) {}
    ~CountedAttribute() override { ++s_iRefusingDeleted; }
};

GkAttribute* RefuseAfterMaking(GkContext const& context, unsigned long id, GkAttributeBehaviorType behaviour,
                               GkTA<long> const&, GkTA<double> const&, GkTA<char> const&)
{
    // Made before the failure is armed, since the attribute would otherwise be the allocation that
    // fails.
    GkAttribute* made = new (context) CountedAttribute(id, behaviour);
    gkos_SetAllocationFailures(1);
    return made;
}

// A read the heap gives out in, in its last section, frees all it made, the
// table's attributes with the rest, and hands nothing out: the exception
// goes on to the caller, whose arrays stay empty.
TEST_F(PartFile, AReadTheHeapGivesOutInFreesAllItMade)
{
    MakePart();
    GkTA<GkFace*> faces(ctx);
    breps[0]->GetFaces(faces);
    // Without an attribute in the file the read would have no record to make and would never call
    // the factory that starts the failure.
    faces[1]->AddAttribute(new (ctx) GkTagAttribute(106, 7, 2, 0, 0, 0, 0, 0, 0, GK_ATTR_SHARE_DELETE));
    for (GkFileType type : kForms) {
        std::string const bytes = Write(type);
        GkTA<void*> factories(ctx);
        // The cast to void* hides the signature from the compiler, so RefuseAfterMaking's
        // parameters must match exactly what the read calls it with.
        factories.Add(reinterpret_cast<void*>(&RefuseAfterMaking));
        ctx.SetAttributeCallbacks(&factories);
        s_iRefusingDeleted = 0;
        Read read(ctx);
        EXPECT_THROW(ReadBytes(bytes, type, read), std::bad_alloc) << type;
        // Switched off before the test itself allocates again, in the checks below and the next
        // Write.
        gkos_SetAllocationFailures(0);
        // The list of callbacks is local to this pass while the context lives on, so it is taken
        // off before the pass ends.
        ctx.SetAttributeCallbacks(nullptr);
        // One is exact: 0 would be a leak, 2 a second attribute made or a second delete.
        EXPECT_EQ(1, s_iRefusingDeleted) << type;
        EXPECT_EQ(0u, read.curves.GetSize() + read.surfaces.GetSize() + read.instances.GetSize() +
                          read.breps.GetSize())
            << type;
    }
}

} // namespace
