#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/window.h"

// Whether SDL_Init has been called and SDL_Quit not yet: the run can end in
// three ways (a window that would not open, the report, main's end after a
// failure), and each must leave the library shut down, once.
static bool libraryStarted;

// X or Wayland: a Unix desktop other than macOS's. Not the browser, whose
// SDL reads none of the names below.
#if defined(__unix__) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
// Set to something that turns it on: empty and "0" are off, as the library
// reads them.
static bool askedFor(const char *name)
{
    const char *value = getenv(name);
    return value != NULL && *value != 0 && strcmp(value, "0") != 0;
}

// How the SDL2-based library puts the 8-bit frames on the screen. Left to
// itself it presents every flip through OpenGL, which with no GPU (a virtual
// machine, a remote desktop, Xvfb) is Mesa's software rasteriser, a
// millisecond or more a frame. SDL's software renderer on X's own
// framebuffer converts the frame and puts it to the window as a
// shared-memory image, as the classic library does, several times as fast
// (docs/performance.md has the figures). It takes both settings: the
// software renderer alone draws into a window surface that SDL backs by an
// OpenGL texture again. On a desktop with a GPU this is the classic
// library's way of drawing there; neither path waits for the vertical blank
// (the library asks for none unless told to), so it tears no more than
// before.
// The library keeps its own choice:
// - on Wayland, which has no framebuffer of its own: SDL2 falls back to
//   OpenGL, and SDL 3 refuses the mode;
// - when the user set either, or asked for vsync, which X's framebuffer
//   cannot wait for;
// - in a scaled window, which a GPU scales for nothing where the software
//   renderer would stretch every frame on the processor.
// The classic library reads none of these names.
static void choosePresentPath(const char *driver)
{
    const char *scaling = getenv("SDL12COMPAT_WINDOW_SCALING");
    if (strcmp(driver, "x11") != 0 || getenv("SDL_RENDER_DRIVER") != NULL ||
        getenv("SDL_FRAMEBUFFER_ACCELERATION") != NULL || askedFor("SDL12COMPAT_SYNC_TO_VBLANK") ||
        askedFor("SDL_RENDER_VSYNC") || (scaling != NULL && *scaling != 0 && atof(scaling) != 1.0))
        return;
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

static void chooseDriver()
{
    // The demo is a window on the desktop. Left to itself, the library on a
    // machine with no X display falls back to drawing ASCII art on the
    // terminal (or into whatever file stdout is), which hides the real
    // problem; asking for X unless the user chose a driver makes it fail
    // with the library's reason instead. A desktop with a Wayland display
    // and no X one gets Wayland: the SDL2-based library draws there itself,
    // and the classic one, which cannot, fails with its reason as above.
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (driver == NULL) {
        const char *x = getenv("DISPLAY");
        const char *wayland = getenv("WAYLAND_DISPLAY");
        bool waylandOnly = (x == NULL || *x == 0) && wayland != NULL && *wayland != 0;
        driver = waylandOnly ? "wayland" : "x11";
        setenv("SDL_VIDEODRIVER", driver, 1);
    }
    choosePresentPath(driver);
}
#else
// macOS, Windows and the browser: the driver SDL chooses there.
static void chooseDriver() {}
#endif

SDL_Surface *openWindow()
{
    chooseDriver();
    // Counted as started before the call: a failed start can leave parts of
    // the library up, and SDL_Quit takes down whatever did start.
    libraryStarted = true;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "SDL ei initoitunut: %s\n", SDL_GetError());
        return NULL;
    }
    SDL_Surface *screen = SDL_SetVideoMode(400, 300, 8, SDL_HWSURFACE | SDL_HWPALETTE | SDL_DOUBLEBUF);
    if (screen == NULL) {
        // 0xE4 is a Latin-1 a with diaeresis; escaped so no editor re-encodes it.
        fprintf(stderr, "Videomoodin asetus ep\xE4onnas: %s\n", SDL_GetError());
        closeWindow();
        return NULL;
    }
    SDL_WM_SetCaption("Kimallusmylly", NULL);
    setGreys(screen);
    return screen;
}

void closeWindow()
{
    // The browser's SDL has nothing to shut down: its SDL_Quit only prints
    // that it ignored the call, a line that would stand beside the report.
#ifndef __EMSCRIPTEN__
    if (libraryStarted)
        SDL_Quit();
#endif
    libraryStarted = false;
}

void setGreys(SDL_Surface *surface)
{
    SDL_Color colours[256];
    for (int j = 0; j < 256; j++) {
        colours[j].r = colours[j].g = colours[j].b = j;
        colours[j].unused = 0;
    }
    SDL_SetColors(surface, colours, 0, 256);
}
