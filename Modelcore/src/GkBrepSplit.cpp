// Local edits of the edge and vertex structure: splitting an edge at a new
// vertex, squeezing an edge away and combining coincident vertices.

#include "GkBrep.h"
#include "GkBSplineCurve.h"
#include "GkBSplineCurveSplitInternal.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkObjectUncleared.h"
#include "GkSolutionArray.h"
#include "GkSplitPoints.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Both set and read at every split.
thread_local const GkSplitPoints* t_offeredSplitPoints = nullptr;
thread_local const GkEdge* t_freshSplitEdge = nullptr;

} // namespace

bool GkSplitPoints::Match(const GkCurve* c, double start, double cut, double end) const
{
    return c && curve == c && gkbsc_SameBits(parameters[0], start) && gkbsc_SameBits(parameters[1], cut) &&
           gkbsc_SameBits(parameters[2], end);
}

GkSplitPointsScope::GkSplitPointsScope(const GkSplitPoints* points) : m_pPrevious(t_offeredSplitPoints)
{
    t_offeredSplitPoints = points;
}

GkSplitPointsScope::~GkSplitPointsScope() { t_offeredSplitPoints = m_pPrevious; }

const GkSplitPoints* GkSplitPointsScope::Offered() { return t_offeredSplitPoints; }

GkFreshSplitEdgeScope::GkFreshSplitEdgeScope(const GkEdge* edge) : m_pPrevious(t_freshSplitEdge)
{
    t_freshSplitEdge = edge;
}

GkFreshSplitEdgeScope::~GkFreshSplitEdgeScope() { t_freshSplitEdge = m_pPrevious; }

const GkEdge* GkFreshSplitEdgeScope::Current() { return t_freshSplitEdge; }

namespace {

// Reports of the B-rep family name the family, not this source file.
long my_report(long status, int line)
{
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}
#define GKBREP_FAIL(status) return my_report((status), __LINE__)

double const kEndCloseness = 1e-12;

// A trim curve that cannot follow the split is dropped: the edgeuse then falls
// back on its mate's curve, or on none, which the trim caches rebuild.
void my_drop_trim_curve(GkEdgeuse* edgeuse)
{
    GkBSplineCurve* curve = edgeuse->GetUVTrimCurvePointer();
    if (!curve)
        return;
    edgeuse->SetUVTrimCurve(nullptr, 0.0);
}

// Moves a parameter-space point onto a knot line of a B-spline surface that
// it misses by no more than rounding; 1 when it moved. Other surfaces have no
// knot lines to cross.
int my_snap_to_knot_lines(GkSurface const& surface, GkVector3d& uv)
{
    if (!surface.IsKindOf(GK_TYPE_BSPLINE_SURFACE))
        return 0;
    // Every cut asks: the distinct knots, as GetKnots lists them (each the
    // first of a run closer than 1e-12 to it), are read in place.
    GkBSplineSurface const& spline = static_cast<GkBSplineSurface const&>(surface);
    if (spline.EnsureNet() != 1000)
        return 0;
    qd_surface const* record = static_cast<qd_surface const*>(spline.GetQdNurbPointer());
    if (!record)
        return 0;
    int moved = 0;
    for (int d = 0; d < 2; ++d) {
        qd_knotvector const* kv = d == 0 ? record->knotvector_u : record->knotvector_v;
        if (!kv || !kv->knots || kv->last < 0)
            continue;
        double& value = d == 0 ? uv.x : uv.y;
        double const* U = kv->knots;
        // A knot other than the value moves it only from within 1e-10 (1 + |k|)
        // of it: with no such knot that near, even with the largest |k|
        // (nearly every cut, on a knot line or off every one), the runs need
        // not be told apart. Knots and values that are not numbers take part
        // in neither measure, as in no move below.
        double nearest = HUGE_VAL, largest = 0.0;
        long const count = (long)kv->last + 1;
        long at = 0;
#if defined(__SSE2__)
        {
            // Two knots at a time: the minimum and maximum steps pass over a
            // measure that is not a number, as the comparisons below do.
            __m128d const v = _mm_set1_pd(value), huge = _mm_set1_pd(HUGE_VAL);
            __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
            __m128d near2 = huge, large2 = _mm_setzero_pd();
            for (; at + 1 < count; at += 2) {
                __m128d const u = _mm_loadu_pd(U + at);
                __m128d const other = _mm_cmpneq_pd(v, u);
                __m128d const gap = _mm_and_pd(_mm_sub_pd(v, u), magnitude);
                near2 = _mm_min_pd(_mm_or_pd(_mm_and_pd(other, gap), _mm_andnot_pd(other, huge)), near2);
                large2 = _mm_max_pd(_mm_and_pd(u, magnitude), large2);
            }
            double n[2], l[2];
            _mm_storeu_pd(n, near2);
            _mm_storeu_pd(l, large2);
            nearest = n[0] < n[1] ? n[0] : n[1];
            largest = l[0] > l[1] ? l[0] : l[1];
        }
#endif
        for (; at < count; ++at) {
            double const gap = value != U[at] ? std::fabs(value - U[at]) : HUGE_VAL, size = std::fabs(U[at]);
            nearest = gap < nearest ? gap : nearest;
            largest = size > largest ? size : largest;
        }
        if (nearest > 1e-10 * (1.0 + largest))
            continue;
        double k = U[0];
        for (long i = 0; i <= (long)kv->last; ++i) {
            if (i > 0) {
                if (std::fabs(k - U[i]) < 1e-12)
                    continue;
                k = U[i];
            }
            if (value != k && gkos_Fabs(value - k) <= 1e-10 * (1.0 + gkos_Fabs(k))) {
                value = k;
                moved = 1;
                break;
            }
        }
    }
    return moved;
}

// A line's whole copy builds the source's record (when it has none) and its
// own, and validates them; the trims that follow a cut drop both unread. A
// line whose copy would carry nothing else of its own (no attributes, the
// constructor's knot type, a direction the constructor keeps as given) is
// copied from its analytic data alone over the part it keeps, the copy a
// trim of the whole copy to that part leaves (on a line just made, the trim
// only sets its domain).
bool my_line_copies_bare(GkBSplineCurve const& curve)
{
    if (curve.GetType() != 14010 || curve.HasAttributeSlot() || curve.GetKnotType() != 1)
        return false;
    return !(static_cast<GkLine const&>(curve).GetLineVector().Length() > 1.0 + 1e-12);
}

// The edge, vertex and uses a split makes: their constructors (and their
// bases') write every field, so their blocks go uncleared; a split makes
// ten of them. An exhausted heap throws as the placement form through the
// B-rep does: the split makes them all before it changes the edge.
template <class T>
T* my_new_element(GkBrep* brep)
{
    return GkNewUncleared<T>(brep->GetContext());
}

GkLine* my_bare_line_copy(GkContext const& context, GkLine const& line, GkExtent1d const& part)
{
    GkLine* copy =
        new (context) GkLine(line.GetLinePoint(), line.GetLineVector(), part, line.GetScale(), line.GetDim());
    if (copy)
        copy->SetCurveForm(line.GetCurveForm());
    return copy;
}

// The bare copy over part, then reparameterised onto the edge's interval
// onto: made at once in the state the line's EditParameterization leaves it
// (no record to drop; its notices would reach a curve nobody holds yet), from
// the same numbers in the same order. Null where that edit would refuse an
// empty interval, for the copy and the edit to report it.
GkLine* my_bare_line_piece(GkContext const& context, GkLine const& line, GkExtent1d const& part,
                           GkExtent1d const& onto)
{
    double const L0 = part.GetLength();
    double const L1 = onto.GetLength();
    if (!(L1 > 0.0))
        return nullptr;
    double const tStar = part.GetMin() - onto.GetMin() * L0 / L1;
    GkVector3d const point = line.GetLinePoint() + (tStar * line.GetScale()) * line.GetLineVector();
    double const scale = line.GetScale() * L0 / L1;
    GkLine* piece = new (context) GkLine(point, line.GetLineVector(), onto, scale, line.GetDim());
    if (piece)
        piece->SetCurveForm(line.GetCurveForm());
    return piece;
}

// Cuts an edgeuse's own trim curve where its image passes the new vertex P:
// the old use keeps the piece along its old edge's part, the new use takes the
// rest, each reparameterised onto its edge's interval so that the trim keeps
// following the edge parameter. Reprojecting every short piece of an edge cut
// many times (as tessellation does) costs far more than the cut.
// The trim curve's parameter follows the edge's only approximately, so the cut
// is placed by a point solve on the image, never by the parameter alone: that
// keeps the pieces' common end at the vertex.
// A cut that cannot be made leaves both uses without a curve of their own,
// the state the trim caches rebuild from; the split itself goes on.
// other holds the new piece while it is made, for the caller to give back
// when an exception ends the cut.
long my_cut_trim_curve_into(GkBrep* brep, GkEdge* edge, GkEdgeuse* x, double t, GkVector3d const& P,
                            int oldKeepsLower, GkBSplineCurve*& piece, bool& solved, GkBSplineCurve*& other)
{
    piece = nullptr;
    GkBSplineCurve* trim = x->GetUVTrimCurvePointer();
    if (!trim)
        return 1000;
    GkExtent1d const N = trim->GetNaturalInterval();
    double const a = N.m_dMin;
    double const b = N.m_dMax;
    if (t < a + kEndCloseness || t > b - kEndCloseness) {
        my_drop_trim_curve(x);
        return 1000;
    }
    // A plain B-spline's new piece is cut from it once the cut is placed,
    // the piece a whole copy and its trim would leave; other kinds are copied
    // whole first.
    bool const plain = trim->GetType() == GK_TYPE_BSPLINE_CURVE;
    // A line evaluates alike before and after its copy: its copy waits for
    // the cut, or for the rare solve that works on the copy.
    bool const bare = !plain && my_line_copies_bare(*trim);
    // The trim's whole copy into other; on failure the trim curve is dropped.
    auto copyWhole = [&]() -> long {
        GkCurve* copied = nullptr;
        long const copiedStatus = trim->Copy(*brep->GetContext(), copied);
        if (copiedStatus != 1000 || !copied || !copied->IsKindOf(14033)) {
            delete copied;
            my_drop_trim_curve(x);
            return copiedStatus != 1000 ? copiedStatus : 1006;
        }
        other = static_cast<GkBSplineCurve*>(copied);
        return 1000;
    };
    long status = 1000;
    if (!plain && !bare) {
        status = copyWhole();
        if (status != 1000)
            return status;
    }
    GkBSplineCurve* whole = plain || bare ? trim : other;
    GkFace* face = x->GetFace();
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface) {
        delete other;
        my_drop_trim_curve(x);
        return 1006;
    }

    double m = t;
    {
        // The image's point is the surface's at the trim's point, as the
        // curve on the surface evaluates it; that curve is only built for the
        // rare solve.
        GkVector3d q, at;
        status = whole->EvaluatePoint(t, q);
        if (status == 1000)
            status = surface->EvaluatePoint(GkVector2d(q.x, q.y), at);
        if (status == 1000 && at.DistanceBetween(P) > edge->GetTolerance() / 30.0) {
            if (bare) {
                status = copyWhole();
                if (status != 1000)
                    return status;
                whole = other;
            }
            solved = true;
            GkCrvOnSurf image(*whole, *surface, nullptr, 0);
            int found = 0;
            GkSolution foot;
            status = image.LocalPointSolve(N, 3, P, nullptr, nullptr, nullptr, t, found, foot);
            if (status == 1000 && found)
                m = foot.m_sStart.m_dParameters[0];
        }
    }
    if (status != 1000) {
        delete other;
        my_drop_trim_curve(x);
        return status;
    }
    if (m < a + kEndCloseness || m > b - kEndCloseness) {
        delete other;
        my_drop_trim_curve(x);
        return 1000;
    }

    GkExtent1d lowPart(a, m);
    GkExtent1d highPart(m, b);
    bool otherOnItsPart = false;
    bool otherOnItsEdge = false;
    if (bare && !other) {
        GkLine const& line = *static_cast<GkLine const*>(trim);
        GkExtent1d const& part = oldKeepsLower ? highPart : lowPart;
        other = my_bare_line_piece(*brep->GetContext(), line, part,
                                   oldKeepsLower ? GkExtent1d(t, b) : GkExtent1d(a, t));
        otherOnItsEdge = other != nullptr;
        if (!other)
            other = my_bare_line_copy(*brep->GetContext(), line, part);
        if (!other) {
            my_drop_trim_curve(x);
            return 1006;
        }
        otherOnItsPart = true;
    }
    long otherTrim = 1000;
    // The trim's own piece is cut with the new one where it can be, from
    // the same numbers: it needs no trim of its own then.
    bool ownCut = false;
    if (plain) {
        GkCurve* made = nullptr;
        ownCut = gkbsc_split_copy_and_trim(*trim, *brep->GetContext(), oldKeepsLower ? lowPart : highPart,
                                           oldKeepsLower ? highPart : lowPart, made) == 1000 &&
                 made;
        if (!ownCut)
            otherTrim = trim->CopyTrimmed(*brep->GetContext(), oldKeepsLower ? highPart : lowPart, made);
        if (!made) {
            my_drop_trim_curve(x);
            return otherTrim != 1000 ? otherTrim : 1006;
        }
        other = static_cast<GkBSplineCurve*>(made);
    }
    GkBSplineCurve* lower = oldKeepsLower ? trim : other;
    GkBSplineCurve* upper = oldKeepsLower ? other : trim;
    // Each piece trimmed to its part, unless it was cut or made so.
    auto toPart = [&](GkBSplineCurve* piece, GkExtent1d& part) -> long {
        if (plain && piece == other)
            return otherTrim;
        if (ownCut || (otherOnItsPart && piece == other))
            return 1000;
        return piece->Trim(part);
    };
    // Then onto its edge's interval, unless it was made so; a plain B-spline
    // already on it to the bit is left alone, as its edit would leave it
    // (it returns before any notice).
    auto ontoEdge = [&](GkBSplineCurve* piece, GkExtent1d const& onto) -> long {
        if (otherOnItsEdge && piece == other)
            return 1000;
        if (plain) {
            GkExtent1d const natural = piece->GetNaturalInterval();
            if (natural.m_dMin == onto.m_dMin && natural.m_dMax == onto.m_dMax && std::isfinite(natural.m_dMin) &&
                std::isfinite(natural.m_dMax))
                return 1000;
        }
        return piece->EditParameterization(onto);
    };
    status = toPart(lower, lowPart);
    if (status == 1000)
        status = ontoEdge(lower, GkExtent1d(a, t));
    if (status == 1000)
        status = toPart(upper, highPart);
    if (status == 1000)
        status = ontoEdge(upper, GkExtent1d(t, b));
    if (status != 1000) {
        delete other;
        my_drop_trim_curve(x);
        return status;
    }
    // The pieces meet at the cut's value of the parent, which carries the
    // rounding of its parameter: where the vertex lies on a knot line of the
    // surface (a crease, whose two sides have their own normals) that value
    // may fall a rounding off the line, on the wrong side of it. A projection
    // of the vertex lands on the line; the joint is put there too.
    GkVector3d joint;
    if (lower->EvaluatePoint(lower->GetNaturalInterval().m_dMax, joint) == 1000 &&
        my_snap_to_knot_lines(*surface, joint)) {
        status = lower->EditEndPoint(joint, 0, nullptr);
        if (status == 1000)
            status = upper->EditEndPoint(joint, 1, nullptr);
        if (status != 1000) {
            delete other;
            my_drop_trim_curve(x);
            return status;
        }
    }
    piece = other;
    return 1000;
}

// An exhausted heap in the cut, which may have begun to edit the trim curve
// in place, ends it as a refused cut does, and the exception goes on.
long my_cut_trim_curve(GkBrep* brep, GkEdge* edge, GkEdgeuse* x, double t, GkVector3d const& P,
                       int oldKeepsLower, GkBSplineCurve*& piece, bool& solved)
{
    GkBSplineCurve* other = nullptr;
    try {
        return my_cut_trim_curve_into(brep, edge, x, t, P, oldKeepsLower, piece, solved, other);
    } catch (...) {
        piece = nullptr;
        delete other;
        my_drop_trim_curve(x);
        throw;
    }
}

// The uses of an edge as GetEdgeuses lists them, with room for the uses and
// vertexuses a split makes for them. An edge of a few uses is read from its
// list in place into arrays on the stack: GetEdgeuses would size its array
// first, clearing it. A longer list, or one whose links disagree with its
// count, is listed by GetEdgeuses, as ever.
struct my_UseLists {
    static unsigned long const kFew = 8;
    GkEdgeuse* fewOlds[kFew];
    GkEdgeuse* fewNews[kFew];
    GkVertexuse* fewVuses[kFew];
    std::vector<GkEdgeuse*> manyOlds, manyNews;
    std::vector<GkVertexuse*> manyVuses;
    GkEdgeuse** olds = fewOlds;
    GkEdgeuse** news = fewNews;
    GkVertexuse** vuses = fewVuses;

    // The new uses made but not yet the new edge's and vertex's: given back
    // when the split leaves before it links them.
    unsigned long made = 0;
    ~my_UseLists()
    {
        for (unsigned long i = 0; i < made; ++i) {
            delete news[i];
            delete vuses[i];
        }
    }
    my_UseLists() = default;
    my_UseLists(my_UseLists const&) = delete;
    my_UseLists& operator=(my_UseLists const&) = delete;

    // The new uses, one edgeuse and one vertexuse per old use; the first
    // exhaustion throws with those made so far still held here.
    void MakeNews(GkBrep* brep, unsigned long count)
    {
        for (; made < count; ++made) {
            GkEdgeuse* const use = my_new_element<GkEdgeuse>(brep);
            try {
                vuses[made] = my_new_element<GkVertexuse>(brep);
            } catch (...) {
                delete use;
                throw;
            }
            news[made] = use;
        }
    }

    unsigned long Fill(GkEdge const* edge, GkContext const* context)
    {
        unsigned long const size = edge->GetSize();
        if (size <= kFew) {
            GkTopology* const head = edge->GetList();
            unsigned long n = 0;
            bool whole = !head && size == 0;
            if (head) {
                GkTopology* e = head;
                do {
                    if (n == size)
                        break;
                    fewOlds[n++] = static_cast<GkEdgeuse*>(e);
                    e = e->GetNext();
                } while (e && e != head);
                whole = n == size && (!e || e == head);
            }
            if (whole)
                return n;
        }
        GkEdgeuse* listedBuffer[kFew];
        GkTA<GkEdgeuse*> listed(kFew, listedBuffer, 0);
        listed.SetContext(context);
        edge->GetEdgeuses(listed);
        unsigned long const n = listed.GetSize();
        manyOlds.assign(listed.GetDataArray(), listed.GetDataArray() + n);
        manyNews.resize(n);
        manyVuses.resize(n);
        olds = manyOlds.data();
        news = manyNews.data();
        vuses = manyVuses.data();
        return n;
    }
};

} // namespace

long GkBrep::MakeVertexSplitEdge(GkEdge* edge, double t, GkEdge*& first, GkEdge*& second, GkVertex*& vertex)
{
    first = nullptr;
    second = nullptr;
    vertex = nullptr;
    if (!GetEditInProgress())
        GKBREP_FAIL(1001);
    // Refused before anything changes: a split half done on a curve that
    // cannot be copied and trimmed as a B-spline would leave the edge broken.
    if (!edge)
        GKBREP_FAIL(1001);
    GkCurve* curve = edge->GetCurve();
    if (!curve || !curve->IsKindOf(14033))
        GKBREP_FAIL(1001);
    GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
    if (!primary)
        GKBREP_FAIL(1006);

    GkExtent1d interval = edge->GetInterval();
    double const lo = interval.m_dMin;
    double const hi = interval.m_dMax;
    if (!(t >= lo && t <= hi))
        return 1001;

    GkSplitPoints const* const offered = GkSplitPointsScope::Offered();
    bool const endsOffered = offered && offered->edge == edge && offered->vertices[0];
    GkVertex* startVertex = endsOffered ? offered->vertices[0] : edge->GetStartVertex();
    GkVertex* endVertex = endsOffered ? offered->vertices[1] : edge->GetOtherVertex(startVertex);
    int atStart = t < lo + kEndCloseness;
    int atEnd = !atStart && t > hi - kEndCloseness;
    // A polyline through both ends of a part is no shorter than their chord
    // (a few roundings aside, which the factor covers): a chord plainly
    // longer than the tolerance settles the closeness with the ends' two
    // evaluations, the split point's shared by both parts, where the
    // polylines take three each. Anything else is measured as before.
    // A caller that has these three points offers them (GkSplitPoints).
    GkVector3d ends[3];
    auto endsAtHand = [&]() {
        if (!offered || !offered->Match(curve, lo, t, hi))
            return false;
        for (int k = 0; k < 3; ++k)
            ends[k] = offered->points[k];
        return true;
    };
    int const evaluated = !atStart && !atEnd && (startVertex || endVertex) &&
                          (endsAtHand() || (curve->EvaluatePoint(lo, ends[0]) == 1000 &&
                                            curve->EvaluatePoint(t, ends[1]) == 1000 &&
                                            curve->EvaluatePoint(hi, ends[2]) == 1000));
    auto plainlyLonger = [&](int from, double tol) {
        return evaluated && ends[from].DistanceBetween(ends[from + 1]) > tol * (1.0 + 1e-9);
    };
    if (!atStart && !atEnd && startVertex) {
        double const tol = startVertex->GetTolerance();
        atStart = !plainlyLonger(0, tol) && curve->ApproximateLength(GkExtent1d(lo, t), 2) < tol &&
                  curve->ApproximateLength(GkExtent1d(lo, t), 10) < tol;
    }
    if (!atStart && !atEnd && endVertex) {
        double const tol = endVertex->GetTolerance();
        atEnd = !plainlyLonger(1, tol) && curve->ApproximateLength(GkExtent1d(t, hi), 2) < tol &&
                curve->ApproximateLength(GkExtent1d(t, hi), 10) < tol;
    }
    if (atStart) {
        vertex = startVertex;
        return 1001;
    }
    if (atEnd) {
        vertex = endVertex;
        return 1001;
    }

    edge->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // A face told of an edit clears a flag and marks its surface's cache
    // stale; a plain face (its own kind, no attributes) is told nothing else.
    // The pieces of one cut edge share its faces: where the cut before told
    // them and read nothing that could undo it (no solve on a surface), this
    // cut's telling would change nothing.
    bool const facesTold = offered && (offered->toldFacesOf[0] == edge || offered->toldFacesOf[1] == edge);
    bool facesPlain = facesTold;
    if (offered)
        offered->toldFacesOf[0] = offered->toldFacesOf[1] = nullptr;
    if (!facesTold) {
        // An edge has few faces: their list stays on the stack.
        GkFace* facesBuffer[8];
        GkTA<GkFace*> faces(8, facesBuffer, 0);
        faces.SetContext(GetContext());
        edge->GetFaces(faces);
        facesPlain = true;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
            if (faces[i]->GetType() != GK_TYPE_FACE || faces[i]->HasAttributeSlot())
                facesPlain = false;
        }
    }

    // Everything the split makes is made before it changes the edge: an
    // exhausted heap leaves the edge as it was.
    my_UseLists lists;
    unsigned long const useCount = lists.Fill(edge, GetContext());
    GkEdge* newEdge = my_new_element<GkEdge>(this);
    GkVertex* newVertex = nullptr;
    try {
        newVertex = my_new_element<GkVertex>(this);
        lists.MakeNews(this, useCount);
    } catch (...) {
        delete newVertex;
        delete newEdge;
        throw;
    }

    GkOrTy const orientation = primary->GetOrientation();
    GkExtent1d low(lo, t);
    GkExtent1d high(t, hi);
    GkEdge* lowEdge = orientation == 1 ? edge : newEdge;
    GkEdge* highEdge = orientation == 1 ? newEdge : edge;

    // Set once the edge has changed and the heap gave out: the split is
    // finished first (see the uses below).
    std::exception_ptr exhausted;
    int const shared = GetMakeComposites();
    if (shared) {
        // The composite takes its interval from both pieces: they must hold
        // theirs before the notice, the new edge's own is still empty.
        lowEdge->SetInterval(low);
        highEdge->SetInterval(high);
        newEdge->SetCurve(curve);
        GkFreshSplitEdgeScope fresh(newEdge);
        try {
            Notify(GK_NOTIFY_SPLIT, edge, newEdge);
        } catch (...) {
            // No composite was made or grown: the edge takes its whole
            // interval back, and the piece, which no composite lists, goes
            // without the curve it only shared (its uses go with the lists).
            edge->SetInterval(interval);
            newEdge->SetCurve(nullptr);
            delete newVertex;
            delete newEdge;
            throw;
        }
    } else {
        GkCurve* copy = nullptr;
        long status = 1000;
        try {
            status = curve->Copy(*GetContext(), copy);
        } catch (...) {
            delete newVertex;
            delete newEdge;
            throw;
        }
        if (status != 1000) {
            delete newVertex;
            delete newEdge;
            GKBREP_FAIL(status);
        }
        if (!copy) {
            delete newVertex;
            delete newEdge;
            GKBREP_FAIL(1006);
        }
        newEdge->SetCurve(copy);
        copy->SetOwner(newEdge);
        // The edge's own curve is trimmed first. Refused, it is as it was and
        // the pieces go (the new edge with its copy); once it is trimmed the
        // split is finished, and a refused trim of the copy leaves the copy
        // whole, the new piece lying on part of it.
        GkExtent1d& kept = orientation == 1 ? low : high;
        GkExtent1d& given = orientation == 1 ? high : low;
        try {
            curve->Trim(kept);
        } catch (...) {
            delete newVertex;
            delete newEdge;
            throw;
        }
        if (orientation == 1) {
            t = low.m_dMax;
            high.m_dMin = t;
        } else {
            t = high.m_dMin;
            low.m_dMax = t;
        }
        try {
            copy->Trim(given);
        } catch (...) {
            exhausted = std::current_exception();
        }
    }
    lowEdge->SetInterval(low);
    highEdge->SetInterval(high);

    // Pieces of a composite share the curve, untouched by the split: its
    // point at the cut was read above.
    GkVector3d point = ends[1];
    long status = 1000;
    if (!shared || !evaluated || edge->GetCurve() != curve) {
        status = edge->GetCurve()->EvaluatePoint(t, point);
        if (status != 1000)
            GKBREP_FAIL(status);
    }
    newVertex->SetPoint(point);

    // The uses, old and new, and the new vertexuses, one each per old use.
    GkEdgeuse* const* const olds = lists.olds;
    GkEdgeuse** const news = lists.news;
    GkVertexuse** const vuses = lists.vuses;
    bool solved = false;
    // The uses are linked from here on, so an exhausted heap in a cut no
    // longer leaves the edge as it was: the split is finished, each cut
    // from then on left undone as a refused one is, and the exception goes
    // to the caller once the B-rep holds both pieces.
    for (unsigned long i = 0; i < useCount; ++i) {
        newEdge->PostInsert(news[i]);
        newVertex->PostInsert(vuses[i]);
    }
    lists.made = 0;

    for (unsigned long i = 0; i + 1 < useCount; i += 2) {
        GkEdgeuse* e = olds[i];
        GkEdgeuse* m = olds[i + 1];
        GkEdgeuse* e2 = news[i];
        GkEdgeuse* m2 = news[i + 1];
        GkVertexuse* u = vuses[i];
        GkVertexuse* w = vuses[i + 1];

        GkEdgeuse* const pair[2][2] = {{e, e2}, {m, m2}};
        for (int k = 0; k < 2; ++k) {
            GkBSplineCurve* piece = nullptr;
            if (exhausted) {
                my_drop_trim_curve(pair[k][0]);
            } else {
                long cut = 1000;
                try {
                    cut = my_cut_trim_curve(this, edge, pair[k][0], t, point, e->GetOrientation() == 1, piece,
                                            solved);
                } catch (...) {
                    exhausted = std::current_exception();
                }
                if (cut != 1000)
                    my_report(cut, __LINE__);
            }
            // Stored directly: the new use has no orientation yet, so its
            // mate cannot be found, and it holds no curve to replace.
            pair[k][1]->m_pUVTrimCurve = piece;
        }

        e2->SetUser(e->GetUserKind(), e->GetUser());
        e2->SetOrientation(e->GetOrientation());
        e2->SetVertexuse(u);
        u->SetUser(16005, e2);
        if (e->IsLoopEdgeuse()) {
            GkEdgeuse* after = e->GetCCWEdgeuse();
            e->SetCCWEdgeuse(e2);
            e2->SetCWEdgeuse(e);
            e2->SetCCWEdgeuse(after);
            if (after)
                after->SetCWEdgeuse(e2);
        }

        m2->SetUser(m->GetUserKind(), m->GetUser());
        m2->SetOrientation(m->GetOrientation());
        GkVertexuse* mStart = m->GetVertexuse();
        m2->SetVertexuse(mStart);
        if (mStart)
            mStart->SetUser(16005, m2);
        m->SetVertexuse(w);
        w->SetUser(16005, m);
        if (m->IsLoopEdgeuse()) {
            GkEdgeuse* before = m->GetCWEdgeuse();
            m->SetCWEdgeuse(m2);
            m2->SetCCWEdgeuse(m);
            m2->SetCWEdgeuse(before);
            if (before)
                before->SetCCWEdgeuse(m2);
        }
    }

    status = newEdge->SetTolerance(edge->GetTolerance(), 1);
    if (status == 1000)
        status = newVertex->SetTolerance(edge->GetTolerance(), 1);
    if (status != 1000)
        GKBREP_FAIL(status);

    status = GetEdgeList()->PostInsert(newEdge);
    if (status == 1000)
        status = GetVertexList()->PostInsert(newVertex);
    if (status != 1000)
        GKBREP_FAIL(status);
    Notify(GK_NOTIFY_CREATE, newVertex, nullptr);
    edge->Notify(GK_NOTIFY_SPLIT, edge, newEdge);
    if (exhausted)
        std::rethrow_exception(exhausted);

    if (offered && facesPlain && !solved) {
        offered->toldFacesOf[0] = edge;
        offered->toldFacesOf[1] = newEdge;
    }
    first = edge;
    second = newEdge;
    vertex = newVertex;
    return 1000;
}

long GkBrep::SqueezeEdge(GkEdge* edge, GkVertex* keep)
{
    // Everything is checked first: a refused squeeze leaves the B-rep as it was.
    if (!edge || !keep)
        GKBREP_FAIL(1001);
    if (edge->IsWire())
        GKBREP_FAIL(1001);
    GkVertex* start = edge->GetStartVertex();
    GkVertex* gone = edge->GetOtherVertex(start);
    if (!start || !gone || start == gone)
        GKBREP_FAIL(1001);
    if (keep == gone)
        gone = start;
    else if (keep != start)
        GKBREP_FAIL(1001);

    Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    GkTA<GkEdgeuse*> uses(*GetContext());
    edge->GetEdgeuses(uses);
    edge->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);

    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* use = uses[i];
        my_drop_trim_curve(use);
        if (GkFace* face = use->GetFace())
            face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        if (!use->IsLoopEdgeuse())
            continue;
        int noteA = 0;
        int noteB = 0;
        GkEdgeuse* prev = use->GetCWEdgeuse();
        if (prev && prev->GetEdge() == edge) {
            noteA = 1;
            prev = prev->GetCWEdgeuse();
            if (prev && prev->GetEdge() == edge)
                noteB = 1;
        }
        GkEdgeuse* next = use->GetCCWEdgeuse();
        if (next && next->GetEdge() == edge) {
            noteB = 1;
            next = next->GetCCWEdgeuse();
            if (next && next->GetEdge() == edge)
                noteA = 1;
        }
        GkLoopuse* loopuse = use->GetLoopuse();
        if (loopuse && loopuse->m_pContent == use) {
            gktopo_NoteEdit(loopuse);
            loopuse->m_pContent = prev;
        }
        if (loopuse && noteA && noteB && (i % 2) == 0) {
            // The ring held only this edge's uses: the loop shrinks to a point.
            GkVertexuse* point = new (this) GkVertexuse;
            if (!point)
                GKBREP_FAIL(1006);
            keep->PreInsert(point);
            point->SetUser(16004, loopuse);
            loopuse->SetVertexuse(point);
        }
        if (prev)
            prev->SetCCWEdgeuse(next);
        if (next)
            next->SetCWEdgeuse(prev);
    }

    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkVertexuse* vu = uses[i]->GetVertexuse();
        edge->Remove(uses[i]);
        delete uses[i];
        if (vu) {
            if (GkVertex* owner = vu->GetVertex())
                owner->Remove(vu);
            delete vu;
        }
    }

    GkTA<GkVertexuse*> rest(*GetContext());
    gone->GetVertexuses(rest);
    for (unsigned long i = 0; i < rest.GetSize(); ++i) {
        gone->Remove(rest[i]);
        keep->PostInsert(rest[i]);
    }
    GetVertexList()->Remove(gone);
    delete gone;

    // Kept as callers expect: the record names the curve even when the edge
    // owned it and destroys it below; it is an identity, never dereferenced.
    if (GkTA<GkCurve*>* record = GetDeletedCurvesArray())
        record->Add(edge->GetCurve());
    GetEdgeList()->Remove(edge);
    delete edge;
    return 1000;
}

namespace {

// Moves every use of one vertex, in order, to the tail of another's list.
void my_move_uses(GkVertex* from, GkVertex* to)
{
    GkTA<GkVertexuse*> uses(*from->GetContext());
    from->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        from->Remove(uses[i]);
        to->PostInsert(uses[i]);
    }
}

} // namespace

long GkBrep::CombineCoincidentVertices(GkVertex* keep, GkVertex* gone, GkEdge*& joining)
{
    joining = nullptr;
    if (!keep || !gone || keep == gone)
        GKBREP_FAIL(1001);
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> keepEdges(context);
    GkTA<GkEdge*> goneEdges(context);
    keep->GetEdges(keepEdges);
    gone->GetEdges(goneEdges);
    GkVector3d const keepPoint = keep->GetPoint();
    GkVector3d const gonePoint = gone->GetPoint();
    double const d = (gonePoint - keepPoint).Length();

    // The vertex with more edges keeps its place; the tolerance covers the other.
    int const moveToGone = goneEdges.GetSize() > keepEdges.GetSize();
    GkVector3d const position = moveToGone ? gonePoint : keepPoint;
    GkVertex* const survivor = moveToGone ? gone : keep;
    GkVertex* const other = moveToGone ? keep : gone;
    double const r = d > other->GetTolerance() ? 2.0 * d : d + other->GetTolerance();
    double const tolerance = r > survivor->GetTolerance() ? r : survivor->GetTolerance();

    if (!goneEdges.GetSize() || !keepEdges.GetSize()) {
        if (!keepEdges.GetSize() && goneEdges.GetSize()) {
            // keep's isolated uses go to gone and are deleted with it.
            GkTA<GkVertexuse*> former(context);
            gone->GetVertexuses(former);
            my_move_uses(keep, gone);
            for (unsigned long i = 0; i < former.GetSize(); ++i) {
                gone->Remove(former[i]);
                keep->PostInsert(former[i]);
            }
        }
        long status = DeleteVertex(gone);
        if (status != 1000)
            GKBREP_FAIL(status);
        keep->SetPoint(position);
        status = keep->SetTolerance(tolerance, 1);
        if (status != 1000)
            GKBREP_FAIL(status);
        return 1000;
    }

    GkTA<GkEdge*> common(context);
    keep->GetCommonEdges(gone, common);
    if (common.GetSize() > 1)
        GKBREP_FAIL(1001);
    GkEdge* between = nullptr;
    if (common.GetSize() == 1) {
        if (!common[0]->IsManifold() && !common[0]->IsLamina())
            GKBREP_FAIL(1001);
        between = common[0];
        joining = between;
    } else {
        GkTA<GkFace*> keepFaces(context);
        GkTA<GkFace*> goneFaces(context);
        keep->GetFaces(keepFaces);
        gone->GetFaces(goneFaces);
        GkFace* shared = nullptr;
        for (unsigned long i = 0; i < keepFaces.GetSize(); ++i)
            for (unsigned long k = 0; k < goneFaces.GetSize(); ++k)
                if (keepFaces[i] == goneFaces[k]) {
                    if (shared && shared != keepFaces[i])
                        GKBREP_FAIL(1001);
                    shared = keepFaces[i];
                }
        if (shared) {
            GkTA<GkVertexuse*> uses(context);
            keep->GetVertexuses(uses);
            for (unsigned long i = 0; i < uses.GetSize(); ++i) {
                GkFaceuse* faceuse = uses[i]->GetFaceuse();
                if (uses[i]->IsLoopVertexuse() && faceuse && faceuse->GetFace() == shared)
                    GKBREP_FAIL(1001);
            }
            GkVector3d end = gonePoint;
            if (d < kEndCloseness)
                end = gonePoint + GkVector3d(r, r, r);
            GkBSplineCurve* line = nullptr;
            long status = GkBSplineCurve::CreateLineSegment(context, 3, keepPoint, end, line, 0);
            if (status != 1000 || !line) {
                delete line;
                GKBREP_FAIL(status != 1000 ? status : 1006);
            }
            GkLoop* loop = nullptr;
            GkFace* newFace = nullptr;
            status = MakeEdgeInFace(shared, keep, gone, line, nullptr, line->GetNaturalInterval(), 1, 1e-12,
                                    between, loop, newFace);
            if (status != 1000) {
                if (!line->GetOwner())
                    delete line;
                GKBREP_FAIL(status);
            }
        }
    }

    if (between) {
        long status = SqueezeEdge(between, keep);
        if (status != 1000)
            GKBREP_FAIL(status);
    } else {
        // No edge and no face between them: glued without an edge. The
        // evaluation cache goes first, as for every other vertex deleted:
        // its trees would keep the vertex gone.
        Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
        my_move_uses(gone, keep);
        GetVertexList()->Remove(gone);
        delete gone;
    }
    keep->SetPoint(position);
    long status = keep->SetTolerance(tolerance, 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    status = UpdateVertexEdgeIntervals(keep);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}

long GkBrep::UpdateVertexEdgeIntervals(GkVertex* vertex)
{
    if (!vertex)
        GKBREP_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    vertex->GetEdges(edges);
    GkVector3d const point = vertex->GetPoint();
    double running = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkCurve* curve = edge->GetCurve();
        if (!curve)
            GKBREP_FAIL(1006);
        GkExtent1d interval = edge->GetInterval();
        GkVertex* start = edge->GetStartVertex();
        GkVertex* end = edge->GetOtherVertex(start);
        int const atStart = start == vertex;
        if (!atStart && end != vertex)
            continue;
        double const at = atStart ? interval.m_dMin : interval.m_dMax;
        GkVector3d onCurve;
        long status = curve->EvaluatePoint(at, onCurve);
        if (status != 1000)
            GKBREP_FAIL(status);
        double d = (onCurve - point).Length();
        int found = 0;
        double u = at;
        double e = d;
        status = curve->DropPoint(curve->GetNaturalInterval(), point, nullptr, vertex->GetTolerance(), &at, found, u, e);
        if (status != 1000)
            GKBREP_FAIL(status);
        int changed = 0;
        if (found && e < d) {
            if (atStart && u < interval.m_dMax - kEndCloseness) {
                edge->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
                interval.m_dMin = u;
                changed = 1;
            } else if (!atStart && u > interval.m_dMin + kEndCloseness) {
                edge->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
                interval.m_dMax = u;
                changed = 1;
            }
            if (changed) {
                edge->SetInterval(interval);
                d = e;
            }
        }
        if (changed) {
            GkTA<GkEdgeuse*> uses(context);
            edge->GetEdgeuses(uses);
            for (unsigned long k = 0; k < uses.GetSize(); k += 2) {
                if (!uses[k]->GetUVTrimCurve())
                    continue;
                GkFace* face = uses[k]->GetFace();
                double deviation = 0.0;
                GkBSplineCurve* rebuilt = nullptr;
                status = uses[k]->CreateUVTrimCurve(deviation, rebuilt, face ? face->GetSurface() : nullptr);
                if (status != 1000)
                    GKBREP_FAIL(status);
                uses[k]->SetUVTrimCurve(rebuilt, deviation);
            }
        }
        // A rebuilt trim curve's deviation already sits on the edge tolerance,
        // which the vertex follows; only the end distance counts here.
        if (d > running)
            running = d;
    }
    long status = vertex->SetTolerance(2.0 * running, 1);
    if (status != 1000)
        GKBREP_FAIL(status);
    return 1000;
}
