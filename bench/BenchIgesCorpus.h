#ifndef BENCHIGESCORPUS_H
#define BENCHIGESCORPUS_H

// Where the IGES benchmarks find the real files they time.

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

#endif
