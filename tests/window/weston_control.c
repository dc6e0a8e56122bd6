/* A weston module for the window's tests: a seat with a keyboard whose keys
 * are pressed through the compositor's own input path, and screenshots of
 * the output, both asked for in lines written to the fifo named by
 * KNOOPSPEL_WESTON_CONTROL:
 *
 *   press CODE      a key down (evdev code, as linux/input-event-codes.h)
 *   release CODE    a key up
 *   shot PATH       the output as a PPM at PATH (written whole, then renamed
 *                   there), its comments "# window X Y WIDTH HEIGHT" the
 *                   newest desktop window's place in the output's pixels,
 *                   "# app_id ID" and "# title TITLE" what it calls itself
 *   frame PATH      the same, of the output just after its next repaint
 *                   that shows a desktop window; several in a row are
 *                   taken at as many repaints in a row, one each
 *   close           asks the newest desktop window to close, as a title
 *                   bar's button does
 *   watch           forgets the time of a window's first frame
 *   first PATH      writes to PATH (whole, then renamed there) the
 *                   CLOCK_MONOTONIC seconds of the first repaint since
 *                   "watch" that showed a desktop window, or -1
 *
 * Weston 10's headless backend has no seat of its own, and a client without
 * one cannot even start. Loaded with weston --modules=/path/to/this.so. */
#include <fcntl.h>
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

/* Exported by libweston 10, declared only in its private headers. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *compositor, const char *name);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct control {
  struct weston_compositor *compositor;
  struct weston_seat seat;
  int fifo;
  char line[4096];
  size_t length;
  struct wl_listener frame;
  double first_frame;  /* -1: none yet */
  char frames[4][4096];  /* the paths that "frame" asked for, oldest first */
  int frames_asked;
};

/* The newest view of a desktop window (the first in the compositor's list
 * is the topmost). */
static struct weston_view *window_view(struct weston_compositor *compositor) {
  struct weston_view *view;
  wl_list_for_each(view, &compositor->view_list, link) {
    if (weston_surface_is_desktop_surface(view->surface) && view->surface->width > 0) return view;
  }
  return NULL;
}

static void press(struct control *control, uint32_t code, enum wl_keyboard_key_state state) {
  struct weston_keyboard *keyboard = control->seat.keyboard_state;
  struct weston_view *view = window_view(control->compositor);
  if (keyboard != NULL && view != NULL && keyboard->focus != view->surface)
    weston_keyboard_set_focus(keyboard, view->surface);
  struct timespec now;
  weston_compositor_get_time(&now);
  notify_key(&control->seat, &now, code, state, STATE_UPDATE_AUTOMATIC);
}

static uint32_t argb_of(pixman_format_code_t format, uint32_t pixel) {
  if (format == PIXMAN_a8b8g8r8 || format == PIXMAN_x8b8g8r8)
    return (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
  return pixel;
}

static void shoot(struct control *control, const char *path) {
  struct weston_compositor *compositor = control->compositor;
  if (wl_list_empty(&compositor->output_list)) return;
  struct weston_output *output = wl_container_of(compositor->output_list.next, output, link);
  const int width = output->current_mode->width, height = output->current_mode->height;
  const int scale = output->current_scale;
  uint32_t *pixels = malloc((size_t)width * height * 4);
  if (pixels == NULL) return;
  if (compositor->renderer->read_pixels(output, compositor->read_format, pixels, 0, 0, width, height) != 0) {
    free(pixels);
    return;
  }
  int x = 0, y = 0, w = 0, h = 0;
  const char *app_id = NULL, *title = NULL;
  struct weston_view *view = window_view(compositor);
  if (view != NULL) {
    x = (int)(view->geometry.x - output->x) * scale;
    y = (int)(view->geometry.y - output->y) * scale;
    w = view->surface->width * scale;
    h = view->surface->height * scale;
    struct weston_desktop_surface *window = weston_surface_get_desktop_surface(view->surface);
    app_id = weston_desktop_surface_get_app_id(window);
    title = weston_desktop_surface_get_title(window);
  }
  unsigned char *rgb = (unsigned char *)pixels;  /* packed in place, front to back */
  for (size_t i = 0; i < (size_t)width * height; ++i) {
    const uint32_t argb = argb_of(compositor->read_format, pixels[i]);
    rgb[3 * i] = (unsigned char)(argb >> 16);
    rgb[3 * i + 1] = (unsigned char)(argb >> 8);
    rgb[3 * i + 2] = (unsigned char)argb;
  }
  char partial[4200];
  snprintf(partial, sizeof partial, "%s.partial", path);
  FILE *file = fopen(partial, "wb");
  if (file != NULL) {
    fprintf(file, "P6\n# window %d %d %d %d\n# app_id %s\n# title %s\n%d %d\n255\n", x, y, w, h,
            app_id ? app_id : "", title ? title : "", width, height);
    fwrite(rgb, 3, (size_t)width * height, file);
    if (fclose(file) == 0) rename(partial, path);
  }
  free(pixels);
}

static void repainted(struct wl_listener *listener, void *data) {
  (void)data;
  struct control *control = wl_container_of(listener, control, frame);
  if (window_view(control->compositor) == NULL) return;
  if (control->first_frame < 0) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    control->first_frame = (double)now.tv_sec + (double)now.tv_nsec / 1e9;
  }
  if (control->frames_asked > 0) {
    shoot(control, control->frames[0]);
    --control->frames_asked;
    memmove(control->frames[0], control->frames[1], sizeof control->frames[0] * control->frames_asked);
  }
}

static void tell_first(struct control *control, const char *path) {
  char partial[4200];
  snprintf(partial, sizeof partial, "%s.partial", path);
  FILE *file = fopen(partial, "w");
  if (file == NULL) return;
  fprintf(file, "%.6f\n", control->first_frame);
  if (fclose(file) == 0) rename(partial, path);
}

static void obey(struct control *control, const char *line) {
  unsigned code;
  char path[4096];
  if (sscanf(line, "press %u", &code) == 1)
    press(control, code, WL_KEYBOARD_KEY_STATE_PRESSED);
  else if (sscanf(line, "release %u", &code) == 1)
    press(control, code, WL_KEYBOARD_KEY_STATE_RELEASED);
  else if (sscanf(line, "shot %4095s", path) == 1)
    shoot(control, path);
  else if (sscanf(line, "frame %4095s", path) == 1 && control->frames_asked < 4)
    strcpy(control->frames[control->frames_asked++], path);
  else if (strcmp(line, "watch") == 0)
    control->first_frame = -1;
  else if (sscanf(line, "first %4095s", path) == 1)
    tell_first(control, path);
  else if (strcmp(line, "close") == 0 && window_view(control->compositor) != NULL)
    weston_desktop_surface_close(weston_surface_get_desktop_surface(window_view(control->compositor)->surface));
}

static int readable(int fd, uint32_t mask, void *data) {
  (void)mask;
  struct control *control = data;
  for (;;) {
    const ssize_t got = read(fd, control->line + control->length, sizeof control->line - 1 - control->length);
    if (got <= 0) break;
    control->length += (size_t)got;
    char *end;
    while ((end = memchr(control->line, '\n', control->length)) != NULL) {
      *end = '\0';
      obey(control, control->line);
      const size_t used = (size_t)(end - control->line) + 1;
      memmove(control->line, end + 1, control->length - used);
      control->length -= used;
    }
    if (control->length == sizeof control->line - 1) control->length = 0;
  }
  return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
  (void)argc;
  (void)argv;
  const char *fifo = getenv("KNOOPSPEL_WESTON_CONTROL");
  if (fifo == NULL) {
    weston_log("knoopspel control: KNOOPSPEL_WESTON_CONTROL names no fifo\n");
    return -1;
  }
  struct control *control = calloc(1, sizeof *control);
  if (control == NULL) return -1;
  control->compositor = compositor;
  /* Read and write: the fifo never reads as ended between two writers. */
  control->fifo = open(fifo, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (control->fifo < 0) {
    weston_log("knoopspel control: cannot open %s\n", fifo);
    free(control);
    return -1;
  }
  control->first_frame = -1;
  control->frame.notify = repainted;
  if (!wl_list_empty(&compositor->output_list)) {
    struct weston_output *output = wl_container_of(compositor->output_list.next, output, link);
    wl_signal_add(&output->frame_signal, &control->frame);
  }
  weston_seat_init(&control->seat, compositor, "knoopspel");
  weston_seat_init_keyboard(&control->seat, NULL);
  wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), control->fifo, WL_EVENT_READABLE, readable,
                       control);
  return 0;
}
