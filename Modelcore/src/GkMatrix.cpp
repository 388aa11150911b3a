#include "GkMatrix.h"

#include "GkPolynomial.h"
#include "GkTArray.h"
#include "gkos_math.h"
#include "gkos_memory.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

// The LU routines keep their scale and pivot tables on the stack.
static const unsigned long s_lMaxLURows = 1000;

void GkMatrix::my_Allocate()
{
    if (m_lRows <= 6 && m_lColumns <= 6) {
        m_pElements = m_adInline;
        m_ppRows = m_apInlineRows;
        // Zeroed like the allocated storage: the solvers' equation objects
        // fill only the Jacobian entries that are not zero.
        for (unsigned long k = 0; k < m_lRows * m_lColumns; ++k)
            m_pElements[k] = 0.0;
    } else {
        // At least one row of storage, so that a refused row index can still
        // be answered with memory that belongs to the matrix.
        unsigned long const rows = m_lRows ? m_lRows : 1;
        unsigned long const cols = m_lColumns ? m_lColumns : 1;
        m_pElements = static_cast<double*>(gkos_Calloc(rows * cols, sizeof(double), 0));
        m_ppRows = static_cast<double**>(gkos_Calloc(rows, sizeof(double*), 0));
    }
    for (unsigned long i = 0; i < m_lRows; ++i)
        m_ppRows[i] = m_pElements + i * m_lColumns;
}

GkMatrix::GkMatrix(unsigned long m, unsigned long n) : m_lRows(m), m_lColumns(n), m_pElements(0), m_ppRows(0)
{
    GK_ASSERT(m != 0 && n != 0);
    my_Allocate();
}

GkMatrix::GkMatrix(const GkMatrix& other)
    : m_lRows(other.m_lRows), m_lColumns(other.m_lColumns), m_pElements(0), m_ppRows(0)
{
    my_Allocate();
    for (unsigned long k = 0; k < m_lRows * m_lColumns; ++k)
        m_pElements[k] = other.m_pElements[k];
}

GkMatrix::GkMatrix(const GkVector3d& r0, const GkVector3d& r1, const GkVector3d& r2)
    : m_lRows(3), m_lColumns(3), m_pElements(0), m_ppRows(0)
{
    my_Allocate();
    GkVector3d const* rows[3] = {&r0, &r1, &r2};
    for (unsigned long i = 0; i < 3; ++i) {
        m_ppRows[i][0] = rows[i]->x;
        m_ppRows[i][1] = rows[i]->y;
        m_ppRows[i][2] = rows[i]->z;
    }
}

GkMatrix::GkMatrix(GkAxis2Placement p) : m_lRows(4), m_lColumns(4), m_pElements(0), m_ppRows(0)
{
    my_Allocate();
    p.GetMatrix(m_ppRows);
}

GkMatrix::GkMatrix(GkAxis2Placement p, GkVector3d s) : m_lRows(4), m_lColumns(4), m_pElements(0), m_ppRows(0)
{
    my_Allocate();
    p.GetMatrix(m_ppRows);
    for (unsigned long i = 0; i < 3; ++i)
        for (unsigned long j = 0; j < 3; ++j)
            m_ppRows[i][j] *= s[j];
}

GkMatrix::~GkMatrix()
{
    if (m_lRows > 6 || m_lColumns > 6) {
        gkos_Free(m_pElements, 0);
        gkos_Free(m_ppRows, 0);
    }
}

long GkMatrix::Add(const GkMatrix& b, GkMatrix& c) const
{
    if (b.m_lRows != m_lRows || b.m_lColumns != m_lColumns || c.m_lRows != m_lRows || c.m_lColumns != m_lColumns) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < m_lRows; ++i)
        for (unsigned long j = 0; j < m_lColumns; ++j)
            c.m_ppRows[i][j] = m_ppRows[i][j] + b.m_ppRows[i][j];
    return 1000;
}

long GkMatrix::Multiply(const GkMatrix& b, GkMatrix& c) const
{
    if (m_lColumns != b.m_lRows || c.m_lRows != m_lRows || c.m_lColumns != b.m_lColumns) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < m_lRows; ++i)
        for (unsigned long j = 0; j < b.m_lColumns; ++j) {
            double sum = 0.0;
            for (unsigned long k = 0; k < m_lColumns; ++k)
                sum += m_ppRows[i][k] * b.m_ppRows[k][j];
            c.m_ppRows[i][j] = sum;
        }
    return 1000;
}

long GkMatrix::MultiplyBy(double s)
{
    for (unsigned long k = 0; k < m_lRows * m_lColumns; ++k)
        m_pElements[k] *= s;
    return 1000;
}

long GkMatrix::MultiplyVector(const GkTA<double>& v, GkTA<double>& r) const
{
    if (v.GetSize() != m_lColumns) {
        GK_REPORT(1001);
        return 1001;
    }
    r.ReSet();
    for (unsigned long i = 0; i < m_lRows; ++i) {
        double sum = 0.0;
        for (unsigned long k = 0; k < m_lColumns; ++k)
            sum += m_ppRows[i][k] * v[k];
        r.Add(sum);
    }
    return 1000;
}

long GkMatrix::MakeIdentity()
{
    if (m_lRows != m_lColumns) {
        GK_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < m_lRows; ++i)
        for (unsigned long j = 0; j < m_lColumns; ++j)
            m_ppRows[i][j] = (i == j) ? 1.0 : 0.0;
    return 1000;
}

long GkMatrix::Compute3x3Determinant(double& d) const
{
    if (m_lRows != 3 || m_lColumns != 3) {
        GK_REPORT(1001);
        return 1001;
    }
    double* const* a = m_ppRows;
    d = a[0][0] * a[1][1] * a[2][2] + a[0][1] * a[1][2] * a[2][0] + a[0][2] * a[1][0] * a[2][1] -
        a[0][0] * a[1][2] * a[2][1] - a[0][1] * a[1][0] * a[2][2] - a[0][2] * a[1][1] * a[2][0];
    return 1000;
}

// Crout's method with implicit partial pivoting, in place, on the rows a[0]
// to a[n - 1] with the scale table given; 1001 for a zero row, 1023 when a
// pivot had to be replaced, else 1000. The size n is a run-time value or a
// std::integral_constant, the latter for the small systems' own copy (loops
// of known length, the same operations in the same order).
template <class Rows, class Size>
static long my_crout(Rows a, Size n, double* scale, unsigned long* pivots)
{
    for (unsigned long i = 0; i < n; ++i) {
        double big = 0.0;
        for (unsigned long j = 0; j < n; ++j) {
            double const t = gkos_Fabs(a[i][j]);
            if (t > big)
                big = t;
        }
        if (big < 1e-24)
            return 1001; // a zero row: singular
        scale[i] = 1.0 / big;
    }

    long status = 1000;
    for (unsigned long j = 0; j < n; ++j) {
        for (unsigned long i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (unsigned long k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        unsigned long imax = j;
        for (unsigned long i = j; i < n; ++i) {
            double sum = a[i][j];
            for (unsigned long k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            double const dum = scale[i] * gkos_Fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            for (unsigned long k = 0; k < n; ++k) {
                double const t = a[imax][k];
                a[imax][k] = a[j][k];
                a[j][k] = t;
            }
            scale[imax] = scale[j];
        }
        pivots[j] = imax;
        if (gkos_Fabs(a[j][j]) < 1e-24) {
            a[j][j] = 1e-12;
            status = 1023;
        }
        if (j != n - 1) {
            double const dum = 1.0 / a[j][j];
            for (unsigned long i = j + 1; i < n; ++i)
                a[i][j] *= dum;
        }
    }
    return status;
}

// Forward and back substitution with the decomposition of my_crout, in place
// on x (rows then columns as the matrix has them); 1001 on a zero pivot, x
// then holding the components solved so far.
template <class Rows, class Size, class Vector>
static long my_substitute(Rows a, Size rows, Size columns, const unsigned long* pivots, Vector& x)
{
    long first = -1;
    for (unsigned long i = 0; i < rows; ++i) {
        unsigned long const ip = pivots[i];
        double sum = x[ip];
        x[ip] = x[i];
        if (first >= 0) {
            for (unsigned long k = (unsigned long)first; k < i; ++k)
                sum -= a[i][k] * x[k];
        } else if (!(sum == 0.0)) {
            first = (long)i;
        }
        x[i] = sum;
    }
    for (unsigned long i = rows; i-- > 0;) {
        double sum = x[i];
        for (unsigned long k = i + 1; k < columns; ++k)
            sum -= a[i][k] * x[k];
        if (gkos_Fabs(a[i][i]) < 1e-24)
            return 1001;
        x[i] = sum / a[i][i];
    }
    return 1000;
}

long GkMatrix::LUDecompose(unsigned long* pivots)
{
    if (m_lRows != m_lColumns) {
        GK_REPORT(1007);
        return 1007;
    }
    if (m_lRows > s_lMaxLURows) {
        // The scale table has room for this many rows only.
        GK_REPORT(1007);
        return 1007;
    }
    double scale[s_lMaxLURows];
    return my_crout(m_ppRows, m_lRows, scale, pivots);
}

long GkMatrix::SolveWithLUMatrix(unsigned long* pivots, const GkTA<double>& b, GkTA<double>& x) const
{
    if (&b != &x)
        for (unsigned long i = 0; i < b.GetSize(); ++i)
            x[i] = b[i];
    return my_substitute(static_cast<double* const*>(m_ppRows), m_lRows, m_lColumns, pivots, x);
}

// Calls f(std::integral_constant<unsigned long, i>) for i from B up to E - 1
// in order: a loop written out, so that the nested loops of the fixed-size
// elimination below, whose lengths hang on the outer indices, are all laid
// out with their indices known.
template <unsigned long B, unsigned long E, class F>
static inline __attribute__((always_inline)) void my_each(F&& f)
{
    if constexpr (B < E) {
        f(std::integral_constant<unsigned long, B>{});
        my_each<B + 1, E>(f);
    }
}

// The magnitudes the fixed-size elimination compares. A row's largest entry
// is the only one kept as a value (its reciprocal scales the row), and a -0.0
// or a NaN never becomes it, since neither exceeds the 0.0 the search starts
// from; everything else is only compared, where -0.0 and 0.0 are alike. So
// the sign-clearing absolute value takes the same branches and leaves the
// same values as gkos_Fabs, in one instruction instead of a compare and a
// blend.
static inline __attribute__((always_inline)) double my_abs(double x)
{
    return std::fabs(x);
}

// my_crout for N rows known at compile time, in a local array: the same
// operations on the same elements in the same order.
template <unsigned long N>
static inline __attribute__((always_inline)) long my_crout_fixed(double (&a)[N][N], double* scale,
                                                                 unsigned long* pivots)
{
    int zeroRow = 0;
    my_each<0, N>([&](auto i) __attribute__((always_inline)) {
        if (zeroRow)
            return;
        double big = 0.0;
        my_each<0, N>([&](auto j) __attribute__((always_inline)) {
            double const t = my_abs(a[i][j]);
            if (t > big)
                big = t;
        });
        if (big < 1e-24)
            zeroRow = 1;
        else
            scale[i] = 1.0 / big;
    });
    if (zeroRow)
        return 1001; // a zero row: singular

    long status = 1000;
    my_each<0, N>([&](auto j) __attribute__((always_inline)) {
        my_each<0, j>([&](auto i) __attribute__((always_inline)) {
            double sum = a[i][j];
            my_each<0, i>([&](auto k) __attribute__((always_inline)) { sum -= a[i][k] * a[k][j]; });
            a[i][j] = sum;
        });
        double big = 0.0;
        unsigned long imax = j;
        my_each<j, N>([&](auto i) __attribute__((always_inline)) {
            double sum = a[i][j];
            my_each<0, j>([&](auto k) __attribute__((always_inline)) { sum -= a[i][k] * a[k][j]; });
            a[i][j] = sum;
            double const dum = scale[i] * my_abs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        });
        if (imax != j) {
            my_each<0, N>([&](auto k) __attribute__((always_inline)) {
                double const t = a[imax][k];
                a[imax][k] = a[j][k];
                a[j][k] = t;
            });
            scale[imax] = scale[j];
        }
        pivots[j] = imax;
        if (my_abs(a[j][j]) < 1e-24) {
            a[j][j] = 1e-12;
            status = 1023;
        }
        if constexpr (j != N - 1) {
            double const dum = 1.0 / a[j][j];
            my_each<j + 1, N>([&](auto i) __attribute__((always_inline)) { a[i][j] *= dum; });
        }
    });
    return status;
}

// my_substitute for N rows known at compile time, on x in place: the same
// operations in the same order.
template <unsigned long N>
static inline __attribute__((always_inline)) long my_substitute_fixed(const double (&a)[N][N],
                                                                      const unsigned long* pivots, double (&x)[N])
{
    long first = -1;
    my_each<0, N>([&](auto i) __attribute__((always_inline)) {
        unsigned long const ip = pivots[i];
        double sum = x[ip];
        x[ip] = x[i];
        if (first >= 0) {
            my_each<0, i>([&](auto k) __attribute__((always_inline)) {
                if ((long)k >= first)
                    sum -= a[i][k] * x[k];
            });
        } else if (!(sum == 0.0)) {
            first = (long)i;
        }
        x[i] = sum;
    });
    long status = 1000;
    my_each<0, N>([&](auto r) __attribute__((always_inline)) {
        constexpr unsigned long i = N - 1 - r;
        if (status != 1000)
            return;
        double sum = x[i];
        my_each<i + 1, N>([&](auto k) __attribute__((always_inline)) { sum -= a[i][k] * x[k]; });
        if (my_abs(a[i][i]) < 1e-24)
            status = 1001;
        else
            x[i] = sum / a[i][i];
    });
    return status;
}

// SolveLinearSystem for a system of N equations, N known at compile time: the
// decomposition and substitution above, operation for operation (so the same
// solution to the last bit and the same statuses), on a copy in local arrays.
// The Newton solvers of the intersectors and of the rolling-ball fillets call
// it for every step on 2 to 6 unknowns, where the general routines' row
// tables and pivot tables cost more than the arithmetic.
template <unsigned long N>
static long my_SolveSmall(double* const* rows, const GkTA<double>& b, GkTA<double>& x)
{
    double a[N][N];
    for (unsigned long i = 0; i < N; ++i)
        for (unsigned long j = 0; j < N; ++j)
            a[i][j] = rows[i][j];
    // b holds N entries (the caller checks); x does once its sizing held.
    double y[N];
    double const* const from = b.GetDataArray();
    for (unsigned long i = 0; i < N; ++i)
        y[i] = from[i];
    double scale[N];
    unsigned long pivots[N];
    long const status = my_crout_fixed<N>(a, scale, pivots);
    if (status == 1001)
        return 1001;
    long const solved = my_substitute_fixed<N>(a, pivots, y);
    if (x.GetSize() == N) {
        double* const to = x.GetDataArray();
        for (unsigned long i = 0; i < N; ++i)
            to[i] = y[i];
    } else {
        for (unsigned long i = 0; i < N; ++i)
            x[i] = y[i];
    }
    if (solved != 1000) {
        GK_REPORT(solved);
        return solved;
    }
    return status; // 1023 passes the near-singularity on with the solution
}

long GkMatrix::SolveLinearSystem(const GkTA<double>& b, GkTA<double>& x) const
{
    if (m_lRows != m_lColumns) {
        GK_REPORT(1007);
        return 1007;
    }
    if (b.GetSize() != m_lRows) {
        GK_REPORT(1007);
        return 1007;
    }
    x.SetSize(b.GetSize());
    switch (m_lRows) {
    case 2: return my_SolveSmall<2>(m_ppRows, b, x);
    case 3: return my_SolveSmall<3>(m_ppRows, b, x);
    case 4: return my_SolveSmall<4>(m_ppRows, b, x);
    case 5: return my_SolveSmall<5>(m_ppRows, b, x);
    case 6: return my_SolveSmall<6>(m_ppRows, b, x);
    default: break;
    }
    if (m_lRows > s_lMaxLURows) {
        GK_REPORT(1007);
        return 1007;
    }
    GkMatrix lu(*this);
    unsigned long pivots[s_lMaxLURows];
    long const status = lu.LUDecompose(pivots);
    if (status != 1000 && status != 1023)
        return status;
    long const solved = lu.SolveWithLUMatrix(pivots, b, x);
    if (solved != 1000) {
        GK_REPORT(solved);
        return solved;
    }
    return status; // 1023 passes the near-singularity on with the solution
}

// Invert for N rows known at compile time: the decomposition and
// substitutions of the general path below, operation for operation, on a
// copy in local arrays; the columns are written back as they are solved.
// Mesh decimation inverts a 3 x 3 quadric for every edge it costs.
template <unsigned long N>
static long my_InvertSmall(double* const* rows)
{
    double a[N][N];
    for (unsigned long i = 0; i < N; ++i)
        for (unsigned long j = 0; j < N; ++j)
            a[i][j] = rows[i][j];
    std::integral_constant<unsigned long, N> const n{};
    double scale[N];
    unsigned long pivots[N];
    if (my_crout(a, n, scale, pivots) != 1000)
        return 1001;
    for (unsigned long i = 0; i < N; ++i) {
        double column[N];
        for (unsigned long k = 0; k < N; ++k)
            column[k] = (k == i) ? 1.0 : 0.0;
        if (my_substitute(a, n, n, pivots, column) != 1000)
            return 1001;
        for (unsigned long k = 0; k < N; ++k)
            rows[k][i] = column[k];
    }
    return 1000;
}

long GkMatrix::Invert()
{
    if (m_lRows != m_lColumns) {
        GK_REPORT(1001);
        return 1001;
    }
    if (m_lRows > s_lMaxLURows) {
        // The pivot table has room for this many rows only.
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long const n = m_lRows;
    switch (n) {
    case 2: return my_InvertSmall<2>(m_ppRows);
    case 3: return my_InvertSmall<3>(m_ppRows);
    case 4: return my_InvertSmall<4>(m_ppRows);
    default: break;
    }
    GkMatrix lu(*this);
    unsigned long pivots[s_lMaxLURows];
    if (lu.LUDecompose(pivots) != 1000)
        return 1001;

    double buffer[16];
    GkTA<double> column(16, buffer, 0);
    column.SetSize(n);
    for (unsigned long i = 0; i < n; ++i) {
        for (unsigned long k = 0; k < n; ++k)
            column[k] = (k == i) ? 1.0 : 0.0;
        if (lu.SolveWithLUMatrix(pivots, column, column) != 1000)
            return 1001;
        for (unsigned long k = 0; k < n; ++k)
            m_ppRows[k][i] = column[k];
    }
    return 1000;
}

// A non-zero solution of A x = 0 for a singular square A: one component is
// fixed at 1 and the others are solved for.
long GkMatrix::SolveZeroLinearSystem(GkTA<double>& x) const
{
    x.ReSet();
    if (m_lRows != m_lColumns) {
        GK_REPORT(1001);
        return 1001;
    }
    unsigned long const n = m_lRows;
    if (n < 2) {
        // Only the column rule applies to a single element.
        x.Add(gkos_Fabs(m_ppRows[0][0]) > 1e-12 ? 0.0 : 1.0);
        return 1000;
    }

    double rBuffer[16];
    double yBuffer[16];
    for (unsigned long p = 0; p < n; ++p) {
        GkTA<double> r(16, rBuffer, 0);
        GkMatrix S(n - 1, n - 1);
        double c = 0.0;
        for (unsigned long j = 0, row = 0; j < n; ++j) {
            if (j == p)
                continue;
            r.Add(-m_ppRows[j][p]);
            c += gkos_Fabs(m_ppRows[j][p]);
            for (unsigned long k = 0, col = 0; k < n; ++k) {
                if (k == p)
                    continue;
                S.m_ppRows[row][col++] = m_ppRows[j][k];
            }
            ++row;
        }

        if (c < 1e-12) {
            // Column p is zero off the diagonal.
            double const v = gkos_Fabs(m_ppRows[p][p]) > 1e-12 ? 0.0 : 1.0;
            if (n - 1 == 1) {
                x.ReSet();
                x.Add(1.0);
            } else {
                long const status = S.SolveZeroLinearSystem(x);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
            }
            x.InsertAt(p, v, 1);
            return 1000;
        }

        GkTA<double> y(16, yBuffer, 0);
        if (S.SolveLinearSystem(r, y) == 1000) {
            int bounded = 1;
            for (unsigned long k = 0; k < y.GetSize(); ++k)
                if (gkos_Fabs(y[k]) > 2.0)
                    bounded = 0;
            if (bounded) {
                x.ReSet();
                x.Append(y);
                x.InsertAt(p, 1.0, 1);
                return 1000;
            }
        }
    }
    return 1000;
}

long GkMatrix::Compute3x3EigenValues(unsigned long& count, double* values) const
{
    count = 0;
    if (m_lColumns != 3) {
        GK_REPORT(1001);
        return 1001;
    }
    if (m_lRows != 3) {
        GK_REPORT(1001);
        return 1001;
    }
    double* const* a = m_ppRows;
    double det = 0.0;
    long status = Compute3x3Determinant(det);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Characteristic polynomial, constant term first.
    double coefficients[4];
    coefficients[0] = -det;
    coefficients[1] = a[2][2] * a[0][0] + a[1][1] * a[2][2] + a[1][1] * a[0][0] - a[2][1] * a[1][2] -
                      a[1][0] * a[0][1] - a[2][0] * a[0][2];
    coefficients[2] = -(a[0][0] + a[1][1] + a[2][2]);
    coefficients[3] = 1.0;

    double roots[3] = {0.0, 0.0, 0.0};
    unsigned long n = 0;
    status = GkPolynomial::SolveCubicEqn(coefficients, 1e-12, n, roots);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (n > 3)
        n = 3;

    // Decreasing order.
    for (unsigned long i = 1; i < n; ++i)
        for (unsigned long k = i; k > 0 && roots[k] > roots[k - 1]; --k) {
            double const t = roots[k];
            roots[k] = roots[k - 1];
            roots[k - 1] = t;
        }
    for (unsigned long i = 0; i < n; ++i)
        values[i] = roots[i];
    count = n;

    for (unsigned long i = 0; i < n; ++i) {
        GkMatrix b(*this);
        b.MultiplyBy(-1.0);
        for (unsigned long k = 0; k < 3; ++k)
            b.m_ppRows[k][k] += roots[i];
        double d = 0.0;
        b.Compute3x3Determinant(d);
        if (gkos_Fabs(d) > 1e-6)
            GK_REPORT(1001);
    }
    return 1000;
}

long GkMatrix::Compute3x3EigenVectors(unsigned long& count, double* values, GkVector3d* vectors) const
{
    count = 0;
    if (m_lRows != 3 || m_lColumns != 3) {
        GK_REPORT(1001);
        return 1001;
    }
    double eigen[3];
    unsigned long n = 0;
    long status = Compute3x3EigenValues(n, eigen);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }

    double xBuffer[16];
    for (unsigned long e = 0; e < n; ++e) {
        double const lambda = eigen[e];
        GkMatrix b(*this);
        b.MultiplyBy(-1.0);
        for (unsigned long k = 0; k < 3; ++k)
            b.m_ppRows[k][k] += lambda;

        GkTA<double> x(16, xBuffer, 0);
        status = b.SolveZeroLinearSystem(x);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (x.GetSize() != 3)
            continue; // no column gave a solution: the eigenvalue is left out

        GkVector3d const v(x[0], x[1], x[2]);
        vectors[e] = v;
        GkVector3d const bx(b.m_ppRows[0][0] * v.x + b.m_ppRows[0][1] * v.y + b.m_ppRows[0][2] * v.z,
                            b.m_ppRows[1][0] * v.x + b.m_ppRows[1][1] * v.y + b.m_ppRows[1][2] * v.z,
                            b.m_ppRows[2][0] * v.x + b.m_ppRows[2][1] * v.y + b.m_ppRows[2][2] * v.z);
        if (bx.Length() <= 1e-6) {
            values[count] = lambda;
            vectors[count] = v;
            ++count;
        }
    }
    return 1000;
}

long GkMatrix::ToGKAxis2Placement(GkAxis2Placement& p, GkVector3d& scale) const
{
    GK_ASSERT(m_lRows == 4 && m_lColumns == 4);
    // A smaller matrix reads as zeros where it has no elements.
    auto at = [this](unsigned long i, unsigned long j) {
        return (i < m_lRows && j < m_lColumns) ? m_ppRows[i][j] : 0.0;
    };
    GkVector3d const origin(at(0, 3), at(1, 3), at(2, 3));
    GkVector3d X(at(0, 0), at(1, 0), at(2, 0));
    GkVector3d const Y(at(0, 1), at(1, 1), at(2, 1));
    GkVector3d Z(at(0, 2), at(1, 2), at(2, 2));

    scale.Set(X.Length(), Y.Length(), Z.Length());
    for (unsigned long k = 0; k < 3; ++k)
        if (gkos_Fabs(scale[k] - 1.0) < 1e-12)
            scale[k] = 1.0;

    long status = X.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = Z.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const H = X * Y;
    GkVector3d Yp = H * X;
    status = Yp.Unitize();
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (Z.Dot(H) < 0.0)
        scale.z = -scale.z; // a mirroring matrix
    p.SetCanonical(origin, X, Yp);
    return 1000;
}

void GkMatrix::Dump() const
{
    char buf[400];
    snprintf(buf, sizeof buf, "GkMatrix =  # Rows = %ld,  # Columns = %ld\n", (long)m_lRows, (long)m_lColumns);
    gkos_WriteBuffer(buf);
    for (unsigned long i = 0; i < m_lRows; ++i) {
        snprintf(buf, sizeof buf, "      [%ld] = ", (long)i);
        gkos_WriteBuffer(buf);
        for (unsigned long j = 0; j < m_lColumns; ++j) {
            snprintf(buf, sizeof buf, "%16.16lf   ", m_ppRows[i][j]);
            gkos_WriteBuffer(buf);
        }
        gkos_WriteBuffer("\n");
    }
}

GkVector3d GkPointMatrix::PrePostMultiply(const GkMatrix& row, const GkMatrix& col)
{
    unsigned long const n = m_X.GetNumColumns();
    GK_ASSERT(row.GetNumRows() == 1 && row.GetNumColumns() == n);
    GK_ASSERT(col.GetNumRows() == n && col.GetNumColumns() == 1);

    GkMatrix const* coords[3] = {&m_X, &m_Y, &m_Z};
    double result[3];
    for (unsigned long c = 0; c < 3; ++c) {
        // Zeroed first, so that a refused product gives 0 rather than garbage.
        GkMatrix partial(1, n);
        for (unsigned long j = 0; j < n; ++j)
            partial.SetAt(0, j, 0.0);
        GkMatrix single(1, 1);
        single.SetAt(0, 0, 0.0);
        row.Multiply(*coords[c], partial);
        partial.Multiply(col, single);
        result[c] = single.GetAt(0, 0);
    }
    return GkVector3d(result[0], result[1], result[2]);
}
