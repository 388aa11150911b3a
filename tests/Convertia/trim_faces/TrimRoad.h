#ifndef TRIMROAD_H
#define TRIMROAD_H

// The conversion's calls for one trimmed surface, as a test runs them: the
// trimming surface set up, one loop per curve list set up and cleaned, the
// assembler given both, the face made, checked and released. UV loops also
// get the surface trimmed back (AdjustSurface), as the conversion does.

#include "QxKalyxTrim.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "support/KeepLogger.h"

#include <cmath>
#include <vector>

namespace trimtest {

inline long CleanUp(QxKalyxTrimLoop2d* loop, bool)
{
    return loop->CleanUp();
}

inline long CleanUp(QxKalyxTrimLoop3d* loop, bool innerLoopKnown)
{
    return loop->CleanUp(innerLoopKnown);
}

template <class Loop>
struct Road {
    GkContext const& kernel;
    qxtest::KeepLogger logger;
    QxKalyxContext context;
    GkBrep* brep = nullptr;

    explicit Road(GkContext const& kernelContext, double tolerance3d = 1e-6)
        : kernel(kernelContext), context(kernelContext, logger, tolerance3d, 1e-9)
    {
    }
    ~Road() { delete brep; }

    // Stops at the first failure; whatever was given is deleted either way.
    long Make(GkSurface* surface, std::vector<std::vector<GkBSplineCurve*>> const& curves, bool ordered,
              bool oriented)
    {
        QxKalyxSurface* trimming = new QxKalyxSurface(context);
        long status = trimming->SetupSurface(surface);
        QxKalyxGkFaceAssembler assembler(context);
        QxStdVector<Loop*> loops;
        for (auto const& loop : curves) {
            QxStdVector<GkBSplineCurve*> given;
            for (GkBSplineCurve* c : loop)
                given.push_back(c);
            QxFOIsOkay(given);
            Loop* made = new Loop(context, trimming);
            made->SetupTrimLoop(given);
            loops.push_back(made);
            QxFOIsOkay(loops);
        }
        if (status == 1000)
            status = assembler.SetSurface(trimming);
        else
            delete trimming;
        // Only ordered loops after the first are known to be holes.
        for (std::uint32_t i = 0; i < loops.size() && status == 1000; ++i)
            status = CleanUp(loops[i], ordered && i > 0);
        if (status == 1000)
            status = assembler.SetLoops(loops, ordered, oriented);
        if (status == 1000 && IsUV())
            status = assembler.AdjustSurface();
        if (status == 1000)
            status = assembler.MakeFace();
        if (status == 1000)
            status = assembler.CheckFace();
        if (status == 1000)
            brep = assembler.ReleaseBrep();
        for (std::uint32_t i = 0; i < loops.size(); ++i)
            delete loops[i];
        return status;
    }

    static bool IsUV();

    GkFace* Face() const
    {
        GkTA<GkFace*> faces(kernel);
        brep->GetFaces(faces);
        return faces.GetSize() == 1 ? faces[0] : nullptr;
    }
};

// The measured orientation of each loop of a face, in the face's order.
inline std::vector<GkOrTy> LoopOrientations(GkContext const& kernel, GkFace* face)
{
    GkTA<GkOrTy> orientations(kernel);
    long const status = QxKalyxTrimmingTools::ComputeLoopOrientations(face, orientations);
    std::vector<GkOrTy> out;
    for (unsigned long i = 0; status == 1000 && i < orientations.GetSize(); ++i)
        out.push_back(orientations[i]);
    return out;
}

// The edges of a face that it uses both ways: its seam edges.
inline unsigned long SeamEdgeCount(GkContext const& kernel, GkFace* face)
{
    GkTA<GkEdge*> edges(kernel);
    face->GetEdges(edges);
    unsigned long seams = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        seams += edges[i]->GetNumberFaceOccurances(face) == 2 ? 1 : 0;
    return seams;
}

template <>
inline bool Road<QxKalyxTrimLoop2d>::IsUV()
{
    return true;
}

template <>
inline bool Road<QxKalyxTrimLoop3d>::IsUV()
{
    return false;
}

// A tent: the bicubic z = -|x - 1| over [0, 2] x [0, 1], creased along the
// knot u = 1 (x = 1), as three cubic pieces in u: only position-continuous
// there.
inline GkSurface* Tent(GkContext& ctx)
{
    GkTA<GkVector3d> points(ctx);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            points.Add(GkVector3d(i / 3.0, j / 3.0, -std::fabs(i / 3.0 - 1.0)));
    GkTA<unsigned long> um(ctx), vm(ctx);
    for (unsigned long m : {4ul, 3ul, 4ul})
        um.Add(m);
    for (unsigned long m : {4ul, 4ul})
        vm.Add(m);
    GkTA<double> uk(ctx), vk(ctx);
    for (double k : {0.0, 1.0, 2.0})
        uk.Add(k);
    for (double k : {0.0, 1.0})
        vk.Add(k);
    GkBSplineSurface* s = nullptr;
    GkBSplineSurface::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_SURFACE_FORM_GENERAL, um, vm, uk, vk,
                                      GK_KNOT_TYPE_GENERAL, nullptr, nullptr, s);
    return s;
}

} // namespace trimtest

#endif
