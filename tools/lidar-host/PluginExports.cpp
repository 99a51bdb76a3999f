/*
 * Loads a plug-in library and fills one typed function pointer per listed export, so a constructed
 * object has all of them; the first failure throws out of the constructor.
 */
#include "PluginExports.h"

#include <dlfcn.h>

#include <stdexcept>

#include "ovix/ErrorCodes.h"

namespace lidarhost {

PluginExports::PluginExports(const std::string& path) : path_(path) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
  // not a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw std::runtime_error("cannot load the plug-in '" + path +
                             "': " + (reason ? reason : "unknown reason"));
  }
  const auto lookUp = [&](const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
      throw std::runtime_error("the plug-in '" + path + "' does not export " + name);
    }
    return symbol;
  };
// Each pointer takes its type from the function's declaration in the headers; dlsym checks only
// the name, so a library built against other signatures would go unnoticed.
#define LIDARHOST_EXPORT_LOOKUP(name) name = reinterpret_cast<decltype(&::name)>(lookUp(#name));
  LIDARHOST_EXPORTS(LIDARHOST_EXPORT_LOOKUP)
#undef LIDARHOST_EXPORT_LOOKUP
}

std::string PluginExports::describeFailure(const char* exportName, int code) {
  return std::string(exportName) + " failed with code " + std::to_string(code) + ": " +
         ovix::lastErrorMessage();
}

}  // namespace lidarhost
