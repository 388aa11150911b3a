#ifndef SATIMPORTSUPPORT_H
#define SATIMPORTSUPPORT_H

// An importer that records what the SAT import hands it, and images made
// from written text for the import tests to change.

#include "sat/SatTestSupport.h"
#include "support/SatTranslation.h"

#include <string>
#include <vector>

namespace satimport {

// Records the calls an import makes, copying the B-reps and curves it is given.
class Recorder : public QxSpxImporterInterface {
public:
    ~Recorder() override
    {
        for (QxSpxObject* o : objects)
            delete o;
    }
    long PassHeader(QxHeaderInfo const& h) override
    {
        hasTolerance = h.IsGlobalTolerancePresent();
        if (hasTolerance)
            headerTolerance = h.GetGlobalTolerance();
        hasUnits = h.IsGlobalUnitsPresent();
        if (hasUnits)
            h.GetGlobalUnits(units, scale);
        return 1000;
    }
    long PassTolerance(double t) override
    {
        tolerance = t;
        return 1000;
    }
    long PassEntityCounts(unsigned int a, unsigned int b, unsigned int c, unsigned int d, unsigned int e,
                          unsigned int f) override
    {
        counts.push_back({a, b, c, d, e, f});
        return 1000;
    }
    long Keep(QxAbstractIdentifier const& id, QxSpxObject const* object)
    {
        QxSpxObject* copy = nullptr;
        long status = object->MakeCopy(copy);
        if (status != 1000)
            return status;
        objects.push_back(copy);
        ids.push_back(static_cast<QxIdentifierNumbers const&>(id).GetDE());
        return 1000;
    }
    long PassCurve(QxAbstractIdentifier const& id, QxSpxCurve const* c) override { return Keep(id, c); }
    long PassSurface(QxAbstractIdentifier const& id, QxSpxSurface const* s) override { return Keep(id, s); }
    long PassPoint(QxAbstractIdentifier const& id, QxSpxPoint const* p) override { return Keep(id, p); }
    long PassBrep(QxAbstractIdentifier const& id, QxSpxBrep const* b) override { return Keep(id, b); }
    long PassNMTBrep(QxAbstractIdentifier const& id, QxSpxNMTBrep const* b) override { return Keep(id, b); }
    long PassAssemblyInstance(QxAbstractIdentifier const& id, QxSpxAssemblyInstance const* i) override
    {
        return Keep(id, i);
    }

    bool hasTolerance = false;
    double headerTolerance = 0.0;
    bool hasUnits = false;
    QxUnits units = QX_NO_UNITS;
    double scale = 0.0;
    double tolerance = 0.0;
    std::vector<std::vector<unsigned int> > counts;
    std::vector<QxSpxObject*> objects;
    std::vector<unsigned int> ids;
};

// The text of the cubes of the sizes written as SAT, in a temporary folder
// the caller provides.
inline std::string CubesText(std::vector<double> const& sizes)
{
    std::vector<QxSpxBrep*> breps;
    for (double s : sizes)
        breps.push_back(sattr::NewCube(s));
    std::string text;
    EXPECT_EQ(1000, sattr::WriteSat(breps, {}, {}, text));
    for (QxSpxBrep* b : breps)
        delete b;
    return text;
}

// Runs the processor over the image into the recorder.
inline long Deliver(QxSatFile& file, Recorder& recorder, QxAbstractMessageLogger& logger, stacks* workspace)
{
    QxSpxSatProcessor processor(file, workspace, logger, nullptr);
    return processor.SendToInterface(recorder);
}

// The identifier number an object carries, or -1.
inline long IdOf(QxSpxObject const* object)
{
    for (QxSpxAttribute const* a = object->GetFirstAttribute(); a; a = a->GetNextAttribute())
        if (a->GetType() == 11)
            return static_cast<QxIdentifierNumbers const*>(static_cast<QxSpxIdProperty const*>(a)->GetId())
                ->GetDE();
    return -1;
}

} // namespace satimport

#endif
