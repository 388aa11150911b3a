// Curve and surface records of the native files: a type code, the kind's
// defining fields (and the NURBS record the curve or surface holds), and from
// version 31 the attribute index list. Below version 40 every curve is
// written as a B-spline record and every surface but an offset one as a
// B-spline surface record.
//
// Readers take their input from outside: every count is checked against the
// bytes left before anything is allocated, a value that does not arrive whole
// refuses the record with 1007, and a reader that fails hands out nothing and
// keeps nothing it made.

#include "GkBrepData.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrepDataIO.h"
#include "GkCircle.h"
#include "GkCompositeCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkLine.h"
#include "GkMapPtrToPtr.h"
#include "GkOffsetSurface.h"
#include "GkParabola.h"
#include "GkPlane.h"
#include "GkSphere.h"
#include "GkSurfOfExtrusion.h"
#include "GkSurfOfRevolution.h"
#include "GkTorus.h"
#include "gkos_error.h"

#include <cctype>
#include <istream>
#include <ostream>


using namespace gkbrepdata;

namespace {

// Composite segments and profiles nest records in records; a file cannot
// make the reader recurse deeper than this.
const int kMaxNesting = 16;

// Writes the type code that opens each curve and surface record. In a text file the label comes
// first and the code ends its line, as in "Curve Type: 14010"; a binary file gets the bare long.
// my_read_code skips exactly two words before the number, so a label of one or three words could
// not be read back.
long my_write_code(GkDatabaseIO& stream, char const* label, long code)
{
    if (stream.GetFileType() != GK_FILE_TEXT)
        return stream.WriteLong(code);
    std::ostream* out = stream.GetOutStreamPtr();
    if (!out)
        GKBD_FAIL(1006);
    *out << label << code << '\n';
    return 1000;
}

// Text: two words of label (not checked), then the code.
long my_read_code(GkDatabaseIO& stream, unsigned long& code)
{
    if (stream.GetFileType() == GK_FILE_TEXT) {
        std::istream* in = stream.GetInStreamPtr();
        if (!in)
            GKBD_FAIL(1006);
        // Both labels in use, "Curve Type: " and "Surface Type: ", are two words, so two passes
        // leave the stream just before the number. The words are consumed character by character
        // without being stored, so a file with a huge word costs no memory.
        for (int word = 0; word < 2; ++word) {
            *in >> std::ws;
            unsigned long length = 0;
            // peek sets the end-of-file state when the data runs out, which ends this loop and
            // makes the good() test below fail. A file cut off inside the label is therefore
            // refused with 1007. A word of 256 characters still passes and the next character
            // refuses it.
            while (in->good() && in->peek() != std::char_traits<char>::eof() && !std::isspace(in->peek())) {
                in->get();
                if (++length > 256)
                    GKBD_FAIL(1007);
            }
            if (!in->good() || length == 0)
                GKBD_FAIL(1007);
        }
    }
    GKBD_PASS(ReadULong(stream, code));
    return SkipLine(stream);
}

// The NURBS flag and, when set, the body; a curve holds its record or not.
long my_write_curve_body(GkBSplineCurve const* curve, GkDatabaseIO& stream)
{
    // A null record is a legal state for a conic: the flag goes out as 0 and no body follows. The
    // reading side is split in two, my_read_flag_line before the curve is built and
    // my_read_curve_body after it, because the body needs a curve to go into.
    qd_curve* record = curve->GetQdNurbPointer();
    GKBD_PASS(stream.ABWriteBoolean(record ? 1 : 0));
    if (record)
        GKBD_PASS(my_U_outcur(record, stream));
    return 1000;
}

// Reads one flag and drops whatever else stands on its text line, so a trailing label there does
// no harm. In a binary file SkipLine does nothing and the next field follows directly. The two
// readers below do the same for a double and an unsigned long.
long my_read_flag_line(GkDatabaseIO& stream, int& flag)
{
    GKBD_PASS(ReadFlag(stream, flag));
    return SkipLine(stream);
}

long my_read_double_line(GkDatabaseIO& stream, double& value)
{
    GKBD_PASS(ReadDouble(stream, value));
    return SkipLine(stream);
}

long my_read_ulong_line(GkDatabaseIO& stream, unsigned long& value)
{
    GKBD_PASS(ReadULong(stream, value));
    return SkipLine(stream);
}

// A domain whose minimum is above its maximum defines nothing.
long my_read_domain(GkDatabaseIO& stream, GkExtent2d& domain)
{
    // The four values are minimum u, minimum v, maximum u, maximum v, so index 0 is compared with
    // 2 and 1 with 3. The values 0 0 1 2 give the corners (0, 0) and (1, 2). A side of zero length
    // passes, and the caller's domain is changed only once the whole line has been accepted.
    double v[4];
    for (int i = 0; i < 4; ++i)
        GKBD_PASS(ReadDouble(stream, v[i]));
    GKBD_PASS(SkipLine(stream));
    if (v[0] > v[2] || v[1] > v[3])
        GKBD_FAIL(1007);
    domain = GkExtent2d(GkVector2d(v[0], v[1]), GkVector2d(v[2], v[3]));
    return 1000;
}

long my_read_interval(GkDatabaseIO& stream, GkExtent1d& interval)
{
    double low = 0.0, high = 0.0;
    GKBD_PASS(ReadDouble(stream, low));
    GKBD_PASS(ReadDouble(stream, high));
    GKBD_PASS(SkipLine(stream));
    // Equal ends pass; only a reversed interval such as 3 to 1 is refused. The output stays as it
    // was on failure.
    if (low > high)
        GKBD_FAIL(1007);
    interval = GkExtent1d(low, high);
    return 1000;
}

// The dimension goes straight into the constructors of lines and conics, so anything but 2 or 3 is
// stopped here, before an object is made from it.
long my_read_dimension(GkDatabaseIO& stream, unsigned long& dimension)
{
    GKBD_PASS(my_read_ulong_line(stream, dimension));
    if (dimension != 2 && dimension != 3)
        GKBD_FAIL(1007);
    return 1000;
}

// The flag, then the body when it is set; the record goes into the curve,
// replacing what its constructor made.
long my_read_curve_body(GkContext const& context, GkBSplineCurve* curve, int flag, GkDatabaseIO& stream)
{
    // With the flag at 0 the stream holds no body, and the curve keeps what its constructor gave
    // it. Reading on regardless would take the attribute list for a NURBS record.
    if (!flag)
        return 1000;
    qd_curve* record = nullptr;
    // The record is read completely before the curve is touched. If that fails, the curve still
    // holds its earlier record and the caller can simply delete it.
    GKBD_PASS(my_U_inpcur(context, record, stream));
    curve->SetQdNurbPointer(record, 1);
    return 1000;
}

long my_read_curve(GkContext const& context, unsigned long dimension, unsigned long version, GkTA<GkAttribute*>& table,
                   GkCurve*& result, GkDatabaseIO& stream, int depth);

// Reads a count, the dimension of the result and a closed flag on one line, then for each segment
// a line with sense, start and end followed by a complete curve record with its own type code and
// attributes. Segments may be composites themselves, which is why depth is passed on. The 1001
// reported on entry is only a report: its result is dropped and reading continues.
long my_read_composite(GkContext const& context, unsigned long dimension, unsigned long version,
                       GkTA<GkAttribute*>& table, GkCurve*& result, GkDatabaseIO& stream, int depth)
{
    // The composite form is only ever read: no writer of the kernel makes it.
    gkbrepdata::Report(1001, (unsigned long)__LINE__);
    unsigned long count = 0, header = 0, closed = 0;
    GKBD_PASS(ReadULong(stream, count));
    GKBD_PASS(ReadULong(stream, header));
    GKBD_PASS(ReadULong(stream, closed));
    GKBD_PASS(SkipLine(stream));
    // A segment is at least its three values and a record of its own.
    if (count == 0 || (header != 2 && header != 3) || !CountFits(stream, count, 40))
        GKBD_FAIL(1007);
    GkTA<GkCurve*> segments(context);
    GkTA<int> senses(context);
    GkTA<double> breaks(context);
    // Failures inside the loop are collected in status instead of returning through GKBD_PASS,
    // because the segments already read belong to this function and have to be deleted first.
    long status = 1000;
    for (unsigned long i = 0; status == 1000 && i < count; ++i) {
        unsigned long sense = 0;
        double start = 0.0, end = 0.0;
        status = ReadULong(stream, sense);
        if (status == 1000)
            status = ReadDouble(stream, start);
        if (status == 1000)
            status = ReadDouble(stream, end);
        if (status == 1000)
            status = SkipLine(stream);
        if (status != 1000)
            break;
        // The breakpoints number one more than the segments: the start of the first segment, then
        // the end of each. Segments 0 to 1 and 1 to 3 give 0, 1, 3. The start of a later segment
        // is read to keep the stream in step, but it is not stored or compared with the end before
        // it.
        if (i == 0)
            breaks.Add(start);
        breaks.Add(end);
        senses.Add(sense ? 1 : 0);
        GkCurve* segment = nullptr;
        status = my_read_curve(context, dimension, version, table, segment, stream, depth + 1);
        if (status == 1000 && !segment)
            status = 1006;
        // A segment of another dimension than the composite is deleted on the spot, since it has
        // not joined the list and the cleanup loop below would not reach it.
        if (status == 1000 && segment->GetDim() != header) {
            delete segment;
            status = 1007;
        }
        if (status == 1000)
            segments.Add(segment);
    }
    if (status != 1000) {
        for (unsigned long i = 0; i < segments.GetSize(); ++i)
            delete segments[i];
        GKBD_FAIL(status);
    }
    // From here on the segments are no longer released by this function; they have been handed to
    // the composite curve.
    result = new (context) GkCompositeCurve(header, segments, closed ? 1 : 0, &senses, &breaks);
    return 1000;
}

// Reads one complete curve record: type code, fields, optional NURBS body, attribute list. It
// calls itself through my_read_composite. Inside the try block, GKBD_PASS may be used only while
// made is still null, because it returns at once and skips the cleanup. Once an object is in made,
// a failure has to go into status, so that the common exit below deletes it.
long my_read_curve(GkContext const& context, unsigned long dimension, unsigned long version, GkTA<GkAttribute*>& table,
                   GkCurve*& result, GkDatabaseIO& stream, int depth)
{
    result = nullptr;
    // A record read by ReadCurveFromDB starts at depth 0 and a surface profile at 1. Depth 16 is
    // still read and 17 is refused, before its type code is taken from the stream.
    if (depth > kMaxNesting)
        GKBD_FAIL(1007);
    unsigned long code = 0;
    GKBD_PASS(my_read_code(stream, code));
    GkCurve* made = nullptr;
    long status = 1000;
    // What the record made so far goes when the heap gives out, as on a
    // failed read.
    try {
        switch (code) {
        case 14010: {
            unsigned long dim = 0;
            GkVector3d point, vector;
            GkExtent1d interval;
            double scale = 0.0;
            // The fields come in the order WriteCurveToDB writes them: dimension, point, vector,
            // interval, scale. The constructor takes the dimension last, so the two orders must
            // not be confused when a field is changed.
            GKBD_PASS(my_read_dimension(stream, dim));
            GKBD_PASS(ReadVector3d(stream, point));
            GKBD_PASS(ReadVector3d(stream, vector));
            GKBD_PASS(my_read_interval(stream, interval));
            GKBD_PASS(my_read_double_line(stream, scale));
            made = new (context) GkLine(point, vector, interval, scale, dim);
            break;
        }
        case 14021:
        case 14022:
        case 14023:
        case 14024: {
            unsigned long dim = 0;
            GkVector3d origin, xAxis, yAxis;
            GkExtent1d interval;
            double a = 0.0, b = 0.0;
            int flag = 0;
            GKBD_PASS(my_read_dimension(stream, dim));
            GKBD_PASS(ReadPlacement(stream, origin, xAxis, yAxis));
            GKBD_PASS(my_read_interval(stream, interval));
            GKBD_PASS(my_read_double_line(stream, a));
            // Only the parabola has a single length. A circle is written through the ellipse case
            // with both radii, so its second one must be read here too, although GkCircle is given
            // only the first. Leaving it out would make the next read take a radius for the flag.
            if (code != 14023)
                GKBD_PASS(my_read_double_line(stream, b));
            GKBD_PASS(my_read_flag_line(stream, flag));
            GkBSplineCurve* conic = nullptr;
            if (code == 14021)
                conic = new (context) GkCircle(origin, xAxis, yAxis, interval, a, dim);
            else if (code == 14022)
                conic = new (context) GkEllipse(origin, xAxis, yAxis, interval, a, b, dim);
            else if (code == 14023)
                conic = new (context) GkParabola(origin, xAxis, yAxis, interval, a, dim);
            else
                conic = new (context) GkHyperbola(origin, xAxis, yAxis, interval, a, b, dim);
            made = conic;
            // made already holds the conic, so the result goes into status and not through
            // GKBD_PASS, which would return without deleting it.
            status = my_read_curve_body(context, conic, flag, stream);
            break;
        }
        case 14033: {
            qd_curve* record = nullptr;
            GKBD_PASS(my_U_inpcur(context, record, stream));
            // Only the requested dimension 2 converts; a 2-D record stays 2-D.
            unsigned long const recordDimension = qd_U_iscur3(record) ? 3 : 2;
            GkBSplineCurve* spline = nullptr;
            try {
                spline = new (context) GkBSplineCurve(record, recordDimension, 0);
            } catch (...) {
                // The constructor threw, so no curve exists to release the record; it goes back to
                // the context's pool here before the exception travels on to the outer handler,
                // where made is still null.
                gkos_Free(record, context.GetMemPool());
                throw;
            }
            made = spline;
            if (recordDimension == 3 && dimension == 2)
                status = spline->ConvertTo2D();
            break;
        }
        case 14032:
            GKBD_PASS(my_read_composite(context, dimension, version, table, made, stream, depth));
            break;
        default:
            GKBD_FAIL(1001);
        }
        // The attribute list closes every kind of curve record, including each segment of a
        // composite and the profile of a swept surface. It is read only after the fields and body
        // succeeded, since otherwise the stream is not at its start.
        if (status == 1000 && made)
            status = ReadObjectAttributes(context, made, version, table, stream);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        GKBD_FAIL(status);
    }
    // The caller sees the curve only now, with body and attributes in place. On every earlier exit
    // result is still the null set at the top.
    result = made;
    return 1000;
}

// The surface's record, built when the surface has its net due.
qd_surface* my_surface_record(GkBSplineSurface const* surface)
{
    return static_cast<qd_surface*>(surface->GetQdNurbPointer());
}

// Flag and body are separate functions because the swept surfaces write their profile curve
// between the two. Both ask for the same record, so the surface must not change between the calls,
// or the flag would promise a body that does not follow.
long my_write_surface_flag(GkBSplineSurface const* surface, GkDatabaseIO& stream)
{
    return stream.ABWriteBoolean(my_surface_record(surface) ? 1 : 0);
}

long my_write_surface_body(GkBSplineSurface const* surface, GkDatabaseIO& stream)
{
    qd_surface* record = my_surface_record(surface);
    if (record)
        GKBD_PASS(my_U_outsur(record, stream));
    return 1000;
}

long my_read_surface_body(GkContext const& context, GkBSplineSurface* surface, int flag, GkDatabaseIO& stream)
{
    // A flag of 0 leaves the surface with what its constructor built from the fields; no bytes are
    // taken from the stream.
    if (!flag)
        return 1000;
    qd_surface* record = nullptr;
    GKBD_PASS(my_U_inpsur(context, record, stream));
    // The net the constructor may have made gives way to the stored one.
    surface->SetQdNurbPointer(record, 1);
    return 1000;
}

// A profile record: a complete curve record that must give a B-spline kind.
long my_read_profile(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                     GkBSplineCurve*& profile, GkDatabaseIO& stream)
{
    profile = nullptr;
    GkCurve* curve = nullptr;
    // Dimension 3 keeps a three-dimensional B-spline profile from being converted to 2-D. Starting
    // at depth 1 counts the surface as one level of nesting.
    GKBD_PASS(my_read_curve(context, 3, version, table, curve, stream, 1));
    // The kind is tested before the static_cast below, which would be undefined for a curve that
    // is not a B-spline kind. A refused curve has no other owner yet and is deleted here.
    if (!curve || !curve->IsKindOf(14033)) {
        delete curve;
        GKBD_FAIL(1006);
    }
    profile = static_cast<GkBSplineCurve*>(curve);
    return 1000;
}

} // namespace

// Writes the type code, the fields of that kind and then the attribute list, in the order
// my_read_curve expects. The code goes out before the kind's own checks run, so a status other
// than 1000 can leave part of a record in the stream, and the caller cannot go on writing behind
// it.
long GkBrepData::WriteCurveToDB(GkContext const& context, GkCurve* curve, unsigned long version,
                                GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, GkDatabaseIO& stream)
{
    if (!curve)
        GKBD_FAIL(1006);
    long code = curve->GetType();
    // Up to version 39 even a circle goes out as 14033, so it needs a NURBS record, and a curve
    // that is not a B-spline kind is refused with 1006 in that case. From version 40 the circle
    // keeps 14021 and its record becomes optional.
    if (version <= 39)
        code = 14033;
    else if (code != 14010 && code != 14021 && code != 14022 && code != 14023 && code != 14024 &&
             curve->IsKindOf(14033))
        // A B-spline kind without a record of its own (a curve on a surface)
        // goes as the B-spline curve it is.
        code = 14033;
    GKBD_PASS(my_write_code(stream, "Curve Type: ", code));
    switch (code) {
    case 14010: {
        if (!curve->IsKindOf(14010))
            GKBD_FAIL(1006);
        GkLine const* line = static_cast<GkLine const*>(curve);
        GKBD_PASS(stream.ABWriteULONG(curve->GetDim()));
        GKBD_PASS(WriteFinite(stream, line->GetLinePoint()));
        GKBD_PASS(WriteFinite(stream, line->GetLineVector()));
        GKBD_PASS(WriteFinite(stream, line->GetAnalDomain()));
        GKBD_PASS(WriteFinite(stream, line->GetScale()));
        break;
    }
    case 14021:
    case 14022: {
        // Circles share this case and are handled through GkEllipse, so they too must answer to
        // kind 14022. Both radii are written for either code, which the reader relies on.
        if (!curve->IsKindOf(14022))
            GKBD_FAIL(1006);
        GkEllipse const* ellipse = static_cast<GkEllipse const*>(curve);
        GKBD_PASS(stream.ABWriteULONG(curve->GetDim()));
        GKBD_PASS(WriteFinite(stream, *ellipse->GetPosition()));
        GKBD_PASS(WriteFinite(stream, *ellipse->GetAnalDomain()));
        GKBD_PASS(WriteFinite(stream, ellipse->GetXRadius()));
        GKBD_PASS(WriteFinite(stream, ellipse->GetYRadius()));
        GKBD_PASS(my_write_curve_body(ellipse, stream));
        break;
    }
    case 14023: {
        if (!curve->IsKindOf(14023))
            GKBD_FAIL(1006);
        GkParabola const* parabola = static_cast<GkParabola const*>(curve);
        GKBD_PASS(stream.ABWriteULONG(curve->GetDim()));
        GKBD_PASS(WriteFinite(stream, *parabola->GetPosition()));
        GKBD_PASS(WriteFinite(stream, *parabola->GetAnalDomain()));
        GKBD_PASS(WriteFinite(stream, parabola->GetFocalDist()));
        GKBD_PASS(my_write_curve_body(parabola, stream));
        break;
    }
    case 14024: {
        if (!curve->IsKindOf(14024))
            GKBD_FAIL(1006);
        GkHyperbola const* hyperbola = static_cast<GkHyperbola const*>(curve);
        GKBD_PASS(stream.ABWriteULONG(curve->GetDim()));
        GKBD_PASS(WriteFinite(stream, *hyperbola->GetPosition()));
        GKBD_PASS(WriteFinite(stream, *hyperbola->GetAnalDomain()));
        GKBD_PASS(WriteFinite(stream, hyperbola->GetSemiAxis()));
        GKBD_PASS(WriteFinite(stream, hyperbola->GetSemiImageAxis()));
        GKBD_PASS(my_write_curve_body(hyperbola, stream));
        break;
    }
    case 14033: {
        if (!curve->IsKindOf(14033))
            GKBD_FAIL(1006);
        qd_curve* record = static_cast<GkBSplineCurve const*>(curve)->GetQdNurbPointer();
        // Unlike the conics, this record has no flag to say that the body is absent, so a curve
        // without one cannot be expressed and is refused.
        if (!record)
            GKBD_FAIL(1006);
        GKBD_PASS(my_U_outcur(record, stream));
        break;
    }
    default:
        GKBD_FAIL(1001);
    }
    GKBD_PASS(WriteObjectAttributes(context, curve, version, table, map, stream));
    return 1000;
}

// Entry point for a curve that stands on its own. A requested dimension of 2 converts 3-D B-spline
// records, also those inside a composite; lines and conics keep the dimension stored with them.
// The caller's pointer is assigned only on success.
long GkBrepData::ReadCurveFromDB(GkContext const& context, unsigned long dimension, unsigned long version,
                                 GkTA<GkAttribute*>& table, GkCurve*& curve, GkDatabaseIO& stream)
{
    GkCurve* made = nullptr;
    GKBD_PASS(my_read_curve(context, dimension, version, table, made, stream, 0));
    curve = made;
    return 1000;
}

long GkBrepData::WriteSurfaceToDB(GkContext const& context, GkSurface* surface, unsigned long version,
                                  GkTA<GkAttribute*>& table, GkMapPtrToPtr& map, GkDatabaseIO& stream)
{
    if (!surface)
        GKBD_FAIL(1006);
    long code = surface->GetType();
    // An old-version plane, 15011, becomes 15002 here and must then pass the IsKindOf test below
    // for the new code, which is what makes the cast to GkBSplineSurface valid. Offset surfaces
    // keep their code in every version and check their kind in their own case.
    if (version <= 39 && code != 15400)
        code = 15002;
    GKBD_PASS(my_write_code(stream, "Surface Type: ", code));
    if (code != 15400 && !surface->IsKindOf(code))
        GKBD_FAIL(1006);
    switch (code) {
    case 15002: {
        qd_surface* record = my_surface_record(static_cast<GkBSplineSurface*>(surface));
        if (!record)
            GKBD_FAIL(1006);
        GKBD_PASS(my_U_outsur(record, stream));
        break;
    }
    case 15011: {
        GkPlane const* plane = static_cast<GkPlane const*>(surface);
        // A plane stores neither flag nor body: the reader builds its net again from placement,
        // domain and scale with MakeNurb.
        GKBD_PASS(WriteFinite(stream, *plane->GetPosition()));
        GKBD_PASS(WriteFinite(stream, plane->GetSTEPUVDomain()));
        GKBD_PASS(WriteFinite(stream, plane->GetUVScale()));
        break;
    }
    case 15012:
    case 15013:
    case 15014: {
        GkSurfOfRevolution const* revolved = static_cast<GkSurfOfRevolution const*>(surface);
        GKBD_PASS(stream.ABWriteBoolean(revolved->GetMakeNurbsGenCurve()));
        GKBD_PASS(WriteFinite(stream, *revolved->GetPosition()));
        GKBD_PASS(WriteFinite(stream, surface->GetSTEPUVDomain()));
        GKBD_PASS(stream.ABWriteBoolean(revolved->GetSwapUV()));
        // The sphere has one radius, the cylinder one and the cone two, and the reader chooses by
        // the same code how many to take. Cylinders are accessed through GkCone and write only the
        // bottom radius.
        if (code == 15014) {
            GkSphere const* sphere = static_cast<GkSphere const*>(surface);
            GKBD_PASS(WriteFinite(stream, sphere->GetRadius()));
            GKBD_PASS(stream.ABWriteBoolean(sphere->GetInsideOut()));
        } else {
            GkCone const* cone = static_cast<GkCone const*>(surface);
            GKBD_PASS(WriteFinite(stream, cone->GetBotRadius()));
            if (code == 15012)
                GKBD_PASS(WriteFinite(stream, cone->GetTopRadius()));
            GKBD_PASS(stream.ABWriteBoolean(cone->GetInsideOut()));
        }
        GKBD_PASS(my_write_surface_flag(revolved, stream));
        GKBD_PASS(my_write_surface_body(revolved, stream));
        break;
    }
    case 15015: {
        GkTorus const* torus = static_cast<GkTorus const*>(surface);
        GKBD_PASS(WriteFinite(stream, *torus->GetPosition()));
        GKBD_PASS(WriteFinite(stream, surface->GetSTEPUVDomain()));
        GKBD_PASS(stream.ABWriteBoolean(torus->GetSwapUV()));
        GKBD_PASS(WriteFinite(stream, torus->GetMajorRadius()));
        GKBD_PASS(WriteFinite(stream, torus->GetMinorRadius()));
        GKBD_PASS(my_write_surface_flag(torus, stream));
        GKBD_PASS(my_write_surface_body(torus, stream));
        break;
    }
    case 15020: {
        GkSurfOfRevolution const* revolved = static_cast<GkSurfOfRevolution const*>(surface);
        GkBSplineCurve* profile = nullptr;
        GkVector3d point, direction;
        // Only the profile is used from this call. The axis goes out as the full placement, which
        // also fixes the direction of the x axis, something a point and a direction alone would
        // not give.
        revolved->GetCanonical(profile, point, direction);
        GKBD_PASS(WriteFinite(stream, *revolved->GetPosition()));
        GKBD_PASS(WriteFinite(stream, surface->GetSTEPUVDomain()));
        GKBD_PASS(stream.ABWriteBoolean(revolved->GetSwapUV()));
        // The order is flag, profile, body. The profile is a complete curve record with its own
        // code and attributes, and the reader needs it to construct the surface before a body can
        // be put into it.
        GKBD_PASS(my_write_surface_flag(revolved, stream));
        GKBD_PASS(WriteCurveToDB(context, profile, version, table, map, stream));
        GKBD_PASS(my_write_surface_body(revolved, stream));
        break;
    }
    case 15030: {
        GkSurfOfExtrusion const* extruded = static_cast<GkSurfOfExtrusion const*>(surface);
        GkBSplineCurve* profile = nullptr;
        GkVector3d extrusion;
        extruded->GetCanonical(profile, extrusion);
        GKBD_PASS(WriteFinite(stream, extruded->GetOrigin()));
        GKBD_PASS(WriteFinite(stream, extruded->GetExtrusionVector()));
        GKBD_PASS(WriteFinite(stream, surface->GetSTEPUVDomain()));
        GKBD_PASS(stream.ABWriteBoolean(extruded->GetSwapUV()));
        GKBD_PASS(my_write_surface_flag(extruded, stream));
        GKBD_PASS(WriteCurveToDB(context, profile, version, table, map, stream));
        GKBD_PASS(my_write_surface_body(extruded, stream));
        break;
    }
    case 15400: {
        if (!surface->IsKindOf(15400))
            GKBD_FAIL(1006);
        GkOffsetSurface const* offset = static_cast<GkOffsetSurface const*>(surface);
        // The extended base is preferred when there is one, and the plain base is the fallback.
        // Just one of them is stored, so a surface read back has the stored one as its base.
        GkSurface const* base = offset->GetExtendedBaseSurface();
        if (!base)
            base = offset->GetBaseSurface();
        // The base is written as a bare NURBS body without a type code, so only a B-spline kind
        // with a record can stand here.
        if (!base || !base->IsKindOf(15002))
            GKBD_FAIL(1006);
        qd_surface* record = my_surface_record(static_cast<GkBSplineSurface const*>(base));
        if (!record)
            GKBD_FAIL(1006);
        if (stream.GetFileType() == GK_FILE_TEXT) {
            std::ostream* out = stream.GetOutStreamPtr();
            if (!out)
                GKBD_FAIL(1006);
            *out << offset->GetOffsetDistance() << " Offset Distance \n";
        } else {
            GKBD_PASS(stream.WriteDouble(offset->GetOffsetDistance()));
        }
        GKBD_PASS(my_U_outsur(record, stream));
        break;
    }
    default:
        GKBD_FAIL(1001);
    }
    GKBD_PASS(WriteObjectAttributes(context, surface, version, table, map, stream));
    return 1000;
}

// Reads one complete surface record and follows the same cleanup rule as my_read_curve: GKBD_PASS
// returns only while made is null, and later failures go through status. The caller's pointer is
// left untouched on failure, so it must not be taken for a result unless the status is 1000.
long GkBrepData::ReadSurfaceFromDB(GkContext const& context, unsigned long version, GkTA<GkAttribute*>& table,
                                   GkSurface*& surface, GkDatabaseIO& stream)
{
    unsigned long code = 0;
    GKBD_PASS(my_read_code(stream, code));
    GkSurface* made = nullptr;
    long status = 1000;
    // What the record made so far goes when the heap gives out, as on a
    // failed read.
    try {
        switch (code) {
        case 15002: {
            qd_surface* record = nullptr;
            GKBD_PASS(my_U_inpsur(context, record, stream));
            try {
                made = new (context) GkBSplineSurface(record, 0);
            } catch (...) {
                gkos_Free(record, context.GetMemPool());
                throw;
            }
            break;
        }
        case 15011: {
            GkVector3d origin, xAxis, yAxis;
            GkExtent2d domain;
            GkVector2d scale;
            GKBD_PASS(ReadPlacement(stream, origin, xAxis, yAxis));
            GKBD_PASS(my_read_domain(stream, domain));
            GKBD_PASS(ReadVector2d(stream, scale));
            GkPlane* plane = new (context) GkPlane(origin, xAxis, yAxis, scale, domain);
            made = plane;
            status = plane->MakeNurb();
            break;
        }
        case 15012:
        case 15013:
        case 15014: {
            int byRevolving = 0, swap = 0, insideOut = 0, flag = 0;
            GkVector3d origin, xAxis, yAxis;
            GkExtent2d domain;
            double bottom = 0.0, top = 0.0;
            GKBD_PASS(my_read_flag_line(stream, byRevolving));
            GKBD_PASS(ReadPlacement(stream, origin, xAxis, yAxis));
            GKBD_PASS(my_read_domain(stream, domain));
            GKBD_PASS(my_read_flag_line(stream, swap));
            GKBD_PASS(my_read_double_line(stream, bottom));
            top = bottom;
            if (code == 15012)
                GKBD_PASS(my_read_double_line(stream, top));
            GKBD_PASS(my_read_flag_line(stream, insideOut));
            GKBD_PASS(my_read_flag_line(stream, flag));
            GkBSplineSurface* revolved = nullptr;
            if (code == 15014) {
                // For a sphere, bottom holds its only radius.
                revolved = new (context) GkSphere(origin, xAxis, yAxis, domain, bottom, swap, insideOut, byRevolving);
            } else {
                // The height spans the whole v range, so that the cone keeps the
                // slope it was written with, and the range keeps its own start.
                double const vmin = domain.GetMin().y;
                double const height = domain.GetMax().y - vmin;
                GkCone* cone = code == 15012 ? new (context) GkCone(origin, xAxis, yAxis, bottom, top, domain.GetMin().x,
                                                                    domain.GetMax().x, height, swap, insideOut, byRevolving)
                                             : new (context) GkCylinder(origin, xAxis, yAxis, bottom, domain.GetMin().x,
                                                                        domain.GetMax().x, height, swap, insideOut,
                                                                        byRevolving);
                revolved = cone;
                // The constructors above take a height but no start of the v range. A stored range
                // of 2 to 5 gives height 3, and the stored domain is then applied to bring back
                // the start at 2; a range of 0 to 3 needs no such step.
                if (vmin != 0.0)
                    status = cone->AdjustSTEPUVDomain(domain);
            }
            made = revolved;
            // The stored net goes in after the domain has been adjusted, so it is the one that
            // remains. If the adjustment failed, the body is not read and the surface is deleted
            // below.
            if (status == 1000)
                status = my_read_surface_body(context, revolved, flag, stream);
            break;
        }
        case 15015: {
            int swap = 0, flag = 0;
            GkVector3d origin, xAxis, yAxis;
            GkExtent2d domain;
            double major = 0.0, minor = 0.0;
            GKBD_PASS(ReadPlacement(stream, origin, xAxis, yAxis));
            GKBD_PASS(my_read_domain(stream, domain));
            GKBD_PASS(my_read_flag_line(stream, swap));
            GKBD_PASS(my_read_double_line(stream, major));
            GKBD_PASS(my_read_double_line(stream, minor));
            GKBD_PASS(my_read_flag_line(stream, flag));
            GkTorus* torus = new (context) GkTorus(origin, xAxis, yAxis, domain, major, minor, swap);
            made = torus;
            status = my_read_surface_body(context, torus, flag, stream);
            break;
        }
        case 15020:
        case 15030: {
            int swap = 0, flag = 0;
            GkVector3d origin, xAxis, yAxis, extrusion;
            GkExtent2d domain;
            if (code == 15020) {
                GKBD_PASS(ReadPlacement(stream, origin, xAxis, yAxis));
            } else {
                GKBD_PASS(ReadVector3d(stream, origin));
                GKBD_PASS(ReadVector3d(stream, extrusion));
            }
            GKBD_PASS(my_read_domain(stream, domain));
            GKBD_PASS(my_read_flag_line(stream, swap));
            GKBD_PASS(my_read_flag_line(stream, flag));
            GkBSplineCurve* profile = nullptr;
            // A failed profile read can return directly, because no surface exists yet and
            // my_read_profile deletes what it refuses.
            GKBD_PASS(my_read_profile(context, version, table, profile, stream));
            GkBSplineSurface* swept = nullptr;
            if (code == 15020)
                swept = new (context) GkSurfOfRevolution(profile, origin, xAxis, yAxis, domain, swap);
            else
                swept = new (context) GkSurfOfExtrusion(profile, origin, extrusion, domain, swap);
            made = swept;
            status = my_read_surface_body(context, swept, flag, stream);
            break;
        }
        case 15400: {
            double distance = 0.0;
            GKBD_PASS(my_read_double_line(stream, distance));
            qd_surface* record = nullptr;
            GKBD_PASS(my_U_inpsur(context, record, stream));
            GkBSplineSurface* base = nullptr;
            try {
                base = new (context) GkBSplineSurface(record, 0);
            } catch (...) {
                // Ownership moves in two steps, each with its own handler. Until base exists the
                // record is freed to the pool; once it exists, base has the record, and deleting
                // base is what the second handler does if the offset surface cannot be made.
                gkos_Free(record, context.GetMemPool());
                throw;
            }
            try {
                made = new (context) GkOffsetSurface(distance, *base, 1);
            } catch (...) {
                delete base;
                throw;
            }
            break;
        }
        default:
            GKBD_FAIL(1001);
        }
        if (status == 1000)
            status = ReadObjectAttributes(context, made, version, table, stream);
    } catch (...) {
        delete made;
        throw;
    }
    if (status != 1000) {
        // Reached when a step failed without throwing, such as a bad body or attribute list. The
        // surface is deleted with whatever it has taken over so far, and the first failing status
        // is passed on.
        delete made;
        GKBD_FAIL(status);
    }
    surface = made;
    return 1000;
}
