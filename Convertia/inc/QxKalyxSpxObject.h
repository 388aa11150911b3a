#ifndef QXKALYXSPXOBJECT_H
#define QXKALYXSPXOBJECT_H

// Neutral/kernel conversion helpers that need neither kernel topology nor
// neutral objects. The converter classes complete this file later.

// The dyadic sample fraction of step n: 1, 1/2, 1/4, 3/4, 1/8, 3/8, ... for
// n = 0, 1, 2, 3, 4, 5, ...; callers use n from 1 to 128.
double QxDoubleSequence(unsigned int n);

// True when both values lie within 1e-6 of 0, or both within 1e-6 of 1.
bool IsZeroAndZeroOrOneAndOne(double a, double b);

#endif
