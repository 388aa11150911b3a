#ifndef GKPRIMITIVECREATION_H
#define GKPRIMITIVECREATION_H

// The primitive builder: bound to one region of a B-rep and a tag base, it
// adds solids and sheets to the region's B-rep, made by topology sweeps of
// simple profiles; the planar primitives make B-reps of their own. Angles are
// in degrees. The builder owns nothing.

class GkAxis2Placement;
class GkBSplineCurve;
class GkBrep;
class GkFace;
class GkContext;
class GkCurve;
class GkEdge;
class GkRegion;
class GkVector3d;
template <class T> class GkTA;

// What Boolean2D makes of two sheets on one plane.
enum Gk2DBooleanOperationType {
    GK_2D_BOOLEAN_UNION = 0,
    GK_2D_BOOLEAN_INTERSECTION = 1,
    GK_2D_BOOLEAN_DIFFERENCE = 2,   // the first minus the second
    GK_2D_BOOLEAN_UNION_UNSEWN = 3, // the union's faces, not merged
};

class GkPrimitiveCreation {
public:
    // tagBase > 0: the sweeps of the builder tag what they make.
    GkPrimitiveCreation(GkRegion* region, long tagBase);
    virtual ~GkPrimitiveCreation();

    // A new B-rep of one planar face, the caller's, or null.
    static GkBrep* CreateRectangle(GkContext const& context, double tolerance, double lengthX, double lengthY,
                                   GkAxis2Placement const& placement);
    static GkBrep* CreateCircle(GkContext const& context, double tolerance, double radius,
                                GkAxis2Placement& placement);

    // A closed box in the region, from the placement's origin along its X, Y
    // and Z axes; a negative length runs from the other corner.
    long CreateBox(double lengthX, double lengthY, double lengthZ, GkAxis2Placement const& placement);

    // Profile curves (handed to the B-rep) swept by distance x direction:
    // planar faces of them give a solid (solid switch set, one repetition
    // only), otherwise the side faces alone. This sweep and the two below,
    // failing once the B-rep took the curves, set the caller's entries for
    // them to null; refused before, they leave the curves the caller's.
    long CreateLinearSweep(GkTA<GkCurve*>& curves, GkVector3d const& direction, double distance,
                           unsigned long repetitions, int solid);
    // Faces of the builder's B-rep swept the same way.
    long CreateLinearSweep(GkTA<GkFace*>& faces, GkVector3d const& direction, double distance,
                           unsigned long repetitions, int solid);
    // Profile curves turned about the axis by the angle (degrees) per step;
    // an axis through the first profile face is refused (1025, face deleted).
    long CreateRotationalSweep(GkTA<GkCurve*>& curves, GkVector3d const& axisPoint, GkVector3d const& axisDirection,
                               double angle, unsigned long repetitions, int solid);
    // Profile curves (handed over) extruded by distance along the direction,
    // the far end offset by the draft angle (degrees): inward for a positive
    // angle. The int has no effect.
    long CreateDraftSweep(GkTA<GkCurve*>& curves, GkVector3d const& direction, double distance, double angle, int);
    // Swung surfaces of every B-spline trajectory with every B-spline profile;
    // the curves are only read.
    long CreateSwungPrimitive(GkTA<GkCurve*>& trajectories, GkTA<GkCurve*>& profiles, double scale,
                              double tolerance);

    // Solids of revolution about the placement's Z axis, from the start to
    // the end angle (degrees, measured from its X axis): closed for a full
    // turn, with two planar end faces otherwise.
    long CreateSphere(double radius, double startAngle, double endAngle, GkAxis2Placement const& placement);
    // The base radius lies in the plane through the origin, the top radius at
    // the height along Z; a radius of 0 ends the cone in a point.
    long CreateCone(double height, double baseRadius, double topRadius, double startAngle, double endAngle,
                    GkAxis2Placement const& placement);
    long CreateTorus(double majorRadius, double minorRadius, double startAngle, double endAngle,
                     GkAxis2Placement const& placement);

    // A skin through planar sections: sizes[i] curves of the list make
    // section i (the curves are handed over). With the cap switch the ends
    // are filled; the start and end lists stay empty.
    long CreateSkinPrimitive(GkTA<unsigned long>& sizes, GkTA<GkCurve*>& curves, double tolerance,
                             unsigned long degree, int cap, GkTA<GkFace*>& startFaces, GkTA<GkFace*>& sideFaces,
                             GkTA<GkFace*>& endFaces);
    // Skins through the loops of the faces, loop by loop, or through the
    // curves (the caller's) when there are no faces.
    long CreateSkinFromFaces(GkTA<GkFace*>& faces, GkTA<GkBSplineCurve*>& curves, double tolerance,
                             unsigned long degree, GkTA<GkFace*>& sideFaces);
    // Planar profiles swept along the rail, scaled by the distance between
    // the guides when both are given (either may be null). The caller keeps
    // the rail and the guides.
    long CreateCurveSweep(GkTA<GkCurve*>& curves, GkBSplineCurve* rail, GkBSplineCurve* firstGuide,
                          GkBSplineCurve* secondGuide, double tolerance, int cap, int translational, int frame,
                          int turn, GkTA<GkFace*>& startFaces, GkTA<GkFace*>& sideFaces, GkTA<GkFace*>& endFaces);
    long CreateCurveSweepFromFaces(GkTA<GkFace*>& faces, GkTA<GkEdge*>& edges, GkBSplineCurve* rail,
                                   GkBSplineCurve* firstGuide, GkBSplineCurve* secondGuide, double tolerance,
                                   int translational, int frame, int turn, GkTA<GkFace*>& sideFaces);
    // A pipe of the radius around the rail, or through the guide when one is
    // given; the caller keeps both. Caps are listed only when the call made
    // them. The int has no effect.
    long CreatePipeSweep(double radius, GkBSplineCurve* rail, GkBSplineCurve* guide, int normalPlane,
                         double tolerance, int cap, int, GkTA<GkFace*>& startFaces, GkTA<GkFace*>& sideFaces,
                         GkTA<GkFace*>& endFaces);

    // Two planar sheets on one plane (the caller's word) combined face by
    // face. On success the first sheet, changed in place, is the result and
    // the second is deleted; on failure neither is deleted and the result is
    // not set.
    static long Boolean2D(GkBrep* first, GkBrep* second, Gk2DBooleanOperationType operation, GkBrep*& result);

    // Offsets a planar profile of curves by the distance into a planar B-rep
    // (result, the caller's); the gap closes small openings of the profile.
    static long OffsetProfile(GkContext const& context, GkTA<GkCurve*> const& curves, double gap, double distance,
                              unsigned long option, int flag, int side, GkBrep*& result, GkVector3d const& normal);

    GkRegion* GetRegion() const { return m_pRegion; }
    long GetTag() const { return m_lTag; }

private:
    // A full turn about the axis of one closed profile loop that bounds a
    // planar face by construction: the curves (handed over), as their face
    // would chain them, and the order in which that face would list its
    // edges. The face itself would only be made to be deleted, so the edges
    // are made as wire edges at once. done: 0 when the loop is not plainly
    // well formed at the B-rep's tolerance, or the axis might cross it;
    // nothing was made or taken then. fromLines: the loop is the caller's
    // convex polygon of lines, whose face's making and deleting move the
    // context's mark counters on as the direct way must too.
    long RevolveLoopFullTurn(GkTA<GkCurve*>& curves, unsigned long const* faceOrder, GkVector3d const& axisPoint,
                             GkVector3d const& axisDirection, double angle, int& done, int fromLines = 0);

    GkRegion* m_pRegion;
    long m_lTag;
};

#endif
