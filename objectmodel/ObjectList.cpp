#include "objectmodel/ObjectList.h"

namespace ovix::pb_objects {

ObjectList::~ObjectList() = default;

bool ObjectList::isValid() const { return true; }

const std::vector<std::unique_ptr<IObject>>& ObjectList::getItems() const { return items; }

}  // namespace ovix::pb_objects
