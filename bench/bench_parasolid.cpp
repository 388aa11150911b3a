// Reading transmit files of an n-by-n grid of planar quads, text and neutral
// binary, at about 1, 10 and 100 MB, into the node graph; throughput is given
// in bytes per second of file. The nodes follow the built-in layouts of schema
// 13006, field by field, so the files exercise the reader as a real body does.
// Also the schema build that every read starts with.

#include "QxParasolidAutoSchema.h"
#include "QxParasolidFile.h"

#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

// Synthesises transmit files in memory and times the schema build, the read into nodes and the
// import. Emitter lets the schema's own layouts drive what is written, GridFile numbers and links
// the nodes, and FileOf caches each finished image so that building it stays out of the timed
// loop. ReadGrid plays an image back through a fresh BytesInput on each iteration, while
// ImportBlock takes its image from ParasolidBlockFile and counts the B-reps handed over. Messages
// on the grid path go to a logger that drops them and answers 1000, the status treated here as
// success.
class NullLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass, QxStdString const&) override { return 1000; }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
};

class BytesInput : public QxLowLevelAsciiInput {
public:
    // Keeps a reference and not a copy, so the string must outlive this object.
    explicit BytesInput(std::string const& bytes) : data(bytes) {}
    long GetChar(char& c) override
    {
        if (position < data.size())
            c = data[position++];
        else
            atEnd = true;
        // The end shows only once a read goes past the last byte: with 3 bytes, EndOfFile is still
        // false after the third GetChar and turns true on the fourth, which leaves c untouched and
        // also answers 1000. The status alone therefore never reveals the end.
        return 1000;
    }
    bool EndOfFile() override { return atEnd; }

private:
    std::string const& data;
    std::size_t position = 0;
    bool atEnd = false;
};

// Writes nodes in either form by walking a layout's fields.
class Emitter {
public:
    explicit Emitter(bool binary) : binary(binary)
    {
        NullLogger log;
        // The version given here is also the one written into the header below; change them
        // together, or the layouts Node follows no longer match what the file declares.
        schema.SetFrameFromVersion(QxStdString("k"), QxStdString("SCH_1400000_13006"), log);
        QxParasolidInlineSchema::MakeSchema(schema);
        if (binary) {
            out = "PS: ";
            Mid("KERNEL");
            Long("SCH_1400000_13006");
            I32(0);
        } else {
            // In text each string follows its length and a space, 6 for KERNEL and 17 for the
            // schema name. These counts are typed by hand, while Mid and Long compute theirs.
            out = "T6 KERNEL17 SCH_1400000_13006 0 ";
        }
    }

    // One node: every pointer field points at link, every number is seed.
    void Node(int type, unsigned int index, unsigned int link, double seed)
    {
        // Only types with a layout in the schema may be passed, since the pointer is dereferenced
        // right after the lookup.
        QxParasolidObjectIO const* layout = nullptr;
        schema.GetTypeIO(type, layout);
        Short(type);
        Ptr(index);
        for (std::uint32_t i = 0; i < layout->GetFieldCount(); ++i)
            Field(*layout->GetField(i), link, seed);
    }

    std::string Finish()
    {
        // Closes the stream with 1 in the place of a node type and index 0: "1 0 " in text, the
        // bytes 00 01 00 01 in binary, because Ptr stores 0 as 1.
        Short(1);
        Ptr(0);
        return out;
    }

private:
    // Chooses the encoding by the field's dynamic type. A kind without a branch writes nothing,
    // which would misalign all that follows, so a layout with a new kind needs one here. In text,
    // numbers end in a space but characters and the logical T do not.
    void Field(QxParasolidDatumIO const& field, unsigned int link, double seed)
    {
        QxParasolidDatumIO* f = const_cast<QxParasolidDatumIO*>(&field);
        if (dynamic_cast<QxParasolidPointerIndexIO*>(f))
            Ptr(link);
        else if (dynamic_cast<QxParasolidIntIO*>(f) || dynamic_cast<QxParasolidTagIO*>(f))
            binary ? I32(7) : Text("7 ");
        else if (dynamic_cast<QxParasolidShortIntIO*>(f))
            Short(3);
        else if (dynamic_cast<QxParasolidUnsignedByteIO*>(f))
            binary ? Byte(2) : Text("2 ");
        else if (dynamic_cast<QxParasolidCharIO*>(f))
            Byte('+');
        else if (dynamic_cast<QxParasolidLogicalIO*>(f))
            binary ? Byte(1) : Byte('T');
        else if (dynamic_cast<QxParasolidDoubleIO*>(f))
            Double(seed);
        else if (dynamic_cast<QxParasolidIntervalIO*>(f)) {
            Double(seed);
            Double(seed + 1);
        } else if (dynamic_cast<QxParasolidVectorIO*>(f) || dynamic_cast<QxParasolidIntersectionPointIO*>(f)) {
            Double(seed);
            Double(seed * 0.5);
            // Needs a seed other than -3; GridFile passes none below zero.
            Double(1.0 / (seed + 3));
        } else if (dynamic_cast<QxParasolidBoxIO*>(f)) {
            for (int i = 0; i < 6; ++i)
                Double(seed + i);
        }
    }
    void Byte(unsigned v) { out += static_cast<char>(v); }
    void Text(char const* t) { out += t; }
    // Binary is two's complement, high byte first, so -5 becomes FF FB; Ptr relies on this for its
    // negative shorts.
    void Short(int v)
    {
        if (binary) {
            Byte((v >> 8) & 0xFF);
            Byte(v & 0xFF);
        } else {
            out += std::to_string(v) + " ";
        }
    }
    void I32(std::uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            Byte((v >> s) & 0xFF);
    }
    // Binary stores index + 1, in one short up to 32767 and in two beyond. Index 100000 becomes
    // 100001 = 3 * 32767 + 1700 and is written as -1700, 3. The negative sign marks the two-short
    // form, so low must start at 1: a zero could not carry it.
    void Ptr(unsigned int index)
    {
        if (!binary) {
            out += std::to_string(index) + " ";
            return;
        }
        std::uint32_t stored = index + 1;
        if (stored <= 32767) {
            Short(static_cast<int>(stored));
        } else {
            // stored = high * 32767 + low with low in 1..32767
            std::uint32_t low = (stored - 1) % 32767 + 1;
            Short(-static_cast<int>(low));
            Short(static_cast<int>((stored - low) / 32767));
        }
    }
    void Double(double v)
    {
        if (!binary) {
            char buffer[40];
            // Seventeen significant digits are enough to restore the exact double.
            QxDoubleToString(buffer, "%.17g ", v);
            out += buffer;
            return;
        }
        std::uint64_t u = 0;
        std::memcpy(&u, &v, 8);
        for (int s = 56; s >= 0; s -= 8)
            Byte(static_cast<unsigned>((u >> s) & 0xFF));
    }
    void Mid(char const* t)
    {
        Short(static_cast<int>(std::strlen(t)));
        out += t;
    }
    void Long(char const* t)
    {
        I32(static_cast<std::uint32_t>(std::strlen(t)));
        out += t;
    }

    bool binary;
    QxParasolidSchema schema;
    std::string out;
};

// The grid: per quad a face, its loop, four halfedges, an edge with its line
// and a plane; per grid point a vertex and its point.
std::string GridFile(int n, bool binary)
{
    Emitter e(binary);
    // Index 0 is left to the closing record. The counter must advance by exactly the nodes
    // written, 2 per grid point and 9 per quad: n = 1 gives 4 * 2 + 9 = 17 nodes, numbered 1 to
    // 17.
    unsigned int index = 1;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            e.Node(29, index, index + 1, i + 0.25 * j);
            e.Node(18, index + 1, index, j);
            index += 2;
        }
    for (int q = 0; q < n * n; ++q) {
        e.Node(14, index, index + 1, q);
        e.Node(15, index + 1, index + 2, q);
        for (int h = 0; h < 4; ++h)
            e.Node(17, index + 2 + h, index + 3 + h % 3, q + h);
        e.Node(16, index + 6, index + 7, q);
        e.Node(30, index + 7, index + 6, 0.5 * q);
        e.Node(50, index + 8, index, 0.125 * q);
        index += 9;
    }
    return e.Finish();
}

std::map<std::pair<int, bool>, std::string>& Files()
{
    // Inserting into a map does not move its other entries, so references handed out by FileOf
    // stay valid; the images stay in memory until the program ends.
    static std::map<std::pair<int, bool>, std::string> files;
    return files;
}

std::string const& FileOf(int n, bool binary)
{
    auto key = std::make_pair(n, binary);
    auto found = Files().find(key);
    if (found == Files().end())
        found = Files().emplace(key, GridFile(n, binary)).first;
    return found->second;
}

void ReadGrid(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    bool binary = state.range(1) != 0;
    std::string const& image = FileOf(n, binary);
    std::size_t nodes = 0;
    for (auto _ : state) {
        // The input remembers its position and its end, so each iteration needs a new one.
        BytesInput input(image);
        QxLowLevelAsciiReader reader(false);
        reader.AttachInput(input);
        QxParasolidFile file;
        NullLogger log;
        if (file.Read(reader, log, nullptr) != 1000 || !file.NodePresent(0))
            state.SkipWithError("read failed");
        nodes = file.GetNodes().size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.counters["MB"] = static_cast<double>(image.size()) / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
}

// Grid sizes giving about 1, 10 and 100 MB of text.
BENCHMARK(ReadGrid)
    ->Args({45, 0})->Args({140, 0})->Args({445, 0})
    ->Args({45, 1})->Args({140, 1})->Args({445, 1})
    ->Unit(benchmark::kMillisecond);

void BuildSchema(benchmark::State& state)
{
    // Constructing and destroying the schema is part of the measured time.
    for (auto _ : state) {
        QxParasolidSchema schema;
        NullLogger log;
        schema.SetFrameFromVersion(QxStdString("k"), QxStdString("SCH_1400000_13006"), log);
        benchmark::DoNotOptimize(QxParasolidInlineSchema::MakeSchema(schema));
    }
}
BENCHMARK(BuildSchema)->Unit(benchmark::kMicrosecond);

// Import time: the unit block (one body of six planar faces) read and turned
// into a neutral B-rep.
class CountingImporter : public QxSpxImporterInterface {
public:
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const*) override
    {
        ++breps;
        return 1000;
    }
    int breps = 0;
};

void ImportBlock(benchmark::State& state)
{
    std::string const image = qxtest::ParasolidBlockFile();
    for (auto _ : state) {
        QxParasolidFile file;
        qxtest::KeepLogger readLog, importLog;
        if (qxtest::ReadTransmit(image, file, readLog) != 1000) {
            state.SkipWithError("read failed");
            return;
        }
        // The processor is given the file, workspace and log, so all three are declared before it
        // and destroyed after it.
        QxSpxStack workspace;
        QxSpxParasolidProcessor processor(file, workspace(), importLog, nullptr);
        CountingImporter importer;
        // Success must also have delivered exactly one B-rep; the importer is new in each
        // iteration, so its count starts at zero.
        if (processor.SendToInterface(importer) != 1000 || importer.breps != 1) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(ImportBlock)->Unit(benchmark::kMicrosecond);

} // namespace
