// libFuzzer target: SAT text read from memory into an image, written, read
// again and written again; the two texts must agree. Any crash, sanitizer
// report or broken round trip is a finding.
#include "QxSatAuto.h"
#include "../tests/Convertia/support/MemoryStreams.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// 1000 with the written text, or the status of the read or the write.
long Rewrite(std::string const& text, std::string& written)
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
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string once;
    if (Rewrite(std::string(reinterpret_cast<char const*>(data), size), once) != 1000)
        return 0;
    std::string twice;
    if (Rewrite(once, twice) != 1000 || twice != once)
        std::abort();
    return 0;
}
