// Whole-file import against Open CASCADE's STEP and IGES readers, file by
// file over the corpus: ours parses, translates and builds kernel B-reps into
// the host's arrays through the entry points (as bench_import does); the peer
// reads the file and transfers every root into one shape. Both sides start
// from the file on disk on every round.
//
// For each file it prints its size, our CPU time per MB, the peer's, and
// their ratio (ours over the peer's, the median of paired rounds, see
// PairedTiming.h), then the same per format over the whole corpus (total
// time over total bytes). Run it pinned to one core, e.g.
// taskset -c 3 compare_import_peer.

#include "../BenchEntryImport.h"
#include "support/TestFiles.h"

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Shape.hxx>

#include "PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// The peer's readers share their base; the shape is dropped with the reader.
template <class Reader>
bool PeerImport(std::string const& path)
{
    Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
        return false;
    reader.TransferRoots();
    return !reader.OneShape().IsNull();
}

struct Total {
    double bytes = 0, ours = 0, peer = 0;
};

void Compare(std::string const& path, bool step, Total& total)
{
    double const megabytes = static_cast<double>(qxtest::ReadWholeFile(path).size()) / (1024.0 * 1024.0);
    if (megabytes <= 0)
        return;
    long status = 0;
    unsigned long breps = 0;
    bool peerRead = false;
    paired_timing::Paired const p = paired_timing::TimePaired(5, [&](bool peer) {
        double const start = paired_timing::ThreadNow();
        if (peer)
            peerRead = step ? PeerImport<STEPControl_Reader>(path) : PeerImport<IGESControl_Reader>(path);
        else
            status = ImportThroughEntryPoint(path, step, breps);
        return paired_timing::ThreadNow() - start;
    });
    std::string const name = path.substr(path.rfind('/') + 1);
    std::printf("%-5s %-40s %9.3f %12.1f %12.1f %8.3f %6ld %s\n", step ? "step" : "iges", name.c_str(), megabytes,
                p.ours / 1e6 / megabytes, p.peer / 1e6 / megabytes, p.ratio, status, peerRead ? "" : "(peer failed)");
    total.bytes += megabytes;
    total.ours += p.ours / 1e6;
    total.peer += p.peer / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The peer's readers report to the console by default; ours report to a
    // null logger, so neither side pays for output, and the table stays legible.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    std::printf("%-5s %-40s %9s %12s %12s %8s %6s\n", "fmt", "file", "MB", "ours_ms/MB", "peer_ms/MB", "ratio",
                "status");
    Total iges, step;
    for (std::string const& path : qxtest::IgesCorpusFiles())
        Compare(path, false, iges);
    for (std::string const& path : qxtest::FilesIn(std::string(GK_CORPUS_DIR) + "/step"))
        Compare(path, true, step);
    if (iges.bytes == 0 && step.bytes == 0) {
        std::printf("corpus not present under %s: nothing compared\n", GK_CORPUS_DIR);
        return 0;
    }
    for (auto const& [format, total] : {std::pair<char const*, Total>("iges", iges), {"step", step}})
        if (total.bytes > 0)
            std::printf("%-5s %-40s %9.3f %12.1f %12.1f %8.3f\n", format, "(corpus)", total.bytes,
                        total.ours / total.bytes, total.peer / total.bytes, total.ours / total.peer);
    return 0;
}
