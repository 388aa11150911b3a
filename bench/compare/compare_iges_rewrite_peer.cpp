// The IGES we write, as a second system reads it: each IGES file of a folder
// is read through the neutral model and written again with the file's units
// and tolerance (the conversion of support/IgesRewrite.h, which our own
// reader reads back equal), then the peer (Open CASCADE) reads the original
// and ours. Per file it prints the peer's faces, edges, area and box for
// both, and the first difference: the counts, else the first face (in the
// peer's order) whose area differs by more than 1e-6 relative, else the area
// or the box (1e-5 of the diagonal). A summary counts the files that agree.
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
    int faces = 0, edges = 0;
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
        reader.TransferRoots();
        TopoDS_Shape const shape = reader.OneShape();
        if (shape.IsNull())
            return v;
        v.read = true;
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        v.edges = edges.Extent();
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
    unsigned long total = 0, agree = 0, unread = 0;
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
        if (!written.refused.empty())
            difference += " (" + std::to_string(written.refused.size()) + " objects refused by our writer)";
        unread += !original.read;
        agree += original.read && difference.empty();
        std::printf("%-34s %6ld %6d -> %-6d %6d -> %-6d %18.10g %18.10g %9.2e %9.2e  %s\n", name.c_str(), status,
                    original.faces, ours.faces, original.edges, ours.edges, original.area, ours.area,
                    Relative(original.area, ours.area), ours.read ? BoxChange(original, ours) : 0.0,
                    difference.empty() ? "-" : difference.c_str());
        std::fflush(stdout);
    }
    std::printf("\n%lu files: the peer reads ours as the original in %lu (faces, edges, areas within %g, boxes "
                "within %g of the diagonal); %lu originals it cannot read\n",
                total, agree, kAgree, kBoxAgree, unread);
    return 0;
}
