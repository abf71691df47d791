// Switches the process's C locale to one that writes a decimal comma, as Qt does on
// a German desktop, for the life of a scope. When no such locale is installed, the one
// the build compiled from the system's locale sources into the build tree is used.
#pragma once

#include <string>

namespace pallix::test {

class CommaLocale {
  public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when no comma locale could be had; the test should then fail, not pass.
    bool Active() const { return active_; }

  private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace pallix::test
