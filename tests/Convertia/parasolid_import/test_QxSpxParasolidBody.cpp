// Bodies into neutral B-reps: a unit block written node by node, its faces'
// senses and a face that cannot be made.

#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::PsTextNodes;

namespace {

std::string N(unsigned int i)
{
    return std::to_string(i) + " ";
}

// The unit block [0,1]^3 as a body (node 1) with one region, one shell whose
// front-face chain holds the six faces, planes, lines, points and vertices.
// badSurface gives the first face a surface node of a type the import cannot
// convert; reversedFace flips the sense of the last face and its plane.
std::string BlockFile(bool badSurface = false, bool reversedFace = false)
{
    PsTextNodes t;
    double const corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Faces counter-clockwise seen from outside, with the outward normal.
    int const faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    double const normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    unsigned int const body = 1, region = 2, shell = 3;
    unsigned int next = 10;
    unsigned int point[8], vertex[8];
    for (int i = 0; i < 8; ++i) {
        point[i] = next++;
        vertex[i] = next++;
    }
    std::map<std::pair<int, int>, unsigned int> edges, lines;
    for (auto const& f : faces)
        for (int k = 0; k < 4; ++k) {
            auto key = std::make_pair(std::min(f[k], f[(k + 1) % 4]), std::max(f[k], f[(k + 1) % 4]));
            if (!edges.count(key)) {
                edges[key] = next++;
                lines[key] = next++;
            }
        }
    unsigned int face[6], loop[6], plane[6], fin[6][4];
    for (int i = 0; i < 6; ++i) {
        face[i] = next++;
        loop[i] = next++;
        plane[i] = next++;
        for (int k = 0; k < 4; ++k)
            fin[i][k] = next++;
    }
    // The other fin of every edge.
    std::map<std::pair<int, int>, std::vector<unsigned int>> finsOf;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            finsOf[std::make_pair(std::min(faces[i][k], faces[i][(k + 1) % 4]),
                                  std::max(faces[i][k], faces[i][(k + 1) % 4]))]
                .push_back(fin[i][k]);

    auto vec = [](double const* v) {
        return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " ";
    };
    std::string s = t.Node(12, body, {{"res_linear", "1e-06 "}, {"region", N(region)}, {"shell", N(shell)}});
    s += t.Node(19, region, {{"body", N(body)}, {"shell", N(shell)}});
    s += t.Node(13, shell, {{"body", N(body)}, {"region", N(region)}, {"front_face", N(face[0])}});
    for (int i = 0; i < 8; ++i) {
        s += t.Node(29, point[i], {{"pvec", vec(corner[i])}});
        s += t.Node(18, vertex[i], {{"point", N(point[i])}});
    }
    for (auto const& e : edges) {
        auto const& key = e.first;
        double dir[3] = {corner[key.second][0] - corner[key.first][0], corner[key.second][1] - corner[key.first][1],
                         corner[key.second][2] - corner[key.first][2]};
        s += t.Node(16, e.second, {{"curve", N(lines[key])}, {"halfedge", N(finsOf[key][0])}, {"tolerance", "? "}});
        s += t.Node(30, lines[key], {{"pvec", vec(corner[key.first])}, {"direction", vec(dir)}});
    }
    for (int i = 0; i < 6; ++i) {
        bool flip = reversedFace && i == 5;
        char const* sense = flip ? "-" : "+";
        double n[3] = {normals[i][0], normals[i][1], normals[i][2]};
        if (flip)
            for (double& c : n)
                c = -c;
        // An x axis across the normal: x for the z faces, z for the y faces, y for the x faces.
        double x[3] = {n[2] != 0 ? 1.0 : 0.0, n[0] != 0 ? 1.0 : 0.0, n[1] != 0 ? 1.0 : 0.0};
        s += t.Node(14, face[i], {{"loop", N(loop[i])}, {"surface", N(plane[i])}, {"shell", N(shell)},
                                  {"sense", sense}, {"next_front", N(i + 1 < 6 ? face[i + 1] : 0)}});
        s += t.Node(15, loop[i], {{"halfedge", N(fin[i][0])}, {"face", N(face[i])}});
        if (badSurface && i == 0)
            s += t.Node(33, plane[i], {{"origin", vec(corner[faces[i][0]])}});
        else
            s += t.Node(50, plane[i], {{"pvec", vec(corner[faces[i][0]])}, {"normal", vec(n)}, {"x_axis", vec(x)},
                                       {"sense", sense}});
        for (int k = 0; k < 4; ++k) {
            int a = faces[i][k], b = faces[i][(k + 1) % 4];
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            unsigned int other = finsOf[key][0] == fin[i][k] ? finsOf[key][1] : finsOf[key][0];
            s += t.Node(17, fin[i][k], {{"loop", N(loop[i])},
                                        {"forward", N(fin[i][(k + 1) % 4])},
                                        {"backward", N(fin[i][(k + 3) % 4])},
                                        {"vertex", N(vertex[b])},
                                        {"other", N(other)},
                                        {"edge", N(edges[key])},
                                        {"sense", a < b ? "+" : "-"}});
        }
    }
    return t.File(s);
}

class BrepImporter : public QxSpxImporterInterface {
public:
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const* brep) override
    {
        QxSpxSolidComponents const& store = brep->GetComponents();
        faces = store.GetNumberFaces();
        edges = store.GetNumberEdges();
        vertices = store.GetNumberVertices();
        QxStdVector<QxSpxShell const*> list;
        if (brep->GetShells(list) == 1000 && QxFOIsOkay(list) == 1000)
            shells = list.size();
        for (std::uint32_t e = 0; e < store.GetNumberEdges(); ++e)
            if (store.GetEdge(e) != nullptr && store.GetEdge(e)->p_tolerance != 0.0)
                ++tolerant;
        ++breps;
        return 1000;
    }
    long PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const*) override
    {
        ++others;
        return 1000;
    }
    int breps = 0, others = 0, tolerant = 0;
    std::uint32_t faces = 0, edges = 0, vertices = 0, shells = 0;
};

struct Imported {
    long read = 0, status = 0;
    BrepImporter importer;
    KeepLogger log;
};

void ImportBlock(std::string const& image, Imported& out)
{
    QxParasolidFile file;
    KeepLogger readLog;
    out.read = qxtest::ReadTransmit(image, file, readLog);
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), out.log, nullptr);
    out.status = processor.SendToInterface(out.importer);
}

} // namespace

TEST(ParasolidBody, BlockGivesSixFacesTwelveEdgesEightVertices)
{
    Imported run;
    ImportBlock(BlockFile(), run);
    ASSERT_EQ(run.read, 1000);
    ASSERT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.breps, 1);
    EXPECT_EQ(run.importer.faces, 6u);
    EXPECT_EQ(run.importer.edges, 12u);
    EXPECT_EQ(run.importer.vertices, 8u);
    EXPECT_EQ(run.importer.shells, 1u);
    // The edges' null tolerance becomes 0, not the null real.
    EXPECT_EQ(run.importer.tolerant, 0);
}

TEST(ParasolidBody, ReversedFaceKeepsTheBlock)
{
    Imported run;
    ImportBlock(BlockFile(false, true), run);
    ASSERT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.breps, 1);
    EXPECT_EQ(run.importer.faces, 6u);
}

TEST(ParasolidBody, FaceThatCannotBeMadeExplodesTheBody)
{
    Imported run;
    ImportBlock(BlockFile(true), run);
    ASSERT_EQ(run.read, 1000);
    ASSERT_EQ(run.status, 1000);
    EXPECT_EQ(run.log.Count("Don't know how to handle PARABOLA", 5), 1);
    EXPECT_EQ(run.log.Count("Unable to create all faces.  Shifting to exploded B-rep", 4), 1);
    EXPECT_EQ(run.log.AtSeverity(5).size(), 2u); // the report and the failed face
    EXPECT_EQ(run.importer.breps + run.importer.others, 1);
    EXPECT_EQ(run.importer.faces, 5u);
}
