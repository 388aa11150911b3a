#include "QxStepMulti.h"

#include "QxStep.h"

#include "gkos_error.h"

#include <cstring>
#include <new>

namespace {

long my_Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxStepMulti", line, (unsigned short const*)0);
    return code;
}

inline bool my_IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool my_IsHex(char c) { return my_IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

// ---------------------------------------------------------------------------
// Complex instances
// ---------------------------------------------------------------------------

QxStepMulti::QxStepMulti() {}

QxStepMulti::~QxStepMulti()
{
    if (QxFOIsOkay(m_aPieces) != 1000)
        return;
    for (std::uint32_t i = 0; i < m_aPieces.size(); ++i)
        delete m_aPieces[i];
}

char const* QxStepMulti::GetTypeString() const { return "MULTI"; }
QxStepBaseTypes QxStepMulti::GetType() const { return QxStepType_complex; }
bool QxStepMulti::IsType(QxStepBaseTypes type) const { return type == QxStepType_complex; }
bool QxStepMulti::CanSafelyCastToType(QxStepBaseTypes) const { return false; }

long QxStepMulti::ReadShort(QxStepInput&)
{
    qx_failure("Cannot call QxStepMulti::ReadShort", "QxStepMulti", __LINE__);
}

long QxStepMulti::WriteShort(QxStepOutput&) const
{
    qx_failure("Cannot call QxStepMulti::WriteShort", "QxStepMulti", __LINE__);
}

long QxStepMulti::ReadLong(QxStepInput& in)
{
    for (;;) {
        in.SkipWhitespace();
        char c;
        long status = in.GetChar(c);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (c == ')')
            return 1000;
        status = in.PutBackChar(c);
        if (status != 1000)
            return status;
        // Leave a stray character, a ";" above all, to the caller's skip.
        if (!(c >= 'A' && c <= 'Z'))
            return my_Report(1001, __LINE__);
        QxStepBase* piece = nullptr;
        status = ReadObjectShort(in, piece);
        if (status != 1000) {
            delete piece;
            return status;
        }
        m_aPieces.push_back(piece);
        status = QxFOIsOkay(m_aPieces);
        if (status != 1000) {
            delete piece;
            return my_Report(status, __LINE__);
        }
    }
}

long QxStepMulti::WriteLong(QxStepOutput& out) const
{
    long status = out.PutText("(\n");
    for (std::uint32_t i = 0; status == 1000 && i < m_aPieces.size(); ++i) {
        QxStdString keyword;
        status = out.PutText("   ");
        if (status == 1000)
            status = QxStepInstanceKeyword(m_aPieces[i], keyword);
        if (status == 1000)
            status = out.WriteKeyword(keyword);
        if (status == 1000)
            status = out.PutText(" (");
        if (status == 1000)
            status = m_aPieces[i]->WriteShort(out);
        if (status == 1000)
            status = out.PutText(")\n");
    }
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

long QxStepMulti::SetEntities(QxStdVector<QxStepBase*> const& pieces)
{
    m_aPieces = pieces;
    long status = QxFOIsOkay(m_aPieces);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

// ---------------------------------------------------------------------------
// Unknown instances
// ---------------------------------------------------------------------------

QxStepUnknown::QxStepUnknown() { QxFOIsOkay(m_sTypeName); }

QxStepUnknown::~QxStepUnknown() {}

char const* QxStepUnknown::GetTypeString() const { return "UNKNOWN"; }
QxStepBaseTypes QxStepUnknown::GetType() const { return QxStepType_unknown; }
bool QxStepUnknown::IsType(QxStepBaseTypes type) const { return type == QxStepType_unknown; }
bool QxStepUnknown::CanSafelyCastToType(QxStepBaseTypes) const { return false; }

long QxStepUnknown::SetTypeName(QxStdString const& name)
{
    m_sTypeName = name;
    long status = QxFOIsOkay(m_sTypeName);
    if (status != 1000)
        return my_Report(status, __LINE__);
    return 1000;
}

long QxStepUnknown::ReadLong(QxStepInput& in)
{
    m_sText.clear();
    in.Low().StartCapture(&m_sText);
    long status = ReadAndDiscardList(in);
    in.Low().StopCapture();
    if (status != 1000)
        return status;
    // The closing parenthesis is the caller's to read.
    if (!m_sText.empty() && m_sText.back() == ')')
        m_sText.pop_back();
    return in.PutBackChar(')');
}

long QxStepUnknown::ReadShort(QxStepInput& in) { return ReadLong(in); }

long QxStepUnknown::WriteLong(QxStepOutput& out) const { return out.PutText(m_sText.data(), m_sText.size()); }

long QxStepUnknown::WriteShort(QxStepOutput& out) const { return WriteLong(out); }

long ReadAndDiscardList(QxStepInput& in)
{
    // Iterative: the nesting depth of a file must not reach the call stack.
    std::uint32_t depth = 1;
    while (depth > 0) {
        in.SkipWhitespace();
        char c;
        long status = in.GetChar(c);
        if (status != 1000)
            return my_Report(status, __LINE__);
        if (c == ')') {
            --depth;
            continue;
        }
        if (c == '(') {
            if (++depth > QX_STEP_MAX_LIST_DEPTH)
                return my_Report(1001, __LINE__);
            continue;
        }
        if (c == ',' || c == '$' || c == '*')
            continue;
        if (c == '"') {
            // A binary literal: a digit 0 to 3, then hexadecimal digits.
            for (;;) {
                status = in.GetChar(c);
                if (status != 1000)
                    return my_Report(status, __LINE__);
                if (c == '"')
                    break;
                if (!my_IsHex(c))
                    return my_Report(1001, __LINE__);
            }
            continue;
        }
        status = in.PutBackChar(c);
        if (status != 1000)
            return status;
        if (my_IsDigit(c) || c == '-' || c == '+' || c == '.') {
            // "." also begins enumerations and logicals.
            if (c == '.') {
                QxStdString name;
                status = QxStepEnum::Read(in, name);
            } else {
                double value = 0.0;
                status = in.Read(value);
            }
        } else if (c == '\'') {
            QxStdString text;
            status = in.Read(text);
        } else if (c == '#') {
            QxStepPointer pointer;
            status = in.Read(pointer);
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            QxStdString keyword;
            status = in.ReadKeyword(keyword);
        } else {
            in.GetChar(c);
            status = my_Report(1001, __LINE__);
        }
        if (status != 1000)
            return status;
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Compact points and directions
// ---------------------------------------------------------------------------

QxStep3Doubles::QxStep3Doubles(double first, double second, double third)
    : m_dFirst(first), m_dSecond(second), m_dThird(third), m_pName(nullptr), m_nCount(3)
{
}

QxStep3Doubles::~QxStep3Doubles()
{
    if (!QxIsSharedText(m_pName))
        delete[] m_pName;
}

long QxStep3Doubles::ReadShort(QxStepInput& in)
{
    m_dFirst = m_dSecond = m_dThird = 0.0;
    m_nCount = 0;
    in.SkipWhitespace();
    char c;
    long status = in.GetChar(c);
    if (status != 1000)
        return my_Report(status, __LINE__);
    if (c == '*') {
        m_nCount = -1;
        return 1000;
    }
    if (c != '(')
        return my_Report(1001, __LINE__);
    bool end = false;
    status = in.CheckForSupriseEndOfList(end);
    if (status != 1000 || end)
        return status;
    double* values[3] = {&m_dFirst, &m_dSecond, &m_dThird};
    for (int i = 0; i < 3; ++i) {
        status = in.Read(*values[i]);
        if (status != 1000)
            return status;
        m_nCount = i + 1;
        status = in.ReadSeparator(end);
        if (status != 1000)
            return status;
        if (end)
            return 1000;
    }
    return my_Report(1001, __LINE__); // a fourth value
}

long QxStep3Doubles::ReadLong(QxStepInput& in)
{
    QxStdString name;
    long status = in.Read(name);
    if (status != 1000)
        return status;
    if (!QxIsSharedText(m_pName))
        delete[] m_pName;
    m_pName = nullptr;
    if (name.size() != 0) {
        // A name with a zero byte keeps what stands before it.
        std::uint32_t length = static_cast<std::uint32_t>(std::strlen(name.c_str()));
        // Thousands of points carry one short name: they share its one copy.
        if (char const* shared = QxSharedText(name.c_str(), length)) {
            m_pName = const_cast<char*>(shared);
        } else {
            m_pName = new (std::nothrow) char[length + 1];
            if (!m_pName)
                return my_Report(1002, __LINE__);
            std::memcpy(m_pName, name.c_str(), length);
            m_pName[length] = 0;
        }
    }
    status = in.ReadComma();
    if (status != 1000)
        return status;
    return ReadShort(in);
}

long QxStep3Doubles::WriteShort(QxStepOutput& out) const
{
    if (m_nCount < 0)
        return out.PutChar('*');
    double const values[3] = {m_dFirst, m_dSecond, m_dThird};
    long status = out.PutChar('(');
    for (int i = 0; status == 1000 && i < m_nCount && i < 3; ++i) {
        if (i)
            status = out.WriteComma();
        if (status == 1000)
            status = out.Write(values[i]);
    }
    if (status == 1000)
        status = out.PutChar(')');
    return status;
}

long QxStep3Doubles::WriteLong(QxStepOutput& out) const
{
    QxStdString name(m_pName ? m_pName : "");
    long status = out.Write(name);
    if (status == 1000)
        status = out.WriteComma();
    if (status == 1000)
        status = WriteShort(out);
    return status;
}

QxStepBaseEfficientCartesianPoint::QxStepBaseEfficientCartesianPoint() : QxStep3Doubles(0.0, 0.0, 0.0) {}
QxStepBaseEfficientCartesianPoint::~QxStepBaseEfficientCartesianPoint() {}
char const* QxStepBaseEfficientCartesianPoint::GetTypeString() const { return "cartesian point"; }
QxStepBaseTypes QxStepBaseEfficientCartesianPoint::GetType() const { return QxStepType_compact_point; }
bool QxStepBaseEfficientCartesianPoint::IsType(QxStepBaseTypes type) const { return type == QxStepType_compact_point; }
bool QxStepBaseEfficientCartesianPoint::CanSafelyCastToType(QxStepBaseTypes type) const
{
    return type == QxStepType_compact_point;
}

long QxStepBaseEfficientCartesianPoint::Make(QxStepBase*& made)
{
    try {
        made = new QxStepBaseEfficientCartesianPoint();
    } catch (std::bad_alloc const&) {
        return my_Report(1002, __LINE__);
    }
    return 1000;
}

QxStepBaseEfficientDirection::QxStepBaseEfficientDirection() : QxStep3Doubles(0.0, 0.0, 0.0) {}
QxStepBaseEfficientDirection::~QxStepBaseEfficientDirection() {}
char const* QxStepBaseEfficientDirection::GetTypeString() const { return "direction"; }
QxStepBaseTypes QxStepBaseEfficientDirection::GetType() const { return QxStepType_compact_direction; }
bool QxStepBaseEfficientDirection::IsType(QxStepBaseTypes type) const { return type == QxStepType_compact_direction; }
bool QxStepBaseEfficientDirection::CanSafelyCastToType(QxStepBaseTypes type) const
{
    return type == QxStepType_compact_direction;
}

long QxStepBaseEfficientDirection::Make(QxStepBase*& made)
{
    try {
        made = new QxStepBaseEfficientDirection();
    } catch (std::bad_alloc const&) {
        return my_Report(1002, __LINE__);
    }
    return 1000;
}
