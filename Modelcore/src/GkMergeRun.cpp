// The boolean runs and the operations over many B-reps. They classify face
// sets through the topology solver and answer 1001 until it is in.

#include "GkMerge.h"

#include "GkBrep.h"
#include "gkos_error.h"

#define GKMG_REPORT(code) gkos_ErrorMessage((long)(code), "GkMerge", __LINE__, (unsigned short const*)0)

namespace {

long my_not_yet()
{
    GKMG_REPORT(1001);
    return 1001;
}

} // namespace

long GkMerge::ManifoldBoolean(GkBooleanOperationType, GkBrep*&) { return my_not_yet(); }

long GkMerge::NonManifoldBoolean(GkBooleanOperationType, GkBrep*&) { return my_not_yet(); }

long GkMerge::ProcessWires(GkBooleanOperationType) { return my_not_yet(); }

long GkMerge::PiecewiseMerge(GkRelation<GkSurface, GkSurface>*, int, int, GkBrep*& result)
{
    result = nullptr;
    return my_not_yet();
}

long GkMerge::BooleanTrees(GkTA<GkBrep*>&, GkTA<long>&) { return my_not_yet(); }

long GkMerge::BrepSlicer(const GkContext&, GkTA<GkBrep*>&, GkTA<GkBrep*>&, GkTA<GkBrep*>&) { return my_not_yet(); }

long GkMerge::VolumeDecompose(const GkContext&, GkTA<GkBrep*>&, GkTA<GkBrep*>&) { return my_not_yet(); }

long GkMerge::BreakVolumes(GkBrep*, GkTA<GkBrep*>&) { return my_not_yet(); }

long GkMerge::BrepCutter(const GkContext&, int, int, int, GkTA<GkBrep*>&, GkTA<GkBrep*>&, GkTA<GkBrep*>& primaryPieces,
                         GkTA<GkBrep*>& commonPieces, GkTA<GkBrep*>& otherPieces)
{
    primaryPieces.ReSet();
    commonPieces.ReSet();
    otherPieces.ReSet();
    return my_not_yet();
}
