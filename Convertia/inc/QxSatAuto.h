/*
 * Declares the in-memory model of a SAT file as several class families, each under its own root:
 * entity records, subtypes, curve and surface definitions, and the smaller pieces that blends,
 * laws and attributes are built from. The families share one protocol, in which virtual methods
 * report the type, create, copy, read and write an object, while the non-virtual CopyTo and the
 * static Get are typed on the class itself. Numbered records refer to one another by integer, and
 * RenumberSatPointers exists in the entity family to rewrite those numbers. Geometry is nested
 * inside its holder by value or through an owning pointer, whereas spline and intcurve definitions
 * point at subtypes held in the file's own table.
 */
#ifndef QXSATAUTO_H
#define QXSATAUTO_H

// The SAT record classes: one class per record type of a SAT file, with the
// type tags by which the translation tells them apart.

#include "QxSat.h"

#include <vector>

// The numbering does not follow the inheritance tree, so a range test on tags cannot replace
// CanSafelyCastToType. Subtype tags run from 21 to 55, resume at 61 to 63 for the par_cur kinds
// and end with 119. Many shapes have two tags, one for the bare definition and one for the
// numbered record that wraps it: an ellipse is 58 as a curve definition and 94 as an entity.
enum QxSatTypeTag : int {
    QX_SAT_MATRIX = 0,
    QX_SAT_TRANSF = 1,
    QX_SAT_VAR_RADIUS = 2,
    QX_SAT_VAR_RADIUS_FIXED_WIDTH = 3,
    QX_SAT_VAR_RADIUS_FUNCTIONAL = 4,
    QX_SAT_VAR_RADIUS_TWO_ENDS = 5,
    QX_SAT_VAR_RADIUS_ROT_ELLIPSE = 6,
    QX_SAT_VAR_CROSS_SECTION = 7,
    QX_SAT_RADIUS = 8,
    QX_SAT_BLEND_SUPPORT_BASE = 9,
    QX_SAT_BLEND_SUPPORT_SURFACE = 10,
    QX_SAT_BLEND_SUPPORT_CURVE = 11,
    QX_SAT_BLEND_SUPPORT_ZRO = 12,
    QX_SAT_SUMMARY_BSPLINE_SURFACE = 13,
    QX_SAT_LAW_DATA = 14,
    QX_SAT_LAW = 15,
    QX_SAT_BOUNDARY_GEOM_BASE = 16,
    QX_SAT_BOUNDARY_GEOM_CIRCLE = 17,
    QX_SAT_BOUNDARY_GEOM_PCURVE = 18,
    QX_SAT_BOUNDARY_GEOM_PLANE = 19,
    QX_SAT_BOUNDARY_GEOM_DEGENERATE = 20,
    QX_SAT_SUBTYPE = 21,
    QX_SAT_SUBTYPE_INTCUR = 22,
    QX_SAT_SUBTYPE_EXACTCUR = 23,
    QX_SAT_SUBTYPE_OFFSET_INTCUR = 24,
    QX_SAT_SUBTYPE_INTINTCUR = 25,
    QX_SAT_SUBTYPE_SPRINGINTCUR = 26,
    QX_SAT_SUBTYPE_PARINTCUR = 27,
    QX_SAT_SUBTYPE_BLENDINTCUR = 28,
    QX_SAT_SUBTYPE_SURFINTCUR = 29,
    QX_SAT_SUBTYPE_OFFINTCUR = 30,
    QX_SAT_SUBTYPE_PROJCUR = 31,
    QX_SAT_SUBTYPE_LAWINTCUR = 32,
    QX_SAT_SUBTYPE_OFF_SURF_INTCUR = 33,
    QX_SAT_SUBTYPE_SPLSUR = 34,
    QX_SAT_SUBTYPE_EXACTSUR = 35,
    QX_SAT_SUBTYPE_ROTSUR = 36,
    QX_SAT_SUBTYPE_OFFSUR = 37,
    QX_SAT_SUBTYPE_RULESUR = 38,
    QX_SAT_SUBTYPE_SUMSUR = 39,
    QX_SAT_SUBTYPE_SWEEPSUR = 40,
    QX_SAT_SUBTYPE_TUBESUR = 41,
    QX_SAT_SUBTYPE_NETSUR = 42,
    QX_SAT_SUBTYPE_PIPESUR = 43,
    QX_SAT_SUBTYPE_SKINSUR = 44,
    QX_SAT_SUBTYPE_BLENDSUR = 45,
    QX_SAT_SUBTYPE_ROLLING_BALL_BLENDSUR = 46,
    QX_SAT_SUBTYPE_VAR_BLENDSUR = 47,
    QX_SAT_SUBTYPE_SRF_SRF_V_BLENDSUR = 48,
    QX_SAT_SUBTYPE_VERTEX_BLENDSUR = 49,
    QX_SAT_SUBTYPE_OFFSET_VERTEX_BLENDSUR = 50,
    QX_SAT_SUBTYPE_TAPERSUR = 51,
    QX_SAT_SUBTYPE_EDGE_TAPERSUR = 52,
    QX_SAT_SUBTYPE_SWEPT_TAPERSUR = 53,
    QX_SAT_SUBTYPE_ORTHOSUR = 54,
    QX_SAT_SUBTYPE_LAWSUR = 55,
    QX_SAT_CURVE_BASE = 56,
    QX_SAT_CURVE_STRAIGHT = 57,
    QX_SAT_CURVE_ELLIPSE = 58,
    QX_SAT_CURVE_INTCURVE = 59,
    QX_SAT_CURVE_DEGENERATE = 60,
    QX_SAT_SUBTYPE_PARCUR = 61,
    QX_SAT_SUBTYPE_EXP_PARCUR = 62,
    QX_SAT_SUBTYPE_IMP_PARCUR = 63,
    QX_SAT_PCURVE_BASE = 64,
    QX_SAT_SURFACE_BASE = 65,
    QX_SAT_SURFACE_PLANE = 66,
    QX_SAT_SURFACE_SPHERE = 67,
    QX_SAT_SURFACE_TORUS = 68,
    QX_SAT_SURFACE_CONE = 69,
    QX_SAT_SURFACE_SPLINE = 70,
    QX_SAT_ENTITY_BASE = 71,
    QX_SAT_GEOM_ENTITY_BASE = 72,
    QX_SAT_ENTITY_TRANSFORM = 73,
    QX_SAT_ENTITY_BODY = 74,
    QX_SAT_ENTITY_LUMP = 75,
    QX_SAT_ENTITY_WIRE = 76,
    QX_SAT_ENTITY_SHELL = 77,
    QX_SAT_ENTITY_FACE = 78,
    QX_SAT_ENTITY_LOOP = 79,
    QX_SAT_ENTITY_COEDGE = 80,
    QX_SAT_ENTITY_TCOEDGE = 81,
    QX_SAT_ENTITY_EDGE = 82,
    QX_SAT_ENTITY_TEDGE = 83,
    QX_SAT_ENTITY_VERTEX = 84,
    QX_SAT_ENTITY_POINT = 85,
    QX_SAT_ENTITY_SURFACE = 86,
    QX_SAT_ENTITY_PLANE = 87,
    QX_SAT_ENTITY_SPHERE = 88,
    QX_SAT_ENTITY_CONE = 89,
    QX_SAT_ENTITY_TORUS = 90,
    QX_SAT_ENTITY_SPLINE = 91,
    QX_SAT_ENTITY_CURVE = 92,
    QX_SAT_ENTITY_STRAIGHT = 93,
    QX_SAT_ENTITY_ELLIPSE = 94,
    QX_SAT_ENTITY_INTCURVE = 95,
    QX_SAT_ENTITY_PCURVE = 96,
    QX_SAT_ENTITY_ATTRIB_BASE = 97,
    QX_SAT_ENTITY_ST_ATTRIB_BASE = 98,
    QX_SAT_ENTITY_COLOR = 99,
    QX_SAT_ENTITY_DISPLAY_ATTRIB = 100,
    QX_SAT_ENTITY_GSSL_ATTRIB_BASE = 101,
    QX_SAT_ENTITY_GSSL_COLOR = 102,
    QX_SAT_ENTITY_GSSL_LAYER = 103,
    QX_SAT_ENTITY_KLX_ATTRIB_BASE = 104,
    QX_SAT_ENTITY_KLX_COLOR = 105,
    QX_SAT_ENTITY_SG_ATTRIB_BASE = 106,
    QX_SAT_ENTITY_SG_COLOR = 107,
    QX_SAT_ENTITY_QX_ATTRIB_BASE = 108,
    QX_SAT_ENTITY_QX_COMMENT = 109,
    QX_SAT_ENTITY_QX_FACE_NUMBER = 110,
    QX_SAT_ENTITY_ADESK_ATTRIB_BASE = 111,
    QX_SAT_ENTITY_ADESK_COLOR = 112,
    QX_SAT_ENTITY_ADESK_TRUE_COLOR = 113,
    QX_SAT_ENTITY_GEN_ATTRIB_BASE = 114,
    QX_SAT_ENTITY_NAME_GEN_ATTRIB = 115,
    QX_SAT_ENTITY_STRING_GEN_ATTRIB = 116,
    QX_SAT_ENTITY_INTEGER_GEN_ATTRIB = 117,
    QX_SAT_ENTITY_UNKNOWN = 118,
    QX_SAT_SUBTYPE_UNKNOWN = 119
};

// ===========================================================================
// Roots of the entity and subtype families
// ===========================================================================

class QxSatEntityBase {
public:
    QxSatEntityBase();
    // Records are handled through pointers to this root, so the destructor has to be virtual for a
    // delete through such a pointer to reach the derived members.
    virtual ~QxSatEntityBase();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    // The result comes back through a reference to a root pointer, so an override must keep this
    // exact parameter type. A version taking a reference to a derived pointer would be a different
    // function and would not override this one.
    virtual long Create(QxSatEntityBase*& out) const;
    virtual long MakeCopy(QxSatEntityBase*& out) const;
    // Comparing GetType() with a tag finds one exact class and misses what derives from it. A
    // QxSatEntityTCoedge is also a QxSatEntityCoedge, for example, so code that wants any coedge
    // has to ask this question before it narrows a pointer.
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;
    // Part of the entity protocol alone; the other families have no such method because they are
    // not tied together by record numbers. A class that adds a link must override this, since the
    // inherited version cannot know the new member.
    virtual long RenumberSatPointers(QxSatRenumberer const& renumberer);

    // Not virtual, and hidden in each derived class by a version that takes that class. The static
    // type of the pointer therefore decides how much is copied: called through a QxSatEntityBase
    // pointer to an edge, this root version runs and knows nothing of the edge's fields. MakeCopy
    // is the virtual one to use when the concrete type is unknown.
    long CopyTo(QxSatEntityBase* target) const;
    // Redeclared in each derived class with that class as the return type, so QxSatEntityEdge::Get
    // yields an edge pointer without a cast at the call.
    static QxSatEntityBase* Get(QxSatFile const& file, int n);
    // The factory maps a string key to objects of the root type, so one factory serves the whole
    // family and derived classes do not declare this method again.
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatEntityBase>& factory);

    // Number of a record, not a pointer. It is the entry into the chain of attributes that
    // QxSatEntityAttribBase links through m_nextAttrib and m_previousAttrib.
    int m_attrib;
    int m_entityId;

protected:
    // Record n of the file, seen through the known part of an unknown record.
    static QxSatEntityBase* GetKnown(QxSatFile const& file, int n, QxSatTypeTag tag);

    // Protected copying keeps callers from slicing a record down to its root part by assigning
    // through base references, while derived classes can still build their own copy operations on
    // it.
    QxSatEntityBase(QxSatEntityBase const&) = default;
    QxSatEntityBase& operator=(QxSatEntityBase const&) = default;
};

// Middle layer for topology, point, curve, surface and pcurve records. Attributes, the transform
// record and unknown records derive straight from QxSatEntityBase and so lack the two integers
// below; code that handles an arbitrary entity cannot count on them.
class QxSatGeomEntityBase : public QxSatEntityBase {
public:
    QxSatGeomEntityBase();
    ~QxSatGeomEntityBase() override;
    QxSatTypeTag GetType() const override;
    char const* GetTypeName() const override;
    long Create(QxSatEntityBase*& out) const override;
    long MakeCopy(QxSatEntityBase*& out) const override;
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;
    long Read(QxSatAbstractInput& input) override;
    long Write(QxSatAbstractOutput& output) const override;
    long RenumberSatPointers(QxSatRenumberer const& renumberer) override;

    long CopyTo(QxSatGeomEntityBase* target) const;
    static QxSatGeomEntityBase* Get(QxSatFile const& file, int n);

    int m_geomId;
    int m_geomLink;
};

// Root of a second family, separate from the entities. A subtype has no record number, no
// attribute chain and no RenumberSatPointers, and it is reached through the pointer or member that
// holds it.
class QxSatSubtype {
public:
    QxSatSubtype();
    virtual ~QxSatSubtype();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatSubtype*& out) const;
    virtual long MakeCopy(QxSatSubtype*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatSubtype* target) const;
    // Subtypes are not numbered records: there is never one to fetch.
    static QxSatSubtype* Get(QxSatFile const& file, int n);
    // Has the same role as the entity factory but its own value type, so a subtype name and an
    // entity name cannot meet in one factory.
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatSubtype>& factory);

    // Deleting the copy operations also makes any class with a subtype as a member non-copyable by
    // plain assignment. That covers the many surface classes below with an m_splineData member;
    // they have to be copied through MakeCopy or CopyTo.
    QxSatSubtype(QxSatSubtype const&) = delete;
    QxSatSubtype& operator=(QxSatSubtype const&) = delete;
};

// ===========================================================================
// Records of unknown type
// ===========================================================================

// A record whose full type name no class has: the part that a registered
// class reads, and the rest of the record as text.
class QxSatEntityUnknown : public QxSatEntityBase {
public:
    QxSatEntityUnknown();
    ~QxSatEntityUnknown() override;
    QxSatTypeTag GetType() const override;
    char const* GetTypeName() const override;
    long Create(QxSatEntityBase*& out) const override;
    long MakeCopy(QxSatEntityBase*& out) const override;
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;
    long Read(QxSatAbstractInput& input) override;
    long Write(QxSatAbstractOutput& output) const override;
    long RenumberSatPointers(QxSatRenumberer const& renumberer) override;

    // One class stands for many type names here, so the name has to be kept as data instead of
    // following from the class.
    QxStdString m_typeName;
    // Typed on the root because any registered record class may have read the known part. Ask the
    // object for its type before narrowing this pointer.
    QxSatEntityBase* m_knownPart;
    QxStdString m_unknownText;
};

// A subtype whose type name no class has, kept as its text. Subtypes nested in
// it are entered in the file's table; the text around them is kept in pieces,
// m_unknownText before the first nested subtype and m_texts after each one.
class QxSatSubtypeUnknown : public QxSatSubtype {
public:
    QxSatSubtypeUnknown();
    ~QxSatSubtypeUnknown() override;
    QxSatTypeTag GetType() const override;
    char const* GetTypeName() const override;
    long Create(QxSatSubtype*& out) const override;
    long MakeCopy(QxSatSubtype*& out) const override;
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;
    long Read(QxSatAbstractInput& input) override;
    long Write(QxSatAbstractOutput& output) const override;

    QxStdString m_typeName;
    QxStdString m_unknownText;
    // Entries run parallel to m_texts. For a body of the form a {X} b {Y} c, m_unknownText holds
    // a, this list holds X and Y, and m_texts holds b and c. The nested subtypes are entered in
    // the file's table, so this list refers to them and is not their home.
    QxStdVector<QxSatSubtype*> m_nested;
    // Must stay as long as m_nested, since entry i is the text that follows nested subtype i. With
    // no nested subtype both lists are empty and the whole body is in m_unknownText.
    QxStdVector<QxStdString> m_texts;
};

// ===========================================================================
// Topology records and the transform record
// ===========================================================================

// The protocol every entity record class declares, in the slot order of the
// roots.
#define QX_SAT_ENTITY_CLASS_COMMON(Class)                                                          \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatEntityBase*& out) const override;                                             \
    long MakeCopy(QxSatEntityBase*& out) const override;                                           \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// Choose this form for a class that adds record links of its own, and the COMMON form for one that
// does not. QxSatEntityCoedge declares links and uses this one; QxSatEntityTCoedge adds a
// parameter range and a box and inherits its parent's renumbering. A link added to a COMMON class
// would keep its old number after renumbering unless the class moves to this macro.
#define QX_SAT_ENTITY_CLASS(Class)                                                                 \
    QX_SAT_ENTITY_CLASS_COMMON(Class)                                                              \
    long RenumberSatPointers(QxSatRenumberer const& renumberer) override;

// Top of the topology. The levels are linked by number: body to lump, lump to shell, shell to
// face, face to loop and loop to coedge. Siblings hang on a next link in the child, so m_lump
// names the first lump and the others follow through m_nextLump.
class QxSatEntityBody : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityBody)
    // Later versions give a body an integer ahead of its lump; it is kept
    // and written back.
    bool m_hasLeadingInt;
    // Has a meaning only while m_hasLeadingInt is true; a body without the integer must keep the
    // flag false so that no extra token appears ahead of the lump.
    int m_leadingInt;
    int m_lump;
    int m_wire;
    // Number of a QxSatEntityTransform record. Points below the body are stored without it, so
    // code that wants placed coordinates has to apply that record's transformation itself.
    int m_transform;
    bool m_hasBox;
    // Six numbers that count only while m_hasBox is true. The same flag and array pair recurs in
    // the other topology records, and neither member updates the other.
    double m_box[6];
};

// Sits between body and shell: m_nextLump continues the list begun by the body's m_lump, m_shell
// begins the next list down, and m_body points back up. Removing or inserting a lump means
// changing the links on both sides.
class QxSatEntityLump : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityLump)
    int m_nextLump;
    int m_shell;
    int m_body;
    bool m_hasBox;
    double m_box[6];
};

// Carries edges that bound no face. It reaches its coedges through m_coedge just as a loop does,
// which is why a coedge's own back link is called m_owner and not after one of the two.
class QxSatEntityWire : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityWire)
    int m_nextWire;
    int m_coedge;
    int m_owner;
    int m_subshell;
    // Kept as the word itself, unlike the face record, where the member of the same name is a
    // flag.
    QxStdString m_containment;
    bool m_hasBox;
    double m_box[6];
};

// Can hold faces, a subshell and wires side by side, so a walk that follows m_face alone does not
// visit what hangs on m_subshell or m_wire.
class QxSatEntityShell : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityShell)
    int m_nextShell;
    int m_subshell;
    int m_face;
    int m_wire;
    int m_lump;
    bool m_hasBox;
    double m_box[6];
};

// Joins topology to geometry: m_loop leads to the boundary and m_surface to the shape. Next to the
// inherited links it carries orientation flags and two optional boxes, one in space and one in the
// surface's parameters.
class QxSatEntityFace : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityFace)
    int m_nextFace;
    int m_loop;
    int m_shell;
    int m_subshell;
    // A record number, unlike the m_surface member of the surface records, which is the definition
    // itself. Going from a face to its plane takes two steps: fetch the record with this number,
    // then read that record's m_surface.
    int m_surface;
    // Orientation of the face relative to its surface. It is separate from the reversal flags
    // inside the surface definitions, so the direction of a face normal depends on both places.
    bool m_sense;
    bool m_doubleSided;
    // Qualifies a double-sided face; for a single-sided one the SAT format has no containment
    // word, so read this together with m_doubleSided.
    bool m_containment;
    bool m_hasBox;
    double m_box[6];
    bool m_hasParamBox;
    // Four numbers instead of six because the box lies in the surface's two parameters. It depends
    // on m_hasParamBox and is independent of m_hasBox.
    double m_paramBox[4];
};

// One closed boundary of a face. m_coedge names a starting coedge, and the rest are reached
// through the coedges' own next links, so the loop stores no count of them.
class QxSatEntityLoop : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityLoop)
    int m_nextLoop;
    int m_coedge;
    int m_face;
    bool m_hasBox;
    double m_box[6];
    QxStdString m_loopType;
    int m_loopTypeRef;
    bool m_loopTypeFlag;
};

// One use of an edge by a loop or a wire. Two faces that meet along an edge have a coedge each,
// tied together by m_partner and both naming the same m_edge.
class QxSatEntityCoedge : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityCoedge)
    int m_nextCoedge;
    // With m_nextCoedge this links the coedges both ways, so splicing a coedge in or out takes
    // changes to the neighbours on either side as well as to the coedge itself.
    int m_previousCoedge;
    int m_partner;
    int m_edge;
    // The orientation is held as a number here and as a flag in m_sense. They are independent
    // plain members, so assigning one leaves the other as it was.
    int m_senseNumber;
    bool m_sense;
    // May name a loop or a wire, since both record kinds have an m_coedge link. Check the type of
    // the fetched record before narrowing it.
    int m_owner;
    int m_pcurve;
};

// Adds its own parameter range and box to a coedge. The box has to be declared here because
// QxSatEntityCoedge has none, whereas QxSatEntityTEdge inherits the box of its parent.
class QxSatEntityTCoedge : public QxSatEntityCoedge {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityTCoedge)
    double m_paramStart;
    double m_paramEnd;
    bool m_hasBox;
    double m_box[6];
};

// A stretch of a curve between two vertices. The curve is a separate record that does not know its
// ends; the two parameters beside the vertex links say where on it the edge starts and stops.
class QxSatEntityEdge : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityEdge)
    int m_startVertex;
    double m_startParam;
    // Vertices hold no coordinates. The end position takes three lookups: this number to the
    // vertex, its m_point to the point record, then that record's m_position.
    int m_endVertex;
    double m_endParam;
    // Names one coedge of the edge; any others are found from there through m_partner.
    int m_coedge;
    int m_curve;
    // Orientation of the edge relative to its curve, separate from the sense of each coedge
    // relative to the edge. Working out the direction in a loop has to combine the two.
    bool m_sense;
    // Text despite its name, so it cannot be used as a number without parsing. It stands apart
    // from m_convexity, and assigning a new word there does not adjust it.
    QxStdString m_convexityLength;
    QxStdString m_convexity;
    bool m_hasBox;
    double m_box[6];
};

class QxSatEntityTEdge : public QxSatEntityEdge {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityTEdge)
    double m_tolerance;
};

// Connects edges to a position without storing one. Keeping the point in its own record means that
// a moved point moves for whatever refers to it.
class QxSatEntityVertex : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityVertex)
    int m_edge;
    int m_point;
};

class QxSatEntityPoint : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS(QxSatEntityPoint)
    QxSatPosition m_position;
};

// The 3x3 linear part of a transformation, row by row.
class QxSatMatrix {
public:
    // Root of a family of its own, with the same protocol as the others but no record links. It is
    // used as a plain member of QxSatTransf and not through a pointer.
    QxSatMatrix();
    virtual ~QxSatMatrix();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatMatrix*& out) const;
    virtual long MakeCopy(QxSatMatrix*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    // Takes the root type, as there is no derived matrix class to hide it here.
    long CopyTo(QxSatMatrix* target) const;
    static QxSatMatrix* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatMatrix>& factory);

    QxSatVector m_row1;
    QxSatVector m_row2;
    QxSatVector m_row3;
};

// An affine transformation; a new one is the identity.
class QxSatTransf {
public:
    QxSatTransf();
    virtual ~QxSatTransf();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatTransf*& out) const;
    virtual long MakeCopy(QxSatTransf*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatTransf* target) const;
    static QxSatTransf* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatTransf>& factory);

    // Holds the linear part without the translation. The scale is a member of its own, so code
    // that applies the transformation has to take m_scale into account as well as these rows.
    QxSatMatrix m_matrix;
    QxSatVector m_translation;
    double m_scale;
    // This and the next two flags describe the matrix but are stored, not computed. Assigning new
    // rows to m_matrix does not refresh them, so whoever changes the matrix must set them too.
    bool m_rotate;
    bool m_reflect;
    bool m_shear;
};

// Wraps a transformation as a numbered record so that a body can name it through m_transform. It
// derives straight from the entity root, without the geometry integers.
class QxSatEntityTransform : public QxSatEntityBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityTransform)
    QxSatTransf m_transf;
};

// ===========================================================================
// Curve definitions and curve records
// ===========================================================================

// The protocol of the curve definitions, in the slot order of their root.
#define QX_SAT_CURVE_CLASS(Class)                                                                  \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatCurveBase*& out) const override;                                              \
    long MakeCopy(QxSatCurveBase*& out) const override;                                            \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// A curve's geometry without a record number; its range comes after the
// fields of the derived class in the file.
class QxSatCurveBase {
public:
    // Definitions and records are separate on purpose of use: a definition can sit inside a
    // numbered curve record or, without a number, inside a subtype, a law or a blend. This root is
    // what those nested holders point at.
    QxSatCurveBase();
    virtual ~QxSatCurveBase();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatCurveBase*& out) const;
    virtual long MakeCopy(QxSatCurveBase*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatCurveBase* target) const;
    static QxSatCurveBase* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatCurveBase>& factory);

    // Since the range closes the tokens of a curve, a derived Read must take its own fields before
    // it hands over to the root, and a derived Write must emit them in the same order. The other
    // order would read the first field of the shape as a range.
    QxSatInterval m_range;
};

class QxSatCurveStraight : public QxSatCurveBase {
public:
    QX_SAT_CURVE_CLASS(QxSatCurveStraight)
    QxSatPosition m_rootPoint;
    // A plain vector, not a QxSatUnitVector, so its type does not promise length 1. Normalise it
    // before using it as a direction for distances.
    QxSatVector m_direction;
};

class QxSatCurveEllipse : public QxSatCurveBase {
public:
    QX_SAT_CURVE_CLASS(QxSatCurveEllipse)
    QxSatPosition m_centre;
    QxSatUnitVector m_normal;
    // Its length carries the major radius as well as its direction, and there is no separate
    // radius member. Normalising it would change the size of the ellipse.
    QxSatVector m_majorAxis;
    // Ratio of minor to major radius. With a major axis of (4, 0, 0) and a ratio of 0.5 the minor
    // radius is 2; a circle has a ratio of 1.
    double m_radiusRatio;
};

// The subtype belongs to the file's subtype table and is shared by copies.
class QxSatCurveIntcurve : public QxSatCurveBase {
public:
    QX_SAT_CURVE_CLASS(QxSatCurveIntcurve)
    bool m_reversed;
    // A raw pointer because this class does not own the subtype and must not delete it. It is good
    // for no longer than the file's table, and a change made through it shows in every curve that
    // shares the subtype.
    QxSatSubtype* m_subtype;
};

// A curve shrunk to one point, as at the tip of a cone. It has no direction, so code that expects
// a tangent needs a separate branch for it.
class QxSatCurveDegenerate : public QxSatCurveBase {
public:
    QX_SAT_CURVE_CLASS(QxSatCurveDegenerate)
    QxSatPosition m_point;
};

// Adds no fields of its own. It gives the curve records a common type, so that the number in an
// edge's m_curve can be treated as a curve before its exact kind is known.
class QxSatEntityCurve : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityCurve)
};

// A numbered shell around a definition held by value. The wrapper supplies the number, attributes
// and geometry integers, and the member supplies the shape; the two have different roots and are
// not interchangeable.
class QxSatEntityStraight : public QxSatEntityCurve {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityStraight)
    QxSatCurveStraight m_curve;
};

class QxSatEntityEllipse : public QxSatEntityCurve {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityEllipse)
    QxSatCurveEllipse m_curve;
};

// Copying the embedded definition copies its subtype pointer, not the subtype, so two intcurve
// records may share one subtype.
class QxSatEntityIntcurve : public QxSatEntityCurve {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityIntcurve)
    QxSatCurveIntcurve m_curve;
};

// ===========================================================================
// Surface definitions and surface records
// ===========================================================================

#define QX_SAT_SURFACE_CLASS(Class)                                                                \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatSurfaceBase*& out) const override;                                            \
    long MakeCopy(QxSatSurfaceBase*& out) const override;                                          \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// A surface's geometry without a record number; its two ranges close its
// tokens in the file.
class QxSatSurfaceBase {
public:
    // The surface counterpart of QxSatCurveBase, used in the same two ways: by value inside a
    // numbered surface record, and through owning pointers inside subtypes and supports.
    QxSatSurfaceBase();
    virtual ~QxSatSurfaceBase();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatSurfaceBase*& out) const;
    virtual long MakeCopy(QxSatSurfaceBase*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatSurfaceBase* target) const;
    static QxSatSurfaceBase* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatSurfaceBase>& factory);

    // The ranges come last, so a derived Read has to finish its own fields before the root takes
    // these two, u first and then v by the order of declaration.
    QxSatInterval m_uRange;
    QxSatInterval m_vRange;
};

class QxSatSurfacePlane : public QxSatSurfaceBase {
public:
    QX_SAT_SURFACE_CLASS(QxSatSurfacePlane)
    QxSatPosition m_rootPoint;
    QxSatUnitVector m_normal;
    // Sets the direction and scale of u on the plane. No v derivative is stored; the normal, this
    // vector and m_reverseV settle it between them, so changing one of the three also changes v.
    QxSatVector m_uDerivative;
    bool m_reverseV;
};

class QxSatSurfaceSphere : public QxSatSurfaceBase {
public:
    QX_SAT_SURFACE_CLASS(QxSatSurfaceSphere)
    QxSatPosition m_centre;
    double m_radius;
    bool m_reverseV;
    // A direction, not a position, as its type shows. Centre and radius fix the shape of the
    // sphere but not its parameters; this vector and m_pole orient the u and v grid on it.
    QxSatUnitVector m_uvOrigin;
    QxSatUnitVector m_pole;
};

class QxSatSurfaceTorus : public QxSatSurfaceBase {
public:
    QX_SAT_SURFACE_CLASS(QxSatSurfaceTorus)
    QxSatPosition m_centre;
    QxSatUnitVector m_normal;
    // Measured from the centre to the middle of the tube, while m_minorRadius is the radius of the
    // tube itself.
    double m_majorRadius;
    double m_minorRadius;
    bool m_reverseV;
    // Direction from which the parameters are counted. A torus turned about m_normal keeps its
    // shape, so this vector is what tells two such parameterisations apart.
    QxSatUnitVector m_uvOrigin;
};

// Covers cylinders too: a sine of 0 leaves the base ellipse the same size along the axis, so there
// is no separate cylinder class. The cross section is a full ellipse definition, which brings its
// own normal, ratio and range along.
class QxSatSurfaceCone : public QxSatSurfaceBase {
public:
    QX_SAT_SURFACE_CLASS(QxSatSurfaceCone)
    QxSatCurveEllipse m_baseEllipse;
    // Kept together with the cosine because one of them does not fix the half angle. A sine of 0.5
    // fits both 30 and 150 degrees, and the sign of m_cosineAngle separates the two. Change them
    // as a pair.
    double m_sineAngle;
    double m_cosineAngle;
    double m_uScale;
    // Flips the side of the surface. The sense of the face that uses the cone is applied on top of
    // it.
    bool m_reversed;
};

// The subtype belongs to the file's subtype table and is shared by copies.
class QxSatSurfaceSpline : public QxSatSurfaceBase {
public:
    QX_SAT_SURFACE_CLASS(QxSatSurfaceSpline)
    bool m_reversed;
    // Held without ownership, as in QxSatCurveIntcurve: the table frees the subtype. The static
    // type is the subtype root, so the kind of spline surface has to be asked from the object.
    QxSatSubtype* m_subtype;
};

// Has no fields. It is the common type for what a face's m_surface number can name, and the
// classes below add one definition each.
class QxSatEntitySurface : public QxSatGeomEntityBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntitySurface)
};

class QxSatEntityPlane : public QxSatEntitySurface {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityPlane)
    QxSatSurfacePlane m_surface;
};

class QxSatEntitySphere : public QxSatEntitySurface {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntitySphere)
    QxSatSurfaceSphere m_surface;
};

// Also the record for a cylinder, which is a cone definition with a sine of 0, so look at
// m_sineAngle to tell them apart.
class QxSatEntityCone : public QxSatEntitySurface {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityCone)
    QxSatSurfaceCone m_surface;
};

class QxSatEntityTorus : public QxSatEntitySurface {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityTorus)
    QxSatSurfaceTorus m_surface;
};

// Its definition leads on to a subtype through a raw pointer, so this record alone does not hold
// the full shape.
class QxSatEntitySpline : public QxSatEntitySurface {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntitySpline)
    QxSatSurfaceSpline m_surface;
};

// The knot lists of a spline surface given in summary.
class QxSatSummaryBSplineSurface {
public:
    // Outside the surface family in spite of its name: it has its own root and cannot be handed to
    // code that expects a QxSatSurfaceBase. QxSatSubtypeSplsur keeps one by value.
    QxSatSummaryBSplineSurface();
    virtual ~QxSatSummaryBSplineSurface();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatSummaryBSplineSurface*& out) const;
    virtual long MakeCopy(QxSatSummaryBSplineSurface*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatSummaryBSplineSurface* target) const;
    static QxSatSummaryBSplineSurface* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatSummaryBSplineSurface>& factory);

    // Stored beside the list and not tied to it. Adding a knot to m_knotsU does not raise this
    // number, so change both together, and likewise for v.
    int m_knotCountU;
    QxStdVector<double> m_knotsU;
    int m_knotCountV;
    QxStdVector<double> m_knotsV;
};

// ===========================================================================
// Attribute records
// ===========================================================================

class QxSatEntityAttribBase : public QxSatEntityBase {
public:
    // Uses the full entity macro because the three links below need renumbering. The attribute
    // classes derived from it add no links and inherit its version.
    QX_SAT_ENTITY_CLASS(QxSatEntityAttribBase)
    int m_nextAttrib;
    // Back link of the attribute chain. The chain starts at m_attrib of the owner, so unhooking
    // the first attribute also means changing the owner, which m_owner names.
    int m_previousAttrib;
    // Can name an entity of any kind, since m_attrib is a member of the entity root. Fetch it as a
    // QxSatEntityBase and ask for its type.
    int m_owner;
    // A fixed array that each attribute kind inherits, whether or not it has fields of its own.
    int m_extraInts[18];
};

// Carries no data; it marks one family of attributes so that they can be recognised together, as
// the other empty attribute bases below do for theirs.
class QxSatEntitySTAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntitySTAttribBase)
};

// Colour as three separate doubles. Attribute families hold colour differently, some as doubles,
// some as an index and one as a single integer, so code that collects colours needs a branch for
// each class.
class QxSatEntityColor : public QxSatEntitySTAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityColor)
    double m_red;
    double m_green;
    double m_blue;
};

class QxSatEntityDisplayAttrib : public QxSatEntitySTAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityDisplayAttrib)
    int m_display;
};

class QxSatEntityGSSLAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityGSSLAttribBase)
};

// Gives the colour in three ways at once: a number, three components and a name. They are
// independent members, so an edit has to keep them in agreement.
class QxSatEntityGSSLColor : public QxSatEntityGSSLAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityGSSLColor)
    int m_colorNumber;
    double m_red;
    double m_green;
    double m_blue;
    QxStdString m_colorName;
};

// m_layerCount must equal the size of m_layers for the record to be written.
class QxSatEntityGSSLLayer : public QxSatEntityGSSLAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityGSSLLayer)
    int m_layerCount;
    int m_layerFlag;
    // With the layers 3 and 7 in the list, m_layerCount has to be 2. Appending a layer without
    // raising the count leaves a record that cannot be written.
    QxStdVector<int> m_layers;
};

class QxSatEntityKLXAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityKLXAttribBase)
};

// Stores an index, not components. The colour behind the index is not part of the record.
class QxSatEntityKLXColor : public QxSatEntityKLXAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityKLXColor)
    int m_colorIndex;
};

class QxSatEntitySGAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntitySGAttribBase)
};

class QxSatEntitySGColor : public QxSatEntitySGAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntitySGColor)
    int m_variant;
    // Four further integers that go with m_variant and sit beside the components; keep them
    // together with that number when copying a colour.
    int m_variantInts[4];
    double m_red;
    double m_green;
    double m_blue;
};

class QxSatEntityQXAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityQXAttribBase)
};

// Derives from the attribute root, not from the quorvex family base.
class QxSatEntityQXComment : public QxSatEntityAttribBase {
public:
    // It follows that a comment cannot be handled through a QxSatEntityQXAttribBase pointer. Code
    // that wants the comment and face number classes together has to go through
    // QxSatEntityAttribBase.
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityQXComment)
    QxStdString m_comment;
};

// Derives from the attribute root, not from the quorvex family base.
class QxSatEntityQXFaceNumber : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityQXFaceNumber)
    int m_faceNumber;
};

class QxSatEntityAdeskAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityAdeskAttribBase)
};

class QxSatEntityAdeskColor : public QxSatEntityAdeskAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityAdeskColor)
    int m_colorIndex;
};

// The whole colour is packed into one integer, while QxSatEntityAdeskColor holds an index in an
// integer of the same type. The two numbers must not be exchanged although the compiler would
// accept it.
class QxSatEntityAdeskTrueColor : public QxSatEntityAdeskAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityAdeskTrueColor)
    int m_rgb;
};

class QxSatEntityGenAttribBase : public QxSatEntityAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityGenAttribBase)
};

// Base of the two value attributes below as well as a class in its own right. A test for this type
// also fits those, so look for the string and integer kinds first when the value matters.
class QxSatEntityNameGenAttrib : public QxSatEntityGenAttribBase {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityNameGenAttrib)
    QxStdString m_enumWord1;
    QxStdString m_enumWord2;
    QxStdString m_enumWord3;
    QxStdString m_enumWord4;
    QxStdString m_name;
};

// Inherits the name and the four words, and adds the value as text. The integer kind has a member
// of the same name but another type, which is why there is no m_value in the common base.
class QxSatEntityStringGenAttrib : public QxSatEntityNameGenAttrib {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityStringGenAttrib)
    QxStdString m_value;
};

class QxSatEntityIntegerGenAttrib : public QxSatEntityNameGenAttrib {
public:
    QX_SAT_ENTITY_CLASS_COMMON(QxSatEntityIntegerGenAttrib)
    int m_value;
};

// ===========================================================================
// Parameter-space curves
// ===========================================================================

// The protocol of the subtype classes, in the slot order of their root.
#define QX_SAT_SUBTYPE_CLASS(Class)                                                                \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatSubtype*& out) const override;                                                \
    long MakeCopy(QxSatSubtype*& out) const override;                                              \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// A pcurve's own definition: a sense and a par_cur subtype of the file.
class QxSatPcurveBase {
public:
    // Has its own root and is neither a curve definition nor a subtype. It ties a sense to a
    // par_cur subtype that lives in the file's table.
    QxSatPcurveBase();
    virtual ~QxSatPcurveBase();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatPcurveBase*& out) const;
    virtual long MakeCopy(QxSatPcurveBase*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatPcurveBase* target) const;
    static QxSatPcurveBase* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatPcurveBase>& factory);

    bool m_sense;
    // Not owned here, and typed on the subtype root. The explicit and implicit kinds carry
    // different data, so ask for the type before narrowing the pointer.
    QxSatSubtype* m_parCur;
    double m_extraReal1;
    double m_extraReal2;
};

class QxSatEntityPcurve : public QxSatGeomEntityBase {
public:
    // The full macro is needed because m_curve is a link to another record, which renumbering has
    // to reach.
    QX_SAT_ENTITY_CLASS(QxSatEntityPcurve)
    int m_referenceKind;
    // Held by value, so the object exists even when the record refers to a curve instead.
    // m_referenceKind has to be looked at before taking this definition or m_curve as the source
    // of the geometry.
    QxSatPcurveBase m_definition;
    int m_curve;
    // Not the same numbers as the pair of that name inside m_definition. Both pairs exist side by
    // side and are read through different objects.
    double m_extraReal1;
    double m_extraReal2;
};

// Adds no data, but lets the explicit and implicit kinds be recognised as one group. It is the
// type to test for behind QxSatPcurveBase::m_parCur.
class QxSatSubtypeParcur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeParcur)
};

// Owns its B-spline curve and its surface.
class QxSatSubtypeExpParcur : public QxSatSubtypeParcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeExpParcur)
    QxStdAutoPtr<QxSatBSplineCurve> m_bsplineCurve;
    double m_fitTolerance;
    double m_extraReal;
    // The surface in whose parameters the curve is drawn. Without it the two-dimensional curve has
    // no place in space, so the two should be replaced together.
    QxStdAutoPtr<QxSatSurfaceBase> m_surface;
};

// Stores no curve of its own in parameter space. It takes the one that belongs to an intersection
// curve, so its shape depends on a subtype that others may share.
class QxSatSubtypeImpParcur : public QxSatSubtypeParcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeImpParcur)
    QxSatCurveIntcurve m_intcurve;
    // Picks the side of the intersection curve: the first surface with its parameter-space curve
    // if true, the second pair if false.
    bool m_onFirstSurface;
};

// ===========================================================================
// Laws
// ===========================================================================

// One datum a law refers to: a transformation, a curve with two parameters
// or a surface with two intervals, by its type text.
class QxSatLawData {
public:
    QxSatLawData();
    virtual ~QxSatLawData();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatLawData*& out) const;
    virtual long MakeCopy(QxSatLawData*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatLawData* target) const;
    static QxSatLawData* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatLawData>& factory);

    // A copy made as CopyTo makes it; a failure leaves what was copied.
    QxSatLawData& operator=(QxSatLawData const& other);

    // Tells which members count. A transformation uses m_transf, a curve uses m_curve with the two
    // edge values, and a surface uses m_surface with the two intervals. The members of the other
    // kinds still exist, so test this text before reading one.
    QxStdString m_dataType;
    QxSatTransf m_transf;
    // An owning pointer, since the curve may be of any kind in the curve family. Copying the datum
    // needs a new curve made by MakeCopy, which a plain member copy cannot provide; hence the
    // assignment operator above.
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    double m_edgeStart;
    double m_edgeEnd;
    QxStdAutoPtr<QxSatSurfaceBase> m_surface;
    QxSatInterval m_surfaceInterval1;
    QxSatInterval m_surfaceInterval2;
};

// A law as text with the law data it refers to. m_lawDataCount must equal
// the size of m_lawData for the law to be written.
class QxSatLaw {
public:
    QxSatLaw();
    virtual ~QxSatLaw();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatLaw*& out) const;
    virtual long MakeCopy(QxSatLaw*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatLaw* target) const;
    static QxSatLaw* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatLaw>& factory);

    // Written out because the class holds an owning pointer and a list of wrapped data, which need
    // copies of their own. It matters to the subtypes that hold laws by value and assign them.
    QxSatLaw& operator=(QxSatLaw const& other);

    QxStdString m_expression;
    // Belongs to the law itself, with the two edge values and m_edgeText beside it. The curves of
    // the law data are separate objects inside m_lawData.
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    double m_edgeStart;
    double m_edgeEnd;
    QxStdString m_edgeText;
    int m_lawDataCount;
    // Whoever adds an entry must also raise m_lawDataCount. With three entries and a count of 2
    // the law cannot be written.
    QxStdVector<QxSatLawDataWrapper> m_lawData;

private:
    // Private, so code outside the class cannot empty the list through it.
    void ReleaseLawData();
};

// ===========================================================================
// Intersection-curve subtypes
// ===========================================================================

// The common part of every intersection-curve subtype: an approximation in
// one of three forms, the two surfaces with their parameter-space curves,
// the range and discontinuities, and the fields of newer files.
class QxSatSubtypeIntcur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeIntcur)
    QxStdString m_approxForm;
    // Goes with m_fitTolerance and forms the full approximation. m_approxForm says which form
    // applies, so test it before using this curve, as the pointer is empty when no full curve is
    // held.
    QxStdAutoPtr<QxSatBSplineCurve> m_approxCurve;
    double m_fitTolerance;
    // The curve of the summary form, with a tolerance of its own. Do not mix it with
    // m_fitTolerance, which belongs to the full curve.
    QxStdAutoPtr<QxSatBSplineCurve> m_summaryCurve;
    double m_summaryFitTolerance;
    // Stands in for a curve when there is no approximation. It is a different member from m_range
    // below, which is part of the common data in whichever form the file uses.
    QxSatInterval m_noApproxRange;
    QxStdString m_formEnum;
    // First of two sides. Side 1 pairs this surface with m_pcurve1 and side 2 pairs m_surface2
    // with m_pcurve2, so exchanging the surfaces means exchanging the parameter-space curves too.
    QxStdAutoPtr<QxSatSurfaceBase> m_surface1;
    QxStdAutoPtr<QxSatSurfaceBase> m_surface2;
    // Drawn in the parameters of m_surface1, so its points are u and v pairs and not positions in
    // space.
    QxStdAutoPtr<QxSatBSplineCurve> m_pcurve1;
    QxStdAutoPtr<QxSatBSplineCurve> m_pcurve2;
    double m_v1100Value1;
    double m_v1100Value2;
    QxSatInterval m_range;
    QxSatDiscontinuityInfo m_discontinuities;
    double m_v1200Value;
    QxStdAutoPtr<QxSatBSplineCurve> m_v1200Curve;
};

// Brings a third interval beside m_noApproxRange and m_range of its parent. Changing the extent of
// the curve in one of them leaves the other two alone.
class QxSatSubtypeExactcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeExactcur)
    QxSatInterval m_exactRange;
};

class QxSatSubtypeOffsetIntcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeOffsetIntcur)
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    double m_offsetValue1;
    double m_offsetValue2;
    QxSatVector m_offsetVector;
    // A second pair of offset numbers, apart from m_offsetValue1 and m_offsetValue2. Setting one
    // pair does not carry over to the other or to the laws below.
    double m_oldOffsetValue1;
    double m_oldOffsetValue2;
    // Held by value, so a law object exists even when the file gives none. An absent law therefore
    // cannot be detected by a null test.
    QxSatLaw m_offsetLaw1;
    QxSatLaw m_offsetLaw2;
};

// Needs nothing beyond the two surfaces of its parent, whose intersection it is. The class exists
// to carry its own type name and tag.
class QxSatSubtypeIntintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeIntintcur)
};

class QxSatSubtypeSpringintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSpringintcur)
    bool m_rightSide;
};

// The flag chooses between m_surface1 and m_surface2 of the parent. Four of the intersection kinds
// declare such a flag themselves and the parent does not, so code holding a QxSatSubtypeIntcur
// must narrow the pointer to ask for it.
class QxSatSubtypeParintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeParintcur)
    bool m_onSurface1;
};

class QxSatSubtypeBlendintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeBlendintcur)
    bool m_onSurface1;
};

class QxSatSubtypeSurfintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSurfintcur)
    bool m_onSurface1;
    bool m_v1500Flag;
};

// The two numbers stand beside the two inherited surfaces; if the surfaces are exchanged, these
// have to be looked at as well.
class QxSatSubtypeOffintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeOffintcur)
    double m_offsetValue1;
    double m_offsetValue2;
};

// Adds the source curve and its range to the common data. The inherited approximation stands for
// the projected curve, not for m_curve.
class QxSatSubtypeProjcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeProjcur)
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    QxSatInterval m_curveRange;
    bool m_onSurface1;
};

// m_lawCount must equal the size of m_laws for the record to be written.
class QxSatSubtypeLawintcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeLawintcur)
    double m_oldValue1;
    double m_oldValue2;
    QxSatLaw m_law;
    // Counts m_laws alone and not m_law. A record with the main law and two further ones holds 2
    // here.
    int m_lawCount;
    QxStdVector<QxSatLawWrapper> m_laws;

private:
    // Private helper for the wrapped laws. The main law m_law is a member by value and is not part
    // of the list.
    void ReleaseLaws();
};

class QxSatSubtypeOffSurfIntcur : public QxSatSubtypeIntcur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeOffSurfIntcur)
    QxSatInterval m_range1;
    QxSatInterval m_range2;
    // Owned, and with its own m_curveRange. The two other ranges and the range of the parent are
    // separate intervals.
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    QxSatInterval m_curveRange;
    double m_value1;
    double m_value2;
    double m_value3;
};

// ===========================================================================
// Spline-surface subtypes
// ===========================================================================

// The approximation every spline surface carries: a full B-spline surface,
// a summary of one, or ranges only; then discontinuities in u and v.
class QxSatSubtypeSplsur : public QxSatSubtype {
public:
    // Used in two ways: the exact and tube surfaces derive from it, while others hold one as
    // m_splineData. A search for the approximation has to look at the object itself in the first
    // case and at the member in the second.
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSplsur)
    QxStdString m_approxForm;
    // Full form, to be read with m_fitTolerance. It is empty when the file gives a summary or
    // ranges instead, so check m_approxForm before following it.
    QxStdAutoPtr<QxSatBSplineSurface> m_approxSurface;
    double m_fitTolerance;
    // Kept by value and therefore present in each of the three forms. Its knot lists mean
    // something only when m_approxForm names the summary form.
    QxSatSummaryBSplineSurface m_summarySurface;
    double m_summaryFitTolerance;
    QxSatInterval m_uRange;
    QxSatInterval m_vRange;
    // The closure and singularity members are words taken as text and not flags, so test them by
    // comparison, not as truth values.
    QxStdString m_uClosure;
    QxStdString m_vClosure;
    QxStdString m_uSingularity;
    QxStdString m_vSingularity;
    QxSatDiscontinuityInfo m_uDiscontinuities;
    QxSatDiscontinuityInfo m_vDiscontinuities;
};

class QxSatSubtypeExactsur : public QxSatSubtypeSplsur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeExactsur)
    QxSatInterval m_exactURange;
    QxSatInterval m_exactVRange;
};

// A tube is itself a spline surface here, unlike the pipe surface further down, which also has a
// radius and a spine but neither derives from the spline class nor holds one.
class QxSatSubtypeTubesur : public QxSatSubtypeSplsur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeTubesur)
    double m_radius;
    QxStdAutoPtr<QxSatCurveBase> m_spine;
};

class QxSatSubtypeRotsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeRotsur)
    QxStdAutoPtr<QxSatCurveBase> m_profile;
    QxSatPosition m_axisRoot;
    // A plain vector with no promise of unit length; normalise it before turning a point about the
    // axis.
    QxSatVector m_axisDirection;
    QxSatInterval m_uRange;
    QxSatInterval m_vRange;
    QxSatDiscontinuityInfo m_uDiscontinuities;
    QxSatDiscontinuityInfo m_vDiscontinuities;
    // The approximation is a member, so a rotation surface is not a QxSatSubtypeSplsur and cannot
    // be cast to one. Its own ranges and discontinuities above are separate from those inside this
    // member.
    QxSatSubtypeSplsur m_splineData;
};

class QxSatSubtypeOffsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeOffsur)
    QxStdAutoPtr<QxSatSurfaceBase> m_progenitor;
    // Distance from m_progenitor. The sign matters together with the reversal flags, so a change
    // of side cannot be judged from this number alone.
    double m_offsetDistance;
    double m_oldParams[4];
    bool m_reversed;
    bool m_secondReversed;
    QxSatSubtypeSplsur m_splineData;
    QxStdString m_trailingWord;
};

// Joins two owned curves by straight lines. It states no ranges of its own; those inside
// m_splineData and those of the two curves are what there is.
class QxSatSubtypeRulesur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeRulesur)
    QxStdAutoPtr<QxSatCurveBase> m_firstCurve;
    QxStdAutoPtr<QxSatCurveBase> m_secondCurve;
    QxSatSubtypeSplsur m_splineData;
};

class QxSatSubtypeSumsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSumsur)
    QxStdAutoPtr<QxSatCurveBase> m_firstCurve;
    QxStdAutoPtr<QxSatCurveBase> m_secondCurve;
    // Reference point of the sum of the two curves. Moving the surface as a whole means treating
    // this point along with both curves.
    QxSatPosition m_origin;
    QxSatInterval m_uRange;
    QxSatInterval m_vRange;
    QxSatDiscontinuityInfo m_uDiscontinuities;
    QxSatDiscontinuityInfo m_vDiscontinuities;
    QxSatSubtypeSplsur m_splineData;
};

// Has no m_splineData, unlike its neighbours, so generic code that looks for an approximation
// finds none and must work from the radius and the curves.
class QxSatSubtypePipesur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypePipesur)
    double m_radius;
    QxStdAutoPtr<QxSatCurveBase> m_spine;
    QxStdAutoPtr<QxSatCurveBase> m_secondCurve;
    QxSatInterval m_range;
    QxSatDiscontinuityInfo m_uDiscontinuities;
    QxSatDiscontinuityInfo m_vDiscontinuities;
};

// ===========================================================================
// Blend radius functions and cross sections
// ===========================================================================

#define QX_SAT_VAR_RADIUS_CLASS(Class)                                                             \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatVarRadius*& out) const override;                                              \
    long MakeCopy(QxSatVarRadius*& out) const override;                                            \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// How a blend's radius varies; the kinds add their own fields.
class QxSatVarRadius {
public:
    // Root of the radius functions. What the kinds have in common is a calibration; the radius
    // itself is described by the derived classes.
    QxSatVarRadius();
    virtual ~QxSatVarRadius();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatVarRadius*& out) const;
    virtual long MakeCopy(QxSatVarRadius*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatVarRadius* target) const;
    static QxSatVarRadius* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatVarRadius>& factory);

    bool m_calibrated;
    // This value and the next count while m_calibrated is true.
    double m_calibration1;
    double m_calibration2;
};

class QxSatVarRadiusFixedWidth : public QxSatVarRadius {
public:
    QX_SAT_VAR_RADIUS_CLASS(QxSatVarRadiusFixedWidth)
    double m_width;
};

// The radius is given by a curve along the blend instead of by numbers. The curve is owned, so a
// copy of the function needs a copy of the curve.
class QxSatVarRadiusFunctional : public QxSatVarRadius {
public:
    QX_SAT_VAR_RADIUS_CLASS(QxSatVarRadiusFunctional)
    QxStdAutoPtr<QxSatBSplineCurve> m_radiusCurve;
};

// One number for each end. The calibration of the root class is separate and is not derived from
// them.
class QxSatVarRadiusTwoEnds : public QxSatVarRadius {
public:
    QX_SAT_VAR_RADIUS_CLASS(QxSatVarRadiusTwoEnds)
    double m_end1Value;
    double m_end2Value;
};

class QxSatVarRadiusRotEllipse : public QxSatVarRadius {
public:
    QX_SAT_VAR_RADIUS_CLASS(QxSatVarRadiusRotEllipse)
    double m_ellipseValue1;
    double m_ellipseValue2;
    double m_ellipseValue3;
    double m_ellipseValue4;
    double m_ellipseValue5;
    double m_ellipseValue6;
    bool m_left;
};

// A blend's cross-section shape, with its own radius function for chamfers.
class QxSatVarCrossSection {
public:
    QxSatVarCrossSection();
    virtual ~QxSatVarCrossSection();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatVarCrossSection*& out) const;
    virtual long MakeCopy(QxSatVarCrossSection*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatVarCrossSection* target) const;
    static QxSatVarCrossSection* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatVarCrossSection>& factory);
    // Needed because m_radius is an owning pointer to a polymorphic object: the copy has to have a
    // radius function of its own. Blend surfaces keep a cross section by value.
    QxSatVarCrossSection& operator=(QxSatVarCrossSection const& other);

    // The shape as a word. It decides which of the members below count, such as the thumb weights
    // or the radius of a chamfer.
    QxStdString m_shape;
    double m_thumbWeight1;
    double m_thumbWeight2;
    // A flag of its own that neither fills nor clears m_radius. Set the two together, or the
    // record will announce a radius function that it does not hold, or the reverse.
    bool m_hasRadius;
    QxStdAutoPtr<QxSatVarRadius> m_radius;
};

// A blend's radius: one radius function.
class QxSatRadius {
public:
    QxSatRadius();
    virtual ~QxSatRadius();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatRadius*& out) const;
    virtual long MakeCopy(QxSatRadius*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatRadius* target) const;
    static QxSatRadius* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatRadius>& factory);
    // Copies need a second radius function and not a second pointer to the same one, because
    // m_varRadius has a single owner.
    QxSatRadius& operator=(QxSatRadius const& other);

    // The kind of radius function is known to the object alone, so ask for its type. The pointer
    // stays empty until a function is given to it.
    QxStdAutoPtr<QxSatVarRadius> m_varRadius;
};

// ===========================================================================
// Boundary geometry of vertex blends
// ===========================================================================

#define QX_SAT_BOUNDARY_CLASS(Class)                                                               \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatBoundaryGeomBase*& out) const override;                                       \
    long MakeCopy(QxSatBoundaryGeomBase*& out) const override;                                     \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// Common data of the pieces that bound a vertex blend. The kind of piece is in the derived class,
// and QxSatBoundaryGeomWrapper holds the pieces through this root.
class QxSatBoundaryGeomBase {
public:
    QxSatBoundaryGeomBase();
    virtual ~QxSatBoundaryGeomBase();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatBoundaryGeomBase*& out) const;
    virtual long MakeCopy(QxSatBoundaryGeomBase*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatBoundaryGeomBase* target) const;
    static QxSatBoundaryGeomBase* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatBoundaryGeomBase>& factory);

    // Separate from m_value at the end of the fields, which has a similar name but its own place.
    double m_legacyValue;
    bool m_cross;
    QxSatVector m_vector;
    bool m_smooth1;
    bool m_smooth2;
    double m_value;
};

class QxSatBoundaryGeomCircle : public QxSatBoundaryGeomBase {
public:
    QX_SAT_BOUNDARY_CLASS(QxSatBoundaryGeomCircle)
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    // The word that selects among the members that follow: a point for a torus, a curve with a
    // flag and a number for a pipe, or two twist vectors. The unused ones stay in the object, so
    // test this word before reading them.
    QxStdString m_circleKind;
    QxSatPosition m_torusPoint;
    QxStdAutoPtr<QxSatBSplineCurve> m_pipeCurve;
    bool m_pipeForward;
    double m_pipeValue;
    QxSatVector m_twistVector1;
    QxSatVector m_twistVector2;
    double m_startParam;
    double m_endParam;
    bool m_forward;
};

class QxSatBoundaryGeomPcurve : public QxSatBoundaryGeomBase {
public:
    QX_SAT_BOUNDARY_CLASS(QxSatBoundaryGeomPcurve)
    int m_legacyInt;
    QxStdAutoPtr<QxSatSurfaceBase> m_surface;
    // Lies in the parameters of m_surface, so the boundary in space needs both members.
    QxStdAutoPtr<QxSatBSplineCurve> m_paramCurve;
    bool m_forward;
    double m_pcurveValue;
};

class QxSatBoundaryGeomPlane : public QxSatBoundaryGeomBase {
public:
    QX_SAT_BOUNDARY_CLASS(QxSatBoundaryGeomPlane)
    QxSatVector m_planeVector;
    double m_planeValue1;
    double m_planeValue2;
    QxStdAutoPtr<QxSatCurveBase> m_curve;
};

// A boundary shrunk to a point. The two vectors supply directions that a single point cannot give.
class QxSatBoundaryGeomDegenerate : public QxSatBoundaryGeomBase {
public:
    QX_SAT_BOUNDARY_CLASS(QxSatBoundaryGeomDegenerate)
    QxSatPosition m_point;
    QxSatVector m_vector1;
    QxSatVector m_vector2;
};

// The single owner of one boundary record; it can be moved, not copied.
class QxSatBoundaryGeomWrapper {
public:
    // Declaring the move constructor takes away the implicit default one, so it is written out. A
    // wrapper made this way is empty and Get returns null.
    QxSatBoundaryGeomWrapper() {}
    // Calling release empties the source before the new wrapper takes the record, so there is no
    // moment with two owners. As nothing here throws, a std::vector can move its entries when it
    // grows.
    QxSatBoundaryGeomWrapper(QxSatBoundaryGeomWrapper&& other) noexcept : m_boundary(other.m_boundary.release()) {}
    QxSatBoundaryGeomWrapper& operator=(QxSatBoundaryGeomWrapper&& other) noexcept
    {
        // The record held here until now is freed by reset, and the source is left empty. Moving a
        // wrapper onto itself changes nothing.
        if (&other != this)
            m_boundary.reset(other.m_boundary.release());
        return *this;
    }
    // A copied wrapper would be a second owner of the same record, and both destructors would free
    // it. To duplicate a boundary, call MakeCopy on the record and give the result to another
    // wrapper through Hold.
    QxSatBoundaryGeomWrapper(QxSatBoundaryGeomWrapper const&) = delete;
    QxSatBoundaryGeomWrapper& operator=(QxSatBoundaryGeomWrapper const&) = delete;

    // Lends the record without giving it away: the caller must not delete it, and the pointer ends
    // with the wrapper or with the next Hold. It is null for an empty or moved-from wrapper.
    QxSatBoundaryGeomBase* Get() const { return m_boundary.get(); }
    // Takes ownership of the record, releasing the one held before.
    void Hold(QxSatBoundaryGeomBase* boundary) { m_boundary.reset(boundary); }
    long Read(QxSatAbstractInput& input);
    long Write(QxSatAbstractOutput& output) const;
    // Returns the wrapper itself, so another call can follow on the result. Callers have to use
    // the name as it is spelled here.
    QxSatBoundaryGeomWrapper& Destory();

private:
    QxStdAutoPtr<QxSatBoundaryGeomBase> m_boundary;
};

// ===========================================================================
// Skin and net surfaces
// ===========================================================================

// Each per-section list holds m_sectionCount entries (laws from version 400,
// words from version 600), m_extraCurves m_extraCurveCount; the counts must
// match the lists for the record to be written.
class QxSatSubtypeSkinsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSkinsur)
    bool m_optionFlag;
    bool m_arcLength;
    bool m_perpendicular;
    // Entry i of each per-section list describes section i. With three sections and one extra
    // curve, the section lists have three entries and m_extraCurves has one. Inserting a section
    // means inserting at the same place in all of these lists.
    int m_sectionCount;
    QxStdVector<double> m_sectionValues1;
    QxStdVector<double> m_sectionValues2;
    QxStdVector<double> m_sectionValues3;
    QxStdVector<double> m_sectionValues4;
    QxStdVector<double> m_sectionValues5;
    // Plain pointers in a vector: clearing or overwriting the list frees no curve. The same holds
    // for m_sectionSurfaces and m_extraCurves, so changes to these lists must deal with the
    // objects as well.
    QxStdVector<QxSatCurveBase*> m_sectionCurves;
    QxStdVector<QxSatVector> m_sectionVectors;
    QxStdVector<QxSatSurfaceBase*> m_sectionSurfaces;
    QxStdVector<double> m_sectionValues6;
    // Laws and words are tied to file versions, so they may be missing where the other lists are
    // full. Check their size and do not index them by m_sectionCount alone.
    QxStdVector<QxSatLawWrapper> m_sectionLaws;
    QxStdVector<QxStdString> m_sectionWords;
    int m_extraCurveCount;
    QxStdVector<QxSatCurveBase*> m_extraCurves;
    QxSatSubtypeSplsur m_splineData;

private:
    void Release();
};

// The lists hold m_firstCount, m_secondCount and their product entries; the
// counts must match the lists for the record to be written.
class QxSatSubtypeNetsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeNetsur)
    int m_firstCount;
    QxStdVector<double> m_firstValues;
    QxStdVector<QxSatCurveBase*> m_firstCurves;
    int m_secondCount;
    QxStdVector<double> m_secondValues;
    QxStdVector<QxSatCurveBase*> m_secondCurves;
    // One number for each crossing of the two curve sets. Three first curves and four second ones
    // give 12 entries here and in m_gridValues2, so adding a single curve changes the size of both
    // grids.
    QxStdVector<double> m_gridValues1;
    QxStdVector<double> m_gridValues2;
    // Four laws by value and no count beside them, unlike the law lists elsewhere; the number is
    // fixed by the array.
    QxSatLaw m_netLaws[4];
    QxSatSubtypeSplsur m_splineData;

private:
    void Release();
};

// ===========================================================================
// Sweep, law and taper surfaces
// ===========================================================================

class QxSatSubtypeSweepsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSweepsur)
    QxStdString m_leadingWord;
    bool m_firstNormal;
    // The curve that is swept, while m_path is the one it is swept along. Both are owned.
    QxStdAutoPtr<QxSatCurveBase> m_profile;
    QxStdAutoPtr<QxSatCurveBase> m_path;
    bool m_secondNormal;
    QxSatVector m_direction;
    // Origin of a frame whose axes are the three vectors that follow. Move or turn the four
    // members together, since the profile is placed by the whole frame.
    QxSatPosition m_frameOrigin;
    QxSatVector m_frameAxis1;
    QxSatVector m_frameAxis2;
    QxSatVector m_frameAxis3;
    double m_sweepValues[8];
    // Three laws held by value, so they are present as objects even when the surface uses none of
    // them.
    QxSatLaw m_sweepLaws[3];
    QxSatSubtypeSplsur m_splineData;
};

// m_lawCount must equal the size of m_laws for the record to be written.
class QxSatSubtypeLawsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeLawsur)
    double m_oldParams[4];
    QxSatLaw m_law;
    // Covers the list m_laws; the main law m_law is not included. With one entry in the list it is
    // 1, whatever m_law contains.
    int m_lawCount;
    QxStdVector<QxSatLawWrapper> m_laws;
    QxSatSubtypeSplsur m_splineData;
};

// Root of the taper surfaces: a surface to start from, a curve on it and the curve's image in
// parameter space. The edge taper, the swept taper and the orthogonal surface add their data to
// this, so a test for this type also fits them.
class QxSatSubtypeTapersur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeTapersur)
    QxStdAutoPtr<QxSatSurfaceBase> m_progenitor;
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    QxSatInterval m_uRange;
    QxSatInterval m_vRange;
    int m_oldInt;
    // The same line as m_curve but in the parameters of m_progenitor; replacing one of the two
    // calls for replacing the other.
    QxStdAutoPtr<QxSatBSplineCurve> m_parameterCurve;
    double m_taperValue;
    QxSatSubtypeSplsur m_splineData;
    // Discontinuities of the taper itself. A second pair with the same names lies inside
    // m_splineData.
    QxSatDiscontinuityInfo m_uDiscontinuities;
    QxSatDiscontinuityInfo m_vDiscontinuities;
};

class QxSatSubtypeEdgeTapersur : public QxSatSubtypeTapersur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeEdgeTapersur)
    QxSatUnitVector m_edgeDirection;
};

// Stands two levels below the plain taper and inherits m_edgeDirection on the way, so its fields
// come from three classes. A test for the edge taper fits it as well.
class QxSatSubtypeSweptTapersur : public QxSatSubtypeEdgeTapersur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSweptTapersur)
    double m_sweptValue1;
    double m_sweptValue2;
};

// Derives from the plain taper and not from the edge taper, so it has no m_edgeDirection.
class QxSatSubtypeOrthosur : public QxSatSubtypeTapersur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeOrthosur)
    bool m_forward;
};

// ===========================================================================
// Blend surfaces and blend supports
// ===========================================================================

#define QX_SAT_BLEND_SUPPORT_CLASS(Class)                                                          \
    Class();                                                                                       \
    ~Class() override;                                                                             \
    QxSatTypeTag GetType() const override;                                                         \
    char const* GetTypeName() const override;                                                      \
    long Create(QxSatBlendSupportBase*& out) const override;                                       \
    long MakeCopy(QxSatBlendSupportBase*& out) const override;                                     \
    bool CanSafelyCastToType(QxSatTypeTag tag) const override;                                     \
    long Read(QxSatAbstractInput& input) override;                                                 \
    long Write(QxSatAbstractOutput& output) const override;                                        \
    long CopyTo(Class* target) const;                                                              \
    static Class* Get(QxSatFile const& file, int n);

// What one side of a blend rests on; the kinds differ by name only.
class QxSatBlendSupportBase {
public:
    // The members for surface, curve and point supports are together in the root, so a support can
    // be read without narrowing the pointer.
    QxSatBlendSupportBase();
    virtual ~QxSatBlendSupportBase();
    virtual QxSatTypeTag GetType() const;
    virtual char const* GetTypeName() const;
    virtual long Create(QxSatBlendSupportBase*& out) const;
    virtual long MakeCopy(QxSatBlendSupportBase*& out) const;
    virtual bool CanSafelyCastToType(QxSatTypeTag tag) const;
    virtual long Read(QxSatAbstractInput& input);
    virtual long Write(QxSatAbstractOutput& output) const;

    long CopyTo(QxSatBlendSupportBase* target) const;
    static QxSatBlendSupportBase* Get(QxSatFile const& file, int n);
    static long BuildObjectFactory(QxFactory<QxStdString, QxSatBlendSupportBase>& factory);

    // This pointer and the two after it own their objects and may be empty; test one before
    // following it.
    QxStdAutoPtr<QxSatSurfaceBase> m_surface;
    QxStdAutoPtr<QxSatCurveBase> m_curve;
    QxStdAutoPtr<QxSatBSplineCurve> m_paramCurve;
    QxSatPosition m_point;
};

// No fields of its own. The class carries the type name, so a support that is copied must be
// created as the same class, or it would go back to the file under another name.
class QxSatBlendSupportSurface : public QxSatBlendSupportBase {
public:
    QX_SAT_BLEND_SUPPORT_CLASS(QxSatBlendSupportSurface)
};

class QxSatBlendSupportCurve : public QxSatBlendSupportBase {
public:
    QX_SAT_BLEND_SUPPORT_CLASS(QxSatBlendSupportCurve)
};

class QxSatBlendSupportZRO : public QxSatBlendSupportBase {
public:
    QX_SAT_BLEND_SUPPORT_CLASS(QxSatBlendSupportZRO)
};

// Common base of the blend surfaces: two supports, a spine, one or two radii and a cross section,
// followed by the approximation. The derived kinds rely on this data, so a change in the order of
// its tokens reaches all of them.
class QxSatSubtypeBlendsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeBlendsur)
    QxStdAutoPtr<QxSatBlendSupportBase> m_leftSupport;
    QxStdAutoPtr<QxSatBlendSupportBase> m_rightSupport;
    double m_extraReal1;
    double m_extraReal2;
    QxStdAutoPtr<QxSatCurveBase> m_spine;
    QxStdAutoPtr<QxSatCurveBase> m_extraCurve1;
    QxStdAutoPtr<QxSatCurveBase> m_extraCurve2;
    QxStdAutoPtr<QxSatCurveBase> m_extraCurve3;
    QxStdAutoPtr<QxSatCurveBase> m_extraCurve4;
    // Offset on the left side, paired with m_leftSupport as m_rightOffset is with m_rightSupport.
    // Swapping the sides means swapping both pairs.
    double m_leftOffset;
    double m_rightOffset;
    // A word that says how the radii are given. Look at it before using m_secondRadius, which
    // exists as an object even if the blend has a single radius.
    QxStdString m_radiusKind;
    QxSatRadius m_firstRadius;
    QxSatRadius m_secondRadius;
    QxSatVarCrossSection m_crossSection;
    QxSatInterval m_interval1;
    QxSatInterval m_interval2;
    QxSatInterval m_interval3;
    int m_int1;
    int m_int2;
    QxSatInterval m_interval4;
    int m_int3;
    double m_fitTolerance;
    double m_extraReal3;
    bool m_flag;
    int m_int4;
    // The approximation of the blend as a member, so a blend surface is not a QxSatSubtypeSplsur.
    QxSatSubtypeSplsur m_splineData;
};

class QxSatSubtypeRollingBallBlendsur : public QxSatSubtypeBlendsur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeRollingBallBlendsur)
};

// Adds a further curve and two flags to the common blend. m_varBlendCurve is owned and is not the
// same object as the inherited spine or extra curves.
class QxSatSubtypeVarBlendsur : public QxSatSubtypeBlendsur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeVarBlendsur)
    QxStdAutoPtr<QxSatCurveBase> m_varBlendCurve;
    bool m_convex;
    bool m_envelope;
};

// Differs from the variable blend in type alone. A test for the variable blend fits it too, so ask
// for this tag first when the two are treated differently.
class QxSatSubtypeSrfSrfVBlendsur : public QxSatSubtypeVarBlendsur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeSrfSrfVBlendsur)
};

// The boundaries are move-only owners, kept in a list that moves them.
class QxSatSubtypeVertexBlendsur : public QxSatSubtype {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeVertexBlendsur)
    int m_boundaryCount;
    // Go through the list by reference and add entries with std::move, because copying a wrapper
    // does not compile. m_boundaryCount is a separate number that does not follow the size of the
    // vector.
    std::vector<QxSatBoundaryGeomWrapper> m_boundaries;
    int m_intValue;
    double m_realValue;
};

// A vertex blend with one more number. The boundaries are inherited and stay move-only, so this
// class cannot be copied by assignment either.
class QxSatSubtypeOffsetVertexBlendsur : public QxSatSubtypeVertexBlendsur {
public:
    QX_SAT_SUBTYPE_CLASS(QxSatSubtypeOffsetVertexBlendsur)
    double m_offset;
};

#endif
