#ifndef TESTFILES_H
#define TESTFILES_H

// Files the tests read whole: a file's bytes, the entries of a data folder,
// and the IGES files of the real-file corpus.

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qxtest {

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Every entry of dir whose name does not start with a dot, as paths, in the
// order the directory lists them; empty when dir cannot be opened.
inline std::vector<std::string> FilesIn(std::string const& dir)
{
    std::vector<std::string> paths;
    if (DIR* folder = opendir(dir.c_str())) {
        while (dirent* e = readdir(folder))
            if (e->d_name[0] != '.')
                paths.push_back(dir + "/" + e->d_name);
        closedir(folder);
    }
    return paths;
}

// The corpus's IGES files (names ending ".igs" or ".iges") as paths, in the
// order the directory lists them; empty when the corpus is absent.
inline std::vector<std::string> IgesCorpusFiles()
{
    std::vector<std::string> files;
    std::string const dir = std::string(GK_CORPUS_DIR) + "/iges";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 4 && (name.substr(name.size() - 4) == ".igs" || name.substr(name.size() - 5) == ".iges"))
            files.push_back(dir + "/" + name);
    }
    closedir(d);
    return files;
}

} // namespace qxtest

#endif
