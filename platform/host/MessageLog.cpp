/*
 * Keeps entries in a vector in arrival order and returns them whole or as error texts.
 */
#include "host/MessageLog.h"

#include <utility>

namespace host {

void MessageLog::add(Entry entry) { entries_.push_back(std::move(entry)); }

// Refers to the live vector: a later add or clear can invalidate iterators and entry references
// taken from it.
const std::vector<MessageLog::Entry>& MessageLog::getEntries() const { return entries_; }

std::vector<std::string> MessageLog::getErrors() const {
  std::vector<std::string> texts;
  for (const Entry& entry : entries_) {
    if (entry.isError) texts.push_back(entry.text);
  }
  return texts;
}

void MessageLog::clear() { entries_.clear(); }

}  // namespace host
