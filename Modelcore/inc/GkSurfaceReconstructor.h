#ifndef GKSURFACERECONSTRUCTOR_H
#define GKSURFACERECONSTRUCTOR_H

// Surfaces rebuilt as bicubic B-splines of Bezier patches: samples carry the
// point, both first partials and the mixed partial; a grid of them is refined
// until cubic Hermite segments between neighbours stay within a tolerance of
// the surface, and the grid becomes control points. The sample grid refines
// isoline by isoline with a minimum step and a sample limit; the
// reconstructor's own refinement works from a stack of pending segments.

#include "GkSArray.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

class GkBSplineSurface;
class GkContext;
class GkSurface;

class GkSurfacePointData {
public:
    GkVector3d P;   // the surface point
    GkVector3d Pu;  // first partial derivative in u
    GkVector3d Pv;  // first partial derivative in v
    GkVector3d Puv; // mixed second partial derivative
    GkVector2d UV;  // the sample's parameters in the surface's natural domain

    // A default sample is all zeros.
    GkSurfacePointData();
    // Copies every member in order; record arrays hand samples out by value
    // through it.
    GkSurfacePointData(const GkSurfacePointData& other);
    GkSurfacePointData& operator=(const GkSurfacePointData& other) = default;
};

// One pending segment test: direction 0 from (row, column) to (row + 1,
// column), direction 1 to (row, column + 1).
struct GkSegmentOnStack {
    int m_lRow;
    int m_lColumn;
    GkSurfParamType m_eDirection;
};

// Maps (row, column) to row × columns + column.
class GkArrayIndexer {
public:
    GkArrayIndexer(unsigned long rows, unsigned long columns)
        : m_lDimensions(2), m_lColumns(columns), m_lRows(rows), m_lZero1(0), m_lZero2(0), m_lStride(columns),
          m_lZero3(0), m_lZero4(0)
    {
    }
    unsigned long Index(unsigned long row, unsigned long column) const { return row * m_lStride + column; }

    unsigned long m_lDimensions;
    unsigned long m_lColumns;
    unsigned long m_lRows;
    unsigned long m_lZero1;
    unsigned long m_lZero2;
    unsigned long m_lStride;
    unsigned long m_lZero3;
    unsigned long m_lZero4;
};

typedef GkTA<GkSArray<GkSurfacePointData>*> GkSurfaceSampleRows;

class GkSurfaceReconstructor {
public:
    GkSurfaceReconstructor() {}

    static GkSurfacePointData GenerateSurfacePointData(GkVector2d normalized, GkSurface* surface);
    static long TestSegment(GkSurfParamType direction, GkSurfacePointData a, GkSurfacePointData b, GkSurface* surface,
                            double tolerance, GkTA<double> fractions, int& ok);
    static long FillBezierPoints(unsigned long i, unsigned long j, int hasPreviousU, int hasNextU, int hasPreviousV,
                                 int hasNextV, const GkSurfacePointData& sample, const GkVector2d& previousSpacing,
                                 const GkVector2d& nextSpacing, const GkArrayIndexer& indexer,
                                 GkTA<GkVector3d>& points);
    static long CreateSurfaceUsingHermite(const GkContext& context, const GkSurfaceSampleRows& rows,
                                          int useSampleParameters, GkBSplineSurface*& result);
    // Refines until every segment passes or the grid holds 2,500 samples;
    // rows must come empty (1001 otherwise, nothing added).
    static long ApproximateSurfaceWithPoints(GkSurface* surface, double tolerance, GkSurfaceSampleRows& rows);
};

class GkSurfaceSampleGrid {
public:
    explicit GkSurfaceSampleGrid(GkSurface* surface);
    ~GkSurfaceSampleGrid();

    long InsertIsolineSample(GkSurfParamType direction, double value, int index);
    long EvaluatePointSample(int row, int column);
    GkSurfacePointData* GetPointSample(int row, int column);
    GkVector2d NormalizeUV(GkVector2d uv);
    long UniformSubdivide(int uCount, int vCount);
    long OriginalKnotsSubdivide();
    long TestIsolineSample(GkSurfParamType direction, int index);
    long ApproximateWithPoints(double tolerance);
    int ValidateData();
    long GetBezierSurface(GkBSplineSurface*& result);
    void DrawDataGrid() {}

    long GetRowCount() const { return m_lRowCount; }
    long GetColumnCount() const { return m_lColumnCount; }
    double GetUValue(int row) const { return m_aUValues[(unsigned long)row]; }
    double GetVValue(int column) const { return m_aVValues[(unsigned long)column]; }

private:
    GkSurfaceSampleGrid(const GkSurfaceSampleGrid&) = delete;
    GkSurfaceSampleGrid& operator=(const GkSurfaceSampleGrid&) = delete;

    long m_lColumnCount;
    long m_lRowCount;
    GkVector2d m_vMinStep;
    long m_lMaxSamples;
    GkSurfaceSampleRows m_aRows;
    GkTA<double> m_aUValues;
    GkTA<double> m_aVValues;
    GkTA<int> m_aRowDone;
    GkTA<int> m_aColumnDone;
    GkSurface* m_pSurface;
    double m_dTolerance;
    GkTA<double> m_aTestFractions;
};

#endif
