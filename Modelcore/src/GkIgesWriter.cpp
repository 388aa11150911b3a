// The kernel's own IGES writer. Every line is formatted in full when its
// entity is written; numbers go through the classic locale, so a host's
// decimal comma never reaches the file.

#include "GkIgesWriter.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoopuse.h"
#include "GkMapPtrToPtr.h"
#include "GkSurface.h"
#include "GkSurfaceEnums.h"
#include "gkos_error.h"
#include "gkos_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The subscripts of the process, one per entity type: never reset.
long s_lSubscript128 = 1;
long s_lSubscript126 = 1;
long s_lSubscript141 = 1;
long s_lSubscript143 = 1;

// Finished entity lines are 73 characters long: 72 columns and the section letter. 90 leaves room
// for the terminator.
const unsigned long kLineBytes = 90;

// Logs the status with its source line and hands the same status back, so a caller can report and
// return in one statement. 1000 is the success code throughout.
long my_report(long status, unsigned long line)
{
    gkos_ErrorMessage(status, "GkIgesWriter", line, (char const*)0);
    return status;
}

// Both macros return from the enclosing function, so they suit only places where no raw pointer is
// still owned. MY_PASS evaluates its argument once, which matters because the argument is usually
// a call that appends lines.
#define MY_FAIL(code) return my_report((long)(code), (unsigned long)__LINE__)
#define MY_PASS(expr)                                                                                            \
    do {                                                                                                         \
        long my_status_ = (expr);                                                                                \
        if (my_status_ != 1000)                                                                                  \
            return my_report(my_status_, (unsigned long)__LINE__);                                               \
    } while (0)

// "%20.13lE" in the classic locale.
std::string my_real(double value)
{
    // 1.5 comes out as a blank followed by 1.5000000000000E+00, 20 characters in all. The column
    // arithmetic in the format strings below counts on that width.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::scientific | std::ios::uppercase, std::ios::floatfield | std::ios::uppercase);
    out.precision(13);
    out.width(20);
    out << value;
    return out.str();
}

} // namespace

// The line lists and the number map live in the object's context and are owned by the writer. The
// maximum coordinate is used only in the global section, once as itself and once to derive the
// resolution.
GkIgesWriter::GkIgesWriter() : m_dMaxCoordinate(1.0e7)
{
    GkContext const* context = GetContext();
    m_pDirectoryLines = new (*context) GkTA<char*>(*context);
    m_pParameterLines = new (*context) GkTA<char*>(*context);
    m_pNumbers = new (*context) GkMapPtrToPtr(100, context);
}

GkIgesWriter::~GkIgesWriter()
{
    GkTA<char*>* lists[2] = {m_pDirectoryLines, m_pParameterLines};
    for (int l = 0; l < 2; ++l) {
        // The strings come from calloc in my_AddLine, so they go back through free; the lists
        // themselves were made with new and are deleted.
        for (unsigned long i = 0; i < lists[l]->GetSize(); ++i)
            free((*lists[l])[i]);
        delete lists[l];
    }
    delete m_pNumbers;
}

// Stores a private copy of the text, so callers can reuse one local buffer for line after line.
// The list owns the copy until the destructor runs.
long GkIgesWriter::my_AddLine(GkTA<char*>* lines, const char* text)
{
    char* buffer = static_cast<char*>(calloc(kLineBytes, 1));
    if (!buffer)
        MY_FAIL(1006);
    // The buffer is zeroed and at most 89 characters are copied, so the result is terminated even
    // when the text is cut.
    strncpy(buffer, text, kLineBytes - 1);
    lines->Add(buffer);
    return 1000;
}

// Adds the two directory lines of one entity. Since entities take two lines each, an entity's
// number is the list size plus one, read before this call: 1, 3, 5 and so on. parameterLines is a
// promise made in advance: the caller must then add exactly that many parameter lines, starting at
// parameterStart.
long GkIgesWriter::my_Directory(long type, long parameterStart, long parameterLines, const char* status,
                                const char* label, long subscript)
{
    char line[kLineBytes * 2];
    snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%8d%sD", (int)type, (int)parameterStart, 0, 0, 0, 0, 0, 0,
             status);
    MY_PASS(my_AddLine(m_pDirectoryLines, line));
    snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%s%8dD", (int)type, 1, 0, (int)parameterLines, 0, 0, 0, label,
             (int)subscript);
    return my_AddLine(m_pDirectoryLines, line);
}

// A list of reals three to a line, every value followed by a comma.
long GkIgesWriter::my_Reals(const double* values, unsigned long count, long entry, int polynomialWeights)
{
    char line[kLineBytes * 2];
    // Seven values give rows of 3, 3 and 1. Short rows are padded so that the back pointer to the
    // directory entry stays in the same columns. The row count, (count + 2) / 3, is part of the
    // totals the callers announce in the directory.
    for (unsigned long i = 0; i < count; i += 3) {
        unsigned long const left = count - i;
        if (left >= 3) {
            snprintf(line, sizeof line, "%s,%s,%s,  %7ldP", my_real(values[i]).c_str(),
                     my_real(values[i + 1]).c_str(), my_real(values[i + 2]).c_str(), entry);
        } else if (left == 2) {
            snprintf(line, sizeof line, "%s,%s,%21s  %7ldP", my_real(values[i]).c_str(),
                     my_real(values[i + 1]).c_str(), "", entry);
        } else if (polynomialWeights) {
            snprintf(line, sizeof line, "%s,%43s %7ldP", my_real(values[i]).c_str(), "", entry);
        } else {
            snprintf(line, sizeof line, "%s,%42s  %7ldP", my_real(values[i]).c_str(), "", entry);
        }
        MY_PASS(my_AddLine(m_pParameterLines, line));
    }
    return 1000;
}

// Gives the directory number recorded for an object, or 0 for a null or unrecorded one. 0 cannot
// be mistaken for an entry because numbering starts at 1.
long GkIgesWriter::my_Number(const void* object) const
{
    void* value = nullptr;
    if (!object || !m_pNumbers->Lookup(object, value))
        return 0;
    return (long)(intptr_t)value;
}

// Writes one curve as entity 126, limited to the given interval. type selects the status number: 1
// for the model curve of an edge, 2 for its trim curve in the surface's parameters, anything else
// for a free curve. The map is keyed by the curve passed in, even when a reversed copy is what
// gets written.
long GkIgesWriter::Write126_Curve_BS(GkBSplineCurve* curve, const GkExtent1d& interval, unsigned long type,
                                     int reverse)
{
    if (!curve)
        MY_FAIL(1006);
    long const entry = (long)m_pDirectoryLines->GetSize() + 1;
    long const parameterStart = (long)m_pParameterLines->GetSize() + 1;
    m_pNumbers->SetAt(curve, reinterpret_cast<void*>((intptr_t)entry));
    GkBSplineCurve* written = curve;
    GkBSplineCurve* copy = nullptr;
    GkExtent1d range = interval;
    // Reversal is done on a copy, so the model's curve keeps its direction.
    // ReverseParameterization also supplies the range that belongs to the reversed curve, and that
    // range is what the end parameters are taken from.
    if (reverse) {
        GkCurve* made = nullptr;
        MY_PASS(curve->Copy(*curve->GetContext(), made));
        copy = static_cast<GkBSplineCurve*>(made);
        long const status = copy->ReverseParameterization(interval, range);
        if (status != 1000) {
            delete copy;
            MY_FAIL(status);
        }
        written = copy;
    }
    // From here on failures are carried in status instead of returning at once, so that control
    // reaches the delete of the copy at the end.
    long status = 1000;
    unsigned long const points = written->GetNumberControlPoints();
    unsigned long const degree = written->GetDegree();
    long const K = (long)points - 1;
    long const M = (long)degree;
    // K and N are the last indices, not counts: four points of degree 3 give K = 3 and N = 7, that
    // is eight knots. Hence the + 1 in the vector sizes.
    long const N = (long)(points + degree + 1) - 1;
    std::vector<double> knots((size_t)N + 1), weights((size_t)K + 1);
    std::vector<GkVector3d> corners((size_t)K + 1);
    int const rational = written->IsRational() ? 1 : 0;
    status = written->GetKnotsExpert(0, (unsigned long)N, knots.data());
    for (long i = 0; status == 1000 && i <= K; ++i)
        status = written->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, (unsigned long)i, corners[(size_t)i],
                                          weights[(size_t)i]);
    // The second pair of digits, 01, marks the curve as dependent on a parent entity; 05 in the
    // third pair marks it as a parameter space curve.
    char const* statusNumber = type == 1 ? "00010000" : type == 2 ? "00010500" : "00000000";
    // One header, N / 3 + 1 knot rows, K / 3 + 1 weight rows, K + 1 points, one range row and one
    // normal row. For K = 3 and N = 7 that is 1 + 3 + 2 + 4 + 1 + 1 = 12. Any change to the rows
    // written below must be made here too.
    long const lineCount = N / 3 + K / 3 + K + 6;
    if (status == 1000)
        status = my_Directory(126, parameterStart, lineCount, statusNumber, "NURBSCRV", s_lSubscript126++);
    char line[kLineBytes * 2];
    if (status == 1000) {
        int const planar = written->GetDim() == 2 ? 1 : 0;
        int const closed = written->IsClosed(written->GetNaturalInterval(), 0.0) ? 1 : 0;
        // The flag after the closed flag is 1 for a polynomial curve and 0 for a rational one, the
        // inverse of rational. The periodic flag is written as 0.
        snprintf(line, sizeof line, "%3d,%5d,%3d,%2d,%2d,%2d,%2d,%39s%7ldP", 126, (int)K, (int)M, planar, closed,
                 rational ? 0 : 1, 0, "", entry);
        status = my_AddLine(m_pParameterLines, line);
    }
    if (status == 1000)
        status = my_Reals(knots.data(), (unsigned long)N + 1, entry, 0);
    if (status == 1000) {
        // A polynomial curve gets unit weights here, whatever GetControlPoint put into the array.
        if (!rational)
            for (double& w : weights)
                w = 1.0;
        status = my_Reals(weights.data(), (unsigned long)K + 1, entry, !rational);
    }
    for (long i = 0; status == 1000 && i <= K; ++i) {
        GkVector3d const& p = corners[(size_t)i];
        snprintf(line, sizeof line, "%s,%s,%s,  %7ldP", my_real(p.x).c_str(), my_real(p.y).c_str(),
                 my_real(written->GetDim() == 2 ? 0.0 : p.z).c_str(), entry);
        status = my_AddLine(m_pParameterLines, line);
    }
    if (status == 1000) {
        // The range is clipped to the knot vector: an interval of -0.5 to 2 on knots running from
        // 0 to 1 is written as 0 to 1.
        double const v0 = range.GetMin() > knots.front() ? range.GetMin() : knots.front();
        double const v1 = range.GetMax() < knots.back() ? range.GetMax() : knots.back();
        snprintf(line, sizeof line, "%s,%s,%21s  %7ldP", my_real(v0).c_str(), my_real(v1).c_str(), "", entry);
        status = my_AddLine(m_pParameterLines, line);
    }
    if (status == 1000) {
        // The unit normal 0, 0, 1 is written for all curves, planar or not. Its semicolon closes
        // the parameter record, so this row has to come last.
        snprintf(line, sizeof line, "%s,%s,%s;  %7ldP", my_real(0.0).c_str(), my_real(0.0).c_str(),
                 my_real(1.0).c_str(), entry);
        status = my_AddLine(m_pParameterLines, line);
    }
    delete copy;
    MY_PASS(status);
    return 1000;
}

// Writes a surface as entity 128 and records its number, which Write141_FaceBnd and
// Write143_ShFace look up later. EnsureNet comes first, ahead of the reads of counts, knots and
// points.
long GkIgesWriter::Write128_FaceSrf(GkBSplineSurface* surface)
{
    if (!surface)
        MY_FAIL(1006);
    MY_PASS(surface->EnsureNet());
    long const entry = (long)m_pDirectoryLines->GetSize() + 1;
    long const parameterStart = (long)m_pParameterLines->GetSize() + 1;
    m_pNumbers->SetAt(surface, reinterpret_cast<void*>((intptr_t)entry));
    unsigned long const nu = surface->GetNumberControlPoints(GK_SURF_PARAM_U);
    unsigned long const nv = surface->GetNumberControlPoints(GK_SURF_PARAM_V);
    unsigned long const pu = surface->GetDegree(GK_SURF_PARAM_U);
    unsigned long const pv = surface->GetDegree(GK_SURF_PARAM_V);
    long const K1 = (long)nu - 1, K2 = (long)nv - 1;
    long const NU = (long)(nu + pu), NV = (long)(nv + pv);
    long const P = (long)(nu * nv);
    std::vector<double> uKnots((size_t)NU + 1), vKnots((size_t)NV + 1), weights((size_t)P);
    // Four doubles per point: x, y, z and weight. Point (i, j) starts at 4 * (i + nu * j), so with
    // nu = 4 the point (1, 2) starts at 36. The weights and points below are both read off in this
    // order and so stay matched.
    std::vector<double> net((size_t)P * 4);
    MY_PASS(surface->GetKnotsExpert(GK_SURF_PARAM_U, 0, (unsigned long)NU, uKnots.data()));
    MY_PASS(surface->GetKnotsExpert(GK_SURF_PARAM_V, 0, (unsigned long)NV, vKnots.data()));
    // IGES order: the u index varies fastest.
    MY_PASS(surface->GetControlPointsExpert(GK_POINT_FORM_EUCLIDEAN_WEIGHT, 0, nu - 1, 0, nv - 1, 4, 4 * nu,
                                            net.data()));
    int const rational = surface->IsRational() ? 1 : 0;
    // The row total is the header, both knot blocks, the weights, P points and two range rows. A 4
    // by 4 bicubic has NU = NV = 7 and P = 16, giving 2 + 2 + 5 + 6 + 16 = 31. A surface with an
    // owner is marked as dependent, a free one as independent.
    MY_PASS(my_Directory(128, parameterStart, NU / 3 + NV / 3 + 5 + (P + 2) / 3 + P,
                         surface->GetOwner() ? "00010000" : "00000000", "NURBSURF", s_lSubscript128++));
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const tolerance = 0.0;
    int const closedU = surface->IsClosed(domain, GK_SURF_PARAM_U, &tolerance) ? 1 : 0;
    int const closedV = surface->IsClosed(domain, GK_SURF_PARAM_V, &tolerance) ? 1 : 0;
    char line[kLineBytes * 2];
    snprintf(line, sizeof line, "%3d,%5d,%5d,%3d,%3d,%2d,%2d,%2d,%2d,%2d,%26s%7dP", 128, (int)K1, (int)K2, (int)pu,
             (int)pv, closedU, closedV, rational ? 0 : 1, 0, 0, "", (int)entry);
    MY_PASS(my_AddLine(m_pParameterLines, line));
    MY_PASS(my_Reals(uKnots.data(), (unsigned long)NU + 1, entry, 0));
    MY_PASS(my_Reals(vKnots.data(), (unsigned long)NV + 1, entry, 0));
    for (long k = 0; k < P; ++k)
        weights[(size_t)k] = rational ? net[4 * (size_t)k + 3] : 1.0;
    MY_PASS(my_Reals(weights.data(), (unsigned long)P, entry, !rational));
    for (long k = 0; k < P; ++k) {
        double const* p = &net[4 * (size_t)k];
        snprintf(line, sizeof line, "%s,%s,%s,  %7ldP", my_real(p[0]).c_str(), my_real(p[1]).c_str(),
                 my_real(p[2]).c_str(), entry);
        MY_PASS(my_AddLine(m_pParameterLines, line));
    }
    // The full knot range is written for both directions; trimming is left to the boundary
    // entities. The u row ends in a comma and the v row in the semicolon that closes the record.
    snprintf(line, sizeof line, "%s,%s,%21s  %7ldP", my_real(uKnots.front()).c_str(), my_real(uKnots.back()).c_str(),
             "", entry);
    MY_PASS(my_AddLine(m_pParameterLines, line));
    snprintf(line, sizeof line, "%s,%s;%21s  %7ldP", my_real(vKnots.front()).c_str(), my_real(vKnots.back()).c_str(),
             "", entry);
    MY_PASS(my_AddLine(m_pParameterLines, line));
    return 1000;
}

// Writes one loop as entity 141, after the curves it refers to. The surface must already have been
// written, or its lookup gives 0, and the edgeuses must already have their trim curves;
// Write143_ShFace sees to both.
long GkIgesWriter::Write141_FaceBnd(GkLoopuse* loopuse)
{
    if (!loopuse)
        MY_FAIL(1006);
    GkContext const& context = *GetContext();
    GkTA<GkEdgeuse*> uses(context);
    loopuse->GetEdgeuses(uses);
    std::vector<long> model, parameter;
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* use = uses[i];
        GkEdge* edge = use->GetEdge();
        // Orientation 2 means the loop runs against the edge. Model and trim curve are then
        // reversed over the same interval, so the pair keeps running together.
        int const reverse = use->GetOrientation() == 2 ? 1 : 0;
        GkCurve* curve = edge ? edge->GetCurve() : nullptr;
        if (!curve || !curve->IsKindOf(14033))
            MY_FAIL(1006);
        // The number is read from the list size before the call, not looked up by curve
        // afterwards, because the same edge curve can be written again for another edgeuse.
        model.push_back((long)m_pDirectoryLines->GetSize() + 1);
        MY_PASS(Write126_Curve_BS(static_cast<GkBSplineCurve*>(curve), edge->GetInterval(), 1, reverse));
        parameter.push_back((long)m_pDirectoryLines->GetSize() + 1);
        MY_PASS(Write126_Curve_BS(use->GetUVTrimCurve(), edge->GetInterval(), 2, reverse));
    }
    GkFaceuse* faceuse = loopuse->GetFaceuse();
    GkFace* face = faceuse ? faceuse->GetFace() : nullptr;
    GkSurface* surface = face ? face->GetSurfacePointer() : nullptr;
    if (!surface || !surface->IsKindOf(15002))
        MY_FAIL(1006);
    // Taken only now, since the curves above have added directory lines of their own. With the
    // surface at 1 and four edges, the model curves are 3, 7, 11, 15, the trim curves 5, 9, 13,
    // 17, and the loop is 19.
    long const entry = (long)m_pDirectoryLines->GetSize() + 1;
    long const parameterStart = (long)m_pParameterLines->GetSize() + 1;
    m_pNumbers->SetAt(loopuse, reinterpret_cast<void*>((intptr_t)entry));
    long const edges = (long)uses.GetSize();
    MY_PASS(my_Directory(141, parameterStart, 1 + edges, "00010000", "FaceBnd ", s_lSubscript141++));
    char line[kLineBytes * 2];
    // The 1 announces model curves together with parameter curves; the 2 states a preference for
    // the parameter curves.
    snprintf(line, sizeof line, "141,%8ld,%8ld,%8ld,%8ld,%24s %7ldP", 1L, 2L, my_Number(surface), edges, "", entry);
    MY_PASS(my_AddLine(m_pParameterLines, line));
    for (long i = 0; i < edges; ++i) {
        // The first 1 is the sense flag: curves are already written in loop direction, so none
        // needs turning. The second 1 is the number of parameter curves for the edge. The last
        // edge carries the semicolon.
        snprintf(line, sizeof line, "%8ld,%8ld,%8ld,%8ld%c%27s  %7ldP", model[(size_t)i], 1L, 1L,
                 parameter[(size_t)i], i + 1 == edges ? ';' : ',', "", entry);
        MY_PASS(my_AddLine(m_pParameterLines, line));
    }
    return 1000;
}

// Writes a face as entity 143 from the bottom up: surface, then loops with their curves, then the
// face itself, so that the numbers it refers to are known when its own lines are formatted.
long GkIgesWriter::Write143_ShFace(GkFace* face)
{
    if (!face)
        MY_FAIL(1006);
    double d[6];
    // Must precede the loops, because Write141_FaceBnd writes the trim curve of each edgeuse. The
    // six values it returns are not used here.
    MY_PASS(face->CreateTrimCurves(1, nullptr, nullptr, d[0], d[1], d[2], d[3], d[4], d[5]));
    GkSurface* surface = face->GetSurfacePointer();
    if (!surface || !surface->IsKindOf(15002))
        MY_FAIL(1006);
    MY_PASS(Write128_FaceSrf(static_cast<GkBSplineSurface*>(surface)));
    long const surfaceEntry = my_Number(surface);
    GkContext const& context = *GetContext();
    GkTA<GkLoopuse*> loopuses(context);
    face->GetUpwardLoopuses(loopuses);
    std::vector<long> loops;
    for (unsigned long i = 0; i < loopuses.GetSize(); ++i) {
        MY_PASS(Write141_FaceBnd(loopuses[i]));
        loops.push_back(my_Number(loopuses[i]));
    }
    long const entry = (long)m_pDirectoryLines->GetSize() + 1;
    long const parameterStart = (long)m_pParameterLines->GetSize() + 1;
    m_pNumbers->SetAt(face, reinterpret_cast<void*>((intptr_t)entry));
    long const count = (long)loops.size();
    // The header plus one row for up to three loops: four loops give 1 + 2 = 3 rows.
    MY_PASS(my_Directory(143, parameterStart, 1 + (count + 2) / 3, "00000000", "ShFace  ", s_lSubscript143++));
    char line[kLineBytes * 2];
    snprintf(line, sizeof line, "143,%8ld,%8ld,%8ld,%33s %7ldP", 1L, surfaceEntry, count, "", entry);
    MY_PASS(my_AddLine(m_pParameterLines, line));
    for (long i = 0; i < count; i += 3) {
        long const left = count - i;
        // Exactly three left means this is the closing row, so it needs its own case with a
        // semicolon; with more than three the row ends in a comma and another follows.
        if (left > 3)
            snprintf(line, sizeof line, "%8ld,%8ld,%8ld,%36s  %7ldP", loops[(size_t)i], loops[(size_t)i + 1],
                     loops[(size_t)i + 2], "", entry);
        else if (left == 3)
            snprintf(line, sizeof line, "%8ld,%8ld,%8ld;%36s  %7ldP", loops[(size_t)i], loops[(size_t)i + 1],
                     loops[(size_t)i + 2], "", entry);
        else if (left == 2)
            snprintf(line, sizeof line, "%8ld,%8ld;%45s  %7ldP", loops[(size_t)i], loops[(size_t)i + 1], "", entry);
        else
            snprintf(line, sizeof line, "%8ld;%54s  %7ldP", loops[(size_t)i], "", entry);
        MY_PASS(my_AddLine(m_pParameterLines, line));
    }
    return 1000;
}

// Writes the five sections in their fixed order: start, global, directory, parameter, terminate. A
// file that cannot be opened is logged as 1003 but returned as 1001.
long GkIgesWriter::WriteLines(char* path)
{
    FILE* file = path ? fopen(path, "w") : nullptr;
    if (!file) {
        gkos_ErrorMessage(1003L, "GkIgesWriter", (unsigned long)__LINE__, "Unable to open IGES file for write\n");
        return 1001;
    }
    fprintf(file, "IGES file written out using Kalyx   %36sS%7ld\n", "", 1L);
    fprintf(file, "from Vantorixworks                  %36sS%7ld\n", "", 2L);
    std::string name = path;
    // The global field announces 50 characters, so the name must fill exactly that. A longer path
    // keeps its last 47 characters behind three dots; a shorter one is padded on the left by the
    // format.
    if (name.size() > 50)
        name = "..." + name.substr(name.size() - 47);
    fprintf(file, ",,5HKalyx,50H%50s,1H ,1H ,G%7ld\n", name.c_str(), 1L);
    fprintf(file, "%3d,%3d,%2d,%3d,%3d,1H , %s,2,2HMM,%37sG%7ld\n", 32, 38, 7, 308, 15, "1.0", "", 2L);
    // The resolution follows from the maximum coordinate: 1e-9 times the default 1.0e7 gives 0.01.
    fprintf(file, "1, %s,13H             , %s,%24sG%7ld\n", "0.001", my_real(1e-9 * m_dMaxCoordinate).c_str(), "",
            3L);
    fprintf(file, "%s,1H ,1H ,%3d,0,%37sG%7ld\n", my_real(m_dMaxCoordinate).c_str(), 9, "", 4L);
    fprintf(file, "13H             ;%55sG%7ld\n", "", 5L);
    GkTA<char*>* lists[2] = {m_pDirectoryLines, m_pParameterLines};
    // Line numbers restart at 1 for each list, which is what the directory numbers and
    // parameterStart values assume. The stored lines already hold 73 characters, so with the
    // 7-digit number the record is 80 columns wide.
    for (int l = 0; l < 2; ++l)
        for (unsigned long i = 0; i < lists[l]->GetSize(); ++i)
            fprintf(file, "%72s%7ld\n", (*lists[l])[i], (long)i + 1);
    // The counts must agree with what was written above: 2 and 5 are the fixed start and global
    // lines, so adding one there means changing it here.
    fprintf(file, "S%7ldG%7ldD%7ldP%7ld%40sT%7ld\n", 2L, 5L, (long)m_pDirectoryLines->GetSize(),
            (long)m_pParameterLines->GetSize(), "", 1L);
    fclose(file);
    return 1000;
}

long gkiges_WriteIges(char* path, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                      GkTA<GkBrep*>*)
{
    // The context is declared first and so destroyed last, after the faces array. The writer is
    // allocated in it and has to be deleted before this function ends.
    GkContext context(1000, 200, 200, 200);
    GkIgesWriter* writer = new (context) GkIgesWriter();
    for (unsigned long i = 0; curves && i < curves->GetSize(); ++i) {
        // Null curves and curves of another kind are passed over without a message.
        GkCurve* curve = (*curves)[i];
        if (curve && curve->IsKindOf(14033))
            writer->Write126_Curve_BS(static_cast<GkBSplineCurve*>(curve), curve->GetNaturalInterval(), 0, 0);
    }
    for (unsigned long i = 0; surfaces && i < surfaces->GetSize(); ++i) {
        GkSurface* surface = (*surfaces)[i];
        // Unlike the curves, an unsuitable surface is passed on as null, so that Write128_FaceSrf
        // logs a 1006 for it.
        writer->Write128_FaceSrf(surface && surface->IsKindOf(15002) ? static_cast<GkBSplineSurface*>(surface)
                                                                      : nullptr);
    }
    GkTA<GkFace*> faces(context);
    for (unsigned long b = 0; breps && b < breps->GetSize(); ++b) {
        if (!(*breps)[b])
            continue;
        (*breps)[b]->GetFaces(faces);
        for (unsigned long f = 0; f < faces.GetSize(); ++f)
            writer->Write143_ShFace(faces[f]);
    }
    // Entities exist only as lines in memory until this call, which needs the final list sizes for
    // the terminate record.
    writer->WriteLines(path);
    delete writer;
    return 1000;
}
