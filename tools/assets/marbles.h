// The marbles: ten glossy colours with a mark each, their rolling frames and the frames
// that show a selected marble.
#pragma once

#include "raster.h"

enum { MARBLE_COLOURS = 10 };

// Base colour of marble colour k.
Rgb marble_colour(int k);

// Colour and coverage of a marble of radius r centred at (cx, cy) at point (x, y):
// colour k, rolled by turn quarter turns (0 .. 1 is one quarter), with its mark of size
// mark (in radii). Returns the coverage; writes the colour.
float marble_sample(float x, float y, float cx, float cy, float r, int k, float turn, float mark, Rgb& out);

// The mark of colour k as a signed distance in mark units (the mark spans about -1 .. 1),
// and the colour it is painted in.
float mark_distance(int k, float u, float v);
Rgb mark_colour(int k);

Image make_marbles();   // 128 x 320: a row per colour, four rolling frames
Image make_figure();    // 12 x 120: small marbles, a row per colour
Image make_frame();     // 160 x 40: the looping selection glow
Image make_sframe();    // 160 x 40: the burst shown when a marble is picked up
