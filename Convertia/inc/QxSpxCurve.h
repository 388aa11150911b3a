#ifndef QXSPXCURVE_H
#define QXSPXCURVE_H

// The neutral curve.

#include "QxSpxObject.h"

class QxSpxCurve : public QxSpxObject {
public:
    QxSpxCurve() {}
};

#endif
