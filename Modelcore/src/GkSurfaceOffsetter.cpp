// Explicit approximations of offset surfaces. The patch route keeps the
// base's parameterisation: every bicubic Bezier patch of the base's copy is
// refitted to the offset over the same UV box, so the distance between base
// and approximation at equal parameters measures the fit directly.

#include "GkSurfaceOffsetter.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCubicBezierSurface.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkOffsetSurface.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>

// Reports the code and leaves the calling function with it. The argument is read once into a
// local, so an expression with side effects runs once, and the do-while shell lets the macro stand
// as one statement under an if without braces.
#define GKSO_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkso_code = (code);                                                                                 \
        GK_REPORT(gkso_code);                                                                                          \
        return gkso_code;                                                                                              \
    } while (0)

// Takes 1000 as the one success code; another status is reported and returned at once. The return
// is hidden, so a function using this must return long and keep what it owns in a holder or list
// that cleans up on leaving.
#define GKSO_CHECK(call)                                                                                               \
    do {                                                                                                               \
        long const gkso_status = (call);                                                                               \
        if (gkso_status != 1000)                                                                                       \
            GKSO_FAIL(gkso_status);                                                                                    \
    } while (0)

namespace {

// One line of a control net stored u index outermost: for direction 1 the
// nV points of u index `index`, for direction 0 the nU points of v index
// `index`.
void my_get_control_column(const GkTA<GkVector3d>& points, unsigned long nU, unsigned long nV,
                           GkSurfParamType direction, unsigned long index, GkTA<GkVector3d>& column)
{
    // Emptied first so that one list can serve several calls. With nV = 4, index 2 in direction v
    // picks entries 8 to 11, and index 3 in direction u picks 3, 7, 11 and so on.
    column.SetSize(0);
    if (direction == GK_SURF_PARAM_V) {
        for (unsigned long k = 0; k < nV; ++k)
            column.Add(points[index * nV + k]);
    } else {
        for (unsigned long k = 0; k < nU; ++k)
            column.Add(points[index + nV * k]);
    }
}

void my_set_control_column(GkTA<GkVector3d>& points, unsigned long nU, unsigned long nV, GkSurfParamType direction,
                           unsigned long index, const GkTA<GkVector3d>& column)
{
    // Uses the same addressing as the getter, so a column that is read, changed and written lands
    // on the entries it came from. The second loop bound leaves the remaining points alone when
    // the column is shorter than the line.
    if (direction == GK_SURF_PARAM_V) {
        for (unsigned long k = 0; k < nV && k < column.GetSize(); ++k)
            points[index * nV + k] = column[k];
    } else {
        for (unsigned long k = 0; k < nU && k < column.GetSize(); ++k)
            points[index + nV * k] = column[k];
    }
}

// Owns the surfaces of a scope until they are handed out.
class my_surface_holder {
public:
    // Takes over the surface, which may be null. The destructor deletes it on each early return of
    // the check macros, and copying is ruled out because two holders would delete one surface
    // twice.
    explicit my_surface_holder(GkBSplineSurface* surface) : m_pSurface(surface) {}
    ~my_surface_holder() { delete m_pSurface; }
    GkBSplineSurface* get() const { return m_pSurface; }
    // Clears the pointer, so the destructor then deletes null, which does nothing, and the
    // receiver becomes the owner.
    GkBSplineSurface* release()
    {
        GkBSplineSurface* const surface = m_pSurface;
        m_pSurface = nullptr;
        return surface;
    }
    void reset(GkBSplineSurface* surface)
    {
        delete m_pSurface;
        m_pSurface = surface;
    }
    my_surface_holder(const my_surface_holder&) = delete;
    my_surface_holder& operator=(const my_surface_holder&) = delete;

private:
    GkBSplineSurface* m_pSurface;
};

// The knots to insert in one direction: the middles of marked spans three
// times, then every knot below multiplicity 3 raised to it.
void my_knots_to_insert(const GkTA<double>& knots, const GkTA<unsigned long>& multiplicities,
                        const GkTA<int>& marks, GkTA<double>& inserts)
{
    inserts.SetSize(0);
    // Entry t of the marks stands for the span between knots t - 1 and t, so entry 0 has no
    // meaning. The middle goes in before knot t, which keeps the inserts ascending: knots 0, 1, 2
    // with multiplicities 4, 1, 4 and span 2 marked give 1, 1, 1.5, 1.5, 1.5.
    for (unsigned long t = 0; t < knots.GetSize(); ++t) {
        if (t > 0 && t < marks.GetSize() && marks[t]) {
            double const middle = 0.5 * (knots[t - 1] + knots[t]);
            for (int k = 0; k < 3; ++k)
                inserts.Add(middle);
        }
        // In a cubic surface a knot of multiplicity 3 separates two Bezier patches, which is what
        // lets the fit address control points in steps of three. Knots that already have 3 or more
        // add nothing.
        for (unsigned long m = multiplicities[t]; m < 3; ++m)
            inserts.Add(knots[t]);
    }
}

// The offset error at one parameter pair: how far the distance between base
// and approximation is from the offset distance.
long my_offset_error(const GkSurface& base, const GkSurface& approximation, const GkVector2d& uv, double distance,
                     double& error)
{
    GkVector3d p, q;
    long status = base.EvaluatePoint(uv, p);
    if (status == 1000)
        status = approximation.EvaluatePoint(uv, q);
    if (status != 1000)
        return status;
    // The distance is compared with a length, so it must not be negative; the callers pass the
    // absolute offset distance. Points 5.02 or 4.98 apart at distance 5 both give an error of
    // 0.02.
    error = std::fabs((p - q).Length() - distance);
    return 1000;
}

double my_at(const GkTA<double>& knots, unsigned long span, double fraction)
{
    // Spans count from 1, because span s lies between knots s - 1 and s; a span of 0 would index
    // before the list. Between knots 2 and 6 a fraction of 0.25 gives 3.
    return knots[span - 1] + fraction * (knots[span] - knots[span - 1]);
}

// One check pass of the patch route: outer spans of one direction sampled at
// fifths of their quarter lines, inner spans of the other; marks go to the
// inner direction's spans.
long my_check_spans(const GkSurface& base, const GkSurface& approximation, double distance, double tolerance,
                    int outerIsU, const GkTA<double>& outer, const GkTA<double>& inner, int boundaryOnly,
                    GkTA<int>& innerMarks, int& refine, int& anyMarked)
{
    // Each outer span gives five lines, at its quarters and both ends, and each line is sampled at
    // five points of the inner spans. The marks need one entry per inner knot and must be cleared
    // by the caller. The flags are set here but not cleared, so two passes can share them.
    for (unsigned long i = 1; i < outer.GetSize(); ++i) {
        for (int L = 0; L <= 4; ++L) {
            double const a = my_at(outer, i, 0.25 * L);
            for (unsigned long j = 1; j < inner.GetSize(); ++j) {
                // A marked span will be split anyway, so more samples on it could not change the
                // outcome.
                if (innerMarks[j])
                    continue;
                for (int c = 0; c <= 4; ++c) {
                    double const b = my_at(inner, j, 0.25 * c);
                    // The caller's flag puts the outer value into u or v, so one loop serves both
                    // directions.
                    GkVector2d const uv = outerIsU ? GkVector2d(a, b) : GkVector2d(b, a);
                    double error = 0.0;
                    long const status = my_offset_error(base, approximation, uv, distance, error);
                    if (status != 1000)
                        return status;
                    if (error > tolerance) {
                        refine = 1;
                        if (L == 0 || L == 4 || !boundaryOnly) {
                            innerMarks[j] = 1;
                            anyMarked = 1;
                        }
                        // Leaves the samples of this inner span; the next inner span is still
                        // checked.
                        break;
                    }
                }
            }
        }
    }
    return 1000;
}

} // namespace

// The offset surface stays the caller's and must outlive this object, since the destructor does
// nothing.
GkSurfaceOffsetter::GkSurfaceOffsetter(const GkOffsetSurface* offset) : m_pOffset(offset) {}

GkSurfaceOffsetter::~GkSurfaceOffsetter() {}

// Tries the fillet route first, then fits the control net patch by patch and splits knot spans
// until the samples are within tolerance. On success the list holds one new surface that belongs
// to the caller, so a status of 1000 alone does not prove that there is an approximation.
long GkSurfaceOffsetter::CreateOffsetWithPolygon(const GkContext& context, double tolerance,
                                                 unsigned long maxIterations, GkTA<GkSurface*>& result) const
{
    result.SetSize(0);
    if (!m_pOffset || !m_pOffset->GetBaseSurface())
        GKSO_FAIL(1006);
    // Only B-spline bases (every analytic surface is one) have a net to refit.
    if (!m_pOffset->GetBaseSurface()->IsKindOf(15002))
        return 1000;
    const GkBSplineSurface* const B = static_cast<const GkBSplineSurface*>(m_pOffset->GetBaseSurface());
    // The sign is dropped because the error check compares lengths; the fit itself works through
    // m_pOffset.
    double const d = std::fabs(m_pOffset->GetOffsetDistance());

    int isFillet = 0;
    unsigned long kind = 0, constancy = 0;
    GkSurfParamType direction = GK_SURF_PARAM_U;
    int convex = 0;
    GKSO_CHECK(B->TestForFilletSurface(context, tolerance, isFillet, kind, constancy, direction, convex));
    if (isFillet) {
        GkTA<GkSurface*> list(context);
        // This route gets three rounds whatever maxIterations says. Its status is not passed on: a
        // failure, or a list without exactly one surface, leads to the patch route below.
        long const status = CreateFilletSurfaceOffset(context, tolerance, kind, constancy, direction, 3, list);
        if (status == 1000 && list.GetSize() == 1) {
            result.Add(list[0]);
            return 1000;
        }
        for (unsigned long i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }

    // A rational copy carries weights. The fitted patches supply points without weights, so each
    // point is later set with weight 1.0.
    GkControlPointFormType const form = B->IsRational() ? GK_POINT_FORM_EUCLIDEAN_WEIGHT : GK_POINT_FORM_EUCLIDEAN;
    // The fit overwrites the net, so it works on a copy; the base must stay as it is to serve as
    // reference for the error check.
    my_surface_holder S(new (context) GkBSplineSurface(*B));
    GKSO_CHECK(S.get()->EnsureNet());

    // Declining is 1000 with the list left empty; callers read the list.
    if (S.get()->GetDegree(GK_SURF_PARAM_U) > 3 || S.get()->GetDegree(GK_SURF_PARAM_V) > 3)
        return 1000;
    // The loop relies on U and V being consecutive values. Raising the degree keeps shape and
    // parameterisation, so equal parameters still correspond, and gives each patch the four by
    // four points of a cubic fit. Higher degrees were turned away above because the net would not
    // match such a patch.
    for (GkSurfParamType dir = GK_SURF_PARAM_U; dir <= GK_SURF_PARAM_V; ++dir)
        if (S.get()->GetDegree(dir) < 3)
            GKSO_CHECK(S.get()->DegreeElevate(dir, 3));

    GkTA<double> uKnots(context), vKnots(context);
    GkTA<unsigned long> uMults(context), vMults(context);
    GKSO_CHECK(S.get()->GetKnots(GK_SURF_PARAM_U, uKnots, &uMults));
    GKSO_CHECK(S.get()->GetKnots(GK_SURF_PARAM_V, vKnots, &vMults));
    GkTA<int> uMarks(context), vMarks(context);
    uMarks.SetSize(uKnots.GetSize());
    vMarks.SetSize(vKnots.GetSize());
    // With no span marked, the first round raises multiplicities and splits nothing.
    for (unsigned long i = 0; i < uMarks.GetSize(); ++i)
        uMarks[i] = 0;
    for (unsigned long i = 0; i < vMarks.GetSize(); ++i)
        vMarks[i] = 0;

    int refine = 1;
    int boundaryOnly = 1;
    unsigned long iteration = 0;
    GkTA<double> inserts(context);
    while (refine) {
        refine = 0;
        // A limit of 0 declines before any fit, a limit of 3 allows three fits. The holder deletes
        // the unfinished copy.
        if (++iteration > maxIterations)
            return 1000; // declined, as above

        // The inserts are computed from the knots and marks of the previous round, so these lists
        // must still describe the surface here. Inserting in u leaves the v knots alone, which is
        // why the v lists need no new reading in between.
        my_knots_to_insert(uKnots, uMults, uMarks, inserts);
        if (inserts.GetSize() > 0)
            GKSO_CHECK(S.get()->InsertKnots(GK_SURF_PARAM_U, inserts));
        my_knots_to_insert(vKnots, vMults, vMarks, inserts);
        if (inserts.GetSize() > 0)
            GKSO_CHECK(S.get()->InsertKnots(GK_SURF_PARAM_V, inserts));

        // The inserted middles are new knots and the multiplicities have grown; the patch boxes
        // below and the next round's inserts need the current lists.
        GKSO_CHECK(S.get()->GetKnots(GK_SURF_PARAM_U, uKnots, &uMults));
        GKSO_CHECK(S.get()->GetKnots(GK_SURF_PARAM_V, vKnots, &vMults));
        for (unsigned long i = 1; i < uKnots.GetSize(); ++i) {
            for (unsigned long j = 1; j < vKnots.GetSize(); ++j) {
                GkExtent2d const box(GkVector2d(uKnots[i - 1], vKnots[j - 1]), GkVector2d(uKnots[i], vKnots[j]));
                GkCubicBezierSurface patch;
                GKSO_CHECK(m_pOffset->ComputeCubicBezierApprox(box, patch));
                for (unsigned long r = 0; r < 4; ++r) {
                    for (unsigned long c = 0; c < 4; ++c) {
                        // Patches start three points apart and share their border points: i = 2, c
                        // = 0 addresses u index 3, as i = 1, c = 3 did, and the patch written last
                        // decides the value. The first index of P runs along v, the second along
                        // u.
                        long const status = S.get()->SetControlPoint(form, 3 * (i - 1) + c, 3 * (j - 1) + r,
                                                                     patch.P[r][c], 1.0);
                        // A patch outside the net (reported there) declines.
                        if (status == 1001)
                            return 1000;
                        if (status != 1000)
                            GKSO_FAIL(status);
                    }
                }
            }
        }

        // The knots have not moved since they were read for the fit.
        uMarks.SetSize(uKnots.GetSize());
        vMarks.SetSize(vKnots.GetSize());
        for (unsigned long i = 0; i < uMarks.GetSize(); ++i)
            uMarks[i] = 0;
        for (unsigned long i = 0; i < vMarks.GetSize(); ++i)
            vMarks[i] = 0;
        int anyMarked = 0;
        // Both passes test the same surface, this one marking v spans and the next one u spans.
        // The flags collect the findings of both, so they must not be cleared in between.
        GKSO_CHECK(my_check_spans(*B, *S.get(), d, tolerance, 1, uKnots, vKnots, boundaryOnly, vMarks, refine,
                                  anyMarked));
        GKSO_CHECK(my_check_spans(*B, *S.get(), d, tolerance, 0, vKnots, uKnots, boundaryOnly, uMarks, refine,
                                  anyMarked));
        // If a round asks for refinement without marking a span, the errors lie between the
        // borders. The next round then splits nothing, fits the same net again and marks on the
        // lines between as well, and the round after it splits. This uses up one iteration.
        boundaryOnly = anyMarked;

        GKSO_CHECK(FixDegeneracy(S.get()));
        if (!refine) {
            result.Add(S.release());
            return 1000;
        }
    }
    return 1000;
}

// Pulls a border line of the control net together where the base reports a singularity at a corner
// of its domain. A line of equal control points evaluates to that one point, while separately
// fitted patches may leave it slightly open. The surface is changed in place and stays the
// caller's.
long GkSurfaceOffsetter::FixDegeneracy(GkBSplineSurface* surface) const
{
    if (!m_pOffset || !m_pOffset->GetBaseSurface() || !surface)
        GKSO_FAIL(1006);
    const GkSurface* const B = m_pOffset->GetBaseSurface();
    GkExtent2d const domain = B->GetNaturalUVDomain();

    unsigned long uDegree = 0, vDegree = 0;
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkBSplineSurfaceForm form = GK_BSPLINE_SURFACE_FORM_GENERAL;
    GkTA<unsigned long> uMults(0, nullptr, 0), vMults(0, nullptr, 0);
    GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0), weights(0, nullptr, 0);
    GkKnotType knotType = 0;
    GKSO_CHECK(surface->GetCanonical(uDegree, vDegree, points, form, uMults, vMults, uKnots, vKnots, knotType,
                                     weights));
    unsigned long const nU = surface->GetNumberControlPoints(GK_SURF_PARAM_U);
    unsigned long const nV = surface->GetNumberControlPoints(GK_SURF_PARAM_V);
    // The column helpers index up to nU * nV - 1 without a check of their own, so a shorter list
    // has to stop here.
    if (nU == 0 || nV == 0 || points.GetSize() < nU * nV)
        GKSO_FAIL(1001);

    int changed = 0;
    GkTA<GkVector3d> column(0, nullptr, 0);
    for (int corner = 0; corner < 2; ++corner) {
        GkSurfParamType direction = GK_SURF_PARAM_U;
        // The call also sets direction, which selects the line of the net to collapse; a corner
        // with a result other than 1 is passed over.
        if (B->IsSingularity(corner == 0 ? domain.GetMin() : domain.GetMax(), direction) != 1)
            continue;
        // The minimum corner takes the first line, the maximum corner the last. With nU = 7 and nV
        // = 4, direction v gives index 6, entries 24 to 27, and direction u gives index 3, entries
        // 3, 7 and on to 27.
        unsigned long const index =
            corner == 0 ? 0 : direction == GK_SURF_PARAM_V ? nU - 1 : nV - 1;
        my_get_control_column(points, nU, nV, direction, index, column);
        if (column.GetSize() == 0)
            continue;
        GkVector3d sum(0.0, 0.0, 0.0);
        for (unsigned long k = 0; k < column.GetSize(); ++k)
            sum = sum + column[k];
        GkVector3d const average = sum / (double)column.GetSize();
        for (unsigned long k = 0; k < column.GetSize(); ++k)
            column[k] = average;
        my_set_control_column(points, nU, nV, direction, index, column);
        changed = 1;
    }
    // The net is written back once, after both corners, with knots and weights as they were read.
    // Without a singular corner the surface is not touched.
    if (changed)
        GKSO_CHECK(surface->SetCanonical(uDegree, vDegree, points, form, uMults, vMults, uKnots, vKnots, knotType,
                                         &weights));
    return 1000;
}

namespace {

// The working sections of the fillet route, kept in step and ordered by
// section parameter; the section curves are owned.
struct my_sections {
    explicit my_sections(const GkContext& context)
        : parameters(context), curves(context), starts(context), ends(context), startRails(context),
          endRails(context)
    {
    }
    ~my_sections()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
    my_sections(const my_sections&) = delete;
    my_sections& operator=(const my_sections&) = delete;

    // Entry i of the six lists describes one section, so an insertion must use the same index in
    // each of them.
    GkTA<double> parameters;
    GkTA<GkBSplineCurve*> curves;
    GkTA<GkVector3d> starts;
    GkTA<GkVector3d> ends;
    // Derivatives of the offset across the sections, at their start and end points; they give the
    // rail curves their slopes.
    GkTA<GkVector3d> startRails;
    GkTA<GkVector3d> endRails;
};

class my_curve_holder {
public:
    my_curve_holder() : m_pCurve(nullptr) {}
    ~my_curve_holder() { delete m_pCurve; }
    // For creators that return a curve through a pointer reference. Writing through it does not
    // delete a curve already held, so the holder must be empty at that time.
    GkBSplineCurve*& ref() { return m_pCurve; }
    GkBSplineCurve* get() const { return m_pCurve; }
    GkBSplineCurve* release()
    {
        GkBSplineCurve* const curve = m_pCurve;
        m_pCurve = nullptr;
        return curve;
    }
    my_curve_holder(const my_curve_holder&) = delete;
    my_curve_holder& operator=(const my_curve_holder&) = delete;

private:
    GkBSplineCurve* m_pCurve;
};

// Adds a new section parameter to the list ordered by the span it splits.
void my_add_ordered(GkTA<double>& values, GkTA<unsigned long>& spans, double value, unsigned long span)
{
    // Searches from the back for the place behind the last span that is not greater: 3 goes
    // between 1 and 4. The ascending order matters because the place of a new section is worked
    // out from the number of insertions before it.
    unsigned long at = spans.GetSize();
    while (at > 0 && spans[at - 1] > span)
        --at;
    values.InsertAt(at, value, 1);
    spans.InsertAt(at, span, 1);
}

} // namespace

// Builds exact or isoparametric section curves of the offset at chosen parameters, skins them
// between two rail curves and measures the result against the base. Spans that deviate, or are
// much longer than a neighbour, get a further section, and the skin is made anew. It returns 1001
// when the rounds run out or no circle is found.
long GkSurfaceOffsetter::CreateFilletSurfaceOffset(const GkContext& context, double tolerance, unsigned long kind,
                                                   unsigned long, GkSurfParamType direction,
                                                   unsigned long maxIterations, GkTA<GkSurface*>& result) const
{
    result.SetSize(0);
    if (!m_pOffset || !m_pOffset->GetBaseSurface())
        GKSO_FAIL(1006);
    GkExtent2d const domain = m_pOffset->GetNaturalUVDomain();
    const GkSurface* const B = m_pOffset->GetBaseSurface();
    double const d = std::fabs(m_pOffset->GetOffsetDistance());
    // A section holds the given direction fixed at its parameter and runs along the other one.
    GkSurfParamType const other = direction == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U;

    GkTA<double> knots(context);
    GKSO_CHECK(m_pOffset->GetKnots(direction, knots, nullptr));
    GkTA<double> fresh(context);
    GkTA<unsigned long> freshSpans(context);
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        fresh.Add(knots[i]);
        // Two or three knots are filled up to four sections, added in ascending order: knots 0 and
        // 3 give 0, 1, 2, 3, and knots 0, 2, 4 give 0, 1, 2, 4.
        if (i == 0 && knots.GetSize() == 2) {
            fresh.Add(knots[0] + (knots[1] - knots[0]) / 3.0);
            fresh.Add(knots[0] + 2.0 * (knots[1] - knots[0]) / 3.0);
        } else if (i == 0 && knots.GetSize() == 3) {
            fresh.Add(0.5 * (knots[0] + knots[1]));
        }
    }
    // Into empty lists every value goes at its own place.
    for (unsigned long i = 0; i < fresh.GetSize(); ++i)
        freshSpans.Add(0);

    my_sections sections(context);
    int checkDeviation = 1;
    unsigned long iteration = 0;
    GkTA<double> otherKnots(context);
    for (;;) {
        // Sections of earlier rounds are kept, so each round makes curves just for the fresh
        // parameters.
        if (++iteration > maxIterations)
            return 1001;
        for (unsigned long q = 0; q < fresh.GetSize(); ++q) {
            double const w = fresh[q];
            // Span numbers refer to the list before this round, and each of the q earlier
            // insertions has moved the later entries up by one. New sections in spans 1 and 3 of
            // four parameters go to places 1 and 4.
            unsigned long const at = freshSpans[q] + q;
            GkVector2d const startUV = direction == GK_SURF_PARAM_U ? GkVector2d(w, domain.GetMin().y)
                                                                    : GkVector2d(domain.GetMin().x, w);
            GkVector2d const endUV = direction == GK_SURF_PARAM_U ? GkVector2d(w, domain.GetMax().y)
                                                                  : GkVector2d(domain.GetMax().x, w);
            GkVector3d start, startSu, startSv, end, endSu, endSv;
            GKSO_CHECK(m_pOffset->Evaluate1stDerivatives(startUV, 1, 1, start, startSu, startSv));
            GKSO_CHECK(m_pOffset->Evaluate1stDerivatives(endUV, 1, 1, end, endSu, endSv));
            // With u fixed the section runs in v, so the v derivative is its tangent and the u
            // derivative points along the rail; with v fixed the roles change.
            GkVector3d const startAlong = direction == GK_SURF_PARAM_U ? startSv : startSu;
            GkVector3d const endAlong = direction == GK_SURF_PARAM_U ? endSv : endSu;
            GkVector3d const startRail = direction == GK_SURF_PARAM_U ? startSu : startSv;
            GkVector3d const endRail = direction == GK_SURF_PARAM_U ? endSu : endSv;

            my_curve_holder section;
            // Kinds 0 and 1 get a circular arc from end points and tangents, kind 2 a straight
            // line, and other kinds the isoparametric curve of the offset.
            if (kind == 0 || kind == 1) {
                int found = 0;
                GkAxis2Placement placement;
                double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
                GKSO_CHECK(gkgu_CircleFromPointsTangents(start, startAlong, end, endAlong, 1.0, found, placement,
                                                         radius, startAngle, endAngle));
                if (!found)
                    return 1001;
                GKSO_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, placement, radius, 0.0, endAngle,
                                                               GK_NURB_CIRCLE_QUADRATIC,
                                                               section.ref()));
                // The end points are read back from the arc, so that the rails interpolate the
                // points where the section really ends.
                GkExtent1d const interval = section.get()->GetNaturalInterval();
                GKSO_CHECK(section.get()->EvaluatePoint(interval.GetMin(), start));
                GKSO_CHECK(section.get()->EvaluatePoint(interval.GetMax(), end));
            } else if (kind == 2) {
                GKSO_CHECK(GkBSplineCurve::CreateLineSegment(context, 3, start, end, section.ref(), 1));
            } else {
                GKSO_CHECK(m_pOffset->CreateIsoParametricCurve(context, direction, w, tolerance, section.ref(),
                                                               nullptr));
            }
            if (!section.get())
                GKSO_FAIL(1006);
            sections.starts.InsertAt(at, start, 1);
            sections.ends.InsertAt(at, end, 1);
            sections.startRails.InsertAt(at, startRail, 1);
            sections.endRails.InsertAt(at, endRail, 1);
            // Ownership passes to the section list here, whose destructor deletes the curve on a
            // later failure.
            sections.curves.InsertAt(at, section.release(), 1);
            sections.parameters.InsertAt(at, w, 1);
        }

        my_curve_holder startRail, endRail;
        GKSO_CHECK(GkCurve::CreateByInterpolateWithKnots(context, 3, sections.starts, sections.startRails,
                                                         sections.parameters, startRail.ref()));
        GKSO_CHECK(GkCurve::CreateByInterpolateWithKnots(context, 3, sections.ends, sections.endRails,
                                                         sections.parameters, endRail.ref()));
        // Skinning needs sections with a common knot vector, which separately made isoparametric
        // curves need not have. This changes the stored curves, those of earlier rounds included.
        if (kind > 2)
            GKSO_CHECK(GkBSplineCurve::MakeCurvesCompatible(sections.curves, tolerance));
        GkBSplineSurface* surfaces[2] = {nullptr, nullptr};
        GkBSplineSurface* made = nullptr;
        GKSO_CHECK(GkBSplineSurface::CreateSkinnedSurface(context, sections.curves, 1, direction, tolerance,
                                                          startRail.get(), endRail.get(), 0, &sections.parameters,
                                                          surfaces, made, 3));
        my_surface_holder S(made);
        if (!S.get())
            GKSO_FAIL(1006);
        // A skin runs in u along its sections; sections at constant u of the
        // offset need the parameters exchanged to meet the offset's own.
        if (direction == GK_SURF_PARAM_U)
            GKSO_CHECK(S.get()->SwapUV());

        fresh.SetSize(0);
        freshSpans.SetSize(0);
        // Read after the exchange, so that the direction has the same meaning as on the offset
        // surface.
        GKSO_CHECK(S.get()->GetKnots(other, otherKnots, nullptr));
        GkTA<double> const& p = sections.parameters;
        // Once a round finds no deviating span, later rounds skip this check and split by span
        // length alone.
        if (checkDeviation) {
            for (unsigned long l = 1; l < p.GetSize(); ++l) {
                int deviates = 0;
                // Samples the three inner quarter points of a section span; its ends are sections
                // themselves. One bad sample settles the span, and its middle becomes a new
                // section.
                for (int m = 1; m <= 3 && !deviates; ++m) {
                    double const w = my_at(p, l, 0.25 * m);
                    for (unsigned long k = 1; k < otherKnots.GetSize() && !deviates; ++k) {
                        for (int c = 0; c <= 4 && !deviates; ++c) {
                            double const t = my_at(otherKnots, k, 0.25 * c);
                            GkVector2d const uv = direction == GK_SURF_PARAM_U ? GkVector2d(w, t) : GkVector2d(t, w);
                            double error = 0.0;
                            GKSO_CHECK(my_offset_error(*B, *S.get(), uv, d, error));
                            deviates = error > tolerance;
                        }
                    }
                }
                if (deviates)
                    my_add_ordered(fresh, freshSpans, 0.5 * (p[l - 1] + p[l]), l);
            }
            if (fresh.GetSize() == 0)
                checkDeviation = 0;
        }
        // Keep neighbouring spans within a factor of two of each other.
        for (unsigned long s = 0; s + 1 < p.GetSize(); ++s) {
            // A span that is already to be split needs no second section in this round.
            unsigned long index = 0;
            if (freshSpans.FindElement(s + 1, index))
                continue;
            double const length = p[s + 1] - p[s];
            // The first and last spans have one neighbour each. Parameters 0, 1, 4, 5 have spans
            // of 1, 3 and 1; as 3 exceeds twice 1, the middle one gets a section at 2.5.
            int const longer = (s > 0 && length > 2.0 * (p[s] - p[s - 1])) ||
                               (s + 2 < p.GetSize() && length > 2.0 * (p[s + 2] - p[s + 1]));
            if (longer)
                my_add_ordered(fresh, freshSpans, 0.5 * (p[s] + p[s + 1]), s + 1);
        }
        // Nothing left to split, so the skin is handed out. Otherwise its holder deletes it and
        // the next round skins the enlarged set of sections.
        if (fresh.GetSize() == 0) {
            result.Add(S.release());
            return 1000;
        }
    }
}
