// The edgeuse frame (point, tangent, faceuse normal, in-face binormal) and the
// step-off into the face.

#include "GkEdgeuse.h"
#include "GkEdgeuseFrameInternal.h"

#include "GkBSplineCurve.h"
#include "GkCrvOnSurf.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkCylinder.h"
#include "GkCylinderFeetInternal.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkExtentNd.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkMatrix.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTArray.h"
#include "gkos_errorInternal.h"

// Reports name the family, whichever of its files they come from.
#define GK_EU_REPORT(code) gkos_ErrorMessage((long)(code), "GkEdgeuse", __LINE__, (unsigned short const*)0)
#define GK_EU_ASSERT(cond)                                                                                     \
    do {                                                                                                       \
        if (!(cond))                                                                                           \
            gkos_ErrorMessage(1005L, "GkEdgeuse", __LINE__, reinterpret_cast<unsigned short const*>("GK_ASSERT")); \
    } while (0)

#include <cstring>
#include <vector>

namespace {

// A solve kept by a gkeu_SurfaceFootScope: its inputs, bit for bit, and the
// solutions' parameters (all that is read of them here).
struct my_kept_foot {
    const GkSurface* surface;
    double key[7]; // domain (4), point (3)
    double tolerance;
    unsigned long count;
    GkSolution solutions[3];
};

// The kept solves of the outermost live scope (null when none lives); the
// storage stays with the thread so that a scope costs no allocation.
thread_local std::vector<my_kept_foot> my_feet_storage;
thread_local std::vector<my_kept_foot>* my_feet = nullptr;

bool my_same_foot(const my_kept_foot& kept, const GkSurface* surface, const double* key, double tolerance)
{
    return kept.surface == surface && std::memcmp(kept.key, key, sizeof kept.key) == 0 &&
           std::memcmp(&kept.tolerance, &tolerance, sizeof tolerance) == 0;
}


const double kZeroSquared = 1e-24;

// Deletes what the pointer holds when the scope ends, on every path.
template <class T> class my_DeleteGuard {
public:
    explicit my_DeleteGuard(T*& object) : m_rObject(object) {}
    ~my_DeleteGuard()
    {
        delete m_rObject;
        m_rObject = nullptr;
    }
    my_DeleteGuard(const my_DeleteGuard&) = delete;
    my_DeleteGuard& operator=(const my_DeleteGuard&) = delete;

private:
    T*& m_rObject;
};

int my_is_zero(const GkVector3d& v) { return v.LengthSquared() < kZeroSquared ? 1 : 0; }

// The cache the point solves run through: the face's trimmed-surface cache
// when one exists, else the surface's own.
GkSurfaceCache* my_surface_cache(const GkSurface* surface)
{
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    if (cache && !cache->IsKindOf(15100))
        return nullptr;
    return static_cast<GkSurfaceCache*>(cache);
}

// The curve's tangent at t with the use's sign.
long my_tangent(const GkCurve& curve, double t, int side, GkOrTy orientation, GkVector3d* point, GkVector3d& tangent)
{
    GkVector3d values[2];
    long status = curve.Evaluate(t, 1, side, values);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    if (point)
        *point = values[0];
    tangent = orientation == 2 ? -1.0 * values[1] : values[1];
    return 1000;
}

// The unit normal as seen from the faceuse.
long my_normal(const GkSurface& surface, const GkVector2d& uv, int side, int flip, GkVector3d& normal)
{
    long status = surface.EvaluateNormal(uv, side, side, normal);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    if (flip)
        normal = -1.0 * normal;
    return 1000;
}

// The edge's point and its curve's derivative at t, as the curve runs; a
// vanishing derivative is borrowed from nearby, alternating sides, the point
// staying at t. The same for every use of the edge.
long my_edge_tangent(const GkEdgeuse& use, double t, GkVector3d& P, GkVector3d& T, int* borrowed = nullptr)
{
    GkEdge* edge = use.GetEdge();
    const GkCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const GkExtent1d interval = edge->GetInterval();
    const double tMin = interval.GetMin();
    const double tMax = interval.GetMax();

    long status = my_tangent(*curve, t, 1, 1, &P, T);
    if (status != 1000)
        return status;

    if (borrowed)
        *borrowed = my_is_zero(T);
    for (int i = 1; i <= 10 && my_is_zero(T); ++i) {
        const double delta = i * 1e-6;
        const int roomBelow = t > tMin + delta;
        const int roomAbove = t < tMax - delta;
        double stepped;
        if (i % 2) {
            if (roomBelow)
                stepped = t - delta;
            else if (roomAbove)
                stepped = t + delta;
            else {
                GK_EU_REPORT(1001);
                return 1001;
            }
        } else {
            if (roomAbove)
                stepped = t + delta;
            else if (roomBelow)
                stepped = t - delta;
            else {
                GK_EU_REPORT(1001);
                return 1001;
            }
        }
        status = my_tangent(*curve, stepped, 1, 1, nullptr, T);
        if (status != 1000)
            return status;
    }
    return 1000;
}

// The frame of a loop edgeuse from its edge's point P and derivative T at t
// (my_edge_tangent's).
long my_binormal_from(const GkEdgeuse& use, double t, int noTrimCurves, const GkVector2d* seed, GkVector3d P,
                      GkVector3d T, GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal,
                      GkVector2d* uv)
{
    GkOrTy const orientation = use.GetOrientation();
    GkEdge* edge = use.GetEdge();
    const GkCurve* curve = edge->GetCurve();
    const GkExtent1d interval = edge->GetInterval();
    const double tMin = interval.GetMin();
    const double tMax = interval.GetMax();
    long status = 1000;
    if (orientation == 2)
        T = -1.0 * T;

    GkFace* face = use.GetFace();
    GkFaceuse* faceuse = use.GetFaceuse();
    GK_EU_ASSERT(face != nullptr);
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!face || !faceuse || !surface) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const int flip = faceuse->GetOrientation() == 2 ? 1 : 0;
    const GkExtent2d domain = face->GetUVDomain();

    GkVector2d UV;
    GkBSplineCurve* temporary = nullptr;
    my_DeleteGuard<GkBSplineCurve> temporaryGuard(temporary);
    GkBSplineCurve* trim = noTrimCurves ? nullptr : use.GetUVTrimCurve();
    // A plane's normal is the same at every point of it: unless the caller
    // asks where the edge lies on it, the trim curve need not be read.
    int const flat = surface->IsKindOf(GK_TYPE_PLANE) && !uv;
    if (trim) {
        t = trim->GetNaturalInterval().ClampValue(t);
        if (!flat || !trim->GetQdNurbPointer()) {
            GkVector3d q;
            status = trim->EvaluatePoint(t, q);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            UV = domain.ClampPoint2d(GkVector2d(q.x, q.y));
        }
    } else {
        double tolerance = edge->GetTolerance();
        GkSolution records[3];
        GkSolutionArray solutions(3, records);
        // Stepping along the edge from a point already placed: the foot from
        // there is the one the whole-surface solve would give, at a fraction
        // of its cost; a foot off the surface goes the long way.
        int seeded = 0;
        if (seed) {
            int found = 0;
            GkSolution foot;
            status = surface->LocalPointSolve(domain, 0, P, domain.ClampPoint2d(*seed), found, foot);
            if (status == 1000 && found && foot.m_sStart.m_dValue <= tolerance) {
                UV = GkVector2d(foot.m_sStart.m_dParameters[0], foot.m_sStart.m_dParameters[1]);
                seeded = 1;
            }
        }
        // A cylinder's foot is closed form: the whole-surface solve would
        // build the cylinder's tree for it. A point on a whole turn's seam
        // has two, and goes the long way to choose its side.
        if (!seeded && surface->IsKindOf(15013)) {
            unsigned long count = 0;
            GkVector2d feet[2];
            if (gkcyl_PointFeet(*static_cast<const GkCylinder*>(surface), domain, P, tolerance, count, feet) ==
                    1000 &&
                count == 1) {
                UV = feet[0];
                seeded = 1;
            }
        }
        if (!seeded) {
            // As for a trim curve: a cache already there is switched to the
            // untrimmed surface; a surface without one makes it, in that
            // state, only when its solve needs the tree.
            GkSurfaceCache* cache = nullptr;
            if (GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface) ||
                GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, surface)) {
                cache = my_surface_cache(surface);
                if (!cache) {
                    GK_EU_REPORT(1006);
                    return 1006;
                }
            }
            int unusedTrims = 0, unusedBoundaries = 1;
            GkCacheCheckOutIn held(cache);
            GkTemporaryChangeValue<int> noTrims(cache ? cache->m_bTrimsImplanted : unusedTrims, 0);
            GkTemporaryChangeValue<int> boundaries(cache ? cache->m_bProcessBoundaryCurves : unusedBoundaries, 1);
            static const char* const texts[3] = {"Tolerance Problem - increasing by 10x\n",
                                                 "Tolerance Problem - increasing by 100x\n",
                                                 "Tolerance Problem - increasing by 1000x\n"};
            for (int attempt = 0;; ++attempt) {
                solutions.ReSet();
                const double key[7] = {domain.GetMin().x, domain.GetMin().y, domain.GetMax().x, domain.GetMax().y,
                                       P.x, P.y, P.z};
                const my_kept_foot* kept = nullptr;
                if (my_feet)
                    for (const my_kept_foot& foot : *my_feet)
                        if (my_same_foot(foot, surface, key, tolerance)) {
                            kept = &foot;
                            break;
                        }
                if (kept) {
                    for (unsigned long k = 0; k < kept->count; ++k)
                        solutions.Add(kept->solutions[k]);
                } else {
                    status = surface->GlobalPointSolve(domain, 0, P, tolerance, nullptr, 1, solutions);
                    if (status != 1000) {
                        GK_EU_REPORT(status);
                        return status;
                    }
                    // Only a solve that found the point is kept: a miss is
                    // retried at a wider tolerance, with its message.
                    if (my_feet && solutions.GetSize() > 0 && solutions.GetSize() <= 3) {
                        my_kept_foot foot;
                        foot.surface = surface;
                        std::memcpy(foot.key, key, sizeof key);
                        foot.tolerance = tolerance;
                        foot.count = solutions.GetSize();
                        for (unsigned long k = 0; k < foot.count; ++k)
                            foot.solutions[k] = solutions[k];
                        my_feet->push_back(foot);
                    }
                }
                if (solutions.GetSize() > 0 || attempt == 3)
                    break;
                gkos_WriteBuffer(texts[attempt]);
                tolerance *= 10.0;
            }
            if (solutions.GetSize() == 1) {
                UV = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
            } else if (solutions.GetSize() > 1) {
                unsigned long const count = solutions.GetSize() < 5 ? solutions.GetSize() : 5;
                double best = 1e20;
                int found = 0;
                // Where the side was probed: the feet of a seam or of a span
                // boundary come back more than once, and a probe bit-equal to
                // an earlier one returns its distance again, which cannot beat
                // the best (strictly smaller wins).
                GkVector3d probed[5];
                unsigned long probes = 0;
                for (unsigned long k = 0; k < count; ++k) {
                    GkVector2d const candidate(solutions[k].m_sStart.m_dParameters[0],
                                               solutions[k].m_sStart.m_dParameters[1]);
                    GkVector3d N;
                    status = my_normal(*surface, candidate, 1, flip, N);
                    if (status != 1000)
                        return status;
                    GkVector3d B = N * T;
                    // A candidate without a binormal says nothing about the
                    // side: the others still may.
                    if (my_is_zero(B))
                        continue;
                    B.Unitize();
                    GkVector3d const probe = P + 1e-6 * B;
                    int repeated = 0;
                    for (unsigned long j = 0; j < probes && !repeated; ++j)
                        repeated = std::memcmp(&probed[j], &probe, sizeof probe) == 0;
                    if (repeated)
                        continue;
                    probed[probes++] = probe;
                    GkSolution nearRecords[16];
                    GkSolutionArray nearest(16, nearRecords);
                    status = surface->GlobalPointSolve(domain, 3, probe, tolerance, nullptr, 0, nearest);
                    if (status != 1000) {
                        GK_EU_REPORT(status);
                        return status;
                    }
                    if (nearest.GetSize() == 0)
                        continue;
                    double const distance = nearest[0].m_sStart.m_dValue;
                    if (!found || distance < best) {
                        best = distance;
                        UV = candidate;
                        found = 1;
                    }
                }
                if (!found) {
                    GK_EU_REPORT(1001);
                    return 1001;
                }
            }
        }
        if (!seeded && solutions.GetSize() == 0) {
            if (noTrimCurves) {
                GK_EU_REPORT(1001);
                return 1001;
            }
            double deviation = 0.0;
            status = use.CreateUVTrimCurve(deviation, temporary, nullptr);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            if (!temporary) {
                GK_EU_REPORT(1006);
                return 1006;
            }
            t = temporary->GetNaturalInterval().ClampValue(t);
            GkVector3d q;
            status = temporary->EvaluatePoint(t, q);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            UV = domain.ClampPoint2d(GkVector2d(q.x, q.y));
        }
    }

    // Both sides of a knot line: the side where the normal is farther from
    // the tangent wins, ties to side 1.
    GkVector3d N1, N2;
    status = my_normal(*surface, UV, 1, flip, N1);
    if (status == 1000) {
        if (flat)
            N2 = N1;
        else
            status = my_normal(*surface, UV, 0, flip, N2);
    }
    if (status != 1000)
        return status;
    GkVector3d const B1 = N1 * T;
    GkVector3d const B2 = N2 * T;
    GkVector3d N = N1, B = B1;
    if (B2.LengthSquared() > B1.LengthSquared()) {
        N = N2;
        B = B2;
    }
    if (my_is_zero(B)) {
        status = my_tangent(*curve, t, 0, orientation, &P, T);
        if (status != 1000)
            return status;
        B = N * T;
    }
    double const L = tMax - tMin;
    if (my_is_zero(B) && t > tMin + L / 1000.0) {
        status = my_tangent(*curve, t - L / 1000.0, 1, orientation, nullptr, T);
        if (status != 1000)
            return status;
        B = N * T;
    }
    if (my_is_zero(B) && t < tMax - L / 1000.0) {
        status = my_tangent(*curve, t + L / 1000.0, 1, orientation, nullptr, T);
        if (status != 1000)
            return status;
        B = N * T;
    }
    if (my_is_zero(B) || B.Unitize() != 1000) {
        GK_EU_REPORT(1001);
        return 1001;
    }
    point = P;
    binormal = B;
    if (tangent)
        *tangent = T;
    if (uv)
        *uv = UV;
    if (normal)
        *normal = N;
    return 1000;
}

// The edge's point and derivative at t, for a use of a loop only.
long my_loop_edge_tangent(const GkEdgeuse& use, double t, GkVector3d& P, GkVector3d& T, int* borrowed = nullptr)
{
    if (!use.IsLoopEdgeuse()) {
        GK_EU_REPORT(1007);
        return 1007;
    }
    return my_edge_tangent(use, t, P, T, borrowed);
}

long my_binormal(const GkEdgeuse& use, double t, int noTrimCurves, const GkVector2d* seed, GkVector3d& point,
                 GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal, GkVector2d* uv)
{
    GkVector3d P, T;
    long const status = my_loop_edge_tangent(use, t, P, T);
    if (status != 1000)
        return status;
    return my_binormal_from(use, t, noTrimCurves, seed, P, T, point, binormal, tangent, normal, uv);
}

// A frame kept by a gkeu_FrameScope: everything the frame is worked out from
// that could differ between two asks, bit for bit, and the whole answer. The
// tangent and normal are worked out whether asked for or not; the UV is not
// for a plane unless asked for, so whether it was asked is part of the key.
struct my_kept_frame {
    const GkEdgeuse* use;
    const GkCurve* curve;
    const GkBSplineCurve* trim;
    const GkFaceuse* faceuse;
    const GkSurface* surface;
    int flags;
    double key[8]; // t, seed (2), edge tolerance, face domain (4)
    GkVector3d point, binormal, tangent, normal;
    GkVector2d uv;
};

bool my_same_frame(const my_kept_frame& a, const my_kept_frame& b)
{
    return a.use == b.use && a.curve == b.curve && a.trim == b.trim && a.faceuse == b.faceuse &&
           a.surface == b.surface && a.flags == b.flags && std::memcmp(a.key, b.key, sizeof a.key) == 0;
}

constexpr unsigned long kKeptFrames = 32;

// my_binormal, answered again from the live scope's frames for the same ask.
long my_scoped_binormal(std::vector<my_kept_frame>& frames, const GkEdgeuse& use, double t, const GkVector2d* seed,
                        GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal,
                        GkVector2d* uv)
{
    const GkEdge* edge = use.IsLoopEdgeuse() ? use.GetEdge() : nullptr;
    const GkFace* face = edge ? use.GetFace() : nullptr;
    const GkFaceuse* faceuse = face ? use.GetFaceuse() : nullptr;
    if (!faceuse || !edge->GetCurve() || !face->GetSurface())
        return my_binormal(use, t, 0, seed, point, binormal, tangent, normal, uv);
    my_kept_frame ask;
    ask.use = &use;
    ask.curve = edge->GetCurve();
    ask.trim = use.GetUVTrimCurve();
    ask.faceuse = faceuse;
    ask.surface = face->GetSurface();
    ask.flags =
        (seed ? 1 : 0) | (uv ? 2 : 0) | ((int)use.GetOrientation() << 2) | ((int)faceuse->GetOrientation() << 5);
    const GkExtent2d domain = face->GetUVDomain();
    const double key[8] = {t,
                           seed ? seed->x : 0.0,
                           seed ? seed->y : 0.0,
                           edge->GetTolerance(),
                           domain.GetMin().x,
                           domain.GetMin().y,
                           domain.GetMax().x,
                           domain.GetMax().y};
    std::memcpy(ask.key, key, sizeof key);
    for (const my_kept_frame& kept : frames)
        if (my_same_frame(kept, ask)) {
            point = kept.point;
            binormal = kept.binormal;
            if (tangent)
                *tangent = kept.tangent;
            if (normal)
                *normal = kept.normal;
            if (uv)
                *uv = kept.uv;
            return 1000;
        }
    // Only a quiet success is kept: a frame that reported anything on the way
    // reports it again when asked again.
    const unsigned long reports = gkos_ReportCount();
    long const status =
        my_binormal(use, t, 0, seed, ask.point, ask.binormal, &ask.tangent, &ask.normal, uv ? &ask.uv : nullptr);
    if (status != 1000)
        return status;
    point = ask.point;
    binormal = ask.binormal;
    if (tangent)
        *tangent = ask.tangent;
    if (normal)
        *normal = ask.normal;
    if (uv)
        *uv = ask.uv;
    if (gkos_ReportCount() == reports && frames.size() < kKeptFrames)
        frames.push_back(ask);
    return 1000;
}

} // namespace

long GkEdgeuse::EvaluateBinormal(double t, int noTrimCurves, GkVector3d& point, GkVector3d& binormal,
                                 GkVector3d* tangent, GkVector3d* normal, GkVector2d* uv) const
{
    return my_binormal(*this, t, noTrimCurves, nullptr, point, binormal, tangent, normal, uv);
}

long gkeu_EvaluateBinormalNear(const GkEdgeuse& use, double t, const GkVector2d& seed, GkVector3d& point,
                               GkVector3d& binormal, GkVector3d* tangent, GkVector2d* uv)
{
    return my_binormal(use, t, 0, &seed, point, binormal, tangent, nullptr, uv);
}

long gkeu_EvaluateBinormalWithEdge(const GkEdgeuse& use, double t, GkVector3d& point, GkVector3d& binormal,
                                   GkVector3d* tangent, GkVector2d* uv, gkeu_EdgeDerivative& edge)
{
    edge.known = 0;
    GkVector3d P, T;
    int borrowed = 1;
    long const status = my_loop_edge_tangent(use, t, P, T, &borrowed);
    if (status != 1000)
        return status;
    if (!borrowed) {
        edge.known = 1;
        edge.point = P;
        edge.derivative = T;
    }
    return my_binormal_from(use, t, 0, nullptr, P, T, point, binormal, tangent, nullptr, uv);
}

long gkeu_EvaluateBinormalKeep(const GkEdgeuse& use, double t, int noTrimCurves, gkeu_EdgePointKeep& keep,
                               GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal)
{
    keep.edge = nullptr;
    GkVector3d P, T;
    long const status = my_loop_edge_tangent(use, t, P, T);
    if (status != 1000)
        return status;
    keep.edge = use.GetEdge();
    keep.t = t;
    keep.point = P;
    keep.derivative = T;
    return my_binormal_from(use, t, noTrimCurves, nullptr, P, T, point, binormal, tangent, normal, nullptr);
}

long gkeu_EvaluateBinormalKept(const GkEdgeuse& use, double t, int noTrimCurves, const gkeu_EdgePointKeep& keep,
                               GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal)
{
    // Another edge, or another parameter (bit for bit), evaluates afresh.
    if (!keep.edge || keep.edge != use.GetEdge() || std::memcmp(&keep.t, &t, sizeof t) != 0)
        return my_binormal(use, t, noTrimCurves, nullptr, point, binormal, tangent, normal, nullptr);
    if (!use.IsLoopEdgeuse()) {
        GK_EU_REPORT(1007);
        return 1007;
    }
    return my_binormal_from(use, t, noTrimCurves, nullptr, keep.point, keep.derivative, point, binormal, tangent,
                            normal, nullptr);
}

// A chord step kept by a gkeu_FrameScope: the curve object, the ask bit for
// bit, and the whole answer.
struct my_kept_step {
    const GkCurve* curve;
    GkOrTy direction;
    double key[5]; // interval (2), t, distance, relative tolerance
    long status;
    int left;
    double end;
};

constexpr unsigned long kKeptSteps = 64;

class gkeu_KeptFrames {
public:
    std::vector<my_kept_frame> frames;
    std::vector<my_kept_step> steps;
};

namespace {

// The kept frames of the outermost live scope (null when none lives); the
// storage stays with the thread so that a scope costs no allocation.
thread_local gkeu_KeptFrames my_frames_storage;
thread_local gkeu_KeptFrames* my_frames = nullptr;

} // namespace

gkeu_KeptFrames* gkeu_LiveFrames() { return my_frames; }

long gkeu_EvaluateFrame(gkeu_KeptFrames& kept, const GkEdgeuse& use, double t, const GkVector2d* seed,
                        GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent, GkVector3d* normal,
                        GkVector2d* uv)
{
    return my_scoped_binormal(kept.frames, use, t, seed, point, binormal, tangent, normal, uv);
}

long gkeu_StepOff(gkeu_KeptFrames& kept, const GkCurve& curve, const GkExtent1d& interval, double t,
                  GkOrTy direction, double distance, double relative, int& left, double& end)
{
    if (curve.IsKindOf(GK_TYPE_CRV_ON_SURF))
        return curve.EuclidianStepOff(interval, t, direction, distance, relative, left, end);
    my_kept_step ask;
    ask.curve = &curve;
    ask.direction = direction;
    const double key[5] = {interval.GetMin(), interval.GetMax(), t, distance, relative};
    std::memcpy(ask.key, key, sizeof key);
    for (const my_kept_step& step : kept.steps)
        if (step.curve == ask.curve && step.direction == ask.direction &&
            std::memcmp(step.key, ask.key, sizeof ask.key) == 0) {
            left = step.left;
            end = step.end;
            return step.status;
        }
    // Only a quiet answer is kept: one that reported anything on the way
    // reports it again when asked again.
    const unsigned long reports = gkos_ReportCount();
    ask.status = curve.EuclidianStepOff(interval, t, direction, distance, relative, ask.left, ask.end);
    left = ask.left;
    end = ask.end;
    if (gkos_ReportCount() == reports && kept.steps.size() < kKeptSteps)
        kept.steps.push_back(ask);
    return ask.status;
}

long GkEdgeuse::EvaluateBinormalStepOff(double t, double distance, GkVector3d& point, GkVector3d& binormal,
                                        GkVector3d* tangent, GkVector3d* normal, GkVector3d* basePoint,
                                        GkVector3d* planeDirection) const
{
    GkVector3d P, B, T, N;
    GkVector2d uv;
    long status = EvaluateBinormal(t, 0, P, B, &T, &N, &uv);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    if (tangent)
        *tangent = T;
    if (distance < 1e-12) {
        point = P;
        binormal = B;
        if (normal)
            *normal = N;
        return 1000;
    }
    GkFace* face = GetFace();
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    GkFaceuse* faceuse = GetFaceuse();
    if (!surface || !faceuse) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const int flip = faceuse->GetOrientation() == 2 ? 1 : 0;
    const GkExtent2d domain = face->GetUVDomain();

    GkVector3d S0;
    status = surface->EvaluatePoint(uv, S0);
    if (status == 1000)
        status = B.Unitize();
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    GkVector3d const Q = S0 + distance * B;
    GkVector2d uv0;
    status = surface->DropPointsToTangentPlane(uv, 1, 1, 1, &Q, &uv0);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    if (!domain.ContainsPoint2d(uv0, 1e-12)) {
        GkSolutionArray solutions;
        status = surface->GlobalPointSolve(domain, 3, Q, face->GetTolerance(), nullptr, 1, solutions);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        if (solutions.GetSize() == 0) {
            // A copy carries no face, so no trims drop the answer.
            GkSurface* copy = nullptr;
            GkContext const* context = GetContext();
            status = context ? surface->Copy(*context, copy) : 1006;
            if (status != 1000 || !copy) {
                delete copy;
                status = status != 1000 ? status : 1006;
                GK_EU_REPORT(status);
                return status;
            }
            my_DeleteGuard<GkSurface> copyGuard(copy);
            status = copy->GlobalPointSolve(domain, 3, Q, face->GetTolerance(), nullptr, 1, solutions);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            if (solutions.GetSize() == 0)
                return 1001;
        }
        uv0 = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    }

    GkVector3d const C = basePoint ? *basePoint : S0;
    GkVector3d const W = planeDirection ? *planeDirection : T;
    GkFindStepOffENFO equations(distance, C, W, *surface);
    GkExtentNd box(2);
    box[0] = GkExtent1d(domain.GetMin().x, domain.GetMax().x);
    box[1] = GkExtent1d(domain.GetMin().y, domain.GetMax().y);
    GkLocalSolveNd solver(equations, &box, nullptr);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
    GkTA<double> x0(2, nullptr, 2), x(2, nullptr, 2);
    x0[0] = uv0.x;
    x0[1] = uv0.y;
    int converged = 0;
    status = solver.SolveIt(x0, 1e-4, converged, x);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    GkVector2d const answer = converged ? GkVector2d(x[0], x[1]) : domain.ClampPoint2d(uv0);

    GkVector3d Nout, Sout;
    status = my_normal(*surface, answer, 1, flip, Nout);
    if (status != 1000)
        return status;
    status = surface->EvaluatePoint(answer, Sout);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    // Callers take the binormal as a direction: it leaves unit length, as
    // without a step.
    GkVector3d Bout = Nout * T;
    if (my_is_zero(Bout) || Bout.Unitize() != 1000) {
        GK_EU_REPORT(1001);
        return 1001;
    }
    if (normal)
        *normal = Nout;
    binormal = Bout;
    point = Sout;
    return 1000;
}

// ---- the step-off equations ----------------------------------------------------------

GkFindStepOffENFO::GkFindStepOffENFO(double distance, const GkVector3d& basePoint, const GkVector3d& planeDirection,
                                     const GkSurface& surface)
    : m_dDistance(distance), m_rBasePoint(basePoint), m_rPlaneDirection(planeDirection), m_rSurface(surface)
{
}

GkFindStepOffENFO::~GkFindStepOffENFO() {}

long GkFindStepOffENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& flag)
{
    GK_EU_ASSERT(x.GetSize() == 2);
    GK_EU_ASSERT(f.GetSize() == 2);
    GK_EU_ASSERT(!jacobian || (jacobian->GetNumRows() == 2 && jacobian->GetNumColumns() == 2));
    flag = 0;
    if (x.GetSize() < 2 || f.GetSize() < 2)
        return 1001;
    GkVector3d S, Su, Sv;
    GkVector3d derivs[4];
    long status = m_rSurface.Evaluate(GkVector2d(x[0], x[1]), 1, 1, 1, 1, 0, derivs);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    S = derivs[0];
    Su = derivs[2];
    Sv = derivs[1];
    if (Su.LengthSquared() < kZeroSquared || Sv.LengthSquared() < kZeroSquared)
        return 1001;
    GkVector3d const D = S - m_rBasePoint;
    f[0] = D.Dot(D) - m_dDistance * m_dDistance;
    f[1] = S.Dot(m_rPlaneDirection) - m_rBasePoint.Dot(m_rPlaneDirection);
    if (jacobian && jacobian->GetNumRows() >= 2 && jacobian->GetNumColumns() >= 2) {
        jacobian->SetAt(0, 0, 2.0 * Su.Dot(D));
        jacobian->SetAt(0, 1, 2.0 * Sv.Dot(D));
        jacobian->SetAt(1, 0, Su.Dot(m_rPlaneDirection));
        jacobian->SetAt(1, 1, Sv.Dot(m_rPlaneDirection));
    }
    return 1000;
}

gkeu_SurfaceFootScope::gkeu_SurfaceFootScope() : m_bOwner(my_feet == nullptr)
{
    if (m_bOwner)
        my_feet = &my_feet_storage;
}

gkeu_SurfaceFootScope::~gkeu_SurfaceFootScope()
{
    if (m_bOwner) {
        my_feet_storage.clear();
        my_feet = nullptr;
    }
}

gkeu_FrameScope::gkeu_FrameScope() : m_bOwner(my_frames == nullptr)
{
    if (m_bOwner)
        my_frames = &my_frames_storage;
}

gkeu_FrameScope::~gkeu_FrameScope()
{
    if (m_bOwner) {
        my_frames_storage.frames.clear();
        my_frames_storage.steps.clear();
        my_frames = nullptr;
    }
}
