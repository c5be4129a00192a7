// The start-up tables' arithmetic: a 64-bit significand, every operation
// rounded once to nearest with ties to even, which x87 long double carries
// out in hardware. The tables' hashes alone do not see most faults here;
// these operands are chosen to reach the cases that decide a rounding: ties,
// bits lost below the significand, a subtraction that cancels leading bits,
// exact quotients and roots, values below one, and past float's and double's
// normal range.
//
// Where long double is the x87's (x86-64, 32-bit x86) each result is held
// against it. Every processor holds each operation's results, all of them,
// to a digest pinned from there: a fault anywhere in the arithmetic changes
// one. New operands, or a change meant to change results, are pinned again
// on x86-64, where the comparison says which result is wrong first.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>

#include "extended/extended.h"
#include "tests/shared.h"

namespace {

using extended::Extended;

#if LDBL_MANT_DIG == 64
const bool x87 = true;
#else
const bool x87 = false;
#endif

// Each operation's results over the seeded operands below, in order.
const uint64_t addDigest = 0xc1e9f53c5119eb3full, mulDigest = 0x9812830557ad5c05ull;
const uint64_t divDigest = 0xbe28a4a807ad6c17ull, rootDigest = 0x54bf0f95d8a95d35ull;
const uint64_t toFloatDigest = 0x039f116c513e24a2ull, toDoubleDigest = 0x9dea67bb2b9b63c0ull;
const uint64_t truncatedDigest = 0x6a5f9152785451e0ull, extendedOfDigest = 0xd0aaa3a29f32b052ull;

long double valueOf(Extended v)
{
    long double x = ldexpl((long double)v.m, v.e);
    return v.negative ? -x : x;
}

Extended exactly(long double x)
{
    if (x == 0)
        return {false, 0, 0};
    int e;
    long double f = frexpl(fabsl(x), &e);
    return {x < 0, (uint64_t)ldexpl(f, 64), e - 64};
}

std::string show(Extended v)
{
    char text[64];
    snprintf(text, sizeof text, "%s0x%016llxp%+d", v.negative ? "-" : "", (unsigned long long)v.m, v.e);
    return text;
}

// Random significands, most of them with a run of low zero bits, or only a
// few low bits under the top one, so that sums, products and quotients often
// come out exact or exactly halfway, or just either side of that. The same
// on every processor: the generator is the standard's, and only integers
// are drawn from it.
struct Operands {
    std::mt19937_64 rng{20261209};
    uint64_t significand()
    {
        uint64_t m = rng() | 1ull << 63;
        if (rng() % 4 == 0)
            return 1ull << 63 | (m & ((1ull << rng() % 9) - 1));
        int zeros = rng() % 4 == 0 ? 0 : rng() % 64;
        return m >> zeros << zeros;
    }
    Extended any(int eFrom, int eTo)
    {
        int e = eFrom + (int)(rng() % (uint64_t)(eTo - eFrom + 1));
        return {(rng() & 1) != 0, significand(), e};
    }
    // Exponent differences up to past the width of the sum, many of them
    // about one significand's width, where b's bits just fall off the end.
    Extended near(Extended a)
    {
        int spread = rng() % 3 == 0 ? 140 : 70;
        Extended b = any(a.e - spread, a.e + spread);
        if (rng() % 4 == 0)
            b.e = a.e - 60 - (int)(rng() % 9);
        if (rng() % 8 == 0) { // close to a: most leading bits cancel
            b.m = a.m - (rng() % 4) * (a.m & -a.m);
            b.e = a.e - (int)(rng() % 2);
            if (b.m >> 63 == 0) // significands keep their top bit
                b.m = a.m;
        }
        return b;
    }
};

// One operation's results in order, as 32-bit words, so that processors of
// either byte order come to the same digest.
struct Digest {
    uint64_t h = fnv(nullptr, 0);
    void take(Extended v)
    {
        // A zero's exponent means nothing; its sign is compared as the x87's.
        uint32_t words[4] = {(uint32_t)v.m, (uint32_t)(v.m >> 32), (uint32_t)(v.m ? v.e : 0), v.negative};
        h = fnv(words, 4, h);
    }
    void take(double d)
    {
        uint64_t bits;
        memcpy(&bits, &d, sizeof bits);
        uint32_t words[2] = {(uint32_t)bits, (uint32_t)(bits >> 32)};
        h = fnv(words, 2, h);
    }
    void take(float f) { h = fnv(&f, 1, h); }
    void take(int32_t i) { h = fnv(&i, 1, h); }
    void expectPinned(const char *operation, uint64_t pinned) const
    {
        if (h != pinned)
            ADD_FAILURE() << operation << "'s results have the digest " << std::hex << std::showbase << h
                          << ", not the pinned " << pinned;
    }
};

// One operation's result into its digest, and against long double where it
// is the x87's, with the operands printed on failure; want is not evaluated
// elsewhere.
#define EXPECT_AS_X87(digest, got, want, what)                                                                         \
    do {                                                                                                               \
        Extended g = (got);                                                                                            \
        (digest).take(g);                                                                                              \
        if (!x87)                                                                                                      \
            break;                                                                                                     \
        Extended w = exactly(want);                                                                                    \
        if (g.negative != w.negative || g.m != w.m || (g.m != 0 && g.e != w.e)) {                                      \
            ADD_FAILURE() << what << " is " << show(g) << ", long double gives " << show(w);                           \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)

// A float or double against the same conversion of long double, bit for bit.
#define EXPECT_CONVERTED_AS_X87(digest, got, type, v)                                                                  \
    do {                                                                                                               \
        type g = (got);                                                                                                \
        (digest).take(g);                                                                                              \
        type w = x87 ? (type)valueOf(v) : g;                                                                           \
        if (memcmp(&g, &w, sizeof g) != 0) {                                                                           \
            ADD_FAILURE() << #got << " of " << show(v) << " is " << g << ", long double gives " << w;                  \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)

const int rounds = 200000;

// Every case draws its operands afresh, from the same seed.
struct ExtendedArithmetic : ::testing::Test {
    Operands pick;
};

TEST_F(ExtendedArithmetic, AddAndSubtract)
{
    Digest sums;
    for (int i = 0; i < rounds; i++) {
        Extended a = pick.any(-200, 200), b = pick.near(a);
        if (i % 64 == 0)
            b = {false, 0, 0};
        Extended minusB = {!b.negative, b.m, b.e};
        EXPECT_AS_X87(sums, extended::add(a, b), valueOf(a) + valueOf(b), show(a) + " + " + show(b));
        EXPECT_AS_X87(sums, extended::add(b, a), valueOf(b) + valueOf(a), show(b) + " + " + show(a));
        EXPECT_AS_X87(sums, extended::add(a, minusB), valueOf(a) - valueOf(b), show(a) + " - " + show(b));
    }
    sums.expectPinned("add", addDigest);
}

TEST_F(ExtendedArithmetic, MultiplyAndDivide)
{
    Digest products, quotients;
    for (int i = 0; i < rounds; i++) {
        Extended a = pick.any(-200, 200), b = pick.any(-200, 200);
        EXPECT_AS_X87(products, extended::mul(a, b), valueOf(a) * valueOf(b), show(a) + " * " + show(b));
        EXPECT_AS_X87(quotients, extended::div(a, b), valueOf(a) / valueOf(b), show(a) + " / " + show(b));
        // A product divided by a factor: exact quotients, and those a bit either side.
        Extended p = extended::mul(a, b);
        EXPECT_AS_X87(quotients, extended::div(p, b), valueOf(p) / valueOf(b), show(p) + " / " + show(b));
    }
    products.expectPinned("mul", mulDigest);
    quotients.expectPinned("div", divDigest);
}

TEST_F(ExtendedArithmetic, Root)
{
    Digest roots;
    for (int i = 0; i < rounds; i++) {
        Extended a = pick.any(-200, 200);
        a.negative = false;
        EXPECT_AS_X87(roots, extended::root(a), sqrtl(valueOf(a)), "root " + show(a));
        // Squares, exact with 32-bit significands, and their neighbours:
        // roots exact or just off a whole significand.
        Extended s = {false, pick.significand() >> 32 << 32, a.e / 2};
        Extended square = extended::mul(s, s);
        EXPECT_AS_X87(roots, extended::root(square), valueOf(s), "root " + show(square));
        square.m += square.m == 1ull << 63 || i % 2 ? 1 : -1;
        EXPECT_AS_X87(roots, extended::root(square), sqrtl(valueOf(square)), "root " + show(square));
    }
    EXPECT_AS_X87(roots, extended::root({false, 0, 0}), 0.0L, "root 0");
    roots.expectPinned("root", rootDigest);
}

TEST_F(ExtendedArithmetic, ConversionsToAndFromTheTablesTypes)
{
    Digest floats, doubles, wholes, fromDoubles;
    for (int i = 0; i < rounds; i++) {
        // To float: values from below its smallest to past its largest,
        // often halfway between two floats.
        Extended a = pick.any(-240, 65);
        EXPECT_CONVERTED_AS_X87(floats, extended::toFloat(a), float, a);
        // To double, likewise.
        Extended c = pick.any(-1160, 961);
        EXPECT_CONVERTED_AS_X87(doubles, extended::toDouble(c), double, c);
        // Toward zero: values below 2^31, down to far below one.
        Extended b = pick.any(-140, -33);
        int32_t whole = extended::truncated(b);
        wholes.take(whole);
        if (x87 && whole != (int32_t)valueOf(b)) {
            ADD_FAILURE() << "truncated " << show(b) << " is " << whole << ", not " << (int32_t)valueOf(b);
            return;
        }
        // From double: exact, every one.
        uint64_t bits = pick.rng();
        double d;
        memcpy(&d, &bits, sizeof d);
        if (isfinite(d))
            EXPECT_AS_X87(fromDoubles, extended::extendedOf(d), (long double)d, "extendedOf " + std::to_string(d));
    }
    floats.expectPinned("toFloat", toFloatDigest);
    doubles.expectPinned("toDouble", toDoubleDigest);
    wholes.expectPinned("truncated", truncatedDigest);
    fromDoubles.expectPinned("extendedOf", extendedOfDigest);
}

// Rounding up past a significand's last value to the next power of two,
// whose exponent is one more: the same on every processor. The values are
// 1 - 2^-n and their like, halfway or nearer to the power above.
TEST(ExtendedRounding, CarriesToTheNextPowerOfTwo)
{
    const Extended one = {false, 1ull << 63, -63};
    auto expectSame = [](Extended got, Extended want, const char *what) { EXPECT_EQ(show(got), show(want)) << what; };
    expectSame(extended::mul(extended::extendedOf(1 - 0x1p-33), extended::extendedOf(1 + 0x1p-33)), one,
               "(1 - 2^-33)(1 + 2^-33), 1 - 2^-66");
    // 2^65 - 1 = 253921 * 145295143558111, halfway below 1 after 2^-65.
    expectSame(extended::mul(extended::extendedOf(253921), extended::extendedOf(145295143558111 * 0x1p-65)), one,
               "1 - 2^-65, a tie");
    expectSame(extended::mul(extended::extendedOf(1 - 0x1p-32), extended::extendedOf(1 + 0x1p-32)), {false, ~0ull, -64},
               "1 - 2^-64, exact");
    expectSame(extended::add(extended::extendedOf(1), extended::extendedOf(-0x1p-66)), one, "1 - 2^-66");

    // To float and double: halfway below 1, up to it; just short of that,
    // down; halfway past the largest value, up to infinity.
    EXPECT_EQ(extended::toFloat(extended::extendedOf(1 - 0x1p-25)), 1.0f);
    EXPECT_EQ(extended::toFloat({false, (~0ull << 39) - 16, -64}), 1 - 0x1p-24f); // 1 - 2^-25 - 2^-60
    EXPECT_EQ(extended::toFloat(extended::extendedOf(0x1p128 - 0x1p103)), INFINITY);
    EXPECT_EQ(extended::toDouble({true, ~0ull << 10, -64}), -1.0);
    EXPECT_EQ(extended::toDouble({false, (~0ull << 10) - 1, -64}), 1 - 0x1p-53);
    EXPECT_EQ(extended::toDouble({false, ~0ull << 10, 960}), INFINITY);
    // From the largest subnormal to the smallest normal value.
    EXPECT_EQ(extended::toFloat(extended::extendedOf(0x1p-126 - 0x1p-150)), FLT_MIN);
    EXPECT_EQ(extended::toDouble({false, ~0ull << 10, -1022 - 64}), DBL_MIN);
}

// Below the normal range the result has fewer bits, and is rounded once to
// them: rounded first to 24 or 53 bits, 1.5 - 2^-30 (or 1.5 - 2^-60) times
// the smallest subnormal would come to a tie and round up to twice it.
TEST(ExtendedRounding, OnceBelowTheNormalRange)
{
    EXPECT_EQ(extended::toFloat(extended::extendedOf((1.5 - 0x1p-30) * 0x1p-149)), 0x1p-149f);
    EXPECT_EQ(extended::toDouble({false, (3ull << 62) - 8, -1074 - 63}), 0x1p-1074);
    // Half the smallest is a tie, to 0; below it, 0 with the value's sign.
    EXPECT_EQ(extended::toFloat(extended::extendedOf(0x1p-150)), 0.0f);
    EXPECT_EQ(extended::toFloat(extended::extendedOf(0x1p-150 + 0x1p-170)), 0x1p-149f);
    EXPECT_TRUE(signbit(extended::toFloat(extended::extendedOf(-0x1p-200))));
    EXPECT_TRUE(signbit(extended::toDouble({true, 1ull << 63, -1200})));
}

// Each limit in extended.h stops the program, in every build; -2^31, the
// one int32_t past 2^31 - 1 in magnitude, is within them.
TEST(ExtendedLimitsDeathTest, StopTheProgram)
{
    EXPECT_EQ(extended::truncated(extended::extendedOf(-2147483648.0)), INT32_MIN);
    EXPECT_EQ(extended::truncated(extended::extendedOf(-2147483648.75)), INT32_MIN);
    EXPECT_EQ(extended::truncated(extended::extendedOf(2147483647.75)), INT32_MAX);
    EXPECT_EQ(extended::root({true, 0, 0}).m, 0u);
    const Extended one = extended::extendedOf(1);
    EXPECT_DEATH(extended::truncated(extended::extendedOf(2147483648.0)), "truncated: a result past an int32_t");
    EXPECT_DEATH(extended::truncated(extended::extendedOf(-2147483649.0)), "truncated: a result past an int32_t");
    EXPECT_DEATH(extended::truncated({false, 1ull << 63, 64}), "truncated: a result past an int32_t");
    EXPECT_DEATH(extended::div(one, {false, 0, 0}), "div: a divisor of 0");
    EXPECT_DEATH(extended::root(extended::extendedOf(-2)), "root: a negative value");
    EXPECT_DEATH(extended::extendedOf(NAN), "extendedOf: a double that is not finite");
    EXPECT_DEATH(extended::add(one, {false, 1, 0}), "add: an operand past the limits");
    EXPECT_DEATH(extended::mul(one, {false, 1ull << 63, 16321}), "mul: an operand past the limits");
    EXPECT_DEATH(extended::toFloat({true, 1ull << 63, -16446}), "toFloat: an operand past the limits");
}

} // namespace
