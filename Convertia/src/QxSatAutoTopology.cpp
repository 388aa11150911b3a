// The SAT topology records (body to point) and the transform record.

namespace {
// Handed to QxSatCopyText as its first argument wherever a CopyTo here copies a text member: the
// wire's containment, the loop type and the edge's two convexity words.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The gate of the bounding-box group shared by the topology records.
bool BoxGroupPresent(unsigned int version, bool shapeManager) { return version >= 800 && !shapeManager; }

// A flag "F"/"T" and, when it is true, count reals.
long ReadFlaggedReals(QxSatAbstractInput& input, bool& present, double* values, int count)
{
    // ReadLogical takes the word for false first and the word for true second, so "F" sets present
    // to false and no reals follow. The values then keep what they held, so a caller must look at
    // present before using them.
    SAT_CHECK(input.ReadLogical(present, "F", "T"));
    if (present)
        for (int i = 0; i < count; ++i)
            SAT_CHECK(input.ReadReal(values[i]));
    // 1000 is the success result, returned once the steps above have passed. 1001 is the one
    // failure code that this code raises itself, through SAT_FAIL.
    return 1000;
}

// Mirrors ReadFlaggedReals field for field. With a count of 6 the record gains either the single
// word "F" or the word "T" and six reals, so stale values behind a false flag never reach the
// output.
long WriteFlaggedReals(QxSatAbstractOutput& output, bool present, double const* values, int count)
{
    SAT_CHECK(output.WriteLogical(present, "F", "T"));
    if (present)
        for (int i = 0; i < count; ++i)
            SAT_CHECK(output.WriteReal(values[i]));
    return 1000;
}

// When the gate is closed nothing is consumed, and present and box keep what they held. A version
// 700 stream skips the group, while a version 800 stream that is not a ShapeManager file must hold
// at least the flag.
long ReadBox(QxSatAbstractInput& input, bool& present, double* box)
{
    if (BoxGroupPresent(input.GetVersion(), input.IsAutodeskShapeManagerFile()))
        SAT_CHECK(ReadFlaggedReals(input, present, box, 6));
    return 1000;
}

// The gate asks the output, not the record. A box read from a version 800 file is therefore
// dropped when writing version 700, and a record without a box still writes "F" at version 800,
// because the reader expects the flag there.
long WriteBox(QxSatAbstractOutput& output, bool present, double const* box)
{
    if (BoxGroupPresent(output.GetVersion(), output.IsAutodeskShapeManagerFile()))
        SAT_CHECK(WriteFlaggedReals(output, present, box, 6));
    return 1000;
}

// Both arrays are taken by reference, so N is deduced from each and a mismatch, such as a box of 6
// copied into a parameter box of 4, does not compile.
template <int N>
void CopyReals(double const (&from)[N], double (&to)[N])
{
    for (int i = 0; i < N; ++i)
        to[i] = from[i];
}


// Each pointer in turn; the first without a new number stops.
long RenumberAll(QxSatRenumberer const& renumberer, std::initializer_list<int*> pointers)
{
    // Works in place through the addresses, so when one pointer stops the loop the ones before it
    // have already been handled. A caller should not go on using a record whose renumbering
    // failed.
    for (int* pointer : pointers)
        SAT_CHECK(renumberer.Renumber(*pointer));
    return 1000;
}

// The order of the list is the order of the fields in the file. Swapping two entries still
// compiles, but puts each index in the wrong member.
long ReadPointers(QxSatAbstractInput& input, std::initializer_list<int*> pointers)
{
    for (int* pointer : pointers)
        SAT_CHECK(input.ReadPointer(*pointer));
    return 1000;
}

// Takes values where ReadPointers takes addresses, since writing changes nothing. Each list must
// name the members in the same order as the list in the matching Read.
long WritePointers(QxSatAbstractOutput& output, std::initializer_list<int> pointers)
{
    for (int pointer : pointers)
        SAT_CHECK(output.WritePointer(pointer));
    return 1000;
}

// These three loop types are followed by a reference and a flag; any other word ends the record.
// Read and Write of the loop both ask here, which keeps the two layouts the same.
bool IsTypedLoop(QxStdString const& word) { return word == "periphery" || word == "u_sep" || word == "hole"; }

} // namespace

// ===========================================================================
// Body
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityBody, QxSatGeomEntityBase, QX_SAT_ENTITY_BODY, "body")

QxSatEntityBody::QxSatEntityBody()
    : m_hasLeadingInt(false), m_leadingInt(0), m_lump(-1), m_wire(-1), m_transform(-1), m_hasBox(false), m_box()
{
}

namespace {

// A whole word as a decimal int, or false.
bool ParseInt(char const* text, int& value)
{
    // strtol moves end past the last digit it used. If end still equals text there was no number
    // at all, and if it does not stand on the closing zero there was trailing text, as in "12a".
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value left here
    // would make a good number look bad.
    errno = 0;
    long const read = std::strtol(text, &end, 10);
    // The INT_MIN and INT_MAX tests matter where long is wider than int: "2147483648" then parses
    // without ERANGE but does not fit an int. Where long is 32 bits, errno catches the same text.
    if (end == text || *end != '\0' || errno != 0 || read < INT_MIN || read > INT_MAX)
        return false;
    // The value is assigned only after every test has passed, so a rejected word leaves the
    // caller's member unchanged.
    value = static_cast<int>(read);
    return true;
}

} // namespace

// Handles two layouts. Below version 2000 the lump pointer comes first; from 2000 on an integer
// may stand ahead of it, and only the first word tells which case applies.
long QxSatEntityBody::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    // The lowest version accepted is 101. The test comes after the base fields have been read, so
    // the stream has already moved on when this fails.
    if (input.GetVersion() <= 100)
        return SAT_FAIL(1001);
    // Cleared on every read, so that an object used before for a file with the integer does not
    // keep claiming to have one.
    m_hasLeadingInt = false;
    if (input.GetVersion() >= 2000) {
        // The lump pointer, or the integer that later versions put ahead of it.
        QxStdString word;
        // ReadPointer cannot be used yet, because the field may be a plain integer. The raw word
        // is fetched and its first character decides.
        SAT_CHECK(input.ReadWord(word));
        SAT_CHECK(QxFOIsOkay(word));
        char const* text = word.c_str();
        if (text[0] == '$') {
            // Skips the dollar sign and parses the rest, so "$12" gives lump 12 and "$-1" gives
            // -1. A lone "$" has no digits and fails.
            if (!ParseInt(text + 1, m_lump))
                return SAT_FAIL(1001);
        } else {
            // With the words "7 $12", 7 goes to m_leadingInt and the lump pointer is then read as
            // a field of its own, giving 12. A word that is neither a pointer nor an integer fails
            // the record.
            if (!ParseInt(text, m_leadingInt))
                return SAT_FAIL(1001);
            m_hasLeadingInt = true;
            SAT_CHECK(input.ReadPointer(m_lump));
        }
        // Both branches have consumed the lump by now, so the wire and transform follow at the
        // same place in either layout.
        SAT_CHECK(ReadPointers(input, {&m_wire, &m_transform}));
        SAT_CHECK(ReadBox(input, m_hasBox, m_box));
        return 1000;
    }
    // Before version 2000 there is no integer to look for, so all three pointers can be read in
    // one go.
    SAT_CHECK(ReadPointers(input, {&m_lump, &m_wire, &m_transform}));
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityBody::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    if (output.GetVersion() <= 100)
        return SAT_FAIL(1001);
    // Written only if the record was read with one and the target version can hold it. Writing
    // such a body as version 1900 drops the integer, since a reader of that version takes the
    // first field as the lump.
    if (m_hasLeadingInt && output.GetVersion() >= 2000)
        SAT_CHECK(output.WriteInt(m_leadingInt));
    SAT_CHECK(WritePointers(output, {m_lump, m_wire, m_transform}));
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityBody::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // m_leadingInt stays out of the list: it is read and written as a plain integer, not as a
    // pointer to a record, and must keep its value.
    SAT_CHECK(RenumberAll(renumberer, {&m_lump, &m_wire, &m_transform}));
    return 1000;
}

// The base part goes first, then the members one by one. The target must be an existing object, as
// it is written through directly. A member added to this class must be added here too, or copies
// will silently keep their default.
long QxSatEntityBody::CopyTo(QxSatEntityBody* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_hasLeadingInt = m_hasLeadingInt;
    target->m_leadingInt = m_leadingInt;
    target->m_lump = m_lump;
    target->m_wire = m_wire;
    target->m_transform = m_transform;
    // The flag and the six reals are copied even when the flag is false; the reals then mean
    // nothing, but copying them does no harm.
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    return 1000;
}

// ===========================================================================
// Lump
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityLump, QxSatGeomEntityBase, QX_SAT_ENTITY_LUMP, "lump")

QxSatEntityLump::QxSatEntityLump() : m_nextLump(-1), m_shell(-1), m_body(-1), m_hasBox(false), m_box() {}

// The three pointers stand in the same order for every version; only the box depends on the
// version.
long QxSatEntityLump::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_nextLump, &m_shell, &m_body}));
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityLump::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_nextLump, m_shell, m_body}));
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityLump::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // Runs over the same pointers that Read fills. A pointer left out here would still hold its
    // old index after the records have been given new numbers.
    SAT_CHECK(RenumberAll(renumberer, {&m_nextLump, &m_shell, &m_body}));
    return 1000;
}

long QxSatEntityLump::CopyTo(QxSatEntityLump* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_nextLump = m_nextLump;
    target->m_shell = m_shell;
    target->m_body = m_body;
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    return 1000;
}

// ===========================================================================
// Wire
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityWire, QxSatGeomEntityBase, QX_SAT_ENTITY_WIRE, "wire")

QxSatEntityWire::QxSatEntityWire()
    : m_nextWire(-1), m_coedge(-1), m_owner(-1), m_subshell(-1), m_hasBox(false), m_box()
{
}

long QxSatEntityWire::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_nextWire, &m_coedge, &m_owner}));
    // Version 106 itself does not have these two fields; 107 is the first that does. They come and
    // go together, and the subshell precedes the containment word.
    if (input.GetVersion() > 106) {
        SAT_CHECK(input.ReadPointer(m_subshell));
        SAT_CHECK(input.ReadEnum(m_containment));
    }
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityWire::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_nextWire, m_coedge, m_owner}));
    // The same bound as in Read. If one side were changed alone, the fields after this point would
    // be read one or two places off.
    if (output.GetVersion() > 106) {
        SAT_CHECK(output.WritePointer(m_subshell));
        SAT_CHECK(output.WriteEnum(m_containment));
    }
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityWire::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // The list does not depend on the version, so the default -1 of a subshell that was not in the
    // file is handed to Renumber as well.
    SAT_CHECK(RenumberAll(renumberer, {&m_nextWire, &m_coedge, &m_owner, &m_subshell}));
    return 1000;
}

long QxSatEntityWire::CopyTo(QxSatEntityWire* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_nextWire = m_nextWire;
    target->m_coedge = m_coedge;
    target->m_owner = m_owner;
    target->m_subshell = m_subshell;
    // Text goes through QxSatCopyText and its result is checked, unlike the numbers around it,
    // which are plain assignments with nothing to fail.
    SAT_CHECK(QxSatCopyText(kSource, m_containment, target->m_containment));
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    return 1000;
}

// ===========================================================================
// Shell
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityShell, QxSatGeomEntityBase, QX_SAT_ENTITY_SHELL, "shell")

QxSatEntityShell::QxSatEntityShell()
    : m_nextShell(-1), m_subshell(-1), m_face(-1), m_wire(-1), m_lump(-1), m_hasBox(false), m_box()
{
}

// The wire pointer sits between the face and the lump, which is why the lump is read on its own
// afterwards and not in the first list.
long QxSatEntityShell::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_nextShell, &m_subshell, &m_face}));
    // Up to version 106 the field is absent, and m_wire is set to -1 so that no index from an
    // earlier read stays behind.
    if (input.GetVersion() > 106)
        SAT_CHECK(input.ReadPointer(m_wire));
    else
        m_wire = -1;
    SAT_CHECK(input.ReadPointer(m_lump));
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityShell::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_nextShell, m_subshell, m_face}));
    // For version 106 and below the wire is left out and the lump directly follows the face, as
    // Read expects.
    if (output.GetVersion() > 106)
        SAT_CHECK(output.WritePointer(m_wire));
    SAT_CHECK(output.WritePointer(m_lump));
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityShell::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    SAT_CHECK(RenumberAll(renumberer, {&m_nextShell, &m_subshell, &m_face, &m_wire, &m_lump}));
    return 1000;
}

long QxSatEntityShell::CopyTo(QxSatEntityShell* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_nextShell = m_nextShell;
    target->m_subshell = m_subshell;
    target->m_face = m_face;
    target->m_wire = m_wire;
    target->m_lump = m_lump;
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    return 1000;
}

// ===========================================================================
// Face
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityFace, QxSatGeomEntityBase, QX_SAT_ENTITY_FACE, "face")

QxSatEntityFace::QxSatEntityFace()
    : m_nextFace(-1), m_loop(-1), m_shell(-1), m_subshell(-1), m_surface(-1), m_sense(false), m_doubleSided(false),
      m_containment(false), m_hasBox(false), m_box(), m_hasParamBox(false), m_paramBox()
{
}

long QxSatEntityFace::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_nextFace, &m_loop, &m_shell, &m_subshell, &m_surface}));
    // "forward" is stored as false and "reversed" as true, so m_sense means reversed.
    SAT_CHECK(input.ReadLogical(m_sense, "forward", "reversed"));
    // Both flags are reset first because the file may leave out one or both of them: neither is
    // there below version 105, and a single-sided face has no containment.
    m_doubleSided = false;
    m_containment = false;
    if (input.GetVersion() >= 105) {
        SAT_CHECK(input.ReadLogical(m_doubleSided, "single", "double"));
        // The containment word exists only for a double-sided face. "double in" sets both flags,
        // "double out" sets only the first, and after "single" the next field already belongs to
        // the box or whatever follows.
        if (m_doubleSided)
            SAT_CHECK(input.ReadLogical(m_containment, "out", "in"));
    }
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    // The parameter box has its own, later gate than the bounding box and holds four reals instead
    // of six. A version 900 file can have the first box but not this one.
    if (input.GetVersion() >= 1000 && !input.IsAutodeskShapeManagerFile())
        SAT_CHECK(ReadFlaggedReals(input, m_hasParamBox, m_paramBox, 4));
    return 1000;
}

long QxSatEntityFace::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_nextFace, m_loop, m_shell, m_subshell, m_surface}));
    SAT_CHECK(output.WriteLogical(m_sense, "forward", "reversed"));
    if (output.GetVersion() >= 105) {
        SAT_CHECK(output.WriteLogical(m_doubleSided, "single", "double"));
        // A single-sided face writes no containment word, whatever m_containment holds. Writing it
        // anyway would shift every later field for the reader.
        if (m_doubleSided)
            SAT_CHECK(output.WriteLogical(m_containment, "out", "in"));
    }
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    if (output.GetVersion() >= 1000 && !output.IsAutodeskShapeManagerFile())
        SAT_CHECK(WriteFlaggedReals(output, m_hasParamBox, m_paramBox, 4));
    return 1000;
}

long QxSatEntityFace::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // Covers the surface as well as the topology links, since it is held by index in the same way.
    SAT_CHECK(RenumberAll(renumberer, {&m_nextFace, &m_loop, &m_shell, &m_subshell, &m_surface}));
    return 1000;
}

long QxSatEntityFace::CopyTo(QxSatEntityFace* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_nextFace = m_nextFace;
    target->m_loop = m_loop;
    target->m_shell = m_shell;
    target->m_subshell = m_subshell;
    target->m_surface = m_surface;
    target->m_sense = m_sense;
    target->m_doubleSided = m_doubleSided;
    target->m_containment = m_containment;
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    target->m_hasParamBox = m_hasParamBox;
    CopyReals(m_paramBox, target->m_paramBox);
    return 1000;
}

// ===========================================================================
// Loop
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityLoop, QxSatGeomEntityBase, QX_SAT_ENTITY_LOOP, "loop")

QxSatEntityLoop::QxSatEntityLoop()
    : m_nextLoop(-1), m_coedge(-1), m_face(-1), m_hasBox(false), m_box(), m_loopTypeRef(-1), m_loopTypeFlag(false)
{
}

long QxSatEntityLoop::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_nextLoop, &m_coedge, &m_face}));
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    // The loop type follows the box and needs version 1000 or later outside ShapeManager files.
    // With the gate closed the three loop type members keep their earlier values.
    if (input.GetVersion() >= 1000 && !input.IsAutodeskShapeManagerFile()) {
        SAT_CHECK(input.ReadWord(m_loopType));
        // The word decides how long the record is. "hole" is followed by a pointer and an "F" or
        // "T", while a word not on the list is followed by nothing more.
        if (IsTypedLoop(m_loopType)) {
            SAT_CHECK(input.ReadPointer(m_loopTypeRef));
            SAT_CHECK(input.ReadLogical(m_loopTypeFlag, "F", "T"));
        }
    }
    return 1000;
}

long QxSatEntityLoop::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_nextLoop, m_coedge, m_face}));
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    if (output.GetVersion() >= 1000 && !output.IsAutodeskShapeManagerFile()) {
        // From version 1000 on the type word is a required field, so the text is checked before it
        // is written.
        SAT_CHECK(QxFOIsOkay(m_loopType));
        SAT_CHECK(output.WriteWord(m_loopType));
        // For other types the reference and the flag are skipped, even if the members hold values,
        // because Read would not look for them.
        if (IsTypedLoop(m_loopType)) {
            SAT_CHECK(output.WritePointer(m_loopTypeRef));
            SAT_CHECK(output.WriteLogical(m_loopTypeFlag, "F", "T"));
        }
    }
    return 1000;
}

long QxSatEntityLoop::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // m_loopTypeRef points to a record like the others, so it must be renumbered too; for untyped
    // loops it is normally still the -1 from the constructor.
    SAT_CHECK(RenumberAll(renumberer, {&m_nextLoop, &m_coedge, &m_face, &m_loopTypeRef}));
    return 1000;
}

long QxSatEntityLoop::CopyTo(QxSatEntityLoop* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_nextLoop = m_nextLoop;
    target->m_coedge = m_coedge;
    target->m_face = m_face;
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    SAT_CHECK(QxSatCopyText(kSource, m_loopType, target->m_loopType));
    target->m_loopTypeRef = m_loopTypeRef;
    target->m_loopTypeFlag = m_loopTypeFlag;
    return 1000;
}

// ===========================================================================
// Coedge and tolerant coedge
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityCoedge, QxSatGeomEntityBase, QX_SAT_ENTITY_COEDGE, "coedge")

QxSatEntityCoedge::QxSatEntityCoedge()
    : m_nextCoedge(-1), m_previousCoedge(-1), m_partner(-1), m_edge(-1), m_senseNumber(0), m_sense(false),
      m_owner(-1), m_pcurve(-1)
{
}

long QxSatEntityCoedge::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_nextCoedge, &m_previousCoedge, &m_partner, &m_edge}));
    // Up to version 201 the sense is an integer, from 202 on it is a word. Each form has its own
    // member, and only the one that matches the version is filled.
    if (input.GetVersion() <= 201)
        SAT_CHECK(input.ReadInt(m_senseNumber));
    else
        SAT_CHECK(input.ReadLogical(m_sense, "forward", "reversed"));
    // The owner and pcurve come after the sense in the file, so they cannot join the first list of
    // pointers.
    SAT_CHECK(ReadPointers(input, {&m_owner, &m_pcurve}));
    return 1000;
}

long QxSatEntityCoedge::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_nextCoedge, m_previousCoedge, m_partner, m_edge}));
    // Picks the member by the output version, not by how the record was read.
    if (output.GetVersion() <= 201)
        SAT_CHECK(output.WriteInt(m_senseNumber));
    else
        SAT_CHECK(output.WriteLogical(m_sense, "forward", "reversed"));
    SAT_CHECK(WritePointers(output, {m_owner, m_pcurve}));
    return 1000;
}

long QxSatEntityCoedge::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    SAT_CHECK(RenumberAll(renumberer, {&m_nextCoedge, &m_previousCoedge, &m_partner, &m_edge, &m_owner, &m_pcurve}));
    return 1000;
}

long QxSatEntityCoedge::CopyTo(QxSatEntityCoedge* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_nextCoedge = m_nextCoedge;
    target->m_previousCoedge = m_previousCoedge;
    target->m_partner = m_partner;
    target->m_edge = m_edge;
    // Both forms of the sense are copied, since the copy does not record which of them the source
    // was read with.
    target->m_senseNumber = m_senseNumber;
    target->m_sense = m_sense;
    target->m_owner = m_owner;
    target->m_pcurve = m_pcurve;
    return 1000;
}

// The name lists the derived type first and its base after the hyphen, matching the class, which
// extends the plain coedge record.
QX_SAT_DEFINE_ENTITY(QxSatEntityTCoedge, QxSatEntityCoedge, QX_SAT_ENTITY_TCOEDGE, "tcoedge-coedge")

QxSatEntityTCoedge::QxSatEntityTCoedge() : m_paramStart(0.0), m_paramEnd(0.0), m_hasBox(false), m_box() {}

// The whole coedge record comes first, then the parameter range, then a box. The additions hold no
// pointers, so the renumbering of the coedge covers this type as well.
long QxSatEntityTCoedge::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityCoedge::Read(input));
    SAT_CHECK(input.ReadReal(m_paramStart));
    SAT_CHECK(input.ReadReal(m_paramEnd));
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityTCoedge::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityCoedge::Write(output));
    SAT_CHECK(output.WriteReal(m_paramStart));
    SAT_CHECK(output.WriteReal(m_paramEnd));
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    return 1000;
}

// Copying starts with the coedge part, which in turn copies the common base, so each level handles
// only its own members.
long QxSatEntityTCoedge::CopyTo(QxSatEntityTCoedge* target) const
{
    SAT_CHECK(QxSatEntityCoedge::CopyTo(target));
    target->m_paramStart = m_paramStart;
    target->m_paramEnd = m_paramEnd;
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    return 1000;
}

// ===========================================================================
// Edge and tolerant edge
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityEdge, QxSatGeomEntityBase, QX_SAT_ENTITY_EDGE, "edge")

QxSatEntityEdge::QxSatEntityEdge()
    : m_startVertex(-1), m_startParam(0.0), m_endVertex(-1), m_endParam(0.0), m_coedge(-1), m_curve(-1),
      m_sense(false), m_hasBox(false), m_box()
{
}

namespace {

// Parameters are in the oldest files and again in the newer ones.
bool EdgeParametersPresent(unsigned int version) { return version <= 100 || version > 400; }

} // namespace

long QxSatEntityEdge::Read(QxSatAbstractInput& input)
{
    // Worked out once, so that the start and end parameters are either both read or both skipped.
    // Versions up to 100 have them, 101 to 400 do not, and 401 and above have them again.
    bool parameters = EdgeParametersPresent(input.GetVersion());
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(input.ReadPointer(m_startVertex));
    // Each parameter directly follows its own vertex. That is why the vertices are read one by one
    // and not through ReadPointers.
    if (parameters)
        SAT_CHECK(input.ReadReal(m_startParam));
    SAT_CHECK(input.ReadPointer(m_endVertex));
    if (parameters)
        SAT_CHECK(input.ReadReal(m_endParam));
    SAT_CHECK(ReadPointers(input, {&m_coedge, &m_curve}));
    SAT_CHECK(input.ReadLogical(m_sense, "forward", "reversed"));
    // A different test from the one for the parameters: files of version 100 and below have
    // parameters but no convexity words.
    if (input.GetVersion() > 400) {
        SAT_CHECK(input.ReadWord(m_convexityLength));
        SAT_CHECK(input.ReadWord(m_convexity));
    }
    SAT_CHECK(ReadBox(input, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityEdge::Write(QxSatAbstractOutput& output) const
{
    bool parameters = EdgeParametersPresent(output.GetVersion());
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(output.WritePointer(m_startVertex));
    if (parameters)
        SAT_CHECK(output.WriteReal(m_startParam));
    SAT_CHECK(output.WritePointer(m_endVertex));
    if (parameters)
        SAT_CHECK(output.WriteReal(m_endParam));
    SAT_CHECK(WritePointers(output, {m_coedge, m_curve}));
    SAT_CHECK(output.WriteLogical(m_sense, "forward", "reversed"));
    // m_convexityLength goes out before m_convexity. Both are words, so swapping them would not be
    // noticed when reading back.
    if (output.GetVersion() > 400) {
        SAT_CHECK(output.WriteWord(m_convexityLength));
        SAT_CHECK(output.WriteWord(m_convexity));
    }
    SAT_CHECK(WriteBox(output, m_hasBox, m_box));
    return 1000;
}

long QxSatEntityEdge::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // Only the indexes are listed; the start and end parameters are reals and do not change with
    // the numbering.
    SAT_CHECK(RenumberAll(renumberer, {&m_startVertex, &m_endVertex, &m_coedge, &m_curve}));
    return 1000;
}

long QxSatEntityEdge::CopyTo(QxSatEntityEdge* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_startVertex = m_startVertex;
    target->m_startParam = m_startParam;
    target->m_endVertex = m_endVertex;
    target->m_endParam = m_endParam;
    target->m_coedge = m_coedge;
    target->m_curve = m_curve;
    target->m_sense = m_sense;
    // A failure in either text copy ends the function before the box is copied, so a target is
    // complete only when 1000 comes back.
    SAT_CHECK(QxSatCopyText(kSource, m_convexityLength, target->m_convexityLength));
    SAT_CHECK(QxSatCopyText(kSource, m_convexity, target->m_convexity));
    target->m_hasBox = m_hasBox;
    CopyReals(m_box, target->m_box);
    return 1000;
}

// Built like the tolerant coedge: a plain edge record with extra data at its end, named with the
// derived type first.
QX_SAT_DEFINE_ENTITY(QxSatEntityTEdge, QxSatEntityEdge, QX_SAT_ENTITY_TEDGE, "tedge-edge")

QxSatEntityTEdge::QxSatEntityTEdge() : m_tolerance(0.0) {}

// The tolerance is read without a version test, so it is expected in every record of this type,
// right after the edge's box or, without one, its last edge field.
long QxSatEntityTEdge::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityEdge::Read(input));
    SAT_CHECK(input.ReadReal(m_tolerance));
    return 1000;
}

long QxSatEntityTEdge::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityEdge::Write(output));
    SAT_CHECK(output.WriteReal(m_tolerance));
    return 1000;
}

long QxSatEntityTEdge::CopyTo(QxSatEntityTEdge* target) const
{
    SAT_CHECK(QxSatEntityEdge::CopyTo(target));
    target->m_tolerance = m_tolerance;
    return 1000;
}

// ===========================================================================
// Vertex and point
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityVertex, QxSatGeomEntityBase, QX_SAT_ENTITY_VERTEX, "vertex")

QxSatEntityVertex::QxSatEntityVertex() : m_edge(-1), m_point(-1) {}

// The layout is the same for every version: the edge first, then the point that holds the
// position.
long QxSatEntityVertex::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(ReadPointers(input, {&m_edge, &m_point}));
    return 1000;
}

long QxSatEntityVertex::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(WritePointers(output, {m_edge, m_point}));
    return 1000;
}

long QxSatEntityVertex::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // The point is a separate record, so its index moves with the numbering just like the edge's.
    SAT_CHECK(RenumberAll(renumberer, {&m_edge, &m_point}));
    return 1000;
}

long QxSatEntityVertex::CopyTo(QxSatEntityVertex* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_edge = m_edge;
    target->m_point = m_point;
    return 1000;
}

QX_SAT_DEFINE_ENTITY(QxSatEntityPoint, QxSatGeomEntityBase, QX_SAT_ENTITY_POINT, "point")

QxSatEntityPoint::QxSatEntityPoint() {}

long QxSatEntityPoint::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(input.ReadPosition(m_position));
    return 1000;
}

long QxSatEntityPoint::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(output.WritePosition(m_position));
    return 1000;
}

// A point has no pointers of its own, only a position, so the base class does all the work.
long QxSatEntityPoint::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    return 1000;
}

long QxSatEntityPoint::CopyTo(QxSatEntityPoint* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_position = m_position;
    return 1000;
}

// ===========================================================================
// Matrix, transformation and transform record
// ===========================================================================

QxSatMatrix::QxSatMatrix() {}

QxSatMatrix::~QxSatMatrix() {}

QxSatTypeTag QxSatMatrix::GetType() const { return QX_SAT_MATRIX; }

char const* QxSatMatrix::GetTypeName() const { return "matrix"; }

long QxSatMatrix::Create(QxSatMatrix*& out) const { return QxSatCreateOf<QxSatMatrix>(out); }

long QxSatMatrix::MakeCopy(QxSatMatrix*& out) const { return QxSatCopyOf(*this, out); }

// Matches only its own tag, so the answer is false for any other type, the transformation
// included.
bool QxSatMatrix::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_MATRIX; }

// The rows are read in order, with no version test. Reading them in another order would permute
// the matrix without any error.
long QxSatMatrix::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadVector(m_row1));
    SAT_CHECK(input.ReadVector(m_row2));
    SAT_CHECK(input.ReadVector(m_row3));
    return 1000;
}

long QxSatMatrix::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WriteVector(m_row1));
    SAT_CHECK(output.WriteVector(m_row2));
    SAT_CHECK(output.WriteVector(m_row3));
    return 1000;
}

// Copies the rows directly, with no base step before them as the entity records have.
long QxSatMatrix::CopyTo(QxSatMatrix* target) const
{
    target->m_row1 = m_row1;
    target->m_row2 = m_row2;
    target->m_row3 = m_row3;
    return 1000;
}

QxSatMatrix* QxSatMatrix::Get(QxSatFile const&, int) { return nullptr; }

long QxSatMatrix::BuildObjectFactory(QxFactory<QxStdString, QxSatMatrix>&) { return 1000; }

// Starts as an identity: ones on the matrix diagonal, a scale of 1 and all three flags off. The
// other matrix elements and the translation are left to the defaults of their own types.
QxSatTransf::QxSatTransf() : m_scale(1.0), m_rotate(false), m_reflect(false), m_shear(false)
{
    m_matrix.m_row1.x = 1.0;
    m_matrix.m_row2.y = 1.0;
    m_matrix.m_row3.z = 1.0;
}

QxSatTransf::~QxSatTransf() {}

QxSatTypeTag QxSatTransf::GetType() const { return QX_SAT_TRANSF; }

char const* QxSatTransf::GetTypeName() const { return "transf"; }

long QxSatTransf::Create(QxSatTransf*& out) const { return QxSatCreateOf<QxSatTransf>(out); }

long QxSatTransf::MakeCopy(QxSatTransf*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatTransf::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_TRANSF; }

// The order is the matrix, the translation, the scale and then three words. "rotate no_reflect
// no_shear" gives true, false, false. The flags are taken as the file states them and are not
// compared with the matrix.
long QxSatTransf::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(m_matrix.Read(input));
    SAT_CHECK(input.ReadVector(m_translation));
    SAT_CHECK(input.ReadReal(m_scale));
    SAT_CHECK(input.ReadLogical(m_rotate, "no_rotate", "rotate"));
    SAT_CHECK(input.ReadLogical(m_reflect, "no_reflect", "reflect"));
    SAT_CHECK(input.ReadLogical(m_shear, "no_shear", "shear"));
    return 1000;
}

long QxSatTransf::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(m_matrix.Write(output));
    SAT_CHECK(output.WriteVector(m_translation));
    SAT_CHECK(output.WriteReal(m_scale));
    SAT_CHECK(output.WriteLogical(m_rotate, "no_rotate", "rotate"));
    SAT_CHECK(output.WriteLogical(m_reflect, "no_reflect", "reflect"));
    SAT_CHECK(output.WriteLogical(m_shear, "no_shear", "shear"));
    return 1000;
}

long QxSatTransf::CopyTo(QxSatTransf* target) const
{
    // The matrix is a member held by value, so it is copied into the target's own matrix and the
    // two objects share nothing through it.
    SAT_CHECK(m_matrix.CopyTo(&target->m_matrix));
    target->m_translation = m_translation;
    target->m_scale = m_scale;
    target->m_rotate = m_rotate;
    target->m_reflect = m_reflect;
    target->m_shear = m_shear;
    return 1000;
}

QxSatTransf* QxSatTransf::Get(QxSatFile const&, int) { return nullptr; }

long QxSatTransf::BuildObjectFactory(QxFactory<QxStdString, QxSatTransf>&) { return 1000; }

// Derives from QxSatEntityBase and not from QxSatGeomEntityBase as the topology records do, so its
// Read, Write and CopyTo must begin with that class's versions.
QX_SAT_DEFINE_ENTITY(QxSatEntityTransform, QxSatEntityBase, QX_SAT_ENTITY_TRANSFORM, "transform")

QxSatEntityTransform::QxSatEntityTransform() {}

long QxSatEntityTransform::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityBase::Read(input));
    // The transformation is stored inside the record itself and not behind a pointer, so nothing
    // in this part needs renumbering.
    SAT_CHECK(m_transf.Read(input));
    return 1000;
}

long QxSatEntityTransform::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityBase::Write(output));
    SAT_CHECK(m_transf.Write(output));
    return 1000;
}

long QxSatEntityTransform::CopyTo(QxSatEntityTransform* target) const
{
    SAT_CHECK(QxSatEntityBase::CopyTo(target));
    SAT_CHECK(m_transf.CopyTo(&target->m_transf));
    return 1000;
}
