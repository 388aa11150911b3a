#ifndef GKSEEDREPLAY_H
#define GKSEEDREPLAY_H

// Replays the kept inputs of a fuzz target: every file of the folder is read
// whole and handed to the check, under a trace naming the file. Returns how
// many files were replayed (0 when the folder cannot be opened).

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>

template <class Check> int gktest_ReplaySeeds(const std::string& dir, Check check)
{
    DIR* folder = opendir(dir.c_str());
    if (!folder)
        return 0;
    int files = 0;
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + entry->d_name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry->d_name);
        check(bytes);
        ++files;
    }
    closedir(folder);
    return files;
}

#endif
