#ifndef QXSPXCOLLECTION_H
#define QXSPXCOLLECTION_H

// The neutral topology and collections: trim loops and trimmed surfaces,
// shells, B-reps and non-manifold B-reps over a topology store, meshes,
// assemblies with their instances and the flattening walk, and the keyed and
// coloured collections.
//
// The topology store has no body yet: solids and meshes over it keep their
// face lists, shells and facets, and every operation that needs the store's
// geometry (boxes, transforms, faces as trimmed surfaces, the manifold
// computation, facet shells) answers 1001.

#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxTopology.h"

class QxSpxShell;
class QxSpxAssemblyInstance;

// ---------------------------------------------------------------------------
// Trim loops and trimmed surfaces
// ---------------------------------------------------------------------------

class QxSpxTrimLoop : public QxSpxObject {
public:
    QxSpxTrimLoop(QxSpxCurve* modelSpaceLoop, QxSpxCurve* parameterSpaceLoop, unsigned int preference,
                  bool ownsCurves);
    ~QxSpxTrimLoop() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    long MakeCopy(QxSpxTrimLoop*& copy) const;
    QxSpxCurve const* GetModelSpaceLoop() const { return p_model_space_loop; }
    QxSpxCurve const* GetParameterSpaceLoop() const { return p_parameter_space_loop; }
    unsigned int GetPreference() const { return p_preference; }
    long Invert();
    void InvalidateParameterSpaceLoop();
    bool DoesParameterSpaceLoopLookOkay() const;
    bool AreAllParameterCurvesIsoCurves() const;

private:
    bool p_owns_curves;
    QxSpxCurve* p_model_space_loop;
    QxSpxCurve* p_parameter_space_loop;
    unsigned int p_preference;
};

long MakeTrimLoop(QxSpxCurve* modelSpaceLoop, QxSpxCurve* parameterSpaceLoop, unsigned int preference,
                  bool ownsCurves, QxSpxTrimLoop*& loop);

class QxSpxTrimmedSurface : public QxSpxObject {
public:
    QxSpxTrimmedSurface(QxSpxSurface* surface, bool ownsComponents);
    ~QxSpxTrimmedSurface() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;

    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    long MakeCopy(QxSpxTrimmedSurface*& copy) const;
    QxSpxSurface const* GetSurface() const { return p_surface; }
    QxSpxSurface* GetSurface() { return p_surface; }
    QxStdVector<QxSpxTrimLoop*> const& GetTrimLoops() const { return p_trim_loops; }
    long AddTrimLoop(QxSpxTrimLoop* loop, bool takeOver);
    long TakeComponentOwnership();

    bool IsSurfaceInfinite() const;
    bool IsParamaterSpaceCorrect() const;
    bool AreTrimLoopsCorrectlyOriented() const { return p_loops_oriented; }
    void MarkTrimLoopsCorrectlyOriented() { p_loops_oriented = true; }
    bool IsOuterTrimLoopNatural() const { return p_outer_loop_natural; }
    void MarkTrimLoopsCorrectlyOrdered() { p_loops_ordered = true; }
    // Ordered by a mark (an outer loop given as such), not only inferred from one loop on an open surface.
    bool AreTrimLoopsMarkedOrdered() const { return p_loops_ordered || p_outer_loop_natural; }
    long NaturalOuterTrimLoop();
    void Invert() { p_inverted = !p_inverted; }
    bool IsInverted() const { return p_inverted; }
    bool OwnsComponents() const { return p_owns_components; }
    bool AreTrimLoopsCorrectlyOrdered() const;
    long AddOuterTrimLoop(QxSpxTrimLoop* loop, bool takeOver);
    void InvalidateParameterSpaceLoops();
    bool HasModelSpaceLoops() const;
    bool HasParameterSpaceLoops() const;
    bool AreAllParameterCurvesIsoCurves() const;
    bool DoParameterSpaceLoopsLookOkay() const;
    long BindInfiniteSurface();
    long MakeNaturalOuterTrimLoop(QxSpxTrimLoop*& loop, double tolerance, stacks* workspace) const;

private:
    // Stores a loop under the ownership rule, at the end or at the front.
    long StoreTrimLoop(QxSpxTrimLoop* loop, bool takeOver, bool atFront);
    void DeleteComponents();

private:
    bool p_owns_components;
    QxSpxSurface* p_surface;
    bool p_loops_ordered;
    bool p_outer_loop_natural;
    bool p_loops_oriented;
    QxStdVector<QxSpxTrimLoop*> p_trim_loops;
    bool p_inverted;
};

long MakeTrimmedSurface(QxSpxSurface* surface, bool ownsComponents, QxSpxTrimmedSurface*& trimmedSurface);

// Reading one object of the kind (a null object gives an empty pointer, another kind 1001).
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxTrimLoop>& loop);
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxTrimmedSurface>& surface);
long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxTrimmedSurface>& surface);
// The union of the boxes of the parameter-space loops (each loop must have one).
long GetParameterTrimloopBox(QxSpxTrimmedSurface const* surface, minmaxbox& box);
long RealignSphere(QxSpxTrimmedSurface* trimmedSurface, QxSpxSphere* sphere);

// ---------------------------------------------------------------------------
// Geometric utilities of the neutral topology
// ---------------------------------------------------------------------------

void AddPointToBox(point const& p, minmaxbox& box);
void AccumlateBoxes(minmaxbox& total, minmaxbox const& other);
void GuardedAddPoint(minmaxbox& box, bool& first, point const& p);
void GuardedAddBox(minmaxbox& box, bool& first, minmaxbox const& other);
void ExpandBoxAbsolute(minmaxbox& box, double distance);
void ExpandBoxRelative(minmaxbox& box, double percent);

void QxAdjustIfNearKnot(unsigned int count, double const* knots, double& t);
void QxAdjustIfNearKnot(curve const* record, double& t);
void AdjustParametersToKnotVector(unsigned int degree, unsigned int count, double const* knots, double& start,
                                  double& end);
void QxAdjustParametersIfNearKnot(surface const* record, double& uStart, double& uEnd, double& vStart, double& vEnd);

// Brings weights into [0.001, 100] by one common factor; 1001 (nothing
// changed) when no factor fits or when any weight is not positive.
long NormalizeWeightsIfOutOfRange(double* weights, unsigned int count);
long NormalizeWeightsIfOutOfRange(double** rows, unsigned int rowCount, unsigned int columnCount);

long CorrectForNurbsParameterization(QxSpxSurface const* surface, curve const* uvCurve, double tolerance,
                                     stacks* workspace, curve*& result);
long CorrectForNurbsParameterization(QxSpxSurface const* surface, QxSpxCurve const* uvCurve, double tolerance,
                                     stacks* workspace, QxSpxCurve*& result);
long CFNPEvaluationGkStatus(double t, point* result);
extern "C" int CFNPEvaluation(double t, point* result);

long ChangeEndPoint(QxSpxCurve* curve, bool atStart, point const& p);
long MoveUVToSingularity(QxSpxSurface const* surface, point const& uv0, point const& uv1, point& out0, point& out1);
long SanityCheckEdgeUV(point const& start, point const& end, QxSpxSurface const* surface,
                       QxSpxCurve const* uvCurve, bool& ok);
double GetBlendFudgeFactor(QxSpxSurface const* surface);
long GetBlendFudgeFactor(QxSpxCurve const* curve, double& factor);

long GetCurveCoordinates(QxSpxCurve const* curve, QxStdVector<point>& points);
long DropCoordinatesToSphere(QxSpxSphere const* sphere, QxStdVector<point> const& points, QxStdVector<double>& us,
                             QxStdVector<double>& vs);
long DropCoordinatesToTorus(QxSpxTorus const* torus, QxStdVector<point> const& points, QxStdVector<double>& us,
                            QxStdVector<double>& vs);
extern "C" int CompareDoubles(void const* a, void const* b);
void Sort(QxStdVector<double>& values);
long FindURange(QxStdVector<double>& us, double lo, double hi, double& umin, double& umax);
long FindVRange(QxStdVector<double>& vs, double lo, double hi, double& vmin, double& vmax);
long FindSphereLoopBox(QxSpxSphere const* sphere, QxSpxCurve const* curve, double& umin, double& umax,
                       double& vmin, double& vmax);
long FindTorusLoopBox(QxSpxTorus const* torus, QxSpxCurve const* curve, double& umin, double& umax, double& vmin,
                      double& vmax);
void DumpSurface(QxSpxSurface const* surface);

// ---------------------------------------------------------------------------
// Topology store handle, shells, B-reps, non-manifold B-reps, meshes
// ---------------------------------------------------------------------------

// The handle of a shared topology store (QxSpxSolidComponents) is in QxTopology.h.

class QxSpxAbstractSolid : public QxSpxObject {
public:
    explicit QxSpxAbstractSolid(QxSpxSolidComponents const& components);
    ~QxSpxAbstractSolid() override;
    long GetMinMaxBox(minmaxbox& box) const override;
    virtual long GetShells(QxStdVector<QxSpxShell const*>& shells) const = 0;
    virtual long MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                        QxAbstractMessageLogger* logger) const = 0;
    virtual long ResetComponents(QxSpxSolidComponents const& components);

    QxSpxSolidComponents& GetComponents() { return p_components; }
    QxSpxSolidComponents const& GetComponents() const { return p_components; }
    long MakeTrimmedSurfaces(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces) const;

private:
    QxSpxSolidComponents p_components;
};

typedef QxStdPair<unsigned int, bool> QxSpxFaceUse;

class QxSpxShell : public QxSpxAbstractSolid {
public:
    explicit QxSpxShell(QxSpxSolidComponents const& components);
    ~QxSpxShell() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long GetShells(QxStdVector<QxSpxShell const*>& shells) const override;
    long MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                QxAbstractMessageLogger* logger) const override;

    long MakeCopy(QxSpxShell*& copy) const;
    // Computes the manifold and closed flags from the store first; nothing
    // changes when that fails (1001 empty, 2334 not edge-connected).
    long SetFaces(QxStdVector<QxSpxFaceUse> const& faces);
    long SetFaces(QxStdVector<QxSpxFaceUse> const& faces, bool manifold, bool closed);
    // --- NTOPO3 ---
    // Appends one entry, then recomputes both flags over the whole list; on
    // failure the entry stays and the flags keep their values.
    long AddFace(unsigned int face, bool orientation);
    // --- end NTOPO3 ---
    QxStdVector<QxSpxFaceUse> const& GetFaces() const { return p_faces; }
    bool IsManifold() const { return p_manifold; }
    bool IsClosed() const { return p_closed; }
    unsigned int CountFaces() const { return p_faces.size(); }

private:
    QxStdVector<QxSpxFaceUse> p_faces;
    bool p_manifold;
    bool p_closed;
};

class QxSpxBrep : public QxSpxAbstractSolid {
public:
    explicit QxSpxBrep(QxSpxSolidComponents const& components);
    ~QxSpxBrep() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long Transform(rmatrix const* matrix) override;
    long GetShells(QxStdVector<QxSpxShell const*>& shells) const override;
    long MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                QxAbstractMessageLogger* logger) const override;

    long MakeCopy(QxSpxBrep*& copy) const;
    // --- TSTORE ---
    // Also moves every shell of the list in use to the given store.
    long ResetComponents(QxSpxSolidComponents const& components) override;
    // --- end TSTORE ---
    long AddClosedShell(QxSpxShell* shell, bool orientation, bool copy);
    long AddOpenShell(QxSpxShell* shell, bool copy);
    long CreateOpenShell(QxSpxShell const* shell);
    // --- NTOPO3 ---
    long Create(QxSpxShell* outer, bool orientation, bool copy);
    long Create(QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells, bool firstShellOuter);
    long Create(QxSpxShell* outer, bool orientation, QxStdVector<QxStdPair<QxSpxShell*, bool> > const& voids);
    long AddVoidShell(QxSpxShell* shell, bool orientation, bool copy);
    long CreateOpenShell(QxStdVector<QxSpxShell*> const& shells, bool copy);
    long CreateOpenShell(QxStdVector<QxSpxShell const*> const& shells);
    long AddOpenFace(unsigned int face, bool orientation);
    bool IsOuterShellFirst() const { return p_first_shell_outer; }
    // --- end NTOPO3 ---
    bool IsOpenShell() const { return p_open_shell; }
    bool IsFirstShellOuter() const { return p_first_shell_outer; }
    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& GetClosedShells() const { return p_closed_shells; }
    QxStdVector<QxSpxShell*> const& GetOpenShells() const { return p_open_shells; }
    unsigned int CountFaces() const;
    // A B-rep of one open shell that a file gave as a solid (a shell that does
    // not close, which readers take as the open shell it is): the solid's
    // orientation of that shell is kept so that a writer can give the solid
    // back as the file had it. Nothing else reads it.
    void MarkReadAsSolid(bool orientation)
    {
        p_read_as_solid = true;
        p_solid_orientation = orientation;
    }
    bool IsReadAsSolid() const { return p_read_as_solid; }
    bool GetSolidOrientation() const { return p_solid_orientation; }

protected:
    // Copies the shells and flags of this B-rep into another (the typed copy's body).
    long CopyShellsInto(QxSpxBrep& target) const;

private:
    bool p_open_shell;
    QxStdVector<QxStdPair<QxSpxShell*, bool> > p_closed_shells;
    bool p_first_shell_outer;
    QxStdVector<QxSpxShell*> p_open_shells;
    // --- NTOPO3 ---
    // The open-shell walk of both CreateOpenShell forms over a vector.
    long CreateOpenShellFrom(QxSpxShell* const* shells, std::uint32_t count, bool copy);
    // --- end NTOPO3 ---
    bool p_read_as_solid = false;
    bool p_solid_orientation = true;
};

class QxSpxNMTBrep : public QxSpxAbstractSolid {
public:
    explicit QxSpxNMTBrep(QxSpxSolidComponents const& components);
    ~QxSpxNMTBrep() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long Transform(rmatrix const* matrix) override;
    long GetShells(QxStdVector<QxSpxShell const*>& shells) const override;
    long MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                QxAbstractMessageLogger* logger) const override;

    long MakeCopy(QxSpxNMTBrep*& copy) const;
    // --- TSTORE ---
    // Also moves every B-rep and non-manifold shell to the given store.
    long ResetComponents(QxSpxSolidComponents const& components) override;
    // --- end TSTORE ---
    long AddBrep(QxSpxBrep* brep, bool copy);
    // A non-manifold shell kept as it is (manifold shells need the store's wrapping: 1001).
    long AddShell(QxSpxShell* shell, bool orientation, bool copy);
    // --- NTOPO3 ---
    long Create(QxStdVector<QxSpxBrep*> const& breps, QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells);
    // --- end NTOPO3 ---
    QxStdVector<QxSpxBrep*> const& GetBreps() const { return p_breps; }
    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& GetNMTShells() const { return p_shells; }
    unsigned int CountFaces() const;

private:
    QxStdVector<QxSpxBrep*> p_breps;
    QxStdVector<QxStdPair<QxSpxShell*, bool> > p_shells;
};

// --- NTOPO3 ---
// ---------------------------------------------------------------------------
// Topology analysis: edge-connected components, manifold and closed tests
// ---------------------------------------------------------------------------

// A key with the values added under it, in order (repeats kept).
class IntMultiMap : public QxNewDelete {
public:
    typedef QxStdMap<unsigned int, QxLinkedListNode<unsigned int>*> Lists;
    IntMultiMap() {}
    ~IntMultiMap();
    long Add(unsigned int key, unsigned int value);
    long GetValues(unsigned int key, QxStdSet<unsigned int>& values) const;
    Lists::Entry const* Begin() const { return p_lists.begin(); }
    Lists::Entry const* End() const { return p_lists.end(); }

private:
    IntMultiMap(IntMultiMap const&) = delete;
    IntMultiMap& operator=(IntMultiMap const&) = delete;
    Lists p_lists;
};

void Dump(IntMultiMap const& map);

class QxTopologyAnalyzer {
public:
    explicit QxTopologyAnalyzer(QxAbstractTopology const& topology);
    ~QxTopologyAnalyzer();
    long BuildMaps(QxStdVector<unsigned int> const& faces);
    long BuildMaps(QxStdVector<QxStdPair<unsigned int, bool> > const& faces);
    long AddToMaps(unsigned int face);
    long SortFacesIntoConnectedComponents(QxStdVector<unsigned int> const& faces,
                                          QxStdMap<unsigned int, unsigned int>& component,
                                          unsigned int& count) const;
    long SortFacesIntoConnectedComponents(QxStdVector<QxStdPair<unsigned int, bool> > const& faces,
                                          QxStdMap<unsigned int, unsigned int>& component,
                                          unsigned int& count) const;
    long AddNeighboringFaces(unsigned int face, unsigned int number, QxStdVector<unsigned int>& stack,
                             QxStdMap<unsigned int, unsigned int>& component) const;
    long IsManifoldSolid(QxStdVector<QxStdPair<unsigned int, bool> > const& faces, bool& manifold,
                         bool& closed) const;
    void Dump() const;

private:
    QxTopologyAnalyzer(QxTopologyAnalyzer const&) = delete;
    QxTopologyAnalyzer& operator=(QxTopologyAnalyzer const&) = delete;
    QxAbstractTopology const& p_topology;
    IntMultiMap* p_edges_to_faces;
    IntMultiMap* p_vertices_to_faces;
    IntMultiMap* p_vertices_to_edges;
};

long CalculateManifoldStatus(QxSpxSolidComponents const& components,
                             QxStdVector<QxStdPair<unsigned int, bool> > const& faces,
                             QxStdVector<QxStdPair<bool, bool> >& status);
long CalculateManifoldStatus(QxSpxSolidComponents const& components,
                             QxStdVector<QxStdPair<unsigned int, bool> > const& faces, bool& manifold,
                             bool& closed);
long CheckForManifoldEdges(QxSpxShell const* shell, bool& flag);

// Solid building from a filled store.
long SortFacesIntoShells(QxSpxSolidComponents const& components,
                         QxStdVector<QxStdPair<unsigned int, bool> > const& faces, QxStdVector<QxSpxShell*>& shells);
long SortShellsIntoClasses(QxStdVector<QxSpxShell*>& shells, QxStdVector<QxSpxShell*>& closed,
                           QxStdVector<QxSpxShell*>& open,
                           QxStdVector<QxStdPair<QxSpxShell*, bool> >& nonManifold);
// Deletes every shell of the vector, whatever the outcome.
long SortShellsIntoSolid(QxSpxSolidComponents& components, QxStdVector<QxSpxShell*>& shells,
                         QxStdAutoPtr<QxSpxAbstractSolid>& solid);
long MakeOpenFaces(QxSpxAbstractSolid const* solid, QxStdVector<QxSpxBrep*>& breps);
// Gives every face of the store its own vertices and edges first (the store changes).
long MakeExplodedBrep(QxSpxSolidComponents& components, QxStdAutoPtr<QxSpxAbstractSolid>& solid);
// One face over a new store whose loop runs round the surface's parameter rectangle.
long SurfaceToBrep(stacks* workspace, QxSpxSurface const* surface, QxStdAutoPtr<QxSpxBrep>& brep);
// --- end NTOPO3 ---

// One polygon of a mesh: vertex indices of the mesh's store, in order.
class QxSpxMeshFacet : public QxNewDelete {
public:
    QxStdVector<unsigned int> p_vertices;
};

class QxSpxMesh : public QxSpxObject {
public:
    explicit QxSpxMesh(QxSpxSolidComponents const& components);
    ~QxSpxMesh() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    virtual long ResetComponents(QxSpxSolidComponents const& components);

    long MakeCopy(QxSpxMesh*& copy) const;
    // Points become store vertices (FindOrAddVertex within the tolerance).
    long AddFacet(QxStdVector<point> const& points, double tolerance);
    long AddFacet(QxStdVector<unsigned int> const& indices);
    long SetVertexNormal(unsigned int vertex, point const& normal);
    point GetVertexNormal(unsigned int vertex) const;
    long SetTextureCoordinate(unsigned int vertex, double u, double v);
    point GetTextureCoordinate(unsigned int vertex) const;
    QxStdVector<QxSpxMeshFacet*> const& GetFacets() const { return p_facets; }
    QxSpxSolidComponents const& GetComponents() const { return p_components; }
    unsigned int CountNormals() const { return p_normals.size(); }
    unsigned int CountTextureCoordinates() const { return p_texture.size(); }

private:
    QxSpxSolidComponents p_components;
    QxStdVector<QxSpxMeshFacet*> p_facets;
    QxStdVector<point> p_normals;
    QxStdVector<QxStdPair<double, double> > p_texture;
};

// A caller's triangle over the vertices of a store. Edge codes: 0 no edge
// yet, n > 0 store edge n - 1 along its direction, n < 0 store edge ~n against it.
struct QxFacet {
    std::uint32_t p_vertices[3];
    bool p_settled;
    std::int32_t p_edges[3];
    bool p_has_face_number;
    std::int32_t p_face_number;

    void SwitchOrientation();
};

class QxFacetTools {
public:
    long MakeOrientationsAgree(QxStdVector<QxFacet*>& facets);
    long IsOrientationCorrect(QxSpxSolidComponents& components, QxStdVector<QxFacet*>& facets, bool& correct);
    long MakeShell(QxSpxSolidComponents& components, QxStdVector<QxFacet*>& facets, unsigned int first,
                   unsigned int end, QxSpxShell*& shell);
};

// ---------------------------------------------------------------------------
// Assemblies
// ---------------------------------------------------------------------------

class QxSpxAssembly : public QxNewDelete {
public:
    QxSpxAssembly();
    ~QxSpxAssembly();
    void AddInstance();
    void RemoveInstance(bool& noneLeft);
    long SetName(QxStdString const& name);
    QxStdString const& GetName() const { return p_name; }
    QxSpxObject* const* Begin() const { return p_objects.begin(); }
    QxSpxObject* const* End() const { return p_objects.end(); }
    long AddObject(QxSpxObject* object);
    long AddCopyOfObject(QxSpxObject const* object);
    void CleanMemory();
    long GetMinMaxBox(minmaxbox& box) const;
    int GetInstanceCount() const { return p_instance_count; }

    QxSpxAssembly(QxSpxAssembly const&) = delete;
    QxSpxAssembly& operator=(QxSpxAssembly const&) = delete;

private:
    int p_instance_count;
    QxStdString p_name;
    QxStdVector<QxSpxObject*> p_objects;
};

class QxSpxAssemblyInstance : public QxSpxObject {
public:
    explicit QxSpxAssemblyInstance(QxSpxAssembly* assembly);
    ~QxSpxAssemblyInstance() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;

    long MakeCopy(QxSpxAssemblyInstance*& copy) const;
    QxSpxAssembly* GetAssembly() const { return p_assembly; }
    rmatrix const* GetTransform() const { return &p_transform; }
    QxStdString const& GetName() const { return p_assembly->GetName(); }
    QxSpxObject* const* Begin() const { return p_assembly->Begin(); }
    QxSpxObject* const* End() const { return p_assembly->End(); }
    long IsOkay() const override;
    long Scale(double s);

private:
    QxSpxAssembly* p_assembly;
    QxSpxStack p_stack;
    rmatrix p_transform;
};

// The visitor of the flattening walk. Deleted only through its concrete type.
class QxSpxAssemblyEntityReceptacle {
public:
    virtual bool WillTakeControl() = 0;
    virtual long PassObject(QxSpxObject* object) = 0;
    virtual long StartAssembly(QxSpxAssemblyInstance const* instance);
    virtual long EndAssembly(QxSpxAssemblyInstance const* instance);

protected:
    QxSpxAssemblyEntityReceptacle() {}
    ~QxSpxAssemblyEntityReceptacle() {}
    QxSpxAssemblyEntityReceptacle(QxSpxAssemblyEntityReceptacle const&) {}
    QxSpxAssemblyEntityReceptacle& operator=(QxSpxAssemblyEntityReceptacle const&) { return *this; }
};

// Counts the leaves of a flattening walk and lets every copy go.
class QxAssemblyInstanceEntitiesCounter : public QxSpxAssemblyEntityReceptacle {
public:
    QxAssemblyInstanceEntitiesCounter() : p_count(0) {}
    virtual ~QxAssemblyInstanceEntitiesCounter() {}
    bool WillTakeControl() override { return false; }
    long PassObject(QxSpxObject*) override
    {
        ++p_count;
        return 1000;
    }
    unsigned int GetCount() const { return p_count; }

private:
    unsigned int p_count;
};

void Indent(unsigned int level);
void DumpAssemblyInstance(QxSpxAssemblyInstance const* instance);
void DumpAssemblyInstance(QxSpxAssemblyInstance const* instance, unsigned int level);
void DumpAssemblyInstance(QxSpxObject const* object, unsigned int level);
void DumpAIAttributes(unsigned int level, QxSpxAttribute const* attributes);

// A bound on the objects that taking assembly instances apart may hand out
// on this thread while it is alive. A file of a few lines can nest instances
// that double on every level, millions of objects that no receptacle wants
// made one by one; a reader opens a bound for its delivery, and an instance
// whose objects would pass it is refused whole (1001, reported) before any of
// them is handed out. Without a live bound nothing is counted.
class QxSpxExpansionBound {
public:
    explicit QxSpxExpansionBound(std::uint64_t objects);
    ~QxSpxExpansionBound();
    QxSpxExpansionBound(QxSpxExpansionBound const&) = delete;
    QxSpxExpansionBound& operator=(QxSpxExpansionBound const&) = delete;

    std::uint64_t GetUsed() const { return p_used; }
    // Charges the objects to every live bound of this thread: 1000 when they
    // fit in all of them, else 1001 and nothing is charged.
    static long Charge(std::uint64_t objects);

private:
    QxSpxExpansionBound* p_outer;
    std::uint64_t p_limit;
    std::uint64_t p_used;
};

long DisassembleAssemblyInstance(QxSpxAssemblyInstance const* instance, QxSpxAssemblyEntityReceptacle& receptacle);
long DisassembleAssemblyInstance(QxSpxAssemblyInstance const* instance, QxSpxAssemblyEntityReceptacle& receptacle,
                                 rmatrix* parentTransform, QxSpxAttribute const* parentAttributes);
long DisassembleAssemblyInstance(QxSpxObject const* object, QxSpxAssemblyEntityReceptacle& receptacle,
                                 rmatrix* parentTransform, QxSpxAttribute const* parentAttributes);

// ---------------------------------------------------------------------------
// Collections
// ---------------------------------------------------------------------------

class QxSpxIgesCollection : public QxSpxObject {
public:
    typedef QxStdMap<unsigned int, QxSpxObject*>::Entry Entry;
    explicit QxSpxIgesCollection(bool ownsObjects);
    ~QxSpxIgesCollection() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;

    long MakeCopy(QxSpxIgesCollection*& copy) const;
    long AddObject(unsigned int de, QxSpxObject* object);
    Entry const* Begin() const { return p_objects.begin(); }
    Entry const* End() const { return p_objects.end(); }
    Entry* Begin() { return p_objects.begin(); }
    Entry* End() { return p_objects.end(); }
    bool IsObjectPresent(unsigned int de) const;
    long GetObject(unsigned int de, QxSpxObject*& object) const;
    int GetObjectMajorType(unsigned int de) const;
    long GetPoint(unsigned int de, QxSpxPoint*& object) const;
    long GetCurve(unsigned int de, QxSpxCurve*& object) const;
    long GetCurve(unsigned int de, QxSpxCurve*& object, bool& isPoint) const;
    long GetSurface(unsigned int de, QxSpxSurface*& object) const;
    long GetTrimLoop(unsigned int de, QxSpxTrimLoop*& object) const;
    long GetTrimmedSurface(unsigned int de, QxSpxTrimmedSurface*& object) const;
    long GetShell(unsigned int de, QxSpxShell*& object) const;
    long GetBrep(unsigned int de, QxSpxBrep*& object) const;
    long GetCollection(unsigned int de, QxSpxIgesCollection*& object) const;
    long GetAssembly(unsigned int de, QxSpxAssemblyInstance*& object) const;
    bool OwnsObjects() const { return p_owns_objects; }

private:
    bool p_owns_objects;
    QxStdMap<unsigned int, QxSpxObject*> p_objects;
};

class QxSpxVdafsCollection : public QxSpxObject {
public:
    typedef QxStdMap<QxStdString, QxSpxObject*>::Entry Entry;
    explicit QxSpxVdafsCollection(bool ownsObjects);
    ~QxSpxVdafsCollection() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;

    long MakeCopy(QxSpxVdafsCollection*& copy) const;
    long AddObject(QxStdString const& name, QxSpxObject* object);
    Entry const* Begin() const { return p_objects.begin(); }
    Entry const* End() const { return p_objects.end(); }
    Entry* Begin() { return p_objects.begin(); }
    Entry* End() { return p_objects.end(); }
    long GetObject(QxStdString const& name, QxSpxObject*& object) const;
    long GetCurve(QxStdString const& name, QxSpxCurve*& object, bool& isPoint) const;
    long GetSurface(QxStdString const& name, QxSpxSurface*& object) const;
    long GetTrimLoop(QxStdString const& name, QxSpxTrimLoop*& object) const;
    long GetTrimmedSurface(QxStdString const& name, QxSpxTrimmedSurface*& object) const;
    long GetShell(QxStdString const& name, QxSpxShell*& object) const;
    long GetBrep(QxStdString const& name, QxSpxBrep*& object) const;
    long GetCollection(QxStdString const& name, QxSpxVdafsCollection*& object) const;
    bool OwnsObjects() const { return p_owns_objects; }

private:
    bool p_owns_objects;
    QxStdMap<QxStdString, QxSpxObject*> p_objects;
};

class QxSpxColoredCollection : public QxSpxObject {
public:
    QxSpxColoredCollection();
    ~QxSpxColoredCollection() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;

    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    long MakeCopy(QxSpxColoredCollection*& copy) const;
    long AddObject(unsigned int color, QxStdAutoPtr<QxSpxObject>& object);
    long AddCopyOfObject(unsigned int color, QxSpxObject const* object);
    unsigned int GetNumberObjects() const { return p_objects.size(); }
    long GetObject(unsigned int index, unsigned int& color, QxSpxObject*& object) const;

private:
    QxStdVector<unsigned int> p_colors;
    QxStdVector<QxSpxObject*> p_objects;
};

#endif
