#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

// libLidarPlugin.so as a host reaches it: opened with dlopen once per process (never closed),
// symbols looked up by name. Needs LIDAR_PLUGIN_PATH defined by the test target.
namespace test_support {

inline void* pluginLibrary() {
  static void* const library = [] {
    void* opened = dlopen(LIDAR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) throw std::runtime_error(dlerror());
    return opened;
  }();
  return library;
}

// The address of an exported symbol; throws when the plug-in does not export it.
inline void* pluginSymbol(const char* name) {
  void* symbol = dlsym(pluginLibrary(), name);
  if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
  return symbol;
}

template <class Function>
Function* pluginFunction(const char* name) {
  return reinterpret_cast<Function*>(pluginSymbol(name));
}

}  // namespace test_support

// A member holding the plug-in's export of the declared function `name`.
#define VELORIN_PLUGIN_FUNCTION(name) \
  decltype(&::name) name = test_support::pluginFunction<decltype(::name)>(#name);
