#include "datamodel/ThermistorTables.h"

namespace pallix {
namespace {

// PROVISIONAL: the loggers' own 512-entry tables are not at hand. Only nine points
// of each curve are known (k = 0, 64, ..., 448, 511) and that the first 13 entries
// repeat the first value; the entries between are a monotone cubic (Fritsch-Carlson,
// harmonic-mean slopes) through those points, rounded to whole hundredths. Replace
// both tables with the real ones when they turn up.
constexpr int kKnots = 9;
constexpr std::array<int, kKnots> kKnotK = {12, 64, 128, 192, 256, 320, 384, 448, 511};

constexpr double Abs(double v) { return v < 0 ? -v : v; }
constexpr int Round(double v) {
    return v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5);
}

// One-sided slope at an end knot that keeps the curve monotone.
constexpr double EndSlope(double h0, double h1, double d0, double d1) {
    double m = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (m * d0 <= 0) return 0;
    if (d0 * d1 <= 0 && Abs(m) > Abs(3 * d0)) return 3 * d0;
    return m;
}

constexpr ThermistorTable Build(const std::array<int, kKnots>& values) {
    double h[kKnots - 1] = {};
    double d[kKnots - 1] = {};
    for (int i = 0; i < kKnots - 1; ++i) {
        h[i] = kKnotK[i + 1] - kKnotK[i];
        d[i] = (values[i + 1] - values[i]) / h[i];
    }
    double m[kKnots] = {};
    for (int i = 1; i < kKnots - 1; ++i) {
        if (d[i - 1] * d[i] > 0) {
            const double w1 = 2 * h[i] + h[i - 1];
            const double w2 = h[i] + 2 * h[i - 1];
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
        }
    }
    m[0] = EndSlope(h[0], h[1], d[0], d[1]);
    m[kKnots - 1] = EndSlope(h[kKnots - 2], h[kKnots - 3], d[kKnots - 2], d[kKnots - 3]);

    ThermistorTable table{};
    int segment = 0;
    for (int k = 0; k < ThermistorTable::kSize; ++k) {
        if (k <= kKnotK[0]) {
            table.t[k] = static_cast<std::int16_t>(values[0]);
            continue;
        }
        while (k > kKnotK[segment + 1]) ++segment;
        const double s = (k - kKnotK[segment]) / h[segment];
        const double s2 = s * s;
        const double s3 = s2 * s;
        const double y =
            (2 * s3 - 3 * s2 + 1) * values[segment] + (s3 - 2 * s2 + s) * h[segment] * m[segment] +
            (-2 * s3 + 3 * s2) * values[segment + 1] + (s3 - s2) * h[segment] * m[segment + 1];
        table.t[k] = static_cast<std::int16_t>(Round(y));
    }
    for (int k = 0; k + 1 < ThermistorTable::kSize; ++k) {
        table.delta[k] = static_cast<std::int16_t>(table.t[k] - table.t[k + 1]);
    }
    // The last entry's fraction continues the last step.
    table.delta[ThermistorTable::kSize - 1] = table.delta[ThermistorTable::kSize - 2];
    return table;
}

}  // namespace

constinit const ThermistorTable kFirstThermistorTable =
    Build({14943, 8067, 5445, 3811, 2500, 1275, -37, -1769, -7571});
constinit const ThermistorTable kSecondThermistorTable =
    Build({30098, 17720, 13000, 10061, 7700, 5495, 3132, 15, -10428});

}  // namespace pallix
