#ifndef IGESROUNDTRIP_H
#define IGESROUNDTRIP_H

// The property the IGES fuzzer checks and the regression test replays: any
// input either fails to read or write with a status, or reads, writes, reads
// again and writes again to the same text.

#include "QxIgesReader.h"
#include "QxIgesWriter.h"
#include "MemoryStreams.h"

#include <cstddef>
#include <string>

namespace igesroundtrip {

using qxtest::MemoryInput;
using qxtest::TextSink;

inline long Read(char const* bytes, std::size_t size, QxIgesFile& file)
{
    QxNullLogger logger;
    MemoryInput input(bytes, size);
    QxStdString name("fuzz");
    QxFOIsOkay(name);
    QxIgesFileReader reader(file, name, logger, nullptr);
    long status = reader.AttachInput(input);
    if (status != 1000)
        return status;
    return reader.Read();
}

inline long Write(QxIgesFile& file, std::string& text)
{
    QxNullLogger logger;
    TextSink sink;
    long status;
    {
        QxIgesFileWriter writer(file, logger);
        writer.AttachOutput(sink);
        status = writer.Write();
    }
    text = sink.text;
    return status;
}

// 0: the input did not read or the first write refused it (a status, which is
// fine); 1: a full round trip gave the same text; -1: the round trip broke.
inline int Check(char const* bytes, std::size_t size)
{
    std::string once;
    {
        QxIgesFile first;
        if (Read(bytes, size, first) != 1000 || Write(first, once) != 1000)
            return 0;
    }
    QxIgesFile second;
    if (Read(once.data(), once.size(), second) != 1000)
        return -1;
    std::string twice;
    if (Write(second, twice) != 1000)
        return -1;
    return once == twice ? 1 : -1;
}

} // namespace igesroundtrip

#endif
