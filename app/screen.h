// The screen: the working surfaces the frame is built from, the shell's own images,
// the menu with its highlights, the loading screen and the clearing of the content band.
// The working surfaces are the entry point's: it creates and releases them through here.
#pragma once

#include "platform/ptc.h"
#include "render/screen_layout.h"
#include "resources/report_contents.h"

// Loads the four highlights, in the order pictures, report, music, credits.
void menu_load();
// Draws the highlight of section's entry at its own size onto target; none for SECTION_HELP
// or an entry whose image is missing.
void menu_draw(PixelSurface& target, int section);
// The menu entry (0-3) whose button covers the frame's pixel (x, y): its highlight's place and
// size; -1 for none (an entry whose image is missing covers nothing).
int menu_entry_at(int x, int y);

// The shell's whole-screen and whole-band images, loaded once by start-up.
enum ShellImage { IMAGE_BACKGROUND, IMAGE_MUSIC, IMAGE_INSTRUCTIONS, IMAGE_CREDITS, IMAGE_COUNT };
void screen_load_image(ShellImage which);

// frame_surface (800 x 600), created by the loading screen.
void screen_create_frame();
// content_surface, then staging_surface (800 x 450 each).
void screen_create_content();
// Releases staging_surface, content_surface and frame_surface, those that exist, in this order.
void screen_release_surfaces();
// The frame, locked for the flares and copied to the console.
PixelSurface* screen_frame();
// The content surface, which the sections draw into.
PixelSurface* screen_content();
// Copies content_surface whole onto staging_surface, and that into the frame's content band.
void screen_copy_content_to_frame();
// How many of the three working surfaces exist (tests).
int screen_surface_count();

// Loads the background, the flares and the loading image, creates frame_surface, composes the
// loading screen with the flares at full strength, loads the menu, presents the frame and
// releases the loading image.
void loading_screen_show(DisplayConsole& console);

// Copies the background whole onto target; black when there is no background.
void screen_draw_background(PixelSurface& target);
// Refills content_surface with the background's band (0, 132, 800, 582); black without one.
void content_clear();
// Copies an image whole onto content_surface; nothing when the image is missing.
void content_show_image(ShellImage which);

// Releases the images, the menu and the working surfaces (tests).
void screen_release_all();
