/*
 * Defines the defaulted constructor and destructor out of line, in this library.
 */
#include "zel/ExecutionInfo.h"

namespace zel {

ExecutionInfo::ExecutionInfo() = default;
ExecutionInfo::~ExecutionInfo() = default;

}  // namespace zel
