#pragma once

// A module's tags join the reader's factory chain when the library is loaded:
// Own makes the objects of the tags the module names and answers 1001 for any
// other tag, which then goes to the factory registered before it (1001 when
// there is none).

#include "QxSpxObject.h"

template <QxSpxObjectFactory Own>
class QxSpxTagRegistration {
public:
    QxSpxTagRegistration() { s_previous = QxSetSpxObjectFactory(&Make); }

private:
    static QxSpxObjectFactory s_previous;

    static long Make(QxStdString const& tag, stacks* workspace, QxSpxObject*& object)
    {
        long status = Own(tag, workspace, object);
        if (status == 1001 && s_previous)
            return s_previous(tag, workspace, object);
        return status;
    }
};

template <QxSpxObjectFactory Own>
QxSpxObjectFactory QxSpxTagRegistration<Own>::s_previous = nullptr;
