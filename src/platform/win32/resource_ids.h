// Resource ids shared by korvix.rc and the code that loads them. Plain
// macros: the resource compiler reads this file too.
#pragma once

#define KORVIX_ICON_WINDOW 1
#define KORVIX_ICON_DIALOG 2

// Car sprite i is bitmap KORVIX_BITMAP_FIRST_CAR + i.
#define KORVIX_BITMAP_FIRST_CAR 100
#define KORVIX_BITMAP_START_LIGHT 200

// The name a screen-saver host lists.
#define KORVIX_STRING_DISPLAY_NAME 1

// The manifest the dialogs activate for themselves (Common Controls 6).
#define KORVIX_MANIFEST_VISUAL_STYLES 2
