// The strategy base: it makes no geometry of its own.

#include "GkSweepGeometryCreation.h"

#include "gkos_error.h"

// Analytic surfaces are on unless a strategy turns them off.
GkSweepGeometryCreation::GkSweepGeometryCreation() : m_bCreateAnalyticSurfaces(1) {}

GkSweepGeometryCreation::~GkSweepGeometryCreation() {}

// Like the other vertex, edge and face methods here, this reports 1001 and returns it without
// writing its outputs. A strategy has to supply its own version of each one its sweep uses.
long GkSweepGeometryCreation::VertexSweepHigher(GkContext const&, GkVertex const*, GkCurve*&, double&) const
{
    GK_REPORT(1001);
    return 1001;
}

long GkSweepGeometryCreation::VertexSweepSame(GkVertex const*, GkVector3d&, double&) const
{
    GK_REPORT(1001);
    return 1001;
}

long GkSweepGeometryCreation::EdgeSweepHigher(GkContext const&, GkEdge const*, GkSurface*&, double&, GkCurve*&,
                                              double&, GkCurve*&, double&, GkCurve*&, double&, GkCurve*&, double&,
                                              GkTA<GkCurve*>&, GkTA<GkBSplineCurve*>&, GkTA<GkOrTy>&,
                                              GkVector3d&) const
{
    GK_REPORT(1001);
    return 1001;
}

long GkSweepGeometryCreation::EdgeSweepSame(GkContext const&, GkEdge const*, GkCurve*&, double&) const
{
    GK_REPORT(1001);
    return 1001;
}

long GkSweepGeometryCreation::FaceSweepSame(GkContext const&, GkFace const*, GkSurface*&, double&) const
{
    GK_REPORT(1001);
    return 1001;
}

// Unlike the methods above, this default succeeds: whatever the index, the sweep counts as open. A
// strategy for closed sweeps must replace it.
long GkSweepGeometryCreation::IsSweepClosed(unsigned long, int& closed) const
{
    closed = 0;
    return 1000;
}
