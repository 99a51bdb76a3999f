/*
 * Answers which ids and sensor names are in use from two sources: counts kept for the indexed
 * models, and a fresh walk over the models handed out for changes in place. Each query starts with
 * walkHandedOut, whose sync first brings the set of indexed models up to date. For each element
 * the index records what it counted, so changed and removing can take back exactly that without
 * knowing the element's old content. When an update throws, all counts are dropped together and
 * the next query builds them again from the models.
 */
#include "ovix/ExperimentIndex.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace ovix::pb_objects {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Numbered names end in at most this many digits; a longer number can never be the smallest
// free one, and shorter ones stay clear of the end of unsigned long.
constexpr std::size_t kMaxNumberDigits = 19;

// name without a trailing "_<digits>".
std::string stemOf(const std::string& name) {
  const auto underscore = name.find_last_of('_');
  if (underscore == std::string::npos || underscore + 1 == name.size()) return name;
  // Any digits count here, so "s_07" has the stem "s", although numberOf finds no number in it.
  const bool numbered = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(underscore) + 1,
                                    name.end(), [](char c) { return c >= '0' && c <= '9'; });
  return numbered ? name.substr(0, underscore) : name;
}

// n when name is "<stem>_<n>" as numbered names are made (n >= 1 in decimal, no leading zero),
// with the stem in *stem; otherwise 0.
unsigned long numberOf(const std::string& name, std::string* stem) {
  const auto underscore = name.find_last_of('_');
  if (underscore == std::string::npos) return 0;
  const std::size_t digits = name.size() - underscore - 1;
  // "s_0" and "s_07" give 0: numbered names are never written that way, so "s_07" does not occupy
  // "s_7".
  if (digits == 0 || digits > kMaxNumberDigits || name[underscore + 1] == '0') return 0;
  unsigned long number = 0;
  for (std::size_t i = underscore + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  stem->assign(name, 0, underscore);
  return number;
}

}  // namespace

// Keeps runs maximal by joining the neighbours that number touches: with runs 1-3 and 5-6,
// inserting 4 leaves the single run 1-6. nextFree relies on this.
void ExperimentIndex::NumberRuns::insert(unsigned long number) {
  const auto next = runs.upper_bound(number);
  const bool joinsNext = next != runs.end() && next->first == number + 1;
  const auto previous = next == runs.begin() ? runs.end() : std::prev(next);
  const bool joinsPrevious = previous != runs.end() && previous->second + 1 == number;
  if (joinsPrevious && joinsNext) {
    previous->second = next->second;
    runs.erase(next);
  } else if (joinsPrevious) {
    previous->second = number;
  } else if (joinsNext) {
    // A map's key cannot change in place, so the run is entered again under its new first number;
    // its last is copied before the erase ends the iterator.
    const unsigned long last = next->second;
    runs.erase(next);
    runs.emplace(number, last);
  } else {
    runs.emplace(number, number);
  }
}

void ExperimentIndex::NumberRuns::erase(unsigned long number) {
  // The run holding number is the last one that starts at or below it. The number must be in use,
  // or there may be no such run to step back to.
  const auto run = std::prev(runs.upper_bound(number));
  const unsigned long first = run->first;
  const unsigned long last = run->second;
  if (first == last) {
    runs.erase(run);
  } else if (number == first) {
    runs.erase(run);
    runs.emplace(number + 1, last);
  } else {
    // Erasing 4 from 1-6 shortens the run to 1-3 and adds 5-6; at the end of a run only the
    // shortening is needed.
    run->second = number - 1;
    if (number != last) runs.emplace(number + 1, last);
  }
}

unsigned long ExperimentIndex::NumberRuns::nextFree(unsigned long from) const {
  // With runs 1-3 and 5-6, asking from 2 gives 4, and asking from 4 gives 4 itself, since the run
  // before it ends at 3.
  const auto next = runs.upper_bound(from);
  if (next == runs.begin()) return from;
  const auto run = std::prev(next);
  // Runs are maximal, so the number after a run is free.
  return run->second >= from ? run->second + 1 : from;
}

ExperimentIndex::ExperimentIndex(const DataModelSet& models_) : models(models_) {}

ExperimentIndex::~ExperimentIndex() = default;

const ExperimentIndex::Plan& ExperimentIndex::planOf(const Descriptor* type) {
  // The reference returned stays valid: plans are never removed, and an unordered_map does not
  // move its elements when it grows.
  if (const auto found = plans.find(type); found != plans.end()) return found->second;
  Plan plan;
  const FieldDescriptor* uniqueId = type->FindFieldByName("uniqueID");
  // Reflection's GetInt32 may only be used on a singular int32 field, so a "uniqueID" of another
  // kind is left out of the plan.
  if (uniqueId != nullptr && !uniqueId->is_repeated() &&
      uniqueId->cpp_type() == FieldDescriptor::CPPTYPE_INT32) {
    plan.uniqueId = uniqueId;
  }
  if (type->full_name() == "pb.SensorBase") plan.sensorName = type->FindFieldByName("name");
  // Taken as a carrier while its fields are looked at, so that a type that contains itself is
  // walked into.
  carriers[type] = true;
  try {
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* field = type->field(i);
      if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
          mayCarry(field->message_type())) {
        plan.children.push_back(field);
      }
    }
  } catch (...) {
    // Takes the provisional answer back, so that a later mayCarry works the type out anew.
    carriers.erase(type);
    throw;
  }
  // A type that contains itself can end up a carrier with no id or name anywhere in it; walking it
  // then finds nothing and costs only time.
  carriers[type] = plan.uniqueId != nullptr || plan.sensorName != nullptr || !plan.children.empty();
  return plans.emplace(type, std::move(plan)).first->second;
}

bool ExperimentIndex::mayCarry(const Descriptor* type) {
  if (const auto found = carriers.find(type); found != carriers.end()) return found->second;
  planOf(type);
  return carriers.at(type);
}

void ExperimentIndex::collectOwn(const Message& message, Identities& found) {
  const Plan& plan = planOf(message.GetDescriptor());
  const auto* reflection = message.GetReflection();
  // An unset field would read as its default value and be counted as an id in use.
  if (plan.uniqueId != nullptr && reflection->HasField(message, plan.uniqueId)) {
    found.ids.push_back(reflection->GetInt32(message, plan.uniqueId));
  }
  if (plan.sensorName != nullptr && reflection->HasField(message, plan.sensorName)) {
    found.names.push_back(reflection->GetString(message, plan.sensorName));
  }
}

void ExperimentIndex::collect(const Message& message, Identities& found) {
  collectOwn(message, found);
  const auto* reflection = message.GetReflection();
  for (const FieldDescriptor* field : planOf(message.GetDescriptor()).children) {
    if (field->is_repeated()) {
      const int size = reflection->FieldSize(message, field);
      for (int i = 0; i < size; ++i)
        collect(reflection->GetRepeatedMessage(message, field, i), found);
    } else if (reflection->HasField(message, field)) {
      collect(reflection->GetMessage(message, field), found);
    }
  }
}

void ExperimentIndex::countName(const std::string& name, int step) {
  int& instances = names[name];
  const bool wasTaken = instances > 0;
  instances += step;
  // Read before the erase below, which ends the reference when the count reaches 0.
  const bool isTaken = instances > 0;
  if (instances == 0) names.erase(name);
  // The runs hold a number once, however many sensors share the name, so they change only when the
  // name becomes taken or free. A second "s_3" raises the count from 1 to 2 and leaves the runs
  // alone.
  if (wasTaken == isTaken) return;
  std::string stem;
  const unsigned long number = numberOf(name, &stem);
  if (number == 0) return;
  NumberRuns& numbers = numbersByStem[stem];
  if (isTaken) {
    numbers.insert(number);
  } else {
    numbers.erase(number);
    if (numbers.empty()) numbersByStem.erase(stem);
  }
}

void ExperimentIndex::count(const Identities& identities, int step) {
  for (const int32_t id : identities.ids) {
    int& instances = ids[id];
    instances += step;
    if (instances == 0) ids.erase(id);
  }
  for (const std::string& name : identities.names) countName(name, step);
}

void ExperimentIndex::index(const std::string& name, const Message& model) {
  ModelIndex& elements = indexed[name];
  const auto add = [&](const Message& element, Identities found) {
    count(found, 1);
    elements[&element] = std::move(found);
  };
  // The model's own fields are recorded without its children. A full collect here would count
  // every element twice, as each is added separately below.
  Identities own;
  collectOwn(model, own);
  add(model, std::move(own));
  const auto* reflection = model.GetReflection();
  for (const FieldDescriptor* field : planOf(model.GetDescriptor()).children) {
    const auto collected = [&](const Message& element) {
      Identities found;
      collect(element, found);
      return found;
    };
    if (field->is_repeated()) {
      const int size = reflection->FieldSize(model, field);
      for (int i = 0; i < size; ++i) {
        const Message& element = reflection->GetRepeatedMessage(model, field, i);
        // An element's record covers everything nested in it, so a change deep inside is reported
        // with the outer element, whose address is the key.
        add(element, collected(element));
      }
    } else if (reflection->HasField(model, field)) {
      const Message& element = reflection->GetMessage(model, field);
      add(element, collected(element));
    }
  }
}

void ExperimentIndex::sync() {
  try {
    for (const auto& [name, model] : models.getAll()) {
      const auto found = indexed.find(name);
      if (models.isHandedOut(name)) {
        if (found != indexed.end()) {
          // The counts are taken back before the records go, as the records are the only note of
          // what this model added to them.
          for (const auto& element : found->second) count(element.second, -1);
          indexed.erase(found);
        }
      } else if (found == indexed.end()) {
        index(name, *model);
      }
    }
  } catch (...) {
    // A failure midway leaves counts and records that may not match; an empty index is consistent,
    // and the next use fills it again.
    clear();
    throw;
  }
}

ExperimentIndex::Walked ExperimentIndex::walkHandedOut() {
  // Has to come first: a model handed out since the last use would otherwise be counted both by
  // the index and by the walk.
  sync();
  Walked walked;
  for (const auto& [name, model] : models.getAll()) {
    if (!models.isHandedOut(name)) continue;
    Identities all;
    collect(*model, all);
    for (const int32_t id : all.ids) walked.largestId = std::max(walked.largestId, id);
    for (const std::string& carried : all.names) ++walked.names[carried];
  }
  return walked;
}

// The plans and carriers stay, since they depend on message types and not on what the models hold.
void ExperimentIndex::clear() noexcept {
  indexed.clear();
  names.clear();
  ids.clear();
  numbersByStem.clear();
}

void ExperimentIndex::changed(const std::string& model, const Message& element) noexcept {
  try {
    // A model not indexed yet is read as it stands when it is.
    const auto found = indexed.find(model);
    if (found == indexed.end()) return;
    Identities now;
    collect(element, now);
    // An element just added gets an empty record here, so nothing is taken back for it. One whose
    // id went from 7 to 9 gives up 7, then counts 9.
    Identities& recorded = found->second[&element];
    count(recorded, -1);
    count(now, 1);
    recorded = std::move(now);
  } catch (...) {
    clear();
  }
}

void ExperimentIndex::removing(const std::string& model, const Message* element) noexcept {
  try {
    const auto found = indexed.find(model);
    if (found == indexed.end()) return;
    // The pointer serves only as a key and the element is not read. An element without a record is
    // ignored.
    const auto recorded = found->second.find(element);
    if (recorded == found->second.end()) return;
    count(recorded->second, -1);
    found->second.erase(recorded);
  } catch (...) {
    clear();
  }
}

int32_t ExperimentIndex::largestUniqueId() {
  const Walked walked = walkHandedOut();
  // The map is ordered by id, so its last key is the largest. With only negative ids the result is
  // 0, and new ids start at 1.
  const int32_t indexedLargest = ids.empty() ? 0 : ids.rbegin()->first;
  return std::max({0, indexedLargest, walked.largestId});
}

int ExperimentIndex::instances(const std::string& name, const Walked& walked) const {
  const auto indexedCount = names.find(name);
  const auto walkedCount = walked.names.find(name);
  return (indexedCount == names.end() ? 0 : indexedCount->second) +
         (walkedCount == walked.names.end() ? 0 : walkedCount->second);
}

std::string ExperimentIndex::numbered(const std::string& name, const Walked& walked,
                                      unsigned long released) {
  const std::string stem = stemOf(name);
  const auto found = numbersByStem.find(stem);
  const NumberRuns* indexedNumbers = found == numbersByStem.end() ? nullptr : &found->second;
  std::set<unsigned long> walkedNumbers;
  for (const auto& entry : walked.names) {
    std::string entryStem;
    const unsigned long number = numberOf(entry.first, &entryStem);
    if (number != 0 && entryStem == stem) walkedNumbers.insert(number);
  }
  const auto withNumber = [&stem](unsigned long number) {
    return stem + "_" + std::to_string(number);
  };
  // With 1-3 in the index and 4 in a walked model, the first round moves to 4, finds it taken and
  // goes on to 5. With 2 released, the first round returns 2, as it lies below the free 4.
  for (unsigned long number = 1;;) {
    const unsigned long free = indexedNumbers ? indexedNumbers->nextFree(number) : number;
    // Every number from `number` up to `free` is taken, but the released one.
    if (released >= number && released < free) return withNumber(released);
    number = free;
    // The released number may be carried by a walked model rather than the index; it then counts
    // as free here.
    if (number == released || walkedNumbers.count(number) == 0) return withNumber(number);
    ++number;
  }
}

std::string ExperimentIndex::uniqueName(const std::string& base, bool alwaysNumbered) {
  const Walked walked = walkHandedOut();
  if (!alwaysNumbered && instances(base, walked) == 0) return base;
  // Numbers start at 1, so 0 releases none. A taken "s_3" is numbered from its stem and can become
  // "s_1".
  return numbered(base, walked, 0);
}

std::string ExperimentIndex::uniqueRename(const std::string& current,
                                          const std::string& requested) {
  const Walked walked = walkHandedOut();
  const int own = instances(current, walked);
  // A sensor asking for the name it already has does not stand in its own way, but a second sensor
  // of that name does.
  const int others = instances(requested, walked) - (requested == current && own > 0 ? 1 : 0);
  if (others == 0) return requested;
  // The sensor's own name is free to take again when no other sensor carries it.
  std::string currentStem;
  // With "s_1", "s_2" and "s_3" in use once each, renaming "s_2" to "s_1" gives "s_2" back instead
  // of "s_4". If two sensors were called "s_2", the name would stay taken and nothing is released.
  const unsigned long currentNumber = own == 1 ? numberOf(current, &currentStem) : 0;
  const bool releases = currentNumber != 0 && currentStem == stemOf(requested);
  return numbered(requested, walked, releases ? currentNumber : 0);
}

}  // namespace ovix::pb_objects
