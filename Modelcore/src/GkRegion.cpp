#include "GkRegion.h"

#include "GkBrep.h"
#include "GkFace.h"
#include "GkShell.h"
#include "GkTArray.h"
#include "GkVector3d.h"

GkRegion::GkRegion() : m_bVoid(0) {}

GkRegion::~GkRegion() {}

long GkRegion::GetType() const
{
    return GK_TYPE_REGION;
}

int GkRegion::IsKindOf(long id) const
{
    return id == GK_TYPE_REGION || GkOwningTopology::IsKindOf(id);
}

void GkRegion::Dump() const
{
    gkos_WriteBuffer("GkRegion object\n");
}

GkBrep* GkRegion::GetBrep() const
{
    GK_ASSERT(m_pOwner);
    return static_cast<GkBrep*>(static_cast<GkTopology*>(m_pOwner));
}

long GkRegion::GetShells(GkTA<GkShell*>& shells) const
{
    return GetAllAs<GkShell>(shells);
}

void GkRegion::GetFaces(GkTA<GkFace*>& faces) const
{
    faces.ReSet();
    NewMark2();
    GkShell* shellBuffer[16];
    GkTA<GkShell*> shells(16, shellBuffer, 0);
    GetShells(shells);
    GkFace* faceBuffer[64];
    GkTA<GkFace*> shellFaces(64, faceBuffer, 0);
    // Each shell's walk starts the first mark anew, so the region keeps its
    // own record in the second.
    for (unsigned long i = 0; i < shells.GetSize(); ++i) {
        shells[i]->GetFaces(shellFaces);
        for (unsigned long j = 0; j < shellFaces.GetSize(); ++j) {
            GkFace* face = shellFaces[j];
            if (face->IsMarked2())
                continue;
            face->Mark2();
            faces.Add(face);
        }
    }
}

void GkRegion::Draw() const {}

long GkRegion::ComputeProperties(const GkVector3d&, double&, double&, GkVector3d&, GkVector3d*) const
{
    GK_REPORT(1001);
    return 1001;
}

long GkRegion::ComputePreciseProperties(double, const GkVector3d&, double, double&, double&,
                                        GkTA<GkVector3d>&) const
{
    GK_REPORT(1001);
    return 1001;
}
