// Booleans over many B-reps: expression trees, slicing with sheets, volume
// decomposition, breaking into material regions and cutting two lists.

#include "GkMerge.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkRegion.h"
#include "gkos_error.h"

#include <cmath>

// Runs many two-operand booleans over lists of B-reps and tracks who owns each operand on the way.
// The runs go through my_boolean, and after a success the callers here go on with the result
// alone, so a B-rep that is needed again is passed as a copy. BrepCutter takes the widest path: it
// subtracts the second list from the first, has VolumeDecompose turn the second list into volumes
// that do not overlap, and passes the pieces through BreakVolumes. A status of 1000 means success,
// and a result without faces counts as nothing left.
#define GKMG_REPORT(code) gkos_ErrorMessage((long)(code), "GkMerge", __LINE__, (unsigned short const*)0)

namespace {

// Every engine made here: 20 degrees and the larger operand tolerance.
const double kAngleTolerance = 0.3490658503988659;

// One boolean of two B-reps in A's context; B is consumed by the run.
long my_boolean(GkBrep* a, GkBrep* b, GkBooleanOperationType op, GkBrep*& result)
{
    // Cleared before the operands are tested, so a call refused with 1001 hands back null and not
    // a stale pointer.
    result = nullptr;
    if (a == nullptr || b == nullptr) {
        GKMG_REPORT(1001);
        return 1001;
    }
    GkMerge engine(*a->GetContext(), a, b, std::fmax(a->GetTolerance(), b->GetTolerance()), kAngleTolerance);
    return engine.ManifoldBoolean(op, result);
}

// A successful boolean can still hand back a B-rep object that is empty; the face count is how the
// callers tell that nothing is left.
bool my_has_faces(const GkBrep* brep)
{
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    return faces.GetSize() > 0;
}

// A cheap test that spares a boolean between operands that lie apart. When either box cannot be
// calculated the answer is true, so the pair goes to the full boolean and no overlap is missed.
bool my_boxes_meet(const GkBrep* a, const GkBrep* b)
{
    GkExtent3d boxA, boxB;
    if (a->CalculateBoundingBox(boxA, 0) != 1000 || b->CalculateBoundingBox(boxB, 0) != 1000)
        return true;
    return !boxA.AreDisjoint(boxB);
}

GkBrep* my_copy(const GkContext& context, const GkBrep* brep) { return new (context) GkBrep(*brep); }

// Keeps a result with faces in the list, deletes an empty one.
void my_keep_if_solid(GkBrep* brep, GkTA<GkBrep*>& list)
{
    if (brep == nullptr)
        return;
    if (my_has_faces(brep))
        list.Add(brep);
    else
        delete brep;
}

// Subtracts a copy of every B-rep of the list whose box meets what is left;
// rest becomes none when nothing is left.
long my_subtract_each(const GkContext& context, GkBrep*& rest, const GkTA<GkBrep*>& list)
{
    // The loop also ends once rest is null, since nothing remains to subtract from. The entries of
    // the list stay with the caller, because each run gets a copy.
    for (unsigned long j = 0; j < list.GetSize() && rest != nullptr; ++j) {
        if (list[j] == nullptr || !my_boxes_meet(rest, list[j]))
            continue;
        GkBrep* result = nullptr;
        long status = my_boolean(rest, my_copy(context, list[j]), GK_BOOLEAN_SUBTRACTION, result);
        if (status != 1000) {
            GKMG_REPORT(status);
            return status;
        }
        // The old rest is overwritten without a delete: it went into the successful run as the
        // first operand. Deleting it here as well would free it twice.
        rest = result;
        if (rest != nullptr && !my_has_faces(rest)) {
            delete rest;
            rest = nullptr;
        }
    }
    return 1000;
}

} // namespace

// Evaluates a postfix expression on a stack. A code of zero or more pushes that B-rep; -1 to -4
// combine the two topmost entries with operation -code - 1, that is 0 to 3. With codes 0, 1, -1,
// 2, -3, operation 0 joins B-reps 0 and 1, then operation 2 joins that result and B-rep 2.
long GkMerge::BooleanTrees(GkTA<GkBrep*>& breps, GkTA<long>& codes)
{
    if (breps.GetSize() == 0) {
        GKMG_REPORT(1001);
        return 1001;
    }
    GkTA<GkBrep*> stack(*breps.GetContext());
    long status = 1000;
    for (unsigned long i = 0; i < codes.GetSize() && status == 1000; ++i) {
        const long code = codes[i];
        if (code >= 0) {
            if ((unsigned long)code >= breps.GetSize() || breps[code] == nullptr) {
                status = 1001;
                break;
            }
            stack.Add(breps[code]);
            // The slot is emptied because the stack holds the B-rep now. An index can therefore be
            // used once per expression; a second use finds null and ends with 1001.
            breps[code] = nullptr;
            continue;
        }
        if (code < -4 || stack.GetSize() < 2) {
            status = 1001;
            break;
        }
        // The later push comes off first and is the second operand. The order matters for a
        // subtraction: pushing 0 and then 1 gives B-rep 0 minus B-rep 1.
        GkBrep* b = stack.GetLast();
        stack.RemoveLast();
        GkBrep* a = stack.GetLast();
        stack.RemoveLast();
        GkBrep* result = nullptr;
        status = my_boolean(a, b, -code - 1, result);
        if (status != 1000) {
            // A failed run leaves both operands to the caller.
            stack.Add(a);
            stack.Add(b);
            break;
        }
        stack.Add(result);
    }
    // Runs after success and failure alike. The list ends up with the stack entries first and then
    // the B-reps no code used, so the caller still holds what was not consumed.
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        if (breps[i] != nullptr)
            stack.Add(breps[i]);
    breps.ReSet();
    breps.Append(stack);
    if (status != 1000)
        GKMG_REPORT(status);
    return status;
}

// Cuts every solid with every tool in turn: the pieces left by one tool are the input of the next.
// Both input lists are taken over. Without solids there is nothing to cut, and the tools
// themselves become the results.
long GkMerge::BrepSlicer(const GkContext& context, GkTA<GkBrep*>& solids, GkTA<GkBrep*>& tools,
                         GkTA<GkBrep*>& results)
{
    results.ReSet();
    if (solids.GetSize() == 0) {
        results.Append(tools);
        tools.ReSet();
        return 1000;
    }
    GkObjsDelete<GkBrep*> dropTools(&tools);
    for (unsigned long t = 0; t < tools.GetSize(); ++t) {
        GkTA<GkRegion*> regions(context);
        tools[t]->GetRegions(regions);
        // With all its regions void a tool bounds no material and acts as a sheet. Subtracting it
        // then splits a solid along its faces instead of removing the volume inside.
        for (unsigned long r = 0; r < regions.GetSize(); ++r)
            regions[r]->SetIsVoid(1);
    }
    GkTA<GkBrep*> working(context);
    working.Append(solids);
    solids.ReSet();
    for (unsigned long t = 0; t < tools.GetSize(); ++t) {
        GkTA<GkBrep*> next(context);
        for (unsigned long i = 0; i < working.GetSize(); ++i) {
            // A piece whose box misses the tool moves on as it is, with neither a copy nor a
            // boolean.
            if (!my_boxes_meet(working[i], tools[t])) {
                next.Add(working[i]);
                continue;
            }
            GkBrep* result = nullptr;
            long status = my_boolean(working[i], my_copy(context, tools[t]), GK_BOOLEAN_SUBTRACTION, result);
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
            my_keep_if_solid(result, next);
        }
        working.ReSet();
        working.Append(next);
    }
    results.Append(working);
    return 1000;
}

// Keeps the working pieces free of mutual overlap while solids are added one by one. Two
// overlapping solids A and B give three volumes: A minus B, A with B in common, and B minus A. On
// success each solid is either in volumes or deleted, but the list solids still holds the old
// pointers, so the caller must reset it, as BrepCutter does.
long GkMerge::VolumeDecompose(const GkContext& context, GkTA<GkBrep*>& solids, GkTA<GkBrep*>& volumes)
{
    if (solids.GetSize() == 0)
        return 1000;
    GkTA<GkBrep*> working(context);
    working.Add(solids[0]);
    for (unsigned long s = 1; s < solids.GetSize(); ++s) {
        GkBrep* solid = solids[s];
        GkTA<GkBrep*> next(context);
        GkTA<GkBrep*> used(context);
        unsigned long p = 0;
        for (; p < working.GetSize() && solid != nullptr; ++p) {
            GkBrep* piece = working[p];
            if (!my_boxes_meet(piece, solid)) {
                next.Add(piece);
                continue;
            }
            GkBrep* result = nullptr;
            // Both operands are copies because piece and solid are needed twice more: for the
            // intersection below and for taking the piece out of the solid.
            long status = my_boolean(my_copy(context, piece), my_copy(context, solid), GK_BOOLEAN_SUBTRACTION, result);
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
            my_keep_if_solid(result, next);
            status = my_boolean(my_copy(context, piece), my_copy(context, solid), GK_BOOLEAN_INTERSECTION, result);
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
            used.Add(piece);
            if (result == nullptr || !my_has_faces(result)) {
                delete result;
                continue;
            }
            next.Add(result);
            GkBrep* rest = nullptr;
            // Only the part of the solid outside this piece goes on to the next ones. Without this
            // step the shared part would come up again and the volumes would overlap.
            status = my_boolean(solid, my_copy(context, piece), GK_BOOLEAN_SUBTRACTION, rest);
            if (status != 1000) {
                GKMG_REPORT(status);
                return status;
            }
            solid = rest;
            if (solid != nullptr && !my_has_faces(solid)) {
                delete solid;
                solid = nullptr;
            }
        }
        // Reached with p short of the end when the solid was used up early; the pieces not yet
        // visited carry over unchanged.
        for (; p < working.GetSize(); ++p)
            next.Add(working[p]);
        if (solid != nullptr)
            next.Add(solid);
        for (unsigned long u = 0; u < used.GetSize(); ++u)
            delete used[u];
        working.ReSet();
        working.Append(next);
    }
    volumes.Append(working);
    return 1000;
}

// Takes over brep: it is either passed on in pieces or deleted after its material regions have
// been copied out. A null brep adds nothing and is no error.
long GkMerge::BreakVolumes(GkBrep* brep, GkTA<GkBrep*>& pieces)
{
    if (brep == nullptr)
        return 1000;
    const GkContext& context = *brep->GetContext();
    GkTA<GkRegion*> regions(context);
    brep->GetRegions(regions);
    unsigned long material = 0;
    for (unsigned long r = 0; r < regions.GetSize(); ++r)
        material += !regions[r]->IsVoid();
    // With at most one material region there is nothing to break, and the B-rep itself is handed
    // on. One void region and two material ones make three, which gives two pieces.
    if (regions.GetSize() <= 2 || material <= 1) {
        pieces.Add(brep);
        return 1000;
    }
    for (unsigned long r = 0; r < regions.GetSize(); ++r) {
        if (regions[r]->IsVoid())
            continue;
        GkBrep* piece = new (context) GkBrep;
        piece->SetTolerance(brep->GetTolerance());
        GkTA<GkFace*> faces(context);
        regions[r]->GetFaces(faces);
        brep->CopyFaces(faces, piece);
        // The piece was built from bare copied faces, so its infinite region has to be found
        // before the piece is used as a solid.
        piece->FindAndSetInfiniteRegion(nullptr);
        pieces.Add(piece);
    }
    delete brep;
    return 1000;
}

// The three flags choose the outputs: primaries minus others, the parts in common, and others
// minus primaries. If there are no primaries or no flag is set, the others pass unchanged to
// otherPieces and the primaries stay with the caller.
long GkMerge::BrepCutter(const GkContext& context, int primaryCut, int common, int otherCut,
                         GkTA<GkBrep*>& primaries, GkTA<GkBrep*>& others, GkTA<GkBrep*>& primaryPieces,
                         GkTA<GkBrep*>& commonPieces, GkTA<GkBrep*>& otherPieces)
{
    primaryPieces.ReSet();
    commonPieces.ReSet();
    otherPieces.ReSet();
    if (primaries.GetSize() == 0 || (!primaryCut && !common && !otherCut)) {
        otherPieces.Append(others);
        others.ReSet();
        return 1000;
    }
    GkObjsDelete<GkBrep*> dropOthers(&others);
    if (primaryCut) {
        for (unsigned long i = 0; i < primaries.GetSize(); ++i) {
            // A primary is copied only if a later stage still needs it. Otherwise it is used up
            // directly, and its slot is set to null so the list no longer refers to it.
            GkBrep* rest = (common || otherCut) ? my_copy(context, primaries[i]) : primaries[i];
            if (!(common || otherCut))
                primaries[i] = nullptr;
            long status = my_subtract_each(context, rest, others);
            if (status != 1000)
                return status;
            if (rest != nullptr)
                BreakVolumes(rest, primaryPieces);
        }
    }
    if (!common && !otherCut) {
        primaries.ReSet();
        return 1000;
    }
    GkObjsDelete<GkBrep*> dropPrimaries(&primaries);
    GkTA<GkBrep*> volumes(context);
    long status = VolumeDecompose(context, others, volumes);
    // The old pointers must leave the list before the volumes go in, since VolumeDecompose has
    // moved or deleted those B-reps.
    others.ReSet();
    others.Append(volumes);
    if (status != 1000) {
        GKMG_REPORT(status);
        return status;
    }
    // The volumes do not overlap, so a place covered by two of the others is handled once and does
    // not show up twice for the same primary.
    for (unsigned long v = 0; v < others.GetSize(); ++v) {
        if (otherCut) {
            GkBrep* rest = my_copy(context, others[v]);
            status = my_subtract_each(context, rest, primaries);
            if (status != 1000)
                return status;
            if (rest != nullptr)
                BreakVolumes(rest, otherPieces);
        }
        if (common) {
            for (unsigned long i = 0; i < primaries.GetSize(); ++i) {
                if (primaries[i] == nullptr || !my_boxes_meet(others[v], primaries[i]))
                    continue;
                GkBrep* result = nullptr;
                status = my_boolean(my_copy(context, primaries[i]), my_copy(context, others[v]),
                                    GK_BOOLEAN_INTERSECTION, result);
                if (status != 1000) {
                    GKMG_REPORT(status);
                    return status;
                }
                if (result != nullptr && my_has_faces(result))
                    BreakVolumes(result, commonPieces);
                else
                    delete result;
            }
        }
    }
    return 1000;
}
