#include "gkgfx_extern.h"

#include "GkVector2d.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

namespace {

// A unit vector, or the status of the failed scaling, reported.
GkStatus my_unitize(GkVector3d& v)
{
    GkStatus status = v.Unitize();
    if (status != 1000)
        GK_REPORT(status);
    return status;
}

void my_put_u32(std::ostream& out, uint32_t value)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char)((value >> (8 * i)) & 0xFF);
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

void my_put_floats(std::ostream& out, const GkVector3d& v)
{
    const float values[3] = {(float)v.x, (float)v.y, (float)v.z};
    for (float f : values) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        my_put_u32(out, bits);
    }
}

void my_put_xyz(std::ostream& out, const GkVector3d& v)
{
    out << v.x << ' ' << v.y << ' ' << v.z << '\r';
}

// The status of a completed file: a stream that failed on the way (a file
// never opened, a full disk) leaves a file that is not what was asked for.
GkStatus my_check_written(std::ostream& out, GkStatus status)
{
    out.flush();
    if (status == 1000 && !out.good()) {
        GK_REPORT(1007);
        return 1007;
    }
    return status;
}

// Opens a writer's file; a path that cannot be opened sets failed to 1 and
// is reported. Every file is opened in binary mode: line ends are the
// format's own, never the platform's.
int my_open(std::ofstream& stream, const char* path, int& failed, int fixedDigits)
{
    failed = 0;
    if (path)
        stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!path || !stream.good()) {
        failed = 1;
        GK_REPORT(1001);
        return 0;
    }
    stream.imbue(std::locale::classic());
    if (fixedDigits > 0) {
        stream.setf(std::ios::fixed, std::ios::floatfield);
        stream.precision(fixedDigits);
    }
    return 1;
}

// The 80-byte block that starts a binary file: the text, zero bytes up to
// the next multiple of four (at least one, which ends the text), then blanks.
void my_write_header80(std::ostream& out, const char* text)
{
    char header[80];
    memset(header, ' ', sizeof header);
    const size_t length = strlen(text);
    const size_t zeroEnd = (length / 4 + 1) * 4;
    memcpy(header, text, length);
    memset(header + length, 0, zeroEnd - length);
    out.write(header, sizeof header);
}

} // namespace

// ---- STL ------------------------------------------------------------------------

GkPolygonSLAOutput::GkPolygonSLAOutput(const char* path, GkFileType fileType, unsigned long perSurface, int& failed)
    : m_pStream(new std::ofstream), m_lPerSurface(perSurface), m_pLastSurface(nullptr), m_lSolidNumber(1),
      m_eFileType(fileType)
{
    m_eOutputType = GK_POLYOUT_POLYGONS;
    m_bGenerateNormals = 0;
    if (!my_open(*m_pStream, path, failed, m_eFileType == GK_FILE_TEXT ? 14 : 0))
        return;
    if (m_eFileType == GK_FILE_TEXT) {
        char line[64];
        snprintf(line, sizeof line, "solid data__%06ld created by Polvex%s", m_lSolidNumber, "\r");
        *m_pStream << line;
    } else {
        my_write_header80(*m_pStream, " STL file created by Polvex"); // its zero is byte 27
    }
}

GkPolygonSLAOutput::~GkPolygonSLAOutput()
{
    delete m_pStream;
}

GkStatus GkPolygonSLAOutput::OutputPolygon(unsigned long, unsigned long count, GkVector3d* points, GkVector3d*,
                                           GkVector2d*, GkSurface* surface)
{
    if (count != 3 || !points)
        return 1001;
    std::ostream& out = *m_pStream;
    if (m_eFileType == GK_FILE_TEXT && m_lPerSurface == 1 && surface != m_pLastSurface && m_pLastSurface) {
        char line[64];
        snprintf(line, sizeof line, "endsolid data__%06ld\r", m_lSolidNumber);
        out << line;
        ++m_lSolidNumber;
        snprintf(line, sizeof line, "solid data__%06ld\r", m_lSolidNumber);
        out << line;
    }
    m_pLastSurface = surface;

    const GkVector3d& p0 = points[0];
    const GkVector3d& p1 = points[1];
    const GkVector3d& p2 = points[2];
    GkVector3d e1 = p1 - p0, e2 = p2 - p0;
    const GkVector3d e3 = p2 - p1;
    const double tolerance = 1e-6 * (p0.GetMaxDimension() + 1.0);
    if (e1.Length() < tolerance || e2.Length() < tolerance || e3.Length() < tolerance)
        return 1000; // degenerate: dropped
    GkStatus status = my_unitize(e1);
    if (status == 1000)
        status = my_unitize(e2);
    if (status != 1000)
        return status;
    GkVector3d n = e1 * e2;
    if (n.Length() < 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    status = my_unitize(n);
    if (status != 1000)
        return status;

    ++m_lPrimitiveCount;
    if (m_eFileType != GK_FILE_TEXT) {
        m_Facets.push_back(p0);
        m_Facets.push_back(p1);
        m_Facets.push_back(p2);
        return 1000;
    }
    out << " facet normal ";
    my_put_xyz(out, n);
    out << "  outer loop\r";
    for (int i = 0; i < 3; ++i) {
        out << "   vertex ";
        my_put_xyz(out, points[i]);
    }
    out << "  endloop\r"
        << " endfacet\r";
    return 1000;
}

GkStatus GkPolygonSLAOutput::OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>&, GkTA<GkVector3d>& points,
                                        GkTA<GkVector3d>&, GkTA<GkVector2d>&, GkSurface*, GkTA<int>&)
{
    m_lPrimitiveCount += counts.GetSize();
    m_lVertexTotal += points.GetSize();
    return 1000;
}

GkStatus GkPolygonSLAOutput::WriteBinaryRecords()
{
    std::ostream& out = *m_pStream;
    const std::streampos countAt = out.tellp();
    my_put_u32(out, (uint32_t)m_lPrimitiveCount);
    uint32_t written = 0;
    GkStatus status = 1000;
    const unsigned long triangles = m_Facets.size() / 3;
    for (unsigned long t = 0; t < triangles && status == 1000; ++t) {
        const GkVector3d c0 = m_Facets[3 * t], c1 = m_Facets[3 * t + 1], c2 = m_Facets[3 * t + 2];
        GkVector3d e1 = c1 - c0, e2 = c2 - c0;
        if (e1.LengthSquared() < 1e-24) {
            GK_REPORT(1001);
            continue;
        }
        status = my_unitize(e1);
        if (status == 1000)
            status = my_unitize(e2);
        if (status != 1000)
            break;
        GkVector3d n = e1 * e2;
        if (n.LengthSquared() < 1e-24)
            GK_REPORT(1001);
        else if ((status = my_unitize(n)) != 1000)
            break;
        my_put_floats(out, n);
        my_put_floats(out, c0);
        my_put_floats(out, c1);
        my_put_floats(out, c2);
        out.write("  ", 2);
        ++written;
    }
    // The count announces the records that are in the file, also when the
    // completion stopped early: a reader must not run past the end.
    if (written != (uint32_t)m_lPrimitiveCount) {
        const std::streampos end = out.tellp();
        out.seekp(countAt);
        my_put_u32(out, written);
        out.seekp(end);
    }
    return status;
}

GkStatus GkPolygonSLAOutput::CompletedPolygonOutput()
{
    GkStatus status = 1000;
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pStream << "endsolid STL file created by Polvex\r";
    } else {
        if (m_Facets.size() != 3 * m_lPrimitiveCount) {
            GK_REPORT(1001);
            return 1001;
        }
        status = WriteBinaryRecords();
    }
    return my_check_written(*m_pStream, status);
}

// ---- SLP ------------------------------------------------------------------------

namespace {

void my_put_slp_xyz(std::ostream& out, const char* label, const GkVector3d& v)
{
    out << label << v.x << ' ' << v.y << ' ' << v.z << '\r';
}

// Counts the solids started by every SLP writer of the process; never reset.
unsigned long& my_slp_colour_counter()
{
    static unsigned long counter = 0;
    return counter;
}

} // namespace

GkPolygonSLPOutput::GkPolygonSLPOutput(const char* path, GkPolygonOutputType type, unsigned long mode, int& failed)
    : m_pStream(new std::ofstream), m_lSolidMode(mode), m_pLastSurface(nullptr), m_lSolidNumber(1)
{
    m_eOutputType = type;
    if (!my_open(*m_pStream, path, failed, 8))
        return;
    char line[64];
    snprintf(line, sizeof line, "solid data__%06ld%s", m_lSolidNumber, "\r");
    *m_pStream << line;
}

GkPolygonSLPOutput::~GkPolygonSLPOutput()
{
    delete m_pStream;
}

void GkPolygonSLPOutput::WriteFacet(unsigned long corners, const GkVector3d* const* points,
                                    const GkVector3d* const* normals)
{
    std::ostream& out = *m_pStream;
    out << "  facet\r";
    for (unsigned long i = 0; i < corners; ++i)
        my_put_slp_xyz(out, "      normal ", *normals[i]);
    out << "    outerloop\r";
    for (unsigned long i = 0; i < corners; ++i)
        my_put_slp_xyz(out, "      vertex ", *points[i]);
    out << "    endloop\r"
        << "  endfacet\r";
}

GkStatus GkPolygonSLPOutput::OutputTriangle(const GkVector3d& p0, const GkVector3d& p1, const GkVector3d& p2,
                                            const GkVector3d& N0, const GkVector3d& N1, const GkVector3d& N2)
{
    const double tolerance = (p0.GetMaxDimension() + 1.0) * 1e-6 / 1000.0;
    if ((p1 - p0).Length() < tolerance || (p2 - p0).Length() < tolerance || (p2 - p1).Length() < tolerance)
        return 1000;
    const GkVector3d* points[3] = {&p0, &p1, &p2};
    const GkVector3d* normals[3] = {&N0, &N1, &N2};
    WriteFacet(3, points, normals);
    return 1000;
}

GkStatus GkPolygonSLPOutput::OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points,
                                           GkVector3d* normals, GkVector2d*, GkSurface* surface)
{
    std::ostream& out = *m_pStream;
    if (m_lSolidMode == 2 || (m_lSolidMode == 1 && surface != m_pLastSurface)) {
        char line[64];
        if (m_pLastSurface) {
            snprintf(line, sizeof line, "endsolid data__%06ld%s", m_lSolidNumber, "\r");
            out << line;
        }
        ++m_lSolidNumber;
        snprintf(line, sizeof line, "solid data__%06ld%s", m_lSolidNumber, "\r");
        out << line;
        const double rgb[6][3] = {{1.0, 0.3, 1.0}, {0.3, 0.3, 1.0}, {0.3, 1.0, 1.0},
                                  {1.0, 0.3, 0.3}, {0.3, 1.0, 0.3}, {1.0, 1.0, 0.3}};
        const double* colour = rgb[++my_slp_colour_counter() % 6];
        out << "  color " << colour[0] << ' ' << colour[1] << ' ' << colour[2] << '\r';
    }
    m_pLastSurface = surface;
    if (kind > 4)
        return 1000;
    if (kind == 2 || !points || !normals || (kind == 0 && count != 3) || (kind == 1 && count != 4)) {
        GK_REPORT(1001);
        return 1001;
    }
    if (kind == 0) {
        const GkVector3d facing = (points[1] - points[0]) * (points[2] - points[1]);
        if (facing.Dot(normals[0]) < -1e-6)
            GK_REPORT(1001); // written all the same
        return OutputTriangle(points[0], points[1], points[2], normals[0], normals[1], normals[2]);
    }
    if (kind == 1) {
        const GkVector3d* p[4] = {&points[0], &points[1], &points[2], &points[3]};
        const GkVector3d* n[4] = {&normals[0], &normals[1], &normals[2], &normals[3]};
        WriteFacet(4, p, n);
        return 1000;
    }
    for (unsigned long j = 2; j < count; ++j) {
        if (kind == 3)
            OutputTriangle(points[0], points[j - 1], points[j], normals[0], normals[j - 1], normals[j]);
        else if (j % 2 == 0)
            OutputTriangle(points[j - 2], points[j - 1], points[j], normals[j - 2], normals[j - 1], normals[j]);
        else
            OutputTriangle(points[j - 2], points[j], points[j - 1], normals[j - 2], normals[j], normals[j - 1]);
    }
    return 1000;
}

GkStatus GkPolygonSLPOutput::CompletedPolygonOutput()
{
    char line[64];
    snprintf(line, sizeof line, "endsolid data__%06ld%s", m_lSolidNumber, "\r");
    *m_pStream << line;
    return my_check_written(*m_pStream, 1000);
}

// ---- DXF ------------------------------------------------------------------------

GkPolygonDXFOutput::GkPolygonDXFOutput(const char* path, GkFileType fileType, unsigned long option, int& failed)
    : m_pStream(new std::ofstream), m_lOption(option), m_eFileType(fileType)
{
    failed = 0;
    if (fileType != GK_FILE_TEXT) {
        // Binary DXF is not written.
        failed = 1;
        GK_REPORT(1001);
        return;
    }
    my_open(*m_pStream, path, failed, 8);
}

GkPolygonDXFOutput::~GkPolygonDXFOutput()
{
    delete m_pStream;
}

std::ostream& GkPolygonDXFOutput::writeDXF_layertag()
{
    return *m_pStream << "8\rMesh\r";
}

std::ostream& GkPolygonDXFOutput::writeDXF_start()
{
    return *m_pStream << "0\rSECTION\r2\rENTITIES\r";
}

std::ostream& GkPolygonDXFOutput::writeDXF_polyline(unsigned long vertexCount, unsigned long faceCount)
{
    *m_pStream << "0\rPOLYLINE\r";
    writeDXF_layertag();
    return *m_pStream << "70\r64\r71\r" << vertexCount << "\r72\r" << faceCount << '\r';
}

std::ostream& GkPolygonDXFOutput::writeDXF_vert(double x, double y, double z)
{
    *m_pStream << "0\rVERTEX\r";
    writeDXF_layertag();
    return *m_pStream << "10\r" << x << "\r20\r" << y << "\r30\r" << z << "\r70\r192\r";
}

std::ostream& GkPolygonDXFOutput::writeDXF_tri(unsigned long a, unsigned long b, unsigned long c)
{
    *m_pStream << "0\rVERTEX\r";
    writeDXF_layertag();
    return *m_pStream << "10\r0\r20\r0\r30\r0\r70\r128\r71\r" << a << "\r72\r" << b << "\r73\r" << c << '\r';
}

std::ostream& GkPolygonDXFOutput::writeDXF_quad(unsigned long a, unsigned long b, unsigned long c, unsigned long d)
{
    writeDXF_tri(a, b, c);
    return *m_pStream << "74\r" << d << '\r';
}

std::ostream& GkPolygonDXFOutput::writeDXF_end()
{
    return *m_pStream << "0\rSEQEND\r0\rENDSEC\r0\rEOF\r";
}

// ---- Wavefront OBJ --------------------------------------------------------------

namespace {

const char kObjMaker[] = "www.kernite.example";

} // namespace

GkWavefrontOBJOutput::GkWavefrontOBJOutput(const char* path, GkFileType fileType, int& failed)
    : m_pStream(new std::ofstream), m_lGroupNumber(1), m_eFileType(fileType), m_lVertexBase(0)
{
    m_eOutputType = GK_POLYOUT_TRIANGLE_MESH;
    if (!my_open(*m_pStream, path, failed, m_eFileType == GK_FILE_TEXT ? 14 : 0))
        return;
    if (m_eFileType == GK_FILE_TEXT)
        *m_pStream << "# OBJ created by " << kObjMaker << '\r';
    else
        my_write_header80(*m_pStream, (std::string("# OBJ file created ") + kObjMaker).c_str());
}

GkWavefrontOBJOutput::~GkWavefrontOBJOutput()
{
    delete m_pStream;
}

GkStatus GkWavefrontOBJOutput::OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices,
                                          GkTA<GkVector3d>& points, GkTA<GkVector3d>& normals,
                                          GkTA<GkVector2d>& uvs, GkSurface*, GkTA<int>&)
{
    std::ostream& out = *m_pStream;
    out << "\rg face group #" << m_lGroupNumber << '\r';
    ++m_lGroupNumber;
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        out << "v " << points[i].x << ' ' << points[i].y << ' ' << points[i].z << '\r';
    for (unsigned long i = 0; i < uvs.GetSize(); ++i)
        out << "vt " << uvs[i].x << ' ' << uvs[i].y << '\r';
    for (unsigned long i = 0; i < normals.GetSize(); ++i)
        out << "vn " << normals[i].x << ' ' << normals[i].y << ' ' << normals[i].z << '\r';
    // A corner names its parameter pair and normal only when the mesh has them.
    const int withUV = uvs.GetSize() ? 1 : 0, withNormal = normals.GetSize() ? 1 : 0;
    unsigned long at = 0;
    for (unsigned long p = 0; p < counts.GetSize(); ++p) {
        out << 'f';
        for (unsigned long c = 0; c < counts[p]; ++c, ++at) {
            if (at >= indices.GetSize() || indices[at] >= points.GetSize()) {
                GK_REPORT(1001);
                return 1001;
            }
            const unsigned long k = m_lVertexBase + indices[at] + 1;
            out << ' ' << k;
            if (withUV)
                out << '/' << k;
            if (withNormal)
                out << (withUV ? "/" : "//") << k;
        }
        out << '\r';
    }
    m_lPrimitiveCount += counts.GetSize();
    m_lVertexTotal += points.GetSize();
    m_lVertexBase += points.GetSize();
    return 1000;
}

GkStatus GkWavefrontOBJOutput::OutputUseMtl(const char* name)
{
    *m_pStream << "usemtl " << (name ? name : "") << '\n';
    return 1000;
}

GkStatus GkWavefrontOBJOutput::AddMltLib(const char* name)
{
    *m_pStream << "mtllib " << (name ? name : "") << '\n';
    return 1000;
}

GkStatus GkWavefrontOBJOutput::CompletedPolygonOutput()
{
    if (!m_pStream->is_open())
        return 1000; // already closed by an earlier completion or the material library
    GkStatus status = my_check_written(*m_pStream, 1000);
    m_pStream->close();
    return status;
}

GkStatus GkWavefrontOBJOutput::WriteMaterialLib(const char* path, const GkTA<GkTA<GkVector3d>*>& colours, int& failed)
{
    delete m_pStream;
    m_pStream = new std::ofstream;
    if (!my_open(*m_pStream, path, failed, 6))
        return 1001;
    std::ostream& out = *m_pStream;
    for (unsigned long i = 0; i < colours.GetSize(); ++i) {
        const GkTA<GkVector3d>* group = colours[i];
        for (unsigned long j = 0; group && j < group->GetSize(); ++j) {
            char name[64];
            snprintf(name, sizeof name, "newmtl Material_%05ld_%06ld\n", (long)i, (long)j);
            const GkVector3d colour = group->GetAt(j);
            out << name << "Kd " << colour.x << ' ' << colour.y << ' ' << colour.z << "\nillum 2\n";
        }
    }
    GkStatus status = my_check_written(out, 1000);
    m_pStream->close();
    return status;
}
