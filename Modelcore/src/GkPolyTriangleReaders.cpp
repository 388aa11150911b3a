// Triangles of polygon files one at a time: ASCII STL facets, binary STL
// records and raw triangle text. The importers own the file and its header;
// these readers only deliver the next triangle or tell the end.

#include "GkPolyTriangleReaders.h"

#include "gkos_error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#define GK_POLY_REPORT(code) gkos_ErrorMessage((long)(code), "GkPoly", (unsigned long)__LINE__, (char const*)0)

namespace {

const int kLineChars = 256; // the line buffer, terminator included

enum my_line_result { MY_LINE = 0, MY_LINE_END = 1, MY_LINE_TOO_LONG = 2 };

// One line into the buffer without its line end (a line feed, a carriage
// return, or both in that order). MY_LINE_END when the stream
// had nothing left; a last line without a line end is still a line.
my_line_result my_get_line(std::istream& in, char* line)
{
    int length = 0;
    int any = 0;
    for (;;) {
        int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        any = 1;
        if (c == '\n')
            break;
        // The kernel's own STL writer ends its lines with a carriage return
        // alone; a carriage return and line feed pair is one line end.
        if (c == '\r') {
            if (in.peek() == '\n')
                in.get();
            break;
        }
        if (length >= kLineChars - 1)
            return MY_LINE_TOO_LONG;
        line[length++] = (char)c;
    }
    line[length] = 0;
    return any ? MY_LINE : MY_LINE_END;
}

int my_is_blank(const char* line)
{
    for (; *line; ++line)
        if (*line != ' ' && *line != '\t' && *line != '\r' && *line != '\v' && *line != '\f')
            return 0;
    return 1;
}

int my_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The first line of a unit; blank lines before it are passed over, so blank
// lines between triangles and at the end of a file are harmless.
my_line_result my_get_first_line(std::istream& in, char* line)
{
    for (;;) {
        my_line_result got = my_get_line(in, line);
        if (got != MY_LINE || !my_is_blank(line))
            return got;
    }
}

// A scanf-style match of "%lf" fields and literal text, where a blank in the
// pattern matches any run of white space (also none). Values are stored as
// they are read; the match stops at the first difference. Returns the number
// of values read. Numbers are read in the classic form whatever the locale.
int my_scan(const char* line, const char* pattern, double* values)
{
    const char* p = line;
    const char* end = line + strlen(line);
    int got = 0;
    for (const char* q = pattern; *q;) {
        if (my_space(*q)) {
            while (p < end && my_space(*p))
                ++p;
            ++q;
            continue;
        }
        if (q[0] == '%' && q[1] == 'l' && q[2] == 'f') {
            while (p < end && my_space(*p))
                ++p;
            const char* start = p;
            if (start < end && *start == '+' && start + 1 < end && start[1] != '-')
                ++start;
            double value = 0.0;
            std::from_chars_result r = std::from_chars(start, end, value, std::chars_format::general);
            if (r.ec != std::errc() || !std::isfinite(value))
                return got;
            values[got++] = value;
            p = r.ptr;
            q += 3;
            continue;
        }
        if (p >= end || *p != *q)
            return got;
        ++p;
        ++q;
    }
    return got;
}

// Parses into the vector as far as the line goes; the rest stays.
int my_scan_vector(const char* line, const char* pattern, GkVector3d& vector)
{
    double values[3] = {vector.x, vector.y, vector.z};
    int got = my_scan(line, pattern, values);
    vector = GkVector3d(values[0], values[1], values[2]);
    return got;
}

long my_fail(int& end, unsigned long line)
{
    gkos_ErrorMessage(1001L, "GkPoly", line, (char const*)0);
    end = 1;
    return 1001;
}

#define GK_TRI_FAIL() my_fail(end, (unsigned long)__LINE__)

int my_is_end_marker(const char* line)
{
    static const char* const markers[] = {"endsolid", " endsolid", "  endsolid",
                                          "end solid", " end solid", "  end solid"};
    for (const char* marker : markers)
        if (strncmp(line, marker, 8) == 0)
            return 1;
    return 0;
}

long my_read_ascii_stl(std::istream& in, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, GkVector3d& normal,
                       int& end)
{
    char line[kLineChars];
    my_line_result got = my_get_first_line(in, line);
    if (got == MY_LINE_TOO_LONG)
        return GK_TRI_FAIL();
    if (got == MY_LINE_END || my_is_end_marker(line)) {
        end = 1;
        return 1000;
    }
    my_scan_vector(line, " facet normal %lf %lf %lf\n", normal);
    GkVector3d* vertices[3] = {&v1, &v2, &v3};
    for (int k = 2; k <= 7; ++k) {
        got = my_get_line(in, line);
        if (got != MY_LINE)
            return GK_TRI_FAIL();
        // A vertex line that does not fit is no failure: what it does not
        // give stays as the caller set it.
        if (k >= 3 && k <= 5)
            my_scan_vector(line, "   vertex %lf %lf %lf\n", *vertices[k - 3]);
    }
    return 1000;
}

float my_float(const unsigned char* bytes)
{
    uint32_t bits = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
                    ((uint32_t)bytes[3] << 24);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

long my_read_binary_stl(std::istream& in, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, GkVector3d& normal,
                        int& end)
{
    unsigned char record[50];
    in.read(reinterpret_cast<char*>(record), 50);
    std::streamsize got = in.gcount();
    if (got == 0) {
        end = 1;
        return 1000;
    }
    if (got < 50)
        return GK_TRI_FAIL();
    GkVector3d* targets[4] = {&normal, &v1, &v2, &v3};
    for (int i = 0; i < 4; ++i) {
        const unsigned char* p = record + 12 * i;
        *targets[i] = GkVector3d((double)my_float(p), (double)my_float(p + 4), (double)my_float(p + 8));
    }
    return 1000;
}

// The three vertex lines of a raw triangle, and its closing line.
// closedAtEnd: set when the closing line reached the end of the stream.
long my_read_raw(std::istream& in, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, int& end, int& closedAtEnd)
{
    char line[kLineChars];
    closedAtEnd = 0;
    my_line_result got = my_get_first_line(in, line);
    if (got == MY_LINE_TOO_LONG)
        return GK_TRI_FAIL();
    if (got == MY_LINE_END) {
        end = 1;
        return 1000;
    }
    // Lines that do not fit their patterns are no failure: what they do not
    // give stays as the caller set it, and the next triangle is read.
    my_scan_vector(line, "triangle {   <%lf, %lf, %lf>", v1);
    GkVector3d* rest[2] = {&v2, &v3};
    for (int k = 0; k < 2; ++k) {
        if (my_get_line(in, line) != MY_LINE)
            return GK_TRI_FAIL();
        my_scan_vector(line, "   <%lf, %lf, %lf", *rest[k]);
    }
    got = my_get_line(in, line);
    if (got == MY_LINE_TOO_LONG)
        return GK_TRI_FAIL();
    closedAtEnd = in.eof() ? 1 : 0;
    return 1000;
}

} // namespace

long gkpoly_ReadTriangle(std::istream& stream, GkPolygonFileType type, GkVector3d& v1, GkVector3d& v2,
                         GkVector3d& v3, GkVector3d& normal, int& end)
{
    end = 0;
    switch (type) {
    case GK_POLYGON_FILE_ASCII_STL:
        return my_read_ascii_stl(stream, v1, v2, v3, normal, end);
    case GK_POLYGON_FILE_BINARY_STL:
        return my_read_binary_stl(stream, v1, v2, v3, normal, end);
    case GK_POLYGON_FILE_RAW: {
        int closedAtEnd = 0;
        return my_read_raw(stream, v1, v2, v3, end, closedAtEnd);
    }
    default:
        return 1000;
    }
}

long gkpoly_ReadRawTriangle(std::istream& stream, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, int& end)
{
    end = 0;
    int closedAtEnd = 0;
    long status = my_read_raw(stream, v1, v2, v3, end, closedAtEnd);
    // The closing line reached the end of the file: the end is told together
    // with the triangle, which the caller drops.
    if (status == 1000 && closedAtEnd)
        end = 1;
    return status;
}

void my_read_triangle(std::istream& stream, GkPolygonFileType type, GkVector3d& v1, GkVector3d& v2,
                      GkVector3d& v3, GkVector3d& normal, int& end)
{
    // A failure ends the caller's loop: no triangle follows a damaged one.
    gkpoly_ReadTriangle(stream, type, v1, v2, v3, normal, end);
}

long my_read_raw_triangle(std::istream& stream, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, int& end)
{
    return gkpoly_ReadRawTriangle(stream, v1, v2, v3, end);
}
