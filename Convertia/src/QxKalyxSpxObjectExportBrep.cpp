// Kernel B-reps into neutral solids over one topology store.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectExportInternal.h"

#include "QxCommon.h"
#include "QxKalyxTrim.h"
#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "QxStdAutoPtr.h"
#include "QxTopology.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <algorithm>

namespace {

typedef QxShieldContainerOfPointers<QxStdVector<QxSpxBrep*>, QxSpxBrep* const*> BrepShield;
typedef QxShieldContainerOfPointers<QxStdVector<QxSpxShell*>, QxSpxShell* const*> ShellShield;

// Deletes the shells of a list of (shell, flag) pairs unless released.
class QxShieldVectorShellAndFlag {
public:
    explicit QxShieldVectorShellAndFlag(QxStdVector<QxKalyxShellExporter::ShellAndFlag>& shells)
        : m_rShells(shells), m_bArmed(true)
    {
    }
    ~QxShieldVectorShellAndFlag()
    {
        if (!m_bArmed)
            return;
        for (std::uint32_t i = 0; i < m_rShells.size(); ++i)
            delete m_rShells[i].first;
    }
    void Release() { m_bArmed = false; }

    QxShieldVectorShellAndFlag(QxShieldVectorShellAndFlag const&) = delete;
    QxShieldVectorShellAndFlag& operator=(QxShieldVectorShellAndFlag const&) = delete;

private:
    // A reference, not a copy: shells pushed after the shield was built are covered too, and
    // entries are read only when the shield is destroyed. The list must therefore outlive the
    // shield.
    QxStdVector<QxKalyxShellExporter::ShellAndFlag>& m_rShells;
    bool m_bArmed;
};

// A B-rep of one face: its shell closed when the face closes on itself.
long my_OneFaceBrep(QxSpxSolidComponents const& store, std::uint32_t face, bool sense, QxSpxBrep*& result)
{
    result = nullptr;
    QxStdAutoPtr<QxSpxShell> shell(new QxSpxShell(store));
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(store));
    if (!shell.get() || !brep.get())
        QXEXPORT_FAIL(1002);
    QxStdVector<QxSpxFaceUse> one;
    one.push_back(QxSpxFaceUse(face, sense));
    QXEXPORT_CHECK(QxFOIsOkay(one));
    QXEXPORT_CHECK(shell->SetFaces(one));
    // A closed shell, such as that of a full sphere, makes a solid through Create; any other face
    // becomes an open shell of the B-rep.
    if (shell->IsClosed())
        QXEXPORT_CHECK(brep->Create(shell.release(), false, false));
    else
        QXEXPORT_CHECK(brep->AddOpenShell(shell.release(), false));
    result = brep.release();
    return 1000;
}

// Appends and reports whether the list is still sound. On failure the caller still owns a pointer
// it tried to append, which is why callers release or null their own pointer only afterwards.
template <class T>
long my_Push(QxStdVector<T>& list, T const& item)
{
    list.push_back(item);
    return QxFOIsOkay(list);
}

// Marks a memo entry made ahead of its element's conversion.
std::uint32_t const kNotYet = 0xffffffffu;

// Gives a memo map an entry for every element up front, so that recording a
// conversion later never shifts the map's entries: element by element, a
// block of ten thousand faces would spend its time moving them.
template <class T>
long my_Prepare(GkTA<T*> const& elements, QxStdMap<T const*, std::uint32_t>& map)
{
    // The entries are sorted by key and freed of duplicates before the map adopts them, as
    // AdoptSorted takes them in the order given. Equal keys must be neighbours for std::unique to
    // find them, so the sort has to come first. Elements A, B, A end up as two entries, both
    // marked kNotYet.
    typedef typename QxStdMap<T const*, std::uint32_t>::Entry Entry;
    QxStdVector<Entry> entries;
    for (unsigned long i = 0; i < elements.GetSize(); ++i)
        entries.push_back(Entry(elements[i], kNotYet));
    QXEXPORT_CHECK(QxFOIsOkay(entries));
    std::sort(entries.begin(), entries.end(),
              [](Entry const& a, Entry const& b) { return QxKeyLess(a.first, b.first); });
    Entry* end = std::unique(entries.begin(), entries.end(),
                             [](Entry const& a, Entry const& b) { return a.first == b.first; });
    while (entries.end() != end)
        entries.pop_back();
    QXEXPORT_CHECK(QxFOIsOkay(entries));
    map.AdoptSorted(entries);
    QXEXPORT_CHECK(QxFOIsOkay(map));
    return 1000;
}

// The store index an element was converted to, if it was.
template <class T>
bool my_Known(QxStdMap<T const*, std::uint32_t>& map, T const* element, std::uint32_t& index)
{
    // An entry marked kNotYet counts as unknown, just like a missing one. The lookup therefore
    // works both on prepared maps and on the emptied maps of the exploded conversion. The index is
    // left alone when the answer is false.
    typename QxStdMap<T const*, std::uint32_t>::Entry* found = map.find(element);
    if (found == map.end() || found->second == kNotYet)
        return false;
    index = found->second;
    return true;
}

} // namespace

// True when both sides of the face look into the same shell, as with a sheet or a face hanging
// from a solid. A null faceuse or one without a mate gives false.
bool AreBothFaceusesInTheSameShell(GkFaceuse const* faceuse)
{
    GkFaceuse const* mate = faceuse ? faceuse->GetOtherFaceuse() : nullptr;
    return mate && mate->GetShell() == faceuse->GetShell();
}

// A shell is open when every one of its faces has both sides in it, so that it encloses nothing.
// One faceuse whose mate lies in another shell is enough to call it closed: a box with a hanging
// face is closed, a lone sheet is open. A shell without faceuses reports open.
long IsShellOpen(GkShell const* shell, bool& open)
{
    open = true;
    QXEXPORT_ASSERT(shell && shell->IsFaceuseShell());
    GkTA<GkFaceuse*> uses(*shell->GetContext());
    QXEXPORT_CHECK(shell->GetFaceuses(uses));
    for (unsigned long i = 0; i < uses.GetSize(); ++i)
        if (!AreBothFaceusesInTheSameShell(uses[i])) {
            open = false;
            break;
        }
    return 1000;
}

// Compares numbers only, not which faces are involved. The cavity test in
// ProcessClosedShellInVoidRegion uses it to tell whether the far side of a shell has extra faces
// attached.
bool FaceuseCountEqual(GkShell const* first, GkShell const* second)
{
    GkTA<GkFaceuse*> a(*first->GetContext()), b(*second->GetContext());
    first->GetFaceuses(a);
    second->GetFaceuses(b);
    return a.GetSize() == b.GetSize();
}

long QxKalyxToSpxObject::ConvertGkBrep(GkBrep const* brep, QxSpxAbstractSolid*& result)
{
    result = nullptr;
    if (!brep)
        QXEXPORT_FAIL(1006);
    // This must come before the export, because ConvertLoop only reads the trim curves found on
    // the edgeuses and makes none itself.
    QXEXPORT_CHECK(QxKalyxTrimmingTools::CreateUVTrimCurves(brep));
    // The exporter lives for this one B-rep, and its topology store and memo maps with it.
    // Vertices, edges and faces are thus shared within a B-rep, not between two B-reps.
    QxKalyxShellExporter exporter(*brep->GetContext(), *this);
    return exporter.ConvertBrep(brep, result);
}

QxKalyxShellExporter::QxKalyxShellExporter(GkContext const& context, QxKalyxToSpxObject& converter)
    : m_rConverter(converter), m_pStore(new QxSpxSolidComponents())
{
    (void)context;
}

QxKalyxShellExporter::~QxKalyxShellExporter()
{
    delete m_pStore;
}

QxSpxSolidComponents const& QxKalyxShellExporter::GetComponents() const
{
    return *m_pStore;
}

// Adds the vertex on first request and returns the remembered index afterwards, so edges that meet
// at a vertex refer to the same store entry.
long QxKalyxShellExporter::ConvertVertex(GkVertex const* vertex, std::uint32_t& index)
{
    if (my_Known(m_Vertices, vertex, index))
        return 1000;
    QXEXPORT_CHECK(m_pStore->AddVertex(QxConvertPoint(vertex->GetPoint()), index));
    m_Vertices[vertex] = index;
    QXEXPORT_CHECK(QxFOIsOkay(m_Vertices));
    return 1000;
}

long QxKalyxShellExporter::ConvertEdge(GkEdge const* edge, std::uint32_t& index)
{
    if (my_Known(m_Edges, edge, index))
        return 1000;
    QxSpxCurve* curve = nullptr;
    QXEXPORT_CHECK(m_rConverter.ConvertGkCurve(edge->GetCurve(), edge->GetInterval(), curve));
    // Holds the curve while the vertices are converted, since either conversion may return early.
    QxStdAutoPtr<QxSpxCurve> held(curve);
    // The vertex at the curve's start: the store's edges run from their first
    // vertex, and readers turn curves to meet them.
    GkVertex const* start = edge->GetStartVertex();
    std::uint32_t first = 0, second = 0;
    QXEXPORT_CHECK(ConvertVertex(start, first));
    // The vertices go in before the edge because AddEdge takes their indices. If both ends are the
    // same vertex, the second call finds the index that the first one recorded.
    QXEXPORT_CHECK(ConvertVertex(edge->GetOtherVertex(start), second));
    QXEXPORT_CHECK(m_pStore->AddEdge(first, held.release(), true, second, edge->GetTolerance(), index));
    m_Edges[edge] = index;
    QXEXPORT_CHECK(QxFOIsOkay(m_Edges));
    return 1000;
}

// Adds an empty loop to the store and then appends its edges in the order the kernel lists them.
// Parameter curves go along only if the surface says its parameterization is correct; otherwise
// the loop has just its edges. Unlike faces, edges and vertices, a loop is not looked up in a
// memo, so each call adds a new one.
long QxKalyxShellExporter::ConvertLoop(GkLoopuse const* loopuse, QxSpxSurface const* surface, std::uint32_t& index)
{
    QXEXPORT_CHECK(m_pStore->AddLoop(index));
    GkTA<GkEdgeuse*> uses(*loopuse->GetContext());
    loopuse->GetEdgeuses(uses);
    bool parameterCurves = surface->NurbsParameterizationCorrect();
    // A writer that needs the loop's curves in step (SAT) takes them all or
    // none: a loop with an edgeuse that has no trim goes without.
    if (m_rConverter.GetRequiresSyncedUVCurves())
        for (unsigned long i = 0; parameterCurves && i < uses.GetSize(); ++i)
            parameterCurves = uses[i]->GetUVTrimCurvePointer() != nullptr;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse const* use = uses[i];
        std::uint32_t edge = 0;
        QXEXPORT_CHECK(ConvertEdge(use->GetEdge(), edge));
        bool const sense = use->GetOrientation() == 1;
        QxStdVector<QxSpxCurve*> curves;
        QxStdAutoPtr<QxSpxCurve> flat;
        GkBSplineCurve const* trim = use->GetUVTrimCurvePointer();
        if (parameterCurves && trim) {
            QxSpxCurve* converted = nullptr;
            QXEXPORT_CHECK(m_rConverter.ConvertGkCurve(trim, converted));
            flat.reset(converted);
            // An edgeuse running against its edge gets a reversed copy of its trim. The copy has
            // to exist before flat is reset, as flat owns the curve it is made from.
            if (!sense) {
                QxSpxCurve* reversed = nullptr;
                QXEXPORT_CHECK(converted->MakeReversedCopy(reversed));
                flat.reset(reversed);
            }
            QXEXPORT_CHECK(my_Push(curves, flat.get()));
        }
        // The store owns the taken curves whatever it answers.
        flat.release();
        // The call is made for every edgeuse, with an empty curve list when there is no parameter
        // curve to pass, so a missing trim never drops an edge from the loop.
        QXEXPORT_CHECK(m_pStore->AddLoopEdge(index, true, edge, sense, curves, true));
    }
    return 1000;
}

// Converts bottom up: surface, then loops with their edges and vertices, then attributes, and last
// the face that ties their indices together. The index is remembered, so the second side of a
// face, or another shell that reaches it, reuses the same store face and differs only in the sense
// its caller gives it.
long QxKalyxShellExporter::ConvertFace(GkFace const* face, std::uint32_t& index)
{
    if (my_Known(m_Faces, face, index))
        return 1000;
    QxSpxSurface* surface = nullptr;
    QXEXPORT_CHECK(m_rConverter.ConvertGkSurface(face->GetSurface(), surface));
    QxStdAutoPtr<QxSpxSurface> held(surface);
    GkTA<GkLoopuse*> loopuses(*face->GetContext());
    face->GetUpwardLoopuses(loopuses);
    QxStdVector<std::uint32_t> loops;
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        std::uint32_t loop = 0;
        // The loops read the surface through the plain pointer while held still owns it. It may be
        // released only in the AddNewFace call, after the last loop is done.
        QXEXPORT_CHECK(ConvertLoop(loopuses[i], surface, loop));
        QXEXPORT_CHECK(my_Push(loops, loop));
    }
    QxSpxAttribute* attributes = nullptr;
    QXEXPORT_CHECK(m_rConverter.ConvertGkAttributes(face, attributes));
    QXEXPORT_CHECK(m_pStore->AddNewFace(held.release(), true, true, loops, face->GetTolerance(), attributes, index));
    m_Faces[face] = index;
    QXEXPORT_CHECK(QxFOIsOkay(m_Faces));
    return 1000;
}

long QxKalyxShellExporter::ConvertClosedShell(GkShell const* shell, QxStdAutoPtr<QxSpxShell>& result)
{
    return ConvertShellFaces(shell, false, result);
}

long QxKalyxShellExporter::ConvertNMTShell(GkShell const* shell, QxStdAutoPtr<QxSpxShell>& result)
{
    // Faces that an earlier shell took stay with it.
    return ConvertShellFaces(shell, true, result);
}

long QxKalyxShellExporter::ConvertShellFaces(GkShell const* shell, bool skipTaken, QxStdAutoPtr<QxSpxShell>& result)
{
    GkTA<GkFaceuse*> uses(*shell->GetContext());
    QXEXPORT_CHECK(shell->GetFaceuses(uses));
    QxStdVector<QxSpxFaceUse> faces;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        std::uint32_t face = 0;
        // A face with both sides in this shell is taken at its first faceuse and skipped at the
        // second, so it appears once. With skipTaken false, ConvertFace returns the remembered
        // index and the face is listed once for each side.
        if (skipTaken && my_Known(m_Faces, static_cast<GkFace const*>(uses[i]->GetFace()), face))
            continue;
        QXEXPORT_CHECK(ConvertFace(uses[i]->GetFace(), face));
        QXEXPORT_CHECK(my_Push(faces, QxSpxFaceUse(face, uses[i]->GetOrientation() == 1)));
    }
    QxStdAutoPtr<QxSpxShell> made(new QxSpxShell(*m_pStore));
    if (!made.get())
        QXEXPORT_FAIL(1002);
    QXEXPORT_CHECK(made->SetFaces(faces));
    result.reset(made.release());
    return 1000;
}

// Both sides of each face are in an open shell, so taking only orientation 1 lists every face
// once: a sheet of 3 faces has 6 faceuses and gives 3 entries. SortFacesIntoShells then divides
// them, so one kernel shell may come back as several neutral ones.
long QxKalyxShellExporter::ConvertOpenShell(GkShell const* shell, QxStdVector<QxSpxShell*>& result)
{
    GkTA<GkFaceuse*> uses(*shell->GetContext());
    QXEXPORT_CHECK(shell->GetFaceuses(uses));
    QxStdVector<QxStdPair<unsigned int, bool> > faces;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        if (uses[i]->GetOrientation() != 1)
            continue;
        std::uint32_t face = 0;
        QXEXPORT_CHECK(ConvertFace(uses[i]->GetFace(), face));
        QXEXPORT_CHECK(my_Push(faces, QxStdPair<unsigned int, bool>(face, true)));
    }
    QXEXPORT_CHECK(SortFacesIntoShells(*m_pStore, faces, result));
    return 1000;
}

// Breaks the shell up completely: each face use becomes a B-rep of its own, with its sense kept.
// All of them refer to the same store, so no geometry is converted again. B-reps appended before a
// failure stay in the caller's list.
long QxKalyxShellExporter::ConvertNMTShellToManifoldShells(QxSpxShell const* shell, QxStdVector<QxSpxBrep*>& breps)
{
    QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        QxSpxBrep* brep = nullptr;
        QXEXPORT_CHECK(my_OneFaceBrep(*m_pStore, faces[i].first, faces[i].second, brep));
        if (my_Push(breps, brep) != 1000) {
            delete brep;
            QXEXPORT_FAIL(1002);
        }
    }
    return 1000;
}

// Crosses every face of the shell to its other side and collects the shells met there, each with
// its region. The two lists run in parallel, so regions[i] is the region of shells[i]. Each shell
// is listed once, but a region appears again for every further shell of it that is met.
long QxKalyxShellExporter::WalkThroughShellToFlipRegion(GkShell const* shell, QxStdVector<GkRegion*>& regions,
                                                        QxStdVector<GkShell*>& shells)
{
    if (!shell || !shell->IsFaceuseShell())
        QXEXPORT_FAIL(1001);
    GkTA<GkFaceuse*> uses(*shell->GetContext());
    QXEXPORT_CHECK(shell->GetFaceuses(uses));
    QxStdMap<GkShell const*, bool> seen;
    // Entering the start shell first keeps it out of the result: a hanging face leads straight
    // back to it. A box with such a face therefore yields only the shell inside the box.
    seen[shell] = true;
    QXEXPORT_CHECK(QxFOIsOkay(seen));
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFaceuse const* mate = uses[i]->GetOtherFaceuse();
        QXEXPORT_ASSERT(mate != nullptr);
        GkShell* far = mate->GetShell();
        QXEXPORT_ASSERT(far != nullptr);
        GkRegion* region = far->GetRegion();
        QXEXPORT_ASSERT(region != nullptr);
        if (seen.find(far) != seen.end())
            continue;
        seen[far] = true;
        QXEXPORT_CHECK(QxFOIsOkay(seen));
        QXEXPORT_CHECK(my_Push(regions, region));
        QXEXPORT_CHECK(my_Push(shells, far));
    }
    return 1000;
}

// Writes everything that lies in one void region, beginning with the infinite one. Open shells
// become sheets, while closed shells lead on to the material behind them and, through its
// cavities, back into this method for the next void. The excluded shell is the one the walk came
// in through; without skipping it, the region's own boundary would be taken for another body
// inside it.
long QxKalyxShellExporter::SortThroughVoidRegion(GkRegion const* region, GkShell const* excluded,
                                                 QxStdVector<QxSpxBrep*>& breps, QxStdVector<ShellAndFlag>& shells)
{
    // Gathers the manifold open pieces of the whole region into a single B-rep, which is passed on
    // only if it received at least one shell.
    QxStdAutoPtr<QxSpxBrep> sheets(new QxSpxBrep(*m_pStore));
    if (!sheets.get())
        QXEXPORT_FAIL(1002);
    GkTA<GkShell*> members(*region->GetContext());
    QXEXPORT_CHECK(region->GetShells(members));
    for (unsigned long i = 0; i < members.GetSize(); ++i) {
        GkShell const* shell = members[i];
        if (!shell->IsFaceuseShell() || shell == excluded)
            continue;
        bool open = false;
        QXEXPORT_CHECK(IsShellOpen(shell, open));
        if (open) {
            QxStdVector<QxSpxShell*> pieces;
            ShellShield shield(pieces);
            QXEXPORT_CHECK(ConvertOpenShell(shell, pieces));
            for (std::uint32_t k = 0; k < pieces.size(); ++k) {
                QxSpxShell* piece = pieces[k];
                if (piece->IsManifold()) {
                    // The slot is emptied before the hand-over so that the piece is no longer
                    // reachable through the list its shield watches. A piece that is not manifold
                    // stays in the list, as only its faces are used.
                    pieces[k] = nullptr;
                    QXEXPORT_CHECK(sheets->AddOpenShell(piece, false));
                } else {
                    QXEXPORT_CHECK(ConvertNMTShellToManifoldShells(piece, breps));
                }
            }
        } else {
            QXEXPORT_CHECK(ProcessClosedShellInVoidRegion(region, shell, breps, shells));
            // A closed shell may also have faces hanging into the void. The walk through the shell
            // never lands on them as boundaries of material, so they are picked up separately
            // here.
            QXEXPORT_CHECK(ProcessNMTFaces(region, shell, breps));
        }
    }
    if (sheets->GetOpenShells().size() != 0) {
        QXEXPORT_CHECK(my_Push(breps, sheets.get()));
        sheets.release();
    }
    return 1000;
}

// Turns the material behind a closed shell into solids. For each region reached, the shell
// bounding it from inside becomes the outer shell, and the region's other shells become voids or
// separate shells. For a hollow box with a loose box in its cavity, the outer walls give the
// solid, the cavity walls its void shell, and the recursion into the cavity finds the loose box.
long QxKalyxShellExporter::ProcessClosedShellInVoidRegion(GkRegion const* region, GkShell const* shell,
                                                          QxStdVector<QxSpxBrep*>& breps,
                                                          QxStdVector<ShellAndFlag>& shells)
{
    (void)region;
    QxStdVector<GkRegion*> inside;
    QxStdVector<GkShell*> bounds;
    QXEXPORT_CHECK(WalkThroughShellToFlipRegion(shell, inside, bounds));
    QXEXPORT_ASSERT(inside.size() == bounds.size());
    for (std::uint32_t i = 0; i < inside.size(); ++i) {
        QxStdAutoPtr<QxSpxShell> outer;
        QXEXPORT_CHECK(ConvertClosedShell(bounds[i], outer));
        QxStdAutoPtr<QxSpxBrep> solid;
        if (outer->IsManifold()) {
            solid.reset(new QxSpxBrep(*m_pStore));
            if (!solid.get())
                QXEXPORT_FAIL(1002);
            QXEXPORT_CHECK(solid->Create(outer.release(), false, false));
        } else {
            // A non-manifold outer shell cannot start a solid here, so it goes into the shell list
            // and solid stays null. The cavities of this region then take the separate-shell
            // branch below as well.
            QXEXPORT_CHECK(my_Push(shells, ShellAndFlag(outer.get(), false)));
            outer.release();
        }
        GkTA<GkShell*> others(*inside[i]->GetContext());
        QXEXPORT_CHECK(inside[i]->GetShells(others));
        for (unsigned long j = 0; j < others.GetSize(); ++j) {
            GkShell const* other = others[j];
            if (other == bounds[i])
                continue;
            QxStdVector<GkRegion*> behind;
            QxStdVector<GkShell*> linings;
            QXEXPORT_CHECK(WalkThroughShellToFlipRegion(other, behind, linings));
            QXEXPORT_ASSERT(behind.size() == linings.size());
            // The cavity is simple when one shell lies behind it and both sides have the same
            // number of faceuses. A cavity of 6 faces matches at 6 to 6. If a face hangs from its
            // wall into the void, the lining counts both sides of that face and has 8 against 6,
            // so the shell is written separately instead.
            if (solid.get() && behind.size() == 1 && FaceuseCountEqual(linings[0], other)) {
                // A simple cavity, written as its lining seen from inside.
                QxStdAutoPtr<QxSpxShell> lining;
                QXEXPORT_CHECK(ConvertClosedShell(linings[0], lining));
                QXEXPORT_CHECK(solid->AddVoidShell(lining.release(), true, false));
            } else {
                QxStdAutoPtr<QxSpxShell> nmt;
                QXEXPORT_CHECK(ConvertNMTShell(other, nmt));
                QXEXPORT_CHECK(my_Push(shells, ShellAndFlag(nmt.get(), false)));
                nmt.release();
            }
            // Whichever way the cavity was written, the void behind it may contain further bodies.
            // Passing its lining as the excluded shell keeps the recursion from walking back into
            // this material.
            for (std::uint32_t k = 0; k < behind.size(); ++k)
                QXEXPORT_CHECK(SortThroughVoidRegion(behind[k], linings[k], breps, shells));
        }
        // The solid joins the list only after all its voids are in, and therefore stands behind
        // any bodies found inside its cavities. Until then the auto pointer deletes it on an early
        // return.
        if (solid.get()) {
            QXEXPORT_CHECK(my_Push(breps, solid.get()));
            solid.release();
        }
    }
    return 1000;
}

long QxKalyxShellExporter::ProcessNMTFaces(GkRegion const* region, GkShell const* shell, QxStdVector<QxSpxBrep*>& breps)
{
    (void)region;
    GkTA<GkFaceuse*> uses(*shell->GetContext());
    if (shell->GetFaceuses(uses) != 1000)
        return 1000;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFaceuse const* use = uses[i];
        // Only faces with both sides in this shell hang from it; the others bound material and are
        // already written. Skipping orientation 2 keeps such a face from being written once for
        // each side.
        if (!AreBothFaceusesInTheSameShell(use) || use->GetOrientation() == 2)
            continue;
        // A face hanging from the solid: one B-rep of its own; a face that
        // does not convert is reported and left out.
        std::uint32_t face = 0;
        QxSpxBrep* brep = nullptr;
        if (ConvertFace(use->GetFace(), face) != 1000 || my_OneFaceBrep(*m_pStore, face, true, brep) != 1000) {
            qxexport::Report(1001, __LINE__);
            continue;
        }
        if (my_Push(breps, brep) != 1000) {
            delete brep;
            qxexport::Report(1002, __LINE__);
        }
    }
    return 1000;
}

// Tries the faithful conversion, following regions and shells from the infinite region inwards. A
// single B-rep with no loose shells is returned as it is; anything more, such as two separate
// boxes, is wrapped in one QxSpxNMTBrep. Finding nothing at all is a failure, which sends
// ConvertBrep to the exploded form.
long QxKalyxShellExporter::ConvertBrepInternal(GkBrep const* brep, QxStdAutoPtr<QxSpxAbstractSolid>& result)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    QXEXPORT_CHECK(brep->GetFaces(faces));
    QXEXPORT_CHECK(brep->GetEdges(edges));
    QXEXPORT_CHECK(brep->GetVertices(vertices));
    // The maps must be prepared before the first face is converted, because adopting the entries
    // sets up the keys that later conversions fill in with their indices.
    QXEXPORT_CHECK(my_Prepare(faces, m_Faces));
    QXEXPORT_CHECK(my_Prepare(edges, m_Edges));
    QXEXPORT_CHECK(my_Prepare(vertices, m_Vertices));
    QxStdVector<QxSpxBrep*> breps;
    QxStdVector<ShellAndFlag> shells;
    // The shields are declared after the lists they watch, so they are destroyed first, while the
    // lists still exist.
    BrepShield brepShield(breps);
    QxShieldVectorShellAndFlag shellShield(shells);
    GkRegion const* infinite = brep->GetInfiniteRegion();
    if (!infinite)
        QXEXPORT_FAIL(1001);
    QXEXPORT_CHECK(SortThroughVoidRegion(infinite, nullptr, breps, shells));
    if (breps.size() == 0 && shells.size() == 0)
        QXEXPORT_FAIL(1001);
    if (breps.size() == 1 && shells.size() == 0) {
        result.reset(breps[0]);
        // The solid now belongs to result, so its slot is cleared before the shield runs.
        breps[0] = nullptr;
        return 1000;
    }
    QxSpxSolidComponents const& store =
        breps.size() ? breps[0]->GetComponents() : shells[0].first->GetComponents();
    QxStdAutoPtr<QxSpxNMTBrep> nmt(new QxSpxNMTBrep(store));
    if (!nmt.get())
        QXEXPORT_FAIL(1002);
    QXEXPORT_CHECK(nmt->Create(breps, shells));
    result.reset(nmt.release());
    return 1000;
}

// The fallback needs only the list of faces, not regions or shells, and writes each face as an
// open face of one B-rep. Neighbours no longer share anything: a box gets 6 times 4, or 24, edges
// instead of 12, and 24 vertices instead of 8.
long QxKalyxShellExporter::ConvertExplodedBrep(GkBrep const* brep, QxStdAutoPtr<QxSpxAbstractSolid>& result)
{
    QxStdAutoPtr<QxSpxBrep> exploded(new QxSpxBrep(*m_pStore));
    if (!exploded.get())
        QXEXPORT_FAIL(1002);
    GkTA<GkFace*> faces(*brep->GetContext());
    QXEXPORT_CHECK(brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // Every face gets its own vertices and edges.
        m_Faces.clear();
        m_Loops.clear();
        m_Edges.clear();
        m_Vertices.clear();
        std::uint32_t face = 0;
        QXEXPORT_CHECK(ConvertFace(faces[i], face));
        QXEXPORT_CHECK(exploded->AddOpenFace(face, true));
    }
    result.reset(exploded.release());
    return 1000;
}

// Tries the connected form first and falls back to loose faces if it fails in any way. Attributes
// and parameter curve repairs are applied afterwards, so they cover both forms.
long QxKalyxShellExporter::ConvertBrep(GkBrep const* brep, QxSpxAbstractSolid*& result)
{
    result = nullptr;
    if (!brep)
        QXEXPORT_FAIL(1006);
    QxStdAutoPtr<QxSpxAbstractSolid> solid;
    if (ConvertBrepInternal(brep, solid) != 1000) {
        // Drops whatever the failed attempt may have left before the second one fills the pointer.
        solid.reset(nullptr);
        QXEXPORT_CHECK(ConvertExplodedBrep(brep, solid));
    }
    QXEXPORT_CHECK(m_rConverter.ConvertGkAttributes(brep, solid.get()));
    bool changed = false;
    if (m_rConverter.GetRequiresSyncedUVCurves() && QxKalyxTrimmingTools::AreUVCurvesPresent(brep)) {
        QXEXPORT_CHECK(solid->GetComponents().FixUVHoles(changed));
        QXEXPORT_CHECK(solid->GetComponents().FixUVParameterization());
    }
    // The result is set before the status is chosen. When the repair changed loops, the caller
    // gets a complete solid together with a status other than 1000, and owns that solid whether it
    // keeps or deletes it.
    result = solid.release();
    if (changed)
        return qxexport::Report(2352, __LINE__);
    return 1000;
}
