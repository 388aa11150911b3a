// Every IGES and STEP file of the real-file corpus through the entry points,
// into a recording receptacle and into the host's arrays: each read answers
// its status, every B-rep is sound, and nothing leaks.

#include "QxKalyxIges.h"
#include "QxKalyxStep.h"
#include "kernel_conversion/RecordingReceptacle.h"
#include "support/KeepLogger.h"
#include "support/TestFiles.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files = qxtest::IgesCorpusFiles();
    for (std::string const& path : qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/step")) {
        std::string const tail = path.size() > 4 ? path.substr(path.size() - 4) : "";
        if (tail == ".stp" || tail == ".STP" || (path.size() > 5 && path.substr(path.size() - 5) == ".step"))
            files.push_back(path);
    }
    return files;
}

bool IsStep(std::string const& path)
{
    return path.find("/step/") != std::string::npos;
}

std::string Name(std::string const& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// What one read gave: B-reps, those failing validation, and the solids
// (B-reps passed as such, not as trimmed surfaces) that are not closed.
struct Outcome {
    long status = 0;
    unsigned breps = 0, unsound = 0, solids = 0, open = 0;
};

bool Closed(GkContext const& context, GkBrep const* brep)
{
    GkTA<GkEdge*> lamina(context);
    brep->GetLaminaEdges(lamina);
    return brep->IsManifoldSolid() && lamina.GetSize() == 0;
}

void Inspect(GkContext const& context, std::vector<GkBrep*> const& breps, std::vector<bool> const& solid,
             Outcome& out)
{
    out.breps = static_cast<unsigned>(breps.size());
    for (size_t i = 0; i < breps.size(); ++i) {
        out.unsound += breps[i]->ValidatePointers() != 1000;
        if (i < solid.size() && solid[i]) {
            ++out.solids;
            out.open += !Closed(context, breps[i]);
        }
    }
}

// Keeps trimmed surfaces apart from solids.
struct SolidsApart : qxtest::RecordingReceptacle {
    long PassTrimmedSurface(QxAbstractIdentifier const& id, GkBrep* face) override
    {
        solid.push_back(false);
        return RecordingReceptacle::PassBrep(id, face);
    }
    long PassBrep(QxAbstractIdentifier const& id, GkBrep* brep) override
    {
        solid.push_back(true);
        return RecordingReceptacle::PassBrep(id, brep);
    }
    std::vector<bool> solid;
};

// Files whose read does not give 1000, or whose solids come out open. The
// open solids are the reader's and the conversion's to close; they are
// listed here so that a change in either shows.
struct Known {
    long status;
    unsigned openSolids;
};

std::map<std::string, Known> const& KnownFiles()
{
    static std::map<std::string, Known> const known = {
        // Ten solids that convert open, each also placed four times through
        // two levels of subfigures.
        {"bug33327.igs", {1000, 50}},
        // Shells, surface models and solids the kernel refuses (delivered as
        // their faces), inside product structure.
        {"bm2_ec_t4-A.stp", {1000, 3}},
        {"bug25013_25013face.stp", {1000, 1}},
        {"trj10_ap209-eb.stp", {1000, 74}},
        {"trj6_c1-tu-214.stp", {1000, 1}},
        {"trj8_c2-id-214.stp", {1000, 1}},
        {"trj9_c2-tu-214.stp", {1000, 1}},
        // A part given as two open shells, neither closed without the other:
        // the hemisphere that caps the first is a surface model of its own.
        {"trj7_k1-sd-214.stp", {1000, 2}},
    };
    return known;
}

} // namespace

TEST(ExchangeCorpus, EveryFileThroughTheEntryPoints)
{
    std::vector<std::string> const files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus absent: " << GK_CORPUS_DIR;
    for (std::string const& path : files) {
#if defined(__SANITIZE_ADDRESS__)
        // Products of thousands of faces take seconds to a minute each in the
        // unoptimised sanitizer build; the kernel import's STEP table covers
        // the middle-sized ones.
        static std::set<std::string> const slow = {"bug31670_russian.stp", "trj8_k1-pe-214.stp",
                                                   "trj6_k1-pe-214.stp", "trj4_k1_top-pe-203.stp"};
        if (slow.count(Name(path)))
            continue;
#endif
        GkContext context{1000, 200, 200, 200};
        QxImportOptions options;
        Outcome viaReceptacle, viaArrays;
        {
            qxtest::KeepLogger log;
            SolidsApart r;
            viaReceptacle.status = IsStep(path)
                                       ? QxKalyxStepRead(context, path.c_str(), log, options, r, nullptr)
                                       : qxiges_ReadIges(context, path.c_str(), 0, log, r, nullptr);
            Inspect(context, r.breps, r.solid, viaReceptacle);
        }
        {
            qxtest::KeepLogger log;
            QxHeaderInfo header;
            GkTA<GkVector3d> points(context);
            GkTA<GkCurve*> curves(context);
            GkTA<GkSurface*> surfaces(context);
            GkTA<GkBrep*> breps(context);
            GkTA<GkAssemblyInstance*> instances(context);
            viaArrays.status = IsStep(path)
                                   ? QxKalyxStepRead(context, path.c_str(), log, options, header, &points, &curves,
                                                     &surfaces, &breps, nullptr, nullptr)
                                   : QxKalyxIgesRead(context, path.c_str(), log, options, header, &points, &curves,
                                                     &surfaces, &breps, nullptr, nullptr);
            std::vector<GkBrep*> list;
            for (unsigned long i = 0; i < breps.GetSize(); ++i)
                list.push_back(breps[i]);
            Inspect(context, list, std::vector<bool>(), viaArrays);
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                delete curves[i];
            for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
                delete surfaces[i];
            for (GkBrep* b : list)
                delete b;
        }
        auto const found = KnownFiles().find(Name(path));
        Known const expected = found == KnownFiles().end() ? Known{1000, 0} : found->second;
        EXPECT_EQ(viaReceptacle.status, expected.status) << Name(path);
        EXPECT_EQ(viaReceptacle.open, expected.openSolids) << Name(path);
        EXPECT_EQ(viaReceptacle.unsound, 0u) << Name(path);
        EXPECT_EQ(viaArrays.unsound, 0u) << Name(path);
        EXPECT_EQ(viaReceptacle.status, viaArrays.status) << Name(path);
    }
}
