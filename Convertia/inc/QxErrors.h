#ifndef QXERRORS_H
#define QXERRORS_H

// Status codes of both libraries as English texts for users.

// The text of a status code: a static, terminated text, never null; the empty
// text for success (1000), general failure (1001) and every code without a
// message of its own.
char const* QxLookupErrorMessage(long code);

#endif
