#ifndef WRITERFILES_H
#define WRITERFILES_H

// Files of the polygon writer tests: what a writer left on disk, and the
// committed files it must match byte for byte.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Fixture(const char* name)
{
    return FileBytes(std::string(GK_TEST_DATA_DIR) + "/polygon_writers/" + name);
}

inline std::string Scratch(const char* name)
{
    return ::testing::TempDir() + name;
}

#endif
