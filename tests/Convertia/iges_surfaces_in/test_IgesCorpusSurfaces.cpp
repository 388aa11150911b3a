// The free-form, swept and structure entities of the real IGES files: each
// one is processed on its own, and every surface made evaluates finitely.

#include "IgesModel.h"

#include "QxIgesReader.h"
#include "QxSpxCollection.h"
#include "QxSpxSurface.h"
#include "support/TestFiles.h"

#include <cmath>
#include <map>
#include <string>
#include <sys/stat.h>

using namespace igesin;

namespace {

// Selects the entity types this test processes. The totals at the end depend on it, since a type
// left out here is never tallied.
bool Mine(int type)
{
    switch (type) {
    case 108: case 114: case 118: case 120: case 122: case 128: case 140:
    case 124: case 184: case 308: case 402: case 408:
        return true;
    default:
        return false;
    }
}

bool Finite(point const& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A surface must answer its parameter range even when it cannot be evaluated; only then may it
// leave early.
void ExpectFiniteSurface(QxSpxSurface const* s, std::string const& where)
{
    double u0, u1, v0, v1;
    ASSERT_EQ(1000, s->GetParameterRange(u0, u1, v0, v1)) << where;
    if (!s->CanEvaluate())
        return;
    // Samples a 3 by 3 grid of both ends and the middle of each range: for u from 2 to 6 that is
    // 2, 4 and 6.
    for (double a : {0.0, 0.5, 1.0})
        for (double b : {0.0, 0.5, 1.0}) {
            point p = P(0, 0, 0);
            ASSERT_EQ(1000, s->Evaluate(u0 + a * (u1 - u0), v0 + b * (v1 - v0), p)) << where;
            EXPECT_TRUE(Finite(p)) << where;
        }
}

} // namespace

TEST(IgesCorpusSurfaces, EveryEntityProcessesAndEvaluatesFinitely)
{
    std::vector<std::string> files = qxtest::IgesCorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no IGES corpus";
    std::map<int, int> made;
    for (std::string const& name : files) {
        QxIgesFile file;
        KeepLogger logger;
        {
            // The reader lives only in this block; the model keeps what was read for the context
            // below.
            QxStdString fileName(name.c_str());
            ASSERT_EQ(1000, QxFOIsOkay(fileName));
            QxIgesFileReader reader(file, fileName, logger, nullptr);
            ASSERT_EQ(1000, reader.Open(fileName)) << name;
            ASSERT_EQ(1000, reader.Read()) << name;
        }
        QxSpxStack stack;
        QxSpxIges context(file, stack(), nullptr, logger, false, nullptr);
        for (QxIgesFile::DirectoryPair const* e = file.BeginDirectory(); e != file.EndDirectory(); ++e) {
            int const type = e->second->entityType;
            if (!Mine(type))
                continue;
            QxStdAutoPtr<QxSpxObject> out;
            long status = context.ProcessInternal(e->first, out);
            std::string where = name + " DE " + std::to_string(e->first);
            // Only 1002 fails the test. An entity that ends with another status, or with 1000 but
            // no object, is skipped and not tallied.
            EXPECT_NE(1002, status) << where;
            if (status != 1000 || !out.get())
                continue;
            ++made[type];
            // The major type decides which cast is valid: 5 is a surface, 7 a trimmed surface
            // whose underlying surface is checked. Other objects are only tallied.
            if (out->GetMajorType() == 5)
                ExpectFiniteSurface(static_cast<QxSpxSurface const*>(out.get()), where);
            else if (out->GetMajorType() == 7)
                ExpectFiniteSurface(static_cast<QxSpxTrimmedSurface const*>(out.get())->GetSurface(), where);
        }
    }
    // The corpus holds B-spline surfaces, planes and subfigures of every kind.
    // One writes its window as U0, V0, U1, V1: empty once fitted, it gives the whole domain.
    EXPECT_EQ(310, made[128]);
    // These are exact totals over all corpus files, so adding or removing a file can change them.
    EXPECT_EQ(9, made[108]);
    EXPECT_EQ(3, made[308]);
    EXPECT_EQ(6, made[408]);
}
