// Elementary neutral surfaces as implicit functions with their gradients,
// evaluated in model space (plane, sphere) or through the transform into
// their own frame (cylinder, cone, tori); and the point record's vector
// operations.

#include "QxKalyxMathInternal.h"

#include "GkMatrix.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>

// Gives a neutral surface as a scalar function F that is zero on the surface, with its partial
// derivatives. Convert picks the class from the minor type and my_Make builds it; given a
// coordinate system, MakeTransformedSurface wraps the function so that callers keep passing
// model-space points. Ownership moves through the auto pointers, and a result is set only on
// success, which is status 1000. CanConvertToQxAnalyticSurface answers for the same types without
// building anything.
QxAnalyticSurface::~QxAnalyticSurface() {}

// ---- plane and sphere, in model space --------------------------------------------------

QxAnalyticPlane::QxAnalyticPlane(double x0, double y0, double z0, double a, double b, double c)
    : m_dX0(x0), m_dY0(y0), m_dZ0(z0), m_dA(a), m_dB(b), m_dC(c)
{
}

double QxAnalyticPlane::F(double x, double y, double z) const
{
    // With a normal of unit length this is the signed distance, positive on the side the normal
    // points to. For origin (0, 0, 1) and normal (0, 0, 1), the point (5, 5, 3) gives 2.
    return m_dA * (x - m_dX0) + m_dB * (y - m_dY0) + m_dC * (z - m_dZ0);
}

double QxAnalyticPlane::dFdx(double, double, double) const { return m_dA; }
double QxAnalyticPlane::dFdy(double, double, double) const { return m_dB; }
double QxAnalyticPlane::dFdz(double, double, double) const { return m_dC; }

QxAnalyticSphere::QxAnalyticSphere(double cx, double cy, double cz, double radius)
    : m_dCx(cx), m_dCy(cy), m_dCz(cz), m_dRadius(radius)
{
}

double QxAnalyticSphere::F(double x, double y, double z) const
{
    double const dx = x - m_dCx, dy = y - m_dCy, dz = z - m_dCz;
    // A difference of squares, not a distance: with radius 2, a point 3 away from the centre gives
    // 9 - 4 = 5. It is negative inside and needs no square root.
    return dx * dx + dy * dy + dz * dz - m_dRadius * m_dRadius;
}

double QxAnalyticSphere::dFdx(double x, double, double) const { return 2.0 * (x - m_dCx); }
double QxAnalyticSphere::dFdy(double, double y, double) const { return 2.0 * (y - m_dCy); }
double QxAnalyticSphere::dFdz(double, double, double z) const { return 2.0 * (z - m_dCz); }

// ---- cylinder, cone and tori, in their own frame ------------------------------------

QxAnalyticCylinder::QxAnalyticCylinder(double radius, double minorRadius)
    : m_dRadius(radius), m_dScale(radius / minorRadius)
{
}

double QxAnalyticCylinder::F(double x, double y, double) const
{
    // The ellipse equation multiplied by the squared radius. m_dScale stretches y so that the
    // minor radius counts as the full one: with radius 4 and minor radius 2 the scale is 2, and
    // (0, 2) gives 4 * 4 - 16 = 0.
    return x * x + m_dScale * m_dScale * y * y - m_dRadius * m_dRadius;
}

double QxAnalyticCylinder::dFdx(double x, double, double) const { return 2.0 * x; }
double QxAnalyticCylinder::dFdy(double, double y, double) const { return 2.0 * m_dScale * m_dScale * y; }
double QxAnalyticCylinder::dFdz(double, double, double) const { return 0.0; }

// A minor radius within 1e-15 of zero cannot be divided by, so the section is then taken as
// circular, with scale 1.
QxAnalyticCone::QxAnalyticCone(double radius, double minorRadius, double semiAngle)
    : m_dRadius(radius), m_dScale(std::fabs(minorRadius) > 1e-15 ? radius / minorRadius : 1.0),
      m_dSlope(std::tan(semiAngle))
{
}

double QxAnalyticCone::F(double x, double y, double z) const
{
    // The section radius at height z, negative beyond the apex. Since it is squared, the mirrored
    // half of the cone satisfies F = 0 too: with radius 1 and slope 1, z = -2 gives r = -1 and the
    // same section as z = 0.
    double const r = m_dRadius + m_dSlope * z;
    return x * x + m_dScale * m_dScale * y * y - r * r;
}

double QxAnalyticCone::dFdx(double x, double, double) const { return 2.0 * x; }
double QxAnalyticCone::dFdy(double, double y, double) const { return 2.0 * m_dScale * m_dScale * y; }
double QxAnalyticCone::dFdz(double, double, double z) const { return -2.0 * m_dSlope * (m_dRadius + m_dSlope * z); }

QxAnalyticTorus::QxAnalyticTorus(double majorRadius, double minorRadius)
    : m_dMajor(majorRadius), m_dMinor(minorRadius)
{
}

double QxAnalyticTorus::F(double x, double y, double z) const
{
    // Expands (rho - R)^2 + z^2 - r^2, where rho is the distance from the z axis, R the major and
    // r the minor radius. With R = 5 and r = 2, (7, 0, 0) gives 49 - 70 - 4 + 25 = 0.
    return x * x + y * y + z * z - 2.0 * m_dMajor * std::sqrt(x * x + y * y) - m_dMinor * m_dMinor +
           m_dMajor * m_dMajor;
}

double QxAnalyticTorus::dFdx(double x, double y, double) const
{
    return 2.0 * x - 2.0 * m_dMajor * x / std::sqrt(x * x + y * y);
}

double QxAnalyticTorus::dFdy(double x, double y, double) const
{
    return 2.0 * y - 2.0 * m_dMajor * y / std::sqrt(x * x + y * y);
}

double QxAnalyticTorus::dFdz(double, double, double z) const { return 2.0 * z; }

QxAnalyticDegenerateTorus::QxAnalyticDegenerateTorus(double majorRadius, double minorRadius)
    : m_dMajor(majorRadius), m_dMinor(minorRadius)
{
}

// F and the three derivatives are built on this term, so a change here affects them together.
double QxAnalyticDegenerateTorus::lhs(double x, double y, double z) const
{
    return x * x + y * y + z * z - m_dMajor * m_dMajor - m_dMinor * m_dMinor;
}

double QxAnalyticDegenerateTorus::F(double x, double y, double z) const
{
    double const L = lhs(x, y, z);
    // Squaring removes the square root of QxAnalyticTorus, so this form also vanishes on the inner
    // sheet that exists when the minor radius exceeds the major. With major 1 and minor 2, both
    // (3, 0, 0) and (1, 0, 0) give 16 - 16 = 0, while QxAnalyticTorus gives -4 at the second
    // point.
    return L * L - 4.0 * m_dMajor * m_dMajor * (m_dMinor * m_dMinor - z * z);
}

double QxAnalyticDegenerateTorus::dFdx(double x, double y, double z) const { return 4.0 * lhs(x, y, z) * x; }
double QxAnalyticDegenerateTorus::dFdy(double x, double y, double z) const { return 4.0 * lhs(x, y, z) * y; }

double QxAnalyticDegenerateTorus::dFdz(double x, double y, double z) const
{
    // The second term comes from the z^2 inside the bracket of F, which has no counterpart in x
    // and y.
    return 4.0 * lhs(x, y, z) * z + 8.0 * m_dMajor * m_dMajor * z;
}

// ---- a surface in its own frame --------------------------------------------------------

QxTransformedAnalyticSurface::QxTransformedAnalyticSurface(QxStdAutoPtr<QxAnalyticSurface>& surface, double** rows)
    : m_pSurface(surface.release())
{
    // The surface has been taken over from the caller's pointer, which is left empty. The matrix
    // is copied, so the rows need not outlive the constructor.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_aMatrix[i][j] = rows[i][j];
}

QxTransformedAnalyticSurface::~QxTransformedAnalyticSurface() {}

double QxTransformedAnalyticSurface::Tx(double x, double y, double z) const
{
    return m_aMatrix[0][0] * x + m_aMatrix[0][1] * y + m_aMatrix[0][2] * z + m_aMatrix[0][3];
}

double QxTransformedAnalyticSurface::Ty(double x, double y, double z) const
{
    return m_aMatrix[1][0] * x + m_aMatrix[1][1] * y + m_aMatrix[1][2] * z + m_aMatrix[1][3];
}

double QxTransformedAnalyticSurface::Tz(double x, double y, double z) const
{
    return m_aMatrix[2][0] * x + m_aMatrix[2][1] * y + m_aMatrix[2][2] * z + m_aMatrix[2][3];
}

double QxTransformedAnalyticSurface::Tq(double x, double y, double z) const
{
    return m_aMatrix[3][0] * x + m_aMatrix[3][1] * y + m_aMatrix[3][2] * z + m_aMatrix[3][3];
}

double QxTransformedAnalyticSurface::F(double x, double y, double z) const
{
    double const Q = Tq(x, y, z);
    return m_pSurface->F(Tx(x, y, z) / Q, Ty(x, y, z) / Q, Tz(x, y, z) / Q);
}

double QxTransformedAnalyticSurface::my_Gradient(int j, double x, double y, double z) const
{
    double const X = Tx(x, y, z), Y = Ty(x, y, z), Z = Tz(x, y, z), Q = Tq(x, y, z);
    double const lx = X / Q, ly = Y / Q, lz = Z / Q, Q2 = Q * Q;
    double const (&M)[4][4] = m_aMatrix;
    // Chain rule through the division by Q: the derivative of X / Q along axis j is (M[0][j] * Q -
    // M[3][j] * X) / Q^2. With a last row of (0, 0, 0, 1) this reduces to M[0][j]; with (0, 0, 0,
    // 2) and M[0][0] = 4 it gives 4 * 2 / 4 = 2.
    return m_pSurface->dFdx(lx, ly, lz) * (M[0][j] * Q - M[3][j] * X) / Q2 +
           m_pSurface->dFdy(lx, ly, lz) * (M[1][j] * Q - M[3][j] * Y) / Q2 +
           m_pSurface->dFdz(lx, ly, lz) * (M[2][j] * Q - M[3][j] * Z) / Q2;
}

double QxTransformedAnalyticSurface::dFdx(double x, double y, double z) const { return my_Gradient(0, x, y, z); }
double QxTransformedAnalyticSurface::dFdy(double x, double y, double z) const { return my_Gradient(1, x, y, z); }
double QxTransformedAnalyticSurface::dFdz(double x, double y, double z) const { return my_Gradient(2, x, y, z); }

// ---- from neutral surfaces -------------------------------------------------------------------

long MakeTransformedSurface(QxStdAutoPtr<QxAnalyticSurface>& local, QxCoordinateSystem const& system,
                            QxStdAutoPtr<QxAnalyticSurface>& result)
{
    QxSpxStack workspace;
    rmatrix* matrix = nullptr;
    long const status = system.GlobalToLocalTransform(workspace(), matrix);
    if (status != 1000)
        return qxmath::Report(status, __LINE__);
    double** rows = nullptr;
    M_rmarmp(matrix, &rows);
    // Ownership of local passes to the wrapper here, so a failed transform above leaves it with
    // the caller.
    QxTransformedAnalyticSurface* made = new QxTransformedAnalyticSurface(local, rows);
    if (!made)
        return qxmath::Report(1002, __LINE__);
    result.reset(made);
    return 1000;
}

namespace {

template <class Surface, class... Args>
long my_Make(QxStdAutoPtr<QxAnalyticSurface>& result, QxCoordinateSystem const* system, Args... args)
{
    QxStdAutoPtr<QxAnalyticSurface> local(new Surface(args...));
    if (!local.get())
        return qxmath::Report(1002, __LINE__);
    // Without a system the function already works in model space and is handed over unwrapped.
    if (!system) {
        result.reset(local.release());
        return 1000;
    }
    long const status = MakeTransformedSurface(local, *system, result);
    return status == 1000 ? 1000 : qxmath::Report(status, __LINE__);
}

} // namespace

long Convert(QxSpxSurface const* surface, QxStdAutoPtr<QxAnalyticSurface>& result)
{
    if (!surface)
        return qxmath::Report(1006, __LINE__);
    switch (surface->GetMinorType()) {
    case 1: {
        QxCoordinateSystem const& s = static_cast<QxSpxPlane const*>(surface)->GetSystem();
        point const o = s.GetOrigin(), n = s.GetZAxis();
        return my_Make<QxAnalyticPlane>(result, nullptr, o.x, o.y, o.z, n.x, n.y, n.z);
    }
    case 4: {
        QxSpxSphere const* sphere = static_cast<QxSpxSphere const*>(surface);
        point const c = sphere->GetSystem().GetOrigin();
        return my_Make<QxAnalyticSphere>(result, nullptr, c.x, c.y, c.z, sphere->GetRadius());
    }
    case 2: {
        QxSpxCylinder const* cylinder = static_cast<QxSpxCylinder const*>(surface);
        return my_Make<QxAnalyticCylinder>(result, &cylinder->GetSystem(), cylinder->GetRadius(),
                                           cylinder->GetMinorRadius());
    }
    case 3: {
        QxSpxCone const* cone = static_cast<QxSpxCone const*>(surface);
        return my_Make<QxAnalyticCone>(result, &cone->GetSystem(), cone->GetRadius(), cone->GetMinorRadius(),
                                       cone->GetSemiAngle());
    }
    case 5: {
        QxSpxTorus const* torus = static_cast<QxSpxTorus const*>(surface);
        // The quartic form is chosen just for a degenerate torus that does not select its outer
        // sheet; other tori use the square-root form, which has no inner sheet.
        if (torus->IsDegenerate() && !torus->GetSelectOuter())
            return my_Make<QxAnalyticDegenerateTorus>(result, &torus->GetSystem(), torus->GetMajorRadius(),
                                                      torus->GetMinorRadius());
        return my_Make<QxAnalyticTorus>(result, &torus->GetSystem(), torus->GetMajorRadius(),
                                        torus->GetMinorRadius());
    }
    // The base is converted in place of the wrapper, so F has the same sign for an inverted
    // surface as for its base.
    case 14:
        return Convert(static_cast<QxSpxInvertedSurface const*>(surface)->GetBaseSurface(), result);
    case 16:
        return Convert(static_cast<QxSpxReparameterizedSurface const*>(surface)->GetBaseSurface(), result);
    default:
        return qxmath::Report(1001, __LINE__);
    }
}

// Has to accept the same minor types as the switch in Convert, including the recursion through
// types 14 and 16; a type added in one place needs adding in the other. A null surface, also one
// found as a base, gives false.
bool CanConvertToQxAnalyticSurface(QxSpxSurface const* surface)
{
    if (!surface)
        return false;
    int const type = surface->GetMinorType();
    if (type >= 1 && type <= 5)
        return true;
    if (type == 14)
        return CanConvertToQxAnalyticSurface(static_cast<QxSpxInvertedSurface const*>(surface)->GetBaseSurface());
    if (type == 16)
        return CanConvertToQxAnalyticSurface(
            static_cast<QxSpxReparameterizedSurface const*>(surface)->GetBaseSurface());
    return false;
}

// ---- matrices and points ------------------------------------------------------------------

long Transpose(GkMatrix const& a, GkMatrix& b)
{
    // b is not resized: a 2 by 3 matrix needs a 3 by 2 target. The two must be different objects,
    // since entries are written while others are still to be read.
    long status = qx_assert2(a.GetNumRows() == b.GetNumColumns(), "QxKalyxMath", __LINE__, 1005);
    if (status == 1000)
        status = qx_assert2(b.GetNumRows() == a.GetNumColumns(), "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    for (unsigned long i = 0; i < a.GetNumRows(); ++i)
        for (unsigned long j = 0; j < a.GetNumColumns(); ++j)
            b.SetAt(j, i, a.GetAt(i, j));
    return 1000;
}

void Print(GkMatrix const& matrix)
{
    for (unsigned long i = 0; i < matrix.GetNumRows(); ++i) {
        for (unsigned long j = 0; j < matrix.GetNumColumns(); ++j) {
            char text[64];
            QxDoubleToString(text, "%g ", matrix.GetAt(i, j));
            std::fputs(text, stdout);
        }
        std::fputs("\n", stdout);
    }
}

point operator-(point const& a, point const& b)
{
    return QxMakePoint(a.x - b.x, a.y - b.y, a.z - b.z);
}

point operator-(point const& a)
{
    return QxMakePoint(-a.x, -a.y, -a.z);
}

point operator*(double s, point const& a)
{
    return QxMakePoint(s * a.x, s * a.y, s * a.z);
}

double Dot(point const& a, point const& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

point Normalize(point const& a)
{
    // G_vecnip works in place, so a copy is normalized and the argument stays untouched.
    point p = a;
    G_vecnip(&p);
    return p;
}

point Cross(point const& a, point const& b)
{
    point c = QxMakePoint(0.0, 0.0, 0.0);
    G_veccro(a, b, &c);
    return c;
}
