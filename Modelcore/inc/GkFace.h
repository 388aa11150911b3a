#ifndef GKFACE_H
#define GKFACE_H

// The face of the radial-edge B-rep: one bounded piece of a surface, with the
// UV box of the surface it occupies, a tolerance and the pair of faceuses that
// are its two sides. Its trim-curve upkeep, point and curve classification,
// curve extraction, output and mass properties live here too.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep, 9 GetUpwardLoopuses, 10 GetVertices,
// 11 GetEdges, 12 SetSurface, 13 Draw.

#include "GkExtent2d.h"
#include "GkIntegrator.h"
#include "GkTopology.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBrep;
class GkBSplineCurve;
class GkCompositeCurve;
class GkContext;
class GkCurve;
class GkCurveClass;
class GkEdge;
class GkEdgeuse;
class GkExtent1d;
class GkExtent3d;
class GkFaceuse;
class GkLoop;
class GkLoopuse;
class GkPointClass;
class GkPolygonOutputCallback;
class GkSurface;
class GkVertex;
class GkVertexuse;
template <class T> class GkTA;

// 0: the u direction (an iso curve u = c runs in v), 1: the v direction.
typedef long GkSurfParamType;

class GkFace : public GkTopology {
public:
    GkFace();
    // Deletes the surface when the face owns it; loops and uses are left alone.
    virtual ~GkFace();

    // ---- virtual operations, in their fixed order ---------------------------
    // Before edit (3) drops the natural-trim flag and marks the trimmed-surface
    // cache of the surface out of date.
    virtual void Notify(GkNotifyOperation operation, void* p, void* q); // 2
    virtual long GetType() const;                                        // 3
    virtual int IsKindOf(long id) const;                                 // 4
    virtual void Dump() const;                                           // 5
    // 6 AssertValid, 7 GetShell: inherited.
    virtual GkBrep* GetBrep() const;                                      // 8
    virtual void GetUpwardLoopuses(GkTA<GkLoopuse*>& loopuses) const;     // 9
    virtual void GetVertices(GkTA<GkVertex*>& vertices) const;            // 10
    virtual void GetEdges(GkTA<GkEdge*>& edges) const;                    // 11
    virtual void SetSurface(GkSurface* surface);                          // 12
    virtual void Draw() const;                                            // 13

    // ---- accessors ------------------------------------------------------------
    GkSurface* GetSurface() const
    {
        GK_ASSERT(m_pSurface);
        return m_pSurface;
    }
    GkSurface* GetSurfacePointer() const { return m_pSurface; }
    GkExtent2d GetUVDomain() const { return m_sUVDomain; }
    void SetUVDomain(const GkExtent2d& domain) { m_sUVDomain = domain; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double tolerance) { m_dTolerance = tolerance; }
    int IsNaturallyTrimmed() const { return m_bNaturallyTrimmed; }
    void SetIsNaturallyTrimmed(int natural) { m_bNaturallyTrimmed = (int32_t)natural; }
    GkFaceuse* GetUpwardFaceuse() const;
    // What the builders link: the side with orientation 1.
    void SetUpwardFaceuse(GkFaceuse* faceuse)
    {
        gktopo_NoteEdit(this);
        m_pUpwardFaceuse = faceuse;
    }
    void GetFaceuses(GkFaceuse*& upward, GkFaceuse*& other) const;
    void GetLoops(GkTA<GkLoop*>& loops) const;

    // ---- structure --------------------------------------------------------------
    long InsertLoop(GkLoop* loop);
    long RemoveLoop(GkLoop* loop);
    long FlipFaceOrientation();

    // ---- neighbourhood and box --------------------------------------------------
    void GetAdjacentFaces(GkTA<GkFace*>& faces) const;
    long CalculateBoundingBox(GkExtent3d& box) const;

    // ---- trim curves and gap repair -------------------------------------------
    long CreateTrimCurves(int tolerances, const GkTA<GkBSplineCurve*>* candidates,
                          const GkTA<GkOrTy>* orientations, double& averageDeviation, double& maxDeviation,
                          double& averageVertexOffset, double& maxVertexOffset, double& averageUVGap,
                          double& maxUVGap) const;
    long RemoveParameterSpaceCurves();
    long FillVertexGaps();

    // ---- oriented trim boundaries, UV domain and grid ------------------------
    long CreateOrientedTrimBoundary(const GkContext& context, int uvMode, int connectors,
                                    GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves) const;
    long CreateLoopOrientedTrimBoundary(const GkContext& context, const GkLoop* loop, int uvMode, int connectors,
                                        GkTA<unsigned long>& counts, GkTA<GkBSplineCurve*>& curves) const;
    long FindIfNaturallyTrimmed(GkExtent2d& domain, int& natural);
    long CalculateUVDomainFromTrimCurves(GkExtent2d& domain) const;
    long BuildUVCurveGrid(const GkContext& context, unsigned long uCount, unsigned long vCount, int useKnots,
                          GkTA<GkBSplineCurve*>& uCurves, GkTA<GkBSplineCurve*>& vCurves);
    long SwapUV();

    // ---- point classification -------------------------------------------------
    long PointClassify(const GkVector2d& uv, int findBoundary, int uvRay, GkPointClass& result) const;
    long Point3DClassify(const GkVector3d& point, double tolerance, int findBoundary, GkPointClass& result) const;
    long ComputeLoopOrientation(const GkLoop* loop, GkOrTy& orientation, GkExtent2d* uvBox, int inSpace) const;

    // ---- curve classification ---------------------------------------------------
    long CurveOnClassify(int classifyAll, GkCurveClass& classification, int flag, GkSurface* otherSurface) const;
    long EdgeCurveOnClassify(const GkEdge* edge, double edgeT, const GkCurve& curve, const GkExtent1d& interval,
                             GkOrTy curveDir, double tolerance, int& inside, int& unsure) const;
    long FindVertexSector(const GkVertex* vertex, const GkCurve& curve, const GkCurve* uvCurve, double t,
                          GkOrTy curveDir, double tolerance, int alwaysTest, GkVertexuse*& sector,
                          int& unsure) const;
    long SectorClassifyCurveOn(const GkEdgeuse* first, double firstT, double firstTolerance, GkOrTy firstDir,
                               const GkEdgeuse* second, double secondT, double secondTolerance,
                               GkOrTy secondDir, const GkCurve& curve, const GkExtent1d& interval,
                               GkOrTy curveDir, double tolerance, int singular, GkVector2d singularUV,
                               int& inside, int& unsure) const;

    // ---- curve extraction and face intersection -----------------------------
    long ExtractUVCurves(const GkContext& context, const GkSurface* surface, const GkVector2d& start,
                         const GkVector2d& end, double chordHeight, double angle, GkTA<unsigned long>& counts,
                         GkTA<GkVector3d>* points, GkTA<GkBSplineCurve*>* curves);
    long ExtractFillet(const GkContext& context, double tolerance, double angleTolerance, int& chained,
                       unsigned long& sectionKind, unsigned long& variation, GkSurfParamType& direction,
                       int& side, GkTA<GkBSplineCurve*>& curves, GkTA<GkFace*>& faces) const;
    long CreateCurvesByTrimming(const GkContext& context, const double* tolerance,
                                const GkTA<GkCurve*>* curves, const GkTA<GkCurve*>* uvCurves,
                                GkTA<GkCurve*>* result, GkTA<GkCurve*>* uvResult, int classifyUV) const;
    long CreateCurvesFromFace(const GkContext& context, GkOrTy orientation, GkTA<unsigned long>& counts,
                              GkTA<GkCurve*>* curves, GkTA<GkBSplineCurve*>* uvCurves,
                              GkTA<GkOrTy>& orientations, GkTA<GkVector3d>& points) const;
    long CreateComposites(const GkContext& context, GkTA<GkCompositeCurve*>& composites);
    long FaceIntersect(const GkContext& context, GkFace* other, double tolerance, double angleDegrees,
                       GkTA<GkCurve*>& curves, GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves,
                       GkTA<GkVector3d>* points, GkTA<GkCurveClass*>* classes,
                       GkTA<GkCurveClass*>* otherClasses);

    // ---- output and drawing hooks ----------------------------------------------
    void DrawUV(unsigned long uCount, unsigned long vCount) const;
    static void DrawArray(GkTA<GkFace*>& faces);
    void DrawUVCurves() const;
    long OutputGraphics(unsigned long mode, int option, int reverseNormals, double chordHeight, double angle,
                        unsigned long unused1, unsigned long unused2, double unused3, double unused4) const;
    long OutputPolygons(double tolerance1, double tolerance2, int reverseNormals,
                        GkPolygonOutputCallback& sink) const;
    void WriteAsTrimmedSurface(const char* path) const;

    // ---- mass properties --------------------------------------------------------
    long ComputeProperties(const GkVector3d& point, double& area, double& volume, GkVector3d& centroid,
                           GkVector3d* moments, double thickness, double maxEdgeLength) const;
    long ComputePreciseProperties(GkOrTy orientation, double accuracy, const GkVector3d& point, double areaScale,
                                  double thickness, double& area, double& volume,
                                  GkTA<GkVector3d>& moments) const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;
    friend class GkCFace;

    GkFaceuse* m_pUpwardFaceuse; // orientation 1; faceuses belong to shells
    int32_t m_bNaturallyTrimmed;
    GkSurface* m_pSurface; // owned when its owner is this face
    GkExtent2d m_sUVDomain;
    double m_dTolerance;
};

// Gives a surface its owner back at the end of a scope.
class GkRescueSurfaceOwner {
public:
    explicit GkRescueSurfaceOwner(GkSurface* surface);
    ~GkRescueSurfaceOwner();

private:
    GkRescueSurfaceOwner(const GkRescueSurfaceOwner&) = delete;
    GkRescueSurfaceOwner& operator=(const GkRescueSurfaceOwner&) = delete;

    GkSurface* m_pSurface;
    GkObject* m_pOwner;
};

// Outer integrand of a face's precise properties: along the UV boundary curve,
// each point integrates the inner integrand up the v direction.
class GkODEAreaIFEO : public GkODEIntegFuncEvalObj {
public:
    GkODEAreaIFEO(const GkSurface& surface, const GkCurve& curve, double lowerV, double innerAccuracy,
                  GkTA<double>* floors, const GkVector3d& point, double thickness);
    virtual ~GkODEAreaIFEO();
    virtual long Evaluate(double t, GkTA<double>& y, GkTA<double>& dydx) const;

private:
    const GkSurface& m_rSurface;
    const GkCurve& m_rCurve;
    double m_dLowerV;
    double m_dInnerAccuracy;
    GkTA<double>* m_pFloors; // the caller's
    GkVector3d m_sPoint;
    double m_dThickness;
};

// Inner integrand: the property elements along the iso line of fixed u.
class GkODEIsoCurveLengthIFEO : public GkODEIntegFuncEvalObj {
public:
    GkODEIsoCurveLengthIFEO(const GkSurface& surface, double u, const GkVector3d& point, double thickness);
    virtual ~GkODEIsoCurveLengthIFEO();
    virtual long Evaluate(double v, GkTA<double>& y, GkTA<double>& dydx) const;

private:
    const GkSurface& m_rSurface;
    double m_dU;
    GkVector3d m_sPoint;
    double m_dThickness;
};

// Process-wide face display settings; the setters pass the values on to the
// surface-level settings first.
void gktopo_SetDrawingMode(unsigned long mode);
unsigned long gktopo_GetDrawingMode();
void gktopo_SetUVHatchCount(unsigned long u, unsigned long v);
void gktopo_GetUVHatchCount(unsigned long& u, unsigned long& v);

// An exported hook with nothing to do.
void my_spx_demo();

#endif
