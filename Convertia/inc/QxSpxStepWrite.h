/*
 * Builds the instances of a STEP model from neutral objects and outside-library records. The
 * overridden calls receive whole objects, and the numbered writers behind them pass the number of
 * the stored instance back through their last argument. The caller places that number in its own
 * instance, so parts are stored before the wholes that refer to them. The writers share the
 * instance counter, the lists of loose surfaces and curves, the numbers of edges and vertices
 * already written and the current colour map.
 */
#ifndef QXSPXSTEPWRITE_H
#define QXSPXSTEPWRITE_H

// The STEP exporter of the neutral model: fills a file model's header and
// numbered instances (an AP203 exchange structure) while an export walk calls
// it. It writes nothing to disk; the file model writes itself afterwards.

#include "QxSpxGeneric.h"
#include "QxStep.h"
#include "QxTopology.h"

#include <ctime>

// Where the signatures below use these types they do so by pointer, so a declaration is enough.
// QxSpxSolidComponents is different: the creator holds one by value and needs its full definition.
class QxSpxAttribute;
class QxSpxBrep;
class QxSpxCone;
class QxSpxCylinder;
class QxSpxObject;
class QxSpxOffsetSurface;
class QxSpxPlane;
class QxSpxShell;
class QxSpxSphere;
class QxSpxTorus;
class QxSpxTrimLoop;
class QxStep_b_spline_curve;
class QxStep_b_spline_curve_with_knots;
class QxStep_b_spline_surface;
class QxStep_b_spline_surface_with_knots;
class QxStep_composite_curve;
class QxStep_connected_face_set;
class QxStep_rational_b_spline_curve;
class QxStep_rational_b_spline_surface;
class QxStep_representation_item;

class QxSpxStepCreator : public QxSpxExporterInterface {
public:
    // The clock of the time stamps: a value of the platform's time.
    typedef std::time_t (*Clock)(std::time_t*);

    // The file model is kept by reference and must outlive the creator.
    QxSpxStepCreator(QxStepFile& file, double tolerance);
    ~QxSpxStepCreator() override;

    long Prelude(QxStdString const& name) override;
    long Postlude() override;
    // The names set here are kept as strings until a record needs them. Set them before the header
    // and management data are written, since a stored instance does not follow later changes.
    long SetProductName(QxStdString const& name) override;
    long SetFileName(QxStdString const& name) override;
    long SetAuthor(QxStdString const& name) override;
    long SetOrganization(QxStdString const& name) override;
    long SetSoftwareName(QxStdString const& name) override;
    long SetPreprocessorName(QxStdString const& name) override;
    long SetUnits(QxUnits units) override;
    void SetOffsetSurfaceWriting(bool value) override;
    long WritePoint(point const* p) override;
    long WriteCurve(curve const* c) override;
    long WriteSurface(surface const* s) override;
    long WritePoint(QxSpxPoint const* p) override;
    long WriteCoordinateSystem(QxSpxCoordinateSystem const* system) override;
    long WriteCurve(QxSpxCurve const* c) override;
    long WriteSurface(QxSpxSurface const* s) override;
    long WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface) override;
    long WriteBrep(QxSpxBrep const* brep) override;
    // Takes the same object as WriteBrep. The choice between the two travels down through the
    // topology writers as their poly flag.
    long WritePolyBrep(QxSpxBrep const* brep) override;

    // Time stamps and dates read this clock (default: the platform's time).
    void SetClock(Clock clock) { clockFunction = clock ? clock : &std::time; }
    QxUnits GetUnits() const { return lengthUnit; }

    // Frame.
    long CheckAndStore(QxStepBase* instance, unsigned int& number);
    long WriteName(QxSpxAttribute const* first, QxStep_representation_item* item);
    long WriteName(QxSpxObject const* object, QxStep_representation_item* item);
    // Loose surfaces and curves wait as numbers in surfaceSetItems and curveSetItems. Without a
    // flush after the last of them, no geometric set would refer to them.
    long FlushGeometricSets();

    // Management data.
    long WriteProductDefinitionShape(unsigned int& number);
    // Both inputs are instance numbers of the same type, so swapping them compiles and links the
    // wrong instances. Both instances must already have been stored.
    long WriteShapeDefinitionRepresentation(unsigned int definition, unsigned int representation,
                                            unsigned int& number);
    long WriteProductDefinition(unsigned int& number);
    long WriteProductDefinitionFormation(unsigned int context, unsigned int& number);
    long WriteProduct(unsigned int context, unsigned int& number);
    long WriteApplicationContext(unsigned int& number);
    long WriteDesignContext(unsigned int context, unsigned int& number);
    long WriteMechanicalContext(unsigned int context, unsigned int& number);
    long WriteProductRelatedProductCategory(char const* name, unsigned int item, unsigned int& number);
    long WriteCCDesignPersonAndOrganization(char const* role, unsigned int item, unsigned int& number);
    long WriteCCDesignDate(char const* role, unsigned int item, unsigned int& number);
    long WriteCCDesignApproval(unsigned int item, unsigned int& number);
    long WriteCCDesignSecurityClassification(char const* level, unsigned int item, unsigned int& number);
    long WriteApproval(unsigned int& number);
    long WriteApprovalDateTime(unsigned int approval, unsigned int& number);
    long WriteApprovalPersonOrganization(unsigned int approval, unsigned int& number);
    long WritePersonAndOrganization(unsigned int& number);
    // One clock value is handed down to the date and the time, so both describe the same moment.
    // Reading the clock twice around midnight could pair the old day with 00:00:00 of the new one.
    long WriteDateAndTime(long clock, unsigned int& number);
    long WriteDate(long clock, unsigned int& number);
    long WriteTime(long clock, unsigned int& number);
    long WriteTimeZone(unsigned int& number);

    // Units and context.
    long WriteGeometryContext(unsigned int& number);
    long WriteUnits(QxUnits units, unsigned int& number);
    // Describes a unit as a multiple of a base unit: an inch is 25.4 millimetres, so with
    // millimetres as the base the factor is 25.4.
    long WriteConversionLengthUnits(QxUnits base, double factor, QxStdString const& name, unsigned int& number);
    long WriteSteradian(unsigned int& number);
    long WriteRadian(unsigned int& number);
    // The parameter lengthUnit is the instance number of a unit already written. It hides the
    // member of the same name, which holds the unit's kind.
    long WriteUncertaintyMeasureWithUnit(unsigned int lengthUnit, unsigned int& number);

    // Colours.
    long WriteCurveColor(double red, double green, double blue, unsigned int& number);
    long WriteSurfaceColor(double red, double green, double blue, unsigned int& number);
    // Works from the face colours collected so far, so it has to be called while the
    // QxStepColorMapper that gathered them is still alive.
    long WriteColors(QxSpxBrep const* brep, unsigned int item);

    // Geometry.
    long WritePoint(point const* p, QxSpxAttribute const* attributes, unsigned int& number);
    long WritePoint(point const* p, unsigned int& number);
    long WriteDirection(point const& vector, unsigned int& number);
    long WriteAxis2(QxCoordinateSystem const& system, unsigned int& number);
    long WriteCurve(curve const* c, QxSpxAttribute const* attributes, unsigned int& number);
    long WriteCurve(curve const* c, unsigned int& number);
    long WriteCurve(QxSpxCurve const* c, unsigned int& number);
    long WriteSurface(surface const* s, QxSpxAttribute const* attributes, unsigned int& number);
    long WriteSurface(surface const* s, unsigned int& number);
    long WriteSurface(QxSpxSurface const* s, unsigned int& number);
    // Accepts any neutral surface, where the five writers after it each take one analytic type.
    long WriteSurfaceNurbs(QxSpxSurface const* s, unsigned int& number);
    long WritePlaneSurface(QxSpxPlane const* s, unsigned int& number);
    long WriteCylinderSurface(QxSpxCylinder const* s, unsigned int& number);
    long WriteConeSurface(QxSpxCone const* s, unsigned int& number);
    long WriteSphereSurface(QxSpxSphere const* s, unsigned int& number);
    long WriteTorusSurface(QxSpxTorus const* s, unsigned int& number);
    // Fills an entity that the caller supplies and returns no instance number, so storing it
    // remains the caller's job. Data, knots and weights are separate because a rational curve
    // carries the weights in a partial entity of its own.
    long FillInBSpline(curve const* c, QxStep_b_spline_curve* data);
    long FillInBSplineKnots(curve const* c, QxStep_b_spline_curve_with_knots* data);
    long FillInBSplineWeights(curve const* c, QxStep_rational_b_spline_curve* data);
    long FillInBSpline(surface const* s, QxStep_b_spline_surface* data);
    long FillInBSplineKnots(surface const* s, QxStep_b_spline_surface_with_knots* data);
    long FillInBSplineWeights(surface const* s, QxStep_rational_b_spline_surface* data);

    // Trimmed surfaces.
    long WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, unsigned int& number);
    // The basis is the instance number of the surface the loop lies on, so that surface must be
    // written first.
    long WriteTrimLoop(unsigned int basis, QxSpxTrimLoop const* loop, unsigned int& number);
    long FillCompositeCurve(QxStep_composite_curve* composite, QxStdVector<unsigned int> const& numbers,
                            bool closed);

    // Topology.
    long WriteBrepInternal(QxSpxBrep const* brep, bool poly);
    long WriteAdvancedBrepShapeRepresentation(QxSpxBrep const* brep, bool poly, unsigned int& number);
    long WriteManifoldSurfaceShapeRepresentation(QxSpxBrep const* brep, bool poly, unsigned int& number);
    long WriteBrep(QxSpxSolidComponents const& store, QxSpxBrep const* brep, bool poly, unsigned int& number);
    long WriteOpenShells(QxSpxBrep const* brep, bool poly, unsigned int& number);
    // The flags outer and orientation are both bools next to other arguments; check their order at
    // each call, since a swap compiles.
    long WriteOrientedShell(QxSpxSolidComponents const& store, bool outer, QxSpxShell const* shell,
                            bool orientation, bool poly, unsigned int& number);
    long WriteClosedShell(QxSpxSolidComponents const& store, QxSpxShell const* shell, bool same, bool poly,
                          unsigned int& number);
    long WriteOpenShell(QxSpxSolidComponents const& store, QxSpxShell const* shell, bool poly,
                        unsigned int& number);
    // In STEP, open and closed shells are both kinds of connected face set, so one routine can
    // fill either through the base type. WriteOpenShell has no same flag of its own and must
    // choose a value to pass.
    long FillInConnectedFaceSet(QxSpxSolidComponents const& store, QxSpxShell const* shell, bool same, bool poly,
                                QxStep_connected_face_set* data);
    long WriteFace(QxSpxSolidComponents const& store, QxSpxSolidFace const* face, bool orientation, bool poly,
                   unsigned int& number);
    long WriteOuterBounds(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop, bool orientation,
                          bool poly, unsigned int& number);
    long WriteBounds(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop, bool orientation, bool poly,
                     unsigned int& number);
    long WriteLoop(QxSpxSolidComponents const& store, QxSpxSolidLoop const* loop, bool poly, unsigned int& number);
    long WriteEdgeUse(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use, unsigned int& number);
    // An edge is shared by neighbouring faces, and edgeNumbers allows the second use to get the
    // number of the first. A cube has 24 edge uses but needs only 12 edges; writing one for each
    // use would leave its faces unconnected.
    long WriteEdge(QxSpxSolidComponents const& store, unsigned int index, unsigned int& number);
    long WriteVertex(QxSpxSolidComponents const& store, unsigned int index, unsigned int& number);

    QxSpxStepCreator(QxSpxStepCreator const&) = delete;
    QxSpxStepCreator& operator=(QxSpxStepCreator const&) = delete;

private:
    // The mapper has to exchange the private faceColours pointer.
    friend class QxStepColorMapper;

    // A name, person or date group that the management data repeats.
    long SetString(QxStdString& target, QxStdString const& value);
    long SetString(QxStdString& target, char const* value);
    // The fields of std::tm have offsets: years count from 1900 and months from 0, so tm_year 100
    // with tm_mon 0 means January 2000. The date writer must allow for this.
    long LocalTime(long clock, std::tm& parts) const;

    QxStepFile& stepFile;
    QxUnits lengthUnit;
    bool writeAnalyticSurfaces;
    bool offsetSurfaceWriting;
    bool advancedFaces;
    std::uint32_t nextInstanceNumber;
    QxStdVector<unsigned int> surfaceSetItems;
    QxStdVector<unsigned int> curveSetItems;
    // Points to the map of the innermost colour mapper; the creator itself holds no map.
    QxStdMap<unsigned int, point>* faceColours;
    QxSpxSolidComponents components;
    // The keys are indices into one components store. Index 3 of another solid is a different
    // edge, so entries must not carry over from one store to the next; the same goes for
    // vertexNumbers.
    QxStdMap<unsigned int, unsigned int> edgeNumbers;
    QxStdMap<unsigned int, unsigned int> vertexNumbers;
    QxStdString productName;
    QxStdString fileName;
    QxStdString author;
    QxStdString organization;
    QxStdString softwareName;
    QxStdString preprocessorName;
    Clock clockFunction;
};

// Collects the colours of the faces written while it lives, for WriteColors;
// mappers nest, and the innermost one collects.
class QxStepColorMapper {
public:
    // Mappers must end in the reverse order of their creation, as local variables do. Each
    // remembers only the map that was current before it, so ending an outer one first would bring
    // back a pointer out of turn.
    explicit QxStepColorMapper(QxSpxStepCreator& creator);
    ~QxStepColorMapper();
    QxStepColorMapper(QxStepColorMapper const&) = delete;
    QxStepColorMapper& operator=(QxStepColorMapper const&) = delete;

private:
    QxSpxStepCreator& creator;
    QxStdMap<unsigned int, point>* savedFaceColours;
};

#endif
