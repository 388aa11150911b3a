/*
 * Supplies the shared base of a STEP instance reader and writer: the memory the instances live in,
 * the step from keyword to instance and back, and the text form of enumerations and select values.
 * The allocator keeps its free lists, chunk list and live count in statics, and hands the chunks
 * back when the count falls to zero. Creation goes from a keyword to a compact, generated or
 * unknown instance. Read and Write methods work as pairs on QxStepInput and QxStepOutput, and a
 * small integer code or kind records which alternative was read, so that Write can pick the same
 * one. Functions returning long give 1000 on success, and any other value is passed up to the
 * caller.
 */
#include "QxStepAuto.h"

#include "QxStep.h"
#include "QxStepAuto2.h"
#include "QxStepMulti.h"

#include "GkMemPool.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Poisoned bytes make the address sanitizer report any access to them. The pool needs this done by
// hand, because the sanitizer sees a chunk as one heap block and cannot tell a freed slot inside
// it from a live one.
#define QX_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QX_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Without the sanitizer the arguments are still evaluated and discarded, so the calls compile the
// same way and leave no unused variables behind.
#define QX_POOL_POISON(p, n) ((void)(p), (void)(n))
#define QX_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Hands the code back, so a failing check can report and return in one statement. The line is that
// of the caller, which passes its own __LINE__. Failures that come back from the input or output
// object are mostly passed up without a second report here.
long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxStepAuto", line, (unsigned short const*)0);
    return code;
}

// Counts pooled instances as well as those with a heap block of their own. Chunks may be released
// and the pool destroyed only while this is zero.
std::size_t s_nLive = 0;

// One abbreviation and the full entity keyword it stands for. Two short names may share a long
// name, as ADVFAC and ADVFC do, so the table can't be inverted one to one.
struct ShortName {
    char const* shortName;
    char const* longName;
};

// Sorted by byte order of the short names.
ShortName const s_aShortNames[149] = {
    {"A2PL3D", "AXIS2_PLACEMENT_3D"},
    {"ABSR", "ADVANCED_BREP_SHAPE_REPRESENTATION"},
    {"ADVFAC", "ADVANCED_FACE"},
    {"ADVFC", "ADVANCED_FACE"},
    {"ANNOCC", "ANNOTATION_OCCURRENCE"},
    {"ANNTXT", "ANNOTATION_TEXT"},
    {"ANTXMP", "ANNOTATION_TEXT_MAP"},
    {"ANTXOC", "ANNOTATION_TEXT_OCCURRENCE"},
    {"APCNEL", "APPLICATION_CONTEXT_ELEMENT"},
    {"APPCNT", "APPLICATION_CONTEXT"},
    {"ASCMUS", "ASSEMBLY_COMPONENT_USAGE"},
    {"AX1PLC", "AXIS1_PLACEMENT"},
    {"BCKCLR", "BACKGROUND_COLOUR"},
    {"BNDCR", "BOUNDED_CURVE"},
    {"BNDSRF", "BOUNDED_SURFACE"},
    {"BRWTVD", "BREP_WITH_VOIDS"},
    {"BSCWK", "B_SPLINE_CURVE_WITH_KNOTS"},
    {"BSPCR", "B_SPLINE_CURVE"},
    {"BSPSR", "B_SPLINE_SURFACE"},
    {"BSSWK", "B_SPLINE_SURFACE_WITH_KNOTS"},
    {"BZRCRV", "BEZIER_CURVE"},
    {"BZRSRF", "BEZIER_SURFACE"},
    {"CLRRGB", "COLOUR_RGB"},
    {"CLRSPC", "COLOUR_SPECIFICATION"},
    {"CLSSHL", "CLOSED_SHELL"},
    {"CMMDD3", "CAMERA_MODEL_D3"},
    {"CMRIMG", "CAMERA_IMAGE"},
    {"CMRMDL", "CAMERA_MODEL"},
    {"CMRUSG", "CAMERA_USAGE"},
    {"CNBSUN", "CONVERSION_BASED_UNIT"},
    {"CNCSRF", "CONICAL_SURFACE"},
    {"CNFCST", "CONNECTED_FACE_SET"},
    {"CRSTFN", "CURVE_STYLE_FONT"},
    {"CRSTRN", "CURVE_STYLE_RENDERING"},
    {"CRTPNT", "CARTESIAN_POINT"},
    {"CRTROP", "CARTESIAN_TRANSFORMATION_OPERATOR"},
    {"CRVSTY", "CURVE_STYLE"},
    {"CSFP", "CURVE_STYLE_FONT_PATTERN"},
    {"CTO3", "CARTESIAN_TRANSFORMATION_OPERATOR_3D"},
    {"CYLSRF", "CYLINDRICAL_SURFACE"},
    {"DMNEXP", "DIMENSIONAL_EXPONENTS"},
    {"DRCTN", "DIRECTION"},
    {"DSGCNT", "DESIGN_CONTEXT"},
    {"EBSR", "ELEMENTARY_BREP_SHAPE_REPRESENTATION"},
    {"EDGCRV", "EDGE_CURVE"},
    {"EDGLP", "EDGE_LOOP"},
    {"ELLPS", "ELLIPSE"},
    {"ELMSRF", "ELEMENTARY_SURFACE"},
    {"FBSR", "FACETTED_BREP_SHAPE_REPRESENTATION"},
    {"FCBND", "FACE_BOUND"},
    {"FCOTBN", "FACE_OUTER_BOUND"},
    {"FCSRF", "FACE_SURFACE"},
    {"FCTBRP", "FACETTED_BREP"},
    {"FNDFTR", "FUNCTIONALLY_DEFINED_TRANSFORMATION"},
    {"GMRPCN", "GEOMETRIC_REPRESENTATION_CONTEXT"},
    {"GMRPIT", "GEOMETRIC_REPRESENTATION_ITEM"},
    {"GUAC", "GLOBAL_UNIT_ASSIGNED_CONTEXT"},
    {"HYPRBL", "HYPERBOLA"},
    {"LMWU", "LENGTH_MEASURE_WITH_UNIT"},
    {"LNGUNT", "LENGTH_UNIT"},
    {"MCHCNT", "MECHANICAL_CONTEXT"},
    {"MDNA", "MECHANICAL_DESIGN_NAME_ASSIGNMENT"},
    {"MDPA", "MECHANICAL_DESIGN_PRESENTATION_AREA"},
    {"MDPDTF", "MECHANICAL_DESIGN_PRE_DEFINED_TEXT_FONT"},
    {"MDPDTS", "MECHANICAL_DESIGN_PRE_DEFINED_TEXT_STYLE"},
    {"MDPR", "MECHANICAL_DESIGN_PRESENTATION_REPRESENTATION"},
    {"MNSLBR", "MANIFOLD_SOLID_BREP"},
    {"MPPITM", "MAPPED_ITEM"},
    {"MSWTUN", "MEASURE_WITH_UNIT"},
    {"NMASS", "NAME_ASSIGNMENT"},
    {"NMDUNT", "NAMED_UNIT"},
    {"ORCLSH", "ORIENTED_CLOSED_SHELL"},
    {"ORNEDG", "ORIENTED_EDGE"},
    {"ORNFC", "ORIENTED_FACE"},
    {"PAMWU", "PLANE_ANGLE_MEASURE_WITH_UNIT"},
    {"PDPS", "PRE_DEFINED_PRESENTATION_STYLE"},
    {"PDRV", "PRODUCT_DATA_REPRESENTATION_VIEW"},
    {"PDRVWH", "PRODUCT_DATA_REPRESENTATION_VIEW_WITH_HLHSR"},
    {"PDTF", "PRE_DEFINED_TEXT_FONT"},
    {"PLANUN", "PLANE_ANGLE_UNIT"},
    {"PLCMNT", "PLACEMENT"},
    {"PLNBX", "PLANAR_BOX"},
    {"PLNEXT", "PLANAR_EXTENT"},
    {"PLYLN", "POLYLINE"},
    {"PLYLP", "POLY_LOOP"},
    {"PNTSTY", "POINT_STYLE"},
    {"PRBL", "PARABOLA"},
    {"PRDCNT", "PRODUCT_CONTEXT"},
    {"PRDCT", "PRODUCT"},
    {"PRDCTG", "PRODUCT_CATEGORY"},
    {"PRDDFN", "PRODUCT_DEFINITION"},
    {"PRDFCN", "PRODUCT_DEFINITION_CONTEXT"},
    {"PRDFIT", "PRE_DEFINED_ITEM"},
    {"PRDFRL", "PRODUCT_DEFINITION_RELATIONSHIP"},
    {"PRDFSH", "PRODUCT_DEFINITION_SHAPE"},
    {"PRDFUS", "PRODUCT_DEFINITION_USAGE"},
    {"PRDVRS", "PRODUCT_VERSION"},
    {"PRLYAS", "PRESENTATION_LAYER_ASSIGNMENT"},
    {"PRLYUS", "PRESENTATION_LAYER_USAGE"},
    {"PRPC", "PRODUCT_RELATED_PRODUCT_CATEGORY"},
    {"PRSAR", "PRESENTATION_AREA"},
    {"PRSRPR", "PRESENTATION_REPRESENTATION"},
    {"PRSSZ", "PRESENTATION_SIZE"},
    {"PRSTAS", "PRESENTATION_STYLE_ASSIGNMENT"},
    {"PRSVW", "PRESENTATION_VIEW"},
    {"PSBC", "PRESENTATION_STYLE_BY_CONTEXT"},
    {"QSUNCR", "QUASI_UNIFORM_CURVE"},
    {"QSUNSR", "QUASI_UNIFORM_SURFACE"},
    {"RBSC", "RATIONAL_B_SPLINE_CURVE"},
    {"RBSS", "RATIONAL_B_SPLINE_SURFACE"},
    {"RDSI", "REPRESENTATION_DEPENDENT_STYLED_ITEM"},
    {"RIWS", "REPRESENTATION_ITEM_WITHOUT_STYLE"},
    {"RPRCNT", "REPRESENTATION_CONTEXT"},
    {"RPRITM", "REPRESENTATION_ITEM"},
    {"RPRMP", "REPRESENTATION_MAP"},
    {"RPRRLT", "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION"},
    {"RPRSNT", "REPRESENTATION"},
    {"SHDFRP", "SHAPE_DEFINITION_REPRESENTATION"},
    {"SHPRPR", "SHAPE_REPRESENTATION"},
    {"SL", "SURFACE_OF_LINEAR_EXTRUSION"},
    {"SLDMDL", "SOLID_MODEL"},
    {"SPHSRF", "SPHERICAL_SURFACE"},
    {"SRFC", "SURFACE"},
    {"SROFRV", "SURFACE_OF_REVOLUTION"},
    {"SRRNPR", "SURFACE_RENDERING_PROPERTIES"},
    {"SRSDST", "SURFACE_SIDE_STYLE"},
    {"SRSTBN", "SURFACE_STYLE_BOUNDARY"},
    {"SRSTRN", "SURFACE_STYLE_RENDERING"},
    {"SRSTSL", "SURFACE_STYLE_SILHOUETTE"},
    {"SRSTUS", "SURFACE_STYLE_USAGE"},
    {"SSCG", "SURFACE_STYLE_CONTROL_GRID"},
    {"SSPL", "SURFACE_STYLE_PARAMETER_LINE"},
    {"SSSC", "SURFACE_STYLE_SEGMENTATION_CURVE"},
    {"STYITM", "STYLED_ITEM"},
    {"SUNT", "SI_UNIT"},
    {"SWPSRF", "SWEPT_SURFACE"},
    {"SYMRPR", "SYMBOL_REPRESENTATION"},
    {"TLMI", "TEXT_LITERAL_MAPPED_ITEM"},
    {"TPRPIT", "TOPOLOGICAL_REPRESENTATION_ITEM"},
    {"TRDSRF", "TOROIDAL_SURFACE"},
    {"TXLTSY", "TEXT_LITERAL_SYMBOL"},
    {"TXSTRP", "TEXT_STRING_REPRESENTATION"},
    {"TXTSYM", "TEXT_SYMBOL"},
    {"UNFCRV", "UNIFORM_CURVE"},
    {"UNFSRF", "UNIFORM_SURFACE"},
    {"VDAR", "VIEW_DEPENDENT_ANNOTATION_REPRESENTATION"},
    {"VRTLP", "VERTEX_LOOP"},
    {"VRTPNT", "VERTEX_POINT"},
    {"VWVLM", "VIEW_VOLUME"},
};

} // namespace

// ---------------------------------------------------------------------------
// Pool
// ---------------------------------------------------------------------------

GkMemPool* QxNewDeletePool::s_pNDPool = nullptr;

namespace {

// A file holds millions of small instances: one heap call each dominated reading.
// Instances are carved from chunks instead, one size class per 8 bytes; freed
// slots are kept per class, and the chunks go back to the heap as soon as no
// instance is alive. The size an instance is returned with is that of its own
// class (every instance class has a virtual destructor), so a slot carries no
// header naming its class: a model is mostly these slots. Instances hold
// pointers, doubles and integers only, so 8-byte alignment serves them.
std::size_t const kSlotStep = 8;
// Index 0 is reserved for instances that get their own heap block, which leaves 64 usable classes:
// 64 * 8 = 512 bytes.
std::size_t const kClassCount = 65; // classes 1..64: slots up to 512 bytes
// Chunk sizes double from here, 4096, 8192 and so on, until they reach 131072 and stay there. The
// first chunk must be able to hold the header and one slot of the largest class: 16 + 512 bytes
// fit easily.
std::size_t const kFirstChunk = 4096;
std::size_t const kLargestChunk = std::size_t(1) << 17; // the last chunk's unused tail stays small

// The link is stored in the first bytes of the freed slot itself, so the free lists cost no extra
// memory. It also means a slot may never be smaller than a pointer.
struct FreeSlot {
    FreeSlot* next;
};

// Header at the start of each chunk, linking it to the one allocated before. The size is kept
// because chunks differ in length and the whole range has to be unpoisoned before the chunk is
// freed.
struct Chunk {
    Chunk* next;
    std::size_t size;
};
// The chunk's own header comes before its first slot.
std::size_t const kChunkHeader = 16;
// If the header outgrew its 16 bytes, the first instance in a chunk would overwrite it. The
// constant must also stay a multiple of 8, or the slots behind it would lose their alignment.
static_assert(sizeof(Chunk) <= kChunkHeader, "chunk header fits before the first slot");

// One singly linked list per size class, used last in, first out. Entry 0 stays empty, since class
// 0 instances go straight back to the heap.
FreeSlot* s_aFree[kClassCount] = {};
Chunk* s_pChunks = nullptr;
// The unused part of the newest chunk runs from here to s_pBumpEnd. Both start as null, so the
// room left is 0 and the first request allocates a chunk.
unsigned char* s_pBump = nullptr;
unsigned char* s_pBumpEnd = nullptr;
std::size_t s_nNextChunk = kFirstChunk;

// Frees every chunk and puts the allocator back in its starting state. Call it only when no
// instance is alive, since live slots lie inside the chunks. The pool itself must still exist,
// because the chunks are returned to it.
void my_ReleaseChunks()
{
    while (s_pChunks) {
        // The link has to be read before the chunk is freed, as it lies inside that chunk.
        Chunk* next = s_pChunks->next;
        // Slots of deleted instances are still poisoned here. The marks are lifted first, so the
        // heap gets back memory that its next user can touch without a false report.
        QX_POOL_UNPOISON(s_pChunks, s_pChunks->size);
        gkos_Free(s_pChunks, QxNewDeletePool::s_pNDPool);
        s_pChunks = next;
    }
    // The free lists point into the chunks just released; a head left behind would hand out freed
    // memory on the next allocation.
    for (FreeSlot*& head : s_aFree)
        head = nullptr;
    s_pBump = s_pBumpEnd = nullptr;
    s_nNextChunk = kFirstChunk;
}

// The size class of an instance of size bytes; 0 for one with a heap block of its own.
std::size_t my_SizeClass(std::size_t size)
{
#if defined(GK_STEP_PLAIN_POOL)
    // The fuzz build hands out one heap block per instance, so that the address
    // sanitizer sees every instance on its own.
    (void)size;
    return 0;
#else
    // Rounds up to whole steps of 8: 20 bytes give (20 + 7) / 8 = 3, a 24-byte slot. A size of 0
    // is treated as class 1, because 0 already means a separate block.
    std::size_t cls = size ? (size + kSlotStep - 1) / kSlotStep : 1;
    // 512 bytes give class 64, the last one pooled; 513 bytes give 65 and so fall back to 0.
    // Operator new and operator delete both ask this function, so it must give the same answer for
    // the same size at both ends of an instance's life.
    return cls < kClassCount ? cls : 0;
#endif
}

// A zeroed slot of class `cls` (bytes = cls * kSlotStep); throws std::bad_alloc.
unsigned char* my_TakeSlot(std::size_t cls)
{
    std::size_t bytes = cls * kSlotStep;
    // Reuse comes before carving, so a chunk grows only when no freed slot of this class is left.
    // Freed slots are not split or merged, so one of 24 bytes serves only class 3 again.
    if (FreeSlot* slot = s_aFree[cls]) {
        // The link lies in poisoned memory, so its bytes are opened before next is read. The rest
        // of the slot follows once it is off the list.
        QX_POOL_UNPOISON(slot, sizeof(FreeSlot));
        s_aFree[cls] = slot->next;
        unsigned char* start = reinterpret_cast<unsigned char*>(slot);
        QX_POOL_UNPOISON(start, bytes);
        // A reused slot still holds the old instance's bytes and the list link. Clearing it keeps
        // the promise of zeroed memory that a fresh slot gets from gkos_Calloc.
        std::memset(start, 0, bytes);
        return start;
    }
    if (static_cast<std::size_t>(s_pBumpEnd - s_pBump) < bytes) {
        // The tail of the old chunk is left unused; at most one slot's worth.
        std::size_t size = s_nNextChunk;
        // Zeroed allocation matters here: slots carved from the chunk are handed out without a
        // memset of their own.
        void* raw = gkos_Calloc(1, (unsigned long)size, QxNewDeletePool::s_pNDPool);
        // Thrown before any of the statics change, so after a failure the older chunks, the free
        // lists and the bump range are still consistent.
        if (!raw)
            throw std::bad_alloc();
        Chunk* chunk = static_cast<Chunk*>(raw);
        chunk->next = s_pChunks;
        chunk->size = size;
        s_pChunks = chunk;
        // Carving starts behind the header. A first chunk of 4096 bytes leaves 4080 for slots,
        // enough for 170 of 24 bytes.
        s_pBump = static_cast<unsigned char*>(raw) + kChunkHeader;
        s_pBumpEnd = static_cast<unsigned char*>(raw) + size;
        if (s_nNextChunk < kLargestChunk)
            s_nNextChunk *= 2;
    }
    unsigned char* start = s_pBump;
    s_pBump += bytes;
    return start;
}

} // namespace

// Gives zeroed memory to classes that inherit this operator and throws std::bad_alloc on failure,
// so callers need a catch where they work with status codes, as CreateObject does.
void* QxNewDeletePool::operator new(std::size_t size)
{
    // The pool is created on first use, and again on the first allocation after CleanStepPool has
    // destroyed it.
    if (!s_pNDPool)
        s_pNDPool = GkMemPool::CreateMemPool(0, 0, 0);
    std::size_t cls = my_SizeClass(size);
    void* block;
    if (cls) {
        block = my_TakeSlot(cls);
    } else {
        // The floor of 1 byte matters when my_SizeClass returns 0 for all sizes, as it does with
        // GK_STEP_PLAIN_POOL; otherwise an empty request is already served by class 1.
        block = gkos_Calloc(1, (unsigned long)(size ? size : 1), s_pNDPool);
        if (!block)
            throw std::bad_alloc();
    }
    // Counted only after the memory was obtained, so a throw above leaves the count right.
    ++s_nLive;
    return block;
}

// The size must lead to the same class as in operator new, as it alone decides between heap and
// free list and picks the list. Null is accepted and isn't counted.
void QxNewDeletePool::operator delete(void* block, std::size_t size)
{
    if (!block)
        return;
    std::size_t cls = my_SizeClass(size);
    if (cls == 0) {
        gkos_Free(block, s_pNDPool);
    } else {
        // A freed slot stays poisoned, so a sanitizer build still sees use after delete.
        FreeSlot* slot = static_cast<FreeSlot*>(block);
        // The whole slot is closed first, then just the link bytes are opened for the write below
        // and closed again.
        QX_POOL_POISON(block, cls * kSlotStep);
        QX_POOL_UNPOISON(slot, sizeof(FreeSlot));
        slot->next = s_aFree[cls];
        QX_POOL_POISON(slot, sizeof(FreeSlot));
        s_aFree[cls] = slot;
    }
    // The slot is already on its free list at this point, which is fine, as releasing the chunks
    // clears the lists too. The test for a nonzero count keeps the unsigned counter from wrapping
    // round.
    if (s_nLive && --s_nLive == 0)
        my_ReleaseChunks();
}

// Does nothing while instances are alive or when no pool exists, so it may be called repeatedly.
// After it has run, the next allocation starts again with a new pool and a first chunk of 4096
// bytes.
void QxNewDeletePool::CleanStepPool()
{
    // Dropping the pool under live instances would leave them dangling.
    if (s_pNDPool && s_nLive == 0) {
        // Chunks were allocated from the pool, so they go back before the pool is destroyed.
        my_ReleaseChunks();
        GkMemPool::DestroyMemPool(s_pNDPool);
        s_pNDPool = nullptr;
    }
}

std::size_t QxNewDeletePool::LiveCount() { return s_nLive; }

// ---------------------------------------------------------------------------
// Root
// ---------------------------------------------------------------------------

QxStepBase::~QxStepBase() {}

// Gives the keyword an instance is written under. The two compact types are named here by their
// entity keyword, an unknown instance returns the name stored by CreateObject unchanged, and the
// rest use their type string in upper case.
long QxStepInstanceKeyword(QxStepBase const* instance, QxStdString& keyword)
{
    if (!instance)
        return my_Report(1001, __LINE__);
    int type = instance->GetType();
    if (type == QxStepType_compact_point)
        keyword = "CARTESIAN_POINT";
    else if (type == QxStepType_compact_direction)
        keyword = "DIRECTION";
    else if (type == QxStepType_unknown)
        keyword = static_cast<QxStepUnknown const*>(instance)->GetTypeName();
    else {
        keyword = instance->GetTypeString();
        // The string is checked before uc works on it, and again at the end for the keyword as a
        // whole, so a failed copy is reported instead of being returned as a name.
        long status = QxFOIsOkay(keyword);
        if (status != 1000)
            return my_Report(status, __LINE__);
        uc(keyword);
    }
    long status = QxFOIsOkay(keyword);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Finds the part of an instance that carries the data of the given type: the instance itself when
// it can be cast, otherwise a piece of a complex one. The result points into the existing object
// and isn't a copy, so the caller must not delete it. When nothing matches, found keeps its old
// value.
long ExtractClassInfo(QxStepBase const* instance, QxStepBaseTypes type, QxStepBase const*& found)
{
    if (!instance)
        return my_Report(1001, __LINE__);
    if (instance->CanSafelyCastToType(type)) {
        found = instance;
        return 1000;
    }
    if (instance->IsType(QxStepType_complex)) {
        // The downcast relies on the type test just made. Entries in the piece list may be null
        // and are skipped.
        QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(instance)->GetPieces();
        for (std::uint32_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] && pieces[i]->IsType(type)) {
                found = pieces[i];
                return 1000;
            }
    }
    return my_Report(1001, __LINE__);
}

// A plain yes or no question: a null instance or a missing type gives false and no error report.
bool IsClassInfoPresent(QxStepBase const* instance, QxStepBaseTypes type)
{
    if (!instance)
        return false;
    if (instance->CanSafelyCastToType(type))
        return true;
    if (instance->IsType(QxStepType_complex)) {
        QxStdVector<QxStepBase*> const& pieces = static_cast<QxStepMulti const*>(instance)->GetPieces();
        for (std::uint32_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] && pieces[i]->CanSafelyCastToType(type))
                return true;
    }
    return false;
}

// Keeps a reference to the caller's vector, not a copy, so the vector must outlive this object.
QxVectorIndexAndQxStepBaseDelete::QxVectorIndexAndQxStepBaseDelete(
    QxStdVector<QxStdPair<unsigned int, QxStepBase*> >& pairs)
    : m_rPairs(pairs)
{
}

// Deletes the instances still in the vector when the scope ends, on early returns too. To keep an
// instance, its owner sets that pointer to null or takes the pair out beforehand.
QxVectorIndexAndQxStepBaseDelete::~QxVectorIndexAndQxStepBaseDelete()
{
    if (QxFOIsOkay(m_rPairs) != 1000)
        return;
    for (std::uint32_t i = 0; i < m_rPairs.size(); ++i)
        if (m_rPairs[i].second) {
            delete m_rPairs[i].second;
            // The vector lives on after this object, so the pointer is cleared to prevent a second
            // delete through it.
            m_rPairs[i].second = nullptr;
        }
}

QxStepIdentifier::QxStepIdentifier(unsigned int number) : QxIdentifierNumbers(number) {}

QxStepIdentifier::~QxStepIdentifier() {}

QxTranslatorCode QxStepIdentifier::GetConcreteType() const { return QX_TRANSLATOR_STEP; }

// Creates a new identifier with number 0; the number of this one isn't carried over. On success
// the caller owns the result, and on failure made is left as it was.
long QxStepIdentifier::MakeSameType(QxAbstractIdentifier*& made) const
{
    // The nothrow form turns lack of memory into a null pointer and so into status 1002, which
    // keeps exceptions out of this status-based interface.
    QxStepIdentifier* fresh = new (std::nothrow) QxStepIdentifier(0);
    if (!fresh)
        return my_Report(1002, __LINE__);
    long status = QxFOIsOkay(*fresh);
    if (status != 1000) {
        delete fresh;
        return my_Report(status, __LINE__);
    }
    made = fresh;
    return 1000;
}

// ---------------------------------------------------------------------------
// Keyword factory and short names
// ---------------------------------------------------------------------------

long CreateObject(QxStdString const& keyword, QxStepBase*& instance)
{
    long status = QxFOIsOkay(keyword);
    if (status != 1000)
        return my_Report(status, __LINE__);
    // Work is done on a local pointer, so instance changes only on success and a half-built object
    // can be deleted in one place below.
    QxStepBase* made = nullptr;
    try {
        // Points and directions are tested first and get their compact classes, so these two
        // keywords never reach the general factory. The comparison is exact and expects upper
        // case.
        if (keyword == "CARTESIAN_POINT")
            status = QxStepBaseEfficientCartesianPoint::Make(made);
        else if (keyword == "DIRECTION")
            status = QxStepBaseEfficientDirection::Make(made);
        else {
            QxStepMakeFunction make = QxStepFactoryKeywordMake(keyword.c_str(), keyword.size());
            if (make)
                status = make(made);
            else {
                // A keyword the factory doesn't know isn't an error: it becomes a QxStepUnknown
                // that remembers its name, which QxStepInstanceKeyword can give back later.
                QxStepUnknown* unknown = new QxStepUnknown();
                // Assigned before SetTypeName, so that the cleanup below also deletes the object
                // when storing the name fails.
                made = unknown;
                status = unknown->SetTypeName(keyword);
            }
        }
    } catch (std::bad_alloc const&) {
        // Translates an allocation failure into a status; made is either null or a complete object
        // here, and deleting null does nothing.
        status = 1002;
    }
    if (status != 1000) {
        delete made;
        return my_Report(status, __LINE__);
    }
    instance = made;
    return 1000;
}

// Binary search for an abbreviation; returns the full keyword, or null when there is none. The
// name is taken with its length and needs no terminating zero. The result points to a string
// literal, so it stays valid and must not be freed.
char const* QxStepLookupShortName(char const* name, std::uint32_t length)
{
    // Most keywords are longer than any short name: no search for them.
    static std::size_t const s_nLongest = [] {
        // Computed from the table on the first call and kept, so a longer abbreviation added later
        // is picked up. At present it is 6, and PRODUCT_DEFINITION with 18 characters is turned
        // away at once.
        std::size_t longest = 0;
        for (ShortName const& entry : s_aShortNames)
            longest = std::max(longest, std::strlen(entry.shortName));
        return longest;
    }();
    if (length > s_nLongest)
        return nullptr;
    // The search covers the half-open range from low up to but not including high. The bound 149
    // is the table's size and has to change together with it.
    std::size_t low = 0, high = 149;
    while (low < high) {
        std::size_t mid = (low + high) / 2;
        char const* k = s_aShortNames[mid].shortName;
        std::size_t klen = std::strlen(k);
        // Only the shared length is compared, as name may end there. On a tie the shorter string
        // sorts first: PRDCT comes before PRDCTG, matching the order of the table.
        int order = std::memcmp(k, name, klen < length ? klen : length);
        if (order == 0)
            order = klen < length ? -1 : (klen > length ? 1 : 0);
        if (order == 0)
            return s_aShortNames[mid].longName;
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

// Copies the whole table into a map from short to long name. An entry already present under a
// short name is overwritten, and pairs added before a failure stay in the map.
long LoadShortcuts(QxStdMap<QxStdString, QxStdString>& map)
{
    for (ShortName const& pair : s_aShortNames) {
        QxStdString shortName(pair.shortName);
        long status = QxFOIsOkay(shortName);
        if (status != 1000)
            return my_Report(status, __LINE__);
        QxStdString longName(pair.longName);
        status = QxFOIsOkay(longName);
        if (status != 1000)
            return my_Report(status, __LINE__);
        map[shortName] = longName;
        status = QxFOIsOkay(map);
        if (status != 1000)
            return my_Report(status, __LINE__);
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------

long QxStepPointer::Read(QxStepInput& in) { return in.ReadIndex(number); }

long QxStepPointer::Write(QxStepOutput& out) const { return out.WriteIndex(number); }

// The truth flag has a meaning only when the value is determined, so callers test undetermined
// before asking.
bool QxStepLogical::GetValue() const
{
    qx_assert(!undetermined, "QxStepAuto", __LINE__);
    return truth;
}

// Reads one enumeration token and returns it in lower case without the dots: .UNSPECIFIED. becomes
// unspecified. The signs * and $ come back as a name of that single character, and it is up to the
// caller to accept them.
long QxStepEnum::Read(QxStepInput& in, QxStdString& name)
{
    name = "";
    QxFOIsOkay(name);
    long status = in.SkipWhitespace();
    if (status != 1000)
        return status;
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return status;
    if (c == '*' || c == '$') {
        name += c;
        return QxFOIsOkay(name);
    }
    if (c != '.')
        return my_Report(1001, __LINE__);
    std::string text;
    for (;;) {
        status = in.GetChar(c);
        if (status != 1000)
            return status;
        if (c == '.')
            break;
        // Input letters must be upper case; a lower-case letter, a blank or other sign inside the
        // dots ends the read with 1001.
        if (c >= 'A' && c <= 'Z')
            text += static_cast<char>(c - 'A' + 'a');
        else if ((c >= '0' && c <= '9') || c == '_')
            text += c;
        else
            return my_Report(1001, __LINE__);
        // Bounds the memory used when the closing dot is missing: the 4097th character makes the
        // read fail.
        if (text.size() > 4096)
            return my_Report(1001, __LINE__);
    }
    name = text.c_str();
    status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// Reverse of Read: puts the dots back and raises letters to upper case, so unspecified becomes
// .UNSPECIFIED. again. The names $ and * are written bare, without dots.
long QxStepEnum::Write(QxStepOutput& out, QxStdString const& name)
{
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (name == "$" || name == "*")
        return out.PutString(name);
    std::string text(".");
    for (std::uint32_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A name has to start with a letter; digits and underscores are allowed from the second
        // character on, as in curve_3d.
        qx_assert(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '_')), "QxStepAuto", __LINE__);
        text += static_cast<char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    }
    text += '.';
    return out.PutText(text.c_str(), text.size());
}

// Returns the 1-based position of the name, which leaves 0 free to mean not found. The comparison
// is exact, so callers pass names in the case of their table.
int QxStepEnumCode(char const* const* names, int count, QxStdString const& name)
{
    for (int i = 0; i < count; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

// A $ reads as code 0, an unset value. Any other token must be in names, so a * fails here, and
// code is changed only on success.
long QxStepEnumReadCode(QxStepInput& in, char const* const* names, int count, int& code)
{
    QxStdString name;
    long status = QxStepEnum::Read(in, name);
    if (status != 1000)
        return status;
    if (name == "$") {
        code = 0;
        return 1000;
    }
    int found = QxStepEnumCode(names, count, name);
    if (found == 0)
        return my_Report(1001, __LINE__);
    code = found;
    return 1000;
}

// Code 0 goes out as $, the counterpart of reading it. Other codes must lie in 1 to count, since
// code - 1 is used as an index.
long QxStepEnumWriteCode(QxStepOutput& out, char const* const* names, int count, int code)
{
    if (code == 0)
        return out.PutChar('$');
    if (code < 0 || code > count)
        return my_Report(1001, __LINE__);
    QxStdString name(names[code - 1]);
    long status = QxFOIsOkay(name);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return QxStepEnum::Write(out, name);
}

// Defines the name table, its count and the Read and Write pair for one enumeration. The count
// comes from the array itself, so adding a name needs no second edit.
#define QX_STEP_DEFINE_ENUM(Name, ...)                                                                  \
    namespace {                                                                                         \
    char const* const s_aNames_##Name[] = {__VA_ARGS__};                                                \
    }                                                                                                   \
    char const* const* QxStepEnum_##Name::Names() { return s_aNames_##Name; }                           \
    int QxStepEnum_##Name::Count() { return int(sizeof(s_aNames_##Name) / sizeof(s_aNames_##Name[0])); } \
    long QxStepEnum_##Name::Read(QxStepInput& in) { return QxStepEnumReadCode(in, Names(), Count(), code); } \
    long QxStepEnum_##Name::Write(QxStepOutput& out) const                                              \
    {                                                                                                   \
        return QxStepEnumWriteCode(out, Names(), Count(), code);                                        \
    }

// A name's place in its list is its code, so reordering a list or inserting a name changes the
// codes after it. Codes aren't comparable between enumerations: unspecified is 6 for
// b_spline_curve_form, 11 for b_spline_surface_form and 2 for knot_type. The names are in lower
// case because QxStepEnum::Read delivers them so.
QX_STEP_DEFINE_ENUM(transition_code, "discontinuous", "continuous", "cont_same_gradient",
                    "cont_same_gradient_same_curvature")
QX_STEP_DEFINE_ENUM(preferred_surface_curve_representation, "curve_3d", "pcurve_s1", "pcurve_s2")
QX_STEP_DEFINE_ENUM(b_spline_curve_form, "polyline_form", "circular_arc", "elliptic_arc", "parabolic_arc",
                    "hyperbolic_arc", "unspecified")
QX_STEP_DEFINE_ENUM(b_spline_surface_form, "plane_surf", "cylindrical_surf", "conical_surf", "spherical_surf",
                    "toroidal_surf", "surf_of_revolution", "ruled_surf", "generalised_cone", "quadric_surf",
                    "surf_of_linear_extrusion", "unspecified")
QX_STEP_DEFINE_ENUM(knot_type, "uniform_knots", "unspecified", "quasi_uniform_knots", "piecewise_bezier_knots")
QX_STEP_DEFINE_ENUM(extent_enumeration, "invalid", "zero", "finite_non_zero", "infinite")
QX_STEP_DEFINE_ENUM(trimming_preference, "cartesian", "parameter", "unspecified")
QX_STEP_DEFINE_ENUM(boolean_operator, "union", "intersection", "difference")
QX_STEP_DEFINE_ENUM(si_prefix, "exa", "pico", "mega", "femto", "atto", "centi", "nano", "hecto", "micro", "tera",
                    "giga", "milli", "peta", "deci", "kilo", "deca")
QX_STEP_DEFINE_ENUM(si_unit_name, "hertz", "degree_celsius", "siemens", "sievert", "lux", "watt", "ohm", "second",
                    "becquerel", "pascal", "henry", "tesla", "volt", "joule", "kelvin", "ampere", "gram",
                    "steradian", "mole", "lumen", "gray", "candela", "farad", "radian", "newton", "metre", "weber",
                    "coulomb")
QX_STEP_DEFINE_ENUM(source, "bought", "not_known", "made")
QX_STEP_DEFINE_ENUM(ahead_or_behind, "ahead", "behind")
QX_STEP_DEFINE_ENUM(surface_side, "positive", "negative", "both")

#undef QX_STEP_DEFINE_ENUM

namespace {

// Looks at the next non-blank character without taking it.
long my_Peek(QxStepInput& in, char& c)
{
    // Blanks skipped here stay consumed; only the character looked at is put back. The readers
    // below use it to tell a # reference from a typed value.
    long status = in.SkipWhitespace();
    if (status != 1000)
        return status;
    status = in.GetChar(c);
    if (status != 1000)
        return status;
    return in.PutBackChar(c);
}

// Reads KEYWORD and "(", matching the keyword against names (1-based kinds).
long my_ReadTypedStart(QxStepInput& in, char const* const* names, int count, int& kind)
{
    // Blanks are allowed between the keyword and the parenthesis. On an unmatched keyword kind is
    // set to 0 before the error returns, which is why the callers pass a local variable.
    QxStdString keyword;
    long status = in.ReadKeyword(keyword);
    if (status != 1000)
        return status;
    status = in.SkipWhitespace();
    if (status != 1000)
        return status;
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return status;
    if (c != '(')
        return my_Report(1001, __LINE__);
    kind = QxStepEnumCode(names, count, keyword);
    if (kind == 0)
        return my_Report(1001, __LINE__);
    return 1000;
}

// Closes what my_ReadTypedStart opened, allowing blanks before the parenthesis. Anything else left
// after the value is an error.
long my_ReadTypedEnd(QxStepInput& in)
{
    long status = in.SkipWhitespace();
    if (status != 1000)
        return status;
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return status;
    if (c != ')')
        return my_Report(1001, __LINE__);
    return 1000;
}

long my_WriteTypedStart(QxStepOutput& out, char const* keyword)
{
    long status = out.PutText(keyword);
    if (status != 1000)
        return status;
    return out.PutChar('(');
}

// The position in these lists plus one is the kind. Where a # reference is possible it takes kind
// 1, so the typed keywords start at kind 2, and Write finds the keyword at kind - 1.
char const* const s_aTrimming[] = {"", "PARAMETER_VALUE"};
char const* const s_aReversible[] = {"", "LIST_OF_REVERSIBLE_TOPOLOGY_ITEM", "SET_OF_REVERSIBLE_TOPOLOGY_ITEM"};
// All the alternatives are typed here, so kinds run from 1 to 20. DESCRIPTIVE_MEASURE is the
// fifth, and the methods of QxStepSelect_measure_value test for kind 5 to choose text over a
// number; inserting a name before it would break that test.
char const* const s_aMeasure[] = {"AMOUNT_OF_SUBSTANCE_MEASURE", "AREA_MEASURE", "CONTEXT_DEPENDENT_MEASURE",
                                  "COUNT_MEASURE", "DESCRIPTIVE_MEASURE", "ELECTRIC_CURRENT_MEASURE",
                                  "LENGTH_MEASURE", "LUMINOUS_INTENSITY_MEASURE", "MASS_MEASURE",
                                  "NUMERIC_MEASURE", "PARAMETER_VALUE", "PLANE_ANGLE_MEASURE",
                                  "POSITIVE_LENGTH_MEASURE", "POSITIVE_PLANE_ANGLE_MEASURE",
                                  "POSITIVE_RATIO_MEASURE", "RATIO_MEASURE", "SOLID_ANGLE_MEASURE",
                                  "THERMODYNAMIC_TEMPERATURE_MEASURE", "TIME_MEASURE", "VOLUME_MEASURE"};
char const* const s_aSource[] = {"IDENTIFIER"};
char const* const s_aSize[] = {"", "DESCRIPTIVE_MEASURE", "POSITIVE_LENGTH_MEASURE"};

} // namespace

// Accepts three forms: #12 gives kind 1, while 0.5 and PARAMETER_VALUE(0.5) both give kind 2 with
// the same number.
long QxStepSelect_trimming_select::Read(QxStepInput& in)
{
    char c;
    long status = my_Peek(in, c);
    if (status != 1000)
        return status;
    if (c == '#') {
        kind = 1;
        return point_reference.Read(in);
    }
    // A bare parameter starts with a digit or a sign; ".5" is no Part 21 real here.
    if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
        kind = 2;
        return in.Read(parameter_value);
    }
    int k = 0;
    status = my_ReadTypedStart(in, s_aTrimming, 2, k);
    if (status != 1000)
        return status;
    kind = k;
    if (k != 2)
        return my_Report(1001, __LINE__);
    status = in.Read(parameter_value);
    if (status != 1000)
        return status;
    return my_ReadTypedEnd(in);
}

// A parameter is always written in its typed form, so one read as a bare 0.5 goes out inside
// PARAMETER_VALUE( ). A kind other than 1 or 2 is refused before anything is written.
long QxStepSelect_trimming_select::Write(QxStepOutput& out) const
{
    if (kind == 1)
        return point_reference.Write(out);
    if (kind != 2)
        return my_Report(1001, __LINE__);
    long status = my_WriteTypedStart(out, s_aTrimming[1]);
    if (status == 1000)
        status = out.Write(parameter_value);
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

// Reads a single # reference as kind 1, or a typed list as kind 2 or set as kind 3.
long QxStepSelect_reversible_topology::Read(QxStepInput& in)
{
    char c;
    long status = my_Peek(in, c);
    if (status != 1000)
        return status;
    if (c == '#') {
        kind = 1;
        return reference.Read(in);
    }
    int k = 0;
    status = my_ReadTypedStart(in, s_aReversible, 3, k);
    if (status != 1000)
        return status;
    if (k < 2)
        return my_Report(1001, __LINE__);
    kind = k;
    // Lists and sets have separate members of the same use: only the one belonging to the kind is
    // filled, and Write picks its source by the same test.
    status = in.Read(k == 2 ? listItems : setItems);
    if (status != 1000)
        return status;
    return my_ReadTypedEnd(in);
}

long QxStepSelect_reversible_topology::Write(QxStepOutput& out) const
{
    if (kind == 1)
        return reference.Write(out);
    if (kind != 2 && kind != 3)
        return my_Report(1001, __LINE__);
    long status = my_WriteTypedStart(out, s_aReversible[kind - 1]);
    if (status == 1000)
        status = out.Write(kind == 2 ? listItems : setItems);
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

// There is no reference or bare number form here: the value must be wrapped in one of the 20
// keywords, so LENGTH_MEASURE(2.5) gives kind 7 and value 2.5.
long QxStepSelect_measure_value::Read(QxStepInput& in)
{
    int k = 0;
    long status = my_ReadTypedStart(in, s_aMeasure, 20, k);
    if (status != 1000)
        return status;
    kind = k;
    // A "*" inside the parentheses reads as zero.
    value = 0.0;
    if (k == 5)
        status = in.Read(descriptive);
    else
        status = in.Read(value);
    if (status != 1000)
        return status;
    return my_ReadTypedEnd(in);
}

// The range check comes first, because kind - 1 indexes the keyword list. Each later step runs
// only if the one before succeeded, so the first failing status is the one returned.
long QxStepSelect_measure_value::Write(QxStepOutput& out) const
{
    if (kind < 1 || kind > 20)
        return my_Report(1001, __LINE__);
    long status = my_WriteTypedStart(out, s_aMeasure[kind - 1]);
    if (status == 1000)
        status = kind == 5 ? out.Write(descriptive) : out.Write(value);
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

// With a single alternative, a successful keyword match always gives kind 1, the only kind Write
// accepts.
long QxStepSelect_source_item::Read(QxStepInput& in)
{
    int k = 0;
    long status = my_ReadTypedStart(in, s_aSource, 1, k);
    if (status != 1000)
        return status;
    kind = k;
    status = in.Read(identifier);
    if (status != 1000)
        return status;
    return my_ReadTypedEnd(in);
}

long QxStepSelect_source_item::Write(QxStepOutput& out) const
{
    if (kind != 1)
        return my_Report(1001, __LINE__);
    long status = my_WriteTypedStart(out, s_aSource[0]);
    if (status == 1000)
        status = out.Write(identifier);
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

// A # gives the reference as kind 1; otherwise DESCRIPTIVE_MEASURE gives text as kind 2 and
// POSITIVE_LENGTH_MEASURE a number as kind 3.
long QxStepSelect_size_select::Read(QxStepInput& in)
{
    char c;
    long status = my_Peek(in, c);
    if (status != 1000)
        return status;
    if (c == '#') {
        kind = 1;
        return reference.Read(in);
    }
    int k = 0;
    status = my_ReadTypedStart(in, s_aSize, 3, k);
    if (status != 1000)
        return status;
    if (k < 2)
        return my_Report(1001, __LINE__);
    kind = k;
    // Reset before either read, so a descriptive size doesn't keep a length from an earlier use of
    // this object.
    positiveLength = 0.0;
    status = k == 2 ? in.Read(descriptive) : in.Read(positiveLength);
    if (status != 1000)
        return status;
    return my_ReadTypedEnd(in);
}

long QxStepSelect_size_select::Write(QxStepOutput& out) const
{
    if (kind == 1)
        return reference.Write(out);
    if (kind != 2 && kind != 3)
        return my_Report(1001, __LINE__);
    long status = my_WriteTypedStart(out, s_aSize[kind - 1]);
    if (status == 1000)
        status = kind == 2 ? out.Write(descriptive) : out.Write(positiveLength);
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

// Tests whether an optional attribute has a value. A $ is consumed and nothing more is to be read
// for it; any other character is put back, so the attribute's own reader finds it as its first
// one. On failure present may be left unset.
long QxStepOptionalPeek(QxStepInput& in, bool& present)
{
    long status = in.SkipWhitespace();
    if (status != 1000)
        return status;
    char c;
    status = in.GetChar(c);
    if (status != 1000)
        return status;
    if (c == '$') {
        present = false;
        return 1000;
    }
    present = true;
    return in.PutBackChar(c);
}

// Writes the mark that QxStepOptionalPeek recognises as an absent value.
long QxStepWriteDollar(QxStepOutput& out) { return out.PutChar('$'); }
