#ifndef GKSELECTIONTAG_H
#define GKSELECTIONTAG_H

// Selection tags: a picked face, edge or curve remembered in a form that
// survives changes to the model (its tag attribute, its faces' tag
// attributes, or its place in the B-rep's list), and groups of them.

#include "GkObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBrep;
class GkCurve;
class GkEdge;
class GkFace;
class GkTagAttribute;
class GkTopology;

// Caller data carried with a tag; copied whole, never interpreted.
struct GkSelectionAuxData {
    GkSelectionAuxData() : Point(0.0, 0.0, 0.0)
    {
        for (int i = 0; i < 7; ++i)
            Words[i] = 0;
    }
    int32_t Words[7];
    GkVector3d Point;
};

class GkSelectionTag : public GkObject {
public:
    // How the element is remembered.
    enum : int32_t {
        kEdgeByPosition = 1,
        kEdgeByAttribute = 2,
        kEdgeByFaceAttributes = 3,
        kFaceByPosition = 5,
        kFaceByAttribute = 6,
        kCurveByAttribute = 9,
        kNumber = 10
    };
    static constexpr int32_t kNoOrdinal = 99999999;

    explicit GkSelectionTag(const GkContext& context);
    GkSelectionTag(const GkContext& context, const GkSelectionTag& other);
    virtual ~GkSelectionTag();

    // Kind 0, no ordinal, the attributes deleted.
    void ReSet();
    long GenerateSelectionTag(const GkBrep* brep, const GkTopology* element, const GkSelectionAuxData* aux);
    long SetAmbiguityOrdinal(const GkEdge* edge, const GkTA<GkEdge*>& matches);
    long SetAmbiguityOrdinal(const GkFace* face, const GkTA<GkFace*>& matches);
    long SelectFaces(const GkBrep* brep, GkTA<GkFace*>& faces, GkTA<unsigned long>& ordinals,
                     GkSelectionAuxData* aux) const;
    long SelectEdges(const GkBrep* brep, GkTA<GkEdge*>& edges, GkTA<unsigned long>& ordinals,
                     GkSelectionAuxData* aux, int extend) const;
    long SelectCurve(const GkTA<GkCurve*>& curves, int& found, unsigned long& index) const;

    int32_t GetKind() const { return m_lKind; }
    void SetKind(int32_t kind) { m_lKind = kind; }
    int32_t GetOrdinal() const { return m_lOrdinal; }
    void SetOrdinal(int32_t ordinal) { m_lOrdinal = ordinal; }
    const GkSelectionAuxData& GetAuxData() const { return m_sAuxData; }
    const GkTA<GkTagAttribute*>& GetAttributes() const { return *m_pAttributes; }
    // Takes the attribute over.
    void AddAttribute(GkTagAttribute* attribute);

private:
    GkSelectionTag(const GkSelectionTag&) = delete;
    GkSelectionTag& operator=(const GkSelectionTag&) = delete;
    void my_DeleteAttributes();
    // Every attribute borrowed from the model replaced by a copy of its own.
    void my_OwnAttributes();

    int32_t m_lKind;
    int32_t m_lOrdinal;
    GkSelectionAuxData m_sAuxData;
    GkTA<GkTagAttribute*>* m_pAttributes; // owned, as are its attributes
};

// An ordered set of tags, owned, selecting the union of their elements.
class GkSelectionGroup : public GkObject {
public:
    explicit GkSelectionGroup(const GkContext& context);
    GkSelectionGroup(const GkContext& context, const GkSelectionGroup& other);
    GkSelectionGroup& operator=(const GkSelectionGroup& other);
    virtual ~GkSelectionGroup();

    void ReSet();
    long GenerateSelectionGroup(const GkBrep* brep, const GkTA<GkTopology*>& elements,
                                const GkSArray<GkSelectionAuxData>* auxList);
    long GenerateOrdinalSelectionGroup(const GkTA<unsigned long>& numbers);
    long AddTopoSelection(const GkBrep* brep, const GkTopology* element, const GkSelectionAuxData* aux);
    long AddCurveSelection(const GkCurve* curve);
    long SelectOrdinals(GkTA<unsigned long>& numbers) const;
    long SelectFaces(const GkBrep* brep, GkTA<GkFace*>& faces, GkTA<unsigned long>& ordinals,
                     GkSArray<GkSelectionAuxData>* auxList) const;
    long SelectEdges(const GkBrep* brep, GkTA<GkEdge*>& edges, GkTA<unsigned long>& ordinals,
                     GkSArray<GkSelectionAuxData>* auxList, const unsigned long* tagIndex) const;

    const GkTA<GkSelectionTag*>& GetTags() const { return m_tags; }

private:
    GkTA<GkSelectionTag*> m_tags;
};

#endif
