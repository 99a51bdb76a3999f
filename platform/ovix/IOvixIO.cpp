#include "ovix/IOvixIO.h"

namespace ovixio {

IOvixIO::~IOvixIO() = default;

}  // namespace ovixio
