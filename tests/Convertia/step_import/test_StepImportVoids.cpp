// A solid with voids (BREP_WITH_VOIDS) read into a kernel B-rep: the voids
// are taken away from the outer shell's volume.

#include "StepReadBack.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// STEP instances of an axis-aligned box [lo, hi] as a CLOSED_SHELL whose
// faces point out of the box (or, inward, into it); numbers from base on,
// the shell last.
class BoxWriter {
public:
    // base is the first number given out. One writer should serve a whole file, since its count
    // runs on from shell to shell and so no number is used twice.
    explicit BoxWriter(unsigned base) : m_next(base) {}

    // Writes the eight corners first, then face by face the edges not yet written, the loop, the
    // plane and the face. Instances are appended to text, and the shell's number is returned for
    // the caller to refer to.
    unsigned Shell(double const lo[3], double const hi[3], std::string& text, bool inward = false)
    {
        unsigned vertices[8], points[8];
        // Bit a of the corner number k picks hi or lo on axis a: corner 5, binary 101, is (hi x,
        // lo y, hi z).
        for (int k = 0; k < 8; ++k) {
            double p[3];
            for (int a = 0; a < 3; ++a)
                p[a] = (k >> a) & 1 ? hi[a] : lo[a];
            points[k] = Emit(text, "CARTESIAN_POINT('',(" + Num(p[0]) + "," + Num(p[1]) + "," + Num(p[2]) + "))");
            vertices[k] = Emit(text, "VERTEX_POINT(''," + Ref(points[k]) + ")");
        }
        // Keyed by the two corner numbers, the smaller first, so the second face at an edge finds
        // the one already written. The box gets 12 edge curves for its 24 uses, which is what
        // joins the faces to each other.
        std::map<std::pair<int, int>, unsigned> edges;
        std::vector<unsigned> faces;
        for (int a = 0; a < 3; ++a)
            for (int side = 0; side < 2; ++side) {
                // The axes are taken in cyclic order, so b x c points along +a.
                int const b = (a + 1) % 3, c = (a + 2) % 3;
                // Neighbours in this list differ in one bit, so each step of the loop is an edge
                // of the box and not a diagonal.
                int const bits[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                // For a = 0 the high side gives 1, 3, 7, 5. The low side gives 0, 2, 6, 4, and
                // exchanging the second and fourth turns it to 0, 4, 6, 2, as its normal points
                // the other way.
                int corners[4];
                for (int i = 0; i < 4; ++i)
                    corners[i] = (side << a) | (bits[i][0] << b) | (bits[i][1] << c);
                // Counter-clockwise about the outward normal.
                if (side == 0)
                    std::swap(corners[1], corners[3]);
                std::string loop;
                for (int i = 0; i < 4; ++i) {
                    int const p = corners[i], q = corners[(i + 1) % 4];
                    std::pair<int, int> const key(std::min(p, q), std::max(p, q));
                    if (!edges.count(key)) {
                        // The two corners differ in one bit and the greater one has it set, so d
                        // is a unit vector along a positive axis: from 2 to 6 it is (0, 0, 1).
                        double d[3];
                        for (int k = 0; k < 3; ++k)
                            d[k] = ((key.second >> k) & 1) - ((key.first >> k) & 1);
                        unsigned const dir =
                            Emit(text, "DIRECTION('',(" + Num(d[0]) + "," + Num(d[1]) + "," + Num(d[2]) + "))");
                        unsigned const vec = Emit(text, "VECTOR(''," + Ref(dir) + ",1.)");
                        unsigned const line = Emit(text, "LINE(''," + Ref(points[key.first]) + "," + Ref(vec) + ")");
                        edges[key] = Emit(text, "EDGE_CURVE(''," + Ref(vertices[key.first]) + "," +
                                                    Ref(vertices[key.second]) + "," + Ref(line) + ",.T.)");
                    }
                    // Edges are written from the smaller corner to the greater, so a step
                    // downwards uses the edge reversed. The loop 0, 4, 6, 2 gives .T., .T., .F.,
                    // .F.
                    unsigned const used = Emit(text, "ORIENTED_EDGE('',*,*," + Ref(edges[key]) + "," +
                                                         (p < q ? ".T." : ".F.") + ")");
                    loop += (i ? "," : "") + Ref(used);
                }
                double n[3] = {0, 0, 0};
                // The plane's normal points out of the box in both modes; inward is expressed by
                // the flags of the face and its bound alone.
                n[a] = side ? 1.0 : -1.0;
                unsigned const axis = Emit(text, "DIRECTION('',(" + Num(n[0]) + "," + Num(n[1]) + "," + Num(n[2]) + "))");
                // Any corner of the face lies in its plane, so a point already written serves as
                // the origin. The reference direction is left to its default.
                unsigned const place =
                    Emit(text, "AXIS2_PLACEMENT_3D(''," + Ref(points[corners[0]]) + "," + Ref(axis) + ",$)");
                unsigned const plane = Emit(text, "PLANE(''," + Ref(place) + ")");
                unsigned const edgeLoop = Emit(text, "EDGE_LOOP('',(" + loop + "))");
                // Inward, both the face and its bound are turned, so the loop
                // still runs counter-clockwise about the face's normal.
                unsigned const bound =
                    Emit(text, "FACE_OUTER_BOUND(''," + Ref(edgeLoop) + "," + (inward ? ".F.)" : ".T.)"));
                faces.push_back(Emit(text, "ADVANCED_FACE('',(" + Ref(bound) + ")," + Ref(plane) + "," +
                                              (inward ? ".F.)" : ".T.)")));
            }
        std::string list;
        for (size_t i = 0; i < faces.size(); ++i)
            list += (i ? "," : "") + Ref(faces[i]);
        return Emit(text, "CLOSED_SHELL('',(" + list + "))");
    }

    // Public because BoxWithVoid adds its own instances through the same count. An instance has to
    // be written before another can name it, as its number is known only from the return value.
    unsigned Emit(std::string& text, std::string const& instance)
    {
        unsigned const n = m_next++;
        text += Ref(n) + "=" + instance + ";\n";
        return n;
    }

    static std::string Ref(unsigned n) { return "#" + std::to_string(n); }

private:
    // A STEP real needs a decimal point, which %.17g leaves out of whole numbers: 100 becomes
    // "100" and then "100.", while 0.5 stays as it is. Seventeen digits bring a double back
    // exactly.
    static std::string Num(double x)
    {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", x);
        std::string s = buffer;
        if (s.find_first_of(".eE") == std::string::npos)
            s += ".";
        return s;
    }
    unsigned m_next;
};

enum class Cavity {
    Box,             // a box void, its closed shell turned by an oriented shell
    BareBox,         // the same void named by its closed shell alone
    TurnedTwice,     // a void shell facing into the cavity, turned all the same
    Sphere,          // a ball void: one spherical face without bounds
    SphereWithVertex // the same face bounded by a vertex loop at its pole
};

// A 100 mm box with a void: a box of 40 x 43 x 50 mm (86,000) or a ball of
// radius 20 mm. The void's closed shell faces out of the cavity, except in
// the case turned twice.
std::string BoxWithVoid(Cavity cavity)
{
    std::string data;
    BoxWriter w(10);
    double const lo[3] = {0, 0, 0}, hi[3] = {100, 100, 100};
    // The void lies wholly inside the outer box, touching no face, so volumes subtract and areas
    // add.
    double const vlo[3] = {20, 30, 25}, vhi[3] = {60, 73, 75};
    unsigned const outer = w.Shell(lo, hi, data);
    unsigned inner = 0;
    if (cavity == Cavity::Box || cavity == Cavity::BareBox || cavity == Cavity::TurnedTwice) {
        // Only TurnedTwice writes the shell facing into the cavity; the oriented shell below then
        // turns it outwards.
        inner = w.Shell(vlo, vhi, data, cavity == Cavity::TurnedTwice);
    } else {
        unsigned const c = w.Emit(data, "CARTESIAN_POINT('',(50.,50.,50.))");
        unsigned const z = w.Emit(data, "DIRECTION('',(0.,0.,1.))");
        unsigned const x = w.Emit(data, "DIRECTION('',(1.,0.,0.))");
        unsigned const place = w.Emit(data, "AXIS2_PLACEMENT_3D(''," + BoxWriter::Ref(c) + "," + BoxWriter::Ref(z) +
                                                "," + BoxWriter::Ref(x) + ")");
        unsigned const sphere = w.Emit(data, "SPHERICAL_SURFACE(''," + BoxWriter::Ref(place) + ",20.)");
        std::string bounds;
        // Without the vertex loop, bounds stays empty and the face is written with an empty list,
        // so it is the whole sphere. The pole is the centre (50, 50, 50) plus the radius 20 along
        // z.
        if (cavity == Cavity::SphereWithVertex) {
            unsigned const pole = w.Emit(data, "CARTESIAN_POINT('',(50.,50.,70.))");
            unsigned const vertex = w.Emit(data, "VERTEX_POINT(''," + BoxWriter::Ref(pole) + ")");
            unsigned const loop = w.Emit(data, "VERTEX_LOOP(''," + BoxWriter::Ref(vertex) + ")");
            bounds = BoxWriter::Ref(w.Emit(data, "FACE_BOUND(''," + BoxWriter::Ref(loop) + ",.T.)"));
        }
        unsigned const face = w.Emit(data, "ADVANCED_FACE('',(" + bounds + ")," + BoxWriter::Ref(sphere) + ",.T.)");
        inner = w.Emit(data, "CLOSED_SHELL('',(" + BoxWriter::Ref(face) + "))");
    }
    // The three box cases thus reach the solid with differing orientations, yet the table expects
    // the same volume from each: the result must not hang on which way the void's shell faces.
    unsigned const voidShell =
        cavity == Cavity::BareBox ? inner
                                  : w.Emit(data, "ORIENTED_CLOSED_SHELL('',*," + BoxWriter::Ref(inner) + ",.F.)");
    w.Emit(data, "BREP_WITH_VOIDS('box with void'," + BoxWriter::Ref(outer) + ",(" + BoxWriter::Ref(voidShell) + "))");
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('box with void'),'2;1');\n"
           "FILE_NAME('void.stp','',(''),(''),'','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n" +
           data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

struct VoidCase {
    char const* name;
    Cavity cavity;
    double volume, area;
};

class StepImportVoids : public ::testing::TestWithParam<VoidCase> {};

TEST_P(StepImportVoids, AVoidIsTakenAwayFromTheSolid)
{
    VoidCase const& c = GetParam();
    stepread::Measured const m = stepread::ReadAndMeasure(BoxWithVoid(c.cavity), "void.stp");
    EXPECT_EQ(m.status, 1000);
    // Stops here unless there is exactly one B-rep, since the measures below are meant for a
    // single solid.
    ASSERT_EQ(m.breps, 1u);
    EXPECT_TRUE(m.closed);
    // The tolerance is relative, one millionth: 0.914 for a volume of 914,000.
    EXPECT_NEAR(m.volume, c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(m.area, c.area, 1e-6 * c.area);
}

double const kPi = 3.14159265358979323846;
// The cavity's walls count as surface: 6 x 100 x 100 = 60,000 outside plus 2 x (1,720 + 2,000 +
// 2,150) = 11,740 inside make 71,740.
double const kBoxArea = 60000.0 + 2.0 * (40.0 * 43.0 + 40.0 * 50.0 + 43.0 * 50.0);

// The box void leaves 1,000,000 - 86,000 = 914,000; a void added by mistake would give 1,086,000.
// The ball takes away about 33,510 and adds about 5,027 of area. The names become part of the test
// names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Cavities, StepImportVoids,
    ::testing::Values(VoidCase{"Box", Cavity::Box, 914000.0, kBoxArea},
                      VoidCase{"BareBox", Cavity::BareBox, 914000.0, kBoxArea},
                      VoidCase{"TurnedTwice", Cavity::TurnedTwice, 914000.0, kBoxArea},
                      VoidCase{"Sphere", Cavity::Sphere, 1e6 - 4.0 / 3.0 * kPi * 8000.0, 60000.0 + 4.0 * kPi * 400.0},
                      VoidCase{"SphereWithVertex", Cavity::SphereWithVertex, 1e6 - 4.0 / 3.0 * kPi * 8000.0,
                               60000.0 + 4.0 * kPi * 400.0}),
    [](::testing::TestParamInfo<VoidCase> const& info) { return std::string(info.param.name); });

} // namespace
