#ifndef GKOFFSETEXECUTIVEINTERNAL_H
#define GKOFFSETEXECUTIVEINTERNAL_H

// The report-and-return of the offset executive's sources, whichever source
// a failure comes from.

#include "GkAxis2Placement.h"
#include "GkExtent1d.h"
#include "GkMapPtrToPtr.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class GkCurve;
class GkEdge;

#define GKOE_REPORT(code) gkos_ErrorMessage((long)(code), "GkOffsetExecutive", __LINE__, (unsigned short const*)0)
#define GKOE_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkoe_code = (code);                                                                                 \
        GKOE_REPORT(gkoe_code);                                                                                        \
        return gkoe_code;                                                                                              \
    } while (0)

// GkCurve::IsLine, answered from the ends alone for a B-spline of one span
// of degree 1: its points lie on the chord, and the samples the test would
// measure sit there to rounding, far inside any tolerance this is asked with.
int gkoe_IsLine(const GkCurve& curve, unsigned long samples, double tolerance, GkVector3d& point, GkVector3d& vector);

// Puts the uses in the order a walk over the input's elements meets them
// (usesOf lists one element's uses in its own order). The relations list
// their uses in the order of their hash, which follows the objects'
// addresses: walked in that order, the answers would change from run to run
// with the heap's layout. Any use the walk does not reach keeps its place
// after the others.
template <class Use, class Element, class UsesOf>
void gkoe_OrderAsInput(GkContext const& context, GkTA<Element*> const& elements, GkTA<Use*>& uses, UsesOf usesOf)
{
    if (uses.GetSize() < 2)
        return;
    GkMapPtrToPtr listed(uses.GetSize() + 1, &context);
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        listed.SetAt(uses[i], uses[i]);
    GkTA<Use*> ordered(context);
    GkTA<Use*> ofElement(context);
    for (unsigned long e = 0; e < elements.GetSize(); ++e) {
        ofElement.ReSet();
        usesOf(elements[e], ofElement);
        for (unsigned long k = 0; k < ofElement.GetSize(); ++k)
            if (listed.RemoveKey(ofElement[k]))
                ordered.Add(ofElement[k]);
    }
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (listed.GetValueAt(uses[i]))
            ordered.Add(uses[i]);
    uses.ReSet();
    uses.Append(ordered);
}

// While one lives, the direction vote of the offset edge curve replacement
// made for its source curve is kept, and the call for its twin (a copy of
// the source made before the source's own call changed it) takes the count
// instead of solving the same samples on the same curve again: only where
// the reference edge, its curve and interval, the tolerance and the curve's
// interval are the same to the bit, so that each sample's solve would be.
class GkOffsetEdgeVotes {
public:
    GkOffsetEdgeVotes(const GkCurve* source, const GkCurve* twin);
    ~GkOffsetEdgeVotes();
    GkOffsetEdgeVotes(const GkOffsetEdgeVotes&) = delete;
    GkOffsetEdgeVotes& operator=(const GkOffsetEdgeVotes&) = delete;
    // The live scope's count for the twin voted against like this, with the
    // samples it took (the ends of each still to be evaluated); 0 if none.
    static int Find(const GkCurve* curve, const GkEdge* reference, double tolerance, const GkExtent1d& interval,
                    unsigned long& votes, unsigned long& samples);
    // Keeps the count of the source's vote in the live scope.
    static void Hold(const GkCurve* curve, const GkEdge* reference, double tolerance, const GkExtent1d& interval,
                     unsigned long votes, unsigned long samples);

private:
    GkOffsetEdgeVotes* m_pOuter;
    const GkCurve* m_pSource;
    const GkCurve* m_pTwin;
    const GkEdge* m_pReference = nullptr;
    const GkCurve* m_pReferenceCurve = nullptr;
    GkExtent1d m_sReferenceInterval;
    GkExtent1d m_sInterval;
    double m_dTolerance = 0.0;
    unsigned long m_nVotes = 0;
    unsigned long m_nSamples = 0;
    int m_bHeld = 0;
};

// While one lives, what BuildOffsetOfVertex finds of an offset piece's edge
// curve (whether it is an arc and which, else whether it is a line and
// which) is kept, and the next vertex on the same piece takes it instead of
// sampling the curve again. Only quiet answers are kept, for the curve
// object and the tolerance to the bit; the pieces' curves are neither edited
// nor freed while the vertices are offset.
class GkOffsetVertexCurves {
public:
    struct Found {
        const GkCurve* curve;
        double tolerance;
        int arc;
        int line;
        GkAxis2Placement placement;
        double radius, startAngle, endAngle;
        GkVector3d start, span;
    };
    GkOffsetVertexCurves();
    ~GkOffsetVertexCurves();
    GkOffsetVertexCurves(const GkOffsetVertexCurves&) = delete;
    GkOffsetVertexCurves& operator=(const GkOffsetVertexCurves&) = delete;
    // The live scope's answer for the curve at the tolerance; null if none.
    static const Found* Find(const GkCurve* curve, double tolerance);
    // Keeps the answer in the live scope, if one lives.
    static void Hold(const Found& found);

private:
    GkOffsetVertexCurves* m_pOuter;
    std::vector<Found> m_aFound;
    // Where each curve's first answer stands: asked for every edge of every
    // piece round every vertex, the answers were searched from the first.
    std::unordered_map<const GkCurve*, std::size_t> m_aFirst;
};

#endif
