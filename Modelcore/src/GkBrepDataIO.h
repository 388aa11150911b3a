#ifndef GKBREPDATAIO_H
#define GKBREPDATAIO_H

// Shared by the readers and writers of the native B-rep and part files: the
// checked field readers, the NURBS record bodies and the budget that keeps a
// count read from a file from allocating more than the file could fill.
//
// Files come from outside. Every reader here answers 1007 for a value that did
// not arrive whole (a short binary read, a text word where a number is due, a
// number out of its type's range) and for counts that the bytes left in the
// stream cannot hold; it never builds from zeros.

#include "GkAttribute.h"
#include "GkDatabaseIO.h"
#include "my_nurbs.h"

class GkAObject;
class GkContext;
class GkMapPtrToPtr;

namespace gkbrepdata {

// Reports the status from the image family's source and line, and gives it back.
long Report(long status, unsigned long line);

#define GKBD_FAIL(code) return gkbrepdata::Report((long)(code), (unsigned long)__LINE__)
#define GKBD_PASS(expr)                                                                                          \
    do {                                                                                                         \
        long gkbd_status_ = (expr);                                                                              \
        if (gkbd_status_ != 1000)                                                                                \
            return gkbrepdata::Report(gkbd_status_, (unsigned long)__LINE__);                                     \
    } while (0)

// The AB field writers for values that must be finite: a value that is not
// (a file's degenerate placement, for one) would make a file no reader takes,
// and is refused with 1007 before anything of it is written.
long WriteFinite(GkDatabaseIO& stream, double value);
long WriteFinite(GkDatabaseIO& stream, const GkVector3d& value);
long WriteFinite(GkDatabaseIO& stream, const GkVector2d& value);
long WriteFinite(GkDatabaseIO& stream, const GkExtent1d& value);
long WriteFinite(GkDatabaseIO& stream, const GkExtent2d& value);
long WriteFinite(GkDatabaseIO& stream, const GkAxis2Placement& value);

// Text: the words as they stand; binary: nothing.
long WriteText(GkDatabaseIO& stream, char const* text);

// The stream's bytes still to come; a stream that cannot tell answers a large
// value, and the counts stay bounded by their own limits then.
unsigned long long BytesLeft(GkDatabaseIO& stream);

// Whether count values, each at least bytesEach bytes in binary (text: two
// characters, a digit and its separator, for numbers; one for characters,
// bytesEach 1), can still be in the stream.
int CountFits(GkDatabaseIO& stream, unsigned long long count, unsigned long long bytesEach);

// Checked readers: 1000, 1006 without an input stream, 1007 for a damaged value.
long ReadULong(GkDatabaseIO& stream, unsigned long& value);
long ReadLong(GkDatabaseIO& stream, long& value);
long ReadFlag(GkDatabaseIO& stream, int& value);
long ReadDouble(GkDatabaseIO& stream, double& value);
long ReadShort(GkDatabaseIO& stream, short& value);
// Text: discards the rest of the line (at most 256 characters, through the
// line feed). Binary: nothing.
long SkipLine(GkDatabaseIO& stream);
// Text: skips the count lines whole.
long SkipLines(GkDatabaseIO& stream, unsigned long count);

// Text: the writer's own fields, each after one blank; binary: the primitive.
long WriteULong(GkDatabaseIO& stream, unsigned long value, int blank);
long WriteLong(GkDatabaseIO& stream, long value, int blank);
long WriteFlag(GkDatabaseIO& stream, int value, int blank);
long WriteDouble(GkDatabaseIO& stream, double value, int blank);
long EndLine(GkDatabaseIO& stream);

// The AB field readers with the stream's short read and the text stream's
// failure turned into 1007.
long ReadVector3d(GkDatabaseIO& stream, GkVector3d& value);
long ReadVector2d(GkDatabaseIO& stream, GkVector2d& value);
long ReadExtent1d(GkDatabaseIO& stream, GkExtent1d& value);
long ReadExtent2d(GkDatabaseIO& stream, GkExtent2d& value);
long ReadPlacement(GkDatabaseIO& stream, GkVector3d& origin, GkVector3d& xAxis, GkVector3d& yAxis);

// Text: one whole line (at most 256 characters) parsed with the pattern,
// which holds one %ld; binary: one long.
long ReadLabelled(GkDatabaseIO& stream, char const* pattern, long& value);
// A string as ABWriteString writes it, its length checked against the bytes
// left; text: null for length 0. The text comes from the context's pool.
long ReadString(GkContext const& context, GkDatabaseIO& stream, char*& text);

// An attribute index list in the form of GkAttributeData's lists. Every index
// gets an entry in the table: a placeholder (id 104) that the part file's
// attribute section replaces later. Placeholders are never deleted with the
// objects that carry them, so the table stays valid whatever a failing read
// deletes; indices must fit the attribute records the bytes left can hold.
long ReadAttributeList(GkContext const& context, GkTA<GkAttribute*>& table, GkTA<unsigned long>*& list,
                       GkDatabaseIO& stream);
// While one lives on a thread, the records read there carry their own fresh
// table that the stream does not hold (geometry embedded in another stream,
// written with a table of its own): no attribute records follow, so an index
// is bounded by its list instead of by the bytes left.
class DetachedAttributeTable {
public:
    DetachedAttributeTable();
    ~DetachedAttributeTable();
    DetachedAttributeTable(const DetachedAttributeTable&) = delete;
    DetachedAttributeTable& operator=(const DetachedAttributeTable&) = delete;
};
// From version 31: an object's own attribute index list, read and attached
// (all or none of its attributes; an index of an empty entry is 1006), or
// gathered into the file's table and written.
long ReadObjectAttributes(GkContext const& context, GkAObject* object, unsigned long version,
                          GkTA<GkAttribute*>& table, GkDatabaseIO& stream);
long WriteObjectAttributes(GkContext const& context, GkAObject const* object, unsigned long version,
                           GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, GkDatabaseIO& stream);
// Whether the attribute is a placeholder of ReadAttributeList.
int IsPlaceholder(GkAttribute const* attribute);

} // namespace gkbrepdata

// The NURBS record bodies of curve and surface records.
long my_U_outcur(qd_curve* record, GkDatabaseIO& stream);
long my_U_inpcur(GkContext const& context, qd_curve*& record, GkDatabaseIO& stream);
long my_U_outsur(qd_surface* record, GkDatabaseIO& stream);
long my_U_inpsur(GkContext const& context, qd_surface*& record, GkDatabaseIO& stream);

#endif
