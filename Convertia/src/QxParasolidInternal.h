#ifndef QXPARASOLIDINTERNAL_H
#define QXPARASOLIDINTERNAL_H

// Failure reports of the Parasolid sources: each file defines s_source, the
// name its reports carry.

#include "gkos_error.h"

#define PS_FAIL(code)                                                                  \
    do {                                                                               \
        long ps_code_ = (code);                                                        \
        gkos_ErrorMessage(ps_code_, s_source, __LINE__, (unsigned short const*)0);     \
        return ps_code_;                                                               \
    } while (0)

#define PS_PASS_ON(expression)                                                         \
    do {                                                                               \
        long ps_status_ = (expression);                                                \
        if (ps_status_ != 1000)                                                        \
            PS_FAIL(ps_status_);                                                       \
    } while (0)

#include "QxStdMap.h"
#include "QxStdString.h"

#include <string>

class QxParasolidData;
class QxParasolidSchema;
struct point;

// For the node section of a text transmit file (line ends removed) whose
// schema is newer than the built-in one and which carries no schema changes:
// the values that each node type has after its built-in fields, as kind
// letters ('f' a number, 'c' a character), found from the nodes themselves.
// Types without such values are left out. Where the nodes fit no count, the
// types met so far keep what was found.
long QxPsFindTrailingFields(QxParasolidSchema const& schema, std::string const& text,
                            QxStdMap<int, QxStdString>& kinds);

// Field reads of the import, each reported under the processor's name.
long QxPsReadPointer(QxParasolidData const& node, char const* field, unsigned int& index);
long QxPsReadVector(QxParasolidData const& node, char const* field, point& value);

#endif
