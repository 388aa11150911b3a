#ifndef QXSTDAUTOPTR_H
#define QXSTDAUTOPTR_H

// The single owner of one heap object: whatever it still holds when its life
// ends (an early return, an exception unwinding through it, or the end of the
// object that has it as a member) is deleted. Ownership moves only through
// release and reset.

template <class T>
class QxStdAutoPtr {
public:
    explicit QxStdAutoPtr(T* object = nullptr) : held(object) {}
    ~QxStdAutoPtr() { reset(nullptr); }

    QxStdAutoPtr(QxStdAutoPtr const&) = delete;
    QxStdAutoPtr& operator=(QxStdAutoPtr const&) = delete;

    // Deletes the object held, if any, then holds object. Handing back the
    // object already held keeps it.
    void reset(T* object)
    {
        if (object == held)
            return;
        T* old = held;
        held = nullptr;
        delete old;
        held = object;
    }

    // Gives up the object to the caller.
    T* release()
    {
        T* object = held;
        held = nullptr;
        return object;
    }

    T* get() const { return held; }
    T* operator->() const { return held; }
    T& operator*() const { return *held; }

private:
    T* held;
};

#endif
