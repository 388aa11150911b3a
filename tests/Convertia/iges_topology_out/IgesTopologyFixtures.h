#ifndef IGESTOPOLOGYFIXTURES_H
#define IGESTOPOLOGYFIXTURES_H

// Small solids checkable by hand for the IGES topology writer tests: a unit
// cube of planes and lines in a topology store, shells and B-reps over it, and
// a compact text of what the creator put into the file model (entity types by
// DE, parameter records).

#include "QxIges.h"
#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace igestopo_test {

using neutral_test::P;

inline double const kIdentity3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

inline QxStdVector<std::uint32_t> Indices(std::vector<std::uint32_t> const& values)
{
    QxStdVector<std::uint32_t> v;
    for (std::uint32_t i : values) {
        v.push_back(i);
        EXPECT_EQ(1000, QxFOIsOkay(v));
    }
    return v;
}

inline QxStdVector<QxSpxFaceUse> Uses(std::vector<std::pair<unsigned int, bool> > const& values)
{
    QxStdVector<QxSpxFaceUse> v;
    for (auto const& u : values) {
        v.push_back(QxSpxFaceUse(u.first, u.second));
        EXPECT_EQ(1000, QxFOIsOkay(v));
    }
    return v;
}

inline QxSpxPlane* NewInfinitePlane(point const& origin, point const& normal)
{
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(origin, normal));
    return plane;
}

// One face over the polygon of the given vertices, its sides found or made
// once as straight edges, every use running the polygon's way round.
inline std::uint32_t AddPolygonFace(QxSpxSolidComponents& store, std::vector<std::uint32_t> const& corners,
                                    QxSpxSurface* surface)
{
    std::uint32_t loop = 99;
    EXPECT_EQ(1000, store.AddLoop(loop));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        std::uint32_t edge = 0;
        bool forward = false;
        EXPECT_EQ(1000, store.FindOrAddStraightEdge(corners[k], corners[(k + 1) % corners.size()], 0.001, edge,
                                                    forward));
        EXPECT_EQ(1000, store.AddLoopEdge(loop, true, edge, forward));
    }
    std::uint32_t face = 99;
    EXPECT_EQ(1000, store.AddNewFace(surface, true, true, Indices({loop}), 0.001, face));
    return face;
}

// The cube with corner (dx, 0, 0) and side 1: vertex k at (dx + (k & 1),
// (k >> 1) & 1, (k >> 2) & 1); six faces counter-clockwise seen from outside
// (bottom, top, front, back, left, right), twelve straight edges made in the
// order the faces meet them.
inline void AddCube(QxSpxSolidComponents& store, double dx)
{
    std::uint32_t first = store.GetNumberVertices();
    for (int k = 0; k < 8; ++k) {
        std::uint32_t index = 99;
        ASSERT_EQ(1000, store.AddVertex(P(dx + (k & 1), (k >> 1) & 1, (k >> 2) & 1), index));
    }
    struct Side {
        std::vector<std::uint32_t> corners;
        point origin, normal;
    } sides[6] = {
        {{0, 2, 3, 1}, P(dx, 0, 0), P(0, 0, -1)},     {{4, 5, 7, 6}, P(dx, 0, 1), P(0, 0, 1)},
        {{0, 1, 5, 4}, P(dx, 0, 0), P(0, -1, 0)},     {{2, 6, 7, 3}, P(dx, 1, 0), P(0, 1, 0)},
        {{0, 4, 6, 2}, P(dx, 0, 0), P(-1, 0, 0)},     {{1, 3, 7, 5}, P(dx + 1, 0, 0), P(1, 0, 0)},
    };
    for (Side& s : sides) {
        for (std::uint32_t& c : s.corners)
            c += first;
        AddPolygonFace(store, s.corners, NewInfinitePlane(s.origin, s.normal));
    }
}

// The plane z = 0 over [u0, u1] x [v0, v1], parameters equal to x and y.
inline QxSpxPlane* NewPlane(double u0, double u1, double v0, double v1)
{
    QxSpxPlane* plane = new QxSpxPlane;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    EXPECT_EQ(1000, plane->SetPlane(system, u0, u1, v0, v1, 1.0));
    return plane;
}

// The flat bilinear patch S(u, v) = (4u, 4v, 0) over [0, 1]^2, a NURBS
// surface whose parameter space the IGES parameter curves can use.
inline QxSpxSURFACE* NewPatch(stacks* workspace)
{
    surface* s = nullptr;
    EXPECT_EQ(1000, MakeRawSurface(workspace, s));
    EXPECT_EQ(0, U_surchk(s, 1, 1, 1, 1, 3, 3, "test", workspace));
    cpoint** rows = nullptr;
    double* ku = nullptr;
    double* kv = nullptr;
    U_surpwu(s, &rows, &ku, &kv);
    A_getcpt(0, 0, 0, -DBL_MAX, &rows[0][0]);
    A_getcpt(0, 4, 0, -DBL_MAX, &rows[0][1]);
    A_getcpt(4, 0, 0, -DBL_MAX, &rows[1][0]);
    A_getcpt(4, 4, 0, -DBL_MAX, &rows[1][1]);
    double const knots[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        ku[i] = knots[i];
        kv[i] = knots[i];
    }
    return new QxSpxSURFACE(s, workspace);
}

// The closed polygon through the corners of the rectangle [x0, x1] x [y0, y1]
// at z = 0, counter-clockwise, or clockwise when asked.
inline QxSpxCompositeCurve* NewRectangle(double x0, double x1, double y0, double y1, bool clockwise = false)
{
    point c[4] = {P(x0, y0, 0), P(x1, y0, 0), P(x1, y1, 0), P(x0, y1, 0)};
    QxSpxCompositeCurve* composite = new QxSpxCompositeCurve;
    for (int i = 0; i < 4; ++i) {
        int a = clockwise ? (4 - i) % 4 : i;
        int b = clockwise ? (3 - i) % 4 : (i + 1) % 4;
        EXPECT_EQ(1000, composite->AddCurve(new QxSpxStraight(c[a], c[b])));
    }
    return composite;
}

// A square loop: model space [x0, x1]^2 scaled by 4 from its parameter square.
inline QxSpxTrimLoop* NewSquareLoop(double t0, double t1, unsigned int preference, bool clockwise = false,
                                    bool withParameterCurve = true)
{
    return new QxSpxTrimLoop(NewRectangle(4 * t0, 4 * t1, 4 * t0, 4 * t1, clockwise),
                             withParameterCurve ? NewRectangle(t0, t1, t0, t1, clockwise) : nullptr, preference,
                             true);
}

inline QxSpxShell* NewShell(QxSpxSolidComponents const& store, std::vector<std::pair<unsigned int, bool> > const& faces)
{
    QxSpxShell* shell = new QxSpxShell(store);
    EXPECT_EQ(1000, shell->SetFaces(Uses(faces)));
    return shell;
}

inline QxSpxShell* NewCubeShell(QxSpxSolidComponents const& store, unsigned int firstFace = 0)
{
    std::vector<std::pair<unsigned int, bool> > faces;
    for (unsigned int f = 0; f < 6; ++f)
        faces.push_back({firstFace + f, true});
    return NewShell(store, faces);
}

inline QxSpxBrep* NewCubeBrep(QxSpxSolidComponents const& store, unsigned int firstFace = 0)
{
    QxSpxBrep* brep = new QxSpxBrep(store);
    EXPECT_EQ(1000, brep->Create(NewCubeShell(store, firstFace), true, false));
    return brep;
}

// "type/form" of every entity in DE order, space separated.
inline std::string Types(QxIgesFile const& file)
{
    std::string text;
    for (QxIgesFile::DirectoryPair const* d = file.BeginDirectory(); d != file.EndDirectory(); ++d) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(d->second->entityType) + "/" + std::to_string(d->second->formNumber);
    }
    return text;
}

// The DEs of the entities of one type, in order.
inline std::vector<unsigned int> DEsOfType(QxIgesFile const& file, int type)
{
    std::vector<unsigned int> des;
    for (QxIgesFile::DirectoryPair const* d = file.BeginDirectory(); d != file.EndDirectory(); ++d)
        if (d->second->entityType == type)
            des.push_back(d->first);
    return des;
}

// The parameter record as comma-separated values: integers plain, reals with
// "%g" and a trailing "r" when integral ("1r"), strings as "'text'", defaults empty.
inline std::string Params(QxIgesFile const& file, unsigned int de)
{
    if (!file.ParametersPresent(de))
        return "<none>";
    QxFreeFormattedData const& record = file.GetParameters(de);
    std::string text;
    for (std::uint32_t i = 0; i < record.Size(); ++i) {
        if (i)
            text += ',';
        char buffer[64];
        switch (record.GetTag(i)) {
        case FFDInteger:
            text += std::to_string(record.GetInteger(i));
            break;
        case FFDReal:
            std::snprintf(buffer, sizeof buffer, "%gr", record.GetReal(i) + 0.0);
            text += buffer;
            break;
        case FFDString:
            text += std::string("'") + record.GetString(i) + "'";
            break;
        default:
            break;
        }
    }
    return text;
}

inline QxIgesDirectoryEntry const& Entry(QxIgesFile const& file, unsigned int de)
{
    return file.GetDirectory(de);
}

} // namespace igestopo_test

#endif
