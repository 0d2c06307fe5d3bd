// SDL events reach the engine's input state: fingers as separate pointers, keys, controllers,
// focus and quit.

#include <EGL/egl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/render/window.h"
#include "engine/scene/world.h"
#include "engine/sdl/sdl_input_router.h"
#include "engine/sdl/sdl_window.h"
#include "engine/sdl/sdl_window_impl.h"
#include "tests/engine/gles/gl_fixture.h"

namespace {

using namespace engine;

// SDL gives finger positions as fractions of the window, 0 to 1, not pixels. The touch device is
// always 1 here, so only the finger id tells two fingers apart.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        WindowSettings ws;
        ws.width = 640;
        ws.height = 360;
        ws.hidden = true;
        ws.vsync = false;
        auto w = CreateSdlWindow(world, ws);
        ASSERT_TRUE(w);
        wheelie_test::KeepGraphicsLoaded();
        // The move hands the window over to the world; the fixture keeps a plain pointer for tests
        // that drive the window directly.
        window = &world.Provide<Window>(std::move(w));
        // Creating a window queues events of its own, such as size or focus changes. Dropping them
        // leaves a test with the events it pushes itself, so exact counts hold.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    World world;
    Window* window = nullptr;
};

// Keeps each call in order, so a test can check how often it was told as well as what it was told.
struct Recorder : Cloneable<Recorder> {
    std::vector<bool> focus, pause;
    void OnApplicationFocus(bool f) override { focus.push_back(f); }
    void OnApplicationPause(bool p) override { pause.push_back(p); }
};

TEST_F(SdlWindowTest, TwoFingersKeepTheirOwnPointerIds) {
    SDL_Event a = Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f),
              b = Finger(SDL_FINGERDOWN, 777, 0.75f, 0.5f);
    SDL_Event a_up = Finger(SDL_FINGERUP, 501, 0.25f, 0.5f);
    SDL_PushEvent(&a);
    SDL_PushEvent(&b);
    // Both presses wait in SDL's queue and are read in one frame, in the order they were pushed;
    // the indexes below rely on that order.
    world.Frame(0.016f);
    const Input& in = world.input();
    ASSERT_EQ(in.pointer_events().size(), 2u);
    int id_a = in.pointer_events()[0].id, id_b = in.pointer_events()[1].id;
    EXPECT_NE(id_a, 0) << "0 is the mouse";
    EXPECT_NE(id_b, 0);
    EXPECT_NE(id_a, id_b);
    // 0.25 of the 640 pixel width is 160, and 0.5 of the 360 pixel height is 180.
    EXPECT_FLOAT_EQ(in.pointer_events()[0].position.x, 160);  // scaled to window pixels
    EXPECT_FLOAT_EQ(in.pointer_events()[1].position.y, 180);

    SDL_Event b_move = Finger(SDL_FINGERMOTION, 777, 0.8f, 0.4f);
    // One finger lifts and the other moves in the same frame. Ending the first must not renumber
    // the second, or a held control would jump to another pointer.
    SDL_PushEvent(&a_up);
    SDL_PushEvent(&b_move);
    world.Frame(0.016f);
    ASSERT_EQ(in.pointer_events().size(), 2u);
    EXPECT_EQ(in.pointer_events()[0].id, id_a);
    EXPECT_EQ(in.pointer_events()[0].phase, PointerPhase::kUp);
    EXPECT_EQ(in.pointer_events()[1].id, id_b);
    EXPECT_EQ(in.pointer_events()[1].phase, PointerPhase::kMove);
    EXPECT_TRUE(in.pointers().at(id_b).down) << "the other thumb still holds";

    // A new finger may take the lifted one's id, never the held one's.
    SDL_Event c = Finger(SDL_FINGERDOWN, 901, 0.1f, 0.1f);
    SDL_PushEvent(&c);
    world.Frame(0.016f);
    ASSERT_EQ(in.pointer_events().size(), 1u);
    EXPECT_NE(in.pointer_events()[0].id, id_b);
    // The lifted finger must be gone or its entry reused by now, otherwise there would be four.
    EXPECT_EQ(in.pointers().size(), 3u);  // mouse and two fingers
}

TEST_F(SdlWindowTest, FocusLossReleasesKeysAndTellsComponents) {
    auto& rec = world.CreateObject("rec").AddComponent<Recorder>();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&key);
    world.Frame(0.016f);
    // Proves the key was down first; without this the check after the focus loss would pass even
    // if no key event had arrived.
    ASSERT_TRUE(world.input().GetKey(Key::kW));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The copy keeps the SDL_WINDOWEVENT type, so only the inner event code has to change.
    SDL_Event minimized = lost;
    minimized.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&lost);
    SDL_PushEvent(&minimized);
    world.Frame(0.016f);
    // No key-up was pushed. A window without focus is not sent one, so the loss itself has to
    // release the key or it would stay held.
    EXPECT_FALSE(world.input().GetKey(Key::kW));
    // One entry in each list: losing focus does not count as a pause, and minimizing does not
    // report the focus loss a second time.
    EXPECT_EQ(rec.focus, std::vector<bool>{false});
    EXPECT_EQ(rec.pause, std::vector<bool>{true});
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    world.Frame(0.016f);
    // Quitting is only a request: the frame returns as usual and the flag is left for the caller
    // to read.
    EXPECT_TRUE(world.quit_requested());
}

// The router alone needs no display.
TEST(SdlInputRouter, KeysMouseAndControllerMapToTheGameInputs) {
    Input in;
    sdl::SdlInputRouter router;
    // The drawable is 1280x720 pixels and the window 640x360 units, so mouse positions double:
    // 100, 50 becomes 200, 100.
    auto handle = [&](SDL_Event e) { router.Handle(e, in, 1280, 720, 640, 360); };  // high-DPI 2×
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_LEFT;
    handle(e);
    // The same event is reused with another key and no key-up between, so the left arrow is still
    // held while space goes down.
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    handle(e);
    EXPECT_TRUE(in.GetKey(Key::kLeft));
    EXPECT_TRUE(in.GetButton("Jump"));

    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 100;
    m.button.y = 50;
    handle(m);
    ASSERT_EQ(in.pointer_events().size(), 1u);
    EXPECT_EQ(in.pointer_events()[0].id, 0);
    EXPECT_FLOAT_EQ(in.pointer_events()[0].position.x, 200);
    EXPECT_FLOAT_EQ(in.pointer_events()[0].position.y, 100);
    m.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of a touch
    handle(m);
    // Still one event: the copy is ignored, as the touch already arrives as a finger event and
    // would otherwise press twice.
    EXPECT_EQ(in.pointer_events().size(), 1u);

    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    handle(b);
    EXPECT_TRUE(in.GetGamepadButton(GamepadButton::kA));
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The largest value of SDL's signed 16-bit axis, which must map to exactly 1.
    axis.caxis.value = 32767;
    handle(axis);
    EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::kLeftX), 1.0f);
    // About 0.06 of the full range. It falls in the dead zone and must read as exactly 0, not as a
    // small push.
    axis.caxis.value = 2000;  // resting drift
    handle(axis);
    EXPECT_FLOAT_EQ(in.GetGamepadAxis(GamepadAxis::kLeftX), 0.0f);
    axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // 16384 of 32767 is just over one half, so a trigger pulled halfway reads near 0.5.
    axis.caxis.value = 16384;
    handle(axis);
    EXPECT_NEAR(in.GetGamepadAxis(GamepadAxis::kRightTrigger), 0.5f, 0.01f);
}

TEST(WindowArgs, ParsesTheWindowOptions) {
    // The size and fullscreen columns are compared only in rows where ok is true; a failing row
    // needs just the false result and some error text.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int w, h;
        bool fullscreen;
    };
    // An empty list keeps the defaults, the later of two opposite switches wins, and the size may
    // follow as its own argument or after an equals sign. A size is refused when it is absent,
    // lacks its height, has a zero side or contains letters.
    const Case cases[] = {
        {{}, true, 1280, 720, false},
        {{"--fullscreen"}, true, 1280, 720, true},
        {{"--fullscreen", "--windowed"}, true, 1280, 720, false},
        {{"--resolution", "640x360"}, true, 640, 360, false},
        {{"--headless", "--resolution=1920x1080", "--screenshot", "a.png"},
         true,
         1920,
         1080,
         false},
        {{"--resolution"}, false, 1280, 720, false},
        {{"--resolution", "640"}, false, 1280, 720, false},
        {{"--resolution", "0x360"}, false, 1280, 720, false},
        {{"--resolution", "64ax36"}, false, 1280, 720, false},
    };
    for (const Case& c : cases) {
        // Fresh settings for each row, so one row's size or fullscreen flag cannot leak into the
        // next.
        WindowSettings s;
        std::string error;
        EXPECT_EQ(ParseWindowArgs(c.args, s, &error), c.ok) << ::testing::PrintToString(c.args);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
    }
}

}  // namespace

namespace {

// F11 on a shown window: fullscreen, then back to the window it was. Without a window manager
// (as under Xvfb) the window cannot change size, though SDL says it did: the input, and so the
// UI, must keep to the surface GL really draws to.
TEST_F(SdlWindowTest, F11LaysOutToTheRealSurfaceAndComesBack) {
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    ASSERT_TRUE(win);
    // The fixture creates its window hidden, and this test is about a window on screen.
    SDL_ShowWindow(win);
    auto press_f11 = [&] {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&k);
        // The window system answers a size change some time later. Ten frames with 10 ms pauses
        // give it at least 100 ms, and each BeginFrame lets the window take in what has arrived.
        for (int i = 0; i < 10; ++i) {
            window->BeginFrame();
            window->SwapBuffers();
            SDL_Delay(10);
        }
    };
    // The drawn surface as EGL or GLX (whichever SDL opened) reports it.
    using GetDisplay = EGLDisplay (*)();
    using GetSurface = EGLSurface (*)(EGLint);
    using Query = EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint*);
    // Looked up at run time through SDL, so the test works with either library; a name that is not
    // found gives null and is checked before use.
    auto get_display = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
    auto get_surface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
    auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("eglQuerySurface"));
    using GlxDisplay = void* (*)();
    using GlxDrawable = unsigned long (*)();
    using GlxQuery = void (*)(void*, unsigned long, int, unsigned int*);
    auto glx_display = reinterpret_cast<GlxDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
    auto glx_drawable =
        reinterpret_cast<GlxDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
    auto glx_query = reinterpret_cast<GlxQuery>(SDL_GL_GetProcAddress("glXQueryDrawable"));
    // The library SDL did not open answers through empty stubs that write nothing.
    ASSERT_TRUE((get_display && get_surface && query) ||
                (glx_display && glx_drawable && glx_query));
    auto surface = [&] {
        // The zeros matter: a stub that writes nothing leaves them in place, and that is how the
        // code knows to ask GLX instead.
        EGLint ew = 0, eh = 0;
        if (get_display && get_surface && query) {
            query(get_display(), get_surface(EGL_DRAW), EGL_WIDTH, &ew);
            query(get_display(), get_surface(EGL_DRAW), EGL_HEIGHT, &eh);
        }
        if (ew > 0 && eh > 0)
            return Vec2{static_cast<float>(ew), static_cast<float>(eh)};
        unsigned int w = 0, h = 0;
        if (glx_display && glx_drawable && glx_query) {
            glx_query(glx_display(), glx_drawable(), 0x801D, &w);  // GLX_WIDTH
            glx_query(glx_display(), glx_drawable(), 0x801E, &h);  // GLX_HEIGHT
        }
        return Vec2{static_cast<float>(w), static_cast<float>(h)};
    };
    press_f11();
    EXPECT_TRUE(window->fullscreen());
    // Three sizes must agree: what input reports, what the drawn surface measures and what the
    // window says it can draw to. None is compared with a fixed number, as the screen's size is
    // not known here.
    EXPECT_EQ(world.input().screen_size(), surface());
    EXPECT_EQ(world.input().screen_size(), (Vec2{static_cast<float>(window->drawable_width()),
                                                 static_cast<float>(window->drawable_height())}));
    press_f11();
    EXPECT_FALSE(window->fullscreen());
    // The size asked for in SetUp, so leaving fullscreen restores the window and not some default.
    EXPECT_EQ(surface(), (Vec2{640, 360}));
    EXPECT_EQ(world.input().screen_size(), (Vec2{640, 360}));
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}

}  // namespace
