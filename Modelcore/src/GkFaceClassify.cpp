// Which way a loop of a face runs: counter-clockwise for an outer boundary,
// clockwise for a hole.

#include "GkFace.h"

#include "GkBSplineCurve.h"
#include "GkCompositeCurve.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cmath>

// The face's reports all name the face's family, whichever file they come from.
#define GK_FACE_REPORT(code) gkos_ErrorMessage((long)(code), "GkFace", __LINE__, (char const*)0)

long GkFace::ComputeLoopOrientation(const GkLoop* loop, GkOrTy& orientation, GkExtent2d* uvBox, int inSpace) const
{
    if (uvBox)
        *uvBox = GkExtent2d();
    if (loop == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    GkLoopuse* loopuse = loop->GetLoopuse();
    if (loopuse == nullptr) {
        GK_FACE_REPORT(1006);
        return 1006;
    }
    if (loopuse->IsVertexLoopuse()) {
        orientation = 2;
        return 1000;
    }
    const GkContext& context = *GetContext();
    GkTA<GkEdgeuse*> uses(context);
    loopuse->GetEdgeuses(uses);

    // A slit or a dangling tree: every edge used twice by this face, none a
    // seam, so the loop encloses nothing.
    GkSurface* surface = GetSurface();
    bool enclosesNothing = uses.GetSize() > 0;
    for (unsigned long i = 0; i < uses.GetSize() && enclosesNothing; ++i) {
        GkEdge* edge = uses[i]->GetEdge();
        if (edge == nullptr || edge->GetNumberFaceOccurances(this) != 2 || (surface && edge->IsSeam(*surface, 0)))
            enclosesNothing = false;
    }
    if (enclosesNothing) {
        orientation = 2;
        return 1000;
    }

    if (inSpace) {
        if (surface == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        GkSurface* copy = nullptr;
        long status = surface->Copy(context, copy);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        if (copy == nullptr) {
            GK_FACE_REPORT(1006);
            return 1006;
        }
        GkObjDelete copyGuard(copy);
        if (uses.GetSize() == 0) {
            orientation = 0;
            return 1000;
        }
        GkVector3d point, previous;
        status = uses[uses.GetSize() - 1]->NormalizedEvaluate(0.99, 0, point, &previous);
        if (status != 1000) {
            GK_FACE_REPORT(status);
            return status;
        }
        const GkExtent2d domain = GetUVDomain();
        GkSolution records[16];
        GkSolutionArray solutions(16, records);
        double sum = 0.0;
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            for (int k = 0; k <= 20; ++k) {
                const double s = k == 0 ? 0.01 : (k == 20 ? 0.99 : k / 20.0);
                GkVector3d tangent;
                status = uses[i]->NormalizedEvaluate(s, 0, point, &tangent);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                solutions.SetSize(0);
                status = copy->GlobalPointSolve(domain, 3, point, GetTolerance(), nullptr, 0, solutions);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                if (solutions.GetSize() == 0)
                    continue;
                const GkVector2d uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
                GkVector3d normal;
                status = copy->EvaluateNormal(uv, 1, 1, normal);
                double angle = 0.0;
                if (status == 1000)
                    status = normal.CCWAngleBetween(previous, tangent, angle);
                if (status != 1000) {
                    GK_FACE_REPORT(status);
                    return status;
                }
                // Every step counts whole: halving the later steps of an arc
                // would read a counter-clockwise loop of long arcs (a flower)
                // as clockwise.
                sum += angle;
                previous = tangent;
            }
        }
        orientation = sum > 0.6283185307179586 ? 1 : (sum < -0.6283185307179586 ? 2 : 0);
        return 1000;
    }

    GkTA<unsigned long> sizes(context);
    GkTA<GkBSplineCurve*> curves(context);
    long status = CreateLoopOrientedTrimBoundary(context, loop, 1, 1, sizes, curves);
    GkObjsDelete<GkBSplineCurve*> curvesGuard(&curves);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    if (curves.GetSize() == 0)
        orientation = 2;
    GkTA<GkCurve*> plain(context);
    GkTA<int> senses(context);
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        plain.Add(curves[i]);
        senses.Add(1);
    }
    status = GkCompositeCurve::ComputeProjectedLoopOrientation(plain, senses, GkVector3d(0, 0, 1), orientation, uvBox);
    if (status != 1000) {
        GK_FACE_REPORT(status);
        return status;
    }
    return 1000;
}
