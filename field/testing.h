// testing.h: what the tests and the renderer benchmark reach in the field
// library, and the program does not link.
//
//   clearPuf()          puf and the renderer's copy of it as before alustaPuf
//   referenceFrame(out) the frame as first written down, the literal sum
//                       every renderer is held to
//
// The renderer's vector targets one at a time are in field/targets.h.
#pragma once

#include <stdint.h>

// puf and the renderer's integer copy of it all zeros again, as they are
// before alustaPuf first fills them, and counted as a fill that nothing
// the renderer keeps was built from: for the tests, which draw from there.
void clearPuf();

// Six reads a pixel from puf at pallerot, summed in long double, clipped
// and truncated into 300 rows of 400 bytes: slow and obviously right.
void referenceFrame(uint8_t out[300 * 400]);
