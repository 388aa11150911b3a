#ifndef GKFILLETGEOMINTERNAL_H
#define GKFILLETGEOMINTERNAL_H

// The small operations the fillet geometry's corner computations share: mate
// points on faces, step-off seeds, seam sides, UV noise, and the interpolants
// between two end points. Not part of the library's interface.

#include "GkVector2d.h"
#include "GkVector3d.h"

class GkBSplineCurve;
class GkEdge;
class GkContext;
class GkEdgeuse;
class GkExtent2d;
class GkFace;
class GkFilletGeom;
class GkFilletSolver;
class GkFilletVertex;
class GkFilletVertexuse;
class GkSurface;
class GkVertex;

// The point of the face's surface at the UV point, on the natural extension
// of a B-spline surface outside its domain.
long my_evaluate_mate(const GkFace* face, const GkVector2d& uv, GkVector3d& point);

// UV seeds on the faces of both edgeuses of the solver, |distance| into each
// face from the edge parameter t.
long my_find_stepoff_uv(const GkFilletSolver& solver, double t, double distance, GkVector2d* uv);

// A UV point on the seam of a closed surface takes the boundary value from
// which a step along the direction stays in the domain (u seam before v).
long my_adjust_uv_on_seam(const GkSurface& surface, const GkVector3d& direction, GkVector2d& uv);

// Snaps both components to numbers of at most three decimals within 1e-12.
GkVector2d& my_cleanup_noise(GkVector2d& uv);

// A curve from P0 along T0 to P1 along T1: a line when both tangents run
// along the chord, a conic arc when the tangent lines meet ahead of P0 and
// behind P1, else a cubic with tangents of half the chord's length. The
// tangents come back unit length, or scaled as the cubic used them.
long my_interpolate_two_endpnts_2d(const GkContext& context, const GkVector3d& p0, const GkVector3d& p1,
                                   GkVector3d& t0, GkVector3d& t1, GkBSplineCurve*& curve);

// The cross section between two fillet vertices on a surface: its UV curve,
// a second UV curve where it runs along a seam, and a 3-D curve where a plane
// section gave one. endSection looks for it on the surface's u boundaries first.
long my_create_uv_curve(const GkContext& context, GkFilletVertex* first, GkFilletVertex* second, int endSection,
                        GkSurface* surface, double tolerance, GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve,
                        GkBSplineCurve*& secondUVCurve);

// The cubic UV curve on the face from P0 along T0 through the point where
// the rails of the two solvers cross to P1 along T1.
long my_create_cubic_rail_rail_interpolant(const GkContext& context, GkFilletSolver& a, GkFilletSolver& b,
                                           GkFace* face, GkVertex* vertex, const GkVector3d& p0, const GkVector3d& t0,
                                           const GkVector3d& p1, const GkVector3d& t1, double ratio,
                                           GkBSplineCurve*& curve);

// Nonzero when the edge is manifold with its two faces tangent along it (the
// fillet solvers' test, shared with the cross-sectional boundaries).
int my_test_manifold_tangent_edge(GkEdge* edge, int& opposite, double tolerance);

// Carries the patch's rail k on across the side face until it meets the side
// edgeuse, lengthening the fillet surface by a sweep of its end section; t
// is then the side edge's parameter there and found 1.
long my_extend_fillet_to_side_edge(const GkContext& context, GkFilletGeom* geometry, unsigned long k,
                                   GkEdgeuse* side, GkFilletVertexuse* use, double& t, int& found);

// While one lives on a thread, GkFilletSolver::SetupOffsetExtension keeps
// the domains it widens for B-spline surfaces other than planes (a plane's
// costs less than keeping it), and hands a kept
// one back when asked again for the same surface, domain and factor (to the
// bit). The widening reads only whether the surface is periodic and singular
// at the domain's corners, which its evaluations answer alone: a scope must
// not outlive a change to a surface it has seen. Only a widening worked out
// without a report is kept, so that one with a report reports again. Scopes
// nest; the innermost keeps and is searched.
class GkWidenedDomains {
public:
    GkWidenedDomains();
    ~GkWidenedDomains();
    GkWidenedDomains(const GkWidenedDomains&) = delete;
    GkWidenedDomains& operator=(const GkWidenedDomains&) = delete;

    // The innermost live scope on this thread, or null.
    static GkWidenedDomains* Current();
    // Whether a widening of the surface's domain by the factor is kept;
    // domain becomes it if so.
    bool Find(const GkSurface* surface, double factor, GkExtent2d& domain) const;
    void Keep(const GkSurface* surface, double factor, const GkExtent2d& asked, const GkExtent2d& widened);

private:
    struct Entry {
        const GkSurface* surface;
        double key[5];     // the asked domain (4), the factor
        double widened[4]; // the domain handed back
    };
    static constexpr int kSize = 8;
    Entry m_aEntries[kSize];
    int m_iCount = 0;
    GkWidenedDomains* m_pOuter;
};

#endif
