// The IGES creator's trimmed surfaces (143/141, 144/142) and boundary
// representation entities (502 vertex list, 504 edge list, 508 loop, 510 face,
// 514 shell, 186 manifold solid). Solids IGES cannot state directly (B-reps of
// open shells, non-manifold B-reps) travel as named subfigures that the IGES
// import recognises; see QxSpxIgesWriteAssembly.cpp for the subfigure writers.

#include "QxSpxIgesWrite.h"

#include "QxSpxIgesWriteInternal.h"

// ===========================================================================
// Trimmed surfaces
// ===========================================================================

long QxSpxIgesCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface)
{
    unsigned int de = 0;
    return WriteObject(trimmedSurface, 0, 0, de);
}

long QxSpxIgesCreator::WriteTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface, unsigned int sub,
                                           unsigned int use, unsigned int& de)
{
    if (!trimmedSurface)
        return QX_IGESW_FAIL(1007);
    // A bounded surface keeps an analytic surface's trimming in model space,
    // which the receiving system can intersect exactly; anything else prefers
    // the parameter-space form when its loops are ordered.
    // Oriented loops whose order is only inferred (one loop on an open
    // surface) also stay a bounded surface: a plane goes out as a B-spline,
    // and its bounded surface read back must be written as it was.
    bool oriented = trimmedSurface->AreTrimLoopsCorrectlyOriented();
    if (oriented && (IsAnalyticTrimmedSurface(trimmedSurface) || !trimmedSurface->AreTrimLoopsMarkedOrdered())) {
        QX_IGESW_CHECK(Write143(trimmedSurface, sub, use, de));
        return 1000;
    }
    if (trimmedSurface->AreTrimLoopsCorrectlyOrdered()) {
        QX_IGESW_CHECK(Write144(trimmedSurface, sub, use, de));
        return 1000;
    }
    if (oriented) {
        QX_IGESW_CHECK(Write143(trimmedSurface, sub, use, de));
        return 1000;
    }
    return QX_IGESW_FAIL(1001);
}

long QxSpxIgesCreator::Write143(QxSpxTrimmedSurface const* trimmedSurface, unsigned int sub, unsigned int use,
                                unsigned int& de)
{
    if (!trimmedSurface || !trimmedSurface->GetSurface())
        return QX_IGESW_FAIL(1007);
    if (!trimmedSurface->AreTrimLoopsCorrectlyOriented())
        return QX_IGESW_FAIL(1001);
    QxSpxSurface const* surface = trimmedSurface->GetSurface();
    bool withParameterCurves = WritesOwnParameters(surface) && trimmedSurface->HasParameterSpaceLoops();
    QxStdVector<QxSpxTrimLoop*> const& loops = trimmedSurface->GetTrimLoops();
    unsigned int surfaceDE = 0;
    // Bounded by model-space curves alone, a plane goes out as the unbounded
    // plane: a receiving system then trims it exactly, where over a B-spline
    // patch it would fit parameter-space curves of its own to the boundaries.
    // Without an outer boundary of its own the plane's extent bounds the
    // face, and only the patch keeps it.
    QxSpxPlane const* plane = surface->GetMinorType() == 1 ? dynamic_cast<QxSpxPlane const*>(surface) : nullptr;
    if (plane && !withParameterCurves && loops.size() > 0 && !trimmedSurface->IsOuterTrimLoopNatural())
        QX_IGESW_CHECK(WriteBoundingPlane(plane, 1, use, surfaceDE));
    else
        QX_IGESW_CHECK(WriteSurface(surface, 1, use, surfaceDE));

    QxStdVector<unsigned int> boundaries;
    for (QxSpxTrimLoop* const* loop = loops.begin(); loop != loops.end(); ++loop) {
        unsigned int boundaryDE = 0;
        QX_IGESW_CHECK(Write141(*loop, withParameterCurves, surfaceDE, 1, use, boundaryDE));
        QX_IGESW_CHECK(QxIgesAppendDE(boundaries, boundaryDE));
    }

    QxIgesWritingAid aid(igesFile, templateEntry, 143, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(trimmedSurface, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(143));
    // TYPE states what the loops carried, whatever the loop-writing settings left out.
    QX_IGESW_CHECK(aid.AddInteger(withParameterCurves ? 1 : 0));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(surfaceDE)));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(boundaries.size())));
    for (unsigned int const* b = boundaries.begin(); b != boundaries.end(); ++b)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(*b)));
    QX_IGESW_CHECK(WritePropertyAttributes(trimmedSurface, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::Write141(QxSpxTrimLoop const* loop, bool withParameterCurves, unsigned int surfaceDE,
                                unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!loop)
        return QX_IGESW_FAIL(1007);
    QxSpxCurve const* modelSpace = loop->GetModelSpaceLoop();
    if (!modelSpace)
        return QX_IGESW_FAIL(1001);
    bool closed = false;
    QX_IGESW_CHECK(IsCurveClosed(modelSpace, 10.0 * GetTolerance3D(), closed));
    unsigned int modelDE = 0;
    unsigned int parameterDE = 0;
    bool withParameterCurve = withParameterCurves && loop->GetParameterSpaceLoop() && !modelSpaceLoopsOnly;
    TemporaryValue restore(pairedCurves);
    pairedCurves = withParameterCurve;
    QX_IGESW_CHECK(WriteCurve(modelSpace, closed, 1, 0, modelDE));
    if (withParameterCurve)
        QX_IGESW_CHECK(WriteCurve(loop->GetParameterSpaceLoop(), closed, 1, 5, parameterDE));

    // The boundary entity codes model space as 1 and parameter space as 2,
    // the neutral loop the other way round.
    unsigned int preference = loop->GetPreference();
    if (preference == 1)
        preference = 2;
    else if (preference == 2)
        preference = 1;
    if (modelSpaceLoopsOnly)
        preference = 1;

    // A boundary exists only within its trimmed surface: always dependent.
    (void)sub;
    QxIgesWritingAid aid(igesFile, templateEntry, 141, 0, 1, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(loop, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(141));
    QX_IGESW_CHECK(aid.AddInteger(withParameterCurve ? 1 : 0));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(preference)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(surfaceDE)));
    QX_IGESW_CHECK(aid.AddInteger(1));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(modelDE)));
    QX_IGESW_CHECK(aid.AddInteger(1));
    QX_IGESW_CHECK(aid.AddInteger(withParameterCurve ? 1 : 0));
    if (withParameterCurve)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(parameterDE)));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::Write144(QxSpxTrimmedSurface const* trimmedSurface, unsigned int sub, unsigned int use,
                                unsigned int& de)
{
    if (!trimmedSurface || !trimmedSurface->GetSurface())
        return QX_IGESW_FAIL(1007);
    if (!trimmedSurface->AreTrimLoopsCorrectlyOrdered())
        return QX_IGESW_FAIL(1001);
    unsigned int surfaceDE = 0;
    QX_IGESW_CHECK(WriteSurface(trimmedSurface->GetSurface(), 1, use, surfaceDE));
    // The parameter-space loops stay usable whenever the surface is written
    // with its own parameters, as an offset surface is (its base surface's).
    bool parameterSpaceUsable = trimmedSurface->IsParamaterSpaceCorrect() ||
                                trimmedSurface->GetSurface()->GetMinorType() == 13 ||
                                WritesOwnParameters(trimmedSurface->GetSurface());

    QxStdVector<QxSpxTrimLoop*> const& loops = trimmedSurface->GetTrimLoops();
    QxStdVector<unsigned int> curves;
    for (QxSpxTrimLoop* const* loop = loops.begin(); loop != loops.end(); ++loop) {
        unsigned int curveDE = 0;
        QX_IGESW_CHECK(Write142(*loop, surfaceDE, !parameterSpaceUsable, 1, use, curveDE));
        QX_IGESW_CHECK(QxIgesAppendDE(curves, curveDE));
    }

    QxIgesWritingAid aid(igesFile, templateEntry, 144, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(trimmedSurface, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(144));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(surfaceDE)));
    // Without any loop there is no outer curve to point to: the surface's own
    // boundary bounds it (N1 = 0), and no inner count is taken from an empty list.
    if (trimmedSurface->IsOuterTrimLoopNatural() || curves.size() == 0) {
        QX_IGESW_CHECK(aid.AddInteger(0));
        QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(curves.size())));
        QX_IGESW_CHECK(aid.AddPointer(0));
    } else {
        QX_IGESW_CHECK(aid.AddInteger(1));
        QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(curves.size() - 1)));
    }
    for (unsigned int const* c = curves.begin(); c != curves.end(); ++c)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(*c)));
    QX_IGESW_CHECK(WritePropertyAttributes(trimmedSurface, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::Write142(QxSpxTrimLoop const* loop, unsigned int surfaceDE, bool modelSpaceOnly,
                                unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!loop)
        return QX_IGESW_FAIL(1007);
    QxSpxCurve const* modelSpace = loop->GetModelSpaceLoop();
    QxSpxCurve const* parameterSpace = loop->GetParameterSpaceLoop();
    bool hasModel = modelSpace != nullptr;
    bool useParameter = !modelSpaceOnly && parameterSpace != nullptr;
    bool skipModel = parameterSpaceLoopsOnly && useParameter;
    bool skipParameter = modelSpaceLoopsOnly && hasModel;
    bool closed = false;
    if (hasModel)
        QX_IGESW_CHECK(IsCurveClosed(modelSpace, 10.0 * GetTolerance3D(), closed));
    unsigned int parameterDE = 0;
    bool writeParameter = useParameter && !skipParameter;
    bool writeModel = hasModel && !skipModel;
    TemporaryValue restore(pairedCurves);
    pairedCurves = writeParameter && writeModel;
    if (writeParameter)
        QX_IGESW_CHECK(WriteCurve(parameterSpace, closed, 1, 5, parameterDE));
    unsigned int modelDE = 0;
    if (writeModel)
        QX_IGESW_CHECK(WriteCurve(modelSpace, closed, 1, 0, modelDE));
    if (parameterDE == 0 && modelDE == 0)
        return QX_IGESW_FAIL(1001);

    // A curve on a surface exists only within its trimmed surface: always dependent.
    (void)sub;
    QxIgesWritingAid aid(igesFile, templateEntry, 142, 0, 1, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(loop, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(142));
    QX_IGESW_CHECK(aid.AddInteger(0));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(surfaceDE)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(parameterDE)));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(modelDE)));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(loop->GetPreference())));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// Topology store: vertex and edge lists
// ===========================================================================

long QxSpxIgesCreator::WriteSolidComponents(QxSpxSolidComponents const& store, unsigned int& vertexListDE,
                                            unsigned int& edgeListDE)
{
    if (store.HasBody() && store == lastComponents) {
        vertexListDE = lastVertexListDE;
        edgeListDE = lastEdgeListDE;
        return 1000;
    }
    unsigned int vertices = 0;
    QX_IGESW_CHECK(WriteVertices(store, vertices));
    unsigned int edges = 0;
    QX_IGESW_CHECK(WriteEdges(store, vertices, edges));
    lastComponents.Reset(store);
    lastVertexListDE = vertexListDE = vertices;
    lastEdgeListDE = edgeListDE = edges;
    return 1000;
}

long QxSpxIgesCreator::WriteVertices(QxSpxSolidComponents const& store, unsigned int& de)
{
    std::uint32_t count = store.GetNumberVertices();
    QxIgesWritingAid aid(igesFile, templateEntry, 502, 1, 1, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(502));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, count));
    for (std::uint32_t v = 0; v < count; ++v) {
        point p = store.GetVertex(v);
        AddPointToBox(p, extent);
        QX_IGESW_CHECK(aid.AddReal(p.x));
        QX_IGESW_CHECK(aid.AddReal(p.y));
        QX_IGESW_CHECK(aid.AddReal(p.z));
    }
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteEdges(QxSpxSolidComponents const& store, unsigned int vertexListDE, unsigned int& de)
{
    std::uint32_t count = store.GetNumberEdges();
    QxStdVector<unsigned int> curves;
    for (std::uint32_t e = 0; e < count; ++e) {
        QxSpxSolidEdge const* edge = store.GetEdge(e);
        if (!edge || !edge->p_curve)
            return QX_IGESW_FAIL(1006);
        unsigned int curveDE = 0;
        QX_IGESW_CHECK(
            WriteCurve(edge->p_curve, edge->p_start_vertex == edge->p_end_vertex, 1, 0, curveDE));
        QX_IGESW_CHECK(QxIgesAppendDE(curves, curveDE));
    }

    QxIgesWritingAid aid(igesFile, templateEntry, 504, 1, 1, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(504));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, count));
    for (std::uint32_t e = 0; e < count; ++e) {
        QxSpxSolidEdge const* edge = store.GetEdge(e);
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(curves[e])));
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(vertexListDE)));
        QX_IGESW_CHECK(QxIgesWriteCount(aid, static_cast<std::uint64_t>(edge->p_start_vertex) + 1));
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(vertexListDE)));
        QX_IGESW_CHECK(QxIgesWriteCount(aid, static_cast<std::uint64_t>(edge->p_end_vertex) + 1));
    }
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

// ===========================================================================
// Loops, faces, shells
// ===========================================================================

long QxSpxIgesCreator::WriteLoop(QxSpxSolidComponents const& store, unsigned int vertexListDE,
                                 unsigned int edgeListDE, QxSpxSolidLoop const* loop, bool sense, unsigned int& de)
{
    if (!loop)
        return QX_IGESW_FAIL(1007);
    QxStdVector<QxSpxSolidEdgeUse*> const& uses = loop->p_edge_uses;
    std::uint32_t count = uses.size();
    // An index naming nothing in the lists would leave a dangling reference in the file.
    for (std::uint32_t k = 0; k < count; ++k) {
        QxSpxSolidEdgeUse const* use = uses[k];
        if (!use || use->p_index >= (use->p_is_edge ? store.GetNumberEdges() : store.GetNumberVertices()))
            return QX_IGESW_FAIL(1006);
    }
    // The uses' parameter-space curves go with the loop when the face's
    // surface reads back with their parameters; a reader need not recompute
    // them. They follow their use: a loop run the other way takes each one
    // reversed, last first.
    QxStdVector<unsigned int> curveDEs;
    if (loopParameterCurves) {
        for (std::uint32_t k = 0; k < count; ++k) {
            QxStdVector<QxSpxCurve*> const& curves = uses[sense ? k : count - 1 - k]->p_parameter_curves;
            for (std::uint32_t c = 0; c < curves.size(); ++c) {
                QxSpxCurve const* curve = curves[sense ? c : curves.size() - 1 - c];
                QxStdAutoPtr<QxSpxCurve> reversed;
                if (!sense) {
                    QxSpxCurve* copy = nullptr;
                    QX_IGESW_CHECK(curve->MakeReversedCopy(copy));
                    reversed.reset(copy);
                    curve = copy;
                }
                unsigned int curveDE = 0;
                QX_IGESW_CHECK(WriteCurve(curve, false, 1, 5, curveDE));
                QX_IGESW_CHECK(QxIgesAppendDE(curveDEs, curveDE));
            }
        }
    }
    QxIgesWritingAid aid(igesFile, templateEntry, 508, 1, 1, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(508));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, count));
    std::uint32_t written = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        QxSpxSolidEdgeUse const* use = uses[sense ? k : count - 1 - k];
        QX_IGESW_CHECK(aid.AddInteger(use->p_is_edge ? 0 : 1));
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(use->p_is_edge ? edgeListDE : vertexListDE)));
        QX_IGESW_CHECK(QxIgesWriteCount(aid, static_cast<std::uint64_t>(use->p_index) + 1));
        QX_IGESW_CHECK(aid.AddLogical(sense ? use->p_sense : !use->p_sense));
        std::uint32_t const curves = loopParameterCurves ? use->p_parameter_curves.size() : 0;
        QX_IGESW_CHECK(QxIgesWriteCount(aid, curves));
        for (std::uint32_t c = 0; c < curves; ++c, ++written) {
            QX_IGESW_CHECK(aid.AddLogical(false));
            QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(curveDEs[written])));
        }
    }
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteFace(QxSpxSolidComponents const& store, unsigned int vertexListDE,
                                 unsigned int edgeListDE, QxSpxSolidFace const* face, bool sense, unsigned int& de)
{
    if (!face || !face->p_surface)
        return QX_IGESW_FAIL(1007);
    unsigned int surfaceDE = 0;
    QxStdAutoPtr<QxSpxSurface> inverted;
    if (!sense)
        QX_IGESW_CHECK(QxSpxInvertedSurface::MakeInvertedSurface(face->p_surface, inverted));
    // The face on an inverted surface goes out on its base surface, whose
    // parameters are those of its parameter-space curves.
    QxSpxSurface const* written = sense ? face->p_surface : inverted.get();
    QX_IGESW_CHECK(WriteSurface(written, 1, 0, surfaceDE));

    TemporaryValue restore(loopParameterCurves);
    loopParameterCurves = FaceKeepsParameters(written);
    QxStdVector<std::uint32_t> const& loopIndexes = face->p_loops;
    QxStdVector<unsigned int> loops;
    for (std::uint32_t const* l = loopIndexes.begin(); l != loopIndexes.end(); ++l) {
        QxSpxSolidLoop const* loop = store.GetLoop(*l);
        if (!loop)
            return QX_IGESW_FAIL(1006);
        unsigned int loopDE = 0;
        QX_IGESW_CHECK(WriteLoop(store, vertexListDE, edgeListDE, loop, sense, loopDE));
        QX_IGESW_CHECK(QxIgesAppendDE(loops, loopDE));
    }

    QxSpxAttribute const* attributes = face->p_attributes.get();
    QxIgesWritingAid aid(igesFile, templateEntry, 510, 1, 1, 0, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(attributes, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(510));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(surfaceDE)));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, loops.size()));
    QX_IGESW_CHECK(aid.AddLogical(face->p_first_loop_outer));
    for (unsigned int const* l = loops.begin(); l != loops.end(); ++l)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(*l)));
    QX_IGESW_CHECK(WritePropertyAttributes(attributes, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

void QxSpxIgesCreator::ClearFaceDEs()
{
    faceDEs.clear();
    faceUseDEs.clear();
}

long QxSpxIgesCreator::WriteShell(QxSpxSolidComponents const& store, unsigned int vertexListDE,
                                  unsigned int edgeListDE, QxSpxShell const* shell, bool open, unsigned int sub,
                                  unsigned int use, unsigned int& de)
{
    if (!shell)
        return QX_IGESW_FAIL(1007);
    // Analytic surfaces are written as such only inside a shell.
    TemporaryValue restore(insideShell);
    insideShell = true;

    // Each face is written once as it is, with its own surface, loops and
    // parameter-space curves; the shell states how it uses it (OF), as the
    // reader takes it back. A face written reversed would read back on a
    // reparameterised surface and without its parameter-space curves. A face
    // on an inverted surface is the face on its base surface used the other
    // way, its loops and their curves run back about the base: written so,
    // it reads back as it was.
    QxStdVector<QxSpxFaceUse> const& uses = shell->GetFaces();
    QxStdVector<unsigned int> faces;
    QxStdVector<bool> orientations;
    for (QxSpxFaceUse const* u = uses.begin(); u != uses.end(); ++u) {
        QxSpxSolidFace const* face = store.GetFace(u->first);
        if (!face)
            return QX_IGESW_FAIL(1006);
        bool const flip = face->p_surface && face->p_surface->GetMinorType() == 14;
        QxSpxFaceUse const forward(u->first, true);
        auto const* known = faceUseDEs.find(forward);
        unsigned int faceDE = 0;
        if (known != faceUseDEs.end()) {
            faceDE = known->second;
        } else {
            QX_IGESW_CHECK(WriteFace(store, vertexListDE, edgeListDE, face, !flip, faceDE));
            faceUseDEs[forward] = faceDE;
            QX_IGESW_CHECK(QxFOIsOkay(faceUseDEs));
        }
        QX_IGESW_CHECK(QxIgesAppendDE(faces, faceDE));
        orientations.push_back(flip ? !u->second : u->second);
        QX_IGESW_CHECK(QxFOIsOkay(orientations));
    }

    QxIgesWritingAid aid(igesFile, templateEntry, 514, open ? 2 : 1, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(shell, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(514));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, faces.size()));
    for (std::uint32_t k = 0; k < faces.size(); ++k) {
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(faces[k])));
        QX_IGESW_CHECK(aid.AddLogical(orientations[k]));
    }
    QX_IGESW_CHECK(WritePropertyAttributes(shell, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteShell(QxSpxShell const* shell, unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!shell)
        return QX_IGESW_FAIL(1007);
    ClearFaceDEs();
    unsigned int vertices = 0;
    unsigned int edges = 0;
    QX_IGESW_CHECK(WriteSolidComponents(shell->GetComponents(), vertices, edges));
    QX_IGESW_CHECK(WriteShell(shell->GetComponents(), vertices, edges, shell, true, sub, use, de));
    return 1000;
}

// ===========================================================================
// B-reps and non-manifold B-reps
// ===========================================================================

long QxSpxIgesCreator::WriteBrep(QxSpxBrep const* brep)
{
    unsigned int de = 0;
    return WriteObject(brep, 0, 0, de);
}

long QxSpxIgesCreator::WriteBrep(QxSpxBrep const* brep, unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!brep)
        return QX_IGESW_FAIL(1007);
    ClearFaceDEs();
    QxSpxSolidComponents const& store = brep->GetComponents();
    unsigned int vertices = 0;
    unsigned int edges = 0;
    QX_IGESW_CHECK(WriteSolidComponents(store, vertices, edges));
    // A solid whose one shell does not close was read from a 186 and goes
    // back as one, its shell in the solid's form as the file had it.
    QxStdVector<QxStdPair<QxSpxShell*, bool> > closed;
    if (brep->IsOpenShell() && brep->IsReadAsSolid() && brep->GetOpenShells().size() == 1) {
        closed.push_back(QxStdPair<QxSpxShell*, bool>(brep->GetOpenShells()[0], brep->GetSolidOrientation()));
        QX_IGESW_CHECK(QxFOIsOkay(closed));
    } else if (brep->IsOpenShell()) {
        QX_IGESW_CHECK(WriteOpenShells(brep, vertices, edges, sub, use, de));
        return 1000;
    } else {
        closed = brep->GetClosedShells();
        QX_IGESW_CHECK(QxFOIsOkay(closed));
        if (!brep->IsFirstShellOuter() || closed.size() == 0)
            return QX_IGESW_FAIL(1001);
    }

    QxStdVector<unsigned int> shells;
    for (QxStdPair<QxSpxShell*, bool> const* s = closed.begin(); s != closed.end(); ++s) {
        unsigned int shellDE = 0;
        QX_IGESW_CHECK(WriteShell(store, vertices, edges, s->first, false, 1, 0, shellDE));
        QX_IGESW_CHECK(QxIgesAppendDE(shells, shellDE));
    }

    QxIgesWritingAid aid(igesFile, templateEntry, 186, 0, sub, use, nextDE);
    QX_IGESW_CHECK(WriteDirectoryAttributes(brep, aid.GetDirectory()));
    QX_IGESW_CHECK(aid.AddInteger(186));
    QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(shells[0])));
    QX_IGESW_CHECK(aid.AddLogical(closed[0].second));
    QX_IGESW_CHECK(QxIgesWriteCount(aid, shells.size() - 1));
    for (std::uint32_t k = 1; k < shells.size(); ++k) {
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(shells[k])));
        QX_IGESW_CHECK(aid.AddLogical(closed[k].second));
    }
    QX_IGESW_CHECK(WritePropertyAttributes(brep, aid));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteOpenShells(QxSpxBrep const* brep, unsigned int vertexListDE, unsigned int edgeListDE,
                                       unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!brep)
        return QX_IGESW_FAIL(1007);
    QxStdVector<QxSpxShell*> const& open = brep->GetOpenShells();
    QxStdVector<unsigned int> shells;
    for (QxSpxShell* const* s = open.begin(); s != open.end(); ++s) {
        unsigned int shellDE = 0;
        QX_IGESW_CHECK(WriteShell(brep->GetComponents(), vertexListDE, edgeListDE, *s, true, 1, 0, shellDE));
        QX_IGESW_CHECK(QxIgesAppendDE(shells, shellDE));
    }
    return QxIgesWriteSubfigure(*this, QxStdString("QX Open Shells Brep"), shells, sub, use, brep->GetFirstAttribute(),
                                de);
}

long QxSpxIgesCreator::WriteNMTShell(QxSpxShell const* shell, bool orientation, unsigned int vertexListDE,
                                     unsigned int edgeListDE, unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!shell)
        return QX_IGESW_FAIL(1007);
    // A manifold shell here is written like the others: face by face it loses
    // nothing, and refusing it would drop a part of the solid.
    QxSpxSolidComponents const& store = shell->GetComponents();
    QxStdVector<QxSpxFaceUse> const& uses = shell->GetFaces();
    QxStdVector<unsigned int> members;
    for (QxSpxFaceUse const* u = uses.begin(); u != uses.end(); ++u) {
        QxSpxShell single(store);
        QxStdVector<QxSpxFaceUse> one;
        one.push_back(*u);
        QX_IGESW_CHECK(QxFOIsOkay(one));
        QX_IGESW_CHECK(single.SetFaces(one, true, false));
        unsigned int shellDE = 0;
        QX_IGESW_CHECK(WriteShell(store, vertexListDE, edgeListDE, &single, true, 1, 0, shellDE));
        QX_IGESW_CHECK(QxIgesAppendDE(members, shellDE));
    }
    return QxIgesWriteSubfigure(*this, QxStdString(orientation ? "QX NMT Shell" : "QX NMT Shell reversed"), members,
                                sub, use, shell->GetFirstAttribute(), de);
}

long QxSpxIgesCreator::WriteNMTBrep(QxSpxNMTBrep const* brep)
{
    unsigned int de = 0;
    return WriteObject(brep, 0, 0, de);
}

long QxSpxIgesCreator::WriteNMTBrep(QxSpxNMTBrep const* brep, unsigned int sub, unsigned int use, unsigned int& de)
{
    if (!brep)
        return QX_IGESW_FAIL(1007);
    unsigned int vertices = 0;
    unsigned int edges = 0;
    QX_IGESW_CHECK(WriteSolidComponents(brep->GetComponents(), vertices, edges));
    QxStdVector<unsigned int> members;
    QxStdVector<QxSpxBrep*> const& breps = brep->GetBreps();
    for (QxSpxBrep* const* b = breps.begin(); b != breps.end(); ++b) {
        unsigned int member = 0;
        QX_IGESW_CHECK(WriteBrep(*b, 1, 0, member));
        QX_IGESW_CHECK(QxIgesAppendDE(members, member));
    }
    QxStdVector<QxStdPair<QxSpxShell*, bool> > const& shells = brep->GetNMTShells();
    for (QxStdPair<QxSpxShell*, bool> const* s = shells.begin(); s != shells.end(); ++s) {
        unsigned int member = 0;
        QX_IGESW_CHECK(WriteNMTShell(s->first, s->second, vertices, edges, 1, 0, member));
        QX_IGESW_CHECK(QxIgesAppendDE(members, member));
    }
    return QxIgesWriteSubfigure(*this, QxStdString("QX NMT Brep"), members, sub, use, brep->GetFirstAttribute(), de);
}
