// Matrix records, products, binomials, safe operations and least squares.
#include "spx_core.hpp"

#include <Eigen/Dense>

using namespace spx;

extern "C" {

// Sets the empty state: null rows is what M_isrman tests and what makes M_getrma allocate, and -1
// as last index means no rows or columns.
void M_inirma(rmatrix* m)
{
    if (!m)
        return;
    m->last_row = -1;
    m->last_col = -1;
    m->rows = nullptr;
    m->kind = 0;
    m->band = 0;
}

short M_isrman(const rmatrix* m) { return (!m || !m->rows) ? 1 : 0; }

// r and c are highest indices, not counts: r = 2, c = 3 asks for a 3 by 4 matrix. An empty record
// gets new rows from ws; a filled one is reused.
short M_getrma(rmatrix* m, int r, int c, MATRIXTYPE kind, int band, stacks* ws)
{
    clear();
    const char* rname = "M_getrma";
    if (!m)
        return fail(9, rname);
    if (r < 0 || c < 0)
        return fail(7, rname);
    if (m->rows) {
        // Rows already present are never regrown, so the request must fit the recorded shape. That
        // shape is overwritten below, so a 5 by 5 matrix reused as 3 by 3 counts as 3 by 3 from
        // then on.
        if (m->last_row < r || m->last_col < c)
            return fail(9, rname);
    } else {
        double** rows = S_getr2d(r, c, ws);
        if (!rows) {
            int e = E_errtyp();
            return fail(e ? e : 15, rname);
        }
        m->rows = rows;
    }
    m->last_row = r;
    m->last_col = c;
    m->kind = kind;
    m->band = band;
    return 0;
}

void M_rmabre(const rmatrix* m, int* lr, int* lc, double*** rows, MATRIXTYPE* kind, int* band)
{
    if (lr)
        *lr = m ? m->last_row : -1;
    if (lc)
        *lc = m ? m->last_col : -1;
    if (rows)
        *rows = m ? m->rows : nullptr;
    if (kind)
        *kind = m ? m->kind : 0;
    if (band)
        *band = m ? m->band : 0;
}

void M_rmarmp(const rmatrix* m, double*** rows)
{
    if (rows)
        *rows = m ? m->rows : nullptr;
}

short M_rmamul(const rmatrix* a, const rmatrix* b, rmatrix* c, stacks* ws)
{
    clear();
    const char* rname = "M_rmamul";
    if (M_isrman(a) || M_isrman(b) || !c)
        return fail(7, rname);
    if (a->last_col != b->last_row)
        return fail(7, rname);
    const int R = a->last_row, C = b->last_col, K = a->last_col;
    // The product is finished in a temporary before c is touched, so c may be the same record as a
    // or b.
    Eigen::MatrixXd prod(R + 1, C + 1);
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= C; ++j) {
            double s = 0.0;
            for (int k = 0; k <= K; ++k)
                s += a->rows[i][k] * b->rows[k][j];
            prod(i, j) = s;
        }
    if (M_getrma(c, R, C, 0, 0, ws))
        return 1;
    for (int i = 0; i <= R; ++i)
        for (int j = 0; j <= C; ++j)
            c->rows[i][j] = prod(i, j);
    return 0;
}

void M_pastri(int** t, int n)
{
    if (!t)
        return;
    for (int i = 0; i <= n; ++i) {
        // Row i needs room for i + 1 entries, and each inner one sums two from the row above: row
        // 3 is 1 3 3 1, so row 4 is 1 4 6 4 1.
        t[i][0] = t[i][i] = 1;
        for (int j = 1; j < i; ++j)
            t[i][j] = t[i - 1][j - 1] + t[i - 1][j];
    }
}

short M_chkfop(double a, double b, short op)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return 1;
    double r;
    switch (op) {
    case 1: r = a + b; break;
    case 2: r = a - b; break;
    case 3: r = a * b; break;
    case 4:
        if (b == 0.0)
            return 1;
        // Finds an overflowing quotient without dividing. With |b| < 1 the product on the right
        // cannot overflow: a = 1e300 and b = 1e-10 give a limit near 1.8e298, so the division is
        // refused.
        if (std::fabs(b) < 1.0 && std::fabs(a) > std::fabs(b) * DBL_MAX)
            return 1;
        r = a / b;
        break;
    default: return 1;
    }
    return std::isfinite(r) ? 0 : 1;
}

short M_lsslsy(const rmatrix* a, const double* b, double* x, stacks*)
{
    clear();
    const char* rname = "M_lsslsy";
    if (M_isrman(a) || !b || !x)
        return fail(7, rname);
    const int R = a->last_row, C = a->last_col;
    if (R < C || C < 0)
        return fail(16, rname);
    Eigen::MatrixXd A(R + 1, C + 1);
    Eigen::VectorXd rhs(R + 1);
    for (int i = 0; i <= R; ++i) {
        for (int j = 0; j <= C; ++j)
            A(i, j) = a->rows[i][j];
        rhs(i) = b[i];
    }
    if (!A.allFinite() || !rhs.allFinite())
        return fail(14, rname);
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(A);
    // Pivots no larger than 1e-13 times the largest count as zero, so nearly dependent columns are
    // reported as rank loss instead of giving huge coefficients.
    qr.setThreshold(1e-13);
    if (qr.rank() < C + 1)
        return fail(16, rname);
    Eigen::VectorXd sol = qr.solve(rhs);
    for (int j = 0; j <= C; ++j)
        x[j] = sol(j);
    return 0;
}

} // extern "C"
