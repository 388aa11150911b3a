// The bound on local-solver work: steps are counted only while a budget is
// alive, a spent budget makes every local solve and every point projection
// refuse at once, and the refusal ends with the budget.
#include "GkSolveBudget.h"

#include "GkContext.h"
#include "GkLocalSolveNd.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// x^2 = 2 from x = 1: Newton takes a handful of steps.
class Root2 : public GkEvalNFunctionsObject {
public:
    long Evaluate(const GkTA<double>& x, GkTA<double>& values, GkMatrix* jacobian, int& stop) override
    {
        ++evaluations;
        stop = 0;
        values[0] = x[0] * x[0] - 2.0;
        if (jacobian)
            (*jacobian)[0][0] = 2.0 * x[0];
        return 1000;
    }
    int evaluations = 0;
};

struct Solve {
    long status;
    int found;
    double x;
    unsigned long iterations;
    int evaluations;
};

Solve SolveRoot2()
{
    Root2 equations;
    GkLocalSolveNd solver(equations, nullptr, nullptr);
    double startBuffer[1] = {1.0}, answerBuffer[1] = {0.0};
    GkTA<double> start(1, startBuffer, 1), answer(1, answerBuffer, 1);
    int found = 0;
    long const status = solver.SolveIt(start, 1e-12, found, answer);
    return {status, found, answer[0], solver.m_ulIterations, equations.evaluations};
}

} // namespace

TEST(GkSolveBudget, CountsTheStepsOfALocalSolveAndChangesNothingElse)
{
    Solve const free = SolveRoot2();
    ASSERT_EQ(1000, free.status);
    ASSERT_EQ(1, free.found);
    EXPECT_NEAR(std::sqrt(2.0), free.x, 1e-12);
    {
        GkSolveBudget budget(1000);
        Solve const counted = SolveRoot2();
        EXPECT_EQ(1000, counted.status);
        EXPECT_EQ(free.x, counted.x);
        EXPECT_EQ(free.evaluations, counted.evaluations);
        // The first evaluation and each step.
        EXPECT_EQ(free.iterations + 1, budget.GetUsed());
        EXPECT_FALSE(budget.IsSpent());
        EXPECT_EQ(1000, GkSolveBudget::Check());
    }
    // Without a live budget nothing is counted and nothing refuses.
    GkSolveBudget::Charge(1000000);
    EXPECT_EQ(1000, GkSolveBudget::Check());
    EXPECT_EQ(1000, SolveRoot2().status);
}

TEST(GkSolveBudget, ASpentBudgetRefusesSolvesUntilItEnds)
{
    {
        GkSolveBudget budget(5);
        GkSolveBudget::Charge(5);
        EXPECT_FALSE(budget.IsSpent());
        EXPECT_EQ(1000, GkSolveBudget::Check());
        GkSolveBudget::Charge(1);
        EXPECT_TRUE(budget.IsSpent());
        EXPECT_EQ(GkSolveBudget::kSpent, GkSolveBudget::Check());
        Solve const refused = SolveRoot2();
        EXPECT_EQ(GkSolveBudget::kSpent, refused.status);
        EXPECT_EQ(0, refused.found);
        EXPECT_EQ(0, refused.evaluations);
        EXPECT_EQ(6u, budget.GetUsed());

        // A projection refuses before it looks at the surface.
        GkContext context{1000, 200, 200, 200};
        GkPlane plane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                      GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)));
        plane.OnStack(&context);
        GkSolutionArray solutions;
        EXPECT_EQ(GkSolveBudget::kSpent, plane.GlobalPointSolve(plane.GetNaturalUVDomain(), 3,
                                                                GkVector3d(0.5, 0.5, 1.0), 1e-9, nullptr, 1,
                                                                solutions));
        EXPECT_EQ(0u, solutions.GetSize());
    }
    EXPECT_EQ(1000, GkSolveBudget::Check());
    EXPECT_EQ(1000, SolveRoot2().status);
}

TEST(GkSolveBudget, StepsAreChargedToEveryLiveBudget)
{
    GkSolveBudget outer(10);
    {
        GkSolveBudget inner(5);
        GkSolveBudget::Charge(6);
        EXPECT_TRUE(inner.IsSpent());
        EXPECT_FALSE(outer.IsSpent());
        EXPECT_EQ(GkSolveBudget::kSpent, GkSolveBudget::Check());
    }
    // The spent inner budget is gone; the outer one still has steps.
    EXPECT_EQ(6u, outer.GetUsed());
    EXPECT_EQ(1000, GkSolveBudget::Check());
    GkSolveBudget::Charge(5);
    EXPECT_TRUE(outer.IsSpent());
    EXPECT_EQ(GkSolveBudget::kSpent, GkSolveBudget::Check());
    // The count saturates instead of wrapping round to an unspent one.
    GkSolveBudget::Charge(~0UL);
    EXPECT_TRUE(outer.IsSpent());
    EXPECT_EQ(~0UL, outer.GetUsed());
}
