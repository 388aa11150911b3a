// Every IGES and STEP file of the real-file corpus through the entry points,
// into a recording receptacle and into the host's arrays: each read answers
// its status, every B-rep is sound, and nothing leaks.

#include "QxKalyxIges.h"
#include "QxKalyxStep.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/TestFiles.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPoly.h"
#include "GkRegion.h"
#include "GkSphere.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files = qxtest::IgesCorpusFiles();
    for (std::string const& path : qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/step")) {
        std::string const tail = path.size() > 4 ? path.substr(path.size() - 4) : "";
        if (tail == ".stp" || tail == ".STP" || (path.size() > 5 && path.substr(path.size() - 5) == ".step"))
            files.push_back(path);
    }
    return files;
}

bool IsStep(std::string const& path)
{
    return path.find("/step/") != std::string::npos;
}

std::string Name(std::string const& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// What one read gave: B-reps, those failing validation, and the solids
// (B-reps passed as such, not as trimmed surfaces) that are not closed.
struct Outcome {
    long status = 0;
    unsigned breps = 0, unsound = 0, solids = 0, open = 0;
};

bool Closed(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    return brep->IsManifoldSolid() && lamina.GetSize() == 0;
}

void Inspect(GkContext const& context, std::vector<GkBrep*> const& breps, std::vector<bool> const& solid,
             Outcome& out)
{
    out.breps = static_cast<unsigned>(breps.size());
    for (size_t i = 0; i < breps.size(); ++i) {
        out.unsound += breps[i]->ValidatePointers() != 1000;
        if (i < solid.size() && solid[i]) {
            ++out.solids;
            out.open += !Closed(context, breps[i]);
        }
    }
}

// Keeps trimmed surfaces apart from solids.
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

// Files whose read does not give 1000, or whose solids come out open. The
// open solids are the reader's and the conversion's to close; they are
// listed here so that a change in either shows.
struct Known {
    long status;
    unsigned openSolids;
};

std::map<std::string, Known> const& KnownFiles()
{
    static std::map<std::string, Known> const known = {
        // Ten solids that convert open, placed four times through two levels
        // of subfigures (their definitions' members are made through the
        // placements only).
        {"bug33327.igs", {1000, 40}},
        // Shells, surface models and solids the kernel refuses (delivered as
        // their faces), inside product structure.
        {"bm2_ec_t4-A.stp", {1000, 3}},
        {"bug25013_25013face.stp", {1000, 1}},
        {"trj10_ap209-eb.stp", {1000, 74}},
        {"trj6_c1-tu-214.stp", {1000, 1}},
        {"trj8_c2-id-214.stp", {1000, 1}},
        {"trj9_c2-tu-214.stp", {1000, 1}},
        // A part given as two open shells, neither closed without the other:
        // the hemisphere that caps the first is a surface model of its own.
        {"trj7_k1-sd-214.stp", {1000, 2}},
    };
    return known;
}

} // namespace

TEST(ExchangeCorpus, EveryFileThroughTheEntryPoints)
{
    std::vector<std::string> const files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus absent: " << GK_CORPUS_DIR;
    for (std::string const& path : files) {
#if defined(__SANITIZE_ADDRESS__)
        // Products of thousands of faces take seconds to a minute each in the
        // unoptimised sanitizer build; the kernel import's STEP table covers
        // the middle-sized ones.
        static std::set<std::string> const slow = {"bug31670_russian.stp", "trj8_k1-pe-214.stp",
                                                   "trj6_k1-pe-214.stp", "trj4_k1_top-pe-203.stp"};
        if (slow.count(Name(path)))
            continue;
#endif
        GkContext context{1000, 200, 200, 200};
        QxImportOptions options;
        Outcome viaReceptacle, viaArrays;
        {
            qxtest::KeepLogger log;
            SolidsApart r;
            viaReceptacle.status = IsStep(path)
                                       ? QxKalyxStepRead(context, path.c_str(), log, options, r, nullptr)
                                       : qxiges_ReadIges(context, path.c_str(), 0, log, r, nullptr);
            Inspect(context, r.breps, r.solid, viaReceptacle);
        }
        {
            qxtest::KeepLogger log;
            QxHeaderInfo header;
            GkTA<GkVector3d> points(context);
            GkTA<GkCurve*> curves(context);
            GkTA<GkSurface*> surfaces(context);
            GkTA<GkBrep*> breps(context);
            GkTA<GkAssemblyInstance*> instances(context);
            viaArrays.status = IsStep(path)
                                   ? QxKalyxStepRead(context, path.c_str(), log, options, header, &points, &curves,
                                                     &surfaces, &breps, nullptr, nullptr)
                                   : QxKalyxIgesRead(context, path.c_str(), log, options, header, &points, &curves,
                                                     &surfaces, &breps, nullptr, nullptr);
            std::vector<GkBrep*> list;
            for (unsigned long i = 0; i < breps.GetSize(); ++i)
                list.push_back(breps[i]);
            Inspect(context, list, std::vector<bool>(), viaArrays);
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                delete curves[i];
            for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
                delete surfaces[i];
            for (GkBrep* b : list)
                delete b;
        }
        auto const found = KnownFiles().find(Name(path));
        Known const expected = found == KnownFiles().end() ? Known{1000, 0} : found->second;
        EXPECT_EQ(viaReceptacle.status, expected.status) << Name(path);
        EXPECT_EQ(viaReceptacle.open, expected.openSolids) << Name(path);
        EXPECT_EQ(viaReceptacle.unsound, 0u) << Name(path);
        EXPECT_EQ(viaArrays.unsound, 0u) << Name(path);
        EXPECT_EQ(viaReceptacle.status, viaArrays.status) << Name(path);
    }
}

namespace {

// ---- mass properties against independent values --------------------------------

// What the host's arrays hold after a read, measured as the peer measures
// its shape: solids (B-reps with a region that is not void) with the
// default counting, their volumes summed; every face of a sheet once, by
// its upward side, as the peer's surface properties count faces.
struct Measured {
    long status = 0;
    unsigned solids = 0, closed = 0;
    double volume = 0, area = 0;
};

bool HasSolidRegion(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkRegion*> regions(context);
    brep->GetRegions(regions);
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        if (!regions[i]->IsVoid())
            return true;
    return false;
}

Measured MeasureFile(std::string const& path, double accuracy)
{
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkCurve*> curves(context);
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkBrep*> breps(context);
    Measured m;
    m.status = IsStep(path) ? QxKalyxStepRead(context, path.c_str(), log, options, header, nullptr, &curves,
                                              &surfaces, &breps, nullptr, nullptr)
                            : QxKalyxIgesRead(context, path.c_str(), log, options, header, nullptr, &curves,
                                              &surfaces, &breps, nullptr, nullptr);
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        GkBrep const* brep = breps[i];
        if (HasSolidRegion(context, brep)) {
            ++m.solids;
            m.closed += Closed(context, brep);
            GkMassPropertyBehavior behavior;
            double area = 0, volume = 0, mass = 0;
            GkTA<GkVector3d> moments(context);
            EXPECT_EQ(brep->ComputePreciseProperties(accuracy, GkVector3d(0, 0, 0), behavior, area, volume, mass,
                                                     moments),
                      1000)
                << Name(path) << " B-rep " << i;
            m.area += area;
            m.volume += volume;
            continue;
        }
        GkExtent3d box;
        EXPECT_EQ(brep->CalculateBoundingBox(box, 0), 1000);
        GkVector3d const size = box.GetSize();
        double const h = std::fmax(size.x, std::fmax(size.y, size.z));
        GkTA<GkFace*> faces(context);
        brep->GetFaces(faces);
        for (unsigned long j = 0; j < faces.GetSize(); ++j) {
            GkFaceuse* up = nullptr;
            GkFaceuse* other = nullptr;
            faces[j]->GetFaceuses(up, other);
            if (!up) {
                ADD_FAILURE() << Name(path) << " B-rep " << i << " face " << j << ": no faceuse";
                continue;
            }
            double area = 0, volume = 0;
            GkTA<GkVector3d> moments(context);
            EXPECT_EQ(faces[j]->ComputePreciseProperties(up->GetOrientation(), accuracy, GkVector3d(0, 0, 0),
                                                         h * h / 100.0, 0.0, area, volume, moments),
                      1000)
                << Name(path) << " B-rep " << i << " face " << j;
            m.area += area;
        }
    }
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    return m;
}


// Per file of the corpus: the solids, how many of them are closed, their
// volume and the area of every face, in the file's unit, from an independent
// source: "peer" (the peer kernel's STEP or IGES reader and its precise
// surface and volume properties at 1e-9, converted from its millimetres to
// the file's unit), "closed form" (the file's own dimensions), "file's
// loop" (the area of the file's own trim loop on its surface, integrated
// apart from the kernel, where the peer is shown wrong) or "file's surfaces"
// (untrimmed surfaces of the file integrated so). Ours must
// agree within 1e-6 relative. The gap column lists what ours does not yet
// get right: s (solids or closed solids), v (volume), a (area); those are
// checked to differ still, so that a fix shows here and its letter goes.
struct MassCase {
    char const* file;
    unsigned solids, closed;
    double volume, area;
    char const* source;
    char const* gap;
};

double const kPi = 3.14159265358979323846;

// The integration's relative accuracy: fine enough for the 1e-6 of the
// table, coarse enough for the test's time.
double const kMassAccuracy = 1e-8;

// Files whose measurement takes more than half a second in the release
// build: measured side by side with the peer by the comparison program
// bench/compare/compare_files_peer instead.
std::set<std::string> const kSlow = {"PRO20359-L10.igs",   "trj7_c2-td-203.stp",   "trj5_k1-ug-214.stp",
                                     "trj3_s1-ec-203.stp",  "trj4_s1-tu-214.stp",   "trj7_k1-sd-214.stp",
                                     "bug31670_russian.stp", "bug22869_Spring.igs"};
// And those of more than a tenth of a second, which the unoptimised
// sanitizer build takes seconds over.
std::set<std::string> const kSlowUnderSanitizers = {
    "PRO20360-T4.igs",  "PRO20359-L7.igs",     "PRO20360-T2.igs",     "bm2_ec_t4-A.stp",     "trj1_io1-tc.stp",
    "trj2_io1-pe-203.stp", "OCC2368.stp",      "PRO20359-L2.igs",     "PRO20359-L12.igs",    "hammer.iges",
    "bug23591_VZ-387.igs", "trj3_as1-tc-203.stp", "trj6_as1-tu-214.stp", "trj2_as1-ug-203.stp", "pr1ct.stp",
    "PRO20359-L9.igs",  "bearing.iges",        "PRO20359-L5.igs",     "trj8_k1-pe-214.stp",
    "trj4_k1_top-pe-203.stp", "trj6_k1-pe-214.stp"};

MassCase const kMassCases[] = {
    {"OCC2368.stp", 1, 1, 530837.5477, 69574.04631, "peer", ""},
    {"bm2_ec_t4-A.stp", 0, 0, 0, 2.619519025, "peer", ""},
    {"bug25013_25013face.stp", 0, 0, 0, 0.4452133161, "peer", ""},
    {"bug28345_30338.stp", 2, 2, 389.6626272, 545.3173794, "peer", ""},
    {"bug31670_russian.stp", 17, 17, 669302.3067, 523541.8001, "peer", ""},
    {"bug3883_xr2-ct-214_bolt.stp", 1, 1, 3200.497721, 1562.942266, "peer", ""},
    {"pr1ct.stp", 4, 4, 1901057.59, 135337.4532, "peer", ""},
    {"tr8_bv1_ct.stp", 1, 1, 960000, 69600, "peer", ""},
    // A 50 cube.
    {"tr9_3dt-ct.stp", 1, 1, 50.0 * 50 * 50, 6 * 50.0 * 50, "closed form", ""},
    {"trj10_ap209-eb.stp", 2, 2, 2.808504637, 557.3364307, "peer", ""},
    {"trj1_io1-tc.stp", 1, 1, 78179.58038, 21106.05834, "peer", ""},
    {"trj2_as1-ug-203.stp", 18, 18, 764518.0295, 141079.3346, "peer", ""},
    {"trj2_io1-pe-203.stp", 1, 1, 78179.58038, 21106.05834, "peer", ""},
    {"trj3_as1-tc-203.stp", 18, 18, 764518.0295, 141079.3346, "peer", ""},
    {"trj3_s1-ec-203.stp", 11, 11, 862743.4437, 413317.7791, "peer", ""},
    {"trj4_d2-tu-214.stp", 1, 1, 91100, 12278.97733, "peer", ""},
    // The peer's faces, except its five surfaces of linear extrusion (two
    // with 0.4 % too much area, one with 3 %, two with 1.7e-6), whose area
    // and volume terms come from the file's own curves instead: Gauss rules
    // per knot span over the face's loop in the surface's (u, v) chart, apart
    // from either kernel (the peer: 0.5542646492, 9.100833019; its own mesh
    // and its B-spline conversion of those faces agree with these). The
    // volume is the divergence of r/3 about the origin; ours, of (0, 0, z),
    // is 1.6e-5 below (5.7e-6 on trj8): the file's faces, each measured
    // right, do not quite close (the edges of the largest extrusion face run
    // up to 7.9e-5 off its surface), and the x, y and z fields give
    // 0.54657179, 0.54658066 and 0.54656304, whose mean is this value to 1e-8.
    {"trj4_k1_top-pe-203.stp", 1, 1, 0.5465718339, 9.086120351, "peer and file's curves", "v"},
    // The peer's faces, integrated by its adaptive rule as the volume between
    // each face and the plane z = 0 (its default rule gives 817892.9238, all
    // of the difference in the two solids bounded by a sphere of radius 127.45).
    // Those four sphere faces, bounded by rational B-spline curves, integrated
    // from the file's own curves by Green's theorem in a longitude-latitude
    // chart whose pole lies off the face: 2421.260690 and 2421.260454 each,
    // where the peer has 8.7e-7 less (462703.5411), and their terms of the
    // volume, which replace the peer's adaptive ones (7.7e-9 and 6.7e-9 off).
    {"trj4_s1-tu-214.stp", 11, 11, 817891.4672, 462703.5496, "peer and file's curves", ""},
    {"trj5_d3-tu-214.stp", 1, 1, 91100, 12278.97733, "peer", ""},
    // A closed shell as a surface model: each of its 98 edges is used once in
    // each direction by its 44 faces, so it bounds a solid, which the peer
    // leaves a shell. The area: the peer's faces, with its two elliptic
    // cylinder faces (0.239651191 and 0.445349141, 1.5e-2 and 2.7e-3 above)
    // replaced by the closed form of the band of an ellipse 0.5 by 0.225 and
    // 0.1 high (0.2360344622) and by the file's loop on the other
    // (0.4441636115). The volume: the peer's faces integrated by its adaptive
    // rule as the volume between each face and the plane z = 0, to which the
    // two extrusion faces, whose direction is z, add nothing whatever their
    // area (its shell made a solid by its default rule: 0.5343650825).
    {"trj5_k1-ug-214.stp", 1, 1, 0.5343899616, 9.0384285896, "peer and file's loop", ""},
    {"trj6_as1-tu-214.stp", 18, 18, 764518.0295, 141079.3346, "peer", ""},
    {"trj6_c1-tu-214.stp", 1, 1, 125000, 17500, "peer", ""},
    // As trj4_k1_top-pe-203.stp, the same part.
    {"trj6_k1-pe-214.stp", 1, 1, 0.5465718339, 9.086120351, "peer and file's curves", "v"},
    {"trj7_c2-ac-214.stp", 0, 0, 0, 310.2814988, "peer", ""},
    // Four untrimmed B-spline surfaces, each integrated over its knot spans
    // by Gauss rules refined until they settle (the peer: 196604.9547, its
    // degree 4 by 2 patch 1.9e-4 above).
    {"trj7_c2-td-203.stp", 0, 0, 0, 196595.576244, "file's surfaces", ""},
    // The peer's faces, with its five extruded faces off by 3.6e-5 to 3.5e-3
    // replaced by the file's loops on them, and its two sphere faces (half a
    // cap of radius 5.08 and height 3.048 each, 9.3e-7 above) by the closed
    // form (the peer: 5830.507999).
    {"trj7_k1-sd-214.stp", 0, 0, 0, 5831.07576556, "file's loop", ""},
    {"trj8_c2-id-214.stp", 0, 0, 0, 10000, "peer", ""},
    // As trj4_k1_top-pe-203.stp (the peer: 0.552194794, 9.099171881).
    {"trj8_k1-pe-214.stp", 1, 1, 0.5465830822, 9.086124576, "peer and file's curves", "v"},
    {"trj9_c2-tu-214.stp", 0, 0, 0, 4.949773353, "peer", ""},
    {"xr1-db-214_5.stp", 1, 1, 96858.40645, 24628.3188, "peer", ""},
    {"xr1-tu-nut.stp", 1, 1, 664.380551, 747.1681469, "peer", ""},
    {"BIGES.igs", 0, 0, 0, 418495.5595, "peer", ""},
    // The file's parameter-space loop, closed over its gaps, integrated by
    // Gauss rules per knot span of its curves and of the surface (the peer:
    // 5.580358024). The long trim touches the face's side at one of its
    // knots before it ends on it; the sliver between (2.2e-5 of area, up to
    // 8e-6 wide in u) is part of the face, which touches itself there.
    {"CTS17806-38038.igs", 0, 0, 0, 6.073398021, "file's loop", ""},
    // The file's parameter-space loop, which the file declares preferred,
    // integrated as above; its model-space curves close the loop by another
    // cubic and enclose 2642.267651 on the plane, the peer's 2642.267642.
    {"OCC131-1.igs", 0, 0, 0, 2642.9272964305, "file's loop", ""},
    {"OCC131-3.igs", 0, 0, 0, 85141.26778, "peer", ""},
    // Four quarters of a hollow cylinder of radii 18500 and 19400 and height
    // 36000, each one surface that closes on itself (the peer: four sheets,
    // area 9046297499).
    {"OCC17026-1.igs", 4, 4, kPi * (19400.0 * 19400 - 18500.0 * 18500) * 36000,
     2 * kPi * 36000 * (18500.0 + 19400) + 2 * kPi * (19400.0 * 19400 - 18500.0 * 18500) + 8 * 900.0 * 36000,
     "closed form", ""},
    {"OCC26138_Torus.igs", 0, 0, 0, 53102.39556, "peer", ""},
    // A cone of radius 35 and height 100 (the peer: 128281.699, 15498.05294).
    {"OCC8842_cone_Ideas.igs", 1, 1, kPi * 35 * 35 * 100 / 3, kPi * 35 * std::sqrt(35.0 * 35 + 100 * 100) + kPi * 35 * 35,
     "closed form", ""},
    // A cylinder of radius 25 and length 150 (the peer: 294524.3086, 27488.9354).
    {"OCC8842_cylinder_Ideas.igs", 1, 1, kPi * 25 * 25 * 150, 2 * kPi * 25 * 150 + 2 * kPi * 25 * 25, "closed form",
     ""},
    // Model-space curves only, on a tabulated cylinder: the surface's part
    // inside the curves projected onto it by closest points, integrated by
    // Gauss rules per knot span of the curves and of the directrix. The
    // curves stray up to 5e-6 of the surface's width past its edges; with
    // the surface extended there the area is 43502.29924. The peer: 43500.54769.
    {"PRO20358-W10.igs", 0, 0, 0, 43502.2000882, "file's loop", ""},
    {"PRO20358-W7.igs", 0, 0, 0, 9132.344108, "peer", ""},
    // The file's model-space loop on its tabulated cylinder, projected onto
    // the surface and integrated as above, its gaps of up to 3e-3 closed
    // straight (the peer: 8045.264809, 9 % below; the loop's own vector area,
    // its projection on a plane, is already 8831.77). Three of its gaps, of
    // 1.2e-3 to 2.9e-3, are closed by moving the curve ends to their middle:
    // bending the curves over their whole end spans, up to 48 long, would
    // leave 1.2e-6 out; bent only near their ends, ours is 2.6e-8 below.
    {"PRO20358-X28.igs", 0, 0, 0, 8831.821909, "file's loop", ""},
    {"PRO20359-L10.igs", 0, 0, 0, 5556.634545, "peer", ""},
    // The file's parameter-space loop integrated as above (the peer:
    // 14673.2609, 9e-7 below).
    {"PRO20359-L12.igs", 0, 0, 0, 14673.27434807, "file's loop", ""},
    {"PRO20359-L14.igs", 0, 0, 0, 2447.169017, "peer", ""},
    // The file's parameter-space loop integrated as above (the peer:
    // 11117.53172, 1.5e-5 above).
    {"PRO20359-L2.igs", 0, 0, 0, 11117.3703940701, "file's loop", ""},
    {"PRO20359-L5.igs", 0, 0, 0, 2973.713868, "peer", ""},
    {"PRO20359-L7.igs", 0, 0, 0, 277.944973, "peer", ""},
    {"PRO20359-L9.igs", 0, 0, 0, 2664.60848, "peer", ""},
    // The file's parameter-space loop integrated as above. Its model-space
    // curves lie up to 1e-3 (the file's resolution) off the surface; projected
    // onto it they enclose 1e-5 less, 2077.2245, which is what the peer has
    // (2077.223718).
    {"PRO20360-T2.igs", 0, 0, 0, 2077.2445610571, "file's loop", ""},
    // The file's parameter-space loop integrated as above; its model-space
    // curves projected onto the surface enclose 1139.8876, within 5e-7. The
    // peer: 1139.715127, 1.5e-4 below both.
    {"PRO20360-T4.igs", 0, 0, 0, 1139.8881957076, "file's loop", ""},
    // The file's parameter-space loop integrated as above, its UV gaps
    // closed by bending the curves near their ends only (the peer:
    // 1878.784403, 1e-6 below).
    {"PRO20360-T6.igs", 0, 0, 0, 1878.786338852, "file's loop", ""},
    // As PRO20358-W10.igs: the surface's part inside the projected curves
    // (1177.86039 with the surface extended where the curves stray 8e-5 of
    // its width past it). The peer: 1178.788447, 8e-4 above either.
    {"PRO20538-V15.igs", 0, 0, 0, 1177.8484858659, "file's loop", ""},
    {"UKI60998.igs", 0, 0, 0, 63311.6674, "peer", ""},
    {"bearing.iges", 0, 0, 0, 0.01340709854, "peer", ""},
    // The file's edges lie up to 0.0085 off its surfaces and apart at the
    // vertices, which leaves the faces' areas open by some 1e-5 and the volume
    // by more. Projected onto its half tube, the five edges of the second one
    // enclose 5655.81, where the peer has 5654.82 (ours 5655.85); on one flat
    // cut both kernels are 5e-5 below its edges' 332.34607.
    {"bug22869_Spring.igs", 1, 1, 14240.20897, 11995.04697, "peer", "va"},
    // The file's parameter-space loop integrated as above, split where it
    // crosses the surface's double knots (its model-space curves run on the
    // same path, within 0.0065 of the file's 0.01); the peer: 167435.7042,
    // 2e-4 below.
    {"bug23591_VZ-387.igs", 0, 0, 0, 167468.6081504, "file's loop", ""},
    {"bug24012_line.igs", 0, 0, 0, 0, "peer", ""},
    {"bug27069_points-with-comments.igs", 0, 0, 0, 0, "peer", ""},
    // A banner placed four times through two levels of subfigures: a 5000 by
    // 3000 panel with its corners cut 500 deep, twice, 2 apart, and the strips
    // that close the gap around it (the peer: 130618627.4 over 41 faces; it
    // also takes on its own the member of the one definition whose name is
    // given as an empty string, which it does not see used by that
    // definition; our rewrite of the file, which leaves that name to its
    // default, it reads at the value here).
    {"bug33327.igs", 0, 0, 0,
     4 * (2 * (5000.0 * 3000 - 2 * 500.0 * 500) + 2 * 2 * (4000.0 + 2000) + 2 * 4 * 500 * std::sqrt(2.0)),
     "closed form", ""},
    {"hammer.iges", 0, 0, 0, 397795992.7, "peer", ""},
};

bool Has(char const* gap, char what)
{
    return std::string(gap).find(what) != std::string::npos;
}

double Relative(double ours, double expected)
{
    double const scale = std::max(std::fabs(ours), std::fabs(expected));
    return scale > 0 ? std::fabs(ours - expected) / scale : 0.0;
}

class CorpusMass : public ::testing::TestWithParam<MassCase> {};

} // namespace

TEST_P(CorpusMass, AgreesWithTheIndependentValue)
{
    MassCase const& c = GetParam();
    std::string const path = std::string(GK_CORPUS_DIR) + (std::string(c.file).find(".stp") != std::string::npos
                                                                ? "/step/"
                                                                : "/iges/") +
                             c.file;
    if (access(path.c_str(), F_OK) != 0)
        GTEST_SKIP() << "corpus file absent: " << path;
    if (kSlow.count(c.file))
        GTEST_SKIP() << "slow: measured by bench/compare/compare_files_peer";
#if defined(__SANITIZE_ADDRESS__)
    if (kSlowUnderSanitizers.count(c.file))
        GTEST_SKIP() << "measured in the release build only";
#endif
    Measured const m = MeasureFile(path, kMassAccuracy);
    EXPECT_EQ(m.status, 1000);
    std::string const what = std::string(" (") + c.source + ")";
    if (Has(c.gap, 's'))
        EXPECT_TRUE(m.solids != c.solids || m.closed != c.closed)
            << "now " << m.solids << " solids, " << m.closed << " closed, as expected: clear s" << what;
    else {
        EXPECT_EQ(m.solids, c.solids) << what;
        EXPECT_EQ(m.closed, c.closed) << what;
    }
    double const dv = Relative(m.volume, c.volume), da = Relative(m.area, c.area);
    if (Has(c.gap, 'v'))
        EXPECT_GT(dv, 1e-6) << "volume " << m.volume << " now within 1e-6 of " << c.volume << ": clear v" << what;
    else
        EXPECT_LE(dv, 1e-6) << "volume " << m.volume << ", expected " << c.volume << what;
    if (Has(c.gap, 'a'))
        EXPECT_GT(da, 1e-6) << "area " << m.area << " now within 1e-6 of " << c.area << ": clear a" << what;
    else
        EXPECT_LE(da, 1e-6) << "area " << m.area << ", expected " << c.area << what;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMass, ::testing::ValuesIn(kMassCases), qxtest::FileCaseName<MassCase>);

// The small sphere faces of this file are quarter spheres whose boundary runs
// through a pole: half the equator and a half meridian over the pole. Each
// comes out at a quarter of its sphere to rounding, as the exact integration
// along the edges gives it (the trims alone leave some 1e-7 of it out).
TEST(CorpusMassFaces, QuarterSpheresThroughAPole)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/step/bug31670_russian.stp";
    if (access(path.c_str(), F_OK) != 0)
        GTEST_SKIP() << "corpus file absent: " << path;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "measured in the release build only";
#endif
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkCurve*> curves(context);
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkBrep*> breps(context);
    ASSERT_EQ(1000, QxKalyxStepRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces, &breps,
                                    nullptr, nullptr));
    unsigned long quarters = 0;
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        GkTA<GkFace*> faces(context);
        breps[i]->GetFaces(faces);
        for (unsigned long j = 0; j < faces.GetSize(); ++j) {
            GkSphere const* sphere = dynamic_cast<GkSphere const*>(faces[j]->GetSurface());
            GkAxis2Placement placement;
            double radius = 0;
            if (!sphere || sphere->GetCanonical(placement, radius) != 1000 || std::fabs(radius - 0.25) > 1e-9)
                continue;
            GkFaceuse* up = nullptr;
            GkFaceuse* other = nullptr;
            faces[j]->GetFaceuses(up, other);
            ASSERT_NE(nullptr, up);
            double area = 0, volume = 0;
            GkTA<GkVector3d> moments(context);
            ASSERT_EQ(1000, faces[j]->ComputePreciseProperties(up->GetOrientation(), 1e-9, GkVector3d(0, 0, 0), 0.01,
                                                               0.0, area, volume, moments));
            double const quarter = 3.14159265358979323846 * radius * radius;
            EXPECT_NEAR(quarter, area, 1e-11 * quarter) << "brep " << i << " face " << j;
            ++quarters;
        }
    }
    EXPECT_EQ(288u, quarters);
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
}

// A trimmed B-spline face asked for accuracies down to and below rounding:
// each comes back as the value at an ordinary accuracy, within rounding, and
// at once (such requests used to refine until the budgets ran out, seconds
// to minutes, and answer success whatever the estimates said).
TEST(CorpusMassFaces, AccuracyDownToRounding)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/iges/PRO20360-T4.igs";
    if (access(path.c_str(), F_OK) != 0)
        GTEST_SKIP() << "corpus file absent: " << path;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "measured in the release build only";
#endif
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkCurve*> curves(context);
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkBrep*> breps(context);
    ASSERT_EQ(1000, QxKalyxIgesRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces, &breps,
                                    nullptr, nullptr));
    ASSERT_EQ(1u, breps.GetSize());
    GkTA<GkFace*> faces(context);
    breps[0]->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    GkFaceuse* up = nullptr;
    GkFaceuse* other = nullptr;
    faces[0]->GetFaceuses(up, other);
    ASSERT_NE(nullptr, up);
    double reference = 0;
    for (double accuracy : {1e-9, 1e-14, 1e-16}) {
        SCOPED_TRACE(accuracy);
        double area = 0, volume = 0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(1000, faces[0]->ComputePreciseProperties(up->GetOrientation(), accuracy, GkVector3d(0, 0, 0), 1.0,
                                                           0.0, area, volume, moments));
        if (accuracy == 1e-9)
            reference = area;
        // The face's own parameter-space loop encloses 1139.8881957; its
        // UV gaps closed near the curves' ends only, this face keeps that.
        EXPECT_NEAR(1139.8881922056, area, 1e-9);
        EXPECT_NEAR(reference, area, 1e-10 * reference);
    }
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
}

// The spring of this file is a tube split lengthwise into two halves, cut
// flat at both ends; the two half tubes' surfaces lie up to the file's gap
// apart along the lines they share, and the flat cuts leave those lines at a
// small angle. The solid's mesh, at a chord of 1e-3 of its box diagonal and
// 15 degrees, covers every face and is watertight: each edge of it is run
// once either way.
TEST(CorpusMeshes, SpringOfTwoHalfTubesIsWatertight)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/iges/bug22869_Spring.igs";
    if (access(path.c_str(), F_OK) != 0)
        GTEST_SKIP() << "corpus file absent: " << path;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "measured in the release build only";
#endif
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkBrep*> breps(context);
    ASSERT_EQ(1000, QxKalyxIgesRead(context, path.c_str(), log, options, header, nullptr, nullptr, nullptr, &breps,
                                    nullptr, nullptr));
    ASSERT_EQ(1u, breps.GetSize());
    GkExtent3d box;
    ASSERT_EQ(1000, breps[0]->CalculateBoundingBox(box, 0));
    int failed = 0;
    unsigned long sewn = 0;
    GkPolyBrep* mesh = nullptr;
    ASSERT_EQ(1000, Brep_to_PolyBrep_Conversion(context, breps[0], 1e-3 * box.GetSize().Length(), 15.0, 0.0, 0.0, 0,
                                                0, failed, mesh, sewn));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(0, failed);
    GkTA<GkPolyEdge*> edges(context);
    mesh->GetPolyEdges(edges);
    unsigned long open = 0, other = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        if (edges[i]->IsLamina()) {
            ++open;
            continue;
        }
        GkTA<GkPolyEdge*> ring(context);
        edges[i]->GetAllRadials(ring);
        other += ring.GetSize() != 2 || edges[i]->GetRadial()->GetStartVertex() == edges[i]->GetStartVertex();
    }
    EXPECT_EQ(0u, open);
    EXPECT_EQ(0u, other);
    delete mesh;
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
}
