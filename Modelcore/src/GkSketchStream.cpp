// A whole sketch in the kernel's database stream: the executive record, one
// record per point and per curve, and the geometry records of their kernel
// curves.

#include "GkSketch.h"

#include "GkAttribute.h"
#include "GkBrepData.h"
#include "GkBrepDataIO.h"
#include "GkCurve.h"
#include "GkDatabaseIO.h"
#include "GkMapPtrToPtr.h"
#include "GkSketchInternal.h"

#include <cmath>
#include <sstream>
#include <cstdint>
#include <istream>
#include <map>
#include <utility>

namespace {

// The expression is evaluated once and its status kept in a block of its own, so a read or write
// call can be passed directly. The return leaves the enclosing lambda. Passing a plain 1001
// reports the refusal and returns it.
#define GKSK_TRY(expression)                                                                                  \
    do {                                                                                                      \
        const long tryStatus = (expression);                                                                  \
        if (tryStatus != 1000) {                                                                              \
            GK_SKETCH_REPORT(tryStatus);                                                                      \
            return tryStatus;                                                                                 \
        }                                                                                                     \
    } while (0)

// The largest element count a list takes.
constexpr unsigned long kMaxCount = 100000000ul;

// Bytes the input still holds, or -1 when it cannot tell.
long long my_BytesLeft(GkDatabaseIO& io)
{
    // Measures by seeking to the end and back, so the read position is the same afterwards. The
    // flags are cleared before the seek back because a failed seek to the end would otherwise
    // block it. Callers take -1 as unknown and leave out their size test.
    std::istream* in = io.GetInStreamPtr();
    if (!in || !in->good())
        return -1;
    const std::streampos here = in->tellg();
    if (here < 0)
        return -1;
    in->seekg(0, std::ios::end);
    const std::streampos end = in->tellg();
    in->clear();
    in->seekg(here);
    if (end < 0 || end < here)
        return -1;
    return (long long)(end - here);
}

// Whether a read ran short or a text value could not be read.
int my_Broken(GkDatabaseIO& io)
{
    // Both signs are needed besides the status of a read: the database object's own note of a
    // short read, and the fail flag that a text value leaves on the stream.
    return io.HadShortRead() || (io.GetInStreamPtr() && io.GetInStreamPtr()->fail());
}

// The read stands in the argument, so it has finished before the body asks whether the stream
// broke. An error status passes through unchanged, and a 1000 from a broken read becomes 1001.
long my_Checked(GkDatabaseIO& io, long status)
{
    if (status != 1000)
        return status;
    return my_Broken(io) ? 1001 : 1000;
}

// A count of elements that take at least `width` bytes each; 1001 when the
// stream could not hold that many, before anything is allocated for them.
long my_Count(GkDatabaseIO& io, unsigned long width, unsigned long& count)
{
    count = 0;
    const long status = my_Checked(io, io.ReadLong(count));
    if (status != 1000)
        return status;
    // This limit comes before the multiplication and, with the small widths used here, keeps the
    // product far below the 64-bit range.
    if (count >= kMaxCount)
        return 1001;
    // A count of 1000 elements of 8 bytes needs 8000 bytes, so with 4000 left it is refused.
    const long long left = my_BytesLeft(io);
    if (left >= 0 && (unsigned long long)count * width > (unsigned long long)left)
        return 1001;
    return 1000;
}

// Turns stored indices back into pointers. The list looked into must already hold every element,
// though the elements need not have been read yet. An index past its end gives 1001, and what was
// added before that stays in the result for the caller to clear.
template <class T> long my_Indices(GkDatabaseIO& io, const GkTA<T*>& from, GkTA<T*>& into)
{
    unsigned long count = 0;
    long status = my_Count(io, 4, count);
    if (status != 1000)
        return status;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long index = 0;
        if ((status = my_Checked(io, io.ReadLong(index))) != 1000)
            return status;
        if (index >= from.GetSize())
            return 1001;
        into.Add(from[index]);
    }
    return 1000;
}

// Relies on GkSketchExecutive::WriteToDB having set user index 1 on every element to its place in
// the lists; without that the indices would point at the wrong records.
template <class T> long my_WriteIndices(GkDatabaseIO& io, const GkTA<T*>& list)
{
    long status = io.WriteLong((long)list.GetSize());
    for (unsigned long i = 0; status == 1000 && i < list.GetSize(); ++i)
        status = io.WriteLong((long)list[i]->GetUserIndex1());
    return status;
}

long my_WriteDoubles(GkDatabaseIO& io, const GkTA<double>& values)
{
    long status = io.WriteLong((long)values.GetSize());
    // An empty list is only its count, and no data pointer is asked for.
    if (status == 1000 && values.GetSize())
        status = io.WriteDoubles(values.GetDataArray(), values.GetSize());
    return status;
}

// Doubles replace the list's values; read in bounded chunks so that a short
// stream never makes the list larger than what arrived.
long my_ReadDoubles(GkDatabaseIO& io, GkTA<double>& values)
{
    unsigned long count = 0;
    long status = my_Count(io, 8, count);
    if (status != 1000)
        return status;
    // The old values go only after the count has been accepted, so a refused count leaves the list
    // as it was.
    values.ReSet();
    for (unsigned long done = 0; done < count;) {
        // A count of 10000 is read as 4096, 4096 and 1808.
        const unsigned long chunk = count - done < 4096 ? count - done : 4096;
        values.SetSize(done + chunk);
        if ((status = my_Checked(io, io.ReadDoubles(values.GetDataArray() + done, chunk))) != 1000)
            return status;
        done += chunk;
    }
    return 1000;
}

// 4-byte values, narrowed on writing and sign-extended on reading.
long my_WriteLongs(GkDatabaseIO& io, const GkTA<long>& values)
{
    long status = io.WriteLong((long)values.GetSize());
    if (status != 1000 || !values.GetSize())
        return status;
    GkTA<unsigned long> raw(0, nullptr, 0);
    // The step through 32 bits drops the extended sign: -1 is written as 4294967295. A value that
    // does not fit in 32 bits loses its upper part.
    for (unsigned long i = 0; i < values.GetSize(); ++i)
        raw.Add((unsigned long)(uint32_t)(int32_t)values[i]);
    return io.WriteLongs(raw.GetDataArray(), raw.GetSize());
}

long my_ReadLongs(GkDatabaseIO& io, GkTA<long>& values)
{
    unsigned long count = 0;
    long status = my_Count(io, 4, count);
    if (status != 1000)
        return status;
    values.ReSet();
    unsigned long raw[1024];
    for (unsigned long done = 0; done < count;) {
        const unsigned long chunk = count - done < 1024 ? count - done : 1024;
        // Cleared first so that each element has a defined value whatever part of it the read
        // fills.
        for (unsigned long k = 0; k < chunk; ++k)
            raw[k] = 0;
        if ((status = my_Checked(io, io.ReadLongs(raw, chunk))) != 1000)
            return status;
        // The reverse of the writer's cast: 4294967295 becomes -1 again, also where long has 64
        // bits.
        for (unsigned long k = 0; k < chunk; ++k)
            values.Add((long)(int32_t)(uint32_t)raw[k]);
        done += chunk;
    }
    return 1000;
}

// A flag goes first to say whether a curve follows, so a null curve is a complete record. A curve
// without a context gives 1006 after that flag is already out, which leaves the record unfinished.
long my_WriteGeometry(GkDatabaseIO& io, GkCurve* curve, unsigned long version)
{
    long status = io.WriteBoolean(curve ? 1 : 0);
    if (status != 1000 || !curve)
        return status;
    if (!curve->GetContext())
        return 1006;
    // Table and map are new for each curve, so its record refers to nothing written for another
    // curve.
    GkTA<GkAttribute*> table(0, nullptr, 0);
    GkMapPtrToPtr map(100, nullptr);
    return GkBrepData::WriteCurveToDB(*curve->GetContext(), curve, version, table, map, io);
}

// Gives a null curve with 1000 when the flag says none follows, and a null curve with an error
// status on every failure. A curve that is returned belongs to the caller. The old value of the
// pointer is overwritten and not deleted.
long my_ReadGeometry(GkDatabaseIO& io, const GkContext& context, unsigned long version, GkCurve*& curve)
{
    curve = nullptr;
    int present = 0;
    long status = my_Checked(io, io.ReadBoolean(present));
    if (status != 1000 || !present)
        return status;
    GkTA<GkAttribute*> table(0, nullptr, 0);
    {
        // The writer numbered the curve's attributes in a fresh table of
        // its own; the stream goes on with sketch records, not with that
        // table, so the last curve of a sketch ends the stream.
        gkbrepdata::DetachedAttributeTable detached;
        status = GkBrepData::ReadCurveFromDB(context, 3, version, table, curve, io);
    }
    // The table of the record's attribute indices is not in the stream: the
    // placeholders made for it would outlive the curve (they are kept when
    // their last user goes), so they go with the table and take themselves
    // off the curve.
    for (unsigned long i = 0; i < table.GetSize(); ++i)
        delete table[i];
    // The curve reader's status did not go through my_Checked, so a short read is looked for here.
    if (status == 1000 && my_Broken(io))
        status = 1001;
    // Geometry the writer would refuse (points or values that are not
    // finite) cannot come from a sketch: a sketch read must write again.
    if (status == 1000 && curve) {
        // The trial copy uses the same file type as the input and is dropped at the end of the
        // block; only its status counts.
        std::ostringstream scratch;
        GkDatabaseIO check(io.GetFileType(), &scratch);
        if (my_WriteGeometry(check, curve, version) != 1000)
            status = 1001;
    }
    // Every failure after the flag ends up here, so a curve that was built and then refused is
    // deleted in one place.
    if (status != 1000) {
        delete curve;
        curve = nullptr;
    }
    return status;
}

// Takes every link off every element, so that they can be deleted in any
// order whatever links a damaged stream gave them.
void my_Unlink(const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves)
{
    // Only the lists are emptied and nothing is deleted. Both sides of each link have to go, or
    // deleting one element could still reach another that is already gone.
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        curves[i]->m_points.ReSet();
        curves[i]->m_dependentCurves.ReSet();
        curves[i]->m_referenceCurves.ReSet();
    }
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        points[i]->m_curves.ReSet();
}

// The links as the sketch keeps them: every point lists a curve as often as
// the curve lists the point, the references match the dependents, and no
// curve is built on itself through other curves.
int my_Consistent(const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves)
{
    // Each link counts up from the curve that lists the point or reference and down from the other
    // side, so every entry must end at zero. A closed curve that lists its first point twice gives
    // 2, and the point must list the curve twice to bring it back to 0.
    std::map<std::pair<const void*, const void*>, long> balance;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        const GkSketchCurve* c = curves[i];
        for (unsigned long k = 0; k < c->m_points.GetSize(); ++k)
            ++balance[std::make_pair((const void*)c->m_points[k], (const void*)c)];
        for (unsigned long k = 0; k < c->m_referenceCurves.GetSize(); ++k)
            ++balance[std::make_pair((const void*)c, (const void*)c->m_referenceCurves[k])];
        // The dependent curve comes first in the key, as in the loop over the references, so that
        // the two directions of one link meet in the same entry.
        for (unsigned long k = 0; k < c->m_dependentCurves.GetSize(); ++k)
            --balance[std::make_pair((const void*)c->m_dependentCurves[k], (const void*)c)];
    }
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        for (unsigned long k = 0; k < points[i]->m_curves.GetSize(); ++k)
            --balance[std::make_pair((const void*)points[i], (const void*)points[i]->m_curves[k])];
    for (const auto& entry : balance)
        if (entry.second != 0)
            return 0;
    // Depth-first over the references with three states per curve (user
    // index 2: 0 new, 1 on the path, 2 done); a curve met on the path closes a cycle.
    GkTA<unsigned long> saved(0, nullptr, 0);
    // User index 2 is only borrowed for the search. The old values are saved here and restored at
    // the end, which is why a cycle ends the loops through the flag and not through a return.
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        saved.Add(curves[i]->GetUserIndex2());
        curves[i]->SetUserIndex2(0);
    }
    int acyclic = 1;
    for (unsigned long i = 0; i < curves.GetSize() && acyclic; ++i) {
        if (curves[i]->GetUserIndex2())
            continue;
        // The path is kept in a list instead of by recursion, so a long chain of references cannot
        // use up the call stack. Both lists grow and shrink together: next holds the position of
        // the reference to visit next for each curve on the path.
        GkTA<GkSketchCurve*> path(0, nullptr, 0);
        GkTA<unsigned long> next(0, nullptr, 0);
        path.Add(curves[i]);
        next.Add(0);
        curves[i]->SetUserIndex2(1);
        while (path.GetSize() && acyclic) {
            GkSketchCurve* c = path[path.GetSize() - 1];
            // This refers into the array itself. It is advanced before the array grows below and
            // not used after that, since growing may move the elements.
            unsigned long& k = next[next.GetSize() - 1];
            if (k < c->m_referenceCurves.GetSize()) {
                GkSketchCurve* r = c->m_referenceCurves[k++];
                // If A refers to B and B to A, the search reaches A again while it is still on the
                // path. A curve shared by two others is already done when it is met the second
                // time, and that is allowed.
                if (r->GetUserIndex2() == 1)
                    acyclic = 0;
                else if (r->GetUserIndex2() == 0) {
                    r->SetUserIndex2(1);
                    path.Add(r);
                    next.Add(0);
                }
            } else {
                c->SetUserIndex2(2);
                path.RemoveLast();
                next.RemoveLast();
            }
        }
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        curves[i]->SetUserIndex2(saved[i]);
    return acyclic;
}

} // namespace

// ---- writing --------------------------------------------------------------------

long GkSketchPoint::WriteToDB(GkDatabaseIO& stream, unsigned long version)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        // The fields must keep the order in which GkSketchPoint::ReadFromDB takes them, as nothing
        // in the record names them. Each list is preceded by its count.
        GKSK_TRY(stream.ABWriteULONG(m_id));
        GKSK_TRY(stream.ABWriteVector3d(m_position));
        GKSK_TRY(stream.WriteLong((long)m_vectorList.GetSize()));
        for (unsigned long i = 0; i < m_vectorList.GetSize(); ++i)
            GKSK_TRY(stream.ABWriteVector3d(m_vectorList[i]));
        GKSK_TRY(stream.WriteLong((long)m_pointType));
        GKSK_TRY(stream.WriteLong((long)m_cornerType));
        GKSK_TRY(my_WriteIndices(stream, m_curves));
        GKSK_TRY(my_WriteGeometry(stream, m_cornerCurve, version));
        return 1000;
    });
}

// Points and other curves are written as indices, so this works only after the executive has
// numbered all elements. The order must match GkSketchCurve::ReadFromDB.
long GkSketchCurve::WriteToDB(GkDatabaseIO& stream, unsigned long version)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GKSK_TRY(stream.WriteLong((long)m_id));
        GKSK_TRY(stream.WriteLong((long)m_curveType));
        GKSK_TRY(stream.WriteLong((long)m_classType));
        GKSK_TRY(my_WriteIndices(stream, m_points));
        GKSK_TRY(my_WriteDoubles(stream, m_doubleData));
        GKSK_TRY(my_WriteLongs(stream, m_longData));
        GKSK_TRY(my_WriteIndices(stream, m_dependentCurves));
        GKSK_TRY(my_WriteIndices(stream, m_referenceCurves));
        GKSK_TRY(my_WriteDoubles(stream, m_reservedDoubles));
        GKSK_TRY(stream.WriteLong((long)m_reservedFlags.GetSize()));
        for (unsigned long i = 0; i < m_reservedFlags.GetSize(); ++i)
            GKSK_TRY(stream.WriteBoolean(m_reservedFlags[i]));
        GKSK_TRY(my_WriteGeometry(stream, m_curve, version));
        GKSK_TRY(stream.WriteDouble(m_interval.GetMin()));
        GKSK_TRY(stream.WriteDouble(m_interval.GetMax()));
        return 1000;
    });
}

// Numbers all elements, then writes the sketch's own values, both counts, all point records and
// all curve records. The indices in the records are places in the two lists gathered here, so the
// lists must not change until the last record is out.
long GkSketchExecutive::WriteToDB(GkDatabaseIO& stream, unsigned long version)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GetSketchCurves(curves, 0);
        GetSketchPoints(points, 0);
        // Both lists are numbered before the first record, because point records already name
        // curves that are written later. Earlier values of user index 1 are lost.
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            points[i]->SetUserIndex1(i);
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            curves[i]->SetUserIndex1(i);
        GKSK_TRY(stream.WriteBoolean(m_newChain));
        GKSK_TRY(stream.WriteBoolean(m_reservedFlag1));
        GKSK_TRY(stream.WriteBoolean(m_reservedFlag2));
        GKSK_TRY(stream.WriteDouble(m_reservedValue));
        GKSK_TRY(stream.WriteDouble(m_zOffset));
        GKSK_TRY(stream.ABWriteVector3d(m_box.GetMin()));
        GKSK_TRY(stream.ABWriteVector3d(m_box.GetMax()));
        // Both counts stand ahead of the records so that the reader can make all elements before
        // it fills the first.
        GKSK_TRY(stream.WriteLong((long)points.GetSize()));
        GKSK_TRY(stream.WriteLong((long)curves.GetSize()));
        for (unsigned long i = 0; i < points.GetSize(); ++i)
            GKSK_TRY(points[i]->WriteToDB(stream, version));
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            GKSK_TRY(curves[i]->WriteToDB(stream, version));
        return 1000;
    });
}

// ---- reading --------------------------------------------------------------------

long GkSketchPoint::ReadFromDB(const GkContext& context, unsigned long version, GkDatabaseIO& stream,
                               const GkTA<GkSketchPoint*>&, const GkTA<GkSketchCurve*>& curves)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        const int text = stream.GetFileType() == GK_FILE_TEXT;
        unsigned long id = 0;
        GKSK_TRY(my_Checked(stream, stream.ABReadULONG(id)));
        m_id = (uint32_t)id;
        GkVector3d position(0.0, 0.0, 0.0);
        GKSK_TRY(my_Checked(stream, stream.ABReadVector3d(position)));
        m_position = position;
        unsigned long count = 0;
        // A vector is three doubles, 24 bytes in binary; the text form gets a smaller lower bound
        // because short numbers take less room.
        GKSK_TRY(my_Count(stream, text ? 6 : 24, count));
        for (unsigned long i = 0; i < count; ++i) {
            GkVector3d v(0.0, 0.0, 0.0);
            GKSK_TRY(my_Checked(stream, stream.ABReadVector3d(v)));
            // Vectors are appended and the list is not cleared first, so the point is expected to
            // be newly made, as it is in the executive's reader.
            m_vectorList.Add(v);
        }
        unsigned long pointType = 0, cornerType = 0;
        GKSK_TRY(my_Checked(stream, stream.ReadLong(pointType)));
        GKSK_TRY(my_Checked(stream, stream.ReadLong(cornerType)));
        m_pointType = pointType;
        m_cornerType = cornerType;
        // The curves in this list exist but have not been read yet; only their addresses are taken
        // here.
        GKSK_TRY(my_Indices(stream, curves, m_curves));
        // The geometry reader overwrites the pointer, so a corner curve already held must be
        // deleted first.
        delete m_cornerCurve;
        m_cornerCurve = nullptr;
        GKSK_TRY(my_ReadGeometry(stream, context, version, m_cornerCurve));
        return 1000;
    });
}

long GkSketchCurve::ReadFromDB(const GkContext& context, unsigned long version, GkDatabaseIO& stream,
                               const GkTA<GkSketchPoint*>& points, const GkTA<GkSketchCurve*>& curves)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        unsigned long id = 0, type = 0, classType = 0;
        GKSK_TRY(my_Checked(stream, stream.ReadLong(id)));
        GKSK_TRY(my_Checked(stream, stream.ReadLong(type)));
        GKSK_TRY(my_Checked(stream, stream.ReadLong(classType)));
        // Values outside the enumerations cannot come from a sketch.
        if (type > GK_SCT_SPAN_ARC || classType > GK_SKC_SUPPORT)
            GKSK_TRY(1001);
        // The casts to the enumerations come only after the range test. The values are unsigned,
        // so testing the upper end is enough.
        m_id = (uint32_t)id;
        m_curveType = (GkSketchCurveType)type;
        m_classType = (GkSKCClassType)classType;
        GKSK_TRY(my_Indices(stream, points, m_points));
        GKSK_TRY(my_ReadDoubles(stream, m_doubleData));
        GKSK_TRY(my_ReadLongs(stream, m_longData));
        GKSK_TRY(my_Indices(stream, curves, m_dependentCurves));
        GKSK_TRY(my_Indices(stream, curves, m_referenceCurves));
        GKSK_TRY(my_ReadDoubles(stream, m_reservedDoubles));
        unsigned long count = 0;
        GKSK_TRY(my_Count(stream, 4, count));
        for (unsigned long i = 0; i < count; ++i) {
            int flag = 0;
            GKSK_TRY(my_Checked(stream, stream.ReadBoolean(flag)));
            // Appended like the vectors of a point, which again expects a newly made curve.
            m_reservedFlags.Add(flag);
        }
        delete m_curve;
        m_curve = nullptr;
        GKSK_TRY(my_ReadGeometry(stream, context, version, m_curve));
        // The test of these ends is written as a negated comparison because a comparison with NaN
        // is false; NaN is refused that way, and infinite ends by the finite tests.
        double low = 0.0, high = 0.0;
        GKSK_TRY(my_Checked(stream, stream.ReadDouble(low)));
        GKSK_TRY(my_Checked(stream, stream.ReadDouble(high)));
        // An interval no sketch writes: ends out of order or not numbers.
        if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high))
            GKSK_TRY(1001);
        m_interval.SetMinMax(low, high);
        return 1000;
    });
}

// Replaces the whole content of the sketch. The old curves and points go first, so after a failure
// the sketch has no elements at all and does not return to its former state.
long GkSketchExecutive::ReadFromDB(const GkContext& context, unsigned long version, GkDatabaseIO& stream)
{
    return gksk_Guarded(__LINE__, [&]() -> long {
        DeleteAllSketchCurves();
        DeleteAllSketchPoints();
        // These pointers may refer to elements just deleted and would otherwise be left dangling.
        m_constructionCurve = nullptr;
        m_constructionPoint = nullptr;
        m_lastPoint = m_previousPoint = nullptr;
        // The sketch's own values are read into locals and stored only when both counts have been
        // accepted, so a bad start of the stream does not change those members.
        int newChain = 0, flag1 = 0, flag2 = 0;
        double reserved = 0.0, zOffset = 0.0;
        GKSK_TRY(my_Checked(stream, stream.ReadBoolean(newChain)));
        GKSK_TRY(my_Checked(stream, stream.ReadBoolean(flag1)));
        GKSK_TRY(my_Checked(stream, stream.ReadBoolean(flag2)));
        GKSK_TRY(my_Checked(stream, stream.ReadDouble(reserved)));
        GKSK_TRY(my_Checked(stream, stream.ReadDouble(zOffset)));
        GkVector3d low(0.0, 0.0, 0.0), high(0.0, 0.0, 0.0);
        GKSK_TRY(my_Checked(stream, stream.ABReadVector3d(low)));
        GKSK_TRY(my_Checked(stream, stream.ABReadVector3d(high)));
        unsigned long pointCount = 0, curveCount = 0;
        // Read without my_Count because neither count can be judged alone: both kinds of record
        // have to fit into the same remaining bytes.
        GKSK_TRY(my_Checked(stream, stream.ReadLong(pointCount)));
        GKSK_TRY(my_Checked(stream, stream.ReadLong(curveCount)));
        // Every point record takes at least 48 bytes (28 in the text form)
        // and every curve record 60; more records than the stream holds are
        // refused before any is made.
        const long long left = my_BytesLeft(stream);
        // The 48 bytes are an id of 4, a position of 24, two counts of 4, two types of 4 and a
        // geometry flag of 4. A curve's 60 are three values of 4, seven counts of 4, a flag of 4
        // and two doubles.
        const unsigned long long pointBytes = stream.GetFileType() == GK_FILE_TEXT ? 28 : 48;
        // The limits on the counts are tested first, so the sum stays below about 1.1e10 and
        // cannot overflow 64 bits.
        if (pointCount >= kMaxCount || curveCount >= kMaxCount ||
            (left >= 0 && (unsigned long long)pointCount * pointBytes + (unsigned long long)curveCount * 60 >
                              (unsigned long long)left))
            GKSK_TRY(1001);
        m_newChain = newChain;
        m_reservedFlag1 = flag1;
        m_reservedFlag2 = flag2;
        m_reservedValue = reserved;
        m_zOffset = zOffset;
        m_box.SetMinMax(low, high);

        GkTA<GkSketchPoint*> points(0, nullptr, 0);
        GkTA<GkSketchCurve*> curves(0, nullptr, 0);
        // All elements are made empty before the first record is read, since a record can name any
        // other element, including later ones. The type and class given to the curves here are
        // replaced by their records.
        for (unsigned long i = 0; i < pointCount; ++i)
            points.Add(new (this) GkSketchPoint(this));
        for (unsigned long i = 0; i < curveCount; ++i)
            curves.Add(new (this) GkSketchCurve(GK_SCT_LINE, GK_SKC_NORMAL, this));
        long status = 1000;
        // A failure ends the loops through their condition and not through GKSK_TRY, because an
        // immediate return would skip the clean-up below.
        for (unsigned long i = 0; status == 1000 && i < points.GetSize(); ++i)
            status = points[i]->ReadFromDB(context, version, stream, points, curves);
        for (unsigned long i = 0; status == 1000 && i < curves.GetSize(); ++i)
            status = curves[i]->ReadFromDB(context, version, stream, points, curves);
        // Links can be compared only when both sides have been read, so this waits for the last
        // record.
        if (status == 1000 && !my_Consistent(points, curves))
            status = 1001;
        if (status != 1000) {
            // A damaged stream builds nothing.
            my_Unlink(points, curves);
            // The executive deletes the elements it was given above, which may happen only after
            // their links have been taken off. The macro that follows then always returns, as the
            // status is not 1000 here.
            DeleteAllSketchCurves();
            DeleteAllSketchPoints();
            GKSK_TRY(status);
        }
        return 1000;
    });
}
