#include "gkgfx_extern.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale>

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

const char kStlBinaryTitle[] = " STL file created by Polvex";

} // namespace

// ---- STL ------------------------------------------------------------------------

GkPolygonSLAOutput::GkPolygonSLAOutput(const char* path, GkFileType fileType, unsigned long perSurface, int& failed)
    : m_pStream(new std::ofstream), m_lPerSurface(perSurface), m_pLastSurface(nullptr), m_lSolidNumber(1),
      m_eFileType(fileType)
{
    m_eOutputType = GK_POLYOUT_POLYGONS;
    m_bGenerateNormals = 0;
    failed = 0;
    if (path)
        m_pStream->open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!path || !m_pStream->good()) {
        failed = 1;
        GK_REPORT(1001);
        return;
    }
    m_pStream->imbue(std::locale::classic());
    if (m_eFileType == GK_FILE_TEXT) {
        m_pStream->setf(std::ios::fixed, std::ios::floatfield);
        m_pStream->precision(14);
        char line[64];
        snprintf(line, sizeof line, "solid data__%06ld created by Polvex%s", m_lSolidNumber, "\r");
        *m_pStream << line;
    } else {
        char header[80];
        memset(header, ' ', sizeof header);
        memcpy(header, kStlBinaryTitle, sizeof kStlBinaryTitle); // with its terminating zero at byte 27
        m_pStream->write(header, sizeof header);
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
    if (!m_pStream->is_open()) {
        GK_REPORT(1001);
        return 1001;
    }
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
    m_pStream->flush();
    if (status == 1000 && !m_pStream->good()) {
        // A full disk or a lost file: the file is not what was asked for.
        GK_REPORT(1007);
        return 1007;
    }
    return status;
}
