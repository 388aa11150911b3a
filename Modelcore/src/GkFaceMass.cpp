// Mass properties of faces: the approximate way through a tessellated copy,
// the precise way by a nested adaptive integration (Green's theorem along the
// oriented UV trim boundary, an inner integral up each iso line).
#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkFaceuse.h"
#include "GkIntegrator.h"
#include "GkOffsetSurface.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "gkos_math.h"

#define GK_FACE_MASS_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

const unsigned long kPropertyCount = 27;
const unsigned long kIntegratorSteps = 10000;
const double kScaleFloor = 1e-24;

struct my_CurveArrayGuard {
    GkTA<GkBSplineCurve*>& curves;
    ~my_CurveArrayGuard()
    {
        for (unsigned long i = 0; i < curves.GetSize(); i++)
            delete curves[i];
        curves.SetSize(0);
    }
};

// Area elements of one surface side at (u, v) into the derivative array:
// component 1 is overwritten, 2 and 4-15 accumulate.
long my_AddAreaElements(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& reference,
                        GkTA<double>& dydx, GkVector3d& relative, double& dA, GkVector3d& normal)
{
    GkVector3d derivs[4];
    long const status = surface.EvaluateSimple(uv, 1, 1, 0, 0, 0, derivs);
    if (status != 1000)
        return status;
    relative = derivs[0] - reference;
    normal = derivs[2] * derivs[1]; // S_u x S_v
    dA = normal.Length();
    double const x = relative.x, y = relative.y, z = relative.z;
    dydx[1] = dA;
    dydx[2] += dA;
    dydx[4] += x * dA;
    dydx[5] += y * dA;
    dydx[6] += z * dA;
    dydx[7] += x * x * dA;
    dydx[8] += y * y * dA;
    dydx[9] += z * z * dA;
    dydx[10] += y * z * dA;
    dydx[11] += x * z * dA;
    dydx[12] += x * y * dA;
    dydx[13] += (y * y + z * z) * dA;
    dydx[14] += (x * x + z * z) * dA;
    dydx[15] += (x * x + y * y) * dA;
    return 1000;
}

void my_Zero(GkTA<double>& values)
{
    for (unsigned long i = 0; i < values.GetSize(); i++)
        values[i] = 0.0;
}

long my_Integrate(const GkODEIntegFuncEvalObj& integrand, GkTA<double>& results, double x1, double x2,
                  double accuracy, const GkTA<double>* floors)
{
    GkODEIntegrator integrator(integrand, kIntegratorSteps, kScaleFloor);
    unsigned long good = 0, bad = 0;
    return integrator.RungeKuttaODEIntegrate(results, x1, x2, accuracy, (x2 - x1) / 2.0, 0.0, good, bad, floors);
}

} // namespace

// ---- integrands ---------------------------------------------------------------------

GkODEAreaIFEO::GkODEAreaIFEO(const GkSurface& surface, const GkCurve& curve, double lowerV, double innerAccuracy,
                             GkTA<double>* floors, const GkVector3d& point, double thickness)
    : m_rSurface(surface), m_rCurve(curve), m_dLowerV(lowerV), m_dInnerAccuracy(innerAccuracy),
      m_pFloors(floors), m_sPoint(point), m_dThickness(thickness)
{
}

GkODEAreaIFEO::~GkODEAreaIFEO() {}

long GkODEAreaIFEO::Evaluate(double t, GkTA<double>&, GkTA<double>& dydx) const
{
    GkVector3d values[2];
    long status = m_rCurve.Evaluate(t, 1, 0, values);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }
    double const u = values[0].x, v = values[0].y, dudt = values[1].x;
    my_Zero(dydx);
    if (gkos_Fabs(dudt) <= 1e-12)
        return 1000;

    GkODEIsoCurveLengthIFEO inner(m_rSurface, u, m_sPoint, m_dThickness);
    GkTA<double> results(*m_rCurve.GetContext());
    results.SetSize(kPropertyCount);
    my_Zero(results);
    status = my_Integrate(inner, results, m_dLowerV, v, m_dInnerAccuracy, m_pFloors);
    if (status != 1000)
        return 1000; // this boundary point contributes nothing
    for (unsigned long k = 0; k < kPropertyCount && k + 1 < dydx.GetSize(); k++)
        dydx[k + 1] = -results[k] * dudt;
    return 1000;
}

GkODEIsoCurveLengthIFEO::GkODEIsoCurveLengthIFEO(const GkSurface& surface, double u, const GkVector3d& point,
                                                 double thickness)
    : m_rSurface(surface), m_dU(u), m_sPoint(point), m_dThickness(thickness)
{
}

GkODEIsoCurveLengthIFEO::~GkODEIsoCurveLengthIFEO() {}

long GkODEIsoCurveLengthIFEO::Evaluate(double v, GkTA<double>&, GkTA<double>& dydx) const
{
    my_Zero(dydx);
    if (dydx.GetSize() < kPropertyCount + 1) {
        GK_FACE_MASS_REPORT(1007);
        return 1007;
    }
    GkVector2d const uv(m_dU, v);
    GkVector3d P, N;
    double dA = 0.0;

    if (m_dThickness < 1e-12) {
        long status = my_AddAreaElements(m_rSurface, uv, m_sPoint, dydx, P, dA, N);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
        if (N.LengthSquared() > 1e-24) {
            status = N.Unitize();
            if (status != 1000) {
                GK_FACE_MASS_REPORT(status);
                return status;
            }
        }
        double const x = P.x, y = P.y, z = P.z;
        double const dV = N.z * dA * z; // divergence theorem with the field (0, 0, z)
        dydx[3] = dV;
        dydx[16] = x * dV;
        dydx[17] = y * dV;
        dydx[18] = z * dV / 2.0;
        dydx[19] = x * x * dV;
        dydx[20] = y * y * dV;
        dydx[21] = z * z * dV / 3.0;
        dydx[22] = y * z * dV / 2.0;
        dydx[23] = x * z * dV / 2.0;
        dydx[24] = x * y * dV;
        dydx[25] = (z * z / 3.0 + y * y) * dV;
        dydx[26] = (z * z / 3.0 + x * x) * dV;
        dydx[27] = (x * x + y * y) * dV;
        return 1000;
    }

    // A shell of the thickness centred on the surface: both offset sides.
    GkVector3d sidePoints[2];
    double sideAreas[2] = {0.0, 0.0};
    double const distances[2] = {m_dThickness / 2.0, -m_dThickness / 2.0};
    for (int side = 0; side < 2; side++) {
        GkOffsetSurface offset(distances[side], const_cast<GkSurface&>(m_rSurface), 0);
        offset.OnStack(m_rSurface.GetContext());
        long const status = my_AddAreaElements(offset, uv, m_sPoint, dydx, sidePoints[side], sideAreas[side], N);
        if (status != 1000) {
            GK_FACE_MASS_REPORT(status);
            return status;
        }
    }
    double const t = m_dThickness;
    double const dV = dydx[2] * t / 2.0;
    dydx[3] = dV;

    // Centroid fraction across the thickness: the mean of 101 stations
    // weighted by the linearly varying area.
    double const h = t / 100.0;
    double W = h * sideAreas[0];
    double c = 0.0;
    for (int k = 1; k <= 100; k++) {
        double const s = k / 100.0;
        double const w = h * (sideAreas[0] + (sideAreas[1] - sideAreas[0]) * s);
        if (w + W != 0.0)
            c = c + (s - c) * w / (w + W);
        W = W + w;
    }
    GkVector3d const Pc = sidePoints[0] + c * (sidePoints[1] - sidePoints[0]);
    double const x = Pc.x, y = Pc.y, z = Pc.z;
    double const products[12] = {x,     y,     z,     x * x,         y * y,         z * z,
                                 y * z, x * z, x * y, y * y + z * z, x * x + z * z, x * x + y * y};
    for (int k = 0; k < 12; k++)
        dydx[16 + k] = products[k] * dV;
    return 1000;
}

// ---- face properties ----------------------------------------------------------------

long GkFace::ComputeProperties(const GkVector3d& point, double& area, double& volume, GkVector3d& centroid,
                               GkVector3d* moments, double thickness, double maxEdgeLength) const
{
    GkBrep* const ownBrep = GetBrep();
    if (!ownBrep || !moments) {
        GK_FACE_MASS_REPORT(1006);
        return 1006;
    }
    GkContext scratch(1000, 200, 200, 200);
    struct ScratchBrep {
        GkBrep* brep;
        ~ScratchBrep() { delete brep; }
    } guard{new (scratch) GkBrep};

    GkTA<GkFace*> faces(scratch);
    faces.Add(const_cast<GkFace*>(this));
    long status = ownBrep->CopyFaces(faces, guard.brep);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }

    if (thickness == 0.0) {
        GkFaceuse* const upward = GetUpwardFaceuse();
        GkOrTy orientation = upward ? upward->GetOrientation() : 1;
        GkShell* const shell = upward ? upward->GetShell() : nullptr;
        GkRegion* const region = shell ? shell->GetRegion() : nullptr;
        if (region && region != ownBrep->GetInfiniteRegion() && upward->GetOtherFaceuse())
            orientation = upward->GetOtherFaceuse()->GetOrientation();
        if (orientation == 2) {
            GkTA<GkFace*> copies(scratch);
            guard.brep->GetFaces(copies);
            for (unsigned long i = 0; i < copies.GetSize(); i++) {
                status = copies[i]->SwapUV();
                if (status != 1000) {
                    GK_FACE_MASS_REPORT(status);
                    return status;
                }
            }
        }
    }

    status = guard.brep->ComputeProperties(point, area, volume, centroid, moments, thickness, maxEdgeLength, 0.0,
                                           20.0, 0.0);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }
    return 1000;
}

long GkFace::ComputePreciseProperties(GkOrTy orientation, double accuracy, const GkVector3d& point,
                                      double areaScale, double thickness, double& area, double& volume,
                                      GkTA<GkVector3d>& moments) const
{
    moments.SetSize(8);
    for (unsigned long i = 0; i < 8; i++)
        moments[i].Set(0.0, 0.0, 0.0);
    const GkContext* const context = GetContext();
    GkSurface* const surface = GetSurface();
    if (!context || !surface) {
        GK_FACE_MASS_REPORT(1006);
        return 1006;
    }

    GkTA<unsigned long> counts(*context);
    GkTA<GkBSplineCurve*> curves(*context);
    my_CurveArrayGuard curveGuard{curves};
    long status = CreateOrientedTrimBoundary(*context, 1, 1, counts, curves);
    if (status != 1000) {
        GK_FACE_MASS_REPORT(status);
        return status;
    }

    GkTA<double> floors(*context);
    floors.SetSize(kPropertyCount);
    for (unsigned long i = 0; i < kPropertyCount; i++)
        floors[i] = 1e20;
    double const sign = orientation == 1 ? -1.0 : 1.0;
    double const lowerV = GetUVDomain().GetMin().y;

    double areaSum = 0.0, volumeSum = 0.0;
    GkTA<double> results(*context);
    for (unsigned long c = 0; c < curves.GetSize(); c++) {
        GkBSplineCurve* const curve = curves[c];
        if (!curve)
            continue;
        floors[0] = areaScale / 10.0;
        GkODEAreaIFEO integrand(*surface, *curve, lowerV, accuracy / 10.0, &floors, point, thickness);
        GkExtent1d const interval = curve->GetNaturalInterval();
        results.SetSize(kPropertyCount);
        my_Zero(results);
        if (my_Integrate(integrand, results, interval.GetMin(), interval.GetMax(), accuracy / 10.0, &floors) !=
            1000)
            continue; // a curve that cannot be integrated is left out
        areaSum += results[1];
        volumeSum += sign * results[2];
        for (unsigned long e = 0; e < 8; e++) {
            double const s = e < 4 ? 1.0 : sign;
            GkVector3d& m = moments[e];
            m.x += s * results[3 + 3 * e];
            m.y += s * results[4 + 3 * e];
            m.z += s * results[5 + 3 * e];
        }
    }
    area = areaSum;
    volume = volumeSum;
    return 1000;
}

