#ifndef GK_TORUS_LINE_INTERNAL_H
#define GK_TORUS_LINE_INTERNAL_H

#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTorus.h"
#include "GkVector3d.h"

// The hits of a ray or line on a torus in closed form, as the general line
// solve gives them: (t, u, v) in the net's parameters, sorted along the line,
// with rayFlag only those ahead. 1001 where the closed form is not sure (a
// line grazing the tube, a root the checks do not confirm, a hit whose
// parameters do not come back inside the domain): the general solve decides.
long gk_torus_line_hits(GkTorus const& torus, GkExtent2d const& domain, GkVector3d const& origin,
                        GkVector3d const& direction, int rayFlag, double tolerance, GkSolutionArray& hits);

// The same for a surface of revolution that is a torus (a full circle turned
// about an axis in its plane); 1001 as well for any other surface.
long gk_net_torus_line_hits(GkSurface const& surface, GkExtent2d const& domain, GkVector3d const& origin,
                            GkVector3d const& direction, int rayFlag, double tolerance, GkSolutionArray& hits);

// The torus a surface is: a torus, or a surface of revolution of a full
// circle about an axis in its plane, with the frame on the axis (X toward
// the circle's centre), the major and the minor radius. 0 when it is not one,
// or not surely.
int gk_surface_torus(GkSurface const* surface, GkAxis2Placement& frame, double& major, double& minor);

#endif
