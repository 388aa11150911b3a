#ifndef GKINTERFACE_H
#define GKINTERFACE_H

// The high-level modelling interface: the host's entry point for whole
// modelling operations, its callbacks and the option records it fills.

#include "GkExtent1d.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAttribute;
class GkBSplineCurve;
class GkBSplineSurface;
class GkBrep;
class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkExtent3d;
class GkFace;
class GkFilletErrorInfo;
class GkFilletSolver;
class GkPolyBrep;
class GkPolygonOutputCallback;
class GkSAGObject;
class GkSelectionGroup;
class CFilletSet;
class ON_Brep; // the host's own B-rep, handled only as an opaque pointer

// The tolerance record of meshing, filled by the host. A value of 0 switches
// its test off. Plain data: no constructor, copied byte for byte.
struct CMeshingData {
    int32_t HostWord; // the host's own; the kernel neither reads nor writes it
    double FaceAngleTol;         // degrees
    double EdgeAngleTol;         // degrees
    double FaceChordHeightTol;   // model units
    double EdgeChordHeightTol;   // model units
    double MaxEdgeLength;        // model units
    double MaxAspectRatio;       // ratio
    double MinEdgeLengthRatioUV; // ratio
};

// The hooks through which the kernel asks the host for its objects. The
// defaults report 1001 from "GkInterface"; a host overrides what it offers.
class GkInterfaceCallbacks {
public:
    explicit GkInterfaceCallbacks(const GkContext* context);

    virtual long CreateBrepFromID(unsigned long id, unsigned long accuracyLevel, GkBrep*& brep);
    virtual long CreateGkBrep(ON_Brep* host, unsigned long accuracyLevel, GkBrep*& brep);
    virtual long CreateONBrep(GkBrep* brep, ON_Brep*& host);
    virtual void UserMessage(char* text);
    virtual int IsMesh(unsigned long id);
    virtual GkPolyBrep* CreatePolyFromSAG(GkSAGObject* object, unsigned long accuracyLevel,
                                          const CMeshingData& meshing, int subtracted);
    virtual GkPolyBrep* CreatePolyFromID(unsigned long id, unsigned long accuracyLevel, const CMeshingData& meshing,
                                         int subtracted);
    // Virtual so that a host deleting its override through this type
    // destroys all of it.
    virtual ~GkInterfaceCallbacks();

    const GkContext* GetContext() const { return m_pContext; }

protected:
    const GkContext* m_pContext; // kept for the host's overrides; the kernel does not read it
};

// One boolean request, filled by the host. Operation is compared unsigned.
class CBooleanData {
public:
    // Every number zero and no ids.
    CBooleanData();
    // Both copy the id list and every field but the reserved word.
    CBooleanData(const CBooleanData& other);
    CBooleanData& operator=(const CBooleanData& other);
    ~CBooleanData();

    GkSArray<unsigned long> ObjectIDs;
    int32_t TreeA;
    int32_t TreeB;
    uint32_t Operation;
    int32_t CutMode;
    double FilletRadius;
    double BlendScale;
    uint32_t CrossSectionType;
    uint32_t Reserved; // not interpreted
    int32_t FilletAllEdges;
    int32_t FilletToolEdges;
    int32_t FilletTargetEdges;
    int32_t FilletNewEdges;
};

// Options of polygon booleans; only the first field is read.
struct CPolyBooleanData {
    int32_t RemoveCoPlanar;
};

// One shell request.
class CShellData {
public:
    CShellData();
    CShellData& operator=(const CShellData& other);

    // The shell-data text file. The record's writer answers 0 when the file
    // cannot be opened, else the result of closing it.
    int WriteToFile(const char* path) const;
    // The header from the arguments and a line for each listed face that is
    // in the B-rep, with its place in the B-rep's face list.
    static void WriteToFile(const char* path, GkBrep* brep, int doShelling, int doExtension, int doSelfInt,
                            double radius, const GkTA<GkFace*>& faces);
    // A new record (the caller's) from the file; record untouched when the
    // file cannot be opened.
    static void ReadFromFile(const char* path, CShellData*& record);
    // Switches, radius, the B-rep's faces at the recorded places and the
    // eight recorded result counts.
    static void ReadFromFile(const char* path, GkBrep* brep, int& doShelling, int& doExtension, int& doSelfInt,
                             double& radius, GkTA<GkFace*>& faces, unsigned long& faceCount,
                             unsigned long& edgeCount, unsigned long& vertexCount, unsigned long& wireEdgeCount,
                             unsigned long& laminaEdgeCount, unsigned long& manifoldEdgeCount,
                             unsigned long& regionCount, unsigned long& shellCount);
    // Appends the counts of the B-rep as the results block.
    static void AppendResultToFile(const char* path, GkBrep* brep);

    int32_t DoShelling;
    int32_t DoExtension;
    int32_t DoSelfInt; // recorded only
    double ShellRadius;
    GkTA<unsigned long> Faces; // indices into the B-rep's face list

private:
    CShellData(const CShellData&) = delete;
};

// A record kept for a host's boolean history; the numbers are the host's.
class CBooleanHistory {
public:
    CBooleanHistory();
    CBooleanHistory(const CBooleanHistory& other);
    virtual CBooleanHistory& operator=(const CBooleanHistory& other);
    ~CBooleanHistory();

    // Deletes the records, empties both lists and sets the numbers back to
    // their defaults, all but Integer1 and Integer6.
    void CleanUp();

    GkSArray<unsigned long> ObjectIDs;
    GkTA<CBooleanData*> Records; // owned
    int32_t Integer1;
    int32_t Integer2;
    int32_t Integer3;
    double Double1;
    double Double2;
    double Double3;
    double Double4;
    int32_t Integer4;
    int32_t Integer5;
    int32_t Integer6;
    double Double5;
    double Double6;
    double Double7;
};

// A section request: sections cross the curves in order and may start from
// a surface's u-minimum boundary and end at another's u-maximum boundary.
// The record owns its curves and surfaces. It starts empty: a record whose
// surfaces held whatever the memory held would free them at its end.
struct CSectionData {
    CSectionData() : Curves(0, nullptr, 0), StartSurface(nullptr), EndSurface(nullptr) {}
    CSectionData(const CSectionData&) = delete;
    CSectionData& operator=(const CSectionData&) = delete;
    ~CSectionData();

    // The section at fraction t of every curve; 1000 or 1001.
    long CreateSection(const GkContext& context, double t, unsigned long parameterization, double derivativeScale,
                       unsigned long continuity, GkBSplineCurve*& result);
    // The surface skinned from n + 1 sections at t = i / n (n at least 1).
    long CreateSurface(const GkContext& context, unsigned long parameterization, double tolerance,
                       unsigned long n, double derivativeScale, unsigned long continuity,
                       GkBSplineSurface*& result);

    GkTA<GkBSplineCurve*> Curves;
    GkBSplineSurface* StartSurface;
    GkBSplineSurface* EndSurface;
};

// The host's facade. It owns nothing and must not outlive its callbacks.
class GkInterface {
public:
    explicit GkInterface(GkInterfaceCallbacks& callbacks);

    GkInterfaceCallbacks& GetCallbacks() const { return m_rCallbacks; }

    // The first face among the B-rep's solutions nearest the point; 1001,
    // unreported, when none of them is a face.
    long GetBrepFaceFromPoint(GkBrep* brep, const GkVector3d& point, GkFace*& face);
    // The point projected onto the edge at edgeIndex of the B-rep's edge
    // list; 1001, unreported, when it is not within ten edge tolerances.
    long GetBrepEdgeParameter(GkBrep* brep, const GkVector3d& point, unsigned long& edgeIndex, double& parameter,
                              GkExtent1d& interval);
    // The index of the first edge the point projects onto within ten edge
    // tolerances; 1001, unreported, with the index 0 when none.
    long GetBrepEdgeIndex(GkBrep* brep, const GkVector3d& point, unsigned long& edgeIndex);
    // User index 1 of every face, edge and vertex set to index; user index 2
    // of every face raised by increment.
    void IndexBrep(GkBrep* brep, unsigned long index, unsigned long increment);
    // A copy of a B-rep or polygonal B-rep into the context, the caller's;
    // 1001, unreported, for anything else, the copy left as it was.
    long CopySAG(const GkContext& context, const GkSAGObject& object, GkSAGObject*& copy);

    // Tessellates a copy of the B-rep face by face into the output, each
    // face after its material number and smoothing group; a face that fails
    // is retried once with rebuilt trim curves, and one that fails again is
    // reported (1024) and skipped. The caller's B-rep is left as it is. With
    // debug set, the tolerances and the copy go to numbered files under
    // "c:/Temp/Fillet/" (relative to the working folder; failures ignored).
    long MeshBrep(const GkBrep* brep, GkPolygonOutputCallback& output, const CMeshingData& tolerances, int debug);
    // Gives each face a smoothing group (user index 1 of its upward faceuse)
    // that none of its neighbours has.
    long SmoothBrep(GkBrep* brep);

    // ---- booleans ----
    // Mesh or B-rep booleans of A, B and the request's host objects; the
    // mesh path when forced, when an operand is a polygonal B-rep or when
    // the host calls one of the ids a mesh.
    long SAGBoolean(const GkContext& context, GkSAGObject* a, GkSAGObject* b, CBooleanData& request, int, int,
                    unsigned long accuracy, int forceMesh, const CMeshingData& meshing,
                    const CPolyBooleanData& polyOptions, GkSAGObject*& result, GkTA<GkSAGObject*>& pieces);
    // Merges the tool, or each host object of the request, into the target,
    // marks the result's edges and faces by origin and rounds the edges the
    // request names. Consumes target and tools; an engine failure deletes
    // both. Ids the host has no B-rep for leave the request.
    long BrepsBoolean(const GkContext& context, GkBrep* target, GkBrep* tool, CBooleanData& request, int, int,
                      unsigned long accuracy, GkBrep*& result, GkTA<GkBrep*>& pieces);
    long MeshBoolean(const GkContext& context, GkSAGObject* a, GkSAGObject* b, CBooleanData& request,
                     unsigned long accuracy, const CMeshingData& meshing, const CPolyBooleanData& polyOptions,
                     GkSAGObject*& result, GkTA<GkSAGObject*>& pieces);
    long PolygonalBoolean(const GkContext& context, GkTA<GkPolyBrep*>& operands, unsigned long operation,
                          int imprint, int cookieCut, int cleanCoplanar, int removeCoplanarEdges,
                          GkPolyBrep*& result, GkTA<GkPolyBrep*>& pieces);
    // Runs requests that build trees and combine them; unused trees and
    // pieces end in the results.
    long EvaluateTree(const GkContext& context, GkTA<CBooleanData*>& requests, int, int, unsigned long accuracy,
                      int forceMesh, const CMeshingData& meshing, const CPolyBooleanData& polyOptions,
                      GkTA<GkSAGObject*>& results);
    // Pieces of a copy of the first operand cut by a copy of the second.
    static long BrepsCutting(const GkContext& context, GkTA<GkBrep*>& operands, unsigned long,
                             int keepTargetPieces, int keepToolPieces, GkTA<GkBrep*>& output);

    // ---- offset and shell ----
    // Shells or offsets the B-rep through the offset executive, which takes
    // it over on success; a result that comes with a failing status is an
    // incomplete success.
    long OffsetOrShellBrep(const GkContext& context, GkBrep* brep, int doShelling, int doExtension, int doSelfInt,
                           int offsetOnly, double distance, const GkTA<GkFace*>& faces, double tolerance,
                           int& incomplete, GkBrep*& result, int debug);
    // Runs a shell request record; 1000 or 1001.
    long ProcessShellData(const GkContext& context, GkBrep* brep, CShellData& request, GkBrep*& result, int debug);

    // ---- construction ----
    // A Coons patch filling the closed loop of edges, as a one-face B-rep.
    static long BuildFillingSurface(const GkContext& context, GkTA<GkEdge*>& edges, GkTA<int>& values, double,
                                    unsigned long, unsigned long, GkBrep*& result);
    // The curve through the points at fraction t of the curves, tangent to
    // (and with continuity 2 curving like) the surfaces it starts and ends on.
    static long CreateSectionCurve(const GkContext& context, double t, unsigned long parameterization,
                                   double derivativeScale, unsigned long continuity,
                                   const GkTA<GkBSplineCurve*>& curves, const GkBSplineSurface* startSurface,
                                   const GkBSplineSurface* endSurface, GkBSplineCurve*& result);

    // A sheet of the curves swept along the direction through the whole box:
    // from 1.5 r behind the centre of its bounding sphere to 1.5 r beyond
    // (r and the sweep scaled by the direction's length).
    static long BuildSweepThroughBox(const GkContext& context, double tolerance, const GkExtent3d& box,
                                     const GkTA<GkCurve*>& curves, const GkVector3d& direction, GkBrep*& result);
    // Wire edges where sweeps of the cross curves meet the sweep of the base
    // curves.
    static long BuildXCurves(const GkContext& context, double tolerance, const GkTA<GkCurve*>& baseCurves,
                             const GkVector3d& baseDirection, const GkTA<GkCurve*>& crossCurves,
                             const GkTA<GkVector3d>& crossDirections, GkBrep*& result);

    // ---- edge rounding ----
    // One rounding run over sets [start, start + count) in place on the
    // B-rep. The sets may be changed (a single law parameter becomes 0 and 1,
    // a closed edge's law blending turns to 1).
    long RoundBrepEdges(const GkContext& context, GkBrep* brep, int globalMerge, int partialMerge,
                        GkTA<CFilletSet*>& sets, unsigned long start, unsigned long count, unsigned long accuracy,
                        int bevelCorners, int debug, GkFilletErrorInfo* errorInfo);
    // The edges of one set rounded as one chain of tangent edges.
    long MultiTangentEdgesFilleting(const GkContext& context, GkBrep* brep, CFilletSet* set,
                                    unsigned long accuracy, int debug, GkFilletErrorInfo* errorInfo);
    // The host's safe entry: rounds on copies, rounds the chains around
    // failures apart, falls back to a merging run; on success the pointer
    // names the new B-rep and the old one is deleted, on failure (1001)
    // both are as they were. The sets are cleaned and may lose targets; a
    // set the extraction of problem chains empties leaves the list and is
    // deleted.
    long PostProcess(const GkContext& context, GkBrep*& brep, GkTA<CFilletSet*>& sets, unsigned long accuracy,
                     int bevelCorners, int debug, GkFilletErrorInfo* errorInfo);
    // One constant-radius set of the edges carrying any of the flag bits,
    // handed to PostProcess.
    long FilletSelection(const GkContext& context, GkBrep*& brep, double radius, unsigned long crossSectionType,
                         unsigned long reserved, double blendScale, unsigned long accuracy, unsigned long edgeFlags,
                         GkFilletErrorInfo* errorInfo);

    // ---- face-to-face fillets ----
    // A fillet between two faces that need not share an edge, on the sides
    // the two points pick (crosswise: the first point the second face's
    // side), with copies of the faces' B-reps; the caller's.
    long SurfaceFilleting(const GkContext& context, GkFace* first, GkFace* second, GkVector3d firstPoint,
                          GkVector3d secondPoint, GkTA<double>& parameters, GkTA<double>& radii,
                          unsigned long lawBlendingType, unsigned long solverKind, double tolerance,
                          double blendScale, unsigned long endTrimming, unsigned long crossSectionType,
                          GkBrep*& result, GkFilletErrorInfo* errorInfo);

    // ---- fillet sets ----
    // Puts the edge (99999999: none, the settings only) into the set at
    // setIndex, a new one when it is negative, after taking it out of every
    // set; parameters in percent.
    static long AddEdgeUnique(GkBrep* brep, unsigned long edgeIndex, GkTA<CFilletSet*>& sets, int& setIndex,
                              double radius, const GkTA<double>& parameters, const GkTA<double>& radii,
                              long crossSectionType, long solverType, double blendScale, long lawBlendingType,
                              double startLaw, double endLaw, const GkVector3d& selectionPoint);
    // The edge and its tangent chain, with the law shared out by length.
    static long AddEdgeString(GkBrep* brep, unsigned long edgeIndex, GkTA<CFilletSet*>& sets, int& setIndex,
                              double radius, const GkTA<double>& parameters, const GkTA<double>& radii,
                              long crossSectionType, long solverType, double blendScale, long lawBlendingType,
                              double startLaw, double endLaw, const GkVector3d& selectionPoint);
    // The first target naming the edge in each set goes.
    static long RemoveEdge(unsigned long edgeIndex, GkTA<CFilletSet*>& sets, int& setIndex);
    // Where the set's radii stand on its edges: points, radii and the edge
    // curves' derivatives there.
    static long GetCirclesFromFilletSet(GkBrep* brep, CFilletSet* set, GkTA<GkVector3d>& points,
                                        GkTA<double>& radii, GkTA<GkVector3d>& derivatives);

private:
    // SAGBoolean and BrepsBoolean that also say which operands are still the
    // caller's afterwards, for a caller that must free them: the mesh path
    // leaves both, the B-rep path consumes the tool and leaves the target
    // only when it stops before the engine could take it.
    long RunSAGBoolean(const GkContext& context, GkSAGObject* a, GkSAGObject* b, CBooleanData& request,
                       unsigned long accuracy, int forceMesh, const CMeshingData& meshing,
                       const CPolyBooleanData& polyOptions, GkSAGObject*& result, GkTA<GkSAGObject*>& pieces,
                       int& firstKept, int& secondKept);
    long RunBrepsBoolean(const GkContext& context, GkBrep* target, GkBrep* tool, CBooleanData& request,
                         unsigned long accuracy, GkBrep*& result, GkTA<GkBrep*>& pieces, int& targetKept);

    GkInterfaceCallbacks& m_rCallbacks;
};

// The rounding's helpers for fillet sets: targets that name no edge the
// rounding can take are dropped from the active sets; the edgeuse to fillet
// from, or null where the faces meet within 5 degrees of tangency.
void my_cleanup_filletsets(GkBrep* brep, GkTA<CFilletSet*>& sets);
// Replays a rounding from a native B-rep file and a fillet-set file.
long my_process_fillet_file(const GkContext& context, const char* brepPath, const char* filletSetPath,
                            GkBrep*& result);
// Re-runs a recorded shell request on a native B-rep file and checks the
// result's counts against the recorded ones.
long my_process_shell_file(const GkContext& context, const char* brepPath, const char* shellDataPath,
                           GkBrep*& result);
GkEdgeuse* my_get_fillet_edgeuse2(GkEdge* edge);
// Makes the end patches of B meet those of A with matched continuity and
// rebuilds the 3-D curves of the changed patch's edges from their trims.
long my_examine_n_fix_gap(GkFilletSolver* a, GkFilletSolver* b, double tolerance);

// The lowest of the 32 single-bit values not set in used; 0x8000 when all
// 32 bits are set.
unsigned long my_find_empty_smooth_group(unsigned long used);

// One edge a fillet set rounds, named by its index in the B-rep's edge list.
class CFilletTarget {
public:
    CFilletTarget();
    // Copies every field but the tag attribute: the copy has none.
    CFilletTarget(const CFilletTarget& other);
    // Copies every field but the tag attribute, which keeps its value; also
    // into a slot whose bytes are all zero, whose tag attribute stays null.
    CFilletTarget& operator=(const CFilletTarget& other);

    GkAttribute* GetTagAttribute() const { return TagAttribute; }
    void SetTagAttribute(GkAttribute* attribute) { TagAttribute = attribute; }

    GkAttribute* TagAttribute; // follows the edge while the B-rep changes; not owned
    int32_t ObjectType;        // 1 = edge
    uint32_t EdgeIndex;        // index in the B-rep's edge list
    uint32_t VertexIndex;      // recorded only
    GkVector3d SelectionPoint; // a point picked on or near the edge
    double StartLaw;           // this edge's share of the radius law's range
    double EndLaw;
};

// One fillet request of the host, created with the ordinary heap new.
class CFilletSet {
public:
    CFilletSet();
    // Copies Active to Targets, the targets byte for byte (sharing their tag
    // attributes); Modified 0 and no selection group.
    CFilletSet(const CFilletSet& other);
    // Copies Active to LawBlendingType, radii, parameters and targets (the
    // targets without tag attributes) and a copy of the source's selection
    // group, if it has one; Modified stays.
    CFilletSet& operator=(const CFilletSet& other);
    ~CFilletSet();

    // The fillet-set text file. Writing an unopenable file does nothing;
    // reading one changes nothing. Reading deletes the sets the list held.
    static void WriteToFile(const char* path, GkTA<CFilletSet*>& sets, unsigned long start, unsigned long count,
                            int globalMerge, int partialMerge, unsigned long accuracy, int bevelCorners);
    static void ReadFromFile(const char* path, GkTA<CFilletSet*>& sets, unsigned long& start, unsigned long& count,
                             int& globalMerge, int& partialMerge, unsigned long& accuracy, int& bevelCorners);
    // Moves the target naming an edge of the edge's tangent chain from the
    // last set that has one into a new set (the caller's), tagging the edge
    // (attribute 110); a set left empty is deleted. 1 when a target moved.
    static int FindAndExtractLoopEdges(GkBrep* brep, GkEdge* edge, GkTA<CFilletSet*>& sets,
                                       GkTA<GkEdge*>& taken, CFilletSet*& made);

    int32_t Modified;
    int32_t Active;
    int32_t EvaluateFilletsNow;
    int32_t CrossSectionType;
    double BlendScale;
    int32_t SolverType;
    int32_t LawBlendingType;
    GkTA<double> Radii;
    GkTA<double> Parameters;
    GkSArray<CFilletTarget> Targets;
    GkSelectionGroup* SelectionGroup; // owned by the set
};

#endif
