// The experiment's index of ids and names against a plain walk over every model: two
// experiments take the same changes, one reporting them to its index, the other with every
// model handed out (so that each use walks it); after every change both must answer as the
// walk below answers.
#include "ovix/ExperimentIndex.h"

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "annotationmodel.pb.h"
#include "lidar.pb.h"
#include "ovix/Experiment.h"

namespace {

using ovix::pb_objects::Experiment;

const char* const kLidarModel = "ovix/lidarmodel";

// Names that meet the numbering rules at their edges.
const std::vector<std::string> kNames = {
    "Lidar",    "Lidar_1",  "Lidar_2",   "Lidar_3",
    "Lidar_10", "Lidar_01", "Lidar_0",   "Lidar_",
    "Lidar__1", "Front",    "Front_2",   "Lidar_1_1",
    "",         "Front_1",  "Lidar_x_3", "Lidar_99999999999999999999",
};

// The rules, by a walk over every sub-message of every model.
class Walk {
 public:
  explicit Walk(const ovix::DataModelSet& models) {
    for (const auto& entry : models.getAll()) visit(*entry.second);
  }

  int32_t largestId() const { return largest; }

  // A free base comes back unchanged, even when it ends in a number. With alwaysNumbered the base
  // itself is never returned as such: "Front" becomes "Front_1" even if no sensor is called
  // "Front".
  std::string uniqueName(const std::string& base, bool alwaysNumbered) const {
    if (!alwaysNumbered && names.count(base) == 0) return base;
    return numbered(base, names);
  }

  std::string uniqueRename(const std::string& current, const std::string& requested) const {
    auto taken = names;
    // Erasing by iterator removes one occurrence, where erasing by value would remove all of them.
    // If two sensors are called "Lidar_1", renaming one to "Lidar_1" therefore still finds the
    // name taken by the other.
    if (const auto own = taken.find(current); own != taken.end()) taken.erase(own);
    if (taken.count(requested) == 0) return requested;
    return numbered(requested, taken);
  }

 private:
  void visit(const google::protobuf::Message& message) {
    using google::protobuf::FieldDescriptor;
    const auto* type = message.GetDescriptor();
    const auto* reflection = message.GetReflection();
    const FieldDescriptor* id = type->FindFieldByName("uniqueID");
    if (id != nullptr && !id->is_repeated() && id->cpp_type() == FieldDescriptor::CPPTYPE_INT32 &&
        reflection->HasField(message, id)) {
      largest = std::max(largest, reflection->GetInt32(message, id));
    }
    const FieldDescriptor* name = type->FindFieldByName("name");
    // The type is compared first because name may be null for other message types, and HasField
    // must not be reached with a null field. A name that is set but empty still counts as taken.
    if (type->full_name() == "pb.SensorBase" && reflection->HasField(message, name)) {
      names.insert(reflection->GetString(message, name));
    }
    std::vector<const FieldDescriptor*> fields;
    // ListFields yields only fields that are set, so the recursion ends at unset sub-messages
    // instead of descending into their default instances.
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
      if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
      if (!field->is_repeated()) {
        visit(reflection->GetMessage(message, field));
        continue;
      }
      for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
        visit(reflection->GetRepeatedMessage(message, field, i));
      }
    }
  }

  static std::string numbered(const std::string& name, const std::multiset<std::string>& taken) {
    std::string stem = name;
    // The last underscore starts a number only if at least one character follows it and all that
    // follow are digits. "Lidar_01" and "Lidar_10" both have the stem "Lidar", and "Lidar_1_1" has
    // "Lidar_1". "Lidar_" and "Lidar_x_3" differ: the first keeps its whole text and leads to
    // "Lidar__1", the second has the stem "Lidar_x". The digits are never converted, so a very
    // long number cannot overflow.
    const auto underscore = name.find_last_of('_');
    if (underscore != std::string::npos && underscore + 1 < name.size() &&
        name.find_first_not_of("0123456789", underscore + 1) == std::string::npos) {
      stem = name.substr(0, underscore);
    }
    // Counting restarts at 1 whatever number the name carried, so gaps are filled: with "Lidar_1"
    // and "Lidar_3" taken, "Lidar_3" leads to "Lidar_2". The set is finite, so a free number is
    // always reached.
    for (unsigned long number = 1;; ++number) {
      std::string candidate = stem + "_" + std::to_string(number);
      if (taken.count(candidate) == 0) return candidate;
    }
  }

  // Starting at 0 means negative ids never count, and models without ids lead to 1 as the next id.
  int32_t largest = 0;
  std::multiset<std::string> names;
};

// The same experiment twice: `indexed` reports its changes, `walked` has every model handed
// out. Changes go to both through `change`.
class Twins {
 public:
  Twins() {
    for (Experiment* experiment : {&indexed, &walked}) {
      experiment->getDataModels().addDataModel(kLidarModel, std::make_unique<pb::LidarModel>());
    }
    handOutAll();
  }

  // Runs edit on the named model of each experiment, with its element index, and reports it.
  template <class Model, class Edit>
  void change(const std::string& model, int element, Edit edit) {
    for (Experiment* experiment : {&indexed, &walked}) {
      // getReportedDataModel gives write access without handing the model out, which keeps
      // `indexed` relying on its index. The price is that every edit made through it has to be
      // reported.
      auto& typed = dynamic_cast<Model&>(experiment->getDataModels().getReportedDataModel(model));
      // The edit runs once per experiment, so it must do the same thing both times. Callers draw
      // their random values beforehand and capture them; a draw inside the edit would make the
      // twins differ.
      edit(typed);
      // The size is read after the edit, so an element the edit has just appended can be reported:
      // with 3 lidars, adding one with element 3 passes because the size is now 4.
      if (element >= 0 && element < sizeOf(typed)) {
        experiment->reportChanged(model, elementOf(typed, element));
      }
    }
  }

  void removeLidar(int index) {
    for (Experiment* experiment : {&indexed, &walked}) {
      auto& model = dynamic_cast<pb::LidarModel&>(
          experiment->getDataModels().getReportedDataModel(kLidarModel));
      // The removal is reported while the sensor still exists, since after DeleteSubrange the
      // pointer would no longer lead to the element being removed.
      experiment->reportRemoving(kLidarModel, &model.sensor(index));
      model.mutable_sensor()->DeleteSubrange(index, 1);
    }
  }

  void publish(const std::string& name, const google::protobuf::Message& model) {
    for (Experiment* experiment : {&indexed, &walked}) {
      // addDataModel takes ownership, so each experiment needs its own copy. New() creates an
      // empty message of the same concrete type, which lets this work through the base class.
      std::unique_ptr<google::protobuf::Message> copy(model.New());
      copy->CopyFrom(model);
      experiment->getDataModels().addDataModel(name, std::move(copy));
    }
    handOutAll();
  }

  int lidarCount() {
    // The const access matters: the non-const getDataModel would hand out the lidar model of
    // `indexed`, and from then on the test would no longer exercise its index.
    return dynamic_cast<const pb::LidarModel&>(
               std::as_const(indexed).getDataModels().getDataModel(kLidarModel))
        .sensor_size();
  }

  // Names and, with newId, a new id: as the walk gives them.
  void expectAnswersOfTheWalk(bool newId) {
    // Through a pointer to const, asking for names cannot hand out a model, so the check leaves
    // both experiments in the mode they are in.
    for (const Experiment* experiment : {&indexed, &walked}) {
      SCOPED_TRACE(experiment == &indexed ? "indexed" : "walked");
      const Walk walk(experiment->getDataModels());
      for (const std::string& base : kNames) {
        SCOPED_TRACE("base '" + base + "'");
        EXPECT_EQ(experiment->createUniqueName(base, false), walk.uniqueName(base, false));
        EXPECT_EQ(experiment->createUniqueName(base, true), walk.uniqueName(base, true));
        for (const std::string& requested : {kNames[0], kNames[2], kNames[9], kNames[12]}) {
          EXPECT_EQ(experiment->createUniqueRename(base, requested),
                    walk.uniqueRename(base, requested))
              << "requested '" << requested << "'";
        }
      }
    }
    if (!newId) return;
    // One above every id present and every id handed out before, alike in both.
    const int32_t expected = std::max(lastId, Walk(indexed.getDataModels()).largestId()) + 1;
    EXPECT_EQ(indexed.createUniqueId(), expected);
    EXPECT_EQ(walked.createUniqueId(), expected);
    lastId = expected;
  }

  Experiment indexed;
  Experiment walked;
  int32_t lastId = 0;  // the last id both handed out

 private:
  void handOutAll() {
    // The entries are listed through const access, and the non-const getDataModel below is what
    // hands each one out. It has to run again after every publish, or the new model in `walked`
    // would not be handed out.
    for (const auto& entry : std::as_const(walked).getDataModels().getAll()) {
      walked.getDataModels().getDataModel(entry.first);
    }
  }
  static int sizeOf(const pb::LidarModel& model) { return model.sensor_size(); }
  static const google::protobuf::Message& elementOf(const pb::LidarModel& model, int i) {
    return model.sensor(i);
  }
  static int sizeOf(const pb::SensorsAnnotationsModel& model) {
    return model.annotationsmodel_size();
  }
  static const google::protobuf::Message& elementOf(const pb::SensorsAnnotationsModel& model,
                                                    int i) {
    return model.annotationsmodel(i);
  }
};

// The mutable accessors create a missing scanner sensor or base on the way, but the index must
// already exist.
pb::SensorBase& baseOf(pb::LidarModel& model, int index) {
  return *model.mutable_sensor(index)->mutable_scannersensor()->mutable_sensorbase();
}

TEST(ExperimentIndex, AnswersAsTheWalkAfterEveryKindOfChange) {
  Twins twins;
  // The fixed seed makes the sequence of changes repeat from run to run with the same standard
  // library.
  std::mt19937 random(17);
  const auto pick = [&random](int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random);
  };
  // Half of them numbered, so that the numbers in use come and go with gaps.
  const auto someName = [&] {
    if (pick(2) == 0) return "Lidar_" + std::to_string(1 + pick(12));
    return kNames[static_cast<std::size_t>(pick(static_cast<int>(kNames.size())))];
  };
  // Mostly above the ids handed out so far, so that changes to the largest one show.
  const auto someId = [&](int step) { return pick(3) ? step + pick(30) : pick(60) - 5; };

  for (int step = 0; step < 400; ++step) {
    const int lidars = twins.lidarCount();
    const int kind = pick(10);
    // As sensors get them, or any name.
    const std::string name = pick(2) ? twins.walked.createUniqueName("Lidar", true) : someName();
    const int id = someId(step);
    std::string what;
    if (kind <= 2 || lidars == 0) {
      what = "add a lidar";
      const bool named = pick(4) != 0;
      const bool withId = pick(3) != 0;
      // id is at least -5, so id + 40 is at least 35 and cannot be mistaken for the -1 that stands
      // for no beam.
      const int beamId = pick(2) ? id + 40 : -1;
      twins.change<pb::LidarModel>(kLidarModel, lidars, [&](pb::LidarModel& model) {
        pb::ScannerSensor* scanner = model.add_sensor()->mutable_scannersensor();
        if (named) scanner->mutable_sensorbase()->set_name(name);
        if (withId) scanner->mutable_sensorbase()->set_uniqueid(id);
        if (beamId >= 0) scanner->add_custombeaminfo()->set_uniqueid(beamId);
      });
    } else if (kind <= 4) {
      what = "rename a lidar";
      const int index = pick(lidars);
      const bool clear = pick(5) == 0;
      twins.change<pb::LidarModel>(kLidarModel, index, [&](pb::LidarModel& model) {
        if (clear) {
          baseOf(model, index).clear_name();
        } else {
          baseOf(model, index).set_name(name);
        }
      });
    } else if (kind == 5) {
      what = "change an id";
      const int index = pick(lidars);
      // Covers an id going away, an id changing in the sensor base, and one set deeper down in the
      // default beam info, so that the index has to follow nested messages as well.
      const int where = pick(3);
      twins.change<pb::LidarModel>(kLidarModel, index, [&](pb::LidarModel& model) {
        pb::ScannerSensor& scanner = *model.mutable_sensor(index)->mutable_scannersensor();
        if (where == 0) scanner.mutable_sensorbase()->clear_uniqueid();
        if (where == 1) scanner.mutable_sensorbase()->set_uniqueid(id);
        if (where == 2) scanner.mutable_defaultbeaminfo()->set_uniqueid(id);
      });
    } else if (kind <= 7) {
      what = "remove a lidar";
      twins.removeLidar(pick(lidars));
    } else if (kind == 8) {
      what = "add a world object";
      pb::WorldObject object;
      // At least 15, so the object always asks for a positive id, which may already be in use.
      object.set_uniqueid(id + 20);
      twins.indexed.addWorldObject(object);
      twins.walked.addWorldObject(object);
    } else {
      what = "publish a model";
      // Every 50 steps a new one, else a change in the last published.
      const std::string published = "ovix/annotations" + std::to_string(step / 50);
      if (!std::as_const(twins.indexed).getDataModels().hasDataModel(published)) {
        pb::SensorsAnnotationsModel model;
        model.add_annotationsmodel()->set_uniqueid(id + 30);
        twins.publish(published, model);
      } else {
        twins.change<pb::SensorsAnnotationsModel>(
            published, 0, [&](pb::SensorsAnnotationsModel& model) {
              model.mutable_annotationsmodel(0)->set_uniqueid(id + 30);
            });
      }
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    // A new id is asked for in about one step of five, so several changes to the largest id can
    // pile up between two requests.
    twins.expectAnswersOfTheWalk(pick(5) == 0);
    // Once the twins disagree, later steps would mostly repeat the same failure, so the first
    // failing step is the one reported.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(ExperimentIndex, AModelHandedOutIsReadAnewAtEveryUse) {
  Twins twins;
  twins.change<pb::LidarModel>(kLidarModel, 0, [](pb::LidarModel& model) {
    pb::SensorBase& base = *model.add_sensor()->mutable_scannersensor()->mutable_sensorbase();
    base.set_name("Lidar_1");
    base.set_uniqueid(5);
  });
  twins.expectAnswersOfTheWalk(false);  // indexed now

  // Changes through kept references, none of them reported, each after a use.
  std::vector<pb::LidarModel*> kept;
  // The non-const getDataModel hands the model out in `indexed` too, so from here on neither
  // experiment may rely on what it read earlier. The pointers stay usable because the edits change
  // the models in place.
  for (Experiment* experiment : {&twins.indexed, &twins.walked}) {
    kept.push_back(
        &dynamic_cast<pb::LidarModel&>(experiment->getDataModels().getDataModel(kLidarModel)));
  }
  const std::vector<std::function<void(pb::LidarModel&)>> edits = {
      [](pb::LidarModel& model) { baseOf(model, 0).set_name("Lidar_2"); },
      [](pb::LidarModel& model) { baseOf(model, 0).set_uniqueid(90); },
      [](pb::LidarModel& model) {
        // This sensor has no id, so the largest stays 90 until the next edit deletes the first
        // sensor. New ids keep rising all the same: 91 after the second edit, then 92, 93 and 94.
        model.add_sensor()->mutable_scannersensor()->mutable_sensorbase()->set_name("Lidar_1");
      },
      [](pb::LidarModel& model) { model.mutable_sensor()->DeleteSubrange(0, 1); },
      [](pb::LidarModel& model) { model.Clear(); },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE("edit " + std::to_string(i));
    for (pb::LidarModel* model : kept) edits[i](*model);
    twins.expectAnswersOfTheWalk(true);
  }
  // Clear removed every sensor, so the names used before are free again and numbering is back at
  // 1.
  EXPECT_EQ(twins.indexed.createUniqueName("Lidar", true), "Lidar_1");
}

}  // namespace
