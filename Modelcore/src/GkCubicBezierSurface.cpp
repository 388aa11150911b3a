// The bicubic Bezier patch: storage, copies, split, boxes and flatness numbers.

#include "GkCubicBezierSurface.h"
#include "my_nurbs_srf.h"

#include "GkExtent3d.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

#define GKCBS_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkCubicBezierSurface", (unsigned long)__LINE__, (char const*)0)
// Reports and carries on, so code after it must still cope with the failed condition. The do-while
// makes the macro a single statement, usable under an unbraced if.
#define GKCBS_ASSERT(cond)                                                                        \
    do {                                                                                          \
        if (!(cond))                                                                              \
            gkos_ErrorMessage(1005L, "GkCubicBezierSurface", (unsigned long)__LINE__, "GK_ASSERT"); \
    } while (0)

// Points lie row after row in m_vPoints, so P[2][3] is m_vPoints[11]. The second index runs along
// u and the first along v, as Split shows.
GkCubicBezierSurface::GkCubicBezierSurface()
{
    for (int i = 0; i < 4; ++i)
        P[i] = m_vPoints + 4 * i;
}

// The row pointers always address this patch's own rows: copying them would
// leave the copy reading (and writing) the source.
GkCubicBezierSurface::GkCubicBezierSurface(const GkCubicBezierSurface& other)
{
    for (int i = 0; i < 16; ++i)
        m_vPoints[i] = other.m_vPoints[i];
    for (int i = 0; i < 4; ++i)
        P[i] = m_vPoints + 4 * i;
}

// Only the points are assigned; the row pointers of this patch already address its own storage and
// must stay as they are.
GkCubicBezierSurface& GkCubicBezierSurface::operator=(const GkCubicBezierSurface& other)
{
    if (this != &other)
        for (int i = 0; i < 16; ++i)
            m_vPoints[i] = other.m_vPoints[i];
    return *this;
}

GkCubicBezierSurface::~GkCubicBezierSurface() {}

// The corners go round the patch, so neighbours in the list share an edge. BuildBilinear takes its
// corners in another order, with P[3][0] before P[3][3]; passing these results straight through
// would twist the patch.
long GkCubicBezierSurface::GetCorners(GkVector3d& c1, GkVector3d& c2, GkVector3d& c3, GkVector3d& c4) const
{
    c1 = P[0][0];
    c2 = P[0][3];
    c3 = P[3][3];
    c4 = P[3][0];
    return 1000;
}

// Every halved point is formed before the corresponding point of this patch
// could be overwritten (an output may be this patch itself), and the points
// next to the cut come from the passed Hermite data only.
long GkCubicBezierSurface::Split(GkSurfParamType direction, GkVector3d p0, GkVector3d du0, GkVector3d dv0,
                                 GkVector3d duv0, GkVector3d p1, GkVector3d du1, GkVector3d dv1, GkVector3d duv1,
                                 GkCubicBezierSurface& first, GkCubicBezierSurface& second) const
{
    // The cut runs across u, with p0 at its v = 0 end and p1 at its v = 1 end. Derivatives along u
    // count per unit of a half's own parameter, not of the whole patch. A row at 0, 1, 2, 3 is cut
    // at 1.5; the first half needs 0, 0.5, 1, 1.5, and p0 - du0 / 3 gives the 1 only for du0 =
    // 1.5, where the whole patch has 3. The v derivatives keep the whole patch's scale.
    if (direction == GK_SURF_PARAM_U) {
        for (int i = 0; i < 4; ++i) {
            GkVector3d const a0 = P[i][0], a1 = P[i][1], a2 = P[i][2], a3 = P[i][3];
            // First step of de Casteljau's halving: h01 is the second point of the first half and
            // h23 the third point of the second half. Both are final, while the other two points
            // of each half come from the data at the cut.
            GkVector3d const h01 = (a0 + a1) / 2.0, h23 = (a2 + a3) / 2.0;
            if (&first.P[i][0] != &P[i][0])
                first.P[i][0] = a0;
            first.P[i][1] = h01;
            if (&second.P[i][3] != &P[i][3])
                second.P[i][3] = a3;
            second.P[i][2] = h23;
        }
        first.P[0][3] = p0;
        second.P[0][0] = p0;
        // A cubic's end derivative is three times its last leg, so the neighbour of an end point
        // lies a third of the derivative away: backwards in the first half, forwards in the
        // second.
        first.P[0][2] = p0 - du0 / 3.0;
        second.P[0][1] = p0 + du0 / 3.0;
        first.P[1][3] = p0 + dv0 / 3.0;
        second.P[1][0] = p0 + dv0 / 3.0;
        // The mixed derivative at a corner is nine times the difference of opposite legs, which
        // fixes the inner point next to it. The twist term is positive where the inner point lies
        // on the same side of the corner in both directions, forwards or backwards, and negative
        // otherwise.
        first.P[1][2] = first.P[0][2] + dv0 / 3.0 - duv0 / 9.0;
        second.P[1][1] = second.P[0][1] + dv0 / 3.0 + duv0 / 9.0;

        first.P[3][3] = p1;
        second.P[3][0] = p1;
        first.P[3][2] = p1 - du1 / 3.0;
        second.P[3][1] = p1 + du1 / 3.0;
        first.P[2][3] = p1 - dv1 / 3.0;
        second.P[2][0] = p1 - dv1 / 3.0;
        first.P[2][2] = first.P[3][2] - dv1 / 3.0 + duv1 / 9.0;
        second.P[2][1] = second.P[3][1] - dv1 / 3.0 - duv1 / 9.0;
    } else if (direction == GK_SURF_PARAM_V) {
        // The same construction with the roles exchanged: columns are halved, p0 and p1 are the u
        // = 0 and u = 1 ends of the cut, and now the v derivatives count per unit of a half's own
        // parameter.
        for (int j = 0; j < 4; ++j) {
            GkVector3d const a0 = P[0][j], a1 = P[1][j], a2 = P[2][j], a3 = P[3][j];
            GkVector3d const h01 = (a0 + a1) / 2.0, h23 = (a2 + a3) / 2.0;
            if (&first.P[0][j] != &P[0][j])
                first.P[0][j] = a0;
            first.P[1][j] = h01;
            if (&second.P[3][j] != &P[3][j])
                second.P[3][j] = a3;
            second.P[2][j] = h23;
        }
        first.P[3][0] = p0;
        second.P[0][0] = p0;
        first.P[3][1] = p0 + du0 / 3.0;
        second.P[0][1] = p0 + du0 / 3.0;
        first.P[2][0] = p0 - dv0 / 3.0;
        second.P[1][0] = p0 + dv0 / 3.0;
        first.P[2][1] = first.P[2][0] + du0 / 3.0 - duv0 / 9.0;
        second.P[1][1] = second.P[1][0] + du0 / 3.0 + duv0 / 9.0;

        first.P[3][3] = p1;
        second.P[0][3] = p1;
        first.P[3][2] = p1 - du1 / 3.0;
        second.P[0][2] = p1 - du1 / 3.0;
        first.P[2][3] = p1 - dv1 / 3.0;
        second.P[1][3] = p1 + dv1 / 3.0;
        first.P[2][2] = first.P[2][3] - du1 / 3.0 + duv1 / 9.0;
        second.P[1][2] = second.P[1][3] - du1 / 3.0 - duv1 / 9.0;
    }
    return 1000;
}

long GkCubicBezierSurface::CalculateBoundingBox(GkExtent3d* box, GkPseudoBox* oriented, GkPolarBox* normals) const
{
    // A net of points says nothing about the directions of the normals.
    if (normals) {
        GKCBS_REPORT(1001);
        return 1001;
    }
    GKCBS_ASSERT(box || oriented);
    // The assertion above only reports, so the call without an output ends here.
    if (!box && !oriented)
        return 1000;

    if (oriented) {
        // The oriented box takes its axes from the first corner of the net, each direction summed
        // over two neighbouring legs. If the v legs add up to less than 1e-12 in length, or no
        // basis can be formed, the box keeps its default axes.
        GkVector3d const Lv = (P[0][0] - P[1][0]) + (P[0][1] - P[1][1]);
        GkVector3d const Lu = (P[0][0] - P[0][1]) + (P[1][0] - P[1][1]);
        *oriented = GkPseudoBox();
        if (Lv.LengthSquared() > 1e-24) {
            GkVector3d x, y, z;
            if (Lv.MakeUnitOrthoVectors(&Lu, x, y, z) == 1000)
                oriented->SetBasis(x, y, z);
        }
    }
    if (box)
        *box = GkExtent3d(P[0][0]);
    // A Bezier patch lies in the convex hull of its control points, so boxes around the 16 points
    // enclose the whole patch, though not always tightly.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (box)
                box->AddPoint3d(P[i][j]);
            if (oriented)
                oriented->AddPoint3d(P[i][j]);
        }
    return 1000;
}

namespace {

// Deviation (squared) and turning angle (radians) of one cubic control
// polygon q[0..3]. A polygon without any chord direction is skipped.
long my_polygon_constants(const GkVector3d* q[4], double* deviation, double* angle, double cap)
{
    // In a closed polygon the ends coincide and give no direction, so the chord falls back to the
    // third point and then to the second. The limit is on squared length: 1e-24 stands for a
    // distance of 1e-12.
    GkVector3d chord = *q[3] - *q[0];
    if (chord.LengthSquared() < 1e-24)
        chord = *q[2] - *q[0];
    if (chord.LengthSquared() < 1e-24)
        chord = *q[1] - *q[0];
    if (chord.LengthSquared() < 1e-24)
        return 1000;
    if (deviation) {
        // The last point counts too: it lies on the chord only when the chord was drawn to it, not
        // after a fallback. For (0,0), (1,1), (2,1), (3,0) the distances are 1, 1 and 0, so the
        // deviation is 1.
        for (int l = 1; l <= 3; ++l) {
            double t = 0.0;
            long const status = gkgu_LineClosestPoint(*q[0], chord, *q[l], t);
            if (status != 1000) {
                GKCBS_REPORT(status);
                return status;
            }
            double const d = (*q[0] + chord * t - *q[l]).LengthSquared();
            if (d > *deviation)
                *deviation = d;
        }
    }
    if (angle) {
        // Sums the turns between successive legs. The legs (1,1), (1,0), (1,-1) turn by 45 degrees
        // twice, which gives half of pi.
        double sum = 0.0;
        GkVector3d last = *q[0];
        GkVector3d previous;
        int havePrevious = 0;
        for (int l = 1; l <= 3; ++l) {
            GkVector3d leg = *q[l] - last;
            double const big =
                gkos_Fabs(q[l]->x) > gkos_Fabs(q[l]->y) ? gkos_Fabs(q[l]->x) : gkos_Fabs(q[l]->y);
            double const largest = big > gkos_Fabs(q[l]->z) ? big : gkos_Fabs(q[l]->z);
            double const length = leg.Length();
            // No larger a scale than the face being meshed gives
            // (my_NetStepScaleScope): far from the origin every leg would
            // pass for degenerate.
            double const scale = 1.0 + largest < cap ? 1.0 + largest : cap;
            // A leg that is too short has no reliable direction. last stays where it was, so the
            // next leg is measured from the last accepted point and small steps add up instead of
            // being lost. With a largest coordinate of 999 and a cap above 1000, legs under about
            // 0.1 are passed over.
            if (length < 9.999999999999999e-05 * scale)
                continue;
            leg = leg / length;
            if (havePrevious) {
                double c = leg.Dot(previous);
                // Rounding can push the product of two unit vectors just past 1, where the arc
                // cosine is undefined.
                c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
                sum += gkos_ArcCosine(c);
            }
            previous = leg;
            havePrevious = 1;
            last = *q[l];
        }
        // The caller's value only grows, so one variable collects the worst polygon of several
        // calls.
        if (sum > *angle)
            *angle = sum;
    }
    return 1000;
}

} // namespace

long GkCubicBezierSurface::ComputeNetConstants(double* rowDeviation, double* columnDeviation, double* rowAngle,
                                               double* columnAngle) const
{
    double rd = 0.0, cd = 0.0, ra = 0.0, ca = 0.0;
    if (rowDeviation)
        *rowDeviation = 0.0;
    if (columnDeviation)
        *columnDeviation = 0.0;
    if (rowAngle)
        *rowAngle = 0.0;
    if (columnAngle)
        *columnAngle = 0.0;
    long status = 1000;
    double const cap = my_NetStepScaleScope::Cap();
    // Rows are the four polygons along u, columns the four along v. A null output switches off the
    // work for its number, and the first failure ends both loops.
    for (int r = 0; r < 4 && status == 1000; ++r) {
        const GkVector3d* q[4] = {&P[r][0], &P[r][1], &P[r][2], &P[r][3]};
        status = my_polygon_constants(q, rowDeviation ? &rd : nullptr, rowAngle ? &ra : nullptr, cap);
    }
    for (int c = 0; c < 4 && status == 1000; ++c) {
        const GkVector3d* q[4] = {&P[0][c], &P[1][c], &P[2][c], &P[3][c]};
        status = my_polygon_constants(q, columnDeviation ? &cd : nullptr, columnAngle ? &ca : nullptr, cap);
    }
    double const toDegrees = 180.0 / 3.141592653589793;
    // The maxima were collected as squares and radians; the caller gets lengths and degrees. They
    // are written even after a failure and then cover only the polygons done so far, so the status
    // must be checked.
    if (rowDeviation)
        *rowDeviation = gkos_Sqrt(rd);
    if (columnDeviation)
        *columnDeviation = gkos_Sqrt(cd);
    if (rowAngle)
        *rowAngle = ra * toDegrees;
    if (columnAngle)
        *columnAngle = ca * toDegrees;
    if (status != 1000)
        GKCBS_REPORT(status);
    return status;
}

long GkCubicBezierSurface::BuildBilinear(GkVector3d p00, GkVector3d p03, GkVector3d p30, GkVector3d p33)
{
    // A straight cubic with even speed has its inner points at the thirds: ends 0 and 3 give 1 and
    // 2. Doing this in both directions reproduces the bilinear patch exactly.
    auto third = [](const GkVector3d& a, const GkVector3d& b) { return a + (b - a) / 3.0; };
    auto twoThirds = [](const GkVector3d& a, const GkVector3d& b) { return a + 2.0 * (b - a) / 3.0; };
    P[0][0] = p00;
    P[0][3] = p03;
    P[3][0] = p30;
    P[3][3] = p33;
    P[0][1] = third(p00, p03);
    P[0][2] = twoThirds(p00, p03);
    P[1][0] = third(p00, p30);
    P[2][0] = twoThirds(p00, p30);
    P[1][3] = third(p03, p33);
    P[2][3] = twoThirds(p03, p33);
    P[3][1] = third(p30, p33);
    P[3][2] = twoThirds(p30, p33);
    // The inner points are interpolated between columns 0 and 3, which therefore have to be filled
    // first.
    for (int i = 1; i <= 2; ++i) {
        P[i][1] = third(P[i][0], P[i][3]);
        P[i][2] = twoThirds(P[i][0], P[i][3]);
    }
    return 1000;
}

void GkCubicBezierSurface::Dump() const
{
    gkos_WriteBuffer("GkCubicBezierDump\n");
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            P[i][j].Dump();
            gkos_WriteBuffer("  ");
        }
        gkos_WriteBuffer("\n");
    }
}

void GkCubicBezierSurface::Draw() const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            P[i][j].Draw(nullptr);
            // Each leg is drawn from its predecessor in the column or row, so every edge of the
            // net appears once.
            if (i > 0)
                (P[i][j] - P[i - 1][j]).Draw(&P[i - 1][j]);
            if (j > 0)
                (P[i][j] - P[i][j - 1]).Draw(&P[i][j - 1]);
        }
}
