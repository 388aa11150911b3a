#ifndef TESSCOLLECT_H
#define TESSCOLLECT_H

// A polygon sink that keeps every triangle it is sent, and the checks the
// tessellation tests make of a closed mesh: every triangle side used exactly
// twice, once each way, by bitwise-equal end points.

#include "GkPolygonOutputCallback.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace gktest {

struct TessTriangle {
    GkVector3d p[3];
    GkVector3d n[3];
};

class TessCollector : public GkPolygonOutputCallback {
public:
    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d* uvs, GkSurface* surface) override
    {
        kinds.push_back(kind);
        if (kind == 0 && count >= 3) {
            for (unsigned long k = 1; k + 1 < count; ++k) {
                TessTriangle t;
                t.p[0] = points[0];
                t.p[1] = points[k];
                t.p[2] = points[k + 1];
                t.n[0] = normals[0];
                t.n[1] = normals[k];
                t.n[2] = normals[k + 1];
                triangles.push_back(t);
            }
        }
        return GkPolygonOutputCallback::OutputPolygon(kind, count, points, normals, uvs, surface);
    }
    GkStatus StartFace(GkFace* face) override
    {
        ++starts;
        return GkPolygonOutputCallback::StartFace(face);
    }
    GkStatus EndFace() override
    {
        ++ends;
        return GkPolygonOutputCallback::EndFace();
    }
    GkStatus CompletedPolygonOutput() override
    {
        ++completed;
        return 1000;
    }

    std::vector<TessTriangle> triangles;
    std::vector<unsigned long> kinds;
    int starts = 0;
    int ends = 0;
    int completed = 0;
};

// A polygon sink that hands every triangle it is sent to Triangle: polygons
// fanned from their first corner, meshes through their index lists.
class TessTriangleFan : public GkPolygonOutputCallback {
public:
    virtual void Triangle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c) = 0;
    GkStatus OutputPolygon(unsigned long, unsigned long count, GkVector3d* p, GkVector3d*, GkVector2d*,
                           GkSurface*) override
    {
        for (unsigned long i = 2; i < count; ++i)
            Triangle(p[0], p[i - 1], p[i]);
        return 1000;
    }
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& p,
                        GkTA<GkVector3d>&, GkTA<GkVector2d>&, GkSurface*, GkTA<int>&) override
    {
        unsigned long at = 0;
        for (unsigned long k = 0; k < counts.GetSize(); at += counts[k++])
            for (unsigned long i = 2; i < counts[k]; ++i)
                Triangle(p[indices[at]], p[indices[at + i - 1]], p[indices[at + i]]);
        return 1000;
    }
    GkStatus CompletedPolygonOutput() override { return 1000; }
};

typedef std::array<double, 3> TessKey;

inline TessKey Key(GkVector3d const& p)
{
    return {p.x, p.y, p.z};
}

// Counts of directed sides: a closed, consistently oriented mesh has each
// side once each way and never twice the same way.
struct TessSides {
    int sides = 0;      // undirected sides
    int unpaired = 0;   // sides without their reverse
    int doubled = 0;    // directed sides sent more than once
};

inline TessSides CheckSides(std::vector<TessTriangle> const& triangles)
{
    std::map<std::pair<TessKey, TessKey>, int> directed;
    for (auto const& t : triangles)
        for (int k = 0; k < 3; ++k)
            ++directed[{Key(t.p[k]), Key(t.p[(k + 1) % 3])}];
    TessSides out;
    for (auto const& e : directed) {
        if (e.second > 1)
            ++out.doubled;
        auto it = directed.find({e.first.second, e.first.first});
        if (it == directed.end())
            ++out.unpaired;
        if (e.first.first < e.first.second)
            ++out.sides;
    }
    return out;
}

inline double Area(std::vector<TessTriangle> const& triangles)
{
    double a = 0.0;
    for (auto const& t : triangles)
        a += 0.5 * ((t.p[1] - t.p[0]) * (t.p[2] - t.p[0])).Length();
    return a;
}

// The enclosed volume by the divergence theorem: positive when the
// triangles face outwards.
inline double Volume(std::vector<TessTriangle> const& triangles)
{
    double v = 0.0;
    for (auto const& t : triangles)
        v += t.p[0].Dot(t.p[1] * t.p[2]) / 6.0;
    return v;
}

} // namespace gktest

#endif
