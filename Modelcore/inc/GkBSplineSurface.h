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
    void* GetQdNurbPointer() const { return m_pRecord; }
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
    // (end of editing block)

    // ---- fitting, Gordon, Coons, corner blends, extension, skinning, joining
    // (end of construction block)

    static long s_lSurfaceDrawingMode;
    static long s_lNumUBetween;
    static long s_lNumVBetween;

protected:
    // Swaps the records of the two surfaces, nothing else.
    void SwapRecords(GkBSplineSurface& other);
    // The slow half of EnsureNet: MakeNurb and its report.
    long BuildNet() const;

    void* m_pRecord;                  // qd_surface, or null until built
    int32_t m_bBorrowed;              // non-zero: the record is somebody else's
    int32_t m_eKnotType;              // GkKnotType, 1
    GkBSplineSurfaceForm m_eForm;     // 1 cylinder, 2 cone, 4 revolution, 9 general, 10 power basis
};

// The record of a surface (null for none).
inline void* GET_QD_SURFACE(const GkBSplineSurface* surface) { return surface ? surface->GetQdNurbPointer() : nullptr; }

// The number of surface evaluations since the library was loaded.
unsigned long gksurf_GetSurfEvalCount();
void gksurf_SetDrawingMode(long mode);
void gksurf_SetUVHatchCount(long uCount, long vCount);

#endif
