#ifndef QXSPXSURFACE_H
#define QXSPXSURFACE_H

// The neutral surface.

#include "QxSpxObject.h"

class QxSpxSurface : public QxSpxObject {
public:
    QxSpxSurface() {}
};

#endif
