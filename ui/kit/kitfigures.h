#pragma once

// Figures the native dialogs share, so that every frame, tip and key reads the same.
namespace KitFigures {

// Width of the drop shadow around a frameless dialog or menu, before dpi scaling.
constexpr int shadowWidthPx = 10;
// The opacity of a drop shadow's black ink (0 to 255).
constexpr int shadowAlpha = 63;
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
// The white of a dialog, a bar or a card, and of the text on a blue button.
constexpr char paperWhite[] = "#FFFFFF";
// The inks of a dialog's texts, from its main text down to its quietest hints.
constexpr char bodyInk[] = "#333333";
constexpr char secondaryInk[] = "#666666";
constexpr char labelGrey[] = "#777777";
constexpr char hintGrey[] = "#999999";
// The text of a disabled button or of a line that is off.
constexpr char disabledInk[] = "#B2B2B2";
// The text of a message box.
constexpr char messageInk[] = "#616265";
// A frame's border, and the text of a disabled link.
constexpr char borderGrey[] = "#CCCCCC";
// The track of a progress bar or ring, a menu's separator line, a light button under the pointer.
constexpr char trackGrey[] = "#F0F0F0";
// The part of a progress ring that is done.
constexpr char progressBlue[] = "#5A88E8";
// The backgrounds of a tip that warns and of a tip that tells of success.
constexpr char warningYellow[] = "#FFF7CF";
constexpr char successGreen[] = "#DEF2DA";
// The half-clear white laid over a dialog while it waits.
constexpr char busyVeil[] = "rgba(255, 255, 255, 70%)";

// Window messages of a key inside a web view, and the key codes the dialogs act on.
constexpr unsigned int keyDownMessage = 0x0100;
constexpr unsigned int keyUpMessage = 0x0101;
constexpr unsigned int enterKey = 13;
constexpr unsigned int escapeKey = 27;
constexpr unsigned int f5Key = 116;

} // namespace KitFigures
