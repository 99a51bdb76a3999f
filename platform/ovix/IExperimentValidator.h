#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "objectmodel/Api.h"
#include "objectmodel/IObject.h"

namespace ovix::pb_objects {
class Experiment;
}

namespace ovix {

// What a plug-in offers for checking and visiting its sensors in an
// experiment; the sensor checks themselves give ValidationResults
// (ovix/SensorValidation.h).
class OVIX_API IExperimentValidator {
 public:
  virtual ~IExperimentValidator();

  // The problems found with the plug-in's sensors, as message texts; appends
  // {unique id, name} of every sensor checked to sensors.
  virtual std::vector<std::string> validateExperiment(
      const pb_objects::Experiment& experiment,
      std::vector<std::pair<int, std::string>>& sensors) const = 0;
  // Calls visit once per sensor of the plug-in with an object that exists
  // only during the call.
  virtual void forEachSensor(pb_objects::Experiment& experiment,
                             const std::function<void(pb_objects::IObject*)>& visit) const = 0;
};

}  // namespace ovix
