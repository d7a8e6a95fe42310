#pragma once
// The arithmetic the curves are built from, for extended and double values alike: exact sums
// and products of two values, each as value + error (Knuth, Dekker), and polynomials. The exact
// ones need round-to-nearest arithmetic in the type's own precision without contraction into
// fused multiply-adds, which the curves library is compiled for.

#include <cstddef>
#include <limits>

namespace arithmetic {

// sum + error == a + b exactly.
template <typename T> void TwoSum(T a, T b, T& sum, T& error) {
    sum = a + b;
    const T bPart = sum - a;
    error = (a - (sum - bPart)) + (b - bPart);
}

// The same when |a| >= |b| (or a == 0).
template <typename T> void FastTwoSum(T a, T b, T& sum, T& error) {
    sum = a + b;
    error = b - (sum - a);
}

// a == high + low, each with at most half the significand's bits (rounded up), so that their
// products with each other are exact.
template <typename T> void Split(T a, T& high, T& low) {
    constexpr int kHalf = (std::numeric_limits<T>::digits + 1) / 2;
    constexpr T kSplitter = static_cast<T>(1ULL << kHalf) + 1; // 2^27 + 1 for double
    const T scaled = kSplitter * a;
    high = scaled - (scaled - a);
    low = a - high;
}

// product + error == a * b exactly, barring overflow and underflow.
template <typename T> void TwoProduct(T a, T b, T& product, T& error) {
    product = a * b;
    T aHigh = 0;
    T aLow = 0;
    T bHigh = 0;
    T bLow = 0;
    Split(a, aHigh, aLow);
    Split(b, bHigh, bLow);
    error = ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// y rounded to the nearest integer (ties to even), for |y| < 2^51: adding 1.5 * 2^52 leaves no
// fraction bits, and subtracting it again is exact.
inline double Nearest(double y) {
    constexpr double kRoundToInteger = 0x1.8p52;
    return (y + kRoundToInteger) - kRoundToInteger;
}

// c[0] + z c[1] + z^2 c[2] + ..., by Horner's rule.
template <typename T, std::size_t N> T Horner(const T (&coefficients)[N], T z) {
    T sum = coefficients[N - 1];
    for (std::size_t i = N - 1; i > 0; --i) {
        sum = coefficients[i - 1] + z * sum;
    }
    return sum;
}

} // namespace arithmetic
