// Members of the IGES import that are still being written. Each answers 1001
// (or false) until its real definition, in the source file of the family that
// implements it, takes its place at link time.

#include "QxSpxIgesProcessor.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

// A strong definition replaces this one only if its signature is the same, const included. A
// different parameter list is a separate overload, and the program then links with this body still
// in use.
__attribute__((weak)) long QxSpxIges::ProcessInternal(unsigned int de, QxIgesDirectoryEntry const& entry, QxFreeFormattedData const& parameters, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// ProcessTypes and the three-argument Process both come through this overload. With this body the
// object stays null and 1001 goes to ProcessGkStatus, so no entity reaches p_created_objects
// through the passes.
__attribute__((weak)) long QxSpxIges::ProcessInternal(unsigned int de, QxIgesDirectoryEntry const& entry, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::ProcessInternal(unsigned int de, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// The Process overloads that follow differ in the type held by the smart pointer. The argument's
// static type picks one, and replacing one leaves the others as they are.
__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxPoint>& point)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxCurve>& curve)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxSurface>& surface)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxTrimLoop>& loop)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxTrimmedSurface>& trimmedSurface)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxShell>& shell)
{
    return 1001;
}

// isPoint is not written here, so a caller may read it only after 1000 or must set it beforehand.
__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxCurve>& curve, bool& isPoint)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::ProcessInternal(unsigned int de, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    return 1001;
}

// ProcessAll ignores this status, so 1001 does not stop the import; the group just has no effect
// on what the passes select.
__attribute__((weak)) long QxSpxIges::Process402Layer(QxIgesDirectoryEntry const& entry, QxFreeFormattedData const& parameters)
{
    return 1001;
}

// The attribute is neither stored nor deleted on this path, so the caller still has to dispose of
// it.
__attribute__((weak)) long QxSpxIges::StoreAttribute(unsigned int de, QxSpxAttribute* attribute)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIges::GetCopyOfAssembly(unsigned int de, QxStdAutoPtr<QxSpxObject>& copy) const
{
    return 1001;
}

// With false as the answer, a caller that asks first does not go on to GetCopyOfAssembly, which
// would fail with 1001. The two must change together.
__attribute__((weak)) bool QxSpxIges::AssemblyExists(unsigned int de) const
{
    return false;
}

// Nothing is kept from the instance, which fits AssemblyExists answering false for the same number
// afterwards.
__attribute__((weak)) long QxSpxIges::StoreCopyOfAssembly(unsigned int de, QxSpxAssemblyInstance const& instance)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// The pointer is passed by reference and left alone, so it holds whatever the caller put there.
// The same goes for the surface and transform versions below.
__attribute__((weak)) long QxSpxIgesProcessor::MakeRawCurve(curve*& record)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::MakeRawSurface(surface*& record)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::MakeRawTransform(rmatrix*& record)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ApplyTransformation(QxSpxObject* object, unsigned int transformDE)
{
    return 1001;
}

// This and the rmatrix overload both take a single pointer, so a bare nullptr argument would be
// ambiguous and must be cast.
__attribute__((weak)) long QxSpxIgesProcessor::ApplyTransformation(QxSpxObject* object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ApplyTransformation(rmatrix* matrix)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::GetDirection(unsigned int de, point& direction)
{
    return 1001;
}

// z is input only; x and y are results and keep their old values when the status is not 1000.
__attribute__((weak)) long QxSpxIgesProcessor::GetAxesFromReference(unsigned int de, point const& z, point& x, point& y)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::MakeIdAttribute(unsigned int de, QxSpxAttribute*& attribute)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::MakeAttributesFromDirectory(QxIgesDirectoryEntry const& entry, QxSpxAttribute*& chain)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::AddAttributesFromDirectory(QxSpxObject* object)
{
    return 1001;
}

// The iterator is not moved, so after the failure the caller is still at the value where it stood
// before the call.
__attribute__((weak)) long QxSpxIgesProcessor::ReadAssociatedAttributes(unsigned int de, QxFFDIterator& iterator, QxSpxAttribute*& chain)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ReadAssociatedAttributes(QxFFDIterator& iterator)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ReadAssociatedAttributes(QxSpxObject* object, QxFFDIterator& iterator)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Attributes(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// QxIgesFinish depends on this status. On 1001 it returns before handing the object over, and its
// local smart pointer deletes what was made. A converter that ends in QxIgesFinish therefore
// yields nothing while this body is in use, however complete its own part is.
__attribute__((weak)) long QxSpxIgesProcessor::AttributesAndTransformations(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process(QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    return 1001;
}

// Like the other numbered converters, this gets no entity argument, only the place for its result,
// which stays untouched on failure.
__attribute__((weak)) long QxSpxIgesProcessor::Process100(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process102(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process104(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process106(QxStdAutoPtr<QxSpxObject>& object)
{
    // The counts from CountAll do not depend on these converters: a 106 of form 2 with five points
    // still counts as 5 when this answers 1001.
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process110(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process112(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process116(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process126(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process130(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process108(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process114(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process118(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process120(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process122(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process128(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process140(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process124(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// Types 408, 184, 186 and 514 are asked for in that order at the start of each sequence, ahead of
// loose geometry.
__attribute__((weak)) long QxSpxIgesProcessor::Process184(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process308(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process408(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process402(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// ProcessSequence selects type 402 only with form 9. Other forms come up as loose entities in none
// of its steps.
__attribute__((weak)) long QxSpxIgesProcessor::Process402Form9(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// memberCount is a running value passed by reference; a failed entity leaves it unchanged and so
// is not counted.
__attribute__((weak)) long QxSpxIgesProcessor::ProcessAndAddEntity(unsigned int de, QxSpxAssembly& assembly, unsigned int& memberCount)
{
    return 1001;
}

// The status and the flag are separate answers: 1001 reports a failure, not that the group was
// left out, and the flag is not set.
__attribute__((weak)) long QxSpxIgesProcessor::TryToIncorporateGroupInSubfigure(unsigned int de, QxSpxAssembly& assembly, unsigned int& memberCount, bool& incorporated)
{
    return 1001;
}

// The result is an attribute, not an object, so it cannot be stored through the AddObject path
// that ProcessTypes uses.
__attribute__((weak)) long QxSpxIgesProcessor::Process406(QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process314(QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process158(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process190(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process192(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process194(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process196(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process198(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process141(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process141AsCurve(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// None of the four results is written and the iterator does not move, so a caller has nothing to
// clean up from a failed call.
__attribute__((weak)) long QxSpxIgesProcessor::Process141Data(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxCompositeCurve>& modelSpace, QxStdAutoPtr<QxSpxCompositeCurve>& parameterSpace, unsigned int& preference, unsigned int& surfaceDE)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process142(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process142AsCurve(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process143(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process144(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// The result is a number, not an object, and has no null state to show failure; only the status
// tells whether it may be used.
__attribute__((weak)) long QxSpxIgesProcessor::ProcessVertex(QxIgesTopologyAid& aid, unsigned int listDE, unsigned int index, unsigned int& vertex)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ProcessEdge(QxIgesTopologyAid& aid, unsigned int listDE, unsigned int index, unsigned int& edge)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ProcessLoop(QxIgesTopologyAid& aid, unsigned int loopDE, unsigned int& loop)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ProcessFace(QxIgesTopologyAid& aid, unsigned int faceDE, bool reverse, unsigned int& face)
{
    return 1001;
}

// This overload also fills a list of face numbers with a flag for each; the one below leaves the
// list out. They are separate symbols, so each needs its own replacement.
__attribute__((weak)) long QxSpxIgesProcessor::ProcessShell(QxIgesTopologyAid& aid, unsigned int shellDE, bool& allFaces, QxStdVector<QxStdPair<unsigned int, bool> >& faces, QxStdAutoPtr<QxSpxShell>& shell)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::ProcessShell(QxIgesTopologyAid& aid, unsigned int shellDE, bool& allFaces, QxStdAutoPtr<QxSpxShell>& shell)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process514Internal(QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process514(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// The caller passes its own iterator, so both sides must agree on which value it stands at when
// this is entered.
__attribute__((weak)) long QxSpxIgesProcessor::Process186Internal(QxIgesTopologyAid& aid, QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::Process186(QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// ignorable is not set on failure. A caller that drops a void shell on the strength of it must
// check the status first.
__attribute__((weak)) long QxSpxIgesProcessor::IsVoidShellIgnorable(QxIgesTopologyAid& aid, QxStdVector<QxStdPair<unsigned int, bool> > const& faces, bool& ignorable)
{
    return 1001;
}

// Both the shell and its orientation are meaningful only after 1000, and the iterator stays where
// it was, so the same values can be read again another way.
__attribute__((weak)) long QxSpxIgesProcessor::TrialProcessNMTShell(QxFFDIterator& iterator, QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxShell>& shell, bool& orientation)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::TrialProcessOpenBrep(QxFFDIterator& iterator, QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxBrep>& brep)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::TrialProcessOpenBrep(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

__attribute__((weak)) long QxSpxIgesProcessor::TrialProcessNMTBrep(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object)
{
    return 1001;
}

// This and the functions below are not members, so a replacement needs external linkage. One that
// is static or in an unnamed namespace would serve its own source only, and other callers would
// still get this body.
__attribute__((weak)) long ReadPoint(QxFFDIterator& iterator, point& value)
{
    return 1001;
}

__attribute__((weak)) long ReadVector(QxFFDIterator& iterator, point& value)
{
    return 1001;
}

__attribute__((weak)) long MakeCurveOnSurface(QxSpxCurve const* curve, QxSpxSurface const* surface, QxStdAutoPtr<QxSpxCurve>& result)
{
    return 1001;
}

// Neither the chain nor the attribute changes hands here, so on 1001 the caller remains
// responsible for both.
__attribute__((weak)) long AddAttribute(QxSpxAttribute*& chain, QxSpxAttribute* attribute)
{
    return 1001;
}

__attribute__((weak)) long AddLevel(QxSpxAttribute* chain, unsigned int level)
{
    return 1001;
}

// The object is left without the chain, which the caller must therefore still release.
__attribute__((weak)) long AddAttributesAndMergeLevels(QxSpxObject* object, QxSpxAttribute* chain)
{
    return 1001;
}

