// Curves taken out of a face: iso-parametric lines clipped to the face.

#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCompositeCurve.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>

// The face's reports all name the face's family, whichever file they come from.
#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

namespace {

// The iso curve's own copy, trimmed to the running-parameter range, handed out.
long AppendTrimmedCopy(const GkContext& context, const GkBSplineCurve* iso, GkExtent1d range,
                       GkTA<GkBSplineCurve*>& curves)
{
    GkCurve* copy = nullptr;
    long status = iso->Copy(context, copy);
    if (status != 1000 || copy == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }
    GkObjDelete guard(copy);
    status = copy->Trim(range);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    guard.Clear();
    curves.Add(static_cast<GkBSplineCurve*>(copy));
    return 1000;
}

} // namespace

long GkFace::ExtractUVCurves(const GkContext& context, const GkSurface* surface, const GkVector2d& start,
                             const GkVector2d& end, double chordHeight, double angle, GkTA<unsigned long>& counts,
                             GkTA<GkVector3d>* points, GkTA<GkBSplineCurve*>* curves)
{
    counts.RemoveAll();
    if (points)
        points->RemoveAll();
    if (curves)
        curves->RemoveAll();
    if (surface == nullptr) {
        GK_FACE_REPORT(1007);
        return 1007;
    }

    // Equal u means the caller walks along v: the iso line u = const.
    const GkSurfParamType type = std::fabs(start.x - end.x) < 1e-12 * (std::fabs(start.x) + 1.0) ? 0 : 1;
    const double value = type == 0 ? start.x : start.y;
    const GkContext& faceContext = GetContext() ? *GetContext() : context;
    GkBSplineCurve* iso = nullptr;
    long status = surface->CreateIsoParametricCurve(faceContext, type, value, 0.01, iso, nullptr);
    if (status != 1000 || iso == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }
    GkObjDelete isoGuard(iso);

    if (IsNaturallyTrimmed()) {
        // The face is its whole domain rectangle: the line crosses all of it,
        // whatever stretch the two points name.
        const GkExtent2d domain = GetUVDomain();
        GkExtent1d range = type == 0 ? GkExtent1d(domain.GetMin().y, domain.GetMax().y)
                                     : GkExtent1d(domain.GetMin().x, domain.GetMax().x);
        if (points) {
            const unsigned long before = points->GetSize();
            GkTA<GkVector3d> scratch(context);
            status = iso->Tessellate(range, chordHeight, angle, 5, nullptr, before ? &scratch : points);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (before) {
                for (unsigned long i = 0; i < scratch.GetSize(); ++i)
                    points->Add(scratch[i]);
            }
            counts.Add(points->GetSize() - before);
        }
        if (curves) {
            status = AppendTrimmedCopy(context, iso, range, *curves);
            if (status != 1000)
                return status;
        }
        return 1000;
    }

    if (iso->IsDegenerate(1e-12))
        return 1000;

    // Clipping the line to a trimmed face needs the curve classification on
    // the face, which is not available yet.
    GK_FACE_REPORT(1001);
    return 1001;
}

long GkFace::CreateCurvesFromFace(const GkContext& context, GkOrTy orientation, GkTA<unsigned long>& counts,
                                  GkTA<GkCurve*>* curves, GkTA<GkBSplineCurve*>* uvCurves,
                                  GkTA<GkOrTy>& orientations, GkTA<GkVector3d>& points) const
{
    if (curves == nullptr && uvCurves == nullptr) {
        GK_FACE_REPORT(1001);
        return 1001;
    }
    counts.RemoveAll();
    if (curves)
        curves->RemoveAll();
    if (uvCurves)
        uvCurves->RemoveAll();
    orientations.RemoveAll();
    points.RemoveAll();

    GkFaceuse* faceuse = GetUpwardFaceuse();
    if (faceuse && faceuse->GetOrientation() != orientation)
        faceuse = faceuse->GetOtherFaceuse();
    if (faceuse == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    const GkExtent2d domain = GetUVDomain();
    const GkVector2d size(domain.GetMax().x - domain.GetMin().x, domain.GetMax().y - domain.GetMin().y);
    const double gap = std::sqrt(size.x * size.x + size.y * size.y) / 100.0;

    GkTA<GkLoopuse*> loopuses(context);
    long status = faceuse->GetLoopuses(loopuses);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkLoopuse* loopuse = loopuses[l];
        if (loopuse->IsVertexLoopuse()) {
            GkVertexuse* vu = loopuse->GetVertexuse();
            if (vu && vu->GetVertex())
                points.Add(vu->GetVertex()->GetPoint());
            continue;
        }
        GkTA<GkEdgeuse*> uses(context);
        loopuse->GetEdgeuses(uses);
        const unsigned long countIndex = counts.GetSize();
        counts.Add(uses.GetSize());
        if (uses.GetSize() == 0)
            continue;
        GkVector3d previousEnd;
        status = uses[uses.GetSize() - 1]->NormalizedEvaluate(1.0, 1, previousEnd, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* use = uses[i];
            GkVector3d start, end;
            status = use->NormalizedEvaluate(0.0, 1, start, nullptr);
            if (status == 1000)
                status = use->NormalizedEvaluate(1.0, 1, end, nullptr);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (uvCurves && curves == nullptr) {
                const double dx = start.x - previousEnd.x;
                const double dy = start.y - previousEnd.y;
                if (std::sqrt(dx * dx + dy * dy) > gap) {
                    // Bridge the gap so the UV loop stays closed.
                    GkBSplineCurve* bridge = nullptr;
                    status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(previousEnd.x, previousEnd.y, 0.0),
                                                               GkVector3d(start.x, start.y, 0.0), bridge, 0);
                    if (status != 1000 || bridge == nullptr) {
                        status = status == 1000 ? 1006 : status;
                        GK_FACE_REPORT(status);
                        return status;
                    }
                    uvCurves->Add(bridge);
                    orientations.Add((GkOrTy)1);
                    counts[countIndex] = counts[countIndex] + 1;
                }
            }
            previousEnd = end;
            orientations.Add(use->GetOrientation());

            if (uvCurves) {
                GkBSplineCurve* uv = nullptr;
                GkBSplineCurve* kept = use->GetUVTrimCurve();
                if (kept) {
                    GkCurve* copy = nullptr;
                    status = kept->Copy(context, copy);
                    if (status != 1000) {
                        GK_FACE_REPORT(status);
                        return status;
                    }
                    uv = static_cast<GkBSplineCurve*>(copy);
                } else {
                    // A fresh curve for the caller; the edgeuse is left as it is.
                    double deviation = 0.0;
                    status = use->CreateUVTrimCurve(deviation, uv, GetSurface());
                    if (status != 1000 && uv) {
                        delete uv;
                        uv = nullptr;
                    }
                }
                if (uv == nullptr) {
                    GK_FACE_REPORT(1006);
                    return 1006;
                }
                uvCurves->Add(uv);
            }
            if (curves) {
                GkEdge* edge = use->GetEdge();
                GkCurve* copy = nullptr;
                if (edge == nullptr || edge->GetCurve() == nullptr) {
                    GK_FACE_REPORT(1006);
                    return 1006;
                }
                status = edge->GetCurve()->Copy(context, copy);
                if (status != 1000 || copy == nullptr) {
                    status = status == 1000 ? 1006 : status;
                    GK_FACE_REPORT(status);
                    return status;
                }
                GkObjDelete guard(copy);
                GkExtent1d interval = edge->GetInterval();
                status = copy->Trim(interval);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                guard.Clear();
                curves->Add(copy);
            }
        }
    }
    return 1000;
}

long GkFace::CreateComposites(const GkContext& context, GkTA<GkCompositeCurve*>& composites)
{
    composites.RemoveAll();
    GkFaceuse* up = GetUpwardFaceuse();
    if (up == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkTA<unsigned long> counts(context);
    GkTA<GkCurve*> curves(context);
    GkTA<GkOrTy> orientations(context);
    GkTA<GkVector3d> points(context);
    long status = CreateCurvesFromFace(context, up->GetOrientation(), counts, &curves, nullptr, orientations, points);
    // Whatever no composite has taken over is freed on every path.
    GkObjsDelete<GkCurve*> loose(&curves);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    unsigned long first = 0;
    for (unsigned long l = 0; l < counts.GetSize(); ++l) {
        GkTA<GkCurve*> segments(context);
        GkTA<int> senses(context);
        for (unsigned long k = 0; k < counts[l]; ++k) {
            GkCurve* segment = curves[first + k];
            status = segment->EditParameterization(GkExtent1d(0.0, 1.0));
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            segments.Add(segment);
            senses.Add(orientations[first + k] == 2 ? 0 : 1);
        }
        GkCompositeCurve* composite = new (context) GkCompositeCurve(3, segments, 1, &senses, nullptr);
        if (composite == nullptr || composite->GetNumSegments() != segments.GetSize()) {
            delete composite;
            GK_FACE_REPORT(1006);
            return 1006;
        }
        // The composite owns its segments from here on.
        for (unsigned long k = 0; k < counts[l]; ++k)
            curves[first + k] = nullptr;
        composites.Add(composite);
        first += counts[l];
    }
    return 1000;
}

long GkFace::ExtractFillet(const GkContext& context, double tolerance, double angleTolerance, int& chained,
                           unsigned long& sectionKind, unsigned long& variation, GkSurfParamType& direction,
                           int& side, GkTA<GkBSplineCurve*>&, GkTA<GkFace*>& faces) const
{
    chained = 0;
    GkSurface* surface = GetSurface();
    if (surface == nullptr || surface->GetType() != 15002)
        return 1000;
    const GkBSplineSurface* spline = static_cast<const GkBSplineSurface*>(surface);
    int isFillet = 0;
    long status = spline->TestForFilletSurface(context, tolerance, isFillet, sectionKind, variation, direction, side);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    if (!isFillet)
        return 1000;

    // The fillet's two end cross sections.
    GkBSplineCurve* sections[2] = {nullptr, nullptr};
    status = surface->CreateIsoBoundaries(context, direction, tolerance, sections[0], sections[1]);
    GkObjDelete lowGuard(sections[0]);
    GkObjDelete highGuard(sections[1]);
    if (status != 1000 || sections[0] == nullptr || sections[1] == nullptr) {
        status = status == 1000 ? 1006 : status;
        GK_FACE_REPORT(status);
        return status;
    }

    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkEdgeuse* primary = edge ? edge->GetPrimaryEdgeuse() : nullptr;
        if (primary == nullptr || !edge->IsManifold())
            continue;
        // An answer-or-status: statuses are not tangency.
        const int tangent = primary->IsTangentSector(angleTolerance);
        if (tangent >= 1001 || tangent != 1)
            continue;
        GkTA<GkFace*> neighbours(context);
        edge->GetFaces(neighbours);
        GkFace* neighbour = nullptr;
        for (unsigned long k = 0; k < neighbours.GetSize() && neighbour == nullptr; ++k) {
            if (neighbours[k] != this)
                neighbour = neighbours[k];
        }
        if (neighbour == nullptr)
            continue;
        GkVector3d middle;
        status = primary->NormalizedEvaluate(0.5, 0, middle, nullptr);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        for (int s = 0; s < 2; ++s) {
            int found = 0;
            double t = 0.0, distance = 0.0;
            status = sections[s]->DropPoint(sections[s]->GetNaturalInterval(), middle, nullptr,
                                            10.0 * edge->GetTolerance(), nullptr, found, t, distance);
            if (status != 1000) {
                GK_FACE_REPORT(status);
                return status;
            }
            if (found == 1) {
                if (s == 0)
                    faces.InsertAt(0, neighbour, 1);
                else
                    faces.Add(neighbour);
            }
        }
    }
    if (faces.GetSize() > 1)
        chained = 1;
    return 1000;
}
