// Pins the process's time zone for the life of a scope.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace pallix::test {

class TzGuard {
  public:
    explicit TzGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TzGuard() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TzGuard(const TzGuard&) = delete;
    TzGuard& operator=(const TzGuard&) = delete;

  private:
    std::optional<std::string> previous_;
};

// US Eastern time with today's rules, spelled out so no zone database is needed.
inline constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace pallix::test
