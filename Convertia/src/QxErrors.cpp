/*
 * Turns a numeric status code into fixed English text through a single switch. It keeps no
 * changing state and allocates nothing, so it can be called at any time and from any thread. Codes
 * without a case share one static text, which means the result is never null.
 */
#include "QxErrors.h"

namespace {

// The one empty text answered for every code without a message.
char const s_szNoMessage[1] = {0};

} // namespace

// The returned pointer refers to static storage: callers may keep it but must not free or modify
// it. The text depends on the code alone, so details such as a file name or entity number have to
// be added by the caller.
char const* QxLookupErrorMessage(long code)
{
    // The numbering has gaps, for example 2303, 2308, 2340, 2347 and 2349, and these go to the
    // default case. So does 1000, the value qx_assert2 returns on success. A new case needs an
    // unused number, because duplicates do not compile.
    switch (code) {
    case 1002:
        return "Out of memory";
    case 1003:
        return "Unknown error";
    case 1004:
        return "Fatal error";
    // qx_assert2 falls back to this code when a failed check was given 1000 as its code.
    case 1005:
        return "Assert failure";
    case 1006:
        return "(Kalyx internal error) NULL pointer";
    case 1007:
        return "(Kalyx internal error) Invalid input";
    case 1020:
        return "(Kalyx internal error) Outside of domain";
    case 1021:
        return "(Kalyx internal error) Not within tolerance";
    case 1022:
        return "(Kalyx internal error) Solution not converging";
    case 1023:
        return "Generic Warning";
    case 1024:
        return "Generic Message";
    case 1025:
        return "(Kalyx internal error) Axis inside face";
    case 2001:
        return "Error reading file from disk";
    case 2002:
        return "IGES file in obsolete compressed format";
    case 2003:
        return "File does not appear to be an IGES file";
    // The hint about write protection is part of the fixed text, so it appears for this code
    // whatever stopped the write.
    case 2004:
        return "Error writing file to disk - Try Removing (ReadOnly) protection in Current Folder";
    // These four cases follow the order of the sections in an IGES file, so the code tells how far
    // reading got before the data ran out.
    case 2010:
        return "File ended in start section";
    case 2011:
        return "File ended in global section";
    case 2012:
        return "File ended in directory section";
    case 2013:
        return "File ended in parameter section";
    case 2020:
        return "Global section garbled";
    case 2021:
        return "Type mismatch in free-formated data";
    case 2101:
        return "Linear path type not defined by IGES specification";
    // The quoted relation ties the highest control point index n and degree p to the highest knot
    // index m. A cubic with four control points has n = 3 and p = 3, so m must be 7, which means
    // eight knots.
    case 2151:
        return "Curve definition error (e.g. n+p+1!=m)";
    case 2152:
        return "Surface definition error";
    case 2153:
        return "Degree limit error (p>MAXDEG)";
    // The quoted example is a strict comparison: equal neighbouring knots do not match it, only a
    // decrease does.
    case 2154:
        return "Knot vector error (e.g. u[i]>u[i+1])";
    case 2155:
        return "Weight error (negative or too small)";
    case 2156:
        return "Parameter value error (e.g. u<U[0])";
    case 2157:
        return "Index range error (e.g. i<0)";
    case 2158:
        return "Derivative value error (e.g. C'(u)=0.0)";
    case 2159:
        return "Insufficient storage";
    case 2160:
        return "Math function error (e.g. domain error)";
    case 2161:
        return "Numerical failure (e.g. zero division)";
    case 2162:
        return "Convergence failure";
    case 2163:
        return "Error in called routine";
    case 2164:
        return "Input data is corrupt";
    // Close in meaning to 1002 and 2159 but worded differently, so compare codes, not texts.
    case 2165:
        return "Memory allocation error";
    case 2166:
        return "System of equations error (e.g. singular)";
    case 2167:
        return "Geometric operation failure";
    case 2168:
        return "Cannot open file";
    case 2169:
        return "Tolerance error";
    case 2170:
        return "Derivative limit error (der > MAXDER)";
    // With degree 3, a multiplicity of 4 meets the quoted condition and 3 does not.
    case 2171:
        return "Knot multiplicity error (kml > degree)";
    case 2201:
        return "Failed post-creation face/loop checks";
    case 2202:
        return "Could not make GkFace(s)";
    case 2203:
        return "Loops must be correctly ordered or correctly orientated.";
    // Together with 2305 this covers both ways to miss a single outer loop: two found, or none.
    case 2304:
        return "Two loops have outer loop orientation";
    case 2305:
        return "No outer loops found for face";
    case 2306:
        return "Problem trying to clean up a singularity";
    case 2307:
        return "Parameter space gap greater than model space gap";
    case 2309:
        return "All curves in trimming loop were degenerate";
    // This case and the next mirror each other, one for the loop in the surface's parameter plane
    // and one for the loop in 3D.
    case 2310:
        return "Parameter space loop expected but not found";
    case 2311:
        return "Model space loop expected but not found";
    case 2312:
        return "Unable to convert parameter loop to the surface's NURBS parameterization";
    case 2313:
        return "No usable loops found";
    case 2314:
        return "Unstable conic math";
    case 2315:
        return "Directory entry not found for entity";
    case 2316:
        return "Parameter entry not found for entity";
    case 2317:
        return "Unable to create requested NURBS";
    case 2318:
        return "Parameter space loop is not in surface parameter space";
    // Reports a user's choice, not a fault in the data.
    case 2319:
        return "User signaled an abort";
    case 2320:
        return "Loop is a single point";
    case 2321:
        return "Loop self-intersection forms hourglass";
    case 2322:
        return "Entity requires Advanced Spx to process";
    case 2323:
        return "Could not project model space curves onto surface";
    case 2324:
        return "Offset surface creation would require excessive memory";
    case 2325:
        return "Entity definition is recursive";
    case 2326:
        return "Cannot create infinite surface";
    case 2327:
        return "Entity requires Basic Spx to process";
    case 2328:
        return "Entity requires Formwell or Kernite to process";
    case 2329:
        return "Internal error - entity fails correctness check";
    case 2330:
        return "Unknown entity type";
    case 2331:
        return "Shell is not manifold";
    // This and the next case are opposites; which one applies depends on the kind of shell the
    // caller wanted.
    case 2332:
        return "Shell is not closed";
    case 2333:
        return "Shell is not open";
    case 2334:
        return "Shell is not connected";
    case 2335:
        return "Entity was null";
    case 2336:
        return "Parasolid and UG translators must have (correct) path to schema set in QxImportOptions";
    case 2337:
        return "Cannot read topology on pre-r7 CATIA v5 files";
    // Describes a repair already made, as 2342 and 2343 also describe changes. Having a text
    // therefore does not prove that an operation failed.
    case 2338:
        return "Had to flip surface orientation to make a correct face";
    case 2339:
        return "Detected an object with two attributes of the same type";
    case 2341:
        return "Unable to drop one of an intersection curve's chart points";
    case 2342:
        return "Creating a blend surface required negating one of it's offsets";
    case 2343:
        return "Trimming a curve requiring reversing it";
    case 2344:
        return "Unable to determine correct blend orientation";
    case 2345:
        return "SwDocumentMgr.dll does not support SolidWorks 99 or older";
    case 2346:
        return "File version is newer than SwDocumentMgr.dll, not supported";
    case 2348:
        return "SolidWorks DLL has not been registered with Windows";
    case 2350:
        return "3D trimming point significantly off the point it is trimming";
    case 2351:
        return "Attempted to read a file as UG, but it is not";
    // Output was produced despite this code, so a caller should not take it to mean that nothing
    // was written.
    case 2352:
        return "Data was exported, but there were significant problems doing so, which may lead to missing or incorrect topology";
    // Also catches zero and negative codes. Callers can detect an unlisted code by the zero first
    // character, without a null test.
    default:
        return s_szNoMessage;
    }
}
