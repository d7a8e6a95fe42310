#include "curves/fastcurves.h"

#include "curves/arithmetic.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace fastcurves {
namespace {

using arithmetic::FastTwoSum;
using arithmetic::Horner;
using arithmetic::Nearest;
using arithmetic::TwoProduct;
using arithmetic::TwoSum;

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble sum;
    double error = 0;
    TwoSum(a.hi, b.hi, sum.hi, error);
    error += a.lo + b.lo;
    FastTwoSum(sum.hi, error, sum.hi, sum.lo);
    return sum;
}

// The product to about 2^-104 relative; the result is not normalised (see Add).
DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
    DoubleDouble product;
    TwoProduct(a.hi, b.hi, product.hi, product.lo);
    product.lo += a.hi * b.lo + a.lo * b.hi;
    return product;
}

DoubleDouble Normalised(DoubleDouble a) {
    DoubleDouble n;
    FastTwoSum(a.hi, a.lo, n.hi, n.lo);
    return n;
}

DoubleDouble Negated(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

// Reduction: t = k pi/2 + r, k the integer nearest t 2/pi (|k| <= 4 for |t| <= 7), |r| <= pi/4
// plus the rounding of k. pi/2 = P1 + P2 + P3 + under 2^-160, P1 and P2 of 50 significant bits,
// so that k P1 and k P2 are exact. For k != 0, |t| > 1/2 is a multiple of 2^-53 and k P1 one of
// 2^-49, so t - k P1, under 1, is exact too; the two-sum with k P2 is exact, and only k P3 and
// the last sum round, at 2^-150. The double t nearest a multiple of pi/2 in the covered range is
// some 2^-60 from it, so r keeps more than 90 correct bits.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kP1 = 0x1.921fb54442d18p+0;
constexpr double kP2 = 0x1.1a62633145c08p-54;
constexpr double kP3 = -0x1.1f1976b7ed8fcp-106;

DoubleDouble Reduce(double t, int& quadrant) {
    const double k = Nearest(t * kTwoOverPi);
    quadrant = static_cast<int>(k) & 3;
    if (k == 0) {
        return {t, 0};
    }
    const double a = t - k * kP1;
    DoubleDouble r;
    double error = 0;
    TwoSum(a, -(k * kP2), r.hi, error);
    TwoSum(r.hi, error - k * kP3, r.hi, r.lo);
    return r;
}

// sin(j/16) and cos(j/16) for j = 0 ... 15, each as the double nearest it and the double
// nearest the rest.
struct SineCosine {
    DoubleDouble sin;
    DoubleDouble cos;
};
constexpr SineCosine kSixteenths[] = {
    {{0x0.0p+0, 0x0.0p+0}, {0x1.0000000000000p+0, 0x0.0p+0}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58},
     {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55},
     {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.73b7680dea578p-1, -0x1.2248306dc12a2p-56}, {0x1.6018526f563dfp-1, 0x1.46ca5e0e432d0p-55}},
    {{0x1.88fb7640b8da2p-1, -0x1.49987c11efaa3p-55}, {0x1.4830bd7d4ceb3p-1, 0x1.df77ff20d5448p-55}},
    {{0x1.9cb6a9bbce64bp-1, -0x1.4f3e7a32f8d0cp-56}, {0x1.2f011326420e4p-1, 0x1.8e30efe9e96c2p-56}},
};

// sin r and cos r for |r.hi| <= 0.8: r = j/16 + b with |b| <= 1/32, and
// sin r = sin(j/16) cos b + cos(j/16) sin b, cos r = cos(j/16) cos b - sin(j/16) sin b.
// sin b and cos b are Taylor polynomials; their leading terms are carried as pairs, the rest,
// under 2^-12 of the whole, in plain double, which leaves under 2^-64 of error. Neither sum
// cancels more than one bit: for j != 0 the first term is at least twice the second.
// (sin b - b) / b^3 and (cos b - 1 + b^2/2) / b^4 in powers of b^2, to b^9 and b^8.
constexpr double kSineB[] = {-1.0 / 6, 1.0 / 120, -1.0 / 5040, 1.0 / 362880};
constexpr double kCosineB[] = {1.0 / 24, -1.0 / 720, 1.0 / 40320};

SineCosine Kernel(DoubleDouble r) {
    const double j = Nearest(r.hi * 16);
    const double b = r.hi - j * 0.0625; // exact: j/16 is within a factor 2 of r.hi, or 0
    double z = 0;                       // b^2 = z + zError
    double zError = 0;
    TwoProduct(b, b, z, zError);
    const double sineRest = b * z * Horner(kSineB, z);
    const DoubleDouble sinB{b, r.lo * (1 - 0.5 * z) + sineRest};
    DoubleDouble cosB;
    FastTwoSum(1.0, -0.5 * z, cosB.hi, cosB.lo);
    cosB.lo += -0.5 * zError - b * r.lo + z * z * Horner(kCosineB, z);

    const int index = static_cast<int>(j);
    const SineCosine& c = kSixteenths[index < 0 ? -index : index];
    const DoubleDouble sinC = index < 0 ? Negated(c.sin) : c.sin;
    return {Add(Multiply(sinC, cosB), Multiply(c.cos, sinB)),
            Add(Multiply(c.cos, cosB), Negated(Multiply(sinC, sinB)))};
}

// 2^(j/32) for j = 0 ... 31, as the double nearest it and the double nearest the rest.
constexpr DoubleDouble kPowersOfTwo[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
};

// e^s for |s| <= 1: s = m ln2/32 + u with m the integer nearest s 32/ln2 (|m| <= 47) and
// |u| <= ln2/64, so e^s = 2^(m div 32) 2^((m mod 32)/32) e^u. ln2/32 = L1 + L2 + under 2^-107,
// L1 of 46 significant bits: m L1 is exact, and so is s.hi - m L1 (for m != 0, |s.hi| >= ln2/64
// is a multiple of 2^-59, m L1 one of 2^-51, and the difference is under 2^-6). e^u - 1 is its
// Taylor polynomial to u^8; past u, under 2^-14 of the whole, it is summed in plain double.
// (e^u - 1 - u) / u^2 in powers of u, to u^8.
constexpr double kExpU[] = {1.0 / 2,   1.0 / 6,    1.0 / 24,   1.0 / 120,
                            1.0 / 720, 1.0 / 5040, 1.0 / 40320};
constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep+5;
constexpr double kL1 = 0x1.62e42fefa3a00p-6;
constexpr double kL2 = -0x1.0ca86c3898d00p-54;

DoubleDouble Exp(DoubleDouble s) {
    const double m = Nearest(s.hi * kThirtyTwoOverLn2);
    const double a = s.hi - m * kL1;
    double u = 0;
    double uError = 0;
    TwoSum(a, s.lo - m * kL2, u, uError);
    const double rest = uError * (1 + u) + u * u * Horner(kExpU, u);

    const int exponent = static_cast<int>(m);
    const DoubleDouble& power = kPowersOfTwo[exponent & 31];
    // power (1 + u + rest) = power + power u + power rest
    DoubleDouble product;
    TwoProduct(power.hi, u, product.hi, product.lo);
    DoubleDouble e;
    double error = 0;
    TwoSum(power.hi, product.hi, e.hi, error);
    error += product.lo + power.hi * rest + power.lo * (1 + u);
    FastTwoSum(e.hi, error, e.hi, e.lo);
    // 2^(m div 32), exactly: m div 32 is -2 ... 1.
    const double scale =
        std::bit_cast<double>(static_cast<std::uint64_t>(1023 + (exponent >> 5)) << 52);
    return {e.hi * scale, e.lo * scale};
}

constexpr std::uint64_t kMagnitude = 0x7fffffffffffffffULL;
constexpr std::uint64_t kExponentBits = 0x7ff0000000000000ULL;
constexpr std::uint64_t kFractionBits = 0x000fffffffffffffULL;

} // namespace

bool Covers(double x) {
    // The margin allows for the roundings of a 64-bit significand; with another long double the
    // extended computation rounds otherwise, and does all. The pairs' exact sums and products
    // need double operations rounded to double (not so where x87 evaluates them, on i386).
    if constexpr (std::numeric_limits<long double>::digits != 64 || FLT_EVAL_METHOD != 0) {
        return false;
    }
    // In the bits, so that no comparison raises an exception for a signalling NaN.
    const std::uint64_t magnitude = std::bit_cast<std::uint64_t>(x) & kMagnitude;
    return magnitude >= std::bit_cast<std::uint64_t>(0x1p-30) &&
           magnitude <= std::bit_cast<std::uint64_t>(3.5);
}

Shared Approximate(double x) {
    int quadrant = 0;
    const SineCosine r = Kernel(Reduce(2 * x, quadrant));
    DoubleDouble sin;
    DoubleDouble cos;
    switch (quadrant) {
    case 0:
        sin = r.sin;
        cos = r.cos;
        break;
    case 1:
        sin = r.cos;
        cos = Negated(r.sin);
        break;
    case 2:
        sin = Negated(r.sin);
        cos = Negated(r.cos);
        break;
    default:
        sin = Negated(r.cos);
        cos = r.sin;
        break;
    }
    return {Exp(sin), cos};
}

DoubleDouble Derivative(const Shared& shared) {
    const DoubleDouble product = Normalised(Multiply(shared.cos, shared.expSin));
    return {2 * product.hi, 2 * product.lo};
}

bool RoundsSurely(DoubleDouble v, double& rounded) {
    // Work on |v|: the value lies within margin of magnitude + lo, and rounds to hi when all of
    // that interval lies strictly between the midpoints to hi's neighbours.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v.hi) & kMagnitude;
    const double magnitude = std::bit_cast<double>(bits);
    const double lo = v.hi < 0 ? -v.lo : v.lo;
    const double ulp = std::bit_cast<double>(bits & kExponentBits) * 0x1p-52;
    const double below = (bits & kFractionBits) == 0 ? ulp / 2 : ulp; // gap to the next lower
    const double margin = magnitude * kDecisionMargin;
    if (lo + margin < ulp / 2 && lo - margin > -below / 2) {
        rounded = v.hi;
        return true;
    }
    return false;
}

} // namespace fastcurves
