// Surface and curve nodes converted by node index, with the node's sense
// applied once, and curves cut between two ends.

#include "QxSpxParasolidProcessor.h"
#include "QxParasolidInternal.h"

#include <new>

namespace {

// Turns a node index into a surface or curve by branching on the node's type number. Indices under
// conversion sit in geometryInProgress, one set for surfaces and curves alike, so a definition
// that leads back to itself fails rather than recursing without end. The ProcessCurve overloads
// lean on one another: the one with ends builds lines and conics directly and otherwise mostly
// fetches the whole curve and cuts it, while the one with the forward flag calls it to get a full
// circle or ellipse.
char const* const s_source = "QxSpxParasolidProcessor";

// Marks a geometry node as being converted for the length of one call; a
// node met again while it is converted refers back to itself.
class my_GeometryVisit {
public:
    my_GeometryVisit(QxStdSet<unsigned int>& set, unsigned int index) : set(set), index(index), status(1000)
    {
        if (set.find(index) != set.end()) {
            status = 1001;
            return;
        }
        set.insert(index);
        status = QxFOIsOkay(set);
    }
    ~my_GeometryVisit()
    {
        // A visit that failed because the index was already marked must leave the mark alone: it
        // belongs to the outer visit, which is still running.
        if (status == 1000) {
            set.erase(index);
            QxFOIsOkay(set);
        }
    }
    long Status() const { return status; }

    // A copy would erase the mark when it goes out of scope, while the conversion may still be
    // running.
    my_GeometryVisit(my_GeometryVisit const&) = delete;
    my_GeometryVisit& operator=(my_GeometryVisit const&) = delete;

private:
    QxStdSet<unsigned int>& set;
    unsigned int index;
    long status;
};

long my_Sense(QxParasolidData const& node, char& sense)
{
    PS_PASS_ON(node.GetChar(QxStdString("sense"), sense));
    return 1000;
}

} // namespace

long QxSpxParasolidProcessor::ProcessSurface(unsigned int index, bool extend, QxStdAutoPtr<QxSpxSurface>& result)
{
    if (index == 0 || !file.NodePresent(index))
        PS_FAIL(1001);
    my_GeometryVisit visit(geometryInProgress, index);
    PS_PASS_ON(visit.Status());
    QxParasolidData const& node = *file.GetNode(index);
    char sense = '+';
    PS_PASS_ON(my_Sense(node, sense));
    QxStdAutoPtr<QxSpxSurface> made;
    switch (node.GetType()) {
    case 50:
        PS_PASS_ON(ProcessPlane(node, made));
        break;
    case 51:
        PS_PASS_ON(ProcessCylinder(node, made));
        break;
    case 52:
        PS_PASS_ON(ProcessCone(node, made));
        break;
    case 53:
        PS_PASS_ON(ProcessSphere(node, made));
        break;
    case 54:
        PS_PASS_ON(ProcessTorus(node, made));
        break;
    case 60:
        PS_PASS_ON(ProcessOffsetSurface(node, extend, made));
        break;
    case 67:
        PS_PASS_ON(ProcessSweptSurface(node, made));
        break;
    case 68:
        PS_PASS_ON(ProcessSpunSurface(node, made));
        break;
    case 124:
        PS_PASS_ON(ProcessBSurface(node, extend, made));
        break;
    case 56:
        PS_PASS_ON(ProcessBlendedEdge(index, node, made));
        break;
    // Type 59 ends here too. An intersection curve over such a surface is converted by the
    // ProcessCurve overload with ends, through ProcessBlendBound, which asks for the blend behind
    // the bound and not for the bound itself.
    default:
        PS_PASS_ON(DontKnowHowToHandle(node));
        PS_FAIL(1001);
    }
    result.reset(made.release());
    // The sense is applied to the finished surface, so the methods for the single types need not
    // look at it.
    if (sense != '+')
        PS_PASS_ON(QxSpxInvertedSurface::InvertSurface(result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessSurface(unsigned int index, QxStdAutoPtr<QxSpxSurface>& result)
{
    PS_PASS_ON(ProcessSurface(index, false, result));
    return 1000;
}

// Supplies a vertex for a closed edge and the start of a full circle or ellipse. Any point on the
// curve will do, so the node's sense is not considered.
long QxSpxParasolidProcessor::GetPointOnCurve(unsigned int index, point& position)
{
    if (index == 0 || !file.NodePresent(index))
        PS_FAIL(1001);
    QxParasolidData const& node = *file.GetNode(index);
    QxPsVector at{};
    switch (node.GetType()) {
    case 30:
        PS_PASS_ON(node.GetVector(QxStdString("pvec"), at));
        position = QxConvertPoint(at);
        return 1000;
    case 31:
    case 32: {
        // The point at angle 0: the centre moved along the x axis by the
        // radius (the major one of an ellipse).
        QxPsVector x{};
        double radius = 0;
        PS_PASS_ON(node.GetVector(QxStdString("centre"), at));
        PS_PASS_ON(node.GetVector(QxStdString("x_axis"), x));
        PS_PASS_ON(node.GetDouble(QxStdString(node.GetType() == 31 ? "radius" : "major_radius"), radius));
        // With centre (1, 2, 0), x axis (1, 0, 0) and radius 5 this gives (6, 2, 0). The x axis is
        // taken to have unit length.
        position = QxMakeVector(at.x + radius * x.x, at.y + radius * x.y, at.z + radius * x.z);
        return 1000;
    }
    case 38: {
        QxParasolidData const* chart = nullptr;
        PS_PASS_ON(FollowPointer(node, "chart", chart));
        QxStdVector<QxPsVector> positions;
        PS_PASS_ON(chart->GetIntersectionPointVector(QxStdString("hvec"), positions));
        if (positions.size() == 0)
            PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
        position = QxConvertPoint(positions[0]);
        return 1000;
    }
    case 133:
        PS_PASS_ON(node.GetVector(QxStdString("point_1"), at));
        position = QxConvertPoint(at);
        return 1000;
    case 134: {
        QxStdAutoPtr<QxSpxCurve> curve;
        PS_PASS_ON(ProcessBCurve(node, curve));
        point end;
        PS_PASS_ON(curve->GetEndPoints(position, end));
        return 1000;
    }
    default:
        PS_PASS_ON(DontKnowHowToHandle(node));
        PS_FAIL(1001);
    }
}

// The flag reports the sense in the node, not what is left to do: circles and ellipses are already
// turned on return, the other types are not. Callers must tell them apart by type, or a conic
// would be turned twice. A line fails here, as it has no ends to be built between.
long QxSpxParasolidProcessor::ProcessCurve(unsigned int index, QxStdAutoPtr<QxSpxCurve>& result, bool& forward)
{
    if (index == 0 || !file.NodePresent(index))
        PS_FAIL(1001);
    my_GeometryVisit visit(geometryInProgress, index);
    PS_PASS_ON(visit.Status());
    QxParasolidData const& node = *file.GetNode(index);
    char sense = '+';
    PS_PASS_ON(my_Sense(node, sense));
    forward = sense == '+';
    switch (node.GetType()) {
    case 31:
    case 32: {
        point p;
        PS_PASS_ON(GetPointOnCurve(index, p));
        // One point as both ends stands for the full curve. The overload called returns for conics
        // before it would open a visit of its own, so the mark set above does not block it.
        PS_PASS_ON(ProcessCurve(index, true, p, 0.0, true, p, 0.0, result));
        return 1000;
    }
    case 38:
    case 133:
    case 134:
    case 137: {
        QxStdAutoPtr<QxSpxCurve> made;
        if (node.GetType() == 38)
            PS_PASS_ON(ProcessIntersectionCurve(node, made));
        else if (node.GetType() == 133)
            PS_PASS_ON(ProcessTrimmedCurve(node, made));
        else if (node.GetType() == 134)
            PS_PASS_ON(ProcessBCurve(node, made));
        else
            PS_PASS_ON(ProcessSPCurve(node, made));
        result.reset(made.release());
        return 1000;
    }
    default:
        PS_PASS_ON(DontKnowHowToHandle(node));
        PS_FAIL(1001);
    }
}

long QxSpxParasolidProcessor::ProcessCurve(unsigned int index, QxStdAutoPtr<QxSpxCurve>& result)
{
    bool forward = true;
    QxStdAutoPtr<QxSpxCurve> made;
    PS_PASS_ON(ProcessCurve(index, made, forward));
    result.reset(made.release());
    // The node is known to exist here, since the call above fails otherwise.
    int type = file.GetNode(index)->GetType();
    // Circles and ellipses come back already turned to their sense; the
    // sense is applied once.
    if (!forward && type != 31 && type != 32)
        PS_PASS_ON(ReverseCurve(result));
    return 1000;
}

long QxSpxParasolidProcessor::ProcessCurve(unsigned int index, bool hasStart, point start, double startParameter,
                                           bool hasEnd, point end, double endParameter,
                                           QxStdAutoPtr<QxSpxCurve>& result)
{
    if (index == 0 || !file.NodePresent(index))
        PS_FAIL(1001);
    QxParasolidData const& node = *file.GetNode(index);
    if (node.GetType() == 30) {
        // A line node has no bounds of its own, so both ends are needed. They also fix the
        // direction, which is why the node's sense is not read for a line.
        if (!hasStart || !hasEnd)
            PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
        QxSpxCurve* line = new QxSpxStraight(start, end);
        if (line == nullptr)
            PS_FAIL(1002);
        result.reset(line);
        return 1000;
    }
    char sense = '+';
    PS_PASS_ON(my_Sense(node, sense));
    if (node.GetType() == 31 || node.GetType() == 32) {
        // The ends are given along the turned curve, while the arc is built along the unturned
        // one. For ends A to B and a reversed sense the arc is made from B to A and then reversed,
        // which gives A to B again. Flag, point and parameter of an end must move together.
        if (sense != '+') {
            QxStdSwap(hasStart, hasEnd);
            QxStdSwap(start, end);
            QxStdSwap(startParameter, endParameter);
        }
        QxStdAutoPtr<QxSpxCurve> arc;
        if (node.GetType() == 31)
            PS_PASS_ON(ProcessCircle(node, hasStart, start, startParameter, hasEnd, end, endParameter, arc));
        else
            PS_PASS_ON(ProcessEllipse(node, hasStart, start, startParameter, hasEnd, end, endParameter, arc));
        result.reset(arc.release());
        if (sense != '+')
            PS_PASS_ON(ReverseCurve(result));
        return 1000;
    }
    if (node.GetType() == 38) {
        unsigned int surfaces[2] = {0, 0};
        QxStdVector<unsigned int> pointers;
        PS_PASS_ON(node.GetPointerIndexVector(QxStdString("surface"), pointers));
        if (pointers.size() != 2)
            PS_PASS_ON(qx_assert2(false, s_source, __LINE__, 1005));
        surfaces[0] = pointers[0];
        surfaces[1] = pointers[1];
        // The first surface of type 59 decides; zero and absent indices are passed over.
        for (unsigned int s : surfaces)
            if (s != 0 && file.NodePresent(s) && file.GetNode(s)->GetType() == 59) {
                QxStdVector<point> chart;
                PS_PASS_ON(ProcessChart(node, chart));
                if (!hasStart || !hasEnd)
                    PS_FAIL(1001);
                PS_PASS_ON(ProcessBlendBound(node, s, start, end, chart, result));
                return 1000;
            }
    }
    QxStdAutoPtr<QxSpxCurve> whole;
    // The whole curve comes back with its sense applied, so the ends and parameters below refer to
    // the turned curve.
    PS_PASS_ON(ProcessCurve(index, whole));
    result.reset(whole.release());
    QxSpxCurve* piece = nullptr;
    // The piece is a separate copy: result still holds the whole curve during the cut and gives it
    // up in the reset below.
    PS_PASS_ON(CreateTrimmedCopy(result.get(), hasStart, start, startParameter, hasEnd, end, endParameter, true, 1e-6,
                                 workspace, piece));
    result.reset(piece);
    return 1000;
}
