// Face-to-face filleting: fillets rolled between two faces that share no
// edge, wherever the faces' surfaces offset by the fillet's size meet, and
// the fillet surfaces between two bare surfaces.

#include "GkFilletExecutive.h"

#include "GkFilletExecutiveInternal.h"

#include "GkFilletExecutiveSurfaceInternal.h"

#include "GkAttribute.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletAdvancedSolver.h"
#include "GkFilletCorner.h"
#include "GkFilletLaw.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkOffsetSurface.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopologyIntersector.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
// Fillets two faces by intersecting their offset surfaces: each intersection curve is a spine, and
// a point on each of its two UV images tells a solver where to start. The face members register
// their solvers with the executive, calculate the patches, then hand over to DoSurfaceFilleting,
// which makes faces of them, sews these into the fillet B-rep and, as the executive's flags say,
// inserts intersections and trims the original faces. CreateSurfaceFillets takes its UV curves
// from the caller instead, works on copied surfaces and gives back bare B-spline surfaces without
// running that driver. Results are returned as codes, 1000 meaning success.
#define GK_FILE "GkFilletExecutive"

long my_help_point(const GkCurve& uvCurve, GkVector2d& uv)
{
    // A UV curve is evaluated as a space curve whose x and y carry u and v, so z is dropped. On
    // the interval [0, 2] the fraction 0.4567 gives the parameter 0.9134.
    GkVector3d p;
    GKFE_CHECK(uvCurve.EvaluatePoint(uvCurve.GetNaturalInterval().Evaluate(my_help_fraction), p));
    uv = GkVector2d(p.x, p.y);
    return 1000;
}

namespace {

// Whether any two spines cross, tested in the first surface's UV space.
long my_spines_cross(const GkTA<GkCurve*>& uvCurves, double tolerance, int& cross)
{
    cross = 0;
    // The inner index starts past the outer one, so three curves give the pairs (0,1), (0,2) and
    // (1,2), and no curve is tested against itself.
    for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
        for (unsigned long j = i + 1; j < uvCurves.GetSize(); ++j) {
            GkSolutionArray solutions;
            GKFE_CHECK(uvCurves[i]->GlobalCurveIntersect(uvCurves[i]->GetNaturalInterval(), *uvCurves[j],
                                                       uvCurves[j]->GetNaturalInterval(), tolerance, solutions));
            if (solutions.GetSize()) {
                // One crossing settles the answer. The return code still says success, so callers
                // must read cross and not the code alone.
                cross = 1;
                return 1000;
            }
        }
    return 1000;
}

// The spines of two offset surfaces over the two domains, with only the
// outputs asked for.
long my_find_spines(const GkContext& context, const GkSurface& first, const GkExtent2d& firstDomain,
                    const GkSurface& second, const GkExtent2d& secondDomain, double tolerance, GkTA<GkCurve*>* curves,
                    GkTA<GkCurve*>* uvCurves1, GkTA<GkCurve*>* uvCurves2)
{
    int const useEdges[2] = {1, 1};
    // The curves placed in the lists become the caller's to delete, which is why callers wrap each
    // list in a gkfe_OwnedList. UV curves of equal index in the two lists belong to the same
    // spine.
    GKFE_CHECK(first.GlobalSurfaceIntersect(context, firstDomain, second, secondDomain, useEdges, &tolerance, nullptr,
                                          curves, uvCurves1, uvCurves2, nullptr, nullptr));
    return 1000;
}

// The face at the index of the list; an index past the list's end is refused.
long my_face_at(GkTA<GkFace*>& faces, unsigned long index, GkFace*& face, GkSurface*& surface)
{
    // With three faces, index 2 is the last one accepted and 3 gives 1007. A null entry and a face
    // without a surface both give 1006, so after 1000 neither face nor surface is null.
    if (index >= faces.GetSize())
        GKFE_FAIL(1007);
    face = faces[index];
    surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        GKFE_FAIL(1006);
    return 1000;
}

} // namespace

// The caller owns the generator it gets. One generator is lent to all solvers of a call, so it has
// to stay alive until the driver has run.
long gkfe_CreateSectionGenerator(const GkContext& context, unsigned long type, double approximationTol,
                                 double blendScale, GkFilletSurfaceGenerator*& generator)
{
    // Cleared first, so a refused type leaves the caller with null and not a stale pointer.
    generator = nullptr;
    switch (type) {
    case 0:
    case 1:
        // The type itself, 0 or 1, goes on as the exact or approximated choice. The arc tolerance
        // is a hundred times the approximation tolerance: 0.001 gives 0.1.
        generator = new (context) GkCircularCrossSectionFSG((int)type, 100.0 * approximationTol, 0, 0);
        break;
    case 2:
        generator = new (context) GkLinearCrossSectionFSG();
        break;
    case 3:
    case 4:
    case 5:
        // Types 3, 4 and 5 become continuity 1, 2 and 3 by subtracting 2. Only this branch uses
        // blendScale.
        generator = new (context) GkBlendCurveCrossSectionFSG(blendScale, type - 2);
        break;
    default:
        GKFE_FAIL(1001);
    }
    if (!generator)
        GKFE_FAIL(1006);
    return 1000;
}

// Registers a solver made by this source; one the executive refuses is freed here,
// as nothing else holds it.
static long my_register(GkFilletExecutive& executive, GkFilletSolver* solver)
{
    // A failed allocation is caught here, so callers pass the result of new straight on and only
    // guard the setters they call before registering.
    if (!solver)
        GKFE_FAIL(1006);
    long const status = executive.LoadFilletSolver(solver);
    if (status != 1000) {
        unsigned long index = 0;
        GkTA<GkFilletSolver*> const& solvers = executive.GetFilletSolvers();
        // A failing load may or may not have stored the solver first. The executive's own list
        // decides: a solver found there belongs to the executive, and deleting it here would free
        // it twice.
        int kept = 0;
        for (index = 0; index < solvers.GetSize(); ++index)
            if (solvers[index] == solver)
                kept = 1;
        if (!kept)
            delete solver;
        GKFE_FAIL(status);
    }
    return 1000;
}

// ---- constant radius and constant distance --------------------------------------------------

// The driver imprints the fillet's rails on the two faces, splitting their
// edges where a rail ends on them: the faces' B-reps are edited for the run
// only, whichever way it returns (no model B-rep does it for them here).
static long my_run_driver(GkFilletExecutive& executive, GkFace* face1, GkFace* face2)
{
    GkBrep* const brep1 = face1 ? face1->GetBrep() : nullptr;
    GkBrep* const brep2 = face2 ? face2->GetBrep() : nullptr;
    // The guards need a variable to refer to even when a face or its B-rep is missing, and the
    // spares serve for that. They are declared before the guards, so they outlive them.
    int32_t spare1 = 0, spare2 = 0;
    GkTemporaryChangeValue<int32_t> editing1(brep1 ? brep1->EditInProgressFlag() : spare1, 1);
    // Both faces may lie in one B-rep. The guards then nest on the same flag: from 0, the first
    // saves 0 and the second saves 1, and unwinding in reverse order puts back 1, then 0.
    GkTemporaryChangeValue<int32_t> editing2(brep2 ? brep2->EditInProgressFlag() : spare2, 1);
    GKFE_CHECK(executive.DoSurfaceFilleting(nullptr));
    return 1000;
}

// The common run of the two constant members: d1, d2 the signed offsets of
// the spine search; distance > 0 makes constant-distance solvers.
static long my_constant_surface_filleting(GkFilletExecutive& executive, GkTA<GkFace*>& faces1, unsigned long index1,
                                          GkTA<GkFace*>& faces2, unsigned long index2, double d1, double d2,
                                          double searchTolerance, int constantDistance, double distance, int side1,
                                          int side2, GkBoundaryTrimmingType trimming, unsigned long crossSectionType,
                                          double approximationTol, double blendScale)
{
    GkContext const& context = executive.GetContext();
    GkFace *F1 = nullptr, *F2 = nullptr;
    GkSurface *S1 = nullptr, *S2 = nullptr;
    long status = my_face_at(faces1, index1, F1, S1);
    if (status != 1000)
        return status;
    if ((status = my_face_at(faces2, index2, F2, S2)) != 1000)
        return status;

    // The offsets keep their signs here, as the sign picks the side of the surface the spine is
    // searched on. The radius solver further down gets size and side separately.
    std::unique_ptr<GkOffsetSurface> O1(new (context) GkOffsetSurface(d1, *S1, 0));
    std::unique_ptr<GkOffsetSurface> O2(new (context) GkOffsetSurface(d2, *S2, 0));
    if (!O1 || !O2)
        GKFE_FAIL(1006);
    GkTA<GkCurve*> C1(context), C2(context);
    // Declared after the arrays, so the curves are deleted while the arrays still exist, on every
    // return path below.
    gkfe_OwnedList<GkCurve> ownC1{C1}, ownC2{C2};
    if ((status = my_find_spines(context, *O1, O1->GetNaturalUVDomain(), *O2, O2->GetNaturalUVDomain(),
                                 searchTolerance, nullptr, &C1, &C2)) != 1000)
        return status;
    // Offset surfaces that do not meet are no error: the call succeeds with no solver registered
    // and the driver not run.
    if (C1.GetSize() == 0)
        return 1000;
    // A single spine has no partner to cross, so the pair test is run for two or more only.
    if (C1.GetSize() > 1) {
        int cross = 0;
        if ((status = my_spines_cross(C1, searchTolerance, cross)) != 1000)
            return status;
        // Crossing spines are refused as a whole, before any solver exists, so the executive is
        // left as it was.
        if (cross)
            return 1001;
    }

    GkFilletSurfaceGenerator* generator = nullptr;
    if ((status = gkfe_CreateSectionGenerator(context, crossSectionType, approximationTol, blendScale, generator)) !=
        1000)
        return status;
    // Held to the end of the function, past the driver call in the return statement, because the
    // solvers were given the bare pointer.
    std::unique_ptr<GkFilletSurfaceGenerator> ownGenerator(generator);

    // Each spine gets a solver of its own. Both list sizes bound the loop, as index k is used in
    // both.
    for (unsigned long k = 0; k < C1.GetSize() && k < C2.GetSize(); ++k) {
        GkVector2d uv1, uv2;
        if ((status = my_help_point(*C1[k], uv1)) != 1000 || (status = my_help_point(*C2[k], uv2)) != 1000)
            return status;
        GkFilletSolver* solver = nullptr;
        // The flag picks the solver, not the value of distance. The distance solver takes the
        // distance and side flags as given. The radius solver takes sizes and derives sides from
        // the signs: d1 = -2 gives radius 2 and side 0, while an offset of zero counts as side 1.
        if (constantDistance)
            solver = new (context) GkConstantDistanceFS(context, approximationTol, my_angle_tolerance,
                                                        my_tangency_tolerance, distance, *S1, *S2, side1, side2);
        else
            solver = new (context) GkConstantRadiusFS(context, approximationTol, my_angle_tolerance,
                                                      my_tangency_tolerance, std::fabs(d1), std::fabs(d2), *S1, *S2,
                                                      d1 >= 0.0 ? 1 : 0, d2 >= 0.0 ? 1 : 0);
        if (solver)
            solver->SetFilletSurfaceGenerator(generator);
        // Registration comes before the calculation, so if the calculation fails the solver
        // already has an owner and is not leaked. The generator is set before both.
        if ((status = my_register(executive, solver)) != 1000)
            return status;
        GKFE_CHECK(solver->CalcSurfaceFilletGeom(uv1, uv2, trimming));
    }
    // Run once after the loop, so that the patches of all spines are sewn together in one pass.
    return my_run_driver(executive, F1, F2);
}

long GkFilletExecutive::ConstRadiusSurfaceFilleting(GkTA<GkFace*>& faces1, unsigned long& index1,
                                                    GkTA<GkFace*>& faces2, unsigned long& index2, double offset1,
                                                    double offset2, GkBoundaryTrimmingType trimming,
                                                    unsigned long crossSectionType, double approximationTol,
                                                    double blendScale)
{
    // A thousandth of the combined offset size: 3 and -5 give 0.008. Absolute values are needed
    // because offsets of opposite sign, such as 5 and -5, would otherwise cancel to a zero
    // tolerance.
    double const tolerance = (std::fabs(offset1) + std::fabs(offset2)) / 1000.0;
    // The zeros fill the distance and side parameters, which the radius branch does not read. The
    // indices are passed by value, so the caller's are left unchanged.
    return my_constant_surface_filleting(*this, faces1, index1, faces2, index2, offset1, offset2, tolerance, 0, 0.0, 0,
                                         0, trimming, crossSectionType, approximationTol, blendScale);
}

long GkFilletExecutive::ConstDistSurfaceFilleting(GkTA<GkFace*>& faces1, unsigned long& index1,
                                                  GkTA<GkFace*>& faces2, unsigned long& index2, int side1, int side2,
                                                  double distance, GkBoundaryTrimmingType trimming,
                                                  unsigned long crossSectionType, double approximationTol,
                                                  double blendScale)
{
    // A zero side flag means the negative side. With side1 = 1, side2 = 0 and distance 2, the
    // spine search offsets by 2 and -2 with a tolerance of 0.002.
    double const s1 = side1 ? 1.0 : -1.0;
    double const s2 = side2 ? 1.0 : -1.0;
    double const tolerance = std::fabs(distance) / 1000.0;
    return my_constant_surface_filleting(*this, faces1, index1, faces2, index2, s1 * distance, s2 * distance,
                                         tolerance, 1, distance, side1, side2, trimming, crossSectionType,
                                         approximationTol, blendScale);
}

// ---- variable radius ------------------------------------------------------------------------

long GkFilletExecutive::VariableRadiusSurfaceFilleting(GkFace* face1, GkFace* face2, int side1, int side2,
                                                       GkFilletLaw* law, GkBoundaryTrimmingType trimming,
                                                       unsigned long crossSectionType, double approximationTol,
                                                       double blendScale)
{
    GkContext const& context = GetContext();
    GkSurface* const S1 = face1 ? face1->GetSurface() : nullptr;
    GkSurface* const S2 = face2 ? face2->GetSurface() : nullptr;
    if (!S1 || !S2 || !law)
        GKFE_FAIL(1006);
    double values[3] = {0.0, 0.0, 0.0};
    // One radius has to stand for the whole law while spines are searched, and the value halfway
    // along [0, 1] is used. The law itself goes to the solver later.
    GKFE_CHECK(law->Evaluate(0.5, GkExtent1d(0.0, 1.0), 0, values));
    double const r = values[0];
    double const s1 = side1 ? 1.0 : -1.0;
    double const s2 = side2 ? 1.0 : -1.0;
    // A law running negative must not make the search tolerance negative.
    double const tolerance = std::fabs(r) / 1000.0;

    std::unique_ptr<GkOffsetSurface> O1(new (context) GkOffsetSurface(s1 * r, *S1, 0));
    std::unique_ptr<GkOffsetSurface> O2(new (context) GkOffsetSurface(s2 * r, *S2, 0));
    if (!O1 || !O2)
        GKFE_FAIL(1006);
    O1->SetAllowExtension(1);
    O2->SetAllowExtension(1);
    // The domains are taken from the base surfaces that the offset surfaces report, as the
    // extension step below works on these same bases.
    GkSurface* const B1 = O1->GetBaseSurface();
    GkSurface* const B2 = O2->GetBaseSurface();
    if (!B1 || !B2)
        GKFE_FAIL(1006);
    GkExtent2d D1 = B1->GetNaturalUVDomain();
    GkExtent2d D2 = B2->GetNaturalUVDomain();

    // spines, C1 and C2 come from the search over the natural domains; extended holds the space
    // curves of the search over the enlarged ones, from which the guides are cut.
    GkTA<GkCurve*> spines(context), C1(context), C2(context), extended(context);
    gkfe_OwnedList<GkCurve> ownSpines{spines}, ownC1{C1}, ownC2{C2}, ownExtended{extended};
    long status = my_find_spines(context, *O1, D1, *O2, D2, tolerance, &spines, &C1, &C2);
    if (status != 1000)
        return status;
    if (C1.GetSize() == 0)
        return 1000;
    // This must follow the first search, which needs the natural domains; the second search takes
    // D1 and D2 as they stand after this step.
    GkFilletSolver::SetupOffsetExtension(B1, D1, 0.2);
    GkFilletSolver::SetupOffsetExtension(B2, D2, 0.2);
    // Only space curves are asked for. The UV curves, and so the help points, stay those of the
    // natural domains.
    if ((status = my_find_spines(context, *O1, D1, *O2, D2, tolerance, &extended, nullptr, nullptr)) != 1000)
        return status;
    if (C1.GetSize() > 1) {
        int cross = 0;
        if ((status = my_spines_cross(C1, tolerance, cross)) != 1000)
            return status;
        if (cross)
            return 1001;
    }

    GkFilletSurfaceGenerator* generator = nullptr;
    if ((status = gkfe_CreateSectionGenerator(context, crossSectionType, approximationTol, blendScale, generator)) !=
        1000)
        return status;
    std::unique_ptr<GkFilletSurfaceGenerator> ownGenerator(generator);
    // Spines and guides are matched by index alone, so the counts must agree. Two spines that join
    // into one curve on the wider domains would give 2 against 1 and are refused with 1001.
    if (spines.GetSize() != extended.GetSize())
        GKFE_FAIL(1001);

    for (unsigned long k = 0; k < spines.GetSize() && k < C1.GetSize() && k < C2.GetSize(); ++k) {
        GkExtent1d J;
        GkExtent1d const I1 = C1[k]->GetNaturalInterval();
        GkExtent1d const I2 = C2[k]->GetNaturalInterval();
        // UV intervals [0, 4] and [1, 6] give [1, 4] when trimming to the intersection, and [0, 6]
        // otherwise.
        if (trimming == GK_BT_INTERSECTION)
            GKFE_CHECK(I1.Intersect(I2, J));
        else
            I1.Union(I2, J);
        GkCurve* const guide = extended[k];
        if (!guide)
            GKFE_FAIL(1006);
        // A guide that closes on itself has no ends to cut, so it is used whole.
        if (!guide->IsClosed(J, 0.0)) {
            GkExtent1d const N = guide->GetNaturalInterval();
            GkVector3d ends[2];
            // J is in the parameters of the original spine, while the guide has a parametrization
            // of its own. The ends are therefore carried over as points in space and dropped onto
            // the guide to get its parameters.
            GKFE_CHECK(spines[k]->EvaluatePoint(J.GetMin(), ends[0]));
            GKFE_CHECK(spines[k]->EvaluatePoint(J.GetMax(), ends[1]));
            double t[2] = {0.0, 0.0};
            int found[2] = {0, 0};
            for (int e = 0; e < 2; ++e) {
                double distance = 0.0;
                GKFE_CHECK(guide->DropPoint(N, ends[e], nullptr, 100.0 * approximationTol, nullptr, found[e], t[e],
                                          distance));
            }
            // Without both ends the guide cannot be cut to length, so this spine gets no solver
            // and the loop goes on with the next.
            if (!found[0] || !found[1])
                continue;
            // The guide may run against the spine, so the parameters are put in order: 7 and 2
            // become [2, 7].
            GkExtent1d trim(std::fmin(t[0], t[1]), std::fmax(t[0], t[1]));
            // The guide is left longer than the spine by an amount taken from a fifth of the
            // trimmed length, 1 for [2, 7].
            trim.ExpandAbsolute(0.2 * trim.GetLength());
            // Growing may pass the guide's own ends, and a curve cannot be trimmed beyond its
            // interval. With a natural interval of [0, 7.5], an end pushed past 7.5 comes back to
            // 7.5.
            trim.SetMinMax(N.ClampValue(trim.GetMin()), N.ClampValue(trim.GetMax()));
            GKFE_CHECK(guide->Trim(trim));
        }
        GkVector2d uv1, uv2;
        if ((status = my_help_point(*C1[k], uv1)) != 1000 || (status = my_help_point(*C2[k], uv2)) != 1000)
            return status;
        // The solver gets the original surfaces with sides as signs, 1.0 or -1.0, unlike the
        // constant solvers' 1 and 0. The guide stays owned by the extended list, which lives until
        // the driver has returned.
        GkFilletSolver* solver = new (context) GkVariableRadiusSurfaceSurfaceFS(
            context, approximationTol, my_angle_tolerance, my_tangency_tolerance, S1, S2, s1, s2, guide, *law, 0);
        if (solver)
            solver->SetFilletSurfaceGenerator(generator);
        if ((status = my_register(*this, solver)) != 1000)
            return status;
        GKFE_CHECK(solver->CalcSurfaceFilletGeom(uv1, uv2, trimming));
    }
    // Trimming is switched on for this member whatever the executive was set to, whereas the
    // constant members leave the setting alone. The early return for no spines does not reach
    // this.
    SetDoTrimming(1);
    return my_run_driver(*this, face1, face2);
}

// ---- the driver -------------------------------------------------------------------------------

long GkFilletExecutive::DoSurfaceFilleting(GkFilletErrorInfo* /*errorInfo*/)
{
    GkBrep* const brep = m_pFilletBrep;
    if (!brep)
        GKFE_FAIL(1006);
    double tolerance = 0.0;
    // The loosest solver decides: tolerances 0.001 and 0.01 give 0.01, as sewing has to bridge the
    // least accurate patch. The search starts at 0, which is what remains when there are no
    // solvers.
    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i)
        tolerance = std::fmax(tolerance, m_aSolvers[i]->GetApproximationTol());
    brep->SetTolerance(tolerance);

    GkTA<GkFilletGeom*> geoms(*m_pContext);
    for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i) {
        m_aSolvers[i]->GetFilletGeoms(geoms);
        for (unsigned long j = 0; j < geoms.GetSize(); ++j)
            if (geoms[j]->GetFilletSurface())
                GKFE_CHECK(geoms[j]->MakeFaceBrep(brep));
    }

    GkTA<GkEdge*> edges(*m_pContext);
    brep->GetEdges(edges);
    // Tagging is done before sewing, while the list still holds the edges of the separate patch
    // faces.
    if (m_pFilletEdgeTag)
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edges[i]->AddAttribute(m_pFilletEdgeTag);

    brep->SetEditInProgress(1);
    unsigned long sewn = 0, open = 0;
    double gap = 0.0, deviation = 0.0;
    // Only the return code is acted on. The counts and measures are received because the call asks
    // for them, and open edges do not stop the run.
    GKFE_CHECK(brep->SewFaces(tolerance, sewn, open, gap, deviation));
    // The map is made after sewing, which joins edges of neighbouring patches; made earlier, it
    // could refer to edges that sewing does away with.
    GKFE_CHECK(SetFilletBrepEdgeMap());

    if (m_bDoInsertion)
        for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i) {
            m_aSolvers[i]->GetFilletGeoms(geoms);
            for (unsigned long j = 0; j < geoms.GetSize(); ++j)
                if (geoms[j]->GetFilletSurface())
                    GKFE_CHECK(geoms[j]->InsertIntersectionTopology(brep));
        }
    brep->SetEditInProgress(0);

    if (m_bDoTrimming) {
        GkTopologyIntersector* const intersector = GetTopologyIntersector();
        // A new round of marks is begun before the first Mark2 below.
        if (brep->GetInfiniteRegion())
            brep->GetInfiniteRegion()->NewMark2();
        GkTA<GkVertex*> vertices(*m_pContext);
        brep->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            // Where the intersector knows a counterpart for the vertex, both are marked. Edges
            // follow in the same way, and all marks are set before the patches trim the original
            // surfaces.
            GkTopology* const other = intersector->GetBrep(vertices[i]);
            if (other) {
                other->Mark2();
                vertices[i]->Mark2();
            }
        }
        // Fetched again, as sewing and insertion may have changed the edges since the list was
        // first filled.
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkTopology* const other = intersector->GetBrep(edges[i]);
            if (other) {
                other->Mark2();
                edges[i]->Mark2();
            }
        }
        // Both lists gather over all patches, and the faces are deleted once after the loop, so no
        // patch is trimmed against a face already gone.
        GkTA<GkFace*> keep(*m_pContext), remove(*m_pContext);
        for (unsigned long i = 0; i < m_aSolvers.GetSize(); ++i) {
            m_aSolvers[i]->GetFilletGeoms(geoms);
            for (unsigned long j = 0; j < geoms.GetSize(); ++j)
                if (geoms[j]->GetFilletSurface())
                    GKFE_CHECK(geoms[j]->TrimOriginalSurfaces(keep, remove));
        }
        GKFE_CHECK(intersector->DeleteFaces(remove));
    }
    return 1000;
}

// ---- fillet surfaces between two bare surfaces --------------------------------------------------

long GkFilletExecutive::CreateSurfaceFillets(const GkContext& context, GkSurface* surface1, GkSurface* surface2,
                                             GkCurve* curve1, GkCurve* curve2, double approximationTol,
                                             double offset1, double offset2, unsigned long crossSectionType,
                                             GkTA<GkBSplineSurface*>& fillets)
{
    if (!surface1 || !surface2 || !curve1 || !curve2)
        GKFE_FAIL(1006);
    GkFilletSurfaceGenerator* generator = nullptr;
    // These numbers differ from those of gkfe_CreateSectionGenerator: 1 is straight here and 2 and
    // 3 are arcs, while there 2 is straight. The arc tolerance is a fixed 0.1, not derived from
    // approximationTol.
    switch (crossSectionType) {
    case 1:
        generator = new (context) GkLinearCrossSectionFSG();
        break;
    case 2:
    case 3:
        generator = new (context) GkCircularCrossSectionFSG(crossSectionType == 3 ? 1 : 0, 0.1, 0, 0);
        break;
    default:
        GKFE_FAIL(1001);
    }
    std::unique_ptr<GkFilletSurfaceGenerator> ownGenerator(generator);
    if (!generator)
        GKFE_FAIL(1006);
    GkVector2d uv1, uv2;
    long status = my_help_point(*curve1, uv1);
    if (status != 1000 || (status = my_help_point(*curve2, uv2)) != 1000)
        return status;

    // The solver's rails need faces on its surfaces, and a face owns its
    // surface: the faces of the scratch B-rep get copies, so that removing
    // the B-rep leaves the caller's surfaces alone.
    std::unique_ptr<GkBrep> scratch(new (context) GkBrep);
    if (!scratch)
        GKFE_FAIL(1006);
    GkSurface* copies[2] = {nullptr, nullptr};
    GkSurface* const given[2] = {surface1, surface2};
    for (int i = 0; i < 2; ++i) {
        status = given[i]->Copy(context, copies[i]);
        // Until a face has taken the copy nothing else would free it, so a failure here deletes it
        // by hand. Deleting null does nothing.
        if (status != 1000 || !copies[i]) {
            delete copies[i];
            GKFE_FAIL(status != 1000 ? status : 1006);
        }
        GkFace* face = nullptr;
        status = scratch->CreateFaceFromSurface(copies[i], copies[i]->GetNaturalUVDomain(), face);
        if (status != 1000 || !face) {
            // A failing call may already have given the copy to a face. It is deleted only when no
            // face owns it; otherwise it goes with the scratch B-rep.
            if (!face || copies[i]->GetOwner() != face)
                delete copies[i];
            GKFE_FAIL(status != 1000 ? status : 1006);
        }
    }

    // Declared after the scratch B-rep: the executive and its solver go first.
    GkFilletExecutive executive(context, nullptr, 0);
    // Declared after the executive, so it is destroyed first and can still ask the executive for
    // the fillet B-rep it has to delete.
    struct FilletBrepGuard {
        GkFilletExecutive& executive;
        ~FilletBrepGuard() { delete executive.GetFilletBrep(); }
    } ownFilletBrep{executive};
    GkFilletSolver* const solver =
        new (context) GkConstantRadiusFS(context, approximationTol, my_angle_tolerance, my_tangency_tolerance,
                                         std::fabs(offset1), std::fabs(offset2), *copies[0], *copies[1],
                                         offset1 >= 0.0 ? 1 : 0, offset2 >= 0.0 ? 1 : 0);
    if (solver) {
        solver->SetReverseTrim(0);
        solver->SetFilletSurfaceGenerator(generator);
    }
    if ((status = my_register(executive, solver)) != 1000)
        return status;
    {
        GkTemporaryChangeValue<int32_t> editing(scratch->EditInProgressFlag(), 1);
        // The code is kept and not returned at once, because surfaces made before a failure must
        // be released below. The inner block ends the edit state before the results are read.
        status = solver->CalcSurfaceFilletGeom(uv1, uv2, GK_BT_FIRST_PAIR);
    }
    GkTA<GkFilletGeom*> geoms(context);
    solver->GetFilletGeoms(geoms);
    if (status != 1000) {
        // Nothing is handed out: surfaces already made go with the call.
        for (unsigned long i = 0; i < geoms.GetSize(); ++i) {
            delete geoms[i]->GetFilletSurface();
            // The pointer is cleared along with the delete, so the patch does not keep an address
            // that is no longer valid when it is destroyed.
            geoms[i]->SetFilletSurface(nullptr);
        }
        GKFE_FAIL(status);
    }
    for (unsigned long i = 0; i < geoms.GetSize(); ++i) {
        GkBSplineSurface* const surface = geoms[i]->GetFilletSurface();
        if (!surface)
            continue;
        // Ownership passes to the caller's list. The patch then lets go of the surface, so that it
        // outlives the solver and the executive. New surfaces are added behind what the list
        // already held.
        fillets.Add(surface);
        geoms[i]->SetFilletSurface(nullptr);
    }
    return 1000;
}
