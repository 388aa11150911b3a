// The sewing engine. Two passes: first vertices closer than the tolerance
// become one, nearest pairs first, so that edges meant to meet end at the same
// vertices; then lamina edges between the same two vertices whose curves run
// within the tolerance of each other are glued pairwise.

#include "GkSew.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkObjDelete.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkSew", line, (unsigned short const*)0);
    return status;
}
#define GKSEW_FAIL(status) return my_report((status), __LINE__)

// Where along both edges the curves are compared.
double const kEdgeSamples[3] = {0.25, 0.5, 0.75};

unsigned long const kTreeEntriesPerBlock = 64;
unsigned long const kTreeNodesPerBlock = 16;

// Puts the B-rep's editing switch back however the sewing ends.
class EditSwitch {
public:
    explicit EditSwitch(GkBrep* brep) : m_pBrep(brep), m_bWas(brep->GetEditInProgress())
    {
        brep->SetEditInProgress(1);
    }
    ~EditSwitch() { m_pBrep->SetEditInProgress(m_bWas); }

private:
    EditSwitch(EditSwitch const&) = delete;
    EditSwitch& operator=(EditSwitch const&) = delete;
    GkBrep* m_pBrep;
    int m_bWas;
};

struct VertexPair {
    double distance;
    std::size_t first;
    std::size_t second;
};

// The edge joining the two vertices, if any.
GkEdge* my_joining_edge(GkContext const& context, GkVertex* a, GkVertex* b)
{
    GkTA<GkVertexuse*> uses(context);
    a->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        if (!uses[i]->IsEdgeVertexuse())
            continue;
        GkEdgeuse* eu = uses[i]->GetEdgeuse();
        GkEdge* edge = eu ? eu->GetEdge() : nullptr;
        if (edge && edge->GetOtherVertex(a) == b)
            return edge;
    }
    return nullptr;
}

GkShell* my_shell_of(GkVertex const* vertex)
{
    GkVertexuse* use = vertex->GetPrimaryVertexuse();
    return use ? use->GetShell() : nullptr;
}

// The faceuses of a vertex's shell, counted once per shell and carried over
// when shells merge.
class ShellSizes {
public:
    explicit ShellSizes(GkContext const& context) : m_rContext(context) {}

    unsigned long Of(GkShell* shell)
    {
        if (!shell)
            return 0;
        auto found = m_Sizes.find(shell);
        if (found != m_Sizes.end())
            return found->second;
        GkTA<GkFaceuse*> faceuses(m_rContext);
        shell->GetFaceuses(faceuses);
        unsigned long const size = faceuses.GetSize();
        m_Sizes[shell] = size;
        return size;
    }

    void Merged(GkShell* kept, GkShell* gone)
    {
        if (!kept || !gone || kept == gone)
            return;
        unsigned long const sum = Of(kept) + Of(gone);
        m_Sizes.erase(gone);
        m_Sizes[kept] = sum;
    }

private:
    GkContext const& m_rContext;
    std::unordered_map<GkShell*, unsigned long> m_Sizes;
};

// The largest distance of the two curves at the sample points; the second
// runs along the first (orientation 1) or against it (2).
long my_edge_distance(GkEdge const* edge, GkEdge const* other, GkOrTy orientation, double& distance)
{
    GkCurve const* curve = edge->GetCurve();
    GkCurve const* otherCurve = other->GetCurve();
    if (!curve || !otherCurve)
        return 1006;
    GkExtent1d const interval = edge->GetInterval();
    GkExtent1d const otherInterval = other->GetInterval();
    distance = 0.0;
    for (double s : kEdgeSamples) {
        GkVector3d p;
        GkVector3d q;
        long status = curve->EvaluatePoint(interval.Evaluate(s), p);
        if (status == 1000)
            status = otherCurve->EvaluatePoint(otherInterval.Evaluate(orientation == 1 ? s : 1.0 - s), q);
        if (status != 1000)
            return status;
        double const d = (p - q).Length();
        if (!(d <= distance))
            distance = d; // a NaN sticks and fails the comparison with the tolerance
    }
    return 1000;
}

} // namespace

GkSewCallBack::GkSewCallBack() {}

GkSewCallBack::~GkSewCallBack() {}

GkSew::GkSew(GkSewCallBack& callBack, double tolerance, int sortRadially, int second)
    : m_rCallBack(callBack), m_dTolerance(tolerance), m_bSortRadially(sortRadially), m_bSecond(second),
      m_bContinueOnFailure(0)
{
}

GkSew::~GkSew() {}

long GkSew::DoSewing(GkBrep* brep, GkTA<GkVertex*> const* vertices, GkTA<GkEdge*> const* edges,
                     unsigned long& gluedEdges, unsigned long& laminaEdges, double& vertexGap, double& edgeGap)
{
    gluedEdges = 0;
    laminaEdges = 0;
    vertexGap = 0.0;
    edgeGap = 0.0;
    if (!brep || !brep->GetContext())
        GKSEW_FAIL(1007);
    double const tolerance = m_dTolerance;
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance))
        GKSEW_FAIL(1007);
    for (unsigned long i = 0; vertices && i < vertices->GetSize(); ++i)
        if (!(*vertices)[i])
            GKSEW_FAIL(1007);
    for (unsigned long i = 0; edges && i < edges->GetSize(); ++i)
        if (!(*edges)[i])
            GKSEW_FAIL(1007);
    GkContext const& context = *brep->GetContext();
    EditSwitch editing(brep);
    int const whole = !vertices && !edges;

    // ---- vertices ---------------------------------------------------------------
    GkTA<GkVertex*> vertexList(context);
    if (whole) {
        brep->GetVertices(vertexList);
    } else if (vertices) {
        // A vertex named twice is sewn once.
        std::unordered_set<GkVertex*> seen;
        for (unsigned long i = 0; i < vertices->GetSize(); ++i)
            if (seen.insert((*vertices)[i]).second)
                vertexList.Add((*vertices)[i]);
    }
    std::size_t const vertexCount = vertexList.GetSize();
    std::unordered_set<GkEdge*> squeezed;
    if (vertexCount > 1) {
        std::unordered_map<GkObject const*, std::size_t> indexOf;
        GkExtent3d all(vertexList[0]->GetPoint());
        for (std::size_t i = 0; i < vertexCount; ++i) {
            GkExtent3d const box(vertexList[i]->GetPoint());
            all.Union(box, all);
            indexOf[vertexList[i]] = i;
        }
        all.ExpandAbsolute(tolerance);
        GkTree* tree = new (context) GkTree(all, kTreeEntriesPerBlock, kTreeNodesPerBlock);
        GkObjDelete treeGuard;
        treeGuard.SetObj(tree);
        if (!tree || !tree->GetTopNode())
            GKSEW_FAIL(1002);
        for (std::size_t i = 0; i < vertexCount; ++i) {
            GkExtent3d box(vertexList[i]->GetPoint());
            box.ExpandAbsolute(tolerance);
            long const status = tree->AddToSpatialTree(box, vertexList[i], 0);
            if (status != 1000)
                GKSEW_FAIL(status);
        }
        std::vector<VertexPair> pairs;
        GkTA<GkObject*> near(context);
        for (std::size_t i = 0; i < vertexCount; ++i) {
            GkExtent3d box(vertexList[i]->GetPoint());
            box.ExpandAbsolute(tolerance);
            near.ReSet();
            long const status = tree->GetObjectsInBox(box, near);
            if (status != 1000)
                GKSEW_FAIL(status);
            for (unsigned long k = 0; k < near.GetSize(); ++k) {
                auto found = indexOf.find(near[k]);
                if (found == indexOf.end() || found->second <= i)
                    continue;
                double const d = (vertexList[i]->GetPoint() - vertexList[found->second]->GetPoint()).Length();
                if (d < tolerance)
                    pairs.push_back({d, i, found->second});
            }
        }
        std::sort(pairs.begin(), pairs.end(), [](VertexPair const& a, VertexPair const& b) {
            if (a.distance != b.distance)
                return a.distance < b.distance;
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });

        // Each vertex stands for the vertex it was glued into (the kept point never moves).
        std::vector<std::size_t> into(vertexCount);
        for (std::size_t i = 0; i < vertexCount; ++i)
            into[i] = i;
        auto find = [&into](std::size_t i) {
            while (into[i] != i) {
                into[i] = into[into[i]];
                i = into[i];
            }
            return i;
        };
        // The B-rep's wire edges, gathered once: a shell merge then looks at
        // these for the wires it must carry over, not at every edge of the B-rep.
        GkTA<GkEdge*> wires(context);
        {
            GkTA<GkEdge*> all(context);
            brep->GetEdges(all);
            for (unsigned long i = 0; i < all.GetSize(); ++i)
                if (all[i]->IsWire())
                    wires.Add(all[i]);
        }
        // Once shells have merged, the shells the vertices came in still decide.
        ShellSizes sizes(context);
        std::vector<unsigned long> firstSize(vertexCount);
        for (std::size_t i = 0; i < vertexCount; ++i)
            firstSize[i] = sizes.Of(my_shell_of(vertexList[i]));
        for (VertexPair const& pair : pairs) {
            std::size_t a = find(pair.first);
            std::size_t b = find(pair.second);
            if (a == b)
                continue;
            GkVertex* keep = vertexList[a];
            GkVertex* gone = vertexList[b];
            double const d = (keep->GetPoint() - gone->GetPoint()).Length();
            if (!(d < tolerance))
                continue;
            GkShell* keepShell = my_shell_of(keep);
            GkShell* goneShell = my_shell_of(gone);
            unsigned long const keepSize = sizes.Of(keepShell);
            unsigned long const goneSize = sizes.Of(goneShell);
            if (goneSize > keepSize || (goneSize == keepSize && firstSize[b] > firstSize[a])) {
                std::swap(a, b);
                std::swap(keep, gone);
                std::swap(keepShell, goneShell);
            }
            long status = 1000;
            if (GkEdge* joining = my_joining_edge(context, keep, gone)) {
                // The squeeze keeps the point but not the gap: the kept vertex
                // must reach the ends that ran to the other one, as in a gluing.
                double const reach = gone->GetTolerance() + d;
                status = brep->SqueezeEdge(joining, keep);
                if (status == 1000) {
                    for (unsigned long k = 0; k < wires.GetSize(); ++k)
                        if (wires[k] == joining) {
                            wires.RemoveAt(k, 1);
                            break;
                        }
                    squeezed.insert(joining);
                    status = keep->SetTolerance(reach, 1);
                }
            } else {
                status = brep->GlueVertices(keep, gone, &wires);
            }
            if (status != 1000) {
                if (!m_bContinueOnFailure)
                    GKSEW_FAIL(status);
                continue;
            }
            into[b] = a;
            sizes.Merged(keepShell, goneShell);
            vertexGap = std::fmax(vertexGap, d);
        }
    }

    // ---- edges ------------------------------------------------------------------
    GkTA<GkEdge*> edgeList(context);
    if (whole)
        brep->GetEdges(edgeList);
    else if (edges)
        for (unsigned long i = 0; i < edges->GetSize(); ++i)
            if (squeezed.insert((*edges)[i]).second) // squeezed ones and repeats are left out
                edgeList.Add((*edges)[i]);
    std::size_t const edgeCount = edgeList.GetSize();
    // Lamina edges by their (unordered) pair of end vertices, in list order.
    struct PairHash {
        std::size_t operator()(std::pair<GkVertex*, GkVertex*> const& p) const
        {
            return std::hash<GkVertex*>()(p.first) ^ (std::hash<GkVertex*>()(p.second) * 31u);
        }
    };
    std::unordered_map<std::pair<GkVertex*, GkVertex*>, std::vector<std::size_t>, PairHash> byEnds;
    std::vector<std::pair<GkVertex*, GkVertex*>> endsOf(edgeCount);
    for (std::size_t i = 0; i < edgeCount; ++i) {
        GkEdge* edge = edgeList[i];
        if (!edge->IsLamina() || !edge->GetCurve())
            continue;
        GkVertex* start = edge->GetStartVertex();
        GkVertex* end = start ? edge->GetOtherVertex(start) : nullptr;
        if (!start || !end)
            continue;
        endsOf[i] = start < end ? std::make_pair(start, end) : std::make_pair(end, start);
        byEnds[endsOf[i]].push_back(i);
    }
    std::vector<char> done(edgeCount, 0);
    for (std::size_t i = 0; i < edgeCount; ++i) {
        if (done[i] || !endsOf[i].first)
            continue;
        GkEdge* edge = edgeList[i];
        GkVertex* start = edge->GetStartVertex();
        int const closed = edge->IsClosed();
        for (std::size_t j : byEnds[endsOf[i]]) {
            if (j <= i || done[j])
                continue;
            GkEdge* other = edgeList[j];
            GkOrTy orientation = other->GetStartVertex() == start ? 1 : 2;
            double distance = 0.0;
            long status = my_edge_distance(edge, other, orientation, distance);
            if (status == 1000 && closed) {
                // Both ends at one vertex: the closer of the two directions.
                double reversed = 0.0;
                status = my_edge_distance(edge, other, 2, reversed);
                orientation = 1;
                if (status == 1000 && reversed < distance) {
                    orientation = 2;
                    distance = reversed;
                }
            }
            if (status != 1000) {
                if (!m_bContinueOnFailure)
                    GKSEW_FAIL(status);
                continue;
            }
            if (!(distance <= tolerance))
                continue;
            status = brep->GlueEdgesGeneral(edge, orientation, distance, m_bSortRadially, other);
            // A failed gluing may have moved some uses already: neither edge is
            // offered again, and the absorbed one is not looked at any more.
            done[i] = 1;
            done[j] = 1;
            if (status != 1000) {
                if (!m_bContinueOnFailure)
                    GKSEW_FAIL(status);
                break;
            }
            ++gluedEdges;
            edgeGap = std::fmax(edgeGap, distance);
            break;
        }
    }
    // Absorbed edges are gone (a failed gluing may or may not have absorbed
    // its edge): only edges still in the B-rep are counted.
    GkTA<GkEdge*> live(context);
    brep->GetEdges(live);
    std::unordered_set<GkEdge*> alive;
    for (unsigned long i = 0; i < live.GetSize(); ++i)
        alive.insert(live[i]);
    for (std::size_t i = 0; i < edgeCount; ++i)
        if (alive.count(edgeList[i]) && edgeList[i]->IsLamina())
            ++laminaEdges;
    (void)m_rCallBack;
    (void)m_bSecond;
    return 1000;
}
