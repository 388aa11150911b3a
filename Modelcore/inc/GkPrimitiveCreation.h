#ifndef GKPRIMITIVECREATION_H
#define GKPRIMITIVECREATION_H

// Primitive creation, as far as the B-rep operations call it: the offset of
// a planar profile of curves. Not built yet: it answers 1001.

class GkBrep;
class GkContext;
class GkCurve;
class GkVector3d;
template <class T> class GkTA;

class GkPrimitiveCreation {
public:
    // Offsets a planar profile of curves by the distance into a planar B-rep
    // (result, the caller's); the gap closes small openings of the profile.
    static long OffsetProfile(GkContext const& context, GkTA<GkCurve*> const& curves, double gap, double distance,
                              unsigned long option, int flag, int side, GkBrep*& result, GkVector3d const& normal);
};

#endif
