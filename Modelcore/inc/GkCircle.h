#ifndef GKCIRCLE_H
#define GKCIRCLE_H

// Circular arcs: ellipses whose two radii are equal. The type id tells the
// general algorithms that the closed-form circle paths apply.

#include "GkEllipse.h"

class GkCircle : public GkEllipse {
public:
    GkCircle(const GkVector3d& centre, const GkVector3d& xAxis, const GkVector3d& yAxis, const GkExtent1d& domain,
             double radius, unsigned long dim);
    GkCircle(const GkCircle& other);
    virtual ~GkCircle();

    // Overrides, in slot order.
    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual long Copy(const GkContext& context, GkCurve*& result) const;

    static long CreateCanonical(const GkContext& context, const GkAxis2Placement& position, double radius,
                                GkCircle*& result);
    long GetCanonical(GkAxis2Placement& position, double& radius) const;
};

#endif
