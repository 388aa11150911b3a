// Step-off blends: surfaces that share a side without meeting smoothly are
// cut back from it and bridged by a skinned blend; the corners where the
// bridges of several sides meet are bridged in turn.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkDerivSurfDefinition.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>
#include <memory>

namespace {

// The side index 0 to 3 (low u, high u, low v, high v) of a boundary.
unsigned long my_side_index(const GkSurfaceIsoBoundary& boundary)
{
    // A high v boundary gives 2 + 1 = 3. CreateTrimmedSurface switches on this number to choose
    // which bound of the domain to move.
    return (boundary.m_eParamType == GK_SURF_PARAM_V ? 2 : 0) + (boundary.m_bAtMinimum ? 0 : 1);
}

// The derivative surface that continues surface across the iso curve in the
// UV direction, its cross derivative a fifth of the curve's length longer
// than a unit.
long my_iso_extension(const GkContext& context, GkBSplineCurve* iso, GkSurface* surface, GkVector2d direction,
                      unsigned long samples, double tolerance, GkBSplineSurface*& extension)
{
    extension = nullptr;
    GkDerivSurfDefinition definition;
    double const L = iso->ApproximateLength(iso->GetNaturalInterval(), 5);
    // The second entry is the length of the cross derivative: a curve 10 long gives 1 + 10 / 5 =
    // 3.
    GkDerivMorph const morph = {0.0, 1.0 + L / 5.0, 0.0, 0.0, 0.0, 0.0};
    definition.morphs.Add(morph);
    definition.sampleCount = samples;
    definition.continuity = 2;
    long const status =
        definition.CreateIsoDerivativeSurface(context, iso, nullptr, surface, &direction, tolerance, extension);
    // Whatever a failed call left behind is freed here, so callers get either a finished surface
    // or null.
    if (status != 1000) {
        delete extension;
        extension = nullptr;
    }
    return status;
}

} // namespace

// ---- the records ----------------------------------------------------------------

GkSurfaceBlendExec::GkSurfaceBlendExec(const GkContext& context, double tolerance, double distance, double tangentScale,
                                       GkCrossBoundaryType type, const GkTA<GkSurface*>& surfaces)
    : m_pContext(&context), m_aSurfaces(0, nullptr, 0), m_aBlendingSurfaces(0, nullptr, 0),
      m_aDefinitions(0, nullptr, 0), m_dTolerance(tolerance), m_eCrossBoundaryType(type), m_dDistance(distance),
      m_dTangentScale(tangentScale)
{
    // Record i stands for surface i. The records find their surface by that index, so the two
    // arrays must keep the same order and length.
    m_aSurfaces.Append(surfaces);
    for (unsigned long i = 0; i < m_aSurfaces.GetSize(); ++i)
        m_aBlendingSurfaces.Add(new (context) GkBlendingSurface(this, i));
}

// The records are not freed here; ReleaseRecords has to run before the executive is deleted.
GkSurfaceBlendExec::~GkSurfaceBlendExec() {}

void GkSurfaceBlendExec::ReleaseRecords()
{
    // Sides are deleted through their blending surface, since every side is entered there while
    // some have no definition. The definitions point to the same sides and must not delete them
    // again. Trimmed surfaces and blends are left alone because by now they belong to the result
    // or have been deleted.
    for (unsigned long i = 0; i < m_aBlendingSurfaces.GetSize(); ++i) {
        GkBlendingSurface* b = m_aBlendingSurfaces[i];
        for (unsigned long j = 0; j < b->m_aSides.GetSize(); ++j)
            delete b->m_aSides[j];
        delete b;
    }
    m_aBlendingSurfaces.SetSize(0);
    for (unsigned long i = 0; i < m_aDefinitions.GetSize(); ++i)
        delete m_aDefinitions[i];
    m_aDefinitions.SetSize(0);
}

// The trimmed surface stays null until CreateTrimmedSurface runs, and for the records made for
// corner work it stays null for good.
GkBlendingSurface::GkBlendingSurface(GkSurfaceBlendExec* executive, unsigned long index)
    : m_pExecutive(executive), m_ulIndex(index), m_pTrimmedSurface(nullptr), m_aSides(0, nullptr, 0)
{
}

GkBlendingSurface::~GkBlendingSurface() {}

GkSurface* GkBlendingSurface::GetSurface() const
{
    // The surface is looked up through the executive each time. CreateCornerBlends creates a
    // record before adding its surface, and in between this returns null.
    return m_ulIndex < m_pExecutive->m_aSurfaces.GetSize() ? m_pExecutive->m_aSurfaces[m_ulIndex] : nullptr;
}

GkBlendDefinition::GkBlendDefinition(GkSurfaceBlendExec* executive)
    : m_pExecutive(executive), m_aSides(0, nullptr, 0), m_aSurfaces(0, nullptr, 0)
{
    // A definition enters itself in the executive's list, so creating one is enough to have it
    // blended, collected and released. Discarding one means taking it off that list first.
    executive->m_aDefinitions.Add(this);
}

GkBlendDefinition::~GkBlendDefinition() {}

GkSideStepOff::GkSideStepOff(GkBlendingSurface* surface, GkBlendDefinition* definition,
                             const GkSurfaceIsoBoundary& boundary)
    : m_sBoundary(boundary), m_dStepOffParameter(0.0), m_pBlendingSurface(surface), m_pDefinition(definition)
{
    // The side is entered with its surface, which is the list that releases it, and with its
    // definition if it has one. Corner sides are made without a definition.
    surface->m_aSides.Add(this);
    if (definition)
        definition->m_aSides.Add(this);
}

GkSideStepOff::~GkSideStepOff() {}

// ---- sides ----------------------------------------------------------------------

long GkSideStepOff::NormalizedEvaluatePoint(double t, GkVector3d& point) const
{
    // The point is taken on the untrimmed surface, even after trimming. The inward direction and
    // the UV point that come with it are dropped.
    GkSurface const* surface = m_pBlendingSurface->GetSurface();
    if (!surface)
        return 1006;
    GkVector3d inward;
    GkVector2d uv;
    return m_sBoundary.NormalizedEvaluate(*surface, t, point, inward, uv);
}

// One sample would divide by nothing: it is taken as the two ends. A sample
// that cannot be measured (a failed evaluation, a vanishing derivative)
// counts as not smooth, so that the side is blended rather than passed over.
int GkSideStepOff::IsSmoothTransition(GkSideStepOff* other, unsigned long sampleCount)
{
    if (!other)
        return 0;
    GkSurface const* mine = m_pBlendingSurface->GetSurface();
    GkSurface const* theirs = other->m_pBlendingSurface->GetSurface();
    if (!mine || !theirs)
        return 0;
    if (sampleCount == 1)
        sampleCount = 2;
    for (unsigned long i = 0; i < sampleCount; ++i) {
        double const t = (double)i / (double)(sampleCount - 1);
        GkVector3d p, q, a, b;
        GkVector2d uv;
        if (m_sBoundary.NormalizedEvaluate(*mine, t, p, a, uv) != 1000 ||
            other->m_sBoundary.NormalizedEvaluate(*theirs, t, q, b, uv) != 1000)
            return 0;
        // Both directions point into their own surface, so across a smooth seam they are nearly
        // opposite. The limit is 179 degrees in radians: a bend of more than one degree at one
        // sample is enough to make the side a blended one.
        double angle = 0.0;
        if (a.AngleBetween(b, angle) != 1000 || angle < 3.12413936106985)
            return 0;
    }
    return 1;
}

GkBlendSection* GkSideStepOff::CreateBlendSection(int flip)
{
    // Once the surface has been trimmed, its boundary is the step-off line, and the section must
    // lie there rather than on the old seam. This is why trimming comes before blending. Corner
    // sides have no trimmed surface and use the side blend itself.
    GkSurface* surface = m_pBlendingSurface->m_pTrimmedSurface ? m_pBlendingSurface->m_pTrimmedSurface
                                                               : m_pBlendingSurface->GetSurface();
    if (!surface) {
        GKBLEND_REPORT(1006);
        return nullptr;
    }
    GkSurfaceBlendExec const* executive = m_pBlendingSurface->m_pExecutive;
    GkBSplineCurve* iso = m_sBoundary.CreateIsoCurve(*executive->m_pContext, *surface, executive->m_dTolerance);
    if (!iso) {
        GKBLEND_REPORT(1006);
        return nullptr;
    }
    // The flip chooses which way the cross derivative points. BlendTwoSides flips one of its two
    // sections so that both derivatives run the same way across the gap.
    GkVector2d direction = m_sBoundary.GetUVBinormal();
    if (flip)
        direction = GkVector2d(-direction.x, -direction.y);
    GkBSplineSurface* extension = nullptr;
    // The number of samples grows with the curve's knots: 5 knots give 18.
    long const status = my_iso_extension(*executive->m_pContext, iso, surface, direction,
                                         3 * iso->GetNumberNaturalKnots() + 3, executive->m_dTolerance, extension);
    // A failed extension is reported but does not stop the section, which is then built with a
    // null one.
    if (status != 1000)
        GKBLEND_REPORT(status);
    return new GkBlendSection(iso, extension, GK_SURF_PARAM_V, 1);
}

// ---- the executive's passes -----------------------------------------------------

// A surface tested against itself pairs each of its coinciding sides once:
// taking both orders made two blends over one seam.
long GkBlendingSurface::TestForAndAddSideBlend(GkBlendingSurface* other, double distance, double tolerance)
{
    // A null partner is caught by the same test as a missing surface and fails with 1006.
    GkSurface* mine = GetSurface();
    GkSurface* theirs = other ? other->GetSurface() : nullptr;
    if (!mine || !theirs)
        MY_FAIL(1006);
    GkSurfaceBlendExec* executive = m_pExecutive;
    int const same = mine == theirs;
    // Two different surfaces are tried in all 16 pairings of sides. One surface against itself has
    // 6: 0 with 1, 2 and 3, then 1 with 2 and 3, then 2 with 3.
    for (unsigned long a = 0; a < 4; ++a)
        for (unsigned long b = same ? a + 1 : 0; b < 4; ++b) {
            GkSurfaceIsoBoundary const A(a), B(b);
            if (!A.AreMatchingBoundaries(*executive->m_pContext, tolerance, *mine, B, *theirs))
                continue;
            // The records are made before the smoothness test because that test is a method of the
            // side. Their constructors enter them in the lists at once.
            GkBlendDefinition* definition = new (*executive->m_pContext) GkBlendDefinition(executive);
            GkSideStepOff* sideA = new (*executive->m_pContext) GkSideStepOff(this, definition, A);
            GkSideStepOff* sideB = new (*executive->m_pContext) GkSideStepOff(other, definition, B);
            if (sideA->IsSmoothTransition(sideB, 5)) {
                // A smooth seam needs no blend, so the three records are undone. RemoveLast is
                // right only while nothing else has been added since they were made. When this and
                // other are the same record, the two calls on m_aSides take off both sides from
                // the one list.
                executive->m_aDefinitions.RemoveLast();
                m_aSides.RemoveLast();
                other->m_aSides.RemoveLast();
                delete definition;
                delete sideA;
                delete sideB;
                continue;
            }
            // The parameter found here is stored in the side and only used later, when
            // CreateTrimmedSurface moves the bound. If either side fails, the records stay in the
            // lists and go with ReleaseRecords.
            long status = A.ComputeOffsetIsoParameter(*mine, distance, 5, sideA->m_dStepOffParameter);
            if (status == 1000)
                status = B.ComputeOffsetIsoParameter(*theirs, distance, 5, sideB->m_dStepOffParameter);
            if (status != 1000)
                MY_FAIL(status);
        }
    return 1000;
}

long GkBlendingSurface::CreateTrimmedSurface()
{
    GkSurface* surface = GetSurface();
    if (!surface)
        MY_FAIL(1006);
    // The cut starts from the full domain and each side moves one bound. For u from 0 to 10, a
    // high u side with parameter 9.5 leaves 0 to 9.5. If two records name the same side, the later
    // one's parameter stands.
    GkExtent2d domain = surface->GetNaturalUVDomain();
    GkVector2d lo = domain.GetMin(), hi = domain.GetMax();
    for (unsigned long i = 0; i < m_aSides.GetSize(); ++i) {
        double const p = m_aSides[i]->m_dStepOffParameter;
        switch (my_side_index(m_aSides[i]->m_sBoundary)) {
        case 0:
            lo.x = p;
            break;
        case 1:
            hi.x = p;
            break;
        case 2:
            lo.y = p;
            break;
        default:
            hi.y = p;
            break;
        }
    }
    domain.SetMinMax(lo, hi);
    // The caller's surface is not touched: the cut is made on a copy. A surface without blended
    // sides is copied too, uncut, so each input surface has a counterpart in the result.
    GkSurface* copy = nullptr;
    long status = surface->Copy(*m_pExecutive->m_pContext, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status == 1000 && m_aSides.GetSize())
        status = copy->TrimWithDomain(domain);
    if (status != 1000) {
        delete copy;
        MY_FAIL(status);
    }
    // A copy from an earlier call is replaced, not leaked.
    delete m_pTrimmedSurface;
    m_pTrimmedSurface = copy;
    return 1000;
}

long GkSurfaceBlendExec::CreateSideBlendsForEachSurface()
{
    unsigned long const n = m_aBlendingSurfaces.GetSize();
    // Starting j at i takes each pair once and includes the surface with itself, which is how a
    // surface closed on its own seam gets its blend.
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long j = i; j < n; ++j) {
            long const status =
                m_aBlendingSurfaces[i]->TestForAndAddSideBlend(m_aBlendingSurfaces[j], m_dDistance, m_dTolerance);
            if (status != 1000)
                MY_FAIL(status);
        }
    return 1000;
}

long GkSurfaceBlendExec::CreateTrimmedSurfaces()
{
    // This must wait until all pairs have been tested, because a surface can gain sides from
    // several partners and is cut for all of them in one go.
    for (unsigned long i = 0; i < m_aBlendingSurfaces.GetSize(); ++i) {
        long const status = m_aBlendingSurfaces[i]->CreateTrimmedSurface();
        if (status != 1000)
            MY_FAIL(status);
    }
    return 1000;
}

long GkSurfaceBlendExec::BlendTwoSides(GkSideStepOff* a, GkSideStepOff* b, GkBlendSurface* options, GkSurface*& blend)
{
    blend = nullptr;
    if (!a || !b || !options)
        MY_FAIL(1006);
    // The first section is flipped and the second is not, so the cross derivatives lead from one
    // side over into the other. The sections are needed only while the skin is made and are freed
    // on return.
    std::unique_ptr<GkBlendSection> s0(a->CreateBlendSection(1));
    std::unique_ptr<GkBlendSection> s1(b->CreateBlendSection(0));
    if (!s0 || !s1)
        MY_FAIL(1006);
    s0->SetCrossBoundaryType(m_eCrossBoundaryType);
    s1->SetCrossBoundaryType(m_eCrossBoundaryType);
    GkTA<GkBlendSection*> sections(0, nullptr, 0);
    sections.Add(s0.get());
    sections.Add(s1.get());
    // The skin works on a copy of the options, so the caller's settings survive the change below.
    // Automatic orientation is turned off because the flips above have already fixed the
    // directions.
    GkBlendSurface skin(*options);
    skin.SetAutoOrientTangents(0);
    GkBSplineSurface* made = nullptr;
    long const status = skin.InterpolateCurves(*m_pContext, sections, 1, 1, 1, m_dTangentScale, made);
    if (status != 1000)
        MY_FAIL(status);
    blend = made;
    return 1000;
}

long GkSurfaceBlendExec::CreateSurfaceBlends(GkBlendSurface* options)
{
    for (unsigned long i = 0; i < m_aDefinitions.GetSize(); ++i) {
        GkBlendDefinition* definition = m_aDefinitions[i];
        // A side blend joins exactly two sides. Corner definitions have none and would be refused
        // here, so this pass has to come before CreateCornerBlends.
        if (definition->m_aSides.GetSize() != 2)
            MY_FAIL(1001);
        GkSurface* blend = nullptr;
        long const status = BlendTwoSides(definition->m_aSides[0], definition->m_aSides[1], options, blend);
        if (status != 1000)
            MY_FAIL(status);
        // A success without a surface adds nothing, and CreateCornerBlends then passes over that
        // definition.
        if (blend)
            definition->m_aSurfaces.Add(blend);
    }
    return 1000;
}

// The side blends run their stations along v: their ends, where corners
// meet, are the low-v and high-v sides.
long GkSurfaceBlendExec::CreateCornerBlends(GkBlendSurface* options)
{
    GkTA<GkSideStepOff*> pending(0, nullptr, 0);
    unsigned long const count = m_aDefinitions.GetSize();
    for (unsigned long i = 0; i < count; ++i) {
        GkBlendDefinition* definition = m_aDefinitions[i];
        if (definition->m_aSurfaces.GetSize() != 1)
            continue;
        // The index is the list's size before the record is added. It matches the surface added
        // two lines below only because both lists have grown in step since the constructor. These
        // records are never trimmed, so the result receives their surfaces through the definitions
        // alone and not twice.
        GkBlendingSurface* blending = new (*m_pContext) GkBlendingSurface(this, m_aBlendingSurfaces.GetSize());
        m_aBlendingSurfaces.Add(blending);
        m_aSurfaces.Add(definition->m_aSurfaces[0]);
        pending.Add(new (*m_pContext) GkSideStepOff(blending, nullptr, GkSurfaceIsoBoundary(2)));
        pending.Add(new (*m_pContext) GkSideStepOff(blending, nullptr, GkSurfaceIsoBoundary(3)));
    }
    // The pending ends are a work list. Each round takes one off, and the search removes the
    // neighbours it finds as well, so the list shrinks every time and the loop ends.
    while (pending.GetSize()) {
        GkSideStepOff* side = pending.GetLast();
        pending.RemoveLast();
        GkSideStepOff *A = nullptr, *B = nullptr, *C = nullptr;
        int endA = 0, endB = 0;
        long status = FindAdjoiningCornerSides(side, pending, A, endA, B, endB, C);
        if (status != 1000)
            MY_FAIL(status);
        // A corner needs a neighbour at both ends of the side; the blend then runs between these
        // two, along the side.
        if (!A || !B)
            continue;
        // The two neighbours may be the two ends of a single blend. If their middles also
        // coincide, that blend closes on itself and there is no gap to fill.
        if (A->m_pBlendingSurface->GetSurface() == B->m_pBlendingSurface->GetSurface()) {
            GkVector3d a, b;
            status = A->NormalizedEvaluatePoint(0.5, a);
            if (status == 1000)
                status = B->NormalizedEvaluatePoint(0.5, b);
            if (status != 1000)
                MY_FAIL(status);
            if (a.DistanceBetween(b) < m_dTolerance)
                continue;
        }
        status = A->m_sBoundary.ComputePercentOffsetIsoParameter(*A->m_pBlendingSurface->GetSurface(), 0.0,
                                                                 A->m_dStepOffParameter);
        if (status == 1000)
            status = B->m_sBoundary.ComputePercentOffsetIsoParameter(*B->m_pBlendingSurface->GetSurface(), 0.0,
                                                                     B->m_dStepOffParameter);
        if (status != 1000)
            MY_FAIL(status);
        GkSurface* blend = nullptr;
        status = BlendTwoSides(A, B, options, blend);
        if (status != 1000)
            MY_FAIL(status);
        if (blend) {
            // The corner definition has no sides; it only carries the surface to the collecting
            // loop in CreateStepOffBlends, and to its clean-up if a later corner fails. No ends of
            // this blend are put on the pending list.
            GkBlendDefinition* corner = new (*m_pContext) GkBlendDefinition(this);
            corner->m_aSurfaces.Add(blend);
        }
    }
    return 1000;
}

// Which neighbours were found is kept in flags: far points standing in for
// a missing neighbour could coincide with real model points.
long GkSurfaceBlendExec::FindAdjoiningCornerSides(GkSideStepOff* side, GkTA<GkSideStepOff*>& sides,
                                                  GkSideStepOff*& atStart, int& atStartReversed, GkSideStepOff*& atEnd,
                                                  int& atEndReversed, GkSideStepOff*& opposite)
{
    // The other outputs are written only when a neighbour is found, so the caller must set
    // opposite and both flags beforehand, as CreateCornerBlends does.
    atStart = nullptr;
    atEnd = nullptr;
    if (!side)
        MY_FAIL(1006);
    double const tol = m_dTolerance;
    GkVector3d S0, S1, F1, F2;
    long status = side->NormalizedEvaluatePoint(0.0, S0);
    if (status == 1000)
        status = side->NormalizedEvaluatePoint(1.0, S1);
    if (status != 1000)
        return status;
    // The first search looks for a side touching S0 and keeps its far end in F1. Think of a chain
    // F1, S0, S1, F2: a flag is 0 when the neighbour runs along that chain and 1 when it runs
    // against it, which is why the two searches set the flags the opposite way round.
    for (unsigned long i = 0; i < sides.GetSize(); ++i) {
        GkVector3d X0, X1;
        status = sides[i]->NormalizedEvaluatePoint(0.0, X0);
        if (status == 1000)
            status = sides[i]->NormalizedEvaluatePoint(1.0, X1);
        if (status != 1000)
            return status;
        if (X0.DistanceBetween(S0) < tol) {
            atStart = sides[i];
            atStartReversed = 1;
            F1 = X1;
        } else if (X1.DistanceBetween(S0) < tol) {
            atStart = sides[i];
            atStartReversed = 0;
            F1 = X0;
        } else {
            continue;
        }
        // The neighbour is taken off the caller's list, so it cannot be found again at S1 or in a
        // later round. The loop must stop here, since the index no longer fits the shortened list.
        sides.RemoveAt(i, 1);
        break;
    }
    for (unsigned long i = 0; i < sides.GetSize(); ++i) {
        GkVector3d Y0, Y1;
        status = sides[i]->NormalizedEvaluatePoint(0.0, Y0);
        if (status == 1000)
            status = sides[i]->NormalizedEvaluatePoint(1.0, Y1);
        if (status != 1000)
            return status;
        if (Y0.DistanceBetween(S1) < tol) {
            atEnd = sides[i];
            atEndReversed = 0;
            F2 = Y1;
        } else if (Y1.DistanceBetween(S1) < tol) {
            atEnd = sides[i];
            atEndReversed = 1;
            F2 = Y0;
        } else {
            continue;
        }
        sides.RemoveAt(i, 1);
        break;
    }
    // If F1 and F2 coincide, the three sides already close the corner and there is no fourth.
    // Otherwise a side touching F1 is sought. F2 is compared only when atEnd was found, as it has
    // no value before that.
    if (atStart && (!atEnd || F1.DistanceBetween(F2) > tol)) {
        for (unsigned long i = 0; i < sides.GetSize(); ++i) {
            GkVector3d Z0, Z1;
            status = sides[i]->NormalizedEvaluatePoint(0.0, Z0);
            if (status == 1000)
                status = sides[i]->NormalizedEvaluatePoint(1.0, Z1);
            if (status != 1000)
                return status;
            if (Z0.DistanceBetween(F1) < tol || Z1.DistanceBetween(F1) < tol) {
                opposite = sides[i];
                sides.RemoveAt(i, 1);
                break;
            }
        }
    }
    return 1000;
}

// ---- the entry points -----------------------------------------------------------

// The executive and its records are released once the result is collected
// (they were left behind before); on failure the surfaces made so far go
// with them and the result stays empty.
long GkBlendSurface::CreateStepOffBlends(const GkContext& context, const GkTA<GkSurface*>& surfaces,
                                         GkCrossBoundaryType type, double stepOffSize, double tangentScale,
                                         double tolerance_, GkTA<GkSurface*>& result)
{
    result.SetSize(0);
    if (!surfaces.GetSize())
        MY_FAIL(1007);
    GkExtent3d all;
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        if (!surfaces[i])
            MY_FAIL(1007);
        GkExtent3d box;
        long const status =
            surfaces[i]->CalculateBoundingBox(surfaces[i]->GetNaturalUVDomain(), &box, nullptr, nullptr);
        if (status != 1000)
            MY_FAIL(status);
        // The first box is taken as it is, so the starting value of all never enters the union.
        if (i == 0)
            all = box;
        else
            all.Union(box, all);
    }
    // The size is relative to the model: it counts in two-hundredths of the diagonal of the common
    // box. A size of 2 with a diagonal of 100 steps back by 1.
    double const D = all.GetSize().Length();
    double const distance = stepOffSize * D / 200.0;

    GkSurfaceBlendExec* executive =
        new (context) GkSurfaceBlendExec(context, tolerance_, distance, tangentScale, type, surfaces);
    // The order is fixed. Finding the sides sets the step-off parameters, trimming uses them, the
    // side blends start from the trimmed edges, and the corners lie between the ends of the side
    // blends.
    long status = executive->CreateSideBlendsForEachSurface();
    if (status == 1000)
        status = executive->CreateTrimmedSurfaces();
    if (status == 1000)
        status = executive->CreateSurfaceBlends(this);
    if (status == 1000)
        status = executive->CreateCornerBlends(this);
    if (status == 1000) {
        // The result lists the trimmed copies first, in the order of the input, then the side
        // blends and then the corner blends. From here on the caller owns them.
        for (unsigned long i = 0; i < executive->m_aBlendingSurfaces.GetSize(); ++i)
            if (GkSurface* trimmed = executive->m_aBlendingSurfaces[i]->m_pTrimmedSurface)
                result.Add(trimmed);
        for (unsigned long i = 0; i < executive->m_aDefinitions.GetSize(); ++i)
            result.Append(executive->m_aDefinitions[i]->m_aSurfaces);
    } else {
        GKBLEND_REPORT(status);
        // Blends are deleted through the definitions, where each one is entered once. The
        // executive's m_aSurfaces must not be used for this: it holds the caller's own surfaces
        // and repeats the side blends.
        for (unsigned long i = 0; i < executive->m_aBlendingSurfaces.GetSize(); ++i)
            delete executive->m_aBlendingSurfaces[i]->m_pTrimmedSurface;
        for (unsigned long i = 0; i < executive->m_aDefinitions.GetSize(); ++i)
            for (unsigned long j = 0; j < executive->m_aDefinitions[i]->m_aSurfaces.GetSize(); ++j)
                delete executive->m_aDefinitions[i]->m_aSurfaces[j];
    }
    // This frees only the records, so the surfaces handed out above stay valid.
    executive->ReleaseRecords();
    delete executive;
    return status;
}

namespace {

// The point in the middle of side 1 to 4 of the domain and the unit partial
// across it.
long my_side_middle(const GkSurface& surface, unsigned long side, GkVector3d& P, GkVector3d& across, GkVector2d& uv)
{
    GkExtent2d const domain = surface.GetNaturalUVDomain();
    GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
    GkVector2d const mid(0.5 * (lo.x + hi.x), 0.5 * (lo.y + hi.y));
    uv = side == 1  ? GkVector2d(lo.x, mid.y)
        : side == 2 ? GkVector2d(hi.x, mid.y)
        : side == 3 ? GkVector2d(mid.x, lo.y)
                    : GkVector2d(mid.x, hi.y);
    GkVector3d Su, Sv;
    long const status = surface.Evaluate1stDerivatives(uv, 1, 1, P, Su, Sv);
    if (status != 1000)
        return status;
    // Sides 1 and 2 have constant u and are crossed by Su, the other two by Sv. The vector points
    // towards the larger parameter, so it leads into the surface on a low side and out of it on a
    // high one.
    across = side <= 2 ? Su : Sv;
    return across.Unitize();
}

// The nearest point of surface to P: found 0 without a solution.
long my_foot(const GkSurface& surface, const GkVector3d& P, double tolerance, int& found, GkVector2d& uv,
             double& distance)
{
    found = 0;
    GkSolution room[16];
    GkSolutionArray solutions(16, room);
    long status = surface.GlobalPointSolve(surface.GetNaturalUVDomain(), 3, P, tolerance, nullptr, 0, solutions);
    // No solution is not a failure: the status is still 1000 and found stays 0, so callers have to
    // test both. uv and distance are then left as they were.
    if (status != 1000 || !solutions.GetSize())
        return status;
    uv = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    GkVector3d S;
    status = surface.EvaluatePoint(uv, S);
    if (status != 1000)
        return status;
    // The distance is measured from the evaluated point, and callers compare it with the tolerance
    // to decide whether the surfaces touch there.
    distance = S.DistanceBetween(P);
    found = 1;
    return 1000;
}

// Cuts surface back from side 1 to 4 (low u, high u, low v, high v) by the
// distance and hands back the section along the new side, with the
// derivative surface continuing the surface across it (flip: out of it).
long my_stepoff_n_trim_surface(const GkContext& context, GkBSplineSurface* surface, unsigned long side, int flip,
                               double distance, double tolerance, GkBlendSection*& section)
{
    section = nullptr;
    if (!surface || side < 1 || side > 4)
        MY_FAIL(1007);
    GkExtent2d domain = surface->GetNaturalUVDomain();
    GkVector3d P, across;
    GkVector2d uv;
    long status = my_side_middle(*surface, side, P, across, uv);
    if (status != 1000)
        MY_FAIL(status);
    // The step goes inwards along the tangent at the middle of the side, hence the minus on the
    // high sides. The target may leave a curved surface, so its nearest surface point gives the
    // parameter.
    GkVector3d const target = side == 1 || side == 3 ? P + distance * across : P - distance * across;
    int found = 0;
    double d = 0.0;
    status = my_foot(*surface, target, tolerance, found, uv, d);
    if (status != 1000)
        MY_FAIL(status);
    if (!found)
        MY_FAIL(1001);
    GkVector2d lo = domain.GetMin(), hi = domain.GetMax();
    // One parameter cuts the whole side, so the distance is set at its middle and may vary along
    // the rest.
    double const value = side <= 2 ? uv.x : uv.y;
    if (side == 1)
        lo.x = value;
    else if (side == 2)
        hi.x = value;
    else if (side == 3)
        lo.y = value;
    else
        hi.y = value;
    // The curve and its extension are made while the surface is still whole.
    GkBSplineCurve* iso = nullptr;
    status = surface->CreateIsoParametricCurve(context, side <= 2 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V, value, 0.01, iso,
                                               nullptr);
    if (status == 1000 && !iso)
        status = 1006;
    if (status != 1000) {
        delete iso;
        MY_FAIL(status);
    }
    std::unique_ptr<GkBSplineCurve> ownIso(iso);
    GkVector2d direction = side == 1 ? GkVector2d(-1, 0)
        : side == 2                  ? GkVector2d(1, 0)
        : side == 3                  ? GkVector2d(0, -1)
                                     : GkVector2d(0, 1);
    // Without flip the direction turns to point into the surface, as the receiving side of a blend
    // needs.
    if (!flip)
        direction = GkVector2d(-direction.x, -direction.y);
    GkBSplineSurface* extension = nullptr;
    status = my_iso_extension(context, iso, surface, direction, 100, tolerance, extension);
    if (status != 1000)
        MY_FAIL(status);
    // The section takes over the curve and the extension, so a failed trim below frees both with
    // it.
    std::unique_ptr<GkBlendSection> made(new GkBlendSection(ownIso.release(), extension, GK_SURF_PARAM_V, 1));
    domain.SetMinMax(lo, hi);
    // The surface is cut in place, unlike the copies of CreateTrimmedSurface. Being the last step
    // that can fail, it leaves the surface whole when an earlier one does.
    status = surface->TrimWithDomain(domain);
    if (status != 1000)
        MY_FAIL(status);
    section = made.release();
    return 1000;
}

} // namespace

long GkBlendSurface::StepOffBlendTwoSurfaces(const GkContext& context, GkBSplineSurface* first,
                                             GkBSplineSurface* second, GkCrossBoundaryType type, double distance,
                                             double tangentScale, double tolerance_, GkBSplineSurface*& blend)
{
    // Here 1 means that a blend was made and 0 that there was nothing to blend; 1000 is not the
    // success value of this method.
    blend = nullptr;
    if (!first || !second)
        MY_FAIL(1007);
    GkExtent2d const d1 = first->GetNaturalUVDomain(), d2 = second->GetNaturalUVDomain();
    GkVector2d const size1 = d1.GetSize();
    double const e = 0.001 * std::fmax(size1.x, size1.y);
    GkVector2d const lo2 = d2.GetMin(), hi2 = d2.GetMax();
    for (unsigned long k = 1; k <= 4; ++k) {
        GkVector3d P, across;
        GkVector2d uv;
        // The middle of each side of the first surface serves as a probe. If it is farther than
        // the tolerance from the second surface, or its foot lies away from that surface's sides,
        // the next side is tried.
        long status = my_side_middle(*first, k, P, across, uv);
        if (status != 1000)
            MY_FAIL(status);
        int found = 0;
        double d = 0.0;
        GkVector2d foot;
        status = my_foot(*second, P, tolerance_, found, foot, d);
        if (status != 1000)
            MY_FAIL(status);
        if (!found || d > tolerance_)
            continue;
        unsigned long other = 0;
        // The u sides are tested first, so a foot near a corner of the domain counts as lying on a
        // u side.
        if (std::fabs(foot.x - lo2.x) <= e)
            other = 1;
        else if (std::fabs(foot.x - hi2.x) <= e)
            other = 2;
        else if (std::fabs(foot.y - lo2.y) <= e)
            other = 3;
        else if (std::fabs(foot.y - hi2.y) <= e)
            other = 4;
        if (!other)
            continue;
        // Along side k, knot by knot, until the seam parts or bends.
        GkTA<double> knots(0, nullptr, 0);
        // Sides 1 and 2 run along v, so their stations are the v knots, and the other way round
        // for 3 and 4.
        status = first->GetKnots(k <= 2 ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, knots, nullptr);
        if (status != 1000)
            MY_FAIL(status);
        GkVector2d const lo1 = d1.GetMin(), hi1 = d1.GetMax();
        int bent = 0;
        for (unsigned long i = 0; i < knots.GetSize() && !bent; ++i) {
            GkVector2d const at = k == 1 ? GkVector2d(lo1.x, knots[i])
                : k == 2                 ? GkVector2d(hi1.x, knots[i])
                : k == 3                 ? GkVector2d(knots[i], lo1.y)
                                         : GkVector2d(knots[i], hi1.y);
            GkVector3d X;
            status = first->EvaluatePoint(at, X);
            if (status == 1000)
                status = my_foot(*second, X, tolerance_, found, foot, d);
            if (status != 1000)
                MY_FAIL(status);
            // The walk stops where the surfaces part. What was found up to that knot decides, and
            // bent is still 0 at this point.
            if (!found || d > tolerance_)
                break;
            GkVector3d n1, n2;
            status = first->EvaluateNormal(at, 1, 1, n1);
            if (status == 1000)
                status = second->EvaluateNormal(foot, 1, 1, n2);
            if (status != 1000)
                MY_FAIL(status);
            if (!n1.IsParallelTo(n2, 2.0))
                bent = 1;
        }
        // A seam without a bend ends the search at once; the remaining sides are not looked at.
        if (!bent)
            return 0;
        GkBlendSection *s0 = nullptr, *s1 = nullptr;
        // The first section's derivative leads out of its surface and the second's into its own,
        // so both run the same way across the gap. Each call also cuts the surface it is given, so
        // both arguments come back changed.
        status = my_stepoff_n_trim_surface(context, first, k, 1, distance, tolerance_, s0);
        // Each section gets an owner straight after its call, so the first is freed if the second
        // fails. The pointer is null after a failure, which the owner accepts.
        std::unique_ptr<GkBlendSection> own0(s0);
        if (status == 1000)
            status = my_stepoff_n_trim_surface(context, second, other, 0, distance, tolerance_, s1);
        std::unique_ptr<GkBlendSection> own1(s1);
        if (status != 1000)
            MY_FAIL(status);
        s0->SetCrossBoundaryType(type);
        s1->SetCrossBoundaryType(type);
        GkTA<GkBlendSection*> sections(0, nullptr, 0);
        sections.Add(s0);
        sections.Add(s1);
        GkBSplineSurface* made = nullptr;
        // This skins with the object's own settings, not with a changed copy as in BlendTwoSides.
        status = InterpolateCurves(context, sections, 1, 1, 1, tangentScale, made);
        if (status != 1000)
            MY_FAIL(status);
        blend = made;
        return made ? 1 : 0;
    }
    return 0;
}
