// An attribute that makes the heap give out after the chosen face copy, for
// the tests that stop an engine among the copies it makes of its operands.
#ifndef GK_TEST_ARMING_ATTRIBUTE_H
#define GK_TEST_ARMING_ATTRIBUTE_H

#include "support/GkSolidFixtures.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkTArray.h"
#include "gkos_memory.h"

namespace gktest {

// Shared by the faces that carry it (and, when `carried`, by their copies);
// counts the copies it is told of and makes the heap refuse the next
// allocation after the chosen one.
class ArmingAttribute : public GkAttribute {
public:
    ArmingAttribute(unsigned long id, bool carried) : GkAttribute(id, GK_ATTR_SHARE_KEEP), m_carried(carried) {}
    void Copy(GkAObject const* source, GkAObject* copy) override
    {
        if (m_carried)
            GkAttribute::Copy(source, copy);
        if (++copies == armAt)
            gkos_SetAllocationFailures(1);
    }
    int copies = 0;
    int armAt = 0;

private:
    bool m_carried;
};

inline void CarryOnFaces(GkBrep* brep, ArmingAttribute* attribute)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->AddAttribute(attribute);
}

// Two boxes of side 2 overlapping in a unit cube, every face carrying the
// attribute, armed at the given copy.
inline void ArmedOverlappingBoxes(GkContext const& ctx, ArmingAttribute* attribute, int armAt, GkBrep*& a,
                                  GkBrep*& b)
{
    a = box(ctx, GkVector3d(0, 0, 0), 2);
    b = box(ctx, GkVector3d(1, 1, 1), 2);
    CarryOnFaces(a, attribute);
    CarryOnFaces(b, attribute);
    attribute->armAt = armAt;
}

} // namespace gktest

#endif
