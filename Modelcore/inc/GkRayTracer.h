#ifndef GKRAYTRACER_H
#define GKRAYTRACER_H

// Fires rays at the faces of B-reps and the polygon faces of polygonal
// B-reps through a uniform voxel grid and reports the nearest hit. Surfaces
// enter the grid as hierarchy elements that are expanded into their Bezier
// patches only when a ray first reaches them; a patch is solved by the
// line-surface solver below. The renderer shades images from such a tracer.

#include "GkAxis2Placement.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkGlobalSolver.h"
#include "GkGrid.h"
#include "GkObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class GkBrep;
class GkContext;
class GkPolyBrep;
class GkPolyFace;
class GkSolution;
class GkSolutionArray;
class GkSurface;
class GkSurfaceCache;
class GkTree;
class GkTreeNode;

// Crossings of a line with one Bezier patch of a surface cache's patch tree:
// a start from the patch's middle tangent plane, an oriented-box rejection,
// Newton steps on tangent planes with the surface's own line intersection as
// fallback, and extra starts where the line grazes the surface.
class GkLSI3GlobalSolver : public GkGlobalSolver {
public:
    GkLSI3GlobalSolver();
    GkLSI3GlobalSolver(GkTree* tree, const GkExtent2d& uvDomain, const GkVector3d& linePoint,
                       const GkVector3d& lineDirection, const GkExtent1d* lineInterval, int ray, double boxTolerance,
                       double tolerance);
    virtual ~GkLSI3GlobalSolver();

    using GkGlobalSolver::LocalSolve;
    // The nearest accepted crossing of the line with the patch node nodes[0]:
    // found 1 with the solution's start value the gap, parameters 0 to 8 the
    // line parameter, (u, v), the point and the unit normal; object 0 the
    // cache's surface and node 0 the patch. zero is always 0.
    long LocalSolve(GkTreeNode** nodes, int& zero, int& found, GkSolution& solution);

    GkExtent2d m_uvDomain;
    GkVector3d m_vLinePoint;
    GkVector3d m_vLineDirection;
    const GkExtent1d* m_pLineInterval;
    long m_bRay;
    double m_dBoxTolerance;
    double m_dTolerance; // 1e-13 or less: derived per patch
    // Crossings at this line parameter or beyond are of no use to the caller:
    // they are not taken, so no trim test is spent on them. 1e20: all count.
    double m_dFarthest;
};

class GkRayTracer : public GkObject {
public:
    // Takes the grid; the tolerance grows the patch boxes, the solve
    // tolerance is the solver's convergence distance.
    GkRayTracer(const GkContext& context, GkGrid* grid, double tolerance, double solveTolerance);
    virtual ~GkRayTracer();

    // A grid sized over the targets (borrowed: they must outlive the tracer)
    // and a tracer over it. The tracer is handed out before anything is added
    // to it, so the caller owns it whatever the status. A nonzero direction
    // leaves out surfaces parallel to it; the kind picks cache tolerances.
    // A tracer for hits alone (hitsOnly, see SetPrepareOnlyReachedSurfaces)
    // files each face by its surface's box and prepares the face only when a
    // ray first can reach it; a preparation that fails then leaves the face
    // out and is told by GetPreparationStatus. It crosses a face on a plane
    // or a cylinder in closed form, without its surface's patches, and
    // walks a coarser grid.
    static long CreateRayTracer(GkContext const& context, GkTA<GkBrep*> const& breps,
                                GkTA<GkPolyBrep*> const& polyBreps, GkVector3d const& direction, int kind,
                                GkRayTracer*& tracer, int hitsOnly = 0);

    // t2 is an angle in degrees; the six values go to the surface's cache.
    long AddSurfaceToGrid(GkSurface* surface, double t1, double t2, double t3, double t4, double t5, double t6);
    long AddPolyBrepToGrid(GkPolyBrep* polyBrep, double tolerance);

    // The nearest hit along the unit direction closer than maxDistance; the
    // three arrays are scratch kept by the caller from ray to ray. A miss
    // leaves the solution untouched.
    long FireRay(const GkVector3d& origin, const GkVector3d& direction, double maxDistance, int& hit,
                 GkSolution& solution, GkSArray<GkGridElement*>& elements, GkTA<double>& enter, GkTA<double>& exit);
    // The same over scratch the tracer keeps; the array is not used.
    long FireRay(GkVector3d const& origin, GkVector3d const& direction, double maxDistance, int& hit,
                 GkSolution& solution, GkSolutionArray& scratch);

    GkExtent3d GetBoundingBox() const;
    const GkGrid* GetGrid() const { return m_pGrid; }

    // For a caller that asks only whether a ray hits: a surface whose
    // patches a ray cannot reach within its distance is not prepared for
    // it, but for the first ray that can. Whether a ray hits is the same
    // either way; which of two equally near hits is reported may not be.
    // A face's surface prepared once this is on keeps its patches whole
    // and asks the face whether a crossing lies on it, its edges included.
    void SetPrepareOnlyReachedSurfaces(int on) { m_bReachedOnly = on ? 1 : 0; }
    // 1000, or why a surface left to be prepared when reached could not be.
    long GetPreparationStatus() const { return m_lPreparationStatus; }

private:
    GkRayTracer(GkRayTracer const&) = delete;
    GkRayTracer& operator=(GkRayTracer const&) = delete;
    friend class GkDeferredRaySurface;
    static long my_ray_surface(GkContext const& context, GkSurface*& surface);
    static int my_is_face_surface(const GkSurface* surface);
    long my_make_cache(GkSurface* surface, double t1, double t2, double t3, double t4, double t5, double t6,
                       GkSurfaceCache*& cache, GkExtent3d& box);
    long my_add_surface_later(GkSurface* surface, double t1, double t2, double t3);

    const GkContext* m_pContext;
    double m_dTolerance;
    double m_dSolveTolerance;
    GkGrid* m_pGrid;
    GkTA<GkSurface*> m_sSurfaces;
    GkTA<GkSurfaceCache*> m_sCaches;
    GkLSI3GlobalSolver m_solver;
    GkTA<GkPolyBrep*> m_sPolyBreps;

public:
    GkTreeNode* m_pSkipElement; // set by callers, never reset here
    long m_bFirstHit;

private:
    GkSArray<GkGridElement*> m_sOwnElements;
    GkTA<double> m_sOwnEnter;
    GkTA<double> m_sOwnExit;
    std::vector<int32_t> m_sWalkedNodes; // face-tree nodes this ray has finished
    std::vector<int32_t> m_sVoxelNodes;  // the polygon nodes of a step's elements, -1 none
    double m_dPolyMargin;                // room round a polygon face's box: its model's tolerances
    int m_bReachedOnly = 0;
    long m_lPreparationStatus = 1000;

public:
    struct PolyIndex; // the polygon faces' face trees laid out flat for rays

private:
    std::unique_ptr<PolyIndex> m_pPoly;
};

// A light for the renderer: the unit direction from a lit point toward it.
class GkLightSource : public GkObject {
public:
    explicit GkLightSource(const GkVector3d& direction) : m_vDirection(direction) {}
    virtual ~GkLightSource();

    GkVector3d m_vDirection;
};

// Scanline images of the solids of a ray tracer: parallel rays from the top
// face of a box along the view's z, ambient plus one diffuse term per light,
// optionally shadowed.
class GkRayRenderer : public GkObject {
public:
    // Takes the tracer.
    GkRayRenderer(GkRayTracer* tracer, const GkAxis2Placement& view, const GkExtent3d& box, unsigned long width,
                  unsigned long height);
    virtual ~GkRayRenderer();

    long DoRender(int shadows, const GkVector3d& background, const GkVector3d& diffuse);
    long RenderPixel(unsigned long x, unsigned long y, GkVector3d& colour);
    long RenderRay(const GkVector3d& origin, const GkVector3d& direction, GkVector3d& colour);

    // Hosts add lights (taken) and read the finished rows here.
    void AddLight(GkLightSource* light) { m_sLights.Add(light); }
    const GkTA<GkVector3d>& GetImage() const { return m_sImage; }
    unsigned long GetHitCount() const { return m_lHitCount; }

private:
    GkRayRenderer(GkRayRenderer const&) = delete;
    GkRayRenderer& operator=(GkRayRenderer const&) = delete;

    GkRayTracer* m_pRayTracer;
    GkAxis2Placement m_vViewPlacement;
    GkAxis2Placement m_vInverseViewPlacement;
    GkExtent3d m_vViewBox;
    unsigned long m_lWidth;
    unsigned long m_lHeight;
    unsigned long m_lSamples;
    GkTA<GkLightSource*> m_sLights;
    long m_bShadows;
    GkVector3d m_vBackgroundColour;
    GkVector3d m_vDiffuseColour;
    GkVector3d m_vAmbientColour;
    GkSArray<GkGridElement*> m_sGridScratch;
    GkTA<double> m_sEnterScratch;
    GkTA<double> m_sExitScratch;
    unsigned long m_lHitCount;
    GkTA<GkVector3d> m_sImage; // row after row
};

#endif
