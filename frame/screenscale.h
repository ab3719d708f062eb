#pragma once

// What the window system will tell Qt of the first screen's scale, asked
// before the application object exists.
namespace ScreenScale {

// True when that scale lies within 5 % of a whole number without being one:
// an X server without an Xft.dpi setting gives the DPI of its screen's size
// in millimetres, which its rounding puts a hair off 96 (1366 pixels in
// 361 mm make 96.1 dpi, a scale of 1.001), and unrounded, such a scale
// resamples every picture and moves every glyph.
bool isNearlyWhole();

} // namespace ScreenScale
