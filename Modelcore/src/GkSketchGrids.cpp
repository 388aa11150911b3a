// Point grids laid out in a placement or on a surface, and the curve
// networks threaded through their rows and columns.

#include "GkSketch.h"

#include "GkAxis2Placement.h"
#include "GkExtent2d.h"
#include "GkSketchInternal.h"
#include "GkSurface.h"
#include "GkVector2d.h"

namespace {

// Lays out rows of sketch points on flat, surface, spherical, conical and disk shapes, and threads
// curves through such rows and columns. The grid builders compute a local position, turn it with
// my_Turn, carry it into the world with my_World and collect what AddOrSnapPoint returns;
// CreateGrid instead evaluates a surface or steps along the placement's axes. Points are stored
// with the outer loop's count as rows, and CreateCurveNetwork relies on that order, so its counts
// must match the builder's loops. Angles are in degrees throughout.
const double kDegrees = 3.141592653589793 / 180.0;

// A local point turned about a local axis through the origin, still local.
GkVector3d my_Turn(const GkVector3d& local, const GkVector3d& axis, double degrees)
{
    // The turn has to happen before my_World is applied, because the axis runs through the local
    // origin and not through the placement's.
    GkAxis2Placement turn;
    turn.RotateAboutAxis(degrees * kDegrees, axis);
    GkVector3d out;
    turn.TransformPoint(local, out);
    return out;
}

GkVector3d my_World(const GkAxis2Placement& placement, const GkVector3d& local)
{
    GkVector3d out;
    placement.TransformPoint(local, out);
    return out;
}

// Every divided step needs two positions at least.
long my_Counts(unsigned long a, unsigned long b)
{
    // The builders divide by count - 1. A count of 1 would divide by zero, and a count of 0 would
    // wrap round, being unsigned.
    if (a < 2 || b < 2) {
        GK_SKETCH_REPORT(1001);
        return 1001;
    }
    return 1000;
}

const GkVector3d kZ(0.0, 0.0, 1.0);
const GkVector3d kY(0.0, 1.0, 0.0);

} // namespace

// A surface, if given, decides the positions, and the placement and spacing are then ignored.
// Point (i, j) is stored at i * countV + j.
long GkSketchExecutive::CreateGrid(GkSurface* surface, const GkAxis2Placement& placement, unsigned long countU,
                                   unsigned long countV, const GkVector2d& spacing, GkTA<GkSketchPoint*>& grid)
{
    grid.ReSet();
    if (my_Counts(countU, countV) != 1000)
        return 1001;
    const GkExtent2d domain = surface ? surface->GetNaturalUVDomain() : GkExtent2d();
    for (unsigned long i = 0; i < countU; ++i)
        for (unsigned long j = 0; j < countV; ++j) {
            GkVector3d position;
            if (surface) {
                // Both ends of the domain are included: a count of 5 gives the fractions 0, 0.25,
                // 0.5, 0.75 and 1.
                const GkVector2d uv = domain.Evaluate((double)i / (double)(countU - 1), (double)j / (double)(countV - 1));
                const long status = surface->EvaluatePoint(uv, position);
                // The points already added stay in the grid when an evaluation fails, so the
                // caller must go by the status.
                if (status != 1000) {
                    GK_SKETCH_REPORT(status);
                    return status;
                }
            } else {
                position = placement.GetOrigin() + ((double)i * spacing.x) * placement.GetXAxis() +
                           ((double)j * spacing.y) * placement.GetYAxis();
            }
            grid.Add(AddOrSnapPoint(position));
        }
    return 1000;
}

// Here countB is the outer count, so the grid has countB rows of countA points, the reverse of the
// conical and radial grids.
long GkSketchExecutive::CreateSphericalGrid(const GkAxis2Placement& placement, unsigned long countA,
                                            unsigned long countB, double startAngle, double sweepAngle, double radius,
                                            GkTA<GkSketchPoint*>& grid)
{
    grid.ReSet();
    if (my_Counts(countA, countB) != 1000)
        return 1001;
    for (unsigned long i = 0; i < countB; ++i) {
        // The start point runs over a half circle from -Y to +Y; three rows stand at 0, 90 and 180
        // degrees. The first and last rows lie on the Y axis, so the turn about Y below leaves all
        // their points in one place.
        const GkVector3d row = my_Turn(GkVector3d(0.0, -radius, 0.0), kZ, (double)i * 180.0 / (double)(countB - 1));
        for (unsigned long j = 0; j < countA; ++j) {
            const GkVector3d local = my_Turn(row, kY, startAngle + (double)j * sweepAngle / (double)(countA - 1));
            grid.Add(AddOrSnapPoint(my_World(placement, local)));
        }
    }
    return 1000;
}

// Each row is one straight line of the cone, from the first radius at the base to the second at
// full height, and the rows differ by their angle about Z.
long GkSketchExecutive::CreateConicalGrid(const GkAxis2Placement& placement, unsigned long countA,
                                          unsigned long countB, double startAngle, double sweepAngle,
                                          double firstRadius, double secondRadius, double height,
                                          GkTA<GkSketchPoint*>& grid)
{
    grid.ReSet();
    if (my_Counts(countA, countB) != 1000)
        return 1001;
    for (unsigned long i = 0; i < countA; ++i)
        for (unsigned long j = 0; j < countB; ++j) {
            const double f = (double)j / (double)(countB - 1);
            // Radius and height advance together: radii 4 and 2 with height 6 give (3,0,3) at the
            // halfway step.
            const GkVector3d local(firstRadius + (secondRadius - firstRadius) * f, 0.0, height * f);
            const GkVector3d turned = my_Turn(local, kZ, startAngle + (double)i * sweepAngle / (double)(countA - 1));
            grid.Add(AddOrSnapPoint(my_World(placement, turned)));
        }
    return 1000;
}

// Each of the countB rows runs from a point on the half circle straight across to the diameter on
// the Y axis.
long GkSketchExecutive::CreateHalfDiskGrid(const GkAxis2Placement& placement, unsigned long countA,
                                           unsigned long countB, double radius, GkTA<GkSketchPoint*>& grid)
{
    grid.ReSet();
    if (my_Counts(countA, countB) != 1000)
        return 1001;
    for (unsigned long i = 0; i < countB; ++i) {
        GkVector3d p = my_Turn(GkVector3d(0.0, -radius, 0.0), kZ, (double)i * 180.0 / (double)(countB - 1));
        // Dropping x gives the foot on the diameter, which has to be taken in local coordinates,
        // before both points are carried into the world. With radius 2 the middle of three rows
        // runs from (2,0,0) to the centre, and the first row shrinks to a single place.
        GkVector3d q(0.0, p.y, p.z);
        p = my_World(placement, p);
        q = my_World(placement, q);
        for (unsigned long j = 0; j < countA; ++j)
            grid.Add(AddOrSnapPoint(j == 0 ? p : p + ((double)j / (double)(countA - 1)) * (q - p)));
    }
    return 1000;
}

// Rows differ in radius and columns in angle. A first radius of 0 puts the entire first row at the
// centre.
long GkSketchExecutive::CreateRadialGrid(const GkAxis2Placement& placement, unsigned long countA,
                                         unsigned long countB, double startAngle, double sweepAngle,
                                         double firstRadius, double secondRadius, GkTA<GkSketchPoint*>& grid)
{
    grid.ReSet();
    if (my_Counts(countA, countB) != 1000)
        return 1001;
    for (unsigned long i = 0; i < countA; ++i) {
        // Radii 1 and 3 with three rows give 1, 2 and 3.
        const double r = firstRadius + (secondRadius - firstRadius) * (double)i / (double)(countA - 1);
        for (unsigned long j = 0; j < countB; ++j) {
            const GkVector3d turned =
                my_Turn(GkVector3d(r, 0.0, 0.0), kZ, startAngle + (double)j * sweepAngle / (double)(countB - 1));
            grid.Add(AddOrSnapPoint(my_World(placement, turned)));
        }
    }
    return 1000;
}

long GkSketchExecutive::CreateRadialPartialDisk(const GkAxis2Placement& placement, unsigned long countA,
                                                unsigned long countB, unsigned long, double startAngle,
                                                double sweepAngle, double innerRadius, double outerRadius,
                                                GkTA<GkSketchPoint*>& grid, GkTA<GkSketchPoint*>& extra1,
                                                GkTA<GkSketchPoint*>& extra2)
{
    grid.ReSet();
    extra1.ReSet();
    extra2.ReSet();
    // This layout is meant for a sector that reaches the centre. A full turn, or an inner radius
    // that is not practically zero, returns success with an empty grid, so callers must look at
    // the grid's size too.
    if (!(sweepAngle < 360.0) || !(gkos_Fabs(innerRadius) < 1e-12 * (gkos_Fabs(innerRadius) + 1.0)))
        return 1000;
    if (my_Counts(countA, countB) != 1000)
        return 1001;
    const double na = (double)(countA - 1), nb = (double)(countB - 1);
    auto at = [&](double r, double degrees) {
        return my_World(placement, my_Turn(GkVector3d(r, 0.0, 0.0), kZ, degrees));
    };
    for (unsigned long i = 0; i < countA; ++i)
        grid.Add(AddOrSnapPoint(at(innerRadius + (outerRadius - innerRadius) * (double)i / na, startAngle)));
    // Starts at 1 because the first edge has already placed the corner at the outer radius; the
    // second edge below skips its own corner for the same reason.
    for (unsigned long j = 1; j < countB; ++j)
        grid.Add(AddOrSnapPoint(at(outerRadius, startAngle + (double)j * sweepAngle / nb)));
    for (unsigned long k = 1; k < countA; ++k)
        grid.Add(AddOrSnapPoint(at(outerRadius - (outerRadius - innerRadius) * (double)k / na, startAngle + sweepAngle)));
    // Fixed before the rings are appended, so they are measured from the outline and not from each
    // other. The outline has 2 * countA + countB - 2 entries: counts of 3 and 5 give 3 + 4 + 2 =
    // 9.
    const unsigned long boundary = grid.GetSize();
    const GkVector3d c = at(outerRadius / 2.0 + innerRadius, startAngle + sweepAngle / 2.0);
    for (unsigned long l = 1; l < countA; ++l) {
        // Each ring draws the outline closer to c. With countA = 3 the steps are 0.5 and 1, so the
        // last ring falls entirely on c and the grid ends with 27 entries.
        const double s = (double)l / na;
        for (unsigned long m = 0; m < boundary; ++m) {
            const GkVector3d w = grid[m]->m_position;
            grid.Add(AddOrSnapPoint(w + s * (c - w)));
        }
    }
    return 1000;
}

long GkSketchExecutive::CreateCurveNetwork(unsigned long rowCount, unsigned long columnCount, GkSketchCurve* firstRow,
                                           GkSketchCurve* lastRow, GkSketchCurve* firstColumn,
                                           GkSketchCurve* lastColumn, GkSketchCurveType curveType,
                                           GkTA<GkSketchPoint*> grid, GkTA<GkSketchCurve*>& rows,
                                           GkTA<GkSketchCurve*>& columns)
{
    rows.ReSet();
    // The product is formed in 64 bits, as unsigned long may have 32: 100000 by 50000 would wrap
    // to 705032704 there and could pass the test.
    columns.ReSet();
    // A grid shorter than its rows and columns promise has nothing to thread.
    if ((unsigned long long)rowCount * columnCount > grid.GetSize())
        return 1000;
    // One walk serves both directions through its two strides. In a grid of 3 rows and 4 columns,
    // row 1 reads entries 4 to 7 and column 1 reads 1, 5 and 9.
    auto thread = [&](unsigned long count, unsigned long length, GkSketchCurve* first, GkSketchCurve* last,
                      GkTA<GkSketchCurve*>& into, unsigned long stepOuter, unsigned long stepInner) {
        for (unsigned long r = 0; r < count; ++r) {
            // A border curve from the caller is used as it is, without a check against the grid's
            // points. If there is only one line, the first curve wins over the last.
            if (r == 0 && first) {
                into.Add(first);
                continue;
            }
            if (r + 1 == count && last) {
                into.Add(last);
                continue;
            }
            GkSketchCurve* c = new (this) GkSketchCurve(curveType, GK_SKC_NORMAL, this);
            if (!c)
                continue;
            int repeats = 0;
            for (unsigned long k = 0; k < length && !repeats; ++k) {
                GkSketchPoint* p = grid[r * stepOuter + k * stepInner];
                // Compares the point objects, not their positions, and only neighbours, so a ring
                // whose last point is its first is still threaded.
                if (k > 0 && p == grid[r * stepOuter + (k - 1) * stepInner])
                    repeats = 1;
                else
                    c->AddSketchPoint(p);
            }
            if (repeats) {
                // A collapsed line, such as a pole row of a spherical grid, yields no curve. The
                // output can therefore be shorter than the count, and an index into it need not be
                // the row number.
                delete c;
                continue;
            }
            if (curveType == GK_SCT_BEZIER) {
                c->AddLongValue(3);
                c->AddLongValue(0);
            } else if (curveType == GK_SCT_CONTROL_POINTS) {
                c->AddLongValue(3);
            }
            into.Add(c);
        }
    };
    thread(rowCount, columnCount, firstRow, lastRow, rows, columnCount, 1);
    thread(columnCount, rowCount, firstColumn, lastColumn, columns, 1, columnCount);
    return 1000;
}
