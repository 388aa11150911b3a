#ifndef QXKALYXTRIMINTERNAL_H
#define QXKALYXTRIMINTERNAL_H

// What the trimmed-surface sources share: the failure report under their one
// source name and message texts with numbers written the "C" way.

#include "QxKalyxTrim.h"
#include "GkBSplineCurve.h"
#include "gkos_error.h"

#include <string>

namespace qxtrim {

inline long Report(long status, int line)
{
    gkos_ErrorMessage(status, "QxKalyxTrim", line, (unsigned short const*)0);
    return status;
}

// A text whose %g, %c and %s fields are filled from the arguments in order;
// the numbers are written locale-free.
class Text {
public:
    explicit Text(char const* format) : m_pFormat(format) {}
    Text& g(double value)
    {
        char buffer[64];
        QxDoubleToString(buffer, "%g", value);
        return Fill(buffer);
    }
    Text& c(char letter)
    {
        char buffer[2] = {letter, 0};
        return Fill(buffer);
    }
    char const* str()
    {
        Fill(nullptr);
        return m_sOut.c_str();
    }

private:
    Text& Fill(char const* value)
    {
        while (*m_pFormat) {
            if (m_pFormat[0] == '%' && m_pFormat[1] && m_pFormat[1] != '%') {
                if (!value)
                    return *this;
                m_sOut += value;
                m_pFormat += 2;
                return *this;
            }
            if (m_pFormat[0] == '%' && m_pFormat[1] == '%')
                ++m_pFormat;
            m_sOut += *m_pFormat++;
        }
        return *this;
    }

    char const* m_pFormat;
    std::string m_sOut;
};

// The curves a loop still owns, deleted with it.
inline void DeleteCurves(QxStdVector<GkBSplineCurve*>& curves)
{
    if (QxFOIsOkay(curves) != 1000)
        return;
    for (std::uint32_t i = 0; i < curves.size(); ++i)
        delete curves[i];
}

// The given curve pointers appended in order; the first failing append's status.
// A missing curve is refused before any is taken: the loop would have no
// way to walk it.
inline long AppendCurves(QxStdVector<GkBSplineCurve*>& to, QxStdVector<GkBSplineCurve*>& from)
{
    long status = QxFOIsOkay(from);
    for (std::uint32_t i = 0; status == 1000 && i < from.size(); ++i)
        if (!from[i])
            status = 1006;
    for (std::uint32_t i = 0; status == 1000 && i < from.size(); ++i) {
        to.push_back(from[i]);
        status = QxFOIsOkay(to);
    }
    return status;
}

// A loop's curves handed to the face builder's arrays, in reverse order and
// each used reversed when the loop runs against its curves.
template <class Curve>
long HandOver(QxKalyxContext& context, QxStdVector<GkBSplineCurve*>& loop, bool reversed,
              GkTA<unsigned long>& loopSizes, GkTA<Curve*>& curves, GkTA<GkOrTy>& orientations)
{
    long status = QxFOIsOkay(loop);
    if (status != 1000)
        return status;
    std::uint32_t const n = loop.size();
    if (reversed) {
        status = context.Send(QX_MESSAGE_DETAIL, "Using loop in opposite direction");
        if (status != 1000)
            return status;
        for (std::uint32_t i = 0; i < n / 2; ++i) {
            GkBSplineCurve* t = loop[i];
            loop[i] = loop[n - 1 - i];
            loop[n - 1 - i] = t;
        }
    }
    // Room for the whole loop first: a curve in the list is the taker's
    // while the loop still owns it, so no growth may fail once one is in.
    unsigned long const hadCurves = curves.GetSize();
    unsigned long const hadOrientations = orientations.GetSize();
    unsigned long const hadLoops = loopSizes.GetSize();
    auto const giveBack = [&]() {
        curves.SetSize(hadCurves);
        orientations.SetSize(hadOrientations);
        loopSizes.SetSize(hadLoops);
    };
    try {
        curves.SetSize(hadCurves + n);
        orientations.SetSize(hadOrientations + n);
        loopSizes.Add(n);
    } catch (...) {
        giveBack();
        throw;
    }
    if (curves.GetSize() != hadCurves + n || orientations.GetSize() != hadOrientations + n ||
        loopSizes.GetSize() != hadLoops + 1) {
        giveBack();
        return 1002;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        curves[hadCurves + i] = loop[i];
        orientations[hadOrientations + i] = reversed ? 2 : 1;
    }
    return 1000;
}

// Before an end of the curve is moved by the given distance: a knot near
// that end, so the move bends the curve there only (the tolerance is that of
// the space the curve lies in).
long ConfineEndBend(QxKalyxContext& context, GkBSplineCurve* curve, int atStart, double move, double tolerance);

// Each outer loop after the first becomes a face of its own on the face's
// surface, taking its holes along (the first stays, moved to the front),
// and each keeps running counter-clockwise on its new face. The new faces
// are added to the list when one is given.
long SplitOffOuterPieces(GkFace* face, GkLoop* firstLoop, QxStdVector<GkLoop*> const& outer,
                         GkTA<GkFace*>* newFaces);

} // namespace qxtrim

#define QXTRIM_FAIL(status) return qxtrim::Report((status), __LINE__)
#define QXTRIM_CHECK(expression)                                                                                   \
    do {                                                                                                            \
        long qxtrim_status_ = (expression);                                                                         \
        if (qxtrim_status_ != 1000)                                                                                 \
            return qxtrim::Report(qxtrim_status_, __LINE__);                                                        \
    } while (0)

#endif
