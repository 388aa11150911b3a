// Trim loops and trimmed surfaces: the questions on their loops, binding of
// infinite surfaces, the natural outer loop, the text form and the sphere
// re-centring.

#include "QxSpxCollectionInternal.h"
#include "QxSpxTagRegistration.h"

#include <cstdio>

// ===========================================================================
// Trim loops
// ===========================================================================

long QxSpxTrimLoop::Invert()
{
    // Both reversed copies are made before either old curve is deleted, so a failure leaves the
    // loop as it was. A curve the loop does not have stays null in the result.
    QxSpxCurve* model = nullptr;
    QxSpxCurve* parameter = nullptr;
    if (p_model_space_loop)
        QX_CHECK(p_model_space_loop->MakeReversedCopy(model));
    // Frees the reversed model curve if reversing the parameter curve then fails.
    QxStdAutoPtr<QxSpxCurve> modelHolder(model);
    if (p_parameter_space_loop)
        QX_CHECK(p_parameter_space_loop->MakeReversedCopy(parameter));
    // Borrowed curves are dropped without being deleted. The copies belong to this loop, so
    // ownership becomes true below even where it was false before.
    if (p_owns_curves) {
        delete p_model_space_loop;
        delete p_parameter_space_loop;
    }
    p_model_space_loop = modelHolder.release();
    p_parameter_space_loop = parameter;
    p_owns_curves = true;
    return 1000;
}

// Deletes the parameter curve only when the loop owns it, then nulls the pointer so that nothing
// frees or reads it again. The model curve and the ownership flag stay as they are.
void QxSpxTrimLoop::InvalidateParameterSpaceLoop()
{
    if (p_owns_curves)
        delete p_parameter_space_loop;
    p_parameter_space_loop = nullptr;
    p_preference = 2;
}

// A quick closure test: the curve's two ends must lie within 0.1 of each other in the parameter
// plane. Ends at (0, 0) and (0, 0.05) pass, ends at (0, 0) and (6.28, 0) do not. A loop without a
// parameter curve, or one whose ends cannot be read, counts as not okay.
bool QxSpxTrimLoop::DoesParameterSpaceLoopLookOkay() const
{
    if (!p_parameter_space_loop)
        return false;
    point start, end;
    if (p_parameter_space_loop->GetEndPoints(start, end) != 1000)
        return false;
    return Distance(start, end) <= 0.1;
}

// A loop without a parameter curve answers true here but false in DoesParameterSpaceLoopLookOkay,
// so a caller that needs the curve has to ask for it separately.
bool QxSpxTrimLoop::AreAllParameterCurvesIsoCurves() const
{
    if (!p_parameter_space_loop)
        return true;
    return p_parameter_space_loop->IsIsoParameterCurveLoop();
}

// The order of the fields is the format: UnSerialize reads model curve, parameter curve and
// preference in the same sequence. The first line is the tag that my_MakeCollectionOfTag compares,
// so its spelling must match there.
long QxSpxTrimLoop::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxTrimLoop\n"));
    QX_CHECK(::Serialize(p_model_space_loop, output));
    QX_CHECK(::Serialize(p_parameter_space_loop, output));
    QX_CHECK(QxPutInt(output, static_cast<int>(p_preference)));
    QX_CHECK(output.PutChar('\n'));
    return 1000;
}

// Reading starts after the tag, which was already used to create this object. The members are
// replaced only once all three fields have been read and checked, so a failure keeps the old
// curves.
long QxSpxTrimLoop::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> model;
    QX_CHECK(::UnSerialize(reader, workspace, model));
    QxStdAutoPtr<QxSpxCurve> parameter;
    QX_CHECK(::UnSerialize(reader, workspace, parameter));
    QX_CHECK(reader.SkipWhitespace());
    int preference = 0;
    QX_CHECK(reader.ReadInt(preference));
    // Checked while still signed: a value of -1 would turn into a huge number in the cast to
    // unsigned below.
    if (preference < 0 || preference > 3)
        return QX_FAIL(1001);
    if (p_owns_curves) {
        delete p_model_space_loop;
        delete p_parameter_space_loop;
    }
    p_model_space_loop = model.release();
    p_parameter_space_loop = parameter.release();
    p_owns_curves = true;
    p_preference = static_cast<unsigned int>(preference);
    return 1000;
}

// ===========================================================================
// Trimmed surfaces
// ===========================================================================

bool QxSpxTrimmedSurface::IsSurfaceInfinite() const
{
    return p_surface && p_surface->IsInfinite();
}

bool QxSpxTrimmedSurface::IsParamaterSpaceCorrect() const
{
    return p_surface && p_surface->NurbsParameterizationCorrect();
}

// Only sets flags and builds no curves; MakeNaturalOuterTrimLoop produces the actual loop.
// AddOuterTrimLoop clears the natural flag again when an explicit outer loop is stored.
long QxSpxTrimmedSurface::NaturalOuterTrimLoop()
{
    p_loops_ordered = true;
    p_outer_loop_natural = true;
    return 1000;
}

// Answers from the flags first, then from the simple cases. Two loops with neither flag set give
// false, and so does one loop on a surface closed in u, where the loop need not be the outer one.
bool QxSpxTrimmedSurface::AreTrimLoopsCorrectlyOrdered() const
{
    if (p_loops_ordered || p_outer_loop_natural || p_trim_loops.size() == 0)
        return true;
    if (p_trim_loops.size() == 1 && p_surface) {
        // A single loop on an open surface can only be the outer one.
        bool closedU = false, closedV = false;
        // If the surface cannot tell whether it is closed, control falls through to false, which
        // means the order is not known to be right.
        if (p_surface->IsClosed(closedU, closedV) == 1000)
            return !closedU && !closedV;
    }
    return false;
}

// The flags change only after the loop has been stored, so a refused loop does not leave the
// surface claiming an ordered, explicit outer boundary.
long QxSpxTrimmedSurface::AddOuterTrimLoop(QxSpxTrimLoop* loop, bool takeOver)
{
    QX_CHECK(StoreTrimLoop(loop, takeOver, true));
    p_loops_ordered = true;
    p_outer_loop_natural = false;
    return 1000;
}

void QxSpxTrimmedSurface::InvalidateParameterSpaceLoops()
{
    for (QxSpxTrimLoop** it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        (*it)->InvalidateParameterSpaceLoop();
}

// With no trim loops at all this is true, so the answer alone does not prove that any curve
// exists. The three questions below treat an empty list the same way.
bool QxSpxTrimmedSurface::HasModelSpaceLoops() const
{
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        if (!(*it)->GetModelSpaceLoop())
            return false;
    return true;
}

bool QxSpxTrimmedSurface::HasParameterSpaceLoops() const
{
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        if (!(*it)->GetParameterSpaceLoop())
            return false;
    return true;
}

bool QxSpxTrimmedSurface::AreAllParameterCurvesIsoCurves() const
{
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        if (!(*it)->AreAllParameterCurvesIsoCurves())
            return false;
    return true;
}

bool QxSpxTrimmedSurface::DoParameterSpaceLoopsLookOkay() const
{
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        if (!(*it)->DoesParameterSpaceLoopLookOkay())
            return false;
    return true;
}

// Cuts an infinite surface down to the box around its trim loops. The surface is changed in place,
// so its components are taken into ownership before that. It must be infinite, and there must be
// at least one loop, each with a model curve, since the box comes from the loops alone.
long QxSpxTrimmedSurface::BindInfiniteSurface()
{
    if (!p_owns_components)
        QX_CHECK(TakeComponentOwnership());
    if (!p_surface || !p_surface->IsInfinite())
        return QX_ASSERT_FAIL();
    if (p_trim_loops.size() == 0)
        return QX_FAIL(1001);
    minmaxbox total;
    bool first = true;
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it) {
        if (!(*it)->GetModelSpaceLoop())
            return QX_FAIL(1001);
        minmaxbox one;
        QX_CHECK((*it)->GetMinMaxBox(one));
        // The first box is copied and later ones are merged into it, so the initial contents of
        // total never count.
        GuardedAddBox(total, first, one);
    }
    QX_CHECK(p_surface->BoundInfinite(&total));
    return 1000;
}

// One iso-parameter curve of a NURBS surface as a neutral curve, reversed when asked.
static long my_IsoCurve(surface const* nurbs, double value, short direction, bool reverse, stacks* workspace,
                        QxSpxCompositeCurve& into)
{
    // The curve records come from the workspace, so the workspace has to outlive the wrapped curve
    // that is added to the composite.
    curve* record = nullptr;
    QX_CHECK(MakeRawCurve(workspace, record));
    if (N_tooscx(nurbs, value, direction, record, workspace))
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    if (reverse) {
        curve* reversed = nullptr;
        QX_CHECK(MakeRawCurve(workspace, reversed));
        if (N_currev(record, reversed, workspace))
            return QX_FAIL(ConvertSpxErrorToGkStatus());
        record = reversed;
    }
    QxSpxCURVE* wrapped = new QxSpxCURVE(record, workspace);
    if (!wrapped)
        return QX_FAIL(1002);
    long status = into.AddCurve(wrapped);
    // The wrapper passes to the composite only when AddCurve succeeds; after a refusal it still
    // belongs to this function and is deleted here.
    if (status != 1000) {
        delete wrapped;
        return QX_FAIL(status);
    }
    return 1000;
}

// Sides lie in the parameter plane, with x as u, y as v and z fixed at 0.
static long my_AddSide(QxSpxCompositeCurve& into, double x0, double y0, double x1, double y1)
{
    QxSpxStraight* side = new QxSpxStraight(x0, y0, 0.0, x1, y1, 0.0);
    if (!side)
        return QX_FAIL(1002);
    long status = into.AddCurve(side);
    if (status != 1000) {
        delete side;
        return QX_FAIL(status);
    }
    return 1000;
}

// Builds the boundary of the whole parameter rectangle twice, as four straight sides in parameter
// space and as four iso-parameter curves of the NURBS form in model space. The loop returned owns
// both composites; on failure it stays null.
long QxSpxTrimmedSurface::MakeNaturalOuterTrimLoop(QxSpxTrimLoop*& loop, double tolerance, stacks* workspace) const
{
    loop = nullptr;
    if (!p_surface)
        return QX_FAIL(1006);
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    QX_CHECK(p_surface->GetParameterRange(umin, umax, vmin, vmax));
    // Written as negated comparisons so that a NaN bound is refused along with an empty or
    // reversed range.
    if (!(umin < umax) || !(vmin < vmax))
        return QX_ASSERT_FAIL();

    QxStdAutoPtr<QxSpxCompositeCurve> parameter(new QxSpxCompositeCurve);
    if (!parameter.get())
        return QX_FAIL(1002);
    // The sides run counter-clockwise and each starts where the last one ended. For u in 0..2 and
    // v in 0..1 the path is (0,0), (2,0), (2,1), (0,1) and back to (0,0).
    QX_CHECK(my_AddSide(*parameter, umin, vmin, umax, vmin));
    QX_CHECK(my_AddSide(*parameter, umax, vmin, umax, vmax));
    QX_CHECK(my_AddSide(*parameter, umax, vmax, umin, vmax));
    QX_CHECK(my_AddSide(*parameter, umin, vmax, umin, vmin));

    surface* nurbs = nullptr;
    QX_CHECK(p_surface->MakeNurbs(workspace, tolerance, nurbs));
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    // The iso curves are taken at the limits of the converted surface itself, not at the range
    // read above, because they are evaluated on that NURBS record.
    U_surpar(nurbs, &u0, &u1, &v0, &v1);
    QxStdAutoPtr<QxSpxCompositeCurve> model(new QxSpxCompositeCurve);
    if (!model.get())
        return QX_FAIL(1002);
    // Same sequence as the parameter sides: low v, high u, high v, low u. The last two are
    // reversed because iso curves run with rising parameter while the boundary goes back there.
    QX_CHECK(my_IsoCurve(nurbs, v0, 1, false, workspace, *model));
    QX_CHECK(my_IsoCurve(nurbs, u1, 2, false, workspace, *model));
    QX_CHECK(my_IsoCurve(nurbs, v1, 1, true, workspace, *model));
    QX_CHECK(my_IsoCurve(nurbs, u0, 2, true, workspace, *model));

    QxSpxTrimLoop* made = new QxSpxTrimLoop(model.get(), parameter.get(), 0, true);
    if (!made)
        return QX_FAIL(1002);
    // The holders let go only after the loop exists, so up to this point an early return frees
    // both composites.
    model.release();
    parameter.release();
    loop = made;
    return 1000;
}

long QxSpxTrimmedSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxTrimmedSurface\n"));
    QX_CHECK(::Serialize(p_surface, output));
    char line[96];
    // The five numbers are read back by position: ordered, natural outer loop, oriented, loop
    // count, inverted. UnSerialize needs the count in fourth place.
    std::snprintf(line, sizeof line, "%d %d %d %d %d\n", p_loops_ordered ? 1 : 0, p_outer_loop_natural ? 1 : 0,
                  p_loops_oriented ? 1 : 0, static_cast<int>(p_trim_loops.size()), p_inverted ? 1 : 0);
    QX_CHECK(QxPutText(output, line));
    for (QxSpxTrimLoop* const* it = p_trim_loops.begin(); it != p_trim_loops.end(); ++it)
        QX_CHECK(::Serialize(*it, output));
    QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(GetFirstAttribute());
    QX_CHECK(QxPutText(output, "/* End QxSpxTrimmedSurface "));
    if (name)
        QX_CHECK(QxPutText(output, name->GetName().c_str()));
    QX_CHECK(QxPutText(output, "*/"));
    return 1000;
}

// Everything is read into temporaries first: a malformed text leaves the
// trimmed surface as it was.
long QxSpxTrimmedSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> surface;
    QX_CHECK(::UnSerialize(reader, workspace, surface));
    int flags[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        QX_CHECK(reader.SkipWhitespace());
        QX_CHECK(reader.ReadInt(flags[i]));
    }
    if (flags[3] < 0)
        return QX_FAIL(1001);
    QxStdVector<QxSpxTrimLoop*> loops;
    // Deletes the loops read so far on any early return. It is declared after the vector, so it
    // runs while the vector still exists.
    QxShieldContainerOfPointers<QxStdVector<QxSpxTrimLoop*>, QxSpxTrimLoop* const*> shield(loops);
    // Loops are read one at a time, so a huge count fails at the text's end.
    for (int i = 0; i < flags[3]; ++i) {
        QxStdAutoPtr<QxSpxTrimLoop> loop;
        QX_CHECK(::UnSerialize(reader, workspace, loop));
        if (!loop.get())
            return QX_FAIL(1001);
        loops.push_back(loop.get());
        QX_CHECK(QxFOIsOkay(loops));
        // The holder releases the loop only once the vector has been checked to contain it, so a
        // failed push still frees it.
        loop.release();
    }
    // Nothing below returns an error. The shield has to let go before the swap, as the loops now
    // pass to the surface.
    shield.Release();
    DeleteComponents();
    p_surface = surface.release();
    p_owns_components = true;
    p_trim_loops.QxSwap(loops);
    // Only 1 counts as set; any other number in the text reads as false.
    p_loops_ordered = flags[0] == 1;
    p_outer_loop_natural = flags[1] == 1;
    p_loops_oriented = flags[2] == 1;
    p_inverted = flags[4] == 1;
    return 1000;
}

// ===========================================================================
// Free functions
// ===========================================================================

template <class T>
static long my_ReadTyped(QxLowLevelAsciiReader& reader, stacks* workspace, int majorType, QxStdAutoPtr<T>& holder)
{
    // Reads an object of any kind, then checks its major type, which is what makes the static_cast
    // below valid. A mismatch frees the object. A null object is accepted and gives an empty
    // holder, so callers that need one must test for it, as the loop reading above does.
    QxStdAutoPtr<QxSpxObject> object;
    QX_CHECK(::UnSerialize(reader, workspace, object));
    if (object.get() && object->GetMajorType() != majorType)
        return QX_FAIL(1001);
    holder.reset(static_cast<T*>(object.release()));
    return 1000;
}

long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxTrimLoop>& loop)
{
    return my_ReadTyped(reader, workspace, 6, loop);
}

long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxTrimmedSurface>& surface)
{
    return my_ReadTyped(reader, workspace, 7, surface);
}

long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxTrimmedSurface>& surface)
{
    // Declared before the reader so that the file outlives the reader attached to it.
    QxLowLevelAsciiFileInput file;
    long status = file.Open(fileName);
    if (status != 1000)
        return QX_FAIL(status);
    QxLowLevelAsciiReader reader(true);
    QX_CHECK(reader.AttachInput(file));
    QX_CHECK(UnSerialize(reader, workspace, surface));
    return 1000;
}

// Boxes are merged straight into the caller's box, so after a failure on a later loop it holds
// only the earlier ones. Use it only when the result is 1000. Having no loops, or a loop without a
// parameter curve, is an error.
long GetParameterTrimloopBox(QxSpxTrimmedSurface const* surface, minmaxbox& box)
{
    QxStdVector<QxSpxTrimLoop*> const& loops = surface->GetTrimLoops();
    if (loops.size() == 0)
        return QX_FAIL(1001);
    bool first = true;
    for (QxSpxTrimLoop* const* it = loops.begin(); it != loops.end(); ++it) {
        QxSpxCurve const* uv = (*it)->GetParameterSpaceLoop();
        if (!uv)
            return QX_FAIL(1001);
        minmaxbox one;
        QX_CHECK(uv->GetMinMaxBox(one));
        GuardedAddBox(box, first, one);
    }
    return 1000;
}

long RealignSphere(QxSpxTrimmedSurface* trimmedSurface, QxSpxSphere* sphere)
{
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmedSurface->GetTrimLoops();
    // Keeps the window with the widest u extent. With widths 1.2 and 2.0 the second loop wins, and
    // its v limits are copied along with its u limits so that the four values belong together. On
    // equal widths the earlier loop stays.
    double best[4] = {0.0, 0.0, 0.0, 0.0};
    for (QxSpxTrimLoop* const* it = loops.begin(); it != loops.end(); ++it) {
        QxSpxCurve const* model = (*it)->GetModelSpaceLoop();
        if (!model)
            return QX_FAIL(1001);
        double w[4] = {0.0, 0.0, 0.0, 0.0};
        // A loop whose window cannot be found leaves the sphere as it is.
        if (FindSphereLoopBox(sphere, model, w[0], w[1], w[2], w[3]) != 1000)
            return 1000;
        if (w[1] - w[0] > best[1] - best[0])
            for (int k = 0; k < 4; ++k)
                best[k] = w[k];
    }
    QX_CHECK(sphere->Realign(best[0], best[1], best[2], best[3]));
    // Realigning changes the sphere's parameterization, so the old parameter curves no longer fit.
    // They are dropped only after Realign succeeds; the early return above changes nothing and
    // therefore keeps them.
    trimmedSurface->InvalidateParameterSpaceLoops();
    return 1000;
}

// ===========================================================================
// Reading: the tags of this family
// ===========================================================================

static long my_MakeCollectionOfTag(QxStdString const& tag, stacks*, QxSpxObject*& object)
{
    // An unknown tag returns 1001 with the object still null. The known ones are created empty,
    // and their own UnSerialize fills them in afterwards.
    object = nullptr;
    if (tag == "QxSpxTrimLoop")
        object = new QxSpxTrimLoop(nullptr, nullptr, 0, true);
    else if (tag == "QxSpxTrimmedSurface")
        object = new QxSpxTrimmedSurface(nullptr, true);
    else if (tag == "QxSpxColoredCollection")
        object = new QxSpxColoredCollection;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// A static object, so the tag function is registered during start-up without an explicit call.
static QxSpxTagRegistration<&my_MakeCollectionOfTag> s_collectionTags;
