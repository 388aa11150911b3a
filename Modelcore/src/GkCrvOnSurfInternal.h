#ifndef GKCRVONSURFINTERNAL_H
#define GKCRVONSURFINTERNAL_H

// The evaluation of a curve on a surface without the curve: for a caller
// that asks one point of a parameter-plane curve's image and would otherwise
// build and destroy a whole curve object around it.

class GkCurve;
class GkExtent2d;
class GkSurface;
class GkVector3d;

// What GkCrvOnSurf::Evaluate answers for a curve on the surface over the
// domain: the point and up to two derivatives of the image at t, the
// surface differentiated at the parameter point clamped into the domain,
// with the domain's side flags. Reports as that curve reports.
long gkcos_EvaluateImage(const GkCurve& uvCurve, const GkSurface& surface, const GkExtent2d& domain, double t,
                         unsigned long derivatives, int leftEval, GkVector3d* out);

#endif
