/*
 * Gives the tests a blank starting point and a slow frame summed straight from puf in long double,
 * the literal result the vector renderer must match.
 */
#include <string.h>

#include "field/field.h"
#include "field/testing.h"
#include "quarter.h"

void clearPuf()
{
    memset(puf, 0, sizeof puf);
    memset(quarter, 0, sizeof quarter);
    // Counting a new fill makes piirtele rebuild both of its caches, since neither was built from
    // these zeros.
    quarterFillCount++;
}

void referenceFrame(uint8_t out[300 * 400])
{
    for (int py = 0; py < 300; py++)
        for (int px = 0; px < 400; px++) {
            long double sum = 0;
            for (int k = 0; k < 6; k++)
                sum += puf[(py + 300 - pallerot[k].y) * 800 + (px + 400 - pallerot[k].x)];
            // The sum is never negative, so clipping at 255 and then the cast's truncation give
            // the byte.
            out[py * 400 + px] = (uint8_t)(sum > 255 ? 255 : sum);
        }
}
