// Closed polygon models cut against each other by the manifold boolean and
// handed back as separate models: slicing pieces by tools, cutting objects
// into their outside, inside and common parts, decomposing overlapping
// solids into cells, and one model per shell.

#include "GkPoly.h"

#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkPolyMerge.h"
#include "gkos_error.h"

#include <algorithm>

// Pieces, tools and solids are cut with booleans that all run through one helper, which consumes
// both operands and returns the first one changed, or null when nothing remains. Models still
// needed afterwards are copied before the boolean. Lists of pointers carry the models from one
// step to the next, and a pair whose bounding boxes miss each other skips the boolean. Status 1000
// is success; any other code is reported and returned once the working models are deleted. Cutting
// turns its tools into cells that do not overlap before it builds common or tool parts.
#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", __LINE__, (unsigned short const*)0)

namespace {

const double my_boolean_angle = 0.3490658503988659; // 20 degrees

// The caller owns the copy. A null copy passed on to my_boolean comes back as status 1006.
GkPolyBrep* my_copy(const GkContext& context, const GkPolyBrep* brep)
{
    return new (context) GkPolyBrep(*brep);
}

GkExtent3d my_box(const GkPolyBrep* brep)
{
    GkExtent3d box;
    brep->CalculateBoundingBox(box);
    return box;
}

bool my_has_faces(const GkPolyBrep* brep)
{
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    faces.SetContext(brep->GetContext());
    brep->GetPolyFaces(faces);
    return faces.GetSize() != 0;
}

// One boolean of the cutting operations; it owns both operands. The result
// is the first operand changed in place, or null when nothing is left.
long my_boolean(const GkContext& context, GkPolyBrep* first, GkPolyBrep* second, GkPolyBooleanOperationType op,
                int cleanup, int removeCoPlanarEdges, GkPolyBrep*& out)
{
    // Callers may pass one variable as both first and out, as PolygonalCutter does with w. That
    // works because first is taken by value before out is cleared here, and it means that w is
    // null, not dangling, after a failure.
    out = nullptr;
    if (!first || !second) {
        delete first;
        delete second;
        GK_POLY_REPORT(1006);
        return 1006;
    }
    // The coarser model sets the tolerance: operands at 0.001 and 0.01 are merged at 0.01.
    const double tolerance = std::max(first->GetTolerance(), second->GetTolerance());
    long status = 1000;
    GkPolyBrep* result = nullptr;
    {
        // The merge has a block of its own so that it is destroyed before the operands it was
        // given can be deleted below.
        GkPolyMerge merge(context, first, second, tolerance, my_boolean_angle);
        if (cleanup) {
            merge.SetRemoveOnlyInvisibleEdges(1);
            status = merge.CleanupCoPlanarFaces();
        }
        // If the cleanup failed, the boolean is not started and both operands are still here for
        // the error path to delete.
        if (status == 1000) {
            merge.SetRemoveCoPlanarEdges(removeCoPlanarEdges);
            // A failed boolean leaves the second operand here.
            status = merge.ManifoldBoolean(op, result);
        }
    }
    if (status != 1000) {
        delete first;
        delete second;
        GK_POLY_REPORT(status);
        return status;
    }
    // A boolean can succeed and leave a model without faces. It is deleted here, so callers test
    // for null and never receive an empty model.
    if (!my_has_faces(result)) {
        delete result;
        return 1000;
    }
    out = result;
    return 1000;
}

bool my_contains(const GkTA<GkPolyBrep*>& list, const GkPolyBrep* brep)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == brep)
            return true;
    return false;
}

// Deletes every model of the lists once, however many of them name it.
void my_delete_all(GkTA<GkPolyBrep*>* lists[], int count)
{
    // Models already deleted are remembered by address and never read again. The check is needed
    // because a model can stand in two lists at once: a piece that missed the current tool is in
    // both current and next when a later piece fails.
    GkTA<GkPolyBrep*> seen(0, nullptr, 0);
    for (int k = 0; k < count; ++k) {
        seen.SetContext(lists[k]->GetContext());
        for (unsigned long i = 0; i < lists[k]->GetSize(); ++i) {
            GkPolyBrep* b = (*lists[k])[i];
            if (b && !my_contains(seen, b)) {
                seen.Add(b);
                delete b;
            }
        }
        lists[k]->ReSet();
    }
}

// Appends to the target and empties the source, so the pointers, and with them the ownership, are
// in one list afterwards. The models themselves are not copied.
void my_move_all(GkTA<GkPolyBrep*>& from, GkTA<GkPolyBrep*>& to)
{
    for (unsigned long i = 0; i < from.GetSize(); ++i)
        to.Add(from[i]);
    from.ReSet();
}

} // namespace

// Cuts the pieces by one tool after another, each tool working on what the previous one left. With
// common and outside parts wanted, a piece spanning 0 to 4 and tools 1 to 2 and 3 to 5 give 1 to
// 2, 3 to 4, and one model holding 0 to 1 and 2 to 3. Past the first check the function owns
// pieces and tools, on failure too. The pieces list is not emptied, so its pointers must not be
// used afterwards.
long GkPolyBrep::PolygonalSlicer(const GkContext& context, int outsideParts, int commonParts, int toolParts,
                                 GkTA<GkPolyBrep*>& pieces, GkTA<GkPolyBrep*>& tools, int cleanupCoPlanarFaces,
                                 int removeCoPlanarEdges, GkTA<GkPolyBrep*>& result)
{
    result.ReSet();
    // With nothing to cut or no part wanted, the tools are handed back as the result and the
    // pieces stay with the caller.
    if (!pieces.GetSize() || (!outsideParts && !commonParts && !toolParts)) {
        my_move_all(tools, result);
        return 1000;
    }
    GkTA<GkPolyBrep*> current(0, nullptr, 0), next(0, nullptr, 0), met(0, nullptr, 0);
    current.SetContext(&context);
    next.SetContext(&context);
    met.SetContext(&context);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        current.Add(pieces[i]);
    for (unsigned long t = 0; t < tools.GetSize(); ++t) {
        GkPolyBrep* tool = tools[t];
        const GkExtent3d toolBox = my_box(tool);
        next.ReSet();
        met.ReSet();
        for (unsigned long i = 0; i < current.GetSize(); ++i) {
            GkPolyBrep* r = current[i];
            // A piece whose box misses the tool goes on untouched, whichever parts were asked for.
            if (my_box(r).AreDisjoint(toolBox)) {
                next.Add(r);
                continue;
            }
            // The piece stays alive until the tool is finished, because both passes copy it and
            // because current still lists it for the failure path.
            met.Add(r);
            // Pass 0 takes the common part with operation 1, pass 1 the outside part with
            // operation 2.
            for (int pass = 0; pass < 2; ++pass) {
                if (!(pass == 0 ? commonParts : outsideParts))
                    continue;
                GkPolyBrep* part = nullptr;
                long status = my_boolean(context, my_copy(context, r), my_copy(context, tool), pass == 0 ? 1 : 2,
                                         cleanupCoPlanarFaces, removeCoPlanarEdges, part);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    GkTA<GkPolyBrep*>* all[] = {&current, &next, &tools};
                    my_delete_all(all, 3);
                    return status;
                }
                if (part)
                    next.Add(part);
            }
        }
        for (unsigned long i = 0; i < met.GetSize(); ++i)
            delete met[i];
        // The list must be emptied before it is refilled: it still names the pieces just deleted.
        current.ReSet();
        my_move_all(next, current);
    }
    for (unsigned long t = 0; t < tools.GetSize(); ++t)
        delete tools[t];
    tools.ReSet();
    my_move_all(current, result);
    return 1000;
}

// Adds the solids one at a time to a set of cells that do not overlap. Solids 0 to 2 and 1 to 3
// give three cells: 0 to 1 outside, 1 to 2 common, and 2 to 3 left of the second solid. The solids
// belong to this function from the call on, while their list keeps its old pointers. Cells are
// appended to what the caller's list already holds.
long GkPolyBrep::VolumeDecompose(const GkContext& context, GkTA<GkPolyBrep*>& solids, int cleanupCoPlanarFaces,
                                 int removeCoPlanarEdges, GkTA<GkPolyBrep*>& cells)
{
    if (!solids.GetSize())
        return 1000;
    GkTA<GkPolyBrep*> current(0, nullptr, 0), next(0, nullptr, 0), met(0, nullptr, 0), waiting(0, nullptr, 0);
    current.SetContext(&context);
    next.SetContext(&context);
    met.SetContext(&context);
    waiting.SetContext(&context);
    current.Add(solids[0]);
    for (unsigned long n = 1; n < solids.GetSize(); ++n)
        waiting.Add(solids[n]);
    for (unsigned long n = 1; n < solids.GetSize(); ++n) {
        GkPolyBrep* s = solids[n];
        // The solid now belongs to s alone. Its slot is cleared so that a failure does not delete
        // it through waiting as well.
        waiting[n - 1] = nullptr;
        // This box is not shrunk while s is cut down. It stays large enough, so at worst a boolean
        // is run that finds nothing in common.
        const GkExtent3d solidBox = my_box(s);
        next.ReSet();
        met.ReSet();
        long status = 1000;
        for (unsigned long i = 0; i < current.GetSize() && status == 1000; ++i) {
            GkPolyBrep* c = current[i];
            // Once s is used up, the remaining cells are carried over unchanged.
            if (!s || my_box(c).AreDisjoint(solidBox)) {
                next.Add(c);
                continue;
            }
            met.Add(c);
            GkPolyBrep* outside = nullptr;
            GkPolyBrep* common = nullptr;
            status = my_boolean(context, my_copy(context, c), my_copy(context, s), 2, cleanupCoPlanarFaces,
                                removeCoPlanarEdges, outside);
            if (status != 1000)
                break;
            if (outside)
                next.Add(outside);
            status = my_boolean(context, my_copy(context, c), my_copy(context, s), 1, cleanupCoPlanarFaces,
                                removeCoPlanarEdges, common);
            // Without a common part s need not be cut, and the outside part stands in for the old
            // cell. A failed status leaves the loop through its condition.
            if (status != 1000 || !common)
                continue;
            next.Add(common);
            GkPolyBrep* rest = nullptr;
            // What the cell covers is taken off the solid before it meets the next cell, so the
            // shared volume enters the list once. This call consumes s itself, not a copy.
            status = my_boolean(context, s, my_copy(context, c), 2, cleanupCoPlanarFaces, removeCoPlanarEdges, rest);
            s = rest; // gone on failure too
        }
        if (status != 1000) {
            GK_POLY_REPORT(status);
            delete s;
            GkTA<GkPolyBrep*>* all[] = {&current, &next, &waiting};
            my_delete_all(all, 3);
            return status;
        }
        // What is left of the solid met no existing cell and becomes a cell of its own.
        if (s)
            next.Add(s);
        for (unsigned long i = 0; i < met.GetSize(); ++i)
            delete met[i];
        current.ReSet();
        my_move_all(next, current);
    }
    my_move_all(current, cells);
    return 1000;
}

// Outside parts are objects minus the tools, tool parts are tool cells minus the objects, and
// common parts are objects intersected with tool cells. Except on the early return below, objects
// and tools are consumed. Parts finished before a failure stay in result, so the caller must deal
// with result even when the status is not 1000.
long GkPolyBrep::PolygonalCutter(const GkContext& context, int outsideParts, int commonParts, int toolParts,
                                 GkTA<GkPolyBrep*>& objects, GkTA<GkPolyBrep*>& tools, int cleanupCoPlanarFaces,
                                 int removeCoPlanarEdges, GkTA<GkPolyBrep*>& result)
{
    result.ReSet();
    if (!objects.GetSize() || (!outsideParts && !commonParts && !toolParts)) {
        my_move_all(tools, result);
        return 1000;
    }
    GkObjsDelete<GkPolyBrep*> toolGuard(&tools);
    GkObjsDelete<GkPolyBrep*> objectGuard;
    const bool keepObjects = commonParts || toolParts;
    if (outsideParts) {
        for (unsigned long i = 0; i < objects.GetSize(); ++i) {
            // The objects are needed again for common and tool parts, so a copy is cut then.
            // Otherwise the object itself is cut and handed back.
            GkPolyBrep* w = keepObjects ? my_copy(context, objects[i]) : objects[i];
            const GkExtent3d objectBox = my_box(objects[i]);
            for (unsigned long t = 0; t < tools.GetSize() && w; ++t) {
                if (my_box(tools[t]).AreDisjoint(objectBox))
                    continue;
                long status = my_boolean(context, w, my_copy(context, tools[t]), 2, cleanupCoPlanarFaces,
                                         removeCoPlanarEdges, w);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    // The objects not handed back are the operation's to delete.
                    if (keepObjects)
                        objectGuard.SetArray(&objects);
                    else
                        for (unsigned long j = i + 1; j < objects.GetSize(); ++j)
                            delete objects[j];
                    return status;
                }
            }
            if (w)
                result.Add(w);
        }
    }
    // The objects themselves were cut and now belong to result, so no guard may be set on their
    // list.
    if (!keepObjects)
        return 1000;
    GkTA<GkPolyBrep*> solids(0, nullptr, 0);
    solids.SetContext(&context);
    my_move_all(tools, solids); // the decomposition owns them now
    // The cells come back in tools, which toolGuard still watches. Using cells instead of the raw
    // tools keeps common parts from overlapping: an object from 0 to 10 with tools 2 to 5 and 4 to
    // 7 yields 2 to 4, 4 to 5 and 5 to 7.
    long status = VolumeDecompose(context, solids, cleanupCoPlanarFaces, removeCoPlanarEdges, tools);
    objectGuard.SetArray(&objects);
    if (status != 1000) {
        GK_POLY_REPORT(status);
        return status;
    }
    if (toolParts) {
        for (unsigned long k = 0; k < tools.GetSize(); ++k) {
            // The cell is copied because the common parts below still need it whole.
            GkPolyBrep* w = my_copy(context, tools[k]);
            const GkExtent3d cellBox = my_box(tools[k]);
            for (unsigned long i = 0; i < objects.GetSize() && w; ++i) {
                if (my_box(objects[i]).AreDisjoint(cellBox))
                    continue;
                status = my_boolean(context, w, my_copy(context, objects[i]), 2, cleanupCoPlanarFaces,
                                    removeCoPlanarEdges, w);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
            }
            if (w)
                result.Add(w);
        }
    }
    if (commonParts) {
        for (unsigned long k = 0; k < tools.GetSize(); ++k) {
            const GkExtent3d cellBox = my_box(tools[k]);
            for (unsigned long i = 0; i < objects.GetSize(); ++i) {
                if (my_box(objects[i]).AreDisjoint(cellBox))
                    continue;
                GkPolyBrep* part = nullptr;
                status = my_boolean(context, my_copy(context, objects[i]), my_copy(context, tools[k]), 1,
                                    cleanupCoPlanarFaces, removeCoPlanarEdges, part);
                if (status != 1000) {
                    GK_POLY_REPORT(status);
                    return status;
                }
                if (!part)
                    break;
                result.Add(part);
            }
        }
    }
    return 1000;
}

// The given model becomes the first entry and keeps its first shell; the faces of each further
// shell move into a new model with the same tolerance. The list is appended to, not cleared, and a
// model with one shell comes back alone.
void GkPolyBrep::ExtractShellsFromBrep(GkPolyBrep* brep, GkTA<GkPolyBrep*>& breps)
{
    if (!brep)
        return;
    breps.Add(brep);
    const GkContext* context = brep->GetContext();
    GkTA<GkPolyShell*> shells(0, nullptr, 0);
    GkTA<GkPolyFace*> faces(0, nullptr, 0);
    shells.SetContext(context);
    faces.SetContext(context);
    brep->GetPolyShells(shells);
    // Starts at 1 because shell 0 stays where it is.
    for (unsigned long i = 1; i < shells.GetSize(); ++i) {
        GkPolyBrep* shellBrep = new (*context) GkPolyBrep(brep->GetTolerance(), 50, 50, 30, 30, 30, 30, 30);
        if (!shellBrep)
            return;
        shells[i]->GetPolyFaces(faces);
        brep->MoveFaces(faces, shellBrep);
        breps.Add(shellBrep);
    }
}
