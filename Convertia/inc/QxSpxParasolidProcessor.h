#ifndef QXSPXPARASOLIDPROCESSOR_H
#define QXSPXPARASOLIDPROCESSOR_H

// The import of a read transmit file into neutral objects: the walk from the
// root node through worlds, lists of parts, assemblies, instances and bodies.

#include "QxParasolidFile.h"
#include "QxSpxCollection.h"
#include "QxSpxGeneric.h"
#include "QxSpxIgesProcessor.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdVector.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

// A stored vector as the outside library's point: a position or a direction.
point QxConvertPoint(QxPsVector const& value);
point QxConvertVector(QxPsVector const& value);
// One end of a bounded surface: a point field and a parameter field, either of
// which may hold the null double.
long GetEnd(QxParasolidData const& node, QxStdString const& pointField, QxStdString const& parameterField,
            bool& endKnown, bool& pointKnown, point& end, double& parameter);

// A character run of a node as text, byte for byte.
long QxConvertString(QxParasolidData const& node, QxStdString const& field, QxStdString& text);

// How costly an object is to use as an edge curve: one per nested curve and
// surface definition, 100 for an offset curve, 10000 for what is neither a
// point, a placement, a curve nor a surface. Lower is better.
long EstimateDifficulty(QxSpxObject const* object, unsigned int& score);
long EstimateDifficulty(QxSpxBlendSupportBase const* support, unsigned int& score);

// The nodes of a chain linked by a pointer field. A node met again ends the
// chain, so a file whose chain loops back is walked once round.
class QxParasolidLinkedListIterator {
public:
    QxParasolidLinkedListIterator(QxParasolidFile const& file, char const* link, QxParasolidData const& node,
                                  char const* first);
    QxParasolidLinkedListIterator(QxParasolidFile const& file, char const* link, unsigned int first);
    unsigned int Next();
    QxParasolidData const* GetNode() const { return current; }

    QxParasolidLinkedListIterator(QxParasolidLinkedListIterator const&) = delete;
    QxParasolidLinkedListIterator& operator=(QxParasolidLinkedListIterator const&) = delete;

private:
    QxParasolidFile const& file;
    char const* link;
    unsigned int first;
    unsigned int index;
    QxParasolidData const* current;
    bool done;
    QxStdSet<unsigned int> visited;
};

class QxSpxParasolidProcessor {
public:
    QxSpxParasolidProcessor(QxParasolidFile const& file, stacks* workspace, QxAbstractMessageLogger& logger,
                            QxProgressTrackerInterface* tracker);
    ~QxSpxParasolidProcessor();

    long SendToInterface(QxSpxImporterInterface& importer);
    long GetTolerance(unsigned int index, double& tolerance);
    long CountPart(unsigned int index, unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                   unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces);
    long CountWorld(unsigned int index, unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                    unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces);
    long CountAssembly(unsigned int index, unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                       unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces);
    long CountAssemblyInstance(unsigned int index, unsigned int& points, unsigned int& curves,
                               unsigned int& surfaces, unsigned int& trimmedSurfaces, unsigned int& breps,
                               unsigned int& faces);
    long CountBody(unsigned int index, unsigned int& points, unsigned int& curves, unsigned int& surfaces,
                   unsigned int& trimmedSurfaces, unsigned int& breps, unsigned int& faces);
    long ProcessHighLevelObject(unsigned int index, QxStdVector<QxSpxObject*>& objects);
    long ProcessArrayOfParts(unsigned int index, QxStdVector<QxSpxObject*>& objects);
    long ProcessWorld(unsigned int index, QxStdVector<QxSpxObject*>& objects);
    long ProcessAssembly(unsigned int index, QxStdAutoPtr<QxSpxAssemblyInstance>& instance);
    long ProcessAssemblyInstance(unsigned int index, QxStdAutoPtr<QxSpxObject>& object);
    long ProcessBody(unsigned int index, QxStdAutoPtr<QxSpxAssemblyInstance>& instance);
    long ProcessBody(unsigned int index, QxStdVector<QxSpxObject*>& objects);
    long ProcessTransform(unsigned int index, rmatrix*& matrix);
    long FollowPointer(QxParasolidData const& node, char const* field, QxParasolidData const*& target) const;
    long DontKnowHowToHandle(QxParasolidData const& node);
    long MakeCounts(QxParasolidData const& node, char const* countField, char const* degreeField, int& count,
                    int& degree, int& knots) const;
    bool DoubleInvertedOffset(unsigned int index) const;

    // Attributes: colours, names and the identifier of the owner's node.
    long ProcessAttributes(unsigned int first, QxStdAutoPtr<QxSpxAttribute>& list);
    long ProcessAttribute(unsigned int index, QxStdAutoPtr<QxSpxAttribute>& result);
    long AddIdProperty(unsigned int index, QxStdAutoPtr<QxSpxAttribute>& list);

    // Bodies and their topology.
    typedef QxSpxSolidComponentsAid<unsigned int> Aid;
    long ProcessRegions(Aid& aid, unsigned int first, QxStdVector<QxSpxShell*>& shells, bool& exploded);
    long ProcessShell(Aid& aid, unsigned int index, QxStdVector<QxSpxShell*>& shells, bool& exploded);
    long ProcessFaces(Aid& aid, unsigned int first, QxStdVector<QxSpxFaceUse>& faces, bool& exploded);
    long ProcessFace(Aid& aid, unsigned int index, QxStdVector<QxSpxFaceUse>& faces);
    long ProcessLoop(Aid& aid, unsigned int index, QxStdVector<std::uint32_t>& loops);
    long ProcessFins(Aid& aid, std::uint32_t loop, unsigned int first);
    long ProcessEdge(Aid& aid, unsigned int index, bool hasVertices, std::uint32_t start, std::uint32_t end,
                     std::uint32_t& edge);
    long ProcessVertex(Aid& aid, unsigned int index, std::uint32_t& vertex);
    long ProcessPoint(unsigned int index, point& position);
    long GetCurveFromFin(QxParasolidData const& fin, QxStdAutoPtr<QxSpxCurve>& curve);
    long GetBestCurveFromFin(unsigned int fin, QxStdAutoPtr<QxSpxCurve>& curve);

    // Curve and surface dispatch by node index, the node's sense applied.
    long ProcessSurface(unsigned int index, bool extend, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessSurface(unsigned int index, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessCurve(unsigned int index, QxStdAutoPtr<QxSpxCurve>& result, bool& forward);
    long ProcessCurve(unsigned int index, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessCurve(unsigned int index, bool hasStart, point start, double startParameter, bool hasEnd, point end,
                      double endParameter, QxStdAutoPtr<QxSpxCurve>& result);
    long GetPointOnCurve(unsigned int index, point& position);

    // Geometry defined from other geometry.
    long ProcessSweptSurface(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessSpunSurface(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessOffsetSurface(QxParasolidData const& node, bool extend, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessBlendSupport(unsigned int index, char blendType, QxStdAutoPtr<QxSpxBlendSupportBase>& result);
    long ProcessBlendedEdge(unsigned int index, QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessBlendBound(QxParasolidData const& intersection, unsigned int bound, point start, point end,
                           QxStdVector<point> const& chart, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessChart(QxParasolidData const& node, QxStdVector<point>& chart);
    long ProcessIntersectionCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessSPCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessTrimmedCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result);

    // B-spline curves and surfaces.
    long MakeKnots(QxParasolidData const& node, QxStdString const& typeField, QxStdString const& knotsField,
                   QxStdString const& multField, unsigned int count, QxSpxStack& local, double*& knots);
    long ProcessBCurve(QxParasolidData const& node, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessBSurface(QxParasolidData const& node, bool extend, QxStdAutoPtr<QxSpxSurface>& result);

    // Analytic surfaces and conics.
    long GetSystemNormal(QxParasolidData const& node, QxStdString const& origin, QxStdString const& normal,
                         QxStdString const& xAxis, QxCoordinateSystem& system) const;
    long GetSystemNormalConic(QxParasolidData const& node, QxCoordinateSystem& system) const;
    long GetSystemNormalCone(QxParasolidData const& node, QxCoordinateSystem& system) const;
    long ProcessPlane(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessCylinder(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessCone(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessSphere(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessTorus(QxParasolidData const& node, QxStdAutoPtr<QxSpxSurface>& result);
    long ProcessCircle(QxParasolidData const& node, bool hasStart, point const& start, double startParameter,
                       bool hasEnd, point const& end, double endParameter, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessEllipse(QxParasolidData const& node, bool hasStart, point const& start, double startParameter,
                        bool hasEnd, point const& end, double endParameter, QxStdAutoPtr<QxSpxCurve>& result);
    long ProcessEllipse(QxParasolidData const& node, bool hasStart, point const& start, double startParameter,
                        bool hasEnd, point const& end, double endParameter, double major, double minor,
                        QxStdAutoPtr<QxSpxCurve>& result);

    QxSpxParasolidProcessor(QxSpxParasolidProcessor const&) = delete;
    QxSpxParasolidProcessor& operator=(QxSpxParasolidProcessor const&) = delete;

private:
    // Marks index as being converted or counted; 2325 when it already is,
    // which only a file whose parts contain themselves can cause.
    long Enter(unsigned int index);
    void Leave(unsigned int index);
    QxParasolidData const* NodeOf(unsigned int index) const;
    // The list of parts that newer schemas define in the file itself in place
    // of the built-in pointer list: its entries are the parts, and unlike
    // the built-in list it gives the tolerance and counts of its first part.
    bool IsDefinedPartList(QxParasolidData const& node) const;

    QxParasolidFile const& file;
    stacks* workspace;
    QxAbstractMessageLogger& logger;
    QxProgressTrackerInterface* tracker;
    QxStdSet<unsigned int> reportedDefinitions;
    QxStdMap<unsigned int, QxSpxAssemblyInstance*> parts;
    QxStdSet<unsigned int> inProgress;
    // Geometry nodes being converted: a file whose geometry refers back to
    // itself is refused instead of recursing without end.
    QxStdSet<unsigned int> geometryInProgress;
};

#endif
