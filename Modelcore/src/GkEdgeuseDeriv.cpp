// Derivative surfaces along an edgeuse: samples of a curve following the use,
// each with the point and the cross derivatives the face shows there, and the
// surface fitted through them.

#include "GkEdgeuse.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkCurve.h"
#include "GkDerivSurfDefinition.h"
#include "GkDerivSurfDefinitionInternal.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkMapPtrToPtr.h"
#include "GkTList.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkTArray.h"

#include <cmath>

// Builds B-spline surfaces that leave a face along its edges with chosen cross derivatives.
// MakeDerivVectors is the sampler the other methods rely on: it turns a curve and a use into
// groups of K vectors, through which CreateSurfaceFromDerivVectors fits a surface.
// CreateDerivativeSurface takes its cross directions from the neighbouring uses and
// CreateDirectedDerivativeSurface takes them from a guide curve. ComputeCompositeCrvAndDerivSurf
// chains several curves, samples them node by node, merges smooth runs and patches convex corners.
// Status 1000 means success, and other codes are passed up to the caller.
#define GK_EU_REPORT(code) gkos_ErrorMessage((long)(code), "GkEdgeuse", __LINE__, (unsigned short const*)0)

namespace {

// Compared with squared lengths, so a vector shorter than 1e-12 counts as zero.
const double kZeroSquared = 1e-24;

const char* const kFamily = "GkEdgeuse";

long my_closest_point(const GkSurface& surface, const GkExtent2d& domain, const GkVector3d& point, double tolerance,
                      GkVector2d& uv)
{
    return my_deriv_first_solution(surface, domain, point, tolerance, kFamily, uv);
}

long my_drop_vector(const GkSurface& surface, const GkVector2d& uv, const GkVector3d& vector, GkVector2d& duv)
{
    return my_deriv_drop(surface, uv, vector, kFamily, duv);
}

// The start and end neighbour of a use: across a manifold edge, the lamina
// edge that continues the boundary on the other face wins.
GkEdgeuse* my_neighbour(const GkEdgeuse* use, int clockwise)
{
    GkEdgeuse* w = clockwise ? use->GetCWEdgeuse() : use->GetCCWEdgeuse();
    if (!w || !w->GetEdge() || !w->GetEdge()->IsManifold())
        return w;
    GkEdgeuse* radial = w->GetRadial();
    GkEdgeuse* r = radial ? (clockwise ? radial->GetCWEdgeuse() : radial->GetCCWEdgeuse()) : nullptr;
    // The edge reached through the radial use must differ from the use's own edge, or the walk
    // would have come back to where it started and offer no neighbour at all.
    if (r && r->GetEdge() && r->GetEdge() != use->GetEdge() && r->GetEdge()->IsLamina())
        return r;
    return w;
}

// A vector too short to normalise comes back unchanged instead of failing. Two opposite unit
// vectors added together therefore stay zero, and the caller or a later length test has to deal
// with that.
GkVector2d my_unit(GkVector2d v)
{
    if (v.LengthSquared() >= kZeroSquared)
        v.Unitize();
    return v;
}

} // namespace

// Appends one group per sample to vectors, with the curve parameter in the x of the group's first
// vector. The cross derivative P and its UV image duv are built side by side, by one of four
// rules: guide curve, isoparametric, binormal, or a blend of the start and end directions. On
// failure, groups from earlier samples stay in the array.
long GkEdgeuse::MakeDerivVectors(const GkContext&, const GkDerivSurfDefinition& definition, double sampleFactor,
                                 GkCurve* curve, int binormalMode, GkOrTy curveOrientation,
                                 GkVector2d& startDirection, GkVector2d& endDirection, int,
                                 unsigned long vectorsPerSample, GkTA<GkVector3d>& vectors) const
{
    GkEdge* edge = GetEdge();
    if (!edge) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    if (edge->IsWire() || !IsLoopEdgeuse())
        return 1000;
    if (!curve || vectorsPerSample < 3 || vectorsPerSample > 5) {
        GK_EU_REPORT(1007);
        return 1007;
    }
    GkFace* face = GetFace();
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const int type = definition.surfaceMode;
    const int guideMode = type == 3;
    // Mode 3 reads the guide curve for each sample, so a definition without one is refused before
    // any sampling starts.
    if (guideMode && !definition.guideCurve) {
        GK_EU_REPORT(1006);
        return 1006;
    }

    double const wanted = (double)definition.sampleCount * sampleFactor;
    unsigned long count = my_deriv_clamped_count(wanted);
    // A surface along the curve needs a sample at both ends. With sampleCount 20 and a factor of
    // 0.05 the wanted value is 1.0, and a count below 2 is raised to 2.
    if (count < 2)
        count = 2;
    // The number of cross derivative orders, 1 to 3 given the check above: 3 vectors per sample
    // give D = 1, and 5 give D = 3.
    unsigned long const D = vectorsPerSample - 2;

    const GkExtent1d natural = curve->GetNaturalInterval();
    const GkExtent1d edgeInterval = edge->GetInterval();
    double const edgeTolerance = edge->GetTolerance();
    double buffer[200];
    GkTA<double> parameters(200, buffer, 0);
    long status = curve->Tessellate(natural, 1000.0 * edgeTolerance, 20.0, count, &parameters, nullptr);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    // The loop runs over the parameters that came back, not over the count asked for, since the
    // two may differ.
    unsigned long const n = parameters.GetSize();
    if (n == 0) {
        GK_EU_REPORT(1001);
        return 1001;
    }
    const int periodic = curve->IsPeriodic(natural, 0.0);
    double const length = curve->ApproximateLength(natural, 5);

    // Samples on the face's boundary must not be refused by its trims.
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, surface);
    // The reference below must bind to something. Without a cache of kind 15100, this local takes
    // the write and the surface is left alone.
    int unusedSwitch = 0;
    int& trimSwitch = cache && cache->IsKindOf(15100) ? static_cast<GkSurfaceCache*>(cache)->m_bUseTrims
                                                      : unusedSwitch;
    // Held as a local of the whole method, so the switch covers the sampling loop and each early
    // return out of it.
    GkTemporaryChangeValue<int> noTrims(trimSwitch, 0);

    const GkExtent2d domain = face->GetUVDomain();
    GkVector2d seed(0.0, 0.0);
    if (guideMode) {
        GkVector3d start;
        status = curve->EvaluatePoint(natural.GetMin(), start);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        // A start for the local solves in the loop. The loop itself does not move it from sample
        // to sample, so a solve that lands too far off falls back to the full search.
        status = my_closest_point(*surface, domain, start, edgeTolerance, seed);
        if (status != 1000)
            return status;
    }

    // When the array already holds samples, the first one here would repeat the joint with the
    // previous curve, so the loop starts at index 1.
    const int appending = vectors.GetSize() > 0;
    int first = 1;
    // The choice between U and V is made at the first sample and kept, because changing family
    // halfway would make the cross derivative jump along the curve.
    int useU = 0;
    int normalRuleDecided = 0;
    int normalRule = 0;
    for (unsigned long i = appending ? 1 : 0; i < n; ++i) {
        double const t = parameters[i];
        // A closed periodic curve ends where it began: the last sample's
        // geometry comes from the first parameter.
        double const tGeometry = periodic && i == n - 1 ? parameters[0] : t;

        // s is the position within the edge interval and stays unflipped for the morphs and the
        // direction blend. sN follows the use: it is flipped for a reversed use and again for a
        // reversed curve, so both together cancel. With s = 0.25, one flip gives 0.75 and two give
        // 0.25 again.
        double s = 0.0;
        status = edgeInterval.Inversion(t, s);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        double sN = s;
        if (m_eOrientation == 2)
            sN = 1.0 - sN;
        if (curveOrientation == 2)
            sN = 1.0 - sN;
        GkVector3d uvPoint;
        status = NormalizedEvaluate(sN, 1, uvPoint, nullptr);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        // The use is evaluated in the face's parameter space, so x and y are the UV position and z
        // is dropped.
        GkVector2d uv(uvPoint.x, uvPoint.y);

        // These values hold when the definition has no morphs: scale 1 and no rotation.
        double scale = 1.0, angle1 = 0.0, angle2 = 0.0, spare1 = 0.0, spare2 = 0.0;
        if (definition.morphs.GetSize() > 0) {
            status = definition.EvaluateMorphs(s, scale, angle1, angle2, spare1, spare2);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
        }

        GkVector3d P(0.0, 0.0, 0.0);
        GkVector2d duv(0.0, 0.0);
        double f = 1.0;
        GkVector3d point, binormal;
        if (guideMode) {
            GkVector3d E, G;
            status = curve->EvaluatePoint(t, E);
            if (status == 1000)
                status = definition.guideCurve->EvaluatePoint(t, G);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            int found = 0;
            GkSolution local;
            status = surface->LocalPointSolve(domain, 3, E, seed, found, local);
            // The local solution counts when its value is below a thousandth of the curve length.
            // Otherwise the point is searched over the whole domain, and a failure there ends the
            // call.
            if (status == 1000 && found && local.m_sStart.m_dValue < length / 1000.0) {
                uv = GkVector2d(local.m_sStart.m_dParameters[0], local.m_sStart.m_dParameters[1]);
            } else {
                status = my_closest_point(*surface, domain, E, edgeTolerance, uv);
                if (status != 1000)
                    return status;
            }
            GkVector3d normal;
            status = surface->EvaluateNormal(uv, 1, 1, normal);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            GkVector3d const Dv = G - E;
            // Removes the part of the vector to the guide that stands along the surface normal,
            // leaving a direction in the tangent plane.
            P = Dv - Dv.Dot(normal) * normal;
            double const lp = P.Length();
            double const ld = Dv.Length();
            // A guide standing almost straight above the face leaves a very short tangent part,
            // which is stretched back to the full distance. With ld = 10 and lp = 0.5, 1 > 0.5
            // holds and P is scaled by 20 to length 10. The zero test keeps lp out of the divisor
            // when it vanishes.
            if (ld / 10.0 > lp && P.LengthSquared() >= kZeroSquared)
                P = (ld / lp) * P;
            if (angle1 > 60.0 && angle1 < 300.0) {
                double const dn = std::fabs(Dv.Dot(normal));
                // Decided at the first sample whose angle is in this range and then kept, so that
                // neighbouring samples do not switch between two length rules.
                if (!normalRuleDecided) {
                    normalRule = dn > P.Length() / 10.0;
                    normalRuleDecided = 1;
                }
                // Sets the length of P to twice the guide's height over the tangent plane. With dn
                // = 3 and a P of length 4, the rule applies since 3 > 0.4, and P gets length 6.
                if (normalRule && P.LengthSquared() >= kZeroSquared)
                    P = (2.0 * dn / P.Length()) * P;
            }
            int landed = 0;
            double onEdge = 0.0, distance = 0.0;
            status = edge->GetCurve()->DropPoint(edgeInterval, E, nullptr, 1000.0 * edgeTolerance, nullptr, landed,
                                                 onEdge, distance);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            // The binormal settles the sign: P has to point against it, as in the isoparametric
            // and binormal branches below. If the point does not land on the edge, P keeps the
            // sign it got from the guide.
            if (landed) {
                status = EvaluateBinormal(onEdge, 0, point, binormal, nullptr, nullptr, nullptr);
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
                // lp is still the length before stretching. Under a thirtieth of ld it is too
                // small to trust as a direction, so the binormal replaces it: with ld = 30 and lp
                // = 0.5, P becomes the reversed binormal times 30.
                if (ld / 30.0 > lp)
                    P = (-ld) * binormal;
                else if (P.Dot(binormal) > 0.0)
                    P = -1.0 * P;
            }
            status = my_drop_vector(*surface, uv, P, duv);
            if (status != 1000)
                return status;
            // P and duv are doubled together because duv has to remain the UV image of P. In this
            // mode k and f stay 1 further down, so this is the final length apart from sign.
            P = 2.0 * P;
            duv = 2.0 * duv;
        } else if (type == 0) {
            status = EvaluateBinormal(tGeometry, 0, point, binormal, nullptr, nullptr, nullptr);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            GkVector3d Su, Sv;
            status = surface->Evaluate1stDerivatives(uv, 1, 1, point, Su, Sv);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            if (first) {
                double au = 0.0, av = 0.0;
                status = my_deriv_folded_angle(binormal, Su, au);
                if (status == 1000)
                    status = my_deriv_folded_angle(binormal, Sv, av);
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
                // Takes the parameter direction that lies closer to the binormal, that is, more
                // squarely across the edge. Angles of 10 for Su and 80 for Sv select U.
                useU = av > au;
            }
            if (useU) {
                // The sign is tested per sample even though the family is fixed, so P points
                // against the binormal along the whole curve. duv is plus or minus one in the same
                // parameter, which maps exactly to P.
                const int away = Su.Dot(binormal) >= 0.0;
                P = away ? -1.0 * Su : Su;
                duv = GkVector2d(away ? -1.0 : 1.0, 0.0);
            } else {
                const int away = Sv.Dot(binormal) >= 0.0;
                P = away ? -1.0 * Sv : Sv;
                duv = GkVector2d(0.0, away ? -1.0 : 1.0);
            }
        } else if (binormalMode) {
            status = EvaluateBinormal(tGeometry, 0, point, binormal, nullptr, nullptr, nullptr);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            P = -1.0 * binormal;
            status = my_drop_vector(*surface, uv, P, duv);
            if (status != 1000)
                return status;
        } else {
            // Blends from the start to the end direction in UV space and normalises the result.
            // Where the two cancel, duv stays zero, P gets no length, and the cosine test below
            // reports 1001.
            duv = startDirection + s * (endDirection - startDirection);
            if (duv.LengthSquared() >= kZeroSquared) {
                status = duv.Unitize();
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
            }
            GkVector3d Su, Sv;
            status = surface->Evaluate1stDerivatives(uv, 1, 1, point, Su, Sv);
            if (status == 1000)
                status = EvaluateBinormal(tGeometry, 0, point, binormal, nullptr, nullptr, nullptr);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            // The chain rule gives the 3D derivative that belongs to duv.
            P = duv.x * Su + duv.y * Sv;
            // The cosine is wanted without regard to side, so the binormal is turned to agree with
            // P. P itself keeps the direction the blend gave it.
            if (binormal.Dot(P) < 0.0)
                binormal = -1.0 * binormal;
            double const lengths = binormal.Length() * P.Length();
            double const cosine = lengths > 0.0 ? binormal.Dot(P) / lengths : 0.0;
            // A derivative along the edge has no component into the face to scale.
            if (cosine < 1e-12) {
                GK_EU_REPORT(1001);
                return 1001;
            }
            // Lengthens a slanted derivative so that its component across the edge matches the
            // scale. At 60 degrees the cosine is 0.5 and f is 2: with scale 1, P ends up 2 long
            // and reaches 1 across the edge.
            f = 1.0 / cosine;
        }

        GkVector3d values[2];
        status = curve->Evaluate(tGeometry, 1, 1, values);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        GkVector3d const Pc = values[0];
        GkVector3d Tc = values[1];

        // A guide curve replaces the scale from the morphs with the distance between curve and
        // guide at the same parameter. This matters outside mode 3, since mode 3 leaves k at 1 and
        // does not read scale.
        if (definition.guideCurve) {
            GkVector3d G;
            status = definition.guideCurve->EvaluatePoint(tGeometry, G);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            scale = (G - Pc).Length();
        }
        double k = 1.0;
        // Outside guide mode P is brought to length scale, times f. A vector without length cannot
        // be scaled and ends the call.
        if (!guideMode) {
            double const lp = P.Length();
            if (lp * lp < kZeroSquared) {
                GK_EU_REPORT(1001);
                return 1001;
            }
            k = scale / lp;
        }
        P = (k * f) * P;
        // Gets the same factor as P. The higher derivatives below are computed from duv, so a
        // different scale would make them belong to another first derivative.
        duv = (k * f) * duv;
        if (definition.reverse) {
            P = -1.0 * P;
            duv = -duv;
            angle2 = -angle2;
        }

        GkVector3d Y(0.0, 0.0, 0.0), Z(0.0, 0.0, 0.0);
        // Y is needed from second order on and Z at third order. With D = 1 both stay zero and the
        // surface is not asked.
        if (D >= 2) {
            status = surface->ComputeHigherOrderDerivs(uv, duv, Y, D == 3 ? &Z : nullptr, nullptr);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
        }

        // Stores t, not tGeometry: the closing sample of a periodic curve repeats the first one's
        // geometry but needs its own parameter at the far end.
        GkDerivSurfDefinition::AppendSample(t, Pc, P, Tc, Y, Z, angle2, curveOrientation == 2 ? -angle1 : angle1,
                                            guideMode, D, vectors);
        first = 0;
    }
    return 1000;
}

// Works in two ways. Without a vectors array it fits a surface. With one it returns just the
// samples and their group size, and surface stays null.
long GkEdgeuse::CreateDerivativeSurface(const GkDerivSurfDefinition& definition, GkBSplineCurve* curve, int,
                                        GkBSplineSurface*& surface, unsigned long& vectorsPerSample,
                                        GkTA<GkVector3d>* vectors)
{
    surface = nullptr;
    if (vectors) {
        vectors->ReSet();
        vectorsPerSample = 1;
    }
    GkEdge* edge = GetEdge();
    if (!edge || edge->IsWire() || !IsLoopEdgeuse())
        return 1001;
    GkFace* face = GetFace();
    const GkSurface* faceSurface = face ? face->GetSurface() : nullptr;
    GkBrep* brep = edge->GetBrep();
    const GkContext* context = GetContext();
    if (!faceSurface || !brep || !context || !curve) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const int type = definition.surfaceMode;
    // The clockwise neighbour ends where this use starts, and the counterclockwise one starts
    // where this use ends. Their tangents at those two corners give the directions the surface
    // should take there.
    GkEdgeuse* ws = my_neighbour(this, 1);
    GkEdgeuse* we = my_neighbour(this, 0);
    if (!ws || !we) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    // A loop made of this single use has no neighbour to follow, so the directions come from the
    // binormal. Surface type 15011 and mode 1 take the same route.
    int binormalMode = ws == this || faceSurface->GetType() == 15011 || type == 1;
    const int averaged = ws != this && type == 2;

    GkVector3d point, tangent, ownPoint, ownTangent;
    long status = ws->NormalizedEvaluate(1.0, 1, point, &tangent);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    // The neighbour's tangent runs towards the corner, so it is negated to lead away from this
    // edge. At the other end the neighbour already leads away and its tangent is used as it is.
    GkVector2d startDirection(-tangent.x, -tangent.y);
    GkSurfParamType direction = 0;
    // At a singular point a UV direction has no reliable counterpart in space. One such corner
    // switches the whole use to binormal mode, not just that end.
    if (faceSurface->IsSingularity(GkVector2d(point.x, point.y), direction) == 1) {
        binormalMode = 1;
    } else if (averaged) {
        status = NormalizedEvaluate(0.0, 1, ownPoint, &ownTangent);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        // Both directions are normalised before adding, so neither outweighs the other through its
        // parameter speed. With an own tangent of (1, 0) and a neighbour tangent of (0, -1), the
        // terms are (-1, 0) and (0, 1), and the result is the mitre direction (-0.707, 0.707).
        startDirection = my_unit(my_unit(GkVector2d(-ownTangent.x, -ownTangent.y)) + my_unit(startDirection));
    }
    status = we->NormalizedEvaluate(0.0, 1, point, &tangent);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    GkVector2d endDirection(tangent.x, tangent.y);
    if (faceSurface->IsSingularity(GkVector2d(point.x, point.y), direction) == 1) {
        binormalMode = 1;
    } else if (averaged) {
        status = NormalizedEvaluate(1.0, 1, ownPoint, &ownTangent);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        endDirection = my_unit(my_unit(GkVector2d(ownTangent.x, ownTangent.y)) + my_unit(endDirection));
    }

    // Two more than the derivative order, matching MakeDerivVectors, which subtracts 2 again and
    // accepts 3 to 5.
    unsigned long const K = my_deriv_order(definition.continuity) + 2;
    vectorsPerSample = K;
    GkOrTy const curveOrientation = definition.oppositeOrientation ? 2 : 1;
    GkTA<GkVector3d> samples(*context);
    status = MakeDerivVectors(*context, definition, 1.0, curve, binormalMode, curveOrientation, startDirection,
                              endDirection, 0, K, samples);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    if (vectors) {
        vectors->Append(samples);
        return 1000;
    }
    status = GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(*context, brep->GetTolerance(), curve, K, samples,
                                                                  surface);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    return 1000;
}

// Samples in guide mode and changes the definition for good: the guide and mode 3 stay in it after
// the call, also when sampling or fitting fails. The early returns come before that, so there the
// guide has not been handed over.
long GkEdgeuse::CreateDirectedDerivativeSurface(GkDerivSurfDefinition& definition, GkBSplineCurve* curve,
                                                GkBSplineCurve* guide, int, GkBSplineSurface*& surface) const
{
    surface = nullptr;
    GkEdge* edge = GetEdge();
    if (!edge || edge->IsWire() || !IsLoopEdgeuse())
        return 1001;
    GkBrep* brep = edge->GetBrep();
    const GkContext* context = GetContext();
    if (!brep || !context || !curve) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    unsigned long const K = my_deriv_order(definition.continuity) + 2;
    // The definition owns its guide curve: one it held before is released.
    if (definition.guideCurve != guide)
        delete definition.guideCurve;
    definition.guideCurve = guide;
    definition.surfaceMode = 3;
    // Placeholders for the blend directions, which guide mode does not read.
    GkVector2d zeroStart(0.0, 0.0), zeroEnd(0.0, 0.0);
    GkTA<GkVector3d> samples(*context);
    long status = MakeDerivVectors(*context, definition, 1.0, curve, 0, 1, zeroStart, zeroEnd, 0, K, samples);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    status = GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(*context, brep->GetTolerance(), curve, K, samples,
                                                                  surface);
    if (status != 1000) {
        GK_EU_REPORT(status);
        return status;
    }
    return 1000;
}

namespace {

// Deletes the chain's nodes when the call ends, on every path.
class my_ChainGuard {
public:
    explicit my_ChainGuard(GkTList<GkCurveNode>& chain) : m_rChain(chain) {}
    ~my_ChainGuard()
    {
        while (GkCurveNode* node = m_rChain.GetFirstNode()) {
            m_rChain.Remove(node);
            delete node;
        }
    }
    // A copy's destructor would empty the shared chain while the first guard's scope is still
    // using it.
    my_ChainGuard(const my_ChainGuard&) = delete;
    my_ChainGuard& operator=(const my_ChainGuard&) = delete;

private:
    GkTList<GkCurveNode>& m_rChain;
};

// Gives null for a null curve and for one that is not in the map, so callers need a single test.
GkEdgeuse* my_mapped_use(GkMapPtrToPtr& map, const GkCurve* curve)
{
    void* value = nullptr;
    return curve && map.Lookup(curve, value) ? static_cast<GkEdgeuse*>(value) : nullptr;
}

// The node's UV point and unit UV cross-boundary direction at its start or end.
long my_compute_end_uv_tangent(GkCurveNode* node, GkMapPtrToPtr& curveToEdgeuse, int atStart, int)
{
    GkCurveNode* neighbour = atStart ? node->m_pPrev : node->m_pNext;
    int const joined = atStart ? node->m_bSmoothWithPrevious : node->m_bSmoothWithNext;
    GkEdgeuse* use = my_mapped_use(curveToEdgeuse, node->m_pCurve);
    GkFace* face = use ? use->GetFace() : nullptr;
    const GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    // Picks the side of the edge whose use begins at the wanted end, so the code below can work at
    // a use's start in both cases. For the end of a forward node, a forward use is swapped for its
    // mate, and a reversed one then begins at the interval's maximum.
    if ((atStart && use->GetOrientation() != node->m_eOrientation) ||
        (!atStart && use->GetOrientation() == node->m_eOrientation))
        use = use->GetMate();
    GkEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    const GkExtent1d natural = node->m_pCurve->GetNaturalInterval();
    double const t0 = use->GetOrientation() == 2 ? natural.GetMax() : natural.GetMin();
    const GkExtent1d edgeInterval = edge->GetInterval();
    // The curve may cover just part of its edge. An end inside the edge interval has no corner,
    // and so no adjoining edge to take a direction from.
    int const interior = std::fabs(t0 - edgeInterval.GetMin()) > 1e-12 && std::fabs(t0 - edgeInterval.GetMax()) > 1e-12;
    int const neighbourOnFace = neighbour && my_mapped_use(curveToEdgeuse, neighbour->m_pCurve) != nullptr;
    GkVector2d uv(0.0, 0.0), direction(0.0, 0.0);
    long status;
    // Away from corners, and at smooth joints with another mapped curve, the direction is the
    // reversed binormal. The real corners in the other branch follow the adjoining edge.
    if (interior || (neighbourOnFace && joined)) {
        GkVector3d point, binormal;
        status = use->EvaluateBinormal(t0, 0, point, binormal, nullptr, nullptr, &uv);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        const GkSurface* useSurface = use->GetFace() ? use->GetFace()->GetSurface() : surface;
        binormal = -1.0 * binormal;
        status = my_drop_vector(*useSurface, uv, binormal, direction);
        if (status != 1000)
            return status;
    } else {
        int const convexity = use->ClassifyCornerConvexity(1.0);
        // The return value carries either a corner class or an error code, told apart by values
        // from 1001 up.
        if (convexity >= 1001) {
            GK_EU_REPORT(convexity);
            return convexity;
        }
        GkEdgeuse* previous = use->GetCWEdgeuse();
        if (!previous) {
            GK_EU_REPORT(1006);
            return 1006;
        }
        GkVector3d point, tangent;
        status = previous->NormalizedEvaluate(1.0, 1, point, &tangent);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        uv = GkVector2d(point.x, point.y);
        direction = GkVector2d(tangent.x, tangent.y);
        // The previous edge's tangent points into the corner; class -1 needs it turned back along
        // that edge.
        if (convexity == -1)
            direction = -direction;
    }
    if (direction.LengthSquared() < kZeroSquared || direction.Unitize() != 1000) {
        GK_EU_REPORT(1001);
        return 1001;
    }
    GkVector3d const uvPoint(uv.x, uv.y, 0.0);
    GkVector3d const uvDirection(direction.x, direction.y, 0.0);
    if (atStart) {
        node->m_sStartUV = uvPoint;
        node->m_sStartUVDirection = uvDirection;
    } else {
        node->m_sEndUV = uvPoint;
        node->m_sEndUVDirection = uvDirection;
    }
    return 1000;
}

// Averaged cross direction of two nodes meeting at a joint, mapped to UV on
// the edgeuse's surface; a convex corner keeps the node's own direction.
long my_averaged_direction(GkEdgeuse* use, const GkVector3d& own, const GkVector3d& other, int keepOwn,
                           const GkVector3d& uvPoint, GkVector2d& direction)
{
    GkVector3d a = own, b = other;
    if (a.LengthSquared() >= kZeroSquared)
        a.Unitize();
    if (b.LengthSquared() >= kZeroSquared)
        b.Unitize();
    // Adding unit vectors gives the bisector. A zero other, as passed where no neighbour node
    // exists, leaves the own direction, while two opposite directions cancel and are reported as
    // 1001.
    GkVector3d d = keepOwn ? a : a + b;
    if (d.LengthSquared() < kZeroSquared || d.Unitize() != 1000) {
        GK_EU_REPORT(1001);
        return 1001;
    }
    const GkSurface* surface = use->GetFace() ? use->GetFace()->GetSurface() : nullptr;
    if (!surface) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    return my_drop_vector(*surface, GkVector2d(uvPoint.x, uvPoint.y), d, direction);
}

} // namespace

// Pairs curves and edgeuses by index. Several uses go through a sorted chain of nodes, cut into
// runs that each yield one composite curve and one surface. The result arrays are emptied first,
// and after a failure they keep what was added up to that point.
long GkEdgeuse::ComputeCompositeCrvAndDerivSurf(const GkDerivSurfDefinition& definition,
                                                const GkTA<GkCurve*>& curves, const GkTA<GkEdgeuse*>& edgeuses,
                                                int joinTangentContinuous, int noCorners,
                                                GkTA<GkCurve*>& resultCurves, GkTA<GkSurface*>& resultSurfaces)
{
    resultCurves.ReSet();
    resultSurfaces.ReSet();
    // With a single use nothing has to be chained: each curve is handled alone against it. Because
    // a failed surface is skipped while its curve is still copied, the surface array can be
    // shorter than the curve array.
    if (edgeuses.GetSize() == 1) {
        GkEdgeuse* use = edgeuses[0];
        if (!use) {
            GK_EU_REPORT(1006);
            return 1006;
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkCurve* curve = curves[i];
            if (!curve || !curve->IsKindOf(14033)) {
                GK_EU_REPORT(1007);
                return 1007;
            }
            GkBSplineSurface* surface = nullptr;
            unsigned long K = 0;
            // A surface that cannot be made is left out.
            if (use->CreateDerivativeSurface(definition, static_cast<GkBSplineCurve*>(curve), 1, surface, K,
                                             nullptr) == 1000 &&
                surface)
                resultSurfaces.Add(static_cast<GkSurface*>(surface));
            const GkContext* context = curve->GetContext();
            GkCurve* copy = nullptr;
            long const status = context ? curve->Copy(*context, copy) : 1006;
            if (status != 1000 || !copy) {
                GK_EU_REPORT(status != 1000 ? status : 1006);
                return status != 1000 ? status : 1006;
            }
            resultCurves.Add(copy);
        }
        return 1000;
    }

    GkEdgeuse* firstUse = edgeuses.GetSize() > 0 ? edgeuses[0] : nullptr;
    GkEdge* firstEdge = firstUse ? firstUse->GetEdge() : nullptr;
    GkBrep* brep = firstEdge ? firstEdge->GetBrep() : nullptr;
    const GkContext* context = firstUse ? firstUse->GetContext() : nullptr;
    if (!brep || !context) {
        GK_EU_REPORT(1006);
        return 1006;
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i] || !curves[i]->IsKindOf(14033)) {
            GK_EU_REPORT(1007);
            return 1007;
        }
    }
    GkMapPtrToPtr map(100, context);
    // Stops at the shorter array. A curve left without a use is found later, when its lookup gives
    // null and the call returns 1006.
    for (unsigned long i = 0; i < curves.GetSize() && i < edgeuses.GetSize(); ++i)
        map.SetAt(curves[i], edgeuses[i]);

    GkTList<GkCurveNode> chain;
    // Declared after the chain, so it is destroyed first and the list is still alive while its
    // nodes are deleted.
    my_ChainGuard chainGuard(chain);
    double const T = 100.0 * firstEdge->GetTolerance();
    long status = 1001;
    // Tries the middle tolerance first, then a tighter and a looser one. An edge tolerance of 1e-5
    // gives 1e-3, 1e-4 and 1e-2, and the first that chains the curves is kept.
    for (double tolerance : {T, T / 10.0, 10.0 * T}) {
        status = GkCurveNode::MakeOrientedAndSortedCurves(tolerance, 2, definition.chainFactor, curves, chain);
        if (status == 1000)
            break;
    }
    if (status != 1000) {
        GK_EU_REPORT(1001);
        return 1001;
    }
    unsigned long const K = my_deriv_order(definition.continuity) + 2;
    double const fitTolerance = brep->GetTolerance();
    GkCurveNode* const first = chain.GetFirstNode();

    // End directions are filled in for the nodes before any run is sampled. The chain may be
    // closed, so meeting the first node again ends the walk just as a null link does.
    for (GkCurveNode* node = first; node && node->m_pCurve;) {
        status = my_compute_end_uv_tangent(node, map, 1, 0);
        if (status == 1000)
            status = my_compute_end_uv_tangent(node, map, 0, 0);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        node = node->m_pNext == first ? nullptr : node->m_pNext;
    }

    GkCurveNode* runStart = first;
    while (runStart && runStart->m_pCurve) {
        GkCurveNode* runEnd = runStart;
        // A run grows over joints with equal derivatives and, if asked, over merely smooth ones.
        // It stops before the first node, or a closed chain without corners would never end.
        while ((runEnd->m_bEqualDerivativesWithNext || (joinTangentContinuous && runEnd->m_bSmoothWithNext)) &&
               runEnd->m_pNext != first && runEnd->m_pNext->m_pCurve)
            runEnd = runEnd->m_pNext;
        // The longest node gets the full sample count and shorter ones a share by length, which
        // keeps the spacing even. Lengths 10 and 5 give factors 1 and 0.5. A run without length is
        // refused, as it would divide by zero.
        double maxLength = 0.0;
        for (GkCurveNode* n = runStart;; n = n->m_pNext) {
            if (n->m_dLength > maxLength)
                maxLength = n->m_dLength;
            if (n == runEnd)
                break;
        }
        if (!(maxLength > 0.0)) {
            GK_EU_REPORT(1001);
            return 1001;
        }
        // Start of the current node's slice in the composite's parameter, which advances by
        // length. Nodes 3 and 2 long take the slices 0 to 3 and 3 to 5.
        double a = 0.0;
        GkTA<GkVector3d> samples(*context);
        GkBSplineCurve* composite = nullptr;
        // The guard is set up while the pointer is still null and follows it from then on. Setting
        // composite to null after the curve is handed over is what keeps the guard from deleting
        // it.
        my_DeleteOnExit<GkBSplineCurve> compositeGuard(composite);
        for (GkCurveNode* n = runStart;; n = n->m_pNext) {
            GkEdgeuse* use = my_mapped_use(map, n->m_pCurve);
            if (!use) {
                GK_EU_REPORT(1006);
                return 1006;
            }
            double const factor = n->m_dLength / maxLength;
            int const binormalMode = definition.surfaceMode == 1;
            GkVector2d startDirection(n->m_sStartUVDirection.x, n->m_sStartUVDirection.y);
            GkVector2d endDirection(n->m_sEndUVDirection.x, n->m_sEndUVDirection.y);
            if (definition.surfaceMode == 2) {
                GkVector3d point;
                GkVector3d const ownStart = n->Get3DTanStart(map, point);
                GkVector3d const ownEnd = n->Get3DTanEnd(map, point);
                GkVector3d const previousEnd = n->m_pPrev ? n->m_pPrev->Get3DTanEnd(map, point) : GkVector3d(0, 0, 0);
                GkVector3d const nextStart = n->m_pNext ? n->m_pNext->Get3DTanStart(map, point) : GkVector3d(0, 0, 0);
                // At a convex corner that will get its own patch, each side keeps its own
                // direction and leaves a gap to fill. With noCorners no patch follows, so the
                // sides have to meet in the averaged direction.
                int const convexStart = !noCorners && use->ClassifyCornerConvexity(2.0) == 1;
                // A corner is classified at a use's start, so the one at this use's end is asked
                // of the use that follows.
                GkEdgeuse* after = use->GetCCWEdgeuse();
                int const convexEnd = !noCorners && after && after->ClassifyCornerConvexity(2.0) == 1;
                status = my_averaged_direction(use, ownStart, previousEnd, convexStart, n->m_sStartUV, startDirection);
                if (status == 1000)
                    status = my_averaged_direction(use, ownEnd, nextStart, convexEnd, n->m_sEndUV, endDirection);
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
            }
            // Each node is sampled on its own, then its groups are put in
            // the composite's order; the joint's repeated sample is dropped.
            GkTA<GkVector3d> nodeSamples(*context);
            status = use->MakeDerivVectors(*context, definition, factor, n->m_pCurve, binormalMode,
                                           n->m_eOrientation, startDirection, endDirection, 0, K, nodeSamples);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            GkCurve* copied = nullptr;
            // The copy is reversed and given a new interval below. The caller's curve must stay as
            // it is, not least because its address is the key in the map.
            status = n->m_pCurve->Copy(*context, copied);
            if (status != 1000 || !copied || !copied->IsKindOf(14033)) {
                delete copied;
                status = status != 1000 ? status : 1007;
                GK_EU_REPORT(status);
                return status;
            }
            GkBSplineCurve* copy = static_cast<GkBSplineCurve*>(copied);
            my_DeleteOnExit<GkBSplineCurve> copyGuard(copy);
            // Read before the copy is changed, because the sample parameters refer to this
            // interval and are converted from it further down.
            const GkExtent1d natural = copy->GetNaturalInterval();
            if (n->m_eOrientation == 2) {
                GkExtent1d reversed;
                status = copy->ReverseParameterization(natural, reversed);
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
            }
            const GkExtent1d slice(a, a + n->m_dLength);
            status = copy->EditParameterization(slice);
            if (status != 1000) {
                GK_EU_REPORT(status);
                return status;
            }
            unsigned long const groups = nodeSamples.GetSize() / K;
            for (unsigned long g = 0; g < groups; ++g) {
                // A reversed node's samples run from the slice's end back.
                unsigned long const from = n->m_eOrientation == 2 ? groups - 1 - g : g;
                // Checked on g, not on from: g = 0 is the start of the slice for a reversed node
                // too, and the previous node has already stored a sample there.
                if (g == 0 && samples.GetSize() > 0)
                    continue;
                double position = 0.0;
                // Moves the parameter from the node's own interval to its slice. In an interval of
                // 0 to 10, a sample at 2 has position 0.2; for a reversed node that becomes 0.8,
                // which falls at 4.6 in the slice from 3 to 5.
                status = natural.Inversion(nodeSamples[from * K].x, position);
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
                if (n->m_eOrientation == 2)
                    position = 1.0 - position;
                samples.Add(GkVector3d(slice.Evaluate(position), 0.0, 0.0));
                for (unsigned long k = 1; k < K; ++k)
                    samples.Add(nodeSamples[from * K + k]);
            }
            // The first copy becomes the composite, and clearing copy takes it away from its
            // guard. Later copies are joined on and stay with their guards.
            if (!composite) {
                composite = copy;
                copy = nullptr;
            } else {
                status = my_deriv_join_composite(*context, composite, *copy);
                if (status != 1000) {
                    GK_EU_REPORT(status);
                    return status;
                }
            }
            a += n->m_dLength;
            if (n == runEnd)
                break;
        }
        GkBSplineSurface* surface = nullptr;
        status = GkDerivSurfDefinition::CreateSurfaceFromDerivVectors(*context, fitTolerance, composite, K, samples,
                                                                      surface);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        resultCurves.Add(composite);
        composite = nullptr;
        if (surface)
            resultSurfaces.Add(static_cast<GkSurface*>(surface));
        runStart = runEnd->m_pNext == first ? nullptr : runEnd->m_pNext;
    }

    // A patch needs a surface on either side, so fewer than two leave nothing to do.
    if (noCorners || resultSurfaces.GetSize() < 2)
        return 1000;
    // Convex corners between two runs on one face get a patch blended across
    // the iso-derivative surfaces of the facing ends.
    GkDerivSurfDefinition sides;
    sides.sampleCount = 10;
    sides.continuity = 2;
    // current is the surface of the run that holds the node, and i is the index of the run after
    // it. Both must move on together whenever the walk enters a new run.
    GkSurface* current = resultSurfaces[0];
    GkCurve* currentCurve = resultCurves[0];
    unsigned long i = 1;
    for (GkCurveNode* node = first; node && node->m_pCurve; node = node->m_pNext == first ? nullptr : node->m_pNext) {
        GkCurveNode* next = node->m_pNext;
        if (node->m_bSmoothWithNext && next != first) {
            // A smooth joint gets no patch, but it still separates two runs unless it was merged
            // above. The test mirrors the one that built the runs.
            if (!node->m_bEqualDerivativesWithNext && !joinTangentContinuous && i < resultSurfaces.GetSize()) {
                current = resultSurfaces[i];
                currentCurve = resultCurves[i];
                ++i;
            }
            continue;
        }
        GkEdgeuse* e1 = my_mapped_use(map, node->m_pCurve);
        GkEdgeuse* e2 = next ? my_mapped_use(map, next->m_pCurve) : nullptr;
        // An open chain ends here, as its last node has no next one. The patches made so far
        // stand, so this is a success.
        if (!e1 || !e2)
            return 1000;
        if (e2->ClassifyCornerConvexity(2.0) != 1 || node->m_bSmoothWithNext || !next->m_pCurve ||
            e1->GetFace() != e2->GetFace())
            continue;
        if (i >= resultSurfaces.GetSize())
            return 1000;
        GkSurface* nextSurface = resultSurfaces[i];
        GkCurve* nextCurve = resultCurves[i];
        GkBSplineCurve* isoA = nullptr;
        GkBSplineCurve* isoB = nullptr;
        GkBSplineSurface* sideA = nullptr;
        GkBSplineSurface* sideB = nullptr;
        my_DeleteOnExit<GkBSplineCurve> isoAGuard(isoA), isoBGuard(isoB);
        my_DeleteOnExit<GkBSplineSurface> sideAGuard(sideA), sideBGuard(sideB);
        // The facing ends are the current surface at its largest u and the next one at its
        // smallest u, since u runs along the composite curve.
        status = current->CreateIsoParametricCurve(*context, 0, current->GetNaturalUVDomain().GetMax().x, 0.01, isoA,
                                                   nullptr);
        if (status == 1000)
            status = nextSurface->CreateIsoParametricCurve(*context, 0, nextSurface->GetNaturalUVDomain().GetMin().x,
                                                           0.01, isoB, nullptr);
        if (status == 1000 && (!isoA || !isoB))
            status = 1001;
        if (status == 1000)
            status = sides.CreateIsoDerivativeSurface(*context, isoA, nullptr, current, nullptr, fitTolerance, sideA);
        if (status == 1000)
            status = sides.CreateIsoDerivativeSurface(*context, isoB, nullptr, nextSurface, nullptr, fitTolerance, sideB);
        if (status != 1000) {
            GK_EU_REPORT(status);
            return status;
        }
        GkSurface* patch = nullptr;
        {
            // The sections borrow the side geometry, released with the guards.
            GkBSplineSurface* skinned = nullptr;
            status = my_deriv_corner_skin(*context, isoA, sideA, isoB, sideB, fitTolerance, 1, skinned);
            patch = skinned;
        }
        GkBSplineCurve* pointCurve = nullptr;
        GkVector3d corner;
        if (status == 1000)
            status = currentCurve->EvaluatePoint(currentCurve->GetNaturalInterval().GetMax(), corner);
        // The patch has no curve of its own, so a curve collapsed to the corner point takes its
        // place and keeps the two arrays in step.
        if (status == 1000)
            status = GkBSplineCurve::CreatePointCurve(*context, corner, 2, pointCurve);
        if (status != 1000) {
            // Neither object has a guard, so both are deleted by hand when one of the steps above
            // failed.
            delete patch;
            delete pointCurve;
            GK_EU_REPORT(status);
            return status;
        }
        resultSurfaces.InsertAt(i, patch, 1);
        resultCurves.InsertAt(i, pointCurve, 1);
        // Skips the patch and the next run's surface, which the insertion pushed back by one. From
        // A, B, C with i = 1 the array becomes A, patch, B, C, and i = 3 is C.
        i += 2;
        // Past the last run the index wraps to the first, so that the closing corner of a closed
        // chain pairs the last surface with the first.
        if (i == resultCurves.GetSize())
            i = 0;
        // The pointers saved before the insertion are used, because the old index now refers to
        // the patch.
        current = nextSurface;
        currentCurve = nextCurve;
    }
    return 1000;
}
