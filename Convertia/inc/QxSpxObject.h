#ifndef QXSPXOBJECT_H
#define QXSPXOBJECT_H

// The root of the format-neutral object model: objects with owned attribute
// chains, the attribute kinds, coordinate systems and transform matrices, the
// text form of objects and the non-geometric objects (points, coordinate-system
// objects, annotations, transformed objects).

#include "QxCommon.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

class QxSpxAttribute;
class QxSpxIdProperty;
class QxCoordinateSystem;

// ---------------------------------------------------------------------------
// Outside NURBS library conventions
// ---------------------------------------------------------------------------

// The library's last error as a status code (its error type + 2150).
long ConvertSpxErrorToGkStatus();
// Records taken from the caller's workspace; 1002 when it is exhausted.
long MakeRawCurve(stacks* workspace, curve*& record);
long MakeRawSurface(stacks* workspace, surface*& record);
// An empty (rowless) matrix record, to be given rows by the filler.
long MakeRawTransform(stacks* workspace, rmatrix*& record);

// ---------------------------------------------------------------------------
// Coordinate systems and matrices
// ---------------------------------------------------------------------------

bool VectorsAgree(point const& a, point const& b);
long FindTwoPerpendicularVectors(point const& normal, point& a, point& b);
double Distance(point const& p, point const& q);
point QxMakePoint(double x, double y, double z);
// The componentwise sum.
point operator+(point const& a, point const& b);
point QxMakeVector(double x, double y, double z);
double QxRadiansToDegrees(double radians);

void IdentityMatrix(rmatrix& matrix);
void CopyMatrix(rmatrix& target, rmatrix const& source);
long MakeScalingTransform(stacks* workspace, double scale, rmatrix*& matrix);
long TransformTransform(rmatrix& matrix, rmatrix const* transform);
long TransformTransform(rmatrix& matrix, rmatrix const* transform, stacks* workspace);
void TransformVector(rmatrix const* transform, point& vector);
void TransformVector(rmatrix const* transform, point& vector, double& length);
// The box of the transformed corners of box.
void TransformBox(minmaxbox& box, rmatrix const* transform);
void SetBoxToPoint(point const& p, minmaxbox& box);

// A placement: origin and three unit axes, right-handed once set up.
class QxCoordinateSystem {
public:
    QxCoordinateSystem();

    point const& GetOrigin() const { return origin; }
    point const& GetXAxis() const { return xAxis; }
    point const& GetYAxis() const { return yAxis; }
    point const& GetZAxis() const { return zAxis; }

    long SetSystem(point const& o, point const& x, point const& y, point const& z);
    long SetSystem(point const& o, point const& x, point const& y);
    long SetSystemNormal(point const& o, point const& normal);
    long SetSystemNormal(point const& o, point const& normal, point const& xDirection);
    long SetSystemTolerantly(point const& o, point const& x, point const& y);
    long SetStandardSystem(point const& o);
    long SetStandardGlobalSystem();
    long FlipSystem();
    bool AxesMakeSystem() const;

    void LocalToGlobal(double u, double v, double w, point& result) const;
    void LocalVectorToGlobal(double u, double v, double w, point& result) const;
    long GlobalToLocal(point const& p, double& u, double& v, double& w) const;
    // With the transform GlobalToLocalTransform made, for many points at once.
    long GlobalToLocal(rmatrix const* toLocal, point const& p, double& u, double& v, double& w) const;
    long GlobalVectorToLocal(point const& vector, double& u, double& v, double& w) const;
    long GlobalToLocalCylindrical(point const& p, double& angle, double& radius, double& height) const;
    long GetXYCircleAngle(point const& p, double& angle) const;
    void ProjectToXYPlane(point const& p, point& result) const;
    long ProjectToXYPlane(point const& p, double& u, double& v) const;
    // Signed height of p above the xy plane. The status form also cross-checks
    // against the inverse placement (1005 when they disagree).
    double DistanceAlongZAxis(point const& p) const;
    long DistanceAlongZAxis(point const& p, double& height) const;

    long MakeTransformTo(stacks* workspace, QxCoordinateSystem const& other, rmatrix*& matrix) const;
    long MakeTransformFrom(stacks* workspace, QxCoordinateSystem const& other, rmatrix*& matrix) const;
    long GlobalToLocalTransform(stacks* workspace, rmatrix*& matrix) const;
    long LocalToGlobalTransform(stacks* workspace, rmatrix*& matrix) const;

    long Transform(rmatrix const* matrix, double& xScale, double& yScale, double& zScale);
    long Transform(rmatrix const* matrix);
    long Transform(rmatrix const* matrix, double& scale);

private:
    point origin;
    point xAxis;
    point yAxis;
    point zAxis;
};

// Maps an angle of an exact circle to the parameter of its NURBS form made of
// n equal rational quadratic sectors.
class QxNurbsCircleParameterizationCorrector : public QxNewDelete {
public:
    QxNurbsCircleParameterizationCorrector(double startAngle, double endAngle);
    long IsOkay() const;
    unsigned GetNumberSectors() const { return sectors; }
    double GetStartAngle() const { return start; }
    double GetSectorSize() const { return theta; }
    long FindSectorAndParameter(double angle, unsigned& sector, double& angleInSector) const;
    long CorrectForNurbsParameterization(double& angleInSector, double& parameter) const;
    long FindParameter(point const& q, double& parameter) const;
    void CalculatePoint(double s, point& result) const;
    void FindTrialParameters(double p0, double p1, double p2, double q, unsigned& count, double& root1,
                             double& root2) const;

private:
    double start;
    double end;
    unsigned sectors;
    double theta;
    point p0;
    point p1;
    point p2;
    double weight;
};

void SolveQuadratic(double a, double b, double c, unsigned& count, double& root1, double& root2);

// ---------------------------------------------------------------------------
// Object root
// ---------------------------------------------------------------------------

class QxSpxObject : public QxNewDelete {
public:
    QxSpxObject();
    virtual ~QxSpxObject();
    // 1000 when the object is sound, else the status of its first unsound part.
    virtual long IsOkay() const;
    // Every concrete kind answers these four; the root bodies end the process.
    virtual int GetMajorType() const;
    virtual long MakeCopy(QxSpxObject*& copy) const;
    virtual long GetMinMaxBox(minmaxbox& box) const;
    virtual long Transform(rmatrix const* matrix);
    virtual long Serialize(QxLowLevelAsciiOutput& output) const;
    virtual long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace);

    QxSpxAttribute* GetFirstAttribute() { return attributes.get(); }
    QxSpxAttribute const* GetFirstAttribute() const { return attributes.get(); }
    void AddAttribute(QxSpxAttribute* attribute);
    QxSpxAttribute* RemoveAttribute(QxSpxAttribute* attribute);
    long MimicAttributes(QxSpxAttribute const* chain);
    long MimicAttributes(QxSpxObject const* other);
    long AddMimickedAttributes(QxSpxAttribute const* chain);
    void ResetAttributes(QxSpxAttribute* chain);
    long SystemTransform(QxCoordinateSystem const& system);

private:
    QxSpxObject(QxSpxObject const&) = delete;
    QxSpxObject& operator=(QxSpxObject const&) = delete;

    QxStdAutoPtr<QxSpxAttribute> attributes;
};

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

class QxSpxAttribute {
public:
    QxSpxAttribute();
    // Deletes the rest of the chain too (front to back, without recursion).
    virtual ~QxSpxAttribute();
    virtual int GetType() const = 0;
    virtual long MakeCopySingle(QxSpxAttribute*& copy) const = 0;

    QxSpxAttribute* GetNextAttribute() { return next; }
    QxSpxAttribute const* GetNextAttribute() const { return next; }
    void AddAttribute(QxSpxAttribute* attribute);
    QxSpxAttribute* RemoveAttribute(QxSpxAttribute* attribute);
    QxSpxAttribute* Unlink();
    long MakeCopyChain(QxSpxAttribute*& copy) const;

private:
    QxSpxAttribute(QxSpxAttribute const&) = delete;
    QxSpxAttribute& operator=(QxSpxAttribute const&) = delete;

    QxSpxAttribute* next;
};

long MergeAttributeLists(QxSpxAttribute const* first, QxSpxAttribute const* second, bool preferFirst,
                         QxSpxAttribute*& merged);
// One kind of a merge present in one or both chains: a copy of the only one,
// or null (and 1000) when both have it.
long IfOnlyOneOfTheTwoExistsReturnThat(QxStdMap<int, QxSpxAttribute const*>::Entry* first,
                                       QxStdMap<int, QxSpxAttribute const*>::Entry* firstEnd,
                                       QxStdMap<int, QxSpxAttribute const*>::Entry* second,
                                       QxStdMap<int, QxSpxAttribute const*>::Entry* secondEnd,
                                       QxSpxAttribute*& copy);
long AttributeListToArray(QxSpxAttribute* chain, QxStdVector<QxSpxAttribute*>& array);

// The first attribute of T's kind in a chain, or null.
template <class T>
T const* FindAttribute(QxSpxAttribute const* chain)
{
    for (QxSpxAttribute const* a = chain; a; a = a->GetNextAttribute())
        if (a->GetType() == T::TypeNumber)
            return static_cast<T const*>(a);
    return nullptr;
}

class QxSpxColor : public QxSpxAttribute {
public:
    enum { TypeNumber = 1 };
    QxSpxColor();
    QxSpxColor(double red, double green, double blue);
    ~QxSpxColor() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    double GetRed() const { return red; }
    double GetGreen() const { return green; }
    double GetBlue() const { return blue; }

private:
    double red, green, blue;
};

class QxSpxNameProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 2 };
    QxSpxNameProperty();
    ~QxSpxNameProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    QxStdString const& GetName() const { return name; }
    long SetName(QxStdString const& text);

private:
    QxStdString name;
};

class QxSpxCommentProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 3 };
    QxSpxCommentProperty();
    ~QxSpxCommentProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    QxStdString const& GetComment() const { return comment; }
    long SetComment(QxStdString const& text);

private:
    QxStdString comment;
};

class QxSpxTransformProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 4 };
    explicit QxSpxTransformProperty(rmatrix const* matrix);
    QxSpxTransformProperty(double const (*orientation)[3], double const* position);
    ~QxSpxTransformProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    void SetTransform(rmatrix const* matrix);
    void SetTransform(double const (*orientation)[3], double const* position);
    double GetOrientation(unsigned int row, unsigned int column) const;
    double GetPosition(unsigned int index) const;

private:
    double orientation[3][3];
    double position[3];
};

class QxSpxLevel : public QxSpxAttribute {
public:
    enum { TypeNumber = 5 };
    QxSpxLevel();
    ~QxSpxLevel() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    QxStdVector<unsigned int> const& GetLevels() const { return levels; }
    long AddLevel(unsigned int level);
    long SetLevel(unsigned int level);
    long SetLevels(QxStdVector<long> const& values);
    long SetLevels(QxStdVector<unsigned int> const& values);

private:
    QxStdVector<unsigned int> levels;
};

class QxSpxDoublesProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 6 };
    QxSpxDoublesProperty();
    ~QxSpxDoublesProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    unsigned int GetForm() const { return form; }
    QxStdVector<double> const& GetDoubles() const { return doubles; }
    long SetDoubles(unsigned int newForm, QxStdVector<double> const& values);

private:
    unsigned int form;
    QxStdVector<double> doubles;
};

class QxSpxLabel : public QxSpxAttribute {
public:
    enum { TypeNumber = 7 };
    QxSpxLabel();
    ~QxSpxLabel() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    QxStdString const& GetLabel() const { return label; }
    int GetSubscript() const { return static_cast<int>(subscript); }
    long SetLabel(QxStdString const& text, long newSubscript);

private:
    QxStdString label;
    unsigned int subscript;
};

class QxSpxLineWeight : public QxSpxAttribute {
public:
    enum { TypeNumber = 8 };
    QxSpxLineWeight();
    ~QxSpxLineWeight() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    double GetLineWeight() const { return weight; }
    long SetLineWeight(double value);

private:
    double weight;
};

class QxSpxLineFont : public QxSpxAttribute {
public:
    enum { TypeNumber = 9 };
    QxSpxLineFont();
    ~QxSpxLineFont() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    long GetLineFont() const { return font; }
    long SetLineFont(long value);

private:
    long font;
};

class QxSpxBlankedProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 10 };
    QxSpxBlankedProperty();
    ~QxSpxBlankedProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
};

class QxSpxIdProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 11 };
    explicit QxSpxIdProperty(QxAbstractIdentifier* identifier);
    ~QxSpxIdProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    QxAbstractIdentifier* GetId() const { return id; }
    void SetId(QxAbstractIdentifier* identifier);
    long SetAsOwner(QxSpxIdProperty const* owner);

private:
    QxAbstractIdentifier* id;
};

class QxSpxPlaneDisplaySize : public QxSpxAttribute {
public:
    enum { TypeNumber = 12 };
    QxSpxPlaneDisplaySize();
    ~QxSpxPlaneDisplaySize() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    double GetPlaneDisplaySize() const { return size; }
    long SetPlaneDisplaySize(double value);

private:
    double size;
};

class QxSpxExplodedProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 13 };
    QxSpxExplodedProperty();
    ~QxSpxExplodedProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
};

class QxSpxAnnotationProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 14 };
    QxSpxAnnotationProperty();
    ~QxSpxAnnotationProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
};

class QxSpxFaceNumberProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 15 };
    QxSpxFaceNumberProperty();
    ~QxSpxFaceNumberProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    long GetFaceNumber() const { return number; }
    long SetFaceNumber(long value);

private:
    long number;
};

class QxSpxInternalSurfaceNumberProperty : public QxSpxAttribute {
public:
    enum { TypeNumber = 16 };
    QxSpxInternalSurfaceNumberProperty();
    ~QxSpxInternalSurfaceNumberProperty() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    long GetInternalSurfaceNumber() const { return number; }
    long SetInternalSurfaceNumber(long value);

private:
    long number;
};

class QxSpxRevitIntegerProperties : public QxSpxAttribute {
public:
    enum { TypeNumber = 17 };
    QxSpxRevitIntegerProperties();
    ~QxSpxRevitIntegerProperties() override;
    int GetType() const override;
    long MakeCopySingle(QxSpxAttribute*& copy) const override;
    void SetMaterialId(int v) { materialId = v; }
    void SetMaterialOverriden(int v) { materialOverridden = v; }
    void SetCategoryId(int v) { categoryId = v; }
    void SetSubcategoryId(int v) { subcategoryId = v; }
    void SetElementId(int v) { elementId = v; }
    int GetMaterialId() const { return materialId; }
    int GetMaterialOverriden() const { return materialOverridden; }
    int GetCategoryId() const { return categoryId; }
    int GetSubcategoryId() const { return subcategoryId; }
    int GetElementId() const { return elementId; }

private:
    int materialId, materialOverridden, categoryId, subcategoryId, elementId;
};

long AddId(QxAbstractIdentifier* identifier, QxSpxObject* object);
long CopyAndAddId(QxAbstractIdentifier const& identifier, QxSpxObject* object);

// Attributes hung on an object for the length of a scope only.
class QxSpxTemporaryAttributes {
public:
    explicit QxSpxTemporaryAttributes(QxSpxObject* object);
    ~QxSpxTemporaryAttributes();
    long AddAttribute(QxSpxAttribute* attribute);
    long AddIdAttribute(QxAbstractIdentifier const& identifier);

private:
    QxSpxTemporaryAttributes(QxSpxTemporaryAttributes const&) = delete;
    QxSpxTemporaryAttributes& operator=(QxSpxTemporaryAttributes const&) = delete;

    QxSpxObject* object;
    QxStdVector<QxSpxAttribute*> added;
};

// ---------------------------------------------------------------------------
// Text form
// ---------------------------------------------------------------------------

// Appends to a caller's string.
class QxInternalStringOutput : public QxLowLevelAsciiOutput {
public:
    explicit QxInternalStringOutput(QxStdString& target);
    ~QxInternalStringOutput() override;
    long PutChar(char c) override;
    long PutString(QxStdString const& text) override;

private:
    QxStdString& target;
};

long Serialize(QxSpxObject const* object, QxLowLevelAsciiOutput& output);
long Serialize(QxSpxObject const* object, QxStdString const& fileName);
long SerializeToString(QxSpxObject const* object, QxStdString& text);
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxObject>& object);
long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxObject>& object);

long Serialize(point const& p, QxLowLevelAsciiOutput& output);
long UnSerialize(QxLowLevelAsciiReader& reader, point& p);
long Serialize(QxCoordinateSystem const& system, QxLowLevelAsciiOutput& output);
long UnSerialize(QxLowLevelAsciiReader& reader, QxCoordinateSystem& system);
long Serialize(rmatrix const& matrix, QxLowLevelAsciiOutput& output);
// Reads into the matrix's existing rows; dimensions beyond them are refused (1001).
long UnSerialize(QxLowLevelAsciiReader& reader, rmatrix& matrix);

// Writing helpers shared by the class records: numbers always in the "C" form.
long QxPutDouble(QxLowLevelAsciiOutput& output, char const* format, double value);
long QxPutInt(QxLowLevelAsciiOutput& output, int value);
long QxPutText(QxLowLevelAsciiOutput& output, char const* text);

// Makes the object of a tag that this module does not construct itself (the
// curve, surface and topology kinds register theirs). Answers 1001 for a tag
// it does not know, 1002 when the object cannot be had.
typedef long (*QxSpxObjectFactory)(QxStdString const& tag, stacks* workspace, QxSpxObject*& object);
QxSpxObjectFactory QxSetSpxObjectFactory(QxSpxObjectFactory factory);

// ---------------------------------------------------------------------------
// Points, coordinate-system objects, annotations, transformed objects
// ---------------------------------------------------------------------------

class QxSpxPoint : public QxSpxObject {
public:
    QxSpxPoint();
    explicit QxSpxPoint(point const& p);
    QxSpxPoint(double x, double y, double z);
    ~QxSpxPoint() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    long MakeCopy(QxSpxPoint*& copy) const;
    point const& GetPoint() const { return location; }

private:
    point location;
};

class QxSpxCoordinateSystem : public QxSpxObject {
public:
    QxSpxCoordinateSystem();
    explicit QxSpxCoordinateSystem(QxCoordinateSystem const& system);
    ~QxSpxCoordinateSystem() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    long MakeCopy(QxSpxCoordinateSystem*& copy) const;
    QxCoordinateSystem const& GetSystem() const { return system; }
    point const& GetOrigin() const { return system.GetOrigin(); }
    point const& GetXAxis() const { return system.GetXAxis(); }
    point const& GetYAxis() const { return system.GetYAxis(); }
    point const& GetZAxis() const { return system.GetZAxis(); }
    void SetSystem(QxCoordinateSystem const& other) { system = other; }
    long SetSystem(point const& o, point const& x, point const& y, point const& z);
    long SetStandardGlobalSystem();

private:
    QxCoordinateSystem system;
};

// One text of an annotation; the strings are owned copies.
class QxSpxAnnotationText : public QxNewDelete {
public:
    QxSpxAnnotationText(bool wide, char* text, wchar_t* wideText, double r1, double r2, double r3, double r4,
                        point firstPoint, int integer, char* secondText, wchar_t* secondWideText, int i1, int i2,
                        point secondPoint);
    ~QxSpxAnnotationText();
    long MakeCopy(QxSpxAnnotationText*& copy) const;

    bool IsWide() const { return wideFlag; }
    char const* GetText() const { return text; }
    wchar_t const* GetWideText() const { return wideText; }
    char const* GetSecondText() const { return secondText; }
    wchar_t const* GetSecondWideText() const { return secondWideText; }

private:
    QxSpxAnnotationText(QxSpxAnnotationText const&) = delete;
    QxSpxAnnotationText& operator=(QxSpxAnnotationText const&) = delete;

    bool wideFlag;
    char* text;
    wchar_t* wideText;
    double reals[4];
    point firstPoint;
    int integer;
    char* secondText;
    wchar_t* secondWideText;
    int integers[2];
    point secondPoint;
};

int qx_wstrlen(wchar_t const* text);
void wstrcpy(wchar_t* destination, wchar_t const* source);

class QxSpxAnnotation : public QxSpxObject {
public:
    QxSpxAnnotation();
    ~QxSpxAnnotation() override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    long MakeCopy(QxSpxAnnotation*& copy) const;
    long Set(int first, QxCoordinateSystem const& placement, QxStdVector<QxSpxAnnotationText*> const& givenTexts,
             QxStdVector<point> const& anchors, int second, QxStdVector<QxStdString> const& givenStrings);
    QxCoordinateSystem const& GetSystem() const { return system; }
    QxStdVector<point> const& GetAnchorPoints() const { return anchorPoints; }
    QxStdVector<QxSpxAnnotationText*> const& GetTexts() const { return texts; }

private:
    int firstInteger;
    QxCoordinateSystem system;
    QxStdVector<QxSpxAnnotationText*> texts;
    QxStdVector<point> anchorPoints;
    int secondInteger;
    QxStdVector<QxStdString> strings;
};

class QxSpxTransformedObject : public QxSpxObject {
public:
    explicit QxSpxTransformedObject(QxSpxObject* object);
    ~QxSpxTransformedObject() override;
    long IsOkay() const override;
    int GetMajorType() const override;
    using QxSpxObject::MakeCopy;
    long MakeCopy(QxSpxObject*& copy) const override;
    long GetMinMaxBox(minmaxbox& box) const override;
    long Transform(rmatrix const* matrix) override;
    long Serialize(QxLowLevelAsciiOutput& output) const override;
    long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace) override;

    QxSpxTransformedObject* AssumeObject(QxStdAutoPtr<QxSpxObject>& holder);
    QxSpxObject* GetObject() const { return object; }
    rmatrix const* GetTransform() const { return &transform; }

private:
    QxSpxObject* object;
    bool ownsObject;
    QxSpxStack workspace;
    rmatrix transform;
};

#endif
