/*
 * Converts a thermistor ratio to °C; ratio 1 enters the curve as 10000.
 */
#include "applets/common/Thermistor.h"

#include "datamodel/TransferFunctions.h"

namespace pallix::applets {

double ThermistorCelsius(double ratio) { return ThermistorCurve(ratio * 10000); }

}  // namespace pallix::applets
