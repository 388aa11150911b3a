/*
 * Implements the abstract surface and its two basic kinds, a NURBS record wrapper and a plane,
 * together with reading them from and writing them to text. The base class answers general
 * questions, such as the bounding box and closedness, by asking the derived class for a temporary
 * NURBS form through MakeNurbs, so a new kind gains them by overriding that one method. Optional
 * abilities come as a Can... query and a matching operation that fails by default. Status 1000
 * means success throughout, and QX_CHECK and QX_SPX pass failures upwards. NURBS records live in a
 * workspace that must outlast the surfaces using them, while a plane holds its own values. For
 * reading, a tag first creates an empty object, whose UnSerialize then fills it.
 */
#include "QxSpxSurface.h"
#include "QxSpxTagRegistration.h"
#include "QxSpxSurfaceInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

long QxFOIsOkay(QxSpxSurface const* surface)
{
    qx_assert(surface != nullptr, "QxSpxSurface", __LINE__);
    return surface->IsOkay();
}

static point my_Point(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// Skipping whitespace first makes the reader indifferent to layout: coordinates separated by
// blanks and knots on lines of their own are read the same way.
static long my_ReadDouble(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

// ===========================================================================
// The abstract surface
// ===========================================================================

static char const s_abstractMessage[] = "Abstract base function should never be called";

// my_KeepSurface relies on this value to decide that a generic object may be cast to a surface, so
// no other major type may share it.
int QxSpxSurface::GetMajorType() const { return 5; }

long QxSpxSurface::MakeCopy(QxSpxObject*& copy) const
{
    // The declared type of this pointer selects the virtual overload for surfaces. With a
    // QxSpxObject pointer the call would resolve to this same method and recurse without end.
    QxSpxSurface* made = nullptr;
    QX_CHECK(MakeCopy(made));
    copy = made;
    return 1000;
}

// The box is taken from a temporary NURBS form and then grown by 0.001 on each side, which covers
// the tolerance passed to MakeNurbs and gives flat surfaces some thickness: a patch lying in z = 0
// gets a z range from -0.001 to 0.001. A surface that cannot be turned into NURBS, such as an
// unbounded plane, fails here as well.
long QxSpxSurface::GetMinMaxBox(minmaxbox& box) const
{
    QxSpxStack local;
    surface* nurbs = nullptr;
    QX_CHECK(MakeNurbs(local(), 0.001, nurbs));
    QX_SPX(N_surbox(nurbs, &box));
    box.xmin -= 0.001;
    box.ymin -= 0.001;
    box.zmin -= 0.001;
    box.xmax += 0.001;
    box.ymax += 0.001;
    box.zmax += 0.001;
    return 1000;
}

int QxSpxSurface::GetMinorType() const { qx_failure(s_abstractMessage, "QxSpxSurface", __LINE__); }
long QxSpxSurface::GetTypeString(QxStdString&) const { qx_failure(s_abstractMessage, "QxSpxSurface", __LINE__); }
long QxSpxSurface::GetParameterRange(double&, double&, double&, double&) const
{
    qx_failure("Default QxSpxSurface::GetParameterRange should never be called", "QxSpxSurface", __LINE__);
}
// The defaults from here on belong together: the query says no and the operation fails with 1001.
// A derived class that changes a query to true has to override the operation too.
bool QxSpxSurface::CanEvaluate() const { return false; }
long QxSpxSurface::Evaluate(double, double, point&) const { return QX_FAIL(1001); }
bool QxSpxSurface::CanEvaluateDeriv() const { return false; }
long QxSpxSurface::EvaluateDeriv(double, double, point&, point&, point&) const { return QX_FAIL(1001); }
bool QxSpxSurface::CanDropPoint() const { return false; }
long QxSpxSurface::DropPoint(point const&, double&, double&) const { return QX_FAIL(1001); }
bool QxSpxSurface::NurbsParameterizationCorrect() const
{
    qx_failure(s_abstractMessage, "QxSpxSurface", __LINE__);
}
bool QxSpxSurface::CanCorrectForNurbsParameterization() const { return false; }
long QxSpxSurface::CorrectForNurbsParameterization(double, double, double&, double&) const
{
    qx_failure("Cannot correct NURBS parameterization", "QxSpxSurface", __LINE__);
}
bool QxSpxSurface::IsInfinite() const { return false; }
long QxSpxSurface::BoundInfinite(minmaxbox const*) { return QX_FAIL(1001); }
// This default ignores the points and bounds by the box alone. A kind that can make use of the
// points overrides it.
long QxSpxSurface::BoundInfinite(minmaxbox const* box, QxStdVector<point> const&)
{
    QX_CHECK(BoundInfinite(box));
    return 1000;
}
long QxSpxSurface::BoundInfinite(double, double, double, double) { return QX_FAIL(1001); }
long QxSpxSurface::MakeCopy(QxSpxSurface*&) const { qx_failure(s_abstractMessage, "QxSpxSurface", __LINE__); }
long QxSpxSurface::MakeNurbs(stacks*, double, surface*&) const { return QX_FAIL(1001); }

// Cuts a parameter window out of the full NURBS form. The window is given in this surface's own
// parameters, so when those differ from the NURBS parameters they are converted first, and a
// surface that cannot convert them is refused before any record is built.
long QxSpxSurface::MakeNurbs(stacks* workspace, double tolerance, double uStart, double uEnd, double vStart,
                             double vEnd, surface*& result) const
{
    if (!NurbsParameterizationCorrect()) {
        if (!CanCorrectForNurbsParameterization())
            return QX_FAIL(1001);
        // Each corner is converted as a pair, since a correction may let the new u depend on the
        // old v. The separate u and v keep the inputs intact until both results are known.
        double u = 0.0, v = 0.0;
        QX_CHECK(CorrectForNurbsParameterization(uStart, vStart, u, v));
        uStart = u;
        vStart = v;
        QX_CHECK(CorrectForNurbsParameterization(uEnd, vEnd, u, v));
        uEnd = u;
        vEnd = v;
    }
    // This is the virtual version without a window, so the derived class supplies the whole
    // surface. It must hand out a fresh record, because the cut below writes its result over it.
    QX_CHECK(MakeNurbs(workspace, tolerance, result));
    // A correction may reverse a direction; the window extraction wants each
    // pair in increasing order.
    if (uStart > uEnd)
        std::swap(uStart, uEnd);
    if (vStart > vEnd)
        std::swap(vStart, vEnd);
    // This works on the ends after they are sorted and before the cut, so N_toossg receives the
    // adjusted values.
    surfacemodule::AdjustParametersIfNearKnot(result, uStart, uEnd, vStart, vEnd);
    QX_SPX(N_toossg(result, uStart, uEnd, vStart, vEnd, result, workspace, workspace));
    return 1000;
}

// Direction 1 is u and direction 2 is v in U_issurc. The test runs on a temporary NURBS form, so
// surfaces without one report a failure and leave both flags unset.
long QxSpxSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QxSpxStack local;
    surface* nurbs = nullptr;
    QX_CHECK(MakeNurbs(local(), 0.001, nurbs));
    closedU = U_issurc(nurbs, 1) == 1;
    closedV = U_issurc(nurbs, 2) == 1;
    return 1000;
}

// By default evaluation is not confined to the parameter range. Kinds that are confined, such as
// the NURBS wrapper, override this.
long QxSpxSurface::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    forU = false;
    forV = false;
    return 1000;
}

// An edge of the parameter rectangle counts as singular when it collapses to a point in space.
// Each edge is probed at its start and its middle instead of its two ends, because on a closed
// edge, such as a full circle, the ends meet without any collapse.
long QxSpxSurface::FindSingularities(double tolerance, bool& atUStart, bool& atUEnd, bool& atVStart,
                                     bool& atVEnd) const
{
    if (!CanEvaluate())
        return QX_FAIL(1001);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    QX_CHECK(GetParameterRange(u0, u1, v0, v1));
    double const uMid = (u0 + u1) / 2.0;
    double const vMid = (v0 + v1) / 2.0;
    // Each row holds the two parameter pairs for one edge, in the same order as the flags below.
    // With u from 0 to 2 and v from 0 to 4, the first row compares the points at (0, 0) and (0,
    // 2).
    double const pairs[4][4] = {
        {u0, v0, u0, vMid}, {u1, v0, u1, vMid}, {u0, v0, uMid, v0}, {u0, v1, uMid, v1}};
    bool* flags[4] = {&atUStart, &atUEnd, &atVStart, &atVEnd};
    for (int i = 0; i < 4; ++i) {
        point a, b;
        QX_CHECK(Evaluate(pairs[i][0], pairs[i][1], a));
        QX_CHECK(Evaluate(pairs[i][2], pairs[i][3], b));
        *flags[i] = Distance(a, b) < tolerance;
    }
    return 1000;
}

int QxSpxSurface::CanFindDistanceToSurface() const { return 0; }
long QxSpxSurface::FindDistanceToSurface(point, double&) const { return QX_FAIL(1001); }

// No wrapper kind (minor types 14 to 18) is built in this library yet, so
// every surface is its own base for now.
// Looks through the wrappers that only change sense or parameterization;
// one found without a base ends the descent.
QxSpxSurface const* GetBaseSurface(QxSpxSurface const* surface)
{
    qx_assert(surface != nullptr, "QxSpxSurface", __LINE__);
    // Wrappers can be nested, so the descent repeats until no inner surface is found. The pointer
    // is replaced only by a non-null one, so the result is never null, and it still belongs to the
    // outermost surface's owner.
    for (;;) {
        QxSpxSurface const* inner = nullptr;
        if (QxSpxInvertedSurface const* inverted = dynamic_cast<QxSpxInvertedSurface const*>(surface))
            inner = inverted->GetBaseSurface();
        else if (QxSpxSwappedSurface const* swapped = dynamic_cast<QxSpxSwappedSurface const*>(surface))
            inner = swapped->GetBaseSurface();
        else if (QxSpxReparameterizedSurface const* mapped =
                     dynamic_cast<QxSpxReparameterizedSurface const*>(surface))
            inner = mapped->GetBaseSurface();
        else if (QxSpxIgnoreParameterizationSurface const* blocked =
                     dynamic_cast<QxSpxIgnoreParameterizationSurface const*>(surface))
            inner = blocked->GetBaseSurface();
        else if (QxSpxPeriodicSurface const* periodic = dynamic_cast<QxSpxPeriodicSurface const*>(surface))
            inner = periodic->GetBaseSurface();
        if (!inner)
            return surface;
        surface = inner;
    }
}

QxSpxSurface* GetBaseSurface(QxSpxSurface* surface)
{
    // The cast to const selects the overload above; without it this function would call itself.
    return const_cast<QxSpxSurface*>(GetBaseSurface(static_cast<QxSpxSurface const*>(surface)));
}

// Gives the kind beneath the wrappers: an inverted plane reports 1, the minor type of the plane,
// and not that of the inversion.
int GetBaseType(QxSpxSurface const* surface) { return GetBaseSurface(surface)->GetMinorType(); }
int GetBaseType(QxStdAutoPtr<QxSpxSurface> const& surface) { return GetBaseType(surface.get()); }

// Hands a generic object over to a surface holder. An empty object counts as success and empties
// the holder, so callers have to test the holder as well as the status.
static long my_KeepSurface(QxStdAutoPtr<QxSpxObject>& object, QxStdAutoPtr<QxSpxSurface>& holder)
{
    if (!object.get()) {
        holder.reset(nullptr);
        return 1000;
    }
    // The major type has to be checked before the unchecked static_cast. On a mismatch the object
    // keeps its ownership and the holder keeps what it had.
    if (object->GetMajorType() != 5)
        return QX_FAIL(1001);
    holder.reset(static_cast<QxSpxSurface*>(object.release()));
    return 1000;
}

long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& holder)
{
    // The text may describe some other kind of object, so it is read as a generic one and narrowed
    // afterwards. The holder is not touched if the reading fails.
    QxStdAutoPtr<QxSpxObject> object(nullptr);
    QX_CHECK(UnSerialize(reader, workspace, object));
    QX_CHECK(my_KeepSurface(object, holder));
    return 1000;
}

long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxSurface>& holder)
{
    QxStdAutoPtr<QxSpxObject> object(nullptr);
    QX_CHECK(UnSerialize(fileName, workspace, object));
    QX_CHECK(my_KeepSurface(object, holder));
    return 1000;
}

// ===========================================================================
// NURBS wrapper
// ===========================================================================

QxSpxSURFACE::QxSpxSURFACE(surface* given, stacks* givenWorkspace) : record(given), workspace(givenWorkspace) {}

// The record belongs to its workspace and goes with it.
QxSpxSURFACE::~QxSpxSURFACE() {}

long QxSpxSURFACE::Transform(rmatrix const* matrix)
{
    // An object still waiting for its record has nothing to move.
    if (!record)
        return QX_FAIL(1001);
    N_surtra(record, matrix);
    // Both records must move together, or MakeCopy would later pass on a surface and a whole
    // surface lying in different places.
    if (wholeRecord)
        N_surtra(wholeRecord, matrix);
    return 1000;
}

// Writes the tag, a line with n, m, both degrees and the rational flag, then the control points
// with the v index running fastest, then the u knots and the v knots. n, m, ku and kv are highest
// indices, not counts, hence the loops with <=. A bilinear patch has the header "1 1 1 1 0",
// followed by 4 points and 4 + 4 knots. QxSpxSURFACE::UnSerialize depends on exactly this order.
long Serialize(surface const* record, QxLowLevelAsciiOutput& output)
{
    if (!record)
        return QX_FAIL(1001);
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(record, &n, &m, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    bool const rational = U_issurr(record) != 0;
    // Five integers of at most 11 characters each, with separators and the line end, stay far
    // below this size.
    char line[160];
    std::snprintf(line, sizeof line, "%d %d %d %d %d\n", n, m, static_cast<int>(du), static_cast<int>(dv),
                  rational ? 1 : 0);
    QX_CHECK(QxPutText(output, "QxSpxSURFACE\n"));
    QX_CHECK(QxPutText(output, line));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            double c[4];
            A_extcpc(rows[i][j], &c[0], &c[1], &c[2], &c[3]);
            // The weight is written only for rational surfaces; the reader decides by the header
            // flag whether to expect a fourth number.
            int const count = rational ? 4 : 3;
            for (int k = 0; k < count; ++k) {
                if (k)
                    QX_CHECK(QxPutText(output, " "));
                QX_CHECK(QxPutDouble(output, "%18.16f", c[k]));
            }
            QX_CHECK(QxPutText(output, "\n"));
        }
    for (int i = 0; i <= ku; ++i) {
        QX_CHECK(QxPutDouble(output, "%18.16f", knotsU[i]));
        QX_CHECK(QxPutText(output, "\n"));
    }
    for (int i = 0; i <= kv; ++i) {
        QX_CHECK(QxPutDouble(output, "%18.16f", knotsV[i]));
        QX_CHECK(QxPutText(output, "\n"));
    }
    return 1000;
}

long Serialize(surface const* record, QxStdString const& fileName)
{
    QxLowLevelAsciiFileOutput output;
    if (output.Open(fileName, false) != 1000)
        return QX_FAIL(2004);
    QX_CHECK(Serialize(record, output));
    return 1000;
}

long QxSpxSURFACE::Serialize(QxLowLevelAsciiOutput& output) const
{
    // The leading :: is required, because the member of the same name hides the free function that
    // writes the record.
    QX_CHECK(::Serialize(record, output));
    return 1000;
}

static long my_ReadCount(QxLowLevelAsciiReader& reader, int& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(value));
    return 1000;
}

// The numbers are gathered before the record is sized, so a count larger
// than the text behind it fails at the end of the text instead of asking the
// workspace for storage the text cannot fill.
long QxSpxSURFACE::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    // The tag line is not read here; the text must already stand at the counts.
    int n = 0, m = 0, du = 0, dv = 0, rationalFlag = 0;
    QX_CHECK(my_ReadCount(reader, n));
    QX_CHECK(my_ReadCount(reader, m));
    QX_CHECK(my_ReadCount(reader, du));
    QX_CHECK(my_ReadCount(reader, dv));
    QX_CHECK(my_ReadCount(reader, rationalFlag));
    // The degrees must fit the short type the library takes, and the highest knot indices and the
    // number of control points must fit an int with one to spare. The sums and the product are
    // formed in long long, so that huge counts are rejected instead of overflowing before the
    // comparison.
    if (n < 0 || m < 0 || du < 0 || dv < 0 || du > 32767 || dv > 32767 ||
        static_cast<long long>(n) + du + 1 > 2147483646LL || static_cast<long long>(m) + dv + 1 > 2147483646LL ||
        (static_cast<long long>(n) + 1) * (static_cast<long long>(m) + 1) > 2147483646LL)
        return QX_FAIL(1001);
    bool const rational = rationalFlag == 1;
    // The highest knot index follows from the other two numbers and is therefore not stored in the
    // text: n = 1 and degree 1 give ku = 3, that is knots 0 to 3.
    int const ku = n + du + 1;
    int const kv = m + dv + 1;
    QxStdVector<cpoint> points;
    for (long long i = 0; i < (static_cast<long long>(n) + 1) * (m + 1); ++i) {
        // Points of a non-rational surface have no weight in the text, so w keeps this starting
        // value and goes to A_getcpt as it is.
        double x = 0.0, y = 0.0, z = 0.0, w = -DBL_MAX;
        QX_CHECK(my_ReadDouble(reader, x));
        QX_CHECK(my_ReadDouble(reader, y));
        QX_CHECK(my_ReadDouble(reader, z));
        if (rational)
            QX_CHECK(my_ReadDouble(reader, w));
        cpoint cp;
        A_getcpt(x, y, z, w, &cp);
        points.push_back(cp);
        QX_CHECK(QxFOIsOkay(points));
    }
    QxStdVector<double> knots;
    // Both knot vectors go into one list, ku + 1 values for u followed by kv + 1 for v. For ku =
    // kv = 3 that makes 8 numbers, of which the first 4 are the u knots.
    for (long long i = 0; i < static_cast<long long>(ku) + 1 + kv + 1; ++i) {
        double k = 0.0;
        QX_CHECK(my_ReadDouble(reader, k));
        knots.push_back(k);
        QX_CHECK(QxFOIsOkay(knots));
    }
    // The record is made in the object's own workspace, not in the stack passed to this method,
    // because it has to live as long as the object.
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(U_surchk(made, n, m, static_cast<short>(du), static_cast<short>(dv), ku, kv, "QxSpxSURFACE::UnSerialize",
                    workspace));
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surpwu(made, &rows, &knotsU, &knotsV);
    // The loops below must run in the same order as those in Serialize, since the flat list
    // carries no indices.
    std::uint32_t index = 0;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j)
            rows[i][j] = points[index++];
    index = 0;
    for (int i = 0; i <= ku; ++i)
        knotsU[i] = knots[index++];
    for (int i = 0; i <= kv; ++i)
        knotsV[i] = knots[index++];
    // A record the library cannot use would fail later, far from the text.
    QX_SPX(E_surinp(made, "QxSpxSURFACE::UnSerialize"));
    // The member changes only after every check has passed, so a failed read leaves the object
    // with the record it had before.
    record = made;
    // The text holds the surface its range describes and nothing more.
    wholeRecord = nullptr;
    return 1000;
}

int QxSpxSURFACE::GetMinorType() const { return 0; }

long QxSpxSURFACE::GetTypeString(QxStdString& text) const
{
    text = "NURBS surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxSURFACE::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    U_surpar(record, &u0, &u1, &v0, &v1);
    return 1000;
}

bool QxSpxSURFACE::CanEvaluate() const { return true; }
bool QxSpxSURFACE::CanEvaluateDeriv() const { return true; }
bool QxSpxSURFACE::CanDropPoint() const { return true; }
bool QxSpxSURFACE::NurbsParameterizationCorrect() const { return true; }

// Parameters a hair outside the range are taken onto it; the side codes pick
// the knot span from the nearer end.
long QxSpxSURFACE::SideCodes(double& u, double& v, short& sideU, short& sideV) const
{
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    QX_CHECK(GetParameterRange(u0, u1, v0, v1));
    // With a range from 0 to 1, u = -0.0005 becomes 0, while u = -0.002 is passed on unchanged for
    // the library to judge.
    if (u > u0 - 0.001 && u < u0)
        u = u0;
    if (u > u1 && u < u1 + 0.001)
        u = u1;
    if (v > v0 - 0.001 && v < v0)
        v = v0;
    if (v > v1 && v < v1 + 0.001)
        v = v1;
    // Code 1 stands for the lower half of the range and 2 for the upper half, with the exact
    // middle counted as upper. For 0 to 1, u = 0.25 gives 1 and u = 0.5 gives 2.
    sideU = (u0 + u1) / 2.0 > u ? 1 : 2;
    sideV = v < (v0 + v1) / 2.0 ? 1 : 2;
    return 1000;
}

long QxSpxSURFACE::Evaluate(double u, double v, point& result) const
{
    // u and v are this method's own copies, so moving them onto the range does not show in the
    // caller.
    short sideU = 1, sideV = 1;
    QX_CHECK(SideCodes(u, v, sideU, sideV));
    QX_SPX(N_surevn(record, u, v, sideU, sideV, &result));
    return 1000;
}

long QxSpxSURFACE::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    short sideU = 1, sideV = 1;
    QX_CHECK(SideCodes(u, v, sideU, sideV));
    // The derivative table lives in this local stack, so the three results are copied out before
    // the method returns.
    QxSpxStack local;
    point** table = S_getp2d(1, 1, local());
    if (!table)
        return QX_FAIL(1002);
    QX_SPX(N_surder(record, u, v, sideU, sideV, 0, 1, 1, table));
    // The first index is the order of the derivative in u and the second the order in v, so [1][1]
    // is the mixed one.
    du = table[1][0];
    dv = table[0][1];
    duv = table[1][1];
    return 1000;
}

long QxSpxSURFACE::DropPoint(point const& p, double& u, double& v) const
{
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    QX_CHECK(GetParameterRange(u0, u1, v0, v1));
    point foot;
    double fu = 0.0, fv = 0.0;
    // The search is handed the middle of the range in both directions. The results land in locals
    // first, so u and v keep their values when it fails.
    QX_SPX(N_gprsin(record, p, (u0 + u1) / 2.0, (v0 + v1) / 2.0, 0.001, 0.001, &fu, &fv, &foot));
    u = fu;
    v = fv;
    return 1000;
}

// Copies the records themselves, so changing one surface leaves the other alone. Both still live
// in the same workspace, which must therefore outlast the copy too.
long QxSpxSURFACE::MakeCopy(QxSpxSurface*& copy) const
{
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(U_surcop(record, made, workspace));
    surface* whole = nullptr;
    if (wholeRecord) {
        QX_CHECK(MakeRawSurface(workspace, whole));
        QX_SPX(U_surcop(wholeRecord, whole, workspace));
    }
    QxSpxSURFACE* object = new QxSpxSURFACE(made, workspace);
    if (!object)
        return QX_FAIL(1002);
    object->SetWholeSurface(whole);
    copy = object;
    QX_CHECK(object->MimicAttributes(this));
    return 1000;
}

// The tolerance is unused, since the surface already is NURBS. The caller gets a separate record
// in its own workspace, which lets the window version above cut it down without harming this
// surface.
long QxSpxSURFACE::MakeNurbs(stacks* target, double, surface*& result) const
{
    QX_CHECK(MakeRawSurface(target, result));
    QX_SPX(U_surcop(record, result, target));
    return 1000;
}

// Evaluate forgives parameters less than 0.001 outside the range but does not extend the surface
// beyond that.
long QxSpxSURFACE::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    forU = true;
    forV = true;
    return 1000;
}

// ===========================================================================
// Plane
// ===========================================================================

QxSpxPlane::QxSpxPlane() : uStart(0.0), uEnd(0.0), vStart(0.0), vEnd(0.0), parameterScale(1.0) {}
QxSpxPlane::~QxSpxPlane() {}

// The other SetPlane versions end up here. The values are stored unchecked; equal u ends mark the
// plane as unbounded, and the scale must not be zero, because ProjectToPlane divides by it.
long QxSpxPlane::SetPlane(QxCoordinateSystem const& given, double u0, double u1, double v0, double v1,
                          double scale)
{
    system = given;
    uStart = u0;
    uEnd = u1;
    vStart = v0;
    vEnd = v1;
    parameterScale = scale;
    return 1000;
}

long QxSpxPlane::SetPlane(QxCoordinateSystem const& given)
{
    // Four zeros make the u ends equal, which IsInfinite takes as unbounded.
    QX_CHECK(SetPlane(given, 0.0, 0.0, 0.0, 0.0, 1.0));
    return 1000;
}

long QxSpxPlane::SetPlane(point const& origin, point const& normal)
{
    // The caller gives no direction within the plane, so where u and v point is up to the helper.
    // Callers who care must use a version that takes the x direction.
    point x, y;
    QX_CHECK(surfacemodule::FindTwoPerpendicularVectors(normal, x, y));
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, x, y, normal));
    QX_CHECK(SetPlane(made));
    return 1000;
}

// Takes the plane a x + b y + c z = d. The origin becomes the point where the plane meets the
// first axis whose coefficient is larger than 1e-10 in size; 0, 0, 2, 6 gives the origin (0, 0,
// 3). If all three coefficients are that small there is no direction to use and the call fails.
long QxSpxPlane::SetPlane(double a, double b, double c, double d)
{
    point origin;
    if (std::fabs(a) > 1e-10)
        origin = my_Point(d / a, 0.0, 0.0);
    else if (std::fabs(b) > 1e-10)
        origin = my_Point(0.0, d / b, 0.0);
    else if (std::fabs(c) > 1e-10)
        origin = my_Point(0.0, 0.0, d / c);
    else
        return QX_FAIL(1001);
    // Dividing by d makes the normal point from the coordinate origin towards the plane, whichever
    // sign the equation was written with: 0, 0, 2, 6 and 0, 0, -2, -6 both give (0, 0, 1/3). For d
    // near zero the division is impossible and the coefficients serve as they are.
    point const normal = std::fabs(d) < 1e-10 ? my_Point(a, b, c) : my_Point(a / d, b / d, c / d);
    QX_CHECK(SetPlane(origin, normal));
    return 1000;
}

long QxSpxPlane::SetPlane(point const& origin, point const& xDirection, point const& yDirection, double u0,
                          double u1, double v0, double v1)
{
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, xDirection, yDirection));
    QX_CHECK(SetPlane(made, u0, u1, v0, v1, 1.0));
    return 1000;
}

long QxSpxPlane::SetPlane(point const& origin, point const& xDirection, point const& yDirection)
{
    QX_CHECK(SetPlane(origin, xDirection, yDirection, 0.0, 0.0, 0.0, 0.0));
    return 1000;
}

long QxSpxPlane::SetPlaneFromPoints(point const& p0, point const& p1, point const& p2)
{
    // x runs from p0 to p1, and the two cross products turn the direction to p2 into a y
    // perpendicular to x on the side of p2. For (0, 0, 0), (2, 0, 0) and (1, 1, 0), n is (0, 0, 2)
    // and y is (0, 4, 0). Points on one line give zero vectors for n and y.
    point const x = my_Point(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
    point const w = my_Point(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
    point n, y;
    G_veccro(x, w, &n);
    G_veccro(n, x, &y);
    return SetPlane(p0, x, y);
}

void QxSpxPlane::ProjectToPlane(point const& p, point& result) const { system.ProjectToXYPlane(p, result); }

// The inverse of Evaluate: lengths in the plane are divided by the scale, so with scale 2 a point
// 6 units along x has u = 3. The result is not limited to the stored range.
long QxSpxPlane::ProjectToPlane(point const& p, double& u, double& v) const
{
    double x = 0.0, y = 0.0;
    QX_CHECK(system.ProjectToXYPlane(p, x, y));
    u = x / parameterScale;
    v = y / parameterScale;
    return 1000;
}

// Measures to the unbounded plane, whatever range is set, and carries no sign for the side.
double QxSpxPlane::DistanceToPlane(point const& p) const
{
    point projected;
    ProjectToPlane(p, projected);
    return Distance(p, projected);
}

long QxSpxPlane::Transform(rmatrix const* matrix)
{
    // Work on a copy so that a failure leaves the plane as it was.
    QxCoordinateSystem moved = system;
    double xScale = 1.0, yScale = 1.0, zScale = 1.0;
    QX_CHECK(moved.Transform(matrix, xScale, yScale, zScale));
    system = moved;
    // The range is left alone and the scale takes up the change in size. After a uniform
    // enlargement by 3, a scale of 1 becomes 3, and u = 2 names the same point of the moved plane,
    // now 6 units from its origin.
    parameterScale *= xScale;
    return 1000;
}

long QxSpxPlane::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxPlane\n"));
    QX_CHECK(::Serialize(system, output));
    // UnSerialize reads these five values back by position, so a change in order has to be made in
    // both methods.
    double const values[5] = {uStart, uEnd, vStart, vEnd, parameterScale};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 5));
    return 1000;
}

long QxSpxPlane::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    // Everything is read into locals, and the plane is set only once the text has proved complete.
    QxCoordinateSystem read;
    QX_CHECK(::UnSerialize(reader, read));
    double values[5];
    for (double& value : values)
        QX_CHECK(my_ReadDouble(reader, value));
    QX_CHECK(SetPlane(read, values[0], values[1], values[2], values[3], values[4]));
    return 1000;
}

int QxSpxPlane::GetMinorType() const { return 1; }

long QxSpxPlane::GetTypeString(QxStdString& text) const
{
    text = "plane";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// An unbounded plane reports its equal ends without failing, so callers that need a real range
// should ask IsInfinite first.
long QxSpxPlane::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = uStart;
    u1 = uEnd;
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxPlane::CanEvaluate() const { return true; }

long QxSpxPlane::Evaluate(double u, double v, point& result) const
{
    system.LocalToGlobal(parameterScale * u, parameterScale * v, 0.0, result);
    return 1000;
}

bool QxSpxPlane::CanEvaluateDeriv() const { return true; }

long QxSpxPlane::EvaluateDeriv(double, double, point& du, point& dv, point& duv) const
{
    system.LocalVectorToGlobal(parameterScale, 0.0, 0.0, du);
    system.LocalVectorToGlobal(0.0, parameterScale, 0.0, dv);
    // The position is linear in u and in v with no mixed term, so the first derivatives are
    // constant and the mixed one is zero.
    duv = my_Point(0.0, 0.0, 0.0);
    return 1000;
}

bool QxSpxPlane::CanDropPoint() const { return true; }

long QxSpxPlane::DropPoint(point const& p, double& u, double& v) const
{
    QX_CHECK(ProjectToPlane(p, u, v));
    return 1000;
}

// With both answers false, the window version of MakeNurbs in the base class would refuse a plane;
// the plane overrides that version and never asks these.
bool QxSpxPlane::NurbsParameterizationCorrect() const { return false; }
bool QxSpxPlane::CanCorrectForNurbsParameterization() const { return false; }
// Only the u ends are compared, and exactly. BoundInfinite widens ranges that are nearly empty, so
// a plane it has bounded no longer counts as infinite.
bool QxSpxPlane::IsInfinite() const { return uStart == uEnd; }

// Projects the eight corners of the box and takes the extremes of their parameters. Projection is
// linear, so the corners give the extremes for the whole box and the range covers every point of
// the plane inside it. A range set earlier is replaced.
long QxSpxPlane::BoundInfinite(minmaxbox const* box)
{
    double low[3], high[3];
    G_boxbre(box, &low[0], &low[1], &low[2], &high[0], &high[1], &high[2]);
    double uMin = 1e50, vMin = 1e50, uMax = -1e50, vMax = -1e50;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                point const corner = my_Point(i ? high[0] : low[0], j ? high[1] : low[1], k ? high[2] : low[2]);
                double u = 0.0, v = 0.0;
                QX_CHECK(ProjectToPlane(corner, u, v));
                uMin = std::min(uMin, u);
                uMax = std::max(uMax, u);
                vMin = std::min(vMin, v);
                vMax = std::max(vMax, v);
            }
    QX_CHECK(BoundInfinite(uMin, uMax, vMin, vMax));
    return 1000;
}

long QxSpxPlane::BoundInfinite(double u0, double u1, double v0, double v1)
{
    // A range narrower than 1e-10 is widened by 0.1 at both ends, for example 5 to 5 becomes 4.9
    // to 5.1, because equal u ends would mean unbounded again. Ends in reversed order are stored
    // as given and are refused later by MakeNurbs.
    if (std::fabs(u1 - u0) < 1e-10) {
        u0 -= 0.1;
        u1 += 0.1;
    }
    if (std::fabs(v1 - v0) < 1e-10) {
        v0 -= 0.1;
        v1 += 0.1;
    }
    uStart = u0;
    uEnd = u1;
    vStart = v0;
    vEnd = v1;
    return 1000;
}

long QxSpxPlane::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxPlane* made = new QxSpxPlane;
    if (!made)
        return QX_FAIL(1002);
    long status = made->SetPlane(system, uStart, uEnd, vStart, vEnd, parameterScale);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    // The caller receives the pointer before the attributes are copied, so it holds the new plane
    // even if that last step reports a failure.
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

long QxSpxPlane::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (IsInfinite())
        return QX_FAIL(2326);
    QX_CHECK(qx_assert2(uStart < uEnd, "QxSpxSurface", __LINE__, 1005));
    QX_CHECK(qx_assert2(vStart < vEnd, "QxSpxSurface", __LINE__, 1005));
    // The class name in front keeps the call to this class's own window version, with the stored
    // range as the window.
    QX_CHECK(QxSpxPlane::MakeNurbs(workspace, tolerance, uStart, uEnd, vStart, vEnd, result));
    return 1000;
}

// The plane's parameters are linear, so any window (also of an unbounded
// plane) is the bilinear patch over its corners; a trimmed plane needs it.
long QxSpxPlane::MakeNurbs(stacks* workspace, double tolerance, double windowU0, double windowU1,
                           double windowV0, double windowV1, surface*& result) const
{
    // Infinite and undefined ends are refused along with empty windows, since the knots below need
    // two different finite values in each direction.
    if (!std::isfinite(windowU0) || !std::isfinite(windowU1) || !std::isfinite(windowV0) ||
        !std::isfinite(windowV1) || windowU0 == windowU1 || windowV0 == windowV1)
        return QX_FAIL(1001);
    // These locals hide the members of the same name on purpose of the window: the lines below use
    // the window given, sorted, and not the stored range.
    double const uStart = std::min(windowU0, windowU1);
    double const uEnd = std::max(windowU0, windowU1);
    double const vStart = std::min(windowV0, windowV1);
    double const vEnd = std::max(windowV0, windowV1);
    QX_CHECK(MakeRawSurface(workspace, result));
    // Highest index 1 and degree 1 in both directions mean 2 by 2 control points and, by 1 + 1 +
    // 1, a highest knot index of 3.
    QX_SPX(U_surchk(result, 1, 1, 1, 1, 3, 3, "QxSpxPlane::MakeNurbs", workspace));
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(result, &n, &m, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    // Doubled end knots make the patch pass through its corners, and taking the window ends as
    // knots keeps the plane's own parameters. A u window from 0 to 10 gives the knots 0, 0, 10,
    // 10.
    knotsU[0] = knotsU[1] = uStart;
    knotsU[2] = knotsU[3] = uEnd;
    knotsV[0] = knotsV[1] = vStart;
    knotsV[2] = knotsV[3] = vEnd;
    double const us[2] = {uStart, uEnd};
    double const vs[2] = {vStart, vEnd};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            point corner;
            QX_CHECK(Evaluate(us[i], vs[j], corner));
            A_poicpt(corner, &rows[i][j]);
        }
    // A tolerance of 0 must still accept the exact patch: rounding leaves the
    // corners a hair off the plane.
    double const allowed = std::max(tolerance, 1e-12);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            point check;
            // The side codes follow the corner, 1 at the start and 2 at the end of a direction, as
            // SideCodes would choose them.
            QX_SPX(N_surevn(result, us[i], vs[j], static_cast<short>(i + 1), static_cast<short>(j + 1), &check));
            if (qx_assert2(DistanceToPlane(check) <= allowed, "QxSpxSurface", __LINE__, 1005) != 1000)
                return QX_FAIL(2329);
        }
    return 1000;
}

int QxSpxPlane::CanFindDistanceToSurface() const { return 2; }

// The distance is exact and has no sign, but it ignores the range, so a point beside a bounded
// plane and level with it gets 0.
long QxSpxPlane::FindDistanceToSurface(point p, double& distance) const
{
    distance = DistanceToPlane(p);
    return 1000;
}

// ===========================================================================
// Reading: the surface tags
// ===========================================================================

static long my_MakeSurfaceOfTag(QxStdString const& tag, stacks* workspace, QxSpxObject*& object)
{
    // Cleared first, so that an unknown tag returns 1001 with no object. The names compared here
    // must match the tags that the Serialize methods write.
    object = nullptr;
    if (tag == "QxSpxSURFACE")
        object = new QxSpxSURFACE(nullptr, workspace);
    else if (tag == "QxSpxPlane")
        object = new QxSpxPlane;
    else if (tag == "QxSpxInvertedSurface")
        object = new QxSpxInvertedSurface;
    else if (tag == "QxSpxSwappedSurface")
        object = new QxSpxSwappedSurface;
    else if (tag == "QxSpxReparameterizedSurface")
        object = new QxSpxReparameterizedSurface;
    else if (tag == "QxSpxIgnoreParameterizationSurface")
        object = new QxSpxIgnoreParameterizationSurface;
    else if (tag == "QxSpxRectangularTrimmedSurface")
        object = new QxSpxRectangularTrimmedSurface;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Constructing this static object registers the function above during static initialization, so no
// explicit call is needed to make the tags known.
static QxSpxTagRegistration<&my_MakeSurfaceOfTag> s_surfaceTags;
