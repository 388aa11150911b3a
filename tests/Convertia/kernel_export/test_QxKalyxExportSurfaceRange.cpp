// Solids with a B-spline face whose surface runs over parameters other than
// [0, 1], written through the host's entry points as STEP, IGES and SAT and
// read back: every face comes back and the solid keeps its volume and area.
// The surface's knots go into the file as they are, so the reader meets the
// same short range; a side of it collapsed to a point lies off the face.

#include "ExportFixtures.h"
#include "support/KeepLogger.h"
#include "support/TemporaryDirectoryTest.h"

#include "QxKalyxIges.h"
#include "QxKalyxSat.h"
#include "QxKalyxSpxObject.h"
#include "QxKalyxStep.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// The file's own namespace keeps its helpers apart from the other files'
// of a combined build.
namespace surface_range_tests {

namespace {

GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

// The bilinear patch over [0, range] x [0, 1] with S(0, 0) = (0, 1, 0),
// S(0, 1) = the origin and its far side u = range collapsed to (2, 0.5, 0):
// Su x Sv points down -z.
GkBSplineSurface* Wedge(double range)
{
    GkBSplineSurface* surface = nullptr;
    GkVector3d const apex(2, 0.5, 0);
    EXPECT_EQ(GkBSplineSurface::CreateBilinearSurface(Context(), GkVector3d(0, 1, 0), apex, GkVector3d(0, 0, 0), apex,
                                                      surface),
              1000);
    if (surface && range != 1.0) {
        EXPECT_EQ(surface->Reparameterize(GkExtent2d(GkVector2d(0, 0), GkVector2d(range, 1))), 1000);
    }
    return surface;
}

// The prism of height 1 over the trapezoid (0, 0), (1, 0.25), (1, 0.75),
// (0, 1): its bottom the near half u in [0, range / 2] of the wedge patch,
// every other face a plane. Volume 0.75, area 3 + 2 sqrt(1.0625).
GkBrep* Prism(double range)
{
    gktest::TopoImageSpec spec;
    spec.solid = 1;
    spec.tolerance = 1e-6;
    double const xy[4][2] = {{0, 0}, {1, 0.25}, {1, 0.75}, {0, 1}};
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
    double const h = 0.5 * range;
    GkVector2d const uv[4] = {GkVector2d(0, 1), GkVector2d(h, 1), GkVector2d(h, 0), GkVector2d(0, 0)};
    int const ring[4] = {3, 2, 1, 0};
    gktest::TopoFaceSpec bottom;
    bottom.surface = Wedge(range);
    bottom.domain = GkExtent2d(GkVector2d(0, 0), GkVector2d(h, 1));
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

class SurfaceRange : public qxtest::InTemporaryDirectory {
protected:
    SurfaceRange() : InTemporaryDirectory("surface_range", "QxKalyxIges.msg") {}
};

} // namespace

// The singular-centre test takes the middle of the surface's own range; at
// (0.5, 0.5) a range [0, 0.25] is clamped onto the collapsed side.
TEST(SurfaceRangeCentre, ACollapsedSideOffTheMiddlePasses)
{
    for (double range : {1.0, 0.25, 4.0}) {
        std::unique_ptr<GkBSplineSurface> wedge(Wedge(range));
        ASSERT_TRUE(wedge);
        EXPECT_EQ(QxValidateSurface(wedge.get()), 1000) << range;
    }
}

TEST_F(SurfaceRange, APrismOnAShortRangeComesBackWhole)
{
    double const volume = 0.75, area = 3 + 2 * std::sqrt(1.0625);
    for (double range : {1.0, 0.25}) {
        SCOPED_TRACE(range);
        std::unique_ptr<GkBrep> solid(Prism(range));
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
        for (char const* name : {"p.stp", "p.igs", "p.sat"}) {
            SCOPED_TRACE(name);
            Made(name);
            std::string const file(name);
            QxHeaderInfo header;
            long const written =
                file == "p.stp"   ? QxKalyxStepWrite(name, log, options, header, nullptr, nullptr, nullptr, nullptr,
                                                     &source, nullptr, nullptr)
                : file == "p.igs" ? QxKalyxIgesWrite(name, log, options, header, nullptr, nullptr, nullptr, nullptr,
                                                     &source, nullptr, nullptr)
                                  : QxKalyxSatWrite(name, log, options, header, nullptr, nullptr, nullptr, nullptr,
                                                    &source, nullptr, nullptr);
            ASSERT_EQ(written, 1000);
            GkTA<GkBrep*> back(Context());
            QxHeaderInfo readHeader;
            long const read =
                file == "p.stp"   ? QxKalyxStepRead(Context(), name, log, readOptions, readHeader, nullptr, nullptr,
                                                    nullptr, &back, nullptr, nullptr)
                : file == "p.igs" ? QxKalyxIgesRead(Context(), name, log, readOptions, readHeader, nullptr, nullptr,
                                                    nullptr, &back, nullptr, nullptr)
                                  : QxKalyxSatRead(Context(), name, log, readOptions, readHeader, nullptr, nullptr,
                                                   nullptr, &back, nullptr, nullptr);
            EXPECT_EQ(read, 1000);
            ASSERT_EQ(back.GetSize(), 1ul);
            std::unique_ptr<GkBrep> again(back[0]);
            Measured const after = Measure(again.get());
            EXPECT_EQ(after.faces, 6ul);
            EXPECT_EQ(after.open, 0ul);
            // The file's own unit: the writer's default is the kernel's.
            EXPECT_NEAR(after.volume, volume, 1e-9);
            EXPECT_NEAR(after.area, area, 1e-9);
        }
    }
}

} // namespace surface_range_tests
