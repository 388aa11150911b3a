/*
 * Feeds surface texts with extreme numbers to the reader and takes whatever is accepted through
 * conversion, closedness, evaluation, parameter correction and bounding. The point is that these
 * calls come back, so most of their results are not compared with anything.
 */
#include "SweptTestSupport.h"

#include "QxSpxCurve.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace neutral_test;
using namespace swept_test;

// Numbers at the edge of the double range are read; what follows must answer
// a status, never crash or hang, and a span beyond three turns is refused.
TEST(QxSpxSweptTexts, OverflowingNumbersAreAnsweredWithStatuses)
{
    std::string const segment = "QxSpxStraight\n0 0 0\n1 0 0\n";
    struct Case {
        char const* name;
        std::string text;
        // 1001 demands a refusal; 0 leaves the answer open, and the case then follows whichever
        // status the reader gave.
        long readStatus;
    } const cases[] = {
        {"ruled form", "QxSpxRuledSurface\n" + segment + segment + "99999999999999999999\n", 0},
        {"revolution angle", "QxSpxSurfaceOfRevolution\n0 0 0\n0 0 1\n" + segment + "0 1.7e308\n", 0},
        {"revolution axis", "QxSpxSurfaceOfRevolution\n0 0 0\n0 0 1.7e308\n" + segment + "0 3\n", 0},
        {"revolved line angle", "QxSpxRevolvedLineSurface\n0 0 0\n0 0 1\n1 0 0\n0 0 1\n-1.7e308 0 0 1\n", 1001},
        {"revolved line range", "QxSpxRevolvedLineSurface\n0 0 0\n0 0 1\n1 0 0\n0 0 1\n0 3 -1.7e308 1.7e308\n", 0},
        {"extruded scale", "QxSpxExtrudedLineSurface\n0 0 0\n1 0 0\n0 1 0\n0 1 0 1 1.7e308\n", 0},
        {"extruded bound", "QxSpxExtrudedLineSurface\n0 0 0\n1 0 0\n0 1 0\n0 1.7e308 0 1 1\n", 0},
        {"tabulated range", "QxSpxTabulatedCylinder\n" + segment + "0 0 1\n-1.7e308 1.7e308\n", 0},
        {"tabulated direction", "QxSpxTabulatedCylinder\n" + segment + "0 0 1.7e308\n0 1\n", 0},
        {"pipe radius", "QxSpxPipeSurface\n" + segment + "1.7e308\n", 0},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        QxSpxStack ws;
        QxStdAutoPtr<QxSpxSurface> holder(nullptr);
        long const status = ReadSurface(k.text, ws(), holder);
        if (k.readStatus)
            EXPECT_EQ(k.readStatus, status);
        if (status != 1000) {
            // A refused text must leave the holder empty, and there is nothing further to
            // exercise.
            EXPECT_EQ(nullptr, holder.get());
            continue;
        }
        surface* nurbs = nullptr;
        long const converted = holder->MakeNurbs(ws(), 1e-3, nurbs);
        // Conversion may succeed or fail, but a failure must not leave a surface pointer behind.
        EXPECT_TRUE(converted == 1000 || nurbs == nullptr);
        bool closedU = false, closedV = false;
        holder->IsClosed(closedU, closedV);
        if (holder->CanEvaluate()) {
            // The point is not looked at, since with such inputs it may be meaningless; the call
            // merely has to return.
            point p;
            holder->Evaluate(0.5, 0.5, p);
        }
        double nu = 0, nv = 0;
        if (holder->CanCorrectForNurbsParameterization())
            holder->CorrectForNurbsParameterization(0.5, 0.5, nu, nv);
        minmaxbox box = {-1, 1, -1, 1, -1, 1};
        // Starts from a finite box of side 2 around the origin, which the surface may use or
        // change.
        holder->BoundInfinite(&box);
    }
}

} // namespace
