/*
 * Holds geometry objects: trim loops and trimmed surfaces that own or borrow their parts, shells
 * and B-reps that list faces of a shared topology store, assemblies placed through counted
 * instances, and collections. Copies are built in an auto pointer and handed out last, so a
 * failing step frees what was made. Surfaces are made from a solid by walking its shells, asking
 * the store for their faces and merging attributes from the inside out. Flattening an assembly
 * first searches the nesting for cycles, then hands moved copies of leaves to a receptacle. Status
 * 1000 means success.
 */
#include "QxSpxCollectionInternal.h"

#include <cstring>

static void ZeroBox(minmaxbox& box)
{
    box.xmin = box.ymin = box.zmin = 0.0;
    box.xmax = box.ymax = box.zmax = 0.0;
}

// The box of a run of objects: zeros when there is none.
template <class It, class Get>
static long BoxOfObjects(It first, It last, Get get, minmaxbox& box)
{
    // The zero box is only the answer for an empty run. The first real box replaces it instead of
    // being joined to it; otherwise a single object spanning x from 5 to 8 would come out as 0 to
    // 8.
    ZeroBox(box);
    bool any = false;
    for (It it = first; it != last; ++it) {
        QxSpxObject const* object = get(*it);
        minmaxbox one;
        long status = object->GetMinMaxBox(one);
        if (status != 1000)
            return status;
        if (any)
            AccumlateBoxes(box, one);
        else
            box = one;
        any = true;
    }
    return 1000;
}

// Containers of loops and trimmed surfaces ask each element when they grow.
long QxFOIsOkay(QxSpxTrimLoop const* loop)
{
    qx_assert(loop != nullptr, "QxSpxCollection", __LINE__);
    return loop->IsOkay();
}

long QxFOIsOkay(QxSpxTrimmedSurface const* surface)
{
    qx_assert(surface != nullptr, "QxSpxCollection", __LINE__);
    return surface->IsOkay();
}

// ===========================================================================
// Trim loops
// ===========================================================================

QxSpxTrimLoop::QxSpxTrimLoop(QxSpxCurve* modelSpaceLoop, QxSpxCurve* parameterSpaceLoop, unsigned int preference,
                             bool ownsCurves)
    : p_owns_curves(ownsCurves), p_model_space_loop(modelSpaceLoop), p_parameter_space_loop(parameterSpaceLoop),
      p_preference(preference)
{
}

// One flag covers both curves, so they are either both owned or both borrowed. Deleting a null
// curve does nothing, and either may be missing.
QxSpxTrimLoop::~QxSpxTrimLoop()
{
    if (p_owns_curves) {
        delete p_model_space_loop;
        delete p_parameter_space_loop;
    }
}

long MakeTrimLoop(QxSpxCurve* modelSpaceLoop, QxSpxCurve* parameterSpaceLoop, unsigned int preference,
                  bool ownsCurves, QxSpxTrimLoop*& loop)
{
    loop = new QxSpxTrimLoop(modelSpaceLoop, parameterSpaceLoop, preference, ownsCurves);
    if (!loop)
        return QX_FAIL(1002);
    return 1000;
}

long QxSpxTrimLoop::IsOkay() const
{
    if (p_model_space_loop)
        QX_CHECK(p_model_space_loop->IsOkay());
    if (p_parameter_space_loop)
        QX_CHECK(p_parameter_space_loop->IsOkay());
    return 1000;
}

int QxSpxTrimLoop::GetMajorType() const
{
    return 6;
}

// A QxSpxTrimLoop pointer cannot bind to a reference to a base pointer, so the typed copy is made
// in a local one and then widened. It is null after a failure, and so then is copy.
long QxSpxTrimLoop::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxTrimLoop* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxTrimLoop::MakeCopy(QxSpxTrimLoop*& copy) const
{
    copy = nullptr;
    QxSpxCurve* model = nullptr;
    QxSpxCurve* parameter = nullptr;
    if (p_model_space_loop)
        QX_CHECK(p_model_space_loop->MakeCopy(model));
    QxStdAutoPtr<QxSpxCurve> modelHolder(model);
    if (p_parameter_space_loop)
        QX_CHECK(p_parameter_space_loop->MakeCopy(parameter));
    QxStdAutoPtr<QxSpxCurve> parameterHolder(parameter);
    // The loop is created as owner of both curves even if this one only borrows. The holders let
    // go as soon as it exists: from then on the loop's destructor frees the curves if
    // MimicAttributes fails, and a holder still set would free them twice.
    QxStdAutoPtr<QxSpxTrimLoop> loop(new QxSpxTrimLoop(model, parameter, p_preference, true));
    if (!loop.get())
        return QX_FAIL(1002);
    modelHolder.release();
    parameterHolder.release();
    QX_CHECK(loop->MimicAttributes(this));
    copy = loop.release();
    return 1000;
}

long QxSpxTrimLoop::GetMinMaxBox(minmaxbox& box) const
{
    // The parameter-space curve is not asked, since it lies in the surface's parameter plane and
    // not in model space.
    if (!p_model_space_loop) {
        ZeroBox(box);
        return 1000;
    }
    return p_model_space_loop->GetMinMaxBox(box);
}

long QxSpxTrimLoop::Transform(rmatrix const* matrix)
{
    // Only the model-space curve moves; it is transformed as a copy and
    // committed, so a failure leaves the loop as it was.
    if (!p_model_space_loop)
        return 1000;
    QxSpxCurve* moved = nullptr;
    QX_CHECK(p_model_space_loop->MakeCopy(moved));
    QxStdAutoPtr<QxSpxCurve> holder(moved);
    QX_CHECK(moved->Transform(matrix));
    // p_owns_curves speaks for both curves, so a borrower that gains a moved model curve must also
    // get its own copy of the parameter curve; setting the flag alone would make the destructor
    // delete the lender's curve. The copy is made before any member changes.
    if (!p_owns_curves) {
        QxSpxCurve* parameter = nullptr;
        if (p_parameter_space_loop)
            QX_CHECK(p_parameter_space_loop->MakeCopy(parameter));
        p_parameter_space_loop = parameter;
        p_owns_curves = true;
    } else {
        delete p_model_space_loop;
    }
    p_model_space_loop = holder.release();
    return 1000;
}

// ===========================================================================
// Trimmed surfaces
// ===========================================================================

QxSpxTrimmedSurface::QxSpxTrimmedSurface(QxSpxSurface* surface, bool ownsComponents)
    : p_owns_components(ownsComponents), p_surface(surface), p_loops_ordered(false), p_outer_loop_natural(false),
      p_loops_oriented(false), p_inverted(false)
{
}

QxSpxTrimmedSurface::~QxSpxTrimmedSurface()
{
    DeleteComponents();
}

void QxSpxTrimmedSurface::DeleteComponents()
{
    if (!p_owns_components)
        return;
    for (QxSpxTrimLoop** it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        delete *it;
    delete p_surface;
}

long MakeTrimmedSurface(QxSpxSurface* surface, bool ownsComponents, QxSpxTrimmedSurface*& trimmedSurface)
{
    trimmedSurface = new QxSpxTrimmedSurface(surface, ownsComponents);
    if (!trimmedSurface)
        return QX_FAIL(1002);
    return 1000;
}

long QxSpxTrimmedSurface::IsOkay() const
{
    if (!p_surface)
        return QX_FAIL(1006);
    QX_CHECK(p_surface->IsOkay());
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        QX_CHECK((*it)->IsOkay());
    return 1000;
}

int QxSpxTrimmedSurface::GetMajorType() const
{
    return 7;
}

long QxSpxTrimmedSurface::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxTrimmedSurface* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxTrimmedSurface::MakeCopy(QxSpxTrimmedSurface*& copy) const
{
    copy = nullptr;
    if (!p_surface)
        return QX_FAIL(1006);
    QxSpxSurface* surface = nullptr;
    QX_CHECK(p_surface->MakeCopy(surface));
    QxStdAutoPtr<QxSpxSurface> surfaceHolder(surface);
    QxStdAutoPtr<QxSpxTrimmedSurface> made(new QxSpxTrimmedSurface(surface, true));
    if (!made.get())
        return QX_FAIL(1002);
    surfaceHolder.release();
    made->p_loops_ordered = p_loops_ordered;
    made->p_outer_loop_natural = p_outer_loop_natural;
    made->p_loops_oriented = p_loops_oriented;
    made->p_inverted = p_inverted;
    // Adding with takeOver false to an owner makes StoreTrimLoop copy the loop, so the source
    // keeps its own. The loops go in at their present order, which is why the order flag set above
    // still holds.
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        QX_CHECK(made->AddTrimLoop(*it, false));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

// The box is the one the base surface gives; the loops are not consulted, so it can be larger than
// the trimmed part.
long QxSpxTrimmedSurface::GetMinMaxBox(minmaxbox& box) const
{
    if (!p_surface)
        return QX_FAIL(1006);
    return p_surface->GetMinMaxBox(box);
}

long QxSpxTrimmedSurface::Transform(rmatrix const* matrix)
{
    // All parts move on copies, committed together.
    QxSpxTrimmedSurface* moved = nullptr;
    QX_CHECK(MakeCopy(moved));
    QxStdAutoPtr<QxSpxTrimmedSurface> holder(moved);
    QX_CHECK(moved->p_surface->Transform(matrix));
    for (QxSpxTrimLoop** it = moved->p_trim_loops.begin(); it != moved->p_trim_loops.end(); ++it)
        QX_CHECK((*it)->Transform(matrix));
    if (p_owns_components) {
        delete p_surface;
        for (QxSpxTrimLoop** it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
            delete *it;
    }
    p_surface = moved->p_surface;
    p_trim_loops.QxSwap(moved->p_trim_loops);
    p_owns_components = true;
    // After the swap moved holds the old loop pointers, deleted above or belonging to a lender,
    // and both objects point to the same surface. Emptying moved keeps its destructor from freeing
    // either.
    moved->p_surface = nullptr;
    moved->p_trim_loops.clear();
    return 1000;
}

long QxSpxTrimmedSurface::AddTrimLoop(QxSpxTrimLoop* loop, bool takeOver)
{
    return StoreTrimLoop(loop, takeOver, false);
}

// Keeps one rule: the loops stored are owned exactly when p_owns_components is set. A loop handed
// over to a borrower first makes it copy its present parts; a loop lent to an owner is copied; a
// loop lent to a borrower is stored as it is.
long QxSpxTrimmedSurface::StoreTrimLoop(QxSpxTrimLoop* loop, bool takeOver, bool atFront)
{
    if (!loop)
        return QX_FAIL(1007);
    if (takeOver && !p_owns_components)
        QX_CHECK(TakeComponentOwnership());
    QxSpxTrimLoop* stored = loop;
    if (!takeOver && p_owns_components)
        QX_CHECK(loop->MakeCopy(stored));
    if (atFront)
        p_trim_loops.insert(p_trim_loops.begin(), stored);
    else
        p_trim_loops.push_back(stored);
    long status = QxFOIsOkay(p_trim_loops);
    if (status != 1000) {
        if (stored != loop)
            delete stored;
        return QX_FAIL(status);
    }
    return 1000;
}

// Replaces lent parts by copies. The new parts are completed in locals and then swapped in, so a
// failing copy leaves the surface borrowing as before. The lent originals are dropped, not
// deleted.
long QxSpxTrimmedSurface::TakeComponentOwnership()
{
    QX_CHECK(qx_assert2(!p_owns_components, "QxSpxCollection", __LINE__, 1005));
    QxSpxSurface* surface = nullptr;
    if (p_surface)
        QX_CHECK(p_surface->MakeCopy(surface));
    QxStdAutoPtr<QxSpxSurface> surfaceHolder(surface);
    QxStdVector<QxSpxTrimLoop*> loops;
    QxShieldContainerOfPointers<QxStdVector<QxSpxTrimLoop*>, QxSpxTrimLoop* const*> shield(loops);
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it) {
        QxSpxTrimLoop* copy = nullptr;
        QX_CHECK((*it)->MakeCopy(copy));
        loops.push_back(copy);
        long status = QxFOIsOkay(loops);
        if (status != 1000) {
            delete copy;
            return QX_FAIL(status);
        }
    }
    // Once the shield is released nothing below can fail, so the copies pass to the members
    // without a gap in ownership. After the swap loops holds the lent pointers, which must not be
    // deleted.
    shield.Release();
    p_surface = surfaceHolder.release();
    p_trim_loops.QxSwap(loops);
    p_owns_components = true;
    return 1000;
}

// ===========================================================================
// Solids over the topology store
// ===========================================================================

QxSpxAbstractSolid::QxSpxAbstractSolid(QxSpxSolidComponents const& components) : p_components(components) {}

QxSpxAbstractSolid::~QxSpxAbstractSolid() {}

// Joins the boxes of the shells that GetShells lists. A shell overrides this, since it lists
// itself and would otherwise call itself without end.
long QxSpxAbstractSolid::GetMinMaxBox(minmaxbox& box) const
{
    QxStdVector<QxSpxShell const*> shells;
    QX_CHECK(GetShells(shells));
    return BoxOfObjects(shells.begin(), shells.end(), [](QxSpxShell const* s) -> QxSpxObject const* { return s; },
                        box);
}

// Changes only this object's reference to the store; B-reps override it to pass the store on to
// their shells.
long QxSpxAbstractSolid::ResetComponents(QxSpxSolidComponents const& components)
{
    p_components = components;
    return 1000;
}

// Without a logger, a face that cannot be made is left out unreported and the status stays 1000.
long QxSpxAbstractSolid::MakeTrimmedSurfaces(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces) const
{
    return MakeTrimmedSurfacesLog(trimmedSurfaces, nullptr);
}

// -- shells ------------------------------------------------------------------

QxSpxShell::QxSpxShell(QxSpxSolidComponents const& components)
    : QxSpxAbstractSolid(components), p_manifold(false), p_closed(false)
{
}

QxSpxShell::~QxSpxShell() {}

int QxSpxShell::GetMajorType() const
{
    return 8;
}

long QxSpxShell::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxShell* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

// Only the face list is copied; the new shell refers to the same store until one of them is
// transformed. The flags are passed along, which avoids working them out again and also lets a
// shell with no faces be copied, which the one-argument SetFaces would refuse.
long QxSpxShell::MakeCopy(QxSpxShell*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxShell> made(new QxSpxShell(GetComponents()));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->SetFaces(p_faces, p_manifold, p_closed));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

// Collects the face indices without their orientation flags, since direction does not change
// extent. The leading :: is needed because this member hides the free function.
long QxSpxShell::GetMinMaxBox(minmaxbox& box) const
{
    QxStdVector<unsigned int> indices;
    for (QxSpxFaceUse const* it = p_faces.begin(); it != p_faces.end(); ++it) {
        indices.push_back(it->first);
        QX_CHECK(QxFOIsOkay(indices));
    }
    QX_CHECK(::GetMinMaxBox(GetComponents(), indices, box));
    return 1000;
}

long QxSpxShell::Transform(rmatrix const* matrix)
{
    // Other solids sharing the store keep their geometry.
    QX_CHECK(GetComponents().MakeOwnCopy());
    QX_CHECK(GetComponents().Transform(matrix));
    return 1000;
}

long QxSpxShell::GetShells(QxStdVector<QxSpxShell const*>& shells) const
{
    shells.push_back(this);
    return QxFOIsOkay(shells);
}

// Replaces the surface's attributes by their merge with the owner's: where
// both have one kind the surface's wins.
static long MergeOwnerAttributes(QxSpxObject const* owner, QxSpxTrimmedSurface* surface)
{
    QxSpxAttribute* merged = nullptr;
    QX_CHECK(MergeAttributeLists(owner->GetFirstAttribute(), surface->GetFirstAttribute(), false, merged));
    surface->ResetAttributes(merged);
    return 1000;
}

// Builds a message such as "Unable to create B-rep face (Cap)" from the first name attribute of
// the face. An empty name adds nothing and still ends the search. A null face gives the message
// without a name.
static long LogFaceFailure(QxSpxSolidFace const* face, long reason, QxAbstractMessageLogger* logger)
{
    QxStdString message("Unable to create B-rep face");
    QX_CHECK(QxFOIsOkay(message));
    if (face != nullptr) {
        for (QxSpxAttribute const* a = face->p_attributes.get(); a != nullptr; a = a->GetNextAttribute()) {
            if (a->GetType() != QxSpxNameProperty::TypeNumber)
                continue;
            QxStdString const& name = static_cast<QxSpxNameProperty const*>(a)->GetName();
            if (name.size() != 0) {
                message += " (";
                message += name;
                message += ")";
                QX_CHECK(QxFOIsOkay(message));
            }
            break;
        }
    }
    QX_CHECK(logger->SendWithReason(QX_MESSAGE_ERROR, message, reason));
    return 1000;
}

long QxSpxShell::MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                        QxAbstractMessageLogger* logger) const
{
    // A face listed twice is made once; a face that failed is tried again.
    QxStdSet<unsigned int> made;
    for (QxSpxFaceUse const* it = p_faces.begin(); it != p_faces.end(); ++it) {
        // The first use that succeeds also settles the direction: uses (4, true) and (4, false)
        // give one surface, not inverted.
        if (made.find(it->first) != made.end())
            continue;
        QxSpxTrimmedSurface* surface = nullptr;
        long status = GetComponents().MakeFace(it->first, surface);
        // One bad face does not stop the shell. It is logged if there is a logger and then
        // skipped, so a status of 1000 does not mean that all faces were made.
        if (status != 1000) {
            if (logger != nullptr)
                QX_CHECK(LogFaceFailure(GetComponents().GetFace(it->first), status, logger));
            continue;
        }
        QxStdAutoPtr<QxSpxTrimmedSurface> holder(surface);
        made.insert(it->first);
        QX_CHECK(QxFOIsOkay(made));
        if (!it->second)
            surface->Invert();
        QX_CHECK(MergeOwnerAttributes(this, surface));
        // The holder lets go only after the list has accepted the pointer. From then on the
        // caller's list is the way to the surface, so the caller frees it, also when a later face
        // ends the call with an error.
        trimmedSurfaces.push_back(surface);
        QX_CHECK(QxFOIsOkay(trimmedSurfaces));
        holder.release();
    }
    return 1000;
}

long QxSpxShell::SetFaces(QxStdVector<QxSpxFaceUse> const& faces)
{
    // --- NTOPO3 ---
    if (faces.size() == 0)
        return QX_FAIL(1001);
    // Nothing changes unless the flags could be computed.
    bool manifold = false;
    bool closed = false;
    QX_CHECK(CalculateManifoldStatus(GetComponents(), faces, manifold, closed));
    return SetFaces(faces, manifold, closed);
    // --- end NTOPO3 ---
}

// Stores the flags without comparing them with the faces, so a caller must pass the ones that
// belong to the list. The list is copied aside and swapped in, so a failed copy leaves the old
// faces and flags.
long QxSpxShell::SetFaces(QxStdVector<QxSpxFaceUse> const& faces, bool manifold, bool closed)
{
    QxStdVector<QxSpxFaceUse> copy(faces);
    QX_CHECK(QxFOIsOkay(copy));
    p_faces.QxSwap(copy);
    p_manifold = manifold;
    p_closed = closed;
    return 1000;
}

// -- B-reps ------------------------------------------------------------------

QxSpxBrep::QxSpxBrep(QxSpxSolidComponents const& components)
    : QxSpxAbstractSolid(components), p_open_shell(false), p_first_shell_outer(false)
{
}

QxSpxBrep::~QxSpxBrep()
{
    for (QxStdPair<QxSpxShell*, bool>* it = p_closed_shells.begin(); it != p_closed_shells.end(); ++it)
        delete it->first;
    for (QxSpxShell** it = p_open_shells.begin(); it != p_open_shells.end(); ++it)
        delete *it;
}

int QxSpxBrep::GetMajorType() const
{
    return 9;
}

long QxSpxBrep::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxBrep* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

// Expects a new, empty B-rep, since it appends. On failure made keeps the shells already added and
// its owner deletes them with it; only the shell just refused by the list is deleted here.
long QxSpxBrep::CopyShellsInto(QxSpxBrep& made) const
{
    made.p_open_shell = p_open_shell;
    made.p_first_shell_outer = p_first_shell_outer;
    made.p_read_as_solid = p_read_as_solid;
    made.p_solid_orientation = p_solid_orientation;
    for (QxStdPair<QxSpxShell*, bool> const* it = p_closed_shells.begin(); it != p_closed_shells.end(); ++it) {
        QxSpxShell* shell = nullptr;
        QX_CHECK(it->first->MakeCopy(shell));
        made.p_closed_shells.push_back(QxStdPair<QxSpxShell*, bool>(shell, it->second));
        if (QxFOIsOkay(made.p_closed_shells) != 1000) {
            delete shell;
            return QX_FAIL(1002);
        }
    }
    for (QxSpxShell* const* it = p_open_shells.begin(); it != p_open_shells.end(); ++it) {
        QxSpxShell* shell = nullptr;
        QX_CHECK((*it)->MakeCopy(shell));
        made.p_open_shells.push_back(shell);
        if (QxFOIsOkay(made.p_open_shells) != 1000) {
            delete shell;
            return QX_FAIL(1002);
        }
    }
    return made.MimicAttributes(this);
}

long QxSpxBrep::MakeCopy(QxSpxBrep*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxBrep> made(new QxSpxBrep(GetComponents()));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(CopyShellsInto(*made));
    copy = made.release();
    return 1000;
}

long QxSpxBrep::Transform(rmatrix const* matrix)
{
    // Other solids sharing the store keep their geometry; the shells follow.
    QX_CHECK(GetComponents().MakeOwnCopy());
    // The shells hold their own reference to the store and would go on showing the unmoved one, so
    // they are pointed at the copy before the geometry moves.
    QX_CHECK(ResetComponents(GetComponents()));
    QX_CHECK(GetComponents().Transform(matrix));
    return 1000;
}

long QxSpxBrep::ResetComponents(QxSpxSolidComponents const& components)
{
    QX_CHECK(QxSpxAbstractSolid::ResetComponents(components));
    if (p_open_shell) {
        for (QxSpxShell* const* it = p_open_shells.begin(); it != p_open_shells.end(); ++it)
            QX_CHECK((*it)->ResetComponents(components));
    } else {
        for (QxStdPair<QxSpxShell*, bool> const* it = p_closed_shells.begin(); it != p_closed_shells.end(); ++it)
            QX_CHECK(it->first->ResetComponents(components));
    }
    return 1000;
}

// Appends, so a caller may gather the shells of several B-reps in one list. The pointers are lent
// and stay valid only while this B-rep keeps its shells.
long QxSpxBrep::GetShells(QxStdVector<QxSpxShell const*>& shells) const
{
    if (p_open_shell) {
        for (QxSpxShell* const* it = p_open_shells.begin(); it != p_open_shells.end(); ++it)
            shells.push_back(*it);
    } else {
        for (QxStdPair<QxSpxShell*, bool> const* it = p_closed_shells.begin(); it != p_closed_shells.end(); ++it)
            shells.push_back(it->first);
    }
    return QxFOIsOkay(shells);
}

long QxSpxBrep::MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                       QxAbstractMessageLogger* logger) const
{
    // Marks where this B-rep's surfaces begin: with 3 surfaces already in the list, merging starts
    // at index 3 and leaves those alone. The shells merge their attributes first, so for one kind
    // the surface's own entry beats the shell's and the shell's beats the B-rep's.
    std::uint32_t first = trimmedSurfaces.size();
    QxStdVector<QxSpxShell const*> shells;
    QX_CHECK(GetShells(shells));
    for (QxSpxShell const* const* it = shells.begin(); it != shells.end(); ++it)
        QX_CHECK((*it)->MakeTrimmedSurfacesLog(trimmedSurfaces, logger));
    for (std::uint32_t k = first; k < trimmedSurfaces.size(); ++k)
        QX_CHECK(MergeOwnerAttributes(this, trimmedSurfaces[k]));
    return 1000;
}

// --- NTOPO3 ---
// A shell handed over (copy false) belongs to the solid from the call on, so a
// refused one is deleted here rather than left to the caller.
static long RefuseShell(QxSpxShell* shell, bool copy, long code, int line)
{
    if (!copy)
        delete shell;
    return my_Fail(code, line);
}
#define QX_REFUSE_SHELL(code) RefuseShell(shell, copy, (code), __LINE__)
// --- end NTOPO3 ---

long QxSpxBrep::AddClosedShell(QxSpxShell* shell, bool orientation, bool copy)
{
    // --- NTOPO3 ---
    // An open-shell B-rep shows its open shells only: a closed shell stored
    // here would vanish from every walk.
    if (p_open_shell)
        return QX_REFUSE_SHELL(1001);
    // --- end NTOPO3 ---
    if (!shell->IsManifold())
        return QX_REFUSE_SHELL(2331);
    // A shell that is manifold but open gets 2332 here; AddOpenShell is the place for it, and
    // refuses a closed one with 2333.
    if (!shell->IsClosed())
        return QX_REFUSE_SHELL(2332);
    QxSpxShell* stored = shell;
    if (copy)
        QX_CHECK(shell->MakeCopy(stored));
    p_closed_shells.push_back(QxStdPair<QxSpxShell*, bool>(stored, orientation));
    if (QxFOIsOkay(p_closed_shells) != 1000) {
        delete stored;
        return QX_FAIL(1002);
    }
    return 1000;
}

long QxSpxBrep::AddOpenShell(QxSpxShell* shell, bool copy)
{
    // The first open shell turns an empty B-rep into an open-shell one. Closed and open shells are
    // not mixed, because the walks look at one list only.
    if (!p_open_shell) {
        if (p_closed_shells.size() != 0)
            return QX_REFUSE_SHELL(1001);
        p_open_shell = true;
    }
    if (!shell->IsManifold())
        return QX_REFUSE_SHELL(2331);
    if (shell->IsClosed())
        return QX_REFUSE_SHELL(2333);
    QxSpxShell* stored = shell;
    if (copy)
        QX_CHECK(shell->MakeCopy(stored));
    p_open_shells.push_back(stored);
    if (QxFOIsOkay(p_open_shells) != 1000) {
        delete stored;
        return QX_FAIL(1002);
    }
    return 1000;
}

long QxSpxBrep::CreateOpenShell(QxSpxShell const* shell)
{
    p_open_shell = true;
    // The cast is needed for the shared signature. With copy true AddOpenShell only questions and
    // copies the shell, and neither stores nor deletes the caller's object.
    return AddOpenShell(const_cast<QxSpxShell*>(shell), true);
}

unsigned int QxSpxBrep::CountFaces() const
{
    unsigned int count = 0;
    if (p_open_shell) {
        for (QxSpxShell* const* it = p_open_shells.begin(); it != p_open_shells.end(); ++it)
            count += (*it)->CountFaces();
    } else {
        for (QxStdPair<QxSpxShell*, bool> const* it = p_closed_shells.begin(); it != p_closed_shells.end(); ++it)
            count += it->first->CountFaces();
    }
    return count;
}

// -- non-manifold B-reps -----------------------------------------------------

QxSpxNMTBrep::QxSpxNMTBrep(QxSpxSolidComponents const& components) : QxSpxAbstractSolid(components) {}

QxSpxNMTBrep::~QxSpxNMTBrep()
{
    for (QxSpxBrep** it = p_breps.begin(); it != p_breps.end(); ++it)
        delete *it;
    for (QxStdPair<QxSpxShell*, bool>* it = p_shells.begin(); it != p_shells.end(); ++it)
        delete it->first;
}

int QxSpxNMTBrep::GetMajorType() const
{
    return 10;
}

long QxSpxNMTBrep::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxNMTBrep* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxNMTBrep::MakeCopy(QxSpxNMTBrep*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxNMTBrep> made(new QxSpxNMTBrep(GetComponents()));
    if (!made.get())
        return QX_FAIL(1002);
    for (QxSpxBrep* const* it = p_breps.begin(); it != p_breps.end(); ++it)
        QX_CHECK(made->AddBrep(*it, true));
    for (QxStdPair<QxSpxShell*, bool> const* it = p_shells.begin(); it != p_shells.end(); ++it)
        QX_CHECK(made->AddShell(it->first, it->second, true));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxNMTBrep::Transform(rmatrix const* matrix)
{
    QX_CHECK(GetComponents().MakeOwnCopy());
    QX_CHECK(ResetComponents(GetComponents()));
    QX_CHECK(GetComponents().Transform(matrix));
    return 1000;
}

long QxSpxNMTBrep::ResetComponents(QxSpxSolidComponents const& components)
{
    QX_CHECK(QxSpxAbstractSolid::ResetComponents(components));
    for (QxSpxBrep* const* it = p_breps.begin(); it != p_breps.end(); ++it)
        QX_CHECK((*it)->ResetComponents(components));
    for (QxStdPair<QxSpxShell*, bool> const* it = p_shells.begin(); it != p_shells.end(); ++it)
        QX_CHECK(it->first->ResetComponents(components));
    return 1000;
}

long QxSpxNMTBrep::GetShells(QxStdVector<QxSpxShell const*>& shells) const
{
    for (QxSpxBrep* const* it = p_breps.begin(); it != p_breps.end(); ++it)
        QX_CHECK((*it)->GetShells(shells));
    for (QxStdPair<QxSpxShell*, bool> const* it = p_shells.begin(); it != p_shells.end(); ++it)
        shells.push_back(it->first);
    return QxFOIsOkay(shells);
}

long QxSpxNMTBrep::MakeTrimmedSurfacesLog(QxStdVector<QxSpxTrimmedSurface*>& trimmedSurfaces,
                                          QxAbstractMessageLogger* logger) const
{
    for (QxSpxBrep* const* it = p_breps.begin(); it != p_breps.end(); ++it)
        QX_CHECK((*it)->MakeTrimmedSurfacesLog(trimmedSurfaces, logger));
    for (QxStdPair<QxSpxShell*, bool> const* it = p_shells.begin(); it != p_shells.end(); ++it)
        QX_CHECK(it->first->MakeTrimmedSurfacesLog(trimmedSurfaces, logger));
    return 1000;
}

// Unlike a shell, a B-rep handed over but refused stays the caller's: only a copy made here is
// deleted.
long QxSpxNMTBrep::AddBrep(QxSpxBrep* brep, bool copy)
{
    QxSpxBrep* stored = brep;
    if (copy)
        QX_CHECK(brep->MakeCopy(stored));
    p_breps.push_back(stored);
    if (QxFOIsOkay(p_breps) != 1000) {
        if (copy)
            delete stored;
        return QX_FAIL(1002);
    }
    return 1000;
}

// Routes a shell by its flags: a manifold one goes into a B-rep of its own, closed or open, and a
// non-manifold one goes into p_shells with its orientation. For an open shell the orientation is
// not kept, as AddOpenShell has no place for it.
long QxSpxNMTBrep::AddShell(QxSpxShell* shell, bool orientation, bool copy)
{
    // --- NTOPO3 ---
    if (shell->IsManifold()) {
        // A manifold shell becomes a B-rep of its own over the shell's store.
        QxStdAutoPtr<QxSpxBrep> wrapper(new QxSpxBrep(shell->GetComponents()));
        if (!wrapper.get())
            return QX_REFUSE_SHELL(1002);
        // The slot is made first so that a handed-over shell is never owned
        // by a wrapper that cannot be kept.
        p_breps.push_back(nullptr);
        if (QxFOIsOkay(p_breps) != 1000)
            return QX_REFUSE_SHELL(1002);
        long status = shell->IsClosed() ? wrapper->AddClosedShell(shell, orientation, copy)
                                        : wrapper->AddOpenShell(shell, copy);
        // The shell is not deleted here, since the wrapper's Add method has already done so if it
        // was handed over. Only the empty slot is taken back, which keeps null pointers out of
        // p_breps for the walks.
        if (status != 1000) {
            p_breps.pop_back();
            return QX_FAIL(status);
        }
        p_breps[p_breps.size() - 1] = wrapper.release();
        return 1000;
    }
    // --- end NTOPO3 ---
    QxSpxShell* stored = shell;
    if (copy)
        QX_CHECK(shell->MakeCopy(stored));
    p_shells.push_back(QxStdPair<QxSpxShell*, bool>(stored, orientation));
    if (QxFOIsOkay(p_shells) != 1000) {
        delete stored; // NTOPO3: a handed-over shell is the solid's, refused or not
        return QX_FAIL(1002);
    }
    return 1000;
}

unsigned int QxSpxNMTBrep::CountFaces() const
{
    unsigned int count = 0;
    for (QxSpxBrep* const* it = p_breps.begin(); it != p_breps.end(); ++it)
        count += (*it)->CountFaces();
    for (QxStdPair<QxSpxShell*, bool> const* it = p_shells.begin(); it != p_shells.end(); ++it)
        count += it->first->CountFaces();
    return count;
}

// ===========================================================================
// Assemblies
// ===========================================================================

QxSpxAssembly::QxSpxAssembly() : p_instance_count(0) {}

QxSpxAssembly::~QxSpxAssembly()
{
    CleanMemory();
}

void QxSpxAssembly::AddInstance()
{
    ++p_instance_count;
}

// Reports when the last instance has gone but deletes nothing; the caller must then delete the
// assembly, as the instance destructor does. Calls must match those of AddInstance.
void QxSpxAssembly::RemoveInstance(bool& noneLeft)
{
    qx_assert(p_instance_count > 0, "QxSpxCollection", __LINE__);
    --p_instance_count;
    noneLeft = p_instance_count == 0;
}

// The name is checked before the copy, to refuse one that is already bad, and after it, because
// the copy itself may have failed.
long QxSpxAssembly::SetName(QxStdString const& name)
{
    QX_CHECK(QxFOIsOkay(name));
    p_name = name;
    QX_CHECK(QxFOIsOkay(p_name));
    return 1000;
}

// On success the assembly owns the object and deletes it in CleanMemory. After a failure
// AddCopyOfObject frees its copy, so a caller must treat the object as still its own.
long QxSpxAssembly::AddObject(QxSpxObject* object)
{
    p_objects.push_back(object);
    QX_CHECK(QxFOIsOkay(p_objects));
    return 1000;
}

long QxSpxAssembly::AddCopyOfObject(QxSpxObject const* object)
{
    QxSpxObject* copy = nullptr;
    QX_CHECK(object->MakeCopy(copy));
    long status = AddObject(copy);
    if (status != 1000)
        delete copy;
    return status;
}

// Deleting a nested instance may in turn delete the assembly it places, if it was the last one.
// The list is cleared so that the destructor, which also comes here, finds nothing to delete a
// second time.
void QxSpxAssembly::CleanMemory()
{
    for (QxSpxObject** it = p_objects.begin(); it != p_objects.end(); ++it)
        delete *it;
    p_objects.clear();
    QxNewDelete::CompactQXPool();
}

// assembly must not be null. Registering here and signing off in the destructor is what keeps the
// shared definition alive; the matrix starts as no move, which M_isrman recognises later.
QxSpxAssemblyInstance::QxSpxAssemblyInstance(QxSpxAssembly* assembly) : p_assembly(assembly)
{
    p_assembly->AddInstance();
    M_inirma(&p_transform);
}

QxSpxAssemblyInstance::~QxSpxAssemblyInstance()
{
    bool noneLeft = false;
    p_assembly->RemoveInstance(noneLeft);
    if (noneLeft)
        delete p_assembly;
}

// The flattening code tests for 14 and then casts statically to this class, so no other class may
// return it.
int QxSpxAssemblyInstance::GetMajorType() const
{
    return 14;
}

long QxSpxAssemblyInstance::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxAssemblyInstance* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

// The copy places the same assembly rather than a second one, so a large definition is not
// duplicated and its contents stay shared. Each instance has its own matrix, taken over only when
// it is more than no move.
long QxSpxAssemblyInstance::MakeCopy(QxSpxAssemblyInstance*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxAssemblyInstance> made(new QxSpxAssemblyInstance(p_assembly));
    if (!made.get())
        return QX_FAIL(1002);
    if (!M_isrman(&p_transform))
        QX_CHECK(made->Transform(&p_transform));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxAssemblyInstance::GetMinMaxBox(minmaxbox& box) const
{
    // The contents are boxed in the assembly's own space first and only the finished box is moved,
    // so a turned instance can get a looser box than its contents need.
    QX_CHECK(BoxOfObjects(p_assembly->Begin(), p_assembly->End(),
                          [](QxSpxObject* o) -> QxSpxObject const* { return o; }, box));
    if (!M_isrman(&p_transform))
        TransformBox(box, &p_transform);
    return 1000;
}

// Changes this placement only; the assembly's objects are not touched, so other instances of it
// stay where they are.
long QxSpxAssemblyInstance::Transform(rmatrix const* matrix)
{
    return TransformTransform(p_transform, matrix, p_stack());
}

// Does nothing by default, so a receptacle that needs only the objects can leave the two calls
// out. Another status than 1000 from an override stops the walk.
long QxSpxAssemblyEntityReceptacle::StartAssembly(QxSpxAssemblyInstance const*)
{
    return 1000;
}

long QxSpxAssemblyEntityReceptacle::EndAssembly(QxSpxAssemblyInstance const*)
{
    return 1000;
}

namespace {

// What one flattening walk has learnt about the assemblies it meets: whether
// an assembly yields any leaf object at all, its nested instances included.
// Each shared definition is looked at once, however many paths lead to it, so
// that a definition placed twice on every level of a deep nesting costs its
// size and not one visit per path; a nested instance that yields nothing is
// passed over, and the walk's cost follows the leaves it hands out. A
// definition that places itself, directly or further down, could never be
// flattened and is refused; the look-up's depth is bounded by the number of
// distinct definitions.
class LeafPresence {
public:
    // any: the assembly yields at least one leaf. 1001 for a nesting cycle.
    long Yields(QxSpxAssembly const* assembly, bool& any)
    {
        any = false;
        QxStdMap<QxSpxAssembly const*, int>::Entry const* found =
            static_cast<QxStdMap<QxSpxAssembly const*, int> const&>(p_known).find(assembly);
        if (found != p_known.end()) {
            // Meeting an assembly still marked on the path means that it contains itself. If A
            // places B and B places A, the walk marks A, then B, and finds A's mark again. A
            // definition merely placed twice has its result by then and is no cycle.
            if (found->second == s_onPath)
                return QX_FAIL(1001);
            any = found->second == s_leaves;
            return 1000;
        }
        // The mark must be set before the nested assemblies are visited, or a cycle would recurse
        // without end.
        p_known[assembly] = s_onPath;
        QX_CHECK(p_known.IsOkay());
        // Every nested definition is looked at, not only up to the first
        // leaf, so that a cycle anywhere below is found before the walk.
        for (QxSpxObject* const* it = assembly->Begin(); it != assembly->End(); ++it) {
            if ((*it)->GetMajorType() != 14) {
                any = true;
                continue;
            }
            bool nested = false;
            QX_CHECK(Yields(static_cast<QxSpxAssemblyInstance const*>(*it)->GetAssembly(), nested));
            any = any || nested;
        }
        // Looked up afresh, since the nested calls may have added entries to the map after the
        // mark was set.
        p_known.find(assembly)->second = any ? s_leaves : s_empty;
        return 1000;
    }

    // The objects the assembly hands out, each definition counted once
    // however often it is placed; called after Yields, which refused any
    // cycle. The count stops growing past the largest one a bound takes.
    long Count(QxSpxAssembly const* assembly, std::uint64_t& objects)
    {
        QxStdMap<QxSpxAssembly const*, std::uint64_t>::Entry const* found =
            static_cast<QxStdMap<QxSpxAssembly const*, std::uint64_t> const&>(p_counts).find(assembly);
        if (found != p_counts.end()) {
            objects = found->second;
            return 1000;
        }
        // A definition is summed once, but its total enters the sum for each placement: 3 leaves
        // placed twice make 6, and that assembly placed twice makes 12.
        objects = 0;
        for (QxSpxObject* const* it = assembly->Begin(); it != assembly->End(); ++it) {
            std::uint64_t nested = 1;
            if ((*it)->GetMajorType() == 14)
                QX_CHECK(Count(static_cast<QxSpxAssemblyInstance const*>(*it)->GetAssembly(), nested));
            // Neither addend exceeds 2^62, so the sum is at most 2^63 and fits 64 bits. Without
            // the cap, one leaf doubled on each of 64 nested levels would wrap to 0 and slip under
            // a bound.
            objects = objects + nested < s_countCap ? objects + nested : s_countCap;
        }
        p_counts[assembly] = objects;
        QX_CHECK(p_counts.IsOkay());
        return 1000;
    }

private:
    static constexpr int s_onPath = 1;
    static constexpr int s_leaves = 2;
    static constexpr int s_empty = 3;
    static constexpr std::uint64_t s_countCap = std::uint64_t(1) << 62;
    QxStdMap<QxSpxAssembly const*, int> p_known;
    QxStdMap<QxSpxAssembly const*, std::uint64_t> p_counts;
};

thread_local QxSpxExpansionBound* t_expansionBounds = nullptr; // the innermost live bound

long my_DisassembleObject(QxSpxObject const* object, QxSpxAssemblyEntityReceptacle& receptacle,
                          rmatrix* parentTransform, QxSpxAttribute const* parentAttributes, LeafPresence& presence);

long my_DisassembleInstance(QxSpxAssemblyInstance const* instance, QxSpxAssemblyEntityReceptacle& receptacle,
                            rmatrix* parentTransform, QxSpxAttribute const* parentAttributes, LeafPresence& presence)
{
    QxSpxStack local;
    rmatrix const* own = instance->GetTransform();
    rmatrix product;
    M_inirma(&product);
    rmatrix* effective = parentTransform;
    // Multiplies only when both matrices move something; otherwise one is used as it is. product
    // lives in this call, which outlasts the nested walk that is given its address.
    if (!M_isrman(own) && !M_isrman(parentTransform)) {
        if (M_rmamul(parentTransform, own, &product, local()))
            return QX_FAIL(ConvertSpxErrorToGkStatus());
        effective = &product;
    } else if (!M_isrman(own)) {
        effective = const_cast<rmatrix*>(own);
    }

    // The assembly's name goes down as a name attribute unless the instance has one.
    QxStdAutoPtr<QxSpxAttribute> temporary(nullptr);
    QxSpxAttribute const* ownAttributes = instance->GetFirstAttribute();
    // An assembly called Wheel, placed by an instance with no name attribute, passes a name
    // attribute Wheel down to the merge. An unnamed assembly adds nothing.
    if (!(instance->GetName() == QxStdString()) && !FindAttribute<QxSpxNameProperty>(ownAttributes)) {
        QxSpxNameProperty* name = new (std::nothrow) QxSpxNameProperty;
        if (!name)
            return QX_FAIL(1002);
        QxStdAutoPtr<QxSpxAttribute> nameHolder(name);
        QX_CHECK(name->SetName(instance->GetName()));
        if (ownAttributes) {
            QxSpxAttribute* chain = nullptr;
            // The instance is const and keeps its attributes, so the name is added to a copy of
            // the chain. temporary holds that copy until the end of the call, because the merge
            // below reads it.
            QX_CHECK(ownAttributes->MakeCopyChain(chain));
            chain->AddAttribute(nameHolder.release());
            temporary.reset(chain);
        } else {
            temporary.reset(nameHolder.release());
        }
        ownAttributes = temporary.get();
    }
    QxSpxAttribute* merged = nullptr;
    QX_CHECK(MergeAttributeLists(parentAttributes, ownAttributes, true, merged));
    QxStdAutoPtr<QxSpxAttribute> mergedHolder(merged);

    // Start and End bracket the children and nest as the assemblies do. A failing child returns
    // before EndAssembly, so an unfinished bracket goes with a failed walk.
    QX_CHECK(receptacle.StartAssembly(instance));
    for (QxSpxObject* const* it = instance->Begin(); it != instance->End(); ++it)
        QX_CHECK(my_DisassembleObject(*it, receptacle, effective, merged, presence));
    QX_CHECK(receptacle.EndAssembly(instance));
    return 1000;
}

long my_DisassembleObject(QxSpxObject const* object, QxSpxAssemblyEntityReceptacle& receptacle,
                          rmatrix* parentTransform, QxSpxAttribute const* parentAttributes, LeafPresence& presence)
{
    if (object->GetMajorType() == 14) {
        QxSpxAssemblyInstance const* nested = static_cast<QxSpxAssemblyInstance const*>(object);
        bool any = false;
        QX_CHECK(presence.Yields(nested->GetAssembly(), any));
        // An instance without leaves below it is passed over, with no Start or End call. Yields
        // has the answer stored from the first look, so asking again costs one look-up.
        if (!any)
            return 1000;
        return my_DisassembleInstance(nested, receptacle, parentTransform, parentAttributes, presence);
    }
    QxSpxObject* copy = nullptr;
    // Works on a copy so that the assembly's own object, which may be placed again with another
    // matrix, stays unmoved and keeps its attributes.
    QX_CHECK(object->MakeCopy(copy));
    QxStdAutoPtr<QxSpxObject> holder(copy);
    if (!M_isrman(parentTransform))
        QX_CHECK(copy->Transform(parentTransform));
    QxSpxAttribute* merged = nullptr;
    QX_CHECK(MergeAttributeLists(parentAttributes, object->GetFirstAttribute(), true, merged));
    copy->ResetAttributes(merged);
    // The receptacle is asked about ownership only after PassObject succeeded. If it fails, the
    // holder deletes the copy, so a receptacle must not keep an object it refused.
    QX_CHECK(receptacle.PassObject(copy));
    if (receptacle.WillTakeControl())
        holder.release();
    return 1000;
}

} // namespace

long DisassembleAssemblyInstance(QxSpxAssemblyInstance const* instance, QxSpxAssemblyEntityReceptacle& receptacle)
{
    rmatrix none;
    M_inirma(&none);
    return DisassembleAssemblyInstance(instance, receptacle, &none, nullptr);
}

long DisassembleAssemblyInstance(QxSpxAssemblyInstance const* instance, QxSpxAssemblyEntityReceptacle& receptacle,
                                 rmatrix* parentTransform, QxSpxAttribute const* parentAttributes)
{
    // The whole nesting is looked at before anything is handed out, so that a
    // cycle is refused before the receptacle has seen part of it.
    LeafPresence presence;
    bool any = false;
    // The answer itself is not used: the call is made for its cycle check and to fill the store of
    // results that the walk reads. So an instance without leaves still gets its StartAssembly and
    // EndAssembly at this top level.
    QX_CHECK(presence.Yields(instance->GetAssembly(), any));
    if (t_expansionBounds) {
        std::uint64_t objects = 0;
        QX_CHECK(presence.Count(instance->GetAssembly(), objects));
        QX_CHECK(QxSpxExpansionBound::Charge(objects));
    }
    return my_DisassembleInstance(instance, receptacle, parentTransform, parentAttributes, presence);
}

// Bounds form a chain through p_outer, so they must end in the reverse order of their making, as
// locals do; the destructor simply restores the outer one.
QxSpxExpansionBound::QxSpxExpansionBound(std::uint64_t objects)
    : p_outer(t_expansionBounds), p_limit(objects), p_used(0)
{
    t_expansionBounds = this;
}

QxSpxExpansionBound::~QxSpxExpansionBound()
{
    t_expansionBounds = p_outer;
}

long QxSpxExpansionBound::Charge(std::uint64_t objects)
{
    // Checks the whole chain before charging any of it, so a refusal leaves the totals as they
    // were. p_used never passes p_limit, which keeps the subtraction from wrapping: with a limit
    // of 100 and 90 used, 10 more pass and 11 are refused.
    for (QxSpxExpansionBound const* b = t_expansionBounds; b; b = b->p_outer)
        if (objects > b->p_limit - b->p_used)
            return QX_FAIL(1001);
    for (QxSpxExpansionBound* b = t_expansionBounds; b; b = b->p_outer)
        b->p_used += objects;
    return 1000;
}

long DisassembleAssemblyInstance(QxSpxObject const* object, QxSpxAssemblyEntityReceptacle& receptacle,
                                 rmatrix* parentTransform, QxSpxAttribute const* parentAttributes)
{
    if (object->GetMajorType() == 14)
        return DisassembleAssemblyInstance(static_cast<QxSpxAssemblyInstance const*>(object), receptacle,
                                           parentTransform, parentAttributes);
    LeafPresence presence;
    return my_DisassembleObject(object, receptacle, parentTransform, parentAttributes, presence);
}

// ===========================================================================
// Collections
// ===========================================================================

namespace {

// A deep copy of a collection keyed by directory-entry number: every member
// copied, the copy owning them, the attributes mimicked.
template <class Collection> long my_CopyKeyedCollection(Collection const& source, Collection*& copy)
{
    copy = nullptr;
    // Made as an owner whatever the source is, since the members below are new copies. On failure
    // the auto pointer deletes the collection with the members it has taken, and only the one just
    // refused is deleted by hand.
    QxStdAutoPtr<Collection> made(new Collection(true));
    if (!made.get())
        return QX_FAIL(1002);
    for (auto const* it = source.Begin(); it != source.End(); ++it) {
        QxSpxObject* member = nullptr;
        QX_CHECK(it->second->MakeCopy(member));
        long status = made->AddObject(it->first, member);
        if (status != 1000) {
            delete member;
            return QX_FAIL(status);
        }
    }
    QX_CHECK(made->MimicAttributes(&source));
    copy = made.release();
    return 1000;
}

} // namespace

// ownsObjects settles who deletes the members: false makes this a borrower until Transform has to
// move them.
QxSpxIgesCollection::QxSpxIgesCollection(bool ownsObjects) : p_owns_objects(ownsObjects) {}

QxSpxIgesCollection::~QxSpxIgesCollection()
{
    if (!p_owns_objects)
        return;
    for (Entry* it = p_objects.begin(); it != p_objects.end(); ++it)
        delete it->second;
}

long QxSpxIgesCollection::IsOkay() const
{
    return QxFOIsOkay(p_objects);
}

int QxSpxIgesCollection::GetMajorType() const
{
    return 11;
}

long QxSpxIgesCollection::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxIgesCollection* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxIgesCollection::MakeCopy(QxSpxIgesCollection*& copy) const
{
    return my_CopyKeyedCollection(*this, copy);
}

long QxSpxIgesCollection::GetMinMaxBox(minmaxbox& box) const
{
    return BoxOfObjects(Begin(), End(), [](Entry const& e) -> QxSpxObject const* { return e.second; }, box);
}

// A borrower first swaps its objects for copies (all made before any is
// swapped, so a failing copy leaves the lent objects in place) and owns them.
template <class Entry>
static long my_OwnCopies(Entry* first, Entry* last, bool& owns)
{
    if (owns)
        return 1000;
    QxStdVector<QxSpxObject*> copies;
    QxShieldContainerOfPointers<QxStdVector<QxSpxObject*>, QxSpxObject* const*> shield(copies);
    for (Entry* it = first; it != last; ++it) {
        QxSpxObject* copy = nullptr;
        if (it->second)
            QX_CHECK(it->second->MakeCopy(copy));
        copies.push_back(copy);
        if (QxFOIsOkay(copies) != 1000) {
            delete copy;
            return QX_FAIL(1002);
        }
    }
    shield.Release();
    // Relies on the same entry order in both passes, which holds because no entry is added or
    // removed in between.
    unsigned int i = 0;
    for (Entry* it = first; it != last; ++it)
        it->second = copies[i++];
    owns = true;
    return 1000;
}

long QxSpxIgesCollection::Transform(rmatrix const* matrix)
{
    // Needed before moving: a borrower would otherwise move the lender's objects. Ownership stays
    // with the collection afterwards.
    QX_CHECK(my_OwnCopies(p_objects.begin(), p_objects.end(), p_owns_objects));
    for (Entry* it = p_objects.begin(); it != p_objects.end(); ++it)
        QX_CHECK(it->second->Transform(matrix));
    return 1000;
}

long QxSpxIgesCollection::AddObject(unsigned int de, QxSpxObject* object)
{
    Entry* found = p_objects.find(de);
    // Putting an object on a taken number replaces the old one, which is deleted if owned. Storing
    // the same pointer again is exempt from that, or the entry would point to a freed object.
    if (found != p_objects.end()) {
        if (p_owns_objects && found->second != object)
            delete found->second;
        found->second = object;
        return 1000;
    }
    p_objects[de] = object;
    QX_CHECK(QxFOIsOkay(p_objects));
    return 1000;
}

QxSpxVdafsCollection::QxSpxVdafsCollection(bool ownsObjects) : p_owns_objects(ownsObjects) {}

QxSpxVdafsCollection::~QxSpxVdafsCollection()
{
    if (!p_owns_objects)
        return;
    for (Entry* it = p_objects.begin(); it != p_objects.end(); ++it)
        delete it->second;
}

long QxSpxVdafsCollection::IsOkay() const
{
    return QxFOIsOkay(p_objects);
}

int QxSpxVdafsCollection::GetMajorType() const
{
    return 12;
}

long QxSpxVdafsCollection::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxVdafsCollection* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxVdafsCollection::MakeCopy(QxSpxVdafsCollection*& copy) const
{
    return my_CopyKeyedCollection(*this, copy);
}

long QxSpxVdafsCollection::GetMinMaxBox(minmaxbox& box) const
{
    return BoxOfObjects(Begin(), End(), [](Entry const& e) -> QxSpxObject const* { return e.second; }, box);
}

long QxSpxVdafsCollection::Transform(rmatrix const* matrix)
{
    QX_CHECK(my_OwnCopies(p_objects.begin(), p_objects.end(), p_owns_objects));
    for (Entry* it = p_objects.begin(); it != p_objects.end(); ++it)
        QX_CHECK(it->second->Transform(matrix));
    return 1000;
}

long QxSpxVdafsCollection::AddObject(QxStdString const& name, QxSpxObject* object)
{
    // A name whose text could not be built is refused before it is looked up, as it might match or
    // create a wrong entry.
    QX_CHECK(QxFOIsOkay(name));
    Entry* found = p_objects.find(name);
    if (found != p_objects.end()) {
        if (p_owns_objects && found->second != object)
            delete found->second;
        found->second = object;
        return 1000;
    }
    p_objects[name] = object;
    QX_CHECK(QxFOIsOkay(p_objects));
    return 1000;
}

QxSpxColoredCollection::QxSpxColoredCollection() {}

// Has no borrowing mode: the objects added are its own from a successful AddObject on.
QxSpxColoredCollection::~QxSpxColoredCollection()
{
    for (QxSpxObject** it = p_objects.begin(); it != p_objects.end(); ++it)
        delete *it;
}

long QxSpxColoredCollection::IsOkay() const
{
    QX_CHECK(QxFOIsOkay(p_colors));
    QX_CHECK(QxFOIsOkay(p_objects));
    return 1000;
}

int QxSpxColoredCollection::GetMajorType() const
{
    return 13;
}

long QxSpxColoredCollection::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxColoredCollection* typed = nullptr;
    long status = MakeCopy(typed);
    copy = typed;
    return status;
}

long QxSpxColoredCollection::MakeCopy(QxSpxColoredCollection*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSpxColoredCollection> made(new QxSpxColoredCollection);
    if (!made.get())
        return QX_FAIL(1002);
    // The two lists run in step, so index i gives an object and its colour. AddCopyOfObject makes
    // the copy, and made's destructor frees what has been added if a later one fails.
    for (std::uint32_t i = 0; i < p_objects.size(); ++i)
        QX_CHECK(made->AddCopyOfObject(p_colors[i], p_objects[i]));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxColoredCollection::GetMinMaxBox(minmaxbox& box) const
{
    return BoxOfObjects(p_objects.begin(), p_objects.end(),
                        [](QxSpxObject* o) -> QxSpxObject const* { return o; }, box);
}

long QxSpxColoredCollection::Transform(rmatrix const* matrix)
{
    for (QxSpxObject** it = p_objects.begin(); it != p_objects.end(); ++it)
        QX_CHECK((*it)->Transform(matrix));
    return 1000;
}

long QxSpxColoredCollection::AddObject(unsigned int color, QxStdAutoPtr<QxSpxObject>& object)
{
    p_colors.push_back(color);
    QX_CHECK(QxFOIsOkay(p_colors));
    p_objects.push_back(object.get());
    long status = QxFOIsOkay(p_objects);
    if (status != 1000) {
        // Keep both lists of one length; the object stays with the caller.
        p_colors.pop_back();
        return QX_FAIL(status);
    }
    // Released only now, when both lists hold their entry; up to here a failure leaves the
    // caller's holder in charge.
    object.release();
    return 1000;
}

long QxSpxColoredCollection::AddCopyOfObject(unsigned int color, QxSpxObject const* object)
{
    QxSpxObject* copy = nullptr;
    QX_CHECK(object->MakeCopy(copy));
    QxStdAutoPtr<QxSpxObject> holder(copy);
    return AddObject(color, holder);
}

// Lends the object; the collection goes on owning it. An index at or past the end of either list
// is refused, and color and object then keep what they held.
long QxSpxColoredCollection::GetObject(unsigned int index, unsigned int& color, QxSpxObject*& object) const
{
    if (index >= p_objects.size() || index >= p_colors.size())
        return QX_FAIL(qx_assert2(false, QX_COLLECTION_SOURCE, __LINE__, 1005));
    color = p_colors[index];
    object = p_objects[index];
    return 1000;
}
