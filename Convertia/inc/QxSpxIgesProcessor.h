#ifndef QXSPXIGESPROCESSOR_H
#define QXSPXIGESPROCESSOR_H

// The processing of one IGES entity into a neutral object: one processor is
// made on the stack per entity, reads the entity's parameters in file order,
// asks the import context for the objects of the entities it refers to, and
// ends with the entity's attributes and transformation.

#include "QxSpxIges.h"
#include "QxStdMap.h"
#include "QxTopology.h"

class QxSpxCompositeCurve;
class QxSpxAssembly;


// The topology aid of the B-rep import: keyed by (DE number of a vertex or
// edge list, 1-based index in that list).
typedef QxSpxSolidComponentsAid<QxStdPair<unsigned int, unsigned int> > QxIgesTopologyAid;

class QxSpxIgesProcessor {
public:
    QxSpxIgesProcessor(QxSpxIges& context, unsigned int de, QxIgesGlobalSection const& globalSection,
                       QxIgesDirectoryEntry const& entry, QxFreeFormattedData const& parameters)
        : p_context(context), p_stack(context.GetStack()), p_de(de), p_global(globalSection), p_entry(entry),
          p_parameters(parameters)
    {
    }
    QxSpxIgesProcessor(QxSpxIgesProcessor const&) = delete;
    QxSpxIgesProcessor& operator=(QxSpxIgesProcessor const&) = delete;

    // --- dispatch and services ---
    long Process(QxStdAutoPtr<QxSpxObject>& object);
    long MakeRawCurve(curve*& record);
    long MakeRawSurface(surface*& record);
    long MakeRawTransform(rmatrix*& record);
    long ApplyTransformation(QxSpxObject* object, unsigned int transformDE);
    long ApplyTransformation(QxSpxObject* object);
    long ApplyTransformation(rmatrix* matrix);
    long GetDirection(unsigned int de, point& direction);
    long GetAxesFromReference(unsigned int de, point const& z, point& x, point& y);

    // --- attributes from directory entries and associated data ---
    long MakeIdAttribute(unsigned int de, QxSpxAttribute*& attribute);
    long MakeAttributesFromDirectory(QxIgesDirectoryEntry const& entry, QxSpxAttribute*& chain);
    long AddAttributesFromDirectory(QxSpxObject* object);
    long ReadAssociatedAttributes(unsigned int de, QxFFDIterator& iterator, QxSpxAttribute*& chain);
    long ReadAssociatedAttributes(QxFFDIterator& iterator);
    long ReadAssociatedAttributes(QxSpxObject* object, QxFFDIterator& iterator);
    long Attributes(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object);
    long AttributesAndTransformations(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object);
    long Process(QxStdAutoPtr<QxSpxAttribute>& attribute);

    // --- curves and points ---
    long Process100(QxStdAutoPtr<QxSpxObject>& object);
    long Process102(QxStdAutoPtr<QxSpxObject>& object);
    long Process104(QxStdAutoPtr<QxSpxObject>& object);
    long Process106(QxStdAutoPtr<QxSpxObject>& object);
    long Process110(QxStdAutoPtr<QxSpxObject>& object);
    long Process112(QxStdAutoPtr<QxSpxObject>& object);
    long Process116(QxStdAutoPtr<QxSpxObject>& object);
    long Process126(QxStdAutoPtr<QxSpxObject>& object);
    long Process130(QxStdAutoPtr<QxSpxObject>& object);

    // --- free-form and swept surfaces ---
    long Process108(QxStdAutoPtr<QxSpxObject>& object);
    long Process114(QxStdAutoPtr<QxSpxObject>& object);
    long Process118(QxStdAutoPtr<QxSpxObject>& object);
    long Process120(QxStdAutoPtr<QxSpxObject>& object);
    long Process122(QxStdAutoPtr<QxSpxObject>& object);
    long Process128(QxStdAutoPtr<QxSpxObject>& object);
    long Process140(QxStdAutoPtr<QxSpxObject>& object);

    // --- subfigures, assemblies, groups and transformations ---
    long Process124(QxStdAutoPtr<QxSpxObject>& object);
    long Process184(QxStdAutoPtr<QxSpxObject>& object);
    long Process308(QxStdAutoPtr<QxSpxObject>& object);
    long Process408(QxStdAutoPtr<QxSpxObject>& object);
    long Process402(QxStdAutoPtr<QxSpxObject>& object);
    long Process402Form9(QxStdAutoPtr<QxSpxObject>& object);
    long ProcessAndAddEntity(unsigned int de, QxSpxAssembly& assembly, unsigned int& memberCount);
    long TryToIncorporateGroupInSubfigure(unsigned int de, QxSpxAssembly& assembly, unsigned int& memberCount,
                                          bool& incorporated);

    // --- properties and colours ---
    long Process406(QxStdAutoPtr<QxSpxAttribute>& attribute);
    long Process314(QxStdAutoPtr<QxSpxAttribute>& attribute);

    // --- analytic surfaces ---
    long Process158(QxStdAutoPtr<QxSpxObject>& object);
    long Process190(QxStdAutoPtr<QxSpxObject>& object);
    long Process192(QxStdAutoPtr<QxSpxObject>& object);
    long Process194(QxStdAutoPtr<QxSpxObject>& object);
    long Process196(QxStdAutoPtr<QxSpxObject>& object);
    long Process198(QxStdAutoPtr<QxSpxObject>& object);

    // --- trimmed surfaces and curves on surfaces ---
    long Process141(QxStdAutoPtr<QxSpxObject>& object);
    long Process141AsCurve(QxStdAutoPtr<QxSpxObject>& object);
    long Process141Data(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxCompositeCurve>& modelSpace,
                        QxStdAutoPtr<QxSpxCompositeCurve>& parameterSpace, unsigned int& preference,
                        unsigned int& surfaceDE);
    long Process142(QxStdAutoPtr<QxSpxObject>& object);
    long Process142AsCurve(QxStdAutoPtr<QxSpxObject>& object);
    long Process143(QxStdAutoPtr<QxSpxObject>& object);
    long Process144(QxStdAutoPtr<QxSpxObject>& object);

    // --- B-rep topology ---
    long ProcessVertex(QxIgesTopologyAid& aid, unsigned int listDE, unsigned int index, unsigned int& vertex);
    long ProcessEdge(QxIgesTopologyAid& aid, unsigned int listDE, unsigned int index, unsigned int& edge);
    long ProcessLoop(QxIgesTopologyAid& aid, unsigned int loopDE, unsigned int& loop);
    // reverse: the loop is run the other way, for a face whose surface was
    // inverted to carry its use in the shell.
    long ProcessLoop(QxIgesTopologyAid& aid, unsigned int loopDE, bool reverse, unsigned int& loop);
    long ProcessFace(QxIgesTopologyAid& aid, unsigned int faceDE, bool reverse, unsigned int& face);
    long ProcessShell(QxIgesTopologyAid& aid, unsigned int shellDE, bool& allFaces,
                      QxStdVector<QxStdPair<unsigned int, bool> >& faces, QxStdAutoPtr<QxSpxShell>& shell);
    long ProcessShell(QxIgesTopologyAid& aid, unsigned int shellDE, bool& allFaces, QxStdAutoPtr<QxSpxShell>& shell);
    long Process514Internal(QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxObject>& object);
    long Process514(QxStdAutoPtr<QxSpxObject>& object);
    // openShell, when given, receives the solid's shell when it was made whole
    // and manifold but does not close (the solid then fails as before).
    long Process186Internal(QxIgesTopologyAid& aid, QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object,
                            QxStdAutoPtr<QxSpxShell>* openShell = nullptr);
    long Process186(QxStdAutoPtr<QxSpxObject>& object);
    long IsVoidShellIgnorable(QxIgesTopologyAid& aid, QxStdVector<QxStdPair<unsigned int, bool> > const& faces,
                              bool& ignorable);
    long TrialProcessNMTShell(QxFFDIterator& iterator, QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxShell>& shell,
                              bool& orientation);
    long TrialProcessOpenBrep(QxFFDIterator& iterator, QxIgesTopologyAid& aid, QxStdAutoPtr<QxSpxBrep>& brep);
    long TrialProcessOpenBrep(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object);
    long TrialProcessNMTBrep(QxFFDIterator& iterator, QxStdAutoPtr<QxSpxObject>& object);

    // --- IMP2 ---
    // --- end IMP2 ---
    // --- IMP3 ---
    // --- end IMP3 ---
    // --- IMP4 ---
    // --- end IMP4 ---
    // --- IMP5 ---
    // --- end IMP5 ---

private:
    QxSpxIges& p_context;
    stacks* p_stack;
    unsigned int p_de;
    QxIgesGlobalSection const& p_global;
    QxIgesDirectoryEntry const& p_entry;
    QxFreeFormattedData const& p_parameters;
};

// Free functions of the entity processing.
long ReadPoint(QxFFDIterator& iterator, point& value);
long ReadVector(QxFFDIterator& iterator, point& value);
long MakeCurveOnSurface(QxSpxCurve const* curve, QxSpxSurface const* surface, QxStdAutoPtr<QxSpxCurve>& result);
long AddAttribute(QxSpxAttribute*& chain, QxSpxAttribute* attribute);
long AddLevel(QxSpxAttribute* chain, unsigned int level);
long AddAttributesAndMergeLevels(QxSpxObject* object, QxSpxAttribute* chain);

#endif
