#ifndef GKBSPLINESURFACE_H
#define GKBSPLINESURFACE_H

// The kernel's NURBS surface: one qd_surface record, laid out like the outside
// library's surface record, evaluated by the kernel's own NURBS routines.
// Every analytic surface with a NURBS form derives from it and may build its
// record only when first needed (MakeNurb, reached through EnsureNet).

#include "GkExtent2d.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"

#include <cstdint>

class GkBSplineCurve;

class GkBSplineSurface : public GkSurface {
public:
    // No record, not borrowed, knot type 1, form 9; no notice. Subclasses that
    // build their record later start here, with or without a context.
    GkBSplineSurface();
    // A deep copy of the other's record in this surface's pool (none when the
    // other has none); knot type and form taken over; sends created.
    GkBSplineSurface(const GkBSplineSurface& other);
    // A deep copy of the given qd_surface; sends created (which snaps knots
    // closer than 1e-12 to their predecessor).
    explicit GkBSplineSurface(const void* record);
    // Stores the record itself (no copy). A borrowed record (borrowed non-zero)
    // belongs to somebody else: the surface never frees it and sends neither
    // created nor destroyed. An owned record must be one single block of the
    // surface's pool.
    GkBSplineSurface(void* record, int borrowed);

    // ---- overrides, in the slot order of GkSurface ------------------------
    virtual ~GkBSplineSurface();
    virtual void Notify(GkNotifyOperation operation, void* first, void* second);
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual void AssertValid() const;
    virtual long AdjustSTEPUVDomain(const GkExtent2d& stepDomain);
    virtual long CalculateBoundingBox(const GkExtent2d& domain, GkExtent3d* box, GkPseudoBox* oriented,
                                      GkPolarBox* normals) const;
    virtual long Copy(const GkContext& context, GkSurface*& copy) const;
    virtual long CopyAndAddAnalytics(const GkContext& context, GkSurface*& copy) const;
    virtual long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value,
                                          double tolerance, GkBSplineCurve*& curve, const GkExtent2d* domain) const;
    virtual long CreateMirrorSurface(const GkContext& context, const GkAxis2Placement& mirror,
                                     GkSurface*& result) const;
    virtual long CreateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                     GkTA<GkSurface*>& results) const;
    virtual long Evaluate(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                          int triangular, GkVector3d* derivs) const;
    virtual long EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU,
                                int sideV, int triangular, GkVector3d* derivs) const;
    virtual long EvaluateApprox1stDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point,
                                              GkVector3d& su, GkVector3d& sv) const;
    // Clamps uv into the natural domain (unless the form is 10) and evaluates
    // the record: 1000, or 1001 (reported) when the record routine fails. The
    // host's escape callback is polled every 10000 calls.
    virtual long EvaluatePoint(const GkVector2d& uv, GkVector3d& point) const;
    virtual unsigned long GetDegree(GkSurfParamType direction) const;
    virtual long GetKnots(GkSurfParamType direction, GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    // From the first to the last knot in u and in v.
    virtual GkExtent2d GetNaturalUVDomain() const;
    virtual int IsParallelToVector(const GkVector3d& vector) const;
    virtual int PassesValidityCheck(GkValidityCheckType check, GkValidityCheckType& failed) const;
    virtual long Reverse(GkSurfParamType direction);
    virtual long Reparameterize(const GkExtent2d& domain);
    virtual long SplitAt(const GkContext& context, double value, GkSurfParamType direction, GkSurface*& first,
                         GkSurface*& second);
    virtual long SwapUV();
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long TrimWithDomain(GkExtent2d& domain);
    virtual long WriteToFile(const char* path, int withoutType, int overwrite) const;
    virtual long OutputGraphics(unsigned long kind, void* data, double first, double second, unsigned long count1,
                                unsigned long count2, double third, double fourth) const;
    virtual void DrawUV(unsigned long uCount, unsigned long vCount) const;
    virtual void Draw() const;
    virtual void DrawPolygon() const;

    // ---- appended slots (81 to 85) -----------------------------------------
    // corners is a 2 x 2 array of points [0][0], [1][0], [0][1], [1][1].
    virtual long CalculatePartialNetValues(const GkExtent2d& domain, GkVector3d (*corners)[2], GkExtent3d* box,
                                           GkPseudoBox* oriented, GkVector2d* uMeasures,
                                           GkVector2d* vMeasures) const;                       // 81
    virtual long DegreeElevate(GkSurfParamType direction, unsigned long degree);               // 82
    virtual long DegreeReduction(double tolerance, int both, GkSurfParamType direction);       // 83
    // 1000 when the record is present, else 1001 (reported); analytic
    // subclasses build their record here.
    virtual long MakeNurb();                                                                   // 84
    virtual long STEPInversion(const GkExtent2d& domain, const GkVector3d& point, double tolerance, GkVector2d& uv,
                               GkLocationType& location) const;                                // 85

    // ---- record access -----------------------------------------------------
    // The record, or null when there is none. A surface whose net is due (see
    // DeferNet) builds it here first.
    void* GetQdNurbPointer() const { return m_pRecord || !m_bNetDue ? m_pRecord : my_DueRecord(); }
    // Builds the record on demand (MakeNurb) when there is none: 1000 when a
    // record is present afterwards, else the failure. Every path that reads
    // the record of a surface that may be analytic passes here first.
    long EnsureNet() const { return m_pRecord ? 1000 : BuildNet(); }
    // Stores a new record; frees the present one first when freeOld is
    // non-zero and the surface owns it. No notice, borrowed flag unchanged.
    void SetQdNurbPointer(void* record, int freeOld);
    // Replaces the content by a copy of the record between the before-edit and
    // after-edit notices: 1000; 1006 without a context; 1001 on a surface
    // whose record is borrowed (it owns nothing it could exchange).
    long SetFromQdNurbs(void* record);
    // Replaces the record by a pool copy of a library result, freeing the old
    // one when owned; no notice (the library's in-place edits keep the
    // caches' keys). 1000, or 1001 (reported) when the result cannot be taken.
    long InstallSpxResult(const void* result);
    void SetBSplineSurfaceForm(GkBSplineSurfaceForm form) { m_eForm = form; }
    GkBSplineSurfaceForm GetBSplineSurfaceForm() const { return m_eForm; }
    GkKnotType GetKnotType() const { return (GkKnotType)m_eKnotType; }
    int IsBorrowed() const { return m_bBorrowed; }

    // ---- canonical description and expert access ----------------------------
    unsigned long GetNumberControlPoints(GkSurfParamType direction) const;
    unsigned long GetNumberNaturalKnots(GkSurfParamType direction) const;
    int IsRational() const;
    long GetKnotsExpert(GkSurfParamType direction, unsigned long first, unsigned long last, double* knots) const;
    long GetControlPointsExpert(GkControlPointFormType form, unsigned long uFirst, unsigned long uLast,
                                unsigned long vFirst, unsigned long vLast, unsigned long uStride,
                                unsigned long vStride, double* points) const;
    long GetControlPoint(GkControlPointFormType form, unsigned long i, unsigned long j, GkVector3d& point,
                         double& weight) const;
    long GetCanonical(unsigned long& uDegree, unsigned long& vDegree, GkTA<GkVector3d>& points,
                      GkBSplineSurfaceForm& form, GkTA<unsigned long>& uMultiplicities,
                      GkTA<unsigned long>& vMultiplicities, GkTA<double>& uKnots, GkTA<double>& vKnots,
                      GkKnotType& knotType, GkTA<double>& weights) const;
    static long CreateCanonical(const GkContext& context, unsigned long uDegree, unsigned long vDegree,
                                const GkTA<GkVector3d>& points, GkBSplineSurfaceForm form,
                                const GkTA<unsigned long>& uMultiplicities, const GkTA<unsigned long>& vMultiplicities,
                                const GkTA<double>& uKnots, const GkTA<double>& vKnots, GkKnotType knotType,
                                const GkTA<double>* weights, const GkExtent2d* domain, GkBSplineSurface*& result);
    long SetCanonical(unsigned long uDegree, unsigned long vDegree, const GkTA<GkVector3d>& points,
                      GkBSplineSurfaceForm form, const GkTA<unsigned long>& uMultiplicities,
                      const GkTA<unsigned long>& vMultiplicities, const GkTA<double>& uKnots,
                      const GkTA<double>& vKnots, GkKnotType knotType, const GkTA<double>* weights);
    long SetExpert(unsigned long uDegree, unsigned long vDegree, GkBSplineSurfaceForm form, GkEndKnotFormType endForm,
                   unsigned long uKnotCount, const double* uKnots, unsigned long vKnotCount, const double* vKnots,
                   GkControlPointFormType pointForm, unsigned long uStride, unsigned long vStride,
                   const double* points);
    long SetControlPoint(GkControlPointFormType form, unsigned long i, unsigned long j, const GkVector3d& point,
                         double weight);

    // ---- evaluation support --------------------------------------------------
    // The knot spans holding uv (side flag non-zero: spans [a, b)).
    long FindSpans(const GkVector2d& uv, int sideU, int sideV, unsigned long& uSpan, unsigned long& vSpan) const;
    void DrawNet() const {}

    // Drawing state shared by all surfaces.
    // ---- parameter-space edits, knots and degree, text file, analytic patches, shapes
    // Parameters following arc length (within 0.01), between the edit notices.
    long ReparametrizeWithArcLength();
    // Exact knot insertion and refinement: the surface keeps its shape and its
    // caches (no notice). direction 0 u, 1 v.
    long InsertOneKnot(double knot, unsigned long count, GkSurfParamType direction);
    long InsertKnots(GkSurfParamType direction, GkTA<double>& knots);
    long RefineSurface(const GkTA<double>& knots, GkSurfParamType direction);
    // Knots every distance apart (estimated along the iso curves); a distance
    // not above 0 is refused with 1007.
    long InsertKnotsByDistance(GkSurfParamType direction, double distance);
    // Removal within the tolerance, between the edit notices. Neither flag
    // set: nothing to remove, 1000.
    long RemoveKnots(double tolerance, int u, int v, GkTA<double>* uCandidates, GkTA<double>* vCandidates);
    long RemoveOneKnot(double knot, unsigned long count, GkSurfParamType direction, double tolerance,
                       unsigned long& removed);
    // Both surfaces get one degree and one knot vector in each direction;
    // each record is replaced in its own surface's pool.
    long SyncronizeSurfaceKnots(GkBSplineSurface* other, GkSurfParamType direction);
    // The bodies behind the virtual DegreeElevate and DegreeReduction.
    long ElevateDegreeInPlace(GkSurfParamType direction, unsigned long degree);
    long ReduceDegreeInPlace(double tolerance, int both, GkSurfParamType direction);

    // The surface text file: skip characters are dropped from the start.
    static long ReadFromFile(const GkContext& context, const char* path, GkBSplineSurface*& surface,
                             unsigned long skip);

    // Analytic patches. Angles in degrees.
    static long CreateConePatch(const GkContext& context, const GkAxis2Placement& placement, double bottomRadius,
                                double topRadius, double startAngle, double endAngle, double height,
                                GkNurbCircleParam parameterization, GkBSplineSurface*& result);
    static long CreateConeThroughBox(const GkContext& context, const GkAxis2Placement& placement, double radius,
                                     double halfAngle, double startAngle, double endAngle,
                                     GkNurbCircleParam parameterization, const GkExtent3d& box,
                                     GkBSplineSurface*& result);
    static long CreateCylinderThroughBox(const GkContext& context, const GkAxis2Placement& placement, double radius,
                                         double startAngle, double endAngle, GkNurbCircleParam parameterization,
                                         const GkExtent3d& box, GkBSplineSurface*& result);
    // S(0,0) = p1, S(1,0) = p2, S(0,1) = p3, S(1,1) = p4.
    static long CreateBilinearSurface(const GkContext& context, const GkVector3d& p1, const GkVector3d& p2,
                                      const GkVector3d& p3, const GkVector3d& p4, GkBSplineSurface*& result);
    static long CreateLinearSweep(const GkContext& context, const GkBSplineCurve& profile, const GkVector3d& sweep,
                                  GkBSplineSurface*& result);
    // keepProfileInU 0: u runs around the axis, v along the profile.
    static long CreateSurfOfRevolution(const GkContext& context, const GkBSplineCurve* profile,
                                       const GkVector3d& axisPoint, const GkVector3d& axisDirection, double angle,
                                       GkBSplineSurface*& result, int keepProfileInU);
    static long CreateSphereFromArcs(const GkContext& context, const GkTA<GkBSplineCurve*>& arcs, double tolerance,
                                     GkTA<GkCurve*>& trimCurves, GkTA<GkOrTy>& orientations,
                                     GkBSplineSurface*& result);

    // Ruled, swept and swung surfaces.
    static long CreateRuledSurface(const GkContext& context, const GkBSplineCurve& first,
                                   const GkBSplineCurve& second, GkSurfParamType direction,
                                   GkBSplineSurface*& result);
    static long CreateRuledSurfaceSafe(const GkContext& context, GkBSplineCurve& first, GkBSplineCurve& second,
                                       GkSurfParamType direction, GkBSplineSurface*& result);
    static long CreateSweptSurface(const GkContext& context, const GkBSplineCurve* profile,
                                   const GkBSplineCurve* trajectory, const GkBSplineCurve* third, int mode,
                                   double tolerance, GkBSplineSurface*& result);
    static long CreateSwungSurface(const GkContext& context, const GkBSplineCurve* profile,
                                   const GkBSplineCurve* trajectory, double scale, GkBSplineSurface*& result);
    static long CreateTrimmedPlaneFromRuled(const GkContext& context, const GkBSplineCurve& first,
                                            const GkBSplineCurve& second, GkTA<GkCurve*>& trimCurves,
                                            GkTA<GkOrTy>& orientations, GkBSplineSurface*& result);

    // Shape tests.
    long TestForFilletSurface(const GkContext& context, double tolerance, int& isFillet, unsigned long& kind,
                              unsigned long& variation, GkSurfParamType& direction, int& convex) const;
    long TestDegenerate(double tolerance, unsigned long& first, unsigned long& second) const;
    // 1000 when every corner normal is at least tolerance long, else 1023.
    long TestCornerNormals(double tolerance) const;
    // (end of editing block)

    // ---- fitting, Gordon, Coons, corner blends, extension, skinning, joining
    // Results are new objects in the given context, owned by the caller and
    // written only on success. Library failures answer 1001.
    long AdjustBoundaryCurve(const GkBSplineCurve* curve, GkSurfParamType direction, int lowSide, double fraction);
    long ApproximateOffsetSurface(const GkContext& context, double distance, double tolerance,
                                  GkBSplineSurface*& result) const;
    // points: a x b points row by row, point (i, j) at i * b + j.
    static long ApproximatePoints(const GkContext& context, const GkTA<GkVector3d>& points, unsigned long a,
                                  unsigned long b, unsigned long degreeU, unsigned long degreeV, double* tolerance,
                                  GkBSplineSurface*& result);
    static long ApproximateRandomPoints(const GkContext& context, const GkTA<GkVector3d>& points,
                                        unsigned long countU, unsigned long countV, unsigned long degreeU,
                                        unsigned long degreeV, const GkTA<GkBSplineCurve*>* boundaries,
                                        unsigned long mode, GkBSplineSurface*& result);
    long ApproximateRationalSurface(const GkContext& context, double tolerance, GkBSplineSurface*& result) const;
    long ApproximateSubSurface(const GkContext& context, const GkTA<GkBSplineCurve*>& first,
                               const GkTA<GkBSplineCurve*>& second, double tolerance,
                               GkBSplineSurface*& result) const;
    long CalculateCrossBoundaryDerivative(const GkContext& context, GkSurfParamType direction, int lowSide,
                                          GkBSplineCurve*& result) const;
    // Rewrites the net of a single-patch surface as power-basis coefficients
    // and sets form 10.
    long ConvertToPowerBasis();
    static long CreateGordenSurface(const GkContext& context, const GkTA<GkBSplineCurve*>& first,
                                    const GkTA<GkBSplineCurve*>& second, GkBSplineSurface*& result);
    // boundaries: u low, u high (running in v), v low, v high (running in u);
    // derivatives: none or the four cross-boundary derivative curves.
    static long CreateCoonsPatch(const GkContext& context, double tolerance, int bilinear,
                                 const GkTA<GkBSplineCurve*>& boundaries, const GkTA<GkBSplineCurve*>& derivatives,
                                 GkBSplineSurface*& result);
    static long CreateCornerBlend(const GkContext& context, const GkTA<GkCurve*>& curves,
                                  const GkTA<GkOrTy>& orientations, const GkTA<GkBSplineCurve*>& uvCurves,
                                  const GkTA<GkSurface*>& surfaces, double distanceTolerance, double angleTolerance,
                                  GkTA<GkSurface*>& result);
    // side: 0 the start, 1 the end, 2 both ends of the direction.
    long CreateExtendedSurface(const GkContext& context, GkSurfParamType direction, unsigned long side,
                               double distance, GkContinuityType continuity, GkBSplineSurface*& result) const;
    long CreateExtendedSurface(const GkContext& context, GkSurfParamType direction, double distance,
                               GkContinuityType continuity, GkBSplineSurface*& result) const;
    long CreateExtendedSurface(const GkContext& context, double distance, GkContinuityType continuity,
                               GkBSplineSurface*& result) const;
    long CreateUVExtendedSurface(const GkContext& context, const GkVector2d& uv, GkContinuityType continuity,
                                 int periodicU, int periodicV, const GkVector2d& size,
                                 GkBSplineSurface*& result) const;
    long CreateExtendedTrimmedSurface(const GkContext& context, const GkExtent2d& box, GkContinuityType continuity,
                                      GkSurface*& result) const;
    long EvaluatePointOnExtendedSurface(const GkVector2d& uv, GkVector3d& point) const;
    static long CreateSkinnedSurface(const GkContext& context, const GkTA<GkBSplineCurve*>& sections, int compatible,
                                     GkSurfParamType direction, double value, GkBSplineCurve* startTangent,
                                     GkBSplineCurve* endTangent, int alternative, const GkTA<double>* parameters,
                                     GkBSplineSurface** tangentSurfaces, GkBSplineSurface*& result,
                                     unsigned long degree);
    static long InterpolatePoints(const GkContext& context, const GkTA<GkVector3d>& points, unsigned long nu,
                                  unsigned long nv, unsigned long degreeU, unsigned long degreeV,
                                  const GkTA<GkBSplineCurve*>* boundaries, const GkTA<double>* uParameters,
                                  const GkTA<double>* vParameters, GkInterpolationType type,
                                  GkBSplineSurface*& result);
    static long CreateNSidedPatch(const GkContext& context, const GkTA<GkBSplineCurve*>& boundaries,
                                  const GkTA<GkBSplineCurve*>& cross, double value, GkTA<GkSurface*>& result);
    // Side flags: 1 the side at the minimum parameter, 0 at the maximum.
    long JoinWith(GkSurfParamType ownType, int ownFlag, GkBSplineSurface* other, GkSurfParamType otherType,
                  int otherFlag, double tolerance);
    // The library forms of TrimWithDomain and AdjustSTEPUVDomain (box edges
    // snapped to nearby knots, the piece cut out in place).
    long TrimWithDomainByLibrary(GkExtent2d& box);
    long AdjustSTEPUVDomainByLibrary(const GkExtent2d& domain);
    long GetMeasures(double& first, double& second, double& third) const;
    // (end of construction block)

    // --- S12 ---
    // A joined copy of this surface and other when the point lies on a side of
    // each and the two sides are one curve; result null otherwise (1000).
    long JoinAtPoint(const GkContext& context, const GkVector3d& point, const GkBSplineSurface& other,
                     double tolerance, GkBSplineSurface*& result) const;
    // --- end S12 ---

    static long s_lSurfaceDrawingMode;
    static long s_lNumUBetween;
    static long s_lNumVBetween;

protected:
    // Swaps the records of the two surfaces, nothing else.
    void SwapRecords(GkBSplineSurface& other);
    // The slow half of EnsureNet: MakeNurb and its report.
    long BuildNet() const;
    // Marks the net as due: the surface counts as having its net, which
    // MakeNurb builds when it is first asked for (GetQdNurbPointer or
    // EnsureNet). The canonical factories hand out analytic surfaces this way,
    // so that surfaces only ever asked analytic questions never pay for one.
    void DeferNet() { m_bNetDue = 1; }
    // The slow half of GetQdNurbPointer for a due net.
    void* my_DueRecord() const;

    void* m_pRecord;                  // qd_surface, or null until built
    int32_t m_bBorrowed;              // non-zero: the record is somebody else's
    int32_t m_eKnotType;              // GkKnotType, 1
    GkBSplineSurfaceForm m_eForm;     // 1 cylinder, 2 cone, 4 revolution, 9 general, 10 power basis
    int32_t m_bNetDue;                // non-zero: the net is built on first demand (DeferNet)
};

// The record of a surface (null for none).
inline void* GET_QD_SURFACE(const GkBSplineSurface* surface) { return surface ? surface->GetQdNurbPointer() : nullptr; }

// The number of surface evaluations since the library was loaded.
unsigned long gksurf_GetSurfEvalCount();
void gksurf_SetDrawingMode(long mode);
void gksurf_SetUVHatchCount(long uCount, long vCount);

#endif
