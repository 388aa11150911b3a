// libFuzzer target: SAT text read from memory into an image, written, read
// again and written again; the two texts must agree. The image is then
// translated into neutral objects for an importer that only counts them.
// Any crash, sanitizer report, leak, hang or broken round trip is a finding.
#include "QxSpxSat.h"
#include "../tests/Convertia/support/KeepLogger.h"
#include "../tests/Convertia/support/MemoryStreams.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Takes every object it is given and looks at nothing but its kind.
class Counter : public QxSpxImporterInterface {
public:
    long PassPoint(QxAbstractIdentifier const&, QxSpxPoint const*) override { return Count(); }
    long PassCurve(QxAbstractIdentifier const&, QxSpxCurve const*) override { return Count(); }
    long PassSurface(QxAbstractIdentifier const&, QxSpxSurface const*) override { return Count(); }
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const*) override { return Count(); }
    long PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const*) override { return Count(); }
    long PassAssemblyInstance(QxAbstractIdentifier const&, QxSpxAssemblyInstance const*) override { return Count(); }

private:
    long Count()
    {
        ++objects;
        return 1000;
    }
    unsigned long objects = 0;
};

// Translates every record of the image, the budget set so that none is left out.
void Translate(QxSatFile& file)
{
    file.GetHeader().m_bodyCount = -1;
    qxtest::KeepLogger logger;
    QxSpxStack workspace;
    Counter counter;
    QxSpxSatProcessor processor(file, workspace(), logger, nullptr);
    processor.SendToInterface(counter);
}

// 1000 with the written text, or the status of the read or the write; the
// image read is translated when translate is set.
long Rewrite(std::string const& text, std::string& written, bool translate = false)
{
    qxtest::MemoryInput source(text);
    QxSatStandardASCIIInput input;
    QxSatFile file;
    long status = input.AttachInput(source);
    if (status == 1000)
        status = file.Read(input, nullptr);
    if (status != 1000)
        return status;
    qxtest::TextSink sink;
    QxSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    status = file.Write(output);
    written = sink.text;
    if (translate)
        Translate(file);
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string once;
    if (Rewrite(std::string(reinterpret_cast<char const*>(data), size), once) != 1000)
        return 0;
    std::string twice;
    if (Rewrite(once, twice, true) != 1000 || twice != once)
        std::abort();
    return 0;
}
