/*
 * Defines the validator interface's virtual destructor, anchoring its virtual table here.
 */
#include "ovix/IExperimentValidator.h"

namespace ovix {

IExperimentValidator::~IExperimentValidator() = default;

}  // namespace ovix
