// The window console on SDL's offscreen video driver: no display needed.
#include "window/window_console.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/keys.h"
#include "console/pc_keys.h"
#include "support/key_text.h"
#include "support/random_edits.h"
#include "window/sdl_video.h"

namespace knoopspel {
namespace {

TEST(PlaceImage, WholeFactorsCentredOrTheCrtShape) {
  struct Case {
    int width, height;
    bool crt;
    ImagePlace place;
  };
  const Case cases[] = {
      {640, 400, false, {0, 0, 640, 400}},        {1280, 800, false, {0, 0, 1280, 800}},
      {1279, 800, false, {319, 200, 640, 400}},  // not quite 2x: 1x, centred
      {1920, 1080, false, {320, 140, 1280, 800}}, {3840, 2160, false, {320, 80, 3200, 2000}},
      {320, 400, false, {0, 100, 320, 200}},  // smaller than 1x: shrunk to fit
      {640, 480, true, {0, 0, 640, 480}},         {1920, 1080, true, {240, 0, 1440, 1080}},
      {1280, 1280, true, {0, 160, 1280, 960}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceImage(c.width, c.height, c.crt), c.place) << c.width << "x" << c.height << " " << c.crt;
}

TEST(OpeningFactor, TwiceTheDesktopsScaleWhereThereIsRoomOtherwiseTheLargestThatFits) {
  struct Case {
    int usableWidth, usableHeight, imageHeight, desktopScale, factor;
  };
  const Case cases[] = {
      {1600, 1000, 400, 1, 2}, {1280, 800, 400, 1, 2},  {1279, 800, 400, 1, 1},  {3840, 2160, 400, 2, 4},
      {3840, 1599, 400, 2, 3}, {1920, 1080, 400, 2, 2}, {600, 300, 400, 1, 1},   {3840, 2160, 480, 2, 4},
      {2560, 1920, 480, 2, 4}, {2560, 1919, 480, 2, 3}, {9999, 9999, 400, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OpeningFactor(c.usableWidth, c.usableHeight, c.imageHeight, c.desktopScale), c.factor)
        << c.usableWidth << "x" << c.usableHeight << " image height " << c.imageHeight << " scale " << c.desktopScale;
}

TEST(VideoDrivers, WaylandFirstInAWaylandSessionNeverOffscreenAndSdlVideodriverDecides) {
  EXPECT_STREQ(VideoDrivers(nullptr, "wayland-0"), "wayland,x11");
  EXPECT_STREQ(VideoDrivers("", "wayland-0"), "wayland,x11");
  EXPECT_STREQ(VideoDrivers(nullptr, nullptr), "x11");
  EXPECT_STREQ(VideoDrivers(nullptr, ""), "x11");
  EXPECT_EQ(VideoDrivers("offscreen", nullptr), nullptr);
  EXPECT_EQ(VideoDrivers("x11", "wayland-0"), nullptr);
}

TEST(DesktopScale, GdkScaleAndXftDpiAsWholeFactors) {
  EXPECT_EQ(ScaleOfGdkScale(nullptr), 0);
  EXPECT_EQ(ScaleOfGdkScale(""), 0);
  EXPECT_EQ(ScaleOfGdkScale("2"), 2);
  EXPECT_EQ(ScaleOfGdkScale("1"), 1);
  EXPECT_EQ(ScaleOfGdkScale("1.5"), 0);
  EXPECT_EQ(ScaleOfGdkScale("0"), 0);
  EXPECT_EQ(ScaleOfGdkScale("two"), 0);
  EXPECT_EQ(ScaleOfResources(nullptr), 0);
  EXPECT_EQ(ScaleOfResources(""), 0);
  EXPECT_EQ(ScaleOfResources("Xft.dpi:\t192\n"), 2);
  EXPECT_EQ(ScaleOfResources("*background:\tgrey\nXft.dpi:\t144\nXft.hinting:\t1\n"), 2);  // 1.5 rounds up
  EXPECT_EQ(ScaleOfResources("Xft.antialias:\t1\nXft.dpi:\t96"), 1);
  EXPECT_EQ(ScaleOfResources("Xft.dpi:\t288\n"), 3);
  EXPECT_EQ(ScaleOfResources("Xft.dpi:\t120\n"), 1);
  EXPECT_EQ(ScaleOfResources("myXft.dpi:\t192\n"), 0);  // another resource's name ends so
  EXPECT_EQ(ScaleOfResources("Xft.hinting:\t1\n"), 0);
}

// Counts tones instead of playing them.
struct CountingSpeaker : Speaker {
  explicit CountingSpeaker(int& count) : tones(count) {}
  void Tone(double, double) override { ++tones; }
  void Drain() override {}
  int& tones;
};

// A function of the SDL that the window console has loaded.
template <typename Function>
Function* SdlFunction(const char* name) {
  return reinterpret_cast<Function*>(dlsym(dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD), name));
}

// Events put into SDL's queue as the display would.
int PushEvent(SDL_Event& event) {
  static auto* push = SdlFunction<decltype(SDL_PushEvent)>("SDL_PushEvent");
  return push(&event);
}
void PushKey(SDL_Keycode key, Uint16 modifiers = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  PushEvent(event);
}
void PushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  PushEvent(event);
}

class OffscreenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    console_ =
        std::make_unique<WindowConsole>(WindowOptions{}, [this] { return std::make_unique<CountingSpeaker>(tones_); });
  }
  void TearDown() override { console_.reset(); }

  std::vector<std::uint32_t> Rendered(BlinkPhase phase) const {
    std::vector<std::uint32_t> image(ImagePixels);
    RenderScreen(console_->Screen(), false, phase, image.data());
    return image;
  }

  int tones_ = 0;
  std::unique_ptr<WindowConsole> console_;
};

TEST_F(OffscreenWindow, ShowsTheRenderedCellsAtEveryPoll) {
  console_->SetColour(colour::White, colour::Red);
  WriteAt(*console_, 10, 30, "KNOOP-SPEL \xC9\xCD\xBB");
  EXPECT_FALSE(console_->KeyWaiting());
  EXPECT_EQ(console_->Image(), Rendered({}));
  WriteAt(*console_, 25, 1, "\xB2\xB1\xB0");
  EXPECT_NE(console_->Image(), Rendered({})) << "not seen before the next poll";
  console_->KeyWaiting();
  EXPECT_EQ(console_->Image(), Rendered({}));
}

TEST_F(OffscreenWindow, KeysFromKeyAndTextEvents) {
  PushKey(SDLK_F1);
  PushKey(SDLK_a);  // its character comes as text
  PushText("a");
  PushText("\xC3\xA9");
  PushKey(SDLK_ESCAPE);
  PushKey(SDLK_q, KMOD_LALT);
  PushText("q");  // Alt+Q's text is not typed
  PushKey(SDLK_LEFT, KMOD_LCTRL);
  std::vector<Key> keys;
  while (console_->KeyWaiting()) keys.push_back(console_->ReadKey());
  EXPECT_EQ(keys, (std::vector<Key>{PcKey(NamedKey::F1), testing::CharKey('a'), Key::Character(0x82), keys::Escape,
                                    AltCharacterKey('q').value(), PcKey(NamedKey::Left, {.ctrl = true})}));
}

TEST_F(OffscreenWindow, ClosingTheWindowEndsWithoutASignalAndCtrlCWithSigint) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  PushEvent(quit);
  try {
    console_->ReadKey();
    FAIL() << "no end";
  } catch (const ProgramInterrupted& end) {
    EXPECT_EQ(end.signal, 0);
  }
  PushKey(SDLK_c, KMOD_LCTRL);
  try {
    console_->Wait(1.0);
    FAIL() << "no end";
  } catch (const ProgramInterrupted& end) {
    EXPECT_EQ(end.signal, SIGINT);
  }
}

// The changes of a blink's phase after `from`, up to `to`, on the window's
// clock, for a phase of `frames` text-mode frames.
long long ChangesBetween(double from, double to, int frames) {
  const auto phase = [&](double seconds) {
    return static_cast<long long>(std::floor(seconds * BlinkFrameRate)) / frames;
  };
  return phase(to) - phase(from);
}

// Waits of 0.6 s until one in which the window drew twice or more, for at
// most 20 s: a loaded machine wakes the window late, and it then draws the
// phase it wakes in, once. No wait draws more than the changes of the phase
// in it, and one more for what changed before it. Whether it drew twice.
bool DrawsTwiceInAWait(WindowConsole& console, int frames) {
  const double end = console.Since() + 20;
  while (console.Since() < end) {
    const double from = console.Since();
    const std::uint64_t before = console.FramesDrawn();
    console.Wait(0.6);
    const std::uint64_t drawn = console.FramesDrawn() - before;
    EXPECT_LE(drawn, ChangesBetween(from, console.Since(), frames) + 1);
    if (drawn >= 2) return true;
  }
  return false;
}

TEST_F(OffscreenWindow, RedrawsOnlyWhenSomethingBlinks) {
  WriteAt(*console_, 1, 1, "stil");
  for (const double end = console_->Since() + 20; console_->FramesDrawn() == 0 && console_->Since() < end;)
    console_->Wait(0.05);
  const std::uint64_t still = console_->FramesDrawn();
  ASSERT_GE(still, 1u) << "the text is never drawn";
  console_->Wait(0.6);
  EXPECT_EQ(console_->FramesDrawn(), still) << "nothing changed, nothing drawn";

  console_->PositionCursor(5, 5, true);  // it blinks every 114 ms
  EXPECT_TRUE(DrawsTwiceInAWait(*console_, CursorBlinkFrames)) << "the cursor does not blink";

  console_->PositionCursor(5, 5, false);
  console_->SetColour(colour::White + colour::Blink, colour::Black);
  WriteAt(*console_, 25, 34, "Druk op ESCAPE");  // it blinks every 229 ms
  EXPECT_TRUE(DrawsTwiceInAWait(*console_, TextBlinkFrames)) << "the text does not blink";
  const BlinkPhase phase = BlinkPhaseAt(0);  // either phase; the image is one of the two
  const auto shown = Rendered(phase), hidden = Rendered({false, true});
  EXPECT_TRUE(console_->Image() == shown || console_->Image() == hidden);
}

// The window's image against the whole screen drawn again, through random
// edits and blinks, in colour and in mono: the window draws only the cells
// the damage map marks.
TEST_F(OffscreenWindow, TheImageIsTheWholeScreenThroughEditsAndBlinks) {
  for (bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "mono" : "colour");
    console_.reset();
    console_ = std::make_unique<WindowConsole>(WindowOptions{monochrome, false},
                                               [this] { return std::make_unique<CountingSpeaker>(tones_); });
    testing::RandomEdits edits(monochrome ? 5 : 6);
    std::vector<std::uint32_t> whole(ImagePixels);
    for (int step = 0; step < 120; ++step) {
      testing::Apply(edits.Next(console_->Screen()), *console_);
      if (step % 10 == 9)
        console_->Wait(0.12);  // a blink turns meanwhile
      else
        console_->KeyWaiting();
      ASSERT_EQ(console_->ImageScreen().Version(), console_->Screen().Version()) << "step " << step;
      RenderScreen(console_->Screen(), monochrome, console_->ImagePhase(), whole.data());
      ASSERT_EQ(console_->Image(), whole) << "step " << step;
    }
  }
}

// The program clears to black twice before its title: over the window's
// black that is nothing to draw, and the title is the window's first frame.
TEST_F(OffscreenWindow, TheFirstFrameIsTheFirstScreenThatShowsAnything) {
  for (int foreground : {colour::Black, colour::LightGrey}) {
    console_->SetColour(foreground, colour::Black);
    console_->ClearScreen();
    console_->KeyWaiting();
  }
  EXPECT_EQ(console_->FramesDrawn(), 0u);
  EXPECT_EQ(console_->Image(), Rendered({}));
  WriteAt(*console_, 10, 30, "KNOOP-SPEL");
  console_->KeyWaiting();
  EXPECT_EQ(console_->FramesDrawn(), 1u);
  EXPECT_EQ(console_->Image(), Rendered({}));
  console_->KeyWaiting();
  EXPECT_EQ(console_->FramesDrawn(), 1u) << "nothing new, nothing drawn";
}

// The console's window: the one SDL knows by the program's title.
SDL_Window* ConsoleWindow() {
  static auto* fromId = SdlFunction<decltype(SDL_GetWindowFromID)>("SDL_GetWindowFromID");
  static auto* title = SdlFunction<decltype(SDL_GetWindowTitle)>("SDL_GetWindowTitle");
  for (Uint32 id = 0; id < 100; ++id)
    if (SDL_Window* window = fromId(id); window != nullptr && std::strcmp(title(window), WindowTitle) == 0)
      return window;
  return nullptr;
}

// Each window pixel against the image pixel that the place of the image
// gives it, black outside the place; the first one that differs.
std::string FirstWrongPixel(SDL_Window* window, const std::vector<std::uint32_t>& image, bool crtAspect) {
  static auto* surfaceOf = SdlFunction<decltype(SDL_GetWindowSurface)>("SDL_GetWindowSurface");
  const SDL_Surface* surface = surfaceOf(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return "no 32-bit surface";
  const ImagePlace place = PlaceImage(surface->w, surface->h, crtAspect);
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                             static_cast<std::size_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
      const std::uint32_t expected =
          inside ? image[static_cast<std::size_t>((y - place.y) * ImageHeight / place.height) * ImageWidth +
                         (x - place.x) * ImageWidth / place.width]
                 : 0;
      if ((row[x] & 0xFFFFFF) != (expected & 0xFFFFFF))
        return "window pixel " + std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(surface->w) +
               "x" + std::to_string(surface->h);
    }
  }
  return "";
}

// White over every pixel of the window, as another window lying over it
// might leave it.
void Scribble(SDL_Window* window) {
  static auto* surfaceOf = SdlFunction<decltype(SDL_GetWindowSurface)>("SDL_GetWindowSurface");
  const SDL_Surface* surface = surfaceOf(window);
  std::memset(surface->pixels, 0xFF, static_cast<std::size_t>(surface->h) * surface->pitch);
}

void PushWindowEvent(SDL_Window* window, SDL_WindowEventID what) {
  static auto* idOf = SdlFunction<decltype(SDL_GetWindowID)>("SDL_GetWindowID");
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.windowID = idOf(window);
  PushEvent(event);
}

// At any size: the image scaled into its place and black around it, after
// the whole window is drawn for its new size, after cells are drawn one by
// one, and when the window is uncovered.
TEST_F(OffscreenWindow, TheWindowShowsTheImageInItsPlaceOnBlack) {
  static auto* setSize = SdlFunction<decltype(SDL_SetWindowSize)>("SDL_SetWindowSize");
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1280, 800}, {1000, 700}, {500, 333}, {1500, 1000}, {977, 1013}};
  for (bool crtAspect : {false, true}) {
    SCOPED_TRACE(crtAspect ? "4:3" : "square pixels");
    console_.reset();
    console_ = std::make_unique<WindowConsole>(WindowOptions{false, crtAspect},
                                               [this] { return std::make_unique<CountingSpeaker>(tones_); });
    SDL_Window* window = ConsoleWindow();
    ASSERT_NE(window, nullptr);
    testing::RandomEdits edits(7);
    for (const Size& size : sizes) {
      setSize(window, size.width, size.height);
      for (int step = 0; step < 6; ++step) testing::Apply(edits.Next(console_->Screen()), *console_);
      console_->KeyWaiting();
      EXPECT_EQ(FirstWrongPixel(window, console_->Image(), crtAspect), "") << "drawn whole";
      for (int step = 0; step < 6; ++step) testing::Apply(edits.Next(console_->Screen()), *console_);
      console_->KeyWaiting();
      EXPECT_EQ(FirstWrongPixel(window, console_->Image(), crtAspect), "") << "cells drawn";
      Scribble(window);
      PushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
      console_->KeyWaiting();
      EXPECT_EQ(FirstWrongPixel(window, console_->Image(), crtAspect), "") << "uncovered";
    }
  }
}

TEST_F(OffscreenWindow, TonesGoToTheSpeaker) {
  console_->Tone(440, 2);
  console_->Tone(880, 1);
  console_->DrainTones();
  EXPECT_EQ(tones_, 2);
}

TEST(WindowUnavailable, WhenNoVideoDriverWorks) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  bool speakerOpened = false;
  EXPECT_THROW(WindowConsole(WindowOptions{},
                             [&] {
                               speakerOpened = true;
                               return std::unique_ptr<Speaker>();
                             }),
               WindowUnavailable);
  EXPECT_FALSE(speakerOpened);
  unsetenv("SDL_VIDEODRIVER");
}

// The speaker opens last; when it cannot, the window and SDL's video that
// the steps before opened are closed again.
TEST(WindowUnavailable, ASpeakerThatCannotOpenLeavesNoWindowOpen) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_THROW(
      WindowConsole(WindowOptions{}, []() -> std::unique_ptr<Speaker> { throw std::runtime_error("no sound"); }),
      std::runtime_error);
  static auto* wasInit = SdlFunction<decltype(SDL_WasInit)>("SDL_WasInit");
  ASSERT_NE(wasInit, nullptr);
  EXPECT_EQ(wasInit(SDL_INIT_VIDEO), 0u) << "SDL's video is still open";
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace knoopspel
