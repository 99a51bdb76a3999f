#include "objectmodel/ObjectInterfaces.h"

// Out-of-line destructors anchor each interface's type information and virtual
// table in this library.
namespace ovix::pb_objects {

IObject::~IObject() = default;
IComparable::~IComparable() = default;
IUniqueId::~IUniqueId() = default;
IUniqueName::~IUniqueName() = default;
IPose::~IPose() = default;
IRemovable::~IRemovable() = default;
IAttachedToWorldObject::~IAttachedToWorldObject() = default;
ISensor::~ISensor() = default;
IFrequency::~IFrequency() = default;
IBeam::~IBeam() = default;
ISymmetricBeam::~ISymmetricBeam() = default;

}  // namespace ovix::pb_objects
