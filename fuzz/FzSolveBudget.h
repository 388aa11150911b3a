#ifndef FZSOLVEBUDGET_H
#define FZSOLVEBUDGET_H

// The local-solver steps the kernel import of one fuzz input may spend in
// all, on top of the budget the import gives each face. Work outside a face
// (a bare surface split at its creases, a curve dropped on a surface) has no
// budget of its own, and a mutated real file can ask for tens of thousands of
// steps there, a second and more under the sanitizers. Past this bound every
// solve refuses, so the import unwinds through its failure paths, which is
// fuzzed too.

#include "GkSolveBudget.h"

constexpr unsigned long kFzInputSolveSteps = 10000;

#endif
