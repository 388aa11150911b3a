// Work on whole pieces of curve classifications: spurious on-edge breakpoints,
// edges that coincide over a stretch, inserting a classified piece, and
// bringing two classifications of one curve to common pieces.

#include "GkCurveClass.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkCurveClassInternal.h"
#include "GkEdge.h"
#include "GkObjDelete.h"
#include "GkSolutionArray.h"

#include <algorithm>

namespace {

// Vertex and unknown classes are left out, so my_agrees does not match two vertex classes even
// when their codes are equal.
bool my_is_in_or_on(GkPointClassType code)
{
    return code == GK_POINT_IN_REGION || code == GK_POINT_ON_FACE || code == GK_POINT_ON_EDGE;
}

// A breakpoint class agrees with an interior class.
bool my_agrees(const GkPointClass& X, const GkPointClass& Y)
{
    // Only the codes are compared, not the objects: two on-edge classes agree even when they name
    // different edges.
    if (X.m_lPointClass == Y.m_lPointClass && my_is_in_or_on(X.m_lPointClass))
        return true;
    // This case runs one way only. An unknown breakpoint X agrees with an on-face interior Y, but
    // an on-face breakpoint does not agree with an unknown interior.
    return Y.m_lPointClass == GK_POINT_ON_FACE && X.m_lPointClass == GK_POINT_UNKNOWN;
}

double my_length(const GkCurve* curve, const GkExtent1d& interval)
{
    // A rough estimate is enough, since callers only rank pieces by it or compare lengths through
    // factors such as 2 and 10. A null curve counts as length 0.
    return curve ? curve->ApproximateLength(interval, 4) : 0.0;
}

// The lengths a grazing test weighs an edge against: the piece's and the
// whole curve's, each measured at its first use. Most breakpoints fail the
// class tests before either is read, and measuring both up front was most of
// the cost of the test.
struct GkGrazeLengths {
    const GkCurve* curve;
    // The extents are held by reference, so this object must not outlive the pieces it was built
    // from or be used after the interval array changes. AreCoincidentMaybe keeps it on the stack
    // and edits nothing meanwhile.
    const GkExtent1d& piece;
    const GkExtent1d& whole;
    double la = 0.0, lc = 0.0;
    // Separate flags are needed because 0.0 is a valid length (a null curve gives it) and so
    // cannot stand for "not measured yet".
    bool hasLa = false, hasLc = false;

    double La()
    {
        if (!hasLa) {
            la = my_length(curve, piece);
            hasLa = true;
        }
        return la;
    }
    double Lc()
    {
        if (!hasLc) {
            lc = my_length(curve, whole);
            hasLc = true;
        }
        return lc;
    }
};

// An on-edge breakpoint whose edge is long against the piece.
bool my_is_loose(const GkPointClass& X, GkGrazeLengths& lengths, int ignoreTangency)
{
    // The cast relies on the caller having checked that X is on an edge. A null object or an edge
    // without a curve skips this test. An edge of length 50 is loose against a piece of length 4
    // (5 > 4), but not against one of length 5.
    const GkEdge* edge = static_cast<const GkEdge*>(X.m_pObject);
    if (edge && edge->GetCurve() && my_length(edge->GetCurve(), edge->GetInterval()) / 10.0 > lengths.La())
        return true;
    // With tangency ignored, a piece shorter than half the whole curve is loose whatever its edge:
    // for a curve of length 10 and a piece of 4, 5 > 4 holds.
    return ignoreTangency && lengths.Lc() / 2.0 > lengths.La();
}

// One end (start or end) of a piece looks like a grazing on-edge event.
bool my_end_is_spurious(const GkCurveInterval& piece, bool atStart, int ignoreTangency, double tol,
                        GkGrazeLengths& lengths, int looseSwitch)
{
    // ignoreTangency governs the deviation gate below, while looseSwitch governs the half-length
    // test in my_is_loose. They are separate because AreCoincidentMaybe takes them from different
    // classifications when it tests the other one's piece.
    const GkPointClass& X = atStart ? piece.m_sStartClass : piece.m_sEndClass;
    if (piece.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE || X.m_lPointClass != GK_POINT_ON_EDGE)
        return false;
    // Unless tangency is ignored, the end must be off its edge by more than a thousandth of the
    // tolerance: with tol 0.01 a deviation of 0.00001 or less is a true meeting. The negated
    // comparison also turns away a deviation that is not a number.
    if (!ignoreTangency && !(X.m_dDeviation > tol / 1000.0))
        return false;
    return my_is_loose(X, lengths, looseSwitch);
}

double my_piece_length(const GkCurveClass& cc, unsigned long k)
{
    return my_length(cc.GetCurve(), cc[k].m_sExtent);
}

} // namespace

// Compares piece k of both classifications and reports which end looks spurious: position 0 for
// the start, 2 for the end, and 1 with a return of 0 when neither does. An end counts only if the
// other classification's breakpoint there agrees with its own interior. Index k must mean the same
// stretch in both, which Homogenize works towards. Starts are tried before ends, and the first
// match wins.
int GkCurveClass::AreCoincidentMaybe(const GkCurveClass& other, unsigned long k, GkIntervalPosition& position) const
{
    position = 1;
    if (k >= m_lSize || k >= other.GetSize())
        return 0;
    const GkCurveInterval& A = m_pData[k];
    const GkCurveInterval& B = other[k];
    // Only a piece along an edge can have an end that grazes it.
    if (A.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE && B.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE)
        return 0;
    const double tol = m_dTolerance;
    // Both sides are weighed against this classification's piece and interval, also when B's end
    // is the one tested. One object serves the four tests, so each length is measured at most once
    // per call.
    GkGrazeLengths lengths{m_pCurve, A.m_sExtent, m_sInterval};
    const int ignore = m_bIgnoreTangency;

    if (my_end_is_spurious(A, true, ignore, tol, lengths, ignore) && my_agrees(B.m_sStartClass, B.m_sInteriorClass)) {
        position = 0;
        return 1;
    }
    if (my_end_is_spurious(B, true, other.GetIgnoreTangency(), tol, lengths, ignore) &&
        my_agrees(A.m_sStartClass, A.m_sInteriorClass)) {
        position = 0;
        return 1;
    }
    if (my_end_is_spurious(A, false, ignore, tol, lengths, ignore) && my_agrees(B.m_sEndClass, B.m_sInteriorClass)) {
        position = 2;
        return 1;
    }
    if (my_end_is_spurious(B, false, other.GetIgnoreTangency(), tol, lengths, ignore) &&
        my_agrees(A.m_sEndClass, A.m_sInteriorClass)) {
        position = 2;
        return 1;
    }
    return 0;
}

namespace {

// Whether two edges coincide over a range; on a find, the piece is a B-spline
// copy of the first edge's whole curve unless the extra test finds the edges
// closer than a tenth of the coincidence tolerance.
long my_edge_coincidence(const GkContext* context, const GkEdge* E1, const GkEdge* E2, bool extraTest, bool& found,
                         double& distance, GkBSplineCurve*& piece)
{
    found = false;
    if (E1 == nullptr || E2 == nullptr || E1->GetCurve() == nullptr || E2->GetCurve() == nullptr) {
        GKCC_REPORT(1006);
        return 1006;
    }
    // With edge tolerances of 0.01 each, tolC is 0.06. A range deviating by more than 0.03 is
    // solved again at 0.02, and under the extra test a copy is made only above 0.006.
    const double tolC = 3.0 * (E1->GetTolerance() + E2->GetTolerance());
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    int flag = 0;
    long status = E1->GetCurve()->GlobalCoincidenceChecker(E1->GetInterval(), *E2->GetCurve(), E2->GetInterval(),
                                                           tolC, flag, solutions);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    unsigned long r = 0;
    // Isolated meetings may come before a range, so the list is searched for the first range.
    // Finding none is a normal result: status 1000 with found left false.
    while (r < solutions.GetSize() && solutions[r].m_lType != GK_ST_RANGE_OF_VALUES)
        ++r;
    if (r >= solutions.GetSize())
        return 1000;
    double d = std::max(solutions[r].m_sStart.m_dValue, solutions[r].m_sEnd.m_dValue);
    // A loose match is solved again more tightly to get a better deviation. If the tighter solve
    // does not start with a range, d keeps its first value and the edges still count as
    // coincident.
    if (d > tolC / 2.0) {
        solutions.ReSet();
        status = E1->GetCurve()->GlobalCoincidenceChecker(E1->GetInterval(), *E2->GetCurve(), E2->GetInterval(),
                                                          tolC / 3.0, flag, solutions);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        if (solutions.GetSize() > 0 && solutions[0].m_lType == GK_ST_RANGE_OF_VALUES)
            d = std::max(solutions[0].m_sStart.m_dValue, solutions[0].m_sEnd.m_dValue);
    }
    // Callers must not take found as a promise of a copy: piece and distance stay untouched when
    // the extra test finds the edges close enough, when no context is available or when the copy
    // is not a B-spline.
    found = true;
    if (!extraTest || d > tolC / 10.0) {
        // The caller expects a B-spline copy or nothing.
        GkCurve* copy = nullptr;
        const GkContext* where = context ? context : E1->GetCurve()->GetContext();
        if (where)
            status = E1->GetCurve()->Copy(*where, copy);
        if (copy && copy->IsKindOf(14033)) {
            // The copy is new and passes to the caller through piece, so it is not deleted here as
            // a copy of another kind is.
            piece = static_cast<GkBSplineCurve*>(copy);
            distance = d;
        } else if (copy) {
            delete copy;
        }
    }
    return 1000;
}

} // namespace

long GkCurveClass::TestForPartialCoincidentEdges(GkCurveClass& other, double& distance, GkBSplineCurve*& piece) const
{
    // The outputs are cleared first because a status of 1000 covers both outcomes: a null piece
    // means that no copy was made. Only a failing edge comparison gives another status.
    distance = 0.0;
    piece = nullptr;
    if (m_lSize == 0 || other.GetSize() == 0 || m_pCurve == nullptr || m_pCurve->IsClosed(m_sInterval, 0.0))
        return 1000;
    const GkContext* context = m_pCurve->GetContext();
    // Measured only for an end piece along an edge.
    double Lc = 0.0;
    bool measured = false;

    // Pass 0 looks at the first piece of each classification and pass 1 at the last. With a single
    // piece both passes see the same one, from its start and then from its end.
    for (int end = 0; end < 2; ++end) {
        GkCurveInterval& A = end == 0 ? m_pData[0] : m_pData[m_lSize - 1];
        GkCurveInterval& B = end == 0 ? other[0] : other[other.GetSize() - 1];
        const GkPointClass& aEnd = end == 0 ? A.m_sStartClass : A.m_sEndClass;
        const GkPointClass& bEnd = end == 0 ? B.m_sStartClass : B.m_sEndClass;
        // An end at a vertex is already tied to topology, so only pieces that both run along edges
        // and whose outer ends are both off vertices are compared here.
        if (A.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE ||
            B.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE || aEnd.m_lPointClass == GK_POINT_ON_VERTEX ||
            bEnd.m_lPointClass == GK_POINT_ON_VERTEX)
            continue;
        if (!measured) {
            Lc = my_length(m_pCurve, m_sInterval);
            measured = true;
        }
        // An end piece under a tenth of the curve is too short to compare edges over: for a length
        // of 20, anything below 2.
        if (my_length(m_pCurve, A.m_sExtent) < 0.1 * Lc) {
            if (aEnd.m_lPointClass == GK_POINT_UNKNOWN && bEnd.m_lPointClass == GK_POINT_UNKNOWN) {
                // When neither classification knows its outer end, the short piece is dropped from
                // both. The method is const, yet it edits the pieces of this classification as
                // well as those of other.
                A.m_sInteriorClass.m_lPointClass = GK_POINT_UNKNOWN;
                B.m_sInteriorClass.m_lPointClass = GK_POINT_UNKNOWN;
            }
            continue;
        }
        bool found = false;
        long status = my_edge_coincidence(context, static_cast<const GkEdge*>(A.m_sInteriorClass.m_pObject),
                                          static_cast<const GkEdge*>(B.m_sInteriorClass.m_pObject), false, found,
                                          distance, piece);
        if (status != 1000)
            return status;
        if (found)
            return 1000;
    }

    // What follows handles a classification of one piece where only one side runs from vertex to
    // vertex, a case the loop above skipped. Only the first piece of other is read.
    if (m_lSize != 1)
        return 1000;
    const GkCurveInterval& A = m_pData[0];
    const GkCurveInterval& B = other[0];
    if (A.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE || B.m_sInteriorClass.m_lPointClass != GK_POINT_ON_EDGE)
        return 1000;
    const bool fA =
        A.m_sStartClass.m_lPointClass == GK_POINT_ON_VERTEX && A.m_sEndClass.m_lPointClass == GK_POINT_ON_VERTEX;
    const bool fB =
        B.m_sStartClass.m_lPointClass == GK_POINT_ON_VERTEX && B.m_sEndClass.m_lPointClass == GK_POINT_ON_VERTEX;
    if (fA && fB)
        return 1000;
    const GkEdge* E1 = static_cast<const GkEdge*>(A.m_sInteriorClass.m_pObject);
    const GkEdge* E2 = static_cast<const GkEdge*>(B.m_sInteriorClass.m_pObject);
    // fA and fB cannot both hold here, so at most one of the two blocks runs. Both use the extra
    // test, which makes no copy for edges that lie very close together.
    if (fA) {
        bool found = false;
        long status = my_edge_coincidence(context, E1, E2, true, found, distance, piece);
        if (status != 1000)
            return status;
        if (found)
            return 1000;
    }
    if (fB) {
        bool found = false;
        long status = my_edge_coincidence(context, E1, E2, true, found, distance, piece);
        if (status != 1000)
            return status;
    }
    return 1000;
}

// ---- interval insertion --------------------------------------------------------

long GkCurveClass::InsertCurveInterval(const GkCurveInterval& piece)
{
    const double lo = piece.m_sExtent.GetMin();
    const double hi = piece.m_sExtent.GetMax();
    // Each end is located with the larger of the classification's tolerance and its own class's,
    // so a loosely known end can still snap to an existing breakpoint.
    const double tolS = std::max(m_dTolerance, piece.m_sStartClass.GetTolerance());
    const double tolE = std::max(m_dTolerance, piece.m_sEndClass.GetTolerance());
    // Every squeeze below removes a piece, so the repetition ends.
    for (;;) {
        // The indices are looked up afresh in every round, since a squeeze renumbers the pieces
        // after it.
        unsigned long i = 0, j = 0;
        double distance = 0.0;
        // As used below, 0 is the start of the found piece, 1 its inside, 2 its end, and 3 means
        // not located.
        GkIntervalPosition pS = 3, pE = 3;
        long status = FindInterval(lo, 1e20, tolS, i, distance, pS);
        if (status == 1000)
            status = FindInterval(hi, 1e20, tolE, j, distance, pE);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        GK_ASSERT(pS != 3 && pE != 3);
        // One breakpoint is both the end of a piece and the start of the next, so both ends are
        // moved onto the pieces the new interval covers. With pieces [0,5] and [5,10], inserting
        // [0,5] may find 5 as the start of piece 1; this turns it into the end of piece 0, and i
        // equals j. Requiring i < j keeps j from dropping below zero.
        if (pE == 0 && i < j) {
            pE = 2;
            --j;
        }
        if (pS == 2 && i < j) {
            pS = 0;
            ++i;
        }

        if (i == j) {
            GkCurveInterval& I = m_pData[i];
            // Both ends fell on the same breakpoint, so the new interval has no extent within
            // tolerance. Its end classes are combined there and its interior is dropped.
            if (pS == 0 && pE == 0) {
                I.m_sStartClass = I.m_sStartClass.Combine(piece.m_sStartClass).Combine(piece.m_sEndClass);
                return 1000;
            }
            if (pS == 2 && pE == 2) {
                I.m_sEndClass = I.m_sEndClass.Combine(piece.m_sStartClass).Combine(piece.m_sEndClass);
                return 1000;
            }
            if (pS == 0) {
                I.m_sStartClass = I.m_sStartClass.Combine(piece.m_sStartClass);
            } else if (pS == 1) {
                // Splitting at lo leaves the part before lo at index i and the part after it at i
                // + 1, hence the step forward. For [3,7] put into [0,10], the first split gives
                // [0,3] and [3,10], and i becomes 1.
                int inserted = 0;
                status = InsertPointClass(piece.m_sStartClass, lo, 1e20, inserted);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                if (!inserted)
                    return 1000;
                ++i;
            } else {
                GKCC_REPORT(1001);
                return 1001;
            }
            if (pE == 2) {
                // The array is indexed again rather than read through I, which was bound before i
                // may have moved to the next piece.
                m_pData[i].m_sEndClass = m_pData[i].m_sEndClass.Combine(piece.m_sEndClass);
            } else if (pE == 1) {
                unsigned long again = 0;
                GkIntervalPosition p = 3;
                // The split at lo changed the pieces, so hi is located again. If it no longer lies
                // inside a piece, it fell onto a breakpoint and there is nothing left to split.
                status = FindInterval(hi, 1e20, tolE, again, distance, p);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                if (p != 1)
                    return 1000;
                int inserted = 0;
                status = InsertPointClass(piece.m_sEndClass, hi, 1e20, inserted);
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
            }
            // The split at hi puts its new piece after i, so i still names the stretch from lo to
            // hi: in the example above, [3,7] at index 1, followed by [7,10]. Only that stretch
            // takes the new interior.
            m_pData[i].m_sInteriorClass = m_pData[i].m_sInteriorClass.Combine(piece.m_sInteriorClass);
            return 1000;
        }

        // The piece spans breakpoints: remove one and start over.
        GkIntervalPosition position = 1;
        // Passing this object as the other side makes the agreement test hold by itself, as a
        // spurious end has its breakpoint and interior both on an edge. What remains is the
        // question whether the piece has a grazing end.
        if (AreCoincidentMaybe(*this, i, position)) {
            status = SqueezeInterval(i, position, 0);
        } else if (AreCoincidentMaybe(*this, j, position)) {
            status = SqueezeInterval(j, position, 0);
        } else if (j == i + 1 && m_pData[i].m_sStartClass.m_lPointClass != GK_POINT_ON_VERTEX &&
                   (10.0 * my_piece_length(*this, j) > my_piece_length(*this, i) ||
                    10.0 * my_piece_length(*this, i) > my_piece_length(*this, j))) {
            // With lengths 5 and 1 for i and j, 10 > 5 holds and i is squeezed. With 20 and 1, 10
            // > 20 fails and the much shorter j goes instead.
            if (10.0 * my_piece_length(*this, j) > my_piece_length(*this, i))
                status = SqueezeInterval(i, 2, 0);
            else
                status = SqueezeInterval(j, 0, 0);
        } else {
            // An interval along an edge that cannot be placed is left out without an error; one
            // with another interior is reported as 1001.
            if (piece.m_sInteriorClass.m_lPointClass == GK_POINT_ON_EDGE)
                return 1000;
            GKCC_REPORT(1001);
            return 1001;
        }
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
    }
}

// ---- homogenizing ---------------------------------------------------------------

namespace {

long my_fix_problems_by_squeezing(GkCurveClass& A, GkCurveClass& B)
{
    for (unsigned long i = 0; i < A.GetSize(); ++i) {
        const GkCurveInterval& piece = A[i];
        unsigned long s = 0, e = 0;
        double distance = 0.0;
        GkIntervalPosition pS = 3, pE = 3;
        // A piece whose ends cannot be located in B is passed over, not treated as a failure.
        if (B.FindInterval(piece.m_sExtent.GetMin(), 1e20,
                           std::max(piece.m_sStartClass.GetTolerance(), A.GetTolerance()), s, distance,
                           pS) != 1000 ||
            B.FindInterval(piece.m_sExtent.GetMax(), 1e20, std::max(piece.m_sEndClass.GetTolerance(), A.GetTolerance()),
                           e, distance, pE) != 1000)
            continue;
        // The same shift as in InsertCurveInterval: ends on a shared breakpoint are moved inwards,
        // so s and e differ only if the piece of A really spans a breakpoint of B.
        if (pE == 0 && e > s) {
            pE = 2;
            --e;
        }
        if (pS == 2 && s < e) {
            pS = 0;
            ++s;
        }
        if (s != e) {
            // The shorter of the two outer pieces of B is squeezed, the later one on a tie. The
            // loop then moves on to the next piece of A without testing this one again.
            const unsigned long k = my_piece_length(B, e) > my_piece_length(B, s) ? s : e;
            long status = B.SqueezeInterval(k, B.FindBestSqueezeEnd(k), 0);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            continue;
        }
        // Both ends met one breakpoint of B, so this piece of A has no stretch of its own there
        // and is removed from A. Each restart follows such a removal.
        if (pS == pE && pS != 1) {
            long status = A.SqueezeInterval(i, A.FindBestSqueezeEnd(i), 1);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            // Start the whole pass over (the loop's increment brings i to 0).
            i = (unsigned long)-1;
        }
    }
    return 1000;
}

long my_fix_count_by_squeezing(GkCurveClass& A)
{
    if (A.GetSize() == 0)
        return 1000;
    unsigned long shortest = 0;
    double best = my_piece_length(A, 0);
    for (unsigned long k = 1; k < A.GetSize(); ++k) {
        const double L = my_piece_length(A, k);
        // The strict comparison keeps the earliest of equally short pieces: lengths 4, 1, 1 select
        // index 1.
        if (L < best) {
            best = L;
            shortest = k;
        }
    }
    long status = A.SqueezeInterval(shortest, A.FindBestSqueezeEnd(shortest), 0);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    return 1000;
}

// Every breakpoint of 'from' becomes a breakpoint of 'into'.
long my_insert_breakpoints(const GkCurveClass& from, GkCurveClass& into, const GkCurve* curve)
{
    // The first look-up has no earlier parameter to go by, which 1e20 stands for; later ones pass
    // the breakpoint handled just before.
    double tPrev = 1e20;
    // The bound is inclusive because n pieces have n + 1 breakpoints.
    for (unsigned long k = 0; k <= from.GetSize(); ++k) {
        double t = 0.0;
        const GkPointClass* c = from.PointClassIndex(k, t);
        if (c == nullptr)
            break;
        unsigned long index = 0;
        double distance = 0.0;
        GkIntervalPosition position = 3;
        long status = into.FindInterval(t, tPrev, std::max(from.GetTolerance(), c->GetTolerance()), index, distance,
                                        position);
        if (status != 1000) {
            GKCC_REPORT(status);
            return status;
        }
        if (position == 3) {
            GKCC_REPORT(1001);
            return 1001;
        }
        if (position == 1) {
            // The new breakpoint lies inside a piece of 'into' and so takes that piece's interior
            // class. It is copied because the insertion below changes the array it comes from.
            GkPointClass n = into[index].m_sInteriorClass;
            if (n.m_lPointClass == GK_POINT_ON_FACE || n.m_lPointClass == GK_POINT_ON_EDGE) {
                GkVector3d P;
                status = curve ? curve->EvaluatePoint(t, P) : 1006;
                if (status != 1000) {
                    GKCC_REPORT(status);
                    return status;
                }
                // A face or edge class needs parameters for this very point. If they cannot be
                // computed, the breakpoint is kept as unknown and the pass goes on.
                if (n.ComputePointParameters(P) != 1000)
                    n.m_lPointClass = GK_POINT_UNKNOWN;
            }
            int inserted = 0;
            status = into.InsertPointClass(n, t, tPrev, inserted);
            if (status != 1000) {
                GKCC_REPORT(status);
                return status;
            }
            // The look-up placed t strictly inside a piece, so an insertion that adds nothing
            // contradicts it and is reported.
            if (!inserted) {
                GKCC_REPORT(1001);
                return 1001;
            }
        }
        tPrev = t;
    }
    return 1000;
}

} // namespace

long GkCurveClass::Homogenize(GkCurveClass& other)
{
    // Breakpoints are exchanged both ways before anything is squeezed, so the squeezing only has
    // to deal with those that did not pair up. Both classifications are changed, and both must
    // describe this object's curve, which supplies the points for each direction.
    long status = my_insert_breakpoints(*this, other, m_pCurve);
    if (status == 1000)
        status = my_insert_breakpoints(other, *this, m_pCurve);
    if (status == 1000)
        status = my_fix_problems_by_squeezing(*this, other);
    if (status == 1000)
        status = my_fix_problems_by_squeezing(other, *this);
    if (status != 1000) {
        GKCC_REPORT(status);
        return status;
    }
    // The longer classification loses its shortest piece until the counts match. Progress is
    // judged by the size, and a round that removes nothing ends the loop, so a status of 1000 does
    // not promise equal counts; ExtractGeometry therefore works up to the smaller one.
    while (m_lSize > other.GetSize() && m_lSize > 0) {
        const unsigned long before = m_lSize;
        my_fix_count_by_squeezing(*this);
        if (m_lSize == before)
            break;
    }
    while (other.GetSize() > m_lSize && other.GetSize() > 0) {
        const unsigned long before = other.GetSize();
        my_fix_count_by_squeezing(other);
        if (other.GetSize() == before)
            break;
    }
    return 1000;
}

// Removes piece k from both classifications at the same position, so that equal indices go on
// meaning the same stretch. It must run after Homogenize, as in ExtractGeometry.
long GkCurveClass::CleanupAndValidate(GkCurveClass& other)
{
    for (unsigned long k = 0; k < m_lSize;) {
        GkIntervalPosition position = 1;
        if (AreCoincidentMaybe(other, k, position)) {
            SqueezeInterval(k, position, 1);
            other.SqueezeInterval(k, position, 1);
            // A squeeze changes the neighbouring pieces and may make an earlier one spurious, so
            // the scan starts again from the first.
            k = 0;
            continue;
        }
        ++k;
    }
    return 1000;
}
