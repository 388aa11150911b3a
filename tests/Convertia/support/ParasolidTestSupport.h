#ifndef PARASOLIDTESTSUPPORT_H
#define PARASOLIDTESTSUPPORT_H

// Transmit files made in memory: a big-endian byte writer for the binary
// form, and reading a text or byte image into a file object.

#include "QxParasolidFile.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include "QxParasolidAutoSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qxtest {

// Big-endian values of the neutral binary form.
class PsBytes {
public:
    PsBytes& u8(unsigned v)
    {
        bytes += static_cast<char>(v & 0xFF);
        return *this;
    }
    PsBytes& i16(int v) { return u8(static_cast<unsigned>(v) >> 8).u8(static_cast<unsigned>(v)); }
    PsBytes& i32(std::int64_t v)
    {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        return u8(u >> 24).u8(u >> 16).u8(u >> 8).u8(u);
    }
    PsBytes& f64(double v)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int s = 56; s >= 0; s -= 8)
            u8(static_cast<unsigned>(u >> s));
        return *this;
    }
    // A node index as the binary form stores it: one more than the index,
    // in two 16-bit halves when it does not fit one.
    PsBytes& ptr(std::uint32_t index)
    {
        std::uint32_t stored = index + 1;
        if (stored <= 32767)
            return i16(static_cast<int>(stored));
        std::uint32_t low = (stored - 1) % 32767 + 1; // stored = high * 32767 + low, low in 1..32767
        return i16(-static_cast<int>(low)).i16(static_cast<int>((stored - low) / 32767));
    }
    PsBytes& text(std::string const& s)
    {
        bytes += s;
        return *this;
    }
    PsBytes& mid(std::string const& s) { return i16(static_cast<int>(s.size())).text(s); }
    PsBytes& longString(std::string const& s) { return i32(static_cast<std::int64_t>(s.size())).text(s); }
    std::string bytes;
};

// Reads a transmit-file image held in memory.
inline long ReadTransmit(std::string const& image, QxParasolidFile& file, MessageKeeper& log,
                         QxProgressTrackerInterface* tracker = nullptr)
{
    MemoryInput input(image);
    QxLowLevelAsciiReader reader(false);
    long status = reader.AttachInput(input);
    if (status != 1000)
        return status;
    return file.Read(reader, log, tracker);
}

// Everything DebugDump writes: node indexes, type names, fields and values.
inline std::string DumpOf(QxParasolidFile const& file)
{
    testing::internal::CaptureStdout();
    file.DebugDump();
    return testing::internal::GetCapturedStdout();
}


// Text nodes in the built-in layouts of one schema version: every field gets
// its kind's zero unless the caller gives its text (a run: "count|elements").
class PsTextNodes {
public:
    explicit PsTextNodes(unsigned int version = 13006) : version(version)
    {
        KeepLogger log;
        std::string text = "SCH_1400000_" + std::to_string(version);
        schema.SetFrameFromVersion(QxStdString("k"), QxStdString(text.c_str()), log);
        QxParasolidInlineSchema::MakeSchema(schema);
    }

    std::string Node(int type, unsigned int index, std::map<std::string, std::string> const& given = {}) const
    {
        QxParasolidObjectIO const* layout = nullptr;
        if (schema.GetTypeIO(type, layout) != 1000)
            return "";
        std::string head = std::to_string(type) + " ";
        std::string fields;
        for (std::uint32_t i = 0; i < layout->GetFieldCount(); ++i) {
            QxParasolidDatumIO const* field = layout->GetField(i);
            std::string name = field->GetFieldName().c_str();
            auto found = given.find(name);
            if (field == layout->GetVariableLengthField()) {
                std::string value = found == given.end() ? "0|" : found->second;
                head += value.substr(0, value.find('|')) + " ";
                fields += value.substr(value.find('|') + 1);
            } else if (found != given.end()) {
                fields += found->second;
            } else {
                fields += Zero(*field);
            }
        }
        return head + std::to_string(index) + " " + fields;
    }

    // A whole file: preamble, the nodes, the terminator.
    std::string File(std::string const& nodes) const
    {
        std::string schemaText = "SCH_1400000_" + std::to_string(version);
        return "T6 KERNEL" + std::to_string(schemaText.size()) + " " + schemaText + " 0 " + nodes + " 1 0 ";
    }

private:
    static std::string Zero(QxParasolidDatumIO const& field)
    {
        QxParasolidDatumIO* f = const_cast<QxParasolidDatumIO*>(&field);
        std::uint32_t n = 1;
#define PS_TEST_FIXED(K, T, P, CODE, L)                                          \
        if (auto* fixed = dynamic_cast<QxParasolid##K##FixedVectorIO*>(f))       \
            n = fixed->GetCount();
        QX_PARASOLID_KINDS(PS_TEST_FIXED)
#undef PS_TEST_FIXED
        std::string one = "0 ";
        if (dynamic_cast<QxParasolidCharIO*>(f) || dynamic_cast<QxParasolidCharFixedVectorIO*>(f))
            one = "+";
        else if (dynamic_cast<QxParasolidLogicalIO*>(f) || dynamic_cast<QxParasolidLogicalFixedVectorIO*>(f))
            one = "F";
        else if (dynamic_cast<QxParasolidVectorIO*>(f) || dynamic_cast<QxParasolidIntersectionPointIO*>(f) ||
                 dynamic_cast<QxParasolidVectorFixedVectorIO*>(f))
            one = "0 0 0 ";
        else if (dynamic_cast<QxParasolidIntervalIO*>(f) || dynamic_cast<QxParasolidIntervalFixedVectorIO*>(f))
            one = "0 0 ";
        else if (dynamic_cast<QxParasolidBoxIO*>(f))
            one = "0 0 0 0 0 0 ";
        std::string all;
        for (std::uint32_t i = 0; i < n; ++i)
            all += one;
        return all;
    }

    unsigned int version;
    QxParasolidSchema schema;
};

inline std::string PsRef(unsigned int i)
{
    return std::to_string(i) + " ";
}

// The unit block [0,1]^3 as a body (node 1) with one region, one shell whose
// front-face chain holds the six faces, planes, lines, points and vertices.
// badSurface gives the first face a surface node of a type the import cannot
// convert; reversedFace flips the sense of the last face and its plane;
// open leaves the last face out, a sheet of five faces whose four open
// edges have one fin each.
inline std::string ParasolidBlockFile(bool badSurface = false, bool reversedFace = false, bool open = false)
{
    PsTextNodes t;
    double const corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Faces counter-clockwise seen from outside, with the outward normal.
    int const faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    double const normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    unsigned int const body = 1, region = 2, shell = 3;
    unsigned int next = 10;
    unsigned int point[8], vertex[8];
    for (int i = 0; i < 8; ++i) {
        point[i] = next++;
        vertex[i] = next++;
    }
    std::map<std::pair<int, int>, unsigned int> edges, lines;
    for (auto const& f : faces)
        for (int k = 0; k < 4; ++k) {
            auto key = std::make_pair(std::min(f[k], f[(k + 1) % 4]), std::max(f[k], f[(k + 1) % 4]));
            if (!edges.count(key)) {
                edges[key] = next++;
                lines[key] = next++;
            }
        }
    unsigned int face[6], loop[6], plane[6], fin[6][4];
    for (int i = 0; i < 6; ++i) {
        face[i] = next++;
        loop[i] = next++;
        plane[i] = next++;
        for (int k = 0; k < 4; ++k)
            fin[i][k] = next++;
    }
    // The other fin of every edge.
    std::map<std::pair<int, int>, std::vector<unsigned int>> finsOf;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            finsOf[std::make_pair(std::min(faces[i][k], faces[i][(k + 1) % 4]),
                                  std::max(faces[i][k], faces[i][(k + 1) % 4]))]
                .push_back(fin[i][k]);

    auto vec = [](double const* v) {
        return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " ";
    };
    std::string s = t.Node(12, body, {{"res_linear", "1e-06 "}, {"region", PsRef(region)}, {"shell", PsRef(shell)}});
    s += t.Node(19, region, {{"body", PsRef(body)}, {"shell", PsRef(shell)}});
    s += t.Node(13, shell, {{"body", PsRef(body)}, {"region", PsRef(region)}, {"front_face", PsRef(face[0])}});
    for (int i = 0; i < 8; ++i) {
        s += t.Node(29, point[i], {{"pvec", vec(corner[i])}});
        s += t.Node(18, vertex[i], {{"point", PsRef(point[i])}});
    }
    for (auto const& e : edges) {
        auto const& key = e.first;
        double dir[3] = {corner[key.second][0] - corner[key.first][0], corner[key.second][1] - corner[key.first][1],
                         corner[key.second][2] - corner[key.first][2]};
        s += t.Node(16, e.second, {{"curve", PsRef(lines[key])}, {"halfedge", PsRef(finsOf[key][0])}, {"tolerance", "? "}});
        s += t.Node(30, lines[key], {{"pvec", vec(corner[key.first])}, {"direction", vec(dir)}});
    }
    int const kept = open ? 5 : 6;
    for (int i = 0; i < kept; ++i) {
        bool flip = reversedFace && i == 5;
        char const* sense = flip ? "-" : "+";
        double n[3] = {normals[i][0], normals[i][1], normals[i][2]};
        if (flip)
            for (double& c : n)
                c = -c;
        // An x axis across the normal: x for the z faces, z for the y faces, y for the x faces.
        double x[3] = {n[2] != 0 ? 1.0 : 0.0, n[0] != 0 ? 1.0 : 0.0, n[1] != 0 ? 1.0 : 0.0};
        s += t.Node(14, face[i], {{"loop", PsRef(loop[i])}, {"surface", PsRef(plane[i])}, {"shell", PsRef(shell)},
                                  {"sense", sense}, {"next_front", PsRef(i + 1 < kept ? face[i + 1] : 0)}});
        s += t.Node(15, loop[i], {{"halfedge", PsRef(fin[i][0])}, {"face", PsRef(face[i])}});
        if (badSurface && i == 0)
            s += t.Node(33, plane[i], {{"origin", vec(corner[faces[i][0]])}});
        else
            s += t.Node(50, plane[i], {{"pvec", vec(corner[faces[i][0]])}, {"normal", vec(n)}, {"x_axis", vec(x)},
                                       {"sense", sense}});
        for (int k = 0; k < 4; ++k) {
            int a = faces[i][k], b = faces[i][(k + 1) % 4];
            auto key = std::make_pair(std::min(a, b), std::max(a, b));
            unsigned int other = finsOf[key][0] == fin[i][k] ? finsOf[key][1] : finsOf[key][0];
            if (open && (other - fin[kept][0]) < 4u && other >= fin[kept][0])
                other = fin[i][k]; // the left-out face's fin: the edge is open
            s += t.Node(17, fin[i][k], {{"loop", PsRef(loop[i])},
                                        {"forward", PsRef(fin[i][(k + 1) % 4])},
                                        {"backward", PsRef(fin[i][(k + 3) % 4])},
                                        {"vertex", PsRef(vertex[b])},
                                        {"other", PsRef(other)},
                                        {"edge", PsRef(edges[key])},
                                        {"sense", a < b ? "+" : "-"}});
        }
    }
    return t.File(s);
}

} // namespace qxtest

#endif
