#pragma once

// Figures the native dialogs share, so that every frame, tip and key reads the same.
namespace KitFigures {

// Width of the drop shadow around a frameless dialog or menu, before dpi scaling.
constexpr int shadowWidthPx = 10;
// Height of a dialog's title bar, the band that drags the window, before dpi scaling.
constexpr int titleHeightPx = 48;
// How long a tip stays in view, then how long it takes to slide away.
constexpr int tipHoldMs = 2000;
constexpr int tipSlideMs = 1000;

// The blues of a link or a flat button: at rest, under the pointer, pressed.
constexpr char linkBlue[] = "#5087E5";
constexpr char hoverBlue[] = "#7CABF2";
constexpr char pressedBlue[] = "#3966BF";
// The border of a disabled flat button.
constexpr char disabledGrey[] = "#E5E5E5";
// The ink of a dialog's titles, and the grey of its captions and quieter texts.
constexpr char titleInk[] = "#36425A";
constexpr char captionGrey[] = "#8B97AF";

// Window messages of a key inside a web view, and the key codes the dialogs act on.
constexpr unsigned int keyDownMessage = 0x0100;
constexpr unsigned int keyUpMessage = 0x0101;
constexpr unsigned int enterKey = 13;
constexpr unsigned int escapeKey = 27;
constexpr unsigned int f5Key = 116;

} // namespace KitFigures
