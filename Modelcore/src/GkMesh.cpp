// Render meshes, their container and face attribute, the mesh output
// callback, meshing a B-rep into render meshes and the render mesh file.

#include "GkMesh.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurveClass.h"
#include "GkCurve.h"
#include "GkDatabaseIO.h"
#include "GkEdge.h"
#include "GkEllipse.h"
#include "GkFace.h"
#include "GkMemPool.h"
#include "GkObjDelete.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkTess.h"
#include "GkTessInternal.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cmath>
#include <fstream>
#include <ios>
#include <memory>
#include <vector>

// Turns B-reps into render meshes and stores them in a binary file. For triangles, GkMeshContainer
// copies the B-rep into a working context, tessellates the copy face by face and lets
// GkPolygonToMESHOutput append the polygons to one GkMesh per face, while texture settings live in
// a GkMeshAttr on the original face. For wireframes, it draws edges and clipped iso lines into a
// single line strip mesh. The write and read functions at the end must keep to the same field
// order, and reading goes through my_Reader, which limits counts by the bytes left.
#define GK_MESH_REPORT(code) gkos_ErrorMessage((long)(code), "GkMesh", __LINE__, (unsigned short const*)0)

namespace {

// Used for every loop over textureBuffers, for the range tests and for the file layout, where each
// channel has its own count. Changing it changes the file.
const unsigned long kChannels = 100;
const unsigned long kVersion = 100;
// Faces per call of Phase1SetupBrep. With 2500 faces the batches hold 1024, 1024 and 452.
const unsigned long kBatch = 1024;
const unsigned long kSmoothingCap = 20;
// Marks faces, and in the wireframe also edges, to be passed over. TessellateIntoTriangles sets it
// on unchanged faces for the length of one call; a mark set beforehand is respected and left in
// place.
const unsigned long kSkipFlag = 0x4000;

// Gives up one user's hold on a channel; the last user deletes it. The pointer is cleared in any
// case, and null is accepted, so unused channels need no test by the caller.
void my_release(GkMeshChannel*& channel)
{
    if (channel && --channel->m_lRefs <= 0)
        delete channel;
    channel = nullptr;
}

} // namespace

// ---- GkMesh ----------------------------------------------------------------------

GkMesh::GkMesh(unsigned long format, GKPRIMITIVETYPE type)
    : primitiveType(type), vertexFormat(format), reservedLong1(0), reservedLong2(0), reservedLong3(0),
      reservedFlag1(1), reservedFlag2(1), vertIndexBuffer(0, nullptr, 0), vertexBuffer(0, nullptr, 0),
      secondIndexBuffer(0, nullptr, 0), normalBuffer(0, nullptr, 0)
{
    // The channel pointers are raw, and both SetTextureBufferSize and the destructor decide by
    // testing them for null, so they must be cleared before anything else happens.
    for (unsigned long c = 0; c < kChannels; ++c)
        textureBuffers[c] = nullptr;
}

GkMesh::~GkMesh()
{
    for (unsigned long c = 0; c < kChannels; ++c)
        my_release(textureBuffers[c]);
}

// Copies the four index and vertex arrays but shares the texture channels. A later SetTexture or
// CleanMesh through one mesh therefore reaches the texture coordinates of the other too.
GkMesh& GkMesh::operator=(const GkMesh& other)
{
    if (&other == this)
        return *this;
    GkObject::operator=(other);
    primitiveType = other.primitiveType;
    vertexFormat = other.vertexFormat;
    reservedLong1 = other.reservedLong1;
    reservedLong2 = other.reservedLong2;
    reservedLong3 = other.reservedLong3;
    reservedFlag1 = other.reservedFlag1;
    reservedFlag2 = other.reservedFlag2;
    vertIndexBuffer = other.vertIndexBuffer;
    vertexBuffer = other.vertexBuffer;
    secondIndexBuffer = other.secondIndexBuffer;
    normalBuffer = other.normalBuffer;
    // Channels are shared, counted by their users.
    for (unsigned long c = 0; c < kChannels; ++c) {
        // The new hold is taken before the old one is released. If both meshes already share a
        // channel with count 2, it goes to 3 and back to 2.
        GkMeshChannel* shared = other.textureBuffers[c];
        if (shared)
            ++shared->m_lRefs;
        my_release(textureBuffers[c]);
        textureBuffers[c] = shared;
    }
    return *this;
}

// Creates the channel on first use, so a mesh pays only for the channels it fills. Valid channels
// are 0 to 99; others are reported and ignored.
void GkMesh::SetTextureBufferSize(unsigned long channel, unsigned long n)
{
    if (channel >= kChannels) {
        GK_MESH_REPORT(1001);
        return;
    }
    if (!textureBuffers[channel])
        textureBuffers[channel] = new GkMeshChannel();
    textureBuffers[channel]->SetSize(n);
}

// Does not create the channel: SetTextureBufferSize must have been called for it first, with a
// size greater than i.
void GkMesh::SetTexture(unsigned long channel, unsigned long i, const GkVector3f& t)
{
    if (channel >= kChannels || !textureBuffers[channel]) {
        GK_MESH_REPORT(1001);
        return;
    }
    (*textureBuffers[channel])[i] = t;
}

// Empties the arrays but keeps the channel objects, the vertex format and the primitive type, so
// the mesh can be filled again at once.
void GkMesh::CleanMesh()
{
    vertexBuffer.SetSize(0);
    vertIndexBuffer.SetSize(0);
    normalBuffer.SetSize(0);
    secondIndexBuffer.SetSize(0);
    for (unsigned long c = 0; c < kChannels; ++c)
        if (textureBuffers[c])
            textureBuffers[c]->SetSize(0);
}

// ---- the container -------------------------------------------------------------

GkMeshContainer::GkMeshContainer()
    : meshes(0, nullptr, 0), meshKind(0), materials(0, nullptr, 0), parameterization(0), FaceAngleTol(30.0),
      EdgeAngleTol(0.0), FaceChordHeightTol(0.0), EdgeChordHeightTol(0.0), MaxEdgeLength(0.0),
      smoothingIterations(0), reservedFlag(0), changedFacesOnly(0), doubleSided(0), uIsoLineCount(0),
      vIsoLineCount(0), knotIsoLines(0), wireAngleTol(5.0), wireChordHeightTol(0.0)
{
}

// The container owns its meshes; a mesh taken out for use elsewhere must also leave the list.
GkMeshContainer::~GkMeshContainer()
{
    for (unsigned long i = 0; i < meshes.GetSize(); ++i)
        delete meshes[i];
}

void* GkMeshContainer::operator new(size_t size, const GkContext& context)
{
    return GkSAGObject::operator new(size, context);
}

void GkMeshContainer::operator delete(void* block)
{
    GkSAGObject::operator delete(block);
}

// The partner of the placement new above: C++ calls it when the constructor throws after the
// memory has been obtained.
void GkMeshContainer::operator delete(void* block, const GkContext&)
{
    GkSAGObject::operator delete(block);
}

// ---- the face attribute ----------------------------------------------------------

GkMeshAttr::GkMeshAttr()
    : GkAttribute(311, (GkAttributeBehaviorType)0), projectors(0, nullptr, 0),
      mesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST), spare(0), edited(0)
{
    // Elements 0 to 2 keep this zero in a copied attribute too, because CopyData starts at element
    // 3.
    for (long& v : m_aLongs)
        v = 0;
    m_aDoubles[0] = 0.0;
    m_aDoubles[1] = m_aDoubles[2] = 1.0;
    m_aDoubles[3] = m_aDoubles[4] = 0.0;
}

GkMeshAttr::GkMeshAttr(const GkMeshAttr& other)
    : GkAttribute(311, (GkAttributeBehaviorType)0), projectors(0, nullptr, 0),
      mesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST), spare(0), edited(0)
{
    // The base is built afresh here instead of being copied, and the arrays are cleared before
    // CopyData fills in the part that is carried over. The mesh starts empty.
    for (long& v : m_aLongs)
        v = 0;
    for (double& v : m_aDoubles)
        v = 0.0;
    CopyData(other);
}

GkMeshAttr::~GkMeshAttr() {}

// Carries over the settings, the edited mark and the projectors, but not the mesh. A copy thus has
// no vertices, and a run with changedFacesOnly meshes its face again whatever the edited mark
// says.
long GkMeshAttr::CopyData(const GkMeshAttr& other)
{
    for (int i = 3; i < 8; ++i)
        m_aLongs[i] = other.m_aLongs[i];
    for (int i = 0; i < 5; ++i)
        m_aDoubles[i] = other.m_aDoubles[i];
    edited = other.edited;
    projectors.SetSize(0);
    for (unsigned long i = 0; i < other.projectors.GetSize(); ++i)
        projectors.Add(other.projectors[i]);
    return 1000;
}

GkAttribute* GkMeshAttr::MakeCopy(GkContext const& context) const
{
    return new (context) GkMeshAttr(*this);
}

// Behaviours 0 and 2 give the target its own copy, unless it already has an attribute with this
// id, which is then kept. Behaviours 1 and 3 attach this same object to the target. A target
// without a context gets no copy, as there is nowhere to allocate it.
void GkMeshAttr::Copy(GkAObject const*, GkAObject* to)
{
    if (!to) {
        gkos_ErrorMessage(1005L, "GkMesh", __LINE__, "GK_ASSERT");
        return;
    }
    const long behaviour = (long)GetBehavior();
    if (behaviour == 0 || behaviour == 2) {
        if (!to->FindAttribute(GetAttributeID())) {
            const GkContext* context = to->GetContext();
            if (context)
                to->AddAttribute(MakeCopy(*context));
        }
        // No operation of the kernel asks for the stored mesh to travel with
        // a copy: the copy keeps its own (empty) mesh.
    } else if (behaviour == 1 || behaviour == 3) {
        to->AddAttribute(this);
    }
}

// ---- the mesh output callback -----------------------------------------------------

GkPolygonToMESHOutput::GkPolygonToMESHOutput(GkExtent3d& box, const GkContext* ctx)
    : extent(box), currentMesh(nullptr), context(ctx), generateTextures(0), parameterization(0), doubleSided(0),
      frontPass(1), reverseFace(0), textureOffset(0, 0), textureScale(1, 1), textureRotation(0.0),
      uvwProjectors(nullptr), maxChannel(0), curvatures(nullptr)
{
    SetOutputType(GK_POLYOUT_TRIANGLE_MESH);
}

GkPolygonToMESHOutput::~GkPolygonToMESHOutput() {}

// Must come before OutputMesh, which answers 1006 while no mesh is set. It also resets the
// projectors and maxChannel, so the setters for those have to be called after it, once per face.
GkStatus GkPolygonToMESHOutput::StartFaceTess(GkMesh* mesh, int reverse)
{
    currentMesh = mesh;
    if (mesh)
        mesh->CleanMesh();
    SetOutputType(GK_POLYOUT_TRIANGLE_MESH);
    reverseFace = reverse;
    uvwProjectors = nullptr;
    maxChannel = 0;
    return 1000;
}

// Appends one set of polygons to the current mesh, behind whatever it already holds. Vertices,
// normals and texture channel 0 grow together, so one index serves all three.
GkStatus GkPolygonToMESHOutput::OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices,
                                           GkTA<GkVector3d>& points, GkTA<GkVector3d>& normals,
                                           GkTA<GkVector2d>& uvs, GkSurface* surface, GkTA<int>& flags)
{
    if (!currentMesh) {
        GK_MESH_REPORT(1006);
        return 1006;
    }
    // For a double-sided mesh the method first calls itself with frontPass at 0 to add the back,
    // then goes on with the front. Four points and two triangles give back vertices 0 to 3 and
    // front vertices 4 to 7, with four triangles in all. The cleared frontPass stops further
    // recursion and must be set again even if the inner call failed.
    if (frontPass == 1 && doubleSided) {
        frontPass = 0;
        GkStatus status = OutputMesh(counts, indices, points, normals, uvs, surface, flags);
        frontPass = 1;
        if (status != 1000) {
            GK_MESH_REPORT(status);
            return status;
        }
    }
    GkMesh& mesh = *currentMesh;
    const unsigned long P = points.GetSize(), T = counts.GetSize();
    // Read after the back pass on purpose: R and B are the offsets at which this pass starts, and
    // they have to include what the back pass added.
    const unsigned long R = mesh.GetNumVertFaces(), B = mesh.GetNumVertices();
    mesh.SetVertIndexBufferSize(R + T);
    mesh.SetVertexBufferSize(B + P);
    mesh.SetNormalBufferSize(B + P);
    mesh.SetTextureBufferSize(0, B + P);
    for (unsigned long j = 0; j < P; ++j) {
        // A point without a normal gets the zero vector, so the normal array still matches the
        // vertices one for one.
        GkVector3d n = j < normals.GetSize() ? normals[j] : GkVector3d(0, 0, 0);
        if (frontPass == 0)
            n = -1.0 * n;
        if (reverseFace)
            n = -1.0 * n;
        mesh.SetPosition(B + j, GkVector3f(points[j]));
        mesh.SetNormal(B + j, GkVector3f(n));
    }
    if (generateTextures && surface) {
        const GkExtent2d domain = surface->GetNaturalUVDomain();
        const double uRange = domain.GetMax().x - domain.GetMin().x, vRange = domain.GetMax().y - domain.GetMin().y;
        const GkVector3d size = extent.GetMax() - extent.GetMin();
        // Half the diagonal of the box is the unit of length for textures, which makes the texture
        // density follow the size of the whole model and not that of the single face.
        const double h = 0.5 * size.Length();
        double sU = 1.0, sV = 1.0;
        std::unique_ptr<GkBSplineSurface> arc;
        if (parameterization == 0) {
            GkVector2d approx(0, 0);
            surface->ApproximateUVSize(approx);
            // Makes the texture span the approximate surface size times 3 / h. With a size of 20,
            // a parameter range of 2 and h = 5 the scale is 20 / 2 * 3 / 5 = 6, so u covers 12
            // texture units. A zero range or a zero h falls back to 1, which avoids the division.
            sU = uRange != 0.0 && h != 0.0 ? approx.x / uRange * 3.0 / h : 1.0;
            sV = vRange != 0.0 && h != 0.0 ? approx.y / vRange * 3.0 / h : 1.0;
        } else if (parameterization == 2) {
            // Divides by the parameter range, so the face covers one texture unit in each
            // direction however the surface is parameterized.
            sU = uRange != 0.0 ? 1.0 / uRange : 1.0;
            sV = vRange != 0.0 ? 1.0 / vRange : 1.0;
        } else if (parameterization == 3) {
            GkBSplineSurface* made = nullptr;
            const GkContext* sc = surface->GetContext();
            // If this surface cannot be made, arc stays null and the plain parameters are used
            // below with the same 3 / h scale.
            if (sc && surface->CreateArcLengthUVSurface(*sc, 10, 10, made) == 1000)
                arc.reset(made);
            sU = sV = h != 0.0 ? 3.0 / h : 1.0;
        }
        const double pi = 3.141592653589793;
        const int rotate = std::fabs(textureRotation) > 0.0;
        const double c = std::cos(textureRotation * pi / 180.0), s = std::sin(textureRotation * pi / 180.0);
        for (unsigned long j = 0; j < uvs.GetSize() && j < P; ++j) {
            GkVector3f t;
            if (uvwProjectors && maxChannel != 0 && uvwProjectors->GetSize() && (*uvwProjectors)[0]) {
                t = GkVector3f((*uvwProjectors)[0]->ProjectPointNorm(points[j], normals[j]));
            } else {
                double u = uvs[j].x, v = uvs[j].y;
                if (arc) {
                    GkVector3d q;
                    long status = arc->EvaluatePoint(GkVector2d(u, v), q);
                    if (status != 1000) {
                        GK_MESH_REPORT(status);
                        return status;
                    }
                    u = q.x;
                    v = q.y;
                }
                // Scale comes first, then the offset, then the rotation about the origin, so the
                // offset is turned as well. An offset of (1, 0) with a rotation of 90 degrees
                // takes the parameter point (0, 0) to (0, 1).
                double uu = textureOffset.x + u * sU * textureScale.x;
                double vv = textureOffset.y + v * sV * textureScale.y;
                if (rotate) {
                    const double ru = uu * c - vv * s, rv = uu * s + vv * c;
                    uu = ru;
                    vv = rv;
                }
                t = GkVector3f(GkVector3d(uu, vv, 0.0));
            }
            mesh.SetTexture(0, B + j, t);
        }
    }
    unsigned long cursor = 0;
    const int forward = frontPass == 1 && !reverseFace;
    for (unsigned long k = 0; k < T; ++k) {
        // Starts as all zeros and is stored even when the indices run out, so the mesh keeps
        // exactly R + T records.
        GkFVFTriangle record = {0, 0, 0, 0};
        if (cursor + 3 <= indices.GetSize()) {
            // The incoming indices count from the start of this set of points; adding B moves them
            // to where the points were stored.
            const uint32_t a = (uint32_t)(indices[cursor] + B), b = (uint32_t)(indices[cursor + 1] + B),
                           c = (uint32_t)(indices[cursor + 2] + B);
            // Exchanging the first and third index turns the winding round: 0, 1, 2 becomes 2, 1,
            // 0.
            record.index0 = forward ? a : c;
            record.index1 = b;
            record.index2 = forward ? c : a;
        }
        mesh.vertIndexBuffer[R + k] = record;
        // Steps by the polygon's own count, while just its first three indices are used.
        cursor += counts[k];
    }
    if (curvatures && surface) {
        for (unsigned long j = 0; j < uvs.GetSize(); ++j) {
            double gaussian = 0, mean = 0, k1 = 0, k2 = 0;
            GkVector3d f1, f2, d1, d2;
            long status = surface->EvaluateGeometric(uvs[j], 1, 1, gaussian, mean, k1, k2, f1, f2, d1, d2);
            if (status != 1000) {
                GK_MESH_REPORT(status);
                return status;
            }
            // The entry stores the Gaussian curvature, then the average, the smaller and the
            // larger of the absolute principal curvatures. With k1 = -4 and k2 = 1 the last three
            // are 2.5, 1 and 4.
            const double a1 = std::fabs(k1), a2 = std::fabs(k2);
            curvatures->Add({gaussian, 0.5 * (a1 + a2), a1 < a2 ? a1 : a2, a1 < a2 ? a2 : a1});
        }
    }
    return 1000;
}

// ---- meshing a B-rep -----------------------------------------------------------------

namespace {

// The part of the straight parameter-space line from start to end (of
// constant u or constant v) that lies in the face, drawn as polylines on the
// surface: the point count of each in counts, their points one after the
// other in points.
long my_draw_UV_curve(const GkFace* face, const GkSurface* surface, const GkVector2d& start, const GkVector2d& end,
                      double chordHeightTol, double angleTol, GkTA<unsigned long>& counts, GkTA<GkVector3d>& points)
{
    counts.ReSet();
    points.ReSet();
    try {
        const GkContext& context = *face->GetContext();
        // The tolerance grows with the size of the coordinate, so rounding in large parameter
        // values does not make a line of constant u look like one of constant v.
        const int constantU = std::fabs(start.x - end.x) < 1e-12 * (std::fabs(start.x) + 1.0);
        GkBSplineCurve* iso = nullptr;
        long status = surface->CreateIsoParametricCurve(context, (GkSurfParamType)(constantU ? 0 : 1), constantU ? start.x : start.y,
                                                        0.01, iso, nullptr);
        GkObjDelete isoGuard(iso);
        if (status == 1000 && !iso)
            status = 1006;
        if (status != 1000) {
            GK_MESH_REPORT(status);
            return status;
        }
        // On a naturally trimmed face no clipping is needed: the iso curve is drawn over the
        // face's whole UV domain as one polyline. TessellateIntoWireframe sets this state before
        // it calls here.
        if (face->IsNaturallyTrimmed()) {
            const GkExtent2d domain = face->GetUVDomain();
            const GkExtent1d run = constantU ? GkExtent1d(domain.m_vMin.y, domain.m_vMax.y)
                                             : GkExtent1d(domain.m_vMin.x, domain.m_vMax.x);
            iso->Tessellate(run, chordHeightTol, angleTol, 5, nullptr, &points);
            counts.Add(points.GetSize());
            return 1000;
        }
        // An iso curve that shrinks to a point, such as one at the pole of a sphere, draws
        // nothing, and that counts as success with both lists empty.
        if (iso->IsDegenerate(1e-12))
            return 1000;
        GkBSplineCurve* line = nullptr;
        // The same line once more, now in the parameter plane with z = 0; the classification
        // against the trim curves works on this one, the drawing on the iso curve.
        status = GkBSplineCurve::CreateLineSegment(context, 2, GkVector3d(start.x, start.y, 0.0),
                                                  GkVector3d(end.x, end.y, 0.0), line, 0);
        GkObjDelete lineGuard(line);
        if (status == 1000 && !line)
            status = 1006;
        if (status != 1000) {
            GK_MESH_REPORT(status);
            return status;
        }
        GkCurveInterval buffer[10];
        GkCurveClass classification(line, line->GetNaturalInterval(), line, 1e-4, 10, buffer);
        classification.SetDo3DRefinement(0);
        status = face->CurveOnClassify(1, classification, 0, nullptr);
        if (status != 1000) {
            GK_MESH_REPORT(status);
            return status;
        }
        const GkExtent1d lineRange = line->GetNaturalInterval();
        const GkExtent1d isoRange = iso->GetNaturalInterval();
        const double lineLength = lineRange.GetMax() - lineRange.GetMin();
        // Carries a parameter of the line to the iso curve in proportion: with a line range of 0
        // to 1 and an iso range of 2 to 6, t = 0.25 gives 3. This holds only if start and end span
        // the same stretch as the iso curve, so the caller passes the ends of the natural domain.
        auto map = [&](double t) {
            const double f = lineLength != 0.0 ? (t - lineRange.GetMin()) / lineLength : 0.0;
            return isoRange.GetMin() + f * (isoRange.GetMax() - isoRange.GetMin());
        };
        GkTA<GkVector3d> piece(0, nullptr, 0);
        for (unsigned long k = 0; k < classification.GetSize(); ++k) {
            const GkCurveInterval& interval = classification[k];
            const double a = map(interval.m_sExtent.GetMin()), b = map(interval.m_sExtent.GetMax());
            // Written as a negated comparison so that an interval that is tiny, reversed or not a
            // number is dropped, along with those whose interior is not on the face.
            if (!(b - a > 1e-6) || interval.m_sInteriorClass.GetPointClass() != GK_POINT_ON_FACE)
                continue;
            // The first polyline goes straight into points. Later ones are made in piece and
            // appended below, so earlier points are not handed to the tessellation again.
            GkTA<GkVector3d>& into = points.GetSize() ? piece : points;
            piece.ReSet();
            const unsigned long before = points.GetSize();
            status = iso->Tessellate(GkExtent1d(a, b), chordHeightTol, angleTol, 5, nullptr, &into);
            if (status != 1000) {
                GK_MESH_REPORT(status);
                return status;
            }
            if (&into == &piece)
                for (unsigned long i = 0; i < piece.GetSize(); ++i)
                    points.Add(piece[i]);
            // The difference is the length of this polyline alone. The caller walks points with
            // these counts, so their sum has to equal the number of points.
            counts.Add(points.GetSize() - before);
        }
        return 1000;
    } catch (...) {
        gkos_ErrorMessage(1005L, "GkMesh", __LINE__, "GK_ASSERT");
        GK_MESH_REPORT(1001);
        gkos_WriteBuffer("Catch trap\n");
        return 1001;
    }
}

} // namespace

// Adds one triangle mesh per face that is not skipped, behind the meshes the container already
// has. The tolerances are settled first and written back to the members, so a later call or a
// saved file sees the adjusted values. A null brep is accepted and stops after that step.
long GkMeshContainer::TessellateIntoTriangles(GkBrep* brep)
{
    meshKind = 0;
    // Zero stands for not set. An edge tolerance that is unset or coarser than the face tolerance
    // takes the face value: with a face value of 0.1, edge values of 0 and 0.5 become 0.1, while
    // 0.02 stays.
    if (FaceChordHeightTol > 0.0 && (EdgeChordHeightTol > FaceChordHeightTol || EdgeChordHeightTol == 0.0))
        EdgeChordHeightTol = FaceChordHeightTol;
    // A negative face angle is how a caller asks for the debug files.
    int const dump = FaceAngleTol < 0.0;
    if (dump)
        FaceAngleTol = -FaceAngleTol;
    if (FaceAngleTol > 0.0 && (EdgeAngleTol > FaceAngleTol || EdgeAngleTol == 0.0))
        EdgeAngleTol = FaceAngleTol;
    // Having neither a chord height nor an angle would leave the tessellation without a limit, so
    // 30 degrees steps in.
    if (EdgeChordHeightTol == 0.0 && EdgeAngleTol == 0.0)
        EdgeAngleTol = 30.0;
    if (FaceChordHeightTol == 0.0 && FaceAngleTol == 0.0)
        FaceAngleTol = 30.0;
    if (!brep)
        return 1000;
    const GkContext* own = GetContext();
    const GkContext& context = own ? *own : *brep->GetContext();
    GkTA<GkFace*> faces(0, nullptr, 0);
    brep->GetFaces(faces);
    // Overwrites the first user index of every face with its position in the list; a value the
    // caller kept there is lost.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->SetUserIndex1(i);
    // Holds only the faces marked by this call. Unmark refers to this vector, which must be
    // declared before it so that it still exists when the marks are cleared.
    std::vector<GkFace*> skipped;
    // The marks set here go, however the call ends.
    struct Unmark {
        std::vector<GkFace*>& faces;
        ~Unmark()
        {
            for (GkFace* f : faces)
                f->ClearFlag(kSkipFlag);
        }
    } unmark{skipped};
    if (changedFacesOnly) {
        unsigned long todo = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFace* f = faces[i];
            if (f->TestFlag(kSkipFlag))
                continue;
            GkMeshAttr* attr = static_cast<GkMeshAttr*>(f->FindAttribute(311));
            // A face is left out if its attribute is not marked as edited and already holds a mesh
            // with vertices. A face without an attribute counts as changed.
            if (attr && attr->edited == 0 && attr->mesh.GetNumVertices() > 0) {
                f->SetFlag(kSkipFlag);
                skipped.push_back(f);
            } else {
                ++todo;
            }
        }
        // The request is good for one call. It is reset even when no face needs work, and the next
        // call meshes every unmarked face unless it is set again.
        changedFacesOnly = 0;
        if (todo == 0)
            return 1000;
    }
    try {
        // The working context goes last: the tessellator and the copy live in it.
        GkMemPool* pool = GkMemPool::CreateMemPool(0, 0, 0);
        if (!pool) {
            GK_MESH_REPORT(1006);
            return 1006;
        }
        // Declared before the tessellator so that it is destroyed after it on every way out,
        // including an exception.
        std::unique_ptr<GkContext> work(new GkContext(pool, 1000, 200, 200, 200));
        GkBrep* copy = nullptr;
        {
            const GkContext* bc = brep->GetContext();
            GkContext* notice = const_cast<GkContext*>(bc);
            // The earlier hold value is remembered and put back after the copy, so a caller that
            // had set its own hold finds it unchanged.
            int hold = notice ? notice->GetAttributeHold() : 0;
            if (notice)
                notice->SetAttributeHold(1);
            copy = new (*work) GkBrep(*brep);
            if (notice)
                notice->SetAttributeHold(hold);
        }
        GkCurveTessDriver curve(0, EdgeChordHeightTol, EdgeAngleTol, MaxEdgeLength, 0.00001, 0);
        GkSurfaceTessDriver surface(FaceChordHeightTol, FaceAngleTol, MaxEdgeLength, 0.0, 0.0001, 0.0);
        std::unique_ptr<GkTess> tess(new GkTess(*work, curve, surface));
        tess->SetTessellationAlgorithm(0);
        // The cast makes one test do for both ends: a negative count becomes a huge unsigned value
        // and ends at 20, just as 50 does.
        if ((unsigned long)smoothingIterations > kSmoothingCap)
            smoothingIterations = (long)kSmoothingCap;
        if (smoothingIterations != 0) {
            GkSmoothingData smoothing;
            smoothing.m_lIterations = (uint32_t)smoothingIterations;
            smoothing.m_dFactor = 0.1;
            smoothing.m_dRatioLimit = 3.0;
            smoothing.m_lMethod = 1;
            tess->SetSmoothingData(smoothing);
        }
        GkExtent3d box;
        // Taken from the whole B-rep and not from the faces to be done, so a partial run scales
        // its textures like a full one.
        brep->CalculateBoundingBox(box, 0);
        GkPolygonToMESHOutput callback(box, &context);
        callback.generateTextures = 1;
        callback.doubleSided = doubleSided;
        GkTA<GkFace*> copies(0, nullptr, 0);
        copy->GetFaces(copies);
        std::vector<std::pair<GkFace*, GkFace*>> todo;
        // Pairs each copied face with its original by position, which relies on GetFaces listing
        // both B-reps in the same order. The copy is tessellated; the attributes are looked up and
        // stored on the original.
        for (unsigned long k = 0; k < copies.GetSize() && k < faces.GetSize(); ++k) {
            if (faces[k]->TestFlag(kSkipFlag))
                continue;
            todo.push_back({copies[k], faces[k]});
            // A failure here is reported, but the face stays in the list and is tessellated all
            // the same.
            if (long status = my_add_disc_centre(*work, *copy, copies[k]); status != 1000)
                GK_MESH_REPORT(status);
        }
        if (dump) {
            GkTessDebugTolerance const lines[] = {{"FaceAngleTol", FaceAngleTol},
                                                  {"EdgeAngleTol", EdgeAngleTol},
                                                  {"FaceChordHeightTol", FaceChordHeightTol},
                                                  {"EdgeChordHeightTol", EdgeChordHeightTol},
                                                  {"MaxEdgeLength", MaxEdgeLength}};
            my_write_tess_debug_files(*copy, lines, sizeof lines / sizeof lines[0]);
        }
        int failed = 0;
        int first = 1;
        for (size_t start = 0; start < todo.size(); start += kBatch) {
            GkTA<GkFace*> batch(0, nullptr, 0);
            for (size_t i = start; i < todo.size() && i < start + kBatch; ++i)
                batch.Add(todo[i].first);
            // The tessellator takes the copy over on its first phase 1.
            long status = tess->Phase1SetupBrep(copy, failed, &batch);
            first = 0;
            if (status != 1000) {
                GK_MESH_REPORT(status);
                return status;
            }
            for (size_t i = start; i < todo.size() && i < start + kBatch; ++i) {
                GkFace* face = todo[i].first;
                GkFace* partner = todo[i].second;
                GkMeshAttr* attr = static_cast<GkMeshAttr*>(partner->FindAttribute(311));
                // The container's texture settings serve just as defaults for a new attribute. A
                // face that already has one keeps its own, so changing the container does not
                // alter it.
                if (!attr) {
                    attr = new (context) GkMeshAttr();
                    partner->AddAttribute(attr);
                    attr->reverseFace() = 0;
                    attr->parameterization() = parameterization;
                    attr->SetTextureScale(textureScale);
                    attr->SetTextureOffset(textureOffset);
                    attr->textureRotation() = textureRotation;
                }
                callback.textureOffset = attr->textureOffset();
                callback.textureScale = attr->textureScale();
                callback.textureRotation = attr->textureRotation();
                GkMesh* mesh = new (context) GkMesh(GK_FVF_FACE, GK_PRIMITIVE_TRIANGLELIST);
                meshes.Add(mesh);
                callback.StartFaceTess(mesh, (int)attr->reverseFace());
                callback.SetUVWProjectors(attr->projectors.GetSize() ? &attr->projectors : nullptr);
                callback.SetMaxChannel(0);
                callback.SetParameterization((unsigned long)attr->parameterization());
                long made = tess->Phase2CreateFacePolygons(face);
                if (made != 1000) {
                    // Trim curves that do not close or lie off the face are
                    // a common cause: the face is tried once more with new
                    // ones, made from its edges.
                    face->RemoveParameterSpaceCurves();
                    double d[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
                    // The six values are received because the call demands them; only its status
                    // is used here.
                    if (face->CreateTrimCurves(1, nullptr, nullptr, d[0], d[1], d[2], d[3], d[4], d[5]) != 1000) {
                        tess->Phase3DeleteFacePolygons(face);
                        gkos_ErrorMessage(1024L, "GkMesh", __LINE__, "Face Tessellate Failed");
                        callback.EndFaceTess();
                        continue;
                    }
                    // The failed try took the face's tessellation data with
                    // it: the face is set up again on its new curves first.
                    made = my_set_up_face_again(*tess, face);
                    if (made == 1000)
                        made = tess->Phase2CreateFacePolygons(face);
                }
                if (made == 1000) {
                    // The polygons must be output before phase 3 deletes them.
                    tess->OutputFacePolygons(face, callback);
                    tess->Phase3DeleteFacePolygons(face);
                } else {
                    gkos_ErrorMessage(1024L, "GkMesh", __LINE__, "Face Tessellate Failed");
                }
                callback.EndFaceTess();
                attr->edited = 0;
            }
        }
        (void)first;
        // The tessellator owns the copy and goes before the working context.
        tess.reset();
    } catch (...) {
        // Meshes finished before the exception stay in the container, so a caller that gets 1001
        // may find a partial result.
        GK_MESH_REPORT(1001);
        return 1001;
    }
    return 1000;
}

// Draws all edges and then the iso lines of all faces into one line strip mesh, which joins the
// container only at the end. A record of its index buffer is not a triangle here: it holds the
// first vertex, the point count, the source and 0.
long GkMeshContainer::TessellateIntoWireframe(GkBrep* brep)
{
    if (!brep)
        return 1000;
    const GkContext* own = GetContext();
    const GkContext& context = own ? *own : *brep->GetContext();
    try {
        GkMesh* mesh = new (context) GkMesh(0, GK_PRIMITIVE_LINESTRIP);
        GkTA<GkEdge*> edges(0, nullptr, 0);
        brep->GetEdges(edges);
        GkCurveTessDriver driver(0, wireChordHeightTol, wireAngleTol, 0.0, 0.00001, 0);
        auto append = [&](const GkTA<GkVector3d>& points, unsigned long source) {
            // Edges without a curve have nothing to draw.
            if (!points.GetSize())
                return;
            const unsigned long first = mesh->GetNumVertices();
            mesh->SetVertexBufferSize(first + points.GetSize());
            for (unsigned long k = 0; k < points.GetSize(); ++k)
                mesh->SetPosition(first + k, GkVector3f(points[k]));
            // With 5 points on edge 0 and 3 on edge 1 the records are {0, 5, 0, 0} and {5, 3, 1,
            // 0}.
            mesh->vertIndexBuffer.Add({(uint32_t)first, (uint32_t)points.GetSize(), (uint32_t)source, 0});
        };
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            if (edge->TestFlag(kSkipFlag) || !edge->GetCurve())
                continue;
            GkTA<GkVector3d> points(0, nullptr, 0);
            if (driver.TessellateCurve(*edge->GetCurve(), edge->GetInterval(), nullptr, &points) == 1000)
                append(points, i);
        }
        // Iso lines of every face, clipped to the face; their source is the
        // face's position after the edges.
        const unsigned long edgeCount = edges.GetSize();
        GkTA<GkFace*> faces(0, nullptr, 0);
        brep->GetFaces(faces);
        for (unsigned long j = 0; j < faces.GetSize(); ++j) {
            GkFace* face = faces[j];
            GkSurface* surface = face->GetSurface();
            if (face->TestFlag(kSkipFlag) || !surface)
                continue;
            GkExtent2d trim;
            long status = face->CalculateUVDomainFromTrimCurves(trim);
            // A face whose trimmed domain cannot be found loses its iso lines, but the remaining
            // faces are still drawn.
            if (status != 1000) {
                GK_MESH_REPORT(status);
                continue;
            }
            const GkExtent2d natural = surface->GetNaturalUVDomain();
            GkExtent2d found;
            int isNatural = 0;
            // The outcome is stored on the face because my_draw_UV_curve asks the face itself
            // whether it has to clip. If the check fails, the face is taken as trimmed and the
            // lines are clipped.
            if (face->FindIfNaturallyTrimmed(found, isNatural) != 1000)
                isNatural = 0;
            face->SetIsNaturallyTrimmed(isNatural);
            if (isNatural)
                face->SetUVDomain(found);
            for (int direction = 0; direction < 2; ++direction) {
                const unsigned long count = direction == 0 ? uIsoLineCount : vIsoLineCount;
                const double low = direction == 0 ? trim.m_vMin.x : trim.m_vMin.y;
                const double high = direction == 0 ? trim.m_vMax.x : trim.m_vMax.y;
                // Spaces the lines evenly inside the trimmed range and leaves out both borders. A
                // range of 0 to 10 with 4 lines gives a step of 2 and lines at 2, 4, 6 and 8; a
                // count of 0 gives none.
                const double step = (high - low) / ((double)count + 1.0);
                GkTA<double> values(0, nullptr, 0);
                for (unsigned long k = 0; k < count; ++k)
                    values.Add(low + (double)(k + 1) * step);
                if (knotIsoLines) {
                    GkTA<double> knots(0, nullptr, 0);
                    status = surface->GetKnots((GkSurfParamType)direction, knots, nullptr);
                    if (status != 1000) {
                        GK_MESH_REPORT(status);
                        delete mesh;
                        return status;
                    }
                    // More than two knots replace the evenly spaced lines altogether. With two or
                    // fewer there is no inner knot to show, and the even lines stay.
                    if (knots.GetSize() > 2) {
                        values.ReSet();
                        for (unsigned long k = 0; k < knots.GetSize(); ++k)
                            values.Add(knots[k]);
                    }
                }
                for (unsigned long k = 0; k < values.GetSize(); ++k) {
                    // The line runs over the surface's whole natural domain and not just the
                    // trimmed range, as the mapping in my_draw_UV_curve expects; the clipping
                    // happens there.
                    const GkVector2d from = direction == 0 ? GkVector2d(values[k], natural.m_vMin.y)
                                                           : GkVector2d(natural.m_vMin.x, values[k]);
                    const GkVector2d to = direction == 0 ? GkVector2d(values[k], natural.m_vMax.y)
                                                         : GkVector2d(natural.m_vMax.x, values[k]);
                    GkTA<unsigned long> counts(0, nullptr, 0);
                    GkTA<GkVector3d> points(0, nullptr, 0);
                    status = my_draw_UV_curve(face, surface, from, to, wireChordHeightTol, wireAngleTol, counts,
                                              points);
                    if (status != 1000)
                        GK_MESH_REPORT(status);
                    unsigned long first = mesh->GetNumVertices();
                    mesh->SetVertexBufferSize(first + points.GetSize());
                    for (unsigned long p = 0; p < points.GetSize(); ++p)
                        mesh->SetPosition(first + p, GkVector3f(points[p]));
                    for (unsigned long c = 0; c < counts.GetSize(); ++c) {
                        mesh->vertIndexBuffer.Add(
                            {(uint32_t)first, (uint32_t)counts[c], (uint32_t)(edgeCount + j), 0});
                        // One iso line can fall into several polylines, for example on either side
                        // of a hole; each gets its own record with the same source, and first
                        // moves on to where the next one begins.
                        first += counts[c];
                    }
                }
            }
        }
        meshes.Add(mesh);
        // Set once the mesh is in the container. The value 1 tells a wireframe from the 0 that
        // TessellateIntoTriangles sets.
        meshKind = 1;
    } catch (...) {
        gkos_ErrorMessage(1005L, "GkMesh", __LINE__, "GK_ASSERT");
        GK_MESH_REPORT(1001);
        gkos_WriteBuffer("Catch trap in GkMeshContainer::TessellateCurvesInto\n");
        return 1001;
    }
    return 1000;
}

// ---- the file --------------------------------------------------------------------------

namespace {

void my_write_records(GkDatabaseIO& io, const GkSArray<GkFVFTriangle>& records)
{
    io.WriteLong((long)records.GetSize());
    for (unsigned long i = 0; i < records.GetSize(); ++i) {
        const GkFVFTriangle r = records[i];
        const unsigned long v[4] = {r.index0, r.index1, r.index2, r.extra};
        io.WriteLongs(v, 4);
    }
}

// A missing channel is written as the count 0, just like an empty one. After reading, both come
// back as no channel.
void my_write_vectors(GkDatabaseIO& io, const GkSArray<GkVector3f>* vectors)
{
    const unsigned long n = vectors ? vectors->GetSize() : 0;
    io.WriteLong((long)n);
    for (unsigned long i = 0; i < n; ++i) {
        const GkVector3f v = (*vectors)[i];
        const float f[3] = {v.x, v.y, v.z};
        io.WriteFloats(f, 3);
    }
}

// The reader of one file: every value read is checked against the stream,
// and a count is believed only when the bytes left could hold it.
class my_Reader {
public:
    // Measures the bytes left by seeking to the end and back. If the stream cannot tell its
    // position, m_bLeft stays 0 and the limits are not applied; short reads are still noticed by
    // the single read methods.
    explicit my_Reader(GkDatabaseIO& io) : m_io(io), m_bLeft(0), m_lLeft(0)
    {
        std::istream* in = io.GetInStreamPtr();
        if (in) {
            std::streampos here = in->tellg();
            if (here != std::streampos(-1)) {
                in->seekg(0, std::ios::end);
                std::streampos end = in->tellg();
                in->seekg(here);
                if (end != std::streampos(-1) && end >= here) {
                    m_bLeft = 1;
                    m_lLeft = (unsigned long long)(end - here);
                }
            }
        }
    }
    bool Take(unsigned long long bytes)
    {
        if (m_bLeft) {
            // Compared before subtracting, because the unsigned counter would wrap round to a huge
            // value and let everything after it through.
            if (bytes > m_lLeft)
                return false;
            m_lLeft -= bytes;
        }
        return true;
    }
    bool Long(unsigned long& v) { return Take(4) && m_io.ReadLong(v) == 1000 && !m_io.HadShortRead(); }
    bool SLong(long& v) { return Take(4) && m_io.ReadLong(v) == 1000 && !m_io.HadShortRead(); }
    bool Bool(int& v) { return Take(4) && m_io.ReadBoolean(v) == 1000 && !m_io.HadShortRead(); }
    bool Double(double& v) { return Take(8) && m_io.ReadDouble(v) == 1000 && !m_io.HadShortRead(); }
    bool Floats(float* v, unsigned long n) { return Take(4ULL * n) && m_io.ReadFloats(v, n) == 1000 && !m_io.HadShortRead(); }
    bool Longs(unsigned long* v, unsigned long n)
    {
        return Take(4ULL * n) && m_io.ReadLongs(v, n) == 1000 && !m_io.HadShortRead();
    }
    // A count of records of the given size that the bytes left can hold.
    bool Count(unsigned long& n, unsigned long long recordBytes)
    {
        if (!Long(n))
            return false;
        return !m_bLeft || (unsigned long long)n * recordBytes <= m_lLeft;
    }

private:
    GkDatabaseIO& m_io;
    int m_bLeft;
    unsigned long long m_lLeft;
};

bool my_read_records(my_Reader& in, GkSArray<GkFVFTriangle>& records)
{
    unsigned long n = 0;
    // A record is four longs of 4 bytes in the file, hence 16.
    if (!in.Count(n, 16))
        return false;
    records.SetSize(n);
    for (unsigned long i = 0; i < n; ++i) {
        unsigned long v[4];
        if (!in.Longs(v, 4))
            return false;
        records[i] = {(uint32_t)v[0], (uint32_t)v[1], (uint32_t)v[2], (uint32_t)v[3]};
    }
    return true;
}

// Takes the count from the caller, which must have checked it with Count, since the array is sized
// before the first value is read.
bool my_read_vectors(my_Reader& in, GkSArray<GkVector3f>& vectors, unsigned long n)
{
    vectors.SetSize(n);
    for (unsigned long i = 0; i < n; ++i) {
        float f[3];
        if (!in.Floats(f, 3))
            return false;
        vectors[i] = GkVector3f(f[0], f[1], f[2]);
    }
    return true;
}

// Reads the fields in the order in which GkMesh::WriteToDB writes them; a change to one needs the
// same change in the other. Until the end the mesh belongs to made, so an early return frees it
// and leaves mesh null.
long my_read_mesh(my_Reader& in, const GkContext& context, GkMesh*& mesh)
{
    mesh = nullptr;
    long type = 0;
    unsigned long format = 0;
    if (!in.SLong(type) || !in.Long(format))
        return 1007;
    std::unique_ptr<GkMesh> made(new (context) GkMesh(format, (GKPRIMITIVETYPE)type));
    GkMesh& m = *made;
    if (!in.SLong(m.reservedLong1) || !in.SLong(m.reservedLong2) || !in.SLong(m.reservedLong3) ||
        !in.Bool(m.reservedFlag1) || !in.Bool(m.reservedFlag2))
        return 1007;
    unsigned long n = 0;
    if (!my_read_records(in, m.vertIndexBuffer))
        return 1007;
    if (!in.Count(n, 12) || !my_read_vectors(in, m.vertexBuffer, n))
        return 1007;
    if (!my_read_records(in, m.secondIndexBuffer))
        return 1007;
    if (!in.Count(n, 12) || !my_read_vectors(in, m.normalBuffer, n))
        return 1007;
    for (unsigned long c = 0; c < kChannels; ++c) {
        if (!in.Count(n, 12))
            return 1007;
        // An empty channel is not created, though its count has been read, which keeps the stream
        // in step.
        if (n == 0)
            continue;
        m.SetTextureBufferSize(c, 0);
        if (!my_read_vectors(in, *m.textureBuffers[c], n))
            return 1007;
    }
    mesh = made.release();
    return 1000;
}

} // namespace

long GkMesh::WriteToDB(const GkContext&, unsigned long, GkDatabaseIO& io) const
{
    io.WriteLong((long)primitiveType);
    io.WriteLong((long)vertexFormat);
    io.WriteLong(reservedLong1);
    io.WriteLong(reservedLong2);
    io.WriteLong(reservedLong3);
    io.WriteBoolean(reservedFlag1);
    io.WriteBoolean(reservedFlag2);
    my_write_records(io, vertIndexBuffer);
    my_write_vectors(io, &vertexBuffer);
    my_write_records(io, secondIndexBuffer);
    my_write_vectors(io, &normalBuffer);
    // Every channel writes a count, used or not. An empty mesh thus takes 28 bytes for its seven
    // leading values, 16 for four array counts and 400 for the channels: the 444 that ReadFromDB
    // takes as the least size.
    for (unsigned long c = 0; c < kChannels; ++c)
        my_write_vectors(io, textureBuffers[c]);
    return 1000;
}

long GkMesh::ReadFromDB(const GkContext& context, unsigned long, GkMesh*& mesh, GkDatabaseIO& io)
{
    my_Reader in(io);
    long status = my_read_mesh(in, context, mesh);
    if (status != 1000)
        GK_MESH_REPORT(status);
    return status;
}

long GkMeshContainer::WriteToDB(const GkContext& context, unsigned long version, GkDatabaseIO& io) const
{
    // Refused before the first value is written, so a text stream gets nothing from this method.
    if (io.GetFileType() == GK_FILE_TEXT) {
        gkos_ErrorMessage(1024L, "GkMesh", __LINE__, "ASCII not yet implemented");
        GK_MESH_REPORT(1001);
        return 1001;
    }
    io.WriteLong((long)version);
    io.WriteLong(meshKind);
    const GkVector3d lo = extent.GetMin(), hi = extent.GetMax();
    const double box[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    io.WriteDoubles(box, 6);
    io.WriteLong((long)materials.GetSize());
    for (unsigned long i = 0; i < materials.GetSize(); ++i) {
        // The record is twelve floats and one double; ReadFromDB relies on that size when it
        // checks the count.
        const GkMeshMaterial m = materials[i];
        for (const float* colour : {m.colour1, m.colour2, m.colour3, m.colour4})
            io.WriteFloats(colour, 3);
        io.WriteDouble(m.materialValue);
    }
    io.WriteLong(parameterization);
    io.WriteDouble(textureScale.x);
    io.WriteDouble(textureScale.y);
    io.WriteDouble(textureOffset.x);
    io.WriteDouble(textureOffset.y);
    io.WriteDouble(textureRotation);
    io.WriteDouble(FaceAngleTol);
    io.WriteDouble(EdgeAngleTol);
    io.WriteDouble(FaceChordHeightTol);
    io.WriteDouble(EdgeChordHeightTol);
    io.WriteDouble(MaxEdgeLength);
    io.WriteLong(smoothingIterations);
    io.WriteBoolean(reservedFlag);
    io.WriteBoolean(changedFacesOnly);
    io.WriteBoolean(doubleSided);
    io.WriteLong((long)uIsoLineCount);
    io.WriteLong((long)vIsoLineCount);
    io.WriteBoolean(knotIsoLines);
    io.WriteDouble(wireAngleTol);
    io.WriteDouble(wireChordHeightTol);
    io.WriteLong((long)meshes.GetSize());
    for (unsigned long i = 0; i < meshes.GetSize(); ++i)
        meshes[i]->WriteToDB(context, version, io);
    return 1000;
}

// Builds the container in a local owner and hands it over only when everything has been read. On
// failure container is null, and the part already read, its meshes included, is deleted.
long GkMeshContainer::ReadFromDB(const GkContext& context, GkMeshContainer*& container, GkDatabaseIO& io)
{
    container = nullptr;
    std::unique_ptr<GkMeshContainer> made(new (context) GkMeshContainer());
    if (!made) {
        GK_MESH_REPORT(1006);
        return 1006;
    }
    GkMeshContainer& c = *made;
    my_Reader in(io);
    unsigned long version = 0, n = 0;
    double box[6];
    // From here on ok chains the reads: the first failure stops the later ones, so no value is
    // taken from a stream that is out of step.
    bool ok = in.Long(version) && in.SLong(c.meshKind);
    for (int i = 0; ok && i < 6; ++i)
        ok = in.Double(box[i]);
    if (ok) {
        // An empty box (minimum above maximum) is refused by the setter,
        // which reports it, and stays the empty box.
        c.extent.SetMinMax(GkVector3d(box[0], box[1], box[2]), GkVector3d(box[3], box[4], box[5]));
        // A material is 12 floats of 4 bytes and a double of 8, 56 bytes in all.
        ok = in.Count(n, 56);
    }
    if (ok) {
        c.materials.SetSize(n);
        for (unsigned long i = 0; ok && i < n; ++i) {
            GkMeshMaterial m = {};
            ok = in.Floats(m.colour1, 3) && in.Floats(m.colour2, 3) && in.Floats(m.colour3, 3) &&
                 in.Floats(m.colour4, 3) && in.Double(m.materialValue);
            c.materials[i] = m;
        }
    }
    unsigned long u = 0, v = 0;
    ok = ok && in.SLong(c.parameterization) && in.Double(c.textureScale.x) && in.Double(c.textureScale.y) &&
         in.Double(c.textureOffset.x) && in.Double(c.textureOffset.y) && in.Double(c.textureRotation) &&
         in.Double(c.FaceAngleTol) && in.Double(c.EdgeAngleTol) && in.Double(c.FaceChordHeightTol) &&
         in.Double(c.EdgeChordHeightTol) && in.Double(c.MaxEdgeLength) && in.SLong(c.smoothingIterations) &&
         in.Bool(c.reservedFlag) && in.Bool(c.changedFacesOnly) && in.Bool(c.doubleSided) && in.Long(u) &&
         in.Long(v) && in.Bool(c.knotIsoLines) && in.Double(c.wireAngleTol) && in.Double(c.wireChordHeightTol);
    // Both are 0 if the chain above stopped before reaching them, so the fields get a defined
    // value in either case.
    c.uIsoLineCount = u;
    c.vIsoLineCount = v;
    // A mesh record is at least 444 bytes.
    ok = ok && in.Count(n, 444);
    for (unsigned long i = 0; ok && i < n; ++i) {
        GkMesh* mesh = nullptr;
        // A failed read leaves mesh null and is not added; the meshes before it go with the
        // container.
        ok = my_read_mesh(in, context, mesh) == 1000;
        if (ok)
            c.meshes.Add(mesh);
    }
    if (!ok) {
        GK_MESH_REPORT(1007);
        return 1007;
    }
    container = made.release();
    return 1000;
}

long GkMeshContainer::WriteToFile(const char* fileName, GkFileType fileType, int truncate) const
{
    std::ios::openmode mode = std::ios::out;
    if (fileType != GK_FILE_TEXT)
        mode |= std::ios::binary;
    // Without truncate the new data is appended to what the file already holds.
    mode |= truncate ? std::ios::trunc : std::ios::app;
    std::ofstream out(fileName ? fileName : "", mode);
    // A null name is opened as an empty string and then caught here, so the stream never receives
    // a null pointer.
    if (!fileName || !out.good()) {
        GK_MESH_REPORT(1007);
        return 1007;
    }
    if (fileType == GK_FILE_TEXT) {
        out.setf(std::ios::fixed);
        out.precision(16);
    }
    GkDatabaseIO io(fileType, &out);
    long status = io.BeginWriting();
    if (status != 1000) {
        GK_MESH_REPORT(status);
        return status;
    }
    // A context made just for this call, to meet the signature of WriteToDB; GkMesh::WriteToDB
    // does not use the one it is given.
    GkContext work(1000, 200, 200, 200);
    status = WriteToDB(work, kVersion, io);
    if (status != 1000) {
        GK_MESH_REPORT(status);
        return status;
    }
    status = io.EndWriting();
    if (status != 1000) {
        GK_MESH_REPORT(status);
        return status;
    }
    return 1000;
}

long GkMeshContainer::ReadFromFile(const GkContext& context, const char* fileName, GkMeshContainer*& container,
                                   GkFileType fileType)
{
    container = nullptr;
    std::ios::openmode mode = std::ios::in;
    if (fileType != GK_FILE_TEXT)
        mode |= std::ios::binary;
    std::ifstream in(fileName ? fileName : "", mode);
    if (!fileName || !in.is_open() || !in.good()) {
        GK_MESH_REPORT(1007);
        return 1007;
    }
    GkDatabaseIO io(fileType, &in);
    long status = io.BeginReading();
    if (status == 1000)
        status = ReadFromDB(context, container, io);
    // If only this last step fails, the error is returned although container is already set, so
    // the caller must look at the pointer too and owns what it finds.
    if (status == 1000)
        status = io.EndReading();
    if (status != 1000) {
        GK_MESH_REPORT(status);
        return status;
    }
    return 1000;
}
