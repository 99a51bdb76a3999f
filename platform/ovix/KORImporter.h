#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string>

#include "common.pb.h"
#include "objectmodel/Api.h"
#include "zel/EncodedData.h"
#include "zel/Error.h"

namespace ovix {

// Base of the importers that read a KOR experiment file into a data model.
class OVIX_API KORImporter {
 public:
  // Codes of loadKORFile's own errors; each comes with a message naming the file.
  static constexpr int32_t kFileUnreadable = 30011991;  // missing, unreadable, not a regular file
  static constexpr int32_t kFileNotWellFormed = 30011992;  // empty, not XML, over libxml2's limits
  static constexpr int32_t kImportFailed = 30011993;       // an exception escaped (import, memory)

  KORImporter();
  virtual ~KORImporter();
  KORImporter(const KORImporter&) = delete;
  KORImporter& operator=(const KORImporter&) = delete;

  // Imports a parsed document and stores the result in *encoded.
  virtual zel::Error importDocument(xmlDoc* document, zel::EncodedData* encoded) = 0;

  // Parses the file and returns importDocument's result. The parser never
  // touches the network, loads no external DTD and substitutes no entities;
  // libxml2's default size and depth limits stay on. A file that cannot be
  // read or parsed, and any exception escaping the import, end in an error
  // result; *encoded is then as importDocument left it (untouched, unless the
  // import stored before failing). Nothing is thrown.
  zel::Error loadKORFile(const std::string& fileName, zel::EncodedData* encoded);
};

// The library's value formats inside a KOR file. Numbers are decimal with "."
// as the decimal point; white space around them is allowed; an attribute that
// is missing or empty leaves its field as it was. Anything else that is not a
// finite number raises std::invalid_argument naming the element and attribute.

// A colour text "R,G,B" or "R,G,B,A", each component an integer 0 to 255.
// An empty text leaves the colour as it was.
OVIX_API void parseColor(const std::string& text, pb::Color* color);

// An element with the attributes "x", "y", "z" (metres): <Location x="1.5" y="0" z="0.3"/>.
OVIX_API void parseVector3d(const xmlNode* element, pb::Vector3d* vector);

// An element with the attributes "roll", "pitch", "yaw" in degrees, stored in
// radians (value times pi, divided by 180): <Orientation roll="0" pitch="-2" yaw="90"/>.
OVIX_API void parseOrientation(const xmlNode* element, pb::Orientation* orientation);

}  // namespace ovix
