#ifndef GKFILLETSOLVER_H
#define GKFILLETSOLVER_H

// Fillet solvers: one solver rounds one edge of a B-rep (or the seam between
// two surfaces). It holds the two faces' surfaces offset by the fillet's size,
// the tolerances of the operation, the cross-section generator that turns the
// traced curves into a fillet surface, and the fillet pieces that receive the
// result. Each concrete solver describes its fillet by a small system of
// equations over the parameter pairs of its offset surfaces (and extra
// unknowns of its own); the point solves here add one condition to that
// system and hand it to the n-dimensional Newton solver.
//
// The virtual slot order is a binary contract.

#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFilletGeom.h"
#include "GkLocalSolve1d.h"
#include "GkLocalSolveNd.h"
#include "GkObject.h"
#include "GkSurfaceIntersector.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstddef>

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurveClass;
class GkOffsetSurface;
template <class T> class GkSArray;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkExtentNd;
class GkFace;
class GkFilletCorner;
class GkFilletExecutive;
class GkFilletSurfaceGenerator;
class GkMatrix;
class GkSelfIntersectionHandler;
class GkSurface;
class GkVertex;

// A solver's offset set-up carried to and from other code; no ownership
// passes through the record itself.
class GkFilletSolverOffsetsData {
public:
    GkFilletSolverOffsetsData()
    {
        m_pSurfaces[0] = nullptr;
        m_pSurfaces[1] = nullptr;
        m_dOrientations[0] = 1.0;
        m_dOrientations[1] = 1.0;
    }

    GkSurface* m_pSurfaces[2];
    double m_dOrientations[2];
};

class GkFilletSolver : public GkObject {
public:
    GkFilletSolver(const GkContext& context, double approximationTol, double angleTol, double tangencyTol);
    // Deletes the fillet pieces, then both offset surfaces.
    virtual ~GkFilletSolver();

    // ---- slots 7 to 28 (order is binding) ---------------------------------------
    virtual long CalcFilletGeom();                                                              // 7
    virtual long CalcSurfaceFilletGeom(GkVector2d uv0, GkVector2d uv1, GkBoundaryTrimmingType trimming); // 8
    virtual long CalcPlaneFilletGeom(GkTA<GkTsectPnt*>& points, GkFilletGeom* geometry);       // 9
    virtual long CalcCylinderFilletGeom(GkTA<GkTsectPnt*>& points, GkFilletGeom* geometry);    // 10
    virtual long CalcTorusOrConeFilletGeom(GkTA<GkTsectPnt*>& points, GkFilletGeom* geometry); // 11
    virtual int CanMakeAnalytic();                                                              // 12
    virtual void GetName(char* name) = 0;                                                       // 13
    virtual long GetSolverType() = 0;                                                           // 14
    virtual long GetOffsetsData(GkFilletSolverOffsetsData& data);                               // 15
    virtual unsigned long GetJacobianSize() const;                                              // 16
    virtual long LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                              GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                              unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                              GkMatrix* jacobian, int& converged);                              // 17
    virtual long LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                   unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                   GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values); // 18
    virtual int OffsetRadiiCanChange();                                                         // 19
    virtual long PointOnPlaneSolve(const GkVector3d& point, const GkVector3d& normal, const GkExtent2d& domain0,
                                   const GkExtent2d& domain1, const GkVector2d& uv0, const GkVector2d& uv1,
                                   int& found, GkTsectPnt& result);                             // 20
    virtual long ReloadSurfaceOffsets();                                                        // 21
    virtual long SetOffsetsData(GkFilletSolverOffsetsData& data);                               // 22
    virtual long SetupOffsetValues(const GkTsectPnt& point, double* size);                      // 23
    virtual long SetExtensionFlags();                                                           // 24
    virtual void SetFilletExecutive(GkFilletExecutive* executive);                              // 25
    virtual long SplitAndTrimFilletSurface(unsigned long index, GkBoundaryTrimmingType trimming); // 26
    virtual long SetSurfacesToZeroOffset();                                                     // 27
    virtual int SurfaceOffsetsCanChange();                                                      // 28

    // The name of slot 13 into a buffer of the given size, always terminated
    // (cut short when the buffer is smaller than the name).
    void GetName(char* name, size_t size);

    // ---- accessors ---------------------------------------------------------------
    GkEdgeuse* GetEdgeuse(unsigned long i) const { return m_pEdgeuses[i ? 1 : 0]; }
    GkSurface* GetSurface(unsigned long i) const { return m_pSurfaces[i ? 1 : 0]; }
    double GetOrientation(unsigned long i) const { return m_dOrientations[i ? 1 : 0]; }
    double GetApproximationTol() const { return m_dApproximationTol; }
    double GetAngleTolerance() const { return m_dAngleTol; }
    double GetTangencyTolerance() const { return m_dTangencyTol; }
    double GetConversionTol() const { return m_dConversionTol; }
    double GetSurfaceExtensionFactor() const { return m_dSurfaceExtensionFactor; }
    const GkContext& GetCreationContext() const { return *m_pCreationContext; }
    GkFilletExecutive* GetFilletExecutive() const { return m_pExecutive; }
    GkFilletSurfaceGenerator* GetFilletSurfaceGenerator() const { return m_pGenerator; }
    void SetFilletSurfaceGenerator(GkFilletSurfaceGenerator* generator) { m_pGenerator = generator; }
    int GetReverseTrim() const { return m_bReverseTrim; }
    void SetReverseTrim(int reverse) { m_bReverseTrim = reverse; }
    GkFilStatus GetStatus() const { return m_eStatus; }
    void SetStatus(GkFilStatus status) { m_eStatus = status; }
    int GetStartExtensionFlag() const { return m_bStartExtension; }
    int GetEndExtensionFlag() const { return m_bEndExtension; }
    GkFilletGeom* GetFirstFilletGeom() const
    {
        return m_aFilletGeoms.GetSize() ? m_aFilletGeoms[0] : nullptr;
    }
    GkFilletGeom* GetLastFilletGeom() const
    {
        return m_aFilletGeoms.GetSize() ? m_aFilletGeoms[m_aFilletGeoms.GetSize() - 1] : nullptr;
    }
    // The executive's handler; the solver keeps none of its own.
    GkSelfIntersectionHandler* GetSelfIntersectionHandler() const;
    GkTA<double>& GetBreakParameters() { return m_aBreakParameters; }
    // Whether the offsets stand at zero (saved distances held).
    int AreOffsetsZeroed() const { return m_bOffsetsZeroed; }
    // Appends a piece; the solver owns it from now on.
    void AddFilletGeom(GkFilletGeom* geom) { m_aFilletGeoms.Add(geom); }
    // Takes a piece out of the solver and deletes it (its fillet surface is
    // the caller's to free first).
    void RemoveFilletGeom(GkFilletGeom* geom)
    {
        unsigned long index = 0;
        if (geom && m_aFilletGeoms.FindElement(geom, index)) {
            m_aFilletGeoms.RemoveAt(index, 1);
            delete geom;
        }
    }

    // ---- queries -------------------------------------------------------------------
    // Empties out, then appends the pieces in order (they stay owned here).
    unsigned long GetFilletGeoms(GkTA<GkFilletGeom*>& out) const;
    // The vertex at one end of the solver's edge (null without edgeuses).
    GkVertex* GetVertex(unsigned long end) const;
    // 99999999 when no rail lies on the face; 1 when both do.
    unsigned long FindIndexOfRailOnFace(GkFace* face) const;
    unsigned long FindIndexOfRailXSideEdgeuse(GkEdgeuse* side) const;

    // Widens a parameter domain in place for tracing (never shrinks it).
    static void SetupOffsetExtension(const GkSurface* surface, GkExtent2d& domain, double factor);

    // ---- point solves ----------------------------------------------------------------
    long RailRailIntersect(const GkVector2d& uvGuess, unsigned long railIndex, GkFilletSolver* other,
                           unsigned long otherRailIndex, int& found, GkTsectPnt& point, GkTsectPnt& otherPoint);
    long RailEdgeuseIntersect(unsigned long railIndex, GkEdgeuse* edgeuse, double t, int& found, GkTsectPnt& point,
                              double& tOut);

    // ---- trimming and splitting ----------------------------------------------------------
    // Trims the rail curves of every piece to their processed ends.
    long TrimRails();
    // Splits the piece at index into one piece per pair of extents (the
    // copies first, the piece itself last).
    long SplitFilletGeom(unsigned long index, GkBoundaryTrimmingType startType, GkBoundaryTrimmingType endType,
                         const GkSArray<GkExtent1d>& rail0Extents, const GkSArray<GkExtent1d>& rail1Extents,
                         const GkCurveClass& rail0Class, const GkCurveClass& rail1Class);

    // ---- spine points -------------------------------------------------------------------
    // Both offset surfaces at uv[0], uv[1] into the point (offsets set for it).
    long ComputeSurfaceValues(GkVector2d* uv, GkTsectPnt& point);
    // The point's tangent in the parameters of both surfaces.
    long ComputeUVVectors(GkTsectPnt& point);
    // Surface values, tangent (sign is the tracing direction), UV directions
    // and type of the point; previous is the point before it or null.
    long ComputePointValues(GkVector2d* uv, const GkExtent2d& domain0, const GkExtent2d& domain1, double sign,
                            GkTsectPnt& point, GkTsectPnt* previous);
    // One step along the spine from a point; the step may be shortened at a
    // domain side (clipped) and rescaled by the travelled distance there.
    long StepSolve(const GkTsectPnt& from, double& step, const GkExtent2d& domain0, const GkExtent2d& domain1,
                   int& found, int& clipped, int& zeroStep, GkTsectPnt& result);

    // ---- roll-over -------------------------------------------------------------------------
    // Rails that run over side edges of their faces; appends, once each, the
    // corners whose edges must be computed again.
    long TestRollOver(GkTA<GkFilletCorner*>& corners);
    // One piece whose rails are classified against their faces; appends the
    // corners to recompute once each and may append pieces to the solver.
    long ProcessRollOver(GkFilletGeom* geom, GkTA<GkFilletCorner*>& corners);
    // The rail side lies wholly off its face and is taken round the face.
    long ProcessFullRollOver(GkFilletGeom* geom, unsigned long side);
    // Moves the rail onto the side face (onSideFace 1) or builds a side piece
    // on the side surface extended by distance, appended here.
    long CreateCliffRollOverSideFG(GkFilletEdge* rail, GkEdge* sideEdge, GkFace* sideFace, int onSideFace,
                                   double distance, GkFilletGeom*& sideGeom);

protected:
    // The edge frame at the middle of the edgeuse's edge decides on which side
    // of each face's own normal the ball lies; 1001 (reported, edgeuses
    // cleared) when the faces are tangent there, or when there is no edgeuse.
    long SetOrientationsFromEdge(GkEdgeuse* edgeuse);
    // Offset surfaces at o_i x size_i over the faces' surfaces (or the given
    // surfaces), extension allowed.
    void MakeOffsetSurfaces(GkSurface* base0, GkSurface* base1, double size0, double size1);
    void SetOffsetDistance(unsigned long i, double distance);
    // The surface of the face of edgeuse i (null without one).
    GkSurface* GetFaceSurface(unsigned long i) const;
    // Column assignment shared by every loader: surface 0 and surface 1 of the
    // solver paired with the slots (solver index 0: A and B; 1: B and A).
    void AssignColumns(unsigned long& nextColumn, unsigned long solverIndex, GkSurface*& surfaceA,
                       unsigned long& columnA, GkSurface*& surfaceB, unsigned long& columnB, unsigned long& c0,
                       unsigned long& c1) const;
    static int UsesSameBase(const GkSurface* slot, const GkSurface* own);

    GkEdgeuse* m_pEdgeuses[2];
    GkFilletExecutive* m_pExecutive;
    const GkContext* m_pCreationContext;
    double m_dApproximationTol;
    double m_dAngleTol;
    double m_dTangencyTol;
    GkSurface* m_pSurfaces[2];
    double m_dOrientations[2];
    double m_dSavedOffsets[2];
    double m_dSurfaceExtensionFactor;
    double m_dConversionTol;
    int m_bReverseTrim;
    int m_bStartExtension;
    int m_bEndExtension;
    GkFilletSurfaceGenerator* m_pGenerator;
    GkTA<GkFilletGeom*> m_aFilletGeoms;
    GkFilStatus m_eStatus;
    GkTA<double> m_aBreakParameters;
    // Set while the offsets stand at zero with the saved distances held.
    int m_bOffsetsZeroed;

private:
    GkFilletSolver(const GkFilletSolver&) = delete;
    GkFilletSolver& operator=(const GkFilletSolver&) = delete;
};

// Holds a solver's offset surfaces at zero offset (they evaluate as the
// faces' own surfaces) for a scope and restores them on every way out. A
// guard inside another's scope neither zeroes nor restores.
class GkFilletZeroOffsetGuard {
public:
    explicit GkFilletZeroOffsetGuard(GkFilletSolver& solver) : m_rSolver(solver), m_bOwner(!solver.AreOffsetsZeroed())
    {
        if (m_bOwner)
            m_rSolver.SetSurfacesToZeroOffset();
    }
    ~GkFilletZeroOffsetGuard()
    {
        if (m_bOwner)
            m_rSolver.ReloadSurfaceOffsets();
    }
    GkFilletZeroOffsetGuard(const GkFilletZeroOffsetGuard&) = delete;
    GkFilletZeroOffsetGuard& operator=(const GkFilletZeroOffsetGuard&) = delete;

private:
    GkFilletSolver& m_rSolver;
    int m_bOwner;
};

// A solver with a base curve it can evaluate anywhere, extending it past its
// ends on demand.
class GkCurveBasedFS : public GkFilletSolver {
public:
    GkCurveBasedFS(const GkContext& context, double approximationTol, double angleTol, double tangencyTol);
    // Deletes the extended base curve.
    virtual ~GkCurveBasedFS();

    virtual void GetName(char* name);
    virtual long GetSolverType();
    // Point and the first derivatives of the base curve at t; values holds
    // derivatives + 1 vectors.
    virtual long EvaluateBaseCurve(double t, unsigned long derivatives, GkVector3d* values); // 29

    using GkFilletSolver::GetName;

    GkCurve* GetBaseCurve() const { return m_pBaseCurve; }
    GkBSplineCurve* GetExtendedBaseCurve() const { return m_pExtendedBaseCurve; }

protected:
    GkCurve* m_pBaseCurve;                 // not owned
    GkBSplineCurve* m_pExtendedBaseCurve;  // owned
};

// The offset radius at which the two contact points, one held on a boundary
// iso line of its surface, lie at the solver's distance from each other.
class GkFindClippedRadiusEFO : public GkEvalFunctionObject {
public:
    // index is the clipped side; domains and uvPoints are indexed by side and
    // must outlive the object (the uv points are written by each evaluation).
    GkFindClippedRadiusEFO(GkFilletSolver* solver, unsigned long index, GkExtent2d* domains,
                           GkSurfParamType direction, double isoValue, GkVector2d* uvPoints);
    virtual ~GkFindClippedRadiusEFO();
    virtual long Evaluate(double radius, double& value, double& derivative, int& exact);

protected:
    // Both offsets at the radius, the iso line met with the other surface from
    // the given start; the distance of the two base points there.
    long Meet(double radius, GkVector2d& other, double& parameter, double& distance);

    GkOffsetSurface* m_pClipped;
    GkOffsetSurface* m_pOther;
    GkSurfParamType m_eDirection;
    double m_dClippedOrientation;
    double m_dOtherOrientation;
    GkExtent2d m_sOtherDomain;
    double m_dIsoValue;
    double m_dParameter;
    double m_dTolerance;
    GkVector2d* m_pClippedUV;
    GkVector2d* m_pOtherUV;
    double m_dDistance;
};

// Moves the fillet vertex at the end of rail railIndex of geom (and its mate
// across the fillet) onto the meeting of that rail with the side edge,
// started from nearPoint when given, else from 10 % to 90 % along the edge.
long my_calc_rail_x_edge(GkFilletVertex* vertex, GkFilletGeom* geom, unsigned long railIndex, GkFilletEdge* rail,
                         GkEdge* sideEdge, GkVector3d* nearPoint);

// ---- self-intersection handlers -------------------------------------------------------

// Makes one fillet of a trace that ran back into the piece its solver had
// already built. Owned by whoever makes it; executives and solvers point to it.
class GkSelfIntersectionHandler : public GkObject {
public:
    GkSelfIntersectionHandler() {}
    virtual ~GkSelfIntersectionHandler();

    // After the previous piece was split into previous, middle (blending)
    // and next: the new curves and surface pass to next.
    virtual long CreateBlends(GkFilletGeom* previous, GkFilletGeom* middle, GkFilletGeom* next,
                              GkBSplineSurface* newSurface, GkBSplineCurve* newCenter, GkBSplineCurve* newRail0,
                              GkBSplineCurve* newRail1, GkBSplineCurve* newUV0, GkBSplineCurve* newUV1) = 0; // 7
    // The arrays hold the new centre line and rails, and the two UV rails;
    // the handler frees them and, on success, puts the previous piece's own
    // extended curves in their place.
    virtual long SmoothOutIntersection(GkFilletGeom* previous, GkTA<GkBSplineCurve*>& spaceCurves,
                                       GkTA<GkBSplineCurve*>& uvCurves0, GkTA<GkBSplineCurve*>& uvCurves1) = 0; // 8
    // 1 curve blend, 2 surface blend.
    virtual int GetAlgorithmType() const = 0; // 9
};

// Bridges the crossing with blend curves and extends the previous piece over it.
class GkMakeCurveBlendSIH : public GkSelfIntersectionHandler {
public:
    explicit GkMakeCurveBlendSIH(double factor);
    virtual ~GkMakeCurveBlendSIH();
    virtual long CreateBlends(GkFilletGeom* previous, GkFilletGeom* middle, GkFilletGeom* next,
                              GkBSplineSurface* newSurface, GkBSplineCurve* newCenter, GkBSplineCurve* newRail0,
                              GkBSplineCurve* newRail1, GkBSplineCurve* newUV0, GkBSplineCurve* newUV1);
    virtual long SmoothOutIntersection(GkFilletGeom* previous, GkTA<GkBSplineCurve*>& spaceCurves,
                                       GkTA<GkBSplineCurve*>& uvCurves0, GkTA<GkBSplineCurve*>& uvCurves1);
    virtual int GetAlgorithmType() const;

    double GetCutBackFactor() const { return m_dCutBackFactor; }

protected:
    double m_dCutBackFactor;
};

// Keeps the pieces apart with a blending piece between them.
class GkMakeSurfaceBlendSIH : public GkSelfIntersectionHandler {
public:
    explicit GkMakeSurfaceBlendSIH(double factor);
    virtual ~GkMakeSurfaceBlendSIH();
    virtual long CreateBlends(GkFilletGeom* previous, GkFilletGeom* middle, GkFilletGeom* next,
                              GkBSplineSurface* newSurface, GkBSplineCurve* newCenter, GkBSplineCurve* newRail0,
                              GkBSplineCurve* newRail1, GkBSplineCurve* newUV0, GkBSplineCurve* newUV1);
    virtual long SmoothOutIntersection(GkFilletGeom* previous, GkTA<GkBSplineCurve*>& spaceCurves,
                                       GkTA<GkBSplineCurve*>& uvCurves0, GkTA<GkBSplineCurve*>& uvCurves1);
    virtual int GetAlgorithmType() const;

    double GetCutBackFactor() const { return m_dCutBackFactor; }

protected:
    double m_dCutBackFactor;
};

// ---- equation objects of the point solves ------------------------------------------

// The solver's equations plus: the spine point lies on a plane.
class GkFilletSphereSolveENFO : public GkEvalNFunctionsObject {
public:
    GkFilletSphereSolveENFO(const GkVector3d& normal, double offset, GkFilletSolver& solver);
    virtual ~GkFilletSphereSolveENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian, int& converged);

    void SetPlaneAdjusts(int adjusts) { m_bPlaneAdjusts = adjusts; }
    const GkVector3d& GetPlaneNormal() const { return m_vNormal; }
    double GetPlaneOffset() const { return m_dOffset; }

protected:
    // Replaces the plane by the one through the midpoint of the two offset
    // points, normal to both surface normals.
    long AdjustPlane(const GkTA<double>& x, unsigned long columnB, const GkVector3d& P0, const GkVector3d& Su0,
                     const GkVector3d& Sv0);

    GkVector3d m_vInitialNormal;
    double m_dInitialOffset;
    GkVector3d m_vNormal;
    double m_dOffset;
    int m_bPlaneAdjusts;
    GkFilletSolver& m_rSolver;
};

// The solver's equations plus: the rail point on one surface lies on a UV
// trim curve.
class GkRailUVCurveIntersectENFO : public GkEvalNFunctionsObject {
public:
    GkRailUVCurveIntersectENFO(const GkBSplineCurve& curve, const GkExtent1d& interval, const GkSurface& surface,
                               unsigned long railIndex, GkFilletSolver& solver);
    virtual ~GkRailUVCurveIntersectENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian, int& converged);

protected:
    const GkBSplineCurve& m_rCurve;
    GkExtent1d m_sInterval;
    const GkSurface& m_rSurface;
    unsigned long m_ulRailIndex;
    GkFilletSolver& m_rSolver;
};

// Two solvers' equations sharing the parameter pair of their common face.
class GkRailRailIntersectENFO : public GkEvalNFunctionsObject {
public:
    GkRailRailIntersectENFO(unsigned long railIndex, GkFilletSolver& solver, unsigned long otherRailIndex,
                            GkFilletSolver& other);
    virtual ~GkRailRailIntersectENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian, int& converged);

protected:
    unsigned long m_ulRailIndex;
    GkFilletSolver& m_rSolver;
    unsigned long m_ulOtherRailIndex;
    GkFilletSolver& m_rOther;
};

#endif
