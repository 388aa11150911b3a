#ifndef GKSKETCH_H
#define GKSKETCH_H

// The curve sketcher: an executive that owns sketch points and sketch curves.
// A sketch curve stores no editable geometry; it stores a curve type, an
// ordered list of shared points, per-type long and double values and the
// curves it is built on, and its kernel curve is rebuilt from these by
// UpdateCurve. Points and curves carry persistent 32-bit identifiers.
//
// Guarded members run their body under a catch-all handler: an exception that
// reaches it is reported as 1005 "GK_ASSERT" and 1001, "Catch trap\n" goes to
// the text sink and an int holding 1001 is thrown on to the caller. Members
// marked "throws 1001" below are guarded this way; the destructors report the
// same way but never throw.
//
// Kept as they were designed: every creation of a point or curve reseeds the
// C library's generator (srand with the time plus the object's address), so
// a host that relies on rand() sees it reseeded; identifiers are not kept
// unique. AddOrSnapPoint may snap onto the construction point itself.

#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkOwningTopology.h"
#include "GkSAGObject.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAxis2Placement;
class GkContext;
class GkSurface;
class GkVector2d;
class GkCurve;
class GkDatabaseIO;
class GkSketchCurve;
class GkSketchExecutive;
class GkSketchPoint;

enum GkSketchCurveType {
    GK_SCT_CONTROL_POINTS = 0,
    GK_SCT_LINE = 1,
    GK_SCT_ARC = 2,
    GK_SCT_BEZIER = 3,
    GK_SCT_BLEND = 4,
    GK_SCT_FILLET = 5,
    GK_SCT_FIXED_ARC = 6,
    GK_SCT_CIRCLE = 7,
    GK_SCT_INTERPOLATED = 8,
    GK_SCT_APPROXIMATED = 9,
    GK_SCT_APPROXIMATED_2 = 10,
    GK_SCT_CARDINAL = 11,
    GK_SCT_CIRCLE_3_POINTS = 12,
    GK_SCT_MIRROR = 13,
    GK_SCT_POINT = 14,
    GK_SCT_PIECE = 15,
    GK_SCT_COMPOSITE = 16,
    GK_SCT_CONTROL_POINTS_KNOTS = 17,
    GK_SCT_INTERSECTIONS = 18,
    GK_SCT_FIXED = 19,
    GK_SCT_INTERSECTION = 20,
    GK_SCT_CORNER = 21,
    GK_SCT_SPAN_ARC = 22
};

enum GkSKCClassType {
    GK_SKC_NORMAL = 0,
    GK_SKC_TRIMMED = 1,
    GK_SKC_MIRROR_LINE = 2,
    GK_SKC_UNMIRRORED = 3,
    GK_SKC_SUPPORT = 4
};

enum GkSketchPointType {
    GK_SPT_NONE = 0,
    GK_SPT_FREE = 1,
    GK_SPT_ON_CURVE = 2,
    GK_SPT_OUT_TANGENT = 3,
    GK_SPT_OUT_CURVATURE = 4,
    GK_SPT_OUT_CURVATURE_OFFSET = 5,
    GK_SPT_IN_TANGENT = 6,
    GK_SPT_IN_CURVATURE = 7,
    GK_SPT_IN_CURVATURE_OFFSET = 8
};

enum GkBezierPointType {
    GK_BPT_NONE = 0,
    GK_BPT_SYMMETRIC = 1,
    GK_BPT_SMOOTH = 2,
    GK_BPT_SYMMETRIC_CURVATURE = 3,
    GK_BPT_BROKEN = 4,
    GK_BPT_CORNER = 5,
    GK_BPT_SMOOTH_CURVATURE = 6
};

constexpr long GK_TYPE_SKETCH_POINT = 16024;
// The same number the composite face answers; a sketch curve's IsKindOf
// chain is its own and never reaches the face ids.
constexpr long GK_TYPE_SKETCH_CURVE = 16023;

// Implemented by the host; the executive never owns or frees it. Events: 0 a
// point was created, 1 a point is about to be destroyed, 2 a point changed.
// The last argument is always 0; the answer is ignored.
class GkSketchCallback {
public:
    virtual long SketchPointEvent(long event, GkSketchExecutive* executive, GkSketchPoint* point, long zero) = 0;
    virtual ~GkSketchCallback() {}
};

class GkSketchExecutive : public GkSAGObject {
public:
    // Made only with new (context) GkSketchExecutive(&context); the
    // context-less new of the base reports 1001 and gives null.
    explicit GkSketchExecutive(const GkContext* context);
    GkSketchExecutive(const GkSketchExecutive&) = delete;
    // Sends no point events.
    virtual ~GkSketchExecutive();

    // Construction state.
    void StartNewLoop();
    void SetConstructionCurve(GkSketchCurve* curve) { m_constructionCurve = curve; }
    GkSketchCurve* GetConstructionCurve(); // throws 1001
    GkSketchPoint* GetConstructionPoint() const { return m_constructionPoint; }
    void SetConstructionPoint(GkSketchPoint* point) { m_constructionPoint = point; }
    void SetAutoTrim(int on) { m_autoTrim = on; }
    void SetAutoBlend(int on) { m_autoBlend = on; }
    void SetAutoFillet(int on, unsigned long cornerType, double radius);
    long UpdateSketchPoints(const GkContext&) { return 1000; }
    void FindSketchCurveByID(unsigned long id, GkSketchCurve*& curve) const; // throws 1001

    // Lists and relations (throw 1001, except GetLastPointOnCurve).
    void GetSketchCurves(GkTA<GkSketchCurve*>& curves, int marked) const;
    void GetSketchPoints(GkTA<GkSketchPoint*>& points, int marked) const;
    void GetPoints(GkTA<GkVector3d>& positions, int marked) const;
    // Bounds-asserted on an empty sketch; then null.
    GkSketchPoint* GetLastPoint() const;
    GkSketchPoint* GetLastPointOnCurve();
    long PushBackLastSketchCurve();
    long SetCurvesClassification(const GkTA<GkSketchCurve*>& curves, GkSKCClassType classType);
    long ResetPointIndices(GkSketchCurve* curve);

    // Deleting and replacing (throw 1001, except the two "All" forms, which
    // pass on what the others throw).
    long DeleteSketchCurve(GkSketchCurve* curve);
    long DeleteAllSketchCurves();
    long DeleteSketchPoint(GkSketchPoint* point);
    long DeleteAllSketchPoints();
    long RemoveUnReferencedSKPoint(GkSketchPoint* point);
    long ReplaceSketchPoint(GkSketchPoint* keep, GkSketchPoint* old);
    long RemoveConstructCurve();

    // Whole-sketch update (throws 1001).
    long UpdateCurves(const GkContext& context, int constructionOnly);

    // Construction workflow (throw 1001).
    GkSketchPoint* AddOrSnapPoint(const GkVector3d& position);
    long SetPoints(const GkTA<GkVector3d>& positions, int selectionFlag);
    long AddOrUpdateConstPoint(const GkVector3d& position, GkSketchPointType pointType);
    long CreateOrAddCurve(GkSketchCurveType curveType, GkSKCClassType classType, const GkTA<long>& longValues,
                          const GkTA<double>& doubleValues);
    long CommitConstructPoint(GkSketchPoint* point);
    long CommitConstructCurve(int detach, int finish);
    long RemoveLastPoint(const GkContext& context);

    // Bezier handles (throw 1001, except the last three).
    long SetBezierPointTypes(GkSketchPoint* point, GkSketchPoint* handlePoint, GkSketchCurve* bezierCurve,
                             GkBezierPointType type);
    long GetBezierPointType(GkSketchPoint* point);
    long SplitBezierCurves(const GkTA<GkSketchPoint*>& points);
    long SplitBezierCurve(GkSketchCurve* curve, GkSketchPoint* point, GkSketchCurve*& first, GkSketchCurve*& second);
    long JoinBeziers(GkSketchCurve* first, GkSketchCurve* second, GkSketchCurve*& joined);
    long BuildBezierCrossCurves(const GkTA<GkSketchCurve*>& curves, GkTA<GkSketchCurve*>& crossCurves);

    // Splitting, inserting, joining and merging (throw 1001). The out flags
    // are 1 when nothing was done; a nonzero keep flag keeps the curves and
    // describes the result by new curves that reference them.
    long SplitCurve(GkSketchCurve* curve, const GkVector3d& picked, int keep, int& unsplit);
    long InsertSketchPoint(GkSketchCurve* curve, const GkVector3d& position, int& notInserted);
    long JoinCurves(GkSketchCurve* first, GkSketchCurve* second, int keep, GkSketchCurve*& joined, int& notJoined);
    long MergeVertices(const GkTA<GkSketchPoint*>& points);

    // Sketch-wide settings of the marked curves, the Z offset and transforms
    // of all points, copies (throw 1001). The setters only store values,
    // except SetDegree for NURBS sketch curves.
    long SetDegree(unsigned long degree);
    long SetParameterization(unsigned long parameterization);
    long SetControlPointRatio(double ratio);
    void SetZOffset(double z);
    long Transform(const GkAxis2Placement& placement, const GkVector3d& scale);
    long CloneSelected(GkSketchExecutive* target, int selectedOnly);
    GkSketchExecutive& operator=(const GkSketchExecutive& other);

    // Ready-made circles and rectangles in a placement's XY plane, by form
    // (not guarded: what is thrown inside passes unchanged).
    long CreateCircle(const GkAxis2Placement& placement, double radius, unsigned long form, unsigned long count);
    long CreateRectangle(const GkAxis2Placement& placement, double width, double height, unsigned long form,
                         double cornerRadius);

    // Point grids and curve networks over them (not guarded). Each grid list
    // is emptied and gets one point per grid position, outer loop first;
    // positions that meet share a point. A count below 2 is refused (1001).
    long CreateGrid(GkSurface* surface, const GkAxis2Placement& placement, unsigned long countU, unsigned long countV,
                    const GkVector2d& spacing, GkTA<GkSketchPoint*>& grid);
    long CreateSphericalGrid(const GkAxis2Placement& placement, unsigned long countA, unsigned long countB,
                             double startAngle, double sweepAngle, double radius, GkTA<GkSketchPoint*>& grid);
    long CreateConicalGrid(const GkAxis2Placement& placement, unsigned long countA, unsigned long countB,
                           double startAngle, double sweepAngle, double firstRadius, double secondRadius,
                           double height, GkTA<GkSketchPoint*>& grid);
    long CreateHalfDiskGrid(const GkAxis2Placement& placement, unsigned long countA, unsigned long countB,
                            double radius, GkTA<GkSketchPoint*>& grid);
    long CreateRadialGrid(const GkAxis2Placement& placement, unsigned long countA, unsigned long countB,
                          double startAngle, double sweepAngle, double firstRadius, double secondRadius,
                          GkTA<GkSketchPoint*>& grid);
    long CreateRadialPartialDisk(const GkAxis2Placement& placement, unsigned long countA, unsigned long countB,
                                 unsigned long countC, double startAngle, double sweepAngle, double innerRadius,
                                 double outerRadius, GkTA<GkSketchPoint*>& grid, GkTA<GkSketchPoint*>& extra1,
                                 GkTA<GkSketchPoint*>& extra2);
    long CreateCurveNetwork(unsigned long rowCount, unsigned long columnCount, GkSketchCurve* firstRow,
                            GkSketchCurve* lastRow, GkSketchCurve* firstColumn, GkSketchCurve* lastColumn,
                            GkSketchCurveType curveType, GkTA<GkSketchPoint*> grid, GkTA<GkSketchCurve*>& rows,
                            GkTA<GkSketchCurve*>& columns);

    // Turns the drag of a derived point into a change of the data it derives
    // from; moved is 0 when the point is not derived (throws 1001).
    long EditDerivedPoint(GkSketchPoint* point, const GkVector3d& position, int& moved);

    // Holds each point on its nearest curve (statuses ignored; throws 1001).
    long VerticesOntoCurve(const GkTA<GkSketchPoint*>& points);

    // Mirror copies of a new curve about every earlier mirror line.
    void AddGlobalMirrorCurves(GkSketchCurve* curve);
    // Trimming (throw 1001). A nonzero keep or piece flag keeps the curve's
    // geometry and describes what remains by piece curves.
    long TrimCurve(GkSketchCurve* curve, const GkVector3d& picked, int keep, int& untrimmed);
    long AutoTrimCurve(GkSketchCurve* curve, int piece, int& untrimmed);

    // The whole sketch in a kernel database stream: the executive record,
    // then one record per point and per curve, elements referred to by their
    // list positions (user index 1, set by the writer and left there). The
    // reader replaces the whole content; its new points send event 0. A
    // stream that is short, holds an index or count its lists cannot, or
    // links the sketch could not have made, is refused with 1001 and leaves
    // the sketch empty. Geometry comes back without the attribute indices of
    // its record, whose table is not in the stream (both throw 1001).
    long WriteToDB(GkDatabaseIO& stream, unsigned long version);
    long ReadFromDB(const GkContext& context, unsigned long version, GkDatabaseIO& stream);

    // Whether an element is still in this sketch, by list membership alone
    // (a deleted element is never dereferenced).
    int ContainsCurve(const GkSketchCurve* curve) const;
    int ContainsPoint(const GkSketchPoint* point) const;

    int m_newChain;
    int m_reservedFlag1;
    int m_reservedFlag2;
    double m_reservedValue;
    double m_zOffset;
    int m_autoTrim;
    int m_autoBlend;
    int m_autoFillet;
    unsigned long m_autoFilletCornerType;
    double m_autoFilletRadius;
    GkExtent3d m_box;
    GkOwningTopology* m_pointList;
    GkOwningTopology* m_curveList;
    GkSketchCurve* m_constructionCurve;
    GkSketchPoint* m_constructionPoint;
    GkSketchPoint* m_lastPoint;
    GkSketchPoint* m_previousPoint;
    GkSketchCallback* m_callback;

private:
    long my_Blend(GkSketchCurve* curve);
};

class GkSketchPoint : public GkTopology {
public:
    // Placed in the executive: new (executive) GkSketchPoint(executive).
    explicit GkSketchPoint(GkSketchExecutive* executive);
    // A copy made into an executive; it lists the source's curves until the
    // caller re-links it (MovePointers).
    GkSketchPoint(GkSketchExecutive* executive, const GkSketchPoint& source);
    GkSketchPoint(const GkSketchPoint&) = delete;
    GkSketchPoint& operator=(const GkSketchPoint&) = delete;
    virtual ~GkSketchPoint();

    virtual long GetType() const { return GK_TYPE_SKETCH_POINT; }
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;

    unsigned long GetID() const { return m_id; }
    GkVector3d GetPoint() const { return m_position; }
    void SetPointSimple(const GkVector3d& position); // throws 1001
    GkVector3d GetPointData() const { return m_pointData; }
    void SetPointData(const GkVector3d& data) { m_pointData = data; }
    double GetCornerRadius() const { return m_pointData.x; }
    void SetCornerRadius(double radius); // throws 1001
    unsigned long GetCornerType() const { return m_cornerType; }
    void SetCornerType(unsigned long type) { m_cornerType = type; }
    unsigned long GetPointType() const { return m_pointType; }
    void SetPointType(unsigned long type) { m_pointType = type; }
    GkCurve* GetCurve() const { return m_cornerCurve; }
    GkSketchExecutive* GetExecutive() const { return m_executive; }

    // Relations (throw 1001).
    void GetSketchCurves(GkTA<GkSketchCurve*>& curves, GkTA<long>* positions) const;
    void GetSketchCurvesOriginals(GkTA<GkSketchCurve*>& curves);
    void RemoveCurve(GkSketchCurve* curve);
    GkSketchCurve* GetDependentCurve(GkSketchCurve* curve, int anyEarlier);
    GkSketchPoint* GetNextSketchPoint(GkSketchPoint* avoid);
    GkSketchPoint* GetPreviousSketchPoint(GkSketchPoint* avoid);
    void GetAdjacentSketchPoints(GkTA<GkSketchPoint*>& points, GkSketchPoint* avoid);
    long MovePointers(const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves);

    // Moves (throw 1001). Bit 0 of flags asks for the proportional drag.
    void SetPoint(const GkVector3d& position, int flags);
    long GetAccelOffsetPointAndDeriv(GkVector3d& linePoint, GkVector3d& lineDirection, const GkSketchCurve* curve);
    long UpdateCurves(const GkContext& context, GkSketchCurve* except);
    // Corner of the point (throws 1001).
    long UpdatePoint(const GkContext& context);

    // Points on curves (throw 1001). OntoCurve holds the point on the nearest
    // curve it does not lie on, by an attachment curve placed right after
    // that curve; IsOnCurve answers 1 at a joint or on a Bezier, interpolated
    // or three-point curve, with how smoothly the curves meet, or a failure.
    long OntoCurve();
    int IsConstrainedToCurve(GkSketchCurve*& curve, GkSketchCurve*& pointCurve, double& parameter);
    long IsOnCurve(int& joint, int& compared, int& smooth, int& nearlySmooth);

    // Scales the point about the tool's origin, a handle about its anchor
    // (throws 1001).
    void ScaleDerivative(const GkAxis2Placement& placement, const GkVector3d& scale, int& changed);

    // One point record (throw 1001).
    long WriteToDB(GkDatabaseIO& stream, unsigned long version);
    long ReadFromDB(const GkContext& context, unsigned long version, GkDatabaseIO& stream,
                    const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves);

    // Bezier handles. IsBezierPoint and GetBezierPointCurve do not throw; the
    // other two throw 1001. Point types 0 to 2 all ask for the anchor.
    int IsBezierPoint(long& type);
    GkSketchCurve* GetBezierPointCurve(const GkSketchCurve* bezierCurve) const;
    GkSketchPoint* GetAssocBezierPoint(unsigned long pointType, const GkSketchCurve* bezierCurve) const;
    long GetAllAssocBezierPoints(GkTA<GkSketchPoint*>& points, const GkSketchCurve* bezierCurve);

    uint32_t m_id;
    GkVector3d m_position;
    GkVector3d m_pointData;
    GkTA<GkVector3d> m_vectorList;
    unsigned long m_pointType;
    unsigned long m_cornerType;
    GkCurve* m_cornerCurve;
    GkTA<GkSketchCurve*> m_curves;
    GkSketchExecutive* m_executive;

private:
    void my_Link(GkSketchExecutive* executive);
    void my_Event(long event);
};

class GkSketchCurve : public GkTopology {
public:
    // Placed in the executive: new (executive) GkSketchCurve(type, class, executive).
    GkSketchCurve(GkSketchCurveType type, GkSKCClassType classType, GkSketchExecutive* executive);
    // A copy made into an executive; it refers to the source's points and
    // curves until the caller re-links it (MovePointers). No mirror copies.
    GkSketchCurve(GkSketchExecutive* executive, const GkSketchCurve& other);
    GkSketchCurve(const GkSketchCurve&) = delete;
    GkSketchCurve& operator=(const GkSketchCurve&) = delete;
    virtual ~GkSketchCurve();

    virtual long GetType() const { return GK_TYPE_SKETCH_CURVE; }
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;

    unsigned long GetID() const { return m_id; }
    void SetID(unsigned long id) { m_id = (uint32_t)id; }
    GkSketchCurveType GetCurveType() const { return m_curveType; }
    void SetCurveType(GkSketchCurveType type) { m_curveType = type; }
    GkSKCClassType GetClassification() const { return m_classType; }
    void SetClassification(GkSKCClassType classType) { m_classType = classType; }
    GkCurve* GetCurve() const { return m_curve; }
    // Stores the pointer and takes ownership; the previous curve is not deleted.
    void SetCurve(GkCurve* curve) { m_curve = curve; }
    GkExtent1d GetInterval() const { return m_interval; }
    GkSketchExecutive* GetExecutive() const { return m_executive; }

    unsigned long NumberSketchPoints() const { return m_points.GetSize(); }
    unsigned long NumberDoubles() const { return m_doubleData.GetSize(); }
    double GetDoubleData(unsigned long index) const { return m_doubleData[index]; }
    void SetDoubleData(unsigned long index, double value) { m_doubleData[index] = value; }
    void AddDoubleValue(double value) { m_doubleData.Add(value); }
    void AddLongValue(long value) { m_longData.Add(value); }
    long GetLastLongValue() const { return m_longData.GetLast(); }
    unsigned long NumberReferenceCurves() const { return m_referenceCurves.GetSize(); }
    GkSketchCurve* GetReferenceCurve(unsigned long index) const
    {
        return index < m_referenceCurves.GetSize() ? m_referenceCurves[index] : nullptr;
    }
    // Point-count rules of the curve types (throw 1001).
    int NeedsMorePoints() const;
    int CanTakeMorePoints(int& closed) const;

    // Points of the curve (throw 1001, except GetSketchPoints).
    void AddSketchPoint(GkSketchPoint* point);
    long InsertSketchPoint(GkSketchPoint* point, unsigned long index);
    int FindSketchPoint(GkSketchPoint* point, unsigned long& index) const;
    GkSketchPoint* GetSketchPoint(unsigned long index) const;
    void GetSketchPoints(GkTA<GkSketchPoint*>& points) const;
    void GetUniqueSketchPoints(GkTA<GkSketchPoint*>& points) const;
    void GetPoints(GkTA<GkVector3d>& positions) const;

    // References (throw 1001).
    long ReferenceCurve(GkSketchCurve* curve);
    void RemoveReference(GkSketchCurve* curve);
    int IsDependentOn(GkSketchCurve* curve);
    void GetAllReferencedCurves(GkTA<GkSketchCurve*>& curves);
    GkSketchCurve* GetBaseCurve();

    // Chains (throw 1001, except GetCurveLoop).
    GkSketchCurve* GetNextSketchCurve(double& parameter, int& sameDirection) const;
    GkSketchCurve* GetPreviousSketchCurve(double& parameter, int& sameDirection) const;
    GkSketchPoint* GetNextSKPoint(unsigned long k) const;
    GkSketchPoint* GetPreviousSKPoint(unsigned long k) const;
    void GetCurveLoop(GkTA<GkSketchCurve*>& curves);
    long MovePointers(const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves);

    // Rebuilding of the kernel curve (throws 1001).
    long UpdateCurve(const GkContext& context);
    // Per point, its incoming and outgoing side (entries 2i and 2i+1), the
    // number of derivatives of each and the derivatives its handles give
    // (throws 1001).
    void GetSketchPointsDerivs(GkTA<GkVector3d>& positions, GkTA<unsigned long>& counts,
                               GkTA<GkVector3d>& derivatives) const;
    void RotateDerivatives(GkSketchPoint* handle, const GkVector3d& position); // throws 1001
    // Puts a point (a new one when none is given) at the index, with a handle
    // curve when this is a Bezier curve (whose indices count two per point).
    long InsertPoint(const GkVector3d& position, unsigned long index, const GkVector3d* firstDerivative,
                     const GkVector3d* secondDerivative, GkSketchPoint* point);
    // Evenly spaced anchors along the kernel curve; refused (1001) for a
    // curve without kernel curve or a closed one, before any point changes.
    long ConvertToBezier(double unused, unsigned long count, bool endHandles, bool interiorHandles);
    // Makes this a NURBS sketch curve (type 17) whose points are the control
    // points of the source, or of its own geometry when there is none
    // (throws 1001).
    long ConvertToNurbs(const GkCurve* source);
    // One curve record (throw 1001).
    long WriteToDB(GkDatabaseIO& stream, unsigned long version);
    long ReadFromDB(const GkContext& context, unsigned long version, GkDatabaseIO& stream,
                    const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves);
    // Cuts the curve down to the interval (throws 1001).
    long Trim(const GkExtent1d& interval, int piece, int autoFillet);

    uint32_t m_id;
    GkSketchCurveType m_curveType;
    GkSKCClassType m_classType;
    GkTA<GkSketchPoint*> m_points;
    GkTA<double> m_doubleData;
    GkTA<long> m_longData;
    GkTA<GkSketchCurve*> m_dependentCurves;
    GkTA<GkSketchCurve*> m_referenceCurves;
    GkTA<double> m_reservedDoubles;
    GkTA<int> m_reservedFlags;
    GkCurve* m_curve;
    GkExtent1d m_interval;
    GkSketchExecutive* m_executive;

private:
    GkSketchCurve* my_Neighbour(int atEnd, double& parameter, int& sameDirection) const;
    long my_Rebuild(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points,
                    const GkCurve* old);
    long my_ControlPoints(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_Knots(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_Interpolated(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_Approximated(const GkContext& context, GkTA<GkVector3d>& positions);
    long my_Cardinal(GkTA<GkVector3d>& positions);
    void my_AlignEnds(GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_Line(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_ArcByCentre(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points,
                        const GkCurve* old);
    long my_TangentArc(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_Circle(const GkContext& context, GkTA<GkVector3d>& positions);
    long my_ThreePointArc(const GkContext& context, GkTA<GkVector3d>& positions);
    long my_SpanArc(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points,
                    const GkCurve* old);
    void my_Store(GkCurve* curve, int naturalInterval);
    long my_Mirror(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_PointCurve(const GkContext& context, GkTA<GkVector3d>& positions, GkTA<GkSketchPoint*>& points);
    long my_Piece(const GkContext& context, GkTA<GkSketchPoint*>& points);
    long my_Composite(const GkContext& context);
    long my_Intersections(GkTA<GkSketchPoint*>& points);
    long my_Bezier(const GkContext& context);
    long my_Connector(const GkContext& context, GkTA<GkVector3d>& positions);
};

#endif
