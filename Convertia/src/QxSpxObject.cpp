#include "QxSpxObject.h"

QxSpxObject::~QxSpxObject() {}

long QxSpxObject::IsOkay() const
{
    return 1000;
}

long QxFOIsOkay(QxSpxObject const* object)
{
    if (!object)
        return 1000;
    return object->IsOkay();
}
