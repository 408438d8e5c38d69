#pragma once
// Screen units: the program lays out in twips; Qt wants pixels. 1440 twips are one logical inch, so 15 twips
// make a pixel at 96 dpi. The conversion happens only here, at the edge.
namespace sr::ui {

// Twips per pixel of the primary screen (1440 / logical dpi), or the value a test set.
double TwipsPerPixel();
// Tests and start-up can fix the screen's logical dpi; 0 goes back to the screen's own.
void setLogicalDpiOverride(double dpi);

// Nearest whole pixel, halves to the even neighbour.
int twipsToPixels(double twips, double twipsPerPixel);
int twipsToPixels(double twips);
double pixelsToTwips(int pixels, double twipsPerPixel);
double pixelsToTwips(int pixels);

// Points (font sizes) to pixels at the screen's dpi.
double pointsToPixels(double points);

// Round half to even, as the program's arithmetic expects.
long long roundHalfEven(double x);

} // namespace sr::ui
