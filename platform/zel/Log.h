#pragma once

#include <string>

#include "zel/Api.h"

namespace zel {

// A named log on a channel. It only carries its two names: nothing here writes
// to it, and the stand-in has no sink behind it.
class ZEL_API Log {
 public:
  Log(std::string name, std::string channel);

  const std::string& getName() const { return name_; }
  const std::string& getChannel() const { return channel_; }

 private:
  std::string name_;
  std::string channel_;
};

}  // namespace zel
