// The geometry writers of the IGES creator: points, directions, lines, arcs,
// composite and NURBS curves, transforms, coordinate systems, planes, the
// analytic surfaces a shell may carry, NURBS and offset surfaces.
//
// Every writer completes the entities it points to before its own, so an
// entity refers only to entities with smaller DE numbers; each hands back the
// DE it wrote and widens the creator's extent with the geometry it placed.

#include "QxSpxIgesWrite.h"

#include "QxSpxCollection.h"
#include "QxSpxIgesWriteInternal.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Deletes the gap fillers of a composite that were not yet written and
// deleted, whichever way the write of the composite ends.
class FillerGuard {
public:
    // Keeps a reference, not a copy, so fillers put into the map after construction are covered
    // too. The map must be declared before the guard, so that it is still alive when the guard's
    // destructor walks it.
    explicit FillerGuard(QxStdMap<unsigned int, QxSpxCurve*>& held) : fillers(held) {}
    ~FillerGuard()
    {
        // Entries already written were set to null by the writer, and deleting null does nothing,
        // so a filler is never deleted twice.
        for (auto* entry = fillers.begin(); entry != fillers.end(); ++entry) {
            delete entry->second;
            entry->second = nullptr;
        }
    }
    // The destructor of a copy would empty the shared map while the first guard's owner may still
    // be writing from it.
    FillerGuard(FillerGuard const&) = delete;
    FillerGuard& operator=(FillerGuard const&) = delete;

private:
    QxStdMap<unsigned int, QxSpxCurve*>& fillers;
};

// Appends x, y and z as three plain reals, with no count or type. Directions and plane
// coefficients go through here as well, so the extent is left to the callers, who know whether the
// values are a place.
long my_AddPoint(QxIgesWritingAid& aid, point const& p)
{
    QX_IGESW_CHECK(aid.AddReal(p.x));
    QX_IGESW_CHECK(aid.AddReal(p.y));
    QX_IGESW_CHECK(aid.AddReal(p.z));
    return 1000;
}

} // namespace

// ===========================================================================
// Exporter operations: each object becomes an independent geometry entity;
// neutral objects go through the object dispatch, which writes each whole
// or not at all
// ===========================================================================

long QxSpxIgesCreator::WritePoint(point const* p)
{
    if (!p)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    // A raw point has no attribute chain, hence the nullptr. The DE must be received, but nothing
    // at this level points to the entity, so it is dropped.
    QX_IGESW_CHECK(Committed([&] { return WritePoint(*p, 0, 0, nullptr, de); }));
    return 1000;
}

// The argument type decides the route: a raw curve goes to the NURBS writer that takes an
// attribute chain, wrapped in Committed here, while a QxSpxCurve goes through WriteObject.
long QxSpxIgesCreator::WriteCurve(curve const* c)
{
    if (!c)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    QX_IGESW_CHECK(Committed([&] { return WriteCurve(c, 0, 0, nullptr, de); }));
    return 1000;
}

long QxSpxIgesCreator::WriteSurface(surface const* s)
{
    if (!s)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    QX_IGESW_CHECK(Committed([&] { return WriteSurface(s, 0, 0, nullptr, de); }));
    return 1000;
}

long QxSpxIgesCreator::WritePoint(QxSpxPoint const* p)
{
    if (!p)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    QX_IGESW_CHECK(WriteObject(p, 0, 0, de));
    return 1000;
}

long QxSpxIgesCreator::WriteCoordinateSystem(QxSpxCoordinateSystem const* system)
{
    if (!system)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    QX_IGESW_CHECK(WriteObject(system, 0, 0, de));
    return 1000;
}

// No attributes are handed over, because the writers for neutral curves read the chain from the
// curve itself with GetFirstAttribute.
long QxSpxIgesCreator::WriteCurve(QxSpxCurve const* c)
{
    if (!c)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    QX_IGESW_CHECK(WriteObject(c, 0, 0, de));
    return 1000;
}

long QxSpxIgesCreator::WriteSurface(QxSpxSurface const* s)
{
    if (!s)
        return QX_IGESW_FAIL(1007);
    unsigned de = 0;
    QX_IGESW_CHECK(WriteObject(s, 0, 0, de));
    return 1000;
}

// ===========================================================================
// Points, directions, lines
// ===========================================================================

long QxSpxIgesCreator::WritePoint(point const& p, unsigned sub, unsigned use, QxSpxAttribute const* attributes,
                                  unsigned& de)
{
    AddPointToBox(p, extent);
    QxIgesWritingAid aid(igesFile, templateEntry, 116, 0, sub, use, nextDE);
    // The directory part is settled before WriteData completes the entity and gives back its DE,
    // so whatever the attributes refer to must be in place by then.
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    // IGES parameter data opens with the entity type number, which is why the type is given twice,
    // once to the aid for the directory and once as the first value. The other writers do the
    // same.
    QX_IGESW_CHECK(aid.AddInteger(116));
    QX_IGESW_CHECK(my_AddPoint(aid, p));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Puts a whole list of points into one entity instead of one entity per point. The count is
// written as an int, so a list longer than 2147483647 is refused with 1001 before the cast could
// wrap.
long QxSpxIgesCreator::WritePoints(QxStdVector<point> const& points, unsigned sub, unsigned use,
                                   QxSpxAttribute const* /*attributes*/, unsigned& de)
{
    // Copious data carries neither directory attributes nor properties.
    if (points.size() > 2147483647u)
        return QX_IGESW_FAIL(1001);
    for (std::uint32_t i = 0; i < points.size(); ++i)
        AddPointToBox(points[i], extent);
    QxIgesWritingAid aid(igesFile, templateEntry, 106, 2, sub, use, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(106));
    // This 2 is the IGES interpretation flag for coordinate triples and has to agree with the form
    // number given to the aid. Three points are written as 106, 2, 3 and then nine reals.
    QX_IGESW_CHECK(aid.AddInteger(2));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(points.size())));
    for (std::uint32_t i = 0; i < points.size(); ++i)
        QX_IGESW_CHECK(my_AddPoint(aid, points[i]));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// The extent stays untouched, since the components are a direction and not a place: a (0, 0, 1)
// normal on a part far from the origin would otherwise stretch the box towards the origin.
long QxSpxIgesCreator::WriteVector(point const& direction, unsigned sub, unsigned use, unsigned& de)
{
    // A direction only ever serves the entity that points to it.
    QX_IGESW_CHECK(qx_assert2(sub == 1, "QxSpxIgesWrite", __LINE__, 1005));
    QxIgesWritingAid aid(igesFile, templateEntry, 123, 0, sub, use, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(123));
    QX_IGESW_CHECK(my_AddPoint(aid, direction));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteStraight(point const& start, point const& end, unsigned sub, unsigned use,
                                     QxSpxAttribute const* attributes, unsigned& de)
{
    // The two ends are enough for the extent, because a straight segment never leaves the box
    // around its end points.
    AddPointToBox(start, extent);
    AddPointToBox(end, extent);
    QxIgesWritingAid aid(igesFile, templateEntry, 110, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(110));
    QX_IGESW_CHECK(my_AddPoint(aid, start));
    QX_IGESW_CHECK(my_AddPoint(aid, end));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// Circular arcs
// ===========================================================================

long QxSpxIgesCreator::WriteCircle(QxSpxCircle const* circle, unsigned sub, unsigned use, unsigned& de)
{
    // An IGES arc is defined in a plane of constant z and brought into space by a matrix. So the
    // arc is written about the origin from radius and angles alone, and centre and axes go into a
    // transform entity that the arc's directory entry points to.
    if (!circle)
        return QX_IGESW_FAIL(1007);
    minmaxbox box;
    // The box is asked of the circle itself, in model space; the numbers written below are local
    // to the arc's plane and would give a wrong extent.
    QX_IGESW_CHECK(circle->GetMinMaxBox(box));
    AccumlateBoxes(extent, box);

    point centre, xAxis, yAxis, normal;
    circle->GetCenter(centre);
    circle->GetXAxis(xAxis);
    circle->GetYAxis(yAxis);
    // The normal is x cross y, which makes the frame right-handed. IGES arcs run counterclockwise
    // about the local z axis, so the sense from t0 to t1 depends on this order of the factors.
    G_veccro(xAxis, yAxis, &normal);
    QX_IGESW_SPX(G_vecnip(&normal));

    // The matrix is made in this workspace and is not deleted here, so the workspace has to stay
    // alive until WriteTransform has read it.
    QxSpxStack workspace;
    rmatrix* placement = nullptr;
    QX_IGESW_CHECK(MakeRawTransform(workspace(), placement));
    // Pairs the origin and the three unit directions with the centre and the circle's axes, so the
    // matrix carries local arc coordinates to model space.
    QX_IGESW_SPX(G_traort(QxMakePoint(0.0, 0.0, 0.0), QxMakePoint(1.0, 0.0, 0.0), QxMakePoint(0.0, 1.0, 0.0),
                          QxMakePoint(0.0, 0.0, 1.0), centre, xAxis, yAxis, normal, placement, workspace()));

    // The circle's own attributes are written before its placement, so that
    // the placement, which may point to a transform attribute, still refers
    // only to entities written before it.
    QxIgesDirectoryEntry entry(templateEntry);
    QX_IGESW_CHECK(QxFOIsOkay(entry));
    QxSpxAttribute const* attributes = circle->GetFirstAttribute();
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, entry));

    unsigned placementDE = 0;
    // The placement gets no attributes of its own: the chain belongs to the circle and is written
    // with the arc.
    QX_IGESW_CHECK(WriteTransform(placement, nullptr, placementDE));
    // A transform attribute applies after the placement.
    if (entry.transformationMatrix != 0) {
        if (!igesFile.DirectoryPresent(placementDE))
            return QX_IGESW_FAIL(1006);
        // The arc points to the placement and the placement to the attribute's transform, so a
        // point passes through them in that order. If the attribute's transform is DE 5 and the
        // placement DE 9, entity 9 refers to 5 and the arc to 9.
        igesFile.GetDirectory(placementDE).transformationMatrix = entry.transformationMatrix;
    }
    // Overwrites the attribute's transform, which has just been moved to the placement. It must
    // happen before the aid is built, since the aid is given this entry.
    entry.transformationMatrix = static_cast<std::int32_t>(placementDE);

    double t0 = 0.0, t1 = 0.0;
    QX_IGESW_CHECK(circle->GetParameterRange(t0, t1));
    double r = circle->GetRadius();

    QxIgesWritingAid aid(igesFile, entry, 100, 0, sub, use, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(100));
    // These three zeros are the arc plane's z and the centre's x and y. All of them are zero
    // because the placement already carries the centre; writing the centre here too would move the
    // arc twice.
    QX_IGESW_CHECK(aid.AddReal(0.0));
    QX_IGESW_CHECK(aid.AddReal(0.0));
    QX_IGESW_CHECK(aid.AddReal(0.0));
    // At a quarter angle the cosine or sine of the rounded angle is a
    // rounding residue: written as it is, it moves with the radius's last
    // digits from one read to the next.
    auto const unit = [](double v) { return std::fabs(v) < 1e-15 ? 0.0 : v; };
    // Start and end are written as points, not angles. With radius 25 and angles 0 to a quarter
    // turn they are (25, 0) and (0, 25), the cosine residue of about 6e-17 being dropped. For a
    // full turn the sine residue goes as well, so both points agree exactly, which IGES reads as a
    // whole circle.
    QX_IGESW_CHECK(aid.AddReal(r * unit(std::cos(t0))));
    QX_IGESW_CHECK(aid.AddReal(r * unit(std::sin(t0))));
    QX_IGESW_CHECK(aid.AddReal(r * unit(std::cos(t1))));
    QX_IGESW_CHECK(aid.AddReal(r * unit(std::sin(t1))));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// NURBS curves and composite curves
// ===========================================================================

long QxSpxIgesCreator::WriteCurve(curve const* c, unsigned sub, unsigned use, QxSpxAttribute const* attributes,
                                  unsigned& de)
{
    // Writes the curve as it is, with no conversion and no splitting. The order of values below is
    // the fixed one of IGES entity 126: sizes, flags, knots, weights, control points, parameter
    // range and plane normal.
    if (!c)
        return QX_IGESW_FAIL(1007);
    minmaxbox box;
    QX_IGESW_SPX(N_curbox(c, &box));
    AccumlateBoxes(extent, box);

    QxIgesWritingAid aid(igesFile, templateEntry, 126, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));

    int last = 0;
    int lastKnot = 0;
    short degree = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    // Both last and lastKnot are highest indices, not counts, hence the loops with <=. A cubic
    // with 4 control points and 8 knots has last 3 and lastKnot 7, and IGES too wants the upper
    // index 3.
    U_curbre(c, &last, &points, &degree, &lastKnot, &knots);
    bool rational = U_iscurr(c) == 1;

    QX_IGESW_CHECK(aid.AddInteger(126));
    QX_IGESW_CHECK(aid.AddInteger(last));
    QX_IGESW_CHECK(aid.AddInteger(degree));
    // The four flags stand for planar, closed, polynomial and periodic. Planarity is not examined,
    // so the curve is declared non-planar, and the periodic flag stays 0. The polynomial flag is
    // the reverse of rational.
    QX_IGESW_CHECK(aid.AddInteger(0));
    QX_IGESW_CHECK(aid.AddInteger(U_iscurc(c) == 1 ? 1 : 0));
    QX_IGESW_CHECK(aid.AddInteger(rational ? 0 : 1));
    QX_IGESW_CHECK(aid.AddInteger(0));
    for (int i = 0; i <= lastKnot; ++i)
        QX_IGESW_CHECK(aid.AddReal(knots[i]));
    // IGES wants a weight for each control point even when the curve is polynomial, so 1.0 is
    // filled in. Leaving the weights out would shift every value after them.
    for (int i = 0; i <= last; ++i)
        QX_IGESW_CHECK(aid.AddReal(rational ? A_extwei(points[i]) : 1.0));
    for (int i = 0; i <= last; ++i)
        QX_IGESW_CHECK(my_AddPoint(aid, A_exteco(points[i])));
    // The range runs from the first knot to the last, so the whole curve is in use and no part is
    // trimmed away.
    QX_IGESW_CHECK(aid.AddReal(knots[0]));
    QX_IGESW_CHECK(aid.AddReal(knots[lastKnot]));
    // The normal has a meaning only for a curve flagged planar; its three places must still be
    // filled.
    QX_IGESW_CHECK(aid.AddReal(0.0));
    QX_IGESW_CHECK(aid.AddReal(0.0));
    QX_IGESW_CHECK(aid.AddReal(0.0));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Takes the DE numbers of members already written, in path order, and only points to them. The
// extent needs no widening here, because the members widened it when they were written.
long QxSpxIgesCreator::WriteCompositeCurve(QxStdVector<unsigned> const& members, unsigned sub, unsigned use,
                                           QxSpxAttribute const* attributes, unsigned& de)
{
    if (members.size() > 2147483647u)
        return QX_IGESW_FAIL(1001);
    QxIgesWritingAid aid(igesFile, templateEntry, 102, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(102));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(members.size())));
    for (std::uint32_t i = 0; i < members.size(); ++i)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(members[i])));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Appends the DEs of the curve's pieces to des in path order and never clears the list. Nested
// composites recurse into the same list and so come out flat, as IGES wants no composite inside a
// composite: a line followed by a composite of two arcs gives three DEs.
long QxSpxIgesCreator::WriteCurveSegments(QxSpxCurve const* c, bool closed, unsigned sub, unsigned use,
                                          QxStdVector<unsigned>& des)
{
    if (!c)
        return QX_IGESW_FAIL(1007);
    // Use 5 marks a curve in a surface's parameter space, where a length tolerance has no meaning,
    // so a fixed value takes its place.
    double tolerance = (use == 5) ? 0.0001 : GetTolerance3D();
    int minor = c->GetMinorType();

    // With straightWriting off a line is not lost: it falls through to the NURBS conversion at the
    // end of the method.
    if (straightWriting && minor == 1) {
        point start, end;
        QX_IGESW_CHECK(c->GetEndPoints(start, end));
        unsigned de = 0;
        QX_IGESW_CHECK(WriteStraight(start, end, sub, use, c->GetFirstAttribute(), de));
        QX_IGESW_CHECK(QxIgesAppendDE(des, de));
        return 1000;
    }
    if (circleWriting && minor == 2) {
        // The kind number alone is not relied on. When the cast fails, the curve goes on to the
        // general conversion instead of ending in an error.
        QxSpxCircle const* circle = dynamic_cast<QxSpxCircle const*>(c);
        if (circle) {
            unsigned de = 0;
            QX_IGESW_CHECK(WriteCircle(circle, sub, use, de));
            QX_IGESW_CHECK(QxIgesAppendDE(des, de));
            return 1000;
        }
    }
    if (minor == 7) {
        QxSpxCompositeCurve const* composite = dynamic_cast<QxSpxCompositeCurve const*>(c);
        if (composite) {
            std::uint32_t count = QxPtrDiff(composite->End(), composite->Begin());
            // An empty composite has no geometry to point to and is refused before gap fillers are
            // asked for.
            if (count == 0)
                return QX_IGESW_FAIL(1001);
            QxStdMap<unsigned int, QxSpxCurve*> fillers;
            // The guard is set before GapFillers runs, so fillers handed out by a call that then
            // fails are deleted as well.
            FillerGuard guard(fillers);
            // The map is keyed by member index: the filler under i is written just before member i
            // and so bridges the gap in front of it. For parameter curves the distance passed is
            // 20 times 0.0001, that is 0.002.
            QX_IGESW_CHECK(composite->GapFillers(20.0 * tolerance, closed, fillers));
            // A lone line or circle keeps its own entity: as a B-spline, a
            // circle's double knots read as corners to a receiver, which
            // then cuts one edge into four.
            if (count == 1 && fillers.size() == 0 && !composite->GetFirstAttribute()) {
                QxSpxCurve const* member = composite->Begin()[0];
                int const memberMinor = member ? member->GetMinorType() : 0;
                // These are the conditions of the line and circle branches above, so the recursion
                // is sure to end in one of them. The member takes the composite's place with the
                // caller's sub; a composite with attributes is kept out, since they would be lost
                // with it.
                if ((straightWriting && memberMinor == 1) ||
                    (circleWriting && memberMinor == 2 && dynamic_cast<QxSpxCircle const*>(member)))
                    return WriteCurveSegments(member, closed, sub, use, des);
            }
            // A single member with no fillers that did not qualify above skips this block, and the
            // composite is converted as a whole further down.
            if (count != 1 || fillers.size() != 0) {
                // Only the outermost chain closes on itself: its members, and
                // composites among them, are written as open chains.
                for (std::uint32_t i = 0; i < count; ++i) {
                    auto* filler = fillers.find(i);
                    if (filler != fillers.end() && filler->second) {
                        // The member number 1 marks the pieces as subordinate, whatever the
                        // composite's own sub is; the entity that gathers them carries the
                        // caller's value.
                        QX_IGESW_CHECK(WriteCurveSegments(filler->second, false, 1, use, des));
                        delete filler->second;
                        // Setting the entry to null tells the guard that this filler is gone. If
                        // the write above fails, the filler is still in the map and the guard
                        // deletes it.
                        filler->second = nullptr;
                    }
                    QX_IGESW_CHECK(WriteCurveSegments(composite->Begin()[i], false, 1, use, des));
                }
                return 1000;
            }
        }
    }

    // The pieces are made in this workspace, so the pointers in the list hold only until the end
    // of the method.
    QxSpxStack workspace;
    QxStdVector<curve*> pieces;
    QX_IGESW_CHECK(c->MakeNurbs(workspace(), pairedCurves ? QxSpxCurveNurbsExact : QxSpxCurveNurbsSplitAtBreaks,
                                 tolerance, pieces));
    // A single piece stands for the whole curve, so it keeps the caller's sub and the curve's
    // attributes. With several, the pieces are subordinate and carry none, because WriteCurve puts
    // the attributes on the composite that joins them.
    if (pieces.size() == 1) {
        unsigned de = 0;
        QX_IGESW_CHECK(WriteCurve(pieces[0], sub, use, c->GetFirstAttribute(), de));
        QX_IGESW_CHECK(QxIgesAppendDE(des, de));
        return 1000;
    }
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            double start = 0.0, end = 0.0;
            point previousEnd, thisStart;
            // The same two variables take the range of both pieces in turn: the end of the
            // previous one is used first, then the start of this one.
            U_curpar(pieces[i - 1], &start, &end);
            QX_IGESW_SPX(N_curevn(pieces[i - 1], end, 1, &previousEnd));
            U_curpar(pieces[i], &start, &end);
            QX_IGESW_SPX(N_curevn(pieces[i], start, 2, &thisStart));
            double distance = 0.0;
            G_dispop(previousEnd, thisStart, &distance);
            // A gap within the tolerance is left as it is; a wider one gets a straight bridge
            // without attributes. With a tolerance of 0.01, pieces ending at x = 5 and starting at
            // x = 5.02 are bridged, those starting at 5.005 are not.
            if (distance > GetTolerance3D()) {
                unsigned bridge = 0;
                QX_IGESW_CHECK(WriteStraight(previousEnd, thisStart, 1, use, nullptr, bridge));
                // The bridge is listed before the piece it leads to, because the composite takes
                // the list as the order of travel.
                QX_IGESW_CHECK(QxIgesAppendDE(des, bridge));
            }
        }
        unsigned de = 0;
        QX_IGESW_CHECK(WriteCurve(pieces[i], 1, use, nullptr, de));
        QX_IGESW_CHECK(QxIgesAppendDE(des, de));
    }
    return 1000;
}

// Settles how many entities the curve needs: one segment is handed back as it is, several are
// joined by a composite. The caller gets one DE in both cases.
long QxSpxIgesCreator::WriteCurve(QxSpxCurve const* c, bool closed, unsigned sub, unsigned use, unsigned& de)
{
    if (!c)
        return QX_IGESW_FAIL(1007);
    QxStdVector<unsigned> des;
    QX_IGESW_CHECK(WriteCurveSegments(c, closed, sub, use, des));
    // A conversion that yields no piece leaves the list empty without an error of its own; it is
    // turned into a failure here, so that de is never handed back unset with success.
    if (des.size() == 0)
        return QX_IGESW_FAIL(1001);
    if (des.size() == 1) {
        de = des[0];
        return 1000;
    }
    // The composite comes last, after its members have their DEs, and it alone takes the caller's
    // sub and the whole curve's attributes.
    QX_IGESW_CHECK(WriteCompositeCurve(des, sub, use, c->GetFirstAttribute(), de));
    return 1000;
}

// ===========================================================================
// Transforms, coordinate systems, unbounded planes
// ===========================================================================

long QxSpxIgesCreator::WriteTransform(rmatrix const* matrix, QxSpxAttribute const* attributes, unsigned& de)
{
    // The limits are highest indices, so 3 and 3 describe a 4 by 4 matrix; the loops below index
    // the rows on that ground.
    qx_assert(matrix != nullptr && matrix->last_row == 3 && matrix->last_col == 3, "QxSpxIgesWrite", __LINE__);
    QxIgesWritingAid aid(igesFile, templateEntry, 124, 0, 0, 0, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(124));
    // Only the upper three rows are written, since IGES implies the last one as 0, 0, 0, 1. Each
    // row ends with its translation, so a shift by 5 along x gives 1, 0, 0, 5, then 0, 1, 0, 0,
    // then 0, 0, 1, 0.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            QX_IGESW_CHECK(aid.AddReal(matrix->rows[row][column]));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Chooses between two forms: a system with a plane display size becomes a plane entity, another
// one a labelled transform. The arguments sub and use reach only the plane, since WriteTransform
// sets both to 0 itself.
long QxSpxIgesCreator::WriteCoordinateSystem(QxSpxCoordinateSystem const* system, unsigned sub, unsigned use,
                                             unsigned& de)
{
    if (!system)
        return QX_IGESW_FAIL(1007);
    QxSpxAttribute const* attributes = system->GetFirstAttribute();
    if (FindAttribute<QxSpxPlaneDisplaySize>(attributes)) {
        QX_IGESW_CHECK(WritePlane(system->GetSystem(), sub, use, attributes, de));
        return 1000;
    }

    QxSpxStack workspace;
    rmatrix* matrix = nullptr;
    QX_IGESW_CHECK(system->GetSystem().LocalToGlobalTransform(workspace(), matrix));

    // A system without a label of its own is named "SYSTEM" with a running
    // subscript, on a copy of its chain that lives for this write only.
    QxStdAutoPtr<QxSpxAttribute> labelled(nullptr);
    if (!FindAttribute<QxSpxLabel>(attributes)) {
        QxSpxAttribute* copy = nullptr;
        // The caller's chain is const and must not gain the label, so a copy is extended. Without
        // a chain the copy stays null and the label becomes the chain.
        if (attributes)
            QX_IGESW_CHECK(attributes->MakeCopyChain(copy));
        // Taken over at once, so that each failure return below frees the copy.
        labelled.reset(copy);
        // Raised before use: when the count stands at 2, the next system without a label becomes
        // SYSTEM with subscript 3.
        ++systemLabelCount;
        // The nothrow form gives null when memory runs out, which is answered with 1002 here and
        // not by an exception.
        QxSpxLabel* label = new (std::nothrow) QxSpxLabel;
        if (!label)
            return QX_IGESW_FAIL(1002);
        long status = label->SetLabel(QxStdString("SYSTEM"), systemLabelCount);
        if (status != 1000) {
            // The label is in no chain yet, so a failure has to delete it by hand.
            delete label;
            return QX_IGESW_FAIL(status);
        }
        if (labelled.get())
            labelled->AddAttribute(label);
        else
            labelled.reset(label);
        // From here on attributes points into the chain held by labelled, which must therefore
        // outlive the WriteTransform call.
        attributes = labelled.get();
    }
    QX_IGESW_CHECK(WriteTransform(matrix, attributes, de));
    return 1000;
}

namespace {

// The last display size of the chain counts.
double my_PlaneDisplaySize(QxSpxAttribute const* attributes)
{
    // An empty chain or one without a display size gives 0.0, and the plane writers put that value
    // into the entity.
    double size = 0.0;
    for (QxSpxAttribute const* a = attributes; a; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxPlaneDisplaySize::TypeNumber)
            size = static_cast<QxSpxPlaneDisplaySize const*>(a)->GetPlaneDisplaySize();
    return size;
}

} // namespace

// Writes the plane as the equation ax + by + cz = d with the z axis as (a, b, c). The plane is
// unbounded, so nothing is added to the extent.
long QxSpxIgesCreator::WritePlane(QxCoordinateSystem const& system, unsigned sub, unsigned use,
                                  QxSpxAttribute const* attributes, unsigned& de)
{
    point const& normal = system.GetZAxis();
    point const& origin = system.GetOrigin();
    // The distance is the normal's dot product with the origin: normal (0, 0, 1) and origin (3, 4,
    // 5) give d = 5.
    double d = normal.x * origin.x + normal.y * origin.y + normal.z * origin.z;
    double const size = my_PlaneDisplaySize(attributes);

    QxIgesWritingAid aid(igesFile, templateEntry, 108, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(108));
    QX_IGESW_CHECK(my_AddPoint(aid, normal));
    QX_IGESW_CHECK(aid.AddReal(d));
    // A zero pointer means that no curve bounds the plane, which goes with form 0.
    QX_IGESW_CHECK(aid.AddPointer(0));
    QX_IGESW_CHECK(my_AddPoint(aid, origin));
    QX_IGESW_CHECK(aid.AddReal(size));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// The location is the plane's origin, which the reader takes back as the
// origin (and so the plane's parameters). The reader normalises the
// coefficients: a unit normal written to 15 digits comes back a rounding off
// and would be written again otherwise; coefficients whose largest is exactly
// one in size come back within rounding of their written digits.
long QxSpxIgesCreator::WriteBoundingPlane(QxSpxPlane const* plane, unsigned sub, unsigned use, unsigned& de)
{
    if (!plane)
        return QX_IGESW_FAIL(1007);
    point const& normal = plane->GetSystem().GetZAxis();
    point const& origin = plane->GetSystem().GetOrigin();
    // Takes the largest coefficient by size, so a negative one counts too. A normal of (0.6, 0,
    // 0.8) is divided by 0.8 and written as (0.75, 0, 1).
    double const largest = std::max(std::fabs(normal.x), std::max(std::fabs(normal.y), std::fabs(normal.z)));
    // A zero normal would lead to a division by zero and an infinite one has no usable direction,
    // so both are refused before scaling.
    if (!(largest > 0.0) || !std::isfinite(largest))
        return QX_IGESW_FAIL(1007);
    // Dividing by a positive number keeps the signs, so the normal still points to the same side.
    point const m = QxMakePoint(normal.x / largest, normal.y / largest, normal.z / largest);
    // Computed from the scaled coefficients, not from the normal, since both sides of the equation
    // must be scaled alike. With m = (0.75, 0, 1) and origin (4, 0, 10), d is 13.
    double const d = m.x * origin.x + m.y * origin.y + m.z * origin.z;

    QxSpxAttribute const* attributes = plane->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 108, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(108));
    QX_IGESW_CHECK(my_AddPoint(aid, m));
    QX_IGESW_CHECK(aid.AddReal(d));
    QX_IGESW_CHECK(aid.AddPointer(0));
    QX_IGESW_CHECK(my_AddPoint(aid, origin));
    QX_IGESW_CHECK(aid.AddReal(my_PlaneDisplaySize(attributes)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// Analytic surfaces, written as such only inside shells
// ===========================================================================

namespace {

// The location point and the axis of an analytic surface serve only the
// surface that points to them: subordinate, without attributes. When the
// reader would derive other x and y axes from the plain form than the
// surface has (and so other parameters), a reference direction (the x axis)
// is written too and the entity takes the parametrised form 1. A failure is
// handed on unreported, for the surface writer's check to report.
long my_WritePlacement(QxSpxIgesCreator& creator, QxCoordinateSystem const& system, point const& axis,
                       bool withReference, unsigned use, unsigned& locationDE, unsigned& axisDE, unsigned& referenceDE)
{
    // Each step runs only if the one before succeeded, and the first failure is the status
    // returned. Without a reference the third DE keeps the caller's 0.
    long status = creator.WritePoint(system.GetOrigin(), 1, use, nullptr, locationDE);
    if (status == 1000)
        status = creator.WriteVector(axis, 1, use, axisDE);
    if (status == 1000 && withReference)
        status = creator.WriteVector(system.GetXAxis(), 1, use, referenceDE);
    return status;
}

// Compares component by component with a fixed 1e-12, which suits unit vectors. Opposite
// directions count as different: (1, 0, 0) and (-1, 0, 0) are 2 apart in x.
bool my_SameDirection(point const& a, point const& b)
{
    return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12 && std::fabs(a.z - b.z) <= 1e-12;
}

// The plain form gives back the surface's own axes when the reader's surface
// made from it (probe, set up as the reader sets it up) has them.
bool my_PlainFormKeepsAxes(long probeStatus, QxCoordinateSystem const& probe, QxCoordinateSystem const& system)
{
    // A probe that could not be set up counts as not keeping the axes, so the reference is then
    // written. The status stands first in the test, so the axes of a failed probe are never
    // compared.
    return probeStatus == 1000 && my_SameDirection(probe.GetXAxis(), system.GetXAxis()) &&
           my_SameDirection(probe.GetZAxis(), system.GetZAxis());
}

} // namespace

// Writes the plane as a point and a normal, the form used inside shells. With sameSense false the
// normal is negated, which is how an inverted plane is expressed without an entity of its own for
// the inversion.
long QxSpxIgesCreator::WritePlane190(QxSpxPlane const* plane, bool sameSense, unsigned sub, unsigned use,
                                     unsigned& de)
{
    if (!plane)
        return QX_IGESW_FAIL(1007);
    QxCoordinateSystem const& system = plane->GetSystem();
    point direction = system.GetZAxis();
    if (!sameSense)
        direction = QxMakePoint(-direction.x, -direction.y, -direction.z);
    // An inverted plane reads back as the plane of the negated normal; only
    // the plane used as such is held to its own axes.
    QxSpxPlane probe;
    // For the inverted plane sameSense ends the test at once: the probe is not set up and no
    // reference is written.
    bool const reference = sameSense && !my_PlainFormKeepsAxes(probe.SetPlane(system.GetOrigin(), direction),
                                                               probe.GetSystem(), system);
    unsigned location = 0, normal = 0, referenceDE = 0;
    // The helper entities are finished before the aid for the plane is created, so their DEs are
    // smaller than the plane's.
    QX_IGESW_CHECK(my_WritePlacement(*this, system, direction, reference, use, location, normal, referenceDE));

    QxSpxAttribute const* attributes = plane->GetFirstAttribute();
    // The form number and the third pointer hang on the same flag and must change together: form 1
    // promises a reference direction, form 0 has no place for one.
    QxIgesWritingAid aid(igesFile, templateEntry, 190, reference ? 1 : 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(190));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(location)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(normal)));
    if (reference)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(referenceDE)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteCylinder(QxSpxCylinder const* cylinder, unsigned sub, unsigned use, unsigned& de)
{
    if (!cylinder)
        return QX_IGESW_FAIL(1007);
    // Only a circular section has an exact IGES form.
    if (cylinder->GetRadius() != cylinder->GetMinorRadius()) {
        // The comparison of the two radii is exact, so a slight difference already sends the
        // cylinder to the NURBS form and is not rounded away.
        QX_IGESW_CHECK(WriteSurfaceNurbs(cylinder, sub, use, de));
        return 1000;
    }
    QxCoordinateSystem const& system = cylinder->GetSystem();
    QxSpxCylinder probe;
    // The probe gets just what the plain form holds, that is origin, axis and radius. If its x
    // axis comes out different from the surface's, the angular parameter would start elsewhere
    // after reading, and the reference is needed.
    bool const reference = !my_PlainFormKeepsAxes(
        probe.SetCylinder(system.GetOrigin(), system.GetZAxis(), cylinder->GetRadius()), probe.GetSystem(), system);
    unsigned location = 0, axis = 0, referenceDE = 0;
    QX_IGESW_CHECK(
        my_WritePlacement(*this, system, system.GetZAxis(), reference, use, location, axis, referenceDE));

    QxSpxAttribute const* attributes = cylinder->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 192, reference ? 1 : 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(192));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(location)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(axis)));
    // The radius stands between the axis and the optional reference, the order IGES fixes for
    // entity 192.
    QX_IGESW_CHECK(aid.AddReal(cylinder->GetRadius()));
    if (reference)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(referenceDE)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Works like the cylinder, with the semi-angle as one more value for the probe and for the entity.
long QxSpxIgesCreator::WriteCone(QxSpxCone const* cone, unsigned sub, unsigned use, unsigned& de)
{
    if (!cone)
        return QX_IGESW_FAIL(1007);
    double semiAngle = cone->GetSemiAngle();
    // A circular cone strictly between a cylinder and a plane has an exact form.
    if (cone->GetRadius() != cone->GetMinorRadius() || !(semiAngle > 0.0) || !(semiAngle < 1.5707963267948966)) {
        // The angle tests are negated comparisons, so an angle that is not a number ends up here
        // as well as one at 0, at a quarter turn or beyond.
        QX_IGESW_CHECK(WriteSurfaceNurbs(cone, sub, use, de));
        return 1000;
    }
    QxCoordinateSystem const& system = cone->GetSystem();
    QxSpxCone probe;
    bool const reference = !my_PlainFormKeepsAxes(
        probe.SetCone(system.GetOrigin(), system.GetZAxis(), cone->GetRadius(), semiAngle), probe.GetSystem(),
        system);
    unsigned location = 0, axis = 0, referenceDE = 0;
    QX_IGESW_CHECK(
        my_WritePlacement(*this, system, system.GetZAxis(), reference, use, location, axis, referenceDE));

    QxSpxAttribute const* attributes = cone->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 194, reference ? 1 : 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(194));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(location)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(axis)));
    QX_IGESW_CHECK(aid.AddReal(cone->GetRadius()));
    // The angle is in radians in memory and in degrees in the entity: about 0.5236 is written as
    // 30.
    QX_IGESW_CHECK(aid.AddReal(QxRadiansToDegrees(semiAngle)));
    if (reference)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(referenceDE)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// The plain sphere holds only centre and radius, so the reader has to choose both axes itself.
// Form 1 therefore needs two more pointers, axis and reference, where the other surfaces add one.
long QxSpxIgesCreator::WriteSphere(QxSpxSphere const* sphere, unsigned sub, unsigned use, unsigned& de)
{
    if (!sphere)
        return QX_IGESW_FAIL(1007);
    QxCoordinateSystem const& system = sphere->GetSystem();
    QxSpxSphere probe;
    bool const reference =
        !my_PlainFormKeepsAxes(probe.SetSphere(system.GetOrigin(), sphere->GetRadius()), probe.GetSystem(), system);
    // Exactly one of the two branches below fills the centre: the point alone for the plain form,
    // or the full placement for form 1.
    unsigned centre = 0;
    if (!reference)
        QX_IGESW_CHECK(WritePoint(system.GetOrigin(), 1, use, nullptr, centre));
    unsigned axis = 0, referenceDE = 0;
    if (reference)
        QX_IGESW_CHECK(my_WritePlacement(*this, system, system.GetZAxis(), true, use, centre, axis, referenceDE));

    QxSpxAttribute const* attributes = sphere->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 196, reference ? 1 : 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(196));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(centre)));
    QX_IGESW_CHECK(aid.AddReal(sphere->GetRadius()));
    if (reference) {
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(axis)));
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(referenceDE)));
    }
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteTorus(QxSpxTorus const* torus, unsigned sub, unsigned use, unsigned& de)
{
    if (!torus)
        return QX_IGESW_FAIL(1007);
    // A self-intersecting torus has no IGES form of its own.
    if (torus->IsDegenerate()) {
        QX_IGESW_CHECK(WriteSurfaceNurbs(torus, sub, use, de));
        return 1000;
    }
    QxCoordinateSystem const& system = torus->GetSystem();
    point plainX, plainY;
    // No probe torus is built here; the x axis the plain form would yield is worked out from the z
    // axis directly. Comparing x is enough, since the z axis is written in both forms.
    long const plain = FindTwoPerpendicularVectors(system.GetZAxis(), plainX, plainY);
    // A failed search counts as a need for the reference, and plainX is then not looked at.
    bool const reference = plain != 1000 || !my_SameDirection(plainX, system.GetXAxis());
    unsigned centre = 0, axis = 0, referenceDE = 0;
    QX_IGESW_CHECK(my_WritePlacement(*this, system, system.GetZAxis(), reference, use, centre, axis, referenceDE));

    QxSpxAttribute const* attributes = torus->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 198, reference ? 1 : 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(198));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(centre)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(axis)));
    QX_IGESW_CHECK(aid.AddReal(torus->GetMajorRadius()));
    QX_IGESW_CHECK(aid.AddReal(torus->GetMinorRadius()));
    if (reference)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(referenceDE)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// NURBS surfaces, the dispatch by surface kind, offset surfaces
// ===========================================================================

long QxSpxIgesCreator::WriteSurface(surface const* s, unsigned sub, unsigned use, QxSpxAttribute const* attributes,
                                    unsigned& de, double const* window)
{
    if (!s)
        return QX_IGESW_FAIL(1007);
    minmaxbox box;
    // The box is that of the whole surface, also when a window is given, so the extent may reach
    // beyond the part in use.
    QX_IGESW_SPX(N_surbox(s, &box));
    AccumlateBoxes(extent, box);

    QxIgesWritingAid aid(igesFile, templateEntry, 128, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));

    int lastU = 0, lastV = 0, lastKnotU = 0, lastKnotV = 0;
    short degreeU = 0, degreeV = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    // As with curves, the sizes come back as highest indices: a net of 4 by 3 control points has
    // lastU 3 and lastV 2.
    U_surbre(s, &lastU, &lastV, &rows, &degreeU, &degreeV, &lastKnotU, &lastKnotV, &knotsU, &knotsV);
    bool rational = U_issurr(s) == 1;

    QX_IGESW_CHECK(aid.AddInteger(128));
    QX_IGESW_CHECK(aid.AddInteger(lastU));
    QX_IGESW_CHECK(aid.AddInteger(lastV));
    QX_IGESW_CHECK(aid.AddInteger(degreeU));
    QX_IGESW_CHECK(aid.AddInteger(degreeV));
    // The five flags are closed in u, closed in v, polynomial, periodic in u and periodic in v.
    // The surface is never declared periodic, even when it closes.
    QX_IGESW_CHECK(aid.AddInteger(U_issurc(s, 1) == 1 ? 1 : 0));
    QX_IGESW_CHECK(aid.AddInteger(U_issurc(s, 2) == 1 ? 1 : 0));
    QX_IGESW_CHECK(aid.AddInteger(rational ? 0 : 1));
    QX_IGESW_CHECK(aid.AddInteger(0));
    QX_IGESW_CHECK(aid.AddInteger(0));
    for (int i = 0; i <= lastKnotU; ++i)
        QX_IGESW_CHECK(aid.AddReal(knotsU[i]));
    for (int j = 0; j <= lastKnotV; ++j)
        QX_IGESW_CHECK(aid.AddReal(knotsV[j]));
    // The first (u) index runs fastest, as the IGES standard orders the net.
    for (int j = 0; j <= lastV; ++j)
        for (int i = 0; i <= lastU; ++i)
            QX_IGESW_CHECK(aid.AddReal(rational ? A_extwei(rows[i][j]) : 1.0));
    // Points are matched to weights by position alone, so both loops must run in the same order.
    // With lastU 1 and lastV 2 the net goes out as [0][0], [1][0], [0][1], [1][1], [0][2], [1][2].
    for (int j = 0; j <= lastV; ++j)
        for (int i = 0; i <= lastU; ++i)
            QX_IGESW_CHECK(my_AddPoint(aid, A_exteco(rows[i][j])));
    // The order is u start, u end, v start, v end. A window has to hold its four values in the
    // same order, which is the one WriteSurfaceNurbs fills in from GetParameterRange.
    double const whole[4] = {knotsU[0], knotsU[lastKnotU], knotsV[0], knotsV[lastKnotV]};
    for (int k = 0; k < 4; ++k)
        QX_IGESW_CHECK(aid.AddReal(window ? window[k] : whole[k]));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// The fallback for surfaces that get no form of their own, such as an elliptical cylinder, a
// degenerate torus, or an analytic surface outside a shell.
long QxSpxIgesCreator::WriteSurfaceNurbs(QxSpxSurface const* s, unsigned sub, unsigned use, unsigned& de)
{
    if (!s)
        return QX_IGESW_FAIL(1007);
    // A surface read with a window goes back whole, with that window: its
    // parameters, and so the trims on it, stay those of the file.
    if (QxSpxSURFACE const* nurbs = dynamic_cast<QxSpxSURFACE const*>(s)) {
        // A null whole surface means there is no window to preserve, and the surface goes on to
        // the ordinary conversion.
        if (surface const* whole = nurbs->GetWholeSurface()) {
            double window[4] = {0.0, 0.0, 0.0, 0.0};
            QX_IGESW_CHECK(nurbs->GetParameterRange(window[0], window[1], window[2], window[3]));
            QX_IGESW_CHECK(WriteSurface(whole, sub, use, s->GetFirstAttribute(), de, window));
            return 1000;
        }
    }
    // A tenth of the model tolerance, but never below 0.00001: a tolerance of 0.01 gives 0.001,
    // while 0.00005 would give 0.000005 and is raised to the floor.
    double tolerance = GetTolerance3D() / 10.0;
    if (!(tolerance > 0.00001))
        tolerance = 0.00001;
    // The converted surface is made in this workspace, which therefore has to last until
    // WriteSurface has read it.
    QxSpxStack workspace;
    surface* nurbs = nullptr;
    QX_IGESW_CHECK(s->MakeNurbs(workspace(), tolerance, nurbs));
    QX_IGESW_CHECK(WriteSurface(nurbs, sub, use, s->GetFirstAttribute(), de));
    return 1000;
}

// ===========================================================================
// Surfaces of revolution and tabulated cylinders in their exact forms
// ===========================================================================

long QxSpxIgesCreator::WriteCurveOwnParameter(QxSpxCurve const* c, unsigned sub, unsigned use, unsigned& de)
{
    // Writes the curve as exactly one entity, never a composite, because a surface of revolution
    // or a tabulated cylinder points to one curve and takes a parameter from it. The switches
    // straightWriting and circleWriting are not consulted here.
    if (!c)
        return QX_IGESW_FAIL(1007);
    int const minor = c->GetMinorType();
    if (minor == 1) {
        point start, end;
        QX_IGESW_CHECK(c->GetEndPoints(start, end));
        QX_IGESW_CHECK(WriteStraight(start, end, sub, use, c->GetFirstAttribute(), de));
        return 1000;
    }
    if (minor == 2) {
        if (QxSpxCircle const* circle = dynamic_cast<QxSpxCircle const*>(c)) {
            QX_IGESW_CHECK(WriteCircle(circle, sub, use, de));
            return 1000;
        }
    }
    QxSpxStack workspace;
    curve* nurbs = nullptr;
    // A single NURBS in the curve's own parameter is requested; a split or reparametrised one
    // would shift the surface's parameters and the trims that use them.
    QX_IGESW_CHECK(c->MakeSingleNurbs(workspace(), QxSpxCurveNurbsOwnParameter, GetTolerance3D(), nurbs));
    QX_IGESW_CHECK(WriteCurve(nurbs, sub, use, c->GetFirstAttribute(), de));
    return 1000;
}

// Tells whether the entity WriteSurface produces is read back with the surface's own parameters.
// WriteSurface itself asks this for kinds 7 and 8, so an answer changed here also changes which
// form is written.
bool QxSpxIgesCreator::WritesOwnParameters(QxSpxSurface const* s) const
{
    if (!s)
        return false;
    switch (s->GetMinorType()) {
    case 7:
        return dynamic_cast<QxSpxSurfaceOfRevolution const*>(s) != nullptr;
    case 8:
        if (QxSpxTabulatedCylinder const* t = dynamic_cast<QxSpxTabulatedCylinder const*>(s)) {
            double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
            // The written form yields v from 0 to 1, so only a cylinder with exactly that range
            // qualifies; one from 0 to 2 is refused, and so is one whose range cannot be had.
            return t->GetParameterRange(u0, u1, v0, v1) == 1000 && v0 == 0.0 && v1 == 1.0;
        }
        return false;
    case 13:
        // An offset surface's parameters are its base surface's.
        return offsetSurfaceWriting;
    default:
        // Other kinds end up as NURBS in the general case, so the surface is asked whether its
        // NURBS form has the same parameters.
        return s->NurbsParameterizationCorrect();
    }
}

// Narrower than WritesOwnParameters. Plane, cylinder, cone, sphere, torus and inverted surface are
// refused outright, the kinds WriteSurface may write in analytic form inside a shell; the rest get
// the wider answer.
bool QxSpxIgesCreator::FaceKeepsParameters(QxSpxSurface const* s) const
{
    if (!s)
        return false;
    switch (s->GetMinorType()) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 14:
        return false;
    default:
        return WritesOwnParameters(s);
    }
}

// Writes the axis as a line, then the generatrix, and last the surface that points to both and
// adds the two angles.
long QxSpxIgesCreator::WriteSurfaceOfRevolution(QxSpxSurfaceOfRevolution const* s, unsigned sub, unsigned use,
                                                unsigned& de)
{
    if (!s || !s->GetGeneratrix())
        return QX_IGESW_FAIL(1007);
    // The axis runs from the axis point along the axis direction, as the
    // reader takes it back from the line's end points.
    point const& from = s->GetAxisPoint();
    point const& along = s->GetAxisDirection();
    unsigned axisDE = 0;
    // The axis line serves only this surface, so it is subordinate and has no attributes. An axis
    // point (1, 0, 0) with direction (0, 0, 1) gives a line from (1, 0, 0) to (1, 0, 1).
    QX_IGESW_CHECK(WriteStraight(from, QxMakePoint(from.x + along.x, from.y + along.y, from.z + along.z), 1, use,
                                 nullptr, axisDE));
    unsigned generatrixDE = 0;
    QX_IGESW_CHECK(WriteCurveOwnParameter(s->GetGeneratrix(), 1, use, generatrixDE));

    // The turned generatrix reaches beyond its own points.
    minmaxbox box;
    QX_IGESW_CHECK(s->GetMinMaxBox(box));
    AccumlateBoxes(extent, box);

    QxSpxAttribute const* attributes = s->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 120, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(120));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(axisDE)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(generatrixDE)));
    // Both angles are written as the surface holds them, without the change to degrees that the
    // cone's angle needs.
    QX_IGESW_CHECK(aid.AddReal(s->GetStartAngle()));
    QX_IGESW_CHECK(aid.AddReal(s->GetEndAngle()));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Needs just two things in the entity: the directrix, written with its own parameter, and one end
// point of the generatrix, from which the direction is recovered.
long QxSpxIgesCreator::WriteTabulatedCylinder(QxSpxTabulatedCylinder const* s, unsigned sub, unsigned use,
                                              unsigned& de)
{
    if (!s || !s->GetDirectrix())
        return QX_IGESW_FAIL(1007);
    // The generatrix ends where the directrix's start point is carried by the
    // direction: the reader's v then runs from 0 to 1 again.
    point start, end;
    QX_IGESW_CHECK(s->GetDirectrix()->GetEndPoints(start, end));
    point const& d = s->GetDirection();
    // A directrix starting at (1, 0, 0) with direction (0, 0, 10) gives the tip (1, 0, 10). The
    // length of the direction counts, so it must not be normalised.
    point const tip = QxMakePoint(start.x + d.x, start.y + d.y, start.z + d.z);
    unsigned directrixDE = 0;
    QX_IGESW_CHECK(WriteCurveOwnParameter(s->GetDirectrix(), 1, use, directrixDE));
    // The directrix widened the extent; its copy at the far end does too.
    minmaxbox box;
    QX_IGESW_CHECK(s->GetDirectrix()->GetMinMaxBox(box));
    // Moves both ends of the box by the direction, which also works for negative components: z
    // from 0 to 2 with d.z = -5 becomes -5 to -3, and the extent then covers -5 to 2. The swept
    // surface lies between the two copies.
    box.xmin += d.x;
    box.xmax += d.x;
    box.ymin += d.y;
    box.ymax += d.y;
    box.zmin += d.z;
    box.zmax += d.z;
    AccumlateBoxes(extent, box);

    QxSpxAttribute const* attributes = s->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 122, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(122));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(directrixDE)));
    QX_IGESW_CHECK(my_AddPoint(aid, tip));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// Picks the IGES form by kind, the first match winning: the exact swept forms, then offsets if
// enabled, then analytic forms inside a shell, and NURBS for the rest. A kind whose cast fails is
// not an error but takes the NURBS route.
long QxSpxIgesCreator::WriteSurface(QxSpxSurface const* s, unsigned sub, unsigned use, unsigned& de)
{
    if (!s)
        return QX_IGESW_FAIL(1007);
    int minor = s->GetMinorType();
    // Where IGES has the exact form, the surface keeps its own parameters.
    if (minor == 7 || minor == 8) {
        // A tabulated cylinder whose v range is not 0 to 1 fails this test and goes on to the
        // NURBS fallback.
        if (WritesOwnParameters(s)) {
            if (QxSpxSurfaceOfRevolution const* revolved = dynamic_cast<QxSpxSurfaceOfRevolution const*>(s)) {
                QX_IGESW_CHECK(WriteSurfaceOfRevolution(revolved, sub, use, de));
                return 1000;
            }
            if (QxSpxTabulatedCylinder const* tabulated = dynamic_cast<QxSpxTabulatedCylinder const*>(s)) {
                QX_IGESW_CHECK(WriteTabulatedCylinder(tabulated, sub, use, de));
                return 1000;
            }
        }
    }
    if (offsetSurfaceWriting && minor == 13) {
        QxSpxOffsetSurface const* offset = dynamic_cast<QxSpxOffsetSurface const*>(s);
        if (offset) {
            QX_IGESW_CHECK(WriteOffsetSurface(offset, sub, use, de));
            return 1000;
        }
    }
    // Outside a shell the same plane or cylinder is written as a NURBS surface.
    if (insideShell) {
        switch (minor) {
        case 1:
            if (QxSpxPlane const* plane = dynamic_cast<QxSpxPlane const*>(s)) {
                QX_IGESW_CHECK(WritePlane190(plane, true, sub, use, de));
                return 1000;
            }
            break;
        case 2:
            if (QxSpxCylinder const* cylinder = dynamic_cast<QxSpxCylinder const*>(s)) {
                QX_IGESW_CHECK(WriteCylinder(cylinder, sub, use, de));
                return 1000;
            }
            break;
        case 3:
            if (QxSpxCone const* cone = dynamic_cast<QxSpxCone const*>(s)) {
                QX_IGESW_CHECK(WriteCone(cone, sub, use, de));
                return 1000;
            }
            break;
        case 4:
            if (QxSpxSphere const* sphere = dynamic_cast<QxSpxSphere const*>(s)) {
                QX_IGESW_CHECK(WriteSphere(sphere, sub, use, de));
                return 1000;
            }
            break;
        case 5:
            if (QxSpxTorus const* torus = dynamic_cast<QxSpxTorus const*>(s)) {
                QX_IGESW_CHECK(WriteTorus(torus, sub, use, de));
                return 1000;
            }
            break;
        case 14:
            if (QxSpxInvertedSurface const* inverted = dynamic_cast<QxSpxInvertedSurface const*>(s)) {
                QxSpxSurface const* base = inverted->GetBaseSurface();
                // Only an inverted plane can be written directly, by negating its normal; another
                // inverted surface leaves the switch and becomes NURBS.
                if (base && base->GetMinorType() == 1) {
                    if (QxSpxPlane const* plane = dynamic_cast<QxSpxPlane const*>(base)) {
                        QX_IGESW_CHECK(WritePlane190(plane, false, sub, use, de));
                        return 1000;
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    QX_IGESW_CHECK(WriteSurfaceNurbs(s, sub, use, de));
    return 1000;
}

// Writes the base surface first, then an entity made of a direction that tells the side, the
// signed distance and a pointer to the base.
long QxSpxIgesCreator::WriteOffsetSurface(QxSpxOffsetSurface const* s, unsigned sub, unsigned use, unsigned& de)
{
    if (!s)
        return QX_IGESW_FAIL(1007);
    QxSpxSurface const* base = s->GetBaseSurface();
    if (!base)
        return QX_IGESW_FAIL(1001);
    unsigned baseDE = 0;
    // The base goes through the full dispatch, so it can take whatever form its kind allows,
    // including another offset surface.
    QX_IGESW_CHECK(WriteSurface(base, 1, 0, baseDE));

    // The offset moves the surface by the distance to one side or the other:
    // the extent grows by its size, whatever its sign.
    double distance = s->GetOffsetDistance();
    double grow = std::fabs(distance);
    // The whole extent gathered so far grows, not only the base's share, so the result is an outer
    // bound. With a distance of -2, an x range of 0 to 10 becomes -2 to 12.
    extent.xmin -= grow;
    extent.ymin -= grow;
    extent.zmin -= grow;
    extent.xmax += grow;
    extent.ymax += grow;
    extent.zmax += grow;

    QxSpxAttribute const* attributes = s->GetFirstAttribute();
    QxIgesWritingAid aid(igesFile, templateEntry, 140, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));

    point indicator;
    // A normal stored with the surface is used as it is; otherwise one is evaluated on the base,
    // in the middle of its parameter range.
    if (s->IsNormalExplicit()) {
        s->GetNormal(indicator.x, indicator.y, indicator.z);
    } else {
        QxSpxStack workspace;
        surface* nurbs = nullptr;
        QX_IGESW_CHECK(base->MakeNurbs(workspace(), 0.00001, nurbs));
        double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
        U_surpar(nurbs, &umin, &umax, &vmin, &vmax);
        point at, su, sv;
        // A range of 0 to 4 in u and 0 to 2 in v is evaluated at (2, 1). The result lands in
        // indicator, which is declared outside the block and so survives the workspace.
        QX_IGESW_SPX(N_surnor(nurbs, (umin + umax) / 2.0, (vmin + vmax) / 2.0, 1, 1, &at, &su, &sv, &indicator));
    }
    QX_IGESW_CHECK(aid.AddInteger(140));
    QX_IGESW_CHECK(my_AddPoint(aid, indicator));
    // The distance keeps its sign, unlike the growth of the extent above: together with the
    // indicator it tells on which side the surface lies.
    QX_IGESW_CHECK(aid.AddReal(distance));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(baseDE)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}
