// Solids with a face on an offset surface whose base has a collapsed side,
// written through the host's entry points and read back. STEP and SAT carry
// the offset as a B-spline approximation of it, IGES as an offset surface:
// every format must give the solid back at its volume and area.

#include "ExportFixtures.h"
#include "support/KeepLogger.h"
#include "support/TemporaryDirectoryTest.h"

#include "QxKalyxIges.h"
#include "QxKalyxSat.h"
#include "QxKalyxStep.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkOffsetSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// The file's own namespace keeps its helpers apart from the other files'
// of a combined build.
namespace offset_faces_tests {

namespace {

GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

double const kLift = 0.1;
double const kShare = 0.875; // of the patch's u range the face covers

// The bilinear patch over [0, 1]^2 at height kLift with S(0, 0) = (0, 1),
// S(0, 1) = (0, 0) and its side u = 1 collapsed onto (2, 0.5), as a
// modelling operation leaves one: the two corners there a rounding error
// apart, so the partial along that side is noise. Su x Sv points down.
GkBSplineSurface* Wedge(double apart)
{
    GkBSplineSurface* surface = nullptr;
    EXPECT_EQ(GkBSplineSurface::CreateBilinearSurface(Context(), GkVector3d(0, 1, kLift), GkVector3d(2, 0.5, kLift),
                                                      GkVector3d(0, 0, kLift), GkVector3d(2, 0.5 + apart, kLift),
                                                      surface),
              1000);
    return surface;
}

// The prism of height 1 over the trapezoid the patch's part u in [0, kShare]
// covers, (0, 0), (2 kShare, kShare / 2), (2 kShare, 1 - kShare / 2), (0, 1),
// its bottom on the patch offset by kLift down onto z = 0, every other face
// a plane.
GkBrep* Prism(double apart)
{
    gktest::TopoImageSpec spec;
    spec.solid = 1;
    spec.tolerance = 1e-6;
    double const f = kShare;
    double const xy[4][2] = {{0, 0}, {2 * f, 0.5 * f}, {2 * f, 1 - 0.5 * f}, {0, 1}};
    for (int z = 0; z < 2; ++z)
        for (auto const& p : xy)
            spec.points.push_back(GkVector3d(p[0], p[1], z));
    for (int i = 0; i < 4; ++i) {
        gktest::AddLineEdge(Context(), spec, i, (i + 1) % 4);
        gktest::AddLineEdge(Context(), spec, 4 + i, 4 + (i + 1) % 4);
        gktest::AddLineEdge(Context(), spec, i, 4 + i);
    }
    spec.faces.push_back(gktest::PlanarFace(Context(), spec, {4, 5, 6, 7}));
    for (int i = 0; i < 4; ++i)
        spec.faces.push_back(gktest::PlanarFace(Context(), spec, {i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i}));
    // The bottom, counter-clockwise in the patch's (u, v): d, c, b, a.
    GkVector2d const uv[4] = {GkVector2d(0, 1), GkVector2d(f, 1), GkVector2d(f, 0), GkVector2d(0, 0)};
    int const ring[4] = {3, 2, 1, 0};
    GkBSplineSurface* base = Wedge(apart);
    if (!base)
        return nullptr;
    gktest::TopoFaceSpec bottom;
    bottom.surface = new (Context()) GkOffsetSurface(kLift, *base, 1);
    bottom.domain = GkExtent2d(GkVector2d(0, 0), GkVector2d(f, 1));
    std::vector<gktest::TopoUseSpec> loop;
    for (int k = 0; k < 4; ++k) {
        int const a = ring[k], b = ring[(k + 1) % 4];
        for (size_t e = 0; e < spec.edges.size(); ++e) {
            bool const along = spec.edges[e].start == a && spec.edges[e].end == b;
            if (!along && !(spec.edges[e].start == b && spec.edges[e].end == a))
                continue;
            gktest::TopoUseSpec use;
            use.edge = (int)e;
            use.along = along;
            use.uvStart = along ? uv[a] : uv[b];
            use.uvEnd = along ? uv[b] : uv[a];
            loop.push_back(use);
        }
    }
    bottom.loops.push_back(loop);
    spec.faces.push_back(bottom);
    return gktest::BuildBrep(Context(), spec);
}

struct Measured {
    unsigned long faces = 0, open = 0;
    double volume = 0, area = 0;
};

Measured Measure(GkBrep* brep)
{
    Measured m;
    GkTA<GkFace*> faces(Context());
    brep->GetFaces(faces);
    m.faces = faces.GetSize();
    GkTA<GkEdge*> open(Context());
    brep->GetLaminaEdges(open);
    m.open = open.GetSize();
    GkMassPropertyBehavior behavior;
    double mass = 0;
    GkTA<GkVector3d> moments(Context());
    EXPECT_EQ(brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, m.area, m.volume, mass, moments),
              1000);
    m.volume = std::fabs(m.volume);
    return m;
}

class OffsetFaces : public qxtest::InTemporaryDirectory {
protected:
    OffsetFaces() : InTemporaryDirectory("offset_faces", "QxKalyxIges.msg") {}
};

} // namespace

TEST_F(OffsetFaces, AnOffsetOverACollapsedSideComesBackInEveryFormat)
{
    double const f = kShare;
    double const volume = f * (2 - f);
    double const area = 2 * f * (2 - f) + 1 + (1 - f) + 2 * f * std::sqrt(4.25);
    // The corners of the collapsed side exactly together, and 1e-15 apart.
    for (double apart : {0.0, 1e-15}) {
        SCOPED_TRACE(apart);
        std::unique_ptr<GkBrep> solid(Prism(apart));
        ASSERT_TRUE(solid);
        Measured const before = Measure(solid.get());
        ASSERT_EQ(before.faces, 6ul);
        ASSERT_EQ(before.open, 0ul);
        ASSERT_NEAR(before.volume, volume, 1e-9);
        ASSERT_NEAR(before.area, area, 1e-9);
        GkTA<GkBrep*> source(Context());
        source.Add(solid.get());
        qxtest::KeepLogger log;
        QxExportOptions options;
        QxImportOptions readOptions;
        for (char const* name : {"o.stp", "o.igs", "o.sat"}) {
            SCOPED_TRACE(name);
            Made(name);
            std::string const file(name);
            QxHeaderInfo header;
            long const written =
                file == "o.stp"   ? QxKalyxStepWrite(name, log, options, header, nullptr, nullptr, nullptr, nullptr,
                                                     &source, nullptr, nullptr)
                : file == "o.igs" ? QxKalyxIgesWrite(name, log, options, header, nullptr, nullptr, nullptr, nullptr,
                                                     &source, nullptr, nullptr)
                                  : QxKalyxSatWrite(name, log, options, header, nullptr, nullptr, nullptr, nullptr,
                                                    &source, nullptr, nullptr);
            ASSERT_EQ(written, 1000);
            GkTA<GkBrep*> back(Context());
            QxHeaderInfo readHeader;
            long const read =
                file == "o.stp"   ? QxKalyxStepRead(Context(), name, log, readOptions, readHeader, nullptr, nullptr,
                                                    nullptr, &back, nullptr, nullptr)
                : file == "o.igs" ? QxKalyxIgesRead(Context(), name, log, readOptions, readHeader, nullptr, nullptr,
                                                    nullptr, &back, nullptr, nullptr)
                                  : QxKalyxSatRead(Context(), name, log, readOptions, readHeader, nullptr, nullptr,
                                                   nullptr, &back, nullptr, nullptr);
            EXPECT_EQ(read, 1000);
            ASSERT_EQ(back.GetSize(), 1ul);
            std::unique_ptr<GkBrep> again(back[0]);
            Measured const after = Measure(again.get());
            EXPECT_EQ(after.faces, 6ul);
            EXPECT_EQ(after.open, 0ul);
            EXPECT_NEAR(after.volume, volume, 1e-6 * volume);
            EXPECT_NEAR(after.area, area, 1e-6 * area);
        }
    }
}

} // namespace offset_faces_tests
