// Damaged polygon images and files: every failure is 1001, builds nothing
// and leaves the caller's image pointer and the target B-rep as they were.

#include "PolyFileFixture.h"

#include "support/GkTestSupport.h"

#include <cstdio>
#include <functional>

using namespace polyfile;

namespace {

// Damages a well-formed tetrahedron and checks that the reader or the rebuild refuses it. Bytes
// written from a B-rep are cut or patched and go through Read, while images in memory are altered
// and handed straight to MakeTopologyFromData. The last test joins both routes by reading damaged
// files into a B-rep that already holds the tetrahedron. Everything is allocated from the
// fixture's context, and the tests delete what they build themselves.
class PolyCorrupt : public ::testing::Test {
protected:
    PolyCorrupt() : ctx{1000, 200, 200, 200} {}

    // The caller owns the result and must delete it. The status is checked with EXPECT because
    // gtest's ASSERT macros return without a value and cannot stand in a function that returns
    // one.
    GkPolyBrep* TetraBrep()
    {
        GkPolyBrep* b = new (ctx) GkPolyBrep(1e-3, 50, 50, 30, 30, 30, 30, 30);
        GkPolyBrepData* image = TetraImage(ctx);
        GkTA<GkAttribute*> none(ctx);
        EXPECT_EQ(1000, b->MakeTopologyFromData(image, none));
        delete image;
        return b;
    }

    // Reads bytes as an image at version 30; the pointer must stay as given
    // on failure.
    long Read(const std::string& bytes, GkFileType type, unsigned long version = 30)
    {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        GkDatabaseIO db(type, static_cast<std::istream*>(&in));
        // An address that is compared but not dereferenced. Starting from it rather than from null
        // also catches a reader that resets the pointer to null on failure.
        GkPolyBrepData* sentinel = reinterpret_cast<GkPolyBrepData*>(0x10);
        GkPolyBrepData* image = sentinel;
        GkTA<GkAttribute*> table(ctx);
        long status = GkPolyBrepData::ReadFromDB(ctx, version, table, image, db);
        // Attributes the reader put in the table belong to the caller, whether the read succeeded
        // or failed.
        for (unsigned long i = 0; i < table.GetSize(); ++i)
            delete table[i];
        // No B-rep is built from the image here, so no edge takes its corner data. That data has
        // to be released while the image still gives access to it.
        if (status == 1000) {
            ReleaseUnusedAux(image);
            delete image;
        } else {
            EXPECT_EQ(sentinel, image);
        }
        return status;
    }

    // As a fixture member the context outlives the test body, so the bodies can delete their
    // objects while it still exists.
    GkContext ctx;
};

TEST_F(PolyCorrupt, EveryTruncationOfABinaryFileFails)
{
    GkPolyBrep* b = TetraBrep();
    const std::string whole = Written(*b, GK_FILE_BINARY);
    // Deleted before the first ASSERT, which would otherwise leave the test early and leak the
    // B-rep.
    delete b;
    // The uncut bytes must read, or the failures below would prove nothing about the cuts.
    ASSERT_EQ(1000, Read(whole, GK_FILE_BINARY));
    ReportCapture rc;
    // Starts at n = 0, the empty stream, and stops one byte short of the whole.
    for (size_t n = 0; n < whole.size(); ++n)
        ASSERT_EQ(1001, Read(whole.substr(0, n), GK_FILE_BINARY)) << n;
}

TEST_F(PolyCorrupt, TextCutAtAnyLineFails)
{
    GkPolyBrep* b = TetraBrep();
    // The loop below keeps the newline at each cut and needs the text to end with one: the last
    // find then lands on size - 1 and ends the loop before find can return npos, which would wrap
    // to 0 when 1 is added.
    const std::string whole = Written(*b, GK_FILE_TEXT);
    delete b;
    ReportCapture rc;
    // Every cut before the last line's values.
    for (size_t at = whole.find('\n'); at + 1 < whole.size(); at = whole.find('\n', at + 1))
        ASSERT_EQ(1001, Read(whole.substr(0, at + 1), GK_FILE_TEXT)) << at;
}

TEST_F(PolyCorrupt, DamagedFieldsFail)
{
    GkPolyBrep* b = TetraBrep();
    const std::string bin = Written(*b, GK_FILE_BINARY);
    const std::string text = Written(*b, GK_FILE_TEXT);
    delete b;
    // Overwrites four bytes with v, low byte first, so 0x7FFFFFFF becomes FF FF FF 7F. The string
    // is taken by value, which leaves the shared original whole for the next case. The offset must
    // lie at least four bytes before the end.
    auto put32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = (char)((v >> (8 * i)) & 0xFF);
        return s;
    };
    // Changes the first match only. A phrase that is not found fails here by name, since the
    // unchanged text would read well and point to the wrong cause.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // The tolerance sits at byte 24, after three colour doubles. A minus sign there says that a
    // version number follows, so the region count of 1 in the next four bytes is taken for the
    // version.
    std::string negativeTol = bin;
    double minus = -1e-3;
    memcpy(&negativeTol[24], &minus, 8); // a version mark, then version 1
    std::string nanTol = bin;
    // NaN compares false with every number, so a check for a negative tolerance alone would not
    // stop it.
    double nan = std::nan("");
    memcpy(&nanTol[24], &nan, 8);
    // Binary cases patch by offset: the region count is at 32, and the shell count at 52, behind
    // the 40-byte header and one 12-byte region record. Text cases patch by phrase. 4000000000
    // fits 32 bits but exceeds the data, while 4294967296 is 2^32 and would become 0 if cut to 32
    // bits. The aux count includes the null entry at version 30, so 0 is too small even for an
    // empty table.
    const struct {
        const char* what;
        std::string bytes;
        GkFileType type;
    } cases[] = {
        {"region count far beyond the data", put32(bin, 32, 0x7FFFFFFF), GK_FILE_BINARY},
        {"shell count far beyond the data", put32(bin, 40 + 12, 0xFFFFFFFF), GK_FILE_BINARY},
        {"version mark with an old version", negativeTol, GK_FILE_BINARY},
        {"not-a-number tolerance", nanTol, GK_FILE_BINARY},
        {"aux count 0 at version 30", replace(text, "\n3 Poly Vertex", "\n0 Poly Vertex"), GK_FILE_TEXT},
        {"huge text count", replace(text, "\n12 PolyEdges", "\n4000000000 PolyEdges"), GK_FILE_TEXT},
        {"count past 32 bits", replace(text, "\n12 PolyEdges", "\n4294967296 PolyEdges"), GK_FILE_TEXT},
        {"negative count", replace(text, "\n4 PolyFaces", "\n-4 PolyFaces"), GK_FILE_TEXT},
        {"letters for a double", replace(text, "0.0010000000000000 - PolyBrep", "x - PolyBrep"), GK_FILE_TEXT},
        {"decimal comma", replace(text, "1.0000000000000000 0.0000000000000000 0.0000000000000000 - Color",
                                  "1,0000000000000000 0,0000000000000000 0,0000000000000000 - Color"),
         GK_FILE_TEXT},
    };
    ReportCapture rc;
    for (const auto& c : cases)
        EXPECT_EQ(1001, Read(c.bytes, c.type)) << c.what;
}

TEST_F(PolyCorrupt, BrokenImagesBuildNothing)
{
    using Damage = std::function<void(GkPolyBrepData&)>;
    // The explicit reference return type matters: without it the lambda would return a copy and
    // the damage would miss the image.
    auto edge = [](GkPolyBrepData& i, int e) -> GkPolyEdgeData& { return (*i.m_pEdges)[e]; };
    // The image has 4 faces, 4 loops of 3 edges, and 12 edges. Giving the last loop 2 edges ends
    // its run at 11 and leaves one over, and 4 edges end it at 13. In the overflow case 3 +
    // 0xFFFFFFFF wraps to 2 in 32 bits, so a plain sum would look in range.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"region count past the records", [](GkPolyBrepData& i) { i.m_ulNumRegions = 2; }},
        {"shell run past the records", [](GkPolyBrepData& i) { (*i.m_pRegions)[0].m_ulFirstShell = 1; }},
        {"face run past the records", [](GkPolyBrepData& i) { (*i.m_pShells)[0].m_ulNumFaces = 5; }},
        {"loop run past the records", [](GkPolyBrepData& i) { (*i.m_pFaces)[3].m_ulFirstLoop = 4; }},
        {"two faces on one loop run", [](GkPolyBrepData& i) { (*i.m_pFaces)[3].m_ulFirstLoop = 2; }},
        {"loop runs out of order",
         [](GkPolyBrepData& i) {
             (*i.m_pFaces)[2].m_ulFirstLoop = 3;
             (*i.m_pFaces)[3].m_ulFirstLoop = 2;
             (*i.m_pLoops)[2].m_ulStartEdge = 9;
             (*i.m_pLoops)[3].m_ulStartEdge = 6;
         }},
        {"loop run overflowing 32 bits",
         [](GkPolyBrepData& i) { (*i.m_pFaces)[3].m_ulNumLoops = 0xFFFFFFFFu; }},
        {"edge runs not consecutive", [](GkPolyBrepData& i) { (*i.m_pLoops)[1].m_ulStartEdge = 4; }},
        {"edge records left over", [](GkPolyBrepData& i) { (*i.m_pLoops)[3].m_ulNumEdges = 2; }},
        {"edge run past the records", [](GkPolyBrepData& i) { (*i.m_pLoops)[3].m_ulNumEdges = 4; }},
        {"start vertex out of range", [&](GkPolyBrepData& i) { edge(i, 5).m_ulStartVertex = 4; }},
        {"radial out of range", [&](GkPolyBrepData& i) { edge(i, 5).m_ulRadial = 12; }},
        {"radial 'none'", [&](GkPolyBrepData& i) { edge(i, 5).m_ulRadial = 99999999; }},
        {"radial not a permutation", [&](GkPolyBrepData& i) { edge(i, 0).m_ulRadial = 9; }},
        {"ring out of range", [&](GkPolyBrepData& i) { edge(i, 5).m_ulNextAtVertex = 40; }},
        {"ring not a permutation", [&](GkPolyBrepData& i) { edge(i, 0).m_ulNextAtVertex = 6; }},
        {"ring through another vertex's edge",
         [&](GkPolyBrepData& i) {
             // The successors of edges 0 and 10 are swapped. Each edge is still named once, so a
             // permutation check passes and only comparing start vertices finds the fault.
             edge(i, 0).m_ulNextAtVertex = 1; // V2's
             edge(i, 10).m_ulNextAtVertex = 3;
         }},
        {"ring split in two",
         [&](GkPolyBrepData& i) {
             // The ring 0, 3, 6 becomes 0, 3 and a lone 6. This is still a permutation with
             // matching vertices, but walking from the first edge misses edge 6.
             edge(i, 3).m_ulNextAtVertex = 0;
             edge(i, 6).m_ulNextAtVertex = 6;
         }},
        {"aux index past the table", [&](GkPolyBrepData& i) { edge(i, 4).m_ulAux = 3; }},
        {"aux index 'none'", [&](GkPolyBrepData& i) { edge(i, 4).m_ulAux = 99999999; }},
        {"aux entry missing", [&](GkPolyBrepData& i) { (*i.m_pAuxData)[2] = nullptr; }},
        {"first edge not leaving its vertex", [](GkPolyBrepData& i) { (*i.m_pVertices)[0].m_ulFirstEdge = 1; }},
        {"first edge out of range", [](GkPolyBrepData& i) { (*i.m_pVertices)[0].m_ulFirstEdge = 12; }},
        {"edges without a ring head", [](GkPolyBrepData& i) { (*i.m_pVertices)[0].m_ulFirstEdge = 99999999; }},
    };
    ReportCapture rc;
    for (const auto& c : cases) {
        GkPolyBrepData* image = TetraImage(ctx);
        // Kept because one case sets this slot to null, after which the image no longer leads to
        // the object.
        GkPolyVertAuxData* second = (*image->m_pAuxData)[2];
        c.damage(*image);
        // The tolerance differs from the rebuilt tetrahedron's 1e-3, so a value taken over from
        // the image before the failure would show below.
        GkPolyBrep* b = new (ctx) GkPolyBrep(5e-3, 50, 50, 30, 30, 30, 30, 30);
        GkTA<GkAttribute*> none(ctx);
        EXPECT_EQ(1001, b->MakeTopologyFromData(image, none)) << c.what;
        GkTA<GkPolyRegion*> regions(ctx);
        GkTA<GkPolyVertex*> vertices(ctx);
        b->GetPolyRegions(regions);
        b->GetPolyVertices(vertices);
        // Regions and vertices are both counted, since vertices are listed apart from the faces
        // and could stay behind alone.
        EXPECT_EQ(0u, regions.GetSize()) << c.what;
        EXPECT_EQ(0u, vertices.GetSize()) << c.what;
        EXPECT_EQ(5e-3, b->GetTolerance()) << c.what;
        if ((*image->m_pAuxData)[2] == nullptr)
            delete second;
        ReleaseUnusedAux(image);
        delete image;
        delete b;
    }
}

TEST_F(PolyCorrupt, FailedFileReadLeavesTheTargetAlone)
{
    GkPolyBrep* b = TetraBrep();
    const std::string bin = Written(*b, GK_FILE_BINARY);
    const std::string path = TempPath("poly_cut.bin");
    {
        // The inner scope closes the stream, so the bytes are on disk before the read.
        std::ofstream out(path, std::ios::binary);
        out << bin.substr(0, bin.size() / 2);
    }
    ReportCapture rc;
    EXPECT_EQ(1001, b->ReadFromFile(ctx, path.c_str(), GK_FILE_BINARY));
    GkTA<GkPolyEdge*> edges(ctx);
    b->GetPolyEdges(edges);
    EXPECT_EQ(12u, edges.GetSize());
    // A broken ring in a whole file: read, refused by the rebuild, nothing added.
    std::string broken = bin;
    // Counted back from the end: the aux count and two 40-byte records, the vertex count and four
    // 40-byte records, then twelve 28-byte edge records. The ring link lies 16 bytes into a
    // record. Setting its low byte to 6 turns edge 0's successor from 3 into 6, which edge 3
    // already names.
    const size_t edgeSection = bin.size() - 4 - 2 * 40 - 4 * 40 - 4 - 12 * 28;
    const size_t ringOfE0 = edgeSection + 8 + 4 + 4;
    broken[ringOfE0] = 6;
    {
        std::ofstream out(path, std::ios::binary);
        out << broken;
    }
    EXPECT_EQ(1001, b->ReadFromFile(ctx, path.c_str(), GK_FILE_BINARY));
    // The same list is filled again, so 12 is right only because the call replaces the contents
    // rather than adding to them.
    b->GetPolyEdges(edges);
    EXPECT_EQ(12u, edges.GetSize());
    std::remove(path.c_str());
    delete b;
}

} // namespace
