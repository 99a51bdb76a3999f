/*
 * Stores values with their dimensions in the order added and reads them back by index. Both
 * getters go through entry, the one place that checks the range.
 */
#include "ovix/OvixIOParameters.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace ovixio {

void OvixIOParameters::addValue(double value, std::vector<std::size_t> dimensions) {
  entries_.push_back(Entry{value, std::move(dimensions)});
}

std::size_t OvixIOParameters::getSize() const { return entries_.size(); }

double OvixIOParameters::getValue(std::size_t index) const { return entry(index).value; }

// The reference points into the list, so a later addValue may invalidate it.
const std::vector<std::size_t>& OvixIOParameters::getDimensions(std::size_t index) const {
  return entry(index).dimensions;
}

const OvixIOParameters::Entry& OvixIOParameters::entry(std::size_t index) const {
  if (index >= entries_.size()) {
    throw std::out_of_range("OvixIOParameters: no value at index " + std::to_string(index) + " (" +
                            std::to_string(entries_.size()) + " values)");
  }
  return entries_[index];
}

}  // namespace ovixio
