/* Watches the X screen as a user sees it: grabs the root window every 50 ms
 * into 8x8-pixel cells (mean colour) and, once the screen has held still for
 * STABLE_MS (or at TIMEOUT_MS), prints one line of epoch milliseconds:
 *   painted <first frame unlike the first grab> shown <first frame like the
 *   final one> text <first frame with half the final one's detail, in its places> final
 *   <the frame the screen held>
 * "like" allows a few changed cells (a blinking caret); a screen without
 * detail (an empty window) does not count as held or shown. Prints "ready" on
 * stdout after the first grab, so the caller can spawn the program then.
 * Usage: screen STABLE_MS TIMEOUT_MS */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { CELL = 8, CELL_DIFF = 6, FEW_CELLS = 12, PERIOD_MS = 50 };

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int cw, ch;

static XShmSegmentInfo shm;
static XImage *shared; /* the grab through shared memory, where the server has it */

static void open_shared(Display *d, int w, int h) {
  if (!XShmQueryExtension(d)) return;
  int screen = DefaultScreen(d);
  XImage *img = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, NULL,
                                &shm, w, h);
  if (!img) return;
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * img->height, IPC_CREAT | 0600);
  if (shm.shmid < 0) return;
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  if (XShmAttach(d, &shm)) shared = img;
  XSync(d, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
}

static unsigned char *grab(Display *d, Window root, int w, int h) {
  XImage *img = NULL;
  if (shared && XShmGetImage(d, root, shared, 0, 0, AllPlanes)) img = shared;
  if (!img) img = XGetImage(d, root, 0, 0, w, h, AllPlanes, ZPixmap);
  unsigned char *cells = calloc((size_t)cw * ch * 3, 1);
  if (!img) return cells;
  const int direct =
      img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->blue_mask == 0xff;
  for (int cy = 0; cy < ch; cy++)
    for (int cx = 0; cx < cw; cx++) {
      unsigned long r = 0, g = 0, b = 0;
      for (int y = cy * CELL; y < cy * CELL + CELL; y++)
        for (int x = cx * CELL; x < cx * CELL + CELL; x++) {
          unsigned long p =
              direct ? ((const unsigned int *)(img->data + (size_t)y * img->bytes_per_line))[x]
                     : XGetPixel(img, x, y);
          r += (p >> 16) & 255;
          g += (p >> 8) & 255;
          b += p & 255;
        }
      unsigned char *c = cells + ((size_t)cy * cw + cx) * 3;
      c[0] = r / (CELL * CELL);
      c[1] = g / (CELL * CELL);
      c[2] = b / (CELL * CELL);
    }
  if (img != shared) XDestroyImage(img);
  return cells;
}

static int changed(const unsigned char *a, const unsigned char *b) {
  int n = 0;
  for (size_t i = 0; i < (size_t)cw * ch; i++)
    for (int k = 0; k < 3; k++)
      if (abs(a[i * 3 + k] - b[i * 3 + k]) > CELL_DIFF) {
        n++;
        break;
      }
  return n;
}

static int unlike(const unsigned char *a, const unsigned char *b) {
  for (int k = 0; k < 3; k++)
    if (abs(a[k] - b[k]) > CELL_DIFF) return 1;
  return 0;
}

/* Cells unlike their right-hand neighbour, both painted over the empty
 * screen `base`: an empty window has none. */
static int detailed(const unsigned char *a, const unsigned char *base, size_t i) {
  return unlike(a + i, base + i) && unlike(a + i + 3, base + i + 3) && unlike(a + i, a + i + 3);
}

static int detail(const unsigned char *a, const unsigned char *base) {
  int n = 0;
  for (int y = 0; y < ch; y++)
    for (int x = 0; x + 1 < cw; x++)
      if (detailed(a, base, ((size_t)y * cw + x) * 3)) n++;
  return n;
}

/* Cells with detail in both a and b: the same text in the same places,
 * whatever its colour; another screen's detail (a placeholder) mostly falls
 * elsewhere. */
static int shared_detail(const unsigned char *a, const unsigned char *b,
                         const unsigned char *base) {
  int n = 0;
  for (int y = 0; y < ch; y++)
    for (int x = 0; x + 1 < cw; x++) {
      size_t i = ((size_t)y * cw + x) * 3;
      if (detailed(a, base, i) && detailed(b, base, i)) n++;
    }
  return n;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  double stable = atof(argv[1]), timeout = atof(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window root = DefaultRootWindow(d);
  XWindowAttributes at;
  XGetWindowAttributes(d, root, &at);
  cw = at.width / CELL;
  ch = at.height / CELL;
  open_shared(d, cw * CELL, ch * CELL);
  size_t cap = (size_t)(timeout / PERIOD_MS) + 16, n = 0;
  unsigned char **frames = calloc(cap, sizeof *frames);
  double *times = calloc(cap, sizeof *times);
  double start = now_ms(), last_change = 0;
  frames[n] = grab(d, root, cw * CELL, ch * CELL);
  times[n++] = now_ms();
  printf("ready\n");
  fflush(stdout);
  while (n < cap) {
    double next = times[n - 1] + PERIOD_MS, t = now_ms();
    if (next > t) {
      struct timespec ts = {0, (long)((next - t) * 1e6)};
      nanosleep(&ts, NULL);
    }
    frames[n] = grab(d, root, cw * CELL, ch * CELL);
    times[n] = now_ms();
    if (changed(frames[n], frames[n - 1]) > FEW_CELLS) last_change = times[n];
    n++;
    if (times[n - 1] - start > timeout) break;
    if (last_change > 0 && times[n - 1] - last_change >= stable &&
        changed(frames[n - 1], frames[0]) > FEW_CELLS &&
        detail(frames[n - 1], frames[0]) > FEW_CELLS)
      break;
  }
  const unsigned char *final = frames[n - 1];
  double painted = -1, shown = -1;
  for (size_t i = 1; i < n && painted < 0; i++)
    if (changed(frames[i], frames[0]) > FEW_CELLS) painted = times[i];
  for (size_t i = 1; i < n && shown < 0; i++)
    if (changed(frames[i], final) <= FEW_CELLS && changed(frames[i], frames[0]) > FEW_CELLS &&
        detail(frames[i], frames[0]) > FEW_CELLS)
      shown = times[i];
  /* The first frame with half the detail of the held one in the same places:
   * its text on screen, coloured or not. */
  double text = -1;
  const int final_detail = detail(final, frames[0]);
  for (size_t i = 1; i < n && text < 0; i++)
    if (changed(frames[i], frames[0]) > FEW_CELLS &&
        2 * shared_detail(frames[i], final, frames[0]) >= final_detail)
      text = times[i];
  if (getenv("SCREEN_DEBUG"))
    for (size_t i = 1; i < n; i++)
      fprintf(stderr, "%.0f prev %d first %d final %d detail %d\n", times[i] - times[0],
              changed(frames[i], frames[i - 1]), changed(frames[i], frames[0]),
              changed(frames[i], final), detail(frames[i], frames[0]));
  printf("painted %.1f shown %.1f text %.1f final %.1f\n", painted, shown, text, last_change);
  fflush(stdout);
  XCloseDisplay(d);
  return 0;
}
