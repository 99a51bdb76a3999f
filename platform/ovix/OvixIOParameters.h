#pragma once

#include <cstddef>
#include <vector>

namespace ovixio {

// The parameters a unit hands to its IO: an ordered list of double values, each with the
// dimensions of the array it stands for (empty for a scalar).
class OvixIOParameters {
 public:
  OvixIOParameters() = default;
  OvixIOParameters(const OvixIOParameters&) = default;
  OvixIOParameters(OvixIOParameters&&) noexcept = default;
  OvixIOParameters& operator=(const OvixIOParameters&) = default;
  OvixIOParameters& operator=(OvixIOParameters&&) noexcept = default;
  ~OvixIOParameters() = default;

  // Appends a value; its index is the number of values added before it.
  void addValue(double value, std::vector<std::size_t> dimensions = {});

  std::size_t getSize() const;

  // Throws std::out_of_range for an index not below getSize().
  double getValue(std::size_t index) const;
  const std::vector<std::size_t>& getDimensions(std::size_t index) const;

 private:
  struct Entry {
    double value;
    std::vector<std::size_t> dimensions;
  };
  const Entry& entry(std::size_t index) const;

  std::vector<Entry> entries_;
};

}  // namespace ovixio
