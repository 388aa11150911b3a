// Measures how well the edges, loops and plane faces of a store fit together, and prints a store
// as text. A check with a bad flag gives two answers: the returned status tells whether it could
// be carried out, the flag whether it found a misfit, so 1000 with bad set is a normal result.
// AssertIntegrity chains three such checks and turns a raised flag into a failure. The dumps
// descend from face to loop to edge use to edge and vertex, handing the face's surface down so
// that parameter-space ends can also be shown in space.
#define QX_COLLECTION_SOURCE "QxSpxCollection"
#include "QxSpxCollectionInternal.h"
#include "QxTopology.h"

#include <cstdio>
#include <iostream>

#include "QxTranslatorGeneric.h"

// Checks, queries and dumps over a store. A store read from a file may name
// elements that do not exist: such indexes give 1001, never a crash.

static bool VertexOk(QxSpxSolidComponents const& store, std::uint32_t v) { return v < store.GetNumberVertices(); }

// Whether the use's positions can be taken at all.
static bool UseOk(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use)
{
    // p_index has two meanings: a vertex number when p_is_edge is false, an edge number otherwise.
    // Each needs its own range test, and an edge must also name two existing vertices.
    if (!use->p_is_edge)
        return VertexOk(store, use->p_index);
    QxSpxSolidEdge const* edge = store.GetEdge(use->p_index);
    return edge != nullptr && VertexOk(store, edge->p_start_vertex) && VertexOk(store, edge->p_end_vertex);
}

// Gives the ends of a use in the direction the loop runs through it. A vertex use has both ends at
// the same point. No status comes back, so a caller that must refuse bad indexes tests the use
// with UseOk first, as ForUsePairs does.
void GetEdgeuseVertices(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use, point& start, point& end)
{
    if (!use->p_is_edge) {
        start = store.GetVertex(use->p_index);
        end = start;
        return;
    }
    QxSpxSolidEdge const* edge = store.GetEdge(use->p_index);
    if (edge == nullptr) {
        start = end = store.GetVertex(store.GetNumberVertices());
        return;
    }
    // A reversed use swaps the ends: an edge from vertex 3 to vertex 7 with p_sense false starts
    // at 7 and ends at 3.
    start = store.GetVertex(use->p_sense ? edge->p_start_vertex : edge->p_end_vertex);
    end = store.GetVertex(use->p_sense ? edge->p_end_vertex : edge->p_start_vertex);
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

long CheckEdgeIntegrity(QxSpxSolidComponents const& store, std::uint32_t edge, double tolerance, bool& bad)
{
    bad = false;
    QxSpxSolidEdge const* record = store.GetEdge(edge);
    if (record == nullptr || record->p_curve == nullptr)
        return QX_FAIL(1001);
    point start, end;
    // The curve's ends are taken in its own direction and matched to the start and end vertex of
    // the record; the sense of a use plays no part here.
    QX_CHECK(record->p_curve->GetEndPoints(start, end));
    if (!VertexOk(store, record->p_start_vertex) || !VertexOk(store, record->p_end_vertex))
        return QX_FAIL(1001);
    // A gap equal to the tolerance still passes. With 0.01, a start 0.01 away is accepted and one
    // 0.02 away sets bad, while the status stays 1000.
    if (Distance(start, store.GetVertex(record->p_start_vertex)) > tolerance ||
        Distance(end, store.GetVertex(record->p_end_vertex)) > tolerance)
        bad = true;
    return 1000;
}

long CheckEdgeIntegrity(QxSpxSolidComponents const& store, double tolerance, bool& bad)
{
    bad = false;
    for (std::uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
        // The single-edge check clears the flag it is given, so it gets a local one; passing bad
        // itself would let a good edge wipe out an earlier misfit.
        bool one = false;
        QX_CHECK(CheckEdgeIntegrity(store, e, tolerance, one));
        bad = bad || one;
    }
    return 1000;
}

long CheckLoopEdgeIntegrity(QxSpxSolidComponents const& store, std::uint32_t loop, double tolerance, bool& bad)
{
    bad = false;
    QxSpxSolidLoop const* record = store.GetLoop(loop);
    if (record == nullptr)
        return QX_FAIL(1001);
    for (std::uint32_t k = 0; k < record->p_edge_uses.size(); ++k) {
        QxSpxSolidEdgeUse const* use = record->p_edge_uses[k];
        if (!use->p_is_edge)
            continue;
        bool one = false;
        QX_CHECK(CheckEdgeIntegrity(store, use->p_index, tolerance, one));
        bad = bad || one;
    }
    return 1000;
}

// Runs test on every (previous use, use) pair of the loop; a loop without
// uses has no pairs.
template <class Test>
static long ForUsePairs(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop, Test test)
{
    std::uint32_t n = loop->p_edge_uses.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        // The first use is paired with the last, which closes the loop: four uses give (3,0),
        // (0,1), (1,2), (2,3). A single use is paired with itself.
        QxSpxSolidEdgeUse const* prev = loop->p_edge_uses[i == 0 ? n - 1 : i - 1];
        QxSpxSolidEdgeUse const* use = loop->p_edge_uses[i];
        if (!UseOk(store, prev) || !UseOk(store, use))
            return QX_FAIL(1001);
        point ps, pe, is, ie;
        GetEdgeuseVertices(store, prev, ps, pe);
        GetEdgeuseVertices(store, use, is, ie);
        test(ps, pe, is);
    }
    return 1000;
}

long CheckLoopForEdgeOrientation(QxSpxSolidComponents const& store, std::uint32_t loop, bool& bad)
{
    bad = false;
    QxSpxSolidLoop const* record = store.GetLoop(loop);
    if (record == nullptr)
        return QX_FAIL(1001);
    return ForUsePairs(store, record, [&bad](point const& ps, point const& pe, point const& is) {
        // The previous use is suspect when its start lies less than half as far from this use's
        // start as its end does. With the end 10 away and the start 0 away, 5 > 0 sets bad. With
        // the end in place the left side is 0 and the pair passes. A closed previous use has equal
        // distances and passes too.
        if (Distance(pe, is) / 2.0 > Distance(ps, is))
            bad = true;
    });
}

long CheckLoopIntegrity(QxSpxSolidComponents const& store, double tolerance, bool& bad)
{
    bad = false;
    for (std::uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
        // A loop of one use must end within tolerance of its own start, since it is its own
        // neighbour.
        QX_CHECK(ForUsePairs(store, store.GetLoop(l), [&bad, tolerance](point const&, point const& pe, point const& is) {
            if (Distance(pe, is) > tolerance)
                bad = true;
        }));
    }
    return 1000;
}

long CheckPlaneFaceIntegrity(QxSpxSolidComponents const& store, double tolerance, bool& bad)
{
    bad = false;
    for (std::uint32_t f = 0; f < store.GetNumberFaces(); ++f) {
        QxSpxSolidFace const* face = store.GetFace(f);
        // Faces without a surface, or with one of another minor type, are passed over and do not
        // count as misfits.
        if (face->p_surface == nullptr || face->p_surface->GetMinorType() != 1)
            continue;
        QxSpxPlane const* plane = dynamic_cast<QxSpxPlane const*>(face->p_surface);
        if (plane == nullptr)
            continue;
        // The return value and the flag are kept apart: false means the vertex index does not
        // exist and ends the check with 1001, while a vertex too far from the plane sets bad and
        // lets the walk go on.
        auto test = [&](std::uint32_t v) {
            if (!VertexOk(store, v))
                return false;
            if (plane->DistanceToPlane(store.GetVertex(v)) > tolerance)
                bad = true;
            return true;
        };
        for (std::uint32_t k = 0; k < face->p_loops.size(); ++k) {
            QxSpxSolidLoop const* loop = store.GetLoop(face->p_loops[k]);
            if (loop == nullptr)
                return QX_FAIL(1001);
            for (std::uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
                QxSpxSolidEdgeUse const* use = loop->p_edge_uses[u];
                if (!use->p_is_edge) {
                    if (!test(use->p_index))
                        return QX_FAIL(1001);
                    continue;
                }
                // An edge is judged by its two end vertices; points along its curve are not
                // measured.
                QxSpxSolidEdge const* edge = store.GetEdge(use->p_index);
                if (edge == nullptr || !test(edge->p_start_vertex) || !test(edge->p_end_vertex))
                    return QX_FAIL(1001);
            }
        }
    }
    return 1000;
}

long AssertIntegrity(QxSpxSolidComponents const& store, double tolerance)
{
    // One flag serves all three checks, since each clears it on entry. The first misfit ends the
    // run, so the plane test is reached just when edges and loops are within tolerance.
    bool bad = false;
    QX_CHECK(CheckEdgeIntegrity(store, tolerance, bad));
    if (bad)
        return QX_ASSERT_FAIL();
    QX_CHECK(CheckLoopIntegrity(store, tolerance, bad));
    if (bad)
        return QX_ASSERT_FAIL();
    QX_CHECK(CheckPlaneFaceIntegrity(store, tolerance, bad));
    if (bad)
        return QX_ASSERT_FAIL();
    return 1000;
}

// Stops at the first face whose surface is infinite. A store without faces gives false.
bool CheckForInfiniteFace(QxSpxSolidComponents const& store)
{
    for (std::uint32_t f = 0; f < store.GetNumberFaces(); ++f) {
        QxSpxSolidFace const* face = store.GetFace(f);
        if (face->p_surface != nullptr && face->p_surface->IsInfinite())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Dumps
// ---------------------------------------------------------------------------

static void PutPoint(point const& p) { std::cout << " (" << p.x << ", " << p.y << ", " << p.z << ")"; }

long DumpVertex(QxSpxSolidComponents const& store, std::uint32_t vertex, unsigned depth)
{
    point p = store.GetVertex(vertex);
    for (unsigned k = 0; k < depth; ++k)
        std::cout << "    ";
    std::cout << "Vertex " << vertex << " (" << p.x << ", " << p.y << ", " << p.z << ")" << std::endl;
    return 1000;
}

long DumpEdge(QxSpxSolidComponents const& store, std::uint32_t edge)
{
    QxSpxSolidEdge const* record = store.GetEdge(edge);
    if (record == nullptr || record->p_curve == nullptr)
        return QX_FAIL(1001);
    // Type and end points are fetched before the first output, so an edge whose curve cannot give
    // them prints nothing.
    QxStdString type;
    QX_CHECK(record->p_curve->GetTypeString(type));
    point start, end;
    QX_CHECK(record->p_curve->GetEndPoints(start, end));
    std::cout << "        Edge " << edge << " (" << type.c_str() << ")" << std::endl;
    std::cout << "             ";
    PutPoint(start);
    std::cout << "==>";
    PutPoint(end);
    std::cout << std::endl;
    // The stored vertices follow the curve's own end points, so a gap between curve and vertex can
    // be read off the dump. They come in the edge's direction, whatever the sense of the use.
    DumpVertex(store, record->p_start_vertex, 3);
    DumpVertex(store, record->p_end_vertex, 3);
    return 1000;
}

long DumpEdgeuse(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use, QxSpxSurface const* surface)
{
    std::cout << (use->p_sense ? "        Edgeuse orientation forward" : "        Edgeuse orientation reversed")
              << std::endl;
    if (use->p_is_edge) {
        QX_CHECK(DumpEdge(store, use->p_index));
    } else {
        DumpVertex(store, use->p_index, 2);
    }
    for (std::uint32_t k = 0; k < use->p_parameter_curves.size(); ++k) {
        QxSpxCurve const* curve = use->p_parameter_curves[k];
        QxStdString type;
        QX_CHECK(curve->GetTypeString(type));
        point s, e;
        QX_CHECK(curve->GetEndPoints(s, e));
        std::cout << "            UV " << k << " is " << type.c_str() << std::endl;
        std::cout << "              " << " (" << s.x << ", " << s.y << ")" << "==> (" << e.x << ", " << e.y << ")"
                  << std::endl;
        // Taking the ends through the surface gives points in space that can be compared with the
        // edge's points printed above. Without a surface that can be evaluated, the u and v values
        // stand alone.
        if (surface != nullptr && surface->CanEvaluate()) {
            point a, b;
            QX_CHECK(surface->Evaluate(s.x, s.y, a));
            QX_CHECK(surface->Evaluate(e.x, e.y, b));
            std::cout << "                ";
            PutPoint(a);
            std::cout << " ==>";
            PutPoint(b);
            std::cout << std::endl;
        }
    }
    return 1000;
}

long DumpLoop(QxSpxSolidComponents const& store, std::uint32_t loop, QxSpxSurface const* surface)
{
    QxSpxSolidLoop const* record = store.GetLoop(loop);
    if (record == nullptr)
        return QX_FAIL(1001);
    std::cout << "    Loop" << std::endl;
    for (std::uint32_t k = 0; k < record->p_edge_uses.size(); ++k)
        QX_CHECK(DumpEdgeuse(store, record->p_edge_uses[k], surface));
    return 1000;
}

long DumpFace(QxSpxSolidComponents const& store, std::uint32_t face)
{
    QxSpxSolidFace const* record = store.GetFace(face);
    if (record == nullptr || record->p_surface == nullptr)
        return QX_FAIL(1001);
    std::cout << "Face #" << face;
    for (QxSpxAttribute const* a = record->p_attributes.get(); a != nullptr; a = a->GetNextAttribute()) {
        QxSpxNameProperty const* name = a->GetType() == 2 ? dynamic_cast<QxSpxNameProperty const*>(a) : nullptr;
        if (name != nullptr)
            std::cout << " (" << name->GetName().c_str() << ")";
    }
    std::cout << std::endl;
    std::cout << "    face tolerance = " << record->p_tolerance << std::endl;
    if (record->p_first_loop_outer)
        std::cout << "    first loop is outer loop" << std::endl;
    // Flushing std::cout before the call and stdout after it keeps the text in order if
    // DumpSurface writes through stdio.
    std::cout.flush();
    DumpSurface(record->p_surface);
    std::fflush(stdout);
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k)
        QX_CHECK(DumpLoop(store, record->p_loops[k], record->p_surface));
    return 1000;
}

long DumpFaces(QxSpxSolidComponents const& store)
{
    for (std::uint32_t f = 0; f < store.GetNumberFaces(); ++f)
        QX_CHECK(DumpFace(store, f));
    return 1000;
}

long DumpUVLoop(QxSpxSolidComponents const& store, std::uint32_t face)
{
    QxSpxSolidFace const* record = store.GetFace(face);
    if (record == nullptr || record->p_surface == nullptr)
        return QX_FAIL(1001);
    double ua, ub, va, vb;
    QX_CHECK(record->p_surface->GetParameterRange(ua, ub, va, vb));
    std::fflush(stdout);
    std::cout.flush();
    std::printf("UV Loop\n");
    std::printf("%g %g\n", ua, ub);
    std::printf("%g %g\n", va, vb);
    int counter = 0;
    for (std::uint32_t k = 0; k < record->p_loops.size(); ++k) {
        QxSpxSolidLoop const* loop = store.GetLoop(record->p_loops[k]);
        if (loop == nullptr)
            return QX_FAIL(1001);
        for (std::uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) {
            QxSpxSolidEdgeUse const* use = loop->p_edge_uses[u];
            QxStdVector<point> points;
            for (std::uint32_t c = 0; c < use->p_parameter_curves.size(); ++c) {
                QxSpxCurve const* curve = use->p_parameter_curves[c];
                double t0, t1;
                QX_CHECK(curve->GetParameterRange(t0, t1));
                // Eleven points per curve, both ends included: a range from 0 to 2 gives 0, 0.2
                // and so on up to 2.
                for (int l = 0; l <= 10; ++l) {
                    point p;
                    QX_CHECK(curve->Evaluate(t0 + (t1 - t0) * l / 10.0, p));
                    points.push_back(p);
                    QX_CHECK(QxFOIsOkay(points));
                }
            }
            unsigned int red = 0, green = 0, blue = 0;
            GetIntColor(counter++, red, green, blue);
            std::printf("Color: %d %d %d\n", static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));
            std::printf("Rectangle\n");
            std::uint32_t half = points.size() / 2;
            bool triangle = false;
            // The first part is listed under Rectangle, the rest under Triangle, so the direction
            // of the use can be seen. One curve gives 11 points and half = 5: points 0 to 5 come
            // first, then 6 to 10. A use without parameter curves leaves the Rectangle heading
            // with no points.
            for (std::uint32_t m = 0; m < points.size(); ++m) {
                if (!triangle && m > half) {
                    std::printf("Triangle\n");
                    triangle = true;
                }
                std::printf("%g %g\n", points[m].x, points[m].y);
            }
        }
    }
    std::fflush(stdout);
    return 1000;
}
