#pragma once

// A measuring hook for the speed script, off unless the environment variable ZBGL_SPEED_PROBE is set.
// Off, it installs nothing: no event filter, no timer, no reading of stdin.
//
// On, the value names the window whose first painting ends the start-up (its objectName or class name),
// and the probe talks with a driver over stdin and stdout, one line each:
//   arm key|click|dclick WINDOW[+WINDOW…]  the next real key press, mouse press or double click starts a
//                                          step; it ends when every named window has been painted after
//                                          the input and nothing of them was painted again for a while.
//                                          Answer: "step MICROSECONDS START_NS END_NS" (CLOCK_MONOTONIC),
//                                          or "step timeout".
//   settle                                 answers "settled" once nothing was painted for a while.
//   where NAME[/PART…]                     scrolls the control into view and answers "at X Y", the screen
//                                          point to click: a list or tool-box entry by its text, a tree
//                                          node by texts or #index (#-1 the last), a grid cell by "r,c",
//                                          a tab by its text; "button:TEXT" is a visible button.
//   set NAME VALUE                         prepares an input that is not timed: a date box (yyyy-MM-dd),
//                                          a line edit, a radio button or check box (1 or 0).
//   close NAME                             closes a top-level window.
//   quit                                   ends the program.
// The step's start is the moment Qt hands the program the input event; the end is taken once the last
// paint of the named windows has been flushed to the display.
namespace SpeedProbe {
void installFromEnvironment();
}
