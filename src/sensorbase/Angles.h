#pragma once

namespace sensorbase {

// Degrees to radians: times pi, then divided by 180, so that imports and test automation round
// alike.
inline double degreesToRadians(double degrees) { return degrees * 3.141592653589793 / 180; }

}  // namespace sensorbase
