// SPDX-License-Identifier: MIT
#include "engine/det_math.h"

#include <cmath>
#include <limits>

// Every routine below reduces its argument with exact or correctly rounded
// double operations and evaluates a fixed polynomial in a fixed order, so a
// float argument gives the same float result on any IEEE 754 machine. Only
// sqrt, floor, frexp, ldexp and fmod come from <cmath>: IEEE 754 defines each
// of them exactly.

namespace engine::det {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kHalfPiLo = 6.12323399573676603587e-17;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kTwoPi = 6.28318530717958623200e+00;
// pi/2 in three parts of 33 bits each, so that k * part is exact for the
// quadrant counts used here (|k| < 2^20).
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;

// sin and cos of r, |r| <= pi/4: minimax polynomials good to double precision.
double SinKernel(double r) {
  const double z = r * r;
  const double p = -1.66666666666666324348e-01 +
                   z * (8.33333333332248946124e-03 +
                        z * (-1.98412698298579493134e-04 +
                             z * (2.75573137070700676789e-06 +
                                  z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
  return r + r * z * p;
}

double CosKernel(double r) {
  const double z = r * r;
  const double p = 4.16666666666666019037e-02 +
                   z * (-1.38888888888741095749e-03 +
                        z * (2.48015872894767294178e-05 +
                             z * (-2.75573143513906633035e-07 +
                                  z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
  return 1.0 - 0.5 * z + z * z * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (a little more for huge x); returns k mod 4.
int Reduce(double x, double& r) {
  // Very large angles are first brought near zero by an exact remainder;
  // they carry no useful precision anyway, only the determinism matters.
  if (std::fabs(x) > 1.0e5) x = std::fmod(x, kTwoPi);
  const double k = std::floor(x * kTwoOverPi + 0.5);
  r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  const long q = static_cast<long>(k);
  return static_cast<int>(q & 3);
}

void SinCosD(double x, double& s, double& c) {
  if (x == 0.0) {  // keeps the sign of a zero
    s = x;
    c = 1.0;
    return;
  }
  double r;
  const int q = Reduce(x, r);
  const double sr = SinKernel(r), cr = CosKernel(r);
  switch (q) {
    case 0:
      s = sr;
      c = cr;
      break;
    case 1:
      s = cr;
      c = -sr;
      break;
    case 2:
      s = -sr;
      c = -cr;
      break;
    default:
      s = -cr;
      c = sr;
      break;
  }
}

// atan for any double, by the classic split of the range into five intervals
// around atan(0.5), atan(1), atan(1.5) and pi/2.
double AtanD(double x) {
  static constexpr double kHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                   9.82793723247329054082e-01, 1.57079632679489655800e+00};
  static constexpr double kLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                   1.39033110312309984516e-17, 6.12323399573676603587e-17};
  static constexpr double kT[] = {
      3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
      -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
      6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
      -3.65315727442169155270e-02, 1.62858201153657823623e-02};
  if (std::isnan(x)) return x;
  const bool negative = std::signbit(x);
  double ax = std::fabs(x);
  if (ax > 1.0e17) return negative ? -(kHalfPi + kHalfPiLo) : kHalfPi + kHalfPiLo;
  int id;
  if (ax < 0.4375) {
    id = -1;
  } else if (ax < 1.1875) {
    if (ax < 0.6875) {
      id = 0;
      ax = (2.0 * ax - 1.0) / (2.0 + ax);
    } else {
      id = 1;
      ax = (ax - 1.0) / (ax + 1.0);
    }
  } else if (ax < 2.4375) {
    id = 2;
    ax = (ax - 1.5) / (1.0 + 1.5 * ax);
  } else {
    id = 3;
    ax = -1.0 / ax;
  }
  const double z = ax * ax;
  const double w = z * z;
  const double s1 = z * (kT[0] + w * (kT[2] + w * (kT[4] + w * (kT[6] + w * (kT[8] + w * kT[10])))));
  const double s2 = w * (kT[1] + w * (kT[3] + w * (kT[5] + w * (kT[7] + w * kT[9]))));
  double r;
  if (id < 0) {
    r = ax - ax * (s1 + s2);
  } else {
    r = kHi[id] - ((ax * (s1 + s2) - kLo[id]) - ax);
  }
  return negative ? -r : r;
}

double Atan2D(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return kNaN;
  const bool yNeg = std::signbit(y);
  const double pi = kPi + kPiLo, halfPi = kHalfPi + kHalfPiLo;
  if (std::isinf(x) || std::isinf(y)) {
    double r;
    if (std::isinf(x) && std::isinf(y)) {
      r = x > 0 ? 0.5 * halfPi : 1.5 * halfPi;
    } else if (std::isinf(x)) {
      r = x > 0 ? 0.0 : pi;
    } else {
      r = halfPi;
    }
    return yNeg ? -r : r;
  }
  if (x == 0.0) {
    if (y == 0.0) return std::signbit(x) ? (yNeg ? -pi : pi) : y;
    return yNeg ? -halfPi : halfPi;
  }
  if (y == 0.0) return x > 0 ? y : (yNeg ? -pi : pi);
  // For float arguments y / x neither overflows nor underflows in double.
  const double a = AtanD(y / x);
  if (x > 0) return a;
  return yNeg ? (a - kPi) - kPiLo : (a + kPi) + kPiLo;
}

double ExpD(double x) {
  if (std::isnan(x)) return x;
  if (x > 200.0) return kInf;  // beyond any float
  if (x < -200.0) return 0.0;  // below any float
  const double k = std::floor(x * kInvLn2 + 0.5);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
  // Taylor series to r^14 / 14!, summed from the small end.
  double p = 1.0;
  for (int n = 14; n >= 1; --n) p = 1.0 + r * p / n;
  return std::ldexp(p, static_cast<int>(k));
}

double LogD(double x) {
  if (std::isnan(x) || x < 0.0) return kNaN;
  if (x == 0.0) return -kInf;
  if (std::isinf(x)) return x;
  int e;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    --e;
  }
  // log m = 2 atanh s with s = (m - 1) / (m + 1), |s| <= 0.172.
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  double series = 0.0;
  for (int k = 11; k >= 1; --k) series = z * (1.0 / (2 * k + 1) + series);
  return e * kLn2Hi + (e * kLn2Lo + 2.0 * s * (1.0 + series));
}

float ToFloat(double d) { return static_cast<float>(d); }

}  // namespace

void SinCos(float x, float& s, float& c) {
  if (!std::isfinite(x)) {
    s = c = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  double sd, cd;
  SinCosD(x, sd, cd);
  s = ToFloat(sd);
  c = ToFloat(cd);
}

float Sin(float x) {
  float s, c;
  SinCos(x, s, c);
  return s;
}

float Cos(float x) {
  float s, c;
  SinCos(x, s, c);
  return c;
}

float Tan(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  double s, c;
  SinCosD(x, s, c);
  return ToFloat(s / c);
}

float Atan(float x) { return ToFloat(AtanD(x)); }

float Atan2(float y, float x) { return ToFloat(Atan2D(y, x)); }

float Asin(float x) {
  const double d = x;
  if (!(std::fabs(d) <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
  return ToFloat(Atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float Acos(float x) {
  const double d = x;
  if (!(std::fabs(d) <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
  return ToFloat(Atan2D(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Exp(float x) { return ToFloat(ExpD(x)); }

float Exp2(float x) { return ToFloat(ExpD(static_cast<double>(x) * kLn2)); }

float Log(float x) { return ToFloat(LogD(x)); }

float Log2(float x) { return ToFloat(LogD(x) * kInvLn2); }

float Pow(float xf, float yf) {
  const double x = xf, y = yf;
  if (y == 0.0 || x == 1.0) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  const bool yInteger = std::floor(y) == y;
  const bool yOdd = yInteger && std::fabs(y) < 1.0e16 && std::fmod(std::fabs(y), 2.0) == 1.0;
  const double ax = std::fabs(x);
  if (std::isinf(y)) {
    if (ax == 1.0) return 1.0f;
    return (ax > 1.0) == (y > 0.0) ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  if (x < 0.0 && !yInteger) return std::numeric_limits<float>::quiet_NaN();
  double r;
  if (ax == 0.0) {
    r = y > 0.0 ? 0.0 : kInf;
  } else if (std::isinf(ax)) {
    r = y > 0.0 ? kInf : 0.0;
  } else {
    r = ExpD(y * LogD(ax));
  }
  const bool negative = std::signbit(x) && yOdd;
  return ToFloat(negative ? -r : r);
}

}  // namespace engine::det
