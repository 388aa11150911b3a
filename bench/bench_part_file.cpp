// Native part files of 1, 8 and 64 tori (k = 20: 400 faces each) with 1k, 8k
// and 64k free cubic B-spline curves, written to and read from memory in the
// text and the binary form. Reported as MB/s of file. The file layer and the
// B-rep build are timed apart on the tori: reading their images from the
// stream alone, and turning read images into topology alone.

#include "support/GkSolidFixtures.h"

#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkMapPtrToPtr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds parts of tori and free curves once per size, then times writing them, reading them whole,
// and the two halves of a B-rep read on their own. PartOf supplies the shared Part, whose context
// also serves the objects read back. Write and ImagesOf turn it into bytes in memory, which the
// read benchmarks parse again through a new stream on each iteration. BM_BrepBuild uses no stream
// and makes its images straight from the B-reps. Images are written and read with this one
// version, so both sides must keep using it.
constexpr unsigned long kVersion = 43;

// One part: n tori side by side and 1000 n free cubics.
struct Part {
    // Declared first so that it is constructed before the arrays that use it and destroyed after
    // them, and is still alive while the destructor deletes the curves and B-reps.
    GkContext ctx{200000, 20000, 20000, 2000};
    GkTA<GkCurve*> curves{ctx};
    GkTA<GkSurface*> surfaces{ctx};
    GkTA<long> tree{ctx};
    GkTA<GkAssemblyInstance*> instances{ctx};
    GkTA<GkBrep*> breps{ctx};

    explicit Part(int n)
    {
        for (int i = 0; i < n; ++i) {
            GkBrep* torus = gktest::bsplineTorus(ctx, 20);
            if (torus)
                breps.Add(torus);
        }
        for (int i = 0; i < 1000 * n; ++i) {
            GkTA<GkVector3d> points(ctx);
            for (int k = 0; k < 6; ++k)
                points.Add(GkVector3d(0.01 * i + k, std::sin(0.1 * i + k), std::cos(0.07 * i * k)));
            // The multiplicities must add up to points + degree + 1: 4 + 1 + 1 + 4 = 10 = 6 + 3 +
            // 1. The fourfold end knots clamp the curve to its first and last points.
            GkTA<unsigned long> multiplicities(ctx);
            multiplicities.Add(4);
            multiplicities.Add(1);
            multiplicities.Add(1);
            multiplicities.Add(4);
            GkTA<double> knots(ctx);
            for (double k : {0.0, 1.0, 2.0, 3.0})
                knots.Add(k);
            GkBSplineCurve* curve = nullptr;
            if (GkBSplineCurve::CreateCanonical(ctx, 3, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, multiplicities, knots,
                                                (GkKnotType)1, nullptr, nullptr, curve) == 1000 &&
                curve)
                curves.Add(curve);
        }
    }
    ~Part()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
    }

    // An empty string means the write failed; callers have no other sign of it.
    std::string Write(GkFileType type) const
    {
        std::ostringstream out(std::ios::out | std::ios::binary);
        GkDatabaseIO::PrepareTextStream(out);
        GkDatabaseIO db(type, static_cast<std::ostream*>(&out));
        if (GkBrepData::WritePartToDB(curves, surfaces, tree, instances, breps, GK_UNITS_METRE, db, 0, kVersion,
                                      "part.gkp") != 1000)
            return std::string();
        return out.str();
    }
};

Part& PartOf(int n)
{
    // Slots run from 0 to 64, so a size above 64 in the registrations needs a larger array. A part
    // is built on first use, ahead of the caller's timed loop, and then shared by all benchmarks
    // of that size.
    static std::unique_ptr<Part> parts[65];
    if (!parts[n])
        parts[n].reset(new Part(n));
    return *parts[n];
}

GkFileType TypeOf(benchmark::State const& state) { return state.range(0) ? GK_FILE_BINARY : GK_FILE_TEXT; }

void BM_PartWrite(benchmark::State& state)
{
    Part& part = PartOf((int)state.range(1));
    size_t bytes = 0;
    for (auto _ : state) {
        std::string const text = part.Write(TypeOf(state));
        if (text.empty()) {
            state.SkipWithError("write failed");
            return;
        }
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed((int64_t)bytes * state.iterations());
    state.counters["MB"] = (double)bytes / 1e6;
}

// A whole part read: file layer and B-rep build together.
void BM_PartRead(benchmark::State& state)
{
    Part& part = PartOf((int)state.range(1));
    std::string const bytes = part.Write(TypeOf(state));
    for (auto _ : state) {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        // The classic locale keeps the decimal point a dot, whatever the global locale is.
        in.imbue(std::locale::classic());
        GkDatabaseIO db(TypeOf(state), &in);
        GkContext& ctx = part.ctx;
        GkTA<GkCurve*> curves(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        GkTA<long> nodes(ctx);
        GkTA<GkAssemblyInstance*> instances(ctx);
        GkTA<GkBrep*> breps(ctx);
        GkUnits units = GK_UNITS_METRE;
        long const status = GkBrepData::ReadPartFromDB(ctx, curves, surfaces, nodes, instances, breps, units, db,
                                                       "part.gkp", nullptr, nullptr, nullptr);
        // The arrays hold raw pointers, so the objects read are deleted by hand, off the clock.
        // This comes before the status check so that whatever a failed read did deliver is freed
        // too. Part writes no loose surfaces or instances, hence only two loops.
        state.PauseTiming();
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        for (unsigned long i = 0; i < breps.GetSize(); ++i)
            delete breps[i];
        state.ResumeTiming();
        if (status != 1000) {
            state.SkipWithError("read failed");
            return;
        }
    }
    state.SetBytesProcessed((int64_t)bytes.size() * state.iterations());
    state.counters["MB"] = (double)bytes.size() / 1e6;
}

// The tori's B-rep images on their own stream: written once, then read
// (file layer) and turned into B-reps (build), each timed alone.
struct Images {
    std::string bytes;
    // Tells the reader how many images to take from the stream. Zero doubles as the failure sign,
    // since ImagesOf returns an empty value when any image fails.
    unsigned long count = 0;
};

Images ImagesOf(Part& part, GkFileType type)
{
    Images images;
    std::ostringstream out(std::ios::out | std::ios::binary);
    GkDatabaseIO::PrepareTextStream(out);
    GkDatabaseIO db(type, static_cast<std::ostream*>(&out));
    GkTA<GkAttribute*> table(part.ctx);
    // The attribute table and the map are shared by all images of the stream, not made anew for
    // each torus.
    GkMapPtrToPtr map(100, &part.ctx);
    for (unsigned long i = 0; i < part.breps.GetSize(); ++i) {
        std::unique_ptr<GkBrepData> image(new (part.ctx) GkBrepData(1));
        if (image->FromBrep(*part.breps[i], table) != 1000 ||
            image->WriteToDB(part.ctx, kVersion, table, map, db) != 1000)
            return Images();
        ++images.count;
    }
    images.bytes = out.str();
    return images;
}

void BM_BrepImageRead(benchmark::State& state)
{
    Part& part = PartOf((int)state.range(1));
    Images const images = ImagesOf(part, TypeOf(state));
    if (!images.count) {
        state.SkipWithError("no images");
        return;
    }
    for (auto _ : state) {
        std::istringstream in(images.bytes, std::ios::in | std::ios::binary);
        in.imbue(std::locale::classic());
        GkDatabaseIO db(TypeOf(state), &in);
        GkTA<GkAttribute*> table(part.ctx);
        // The images lie back to back and are read in the order written, through one database
        // object and one attribute table.
        for (unsigned long i = 0; i < images.count; ++i) {
            GkBrepData* image = nullptr;
            if (GkBrepData::ReadFromDB(part.ctx, kVersion, table, image, db) != 1000) {
                state.SkipWithError("image read failed");
                return;
            }
            // Freeing the image is not part of reading, so the clock stops around it, once per
            // torus.
            state.PauseTiming();
            delete image;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed((int64_t)images.bytes.size() * state.iterations());
    state.counters["MB"] = (double)images.bytes.size() / 1e6;
}

void BM_BrepBuild(benchmark::State& state)
{
    // The size is argument 0 here, not 1 as in the other benchmarks, because this one has no file
    // type.
    Part& part = PartOf((int)state.range(0));
    GkTA<GkAttribute*> table(part.ctx);
    std::vector<std::unique_ptr<GkBrepData>> images;
    for (unsigned long i = 0; i < part.breps.GetSize(); ++i) {
        images.emplace_back(new (part.ctx) GkBrepData(1));
        if (images.back()->FromBrep(*part.breps[i], table) != 1000) {
            state.SkipWithError("no image");
            return;
        }
    }
    for (auto _ : state) {
        // The same images serve every iteration, so the build has to leave them usable. Allocating
        // the B-rep is timed, deleting it is not, and it is deleted before the status check so
        // that a failed build is released as well.
        for (auto& image : images) {
            GkBrep* brep = new (part.ctx) GkBrep;
            GkTA<GkAttribute*> attributes(part.ctx);
            long const status = brep->MakeTopologyFromData(image.get(), attributes, 0, 0);
            state.PauseTiming();
            delete brep;
            state.ResumeTiming();
            if (status != 1000) {
                state.SkipWithError("build failed");
                return;
            }
        }
    }
    // 400 is the face count of a torus built with 20 in Part; the two numbers must change
    // together.
    double const faces = 400.0 * (double)images.size();
    state.counters["faces"] = faces;
    // The flags multiply by the iterations, divide by the time and invert, giving seconds per
    // face: 8 tori have 3200 faces, so 32 ms per iteration reports 10 microseconds.
    state.counters["per_face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // The order of the pair matters: TypeOf reads the file type from argument 0, and the
    // benchmarks read the part size from argument 1.
    for (int type : {0, 1})
        for (int n : {1, 8, 64})
            b->Args({type, n});
}

BENCHMARK(BM_PartWrite)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrepImageRead)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrepBuild)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
