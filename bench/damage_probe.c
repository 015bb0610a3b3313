/* Start-up of a window program seen from outside it: starts the command, watches the X display
 * through the DAMAGE extension (drawing anywhere on the screen, as a screen sharer sees it) and
 * reports, in milliseconds from the fork, when the program's first window was mapped, when the
 * first drawing reached the screen, and when the drawings so far cover the whole window. Then it
 * ends the program. Nothing runs inside the program: what is measured is what a user would see.
 * Usage: bench_damage_probe COMMAND [ARGUMENT...]
 * Prints: MAPPED FIRST_DRAWING FULL_WINDOW (milliseconds; -1 when it did not happen in 20 s) */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMilliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e3 + (double)now.tv_nsec / 1e6;
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_damage_probe COMMAND [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "no DAMAGE extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XDamageCreate(display, root, XDamageReportRawRectangles);
    XSync(display, True); /* anything drawn before the start is not ours */

    const double start = NowMilliseconds();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double mapped = -1, first = -1, full = -1;
    Window window = 0;
    int left = 0, top = 0, right = 0, bottom = 0; /* the window's rectangle on the screen */
    int coverLeft = 1 << 30, coverTop = 1 << 30, coverRight = -1, coverBottom = -1;
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (full < 0 && NowMilliseconds() - start < 20000) {
        if (!XPending(display)) {
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const double at = NowMilliseconds() - start;
        if (event.type == MapNotify && window == 0 && event.xmap.event == root) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, event.xmap.window, &attributes))
                continue;
            window = event.xmap.window;
            mapped = at;
            left = attributes.x;
            top = attributes.y;
            right = attributes.x + attributes.width;
            bottom = attributes.y + attributes.height;
        } else if (event.type == damageEvent + XDamageNotify) {
            const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
            if (first < 0)
                first = at;
            const int x = damage->area.x, y = damage->area.y;
            coverLeft = x < coverLeft ? x : coverLeft;
            coverTop = y < coverTop ? y : coverTop;
            coverRight = x + damage->area.width > coverRight ? x + damage->area.width : coverRight;
            coverBottom = y + damage->area.height > coverBottom ? y + damage->area.height : coverBottom;
            if (window != 0 && coverLeft <= left && coverTop <= top && coverRight >= right && coverBottom >= bottom)
                full = at;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    printf("%.2f %.2f %.2f\n", mapped, first, full);
    return full < 0 ? 1 : 0;
}
