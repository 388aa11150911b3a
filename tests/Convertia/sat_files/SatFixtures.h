#ifndef SATFIXTURES_H
#define SATFIXTURES_H

// Hand-made SAT text for the kernel read tests: one body of one lump whose
// shells are axis-aligned boxes of planes and lines (or spheres without
// edges), written in the record layout of a chosen SAT version, and the
// kernel read of such text.

#include "QxKalyxSat.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkPoly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace satfiles {

// One shell of the lump: a box [lo, hi] or a sphere (centre lo, radius
// hi[0]). An inward shell faces into itself, as a void does. A face named in
// flipped has its surface written the other way round with the opposite
// sense, so that it still faces where the shell says.
struct Shell {
    bool sphere = false;
    double lo[3] = {0, 0, 0};
    double hi[3] = {1, 1, 1};
    bool inward = false;
    std::vector<int> flipped;
    // Further boxes in the same shell, each given as its low and high
    // corner; they share the corners and edges they meet at. With
    // interleaveRings the coedges of an edge that four faces meet at are
    // ringed so that neighbours in the ring belong to different boxes.
    std::vector<std::array<double, 6>> more;
    bool interleaveRings = false;
};

// Writes the records of one body. Extra is inserted as the body's first own
// field (a field that later versions add there); trailing is appended to
// every face record after the fields of the version.
class SatWriter {
public:
    SatWriter(int version, std::string extra = "", std::string trailing = "")
        : m_version(version), m_extra(std::move(extra)), m_trailing(std::move(trailing))
    {
    }

    std::string Text(std::vector<Shell> const& shells, std::string const& headerExtra = "")
    {
        m_records.clear();
        Add("body", "");  // 0
        Add("lump", "");  // 1
        std::vector<int> shellRecords;
        for (size_t i = 0; i < shells.size(); ++i)
            shellRecords.push_back(Add("shell", ""));
        m_records[0].second = m_extra + Ptr(1) + Ptr(-1) + Ptr(-1) + Box();
        m_records[1].second = Ptr(-1) + Ptr(shellRecords[0]) + Ptr(0) + Box();
        for (size_t i = 0; i < shells.size(); ++i) {
            int const next = i + 1 < shells.size() ? shellRecords[i + 1] : -1;
            int const firstFace = static_cast<int>(m_records.size());
            if (shells[i].sphere)
                SphereFace(shells[i], shellRecords[i]);
            else
                BoxFaces(shells[i], shellRecords[i]);
            m_records[shellRecords[i]].second = Ptr(next) + Ptr(-1) + Ptr(firstFace) +
                                                (m_version > 106 ? Ptr(-1) : "") + Ptr(1) + Box();
        }
        char header[256];
        std::snprintf(header, sizeof header, "%d %d 1 0\n", m_version, static_cast<int>(m_records.size()));
        std::string text = header;
        if (m_version >= 200)
            text += "4 test 4 v1.0 24 Thu Jan  1 00:00:00 2026\n1 9.9999999999999995e-07 1e-10\n";
        text += headerExtra;
        for (size_t i = 0; i < m_records.size(); ++i)
            text += m_records[i].first + " " + Base() + m_records[i].second + " #\n";
        text += "End-of-ACIS-data\n";
        return text;
    }

private:
    int Add(std::string const& type, std::string const& fields)
    {
        m_records.emplace_back(type, fields);
        return static_cast<int>(m_records.size()) - 1;
    }
    static std::string Ptr(int n) { return " $" + std::to_string(n); }
    static std::string Num(double x)
    {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, " %.17g", x);
        return buffer;
    }
    static std::string Vec(double const* v) { return Num(v[0]) + Num(v[1]) + Num(v[2]); }
    // The attribute pointer and the entity fields every record starts with.
    std::string Base() const
    {
        std::string s = "$-1";
        if (m_version >= 700)
            s += " -1";
        if (m_version >= 1100)
            s += " -1";
        if (m_version >= 700)
            s += " $-1";
        return s;
    }
    std::string Box() const { return m_version >= 800 ? " F" : ""; }
    std::string Sense(bool reversed) const
    {
        if (m_version <= 201)
            return reversed ? " 1" : " 0";
        return reversed ? " reversed" : " forward";
    }
    std::string FaceTail() const
    {
        return std::string(m_version >= 105 ? " single" : "") + Box() + (m_version >= 1000 ? " F" : "") +
               m_trailing;
    }

    void SphereFace(Shell const& s, int shell)
    {
        int const face = Add("face", "");
        int const surface = Add("sphere-surface", "");
        double const x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
        m_records[surface].second = Vec(s.lo) + Num(s.hi[0]) + Vec(x) + Vec(z) + " forward_v I I I I";
        m_records[face].second =
            Ptr(-1) + Ptr(-1) + Ptr(shell) + Ptr(-1) + Ptr(surface) + Sense(s.inward) + FaceTail();
    }

    void BoxFaces(Shell const& s, int shell)
    {
        // Corners are shared by position across the boxes of the shell, and
        // so are the edges between them.
        std::vector<std::array<double, 3>> corners;
        auto cornerId = [&](double const* p) {
            for (size_t i = 0; i < corners.size(); ++i)
                if (corners[i][0] == p[0] && corners[i][1] == p[1] && corners[i][2] == p[2])
                    return static_cast<int>(i);
            corners.push_back({p[0], p[1], p[2]});
            return static_cast<int>(corners.size()) - 1;
        };
        struct FaceLoop {
            int corners[4];
            double normal[3];
            double root[3];
        };
        std::vector<std::array<double, 6>> boxes(1, {s.lo[0], s.lo[1], s.lo[2], s.hi[0], s.hi[1], s.hi[2]});
        boxes.insert(boxes.end(), s.more.begin(), s.more.end());
        std::vector<FaceLoop> faces;
        for (auto const& box : boxes)
            for (int a = 0; a < 3; ++a)
                for (int side = 0; side < 2; ++side) {
                    int const b = (a + 1) % 3, c = (a + 2) % 3;
                    int const bits[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    FaceLoop f{};
                    for (int i = 0; i < 4; ++i) {
                        int const k = (side << a) | (bits[i][0] << b) | (bits[i][1] << c);
                        double p[3];
                        for (int d = 0; d < 3; ++d)
                            p[d] = (k >> d) & 1 ? box[3 + d] : box[d];
                        f.corners[i] = cornerId(p);
                    }
                    // Counter-clockwise about +a; the low side faces -a.
                    bool const outward = side == 1;
                    bool const ccw = outward != s.inward;
                    if (!ccw)
                        std::swap(f.corners[1], f.corners[3]);
                    f.normal[a] = side == 1 ? 1.0 : -1.0;
                    for (int d = 0; d < 3; ++d)
                        f.root[d] = corners[f.corners[0]][d];
                    faces.push_back(f);
                }
        std::vector<int> faceRecords, loopRecords, surfaceRecords;
        for (size_t i = 0; i < faces.size(); ++i) {
            faceRecords.push_back(Add("face", ""));
            loopRecords.push_back(Add("loop", ""));
            surfaceRecords.push_back(Add("plane-surface", ""));
        }
        std::vector<std::vector<int>> coedges(faces.size());
        std::map<std::pair<int, int>, std::vector<int>> coedgesOfEdge;
        std::map<std::pair<int, int>, int> edgeOf;
        std::map<int, int> vertexOf;
        for (size_t i = 0; i < faces.size(); ++i)
            for (int j = 0; j < 4; ++j)
                coedges[i].push_back(Add("coedge", ""));
        for (size_t i = 0; i < faces.size(); ++i) {
            FaceLoop const& f = faces[i];
            bool const flip = std::find(s.flipped.begin(), s.flipped.end(), static_cast<int>(i)) != s.flipped.end();
            // The plane's normal points out of the box; the face's sense makes
            // it point where the shell faces.
            bool const reversed = s.inward != flip;
            double n[3] = {f.normal[0], f.normal[1], f.normal[2]};
            if (flip)
                for (double& x : n)
                    x = -x;
            double uvec[3] = {0, 0, 0};
            for (int a = 0; a < 3; ++a)
                if (n[a] == 0) {
                    uvec[a] = 1;
                    break;
                }
            m_records[surfaceRecords[i]].second = Vec(f.root) + Vec(n) + Vec(uvec) + " forward_v I I I I";
            int const next = i + 1 < faces.size() ? faceRecords[i + 1] : -1;
            m_records[faceRecords[i]].second = Ptr(next) + Ptr(loopRecords[i]) + Ptr(shell) + Ptr(-1) +
                                               Ptr(surfaceRecords[i]) + Sense(reversed) + FaceTail();
            m_records[loopRecords[i]].second = Ptr(-1) + Ptr(coedges[i][0]) + Ptr(faceRecords[i]) + Box() +
                                               (m_version >= 1000 ? " unknown" : "");
            for (int j = 0; j < 4; ++j) {
                int const p = f.corners[j], q = f.corners[(j + 1) % 4];
                coedgesOfEdge[std::make_pair(std::min(p, q), std::max(p, q))].push_back(coedges[i][j]);
            }
        }
        for (auto& e : coedgesOfEdge) {
            // A ring of four in the order of the faces holds each box's two
            // faces side by side; interleaved, no two neighbours close a wedge.
            if (s.interleaveRings && e.second.size() == 4)
                std::swap(e.second[1], e.second[2]);
            int const a = e.first.first, b = e.first.second;
            for (int k : {a, b})
                if (!vertexOf.count(k)) {
                    int const v = Add("vertex", "");
                    int const pt = Add("point", "");
                    m_records[pt].second = Vec(corners[k].data());
                    vertexOf[k] = v;
                }
            int const edge = Add("edge", "");
            int const curve = Add("straight-curve", "");
            edgeOf[e.first] = edge;
            double d[3];
            double length = 0;
            for (int k = 0; k < 3; ++k) {
                d[k] = corners[b][k] - corners[a][k];
                length += d[k] * d[k];
            }
            length = std::sqrt(length);
            for (double& x : d)
                x /= length;
            m_records[curve].second = Vec(corners[a].data()) + Vec(d) + " I I";
            bool const params = m_version <= 100 || m_version > 400;
            m_records[edge].second = Ptr(vertexOf[a]) + (params ? Num(0) : "") + Ptr(vertexOf[b]) +
                                     (params ? Num(length) : "") + Ptr(e.second[0]) + Ptr(curve) + " forward" +
                                     (m_version > 400 ? " @7 unknown" : "") + Box();
        }
        for (auto const& v : vertexOf) {
            // Any edge at the vertex will do.
            int edge = -1;
            for (auto const& e : edgeOf)
                if (e.first.first == v.first || e.first.second == v.first)
                    edge = e.second;
            m_records[v.second].second = Ptr(edge) + Ptr(v.second + 1);
        }
        for (size_t i = 0; i < faces.size(); ++i)
            for (int j = 0; j < 4; ++j) {
                int const p = faces[i].corners[j], q = faces[i].corners[(j + 1) % 4];
                std::pair<int, int> const key(std::min(p, q), std::max(p, q));
                // The coedges of an edge are partners in a ring.
                std::vector<int> const& uses = coedgesOfEdge[key];
                size_t const at = std::find(uses.begin(), uses.end(), coedges[i][j]) - uses.begin();
                int const partner = uses.size() > 1 ? uses[(at + 1) % uses.size()] : -1;
                m_records[coedges[i][j]].second = Ptr(coedges[i][(j + 1) % 4]) + Ptr(coedges[i][(j + 3) % 4]) +
                                                  Ptr(partner) + Ptr(edgeOf[key]) + Sense(p > q) +
                                                  Ptr(loopRecords[i]) + Ptr(-1);
            }
    }

    int m_version;
    std::string m_extra;
    std::string m_trailing;
    std::vector<std::pair<std::string, std::string>> m_records;
};

struct SolidsApart : qxtest::RecordingReceptacle {
    long PassTrimmedSurface(QxAbstractIdentifier const& id, GkBrep* face) override
    {
        solid.push_back(false);
        return RecordingReceptacle::PassBrep(id, face);
    }
    long PassBrep(QxAbstractIdentifier const& id, GkBrep* brep) override
    {
        solid.push_back(true);
        return RecordingReceptacle::PassBrep(id, brep);
    }
    std::vector<bool> solid;
};

inline bool Closed(GkBrep const* brep)
{
    GkTA<GkEdge*> lamina(*brep->GetContext());
    brep->GetLaminaEdges(lamina);
    return brep->IsManifoldSolid() && lamina.GetSize() == 0;
}

struct Measure {
    long status = 0;
    double area = 0, volume = 0;
};

inline Measure Precise(GkBrep const* brep, double tolerance = 1e-9)
{
    Measure m;
    GkMassPropertyBehavior behavior;
    double mass = 0;
    GkTA<GkVector3d> moments(*brep->GetContext());
    m.status = brep->ComputePreciseProperties(tolerance, GkVector3d(0, 0, 0), behavior, m.area, m.volume, mass,
                                              moments);
    return m;
}

// A B-rep's mesh at a chord of 1e-3 of its box diagonal and 15 degrees: the
// faces that failed, the mesh edges without a neighbour or whose neighbour
// does not run them the other way, and, the polygons' corners joined where
// they coincide, how often each edge is run from its first point to its
// second.
struct MeshRuns {
    long status = 0;
    int failed = 0;
    unsigned long open = 0, other = 0;
    std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> runs;
};

inline MeshRuns Mesh(GkBrep const* brep)
{
    GkContext const& context = *brep->GetContext();
    MeshRuns m;
    GkExtent3d box;
    if (brep->CalculateBoundingBox(box, 0) != 1000)
        return m;
    unsigned long sewn = 0;
    GkPolyBrep* mesh = nullptr;
    m.status = Brep_to_PolyBrep_Conversion(context, brep, 1e-3 * box.GetSize().Length(), 15.0, 0.0, 0.0, 0, 0,
                                           m.failed, mesh, sewn);
    if (!mesh)
        return m;
    GkTA<GkPolyEdge*> edges(context);
    mesh->GetPolyEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (edges[i]->IsLamina()) {
            ++m.open;
            continue;
        }
        GkTA<GkPolyEdge*> ring(context);
        edges[i]->GetAllRadials(ring);
        m.other += ring.GetSize() != 2 || edges[i]->GetRadial()->GetStartVertex() == edges[i]->GetStartVertex();
    }
    GkTA<GkPolyFace*> polygons(context);
    mesh->GetPolyFaces(polygons);
    for (unsigned long f = 0; f < polygons.GetSize(); ++f) {
        polygons[f]->GetPolyEdges(edges);
        for (unsigned long k = 0; k < edges.GetSize(); ++k) {
            GkVector3d const a = edges[k]->GetStartVertex()->GetPoint();
            GkVector3d const b = edges[(k + 1) % edges.GetSize()]->GetStartVertex()->GetPoint();
            ++m.runs[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}];
        }
    }
    delete mesh;
    return m;
}

// Reads SAT text through the kernel entry point.
inline long ReadText(GkContext const& context, std::string const& text, QxAbstractMessageLogger& log,
                     QxKalyxReceptacleInterface& receptacle)
{
    qxtest::MemoryInput source(text);
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&source);
    return QxKalyxSatRead(context, "hand-made.sat", log, options, receptacle, nullptr);
}

} // namespace satfiles

#endif
