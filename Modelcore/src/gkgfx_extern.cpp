/*
 * Writes triangles, polygons and meshes to STL, SLP, DXF and OBJ files, and keeps the state of a
 * drawing interface whose output end is empty. A writer's constructor opens its file and sets
 * failed; the Output calls then add geometry, and CompletedPolygonOutput, where a writer has it
 * here, writes what is still due and checks the stream. The gkgfx_ functions share a colour, a
 * view volume and an open count held in this file, and pass drawing on to the gkgfx_Output
 * functions. Because s_bGraphicsInitialized is a constant 0, the drawing calls return before they
 * reach those.
 */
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

// Puts the low byte first whatever the byte order of the machine: 0x01020304 is written as 04 03
// 02 01.
void my_put_u32(std::ostream& out, uint32_t value)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char)((value >> (8 * i)) & 0xFF);
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

// Narrows each coordinate to a 4-byte float, 12 bytes in all. The bits are copied with memcpy
// because reading a float through an integer pointer is undefined.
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
    // Flushing first brings out errors still hidden in the buffer, such as a full disk, before
    // good() is asked. A status that already tells of a failure is kept in preference to 1007.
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
    // The classic locale keeps the decimal point a '.' and puts no grouping marks into numbers,
    // whatever global locale the host program has set.
    stream.imbue(std::locale::classic());
    // Zero digits leaves the stream's default number format. The setting stays with the stream, so
    // the writers never set a precision again.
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
    // The text may have at most 79 characters, or the zero fill would pass the end of the block. A
    // text of 27 characters gets one zero, since (27 / 4 + 1) * 4 is 28; one of 28 gets four, up
    // to 32.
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
    // On failure the object still exists, with a stream that is not open; failed is what tells the
    // caller not to go on.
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
    // Deleting the stream closes the file but completes nothing: without CompletedPolygonOutput a
    // text file lacks its last line and a binary file holds its header alone.
    delete m_pStream;
}

// Takes triangles only and ignores the normals passed in: the facet normal comes from the order of
// the three points.
GkStatus GkPolygonSLAOutput::OutputPolygon(unsigned long, unsigned long count, GkVector3d* points, GkVector3d*,
                                           GkVector2d*, GkSurface* surface)
{
    if (count != 3 || !points)
        return 1001;
    std::ostream& out = *m_pStream;
    // The constructor has already opened the first solid, so the first surface must not start
    // another. For surfaces A, A, B the third call ends solid 000001 and starts 000002. This
    // precedes the size test, so a new surface gets its solid even if its first triangle is
    // dropped.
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
    // The limit grows with the size of the coordinates, where rounding is coarser: a dimension of
    // 99 gives 1e-6 * 100 = 1e-4. Adding 1.0 keeps the limit above zero near the origin.
    const double tolerance = 1e-6 * (p0.GetMaxDimension() + 1.0);
    if (e1.Length() < tolerance || e2.Length() < tolerance || e3.Length() < tolerance)
        return 1000; // degenerate: dropped
    GkStatus status = my_unitize(e1);
    if (status == 1000)
        status = my_unitize(e2);
    if (status != 1000)
        return status;
    // The product of two vectors is the cross product. Both edges have unit length by now, so the
    // length of n is the sine of the angle at p0, and a value near zero means three points in a
    // line. Unlike a short edge, that is an error.
    GkVector3d n = e1 * e2;
    if (n.Length() < 1e-12) {
        GK_REPORT(1001);
        return 1001;
    }
    status = my_unitize(n);
    if (status != 1000)
        return status;

    // Counted only once every test is passed, so that in a binary file the count matches the
    // corners stored below.
    ++m_lPrimitiveCount;
    // Binary triangles are held in memory, three corners each, until WriteBinaryRecords runs;
    // their normals are worked out again there.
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

// Adds to the totals only; nothing of the mesh is written or stored.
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
    // The position of the count is kept so that the number can be corrected once the records are
    // out.
    const std::streampos countAt = out.tellp();
    my_put_u32(out, (uint32_t)m_lPrimitiveCount);
    uint32_t written = 0;
    GkStatus status = 1000;
    const unsigned long triangles = m_Facets.size() / 3;
    for (unsigned long t = 0; t < triangles && status == 1000; ++t) {
        const GkVector3d c0 = m_Facets[3 * t], c1 = m_Facets[3 * t + 1], c2 = m_Facets[3 * t + 2];
        GkVector3d e1 = c1 - c0, e2 = c2 - c0;
        // The squared length is compared, so 1e-24 stands for an edge of 1e-12. The triangle is
        // left out and the loop goes on, which makes written fall behind the announced count.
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
        // Two filler bytes end the record: four vectors of 12 bytes and these make 50, the fixed
        // size by which readers step through a binary STL file. Two triangles give 80 + 4 + 2 * 50
        // = 184 bytes.
        out.write("  ", 2);
        ++written;
    }
    // The count announces the records that are in the file, also when the
    // completion stopped early: a reader must not run past the end.
    if (written != (uint32_t)m_lPrimitiveCount) {
        // If five triangles were announced and one was skipped, the 5 is overwritten with 4. The
        // write position then returns to the end, so that later output cannot land on the records.
        const std::streampos end = out.tellp();
        out.seekp(countAt);
        my_put_u32(out, written);
        out.seekp(end);
    }
    return status;
}

// Call it once, after the last polygon, because each call appends the ending, or the binary count
// and records, again.
GkStatus GkPolygonSLAOutput::CompletedPolygonOutput()
{
    GkStatus status = 1000;
    if (m_eFileType == GK_FILE_TEXT) {
        *m_pStream << "endsolid STL file created by Polvex\r";
    } else {
        // Each counted triangle must have left exactly three corners in m_Facets; otherwise
        // nothing is written.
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

// The mode decides how polygons are grouped: 1 starts a solid when the surface changes, 2 starts
// one for each polygon, and other values keep everything in the solid opened here.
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

// Writes all the normals first and then all the points, so entry i of both arrays must belong to
// the same corner. Callers pass pointers, which lets them choose corners without copying vectors.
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
    // A thousand times finer than the STL limit: a dimension of 99 gives 1e-7 here. A triangle
    // below it is dropped and still counts as success.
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
        // The counter is raised before use, so the first solid coloured in the process takes row
        // 1, the fifth row 5 and the sixth row 0.
        const double* colour = rgb[++my_slp_colour_counter() % 6];
        out << "  color " << colour[0] << ' ' << colour[1] << ' ' << colour[2] << '\r';
    }
    // Stored before the kind is examined, so a polygon that is then ignored or refused still
    // counts as the last surface.
    m_pLastSurface = surface;
    // The kinds handled are 0 for a triangle, 1 for a quadrilateral, 3 for a fan and 4 for a
    // strip. Higher kinds are passed over silently, while kind 2 is refused with a report.
    if (kind > 4)
        return 1000;
    if (kind == 2 || !points || !normals || (kind == 0 && count != 3) || (kind == 1 && count != 4)) {
        GK_REPORT(1001);
        return 1001;
    }
    if (kind == 0) {
        // The cross product of two successive edges shows which way the points turn; a negative
        // dot product means they run against the first normal. The vector is not scaled to unit
        // length, so the small margin weighs less on large triangles.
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
    // Five points give three triangles. A fan yields (0,1,2), (0,2,3), (0,3,4) and a strip
    // (0,1,2), (1,3,2), (2,3,4); the swap at odd j keeps all strip triangles turning the same way.
    // Fewer than three points write nothing.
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
    // Refused before the file is opened, so an existing file at that path is not truncated. The
    // stream object exists all the same, and the destructor can delete it.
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

// DXF is made of pairs, a group code on one line and its value on the next. Code 8 is the layer
// name, which the entity writers below put straight after the entity's type.
std::ostream& GkPolygonDXFOutput::writeDXF_layertag()
{
    return *m_pStream << "8\rMesh\r";
}

std::ostream& GkPolygonDXFOutput::writeDXF_start()
{
    return *m_pStream << "0\rSECTION\r2\rENTITIES\r";
}

// Flag 64 marks the polyline as a polyface mesh, whose point records come first and face records
// after. Both counts stand in this heading, so the caller must know them before it writes any
// point.
std::ostream& GkPolygonDXFOutput::writeDXF_polyline(unsigned long vertexCount, unsigned long faceCount)
{
    *m_pStream << "0\rPOLYLINE\r";
    writeDXF_layertag();
    return *m_pStream << "70\r64\r71\r" << vertexCount << "\r72\r" << faceCount << '\r';
}

// The flag 192 is 128 + 64 and marks a record that carries a point; a face record has 128 alone.
std::ostream& GkPolygonDXFOutput::writeDXF_vert(double x, double y, double z)
{
    *m_pStream << "0\rVERTEX\r";
    writeDXF_layertag();
    return *m_pStream << "10\r" << x << "\r20\r" << y << "\r30\r" << z << "\r70\r192\r";
}

// A face is also a VERTEX record, with zero coordinates and the numbers of its corners. Those
// numbers start at 1, in the order in which writeDXF_vert wrote the points.
std::ostream& GkPolygonDXFOutput::writeDXF_tri(unsigned long a, unsigned long b, unsigned long c)
{
    *m_pStream << "0\rVERTEX\r";
    writeDXF_layertag();
    return *m_pStream << "10\r0\r20\r0\r30\r0\r70\r128\r71\r" << a << "\r72\r" << b << "\r73\r" << c << '\r';
}

std::ostream& GkPolygonDXFOutput::writeDXF_quad(unsigned long a, unsigned long b, unsigned long c, unsigned long d)
{
    // The triangle record has no end mark, so the fourth corner can simply be appended. Nothing
    // may be written between these two statements.
    writeDXF_tri(a, b, c);
    return *m_pStream << "74\r" << d << '\r';
}

// SEQEND closes the polyline's list of records, so this belongs after the last point and face.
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
    // The binary header's text is 38 characters long, so zeros fill bytes 38 and 39 and blanks the
    // other 40.
    if (m_eFileType == GK_FILE_TEXT)
        *m_pStream << "# OBJ created by " << kObjMaker << '\r';
    else
        my_write_header80(*m_pStream, (std::string("# OBJ file created ") + kObjMaker).c_str());
}

GkWavefrontOBJOutput::~GkWavefrontOBJOutput()
{
    delete m_pStream;
}

// Writes one group per call, points before faces. The face indices count from 0 within this mesh
// and are turned into numbers that hold for the whole file.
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
    // Runs on through all the faces, since indices is one flat list: counts of 3 and 4 make the
    // first face take entries 0 to 2 and the second 3 to 6.
    unsigned long at = 0;
    for (unsigned long p = 0; p < counts.GetSize(); ++p) {
        out << 'f';
        for (unsigned long c = 0; c < counts[p]; ++c, ++at) {
            // Guards both against counts that add up to more than the index list holds and against
            // an index beyond this mesh's points.
            if (at >= indices.GetSize() || indices[at] >= points.GetSize()) {
                GK_REPORT(1001);
                return 1001;
            }
            // OBJ numbers start at 1 and run on through the file: after a first mesh of 4 points,
            // index 0 of the second becomes 5. The same k also names the parameter pair and the
            // normal, so a mesh that has these must bring one per point, and so must the meshes
            // before it.
            const unsigned long k = m_lVertexBase + indices[at] + 1;
            out << ' ' << k;
            if (withUV)
                out << '/' << k;
            // The double slash marks the absent parameter pair. A corner is thus written as 5,
            // 5/5, 5//5 or 5/5/5.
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

// A material holds for the faces that follow it in the file, so call this before the OutputMesh it
// is meant for.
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

// Takes over the writer's stream, so the mesh file must be finished first. Deleting the stream
// closes that file without checking it; only an earlier CompletedPolygonOutput tells whether it
// was written in full.
GkStatus GkWavefrontOBJOutput::WriteMaterialLib(const char* path, const GkTA<GkTA<GkVector3d>*>& colours, int& failed)
{
    delete m_pStream;
    m_pStream = new std::ofstream;
    if (!my_open(*m_pStream, path, failed, 6))
        return 1001;
    std::ostream& out = *m_pStream;
    for (unsigned long i = 0; i < colours.GetSize(); ++i) {
        // A null group is skipped but keeps its number, so names follow the position in the array:
        // colour 3 of group 2 is always Material_00002_000003.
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

// ---- Graphics hooks -------------------------------------------------------------

namespace {

double s_dRed = 0.0, s_dGreen = 0.0, s_dBlue = 0.0;
int s_bDrawImmediate = 0;
const double s_dLineWidth = 1.0;
const double s_dPointSize = 4.0;
unsigned long s_lNumOpened = 0;
// Nothing sets it: no back end draws in this system.
const int s_bGraphicsInitialized = 0;
GkVector3d s_sMid(0.0, 0.0, 0.0), s_sSize(0.0, 0.0, 0.0);
int s_bInvokeUICallback = 1;

// Black would not show on the usual background: surfaces and triangles take grey.
void my_dark_aware_colour()
{
    // Grey is sent only to the output; the stored colour is untouched and gkgfx_GetColor still
    // returns the dark one. All three parts must be below 0.1, so (0, 0, 0.2) stays as it is.
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    if (s_dRed < 0.1 && s_dGreen < 0.1 && s_dBlue < 0.1)
        gkgfx_OutputColor(0.7, 0.7, 0.7);
}

} // namespace

// These four have external linkage, unlike the variables above, so code in other files can read
// and set them directly.
int s_bDoShading = 0;
GkDrawLineCallBack DrawLineCallBack = nullptr;
GkDrawPointCallBack DrawPointCallBack = nullptr;
GkDrawPolyLineCallBack DrawPolyLineCallBack = nullptr;

void gkgfx_SetColor(double red, double green, double blue)
{
    s_dRed = red;
    s_dGreen = green;
    s_dBlue = blue;
    gkgfx_OutputColor(red, green, blue);
}

void gkgfx_GetColor(double& red, double& green, double& blue)
{
    red = s_dRed;
    green = s_dGreen;
    blue = s_dBlue;
}

void gkgfx_ChangeColor()
{
    // Raised before use and kept for the whole process, so the first call gives entry 1, blue, and
    // entry 0 comes up at the sixth.
    static long counter = 0;
    static const double colours[6][3] = {{1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    ++counter;
    const double* c = colours[counter % 6];
    gkgfx_SetColor(c[0], c[1], c[2]);
}

void gkgfx_SetShadedMode(int shaded)
{
    // Remembered as well as passed on, because gkgfx_NewNurbsRenderer reads it when it sets up a
    // renderer.
    s_bDoShading = shaded;
    gkgfx_OutputSetShadingMode(shaded);
}

int gkgfx_GetShadedMode() { return s_bDoShading; }
void gkgfx_SetDrawImmediate(int immediate) { s_bDrawImmediate = immediate; }
int gkgfx_GetDrawImmediate() { return s_bDrawImmediate; }
// The width is a constant: the setter below ignores its argument, and this value does not change.
double gkgfx_GetLineWidth() { return s_dLineWidth; }
void gkgfx_SetLineWidth(double) {}
void gkgfx_SetPointSize(double) {}
void gkgfx_SetDashedLines(int) {}

// The arguments come as a middle and a size for each axis, but are stored as one vector of middles
// and one of sizes.
void gkgfx_SetViewVolume(double xMid, double xSize, double yMid, double ySize, double zMid, double zSize)
{
    s_sMid = GkVector3d(xMid, yMid, zMid);
    s_sSize = GkVector3d(xSize, ySize, zSize);
}

void gkgfx_GetViewVolume(GkVector3d& mid, GkVector3d& size)
{
    mid = s_sMid;
    size = s_sSize;
}

// A larger volume shows more of the scene, so doubling it zooms out. Halving undoes it exactly.
void gkgfx_ZoomOut() { s_sSize = 2.0 * s_sSize; }
void gkgfx_ZoomIn() { s_sSize = 0.5 * s_sSize; }

void gkgfx_ZoomBox(double fx, double fy, double scale)
{
    // The shift is a fraction of the current size, so the middle must move before the size is
    // scaled. With middle 0, size 10, fx 0.25 and scale 0.5, the x middle becomes 2.5 and the size
    // 5. The z middle stays, though the z size is scaled too.
    s_sMid.x += s_sSize.x * fx;
    s_sMid.y += s_sSize.y * fy;
    s_sSize = scale * s_sSize;
}

void gkgfx_Open()
{
    // The count is unsigned, so a gkgfx_Close at zero wraps it to a huge number; this test brings
    // it back to zero at the next opening.
    if (s_lNumOpened > 10000)
        s_lNumOpened = 0;
    // Only the outermost opening sends the colour; nested ones just count. Without graphics the
    // function returns before counting, so the number stays at zero.
    if (s_lNumOpened == 0) {
        if (!s_bGraphicsInitialized)
            return;
        gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    }
    ++s_lNumOpened;
}

void gkgfx_Close()
{
    --s_lNumOpened;
    // The list is closed only by the call that matches the outermost opening.
    if (s_lNumOpened == 0) {
        if (!s_bGraphicsInitialized)
            return;
        gkgfx_OutputCloseList();
    }
    if (s_bDrawImmediate)
        gkgfx_DrawLists();
}

unsigned long gkgfx_GetNumOpened() { return s_lNumOpened; }

void my_gfx_loop()
{
    gkgfx_SetDrawImmediate(1);
    gkgfx_DrawLists();
}

void gkgfx_Initialize(const GkContext&) { gkgfx_OutputInitialize(); }
void gkgfx_Terminate() { gkgfx_Erase(); }
void gkgfx_InitStandAloneDebug() { s_bInvokeUICallback = 0; }
void gkgfx_Erase() {}
void gkgfx_DrawLists() {}
void gkgfx_AddToDisplayList(unsigned long) {}
void gkgfx_Load4x4ViewMatrix(double*) {}
void gkgfx_SetDrawLineCallBack(GkDrawLineCallBack callback) { DrawLineCallBack = callback; }
void gkgfx_SetDrawPointCallBack(GkDrawPointCallBack callback) { DrawPointCallBack = callback; }
void gkgfx_SetDrawPolyLineCallBack(GkDrawPolyLineCallBack callback) { DrawPolyLineCallBack = callback; }

int gkgfx_DrawPoint(double x, double y, double z)
{
    if (!s_bGraphicsInitialized)
        return 0;
    // Colour and size are sent ahead of the point because gkgfx_OutputPoint receives coordinates
    // only. The result is 0 whether or not something was drawn, so it tells the caller nothing.
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    gkgfx_OutputPointSize(s_dPointSize);
    gkgfx_OutputPoint(x, y, z);
    return 0;
}

int gkgfx_DrawLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    if (!s_bGraphicsInitialized)
        return 0;
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    gkgfx_OutputLineWidth(s_dLineWidth);
    gkgfx_OutputLine(x1, y1, z1, x2, y2, z2);
    return 0;
}

// The array holds three numbers per point, so count is the number of points and not of values.
int gkgfx_DrawPolyline(double* xyz, long count)
{
    if (!s_bGraphicsInitialized)
        return 0;
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    gkgfx_OutputLineWidth(s_dLineWidth);
    gkgfx_OutputPolyline(xyz, count);
    return 0;
}

int gkgfx_DrawTriangle(const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3, const GkVector3d* normal1,
                       const GkVector3d* normal2, const GkVector3d* normal3)
{
    if (!s_bGraphicsInitialized)
        return 0;
    // Filled shapes use the grey substitute for dark colours; points, lines and curves are sent in
    // the stored colour as it is.
    my_dark_aware_colour();
    gkgfx_OutputTriangle(p1, p2, p3, normal1, normal2, normal3);
    return 0;
}

int gkgfx_BeginSurface(void* renderer)
{
    if (!s_bGraphicsInitialized)
        return 0;
    my_dark_aware_colour();
    gkgfx_OutputBeginSurface(renderer);
    return 0;
}

int gkgfx_EndSurface(void* renderer)
{
    if (!s_bGraphicsInitialized)
        return 0;
    my_dark_aware_colour();
    gkgfx_OutputEndSurface(renderer);
    return 0;
}

int gkgfx_NurbsSurface(void* renderer, unsigned long uKnotCount, unsigned long vKnotCount, float* uKnots,
                       float* vKnots, unsigned long uStride, unsigned long vStride, float* points,
                       unsigned long uOrder, unsigned long vOrder, int type)
{
    if (!s_bGraphicsInitialized)
        return 0;
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    gkgfx_OutputNurbsSurface(renderer, uKnotCount, vKnotCount, uKnots, vKnots, uStride, vStride, points, uOrder,
                             vOrder, type);
    return 0;
}

int gkgfx_BeginCurve(void* renderer)
{
    if (!s_bGraphicsInitialized)
        return 0;
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    gkgfx_OutputBeginCurve(renderer);
    return 0;
}

int gkgfx_NurbsCurve(void* renderer, unsigned long knotCount, float* knots, unsigned long stride, float* points,
                     unsigned long order, int type, int trim)
{
    if (!s_bGraphicsInitialized)
        return 0;
    gkgfx_OutputColor(s_dRed, s_dGreen, s_dBlue);
    gkgfx_OutputNurbsCurve(renderer, knotCount, knots, stride, points, order, type, trim);
    return 0;
}

int gkgfx_EndCurve(void* renderer)
{
    if (s_bGraphicsInitialized)
        gkgfx_OutputEndCurve(renderer);
    return 0;
}

int gkgfx_BeginTrim(void* renderer)
{
    if (s_bGraphicsInitialized)
        gkgfx_OutputBeginTrim(renderer);
    return 0;
}

int gkgfx_EndTrim(void* renderer)
{
    if (s_bGraphicsInitialized)
        gkgfx_OutputEndTrim(renderer);
    return 0;
}

void* gkgfx_NewNurbsRenderer()
{
    if (!s_bGraphicsInitialized)
        return nullptr;
    void* renderer = gkgfx_OutputNewNurbsRenderer();
    // The shading mode is read once, at creation; a later gkgfx_SetShadedMode does not repeat this
    // set-up.
    gkgfx_OutputSetUpNurbsRenderer(renderer, s_bDoShading, 25.0);
    return renderer;
}

int gkgfx_DeleteNurbsRenderer(void* renderer)
{
    if (s_bGraphicsInitialized)
        gkgfx_OutputDeleteNurbsRenderer(renderer);
    return 0;
}

// From here on the functions take the calls made above and, but for gkgfx_OutputLine, have nothing
// in them. Filling them in would not be enough to draw, since the callers stop at
// s_bGraphicsInitialized.
void gkgfx_OutputPushMatrix() {}
void gkgfx_OutputPopMatrix() {}
void gkgfx_OutputPlacement(const GkAxis2Placement&) {}
void gkgfx_OutputInitialize() {}
void gkgfx_OutputCallList(unsigned long) {}
void gkgfx_OutputDeleteList(unsigned long) {}
void gkgfx_OutputSetUpNurbsRenderer(void*, int, double) {}
void gkgfx_OutputSetShader(int, int) {}
void gkgfx_OutputSetShadingMode(int) {}
void* gkgfx_OutputNewNurbsRenderer() { return nullptr; }
void gkgfx_OutputDeleteNurbsRenderer(void*) {}
void gkgfx_OutputBeginSurface(void*) {}
void gkgfx_OutputEndSurface(void*) {}
void gkgfx_OutputNurbsSurface(void*, unsigned long, unsigned long, float*, float*, unsigned long, unsigned long,
                              float*, unsigned long, unsigned long, int)
{
}
void gkgfx_OutputBeginCurve(void*) {}
void gkgfx_OutputEndCurve(void*) {}
void gkgfx_OutputNurbsCurve(void*, unsigned long, float*, unsigned long, float*, unsigned long, int, int) {}
void gkgfx_OutputBeginTrim(void*) {}
void gkgfx_OutputEndTrim(void*) {}
int gkgfx_OutputOpenList(int) { return 0; }
void gkgfx_OutputCloseList() {}
void gkgfx_OutputPoint(double, double, double) {}
void gkgfx_OutputPointSize(double) {}
void gkgfx_OutputLineWidth(double) {}
void gkgfx_OutputColor(double, double, double) {}
void gkgfx_OutputDashedLines(int) {}

void gkgfx_OutputLine(double x1, double y1, double z1, double x2, double y2, double z2)
{
    // A line goes out as a polyline of two points, so both share one output path. The array lives
    // on the stack, and gkgfx_OutputPolyline must not keep the pointer after it returns.
    double xyz[6] = {x1, y1, z1, x2, y2, z2};
    gkgfx_OutputPolyline(xyz, 2);
}

void gkgfx_OutputPolyline(double*, long) {}
void gkgfx_OutputTriangle(const GkVector3d&, const GkVector3d&, const GkVector3d&, const GkVector3d*,
                          const GkVector3d*, const GkVector3d*)
{
}
void my_vertex_callback(void*) {}
void gkgfx_OutputHolyPolygon(unsigned long, const unsigned long*, const GkVector3d*, const GkVector3d*) {}
void gkgfx_OutputPolygons(unsigned long, unsigned long, const GkVector3d*, const GkVector3d*) {}
