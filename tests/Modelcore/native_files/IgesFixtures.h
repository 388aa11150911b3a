#ifndef IGESFIXTURES_H
#define IGESFIXTURES_H

// Small fixed-format IGES files for the kernel IGES reader: entities given
// by type, form, colour number and their parameter record.

#include <cstdio>
#include <string>
#include <vector>

namespace igesfixtures {

struct Entity {
    int type;
    int form;
    int colour;
    std::string parameters; // values separated by commas, ending in ';'
};

inline std::string Columns(std::string text, char section, int number, const char* end)
{
    text.resize(72, ' ');
    char tail[16];
    snprintf(tail, sizeof tail, "%c%7d", section, number);
    return text + tail + end;
}

// The whole file; records are split between values so that no value runs
// past column 64.
inline std::string File(const std::vector<Entity>& entities, const char* end = "\n")
{
    std::string directory, parameters;
    int dline = 0, pline = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        int const de = 2 * (int)i + 1;
        std::vector<std::string> chunks(1);
        size_t start = 0;
        while (start < e.parameters.size()) {
            size_t stop = e.parameters.find_first_of(",;", start);
            std::string token = e.parameters.substr(start, stop == std::string::npos ? std::string::npos : stop - start + 1);
            if (chunks.back().size() + token.size() > 64)
                chunks.push_back("");
            chunks.back() += token;
            start = stop == std::string::npos ? e.parameters.size() : stop + 1;
        }
        char line[128];
        snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", e.type, pline + 1, 0, 0, 0, 0, 0, 0, "00000000");
        directory += Columns(line, 'D', ++dline, end);
        snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8s%8s%8s%8d", e.type, 0, e.colour, (int)chunks.size(), e.form, "",
                 "", "", 0);
        directory += Columns(line, 'D', ++dline, end);
        for (const std::string& chunk : chunks) {
            snprintf(line, sizeof line, "%-64s %7d", chunk.c_str(), de);
            parameters += Columns(line, 'P', ++pline, end);
        }
    }
    char terminate[80];
    snprintf(terminate, sizeof terminate, "S%7dG%7dD%7dP%7d", 1, 1, dline, pline);
    return Columns("kernel IGES reader test", 'S', 1, end) + Columns("1H,,1H;;", 'G', 1, end) + directory +
           parameters + Columns(terminate, 'T', 1, end);
}

// A non-rational cubic on [0, 1] through four points.
inline Entity Cubic(int prop3 = 1, const char* weights = "1,1,1,1")
{
    return {126, 0, 0,
            std::string("126,3,3,0,0,") + std::to_string(prop3) + ",0,0,0,0,0,1,1,1,1," + weights +
                ",0,0,0,1,2,0,2,-1,1,3,0,0,0,1,0,0,1;"};
}

// A bilinear patch over the unit square, of the given form.
inline Entity Patch(int form, int colour = 0)
{
    return {128, form, colour, "128,1,1,1,1,0,0,1,0,0,0,0,1,1,0,0,1,1,1,1,1,1,0,0,0,1,0,0,0,1,0,1,1,1,0,1,0,1;"};
}

} // namespace igesfixtures

#endif
