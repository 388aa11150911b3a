#ifndef GKGFX_EXTERN_H
#define GKGFX_EXTERN_H

// Polygon file writers: tessellation sinks that write what they receive
// into a file they open and own.

#include "GkDatabaseIO.h"
#include "GkPolygonOutputCallback.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <fstream>
#include <vector>

// STL, text or binary. Accepts triangles only. Text lines end in a carriage
// return and hold numbers with 14 digits after the point; the binary form
// buffers the triangles and writes them, with their count, at completion.
class GkPolygonSLAOutput : public GkPolygonOutputCallback {
public:
    // perSurface 1: in text, a new solid whenever the surface changes. A file
    // that cannot be opened sets failed to 1 and reports 1001.
    GkPolygonSLAOutput(const char* path, GkFileType fileType, unsigned long perSurface, int& failed);
    ~GkPolygonSLAOutput() override;
    GkPolygonSLAOutput(const GkPolygonSLAOutput&) = delete;
    GkPolygonSLAOutput& operator=(const GkPolygonSLAOutput&) = delete;

    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d* uvs, GkSurface* surface) override;
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                        GkTA<int>& edgeFlags) override;
    GkStatus CompletedPolygonOutput() override;

private:
    GkStatus WriteBinaryRecords();

    std::ofstream* m_pStream;
    unsigned long m_lPerSurface;
    GkSurface* m_pLastSurface;
    long m_lSolidNumber;
    GkFileType m_eFileType;
    // Binary form: three corners per accepted triangle, until completion.
    std::vector<GkVector3d> m_Facets;
};

// SLP render file, text: solids of facets with one normal per corner and a
// colour per solid. Solid mode 0: one solid; 1: a new solid when the surface
// changes; 2: a new solid for every polygon call. The colours of new solids
// come from one counter shared by every SLP writer of the process.
class GkPolygonSLPOutput : public GkPolygonOutputCallback {
public:
    GkPolygonSLPOutput(const char* path, GkPolygonOutputType type, unsigned long mode, int& failed);
    ~GkPolygonSLPOutput() override;
    GkPolygonSLPOutput(const GkPolygonSLPOutput&) = delete;
    GkPolygonSLPOutput& operator=(const GkPolygonSLPOutput&) = delete;

    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d* uvs, GkSurface* surface) override;
    GkStatus CompletedPolygonOutput() override;

    // One triangular facet, unless an edge is shorter than the tolerance.
    GkStatus OutputTriangle(const GkVector3d& p0, const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& N0,
                            const GkVector3d& N1, const GkVector3d& N2);

private:
    void WriteFacet(unsigned long corners, const GkVector3d* const* points, const GkVector3d* const* normals);

    std::ofstream* m_pStream;
    unsigned long m_lSolidMode;
    GkSurface* m_pLastSurface;
    long m_lSolidNumber;
};

// One DXF polyface mesh, text only, driven by the caller group by group:
// start, polyline, vertices, faces by vertex number from 1, end.
class GkPolygonDXFOutput : public GkPolygonOutputCallback {
public:
    // A binary file type or an unopenable path sets failed to 1 and reports 1001.
    GkPolygonDXFOutput(const char* path, GkFileType fileType, unsigned long option, int& failed);
    ~GkPolygonDXFOutput() override;
    GkPolygonDXFOutput(const GkPolygonDXFOutput&) = delete;
    GkPolygonDXFOutput& operator=(const GkPolygonDXFOutput&) = delete;

    std::ostream& writeDXF_start();
    std::ostream& writeDXF_polyline(unsigned long vertexCount, unsigned long faceCount);
    std::ostream& writeDXF_vert(double x, double y, double z);
    std::ostream& writeDXF_tri(unsigned long a, unsigned long b, unsigned long c);
    std::ostream& writeDXF_quad(unsigned long a, unsigned long b, unsigned long c, unsigned long d);
    std::ostream& writeDXF_end();
    std::ostream& writeDXF_layertag();

private:
    std::ofstream* m_pStream;
    unsigned long m_lOption;
    GkFileType m_eFileType;
};

// Wavefront OBJ: one group per indexed mesh, faces referring to points,
// parameter pairs and normals by one shared number; a material library is
// written last, into a file of its own.
class GkWavefrontOBJOutput : public GkPolygonOutputCallback {
public:
    GkWavefrontOBJOutput(const char* path, GkFileType fileType, int& failed);
    ~GkWavefrontOBJOutput() override;
    GkWavefrontOBJOutput(const GkWavefrontOBJOutput&) = delete;
    GkWavefrontOBJOutput& operator=(const GkWavefrontOBJOutput&) = delete;

    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                        GkTA<int>& edgeFlags) override;
    GkStatus CompletedPolygonOutput() override;

    GkStatus OutputUseMtl(const char* name);
    GkStatus AddMltLib(const char* name);
    // Ends the OBJ output: the writer's stream becomes the library's.
    GkStatus WriteMaterialLib(const char* path, const GkTA<GkTA<GkVector3d>*>& colours, int& failed);

private:
    std::ofstream* m_pStream;
    long m_lGroupNumber;
    GkFileType m_eFileType;
    unsigned long m_lVertexBase;
};

#endif
