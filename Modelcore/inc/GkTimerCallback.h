#ifndef GKTIMERCALLBACK_H
#define GKTIMERCALLBACK_H

// The progress hook of long operations: called with the work done and the
// work in all; a non-zero stop flag asks the operation to end early. The base
// never asks to stop.
class GkTimerCallback {
public:
    GkTimerCallback() {}
    virtual void TickTime(unsigned long done, unsigned long total, int& stop);

protected:
    ~GkTimerCallback() {}
};

#endif
