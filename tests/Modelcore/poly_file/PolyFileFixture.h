#ifndef POLYFILEFIXTURE_H
#define POLYFILEFIXTURE_H

// A closed tetrahedron as a polygon image, checkable by hand, and the
// helpers of the polygon file tests.
//
// Vertices V0 (0,0,0), V1 (1,0,0), V2 (0,1,0), V3 (0,0,1); one region, one
// shell, four triangles with outward loops:
//   F0 z=0: e0 V0>V2, e1 V2>V1, e2 V1>V0      F1 y=0: e3 V0>V1, e4 V1>V3, e5 V3>V0
//   F2 x=0: e6 V0>V3, e7 V3>V2, e8 V2>V0      F3:     e9 V1>V2, e10 V2>V3, e11 V3>V1
// Radial pairs (0,8) (1,9) (2,3) (4,11) (5,6) (7,10); vertex rings
// V0 0>3>6, V1 2>4>9, V2 1>8>10, V3 5>7>11. Corner data A is shared by the
// three edges leaving V0, B belongs to e9 alone.

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkPoly.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace polyfile {

inline const int kRadial[12] = {8, 9, 3, 2, 11, 6, 5, 10, 0, 1, 7, 4};
inline const int kNextAtV[12] = {3, 8, 4, 6, 9, 7, 0, 11, 10, 2, 1, 5};
inline const int kStart[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
inline const int kFirst[4] = {0, 2, 1, 5};

// The image; its two corner data objects have no user yet.
inline GkPolyBrepData* TetraImage(const GkContext& ctx)
{
    GkPolyBrepData* image = new (ctx) GkPolyBrepData();
    image->m_dTolerance = 1e-3;
    image->m_sColor = GkVector3d(1.0, 0.0, 0.0);
    image->m_ulBrepIndex = 99999999;
    image->m_ulNumRegions = 1;
    image->m_pRegions->SetSize(1);
    (*image->m_pRegions)[0].m_ulNumShells = 1;
    image->m_pShells->SetSize(1);
    (*image->m_pShells)[0].m_ulNumFaces = 4;
    image->m_pFaces->SetSize(4);
    const double s = 1.0 / std::sqrt(3.0);
    const double normals[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {s, s, s}};
    for (int f = 0; f < 4; ++f) {
        GkPolyFaceData& face = (*image->m_pFaces)[f];
        face.m_dTolerance = 1.0 / 3.0 * 1e-3;
        face.m_ulFirstLoop = f;
        face.m_ulNumLoops = 1;
        face.m_ulFaceIndex = 99999999;
        face.m_dMaxDeviation = f == 3 ? 1e-17 : 0.0;
        for (int k = 0; k < 3; ++k)
            face.m_dNormal[k] = normals[f][k];
    }
    image->m_pLoops->SetSize(4);
    for (int l = 0; l < 4; ++l) {
        (*image->m_pLoops)[l].m_ulStartEdge = 3 * l;
        (*image->m_pLoops)[l].m_ulNumEdges = 3;
        (*image->m_pLoops)[l].m_lOrientation = 1;
        (*image->m_pLoops)[l].m_bClosed = 1;
    }
    image->m_pEdges->SetSize(12);
    for (int e = 0; e < 12; ++e) {
        GkPolyEdgeData& edge = (*image->m_pEdges)[e];
        edge.m_dTolerance = e == 7 ? 0.1 : 1e-3;
        edge.m_ulStartVertex = kStart[e];
        edge.m_ulRadial = kRadial[e];
        edge.m_ulNextAtVertex = kNextAtV[e];
        edge.m_ulAux = (e == 0 || e == 3 || e == 6) ? 1 : (e == 9 ? 2 : 0);
    }
    image->m_pVertices->SetSize(4);
    const double points[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int v = 0; v < 4; ++v) {
        GkPolyVertexData& vertex = (*image->m_pVertices)[v];
        vertex.m_dTolerance = 1e-3;
        vertex.m_ulFirstEdge = kFirst[v];
        for (int k = 0; k < 3; ++k)
            vertex.m_dPoint[k] = points[v][k];
    }
    image->m_pAuxData->Add(nullptr);
    GkPolyVertAuxData* a = new (ctx) GkPolyVertAuxData();
    a->SetNormal(GkVector3d(-s, -s, -s));
    a->SetUV(GkVector2d(0.25, 1.0 / 3.0));
    GkPolyVertAuxData* b = new (ctx) GkPolyVertAuxData();
    b->SetNormal(GkVector3d(0.1, 0.2, 0.3));
    b->SetUV(GkVector2d(-2.5, 7.0));
    image->m_pAuxData->Add(a);
    image->m_pAuxData->Add(b);
    return image;
}

// Corner data of an image that no edge took.
inline void ReleaseUnusedAux(GkPolyBrepData* image)
{
    for (unsigned long i = 0; i < image->m_pAuxData->GetSize(); ++i) {
        GkPolyVertAuxData* aux = (*image->m_pAuxData)[i];
        if (aux && aux->GetUserCount() == 0)
            delete aux;
    }
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string DataPath(const char* name)
{
    return std::string(GK_TEST_DATA_DIR) + "/poly/" + name;
}

inline std::string TempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

// The image of a B-rep written at a version, as the stream takes it.
inline std::string Written(const GkPolyBrep& brep, GkFileType type, unsigned long version = 30)
{
    const GkContext& ctx = *brep.GetContext();
    GkPolyBrepData* image = new (ctx) GkPolyBrepData();
    GkTA<GkAttribute*> table(ctx);
    EXPECT_EQ(1000, image->FromPolyBrep(brep, table));
    std::ostringstream out(type == GK_FILE_TEXT ? std::ios::out : std::ios::out | std::ios::binary);
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(16);
    GkDatabaseIO db(type, static_cast<std::ostream*>(&out));
    EXPECT_EQ(1000, image->WriteToDB(ctx, version, table, db));
    delete image;
    return out.str();
}

// Switches the process to a decimal-comma locale while it lives, when one is
// installed; the polygon files must not notice.
class CommaLocale {
public:
    CommaLocale() : m_saved(std::setlocale(LC_ALL, nullptr)), m_savedGlobal()
    {
        const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"};
        for (const char* name : names) {
            try {
                std::locale wanted(name);
                m_savedGlobal = std::locale::global(wanted);
                std::setlocale(LC_ALL, name);
                active = true;
                break;
            } catch (...) {
            }
        }
        if (!active) {
            // No such locale installed: a decimal comma with grouped
            // thousands for every stream made from now on.
            m_savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
            active = true;
            cppOnly = true;
        }
    }
    ~CommaLocale()
    {
        if (active) {
            std::locale::global(m_savedGlobal);
            if (!cppOnly)
                std::setlocale(LC_ALL, m_saved.c_str());
        }
    }
    bool active = false;
    bool cppOnly = false;

    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

private:
    std::string m_saved;
    std::locale m_savedGlobal;
};

} // namespace polyfile

#endif
