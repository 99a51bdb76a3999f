#pragma once

#include <memory>
#include <vector>

#include "objectmodel/IObject.h"

namespace ovix::pb_objects {

// An owning list of objects, in the order they were handed over; always valid.
class OVIX_API ObjectList : public IObject {
 public:
  // Takes over every element of objects; the source entries are left empty.
  template <class T>
  explicit ObjectList(std::vector<std::unique_ptr<T>>&& objects);
  ~ObjectList() override;

  bool isValid() const override;
  const std::vector<std::unique_ptr<IObject>>& getItems() const;

 private:
  std::vector<std::unique_ptr<IObject>> items;
};

template <class T>
ObjectList::ObjectList(std::vector<std::unique_ptr<T>>&& objects) {
  items.reserve(objects.size());
  for (auto& object : objects) items.emplace_back(std::move(object));
}

}  // namespace ovix::pb_objects
