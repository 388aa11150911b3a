// Inputs the exchange entry fuzzer once failed on, read again as it reads
// them: through the STEP and the IGES entry points into the host's arrays.
// Each read ends; every B-rep handed out is sound; nothing leaks.

#include "QxKalyxIges.h"
#include "QxKalyxStep.h"
#include "support/TestFiles.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void ReleaseAll(GkTA<GkCurve*>& curves, GkTA<GkSurface*>& surfaces, GkTA<GkBrep*>& breps)
{
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        EXPECT_EQ(breps[i]->ValidatePointers(), 1000);
        delete breps[i];
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
    breps.ReSet();
    curves.ReSet();
    surfaces.ReSet();
}

} // namespace

TEST(ExchangeFuzzReplay, KeptInputsReadWithoutFault)
{
    std::vector<std::string> const files = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/exchange_fuzz");
    ASSERT_FALSE(files.empty());
    for (std::string const& path : files) {
        GkContext context{1000, 200, 200, 200};
        QxNullLogger log;
        QxImportOptions options;
        QxHeaderInfo header;
        GkTA<GkVector3d> points(context);
        GkTA<GkCurve*> curves(context);
        GkTA<GkSurface*> surfaces(context);
        GkTA<GkBrep*> breps(context);
        QxKalyxStepRead(context, path.c_str(), log, options, header, &points, &curves, &surfaces, &breps, nullptr,
                        nullptr);
        ReleaseAll(curves, surfaces, breps);
        QxKalyxIgesRead(context, path.c_str(), log, options, header, &points, &curves, &surfaces, &breps, nullptr,
                        nullptr);
        ReleaseAll(curves, surfaces, breps);
    }
}
