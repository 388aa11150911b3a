// Whole files through both kernels, file by file: our side reads each file
// of a folder through the entry points into kernel B-reps (the host's arrays,
// as a host program does), the peer (Open CASCADE) reads it with its STEP or
// IGES reader into one shape. Then both compute precise mass properties at
// 1e-9 relative and tessellate at a chord of 1e-3 of their box diagonal and
// 15 degrees.
//
// For each file and side it prints the read status, the B-reps (ours: the
// array's entries; the peer's: solids, free shells and free faces), the
// solids (ours: B-reps with a region that is not void), the closed solids
// (every edge of the solid used by exactly two faces), the faces, the volume
// (solids only), the area (every face once, sheets included), the
// triangles, whether every solid's mesh is watertight (every edge of the
// mesh, its points welded at 1e-7 of the diagonal, in exactly two triangles
// that run it in opposite directions; where the solid touches itself along a
// line, as two tangent holes do, in an even number of them that run it by
// turns one way and the other around it) and the times of read and convert, of
// the mass properties and of the tessellation, in milliseconds of wall time
// (one run each; each side in a process of its own, stopped after two
// minutes on one file). The peer's volume and area are given in the unit our
// reader reports for the file (the peer itself reads into millimetres). Then
// a summary per format and over all files.
//
// Usage: compare_files_peer [folder...]; without a folder, the corpus's step
// and iges folders. SAT and Parasolid files are read by our side only.

#include "QxKalyxIges.h"
#include "QxKalyxParasolid.h"
#include "QxKalyxSat.h"
#include "QxKalyxStep.h"
#include "support/TestFiles.h"
#include "BenchPreciseMass.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPoly.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double const kPi = 3.14159265358979323846;
double const kMassAccuracy = 1e-9;
double const kChordFraction = 1e-3;
double const kAngleDegrees = 15.0;
double const kWeldFraction = 1e-7;
// A side that takes longer on one file is stopped and its entry marked.
int const kLimitSeconds = 120;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- the welded-mesh test, shared by both sides --------------------------------

struct Mesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<long, 3>> triangles;
};

// Whether the triangles of an edge met more than once either way (given by
// their third corners, forward: those that run it from a to b) take turns in
// direction around it. Then the sheets there only touch, each wedge between
// two neighbours closed, as where a solid touches itself along a line; sheets
// that pass through each other meet two of one direction side by side.
bool TakeTurnsAround(Mesh const& mesh, long a, long b, std::vector<std::pair<long, bool>> const& thirds)
{
    std::array<double, 3> const& p = mesh.points[(size_t)a];
    std::array<double, 3> const& q = mesh.points[(size_t)b];
    double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    double const length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0))
        return false;
    for (double& x : d)
        x /= length;
    double e1[3] = {0, 0, 0};
    e1[std::fabs(d[0]) < 0.6 ? 0 : 1] = 1;
    double const along = e1[0] * d[0] + e1[1] * d[1] + e1[2] * d[2];
    for (int k = 0; k < 3; ++k)
        e1[k] -= along * d[k];
    double const n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    for (double& x : e1)
        x /= n1;
    double const e2[3] = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2], d[0] * e1[1] - d[1] * e1[0]};
    std::vector<std::pair<double, bool>> around;
    for (auto const& [corner, forward] : thirds) {
        std::array<double, 3> const& c = mesh.points[(size_t)corner];
        double const w[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
        double const x = w[0] * e1[0] + w[1] * e1[1] + w[2] * e1[2];
        double const y = w[0] * e2[0] + w[1] * e2[1] + w[2] * e2[2];
        around.push_back({std::atan2(y, x), forward});
    }
    std::sort(around.begin(), around.end());
    for (size_t k = 0; k < around.size(); ++k) {
        auto const& next = around[(k + 1) % around.size()];
        if (around[k].second == next.second || around[k].first == next.first)
            return false;
    }
    return true;
}

// Points closer than the tolerance become one (a grid of cells of that size,
// neighbours searched); then every edge of a triangle must be met exactly
// once more, in the other direction, or, where more triangles meet it, as
// often in the other direction, their directions taking turns around it.
// Triangles whose corners weld together have no area and are left out.
bool Watertight(Mesh const& mesh, double tolerance)
{
    if (mesh.triangles.empty())
        return false;
    if (tolerance <= 0)
        tolerance = 1e-12;
    struct CellHash {
        size_t operator()(std::array<int64_t, 3> const& c) const
        {
            return (size_t)(c[0] * 73856093) ^ (size_t)(c[1] * 19349663) ^ (size_t)(c[2] * 83492791);
        }
    };
    std::unordered_map<std::array<int64_t, 3>, std::vector<long>, CellHash> grid;
    std::vector<long> welded(mesh.points.size());
    for (size_t i = 0; i < mesh.points.size(); ++i) {
        std::array<double, 3> const& p = mesh.points[i];
        std::array<int64_t, 3> cell;
        for (int k = 0; k < 3; ++k)
            cell[k] = (int64_t)std::floor(p[k] / tolerance);
        long found = -1;
        for (int dx = -1; dx <= 1 && found < 0; ++dx)
            for (int dy = -1; dy <= 1 && found < 0; ++dy)
                for (int dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto it = grid.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (it == grid.end())
                        continue;
                    for (long j : it->second) {
                        std::array<double, 3> const& q = mesh.points[(size_t)j];
                        if (std::fabs(p[0] - q[0]) <= tolerance && std::fabs(p[1] - q[1]) <= tolerance &&
                            std::fabs(p[2] - q[2]) <= tolerance) {
                            found = welded[(size_t)j];
                            break;
                        }
                    }
                }
        welded[i] = found >= 0 ? found : (long)i;
        grid[cell].push_back((long)i);
    }
    std::map<std::pair<long, long>, int> directed;
    for (std::array<long, 3> const& t : mesh.triangles) {
        long const c[3] = {welded[(size_t)t[0]], welded[(size_t)t[1]], welded[(size_t)t[2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        for (int k = 0; k < 3; ++k)
            ++directed[{c[k], c[(k + 1) % 3]}];
    }
    if (directed.empty())
        return false;
    std::map<std::pair<long, long>, std::vector<std::pair<long, bool>>> touching;
    for (auto const& [edge, count] : directed) {
        auto const back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != count)
            return false;
        if (count != 1 && edge.first < edge.second)
            touching[edge];
    }
    if (touching.empty())
        return true;
    for (std::array<long, 3> const& t : mesh.triangles) {
        long const c[3] = {welded[(size_t)t[0]], welded[(size_t)t[1]], welded[(size_t)t[2]]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            continue;
        for (int k = 0; k < 3; ++k) {
            long const a = c[k], b = c[(k + 1) % 3];
            auto const at = touching.find({std::min(a, b), std::max(a, b)});
            if (at != touching.end())
                at->second.push_back({c[(k + 2) % 3], a < b});
        }
    }
    for (auto const& [edge, thirds] : touching)
        if (!TakeTurnsAround(mesh, edge.first, edge.second, thirds))
            return false;
    return true;
}

// ---- what one side gives for one file ------------------------------------------

struct Side {
    bool ran = false;
    // Set when the side did not finish: it crashed, or it ran past the limit.
    bool crashed = false, timedOut = false;
    // What was done: the mass properties (then read and mass are valid), all.
    bool massDone = false, finished = false;
    long status = 0;
    unsigned long breps = 0, solids = 0, closed = 0, faces = 0, triangles = 0;
    unsigned long failedMass = 0, failedMesh = 0;
    double volume = 0, area = 0, diagonal = 0;
    // The peer's side: the volume again by its other rule (Gauss-Kronrod per
    // face, knot spans kept apart), untimed. Its default rule is off on some
    // faces (surfaces of linear extrusion among them), so a file counts as
    // agreeing when ours is within reach of either; -1 where not measured.
    double volumeOther = -1;
    // Our side: the file's length unit in metres, as the reader reported it
    // (0: none reported).
    double unitMeters = 0;
    bool watertight = false;
    double readMs = 0, massMs = 0, tessMs = 0;
    // Our side: FNV-1a over every mesh's points and triangles in output
    // order, to show that speed work left the output as it was.
    unsigned long long meshHash = 1469598103934665603ULL;
};

// Where a side in a process of its own hands back what it has so far (see
// Isolated); -1 outside one.
int g_progress = -1;

void Progress(Side const& side)
{
    if (g_progress >= 0 && write(g_progress, &side, sizeof side) != (ssize_t)sizeof side)
        g_progress = -1;
}

// ---- our side ------------------------------------------------------------------

enum class Format { Step, Iges, Sat, Parasolid, Other };

std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

Format FormatOf(std::string const& path)
{
    std::string const name = Lower(path);
    auto ends = [&](char const* tail) {
        std::string const t(tail);
        return name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    if (ends(".stp") || ends(".step"))
        return Format::Step;
    if (ends(".igs") || ends(".iges"))
        return Format::Iges;
    if (ends(".sat"))
        return Format::Sat;
    if (ends(".x_t") || ends(".x_b") || ends(".xmt_txt") || ends(".xmt_bin"))
        return Format::Parasolid;
    return Format::Other;
}

char const* FormatName(Format f)
{
    switch (f) {
    case Format::Step:
        return "step";
    case Format::Iges:
        return "iges";
    case Format::Sat:
        return "sat";
    case Format::Parasolid:
        return "x_t";
    default:
        return "?";
    }
}

bool Closed(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    return brep->IsManifoldSolid() && lamina.GetSize() == 0;
}

Side Ours(std::string const& path, Format format)
{
    Side side;
    side.ran = true;
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkCurve*> curves(context);
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkBrep*> breps(context);
    double start = Now();
    switch (format) {
    case Format::Step:
        side.status = QxKalyxStepRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces,
                                      &breps, nullptr, nullptr);
        break;
    case Format::Iges:
        side.status = QxKalyxIgesRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces,
                                      &breps, nullptr, nullptr);
        break;
    case Format::Sat:
        side.status = QxKalyxSatRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces,
                                     &breps, nullptr, nullptr);
        break;
    case Format::Parasolid:
        side.status = QxKalyxParasolidRead(context, path.c_str(), log, options, header, nullptr, &curves,
                                           &surfaces, &breps, nullptr, nullptr);
        break;
    default:
        break;
    }
    side.readMs = Now() - start;
    side.breps = breps.GetSize();
    if (header.IsGlobalUnitsPresent()) {
        QxUnits unit = QX_MILLIMETERS;
        double scale = 1.0;
        header.GetGlobalUnits(unit, scale);
        side.unitMeters = unit == QX_NO_UNITS ? 0.0 : LengthInMeters(unit) * scale;
    }

    std::vector<bool> solid(breps.GetSize());
    GkExtent3d box;
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        solid[i] = gkbench::IsSolid(context, breps[i]);
        side.solids += solid[i];
        side.closed += solid[i] && Closed(context, breps[i]);
        GkTA<GkFace*> faces(context);
        breps[i]->GetFaces(faces);
        side.faces += faces.GetSize();
        GkExtent3d b;
        if (breps[i]->CalculateBoundingBox(b, 0) == 1000 && b.GetSize().x >= 0) {
            box.AddPoint3d(b.GetMin());
            box.AddPoint3d(b.GetMax());
        }
    }
    if (breps.GetSize() > 0 && box.GetSize().x >= 0)
        side.diagonal = box.GetSize().Length();

    // Solids with the default counting (the sides against the void); a
    // sheet bounds no region, so its faces are measured one by one, once
    // each (their upward side), as the peer's surface properties count them.
    start = Now();
    gkbench::PreciseMass mass;
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        gkbench::AddPreciseMass(context, breps[i], solid[i], kMassAccuracy, mass);
    side.area += mass.area;
    side.volume += mass.volume;
    side.failedMass += mass.failed;
    side.massMs = Now() - start;
    side.massDone = true;
    Progress(side);

    std::vector<GkPolyBrep*> meshes(breps.GetSize(), nullptr);
    double const chord = kChordFraction * side.diagonal;
    start = Now();
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        int failedFaces = 0;
        unsigned long sewn = 0;
        if (Brep_to_PolyBrep_Conversion(context, breps[i], chord, kAngleDegrees, 0.0, 0.0, 0, 0, failedFaces,
                                        meshes[i], sewn) != 1000 ||
            !meshes[i]) {
            ++side.failedMesh;
            delete meshes[i];
            meshes[i] = nullptr;
        }
    }
    side.tessMs = Now() - start;

    side.watertight = side.solids > 0;
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        if (!meshes[i]) {
            if (solid[i])
                side.watertight = false;
            continue;
        }
        // Polygons fanned from their first corner; the points are the mesh's
        // own vertices, shared between the faces it sewed.
        Mesh mesh;
        std::unordered_map<GkPolyVertex const*, long> index;
        GkTA<GkPolyFace*> polygons(context);
        meshes[i]->GetPolyFaces(polygons);
        GkTA<GkPolyEdge*> edges(context);
        for (unsigned long f = 0; f < polygons.GetSize(); ++f) {
            polygons[f]->GetPolyEdges(edges);
            std::vector<long> corners;
            for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                GkPolyVertex const* v = edges[k]->GetStartVertex();
                auto const [at, added] = index.emplace(v, (long)mesh.points.size());
                if (added)
                    mesh.points.push_back({v->GetPoint().x, v->GetPoint().y, v->GetPoint().z});
                corners.push_back(at->second);
            }
            for (size_t k = 1; k + 1 < corners.size(); ++k)
                mesh.triangles.push_back({corners[0], corners[k], corners[k + 1]});
        }
        side.triangles += mesh.triangles.size();
        auto add = [&side](void const* bytes, size_t size) {
            for (size_t b = 0; b < size; ++b) {
                side.meshHash ^= static_cast<unsigned char const*>(bytes)[b];
                side.meshHash *= 1099511628211ULL;
            }
        };
        for (auto const& p : mesh.points)
            add(&p, sizeof p);
        for (auto const& t : mesh.triangles)
            add(&t, sizeof t);
        if (solid[i] && !Watertight(mesh, kWeldFraction * side.diagonal))
            side.watertight = false;
        delete meshes[i];
    }

    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    return side;
}

// ---- the peer's side -----------------------------------------------------------

bool PeerClosed(TopoDS_Shape const& solid)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(solid, TopAbs_EDGE, edges);
    std::vector<int> uses((size_t)edges.Extent() + 1, 0);
    for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next())
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            ++uses[(size_t)edges.FindIndex(e.Current())];
    for (int i = 1; i <= edges.Extent(); ++i)
        if (!BRep_Tool::Degenerated(TopoDS::Edge(edges(i))) && uses[(size_t)i] != 2)
            return false;
    return edges.Extent() > 0;
}

// The triangles of every face of the shape, placed and turned as the face is.
Mesh PeerMesh(TopoDS_Shape const& shape, unsigned long& missing)
{
    Mesh mesh;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        TopoDS_Face const& face = TopoDS::Face(f.Current());
        TopLoc_Location location;
        Handle(Poly_Triangulation) const triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull()) {
            ++missing;
            continue;
        }
        long const base = (long)mesh.points.size();
        gp_Trsf const placement = location.Transformation();
        for (int i = 1; i <= triangulation->NbNodes(); ++i) {
            gp_Pnt const p = triangulation->Node(i).Transformed(placement);
            mesh.points.push_back({p.X(), p.Y(), p.Z()});
        }
        bool const reversed = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= triangulation->NbTriangles(); ++i) {
            int a = 0, b = 0, c = 0;
            triangulation->Triangle(i).Get(a, b, c);
            if (reversed)
                std::swap(b, c);
            mesh.triangles.push_back({base + a - 1, base + b - 1, base + c - 1});
        }
    }
    return mesh;
}

template <class Reader>
Side Peer(std::string const& path)
{
    Side side;
    side.ran = true;
    try {
        double start = Now();
        TopoDS_Shape shape;
        {
            Reader reader;
            IFSelect_ReturnStatus const read = reader.ReadFile(path.c_str());
            side.status = (long)read;
            if (read == IFSelect_RetDone) {
                reader.TransferRoots();
                shape = reader.OneShape();
            }
        }
        side.readMs = Now() - start;
        if (shape.IsNull())
            return side;

        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) {
            ++side.solids;
            side.closed += PeerClosed(s.Current());
        }
        side.breps = side.solids;
        for (TopExp_Explorer s(shape, TopAbs_SHELL, TopAbs_SOLID); s.More(); s.Next())
            ++side.breps;
        for (TopExp_Explorer f(shape, TopAbs_FACE, TopAbs_SHELL); f.More(); f.Next())
            ++side.breps;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
            ++side.faces;
        Bnd_Box box;
        BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
        if (!box.IsVoid())
            side.diagonal = std::sqrt(box.SquareExtent());

        start = Now();
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) {
            GProp_GProps props;
            BRepGProp::VolumeProperties(s.Current(), props, kMassAccuracy);
            side.volume += props.Mass();
        }
        {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(shape, props, kMassAccuracy);
            side.area = props.Mass();
        }
        side.massMs = Now() - start;
        side.massDone = true;
        Progress(side);

        start = Now();
        BRepMesh_IncrementalMesh mesher(shape, kChordFraction * side.diagonal, Standard_False,
                                        kAngleDegrees * kPi / 180.0, Standard_False);
        side.tessMs = Now() - start;
        unsigned long missing = 0;
        side.triangles = PeerMesh(shape, missing).triangles.size();
        side.failedMesh = missing;
        side.watertight = side.solids > 0;
        for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More() && side.watertight; s.Next()) {
            unsigned long gaps = 0;
            side.watertight = Watertight(PeerMesh(s.Current(), gaps), kWeldFraction * side.diagonal) && gaps == 0;
        }
        if (side.solids > 0) {
            side.volumeOther = 0;
            for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) {
                GProp_GProps props;
                BRepGProp::VolumePropertiesGK(s.Current(), props, kMassAccuracy, Standard_False, Standard_True);
                side.volumeOther += props.Mass();
            }
        }
    } catch (Standard_Failure const& failure) {
        std::printf("  peer failed: %s\n", failure.GetMessageString());
        side.status = -1;
    }
    return side;
}

// Each side reads a file in a process of its own, so that a crash or a hang
// on one file costs that file's entry only. The child hands its plain record
// back through a pipe, once when the mass properties are done and again at
// the end: a side stopped while it tessellates keeps what it measured.
template <class Work>
Side Isolated(Work work, int limitSeconds)
{
    int fds[2];
    if (pipe(fds) != 0)
        return work();
    std::fflush(stdout);
    pid_t const child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return work();
    }
    if (child == 0) {
        close(fds[0]);
        g_progress = fds[1];
        Side made = work();
        made.finished = true;
        Progress(made);
        _exit(g_progress >= 0 ? 0 : 1);
    }
    close(fds[1]);
    Side last;
    bool got = false, timedOut = false;
    double const deadline = Now() + 1000.0 * limitSeconds;
    for (;;) {
        int const left = (int)std::max(0.0, deadline - Now());
        pollfd wait{fds[0], POLLIN, 0};
        int const ready = poll(&wait, 1, left);
        if (ready == 0) {
            timedOut = true;
            break;
        }
        Side record;
        if (ready < 0 || read(fds[0], &record, sizeof record) != (ssize_t)sizeof record)
            break;
        last = record;
        got = true;
        if (last.finished)
            break;
    }
    close(fds[0]);
    if (timedOut)
        kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (got && last.finished)
        return last;
    Side side = got ? last : Side();
    side.ran = true;
    side.timedOut = timedOut;
    side.crashed = !timedOut;
    return side;
}

// ---- the table -----------------------------------------------------------------

double Relative(double ours, double peer)
{
    double const scale = std::max(std::fabs(ours), std::fabs(peer));
    return scale > 0 ? std::fabs(ours - peer) / scale : 0.0;
}

// Read and mass properties are there to compare; the mesh too.
bool Measured(Side const& s)
{
    return s.ran && (s.finished || s.massDone) && !s.crashed;
}

bool Meshed(Side const& s)
{
    return s.ran && s.finished;
}

void PrintSide(char const* format, std::string const& name, char const* who, Side const& s)
{
    if (!Measured(s)) {
        std::printf("%-4s %-34s %-4s %s\n", format, name.c_str(), who,
                    !s.ran ? "(not read)" : s.crashed ? "(crashed)" : "(timed out)");
        return;
    }
    std::printf("%-4s %-34s %-4s %6ld %5lu %5lu %5lu %6lu %18.10g %18.10g", format, name.c_str(), who, s.status,
                s.breps, s.solids, s.closed, s.faces, s.volume, s.area);
    if (Meshed(s))
        std::printf(" %8lu %3s %9.1f %9.1f %9.1f", s.triangles, s.solids == 0 ? "-" : s.watertight ? "yes" : "no",
                    s.readMs, s.massMs, s.tessMs);
    else
        std::printf(" %8s %3s %9.1f %9.1f %9s", "-", "-", s.readMs, s.massMs, "-");
    if (s.failedMass || s.failedMesh)
        std::printf("  (mass failed %lu, mesh failed %lu)", s.failedMass, s.failedMesh);
    if (!Meshed(s))
        std::printf("  (tessellation %s)", s.crashed ? "crashed" : "timed out");
    std::printf("\n");
}

struct Summary {
    unsigned long files = 0, compared = 0, ourRead = 0, peerRead = 0, ourLost = 0, peerLost = 0;
    unsigned long ourUnmeshed = 0, peerUnmeshed = 0;
    unsigned long closedBoth = 0, volume6 = 0, volume3 = 0, volumeEither6 = 0;
    unsigned long withArea = 0, area6 = 0, area3 = 0;
    unsigned long meshedBoth = 0, ourSolidFiles = 0, peerSolidFiles = 0, ourWatertight = 0, peerWatertight = 0;
    double ourRead_ms = 0, peerRead_ms = 0, ourMass = 0, peerMass = 0, ourTess = 0, peerTess = 0;

    void Add(Side const& ours, Side const& peer)
    {
        ++files;
        ourRead += Measured(ours) && ours.status == 1000 && ours.breps > 0;
        ourLost += !Measured(ours);
        ourUnmeshed += Measured(ours) && !Meshed(ours);
        if (!peer.ran)
            return;
        peerLost += !Measured(peer);
        peerUnmeshed += Measured(peer) && !Meshed(peer);
        // A side that did not get as far leaves nothing to set against the
        // other: files are compared on what both sides finished.
        if (!Measured(ours) || !Measured(peer))
            return;
        ++compared;
        peerRead += peer.status == IFSelect_RetDone && peer.faces > 0;
        bool const ourClosed = ours.solids > 0 && ours.closed == ours.solids;
        bool const peerClosed = peer.solids > 0 && peer.closed == peer.solids;
        if (ourClosed && peerClosed) {
            ++closedBoth;
            double const d = Relative(ours.volume, peer.volume);
            volume6 += d <= 1e-6;
            volumeEither6 += d <= 1e-6 || (peer.volumeOther >= 0 && Relative(ours.volume, peer.volumeOther) <= 1e-6);
            volume3 += d <= 1e-3;
        }
        if (ours.area > 0 && peer.area > 0) {
            ++withArea;
            double const d = Relative(ours.area, peer.area);
            area6 += d <= 1e-6;
            area3 += d <= 1e-3;
        }
        ourRead_ms += ours.readMs;
        peerRead_ms += peer.readMs;
        ourMass += ours.massMs;
        peerMass += peer.massMs;
        if (!Meshed(ours) || !Meshed(peer))
            return;
        ++meshedBoth;
        ourSolidFiles += ours.solids > 0;
        peerSolidFiles += peer.solids > 0;
        ourWatertight += ours.solids > 0 && ours.watertight;
        peerWatertight += peer.solids > 0 && peer.watertight;
        ourTess += ours.tessMs;
        peerTess += peer.tessMs;
    }

    void Print(char const* label) const
    {
        if (files == 0)
            return;
        std::printf("\n[%s] files %lu, read with B-reps: ours %lu, peer %lu of %lu compared\n", label, files,
                    ourRead, peerRead, compared);
        if (ourLost || peerLost)
            std::printf("[%s] crashed or timed out before the mass properties (left out): ours %lu, peer %lu\n", label,
                        ourLost, peerLost);
        if (ourUnmeshed || peerUnmeshed)
            std::printf("[%s] tessellation crashed or timed out (left out of the mesh lines): ours %lu, peer %lu\n",
                        label, ourUnmeshed, peerUnmeshed);
        if (compared == 0)
            return;
        std::printf("[%s] closed on both sides %lu; of those, volume within 1e-6: %lu, within 1e-3: %lu\n", label,
                    closedBoth, volume6, volume3);
        std::printf("[%s] volume within 1e-6 of either of the peer's two rules: %lu of %lu\n", label, volumeEither6,
                    closedBoth);
        std::printf("[%s] area on both sides %lu; within 1e-6: %lu, within 1e-3: %lu\n", label, withArea, area6,
                    area3);
        std::printf("[%s] watertight meshes (files with solids, of %lu meshed on both sides): ours %lu of %lu, "
                    "peer %lu of %lu\n",
                    label, meshedBoth, ourWatertight, ourSolidFiles, peerWatertight, peerSolidFiles);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("[%s] time ours/peer (sums over the files compared; tessellation over those meshed on both "
                    "sides): read+convert %.1f/%.1f ms = %.3f, "
                    "mass %.1f/%.1f ms = %.3f, tessellation %.1f/%.1f ms = %.3f\n",
                    label, ourRead_ms, peerRead_ms, ratio(ourRead_ms, peerRead_ms), ourMass, peerMass,
                    ratio(ourMass, peerMass), ourTess, peerTess, ratio(ourTess, peerTess));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The peer's readers report to the console by default.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i)
        folders.push_back(argv[i]);
    if (folders.empty())
        folders = {std::string(GK_CORPUS_DIR) + "/step", std::string(GK_CORPUS_DIR) + "/iges"};

    std::printf("mass properties at %g relative; chord %g of the box diagonal, %g degrees\n", kMassAccuracy,
                kChordFraction, kAngleDegrees);
    std::printf("%-4s %-34s %-4s %6s %5s %5s %5s %6s %18s %18s %8s %3s %9s %9s %9s\n", "fmt", "file", "side",
                "status", "breps", "solid", "closd", "faces", "volume", "area", "tri", "wt", "read_ms", "mass_ms",
                "tess_ms");
    std::map<std::string, Summary> summaries;
    Summary all;
    for (std::string const& folder : folders) {
        std::vector<std::string> files = qxtest::FilesIn(folder);
        std::sort(files.begin(), files.end());
        if (files.empty())
            std::printf("no files under %s\n", folder.c_str());
        for (std::string const& path : files) {
            Format const format = FormatOf(path);
            if (format == Format::Other)
                continue;
            std::string const name = path.substr(path.find_last_of('/') + 1);
            Side const ours = Isolated([&] { return Ours(path, format); }, kLimitSeconds);
            Side peer = format == Format::Step ? Isolated([&] { return Peer<STEPControl_Reader>(path); }, kLimitSeconds)
                        : format == Format::Iges
                            ? Isolated([&] { return Peer<IGESControl_Reader>(path); }, kLimitSeconds)
                            : Side();
            // The peer gives millimetres; our side keeps the file's unit.
            if (peer.ran && ours.unitMeters > 0 && std::fabs(ours.unitMeters - 0.001) > 1e-12) {
                double const f = 0.001 / ours.unitMeters;
                peer.volume *= f * f * f;
                peer.area *= f * f;
                if (peer.volumeOther >= 0)
                    peer.volumeOther *= f * f * f;
            }
            PrintSide(FormatName(format), name, "ours", ours);
            if (Meshed(ours))
                std::printf("%-4s %-34s %-4s mesh hash %016llx\n", FormatName(format), name.c_str(), "ours",
                            ours.meshHash);
            if (peer.ran)
                PrintSide(FormatName(format), name, "peer", peer);
            if (Measured(ours) && Measured(peer)) {
                std::printf("%-4s %-34s %-4s volume %.2e area %.2e\n", FormatName(format), name.c_str(), "diff",
                            Relative(ours.volume, peer.volume), Relative(ours.area, peer.area));
                if (peer.volumeOther >= 0)
                    std::printf("%-4s %-34s %-4s volume %.2e against the peer's other rule (%.10g)\n",
                                FormatName(format), name.c_str(), "diff", Relative(ours.volume, peer.volumeOther),
                                peer.volumeOther);
            }
            std::fflush(stdout);
            summaries[FormatName(format)].Add(ours, peer);
            all.Add(ours, peer);
        }
    }
    for (auto const& [label, summary] : summaries)
        summary.Print(label.c_str());
    all.Print("all");
    return 0;
}
