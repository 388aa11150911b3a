/*
 * Describes edges, faces and curves of a body by tag attributes or list positions, and finds them
 * again from that description. Generating a tag runs the tag's own selection and stores an ordinal
 * if several elements match, so generation and selection have to change together. A tag owns
 * copies of its attributes, except during generation, when it borrows the model's. A group owns
 * its tags and merges what they select, using marks on the elements to list each one once.
 */
#include "GkSelectionTag.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkTopology.h"
#include "GkVertex.h"
#include "GkVertexuse.h"
#include "gkos_error.h"

#include <vector>

// A macro and not a function, so that __LINE__ gives the place of the failure.
#define GK_SELECTION_REPORT(code) gkos_ErrorMessage((code), "GkSelectionTag", __LINE__, (char const*)nullptr)

namespace {

// The tag attribute (id 106) an element or curve carries, or null.
const GkTagAttribute* my_tag_of(const GkAObject* object)
{
    if (!object)
        return nullptr;
    GkAttribute* const attribute = object->FindAttribute(106);
    // The attribute is found by id, so its class is checked before the cast.
    return attribute && attribute->IsKindOf(12076) ? static_cast<const GkTagAttribute*>(attribute) : nullptr;
}

// Whether the element's attribute matches the pattern; a failing check's
// status through status.
int my_matches(const GkTagAttribute* element, const GkTagAttribute& pattern, long& status)
{
    status = 1000;
    // An element without a tag is an ordinary mismatch and leaves the status at 1000.
    if (!element)
        return 0;
    int match = 0;
    unsigned long index = 0;
    status = element->MatchCheck(pattern, match, index);
    // A failed check also returns 0, so callers must look at status before they take 0 for a
    // mismatch.
    return status == 1000 && match;
}

// Below 3 degrees, two edgeuses continue each other.
constexpr double kTangentChainAngle = 0.05235987755982988;

} // namespace

// ---- tags -------------------------------------------------------------------------

GkSelectionTag::GkSelectionTag(const GkContext& context)
    : m_lKind(kEdgeByAttribute), m_lOrdinal(kNoOrdinal), m_pAttributes(nullptr)
{
    // The context is kept because later methods allocate their lists and attribute copies from it.
    // With no attributes and no ordinal set, a fresh tag selects no edges or faces.
    SetContext(&context);
    m_pAttributes = new (context) GkTA<GkTagAttribute*>(context);
}

// Copies the attributes themselves into the given context, so either tag can be deleted without
// affecting the other.
GkSelectionTag::GkSelectionTag(const GkContext& context, const GkSelectionTag& other)
    : m_lKind(other.m_lKind), m_lOrdinal(other.m_lOrdinal), m_sAuxData(other.m_sAuxData), m_pAttributes(nullptr)
{
    SetContext(&context);
    m_pAttributes = new (context) GkTA<GkTagAttribute*>(context);
    for (unsigned long i = 0; i < other.m_pAttributes->GetSize(); ++i)
        if (GkAttribute* copy = (*other.m_pAttributes)[i]->MakeCopy(context))
            m_pAttributes->Add(static_cast<GkTagAttribute*>(copy));
}

GkSelectionTag::~GkSelectionTag()
{
    // The list holds bare pointers, so the attributes have to go before it does.
    my_DeleteAttributes();
    delete m_pAttributes;
}

void GkSelectionTag::my_DeleteAttributes()
{
    for (unsigned long i = 0; i < m_pAttributes->GetSize(); ++i)
        delete (*m_pAttributes)[i];
    m_pAttributes->ReSet();
}

// The auxiliary data are deliberately untouched: GenerateSelectionTag stores them first and calls
// this afterwards.
void GkSelectionTag::ReSet()
{
    m_lKind = 0;
    m_lOrdinal = kNoOrdinal;
    my_DeleteAttributes();
}

// The tag takes the attribute over and deletes it later, so a caller must hand in a copy and not
// one that belongs to a model. Null is ignored.
void GkSelectionTag::AddAttribute(GkTagAttribute* attribute)
{
    if (attribute)
        m_pAttributes->Add(attribute);
}

// Puts a copy in place of each borrowed pointer without deleting the original, which still belongs
// to the model. It must run just once per generation, since a second run would lose the first
// copies.
void GkSelectionTag::my_OwnAttributes()
{
    for (unsigned long i = 0; i < m_pAttributes->GetSize(); ++i)
        (*m_pAttributes)[i] = static_cast<GkTagAttribute*>((*m_pAttributes)[i]->MakeCopy(*GetContext()));
}

// Finds the element's place among the matches and stores it only if there is a choice: the second
// of three matches gets 1, a single match keeps kNoOrdinal. An element missing from its own
// matches gives 1001, because the tag could not lead back to it.
template <class T> static long my_set_ordinal(int32_t& ordinal, const T* element, const GkTA<T*>& matches)
{
    ordinal = GkSelectionTag::kNoOrdinal;
    unsigned long position = 0;
    if (!matches.FindElement(const_cast<T*>(element), position)) {
        GK_SELECTION_REPORT(1001);
        return 1001;
    }
    if (matches.GetSize() > 1)
        ordinal = (int32_t)position;
    return 1000;
}

long GkSelectionTag::SetAmbiguityOrdinal(const GkEdge* edge, const GkTA<GkEdge*>& matches)
{
    return my_set_ordinal(m_lOrdinal, edge, matches);
}

long GkSelectionTag::SetAmbiguityOrdinal(const GkFace* face, const GkTA<GkFace*>& matches)
{
    return my_set_ordinal(m_lOrdinal, face, matches);
}

// Tries the most specific description first. An edge is described by its own tag, then by the tags
// of its faces, and by its position only when none of those faces is tagged; a face by its own
// tag, then by position. Each attribute description is tried out with the matching Select method
// before it is accepted. Other element types, and elements that no description fits, give 1001 and
// an empty tag.
long GkSelectionTag::GenerateSelectionTag(const GkBrep* brep, const GkTopology* element,
                                          const GkSelectionAuxData* aux)
{
    if (aux)
        m_sAuxData = *aux;
    if (!brep || !element) {
        ReSet();
        GK_SELECTION_REPORT(1001);
        return 1001;
    }
    const GkContext& context = *GetContext();
    // While a selection runs the list holds the model's own attributes;
    // they are replaced by copies before the tag keeps them, and taken out
    // again (never deleted) when the selection does not take them.
    auto drop_borrowed = [this] {
        m_pAttributes->ReSet();
        m_lKind = 0;
        m_lOrdinal = kNoOrdinal;
    };
    if (element->IsKindOf(GK_TYPE_EDGE)) {
        const GkEdge* const edge = static_cast<const GkEdge*>(element);
        // Clearing the ordinal matters for the trial below: with an old one in place SelectEdges
        // would return a single edge and hide the ambiguity.
        ReSet();
        GkTA<GkEdge*> found(context);
        GkTA<unsigned long> ordinals(context);
        if (const GkTagAttribute* own = my_tag_of(edge)) {
            m_lKind = kEdgeByAttribute;
            m_pAttributes->Add(const_cast<GkTagAttribute*>(own));
            // The same selection that will later resolve the tag, without tangent extension, since
            // neighbouring edges would disturb the ordinal.
            if (SelectEdges(brep, found, ordinals, nullptr, 0) == 1000 && found.GetSize() > 0) {
                long const status = SetAmbiguityOrdinal(edge, found);
                if (status != 1000) {
                    drop_borrowed();
                    GK_SELECTION_REPORT(status);
                    return status;
                }
                // From here on the tag may be deleted or reset, because its attributes are now its
                // own.
                my_OwnAttributes();
                return 1000;
            }
            drop_borrowed();
        }
        GkTA<GkFace*> faces(context);
        // Untagged faces contribute nothing. An edge between faces tagged A and B thus becomes an
        // edge that touches both an A and a B.
        edge->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            if (const GkTagAttribute* tag = my_tag_of(faces[i]))
                m_pAttributes->Add(const_cast<GkTagAttribute*>(tag));
        if (m_pAttributes->GetSize() > 0) {
            m_lKind = kEdgeByFaceAttributes;
            found.ReSet();
            ordinals.ReSet();
            if (SelectEdges(brep, found, ordinals, nullptr, 0) == 1000 && found.GetSize() > 0) {
                if (SetAmbiguityOrdinal(edge, found) != 1000) {
                    drop_borrowed();
                    return 1001;
                }
                my_OwnAttributes();
                return 1000;
            }
            drop_borrowed();
        } else {
            GkTA<GkEdge*> edges(context);
            brep->GetEdges(edges);
            unsigned long position = 0;
            // A position holds only as long as the body lists its edges in the same order, which
            // is why it comes last.
            if (edges.FindElement(const_cast<GkEdge*>(edge), position)) {
                m_lKind = kEdgeByPosition;
                m_lOrdinal = (int32_t)position;
                return 1000;
            }
        }
    } else if (element->IsKindOf(GK_TYPE_FACE)) {
        const GkFace* const face = static_cast<const GkFace*>(element);
        ReSet();
        if (const GkTagAttribute* own = my_tag_of(face)) {
            m_lKind = kFaceByAttribute;
            m_pAttributes->Add(const_cast<GkTagAttribute*>(own));
            GkTA<GkFace*> found(context);
            GkTA<unsigned long> ordinals(context);
            // If the face's own tag selects nothing, the borrowed attribute is dropped and the
            // position is used instead.
            if (SelectFaces(brep, found, ordinals, nullptr) == 1000 && found.GetSize() > 0) {
                long const status = SetAmbiguityOrdinal(face, found);
                if (status != 1000) {
                    drop_borrowed();
                    GK_SELECTION_REPORT(status);
                    return status;
                }
                my_OwnAttributes();
                return 1000;
            }
            drop_borrowed();
        }
        GkTA<GkFace*> faces(context);
        brep->GetFaces(faces);
        unsigned long position = 0;
        if (faces.FindElement(const_cast<GkFace*>(face), position)) {
            m_lKind = kFaceByPosition;
            m_lOrdinal = (int32_t)position;
            return 1000;
        }
    }
    // ReSet deletes attributes, so it may be called here only because the paths leading to it have
    // emptied the list of borrowed ones.
    ReSet();
    GK_SELECTION_REPORT(1001);
    return 1001;
}

// Fills faces with the matches and ordinals with their positions in the body's face list, entry
// for entry. A null body gives empty lists and success.
long GkSelectionTag::SelectFaces(const GkBrep* brep, GkTA<GkFace*>& faces, GkTA<unsigned long>& ordinals,
                                 GkSelectionAuxData* aux) const
{
    faces.ReSet();
    ordinals.ReSet();
    if (aux)
        *aux = m_sAuxData;
    if (!brep)
        return 1000;
    GkTA<GkFace*> all(*GetContext());
    brep->GetFaces(all);
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        if (m_lKind == kFaceByAttribute && m_pAttributes->GetSize() > 0) {
            long status = 1000;
            // A tag of this kind is matched by its first attribute alone.
            int const match = my_matches(my_tag_of(all[i]), *(*m_pAttributes)[0], status);
            if (status != 1000) {
                GK_SELECTION_REPORT(status);
                return status;
            }
            if (match) {
                faces.Add(all[i]);
                ordinals.Add(i);
            }
        } else if (m_lKind == kFaceByPosition && (long)i == (long)m_lOrdinal) {
            faces.Add(all[i]);
            ordinals.Add(i);
        }
    }
    return 1000;
}

// Works in stages: collect the matches, fall back to looser ones if there are none, narrow them to
// one by the stored ordinal, then extend along tangent edges if asked. Each stage relies on edges
// and ordinals staying parallel.
long GkSelectionTag::SelectEdges(const GkBrep* brep, GkTA<GkEdge*>& edges, GkTA<unsigned long>& ordinals,
                                 GkSelectionAuxData* aux, int extend) const
{
    edges.ReSet();
    ordinals.ReSet();
    if (aux)
        *aux = m_sAuxData;
    if (!brep)
        return 1000;
    const GkContext& context = *GetContext();
    GkTA<GkEdge*> all(context);
    brep->GetEdges(all);
    // Holds positions in all of edges that agree with the pattern only in the second long element.
    // They count only if no edge matches fully.
    std::vector<unsigned long> fallback;
    GkTA<GkFace*> faces(context);
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        GkEdge* const edge = all[i];
        if (m_lKind == kEdgeByAttribute && m_pAttributes->GetSize() > 0) {
            const GkTagAttribute& pattern = *(*m_pAttributes)[0];
            const GkTagAttribute* const own = my_tag_of(edge);
            if (own) {
                long status = 1000;
                int const match = my_matches(own, pattern, status);
                if (status != 1000) {
                    GK_SELECTION_REPORT(status);
                    return status;
                }
                if (match) {
                    edges.Add(edge);
                    ordinals.Add(i);
                }
                // Zero does not count as agreement, otherwise edges that merely lack a value would
                // be taken as related. Full matches are noted too, which does no harm because the
                // list is then not used.
                long const second = pattern.GetLongElementsAddress()[1];
                if (second != 0 && second == own->GetLongElementsAddress()[1])
                    fallback.push_back(i);
            }
        } else if (m_lKind == kEdgeByFaceAttributes && m_pAttributes->GetSize() > 0) {
            faces.ReSet();
            edge->GetFaces(faces);
            // Each of the tag's attributes must be met by some face of the edge: with A and B
            // asked for, an edge between A and B passes and one between A and C does not. The
            // loops stop as soon as the answer is known.
            int every = 1;
            for (unsigned long a = 0; a < m_pAttributes->GetSize() && every; ++a) {
                int some = 0;
                for (unsigned long f = 0; f < faces.GetSize() && !some; ++f) {
                    long status = 1000;
                    some = my_matches(my_tag_of(faces[f]), *(*m_pAttributes)[a], status);
                    if (status != 1000) {
                        GK_SELECTION_REPORT(status);
                        return status;
                    }
                }
                every = some;
            }
            if (every) {
                edges.Add(edge);
                ordinals.Add(i);
            }
        } else if (m_lKind == kEdgeByPosition && (long)i == (long)m_lOrdinal) {
            edges.Add(edge);
            ordinals.Add(i);
        }
    }
    if (edges.GetSize() == 0)
        for (unsigned long i : fallback) {
            edges.Add(all[i]);
            ordinals.Add(i);
        }
    // Narrows several matches to the one meant. If fewer edges match now than when the tag was
    // made, the last one is taken: ordinal 2 with two matches picks the second. The same rule
    // keeps a positional tag working, as its one edge remains even though the ordinal, say 7, lies
    // beyond the list.
    if (edges.GetSize() > 0 && m_lOrdinal != kNoOrdinal) {
        unsigned long const keep =
            m_lOrdinal >= 0 && (unsigned long)m_lOrdinal < edges.GetSize() ? (unsigned long)m_lOrdinal
                                                                            : edges.GetSize() - 1;
        GkEdge* const edge = edges[keep];
        unsigned long const index = ordinals[keep];
        edges.ReSet();
        ordinals.ReSet();
        edges.Add(edge);
        ordinals.Add(index);
    }
    if (!extend || edges.GetSize() == 0)
        return 1000;

    // Tangent-continuous chains from each edge selected so far.
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        all[i]->SetUserIndex1(i);
    // Only the edges selected so far start a walk. The list grows meanwhile, and the added edges
    // are already followed by the walk that found them.
    unsigned long const selectedBefore = edges.GetSize();
    GkTA<GkEdge*> around(context);
    for (unsigned long s = 0; s < selectedBefore; ++s) {
        GkEdge* const E = edges[s];
        // Walks from a lamina edge stay on lamina edges, and walks from a wire edge on wire edges.
        int const lamina = E->IsLamina(), wire = E->IsWire();
        GkEdgeuse* const primary = E->GetPrimaryEdgeuse();
        // The two uses of the edge begin at its opposite ends, so the chain grows in both
        // directions.
        GkEdgeuse* const starts[2] = {primary, primary ? primary->GetMate() : nullptr};
        for (GkEdgeuse* current : starts) {
            while (current) {
                GkVertexuse* const vu = current->GetVertexuse();
                GkVertex* const V = vu ? vu->GetVertex() : nullptr;
                if (!V)
                    break;
                around.ReSet();
                V->GetEdges(around);
                GkVector3d point, T;
                // The tangent at the start of the use points from V into the current edge; without
                // it no continuation can be judged.
                if (current->NormalizedEvaluate(0.0, 0, point, &T) != 1000)
                    break;
                GkEdgeuse* next = nullptr;
                for (unsigned long c = 0; c < around.GetSize(); ++c) {
                    GkEdge* const candidate = around[c];
                    unsigned long at = 0;
                    // Skipping edges already in the list also ends the walk around a closed chain,
                    // where it would otherwise go round forever.
                    if (edges.FindElement(candidate, at) || (lamina && !candidate->IsLamina()) ||
                        (wire && !candidate->IsWire()))
                        continue;
                    GkEdgeuse* const cp = candidate->GetPrimaryEdgeuse();
                    GkEdgeuse* const uses[2] = {cp, cp ? cp->GetMate() : nullptr};
                    for (GkEdgeuse* use : uses) {
                        // Only a use that starts at V has its tangent at parameter 0 pointing away
                        // from V, as the comparison below expects.
                        if (!use || !use->GetVertexuse() || use->GetVertexuse()->GetVertex() != V)
                            continue;
                        GkVector3d p, t;
                        if (use->NormalizedEvaluate(0.0, 0, p, &t) != 1000)
                            continue;
                        double angle = 0.0;
                        // Both tangents point away from V, so on a smooth passage they are
                        // opposite: T = (1,0,0) and t = (-1,0,0) give an angle of 0 once t is
                        // turned round. The negated comparison also refuses an angle that is not a
                        // number.
                        if ((-1.0 * t).AngleBetween(T, angle) != 1000 || !(angle < kTangentChainAngle))
                            continue;
                        // The mate starts at the far end of the new edge, which is where the walk
                        // goes on. If several edges continue smoothly at V, all are added and the
                        // last one is followed.
                        next = use->GetMate();
                        edges.Add(candidate);
                        // The user index was set to the edge's position in all before the walk, so
                        // no search is needed here. Earlier contents of that index are
                        // overwritten.
                        ordinals.Add(candidate->GetUserIndex1());
                        break;
                    }
                }
                current = next;
            }
        }
    }
    return 1000;
}

// Gives the first curve whose tag matches the single attribute. No match is still a success, with
// found at 0 and index unchanged, so found has to be checked before index is used.
long GkSelectionTag::SelectCurve(const GkTA<GkCurve*>& curves, int& found, unsigned long& index) const
{
    found = 0;
    if (m_pAttributes->GetSize() != 1) {
        GK_SELECTION_REPORT(1001);
        return 1001;
    }
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        long status = 1000;
        int const match = my_matches(my_tag_of(curves[i]), *(*m_pAttributes)[0], status);
        if (status != 1000) {
            GK_SELECTION_REPORT(status);
            return status;
        }
        if (match) {
            found = 1;
            index = i;
            return 1000;
        }
    }
    return 1000;
}

// ---- groups -----------------------------------------------------------------------

GkSelectionGroup::GkSelectionGroup(const GkContext& context) : m_tags(context) { SetContext(&context); }

// Each tag is copied into the new context, because both groups delete their own tags.
GkSelectionGroup::GkSelectionGroup(const GkContext& context, const GkSelectionGroup& other) : m_tags(context)
{
    SetContext(&context);
    for (unsigned long i = 0; i < other.m_tags.GetSize(); ++i)
        m_tags.Add(new (context) GkSelectionTag(context, *other.m_tags[i]));
}

GkSelectionGroup& GkSelectionGroup::operator=(const GkSelectionGroup& other)
{
    // Without this test ReSet would delete the very tags that are to be copied.
    if (&other == this)
        return *this;
    ReSet();
    // The group keeps its own context on assignment, whatever context the other group uses.
    const GkContext& context = *GetContext();
    for (unsigned long i = 0; i < other.m_tags.GetSize(); ++i)
        m_tags.Add(new (context) GkSelectionTag(context, *other.m_tags[i]));
    return *this;
}

GkSelectionGroup::~GkSelectionGroup() { ReSet(); }

void GkSelectionGroup::ReSet()
{
    for (unsigned long i = 0; i < m_tags.GetSize(); ++i)
        delete m_tags[i];
    m_tags.ReSet();
}

long GkSelectionGroup::GenerateSelectionGroup(const GkBrep* brep, const GkTA<GkTopology*>& elements,
                                              const GkSArray<GkSelectionAuxData>* auxList)
{
    // The data are paired with the elements by position. Checking this before ReSet leaves the
    // group as it was when the lengths differ.
    if (auxList && auxList->GetSize() != elements.GetSize()) {
        GK_SELECTION_REPORT(1001);
        return 1001;
    }
    ReSet();
    for (unsigned long i = 0; i < elements.GetSize(); ++i) {
        GkSelectionAuxData aux;
        if (auxList)
            aux = auxList->GetAt(i);
        // Passing null when there is no list leaves the tag's default data in place. If an element
        // fails, the tags made before it stay in the group.
        long const status = AddTopoSelection(brep, elements[i], auxList ? &aux : nullptr);
        if (status != 1000) {
            GK_SELECTION_REPORT(status);
            return status;
        }
    }
    return 1000;
}

// Makes tags that carry bare numbers and refer to no element. SelectFaces and SelectEdges find
// nothing for them; SelectOrdinals reads the numbers back.
long GkSelectionGroup::GenerateOrdinalSelectionGroup(const GkTA<unsigned long>& numbers)
{
    ReSet();
    const GkContext& context = *GetContext();
    for (unsigned long i = 0; i < numbers.GetSize(); ++i) {
        GkSelectionTag* const tag = new (context) GkSelectionTag(context);
        tag->SetKind(GkSelectionTag::kNumber);
        tag->SetOrdinal((int32_t)numbers[i]);
        m_tags.Add(tag);
    }
    return 1000;
}

// The tag joins the group only after it has been generated, so a failure leaves the list
// unchanged.
long GkSelectionGroup::AddTopoSelection(const GkBrep* brep, const GkTopology* element,
                                        const GkSelectionAuxData* aux)
{
    const GkContext& context = *GetContext();
    GkSelectionTag* const tag = new (context) GkSelectionTag(context);
    long const status = tag->GenerateSelectionTag(brep, element, aux);
    if (status != 1000) {
        delete tag;
        GK_SELECTION_REPORT(status);
        return status;
    }
    m_tags.Add(tag);
    return 1000;
}

// A curve can be described only by its own tag; there is no positional form, so an untagged curve
// is refused with 1006.
long GkSelectionGroup::AddCurveSelection(const GkCurve* curve)
{
    const GkTagAttribute* const own = my_tag_of(curve);
    if (!own) {
        GK_SELECTION_REPORT(1006);
        return 1006;
    }
    const GkContext& context = *GetContext();
    GkSelectionTag* const tag = new (context) GkSelectionTag(context);
    tag->SetKind(GkSelectionTag::kCurveByAttribute);
    // The copy is needed because the tag deletes its attributes, while the original stays with the
    // curve.
    tag->AddAttribute(static_cast<GkTagAttribute*>(own->MakeCopy(context)));
    m_tags.Add(tag);
    return 1000;
}

// Returns one number per tag in list order, whatever the tag's kind, so a tag without an ordinal
// contributes kNoOrdinal.
long GkSelectionGroup::SelectOrdinals(GkTA<unsigned long>& numbers) const
{
    numbers.ReSet();
    for (unsigned long i = 0; i < m_tags.GetSize(); ++i)
        numbers.Add((unsigned long)(long)m_tags[i]->GetOrdinal());
    return 1000;
}

namespace {

// The union of what each tag selects, each element once (marked in a new
// generation), with the data of the first tag that chose it.
template <class T, class Select>
long my_select_union(const GkBrep* brep, const GkTA<GkSelectionTag*>& tags, const unsigned long* tagIndex,
                     GkTA<T*>& elements, GkTA<unsigned long>& ordinals, GkSArray<GkSelectionAuxData>* auxList,
                     Select select)
{
    elements.ReSet();
    ordinals.ReSet();
    if (auxList)
        auxList->ReSet();
    if (!brep)
        return 1000;
    // A new generation makes earlier marks count as unset. Marks of this kind that a caller set on
    // the body before the call are therefore lost.
    brep->NewMark2();
    const GkContext& context = *tags.GetContext();
    GkTA<T*> found(context);
    GkTA<unsigned long> at(context);
    for (unsigned long t = 0; t < tags.GetSize(); ++t) {
        // A null index admits all tags; an index beyond the list admits none and gives an empty
        // result.
        if (tagIndex && *tagIndex != t)
            continue;
        // found and at are reused from tag to tag, which works because the selecting method
        // empties them first.
        long const status = select(*tags[t], found, at);
        if (status != 1000) {
            GK_SELECTION_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < found.GetSize(); ++i) {
            // If the first tag selects A and B and the second B and C, the result is A, B, C, and
            // B carries the data of the first tag.
            if (found[i]->IsMarked2())
                continue;
            found[i]->Mark2();
            elements.Add(found[i]);
            ordinals.Add(at[i]);
            if (auxList)
                auxList->Add(tags[t]->GetAuxData());
        }
    }
    return 1000;
}

} // namespace

long GkSelectionGroup::SelectFaces(const GkBrep* brep, GkTA<GkFace*>& faces, GkTA<unsigned long>& ordinals,
                                   GkSArray<GkSelectionAuxData>* auxList) const
{
    return my_select_union(brep, m_tags, nullptr, faces, ordinals, auxList,
                           [brep](const GkSelectionTag& tag, GkTA<GkFace*>& found, GkTA<unsigned long>& at) {
                               return tag.SelectFaces(brep, found, at, nullptr);
                           });
}

long GkSelectionGroup::SelectEdges(const GkBrep* brep, GkTA<GkEdge*>& edges, GkTA<unsigned long>& ordinals,
                                   GkSArray<GkSelectionAuxData>* auxList, const unsigned long* tagIndex) const
{
    return my_select_union(brep, m_tags, tagIndex, edges, ordinals, auxList,
                           [brep](const GkSelectionTag& tag, GkTA<GkEdge*>& found, GkTA<unsigned long>& at) {
                               // Extension is switched off, so a group returns only the edges that
                               // its tags name and not their tangent neighbours.
                               return tag.SelectEdges(brep, found, at, nullptr, 0);
                           });
}
