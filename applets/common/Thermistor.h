// The applets' loggers measure temperature with the same thermistor; each family reads it
// as a ratio of its own width.
#pragma once

namespace pallix::applets {

// °C for the thermistor's resistance ratio r (reading ÷ (full scale − reading)).
double ThermistorCelsius(double ratio);

inline double CelsiusToFahrenheit(double celsius) { return celsius * 1.8 + 32; }

}  // namespace pallix::applets
