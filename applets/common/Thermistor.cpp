#include "applets/common/Thermistor.h"

#include <cmath>

namespace pallix::applets {

double ThermistorCelsius(double ratio) {
    const double c = std::log10(ratio * 10000);
    return 560.112 - 267.344 * c + 51.576 * c * c - 5.539 * c * c * c + 0.24814 * c * c * c * c;
}

}  // namespace pallix::applets
