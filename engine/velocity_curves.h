#pragma once
// Velocity shaping shared by direct play, chords and note releases.

// Scales v by a factor 0-127 where 64 leaves it unchanged: below 64 v
// shrinks proportionally; above, 0..127 maps linearly onto (2f-128)..127.
int scaleByCurveFactor(int v, int factor);
