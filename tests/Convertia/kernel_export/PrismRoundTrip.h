#ifndef PRISMROUNDTRIP_H
#define PRISMROUNDTRIP_H

// A prism whose bottom is a patch of a surface of the test's choosing, and its
// trip through the host's entry points: written as STEP, IGES and SAT, each
// file read back and measured.

#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"
#include "support/KeepLogger.h"
#include "support/TemporaryDirectoryTest.h"

#include "QxKalyxIges.h"
#include "QxKalyxSat.h"
#include "QxKalyxStep.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace prismtrip {

// The prism of height 1 over the quadrilateral xy (a, b, c, d, counter-
// clockwise from above), its bottom the part u in [0, share] of bottom's
// patch, laid d, c, b, a at (0, 1), (share, 1), (share, 0), (0, 0) of the
// patch's (u, v); every other face a plane. The B-rep takes the surface.
inline GkBrep* PrismOnPatch(GkContext& context, double const (&xy)[4][2], GkSurface* bottom, double share)
{
    gktest::TopoImageSpec spec;
    spec.solid = 1;
    spec.tolerance = 1e-6;
    for (int z = 0; z < 2; ++z)
        for (auto const& p : xy)
            spec.points.push_back(GkVector3d(p[0], p[1], z));
    for (int i = 0; i < 4; ++i) {
        gktest::AddLineEdge(context, spec, i, (i + 1) % 4);
        gktest::AddLineEdge(context, spec, 4 + i, 4 + (i + 1) % 4);
        gktest::AddLineEdge(context, spec, i, 4 + i);
    }
    spec.faces.push_back(gktest::PlanarFace(context, spec, {4, 5, 6, 7}));
    for (int i = 0; i < 4; ++i)
        spec.faces.push_back(gktest::PlanarFace(context, spec, {i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i}));
    // The bottom, counter-clockwise in the patch's (u, v): d, c, b, a.
    GkVector2d const uv[4] = {GkVector2d(0, 1), GkVector2d(share, 1), GkVector2d(share, 0), GkVector2d(0, 0)};
    int const ring[4] = {3, 2, 1, 0};
    gktest::TopoFaceSpec face;
    face.surface = bottom;
    face.domain = GkExtent2d(GkVector2d(0, 0), GkVector2d(share, 1));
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
    face.loops.push_back(loop);
    spec.faces.push_back(face);
    return gktest::BuildBrep(context, spec);
}

using Measured = gktest::SolidMeasure;

inline Measured Measure(GkBrep* brep)
{
    Measured const m = gktest::MeasureSolid(brep);
    EXPECT_EQ(m.status, 1000);
    return m;
}

// What one format gave back: the write's and the read's statuses, the
// B-reps read, and the first of them measured.
struct ReadBack {
    std::string file;
    long written = 0, read = 0;
    unsigned long breps = 0;
    Measured measured;
};

// The prism came back whole from its file: one B-rep of six faces, closed,
// at its volume and area.
inline void ExpectWholePrism(ReadBack const& back, double volume, double volumeTolerance, double area,
                             double areaTolerance)
{
    SCOPED_TRACE(back.file);
    ASSERT_EQ(back.written, 1000);
    EXPECT_EQ(back.read, 1000);
    ASSERT_EQ(back.breps, 1ul);
    EXPECT_EQ(back.measured.faces, 6ul);
    EXPECT_EQ(back.measured.lamina, 0ul);
    EXPECT_NEAR(back.measured.volume, volume, volumeTolerance);
    EXPECT_NEAR(back.measured.area, area, areaTolerance);
}

class RoundTrip : public qxtest::InTemporaryDirectory {
protected:
    RoundTrip(char const* prefix) : InTemporaryDirectory(prefix, "QxKalyxIges.msg") {}

    // Writes solid as stem.stp, stem.igs and stem.sat with the default
    // options and reads each back.
    std::vector<ReadBack> WriteAndReadBack(GkContext& context, GkBrep* solid, std::string const& stem)
    {
        std::vector<ReadBack> result;
        GkTA<GkBrep*> source(context);
        source.Add(solid);
        qxtest::KeepLogger log;
        QxExportOptions options;
        QxImportOptions readOptions;
        for (char const* extension : {".stp", ".igs", ".sat"}) {
            ReadBack one;
            one.file = stem + extension;
            char const* name = one.file.c_str();
            Made(one.file);
            std::string const kind(extension);
            QxHeaderInfo header;
            one.written = kind == ".stp"   ? QxKalyxStepWrite(name, log, options, header, nullptr, nullptr, nullptr,
                                                              nullptr, &source, nullptr, nullptr)
                          : kind == ".igs" ? QxKalyxIgesWrite(name, log, options, header, nullptr, nullptr, nullptr,
                                                              nullptr, &source, nullptr, nullptr)
                                           : QxKalyxSatWrite(name, log, options, header, nullptr, nullptr, nullptr,
                                                             nullptr, &source, nullptr, nullptr);
            if (one.written == 1000) {
                GkTA<GkBrep*> back(context);
                QxHeaderInfo readHeader;
                one.read = kind == ".stp"   ? QxKalyxStepRead(context, name, log, readOptions, readHeader, nullptr,
                                                              nullptr, nullptr, &back, nullptr, nullptr)
                           : kind == ".igs" ? QxKalyxIgesRead(context, name, log, readOptions, readHeader, nullptr,
                                                              nullptr, nullptr, &back, nullptr, nullptr)
                                            : QxKalyxSatRead(context, name, log, readOptions, readHeader, nullptr,
                                                             nullptr, nullptr, &back, nullptr, nullptr);
                one.breps = back.GetSize();
                for (unsigned long i = 0; i < back.GetSize(); ++i) {
                    std::unique_ptr<GkBrep> again(back[i]);
                    if (i == 0)
                        one.measured = Measure(again.get());
                }
            }
            result.push_back(one);
        }
        return result;
    }
};

} // namespace prismtrip

#endif
