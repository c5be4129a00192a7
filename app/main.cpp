#include <SDL.h>

#include "app/frameloop.h"
#include "app/window.h"

// A run that never started, or was cut short by the lock, ends with 1, so
// that a script, a launcher or a package's test can tell it from a run the
// user ended; the message on stderr says which it was.
//
// Every way out of main passes closeWindow, which shuts the library down
// unless that was done already. Nothing is left to run at exit: the one
// other way the process ends is from inside a library call (Xlib ends it
// when the display is lost), and calling back into the library then is
// unsafe, since it is still in the middle of that call, and the SDL2-based
// SDL 1.2 would wait for ever on the dead connection.
int main(int, char **)
{
    int status = 1;
    SDL_Surface *screen = openWindow();
    if (screen != NULL) {
        FrameLoop loop;
        startFrames(&loop, screen);
        FrameStep step;
        do
            step = stepFrame(&loop);
        while (step == frameShown);
        if (step == quitRequested) {
            endFrames(&loop);
            status = 0;
        }
    }
    closeWindow();
    return status;
}
