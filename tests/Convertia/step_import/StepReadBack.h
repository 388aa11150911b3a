#ifndef STEP_READ_BACK_H
#define STEP_READ_BACK_H

// A STEP file's text read through the host's entry point into kernel B-reps,
// and the one B-rep it should give measured.

#include "QxKalyxStep.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/MemoryStreams.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"

#include <gtest/gtest.h>

#include <string>

namespace stepread {

struct Measured {
    long status = 0;
    size_t breps = 0;
    unsigned long faces = 0;
    bool closed = false;
    double volume = 0, area = 0;
};

// Reads text as the file name; measures only when exactly one B-rep came.
inline Measured ReadAndMeasure(std::string const& text, char const* name)
{
    Measured m;
    GkContext context{1000, 200, 200, 200};
    qxtest::KeepLogger log;
    qxtest::RecordingReceptacle r;
    qxtest::MemoryInput source(text);
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&source);
    m.status = QxKalyxStepRead(context, name, log, options, r, nullptr);
    m.breps = r.breps.size();
    if (m.breps != 1)
        return m;
    GkBrep const* brep = r.breps[0];
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    m.faces = faces.GetSize();
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    m.closed = brep->IsManifoldSolid() && lamina.GetSize() == 0 && brep->ValidatePointers() == 1000;
    GkMassPropertyBehavior behavior;
    double mass = 0;
    GkTA<GkVector3d> moments(context);
    EXPECT_EQ(brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, m.area, m.volume, mass, moments),
              1000);
    return m;
}

} // namespace stepread

#endif
