#ifndef GKMESH_H
#define GKMESH_H

// Render meshes: one per B-rep face, laid out as a graphics card takes them
// (float positions, normals, up to 100 texture channels, index records),
// gathered in a container with its meshing settings and materials and
// written to a binary file. The mesh output callback fills a face's mesh
// from the tessellator's triangle index mesh.

#include "GkAttribute.h"
#include "GkDatabaseIO.h"
#include "GkExtent3d.h"
#include "GkObject.h"
#include "GkPolygonOutputCallback.h"
#include "GkSAGObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBrep;
class GkContext;
class GkDatabaseIO;
class GkFace;
class GkSurface;

// Three floats, each the float nearest to the double it was made from.
struct GkVector3f {
    float x, y, z;
    GkVector3f() : x(0), y(0), z(0) {}
    explicit GkVector3f(const GkVector3d& v) : x((float)v.x), y((float)v.y), z((float)v.z) {}
    GkVector3f(float a, float b, float c) : x(a), y(b), z(c) {}
};

// One index record: a triangle (three vertex indices, extra 0) or, in a
// wireframe mesh, a polyline (first vertex, vertex count, source number).
struct GkFVFTriangle {
    uint32_t index0;
    uint32_t index1;
    uint32_t index2;
    uint32_t extra;
};

// Direct3D primitive numbering: 3 line strips, 4 triangle lists.
typedef int32_t GKPRIMITIVETYPE;
enum { GK_PRIMITIVE_LINESTRIP = 3, GK_PRIMITIVE_TRIANGLELIST = 4 };
// Vertex format bits: positions, normals, one texture set.
enum { GK_FVF_XYZ = 0x002, GK_FVF_NORMAL = 0x010, GK_FVF_TEX1 = 0x100, GK_FVF_FACE = 0x112 };

// A texture channel, shared by the meshes assigned from one another and
// released with the last of them. Channels live on the general heap: a mesh
// may be a member of an attribute, with no context of its own to read.
class GkMeshChannel : public GkSArray<GkVector3f> {
public:
    GkMeshChannel() : GkSArray<GkVector3f>(0, nullptr, 0), m_lRefs(1) {}
    long m_lRefs;
};

class GkMesh : public GkObject {
public:
    GkMesh(unsigned long vertexFormat, GKPRIMITIVETYPE primitiveType);
    GkMesh(const GkMesh&) = delete;
    virtual ~GkMesh();

    GkMesh& operator=(const GkMesh& other);

    void SetVertexBufferSize(unsigned long n) { vertexBuffer.SetSize(n); }
    void SetNormalBufferSize(unsigned long n) { normalBuffer.SetSize(n); }
    void SetVertIndexBufferSize(unsigned long n) { vertIndexBuffer.SetSize(n); }
    void SetTextureBufferSize(unsigned long channel, unsigned long n);
    void SetPosition(unsigned long i, const GkVector3f& p) { vertexBuffer[i] = p; }
    void SetNormal(unsigned long i, const GkVector3f& n) { normalBuffer[i] = n; }
    void SetTexture(unsigned long channel, unsigned long i, const GkVector3f& t);
    void CleanMesh();
    unsigned long GetNumVertFaces() const { return vertIndexBuffer.GetSize(); }
    unsigned long GetNumVertices() const { return vertexBuffer.GetSize(); }

    long WriteToDB(const GkContext& context, unsigned long version, GkDatabaseIO& io) const;
    // Reads one mesh record; 1007 when the stream runs short or a count
    // exceeds what the bytes left could hold (nothing is handed back then).
    static long ReadFromDB(const GkContext& context, unsigned long version, GkMesh*& mesh, GkDatabaseIO& io);

    GKPRIMITIVETYPE primitiveType;
    unsigned long vertexFormat;
    long reservedLong1;
    long reservedLong2;
    long reservedLong3;
    int reservedFlag1;
    int reservedFlag2;
    GkSArray<GkFVFTriangle> vertIndexBuffer;
    GkSArray<GkVector3f> vertexBuffer;
    GkSArray<GkFVFTriangle> secondIndexBuffer;
    GkSArray<GkVector3f> normalBuffer;
    GkMeshChannel* textureBuffers[100];
};

struct GkMeshMaterial {
    float colour1[4];
    float colour2[4];
    float colour3[4];
    float colour4[4];
    double materialValue;
};

// A host's texture projector: 140 bytes the system does not interpret.
struct GkUVWProjector {
    unsigned char m_aData[140];
    GkVector3d ProjectPointNorm(GkVector3d point, GkVector3d) const { return point; }
};

class GkMeshContainer : public GkSAGObject {
public:
    GkMeshContainer();
    virtual ~GkMeshContainer();

    static void* operator new(size_t size, const GkContext& context);
    static void operator delete(void* block);
    static void operator delete(void* block, const GkContext& context);

    void Draw(unsigned long) {}

    long TessellateIntoTriangles(GkBrep* brep);
    long TessellateIntoWireframe(GkBrep* brep);

    long WriteToFile(const char* fileName, GkFileType fileType, int truncate) const;
    static long ReadFromFile(const GkContext& context, const char* fileName, GkMeshContainer*& container,
                             GkFileType fileType);
    long WriteToDB(const GkContext& context, unsigned long version, GkDatabaseIO& io) const;
    // Reads one container record; 1007 (container null) when the stream runs
    // short or a count exceeds what the bytes left could hold.
    static long ReadFromDB(const GkContext& context, GkMeshContainer*& container, GkDatabaseIO& io);

    GkTA<GkMesh*> meshes; // owned
    long meshKind;
    GkExtent3d extent;
    GkSArray<GkMeshMaterial> materials;
    long parameterization;
    GkVector2d textureScale;
    GkVector2d textureOffset;
    double textureRotation;
    double FaceAngleTol;
    double EdgeAngleTol;
    double FaceChordHeightTol;
    double EdgeChordHeightTol;
    double MaxEdgeLength;
    long smoothingIterations;
    int reservedFlag;
    int changedFacesOnly;
    int doubleSided;
    unsigned long uIsoLineCount;
    unsigned long vIsoLineCount;
    int knotIsoLines;
    double wireAngleTol;
    double wireChordHeightTol;
};

class GkMeshAttr : public GkAttribute {
public:
    GkMeshAttr();
    GkMeshAttr(const GkMeshAttr& other);
    virtual ~GkMeshAttr();

    virtual unsigned long GetNumLongElements() const { return 8; }
    virtual unsigned long GetNumDoubleElements() const { return 5; }
    // No bytes: the projectors are the host's pointers, not data of the face.
    virtual unsigned long GetNumCharacterElements() const { return 0; }
    virtual long const* GetLongElementsAddress() const { return m_aLongs; }
    virtual double const* GetDoubleElementsAddress() const { return m_aDoubles; }
    virtual char const* GetCharacterElementsAddress() const { return nullptr; }
    virtual void Copy(GkAObject const* from, GkAObject* to);
    virtual void Edit(GkAObject*) { edited = 1; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long CopyData(const GkMeshAttr& other);

    long& reverseFace() { return m_aLongs[3]; }
    long& parameterization() { return m_aLongs[7]; }
    double& textureRotation() { return m_aDoubles[0]; }
    GkVector2d textureScale() const { return GkVector2d(m_aDoubles[1], m_aDoubles[2]); }
    GkVector2d textureOffset() const { return GkVector2d(m_aDoubles[3], m_aDoubles[4]); }
    void SetTextureScale(const GkVector2d& v)
    {
        m_aDoubles[1] = v.x;
        m_aDoubles[2] = v.y;
    }
    void SetTextureOffset(const GkVector2d& v)
    {
        m_aDoubles[3] = v.x;
        m_aDoubles[4] = v.y;
    }

    long m_aLongs[8];
    double m_aDoubles[5];
    GkSArray<GkUVWProjector*> projectors; // the host's; not owned
    GkMesh mesh;
    long spare;
    long edited;
};

struct GkCurvatureData {
    double gaussianCurvature;
    double meanAbsCurvature;
    double minAbsCurvature;
    double maxAbsCurvature;
};

// Fills a face's render mesh from the tessellator's triangle index mesh.
class GkPolygonToMESHOutput : public GkPolygonOutputCallback {
public:
    GkPolygonToMESHOutput(GkExtent3d& extent, const GkContext* context);
    virtual ~GkPolygonToMESHOutput();

    virtual GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                                GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                                GkTA<int>& flags);
    virtual GkStatus CompletedPolygonOutput() { return 1000; }
    using GkPolygonOutputCallback::StartFaceTess;
    using GkPolygonOutputCallback::EndFaceTess;
    // Slots 12 and 13.
    virtual GkStatus StartFaceTess(GkMesh* mesh, int reverse);
    virtual GkStatus EndFaceTess() { return 1000; }

    void SetUVWProjectors(GkSArray<GkUVWProjector*>* projectors) { uvwProjectors = projectors; }
    void SetMaxChannel(unsigned long channel) { maxChannel = channel; }
    void SetParameterization(unsigned long kind) { parameterization = kind; }

    GkExtent3d extent;
    GkMesh* currentMesh;
    const GkContext* context;
    long generateTextures;
    unsigned long parameterization;
    long doubleSided;
    long frontPass;
    long reverseFace;
    GkVector2d textureOffset;
    GkVector2d textureScale;
    double textureRotation;
    GkSArray<GkUVWProjector*>* uvwProjectors;
    unsigned long maxChannel;
    GkSArray<GkCurvatureData>* curvatures;
};

#endif
