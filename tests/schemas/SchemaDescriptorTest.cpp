/*
 * Compares the descriptors that the generated protobuf code registers in the process-wide
 * generated pool with fixed expectations: sizes, imports, field declarations and type identity.
 * The tests reach a schema file through findFile and assert it is present before using it. The two
 * registration tests compare descriptor addresses instead of contents, because one shared
 * registration yields the same objects everywhere. One of them takes these addresses from a
 * library loaded at run time, the other from threads racing in a child process.
 */
#include <dlfcn.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "annotationmodel.pb.h"
#include "common.pb.h"
#include "lidar.pb.h"
#include "scannersensor.pb.h"
#include "sensorcommon.pb.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;

// Returns null when no linked generated code registers this file name, so callers check before
// dereferencing. The pool owns the result, and repeated calls give the same pointer.
const FileDescriptor* findFile(const std::string& name) {
  return DescriptorPool::generated_pool()->FindFileByName(name);
}

// The serialized descriptor as the generated code embeds it: no source
// information, no JSON names. Any change of name, number, label, type,
// declared default or order changes its size.
TEST(SchemaDescriptor, SerializedDescriptorsHaveTheirContractSizes) {
  const struct {
    const char* file;
    size_t size;
  } rows[] = {
      {"common.proto", 2027},
      {"sensorcommon.proto", 727},
      {"annotationmodel.proto", 1215},
      {"scannersensor.proto", 3547},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const FileDescriptor* file = findFile(row.file);
    ASSERT_NE(file, nullptr);
    FileDescriptorProto proto;
    // The size is measured on a proto rebuilt from the live descriptor. CopyTo leaves out JSON
    // names and source locations, which would otherwise add to the byte count.
    file->CopyTo(&proto);
    EXPECT_EQ(proto.ByteSizeLong(), row.size);
    EXPECT_FALSE(proto.has_source_code_info());
  }
}

TEST(SchemaDescriptor, FilesImportEachOtherByBareNameInDeclaredOrder) {
  const struct {
    const char* file;
    std::vector<std::string> imports;
  } rows[] = {
      {"common.proto", {}},
      {"sensorcommon.proto", {"common.proto"}},
      {"annotationmodel.proto", {"common.proto"}},
      {"scannersensor.proto", {"common.proto", "sensorcommon.proto"}},
      {"lidar.proto", {"sensorcommon.proto", "scannersensor.proto"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const FileDescriptor* file = findFile(row.file);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "pb");
    std::vector<std::string> imports;
    for (int i = 0; i < file->dependency_count(); ++i)
      imports.push_back(file->dependency(i)->name());
    // Vector equality also compares positions, so swapping two imports fails just as a missing one
    // does.
    EXPECT_EQ(imports, row.imports);
  }
}

// The lidar file has no size to check against, so its declarations are
// compared one by one.
TEST(SchemaDescriptor, LidarFileDeclaresItsThreeMessagesExactly) {
  const FileDescriptor* file = findFile("lidar.proto");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> declared;
  for (int m = 0; m < file->message_type_count(); ++m) {
    const auto* message = file->message_type(m);
    for (int f = 0; f < message->field_count(); ++f) {
      const auto* field = message->field(f);
      // Message fields give their full name, such as pb.LidarSensor. For scalars message_type() is
      // null and type_name() gives the schema keyword, such as double.
      std::string type =
          field->message_type() ? field->message_type()->full_name() : field->type_name();
      declared.push_back(message->name() + " " + std::to_string(field->number()) + " " +
                         (field->is_repeated() ? "repeated " : "optional ") + field->name() + " " +
                         type + (field->has_default_value() ? " default" : ""));
    }
  }
  const std::vector<std::string> expected = {
      "LidarSensor 1 optional scannersensor pb.ScannerSensor",
      "LidarSensor 2 optional atmosphericTransmittancePerc double",
      "LidarModel 1 repeated sensor pb.LidarSensor",
      "LidarModel 2 repeated object pb.SensorDetectable",
      "LidarModel 3 repeated targetReflectionProperties pb.TargetReflectionProperty",
      "LidarModel 4 optional sensorModelBase pb.SensorModelBase",
      "TargetReflectionProperty 1 optional targetTypeName string",
      "TargetReflectionProperty 2 optional reflectionPercentage double",
      "TargetReflectionProperty 3 optional targetTypeId int32",
  };
  // Entries follow declaration order, so a moved, added or dropped field fails as well as a
  // renamed or renumbered one.
  EXPECT_EQ(declared, expected);
  EXPECT_EQ(file->enum_type_count(), 0);
}

TEST(SchemaDescriptor, GeneratedClassesAreTheRegisteredTypes) {
  const DescriptorPool* pool = DescriptorPool::generated_pool();
  EXPECT_EQ(pool->FindMessageTypeByName("pb.Pose"), pb::Pose::descriptor());
  // The pool separates a nested type from its parent with a dot, while the generated class name
  // joins them with an underscore.
  EXPECT_EQ(pool->FindMessageTypeByName("pb.SensorAssignment.SensorInfo"),
            pb::SensorAssignment_SensorInfo::descriptor());
  EXPECT_EQ(pool->FindMessageTypeByName("pb.ScannerSensor.BeamInfo"),
            pb::ScannerSensor_BeamInfo::descriptor());
  EXPECT_EQ(pool->FindMessageTypeByName("pb.LidarModel"), pb::LidarModel::descriptor());
  EXPECT_NE(pb::SensorsAnnotationsModel::descriptor(), pb::CustomAnnotationsModel::descriptor());
}

// A second library that uses the messages shares the one registration: had
// it registered a file again, the protobuf runtime would abort the load.
TEST(SchemaRegistration, SecondLoadedLibrarySharesTheOneRegistration) {
  // RTLD_NOW resolves the library's symbols during the load, so an unresolved one fails here and
  // not at a later call. RTLD_LOCAL keeps its symbols out of the global scope, which leaves dlsym
  // as the way to the probes.
  void* module = dlopen(SCHEMA_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Probe = const void* (*)();
  // Lookup by plain name works because the probes are exported with C linkage, hence unmangled.
  auto lidarModel = reinterpret_cast<Probe>(dlsym(module, "schemaProbeLidarModelDescriptor"));
  auto commonFile = reinterpret_cast<Probe>(dlsym(module, "schemaProbeCommonFile"));
  ASSERT_NE(lidarModel, nullptr);
  ASSERT_NE(commonFile, nullptr);
  EXPECT_EQ(lidarModel(), pb::LidarModel::descriptor());
  EXPECT_EQ(commonFile(), findFile("common.proto"));
  // The probes must be called before this point, since their code may be unmapped once the library
  // is closed.
  EXPECT_EQ(dlclose(module), 0);
}

// Runs in a fresh child process, so the descriptors are really built for the
// first time while the threads race for them.
TEST(SchemaRegistration, ConcurrentFirstUseIsSafe) {
  // This style runs the test binary anew for the child. A plain fork would inherit descriptors
  // that earlier tests had already built.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        constexpr int kThreads = 8;
        std::atomic<bool> go{false};
        std::vector<const void*> seen(kThreads * 3);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
          // The index is captured by value because the loop changes t while the threads run. The
          // spin on go holds early threads back so that they start together.
          threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            // Each thread writes three slots of its own, thread 2 for example 6, 7 and 8, so the
            // vector needs no lock.
            seen[t * 3] = pb::ScannerSensorResult::descriptor();
            seen[t * 3 + 1] = findFile("annotationmodel.proto");
            pb::LidarModel model;
            model.add_sensor()->mutable_scannersensor()->mutable_sensorbase()->set_uniqueid(t);
            pb::LidarModel copy;
            copy.ParseFromString(model.SerializeAsString());
            seen[t * 3 + 2] = copy.GetReflection();
          });
        }
        go = true;
        for (auto& thread : threads) thread.join();
        for (int t = 1; t < kThreads; ++t) {
          for (int k = 0; k < 3; ++k) {
            // Thread 0 supplies the reference values, and the null test covers its slots too. The
            // exit code carries the verdict to the parent, and _Exit ends the child without
            // running static destructors.
            if (seen[t * 3 + k] != seen[k] || seen[k] == nullptr) std::_Exit(1);
          }
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
