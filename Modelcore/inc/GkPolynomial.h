#ifndef GKPOLYNOMIAL_H
#define GKPOLYNOMIAL_H

// Real roots of polynomials of degree 2, 3 and 4 in closed form. Coefficients
// come constant term first; a coefficient, discriminant or root difference
// counts as zero when its magnitude is below the caller's tolerance. The
// roots are not sorted.

class GkPolynomial {
public:
    // c0 + c1 x + c2 x^2; roots has room for 2. Always 1000.
    static long SolveQuadricEqn(double* coefficients, double tolerance, unsigned long& count, double* roots);
    // c0 + c1 x + c2 x^2 + c3 x^3; roots has room for 3.
    static long SolveCubicEqn(double* coefficients, double tolerance, unsigned long& count, double* roots);
    // c0 + ... + c4 x^4; roots has room for 4. Roots within the tolerance of
    // each other are merged.
    static long SolveQuarticEqn(double* coefficients, double tolerance, unsigned long& count, double* roots);
};

#endif
