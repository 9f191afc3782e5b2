// The player's display: where a window's events go, which kind of display is
// chosen, what a frame draws, off-screen through EGL and in a window under
// SDL's invisible "offscreen" driver, and whose clipboard is in use. Without
// EGL or SDL video the drawing tests skip and say why.
#include "engine/platform/Display.h"
#include "engine/platform/desktop/DesktopBackends.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/RenderTestScene.h"
#include "engine/core/Application.h"
#include <SDL2/SDL_clipboard.h>

#include "engine/core/ClientContext.h"
#include "engine/input/Input.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/platform/sdl/WindowEvents.h"
#include "engine/render/Graphics.h"
#include "support/EngineFixture.h"
#include "support/SdlLeaks.h"
#include "support/SetupSkip.h"

namespace {

using engine::Display;
using engine::DisplayKind;

// Turns each callback into a string, so that one vector comparison checks what arrived, how often
// and in which order. The last input event is also kept whole, for what the string leaves out,
// such as the position.
struct Heard : engine::DisplayListener {
  std::vector<std::string> said;
  engine::InputEvent last;
  void OnInput(const engine::InputEvent& event) override {
    last = event;
    // Gives "input", the event type and the key as numbers: pressing "a" becomes "input 0 97".
    said.push_back("input " + std::to_string(static_cast<int>(event.type)) + " " +
                   std::to_string(static_cast<int>(event.key)));
  }
  void OnFocus(bool focused) override { said.push_back(focused ? "focus" : "no focus"); }
  void OnCloseRequested() override { said.push_back("close"); }
};

// SDL sends window changes under one event type and tells them apart by a second code; for a size
// change the two data values are the width and height. Events made by hand go straight to Route,
// so these tests need no window.
SDL_Event WindowEvent(Uint8 what, Sint32 data1 = 0, Sint32 data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

SDL_Event OfType(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

TEST(WindowEventsTest, InputFocusAndCloseGoToTheListener) {
  SDL_Event key = OfType(SDL_KEYDOWN);
  key.key.keysym.sym = SDLK_a;
  // A copy taken before the repeat flag is set, so the first event stays a fresh key press.
  SDL_Event repeat = key;
  repeat.key.repeat = 1;
  SDL_Event typed = OfType(SDL_TEXTINPUT);
  typed.text.text[0] = 'a';
  struct Case {
    SDL_Event event;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases{
      {key, {"input 0 97"}},
      {repeat, {"input 8 97"}},  // a repeat, for text fields
      {typed, {"input 9 0"}},
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {"focus"}},
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {"no focus"}},
      {WindowEvent(SDL_WINDOWEVENT_CLOSE), {"close"}},
      {OfType(SDL_QUIT), {"close"}},
      {WindowEvent(SDL_WINDOWEVENT_EXPOSED), {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // A new router and listener for each case, so nothing carries over from the one before.
    engine::WindowEvents events;
    Heard heard;
    events.Route(cases[i].event, heard);
    EXPECT_EQ(heard.said, cases[i].said) << "case " << i;
  }
}

TEST(WindowEventsTest, ASizeChangeResizesTheScreenAndScalesTheInputThatFollows) {
  // The screen size is static state, so the test starts from a known size that differs from the
  // one the event brings.
  engine::Screen::SetDisplay({200, 100});
  int heardWidth = 0, heardHeight = 0;
  int id = engine::Screen::AddSizeListener([&](int w, int h) {
    heardWidth = w;
    heardHeight = h;
  });
  engine::WindowEvents events;
  Heard heard;
  // Route applies the new size to the screen itself; the listener hears nothing of it.
  events.Route(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300), heard);
  EXPECT_TRUE(heard.said.empty());
  EXPECT_EQ(engine::Screen::width(), 400);
  EXPECT_EQ(engine::Screen::height(), 300);
  EXPECT_EQ(heardWidth, 400);
  EXPECT_EQ(heardHeight, 300);
  // The callback refers to local variables, so it has to be removed before they go out of scope.
  engine::Screen::RemoveSizeListener(id);

  // The game renders at half the window's size from now on: the pointer
  // is scaled from the window's 400x300 to that.
  engine::Screen::SetDisplay({200, 150});
  SDL_Event motion = OfType(SDL_MOUSEMOTION);
  motion.motion.x = 100;
  motion.motion.y = 50;
  events.Route(motion, heard);
  // Across, 100 * 200 / 400 = 50. Down, 50 * 150 / 300 = 25 from the top, which becomes 150 - 25 =
  // 125 because the game counts y from the bottom.
  EXPECT_EQ(heard.last.position.x, 50);
  EXPECT_EQ(heard.last.position.y, 125);
}

TEST(ClipboardTest, WithoutAWindowEachClientKeepsItsOwnText) {
  using engine::Clipboard;
  engine::ClientContext a, b;
  {
    // The scope makes this client the current one until the block ends; Clipboard::Current()
    // answers for whichever client is current.
    engine::ClientContext::Scope in(a);
    EXPECT_EQ(Clipboard::Current().GetText(), "");
    Clipboard::Current().SetText("copied in a");
  }
  {
    engine::ClientContext::Scope in(b);
    EXPECT_EQ(Clipboard::Current().GetText(), "") << "another client's clipboard";
    struct Shared : Clipboard {
      std::string text = "the system's";
      std::string GetText() override { return text; }
      void SetText(std::string_view t) override { text = t; }
    };
    auto shared = std::make_shared<Shared>();
    // Replaces the clipboard for the current client only; the first client's text is still there
    // at the end of the test.
    Clipboard::Use(shared);
    Clipboard::Current().SetText("pasted");
    EXPECT_EQ(shared->text, "pasted") << "the one in use";
    // Null goes back to the client's own clipboard. That one is still empty, since "pasted" went
    // to the shared one.
    Clipboard::Use(nullptr);
    EXPECT_EQ(Clipboard::Current().GetText(), "") << "the stand-in again";
  }
  engine::ClientContext::Scope in(a);
  EXPECT_EQ(Clipboard::Current().GetText(), "copied in a");
}

TEST(DisplayTest, AWindowSystemNeedsADisplayVariableAndADriverThatShowsWindows) {
  testing_support::IgnoreLeaksOfSdlVideo();
  struct Case {
    const char* display;
    const char* wayland;
    const char* driver;
  };
  // None of these can show a window, whatever the machine has.
  const std::vector<Case> cases{
      {nullptr, nullptr, nullptr},
      {"", "", nullptr},
      {":0", nullptr, "offscreen"},
      {nullptr, "wayland-0", "dummy"},
  };
  for (const auto& c : cases) {
    // Null removes the variable, while an empty string leaves it set but empty; the first two
    // cases tell these apart. The environment belongs to the whole process, so each case puts all
    // three variables and inherits none from the case before.
    auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    put("DISPLAY", c.display);
    put("WAYLAND_DISPLAY", c.wayland);
    put("SDL_VIDEODRIVER", c.driver);
    EXPECT_FALSE(engine::SdlWindow::WindowSystemPresent())
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " " << (c.driver ? c.driver : "-");
  }
}

class DisplayDrawTest : public testing_support::EngineFixture {
 protected:
  // Limits Mesa's software renderer, llvmpipe, to two threads. It is set before a display is
  // opened, so the driver finds it when it starts.
  void SetUp() override { setenv("LP_NUM_THREADS", "2", 1); }

  // Failing to open is not a test failure here: the caller gets null, and the error is kept for
  // the message of the skip.
  std::unique_ptr<Display> Open(DisplayKind kind, int width, int height) {
    std::string error;
    auto display = Display::Open(engine::DesktopBackends(), kind, "display test", width, height, error);
    if (!display) reason = error;
    return display;
  }

  static std::array<int, 4> Pixel(const engine::Texture2D& image, int x, int y) {
    const auto& p = image.GetRawTextureData();
    // Rows follow one another with four bytes to a pixel: in an image 32 wide, (12, 12) starts at
    // byte (12 * 32 + 12) * 4 = 1584. The coordinates are not checked, so they must lie inside the
    // image.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
  }

  std::string reason;
};

TEST_F(DisplayDrawTest, WithoutAWindowSystemAutoDrawsOffScreen) {
  // Both variables are removed before opening, since Auto makes its choice at that moment.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto display = Open(DisplayKind::Auto, 48, 32);
  if (!display) SKIP_UNLESS_CI() << "no display: " << reason;
  EXPECT_FALSE(display->windowed());
  EXPECT_EQ(engine::Graphics::device(), &display->device()) << "the engine draws on it";
  EXPECT_EQ(display->device().screenWidth(), 48);
  EXPECT_EQ(display->device().screenHeight(), 32);
  // Destroying the display also takes its device out of Graphics, so no pointer to a dead device
  // stays behind.
  display.reset();
  EXPECT_EQ(engine::Graphics::device(), nullptr);
}

TEST_F(DisplayDrawTest, WithoutACameraAFrameIsTheDefaultBackground) {
  auto display = Open(DisplayKind::OffScreen, 48, 32);
  if (!display) SKIP_UNLESS_CI() << "no off-screen display: " << reason;
  display->device().SetRenderTarget(0, 48, 32);
  display->device().Clear(true, true, {1, 0, 0, 1});  // what an earlier frame left
  Frame();
  display->Draw();
  auto frame = display->ReadFrame();
  ASSERT_EQ(frame->width(), 48);
  ASSERT_EQ(frame->height(), 32);
  // Two opposite corners and a point between them: the red painted before must be gone from the
  // whole frame, not just from a part of it.
  for (auto [x, y] : {std::pair{0, 0}, {47, 31}, {20, 10}})
    EXPECT_EQ(Pixel(*frame, x, y), (std::array<int, 4>{0, 0, 0, 255})) << x << "," << y;
}

TEST_F(DisplayDrawTest, AFrameIsWhatTheCamerasDraw) {
  auto display = Open(DisplayKind::OffScreen, 32, 32);
  if (!display) SKIP_UNLESS_CI() << "no off-screen display: " << reason;
  render_test::AddCamera("camera")->backgroundColor = {0, 0, 1, 1};
  render_test::AddQuad("quad", render_test::MaterialOf("Unlit/Transparent Colored", render_test::FourColours()), {},
                       0.5f);
  Frame();
  display->Draw();
  auto frame = display->ReadFrame();
  EXPECT_EQ(Pixel(*frame, 0, 0), (std::array<int, 4>{0, 0, 255, 255})) << "the camera's background";
  EXPECT_EQ(Pixel(*frame, 12, 12), (std::array<int, 4>{255, 0, 0, 255})) << "the quad's red corner";
}

TEST_F(DisplayDrawTest, AWindowFollowsTheGamesResolution) {
  testing_support::IgnoreLeaksOfSdlVideo();
  // SDL reads this variable when its video part starts, so it has to be set before the window is
  // opened.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Screen::SetDisplay({64, 48});
  auto display = Open(DisplayKind::Window, 64, 48);
  if (!display) SKIP_UNLESS_CI() << "no window: " << reason;
  EXPECT_TRUE(display->windowed());
  // The open display follows at once: the device has the new size without any events being polled
  // in between.
  engine::Screen::SetResolution(40, 30, false);
  EXPECT_EQ(display->device().screenWidth(), 40);
  EXPECT_EQ(display->device().screenHeight(), 30);
  Frame();
  display->Draw();
  // Read before presenting, because the contents of the back buffer are undefined after a swap.
  auto frame = display->ReadFrame();
  display->Present();
  EXPECT_EQ(frame->width(), 40);
  EXPECT_EQ(frame->height(), 30);
  EXPECT_EQ(Pixel(*frame, 39, 29), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(DisplayDrawTest, AWindowsClipboardIsTheSystemsWhileItIsOpen) {
  testing_support::IgnoreLeaksOfSdlVideo();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Stored in the client's own clipboard, before any window exists. Opening the window must hide
  // this text without overwriting it.
  engine::Clipboard::Current().SetText("kept by the client");
  auto display = Open(DisplayKind::Window, 32, 32);
  if (!display) SKIP_UNLESS_CI() << "no window: " << reason;
  // The escaped bytes are one non-ASCII character in UTF-8, the encoding SDL's clipboard uses.
  engine::Clipboard::Current().SetText("copied \xc3\xa9");
  char* system = SDL_GetClipboardText();
  EXPECT_STREQ(system, "copied \xc3\xa9") << "through SDL";
  // SDL allocates the text it returns, and the caller has to release it with SDL_free.
  SDL_free(system);
  // Changes the text behind the engine's back: the next read must ask SDL again and not return
  // what was last set.
  SDL_SetClipboardText("from another program");
  EXPECT_EQ(engine::Clipboard::Current().GetText(), "from another program");
  display.reset();
  EXPECT_EQ(engine::Clipboard::Current().GetText(), "kept by the client") << "closed: the stand-in again";
}

// An off-screen surface that also keeps what it is told of the caret.
class CaretHeard final : public engine::Surface {
 public:
  // Takes over the real surface but only refers to the list, so the list must outlive the display
  // that owns this object. The test declares the list first, so it is destroyed last.
  CaretHeard(std::unique_ptr<engine::Surface> drawn, std::vector<engine::Rect>& told)
      : drawn_(std::move(drawn)), told_(told) {}
  bool windowed() const override { return false; }
  std::shared_ptr<engine::GlDevice> CreateDevice() const override { return drawn_->CreateDevice(); }
  void SetTextInputRect(const engine::Rect& rect) override { told_.push_back(rect); }

 private:
  std::unique_ptr<engine::Surface> drawn_;
  std::vector<engine::Rect>& told_;
};

TEST_F(DisplayDrawTest, TheSurfaceIsToldWhereTheCaretIsEachTimeItMoves) {
  std::vector<engine::Rect> told;
  engine::DisplayBackends backends = engine::DesktopBackends();
  // The capture copies the original function before the assignment replaces it. Reading it through
  // the captured reference to backends instead would make the new function call itself without
  // end.
  backends.offScreen = [&, offScreen = backends.offScreen](int width, int height, engine::GlApi api,
                                                          std::string& error) -> std::unique_ptr<engine::Surface> {
    auto drawn = offScreen(width, height, api, error);
    // A failed open stays null, so the error text reaches the caller and the test can skip.
    return drawn ? std::make_unique<CaretHeard>(std::move(drawn), told) : nullptr;
  };
  std::string error;
  auto display = Display::Open(backends, DisplayKind::OffScreen, "display test", 32, 32, error);
  if (!display) SKIP_UNLESS_CI() << "no off-screen display: " << error;
  Heard heard;
  const engine::Rect at{10, 4, 2, 12}, on{16, 4, 2, 12};
  // Four values give three entries: the second "at" changes nothing and is not passed on, while
  // the empty rectangle counts as a change of its own.
  for (const engine::Rect& caret : {at, at, on, engine::Rect{}}) {
    engine::Input::SetTextInputRect(caret);
    display->PollEvents(heard);
  }
  EXPECT_EQ(told, (std::vector<engine::Rect>{at, on, engine::Rect{}})) << "each change once, and the field let go";
}

}  // namespace
