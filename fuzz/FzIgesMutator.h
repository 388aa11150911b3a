#ifndef FZIGESMUTATOR_H
#define FZIGESMUTATOR_H

// The custom mutator of the IGES fuzz targets.
//
// IGES is column-bound, so most byte mutations only exercise the file reader.
// Half of the mutations therefore replace one value of the parameter section
// or one field of the directory section by another, keeping every line at its
// columns, so that damaged entities reach the import processors.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

char const* const s_values[] = {
    "0",  "1",  "-1", "2",   "3",    "-2",     "5",      "7",    "9",    "11",   "1000000",   "2147483647",
    "-2147483648", "4294967296", "0.", "1.", "-1.", "0.5", "1.D300", "-1.D300", "1.D-300", "1.D400", "3.14159", "",
    "1H,", "0H", "360.", "1.E-9", "99999999", "100000001",
};

unsigned Random(unsigned& seed)
{
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffffffu;
}

std::vector<std::string> Lines(uint8_t const* data, size_t size)
{
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        char const c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

// One parameter value of a P line exchanged; false when the line has no
// room for it.
bool MutateParameter(std::string& line, unsigned& seed)
{
    std::string data = line.substr(0, 64);
    std::vector<std::pair<size_t, size_t>> tokens; // [begin, end)
    size_t begin = 0;
    for (size_t i = 0; i <= data.size(); ++i) {
        if (i == data.size() || data[i] == ',' || data[i] == ';') {
            if (i < data.size() || begin < i)
                tokens.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    if (tokens.empty())
        return false;
    std::pair<size_t, size_t> const t = tokens[Random(seed) % tokens.size()];
    std::string value = s_values[Random(seed) % (sizeof s_values / sizeof s_values[0])];
    if (Random(seed) % 4 == 0)
        value = std::to_string(static_cast<int>(Random(seed) % 200) - 20); // a nearby DE pointer or count
    std::string rebuilt = data.substr(0, t.first) + value + data.substr(t.second);
    while (!rebuilt.empty() && rebuilt.back() == ' ' && rebuilt.size() > 64)
        rebuilt.pop_back();
    if (rebuilt.size() > 64)
        return false;
    rebuilt.resize(64, ' ');
    line = rebuilt + line.substr(64);
    return true;
}

// One 8-column field of a D line exchanged.
bool MutateDirectory(std::string& line, unsigned& seed)
{
    int const field = static_cast<int>(Random(seed) % 9);
    std::string value = s_values[Random(seed) % 12];
    if (Random(seed) % 3 == 0)
        value = std::to_string(static_cast<int>(Random(seed) % 60) - 5);
    if (value.size() > 8)
        value = value.substr(0, 8);
    std::string padded = std::string(8 - value.size(), ' ') + value;
    line.replace(static_cast<size_t>(field) * 8, 8, padded);
    return true;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (seed % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<std::string> lines = Lines(data, size);
    std::vector<size_t> candidates;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() == 80 && (lines[i][72] == 'P' || lines[i][72] == 'D'))
            candidates.push_back(i);
    if (candidates.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    unsigned state = seed;
    int const edits = 1 + static_cast<int>(Random(state) % 3);
    bool changed = false;
    for (int e = 0; e < edits; ++e) {
        std::string& line = lines[candidates[Random(state) % candidates.size()]];
        changed |= line[72] == 'P' ? MutateParameter(line, state) : MutateDirectory(line, state);
    }
    if (!changed)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string text;
    for (std::string const& line : lines) {
        text += line;
        text += '\n';
    }
    if (text.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

#endif
