#ifndef GKCRVONSURF_H
#define GKCRVONSURF_H

// The space curve traced on a surface by a curve in its parameter plane:
// C(t) = S(u(t), v(t)). It passes as a B-spline curve, but its record is only a
// cached approximation built on demand by MakeNurb and dropped on every edit;
// evaluation always goes through the parameter curve and the surface.

#include "GkBSplineCurve.h"
#include "GkExtent2d.h"
#include "GkSurface.h"

enum { GK_TYPE_CRV_ON_SURF = 15210 };

class GkCrvOnSurf : public GkBSplineCurve {
public:
    // ownership 0 references the curve and the surface, 1 owns a private copy
    // of the curve, 2 private copies of both (copies made in the curve's context).
    GkCrvOnSurf(GkCurve& uvCurve, GkSurface& surface, const GkExtent2d* uvDomain, unsigned long ownership);
    GkCrvOnSurf(const GkCrvOnSurf& other);
    virtual ~GkCrvOnSurf();

    // Overrides, in slot order.
    virtual long GetType() const { return 15210; }
    virtual int IsKindOf(long id) const { return id == 15210 || GkBSplineCurve::IsKindOf(id); }
    virtual void Dump() const;
    virtual long Copy(const GkContext& context, GkCurve*& copy) const;
    virtual long Evaluate(double t, unsigned long derivatives, int leftEval, GkVector3d* out) const;
    virtual long EvaluatePoint(double t, GkVector3d& point) const;
    virtual unsigned long GetDegree() const { return 3; }
    virtual long GetKnots(GkTA<double>& knots, GkTA<unsigned long>* multiplicities) const;
    virtual GkExtent1d GetNaturalInterval() const;
    virtual int IsAnalytic() const { return 0; }
    virtual int IsBounded() const;
    virtual long MakeNurb();
    virtual long ReverseParameterization(const GkExtent1d& interval, GkExtent1d& reversed);
    virtual long EditParameterization(const GkExtent1d& interval);
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale);
    virtual long Trim(GkExtent1d& interval);

    GkCurve* GetUVCurve() const { return m_pUVCurve; }
    GkSurface* GetBaseSurface() const { return m_pSurface; }

protected:
    double m_dNurbTolerance;   // below 1e-12: derived from the curve's length
    GkCurve* m_pUVCurve;
    GkSurface* m_pSurface;
    GkExtent2d m_sUVDomain;    // Evaluate clamps into it and takes its side flags from it
    unsigned long m_lOwnership;

private:
    GkCrvOnSurf& operator=(const GkCrvOnSurf&) = delete;
    void my_TakePrivateCopies();
    long my_BeginEdit();
    long my_EndEdit(long status);
};

#endif
