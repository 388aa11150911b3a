#ifndef FACE_OUTPUT_CIRCLE_HOLE_SPEC_H
#define FACE_OUTPUT_CIRCLE_HOLE_SPEC_H

// The plate [0,3]^2 in z = 0 with a circular hole of radius 0.5 about
// (1.5, 1.5): the hole's one edge is a full circle, used against its curve.
// Its UV trim curve is left to the face to build (a curved UV trim).

#include "support/GkTopoBuilder.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"

inline gktest::TopoImageSpec CircleHoleSpec(GkContext const& context)
{
    using namespace gktest;
    TopoImageSpec spec;
    spec.withUVCurves = 0;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 3, 0), GkVector3d(0, 3, 0),
                   GkVector3d(2, 1.5, 0)};
    AddRingEdges(context, spec, {0, 1, 2, 3});
    GkAxis2Placement centre;
    centre.SetCanonical(GkVector3d(1.5, 1.5, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* circle = nullptr;
    GkBSplineCurve::CreateCircleSegment(context, 3, centre, 0.5, 0.0, 360.0, (GkNurbCircleParam)0, circle);
    spec.edges.push_back({4, 4, circle});
    TopoFaceSpec face = PlanarFace(context, spec, {0, 1, 2, 3}, {{4}});
    face.loops[1][0].along = 0; // clockwise about the normal: a hole
    spec.faces.push_back(face);
    return spec;
}

#endif
