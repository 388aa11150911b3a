// Read-only services over a whole B-rep: element numbering, the text summary
// and tag dump, ordinal tags, count checks, two structural predicates, the
// graphics-structure hooks and the display settings of the topology layer.

#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <cmath>
#include <cstdio>

namespace {

// Reports of the B-rep family name the family, not this source file.
long my_report(long status, int line)
{
    // The status passes through unchanged, so a caller can report and return it in one statement.
    gkos_ErrorMessage(status, "GkBrep", line, (unsigned short const*)0);
    return status;
}

// These settings are file-level statics, so one set of values serves every B-rep, and nothing here
// locks them.
int s_bHiddenCurve = 0;
unsigned long s_lHCRMode = 0;
GkAxis2Placement* my_hcr_view()
{
    // A function-local static is built on first use, so its construction does not depend on the
    // start-up order of other source files. The setter and the getter both work on this one
    // object.
    static GkAxis2Placement view; // origin, X axis, Y axis
    return &view;
}
int s_bPerspective = 0;
double s_dAngleTolDeg = 15.0;
// Zero is passed on as it stands: Draw replaces only a value below -1e-12.
double s_dChordHeightTol = 0.0;
double s_dMax3DEdge = 0.0;
double s_dMaxAspectRatio = 0.0;
int s_bViewBasedTess = 0;
int const s_bShadedDisplay = 1;
int const s_bFlatShading = 0;
int const s_bHiddenPolygon = 0;
int s_bKnotBasedXHatch = 0;
long s_lNumberTriangles = 0;

unsigned long const GK_TAG_ATTRIBUTE_ID = 106;

void my_write(char const* format, long a, long b = 0, long c = 0)
{
    // At most 255 characters are written and longer text is cut. Formats may hold only %ld,
    // because the arguments are passed as long; callers therefore cast their unsigned counts. A
    // format with fewer than three fields is fine, as snprintf ignores surplus arguments.
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    gkos_WriteBuffer(text);
}

// Numbers one element (or clears its slot) and advances the count.
void my_number(GkTopology* element, int clear, unsigned long& count)
{
    // Leaving before the count moves keeps the numbers free of gaps when a neighbour is absent.
    if (!element)
        return;
    // The count advances in clearing mode too, so both modes give the same total. Numbering starts
    // at 0, so the first element's mark equals a cleared one.
    element->SetMark2Word(clear ? 0 : count);
    ++count;
}

void my_count_edge_kinds(GkTA<GkEdge*> const& edges, unsigned long& wire, unsigned long& lamina,
                         unsigned long& manifold)
{
    wire = lamina = manifold = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        // The first matching kind wins, and an edge that answers to none of the three is left out.
        // The three counts can therefore add up to less than the number of edges.
        if (edges[i]->IsWire())
            ++wire;
        else if (edges[i]->IsLamina())
            ++lamina;
        else if (edges[i]->IsManifold())
            ++manifold;
    }
}

// The tag attribute of an element, when it carries one with its two leading longs.
GkAttribute* my_tag_of(GkAObject const* object)
{
    GkAttribute* tag = object ? object->FindAttribute(GK_TAG_ATTRIBUTE_ID) : nullptr;
    // DumpTags reads values[0] and values[1] with no check of its own, so this test is what keeps
    // those reads in range.
    if (tag && (tag->GetNumLongElements() < 2 || !tag->GetLongElementsAddress()))
        return nullptr;
    return tag;
}

void my_attach_tag(GkContext const& context, GkAObject* object, long tagId, unsigned long ordinal)
{
    // The attribute is allocated through the context. There is no test for an existing tag here;
    // callers look with FindAttribute first.
    GkAttribute* tag = new (context) GkTagAttribute(GK_TAG_ATTRIBUTE_ID, tagId, (long)ordinal, 0, 0, 0, 0, 0, 0,
                                                    (GkAttributeBehaviorType)0);
    object->AddAttribute(tag);
}

} // namespace

// ---- display settings of the topology layer ------------------------------------

void gktopo_SetHiddenCurve(int hiddenCurve, unsigned long mode, GkAxis2Placement const& view, int perspective)
{
    s_bHiddenCurve = hiddenCurve;
    s_lHCRMode = mode;
    *my_hcr_view() = view;
    s_bPerspective = perspective;
}

void gktopo_GetHiddenCurve(int& hiddenCurve, unsigned long& mode, GkAxis2Placement& view, int& perspective)
{
    hiddenCurve = s_bHiddenCurve;
    mode = s_lHCRMode;
    view = *my_hcr_view();
    perspective = s_bPerspective;
}

void gktopo_SetTessTolerances(double angleDegrees, double chordHeight, double max3DEdge, double maxAspectRatio)
{
    s_dAngleTolDeg = angleDegrees;
    s_dChordHeightTol = chordHeight;
    s_dMax3DEdge = max3DEdge;
    // The sign serves only as a switch: -2.5 is stored as 2.5 and also turns on view-based
    // tessellation.
    s_dMaxAspectRatio = std::fabs(maxAspectRatio);
    // A negative ratio is how callers ask for view-based tessellation; nothing switches it off again.
    if (maxAspectRatio < 0.0)
        s_bViewBasedTess = 1;
}

// The arguments are ignored, so gktopo_GetShadedMode reports 1, 0, 0 whatever is passed here.
void gktopo_SetShadedMode(int, int, int) {}

void gktopo_GetShadedMode(int& shadedDisplay, int& flatShading, int& hiddenPolygon)
{
    shadedDisplay = s_bShadedDisplay;
    flatShading = s_bFlatShading;
    hiddenPolygon = s_bHiddenPolygon;
}

void gktopo_SetKnotBasedXHatch(int on)
{
    s_bKnotBasedXHatch = on;
}

void my_count_polygon()
{
    ++s_lNumberTriangles;
}

// ---- numbering, dumps and tags ---------------------------------------------------

namespace {

// Every element NumberBrep numbers, in the order it numbers them (nulls
// included: the numbering passes them by).
template <class Visit> void my_walk_numbered(GkBrep const& brep, Visit&& visit)
{
    // The visiting order fixes the marks, so moving a visit changes the numbers. With one region,
    // one shell and one face that has two faceuses and one loop with two loopuses, the region gets
    // 0, the shell 1, the face 2, its faceuses 3 and 4, the loop 5 and its loopuses 6 and 7. Edges
    // with their edgeuses follow, then vertices with their vertexuses.
    GkContext const& context = *brep.GetContext();
    GkTA<GkRegion*> regions(context);
    brep.GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        visit(regions[i]);
    // One scratch array for each kind of child: an array for each face, edge
    // or vertex was an allocation and a release, twice on every copy.
    GkTA<GkShell*> shells(context);
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        // Reusing the array relies on GetShells replacing its earlier contents. If it appended,
        // the shells of earlier regions would be visited and numbered again. The same holds for
        // the loops, edgeuses and vertexuses below.
        regions[i]->GetShells(shells);
        for (unsigned long k = 0; k < shells.GetSize(); ++k)
            visit(shells[k]);
    }
    GkTA<GkFace*> faces(context);
    brep.GetFaces(faces);
    GkTA<GkLoop*> loops(context);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        visit(face);
        // Both start as null, so a side that GetFaceuses leaves unset reaches the visitor as null
        // and takes no number.
        GkFaceuse* upward = nullptr;
        GkFaceuse* other = nullptr;
        face->GetFaceuses(upward, other);
        visit(upward);
        visit(other);
        face->GetLoops(loops);
        for (unsigned long k = 0; k < loops.GetSize(); ++k) {
            GkLoop* loop = loops[k];
            visit(loop);
            GkLoopuse* own = loop->GetLoopuse();
            visit(own);
            // The visitor accepts null, but GetOtherLoopuse must not be called through a null
            // loopuse.
            if (own)
                visit(own->GetOtherLoopuse());
        }
    }
    GkTA<GkEdge*> edges(context);
    brep.GetEdges(edges);
    GkTA<GkEdgeuse*> edgeuses(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        visit(edges[i]);
        edges[i]->GetEdgeuses(edgeuses);
        for (unsigned long k = 0; k < edgeuses.GetSize(); ++k)
            visit(edgeuses[k]);
    }
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    GkTA<GkVertexuse*> vertexuses(context);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        visit(vertices[i]);
        vertices[i]->GetVertexuses(vertexuses);
        for (unsigned long k = 0; k < vertexuses.GetSize(); ++k)
            visit(vertexuses[k]);
    }
}

} // namespace

long GkBrep::NumberBrep(int clear, unsigned long& count)
{
    // The count is purely an output: any value passed in is discarded, and on return it is the
    // number of non-null elements visited.
    count = 0;
    my_walk_numbered(*this, [&](GkTopology* element) { my_number(element, clear, count); });
    return 1000;
}

// Uses the same walk as NumberBrep, so the marks agree with it. Elements are appended without
// emptying the vector; when it starts empty, numbered[m] is the element whose mark is m.
long gkbrep_NumberKeeping(GkBrep& brep, unsigned long& count, std::vector<GkTopology*>& numbered)
{
    count = 0;
    my_walk_numbered(brep, [&](GkTopology* element) {
        // my_number skips a null silently, so it must be filtered here as well. Pushing it would
        // shift the later entries away from their marks.
        if (!element)
            return;
        my_number(element, 0, count);
        numbered.push_back(element);
    });
    return 1000;
}

void GkBrep::Dump() const
{
    GkContext const& context = *GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    GetFaces(faces);
    GetEdges(edges);
    GetVertices(vertices);
    unsigned long wire = 0, lamina = 0, manifold = 0;
    my_count_edge_kinds(edges, wire, lamina, manifold);
    my_write("\n\nBrep Summary:  # Faces = %ld, # Edges = %ld, # Vertices = %ld\n", (long)faces.GetSize(),
             (long)edges.GetSize(), (long)vertices.GetSize());
    my_write("     Wire Edges = %ld,  Lamina Edges = %ld,  Manifold Edges = %ld\n", (long)wire, (long)lamina,
             (long)manifold);
    GkTA<GkRegion*> regions(context);
    GetRegions(regions);
    unsigned long shellCount = 0;
    for (unsigned long i = 0; i < regions.GetSize(); ++i) {
        GkTA<GkShell*> shells(context);
        regions[i]->GetShells(shells);
        // The shell index restarts in each region, so two regions of one shell each both print
        // Shell[0]. Only shellCount runs across regions.
        for (unsigned long k = 0; k < shells.GetSize(); ++k)
            my_write("   Shell[%ld] contains - %ld elements\n", (long)k, (long)shells[k]->GetSize());
        shellCount += shells.GetSize();
    }
    my_write("    # Regions = %ld,  # Shells = %ld\n", (long)regions.GetSize(), (long)shellCount);
}

void GkBrep::DumpTags(unsigned long withGeometry) const
{
    GkContext const& context = *GetContext();
    gkos_WriteBuffer("\n\nBrep Tag Dump***************************************************\n");
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkAttribute* tag = my_tag_of(edges[i]);
        if (!tag)
            continue;
        long const* values = tag->GetLongElementsAddress();
        // The printed index is the position in the GetEdges list. Edges without a usable tag are
        // passed over, so the indices can have gaps.
        my_write("Edge (%ld) Tag ID = %ld,  Prim Ord = %ld\n", (long)i, values[0], values[1]);
        if (withGeometry && edges[i]->GetCurve())
            edges[i]->GetCurve()->Dump();
    }
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkAttribute* tag = my_tag_of(faces[i]);
        if (!tag)
            continue;
        long const* values = tag->GetLongElementsAddress();
        my_write("Face (%ld) Tag ID = %ld,  Prim Ord = %ld\n", (long)i, values[0], values[1]);
        if (withGeometry && faces[i]->GetSurface())
            faces[i]->GetSurface()->Dump();
    }
}

// Adds tags only where none exists and leaves existing ones alone. The ordinal is the element's
// position in the list of its own kind, not a running count of new tags: if face 0 is already
// tagged, face 1 still gets ordinal 1.
long GkBrep::TagBrepOrdinally(long tagId)
{
    GkContext const& context = *GetContext();
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (!faces[i]->FindAttribute(GK_TAG_ATTRIBUTE_ID))
            my_attach_tag(context, faces[i], tagId, i);
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        if (edge->FindAttribute(GK_TAG_ATTRIBUTE_ID))
            continue;
        // A tag on the edge's curve takes precedence over an ordinal. The edge is given a copy
        // made by MakeCopy instead of the curve's own attribute.
        GkAttribute* curveTag = edge->GetCurve() ? edge->GetCurve()->FindAttribute(GK_TAG_ATTRIBUTE_ID) : nullptr;
        if (curveTag) {
            GkAttribute* copy = curveTag->MakeCopy(context);
            if (copy)
                edge->AddAttribute(copy);
        }
        // The second lookup sees whether the curve's tag has just been attached. A manifold edge
        // with no tag from its curve stays untagged; other edges fall back to their ordinal.
        if (!edge->FindAttribute(GK_TAG_ATTRIBUTE_ID) && !edge->IsManifold())
            my_attach_tag(context, edge, tagId, i);
    }
    GkTA<GkVertex*> vertices(context);
    GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkTA<GkEdge*> vertexEdges(context);
        vertices[i]->GetEdges(vertexEdges);
        // Only a vertex with no edges gets a tag.
        if (vertexEdges.GetSize() == 0 && !vertices[i]->FindAttribute(GK_TAG_ATTRIBUTE_ID))
            my_attach_tag(context, vertices[i], tagId, i);
    }
    return 1000;
}

// ---- counts and predicates ---------------------------------------------------------

long GkBrep::ValidateCounts(unsigned long faces, unsigned long edges, unsigned long vertices, unsigned long wireEdges,
                            unsigned long laminaEdges, unsigned long manifoldEdges, unsigned long regions,
                            unsigned long shells) const
{
    GkContext const& context = *GetContext();
    GkTA<GkFace*> faceList(context);
    GkTA<GkEdge*> edgeList(context);
    GkTA<GkVertex*> vertexList(context);
    GkTA<GkRegion*> regionList(context);
    GkTA<GkShell*> shellList(context);
    GetFaces(faceList);
    GetEdges(edgeList);
    GetVertices(vertexList);
    GetRegions(regionList);
    GetShells(shellList);
    unsigned long wire = 0, lamina = 0, manifold = 0;
    my_count_edge_kinds(edgeList, wire, lamina, manifold);
    // The entries must stand in the same order as in expected, since the loop compares them by
    // position.
    unsigned long const actual[8] = {faceList.GetSize(), edgeList.GetSize(), vertexList.GetSize(), wire,
                                     lamina,             manifold,           regionList.GetSize(), shellList.GetSize()};
    unsigned long const expected[8] = {faces, edges, vertices, wireEdges, laminaEdges, manifoldEdges, regions, shells};
    // The first difference ends the check, and the report is the same whichever count is wrong.
    for (int i = 0; i < 8; ++i)
        if (actual[i] != expected[i])
            return my_report(1001, __LINE__);
    return 1000;
}

int GkBrep::HasEmptyShells() const
{
    GkTA<GkShell*> shells(*GetContext());
    GetShells(shells);
    // A shell is empty when its element list is null. A B-rep with no shells at all gives 0.
    for (unsigned long i = 0; i < shells.GetSize(); ++i)
        if (!shells[i]->GetList())
            return 1;
    return 0;
}

int GkBrep::IsManifoldSolid() const
{
    GkContext const& context = *GetContext();
    GkTA<GkRegion*> regions(context);
    GetRegions(regions);
    // A solid separates an inside from an outside, so a single region is not enough.
    if (regions.GetSize() <= 1)
        return 0;
    GkTA<GkVertex*> shellVertices(context);
    const_cast<GkBrep*>(this)->GetShellVertices(shellVertices);
    if (shellVertices.GetSize() != 0)
        return 0;
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    // One wire, lamina or otherwise non-manifold edge is enough to refuse. With no edges the loop
    // has nothing to reject and the answer is 1.
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (!edges[i]->IsManifold())
            return 0;
    return 1;
}

// ---- graphics hooks ----------------------------------------------------------------

// The id argument receives nothing: the id obtained lives in the object base.
long GkBrep::BuildGraphicsStructure(GkDisplayParameters const& parameters, unsigned long&)
{
    unsigned long cached = GK_SAG_NONE;
    long status = RetrieveGraphicsStructure(parameters, cached);
    if (status != 1000)
        return my_report(status, __LINE__);
    // A stored structure ends the work here, with no new output or save.
    if (cached != GK_SAG_NONE)
        return 1000;
    unsigned long id = cached;
    status = OutputGraphics((unsigned long)parameters.m_eGraphicsMode, parameters.m_iOption,
                            parameters.m_dChordHeightTol, parameters.m_dAngleTolDeg, parameters.m_ulUHatchCount,
                            parameters.m_ulVHatchCount, parameters.m_dFurther1, parameters.m_dFurther2, id);
    if (status != 1000)
        return my_report(status, __LINE__);
    status = SaveGraphicsStructure(parameters, id);
    if (status != 1000)
        return my_report(status, __LINE__);
    return 1000;
}

// Reports success without drawing anything or changing the id.
long GkBrep::OutputGraphics(unsigned long, int, double, double, unsigned long, unsigned long, double, double,
                            unsigned long&) const
{
    return 1000;
}

void GkBrep::Draw() const
{
    // Draw is const, but resetting and building the structure are not. The reset comes first
    // because BuildGraphicsStructure returns early when it finds a stored structure.
    GkBrep* self = const_cast<GkBrep*>(this);
    self->ResetGraphicsStructure();
    unsigned long mode = gktopo_GetDrawingMode();
    // Mode 4 becomes kind 7 and other modes move up by one, so mode 3 becomes kind 4.
    long kind = mode == 4 ? 7 : (long)mode + 1;
    GkExtent3d box;
    if (CalculateBoundingBox(box, 0) != 1000)
        my_report(1001, __LINE__);
    double chord = s_dChordHeightTol;
    // A negative tolerance asks for one relative to the model: a box size vector of length 13
    // gives a chord of 0.13. The small margin lets zero and rounding noise through unchanged.
    if (chord < -1e-12)
        chord = box.GetSize().Length() / 100.0;
    // Kind 4, which comes from mode 3, takes this fixed chord in place of both the setting and the
    // box-based value.
    if (kind == 4)
        chord = 20.0;
    GkDisplayParameters parameters((GkGraphicsModeType)kind, 0, chord, s_dAngleTolDeg);
    unsigned long u = 4, v = 4;
    gktopo_GetUVHatchCount(u, v);
    parameters.m_ulUHatchCount = (uint32_t)u;
    parameters.m_ulVHatchCount = (uint32_t)v;
    parameters.m_dFurther1 = 0.0;
    parameters.m_dFurther2 = 0.0;
    unsigned long id = GK_SAG_NONE;
    long status = self->BuildGraphicsStructure(parameters, id);
    if (status != 1000)
        my_report(status, __LINE__);
}

void GkBrep::DrawDebug() const
{
    GkContext const& context = *GetContext();
    GkTA<GkFace*> faces(context);
    GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* face = faces[i];
        GkSurface* surface = face->GetSurface();
        if (surface) {
            GkExtent2d domain = face->GetUVDomain();
            // The middle of the parameter rectangle: a domain from (0, 0) to (2, 4) gives (1, 2).
            GkVector2d centre = 0.5 * (domain.GetMin() + domain.GetMax());
            GkVector3d p, q, normal;
            if (surface->EvaluatePoint(centre, p) == 1000 && surface->EvaluatePoint(domain.GetMin(), q) == 1000) {
                p.Draw(nullptr);
                if (surface->EvaluateNormal(centre, 1, 1, normal) == 1000 && normal.Unitize() == 1000) {
                    // The unit normal is stretched to half the distance between the centre point
                    // and the corner point, so its size follows the face. Points 6 apart give a
                    // length of 3.
                    GkVector3d scaled = normal * (0.5 * (q - p).Length());
                    scaled.Draw(&p);
                }
            }
        }
        GkFaceuse* upward = face->GetUpwardFaceuse();
        if (!upward)
            continue;
        GkTA<GkLoopuse*> loopuses(context);
        upward->GetLoopuses(loopuses);
        for (unsigned long k = 0; k < loopuses.GetSize(); ++k) {
            // A vertex loopuse is given a null start, so the walk below is skipped for it.
            GkEdgeuse* first = loopuses[k]->IsVertexLoopuse() ? nullptr : loopuses[k]->GetFirstEdgeuse();
            GkEdgeuse* use = first;
            unsigned long guard = 0;
            while (use) {
                use->Draw();
                use = use->GetCCWEdgeuse();
                // The ring normally ends on returning to its first edgeuse. The guard bounds the
                // walk if the links never lead back there, and a null link stops it too.
                if (use == first || ++guard > 10000000ul)
                    break;
            }
        }
    }
}
