/*
 * Installs one of four fixed Qt style sheets on a slider, chosen by theme and orientation. Each
 * sheet draws a 30 by 40 pixel handle (40 by 30 when vertical) on a 10 pixel groove. The handle's
 * negative margin lets it overhang the groove.
 */
#include "vx/qt/GStyles.h"

#include "vx/log/fatal.h"

namespace vx::qt::styles {

namespace {

// The sheets as the designers wrote them, comments included: the light ones
// keep theirs, and Qt's style-sheet parser skips them.
const char* const kLightHorizontal =
    u8"QSlider::handle:horizontal {    background: #4A7B9B;    width: 30px; /* Macht den Thumb breiter */    height: 40px; /* Macht den Thumb höher */    margin: -10px -10px; /* Vergrößert den berührungsempfindlichen Bereich um 10px */    border-radius: 10px;}QSlider::groove:horizontal {    border: 1px solid #bbb;    background: #eee;    height: 10px;    margin: 0px;}";
const char* const kLightVertical =
    u8"QSlider::handle:vertical {    background: #4A7B9B;    width: 40px;  /* Macht den Thumb breiter */    height: 30px; /* Macht den Thumb höher */    margin: -10px -10px; /* Vergrößert den berührungsempfindlichen Bereich */    border-radius: 10px;}QSlider::groove:vertical {    border: 1px solid #bbb;    background: #eee;    width: 10px;    margin: 0px;}";
const char* const kDarkHorizontal =
    u8"QSlider::handle:horizontal {    background: #6FA8C9;    width: 30px;    height: 40px;    margin: -10px -10px;    border-radius: 10px;}QSlider::groove:horizontal {    border: 1px solid #555;    background: #2b2b2b;    height: 10px;    margin: 0px;}";
const char* const kDarkVertical =
    u8"QSlider::handle:vertical {    background: #6FA8C9;    width: 40px;    height: 30px;    margin: -10px -10px;    border-radius: 10px;}QSlider::groove:vertical {    border: 1px solid #555;    background: #2b2b2b;    width: 10px;    margin: 0px;}";

}  // namespace

void set_slider_handle(QSlider* slider, Qt::Orientation orientation, unsigned int theme) {
    if (slider == nullptr) {
        vx::nullPointerHandling("vx/qt/GStyles", 105, "slider == NULL");
    }
    // Green (2) counts as dark, so it shares the dark sheets; 0 and any number above 2 get the
    // light ones.
    const bool dark = theme == 1 || theme == 2;
    const bool horizontal = orientation == Qt::Horizontal;
    // Example: theme 1 with Qt::Vertical picks kDarkVertical, a 40 by 30 handle on a groove 10 px
    // wide.
    const char* sheet = dark ? (horizontal ? kDarkHorizontal : kDarkVertical)
                             : (horizontal ? kLightHorizontal : kLightVertical);
    // setStyleSheet replaces the slider's whole previous sheet, so switching themes leaves no rule
    // of the old one behind. The text is decoded as UTF-8 because the light sheets hold non-ASCII
    // characters in their comments.
    slider->setStyleSheet(QString::fromUtf8(sheet));
}

}  // namespace vx::qt::styles
