#ifndef GKPRIMITIVECREATION_H
#define GKPRIMITIVECREATION_H

// The primitive builder: bound to one region of a B-rep and a tag base, it
// adds solids and sheets to the region's B-rep, made by topology sweeps of
// simple profiles; the planar primitives make B-reps of their own. Angles are
// in degrees. The builder owns nothing.

class GkAxis2Placement;
class GkBrep;
class GkFace;
class GkContext;
class GkCurve;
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
    // only), otherwise the side faces alone.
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
    GkRegion* m_pRegion;
    long m_lTag;
};

#endif
