// Converting the neutral objects of the largest real IGES files, and neutral
// stud blocks of about 100, 1,000 and 10,000 faces made by the export
// converter, into kernel objects, per face: the file is read (or the block
// exported) once beforehand, so only the neutral-to-kernel conversion and the
// hand-over to a receptacle that keeps nothing are timed. Time per face should
// stay flat from the smallest input to the largest.

#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"
#include "QxSpxIges.h"

#include "support/GkSolidFixtures.h"

#include "GkBrep.h"
#include "GkContext.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// Takes every kind of object whole; the base operations delete what arrives.
class Discarding : public QxKalyxReceptacleInterface {
public:
    bool ShouldMakePoints() const override { return true; }
    bool ShouldMakeCurves() const override { return true; }
    bool ShouldMakeSurfaces() const override { return true; }
    bool ShouldMakeBreps() const override { return true; }
    bool ShouldAllSurfacesBeBreps() const override { return false; }
    bool ShouldAllSolidsBeSolids() const override { return true; }
    bool ShouldMakeComponentsOfFailedTrim() const override { return false; }
    bool ShouldPassExtendedCurves() const override { return false; }
    bool ShouldOverride3DTolerance(double&) const override { return false; }
};

// The neutral objects of one file, read once, and its faces. The workspace
// outlives the objects, which may keep records on it.
struct NeutralFile {
    QxSpxStack workspace;
    double tolerance = 0.0;
    QxStdVector<QxSpxPoint*> points;
    QxStdVector<QxSpxCurve*> curves;
    QxStdVector<QxSpxSurface*> surfaces;
    QxStdVector<QxSpxTrimmedSurface*> trimmed;
    QxStdVector<QxSpxBrep*> breps;
    long status = 0;
    unsigned long faces = 0;

    explicit NeutralFile(std::string const& path)
    {
        status = QxSpxIgesRead(path.c_str(), workspace(), false, tolerance, points, curves, surfaces, trimmed, breps,
                               nullptr);
        QxFOIsOkay(points), QxFOIsOkay(curves), QxFOIsOkay(surfaces), QxFOIsOkay(trimmed), QxFOIsOkay(breps);
        faces = trimmed.size() + surfaces.size();
        for (unsigned int i = 0; i < breps.size(); ++i)
            faces += breps[i]->GetComponents().GetNumberFaces();
    }
    ~NeutralFile()
    {
        for (auto* p : points)
            delete p;
        for (auto* c : curves)
            delete c;
        for (auto* s : surfaces)
            delete s;
        for (auto* t : trimmed)
            delete t;
        for (auto* b : breps)
            delete b;
    }
};

void ConvertFile(benchmark::State& state, char const* name)
{
    std::string const path = std::string(GK_CORPUS_DIR) + "/iges/" + name;
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        state.SkipWithError("IGES corpus not present");
        return;
    }
    NeutralFile file(path);
    if (file.status != 1000 || file.faces == 0) {
        state.SkipWithError("read failed");
        return;
    }
    QxNoIdentifier id;
    for (auto _ : state) {
        GkContext context{1000, 200, 200, 200};
        QxNullLogger log;
        Discarding receptacle;
        QxSpxImporterToKalyxReceptacle importer(context, log, receptacle, nullptr);
        importer.PassTolerance(file.tolerance);
        for (unsigned int i = 0; i < file.curves.size(); ++i)
            importer.PassCurve(id, file.curves[i]);
        for (unsigned int i = 0; i < file.surfaces.size(); ++i)
            importer.PassSurface(id, file.surfaces[i]);
        for (unsigned int i = 0; i < file.trimmed.size(); ++i)
            importer.PassTrimmedSurface(id, file.trimmed[i]);
        for (unsigned int i = 0; i < file.breps.size(); ++i)
            importer.PassBrep(id, file.breps[i]);
    }
    state.counters["faces"] = static_cast<double>(file.faces);
    state.counters["per_face"] = benchmark::Counter(static_cast<double>(file.faces) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KernelImportSpring(benchmark::State& state)
{
    ConvertFile(state, "bug22869_Spring.igs");
}
BENCHMARK(BM_KernelImportSpring)->Unit(benchmark::kMillisecond);

void BM_KernelImportHammer(benchmark::State& state)
{
    ConvertFile(state, "hammer.iges");
}
BENCHMARK(BM_KernelImportHammer)->Unit(benchmark::kMillisecond);

void BM_KernelImportBearing(benchmark::State& state)
{
    ConvertFile(state, "bearing.iges");
}
BENCHMARK(BM_KernelImportBearing)->Unit(benchmark::kMillisecond);

// A kernel stud block of 5k^2 + 6 faces, exported once into a neutral solid;
// the solid then goes back into the kernel on every iteration.
void BM_KernelImportStudBlock(benchmark::State& state)
{
    int const k = static_cast<int>(state.range(0));
    GkContext source{100000, 20000, 20000, 200};
    std::unique_ptr<GkBrep> block(gktest::stud_block(source, k));
    if (!block) {
        state.SkipWithError("stud block not built");
        return;
    }
    QxSpxStack workspace;
    QxSpxAbstractSolid* solid = nullptr;
    {
        QxKalyxToSpxObject converter(workspace(), 1e-6);
        if (converter.ConvertGkBrep(block.get(), solid) != 1000) {
            state.SkipWithError("export failed");
            return;
        }
    }
    std::unique_ptr<QxSpxAbstractSolid> held(solid);
    QxSpxBrep const* brep = dynamic_cast<QxSpxBrep const*>(solid);
    if (!brep) {
        state.SkipWithError("export gave no neutral B-rep");
        return;
    }
    double const faces = brep->GetComponents().GetNumberFaces();
    QxNoIdentifier id;
    for (auto _ : state) {
        GkContext context{100000, 20000, 20000, 200};
        QxNullLogger log;
        Discarding receptacle;
        QxSpxImporterToKalyxReceptacle importer(context, log, receptacle, nullptr);
        importer.PassTolerance(1e-6);
        if (importer.PassBrep(id, brep) != 1000) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.counters["faces"] = faces;
    state.counters["per_face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 86, 986 and 10,131 faces, as in the export benchmark.
BENCHMARK(BM_KernelImportStudBlock)->Arg(4)->Arg(14)->Arg(45)->Unit(benchmark::kMillisecond);

} // namespace
