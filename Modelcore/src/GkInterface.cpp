/*
 * Answers point queries on breps, copies and indexes them, meshes them face by face into an output
 * callback, and keeps the lists of fillet sets that say which edges are to be rounded. Calls
 * report through a status where 1000 is success, and most failures are also sent to the error
 * report. Fillet targets name an edge by its position in the list that GetEdges fills, so an index
 * means something only for the brep it was taken from, in that same edge order. AddEdgeString
 * spreads one law over a chain of tangent edges through AddEdgeUnique, and GetCirclesFromFilletSet
 * reads those shares back to place radii along each edge. Meshing works on a private copy, whose
 * smoothing groups are set before its edges are cut up.
 */
#include "GkInterface.h"
#include "GkInterfaceInternal.h"
#include "GkTessInternal.h"

#include "GkFilletEdgeuseChoice.h"

#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkEllipse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkPoly.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkPolygonOutputCallback.h"
#include "GkSelectionTag.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTess.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>


// The context is only pointed to: the destructor leaves it alone, so it stays the property of
// whoever passed it in.
GkInterfaceCallbacks::GkInterfaceCallbacks(const GkContext* context) : m_pContext(context) {}

GkInterfaceCallbacks::~GkInterfaceCallbacks() {}

// The base versions stand in for a host that supplies nothing: they report 1001 and hand back a
// failure, 0 or null. The output reference is not written, so a caller must look at the status
// before using it.
long GkInterfaceCallbacks::CreateBrepFromID(unsigned long, unsigned long, GkBrep*&)
{
    GK_INTERFACE_REPORT(1001);
    return 1001;
}

long GkInterfaceCallbacks::CreateGkBrep(ON_Brep*, unsigned long, GkBrep*&)
{
    GK_INTERFACE_REPORT(1001);
    return 1001;
}

long GkInterfaceCallbacks::CreateONBrep(GkBrep*, ON_Brep*&)
{
    GK_INTERFACE_REPORT(1001);
    return 1001;
}

// Without a host, a message meant for the user reaches only the error report.
void GkInterfaceCallbacks::UserMessage(char*) { GK_INTERFACE_REPORT(1001); }

// Answers 0, the same value as a plain no, so only the error report tells that nobody looked the
// id up.
int GkInterfaceCallbacks::IsMesh(unsigned long)
{
    GK_INTERFACE_REPORT(1001);
    return 0;
}

GkPolyBrep* GkInterfaceCallbacks::CreatePolyFromSAG(GkSAGObject*, unsigned long, const CMeshingData&, int)
{
    GK_INTERFACE_REPORT(1001);
    return nullptr;
}

GkPolyBrep* GkInterfaceCallbacks::CreatePolyFromID(unsigned long, unsigned long, const CMeshingData&, int)
{
    GK_INTERFACE_REPORT(1001);
    return nullptr;
}

CBooleanData::CBooleanData()
    : ObjectIDs(0, nullptr, 0), TreeA(0), TreeB(0), Operation(0), CutMode(0), FilletRadius(0.0), BlendScale(0.0),
      CrossSectionType(0), Reserved(0), FilletAllEdges(0), FilletToolEdges(0), FilletTargetEdges(0),
      FilletNewEdges(0)
{
}

// Runs the default constructor first, because the assignment empties and refills ObjectIDs and so
// needs a built array to work on.
CBooleanData::CBooleanData(const CBooleanData& other) : CBooleanData()
{
    *this = other;
}

CBooleanData& CBooleanData::operator=(const CBooleanData& other)
{
    // Without this test a self-assignment would empty ObjectIDs and then copy from the list it had
    // just emptied.
    if (&other == this)
        return *this;
    // The ids are added one by one, so the old ones must go first: {1, 2} assigned from {7} would
    // otherwise end as {1, 2, 7}.
    ObjectIDs.ReSet();
    for (unsigned long i = 0; i < other.ObjectIDs.GetSize(); ++i)
        ObjectIDs.Add(other.ObjectIDs[i]);
    TreeA = other.TreeA;
    TreeB = other.TreeB;
    Operation = other.Operation;
    CutMode = other.CutMode;
    FilletRadius = other.FilletRadius;
    BlendScale = other.BlendScale;
    CrossSectionType = other.CrossSectionType;
    FilletAllEdges = other.FilletAllEdges;
    FilletToolEdges = other.FilletToolEdges;
    FilletTargetEdges = other.FilletTargetEdges;
    FilletNewEdges = other.FilletNewEdges;
    return *this;
}

CBooleanData::~CBooleanData() {}

CShellData::CShellData() : DoShelling(1), DoExtension(1), DoSelfInt(0), ShellRadius(1.0), Faces(0, nullptr, 0) {}

// Replaces the face list rather than extending it, which is why Faces is emptied before the append
// and why self-assignment has to leave early.
CShellData& CShellData::operator=(const CShellData& other)
{
    if (&other == this)
        return *this;
    DoShelling = other.DoShelling;
    DoExtension = other.DoExtension;
    DoSelfInt = other.DoSelfInt;
    ShellRadius = other.ShellRadius;
    Faces.ReSet();
    Faces.Append(other.Faces);
    return *this;
}

CBooleanHistory::CBooleanHistory()
    : ObjectIDs(0, nullptr, 0), Records(0, nullptr, 0), Integer1(2), Integer2(0), Integer3(0), Double1(20.0),
      Double2(0.0), Double3(0.0), Double4(0.0), Integer4(0), Integer5(0), Integer6(0), Double5(0.0), Double6(0.0),
      Double7(0.0)
{
}

// Starts from empty arrays, so the assignment finds no old records to delete and only makes its
// own copies.
CBooleanHistory::CBooleanHistory(const CBooleanHistory& other) : CBooleanHistory()
{
    CBooleanHistory::operator=(other);
}

// A history owns the records its pointers lead to. Assignment therefore deletes its own and makes
// new ones, so that two histories never delete the same record.
CBooleanHistory& CBooleanHistory::operator=(const CBooleanHistory& other)
{
    if (&other == this)
        return *this;
    ObjectIDs.ReSet();
    for (unsigned long i = 0; i < other.ObjectIDs.GetSize(); ++i)
        ObjectIDs.Add(other.ObjectIDs[i]);
    // The records are deleted while the array still lists them; after the reset their pointers
    // would be lost.
    for (unsigned long i = 0; i < Records.GetSize(); ++i)
        delete Records[i];
    Records.ReSet();
    for (unsigned long i = 0; i < other.Records.GetSize(); ++i)
        Records.Add(other.Records[i] ? new CBooleanData(*other.Records[i]) : nullptr);
    Integer1 = other.Integer1;
    Integer2 = other.Integer2;
    Integer3 = other.Integer3;
    Double1 = other.Double1;
    Double2 = other.Double2;
    Double3 = other.Double3;
    Double4 = other.Double4;
    Integer4 = other.Integer4;
    Integer5 = other.Integer5;
    Integer6 = other.Integer6;
    Double5 = other.Double5;
    Double6 = other.Double6;
    Double7 = other.Double7;
    return *this;
}

CBooleanHistory::~CBooleanHistory() { CleanUp(); }

// Serves the destructor and also reuse of a live history: the owned records are deleted, both
// lists end empty, and Double1 goes back to the 20.0 the constructor gives it rather than to 0.
void CBooleanHistory::CleanUp()
{
    for (unsigned long i = 0; i < Records.GetSize(); ++i)
        delete Records[i];
    Records.ReSet();
    ObjectIDs.ReSet();
    Integer2 = Integer3 = Integer4 = Integer5 = 0;
    Double1 = 20.0;
    Double2 = Double3 = Double4 = Double5 = Double6 = Double7 = 0.0;
}

GkInterface::GkInterface(GkInterfaceCallbacks& callbacks) : m_rCallbacks(callbacks) {}

// Asks the topology solver for what lies at the point, within 100 times the brep's tolerance, and
// takes the first solution whose first object is a face. With no such solution it returns 1001
// without a report and leaves face as it was, so face may be read only after 1000.
long GkInterface::GetBrepFaceFromPoint(GkBrep* brep, const GkVector3d& point, GkFace*& face)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    // The solution array works on this stack buffer of 16 entries, so the solutions must be read
    // before the method returns.
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long const status = GkTopologySolver::BrepPointSolve(brep, point, 3, 1, 100.0 * brep->GetTolerance(), 1e20,
                                                         nullptr, solutions);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkObject* const object = solutions[i].m_pObjects[0];
        // A solution may hold no object or one of another kind. The kind test must come before the
        // cast, which checks nothing itself.
        if (object && object->IsKindOf(GK_TYPE_FACE)) {
            face = static_cast<GkFace*>(object);
            return 1000;
        }
    }
    return 1001;
}

namespace {

// The point dropped onto the edge's curve over the edge's interval, within
// ten edge tolerances: 1000 and the parameter when found, 1001 when not, a
// failing drop's status otherwise.
long my_drop_onto_edge(const GkEdge* edge, const GkVector3d& point, double& parameter, GkExtent1d& interval)
{
    // The interval is filled before anything can fail, so callers get it even when the point is
    // not found.
    interval = edge->GetInterval();
    const GkCurve* const curve = edge->GetCurve();
    if (!curve)
        return 1001;
    int found = 0;
    double t = 0.0, distance = 0.0;
    long const status =
        curve->DropPoint(interval, point, nullptr, 10.0 * edge->GetTolerance(), nullptr, found, t, distance);
    // The status is negated so that callers can tell a drop that failed from one that found
    // nothing: a failure with status 1001 comes back as -1001, a plain miss as 1001. Callers test
    // for a value below 0 and turn the sign back before they report it.
    if (status != 1000)
        return -status;
    if (!found)
        return 1001;
    parameter = t;
    return 1000;
}

} // namespace

// Takes edgeIndex as input only and never changes it. A point too far from the edge gives 1001
// without a report; parameter then keeps its old value, while interval already holds the edge's
// range.
long GkInterface::GetBrepEdgeParameter(GkBrep* brep, const GkVector3d& point, unsigned long& edgeIndex,
                                       double& parameter, GkExtent1d& interval)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    GkTA<GkEdge*> edges(*brep->GetContext());
    long status = brep->GetEdges(edges);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    // An index past the edge list names no edge.
    if (edgeIndex >= edges.GetSize()) {
        GK_INTERFACE_REPORT(1007);
        return 1007;
    }
    status = my_drop_onto_edge(edges[edgeIndex], point, parameter, interval);
    if (status < 0) {
        GK_INTERFACE_REPORT(-status);
        return -status;
    }
    return status;
}

// Returns the first edge in list order that lies within reach of the point, not the nearest one.
// Near a vertex where edges 2 and 5 meet, both may be within ten tolerances, and 2 is the answer.
long GkInterface::GetBrepEdgeIndex(GkBrep* brep, const GkVector3d& point, unsigned long& edgeIndex)
{
    // A miss leaves 0 here, which is also the index of a real edge, so only the status tells the
    // two apart.
    edgeIndex = 0;
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    GkTA<GkEdge*> edges(*brep->GetContext());
    long status = brep->GetEdges(edges);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        double parameter = 0.0;
        GkExtent1d interval;
        status = my_drop_onto_edge(edges[i], point, parameter, interval);
        // One failing drop ends the whole search, even if a later edge would have matched; a plain
        // miss just moves on to the next edge.
        if (status < 0) {
            GK_INTERFACE_REPORT(-status);
            return -status;
        }
        if (status == 1000) {
            edgeIndex = i;
            return 1000;
        }
    }
    return 1001;
}

// Stamps index on the faces, edges and vertices, overwriting what was there, but adds increment to
// the second index of the faces: a face holding 3 with an increment of 10 ends at 13. Calling it
// twice therefore shifts that index twice. A list that can't be fetched is passed over silently.
void GkInterface::IndexBrep(GkBrep* brep, unsigned long index, unsigned long increment)
{
    if (!brep)
        return;
    const GkContext& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    if (brep->GetFaces(faces) == 1000)
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->SetUserIndex1(index);
            // MeshBrep hands this second index to the output as the face's material id, so
            // shifting it here changes the ids in the mesh.
            faces[i]->SetUserIndex2(faces[i]->GetUserIndex2() + increment);
        }
    if (brep->GetEdges(edges) == 1000)
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            edges[i]->SetUserIndex1(index);
    if (brep->GetVertices(vertices) == 1000)
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            vertices[i]->SetUserIndex1(index);
}

// Picks the copy constructor by the object's type tag, since the static casts need the exact class
// to be known. Breps and poly breps are handled; another type returns 1001 without a report and
// leaves copy untouched. The new object is the caller's to delete.
long GkInterface::CopySAG(const GkContext& context, const GkSAGObject& object, GkSAGObject*& copy)
{
    long const type = object.GetType();
    if (type == GK_TYPE_BREP) {
        GkBrep* const made = new (context) GkBrep(static_cast<const GkBrep&>(object));
        if (!made) {
            GK_INTERFACE_REPORT(1002);
            return 1002;
        }
        copy = made;
        return 1000;
    }
    if (type == GK_TYPE_POLY_BREP) {
        GkPolyBrep* const made = new (context) GkPolyBrep(static_cast<const GkPolyBrep&>(object));
        if (!made) {
            GK_INTERFACE_REPORT(1002);
            return 1002;
        }
        copy = made;
        return 1000;
    }
    return 1001;
}

// Returns the lowest single bit not set in used: for used = 11 (binary 1011) bits 0 and 1 are
// taken, bit 2 is free, and the result is 4. When all 32 are taken it falls back to 0x8000, a
// group that a neighbour already has.
unsigned long my_find_empty_smooth_group(unsigned long used)
{
    for (unsigned int bit = 0; bit < 32; ++bit) {
        unsigned long const value = 1UL << bit;
        if (!(used & value))
            return value;
    }
    return 0x8000;
}

CFilletTarget::CFilletTarget()
    : TagAttribute(nullptr), ObjectType(0), EdgeIndex(0), VertexIndex(0), SelectionPoint(0.0, 0.0, 0.0),
      StartLaw(0.0), EndLaw(1.0)
{
}

// A copy starts without a tag attribute; code that wants the tag carried over must set it
// afterwards, as the copy constructor of CFilletSet does.
CFilletTarget::CFilletTarget(const CFilletTarget& other)
    : TagAttribute(nullptr), ObjectType(other.ObjectType), EdgeIndex(other.EdgeIndex),
      VertexIndex(other.VertexIndex), SelectionPoint(other.SelectionPoint), StartLaw(other.StartLaw),
      EndLaw(other.EndLaw)
{
}

// TagAttribute is left out on purpose of neither side's value: the target assigned to keeps the
// tag it already had.
CFilletTarget& CFilletTarget::operator=(const CFilletTarget& other)
{
    ObjectType = other.ObjectType;
    EdgeIndex = other.EdgeIndex;
    VertexIndex = other.VertexIndex;
    SelectionPoint = other.SelectionPoint;
    StartLaw = other.StartLaw;
    EndLaw = other.EndLaw;
    return *this;
}

// A new set is active, has no targets and owns no selection group. ReadFromFile relies on the
// BlendScale of 1.5 set here as the value to keep when a file's line can't be read.
CFilletSet::CFilletSet()
    : Modified(0), Active(1), EvaluateFilletsNow(0), CrossSectionType(0), BlendScale(1.5), SolverType(0),
      LawBlendingType(0), Radii(0, nullptr, 0), Parameters(0, nullptr, 0), Targets(0, nullptr, 0),
      SelectionGroup(nullptr)
{
}

namespace {

// Appends a target with the given tag attribute: a target's assignment keeps
// whatever tag the slot held before, and an emptied list keeps its slots.
void my_append_target(GkSArray<CFilletTarget>& targets, const CFilletTarget& target, GkAttribute* tag)
{
    targets.Add(target);
    if (targets.GetSize() > 0)
        targets[targets.GetSize() - 1].TagAttribute = tag;
}

} // namespace

// Settings, radii, parameters and targets are copied, tags included, but the selection group is
// not: the destructor deletes that group, so sharing the pointer would delete it twice. Modified
// starts at 0 whatever the source held.
CFilletSet::CFilletSet(const CFilletSet& other)
    : Modified(0), Active(other.Active), EvaluateFilletsNow(other.EvaluateFilletsNow),
      CrossSectionType(other.CrossSectionType), BlendScale(other.BlendScale), SolverType(other.SolverType),
      LawBlendingType(other.LawBlendingType), Radii(other.Radii), Parameters(other.Parameters),
      Targets(0, nullptr, 0), SelectionGroup(nullptr)
{
    // Byte copies: the copy shares each target's tag attribute.
    Targets.Append(other.Targets);
    for (unsigned long i = 0; i < Targets.GetSize() && i < other.Targets.GetSize(); ++i)
        Targets[i].TagAttribute = other.Targets.GetDataArray()[i].TagAttribute;
}

// Differs from the copy constructor in its tags: each target is added again with a null tag, so
// the assigned set shares no attribute with its source.
CFilletSet& CFilletSet::operator=(const CFilletSet& other)
{
    if (&other == this)
        return *this;
    Active = other.Active;
    EvaluateFilletsNow = other.EvaluateFilletsNow;
    CrossSectionType = other.CrossSectionType;
    BlendScale = other.BlendScale;
    SolverType = other.SolverType;
    LawBlendingType = other.LawBlendingType;
    Parameters.ReSet();
    Parameters.Append(other.Parameters);
    Radii.ReSet();
    Radii.Append(other.Radii);
    // An emptied list keeps its slots along with their old tags, so the targets go back in through
    // my_append_target, which writes the tag after the add.
    Targets.ReSet();
    for (unsigned long i = 0; i < other.Targets.GetSize(); ++i) {
        CFilletTarget target;
        target = other.Targets.GetAt(i);
        my_append_target(Targets, target, nullptr);
    }
    if (other.SelectionGroup) {
        const GkContext& context = *other.SelectionGroup->GetContext();
        // The set deletes its group in the destructor, so it needs one of its own. The copy is
        // made before the old group is deleted, which leaves the old one in place if making the
        // copy throws.
        GkSelectionGroup* const copy = new (context) GkSelectionGroup(context, *other.SelectionGroup);
        delete SelectionGroup;
        SelectionGroup = copy;
    }
    return *this;
}

// The radii, parameters and targets go with their arrays; the selection group
// is the set's own.
CFilletSet::~CFilletSet() { delete SelectionGroup; }

// Writes the sets as labelled text that ReadFromFile scans back with matching format strings, so a
// change to a label or to the order of lines must be made in both. The start, count, merge,
// accuracy and bevel values go into the header only; they don't limit which sets are written. A
// null path or a file that won't open writes nothing.
void CFilletSet::WriteToFile(const char* path, GkTA<CFilletSet*>& sets, unsigned long start, unsigned long count,
                             int globalMerge, int partialMerge, unsigned long accuracy, int bevelCorners)
{
    FILE* const file = path ? std::fopen(path, "w") : nullptr;
    if (!file)
        return;
    std::fprintf(file,
                 "Total FD=%ld, Start FD=%ld, Num FD=%ld, GlobalMerge=%d, PartialMerge=%d, Accuracy=%ld, "
                 "BevelCorners=%d\n",
                 (long)sets.GetSize(), (long)start, (long)count, globalMerge, partialMerge, (long)accuracy,
                 bevelCorners);
    for (unsigned long i = 0; i < sets.GetSize(); ++i) {
        const CFilletSet* const set = sets[i];
        if (!set)
            continue;
        std::fprintf(file, "\n\nFD#=%ld Num Targets=%ld, Active=%d, EvaluateFilletsNow=%d\n", (long)i,
                     (long)set->Targets.GetSize(), (int)set->Active, (int)set->EvaluateFilletsNow);
        std::fprintf(file, "        CrossSectionType=%ld, BlendScale=%.16lg, SolverType=%ld, LawBlendingType=%ld\n",
                     (long)set->CrossSectionType, set->BlendScale, (long)set->SolverType,
                     (long)set->LawBlendingType);
        std::fprintf(file, "        Num Radii=%ld  Num Parameters=%ld\n", (long)set->Radii.GetSize(),
                     (long)set->Parameters.GetSize());
        for (unsigned long r = 0; r < set->Radii.GetSize(); ++r)
            std::fprintf(file, "        R=%.16lg\n", set->Radii[r]);
        for (unsigned long r = 0; r < set->Parameters.GetSize(); ++r)
            std::fprintf(file, "        P=%.16lg\n", set->Parameters[r]);
        for (unsigned long t = 0; t < set->Targets.GetSize(); ++t) {
            CFilletTarget const target = set->Targets.GetAt(t);
            std::fprintf(file, "       %ld) ObjectType=%ld, EdgeIndex=%ld, VertexIndex=%ld\n", (long)t,
                         (long)target.ObjectType, (long)target.EdgeIndex, (long)target.VertexIndex);
            std::fprintf(file, "            SelectionPoint=%.16lg,%.16lg,%.16lg, StartLaw=%lf, EndLaw=%lf\n",
                         target.SelectionPoint.x, target.SelectionPoint.y, target.SelectionPoint.z,
                         target.StartLaw, target.EndLaw);
        }
    }
    std::fclose(file);
}

namespace {

// A count from the file: unreadable is 0, and none may ask for more records
// than the bytes left could hold (each takes more than one byte).
long my_read_count(int fields, long value, long bytesLeft)
{
    // A count that is too large becomes 0 instead of being cut down: with 500 bytes left, a claim
    // of 2000 records reads as none, while 40 stays 40.
    if (fields != 1 || value < 0 || value > bytesLeft)
        return 0;
    return value;
}

long my_bytes_left(FILE* file, long size)
{
    long const at = std::ftell(file);
    // A position that can't be told, or one past the end, counts as nothing left, and
    // my_read_count then turns any positive count into 0.
    return at < 0 || at > size ? 0 : size - at;
}

} // namespace

// Replaces the list with the sets read from the file. If the file can't be opened, the list and
// the output values stay as they were. Once it is open, the old sets are deleted even if the
// header turns out unreadable, and the fields that could not be read come back as 0.
void CFilletSet::ReadFromFile(const char* path, GkTA<CFilletSet*>& sets, unsigned long& start,
                              unsigned long& count, int& globalMerge, int& partialMerge, unsigned long& accuracy,
                              int& bevelCorners)
{
    FILE* const file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return;
    // The file's size is measured up front because each count read later is checked against the
    // bytes still ahead of it.
    std::fseek(file, 0, SEEK_END);
    long const size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    long total = 0, first = 0, number = 0, level = 0;
    int global = 0, partial = 0, bevel = 0;
    int const header =
        std::fscanf(file,
                    "Total FD=%ld, Start FD=%ld, Num FD=%ld, GlobalMerge=%d, PartialMerge=%d, Accuracy=%ld, "
                    "BevelCorners=%d\n",
                    &total, &first, &number, &global, &partial, &level, &bevel);
    total = my_read_count(header >= 1 ? 1 : 0, total, my_bytes_left(file, size));
    start = (unsigned long)first;
    count = (unsigned long)number;
    globalMerge = global;
    partialMerge = partial;
    accuracy = (unsigned long)level;
    bevelCorners = bevel;
    // The list holds the only use of these sets that this method respects: they are deleted here,
    // so a pointer to one kept elsewhere is dead after the call.
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    sets.ReSet();
    for (long i = 0; i < total; ++i) {
        CFilletSet* const set = new CFilletSet;
        // The set joins the list before its fields are read, so it has an owner from the start and
        // a partly read set still stays in the list with its defaults.
        sets.Add(set);
        long index = 0, targets = 0, section = 0, solver = 0, law = 0, nRadii = 0, nParameters = 0;
        int active = 1, now = 0;
        int fields = std::fscanf(file, "\n\nFD#=%ld Num Targets=%ld, Active=%d, EvaluateFilletsNow=%d\n", &index,
                                 &targets, &active, &now);
        // The target count is the second field of the line, so it counts only when at least two
        // were read. The targets themselves come after the radii and parameters, and the count is
        // held until then.
        targets = my_read_count(fields >= 2 ? 1 : 0, targets, my_bytes_left(file, size));
        set->Active = active;
        set->EvaluateFilletsNow = now;
        // Starting from the set's own value means that a line that doesn't match leaves the
        // constructor's scale in place instead of 0.
        double scale = set->BlendScale;
        std::fscanf(file, "        CrossSectionType=%ld, BlendScale=%lg, SolverType=%ld, LawBlendingType=%ld\n",
                    &section, &scale, &solver, &law);
        set->CrossSectionType = (int32_t)section;
        set->BlendScale = scale;
        set->SolverType = (int32_t)solver;
        set->LawBlendingType = (int32_t)law;
        fields = std::fscanf(file, "        Num Radii=%ld  Num Parameters=%ld\n", &nRadii, &nParameters);
        nRadii = my_read_count(fields >= 1 ? 1 : 0, nRadii, my_bytes_left(file, size));
        nParameters = my_read_count(fields >= 2 ? 1 : 0, nParameters, my_bytes_left(file, size));
        for (long r = 0; r < nRadii; ++r) {
            double value = 0.0;
            std::fscanf(file, "        R=%lg\n", &value);
            set->Radii.Add(value);
        }
        for (long r = 0; r < nParameters; ++r) {
            double value = 0.0;
            std::fscanf(file, "        P=%lg\n", &value);
            set->Parameters.Add(value);
        }
        for (long t = 0; t < targets; ++t) {
            long number = 0, type = 0, edge = 0, vertex = 0;
            // These are the values of a fresh target, a law running from 0 to 1 at the origin, and
            // they remain for the fields a scan doesn't reach.
            double x = 0.0, y = 0.0, z = 0.0, s = 0.0, e = 1.0;
            std::fscanf(file, "       %ld) ObjectType=%ld, EdgeIndex=%ld, VertexIndex=%ld\n", &number, &type, &edge,
                        &vertex);
            std::fscanf(file, "            SelectionPoint=%lg,%lg,%lg, StartLaw=%lf, EndLaw=%lf\n", &x, &y, &z, &s,
                        &e);
            CFilletTarget target;
            target.ObjectType = (int32_t)type;
            target.EdgeIndex = (uint32_t)edge;
            target.VertexIndex = (uint32_t)vertex;
            target.SelectionPoint = GkVector3d(x, y, z);
            target.StartLaw = s;
            target.EndLaw = e;
            my_append_target(set->Targets, target, nullptr);
        }
    }
    std::fclose(file);
}

// Looks for a target that sits on the chain of tangent edges through the given edge and moves it
// into a set of its own. It returns 1 at the first match, with the new set in made and the entire
// chain appended to taken, and 0 with made null otherwise. The new set is not put into sets, so it
// is the caller's to keep or delete.
int CFilletSet::FindAndExtractLoopEdges(GkBrep* brep, GkEdge* edge, GkTA<CFilletSet*>& sets,
                                        GkTA<GkEdge*>& taken, CFilletSet*& made)
{
    made = nullptr;
    if (sets.GetSize() == 0 || !brep || !edge)
        return 0;
    const GkContext& context = *brep->GetContext();
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    GkTA<GkEdge*> chain(context);
    GkTA<GkOrTy> orientations(context);
    edge->FindTangentEdgeString(3.0, chain, orientations);
    // Sets are tried from last to first, so when several hold a target on the chain the latest one
    // in the list gives it up.
    for (unsigned long s = sets.GetSize(); s-- > 0;) {
        CFilletSet* const set = sets[s];
        if (!set)
            continue;
        for (unsigned long c = 0; c < chain.GetSize(); ++c) {
            unsigned long index = 0;
            // Targets know their edges by index, so the chain's edge must first be turned into its
            // position in the brep's list; an edge not found there can match no target.
            if (!edges.FindElement(chain[c], index))
                continue;
            for (unsigned long t = 0; t < set->Targets.GetSize(); ++t) {
                CFilletTarget target = set->Targets.GetAt(t);
                if (target.EdgeIndex != index)
                    continue;
                // The copy brings over the radii, parameters and other settings, then drops the
                // targets so that only the matched one is put back. It must be made before the
                // target is removed below, since the source set may be deleted there.
                made = new CFilletSet(*set);
                made->Targets.ReSet();
                GkAttribute* const tag = new (context) GkAttribute(110, GK_ATTR_SHARE_KEEP);
                // The same attribute is hung on the edge and recorded in the target, which ties
                // the two together by pointer as well as by index.
                chain[c]->AddAttribute(tag);
                my_append_target(made->Targets, target, tag);
                set->Targets.RemoveAt(t, 1);
                // A set left without targets leaves the list, and nobody
                // else holds it.
                if (set->Targets.GetSize() == 0) {
                    sets.RemoveAt(s, 1);
                    delete set;
                }
                taken.Append(chain);
                // Leaving at once matters: the set may just have been deleted and the list
                // shortened, so none of the loops could go on.
                return 1;
            }
        }
    }
    return 0;
}

namespace {

// Builds the face's trim curves again and returns the status. The six doubles only satisfy the
// call's output arguments and are dropped.
long my_rebuild_trims(GkFace* face)
{
    double a, b, c, d, e, f;
    return face->CreateTrimCurves(1, nullptr, nullptr, a, b, c, d, e, f);
}

} // namespace

// Copies the brep, groups its faces for smoothing, sets the tessellator up, then meshes, outputs
// and frees one face at a time. A face that fails gets one more try over rebuilt trim curves; if
// that fails too it is reported and skipped, and the run can still return 1000. An exception ends
// in 1001, possibly after some faces have already been output.
long GkInterface::MeshBrep(const GkBrep* brep, GkPolygonOutputCallback& output, const CMeshingData& tolerances,
                           int debug)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1006);
        return 1006;
    }
    // The UV ratio is the floor under which a surface patch is split no
    // further (0: the default floor). Below 0, or NaN, there is no floor, and
    // a patch that a test keeps failing is halved until its box stops
    // shrinking and then for ever.
    if (!(tolerances.MinEdgeLengthRatioUV >= 0.0)) {
        GK_INTERFACE_REPORT(1007);
        return 1007;
    }
    // 0 switches the length and the aspect test off; a length or a ratio
    // below 0 means nothing, and was read as every edge too long, every
    // triangle too thin: millions of points down to the UV floor.
    if (tolerances.MaxEdgeLength < 0.0 || tolerances.MaxAspectRatio < 0.0) {
        GK_INTERFACE_REPORT(1007);
        return 1007;
    }
    try {
        const GkContext& context = *brep->GetContext();
        GkCurveTessDriver curveDriver(0, tolerances.EdgeChordHeightTol, tolerances.EdgeAngleTol,
                                      tolerances.MaxEdgeLength, 1e-5, 0);
        GkSurfaceTessDriver surfaceDriver(tolerances.FaceChordHeightTol, tolerances.FaceAngleTol,
                                          tolerances.MaxEdgeLength, 0.0, tolerances.MinEdgeLengthRatioUV,
                                          tolerances.MaxAspectRatio);
        // The tessellator takes the copy over in its first phase.
        std::unique_ptr<GkBrep> copy(new (context) GkBrep(*brep));
        if (!copy) {
            GK_INTERFACE_REPORT(1002);
            return 1002;
        }
        GkTess tess(context, curveDriver, surfaceDriver);
        GkTA<GkFace*> faces(context);
        long status = copy->GetFaces(faces);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // The centres go into the copy, so the caller's brep, which is const here, is not altered.
        // This has to come before the first phase, which sets up what it finds in the copy.
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            my_add_disc_centre(*faces[i]->GetContext(), *copy, faces[i]);
        if (debug) {
            GkTessDebugTolerance const lines[] = {{"FaceAngleTol", tolerances.FaceAngleTol},
                                                  {"EdgeAngleTol", tolerances.EdgeAngleTol},
                                                  {"FaceChordHeightTol", tolerances.FaceChordHeightTol},
                                                  {"EdgeChordHeightTol", tolerances.EdgeChordHeightTol},
                                                  {"MaxEdgeLength", tolerances.MaxEdgeLength},
                                                  {"MaxAspectRatio", tolerances.MaxAspectRatio},
                                                  {"MinEdgeLengthRatioUV", tolerances.MinEdgeLengthRatioUV}};
            my_write_tess_debug_files(*copy, lines, sizeof lines / sizeof lines[0]);
        }
        // The smoothing groups go by which faces meet, which the first
        // phase leaves as it is while it cuts their edges into many: they
        // are found over the few edges of the copy.
        SmoothBrep(copy.get());
        int failed = 0;
        // The unique_ptr lets go before the call, because the tessellator takes the brep over
        // there. Holding on to it would delete the brep a second time when the pointer goes out of
        // scope.
        GkBrep* const working = copy.release();
        status = tess.Phase1SetupBrep(working, failed, nullptr);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // The list is emptied and filled again so that the loop below runs over the faces as the
        // first phase left them.
        faces.ReSet();
        status = working->GetFaces(faces);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        // Each face is output right after it is meshed: the normals at its
        // points take the partials the points came with.
        GkTessPartialsScope partials;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFace* const face = faces[i];
            // Material and smoothing group are set ahead of the polygons they belong to, as the
            // output call for the face passes neither. A face without an upward use gets group 0.
            output.SetMatID(face->GetUserIndex2());
            GkFaceuse* const upward = face->GetUpwardFaceuse();
            output.SetSmooth(upward ? upward->GetUserIndex1() : 0);
            if (tess.Phase2CreateFacePolygons(face) != 1000) {
                // The second try replaces the face's parameter space curves: the old ones must go
                // before the trims are built again.
                face->RemoveParameterSpaceCurves();
                // A face left out of a run that returns 1000 is told: the
                // host's mesh has a hole there.
                if (my_rebuild_trims(face) != 1000) {
                    tess.Phase3DeleteFacePolygons(face);
                    gkos_ErrorMessage(1024, "GkInterface", __LINE__, "Face Tessellate Failed");
                    continue;
                }
                // The failed try took the face's cache with it: the second
                // runs on one made again over the rebuilt curves.
                if (my_set_up_face_again(tess, face) != 1000 || tess.Phase2CreateFacePolygons(face) != 1000) {
                    tess.Phase3DeleteFacePolygons(face);
                    gkos_ErrorMessage(1024, "GkInterface", __LINE__, "Face Tessellate Failed");
                    continue;
                }
            }
            tess.OutputFacePolygons(face, output);
            // Each path through the loop ends with this release, the two failing ones included, so
            // the polygons of one face are gone before the next is begun.
            tess.Phase3DeleteFacePolygons(face);
        }
        status = (long)output.CompletedPolygonOutput();
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
        return 1000;
    } catch (...) {
        return 1001;
    }
}

// Gives each face a one-bit group that differs from those of the faces it shares an edge with, as
// long as a bit is free. On a box the first face gets 1, a neighbour 2, a face touching both 4,
// and the face opposite the first gets 1 again, since they share no edge. The group is kept on the
// upward faceuse, where MeshBrep reads it. A null brep counts as done.
long GkInterface::SmoothBrep(GkBrep* brep)
{
    if (!brep)
        return 1000;
    const GkContext& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    // The groups are cleared first because a face not yet reached must add nothing to used; values
    // left from an earlier run would block bits for no reason.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (GkFaceuse* upward = faces[i]->GetUpwardFaceuse())
            upward->SetUserIndex1(0);
    GkTA<GkLoop*> loops(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkFace*> around(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* const face = faces[i];
        unsigned long used = 0;
        loops.ReSet();
        face->GetLoops(loops);
        for (unsigned long l = 0; l < loops.GetSize(); ++l) {
            edges.ReSet();
            loops[l]->GetEdges(edges);
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                around.ReSet();
                edges[e]->GetFaces(around);
                for (unsigned long k = 0; k < around.GetSize(); ++k)
                    if (around[k] != face)
                        if (GkFaceuse* upward = around[k]->GetUpwardFaceuse())
                            used |= upward->GetUserIndex1();
            }
        }
        if (GkFaceuse* upward = face->GetUpwardFaceuse())
            upward->SetUserIndex1(my_find_empty_smooth_group(used));
    }
    return 1000;
}

// ---- fillet sets ------------------------------------------------------------------

long GkInterface::AddEdgeUnique(GkBrep*, unsigned long edgeIndex, GkTA<CFilletSet*>& sets, int& setIndex,
                                double radius, const GkTA<double>& parameters, const GkTA<double>& radii,
                                long crossSectionType, long solverType, double blendScale, long lawBlendingType,
                                double startLaw, double endLaw, const GkVector3d& selectionPoint)
{
    // This index stands for no edge: the set's settings are written, but no target is removed or
    // added.
    const unsigned long kNoEdge = 99999999UL;
    if (edgeIndex != kNoEdge) {
        int unused = 0;
        // The edge is taken out of the sets before it is added again, so adding it twice to a set
        // replaces its target instead of doubling it.
        RemoveEdge(edgeIndex, sets, unused);
    }
    CFilletSet* set = nullptr;
    if (setIndex < 0) {
        set = new CFilletSet;
        setIndex = (int)sets.Add(set);
    } else if ((unsigned long)setIndex >= sets.GetSize() || !sets[(unsigned long)setIndex]) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    } else {
        set = sets[(unsigned long)setIndex];
    }
    set->Active = 1;
    set->EvaluateFilletsNow = 0;
    set->CrossSectionType = (int32_t)crossSectionType;
    set->BlendScale = blendScale;
    set->LawBlendingType = (int32_t)lawBlendingType;
    set->SolverType = (int32_t)solverType;
    // The lists are emptied on each call, which lets AddEdgeString call this once per edge with
    // the same radii without piling them up.
    set->Radii.ReSet();
    set->Parameters.ReSet();
    if (solverType == 2) {
        set->Radii.Append(radii);
        // The parameters arrive as percentages and are stored as fractions: 25 becomes 0.25. With
        // other solver types the set holds just the single radius and no parameters.
        for (unsigned long i = 0; i < parameters.GetSize(); ++i)
            set->Parameters.Add(parameters[i] / 100.0);
    } else {
        set->Radii.Add(radius);
    }
    if (edgeIndex != kNoEdge) {
        CFilletTarget target;
        target.ObjectType = 1;
        target.EdgeIndex = (uint32_t)edgeIndex;
        target.VertexIndex = 0;
        target.SelectionPoint = selectionPoint;
        target.StartLaw = startLaw;
        target.EndLaw = endLaw;
        my_append_target(set->Targets, target, nullptr);
    }
    return 1000;
}

namespace {

// An edge's length over its interval: to 1e-9 of its rough length, then 100
// times looser, then the rough length of 100 steps.
double my_edge_length(const GkEdge* edge)
{
    const GkCurve* const curve = edge->GetCurve();
    if (!curve)
        return 0.0;
    GkExtent1d const interval = edge->GetInterval();
    // The tolerances below are relative to this 10-step estimate, so they fit small and large
    // edges alike: a rough length of 200 asks for 2e-7 first and 2e-5 next.
    double const rough = curve->ApproximateLength(interval, 10);
    double length = 0.0;
    if (curve->Length(interval, 1e-9 * rough, length) == 1000)
        return length;
    if (curve->Length(interval, 1e-7 * rough, length) == 1000)
        return length;
    return curve->ApproximateLength(interval, 100);
}

} // namespace

// Finds the chain of tangent edges through the picked edge and adds each to the same set, with the
// share of the law that matches its part of the total length. The two unnamed law arguments are
// ignored, since the shares are worked out here. If an edge fails, those added before it stay in
// the set.
long GkInterface::AddEdgeString(GkBrep* brep, unsigned long edgeIndex, GkTA<CFilletSet*>& sets, int& setIndex,
                                double radius, const GkTA<double>& parameters, const GkTA<double>& radii,
                                long crossSectionType, long solverType, double blendScale, long lawBlendingType,
                                double, double, const GkVector3d& selectionPoint)
{
    if (!brep) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    const GkContext& context = *brep->GetContext();
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    if (edgeIndex >= edges.GetSize()) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkEdge* const picked = edges[edgeIndex];
    GkTA<GkEdge*> chain(context);
    GkTA<GkOrTy> orientations(context);
    long status = picked->FindTangentEdgeString(3.0, chain, orientations);
    if (status != 1000) {
        GK_INTERFACE_REPORT(status);
        return status;
    }
    unsigned long const n = chain.GetSize();
    std::vector<double> lengths(n);
    double total = 0.0;
    for (unsigned long i = 0; i < n; ++i)
        total += lengths[i] = my_edge_length(chain[i]);
    unsigned long at = 0;
    chain.FindElement(picked, at);
    // With 5 edges and the pick at position 3, the chain is turned round and the pick moves to
    // position 1. The lengths must be swapped along with the edges, or the shares below would go
    // to the wrong ones.
    if (n >= 2 && at >= n / 2) {
        // The law runs from the chain's end nearer the picked edge.
        for (unsigned long i = 0, j = n - 1; i < j; ++i, --j) {
            GkEdge* const e = chain[i];
            chain[i] = chain[j];
            chain[j] = e;
            std::swap(lengths[i], lengths[j]);
            GkOrTy const o = orientations[i];
            orientations[i] = orientations[j];
            orientations[j] = o;
        }
        for (unsigned long i = 0; i < n; ++i)
            orientations[i] = orientations[i] == 1 ? (GkOrTy)2 : (GkOrTy)1;
    }
    double running = 0.0;
    for (unsigned long i = 0; i < n; ++i) {
        GkEdge* const edge = chain[i];
        unsigned long index = 0;
        if (!edges.FindElement(edge, index))
            index = 0;
        GkVector3d point = selectionPoint;
        // The user's own point is kept on the picked edge unless the solver type is 2 and the
        // chain has several edges. In that case the point must tell the edge's direction, which a
        // free pick would not do.
        if (!(edge == picked && (solverType != 2 || n == 1))) {
            GkExtent1d const interval = edge->GetInterval();
            // The point is set off the middle on purpose: GetCirclesFromFilletSet takes a point
            // past the middle as a reversed edge. On an interval from 0 to 10, orientation 2 gives
            // 6, which is past 5 and so reversed, and the other gives 4.
            double const fraction = orientations[i] == 2 ? 0.6 : 0.4;
            if (edge->GetCurve())
                edge->GetCurve()->EvaluatePoint(interval.Evaluate(fraction), point);
        }
        // Lengths 2, 3 and 5 give the shares 0 to 0.2, 0.2 to 0.5 and 0.5 to 1. Each edge starts
        // at exactly the value where the one before ended. When the total is 0, each edge gets the
        // full range from 0 to 1.
        double const startLaw = total > 0.0 ? running / total : 0.0;
        running += lengths[i];
        double const endLaw = total > 0.0 ? running / total : 1.0;
        // If setIndex came in negative, the first call creates the set and writes its index back,
        // and the remaining edges of the chain then join that set.
        status = AddEdgeUnique(brep, index, sets, setIndex, radius, parameters, radii, crossSectionType,
                               solverType, blendScale, lawBlendingType, startLaw, endLaw, point);
        if (status != 1000) {
            GK_INTERFACE_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Takes the edge out of the sets and marks those it changed as modified. A set left without
// targets stays in the list, so the indexes callers hold on sets remain valid. An edge that is in
// no set is no error.
long GkInterface::RemoveEdge(unsigned long edgeIndex, GkTA<CFilletSet*>& sets, int&)
{
    for (unsigned long s = 0; s < sets.GetSize(); ++s) {
        CFilletSet* const set = sets[s];
        if (!set)
            continue;
        for (unsigned long t = 0; t < set->Targets.GetSize(); ++t) {
            CFilletTarget const target = set->Targets.GetAt(t);
            if (target.ObjectType == 1 && target.EdgeIndex == edgeIndex) {
                set->Targets.RemoveAt(t, 1);
                set->Modified = 1;
                // The search of this set ends here, so the index t is not used after the removal
                // has shifted the targets behind it.
                break;
            }
        }
    }
    return 1000;
}

// Fills three parallel lists, where entry i of each describes one circle: the point on the edge,
// the radius and the curve's first derivative there. The lists are emptied first, and on a failure
// they keep what was gathered up to then.
long GkInterface::GetCirclesFromFilletSet(GkBrep* brep, CFilletSet* set, GkTA<GkVector3d>& points,
                                          GkTA<double>& radii, GkTA<GkVector3d>& derivatives)
{
    points.ReSet();
    radii.ReSet();
    derivatives.ReSet();
    if (!brep || !set) {
        GK_INTERFACE_REPORT(1001);
        return 1001;
    }
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    for (unsigned long t = 0; t < set->Targets.GetSize(); ++t) {
        CFilletTarget const target = set->Targets.GetAt(t);
        if (target.EdgeIndex >= edges.GetSize()) {
            GK_INTERFACE_REPORT(1001);
            return 1001;
        }
        GkEdge* const edge = edges[target.EdgeIndex];
        double parameter = 0.0;
        GkExtent1d interval;
        long status = my_drop_onto_edge(edge, target.SelectionPoint, parameter, interval);
        if (status < 0) {
            GK_INTERFACE_REPORT(-status);
            return -status;
        }
        // The selection point lies too far from the edge to be placed on it; this returns 1001
        // without a report, unlike a failing drop.
        if (status != 1000)
            return 1001;
        // For solver types with a law, the side of the middle on which the selection point falls
        // decides the direction in which the law runs along this edge.
        int const reversed = parameter > 0.5 * (interval.GetMin() + interval.GetMax());
        // No null test is needed: the drop above returns 1000 only for an edge that has a curve.
        const GkCurve* const curve = edge->GetCurve();
        auto append = [&](double at, double radius) -> long {
            GkVector3d derivs[2];
            long const evaluated = curve->Evaluate(at, 1, 0, derivs);
            if (evaluated != 1000) {
                GK_INTERFACE_REPORT(evaluated);
                return evaluated;
            }
            points.Add(derivs[0]);
            radii.Add(radius);
            derivatives.Add(derivs[1]);
            return 1000;
        };
        // These types have one constant radius, so a single circle is placed at the selection
        // point itself, with radius 0 if the set holds none.
        if (set->SolverType == 0 || set->SolverType == 1) {
            if ((status = append(parameter, set->Radii.GetSize() ? set->Radii[0] : 0.0)) != 1000)
                return status;
            continue;
        }
        unsigned long const np = set->Parameters.GetSize();
        if (np == 0)
            continue;
        // The parameters are rescaled so that the first one is 0 and the last 1 along the whole
        // chain; the target's law values say which stretch of that belongs to this edge.
        GkExtent1d const range(set->Parameters[0], set->Parameters[np - 1]);
        GkExtent1d const share(target.StartLaw, target.EndLaw);
        for (unsigned long j = 0; j < set->Radii.GetSize() && j < np; ++j) {
            double tj = 0.0;
            if (range.Inversion(set->Parameters[j], tj) != 1000)
                continue;
            // Both ends belong to the edge, so a radius that falls exactly where two edges meet
            // gives a circle on each of them.
            if (tj < target.StartLaw || tj > target.EndLaw)
                continue;
            double u = 0.0;
            // The position along the chain is turned into one along this edge: with a share from
            // 0.2 to 0.5, tj = 0.35 gives u = 0.5, and tj = 0.26 gives 0.2, or 0.8 on a reversed
            // edge. A share that can't be inverted skips the radius.
            if (share.Inversion(tj, u) != 1000)
                continue;
            if (reversed)
                u = 1.0 - u;
            if ((status = append(interval.Evaluate(u), set->Radii[j])) != 1000)
                return status;
        }
    }
    return 1000;
}

// Leaves the choice to gkfillet_ChooseEdgeuse and supplies the angle test for it. A null result is
// what my_cleanup_filletsets takes as an edge that can't be rounded.
GkEdgeuse* my_get_fillet_edgeuse2(GkEdge* edge)
{
    // Faces meeting within 5 degrees of tangency are not rounded.
    double const cos85 = std::cos(85.0 * 3.141592653589793 / 180.0);
    return gkfillet_ChooseEdgeuse(edge, "GkInterface",
                                  [cos85](const GkVector3d& pb, const GkVector3d& pn, const GkVector3d& qb,
                                          const GkVector3d& qn) {
                                      return std::fabs(qb.Dot(pn)) < cos85 || std::fabs(pb.Dot(qn)) < cos85;
                                  });
}

// Drops from the active sets the targets whose index is past the brep's edge list or whose edge
// has no usable edgeuse. Inactive sets are left as they are, and a set that loses all its targets
// stays in the list, empty.
void my_cleanup_filletsets(GkBrep* brep, GkTA<CFilletSet*>& sets)
{
    if (!brep)
        return;
    GkTA<GkEdge*> edges(*brep->GetContext());
    brep->GetEdges(edges);
    for (unsigned long s = 0; s < sets.GetSize(); ++s) {
        CFilletSet* const set = sets[s];
        if (!set || !set->Active)
            continue;
        // Runs from the back, because a removal moves the later targets down by one and a forward
        // loop would step over the next one.
        for (unsigned long t = set->Targets.GetSize(); t-- > 0;) {
            CFilletTarget const target = set->Targets.GetAt(t);
            // A target of another type is reported but not dropped for that alone; it still goes
            // through the edge test below.
            if (target.ObjectType != 1)
                GK_INTERFACE_REPORT(1001);
            if (target.EdgeIndex >= edges.GetSize() || !my_get_fillet_edgeuse2(edges[target.EdgeIndex]))
                set->Targets.RemoveAt(t, 1);
        }
    }
}
