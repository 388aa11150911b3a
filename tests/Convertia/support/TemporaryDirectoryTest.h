#ifndef TEMPORARYDIRECTORYTEST_H
#define TEMPORARYDIRECTORYTEST_H

// A fresh temporary working directory for the length of a test: the simple
// read and write entry points write their log file into the current
// directory, which must never be the source tree.

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qxtest {

class InTemporaryDirectory : public ::testing::Test {
protected:
    // The directory is made as /tmp/<prefix>_XXXXXX; logName is the log file
    // the entry points leave there, removed with the files the test made.
    InTemporaryDirectory(char const* prefix, char const* logName) : m_prefix(prefix), m_logName(logName) {}

    void SetUp() override
    {
        char* old = getcwd(nullptr, 0);
        ASSERT_NE(nullptr, old);
        previous = old;
        std::free(old);
        std::string pattern = "/tmp/" + m_prefix + "_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        directory = pattern;
        ASSERT_EQ(0, chdir(directory.c_str()));
    }
    void TearDown() override
    {
        ASSERT_EQ(0, chdir(previous.c_str()));
        for (std::string const& name : created)
            std::remove((directory + "/" + name).c_str());
        std::remove((directory + "/" + m_logName).c_str());
        rmdir(directory.c_str());
    }
    void Write(std::string const& name, std::string const& text)
    {
        std::ofstream(name, std::ios::binary) << text;
        created.push_back(name);
    }
    // A file the code under test made, to be removed at the end.
    void Made(std::string const& name) { created.push_back(name); }
    static bool Exists(std::string const& name) { return access(name.c_str(), F_OK) == 0; }
    static std::string Read(std::string const& name) { return ReadWholeFile(name); }

    std::string previous;
    std::string directory;
    std::vector<std::string> created;

private:
    std::string m_prefix;
    std::string m_logName;
};

} // namespace qxtest

#endif
