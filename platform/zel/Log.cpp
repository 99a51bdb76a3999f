/*
 * Stores the two names, taken by value and moved into place.
 */
#include "zel/Log.h"

#include <utility>

namespace zel {

Log::Log(std::string name, std::string channel)
    : name_(std::move(name)), channel_(std::move(channel)) {}

}  // namespace zel
