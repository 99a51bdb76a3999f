#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string>

#include "objectmodel/Api.h"
#include "ovix/KORImporter.h"
#include "worldmodel.pb.h"

namespace ovix {

// Reads the world objects of a KOR experiment file into a pb::WorldModel, the experiment's
// "ovix/worldmodel": every world-object element of the experiment's object lists, in the order
// the sensor importers walk them (actors; underlays, nature elements, dirt spots; graph-based
// elements with their connecting elements, road segments, buildings, abstract objects, traffic
// signs, other infrastructure, sensor holders; paths; each object followed by the line placements
// and dirt spots nested in it).
//
// Per object: uniqueID from "UniqueId" (read as the sensor importers read it: leading blanks and
// a sign allowed, the text after the digits ignored, no digits giving 0; left unset when the
// attribute is missing or empty), name from "Name" (left unset when missing), and canHaveSensor:
// true for actors and sensor holders, the kinds of object made to carry sensors, and for any
// other object the file mounts sensors on (one with a "Sensors" element); false otherwise.
class OVIX_API KORWorldModelImporter : public KORImporter {
 public:
  // The root element is not "Experiment"; comes with a message naming the root.
  static constexpr int32_t kNotAnExperiment = 30011990;

  // Stores the world model, encoded, in *encoded (kind 3).
  zel::Error importDocument(xmlDoc* document, zel::EncodedData* encoded) override;

  // Reads fileName into *model, replacing its content; on failure *model is left as it was
  // and the error (loadKORFile's, or kNotAnExperiment) names the file.
  static zel::Error readWorldModel(const std::string& fileName, pb::WorldModel* model);
};

}  // namespace ovix
