// Inputs the exchange entry fuzzer once failed on, read again as it reads
// them: through the STEP and the IGES entry points into the host's arrays.
// Each read ends; every B-rep handed out is sound; nothing leaks.

#include "QxKalyxIges.h"
#include "QxKalyxStep.h"
#include "support/TestFiles.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkSolveBudget.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <optional>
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

void ReadEveryKeptInput(unsigned long solveSteps)
{
    std::vector<std::string> const files = qxtest::FilesIn(std::string(GK_TEST_DATA_DIR) + "/exchange_fuzz");
    ASSERT_FALSE(files.empty());
    for (std::string const& path : files) {
        SCOPED_TRACE(path);
        std::optional<GkSolveBudget> budget;
        if (solveSteps)
            budget.emplace(solveSteps);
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

} // namespace

TEST(ExchangeFuzzReplay, KeptInputsReadWithoutFault)
{
    ReadEveryKeptInput(0);
}

// The fuzzer reads under a bound on the solver's steps, so its inputs reach
// the failure paths of the work the bound cuts short: an edge refused after
// it went into the model left its curve to the model and to the refusing
// caller both.
TEST(ExchangeFuzzReplay, KeptInputsReadWithoutFaultUnderTheFuzzersSolveBound)
{
    ReadEveryKeptInput(10000);
}
