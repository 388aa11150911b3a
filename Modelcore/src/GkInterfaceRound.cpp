// Edge rounding for a host: fillet sets turned into solver requests for the
// fillet executive, and the recovery procedure around a run.

#include "GkInterface.h"
#include "GkInterfaceInternal.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletLaw.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkVertex.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Factor from degrees to radians: 30 degrees become about 0.5236.
constexpr double kDegree = 3.141592653589793 / 180.0;

// Angle and tangency tolerances (radians) of an accuracy level.
void my_accuracy_tolerances(unsigned long level, double& angle, double& tangency)
{
    // The levels are not in order of strictness: 3 is the tightest, followed by 1, the default, 2
    // and then 4, the loosest. The values are in degrees until the end of the function.
    switch (level) {
    case 1:
        angle = 20.0, tangency = 1.5;
        break;
    case 2:
        angle = 40.0, tangency = 4.0;
        break;
    case 3:
        angle = 10.0, tangency = 1.0;
        break;
    case 4:
        angle = 50.0, tangency = 6.0;
        break;
    default:
        angle = 30.0, tangency = 2.0;
        break;
    }
    angle *= kDegree;
    tangency *= kDegree;
}

// The debug files of a run: the B-rep and the sets with the run's options.
void my_dump_run(GkBrep* brep, GkTA<CFilletSet*>& sets, unsigned long start, unsigned long count, int globalMerge,
                 int partialMerge, unsigned long accuracy, int bevelCorners)
{
    // The number runs from 0 to 1023 and is seeded with the clock in whole seconds, so two runs
    // within one second get the same file names. The B-rep and the sets of a run share the number,
    // which is how the pair is recognised.
    std::srand((unsigned)std::time(nullptr));
    long const n = std::rand() % 1024;
    char brepPath[64], setPath[64];
    std::snprintf(brepPath, sizeof brepPath, "c:/Temp/Fillet/FilletBrep_%03ld.gkb", n);
    std::snprintf(setPath, sizeof setPath, "c:/Temp/Fillet/FilletSet_%03ld.txt", n);
    brep->WriteToFile(brepPath, GK_FILE_TEXT, 1);
    CFilletSet::WriteToFile(setPath, sets, start, count, globalMerge, partialMerge, accuracy, bevelCorners);
}

// What one run owns besides the executive: generators and laws, the laws
// freed after the executive whose solvers use them.
struct my_RunParts {
    // The solvers get their generators as plain pointers, so these have to be kept alive here.
    // Declare an object of this type before the executive: it is then destroyed after it.
    std::vector<std::unique_ptr<GkFilletSurfaceGenerator>> generators;
    std::vector<std::unique_ptr<GkFilletLaw>> laws;
};

// Chooses the cross section of a round: 0 and 1 are circular and differ in the first argument, 2
// is linear, and 3 to 5 are blend curves passed on as 1 to 3. The caller owns the generator; other
// types give null.
GkFilletSurfaceGenerator* my_generator_of(const CFilletSet& set, double approximation)
{
    switch (set.CrossSectionType) {
    case 0:
        return new GkCircularCrossSectionFSG(0, 100.0 * approximation, 0, 0);
    case 1:
        return new GkCircularCrossSectionFSG(1, 100.0 * approximation, 0, 0);
    case 2:
        return new GkLinearCrossSectionFSG();
    case 3:
    case 4:
    case 5:
        return new GkBlendCurveCrossSectionFSG(set.BlendScale, (unsigned long)(set.CrossSectionType - 2));
    default:
        return nullptr;
    }
}

// Loads one target into the executive; a target the run cannot round is
// passed over with 1000.
long my_load_target(const GkContext& context, GkInterfaceCallbacks& hooks, GkFilletExecutive& executive,
                    CFilletSet& set, const CFilletTarget& target, const GkTA<GkEdge*>& edges, double approximation,
                    double angle, double tangency, my_RunParts& parts)
{
    // A target of another type makes the whole run fail, while the two checks that follow pass
    // over one target and let the run go on.
    if (target.ObjectType != 1) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    // The index is a position in the list RoundBrepEdges took from the B-rep before the filleting;
    // one past the end names no edge.
    if (target.EdgeIndex >= edges.GetSize())
        return 1000;
    GkEdge* const edge = edges[target.EdgeIndex];
    // The solvers are built on this edgeuse, so an edge that gives none at this tangency tolerance
    // is skipped.
    GkEdgeuse* const use = GkFilletExecutive::GetFilletEdgeuse(edge, tangency);
    if (!use)
        return 1000;
    GkFilletSurfaceGenerator* const generator = my_generator_of(set, approximation);
    if (!generator) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    // Stored before the checks below, so that an early return does not lose it.
    parts.generators.emplace_back(generator);
    if (set.Radii.GetSize() == 0) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    // A NaN radius makes NaN rails, which no curve cache can box.
    if ((set.SolverType == 0 || set.SolverType == 1) && std::isnan(set.Radii[0])) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    // A round whose radius is not above twice the B-rep's tolerance has its
    // rails within the tolerance of the edge: its faces do not meet the
    // solid's, and the insertion worked on edgeuses it had freed.
    GkBrep const* const owner = edge->GetBrep();
    // With a tolerance of 0.01 a radius of 0.02 is refused and one of 0.021 goes on. The size is
    // judged without the sign, and an edge outside a B-rep is not tested.
    if ((set.SolverType == 0 || set.SolverType == 1) && owner &&
        !(std::fabs(set.Radii[0]) > 2.0 * owner->GetTolerance())) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkFilletSolver* solver = nullptr;
    if (set.SolverType == 0) {
        solver = new (context) GkConstantRadiusFS(context, approximation, angle, tangency, set.Radii[0], use, nullptr);
    } else if (set.SolverType == 1) {
        solver = new (context) GkConstantDistanceFS(context, approximation, angle, tangency, set.Radii[0], use);
    } else if (set.SolverType == 2) {
        const GkCurve* const curve = edge->GetCurve();
        GkExtent1d const interval = edge->GetInterval();
        int found = 0;
        double p = 0.0, distance = 0.0;
        // Finds the parameter of the picked point on the edge, which is needed only to choose the
        // end at which the law starts.
        long status = curve ? curve->DropPoint(interval, target.SelectionPoint, nullptr, 10.0 * edge->GetTolerance(),
                                               nullptr, found, p, distance)
                            : 1006;
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // The law runs from the end of the edge nearer the picked point.
        int reversed = 0;
        // Compares the lengths on both sides of the picked point. On an edge of length 10 picked 7
        // from its start, 7 is more than 3 and the law is reversed; picked at 3 it is not. If no
        // foot was found the law keeps the edge's direction.
        if (found)
            reversed = curve->ApproximateLength(GkExtent1d(interval.GetMin(), p), 10) >
                               curve->ApproximateLength(GkExtent1d(p, interval.GetMax()), 10)
                           ? 1
                           : 0;
        // One parameter stands for a constant radius: a single radius of 3 becomes 3 at 0 and 3 at
        // 1. The set itself is changed, so its next target finds two parameters and does not come
        // through here again.
        if (set.Parameters.GetSize() == 1) {
            set.Parameters[0] = 0.0;
            set.Parameters.Add(1.0);
            set.Radii.Add(set.Radii[0]);
        }
        GkExtent1d range(target.StartLaw, target.EndLaw);
        GkFilletLaw* law = nullptr;
        int failed = 0;
        // The linear law takes the first two radii and the target's own range; the two parameter
        // values are not used.
        if (set.Parameters.GetSize() == 2 && set.LawBlendingType == 0) {
            if (set.Radii.GetSize() >= 2)
                law = new GkLinearFilletLaw(set.Radii[0], set.Radii[1], &range);
            else
                failed = 1;
        } else {
            // The change is made in the set, so it holds for the targets that follow as well.
            if (set.LawBlendingType == 0 && edge->IsClosed())
                set.LawBlendingType = 1;
            // A curve needs at least two parameters and a radius for each of them. Surplus radii
            // do not stop it.
            if (set.Parameters.GetSize() >= 2 && set.Radii.GetSize() >= set.Parameters.GetSize()) {
                law = new GkBSplineFilletLaw(context, set.Parameters, set.Radii, (unsigned long)set.LawBlendingType,
                                             range, failed);
            } else {
                failed = 1;
            }
        }
        // The constructor can set failed although an object exists, so the law is deleted here,
        // before parts owns it. The target is passed over with 1000, which lets the remaining
        // targets go on.
        if (failed || !law) {
            delete law;
            gkinterface_TellUser(hooks, "Fillet Error: Unable to Create Law Curve - Check for Duplicates");
            return 1000;
        }
        // The solver gets the law by reference, so something that outlives the executive has to
        // own it.
        parts.laws.emplace_back(law);
        solver = new (context) GkVariableRadiusFS(context, approximation, angle, tangency, 1.0, use, *law, reversed);
    } else {
        // An unknown solver type passes over the target quietly, unlike an unknown cross section,
        // which stops the run.
        return 1000;
    }
    solver->SetFilletSurfaceGenerator(generator);
    long const status = executive.LoadFilletSolver(solver);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}

} // namespace

// Turns the targets of the chosen sets into solvers, loads them into one executive and lets it
// make the corners and then the fillets. It works on brep itself, so a failed run can leave it
// changed; PostProcess passes copies and drops them on failure. The faces need their trim curves
// before the first solver is built.
long GkInterface::RoundBrepEdges(const GkContext& context, GkBrep* brep, int globalMerge, int partialMerge,
                                 GkTA<CFilletSet*>& sets, unsigned long start, unsigned long count,
                                 unsigned long accuracy, int bevelCorners, int debug, GkFilletErrorInfo* errorInfo)
{
    // Tested before the B-rep, so an empty list with a null B-rep still gives 1000.
    if (sets.GetSize() == 0)
        return 1000;
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    if (debug)
        my_dump_run(brep, sets, start, count, globalMerge, partialMerge, accuracy, bevelCorners);
    // With a B-rep tolerance of 0.01 the fillets are approximated to 0.001 for a global merge and
    // to 0.005 otherwise.
    double const approximation = brep->GetTolerance() / (globalMerge ? 10.0 : 2.0);
    double angle = 0.0, tangency = 0.0;
    my_accuracy_tolerances(accuracy, angle, tangency);
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double a, b, c, d, e, f;
        // One face that fails here stops the run before a solver is made. The six numbers are
        // needed for the call and dropped.
        long const status = faces[i]->CreateTrimCurves(1, nullptr, nullptr, a, b, c, d, e, f);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
    }
    // A closed solid must come out closed: a round whose faces do not meet
    // (a radius the B-rep's tolerance swallows, rounds that run into each
    // other) left lamina edges and was answered 1000.
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    // Remembered before the run, since an open sheet has lamina edges of its own and must not be
    // judged by them afterwards.
    bool const closed = lamina.GetSize() == 0;
    // The parts and the handler stand outside the block below, so they outlive the executive,
    // which works with them through plain pointers and references.
    my_RunParts parts;
    GkMakeSurfaceBlendSIH handler(1.0);
    long status = 1000;
    {
        GkFilletExecutive executive(context, brep, 0);
        executive.SetSelfIntersectionHandler(&handler);
        executive.SetDoGlobalMerge(globalMerge);
        executive.SetDoPiecewiseMerge(partialMerge);
        brep->NewMark2();
        GkTA<GkEdge*> edges(context);
        // The list is taken once, before the filleting changes the B-rep, so an EdgeIndex means
        // the same edge for the sets of this run.
        brep->GetEdges(edges);
        // start and count name a window on the list: 2 and 3 visit sets 2, 3 and 4. Places past
        // the end, null sets and inactive ones are skipped, so the window may be wider than the
        // list. The first failing target ends both loops.
        for (unsigned long k = start; k < start + count && status == 1000; ++k) {
            if (k >= sets.GetSize() || !sets[k] || !sets[k]->Active)
                continue;
            CFilletSet& set = *sets[k];
            for (unsigned long t = 0; t < set.Targets.GetSize() && status == 1000; ++t)
                status = my_load_target(context, m_rCallbacks, executive, set, set.Targets.GetAt(t), edges,
                                        approximation, angle, tangency, parts);
        }
        // Corners are made once the solvers are loaded, and the filleting runs once the corners
        // exist. If the loading failed, neither is run and the status passes through to the end
        // unchanged.
        if (status == 1000 && (status = executive.CreateFilletCorners(bevelCorners, nullptr)) != 1000)
            GK_INTERFACE_REPORT(status);
        else if (status == 1000 && (status = executive.DoFilleting(errorInfo)) != 1000)
            GK_INTERFACE_REPORT(status);
        // The executive's fillet B-rep is the run's when it was not merged.
        delete executive.GetFilletBrep();
    }
    // A solid with no lamina edges before and two after is answered with 1001, though the
    // filleting itself gave 1000. The list is asked for again because the filleting changed the
    // B-rep.
    if (status == 1000 && closed) {
        lamina.ReSet();
        brep->GetLaminaEdges(lamina);
        if (lamina.GetSize()) {
            status = 1001;
            GK_INTERFACE_REPORT(status);
        }
    }
    return status;
}

// Rounds the targets of one set as a single chain, with the first radius for the whole of it.
// PostProcess uses it for the sets taken out after a failed run. The B-rep is worked on in place,
// so a caller who wants to undo a failure needs a backup.
long GkInterface::MultiTangentEdgesFilleting(const GkContext& context, GkBrep* brep, CFilletSet* set,
                                             unsigned long accuracy, int debug, GkFilletErrorInfo*)
{
    if (!brep || !set) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    if (debug) {
        // This list borrows the set for the dump and does not free it.
        GkTA<CFilletSet*> one(context);
        one.Add(set);
        my_dump_run(brep, one, 0, 1, 0, 0, accuracy, 0);
    }
    GkFilletExecutive executive(context, brep, 0);
    struct FilletBrep {
        // As a local declared after the executive, the guard is destroyed first, so the returns
        // below free the fillet B-rep while the executive still exists.
        GkFilletExecutive& executive;
        ~FilletBrep() { delete executive.GetFilletBrep(); }
    } filletBrep{executive};
    // Types above 1, variable radius among them, are refused, since the chain is rounded with one
    // value.
    if (!set->Active || set->Radii.GetSize() == 0 || set->SolverType > 1) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkTA<GkEdge*> edges(context), chain(context);
    brep->GetEdges(edges);
    for (unsigned long t = 0; t < set->Targets.GetSize(); ++t) {
        // An index past the end is left out, and the chain is built from what remains.
        unsigned long const index = set->Targets.GetAt(t).EdgeIndex;
        if (index < edges.GetSize())
            chain.Add(edges[index]);
    }
    // An empty chain (every edge of a problem set gone) has nothing to round.
    if (chain.GetSize() == 0) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    long const status = executive.EdgeLoopFilleting(chain, set->Radii[0], (unsigned long)set->SolverType,
                                                    (GkBoundaryTrimmingType)4, (unsigned long)set->CrossSectionType,
                                                    brep->GetTolerance(), set->BlendScale);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    return 1000;
}

namespace {

// New sets, one target each, of the tangent chains through the failing
// vertices and edges of the record; 1 when any was made.
int my_extract_problem_filletset(GkBrep* brep, GkTA<CFilletSet*>& sets, GkFilletErrorInfo& record,
                                 GkTA<CFilletSet*>& problems)
{
    const GkContext& context = *brep->GetContext();
    // Fixed at 4 degrees and not taken from the run's accuracy level, whose tangency lies between
    // 1 and 6 degrees.
    double const tangency = 4.0 * kDegree;
    GkTA<GkEdge*> taken(context), edges(context), at(context);
    GkTA<GkVertex*> vertices(context);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    int made = 0;
    auto extract = [&](GkEdge* edge) {
        unsigned long where = 0;
        // The list of taken edges keeps one from being extracted twice, as could happen to an edge
        // with both its end vertices in the record.
        if (taken.FindElement(edge, where) || !GkFilletExecutive::GetFilletEdgeuse(edge, tangency))
            return;
        CFilletSet* set = nullptr;
        // The extraction works on sets too and moves targets out of them. The new set is handed on
        // as a plain pointer in problems, and the caller has to take ownership of it.
        if (CFilletSet::FindAndExtractLoopEdges(brep, edge, sets, taken, set) && set) {
            problems.Add(set);
            made = 1;
        }
    };
    // The record's indexes come from a run on one copy of the B-rep and are looked up in another,
    // which relies on copies listing their vertices and edges in the same order.
    for (unsigned long i = 0; i < record.m_aFailedVertices.GetSize(); ++i) {
        unsigned long const index = record.m_aFailedVertices[i];
        if (index >= vertices.GetSize())
            continue;
        at.ReSet();
        vertices[index]->GetEdges(at);
        for (unsigned long e = 0; e < at.GetSize(); ++e)
            extract(at[e]);
    }
    for (unsigned long i = 0; i < record.m_aFailedEdges.GetSize(); ++i) {
        unsigned long const index = record.m_aFailedEdges[i];
        if (index < edges.GetSize())
            extract(edges[index]);
    }
    return made;
}

// The problem set's targets named again by the edges their tags are on now.
long my_update_problem_set(GkBrep* brep, CFilletSet* set)
{
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    // Runs from the last target to the first, because removing one shifts those behind it. With
    // three targets, removing 1 moves 2, which has been dealt with, and leaves 0 in place.
    for (unsigned long t = set->Targets.GetSize(); t-- > 0;) {
        // An index goes stale when an earlier chain changes the edge list, while the attribute's
        // users show which edges carry the tag now. A target without a tag counts as having no
        // users.
        GkAttribute* const tag = set->Targets.GetDataArray()[t].TagAttribute;
        GkTA<GkAObject*> users(0, nullptr, 0);
        if (tag)
            tag->GetUsers(users);
        // Without users the edge is gone, which is not a failure: the target is dropped with its
        // tag. This can leave the set empty, and MultiTangentEdgesFilleting then refuses it.
        if (users.GetSize() == 0) {
            delete tag;
            set->Targets.RemoveAt(t, 1);
            continue;
        }
        unsigned long position = 0;
        int found = 0;
        // Users that are not in this B-rep's edge list are passed over, and the first that is in
        // it gives the new index.
        for (unsigned long u = 0; u < users.GetSize() && !found; ++u)
            found = edges.FindElement(static_cast<GkEdge*>(users[u]), position);
        // Users of which none is in this B-rep are an error. Targets handled before this one have
        // already been renamed or dropped.
        if (!found) {
            GK_INTERFACE_REPORT(1001);
            return 1001;
        }
        set->Targets.GetDataArray()[t].EdgeIndex = (uint32_t)position;
        delete tag;
        set->Targets.GetDataArray()[t].TagAttribute = nullptr;
    }
    return 1000;
}

// Whether any of the first count sets (fewer when the extraction took some
// off the list) still names an edge.
int my_targets_left(GkTA<CFilletSet*> const& sets, unsigned long count)
{
    // Both limits are needed: count was taken before the extraction, which can have shortened the
    // list.
    for (unsigned long i = 0; i < count && i < sets.GetSize(); ++i)
        if (sets[i] && sets[i]->Targets.GetSize() > 0)
            return 1;
    return 0;
}

} // namespace

// Rounds a copy of the B-rep and swaps it in on success. The first attempt runs the sets without
// merging. If it fails, the failing chains are taken out and rounded one by one; if that fails
// too, a last run on a fresh copy merges. After success the old B-rep is deleted, so pointers to
// its edges and faces are dead; after failure brep still points to the caller's own.
long GkInterface::PostProcess(const GkContext& context, GkBrep*& brep, GkTA<CFilletSet*>& sets,
                              unsigned long accuracy, int bevelCorners, int debug, GkFilletErrorInfo* errorInfo)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    my_cleanup_filletsets(brep, sets);
    // Rounding may not cost a solid its manifold state, but a B-rep that was not a manifold solid
    // on entry is not held to it.
    int const manifold = brep->IsManifoldSolid();
    // Taken before the extraction can shorten the list. RoundBrepEdges skips places past the end,
    // so the last run can use the same number.
    unsigned long const count = sets.GetSize();
    GkFilletErrorInfo record;
    // Owns the extracted sets until the call returns; problems holds the same pointers without
    // owning them.
    std::vector<std::unique_ptr<CFilletSet>> problemOwner;
    GkTA<CFilletSet*> problems(context);
    std::unique_ptr<GkBrep> working;
    int failed = 0;
    try {
        // The caller's B-rep stays as it is until the end, so the first
        // attempt's copy is taken from it directly; the base copy, which the
        // extraction marks, is only needed once that attempt has failed.
        working.reset(new (context) GkBrep(*brep));
        long status =
            RoundBrepEdges(context, working.get(), 0, 0, sets, 0, count, accuracy, bevelCorners, debug, &record);
        if (status != 1000) {
            debug = 0;
            // From stage 4 on no chains are taken out, and the call goes straight to the last run.
            if (record.m_lStage >= 4) {
                failed = 1;
            } else {
                // The working copy is made from this base after the extraction has marked it, so
                // that my_update_problem_set can find the edges again by their tags. The base
                // itself is dropped at the end of the block.
                std::unique_ptr<GkBrep> base(new (context) GkBrep(*brep));
                if (!my_extract_problem_filletset(base.get(), sets, record, problems))
                    failed = 1;
                else
                    working.reset(new (context) GkBrep(*base));
            }
            for (unsigned long i = 0; i < problems.GetSize(); ++i)
                problemOwner.emplace_back(problems[i]);
        }
        if (!failed && problems.GetSize() > 0) {
            int rounded = 0;
            for (unsigned long i = 0; i < problems.GetSize(); ++i) {
                // Done just before each chain is rounded, since the chains before it may have
                // changed the edge list. A set that cannot be brought up to date is passed over.
                if (my_update_problem_set(working.get(), problems[i]) != 1000)
                    continue;
                // The rounding works in place, so a copy is taken first. If chains 0 and 2 succeed
                // and chain 1 fails, the working copy ends with the rounds of 0 and 2.
                std::unique_ptr<GkBrep> backup(new (context) GkBrep(*working));
                if (MultiTangentEdgesFilleting(context, working.get(), problems[i], accuracy, 0, errorInfo) == 1000) {
                    ++rounded;
                } else {
                    working = std::move(backup);
                }
            }
            // One rounded chain is enough to go on; with none, the last run takes over.
            if (!rounded)
                failed = 1;
        }
        if (!failed && manifold && !working->IsManifoldSolid())
            failed = 1;
    } catch (...) {
        // An exception counts as a failed attempt and leads to the last run instead of leaving the
        // call.
        failed = 1;
    }
    if (failed) {
        long status = 1001;
        try {
            // Starts again from the caller's B-rep, dropping what the earlier attempts did to the
            // working copy. Merging globally also tightens the approximation in RoundBrepEdges
            // from a half to a tenth of the tolerance.
            working.reset(new (context) GkBrep(*brep));
            status = RoundBrepEdges(context, working.get(), 1, 1, sets, 0, count, accuracy, bevelCorners, 0, &record);
            if (status == 1000 && manifold && !working->IsManifoldSolid())
                status = 1001;
            // The extraction moved the failing targets out of the sets; when
            // it moved every one and none of them rounded on its own, this
            // run had nothing left to round and its copy is the solid as it
            // was: no edge asked for was rounded.
            if (status == 1000 && !my_targets_left(sets, count))
                status = 1001;
        } catch (...) {
            status = 1001;
        }
        if (status != 1000) {
            // The caller keeps the B-rep it passed in, and just the working copy is dropped.
            working.reset();
            if (errorInfo)
                *errorInfo = record;
            return 1001;
        }
    }
    // The old B-rep goes only now that the working copy is known to be good enough to keep. brep
    // is a reference, so the caller's pointer moves to the new one.
    delete brep;
    brep = working.release();
    if (errorInfo)
        *errorInfo = record;
    return 1000;
}

// Rounds the edges that carry the given flags with one constant radius. It builds a single set
// with one target for each flagged edge and leaves the copying, the recovery and the swap to
// PostProcess, so brep may point to a new B-rep afterwards.
long GkInterface::FilletSelection(const GkContext& context, GkBrep*& brep, double radius,
                                  unsigned long crossSectionType, unsigned long, double blendScale,
                                  unsigned long accuracy, unsigned long edgeFlags, GkFilletErrorInfo* errorInfo)
{
    // Without flags there is nothing to select. This is tested before the B-rep, so a null one
    // still gives 1000 here.
    if (edgeFlags == 0)
        return 1000;
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    // The set lives in the list: the safe entry's extraction deletes a set it
    // empties and takes off the list, and whatever stays is freed here.
    GkTA<CFilletSet*> list(context);
    CFilletSet* const set = new CFilletSet;
    list.Add(set);
    struct Sets {
        GkTA<CFilletSet*>& list;
        ~Sets()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                delete list[i];
        }
    } ownedSets{list};
    set->CrossSectionType = (int32_t)crossSectionType;
    set->BlendScale = blendScale;
    set->SolverType = 0;
    set->Radii.Add(radius);
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (!edges[i]->TestFlag(edgeFlags))
            continue;
        GkEdgeuse* const use = edges[i]->GetPrimaryEdgeuse();
        GkVector3d point;
        // The picked point lies at 0.3 along the edgeuse and not in the middle, so it is off
        // centre. An edge without an edgeuse fails the call with 1006 before rounding starts.
        long const status = use ? use->NormalizedEvaluate(0.3, 0, point, nullptr) : 1006;
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        CFilletTarget target;
        target.ObjectType = 1;
        // The index refers to the list of this B-rep, though the rounding runs on copies. It holds
        // as long as a copy lists its edges in the same order.
        target.EdgeIndex = (uint32_t)i;
        target.VertexIndex = 0;
        target.SelectionPoint = point;
        target.StartLaw = 0.0;
        target.EndLaw = 1.0;
        set->Targets.Add(target);
        // Set on the stored element, because that is the one whose tag is read and deleted in a
        // recovery.
        set->Targets[set->Targets.GetSize() - 1].TagAttribute = nullptr;
    }
    return PostProcess(context, brep, list, accuracy, 0, 0, errorInfo);
}

// Repeats a run from a pair of files such as a debug dump writes: reads the sets with their
// options, then the B-rep, and rounds it once, without the recovery of PostProcess. Result is set
// only on success, and the caller then owns the B-rep.
long my_process_fillet_file(const GkContext& context, const char* brepPath, const char* filletSetPath,
                            GkBrep*& result)
{
    // Declared before the facade, which keeps using these hooks, and so destroyed after it.
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    unsigned long start = 0, count = 0, accuracy = 0;
    int globalMerge = 0, partialMerge = 0, bevelCorners = 0;
    GkTA<CFilletSet*> sets(context);
    struct Sets {
        GkTA<CFilletSet*>& list;
        ~Sets()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                delete list[i];
        }
    } ownedSets{sets};
    // Fills the options as well as the sets, so it has to come before the rounding call that takes
    // them.
    CFilletSet::ReadFromFile(filletSetPath, sets, start, count, globalMerge, partialMerge, accuracy, bevelCorners);
    std::unique_ptr<GkBrep> brep(new (context) GkBrep());
    long status = brep->ReadFromFile(context, brepPath, GK_FILE_TEXT, 1);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    GkFilletErrorInfo record;
    // Debug is passed as 0, so the repeated run writes no dump of its own.
    status = facade.RoundBrepEdges(context, brep.get(), globalMerge, partialMerge, sets, start, count, accuracy,
                                   bevelCorners, 0, &record);
    if (status != 1000)
        return 1001;
    result = brep.release();
    return 1000;
}
