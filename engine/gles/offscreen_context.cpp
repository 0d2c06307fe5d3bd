/*
 * Starts OpenGL ES 3.0 through EGL with no surface at all and presents the result as a Window, so
 * the GLES renderer can run on it unchanged. Creation checks each requirement in turn, reports the
 * first one missing through Fail, and leaves the new context current on the calling thread. The
 * EGL objects sit in a shared EglContext, which lets others keep the context alive after the
 * window has gone.
 */
#include "engine/gles/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/gles/gles_renderer_impl.h"
#include "engine/render/window.h"

namespace engine {
namespace {

// Looks for the name as a whole word in a space-separated list. A plain strstr would find
// EGL_KHR_image inside EGL_KHR_image_base; here the character after the match is an underscore, so
// the search goes on. A null list counts as empty, and the name must not be empty or the search
// could not advance.
bool HasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

/// The EGL context; released when the last holder lets go. The display stays initialised (there
/// is one per process): terminating it unloads the driver, whose lasting allocations a leak
/// checker then takes for ours.
struct EglContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // The display is set only after eglInitialize has succeeded, so an earlier failure leaves
    // nothing to release. The context is unbound first because EGL puts off destroying one that is
    // still current.
    ~EglContext() {
        if (display == EGL_NO_DISPLAY)
            return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        eglReleaseThread();
    }
};

class OffscreenContext final : public Window {
public:
    OffscreenContext(std::shared_ptr<EglContext> egl, int width, int height)
        : egl_(std::move(egl)), width_(width), height_(height) {}

    int drawable_width() const override { return width_; }
    int drawable_height() const override { return height_; }
    bool fullscreen() const override { return false; }
    void SetFullscreen(bool) override {}
    void SetVsync(bool) override {}
    // There is no screen: pictures leave through render targets.
    void SwapBuffers() override {}
    void MakeContextCurrent() override {
        // Skips the switch when the context is already current on this thread, since
        // eglMakeCurrent can flush and costs time.
        if (eglGetCurrentContext() != egl_->context)
            eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context);
    }
    // The void pointer shares the reference count of egl_, so whoever drops the last copy still
    // runs the EglContext destructor.
    std::shared_ptr<void> context_keeper() const override { return egl_; }

private:
    std::shared_ptr<EglContext> egl_;
    int width_, height_;
};

std::unique_ptr<Window> Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return nullptr;
}

}  // namespace

std::unique_ptr<Window> CreateOffscreenContext(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0)
        return Fail(error, "an off-screen context needs a size");
    // Without a display this asks for the client extensions, which tell whether the platform
    // exists before a display is requested. An EGL that lacks the query returns null, which
    // HasExtension takes as not found.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_MESA_platform_surfaceless"))
        return Fail(error,
                    "EGL offers no surfaceless platform (Mesa's EGL_MESA_platform_surfaceless)");
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_display)
        return Fail(error, "EGL has no eglGetPlatformDisplayEXT");
    auto egl = std::make_shared<EglContext>();
    EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return Fail(error, "the surfaceless EGL display does not start");
    egl->display = display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!HasExtension(extensions, "EGL_KHR_surfaceless_context"))
        return Fail(error, "EGL cannot make a context current without a surface");
    // The API binding is per thread and decides what kind of context eglCreateContext makes, so it
    // has to come first.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return Fail(error, "EGL has no OpenGL ES");
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // With the no-config extension EGL_NO_CONFIG_KHR is passed on as it is. Otherwise a real
    // configuration is needed; the pbuffer bit is merely a search criterion, and no pbuffer is
    // created.
    if (!HasExtension(extensions, "EGL_KHR_no_config_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1)
            return Fail(error, "EGL has no OpenGL ES 3 configuration");
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                 EGL_NONE};
    egl->context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (egl->context == EGL_NO_CONTEXT)
        return Fail(error, "EGL cannot create an OpenGL ES 3.0 context");
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl->context))
        return Fail(error, "EGL cannot make the off-screen context current");
    return std::make_unique<OffscreenContext>(std::move(egl), width, height);
}

std::unique_ptr<Renderer> CreateOffscreenGlesRenderer(World& world, int width, int height) {
    std::string error;
    std::unique_ptr<Window> context = CreateOffscreenContext(width, height, &error);
    if (!context) {
        Log::Error("No off-screen OpenGL ES context: " + error);
        return nullptr;
    }
    // The context is already current here, as Init needs it to be. The window moves into the
    // renderer.
    auto r = std::make_unique<gles::GlesRenderer>(world, std::move(context));
    if (!r->Init())
        return nullptr;
    return r;
}

}  // namespace engine
