#ifndef GKTOPOLOGYINTERSECTORINTERNAL_H
#define GKTOPOLOGYINTERSECTORINTERNAL_H

// Entries of the topology intersector for the library's own callers. Not
// part of the library's interface.

class GkCurve;
class GkCurveClass;
class GkEdge;
class GkFace;
class GkSurface;
class GkTopologyIntersector;

// A caller that knows how its curve lies on the primary face answers the
// curve's classification there itself.
class gkti_PrimaryAnswer {
public:
    // Given the fresh classification against the face (one unknown piece,
    // tangency set as the run ignores it): true, with the status, when it
    // has made the records the face's own classification makes; false with
    // the classification as given.
    virtual bool Answer(GkCurveClass& classification, const GkFace& face, long& status) = 0;

protected:
    ~gkti_PrimaryAnswer() = default;
};

// GkTopologyIntersector::MergeCurveOnSurfaces, the curve's first
// classification against the primary face, with no primary edge, asked of
// the answer first (none: as the member).
long gkti_MergeCurveOnSurfaces(GkTopologyIntersector& intersector, GkSurface* primarySurface,
                               GkSurface* otherSurface, double tolerance, GkCurve* curve, GkCurve* primaryUVCurve,
                               GkCurve* otherUVCurve, GkEdge* primaryEdge, GkEdge* otherEdge,
                               gkti_PrimaryAnswer* answer, int& changed);

#endif
