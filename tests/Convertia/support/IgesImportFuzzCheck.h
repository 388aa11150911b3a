#ifndef IGESIMPORTFUZZCHECK_H
#define IGESIMPORTFUZZCHECK_H

// The property the IGES import fuzzer checks and its regression test replays:
// any bytes, read as an IGES file from memory and imported into neutral
// objects, either give a status or objects whose curves and surfaces can be
// evaluated; never a crash, a hang, a leak or a sanitizer report. Nothing is
// written to disk: the import runs with the caller's logger, which discards.

#include "QxIgesReader.h"
#include "QxSpxCollection.h"
#include "QxSpxIges.h"
#include "QxSpxSurface.h"
#include "MemoryStreams.h"

#include <cstddef>
#include <map>

namespace igesimportfuzz {

using qxtest::MemoryInput;

// Counts what it is given and evaluates every curve and surface at a few
// parameters; keeps nothing. Solids, non-manifold solids and assembly
// instances are opened into their faces and members by the base importer.
class EvaluatingCounter : public QxSpxImporterInterface {
public:
    long PassEntityCounts(unsigned int p, unsigned int c, unsigned int s, unsigned int t, unsigned int b,
                          unsigned int f) override
    {
        unsigned int const values[6] = {p, c, s, t, b, f};
        for (int i = 0; i < 6; ++i)
            counts[i] = values[i];
        return 1000;
    }
    long PassPoint(QxAbstractIdentifier const&, QxSpxPoint const* p) override
    {
        ++objects;
        point const at = p->GetPoint();
        sum += at.x + at.y + at.z;
        return 1000;
    }
    long PassCoordinateSystem(QxAbstractIdentifier const&, QxSpxCoordinateSystem const*) override
    {
        ++objects;
        return 1000;
    }
    long PassCurve(QxAbstractIdentifier const&, QxSpxCurve const* c) override
    {
        ++objects;
        Evaluate(c);
        return 1000;
    }
    long PassSurface(QxAbstractIdentifier const&, QxSpxSurface const* s) override
    {
        ++objects;
        Evaluate(s);
        return 1000;
    }
    long PassTrimmedSurface(QxAbstractIdentifier const&, QxSpxTrimmedSurface const* t) override
    {
        ++objects;
        if (t->GetSurface())
            Evaluate(t->GetSurface());
        QxStdVector<QxSpxTrimLoop*> const& loops = t->GetTrimLoops();
        for (unsigned int i = 0; i < loops.size(); ++i) {
            if (!loops[i])
                continue;
            if (loops[i]->GetModelSpaceLoop())
                Evaluate(loops[i]->GetModelSpaceLoop());
            if (loops[i]->GetParameterSpaceLoop())
                Evaluate(loops[i]->GetParameterSpaceLoop());
        }
        return 1000;
    }

    // A subfigure nested n deep with two instances per level stands for 2^n
    // objects in a file of a few lines: legitimate data whose flattening, not
    // its reading, takes the time. Small instances are flattened by the base
    // importer (and evaluated) until s_totalFlattenLimit leaves have been
    // flattened for the file; larger ones and later ones are only counted.
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* instance) override
    {
        ++objects;
        std::map<QxSpxAssembly const*, unsigned long> known;
        unsigned long const leaves = CountLeaves(instance->GetAssembly(), known, 0);
        if (leaves > s_flattenLimit || flattened + leaves > s_totalFlattenLimit)
            return 1000;
        flattened += leaves;
        return QxSpxImporterInterface::PassAssemblyInstance(id, instance);
    }
    // The leaves the assembly flattens to, each definition counted once
    // however often it is placed; more than s_flattenLimit once there are
    // more or the nesting is deeper than s_depthLimit.
    static unsigned long CountLeaves(QxSpxAssembly const* assembly, std::map<QxSpxAssembly const*, unsigned long>& known,
                                     unsigned depth)
    {
        std::map<QxSpxAssembly const*, unsigned long>::const_iterator const found = known.find(assembly);
        if (found != known.end())
            return found->second;
        unsigned long leaves = 0;
        for (QxSpxObject* const* o = assembly->Begin(); o != assembly->End() && leaves <= s_flattenLimit; ++o) {
            if (depth >= s_depthLimit)
                leaves = s_flattenLimit + 1;
            else if (*o && (*o)->GetMajorType() == 14)
                leaves += CountLeaves(static_cast<QxSpxAssemblyInstance const*>(*o)->GetAssembly(), known, depth + 1);
            else
                ++leaves;
        }
        if (leaves > s_flattenLimit)
            leaves = s_flattenLimit + 1;
        known[assembly] = leaves;
        return leaves;
    }
    static constexpr unsigned long s_flattenLimit = 2000;
    static constexpr unsigned long s_totalFlattenLimit = 4000;
    static constexpr unsigned s_depthLimit = 64;

    void Evaluate(QxSpxCurve const* c)
    {
        double a = 0, b = 0;
        if (!c->CanEvaluate() || c->GetParameterRange(a, b) != 1000)
            return;
        ++evaluated;
        for (double f : {0.0, 0.37, 1.0}) {
            point p{0, 0, 0};
            if (c->Evaluate(a + f * (b - a), p) == 1000)
                sum += p.x + p.y + p.z;
            if (c->CanEvaluateDeriv() && c->EvaluateDeriv(a + f * (b - a), p) == 1000)
                sum += p.x + p.y + p.z;
        }
    }
    void Evaluate(QxSpxSurface const* s)
    {
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        if (!s->CanEvaluate() || s->GetParameterRange(u0, u1, v0, v1) != 1000)
            return;
        ++evaluated;
        for (double f : {0.0, 0.5, 1.0}) {
            point p{0, 0, 0};
            if (s->Evaluate(u0 + f * (u1 - u0), v0 + (1.0 - f) * (v1 - v0), p) == 1000)
                sum += p.x + p.y + p.z;
        }
    }

    unsigned objects = 0;
    unsigned evaluated = 0;
    unsigned long flattened = 0; // leaves of the instances flattened so far
    unsigned counts[6] = {0, 0, 0, 0, 0, 0}; // as the read announced them
    double sum = 0; // keeps the evaluations from being optimised away
};

struct Outcome {
    long status = 0;
    unsigned objects = 0;
    unsigned evaluated = 0;
    unsigned counts[6] = {0, 0, 0, 0, 0, 0};
};

// Imports the bytes as one IGES file and evaluates what arrives.
inline Outcome Check(char const* bytes, std::size_t size)
{
    Outcome outcome;
    MemoryInput input(bytes, size);
    QxImportOptions options;
    options.inputSource = static_cast<QxLowLevelAsciiInput*>(&input);
    QxNullLogger logger;
    EvaluatingCounter importer;
    QxSpxStack workspace;
    outcome.status = QxSpxIgesRead(QxStdString("fuzz.igs"), static_cast<QxIgesFile*>(nullptr),
                                   static_cast<QxIgesAITEPAHandler*>(nullptr), false, true, true, false, workspace(),
                                   importer, logger, options, nullptr);
    outcome.objects = importer.objects;
    outcome.evaluated = importer.evaluated;
    for (int i = 0; i < 6; ++i)
        outcome.counts[i] = importer.counts[i];
    return outcome;
}

} // namespace igesimportfuzz

#endif
