#pragma once

// The minimise, maximise/restore and close buttons of a skinned window: one strip hanging from
// the top edge, each button painted at run time from the colours of the background, in the
// normal, mouse-over and pressed states.

#include <QColor>
#include <QImage>
#include <QSize>

enum class TCaptionGlyph { Minimize, Maximize, Restore, Close };
enum class TStripPlace { LeftEnd, Middle, RightEnd, Alone };
enum class TButtonState { Normal, Hot, Pressed };

inline constexpr QSize kSmallCaptionButton(26, 18);
inline constexpr QSize kCloseCaptionButton(42, 18);

// The default colours: an azure glow under the mouse suits the blue-grey skin.
inline const QColor kButtonHotColor(64, 128, 214);
inline const QColor kCloseButtonHotColor(209, 35, 2);
inline const QColor kCloseButtonColor(183, 58, 38);

struct TCaptionColors {
    QColor Sample; // the background at (width - 33, 12); the window colour without picture
    bool HasPicture = true;
    QColor ButtonHot = kButtonHotColor;
    QColor CloseHot = kCloseButtonHotColor;
    QColor Close = kCloseButtonColor;
};

// The place of the button at `position` (0-based, left to right) among `visibleCount` buttons.
TStripPlace StripPlace(int position, int visibleCount);

// The button's picture; pixels outside its rounded corners are transparent.
QImage PaintCaptionButton(TCaptionGlyph glyph, TStripPlace place, TButtonState state,
                          const TCaptionColors &colors);
