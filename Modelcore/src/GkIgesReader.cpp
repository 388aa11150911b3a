// The kernel's own IGES reader. Lines are kept as read; entities are parsed
// in directory order, each from its parameter data, and refer to earlier
// entities through the object array.
//
// Ownership: a curve taken into a composite belongs to the composite, a
// boundary's composites to its Gk141 until a bounded surface takes them, a
// bounded surface owns its surface and loops, and an image owns copies of
// the curves and surfaces its edges and faces name (each entry copied once).
// An object already taken is not taken a second time, so nothing is freed
// twice whatever the file says.

#include "GkIgesReader.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkCompositeCurve.h"
#include "GkContext.h"
#include "GkCurveBoundedSurface.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Eighty columns, plus the newline and the terminating zero that ReadLines stores at positions 80
// and 81.
const unsigned long kLineBytes = 82;
// Columns 1 to 64 of a parameter line hold data.
const unsigned long kDataColumns = 64;

// Returns the status it was given, so that a caller can report and return in one statement.
long my_report(long status, unsigned long line)
{
    gkos_ErrorMessage(status, "GkIgesReader", line, (char const*)0);
    return status;
}

void my_assert(unsigned long line)
{
    // This posts the message but returns nothing; call sites do their own failure handling after
    // it or read on.
    gkos_ErrorMessage(1005L, "GkIgesReader", line, "GK_ASSERT");
}

// Returns from the enclosing function at once, so anything that function has allocated and not yet
// handed over must be deleted before this is used.
#define MY_FAIL(code) return my_report((long)(code), (unsigned long)__LINE__)
// The expression is evaluated once. The do-while shell makes the macro a single statement, so it
// can stand under an if without braces.
#define MY_PASS(expr)                                                                                            \
    do {                                                                                                         \
        long my_status_ = (expr);                                                                                \
        if (my_status_ != 1000)                                                                                  \
            return my_report(my_status_, (unsigned long)__LINE__);                                               \
    } while (0)

// Ends a number for GetDoubleFromColumn. my_pass uses a narrower set, comma and blank, when it
// moves the cursor on.
int my_delimiter(char c) { return c == ',' || c == ' ' || c == ';' || c == '\0' || c == '\n'; }

// A distinct knot value starts a new entry; an equal one raises its multiplicity.
void my_fold(const GkTA<double>& knots, GkTA<double>& distinct, GkTA<unsigned long>& multiplicities)
{
    // Knots are compared exactly, with no tolerance: 0, 0, 0, 1, 1, 1 gives the distinct values 0
    // and 1 with multiplicities 3 and 3. The size test below opens the first entry, whatever value
    // that knot has.
    double last = -1e20;
    for (unsigned long i = 0; i < knots.GetSize(); ++i) {
        if (distinct.GetSize() == 0 || knots[i] != last) {
            distinct.Add(knots[i]);
            multiplicities.Add(1);
            last = knots[i];
        } else {
            multiplicities.SetAt(multiplicities.GetSize() - 1, multiplicities[multiplicities.GetSize() - 1] + 1);
        }
    }
}

} // namespace

// Objects, uses, types and owned flags are parallel tables indexed by directory line number, an
// entity being filed under the first of its two lines. ReadLines has to run first, as it sizes
// them, then ParseLines, then the queries. The uses table has two meanings: a reference count for
// geometry, but for loops, faces and shells (508, 510, 514) the index of their record in the solid
// image.
GkIgesReader::GkIgesReader(const GkContext& context)
    : m_Context(context), m_Directory(context), m_Parameters(context), m_Objects(context), m_Uses(context),
      m_Types(context), m_Owned(context), m_pImage(nullptr), m_ulColor(0), m_bScanFailed(0)
{
}

GkIgesReader::~GkIgesReader()
{
    // Non-null only if a vertex list began an image that no solid entity has taken over.
    delete m_pImage;
    for (unsigned long slot = 0; slot < m_Objects.GetSize(); ++slot) {
        GkObject* object = m_Objects[slot];
        // An owned object is freed by whatever took it; deleting it here too would free it twice.
        if (!object || m_Owned[slot])
            continue;
        long const type = m_Types[slot];
        // Deleting a boundary does not free its composites: my_take_boundaries deletes boundaries
        // whose composites live on in a surface. A boundary still in its slot was not used by a
        // surface, so its two composites go here.
        if (type == 141 || type == 142) {
            Gk141* boundary = static_cast<Gk141*>(object);
            delete boundary->m_pModelSpace;
            delete boundary->m_pParameterSpace;
        }
        delete object;
    }
    GkTA<char*>* lists[2] = {&m_Directory, &m_Parameters};
    // Slot 0 of both lists is the null placeholder, hence the test. The lines return to the pool
    // they were allocated from.
    for (int l = 0; l < 2; ++l)
        for (unsigned long i = 0; i < lists[l]->GetSize(); ++i)
            if ((*lists[l])[i])
                gkos_Free((*lists[l])[i], m_Context.GetMemPool());
}

// ---- reading the lines ------------------------------------------------------------------

long GkIgesReader::ReadLines(const char* path)
{
    std::ifstream file;
    // Binary mode delivers carriage returns and newlines unchanged; the stream version sorts out
    // the line ends itself.
    if (path)
        file.open(path, std::ios::in | std::ios::binary);
    // A null path takes the same way out as a file that cannot be opened, with an empty name in
    // the message.
    if (!path || !file.is_open()) {
        gkos_WriteBuffer("ERROR - unable to open file - ");
        gkos_WriteBuffer(path ? path : "");
        gkos_WriteBuffer("\n");
        MY_FAIL(1001);
    }
    return ReadLines(file);
}

long GkIgesReader::ReadLines(std::istream& in)
{
    // Pointers in the file count lines from 1. A null entry in slot 0 makes them usable as list
    // indices without an offset.
    m_Directory.Add(nullptr);
    m_Parameters.Add(nullptr);
    int const end = std::char_traits<char>::eof();
    for (int more = 1; more;) {
        // The zeroed buffer matters for a last line that ends early: the columns not read stay
        // zero.
        char* line = static_cast<char*>(gkos_Calloc(kLineBytes, 1, m_Context.GetMemPool()));
        if (!line)
            MY_FAIL(1001);
        unsigned long read = 0;
        for (; read < 80; ++read) {
            int const c = in.get();
            // The byte 255 ends the input just like the real end of file. The partial line is
            // still looked at below.
            if (c == end || c == 255) {
                more = 0;
                break;
            }
            line[read] = (char)c;
        }
        if (more) {
            int const after = in.get();
            // Column 81 has to be a line end or one stray blank. A second line-end character is
            // swallowed too, so with CR LF the CR is read here and the LF after the peek.
            if (after == '\n' || after == '\r' || after == ' ') {
                int const next = in.peek();
                if (next == '\n' || next == '\r')
                    in.get();
                else if (next == end)
                    more = 0;
            } else if (after == end) {
                // Stopping here, as after the peek above, avoids going round once more for an
                // empty line.
                more = 0;
            } else {
                // Not a file of fixed 80-column lines.
                gkos_Free(line, m_Context.GetMemPool());
                // The lines stored so far stay in the lists and are freed by the destructor.
                MY_FAIL(1001);
            }
        }
        line[80] = '\n';
        line[81] = '\0';
        // Column 73 holds the section letter. Directory and parameter lines are kept, and the
        // lists own them from here on; lines of other sections are freed at once.
        if (read > 72 && line[72] == 'D')
            m_Directory.Add(line);
        else if (read > 72 && line[72] == 'P')
            m_Parameters.Add(line);
        else
            gkos_Free(line, m_Context.GetMemPool());
    }
    // One slot per directory line, the placeholder included, so a directory line number indexes
    // these tables directly.
    unsigned long const n = m_Directory.GetSize();
    m_Objects.SetSize(n);
    m_Uses.SetSize(n);
    m_Types.SetSize(n);
    m_Owned.SetSize(n);
    return 1000;
}

// ---- fields ------------------------------------------------------------------------------------

char GkIgesReader::GetCharFromColumn(char* line, unsigned long column)
{
    // Columns count from 0 here, so IGES column 73 is index 72. A null line or a column past the
    // end gives a zero character.
    return line && column < 80 ? line[column] : '\0';
}

long GkIgesReader::GetNumFromColumn(char* line, unsigned long column)
{
    if (!line || column >= 80)
        return 0;
    // Leading blanks are skipped and reading stops at the first character that is not a digit;
    // text without a number gives 0.
    long long value = strtoll(line + column, nullptr, 10);
    // The limits keep the value inside a 32-bit long. Being symmetric, they also let ParseLines
    // negate a colour number without overflow.
    if (value > 0x7FFFFFFFll)
        value = 0x7FFFFFFFll;
    if (value < -0x7FFFFFFFll)
        value = -0x7FFFFFFFll;
    return (long)value;
}

double GkIgesReader::GetDoubleFromColumn(char* line, unsigned long column)
{
    if (!line || column >= 80)
        return 0.0;
    // Leading blanks are passed over, as the standard conversion does.
    while (column < 80 && line[column] == ' ')
        ++column;
    unsigned long stop = column;
    while (stop < 80 && !my_delimiter(line[stop]))
        ++stop;
    // The value is copied out up to its delimiter, so the conversion cannot run into the next
    // field.
    std::istringstream in(std::string(line + column, line + stop));
    // The classic locale fixes the point as decimal sign, whatever locale the program has set.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Text that is not a number reads as 0.0 and is not reported; the scan flag is not touched
    // either.
    if (in.fail())
        return 0.0;
    // Fortran exponents: 1.5D3, 1.5d-2.
    int const c = in.peek();
    // With 1.5 read and D3 still waiting, the exponent 3 turns the value into 1500. If no whole
    // number follows the letter, the value stays as it was.
    if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
        in.get();
        long exponent = 0;
        if (in >> exponent) {
            // At 400 the power of ten is already beyond the range of a double, so the cap alters
            // no finite result.
            if (exponent > 400)
                exponent = 400;
            if (exponent < -400)
                exponent = -400;
            value *= std::pow(10.0, (double)exponent);
        }
    }
    return value;
}

namespace {

// The start of the next value: blanks and commas are passed over, and data
// continues at column 1 of the next line after column 64.
int my_seek(GkTA<char*>& lines, unsigned long& line, unsigned long& position)
{
    for (;;) {
        // Returns 0 when the cursor has run past the last line; the two parameter readers turn
        // that into a failed scan.
        if (line == 0 || line >= lines.GetSize() || !lines[line])
            return 0;
        char const* text = lines[line];
        // A semicolon closes an entity's data, so meeting one while looking for a further value is
        // reported. The scan then steps over it and reads on.
        while (position < kDataColumns && (text[position] == ' ' || text[position] == ',' || text[position] == ';')) {
            if (text[position] == ';')
                my_assert((unsigned long)__LINE__);
            ++position;
        }
        // From position 64 on, the cursor moves to the start of the next line. The loop goes round
        // again because that line may begin with separators or not exist.
        if (position >= kDataColumns) {
            ++line;
            position = 0;
            continue;
        }
        return 1;
    }
}

// Past the value to its delimiter; a value beyond column 72 ends the line.
void my_pass(char const* text, unsigned long& position)
{
    // A semicolon does not stop this loop, so the one that closes a record is passed together with
    // the last value and my_seek does not meet it.
    unsigned long end = position;
    while (end < 80 && text[end] != ',' && text[end] != ' ')
        ++end;
    // Position 80 lies beyond the data columns, so the next my_seek starts on a fresh line.
    if (end > 72) {
        gkos_ErrorMessage(1001L, "GkIgesReader", (unsigned long)__LINE__, "ERR");
        end = 80;
    }
    position = end;
}

} // namespace

// Reads one value and moves the cursor, which the caller holds as line and position. Running out
// of data returns 0 and sets m_bScanFailed, which stays set until my_Start clears it. A parse
// operation can therefore read a whole group and test the flag once, but must do so before it
// trusts the values.
long GkIgesReader::GetNextLongParam(unsigned long& line, unsigned long& position)
{
    if (!my_seek(m_Parameters, line, position)) {
        my_assert((unsigned long)__LINE__);
        m_bScanFailed = 1;
        return 0;
    }
    long const value = GetNumFromColumn(m_Parameters[line], position);
    my_pass(m_Parameters[line], position);
    return value;
}

// Follows the same contract as GetNextLongParam, cursor and failure flag included, for real
// values.
double GkIgesReader::GetNextDoubleParam(unsigned long& line, unsigned long& position)
{
    if (!my_seek(m_Parameters, line, position)) {
        my_assert((unsigned long)__LINE__);
        m_bScanFailed = 1;
        return 0.0;
    }
    double const value = GetDoubleFromColumn(m_Parameters[line], position);
    my_pass(m_Parameters[line], position);
    return value;
}

// ---- helpers of the parse operations ----------------------------------------------------------

long GkIgesReader::my_Start(unsigned long entry, long type, unsigned long& line, unsigned long& position)
{
    // The type is recorded before anything can fail. A slot can thus have a type and no object,
    // which is why users of the tables test both.
    m_Types[entry] = type;
    m_bScanFailed = 0;
    // The second directory field is the number of the entity's first parameter line, counted from
    // 1 like the list. Zero, negative and too large numbers are refused.
    long const pointer = GetNumFromColumn(m_Directory[entry], 8);
    if (pointer < 1 || (unsigned long)pointer >= m_Parameters.GetSize())
        MY_FAIL(1007);
    line = (unsigned long)pointer;
    position = 0;
    // The parameter data begins with the entity type again; it is read to move the cursor and
    // dropped.
    GetNextLongParam(line, position);
    return m_bScanFailed ? my_report(1007, (unsigned long)__LINE__) : 1000;
}

int GkIgesReader::my_Entry(long pointer) const
{
    // Slot 0 is the placeholder and never valid. This is a range test only: parse operations also
    // require a pointer below their own entry, because later entries have not been parsed yet.
    return pointer >= 1 && (unsigned long)pointer < m_Objects.GetSize();
}

int GkIgesReader::my_Fits(long count, unsigned long line) const
{
    // A value takes at least one character and one separator, so 64 data columns hold at most 32
    // values. With the cursor on the last line, lines is 1 and the limit 64, one line of slack
    // included. This stops a false count in the file from driving huge loops and allocations;
    // negative counts are refused as well.
    unsigned long const lines = m_Parameters.GetSize() > line ? m_Parameters.GetSize() - line : 0;
    return count >= 0 && (unsigned long long)count <= 32ull * (lines + 1);
}

// An object goes to one owner only.
int GkIgesReader::my_Take(unsigned long entry)
{
    // The flag is set once and not cleared again. It also tells the destructor to leave the object
    // alone.
    if (m_Owned[entry]) {
        my_report(1001, (unsigned long)__LINE__);
        return 0;
    }
    m_Owned[entry] = 1;
    return 1;
}

// A new composite over the curves of the entries (taken by it); none when
// no curve remains.
GkCompositeCurve* GkIgesReader::my_Composite(GkTA<unsigned long> const& entries, unsigned long dimension)
{
    // The array holds plain pointers while the composite is being put together; the curves stay
    // alive through the object table.
    GkTA<GkCurve*> curves(m_Context);
    for (unsigned long i = 0; i < entries.GetSize(); ++i) {
        unsigned long const e = entries[i];
        long const type = m_Types[e];
        // my_Take stands last so that an entry is claimed only when it is a usable curve. An entry
        // listed twice is taken the first time, then reported and left out.
        if (!m_Objects[e] || (type != 126 && type != 102) || !my_Take(e))
            continue;
        curves.Add(static_cast<GkCurve*>(m_Objects[e]));
    }
    if (curves.GetSize() == 0)
        return nullptr;
    return new (m_Context) GkCompositeCurve(dimension, curves, 1, nullptr, nullptr);
}

// Ownership of the result depends on the type. For a 126 the reader's own curve is returned and
// its use counted, so a caller who wants to keep it must copy it. For a 102 a new curve is made,
// and the caller has to take it over.
GkBSplineCurve* GkIgesReader::GetNurbFromCurve(unsigned long entry)
{
    if (!my_Entry((long)entry)) {
        my_report(1001, (unsigned long)__LINE__);
        return nullptr;
    }
    GkObject* object = m_Objects[entry];
    if (m_Types[entry] == 126) {
        if (!object || !object->IsKindOf(14033))
            return nullptr;
        m_Uses[entry] = m_Uses[entry] + 1;
        return static_cast<GkBSplineCurve*>(object);
    }
    if (m_Types[entry] == 102 && object) {
        GkBSplineCurve* nurb = nullptr;
        long const status = static_cast<GkCompositeCurve*>(object)->MakeCompositeNurb(m_Context, nurb);
        if (status != 1000)
            my_report(status, (unsigned long)__LINE__);
        else if (!nurb)
            my_report(1001, (unsigned long)__LINE__);
        return nurb;
    }
    my_report(1001, (unsigned long)__LINE__);
    return nullptr;
}

GkBSplineCurve* GkIgesReader::GetNurbFromComposite(GkTA<unsigned long>& entries)
{
    // Only a list of exactly one entry is accepted; several curves are not joined here.
    if (entries.GetSize() != 1) {
        my_report(1001, (unsigned long)__LINE__);
        return nullptr;
    }
    return GetNurbFromCurve(entries[0]);
}

// The surface returned still belongs to the reader, with its use counted; Parse510_Face copies it
// before putting it into the image.
GkSurface* GkIgesReader::GetNurbSurface(unsigned long entry)
{
    if (!my_Entry((long)entry) || m_Types[entry] != 128 || !m_Objects[entry] || !m_Objects[entry]->IsKindOf(15002)) {
        my_report(1001, (unsigned long)__LINE__);
        return nullptr;
    }
    m_Uses[entry] = m_Uses[entry] + 1;
    return static_cast<GkSurface*>(m_Objects[entry]);
}

// ---- the walk -------------------------------------------------------------------------------------

long GkIgesReader::ParseLines()
{
    long curves = 0, composites = 0, surfaces = 0, loops = 0, trimmed = 0, vertexLists = 0, edgeLists = 0,
         faces = 0, shells = 0, solids = 0;
    unsigned long const n = m_Directory.GetSize();
    for (unsigned long slot = 1; slot < n;) {
        long const type = GetNumFromColumn(m_Directory[slot], 0);
        // Reset for each entry, so that a colour does not carry over to the next entity.
        m_ulColor = 0;
        if (slot + 1 < n) {
            // The colour field is on the entry's second line. A negative number points to a colour
            // entity, so -7 gives entry 7; positive numbers leave the entity without a colour.
            long const colour = GetNumFromColumn(m_Directory[slot + 1], 16);
            if (colour < 0)
                m_ulColor = (unsigned long)(-colour);
        }
        // The switch picks both the parse operation and its counter. Colours have an operation but
        // no counter, and an unsupported type leaves both null.
        long (GkIgesReader::*parse)(unsigned long) = nullptr;
        long* counter = nullptr;
        switch (type) {
        case 102: parse = &GkIgesReader::Parse102_BndCrv; counter = &composites; break;
        case 126: parse = &GkIgesReader::Parse126_Curve_BS; counter = &curves; break;
        case 128: parse = &GkIgesReader::Parse128_FaceSrf; counter = &surfaces; break;
        case 141: parse = &GkIgesReader::Parse141_FaceBnd; counter = &loops; break;
        case 142: parse = &GkIgesReader::Parse142_FaceBnd; counter = &loops; break;
        case 143: parse = &GkIgesReader::Parse143_ShFace; counter = &trimmed; break;
        case 144: parse = &GkIgesReader::Parse144_ShFace; counter = &trimmed; break;
        case 186: parse = &GkIgesReader::Parse186_Solid; counter = &solids; break;
        case 314: parse = &GkIgesReader::Parse314_Color; break;
        case 502: parse = &GkIgesReader::Parse502_VertexList; counter = &vertexLists; break;
        case 504: parse = &GkIgesReader::Parse504_EdgeList; counter = &edgeLists; break;
        case 508: parse = &GkIgesReader::Parse508_Loop; counter = &loops; break;
        case 510: parse = &GkIgesReader::Parse510_Face; counter = &faces; break;
        case 514: parse = &GkIgesReader::Parse514_Shell; counter = &shells; break;
        default: break;
        }
        // An entry has two lines; a supported type on the last line alone is not one.
        if (!parse || slot + 1 >= n) {
            // Without a supported type the walk advances a single line; after a supported entry it
            // steps over both of its lines.
            ++slot;
            continue;
        }
        // Counting happens before the parse, so the totals include entities that fail. The parse
        // result is not looked at: a failed entity has reported itself and leaves its slot without
        // an object, and the walk goes on with the next one.
        if (counter)
            ++*counter;
        (this->*parse)(slot);
        slot += 2;
    }
    // The four lines of the summary are built one after another in the same buffer.
    char text[256];
    snprintf(text, sizeof text, "Iges File processed: # Curves = %ld, # Composite Curves = %ld\n", curves, composites);
    gkos_WriteBuffer(text);
    snprintf(text, sizeof text, "                     # Surfaces = %ld, # Loops = %ld, #Trimmed Surfaces = %ld\n",
             surfaces, loops, trimmed);
    gkos_WriteBuffer(text);
    snprintf(text, sizeof text, "                     # VList = %ld, # EList = %ld, # Faces = %ld\n", vertexLists,
             edgeLists, faces);
    gkos_WriteBuffer(text);
    snprintf(text, sizeof text, "                     # Shells = %ld, # Solids = %ld\n", shells, solids);
    gkos_WriteBuffer(text);
    return 1000;
}

// ---- geometry ------------------------------------------------------------------------------------

long GkIgesReader::Parse314_Color(unsigned long entry)
{
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 314, line, position));
    double c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = GetNextDoubleParam(line, position);
    if (m_bScanFailed)
        MY_FAIL(1007);
    // Colour components come as percentages and are stored as fractions, so 50 becomes 0.5.
    m_Objects[entry] =
        new (m_Context) GkVector3dAttribute(100, GkVector3d(c[0] / 100.0, c[1] / 100.0, c[2] / 100.0), GK_ATTR_COPY_DELETE);
    return 1000;
}

long GkIgesReader::Parse126_Curve_BS(unsigned long entry)
{
    // Form numbers 1 to 5 map to 0 to 4, so 3 becomes 2. Zero and anything out of range give 5.
    static const int forms[6] = {5, 0, 1, 2, 3, 4};
    long const formNumber = GetNumFromColumn(m_Directory[entry + 1], 32);
    int const form = formNumber >= 1 && formNumber <= 5 ? forms[formNumber] : 5;
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 126, line, position));
    // K is the highest control point index and M the degree. The data then holds K + M + 2 knots,
    // K + 1 weights and K + 1 points: for K = 3 and M = 3 that is 8 knots, 4 weights and 4 points.
    long const K = GetNextLongParam(line, position);
    long const M = GetNextLongParam(line, position);
    long prop[4];
    for (int i = 0; i < 4; ++i)
        prop[i] = GetNextLongParam(line, position);
    // The count covers knots, weights, three coordinates per point and the two range ends; for K =
    // 3 and M = 3 that is 8 + 16 + 2 = 26. It is tested before the loops below start filling
    // arrays.
    if (m_bScanFailed || K < 0 || M < 1 || !my_Fits(K + M + 2 + 4 * (K + 1) + 2, line))
        MY_FAIL(1007);
    GkTA<double> knots(m_Context), weights(m_Context), distinct(m_Context);
    GkTA<unsigned long> multiplicities(m_Context);
    GkTA<GkVector3d> points(m_Context);
    for (long i = 0; i < K + M + 2; ++i)
        knots.Add(GetNextDoubleParam(line, position));
    for (long i = 0; i <= K; ++i)
        weights.Add(GetNextDoubleParam(line, position));
    for (long i = 0; i <= K; ++i) {
        // The coordinates are read in separate statements on purpose: C++ leaves the evaluation
        // order of function arguments open, and each call moves the cursor. The same holds for the
        // other point loops.
        double x = GetNextDoubleParam(line, position);
        double y = GetNextDoubleParam(line, position);
        double z = GetNextDoubleParam(line, position);
        points.Add(GkVector3d(x, y, z));
    }
    double const v0 = GetNextDoubleParam(line, position);
    double const v1 = GetNextDoubleParam(line, position);
    if (m_bScanFailed)
        MY_FAIL(1007);
    // The file repeats a knot for its multiplicity, whereas the curve is created from distinct
    // knots with counts.
    my_fold(knots, distinct, multiplicities);
    GkExtent1d const interval(v0, v1);
    GkBSplineCurve* curve = nullptr;
    // The weights are handed over only when the third property flag is 0, the rational case;
    // otherwise they are read to keep the cursor right and then ignored.
    long const status = GkBSplineCurve::CreateCanonical(m_Context, 3, (unsigned long)M, points, (GkBSplineCurveForm)form,
                                                        multiplicities, distinct, (GkKnotType)1,
                                                        prop[2] == 0 ? &weights : nullptr, &interval, curve);
    if (status != 1000 || !curve) {
        // The pointer may be null here, which delete accepts.
        delete curve;
        MY_FAIL(status != 1000 ? status : 1006);
    }
    GkValidityCheckType failed = 0;
    // A curve that was created but fails the check is deleted, and the slot stays empty, so later
    // entities skip the reference or refuse it.
    if (!curve->PassesValidityCheck(1, failed)) {
        delete curve;
        MY_FAIL(1007);
    }
    m_Objects[entry] = curve;
    return 1000;
}

long GkIgesReader::Parse128_FaceSrf(unsigned long entry)
{
    // Form numbers 1 to 9 are looked up here; 5 and 6 share the value 4. Zero and anything out of
    // range give 9.
    static const int forms[10] = {9, 0, 1, 2, 3, 4, 4, 8, 5, 7};
    long const formNumber = GetNumFromColumn(m_Directory[entry + 1], 32);
    int const form = formNumber >= 1 && formNumber <= 9 ? forms[formNumber] : 9;
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 128, line, position));
    long const K1 = GetNextLongParam(line, position);
    long const K2 = GetNextLongParam(line, position);
    long const M1 = GetNextLongParam(line, position);
    long const M2 = GetNextLongParam(line, position);
    long prop[5];
    for (int i = 0; i < 5; ++i)
        prop[i] = GetNextLongParam(line, position);
    // Two separate tests, one for the knots of both directions and one for the net with four
    // values per point plus the four range ends.
    if (m_bScanFailed || K1 < 0 || K2 < 0 || M1 < 1 || M2 < 1 || !my_Fits(K1 + M1 + 2 + K2 + M2 + 2, line) ||
        !my_Fits((K1 + 1) * (K2 + 1) * 4 + 4, line))
        MY_FAIL(1007);
    GkTA<double> uKnots(m_Context), vKnots(m_Context), uDistinct(m_Context), vDistinct(m_Context);
    GkTA<unsigned long> uMultiplicities(m_Context), vMultiplicities(m_Context);
    for (long i = 0; i < K1 + M1 + 2; ++i)
        uKnots.Add(GetNextDoubleParam(line, position));
    for (long i = 0; i < K2 + M2 + 2; ++i)
        vKnots.Add(GetNextDoubleParam(line, position));
    // With K1 = 1 and K2 = 2 the net has 6 points. The second one in the file is i = 1, j = 0 and
    // goes to index 1·3 + 0 = 3. Weights and points use the same index, so they stay paired.
    unsigned long const count = (unsigned long)((K1 + 1) * (K2 + 1));
    GkTA<double> weights(m_Context);
    GkTA<GkVector3d> points(m_Context);
    weights.SetSize(count);
    points.SetSize(count);
    // IGES order has u varying fastest; the net goes u-major.
    for (long j = 0; j <= K2; ++j)
        for (long i = 0; i <= K1; ++i)
            weights.SetAt((unsigned long)(i * (K2 + 1) + j), GetNextDoubleParam(line, position));
    for (long j = 0; j <= K2; ++j) {
        for (long i = 0; i <= K1; ++i) {
            double x = GetNextDoubleParam(line, position);
            double y = GetNextDoubleParam(line, position);
            double z = GetNextDoubleParam(line, position);
            points.SetAt((unsigned long)(i * (K2 + 1) + j), GkVector3d(x, y, z));
        }
    }
    double range[4];
    for (int i = 0; i < 4; ++i)
        range[i] = GetNextDoubleParam(line, position);
    if (m_bScanFailed)
        MY_FAIL(1007);
    my_fold(uKnots, uDistinct, uMultiplicities);
    my_fold(vKnots, vDistinct, vMultiplicities);
    // The file gives u start, u end, v start, v end; the extent wants its low corner (u start, v
    // start) and then its high corner. That is why elements 1 and 2 change places.
    GkExtent2d const domain(GkVector2d(range[0], range[2]), GkVector2d(range[1], range[3]));
    GkBSplineSurface* surface = nullptr;
    long status = GkBSplineSurface::CreateCanonical(m_Context, (unsigned long)M1, (unsigned long)M2, points,
                                                    (GkBSplineSurfaceForm)form, uMultiplicities, vMultiplicities,
                                                    uDistinct, vDistinct, (GkKnotType)1,
                                                    prop[2] == 0 ? &weights : nullptr, &domain, surface);
    if (status != 1000 || !surface) {
        delete surface;
        MY_FAIL(status != 1000 ? status : 1006);
    }
    GkVector3d const& first = points[0];
    // Only the first control point is used as the measure of size. With (10, -200, 3) the
    // tolerance becomes 1e-12 · 201, about 2e-10; the added 1 keeps it above zero for a point at
    // the origin.
    double const largest = std::fmax(std::fabs(first.x), std::fmax(std::fabs(first.y), std::fabs(first.z)));
    status = surface->DegreeReduction(1e-12 * (1.0 + largest), 1, 0);
    GkValidityCheckType failed = 0;
    // The check runs after the degree reduction, so it judges the surface in its final form. Both
    // kinds of failure share the clean-up below.
    if (status == 1000 && !surface->PassesValidityCheck(1, failed))
        status = 1007;
    if (status != 1000) {
        delete surface;
        MY_FAIL(status);
    }
    // The colour must have been parsed earlier in the directory, as its type and object are needed
    // here. A colour that cannot be found leaves the surface plain and is no error.
    if (m_ulColor && my_Entry((long)m_ulColor) && m_Types[m_ulColor] == 314 && m_Objects[m_ulColor]) {
        // The surface gets a copy, because the reader keeps the colour entity and several surfaces
        // may name it.
        GkAttribute* colour = static_cast<GkAttribute*>(m_Objects[m_ulColor])->MakeCopy(m_Context);
        if (colour)
            surface->AddAttribute(colour);
    }
    m_Objects[entry] = surface;
    return 1000;
}

long GkIgesReader::Parse102_BndCrv(unsigned long entry)
{
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 102, line, position));
    long const n = GetNextLongParam(line, position);
    if (m_bScanFailed || !my_Fits(n, line))
        MY_FAIL(1007);
    GkTA<unsigned long> members(m_Context);
    for (long i = 0; i < n; ++i) {
        long const pointer = GetNextLongParam(line, position);
        // Pointers to later, unread or failed entries are passed over without an error, so the
        // composite can have fewer members than the file lists.
        if (!my_Entry(pointer) || (unsigned long)pointer >= entry || !m_Objects[(unsigned long)pointer])
            continue;
        // Counting the use is what keeps the member out of GetCurves when only unused curves are
        // wanted.
        m_Uses[(unsigned long)pointer] = m_Uses[(unsigned long)pointer] + 1;
        members.Add((unsigned long)pointer);
    }
    if (m_bScanFailed)
        MY_FAIL(1007);
    // This is null when none of the members could be used; the entry still counts as parsed.
    m_Objects[entry] = my_Composite(members, 3);
    return 1000;
}

long GkIgesReader::Parse141_FaceBnd(unsigned long entry)
{
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 141, line, position));
    GetNextLongParam(line, position); // TYPE
    GetNextLongParam(line, position); // PREF
    GetNextLongParam(line, position); // SPTR
    // For each of the n curves the file gives the model curve, a sense, a count k and then k
    // parameter curves.
    long const n = GetNextLongParam(line, position);
    if (m_bScanFailed || !my_Fits(n, line))
        MY_FAIL(1007);
    GkTA<unsigned long> model(m_Context), parameter(m_Context);
    for (long i = 0; i < n; ++i) {
        long const curve = GetNextLongParam(line, position);
        GetNextLongParam(line, position); // SENSE
        long const k = GetNextLongParam(line, position);
        // A count other than 1 is reported, but the data is still read in full so that the cursor
        // reaches the next curve correctly.
        if (k != 1)
            my_assert((unsigned long)__LINE__);
        if (m_bScanFailed || !my_Fits(k, line))
            MY_FAIL(1007);
        if (my_Entry(curve) && (unsigned long)curve < entry) {
            m_Uses[(unsigned long)curve] = m_Uses[(unsigned long)curve] + 1;
            model.Add((unsigned long)curve);
        }
        for (long j = 0; j < k; ++j) {
            long const uv = GetNextLongParam(line, position);
            if (my_Entry(uv) && (unsigned long)uv < entry) {
                m_Uses[(unsigned long)uv] = m_Uses[(unsigned long)uv] + 1;
                parameter.Add((unsigned long)uv);
            }
        }
    }
    if (m_bScanFailed)
        MY_FAIL(1007);
    GkCompositeCurve* modelSpace = nullptr;
    GkCompositeCurve* parameterSpace = nullptr;
    // A single 102 is already a composite and is taken as it stands instead of being wrapped in
    // another one. my_Take comes last, after the tests of type and object.
    if (n == 1 && model.GetSize() == 1 && m_Types[model[0]] == 102 && m_Objects[model[0]] && my_Take(model[0])) {
        modelSpace = static_cast<GkCompositeCurve*>(m_Objects[model[0]]);
        GkTA<unsigned long> first(m_Context);
        // With one model curve, only the first of its parameter curves is used.
        if (parameter.GetSize() > 0)
            first.Add(parameter[0]);
        if (first.GetSize() && m_Types[first[0]] == 102 && m_Objects[first[0]] && my_Take(first[0]))
            parameterSpace = static_cast<GkCompositeCurve*>(m_Objects[first[0]]);
        else
            parameterSpace = my_Composite(first, 2);
    } else {
        // Several curves, or a single curve that is not a composite, are gathered into one
        // composite per space.
        modelSpace = my_Composite(model, 3);
        parameterSpace = my_Composite(parameter, 2);
    }
    // The boundary is made even if one side came out null; my_take_boundaries later drops such
    // half pairs.
    m_Objects[entry] = new (m_Context) Gk141(modelSpace, parameterSpace);
    return 1000;
}

long GkIgesReader::Parse142_FaceBnd(unsigned long entry)
{
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 142, line, position));
    GetNextLongParam(line, position); // CRTN
    GetNextLongParam(line, position); // SPTR
    // b points to the curve in the surface's parameter space, c to the one in model space.
    long const b = GetNextLongParam(line, position);
    long const c = GetNextLongParam(line, position);
    GetNextLongParam(line, position); // PREF
    if (m_bScanFailed)
        MY_FAIL(1007);
    int const hasC = my_Entry(c) && (unsigned long)c < entry && m_Objects[(unsigned long)c];
    int const hasB = my_Entry(b) && (unsigned long)b < entry && m_Objects[(unsigned long)b];
    if (hasC)
        m_Uses[(unsigned long)c] = m_Uses[(unsigned long)c] + 1;
    if (hasB)
        m_Uses[(unsigned long)b] = m_Uses[(unsigned long)b] + 1;
    GkCompositeCurve* modelSpace = nullptr;
    GkCompositeCurve* parameterSpace = nullptr;
    // Both curves are needed. With one missing, the boundary is stored with two null sides, and a
    // surface using it gets no curves from it.
    if (hasB && hasC) {
        GkTA<unsigned long> one(m_Context);
        // A composite is taken whole and a single curve is wrapped. If c is a composite that
        // already has an owner, the other branch runs, my_Composite cannot take it either, and the
        // side stays null.
        if (m_Types[(unsigned long)c] == 102 && my_Take((unsigned long)c)) {
            modelSpace = static_cast<GkCompositeCurve*>(m_Objects[(unsigned long)c]);
        } else {
            one.Add((unsigned long)c);
            modelSpace = my_Composite(one, 3);
        }
        // The helper list is emptied so that the model curve does not end up in the parameter
        // composite.
        one.ReSet();
        if (m_Types[(unsigned long)b] == 102 && my_Take((unsigned long)b)) {
            parameterSpace = static_cast<GkCompositeCurve*>(m_Objects[(unsigned long)b]);
        } else {
            one.Add((unsigned long)b);
            parameterSpace = my_Composite(one, 2);
        }
    }
    m_Objects[entry] = new (m_Context) Gk141(modelSpace, parameterSpace);
    return 1000;
}

namespace {

// Takes the boundaries' composites into the two lists, one pair per
// boundary; the boundaries are deleted and their slots emptied.
void my_take_boundaries(GkTA<GkObject*>& objects, GkTA<long>& types, GkTA<unsigned long>& uses,
                        GkTA<unsigned long> const& boundaries, GkTA<GkCurve*>& model, GkTA<GkCurve*>& parameter)
{
    for (unsigned long i = 0; i < boundaries.GetSize(); ++i) {
        unsigned long const b = boundaries[i];
        // An emptied slot is skipped, so a boundary named twice adds its curves once.
        if ((types[b] != 141 && types[b] != 142) || !objects[b])
            continue;
        uses[b] = uses[b] + 1;
        Gk141* boundary = static_cast<Gk141*>(objects[b]);
        // The two lists are filled together, so index i in both means the same boundary. A
        // boundary with one side missing cannot form a pair, and the side it does have is freed
        // here.
        if (boundary->m_pModelSpace && boundary->m_pParameterSpace) {
            model.Add(boundary->m_pModelSpace);
            parameter.Add(boundary->m_pParameterSpace);
        } else {
            delete boundary->m_pModelSpace;
            delete boundary->m_pParameterSpace;
        }
        delete boundary;
        // Clearing the slot keeps the destructor and later surfaces from using the deleted
        // boundary.
        objects[b] = nullptr;
    }
}

} // namespace

long GkIgesReader::Parse143_ShFace(unsigned long entry)
{
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 143, line, position));
    GetNextLongParam(line, position); // TYPE
    long const base = GetNextLongParam(line, position);
    long const n = GetNextLongParam(line, position);
    // The boundary count is tested here; a scan that fails in the pointer loop is caught at the
    // start of MakeBoundedSurface.
    if (m_bScanFailed || !my_Fits(n, line))
        MY_FAIL(1007);
    GkTA<unsigned long> boundaries(m_Context);
    for (long i = 0; i < n; ++i) {
        long const pointer = GetNextLongParam(line, position);
        if (my_Entry(pointer) && (unsigned long)pointer < entry)
            boundaries.Add((unsigned long)pointer);
    }
    return MakeBoundedSurface(entry, base, boundaries);
}

// The surface bounded by the boundaries of a 143 or 144: the base must be an
// earlier, unowned 128; the boundaries that were read become its curves.
long GkIgesReader::MakeBoundedSurface(unsigned long entry, long base, GkTA<unsigned long> const& boundaries)
{
    if (m_bScanFailed)
        MY_FAIL(1007);
    // The base surface is claimed in the last test, so a refused face does not take it away from a
    // later one. The boundaries are not touched until the base is secured.
    if (!my_Entry(base) || (unsigned long)base >= entry || m_Types[(unsigned long)base] != 128 ||
        !m_Objects[(unsigned long)base] || !my_Take((unsigned long)base))
        MY_FAIL(1007);
    m_Uses[(unsigned long)base] = m_Uses[(unsigned long)base] + 1;
    GkTA<GkCurve*> model(m_Context), parameter(m_Context);
    my_take_boundaries(m_Objects, m_Types, m_Uses, boundaries, model, parameter);
    // From here on the new surface owns the base and the composites in both lists.
    m_Objects[entry] =
        new (m_Context) GkCurveBoundedSurface(*static_cast<GkSurface*>(m_Objects[(unsigned long)base]), &model, &parameter, 0);
    return 1000;
}

long GkIgesReader::Parse144_ShFace(unsigned long entry)
{
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 144, line, position));
    long const base = GetNextLongParam(line, position);
    // The flag is read to move the cursor and has no effect on the result.
    GetNextLongParam(line, position); // N1
    long const n2 = GetNextLongParam(line, position);
    // n2 counts the inner boundaries; the outer one comes before them, hence one more. With n2 = 2
    // three pointers are read. An outer pointer of 0 fails my_Entry and is left out.
    if (m_bScanFailed || !my_Fits(n2 + 1, line))
        MY_FAIL(1007);
    GkTA<unsigned long> boundaries(m_Context);
    for (long i = 0; i <= n2; ++i) {
        long const pointer = GetNextLongParam(line, position);
        if (my_Entry(pointer) && (unsigned long)pointer < entry)
            boundaries.Add((unsigned long)pointer);
    }
    return MakeBoundedSurface(entry, base, boundaries);
}

// ---- manifold solids --------------------------------------------------------------------------------

long GkIgesReader::Parse502_VertexList(unsigned long entry)
{
    // One image at a time: a vertex list before the solid of the last one ends.
    if (m_pImage)
        MY_FAIL(1001);
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 502, line, position));
    long const n = GetNextLongParam(line, position);
    // Three coordinates per vertex.
    if (m_bScanFailed || !my_Fits(3 * n, line))
        MY_FAIL(1007);
    // The image is held locally until all vertices are read. If the scan fails it is deleted and
    // m_pImage stays null, so a later vertex list can still start an image.
    GkBrepData* image = new (m_Context) GkBrepData(1);
    image->m_dTolerance = 1e-4;
    for (long i = 0; i < n; ++i) {
        GkVertexData vertex;
        double x = GetNextDoubleParam(line, position);
        double y = GetNextDoubleParam(line, position);
        double z = GetNextDoubleParam(line, position);
        vertex.m_Point = GkVector3d(x, y, z);
        image->m_pVertices->Add(vertex);
    }
    if (m_bScanFailed) {
        delete image;
        MY_FAIL(1007);
    }
    m_pImage = image;
    return 1000;
}

long GkIgesReader::Parse504_EdgeList(unsigned long entry)
{
    // Needs an image without edges: the vertex list comes first, and an image takes one edge list.
    if (!m_pImage || m_pImage->m_pEdges->GetSize() != 0)
        MY_FAIL(1001);
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 504, line, position));
    long const n = GetNextLongParam(line, position);
    // Each edge has five values: the curve, then list pointer and index for the start vertex, then
    // the same for the end vertex. The list pointers are dropped, since an image has a single
    // vertex list.
    if (m_bScanFailed || !my_Fits(5 * n, line))
        MY_FAIL(1007);
    // The image owns copies: an entry named by several edges is copied once.
    GkTA<unsigned long> copied(m_Context);
    for (long i = 0; i < n; ++i) {
        long const curve = GetNextLongParam(line, position);
        GetNextLongParam(line, position); // SVP
        long const sv = GetNextLongParam(line, position);
        GetNextLongParam(line, position); // TVP
        long const tv = GetNextLongParam(line, position);
        if (m_bScanFailed)
            MY_FAIL(1007);
        GkEdgeData edge;
        // Vertex indices count from 1 in the file and from 0 in the image, so 1 becomes 0.
        edge.m_ulStartVertex = (unsigned long)(sv - 1);
        edge.m_ulEndVertex = (unsigned long)(tv - 1);
        edge.m_lPrimaryEdgeuse = 0;
        // An index equal to the size means "not copied yet". Both copied and the image's curve
        // list grow by one entry together, so a position found in the first is valid in the
        // second.
        unsigned long index = copied.GetSize();
        for (unsigned long k = 0; k < copied.GetSize(); ++k)
            if ((long)copied[k] == curve)
                index = k;
        if (index == copied.GetSize()) {
            if (!my_Entry(curve) || (unsigned long)curve >= entry)
                MY_FAIL(1007);
            GkBSplineCurve* nurb = GetNurbFromCurve((unsigned long)curve);
            if (!nurb)
                MY_FAIL(1007);
            GkCurve* own = nurb;
            // A 126 still belongs to the reader, so the image needs its own copy. The curve made
            // from a 102 is new and goes into the image directly; copying it would leave the first
            // one without an owner.
            if (m_Types[(unsigned long)curve] == 126) {
                own = nullptr;
                long const status = nurb->Copy(m_Context, own);
                if (status != 1000 || !own)
                    MY_FAIL(status != 1000 ? status : 1006);
            }
            index = m_pImage->m_p3DCurves->Add(own);
            copied.Add((unsigned long)curve);
        }
        GkCurve* own = (*m_pImage->m_p3DCurves)[index];
        edge.m_ul3DCurve = index;
        // The edge covers its curve's whole natural interval; the file gives no separate range for
        // it.
        edge.m_Interval = own->GetNaturalInterval();
        m_pImage->m_pEdges->Add(edge);
    }
    return 1000;
}

long GkIgesReader::Parse508_Loop(unsigned long entry)
{
    if (!m_pImage)
        MY_FAIL(1001);
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 508, line, position));
    long const n = GetNextLongParam(line, position);
    if (m_bScanFailed || !my_Fits(5 * n, line))
        MY_FAIL(1007);
    GkLoopData loop;
    loop.m_ulKind = 0;
    // A loop names its edge uses by first index and count. They must therefore follow one another
    // in the list, which holds because the loop below appends them without a break.
    loop.m_ulFirstEdgeuse = m_pImage->m_pEdgeuses->GetSize();
    loop.m_ulEdgeuseCount = (unsigned long)n;
    unsigned long const index = m_pImage->m_pLoops->Add(loop);
    // For a loop this is the index of its record, not a use count; Parse510_Face reads it back.
    m_Uses[entry] = index;
    for (long i = 0; i < n; ++i) {
        long const type = GetNextLongParam(line, position);
        GetNextLongParam(line, position); // EDGE
        long const ndx = GetNextLongParam(line, position);
        long const of = GetNextLongParam(line, position);
        long const k = GetNextLongParam(line, position);
        // Each parameter curve takes two values, a flag and a pointer. They are read past below
        // and not stored, so the use is marked as having no parameter curve.
        if (m_bScanFailed || !my_Fits(2 * k, line))
            MY_FAIL(1007);
        for (long j = 0; j < 2 * k; ++j)
            GetNextLongParam(line, position);
        GkEUData use;
        // Type 1 in a loop of several uses becomes kind 3; alone in its loop it stays 1. Other
        // types keep their number.
        use.m_ulKind = type == 1 && n > 1 ? 3 : (unsigned long)type;
        // The same index, moved from base 1 to base 0, goes into both the edge and the vertex
        // field.
        use.m_ulEdge = use.m_ulVertex = (unsigned long)(ndx - 1);
        use.m_ulLoop = index;
        use.m_bOrientation = (int)of;
        use.m_ulUVCurve = GK_BREPDATA_NONE;
        use.m_lNext = use.m_lMateNext = 0;
        m_pImage->m_pEdgeuses->Add(use);
    }
    if (m_bScanFailed)
        MY_FAIL(1007);
    return 1000;
}

long GkIgesReader::Parse510_Face(unsigned long entry)
{
    if (!m_pImage)
        MY_FAIL(1001);
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 510, line, position));
    long const surfaceEntry = GetNextLongParam(line, position);
    long const n = GetNextLongParam(line, position);
    GetNextLongParam(line, position); // OF
    // A face needs at least one loop, and its surface has to be an earlier entry.
    if (m_bScanFailed || n < 1 || !my_Fits(n, line) || !my_Entry(surfaceEntry) || (unsigned long)surfaceEntry >= entry)
        MY_FAIL(1007);
    GkSurface* surface = GetNurbSurface((unsigned long)surfaceEntry);
    if (!surface)
        MY_FAIL(1007);
    GkSurface* own = nullptr;
    // The copy makes the image independent of the reader's surface, which may be used by other
    // faces or handed out by GetSurfaces.
    MY_PASS(surface->Copy(m_Context, own));
    if (!own)
        MY_FAIL(1006);
    GkFaceData face;
    face.m_ulSurface = m_pImage->m_pSurfaces->Add(own);
    // The parameter domain is the whole natural domain of the surface; trimming is left to the
    // loops.
    face.m_UVDomain = own->GetNaturalUVDomain();
    face.m_bNaturallyTrimmed = 0;
    face.m_ulLoopCount = (unsigned long)n;
    for (long i = 0; i < n; ++i) {
        long const loop = GetNextLongParam(line, position);
        // The loop must have been read as a 508 before this face, because its record index is
        // looked up next.
        if (m_bScanFailed || !my_Entry(loop) || (unsigned long)loop >= entry || m_Types[(unsigned long)loop] != 508)
            MY_FAIL(1007);
        // A face stores only its first loop and a count, so its loops have to lie next to each
        // other. With a first record of 4 and three loops, 4, 5 and 6 are expected; anything else
        // is reported.
        unsigned long const record = m_Uses[(unsigned long)loop];
        if (i == 0)
            face.m_ulFirstLoop = record;
        else if (record != face.m_ulFirstLoop + (unsigned long)i)
            my_assert((unsigned long)__LINE__);
    }
    // As with loops, the slot now holds the record index, which Parse514_Shell uses to find the
    // face.
    m_Uses[entry] = m_pImage->m_pFaces->Add(face);
    return 1000;
}

long GkIgesReader::Parse514_Shell(unsigned long entry)
{
    if (!m_pImage)
        MY_FAIL(1001);
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 514, line, position));
    long const n = GetNextLongParam(line, position);
    // Two values per face, its pointer and its orientation flag.
    if (m_bScanFailed || !my_Fits(2 * n, line))
        MY_FAIL(1007);
    GkShellData shell;
    shell.m_ulKind = 0;
    shell.m_bFaceuseShell = 0;
    // The face uses of this shell start at the present end of the list and are appended in one
    // run, as first index and count require.
    shell.m_ulFirstFaceuse = m_pImage->m_pFaceuses->GetSize();
    shell.m_ulFaceuseCount = (unsigned long)n;
    for (long i = 0; i < n; ++i) {
        long const face = GetNextLongParam(line, position);
        long const of = GetNextLongParam(line, position);
        if (m_bScanFailed || !my_Entry(face) || (unsigned long)face >= entry || m_Types[(unsigned long)face] != 510)
            MY_FAIL(1007);
        GkFaceuseData faceuse;
        // Translates the directory entry into the index of the face record in the image.
        faceuse.m_ulFace = m_Uses[(unsigned long)face];
        faceuse.m_bOrientation = (int)of;
        m_pImage->m_pFaceuses->Add(faceuse);
    }
    m_Uses[entry] = m_pImage->m_pShells->Add(shell);
    return 1000;
}

long GkIgesReader::Parse186_Solid(unsigned long entry)
{
    if (!m_pImage)
        MY_FAIL(1001);
    unsigned long line = 0, position = 0;
    MY_PASS(my_Start(entry, 186, line, position));
    long const shell = GetNextLongParam(line, position);
    long const sof = GetNextLongParam(line, position);
    long const n = GetNextLongParam(line, position);
    if (m_bScanFailed || !my_Fits(2 * n, line))
        MY_FAIL(1007);
    GkRegionData region;
    region.m_ulFirstShell = 0;
    // The solid is one non-void region that holds all shells of the image, starting at the first.
    region.m_ulShellCount = m_pImage->m_pShells->GetSize();
    region.m_bVoid = 0;
    m_pImage->m_pRegions->Add(region);
    // Finds the shell record behind a directory pointer and stores the orientation flag in it;
    // returns 0 if the pointer is not an earlier 514.
    auto setFlag = [&](long pointer, long flag) {
        if (!my_Entry(pointer) || (unsigned long)pointer >= entry || m_Types[(unsigned long)pointer] != 514)
            return 0;
        unsigned long const record = m_Uses[(unsigned long)pointer];
        // Shell indices start again with each image, so a pointer to a shell of an earlier solid
        // can carry an index this image does not have.
        if (record >= m_pImage->m_pShells->GetSize())
            return 0;
        (*m_pImage->m_pShells)[record].m_bFaceuseShell = (int)flag;
        return 1;
    };
    // The outer shell is required; the n void shells follow in the same form, pointer and flag.
    if (!setFlag(shell, sof))
        MY_FAIL(1007);
    for (long i = 0; i < n; ++i) {
        long const hole = GetNextLongParam(line, position);
        long const vof = GetNextLongParam(line, position);
        if (m_bScanFailed || !setFlag(hole, vof))
            MY_FAIL(1007);
    }
    if (m_ulColor && my_Entry((long)m_ulColor) && m_Types[m_ulColor] == 314 && m_Objects[m_ulColor])
        m_pImage->m_Colour = static_cast<GkVector3dAttribute*>(m_Objects[m_ulColor])->GetValue();
    // The finished image moves to the solid's slot, where BuildBrep finds it and the destructor
    // frees it. Clearing m_pImage lets the next vertex list begin another solid.
    m_Objects[entry] = m_pImage;
    m_pImage = nullptr;
    return 1000;
}

// ---- queries --------------------------------------------------------------------------------------

long GkIgesReader::GetCurves(GkTA<GkCurve*>& curves, int onlyUnused, int makeNurbs) const
{
    curves.ReSet();
    for (unsigned long slot = 1; slot < m_Objects.GetSize(); ++slot) {
        long const type = m_Types[slot];
        GkObject* object = m_Objects[slot];
        // The type alone is not enough, since a failed entity has a type but no object.
        if ((type != 126 && type != 102) || !object || (onlyUnused && m_Uses[slot] > 0))
            continue;
        // A converted composite is a new curve that the reader does not keep, so the caller has to
        // free it. The other curves in the list still belong to the reader or to the object that
        // took them, and must not be deleted.
        if (type == 102 && makeNurbs) {
            GkBSplineCurve* nurb = nullptr;
            long const status = static_cast<GkCompositeCurve*>(object)->MakeCompositeNurb(m_Context, nurb);
            if (status != 1000)
                MY_FAIL(status);
            if (nurb)
                curves.Add(nurb);
            continue;
        }
        curves.Add(static_cast<GkCurve*>(object));
    }
    return 1000;
}

long GkIgesReader::GetSurfaces(GkTA<GkSurface*>& surfaces, int onlyUnused) const
{
    surfaces.ReSet();
    for (unsigned long slot = 1; slot < m_Objects.GetSize(); ++slot)
        if (m_Types[slot] == 128 && m_Objects[slot] && !(onlyUnused && m_Uses[slot] > 0))
            surfaces.Add(static_cast<GkSurface*>(m_Objects[slot]));
    return 1000;
}

long GkIgesReader::GetTSurfaces(GkTA<GkCurveBoundedSurface*>& surfaces, int onlyUnused) const
{
    surfaces.ReSet();
    for (unsigned long slot = 1; slot < m_Objects.GetSize(); ++slot)
        if ((m_Types[slot] == 143 || m_Types[slot] == 144) && m_Objects[slot] && !(onlyUnused && m_Uses[slot] > 0))
            surfaces.Add(static_cast<GkCurveBoundedSurface*>(m_Objects[slot]));
    return 1000;
}

long GkIgesReader::GetSolids(GkTA<GkBrep*>& breps)
{
    breps.ReSet();
    for (unsigned long slot = 1; slot < m_Objects.GetSize(); ++slot) {
        if (m_Types[slot] != 186 || !m_Objects[slot])
            continue;
        GkBrep* brep = nullptr;
        // The first solid that cannot be built ends the query; the ones built before it are
        // already in the caller's list.
        MY_PASS(BuildBrep(slot, brep));
        if (!brep)
            MY_FAIL(1006);
        breps.Add(brep);
    }
    return 1000;
}

long GkIgesReader::BuildBrep(unsigned long entry, GkBrep*& brep)
{
    // Set to null first, so the caller does not see a stale pointer on any failure path.
    brep = nullptr;
    // Only a 186 slot holds a solid image, and the cast further down relies on that.
    if (!my_Entry((long)entry) || m_Types[entry] != 186 || !m_Objects[entry]) {
        my_assert((unsigned long)__LINE__);
        MY_FAIL(1006);
    }
    GkBrep* made = new (m_Context) GkBrep;
    if (!made)
        MY_FAIL(1006);
    // The same tolerance that Parse502_VertexList gives the image.
    made->SetTolerance(1e-4);
    GkTA<GkAttribute*> attributes(m_Context);
    long status;
    // An exception would skip the status test below, so the half-built solid is deleted here and
    // the exception passed on unchanged.
    try {
        status = made->MakeTopologyFromData(static_cast<GkBrepData*>(m_Objects[entry]), attributes, 1, 1);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        MY_FAIL(status);
    }
    // Handed over only after success; from here the caller owns the new solid.
    brep = made;
    return 1000;
}
