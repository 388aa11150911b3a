#ifndef QXKALYXGENERIC_H
#define QXKALYXGENERIC_H

// Receptacle-side services of the exchange entry points.

// The face-sorting strategy of the simple receptacle. The import options carry
// only a pointer to one, which the caller keeps owning; it is deleted through
// this virtual destructor.
class QxKalyxSimpleReceptacleFaceSorter {
public:
    QxKalyxSimpleReceptacleFaceSorter() {}
    virtual ~QxKalyxSimpleReceptacleFaceSorter() = 0;

    QxKalyxSimpleReceptacleFaceSorter(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
    QxKalyxSimpleReceptacleFaceSorter& operator=(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
};

inline QxKalyxSimpleReceptacleFaceSorter::~QxKalyxSimpleReceptacleFaceSorter() {}

#endif
