// The polygon B-rep image and file: rebuilding, conversion, the text and
// binary forms byte for byte, version 43, and round trips.

#include "PolyFileFixture.h"

#include "support/GkTestSupport.h"

#include <cstdio>

using namespace polyfile;

namespace {

// Builds B-reps, turns them into images and files and back, and compares the result with known
// links, exact bytes or committed fixtures. NewBrep and Tetra register what they make in a list
// that the fixture's destructor deletes, so tests leave those B-reps alone. Most round trips go
// from a B-rep through Written to ReadFromDB, then through MakeTopologyFromData into a second
// B-rep, whose links ExpectTetraLinks checks. Corner data needs care along the way: edges share
// it, and an image that no B-rep was built from leaves it to the test.
class PolyFile : public ::testing::Test {
protected:
    PolyFile() : ctx{1000, 200, 200, 200} {}
    ~PolyFile() override
    {
        for (GkPolyBrep* b : breps) {
            // A pooled B-rep goes without element destructors and leaves its
            // edges' corner data to their creator: they are given back here.
            GkTA<GkPolyVertAuxData*> aux(ctx);
            // The list has to be taken while the B-rep still exists, and its entries deleted only
            // afterwards. It must name shared data once, or the loop would delete it twice. For a
            // B-rep that is not pooled it stays empty and the loop does nothing.
            if (b->GetUseBlockManager())
                b->GetAuxDataList(aux);
            delete b;
            for (unsigned long i = 0; i < aux.GetSize(); ++i)
                delete aux[i];
        }
    }

    GkPolyBrep* NewBrep(int pooled = 0)
    {
        GkPolyBrep* b = new (ctx) GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30);
        // Pooling is switched on while the B-rep is still empty, before any element is allocated.
        if (pooled)
            b->SetUseBlockManager();
        breps.push_back(b);
        return b;
    }

    GkPolyBrep* Tetra(int pooled = 0)
    {
        GkPolyBrep* b = NewBrep(pooled);
        GkPolyBrepData* image = TetraImage(ctx);
        GkTA<GkAttribute*> none(ctx);
        EXPECT_EQ(1000, b->MakeTopologyFromData(image, none));
        // Releases corner data that no edge took, such as after a failed build, before the image
        // that leads to it goes.
        ReleaseUnusedAux(image);
        delete image;
        return b;
    }

    // The destructor body runs before members are destroyed, so the context is still there when
    // the B-reps are deleted.
    GkContext ctx;
    std::vector<GkPolyBrep*> breps;
};

// The links of a rebuilt tetrahedron, by position in traversal order.
void ExpectTetraLinks(const GkPolyBrep& b)
{
    GkTA<GkPolyEdge*> edges(*b.GetContext());
    GkTA<GkPolyVertex*> vertices(*b.GetContext());
    b.GetPolyEdges(edges);
    b.GetPolyVertices(vertices);
    // These guard the indexing below. An ASSERT here leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(12u, edges.GetSize());
    ASSERT_EQ(4u, vertices.GetSize());
    // The index arrays name positions, so the traversal must return elements in the order of the
    // image's records. For edge 0 the next edge at its vertex is edge 3.
    for (int e = 0; e < 12; ++e) {
        EXPECT_EQ(edges[kRadial[e]], edges[e]->GetRadial()) << e;
        EXPECT_TRUE(edges[e]->IsManifold()) << e;
        EXPECT_EQ(edges[kNextAtV[e]], edges[e]->GetNextEdgeAtV()) << e;
        EXPECT_EQ(vertices[kStart[e]], edges[e]->GetStartVertex()) << e;
        // The end of each edge is the start of its radial mate.
        EXPECT_EQ(edges[kRadial[e]]->GetStartVertex(), edges[e]->GetEndVertex()) << e;
    }
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(edges[kFirst[v]], vertices[v]->GetFirstPolyEdge()) << v;
    // Edges 0, 3 and 6 leave the same vertex and share one object with three users. A rebuild that
    // copied the data for each edge would give different pointers and a count of 1.
    GkPolyVertAuxData* a = edges[0]->GetAuxData();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, edges[3]->GetAuxData());
    EXPECT_EQ(a, edges[6]->GetAuxData());
    EXPECT_EQ(3u, a->GetUserCount());
    ASSERT_NE(nullptr, edges[9]->GetAuxData());
    EXPECT_EQ(1u, edges[9]->GetAuxData()->GetUserCount());
    EXPECT_EQ(nullptr, edges[1]->GetAuxData());
}

TEST_F(PolyFile, RebuildLinksRingsAndSharedCornerData)
{
    // Runs once with ordinary allocation and once with pooled elements; the links must not depend
    // on it.
    for (int pooled = 0; pooled < 2; ++pooled) {
        GkPolyBrep* b = Tetra(pooled);
        EXPECT_EQ(1e-3, b->GetTolerance());
        ExpectTetraLinks(*b);
        GkTA<GkPolyFace*> faces(ctx);
        b->GetPolyFaces(faces);
        ASSERT_EQ(4u, faces.GetSize());
        // Caches as stored: no recomputation.
        EXPECT_EQ(1e-17, faces[3]->GetMaxDeviation());
        // Compared exactly, because the stored value is carried over. The expression is (1/3)
        // times 1e-3, and another grouping could differ in the last bit.
        EXPECT_EQ(1.0 / 3.0 * 1e-3, faces[3]->GetTolerance());
    }
}

TEST_F(PolyFile, ConversionGivesBackTheImage)
{
    GkPolyBrep* b = Tetra();
    GkPolyBrepData* image = new (ctx) GkPolyBrepData();
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, image->FromPolyBrep(*b, table));
    // 99999999 is the image's mark for no index.
    EXPECT_EQ(99999999u, image->m_ulBrepIndex);
    EXPECT_EQ(1.0, image->m_sColor.x);
    ASSERT_EQ(12u, image->m_pEdges->GetSize());
    for (int e = 0; e < 12; ++e) {
        GkPolyEdgeData r = image->m_pEdges->GetAt(e);
        EXPECT_EQ((uint32_t)kRadial[e], r.m_ulRadial);
        EXPECT_EQ((uint32_t)kNextAtV[e], r.m_ulNextAtVertex);
        EXPECT_EQ((uint32_t)kStart[e], r.m_ulStartVertex);
    }
    // Corner data numbered from 1 in order of first use, shared once.
    EXPECT_EQ(3u, image->m_pAuxData->GetSize());
    // Entry 0 is null and stands for no corner data, so two objects make a table of 3. Edge 0
    // gives its object number 1, edges 3 and 6 reuse it, and edge 9 brings in number 2.
    EXPECT_EQ(1u, image->m_pEdges->GetAt(6).m_ulAux);
    EXPECT_EQ(2u, image->m_pEdges->GetAt(9).m_ulAux);
    // The sphere centre of F3 is the mean of its corners.
    GkPolyFaceData f3 = image->m_pFaces->GetAt(3);
    // Checked with a margin because the mean is computed during conversion and may round.
    EXPECT_NEAR(1.0 / 3.0, f3.m_dSphereCentre[0], 1e-15);
    EXPECT_NEAR(1.0 / 3.0, f3.m_dSphereCentre[2], 1e-15);
    delete image;
}

TEST_F(PolyFile, LaminaEdgesAndAStandaloneVertex)
{
    // One triangle built element by element: lamina edges, lone ring members,
    // and a vertex that no edge leaves.
    GkPolyBrep* b = NewBrep();
    GkPolyVertex* v[4];
    for (int i = 0; i < 4; ++i) {
        // The points (0,0), (1,1), (2,4) and (3,9) lie on a parabola, so no three are in line and
        // the triangle has an area.
        v[i] = new (b) GkPolyVertex(GkVector3d(i, i * i, 0.5), 1e-3);
        b->AddVertex(v[i]);
    }
    GkPolyFace* face = new (b) GkPolyFace(1e-3, b, nullptr, nullptr);
    GkPolyLoop* loop = new (b) GkPolyLoop(face);
    for (int i = 0; i < 3; ++i) {
        GkPolyEdge* e = new (b) GkPolyEdge(1e-3);
        loop->PostInsert(e);
        // Makes v[i] the edge's start vertex and puts the edge in that vertex's ring. The loop
        // stops at 3, so v[3] is in the B-rep without any edge.
        v[i]->AddPolyEdge(e);
    }
    GkPolyBrepData* image = new (ctx) GkPolyBrepData();
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, image->FromPolyBrep(*b, table));
    // An edge without a mate or ring neighbour stores its own index in both links, not the mark
    // for none. Aux index 0 points to the null entry.
    for (uint32_t e = 0; e < 3; ++e) {
        EXPECT_EQ(e, image->m_pEdges->GetAt(e).m_ulRadial);
        EXPECT_EQ(e, image->m_pEdges->GetAt(e).m_ulNextAtVertex);
        EXPECT_EQ(0u, image->m_pEdges->GetAt(e).m_ulAux);
    }
    // Here the mark for none is valid, because no edge leaves this vertex.
    EXPECT_EQ(99999999u, image->m_pVertices->GetAt(3).m_ulFirstEdge);

    GkPolyBrep* back = NewBrep();
    ASSERT_EQ(1000, back->MakeTopologyFromData(image, table));
    delete image;
    GkTA<GkPolyEdge*> edges(ctx);
    GkTA<GkPolyVertex*> vertices(ctx);
    back->GetPolyEdges(edges);
    back->GetPolyVertices(vertices);
    ASSERT_EQ(3u, edges.GetSize());
    ASSERT_EQ(4u, vertices.GetSize());
    for (int e = 0; e < 3; ++e) {
        EXPECT_TRUE(edges[e]->IsLamina());
        EXPECT_EQ(edges[e], edges[e]->GetNextEdgeAtV());
        EXPECT_EQ(nullptr, edges[e]->GetAuxData());
    }
    EXPECT_EQ(nullptr, vertices[3]->GetFirstPolyEdge());
}

TEST_F(PolyFile, FailedConversionWritesNothing)
{
    // An edge whose start vertex is not in the B-rep's vertex list has no
    // index: the conversion fails without throwing and the file is untouched.
    GkPolyBrep* b = NewBrep();
    // Allocated for b but not passed to AddVertex, so the vertex list does not hold it.
    GkPolyVertex* stray = new (b) GkPolyVertex(GkVector3d(0, 0, 0), 1e-3);
    GkPolyFace* face = new (b) GkPolyFace(1e-3, b, nullptr, nullptr);
    GkPolyLoop* loop = new (b) GkPolyLoop(face);
    GkPolyEdge* e = new (b) GkPolyEdge(1e-3);
    loop->PostInsert(e);
    stray->AddPolyEdge(e);
    const std::string path = TempPath("poly_keep.txt");
    {
        std::ofstream out(path);
        out << "keep";
    }
    ReportCapture rc;
    // The conversion has to finish before the file is opened for writing, since opening would
    // already cut off the old contents.
    EXPECT_EQ(1001, b->WriteToFile(path.c_str(), GK_FILE_TEXT));
    EXPECT_EQ("keep", Slurp(path));
    std::remove(path.c_str());
    // Takes b away from the fixture so that it can be deleted here, ahead of the stray vertex its
    // edge still refers to. Clearing drops the whole list, so b must be the only entry.
    breps.clear();
    delete b;
    delete stray;
}

TEST_F(PolyFile, HoleFlagGivesOrientationTwo)
{
    GkPolyBrepData* image = TetraImage(ctx);
    (*image->m_pLoops)[0].m_lOrientation = 0;
    GkPolyBrep* b = NewBrep();
    GkTA<GkAttribute*> none(ctx);
    ASSERT_EQ(1000, b->MakeTopologyFromData(image, none));
    ReleaseUnusedAux(image);
    delete image;
    GkTA<GkPolyFace*> faces(ctx);
    b->GetPolyFaces(faces);
    // The altered record, with orientation 0, gives 2 on the loop. The untouched second record
    // gives 1.
    EXPECT_EQ(2, faces[0]->GetOuterLoop()->GetOrientation());
    EXPECT_EQ(1, faces[1]->GetOuterLoop()->GetOrientation());
}

TEST_F(PolyFile, EmptyBrepTextIsExact)
{
    CommaLocale comma;
    // Where no comma locale could be set, the probe is skipped and the text is still compared.
    if (comma.active) {
        // A stream takes the global locale when it is constructed, so the probe has to be created
        // after the switch.
        std::ostringstream probe;
        probe << 1.5;
        EXPECT_EQ("1,5", probe.str()); // the process really writes commas now
    }
    GkPolyBrep* b = NewBrep();
    const std::string expected =
        "//PolyBrep Starts\n"
        "1.0000000000000000 0.0000000000000000 0.0000000000000000 - Color\n"
        "0.0010000000000000 - PolyBrep Tolerance\n"
        "99999999 - Brep Index\n"
        "\n//Region Data\n0 PolyRegions In PolyBrep\n0 - Start PolyRegion\n"
        "//Index, # Of PolyShells, First PolyShell\n"
        "\n//PolyShell Data\n0 PolyShells In PolyBrep\n//Index, # Of PolyFaces, First PolyFace\n"
        "\n//PolyFace Data\n0 PolyFaces In PolyBrep\n"
        "//Index, Tolerance, # Of PolyLoops, First PolyLoop, Face Index\n"
        "//Normal-X, Normal-Y, Normal-Z, MaxDeviation\n"
        "\n//PolyLoop Data\n0 PolyLoops In PolyBrep\n"
        "//Index, # Of PolyEdges, Start PolyEdge, Orientation, Is Closed Loop\n"
        "\n//PolyEdge Data\n0 PolyEdges In PolyBrep\n"
        "//Index, Tolerance, Start PolyVertex, Next Radial PolyEdge, Next Edge Of Vertex, Aux Data\n"
        "\n//PolyVertex Data\n0 PolyVertices In PolyBrep\n//Index, Tolerance, Edge List, Point\n//X, Y, Z\n"
        "\n//PolyVertex Aux Data\n1 Poly Vertex Auxillary Data In PolyBrep\n"
        "//Index, Normal:X, Y, Z, Surface:U, V\n";
    const std::string path = TempPath("poly_empty.txt");
    ASSERT_EQ(1000, b->WriteToFile(path.c_str(), GK_FILE_TEXT));
    EXPECT_EQ(expected, Slurp(path));
    // Binary: colour, tolerance, region count and start region, then the six
    // counts (aux 1: the null entry).
    ASSERT_EQ(1000, b->WriteToFile(path.c_str(), GK_FILE_BINARY));
    // Three colour doubles, the tolerance and two 32-bit numbers make 24 + 8 + 8 = 40 bytes, and
    // six counts add 24, giving 64. The text written to the same path before must be gone for this
    // size to hold.
    EXPECT_EQ(40u + 6u * 4u, Slurp(path).size());
    std::remove(path.c_str());
}

TEST_F(PolyFile, TetraFilesMatchTheCommittedFixtures)
{
    CommaLocale comma;
    GkPolyBrep* b = Tetra();
    const struct {
        GkFileType type;
        const char* fixture;
    } forms[] = {{GK_FILE_TEXT, "tetra_v30.txt"}, {GK_FILE_BINARY, "tetra_v30.bin"}};
    for (const auto& form : forms) {
        const std::string path = TempPath(form.fixture);
        ASSERT_EQ(1000, b->WriteToFile(path.c_str(), form.type));
        // Written twice through the B-rep: the file holds one image.
        ASSERT_EQ(1000, b->WriteToFile(path.c_str(), form.type));
        const std::string written = Slurp(path);
        const std::string fixture = Slurp(DataPath(form.fixture));
        // Stops on an empty fixture, so that the comparison is made against real content.
        ASSERT_FALSE(fixture.empty()) << form.fixture;
        EXPECT_EQ(fixture, written) << form.fixture;

        GkPolyBrep* back = NewBrep();
        // Reads the committed file rather than the one just written, so a change made alike in
        // writer and reader is still noticed.
        ASSERT_EQ(1000, back->ReadFromFile(ctx, DataPath(form.fixture).c_str(), form.type));
        ExpectTetraLinks(*back);
        // Written again, the read-back B-rep gives the same bytes.
        EXPECT_EQ(Written(*b, form.type), Written(*back, form.type));
        std::remove(path.c_str());
    }
}

TEST_F(PolyFile, BinaryRoundTripIsBitExact)
{
    // The source is pooled and the rebuilt B-rep is not, so equal bytes also show that allocation
    // does not reach the file.
    GkPolyBrep* b = Tetra(1);
    const std::string once = Written(*b, GK_FILE_BINARY);
    std::istringstream in(once, std::ios::in | std::ios::binary);
    GkDatabaseIO db(GK_FILE_BINARY, static_cast<std::istream*>(&in));
    GkPolyBrepData* image = nullptr;
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, GkPolyBrepData::ReadFromDB(ctx, 30, table, image, db));
    GkPolyBrep* back = NewBrep();
    ASSERT_EQ(1000, back->MakeTopologyFromData(image, table));
    delete image;
    ExpectTetraLinks(*back);
    GkTA<GkPolyFace*> faces(ctx);
    back->GetPolyFaces(faces);
    // Binary keeps the double itself. In text, with 16 decimals, this value would become 0.
    EXPECT_EQ(1e-17, faces[3]->GetMaxDeviation());
    GkTA<GkPolyEdge*> edges(ctx);
    back->GetPolyEdges(edges);
    // Neither 0.1 nor 1/3 has an exact binary form, so these exact comparisons would reveal a
    // detour through shortened decimals.
    EXPECT_EQ(0.1, edges[7]->GetTolerance());
    EXPECT_EQ(1.0 / 3.0, edges[0]->GetAuxData()->GetUV().y);
    EXPECT_EQ(once, Written(*back, GK_FILE_BINARY));
}

TEST_F(PolyFile, TextRoundsToSixteenDigits)
{
    GkPolyBrep* b = Tetra();
    const std::string once = Written(*b, GK_FILE_TEXT);
    std::istringstream in(once);
    GkDatabaseIO db(GK_FILE_TEXT, static_cast<std::istream*>(&in));
    GkPolyBrepData* image = nullptr;
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, GkPolyBrepData::ReadFromDB(ctx, 30, table, image, db));
    GkPolyBrep* back = NewBrep();
    ASSERT_EQ(1000, back->MakeTopologyFromData(image, table));
    delete image;
    ExpectTetraLinks(*back);
    GkTA<GkPolyFace*> faces(ctx);
    back->GetPolyFaces(faces);
    // Below 0.5e-16 a value reads back as 0.
    EXPECT_EQ(0.0, faces[3]->GetMaxDeviation());
    // The text is stable after one pass: 1e-17 was printed as 0.0000000000000000, and the 0 read
    // back prints the same way.
    EXPECT_EQ(once, Written(*back, GK_FILE_TEXT));
}

TEST_F(PolyFile, DataWrittenTwiceReadsTheFirst)
{
    GkPolyBrep* b = Tetra();
    GkPolyBrepData* image = new (ctx) GkPolyBrepData();
    GkTA<GkAttribute*> table(ctx);
    ASSERT_EQ(1000, image->FromPolyBrep(*b, table));
    const std::string path = TempPath("poly_twice.bin");
    // Writing an image appends to the file, so one left by an earlier run would spoil the sizes
    // below.
    std::remove(path.c_str());
    ASSERT_EQ(1000, image->WriteToFile(path.c_str(), GK_FILE_BINARY));
    const size_t one = Slurp(path).size();
    ASSERT_EQ(1000, image->WriteToFile(path.c_str(), GK_FILE_BINARY));
    // Unlike the write through a B-rep, which leaves one image in the file, the second write here
    // adds a full copy.
    EXPECT_EQ(2 * one, Slurp(path).size());
    delete image;
    GkPolyBrepData* read = nullptr;
    ASSERT_EQ(1000, GkPolyBrepData::ReadFromFile(ctx, path.c_str(), read, GK_FILE_BINARY));
    EXPECT_EQ(12u, read->m_pEdges->GetSize());
    // No B-rep was built from this image, so the test frees the corner data itself. Entry 0 is
    // null and is skipped.
    for (unsigned long i = 1; i < read->m_pAuxData->GetSize(); ++i)
        delete (*read->m_pAuxData)[i];
    delete read;
    std::remove(path.c_str());
}

TEST_F(PolyFile, Version43ThroughTheDatabaseStream)
{
    CommaLocale comma;
    GkPolyBrep* b = Tetra();
    GkTA<GkPolyEdge*> edges(ctx);
    b->GetPolyEdges(edges);
    // 4000000000 is above the signed 32-bit limit of 2147483647 but below the unsigned one, so a
    // signed conversion on the way would show.
    edges[9]->GetAuxData()->SetLongValue(4000000000UL);
    for (GkFileType type : {GK_FILE_TEXT, GK_FILE_BINARY}) {
        const std::string text = Written(*b, type, 43);
        if (type == GK_FILE_TEXT) {
            // Position 0 is required, so nothing may precede the header. The minus sign on the
            // tolerance announces the version line.
            EXPECT_EQ(0u, text.find("//PolyBrep With Version Starts\n            0 \n"
                                    "-0.0010000000000000 - PolyBrep Tolerance\n43 - Version Number\n"
                                    "99999999 - Brep Index\n"));
            // At version 43 the count leaves out the null entry: 2 here, where version 30 writes
            // 3. Records are numbered from 1.
            EXPECT_NE(std::string::npos, text.find("\n2 Poly Vertex Auxillary Data In PolyBrep\n"
                                                   "//Index, Normal:X, Y, Z, Surface:U, V, UserLongValue\n"
                                                   "1 -0.5773502691896258 -0.5773502691896258"));
            EXPECT_NE(std::string::npos, text.find(" 7.0000000000000000 4000000000\n"));
        }
        std::istringstream in(text, std::ios::in | std::ios::binary);
        GkDatabaseIO db(type, static_cast<std::istream*>(&in));
        GkPolyBrepData* image = nullptr;
        GkTA<GkAttribute*> table(ctx);
        ASSERT_EQ(1000, GkPolyBrepData::ReadFromDB(ctx, 43, table, image, db)) << type;
        // The sign is only a mark in the file, so the image gets the positive value back.
        EXPECT_EQ(1e-3, image->m_dTolerance);
        // The reader puts the null entry back in front, which makes 3 entries from a count of 2.
        ASSERT_EQ(3u, image->m_pAuxData->GetSize());
        EXPECT_EQ(4000000000UL, (*image->m_pAuxData)[2]->GetLongValue());
        GkPolyBrep* back = NewBrep();
        ASSERT_EQ(1000, back->MakeTopologyFromData(image, table));
        delete image;
        ExpectTetraLinks(*back);
    }
}

TEST_F(PolyFile, ZeroToleranceAtVersion43IsToldBySign)
{
    // Made directly because NewBrep fixes the tolerance at 1e-3, and registered by hand so that
    // the fixture deletes it.
    GkPolyBrep* b = new (ctx) GkPolyBrep(0.0, 50, 50, 30, 30, 30, 30, 30);
    breps.push_back(b);
    for (GkFileType type : {GK_FILE_TEXT, GK_FILE_BINARY}) {
        const std::string text = Written(*b, type, 43);
        if (type == GK_FILE_TEXT) {
            // Zero has to be written as -0.0 to carry the version mark. As -0.0 < 0 is false, the
            // reader must look at the sign bit rather than compare.
            EXPECT_NE(std::string::npos, text.find("\n-0.0000000000000000 - PolyBrep Tolerance\n43 - Version"));
        }
        std::istringstream in(text, std::ios::in | std::ios::binary);
        GkDatabaseIO db(type, static_cast<std::istream*>(&in));
        GkPolyBrepData* image = nullptr;
        GkTA<GkAttribute*> table(ctx);
        ASSERT_EQ(1000, GkPolyBrepData::ReadFromDB(ctx, 43, table, image, db)) << type;
        EXPECT_EQ(0.0, image->m_dTolerance);
        // The check above cannot tell -0.0 from 0.0, since they compare equal.
        EXPECT_FALSE(std::signbit(image->m_dTolerance));
        // Without any corner data the table still holds its null entry.
        EXPECT_EQ(1u, image->m_pAuxData->GetSize());
        delete image;
    }
}

TEST_F(PolyFile, ZeroNormalIsReportedAndKept)
{
    GkPolyBrep* b = Tetra();
    std::string text = Written(*b, GK_FILE_TEXT);
    // The leading newline ties the match to the start of a line. The first match is the normal of
    // face 0, as the check on record 0 below confirms.
    const std::string normal = "\n0.0000000000000000 0.0000000000000000 -1.0000000000000000 ";
    const size_t at = text.find(normal);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, normal.size(), "\n0.0000000000000000 0.0000000000000000 0.0000000000000000 ");
    std::istringstream in(text);
    GkDatabaseIO db(GK_FILE_TEXT, static_cast<std::istream*>(&in));
    GkPolyBrepData* image = nullptr;
    GkTA<GkAttribute*> table(ctx);
    ReportCapture rc;
    ASSERT_EQ(1000, GkPolyBrepData::ReadFromDB(ctx, 30, table, image, db));
    // One report for the one bad face. The read still succeeds, and the zero vector stays as it is
    // instead of being replaced.
    EXPECT_EQ(1, rc.Count(1024));
    EXPECT_EQ(4u, image->m_pFaces->GetSize());
    EXPECT_EQ(0.0, image->m_pFaces->GetAt(0).m_dNormal[2]);
    // The image is not built into a B-rep, so its corner data has no users and is released here.
    ReleaseUnusedAux(image);
    delete image;
}

TEST_F(PolyFile, UnopenableFilesGive1007)
{
    GkPolyBrep* b = Tetra();
    ReportCapture rc;
    // The directory does not exist, so opening fails for writing and for reading alike. The status
    // differs from the 1001 given for damaged contents.
    EXPECT_EQ(1007, b->WriteToFile("/nonexistent-dir/x.poly", GK_FILE_TEXT));
    GkPolyBrep* back = NewBrep();
    EXPECT_EQ(1007, back->ReadFromFile(ctx, "/nonexistent-dir/x.poly", GK_FILE_BINARY));
}

} // namespace
