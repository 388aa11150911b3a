// The sketch model: executive, points and curves, their links kept in pairs,
// the walks along chains, and deleting and replacing elements.

#include "GkSketch.h"

#include "GkCurve.h"
#include "GkSketchInternal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Mark held in user index 1 of an original that has no copy. Both MovePointers methods test for it
// before they use the index as a position in the array of copies.
constexpr unsigned long GKSK_NOT_COPIED = 99999999ul;

// Seeds the C library's generator with the time and the object's address and
// draws an identifier from it.
uint32_t my_SeededId(const void* object)
{
    // The address is mixed in so that two objects made within the same second still start from
    // different seeds. Only its low 32 bits count, and the sum may wrap, which is harmless for
    // unsigned values.
    const uint32_t seed = (uint32_t)time(nullptr) + (uint32_t)(uintptr_t)object;
    srand(seed);
    const uint32_t r1 = (uint32_t)rand();
    const uint32_t r2 = (uint32_t)rand();
    // Two draws are joined because one call to rand may yield as few as 15 bits. With r1 = 5 and
    // r2 = 3 the result is 5 + 196608 = 196613; an overflow wraps around.
    return r1 + (r2 << 16);
}

// Goes on with the generator where the last seeding left it, without seeding again. The copy
// constructor of the point uses it when the copy stays in the same sketch and needs an identifier
// of its own.
uint32_t my_NextId()
{
    const uint32_t r1 = (uint32_t)rand();
    const uint32_t r2 = (uint32_t)rand();
    return r1 + (r2 << 16);
}

template <class T> void my_RemoveAll(GkTA<T*>& list, const T* value)
{
    // Walks from the end, so a removal moves only elements that have already been looked at. Going
    // forward over a, b, b would skip the second b after the first was taken out.
    for (unsigned long i = list.GetSize(); i-- > 0;)
        if (list[i] == value)
            list.RemoveAt(i, 1);
}

template <class T> int my_Has(const GkTA<T*>& list, const T* value)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i)
        if (list[i] == value)
            return 1;
    return 0;
}

// Compares addresses only and never reads through the element asked about, so it can be asked
// about a pointer whose object may have been deleted. A null list or element gives 0.
int my_ListHas(const GkOwningTopology* list, const GkTopology* element)
{
    if (!list || !element)
        return 0;
    GkTopology* e = list->GetList();
    // The count limits the walk as well as the null link, so it ends after as many steps as the
    // list has elements.
    for (unsigned long n = list->GetSize(); e && n > 0; --n, e = e->GetNext())
        if (e == element)
            return 1;
    return 0;
}

// Whether elements taken from an owning list earlier are still in it, without
// touching one that is gone: while the list has lost exactly the elements
// reported gone, every other one is still there; otherwise it is walked.
// Never asked about an element reported gone.
class my_Survivors {
public:
    // The expected count is taken here, so the object has to be made before the first deletion it
    // is meant to notice. A null list makes Alive answer 0 for everything.
    explicit my_Survivors(const GkOwningTopology* list) : m_list(list), m_expected(list ? list->GetSize() : 0) {}
    void Gone() { --m_expected; }
    // Take a list of 5 with one element reported gone, so 4 are expected. If the size is 4,
    // nothing else was lost and the answer is yes without a walk. If it is 3, some other element
    // went along with the deleted one, and only a walk can tell which.
    int Alive(const GkTopology* element) const
    {
        return m_list && (m_list->GetSize() == m_expected || my_ListHas(m_list, element));
    }

private:
    const GkOwningTopology* m_list;
    unsigned long m_expected;
};

} // namespace

// ---- executive ------------------------------------------------------------------

GkSketchExecutive::GkSketchExecutive(const GkContext* context)
    : m_newChain(1), m_reservedFlag1(1), m_reservedFlag2(0), m_reservedValue(3.0), m_zOffset(0.0), m_autoTrim(0),
      m_autoBlend(0), m_autoFillet(0), m_autoFilletCornerType(0), m_autoFilletRadius(0.0), m_pointList(nullptr),
      m_curveList(nullptr), m_constructionCurve(nullptr), m_constructionPoint(nullptr), m_lastPoint(nullptr),
      m_previousPoint(nullptr), m_callback(nullptr)
{
    // The context comes first because the two lists below are allocated through this object.
    SetContext(context);
    m_box.Init();
    m_box.AddPoint3d(GkVector3d(0.0, 0.0, 0.0));
    m_box.AddPoint3d(GkVector3d(1.0, 1.0, 1.0));
    m_pointList = new (this) GkOwningTopology();
    m_curveList = new (this) GkOwningTopology();
    // A failed allocation is reported but does not end the constructor, which is why each list is
    // tested again before it gets its owner.
    if (!m_pointList || !m_curveList)
        gkos_ErrorMessage(1005L, "GkSketch", (unsigned long)__LINE__, "GK_ASSERT");
    if (m_pointList)
        m_pointList->SetOwner(this);
    if (m_curveList)
        m_curveList->SetOwner(this);
}

// Tears the sketch down in a fixed order: silence the callback, cut all links, delete points,
// delete curves, then delete the lists. The element destructors take themselves out of their
// lists, so the lists have to outlive the elements.
GkSketchExecutive::~GkSketchExecutive()
{
    // The destructor of a point sends an event through the callback. Clearing it first keeps the
    // listener from being called with a sketch that is half gone.
    m_callback = nullptr;
    gksk_GuardedNoThrow(__LINE__, [&]() {
        // The elements are copied into arrays because each deletion below shortens the list it
        // would otherwise be walking.
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        if (m_curveList)
            m_curveList->GetAllAs(curves);
        if (m_pointList)
            m_pointList->GetAllAs(points);
        // All curves lose their links before anything is deleted. A curve's destructor deletes its
        // dependents; with the links in place, a dependent would be deleted there and then a
        // second time by the loop over the array.
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            curves[i]->m_dependentCurves.ReSet();
            curves[i]->m_referenceCurves.ReSet();
            curves[i]->m_points.ReSet();
        }
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            points[i]->m_curves.ReSet();
            delete points[i];
        }
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    });
    m_constructionCurve = nullptr;
    m_constructionPoint = nullptr;
    delete m_curveList;
    delete m_pointList;
    m_curveList = m_pointList = nullptr;
}

// Besides forgetting the committed points, this sets m_newChain, which stops
// GetPreviousSketchPoint from falling back to the last element of the sketch when a point has no
// predecessor of its own.
void GkSketchExecutive::StartNewLoop()
{
    m_lastPoint = nullptr;
    m_previousPoint = nullptr;
    m_newChain = 1;
}

// The constructor of a new point reads these values once. Points that already exist keep the
// corner settings they have.
void GkSketchExecutive::SetAutoFillet(int on, unsigned long cornerType, double radius)
{
    m_autoFillet = on;
    m_autoFilletCornerType = cornerType;
    m_autoFilletRadius = radius;
}

// Looks the address up in the list without reading the curve, so callers use it to test pointers
// they stored earlier, before they follow or delete them.
int GkSketchExecutive::ContainsCurve(const GkSketchCurve* curve) const
{
    return my_ListHas(m_curveList, curve);
}

int GkSketchExecutive::ContainsPoint(const GkSketchPoint* point) const
{
    return my_ListHas(m_pointList, point);
}

// Gives the first match in list order, or null if there is none. The identifier is cut to 32 bits
// before the comparison, as that is the width stored in the curve.
void GkSketchExecutive::FindSketchCurveByID(unsigned long id, GkSketchCurve*& curve) const
{
    curve = nullptr;
    gksk_Guarded(__LINE__, [&]() {
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        m_curveList->GetAllAs(curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i]->m_id == (uint32_t)id) {
                curve = curves[i];
                // Leaves only the lambda; the result is already in the reference parameter.
                return;
            }
    });
}

// With marked set, only curves that carry flag 1 stay in the result. The array is thinned from the
// end so that removals do not shift entries still to be tested.
void GkSketchExecutive::GetSketchCurves(GkTA<GkSketchCurve*>& curves, int marked) const
{
    gksk_Guarded(__LINE__, [&]() {
        m_curveList->GetAllAs(curves);
        if (marked)
            for (unsigned long i = curves.GetSize(); i-- > 0;)
                if (!curves[i]->TestFlag(1))
                    curves.RemoveAt(i, 1);
    });
}

void GkSketchExecutive::GetSketchPoints(GkTA<GkSketchPoint*>& points, int marked) const
{
    gksk_Guarded(__LINE__, [&]() {
        m_pointList->GetAllAs(points);
        if (marked)
            for (unsigned long i = points.GetSize(); i-- > 0;)
                if (!points[i]->TestFlag(1))
                    points.RemoveAt(i, 1);
    });
}

// The positions come in the order of the point list and with the same filter as GetSketchPoints,
// so entry i here belongs to entry i there.
void GkSketchExecutive::GetPoints(GkTA<GkVector3d>& positions, int marked) const
{
    gksk_Guarded(__LINE__, [&]() {
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchPoints(points, marked);
        positions.ReSet();
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            positions.Add(points[i]->m_position);
    });
}

// The last point in list order, which need not be m_lastPoint. An empty list is reported as an
// error and gives null, so callers should ask only when the sketch has points.
GkSketchPoint* GkSketchExecutive::GetLastPoint() const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        if (!m_pointList->GetList()) {
            gkos_ErrorMessage(1005L, "GkSketch", (unsigned long)__LINE__, "GK_ASSERT");
            return nullptr;
        }
        return static_cast<GkSketchPoint*>(m_pointList->GetList()->GetLast());
    });
}

// Judges by the next-to-last curve of the list, not the last one: with 3 curves it looks at index
// 1. With fewer than 2 curves there is no such curve and the answer is null.
GkSketchPoint* GkSketchExecutive::GetLastPointOnCurve()
{
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    m_curveList->GetAllAs(curves);
    const unsigned long n = curves.GetSize();
    if (n < 2)
        return nullptr;
    GkSketchCurve* c = curves[n - 2];
    if (c->m_curveType == GK_SCT_SPAN_ARC)
        return m_previousPoint;
    // For a support curve the answer is taken from the curves built on it: the last point of its
    // last dependent. It is null if there is no dependent or that one has no points.
    if (c->m_classType == GK_SKC_SUPPORT) {
        if (!c->m_dependentCurves.GetSize())
            return nullptr;
        GkSketchCurve* d = c->m_dependentCurves[c->m_dependentCurves.GetSize() - 1];
        return d->m_points.GetSize() ? d->m_points[d->m_points.GetSize() - 1] : nullptr;
    }
    return m_lastPoint;
}

// The stored pointer is checked against the curve list first and dropped if the curve is no longer
// there, so a caller gets either a curve of this sketch or null.
GkSketchCurve* GkSketchExecutive::GetConstructionCurve()
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchCurve* {
        if (m_constructionCurve && !ContainsCurve(m_constructionCurve))
            m_constructionCurve = nullptr;
        return m_constructionCurve;
    });
}

// Takes the next-to-last curve out and inserts it again by the same call the curve constructor
// uses, so it ends up where a newly made curve would go. With fewer than two curves nothing
// changes.
long GkSketchExecutive::PushBackLastSketchCurve()
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        m_curveList->GetAllAs(curves);
        const unsigned long n = curves.GetSize();
        if (n >= 2) {
            m_curveList->Remove(curves[n - 2]);
            m_curveList->PostInsert(curves[n - 2]);
        }
        return 1000;
    });
}

// Turning curves into mirror lines also deletes everything built on them. The dependents are only
// collected in the first loop and deleted after it, so the links are not changed while they are
// being read.
long GkSketchExecutive::SetCurvesClassification(const GkTA<GkSketchCurve*>& curves, GkSKCClassType classType)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> doomed(0, nullptr, 0);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            curves[i]->SetClassification(classType);
            if (classType == GK_SKC_MIRROR_LINE)
                doomed.Append(curves[i]->m_dependentCurves);
        }
        // Deleting one curve also deletes its own dependents, which may stand further on in this
        // array, and two curves may share a dependent. The list is therefore asked again before
        // each deletion.
        for (unsigned long i = 0; i < doomed.GetSize(); ++i)
            if (ContainsCurve(doomed[i]))
                delete doomed[i];
        return 1000;
    });
}

// Cuts a line down to its first and last point, and an arc to its first two and its last. Other
// curve types are left alone. Points dropped here are deleted if no other curve uses them.
long GkSketchExecutive::ResetPointIndices(GkSketchCurve* curve)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        unsigned long kept = 0;
        if (curve->m_curveType == GK_SCT_LINE)
            kept = 2;
        else if (curve->m_curveType == GK_SCT_ARC)
            kept = 3;
        else
            return 1000;
        GkTA<GkSketchPoint*> unique(0, nullptr, 0);
        curve->GetUniqueSketchPoints(unique);
        if (unique.GetSize() <= kept)
            return 1000;
        // Takes the points to keep out of the array, so what is left is what must go. For a line
        // with A, B, C, D: removing the last leaves A, B, C, and removing kept - 1 = 1 from the
        // front leaves B, C. An arc with five points loses only the third and fourth.
        unique.RemoveLast();
        unique.RemoveAt(0, kept - 1);
        for (unsigned long i = 0; i < unique.GetSize(); ++i) {
            unique[i]->RemoveCurve(curve);
            RemoveUnReferencedSKPoint(unique[i]);
        }
        return 1000;
    });
}

// ---- deleting and replacing ------------------------------------------------------

long GkSketchExecutive::DeleteSketchCurve(GkSketchCurve* curve)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        // Points and references are copied now because the curve that holds them is gone by the
        // time the points are examined.
        GkTA<GkSketchPoint*> points(curve->m_points);
        GkTA<GkSketchCurve*> references(curve->m_referenceCurves);
        my_Survivors alive(m_pointList);
        for (unsigned long i = 0; i < references.GetSize(); ++i) {
            GkSketchCurve* r = references[i];
            // Only support curves of the point type go along with the curve. Other references stay
            // in the sketch and merely lose this curve from their dependents when its destructor
            // runs.
            if (r->m_curveType == GK_SCT_POINT && r->m_classType == GK_SKC_SUPPORT && ContainsCurve(r)) {
                curve->RemoveReference(r);
                DeleteSketchCurve(r);
            }
        }
        delete curve;
        GkTA<GkSketchPoint*> seen(0, nullptr, 0);
        for (unsigned long i = 0; i < points.GetSize(); ++i) {
            GkSketchPoint* p = points[i];
            // A closed curve lists its first point twice, as in A, B, C, A; the second A is
            // skipped by the seen list. That test has to come first, since Alive must not be asked
            // about a point already reported gone.
            if (!seen.AddUnique(p) || !alive.Alive(p))
                continue;
            // Read before the call, because the point may no longer exist after it.
            const int dies = !p->m_curves.GetSize();
            RemoveUnReferencedSKPoint(p);
            if (dies)
                alive.Gone();
        }
        return 1000;
    });
}

// Takes the head of the list anew each time instead of walking along it. One deletion can remove
// several curves, so a saved next pointer could lead to a curve that is gone.
long GkSketchExecutive::DeleteAllSketchCurves()
{
    while (m_curveList->GetList())
        DeleteSketchCurve(static_cast<GkSketchCurve*>(m_curveList->GetList()));
    return 1000;
}

// Deletes the point only if no curve uses it; its destructor takes it out of the point list. A
// caller that needs to know whether the point survived has to look at its curves beforehand, as
// DeleteSketchCurve does.
long GkSketchExecutive::RemoveUnReferencedSKPoint(GkSketchPoint* point)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (!point->m_curves.GetSize())
            delete point;
        return 1000;
    });
}

// Tries to heal the gap the point leaves. Between two pieces of two points each, or between two
// lines, the neighbouring points are joined. Otherwise the point is taken out of its curves, and
// curves left with too few points are deleted.
long GkSketchExecutive::DeleteSketchPoint(GkSketchPoint* point)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        // A copy, because every RemoveCurve below changes the point's own array.
        GkTA<GkSketchCurve*> c(point->m_curves);
        if (c.GetSize() == 2 && c[0] != c[1] && c[0]->m_curveType == GK_SCT_PIECE &&
            c[1]->m_curveType == GK_SCT_PIECE && c[0]->m_points.GetSize() == 2 && c[1]->m_points.GetSize() == 2) {
            GkSketchCurve* first = c[0];
            GkSketchCurve* second = c[1];
            point->RemoveCurve(first);
            point->RemoveCurve(second);
            // With pieces A-P and P-B and P being deleted, the first is left with A and the second
            // with B. The first takes B and becomes A-B. This must happen before the second is
            // deleted, or B would be without a curve and be deleted with it.
            if (second->m_points.GetSize())
                first->AddSketchPoint(second->m_points[0]);
            delete point;
            DeleteSketchCurve(second);
            if (first->m_referenceCurves.GetSize() == 1) {
                GkSketchCurve* base = first->m_referenceCurves[0];
                const unsigned long nb = base->m_points.GetSize();
                const unsigned long nf = first->m_points.GetSize();
                // If the joined piece now runs from the first to the last point of its support
                // curve, the split is fully undone. The piece is deleted and the support curve
                // becomes a normal curve again. Their common points survive because the support
                // curve still uses them.
                if (nb && nf && base->m_points[0] == first->m_points[0] &&
                    base->m_points[nb - 1] == first->m_points[nf - 1] && base->m_classType == GK_SKC_SUPPORT) {
                    DeleteSketchCurve(first);
                    base->SetClassification(GK_SKC_NORMAL);
                }
            }
            return 1000;
        }
        if (c.GetSize() == 2 && c[0]->m_curveType == GK_SCT_LINE && c[1]->m_curveType == GK_SCT_LINE) {
            GkSketchCurve* c0 = c[0];
            GkSketchCurve* c1 = c[1];
            unsigned long position = 0;
            // The position has to be read while the point is still linked, as RemoveCurve takes it
            // out of the line.
            const int found = c1->FindSketchPoint(point, position);
            point->RemoveCurve(c0);
            point->RemoveCurve(c1);
            // The branch picks the line that goes on. For A-P and P-B the point is at position 0
            // of the second line, so the first takes B and becomes A-B. For A-P and B-P it is at
            // position 1, so the second takes A and becomes B-A.
            if (!found || position != 0) {
                if (c0->m_points.GetSize()) {
                    GkSketchPoint* rest = c0->m_points[0];
                    c1->AddSketchPoint(rest);
                    rest->RemoveCurve(c0);
                }
            } else if (c1->m_points.GetSize()) {
                GkSketchPoint* rest = c1->m_points[0];
                c0->AddSketchPoint(rest);
                rest->RemoveCurve(c1);
            }
            delete point;
            return 1000;
        }
        GkTA<GkSketchCurve*> doomed(0, nullptr, 0);
        for (unsigned long i = 0; i < c.GetSize(); ++i) {
            GkSketchCurve* curve = c[i];
            // Losing a point turns this curve into the type without knots: the doubles are dropped
            // and of the longs only the first stays, so 4 values lose the 3 from index 1 on. The
            // type is changed before NeedsMorePoints below reads it.
            if (curve->m_curveType == GK_SCT_CONTROL_POINTS_KNOTS) {
                curve->m_curveType = GK_SCT_CONTROL_POINTS;
                curve->m_doubleData.ReSet();
                if (curve->m_longData.GetSize() > 1)
                    curve->m_longData.RemoveAt(1, curve->m_longData.GetSize() - 1);
            }
            point->RemoveCurve(curve);
            // Curves are only noted here. Deleting one at once could also delete a dependent that
            // stands later in the copied array and is still to be visited.
            if (curve->NeedsMorePoints())
                doomed.AddUnique(curve);
        }
        // Deleting a doomed curve takes its dependents with it, and these may be doomed as well;
        // the survivor check keeps them from being deleted twice.
        my_Survivors alive(m_curveList);
        for (unsigned long i = 0; i < doomed.GetSize(); ++i)
            if (alive.Alive(doomed[i])) {
                delete doomed[i];
                alive.Gone();
            }
        delete point;
        return 1000;
    });
}

long GkSketchExecutive::DeleteAllSketchPoints()
{
    GkTA<GkSketchPoint*> points(0, nullptr, 0);
    m_pointList->GetAllAs(points);
    // Deleting one point can remove others, for example when a joined piece is deleted and leaves
    // points without a curve. The rest of the copied array is therefore checked before each use.
    my_Survivors alive(m_pointList);
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        if (alive.Alive(points[i])) {
            DeleteSketchPoint(points[i]);
            alive.Gone();
        }
    return 1000;
}

// Puts one point in the place of another in all curves and deletes the replaced one. The position
// and corner data of the point that stays are not changed. Replacing a point by itself does
// nothing.
long GkSketchExecutive::ReplaceSketchPoint(GkSketchPoint* keep, GkSketchPoint* old)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (keep == old)
            return 1000;
        GkTA<GkSketchCurve*> curves(old->m_curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkSketchCurve* c = curves[i];
            // A support curve of the point type that consists of the old point alone is deleted
            // instead of being handed over.
            if (c->m_curveType == GK_SCT_POINT && c->m_classType == GK_SKC_SUPPORT && c->m_points.GetSize() == 1 &&
                c->m_points[0] == old && ContainsCurve(c)) {
                old->RemoveCurve(c);
                delete c;
            }
        }
        // One entry is added for each entry of the old point, which keeps the pairs matched. If a
        // closed curve lists the old point twice, the first pass changes both positions, the
        // second finds none left, and the new point still gets its two entries.
        for (unsigned long i = 0; i < old->m_curves.GetSize(); ++i) {
            GkSketchCurve* c = old->m_curves[i];
            keep->m_curves.Add(c);
            for (unsigned long k = 0; k < c->m_points.GetSize(); ++k)
                if (c->m_points[k] == old)
                    c->m_points[k] = keep;
        }
        // The curves no longer list the old point. If it kept its entries, its destructor would
        // look for itself in them and report an error.
        old->m_curves.ReSet();
        delete old;
        return 1000;
    });
}

long GkSketchExecutive::RemoveConstructCurve()
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (m_constructionCurve) {
            GkSketchCurve* c = m_constructionCurve;
            // The pointer is cleared before the curve is deleted, and the curve is deleted only if
            // the list still has it.
            m_constructionCurve = nullptr;
            if (ContainsCurve(c))
                delete c;
        }
        return 1000;
    });
}

// For each mirror line that precedes the curve in the list, this makes a mirror of the curve and,
// from the second usable line on, also a mirror of the image made for the line before. One line
// gives 1 new curve, two give 3, three give 5.
void GkSketchExecutive::AddGlobalMirrorCurves(GkSketchCurve* curve)
{
    const GkSKCClassType classType = curve->m_classType;
    if (classType == GK_SKC_MIRROR_LINE || classType == GK_SKC_UNMIRRORED || classType == GK_SKC_SUPPORT)
        return;
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    m_curveList->GetAllAs(all);
    GkTA<GkSketchCurve*> lines(0, nullptr, 0);
    // The walk stops at the curve itself, so it has to be in the list already, and mirror lines
    // that come after it have no effect.
    for (unsigned long i = 0; i < all.GetSize() && all[i] != curve; ++i)
        if (all[i]->m_classType == GK_SKC_MIRROR_LINE)
            lines.Add(all[i]);
    GkSketchCurve* previous = nullptr;
    for (unsigned long i = 0; i < lines.GetSize(); ++i) {
        GkSketchCurve* line = lines[i];
        const unsigned long n = line->m_points.GetSize();
        // Without two points the line gives no axis, so it is skipped and the previous image is
        // kept for the next line.
        if (n < 2)
            continue;
        auto mirror = [&](GkSketchCurve* of) {
            // The mirror type keeps the constructor from calling this method again; with another
            // type each image would be mirrored in turn without end.
            GkSketchCurve* m = new (this) GkSketchCurve(GK_SCT_MIRROR, classType, this);
            m->AddSketchPoint(line->m_points[0]);
            m->AddSketchPoint(line->m_points[n - 1]);
            // Being a dependent of its source, the image is deleted when the source is.
            m->ReferenceCurve(of);
            return m;
        };
        if (previous)
            mirror(previous);
        previous = mirror(curve);
    }
}

// ---- point ----------------------------------------------------------------------

void GkSketchPoint::my_Link(GkSketchExecutive* executive)
{
    gksk_Guarded(__LINE__, [&]() {
        if (!GetContext())
            GK_SKETCH_REPORT(1001);
        m_vectorList.SetContext(GetContext());
        if (executive && executive->m_pointList)
            executive->m_pointList->PostInsert(this);
    });
}

// Event 0 is sent when a point is made, 1 when it is destroyed and 2 when its position or corner
// radius changes. Without an executive or a callback nothing happens.
void GkSketchPoint::my_Event(long event)
{
    if (m_executive && m_executive->m_callback)
        m_executive->m_callback->SketchPointEvent(event, m_executive, this, 0);
}

GkSketchPoint::GkSketchPoint(GkSketchExecutive* executive)
    : m_id(0), m_position(0.0, 0.0, 0.0), m_pointData(0.0, 0.0, 0.0), m_vectorList(0, nullptr, 0), m_pointType(1),
      m_cornerType(0), m_cornerCurve(nullptr), m_curves(0, nullptr, 0), m_executive(executive)
{
    my_Link(executive);
    // The listener is called before the corner settings and the identifier are filled in, so
    // during this event the identifier is still 0.
    gksk_Guarded(__LINE__, [&]() { my_Event(0); });
    if (executive && executive->m_autoFillet) {
        m_cornerType = executive->m_autoFilletCornerType;
        // The radius lives in the x component, the same place SetCornerRadius writes to.
        m_pointData.x = executive->m_autoFilletRadius;
    }
    m_id = my_SeededId(this);
}

// Copies the values of a point, but its curve array still names the curves of the source.
// MovePointers has to run afterwards to turn those entries into the copied curves. Unlike the
// other constructor, this one sends no event.
GkSketchPoint::GkSketchPoint(GkSketchExecutive* executive, const GkSketchPoint& source)
    : m_id(0), m_position(0.0, 0.0, 0.0), m_pointData(0.0, 0.0, 0.0), m_vectorList(0, nullptr, 0), m_pointType(1),
      m_cornerType(0), m_cornerCurve(nullptr), m_curves(0, nullptr, 0), m_executive(executive)
{
    my_Link(executive);
    SetAllFlags(source.GetAllFlags());
    SetUserIndex1(source.GetUserIndex1());
    SetUserIndex2(source.GetUserIndex2());
    m_position = source.m_position;
    m_pointData = source.m_pointData;
    m_vectorList.Append(source.m_vectorList);
    m_pointType = source.m_pointType;
    m_cornerType = source.m_cornerType;
    // Each point owns its corner curve and deletes it, so the curve itself is copied and not just
    // the pointer. If the copy fails, the new point has none.
    if (source.m_cornerCurve && GetContext()) {
        GkCurve* copy = nullptr;
        if (source.m_cornerCurve->Copy(*GetContext(), copy) == 1000)
            m_cornerCurve = copy;
    }
    m_curves.Append(source.m_curves);
    // Within one sketch the copy gets a new identifier, so that it differs from its source; in
    // another sketch it keeps the old one.
    if (source.m_executive == executive)
        m_id = my_NextId();
    else
        m_id = source.m_id;
}

GkSketchPoint::~GkSketchPoint()
{
    if (m_executive && m_executive->m_constructionPoint == this)
        m_executive->m_constructionPoint = nullptr;
    // The committed points are plain pointers too; a chain must not go on
    // from a point that is gone.
    if (m_executive && m_executive->m_lastPoint == this)
        m_executive->m_lastPoint = nullptr;
    if (m_executive && m_executive->m_previousPoint == this)
        m_executive->m_previousPoint = nullptr;
    gksk_GuardedNoThrow(__LINE__, [&]() {
        // Sent while the point is still linked and listed, so the listener can still ask for its
        // curves.
        my_Event(1);
        GkTA<GkSketchCurve*> curves(m_curves);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            RemoveCurve(curves[i]);
        // The owner is compared first, so a point that is not in this list is not taken out of it.
        if (m_executive && m_executive->m_pointList && GetOwner() == m_executive->m_pointList)
            m_executive->m_pointList->Remove(this);
    });
    delete m_cornerCurve;
    m_cornerCurve = nullptr;
}

int GkSketchPoint::IsKindOf(long id) const
{
    return id == GK_TYPE_SKETCH_POINT ? 1 : GkTopology::IsKindOf(id);
}

void GkSketchPoint::Dump() const
{
    char line[400];
    // Very large coordinates can need more than 300 characters each, so three of them may not fit;
    // snprintf then cuts the line short instead of writing past the buffer.
    snprintf(line, sizeof line, "GkSketchPoint - Type = %ld, Point = %lf,%lf,%lf\n", (long)m_pointType,
             m_position.x, m_position.y, m_position.z);
    gkos_WriteBuffer(line);
}

void GkSketchPoint::SetPointSimple(const GkVector3d& position)
{
    // An exact comparison: the same position sends no event, while the slightest difference does.
    if (position.x == m_position.x && position.y == m_position.y && position.z == m_position.z)
        return;
    m_position = position;
    gksk_Guarded(__LINE__, [&]() { my_Event(2); });
}

void GkSketchPoint::SetCornerRadius(double radius)
{
    if (radius == m_pointData.x)
        return;
    m_pointData.x = radius;
    gksk_Guarded(__LINE__, [&]() { my_Event(2); });
}

// With positions given, it also tells where the point sits in each curve: the index, or -1 for the
// last place. In a curve of three points the answers are 0, 1 and -1.
void GkSketchPoint::GetSketchCurves(GkTA<GkSketchCurve*>& curves, GkTA<long>* positions) const
{
    gksk_Guarded(__LINE__, [&]() {
        curves = m_curves;
        if (!positions)
            return;
        positions->ReSet();
        for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
            unsigned long k = 0;
            GkSketchCurve* c = m_curves[i];
            if (!c->m_points.FindElement(const_cast<GkSketchPoint*>(this), k)) {
                GK_SKETCH_REPORT(1001);
                continue;
            }
            positions->Add(k + 1 == c->m_points.GetSize() ? -1L : (long)k);
        }
    });
}

void GkSketchPoint::GetSketchCurvesOriginals(GkTA<GkSketchCurve*>& curves)
{
    gksk_Guarded(__LINE__, [&]() {
        curves.ReSet();
        GkTA<GkSketchCurve*> pieces(0, nullptr, 0);
        int intersection = 0;
        for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
            GkSketchCurve* c = m_curves[i];
            if (c->m_curveType == GK_SCT_PIECE)
                pieces.Add(c);
            else if (c->m_curveType == GK_SCT_INTERSECTION)
                intersection = 1;
            else
                curves.Add(c);
        }
        // Pieces are added only if an intersection curve runs through the point and at most one
        // other curve was found. With two lines at the point, for example, the pieces are left
        // out.
        if (curves.GetSize() <= 1 && intersection)
            curves.Append(pieces);
    });
}

// Undoes the links on both sides: for every entry of the curve in this point, one entry of this
// point in the curve goes too. The loop is needed because a closed curve is listed twice. Callers
// that walk m_curves must work on a copy.
void GkSketchPoint::RemoveCurve(GkSketchCurve* curve)
{
    gksk_Guarded(__LINE__, [&]() {
        unsigned long i = 0;
        while (m_curves.FindElement(curve, i)) {
            m_curves.RemoveAt(i, 1);
            unsigned long k = 0;
            if (curve->m_points.FindElement(this, k))
                curve->m_points.RemoveAt(k, 1);
            else
                GK_SKETCH_REPORT(1001);
        }
    });
}

// Looks for the curve this point rests on. A point or piece curve with exactly one reference gives
// that reference; with anyEarlier, any curve that precedes the given one in the sketch will do.
// The first of the point's curves to meet either test decides.
GkSketchCurve* GkSketchPoint::GetDependentCurve(GkSketchCurve* curve, int anyEarlier)
{
    if (!anyEarlier && m_pointType != GK_SPT_ON_CURVE)
        return nullptr;
    GkTA<GkSketchCurve*> all(0, nullptr, 0);
    if (m_executive)
        m_executive->m_curveList->GetAllAs(all);
    // The constant serves here as a large start value, not as the mark for an uncopied element.
    unsigned long position = GKSK_NOT_COPIED;
    all.FindElement(curve, position);
    for (unsigned long i = 0; i < m_curves.GetSize(); ++i) {
        GkSketchCurve* c = m_curves[i];
        if ((c->m_curveType == GK_SCT_POINT || c->m_curveType == GK_SCT_PIECE) &&
            c->m_referenceCurves.GetSize() == 1)
            return c->m_referenceCurves[0];
        if (anyEarlier) {
            unsigned long at = 0;
            if (all.FindElement(c, at) && at < position)
                return c;
        }
    }
    return nullptr;
}

// Follows the last of the point's curves: first to the next point in it, then past its end into
// the neighbouring curve. A point without curves goes by the order of the point list. Null means
// that there is no next point.
GkSketchPoint* GkSketchPoint::GetNextSketchPoint(GkSketchPoint* avoid)
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        GkSketchPoint* candidate = nullptr;
        if (m_curves.GetSize()) {
            GkSketchCurve* c = m_curves[m_curves.GetSize() - 1];
            unsigned long k = 0;
            if (!c->m_points.FindElement(this, k)) {
                GK_SKETCH_REPORT(1001);
                return nullptr;
            }
            if (k + 1 < c->m_points.GetSize())
                candidate = c->m_points[k + 1];
            else
                candidate = c->GetNextSKPoint(1);
        } else {
            candidate = static_cast<GkSketchPoint*>(GetNext());
        }
        if (candidate == this)
            return nullptr;
        // If the walk would return to the point to avoid, it turns the other way. Null is passed
        // on so that the two methods cannot keep calling each other.
        if (avoid && candidate == avoid)
            candidate = GetPreviousSketchPoint(nullptr);
        return candidate;
    });
}

// The counterpart of GetNextSketchPoint, except that the fallbacks depend on m_newChain. While a
// chain is being continued, a point with no predecessor follows on from the end of the sketch;
// after StartNewLoop it has none.
GkSketchPoint* GkSketchPoint::GetPreviousSketchPoint(GkSketchPoint* avoid)
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        GkSketchPoint* candidate = nullptr;
        const int newChain = m_executive ? m_executive->m_newChain : 1;
        if (m_curves.GetSize()) {
            GkSketchCurve* c = m_curves[m_curves.GetSize() - 1];
            unsigned long k = 0;
            if (!c->m_points.FindElement(this, k)) {
                GK_SKETCH_REPORT(1001);
                return nullptr;
            }
            if (k > 0)
                candidate = c->m_points[k - 1];
            else {
                candidate = c->GetPreviousSKPoint(1);
                if (!candidate && !newChain)
                    candidate = static_cast<GkSketchPoint*>(GetLast());
            }
        } else if (!newChain && m_executive) {
            GkTopology* head = m_executive->m_curveList->GetList();
            GkSketchCurve* last = head ? static_cast<GkSketchCurve*>(head->GetLast()) : nullptr;
            if (last && last->m_points.GetSize())
                candidate = last->m_points[last->m_points.GetSize() - 1];
            else
                candidate = static_cast<GkSketchPoint*>(GetLast());
        }
        if (candidate == this)
            return nullptr;
        if (avoid && candidate == avoid)
            candidate = GetNextSketchPoint(nullptr);
        return candidate;
    });
}

// Collects the neighbours of this point in each of its curves. A point that is a neighbour through
// two curves is listed twice.
void GkSketchPoint::GetAdjacentSketchPoints(GkTA<GkSketchPoint*>& points, GkSketchPoint* avoid)
{
    gksk_Guarded(__LINE__, [&]() {
        points.ReSet();
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GkTA<long> positions(0, nullptr, 0);
        GetSketchCurves(curves, &positions);
        // Drops positions outside the curve, so the calls below may ask for k - 1 and k + 1
        // without testing the range.
        auto take = [&](const GkSketchCurve* c, long index) {
            if (index < 0 || (unsigned long)index >= c->m_points.GetSize())
                return;
            GkSketchPoint* p = c->m_points[(unsigned long)index];
            if (p && p != avoid)
                points.Add(p);
        };
        for (unsigned long i = 0; i < curves.GetSize() && i < positions.GetSize(); ++i) {
            const GkSketchCurve* c = curves[i];
            const long n = (long)c->m_points.GetSize();
            const long k = positions[i];
            // In a curve of four points, -1 stands for the last place, so index 2 is taken; 0
            // gives index 1; an inner point at 2 gives both 1 and 3.
            if (k == -1 && n > 1)
                take(c, n - 2);
            else if (k == 0 && n > 1)
                take(c, 1);
            else {
                take(c, k - 1);
                take(c, k + 1);
            }
        }
    });
}

// Run on a copied point to turn its links to the originals into links to the copies. Each original
// curve must hold in user index 1 its position in the array, or the mark for not copied. With
// indices 2, mark, 0 the point ends up with curves[2] and curves[0].
long GkSketchPoint::MovePointers(const GkTA<GkSketchPoint*>&, const GkTA<GkSketchCurve*>& curves)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> old(m_curves);
        m_curves.ReSet();
        for (unsigned long i = 0; i < old.GetSize(); ++i) {
            const unsigned long u = old[i]->GetUserIndex1();
            if (u != GKSK_NOT_COPIED && u < curves.GetSize())
                m_curves.Add(curves[u]);
        }
        return 1000;
    });
}

// ---- curve ----------------------------------------------------------------------

GkSketchCurve::GkSketchCurve(GkSketchCurveType type, GkSKCClassType classType, GkSketchExecutive* executive)
    : m_id(0), m_curveType(type), m_classType(classType), m_points(0, nullptr, 0), m_doubleData(0, nullptr, 0),
      m_longData(0, nullptr, 0), m_dependentCurves(0, nullptr, 0), m_referenceCurves(0, nullptr, 0),
      m_reservedDoubles(0, nullptr, 0), m_reservedFlags(0, nullptr, 0), m_curve(nullptr), m_interval(0.0, 1.0),
      m_executive(executive)
{
    gksk_Guarded(__LINE__, [&]() {
        GkContext const* context = GetContext();
        if (!context)
            GK_SKETCH_REPORT(1001);
        m_doubleData.SetContext(context);
        m_longData.SetContext(context);
        m_dependentCurves.SetContext(context);
        m_referenceCurves.SetContext(context);
        m_reservedDoubles.SetContext(context);
        m_reservedFlags.SetContext(context);
        // The curve must be in the list before AddGlobalMirrorCurves is called, because that
        // method looks for mirror lines only up to this curve.
        if (executive && executive->m_curveList)
            executive->m_curveList->PostInsert(this);
        m_interval = GkExtent1d(0.0, 1.0);
        m_id = my_SeededId(this);
        // A mirror line is a line whatever type was passed in.
        if (classType == GK_SKC_MIRROR_LINE)
            m_curveType = GK_SCT_LINE;
        // Images made by AddGlobalMirrorCurves come through this constructor too, and leaving them
        // out here ends the recursion. The curve has no points yet at this time; its images refer
        // to the curve itself, not to its points.
        if (m_curveType != GK_SCT_MIRROR && classType != GK_SKC_MIRROR_LINE && executive)
            executive->AddGlobalMirrorCurves(this);
    });
}

// Takes the curve out of every list that names it and, unless it is of the point type, deletes the
// curves built on it, and theirs in turn. Points stay in the sketch even if this was their last
// curve.
GkSketchCurve::~GkSketchCurve()
{
    if (m_executive && m_executive->m_constructionCurve == this)
        m_executive->m_constructionCurve = nullptr;
    gksk_GuardedNoThrow(__LINE__, [&]() {
        delete m_curve;
        m_curve = nullptr;
        // RemoveCurve shortens m_points, so the loop runs over a copy.
        GkTA<GkSketchPoint*> points(m_points);
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->RemoveCurve(this);
        for (unsigned long i = 0; i < m_referenceCurves.GetSize(); ++i)
            my_RemoveAll(m_referenceCurves[i]->m_dependentCurves, this);
        while (m_dependentCurves.GetSize()) {
            GkSketchCurve* d = m_dependentCurves[0];
            // The link is cut before the dependent is deleted, so the dependent's destructor does
            // not come back to this curve.
            d->RemoveReference(this);
            // A dependent that did not list this curve among its references
            // would keep the loop going.
            my_RemoveAll(m_dependentCurves, d);
            // Curves that depend on a point curve outlive it and only lose the reference.
            if (m_curveType != GK_SCT_POINT)
                delete d;
        }
        if (m_executive && m_executive->m_curveList && GetOwner() == m_executive->m_curveList)
            m_executive->m_curveList->Remove(this);
    });
}

int GkSketchCurve::IsKindOf(long id) const
{
    return id == GK_TYPE_SKETCH_CURVE ? 1 : GkTopology::IsKindOf(id);
}

void GkSketchCurve::Dump() const
{
    char line[200];
    snprintf(line, sizeof line, "GkSketchCurve -  Type = %d, Class = %d\n", (int)m_curveType, (int)m_classType);
    gkos_WriteBuffer(line);
    if (m_referenceCurves.GetSize()) {
        snprintf(line, sizeof line, " Ref Curves #=%ld,  [0] = \n", (long)m_referenceCurves.GetSize());
        gkos_WriteBuffer(line);
    }
    if (m_dependentCurves.GetSize()) {
        snprintf(line, sizeof line, " Dep Curves #=%ld,  [0] = \n", (long)m_dependentCurves.GetSize());
        gkos_WriteBuffer(line);
    }
}

// Tells whether the curve has fewer points than its type needs: two, three or one, by group. Types
// not listed never need more. The groups match those in CanTakeMorePoints, so a new type has to be
// entered in both.
int GkSketchCurve::NeedsMorePoints() const
{
    return gksk_Guarded(__LINE__, [&]() -> int {
        const unsigned long n = m_points.GetSize();
        switch (m_curveType) {
        case 0: case 1: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 13:
            return n < 2;
        case 2: case 12: case 15: case 22:
            return n < 3;
        case 14:
            return n == 0;
        default:
            return 0;
        }
    });
}

// Some types take points until the last is the same object as the first, as in A, B, C, A, which
// sets closed. The others are full at a fixed count. AddSketchPoint does not ask this itself, so
// the caller has to.
int GkSketchCurve::CanTakeMorePoints(int& closed) const
{
    closed = 0;
    return gksk_Guarded(__LINE__, [&]() -> int {
        const unsigned long n = m_points.GetSize();
        switch (m_curveType) {
        case 0: case 3: case 8: case 9: case 10: case 11:
            if (n >= 2 && m_points[0] == m_points[n - 1]) {
                closed = 1;
                return 0;
            }
            return 1;
        case 1: case 4: case 5: case 7: case 13:
            if (n == 2) {
                // A circle counts as closed once it has both points, though these differ.
                if (m_curveType == GK_SCT_CIRCLE)
                    closed = 1;
                return 0;
            }
            return 1;
        case 2: case 12: case 15: case 22:
            return n == 3 ? 0 : 1;
        case 14:
            return n > 0 ? 0 : 1;
        default:
            return 0;
        }
    });
}

// Links both sides, curve to point and point to curve. Repeating the last point is ignored once
// the curve has two points, but a curve that holds only A accepts A again and becomes A, A.
void GkSketchCurve::AddSketchPoint(GkSketchPoint* point)
{
    gksk_Guarded(__LINE__, [&]() {
        const unsigned long n = m_points.GetSize();
        if (n >= 2 && m_points[n - 1] == point)
            return;
        m_points.Add(point);
        point->m_curves.Add(this);
    });
}

// An index equal to the size appends. Unlike AddSketchPoint, it accepts a point that repeats its
// neighbour.
long GkSketchCurve::InsertSketchPoint(GkSketchPoint* point, unsigned long index)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (index > m_points.GetSize()) {
            GK_SKETCH_REPORT(1001);
            return 1001;
        }
        m_points.InsertAt(index, point, 1);
        point->m_curves.Add(this);
        return 1000;
    });
}

int GkSketchCurve::FindSketchPoint(GkSketchPoint* point, unsigned long& index) const
{
    return gksk_Guarded(__LINE__, [&]() -> int { return m_points.FindElement(point, index) ? 1 : 0; });
}

GkSketchPoint* GkSketchCurve::GetSketchPoint(unsigned long index) const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        if (index >= m_points.GetSize()) {
            gkos_ErrorMessage(1005L, "GkSketch", (unsigned long)__LINE__, "GK_ASSERT");
            return nullptr;
        }
        return m_points[index];
    });
}

void GkSketchCurve::GetSketchPoints(GkTA<GkSketchPoint*>& points) const
{
    points = m_points;
}

// Each point appears once, at its first place: the closed curve A, B, C, A gives A, B, C.
void GkSketchCurve::GetUniqueSketchPoints(GkTA<GkSketchPoint*>& points) const
{
    gksk_Guarded(__LINE__, [&]() {
        points.ReSet();
        for (unsigned long i = 0; i < m_points.GetSize(); ++i)
            points.AddUnique(m_points[i]);
    });
}

void GkSketchCurve::GetPoints(GkTA<GkVector3d>& positions) const
{
    gksk_Guarded(__LINE__, [&]() {
        positions.ReSet();
        for (unsigned long i = 0; i < m_points.GetSize(); ++i)
            positions.Add(m_points[i]->m_position);
    });
}

// Makes this curve a dependent of the given one, so it will be deleted with it. A curve cannot
// refer to itself or to one built on it, since that would make a ring of dependents.
long GkSketchCurve::ReferenceCurve(GkSketchCurve* curve)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        if (curve == this || IsDependentOn(curve)) {
            GK_SKETCH_REPORT(1001);
            return 1001;
        }
        m_referenceCurves.Add(curve);
        curve->m_dependentCurves.Add(this);
        return 1000;
    });
}

// Removes the link on both sides, including repeated entries. Afterwards deleting the other curve
// no longer deletes this one.
void GkSketchCurve::RemoveReference(GkSketchCurve* curve)
{
    gksk_Guarded(__LINE__, [&]() {
        unsigned long i = 0;
        while (m_referenceCurves.FindElement(curve, i)) {
            m_referenceCurves.RemoveAt(i, 1);
            my_RemoveAll(curve->m_dependentCurves, this);
        }
    });
}

// Mind the direction: the answer is 1 if the given curve is among the dependents of this one,
// directly or through others, not the other way round.
int GkSketchCurve::IsDependentOn(GkSketchCurve* curve)
{
    return gksk_Guarded(__LINE__, [&]() -> int {
        // Depth-first over the dependents; the visited list keeps a shared
        // dependent from being walked twice.
        GkTA<GkSketchCurve*> stack(m_dependentCurves);
        GkTA<GkSketchCurve*> seen(0, nullptr, 0);
        GkSketchCurve* c = nullptr;
        while (stack.Pop(c)) {
            if (c == curve)
                return 1;
            if (!seen.AddUnique(c))
                continue;
            stack.Append(c->m_dependentCurves);
        }
        return 0;
    });
}

void GkSketchCurve::GetAllReferencedCurves(GkTA<GkSketchCurve*>& curves)
{
    gksk_Guarded(__LINE__, [&]() {
        curves.ReSet();
        // Starts a new round of marks, so that those left by an earlier walk do not hide curves
        // from this one.
        NewMark();
        GkTA<GkSketchCurve*> stack(m_referenceCurves);
        GkSketchCurve* c = nullptr;
        while (stack.Pop(c)) {
            // Two curves may push the same reference before it is marked, so the test is repeated
            // when it is taken off the stack.
            if (c->IsMarked())
                continue;
            c->Mark();
            curves.Add(c);
            for (unsigned long i = 0; i < c->m_referenceCurves.GetSize(); ++i)
                if (!c->m_referenceCurves[i]->IsMarked())
                    stack.Add(c->m_referenceCurves[i]);
        }
    });
}

// Goes back one level only: a piece gives its first reference, even if that is itself a piece. Any
// other curve gives itself.
GkSketchCurve* GkSketchCurve::GetBaseCurve()
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchCurve* {
        if (m_curveType == GK_SCT_PIECE && m_referenceCurves.GetSize())
            return m_referenceCurves[0];
        return this;
    });
}

// Finds the one curve that continues this one at its start or end. Mirror, point, piece and
// composite curves do not count. If two different curves qualify, the way is not clear and the
// answer is null. The two output values have a meaning only if a curve is returned.
GkSketchCurve* GkSketchCurve::my_Neighbour(int atEnd, double& parameter, int& sameDirection) const
{
    const unsigned long n = m_points.GetSize();
    if (!n) {
        GK_SKETCH_REPORT(1001);
        return nullptr;
    }
    GkSketchPoint* p = atEnd ? m_points[n - 1] : m_points[0];
    GkSketchCurve* answer = nullptr;
    for (unsigned long i = 0; i < p->m_curves.GetSize(); ++i) {
        GkSketchCurve* c = p->m_curves[i];
        if (c == this || c->m_curveType == GK_SCT_MIRROR || c->m_curveType == GK_SCT_POINT ||
            c->m_curveType == GK_SCT_PIECE || c->m_curveType == GK_SCT_COMPOSITE)
            continue;
        if (answer) {
            if (c != answer)
                return nullptr;
            continue;
        }
        answer = c;
        unsigned long k = 0;
        if (!c->m_points.FindElement(p, k)) {
            answer = nullptr;
            continue;
        }
        // Example: this curve ends at P and the neighbour is P, Q, R. Then atEnd is 1 and k is 0,
        // so the parameter is the start of the neighbour's interval and the direction is the same.
        // For R, Q, P it is the end of the interval and the opposite direction.
        if (k == 0) {
            parameter = c->m_interval.GetMin();
            sameDirection = atEnd ? 1 : 0;
        } else if (k + 1 == c->m_points.GetSize()) {
            parameter = c->m_interval.GetMax();
            sameDirection = atEnd ? 0 : 1;
        } else {
            // The neighbour only passes through the point with an inner point, so it does not
            // continue the chain; the search goes on with the other curves.
            answer = nullptr;
        }
    }
    return answer;
}

GkSketchCurve* GkSketchCurve::GetNextSketchCurve(double& parameter, int& sameDirection) const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchCurve* { return my_Neighbour(1, parameter, sameDirection); });
}

GkSketchCurve* GkSketchCurve::GetPreviousSketchCurve(double& parameter, int& sameDirection) const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchCurve* { return my_Neighbour(0, parameter, sameDirection); });
}

// Counts points into the next curve, starting from the shared one: k = 0 is the shared point and k
// = 1 the one after it. Null if there is no single neighbour or it has too few points.
GkSketchPoint* GkSketchCurve::GetNextSKPoint(unsigned long k) const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        double parameter = 0.0;
        int same = 0;
        GkSketchCurve* next = GetNextSketchCurve(parameter, same);
        if (!next)
            return nullptr;
        GkTA<GkSketchPoint*> points(next->m_points);
        const unsigned long n = points.GetSize();
        // The array is turned so that the shared point comes last. A neighbour P, Q, R joined at P
        // becomes R, Q, P, and k = 1 gives index 3 - 1 - 1 = 1, which is Q.
        if (same == 1 && n)
            points.ReverseArray(0, n);
        if (k + 1 > n)
            return nullptr;
        return points[n - 1 - k];
    });
}

GkSketchPoint* GkSketchCurve::GetPreviousSKPoint(unsigned long k) const
{
    return gksk_Guarded(__LINE__, [&]() -> GkSketchPoint* {
        double parameter = 0.0;
        int same = 0;
        GkSketchCurve* previous = GetPreviousSketchCurve(parameter, same);
        if (!previous)
            return nullptr;
        GkTA<GkSketchPoint*> points(previous->m_points);
        const unsigned long n = points.GetSize();
        // The test is the reverse of the one in GetNextSKPoint: here the neighbour runs the same
        // way when it ends at the shared point, so only one that starts there has to be turned.
        if (same == 0 && n)
            points.ReverseArray(0, n);
        if (k + 1 > n)
            return nullptr;
        return points[n - 1 - k];
    });
}

// Collects all normal curves that hang together by their end points, branches included, so the
// result need not be a single loop nor be in chain order. It is empty if this curve is not normal
// or has no points.
void GkSketchCurve::GetCurveLoop(GkTA<GkSketchCurve*>& curves)
{
    curves.ReSet();
    GkTA<GkSketchCurve*> stack(0, nullptr, 0);
    stack.Add(this);
    GkSketchCurve* c = nullptr;
    while (stack.Pop(c)) {
        const unsigned long n = c->m_points.GetSize();
        // A curve can be put on the stack several times before it is taken up, so it is checked
        // again here.
        if (!n || c->m_classType != GK_SKC_NORMAL || my_Has(curves, c))
            continue;
        curves.Add(c);
        GkSketchPoint* ends[2] = {c->m_points[0], c->m_points[n - 1]};
        for (int e = 0; e < 2; ++e) {
            GkSketchPoint* p = ends[e];
            for (unsigned long i = 0; i < p->m_curves.GetSize(); ++i) {
                GkSketchCurve* o = p->m_curves[i];
                unsigned long k = 0;
                if (!o->m_points.FindElement(p, k))
                    continue;
                // Only curves that have this point at one of their ends are followed; one that
                // merely passes through it is not.
                if ((k == 0 || k + 1 == o->m_points.GetSize()) && !my_Has(curves, o))
                    stack.Add(o);
            }
        }
    }
}

// Run on a copied curve whose arrays still name the originals. User index 1 of each original gives
// the position of its copy. The point and curve versions each rebuild only their own side of a
// pair, so both have to run for all copied elements.
long GkSketchCurve::MovePointers(const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchPoint*> oldPoints(m_points);
        m_points.ReSet();
        for (unsigned long i = 0; i < oldPoints.GetSize(); ++i) {
            const unsigned long u = oldPoints[i]->GetUserIndex1();
            if (u != GKSK_NOT_COPIED && u < points.GetSize())
                m_points.Add(points[u]);
        }
        GkTA<GkSketchCurve*> oldReferences(m_referenceCurves);
        m_referenceCurves.ReSet();
        for (unsigned long i = 0; i < oldReferences.GetSize(); ++i) {
            GkSketchCurve* r = oldReferences[i];
            const unsigned long u = r->GetUserIndex1();
            if (u == GKSK_NOT_COPIED) {
                // A copy in the same sketch stays built on the original; a
                // curve of another sketch would outlive this one's link to
                // it (neither sketch unlinks the other's elements), so there
                // the link goes like every other one to what was not copied.
                if (r->m_executive != m_executive)
                    continue;
                m_referenceCurves.Add(r);
                // The original was not copied and so has no MovePointers run of its own; its side
                // of the pair is added here. From then on, deleting the original reaches the copy
                // as well.
                r->m_dependentCurves.Add(this);
            } else if (u < curves.GetSize()) {
                // Only one side is set here, because the copied reference rebuilds its list of
                // dependents in its own call.
                m_referenceCurves.Add(curves[u]);
            }
        }
        GkTA<GkSketchCurve*> oldDependents(m_dependentCurves);
        m_dependentCurves.ReSet();
        for (unsigned long i = 0; i < oldDependents.GetSize(); ++i) {
            const unsigned long u = oldDependents[i]->GetUserIndex1();
            // Dependents that were not copied are dropped, as they are still built on the original
            // curve.
            if (u != GKSK_NOT_COPIED && u < curves.GetSize())
                m_dependentCurves.Add(curves[u]);
        }
        return 1000;
    });
}
