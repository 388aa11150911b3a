/*
 * Reads each IGES file of the corpus into a file model, converts its curve and analytic surface
 * entities one at a time through an import context, and tallies the returned statuses by entity
 * type. Objects that convert are evaluated at a few parameters to see that the points are finite.
 * A failed conversion is only counted and judged after the last file, while a failed evaluation
 * ends the test at once. An empty corpus skips the test.
 */
#include "IgesInTestSupport.h"

#include "QxIgesReader.h"
#include "support/TestFiles.h"


#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace igesin;

namespace {

// Types outside this list never reach the tally, so adding one here also puts it under the rule
// that its status must be 1000.
bool MineType(int type)
{
    switch (type) {
    case 100: case 102: case 104: case 106: case 110: case 112: case 116: case 126: case 130:
    case 158: case 190: case 192: case 194: case 196: case 198:
        return true;
    default:
        return false;
    }
}

bool Finite(point const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

TEST(IgesCurvesInCorpus, CurvesAndAnalyticSurfacesOfRealFiles)
{
    std::vector<std::string> const files = qxtest::IgesCorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no IGES corpus";
    std::map<int, std::map<long, int> > statuses;
    for (std::string const& name : files) {
        QxIgesFile file;
        Logger logger;
        QxStdString fileName(name.c_str());
        QxFOIsOkay(fileName);
        {
            QxIgesFileReader reader(file, fileName, logger, nullptr);
            ASSERT_EQ(1000, reader.Open(fileName)) << name;
            reader.Read();
        }
        QxSpxStack stack;
        QxSpxIges context(file, stack(), nullptr, logger, false, nullptr);
        for (QxIgesFile::DirectoryPair const* e = file.BeginDirectory(); e != file.EndDirectory(); ++e) {
            int const type = e->second->entityType;
            if (!MineType(type))
                continue;
            QxStdAutoPtr<QxSpxObject> out;
            long const status = context.ProcessInternal(e->first, out);
            ++statuses[type][status];
            if (status != 1000 || !out.get())
                continue;
            // The major type decides the cast, 5 for a surface and 4 for a curve. It must be
            // tested first, as static_cast checks nothing at run time.
            if (out->GetMajorType() == 5) {
                QxSpxSurface const* surface = static_cast<QxSpxSurface const*>(out.get());
                if (surface->CanEvaluate()) {
                    point p;
                    ASSERT_EQ(1000, surface->Evaluate(0.25, 0.5, p)) << name << " DE " << e->first;
                    EXPECT_TRUE(Finite(p)) << name << " DE " << e->first;
                }
            }
            if (out->GetMajorType() == 4) {
                QxSpxCurve const* c = static_cast<QxSpxCurve const*>(out.get());
                double t0 = 0.0, t1 = 0.0;
                ASSERT_EQ(1000, c->GetParameterRange(t0, t1)) << name << " DE " << e->first;
                EXPECT_TRUE(std::isfinite(t0) && std::isfinite(t1) && t0 <= t1) << name << " DE " << e->first;
                if (c->CanEvaluate())
                    for (double f : {0.0, 0.5, 1.0}) {
                        point p;
                        ASSERT_EQ(1000, c->Evaluate(t0 + f * (t1 - t0), p)) << name << " DE " << e->first;
                        EXPECT_TRUE(Finite(p)) << name << " DE " << e->first;
                    }
            }
        }
    }
    // Every such entity of these files is well formed and must be made.
    int made = 0;
    for (auto const& byType : statuses)
        for (auto const& byStatus : byType.second) {
            EXPECT_EQ(1000, byStatus.first) << byStatus.second << " of type " << byType.first;
            if (byStatus.first == 1000)
                made += byStatus.second;
        }
    // The loop above sees only statuses that occurred, so without this floor a run that converted
    // nothing would pass.
    EXPECT_GT(made, 3000);
}
