/*
 * Runs the IGES reader over the files of a corpus directory and checks that the geometry it hands
 * over evaluates to finite points. CorpusFiles lists the files, and for each one QxSpxIgesRead
 * drives a fresh EvaluatingImporter through its Pass methods. These count what arrives and note
 * trouble as text instead of failing at once, so the test judges a file after its read is over.
 * Without corpus files the test is skipped.
 */
#include "ImportTestSupport.h"
#include "Modelcore/support/GkTestSupport.h"

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <sys/stat.h>

using namespace importtest;

namespace {

bool Finite(point const& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Evaluates what it is given at a few parameters; solids, non-manifold solids
// and assembly instances are opened up by the base importer into their faces
// and members.
class EvaluatingImporter : public QxSpxImporterInterface {
public:
    long PassTolerance(double t) override
    {
        tolerance = t;
        return 1000;
    }
    long PassEntityCounts(unsigned p, unsigned c, unsigned s, unsigned t, unsigned b, unsigned f) override
    {
        counts = {p, c, s, t, b, f};
        return 1000;
    }
    long PassPoint(QxAbstractIdentifier const&, QxSpxPoint const* p) override
    {
        ++points;
        if (!Finite(p->GetPoint()))
            problems.push_back("point not finite");
        return 1000;
    }
    long PassCurve(QxAbstractIdentifier const&, QxSpxCurve const* c) override
    {
        ++curves;
        Check(c);
        return 1000;
    }
    long PassSurface(QxAbstractIdentifier const&, QxSpxSurface const* s) override
    {
        ++surfaces;
        Check(s);
        return 1000;
    }
    long PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const* t) override
    {
        ++trimmedSurfaces;
        // Only the underlying surface is evaluated, not the trimming boundaries.
        if (t->GetSurface())
            Check(t->GetSurface());
        else
            problems.push_back("trimmed surface without surface");
        return 1000;
    }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* b) override
    {
        ++breps;
        // The base call opens the B-rep and hands its faces back to this importer; without it they
        // would be neither counted nor evaluated.
        return QxSpxImporterInterface::PassBrep(id, b);
    }
    long PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* b) override
    {
        ++breps;
        return QxSpxImporterInterface::PassNMTBrep(id, b);
    }

    void Check(QxSpxCurve const* c)
    {
        double a = 0, b = 0;
        // An infinite end would turn a + f * (b - a) into infinity or NaN, so such a curve is
        // counted as unevaluated, which is not a failure. The range is asked for only when the
        // curve says it can be evaluated.
        if (!c->CanEvaluate() || c->GetParameterRange(a, b) != 1000 || !std::isfinite(a) || !std::isfinite(b)) {
            ++unevaluated;
            return;
        }
        // Both ends and one off-centre point between them: a range of 2 to 12 is sampled at 2, 5.7
        // and 12.
        for (double f : {0.0, 0.37, 1.0}) {
            point p{0, 0, 0};
            long const status = c->Evaluate(a + f * (b - a), p);
            if (status != 1000)
                problems.push_back("curve evaluation " + std::to_string(status));
            else if (!Finite(p))
                problems.push_back("curve value not finite");
        }
    }
    void Check(QxSpxSurface const* s)
    {
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        if (!s->CanEvaluate() || s->GetParameterRange(u0, u1, v0, v1) != 1000 || !std::isfinite(u0) ||
            !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) {
            ++unevaluated;
            return;
        }
        // v runs against u, so the samples lie on a diagonal of the parameter rectangle: for u in
        // 0..4 and v in 0..2 they are (0, 2), (2, 1) and (4, 0).
        for (double f : {0.0, 0.5, 1.0}) {
            point p{0, 0, 0};
            long const status = s->Evaluate(u0 + f * (u1 - u0), v0 + (1.0 - f) * (v1 - v0), p);
            if (status != 1000)
                problems.push_back("surface evaluation " + std::to_string(status));
            else if (!Finite(p))
                problems.push_back("surface value not finite");
        }
    }

    // Starts negative so that a read that passes no tolerance fails the test's check for a
    // positive one.
    double tolerance = -1;
    std::vector<unsigned> counts;
    unsigned points = 0, curves = 0, surfaces = 0, trimmedSurfaces = 0, breps = 0, unevaluated = 0;
    std::vector<std::string> problems;
};

// The corpus files up to maxBytes, smallest first; empty when the corpus is absent.
std::vector<std::pair<std::string, long>> CorpusFiles(long maxBytes)
{
    std::vector<std::pair<std::string, long>> files;
    std::string const dir = std::string(GK_CORPUS_DIR) + "/iges";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return files;
    while (dirent* e = readdir(d)) {
        std::string const name = e->d_name;
        if (name.size() < 4 || (name.substr(name.size() - 4) != ".igs" && name.substr(name.size() - 5) != ".iges"))
            continue;
        struct stat st;
        std::string const path = dir + "/" + name;
        if (stat(path.c_str(), &st) == 0 && st.st_size <= maxBytes)
            files.emplace_back(path, static_cast<long>(st.st_size));
    }
    closedir(d);
    // readdir gives no particular order; by size, the cheapest files are read first.
    std::sort(files.begin(), files.end(),
              [](std::pair<std::string, long> const& a, std::pair<std::string, long> const& b) {
                  return a.second < b.second;
              });
    return files;
}

} // namespace

TEST(IgesImportCorpus, EveryFileIsReadAndWhatItMakesEvaluatesFinitely)
{
    // 2^40 bytes, in effect no size limit.
    std::vector<std::pair<std::string, long>> const files = CorpusFiles(1L << 40);
    if (files.empty())
        GTEST_SKIP() << "no IGES corpus";
    unsigned delivered = 0;
    for (auto const& f : files) {
        SCOPED_TRACE(f.first);
        KeepLogger logger;
        EvaluatingImporter importer;
        QxSpxStack workspace;
        ReportCapture quiet;
        long const status = QxSpxIgesRead(QxStdString(f.first.c_str()), nullptr, nullptr, false, importer, logger,
                                          nullptr);
        EXPECT_EQ(1000, status);
        EXPECT_LT(0.0, importer.tolerance);
        // front() is evaluated only when the expectation fails, that is, when the list has an
        // entry.
        EXPECT_TRUE(importer.problems.empty()) << importer.problems.front();
        if (std::getenv("QX_CORPUS_VERBOSE")) {
            std::printf("%-40s counts", f.first.substr(f.first.rfind('/') + 1).c_str());
            for (unsigned n : importer.counts)
                std::printf(" %u", n);
            std::printf(" | got %u %u %u %u %u unevaluated %u\n", importer.points, importer.curves,
                        importer.surfaces, importer.trimmedSurfaces, importer.breps, importer.unevaluated);
            for (auto const& e : logger.messages)
                if (e.first >= 4 && e.first <= 6)
                    std::printf("    %d %s\n", e.first, e.second.c_str());
        }
        // B-reps are left out of the sum: they add to it only through the geometry they are opened
        // into.
        delivered += importer.points + importer.curves + importer.surfaces + importer.trimmedSurfaces;
        // Ends the run at the first failing file.
        if (::testing::Test::HasFailure())
            break;
    }
    // Guards against a corpus whose reads all succeed but hand over no geometry.
    EXPECT_LT(0u, delivered);
}
