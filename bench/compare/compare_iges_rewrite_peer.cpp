// The IGES we write, as a second system reads it: each IGES file of a folder
// is read through the neutral model and written again with the file's units
// and tolerance (the conversion of support/IgesRewrite.h, which our own
// reader reads back equal), then the peer (Open CASCADE) reads the original
// and ours. Per file it prints the peer's faces, edges, area and box for
// both, and the first difference: the counts, else the first face (in the
// peer's order) whose area differs by more than 1e-6 relative, else the area
// or the box (1e-5 of the diagonal); the points (vertices on no edge) are
// counted between the edges and the areas. A summary counts the files that
// agree.
//
// What the peer reads is what it transfers from the file's roots, less the
// independent curves flagged as two-dimensional parametric (use 5): their
// (u, v) are not model coordinates, the peer would place them in model space
// all the same, and our reader (rightly) never takes them.
// A file whose original fails the peer's load check on entities that ours
// passes is not compared against the peer's misreading: it is counted apart,
// with the failing entities named.
//
// Usage: compare_iges_rewrite_peer [folder]; without one, the corpus's iges
// folder. KEEP_WRITTEN=dir keeps the written files there.

#include "support/IgesRewrite.h"
#include "support/TestFiles.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <XSControl_WorkSession.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double const kAccuracy = 1e-9;
double const kAgree = 1e-6;
// Boxes of trimmed B-spline faces move with the trims' fitting: a looser test.
double const kBoxAgree = 1e-5;

struct PeerView {
    bool read = false;
    // Free vertices: the points, which no face or edge counts.
    int faces = 0, edges = 0, freeVertices = 0;
    // The entities the peer's load check fails, as "DE n (type t)".
    std::vector<std::string> loadFailures;
    double area = 0;
    double box[6] = {0, 0, 0, 0, 0, 0};
    std::vector<double> faceAreas;
    std::vector<int> faceKinds;
};

char const* SurfaceKind(int kind)
{
    static char const* const names[] = {"plane",   "cylinder",  "cone",    "sphere",    "torus",
                                        "bezier",  "bspline",   "revolution", "extrusion", "offset",
                                        "other"};
    return kind >= 0 && kind <= 10 ? names[kind] : "?";
}

PeerView PeerRead(std::string const& path)
{
    PeerView v;
    try {
        IGESControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
            return v;
        Handle(IGESData_IGESModel) const model = reader.IGESModel();
        Interface_CheckIterator const checks = reader.WS()->ModelCheckList();
        for (checks.Start(); checks.More(); checks.Next()) {
            if (!checks.Value()->HasFailed() || checks.Number() <= 0 || model.IsNull())
                continue;
            Handle(IGESData_IGESEntity) const entity = model->Entity(checks.Number());
            v.loadFailures.push_back("DE " + std::to_string(2 * checks.Number() - 1) + " (type " +
                                     std::to_string(entity.IsNull() ? 0 : entity->TypeNumber()) + ")");
        }
        int const roots = reader.NbRootsForTransfer();
        for (int k = 1; k <= roots; ++k) {
            Handle(IGESData_IGESEntity) const root = Handle(IGESData_IGESEntity)::DownCast(reader.RootForTransfer(k));
            if (!root.IsNull() && root->UseFlag() == 5)
                continue;
            reader.TransferEntity(reader.RootForTransfer(k));
        }
        TopoDS_Shape const shape = reader.OneShape();
        if (shape.IsNull())
            return v;
        v.read = true;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        v.edges = edges.Extent();
        TopTools_IndexedMapOfShape bounding;
        for (int k = 1; k <= edges.Extent(); ++k)
            TopExp::MapShapes(edges(k), TopAbs_VERTEX, bounding);
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
        for (int k = 1; k <= vertices.Extent(); ++k)
            v.freeVertices += !bounding.Contains(vertices(k));
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
            ++v.faces;
            GProp_GProps props;
            BRepGProp::SurfaceProperties(f.Current(), props, kAccuracy);
            v.faceAreas.push_back(props.Mass());
            GeomAdaptor_Surface const surface(BRep_Tool::Surface(TopoDS::Face(f.Current())));
            v.faceKinds.push_back((int)surface.GetType());
        }
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shape, props, kAccuracy);
        v.area = props.Mass();
        Bnd_Box box;
        BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
        if (!box.IsVoid())
            box.Get(v.box[0], v.box[1], v.box[2], v.box[3], v.box[4], v.box[5]);
    } catch (Standard_Failure const& failure) {
        std::printf("  peer failed on %s: %s\n", path.c_str(), failure.GetMessageString());
        v.read = false;
    }
    return v;
}

double Relative(double a, double b)
{
    double const scale = std::max(std::fabs(a), std::fabs(b));
    return scale > 0 ? std::fabs(a - b) / scale : 0.0;
}

// The largest move of a box corner over the original's diagonal.
double BoxChange(PeerView const& a, PeerView const& b)
{
    double d = 0, diagonal = 0;
    for (int k = 0; k < 3; ++k)
        diagonal += (a.box[k + 3] - a.box[k]) * (a.box[k + 3] - a.box[k]);
    diagonal = std::sqrt(diagonal);
    for (int k = 0; k < 6; ++k)
        d = std::max(d, std::fabs(a.box[k] - b.box[k]));
    return diagonal > 0 ? d / diagonal : d;
}

std::string FirstDifference(PeerView const& a, PeerView const& b)
{
    char text[256];
    if (!b.read)
        return "ours not read";
    if (a.faces != b.faces) {
        std::snprintf(text, sizeof text, "faces %d -> %d", a.faces, b.faces);
        return text;
    }
    if (a.edges != b.edges) {
        std::snprintf(text, sizeof text, "edges %d -> %d", a.edges, b.edges);
        return text;
    }
    if (a.freeVertices != b.freeVertices) {
        std::snprintf(text, sizeof text, "points %d -> %d", a.freeVertices, b.freeVertices);
        return text;
    }
    for (size_t i = 0; i < a.faceAreas.size() && i < b.faceAreas.size(); ++i)
        if (Relative(a.faceAreas[i], b.faceAreas[i]) > kAgree) {
            std::snprintf(text, sizeof text, "face %zu (%s -> %s) area %.10g -> %.10g (%.2e)", i,
                          SurfaceKind(a.faceKinds[i]), SurfaceKind(b.faceKinds[i]), a.faceAreas[i], b.faceAreas[i],
                          Relative(a.faceAreas[i], b.faceAreas[i]));
            return text;
        }
    if (Relative(a.area, b.area) > kAgree) {
        std::snprintf(text, sizeof text, "area %.2e", Relative(a.area, b.area));
        return text;
    }
    if (BoxChange(a, b) > kBoxAgree) {
        std::snprintf(text, sizeof text, "box %.2e", BoxChange(a, b));
        return text;
    }
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    std::string const folder = argc > 1 ? argv[1] : std::string(GK_CORPUS_DIR) + "/iges";
    char const* keep = std::getenv("KEEP_WRITTEN");
    std::vector<std::string> files = qxtest::FilesIn(folder);
    std::sort(files.begin(), files.end());
    std::printf("%-34s %6s %6s %11s %6s %11s %18s %18s %9s %9s  %s\n", "file", "status", "faces", "", "edges", "",
                "area", "area ours", "area rel", "box rel", "first difference");
    unsigned long total = 0, agree = 0, unread = 0, misread = 0;
    for (std::string const& path : files) {
        std::string lower = path;
        for (char& c : lower)
            c = (char)std::tolower((unsigned char)c);
        if (lower.size() < 4 || (lower.compare(lower.size() - 4, 4, ".igs") != 0 &&
                                 (lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".iges") != 0)))
            continue;
        std::string const name = path.substr(path.find_last_of('/') + 1);
        ++total;
        igesrewrite::Collector first;
        long status = igesrewrite::ReadPath(path, first);
        igesrewrite::Written written;
        if (status == 1000) {
            written = igesrewrite::Write(first, name);
            status = written.status;
        }
        std::string const out =
            keep ? std::string(keep) + "/" + name : std::string("/tmp/compare_iges_rewrite_") + std::to_string(getpid()) + ".igs";
        if (status == 1000)
            std::ofstream(out, std::ios::binary) << written.text;
        PeerView const original = PeerRead(path);
        PeerView const ours = status == 1000 ? PeerRead(out) : PeerView();
        if (!keep)
            std::remove(out.c_str());
        std::string difference = status != 1000 ? "our rewrite failed" : FirstDifference(original, ours);
        if (!original.read)
            difference = "peer cannot read the original";
        bool const misreadOriginal = original.read && ours.read && !difference.empty() &&
                                     !original.loadFailures.empty() && ours.loadFailures.empty();
        if (misreadOriginal) {
            difference = "peer fails to load " + std::to_string(original.loadFailures.size()) +
                         " entities of the original (first " + original.loadFailures[0] + "), none of ours: " +
                         difference;
        }
        if (!written.refused.empty())
            difference += " (" + std::to_string(written.refused.size()) + " objects refused by our writer)";
        unread += !original.read;
        misread += misreadOriginal;
        agree += original.read && difference.empty();
        std::printf("%-34s %6ld %6d -> %-6d %6d -> %-6d %18.10g %18.10g %9.2e %9.2e  %s\n", name.c_str(), status,
                    original.faces, ours.faces, original.edges, ours.edges, original.area, ours.area,
                    Relative(original.area, ours.area), ours.read ? BoxChange(original, ours) : 0.0,
                    difference.empty() ? "-" : difference.c_str());
        std::fflush(stdout);
    }
    std::printf("\n%lu files: the peer reads ours as the original in %lu (faces, edges, points, areas within %g, "
                "boxes within %g of the diagonal); %lu originals it misreads (entities failing its load check, none "
                "of ours), %lu originals it cannot read\n",
                total, agree, kAgree, kBoxAgree, misread, unread);
    return 0;
}
