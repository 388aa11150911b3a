#ifndef QXSTEPAUTO2_H
#define QXSTEPAUTO2_H

// The header entities: data records and their instance wrappers.

#include "QxStepAuto.h"

#include <cstddef>

#define QX_STEP_DECLARE_DATA_OPERATIONS(name)                                               \
    QxStep_##name();                                                                        \
    virtual ~QxStep_##name();                                                               \
    virtual char const* GetTypeString() const;                                              \
    virtual QxStepBaseTypes GetType() const;                                                \
    virtual bool IsType(QxStepBaseTypes type) const;                                        \
    virtual bool CanSafelyCastToType(QxStepBaseTypes type) const;                           \
    virtual long ReadShort(QxStepInput& in);                                                \
    virtual long ReadLong(QxStepInput& in);                                                 \
    virtual long WriteShort(QxStepOutput& out) const;                                       \
    virtual long WriteLong(QxStepOutput& out) const;                                        \
    static void* operator new(std::size_t size);                                            \
    static void operator delete(void* block);

class QxStep_file_description {
public:
    QX_STEP_DECLARE_DATA_OPERATIONS(file_description)
    QxStdVector<QxStdString> description;
    QxStdString implementation_level;
};

class QxStep_file_name {
public:
    QX_STEP_DECLARE_DATA_OPERATIONS(file_name)
    QxStdString name;
    QxStdString time_stamp;
    QxStdVector<QxStdString> author;
    QxStdVector<QxStdString> organization;
    QxStdString preprocessor_version;
    QxStdString originating_system;
    QxStdString authorization;
};

class QxStep_file_schema {
public:
    QX_STEP_DECLARE_DATA_OPERATIONS(file_schema)
    QxStdVector<QxStdString> schema_identifiers;
};

#undef QX_STEP_DECLARE_DATA_OPERATIONS

#define QX_STEP_DECLARE_WRAPPER(n, name)                                                    \
    class QxStepBase_##name : public QxStepBase {                                           \
    public:                                                                                 \
        explicit QxStepBase_##name(QxStep_##name* data);                                    \
        ~QxStepBase_##name() override;                                                      \
        char const* GetTypeString() const override;                                         \
        QxStepBaseTypes GetType() const override;                                           \
        bool IsType(QxStepBaseTypes type) const override;                                   \
        bool CanSafelyCastToType(QxStepBaseTypes type) const override;                      \
        long ReadShort(QxStepInput& in) override;                                           \
        long ReadLong(QxStepInput& in) override;                                            \
        long WriteShort(QxStepOutput& out) const override;                                  \
        long WriteLong(QxStepOutput& out) const override;                                   \
        QxStep_##name const* Get_##name() const override { return m_pData; }                \
        QxStep_##name* Data() { return m_pData; }                                           \
        static long Make(QxStepBase*& made);                                                \
                                                                                            \
    private:                                                                                \
        QxStep_##name* m_pData;                                                             \
    };

QX_STEP_DECLARE_WRAPPER(6, file_description)
QX_STEP_DECLARE_WRAPPER(7, file_name)
QX_STEP_DECLARE_WRAPPER(8, file_schema)

#undef QX_STEP_DECLARE_WRAPPER

#endif
