// The SAT exporter: neutral points, curves, surfaces and B-reps as records of
// a SAT image, with the header, attribute records and the numbering that
// puts bodies first.

static char const* const kSource = "QxSpxSatWrite";
#include "QxSpxSatInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// A new record of class T stored in the creator's file with the attributes.
template <class T>
long StoreNew(QxSpxSatCreator& creator, QxSpxAttribute const* attributes, T*& record, int& n)
{
    // The record goes into the file before the caller fills its fields. Callers depend on this: n
    // exists at once, so children can be written with their parent's number, while the pointer in
    // record is still used to set links afterwards.
    record = new (std::nothrow) T;
    if (!record)
        return SAT_FAIL(1002);
    SAT_CHECK(creator.StoreEntity(record, attributes, n));
    return 1000;
}

// The condition is turned into a status, so a broken assumption ends the export with an error code
// that travels up through the callers. The line is passed in because __LINE__ inside this function
// would name the same place each time.
long Assert(bool condition, int line)
{
    long const status = qx_assert2(condition, kSource, static_cast<std::uint32_t>(line), 1005L);
    if (status != 1000)
        return QxSatFail(kSource, status, line);
    return 1000;
}
// This has to stay a macro so that __LINE__ expands where the assertion is written. The inner
// parentheses keep the condition together as one argument to Assert.
#define SAT_ASSERT(condition) SAT_CHECK(Assert((condition), __LINE__))

// The direction is held twice and both fields must agree. Forward in the ring code reads
// m_senseNumber for versions up to 201 and m_sense for later ones. Both count reversal: a forward
// coedge has false and 0, a backward one true and 1.
void SetSense(QxSatEntityCoedge& coedge, bool forward)
{
    coedge.m_sense = !forward;
    coedge.m_senseNumber = forward ? 0 : 1;
}

// The exporter does not work out whether an edge is convex. Both kinds of edge, those of a B-rep
// and those of a single curve, get the same fixed entries here.
void SetConvexity(QxSatEntityEdge& edge)
{
    edge.m_convexityLength = "7";
    edge.m_convexity = "unknown";
}

} // namespace

// The two overloads let FixLinks stay one template although the link field has a different name in
// each record type. A further type for the list needs an overload here as well as an explicit
// instantiation below.
static void SetNext(QxSatEntityShell* shell, int next) { shell->m_nextShell = next; }
static void SetNext(QxSatEntityLump* lump, int next) { lump->m_nextLump = next; }

// The order of registration becomes the order of the chain. The two vectors run in parallel, so
// record and n must belong to the same stored entity.
template <class T>
long QxSatLinkedConstructionAid<T>::Register(T* record, int n)
{
    m_records.push_back(record);
    m_numbers.push_back(n);
    return 1000;
}

// This is called once after the last Register, since a record can only point to its successor when
// that one has a number. With numbers 5, 9 and 14 the links become 5 to 9, 9 to 14, and 14 to -1.
template <class T>
long QxSatLinkedConstructionAid<T>::FixLinks()
{
    // An empty list is an error, not an empty chain. WriteBody relies on this to refuse a brep
    // that has no shells.
    SAT_ASSERT(!m_records.empty());
    for (std::size_t i = 0; i < m_records.size(); ++i)
        SetNext(m_records[i], i + 1 < m_numbers.size() ? m_numbers[i + 1] : -1);
    return 1000;
}

// The member templates are defined in this source file, so the types used elsewhere have to be
// instantiated here by name.
template class QxSatLinkedConstructionAid<QxSatEntityShell>;
template class QxSatLinkedConstructionAid<QxSatEntityLump>;

// ---------------------------------------------------------------------------
// Construction, header and attributes
// ---------------------------------------------------------------------------

QxSpxSatCreator::QxSpxSatCreator(QxSatFile& file, double tolerance, QxExportOptions const& options)
    : QxSpxExporterInterface(tolerance), m_file(file), m_tolerance(tolerance),
      m_version(options.satVersion.IsDataPresent() ? options.satVersion.Get() : 500), m_offsetSurfaces(true),
      m_logger(nullptr), m_faceForm(nullptr)
{
}

QxSpxSatCreator::~QxSpxSatCreator() {}

// This resets the header to its starting values and so belongs before the other header calls. In
// particular it sets the units back to -1.0, which would undo an earlier SetUnits.
long QxSpxSatCreator::Prelude(QxStdString const& fileName)
{
    SAT_CHECK(QxFOIsOkay(fileName));
    QxSatHeader& header = m_file.GetHeader();
    // The version comes from the export options, or is 500 if they give none. The same value later
    // decides how WriteBody and WriteWire lay out a single curve.
    header.m_version = m_version;
    // The count is a placeholder, because the number of records is known only once writing has
    // ended; Postlude puts in the final one.
    header.m_recordCount = 0;
    header.m_flags = 0;
    header.m_units = -1.0;
    header.m_resabs = 1e-6;
    header.m_resnor = 1e-10;
    SAT_CHECK(SetProductName(fileName));
    SAT_CHECK(SetFileName(fileName));
    SAT_CHECK(SetAuthor(QxStdString("Unknown")));
    SAT_CHECK(SetOrganization(QxStdString("Unknown")));
    SAT_CHECK(SetSoftwareName(QxStdString("Quorvex Translators")));
    SAT_CHECK(SetPreprocessorName(QxStdString("Quorvex SAT v1.2.5")));
    return 1000;
}

// This must run after the last entity has been written: it counts the records and bodies, dates
// the header and then rearranges the entities.
long QxSpxSatCreator::Postlude()
{
    QxSatHeader& header = m_file.GetHeader();
    header.m_recordCount = static_cast<int>(m_file.GetNumberEntities());
    header.m_bodyCount = static_cast<int>(m_bodies.size());
    std::time_t now = std::time(nullptr);
    char const* text = std::ctime(&now);
    std::size_t length = text ? std::strlen(text) : 0;
    SAT_ASSERT(length > 1);
    QxStdString date;
    // The text from ctime ends in a line break, which must not get into the header. Stopping at i
    // + 1 < length drops that last character, so 25 characters give a date of 24.
    for (std::size_t i = 0; i + 1 < length; ++i)
        date += text[i];
    SAT_CHECK(QxFOIsOkay(date));
    header.m_date = date;
    SAT_CHECK(QxFOIsOkay(header.m_date));
    // The move comes last because m_bodies holds the numbers the bodies got when they were stored,
    // and those describe the order before the move.
    SAT_CHECK(m_file.MoveEntitiesUp(m_bodies));
    return 1000;
}

long QxSpxSatCreator::SetProductName(QxStdString const&) { return 1000; }
long QxSpxSatCreator::SetFileName(QxStdString const&) { return 1000; }
long QxSpxSatCreator::SetAuthor(QxStdString const&) { return 1000; }
long QxSpxSatCreator::SetOrganization(QxStdString const&) { return 1000; }

long QxSpxSatCreator::SetSoftwareName(QxStdString const& name)
{
    SAT_CHECK(QxFOIsOkay(name));
    m_file.GetHeader().m_productId = name;
    SAT_CHECK(QxFOIsOkay(m_file.GetHeader().m_productId));
    return 1000;
}

long QxSpxSatCreator::SetPreprocessorName(QxStdString const& name)
{
    SAT_CHECK(QxFOIsOkay(name));
    m_file.GetHeader().m_acisVersion = name;
    SAT_CHECK(QxFOIsOkay(m_file.GetHeader().m_acisVersion));
    return 1000;
}

// Without units the header keeps the same -1.0 that Prelude writes. Otherwise it stores the
// conversion factor between millimetres and the given unit.
long QxSpxSatCreator::SetUnits(QxUnits units)
{
    m_file.GetHeader().m_units = units == QX_NO_UNITS ? -1.0 : ConversionFactor(QX_MILLIMETERS, units);
    return 1000;
}

void QxSpxSatCreator::SetOffsetSurfaceWriting(bool value) { m_offsetSurfaces = value; }

// WritePcurve does not fit a parameter curve to the range of its edge. Apart from the mapping by
// the face form it keeps the curve's own range or negates it, so it counts on curves that already
// run in step with their edges.
bool QxSpxSatCreator::InterfaceRequiresSyncedUVCurves() const { return true; }

// The record has to be added first, since its attributes name it as their owner by the number n
// that AddEntity gives out.
long QxSpxSatCreator::StoreEntity(QxSatEntityBase* record, QxSpxAttribute const* attributes, int& n)
{
    SAT_CHECK(m_file.AddEntity(record, n));
    SAT_CHECK(WriteAttributes(attributes, static_cast<unsigned int>(n), record));
    return 1000;
}

// The record ends up pointing at the head of its attribute chain, or at -1 when no attribute led
// to a record.
long QxSpxSatCreator::WriteAttributes(QxSpxAttribute const* first, unsigned int owner, QxSatEntityBase* record)
{
    int number = -1;
    SAT_CHECK(WriteAttributes(first, owner, number));
    record->m_attrib = number;
    return 1000;
}

// The work takes two passes. All attributes are stored first to obtain their numbers, and then the
// records are linked both ways, because a forward link needs the number of a record that is stored
// later.
long QxSpxSatCreator::WriteAttributes(QxSpxAttribute const* first, unsigned int owner, int& firstNumber)
{
    std::vector<QxSatEntityAttribBase*> records;
    std::vector<int> numbers;
    for (QxSpxAttribute const* a = first; a; a = a->GetNextAttribute()) {
        QxSatEntityAttribBase* record = nullptr;
        int n = -1;
        SAT_CHECK(WriteAttribute(a, owner, record, n));
        // Attributes of a type that is not exported come back without a record and are left out of
        // the chain. Given types 1, 7 and 5, with records 12 and 13 made for the first and last,
        // 12 points on to 13 and 13 back to 12.
        if (record) {
            records.push_back(record);
            numbers.push_back(n);
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i]->m_nextAttrib = i + 1 < records.size() ? numbers[i + 1] : -1;
        records[i]->m_previousAttrib = i > 0 ? numbers[i - 1] : -1;
    }
    firstNumber = records.empty() ? -1 : numbers.front();
    return 1000;
}

long QxSpxSatCreator::WriteAttribute(QxSpxAttribute const* attribute, unsigned int owner,
                                     QxSatEntityAttribBase*& record, int& n)
{
    record = nullptr;
    n = -1;
    // Both outputs are reset before the switch, so that an unlisted type returns success with a
    // null record. The caller takes that to mean there is nothing to link.
    switch (attribute->GetType()) {
    case 1:
        SAT_CHECK(WriteColor(static_cast<QxSpxColor const*>(attribute), record, n));
        break;
    case 3:
        SAT_CHECK(WriteComment(static_cast<QxSpxCommentProperty const*>(attribute), record, n));
        break;
    case 5:
        SAT_CHECK(WriteLayer(static_cast<QxSpxLevel const*>(attribute), record, n));
        break;
    case 10:
        SAT_CHECK(WriteBlanked(static_cast<QxSpxBlankedProperty const*>(attribute), record, n));
        break;
    case 15:
        SAT_CHECK(WriteFaceNumber(static_cast<QxSpxFaceNumberProperty const*>(attribute), record, n));
        break;
    default:
        return 1000;
    }
    // The owner is set in one place for all kinds of attribute; the separate writers leave it
    // alone.
    if (record)
        record->m_owner = static_cast<int>(owner);
    return 1000;
}

long QxSpxSatCreator::WriteColor(QxSpxColor const* color, QxSatEntityAttribBase*& record, int& n)
{
    QxSatEntityColor* made = new (std::nothrow) QxSatEntityColor;
    if (!made)
        return SAT_FAIL(1002);
    // The neutral components are divided by 100 for the record, so a component of 50 is stored as
    // 0.5.
    made->m_red = color->GetRed() / 100.0;
    made->m_green = color->GetGreen() / 100.0;
    made->m_blue = color->GetBlue() / 100.0;
    SAT_CHECK(m_file.AddEntity(made, n));
    record = made;
    return 1000;
}

long QxSpxSatCreator::WriteComment(QxSpxCommentProperty const* comment, QxSatEntityAttribBase*& record, int& n)
{
    // The record is held by an owning pointer here because escaping the text can fail before the
    // file has taken it. The pointer is released only just before AddEntity.
    QxStdAutoPtr<QxSatEntityQXComment> made(new (std::nothrow) QxSatEntityQXComment);
    if (!made.get())
        return SAT_FAIL(1002);
    SAT_CHECK(MakeSATSafeString(comment->GetComment(), made->m_comment));
    QxSatEntityQXComment* stored = made.release();
    SAT_CHECK(m_file.AddEntity(stored, n));
    record = stored;
    return 1000;
}

long QxSpxSatCreator::WriteLayer(QxSpxLevel const* level, QxSatEntityAttribBase*& record, int& n)
{
    // Create stores the record and sets n at once, and the layer list is filled in through the
    // holder afterwards. No attributes are passed, as this record is itself an attribute.
    QxSatHolder<QxSatEntityGSSLLayer> holder(*this);
    SAT_CHECK(holder.Create(nullptr, n));
    QxStdVector<unsigned int> const& levels = level->GetLevels();
    SAT_CHECK(QxFOIsOkay(levels));
    // The count is written beside the list and must equal the number of values pushed in the loop
    // below.
    holder->m_layerCount = static_cast<int>(levels.size());
    holder->m_layerFlag = 1;
    for (unsigned int i = 0; i < levels.size(); ++i)
        SAT_CHECK(QxSatPush(holder->m_layers, static_cast<int>(levels[i])));
    record = holder.GetPointer();
    return 1000;
}

// The property is not read, since its presence alone carries the meaning. The record states it
// with a display value of 0.
long QxSpxSatCreator::WriteBlanked(QxSpxBlankedProperty const*, QxSatEntityAttribBase*& record, int& n)
{
    QxSatEntityDisplayAttrib* made = new (std::nothrow) QxSatEntityDisplayAttrib;
    if (!made)
        return SAT_FAIL(1002);
    made->m_display = 0;
    SAT_CHECK(m_file.AddEntity(made, n));
    record = made;
    return 1000;
}

long QxSpxSatCreator::WriteFaceNumber(QxSpxFaceNumberProperty const* faceNumber, QxSatEntityAttribBase*& record,
                                      int& n)
{
    QxSatEntityQXFaceNumber* made = new (std::nothrow) QxSatEntityQXFaceNumber;
    if (!made)
        return SAT_FAIL(1002);
    made->m_faceNumber = static_cast<int>(faceNumber->GetFaceNumber());
    SAT_CHECK(m_file.AddEntity(made, n));
    record = made;
    return 1000;
}

// Each special character becomes a tilde and its position in the table, so '$' turns into "~3" and
// "a#b" into "a~4b". The tilde is in the table too and becomes "~0", which keeps a written tilde
// distinct from the start of an escape. Changing the table's order changes the text that is
// written. The result is appended to out, so callers pass an empty string.
long QxSpxSatCreator::MakeSATSafeString(QxStdString const& in, QxStdString& out)
{
    static char const special[6] = {'~', '}', '{', '$', '#', '@'};
    SAT_CHECK(QxFOIsOkay(in));
    for (unsigned int i = 0; i < in.size(); ++i) {
        char const c = in[i];
        char const* found = static_cast<char const*>(std::memchr(special, c, sizeof special));
        if (found && c != '\0') {
            out += '~';
            out += static_cast<char>('0' + (found - special));
        } else {
            out += c;
        }
        SAT_CHECK(QxFOIsOkay(out));
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

long FillInKnots(long last, double const* knots, QxStdVector<QxStdPair<double, unsigned int> >& list)
{
    // Here last is the highest index, not the count, so at least two knots are required.
    if (last < 1)
        return SAT_FAIL(1001);
    double current = knots[0];
    unsigned int count = 1;
    for (long i = 1; i <= last; ++i) {
        // Knots are compared exactly. Two values that differ only by rounding become separate
        // entries, each with its own multiplicity.
        if (knots[i] == current) {
            ++count;
            continue;
        }
        SAT_CHECK(QxSatPush(list, QxStdPair<double, unsigned int>(current, count)));
        current = knots[i];
        count = 1;
    }
    // The loop pushes a knot only when the value changes, so the last group is still open here.
    // Its count is cut by one for the end of the vector, and the line after does the same for the
    // start.
    SAT_CHECK(QxSatPush(list, QxStdPair<double, unsigned int>(current, count - 1)));
    list[0].second -= 1;
    return 1000;
}

// A border is singular when it shrinks to a point. For each of the four borders, two of its points
// are evaluated and the flag is set if they lie closer together than the tolerance.
long FindSingularities(surface const* s, double tolerance, bool& uLow, bool& uHigh, bool& vLow, bool& vHigh)
{
    uLow = uHigh = vLow = vHigh = false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    U_surpar(s, &u0, &u1, &v0, &v1);
    // The second probe sits in the middle of the border, not at its far end. On a closed border,
    // such as the rim of a cylinder, the two ends coincide although the border has length, and
    // comparing them would report a singularity.
    double const um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    struct Probe {
        double u, v;
        short su, sv;
    };
    Probe const probes[4][2] = {{{u0, v0, 1, 1}, {u0, vm, 1, 1}},
                                {{u1, v0, 2, 1}, {u1, vm, 2, 1}},
                                {{u0, v0, 2, 1}, {um, v0, 2, 1}},
                                {{u0, v1, 2, 2}, {um, v1, 2, 2}}};
    // The order of the flags must match the rows of probes, since both are indexed by i.
    bool* flags[4] = {&uLow, &uHigh, &vLow, &vHigh};
    for (int i = 0; i < 4; ++i) {
        point p, q;
        if (N_surevn(s, probes[i][0].u, probes[i][0].v, probes[i][0].su, probes[i][0].sv, &p) != 0 ||
            N_surevn(s, probes[i][1].u, probes[i][1].v, probes[i][1].su, probes[i][1].sv, &q) != 0) {
            long const status = ConvertSpxErrorToGkStatus();
            if (status != 1000)
                return SAT_FAIL(status);
        }
        *flags[i] = tolerance > Distance(p, q);
    }
    return 1000;
}

long GetSingularityEnum(bool low, bool high, QxStdString& word)
{
    word = low && high ? "both" : low ? "low" : high ? "high" : "none";
    SAT_CHECK(QxFOIsOkay(word));
    return 1000;
}

long QxSpxSatCreator::FindSingularities(surface const* s, bool& uLow, bool& uHigh, bool& vLow, bool& vHigh) const
{
    SAT_CHECK(::FindSingularities(s, m_tolerance, uLow, uHigh, vLow, vHigh));
    return 1000;
}

// The curve is built from its poles, with a dimension of 3 for space curves and 2 for
// parameter-space curves. In the second case z is dropped. The result is handed over only once it
// is complete, so a failure leaves the caller's pointer as it was.
long QxSpxSatCreator::MakeBSplineCurve(curve const* c, unsigned int dimension, QxStdAutoPtr<QxSatBSplineCurve>& result)
{
    int last = 0, lastKnot = 0;
    cpoint* poles = nullptr;
    short degree = 0;
    double* knots = nullptr;
    U_curbre(c, &last, &poles, &degree, &lastKnot, &knots);
    if (!poles || !knots || last < 0)
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSatBSplineCurve> made(new (std::nothrow) QxSatBSplineCurve);
    if (!made.get())
        return SAT_FAIL(1002);
    made->m_dimension = dimension;
    made->m_rational = U_iscurr(c) == 1;
    made->m_degree = static_cast<unsigned int>(degree);
    made->m_closed = U_iscurc(c) == 1;
    made->m_periodic = false;
    SAT_CHECK(FillInKnots(lastKnot, knots, made->m_knots));
    // The index last is that of the final pole, hence the <=. Each pole adds its coordinates and,
    // for a rational curve, its weight: four poles of a rational space curve give 16 values.
    for (int i = 0; i <= last; ++i) {
        point const p = A_exteco(poles[i]);
        SAT_CHECK(QxSatPush(made->m_controlValues, p.x));
        SAT_CHECK(QxSatPush(made->m_controlValues, p.y));
        if (dimension == 3)
            SAT_CHECK(QxSatPush(made->m_controlValues, p.z));
        if (made->m_rational)
            SAT_CHECK(QxSatPush(made->m_controlValues, A_extwei(poles[i])));
    }
    result.reset(made.release());
    return 1000;
}

long QxSpxSatCreator::MakeBSplineSurface(surface const* s, QxStdAutoPtr<QxSatBSplineSurface>& result)
{
    int nu = 0, nv = 0, ku = 0, kv = 0;
    cpoint** rows = nullptr;
    short du = 0, dv = 0;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(s, &nu, &nv, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    if (!rows || !knotsU || !knotsV || nu < 0 || nv < 0)
        return SAT_FAIL(1001);
    QxStdAutoPtr<QxSatBSplineSurface> made(new (std::nothrow) QxSatBSplineSurface);
    if (!made.get())
        return SAT_FAIL(1002);
    made->m_rational = U_issurr(s) == 1;
    made->m_degreeU = static_cast<unsigned int>(du);
    made->m_degreeV = static_cast<unsigned int>(dv);
    // Closed and periodic get the same answer for a surface, while MakeBSplineCurve marks a curve
    // as closed but not periodic.
    made->m_closedU = made->m_periodicU = U_issurc(s, 1) == 1;
    made->m_closedV = made->m_periodicV = U_issurc(s, 2) == 1;
    bool uLow, uHigh, vLow, vHigh;
    SAT_CHECK(FindSingularities(s, uLow, uHigh, vLow, vHigh));
    SAT_CHECK(GetSingularityEnum(uLow, uHigh, made->m_singularityU));
    SAT_CHECK(GetSingularityEnum(vLow, vHigh, made->m_singularityV));
    SAT_CHECK(FillInKnots(ku, knotsU, made->m_knotsU));
    SAT_CHECK(FillInKnots(kv, knotsV, made->m_knotsV));
    // The poles are written with u running fastest, although rows is indexed by u first. For two
    // poles in u and three in v the order is (0,0), (1,0), (0,1), (1,1), (0,2), (1,2). Swapping
    // the loops would transpose the net.
    for (int v = 0; v <= nv; ++v)
        for (int u = 0; u <= nu; ++u) {
            point const p = A_exteco(rows[u][v]);
            SAT_CHECK(QxSatPush(made->m_controlValues, p.x));
            SAT_CHECK(QxSatPush(made->m_controlValues, p.y));
            SAT_CHECK(QxSatPush(made->m_controlValues, p.z));
            if (made->m_rational)
                SAT_CHECK(QxSatPush(made->m_controlValues, A_extwei(rows[u][v])));
        }
    result.reset(made.release());
    return 1000;
}

long QxSpxSatCreator::MakeSubSurface(surface const* s, double tolerance, QxSatSubtype*& subtype)
{
    QxStdAutoPtr<QxSatSubtypeExactsur> made(new (std::nothrow) QxSatSubtypeExactsur);
    if (!made.get())
        return SAT_FAIL(1002);
    made->m_approxForm = "full";
    SAT_CHECK(QxFOIsOkay(made->m_approxForm));
    QxStdAutoPtr<QxSatBSplineSurface> data;
    SAT_CHECK(MakeBSplineSurface(s, data));
    made->m_fitTolerance = tolerance;
    QxSatInterval bounded;
    bounded.m_hasStart = bounded.m_hasEnd = true;
    bounded.m_start = 1.0;
    bounded.m_end = 0.0;
    made->m_uRange = made->m_vRange = bounded;
    made->m_exactURange = made->m_exactVRange = bounded;
    // The singularity words are copied while data still owns the B-spline. The release below
    // empties data, so these lines cannot move behind it.
    made->m_uSingularity = data->m_singularityU;
    made->m_vSingularity = data->m_singularityV;
    SAT_CHECK(QxFOIsOkay(made->m_uSingularity));
    SAT_CHECK(QxFOIsOkay(made->m_vSingularity));
    made->m_approxSurface.reset(data.release());
    unsigned int index = 0;
    // The plain pointer is taken before release gives up ownership, because made is empty
    // afterwards. The caller's record keeps this pointer to refer to the subtype.
    subtype = made.get();
    SAT_CHECK(m_file.AddSubtype(made.release(), index));
    return 1000;
}

long QxSpxSatCreator::FillInIntcur(curve const* c, double tolerance, QxSatSubtypeIntcur* subtype)
{
    subtype->m_approxForm = "full";
    SAT_CHECK(QxFOIsOkay(subtype->m_approxForm));
    QxStdAutoPtr<QxSatBSplineCurve> data;
    SAT_CHECK(MakeBSplineCurve(c, 3, data));
    subtype->m_approxCurve.reset(data.release());
    subtype->m_fitTolerance = tolerance;
    // Both support surfaces start out empty. WriteEdge fills the first and then the second as the
    // faces that use the edge are written, and it tells from the empty slots which is next.
    subtype->m_surface1.reset(nullptr);
    subtype->m_surface2.reset(nullptr);
    subtype->m_range = QxSatInterval();
    return 1000;
}

long QxSpxSatCreator::MakeSubCurve(curve const* c, double tolerance, QxSatSubtype*& subtype)
{
    QxStdAutoPtr<QxSatSubtypeExactcur> made(new (std::nothrow) QxSatSubtypeExactcur);
    if (!made.get())
        return SAT_FAIL(1002);
    SAT_CHECK(FillInIntcur(c, tolerance, made.get()));
    double t0 = 0.0, t1 = 0.0;
    // The exact range is taken from the same curve whose knots were just copied, so the two agree.
    U_curpar(c, &t0, &t1);
    made->m_exactRange.m_hasStart = made->m_exactRange.m_hasEnd = true;
    made->m_exactRange.m_start = t0;
    made->m_exactRange.m_end = t1;
    unsigned int index = 0;
    subtype = made.get();
    SAT_CHECK(m_file.AddSubtype(made.release(), index));
    return 1000;
}

long QxSpxSatCreator::MakeSubPcurve(curve const* c, double tolerance, QxSatSurfaceBase const* faceSurface,
                                    bool faceFlag, QxSatSubtype*& subtype)
{
    QxStdAutoPtr<QxSatSubtypeExpParcur> made(new (std::nothrow) QxSatSubtypeExpParcur);
    if (!made.get())
        return SAT_FAIL(1002);
    QxStdAutoPtr<QxSatBSplineCurve> data;
    SAT_CHECK(MakeBSplineCurve(c, 2, data));
    made->m_bsplineCurve.reset(data.release());
    made->m_fitTolerance = tolerance;
    QxSatSurfaceBase* copy = nullptr;
    SAT_CHECK(faceSurface->MakeCopy(copy));
    made->m_surface.reset(copy);
    // A face used against its surface's normal gets its parameter curves on a reversed copy of the
    // surface. Only the copy is flipped; the record of the face's own surface stays as it is. Just
    // a spline surface has this switch, so any other type is refused.
    if (!faceFlag) {
        if (copy->GetType() != QX_SAT_SURFACE_SPLINE || !copy->CanSafelyCastToType(QX_SAT_SURFACE_SPLINE))
            return SAT_FAIL(1001);
        QxSatSurfaceSpline* spline = static_cast<QxSatSurfaceSpline*>(copy);
        spline->m_reversed = !spline->m_reversed;
    }
    unsigned int index = 0;
    subtype = made.get();
    SAT_CHECK(m_file.AddSubtype(made.release(), index));
    return 1000;
}

long QxSpxSatCreator::WritePoint(point const& p, QxSpxAttribute const* attributes, int& n)
{
    QxSatEntityPoint* record = new (std::nothrow) QxSatEntityPoint;
    if (!record)
        return SAT_FAIL(1002);
    record->m_position.x = p.x;
    record->m_position.y = p.y;
    record->m_position.z = p.z;
    SAT_CHECK(StoreEntity(record, attributes, n));
    return 1000;
}

namespace {

// A new record of class R, forward, whose subtype fill makes; it is stored
// after the subtype, so that its number follows all subtype work.
template <class R, class Fill>
long StoreWithSubtype(QxSpxSatCreator& creator, QxSpxAttribute const* attributes, int& n, Fill fill)
{
    // If fill fails, the record is freed here and nothing has been stored. Ownership is given up
    // only in the call that stores it.
    QxStdAutoPtr<R> record(new (std::nothrow) R);
    if (!record.get())
        return SAT_FAIL(1002);
    SAT_CHECK(fill(*record));
    SAT_CHECK(creator.StoreEntity(record.release(), attributes, n));
    return 1000;
}

} // namespace

// The curve itself goes into a subtype, and the record only refers to it. The record stays
// forward, so the direction is that of the curve passed in.
long QxSpxSatCreator::WriteCurve(curve const* c, QxSpxAttribute const* attributes, double tolerance, int& n)
{
    return StoreWithSubtype<QxSatEntityIntcurve>(*this, attributes, n, [&](QxSatEntityIntcurve& record) {
        record.m_curve.m_reversed = false;
        return MakeSubCurve(c, tolerance, record.m_curve.m_subtype);
    });
}

long QxSpxSatCreator::WriteSurface(surface const* s, QxSpxAttribute const* attributes, double tolerance, int& n)
{
    return StoreWithSubtype<QxSatEntitySpline>(*this, attributes, n, [&](QxSatEntitySpline& record) {
        record.m_surface.m_reversed = false;
        return MakeSubSurface(s, tolerance, record.m_surface.m_subtype);
    });
}

long QxSpxSatCreator::WriteSurface(QxSpxSurface const* s, double tolerance, int& n)
{
    // The NURBS form is built in the memory of this local stack, so it has to be written before
    // the function returns.
    QxSpxStack local;
    surface* nurbs = nullptr;
    SAT_CHECK(QxSpxSatMakeForm(s, tolerance, local(), nurbs));
    SAT_CHECK(WriteSurface(nurbs, s->GetFirstAttribute(), tolerance, n));
    return 1000;
}

// The curve is built, mapped into the parameters of the surface as written, and then adjusted for
// the two directions. faceFlag tells whether the face keeps its normal, forwardFlag whether the
// coedge runs along its edge. They act separately: the first reverses the curve, the second
// negates its range.
long QxSpxSatCreator::WritePcurve(QxSpxSolidComponents const& components, QxSpxSolidEdgeUse const& use, int,
                                  QxSatSurfaceBase const* faceSurface, bool faceFlag, bool forwardFlag, int& n)
{
    if (!use.p_is_edge)
        return SAT_FAIL(1001);
    QxSatEntityPcurve* record = nullptr;
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    // The tolerance is that of the edge, not of the face. A zero would ask for an exact fit, so it
    // is replaced by 1e-6, as elsewhere in the exporter.
    double tolerance = components.GetEdge(use.p_index)->p_tolerance;
    if (tolerance == 0.0)
        tolerance = 1e-6;
    SAT_CHECK(QxFOIsOkay(use.p_parameter_curves));
    if (use.p_parameter_curves.size() != 1 || !use.p_parameter_curves[0])
        return SAT_FAIL(1001);
    QxSpxStack local;
    curve* c = nullptr;
    SAT_CHECK(use.p_parameter_curves[0]->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, c));
    // The pointer is set while WriteFace is at work. The face's surface may have been written in
    // another form, and its parameter curves have to move with it.
    if (m_faceForm) {
        curve* mapped = nullptr;
        SAT_CHECK(m_faceForm->MapCurve(c, local(), mapped));
        c = mapped;
    }
    // The reversal takes place inside the condition, and only when faceFlag is false. It belongs
    // with WriteLoop, which walks such a face's loop backwards, so that each curve still runs in
    // the direction of its loop.
    if (!faceFlag && N_currev(c, c, local()) != 0) {
        long const status = ConvertSpxErrorToGkStatus();
        if (status != 1000)
            return SAT_FAIL(status);
    }
    // A coedge that runs against its edge gets the negated range, so a curve over [2, 5] moves to
    // [-5, -2]. The parameter then still grows along the coedge, and its start at -5 answers to
    // the edge's end at 5.
    if (!forwardFlag) {
        double t0 = 0.0, t1 = 0.0;
        U_curpar(c, &t0, &t1);
        if (U_curkts(c, -t1, -t0) != 0)
            return SAT_FAIL(ConvertSpxErrorToGkStatus());
    }
    record->m_referenceKind = 0;
    record->m_definition.m_sense = false;
    record->m_definition.m_extraReal1 = 0.0;
    record->m_definition.m_extraReal2 = 0.0;
    SAT_CHECK(MakeSubPcurve(c, tolerance, faceSurface, faceFlag, record->m_definition.m_parCur));
    return 1000;
}

long QxSpxSatCreator::WritePoint(point const* p)
{
    int n = -1;
    SAT_CHECK(WritePoint(*p, nullptr, n));
    return 1000;
}

long QxSpxSatCreator::WriteCurve(curve const* c)
{
    int n = -1;
    SAT_CHECK(WriteCurve(c, nullptr, 1e-6, n));
    return 1000;
}

long QxSpxSatCreator::WriteSurface(surface const* s)
{
    int n = -1;
    SAT_CHECK(WriteSurface(s, nullptr, 1e-6, n));
    return 1000;
}

long QxSpxSatCreator::WritePoint(QxSpxPoint const* p)
{
    int n = -1;
    SAT_CHECK(WritePoint(p->GetPoint(), p->GetFirstAttribute(), n));
    return 1000;
}

long QxSpxSatCreator::WriteSurface(QxSpxSurface const* s)
{
    int n = -1;
    SAT_CHECK(WriteSurface(s, 1e-6, n));
    return 1000;
}

long QxSpxSatCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const*) { return 1000; }

// ---------------------------------------------------------------------------
// Bodies and topology
// ---------------------------------------------------------------------------

long QxSpxSatCreator::WriteBrep(QxSpxBrep const* brep)
{
    // The components are kept for the whole brep. The maps are emptied because their keys are
    // indices into these components: edge 3 of the next brep is a different edge and must not find
    // the record of this one. m_bodies is left alone, as it collects the bodies of the whole file.
    m_components = brep->GetComponents();
    m_edgeMap.clear();
    m_vertexMap.clear();
    int n = -1;
    SAT_CHECK(WriteBody(brep, n));
    m_bodies.insert(static_cast<unsigned int>(n));
    SAT_CHECK(QxFOIsOkay(m_bodies));
    return 1000;
}

// Records are created from the top down, each child receiving its parent's number, and the links
// downwards are set once the children exist. Open shells get one lump each, while the closed
// shells of a brep share a single lump.
long QxSpxSatCreator::WriteBody(QxSpxBrep const* brep, int& n)
{
    QxSatHolder<QxSatEntityBody> body(*this);
    SAT_CHECK(body.Create(brep->GetFirstAttribute(), n));
    QxSpxSolidComponents const& components = m_components;
    QxSatLinkedLumpsConstructionAid lumps;
    if (brep->IsOpenShell()) {
        QxStdVector<QxSpxShell*> const& open = brep->GetOpenShells();
        SAT_CHECK(QxFOIsOkay(open));
        for (unsigned int i = 0; i < open.size(); ++i) {
            QxSatHolder<QxSatEntityLump> lump(*this);
            SAT_CHECK(lump.Create(nullptr));
            int shell = -1;
            // Open shells carry no direction flag of their own, so their faces keep the flag they
            // have in the shell.
            SAT_CHECK(WriteShell(components, open[i], true, lump.GetIndex(), shell));
            QxSatLinkedShellsConstructionAid shells;
            SAT_CHECK(shells.Register(QxSatEntityShell::Get(m_file, shell), shell));
            // The list holds one shell, so this only ends its chain with -1. It does not join the
            // open shells, which are linked through their lumps.
            SAT_CHECK(shells.FixLinks());
            lump->m_shell = shells.GetFirstIndex();
            lump->m_nextLump = -1;
            lump->m_body = n;
            SAT_CHECK(lumps.Register(lump.GetPointer(), lump.GetIndex()));
        }
    } else {
        QxSatHolder<QxSatEntityLump> lump(*this);
        SAT_CHECK(lump.Create(nullptr));
        QxSatLinkedShellsConstructionAid shells;
        QxStdVector<QxStdPair<QxSpxShell*, bool> > const& closed = brep->GetClosedShells();
        SAT_CHECK(QxFOIsOkay(closed));
        for (unsigned int i = 0; i < closed.size(); ++i) {
            int shell = -1;
            // The second part of the pair is the shell's direction, and WriteShell combines it
            // with the flag of each face.
            SAT_CHECK(WriteShell(components, closed[i].first, closed[i].second, lump.GetIndex(), shell));
            SAT_CHECK(shells.Register(QxSatEntityShell::Get(m_file, shell), shell));
        }
        SAT_CHECK(shells.FixLinks());
        lump->m_shell = shells.GetFirstIndex();
        lump->m_nextLump = -1;
        lump->m_body = n;
        SAT_CHECK(lumps.Register(lump.GetPointer(), lump.GetIndex()));
    }
    // A brep without open shells fails here, since no lump was registered; one without closed
    // shells has already failed at its shell list.
    SAT_CHECK(lumps.FixLinks());
    body->m_lump = lumps.GetFirstIndex();
    return 1000;
}

long QxSpxSatCreator::WriteShell(QxSpxSolidComponents const& components, QxSpxShell const* shell, bool shellFlag,
                                 int lump, int& n)
{
    QxSatEntityShell* record = nullptr;
    SAT_CHECK(StoreNew(*this, shell->GetFirstAttribute(), record, n));
    record->m_lump = lump;
    QxStdVector<QxSpxFaceUse> const& faces = shell->GetFaces();
    SAT_CHECK(QxFOIsOkay(faces));
    if (faces.size() == 0)
        return SAT_FAIL(1001);
    std::vector<int> numbers;
    for (unsigned int i = 0; i < faces.size(); ++i) {
        // The two flags combine so that a face counts as forward when both are true or both false.
        // A shell with a false flag thus turns all its faces round.
        bool const faceFlag = shellFlag ? faces[i].second : !faces[i].second;
        int face = -1;
        SAT_CHECK(WriteFace(components, faces[i].first, faceFlag, n, face));
        numbers.push_back(face);
    }
    SAT_ASSERT(!numbers.empty());
    // The faces are linked after all of them are written, because each needs the number of the
    // next one. Faces that are not neighbours in the numbering are no problem: loops, edges and
    // curves lie between them.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        QxSatEntityFace::Get(m_file, numbers[i])->m_nextFace = i + 1 < numbers.size() ? numbers[i + 1] : -1;
    record->m_face = numbers.front();
    return 1000;
}

// The surface goes first, then the loops, since the parameter curves in the loops need both the
// stored surface and the form it was written in.
long QxSpxSatCreator::WriteFace(QxSpxSolidComponents const& components, unsigned int faceIndex, bool faceFlag,
                                int shell, int& n)
{
    QxSpxSolidFace const* face = components.GetFace(faceIndex);
    if (!face)
        return SAT_FAIL(1001);
    QxSatEntityFace* record = nullptr;
    SAT_CHECK(StoreNew(*this, face->p_attributes.get(), record, n));
    record->m_shell = shell;
    double const tolerance = face->p_tolerance == 0.0 ? 1e-6 : face->p_tolerance;
    int surfaceNumber = -1;
    // The form lives in this function's frame and owns what the parameter curves are mapped with,
    // so it has to outlast the loop writing below.
    QxSpxSatFaceForm form;
    SAT_CHECK(form.Make(face->p_surface, tolerance));
    SAT_CHECK(WriteSurface(form.GetForm(), face->p_surface->GetFirstAttribute(), tolerance, surfaceNumber));
    // The face's parameter-space curves are written in the form's parameters.
    struct Current {
        // The destructor clears m_faceForm on each way out, including the early returns inside
        // SAT_CHECK. Without it the member would go on pointing at a form that no longer exists.
        QxSpxSatFaceForm*& slot;
        ~Current() { slot = nullptr; }
    } const current{m_faceForm};
    m_faceForm = &form;
    // The record is fetched back by its number, because the loops need the surface as it is
    // stored, not the neutral one.
    QxSatEntitySpline* spline = QxSatEntitySpline::Get(m_file, surfaceNumber);
    SAT_ASSERT(spline && spline->GetType() == QX_SAT_ENTITY_SPLINE);
    QxSatSurfaceBase const* faceSurface = &spline->m_surface;
    record->m_surface = surfaceNumber;
    // The surface record itself is always forward, so the face's direction is expressed here
    // alone. True means reversed, as for a coedge.
    record->m_sense = !faceFlag;
    record->m_doubleSided = false;
    record->m_containment = false;
    SAT_CHECK(QxFOIsOkay(face->p_loops));
    if (face->p_loops.size() == 0)
        return SAT_FAIL(1001);
    std::vector<int> numbers;
    for (unsigned int i = 0; i < face->p_loops.size(); ++i) {
        int loop = -1;
        bool written = false;
        // A loop can succeed without being written, and written tells the two apart. Only the
        // loops that have a record enter the chain.
        SAT_CHECK(WriteLoop(components, face->p_loops[i], n, faceSurface, faceFlag, loop, written));
        if (written)
            numbers.push_back(loop);
    }
    for (std::size_t i = 0; i < numbers.size(); ++i)
        QxSatEntityLoop::Get(m_file, numbers[i])->m_nextLoop = i + 1 < numbers.size() ? numbers[i + 1] : -1;
    // When all loops were left out, the face is still stored, with -1 for its loop.
    record->m_loop = numbers.empty() ? -1 : numbers.front();
    return 1000;
}

long QxSpxSatCreator::WriteLoop(QxSpxSolidComponents const& components, unsigned int loopIndex, int face,
                                QxSatSurfaceBase const* faceSurface, bool faceFlag, int& n, bool& written)
{
    written = false;
    QxSpxSolidLoop const* loop = components.GetLoop(loopIndex);
    // An empty loop is an error, unlike a loop that has uses but no edges among them, which is
    // skipped further down.
    if (!loop || QxFOIsOkay(loop->p_edge_uses) != 1000 || loop->p_edge_uses.size() == 0)
        return SAT_FAIL(1001);
    std::vector<QxSpxSolidEdgeUse const*> uses;
    for (unsigned int i = 0; i < loop->p_edge_uses.size(); ++i)
        if (loop->p_edge_uses[i]->p_is_edge)
            uses.push_back(loop->p_edge_uses[i]);
    if (uses.empty()) {
        // Uses of lone vertices only, as at the apex of a cone: SAT has no
        // coedge to start such a loop with, so the loop is left out.
        if (m_logger)
            SAT_CHECK(m_logger->Send(QX_MESSAGE_WARNING, "Loop of vertex uses only is not written"));
        return 1000;
    }
    QxSatEntityLoop* record = nullptr;
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    record->m_face = face;
    // Seen from the other side of the face, the loop has to be walked backwards. Three steps go
    // together here: the order of the uses is reversed, WriteCoedge flips each sense, and
    // WritePcurve reverses each parameter curve. Changing one without the others breaks the loop.
    if (!faceFlag)
        std::reverse(uses.begin(), uses.end());
    std::vector<QxSatEntityCoedge*> coedges;
    std::vector<int> numbers;
    for (QxSpxSolidEdgeUse const* use : uses) {
        QxSatEntityCoedge* coedge = nullptr;
        int number = -1;
        SAT_CHECK(WriteCoedge(components, *use, n, faceSurface, faceFlag, coedge, number));
        coedges.push_back(coedge);
        numbers.push_back(number);
    }
    std::size_t const count = coedges.size();
    // The coedges form a closed ring. With numbers 20, 24 and 27 the first points on to 24 and
    // back to 27. Adding count before taking 1 away keeps the unsigned index from wrapping at i =
    // 0, and a single coedge points to itself both ways.
    for (std::size_t i = 0; i < count; ++i) {
        coedges[i]->m_nextCoedge = numbers[(i + 1) % count];
        coedges[i]->m_previousCoedge = numbers[(i + count - 1) % count];
    }
    record->m_coedge = numbers.front();
    written = true;
    return 1000;
}

long QxSpxSatCreator::WriteCoedge(QxSpxSolidComponents const& components, QxSpxSolidEdgeUse const& use, int loop,
                                  QxSatSurfaceBase const* faceSurface, bool faceFlag, QxSatEntityCoedge*& record,
                                  int& n)
{
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    // This must come before WriteEdge, which checks that the partner is still -1 and then, at the
    // second use of an edge, sets it. Done afterwards, it would wipe out that link.
    record->m_partner = -1;
    int edge = -1;
    SAT_CHECK(WriteEdge(components, use, n, faceSurface, edge));
    record->m_edge = edge;
    // The coedge runs along its edge if the face flag and the use's sense agree: a forward use in
    // a reversed face gives a backward coedge.
    bool const forward = faceFlag ? use.p_sense : !use.p_sense;
    SetSense(*record, forward);
    record->m_owner = loop;
    int pcurve = -1;
    // A use without a parameter curve goes without one: the coedge's curve
    // is optional, and a reader drops it from the edge onto the face.
    if (use.p_parameter_curves.size() != 0)
        SAT_CHECK(WritePcurve(components, use, n, faceSurface, faceFlag, forward, pcurve));
    record->m_pcurve = pcurve;
    return 1000;
}

// The first use of an edge writes its record with vertices and curve. The second finds it in
// m_edgeMap, returns the same number and makes the two coedges partners. Either way the using
// face's surface is then added to the edge's curve.
long QxSpxSatCreator::WriteEdge(QxSpxSolidComponents const& components, QxSpxSolidEdgeUse const& use, int coedge,
                                QxSatSurfaceBase const* faceSurface, int& n)
{
    if (!use.p_is_edge)
        return SAT_FAIL(1001);
    QxStdMap<unsigned int, unsigned int>::Entry const* known = m_edgeMap.find(use.p_index);
    QxSatEntityEdge* record = nullptr;
    if (known == m_edgeMap.end()) {
        SAT_CHECK(StoreNew(*this, nullptr, record, n));
        QxSpxSolidEdge const* edge = components.GetEdge(use.p_index);
        if (!edge || !edge->p_curve)
            return SAT_FAIL(1001);
        double const tolerance = edge->p_tolerance == 0.0 ? 1e-6 : edge->p_tolerance;
        QxSpxStack local;
        curve* nurbs = nullptr;
        SAT_CHECK(edge->p_curve->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, nurbs));
        // The parameters at the two ends come from the very curve that is written below, so the
        // edge covers its whole range.
        double t0 = 0.0, t1 = 0.0;
        U_curpar(nurbs, &t0, &t1);
        int vertex = -1;
        SAT_CHECK(WriteVertex(components, edge->p_start_vertex, n, vertex));
        record->m_startVertex = vertex;
        record->m_startParam = t0;
        SAT_CHECK(WriteVertex(components, edge->p_end_vertex, n, vertex));
        record->m_endVertex = vertex;
        record->m_endParam = t1;
        // The coedge of the first use stays the edge's own; the second is reached through it as
        // its partner.
        record->m_coedge = coedge;
        int curveNumber = -1;
        SAT_CHECK(WriteCurve(nurbs, edge->p_curve->GetFirstAttribute(), tolerance, curveNumber));
        record->m_curve = curveNumber;
        // The curve is written in the direction of the edge, from start vertex to end vertex, so
        // the edge is never marked as reversed.
        record->m_sense = false;
        SetConvexity(*record);
        SAT_ASSERT(n >= 0);
        // The edge is entered only after its vertices and curve have been written, so a later use
        // finds a finished record.
        m_edgeMap[use.p_index] = static_cast<unsigned int>(n);
        SAT_CHECK(QxFOIsOkay(m_edgeMap));
    } else {
        n = static_cast<int>(known->second);
        record = QxSatEntityEdge::Get(m_file, n);
        SAT_ASSERT(record != nullptr);
        QxSatEntityCoedge* first = QxSatEntityCoedge::Get(m_file, record->m_coedge);
        QxSatEntityCoedge* second = QxSatEntityCoedge::Get(m_file, coedge);
        // A third coedge on one edge finds the first one partnered already.
        SAT_ASSERT(first && first->GetType() == QX_SAT_ENTITY_COEDGE && first->m_partner == -1 && second &&
                   second->GetType() == QX_SAT_ENTITY_COEDGE && second->m_partner == -1 && first != second);
        // The links go both ways, which gives an edge with two uses a partner ring of two. An edge
        // used once keeps the -1 that WriteCoedge set.
        first->m_partner = coedge;
        second->m_partner = record->m_coedge;
    }
    QxSatEntityIntcurve* curveRecord = QxSatEntityIntcurve::Get(m_file, record->m_curve);
    SAT_ASSERT(curveRecord && curveRecord->GetType() == QX_SAT_ENTITY_INTCURVE && curveRecord->m_curve.m_subtype &&
               curveRecord->m_curve.m_subtype->CanSafelyCastToType(QX_SAT_SUBTYPE_INTCUR));
    QxSatSubtypeIntcur* intcur = static_cast<QxSatSubtypeIntcur*>(curveRecord->m_curve.m_subtype);
    // The first use fills the first slot and the second the other. A seam, used twice by one face,
    // therefore receives two copies of the same surface.
    QxStdAutoPtr<QxSatSurfaceBase>* slot =
        !intcur->m_surface1.get() ? &intcur->m_surface1 : !intcur->m_surface2.get() ? &intcur->m_surface2 : nullptr;
    if (slot) {
        QxSatSurfaceBase* copy = nullptr;
        // Each slot owns its surface, so it needs a copy; the original belongs to the face's
        // surface record.
        SAT_CHECK(faceSurface->MakeCopy(copy));
        slot->reset(copy);
    }
    return 1000;
}

// Edges that meet share one vertex record through the map. A vertex found there is returned as it
// is, so it keeps the edge that first wrote it.
long QxSpxSatCreator::WriteVertex(QxSpxSolidComponents const& components, unsigned int vertex, int edge, int& n)
{
    QxStdMap<unsigned int, unsigned int>::Entry const* known = m_vertexMap.find(vertex);
    if (known != m_vertexMap.end()) {
        n = static_cast<int>(known->second);
        return 1000;
    }
    SAT_CHECK(WriteVertex(components.GetVertex(vertex), edge, n));
    SAT_ASSERT(n >= 0);
    m_vertexMap[vertex] = static_cast<unsigned int>(n);
    SAT_CHECK(QxFOIsOkay(m_vertexMap));
    return 1000;
}

// This overload writes a new vertex and point at each call. Sharing is up to the caller, as in the
// lookup above.
long QxSpxSatCreator::WriteVertex(point const& p, int edge, int& n)
{
    QxSatEntityVertex* record = nullptr;
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    int pointNumber = -1;
    SAT_CHECK(WritePoint(p, nullptr, pointNumber));
    record->m_point = pointNumber;
    record->m_edge = edge;
    return 1000;
}

// A curve on its own cannot stand as a plain curve record with ends, so it is written as a body
// with a single wire. That body is counted and moved to the front like those of breps.
long QxSpxSatCreator::WriteCurve(QxSpxCurve const* c)
{
    int n = -1;
    SAT_CHECK(WriteBody(c, n));
    m_bodies.insert(static_cast<unsigned int>(n));
    SAT_CHECK(QxFOIsOkay(m_bodies));
    return 1000;
}

long QxSpxSatCreator::WriteBody(QxSpxCurve const* c, int& n)
{
    QxSatHolder<QxSatEntityBody> body(*this);
    SAT_CHECK(body.Create(c->GetFirstAttribute(), n));
    int wire = -1;
    // Above version 106 the wire hangs below a shell: body, lump, shell, wire. Up to 106 the body
    // holds the wire directly. The owner passed to WriteWire changes with this, being the shell in
    // one case and the body in the other.
    if (m_version > 106) {
        QxSatHolder<QxSatEntityLump> lump(*this);
        SAT_CHECK(lump.Create(nullptr));
        lump->m_nextLump = -1;
        lump->m_body = n;
        body->m_lump = lump.GetIndex();
        QxSatEntityShell* shell = nullptr;
        int shellNumber = -1;
        SAT_CHECK(StoreNew(*this, nullptr, shell, shellNumber));
        shell->m_nextShell = -1;
        shell->m_lump = lump.GetIndex();
        lump->m_shell = shellNumber;
        SAT_CHECK(WriteWire(c, shellNumber, wire));
        shell->m_wire = wire;
    } else {
        SAT_CHECK(WriteWire(c, n, wire));
        body->m_wire = wire;
    }
    return 1000;
}

long QxSpxSatCreator::WriteWire(QxSpxCurve const* c, int owner, int& n)
{
    QxSatEntityWire* record = nullptr;
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    int coedge = -1;
    SAT_CHECK(WriteCoedge(c, n, coedge));
    record->m_coedge = coedge;
    record->m_nextWire = -1;
    record->m_owner = owner;
    // This is the same boundary as the one in WriteBody, since >= 107 and > 106 agree for whole
    // numbers. The two have to change together.
    if (m_version >= 107) {
        record->m_subshell = -1;
        record->m_containment = "out";
        SAT_CHECK(QxFOIsOkay(record->m_containment));
    }
    return 1000;
}

long QxSpxSatCreator::WriteCoedge(QxSpxCurve const* c, int wire, int& n)
{
    QxSatEntityCoedge* record = nullptr;
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    record->m_partner = -1;
    int edge = -1;
    SAT_CHECK(WriteEdge(c, n, edge));
    record->m_edge = edge;
    // The edge was made from the same curve just before, so its only coedge always runs forward.
    SetSense(*record, true);
    record->m_owner = wire;
    return 1000;
}

long QxSpxSatCreator::WriteEdge(QxSpxCurve const* c, int coedge, int& n)
{
    QxSatEntityEdge* record = nullptr;
    SAT_CHECK(StoreNew(*this, nullptr, record, n));
    double const tolerance = ModelTolerance();
    QxSpxStack local;
    curve* nurbs = nullptr;
    SAT_CHECK(c->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, nurbs));
    // The end positions come from the neutral curve, and the parameters below from its NURBS form,
    // the one that is written.
    point start, end;
    SAT_CHECK(c->GetEndPoints(start, end));
    double t0 = 0.0, t1 = 0.0;
    U_curpar(nurbs, &t0, &t1);
    int vertex = -1;
    // The ends are written without a lookup, so a closed curve gets two vertex records at the same
    // position.
    SAT_CHECK(WriteVertex(start, n, vertex));
    record->m_startVertex = vertex;
    record->m_startParam = t0;
    SAT_CHECK(WriteVertex(end, n, vertex));
    record->m_endVertex = vertex;
    record->m_endParam = t1;
    record->m_coedge = coedge;
    int curveNumber = -1;
    SAT_CHECK(WriteCurve(nurbs, c->GetFirstAttribute(), tolerance, curveNumber));
    record->m_curve = curveNumber;
    record->m_sense = false;
    SetConvexity(*record);
    return 1000;
}
