// The indexed image of a B-rep: numbering a B-rep into records, the image's
// sections in the native files, and the native B-rep file.
//
// Files come from outside: every count read is checked against the bytes
// left before an array is sized, and a damaged section refuses the whole
// image (1007) with nothing handed out. References are stored as read; the
// builder (GkBrep::MakeTopologyFromData) checks them before it uses any.

#include "GkBrepData.h"

#include "GkBrep.h"
#include "GkBrepDataIO.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkMapPtrToPtr.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cstdint>
#include <fstream>
#include <locale>
#include <ostream>


using namespace gkbrepdata;

namespace {

// The array takes the image's context both for its own storage, through placement new, and as its
// constructor argument. An image without a context gets a plain heap array that starts with no
// elements and no context.
template <class T> T* my_make_array(GkContext const* context)
{
    return context ? new (*context) T(*context) : new T(0, nullptr, 0);
}

} // namespace

// ---- the image ------------------------------------------------------------------

namespace {

// The image's arrays themselves, not what their records hold; an array not
// made is null.
void my_delete_arrays(GkBrepData& image)
{
    delete image.m_pRegions;
    delete image.m_pShells;
    delete image.m_pCompositeFaces;
    delete image.m_pFaceuses;
    delete image.m_pFaces;
    delete image.m_pLoops;
    delete image.m_pCompositeEdges;
    delete image.m_pEdgeuses;
    delete image.m_pEdges;
    delete image.m_pVertices;
    delete image.m_pUVCurves;
    delete image.m_p3DCurves;
    delete image.m_pSurfaces;
}

} // namespace

// The image starts out owning its geometry: m_bGeometryBorrowed is 0 until FromBrep sets it, so
// curves and surfaces read from a file are deleted with the image.
GkBrepData::GkBrepData(int manifold)
    : m_bManifold(manifold), m_bAllowComposites(0), m_dTolerance(0.0), m_ulStartRegion(0), m_ulRegionCount(0),
      m_Colour(0.0, 0.0, 0.0), m_bGeometryBorrowed(0), m_pAttributeIndices(nullptr)
{
    GkContext const* context = GetContext();
    // The thirteen pointers are cleared before the first allocation because the catch block hands
    // them to my_delete_arrays. If the fifth allocation throws, the first four are deleted and the
    // other nine are null, for which delete does nothing.
    m_pRegions = nullptr;
    m_pShells = nullptr;
    m_pCompositeFaces = nullptr;
    m_pFaceuses = nullptr;
    m_pFaces = nullptr;
    m_pLoops = nullptr;
    m_pCompositeEdges = nullptr;
    m_pEdgeuses = nullptr;
    m_pEdges = nullptr;
    m_pVertices = nullptr;
    m_pUVCurves = nullptr;
    m_p3DCurves = nullptr;
    m_pSurfaces = nullptr;
    try {
        m_pRegions = my_make_array<GkSArray<GkRegionData>>(context);
        m_pShells = my_make_array<GkSArray<GkShellData>>(context);
        m_pCompositeFaces = my_make_array<GkTA<unsigned long>>(context);
        m_pFaceuses = my_make_array<GkSArray<GkFaceuseData>>(context);
        m_pFaces = my_make_array<GkSArray<GkFaceData>>(context);
        m_pLoops = my_make_array<GkSArray<GkLoopData>>(context);
        m_pCompositeEdges = my_make_array<GkTA<unsigned long>>(context);
        m_pEdgeuses = my_make_array<GkSArray<GkEUData>>(context);
        m_pEdges = my_make_array<GkSArray<GkEdgeData>>(context);
        m_pVertices = my_make_array<GkSArray<GkVertexData>>(context);
        m_pUVCurves = my_make_array<GkTA<GkCurve*>>(context);
        m_p3DCurves = my_make_array<GkTA<GkCurve*>>(context);
        m_pSurfaces = my_make_array<GkTA<GkSurface*>>(context);
    } catch (...) {
        // An array refused its memory leaves the image unmade, and an unmade
        // image's destructor does not run: the (empty) arrays made before
        // it go here.
        my_delete_arrays(*this);
        // The exception goes on to the creator of the image, so a constructed image has its
        // thirteen arrays. The destructor relies on this when it walks the record arrays without a
        // null test.
        throw;
    }
}

// The order is fixed by reachability: geometry and attribute lists are found through the arrays,
// so the arrays themselves go last.
GkBrepData::~GkBrepData()
{
    // An image numbered from a B-rep holds that B-rep's own curve and surface pointers. Deleting
    // them here would leave the B-rep with dangling geometry, so the flag skips this block.
    if (!m_bGeometryBorrowed) {
        GkTA<GkCurve*>* curves[2] = {m_pUVCurves, m_p3DCurves};
        for (int l = 0; l < 2; ++l)
            for (unsigned long i = 0; curves[l] && i < curves[l]->GetSize(); ++i)
                delete (*curves[l])[i];
        for (unsigned long i = 0; m_pSurfaces && i < m_pSurfaces->GetSize(); ++i)
            delete (*m_pSurfaces)[i];
    }
    // The records keep their attribute lists as plain pointers, and the image deletes them here. A
    // list must therefore belong to a single record; two records sharing one would free it twice.
    for (unsigned long i = 0; i < m_pRegions->GetSize(); ++i)
        delete (*m_pRegions)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pShells->GetSize(); ++i)
        delete (*m_pShells)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pFaceuses->GetSize(); ++i)
        delete (*m_pFaceuses)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pFaces->GetSize(); ++i)
        delete (*m_pFaces)[i].m_pAttributeIndices;
    // A loop record carries three lists: the loop's own, the one of the loopuse chosen in FromBrep
    // (upper) and the one of the opposite loopuse (lower).
    for (unsigned long i = 0; i < m_pLoops->GetSize(); ++i) {
        GkLoopData& loop = (*m_pLoops)[i];
        delete loop.m_pAttributeIndices;
        delete loop.m_pUpperAttributes;
        delete loop.m_pLowerAttributes;
    }
    // An edgeuse record stands for a pair, so it owns a second list for the mate.
    for (unsigned long i = 0; i < m_pEdgeuses->GetSize(); ++i) {
        GkEUData& use = (*m_pEdgeuses)[i];
        delete use.m_pAttributeIndices;
        delete use.m_pMateAttributes;
    }
    for (unsigned long i = 0; i < m_pEdges->GetSize(); ++i)
        delete (*m_pEdges)[i].m_pAttributeIndices;
    for (unsigned long i = 0; i < m_pVertices->GetSize(); ++i)
        delete (*m_pVertices)[i].m_pAttributeIndices;
    delete m_pAttributeIndices;
    my_delete_arrays(*this);
}


// ---- numbering a B-rep -------------------------------------------------------------

namespace {

// Numbers are kept plus one, so that 0 means "not numbered".
void my_number(GkMapPtrToPtr& numbers, void const* element, unsigned long number)
{
    // Element 0 is stored as 1 and element 7 as 8. Without the shift, number 0 would become a null
    // value, which my_get_map takes for a missing entry.
    numbers.SetAt(const_cast<void*>(element), reinterpret_cast<void*>((uintptr_t)(number + 1)));
}

// An element without a number is counted in missing: its reference cannot be
// read back, so the image is not one to write.
unsigned long my_get_map(GkMapPtrToPtr& numbers, unsigned long& missing, void const* element)
{
    // A null element, an unknown one and a null value are handled alike: the failure is reported,
    // counted, and GK_BREPDATA_NONE stands in for the number. Going on lets one run report further
    // bad references; FromBrep refuses the image at the end.
    void* value = nullptr;
    if (!element || !numbers.Lookup(element, value) || !value) {
        gkbrepdata::Report(1001, (unsigned long)__LINE__);
        ++missing;
        return GK_BREPDATA_NONE;
    }
    return (unsigned long)((uintptr_t)value - 1);
}

// One signed number names either half of an edgeuse pair. The use registered as record 4 gives 4,
// and its mate gives -5, because the mates map already holds 4 + 1. The shift keeps the mate of
// record 0 (-1) apart from the use itself (0).
long my_get_edgeuse_index(GkMapPtrToPtr& numbers, GkMapPtrToPtr& mates, unsigned long& missing,
                          GkEdgeuse const* edgeuse)
{
    void* value = nullptr;
    // The mates map is asked first, so an edgeuse entered in both maps comes out as a mate. One
    // found in neither map falls through to my_get_map and is counted as missing.
    if (edgeuse && mates.Lookup(edgeuse, value) && value)
        return -(long)(uintptr_t)value;
    return (long)my_get_map(numbers, missing, edgeuse);
}

// Copies the part of a record that topology elements share. The mate of an edgeuse has separate
// fields, which FromBrep fills itself.
template <class Element> void my_set_head(GkTopologyData& record, Element const* element)
{
    record.m_ulFlags = element->GetAllFlags();
    record.m_ulUserIndex1 = element->GetUserIndex1();
    record.m_ulUserIndex2 = element->GetUserIndex2();
}

// The composite list: count, then per composite its member count and members.
void my_members(GkCFace const* composite, GkTA<GkFace*>& members)
{
    composite->GetFaces(members);
}

// The two overloads let my_fill_composites pick GetFaces or GetEdges by the composite's type.
void my_members(GkCEdge const* composite, GkTA<GkEdge*>& members)
{
    composite->GetEdges(members);
}

// Flattens the composites into one list of numbers. Two composites with members 4, 7 and 1, 2, 3
// give 2, 2, 4, 7, 3, 1, 2, 3. With no composites the list stays empty rather than holding a
// single 0, and my_write_composites reads an empty list as a count of zero. The members must be
// numbered beforehand.
template <class Composite, class Member>
void my_fill_composites(GkTA<Composite*> const& composites, GkMapPtrToPtr& numbers, unsigned long& missing,
                        GkTA<unsigned long>& list, GkContext const& context)
{
    list.SetSize(0);
    if (composites.GetSize() == 0)
        return;
    list.Add(composites.GetSize());
    GkTA<Member*> members(context);
    for (unsigned long i = 0; i < composites.GetSize(); ++i) {
        my_members(composites[i], members);
        // The reader sizes its check on the same rule: a member count and two members make its
        // minimum of 12 bytes per composite.
        GK_ASSERT(members.GetSize() >= 2);
        list.Add(members.GetSize());
        for (unsigned long k = 0; k < members.GetSize(); ++k)
            list.Add(my_get_map(numbers, missing, members[k]));
    }
}

} // namespace

// Fills the image in an order where an element has its number before a record refers to it:
// vertices and edges before shells, faces before faceuses, surfaces before face records, and
// edgeuses before their own records. Records are added to the arrays without clearing them first,
// so the call expects a freshly made image. It returns 1000 on success; after a failure the image
// may be partly filled, and it can still be deleted.
long GkBrepData::FromBrep(GkBrep const& brep, GkTA<GkAttribute*>& table)
{
    // Set first: a partly filled image must never delete the B-rep's geometry.
    m_bGeometryBorrowed = 1;
    // The maps and the working arrays below are built on the image's context, so an image without
    // one cannot be filled.
    GkContext const* own = GetContext();
    if (!own)
        GKBD_FAIL(1006);
    GkContext const& context = *own;
    m_dTolerance = brep.GetTolerance();
    // This colour reaches a file only below version 31; from 31 on WriteToDB writes the B-rep's
    // attribute list in its place.
    m_Colour = GkVector3d(1.0, 0.0, 0.0);
    m_bAllowComposites = brep.GetMakeComposites();
    // Index 0 fits the region order made below, where the infinite region is moved to the front.
    m_ulStartRegion = 0;
    m_bManifold = 0;
    // One map serves elements of different kinds, since the key is the address; the numbers of a
    // kind start again from 0. The mates map is kept apart because its entries mean "other half of
    // record k" and come out negative.
    GkMapPtrToPtr numbers(100, &context), mates(100, &context), attributeMap(100, &context);
    unsigned long missing = 0;
    delete m_pAttributeIndices;
    m_pAttributeIndices = nullptr;
    GKBD_PASS(my_extract_attributes(context, &brep, m_pAttributeIndices, table, attributeMap));
    // The old list is deleted and its pointer cleared before extraction, so a call that fails
    // early leaves no pointer to freed memory behind. Table and attributeMap are shared by the
    // calls, which makes the resulting indices refer to one common table.
    auto attributes = [&](GkAObject const* object, GkTA<unsigned long>*& list) -> long {
        delete list;
        list = nullptr;
        return my_extract_attributes(context, object, list, table, attributeMap);
    };

    // 2. Regions, the infinite one first.
    GkTA<GkRegion*> regions(context);
    brep.GetRegions(regions);
    GkRegion* infinite = brep.GetInfiniteRegion();
    // The search starts at 1 because an infinite region already at 0 needs no move. The regions
    // before it shift up by one and keep their order: A, B, infinite, C becomes infinite, A, B, C.
    for (unsigned long i = 1; infinite && i < regions.GetSize(); ++i) {
        if (regions[i] == infinite) {
            for (unsigned long k = i; k > 0; --k)
                regions.SetAt(k, regions[k - 1]);
            regions.SetAt(0, infinite);
            break;
        }
    }
    m_ulRegionCount = regions.GetSize();
    GkTA<GkShell*> allShells(context), shells(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        GkRegion* region = regions[i];
        my_number(numbers, region, i);
        region->GetShells(shells);
        GkRegionData record;
        // A region's shells form one unbroken run in allShells, so a start and a count describe
        // them. Regions with one and two shells get the runs (0, 1) and (1, 2). This read of the
        // size must come before the shells are appended.
        record.m_ulFirstShell = allShells.GetSize();
        record.m_ulShellCount = shells.GetSize();
        record.m_bVoid = region->IsVoid();
        GKBD_PASS(attributes(region, record.m_pAttributeIndices));
        my_set_head(record, region);
        // From here the attribute list belongs to the stored record and is freed by the image's
        // destructor; the local record goes out of scope without deleting it.
        m_pRegions->Add(record);
        for (unsigned long k = 0; k < shells.GetSize(); ++k)
            allShells.Add(shells[k]);
    }

    // 3. Vertices.
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    // Vertices come this early because vertex shells, vertex loops and edges look up their numbers
    // later.
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVertex* vertex = vertices[i];
        my_number(numbers, vertex, i);
        GkVertexData record;
        record.m_dTolerance = vertex->GetTolerance();
        record.m_Point = vertex->GetPoint();
        GKBD_PASS(attributes(vertex, record.m_pAttributeIndices));
        my_set_head(record, vertex);
        m_pVertices->Add(record);
    }

    // 4. Edges; wire edgeuses are the first edgeuse records.
    GkTA<GkEdgeuse*> registered(context);
    // The place in registered becomes the record number, and the mate is entered in the other map
    // under the same number, so one record covers both. Step 12 walks registered in this order;
    // enrolling without adding, or adding in another order, would shift the edgeuse references.
    auto enrol = [&](GkEdgeuse* use) {
        unsigned long const k = registered.GetSize();
        registered.Add(use);
        my_number(numbers, use, k);
        if (use->GetMate())
            my_number(mates, use->GetMate(), k);
    };
    GkTA<GkEdge*> edges(context);
    brep.GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        my_number(numbers, edges[i], i);
        // Wire edges lie in no loop, so their edgeuses would be missed by the loop pass in step 10
        // and are enrolled here. Edges used by faces get their edgeuses there instead.
        if (edges[i]->IsWire() && edges[i]->GetPrimaryEdgeuse())
            enrol(edges[i]->GetPrimaryEdgeuse());
    }

    // 5. Shells.
    GkTA<GkFaceuse*> allFaceuses(context), faceuses(context);
    for (unsigned long i = 0; i < allShells.GetSize(); ++i) {
        GkShell* shell = allShells[i];
        my_number(numbers, shell, i);
        GkShellData record;
        // The kind decides which fields are filled: 2 takes a vertex, 1 a wire edge, and 0 a run
        // of faceuses. The fields of the other kinds keep the values the record was made with.
        if (shell->IsVertexShell()) {
            record.m_ulKind = 2;
            record.m_ulVertex = my_get_map(numbers, missing, shell->GetVertex());
        } else if (shell->IsWireShell()) {
            record.m_ulKind = 1;
            record.m_ulWireEdge = my_get_map(numbers, missing, shell->GetWireEdge());
        } else {
            shell->GetFaceuses(faceuses);
            record.m_ulKind = 0;
            record.m_bFaceuseShell = 1;
            // As with a region's shells, the start is taken before the faceuses are appended, so
            // the run covers exactly this shell's faceuses. Their place in allFaceuses is their
            // number in step 7.
            record.m_ulFirstFaceuse = allFaceuses.GetSize();
            record.m_ulFaceuseCount = faceuses.GetSize();
            for (unsigned long k = 0; k < faceuses.GetSize(); ++k)
                allFaceuses.Add(faceuses[k]);
        }
        GKBD_PASS(attributes(shell, record.m_pAttributeIndices));
        my_set_head(record, shell);
        m_pShells->Add(record);
    }

    // 6 and 7. Faces, then faceuses.
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    // Faces get their numbers in a pass of their own, because a faceuse record needs its face's
    // number while the face records must wait for the surfaces.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        my_number(numbers, faces[i], i);
    for (unsigned long i = 0; i < allFaceuses.GetSize(); ++i) {
        GkFaceuse* faceuse = allFaceuses[i];
        my_number(numbers, faceuse, i);
        GkFaceuseData record;
        record.m_ulFace = my_get_map(numbers, missing, faceuse->GetFace());
        // Orientation is reduced to a flag: 1 stays 1, and another value, such as 2, becomes 0.
        record.m_bOrientation = faceuse->GetOrientation() == 1 ? 1 : 0;
        GKBD_PASS(attributes(faceuse, record.m_pAttributeIndices));
        my_set_head(record, faceuse);
        m_pFaceuses->Add(record);
    }

    // 8 and 9. Surfaces, then face records.
    brep.GetSurfaces(*m_pSurfaces);
    // A surface's number is its place in the image's own array, which GetSurfaces has just filled
    // with pointers the B-rep still owns.
    for (unsigned long i = 0; i < m_pSurfaces->GetSize(); ++i)
        my_number(numbers, (*m_pSurfaces)[i], i);
    GkTA<GkLoop*> allLoops(context), loops(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        face->GetLoops(loops);
        GkFaceData record;
        record.m_ulSurface = my_get_map(numbers, missing, face->GetSurfacePointer());
        record.m_dTolerance = face->GetTolerance();
        record.m_bNaturallyTrimmed = face->IsNaturallyTrimmed();
        record.m_UVDomain = face->GetUVDomain();
        // The loops of a face follow one another in allLoops, which also fixes the loop numbers
        // used in step 10. Two faces with one and three loops get the runs (0, 1) and (1, 3).
        record.m_ulFirstLoop = allLoops.GetSize();
        record.m_ulLoopCount = loops.GetSize();
        for (unsigned long k = 0; k < loops.GetSize(); ++k)
            allLoops.Add(loops[k]);
        GKBD_PASS(attributes(face, record.m_pAttributeIndices));
        my_set_head(record, face);
        m_pFaces->Add(record);
    }

    // 10. Loops, on the loopuse of the orientation-1 faceuse.
    GkTA<GkEdgeuse*> ring(context);
    for (unsigned long i = 0; i < allLoops.GetSize(); ++i) {
        GkLoop* loop = allLoops[i];
        my_number(numbers, loop, i);
        GkLoopuse* chosen = nullptr;
        GkLoopuse* other = nullptr;
        loop->GetLoopuses(chosen, other);
        // The record describes the loop as seen from the faceuse of orientation 1, so the pair is
        // exchanged when GetLoopuses gives the orientation-2 side first. If there is no other
        // loopuse, the exchange leaves chosen null and the test below refuses the B-rep.
        if (chosen && chosen->GetFaceuse() && chosen->GetFaceuse()->GetOrientation() == 2) {
            GkLoopuse* swap = chosen;
            chosen = other;
            other = swap;
        }
        if (!chosen)
            GKBD_FAIL(1006);
        GkLoopData record;
        if (chosen->IsVertexLoopuse()) {
            record.m_ulKind = 1;
            GkVertexuse* vertexuse = chosen->GetVertexuse();
            // A loopuse without a vertexuse passes null on, which my_get_map counts as missing, so
            // the pass continues and the image is refused at the end.
            record.m_ulVertex = my_get_map(numbers, missing, vertexuse ? vertexuse->GetVertex() : nullptr);
        } else {
            chosen->GetEdgeuses(ring);
            record.m_ulKind = 0;
            // The ring's edgeuses take consecutive numbers after those already enrolled. With two
            // wire edgeuses and a first loop of four, that loop starts at 2 and the next edge loop
            // at 6. The start must be read before the enrolling below moves it.
            record.m_ulFirstEdgeuse = registered.GetSize();
            record.m_ulEdgeuseCount = ring.GetSize();
            for (unsigned long k = 0; k < ring.GetSize(); ++k)
                enrol(ring[k]);
        }
        GKBD_PASS(attributes(loop, record.m_pAttributeIndices));
        GKBD_PASS(attributes(chosen, record.m_pUpperAttributes));
        // A loop with a single loopuse has no lower attributes, and the list is left as the record
        // was made.
        if (other)
            GKBD_PASS(attributes(other, record.m_pLowerAttributes));
        my_set_head(record, loop);
        m_pLoops->Add(record);
    }

    // 12. Edgeuse records, each standing for the use and its mate.
    for (unsigned long k = 0; k < registered.GetSize(); ++k) {
        // This needs a pass of its own: a next pointer can lead to an edgeuse enrolled later, as
        // from the first use of a ring to its second, so the numbering must be finished before a
        // reference is looked up.
        GkEdgeuse* use = registered[k];
        GkEdgeuse* mate = use->GetMate();
        GkEdgeuse* next = static_cast<GkEdgeuse*>(use->GetNext());
        GkEdgeuse* mateNext = mate ? static_cast<GkEdgeuse*>(mate->GetNext()) : nullptr;
        // The record holds a next reference for both halves, so a use without a mate, or either
        // half without a successor, cannot be described.
        if (!mate || !next || !mateNext)
            GKBD_FAIL(1006);
        GkEUData record;
        // The sign tells which half follows. If the next edgeuse is the one registered as 3, this
        // is 3; if it is the mate of 3, this is -4.
        record.m_lNext = my_get_edgeuse_index(numbers, mates, missing, next);
        record.m_lMateNext = my_get_edgeuse_index(numbers, mates, missing, mateNext);
        record.m_ulEdge = my_get_map(numbers, missing, use->GetEdge());
        record.m_bOrientation = use->GetOrientation() == 1 ? 1 : 0;
        // A shell edgeuse is one of a wire and refers to its shell. Other edgeuses refer to the
        // loop above their loopuse and may have a trimming curve.
        if (use->IsShellEdgeuse()) {
            record.m_ulKind = 2;
            record.m_ulShell = my_get_map(numbers, missing, use->GetShell());
        } else {
            record.m_ulKind = 0;
            GkLoopuse* loopuse = use->GetLoopuse();
            record.m_ulLoop = my_get_map(numbers, missing, loopuse ? loopuse->GetLoop() : nullptr);
            // A use without a trimming curve keeps this marker. Otherwise the curve is appended
            // and the value returned by Add is its number; unlike edge curves, trimming curves are
            // not looked up for sharing.
            record.m_ulUVCurve = GK_BREPDATA_NONE;
            if (GkCurve* trim = use->GetUVTrimCurve())
                record.m_ulUVCurve = m_pUVCurves->Add(trim);
        }
        GKBD_PASS(attributes(use, record.m_pAttributeIndices));
        my_set_head(record, use);
        GKBD_PASS(attributes(mate, record.m_pMateAttributes));
        record.m_ulMateFlags = mate->GetAllFlags();
        record.m_ulMateUserIndex1 = mate->GetUserIndex1();
        record.m_ulMateUserIndex2 = mate->GetUserIndex2();
        m_pEdgeuses->Add(record);
    }

    // 13. Edge records; a curve shared by several edges is stored once.
    m_p3DCurves->SetSize(0);
    // Edge records wait until now because m_lPrimaryEdgeuse needs edgeuse numbers, which were
    // complete only after the loop pass. The edges' own numbers date from step 4.
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkEdgeuse* primary = edge->GetPrimaryEdgeuse();
        GkEdgeData record;
        record.m_lPrimaryEdgeuse = my_get_edgeuse_index(numbers, mates, missing, primary);
        GkVertex* first = edge->GetVertex();
        GkVertex* second = edge->GetOtherVertex(first);
        // The start and end follow the direction of the edge, not that of the primary edgeuse.
        // GetVertex's result is taken as the start when the primary has orientation 1; otherwise
        // the two vertices change places.
        if (!primary || primary->GetOrientation() != 1) {
            GkVertex* swap = first;
            first = second;
            second = swap;
        }
        record.m_ulStartVertex = my_get_map(numbers, missing, first);
        record.m_ulEndVertex = my_get_map(numbers, missing, second);
        GkCurve* curve = edge->GetCurve();
        void* known = nullptr;
        // The first edge on a curve appends and numbers it, and later edges find that number. If
        // edges 0 and 5 lie on one curve stored at 0, both records hold 0. The stored value is one
        // higher, hence the subtraction.
        if (curve && numbers.Lookup(curve, known) && known) {
            record.m_ul3DCurve = (unsigned long)((uintptr_t)known - 1);
        } else {
            record.m_ul3DCurve = m_p3DCurves->Add(curve);
            my_number(numbers, curve, record.m_ul3DCurve);
        }
        record.m_dTolerance = edge->GetTolerance();
        record.m_Interval = edge->GetInterval();
        GKBD_PASS(attributes(edge, record.m_pAttributeIndices));
        my_set_head(record, edge);
        m_pEdges->Add(record);
    }

    // 14. Composites.
    GkTA<GkCFace*> cfaces(context);
    brep.GetCFaces(cfaces);
    my_fill_composites<GkCFace, GkFace>(cfaces, numbers, missing, *m_pCompositeFaces, context);
    GkTA<GkCEdge*> cedges(context);
    brep.GetCEdges(cedges);
    my_fill_composites<GkCEdge, GkEdge>(cedges, numbers, missing, *m_pCompositeEdges, context);
    // Numbering went on past references outside the B-rep's lists (a ring
    // leaving its loop, a face on a surface the B-rep does not list); a file
    // of this image would hold references that no reader takes.
    if (missing)
        GKBD_FAIL(1001);
    return 1000;
}

// ---- the sections ---------------------------------------------------------------------

namespace {

// A section head: an empty line and the section's name, the count with its
// words, then the comment lines. Binary: the count alone.
long my_section(GkDatabaseIO& stream, char const* name, unsigned long count, char const* words, int comments)
{
    // In text, the name "//Region Data" with count 3 gives an empty line, the name, then "3
    // Regions In Brep". The empty line and the name are the two lines my_read_count skips before
    // the number.
    if (stream.GetFileType() != GK_FILE_TEXT)
        return stream.WriteLong((long)count);
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        GKBD_FAIL(1006);
    *out << '\n' << name << '\n' << count << words << '\n';
    // The reader skips these lines by a fixed count, 3 for shells and 4 for edgeuses, for example.
    // A changed number here must be changed in my_read_image too, or the records are read from the
    // wrong line.
    for (int i = 0; i < comments; ++i)
        *out << "//\n";
    return 1000;
}

template <class Record>
long my_write_records(GkSArray<Record>& records, unsigned long version, GkDatabaseIO& stream)
{
    for (unsigned long i = 0; i < records.GetSize(); ++i) {
        // In text, a line opens with the record's index and the record continues it. A binary file
        // holds no index; the place in the sequence says it.
        if (stream.GetFileType() == GK_FILE_TEXT)
            *stream.GetOutStreamPtr() << i;
        GKBD_PASS(records[i].WriteToDB(version, stream));
    }
    return 1000;
}

// Writes out the flat list built by my_fill_composites, walking it with one running position: the
// composite count first, then a member count and the members for a composite.
long my_write_composites(GkTA<unsigned long> const& list, char const* name, char const* words, GkDatabaseIO& stream)
{
    unsigned long const n = list.GetSize() ? list.GetAt(0) : 0;
    GKBD_PASS(my_section(stream, name, n, words, 0));
    if (n == 0)
        return 1000;
    // This line is written only when there are composites. my_read_composites likewise returns on
    // a zero count before it skips a line, so the two must stay in step.
    GKBD_PASS(WriteText(stream, "//\n"));
    unsigned long at = 1;
    for (unsigned long c = 0; c < n; ++c) {
        // A list that ends too soon yields zeros here and in the member loop, so the write does
        // not read past its end and the counts still match the numbers written.
        unsigned long const m = at < list.GetSize() ? list.GetAt(at) : 0;
        ++at;
        if (stream.GetFileType() == GK_FILE_TEXT)
            *stream.GetOutStreamPtr() << c;
        GKBD_PASS(WriteULong(stream, m, 1));
        for (unsigned long k = 0; k < m; ++k, ++at)
            GKBD_PASS(WriteULong(stream, at < list.GetSize() ? list.GetAt(at) : 0, 1));
        GKBD_PASS(EndLine(stream));
    }
    return 1000;
}

// Smallest binary record sizes at a version: the fields every record of the
// kind carries, its heads and its attribute list counts.
unsigned long long my_record_bytes(unsigned long fields, unsigned long heads, unsigned long lists,
                                   unsigned long version)
{
    // For an edgeuse at version 32 this is 20 + 2 * 12 + 2 * 4 = 52 bytes; at 31 the heads drop
    // out and 28 remain; at 30 only the 20 are left. It is a lower bound: a record with filled
    // attribute lists takes more, so it serves to refuse a count but not to find the next record.
    return fields + (version >= 32 ? 12ull * heads : 0) + (version >= 31 ? 4ull * lists : 0);
}

// Text: skips lines, reads a count and the rest of its line, skips more lines.
long my_read_count(GkDatabaseIO& stream, unsigned long before, unsigned long& count, unsigned long after)
{
    // The order follows what my_section writes: the lines before the count, the count, the words
    // after it on the same line, and then the comment lines.
    GKBD_PASS(SkipLines(stream, before));
    GKBD_PASS(ReadULong(stream, count));
    GKBD_PASS(SkipLine(stream));
    return SkipLines(stream, after);
}

template <class Record>
long my_read_records(GkContext const& context, GkSArray<Record>& records, unsigned long count,
                     unsigned long long bytesEach, unsigned long version, GkTA<GkAttribute*>& table,
                     GkDatabaseIO& stream)
{
    // The test must come before SetSize, since count is taken from the file and a damaged value
    // could ask for a huge array.
    if (!CountFits(stream, count, bytesEach))
        GKBD_FAIL(1007);
    // The records exist from here on, even those not yet read. If reading stops halfway, the
    // image's destructor still visits them, so a new record's list pointers have to be null.
    records.SetSize(count);
    if (records.GetSize() != count)
        GKBD_FAIL(1007);
    for (unsigned long i = 0; i < count; ++i)
        GKBD_PASS(records[i].ReadFromDB(context, version, table, stream));
    return 1000;
}

// Rebuilds the same flat list as my_fill_composites, with the composite count in front. A zero
// count leaves the list empty, as there.
long my_read_composites(GkDatabaseIO& stream, GkTA<unsigned long>& list)
{
    unsigned long n = 0;
    GKBD_PASS(my_read_count(stream, 2, n, 0));
    if (n == 0)
        return 1000;
    // Every composite is at least its member count and two members.
    if (!CountFits(stream, n, 12))
        GKBD_FAIL(1007);
    GKBD_PASS(SkipLine(stream));
    list.Add(n);
    for (unsigned long c = 0; c < n; ++c) {
        unsigned long index = 0, m = 0;
        // A text line opens with the composite's index, which is read to get past it and then
        // dropped; the order of the lines decides.
        if (stream.GetFileType() == GK_FILE_TEXT)
            GKBD_PASS(ReadULong(stream, index));
        GKBD_PASS(ReadULong(stream, m));
        // The check on n covers just the smallest composites, so the member count is checked again
        // on its own, at four bytes a member, before members are added.
        if (!CountFits(stream, m, 4))
            GKBD_FAIL(1007);
        list.Add(m);
        for (unsigned long k = 0; k < m; ++k) {
            unsigned long member = 0;
            GKBD_PASS(ReadULong(stream, member));
            list.Add(member);
        }
        GKBD_PASS(SkipLine(stream));
    }
    return 1000;
}

// Reads the sections in the order WriteToDB writes them, straight into the image. It returns at
// the first failure and leaves the cleaning up to ReadFromDB, which deletes the image with what it
// has received.
long my_read_image(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table, GkBrepData& image,
                   GkDatabaseIO& stream)
{
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    // A text image opens with the line "//Brep Starts", which has no binary counterpart.
    GKBD_PASS(SkipLines(stream, text ? 1 : 0));
    // The version decides what stands at this place: three colour values below 31, an attribute
    // index list from 31 on. WriteToDB makes the same choice, and a different limit in one of them
    // would misplace what follows.
    if (version < 31) {
        double rgb[3];
        for (int i = 0; i < 3; ++i)
            GKBD_PASS(ReadDouble(stream, rgb[i]));
        image.m_Colour = GkVector3d(rgb[0], rgb[1], rgb[2]);
        GKBD_PASS(SkipLine(stream));
    } else {
        GKBD_PASS(ReadAttributeList(context, table, image.m_pAttributeIndices, stream));
    }
    GKBD_PASS(ReadDouble(stream, image.m_dTolerance));
    GKBD_PASS(SkipLine(stream));
    GKBD_PASS(ReadFlag(stream, image.m_bManifold));
    GKBD_PASS(SkipLine(stream));
    GKBD_PASS(ReadFlag(stream, image.m_bAllowComposites));
    GKBD_PASS(SkipLine(stream));
    unsigned long count = 0;
    // No lines are skipped after the region count, because the start region comes directly below
    // it. The column heading follows that value and is skipped separately.
    GKBD_PASS(my_read_count(stream, 2, count, 0));
    GKBD_PASS(ReadULong(stream, image.m_ulStartRegion));
    GKBD_PASS(SkipLine(stream));
    GKBD_PASS(SkipLines(stream, text ? 1 : 0));
    GKBD_PASS(my_read_records(context, *image.m_pRegions, count, my_record_bytes(12, 1, 1, version), version, table,
                            stream));
    // Set after the records have been read, so the count agrees with the array.
    image.m_ulRegionCount = count;

    GKBD_PASS(my_read_count(stream, 2, count, text ? 3 : 0));
    GKBD_PASS(my_read_records(context, *image.m_pShells, count, my_record_bytes(8, 1, 1, version), version, table,
                            stream));
    GKBD_PASS(my_read_composites(stream, *image.m_pCompositeFaces));
    GKBD_PASS(my_read_count(stream, 2, count, text ? 1 : 0));
    GKBD_PASS(my_read_records(context, *image.m_pFaceuses, count, my_record_bytes(8, 1, 1, version), version, table,
                            stream));
    GKBD_PASS(my_read_count(stream, 2, count, text ? 2 : 0));
    GKBD_PASS(my_read_records(context, *image.m_pFaces, count, my_record_bytes(56, 1, 1, version), version, table,
                            stream));
    GKBD_PASS(my_read_count(stream, 2, count, text ? 2 : 0));
    // Three lists are counted, because a loop record has its own, an upper and a lower one.
    GKBD_PASS(my_read_records(context, *image.m_pLoops, count, my_record_bytes(8, 1, 3, version), version, table,
                            stream));
    GKBD_PASS(my_read_composites(stream, *image.m_pCompositeEdges));
    GKBD_PASS(my_read_count(stream, 2, count, text ? 4 : 0));
    // Two heads and two lists are counted, because the record holds flags, user indices and
    // attributes for both the use and its mate.
    GKBD_PASS(my_read_records(context, *image.m_pEdgeuses, count, my_record_bytes(20, 2, 2, version), version, table,
                            stream));
    GKBD_PASS(my_read_count(stream, 2, count, text ? 1 : 0));
    GKBD_PASS(my_read_records(context, *image.m_pEdges, count, my_record_bytes(40, 1, 1, version), version, table,
                            stream));
    GKBD_PASS(my_read_count(stream, 2, count, text ? 1 : 0));
    GKBD_PASS(my_read_records(context, *image.m_pVertices, count, my_record_bytes(32, 1, 1, version), version, table,
                            stream));

    // Geometry: a record is at least its code and a body's sizes.
    GkTA<GkCurve*>* curveLists[2] = {image.m_pUVCurves, image.m_p3DCurves};
    // The three passes are UV curves, 3D curves and surfaces. curveLists has two entries, so the
    // third pass must keep to the surface branch.
    for (int l = 0; l < 3; ++l) {
        GKBD_PASS(my_read_count(stream, 2, count, 0));
        if (!CountFits(stream, count, 14))
            GKBD_FAIL(1007);
        for (unsigned long i = 0; i < count; ++i) {
            unsigned long index = 0;
            // In text a geometry record has a label line such as "0 - UV-Curve:" above its body.
            // The index and the rest of that line are read and dropped.
            if (text) {
                GKBD_PASS(ReadULong(stream, index));
                GKBD_PASS(SkipLine(stream));
            }
            if (l < 2) {
                GkCurve* curve = nullptr;
                GKBD_PASS(GkBrepData::ReadCurveFromDB(context, l == 0 ? 2 : 3, version, table, curve, stream));
                // Until Add succeeds the curve belongs to nobody. If growing the array throws, the
                // image's destructor would not find it, so it is deleted here; surfaces are
                // handled the same way below.
                try {
                    curveLists[l]->Add(curve);
                } catch (...) {
                    delete curve;
                    throw;
                }
            } else {
                GkSurface* surface = nullptr;
                GKBD_PASS(GkBrepData::ReadSurfaceFromDB(context, version, table, surface, stream));
                try {
                    image.m_pSurfaces->Add(surface);
                } catch (...) {
                    delete surface;
                    throw;
                }
            }
        }
    }
    return 1000;
}

} // namespace

// Writes the image in the fixed order that my_read_image expects. Section names, comment line
// counts and version limits here have their counterparts there, so a change to one side needs the
// same change on the other.
long GkBrepData::WriteToDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                           GkMapPtrToPtr& map, GkDatabaseIO& stream) const
{
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        GKBD_FAIL(1006);
    GKBD_PASS(WriteText(stream, "//Brep Starts\n"));
    if (version < 31) {
        GKBD_PASS(WriteDouble(stream, m_Colour.x, 0));
        GKBD_PASS(WriteDouble(stream, m_Colour.y, 1));
        GKBD_PASS(WriteDouble(stream, m_Colour.z, 1));
        if (text)
            *out << " - Color\n";
    } else {
        GKBD_PASS(GkAttributeData::WriteIndexedAttributesToDB(m_pAttributeIndices, stream));
    }
    GKBD_PASS(WriteDouble(stream, m_dTolerance, 0));
    if (text)
        *out << " - Brep Tolerance\n";
    GKBD_PASS(WriteFlag(stream, m_bManifold, 0));
    if (text)
        *out << " - Manifold\n";
    GKBD_PASS(WriteFlag(stream, m_bAllowComposites, 0));
    if (text)
        *out << " - Allow Composites\n";
    GKBD_PASS(my_section(stream, "//Region Data", m_pRegions->GetSize(), " Regions In Brep", 0));
    GKBD_PASS(WriteULong(stream, m_ulStartRegion, 0));
    // The line break ends the start region's line, and the heading after it is the single line the
    // reader skips before the region records.
    if (text)
        *out << " - Start Region\n//Index, Number Of Shells, First Shell, Is VOID Region\n";
    GKBD_PASS(my_write_records(*m_pRegions, version, stream));
    GKBD_PASS(my_section(stream, "//Shell Data", m_pShells->GetSize(), " Shells In Brep", 3));
    GKBD_PASS(my_write_records(*m_pShells, version, stream));
    GKBD_PASS(my_write_composites(*m_pCompositeFaces, "//Composite Face Data", " Composite Faces In Brep", stream));
    GKBD_PASS(my_section(stream, "//Faceuse Data", m_pFaceuses->GetSize(), " Faceuses In Brep", 1));
    GKBD_PASS(my_write_records(*m_pFaceuses, version, stream));
    GKBD_PASS(my_section(stream, "//Face Data", m_pFaces->GetSize(), " Faces In Brep", 2));
    GKBD_PASS(my_write_records(*m_pFaces, version, stream));
    GKBD_PASS(my_section(stream, "//Loop Data", m_pLoops->GetSize(), " Loops In Brep", 2));
    GKBD_PASS(my_write_records(*m_pLoops, version, stream));
    GKBD_PASS(my_write_composites(*m_pCompositeEdges, "//Composite Edge Data", " Composite Edges In Brep", stream));
    GKBD_PASS(my_section(stream, "//Edgeuse Data", m_pEdgeuses->GetSize(), " Edgeuses In Brep", 4));
    GKBD_PASS(my_write_records(*m_pEdgeuses, version, stream));
    GKBD_PASS(my_section(stream, "//Edge Data", m_pEdges->GetSize(), " Edges In Brep", 1));
    GKBD_PASS(my_write_records(*m_pEdges, version, stream));
    GKBD_PASS(my_section(stream, "//Vertex Data", m_pVertices->GetSize(), " Vertices In Brep", 1));
    GKBD_PASS(my_write_records(*m_pVertices, version, stream));

    GkTA<GkCurve*>* curveLists[2] = {m_pUVCurves, m_p3DCurves};
    char const* names[3] = {"//UV-Curve Data", "//3D-Curve Data", "//Surface Data"};
    char const* counts[3] = {" UV-Curves In Brep", " 3D-Curves In Brep", " Surfaces In Brep"};
    char const* labels[3] = {" - UV-Curve:", " - 3D-Curve:", " - Surface:"};
    for (int l = 0; l < 3; ++l) {
        // The third pass takes its count from the surfaces, since curveLists ends after two
        // entries.
        unsigned long const n = l < 2 ? curveLists[l]->GetSize() : m_pSurfaces->GetSize();
        GKBD_PASS(my_section(stream, names[l], n, counts[l], 0));
        for (unsigned long i = 0; i < n; ++i) {
            if (text)
                *out << i << labels[l] << '\n';
            if (l < 2)
                GKBD_PASS(WriteCurveToDB(context, (*curveLists[l])[i], version, table, map, stream));
            else
                GKBD_PASS(WriteSurfaceToDB(context, (*m_pSurfaces)[i], version, table, map, stream));
        }
    }
    return 1000;
}

long GkBrepData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkBrepData*& image, GkDatabaseIO& stream)
{
    // The caller's pointer is cleared first and set only after a complete read, so a failure or an
    // exception leaves it null. An image it pointed to before the call is not deleted.
    image = nullptr;
    if (!stream.GetInStreamPtr())
        GKBD_FAIL(1006);
    // The 1 is a starting value for the manifold flag, which reading replaces. The new image owns
    // its geometry, so deleting it after a failure also frees the curves and surfaces read so far.
    GkBrepData* made = new (context) GkBrepData(1);
    if (!made)
        GKBD_FAIL(1006);
    long status;
    // Reading can throw as well as return a status, for instance when an array cannot grow. Both
    // ways out delete the unfinished image, and an exception then travels on unchanged.
    try {
        status = my_read_image(context, version, table, *made, stream);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        // What was read so far, geometry included, belongs to the image.
        delete made;
        GKBD_FAIL(status);
    }
    image = made;
    return 1000;
}

// ---- the native B-rep file ------------------------------------------------------------

long GkBrepData::WriteToFile(char const* fileName, GkFileType type, int overwrite) const
{
    // The image's own context is used for the table, the map and the writing, so an image made
    // without one cannot be written this way.
    GkContext const* context = GetContext();
    if (!fileName || !context)
        GKBD_FAIL(1007);
    // Without overwrite the stream is opened for appending: an existing file keeps its content and
    // the image goes after it.
    std::ios::openmode mode = std::ios::out | (overwrite ? std::ios::trunc : std::ios::app);
    // Binary mode keeps the platform from translating line end bytes inside the numbers.
    if (type != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ofstream file(fileName, mode);
    if (!file.good())
        GKBD_FAIL(1007);
    GkDatabaseIO::PrepareTextStream(file);
    GkDatabaseIO stream(type, static_cast<std::ostream*>(&file));
    long status = stream.BeginWriting();
    // The steps depend on one another through status: the image is written only after BeginWriting
    // succeeds, and EndWriting runs only after a complete image.
    if (status == 1000) {
        GkTA<GkAttribute*> table(*context);
        GkMapPtrToPtr map(100, context);
        // At version 30 the head holds the colour instead of attribute indices, as both limits, 31
        // and 32, lie above it. ReadFromFile passes the same number, and the two must change
        // together.
        status = WriteToDB(*context, 30, table, map, stream);
    }
    if (status == 1000)
        status = stream.EndWriting();
    if (status == 1000) {
        // Output may still sit in the buffer, so a full disk can go unnoticed until the flush.
        // Testing the stream afterwards turns such a failure into 1007.
        file.flush();
        if (!file.good())
            status = 1007;
    }
    file.close();
    if (status != 1000)
        GKBD_FAIL(status);
    return 1000;
}

long GkBrepData::ReadFromFile(GkContext const& context, char const* fileName, GkBrepData*& image, GkFileType type)
{
    // Cleared before the first test, so the early returns also leave the caller with null, and the
    // delete further down has a defined pointer to work on.
    image = nullptr;
    if (!fileName)
        GKBD_FAIL(1007);
    std::ios::openmode mode = std::ios::in;
    if (type != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ifstream file(fileName, mode);
    if (!file.good())
        GKBD_FAIL(1007);
    // With the classic locale a number such as 0.5 is read with a decimal point, whatever the
    // program's global locale is.
    file.imbue(std::locale::classic());
    GkDatabaseIO stream(type, static_cast<std::istream*>(&file));
    GkTA<GkAttribute*> table(context);
    long status = stream.BeginReading();
    if (status == 1000)
        status = ReadFromDB(context, 30, table, image, stream);
    if (status == 1000)
        status = stream.EndReading();
    if (status != 1000) {
        // ReadFromDB leaves null when it fails, and the delete then does nothing. It matters when
        // the image was read in full but EndReading failed: the finished image is freed rather
        // than handed out.
        delete image;
        image = nullptr;
        GKBD_FAIL(status);
    }
    return 1000;
}
