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

#define MY_SOURCE "GkBrepData"

using namespace gkbrepdata;

namespace {

long my_report(long status, unsigned long line)
{
    gkos_ErrorMessage(status, MY_SOURCE, line, (char const*)0);
    return status;
}

#define MY_PASS(expr)                                                                                            \
    do {                                                                                                         \
        long my_status_ = (expr);                                                                                \
        if (my_status_ != 1000)                                                                                  \
            return my_report(my_status_, (unsigned long)__LINE__);                                               \
    } while (0)

// The three numbers of a head, after the record's index in text.
long my_write_head(GkDatabaseIO& stream, unsigned long flags, unsigned long user1, unsigned long user2)
{
    MY_PASS(WriteULong(stream, flags, 1));
    MY_PASS(WriteULong(stream, user1, 1));
    return WriteULong(stream, user2, 1);
}

long my_read_head(GkDatabaseIO& stream, unsigned long& flags, unsigned long& user1, unsigned long& user2)
{
    MY_PASS(ReadULong(stream, flags));
    MY_PASS(ReadULong(stream, user1));
    return ReadULong(stream, user2);
}

// The text reader drops the index the section writer put before the record.
long my_read_index(GkDatabaseIO& stream)
{
    if (stream.GetFileType() != GK_FILE_TEXT)
        return 1000;
    unsigned long index = 0;
    return ReadULong(stream, index);
}

long my_write_list(GkTA<unsigned long>* list, GkDatabaseIO& stream)
{
    // Lists report their own failures.
    return GkAttributeData::WriteIndexedAttributesToDB(list, stream) == 1000 ? 1000 : 1007;
}

long my_read_list(GkContext const& context, GkTA<GkAttribute*>& table, GkTA<unsigned long>*& list,
                  GkDatabaseIO& stream)
{
    delete list;
    list = nullptr;
    MY_PASS(ReadAttributeList(context, table, list, stream));
    return 1000;
}

// A record's start and end: the head, and the record's own list after its fields.
long my_begin_write(GkTopologyData& record, unsigned long version, GkDatabaseIO& stream)
{
    if (version >= 32)
        MY_PASS(my_write_head(stream, record.m_ulFlags, record.m_ulUserIndex1, record.m_ulUserIndex2));
    return 1000;
}

long my_begin_read(GkTopologyData& record, unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_read_index(stream));
    record.m_ulFlags = record.m_ulUserIndex1 = record.m_ulUserIndex2 = 0;
    if (version >= 32)
        MY_PASS(my_read_head(stream, record.m_ulFlags, record.m_ulUserIndex1, record.m_ulUserIndex2));
    return 1000;
}

long my_end_write(GkTopologyData& record, unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(EndLine(stream));
    if (version >= 31)
        MY_PASS(my_write_list(record.m_pAttributeIndices, stream));
    return 1000;
}

long my_end_read(GkContext const& context, GkTopologyData& record, unsigned long version,
                 GkTA<GkAttribute*>& table, GkDatabaseIO& stream)
{
    MY_PASS(SkipLine(stream));
    if (version >= 31)
        MY_PASS(my_read_list(context, table, record.m_pAttributeIndices, stream));
    return 1000;
}

} // namespace

// ---- the head ------------------------------------------------------------------

long GkTopologyData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    return my_begin_write(*this, version, stream);
}

long GkTopologyData::ReadFromDB(unsigned long version, GkDatabaseIO& stream)
{
    m_ulFlags = m_ulUserIndex1 = m_ulUserIndex2 = 0;
    if (version >= 32)
        MY_PASS(my_read_head(stream, m_ulFlags, m_ulUserIndex1, m_ulUserIndex2));
    return 1000;
}

// ---- regions ----------------------------------------------------------------------

long GkRegionData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    MY_PASS(WriteULong(stream, m_ulShellCount, 1));
    MY_PASS(WriteULong(stream, m_ulFirstShell, 1));
    MY_PASS(WriteFlag(stream, m_bVoid, 1));
    return my_end_write(*this, version, stream);
}

long GkRegionData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                              GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    MY_PASS(ReadULong(stream, m_ulShellCount));
    MY_PASS(ReadULong(stream, m_ulFirstShell));
    MY_PASS(ReadFlag(stream, m_bVoid));
    return my_end_read(context, *this, version, table, stream);
}

// ---- shells -------------------------------------------------------------------------

long GkShellData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    MY_PASS(WriteULong(stream, m_ulKind, 1));
    if (m_ulKind == 0) {
        // The flag stands second in text and last in binary.
        int const text = stream.GetFileType() == GK_FILE_TEXT;
        if (text)
            MY_PASS(WriteFlag(stream, m_bFaceuseShell, 1));
        MY_PASS(WriteULong(stream, m_ulFaceuseCount, 1));
        MY_PASS(WriteULong(stream, m_ulFirstFaceuse, 1));
        if (!text)
            MY_PASS(WriteFlag(stream, m_bFaceuseShell, 1));
    } else if (m_ulKind == 1) {
        MY_PASS(WriteULong(stream, m_ulWireEdge, 1));
    } else if (m_ulKind == 2) {
        MY_PASS(WriteULong(stream, m_ulVertex, 1));
    } else {
        // No producer makes other kinds; the record could not be read back.
        return my_report(1007, (unsigned long)__LINE__);
    }
    return my_end_write(*this, version, stream);
}

long GkShellData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                             GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    MY_PASS(ReadULong(stream, m_ulKind));
    if (m_ulKind == 0) {
        int const text = stream.GetFileType() == GK_FILE_TEXT;
        if (text)
            MY_PASS(ReadFlag(stream, m_bFaceuseShell));
        MY_PASS(ReadULong(stream, m_ulFaceuseCount));
        MY_PASS(ReadULong(stream, m_ulFirstFaceuse));
        if (!text)
            MY_PASS(ReadFlag(stream, m_bFaceuseShell));
    } else if (m_ulKind == 1) {
        MY_PASS(ReadULong(stream, m_ulWireEdge));
    } else if (m_ulKind == 2) {
        MY_PASS(ReadULong(stream, m_ulVertex));
    } else {
        return my_report(1007, (unsigned long)__LINE__);
    }
    return my_end_read(context, *this, version, table, stream);
}

// ---- faceuses -------------------------------------------------------------------------

long GkFaceuseData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    MY_PASS(WriteULong(stream, m_ulFace, 1));
    MY_PASS(WriteFlag(stream, m_bOrientation, 1));
    return my_end_write(*this, version, stream);
}

long GkFaceuseData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                               GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    MY_PASS(ReadULong(stream, m_ulFace));
    MY_PASS(ReadFlag(stream, m_bOrientation));
    return my_end_read(context, *this, version, table, stream);
}

// ---- faces --------------------------------------------------------------------------------

long GkFaceData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    // The domain as u min, u max, v min, v max: in binary before the other
    // fields, in text on a second line.
    double const domain[4] = {m_UVDomain.GetMin().x, m_UVDomain.GetMax().x, m_UVDomain.GetMin().y,
                              m_UVDomain.GetMax().y};
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    if (!text)
        for (int i = 0; i < 4; ++i)
            MY_PASS(WriteDouble(stream, domain[i], 0));
    MY_PASS(WriteDouble(stream, m_dTolerance, 1));
    MY_PASS(WriteULong(stream, m_ulSurface, 1));
    MY_PASS(WriteULong(stream, m_ulFirstLoop, 1));
    MY_PASS(WriteULong(stream, m_ulLoopCount, 1));
    MY_PASS(WriteFlag(stream, m_bNaturallyTrimmed, 1));
    if (text) {
        MY_PASS(EndLine(stream));
        for (int i = 0; i < 4; ++i)
            MY_PASS(WriteDouble(stream, domain[i], i > 0));
    }
    return my_end_write(*this, version, stream);
}

long GkFaceData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    double domain[4] = {0.0, 0.0, 0.0, 0.0};
    int const text = stream.GetFileType() == GK_FILE_TEXT;
    if (!text)
        for (int i = 0; i < 4; ++i)
            MY_PASS(ReadDouble(stream, domain[i]));
    MY_PASS(ReadDouble(stream, m_dTolerance));
    MY_PASS(ReadULong(stream, m_ulSurface));
    MY_PASS(ReadULong(stream, m_ulFirstLoop));
    MY_PASS(ReadULong(stream, m_ulLoopCount));
    MY_PASS(ReadFlag(stream, m_bNaturallyTrimmed));
    if (text) {
        MY_PASS(SkipLine(stream));
        for (int i = 0; i < 4; ++i)
            MY_PASS(ReadDouble(stream, domain[i]));
    }
    // A minimum above the maximum keeps the domain the record had (reported there).
    m_UVDomain.SetMinMax(GkVector2d(domain[0], domain[2]), GkVector2d(domain[1], domain[3]));
    return my_end_read(context, *this, version, table, stream);
}

// ---- loops ----------------------------------------------------------------------------------

long GkLoopData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    MY_PASS(WriteULong(stream, m_ulKind, 1));
    if (m_ulKind == 0) {
        MY_PASS(WriteULong(stream, m_ulEdgeuseCount, 1));
        MY_PASS(WriteULong(stream, m_ulFirstEdgeuse, 1));
    } else if (m_ulKind == 1) {
        MY_PASS(WriteULong(stream, m_ulVertex, 1));
    } else {
        return my_report(1007, (unsigned long)__LINE__);
    }
    MY_PASS(my_end_write(*this, version, stream));
    if (version >= 31) {
        MY_PASS(my_write_list(m_pUpperAttributes, stream));
        MY_PASS(my_write_list(m_pLowerAttributes, stream));
    }
    return 1000;
}

long GkLoopData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    MY_PASS(ReadULong(stream, m_ulKind));
    if (m_ulKind == 0) {
        MY_PASS(ReadULong(stream, m_ulEdgeuseCount));
        MY_PASS(ReadULong(stream, m_ulFirstEdgeuse));
    } else if (m_ulKind == 1) {
        MY_PASS(ReadULong(stream, m_ulVertex));
    } else {
        return my_report(1007, (unsigned long)__LINE__);
    }
    MY_PASS(my_end_read(context, *this, version, table, stream));
    if (version >= 31) {
        MY_PASS(my_read_list(context, table, m_pUpperAttributes, stream));
        MY_PASS(my_read_list(context, table, m_pLowerAttributes, stream));
    }
    return 1000;
}

// ---- edgeuses -------------------------------------------------------------------------------

long GkEUData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    if (version >= 32)
        MY_PASS(my_write_head(stream, m_ulMateFlags, m_ulMateUserIndex1, m_ulMateUserIndex2));
    if (m_ulKind > 3)
        return my_report(1007, (unsigned long)__LINE__);
    MY_PASS(WriteULong(stream, m_ulKind, 1));
    // Kinds 1 and 3 name a vertex, the others an edge; kind 2 its shell.
    MY_PASS(WriteULong(stream, (m_ulKind == 1 || m_ulKind == 3) ? m_ulVertex : m_ulEdge, 1));
    MY_PASS(WriteULong(stream, m_ulKind == 2 ? m_ulShell : m_ulLoop, 1));
    MY_PASS(WriteFlag(stream, m_bOrientation, 1));
    MY_PASS(WriteULong(stream, m_ulUVCurve, 1));
    if (m_ulKind == 0) {
        MY_PASS(WriteLong(stream, m_lNext, 1));
        MY_PASS(WriteLong(stream, m_lMateNext, 1));
    }
    MY_PASS(my_end_write(*this, version, stream));
    if (version >= 31)
        MY_PASS(my_write_list(m_pMateAttributes, stream));
    return 1000;
}

long GkEUData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                          GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    m_ulMateFlags = m_ulMateUserIndex1 = m_ulMateUserIndex2 = 0;
    if (version >= 32)
        MY_PASS(my_read_head(stream, m_ulMateFlags, m_ulMateUserIndex1, m_ulMateUserIndex2));
    MY_PASS(ReadULong(stream, m_ulKind));
    if (m_ulKind > 3)
        return my_report(1007, (unsigned long)__LINE__);
    unsigned long element = 0, owner = 0;
    MY_PASS(ReadULong(stream, element));
    MY_PASS(ReadULong(stream, owner));
    if (m_ulKind == 1 || m_ulKind == 3)
        m_ulVertex = element;
    else
        m_ulEdge = element;
    if (m_ulKind == 2)
        m_ulShell = owner;
    else
        m_ulLoop = owner;
    MY_PASS(ReadFlag(stream, m_bOrientation));
    MY_PASS(ReadULong(stream, m_ulUVCurve));
    // Only loop edgeuses carry radial references; the others hold none.
    m_lNext = m_lMateNext = 0;
    if (m_ulKind == 0) {
        MY_PASS(ReadLong(stream, m_lNext));
        MY_PASS(ReadLong(stream, m_lMateNext));
    }
    MY_PASS(my_end_read(context, *this, version, table, stream));
    if (version >= 31)
        MY_PASS(my_read_list(context, table, m_pMateAttributes, stream));
    return 1000;
}

// ---- edges ------------------------------------------------------------------------------------

long GkEdgeData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    MY_PASS(WriteDouble(stream, m_dTolerance, 1));
    MY_PASS(WriteULong(stream, m_ul3DCurve, 1));
    MY_PASS(WriteULong(stream, m_ulStartVertex, 1));
    MY_PASS(WriteULong(stream, m_ulEndVertex, 1));
    MY_PASS(WriteLong(stream, m_lPrimaryEdgeuse, 1));
    MY_PASS(WriteDouble(stream, m_Interval.GetMin(), 1));
    MY_PASS(WriteDouble(stream, m_Interval.GetMax(), 1));
    return my_end_write(*this, version, stream);
}

long GkEdgeData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                            GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    MY_PASS(ReadDouble(stream, m_dTolerance));
    MY_PASS(ReadULong(stream, m_ul3DCurve));
    MY_PASS(ReadULong(stream, m_ulStartVertex));
    MY_PASS(ReadULong(stream, m_ulEndVertex));
    MY_PASS(ReadLong(stream, m_lPrimaryEdgeuse));
    double low = 0.0, high = 0.0;
    MY_PASS(ReadDouble(stream, low));
    MY_PASS(ReadDouble(stream, high));
    m_Interval.SetMinMax(low, high);
    return my_end_read(context, *this, version, table, stream);
}

// ---- vertices ---------------------------------------------------------------------------------

long GkVertexData::WriteToDB(unsigned long version, GkDatabaseIO& stream)
{
    MY_PASS(my_begin_write(*this, version, stream));
    MY_PASS(WriteDouble(stream, m_dTolerance, 1));
    MY_PASS(WriteDouble(stream, m_Point.x, 1));
    MY_PASS(WriteDouble(stream, m_Point.y, 1));
    MY_PASS(WriteDouble(stream, m_Point.z, 1));
    return my_end_write(*this, version, stream);
}

long GkVertexData::ReadFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                              GkDatabaseIO& stream)
{
    MY_PASS(my_begin_read(*this, version, stream));
    MY_PASS(ReadDouble(stream, m_dTolerance));
    double v[3];
    for (int i = 0; i < 3; ++i)
        MY_PASS(ReadDouble(stream, v[i]));
    m_Point = GkVector3d(v[0], v[1], v[2]);
    return my_end_read(context, *this, version, table, stream);
}

// ---- attribute records ------------------------------------------------------------------------

long GkBrepData::WriteAttributeToDB(GkAttribute const* attribute, GkDatabaseIO& stream)
{
    if (!attribute)
        return my_report(1006, (unsigned long)__LINE__);
    unsigned long const nl = attribute->GetNumLongElements();
    unsigned long const nd = attribute->GetNumDoubleElements();
    unsigned long const nc = attribute->GetNumCharacterElements();
    long const* longs = attribute->GetLongElementsAddress();
    double const* doubles = attribute->GetDoubleElementsAddress();
    char const* characters = attribute->GetCharacterElementsAddress();
    if ((nl && !longs) || (nd && !doubles) || (nc && !characters))
        return my_report(1006, (unsigned long)__LINE__);
    MY_PASS(WriteULong(stream, attribute->GetAttributeID(), 0));
    MY_PASS(WriteLong(stream, (long)attribute->GetBehavior(), 1));
    MY_PASS(WriteULong(stream, nl, 1));
    MY_PASS(WriteULong(stream, nd, 1));
    MY_PASS(WriteULong(stream, nc, 1));
    MY_PASS(EndLine(stream));
    if (stream.GetFileType() != GK_FILE_TEXT) {
        for (unsigned long i = 0; i < nl; ++i)
            MY_PASS(stream.WriteLong(longs[i]));
        if (nd)
            MY_PASS(stream.WriteDoubles(doubles, nd));
        if (nc)
            MY_PASS(stream.WriteCharacters(characters, nc));
        return 1000;
    }
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        return my_report(1006, (unsigned long)__LINE__);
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
        out->write(characters, (std::streamsize)nc);
        *out << '\n';
    }
    return 1000;
}

long GkBrepData::ReadAttributeFromDB(GkContext const& context, GkAttribute*& attribute, GkDatabaseIO& stream)
{
    attribute = nullptr;
    unsigned long id = 0, nl = 0, nd = 0, nc = 0;
    long behaviour = 0;
    MY_PASS(ReadULong(stream, id));
    MY_PASS(ReadLong(stream, behaviour));
    MY_PASS(ReadULong(stream, nl));
    MY_PASS(ReadULong(stream, nd));
    MY_PASS(ReadULong(stream, nc));
    MY_PASS(SkipLine(stream));
    // Element counts come from the file: they must fit the bytes still to come.
    if (!CountFits(stream, (unsigned long long)nl + nd + nc, 1) || !CountFits(stream, nl, 4) ||
        !CountFits(stream, nd, 8))
        return my_report(1007, (unsigned long)__LINE__);
    GkTA<long> longs(context);
    GkTA<double> doubles(context);
    GkTA<char> characters(context);
    for (unsigned long i = 0; i < nl; ++i) {
        long value = 0;
        MY_PASS(ReadLong(stream, value));
        longs.Add(value);
    }
    if (nl)
        MY_PASS(SkipLine(stream));
    for (unsigned long i = 0; i < nd; ++i) {
        double value = 0.0;
        MY_PASS(ReadDouble(stream, value));
        doubles.Add(value);
    }
    if (nd)
        MY_PASS(SkipLine(stream));
    if (nc) {
        characters.SetSize(nc);
        if (characters.GetSize() != nc)
            return my_report(1007, (unsigned long)__LINE__);
        if (stream.GetFileType() != GK_FILE_TEXT) {
            MY_PASS(stream.ReadCharacters(characters.GetDataArray(), nc));
            if (stream.HadShortRead())
                return my_report(1007, (unsigned long)__LINE__);
        } else {
            std::istream* in = stream.GetInStreamPtr();
            // The characters stand exactly as they are, blanks and line feeds included.
            in->read(characters.GetDataArray(), (std::streamsize)nc);
            if ((unsigned long)in->gcount() != nc)
                return my_report(1007, (unsigned long)__LINE__);
            MY_PASS(SkipLine(stream));
        }
    }
    GkAttributeBehaviorType const kind = (GkAttributeBehaviorType)behaviour;
    // The kernel's own kinds need their elements; a short record keeps what it
    // has as a generic attribute instead of being filled with zeros.
    if ((id == 100 && nd < 3) || (id == 106 && nl < 8))
        attribute = new (context) GkGenericAttribute(id, kind, longs, doubles, characters);
    else
        attribute = GkAttribute::CreateAttribute(context, id, kind, longs, doubles, characters);
    if (!attribute)
        return my_report(1006, (unsigned long)__LINE__);
    return 1000;
}
