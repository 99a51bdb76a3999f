#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace test_support {

// Makes a locale with "," as the decimal point the global C++ and C locale for
// its lifetime, as a host process may do, and restores the previous one.
// available() is false when no such locale is installed.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previousC_ = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      try {
        std::locale candidate(name);
        if (std::use_facet<std::numpunct<char>>(candidate).decimal_point() != ',') continue;
        previous_ = std::locale::global(candidate);
        name_ = name;
        return;
      } catch (const std::runtime_error&) {
        // Not installed; try the next one.
      }
    }
  }
  ~CommaDecimalLocale() {
    if (name_.empty()) return;
    std::locale::global(previous_);
    std::setlocale(LC_ALL, previousC_.c_str());
  }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool available() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

 private:
  std::locale previous_;
  std::string previousC_;
  std::string name_;
};

}  // namespace test_support
