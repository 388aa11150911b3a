// The B-rep building operations that need the shells' manifold and closed
// flags computed from the store: shells grown face by face, closed B-reps
// with voids, and open-shell B-reps that split non-manifold shells.

#define QX_COLLECTION_SOURCE "QxSpxCollection"
#include "QxSpxCollectionInternal.h"

#include "spx.h"

// Builds shells and B-reps from faces that live in a shared component store. Faces are split into
// edge-connected shells, the shells are classed by their manifold and closed flags, and the
// classes decide between a plain B-rep and a QxSpxNMTBrep. Other paths take a solid apart into
// single faces or turn one surface into a face with its loop, edges and vertices. Ownership
// follows one pattern: a copy flag of false hands the shell over, and new objects stay in an auto
// pointer until a container has taken them.
long QxSpxShell::AddFace(unsigned int face, bool orientation)
{
    p_faces.push_back(QxSpxFaceUse(face, orientation));
    QX_CHECK(QxFOIsOkay(p_faces));
    bool manifold = false;
    bool closed = false;
    // The flags come from the whole face list, since one more face can close a shell or overload
    // an edge. A face that shares no edge with the others makes a second component, which fails
    // with 2334. The locals keep the old flags in place until the calculation has succeeded.
    QX_CHECK(CalculateManifoldStatus(GetComponents(), p_faces, manifold, closed));
    p_manifold = manifold;
    p_closed = closed;
    return 1000;
}

long QxSpxBrep::Create(QxSpxShell* outer, bool orientation, bool copy)
{
    // This overload starts a closed B-rep, so it refuses one that already has closed shells. With
    // copy false the caller has given outer away, and it must be freed even on refusal.
    if (p_closed_shells.size() != 0) {
        if (!copy)
            delete outer;
        return QX_FAIL(1001);
    }
    QX_CHECK(AddClosedShell(outer, orientation, copy));
    p_first_shell_outer = true;
    return 1000;
}

// Copies each shell, so the caller keeps its own. The flag says whether the first entry is the
// outer shell, which makes the order of the list matter.
long QxSpxBrep::Create(QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells, bool firstShellOuter)
{
    for (QxStdPair<QxSpxShell*, bool> const* it = shells.begin(); it != shells.end(); ++it)
        QX_CHECK(AddClosedShell(it->first, it->second, true));
    p_first_shell_outer = firstShellOuter;
    return 1000;
}

// The outer shell must go in first: Create refuses a B-rep that already holds closed shells, and
// it marks the first one as outer.
long QxSpxBrep::Create(QxSpxShell* outer, bool orientation, QxStdVector<QxStdPair<QxSpxShell*, bool> > const& voids)
{
    QX_CHECK(Create(outer, orientation, true));
    for (QxStdPair<QxSpxShell*, bool> const* it = voids.begin(); it != voids.end(); ++it)
        QX_CHECK(AddVoidShell(it->first, it->second, true));
    return 1000;
}

// Stores a void like any other closed shell. Nothing here marks it as a void; only its place after
// the outer shell tells them apart.
long QxSpxBrep::AddVoidShell(QxSpxShell* shell, bool orientation, bool copy)
{
    return AddClosedShell(shell, orientation, copy);
}

// Common body of the CreateOpenShell overloads. Open manifold shells are stored whole, closed ones
// are refused with 2333, and non-manifold ones are broken into single faces. A non-manifold shell
// with five face entries therefore gives five open shells.
long QxSpxBrep::CreateOpenShellFrom(QxSpxShell* const* shells, std::uint32_t count, bool copy)
{
    // Closed shells already held would vanish once the B-rep is open.
    if (p_closed_shells.size() != 0)
        return QX_FAIL(1001);
    p_open_shell = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        QxSpxShell* shell = shells[i];
        if (shell->IsManifold()) {
            if (shell->IsClosed())
                return QX_FAIL(2333);
            QxSpxShell* stored = shell;
            if (copy)
                QX_CHECK(shell->MakeCopy(stored));
            p_open_shells.push_back(stored);
            // Only a copy made here is freed; a shell that was handed in is not deleted on this
            // exit.
            if (QxFOIsOkay(p_open_shells) != 1000) {
                if (copy)
                    delete stored;
                return QX_FAIL(1002);
            }
            continue;
        }
        // A shell that is not manifold gives one open shell per face entry.
        QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
        for (QxSpxFaceUse const* f = faces.begin(); f != faces.end(); ++f) {
            QxStdAutoPtr<QxSpxShell> single(new QxSpxShell(GetComponents()));
            if (!single.get())
                return QX_FAIL(1002);
            QxStdVector<QxSpxFaceUse> one;
            one.push_back(*f);
            QX_CHECK(QxFOIsOkay(one));
            QX_CHECK(single->SetFaces(one));
            // The auto pointer lets go only after the list is known to have taken the shell, so a
            // failed push still frees it.
            p_open_shells.push_back(single.get());
            QX_CHECK(QxFOIsOkay(p_open_shells));
            single.release();
        }
        // The single-face shells have replaced this one, so a shell that was handed over ends
        // here. It must outlive the loop above, because faces refers to its own list.
        if (!copy)
            delete shell;
    }
    return 1000;
}

long QxSpxBrep::CreateOpenShell(QxStdVector<QxSpxShell*> const& shells, bool copy)
{
    return CreateOpenShellFrom(shells.begin(), shells.size(), copy);
}

long QxSpxBrep::CreateOpenShell(QxStdVector<QxSpxShell const*> const& shells)
{
    // Always copied, so the shells are only read.
    return CreateOpenShellFrom(const_cast<QxSpxShell* const*>(shells.begin()), shells.size(), true);
}

// Wraps the face in a shell of its own, so it joins no shell already in the B-rep.
long QxSpxBrep::AddOpenFace(unsigned int face, bool orientation)
{
    QxStdAutoPtr<QxSpxShell> shell(new QxSpxShell(GetComponents()));
    if (!shell.get())
        return QX_FAIL(1002);
    QxStdVector<QxSpxFaceUse> one;
    one.push_back(QxSpxFaceUse(face, orientation));
    QX_CHECK(QxFOIsOkay(one));
    QX_CHECK(shell->SetFaces(one));
    // Handed over: a refused shell is deleted by AddOpenShell.
    return AddOpenShell(shell.release(), false);
}

// ---------------------------------------------------------------------------
// Solids from a filled store
// ---------------------------------------------------------------------------

long SortFacesIntoShells(QxSpxSolidComponents const& components,
                         QxStdVector<QxStdPair<unsigned int, bool> > const& faces, QxStdVector<QxSpxShell*>& shells)
{
    // Orientations are kept aside because the component map holds only face and number. A face
    // listed twice keeps its last orientation and appears once in the result.
    QxStdMap<unsigned int, bool> orientation;
    QxStdVector<unsigned int> indices;
    for (QxSpxFaceUse const* it = faces.begin(); it != faces.end(); ++it) {
        orientation[it->first] = it->second;
        QX_CHECK(QxFOIsOkay(orientation));
        indices.push_back(it->first);
        QX_CHECK(QxFOIsOkay(indices));
    }
    QxSpxTopology topology(components);
    QxTopologyAnalyzer analyzer(topology);
    QX_CHECK(analyzer.BuildMaps(indices));
    QxStdMap<unsigned int, unsigned int> component;
    unsigned int count = 0;
    QX_CHECK(analyzer.SortFacesIntoConnectedComponents(indices, component, count));
    // One shell per component. For faces 5, 2 and 9 where 2 and 9 share an edge, the map is 2:1,
    // 5:2, 9:1 and the shells are {2, 9} and {5}. The caller owns the shells added to the list,
    // including those added before a failure.
    for (unsigned int number = 1; number <= count; ++number) {
        // The component map is in ascending face order, each face once.
        QxStdVector<QxSpxFaceUse> list;
        for (QxStdMap<unsigned int, unsigned int>::Entry const* it = component.begin(); it != component.end(); ++it) {
            if (it->second != number)
                continue;
            // The find cannot miss: the component map was filled from the same faces as the
            // orientation map.
            list.push_back(QxSpxFaceUse(it->first, orientation.find(it->first)->second));
            QX_CHECK(QxFOIsOkay(list));
        }
        QxStdAutoPtr<QxSpxShell> shell(new QxSpxShell(components));
        if (!shell.get())
            return QX_FAIL(1002);
        QX_CHECK(shell->SetFaces(list));
        shells.push_back(shell.get());
        QX_CHECK(QxFOIsOkay(shells));
        shell.release();
    }
    return 1000;
}

// Puts each shell in exactly one of the three lists. The lists only borrow the pointers; ownership
// stays with shells. Non-manifold shells are paired with an orientation of true.
long SortShellsIntoClasses(QxStdVector<QxSpxShell*>& shells, QxStdVector<QxSpxShell*>& closed,
                           QxStdVector<QxSpxShell*>& open, QxStdVector<QxStdPair<QxSpxShell*, bool> >& nonManifold)
{
    for (QxSpxShell** it = shells.begin(); it != shells.end(); ++it) {
        if ((*it)->IsManifold() && (*it)->IsClosed()) {
            closed.push_back(*it);
            QX_CHECK(QxFOIsOkay(closed));
        } else if ((*it)->IsManifold()) {
            open.push_back(*it);
            QX_CHECK(QxFOIsOkay(open));
        } else {
            nonManifold.push_back(QxStdPair<QxSpxShell*, bool>(*it, true));
            QX_CHECK(QxFOIsOkay(nonManifold));
        }
    }
    return 1000;
}

namespace {
// Deletes the shells handed to SortShellsIntoSolid on every way out.
class ShellsDeleter {
public:
    explicit ShellsDeleter(QxStdVector<QxSpxShell*>& shells) : p_shells(shells) {}
    ~ShellsDeleter()
    {
        for (std::uint32_t i = 0; i < p_shells.size(); ++i)
            delete p_shells[i];
        // The vector belongs to the caller, so it is emptied to leave no pointers to deleted
        // shells.
        p_shells.clear();
    }

private:
    QxStdVector<QxSpxShell*>& p_shells;
};
} // namespace

// Takes over the shells whatever the outcome; the caller gets its list back empty. One closed
// shell alone gives a closed B-rep, and any number of open shells gives one open-shell B-rep. Two
// closed shells, a closed one with an open one, or any non-manifold shell gives a QxSpxNMTBrep.
long SortShellsIntoSolid(QxSpxSolidComponents& components, QxStdVector<QxSpxShell*>& shells,
                         QxStdAutoPtr<QxSpxAbstractSolid>& solid)
{
    // The originals are deleted on return, so every call below that stores a shell must ask for a
    // copy.
    ShellsDeleter deleter(shells);
    if (shells.size() == 0)
        return QX_FAIL(1001);
    QxStdVector<QxSpxShell*> closed;
    QxStdVector<QxSpxShell*> open;
    QxStdVector<QxStdPair<QxSpxShell*, bool> > nonManifold;
    QX_CHECK(SortShellsIntoClasses(shells, closed, open, nonManifold));
    if (closed.size() > 1 || nonManifold.size() != 0 || (closed.size() == 1 && open.size() != 0)) {
        // No closed shell is ever taken as the void of another.
        QxStdAutoPtr<QxSpxNMTBrep> nmt(new QxSpxNMTBrep(components));
        if (!nmt.get())
            return QX_FAIL(1002);
        for (QxSpxShell** it = closed.begin(); it != closed.end(); ++it)
            QX_CHECK(nmt->AddShell(*it, true, true));
        for (QxSpxShell** it = open.begin(); it != open.end(); ++it)
            QX_CHECK(nmt->AddShell(*it, true, true));
        for (QxStdPair<QxSpxShell*, bool>* it = nonManifold.begin(); it != nonManifold.end(); ++it)
            QX_CHECK(nmt->AddShell(it->first, it->second, true));
        solid.reset(nmt.release());
        return 1000;
    }
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(components));
    if (!brep.get())
        return QX_FAIL(1002);
    if (closed.size() == 1) {
        QX_CHECK(brep->Create(closed[0], true, true));
    } else {
        // The list was not empty, and closed or non-manifold shells have been ruled out by now, so
        // at least one open shell must be left.
        if (open.size() == 0)
            return QX_ASSERT_FAIL();
        QX_CHECK(brep->CreateOpenShell(open, true));
    }
    solid.reset(brep.release());
    return 1000;
}

// Makes one B-rep per face entry, each with the solid's attributes, and appends it to breps. The
// B-reps use the solid's own components. After a failure the ones already appended are still the
// caller's to delete.
long MakeOpenFaces(QxSpxAbstractSolid const* solid, QxStdVector<QxSpxBrep*>& breps)
{
    QxStdVector<QxSpxShell const*> shells;
    QX_CHECK(solid->GetShells(shells));
    for (QxSpxShell const* const* s = shells.begin(); s != shells.end(); ++s) {
        QxStdVector<QxSpxFaceUse> const& faces = (*s)->GetFaces();
        for (QxSpxFaceUse const* f = faces.begin(); f != faces.end(); ++f) {
            QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(solid->GetComponents()));
            if (!brep.get())
                return QX_FAIL(1002);
            QX_CHECK(brep->AddOpenFace(f->first, f->second));
            QX_CHECK(brep->MimicAttributes(solid));
            breps.push_back(brep.get());
            QX_CHECK(QxFOIsOkay(breps));
            brep.release();
        }
    }
    return 1000;
}

// Breps and shells are both added as copies, so the caller still has to free its own.
// MakeExplodedBrep relies on this.
long QxSpxNMTBrep::Create(QxStdVector<QxSpxBrep*> const& breps,
                          QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells)
{
    for (QxSpxBrep* const* it = breps.begin(); it != breps.end(); ++it)
        QX_CHECK(AddBrep(*it, true));
    for (QxStdPair<QxSpxShell*, bool> const* it = shells.begin(); it != shells.end(); ++it)
        QX_CHECK(AddShell(it->first, it->second, true));
    return 1000;
}

namespace {
class BrepsDeleter {
public:
    explicit BrepsDeleter(QxStdVector<QxSpxBrep*>& breps) : p_breps(breps) {}
    // Unlike ShellsDeleter it leaves the pointers in the vector, so the vector must not be read
    // after this has run.
    ~BrepsDeleter()
    {
        for (std::uint32_t i = 0; i < p_breps.size(); ++i)
            delete p_breps[i];
    }

private:
    QxStdVector<QxSpxBrep*>& p_breps;
};
} // namespace

// Gives each face its own shell. Faces that are closed by themselves become separate B-reps, and
// the others are gathered in one open-shell B-rep. Without closed faces that open B-rep is the
// result; otherwise all of them go into a QxSpxNMTBrep.
long MakeExplodedBrep(QxSpxSolidComponents& components, QxStdAutoPtr<QxSpxAbstractSolid>& solid)
{
    std::uint32_t count = components.GetNumberFaces();
    if (count == 0)
        return QX_ASSERT_FAIL();
    QX_CHECK(components.ExplodeFaces());
    QxStdAutoPtr<QxSpxBrep> open(new QxSpxBrep(components));
    if (!open.get())
        return QX_FAIL(1002);
    QxStdVector<QxSpxBrep*> closed;
    // Declared after closed, so it is destroyed first and still finds the vector alive.
    BrepsDeleter deleter(closed);
    for (std::uint32_t face = 0; face < count; ++face) {
        QxStdAutoPtr<QxSpxShell> shell(new QxSpxShell(components));
        if (!shell.get())
            return QX_FAIL(1002);
        QxStdVector<QxSpxFaceUse> one;
        one.push_back(QxSpxFaceUse(face, true));
        QX_CHECK(QxFOIsOkay(one));
        QX_CHECK(shell->SetFaces(one));
        // A face without neighbours is closed when each of its edges is a seam used once in each
        // direction.
        if (shell->IsClosed()) {
            QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(components));
            if (!brep.get())
                return QX_FAIL(1002);
            QX_CHECK(brep->Create(shell.release(), true, false));
            closed.push_back(brep.get());
            QX_CHECK(QxFOIsOkay(closed));
            brep.release();
        } else {
            QX_CHECK(open->AddOpenShell(shell.release(), false));
        }
    }
    QxStdAutoPtr<QxSpxAbstractSolid> made;
    if (closed.size() == 0) {
        made.reset(open.release());
    } else {
        // The open B-rep joins the list only if some face went into it. It then belongs to the
        // list, hence the release once the push has succeeded.
        if (open->CountFaces() != 0) {
            closed.push_back(open.get());
            QX_CHECK(QxFOIsOkay(closed));
            open.release();
        }
        QxStdAutoPtr<QxSpxNMTBrep> nmt(new QxSpxNMTBrep(components));
        if (!nmt.get())
            return QX_FAIL(1002);
        QX_CHECK(nmt->Create(closed, QxStdVector<QxStdPair<QxSpxShell*, bool> >()));
        made.reset(nmt.release());
    }
    QxSpxExplodedProperty* exploded = new QxSpxExplodedProperty;
    if (exploded == nullptr)
        return QX_FAIL(1002);
    made->AddAttribute(exploded);
    solid.reset(made.release());

    // No two faces may share anything after the explosion.
    QxStdVector<unsigned int> faces;
    for (std::uint32_t face = 0; face < count; ++face) {
        faces.push_back(face);
        QX_CHECK(QxFOIsOkay(faces));
    }
    // Checks the result by counting components: with no shared edges, each face is a component of
    // its own. Six box faces must give 6; one edge still shared would give 5.
    QxSpxTopology topology(components);
    QxTopologyAnalyzer analyzer(topology);
    QX_CHECK(analyzer.BuildMaps(faces));
    QxStdMap<unsigned int, unsigned int> component;
    unsigned int components_count = 0;
    QX_CHECK(analyzer.SortFacesIntoConnectedComponents(faces, component, components_count));
    if (components_count != count)
        return QX_ASSERT_FAIL();
    return 1000;
}

long SurfaceToBrep(stacks* workspace, QxSpxSurface const* neutral, QxStdAutoPtr<QxSpxBrep>& brep)
{
    double const tolerance = 1e-6;
    if (neutral == nullptr)
        return QX_FAIL(1007);
    // The working NURBS forms are built on scoped, while the edges are made with the caller's
    // workspace.
    QxSpxSolidComponents store;
    QxSpxStack scoped;
    surface* nurbs = nullptr;
    QX_CHECK(neutral->MakeNurbs(scoped(), tolerance, nurbs));
    bool atUStart = false, atUEnd = false, atVStart = false, atVEnd = false;
    QX_CHECK(neutral->FindSingularities(tolerance, atUStart, atUEnd, atVStart, atVEnd));
    // A torus's form revolves its tube circle, so the form's u runs round the
    // tube where the torus's own u runs round the axis. The sides are cut
    // from the form and carry lines in the torus's parameters, so the form is
    // turned to those parameters first, or each seam would lie on the other.
    bool const turned = GetBaseType(neutral) == 5;
    if (turned && U_swapuv(nurbs, scoped())) {
        long status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return QX_FAIL(status);
    }
    if (GetBaseType(neutral) == 4) {
        surface* reversed = nullptr;
        QX_CHECK(MakeRawSurface(scoped(), reversed));
        if (N_surrev(nurbs, reversed, atUStart ? 1 : 2, scoped())) {
            long status = ConvertSpxErrorToGkStatus();
            if (status != 1000)
                return QX_FAIL(status);
        }
        // The reversed form is a separate surface, so the pointer is moved to it. The corner
        // points and edges below must all come from the same form.
        nurbs = reversed;
    }
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    U_surpar(nurbs, &umin, &umax, &vmin, &vmax);
    // Corners run around the rectangle: (umin, vmin), (umax, vmin), (umax, vmax), (umin, vmax).
    // The parameter corners further down use the same order, so vertex[k] and corner[k] belong
    // together.
    double const us[4] = {umin, umax, umax, umin};
    double const vs[4] = {vmin, vmin, vmax, vmax};
    std::uint32_t vertex[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        point p;
        // The two flags are 1 below the upper end of a range and 2 at it, so corner 0 is evaluated
        // with 1, 1 and corner 2 with 2, 2.
        if (N_surevn(nurbs, us[k], vs[k], us[k] < umax ? 1 : 2, vs[k] < vmax ? 1 : 2, &p)) {
            long status = ConvertSpxErrorToGkStatus();
            if (status != 1000)
                return QX_FAIL(status);
        }
        QX_CHECK(store.FindOrAddVertex(p, tolerance, vertex[k]));
    }
    std::uint32_t loop = 0;
    QX_CHECK(store.AddLoop(loop));
    // These limits are in the neutral surface's own parameters, while umin to vmax belong to the
    // NURBS form; the two ranges need not agree.
    double lowU = 0.0, highU = 0.0, lowV = 0.0, highV = 0.0;
    QX_CHECK(neutral->GetParameterRange(lowU, highU, lowV, highV));
    point corner[4];
    corner[0].x = lowU, corner[0].y = lowV;
    corner[1].x = highU, corner[1].y = lowV;
    corner[2].x = highU, corner[2].y = highV;
    corner[3].x = lowU, corner[3].y = highV;
    for (int k = 0; k < 4; ++k)
        corner[k].z = 0.0;
    bool closedU = false, closedV = false;
    QX_CHECK(neutral->IsClosed(closedU, closedV));
    if (turned) {
        // The torus answers for its unturned form; the sides follow the
        // turned one, which for a torus cut at the axis is closed only in u.
        closedU = U_issurc(nurbs, 1) == 1;
        closedV = U_issurc(nurbs, 2) == 1;
    }

    // The sides go in as corner 3 to 0, 0 to 1, 1 to 2 and 2 to 3, each starting where the last
    // one ended. The final argument is true for the two sides that run against the growing
    // parameter: 3 to 0 goes down in v and 2 to 3 goes down in u.
    QX_CHECK(MakeEdge(workspace, store, neutral, nurbs, loop, atUStart, umin, 2, vertex[3], vertex[0], corner[3],
                      corner[0], true));
    QX_CHECK(MakeEdge(workspace, store, neutral, nurbs, loop, atVStart, vmin, 1, vertex[0], vertex[1], corner[0],
                      corner[1], false));
    // On a surface closed in u the far side is the same curve as the first one, so its use is
    // entered again instead of making a second edge. The corners run the opposite way, 1 to 2
    // against 3 to 0, which makes it a seam. Index 0 relies on the umin side having been added
    // first.
    if (closedU) {
        QxSpxSolidEdgeUse const* first = store.GetLoop(loop)->p_edge_uses[0];
        QX_CHECK(ReuseEdge(store, loop, corner[1], corner[2], first->p_is_edge, first->p_index));
    } else {
        QX_CHECK(MakeEdge(workspace, store, neutral, nurbs, loop, atUEnd, umax, 2, vertex[1], vertex[2], corner[1],
                          corner[2], false));
    }
    // Same rule for v, where index 1 is the vmin side added second.
    if (closedV) {
        QxSpxSolidEdgeUse const* second = store.GetLoop(loop)->p_edge_uses[1];
        QX_CHECK(ReuseEdge(store, loop, corner[2], corner[3], second->p_is_edge, second->p_index));
    } else {
        QX_CHECK(MakeEdge(workspace, store, neutral, nurbs, loop, atVEnd, vmax, 1, vertex[2], vertex[3], corner[2],
                          corner[3], true));
    }

    QxSpxSurface* copy = nullptr;
    QX_CHECK(neutral->MakeCopy(copy));
    QxStdVector<std::uint32_t> loops;
    loops.push_back(loop);
    if (QxFOIsOkay(loops) != 1000) {
        // The copy has not been passed to the store yet, so this exit has to free it.
        delete copy;
        return QX_FAIL(1002);
    }
    std::uint32_t face = 0;
    QX_CHECK(store.AddNewFace(copy, true, true, loops, 0.0, face));

    QxStdAutoPtr<QxSpxShell> shell(new QxSpxShell(store));
    if (!shell.get())
        return QX_FAIL(1002);
    // AddFace works out the closed flag that is read below to choose between a closed and an open
    // B-rep.
    QX_CHECK(shell->AddFace(face, true));
    QxSpxBrep* made = new QxSpxBrep(store);
    if (made == nullptr)
        return QX_FAIL(1002);
    // Placed first: a failure below leaves it empty or partly filled.
    brep.reset(made);
    if (shell->IsClosed())
        QX_CHECK(made->Create(shell.release(), true, false));
    else
        QX_CHECK(made->CreateOpenShell(shell.get()));
    return 1000;
}
