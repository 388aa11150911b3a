#ifndef GKBREPEDITINTERNAL_H
#define GKBREPEDITINTERNAL_H

// Shared by the B-rep editing sources (transforms, trimming, face editing,
// lamina mating, orientation, builders): the family's failure report and the
// walks over a B-rep's geometry that several of them need.

#include "GkCurve.h"
#include "GkTArray.h"
#include "gkos_error.h"

class GkBrep;
class GkFace;
class GkLoop;
class GkObject;
template <class T> class GkTA;

// Reports of these sources name the family, not the file.
inline long my_edit_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_EDIT_FAIL(status) return my_edit_report((status), __LINE__)

// A list of curves the operation owns: whatever is still in it is deleted on
// every way out.
struct GkEditOwnedCurves {
    explicit GkEditOwnedCurves(GkContext const& context) : curves(context) {}
    ~GkEditOwnedCurves() { Clear(); }
    GkEditOwnedCurves(GkEditOwnedCurves const&) = delete;
    GkEditOwnedCurves& operator=(GkEditOwnedCurves const&) = delete;
    void Clear()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
    }
    GkTA<GkCurve*> curves;
};

// Every edge (or every face) that shares the owner's curve (surface): the
// members of a composite, or the owner itself.
void my_owner_edges(GkObject* owner, GkTA<class GkEdge*>& edges);
void my_owner_faces(GkObject* owner, GkTA<GkFace*>& faces);

// Appends the faces at even depth of a depth-first walk from the loop's face
// across manifold edges; the caller starts a new mark generation first.
long my_mark_faces_to_delete(GkTA<GkFace*>& faces, GkLoop* loop, unsigned long depth);

// CreatePlanarFacesWith3DCurves in the B-rep's infinite region, for a work
// B-rep whose faces are only read: the rings outside the faces are left in
// it.
long gkbrep_PlanarFacesKeepingOutside(GkBrep& brep, GkTA<GkCurve*> const& curves, GkTA<GkFace*>& faces);

#endif
