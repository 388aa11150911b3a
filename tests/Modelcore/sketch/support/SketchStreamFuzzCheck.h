#ifndef SKETCHSTREAMFUZZCHECK_H
#define SKETCHSTREAMFUZZCHECK_H

// One fuzz case of the sketch stream: the first byte picks the form (bit 0:
// text) and the version (bit 1: 30, else 40); the rest is read into a
// sketch. A read that succeeds must write a stream that reads back, in the
// binary form from its second writing on to the same bytes; a refused read
// must leave the sketch empty.
// Returns -1 for a finding.

#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkSketch.h"

#include <cstddef>
#include <sstream>
#include <string>

namespace sketchstreamfuzz {

inline long ReadInto(GkSketchExecutive* sketch, const GkContext& context, const std::string& bytes, GkFileType type,
                     unsigned long version)
{
    std::istringstream in(bytes);
    GkDatabaseIO io(type, &in);
    return sketch->ReadFromDB(context, version, io);
}

inline long WriteFrom(GkSketchExecutive* sketch, GkFileType type, unsigned long version, std::string& bytes)
{
    std::ostringstream out;
    GkDatabaseIO io(type, &out);
    const long status = sketch->WriteToDB(io, version);
    bytes = out.str();
    return status;
}

inline unsigned long Elements(GkSketchExecutive* sketch)
{
    GkTA<GkSketchPoint*> points(0, nullptr, 0);
    GkTA<GkSketchCurve*> curves(0, nullptr, 0);
    sketch->GetSketchPoints(points, 0);
    sketch->GetSketchCurves(curves, 0);
    return points.GetSize() + curves.GetSize();
}

inline int Check(const char* data, size_t size)
{
    if (size < 1)
        return 0;
    const GkFileType type = (data[0] & 1) ? GK_FILE_TEXT : GK_FILE_BINARY;
    const unsigned long version = (data[0] & 2) ? 30 : 40;
    const std::string input(data + 1, size - 1);
    GkContext context(1000, 200, 200, 200);
    GkSketchExecutive* first = new (context) GkSketchExecutive(&context);
    GkSketchExecutive* second = new (context) GkSketchExecutive(&context);
    int result = 0;
    try {
        if (ReadInto(first, context, input, type, version) != 1000) {
            if (Elements(first))
                result = -1;
        } else {
            // The first writing may still settle what the input left loose
            // (a line's direction made unit); from the second writing on the
            // binary form's bytes must stay. The text form's six digits of a
            // value that is made unit again on reading can step at a digit
            // boundary, so there the stream need only read back.
            std::string once, twice, thrice;
            if (WriteFrom(first, type, version, once) != 1000 ||
                ReadInto(second, context, once, type, version) != 1000 ||
                WriteFrom(second, type, version, twice) != 1000 ||
                ReadInto(first, context, twice, type, version) != 1000 ||
                WriteFrom(first, type, version, thrice) != 1000 || (type == GK_FILE_BINARY && twice != thrice))
                result = -1;
        }
    } catch (...) {
        result = -1;
    }
    delete first;
    delete second;
    return result;
}

} // namespace sketchstreamfuzz

#endif
