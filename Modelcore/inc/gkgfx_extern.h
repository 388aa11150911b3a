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

// ---- Graphics hooks ---------------------------------------------------------
// The kernel's debug drawing vocabulary. The state functions keep a small
// process-wide drawing state; the drawing functions are gated by a
// graphics-initialised flag that nothing sets, so in this system they draw
// nothing and return 0 (or null), and the back end below them is empty. The
// three host callbacks are stored and never called.

class GkAxis2Placement;
class GkContext;

typedef void (*GkDrawLineCallBack)(double, double, double, double, double, double);
typedef void (*GkDrawPointCallBack)(double, double, double);
typedef void (*GkDrawPolyLineCallBack)(double*, long);

extern int s_bDoShading;
extern GkDrawLineCallBack DrawLineCallBack;
extern GkDrawPointCallBack DrawPointCallBack;
extern GkDrawPolyLineCallBack DrawPolyLineCallBack;

void gkgfx_SetColor(double red, double green, double blue);
void gkgfx_GetColor(double& red, double& green, double& blue);
// Steps a process-wide counter (never reset) through magenta, blue, cyan,
// red, green, yellow by its value modulo 6; the first call gives blue.
void gkgfx_ChangeColor();
void gkgfx_SetShadedMode(int shaded);
int gkgfx_GetShadedMode();
void gkgfx_SetDrawImmediate(int immediate);
int gkgfx_GetDrawImmediate();
double gkgfx_GetLineWidth();
void gkgfx_SetLineWidth(double width);
void gkgfx_SetPointSize(double size);
void gkgfx_SetDashedLines(int dashed);
void gkgfx_SetViewVolume(double xMid, double xSize, double yMid, double ySize, double zMid, double zSize);
// The view volume as set and zoomed: its centre and size.
void gkgfx_GetViewVolume(GkVector3d& mid, GkVector3d& size);
void gkgfx_ZoomOut();
void gkgfx_ZoomIn();
void gkgfx_ZoomBox(double fx, double fy, double scale);
void gkgfx_Open();
void gkgfx_Close();
// The nesting depth of open drawing lists.
unsigned long gkgfx_GetNumOpened();
void my_gfx_loop();
void gkgfx_Initialize(const GkContext& context);
void gkgfx_Terminate();
void gkgfx_InitStandAloneDebug();
void gkgfx_Erase();
void gkgfx_DrawLists();
void gkgfx_AddToDisplayList(unsigned long list);
void gkgfx_Load4x4ViewMatrix(double* matrix);
void gkgfx_SetDrawLineCallBack(GkDrawLineCallBack callback);
void gkgfx_SetDrawPointCallBack(GkDrawPointCallBack callback);
void gkgfx_SetDrawPolyLineCallBack(GkDrawPolyLineCallBack callback);

int gkgfx_DrawPoint(double x, double y, double z);
int gkgfx_DrawLine(double x1, double y1, double z1, double x2, double y2, double z2);
int gkgfx_DrawPolyline(double* xyz, long count);
int gkgfx_DrawTriangle(const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3, const GkVector3d* normal1,
                       const GkVector3d* normal2, const GkVector3d* normal3);
int gkgfx_BeginSurface(void* renderer);
int gkgfx_EndSurface(void* renderer);
int gkgfx_NurbsSurface(void* renderer, unsigned long uKnotCount, unsigned long vKnotCount, float* uKnots,
                       float* vKnots, unsigned long uStride, unsigned long vStride, float* points,
                       unsigned long uOrder, unsigned long vOrder, int type);
int gkgfx_BeginCurve(void* renderer);
int gkgfx_NurbsCurve(void* renderer, unsigned long knotCount, float* knots, unsigned long stride, float* points,
                     unsigned long order, int type, int trim);
int gkgfx_EndCurve(void* renderer);
int gkgfx_BeginTrim(void* renderer);
int gkgfx_EndTrim(void* renderer);
void* gkgfx_NewNurbsRenderer();
int gkgfx_DeleteNurbsRenderer(void* renderer);

// The back end: nothing is drawn.
void gkgfx_OutputPushMatrix();
void gkgfx_OutputPopMatrix();
void gkgfx_OutputPlacement(const GkAxis2Placement& placement);
void gkgfx_OutputInitialize();
void gkgfx_OutputCallList(unsigned long list);
void gkgfx_OutputDeleteList(unsigned long list);
void gkgfx_OutputSetUpNurbsRenderer(void* renderer, int shaded, double tolerance);
void gkgfx_OutputSetShader(int first, int second);
void gkgfx_OutputSetShadingMode(int shaded);
void* gkgfx_OutputNewNurbsRenderer();
void gkgfx_OutputDeleteNurbsRenderer(void* renderer);
void gkgfx_OutputBeginSurface(void* renderer);
void gkgfx_OutputEndSurface(void* renderer);
void gkgfx_OutputNurbsSurface(void* renderer, unsigned long uKnotCount, unsigned long vKnotCount, float* uKnots,
                              float* vKnots, unsigned long uStride, unsigned long vStride, float* points,
                              unsigned long uOrder, unsigned long vOrder, int type);
void gkgfx_OutputBeginCurve(void* renderer);
void gkgfx_OutputEndCurve(void* renderer);
void gkgfx_OutputNurbsCurve(void* renderer, unsigned long knotCount, float* knots, unsigned long stride,
                            float* points, unsigned long order, int type, int trim);
void gkgfx_OutputBeginTrim(void* renderer);
void gkgfx_OutputEndTrim(void* renderer);
int gkgfx_OutputOpenList(int list);
void gkgfx_OutputCloseList();
void gkgfx_OutputPoint(double x, double y, double z);
void gkgfx_OutputPointSize(double size);
void gkgfx_OutputLineWidth(double width);
void gkgfx_OutputColor(double red, double green, double blue);
void gkgfx_OutputDashedLines(int dashed);
void gkgfx_OutputLine(double x1, double y1, double z1, double x2, double y2, double z2);
void gkgfx_OutputPolyline(double* xyz, long count);
void gkgfx_OutputTriangle(const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3, const GkVector3d* normal1,
                          const GkVector3d* normal2, const GkVector3d* normal3);
void my_vertex_callback(void* vertex);
void gkgfx_OutputHolyPolygon(unsigned long loops, const unsigned long* counts, const GkVector3d* points,
                             const GkVector3d* normals);
void gkgfx_OutputPolygons(unsigned long polygons, unsigned long corners, const GkVector3d* points,
                          const GkVector3d* normals);

#endif
