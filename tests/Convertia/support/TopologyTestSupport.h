#ifndef TOPOLOGYTESTSUPPORT_H
#define TOPOLOGYTESTSUPPORT_H

// Solids and trimmed planes checkable by hand, for the tests of the topology
// store, the neutral solids and the IGES topology writer: index lists, planes,
// polygon faces, a unit cube, and rectangles of straight lines.

#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace topology_support {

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

// The plane z = 0 over [u0, u1] x [v0, v1], parameters equal to x and y.
inline QxSpxPlane* NewPlane(double u0, double u1, double v0, double v1)
{
    QxSpxPlane* plane = new QxSpxPlane;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    EXPECT_EQ(1000, plane->SetPlane(system, u0, u1, v0, v1, 1.0));
    return plane;
}

// The plane z = 0 over the unit square.
inline QxSpxPlane* NewFinitePlane() { return NewPlane(0, 1, 0, 1); }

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
// (bottom, top, front, back, left, right), so that neighbouring faces use
// their common edge in opposite directions; twelve straight edges made in the
// order the faces meet them.
inline void AddCube(QxSpxSolidComponents& store, double dx)
{
    using neutral_test::P;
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

// The closed polygon through the corners of the rectangle [x0, x1] x [y0, y1]
// at z = 0, counter-clockwise, or clockwise when asked.
inline QxSpxCompositeCurve* NewRectangle(double x0, double x1, double y0, double y1, bool clockwise = false)
{
    using neutral_test::P;
    point c[4] = {P(x0, y0, 0), P(x1, y0, 0), P(x1, y1, 0), P(x0, y1, 0)};
    QxSpxCompositeCurve* composite = new QxSpxCompositeCurve;
    for (int i = 0; i < 4; ++i) {
        int a = clockwise ? (4 - i) % 4 : i;
        int b = clockwise ? (3 - i) % 4 : (i + 1) % 4;
        EXPECT_EQ(1000, composite->AddCurve(new QxSpxStraight(c[a], c[b])));
    }
    return composite;
}

} // namespace topology_support

#endif
