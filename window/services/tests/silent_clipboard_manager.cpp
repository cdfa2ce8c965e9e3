// A clipboard manager that never answers: it owns CLIPBOARD_MANAGER on the
// display of DISPLAY, so that programs ask it to keep their clipboard, and it
// takes every request without a reply. It writes "ready" once it owns the
// selection and then, for each request, the requested target ("SAVE_TARGETS"
// when a program asks it to keep its text), one line each. It runs until it
// is killed.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "silent-clipboard-manager: cannot open the display\n");
    return 1;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
  XSetSelectionOwner(display, manager, window, CurrentTime);
  if (XGetSelectionOwner(display, manager) != window) {
    std::fprintf(stderr, "silent-clipboard-manager: another client owns CLIPBOARD_MANAGER\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != SelectionRequest) continue;
    char* target = XGetAtomName(display, event.xselectionrequest.target);
    std::printf("%s\n", target ? target : "?");
    std::fflush(stdout);
    if (target) XFree(target);
  }
}
