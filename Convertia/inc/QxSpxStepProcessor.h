/*
 * Declares the translation from a STEP file's numbered instances to neutral objects, with the
 * small helper classes it relies on. Converters take an instance number, report a status as a long
 * and hand their product back through a reference argument, so one converter can use another's
 * result directly. Topology goes through a solid components aid: the processor holds the current
 * one and a stack of those put aside, and a scope guard bound to both members restores the earlier
 * one. Shape groups, item attributes and the maps between instance numbers are shared by all
 * converters of one processor, so the order in which they are filled and read matters.
 */
#ifndef QXSPXSTEPPROCESSOR_H
#define QXSPXSTEPPROCESSOR_H

// The translator of a read STEP file model into neutral objects: one processor
// serves one read. Every instance is converted through one dispatch keyed by
// its instance number; converters ask the dispatch again for the instances
// they refer to. What cannot be converted is warned about and skipped.

#include "QxSpxGeneric.h"
#include "QxStdSet.h"
#include "QxStep.h"
#include "QxTopology.h"

class QxStepMulti;

// ---------------------------------------------------------------------------
// Groups of shape representations that form one shape
// ---------------------------------------------------------------------------

class QxSpxStepShapeRepresentationGroup : public QxNewDelete {
public:
    // A group starts unused. MarkUsed is the one call that changes the flag and there is no way
    // back, so a group counts as handled for the rest of its life.
    QxSpxStepShapeRepresentationGroup() : used(false) {}
    long AddShapeRepresentation(unsigned int number);
    // The other group is const and stays as it was. After a merge it is therefore up to the
    // manager, which holds the lookup from number to group, to make the other group's numbers lead
    // to the joined one.
    long AddShapeRepresentations(QxSpxStepShapeRepresentationGroup const* other);
    // This is the live vector, not a copy. Adding a number may reallocate it, so don't add to the
    // same group while iterating over this reference.
    QxStdVector<unsigned int> const& GetShapeRepresentations() const { return shapeRepresentations; }
    void MarkUsed() { used = true; }
    bool IsUsed() const { return used; }

private:
    // Instance numbers rather than instance pointers, so a group owns none of the file model's
    // instances.
    QxStdVector<unsigned int> shapeRepresentations;
    bool used;
};

// Finds the group of a representation by its instance number. Callers deal in numbers alone: no
// method hands out a group pointer, so the groups can be joined or replaced without leaving a
// caller with a stale one.
class QxSpxStepShapeRepresentationManager {
public:
    QxSpxStepShapeRepresentationManager() {}
    ~QxSpxStepShapeRepresentationManager();
    long AddShapeRepresentation(unsigned int number);
    long MergeShapeRepresentations(unsigned int a, unsigned int b);
    bool AreShapesInSameGroup(unsigned int a, unsigned int b) const;
    long MarkShapeGroupUsed(unsigned int number);
    // The const covers the map and the vector, not the groups behind their pointers. Reading the
    // members is separate from marking the group used, so a caller that has dealt with the group
    // must call MarkShapeGroupUsed itself.
    long GetShapeGroup(unsigned int number, QxStdVector<unsigned int>& members) const;
    long GetUnusedRepresentationGroups(QxStdVector<unsigned int>& firsts) const;
    long DumpRepresentationGroups() const;

    // A copy would hold the same raw group pointers as its source, and two destructors would then
    // answer for one set of groups.
    QxSpxStepShapeRepresentationManager(QxSpxStepShapeRepresentationManager const&) = delete;
    QxSpxStepShapeRepresentationManager& operator=(QxSpxStepShapeRepresentationManager const&) = delete;

private:
    // Several numbers may lead to one group pointer. Freeing groups by walking this map could
    // delete the same group once for each of its members; the groups vector is the list to walk
    // for that.
    QxStdMap<unsigned int, QxSpxStepShapeRepresentationGroup*> groupOf;
    QxStdVector<QxSpxStepShapeRepresentationGroup*> groups;
};

// Suppresses the aid's lookups for the length of a scope.
template <class K>
class QxSpxSCALookupSuppressor {
public:
    // Lookup is off as soon as the guard exists, and the destructor allows it again on every way
    // out of the scope, early error returns included. The guard keeps no count: with two nested on
    // one aid, the first AllowLookup call comes when the inner scope ends, while the outer guard
    // is still alive.
    explicit QxSpxSCALookupSuppressor(QxSpxSolidComponentsAid<K>& aid) : p_aid(aid) { p_aid.SuppressLookup(); }
    ~QxSpxSCALookupSuppressor() { p_aid.AllowLookup(); }
    QxSpxSCALookupSuppressor(QxSpxSCALookupSuppressor const&) = delete;
    QxSpxSCALookupSuppressor& operator=(QxSpxSCALookupSuppressor const&) = delete;

private:
    // Bound once to the aid given at construction. If the processor makes another aid current in
    // the meantime, the guard still acts on the first one, which must outlive it.
    QxSpxSolidComponentsAid<K>& p_aid;
};

// Restores the aid that was current before a shape or solid made its own.
class PopSCAStackOnDestruction {
public:
    // The constructor only binds the two references; it pushes nothing. Create the guard after the
    // fresh aid has been pushed successfully, because a failed push leaves the stack unchanged and
    // a guard made too early would undo a level that was never added.
    PopSCAStackOnDestruction(QxSpxSolidComponentsAid<unsigned int>*& current,
                             QxStdVector<QxSpxSolidComponentsAid<unsigned int>*>& stack)
        : p_current(current), p_stack(stack)
    {
    }
    ~PopSCAStackOnDestruction();
    PopSCAStackOnDestruction(PopSCAStackOnDestruction const&) = delete;
    PopSCAStackOnDestruction& operator=(PopSCAStackOnDestruction const&) = delete;

private:
    // A reference to the pointer itself, not a copy of its value, so the destructor can change
    // which aid the owner regards as current.
    QxSpxSolidComponentsAid<unsigned int>*& p_current;
    QxStdVector<QxSpxSolidComponentsAid<unsigned int>*>& p_stack;
};

// Free helpers of the conic trims.
long GetHyperbolaAngle(QxCoordinateSystem const& frame, double semiAxis, double imaginarySemiAxis, point p,
                       double& u);
long GetParabolaParam(QxCoordinateSystem const& frame, double focalDistance, point p, double& u);
bool NameIsHashDigits(char const* text);

// Declared ahead of its definition because the trimming helper below takes the processor by
// reference.
class QxSpxStepProcessor;
// isPoint tells which of the two outputs describes the trim, the point or the parameter. Flag,
// point and number have the same form as the three arguments TrimCurve takes for each end of a
// curve.
long GetTrimmingSelect(QxSpxStepProcessor const& processor, QxStdVector<QxStepSelect_trimming_select> const& selects,
                       QxStepEnum_trimming_preference const& preference, bool& isPoint, point& p, double& parameter);
// The outputs are const pointers to existing entities, so the caller has nothing to free. They
// form the pair that GetBrepFaces and the longer ProcessBrep overload accept.
long GetStepBrepComponents(QxStepBase const* instance, QxStep_manifold_solid_brep const*& solid,
                           QxStep_brep_with_voids const*& voids);

class QxSpxStepProcessor {
public:
    typedef QxStdAutoPtr<QxSpxObject> Result;

    // The file model and the logger are kept by reference and the workspace and progress tracker
    // by pointer, so all of them must outlive the processor.
    QxSpxStepProcessor(QxStepFile& file, stacks* workspace, QxAbstractMessageLogger& log,
                       QxProgressTrackerInterface* progress);
    ~QxSpxStepProcessor();

    // --- driver ---
    long SendToInterface(QxSpxImporterInterface& importer);
    long PrepForRead();
    long MakeStepID(unsigned int number, QxSpxIdProperty*& property);
    long AddStepID(unsigned int number, QxSpxObject* object);
    long PassObject(QxSpxImporterInterface& importer, unsigned int number, QxSpxObject* object);
    bool ActualObjectPresent(QxSpxAssemblyInstance const* instance) const;
    // Keeps the STEP model when roots are passed, for callers that read it after.
    void SetKeepFileModel(bool keep) { keepFileModel = keep; }

    // --- dispatch ---
    long Process(unsigned int number, QxStepBase const* instance, Result& result);
    long Process(unsigned int number, Result& result);
    long ProcessInternal(unsigned int number, QxStepBase const* instance, Result& result);
    // These three overloads give a caller the specific kind of object it needs. The type of the
    // variable passed as result selects the overload: a curve pointer picks this one, a plain
    // Result the general dispatch.
    long Process(unsigned int number, QxStdAutoPtr<QxSpxCurve>& result);
    long Process(unsigned int number, QxStdAutoPtr<QxSpxSurface>& result);
    long Process(unsigned int number, QxStdAutoPtr<QxSpxShell>& result);

    // --- products, assemblies, shape groups ---
    long ProcessShapeRepresentationRelationship(unsigned int number, QxStepBase const* instance);
    long ProcessShapeRepresentation(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessProduct(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessMappedItem(unsigned int number, QxStepBase const* instance, Result& result);

    // --- transforms ---
    long MakeScalingTransform(stacks* workspace, unsigned int context, rmatrix*& matrix) const;
    long MakeTransformation(stacks* workspace, unsigned int from, unsigned int to, rmatrix*& matrix) const;
    long GetTransformation(unsigned int number, bool forward, rmatrix*& matrix);
    // The transformation number and the forward flag filled in here are the first two arguments of
    // GetTransformation, so the choice of transform and its evaluation stay separate steps.
    long GetTransformToUse(unsigned int child, unsigned int relation, unsigned int& transformation, bool& forward);
    // The two flags are independent answers: a representation may list neither item, one of them
    // or both. There is no status to check.
    void CheckForItemsInRepresentation(QxStepBase const* instance, unsigned int first, unsigned int second,
                                       bool& firstListed, bool& secondListed) const;

    // --- counts and header ---
    long CountAll(unsigned int counts[6]) const;
    // The visiting map is passed by reference through all the nested counting calls, so they share
    // one record of the instances entered, which matters when a file's references lead back to
    // themselves. The counts parameter is really a pointer, so the compiler does not check that
    // the caller supplies six elements.
    long Count(unsigned int number, QxStdMap<unsigned int, bool>& visiting, unsigned int counts[6]) const;
    long CountShapeRepresentation(unsigned int number, QxStdMap<unsigned int, bool>& visiting,
                                  unsigned int counts[6]) const;
    long CountProduct(unsigned int number, QxStepBase const* instance, QxStdMap<unsigned int, bool>& visiting,
                      unsigned int counts[6]) const;
    long FillInHeader(QxHeaderInfo& header);
    long CheckForAlibreDisplayUnits(QxHeaderInfo& header);

    // --- topology ---
    long MakeVertex(unsigned int number, unsigned int& index);
    // The input is an instance number and the output an index. Both are plain unsigned ints, so
    // the compiler will not catch a mix-up. The sense comes back separately and the caller has to
    // combine it with its own orientation; dropping it would reverse the edge.
    long MakeEdge(unsigned int number, unsigned int& index, bool& sameSense);
    // Here the orientation is an input, unlike the sense that MakeEdge and MakeFace report back.
    long MakeLoop(unsigned int number, bool orientation, unsigned int& index);
    long MakeFaceBound(unsigned int number, unsigned int& index);
    long MakeFace(unsigned int number, unsigned int& index, bool& sameSense);
    long GetLoop(unsigned int number, bool orientation, QxSpxTrimLoop*& loop);
    // Yields a trimmed surface that stands on its own and is owned by the result, where MakeFace
    // yields an index.
    long MakeTrimmedSurfaceFromFace(unsigned int number, QxStdAutoPtr<QxSpxTrimmedSurface>& result);

    // --- shells, B-reps, surface models ---
    long GetShellFaces(unsigned int number, QxStdVector<unsigned int>& faces) const;
    long GetBrepFaces(QxStep_manifold_solid_brep const* solid, QxStep_brep_with_voids const* voids,
                      QxStdVector<unsigned int>& faces) const;
    long GetShellBasedSurfaceModelFaces(QxStepBase const* instance, QxStdVector<unsigned int>& faces) const;
    long GetOrientedShell(unsigned int number, QxStdAutoPtr<QxSpxShell>& shell, bool& orientation);
    long MakeShell(unsigned int number, QxStepBase const* instance, QxStdAutoPtr<QxSpxShell>& shell);
    // The pieces are plain pointers in a vector. Unlike the auto pointer of MakeShell, nothing
    // frees them when a caller returns early, so an error path has to deal with the pieces already
    // collected.
    long MakeShellPieces(unsigned int number, QxStepBase const* instance, QxStdVector<QxSpxShell*>& pieces);
    long MakeExplodedFaces(unsigned int number, QxStdVector<unsigned int> const& faces, Result& result);
    long ProcessBrep(unsigned int number, QxStepBase const* instance, Result& result);
    // Takes the entity already split into its solid and voids parts, so it serves a plain solid as
    // well as one with inner cavities. ProcessBrepInternal has the same arguments.
    long ProcessBrep(unsigned int number, QxStep_manifold_solid_brep const* solid,
                     QxStep_brep_with_voids const* voids, Result& result);
    long ProcessBrepInternal(unsigned int number, QxStep_manifold_solid_brep const* solid,
                             QxStep_brep_with_voids const* voids, Result& result);
    long ProcessOpenShell(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessClosedShell(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessShellBasedSurfaceModel(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessShellBasedSurfaceModelInternal(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessCurveBoundedSurface(unsigned int number, QxStepBase const* instance, Result& result);

    // --- names and attributes ---
    long GetName(unsigned int number, QxStdString& name) const;
    long GetNameAttribute(unsigned int number, QxSpxNameProperty*& attribute) const;
    // The chain is a reference to the head pointer, so the callee can put a new attribute in front
    // and the caller sees the new head.
    long GetAttributes(unsigned int number, QxSpxAttribute*& chain) const;
    long AddAttributesToObject(unsigned int number, QxSpxObject* object) const;

    // --- placements, points, directions ---
    long GetPosition(unsigned int number, point& p) const;
    long GetDirection(unsigned int number, point& d) const;
    long GetVector(unsigned int number, point& v);
    long GetAxis(unsigned int number, point& location, point& axis);
    long GetAxis3D(QxStep_axis2_placement_3d const* placement, point& origin, point& z, point& x) const;
    // Mind the order of the points: this overload fills origin, z, x, while the one with four
    // points fills origin, x, y, z. All are of type point, so swapped arguments compile and
    // silently turn the frame.
    long GetAxis3D(unsigned int number, point& origin, point& z, point& x) const;
    long GetAxis3D(unsigned int number, point& origin, point& x, point& y, point& z) const;
    long GetAxis3D(QxStep_axis2_placement_3d const* placement, QxCoordinateSystem& system) const;
    // Gives the position of a vertex, for geometry that needs only coordinates; MakeVertex gives
    // an index for building topology.
    long GetVertex(unsigned int number, point& p);
    long ProcessPoint(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessAxis2(unsigned int number, QxStepBase const* instance, Result& result);
    long DumpAxis2Placement(unsigned int number);

    // --- conics and polylines ---
    long GetConic(QxStepBase const* instance, QxCoordinateSystem& frame) const;
    long GetCircle(QxStepBase const* instance, QxCoordinateSystem& frame, double& radius);
    long GetEllipse(QxStepBase const* instance, QxCoordinateSystem& frame, double& a, double& b) const;
    long GetHyperbola(QxStepBase const* instance, QxCoordinateSystem& frame, double& a, double& b) const;
    long GetParabola(QxStepBase const* instance, QxCoordinateSystem& frame, double& f) const;
    long ProcessCircleOrEllipse(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessPolyline(unsigned int number, QxStepBase const* instance, Result& result);

    // --- trimmed, composite, offset and surface curves ---
    long TrimCurve(unsigned int basis, bool startIsPoint, point const& startPoint, double startParameter,
                   bool endIsPoint, point const& endPoint, double endParameter, bool sense,
                   QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessTrimmedCurve(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessCompositeCurve(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessSurfaceCurve(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessOffsetCurve2d(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessOffsetCurve3d(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessEdgeCurve(unsigned int number, QxStepBase const* instance, Result& result);
    // The geometry number is passed apart from the edge, so the curve to be trimmed need not be
    // the one the edge itself names.
    long MakeEdgeGeometry(QxStep_edge_curve const* edge, unsigned int geometry, QxStdAutoPtr<QxSpxCurve>& result);

    // --- geometric sets and wireframes ---
    long ProcessGeometricSet(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessEdgeBasedWireframeModel(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessConnectedEdgeSet(unsigned int number, QxStepBase const* instance, Result& result);

    // --- B-splines ---
    long MakeBSplineData(QxStep_b_spline_curve const* entity, stacks* workspace, unsigned int& count,
                         unsigned int& degree, unsigned int& knotCount, point*& points);
    long MakeBSplineData(QxStep_b_spline_surface const* entity, stacks* workspace, unsigned int& uCount,
                         unsigned int& vCount, unsigned int& uDegree, unsigned int& vDegree,
                         unsigned int& uKnotCount, unsigned int& vKnotCount, point**& points);
    // The STEP entity lists distinct knots with multiplicities: knots 0 and 1 with multiplicity 4
    // each stand for the eight values 0 0 0 0 1 1 1 1. The array length is an input that
    // MakeBSplineData supplies, so that call has to come first.
    long MakeBSplineKnots(QxStep_b_spline_curve_with_knots const* entity, unsigned int knotCount, stacks* workspace,
                          double*& knots);
    long MakeBSplineKnots(QxStep_b_spline_surface_with_knots const* entity, unsigned int uKnotCount,
                          unsigned int vKnotCount, stacks* workspace, double*& uKnots, double*& vKnots);
    // No entity is passed because the uniform form stores no knots; they follow from degree and
    // count. Uniform knots are evenly spaced without repeats, so a cubic with four control points
    // has eight distinct ones.
    long MakeUniformKnots(unsigned int uDegree, unsigned int vDegree, unsigned int uKnotCount,
                          unsigned int vKnotCount, stacks* workspace, double*& uKnots, double*& vKnots);
    // Quasi-uniform knots repeat the end values degree + 1 times. A cubic with five control points
    // has nine knots, with multiplicities 4, 1 and 4.
    long MakeQuasiUniformKnots(unsigned int uDegree, unsigned int vDegree, unsigned int uKnotCount,
                               unsigned int vKnotCount, stacks* workspace, double*& uKnots, double*& vKnots);
    // One pointer for each partial entity that can describe the curve: the common data, the
    // possible sources of its knots and the weights. Pointers are used because one curve does not
    // have all the parts at once.
    long MakeRationalBSpline(QxStep_b_spline_curve const* curveData, QxStep_b_spline_curve_with_knots const* withKnots,
                             QxStep_uniform_curve const* uniform, QxStep_quasi_uniform_curve const* quasiUniform,
                             QxStep_bezier_curve const* bezier, QxStep_rational_b_spline_curve const* rational,
                             QxStdAutoPtr<QxSpxCurve>& result);
    long MakeRationalBSpline(QxStep_b_spline_surface const* surfaceData,
                             QxStep_b_spline_surface_with_knots const* withKnots,
                             QxStep_uniform_surface const* uniform, QxStep_quasi_uniform_surface const* quasiUniform,
                             QxStep_bezier_surface const* bezier, QxStep_rational_b_spline_surface const* rational,
                             QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessBSplineCurve(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessBSplineSurface(unsigned int number, QxStepBase const* instance, Result& result);
    // A STEP complex instance carries several entity types under one number, as a rational
    // B-spline with knots does, so it can't be converted by a single type the way a simple
    // instance is.
    long ProcessMulti(unsigned int number, QxStepBase const* instance, Result& result);

    // --- elementary and swept surfaces ---
    double GetPlaneAngleInDegrees(double angle) const;
    double GetPlaneAngleInRadians(double angle) const;
    long ProcessPlane(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessCylindricalSurface(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessConicalSurface(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessSphericalSurface(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessToroidalSurface(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessSurfaceOfRevolution(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessSurfaceOfLinearExtrusion(unsigned int number, QxStepBase const* instance, Result& result);

    // --- trimmed and offset surfaces ---
    long ProcessRectangularTrimmedSurface(unsigned int number, QxStepBase const* instance, Result& result);
    long ProcessOffsetSurface(unsigned int number, QxStepBase const* instance, Result& result);

    // --- styles, colours, layers ---
    long MakeColor(unsigned int number, QxSpxColor*& color);
    long MakeAndAttachColor(unsigned int number, QxSpxAttribute*& chain);
    long ProcessStyle(unsigned int number, QxSpxAttribute*& chain);
    // There is no Result here or in the layer assignment below. What these calls find can only
    // stay in the processor's state, so they have to run before the objects that need the
    // attributes are finished.
    long ProcesssStyledItem(unsigned int number, QxStepBase const* instance);
    long ProcesssPresentationLayerAssignment(unsigned int number, QxStepBase const* instance);

    // Read access for the tests and the header reader.
    double GetTolerance() const { return tolerance; }
    double GetAngleFactor() const { return angleFactor; }
    bool IsOneSpaceDesigner() const { return isOneSpaceDesigner; }
    bool IsProEngineer() const { return isProEngineer; }
    bool IsCadstar() const { return isCadstar; }
    // Bind this to a reference; the manager can't be copied.
    QxSpxStepShapeRepresentationManager const& GetShapeGroups() const { return shapeGroups; }
    QxSpxAttribute const* GetItemAttributes(unsigned int number) const;

    // The processor holds raw pointers to aids, attributes and assembly instances, which a copy
    // would share.
    QxSpxStepProcessor(QxSpxStepProcessor const&) = delete;
    QxSpxStepProcessor& operator=(QxSpxStepProcessor const&) = delete;

    // Deepest nesting of dispatch calls, and of the chains that recurse outside it.
    enum { MaxProcessDepth = 256, MaxChainDepth = 64 };

private:
    // The instance of a number, or null; a missing one is remembered for the
    // warning of the instance that fails for it.
    QxStepBase const* Lookup(unsigned int number) const;
    // 1001 for a reference to an instance of the wrong kind, remembered likewise.
    long WrongReference(unsigned int number, int line) const;
    long SetQuirkFlags();
    // Puts the current aid aside and makes a fresh one current; on failure
    // nothing has changed.
    long PushFreshAid();
    // Instance pointers from Lookup point into the file model, so none of them may be used once
    // the model has been released.
    long ReleaseModel();
    // The format has to contain conversions for exactly the numbers passed: one here, two in the
    // next overload.
    long Warn(QxMessageSeverityClass level, char const* format, unsigned int first);
    long Warn(QxMessageSeverityClass level, char const* format, unsigned int first, unsigned int second);
    long WarnSkipped(unsigned int number, QxStepBase const* instance, long code);
    // The depth argument counts the nested calls of this chain, for which MaxChainDepth sets the
    // limit of 64. An oriented edge that refers to itself, directly or through others, would
    // otherwise recurse until the call stack is used up. The same holds for the other chain
    // helpers.
    long MakeEdgeChain(unsigned int number, unsigned int& index, bool& sameSense, unsigned int depth);
    long MakeFaceChain(unsigned int number, unsigned int& index, bool& sameSense, unsigned int depth);
    long GetOrientedShellChain(unsigned int number, QxStdAutoPtr<QxSpxShell>& shell, bool& orientation,
                               unsigned int depth);
    long ProcessStyleChain(unsigned int number, QxSpxAttribute*& chain, unsigned int depth);
    long GetShellFacesChain(unsigned int number, QxStdVector<unsigned int>& faces, unsigned int depth) const;

    QxStepFile& stepFile;
    ::stacks* stacks;
    QxAbstractMessageLogger& logger;
    QxProgressTrackerInterface* tracker;
    QxStdMap<unsigned int, unsigned int> nameStatus;
    QxStdMap<unsigned int, QxSpxAssemblyInstance*> shapeInstances;
    QxSpxSolidComponentsAid<unsigned int>* currentAid;
    // Aids put aside, the most recent last. Shapes and solids nest, so they must be restored in
    // reverse order.
    QxStdVector<QxSpxSolidComponentsAid<unsigned int>*> aidStack;
    QxSpxStepShapeRepresentationManager shapeGroups;
    QxStdMap<unsigned int, QxSpxAttribute*> itemAttributes;
    QxStdVector<unsigned int> componentUsages;
    QxStdSet<unsigned int> componentDefinitions;
    QxStdSet<unsigned int> propertyRepresentations;
    // A map keeps one value for each key, so a second entry for the same number can't be held
    // beside the first.
    QxStdMap<unsigned int, unsigned int> productShapes;
    QxStdMap<unsigned int, unsigned int> usageRepresentationRelations;
    QxStdMap<unsigned int, unsigned int> itemContexts;
    bool isOneSpaceDesigner;
    QxUnits lengthUnit;
    double lengthFactor;
    double angleFactor;
    double tolerance;
    unsigned int mainContext;
    bool isProEngineer;
    bool isCadstar;
    // Beyond the recorded model: the kept-model switch and the dispatch depth.
    bool keepFileModel;
    // Number of dispatch calls now in progress, limited to 256. It must go down again on every
    // exit: if failing conversions left it raised, 256 of them would use up the limit, however
    // shallow the file.
    unsigned int processDepth;
    // Mutable because Lookup and WrongReference are const and still have to record the number.
    // There is one slot, so a later bad reference replaces an earlier one.
    mutable unsigned int badReference;
};

#endif
