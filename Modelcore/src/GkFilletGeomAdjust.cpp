// Cross-section adjustment at corners: a corner patch's cross section is
// rebuilt so that its ends continue the neighbouring rails (or model edges),
// and the patch's surface is widened to carry it.

#include "GkFilletGeom.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFilletCorner.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "gkos_error.h"

#include <cmath>

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
// Takes derivatives at both ends of a section from reference curves, fairs and scales them, drops
// them into the surface's parameter plane and interpolates a new uv curve there. That curve is
// lifted through a widened copy of the surface, so the 3D curve, the uv curve and the surface
// belong together and are exchanged in one go. The new objects stay under guards until the last
// call that can fail has succeeded, so an early return leaves edge and patch as they were.
#define GK_FILE "GkFilletGeom"

#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

namespace {

long const kBSplineCurveType = 14033;

// The reference curve at one end of the section: the neighbouring rail of
// another patch, else the model edge the end lies on. atStart tells which
// end; flip whether its derivatives must be negated.
long my_reference(GkFilletVertex* end, GkFilletGeom* patch, GkCurve* section, int atStart, GkCurve*& curve,
                  double& t, int& flip)
{
    flip = 0;
    GkTA<GkEdge*> edges(0, nullptr, 0);
    end->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkFilletEdge* rail = static_cast<GkFilletEdge*>(edges[i]);
        if (rail->GetFilletEdgeType() != GK_FE_RAIL)
            continue;
        GkFilletEdgeuse* primary = static_cast<GkFilletEdgeuse*>(rail->GetPrimaryEdgeuse());
        if (!primary || !primary->GetFilletGeom())
            GKFG_FAIL(1006);
        // A rail of the patch itself is no neighbour to continue, so the search goes on; the first
        // rail of another patch decides.
        if (primary->GetFilletGeom() == patch)
            continue;
        curve = rail->GetCurve();
        if (!curve)
            GKFG_FAIL(1006);
        GkExtent1d const range = curve->GetNaturalInterval();
        int const startsHere = primary->GetVertexuse() && primary->GetVertexuse()->GetVertex() == end;
        GkOrTy const o = primary->GetOrientation();
        if (atStart) {
            // At its start the section must leave the vertex in the direction in which the rail
            // arrives. A rail curve that begins here, for example startsHere with orientation 1,
            // points away instead, so t is the range minimum and flip is 1.
            int const atCurveStart = (startsHere && o == 1) || (!startsHere && o == 2);
            t = atCurveStart ? range.GetMin() : range.GetMax();
            flip = atCurveStart;
        } else {
            // At the far end the section arrives and the rail must carry on the same way; a curve
            // that ends here runs against that and is flipped.
            int const atCurveEnd = (startsHere && o == 2) || (!startsHere && o == 1);
            t = atCurveEnd ? range.GetMax() : range.GetMin();
            flip = atCurveEnd;
        }
        return 1000;
    }
    if (end->GetFilletVertexType() != GK_FV_RAIL_X_EDGEUSE)
        GKFG_FAIL(1001);
    GkEdgeuse* side = static_cast<GkEdgeuse*>(end->GetPointClassObject());
    curve = side && side->GetEdge() ? side->GetEdge()->GetCurve() : nullptr;
    if (!curve)
        GKFG_FAIL(1006);
    t = end->GetOriginalTParam();
    GkVector3d d[2], s[2];
    GkExtent1d const sr = section->GetNaturalInterval();
    long status = curve->Evaluate(t, 1, 0, d);
    if (status == 1000)
        status = section->Evaluate(atStart ? sr.GetMin() : sr.GetMax(), 1, atStart ? 0 : 1, s);
    if (status != 1000)
        GKFG_FAIL(status);
    // With a model edge the tangents decide the direction: (1,0,0) against (-2,1,0) gives -2 and a
    // flip, while perpendicular tangents give 0 and none.
    flip = d[1].Dot(s[1]) < 0.0;
    return 1000;
}

} // namespace

// The end at keepEnd keeps the section's own derivatives; with null both ends follow a reference.
// A successful call may replace the edge's curve, its uv curve and the patch's surface, so
// pointers to them must not be held across it.
long GkFilletEdge::AdjustCrossSection(const GkContext& context, double liftTolerance, double ratio, GkVertex* keepEnd)
{
    GkFilletVertex* va = static_cast<GkFilletVertex*>(GetVertex());
    GkFilletVertex* vb = va ? static_cast<GkFilletVertex*>(GetOtherVertex(va)) : nullptr;
    GkFilletEdgeuse* eu = static_cast<GkFilletEdgeuse*>(GetPrimaryEdgeuse());
    GkFilletGeom* p = eu ? eu->GetFilletGeom() : nullptr;
    if (!va || !vb || !p || !p->GetFilletSolver())
        GKFG_FAIL(1006);
    GkFilletSurfaceGenerator* generator = p->GetFilletSolver()->GetFilletSurfaceGenerator();
    int const type = generator ? generator->GetFilletSurfaceGeneratorType() : 0;
    // Type 1 leaves the section untouched. The downcast below is made for type 3 alone; another
    // type, or no generator, works with first derivatives and scale 1.
    if (type == 1)
        return 1000;
    unsigned long k = 1;
    double scale = 1.0;
    if (type == 3) {
        GkBlendCurveCrossSectionFSG* blend = static_cast<GkBlendCurveCrossSectionFSG*>(generator);
        k = blend->GetContinuity();
        scale = blend->GetBlendScale();
    }
    // The interpolation takes end derivatives up to the third only.
    k = k < 1 ? 1 : (k > 3 ? 3 : k);
    GkCurve* c = m_pCurve;
    GkBSplineSurface* s = p->GetFilletSurface();
    if (!c || !c->IsKindOf(kBSplineCurveType) || !s)
        GKFG_FAIL(1006);
    GkExtent1d const cr = c->GetNaturalInterval();
    GkCurve* a = c;
    GkCurve* b = c;
    double ta = cr.GetMin(), tb = cr.GetMax();
    int fa = 0, fb = 0;
    long status = 1000;
    if (keepEnd != va) {
        status = my_reference(va, p, c, 1, a, ta, fa);
        if (status != 1000)
            return status;
    }
    if (keepEnd != vb) {
        status = my_reference(vb, p, c, 0, b, tb, fb);
        if (status != 1000)
            return status;
    }
    // Four entries hold the point and up to three derivatives, so the clamp on k also keeps
    // Evaluate within these arrays.
    GkVector3d ad[4], bd[4];
    status = a->Evaluate(ta, k, 0, ad);
    if (status == 1000)
        status = b->Evaluate(tb, k, 1, bd);
    if (status != 1000)
        GKFG_FAIL(status);
    for (unsigned long n = 1; n <= k; ++n) {
        if (fa)
            ad[n] = -ad[n];
        if (fb)
            bd[n] = -bd[n];
    }
    GkTA<GkVector3d> points(0, nullptr, 0), tangents(0, nullptr, 0), higher(0, nullptr, 0);
    points.Add(ad[0]);
    points.Add(bd[0]);
    tangents.Add(ad[1]);
    tangents.Add(bd[1]);
    for (unsigned long n = 2; n <= k; ++n) {
        // Stored in start and end pairs by order: second derivatives at 0 and 1, third at 2 and 3.
        // The index 2 * (n - 2) further down relies on this layout.
        higher.Add(ad[n]);
        higher.Add(bd[n]);
    }
    GkTA<GkVector3d>* h = higher.GetSize() ? &higher : nullptr;
    status = GkBSplineCurve::FairBlendCurveDerivatives(points, tangents, h, 0);
    if (status != 1000)
        GKFG_FAIL(status);
    // The scale is capped at magnitude 1 and loses its sign. One side keeps sv and the other
    // shrinks so that sb / sa equals a positive ratio: with sv 1, ratio 2 gives 0.5 and 1, ratio
    // 0.5 gives 1 and 0.5.
    double sv = std::fabs(scale) > 1.0 ? 1.0 : std::fabs(scale);
    double sa = sv, sb = sv;
    if (ratio > 1.0)
        sa = sv / ratio;
    else
        sb = sv * ratio;
    ad[1] = sa * tangents[0];
    bd[1] = sb * tangents[1];
    for (unsigned long n = 2; n <= k; ++n) {
        // The n-th derivative takes the n-th power of the factor, as when a curve is traversed at
        // another speed: 0.5 on the tangent means 0.25 on the second and 0.125 on the third.
        ad[n] = std::pow(sa, (double)n) * higher[2 * (n - 2)];
        bd[n] = std::pow(sb, (double)n) * higher[2 * (n - 2) + 1];
    }
    GkBSplineCurve* u = eu->GetUVTrimCurve();
    if (!u)
        GKFG_FAIL(1006);
    // The end positions come from the present uv curve. Its minimum is paired with ad and its
    // maximum with bd, so it has to run the same way as the section.
    GkExtent1d const j = u->GetNaturalInterval();
    GkVector3d uva, uvb;
    status = u->EvaluatePoint(j.GetMin(), uva);
    if (status == 1000)
        status = u->EvaluatePoint(j.GetMax(), uvb);
    if (status != 1000)
        GKFG_FAIL(status);
    GkVector2d alpha[3], beta[3];
    status = s->DropVectors(GkVector2d(uva.x, uva.y), 1, 1, k, &ad[1], alpha);
    if (status == 1000)
        status = s->DropVectors(GkVector2d(uvb.x, uvb.y), 1, 1, k, &bd[1], beta);
    if (status != 1000)
        GKFG_FAIL(status);
    // Equal u at both ends and no u component in the first derivatives let the section stay as it
    // is; higher derivatives are not looked at.
    if (std::fabs(uva.x - uvb.x) < 1e-6 && std::fabs(alpha[0].x) < 1e-6 && std::fabs(beta[0].x) < 1e-6)
        return 1000;
    GkTA<GkVector3d> uvPoints(0, nullptr, 0), uvTangents(0, nullptr, 0), uvHigher(0, nullptr, 0);
    uvPoints.Add(GkVector3d(uva.x, uva.y, 0.0));
    uvPoints.Add(GkVector3d(uvb.x, uvb.y, 0.0));
    GkVector3d startTangent(alpha[0].x, alpha[0].y, 0.0), endTangent(beta[0].x, beta[0].y, 0.0);
    uvTangents.Add(startTangent);
    uvTangents.Add(endTangent);
    for (unsigned long n = 1; n < k; ++n) {
        uvHigher.Add(GkVector3d(alpha[n].x, alpha[n].y, 0.0));
        uvHigher.Add(GkVector3d(beta[n].x, beta[n].y, 0.0));
    }
    GkBSplineCurve* w = nullptr;
    status = GkBSplineCurve::CreateInterpolatingCurve(context, GK_PARAM_CENTRIPETAL, 2, k == 1 ? 3 : 5, uvPoints,
                                                      uvTangents, uvHigher.GetSize() ? &uvHigher : nullptr, 0, w);
    if (status != 1000 || !w) {
        delete w;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    GkObjDelete wGuard(w);
    status = GkBlendCurve::AdjustCurveEndTangents(context, w, startTangent, endTangent);
    if (status != 1000)
        GKFG_FAIL(status);
    // The surface grows in proportion to the section, by 2 for a length of 10, which leaves room
    // for a uv curve that swings outside the present domain.
    double const length = c->ApproximateLength(cr, 5);
    GkBSplineSurface* wider = nullptr;
    status = s->CreateExtendedSurface(context, 0, 2, length / 5.0, (GkContinuityType)4, wider);
    if (status != 1000 || !wider) {
        delete wider;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    GkObjDelete widerGuard(wider);
    GkBSplineCurve* lifted = nullptr;
    double deviation = 0.0;
    status = wider->LiftCurve(context, wider->GetNaturalUVDomain(), *w, w->GetNaturalInterval(), liftTolerance,
                              deviation, lifted, 0);
    if (status != 1000 || !lifted) {
        delete lifted;
        GKFG_FAIL(status != 1000 ? status : 1006);
    }
    // Nothing can fail any more: the patch takes the wider surface, the
    // section its new curves.
    widerGuard.Clear();
    delete s;
    p->AdoptFilletSurface(wider);
    // The uv curve obtained through eu may be stored on its mate. The side that stores it is
    // cleared before the delete so that it keeps no dangling pointer; the new curve goes to eu in
    // either case.
    GkFilletEdgeuse* holder = eu->GetUVTrimCurvePointer() ? eu : static_cast<GkFilletEdgeuse*>(eu->GetMate());
    holder->SetUVCurve(nullptr);
    delete u;
    GkCurve* old = m_pCurve;
    SetCurve(lifted);
    lifted->SetOwner(this);
    // A curve that another object owns stays alive; the section merely stops using it.
    if (old && old->GetOwner() == static_cast<GkObject*>(this))
        delete old;
    wGuard.Clear();
    eu->SetUVCurve(w);
    return 1000;
}
