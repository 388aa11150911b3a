// The progress hook's default answer: go on.

#include "GkTimerCallback.h"

void GkTimerCallback::TickTime(unsigned long, unsigned long, int& stop)
{
    stop = 0;
}
