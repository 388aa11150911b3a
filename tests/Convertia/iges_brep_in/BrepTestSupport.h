#ifndef BREPTESTSUPPORT_H
#define BREPTESTSUPPORT_H

// IGES models built in memory for the trimmed-surface and B-rep import: an
// entity appender, the import context over the model, the unit cube as
// vertex, edge, loop, face and shell entities, and a few geometry checks.

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "QxSpxSurface.h"
#include "QxTopology.h"
#include "support/IgesMemoryModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace brepin {

using igesmodel::E;
using igesmodel::I;
using igesmodel::Logger;
using igesmodel::R;
using igesmodel::S;
using igesmodel::Value;
using igesmodel::Values;

class Tracker : public QxProgressTrackerInterface {
public:
    long Heartbeat() override
    {
        ++beats;
        return beats == abortAt ? 1001 : 1000;
    }
    int beats = 0;
    int abortAt = -1;
};

struct Entry {
    int form = 0;
    int subordinate = 0;
    int use = 0;
};

class Model : public igesmodel::MemoryModel {
public:
    Model() { file.GetGlobalSection().resolution = 1e-6; }

    // The next odd DE number, which the next Add will use.
    unsigned Next() const { return next; }

    unsigned Add(int type, Values const& values, Entry const& options = Entry())
    {
        igesmodel::EntryFields fields;
        fields.form = options.form;
        fields.subordinate = options.subordinate;
        fields.use = options.use;
        return AddEntity(type, values, fields);
    }

    unsigned Point(double x, double y, double z) { return Add(116, {R(x), R(y), R(z)}); }
    unsigned Line(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        return Add(110, {R(x0), R(y0), R(z0), R(x1), R(y1), R(z1)}, Entry{0, 1, 0});
    }
    // The plane a x + b y + c z = d (form 0, display point on the plane).
    unsigned Plane(double a, double b, double c, double d)
    {
        return Add(108, {R(a), R(b), R(c), R(d), I(0), R(a * d), R(b * d), R(c * d), R(1.0)}, Entry{0, 1, 0});
    }
    // A plane surface (190) through a point with a normal.
    unsigned PlaneSurface(double px, double py, double pz, double nx, double ny, double nz)
    {
        unsigned location = Add(116, {R(px), R(py), R(pz)}, Entry{0, 1, 0});
        unsigned normal = Add(123, {R(nx), R(ny), R(nz)}, Entry{0, 1, 2});
        return Add(190, {I(static_cast<int>(location)), I(static_cast<int>(normal))}, Entry{0, 1, 0});
    }
    // The plane z = 0 over [0,1] x [0,1] as a bilinear 128 patch, normal +z.
    unsigned Patch()
    {
        return Add(128, {I(1), I(1), I(1), I(1), I(0), I(0), I(1), I(0), I(0), R(0), R(0), R(1), R(1), R(0), R(0),
                         R(1), R(1), R(1), R(1), R(1), R(1), R(0), R(0), R(0), R(1), R(0), R(0), R(0), R(1), R(0),
                         R(1), R(1), R(0), R(0), R(1), R(0), R(1)},
                   Entry{0, 1, 0});
    }
    unsigned VertexList(std::vector<std::vector<double> > const& points)
    {
        Values v{I(static_cast<int>(points.size()))};
        for (auto const& p : points) {
            v.push_back(R(p[0]));
            v.push_back(R(p[1]));
            v.push_back(R(p[2]));
        }
        return Add(502, v, Entry{1, 1, 0});
    }
    // Each edge: curve DE, start list, start index, end list, end index.
    unsigned EdgeList(std::vector<std::vector<int> > const& edges)
    {
        Values v{I(static_cast<int>(edges.size()))};
        for (auto const& e : edges)
            for (int x : e)
                v.push_back(I(x));
        return Add(504, v, Entry{1, 1, 0});
    }
    // Each use: type, list, index, orientation, then parameter-space curve DEs.
    struct Use {
        int type;
        int list;
        int index;
        int orientation;
        std::vector<int> curves;
    };
    unsigned Loop(std::vector<Use> const& uses)
    {
        Values v{I(static_cast<int>(uses.size()))};
        for (Use const& u : uses) {
            v.push_back(I(u.type));
            v.push_back(I(u.list));
            v.push_back(I(u.index));
            v.push_back(I(u.orientation));
            v.push_back(I(static_cast<int>(u.curves.size())));
            for (int c : u.curves) {
                v.push_back(I(0));
                v.push_back(I(c));
            }
        }
        return Add(508, v, Entry{1, 1, 0});
    }
    unsigned Face(unsigned surface, std::vector<unsigned> const& loops, int outer = 1)
    {
        Values v{I(static_cast<int>(surface)), I(static_cast<int>(loops.size())), I(outer)};
        for (unsigned l : loops)
            v.push_back(I(static_cast<int>(l)));
        return Add(510, v, Entry{1, 1, 0});
    }
    unsigned Shell(std::vector<std::pair<unsigned, int> > const& faces, Entry const& options = Entry{1, 1, 0})
    {
        Values v{I(static_cast<int>(faces.size()))};
        for (auto const& f : faces) {
            v.push_back(I(static_cast<int>(f.first)));
            v.push_back(I(f.second));
        }
        return Add(514, v, options);
    }
    unsigned Solid(unsigned shell, int orientation, std::vector<std::pair<unsigned, int> > const& voids = {})
    {
        Values v{I(static_cast<int>(shell)), I(orientation), I(static_cast<int>(voids.size()))};
        for (auto const& s : voids) {
            v.push_back(I(static_cast<int>(s.first)));
            v.push_back(I(s.second));
        }
        return Add(186, v);
    }
    unsigned Subfigure(char const* name, std::vector<unsigned> const& members, Entry const& options = Entry{0, 0, 2})
    {
        Values v{I(0), S(name), I(static_cast<int>(members.size()))};
        for (unsigned m : members)
            v.push_back(I(static_cast<int>(m)));
        return Add(308, v, options);
    }
    unsigned Instance(unsigned definition)
    {
        return Add(408, {I(static_cast<int>(definition)), R(0.0), R(0.0), R(0.0), R(1.0)});
    }
};

// The faces of an axis-aligned box as 510 entities over one vertex list and
// one edge list, each face with its outward normal and its loop running
// counter-clockwise seen from outside.
struct Box {
    unsigned vertices = 0;
    unsigned edges = 0;
    std::vector<unsigned> faces; // bottom, top, front, right, back, left
    std::vector<unsigned> loops;
};

// Builds the box [x0,x1] x [y0,y1] x [z0,z1]; planes are 108 entities, or 190
// entities when planeSurfaces is set. Faces listed in skip are not made.
inline Box MakeBox(Model& m, double x0, double y0, double z0, double x1, double y1, double z1,
                   bool planeSurfaces = false, std::vector<int> const& skip = {})
{
    Box box;
    std::vector<std::vector<double> > p = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    box.vertices = m.VertexList(p);
    // Edges 1-4 bottom, 5-8 top, 9-12 upright, as vertex pairs (1-based).
    int const pairs[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                              {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    std::vector<std::vector<int> > edges;
    int const v = static_cast<int>(box.vertices);
    for (auto const& e : pairs) {
        auto const& a = p[e[0] - 1];
        auto const& b = p[e[1] - 1];
        int line = static_cast<int>(m.Line(a[0], a[1], a[2], b[0], b[1], b[2]));
        edges.push_back({line, v, e[0], v, e[1]});
    }
    box.edges = m.EdgeList(edges);
    int const el = static_cast<int>(box.edges);
    // (edge, sense) per face, counter-clockwise from outside.
    int const uses[6][4][2] = {
        {{4, 0}, {3, 0}, {2, 0}, {1, 0}},   // bottom z0, normal -z
        {{5, 1}, {6, 1}, {7, 1}, {8, 1}},   // top z1, +z
        {{1, 1}, {10, 1}, {5, 0}, {9, 0}},  // front y0, -y
        {{2, 1}, {11, 1}, {6, 0}, {10, 0}}, // right x1, +x
        {{3, 1}, {12, 1}, {7, 0}, {11, 0}}, // back y1, +y
        {{4, 1}, {9, 1}, {8, 0}, {12, 0}},  // left x0, -x
    };
    double const planes[6][4] = {{0, 0, -1, -z0}, {0, 0, 1, z1}, {0, -1, 0, -y0},
                                 {1, 0, 0, x1},   {0, 1, 0, y1}, {-1, 0, 0, -x0}};
    double const points[6][3] = {{x0, y0, z0}, {x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x0, y0, z0}};
    for (int f = 0; f < 6; ++f) {
        bool skipped = false;
        for (int s : skip)
            skipped = skipped || s == f;
        if (skipped)
            continue;
        std::vector<Model::Use> loop;
        for (auto const& u : uses[f])
            loop.push_back(Model::Use{0, el, u[0], u[1], {}});
        unsigned l = m.Loop(loop);
        unsigned surface = planeSurfaces
                               ? m.PlaneSurface(points[f][0], points[f][1], points[f][2], planes[f][0],
                                                planes[f][1], planes[f][2])
                               : m.Plane(planes[f][0], planes[f][1], planes[f][2], planes[f][3]);
        box.loops.push_back(l);
        box.faces.push_back(m.Face(surface, {l}));
    }
    return box;
}

inline std::vector<std::pair<unsigned, int> > Agreeing(std::vector<unsigned> const& faces)
{
    std::vector<std::pair<unsigned, int> > list;
    for (unsigned f : faces)
        list.emplace_back(f, 1);
    return list;
}

// The corners of the unit square, counter-clockwise about +z.
double const SquareCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The unit square of the patch z = 0 (normal +z) as one face: its loop runs
// counter-clockwise about the patch's normal, each use along its edge with
// the side as a degree-1 126 in the patch's parameters. A free-standing
// shell uses the face with the given OF; answers the shell.
inline unsigned SquareSheet(Model& m, int of)
{
    unsigned const patch = m.Patch();
    int const vertices = static_cast<int>(m.VertexList({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    std::vector<std::vector<int> > edges;
    for (int k = 0; k < 4; ++k) {
        double const* a = SquareCorners[k];
        double const* b = SquareCorners[(k + 1) % 4];
        int const line = static_cast<int>(m.Line(a[0], a[1], 0, b[0], b[1], 0));
        edges.push_back({line, vertices, k + 1, vertices, (k + 1) % 4 + 1});
    }
    int const edgeList = static_cast<int>(m.EdgeList(edges));
    std::vector<Model::Use> uses;
    for (int k = 0; k < 4; ++k) {
        double const* a = SquareCorners[k];
        double const* b = SquareCorners[(k + 1) % 4];
        // Degree 1, planar, open, polynomial: knots 0 0 1 1, weights 1 1.
        int const side = static_cast<int>(
            m.Add(126, {I(1), I(1), I(1), I(0), I(1), I(0), R(0), R(0), R(1), R(1), R(1), R(1), R(a[0]), R(a[1]),
                        R(0), R(b[0]), R(b[1]), R(0), R(0), R(1), R(0), R(0), R(1)},
                  Entry{0, 1, 5}));
        uses.push_back(Model::Use{0, edgeList, k + 1, 1, {side}});
    }
    unsigned const face = m.Face(patch, {m.Loop(uses)});
    return m.Shell({{face, of}}, Entry{1, 0, 0});
}

using igesmodel::Distance;
using igesmodel::Import;
using igesmodel::P;

} // namespace brepin

#endif
