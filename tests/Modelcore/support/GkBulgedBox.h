#ifndef GKBULGEDBOX_H
#define GKBULGEDBOX_H

// The box [0, 10]^3 whose six faces bow outward: face f is
//   p(u, v) = o + u X + v Y + h b(u / 10) b(v / 10) N,   b(s) = 4 s (1 - s),
// over [0, 10]^2, with X and Y its sides (length 10), N the outward unit
// normal X x Y / 100 and h the bulge at the face's middle. The bulge vanishes
// on the face's sides, so its edges stay the box's straight edges and
// adjacent faces meet along them exactly; along an edge they meet at 90
// degrees at its ends and 90 + 2 atan(4 h / 10) at its middle.
//
// b(u) b(v) is biquadratic, so a bicubic B-spline with any number of uniform
// spans a side holds it exactly: its poles are the polar forms of the
// polynomial at the knots (three consecutive knots a pole). The poles and
// knots are plain numbers so that another kernel builds its faces from
// exactly the same ones. The solid's volume is 1000 + 6 * 100 * h (2/3)^2
// whatever the spans.

#include "support/GkTopoBuilder.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <vector>

namespace gktest {

constexpr double kBulgedBoxSide = 10.0;

// A face's frame: origin and the two sides, outward normal along x X y.
struct BulgedFrame {
    GkVector3d origin, x, y;
};

// The bicubic net of one face: distinct knots from 0 to 10 (the same both
// ways), their multiplicities (4, 1, ..., 1, 4), and (spans + 3)^2 poles, u
// the slower index.
struct BulgedNet {
    std::vector<double> knots;
    std::vector<unsigned long> multiplicities;
    std::vector<GkVector3d> poles;
    unsigned long count = 0; // poles a side
};

inline GkVector3d BulgedBoxCorner(int i)
{
    double const s = kBulgedBoxSide;
    return GkVector3d(s * (i & 1), s * ((i >> 1) & 1), s * ((i >> 2) & 1));
}

// Corner k of face f, the corners counter-clockwise seen from outside, the
// faces in the order of the plain box's (z = 0, z = 10, y = 0, y = 10,
// x = 0, x = 10).
inline int BulgedBoxRing(int f, int k)
{
    static int const rings[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return rings[f][k];
}

// The six faces' frames: origin at the ring's first corner, x towards the
// second, y towards the last.
inline std::vector<BulgedFrame> BulgedBoxFrames()
{
    std::vector<BulgedFrame> frames;
    for (int f = 0; f < 6; ++f) {
        GkVector3d const o = BulgedBoxCorner(BulgedBoxRing(f, 0));
        frames.push_back({o, BulgedBoxCorner(BulgedBoxRing(f, 1)) - o, BulgedBoxCorner(BulgedBoxRing(f, 3)) - o});
    }
    return frames;
}

inline BulgedNet BulgedBoxNet(BulgedFrame const& frame, int spans, double bulge)
{
    BulgedNet net;
    for (int k = 0; k <= spans; ++k) {
        net.knots.push_back(kBulgedBoxSide * k / spans);
        net.multiplicities.push_back(k == 0 || k == spans ? 4 : 1);
    }
    // The flat knot vector over [0, 1], ends of multiplicity 4.
    std::vector<double> t(3, 0.0);
    for (int k = 0; k <= spans; ++k)
        t.push_back((double)k / spans);
    t.insert(t.end(), 3, 1.0);
    net.count = (unsigned long)spans + 3;
    std::vector<double> along(net.count), height(net.count);
    for (unsigned long i = 0; i < net.count; ++i) {
        double const a = t[i + 1], b = t[i + 2], c = t[i + 3];
        along[i] = (a + b + c) / 3.0;
        height[i] = 4.0 * (a + b + c) / 3.0 - 4.0 * (a * b + b * c + c * a) / 3.0;
    }
    GkVector3d n = frame.x * frame.y;
    n = (1.0 / n.Length()) * n;
    for (unsigned long i = 0; i < net.count; ++i)
        for (unsigned long j = 0; j < net.count; ++j)
            net.poles.push_back(frame.origin + along[i] * frame.x + along[j] * frame.y +
                                (bulge * height[i] * height[j]) * n);
    return net;
}

inline double BulgedBoxVolume(double bulge)
{
    return kBulgedBoxSide * kBulgedBoxSide * (kBulgedBoxSide + 6.0 * bulge * 4.0 / 9.0);
}

// The bulged box as a solid: 6 faces, 12 edges, 8 vertices; null when the
// build fails.
inline GkBrep* bulged_box(GkContext const& context, int spans, double bulge = 0.5)
{
    TopoImageSpec spec;
    spec.solid = 1;
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(BulgedBoxCorner(i));
    for (int f = 0; f < 6; ++f)
        AddRingEdges(context, spec,
                     {BulgedBoxRing(f, 0), BulgedBoxRing(f, 1), BulgedBoxRing(f, 2), BulgedBoxRing(f, 3)});
    std::vector<BulgedFrame> const frames = BulgedBoxFrames();
    double const s = kBulgedBoxSide;
    GkVector2d const uv[4] = {GkVector2d(0, 0), GkVector2d(s, 0), GkVector2d(s, s), GkVector2d(0, s)};
    for (size_t f = 0; f < frames.size(); ++f) {
        BulgedNet const net = BulgedBoxNet(frames[f], spans, bulge);
        GkTA<GkVector3d> points(context);
        for (GkVector3d const& p : net.poles)
            points.Add(p);
        GkTA<unsigned long> m(context);
        GkTA<double> knots(context);
        for (size_t k = 0; k < net.knots.size(); ++k) {
            m.Add(net.multiplicities[k]);
            knots.Add(net.knots[k]);
        }
        TopoFaceSpec face;
        GkBSplineSurface* surface = nullptr;
        GkBSplineSurface::CreateCanonical(context, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, m, m, knots, knots,
                                          GK_KNOT_TYPE_GENERAL, nullptr, nullptr, surface);
        if (!surface) {
            FreeSpec(spec);
            return nullptr;
        }
        face.surface = surface;
        face.domain = GkExtent2d(uv[0], uv[2]);
        std::vector<TopoUseSpec> loop;
        for (int k = 0; k < 4; ++k) {
            int const a = BulgedBoxRing((int)f, k), b = BulgedBoxRing((int)f, (k + 1) % 4);
            for (size_t e = 0; e < spec.edges.size(); ++e) {
                int const along = spec.edges[e].start == a && spec.edges[e].end == b;
                if (!along && !(spec.edges[e].start == b && spec.edges[e].end == a))
                    continue;
                loop.push_back({(int)e, along, along ? uv[k] : uv[(k + 1) % 4], along ? uv[(k + 1) % 4] : uv[k]});
            }
        }
        face.loops.push_back(loop);
        spec.faces.push_back(face);
    }
    return BuildBrep(context, spec);
}

} // namespace gktest

#endif
