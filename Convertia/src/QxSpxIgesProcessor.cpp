#define QX_IGES_SOURCE "QxSpxIgesProcessor"
#include "QxSpxIgesImportInternal.h"

#include "QxSpxCollection.h"
#include "QxSpxCurve.h"
#include "QxSpxIges.h"
#include "QxSpxSurface.h"

#include <cstdint>
#include <new>

// How an IGES entity reaches its processor (the recursion guard and the
// missing-data checks), the component path with its marks, the typed requests
// with which a processor asks for a component of a given kind, the dispatch by
// entity type, and the small services every type-specific processing uses.

namespace {

// Nesting deeper than this is no model a writer makes on purpose: a file that
// chains components (or properties) this deep is refused before the call
// stack runs out.
std::uint32_t const s_maxNesting = 256;

// Processor work allowed to one import, in values of the records read: a run
// costs one more than its record holds. Components are made anew at every
// reference, so sound files take one or two runs per directory entry; a file
// that names a shared entity twice on every level doubles the work with each
// level and is stopped here instead, however large the shared entity is. Small
// files get the minimum.
std::uint64_t const s_runsPerEntity = 64;
std::uint64_t const s_minimumRuns = 20000;

// Major types of the neutral objects the typed requests accept.
int const s_pointType = 1;
int const s_curveType = 4;
int const s_surfaceType = 5;
int const s_trimLoopType = 6;
int const s_trimmedSurfaceType = 7;
int const s_shellType = 8;

// Processes a component and moves it into the caller's holder when it is of
// the wanted major type; any other kind is refused and deleted with its holder.
template <class T>
long my_ProcessTyped(QxSpxIges& context, unsigned int de, int majorType, QxStdAutoPtr<T>& out)
{
    QxStdAutoPtr<QxSpxObject> object;
    QX_CHECK(context.Process(de, object));
    if (object->GetMajorType() != majorType)
        return QX_FAIL(1001);
    out.reset(static_cast<T*>(object.release()));
    return 1000;
}

} // namespace

// ===========================================================================
// Context side: reaching the processor and the component path
// ===========================================================================

bool QxSpxIges::TakeProcessorRun(QxFreeFormattedData const& parameters)
{
    if (p_processor_budget == 0) {
        std::uint64_t work = p_file->CountDirectoryEntities();
        for (QxIgesFile::ParameterPair const* it = p_file->BeginParameters(); it != p_file->EndParameters(); ++it)
            work += it->second->Size();
        p_processor_budget = s_runsPerEntity * work;
        if (p_processor_budget < s_minimumRuns)
            p_processor_budget = s_minimumRuns;
    }
    std::uint64_t const cost = 1u + static_cast<std::uint64_t>(parameters.Size());
    if (p_processor_work + cost > p_processor_budget)
        return false;
    p_processor_work += cost;
    return true;
}

long QxSpxIges::ProcessInternal(unsigned int de, QxIgesDirectoryEntry const& entry,
                                QxFreeFormattedData const& parameters, QxStdAutoPtr<QxSpxObject>& out)
{
    // The set is settled after the marks of finished scopes before it is read.
    QX_CHECK(p_in_process.IsOkay());
    if (p_in_process.find(de) != p_in_process.end())
        return 2325;
    if (p_in_process.size() >= s_maxNesting)
        return QX_FAIL(1001);
    if (!TakeProcessorRun(parameters))
        return QX_FAIL(1001);
    QxMarkBeingProcessed mark(de, p_in_process);
    QX_CHECK(mark.IsOkay());
    QxSpxIgesProcessor processor(*this, de, p_file->GetGlobalSection(), entry, parameters);
    return processor.Process(out);
}

long QxSpxIges::ProcessInternal(unsigned int de, QxIgesDirectoryEntry const& entry, QxStdAutoPtr<QxSpxObject>& out)
{
    if (!ParametersPresent(de))
        return 2316;
    return ProcessInternal(de, entry, GetParameters(de), out);
}

long QxSpxIges::ProcessInternal(unsigned int de, QxStdAutoPtr<QxSpxObject>& out)
{
    if (!DirectoryPresent(de))
        return 2315;
    return ProcessInternal(de, GetDirectory(de), out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxObject>& out)
{
    QX_CHECK(MarkEntityUsedAsComponent(de));
    if (EnsureComponentsArePhysicallyDependent() && DirectoryPresent(de))
        GetDirectory(de).subordinateEntitySwitch |= 1;
    QxStdAutoPtr<QxSpxObject> made;
    long status = ProcessGkStatus(de, ProcessInternal(de, made));
    if (status != 1000)
        return status;
    if (!made.get())
        return QX_FAIL(1001);
    out.reset(made.release());
    return 1000;
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxPoint>& out)
{
    return my_ProcessTyped(*this, de, s_pointType, out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxCurve>& out)
{
    return my_ProcessTyped(*this, de, s_curveType, out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxSurface>& out)
{
    return my_ProcessTyped(*this, de, s_surfaceType, out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxTrimLoop>& out)
{
    return my_ProcessTyped(*this, de, s_trimLoopType, out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxTrimmedSurface>& out)
{
    return my_ProcessTyped(*this, de, s_trimmedSurfaceType, out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxShell>& out)
{
    AdjustShellDEIfNeeded(de);
    return my_ProcessTyped(*this, de, s_shellType, out);
}

long QxSpxIges::Process(unsigned int de, QxStdAutoPtr<QxSpxCurve>& out, bool& isPoint)
{
    QxStdAutoPtr<QxSpxObject> object;
    QX_CHECK(Process(de, object));
    int const kind = object->GetMajorType();
    if (kind == s_pointType) {
        isPoint = true;
        out.reset(nullptr);
        return 1000;
    }
    if (kind != s_curveType)
        return QX_FAIL(1001);
    isPoint = false;
    out.reset(static_cast<QxSpxCurve*>(object.release()));
    return 1000;
}

// ===========================================================================
// Processor: dispatch
// ===========================================================================

long QxSpxIgesProcessor::Process(QxStdAutoPtr<QxSpxObject>& out)
{
    long status = 1000;
    switch (p_entry.entityType) {
    case 100: status = Process100(out); break;
    case 102: status = Process102(out); break;
    case 104: status = Process104(out); break;
    case 106: status = Process106(out); break;
    case 110: status = Process110(out); break;
    case 112: status = Process112(out); break;
    case 116: status = Process116(out); break;
    case 126: status = Process126(out); break;
    case 130: status = Process130(out); break;
    case 108: status = Process108(out); break;
    case 114: status = Process114(out); break;
    case 118: status = Process118(out); break;
    case 120: status = Process120(out); break;
    case 122: status = Process122(out); break;
    case 128: status = Process128(out); break;
    case 140: status = Process140(out); break;
    case 158: status = Process158(out); break;
    case 190: status = Process190(out); break;
    case 192: status = Process192(out); break;
    case 194: status = Process194(out); break;
    case 196: status = Process196(out); break;
    case 198: status = Process198(out); break;
    case 124: status = Process124(out); break;
    case 184: status = Process184(out); break;
    case 308: status = Process308(out); break;
    case 402: status = Process402(out); break;
    case 408: status = Process408(out); break;
    case 141:
        status = p_context.ShouldWeTreatTrimcurvesAsNormalCurves() ? Process141AsCurve(out) : Process141(out);
        break;
    case 142:
        status = p_context.ShouldWeTreatTrimcurvesAsNormalCurves() ? Process142AsCurve(out) : Process142(out);
        break;
    case 143: status = Process143(out); break;
    case 144: status = Process144(out); break;
    case 186: status = Process186(out); break;
    case 514: status = Process514(out); break;
    default:
        // Types without an object of their own (notes, directions, properties,
        // topology lists) are read where other entities point to them.
        out.reset(nullptr);
        return 1000;
    }
    if (status != 1000)
        return QX_FAIL(status);
    return 1000;
}

// ===========================================================================
// Outside-library records
// ===========================================================================

long QxSpxIgesProcessor::MakeRawCurve(curve*& record)
{
    QX_CHECK(::MakeRawCurve(p_stack, record));
    return 1000;
}

long QxSpxIgesProcessor::MakeRawSurface(surface*& record)
{
    QX_CHECK(::MakeRawSurface(p_stack, record));
    return 1000;
}

long QxSpxIgesProcessor::MakeRawTransform(rmatrix*& record)
{
    QX_CHECK(::MakeRawTransform(p_stack, record));
    return 1000;
}

// ===========================================================================
// Transformations
// ===========================================================================

long QxSpxIgesProcessor::ApplyTransformation(QxSpxObject* object, unsigned int transformDE)
{
    if (transformDE == 0 || !object)
        return 1000;
    // The property copies the matrix, so a scratch workspace serves either way.
    QxSpxStack local;
    rmatrix* matrix = nullptr;
    QX_CHECK(p_context.GetTransform(local(), transformDE, matrix));
    if (p_context.StoreTransformRatherThanApplying(p_de)) {
        QxSpxTransformProperty* property = new (std::nothrow) QxSpxTransformProperty(matrix);
        if (!property)
            return QX_FAIL(1002);
        object->AddAttribute(property);
        return 1000;
    }
    QX_CHECK(object->Transform(matrix));
    return 1000;
}

long QxSpxIgesProcessor::ApplyTransformation(QxSpxObject* object)
{
    if (p_entry.transformationMatrix <= 0)
        return 1000;
    return ApplyTransformation(object, static_cast<unsigned int>(p_entry.transformationMatrix));
}

long QxSpxIgesProcessor::ApplyTransformation(rmatrix* matrix)
{
    if (p_entry.transformationMatrix <= 0)
        return 1000;
    if (!matrix)
        return QX_FAIL(1007);
    QxSpxStack local;
    rmatrix* parent = nullptr;
    QX_CHECK(p_context.GetTransform(local(), static_cast<unsigned int>(p_entry.transformationMatrix), parent));
    QX_CHECK(TransformTransform(*matrix, parent, p_stack));
    return 1000;
}

// ===========================================================================
// Points, vectors, directions
// ===========================================================================

long ReadPoint(QxFFDIterator& iterator, point& p)
{
    p.x = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    p.y = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    p.z = iterator.GetReal(0.0);
    QX_CHECK(iterator++);
    return 1000;
}

long ReadVector(QxFFDIterator& iterator, point& v)
{
    return ReadPoint(iterator, v);
}

long QxSpxIgesProcessor::GetDirection(unsigned int de, point& direction)
{
    if (!p_context.ParametersPresent(de))
        return QX_FAIL(1001);
    QxFFDIterator iterator(p_context.GetParameters(de));
    QX_CHECK(iterator++);
    QX_CHECK(ReadVector(iterator, direction));
    return 1000;
}

long QxSpxIgesProcessor::GetAxesFromReference(unsigned int de, point const& z, point& x, point& y)
{
    point d;
    QX_CHECK(GetDirection(de, d));
    double dz = 0.0;
    G_vecdot(d, z, &dz);
    x.x = d.x - dz * z.x;
    x.y = d.y - dz * z.y;
    x.z = d.z - dz * z.z;
    G_veccro(z, x, &y);
    return 1000;
}

// ===========================================================================
// Curves on surfaces
// ===========================================================================

long MakeCurveOnSurface(QxSpxCurve const* curve, QxSpxSurface const* surface, QxStdAutoPtr<QxSpxCurve>& out)
{
    if (!curve || !surface)
        return QX_FAIL(1007);
    if (curve->GetMinorType() == 7) {
        QxSpxCompositeCurve const* composite = static_cast<QxSpxCompositeCurve const*>(curve);
        QxStdAutoPtr<QxSpxCompositeCurve> made(new QxSpxCompositeCurve);
        if (!made.get())
            return QX_FAIL(1002);
        for (QxSpxCurve* const* segment = composite->Begin(); segment != composite->End(); ++segment) {
            QxStdAutoPtr<QxSpxCurve> lifted;
            QX_CHECK(MakeCurveOnSurface(*segment, surface, lifted));
            QX_CHECK(made->AddCurve(lifted.get()));
            lifted.release();
        }
        out.reset(made.release());
        return 1000;
    }
    QxStdAutoPtr<QxSpxCurveOnSurface> made(new QxSpxCurveOnSurface);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->SetCurveAndSurface(curve, surface));
    out.reset(made.release());
    return 1000;
}
