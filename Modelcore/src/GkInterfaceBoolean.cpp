// Booleans of the host's B-reps, meshes and boolean trees.

#include "GkInterface.h"
#include "GkInterfaceInternal.h"

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkMerge.h"
#include "GkPoly.h"
#include "GkPolyMerge.h"
#include "GkTopology.h"
#include "gkos_error.h"

#include <algorithm>
#include <vector>


namespace {

// Twenty degrees, the booleans' angle tolerance.
constexpr double kBooleanAngle = 0.3490658503988659;

// Edges of a result: bit 1 always; 2 between a target face and a tool face,
// else 4 on tool faces only, else 8 on target faces only. Their faces: bits
// 4 when from the target, 1 and 2 when from a tool.
void my_mark_by_origin(GkBrep* result)
{
    const GkContext& context = *result->GetContext();
    GkTA<GkEdge*> edges(context);
    result->GetEdges(edges);
    GkTA<GkFace*> faces(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* const edge = edges[i];
        // Wipes the low sixteen bits first, so marks left by an earlier boolean on a reused edge
        // don't mix with the new ones. An edge without faces ends up with bit 1 alone.
        edge->ClearFlag(0xffff);
        edge->SetFlag(1);
        faces.ReSet();
        edge->GetFaces(faces);
        int target = 0, tool = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            // RunBrepsBoolean passes 1 to IndexBrep for the target and i + 2 for an operand, so 1
            // means target here and larger values mean a tool.
            unsigned long const origin = faces[f]->GetUserIndex1();
            if (origin == 0)
                GK_INTERFACE_REPORT(1001);
            if (origin == 1) {
                target = 1;
                faces[f]->SetFlag(4);
            } else {
                tool = 1;
                faces[f]->SetFlag(3);
            }
        }
        // For example, an edge whose two faces have origins 1 and 2 ends with bits 1 and 2, one
        // between two faces of origin 1 with bits 1 and 8, and one between faces of origins 2 and
        // 3 with bits 1 and 4.
        if (target && tool)
            edge->SetFlag(2);
        else if (tool)
            edge->SetFlag(4);
        else if (target)
            edge->SetFlag(8);
    }
}

// The engine's pieces of operation 5 handed out: the target's when asked,
// then the tool's; the rest freed.
void my_take_pieces(GkMerge& merge, int keepTarget, int keepTool, GkTA<GkBrep*>& out)
{
    // The target's list goes first, so its pieces come before the tool's in the output.
    for (GkTA<GkBrep*>* list : {&merge.m_aPieces, &merge.m_aOtherPieces}) {
        int const keep = list == &merge.m_aPieces ? keepTarget : keepTool;
        // The index lives outside the try so the handler knows where the walk stopped: entries
        // before it are handed out or deleted, the one at it is still in the list's care.
        unsigned long k = 0;
        try {
            for (; k < list->GetSize(); ++k) {
                if (keep)
                    out.Add((*list)[k]);
                else
                    delete (*list)[k];
            }
        } catch (...) {
            // The pieces not handed out yet are nobody's once the engine goes.
            for (unsigned long r = k; r < list->GetSize(); ++r)
                delete (*list)[r];
            // Emptying the list leaves the engine no pointers to pieces that were freed or now
            // belong to the output.
            list->ReSet();
            // A failure in the first list means the second was never reached, so its pieces go
            // here too. A failure in the second finds the first already emptied.
            if (list == &merge.m_aPieces) {
                for (unsigned long r = 0; r < merge.m_aOtherPieces.GetSize(); ++r)
                    delete merge.m_aOtherPieces[r];
                merge.m_aOtherPieces.ReSet();
            }
            throw;
        }
        list->ReSet();
    }
}

// Deleting null does nothing, and EvaluateTree relies on that when a copy or a running result was
// never made.
void my_delete_sag(GkSAGObject* object)
{
    delete object;
}

// The pieces of a polygon split after the first handed of them (the
// brep's, then the other's) were handed on or deleted, freed when taking
// them ran out of memory. The lists are read again for it: where the heap
// still has no room, the rest stays behind.
void my_drop_poly_pieces(GkPolyMerge& merge, const GkContext& context, unsigned long handed)
{
    // Runs inside the caller's own handler, so a second exception is swallowed to let the first
    // one be rethrown.
    try {
        GkTA<GkPolyBrep*> all(context), theirs(context);
        merge.GetExtractedBrepFaces(all);
        merge.GetExtractedOtherFaces(theirs);
        // The joined order must match the order in which PolygonalBoolean hands pieces on, since
        // handed counts across both lists. With three brep pieces, two others and handed at 4,
        // only the last of the others is deleted.
        all.Append(theirs);
        for (unsigned long k = handed; k < all.GetSize(); ++k)
            delete all[k];
    } catch (...) {
    }
}

} // namespace

// Forwards to RunSAGBoolean and drops the two ownership flags; EvaluateTree calls RunSAGBoolean
// itself because it needs them.
long GkInterface::SAGBoolean(const GkContext& context, GkSAGObject* a, GkSAGObject* b, CBooleanData& request,
                             int, int, unsigned long accuracy, int forceMesh, const CMeshingData& meshing,
                             const CPolyBooleanData& polyOptions, GkSAGObject*& result,
                             GkTA<GkSAGObject*>& pieces)
{
    int firstKept = 0, secondKept = 0;
    return RunSAGBoolean(context, a, b, request, accuracy, forceMesh, meshing, polyOptions, result, pieces,
                         firstKept, secondKept);
}

// Picks the mesh or the B-rep route for one request. A kept flag of 1 tells the caller that the
// operand is still its own to free; 0 means it was consumed, freed, returned or never given.
long GkInterface::RunSAGBoolean(const GkContext& context, GkSAGObject* a, GkSAGObject* b, CBooleanData& request,
                                unsigned long accuracy, int forceMesh, const CMeshingData& meshing,
                                const CPolyBooleanData& polyOptions, GkSAGObject*& result,
                                GkTA<GkSAGObject*>& pieces, int& firstKept, int& secondKept)
{
    // The mesh path only reads its operands.
    firstKept = a ? 1 : 0;
    secondKept = b ? 1 : 0;
    // One polygon operand is enough to send the whole request down the mesh route, since the B-rep
    // route casts both operands to GkBrep.
    int mesh = forceMesh || (a && a->GetType() == GK_TYPE_POLY_BREP) || (b && b->GetType() == GK_TYPE_POLY_BREP);
    for (unsigned long i = 0; i < request.ObjectIDs.GetSize(); ++i)
        if (m_rCallbacks.IsMesh(request.ObjectIDs[i])) {
            mesh = 1;
            break;
        }
    long status = 1000;
    if (mesh) {
        status = MeshBoolean(context, a, b, request, accuracy, meshing, polyOptions, result, pieces);
    } else {
        GkBrep* brepResult = nullptr;
        GkTA<GkBrep*> brepPieces(context);
        status = RunBrepsBoolean(context, static_cast<GkBrep*>(a), static_cast<GkBrep*>(b), request, accuracy,
                                 brepResult, brepPieces, firstKept);
        // On the B-rep route a given tool is consumed by the engine, freed on failure, or becomes
        // the target when there was none, so it never stays with the caller.
        secondKept = 0;
        // Pieces are passed on before the status is looked at, so those already collected when a
        // boolean fails still reach a caller who can free them, as EvaluateTree does.
        for (unsigned long i = 0; i < brepPieces.GetSize(); ++i)
            pieces.Add(brepPieces[i]);
        // The caller's result is written only when there is one. Operations 4 and 5 answer through
        // the pieces and leave it as it was, which is why callers should start it at null.
        if (status == 1000 && brepResult)
            result = brepResult;
    }
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}

long GkInterface::BrepsBoolean(const GkContext& context, GkBrep* target, GkBrep* tool, CBooleanData& request, int,
                               int, unsigned long accuracy, GkBrep*& result, GkTA<GkBrep*>& pieces)
{
    int targetKept = 0;
    return RunBrepsBoolean(context, target, tool, request, accuracy, result, pieces, targetKept);
}

// Folds the operands into the target one after another: either the single tool given, or a B-rep
// fetched for each id of the request. Marking and filleting follow once, on the final body. The
// request's id list can shrink on the way.
long GkInterface::RunBrepsBoolean(const GkContext& context, GkBrep* target, GkBrep* tool, CBooleanData& request,
                                  unsigned long accuracy, GkBrep*& result, GkTA<GkBrep*>& pieces, int& targetKept)
{
    // Starts at 0 so that the exits on which the target was consumed or freed need not set it.
    targetKept = 0;
    // With nothing to combine, the target itself is the answer, even when it is null.
    if (request.ObjectIDs.GetSize() == 0 && !tool) {
        result = target;
        return 1000;
    }
    // A target the caller gave stays the caller's when the walk stops before
    // the engine takes it; one the walk fetched itself has no other owner.
    GkBrep* const given = target;
    // The operand of the step under way (the tool given, from the start),
    // until the engine consumes it.
    GkBrep* operand = tool;
    auto stop_early = [&](long status) {
        if (given)
            targetKept = 1;
        else
            delete target;
        GK_INTERFACE_REPORT(status);
        return status;
    };
    try {
        if (target)
            IndexBrep(target, 1, 1);
        // Operations 7 and up are the tree forms of the same booleans: 7 becomes 0, 9 becomes 2,
        // 12 becomes 5. Operation 6 stays 6, which no engine call below accepts.
        unsigned long code = request.Operation;
        if (code > 6)
            code -= 7;
        unsigned long const steps = tool ? 1 : request.ObjectIDs.GetSize();
        unsigned long i = 0;
        // A given tool makes for exactly one step. Otherwise the list's size is read again each
        // time, because ids without a B-rep are removed during the walk.
        for (unsigned long step = 0; tool ? step < 1 : i < request.ObjectIDs.GetSize(); ++step) {
            (void)steps;
            operand = tool;
            if (!tool) {
                GkBrep* supplied = nullptr;
                long const status = m_rCallbacks.CreateBrepFromID(request.ObjectIDs[i], accuracy, supplied);
                if (status != 1000)
                    return stop_early(status);
                if (!supplied) {
                    // No B-rep for this id: it leaves the request, and the
                    // id that followed it takes its place.
                    request.ObjectIDs.RemoveAt(i, 1);
                    // The index i stays put here, as the removal has moved the next id into this
                    // place.
                    continue;
                }
                operand = supplied;
            }
            // Without a target the first operand becomes it and no boolean runs in this step. A
            // request of operation 6 with a single id therefore succeeds and simply loads that
            // body.
            if (!target) {
                target = operand;
                // Cleared at once so that the handler below can't free the same body as both
                // operand and target.
                operand = nullptr;
                IndexBrep(target, 1, 1);
                ++i;
                continue;
            }
            // Tools start at 2 and so never share the target's index 1. With a given target, the
            // first two ids get 2 and 3; when the first id supplied the target, the second gets 3.
            IndexBrep(operand, i + 2, i + 2);
            // An open body only earns the user a warning; the boolean is still tried.
            if (!operand->IsManifoldSolid())
                gkinterface_TellUser(m_rCallbacks, "Warning PolySurface is not a Closed Solid\n");
            // The looser of the two tolerances rules the merge, so for 0.001 and 0.01 it works
            // with 0.01.
            GkMerge merge(context, target, operand, std::max(target->GetTolerance(), operand->GetTolerance()),
                          kBooleanAngle);
            if (request.CutMode == 1)
                merge.SetCookieCutter(1);
            else if (request.CutMode == 2)
                merge.SetImprinting(1);
            GkBrep* merged = nullptr;
            if (code <= 3) {
                long const status = merge.ManifoldBoolean((GkBooleanOperationType)code, merged);
                if (status != 1000) {
                    delete target;
                    delete operand;
                    target = operand = nullptr;
                    GK_INTERFACE_REPORT(status);
                    return status;
                }
                operand = nullptr;
                // When the engine returns no new body, the target carries on into the next step.
                target = merged ? merged : target;
            } else if (code == 4 || code == 5) {
                // Both operations run the engine's 5, which splits the two bodies; they differ
                // only in that 4 discards the tool's pieces and 5 keeps them.
                long const status = merge.ManifoldBoolean(5, merged);
                if (status != 1000) {
                    delete target;
                    delete operand;
                    target = operand = nullptr;
                    GK_INTERFACE_REPORT(status);
                    return status;
                }
                // Both must be null before the pieces are taken, because that can throw and the
                // handler would then delete bodies the engine has already consumed.
                target = operand = nullptr;
                my_take_pieces(merge, 1, code == 5, pieces);
                return 1000;
            } else {
                delete target;
                delete operand;
                target = operand = nullptr;
                GK_INTERFACE_REPORT(1001);
                return 1001;
            }
            ++i;
            if (tool)
                break;
        }
        // Reached when none of the ids had a B-rep: success with a null result, not an error.
        if (!target) {
            result = nullptr;
            return 1000;
        }
        if (code == 3) {
            long const status = target->MakeManifold(nullptr, 0);
            if (status != 1000)
                return stop_early(status);
        }
        // Done after the last merge, since the marks have to sit on the edges of the final body.
        my_mark_by_origin(target);
        // The bits are the ones my_mark_by_origin sets on edges. Asking for new edges and tool
        // edges, for example, gives 2 + 4 = 6.
        unsigned long mask = 0;
        if (request.FilletAllEdges)
            mask |= 1;
        if (request.FilletNewEdges)
            mask |= 2;
        if (request.FilletToolEdges)
            mask |= 4;
        if (request.FilletTargetEdges)
            mask |= 8;
        // A zero radius or an empty mask skips filleting. If filleting fails the user is told, but
        // the boolean still counts as done and its body is returned.
        if (request.FilletRadius > 0.0 && mask != 0 &&
            FilletSelection(context, target, request.FilletRadius, request.CrossSectionType, request.Reserved,
                            request.BlendScale, accuracy, mask, nullptr) != 1000)
            gkinterface_TellUser(m_rCallbacks, "Error: Automatic Boolean Filleting Failed ");
        result = target;
        return 1000;
    } catch (...) {
        // A failure as the engine's: what the walk still holds goes, the
        // target (given or fetched) and the operand of the step under way;
        // whatever the engine consumed is gone already.
        delete operand;
        delete target;
        // A given target was deleted just above, so it must be reported as gone; otherwise settle
        // in EvaluateTree would free it a second time.
        targetKept = 0;
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
}

// Has the host make a polygon model of each operand, runs PolygonalBoolean over them and frees
// whatever is left. The result and the pieces reach the caller only on success.
long GkInterface::MeshBoolean(const GkContext& context, GkSAGObject* a, GkSAGObject* b, CBooleanData& request,
                              unsigned long accuracy, const CMeshingData& meshing,
                              const CPolyBooleanData& polyOptions, GkSAGObject*& result,
                              GkTA<GkSAGObject*>& pieces)
{
    pieces.ReSet();
    unsigned long code = request.Operation;
    if (code > 6)
        code -= 7;
    int const subtracted = code == 2 ? 1 : 0;
    GkTA<GkPolyBrep*> operands(context);
    auto fail = [&operands](long status) {
        for (unsigned long i = 0; i < operands.GetSize(); ++i)
            delete operands[i];
        GK_INTERFACE_REPORT(status);
        return status;
    };
    // A model the host made is ours from the moment it is handed over.
    auto take = [&operands](GkPolyBrep* poly) {
        // Growing the list can throw while the model is not in it yet, and the outer handler frees
        // only what the list holds.
        try {
            operands.Add(poly);
        } catch (...) {
            delete poly;
            throw;
        }
    };
    GkPolyBrep* merged = nullptr;
    GkTA<GkPolyBrep*> polyPieces(context);
    long status;
    // An exception on the way (an exhausted heap, in the host's meshing or in
    // the boolean) is answered as the B-rep boolean answers it, with every
    // polygon model made here given back.
    try {
        if (a) {
            GkPolyBrep* const poly = m_rCallbacks.CreatePolyFromSAG(a, accuracy, meshing, 0);
            if (!poly)
                return fail(1006);
            take(poly);
        }
        if (b) {
            GkPolyBrep* const poly = m_rCallbacks.CreatePolyFromSAG(b, accuracy, meshing, subtracted);
            if (!poly)
                return fail(1006);
            take(poly);
        }
        for (unsigned long i = 0; i < request.ObjectIDs.GetSize(); ++i) {
            GkPolyBrep* const poly = m_rCallbacks.CreatePolyFromID(request.ObjectIDs[i], accuracy, meshing, subtracted);
            // One operand without a mesh fails the whole request with 1006, unlike the B-rep walk,
            // which drops such an id and goes on.
            if (!poly)
                return fail(1006);
            take(poly);
        }
        if (operands.GetSize() == 0) {
            GK_INTERFACE_REPORT(1001);
            return 1001;
        }
        status = PolygonalBoolean(context, operands, code, request.CutMode == 1, request.CutMode == 2,
                                  polyOptions.RemoveCoPlanar, polyOptions.RemoveCoPlanar, merged, polyPieces);
    } catch (...) {
        // PolygonalBoolean nulls the entries it has taken, and deleting null is harmless. The
        // comparison keeps a model that is also the result from being deleted twice.
        for (unsigned long i = 0; i < operands.GetSize(); ++i)
            if (operands[i] != merged)
                delete operands[i];
        delete merged;
        for (unsigned long i = 0; i < polyPieces.GetSize(); ++i)
            delete polyPieces[i];
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    // Whatever the engine did not take is still ours to free.
    for (unsigned long i = 0; i < operands.GetSize(); ++i)
        if (operands[i] && operands[i] != merged)
            delete operands[i];
    if (status != 1000) {
        delete merged;
        for (unsigned long i = 0; i < polyPieces.GetSize(); ++i)
            delete polyPieces[i];
        GK_INTERFACE_REPORT(status);
        return status;
    }
    result = merged;
    for (unsigned long i = 0; i < polyPieces.GetSize(); ++i)
        pieces.Add(polyPieces[i]);
    return 1000;
}

// Folds the operands from the left: with three, the first is joined with the second and that
// outcome with the third. Ownership is told through the list: an entry nulled on return was taken,
// one still set is the caller's to free, on failure too.
long GkInterface::PolygonalBoolean(const GkContext& context, GkTA<GkPolyBrep*>& operands, unsigned long operation,
                                   int imprint, int cookieCut, int cleanCoplanar, int removeCoplanarEdges,
                                   GkPolyBrep*& result, GkTA<GkPolyBrep*>& pieces)
{
    pieces.ReSet();
    if (operands.GetSize() == 0) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    result = operands[0];
    // The first operand now lives on as the running result. Leaving it in the list as well would
    // have the caller free it twice.
    operands[0] = nullptr;
    for (unsigned long i = 1; i < operands.GetSize(); ++i) {
        GkPolyBrep* const operand = operands[i];
        if (!operand || !result)
            continue;
        double const tolerance = std::max(result->GetTolerance(), operand->GetTolerance());
        GkPolyMerge merge(context, result, operand, tolerance, kBooleanAngle);
        // Cookie cutting wins when both modes are asked for.
        if (cookieCut)
            merge.SetCookieCutter(1);
        else if (imprint)
            merge.SetImprinting(1);
        if (cleanCoplanar) {
            // The cleanup comes before the boolean, so if it fails the operand is still in the
            // list and the caller frees it.
            merge.SetRemoveOnlyInvisibleEdges(0);
            long const status = merge.CleanupCoPlanarFaces();
            if (status != 1000) {
                GK_INTERFACE_REPORT(status);
                return status;
            }
        }
        merge.SetRemoveCoPlanarEdges(removeCoplanarEdges);
        GkPolyBrep* merged = nullptr;
        long status = 1000;
        if (operation <= 3) {
            status = merge.ManifoldBoolean((GkPolyBooleanOperationType)operation, merged);
        } else if (operation == 4 || operation == 5) {
            status = merge.ManifoldBoolean(5, merged);
            if (status == 1000) {
                // The engine consumed the operand: the caller's list names it
                // no longer, also where taking the pieces runs out of memory.
                operands[i] = nullptr;
                GkTA<GkPolyBrep*> mine(context), theirs(context);
                // Counts over both loops and steps only after a piece was added or deleted. If
                // adding the second of theirs throws after two of mine, it stands at 3, the joined
                // index of the piece still without an owner.
                unsigned long handed = 0;
                try {
                    merge.GetExtractedBrepFaces(mine);
                    merge.GetExtractedOtherFaces(theirs);
                    for (unsigned long k = 0; k < mine.GetSize(); ++k, ++handed)
                        pieces.Add(mine[k]);
                    for (unsigned long k = 0; k < theirs.GetSize(); ++k, ++handed) {
                        if (operation == 5)
                            pieces.Add(theirs[k]);
                        else
                            delete theirs[k];
                    }
                } catch (...) {
                    my_drop_poly_pieces(merge, context, handed);
                    throw;
                }
            }
        } else {
            GK_INTERFACE_REPORT(1001);
            return 1001;
        }
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // The engine consumed the operand.
        operands[i] = nullptr;
        if (merged)
            result = merged;
        // Runs after each operand, with a limit scaled to the pair: a tolerance of 0.001 gives
        // 0.1.
        if (result && (status = result->RemoveSmallDetails(100.0 * tolerance)) != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Works through the requests in order, carrying one running body. Operations up to 5 extend it, 6
// stores it and starts a new one, and those above 6 combine two stored trees. Operations 0, 6 and
// 7 with trees 1 and 2, for example, build two trees and then join them; only the joined body
// reaches the results.
long GkInterface::EvaluateTree(const GkContext& context, GkTA<CBooleanData*>& requests, int, int,
                               unsigned long accuracy, int forceMesh, const CMeshingData& meshing,
                               const CPolyBooleanData& polyOptions, GkTA<GkSAGObject*>& results)
{
    results.ReSet();
    GkSAGObject* current = nullptr;
    // The finished bodies, which TreeA and TreeB number from 1. The vector used runs parallel to
    // it and must grow with it; it holds 1 once a tree has served as an operand.
    std::vector<GkSAGObject*> trees;
    std::vector<int> used;
    auto drop_trees = [&] {
        for (GkSAGObject* tree : trees)
            my_delete_sag(tree);
        trees.clear();
    };
    // An operand a boolean left to the walk is the walk's to free, unless
    // it came back as the result.
    auto settle = [](GkSAGObject* operand, int kept, GkSAGObject* made) {
        if (operand && kept && operand != made)
            my_delete_sag(operand);
    };
    auto failed = [&](GkTA<GkSAGObject*>& pieces) {
        // Frees the failed request's pieces and the stored trees. Pieces that earlier requests put
        // into the results stay there.
        gkinterface_TellUser(m_rCallbacks, "Unable to complete Boolean Operation");
        GK_INTERFACE_REPORT(1001);
        // Pieces of a failed boolean never reach the results.
        for (unsigned long k = 0; k < pieces.GetSize(); ++k)
            my_delete_sag(pieces[k]);
        drop_trees();
        return 1001L;
    };
    for (unsigned long r = 0; r < requests.GetSize(); ++r) {
        CBooleanData* const request = requests[r];
        if (!request)
            continue;
        if (request->Operation > 5 && current) {
            trees.push_back(current);
            used.push_back(0);
            // From here the body belongs to the tree list alone, so drop_trees is enough to free
            // it when the request fails.
            current = nullptr;
        }
        GkTA<GkSAGObject*> pieces(context);
        if (request->Operation > 6) {
            // The running body was stored just above, so a request can name it as the last tree. A
            // number out of range skips this request only and the walk goes on.
            long const n = (long)trees.size();
            if (request->TreeA < 1 || request->TreeA > n) {
                gkinterface_TellUser(m_rCallbacks, "Error:  Obj A has Invalid Tree Number - Skipping");
                continue;
            }
            if (request->TreeB < 1 || request->TreeB > n) {
                gkinterface_TellUser(m_rCallbacks, "Error:  Obj B has Invalid Tree Number - Skipping");
                continue;
            }
            // The boolean may consume its operands, while a later request may name the same tree
            // again, or this one may name it twice, so it gets copies.
            GkSAGObject *copyA = nullptr, *copyB = nullptr;
            long status = CopySAG(context, *trees[(size_t)request->TreeA - 1], copyA);
            if (status == 1000)
                status = CopySAG(context, *trees[(size_t)request->TreeB - 1], copyB);
            if (status != 1000) {
                // Set when the first copy succeeded and the second failed, null when the first one
                // failed.
                my_delete_sag(copyA);
                GK_INTERFACE_REPORT(status);
                drop_trees();
                return status;
            }
            // Marked only after both copies succeeded; a used tree is left out of the results at
            // the end.
            used[(size_t)request->TreeA - 1] = 1;
            used[(size_t)request->TreeB - 1] = 1;
            GkSAGObject* made = nullptr;
            int keptA = 0, keptB = 0;
            status = RunSAGBoolean(context, copyA, copyB, *request, accuracy, forceMesh, meshing, polyOptions, made,
                                   pieces, keptA, keptB);
            // After the mesh route both copies are still ours and go here; after the B-rep route
            // only one reported as kept does.
            settle(copyA, keptA, made);
            settle(copyB, keptB, made);
            if (status != 1000)
                return failed(pieces);
            current = made;
        } else {
            GkSAGObject* made = nullptr;
            int kept = 0, unused = 0;
            long const status = RunSAGBoolean(context, current, nullptr, *request, accuracy, forceMesh, meshing,
                                              polyOptions, made, pieces, kept, unused);
            settle(current, kept, made);
            // The old body has been consumed or settled by now, so the pointer is dropped before
            // the status is checked.
            current = nullptr;
            if (status != 1000)
                return failed(pieces);
            // This can be null, for instance when none of the ids had a B-rep. No tree is then
            // stored for it, and it takes no tree number.
            current = made;
        }
        // Pieces go straight to the results in place of a running body, so the next request starts
        // from nothing.
        if (pieces.GetSize() > 0) {
            int handedOut = 0;
            for (unsigned long k = 0; k < pieces.GetSize(); ++k) {
                results.Add(pieces[k]);
                handedOut |= pieces[k] == current;
            }
            // The running body may be one of the pieces just handed out; it is freed only when it
            // is not.
            if (!handedOut)
                my_delete_sag(current);
            current = nullptr;
        }
    }
    // The last body has no later request to store it, so it joins the trees here.
    if (current) {
        trees.push_back(current);
        used.push_back(0);
    }
    // Trees that went into another one as operands are freed; the others are results, in the order
    // they were stored.
    for (size_t t = 0; t < trees.size(); ++t) {
        if (!used[t])
            results.Add(trees[t]);
        else
            my_delete_sag(trees[t]);
    }
    trees.clear();
    return 1000;
}

// Splits copies of the first two operands against each other and adds the wanted pieces to the
// output.
long GkInterface::BrepsCutting(const GkContext& context, GkTA<GkBrep*>& operands, unsigned long,
                               int keepTargetPieces, int keepToolPieces, GkTA<GkBrep*>& output)
{
    if (operands.GetSize() == 0 || !operands[0]) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkBrep* const first = new (context) GkBrep(*operands[0]);
    operands[0] = nullptr;
    // The copies are this call's until the output takes the first or the
    // engine consumes both: a refusal of the engine, which leaves its
    // operands, and an exhausted heap before then free them.
    GkBrep* second = nullptr;
    bool consumed = false;
    try {
        // With nothing to cut by, the copy of the first operand is the whole output, whatever the
        // keep arguments say.
        if (operands.GetSize() < 2 || !operands[1]) {
            output.Add(first);
            return 1000;
        }
        second = new (context) GkBrep(*operands[1]);
        GkMerge merge(context, first, second, std::max(first->GetTolerance(), second->GetTolerance()),
                      kBooleanAngle);
        GkBrep* merged = nullptr;
        long const status = merge.ManifoldBoolean(5, merged);
        if (status != 1000) {
            delete first;
            delete second;
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // Set before the pieces are taken: my_take_pieces frees the remaining ones itself when it
        // throws, and the two copies are the engine's by then.
        consumed = true;
        my_take_pieces(merge, keepTargetPieces, keepToolPieces, output);
    } catch (...) {
        if (!consumed) {
            delete first;
            delete second;
        }
        // Exceptions go on to the caller here, whereas RunBrepsBoolean turns them into status
        // 1001.
        throw;
    }
    return 1000;
}
