#ifndef INTERFACEFILESFUZZCHECK_H
#define INTERFACEFILESFUZZCHECK_H

// The property the interface-file fuzzer checks and the tests replay. The
// first byte picks the file (even: fillet sets, odd: shell data), the rest is
// its text. Whatever the text, reading it, writing what was read and reading
// that again must neither crash nor leak, and the second reading must give
// the same records as the first.

#include "GkInterface.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace interfacefilesfuzz {

// A temporary file holding the bytes; removed with the object.
struct TempFile {
    std::string path;
    TempFile(const char* data, size_t size)
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/gk_if_fuzz_XXXXXX";
        int const fd = mkstemp(&pattern[0]);
        if (fd < 0)
            return;
        size_t done = 0;
        while (done < size) {
            ssize_t const n = write(fd, data + done, size - done);
            if (n <= 0)
                break;
            done += (size_t)n;
        }
        close(fd);
        path = pattern;
    }
    TempFile()
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/gk_if_fuzz_XXXXXX";
        int const fd = mkstemp(&pattern[0]);
        if (fd >= 0) {
            close(fd);
            path = pattern;
        }
    }
    ~TempFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

struct SetList {
    GkTA<CFilletSet*> sets{0, nullptr, 0};
    ~SetList()
    {
        for (unsigned long i = 0; i < sets.GetSize(); ++i)
            delete sets[i];
    }
};

inline int SameShape(const GkTA<CFilletSet*>& a, const GkTA<CFilletSet*>& b)
{
    if (a.GetSize() != b.GetSize())
        return 0;
    for (unsigned long i = 0; i < a.GetSize(); ++i) {
        const CFilletSet& x = *a[i];
        const CFilletSet& y = *b[i];
        if (x.Targets.GetSize() != y.Targets.GetSize() || x.Radii.GetSize() != y.Radii.GetSize() ||
            x.Parameters.GetSize() != y.Parameters.GetSize() || x.Active != y.Active ||
            x.SolverType != y.SolverType || x.CrossSectionType != y.CrossSectionType)
            return 0;
        for (unsigned long t = 0; t < x.Targets.GetSize(); ++t)
            if (x.Targets.GetAt(t).EdgeIndex != y.Targets.GetAt(t).EdgeIndex ||
                x.Targets.GetAt(t).ObjectType != y.Targets.GetAt(t).ObjectType)
                return 0;
    }
    return 1;
}

// 1 when the property holds, -1 on a finding, 0 when the input could not be
// tried (no temporary file).
inline int Check(const char* data, size_t size)
{
    if (size == 0)
        return 0;
    TempFile input(data + 1, size - 1);
    TempFile written;
    if (input.path.empty() || written.path.empty())
        return 0;
    if ((data[0] & 1) == 0) {
        SetList first, second;
        unsigned long start = 0, count = 0, accuracy = 0;
        int global = 0, partial = 0, bevel = 0;
        CFilletSet::ReadFromFile(input.path.c_str(), first.sets, start, count, global, partial, accuracy, bevel);
        CFilletSet::WriteToFile(written.path.c_str(), first.sets, start, count, global, partial, accuracy, bevel);
        unsigned long start2 = 1, count2 = 1, accuracy2 = 1;
        int global2 = 1, partial2 = 1, bevel2 = 1;
        CFilletSet::ReadFromFile(written.path.c_str(), second.sets, start2, count2, global2, partial2, accuracy2,
                                 bevel2);
        if (!SameShape(first.sets, second.sets) || start2 != start || count2 != count || global2 != global ||
            partial2 != partial || accuracy2 != accuracy || bevel2 != bevel)
            return -1;
        return 1;
    }
    CShellData* first = nullptr;
    CShellData::ReadFromFile(input.path.c_str(), first);
    if (!first)
        return -1;
    first->WriteToFile(written.path.c_str());
    CShellData* second = nullptr;
    CShellData::ReadFromFile(written.path.c_str(), second);
    int same = second && second->Faces.GetSize() == first->Faces.GetSize() &&
               second->DoShelling == first->DoShelling && second->DoExtension == first->DoExtension;
    for (unsigned long i = 0; same && i < first->Faces.GetSize(); ++i)
        same = second->Faces[i] == first->Faces[i];
    delete first;
    delete second;
    return same ? 1 : -1;
}

} // namespace interfacefilesfuzz

#endif
