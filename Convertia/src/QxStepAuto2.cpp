#include "QxStepAuto2.h"

#include "QxStep.h"

#include "gkos_error.h"

#include <new>

#define QX_STEP_DEFINE_PAIR(n, name)                                                                  \
    QxStep_##name::QxStep_##name() {}                                                                \
    QxStep_##name::~QxStep_##name() {}                                                               \
    char const* QxStep_##name::GetTypeString() const { return #name; }                               \
    QxStepBaseTypes QxStep_##name::GetType() const { return QxStepType_##name; }                     \
    bool QxStep_##name::IsType(QxStepBaseTypes type) const { return type == QxStepType_##name; }     \
    bool QxStep_##name::CanSafelyCastToType(QxStepBaseTypes type) const                              \
    {                                                                                                \
        return type == QxStepType_##name;                                                            \
    }                                                                                                \
    long QxStep_##name::ReadLong(QxStepInput& in) { return QxStep_##name::ReadShort(in); }           \
    long QxStep_##name::WriteLong(QxStepOutput& out) const { return QxStep_##name::WriteShort(out); } \
    void* QxStep_##name::operator new(std::size_t size) { return ::operator new(size); }             \
    void QxStep_##name::operator delete(void* block) { ::operator delete(block); }                   \
    QxStepBase_##name::QxStepBase_##name(QxStep_##name* data) : m_pData(data) {}                     \
    QxStepBase_##name::~QxStepBase_##name() { delete m_pData; }                                      \
    char const* QxStepBase_##name::GetTypeString() const { return m_pData->GetTypeString(); }        \
    QxStepBaseTypes QxStepBase_##name::GetType() const { return m_pData->GetType(); }                \
    bool QxStepBase_##name::IsType(QxStepBaseTypes type) const { return m_pData->IsType(type); }     \
    bool QxStepBase_##name::CanSafelyCastToType(QxStepBaseTypes type) const                          \
    {                                                                                                \
        return m_pData->CanSafelyCastToType(type);                                                   \
    }                                                                                                \
    long QxStepBase_##name::ReadShort(QxStepInput& in) { return m_pData->ReadShort(in); }            \
    long QxStepBase_##name::ReadLong(QxStepInput& in) { return m_pData->ReadLong(in); }              \
    long QxStepBase_##name::WriteShort(QxStepOutput& out) const { return m_pData->WriteShort(out); } \
    long QxStepBase_##name::WriteLong(QxStepOutput& out) const { return m_pData->WriteLong(out); }   \
    long QxStepBase_##name::Make(QxStepBase*& made)                                                  \
    {                                                                                                \
        QxStep_##name* data = new QxStep_##name();                                                   \
        made = new QxStepBase_##name(data);                                                          \
        return 1000;                                                                                 \
    }

// Header entities have no supertypes: the long form is the short form.
QX_STEP_DEFINE_PAIR(6, file_description)
QX_STEP_DEFINE_PAIR(7, file_name)
QX_STEP_DEFINE_PAIR(8, file_schema)

namespace {

// Each failing step is reported where it fails.
long my_Step(long status, int line)
{
    if (status != 1000)
        gkos_ErrorMessage(status, "QxStepAuto", line, (unsigned short const*)0);
    return status;
}

} // namespace

#define QX_STEP(call)                                                                                \
    do {                                                                                             \
        long qxStatus = my_Step((call), __LINE__);                                                   \
        if (qxStatus != 1000)                                                                        \
            return qxStatus;                                                                         \
    } while (0)

long QxStep_file_description::ReadShort(QxStepInput& in)
{
    QX_STEP(in.Read(description));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(implementation_level));
    return 1000;
}

long QxStep_file_description::WriteShort(QxStepOutput& out) const
{
    QX_STEP(out.Write(description));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(implementation_level));
    return 1000;
}

long QxStep_file_name::ReadShort(QxStepInput& in)
{
    QX_STEP(in.Read(name));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(time_stamp));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(author));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(organization));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(preprocessor_version));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(originating_system));
    QX_STEP(in.ReadComma());
    QX_STEP(in.Read(authorization));
    return 1000;
}

long QxStep_file_name::WriteShort(QxStepOutput& out) const
{
    QX_STEP(out.Write(name));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(time_stamp));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(author));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(organization));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(preprocessor_version));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(originating_system));
    QX_STEP(out.WriteComma());
    QX_STEP(out.Write(authorization));
    return 1000;
}

long QxStep_file_schema::ReadShort(QxStepInput& in)
{
    QX_STEP(in.Read(schema_identifiers));
    return 1000;
}

long QxStep_file_schema::WriteShort(QxStepOutput& out) const
{
    QX_STEP(out.Write(schema_identifiers));
    return 1000;
}
