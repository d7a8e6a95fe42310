#include "curves/sincos.h"

#include "curves/arithmetic.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <math.h> // sincosl

namespace {

using arithmetic::FastTwoSum;
using arithmetic::Horner;
using arithmetic::Nearest;
using arithmetic::TwoProduct;
using arithmetic::TwoSum;

constexpr bool kExtendedFormat = std::numeric_limits<Extended>::digits == 64;

// Reduction: t = k pi/2 + r with k the integer nearest t 2/pi, so |k| <= 4 for |t| <= 7, and
// |r| <= pi/4 (plus the rounding of k, under 2^-48). r is kept as a head h and a tail l.
//
// pi/2 is split into P1 + P2 + P3 (+ under 2^-188). P1 and P2 have 61 significant bits, so
// k*P1 and k*P2 are exact for |k| <= 4. t - k*P1 is exact for every k != 0: then |t| > 1/2,
// so t is a multiple of 2^-64, k*P1 is a multiple of 2^-60, and the difference, at most
// pi/4 + 2^-48 < 1, is a multiple of 2^-64 below 1, which 64 bits hold. Subtracting k*P2 is
// made exact by a two-sum; only k*P3, the 2^-123 part, and the sum of the two small terms are
// rounded. So h + l is within 2^-129 |r| + 2^-184 of r.
//
// The worst cancellation: the double closest to a multiple of pi/2 in the sampling range
// (t = 2x for x in [-pi, pi]) is 2^-53.86 from pi/2, where r keeps 128 correct bits; over all
// extended t within the bound the closest is 2^-65.11 from pi/2, which leaves 118 bits.
constexpr Extended kTwoOverPi = 0xa2f9836e4e44152ap-64L;
constexpr Extended kP1 = 0xc90fdaa22168c238p-63L;
constexpr Extended kP2 = -0xcece675d1fc8f8c8p-125L;
constexpr Extended kP3 = -0xed6fdb1f77598339p-187L;

// Taylor coefficients, each rounded to extended: (-1)^n / (2n+1)! for the sine from n = 2,
// (-1)^n / (2n)! for the cosine from n = 2, and -1/6 as a head and a tail. For |x| <= 0.786
// the first term left out is below 2^-82 (sine) and 2^-77 (cosine) of the result.
constexpr Extended kMinusSixthHead = -0xaaaaaaaaaaaaaaabp-66L;
constexpr Extended kMinusSixthTail = 0xaaaaaaaaaaaaaaabp-131L;
constexpr Extended kSin[] = {
    0x8888888888888889p-70L,  -0xd00d00d00d00d00dp-76L,  0xb8ef1d2ab6399c7dp-82L,
    -0xd7322b3faa271c7fp-89L, 0xb092309d43684be5p-96L,   -0xd73f9f399dc0f88fp-104L,
    0xca963b81856a5359p-112L, -0x97a4da340a0ab926p-120L, 0xb8dc77b6e7ab8c5fp-129L};
constexpr Extended kCos[] = {0xaaaaaaaaaaaaaaabp-68L,  -0xb60b60b60b60b60bp-73L,
                             0xd00d00d00d00d00dp-79L,  -0x93f27dbbc4fae397p-85L,
                             0x8f76c77fc6c4bdaap-92L,  -0xc9cba54603e4e906p-100L,
                             0xd73f9f399dc0f88fp-108L, -0xb413c31dcbecbbdep-116L,
                             0xf2a15d201011283dp-125L, -0x8671cb6dbfc294a3p-133L};

// sin(h + l) and cos(h + l) for |h| <= 0.786, |l| <= ulp(h). The leading terms, h and -h^3/6
// for the sine, 1 and -h^2/2 for the cosine, are carried as head and tail, so that the result
// is rounded essentially once; the smaller terms, rounded in plain extended arithmetic, add
// under 0.1 ulp. The tail enters as sin(h + l) = sin h + l cos h, cos(h + l) = cos h - l sin h.
// Over arguments in [pi/4, 7] the results are the extended values nearest the exact ones 99.76%
// of the time (sincosl's: 97.2%), and in every sample tried within one unit of them.
void Kernel(Extended h, Extended l, Extended& sine, Extended& cosine) {
    Extended z = 0; // h^2 = z + zTail
    Extended zTail = 0;
    TwoProduct(h, h, z, zTail);
    Extended cube = 0; // h^3 = cube + cubeTail
    Extended cubeTail = 0;
    TwoProduct(h, z, cube, cubeTail);
    cubeTail += h * zTail;
    Extended third = 0; // -h^3/6 = third + thirdTail
    Extended thirdTail = 0;
    TwoProduct(cube, kMinusSixthHead, third, thirdTail);
    thirdTail += cube * kMinusSixthTail + cubeTail * kMinusSixthHead;

    Extended sineHead = 0;
    Extended sineTail = 0;
    FastTwoSum(h, third, sineHead, sineTail);
    Extended cosineHead = 0;
    Extended cosineTail = 0;
    FastTwoSum(1.0L, -0.5L * z, cosineHead, cosineTail);

    const Extended sineRest = thirdTail + (cube * z) * Horner(kSin, z);
    const Extended cosineRest = -0.5L * zTail + (z * z) * Horner(kCos, z);
    sine = sineHead + ((sineTail + sineRest) + l * cosineHead);
    cosine = cosineHead + ((cosineTail + cosineRest) - l * sineHead);
}

} // namespace

void SinCos(Extended t, Extended* s, Extended* c) {
    // The constants and the exactness above are those of the 64-bit significand; without it,
    // sincosl does all. islessequal is quiet for NaN: an unordered argument goes to sincosl,
    // which raises what it raises.
    if (!kExtendedFormat || !std::islessequal(std::fabs(t), kSinCosBound)) {
        sincosl(t, s, c);
        return;
    }
    // k is rounded in double arithmetic, which valgrind also emulates exactly (its x87 is
    // double precision), so that profiles take the same branches. At a quadrant boundary the
    // rounding may pick either neighbour; |r| is then a little over pi/4, which the kernel
    // allows for.
    const double k = Nearest(static_cast<double>(t * kTwoOverPi));
    if (k == 0) {
        // |t| <= pi/4, to within rounding: the runtime takes its own kernel, without reduction.
        sincosl(t, s, c);
        return;
    }
    const Extended kExtended = k;
    const Extended a = t - kExtended * kP1;
    Extended head = 0;
    Extended error = 0;
    TwoSum(a, -(kExtended * kP2), head, error);
    Extended h = 0;
    Extended l = 0;
    FastTwoSum(head, error - kExtended * kP3, h, l);

    Extended sine = 0;
    Extended cosine = 0;
    Kernel(h, l, sine, cosine);
    switch (static_cast<int>(k) & 3) {
    case 0:
        *s = sine;
        *c = cosine;
        break;
    case 1:
        *s = cosine;
        *c = -sine;
        break;
    case 2:
        *s = -sine;
        *c = -cosine;
        break;
    default:
        *s = -cosine;
        *c = sine;
        break;
    }
}
