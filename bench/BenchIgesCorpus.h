#ifndef BENCHIGESCORPUS_H
#define BENCHIGESCORPUS_H

// Where the IGES benchmarks find the real files they time.

#include <string>

// The corpus lies beside the project: <project>/../shared/corpus.
inline std::string IgesCorpusPath(char const* name)
{
    std::string source(__FILE__);
    std::string project = source.substr(0, source.rfind("/bench/"));
    return project + "/../shared/corpus/iges/" + name;
}

#endif
