/*
 * Samples a surface on a grid (point, first partials, mixed partial) and turns the grid into a
 * bicubic B-spline surface whose poles follow directly from the samples. Rows lie at constant u,
 * columns at constant v. Two refiners share TestSegment: ApproximateSurfaceWithPoints works from a
 * stack of segments, while GkSurfaceSampleGrid walks whole lines and alternates directions. Either
 * grid suits CreateSurfaceUsingHermite, which GetBezierSurface calls for the grid class. The
 * subdivide methods insert by fixed position, so they have to run before ApproximateWithPoints
 * adds lines.
 */
#include "GkSurfaceReconstructor.h"

#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkHermiteCurve.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <vector>

// Samples are moved and cleared as bytes by the record arrays: the record
// must stay a plain block of doubles.
static_assert(sizeof(GkSurfacePointData) == 4 * sizeof(GkVector3d) + sizeof(GkVector2d),
              "GkSurfacePointData layout");

GkSurfacePointData::GkSurfacePointData()
    : P(0.0, 0.0, 0.0), Pu(0.0, 0.0, 0.0), Pv(0.0, 0.0, 0.0), Puv(0.0, 0.0, 0.0), UV(0.0, 0.0)
{
}

GkSurfacePointData::GkSurfacePointData(const GkSurfacePointData& other)
    : P(other.P), Pu(other.Pu), Pv(other.Pv), Puv(other.Puv), UV(other.UV)
{
}

// ---- the reconstructor ------------------------------------------------------------------

namespace {

long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkSurfaceReconstructor", line, (unsigned short const*)0);
    return status;
}

#define MY_FAIL(status) my_report((status), __LINE__)

// The refinement stops where a grid this large is still coarser than asked.
unsigned long const kMaxSamples = 2500;

GkSArray<GkSurfacePointData>* my_new_row(const GkContext& context)
{
    return new (context) GkSArray<GkSurfacePointData>(context);
}

void my_free_rows(GkSurfaceSampleRows& rows, unsigned long from)
{
    for (unsigned long i = from; i < rows.GetSize(); ++i)
        delete rows[i];
    rows.SetSize(from);
}

} // namespace

// Takes fractions of the domain, 0 to 1 in each direction, while the stored UV is in the surface's
// own parameters. The partials are per unit of those parameters, so they have to be scaled by UV
// differences, not by normalized ones.
GkSurfacePointData GkSurfaceReconstructor::GenerateSurfacePointData(GkVector2d normalized, GkSurface* surface)
{
    GkSurfacePointData sample;
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    sample.UV = domain.Evaluate(normalized.x, normalized.y);
    // Entry i(vOrder + 1) + j holds the partial of order i in u and j in v.
    GkVector3d derivs[4];
    surface->Evaluate(sample.UV, 1, 1, 1, 1, 0, derivs);
    sample.P = derivs[0];
    sample.Pv = derivs[1];
    sample.Pu = derivs[2];
    sample.Puv = derivs[3];
    return sample;
}

// Checks whether the cubic Hermite curve between two neighbouring samples stays within tolerance
// of the surface. Points are compared at equal parameters, so a curve of the right shape that runs
// at a different speed can fail too. The verdict is in ok; the return value is 1000 either way.
long GkSurfaceReconstructor::TestSegment(GkSurfParamType direction, GkSurfacePointData a, GkSurfacePointData b,
                                         GkSurface* surface, double tolerance, GkTA<double> fractions, int& ok)
{
    ok = 1;
    GkVector2d const D = b.UV - a.UV;
    // The curve runs from 0 to 1 over the segment, so the partials are multiplied by the parameter
    // step: for u from 2 to 6, D.x = 4 and the end tangents are 4 * Pu.
    GkVector3d const ta = direction == 0 ? D.x * a.Pu : D.y * a.Pv;
    GkVector3d const tb = direction == 0 ? D.x * b.Pu : D.y * b.Pv;
    GkHermiteCurve hermite(a.P, ta, b.P, tb, 3);
    hermite.OnStack(surface->GetContext());
    for (unsigned long k = 0; k < fractions.GetSize(); ++k) {
        double const f = fractions[k];
        GkVector3d H, S;
        hermite.EvaluatePoint(f, H);
        surface->EvaluatePoint(a.UV + f * D, S);
        if ((H - S).Length() > tolerance) {
            ok = 0;
            break;
        }
    }
    return 1000;
}

long GkSurfaceReconstructor::FillBezierPoints(unsigned long i, unsigned long j, int hasPreviousU, int hasNextU,
                                              int hasPreviousV, int hasNextV, const GkSurfacePointData& sample,
                                              const GkVector2d& previousSpacing, const GkVector2d& nextSpacing,
                                              const GkArrayIndexer& indexer, GkTA<GkVector3d>& points)
{
    GkVector3d const& P = sample.P;
    double const duM = previousSpacing.x, dvM = previousSpacing.y, duP = nextSpacing.x, dvP = nextSpacing.y;
    GkVector3d const TuM = (-duM / 3.0) * sample.Pu, TuP = (duP / 3.0) * sample.Pu;
    GkVector3d const TvM = (-dvM / 3.0) * sample.Pv, TvP = (dvP / 3.0) * sample.Pv;
    points[indexer.Index(i, j)] = P;
    if (hasPreviousU)
        points[indexer.Index(i - 1, j)] = P + TuM;
    if (hasPreviousV)
        points[indexer.Index(i, j - 1)] = P + TvM;
    if (hasNextU)
        points[indexer.Index(i + 1, j)] = P + TuP;
    if (hasNextV)
        points[indexer.Index(i, j + 1)] = P + TvP;
    // The corner poles add the mixed partial times the product of both signed steps: plus where
    // the steps have the same sign, minus where they differ. Without this term the patches would
    // not reproduce the sample's Puv.
    if (hasPreviousU && hasPreviousV)
        points[indexer.Index(i - 1, j - 1)] = P + TuM + TvM + (duM * dvM / 9.0) * sample.Puv;
    if (hasNextU && hasNextV)
        points[indexer.Index(i + 1, j + 1)] = P + TuP + TvP + (duP * dvP / 9.0) * sample.Puv;
    if (hasNextU && hasPreviousV)
        points[indexer.Index(i + 1, j - 1)] = P + TuP + TvM - (duP * dvM / 9.0) * sample.Puv;
    if (hasPreviousU && hasNextV)
        points[indexer.Index(i - 1, j + 1)] = P + TuM + TvP - (duM * dvP / 9.0) * sample.Puv;
    return 1000;
}

// Builds the surface from the samples with no fitting. The grid must be rectangular and ordered: u
// knots come from the first column, v knots from the first row, and the other samples are taken to
// lie on those lines. result is null unless 1000 is returned.
long GkSurfaceReconstructor::CreateSurfaceUsingHermite(const GkContext& context, const GkSurfaceSampleRows& rows,
                                                       int useSampleParameters, GkBSplineSurface*& result)
{
    result = nullptr;
    if (rows.GetSize() < 2 || !rows[0] || rows[0]->GetSize() < 2) {
        gkos_ErrorMessage(1005, "GK_ASSERT", __LINE__, (unsigned short const*)0);
        if (rows.GetSize() < 1 || !rows[0] || rows[0]->GetSize() < 1)
            return MY_FAIL(1007);
    }
    unsigned long const nU = rows.GetSize(), nV = rows[0]->GetSize();
    for (unsigned long i = 0; i < nU; ++i)
        if (!rows[i] || rows[i]->GetSize() != nV)
            return MY_FAIL(1007);
    GkTA<double> uKnots(context), vKnots(context);
    GkTA<unsigned long> uMult(context), vMult(context);
    for (unsigned long i = 0; i < nU; ++i) {
        uKnots.Add((*rows[i])[0].UV.x);
        uMult.Add(i == 0 || i + 1 == nU ? 4 : 3);
    }
    for (unsigned long j = 0; j < nV; ++j) {
        vKnots.Add((*rows[0])[j].UV.y);
        vMult.Add(j == 0 || j + 1 == nV ? 4 : 3);
    }
    // Each sample has a pole at 3 * i, with two more between neighbours. Three rows give 7 poles,
    // which agrees with the knot multiplicities: 4 + 3 + 4 = 11 = 7 + degree 3 + 1.
    unsigned long const NU = 3 * nU - 2, NV = 3 * nV - 2;
    GkArrayIndexer const indexer(NU, NV);
    GkTA<GkVector3d> points(context);
    points.SetSize(NU * NV);
    for (unsigned long i = 0; i < nU; ++i)
        for (unsigned long j = 0; j < nV; ++j) {
            int const pu = i > 0, nu = i + 1 < nU, pv = j > 0, nv = j + 1 < nV;
            // The 1.0 spacings at the border have no effect, as the matching flag is 0 there.
            // Neighbouring samples write poles 3 * i + 1 and 3 * i + 2 between them, so the net is
            // filled without gaps or overlaps.
            GkVector2d const previous(pu ? uKnots[i] - uKnots[i - 1] : 1.0, pv ? vKnots[j] - vKnots[j - 1] : 1.0);
            GkVector2d const next(nu ? uKnots[i + 1] - uKnots[i] : 1.0, nv ? vKnots[j + 1] - vKnots[j] : 1.0);
            long const status =
                FillBezierPoints(3 * i, 3 * j, pu, nu, pv, nv, (*rows[i])[j], previous, next, indexer, points);
            if (status != 1000)
                return MY_FAIL(status);
        }
    // Must follow the pole computation, which needs the true spacings. Only the knots change: 0,
    // 0.25, 1 become 0, 1, 2 while each patch keeps its shape.
    if (!useSampleParameters) {
        for (unsigned long i = 0; i < nU; ++i)
            uKnots[i] = (double)i;
        for (unsigned long j = 0; j < nV; ++j)
            vKnots[j] = (double)j;
    }
    GkBSplineSurface* made = nullptr;
    long const status = GkBSplineSurface::CreateCanonical(context, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, uMult,
                                                          vMult, uKnots, vKnots, 3, nullptr, nullptr, made);
    if (status != 1000) {
        delete made;
        return MY_FAIL(status);
    }
    result = made;
    return 1000;
}

// Grows rows from the four corners until the stack is empty or the sample limit is met. The rows
// allocated here stay in the array on every return, failures included, for the caller to delete.
long GkSurfaceReconstructor::ApproximateSurfaceWithPoints(GkSurface* surface, double tolerance,
                                                          GkSurfaceSampleRows& rows)
{
    // The grid is addressed from row 0: rows already there would be taken
    // for samples of this surface.
    if (rows.GetSize())
        return MY_FAIL(1001);
    if (!surface || !surface->GetContext())
        return MY_FAIL(1006);
    const GkContext& context = *surface->GetContext();
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    GkVector2d const size = domain.GetSize();
    GkTA<double> fractions(context);
    fractions.Add(0.5);
    fractions.Add(0.25);
    fractions.Add(0.75);
    for (int r = 0; r < 2; ++r) {
        GkSArray<GkSurfacePointData>* row = my_new_row(context);
        if (!row)
            return MY_FAIL(1006);
        rows.Add(row);
        row->Add(GenerateSurfacePointData(GkVector2d(r, 0.0), surface));
        row->Add(GenerateSurfacePointData(GkVector2d(r, 1.0), surface));
    }
    // Turns the midpoint of two UVs back into the fractions that GenerateSurfacePointData takes.
    // In a u domain from 2 to 6, the values 2 and 4 give (3 - 2) / 4 = 0.25. A direction of zero
    // extent gives 0 instead of dividing by zero.
    auto normalized = [&](const GkVector2d& a, const GkVector2d& b) {
        GkVector2d const m = 0.5 * (a + b) - domain.GetMin();
        return GkVector2d(size.x != 0.0 ? m.x / size.x : 0.0, size.y != 0.0 ? m.y / size.y : 0.0);
    };
    std::vector<GkSegmentOnStack> stack = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}};
    while (!stack.empty()) {
        GkSegmentOnStack const s = stack.back();
        stack.pop_back();
        unsigned long const columns = rows[0]->GetSize();
        // Reaching the limit is reported but still returns 1000, with the grid as it stands. The
        // test comes before an insertion, so the count can go past it: 49 rows of 51 are 2499
        // samples, and one more row makes 2550.
        if (rows.GetSize() * columns >= kMaxSamples) {
            MY_FAIL(1001);
            return 1000;
        }
        GkSurfacePointData const a = (*rows[(unsigned long)s.m_lRow])[(unsigned long)s.m_lColumn];
        GkSurfacePointData const b = s.m_eDirection == 0 ? (*rows[(unsigned long)s.m_lRow + 1])[(unsigned long)s.m_lColumn]
                                                         : (*rows[(unsigned long)s.m_lRow])[(unsigned long)s.m_lColumn + 1];
        int ok = 1;
        TestSegment(s.m_eDirection, a, b, surface, tolerance, fractions, ok);
        if (ok)
            continue;
        if (s.m_eDirection == 0) {
            GkSArray<GkSurfacePointData>* row = my_new_row(context);
            if (!row)
                return MY_FAIL(1006);
            rows.InsertAt((unsigned long)s.m_lRow + 1, row, 1);
            for (unsigned long k = 0; k < columns; ++k) {
                GkVector2d const n = normalized((*rows[(unsigned long)s.m_lRow])[k].UV,
                                                (*rows[(unsigned long)s.m_lRow + 2])[k].UV);
                row->Add(GenerateSurfacePointData(n, surface));
                stack.push_back({s.m_lRow + 1, (int)k, 0});
                if (k > 0)
                    stack.push_back({s.m_lRow + 1, (int)k - 1, 1});
            }
            // Pushed last, so the first half of the failed segment is tested next.
            stack.push_back({s.m_lRow, s.m_lColumn, 0});
        } else {
            for (unsigned long k = 0; k < rows.GetSize(); ++k) {
                GkSArray<GkSurfacePointData>& row = *rows[k];
                GkVector2d const n =
                    normalized(row[(unsigned long)s.m_lColumn].UV, row[(unsigned long)s.m_lColumn + 1].UV);
                row.InsertAt((unsigned long)s.m_lColumn + 1, GenerateSurfacePointData(n, surface), 1);
                stack.push_back({(int)k, s.m_lColumn + 1, 1});
                if (k > 0)
                    stack.push_back({(int)k - 1, s.m_lColumn + 1, 0});
            }
            stack.push_back({s.m_lRow, s.m_lColumn, 1});
        }
    }
    return 1000;
}

// ---- the sample grid -----------------------------------------------------------------------

GkSurfaceSampleGrid::GkSurfaceSampleGrid(GkSurface* surface)
    : m_lColumnCount(0), m_lRowCount(0), m_vMinStep(0.0, 0.0), m_lMaxSamples((long)kMaxSamples),
      m_aRows(*surface->GetContext()), m_aUValues(*surface->GetContext()), m_aVValues(*surface->GetContext()),
      m_aRowDone(*surface->GetContext()), m_aColumnDone(*surface->GetContext()), m_pSurface(surface),
      m_dTolerance(0.0), m_aTestFractions(*surface->GetContext())
{
    // The two columns come first, while there are no rows and so nothing to evaluate; each row
    // then evaluates its two samples, which gives the four corners.
    InsertIsolineSample(0, 0.0, 0);
    InsertIsolineSample(0, 1.0, 1);
    InsertIsolineSample(1, 0.0, 0);
    InsertIsolineSample(1, 1.0, 1);
}

GkSurfaceSampleGrid::~GkSurfaceSampleGrid()
{
    my_free_rows(m_aRows, 0);
}

// Adds a line at position index. direction is the parameter that varies along it: 0 adds a column
// at v = value, 1 a row at u = value, both as 0 to 1 fractions. The caller picks index so that the
// values stay ascending. Counts, values, done flags and rows have to grow together; the new line
// starts as not done.
long GkSurfaceSampleGrid::InsertIsolineSample(GkSurfParamType direction, double value, int index)
{
    unsigned long const at = (unsigned long)index;
    if (direction == 0) {
        ++m_lColumnCount;
        m_aVValues.InsertAt(at, value, 1);
        m_aColumnDone.InsertAt(at, 0, 1);
        for (unsigned long r = 0; r < m_aRows.GetSize(); ++r)
            m_aRows[r]->InsertAt(at, GkSurfacePointData(), 1);
        for (long r = 0; r < m_lRowCount; ++r) {
            long const status = EvaluatePointSample((int)r, index);
            if (status != 1000)
                return MY_FAIL(status);
        }
        return 1000;
    }
    if (direction == 1) {
        ++m_lRowCount;
        m_aUValues.InsertAt(at, value, 1);
        m_aRowDone.InsertAt(at, 0, 1);
        GkSArray<GkSurfacePointData>* row = my_new_row(*m_pSurface->GetContext());
        if (!row)
            return MY_FAIL(1006);
        for (long c = 0; c < m_lColumnCount; ++c)
            row->Add(GkSurfacePointData());
        m_aRows.InsertAt(at, row, 1);
        for (long c = 0; c < m_lColumnCount; ++c) {
            long const status = EvaluatePointSample(index, (int)c);
            if (status != 1000)
                return MY_FAIL(status);
        }
        return 1000;
    }
    return 1001;
}

long GkSurfaceSampleGrid::EvaluatePointSample(int row, int column)
{
    GkVector2d const normalized(m_aUValues[(unsigned long)row], m_aVValues[(unsigned long)column]);
    (*m_aRows[(unsigned long)row])[(unsigned long)column] =
        GkSurfaceReconstructor::GenerateSurfacePointData(normalized, m_pSurface);
    return 1000;
}

GkSurfacePointData* GkSurfaceSampleGrid::GetPointSample(int row, int column)
{
    return &(*m_aRows[(unsigned long)row])[(unsigned long)column];
}

GkVector2d GkSurfaceSampleGrid::NormalizeUV(GkVector2d uv)
{
    GkExtent2d const d = m_pSurface->GetNaturalUVDomain();
    return GkVector2d((uv.x - d.GetMin().x) / (d.GetMax().x - d.GetMin().x),
                      (uv.y - d.GetMin().y) / (d.GetMax().y - d.GetMin().y));
}

// Meant for a grid that holds just its border lines: i is used as the position, so other inner
// lines would break the ascending order. uCount = 3 adds rows at 0.25, 0.5 and 0.75 in positions 1
// to 3.
long GkSurfaceSampleGrid::UniformSubdivide(int uCount, int vCount)
{
    for (int i = 1; i <= uCount; ++i) {
        long const status = InsertIsolineSample(1, i * (1.0 / (uCount + 1)), i);
        if (status != 1000)
            return MY_FAIL(status);
    }
    for (int i = 1; i <= vCount; ++i) {
        long const status = InsertIsolineSample(0, i * (1.0 / (vCount + 1)), i);
        if (status != 1000)
            return MY_FAIL(status);
    }
    return 1000;
}

// Puts a line at each inner knot; u knots become rows and v knots columns. As in UniformSubdivide,
// position i is right only while that direction has no inner lines yet.
long GkSurfaceSampleGrid::OriginalKnotsSubdivide()
{
    GkExtent2d const d = m_pSurface->GetNaturalUVDomain();
    for (int direction = 0; direction < 2; ++direction) {
        GkTA<double> knots(*m_pSurface->GetContext());
        long status = m_pSurface->GetKnots(direction, knots, nullptr);
        if (status != 1000)
            return MY_FAIL(status);
        double const low = direction == 0 ? d.GetMin().x : d.GetMin().y;
        double const high = direction == 0 ? d.GetMax().x : d.GetMax().y;
        for (unsigned long i = 1; i + 1 < knots.GetSize(); ++i) {
            status = InsertIsolineSample(direction == 0 ? 1 : 0, (knots[i] - low) / (high - low), (int)i);
            if (status != 1000)
                return MY_FAIL(status);
        }
    }
    return 1000;
}

// Walks one line segment by segment and inserts a crossing line at the midpoint where TestSegment
// fails. k stays put after an insertion, so if 0 to 1 fails, 0 to 0.5 is tested next. A segment
// shorter than the current minimum step is passed over, which leaves the line open for a later
// pass with a smaller step.
long GkSurfaceSampleGrid::TestIsolineSample(GkSurfParamType direction, int index)
{
    int untested = 0;
    long k = 0;
    for (;;) {
        if (m_lRowCount * m_lColumnCount >= m_lMaxSamples)
            break;
        long const n = direction == 0 ? m_lRowCount : m_lColumnCount;
        if (k >= n - 1)
            break;
        GkSurfacePointData const A = direction == 0 ? *GetPointSample((int)k, index) : *GetPointSample(index, (int)k);
        GkSurfacePointData const B =
            direction == 0 ? *GetPointSample((int)k + 1, index) : *GetPointSample(index, (int)k + 1);
        double const d = (NormalizeUV(B.UV) - NormalizeUV(A.UV)).Length();
        int ok = 1;
        if (d < (direction == 0 ? m_vMinStep.x : m_vMinStep.y))
            untested = 1;
        else
            GkSurfaceReconstructor::TestSegment(direction, A, B, m_pSurface, m_dTolerance, m_aTestFractions, ok);
        if (ok) {
            ++k;
            continue;
        }
        GkVector2d const mid = NormalizeUV(0.5 * (A.UV + B.UV));
        long const status = direction == 0 ? InsertIsolineSample(1, mid.x, (int)k + 1)
                                           : InsertIsolineSample(0, mid.y, (int)k + 1);
        if (status != 1000)
            return MY_FAIL(status);
    }
    if (!untested)
        (direction == 0 ? m_aColumnDone : m_aRowDone)[(unsigned long)index] = 1;
    return 1000;
}

long GkSurfaceSampleGrid::ApproximateWithPoints(double tolerance)
{
    m_dTolerance = tolerance;
    m_aTestFractions.SetSize(0);
    m_aTestFractions.Add(0.5);
    m_aTestFractions.Add(0.25);
    m_aTestFractions.Add(0.75);
    GkVector2d size(1.0, 1.0);
    long status = m_pSurface->ApproximateUVSize(size);
    if (status != 1000)
        return MY_FAIL(status);
    double const length = size.Length();
    GkVector2d const unit = length > 0.0 ? (1.0 / length) * size : GkVector2d(1.0, 1.0);
    // The longer a direction is, the smaller its first step. A size of (3, 4) has length 5 and
    // unit (0.6, 0.8), giving steps of 1 / 2.4 = 0.417 and 1 / 3.2 = 0.3125.
    m_vMinStep = GkVector2d(unit.x > 0.0 ? 1.0 / (4.0 * unit.x) : 1.0, unit.y > 0.0 ? 1.0 / (4.0 * unit.y) : 1.0);
    GkSurfParamType direction = 0;
    for (int passes = 0;; ++passes) {
        // Testing a line adds lines of the other direction only, so the indices gathered here stay
        // valid through the pass.
        GkTA<int> open(*m_pSurface->GetContext());
        GkTA<int> const& done = direction == 0 ? m_aColumnDone : m_aRowDone;
        for (unsigned long i = 0; i < done.GetSize(); ++i)
            if (done[i] != 1)
                open.Add((int)i);
        // The first pass cannot end the search, so a grid whose columns are all done still gets
        // its rows looked at.
        if (!open.GetSize() && passes > 0)
            return 1000;
        if (m_lRowCount * m_lColumnCount >= m_lMaxSamples) {
            MY_FAIL(1001);
            return 1000;
        }
        for (unsigned long i = 0; i < open.GetSize(); ++i) {
            status = TestIsolineSample(direction, open[i]);
            if (status != 1000)
                return MY_FAIL(status);
        }
        // Halved after each pair of passes, so both directions have worked with the same
        // m_vMinStep before shorter segments are let through.
        if (direction == 1)
            m_vMinStep = 0.5 * m_vMinStep;
        direction = 1 - direction;
    }
}

// Sizes are checked before any sample is read, because GetPointSample indexes without a check of
// its own. Equal neighbouring UVs are accepted; only a decrease fails.
int GkSurfaceSampleGrid::ValidateData()
{
    if (m_lColumnCount < 0 || m_lRowCount < 0)
        return 0;
    if ((long)m_aVValues.GetSize() != m_lColumnCount || (long)m_aColumnDone.GetSize() != m_lColumnCount ||
        (long)m_aUValues.GetSize() != m_lRowCount || (long)m_aRowDone.GetSize() != m_lRowCount)
        return 0;
    if ((long)m_aRows.GetSize() != m_lRowCount)
        return 0;
    for (long r = 0; r < m_lRowCount; ++r)
        if (!m_aRows[(unsigned long)r] || (long)m_aRows[(unsigned long)r]->GetSize() != m_lColumnCount)
            return 0;
    for (long r = 0; r < m_lRowCount; ++r)
        for (long c = 0; c < m_lColumnCount; ++c) {
            GkSurfacePointData const* s = GetPointSample((int)r, (int)c);
            if (r + 1 < m_lRowCount && GetPointSample((int)r + 1, (int)c)->UV.x < s->UV.x)
                return 0;
            if (c + 1 < m_lColumnCount && GetPointSample((int)r, (int)c + 1)->UV.y < s->UV.y)
                return 0;
        }
    return 1;
}

// Passing 1 keeps the sampled UVs as knots, so the result covers the same parameter range as the
// source surface.
long GkSurfaceSampleGrid::GetBezierSurface(GkBSplineSurface*& result)
{
    long const status = GkSurfaceReconstructor::CreateSurfaceUsingHermite(*m_pSurface->GetContext(), m_aRows, 1, result);
    if (status != 1000)
        return MY_FAIL(status);
    return 1000;
}
