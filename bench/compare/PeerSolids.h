/*
 * Builds boundary solids for Open CASCADE from separately made faces. Both builders hand their
 * faces to a sewing pass, which joins edges lying within 1e-7 of each other, and then wrap the
 * first shell found into a solid. If sewing yields no shell, the sewn shape itself comes back, so
 * a caller can't count on receiving a solid.
 */
#ifndef PEERSOLIDS_H
#define PEERSOLIDS_H

// Solids of our test fixtures built on the peer's side face by face, so that
// both kernels start from the same faces.

#include "support/GkBulgedBox.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace peer_solids {

// Close() adds the edge from the last point back to the first, so callers list each corner once.
// The order of the points sets the direction of the wire, and so which way a planar face made from
// it looks.
inline TopoDS_Wire Ring(const std::vector<gp_Pnt>& points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (gp_Pnt const& p : points)
        polygon.Add(p);
    polygon.Close();
    return polygon.Wire();
}

// The stud block face by face, as the fixture builds it.
inline TopoDS_Shape PeerStudBlock(int k)
{
    // Studs are one unit wide with one unit between them and around the rim: k = 2 gives a width
    // of 5, with studs over 1..2 and 3..4. With k = 0 a plain unit cube remains.
    double const w = 2.0 * k + 1.0;
    BRepBuilderAPI_Sewing sewing(1e-7);
    // Bits 0, 1 and 2 of the index select x, y and z, so corner 6 is (0, w, 1).
    auto corner = [&](int i) { return gp_Pnt(w * (i & 1), w * ((i >> 1) & 1), (i >> 2) & 1); };
    // Each row runs counterclockwise seen from outside, so the normals point outward. Row 1 is the
    // top at z = 1.
    int const slab[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        std::vector<gp_Pnt> ring;
        for (int m = 0; m < 4; ++m)
            ring.push_back(corner(slab[f][m]));
        BRepBuilderAPI_MakeFace face(Ring(ring), Standard_True);
        if (f == 1)
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    double const x = 2.0 * i + 1.0, y = 2.0 * j + 1.0;
                    // Runs clockwise seen from above, against the outer ring, as an inner boundary
                    // must. Its edges coincide with the feet of the stud's walls, which lets
                    // sewing join them.
                    TopoDS_Wire hole = Ring({gp_Pnt(x, y, 1), gp_Pnt(x, y + 1, 1), gp_Pnt(x + 1, y + 1, 1),
                                             gp_Pnt(x + 1, y, 1)});
                    face.Add(hole);
                }
        sewing.Add(face.Face());
    }
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
            double const x = 2.0 * i + 1.0, y = 2.0 * j + 1.0;
            double const xy[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int m = 0; m < 4; ++m) {
                // Wraps so that the fourth wall ends at the first corner.
                int const n = (m + 1) % 4;
                sewing.Add(BRepBuilderAPI_MakeFace(Ring({gp_Pnt(xy[m][0], xy[m][1], 1), gp_Pnt(xy[n][0], xy[n][1], 1),
                                                         gp_Pnt(xy[n][0], xy[n][1], 2), gp_Pnt(xy[m][0], xy[m][1], 2)}),
                                                   Standard_True)
                               .Face());
            }
            sewing.Add(BRepBuilderAPI_MakeFace(Ring({gp_Pnt(x, y, 2), gp_Pnt(x + 1, y, 2), gp_Pnt(x + 1, y + 1, 2),
                                                     gp_Pnt(x, y + 1, 2)}),
                                               Standard_True)
                           .Face());
        }
    sewing.Perform();
    TopoDS_Shape sewn = sewing.SewedShape();
    // Returns on the first pass, so any further shell is ignored.
    for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next())
        return BRepBuilderAPI_MakeSolid(TopoDS::Shell(e.Current())).Solid();
    return sewn;
}

// The bulged box of our fixture: every face a B-spline surface of exactly
// our poles and knots over its natural bounds, sewn into a solid.
inline TopoDS_Shape PeerBulgedBox(int spans, double bulge = 0.5)
{
    BRepBuilderAPI_Sewing sewing(1e-7);
    for (gktest::BulgedFrame const& frame : gktest::BulgedBoxFrames()) {
        gktest::BulgedNet const net = gktest::BulgedBoxNet(frame, spans, bulge);
        int const n = (int)net.count, k = (int)net.knots.size();
        TColgp_Array2OfPnt poles(1, n, 1, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Poles are stored row by row from 0, while the peer's arrays count from 1: with n
                // = 4, i = 1 and j = 2 read entry 6 and set pole (2, 3).
                GkVector3d const& p = net.poles[(size_t)(i * n + j)];
                poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
            }
        // Distinct knots with separate multiplicities; for a cubic the multiplicities must add up
        // to n + 4, or the surface constructor throws.
        TColStd_Array1OfReal knots(1, k);
        TColStd_Array1OfInteger multiplicities(1, k);
        for (int i = 0; i < k; ++i) {
            knots.SetValue(i + 1, net.knots[(size_t)i]);
            multiplicities.SetValue(i + 1, (int)net.multiplicities[(size_t)i]);
        }
        Handle(Geom_BSplineSurface) surface =
            new Geom_BSplineSurface(poles, knots, knots, multiplicities, multiplicities, 3, 3);
        sewing.Add(BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
    }
    sewing.Perform();
    TopoDS_Shape sewn = sewing.SewedShape();
    for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next())
        return BRepBuilderAPI_MakeSolid(TopoDS::Shell(e.Current())).Solid();
    return sewn;
}

} // namespace peer_solids

#endif
