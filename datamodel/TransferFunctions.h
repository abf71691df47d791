// Transfer functions of the multichannel family: each turns one or two 16-bit
// inputs into a value, given parameter bytes assembled from the sensor table.
// Floats in parameter blocks are big-endian IEEE singles.
#pragma once

#include <cstdint>
#include <span>

namespace pallix {

// Result of a routine whose parameter bytes are unusable (a flag or mode byte
// outside its values, too few bytes, or coefficients that give no finite value),
// and of GetTransferFunction for a number without a routine. The sensor table
// reports the same code for its own errors.
inline constexpr int kTransferBadParameter = 28;

// Writes the value and returns 0, or returns kTransferBadParameter and leaves the
// value untouched. The second input is ignored by one-input routines.
using TransferFunction = int (*)(float& value, std::span<const std::uint8_t> params,
                                 std::uint16_t input1, std::uint16_t input2);

struct TransferFunctionInfo {
    TransferFunction routine = nullptr;
    std::uint16_t paramLength = 0;  // bytes the routine reads
    std::uint16_t inputCount = 0;
};

// 0 with the routine of the number, or kTransferBadParameter (info cleared).
int GetTransferFunction(unsigned number, TransferFunctionInfo& info);

// °C of a thermistor of resistance r, the curve every thermistor sensor of the suite uses.
double ThermistorCurve(double r);

// step × round(value / step), halves away from zero; a step of 0 leaves the value.
double RoundToResolution(double value, double step);

}  // namespace pallix
