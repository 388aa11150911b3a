// The end circles of the nets the cone's and the cylinder's recognisers read.

#ifndef GK_CONE_NET_INTERNAL_H
#define GK_CONE_NET_INTERNAL_H

#include "GkAxis2Placement.h"
#include "GkSurfaceEnums.h"

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;

// GkCone::EndArcOfNet, handing out the iso curve it fitted (null when none was
// made) for the caller to delete: the recognisers set their polar conversion
// up on the lower end circle, the very curve the net gives again.
int gkcone_EndArcOfNetKept(const GkContext& context, const GkBSplineSurface& surface, GkSurfParamType iso, double at,
                           double tolerance, GkAxis2Placement& placement, double& radius, double& start, double& end,
                           GkBSplineCurve*& kept);

// While a scope lives, the cylinder's recogniser keeps the two end circles
// it fits to a net, and the cone's recogniser, which fits the very same ones
// (the same iso curves of the same net at the same tolerance) when the net
// is no cylinder, reads them back. An end is kept only when fitting it said
// nothing (no report), and read back only for the same net, direction,
// parameter and tolerance; otherwise it is fitted again. The lower end's iso
// curve is kept with it, as the cone sets its polar conversion up on that
// curve. Scopes nest; the innermost keeps the ends. Whatever opens one sees
// that nothing edits the net between the two recognisers.
class GkNetEndArcs {
public:
    GkNetEndArcs();
    ~GkNetEndArcs();
    GkNetEndArcs(GkNetEndArcs const&) = delete;
    GkNetEndArcs& operator=(GkNetEndArcs const&) = delete;

    // The innermost live scope, or null without one.
    static GkNetEndArcs* Current();

    struct End {
        int known = 0; // fitted, saying nothing
        GkSurfParamType iso = 0;
        double at = 0.0, tolerance = 0.0;
        int found = 0;
        GkAxis2Placement placement;
        double radius = 0.0, start = 0.0, end = 0.0;
    };
    GkBSplineSurface const* surface = nullptr;
    End high, low;
    GkBSplineCurve* lowCurve = nullptr; // the lower end's iso curve, owned until taken

private:
    GkNetEndArcs* m_pOuter;
};

#endif
