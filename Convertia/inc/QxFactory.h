#ifndef QXFACTORY_H
#define QXFACTORY_H

// A registry of prototypes by key that builds a fresh object of the class
// registered under a key. The factory owns its prototypes.

#include "QxCommon.h"
#include "QxStdMap.h"
#include "gkos_error.h"

template <class K, class T>
class QxFactory {
public:
    QxFactory() {}

    ~QxFactory()
    {
        for (QxStdPair<K, T*>* entry = prototypes.begin(); entry != prototypes.end(); ++entry)
            if (entry->second)
                delete entry->second;
    }

    QxFactory(QxFactory const&) = delete;
    QxFactory& operator=(QxFactory const&) = delete;

    // Stores prototype under key. On success the factory owns it (a prototype
    // stored before under the same key is deleted); otherwise it stays the
    // caller's.
    long AddFactory(K const& key, T* prototype)
    {
        long status = QxFOIsOkay(key);
        if (status != 1000) {
            gkos_ErrorMessage(status, "QxFactory", __LINE__, (unsigned short const*)0);
            return status;
        }
        if (!prototype) {
            gkos_ErrorMessage(1002L, "QxFactory", __LINE__, (unsigned short const*)0);
            return 1002;
        }
        T* replaced = nullptr;
        QxStdPair<K, T*>* present = prototypes.find(key);
        if (present != prototypes.end())
            replaced = present->second;
        prototypes[key] = prototype;
        status = QxFOIsOkay(prototypes);
        if (status != 1000) {
            gkos_ErrorMessage(status, "QxFactory", __LINE__, (unsigned short const*)0);
            return status;
        }
        if (replaced && replaced != prototype)
            delete replaced;
        return 1000;
    }

    // A new object of the class registered under key, or null (with 1000) for
    // a key never registered.
    long Build(K const& key, T*& result) const
    {
        result = nullptr;
        QxStdPair<K, T*> const* found = prototypes.find(key);
        if (found == prototypes.end())
            return 1000;
        long status = found->second->Create(result);
        if (status != 1000) {
            gkos_ErrorMessage(status, "QxFactory", __LINE__, (unsigned short const*)0);
            return status;
        }
        return 1000;
    }

    bool IsEmpty() const { return prototypes.size() == 0; }

private:
    QxStdMap<K, T*> prototypes;
};

#endif
