// The records of the B-rep image in the native files, and the attribute
// records of the part file's attribute table.
//
// Version gates: the head (flags and user indices) from version 32, the
// attribute index lists from version 31. Readers take values from outside:
// a value that does not arrive whole, or an attribute list that is damaged,
// refuses the record with 1007. References are stored as read; the builder
// checks them against the image before it uses any.

#include "GkBrepData.h"

#include "GkBrepDataIO.h"
#include "GkContext.h"
#include "gkos_error.h"

#include <istream>
#include <ostream>


using namespace gkbrepdata;

namespace {

// The three numbers of a head, after the record's index in text.
long my_write_head(GkDatabaseIO& stream, unsigned long flags, unsigned long user1, unsigned long user2)
{
    // The last argument is 1 because in text the record's index already stands on the line. Only a
    // value that opens a line, such as the first number of a face's domain, is written with 0.
    GKBD_PASS(WriteULong(stream, flags, 1));
    GKBD_PASS(WriteULong(stream, user1, 1));
    return WriteULong(stream, user2, 1);
}

// Takes the numbers in the order my_write_head puts them. A failure part way leaves the earlier
// ones already stored in the caller's variables, so a refused record must not be used.
long my_read_head(GkDatabaseIO& stream, unsigned long& flags, unsigned long& user1, unsigned long& user2)
{
    GKBD_PASS(ReadULong(stream, flags));
    GKBD_PASS(ReadULong(stream, user1));
    return ReadULong(stream, user2);
}

// The text reader drops the index the section writer put before the record.
long my_read_index(GkDatabaseIO& stream)
{
    // Binary records carry no index, so reading one there would swallow the first field of the
    // record and shift all that follow.
    if (stream.GetFileType() != GK_FILE_TEXT)
        return 1000;
    unsigned long index = 0;
    // The value is dropped unchecked: a record's place comes from the order of reading, not from
    // this number.
    return ReadULong(stream, index);
}

// Folds any failure code of the list writer into 1007, so the record writers hand on one code for
// a list that could not be written.
long my_write_list(GkTA<unsigned long>* list, GkDatabaseIO& stream)
{
    // Lists report their own failures.
    return GkAttributeData::WriteIndexedAttributesToDB(list, stream) == 1000 ? 1000 : 1007;
}

// Replaces the list the record holds. The record owns it through the pointer passed by reference,
// and the table is handed on for the indices to be read against.
long my_read_list(GkContext const& context, GkTA<GkAttribute*>& table, GkTA<unsigned long>*& list,
                  GkDatabaseIO& stream)
{
    // A record may be read into more than once, so the old list goes first. The pointer is cleared
    // before the read because a read that fails early would otherwise leave it pointing at freed
    // memory.
    delete list;
    list = nullptr;
    GKBD_PASS(ReadAttributeList(context, table, list, stream));
    return 1000;
}

// A record's start and end: the head, and the record's own list after its fields.
long my_begin_write(GkTopologyData& record, unsigned long version, GkDatabaseIO& stream)
{
    // The two gates are independent: a version 30 record has neither head nor list, version 31 has
    // the list alone, and version 32 has both. The reader tests the same numbers, so a gate must
    // change on both sides together.
    if (version >= 32)
        GKBD_PASS(my_write_head(stream, record.m_ulFlags, record.m_ulUserIndex1, record.m_ulUserIndex2));
    return 1000;
}

// Each record reader calls this before its own fields. The index must go first, since in text it
// stands ahead of the head.
long my_begin_read(GkTopologyData& record, unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_read_index(stream));
    // Cleared before the gate, so a record from a version below 32 ends with zeros instead of what
    // the object held before.
    record.m_ulFlags = record.m_ulUserIndex1 = record.m_ulUserIndex2 = 0;
    if (version >= 32)
        GKBD_PASS(my_read_head(stream, record.m_ulFlags, record.m_ulUserIndex1, record.m_ulUserIndex2));
    return 1000;
}

// Called once the record's own fields are out. Types with further lists write those after this
// call, so the record's own list is always the first one.
long my_end_write(GkTopologyData& record, unsigned long version, GkDatabaseIO& stream)
{
    // The line is closed before the list, and my_end_read skips to the next line at the same
    // point. Moving either call would put the two out of step in text.
    GKBD_PASS(EndLine(stream));
    if (version >= 31)
        GKBD_PASS(my_write_list(record.m_pAttributeIndices, stream));
    return 1000;
}

// Mirrors my_end_write: drops what is left of the field line, then reads the record's own list
// when the version has one. Below version 31 the list pointer is left as it was.
long my_end_read(GkContext const& context, GkTopologyData& record, unsigned long version,
                 GkTA<GkAttribute*>& table, GkDatabaseIO& stream)
{
    GKBD_PASS(SkipLine(stream));
    if (version >= 31)
        GKBD_PASS(my_read_list(context, table, record.m_pAttributeIndices, stream));
    return 1000;
}

} // namespace

// ---- the head ------------------------------------------------------------------

long GkTopologyData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    // Writes the head and nothing else: no line end and no attribute list. Below version 32 this
    // writes nothing and still returns 1000.
    return my_begin_write(*this, version, stream);
}

long GkTopologyData::ReadFromDB(unsigned long version, GkDatabaseIO& stream)
{
    // Unlike my_begin_read, this does not take the index out of a text stream, so the stream must
    // already stand at the flags. The zeros are what remains for versions below 32.
    m_ulFlags = m_ulUserIndex1 = m_ulUserIndex2 = 0;
    if (version >= 32)
        GKBD_PASS(my_read_head(stream, m_ulFlags, m_ulUserIndex1, m_ulUserIndex2));
    return 1000;
}

// ---- regions ----------------------------------------------------------------------

long GkRegionData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    // The order of the calls here is the file format. A field added, dropped or moved needs the
    // same change in ReadFromDB, with a version gate to keep older files readable.
    GKBD_PASS(my_begin_write(*this, version, stream));
    GKBD_PASS(WriteULong(stream, m_ulShellCount, 1));
    GKBD_PASS(WriteULong(stream, m_ulFirstShell, 1));
    GKBD_PASS(WriteFlag(stream, m_bVoid, 1));
    return my_end_write(*this, version, stream);
}

long GkRegionData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                              GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    // Count and first shell are stored as they come. Whether the range they describe lies inside
    // the image is not tested here.
    GKBD_PASS(ReadULong(stream, m_ulShellCount));
    GKBD_PASS(ReadULong(stream, m_ulFirstShell));
    GKBD_PASS(ReadFlag(stream, m_bVoid));
    return my_end_read(context, *this, version, table, stream);
}

// ---- shells -------------------------------------------------------------------------

long GkShellData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_write(*this, version, stream));
    // The kind goes before the fields because it decides which ones follow: kind 0 has a flag and
    // a range of faceuses, kind 1 one edge, kind 2 one vertex.
    GKBD_PASS(WriteULong(stream, m_ulKind, 1));
    if (m_ulKind == 0) {
        // The flag stands second in text and last in binary.
        int const text = stream.GetFileType() == GK_FILE_TEXT;
        if (text)
            GKBD_PASS(WriteFlag(stream, m_bFaceuseShell, 1));
        GKBD_PASS(WriteULong(stream, m_ulFaceuseCount, 1));
        GKBD_PASS(WriteULong(stream, m_ulFirstFaceuse, 1));
        if (!text)
            GKBD_PASS(WriteFlag(stream, m_bFaceuseShell, 1));
    } else if (m_ulKind == 1) {
        GKBD_PASS(WriteULong(stream, m_ulWireEdge, 1));
    } else if (m_ulKind == 2) {
        GKBD_PASS(WriteULong(stream, m_ulVertex, 1));
    } else {
        // No producer makes other kinds; the record could not be read back.
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    }
    return my_end_write(*this, version, stream);
}

// Only the fields of the kind that was read are assigned. The fields of the other kinds keep their
// former values, so code using a shell must look at m_ulKind first.
long GkShellData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                             GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    GKBD_PASS(ReadULong(stream, m_ulKind));
    if (m_ulKind == 0) {
        // The flag's place depends on the file type, as in WriteToDB. Text gives flag, count,
        // first faceuse; binary gives count, first faceuse, flag.
        int const text = stream.GetFileType() == GK_FILE_TEXT;
        if (text)
            GKBD_PASS(ReadFlag(stream, m_bFaceuseShell));
        GKBD_PASS(ReadULong(stream, m_ulFaceuseCount));
        GKBD_PASS(ReadULong(stream, m_ulFirstFaceuse));
        if (!text)
            GKBD_PASS(ReadFlag(stream, m_bFaceuseShell));
    } else if (m_ulKind == 1) {
        GKBD_PASS(ReadULong(stream, m_ulWireEdge));
    } else if (m_ulKind == 2) {
        GKBD_PASS(ReadULong(stream, m_ulVertex));
    } else {
        // The number of fields depends on the kind, so with an unknown one there is no telling
        // where the record ends, and reading cannot go on past it.
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    }
    return my_end_read(context, *this, version, table, stream);
}

// ---- faceuses -------------------------------------------------------------------------

long GkFaceuseData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_write(*this, version, stream));
    // The faceuse names its face by index and adds only the orientation.
    GKBD_PASS(WriteULong(stream, m_ulFace, 1));
    GKBD_PASS(WriteFlag(stream, m_bOrientation, 1));
    return my_end_write(*this, version, stream);
}

long GkFaceuseData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                               GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    GKBD_PASS(ReadULong(stream, m_ulFace));
    GKBD_PASS(ReadFlag(stream, m_bOrientation));
    return my_end_read(context, *this, version, table, stream);
}

// ---- faces --------------------------------------------------------------------------------

long GkFaceData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_write(*this, version, stream));
    // The domain as u min, u max, v min, v max: in binary before the other
    // fields, in text on a second line.
    double const domain[4] = {m_UVDomain.GetMin().x, m_UVDomain.GetMax().x, m_UVDomain.GetMin().y,
                              m_UVDomain.GetMax().y};
    // Decides where the domain goes. The four numbers and their order are the same in both file
    // types, only their place among the fields differs.
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    if (!text)
        for (int i = 0; i < 4; ++i)
            GKBD_PASS(WriteDouble(stream, domain[i], 0));
    GKBD_PASS(WriteDouble(stream, m_dTolerance, 1));
    GKBD_PASS(WriteULong(stream, m_ulSurface, 1));
    GKBD_PASS(WriteULong(stream, m_ulFirstLoop, 1));
    GKBD_PASS(WriteULong(stream, m_ulLoopCount, 1));
    GKBD_PASS(WriteFlag(stream, m_bNaturallyTrimmed, 1));
    if (text) {
        // Closes the line of fields so that the domain gets a line of its own. Its first number
        // then opens a line and is written without the leading separator, which is what i > 0
        // expresses.
        GKBD_PASS(EndLine(stream));
        for (int i = 0; i < 4; ++i)
            GKBD_PASS(WriteDouble(stream, domain[i], i > 0));
    }
    return my_end_write(*this, version, stream);
}

long GkFaceData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    // Filled in the order of the file, then regrouped into corners. The numbers 0, 1, 2, 5 mean u
    // from 0 to 1 and v from 2 to 5, and become the minimum (0, 2) and the maximum (1, 5).
    double domain[4] = {0.0, 0.0, 0.0, 0.0};
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    if (!text)
        for (int i = 0; i < 4; ++i)
            GKBD_PASS(ReadDouble(stream, domain[i]));
    GKBD_PASS(ReadDouble(stream, m_dTolerance));
    GKBD_PASS(ReadULong(stream, m_ulSurface));
    GKBD_PASS(ReadULong(stream, m_ulFirstLoop));
    GKBD_PASS(ReadULong(stream, m_ulLoopCount));
    GKBD_PASS(ReadFlag(stream, m_bNaturallyTrimmed));
    if (text) {
        // Moves from the line of fields to the line of the domain. The end of the domain line is
        // left to my_end_read.
        GKBD_PASS(SkipLine(stream));
        for (int i = 0; i < 4; ++i)
            GKBD_PASS(ReadDouble(stream, domain[i]));
    }
    // A minimum above the maximum keeps the domain the record had (reported there).
    m_UVDomain.SetMinMax(GkVector2d(domain[0], domain[2]), GkVector2d(domain[1], domain[3]));
    return my_end_read(context, *this, version, table, stream);
}

// ---- loops ----------------------------------------------------------------------------------

long GkLoopData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_write(*this, version, stream));
    // Kind 0 is a loop with a range of edgeuses, kind 1 a loop that has a single vertex instead.
    // The kind stands first so the reader knows whether two numbers follow or one.
    GKBD_PASS(WriteULong(stream, m_ulKind, 1));
    if (m_ulKind == 0) {
        GKBD_PASS(WriteULong(stream, m_ulEdgeuseCount, 1));
        GKBD_PASS(WriteULong(stream, m_ulFirstEdgeuse, 1));
    } else if (m_ulKind == 1) {
        GKBD_PASS(WriteULong(stream, m_ulVertex, 1));
    } else {
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    }
    // The loop's own list comes first, then the upper, then the lower. Nothing in the stream names
    // the lists, so their order alone tells them apart.
    GKBD_PASS(my_end_write(*this, version, stream));
    if (version >= 31) {
        GKBD_PASS(my_write_list(m_pUpperAttributes, stream));
        GKBD_PASS(my_write_list(m_pLowerAttributes, stream));
    }
    return 1000;
}

long GkLoopData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    GKBD_PASS(ReadULong(stream, m_ulKind));
    if (m_ulKind == 0) {
        GKBD_PASS(ReadULong(stream, m_ulEdgeuseCount));
        GKBD_PASS(ReadULong(stream, m_ulFirstEdgeuse));
    } else if (m_ulKind == 1) {
        GKBD_PASS(ReadULong(stream, m_ulVertex));
    } else {
        // Refused before the lists are touched, so the lists the loop held are still in place
        // after this return.
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    }
    GKBD_PASS(my_end_read(context, *this, version, table, stream));
    if (version >= 31) {
        // Both lists sit behind the same gate as the record's own. For a version below 31 the two
        // pointers keep what they held.
        GKBD_PASS(my_read_list(context, table, m_pUpperAttributes, stream));
        GKBD_PASS(my_read_list(context, table, m_pLowerAttributes, stream));
    }
    return 1000;
}

// ---- edgeuses -------------------------------------------------------------------------------

long GkEUData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    // One record describes an edgeuse together with its mate: the edgeuse's head comes first, then
    // the mate's head, and the mate's attribute list closes the record.
    GKBD_PASS(my_begin_write(*this, version, stream));
    if (version >= 32)
        GKBD_PASS(my_write_head(stream, m_ulMateFlags, m_ulMateUserIndex1, m_ulMateUserIndex2));
    if (m_ulKind > 3)
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    GKBD_PASS(WriteULong(stream, m_ulKind, 1));
    // Kinds 1 and 3 name a vertex, the others an edge; kind 2 its shell.
    GKBD_PASS(WriteULong(stream, (m_ulKind == 1 || m_ulKind == 3) ? m_ulVertex : m_ulEdge, 1));
    // With the line above, the pair of numbers is edge and loop for kind 0, vertex and loop for
    // kinds 1 and 3, edge and shell for kind 2.
    GKBD_PASS(WriteULong(stream, m_ulKind == 2 ? m_ulShell : m_ulLoop, 1));
    GKBD_PASS(WriteFlag(stream, m_bOrientation, 1));
    GKBD_PASS(WriteULong(stream, m_ulUVCurve, 1));
    if (m_ulKind == 0) {
        // Written as signed numbers, unlike the other references of this record, so a negative
        // value comes back unchanged.
        GKBD_PASS(WriteLong(stream, m_lNext, 1));
        GKBD_PASS(WriteLong(stream, m_lMateNext, 1));
    }
    GKBD_PASS(my_end_write(*this, version, stream));
    if (version >= 31)
        GKBD_PASS(my_write_list(m_pMateAttributes, stream));
    return 1000;
}

long GkEUData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                          GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    // Cleared for versions below 32, where the mate has no head in the file, just as my_begin_read
    // does for the edgeuse itself.
    m_ulMateFlags = m_ulMateUserIndex1 = m_ulMateUserIndex2 = 0;
    if (version >= 32)
        GKBD_PASS(my_read_head(stream, m_ulMateFlags, m_ulMateUserIndex1, m_ulMateUserIndex2));
    GKBD_PASS(ReadULong(stream, m_ulKind));
    // Tested before the next two numbers are taken, because what they refer to depends on the
    // kind.
    if (m_ulKind > 3)
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    // Both numbers are read in the same way for each kind and sorted into fields afterwards. The
    // pair 7, 4 becomes edge 7 in shell 4 for kind 2, but vertex 7 in loop 4 for kind 3. The
    // fields not chosen keep their former values.
    unsigned long element = 0, owner = 0;
    GKBD_PASS(ReadULong(stream, element));
    GKBD_PASS(ReadULong(stream, owner));
    if (m_ulKind == 1 || m_ulKind == 3)
        m_ulVertex = element;
    else
        m_ulEdge = element;
    if (m_ulKind == 2)
        m_ulShell = owner;
    else
        m_ulLoop = owner;
    GKBD_PASS(ReadFlag(stream, m_bOrientation));
    GKBD_PASS(ReadULong(stream, m_ulUVCurve));
    // Only loop edgeuses carry radial references; the others hold none.
    m_lNext = m_lMateNext = 0;
    if (m_ulKind == 0) {
        GKBD_PASS(ReadLong(stream, m_lNext));
        GKBD_PASS(ReadLong(stream, m_lMateNext));
    }
    // The edgeuse's own list has to be read before the mate's, in the order WriteToDB put them.
    GKBD_PASS(my_end_read(context, *this, version, table, stream));
    if (version >= 31)
        GKBD_PASS(my_read_list(context, table, m_pMateAttributes, stream));
    return 1000;
}

// ---- edges ------------------------------------------------------------------------------------

long GkEdgeData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_write(*this, version, stream));
    GKBD_PASS(WriteDouble(stream, m_dTolerance, 1));
    GKBD_PASS(WriteULong(stream, m_ul3DCurve, 1));
    GKBD_PASS(WriteULong(stream, m_ulStartVertex, 1));
    GKBD_PASS(WriteULong(stream, m_ulEndVertex, 1));
    // A signed number, written with WriteLong and read with ReadLong; the two vertices and the
    // curve before it are unsigned.
    GKBD_PASS(WriteLong(stream, m_lPrimaryEdgeuse, 1));
    GKBD_PASS(WriteDouble(stream, m_Interval.GetMin(), 1));
    GKBD_PASS(WriteDouble(stream, m_Interval.GetMax(), 1));
    return my_end_write(*this, version, stream);
}

long GkEdgeData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    GKBD_PASS(ReadDouble(stream, m_dTolerance));
    GKBD_PASS(ReadULong(stream, m_ul3DCurve));
    GKBD_PASS(ReadULong(stream, m_ulStartVertex));
    GKBD_PASS(ReadULong(stream, m_ulEndVertex));
    GKBD_PASS(ReadLong(stream, m_lPrimaryEdgeuse));
    // Both ends are read into locals first, so a value that does not arrive leaves the edge's
    // interval as it was rather than half replaced.
    double low = 0.0, high = 0.0;
    GKBD_PASS(ReadDouble(stream, low));
    GKBD_PASS(ReadDouble(stream, high));
    m_Interval.SetMinMax(low, high);
    return my_end_read(context, *this, version, table, stream);
}

// ---- vertices ---------------------------------------------------------------------------------

long GkVertexData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_write(*this, version, stream));
    GKBD_PASS(WriteDouble(stream, m_dTolerance, 1));
    GKBD_PASS(WriteDouble(stream, m_Point.x, 1));
    GKBD_PASS(WriteDouble(stream, m_Point.y, 1));
    GKBD_PASS(WriteDouble(stream, m_Point.z, 1));
    return my_end_write(*this, version, stream);
}

long GkVertexData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                              GkDatabaseIO& stream)
{
    GKBD_PASS(my_begin_read(*this, version, stream));
    GKBD_PASS(ReadDouble(stream, m_dTolerance));
    // The point is replaced only when all three coordinates have arrived. The tolerance before
    // them is already stored by then, so a refused vertex may still be partly changed.
    double v[3];
    for (int i = 0; i < 3; ++i)
        GKBD_PASS(ReadDouble(stream, v[i]));
    m_Point = GkVector3d(v[0], v[1], v[2]);
    return my_end_read(context, *this, version, table, stream);
}

// ---- attribute records ------------------------------------------------------------------------

long GkBrepData::WriteAttributeToDB(GkAttribute const* attribute, GkDatabaseIO& stream)
{
    // Code 1006 is used in the attribute methods for a missing object or pointer, 1007 for data
    // from the stream that cannot be accepted.
    if (!attribute)
        return gkbrepdata::Report(1006, (unsigned long)__LINE__);
    unsigned long const nl = attribute->GetNumLongElements();
    unsigned long const nd = attribute->GetNumDoubleElements();
    unsigned long const nc = attribute->GetNumCharacterElements();
    long const* longs = attribute->GetLongElementsAddress();
    double const* doubles = attribute->GetDoubleElementsAddress();
    char const* characters = attribute->GetCharacterElementsAddress();
    // An empty group may have a null address, but a count above zero needs one. The test stands
    // ahead of the first write, so an attribute refused here leaves nothing in the stream.
    if ((nl && !longs) || (nd && !doubles) || (nc && !characters))
        return gkbrepdata::Report(1006, (unsigned long)__LINE__);
    // The header carries all three counts before any element, since the reader has no other way to
    // know how many follow or where one group ends. The ID opens the line, hence the 0.
    GKBD_PASS(WriteULong(stream, attribute->GetAttributeID(), 0));
    GKBD_PASS(WriteLong(stream, (long)attribute->GetBehavior(), 1));
    GKBD_PASS(WriteULong(stream, nl, 1));
    GKBD_PASS(WriteULong(stream, nd, 1));
    GKBD_PASS(WriteULong(stream, nc, 1));
    GKBD_PASS(EndLine(stream));
    // Binary elements follow each other with nothing between the groups. The longs go one by one,
    // the doubles and characters as whole blocks.
    if (stream.GetFileType() != GK_FILE_TEXT) {
        for (unsigned long i = 0; i < nl; ++i)
            GKBD_PASS(stream.WriteLong(longs[i]));
        if (nd)
            GKBD_PASS(stream.WriteDoubles(doubles, nd));
        if (nc)
            GKBD_PASS(stream.WriteCharacters(characters, nc));
        return 1000;
    }
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        return gkbrepdata::Report(1006, (unsigned long)__LINE__);
    // An empty group gets no line at all, and the reader makes the same test before it skips one.
    // An attribute with two doubles and nothing else takes the header line and one more. Longs 3
    // and 7 give "3 7 " with a trailing blank, which the reader's SkipLine drops.
    if (nl) {
        for (unsigned long i = 0; i < nl; ++i)
            *out << longs[i] << ' ';
        *out << '\n';
    }
    if (nd) {
        for (unsigned long i = 0; i < nd; ++i)
            *out << doubles[i] << ' ';
        *out << '\n';
    }
    if (nc) {
        // Written by count, not as a string, so zero bytes inside the data are kept and no
        // terminator is needed. The line feed after them is not part of the count.
        out->write(characters, (std::streamsize)nc);
        *out << '\n';
    }
    return 1000;
}

long GkBrepData::ReadAttributeFromDB(GkContext const& context, GkAttribute*& attribute, GkDatabaseIO& stream)
{
    // Cleared first, so each early return below leaves the caller with a null pointer and not a
    // stale one.
    attribute = nullptr;
    unsigned long id = 0, nl = 0, nd = 0, nc = 0;
    long behaviour = 0;
    GKBD_PASS(ReadULong(stream, id));
    GKBD_PASS(ReadLong(stream, behaviour));
    GKBD_PASS(ReadULong(stream, nl));
    GKBD_PASS(ReadULong(stream, nd));
    GKBD_PASS(ReadULong(stream, nc));
    // In text this also sets the start of the characters when there are no numbers: without it,
    // "abc" with a count of 3 would be read as a line feed and "ab". The sum of the counts below
    // is widened before adding, so it cannot wrap to a small number where unsigned long has 32
    // bits.
    GKBD_PASS(SkipLine(stream));
    // Element counts come from the file: they must fit the bytes still to come.
    if (!CountFits(stream, (unsigned long long)nl + nd + nc, 1) || !CountFits(stream, nl, 4) ||
        !CountFits(stream, nd, 8))
        return gkbrepdata::Report(1007, (unsigned long)__LINE__);
    GkTA<long> longs(context);
    GkTA<double> doubles(context);
    GkTA<char> characters(context);
    // Elements are added as they arrive, so the array grows with the data and the first missing
    // value ends the read.
    for (unsigned long i = 0; i < nl; ++i) {
        long value = 0;
        GKBD_PASS(ReadLong(stream, value));
        longs.Add(value);
    }
    // Done only when the group had elements, because the writer gives an empty group no line. An
    // unconditional skip would throw away the line of the next group.
    if (nl)
        GKBD_PASS(SkipLine(stream));
    for (unsigned long i = 0; i < nd; ++i) {
        double value = 0.0;
        GKBD_PASS(ReadDouble(stream, value));
        doubles.Add(value);
    }
    if (nd)
        GKBD_PASS(SkipLine(stream));
    if (nc) {
        // The characters are read straight into the array, so it must have its full size
        // beforehand. The size is asked for again because an array that did not grow must not be
        // written to.
        characters.SetSize(nc);
        if (characters.GetSize() != nc)
            return gkbrepdata::Report(1007, (unsigned long)__LINE__);
        if (stream.GetFileType() != GK_FILE_TEXT) {
            GKBD_PASS(stream.ReadCharacters(characters.GetDataArray(), nc));
            // The call can return 1000 and still have delivered fewer bytes than asked, so the
            // short read is asked for separately.
            if (stream.HadShortRead())
                return gkbrepdata::Report(1007, (unsigned long)__LINE__);
        } else {
            std::istream* in = stream.GetInStreamPtr();
            // The characters stand exactly as they are, blanks and line feeds included.
            in->read(characters.GetDataArray(), (std::streamsize)nc);
            // If the count says 10 and 6 bytes are left, gcount gives 6 and the record is refused
            // instead of keeping a tail that was never read.
            if ((unsigned long)in->gcount() != nc)
                return gkbrepdata::Report(1007, (unsigned long)__LINE__);
            // Drops the line feed the writer put after the characters, so the next record starts
            // on its own line.
            GKBD_PASS(SkipLine(stream));
        }
    }
    GkAttributeBehaviorType const kind = (GkAttributeBehaviorType)behaviour;
    // The kernel's own kinds need their elements; a short record keeps what it
    // has as a generic attribute instead of being filled with zeros.
    if ((id == 100 && nd < 3) || (id == 106 && nl < 8)) {
        // The context's factories still come first.
        GkTA<void*>* factories = context.GetAttributeCallbacks();
        // The first factory that returns an attribute wins and ends the loop. Null entries are
        // passed over, and without a factory list the loop does not run.
        for (unsigned long i = 0; !attribute && factories && i < factories->GetSize(); ++i)
            if (GkAttributeFactory factory = reinterpret_cast<GkAttributeFactory>(factories->GetAt(i)))
                attribute = factory(context, id, kind, longs, doubles, characters);
        // Reached when no factory took the record. An ID of 100 with two doubles ends here with
        // both kept, while with three it goes to CreateAttribute below.
        if (!attribute)
            attribute = new (context) GkGenericAttribute(id, kind, longs, doubles, characters);
    } else
        attribute = GkAttribute::CreateAttribute(context, id, kind, longs, doubles, characters);
    // Serves both branches: the data was read whole, but no attribute came of it, so the code is
    // 1006 and not 1007.
    if (!attribute)
        return gkbrepdata::Report(1006, (unsigned long)__LINE__);
    return 1000;
}
