#pragma once

class QWidget;

// The shared helpers of the windows.
namespace textquarry::Main {

// Places the window in the middle of the screen it is on.
void CenterForm(QWidget& window);
// Gives the window, and its frames, check boxes, option buttons and labels,
// the button-face colour of the system palette.
void ApplyFaceColor(QWidget& window);
// 1,440 twips to the inch, at the screen's logical DPI (15 twips a pixel at
// 96 dpi).
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);

} // namespace textquarry::Main
