#ifndef QXSTEPMULTI_H
#define QXSTEPMULTI_H

// Complex instances, instances of keywords outside the schema, and the compact
// points and directions.

#include "QxStepAuto.h"

#include <string>

class QxStepMulti : public QxStepBase {
public:
    QxStepMulti();
    ~QxStepMulti() override;

    char const* GetTypeString() const override;
    QxStepBaseTypes GetType() const override;
    bool IsType(QxStepBaseTypes type) const override;
    bool CanSafelyCastToType(QxStepBaseTypes type) const override;
    long ReadShort(QxStepInput& in) override;
    long ReadLong(QxStepInput& in) override;
    long WriteShort(QxStepOutput& out) const override;
    long WriteLong(QxStepOutput& out) const override;

    long SetEntities(QxStdVector<QxStepBase*> const& pieces);
    QxStdVector<QxStepBase*> const& GetPieces() const { return m_aPieces; }

private:
    QxStdVector<QxStepBase*> m_aPieces;
};

// Keeps its keyword and the text between its parentheses (comments removed),
// and writes both back as they were read.
class QxStepUnknown : public QxStepBase {
public:
    QxStepUnknown();
    ~QxStepUnknown() override;

    char const* GetTypeString() const override;
    QxStepBaseTypes GetType() const override;
    bool IsType(QxStepBaseTypes type) const override;
    bool CanSafelyCastToType(QxStepBaseTypes type) const override;
    long ReadShort(QxStepInput& in) override;
    long ReadLong(QxStepInput& in) override;
    long WriteShort(QxStepOutput& out) const override;
    long WriteLong(QxStepOutput& out) const override;

    long SetTypeName(QxStdString const& name);
    QxStdString const& GetTypeName() const { return m_sTypeName; }
    std::string const& GetParameterText() const { return m_sText; }

private:
    QxStdString m_sTypeName;
    std::string m_sText;
};

// Deepest nesting of parameter lists that is skipped.
enum { QX_STEP_MAX_LIST_DEPTH = 10000 };

// Skips a parameter list whose "(" has been read, through its ")".
long ReadAndDiscardList(QxStepInput& in);

class QxStep3Doubles : public QxStepBase {
public:
    QxStep3Doubles(double first, double second, double third);
    ~QxStep3Doubles() override;

    long ReadShort(QxStepInput& in) override;
    long ReadLong(QxStepInput& in) override;
    long WriteShort(QxStepOutput& out) const override;
    long WriteLong(QxStepOutput& out) const override;

    char const* GetName() const { return m_pName; }
    // The number of reals as read (0 to 3), or -1 for "*"; a made instance has 3.
    int GetCountRead() const { return m_nCount; }

    double m_dFirst;
    double m_dSecond;
    double m_dThird;

private:
    char* m_pName;
    int m_nCount;
};

class QxStepBaseEfficientCartesianPoint : public QxStep3Doubles {
public:
    QxStepBaseEfficientCartesianPoint();
    ~QxStepBaseEfficientCartesianPoint() override;
    char const* GetTypeString() const override;
    QxStepBaseTypes GetType() const override;
    bool IsType(QxStepBaseTypes type) const override;
    bool CanSafelyCastToType(QxStepBaseTypes type) const override;
    static long Make(QxStepBase*& made);
};

class QxStepBaseEfficientDirection : public QxStep3Doubles {
public:
    QxStepBaseEfficientDirection();
    ~QxStepBaseEfficientDirection() override;
    char const* GetTypeString() const override;
    QxStepBaseTypes GetType() const override;
    bool IsType(QxStepBaseTypes type) const override;
    bool CanSafelyCastToType(QxStepBaseTypes type) const override;
    static long Make(QxStepBase*& made);
};

#endif
