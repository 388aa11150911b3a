#ifndef GKBSPLINESURFACEINTERNAL_H
#define GKBSPLINESURFACEINTERNAL_H

// Helpers between the B-spline surface's evaluator and the algorithms that
// call it many times on the same surfaces. Nothing here is part of the
// kernel's interface.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurveInternal.h"
#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "my_nurbs_srf_edge.h"

#include <optional>

class GkSurface;
class GkBSplineSurface;
class GkContext;
class GkExtent2d;
struct curve;

// The checks and the cut of GkBSplineSurface::CreateIsoParametricCurve (the
// value snapped onto the range within 1e-6, the failures reported as it
// reports them), into record: a null record is allocated for the direction
// (and left to the caller, filled or not); a given one must have been
// allocated for the same surface and direction. shapeChecked: the surface
// record has been cut from before (a cut that succeeded checked its shape
// and knots) and has not changed since, so they are not checked again.
long gkbsurf_CutIsoRecord(const GkBSplineSurface& surface, const GkContext& context, long direction, double value,
                          const GkExtent2d* domain, curve*& record, bool shapeChecked = false);

// InsertOneKnot(knots[i], counts[i], direction) for each i in turn, in one
// pass over the net: the same knots and poles to the bit. 1000 when done;
// otherwise (one of those calls would refuse, or the merging of near knots
// would move one) the surface is left as it was and nothing is reported, for
// the caller to make the calls themselves.
long gkbsurf_InsertKnotsInTurn(GkBSplineSurface& surface, GkSurfParamType direction, const GkTA<double>& knots,
                               const GkTA<unsigned long>& counts);

// GetCanonical, the poles of the first and the last v column replaced by
// first[i] and last[i] (weight 1), SetCanonical with the same knots, form
// and knot type (weights given when the surface is rational): made on the
// surface's own net, the same record to the bit, and true; false, the
// surface left as it was, where that round trip would do more than write
// the net back.
bool gkbsurf_SetEndColumnsInPlace(GkBSplineSurface& surface, const GkTA<GkVector3d>& first,
                                  const GkTA<GkVector3d>& last);

// GetCanonical, the net and knots turned over, SetCanonical (what SwapUV
// does) written at once: true and the same record to the bit; false, the
// surface left as it was, where that round trip would do more than write
// the turned net back.
bool gkbsurf_SwapUVWritten(GkBSplineSurface& surface);

// GkBSplineSurface::CreateIsoParametricCurve, the surface's checks left out
// as gkbsurf_CutIsoRecord leaves them out for shapeChecked.
long gkbsurf_CreateIsoCurve(const GkBSplineSurface& surface, const GkContext& context, long direction, double value,
                            const GkExtent2d* domain, bool shapeChecked, GkBSplineCurve*& curve);

// The iso curves of the samples of one direction, one at a time. A surface
// of the B-spline family that cuts its iso curves from its own net (the
// plane and the sphere make theirs otherwise) has them cut, as its
// CreateIsoParametricCurve cuts them, into one record sized for the
// direction and read through a borrowing curve: a few thousand surfaces each
// ask for up to a dozen, and making, checking and freeing a curve object for
// each cost more than the cut. Any other surface makes each as it likes.
class GkIsoCurveSource {
public:
    GkIsoCurveSource(const GkSurface& surface, const GkContext& context, GkSurfParamType constant);
    ~GkIsoCurveSource();
    GkIsoCurveSource(const GkIsoCurveSource&) = delete;
    GkIsoCurveSource& operator=(const GkIsoCurveSource&) = delete;

    // The iso curve at value, valid until the next Make or Reset.
    long Make(double value, GkBSplineCurve*& curve);
    void Reset();
    // The knot continuities of the curve Make gave last, as its own
    // CalculateContinuities finds them (below6: as my_classify_knots).
    long Continuities(GkBSplineCurve& curve, GkContinuityType& overall, GkTA<GkContinuityType>& perKnot,
                      bool below6 = false);

private:
    long my_Cut(double value);

    const GkSurface& m_rSurface;
    const GkContext& m_rContext;
    GkSurfParamType const m_eConstant;
    const GkBSplineSurface* m_pNurb = nullptr;
    GkBSplineCurve* m_pMade = nullptr;
    curve* m_pRecord = nullptr;
    std::optional<GkBSplineCurve> m_oBorrowed;
    double m_aKnotsBuffer[64];
    GkTA<double> m_aKnots{64, m_aKnotsBuffer, 0};
    int m_bKnotsRead = 0;
    // The basis rows of the classification at m_aKnots, for the next cut.
    my_knot_bases m_oBases;
    // Set once a cut has passed the net's shape checks: the net is only read
    // between cuts, so they would pass again.
    bool m_bShapeChecked = false;
};

// The bits of one curve record (degree, knots, control points and weights),
// kept to tell whether a later record is the same to the bit: the arc test
// reads nothing else of a plain B-spline, so it answers such a record as it
// answered the kept one. The iso curves of a net closed in a direction meet
// its first row again at the last knot.
class GkCurveRecordBits {
public:
    // Keeps the record's bits; false (and nothing kept) for a record without
    // its parts or one too large to keep.
    bool Keep(const curve* record);
    bool Kept() const { return m_iKnots > 0; }
    bool Same(const curve* record) const;

private:
    // Room for the iso curves of the nets the recognisers meet most, kept
    // without an allocation.
    static constexpr int kDoubles = 192;
    int m_iDegree = 0;
    int m_iKnots = 0;
    int m_iPoints = 0;
    double m_aBits[kDoubles];
};

// GkBSplineSurface::CreateCanonical of the arguments followed by SwapUV of the
// made surface, without making the surface that is turned over: the same
// record, form and knot type come out, for one surface made instead of two.
long gkbsurf_CreateCanonicalSwapped(const GkContext& context, unsigned long uDegree, unsigned long vDegree,
                                    const GkTA<GkVector3d>& points, GkBSplineSurfaceForm form,
                                    const GkTA<unsigned long>& uMultiplicities,
                                    const GkTA<unsigned long>& vMultiplicities, const GkTA<double>& uKnots,
                                    const GkTA<double>& vKnots, GkKnotType knotType, const GkTA<double>* weights,
                                    const GkExtent2d* domain, GkBSplineSurface*& result);

// Whether the knots of one direction, expanded, come out of a record made of
// them over [lo, hi] as they went in (see gkbsurf_CreateCanonicalSwapped,
// which then makes its surface of the net turned over in one go).
bool gkbsurf_KnotsKept(const GkTA<double>& knots, const GkTA<unsigned long>& multiplicities, unsigned long degree,
                       double lo, double hi);

// The circle a full turn of a straight profile from the axis sweeps: the
// side GkBSplineSurface::CreateIsoParametricCurve(GK_SURF_PARAM_V, ...) cuts
// at the profile's end off the axis from the surface CreateSurfOfRevolution
// (keepProfileInU 0) makes of the same arguments, made without the surface.
// Taken only where that surface's net is settled here step for step: a
// profile of one span of degree 1, one end on the axis as the net makes it
// (its row one point repeated, whose side is a point) and the other off it,
// its arc's shape read from the turns, the record keeping its knots and both
// it and the circle weighted; false, and nothing made, otherwise. offEnd: 0
// for the profile's start, 1 for its end; corners: the Euclidean net points
// at the turn's start of the profile's two ends.
bool gkbsurf_RevolvedLineCircle(const GkContext& context, const GkBSplineCurve& profile, const GkVector3d& axisPoint,
                                const GkVector3d& axisDirection, double angle, GkBSplineCurve*& circle, int& offEnd,
                                GkVector3d corners[2]);

// The scale check of GkBSplineSurface::Evaluate takes the first derivatives at
// the centre of the natural domain whenever the derivatives at the point are
// of very different sizes: on an unbounded cylinder or cone that is every
// evaluation, and the second evaluation costs as much as the first. While a
// scope lives on a thread, the centre derivatives of the (at most two)
// surfaces it names are evaluated once and reused by that thread's later
// checks. The surfaces must stay unchanged and alive while it lives; an entry
// is taken again when the surface's record or its centre has changed.
// Scopes nest; a surface is looked up in every live scope, innermost first.
class GkCentreDerivativesScope {
public:
    GkCentreDerivativesScope(const GkSurface* first, const GkSurface* second);
    ~GkCentreDerivativesScope();
    GkCentreDerivativesScope(const GkCentreDerivativesScope&) = delete;
    GkCentreDerivativesScope& operator=(const GkCentreDerivativesScope&) = delete;

    struct Entry {
        const GkSurface* surface;
        const void* record; // the surface's record when the derivatives were taken
        GkVector2d centre;
        int known;
        GkVector3d derivatives[4];
    };
    // The entry of the surface in the live scopes of this thread, or null.
    static Entry* Find(const GkSurface* surface);

private:
    Entry m_aEntries[2];
    GkCentreDerivativesScope* m_pOuter;
};

// The rest of GkSurface::EvaluateNormal once its first evaluation (the point
// and first partials d at uv with the flags, d[3] cleared before) has
// answered status: the same normal, status and reports.
long gksurf_NormalFromFirstPartials(const GkSurface& surface, const GkVector2d& uv, int sideU, int sideV, long status,
                                    const GkVector3d* d, GkVector3d& normal);

// What GkBSplineSurface::Evaluate reads again at every place of a built net
// (the net, its natural domain and context), read once; and the first
// evaluation made from them as Evaluate makes it, without the virtual call.
struct GkBuiltNet {
    const GkBSplineSurface* spline = nullptr; // set once the net, domain and context are read
    const void* record = nullptr;
    GkExtent2d domain;
    const GkContext* context = nullptr;
    bool firstChecked = false; // the record routine's entry checks pass for every place

    // Takes the surface's net once its own evaluation has made it; left
    // unset where it has none or no context.
    void Take(const GkBSplineSurface& surface);
    // d at uv with first partials on both sides, d[3] cleared first.
    long FirstPartials(const GkVector2d& uv, GkVector3d d[4]) const;
    // FirstPartials, and where made, the point the surface's EvaluatePoint
    // answers at uv, read off the same sums (with EvaluatePoint's counts).
    long FirstPartialsAndPoint(const GkVector2d& uv, GkVector3d d[4], GkVector3d& point, bool& made) const;
};

// surface.Evaluate(its first corner, 1, 1, 0, 0, 1, d) with d[3] cleared
// first, for a plain net of degrees 1 and 1 and four knots each way, without
// weights, whose evaluation there needs no repair: true, d written and
// Evaluate's counts taken, where it is such a net; false otherwise, with d
// not to be read, nothing reported and nothing counted.
bool gkbsurf_FirstPartialsAtFirstCorner(const GkBSplineSurface& surface, GkVector3d d[4]);

// Whether the surface's normals come from its built net (GkSurfaceNormals),
// its Evaluate, EvaluatePoint and EvaluateNormal being GkBSplineSurface's
// and GkSurface's own.
bool gksurf_NormalsFromBuiltNet(const GkSurface& surface);

// surface->EvaluateNormal(uv, 1, 1, normal), one point after another of the
// same unchanged surface. Where the surface's Evaluate and EvaluateNormal are
// GkBSplineSurface's and GkSurface's own, the two virtual calls are left out
// and what Evaluate reads again at every point (its net, natural domain and
// context) is read once, after the first normal has come through the
// surface itself: a tessellation asks for a normal at every mesh point.
class GkSurfaceNormals {
public:
    explicit GkSurfaceNormals(const GkSurface* surface);
    GkSurfaceNormals(const GkSurfaceNormals&) = delete;
    GkSurfaceNormals& operator=(const GkSurfaceNormals&) = delete;
    long Normal(const GkVector2d& uv, GkVector3d& normal);
    // Normal(uv, normal) where net.FirstPartials(uv, d) answered status
    // already: net, taken from this surface, stands for the one the first
    // normal would take; a net that differs leaves the normal to Normal.
    long Normal(const GkVector2d& uv, GkVector3d& normal, const GkBuiltNet& net, long status, const GkVector3d* d);

private:
    const GkSurface* m_pSurface;
    int m_iAsked; // normals asked for so far, counted up to 1
    GkBuiltNet m_sNet;
    const GkBuiltNet* m_pSameNet; // a net found to be m_sNet's
};

// The rest of GkSurface::Evaluate1stDerivatives once its first evaluation (d
// at uv with the flags, d[3] cleared before) has answered status; and the
// rest of GkSurface::DropPointsToTangentPlane once its first partials have
// answered status: the same values, status and reports.
long gksurf_FirstPartialsFromEvaluation(const GkSurface& surface, const GkVector2d& uv, int sideU, int sideV,
                                        long status, const GkVector3d* d, GkVector3d& point, GkVector3d& su,
                                        GkVector3d& sv);
long gksurf_DropFromFirstPartials(const GkSurface& surface, const GkVector2d& uv, int sideU, int sideV,
                                  unsigned long count, const GkVector3d* points, GkVector2d* uvPoints, long status,
                                  const GkVector3d& p, const GkVector3d& su, const GkVector3d& sv);

// surface->DropPointsToTangentPlane(uv, 1, 1, count, points, uvPoints), one
// place after another of the same unchanged surface, as GkSurfaceNormals
// does for normals: for a surface that is a GkBSplineSurface itself, the
// first evaluation is made as Normal makes it, without the virtual calls
// and with what Evaluate reads again at every place read once.
// The first partials' kernel answer a GkSurfacePoints point was read off,
// kept for a drop at the same place (ready: kept, of record).
struct GkSurfaceKernelPartials {
    GkVector3d d[3];
    const void* record = nullptr;
    bool ready = false;
};

class GkSurfaceDrops {
public:
    explicit GkSurfaceDrops(const GkSurface* surface);
    GkSurfaceDrops(const GkSurfaceDrops&) = delete;
    GkSurfaceDrops& operator=(const GkSurfaceDrops&) = delete;
    long Drop(const GkVector2d& uv, unsigned long count, const GkVector3d* points, GkVector2d* uvPoints);
    // Drop(uv, ...) where kept holds the kernel's answer at uv from
    // GkSurfacePoints::Point(uv, point, *this, kept) (the same values, status
    // and counts, the kernel not run again); kept is used up.
    long Drop(const GkVector2d& uv, unsigned long count, const GkVector3d* points, GkVector2d* uvPoints,
              GkSurfaceKernelPartials& kept);
    const GkBuiltNet& Net() const { return m_sNet; }

private:
    const GkSurface* m_pSurface;
    int m_iAsked; // drops asked for so far, counted up to 1
    GkBuiltNet m_sNet;
};

// surface.EvaluatePoint(uv, point), one place after another of the same
// unchanged surface: for a GkBSplineSurface itself, its record and natural
// domain are read once, at the first point, which comes through the surface.
class GkSurfacePoints {
public:
    explicit GkSurfacePoints(const GkBSplineSurface& surface);
    GkSurfacePoints(const GkSurfacePoints&) = delete;
    GkSurfacePoints& operator=(const GkSurfacePoints&) = delete;
    long Point(const GkVector2d& uv, GkVector3d& point);
    // Point(uv, point), the drops' first partials at uv kept where the point
    // is read off their sums (kept.ready), for drops.Drop(uv, ..., kept).
    long Point(const GkVector2d& uv, GkVector3d& point, const GkSurfaceDrops& drops, GkSurfaceKernelPartials& kept);

private:
    const GkBSplineSurface& m_rSurface;
    const void* m_pRecord; // set once the record and its domain are read
    int m_iAsked;          // points asked for so far, counted up to 1
    GkExtent2d m_sDomain;
};

// A domain edge of a B-spline surface for GkSurfaceEdgePoints: the fixed
// direction (0 u, 1 v) and value, and what the record's point evaluation
// reads the same at every point of it (record: the record it was prepared
// on, null before the first point); running, when given, the running
// parameter's basis shared with the other edges of the direction; domain,
// the natural domain of the record domainRecord (null while none is kept).
struct GkBSplineSurfaceEdge {
    int direction;
    double value;
    const void* record;
    my_surface_running* running;
    my_surface_edge edge;
    const void* domainRecord = nullptr;
    GkExtent2d domain;
};

// GkBSplineSurface::InterpolatePoints(context, grid, nu, nv, degreeU,
// degreeV, nullptr, &uParameters, &vParameters, type, result) with grid[i *
// nv + j] given instead at rows[j * N_FITSIT_ROWS_STRIDE(nu - 1) + 3 * i]
// (x, y, z; zeros after each row's last point): the same answers, reports
// aside, and surface to the bit, for grids of at most 2^31 bytes of points
// (larger ones are refused with 1007). The rows are left overwritten.
// fitNet, when given, receives whether the surface made keeps as its own
// record the one the fit wrote, every point of its net with the weight of
// a non-rational point (GK_NO_WEIGHT_SENTINEL). pointsFinite: the caller
// has found every entry of the rows, the zeros included, finite, and the
// fit need not read them for that.
long gkbsurf_InterpolateGridRows(const GkContext& context, double* rows, unsigned long nu, unsigned long nv,
                                 unsigned long degreeU, unsigned long degreeV, const GkTA<double>& uParameters,
                                 const GkTA<double>& vParameters, GkBSplineSurface*& result,
                                 bool* fitNet = nullptr, bool pointsFinite = false);

// GkBSplineSurface::EvaluatePoint(uv, point) (the polls, counts, answers and
// reports the same) for a point of the edge, over the edge.
long gkbsurf_EvaluateEdgePoint(const GkBSplineSurface& surface, GkBSplineSurfaceEdge& edge, const GkVector2d& uv,
                               GkVector3d& point);

// The points of a surface's iso curve at a domain edge, each as
// GkIsoCurve(surface, fixed, value, side).EvaluatePoint gives it, answers and
// reports alike. A plain B-spline surface has the basis of the fixed
// parameter and the row sums it takes made once for the edge rather than at
// every point; any other surface evaluates its points as the iso curve does.
// Edges of one fixed direction evaluated at the same running parameters
// (the two opposite edges) may share running: the running parameter's basis
// is then made once for both.
class GkSurfaceEdgePoints {
public:
    GkSurfaceEdgePoints(const GkSurface& surface, GkSurfParamType fixed, double value,
                        my_surface_running* running = nullptr);
    GkSurfaceEdgePoints(const GkSurfaceEdgePoints&) = delete;
    GkSurfaceEdgePoints& operator=(const GkSurfaceEdgePoints&) = delete;
    long EvaluatePoint(double t, GkVector3d& point);

private:
    const GkSurface& m_surface;
    const GkBSplineSurface* m_pSpline; // the surface when a plain B-spline surface
    GkSurfParamType m_eFixed;
    double m_dValue;
    GkBSplineSurfaceEdge m_edge;
};

// A primitive's builder knows what the recogniser of its swept net would find
// out sample by sample. While the outer scope lives, the one rotational sweep
// of the call turns its one curved profile a full turn: for a sphere, a half
// circle from the axis back to it with its centre on the axis; for a torus, a
// whole circle wholly off the axis in a plane through it. Either is of a size
// well above the rounding of its coordinates and, for the torus, well off the
// axis. The sweep names the net it made of that profile, for the time the net
// is recognised, with a Net scope. The iso curves of a sphere's net are
// meridians (half circles about the one centre) in one direction and
// parallels (circles about the axis) in the other: once the first two arcs of
// a direction have told which of the two it holds, the rest are arcs of the
// same kind, far within the recogniser's tolerances. The iso curves of a
// torus's net along its profile are parallels, whole circles about the axis
// that all start on the profile's plane: every one of them passes the
// recogniser's tests against the first.
class GkRevolvedArcScope {
public:
    enum Kind { kHalfCircle = 1, kCircleOffAxis = 2 };
    explicit GkRevolvedArcScope(Kind kind);
    ~GkRevolvedArcScope();
    GkRevolvedArcScope(const GkRevolvedArcScope&) = delete;
    GkRevolvedArcScope& operator=(const GkRevolvedArcScope&) = delete;
    static int Live(Kind kind);
    // Whether the record is that of the net the live sweep has named.
    static int Covers(const void* record, Kind kind);

    class Net {
    public:
        explicit Net(const void* record);
        ~Net();
        Net(const Net&) = delete;
        Net& operator=(const Net&) = delete;

    private:
        const void* m_pOuter;
    };

private:
    int m_iOuterKind;
    const void* m_pOuterNet;
};

// While one lives, the net of the record it names (on this thread) is one
// its maker knows flat: a bilinear square whose corners are a centre plus
// and minus two sides at right angles, each side far longer than the
// rounding of the corners' coordinates. The plane recogniser reads such a
// net's frame at its first corner only; its other tests would pass it by
// many orders.
class GkFlatNetScope {
public:
    explicit GkFlatNetScope(const void* record);
    ~GkFlatNetScope();
    GkFlatNetScope(const GkFlatNetScope&) = delete;
    GkFlatNetScope& operator=(const GkFlatNetScope&) = delete;
    static int Covers(const void* record);

private:
    const void* m_pOuter;
};

// Whether a plain bilinear square's own corners make it a net of that kind,
// with the margins the recogniser's skipped tests need (see GkPlane.cpp).
int gkbsurf_KnownFlatSquare(GkBSplineSurface const* net);

#endif
