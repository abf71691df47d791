/*
 * Turns raw 16-bit sensor inputs into physical values through routines looked up by number. A
 * caller gets a routine from GetTransferFunction and passes it parameter bytes and inputs; the
 * routine checks the parameter length before it reads a float, computes in double, and converts to
 * float in Finish. The routines that need a temperature from a thermistor share ThermistorCelsius,
 * and both dew point routines end in Psychrometric. Nothing is kept between calls.
 */
#include "datamodel/TransferFunctions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "datamodel/ByteOrder.h"

namespace pallix {

namespace {

using Params = std::span<const std::uint8_t>;

constexpr int kOk = 0;

// Parameter layout of a temperature sensor block (13 bytes): P0, P1, resolution, flag.
constexpr std::size_t kThermistorLength = 13;

// Reads four bytes with no length check of its own, so callers test params.size() first.
double FloatAt(Params params, std::size_t offset) { return GetFloatBE(params.data() + offset); }

// An input of 0 would put a logarithm on zero.
double NonZero(std::uint16_t v) { return v == 0 ? 1.0 : v; }

// Coefficients from a sensor description can drive the curves outside every real
// value (a negative resistance, a zero denominator); such a value is refused
// rather than handed on as a reading.
int Finish(float& value, double x) {
    // A finite double can still exceed the float range, where the conversion has no defined
    // result, so both cases are refused before value is written.
    if (!std::isfinite(x) || std::fabs(x) > FLT_MAX) return kTransferBadParameter;
    value = static_cast<float>(x);
    return kOk;
}

double CelsiusToFahrenheit(double t) { return t * 1.8 + 32; }

// Routine 1 before it hands the value out: °C of a thermistor divider.
int ThermistorCelsius(Params params, std::uint16_t input, double& t) {
    if (params.size() < kThermistorLength || params[12] != 0) return kTransferBadParameter;
    const double p0 = FloatAt(params, 0);
    const double p1 = FloatAt(params, 4);
    const double v = NonZero(input);
    double r;
    // Both branches turn the input's share of full scale into a resistance relative to p0. At v =
    // 32768 the share is 0.5, with p1 = 0 and p1 = 10000 alike, and r equals p0. v is at most
    // 65535, so 65536 - v never reaches zero.
    if (p1 != 0) {
        const double h = p1 + 20000;
        double l = 10000 / h;
        l = l + v * ((p1 + 10000) / h - l) / 65536;
        r = p0 * l / (1 - l);
    } else {
        r = p0 * v / (65536 - v);
    }
    t = ThermistorCurve(r);
    // A negative r makes the logarithm NaN, which is caught here before callers round or convert
    // it.
    return std::isfinite(t) ? kOk : kTransferBadParameter;
}

// Relative humidity of the resistive sensor compensated for temperature t, unclamped.
double CompensatedHumidity(double t, std::uint16_t input) {
    const double w = NonZero(input);
    // The log ratio is 0 at mid-scale, leaving just the last bracket: at w = 32768 and t = 25 the
    // result is 53.093 - 10.132 + 1.148, about 44.1 %.
    const double l = std::log(w / (65536 - w));
    return l * (l * (0.57446 + 0.0097718 * t + 0.00023759 * t * t) +
                (0.00041644 * t * t - 0.047723 * t - 8.0074)) +
           (53.093 - 0.40529 * t + 0.0018372 * t * t);
}

// Routine 10 before it hands the value out.
int CapacitiveHumidity(Params params, std::uint16_t input, double& rh) {
    if (params.size() < 12) return kTransferBadParameter;
    const double p0 = FloatAt(params, 0);
    const double p1 = FloatAt(params, 4);
    const double c = (input / 256.0 - 10) / (p1 + 10 - 0.317 * p0);
    rh = RoundToResolution(202.393 * c + 2609.44 * c * c - 6813.73 * c * c * c + 0.04,
                           FloatAt(params, 8));
    return std::isfinite(rh) ? kOk : kTransferBadParameter;
}

// Dew point (mode 0 °C, mode 1 °F) or absolute humidity (mode 2) of t °C and rh %.
int Psychrometric(double t, double rh, std::uint8_t mode, double temperatureResolution,
                  double humidityResolution, double& result) {
    if (mode > 2) return kTransferBadParameter;
    rh = std::max(std::min(rh, 100.0), 0.3);
    // Keeps t + 237.3 at 1.3 or more, so the division in the exponent stays clear of zero.
    t = std::max(t, -236.0);
    double e = 0.6108 * std::exp(17.27 * t / (t + 237.3)) * rh / 100;
    if (mode == 2) {
        result = RoundToResolution(e * 0.145038 * 14923 / (t + 273), humidityResolution);
        return kOk;
    }
    // At the lower limit of t the exponential underflows to 0, and the logarithm below needs a
    // positive argument. The negated test also catches NaN.
    if (!(e > 0)) e = 0.0001;
    // Inverts the vapour pressure formula above: t = 20 at 100 % gives x = 20 / 257.3 = 0.0777,
    // and 237.3x / (1 - x) returns 20.
    const double x = std::log(e / 0.6108) / 17.27;
    double dewPoint = 237.3 * x / (1 - x);
    if (mode == 1) dewPoint = CelsiusToFahrenheit(dewPoint);
    // Deliberately coarser in °F: twice the temperature resolution.
    result = RoundToResolution(dewPoint, temperatureResolution * (mode + 1));
    return kOk;
}

int Thermistor(float& value, Params params, std::uint16_t u, std::uint16_t) {
    double t;
    if (const int rc = ThermistorCelsius(params, u, t); rc != kOk) return rc;
    return Finish(value, t);
}

int Temperature(float& value, Params params, std::uint16_t u, std::uint16_t) {
    if (params.size() < 14) return kTransferBadParameter;
    double t;
    if (const int rc = ThermistorCelsius(params, u, t); rc != kOk) return rc;
    // Converted before rounding, so the resolution applies in the unit handed out.
    if (params[13] == 1) t = CelsiusToFahrenheit(t);
    return Finish(value, RoundToResolution(t, FloatAt(params, 8)));
}

int UncompensatedHumidity(float& value, Params params, std::uint16_t u, std::uint16_t) {
    if (params.size() < 4) return kTransferBadParameter;
    const double v = NonZero(u);
    const double l = std::log(v / (65536 - v));
    const double rh = l * (0.90443316 * l - 8.85574904) + 45.0658248;
    return Finish(value, RoundToResolution(std::clamp(rh, 0.0, 100.0), FloatAt(params, 0)));
}

// Shares its name with the helper above; the argument list tells them apart, and kTable takes this
// one because its field is a TransferFunction.
int CompensatedHumidity(float& value, Params params, std::uint16_t u, std::uint16_t w) {
    if (params.size() < 17) return kTransferBadParameter;
    double t;
    if (const int rc = ThermistorCelsius(params, u, t); rc != kOk) return rc;
    const double rh = std::clamp(CompensatedHumidity(t, w), 0.0, 100.0);
    return Finish(value, RoundToResolution(rh, FloatAt(params, 13)));
}

int DewPoint(float& value, Params params, std::uint16_t u, std::uint16_t w) {
    if (params.size() < 18) return kTransferBadParameter;
    double t;
    if (const int rc = ThermistorCelsius(params, u, t); rc != kOk) return rc;
    double result;
    const int rc = Psychrometric(t, CompensatedHumidity(t, w), params[17], FloatAt(params, 8),
                                 FloatAt(params, 13), result);
    return rc != kOk ? rc : Finish(value, result);
}

// Divides by 65536, so input 0 gives low while the largest input stays just short of high: with 0
// and 100, input 32768 gives 50.
double LinearValue(Params params, std::uint16_t v) {
    const double low = FloatAt(params, 0);
    const double high = FloatAt(params, 4);
    return low + (high - low) * v / 65536;
}

int Linear(float& value, Params params, std::uint16_t u, std::uint16_t) {
    if (params.size() < 12) return kTransferBadParameter;
    return Finish(value, RoundToResolution(LinearValue(params, u), FloatAt(params, 8)));
}

// Inputs u = 1152 and w = 2432 stand for bytes 5 and 10: (2432 + 128) / 256 = 10, and 1152 + 10 -
// 128 = 1034, which is 4 × 256 + 10. Temperature then evaluates the sum with the same parameter
// layout.
int HighResolutionTemperature(float& value, Params params, std::uint16_t u, std::uint16_t w) {
    // The second byte adds the low eight bits to the first; inputs are 16-bit.
    const int combined = u + ((w + 128) / 256 % 512) - 128;
    return Temperature(value, params, static_cast<std::uint16_t>(combined), 0);
}

int Capacitive(float& value, Params params, std::uint16_t u, std::uint16_t) {
    double rh;
    if (const int rc = CapacitiveHumidity(params, u, rh); rc != kOk) return rc;
    return Finish(value, rh);
}

// Undoes an input formed as byte × 256 - 128: 1152 + 128 is 1280, and 1280 / 256 is byte 5.
int RawByte(float& value, Params, std::uint16_t u, std::uint16_t) {
    return Finish(value, (u + 128) / 256);
}

int CapacitiveDewPoint(float& value, Params params, std::uint16_t u, std::uint16_t w) {
    // The mode byte follows the 13-byte temperature and 12-byte humidity blocks.
    if (params.size() < 26) return kTransferBadParameter;
    double t;
    if (const int rc = ThermistorCelsius(params, u, t); rc != kOk) return rc;
    double rh;
    if (const int rc = CapacitiveHumidity(params.subspan(13), w, rh); rc != kOk) return rc;
    double result;
    const int rc =
        Psychrometric(t, rh, params[25], FloatAt(params, 8), FloatAt(params, 21), result);
    return rc != kOk ? rc : Finish(value, result);
}

int LinearFahrenheit(float& value, Params params, std::uint16_t u, std::uint16_t) {
    if (params.size() < 12) return kTransferBadParameter;
    return Finish(
        value, RoundToResolution(CelsiusToFahrenheit(LinearValue(params, u)), FloatAt(params, 8)));
}

struct TableEntry {
    unsigned number;
    TransferFunctionInfo info;
};

// The numbers have gaps, such as 7 and 8, so entries are searched by number rather than indexed.
// Each length equals the size its routine demands.
constexpr TableEntry kTable[] = {
    {1, {Thermistor, 13, 1}},
    {2, {Temperature, 14, 1}},
    {3, {UncompensatedHumidity, 4, 1}},
    {4, {CompensatedHumidity, 17, 2}},
    {5, {DewPoint, 18, 2}},
    {6, {Linear, 12, 1}},
    {9, {HighResolutionTemperature, 14, 2}},
    {10, {Capacitive, 12, 1}},
    {11, {RawByte, 0, 1}},
    {12, {CapacitiveDewPoint, 26, 2}},
    {13, {LinearFahrenheit, 12, 1}},
};

}  // namespace

int GetTransferFunction(unsigned number, TransferFunctionInfo& info) {
    for (const TableEntry& entry : kTable) {
        if (entry.number == number) {
            info = entry.info;
            return kOk;
        }
    }
    info = {};
    return kTransferBadParameter;
}

double ThermistorCurve(double r) {
    // A fourth-degree polynomial in log10 of the resistance: r = 10000 gives y = 4 and about 24.98
    // °C.
    const double y = std::log10(r);
    return 560.112 - 267.344 * y + 51.576 * y * y - 5.539 * y * y * y + 0.24814 * y * y * y * y;
}

double RoundToResolution(double value, double step) {
    if (step == 0) return value;
    // Counts steps, then rounds by sign: 2.37 at step 0.1 is 23.7 and floor(24.2) gives 2.4, while
    // -2.5 at step 1 becomes ceil(-3.0) = -3.
    const double y = value / step;
    return step * (y >= 0 ? std::floor(y + 0.5) : std::ceil(y - 0.5));
}

}  // namespace pallix
