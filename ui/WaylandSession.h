#pragma once

// On a Wayland session the program runs through XWayland where it can, since
// only there does its window keep its place, stay on top and come to the
// front (see platformChoice).
//
// Called before the toolkit starts: asks the toolkit for that platform, and
// from then on, once the toolkit runs on Wayland, keeps back the warnings it
// gives of its try at X and of the X tray that Wayland lacks.
void preferXWayland();

// Called once the toolkit runs: on Wayland, one line on stderr says what the
// window cannot do there.
void tellOfNativeWayland();
