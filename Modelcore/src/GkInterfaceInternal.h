#ifndef GKINTERFACEINTERNAL_H
#define GKINTERFACEINTERNAL_H

// What the facade's sources share: the report naming the family, and
// messages for the user, which the host's hook takes as writable text.

#include "GkInterface.h"
#include "gkos_error.h"

#include <string>
#include <vector>

#define GK_INTERFACE_REPORT(code) gkos_ErrorMessage((code), "GkInterface", __LINE__, (char const*)nullptr)

inline void gkinterface_TellUser(GkInterfaceCallbacks& hooks, const char* text)
{
    std::vector<char> copy(text, text + std::char_traits<char>::length(text) + 1);
    hooks.UserMessage(copy.data());
}

#endif
