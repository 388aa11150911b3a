#ifndef QXSPXSTEPWRITE_H
#define QXSPXSTEPWRITE_H

// The STEP exporter of the neutral model: fills a file model's header and
// instances while an export walk calls it.
//
// The instances of the objects are not built yet: the prelude gives the
// model a blank header, and every object offered is refused (1001) rather
// than dropped, so a write of objects fails before any file is made.

#include "QxSpxGeneric.h"
#include "QxStep.h"

class QxSpxStepCreator : public QxSpxExporterInterface {
public:
    QxSpxStepCreator(QxStepFile& file, double tolerance) : QxSpxExporterInterface(tolerance), stepFile(file) {}
    ~QxSpxStepCreator() override {}

    long Prelude(QxStdString const&) override { return stepFile.GetHeader().SetBlank(); }

    using QxSpxExporterInterface::WritePoint;
    using QxSpxExporterInterface::WriteCurve;
    using QxSpxExporterInterface::WriteSurface;
    long WritePoint(point const*) override { return NotBuilt(__LINE__); }
    long WriteCurve(curve const*) override { return NotBuilt(__LINE__); }
    long WriteSurface(surface const*) override { return NotBuilt(__LINE__); }
    long WriteCoordinateSystem(QxSpxCoordinateSystem const*) override { return NotBuilt(__LINE__); }
    long WriteTrimmedSurface(QxSpxTrimmedSurface const*) override { return NotBuilt(__LINE__); }
    long WriteBrep(QxSpxBrep const*) override { return NotBuilt(__LINE__); }
    long WriteMesh(QxSpxMesh const*) override { return NotBuilt(__LINE__); }
    long WriteAssemblyInstance(QxSpxAssemblyInstance const*) override { return NotBuilt(__LINE__); }

    QxSpxStepCreator(QxSpxStepCreator const&) = delete;
    QxSpxStepCreator& operator=(QxSpxStepCreator const&) = delete;

private:
    static long NotBuilt(int line)
    {
        gkos_ErrorMessage(1001, "QxSpxStepWrite", line, static_cast<unsigned short const*>(nullptr));
        return 1001;
    }

    QxStepFile& stepFile;
};

#endif
