/*
 * Creates, edits, copies and removes lidars that are stored as entries of the sensor list in an
 * experiment's lidar model. A wrapper reads and writes the settings in its protobuf entry,
 * directly or through the shared ScannerSensor code. Creating and copying both append an entry
 * first and fill it afterwards, and removeAppended takes it out again when a later step throws.
 * The experiment hands out unique ids and names, so the steps that set them report the change to
 * it. The list functions build fresh wrappers over the entries at each call.
 */
#include "lidar/LidarSensor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "lidar/LidarNames.h"
#include "objectmodel/MessageLifetime.h"
#include "objectmodel/ParentReference.h"
#include "ovix/ErrorStorage.h"
#include "ovix/Experiment.h"
#include "ovix/SensorPositions.h"
#include "ovix/WorldObject.h"

namespace lidar::pb_objects {

namespace {

using ovix::pb_objects::Experiment;
using ovix::pb_objects::WorldObject;

constexpr const char* kSensorType = "LIDAR";
constexpr const char* kSensorClassName = "LidarSensor";
constexpr const char* kNameBase = "Lidar";

// The cast is to a reference, so a data model of another type raises std::bad_cast and the caller
// has no null to test for.
const pb::LidarModel& lidarModelOf(const Experiment& experiment) {
  return dynamic_cast<const pb::LidarModel&>(
      experiment.getDataModels().getDataModel(getLidarModelName()));
}

// For changes, which the lidar code reports to the experiment.
pb::LidarModel& lidarModelOf(Experiment& experiment) {
  return dynamic_cast<pb::LidarModel&>(
      experiment.getDataModels().getReportedDataModel(getLidarModelName()));
}

// Compares addresses, not contents: a lidar with identical settings in another model is not a
// match.
bool holds(const pb::LidarModel& model, const pb::LidarSensor* lidar) {
  return std::any_of(model.sensor().begin(), model.sensor().end(),
                     [lidar](const pb::LidarSensor& entry) { return &entry == lidar; });
}

// Deletes the entry a failed operation appended, so the model is as it was.
void removeAppended(const Experiment& owner, pb::LidarModel& model,
                    const pb::LidarSensor* appended) {
  auto& sensors = *model.mutable_sensor();
  const int last = sensors.size() - 1;
  // An empty list gives last = -1, and the first test then keeps Get from being called. The
  // address test makes sure that no entry but the appended one is deleted.
  if (last >= 0 && &sensors.Get(last) == appended) {
    // Both calls take the entry's address, so they must run before DeleteSubrange destroys the
    // entry.
    owner.reportRemoving(getLidarModelName(), appended);
    ovix::pb_objects::MessageLifetime::end(appended);
    sensors.DeleteSubrange(last, 1);
  }
}

// Creating, attaching and re-posing a lidar all get their point here, so a change to this list
// reaches all three. copyTo does not call it: a copy keeps the pose of its original.
ovix::DirectedPoint3D defaultPositionOn(const WorldObject& worldObject) {
  using namespace ovix::sensor_positions;
  return getDefaultSensorPosition(worldObject.getWorldObject(), {kRoofCenter, kFrontCenter});
}

void placeAt(ovix::pb_objects::Pose& pose, const ovix::DirectedPoint3D& point) {
  pose.position().set(point.x, point.y, point.z);
  pose.orientation().set(point.roll, point.pitch, point.yaw);
}

void setNoise(pb::ScannerSensor_NoiseInfo* noise, pb::ScannerSensor_NoiseInfo::NoiseType type) {
  noise->set_sigma(0);
  noise->set_type(type);
}

void setNoDrift(pb::DriftInfo* drift) {
  drift->set_type(pb::driftTypeNone);
  drift->set_driftrate(0);
  drift->set_sigma(0);
}

}  // namespace

LidarSensor::LidarSensor(pb::LidarSensor* lidar, Experiment* owner,
                         std::shared_ptr<ovix::pb_objects::IParentReference> reference)
    : TObjectMessageBase(lidar, std::move(reference)),
      ScannerSensor(lidar->mutable_scannersensor(), owner) {}

// Ties the wrapper to the model and its sensor list through a parent reference, then delegates.
// The model must be the one that holds the lidar.
LidarSensor::LidarSensor(pb::LidarSensor* lidar, Experiment* owner, pb::LidarModel* model)
    : LidarSensor(lidar, owner,
                  std::make_shared<ovix::pb_objects::RepeatedFieldParentReference<pb::LidarSensor>>(
                      model, model->mutable_sensor())) {}

LidarSensor::~LidarSensor() = default;

// This getter and the mutable one below are how the shared ScannerSensor code reaches the lidar's
// settings. Both fetch the part anew at each call, so no pointer to it can go stale.
const pb::ScannerSensor& LidarSensor::getScannerSensor() const {
  return getTypedMessage().scannersensor();
}

pb::ScannerSensor& LidarSensor::mutableScannerSensor() {
  return *getTypedMessage().mutable_scannersensor();
}

void LidarSensor::applyLidarDefaults(const WorldObject& worldObject) {
  const Experiment& owner = worldObject.getExperiment();
  pb::ScannerSensor& scanner = mutableScannerSensor();
  pb::SensorBase& base = *scanner.mutable_sensorbase();

  getTypedMessage().set_atmospherictransmittanceperc(99.2862);
  base.set_uniqueid(owner.createUniqueId());
  base.set_worldobjectid(worldObject.getUniqueId());
  base.set_name(owner.createUniqueName(kNameBase, true));
  // The new id and name count from here on; nothing below changes either.
  experiment->reportChanged(getLidarModelName(), getTypedMessage());
  base.set_description("");
  base.set_visualize(false);
  pb::Color& color = *base.mutable_beamcolor();
  color.set_r(250);
  color.set_g(128);
  color.set_b(114);
  color.set_a(255);
  // A fixed pose that applyDefaultSensorPose replaces at the end of this method; it stays only if
  // that call throws.
  getPose().position().set(0.2, 0, 1.75);
  getPose().orientation().set(0, 0, 0);
  scanner.set_beamcounthorizontal(1);
  scanner.set_beamcountvertical(1);
  base.set_fovazimuth(2.0944);
  base.set_fovelevation(0.3491);
  // The scan settings below are array pattern, array-wise manner and horizontal direction. With
  // one horizontal beam, getScanCellSize gives 1, so getRecordCount is 3 * 1 = 3 for a new lidar.
  scanner.set_maxdetectableobjects(3);
  // With the same settings the effective frequency is the vertical beam count times this value, so
  // getFrequency of a new lidar is 1 * 10.0 = 10.
  scanner.set_capturefrequency(10.0);
  scanner.set_multiplesources(false);
  scanner.set_scanpattern(pb::ScannerSensor::scanPatternArray);
  scanner.set_inverthorizontalscandirection(false);
  scanner.set_invertverticalscandirection(false);
  scanner.set_desiredaccuracy(0.05);
  scanner.set_atmattenuation(0);
  scanner.set_ormfiltered(false);
  scanner.set_ormtechnologyfilter("DefaultORMTechnology");
  scanner.set_overridebeams(false);
  scanner.set_actualbeamcount(1);
  scanner.set_angularcellsizeazimuth(0.0022);
  scanner.set_angularcellsizeelevation(0.014);
  scanner.set_cellsizerange(0.04);
  scanner.set_computedopplervelocity(true);
  scanner.set_computeincidenceangle(true);
  scanner.set_computeenergyflux(true);
  scanner.set_reportclosestobjectfirst(true);
  scanner.set_beamwidthsincludedinfieldofview(true);
  scanner.set_sweepratescalefactor(2);
  scanner.set_scanmanner(pb::ScannerSensor::scanMannerArrayWise);
  scanner.set_scandirection(pb::ScannerSensor::scanDirectionHorizontal);
  setNoDrift(scanner.mutable_driftazimuth());
  setNoDrift(scanner.mutable_driftelevation());
  setNoDrift(scanner.mutable_driftrange());
  setNoise(scanner.mutable_noiseazimuthillumination(),
           pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
  setNoise(scanner.mutable_noiseelevationillumination(),
           pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
  setNoise(scanner.mutable_noiseazimuthreflection(),
           pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
  setNoise(scanner.mutable_noiseelevationreflection(),
           pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
  setNoise(scanner.mutable_noiserangereflection(),
           pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative);
  // The two sides add up to the totals set above: 1.0472 + 1.0472 = 2.0944 in azimuth, and 0.1745
  // + 0.1745 = 0.3490 against a rounded 0.3491 in elevation. A new default has to change both
  // places.
  pb::ScannerSensor_FieldOfView& fieldOfView = *scanner.mutable_fieldofview();
  fieldOfView.set_fovazimuthl(1.0472);
  fieldOfView.set_fovazimuthr(1.0472);
  fieldOfView.set_fovelevationb(0.1745);
  fieldOfView.set_fovelevationt(0.1745);
  scanner.set_horizontalsourcespacing(0);
  scanner.set_verticalsourcespacing(0);
  scanner.set_pencilbeamangle(1.7453e-07);
  pb::ScannerSensor_BeamInfo& beam = *scanner.mutable_defaultbeaminfo();
  beam.set_type(pb::ScannerSensor::beamTypeCone);
  beam.set_range(200.0);
  // Height and width start out equal, as setBeamAngle also leaves them.
  beam.set_height(0.00087266);
  beam.set_width(0.00087266);
  applyDefaultSensorPose(worldObject);
}

// Replaces position and orientation completely, so an earlier manual placement is lost.
void LidarSensor::applyDefaultSensorPose(const WorldObject& worldObject) {
  placeAt(getPose(), defaultPositionOn(worldObject));
}

bool LidarSensor::isValid() const { return ObjectMessageBase::isValid(); }

bool LidarSensor::isEqual(const ovix::pb_objects::IComparable& other) const {
  return ObjectMessageBase::isEqual(other);
}

void LidarSensor::remove() {
  // Reported first, while the address still belongs to an entry of the model; removeMessage ends
  // that.
  experiment->reportRemoving(getLidarModelName(), &getTypedMessage());
  removeMessage();
}

void LidarSensor::setName(const std::string& name) {
  // The base class may store another name than the one asked for, so the report comes after it and
  // shows the experiment the name really stored.
  ScannerSensor::setName(name);
  experiment->reportChanged(getLidarModelName(), getTypedMessage());
}

void LidarSensor::attachTo(const WorldObject& worldObject) {
  // Asks whether this very entry lies in the world object's model. That refuses a lidar of another
  // experiment even when ids and names coincide, and it happens before anything is written.
  if (!holds(lidarModelOf(worldObject.getExperiment()), &getTypedMessage())) {
    throw std::invalid_argument("Object " + worldObject.getUniqueName() +
                                " is located in diffrent from " + getUniqueName() +
                                "'s experiment. Sensor re-attachment is possible only within "
                                "the experiment.");
  }
  // Computed before anything changes, so a failure leaves the lidar as it was.
  const ovix::DirectedPoint3D point = defaultPositionOn(worldObject);
  // Unique id and name survive the re-attachment; the carrier and the pose change.
  mutableScannerSensor().mutable_sensorbase()->set_worldobjectid(worldObject.getUniqueId());
  placeAt(getPose(), point);
}

std::unique_ptr<ovix::pb_objects::IAttachedToWorldObject> LidarSensor::copyTo(
    WorldObject& worldObject) {
  Experiment& target = worldObject.getExperiment();
  pb::LidarModel& model = lidarModelOf(target);
  // Appending does not move the messages already in a repeated field, so this lidar's own entry
  // stays readable below even when source and target are the same model.
  pb::LidarSensor* added = model.add_sensor();
  try {
    const std::string oldName = getUniqueName();
    // Chosen while the new entry is still blank, so the copy does not compete with itself for the
    // old name.
    const std::string newName = target.createUniqueName(oldName, false);
    // Brings over everything, including the name, unique id and carrier of the original; these
    // three are then overwritten.
    added->CopyFrom(getTypedMessage());
    pb::SensorBase& base = *added->mutable_scannersensor()->mutable_sensorbase();
    base.set_name(newName);
    // The copy's ids, still the original's, count when its own id is chosen.
    target.reportChanged(getLidarModelName(), *added);
    base.set_uniqueid(target.createUniqueId());
    base.set_worldobjectid(worldObject.getUniqueId());
    // The first report showed the experiment the original's id in this entry; this one shows the
    // final id.
    target.reportChanged(getLidarModelName(), *added);
    auto copy = std::make_unique<LidarSensor>(added, &target, &model);
    // Only once the copy stands, so a failed copy leaves no warning behind.
    if (newName != oldName) {
      ovix::ErrorStorage::addWarning("Sensor name " + oldName + " changed to " + newName);
    }
    return copy;
  } catch (...) {
    // The wrapper, if it was built, is already destroyed by stack unwinding here, so it does not
    // outlive the entry that is now deleted.
    removeAppended(target, model, added);
    throw;
  }
}

const char* LidarSensor::getSensorType() const { return kSensorType; }

const char* LidarSensor::getSensorClassName() const { return kSensorClassName; }

// Copies the wrapper and appends no entry, in contrast to copyTo, which adds a lidar to a model.
std::unique_ptr<ovix::pb_objects::ISensor> LidarSensor::clone() const {
  return std::make_unique<LidarSensor>(*this);
}

int32_t LidarSensor::getFrequency() const {
  const double rounded =
      std::round(scannersensor::pb_objects::computeEffectiveFrequency(getScannerSensor()));
  // NaN would fail both range tests below and reach the cast, which is undefined for it.
  if (std::isnan(rounded)) return 0;
  // Casting a double beyond the int32 range is undefined too, so such values, infinity included,
  // end at the limit. A line scan of 65536 horizontal beams at 50000 gives 3276800000 and is
  // returned as 2147483647.
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(rounded);
}

double LidarSensor::getRange() const { return getScannerSensor().defaultbeaminfo().range(); }

void LidarSensor::setRange(double range) {
  // Written as a positive test so that NaN is refused as well.
  if (!(range >= kMinRange && range <= kMaxRange)) {
    // The limits are written out in the text, so it has to be edited along with kMinRange and
    // kMaxRange.
    throw std::runtime_error("Value must be between 0.01 and 1000.");
  }
  mutableScannerSensor().mutable_defaultbeaminfo()->set_range(range);
}

// The width is not consulted: a stored beam with height 0.001 and width 0.002 reads as 0.001 until
// setBeamAngle makes both equal.
double LidarSensor::getBeamAngle() const { return getScannerSensor().defaultbeaminfo().height(); }

void LidarSensor::setBeamAngle(double angle) {
  pb::ScannerSensor_BeamInfo& beam = *mutableScannerSensor().mutable_defaultbeaminfo();
  beam.set_height(angle);
  beam.set_width(angle);
}

std::unique_ptr<LidarSensor> createLidarSensor(WorldObject& worldObject) {
  // Tested before the model is touched, so a refusal has nothing to undo. The same holds for a
  // model of the wrong type, which throws before the append.
  if (!worldObject.canHaveSensor()) {
    throw std::runtime_error(worldObject.getUniqueName() +
                             " is not eligible for sensor attachment");
  }
  Experiment& owner = worldObject.getExperiment();
  pb::LidarModel& model = lidarModelOf(owner);
  pb::LidarSensor* added = model.add_sensor();
  try {
    auto lidar = std::make_unique<LidarSensor>(added, &owner, &model);
    lidar->applyLidarDefaults(worldObject);
    return lidar;
  } catch (...) {
    // Covers a failure at any point after the append, so a half-filled lidar does not stay in the
    // model.
    removeAppended(owner, model, added);
    throw;
  }
}

// The caller owns the wrappers, while the entries belong to the model. The model is taken as
// mutable because constructing a wrapper creates the sensorBase and relativePose that an entry
// lacks.
std::vector<std::unique_ptr<LidarSensor>> getLidarSensors(Experiment& experiment) {
  pb::LidarModel& model = lidarModelOf(experiment);
  std::vector<std::unique_ptr<LidarSensor>> lidars;
  lidars.reserve(static_cast<size_t>(model.sensor_size()));
  for (pb::LidarSensor& lidar : *model.mutable_sensor()) {
    lidars.push_back(std::make_unique<LidarSensor>(&lidar, &experiment, &model));
  }
  return lidars;
}

std::vector<std::unique_ptr<ovix::pb_objects::IObject>> getLidarSensorObjects(
    Experiment& experiment) {
  auto lidars = getLidarSensors(experiment);
  // The move iterators are required because unique_ptr cannot be copied; each pointer is converted
  // to the IObject base on the way, and the order is kept.
  return {std::make_move_iterator(lidars.begin()), std::make_move_iterator(lidars.end())};
}

std::vector<std::unique_ptr<ovix::pb_objects::IObject>> getAttachedLidarSensorObjects(
    WorldObject& worldObject) {
  std::vector<std::unique_ptr<ovix::pb_objects::IObject>> attached;
  for (auto& lidar : getLidarSensors(worldObject.getExperiment())) {
    // Wrappers that do not match are destroyed with the temporary list after the loop.
    if (lidar->isAttachedTo(worldObject)) attached.push_back(std::move(lidar));
  }
  return attached;
}

}  // namespace lidar::pb_objects
