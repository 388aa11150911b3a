#ifndef GKMATRIX_H
#define GKMATRIX_H

// A dense matrix of doubles, stored row by row. Matrices up to 6 x 6 live
// inside the object and never allocate; larger ones take their elements and
// row table from the kernel's default memory (no pool).

#include "GkAxis2Placement.h"
#include "GkVector3d.h"
#include "gkos_error.h"

class GkMemPool;
template <class T>
class GkTA;

class GkMatrix {
public:
    GkMatrix(unsigned long m, unsigned long n);
    GkMatrix(const GkMatrix& other);
    GkMatrix(const GkVector3d& r0, const GkVector3d& r1, const GkVector3d& r2);
    GkMatrix(GkAxis2Placement p);
    GkMatrix(GkAxis2Placement p, GkVector3d s);
    ~GkMatrix();

    // Copying the storage pointers would share (and doubly free) a block.
    GkMatrix& operator=(const GkMatrix&) = delete;

    unsigned long GetNumRows() const { return m_lRows; }
    unsigned long GetNumColumns() const { return m_lColumns; }

    // Indices outside the matrix are asserted; reads then give 0 and writes
    // are dropped.
    double GetAt(unsigned long i, unsigned long j) const
    {
        GK_ASSERT(i < m_lRows && j < m_lColumns);
        if (i >= m_lRows || j >= m_lColumns)
            return 0.0;
        return m_ppRows[i][j];
    }
    void SetAt(unsigned long i, unsigned long j, double v)
    {
        GK_ASSERT(i < m_lRows && j < m_lColumns);
        if (i >= m_lRows || j >= m_lColumns)
            return;
        m_ppRows[i][j] = v;
    }
    // Row i; a row outside the matrix is asserted and the first row's storage
    // is handed out instead, so that the caller stays inside the elements.
    double* operator[](unsigned long i)
    {
        GK_ASSERT(i < m_lRows);
        if (i >= m_lRows)
            return m_pElements;
        return m_ppRows[i];
    }
    const double* operator[](unsigned long i) const
    {
        GK_ASSERT(i < m_lRows);
        if (i >= m_lRows)
            return m_pElements;
        return m_ppRows[i];
    }

    GkMemPool* GetMemPool() const { return 0; }

    long Add(const GkMatrix& b, GkMatrix& c) const;
    long Multiply(const GkMatrix& b, GkMatrix& c) const;
    long MultiplyBy(double s);
    long MultiplyVector(const GkTA<double>& v, GkTA<double>& r) const;
    long MakeIdentity();
    long Compute3x3Determinant(double& d) const;
    long LUDecompose(unsigned long* pivots);
    long SolveWithLUMatrix(unsigned long* pivots, const GkTA<double>& b, GkTA<double>& x) const;
    long SolveLinearSystem(const GkTA<double>& b, GkTA<double>& x) const;
    long Invert();
    long SolveZeroLinearSystem(GkTA<double>& x) const;
    long Compute3x3EigenValues(unsigned long& count, double* values) const;
    long Compute3x3EigenVectors(unsigned long& count, double* values, GkVector3d* vectors) const;
    long ToGKAxis2Placement(GkAxis2Placement& p, GkVector3d& scale) const;

    void Dump() const;

private:
    void my_Allocate();

    unsigned long m_lRows;
    unsigned long m_lColumns;
    double m_adInline[36];
    double* m_apInlineRows[6];
    double* m_pElements;
    double** m_ppRows;
};

// A matrix of 3-D points kept as one matrix per coordinate.
class GkPointMatrix {
public:
    GkPointMatrix(unsigned long m, unsigned long n) : m_X(m, n), m_Y(m, n), m_Z(m, n) {}
    ~GkPointMatrix() {}

    void SetAt(unsigned long i, unsigned long j, const GkVector3d& p)
    {
        m_X.SetAt(i, j, p.x);
        m_Y.SetAt(i, j, p.y);
        m_Z.SetAt(i, j, p.z);
    }

    GkVector3d PrePostMultiply(const GkMatrix& row, const GkMatrix& col);

private:
    GkMatrix m_X;
    GkMatrix m_Y;
    GkMatrix m_Z;
};

#endif
