#ifndef BENCHIGESCORPUS_H
#define BENCHIGESCORPUS_H

// Where the IGES benchmarks find the real files they time.

#include <fstream>
#include <iterator>
#include <string>

inline std::string BenchProjectDir()
{
    std::string source(__FILE__);
    return source.substr(0, source.rfind("/bench/"));
}

// The corpus lies beside the project: <project>/../shared/corpus.
inline std::string IgesCorpusPath(char const* name)
{
    return BenchProjectDir() + "/../shared/corpus/iges/" + name;
}

// A file kept in one of the test data folders, e.g.
// ("tests/Convertia/iges_import_fuzz/data", "a196.igs").
inline std::string TestDataPath(char const* folder, char const* name)
{
    return BenchProjectDir() + "/" + folder + "/" + name;
}

// The bytes of such a file; empty when it is not there.
inline std::string ReadTestData(char const* folder, char const* name)
{
    std::ifstream in(TestDataPath(folder, name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the inputs the IGES fuzzers found slow are kept.
inline char const* const kIgesImportFindings = "tests/Convertia/iges_import_fuzz/data";

#endif
