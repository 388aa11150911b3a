#ifndef QXSPXOBJECT_H
#define QXSPXOBJECT_H

// The root of the format-neutral object model.

#include "QxCommon.h"

class QxSpxObject : public QxNewDelete {
public:
    QxSpxObject() {}
    virtual ~QxSpxObject();
    // 1000 when the object is sound, else the status of its first unsound part.
    virtual long IsOkay() const;
};

// The neutral point.
class QxSpxPoint : public QxSpxObject {
public:
    QxSpxPoint() {}
};

#endif
