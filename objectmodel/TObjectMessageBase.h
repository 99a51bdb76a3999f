#pragma once

#include <memory>

#include "objectmodel/ObjectMessageBase.h"

namespace ovix::pb_objects {

// A message wrapper typed on its message class M; adds no data.
template <class M>
class OVIX_API TObjectMessageBase : public ObjectMessageBase {
 public:
  TObjectMessageBase(M* wrapped, std::shared_ptr<IParentReference> reference)
      : ObjectMessageBase(wrapped, std::move(reference)) {}

  const M& getTypedMessage() const { return static_cast<const M&>(*message); }
  M& getTypedMessage() { return static_cast<M&>(*message); }
};

}  // namespace ovix::pb_objects
