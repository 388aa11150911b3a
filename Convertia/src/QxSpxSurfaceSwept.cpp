/*
 * Holds two surfaces as geometry to be converted: a circle of given radius carried along a spine,
 * and a profile curve carried along a path with a coordinate system. Both keep their own copies of
 * the curves. A pipe becomes NURBS by placing a circular section at the start of its spine, giving
 * section and spine to a temporary swept surface and inverting that, so the sweeping itself is
 * done in one place. Saved text starts with a class tag, and the factory at the end turns such
 * tags into empty objects for UnSerialize to fill.
 */
#include "QxSpxSurfaceSweptInternal.h"
#include "QxSpxTagRegistration.h"

#include <algorithm>
#include <cmath>

// Surfaces that are only held and converted: the pipe around a spine and the
// profile swept along a path. The reader's tags of every surface made by
// moving a curve are registered here too.

static double const s_twoPi = 6.283185307179586;

// ===========================================================================
// Pipe surface
// ===========================================================================

QxSpxPipeSurface::QxSpxPipeSurface() : spine(nullptr), radius(0.0) {}

QxSpxPipeSurface::~QxSpxPipeSurface() {}

long QxSpxPipeSurface::Create(QxSpxCurve* curve, double givenRadius)
{
    // The spine is copied, so the caller keeps ownership of curve. A null curve fails here with
    // 1006, before the radius is touched.
    QX_CHECK(sweptmodule::CopyCurve(curve, spine));
    radius = givenRadius;
    return 1000;
}

long QxSpxPipeSurface::Transform(rmatrix const* matrix)
{
    if (!spine.get())
        return QX_FAIL(1006);
    // The move runs on a copy: if it fails, spine and radius both keep their old values and still
    // belong together.
    QxStdAutoPtr<QxSpxCurve> moved(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(spine.get(), matrix, moved));
    // The radius follows the length the transform gives a unit vector.
    double const third = 1.0 / std::sqrt(3.0);
    // The three equal components give a vector of length 1 that weighs all axes alike. A rigid
    // motion leaves the radius alone, while a uniform scale of 2 turns a radius of 3 into 6.
    point unit = QxMakePoint(third, third, third);
    double length = 0.0;
    TransformVector(matrix, unit, length);
    spine.reset(moved.release());
    radius *= length;
    return 1000;
}

long QxSpxPipeSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxPipeSurface\n"));
    // The :: is needed because the member Serialize hides the free function of the same name.
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(spine.get()), output));
    QX_CHECK(QxPutDouble(output, "%.15g", radius));
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

long QxSpxPipeSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    // Reading starts at the spine, since the tag has already served to pick the class. Create
    // stores a copy, so read still deletes its own curve on return.
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, read));
    double readRadius = 0.0;
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(readRadius));
    QX_CHECK(Create(read.get(), readRadius));
    return 1000;
}

int QxSpxPipeSurface::GetMinorType() const { return 9; }

long QxSpxPipeSurface::GetTypeString(QxStdString& text) const
{
    text = "pipe surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxPipeSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    if (!spine.get())
        return QX_FAIL(1006);
    // u follows the spine and v the angle around it, so v spans one full turn whatever the radius.
    QX_CHECK(spine->GetParameterRange(u0, u1));
    v0 = 0.0;
    v1 = s_twoPi;
    return 1000;
}

bool QxSpxPipeSurface::NurbsParameterizationCorrect() const { return false; }

bool QxSpxPipeSurface::IsInfinite() const { return false; }

long QxSpxPipeSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxStdAutoPtr<QxSpxPipeSurface> made(new QxSpxPipeSurface);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(spine.get(), radius));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxPipeSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (!spine.get())
        return QX_FAIL(1006);
    // The section: a full circle of the radius around the spine's start, in
    // the plane normal to the spine there.
    QxSpxStack local;
    // This curve only supplies the start point and start tangent; the sweep converts the spine
    // again for itself.
    curve* centre = nullptr;
    QX_CHECK(spine->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, centre));
    double a = 0.0, b = 0.0;
    U_curpar(centre, &a, &b);
    point start;
    QX_SPX(N_curevn(centre, a, 1, &start));
    point derivatives[2];
    // Entry 0 is the point and entry 1 the first derivative, which becomes the normal of the
    // section plane.
    QX_SPX(N_curder(centre, a, 1, 1, derivatives));
    QxCoordinateSystem system;
    QX_CHECK(system.SetSystemNormal(start, derivatives[1]));
    QxSpxCircle section;
    QX_CHECK(section.SetCircle(system, radius, 0.0, s_twoPi));
    QxSpxSweptSurface swept;
    QX_CHECK(swept.Create(&section, spine.get(), system));
    QxStdAutoPtr<QxSpxSurface> inverted(nullptr);
    // The sweep runs u around the section and v along the path, the other way round from the
    // pipe's own range. Exchanging the two directions flips du x dv, and the inversion turns it
    // back.
    QX_CHECK(QxSpxInvertedSurface::MakeInvertedSurface(&swept, inverted));
    QX_CHECK(inverted->MakeNurbs(workspace, tolerance, result));
    return 1000;
}

long QxSpxPipeSurface::MakeNurbs(stacks*, double, double, double, double, double, surface*&) const
{
    // Conversion over a parameter window is refused, so a trimmed surface over a pipe cannot be
    // converted either.
    return QX_FAIL(1001);
}

// ===========================================================================
// Swept surface
// ===========================================================================

QxSpxSweptSurface::QxSpxSweptSurface() : profile(nullptr), path(nullptr) {}

QxSpxSweptSurface::~QxSpxSweptSurface() {}

long QxSpxSweptSurface::Create(QxSpxCurve const* givenProfile, QxSpxCurve const* givenPath,
                               QxCoordinateSystem const& givenSystem)
{
    QX_CHECK(sweptmodule::CopyCurve(givenProfile, profile));
    QX_CHECK(sweptmodule::CopyCurve(givenPath, path));
    system = givenSystem;
    return 1000;
}

long QxSpxSweptSurface::Transform(rmatrix const* matrix)
{
    if (!profile.get() || !path.get())
        return QX_FAIL(1006);
    // Everything moves on copies, committed together.
    QxStdAutoPtr<QxSpxCurve> movedPath(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(path.get(), matrix, movedPath));
    QxStdAutoPtr<QxSpxCurve> movedProfile(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(profile.get(), matrix, movedProfile));
    // The frame has to move with the curves: MakeNurbs takes the fixed direction of the sweep from
    // it, and an unmoved frame would supply the wrong axis.
    QxCoordinateSystem movedSystem = system;
    QX_CHECK(movedSystem.Transform(matrix));
    path.reset(movedPath.release());
    profile.reset(movedProfile.release());
    system = movedSystem;
    return 1000;
}

long QxSpxSweptSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxSweptSurface\n"));
    // Path first, then profile, the reverse of Create's arguments. UnSerialize reads in this
    // order, and as both are curves, a mix-up would not show as a type error.
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(path.get()), output));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(profile.get()), output));
    QX_CHECK(::Serialize(system, output));
    return 1000;
}

long QxSpxSweptSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> readPath(nullptr);
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, readPath));
    QxStdAutoPtr<QxSpxCurve> readProfile(nullptr);
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, readProfile));
    QxCoordinateSystem readSystem;
    QX_CHECK(::UnSerialize(reader, readSystem));
    QX_CHECK(Create(readProfile.get(), readPath.get(), readSystem));
    return 1000;
}

int QxSpxSweptSurface::GetMinorType() const { return 10; }

long QxSpxSweptSurface::GetTypeString(QxStdString& text) const
{
    text = "swept surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxSweptSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    if (!profile.get() || !path.get())
        return QX_FAIL(1006);
    // u belongs to the profile and v to the path.
    QX_CHECK(profile->GetParameterRange(u0, u1));
    QX_CHECK(path->GetParameterRange(v0, v1));
    return 1000;
}

bool QxSpxSweptSurface::NurbsParameterizationCorrect() const { return false; }

bool QxSpxSweptSurface::IsInfinite() const { return false; }

long QxSpxSweptSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxStdAutoPtr<QxSpxSweptSurface> made(new QxSpxSweptSurface);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(profile.get(), path.get(), system));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxSweptSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (!profile.get() || !path.get())
        return QX_FAIL(1006);
    // Curves and matrices needed only during the conversion live in local; the finished surface
    // goes into the caller's workspace because it must outlive this function.
    QxSpxStack local;
    curve* profileNurbs = nullptr;
    curve* pathNurbs = nullptr;
    QX_CHECK(profile->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, profileNurbs));
    QX_CHECK(path->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, pathNurbs));
    // The sweeping routine keeps the frame's y axis on the global z axis: the
    // curves are moved so that the profile's frame lies on that reference.
    QxCoordinateSystem reference;
    QX_CHECK(reference.SetSystem(QxMakePoint(0, 0, 0), QxMakePoint(0, 1, 0), QxMakePoint(0, 0, 1),
                                 QxMakePoint(1, 0, 0)));
    rmatrix* toReference = nullptr;
    // Both curves take the same matrix, which keeps the profile in place relative to the path.
    QX_CHECK(system.MakeTransformTo(local(), reference, toReference));
    QX_SPX(N_curtra(profileNurbs, toReference));
    QX_SPX(N_curtra(pathNurbs, toReference));
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    // The vector (0, 0, 1) is the frame's y axis after the move. The sweep gets 100 times the
    // caller's tolerance: with 0.001 the curves are converted at 0.001 and the sweep runs at 0.1.
    QX_SPX(N_ascsws(pathNurbs, profileNurbs, QxMakePoint(0, 0, 1), 0, nullptr, 0, 0.0, 3, 1, 100.0 * tolerance, made,
                    workspace));
    rmatrix* fromReference = nullptr;
    // Without the way back the surface would stay at the reference position instead of where
    // profile and path lie.
    QX_CHECK(system.MakeTransformFrom(local(), reference, fromReference));
    QX_SPX(N_surtra(made, fromReference));
    result = made;
    return 1000;
}

long QxSpxSweptSurface::MakeNurbs(stacks*, double, double, double, double, double, surface*&) const
{
    return QX_FAIL(1001);
}

// ===========================================================================
// Reading: the tags of the surfaces made by moving a curve
// ===========================================================================

static long my_MakeMovedCurveSurfaceOfTag(QxStdString const& tag, stacks*, QxSpxObject*& object)
{
    // For the pipe and the swept surface the names must equal the first line their Serialize
    // writes, without the line end, or saved text can no longer be read. A tag outside this list
    // gives a plain 1001, not QX_FAIL, and leaves object null.
    object = nullptr;
    if (tag == "QxSpxRuledSurface")
        object = new QxSpxRuledSurface;
    else if (tag == "QxSpxSurfaceOfRevolution")
        object = new QxSpxSurfaceOfRevolution;
    else if (tag == "QxSpxRevolvedLineSurface")
        object = new QxSpxRevolvedLineSurface;
    else if (tag == "QxSpxExtrudedLineSurface")
        object = new QxSpxExtrudedLineSurface;
    else if (tag == "QxSpxTabulatedCylinder")
        object = new QxSpxTabulatedCylinder;
    else if (tag == "QxSpxPipeSurface")
        object = new QxSpxPipeSurface;
    else if (tag == "QxSpxSweptSurface")
        object = new QxSpxSweptSurface;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Nothing else here refers to this object; it exists so that its construction at program start
// ties the factory to the reader.
static QxSpxTagRegistration<&my_MakeMovedCurveSurfaceOfTag> s_movedCurveSurfaceTags;
