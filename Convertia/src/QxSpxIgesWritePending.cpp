// Members of the IGES creator whose writers live in other sources. Each weak
// definition here refuses its work (1001) so the library links while those
// sources grow; a strong definition elsewhere replaces it at link time.

#include "QxSpxIgesWrite.h"

// Answers creator calls with a fixed status and does nothing else: no body reads an argument,
// touches creator state, fills an output or reports an error. Control therefore returns at once to
// the caller, where QX_IGESW_CHECK sees a value other than 1000, reports it with the caller's own
// line and returns it upward. The linker settles each overload separately, so replacing one leaves
// the others refusing. The attribute is GCC and Clang syntax. With a static library, a weak
// definition already linked in satisfies the reference, so the linker does not pull in an archive
// member merely to find a strong one.
#define QX_PENDING __attribute__((weak))

// Geometry entities
QX_PENDING long QxSpxIgesCreator::WritePoint(point const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteCurve(curve const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteSurface(surface const*) { return 1001; }
// Shares its name and argument count with the point const* overload, so the pointer type alone
// selects between them. A bare nullptr converts equally well to both and is ambiguous; pass a
// typed pointer.
QX_PENDING long QxSpxIgesCreator::WritePoint(QxSpxPoint const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteCoordinateSystem(QxSpxCoordinateSystem const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteCurve(QxSpxCurve const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteSurface(QxSpxSurface const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WritePoint(point const&, unsigned int, unsigned int, QxSpxAttribute const*,
                                             unsigned int&)
{
    // The last reference is left as the caller set it. A variable initialised to 0 is still 0
    // afterwards, so the status must be tested before the value is used as an entity number.
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WritePoints(QxStdVector<point> const&, unsigned int, unsigned int,
                                              QxSpxAttribute const*, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteVector(point const&, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteStraight(point const&, point const&, unsigned int, unsigned int,
                                                QxSpxAttribute const*, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteCircle(QxSpxCircle const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteCurve(curve const*, unsigned int, unsigned int, QxSpxAttribute const*,
                                             unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteCompositeCurve(QxStdVector<unsigned int> const&, unsigned int, unsigned int,
                                                      QxSpxAttribute const*, unsigned int&)
{
    return 1001;
}
// The result is a vector here, and the refusal neither clears nor extends it. Entries from an
// earlier call stay in place, so its size says nothing about whether this call succeeded.
QX_PENDING long QxSpxIgesCreator::WriteCurveSegments(QxSpxCurve const*, bool, unsigned int, unsigned int,
                                                     QxStdVector<unsigned int>&)
{
    return 1001;
}
// The bool sits where the curve const* overload takes an unsigned int, and both take five
// arguments. An integer passed in that place converts silently: 5 arrives as true.
QX_PENDING long QxSpxIgesCreator::WriteCurve(QxSpxCurve const*, bool, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteTransform(rmatrix const*, QxSpxAttribute const*, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteCoordinateSystem(QxSpxCoordinateSystem const*, unsigned int, unsigned int,
                                                        unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WritePlane(QxCoordinateSystem const&, unsigned int, unsigned int,
                                             QxSpxAttribute const*, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WritePlane190(QxSpxPlane const*, bool, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteCylinder(QxSpxCylinder const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteCone(QxSpxCone const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteSphere(QxSpxSphere const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteTorus(QxSpxTorus const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteSurface(surface const*, unsigned int, unsigned int, QxSpxAttribute const*,
                                               unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteSurfaceNurbs(QxSpxSurface const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteSurface(QxSpxSurface const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteOffsetSurface(QxSpxOffsetSurface const*, unsigned int, unsigned int,
                                                     unsigned int&)
{
    return 1001;
}

// Trimmed surfaces, B-rep topology, subfigures and object dispatch
QX_PENDING long QxSpxIgesCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteBrep(QxSpxBrep const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteNMTBrep(QxSpxNMTBrep const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteAssemblyInstance(QxSpxAssemblyInstance const*) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteObject(QxSpxObject const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const*, unsigned int, unsigned int,
                                                      unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::Write143(QxSpxTrimmedSurface const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::Write144(QxSpxTrimmedSurface const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
// The bool comes second here but third in Write142, and both functions take six arguments. Since
// bool and unsigned int convert to each other, swapped arguments still compile: 7, true in
// Write142's order would arrive here as true, 1.
QX_PENDING long QxSpxIgesCreator::Write141(QxSpxTrimLoop const*, bool, unsigned int, unsigned int, unsigned int,
                                           unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::Write142(QxSpxTrimLoop const*, unsigned int, bool, unsigned int, unsigned int,
                                           unsigned int&)
{
    return 1001;
}
// Two outputs depend on one status, and a refusal sets neither of them.
QX_PENDING long QxSpxIgesCreator::WriteSolidComponents(QxSpxSolidComponents const&, unsigned int&, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteVertices(QxSpxSolidComponents const&, unsigned int&) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteEdges(QxSpxSolidComponents const&, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteLoop(QxSpxSolidComponents const&, unsigned int, unsigned int,
                                            QxSpxSolidLoop const*, bool, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteFace(QxSpxSolidComponents const&, unsigned int, unsigned int,
                                            QxSpxSolidFace const*, bool, unsigned int&)
{
    return 1001;
}
// Overloaded with a four-argument form that takes the shell first. This one starts with the solid
// components, so the first argument and the count both tell them apart.
QX_PENDING long QxSpxIgesCreator::WriteShell(QxSpxSolidComponents const&, unsigned int, unsigned int,
                                             QxSpxShell const*, bool, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteShell(QxSpxShell const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteOpenShells(QxSpxBrep const*, unsigned int, unsigned int, unsigned int,
                                                  unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteBrep(QxSpxBrep const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteNMTShell(QxSpxShell const*, bool, unsigned int, unsigned int, unsigned int,
                                                unsigned int, unsigned int&)
{
    return 1001;
}
QX_PENDING long QxSpxIgesCreator::WriteNMTBrep(QxSpxNMTBrep const*, unsigned int, unsigned int, unsigned int&)
{
    return 1001;
}
// QxIgesWriteSubfigure calls this first. With this body, its local definition stays 0, the check
// reports 1001 and returns, and WriteSubfigureInstance is never reached, so no instance is
// requested for definition 0.
QX_PENDING long QxSpxIgesCreator::WriteSubfigureDefinition(QxStdString const&, QxStdVector<unsigned int> const&,
                                                           unsigned int&)
{
    return 1001;
}
// The point is a non-const reference, so a temporary cannot be passed; QxIgesWriteSubfigure
// therefore names its origin before the call. It passes 1.0 and 0 for the next two arguments, then
// sub and use.
QX_PENDING long QxSpxIgesCreator::WriteSubfigureInstance(unsigned int, point&, double, unsigned int, unsigned int,
                                                         unsigned int, QxSpxAttribute const*, unsigned int&)
{
    return 1001;
}
// Takes one unsigned int before the output, where WriteAssemblyInstance takes two, so the argument
// lists are not interchangeable.
QX_PENDING long QxSpxIgesCreator::WriteAssembly(QxSpxAssembly const*, unsigned int, unsigned int&) { return 1001; }
QX_PENDING long QxSpxIgesCreator::WriteAssemblyInstance(QxSpxAssemblyInstance const*, unsigned int, unsigned int,
                                                        unsigned int&)
{
    // QxIgesWriteCount also answers 1001, for values above 2147483647, so the code alone does not
    // identify a refusal. The line passed to my_IgesWriteFail shows which check met it.
    return 1001;
}
