#include "extended/extended.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace extended {

// A whole number below 2^128, in two 64-bit halves. The few operations the
// arithmetic needs of one are written out here rather than taken from a
// compiler's 128-bit integer, which 32-bit processors do not have: the same
// code then runs, and rounds, the same on every processor.
struct Wide {
    uint64_t hi, lo;
};

static Wide wide(uint64_t x)
{
    return {0, x};
}

static bool isZero(Wide x)
{
    return (x.hi | x.lo) == 0;
}

static bool less(Wide a, Wide b)
{
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

static bool equal(Wide a, Wide b)
{
    return a.hi == b.hi && a.lo == b.lo;
}

// The callers keep every sum below 2^128 and never take away more than is there.
static Wide plus(Wide a, Wide b)
{
    uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo), lo};
}

static Wide minus(Wide a, Wide b)
{
    return {a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo};
}

// By 0 to 127 bits; a shift of 64 or more by a 64-bit operand is undefined
// in C++, hence the cases.
static Wide shiftedLeft(Wide x, int n)
{
    if (n == 0)
        return x;
    if (n >= 64)
        return {x.lo << (n - 64), 0};
    return {x.hi << n | x.lo >> (64 - n), x.lo << n};
}

static Wide shiftedRight(Wide x, int n)
{
    if (n == 0)
        return x;
    if (n >= 64)
        return {0, x.hi >> (n - 64)};
    return {x.hi >> n, x.lo >> n | x.hi << (64 - n)};
}

// The lowest n bits of x, 0 <= n < 128.
static Wide lowBits(Wide x, int n)
{
    return minus(x, shiftedLeft(shiftedRight(x, n), n));
}

// Of a value that is not 0.
static int topBit(Wide x)
{
    return x.hi ? 127 - __builtin_clzll(x.hi) : 63 - __builtin_clzll(x.lo);
}

// a * b exactly, from four products of 32-bit halves, as on paper.
static Wide product(uint64_t a, uint64_t b)
{
    uint64_t aLo = a & 0xffffffff, aHi = a >> 32, bLo = b & 0xffffffff, bHi = b >> 32;
    uint64_t low = aLo * bLo, mid1 = aHi * bLo, mid2 = aLo * bHi, high = aHi * bHi;
    // The middle column: each part below 2^32, so their sum cannot overflow.
    uint64_t mid = (low >> 32) + (mid1 & 0xffffffff) + (mid2 & 0xffffffff);
    return {high + (mid1 >> 32) + (mid2 >> 32) + (mid >> 32), mid << 32 | (low & 0xffffffff)};
}

// The limits extended.h gives, checked in every build: past one the
// operations would return a value the x87 does not, or none at all.
static void require(bool holds, const char *what)
{
    if (!holds) {
        fprintf(stderr, "extended: %s\n", what);
        abort();
    }
}

static bool valid(Extended v)
{
    return v.m == 0 || (v.m >> 63 && v.e >= -16445 && v.e <= 16320);
}

// mag * 2^e, plus something short of one unit of mag when sticky, rounded
// to nearest with ties to even, to a significand of the given bits whose
// last bit is worth at least 2^lowest: fewer bits, below a float's or a
// double's normal range. The operations' own results never come near the
// default, their operands being inside the x87's range. The callers keep
// enough bits below the last one kept to decide every case; sticky is
// never set on a value that already fits.
static Extended rounded(bool negative, Wide mag, int e, bool sticky, int bits = 64, int lowest = -65536)
{
    if (isZero(mag))
        return {false, 0, 0};
    int shift = topBit(mag) + 1 - bits;
    if (e + shift < lowest)
        shift = lowest - e;
    if (shift <= 0)
        return {negative, shiftedLeft(mag, -shift).lo, e + shift};
    if (shift > topBit(mag) + 1) // below half the last bit's worth
        return {negative, 0, lowest};
    Wide kept = shiftedRight(mag, shift), rest = lowBits(mag, shift), half = shiftedLeft(wide(1), shift - 1);
    if (less(half, rest) || (equal(rest, half) && (sticky || (kept.lo & 1))))
        kept = plus(kept, wide(1));
    if (!isZero(shiftedRight(kept, bits))) { // rounded up to the next power of two
        kept = shiftedRight(kept, 1);
        shift++;
    }
    return {negative, kept.lo, e + shift};
}

Extended extendedOf(double d)
{
    require(isfinite(d), "extendedOf: a double that is not finite");
    if (d == 0)
        return {false, 0, 0};
    int e;
    double f = frexp(fabs(d), &e); // in [0.5, 1): times 2^64 a whole number of 53 bits
    return {d < 0, (uint64_t)ldexp(f, 64), e - 64};
}

Extended add(Extended a, Extended b)
{
    require(valid(a) && valid(b), "add: an operand past the limits in extended.h");
    if (a.m == 0)
        return b;
    if (b.m == 0)
        return a;
    if (a.e < b.e || (a.e == b.e && a.m < b.m)) { // a the larger in magnitude
        Extended t = a;
        a = b;
        b = t;
    }
    // 63 bits below both significands: b's lost bits can only be sticky,
    // and a difference keeps at least 64 bits above them.
    Wide A = shiftedLeft(wide(a.m), 63), B = shiftedLeft(wide(b.m), 63);
    int shift = a.e - b.e;
    bool sticky = false;
    if (shift >= 127) {
        sticky = true;
        B = wide(0);
    } else if (shift > 0) {
        sticky = !isZero(lowBits(B, shift));
        B = shiftedRight(B, shift);
    }
    if (a.negative == b.negative)
        return rounded(a.negative, plus(A, B), a.e - 63, sticky);
    // Taking away B and a little more is taking away B + 1 and adding back
    // a little less than one unit.
    return rounded(a.negative, minus(minus(A, B), wide(sticky)), a.e - 63, sticky);
}

Extended mul(Extended a, Extended b)
{
    require(valid(a) && valid(b), "mul: an operand past the limits in extended.h");
    return rounded(a.negative != b.negative, product(a.m, b.m), a.e + b.e, false);
}

Extended div(Extended a, Extended b)
{
    require(valid(a) && valid(b), "div: an operand past the limits in extended.h");
    require(b.m != 0, "div: a divisor of 0");
    // Long division, a bit of quotient a step. Both significands have their
    // top bit set, so a.m / b.m lies between 1/2 and 2: 66 bits from the
    // one worth 1 down leave a quotient of at least 65 bits, one more than
    // is kept, and what remains after them decides the rest of the rounding.
    // The remainder stays below b.m, but doubled it can pass 2^64: the bit
    // it carries out then says that b.m goes into it, and the wrapped
    // difference is the true one.
    Wide q = wide(0);
    uint64_t r = a.m;
    bool carried = false;
    for (int i = 0; i < 66; i++) {
        bool bit = carried || r >= b.m;
        if (bit)
            r -= b.m;
        q = plus(shiftedLeft(q, 1), wide(bit));
        carried = r >> 63;
        r <<= 1;
    }
    return rounded(a.negative != b.negative, q, a.e - b.e - 65, carried || r != 0);
}

Extended root(Extended a)
{
    require(valid(a), "root: an operand past the limits in extended.h");
    require(!a.negative || a.m == 0, "root: a negative value");
    if (a.m == 0)
        return a;
    // An even power of two comes out of the root whole.
    int odd = a.e & 1;
    Wide M = shiftedLeft(wide(a.m), 64 - odd);
    int e = a.e - 64 + odd;
    // The whole-number root of M, a bit at a time from the top, as by hand
    // in base 2: M lies in [2^126, 2^128), so r in [2^63, 2^64) fits the
    // 64-bit significand, and what is left over is M - r^2.
    Wide rest = M, r = wide(0);
    for (Wide bit = shiftedLeft(wide(1), 126); !isZero(bit); bit = shiftedRight(bit, 2)) {
        Wide trial = plus(r, bit);
        r = shiftedRight(r, 1);
        if (!less(rest, trial)) {
            rest = minus(rest, trial);
            r = plus(r, bit);
        }
    }
    // The true root lies in [r, r + 1) and is never r + 1/2 exactly: it is
    // past the half when M - r^2 > r.
    return rounded(false, plus(shiftedLeft(r, 1), wide(less(r, rest))), e / 2 - 1, !isZero(rest));
}

// Below the normal range ldexp would round the significand again: it is
// rounded once, to the bits the result keeps there.
float toFloat(Extended v)
{
    require(valid(v), "toFloat: an operand past the limits in extended.h");
    Extended f = rounded(v.negative, wide(v.m), v.e, false, 24, -149);
    return ldexpf(f.negative ? -(float)f.m : (float)f.m, f.e);
}

double toDouble(Extended v)
{
    require(valid(v), "toDouble: an operand past the limits in extended.h");
    Extended d = rounded(v.negative, wide(v.m), v.e, false, 53, -1074);
    return ldexp(d.negative ? -(double)d.m : (double)d.m, d.e);
}

int32_t truncated(Extended v)
{
    require(valid(v), "truncated: an operand past the limits in extended.h");
    // With m's top bit set, an exponent of 0 or more is 2^63 and above.
    uint64_t whole = v.m == 0 || v.e <= -64 ? 0 : v.e < 0 ? v.m >> -v.e : ~0ull;
    require(whole < 0x80000000ull + v.negative, "truncated: a result past an int32_t");
    // Negated as an unsigned and converted modulo 2^32, -2^31 included,
    // which has no positive int32_t to negate.
    return (int32_t)(v.negative ? 0 - whole : whole);
}

} // namespace extended
