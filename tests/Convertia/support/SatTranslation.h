#ifndef SATTRANSLATION_H
#define SATTRANSLATION_H

// Neutral objects written as SAT text in memory and SAT text read back into
// neutral objects, for the tests of the SAT translation.

#include "QxSpxSat.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"
#include "support/NeutralTestSupport.h"
#include "support/TopologyTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sattr {

using neutral_test::P;
using topology_support::Indices;
using topology_support::NewInfinitePlane;
using topology_support::Uses;

// What a read delivered, deleted with the holder. The workspace outlives the
// objects, which may keep records on it.
struct Delivered {
    QxSpxStack workspace;
    double tolerance = 0.0;
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> trimmed;
    QxStdVector<QxSpxBrep*> breps;
    ~Delivered()
    {
        QxFOIsOkay(points), QxFOIsOkay(curves), QxFOIsOkay(surfaces), QxFOIsOkay(trimmed), QxFOIsOkay(breps);
        for (auto* p : points)
            delete p;
        for (auto* c : curves)
            delete c;
        for (auto* s : surfaces)
            delete s;
        for (auto* t : trimmed)
            delete t;
        for (auto* b : breps)
            delete b;
    }
};

// Reads SAT text into neutral objects through the read proper: B-reps into
// their own list. The image, when given, keeps the records.
inline long ReadSat(std::string const& text, Delivered& out, QxAbstractMessageLogger& logger,
                    QxSatFile* image = nullptr)
{
    qxtest::MemoryInput source(text);
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&source);
    QxSpxSimpleImporter importer(&out.tolerance, out.points, out.curves, out.surfaces, out.trimmed, out.breps);
    return QxSpxSatRead(QxStdString("memory.sat"), image, out.workspace(), importer, logger, options, nullptr);
}

// Writes the objects as SAT text through the vector entry point; the log
// file lands in the current directory.
inline long WriteSat(std::vector<QxSpxBrep*> const& breps, std::vector<QxSpxCurve*> const& curves,
                     std::vector<QxSpxSurface*> const& surfaces, std::string& text, int version = 0,
                     QxProgressTrackerInterface* tracker = nullptr)
{
    qxtest::TextSink sink;
    QxExportOptions options;
    options.outputSink = static_cast<QxLowLevelAsciiOutput*>(&sink);
    if (version)
        options.satVersion = version;
    QxStdVector<QxSpxPoint*> p;
    QxStdVector<QxSpxCurve*> c;
    QxStdVector<QxSpxSurface*> s;
    QxStdVector<QxSpxTrimmedSurface*> t;
    QxStdVector<QxSpxBrep*> b;
    for (auto* x : curves)
        c.push_back(x);
    for (auto* x : surfaces)
        s.push_back(x);
    for (auto* x : breps)
        b.push_back(x);
    QxFOIsOkay(c), QxFOIsOkay(s), QxFOIsOkay(b), QxFOIsOkay(p), QxFOIsOkay(t);
    long status = QxSpxSatWrite("memory.sat", 1e-6, options, p, c, s, t, b, tracker);
    text = sink.text;
    return status;
}

// One planar face of the polygon's corners with a parameter-space line on
// every edge use, running the use's way.
inline void AddPlanarFaceWithLines(QxSpxSolidComponents& store, std::vector<std::uint32_t> const& corners,
                                   point const& origin, point const& normal)
{
    QxSpxPlane* plane = NewInfinitePlane(origin, normal);
    std::uint32_t loop = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        std::uint32_t const a = corners[k], b = corners[(k + 1) % corners.size()];
        std::uint32_t edge = 0;
        bool forward = false;
        ASSERT_EQ(1000, store.FindOrAddStraightEdge(a, b, 0.001, edge, forward));
        double ua, va, wa, ub, vb, wb;
        ASSERT_EQ(1000, plane->GetSystem().GlobalToLocal(store.GetVertex(a), ua, va, wa));
        ASSERT_EQ(1000, plane->GetSystem().GlobalToLocal(store.GetVertex(b), ub, vb, wb));
        QxStdVector<QxSpxCurve*> lines;
        lines.push_back(new QxSpxStraight(P(ua, va, 0), P(ub, vb, 0)));
        ASSERT_EQ(1000, QxFOIsOkay(lines));
        ASSERT_EQ(1000, store.AddLoopEdge(loop, true, edge, forward, lines, true));
    }
    std::uint32_t face = 0;
    ASSERT_EQ(1000, store.AddNewFace(plane, true, true, Indices({loop}), 0.001, face));
}

// The six faces of the cube [o, o + size]^3 added to the store, with its
// eight vertices, as the kernel hands a B-rep over: parameter-space curves on
// every edge use.
inline void AddCubeFaces(QxSpxSolidComponents& store, double size, double o = 0.0)
{
    std::uint32_t const first = store.GetNumberVertices();
    for (int k = 0; k < 8; ++k) {
        std::uint32_t index = 0;
        EXPECT_EQ(1000, store.AddVertex(P(o + size * (k & 1), o + size * ((k >> 1) & 1), o + size * ((k >> 2) & 1)),
                                        index));
    }
    double const far = o + size;
    struct Side {
        std::vector<std::uint32_t> corners;
        point origin, normal;
    } sides[6] = {
        {{0, 2, 3, 1}, P(o, o, o), P(0, 0, -1)},    {{4, 5, 7, 6}, P(o, o, far), P(0, 0, 1)},
        {{0, 1, 5, 4}, P(o, o, o), P(0, -1, 0)},    {{2, 6, 7, 3}, P(o, far, o), P(0, 1, 0)},
        {{0, 4, 6, 2}, P(o, o, o), P(-1, 0, 0)},    {{1, 3, 7, 5}, P(far, o, o), P(1, 0, 0)},
    };
    for (Side& s : sides) {
        for (std::uint32_t& c : s.corners)
            c += first;
        AddPlanarFaceWithLines(store, s.corners, s.origin, s.normal);
    }
}

// The closed cube [0, size]^3: six planar faces, twelve edges, eight vertices.
inline QxSpxBrep* NewCube(double size)
{
    QxSpxSolidComponents store;
    AddCubeFaces(store, size);
    QxSpxShell shell(store);
    EXPECT_EQ(1000, shell.SetFaces(Uses({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}})));
    QxSpxBrep* brep = new QxSpxBrep(store);
    EXPECT_EQ(1000, brep->Create(&shell, true, true));
    return brep;
}

// The store counts of a delivered B-rep: faces, edges, vertices.
inline std::vector<unsigned int> Counts(QxSpxBrep const* brep)
{
    QxSpxSolidComponents const& store = brep->GetComponents();
    return {store.GetNumberFaces(), store.GetNumberEdges(), store.GetNumberVertices()};
}

// The greatest distance between the two surfaces over a 5 x 5 grid of the
// first one's parameter range.
inline double GridDistance(QxSpxSurface const* a, QxSpxSurface const* b)
{
    double u0, u1, v0, v1;
    EXPECT_EQ(1000, a->GetParameterRange(u0, u1, v0, v1));
    double worst = 0.0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            double const u = u0 + (u1 - u0) * i / 4.0, v = v0 + (v1 - v0) * j / 4.0;
            point p, q;
            EXPECT_EQ(1000, a->Evaluate(u, v, p));
            EXPECT_EQ(1000, b->Evaluate(u, v, q));
            worst = std::max(worst, Distance(p, q));
        }
    return worst;
}

} // namespace sattr

#endif
