/*
 * Answers questions about a region by walking the shells it owns: which faces bound it, and what
 * area, volume and moments it has. Both walks must cope with a face that can be reached from its
 * two sides; the face list uses the second mark for this, the property sum compares faceuses.
 * Results come back through reference arguments, and the property methods return a status, 1000
 * meaning success.
 */
#include "GkRegion.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFaceuse.h"
#include "gkos_error.h"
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

// The casts are unchecked, so a region may only ever be owned by a brep; the owner must be set
// before this is called.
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
    // A fresh mark has to come before the loop, or faces marked by an earlier walk would be left
    // out of the list.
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
    gkos_ErrorMessage(1001L, "GkRegion", __LINE__, (char const*)0);
    return 1001;
}

// The caller sizes moments beforehand, and that size limits how many are summed. Area, volume and
// moments are totals only when 1000 is returned, since a failing face ends the loop with the
// earlier faces already added.
long GkRegion::ComputePreciseProperties(double accuracy, const GkVector3d& point, double areaScale, double& area,
                                        double& volume, GkTA<GkVector3d>& moments) const
{
    area = 0.0;
    volume = 0.0;
    for (unsigned long i = 0; i < moments.GetSize(); i++)
        moments[i].Set(0.0, 0.0, 0.0);
    const GkContext* const context = GetContext();
    if (!context) {
        gkos_ErrorMessage(1006L, "GkRegion", __LINE__, (char const*)0);
        return 1006;
    }

    // A scale below 1e-12, zero and negatives included, counts as not given and is derived from
    // the brep's bounding box: a largest dimension of 20 gives 20 * 20 / 10 = 40.
    if (areaScale < 1e-12) {
        GkBrep* const brep = GetBrep();
        GkExtent3d box;
        long const status = brep ? brep->CalculateBoundingBox(box, 0) : 1006;
        if (status != 1000) {
            gkos_ErrorMessage(status, "GkRegion", __LINE__, (char const*)0);
            return status;
        }
        GkVector3d const size = box.GetMax() - box.GetMin();
        double const m = size.GetMaxDimension();
        areaScale = m * m / 10.0;
    }

    GkTA<GkShell*> shells(*context);
    GetShells(shells);
    GkTA<GkVector3d> scratch(*context);
    for (unsigned long s = 0; s < shells.GetSize(); s++) {
        GkTA<GkFaceuse*> faceuses(*context);
        shells[s]->GetFaceuses(faceuses);
        for (unsigned long f = 0; f < faceuses.GetSize(); f++) {
            GkFaceuse* const faceuse = faceuses[f];
            GkFace* const face = faceuse->GetFace();
            if (!face)
                continue;
            GkFaceuse* const other = faceuse->GetOtherFaceuse();
            // A face dividing this region from another is measured from this region's side, even
            // when that is not the upward one.
            GkShell* const otherShell = other ? other->GetShell() : nullptr;
            if (otherShell && otherShell->GetRegion() == this && face->GetUpwardFaceuse() != faceuse)
                continue; // both sides inside: measured once, from the upward side
            double a = 0.0, v = 0.0;
            long const status = face->ComputePreciseProperties(faceuse->GetOrientation(), accuracy, point,
                                                               areaScale, 0.0, a, v, scratch);
            if (status != 1000) {
                gkos_ErrorMessage(status, "GkRegion", __LINE__, (char const*)0);
                return status;
            }
            area += a;
            volume += v;
            // The shorter array sets the limit, so neither is read past its end.
            for (unsigned long i = 0; i < moments.GetSize() && i < scratch.GetSize(); i++)
                moments[i] = moments[i] + scratch[i];
        }
    }
    return 1000;
}
