// extended.h: the start-up tables' arithmetic, used by field and motion
// only, a library of its own (extended) in namespace extended.
//
// Their values are defined by arithmetic on a 64-bit significand rounded to
// nearest, as an x87 long double does it. Where long double is something
// else (plain double on some systems, 128 bits on others) the tables would
// come out different in a few places, so this carries that arithmetic out in
// integers: each operation gives the exact result rounded once to 64 bits,
// on any processor. Where it needs 128 bits it works on two 64-bit halves,
// since compilers for 32-bit processors have no 128-bit integer type.
//
//   Extended        value m * 2^e with a sign; m has its top bit set (or is 0)
//   extendedOf(d)   a double, exactly; every int is one too
//   add, mul, div, root    one rounding each, to nearest, ties to even
//   toFloat(v)      rounded once to single precision
//   toDouble(v)     rounded once to double precision
//   truncated(v)    toward zero, as an int
//
// What they take. Each operation checks its operands against these limits
// and, past one, writes which to stderr and aborts, in every build (NDEBUG
// leaves the checks in): the start-up tables are the only callers, none of
// their values comes near a limit, and a table built past one would be
// wrong in every frame.
//   - Every operand as extendedOf and the operations make it: m's top bit
//     set, or m 0; and inside the x87's normal range, 2^-16382 <= |value| <
//     2^16384 (-16445 <= e <= 16320), where the x87 gives the same results.
//     Past it the x87 loses bits or gives infinity, and the exponents here
//     would go on as if it did not.
//   - div: a divisor that is not 0.
//   - root: a value that is not negative.
//   - extendedOf: a finite double.
//   - truncated: a result an int32_t holds, -2^31 to 2^31 - 1.
// And what they give where the x87 differs or might be thought to:
//   - Zero has no sign: where the x87 gives -0 (from -0.0, a product or
//     quotient of 0 and a negative value, -0 + -0) this gives +0. Only
//     toFloat and toDouble give -0, of a negative value too small for them,
//     as the x87 does.
//   - toFloat and toDouble round once, to the precision the result has:
//     below the normal range to fewer bits, the last one worth 2^-149 or
//     2^-1074, and past the largest float or double to infinity, as the x87
//     does.
#pragma once

#include <stdint.h>

namespace extended {

struct Extended {
    bool negative;
    uint64_t m;
    int e;
};

Extended extendedOf(double d);
Extended add(Extended a, Extended b);
Extended mul(Extended a, Extended b);
Extended div(Extended a, Extended b);
Extended root(Extended a);
float toFloat(Extended v);
double toDouble(Extended v);
int32_t truncated(Extended v);

} // namespace extended
