// The fillet solver base: its data, the base answers of the equation-system
// slots, the offset bookkeeping, the point solves on a plane, between two
// rails and between a rail and an edgeuse, and the completion and stepping
// of single spine points. Also the curve-based solver's base curve.

#include "GkFilletSolver.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtentNd.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletFeetInternal.h"
#include "GkFilletStandardSolver.h"
#include "GkFilletStepInternal.h"
#include "GkIsoCurve.h"
#include "GkLoopuse.h"
#include "GkMatrix.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkgu_tsect.h"
#include "gkos_errorInternal.h"
#include "gkos_math.h"
#include "GkFilletGeomInternal.h"
#include "GkSurfaceEnums.h"

#include <cstring>

namespace {

// Defined ahead of the include below, which itself stands inside the unnamed namespace so that
// what it declares stays local to this source.
#define GK_FILLET_SOURCE "GkFilletSolver"
#include "GkFilletSolverInternal.h"

// The kind test makes the downcast valid. Null comes back for a null surface and for one that is
// not an offset surface, and the offset bookkeeping below takes that as a side with no distance to
// set.
GkOffsetSurface* my_offset(GkSurface* surface)
{
    if (surface && surface->IsKindOf(15400))
        return static_cast<GkOffsetSurface*>(surface);
    return nullptr;
}

// The extension an offset surface evaluates on beyond its base, if any.
const GkSurface* my_extension_of(const GkSurface* surface)
{
    if (surface && surface->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(surface)->GetExtendedBaseSurface();
    return nullptr;
}

// Takes off one offset layer. A surface that is not an offset is its own base, and null stays
// null, so results can be compared by address to tell whether two sides share a parameter space.
const GkSurface* my_base_of(const GkSurface* surface)
{
    if (surface && surface->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(surface)->GetBaseSurface();
    return surface;
}

// Climbs from edgeuse to loopuse to faceuse to face and gives null as soon as one link is missing,
// so callers need only one test.
GkFace* my_face_of(GkEdgeuse* edgeuse)
{
    if (!edgeuse)
        return nullptr;
    GkLoopuse* loopuse = edgeuse->GetLoopuse();
    GkFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse ? faceuse->GetFace() : nullptr;
}

// The Newton settings every point solve of the fillet solvers shares.
void my_setup_solver(GkLocalSolveNd& solver)
{
    solver.SetDesiredAccuracy(1e-24);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
    solver.SetMaximumItterations(30);
}

// Kept out of line so that the short path in my_zero_rows stays small where it is inlined.
// Residuals and matrix rows are bounded by their own counts, and rows before first keep their
// contents.
__attribute__((noinline)) void my_zero_rows_general(unsigned long first, GkTA<double>& residuals,
                                                    GkMatrix* jacobian)
{
    unsigned long const n = residuals.GetSize();
    double* const res = residuals.GetDataArray();
    for (unsigned long r = first; r < n; ++r)
        res[r] = 0.0;
    if (jacobian) {
        unsigned long const rows = jacobian->GetNumRows();
        unsigned long const columns = jacobian->GetNumColumns();
        for (unsigned long r = first; r < rows; ++r) {
            double* const J = (*jacobian)[r];
            for (unsigned long c = 0; c < columns; ++c)
                J[c] = 0.0;
        }
    }
}

// Clears the residuals along with the matrix, so an equation object that has already written
// residuals must write them again afterwards. Without a matrix the general path clears the
// residuals alone.
inline void my_zero_rows(unsigned long first, GkTA<double>& residuals, GkMatrix* jacobian)
{
    if (jacobian && first == 0 && residuals.GetSize() == 5 && jacobian->GetNumRows() == 5 &&
        jacobian->GetNumColumns() == 5) {
        // The rolling ball's five unknowns, cleared before every load: the
        // same zeros with every length known, the row table read once, in
        // the caller.
        double* const res = residuals.GetDataArray();
        res[0] = res[1] = res[2] = res[3] = res[4] = 0.0;
        double* const J[5] = {(*jacobian)[0], (*jacobian)[1], (*jacobian)[2], (*jacobian)[3], (*jacobian)[4]};
        for (int r = 0; r < 5; ++r)
            J[r][0] = J[r][1] = J[r][2] = J[r][3] = J[r][4] = 0.0;
        return;
    }
    my_zero_rows_general(first, residuals, jacobian);
}

// The base surface's natural domain, widened for tracing.
GkExtent2d my_extended_domain(const GkFilletSolver& solver, const GkSurface* offset)
{
    // The widening is asked of the base, not of the offset surface: SetupOffsetExtension can then
    // reuse a domain it kept for a B-spline base, which it does not do for an offset surface.
    const GkSurface* base = my_base_of(offset);
    GkExtent2d domain = base->GetNaturalUVDomain();
    GkFilletSolver::SetupOffsetExtension(base, domain, solver.GetSurfaceExtensionFactor());
    return domain;
}

// The feet of the last load of a solve that has just found its answer, with
// the offset distances and extensions that load evaluated them on. The spine
// point's surface values are taken at that answer straight after, with the
// offsets set from the same law parameter: where the surface, the parameters,
// the distance and the extension are all the same to the bit, the kept feet
// are the very evaluation, and are read back instead of made again.
struct MySolvedFeet {
    // Raised by my_hold_solved_feet after a successful solve and lowered by the next solve or by
    // the first ComputeSurfaceValues, so the feet serve one spine point at most.
    int held = 0;
    gkfillet_feet::Feet feet;
    double distance[2] = {0.0, 0.0};
    const GkSurface* grown[2] = {nullptr, nullptr};
};

// One record per thread, so solves running on different threads cannot hand each other their feet.
MySolvedFeet& my_solved_feet()
{
    static thread_local MySolvedFeet feet;
    return feet;
}

// PointOnPlaneSolve and StepSolve call this on entry. A solve that fails or returns early
// therefore leaves no feet of an earlier point behind. Lowering the flag is enough, since the
// other members are not used without it.
void my_forget_solved_feet()
{
    my_solved_feet().held = 0;
}

// Right after a solve: its last load's feet, kept only when that load kept
// both (it evaluated both sides and they are two surfaces) and both sides are
// offset surfaces, whose distances the load set last.
void my_hold_solved_feet(GkSurface* const* surfaces)
{
    MySolvedFeet& f = my_solved_feet();
    f.held = 0;
    gkfillet_feet::Feet const& last = gkfillet_feet::Last();
    if (last.surface[0] != surfaces[0] || last.surface[1] != surfaces[1])
        return;
    GkOffsetSurface* const offsets[2] = {my_offset(surfaces[0]), my_offset(surfaces[1])};
    if (!offsets[0] || !offsets[1] || offsets[0] == offsets[1])
        return;
    // Distance and extension are copied along with the feet because both can change on the surface
    // later, and my_solved_side has to notice when they did.
    f.feet = last;
    for (int i = 0; i < 2; ++i) {
        f.distance[i] = offsets[i]->GetOffsetDistance();
        f.grown[i] = offsets[i]->GetExtendedBaseSurface();
    }
    f.held = 1;
}

// Side i's first derivatives at uv: the held feet when they were evaluated on
// exactly what surface would evaluate on now, otherwise evaluated.
long my_solved_side(const MySolvedFeet& held, int isHeld, int i, GkSurface& surface, const GkVector2d& uv,
                    GkVector3d& P, GkVector3d& Su, GkVector3d& Sv)
{
    if (isHeld && held.feet.surface[i] == &surface) {
        GkOffsetSurface* const offset = my_offset(&surface);
        double const at[2] = {uv.x, uv.y};
        double const distance = offset ? offset->GetOffsetDistance() : 0.0;
        // The comparison is by bytes, which is stricter than ==: 0.0 and -0.0 count as different.
        // A mismatch costs one more evaluation and never a wrong foot, so the test can afford to
        // be narrow.
        if (offset && std::memcmp(held.feet.uv[i], at, sizeof at) == 0 &&
            std::memcmp(&held.distance[i], &distance, sizeof distance) == 0 &&
            held.grown[i] == offset->GetExtendedBaseSurface()) {
            P = gkfillet_feet::my_get(held.feet.P[i]);
            Su = gkfillet_feet::my_get(held.feet.Su[i]);
            Sv = gkfillet_feet::my_get(held.feet.Sv[i]);
            return 1000;
        }
    }
    return surface.Evaluate1stDerivatives(uv, 0, 0, P, Su, Sv);
}

} // namespace

// ---- construction --------------------------------------------------------------------

GkFilletSolver::GkFilletSolver(const GkContext& context, double approximationTol, double angleTol,
                               double tangencyTol)
    : m_pExecutive(nullptr), m_pCreationContext(&context), m_dApproximationTol(approximationTol),
      m_dAngleTol(angleTol), m_dTangencyTol(tangencyTol), m_dSurfaceExtensionFactor(0.5), m_dConversionTol(1e-13),
      m_bReverseTrim(0), m_bStartExtension(0), m_bEndExtension(0), m_pGenerator(nullptr),
      m_aFilletGeoms(0, nullptr, 0), m_eStatus((GkFilStatus)0), m_aBreakParameters(0, nullptr, 0),
      m_bOffsetsZeroed(0)
{
    // The context is kept by address and MakeOffsetSurfaces allocates from it later, so it must
    // outlive the solver. Until SetOrientationsFromEdge has run there are no edgeuses, and both
    // orientations are +1.
    for (int i = 0; i < 2; ++i) {
        m_pEdgeuses[i] = nullptr;
        m_pSurfaces[i] = nullptr;
        m_dOrientations[i] = 1.0;
        m_dSavedOffsets[i] = 0.0;
    }
    // A solver starts out with one geom, which refers back to it. The solver owns the geoms in
    // this array and deletes them in its destructor.
    m_aFilletGeoms.Add(new GkFilletGeom(this, (GkFilletGeomType)0));
}

// Frees what the solver owns, the geoms and the two surfaces in its slots. The edgeuses, the
// executive and the context are only referred to and stay alive.
GkFilletSolver::~GkFilletSolver()
{
    for (unsigned long i = 0; i < m_aFilletGeoms.GetSize(); ++i)
        delete m_aFilletGeoms[i];
    m_aFilletGeoms.RemoveAll();
    for (int i = 0; i < 2; ++i) {
        delete m_pSurfaces[i];
        m_pSurfaces[i] = nullptr;
    }
}

// Bounded form of the one-argument GetName, which knows no size. The name is written to a local
// buffer first and must fit in it with its terminator. It is then cut to the caller's size and
// always terminated: "GkCurveBasedFS" with size 5 gives "GkCu". A null name or a size of zero does
// nothing.
void GkFilletSolver::GetName(char* name, size_t size)
{
    if (!name || size == 0)
        return;
    char buffer[64];
    std::memset(buffer, 0, sizeof buffer);
    GetName(buffer);
    buffer[sizeof buffer - 1] = 0;
    size_t const length = std::strlen(buffer);
    size_t const n = length < size - 1 ? length : size - 1;
    std::memcpy(name, buffer, n);
    name[n] = 0;
}

// ---- base answers ---------------------------------------------------------------------

int GkFilletSolver::CanMakeAnalytic()
{
    return 0;
}

// The record receives the solver's own pointers, not copies. The solver still owns the surfaces,
// so a caller that takes the record must not delete them while they are in the slots.
long GkFilletSolver::GetOffsetsData(GkFilletSolverOffsetsData& data)
{
    for (int i = 0; i < 2; ++i) {
        data.m_dOrientations[i] = m_dOrientations[i];
        data.m_pSurfaces[i] = m_pSurfaces[i];
    }
    return 1000;
}

// The base has no equation system. The point solves need at least four unknowns, two for each
// contact, so the zero returned here makes them fail before they build a box.
unsigned long GkFilletSolver::GetJacobianSize() const
{
    MY_REPORT(1001);
    return 0;
}

// A derived solver writes its contact equations here. Row and next free column come by reference
// so that two solvers can be loaded one after the other into one system, as
// GkRailRailIntersectENFO does. The two slots with their columns say which contact is already in
// the system, the matrix may be null, and the last argument reports whether these rows have
// converged.
long GkFilletSolver::LoadJacobian(unsigned long&, unsigned long&, unsigned long, GkSurface*&, unsigned long&,
                                  GkSurface*&, unsigned long&, const GkTA<double>&, GkTA<double>&, GkMatrix*,
                                  int&)
{
    MY_FAIL(1001);
}

// Callers fill in the unknowns they know and pass their count; a derived solver appends box
// entries, flags and start values for the rest. They then compare the number of start values with
// the size they expect and fail on a mismatch, so an override must add exactly the unknowns its
// GetJacobianSize promises.
long GkFilletSolver::LoadInitialValues(unsigned long&, unsigned long, const GkSurface&, unsigned long,
                                       GkSurface*&, unsigned long&, GkExtentNd&, GkTA<int>&, GkTA<double>&)
{
    MY_FAIL(1001);
}

// The answer steers ComputePointValues: with 1 the spine tangent is measured by a small trial
// step, with 0 the cross product of the surface normals is taken as it is at a regular point.
int GkFilletSolver::OffsetRadiiCanChange()
{
    return 1;
}

int GkFilletSolver::SurfaceOffsetsCanChange()
{
    return 1;
}

// A derived solver sets both offset distances from the point's law parameters and may hand back
// the value through the second argument, which callers pass as null when they don't want it.
// ComputeSurfaceValues and StepSolve depend on it, so they cannot work on the plain base.
long GkFilletSolver::SetupOffsetValues(const GkTsectPnt&, double*)
{
    MY_FAIL(1001);
}

void GkFilletSolver::SetFilletExecutive(GkFilletExecutive* executive)
{
    m_pExecutive = executive;
}

// A surface of the record that stays (in either slot) is never deleted, so
// handing the solver its own surfaces back, or swapping them, frees nothing.
long GkFilletSolver::SetOffsetsData(GkFilletSolverOffsetsData& data)
{
    // The old pointers are noted before the slots are overwritten, because which of them may be
    // deleted is known only once both new surfaces are in place. From here on the solver owns the
    // surfaces of the record.
    GkSurface* const old[2] = {m_pSurfaces[0], m_pSurfaces[1]};
    for (int i = 0; i < 2; ++i) {
        m_dOrientations[i] = data.m_dOrientations[i];
        m_pSurfaces[i] = data.m_pSurfaces[i];
    }
    for (int i = 0; i < 2; ++i) {
        GkSurface* const s = old[i];
        if (!s || s == data.m_pSurfaces[0] || s == data.m_pSurfaces[1])
            continue;
        // One surface that filled both old slots was already deleted in the first round.
        if (i == 1 && s == old[0])
            continue;
        delete s;
    }
    return 1000;
}

// While zeroed, a second zeroing keeps the saved distances: saving the
// zeros would lose the offsets at the reload.
long GkFilletSolver::SetSurfacesToZeroOffset()
{
    if (m_bOffsetsZeroed)
        return 1000;
    for (int i = 0; i < 2; ++i) {
        GkOffsetSurface* const offset = my_offset(m_pSurfaces[i]);
        if (!offset)
            continue;
        // A side that is not an offset surface keeps whatever was saved before. That does no harm,
        // since ReloadSurfaceOffsets skips the same side.
        m_dSavedOffsets[i] = offset->GetOffsetDistance();
        offset->SetOffsetDistance(0.0);
    }
    m_bOffsetsZeroed = 1;
    return 1000;
}

long GkFilletSolver::ReloadSurfaceOffsets()
{
    // Without a zeroing before it, a reload would write old saved distances, or the constructor's
    // zeros, over the live ones. A reload after a zeroing also replaces distances that were set in
    // between.
    if (!m_bOffsetsZeroed)
        return 1000;
    for (int i = 0; i < 2; ++i) {
        GkOffsetSurface* const offset = my_offset(m_pSurfaces[i]);
        if (offset)
            offset->SetOffsetDistance(m_dSavedOffsets[i]);
    }
    m_bOffsetsZeroed = 0;
    return 1000;
}

// Any index other than zero means the second side. A side without an offset surface is left alone
// without a report.
void GkFilletSolver::SetOffsetDistance(unsigned long i, double distance)
{
    GkOffsetSurface* const offset = my_offset(m_pSurfaces[i ? 1 : 0]);
    if (offset)
        offset->SetOffsetDistance(distance);
}

// Decides at which ends the fillet is to be extended. The vertices of the first edgeuse and of its
// radial are taken as start and end, and swapped when the first edgeuse has orientation 2. An end
// is extended unless its corner is a blending or degenerate one; with no executive or no corner it
// is extended. On failure the flags keep their former values.
long GkFilletSolver::SetExtensionFlags()
{
    GkEdgeuse* const e0 = m_pEdgeuses[0];
    GkEdgeuse* const e1 = m_pEdgeuses[1];
    if (!e0 || !e1)
        MY_FAIL(1001);
    GkVertexuse* const vu0 = e0->GetVertexuse();
    GkVertexuse* const vu1 = e1->GetVertexuse();
    GkVertex* const v0 = vu0 ? vu0->GetVertex() : nullptr;
    GkVertex* const v1 = vu1 ? vu1->GetVertex() : nullptr;
    GkVertex* startVertex = v0;
    GkVertex* endVertex = v1;
    if (e0->GetOrientation() == 2) {
        startVertex = v1;
        endVertex = v0;
    }
    GkFilletCorner* startCorner = nullptr;
    GkFilletCorner* endCorner = nullptr;
    if (m_pExecutive) {
        startCorner = m_pExecutive->GetFilletCornerOfVertex(startVertex);
        endCorner = m_pExecutive->GetFilletCornerOfVertex(endVertex);
    }
    m_bStartExtension = 1;
    if (startCorner && (startCorner->IsBlendingCorner() || startCorner->IsDegenerateCorner()))
        m_bStartExtension = 0;
    m_bEndExtension = 1;
    if (endCorner && (endCorner->IsBlendingCorner() || endCorner->IsDegenerateCorner()))
        m_bEndExtension = 0;
    return 1000;
}

GkSelfIntersectionHandler* GkFilletSolver::GetSelfIntersectionHandler() const
{
    return m_pExecutive ? m_pExecutive->GetSelfIntersectionHandler() : nullptr;
}

// ---- queries --------------------------------------------------------------------------------

unsigned long GkFilletSolver::GetFilletGeoms(GkTA<GkFilletGeom*>& out) const
{
    // The previous contents of the array are dropped. The pointers handed out still belong to the
    // solver and die with it.
    out.RemoveAll();
    return out.Append(m_aFilletGeoms);
}

// End 0 is the start vertex of the edge itself, whatever the direction of the edgeuse; every other
// value gives the opposite vertex. Null means that no edge has been set.
GkVertex* GkFilletSolver::GetVertex(unsigned long end) const
{
    GkEdgeuse* const edgeuse = m_pEdgeuses[0];
    if (!edgeuse)
        return nullptr;
    GkEdge* const edge = edgeuse->GetEdge();
    if (!edge) {
        MY_REPORT(1001);
        return nullptr;
    }
    GkVertex* const start = edge->GetStartVertex();
    if (end == 0)
        return start;
    return edge->GetOtherVertex(start);
}

// Answers 99999999 when neither edgeuse lies on the face, so the result must be tested before it
// is used as an index. When both lie on it the second wins, as the loop runs on after a match.
unsigned long GkFilletSolver::FindIndexOfRailOnFace(GkFace* face) const
{
    unsigned long index = 99999999;
    for (unsigned long i = 0; i < 2; ++i) {
        if (!m_pEdgeuses[i]) {
            MY_REPORT(1001);
            continue;
        }
        if (my_face_of(m_pEdgeuses[i]) == face)
            index = i;
    }
    return index;
}

// Tells which of the two rails meets the side edgeuse. Normally the face decides: a side on the
// first edgeuse's face belongs to rail 0, any other to rail 1. Missing input is reported and also
// answered with 0.
unsigned long GkFilletSolver::FindIndexOfRailXSideEdgeuse(GkEdgeuse* side) const
{
    GkEdgeuse* const e0 = m_pEdgeuses[0];
    if (!e0 || !side) {
        MY_REPORT(1001);
        return 0;
    }
    GkEdge* const sideEdge = side->GetEdge();
    // For a closed side edge the neighbours of the first edgeuse decide instead of the face. If
    // the side starts at that edgeuse's vertex it is compared with the clockwise neighbour,
    // otherwise with the mate of the counterclockwise one; a match means rail 1.
    if (sideEdge && sideEdge->IsClosed()) {
        GkVertexuse* const a = e0->GetVertexuse();
        GkVertexuse* const b = side->GetVertexuse();
        if (a && b && a->GetVertex() == b->GetVertex())
            return side == e0->GetCWEdgeuse() ? 1 : 0;
        GkEdgeuse* const ccw = e0->GetCCWEdgeuse();
        return (ccw && side == ccw->GetMate()) ? 1 : 0;
    }
    return my_face_of(side) != my_face_of(e0) ? 1 : 0;
}

namespace {

thread_local GkWidenedDomains* t_widenedDomains = nullptr; // the innermost live scope

// The order is minimum u, v, maximum u, v, then the factor. Keep packs the widened domain with the
// same function and a factor of zero, and Find unpacks its first four numbers, so a change of
// order here has to be made there too.
void my_widening_key(const GkExtent2d& domain, double factor, double* key)
{
    key[0] = domain.GetMin().x;
    key[1] = domain.GetMin().y;
    key[2] = domain.GetMax().x;
    key[3] = domain.GetMax().y;
    key[4] = factor;
}

} // namespace

// Scopes form a stack on each thread: the constructor puts this one on top and the destructor
// restores the one below. They must therefore end in the reverse order of their creation and on
// the same thread, as local objects do.
GkWidenedDomains::GkWidenedDomains() : m_pOuter(t_widenedDomains) { t_widenedDomains = this; }

GkWidenedDomains::~GkWidenedDomains() { t_widenedDomains = m_pOuter; }

GkWidenedDomains* GkWidenedDomains::Current() { return t_widenedDomains; }

// The domain is both question and answer: it goes in as the domain to widen and is replaced by the
// widened one on a hit. On a miss it is unchanged, so the caller can go on and widen it itself.
// Numbers are compared to the bit.
bool GkWidenedDomains::Find(const GkSurface* surface, double factor, GkExtent2d& domain) const
{
    double key[5];
    my_widening_key(domain, factor, key);
    for (int i = 0; i < m_iCount; ++i)
        if (m_aEntries[i].surface == surface && std::memcmp(m_aEntries[i].key, key, sizeof key) == 0) {
            const double* w = m_aEntries[i].widened;
            domain = GkExtent2d(GkVector2d(w[0], w[1]), GkVector2d(w[2], w[3]));
            return true;
        }
    return false;
}

void GkWidenedDomains::Keep(const GkSurface* surface, double factor, const GkExtent2d& asked,
                            const GkExtent2d& widened)
{
    // A full table takes no more entries. The result is still right; later calls for the domain
    // merely compute it again.
    if (m_iCount == kSize)
        return;
    Entry& entry = m_aEntries[m_iCount++];
    entry.surface = surface;
    my_widening_key(asked, factor, entry.key);
    my_widening_key(widened, 0.0, entry.widened);
}

void GkFilletSolver::SetupOffsetExtension(const GkSurface* surface, GkExtent2d& domain, double factor)
{
    if (!surface)
        return;
    // An offset surface is left out: its evaluations may go to an extension
    // that later evaluations grow. A plane widens for less than keeping costs.
    GkWidenedDomains* const kept = GkWidenedDomains::Current() && surface->IsKindOf(GK_TYPE_BSPLINE_SURFACE) &&
                                           surface->GetType() != GK_TYPE_PLANE
                                       ? GkWidenedDomains::Current()
                                       : nullptr;
    if (kept && kept->Find(surface, factor, domain))
        return;
    // The domain is changed in place below, so the unwidened one is kept here as the key for the
    // table.
    GkExtent2d const asked = domain;
    // The report count is compared after the widening. A result during which an error was reported
    // is not kept, so a repeated call does the work, and makes its reports, again.
    unsigned long const reports = kept ? gkos_ReportCount() : 0;
    GkVector2d const size = domain.GetSize();
    // A domain of [0, 4] by [0, 2] with factor 0.5 grows by 2 in u and 1 in v at both ends, to
    // [-2, 6] by [-1, 3]. In a periodic direction the amount is set to zero, which here would
    // leave u at [0, 4].
    double eu = factor * size.x;
    double ev = factor * size.y;
    if (surface->IsPeriodic(domain, 0))
        eu = 0.0;
    if (surface->IsPeriodic(domain, 1))
        ev = 0.0;
    // Both corners are copied before the loop, because the domain grows while the loop runs and
    // the second round must still start from the original maximum.
    GkVector2d const corners[2] = {domain.GetMin(), domain.GetMax()};
    for (int k = 0; k < 2; ++k) {
        double const s = k == 0 ? -1.0 : 1.0;
        GkVector2d const c = corners[k];
        GkSurfParamType direction = 0;
        // At a singular corner the domain grows in one direction only, u for direction 0 and v for
        // direction 1. Any other direction value leaves that corner where it is.
        if (!surface->IsSingularity(c, direction))
            domain.AddPoint2d(GkVector2d(c.x + s * eu, c.y + s * ev));
        else if (direction == 0)
            domain.AddPoint2d(GkVector2d(c.x + s * eu, c.y));
        else if (direction == 1)
            domain.AddPoint2d(GkVector2d(c.x, c.y + s * ev));
    }
    if (kept && gkos_ReportCount() == reports)
        kept->Keep(surface, factor, asked, domain);
}

// ---- shared by the derived solvers ---------------------------------------------------------

long GkFilletSolver::SetOrientationsFromEdge(GkEdgeuse* edgeuse)
{
    // Fixes the two sides of the fillet from an edgeuse and its radial. Each orientation is the
    // sign of the other side's binormal along this side's normal, taken at the middle of the edge.
    // MakeOffsetSurfaces multiplies the sizes by these signs, so this has to run first for them to
    // count.
    m_pEdgeuses[0] = edgeuse;
    m_pEdgeuses[1] = edgeuse ? edgeuse->GetRadial() : nullptr;
    if (!m_pEdgeuses[0] || !m_pEdgeuses[1] || !m_pEdgeuses[0]->GetEdge()) {
        m_pEdgeuses[0] = m_pEdgeuses[1] = nullptr;
        MY_FAIL(1001);
    }
    GkExtent1d const interval = m_pEdgeuses[0]->GetEdge()->GetInterval();
    double const tm = 0.5 * (interval.GetMin() + interval.GetMax());
    GkVector3d B[2], N[2];
    for (int i = 0; i < 2; ++i) {
        GkVector3d point;
        long const status = m_pEdgeuses[i]->EvaluateBinormal(tm, 0, point, B[i], nullptr, &N[i], nullptr);
        if (status != 1000)
            MY_REPORT(status);
        GkLoopuse* const loopuse = m_pEdgeuses[i]->GetLoopuse();
        GkFaceuse* const faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
        // A faceuse of orientation 2 looks from the back of its face, so the normal is turned to
        // the side of the use.
        if (faceuse && faceuse->GetOrientation() == 2)
            N[i] = -1.0 * N[i];
    }
    double const s0 = B[1].Dot(N[0]);
    // A dot product this small means that one face leaves the edge almost within the other's
    // tangent plane, so the sign would be noise. The edgeuses are cleared again, and a failed
    // solver refers to no edge.
    if (gkos_Fabs(s0) < 1e-6) {
        m_pEdgeuses[0] = m_pEdgeuses[1] = nullptr;
        MY_FAIL(1001);
    }
    m_dOrientations[0] = s0 < 0.0 ? -1.0 : 1.0;
    double const s1 = B[0].Dot(N[1]);
    if (gkos_Fabs(s1) < 1e-6) {
        m_pEdgeuses[0] = m_pEdgeuses[1] = nullptr;
        MY_FAIL(1001);
    }
    m_dOrientations[1] = s1 < 0.0 ? -1.0 : 1.0;
    return 1000;
}

// Puts an offset of each base surface into its slot, the size signed by the orientation: size 2 on
// a side of orientation -1 becomes distance -2. A null base is reported and its slot left as it
// was, while the other side is still made.
void GkFilletSolver::MakeOffsetSurfaces(GkSurface* base0, GkSurface* base1, double size0, double size1)
{
    GkSurface* const bases[2] = {base0, base1};
    double const sizes[2] = {size0, size1};
    for (int i = 0; i < 2; ++i) {
        if (!bases[i]) {
            MY_REPORT(1006);
            continue;
        }
        GkOffsetSurface* const offset =
            new (*m_pCreationContext) GkOffsetSurface(m_dOrientations[i] * sizes[i], *bases[i], 0);
        // The point solves search domains widened past the base's natural one, so the offset
        // surface must be able to evaluate out there.
        offset->SetAllowExtension(1);
        m_pSurfaces[i] = offset;
    }
}

// Gives the surface of the face itself, not the offset surface in the slot, and null while no
// edgeuse is set.
GkSurface* GkFilletSolver::GetFaceSurface(unsigned long i) const
{
    GkFace* const face = my_face_of(m_pEdgeuses[i ? 1 : 0]);
    return face ? face->GetSurface() : nullptr;
}

// Two nulls do not count as the same base. AssignColumns relies on this: an empty slot never
// matches, so its contact gets columns of its own.
int GkFilletSolver::UsesSameBase(const GkSurface* slot, const GkSurface* own)
{
    if (!slot || !own)
        return 0;
    // The loads pass their own surface back in at every Newton step: the
    // same surface has the same base, without asking either for it.
    if (slot == own)
        return 1;
    return my_base_of(slot) == my_base_of(own) ? 1 : 0;
}

// Finds the columns of both contacts, c0 and c1. A contact whose base is already in the system
// shares its columns, any other takes the next two free ones. With next column 2, solver index 0,
// its own first surface in A at column 0 and B empty, c0 is 0, c1 is 2, column B becomes 2 and the
// next column 4. With index 1 the roles swap: c1 is 0 and c0 is 2.
void GkFilletSolver::AssignColumns(unsigned long& nextColumn, unsigned long solverIndex, GkSurface*& surfaceA,
                                   unsigned long& columnA, GkSurface*& surfaceB, unsigned long& columnB,
                                   unsigned long& c0, unsigned long& c1) const
{
    GkSurface* const pairedSurface0 = solverIndex == 0 ? surfaceA : surfaceB;
    unsigned long const pairedColumn0 = solverIndex == 0 ? columnA : columnB;
    GkSurface* const pairedSurface1 = solverIndex == 0 ? surfaceB : surfaceA;
    unsigned long const pairedColumn1 = solverIndex == 0 ? columnB : columnA;
    int const emptyA = surfaceA == nullptr;
    int const emptyB = surfaceB == nullptr;
    if (UsesSameBase(pairedSurface0, m_pSurfaces[0])) {
        c0 = pairedColumn0;
    } else {
        c0 = nextColumn;
        nextColumn += 2;
    }
    if (UsesSameBase(pairedSurface1, m_pSurfaces[1])) {
        c1 = pairedColumn1;
    } else {
        c1 = nextColumn;
        nextColumn += 2;
    }
    // A slot that came in empty learns its column here, so the caller can find that contact in the
    // unknowns afterwards.
    if (emptyA)
        columnA = solverIndex == 0 ? c0 : c1;
    if (emptyB)
        columnB = solverIndex == 0 ? c1 : c0;
}

// ---- point solves ----------------------------------------------------------------------------

long GkFilletSolver::PointOnPlaneSolve(const GkVector3d& point, const GkVector3d& normal, const GkExtent2d& domain0,
                                       const GkExtent2d& domain1, const GkVector2d& uv0, const GkVector2d& uv1,
                                       int& found, GkTsectPnt& result)
{
    // Finds the spine point on a given plane. The unknowns are the uv of the first contact, the uv
    // of the second, then the law parameters. A return of 1000 only says that nothing went wrong;
    // whether there is a point is told by found, and callers must test both.
    found = 0;
    my_forget_solved_feet();
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        return 1001;
    unsigned long const n = GetJacobianSize();
    if (n < 4)
        MY_FAIL(1001);
    GkExtentNd box(n);
    box[0] = GkExtent1d(domain0.GetMin().x, domain0.GetMax().x);
    box[1] = GkExtent1d(domain0.GetMin().y, domain0.GetMax().y);
    box[2] = GkExtent1d(domain1.GetMin().x, domain1.GetMax().x);
    box[3] = GkExtent1d(domain1.GetMin().y, domain1.GetMax().y);
    GkTA<int> flags(0, nullptr, 0);
    GkTA<double> x0(0, nullptr, 0);
    for (int k = 0; k < 4; ++k)
        flags.Add(0);
    x0.Add(uv0.x);
    x0.Add(uv0.y);
    x0.Add(uv1.x);
    x0.Add(uv1.y);
    unsigned long count = 4;
    GkSurface* other = m_pSurfaces[1];
    unsigned long otherColumn = 2;
    MY_CHECK(LoadInitialValues(count, 0, *m_pSurfaces[0], 0, other, otherColumn, box, flags, x0));
    if (x0.GetSize() != n)
        MY_FAIL(1001);
    GkFilletSphereSolveENFO equations(normal, -point.Dot(normal), *this);
    GkLocalSolveNd solver(equations, &box, &flags);
    my_setup_solver(solver);
    GkTA<double> answer(0, nullptr, 0);
    MY_CHECK(solver.SolveIt(x0, m_dApproximationTol, found, answer));
    // The plane held fixed gave no point although the solver itself was content, so the same start
    // is tried again with a plane that follows the contacts.
    if (solver.m_lStatus == 1000 && !found) {
        equations.SetPlaneAdjusts(1);
        MY_CHECK(solver.SolveIt(x0, m_dApproximationTol, found, answer));
    }
    if (!found)
        return 1000;
    my_hold_solved_feet(m_pSurfaces);
    result.m_vUV[0][0] = GkVector2d(answer[0], answer[1]);
    result.m_vUV[1][0] = GkVector2d(answer[2], answer[3]);
    for (unsigned long k = 4; k < answer.GetSize(); ++k) {
        // The unknowns after the first four go to the law parameters, and the record takes at most
        // four of them.
        if (k - 4 >= 4)
            MY_FAIL(1001);
        result.m_dLawParams[k - 4] = answer[k];
    }
    return 1000;
}

long GkFilletSolver::RailRailIntersect(const GkVector2d& uvGuess, unsigned long railIndex, GkFilletSolver* other,
                                       unsigned long otherRailIndex, int& found, GkTsectPnt& point,
                                       GkTsectPnt& otherPoint)
{
    found = 0;
    railIndex = railIndex ? 1 : 0;
    otherRailIndex = otherRailIndex ? 1 : 0;
    if (!other || !m_pSurfaces[0] || !m_pSurfaces[1] || !other->m_pSurfaces[0] || !other->m_pSurfaces[1])
        return 1001;
    unsigned long const J = GetJacobianSize();
    unsigned long const Jo = other->GetJacobianSize();
    if (J < 4 || Jo < 4)
        MY_FAIL(1001);
    // The rails share one contact, whose uv is counted once. Two solvers of five unknowns make
    // eight: 0 and 1 the shared uv, 2 and 3 this solver's other contact, 4 its law parameter, 5
    // and 6 the other solver's contact, 7 its law parameter.
    unsigned long const n = J + Jo - 2;
    GkExtentNd box(n);
    GkExtent2d const common = my_extended_domain(*this, m_pSurfaces[railIndex]);
    box[0] = GkExtent1d(common.GetMin().x, common.GetMax().x);
    box[1] = GkExtent1d(common.GetMin().y, common.GetMax().y);
    GkTA<int> flags(0, nullptr, 0);
    flags.Add(0);
    flags.Add(0);
    GkTA<double> x0(0, nullptr, 0);
    x0.Add(uvGuess.x);
    x0.Add(uvGuess.y);
    unsigned long count = 2;
    GkSurface* slot = nullptr;
    unsigned long c1 = 0;
    MY_CHECK(LoadInitialValues(count, railIndex, *m_pSurfaces[railIndex], 0, slot, c1, box, flags, x0));
    GkSurface* otherSlot = nullptr;
    unsigned long c2 = 0;
    MY_CHECK(other->LoadInitialValues(count, otherRailIndex, *other->m_pSurfaces[otherRailIndex], 0, otherSlot, c2,
                                      box, flags, x0));
    // The answer is taken apart by c1 and c2, with this solver's law parameters between them.
    // Columns out of range or out of order would mix up the two points.
    if (x0.GetSize() != n || c1 >= n || c2 >= n || c2 < c1)
        MY_FAIL(1001);
    GkRailRailIntersectENFO equations(railIndex, *this, otherRailIndex, *other);
    GkLocalSolveNd solver(equations, &box, &flags);
    my_setup_solver(solver);
    GkTA<double> answer(0, nullptr, 0);
    // Each solver brings its own tolerance, and the common point is allowed the sum of the two.
    MY_CHECK(solver.SolveIt(x0, m_dApproximationTol + other->m_dApproximationTol, found, answer));
    if (!found)
        return 1000;
    found = 1;
    point.m_vUV[railIndex][0] = GkVector2d(answer[0], answer[1]);
    point.m_vUV[1 - railIndex][0] = GkVector2d(answer[c1], answer[c1 + 1]);
    for (unsigned long k = c1 + 2, e = 0; k < c2; ++k, ++e) {
        if (e >= 4)
            MY_FAIL(1001);
        point.m_dLawParams[e] = answer[k];
    }
    otherPoint.m_vUV[otherRailIndex][0] = GkVector2d(answer[0], answer[1]);
    otherPoint.m_vUV[1 - otherRailIndex][0] = GkVector2d(answer[c2], answer[c2 + 1]);
    for (unsigned long k = c2 + 2, e = 0; k < answer.GetSize(); ++k, ++e) {
        if (e >= 4)
            MY_FAIL(1001);
        otherPoint.m_dLawParams[e] = answer[k];
    }
    return 1000;
}

long GkFilletSolver::RailEdgeuseIntersect(unsigned long railIndex, GkEdgeuse* edgeuse, double t, int& found,
                                          GkTsectPnt& point, double& tOut)
{
    found = 0;
    railIndex = railIndex ? 1 : 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        return 1001;
    if (!edgeuse)
        MY_FAIL(1001);
    // The solve runs in parameter space and needs the edgeuse's trim curve. A missing one is made
    // on the spot and stored on the edgeuse, so this call can change the model data it is given.
    GkBSplineCurve* trim = edgeuse->GetUVTrimCurve();
    if (!trim) {
        double deviation = 0.0;
        GkFace* const face = edgeuse->GetFace();
        MY_CHECK(edgeuse->CreateUVTrimCurve(deviation, trim, face ? face->GetSurface() : nullptr));
        if (!trim)
            MY_FAIL(1006);
        edgeuse->SetUVTrimCurve(trim, deviation);
        // The curve is read back, so the solve works on what the edgeuse now holds and not on the
        // pointer that was handed over.
        trim = edgeuse->GetUVTrimCurve();
        if (!trim)
            MY_FAIL(1006);
    }
    GkVector3d c;
    MY_CHECK(trim->EvaluatePoint(t, c));
    unsigned long const J = GetJacobianSize();
    if (J < 4)
        MY_FAIL(1001);
    // The curve parameter comes on top of the solver's own unknowns. With five of those there are
    // six: 0 the parameter, 1 and 2 the rail's uv, 3 and 4 the other contact, 5 the law parameter.
    unsigned long const n = J + 1;
    GkExtentNd box(n);
    GkExtent1d const interval = trim->GetNaturalInterval();
    box[0] = interval;
    GkExtent2d const domain = my_extended_domain(*this, m_pSurfaces[railIndex]);
    box[1] = GkExtent1d(domain.GetMin().x, domain.GetMax().x);
    box[2] = GkExtent1d(domain.GetMin().y, domain.GetMax().y);
    GkTA<int> flags(0, nullptr, 0);
    GkTA<double> x0(0, nullptr, 0);
    for (int k = 0; k < 3; ++k)
        flags.Add(0);
    x0.Add(t);
    // The rail's uv starts on the trim curve at t, so the first two equations hold from the
    // beginning.
    x0.Add(c.x);
    x0.Add(c.y);
    unsigned long count = 3;
    GkSurface* slot = nullptr;
    unsigned long column = 0;
    MY_CHECK(LoadInitialValues(count, railIndex, *m_pSurfaces[railIndex], 1, slot, column, box, flags, x0));
    if (x0.GetSize() != n || column + 1 >= n)
        MY_FAIL(1001);
    GkEdge* const edge = edgeuse->GetEdge();
    double const tolerance = m_dApproximationTol + (edge ? edge->GetTolerance() : 0.0);
    GkRailUVCurveIntersectENFO equations(*trim, interval, *m_pSurfaces[railIndex], railIndex, *this);
    GkLocalSolveNd solver(equations, &box, &flags);
    my_setup_solver(solver);
    GkTA<double> answer(0, nullptr, 0);
    MY_CHECK(solver.SolveIt(x0, tolerance, found, answer));
    if (!found)
        return 1000;
    found = 1;
    tOut = answer[0];
    point.m_vUV[railIndex][0] = GkVector2d(answer[1], answer[2]);
    point.m_vUV[1 - railIndex][0] = GkVector2d(answer[column], answer[column + 1]);
    // This member receives the parameter on the trim curve here, the same number as tOut, and not
    // a length.
    point.m_dArcLength = answer[0];
    for (unsigned long k = column + 2, e = 0; k < answer.GetSize(); ++k, ++e) {
        if (e >= 4)
            MY_FAIL(1001);
        point.m_dLawParams[e] = answer[k];
    }
    return 1000;
}

// ---- equation objects ----------------------------------------------------------------------------

GkFilletSphereSolveENFO::GkFilletSphereSolveENFO(const GkVector3d& normal, double offset, GkFilletSolver& solver)
    : m_vInitialNormal(normal), m_dInitialOffset(offset), m_vNormal(normal), m_dOffset(offset), m_bPlaneAdjusts(0),
      m_rSolver(solver)
{
}

GkFilletSphereSolveENFO::~GkFilletSphereSolveENFO() {}

// Replaces the plane by one across the current contacts: the normal is the cross product of the
// two unit surface normals, and the plane passes through the middle of P0 and P1. The plane
// equation at P0 then becomes half the gap between the points along that normal, which vanishes
// when they meet.
long GkFilletSphereSolveENFO::AdjustPlane(const GkTA<double>& x, unsigned long columnB, const GkVector3d& P0,
                                          const GkVector3d& Su0, const GkVector3d& Sv0)
{
    GkSurface* const s0 = m_rSolver.GetSurface(0);
    GkSurface* const s1 = m_rSolver.GetSurface(1);
    if (!s0 || !s1 || columnB + 1 >= x.GetSize())
        MY_FAIL(1001);
    GkVector2d const uv0(x[0], x[1]);
    GkVector3d m0 = Su0 * Sv0;
    // Where the derivatives are zero or parallel their cross product gives no direction, so the
    // surface is asked for its normal instead.
    if (m0.LengthSquared() < 1e-24)
        MY_CHECK(s0->EvaluateNormal(uv0, 0, 0, m0));
    MY_CHECK(m0.Unitize());
    GkVector2d const uv1(x[columnB], x[columnB + 1]);
    GkVector3d P1, Su1, Sv1;
    MY_CHECK(gkfillet_feet::Evaluate(*s1, uv1, P1, Su1, Sv1));
    GkVector3d m1 = Su1 * Sv1;
    if (m1.LengthSquared() < 1e-24)
        MY_CHECK(s1->EvaluateNormal(uv1, 0, 0, m1));
    MY_CHECK(m1.Unitize());
    GkVector3d n = m0 * m1;
    // The cross product may point either way. Keeping it on the side of the plane used so far
    // stops the normal from flipping between Newton steps.
    if (n.Dot(m_vNormal) < 0.0)
        n = -1.0 * n;
    m_vNormal = n;
    m_dOffset = -n.Dot(0.5 * (P0 + P1));
    return 1000;
}

// Row 0 is the plane equation on the first contact; the solver fills the rows from 1 on. Columns 0
// and 1 already belong to the first surface, so the next free column is 2.
long GkFilletSphereSolveENFO::Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian,
                                       int& converged)
{
    converged = 0;
    if (jacobian)
        my_zero_rows(0, residuals, jacobian);
    unsigned long row = 1;
    unsigned long next = 2;
    GkSurface* slotA = m_rSolver.GetSurface(0);
    unsigned long columnA = 0;
    GkSurface* slotB = nullptr;
    unsigned long columnB = 0;
    int rowsConverged = 0;
    // The thread's record of the feet, fetched once for the forgetting here
    // and the reading after the load: a fetch is a library call, which the
    // compiler would repeat at every use rather than keep the address.
    gkfillet_feet::Feet* held = &gkfillet_feet::Last();
    asm volatile("" : "+r"(held));
    gkfillet_feet::Feet& feet = *held;
    // Forgetting before the load makes sure that what the record holds afterwards comes from this
    // load and not from an earlier iteration. my_hold_solved_feet depends on that.
    gkfillet_feet::Forget(feet);
    if (m_rSolver.LoadJacobian(row, next, 0, slotA, columnA, slotB, columnB, x, residuals, jacobian,
                               rowsConverged) != 1000)
        return 1001;
    GkSurface* const s0 = m_rSolver.GetSurface(0);
    if (!s0)
        return 1001;
    // The solves hand in as many unknowns as residuals, five: the entries
    // read and written here are then read straight from the arrays, and
    // through the checked accessors otherwise.
    int const direct = x.GetSize() >= 2 && residuals.GetSize() >= 1;
    GkVector2d const uv0 = direct ? GkVector2d(x.GetDataArray()[0], x.GetDataArray()[1]) : GkVector2d(x[0], x[1]);
    GkVector3d P0, Su0, Sv0;
    MY_CHECK(gkfillet_feet::Evaluate(feet, *s0, uv0, P0, Su0, Sv0));
    // The plane has to move before the residual and its derivatives are formed from it. The matrix
    // row treats the moved plane as fixed for this step.
    if (m_bPlaneAdjusts)
        MY_CHECK(AdjustPlane(x, columnB, P0, Su0, Sv0));
    double const r0 = m_vNormal.Dot(P0) + m_dOffset;
    if (direct)
        residuals.GetDataArray()[0] = r0;
    else
        residuals[0] = r0;
    if (jacobian) {
        if (jacobian->GetNumRows() >= 1 && jacobian->GetNumColumns() >= 2) {
            double* const J0 = (*jacobian)[0];
            J0[0] = m_vNormal.Dot(Su0);
            J0[1] = m_vNormal.Dot(Sv0);
        } else {
            jacobian->SetAt(0, 0, m_vNormal.Dot(Su0));
            jacobian->SetAt(0, 1, m_vNormal.Dot(Sv0));
        }
    }
    if (rowsConverged) {
        // The tolerance grows with the coordinates: at a largest dimension of 99 and a conversion
        // tolerance of 1e-13 it is 1e-11. The system has converged only when the solver's rows say
        // so and the plane equation holds as well.
        double const tol = (1.0 + P0.GetMaxDimension()) * m_rSolver.GetConversionTol();
        converged = gkos_Fabs(r0) < tol ? 1 : 0;
    }
    return 1000;
}

// The curve, the surface and the solver are kept by reference and must outlive the equation
// object, which the calling solve ensures by holding them throughout.
GkRailUVCurveIntersectENFO::GkRailUVCurveIntersectENFO(const GkBSplineCurve& curve, const GkExtent1d& interval,
                                                       const GkSurface& surface, unsigned long railIndex,
                                                       GkFilletSolver& solver)
    : m_rCurve(curve), m_sInterval(interval), m_rSurface(surface), m_ulRailIndex(railIndex), m_rSolver(solver)
{
}

GkRailUVCurveIntersectENFO::~GkRailUVCurveIntersectENFO() {}

// Rows 0 and 1 say that the trim curve at x[0] lies at the rail's uv in x[1] and x[2]; the
// solver's contact equations follow from row 2 and column 3. The uv of the trim curve can be used
// on the offset surface because it shares the parameters of its base.
long GkRailUVCurveIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian,
                                          int& converged)
{
    converged = 0;
    GkVector3d c[2];
    MY_CHECK(m_rCurve.Evaluate(x[0], 1, 0, c));
    residuals[0] = c[0].x - x[1];
    residuals[1] = c[0].y - x[2];
    if (jacobian) {
        my_zero_rows(0, residuals, jacobian);
        // my_zero_rows has just cleared these two along with the matrix, so they are written a
        // second time.
        residuals[0] = c[0].x - x[1];
        residuals[1] = c[0].y - x[2];
        jacobian->SetAt(0, 0, c[1].x);
        jacobian->SetAt(0, 1, -1.0);
        jacobian->SetAt(1, 0, c[1].y);
        jacobian->SetAt(1, 2, -1.0);
    }
    unsigned long row = 2;
    unsigned long next = 3;
    GkSurface* slotA = const_cast<GkSurface*>(&m_rSurface);
    unsigned long columnA = 1;
    GkSurface* slotB = nullptr;
    unsigned long columnB = 0;
    int rowsConverged = 0;
    if (m_rSolver.LoadJacobian(row, next, m_ulRailIndex, slotA, columnA, slotB, columnB, x, residuals, jacobian,
                               rowsConverged) != 1000)
        return 1001;
    if (rowsConverged) {
        double const tol = (1.0 + c[0].GetMaxDimension()) * m_rSolver.GetConversionTol();
        converged = (gkos_Fabs(residuals[0]) < tol && gkos_Fabs(residuals[1]) < tol) ? 1 : 0;
    }
    return 1000;
}

GkRailRailIntersectENFO::GkRailRailIntersectENFO(unsigned long railIndex, GkFilletSolver& solver,
                                                 unsigned long otherRailIndex, GkFilletSolver& other)
    : m_ulRailIndex(railIndex), m_rSolver(solver), m_ulOtherRailIndex(otherRailIndex), m_rOther(other)
{
}

GkRailRailIntersectENFO::~GkRailRailIntersectENFO() {}

// Loads both solvers into one system. Row and next column run on from the first load to the
// second, and slot A with its column stays the same, which is how both share one contact. Two
// solvers of five unknowns need eight rows, four from each.
long GkRailRailIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian,
                                       int& converged)
{
    converged = 0;
    if (jacobian)
        my_zero_rows(0, residuals, jacobian);
    unsigned long row = 0;
    unsigned long next = 2;
    GkSurface* slotA = m_rSolver.GetSurface(m_ulRailIndex);
    unsigned long columnA = 0;
    GkSurface* slotB = nullptr;
    unsigned long columnB = 0;
    int first = 0;
    if (m_rSolver.LoadJacobian(row, next, m_ulRailIndex, slotA, columnA, slotB, columnB, x, residuals, jacobian,
                               first) != 1000)
        return 1001;
    // Slot B now refers to the first solver's other contact. Emptied, it makes the second solver
    // take columns of its own for its other contact.
    slotB = nullptr;
    int second = 0;
    if (m_rOther.LoadJacobian(row, next, m_ulOtherRailIndex, slotA, columnA, slotB, columnB, x, residuals,
                              jacobian, second) != 1000)
        return 1001;
    converged = (first && second) ? 1 : 0;
    return 1000;
}

// ---- spine points ------------------------------------------------------------------------------------

long GkFilletSolver::ComputeSurfaceValues(GkVector2d* uv, GkTsectPnt& point)
{
    // The feet a solve held are read once, by the first values taken after it
    // (nothing below makes a solve, so the held record stays as it is).
    MySolvedFeet& held = my_solved_feet();
    int const isHeld = held.held;
    held.held = 0;
    // The offsets must be set from the point's law parameters before anything is evaluated, and
    // before the held feet are compared, since their distances are checked against the ones set
    // here.
    MY_CHECK(SetupOffsetValues(point, nullptr));
    GkVector3d N[2];
    for (int i = 0; i < 2; ++i) {
        GkSurface* const s = m_pSurfaces[i];
        if (!s)
            MY_FAIL(1006);
        GkVector3d P, Su, Sv;
        MY_CHECK(my_solved_side(held, isHeld, i, *s, uv[i], P, Su, Sv));
        point.m_vDerivs[i][0][0] = P;
        point.m_vDerivs[i][1][0] = Su;
        point.m_vDerivs[i][0][1] = Sv;
        N[i] = Su * Sv;
        if (N[i].LengthSquared() < 1e-24) {
            MY_CHECK(s->EvaluateNormal(uv[i], 0, 0, N[i]));
            if (N[i].LengthSquared() < 1e-24)
                MY_FAIL(1001);
        }
        MY_CHECK(N[i].Unitize());
        // The place of the mixed derivative in this table holds the unit normal instead.
        // ComputePointValues reads it from here.
        point.m_vDerivs[i][2][2] = N[i];
        point.m_vUV[i][0] = uv[i];
    }
    // At a spine point the two offset surfaces meet, so the first one's point stands for both.
    point.m_vPoint = point.m_vDerivs[0][0][0];
    double angle = 0.0;
    MY_CHECK(N[0].AngleBetween(N[1], angle));
    // The angle is folded into zero to a right angle, since the sign of a surface normal is
    // arbitrary here: 2.6 becomes about 0.54.
    if (angle > 1.5707963267948966)
        angle = 3.141592653589793 - angle;
    point.m_dNormalAngle = angle;
    return 1000;
}

long GkFilletSolver::ComputeUVVectors(GkTsectPnt& point)
{
    // Writes the spine tangent in terms of each surface's first derivatives, which gives the uv
    // direction that StepSolve follows. Derivatives and tangent must already be in the point, and
    // the uv vectors have to be made again whenever the tangent changes.
    for (int i = 0; i < 2; ++i) {
        GkVector2d d;
        MY_CHECK(gksurf_DropVectors(point.m_vDerivs[i][1][0], point.m_vDerivs[i][0][1], 1, &point.m_vTangent, &d));
        point.m_vUV[i][1] = d;
    }
    return 1000;
}

long GkFilletSolver::ComputePointValues(GkVector2d* uv, const GkExtent2d& domain0, const GkExtent2d& domain1,
                                        double sign, GkTsectPnt& point, GkTsectPnt* previous)
{
    // Completes a spine point: surface values first, then the tangent, then the uv directions.
    // Where the surfaces are not tangent to each other one pass is enough. A second pass is made
    // only at a tangential point, type 2, from the previous point's tangent reversed.
    MY_CHECK(ComputeSurfaceValues(uv, point));
    int finalAttempt = -1;
    for (int l = 0; l < 2 && finalAttempt < 0; ++l) {
        GkVector3d t = sign * (point.m_vDerivs[0][2][2] * point.m_vDerivs[1][2][2]);
        point.m_vTangent = t;
        // Parallel normals give no direction of their own. The previous point's tangent then
        // stands in; without a previous point the function returns early with the point marked as
        // type 2 and no usable tangent.
        if (t.LengthSquared() < 1e-20) {
            if (previous && previous->m_lPointType != 0 && point.m_lPointType == 2) {
                point.m_vTangent = previous->m_vTangent;
                MY_CHECK(point.m_vTangent.Unitize());
                MY_CHECK(ComputeUVVectors(point));
                return 1000;
            }
            point.m_lPointType = 2;
            if (!previous)
                return 1000;
            point.m_vTangent = l == 1 ? -1.0 * previous->m_vTangent : previous->m_vTangent;
        }
        MY_CHECK(point.m_vTangent.Unitize());
        // With fixed radii the spine is the intersection of two fixed offset surfaces, and its
        // tangent is exactly the cross product of their normals. With a changing radius the spine
        // leaves that direction, so the code below measures it by a short step.
        if (!OffsetRadiiCanChange() && point.m_lPointType != 2) {
            finalAttempt = l;
            break;
        }
        MY_CHECK(ComputeUVVectors(point));
        // The trial step follows the size of the coordinates: a largest dimension of 9 gives 1e-5,
        // and ten times that at a tangential point. Each failed try makes it ten times longer, for
        // four tries at most.
        double f = 1e-6 * (point.m_vPoint.GetMaxDimension() + 1.0);
        if (point.m_lPointType == 2)
            f *= 10.0;
        GkTsectPnt scratch;
        int got = 0;
        double used = f;
        // The surface points at the scratch point, kept from the direction
        // test while its step stands and the surfaces evaluate as they did.
        GkVector3d A, B;
        int evaluated = 0;
        for (int tryIndex = 0; tryIndex < 4 && !got; ++tryIndex) {
            int found = 0, clipped = 0, zero = 0;
            double step = f;
            MY_CHECK(StepSolve(point, step, domain0, domain1, found, clipped, zero, scratch));
            evaluated = 0;
            if (found && previous) {
                const GkSurface* const grown[2] = {my_extension_of(m_pSurfaces[0]),
                                                   my_extension_of(m_pSurfaces[1])};
                MY_CHECK(m_pSurfaces[0]->EvaluatePoint(scratch.m_vUV[0][0], A));
                MY_CHECK(m_pSurfaces[1]->EvaluatePoint(scratch.m_vUV[1][0], B));
                // An extension grown by the second evaluation (one surface on
                // both sides) would serve the first point's evaluation again.
                evaluated =
                    grown[0] == my_extension_of(m_pSurfaces[0]) && grown[1] == my_extension_of(m_pSurfaces[1]);
                GkVector3d d = 0.5 * (A + B) - point.m_vPoint;
                // A forward step that comes out against the previous tangent has landed on the
                // wrong side and is dropped, so that the backward step is tried instead.
                if (d.Unitize() == 1000 && d.Dot(previous->m_vTangent) < 0.0)
                    found = 0;
            }
            used = step;
            if (!found) {
                step = -f;
                MY_CHECK(StepSolve(point, step, domain0, domain1, found, clipped, zero, scratch));
                evaluated = 0;
                used = step;
            }
            if (found)
                got = 1;
            else
                f *= 10.0;
        }
        if (!got)
            MY_FAIL(1001);
        if (!evaluated) {
            MY_CHECK(m_pSurfaces[0]->EvaluatePoint(scratch.m_vUV[0][0], A));
            MY_CHECK(m_pSurfaces[1]->EvaluatePoint(scratch.m_vUV[1][0], B));
        }
        // Dividing by the signed step makes a backward step give a forward tangent. The middle of
        // the two surface points is used because the solve leaves a small gap between them.
        GkVector3d tangent = (1.0 / used) * (0.5 * (A + B) - point.m_vPoint);
        MY_CHECK(tangent.Unitize());
        point.m_vTangent = tangent;
        if (point.m_lPointType == 2) {
            GkVector3d n0, n1;
            MY_CHECK(m_pSurfaces[0]->EvaluateNormal(scratch.m_vUV[0][0], 0, 0, n0));
            MY_CHECK(m_pSurfaces[1]->EvaluateNormal(scratch.m_vUV[1][0], 0, 0, n1));
            GkVector3d const c = n0 * n1;
            // The normals are still parallel at the trial point. The first pass hands over to the
            // second; after that there is nothing left to try.
            if (c.LengthSquared() < 1e-24) {
                if (l == 0)
                    continue;
                MY_FAIL(1001);
            }
            if ((sign * c).Dot(point.m_vTangent) < 0.0)
                point.m_vTangent = -1.0 * point.m_vTangent;
        }
        finalAttempt = l;
    }
    if (finalAttempt == 1)
        point.m_vTangent = -1.0 * point.m_vTangent;
    point.m_lPointType = 1;
    // The earlier uv vectors belonged to the provisional tangent, so they are made again from the
    // final one.
    ComputeUVVectors(point);
    return 1000;
}

namespace {

// The condition that fixes the law parameter of a point from its contacts,
// each law solver's own (the fourth equation of its Newton solves). Prepare
// reads what it needs at a meeting of the side; Value gives the condition and
// its derivative in the parameter from the base curve and its first two
// derivatives there.
class my_side_law_condition {
public:
    virtual ~my_side_law_condition() {}
    virtual long Prepare(GkVariableRadiusFS& solver, const GkVector2d* uv) = 0;
    virtual void Value(const GkVector3d* C, double& f, double& g) const = 0;
};

// The radius follows the base curve: the curve's normal plane holds the
// spine point, C'(t) . (C(t) - P) = 0.
class my_normal_plane_condition : public my_side_law_condition {
public:
    long Prepare(GkVariableRadiusFS& solver, const GkVector2d* uv) override
    {
        // The offsets are live here, so this is the spine point and not the contact on the face.
        // The other condition evaluates at zero offset to get the contact itself.
        return solver.GetSurface(0)->EvaluatePoint(uv[0], m_vSpine);
    }
    void Value(const GkVector3d* C, double& f, double& g) const override
    {
        f = C[1].Dot(C[0] - m_vSpine);
        // The product rule applied to f. For the line C(t) = (t, 0, 0) and a spine point (3, 2,
        // 0), starting from t = 1, f is -2 and g is 1, and one Newton step lands on the root t =
        // 3.
        g = C[2].Dot(C[0] - m_vSpine) + C[1].Dot(C[1]);
    }

private:
    GkVector3d m_vSpine;
};

// The radius follows a guide between the surfaces: the section is the plane
// through the guide's point across both surface normals, and it holds the
// first contact, W . (P0 - C(t)) = 0 with W = N0 x N1. Parallel normals give
// no plane (W = 0): the derivative vanishes and the parameter stays.
class my_guide_plane_condition : public my_side_law_condition {
public:
    long Prepare(GkVariableRadiusFS& solver, const GkVector2d* uv) override
    {
        GkFilletZeroOffsetGuard zero(solver);
        GkVector3d n0, n1;
        long status = solver.GetSurface(0)->EvaluatePoint(uv[0], m_vContact);
        if (status == 1000)
            status = solver.GetSurface(0)->EvaluateNormal(uv[0], 0, 0, n0);
        if (status == 1000)
            status = solver.GetSurface(1)->EvaluateNormal(uv[1], 0, 0, n1);
        m_vAcross = n0 * n1;
        // Written as a negated comparison, the test also catches a length that is not a number.
        if (!(m_vAcross.LengthSquared() >= 1e-24))
            m_vAcross = GkVector3d(0, 0, 0);
        return status;
    }
    void Value(const GkVector3d* C, double& f, double& g) const override
    {
        f = m_vAcross.Dot(m_vContact - C[0]);
        g = -m_vAcross.Dot(C[1]);
    }

private:
    GkVector3d m_vContact;
    GkVector3d m_vAcross;
};

// The law parameter of a point that ends on side b's iso line, for a solver
// whose radius follows a law: the parameter is where the solver's condition
// holds at the point's contacts, so it is known only once the point is. From
// a meeting of the iso line with the other offset surface at the start
// point's radius, the condition's root is found from the meeting, the offsets
// set from the law there and the side met again from the last meeting, while
// the root moves. On return the offsets are those of the start point again;
// hit, uvHit and tHit hold the last meeting, lawParameter the parameter whose
// offsets made it.
long my_settle_side_law(GkVariableRadiusFS& solver, my_side_law_condition& condition, unsigned long b, int uLine,
                        const GkVector2d* q, const GkIsoCurve& iso, const GkExtent1d& isoInterval,
                        const GkExtent2d* const* domains, const GkTsectPnt& from, int& hit, GkVector2d& uvHit,
                        double& tHit, double& lawParameter)
{
    GkSurface* const surfaces[2] = {solver.GetSurface(0), solver.GetSurface(1)};
    GkExtent1d range = solver.GetLawInterval();
    // The law parameter may run past its interval, as the spine can. For an interval of length 1
    // and an extension factor of 0.5 the range is expanded by 2.5.
    range.ExpandAbsolute(5.0 * solver.GetSurfaceExtensionFactor() * solver.GetLawInterval().GetLength());
    GkTsectPnt at = from;
    long status = 1000;
    for (int round = 0; round < 8 && hit && status == 1000; ++round) {
        GkVector2d uv[2];
        // On side b one coordinate is fixed by the iso line and the other is the running parameter
        // of the meeting; the opposite side takes the uv found on its surface.
        uv[b] = uLine ? GkVector2d(q[b].x, tHit) : GkVector2d(tHit, q[b].y);
        uv[1 - b] = uvHit;
        status = condition.Prepare(solver, uv);
        if (status != 1000)
            break;
        // The root by Newton's method from the parameter the offsets came
        // from, inside the range the step's Newton solve gives the parameter.
        double t = lawParameter;
        int footed = 0;
        for (int k = 0; k < 20 && status == 1000; ++k) {
            GkVector3d C[3];
            status = solver.EvaluateBaseCurve(t, 2, C);
            if (status != 1000)
                break;
            double f = 0.0, g = 0.0;
            condition.Value(C, f, g);
            // With no slope there is no Newton step. The loop ends without a root, and the meeting
            // already found stands with the parameter it was made from.
            if (!(gkos_Fabs(g) > 1e-300))
                break;
            double next = t - f / g;
            if (next < range.GetMin())
                next = range.GetMin();
            if (next > range.GetMax())
                next = range.GetMax();
            double const moved = gkos_Fabs(next - t);
            t = next;
            if (moved <= 1e-15 * (1.0 + gkos_Fabs(t))) {
                footed = 1;
                break;
            }
        }
        if (status != 1000 || !footed)
            break;
        // The root agrees with the parameter the present offsets came from, so meeting and
        // parameter belong together and the work is done.
        if (gkos_Fabs(t - lawParameter) <= 1e-12 * (1.0 + gkos_Fabs(lawParameter)))
            break;
        lawParameter = t;
        at.m_dLawParams[0] = t;
        status = solver.SetupOffsetValues(at, nullptr);
        if (status != 1000)
            break;
        double distance = 0.0;
        // Start values are copied because the same variables receive the results of the call.
        GkVector2d const start = uvHit;
        double const running = tHit;
        status = surfaces[1 - b]->LocalCurveIntersect(*domains[1 - b], iso, isoInterval,
                                                      solver.GetApproximationTol(), start, running, hit, uvHit,
                                                      tHit, distance);
    }
    // The offsets go back to the start point's on every way out of the loop. An earlier failure is
    // reported in preference to one from this reset.
    long const back = solver.SetupOffsetValues(from, nullptr);
    return status != 1000 ? status : back;
}

} // namespace

long GkFilletSolver::StepSolve(const GkTsectPnt& from, double& step, const GkExtent2d& domain0,
                               const GkExtent2d& domain1, int& found, int& clipped, int& zeroStep,
                               GkTsectPnt& result)
{
    // Goes from a spine point along its tangent to the next one. It ends in one of three ways: on
    // the side of a domain when the step was clipped, on a plane across the tangent at the step's
    // distance, or with found left at zero. The step is updated when the point ends on a side, so
    // callers must use the value that comes back.
    found = clipped = zeroStep = 0;
    gkfillet_step::EndedOnSide() = 0;
    my_forget_solved_feet();
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1006);
    GkVector2d const uv0 = from.m_vUV[0][0];
    GkVector2d const uv1 = from.m_vUV[1][0];
    GkVector2d const d0 = from.m_vUV[0][1];
    GkVector2d const d1 = from.m_vUV[1][1];
    unsigned long side = 0;
    double const r = gkfillet_step::Clip(uv0, d0, uv1, d1, domain0, domain1, step, clipped, side);
    // There is no room to move in this direction. The caller learns it from zeroStep, with found
    // at zero and a return of 1000.
    if (gkos_Fabs(r) < 1e-12) {
        zeroStep = 1;
        return 1000;
    }
    GkVector2d q[2];
    gkfillet_step::Land(uv0, d0, uv1, d1, domain0, domain1, r, q);
    const GkExtent2d* const domains[2] = {&domain0, &domain1};
    if (clipped && GetSolverType() == 7) {
        // The chamfer's section is clipped by the domain side: solve the
        // radius at which the contact on that side's iso line keeps the
        // distance. The solve moves the offsets; the guard puts them back.
        unsigned long const b = side;
        GkVector2d const lo = domains[b]->GetMin();
        GkVector2d const hi = domains[b]->GetMax();
        // Tells which coordinate of the landing point sits on the domain's limit. For u in [0, 4]
        // a landing at (4, 1.3) means the iso line u = 4 with running parameter 1.3; otherwise v
        // is the fixed one.
        int const uLine = gkos_Fabs(q[b].x - lo.x) < 1e-12 || gkos_Fabs(q[b].x - hi.x) < 1e-12;
        double value = 0.0;
        MY_CHECK(SetupOffsetValues(from, &value));
        GkVector2d points[2] = {q[0], q[1]};
        GkExtent2d boxes[2] = {domain0, domain1};
        int hit = 0;
        double radius = value;
        {
            GkFilletZeroOffsetGuard keep(*this);
            GkFindClippedRadiusEFO equation(this, b, boxes, uLine ? 0 : 1, uLine ? q[b].x : q[b].y, points);
            // The cast rests on the solver type alone: type 7 must be a GkConstantDistanceFS. In
            // the same way, types 2 and 6 are cast to GkVariableRadiusFS further down, so a new
            // solver must not reuse these numbers.
            double const distance = static_cast<GkConstantDistanceFS*>(this)->GetDistance();
            GkLocalSolve1d solve(equation, GkExtent1d(0.0, 10.0 * distance), 0);
            solve.SetDesiredAccuracy(1e-12);
            // A failure of this solve only means no hit. The step then falls through to the
            // general plane solve at the end.
            if (solve.SolveIt(value, m_dApproximationTol, hit, radius) != 1000)
                hit = 0;
        }
        if (hit) {
            found = 1;
            result.m_vUV[0][0] = points[0];
            result.m_vUV[1][0] = points[1];
            result.m_dLawParams[0] = radius;
            step = gkfillet_step::Rescale(uv0, d0, result.m_vUV[0][0], step);
            return 1000;
        }
    }
    if (clipped && GetSolverType() != 7) {
        // The spine reaches a side of one domain: follow that side's iso line
        // to where it meets the other offset surface.
        unsigned long const b = side;
        GkVector2d const lo = domains[b]->GetMin();
        GkVector2d const hi = domains[b]->GetMax();
        int const uLine = gkos_Fabs(q[b].x - lo.x) < 1e-12 || gkos_Fabs(q[b].x - hi.x) < 1e-12;
        double value = 0.0;
        MY_CHECK(SetupOffsetValues(from, &value));
        GkIsoCurve iso(*m_pSurfaces[b], uLine ? 0 : 1, uLine ? q[b].x : q[b].y, 0);
        iso.OnStack(m_pCreationContext);
        GkExtent1d const isoInterval = iso.GetNaturalInterval();
        int hit = 0;
        GkVector2d uvHit;
        double tHit = 0.0, distance = 0.0;
        double const running = uLine ? q[b].y : q[b].x;
        MY_CHECK(m_pSurfaces[1 - b]->LocalCurveIntersect(*domains[1 - b], iso, isoInterval, m_dApproximationTol,
                                                         q[1 - b], running, hit, uvHit, tHit, distance));
        // A law radius depends on where the point lands: the offsets of the
        // start only give a first meeting. The point's own law parameter is
        // the foot of the meeting on the base curve; the offsets are set from
        // it and the side met again until it stands, and the point carries
        // the parameter its offsets came from (a stale one would set the
        // next offsets off the section).
        double lawParameter = from.m_dLawParams[0];
        my_normal_plane_condition normalPlane;
        my_guide_plane_condition guidePlane;
        my_side_law_condition* const condition =
            GetSolverType() == 2 ? static_cast<my_side_law_condition*>(&normalPlane)
                                 : (GetSolverType() == 6 ? &guidePlane : nullptr);
        if (hit && condition)
            MY_CHECK(my_settle_side_law(*static_cast<GkVariableRadiusFS*>(this), *condition, b, uLine, q, iso,
                                        isoInterval, domains, from, hit, uvHit, tHit, lawParameter));
        if (hit) {
            if (uLine)
                q[b].y = tHit;
            else
                q[b].x = tHit;
            q[1 - b] = uvHit;
            // For this type the meeting only supplies a start. The section plane through the iso
            // line's point, across both normals at zero offset, is solved to get contacts and law
            // parameters together. A failure here is an error and does not fall through to the
            // general solve.
            if (GetSolverType() == 9) {
                long status = 1000;
                int ok = 0;
                {
                    GkFilletZeroOffsetGuard zero(*this);
                    GkVector3d n0, n1, isoPoint;
                    status = m_pSurfaces[0]->EvaluateNormal(q[0], 0, 0, n0);
                    if (status == 1000)
                        status = m_pSurfaces[1]->EvaluateNormal(q[1], 0, 0, n1);
                    if (status == 1000)
                        status = iso.EvaluatePoint(tHit, isoPoint);
                    GkVector3d plane = n0 * n1;
                    if (status == 1000)
                        status = plane.Unitize();
                    if (status == 1000)
                        status = PointOnPlaneSolve(isoPoint, plane, domain0, domain1, q[0], q[1], ok, result);
                }
                if (status != 1000)
                    MY_FAIL(status);
                if (!ok)
                    MY_FAIL(1001);
            } else {
                result.m_vUV[0][0] = q[0];
                result.m_vUV[1][0] = q[1];
                if (condition)
                    result.m_dLawParams[0] = lawParameter;
                // Marks a point that came straight from the side's iso line. StepSolve clears the
                // mark on entry, so it speaks only for the latest step.
                gkfillet_step::EndedOnSide() = 1;
            }
            found = 1;
            // The point has landed elsewhere than predicted, so the step is measured again from
            // the uv actually reached.
            step = gkfillet_step::Rescale(uv0, d0, result.m_vUV[0][0], step);
            return 1000;
        }
    }
    // Reached by an unclipped step and by a clipped one whose side gave no meeting. The landing uv
    // serve as the start values, and the law parameters are appended after them.
    unsigned long const n = GetJacobianSize();
    if (n < 4)
        MY_FAIL(1001);
    GkExtentNd box(n);
    box[0] = GkExtent1d(domain0.GetMin().x, domain0.GetMax().x);
    box[1] = GkExtent1d(domain0.GetMin().y, domain0.GetMax().y);
    box[2] = GkExtent1d(domain1.GetMin().x, domain1.GetMax().x);
    box[3] = GkExtent1d(domain1.GetMin().y, domain1.GetMax().y);
    // Four parameters and at most four extra unknowns: the arrays start in
    // buffers of that size here (they grow into the heap should they need to).
    int flagSlots[8] = {};
    double valueSlots[8] = {}, answerSlots[8] = {};
    GkTA<int> flags(8, flagSlots, 0);
    GkTA<double> values(8, valueSlots, 0);
    for (int k = 0; k < 4; ++k)
        flags.Add(0);
    values.Add(q[0].x);
    values.Add(q[0].y);
    values.Add(q[1].x);
    values.Add(q[1].y);
    unsigned long count = 4;
    GkSurface* other = m_pSurfaces[1];
    unsigned long index1 = 2;
    MY_CHECK(LoadInitialValues(count, 0, *m_pSurfaces[0], 0, other, index1, box, flags, values));
    if (values.GetSize() != n)
        MY_FAIL(1001);
    // The plane stands across the tangent at the signed distance step from the start, so the
    // tangent must be of unit length for step to be a length. A negative step goes backwards.
    GkVector3d const P = from.m_vPoint + step * from.m_vTangent;
    GkFilletSphereSolveENFO equations(from.m_vTangent, -P.Dot(from.m_vTangent), *this);
    GkLocalSolveNd solver(equations, &box, &flags);
    my_setup_solver(solver);
    GkTA<double> answer(8, answerSlots, 0);
    int got = 0;
    MY_CHECK(solver.SolveIt(values, m_dApproximationTol, got, answer));
    // As in PointOnPlaneSolve, a second try lets the plane follow the contacts. The point may then
    // lie at another distance than the one asked for.
    if (!got) {
        equations.SetPlaneAdjusts(1);
        MY_CHECK(solver.SolveIt(values, m_dApproximationTol, got, answer));
    }
    if (!got)
        return 1000;
    my_hold_solved_feet(m_pSurfaces);
    found = 1;
    result.m_vUV[0][0] = GkVector2d(answer[0], answer[1]);
    result.m_vUV[1][0] = GkVector2d(answer[index1], answer[index1 + 1]);
    for (unsigned long k = index1 + 2, e = 0; k < answer.GetSize(); ++k, ++e) {
        if (e >= 4)
            MY_FAIL(1001);
        result.m_dLawParams[e] = answer[k];
    }
    return 1000;
}

// ---- curve-based solvers ------------------------------------------------------------------------------

GkCurveBasedFS::GkCurveBasedFS(const GkContext& context, double approximationTol, double angleTol,
                               double tangencyTol)
    : GkFilletSolver(context, approximationTol, angleTol, tangencyTol), m_pBaseCurve(nullptr),
      m_pExtendedBaseCurve(nullptr)
{
}

// Only the extended curve is made and owned here. The base curve is referred to and stays with
// whoever supplied it.
GkCurveBasedFS::~GkCurveBasedFS()
{
    delete m_pExtendedBaseCurve;
    m_pExtendedBaseCurve = nullptr;
}

void GkCurveBasedFS::GetName(char* name)
{
    // The caller's buffer must hold at least 15 characters. The form that takes a size cuts the
    // name instead.
    std::strcpy(name, "GkCurveBasedFS");
}

long GkCurveBasedFS::GetSolverType()
{
    // StepSolve treats types 2, 6, 7 and 9 specially; 8 is none of them, so it gets the plain
    // handling.
    return 8;
}

long GkCurveBasedFS::EvaluateBaseCurve(double t, unsigned long derivatives, GkVector3d* values)
{
    // Once the curve has been extended, the extension serves all later calls, so values at nearby
    // parameters come from one and the same curve.
    GkCurve* curve = m_pExtendedBaseCurve ? static_cast<GkCurve*>(m_pExtendedBaseCurve) : m_pBaseCurve;
    if (!curve)
        MY_FAIL(1006);
    GkExtent1d const I = curve->GetNaturalInterval();
    if (t < I.GetMin() || t > I.GetMax()) {
        // Rounding just outside the interval is snapped to its end rather than answered with an
        // extension. For [0, 1] the margin is 2e-12.
        double const e = 1e-12 * (gkos_Fabs(I.GetMin()) + 1.0 + gkos_Fabs(I.GetMax()));
        if (t < I.GetMin() && t >= I.GetMin() - e)
            t = I.GetMin();
        else if (t > I.GetMax() && t <= I.GetMax() + e)
            t = I.GetMax();
    }
    if (t < I.GetMin() || t > I.GetMax()) {
        // Only a curve of this kind can be extended; for any other a parameter outside the
        // interval is an error.
        if (!curve->IsKindOf(14033))
            MY_FAIL(1001);
        GkBSplineCurve* extended = nullptr;
        const GkContext* context = curve->GetContext() ? curve->GetContext() : m_pCreationContext;
        MY_CHECK(static_cast<GkBSplineCurve*>(curve)->CreateExtendedCurve(*context, t, GK_CONTINUITY_TANGENT_DIRECTION, extended, 0));
        if (!extended)
            MY_FAIL(1006);
        // The curve being extended may itself be the earlier extension, so it is deleted only
        // after the new one has been made from it.
        delete m_pExtendedBaseCurve;
        m_pExtendedBaseCurve = extended;
        curve = extended;
    }
    MY_CHECK(curve->Evaluate(t, derivatives, 1, values));
    return 1000;
}

// ---- rail end on a side edge ----------------------------------------------------------------------

long my_calc_rail_x_edge(GkFilletVertex* vertex, GkFilletGeom* geom, unsigned long railIndex, GkFilletEdge* rail,
                         GkEdge* sideEdge, GkVector3d* nearPoint)
{
    railIndex = railIndex ? 1 : 0;
    GkFilletSolver* const solver = geom ? geom->GetFilletSolver() : nullptr;
    if (!vertex || !solver || !rail || !sideEdge || !sideEdge->GetCurve())
        MY_FAIL(1006);
    // Ends a rail on a side edge. The trim curve needed is the one on the rail's own surface, so
    // the edge's uses are searched for a face whose surface is the very base of the offset
    // surface, compared by address.
    const GkSurface* const S = my_base_of(solver->GetSurface(railIndex));
    GkTA<GkEdgeuse*> uses(0, nullptr, 0);
    sideEdge->GetEdgeuses(uses);
    GkEdgeuse* use = nullptr;
    for (unsigned long i = 0; i < uses.GetSize() && !use; ++i) {
        GkFace* const face = my_face_of(uses[i]);
        if (face && face->GetSurface() == S)
            use = uses[i];
    }
    if (!use)
        MY_FAIL(1006);
    GkExtent1d const I = sideEdge->GetInterval();
    GkTA<double> starts(0, nullptr, 0);
    if (nearPoint) {
        GkSolutionArray solutions;
        MY_CHECK(sideEdge->GetCurve()->GlobalPointSolve(I, 3, *nearPoint, 1e-6, nullptr, nullptr, 0, solutions));
        if (solutions.GetSize() == 0)
            MY_FAIL(1001);
        starts.Add(solutions[0].m_sStart.m_dParameters[0]);
    } else {
        // With no point to aim at, nine starts are spread over the inner part of the edge, at
        // tenths of its interval, and the first that leads to a solution is taken. With a near
        // point there is a single start, the edge parameter found for that point.
        for (int k = 1; k <= 9; ++k)
            starts.Add(I.Evaluate(0.1 * k));
    }
    GkFilletVertexuse* const end = static_cast<GkFilletVertexuse*>(vertex->GetVUAtRailEnd(geom, nullptr));
    if (!end)
        MY_FAIL(1006);
    // A reference, not a copy: the solve writes the result straight into the vertexuse's own
    // record. A start that finds nothing leaves it unchanged.
    GkTsectPnt& R = *end->GetTsectPnt();
    int found = 0;
    for (unsigned long k = 0; k < starts.GetSize() && !found; ++k) {
        double tOut = 0.0;
        MY_CHECK(solver->RailEdgeuseIntersect(railIndex, use, starts[k], found, R, tOut));
    }
    if (!found)
        MY_FAIL(1001);
    GkFace* const F = rail->GetOriginalFace();
    if (!F || !F->GetSurface())
        MY_FAIL(1006);
    GkVector3d P;
    // Evaluated on the face's own surface, so the vertex gets the contact on the face and not the
    // spine point on the offset surface.
    MY_CHECK(F->GetSurface()->EvaluatePoint(R.m_vUV[railIndex][0], P));
    vertex->SetOriginalUV(R.m_vUV[railIndex][0]);
    vertex->SetPoint(P);
    vertex->SetStatus(GK_FS_PROCESSED);
    // The mate ends the opposite rail at the same section. The solution already holds its uv on
    // the other side, so it is placed from that without another solve.
    GkFilletVertex* const mate = vertex->GetMate(0);
    if (mate) {
        GkFilletEdge* const other = geom->GetRail(1 - railIndex);
        GkFace* const G = other ? other->GetOriginalFace() : nullptr;
        if (!G || !G->GetSurface())
            MY_FAIL(1006);
        GkVector3d Q;
        MY_CHECK(G->GetSurface()->EvaluatePoint(R.m_vUV[1 - railIndex][0], Q));
        mate->SetOriginalUV(R.m_vUV[1 - railIndex][0]);
        mate->SetPoint(Q);
        mate->SetStatus(GK_FS_PROCESSED);
        GkFilletVertexuse* const mateEnd = static_cast<GkFilletVertexuse*>(mate->GetVUAtRailEnd(geom, nullptr));
        // The mate's record gets its own side's uv only; the full solution stays in the first
        // vertexuse's record.
        if (mateEnd)
            mateEnd->GetTsectPnt()->m_vUV[1 - railIndex][0] = R.m_vUV[1 - railIndex][0];
    }
    return 1000;
}
