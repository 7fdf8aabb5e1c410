// The card's OpenGL path. OpenGL ES is looked up at run time, so that a
// machine without it still loads the library and draws in software; so does
// one whose OpenGL is a rasteriser on the CPU, which would draw the same
// frames several times dearer than the software card. Where the program's
// display has a window that carries OpenGL, the context is the window's: a
// finished frame is drawn into the window and swapped. Else the context is
// surfaceless (EGL) and a finished frame is read back and handed to the
// program's present routine. Either way the frame is drawn into a texture of
// our own at the mode's size, read back into the software card's frame in
// memory when the program locks it for its 2D passes, and sent up again when
// it is unlocked. The picture follows the software card's rules: texels are
// palette indices (looked up through a palette texture, nearest texel,
// repeating), corner colours are interpolated in perspective, 128 is "as it
// is" for shaded drawing and 255 for blended, fog blends towards the colour
// entry's colour, and there is no depth buffer (painter's order).
#include "hw3d/gl_card.h"
#include "hw3d/gl_devices.h"
#include "hw3d/gl_kept.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "display/hw3d_draw.h"
#include "hw3d/soft_card.h"

namespace {

// ---- Entry points ----------------------------------------------------------

#define KRX_EGL_FUNCS(X)                                                                          \
    X(EGLBoolean, eglInitialize, (EGLDisplay, EGLint*, EGLint*))                                  \
    X(EGLBoolean, eglBindAPI, (EGLenum))                                                          \
    X(EGLContext, eglCreateContext, (EGLDisplay, EGLConfig, EGLContext, const EGLint*))           \
    X(EGLBoolean, eglDestroyContext, (EGLDisplay, EGLContext))                                    \
    X(EGLBoolean, eglMakeCurrent, (EGLDisplay, EGLSurface, EGLSurface, EGLContext))               \
    X(const char*, eglQueryString, (EGLDisplay, EGLint))                                          \
    X(EGLint, eglGetError, (void))                                                                \
    X(__eglMustCastToProperFunctionPointerType, eglGetProcAddress, (const char*))

#define KRX_GL_FUNCS(X)                                                                           \
    X(void, glActiveTexture, (GLenum))                                                            \
    X(void, glAttachShader, (GLuint, GLuint))                                                     \
    X(void, glBindAttribLocation, (GLuint, GLuint, const GLchar*))                                \
    X(void, glBindFramebuffer, (GLenum, GLuint))                                                  \
    X(void, glBindTexture, (GLenum, GLuint))                                                      \
    X(void, glBlendFunc, (GLenum, GLenum))                                                        \
    X(GLenum, glCheckFramebufferStatus, (GLenum))                                                 \
    X(void, glClear, (GLbitfield))                                                                \
    X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                   \
    X(void, glCompileShader, (GLuint))                                                            \
    X(GLuint, glCreateProgram, (void))                                                            \
    X(GLuint, glCreateShader, (GLenum))                                                           \
    X(void, glDeleteFramebuffers, (GLsizei, const GLuint*))                                       \
    X(void, glDeleteProgram, (GLuint))                                                            \
    X(void, glDeleteShader, (GLuint))                                                             \
    X(void, glDeleteTextures, (GLsizei, const GLuint*))                                           \
    X(void, glDisable, (GLenum))                                                                  \
    X(void, glDisableVertexAttribArray, (GLuint))                                                 \
    X(void, glDrawArrays, (GLenum, GLint, GLsizei))                                               \
    X(void, glEnable, (GLenum))                                                                   \
    X(void, glEnableVertexAttribArray, (GLuint))                                                  \
    X(void, glFramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                      \
    X(void, glGenFramebuffers, (GLsizei, GLuint*))                                                \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                    \
    X(void, glGetProgramiv, (GLuint, GLenum, GLint*))                                             \
    X(void, glGetShaderiv, (GLuint, GLenum, GLint*))                                              \
    X(const GLubyte*, glGetString, (GLenum))                                                      \
    X(GLint, glGetUniformLocation, (GLuint, const GLchar*))                                       \
    X(void, glLinkProgram, (GLuint))                                                              \
    X(void, glPixelStorei, (GLenum, GLint))                                                       \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                \
    X(void, glScissor, (GLint, GLint, GLsizei, GLsizei))                                          \
    X(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                \
    X(void, glTexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                             \
    X(void, glTexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
    X(void, glUniform1i, (GLint, GLint))                                                          \
    X(void, glUniform3f, (GLint, GLfloat, GLfloat, GLfloat))                                      \
    X(void, glUseProgram, (GLuint))                                                               \
    X(void, glVertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))      \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))

struct Api {
#define KRX_DECLARE(ret, name, args) ret(*name) args;
    KRX_EGL_FUNCS(KRX_DECLARE)
    KRX_GL_FUNCS(KRX_DECLARE)
#undef KRX_DECLARE
};
Api gl;

// The libraries stay mapped once opened: Mesa does not like being unloaded
// and loaded again within one process.
void* g_eglLib;
void* g_glesLib;

// OpenGL's entry points as the window's context gives them. False, with
// the missing one in `what`, when one is missing.
bool LoadWindowApi(void* (*proc)(const char*), char* what, size_t whatSize) {
#define KRX_GL_LOAD(ret, name, args)                                  \
    gl.name = reinterpret_cast<decltype(gl.name)>(proc(#name));       \
    if (!gl.name) {                                                   \
        snprintf(what, whatSize, "no %s", #name);                     \
        return false;                                                 \
    }
    KRX_GL_FUNCS(KRX_GL_LOAD)
#undef KRX_GL_LOAD
    return true;
}

// EGL and OpenGL ES from their libraries, for a surfaceless context.
bool LoadApi(char* what, size_t whatSize) {
    if (!g_eglLib) g_eglLib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!g_glesLib) g_glesLib = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!g_eglLib || !g_glesLib) {
        snprintf(what, whatSize, "no %s", g_eglLib ? "libGLESv2.so.2" : "libEGL.so.1");
        return false;
    }
#define KRX_LOOKUP(lib)                                                                          \
    [&](const char* name, void** slot) {                                                         \
        *slot = dlsym(lib, name);                                                                \
        if (!*slot) snprintf(what, whatSize, "no %s", name);                                     \
        return *slot != nullptr;                                                                 \
    }
    auto egl = KRX_LOOKUP(g_eglLib);
    auto gles = KRX_LOOKUP(g_glesLib);
#undef KRX_LOOKUP
#define KRX_EGL_LOAD(ret, name, args) \
    if (!egl(#name, reinterpret_cast<void**>(&gl.name))) return false;
#define KRX_GL_LOAD(ret, name, args) \
    if (!gles(#name, reinterpret_cast<void**>(&gl.name))) return false;
    KRX_EGL_FUNCS(KRX_EGL_LOAD)
    KRX_GL_FUNCS(KRX_GL_LOAD)
#undef KRX_EGL_LOAD
#undef KRX_GL_LOAD
    return true;
}

// ---- Shaders ----------------------------------------------------------------

// One vertex as the GPU reads it.
struct GlVertex {
    float x, y, z, w;     // clip space: perspective by the corner's depth
    uint8_t colour[4];    // the corner's colour and alpha
    uint8_t base[4];      // the flat colour (white under a texture)
    float u, v;           // texture repeats
    float fog;            // 0..1 towards the fog colour
    float scale;          // 255 / the colour's unit (128 shaded, 255 blended)
    float fixedAlpha;     // the alpha when the corners' is not used
    float cornerAlpha;    // 1: the corners' alpha
    float textured, grey, holes, cover;
};
static_assert(sizeof(GlVertex) == 64, "one vertex is 64 bytes");

enum : GLuint { kPos, kColour, kBase, kUv, kParams, kFlags };

const char* const kVertexShader = R"(
attribute vec4 aPos;
attribute vec4 aColour;
attribute vec4 aBase;
attribute vec2 aUv;
attribute vec4 aParams;
attribute vec4 aFlags;
varying vec4 vColour;
varying vec4 vBase;
varying vec2 vUv;
varying vec4 vParams;
varying vec4 vFlags;
void main() {
    vColour = aColour;
    vBase = aBase;
    vUv = aUv;
    vParams = aParams;
    vFlags = aFlags;
    gl_Position = aPos;
}
)";

// Colours are cut to whole steps of 1/255 before fog and blending, as the
// software card's integer arithmetic does. A texture that covers by its
// texels (a cloud) lays the corners' colour over the frame by each texel:
// its colour is a full texel's, so a thin texel is a thin veil of the
// cloud's colour, not a thin veil of a darker one.
const char* const kFragmentShader = R"(
precision highp float;
uniform sampler2D uTexture;
uniform sampler2D uPalette;
uniform vec3 uFog;
varying vec4 vColour;
varying vec4 vBase;
varying vec2 vUv;
varying vec4 vParams;
varying vec4 vFlags;
void main() {
    vec3 c = vBase.rgb;
    float cover = 1.0;
    if (vFlags.x > 0.5) {
        float index = texture2D(uTexture, vUv).r;
        if (vFlags.z > 0.5 && index < 0.5 / 255.0) discard;
        c = vFlags.y > 0.5 ? vec3(index) : texture2D(uPalette, vec2((index * 255.0 + 0.5) / 256.0, 0.5)).rgb;
        if (vFlags.w > 0.5) {
            cover = index;
            c = vec3(1.0);
        }
    }
    c = floor(min(c * vColour.rgb * vParams.y, 1.0) * 255.0 + 0.001) / 255.0;
    c = c + (uFog - c) * min(vParams.x, 1.0);
    gl_FragColor = vec4(c, mix(vParams.z, vColour.a, vParams.w) * cover);
}
)";

// An untextured triangle's: the same picture without the texture's fetches,
// which a software OpenGL would pay for at every pixel whichever way the
// branch goes.
const char* const kFlatFragmentShader = R"(
precision highp float;
uniform vec3 uFog;
varying vec4 vColour;
varying vec4 vBase;
varying vec4 vParams;
void main() {
    vec3 c = floor(min(vBase.rgb * vColour.rgb * vParams.y, 1.0) * 255.0 + 0.001) / 255.0;
    c = c + (uFog - c) * min(vParams.x, 1.0);
    gl_FragColor = vec4(c, mix(vParams.z, vColour.a, vParams.w));
}
)";

// The memory frame sent up as it is.
const char* const kCopyVertexShader = R"(
attribute vec4 aPos;
attribute vec2 aUv;
varying vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = aPos;
}
)";
const char* const kCopyFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
void main() { gl_FragColor = vec4(texture2D(uTexture, vUv).rgb, 1.0); }
)";

// ---- State ------------------------------------------------------------------

struct CachedTexture {
    GLuint name;
    uint64_t hash;
    int32_t checked;  // the frame its pixels were last compared in
};

// Vertices gathered for drawing. Each one is written whole by whoever asks
// for it, so new room is not cleared first, and the room stays from frame
// to frame.
struct Batch {
    std::unique_ptr<GlVertex[]> room;
    size_t used = 0, capacity = 0;
    bool empty() const { return used == 0; }
    size_t size() const { return used; }
    void clear() { used = 0; }
    GlVertex* data() { return room.get(); }
    const GlVertex& operator[](size_t i) const { return room[i]; }
    // Room for n more at the end.
    GlVertex* Grow(size_t n) {
        if (used + n > capacity) {
            const size_t want = std::max(capacity * 2, used + n + 1024);
            std::unique_ptr<GlVertex[]> more(new GlVertex[want]);
            if (used) memcpy(more.get(), room.get(), used * sizeof(GlVertex));
            room = std::move(more);
            capacity = want;
        }
        GlVertex* at = room.get() + used;
        used += n;
        return at;
    }
};

// A run of gathered vertices drawn with one texture, clip and fog colour.
struct Run {
    GLenum mode;
    GLuint texture;
    GLint first;
    GLsizei count;
    int32_t clip[4];  // x1, y1, x2, y2: rows run down the frame as in memory
    uint8_t fog[3];
};

// The thread that owns the context: every OpenGL call is made there, so
// that the program's thread keeps whatever context its window has (a
// thread has one current context, whatever the API).
struct Worker {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> job;
    bool busy = false, quit = false;
};

// The child process that looks at EGL's devices for us (see Probe).
struct ProbeChild {
    pid_t pid = -1;
    int fd = -1;  // the read end of its answer
};

struct Gl {
    Worker worker;
    ProbeChild probe;
    bool gpuNode = true;  // false where the machine has no GPU's device node (looked at as the library is bound)
    // Where there is one: the fingerprint of what the probe's answer
    // depends on, and the answer kept from an earlier run for it (empty
    // when there is none and the probe asks).
    uint64_t keptBase = 0;
    std::string kept;
    void (*report)(bool gl, const char* what) = nullptr;
    bool tried = false, live = false;  // OpenGL started (at the first mode set), and with what outcome
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    void* window = nullptr;  // the window's context, when it is that
    const _HW3D_HOST* host = nullptr;
    _HW3D_DESCRIPTOR soft{};  // the software card's entries
    GLuint program = 0, flatProgram = 0, copyProgram = 0;
    GLint fogAt = -1, flatFogAt = -1;
    GLuint frameTexture = 0, framebuffer = 0, paletteTexture = 0;
    int32_t frameW = 0, frameH = 0;
    uint8_t palette[768] = {};
    bool paletteSet = false;
    // The rows of the GPU's frame with drawing the memory frame lacks
    // (none when newY0 >= newY1).
    int32_t newY0 = 0, newY1 = 0;
    Batch batch;                  // the vertices gathered since the last flush
    std::vector<Run> runs;        // and what they are drawn with
    std::vector<uint8_t> down, up;  // RGBA bytes read back, and on their way up
    std::vector<uint8_t> before;  // the memory frame as it was locked
    std::unordered_map<const void*, CachedTexture> textures;
    int32_t checkFrame = 0;
};
Gl* g_gl;
SoftCard& c = soft_Card;

// Rows y0..y1 - 1 of the GPU's frame drawn anew (the whole frame: 0, height).
void Newer(Gl& s, int32_t y0, int32_t y1) {
    y0 = std::max(y0, 0), y1 = std::min(y1, c.height);
    if (y0 >= y1) return;
    if (s.newY0 >= s.newY1) {
        s.newY0 = y0, s.newY1 = y1;
    } else {
        s.newY0 = std::min(s.newY0, y0), s.newY1 = std::max(s.newY1, y1);
    }
}

// Runs the job on the context's thread and waits for it.
void OnGl(Gl& s, const std::function<void()>& job) {
    std::unique_lock<std::mutex> hold(s.worker.lock);
    s.worker.job = job;
    s.worker.busy = true;
    s.worker.wake.notify_all();
    s.worker.wake.wait(hold, [&] { return !s.worker.busy; });
}

void WorkerLoop(Worker* w) {
    std::unique_lock<std::mutex> hold(w->lock);
    for (;;) {
        w->wake.wait(hold, [&] { return w->busy || w->quit; });
        if (w->busy) {
            w->job();
            w->job = nullptr;
            w->busy = false;
            w->wake.notify_all();
        } else if (w->quit) {
            return;
        }
    }
}

void StopWorker(Worker& w) {
    if (!w.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.quit = true;
        w.wake.notify_all();
    }
    w.thread.join();
}

GLuint Compile(GLenum kind, const char* text) {
    GLuint s = gl.glCreateShader(kind);
    gl.glShaderSource(s, 1, &text, nullptr);
    gl.glCompileShader(s);
    GLint ok = 0;
    gl.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        gl.glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vertex, const char* fragment, const char* const* attributes, int count) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        if (vs) gl.glDeleteShader(vs);
        if (fs) gl.glDeleteShader(fs);
        return 0;
    }
    GLuint p = gl.glCreateProgram();
    gl.glAttachShader(p, vs);
    gl.glAttachShader(p, fs);
    for (int i = 0; i < count; i++) gl.glBindAttribLocation(p, (GLuint)i, attributes[i]);
    gl.glLinkProgram(p);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        gl.glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint NewTexture(GLint filter, GLint wrap) {
    GLuint t = 0;
    gl.glGenTextures(1, &t);
    gl.glBindTexture(GL_TEXTURE_2D, t);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

void DropFrame(Gl& s) {
    if (s.framebuffer) gl.glDeleteFramebuffers(1, &s.framebuffer);
    gl.glDeleteTextures(1, &s.frameTexture);
    s.framebuffer = s.frameTexture = 0;
    s.frameW = s.frameH = 0;
}

void DropTextures(Gl& s) {
    for (auto& [key, t] : s.textures) gl.glDeleteTextures(1, &t.name);
    s.textures.clear();
}

// The GPU frame for the software card's mode. False when it cannot be made.
bool MakeFrame(Gl& s) {
    if (s.frameW == c.width && s.frameH == c.height && s.framebuffer) return true;
    DropFrame(s);
    if (c.width <= 0 || c.height <= 0) return false;
    s.frameTexture = NewTexture(GL_NEAREST, GL_CLAMP_TO_EDGE);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glGenFramebuffers(1, &s.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.frameTexture, 0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DropFrame(s);
        return false;
    }
    s.frameW = c.width, s.frameH = c.height;
    gl.glViewport(0, 0, c.width, c.height);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    s.newY0 = s.newY1 = 0;
    return true;
}

uint64_t Hash(const uint8_t* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < n; i++) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// The texture's GPU copy, sent (again) when its pixels are new this frame.
GLuint TextureOf(Gl& s, const _HW3D_TEXTURE* t) {
    const uint32_t tw = 1u << (t->log2Width & 15), th = 1u << (t->log2Height & 15);
    const size_t n = (size_t)tw * th;
    CachedTexture& e = s.textures[t->pixels];
    if (e.name && e.checked == s.checkFrame) return e.name;
    const uint64_t h = Hash(t->pixels, n) ^ ((uint64_t)tw << 48) ^ ((uint64_t)th << 32);
    e.checked = s.checkFrame;
    if (e.name && e.hash == h) return e.name;
    e.hash = h;
    OnGl(s, [&] {
        if (!e.name) e.name = NewTexture(GL_NEAREST, GL_REPEAT);
        gl.glBindTexture(GL_TEXTURE_2D, e.name);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, (GLsizei)tw, (GLsizei)th, 0, GL_LUMINANCE,
                        GL_UNSIGNED_BYTE, t->pixels);
    });
    return e.name;
}

void Attributes(const GlVertex* v) {
    const auto* base = reinterpret_cast<const uint8_t*>(v);
    gl.glVertexAttribPointer(kPos, 4, GL_FLOAT, GL_FALSE, sizeof(GlVertex), base + offsetof(GlVertex, x));
    gl.glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), base + offsetof(GlVertex, colour));
    gl.glVertexAttribPointer(kBase, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), base + offsetof(GlVertex, base));
    gl.glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), base + offsetof(GlVertex, u));
    gl.glVertexAttribPointer(kParams, 4, GL_FLOAT, GL_FALSE, sizeof(GlVertex), base + offsetof(GlVertex, fog));
    gl.glVertexAttribPointer(kFlags, 4, GL_FLOAT, GL_FALSE, sizeof(GlVertex), base + offsetof(GlVertex, textured));
    for (GLuint i = kPos; i <= kFlags; i++) gl.glEnableVertexAttribArray(i);
}

// Draws what has gathered, in the order it came: a draw call for each run
// of one texture, clip and fog.
void Flush(Gl& s) {
    if (s.batch.empty()) return;
    if (!s.framebuffer) {
        s.batch.clear();
        s.runs.clear();
        return;
    }
    const uint8_t* pal = c.shared.palette;
    if (pal && (!s.paletteSet || memcmp(pal, s.palette, sizeof s.palette) != 0)) {
        memcpy(s.palette, pal, sizeof s.palette);
        s.paletteSet = true;
        uint8_t rgba[256 * 4];
        for (int i = 0; i < 256; i++)
            rgba[i * 4] = pal[i * 3], rgba[i * 4 + 1] = pal[i * 3 + 1], rgba[i * 4 + 2] = pal[i * 3 + 2],
                    rgba[i * 4 + 3] = 255;
        gl.glActiveTexture(GL_TEXTURE1);
        gl.glBindTexture(GL_TEXTURE_2D, s.paletteTexture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, s.paletteTexture);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Attributes(s.batch.data());
    // Each program's fog colour as last set in this flush.
    struct Using {
        GLuint program;
        GLint fogAt;
        const uint8_t* fog;
    } programs[2] = {{s.flatProgram, s.flatFogAt, nullptr}, {s.program, s.fogAt, nullptr}};
    const Run* last = nullptr;
    for (const Run& r : s.runs) {
        Using& u = programs[r.texture ? 1 : 0];
        if (!last || (last->texture != 0) != (r.texture != 0)) gl.glUseProgram(u.program);
        if (r.texture && (!last || last->texture != r.texture)) gl.glBindTexture(GL_TEXTURE_2D, r.texture);
        if (!last || memcmp(last->clip, r.clip, sizeof r.clip) != 0)
            gl.glScissor(r.clip[0], r.clip[1], r.clip[2] - r.clip[0], r.clip[3] - r.clip[1]);
        if (!u.fog || memcmp(u.fog, r.fog, sizeof r.fog) != 0) {
            gl.glUniform3f(u.fogAt, r.fog[0] / 255.0f, r.fog[1] / 255.0f, r.fog[2] / 255.0f);
            u.fog = r.fog;
        }
        gl.glDrawArrays(r.mode, r.first, r.count);
        last = &r;
    }
    // The rows the runs reach, inside their clips (a row more each way
    // for rounding), so that a read-back need not take the whole frame.
    for (const Run& r : s.runs) {
        float lo = 1e30f, hi = -1e30f;
        for (GLsizei i = 0; i < r.count; i++) {
            const GlVertex& v = s.batch[(size_t)(r.first + i)];
            const float y = v.y / v.w;
            lo = std::min(lo, y), hi = std::max(hi, y);
        }
        if (!(lo <= hi)) continue;
        const float half = 0.5f * (float)c.height;
        const int32_t y0 = (int32_t)std::floor(std::clamp((lo + 1.0f) * half, -1.0f, (float)c.height + 1)) - 1;
        const int32_t y1 = (int32_t)std::ceil(std::clamp((hi + 1.0f) * half, -1.0f, (float)c.height + 1)) + 1;
        Newer(s, std::max(y0, r.clip[1]), std::min(y1, r.clip[3]));
    }
    s.batch.clear();
    s.runs.clear();
}

// Room for `n` more vertices drawn as `mode` with `texture`, inside the
// clip rectangle and towards the fog colour of now.
GlVertex* Append(Gl& s, GLenum mode, GLuint texture, size_t n) {
    int32_t clip[4];
    soft_Clip(&clip[0], &clip[1], &clip[2], &clip[3]);
    if (clip[2] < clip[0]) clip[2] = clip[0];
    if (clip[3] < clip[1]) clip[3] = clip[1];
    Run* r = s.runs.empty() ? nullptr : &s.runs.back();
    if (!r || r->mode != mode || r->texture != texture || memcmp(r->clip, clip, sizeof clip) != 0 ||
        memcmp(r->fog, c.colour, sizeof r->fog) != 0) {
        if (s.batch.size() > 200000) OnGl(s, [&] { Flush(s); });
        s.runs.push_back(Run{mode, texture, (GLint)s.batch.size(), 0, {clip[0], clip[1], clip[2], clip[3]},
                             {c.colour[0], c.colour[1], c.colour[2]}});
        r = &s.runs.back();
    }
    r->count += (GLsizei)n;
    return s.batch.Grow(n);
}

// A corner in clip space: positions in 1/128 pixel, rows down the frame;
// the depth gives the perspective (1 when it has none), as in software.
void Place(GlVertex* o, double x, double y, int32_t z) {
    const double w = z > 0 ? z / 65536.0 : 1.0;
    o->x = (float)((x * 2.0 / c.width - 1.0) * w);
    o->y = (float)((y * 2.0 / c.height - 1.0) * w);
    o->z = 0;
    o->w = (float)w;
}

using Look = SoftFill;

void Corner(GlVertex* o, const _HW3D_VERTEX* v, const Look& look, bool grey, bool holes, bool fogged) {
    Place(o, v->x / 128.0, v->y / 128.0, v->z);
    // Shaded drawing takes a grey corner's light level in linear light, as
    // the software card does.
    const uint32_t colour = look.alpha < 0 ? soft_ShadeCorner(v->colour) : v->colour;
    for (int i = 0; i < 4; i++) o->colour[i] = (uint8_t)(colour >> (8 * i));
    for (int i = 0; i < 3; i++) o->base[i] = (uint8_t)(look.colour >> (8 * i));
    o->base[3] = 255;
    o->u = (float)(v->reserved[0] / 65536.0);
    o->v = (float)(v->reserved[1] / 65536.0);
    o->fog = fogged ? (float)((v->reserved[2] & 0xFF) / 255.0) : 0.0f;
    o->scale = look.alpha < 0 ? 255.0f / 128.0f : 1.0f;
    o->fixedAlpha = look.alpha >= 0 && look.alpha < 256 ? look.alpha / 255.0f : 1.0f;
    o->cornerAlpha = look.alpha == 256 ? 1.0f : 0.0f;
    o->textured = look.texture ? 1.0f : 0.0f;
    o->grey = grey ? 1.0f : 0.0f;
    o->holes = holes ? 1.0f : 0.0f;
    // A blended intensity texture: the texel is also its cover.
    const bool blended = look.alpha == 256 || (look.alpha >= 0 && look.alpha < 255);
    o->cover = blended && look.texture && (look.texture->renderFlags & HW3D_FLAG_INTENSITY) ? 1.0f : 0.0f;
}

void Tri(Gl& s, const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* d, const Look& look) {
    if (!a || !b || !d) return;
    const _HW3D_TEXTURE* t = look.texture;
    if (t && !t->pixels) return;
    const bool grey = t && (!c.shared.palette || (t->renderFlags & HW3D_FLAG_INTENSITY));
    const bool holes = t && (t->renderFlags & HW3D_FLAG_TRANSPARENT);
    const bool fogged = look.alpha < 0 && (a->reserved[2] | b->reserved[2] | d->reserved[2]) & 0xFF;
    GlVertex* o = Append(s, GL_TRIANGLES, t ? TextureOf(s, t) : 0, 3);
    Corner(o, a, look, grey, holes, fogged);
    Corner(o + 1, b, look, grey, holes, fogged);
    Corner(o + 2, d, look, grey, holes, fogged);
}

// A flat-coloured corner at a pixel position, no perspective.
void Flat(GlVertex* o, double x, double y, uint32_t colour, float alpha) {
    memset(o, 0, sizeof *o);
    Place(o, x, y, 0);
    for (int i = 0; i < 4; i++) o->colour[i] = 255;
    for (int i = 0; i < 3; i++) o->base[i] = (uint8_t)(colour >> (8 * i));
    o->base[3] = 255;
    o->scale = 1.0f;
    o->fixedAlpha = alpha;
}

void Rect(Gl& s, double x1, double y1, double x2, double y2, uint32_t colour, float alpha) {
    GlVertex* o = Append(s, GL_TRIANGLES, 0, 6);
    Flat(o, x1, y1, colour, alpha);
    Flat(o + 1, x2, y1, colour, alpha);
    Flat(o + 2, x2, y2, colour, alpha);
    Flat(o + 3, x1, y1, colour, alpha);
    Flat(o + 4, x2, y2, colour, alpha);
    Flat(o + 5, x1, y2, colour, alpha);
}

// ---- The frame between the GPU and memory ------------------------------------

// The GPU's frame into the software card's memory frame.
void ReadBack(Gl& s) {
    Flush(s);
    if (s.newY0 >= s.newY1 || !c.pixels || !s.framebuffer) return;
    // Only the rows drawn since the frames were last the same.
    const int32_t y0 = s.newY0, y1 = s.newY1;
    const size_t n = (size_t)c.width * (size_t)(y1 - y0);
    if (s.down.size() < n * 4) s.down.resize((size_t)c.width * (size_t)c.height * 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, y0, c.width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, s.down.data());
    // Each pixel's bytes as one word (red lowest), turned with shifts and
    // masks alone, so that the loops run several pixels at a time.
    const uint8_t* p = s.down.data();
    if (c.bytes == 4) {
        auto* out = reinterpret_cast<uint32_t*>(c.pixels) + (size_t)c.width * (size_t)y0;
        for (size_t i = 0; i < n; i++, p += 4) {
            const uint32_t v = (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
            memcpy(out + i, &v, 4);
        }
    } else {
        auto* out = reinterpret_cast<uint16_t*>(c.pixels) + (size_t)c.width * (size_t)y0;
        for (size_t i = 0; i < n; i++, p += 4) {
            uint32_t v;
            if constexpr (std::endian::native == std::endian::little) {
                memcpy(&v, p, 4);
            } else {
                v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
            }
            const uint16_t o = (uint16_t)((v << 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 19 & 0x001F));
            memcpy(out + i, &o, 2);
        }
    }
    s.newY0 = s.newY1 = 0;
}

// What the memory frame held when it was locked, so that the unlock sends
// up only the rows the 2D passes changed.
void Snapshot(Gl& s) {
    const size_t n = (size_t)c.width * (size_t)c.height * (size_t)c.bytes;
    s.before.resize(n);
    if (c.pixels) memcpy(s.before.data(), c.pixels, n);
}

// The bound texture drawn over the target's rows b0..b1 (-1 bottom, 1 top),
// from its rows t0..t1 (0 first, 1 last), as it is.
void Copy(Gl& s, float b0, float b1, float t0, float t1) {
    struct {
        float x, y, z, w, u, v;
    } q[4] = {{-1, b0, 0, 1, 0, t0}, {1, b0, 0, 1, 1, t0}, {-1, b1, 0, 1, 0, t1}, {1, b1, 0, 1, 1, t1}};
    gl.glUseProgram(s.copyProgram);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_BLEND);
    for (GLuint i = kBase; i <= kFlags; i++) gl.glDisableVertexAttribArray(i);
    gl.glVertexAttribPointer(kPos, 4, GL_FLOAT, GL_FALSE, sizeof q[0], &q[0].x);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof q[0], &q[0].u);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Rows y0..y1 - 1 of the memory frame up to the GPU's frame, written
// straight into its texture (texel rows and frame rows run the same way).
void UploadRows(Gl& s, int32_t y0, int32_t y1) {
    const size_t n = (size_t)c.width * (size_t)(y1 - y0);
    if (s.up.size() < n * 4) s.up.resize((size_t)c.width * (size_t)c.height * 4);
    uint8_t* p = s.up.data();
    const uint8_t* from = c.pixels + (size_t)c.width * (size_t)c.bytes * (size_t)y0;
    // Each pixel's RGBA bytes made as one word with shifts and masks, so
    // that the loops run several pixels at a time.
    auto put = [](uint8_t* to, uint32_t v) {
        if constexpr (std::endian::native == std::endian::little) {
            memcpy(to, &v, 4);
        } else {
            to[0] = (uint8_t)v, to[1] = (uint8_t)(v >> 8), to[2] = (uint8_t)(v >> 16), to[3] = (uint8_t)(v >> 24);
        }
    };
    if (c.bytes == 4) {
        for (size_t i = 0; i < n; i++, p += 4) {
            uint32_t v;
            memcpy(&v, from + i * 4, 4);
            put(p, (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16 | 0xFF000000u);
        }
    } else {
        for (size_t i = 0; i < n; i++, p += 4) {
            uint16_t w;
            memcpy(&w, from + i * 2, 2);
            const uint32_t v = w;
            put(p, (v >> 8 & 0xF8) | (v << 5 & 0xFC00) | (v << 19 & 0xF80000) | 0xFF000000u);
        }
    }
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, s.frameTexture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, c.width, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, s.up.data());
}

// The rows of the memory frame changed since the lock, up to the GPU's
// frame: each band of changed rows on its own (unchanged rows between two
// changed ones go along when there are only a few of them).
void Upload(Gl& s) {
    if (!c.pixels || !s.framebuffer) return;
    const size_t row = (size_t)c.width * (size_t)c.bytes;
    if (s.before.size() != row * (size_t)c.height) return;
    constexpr int32_t kJoin = 8;
    auto changed = [&](int32_t y) { return memcmp(c.pixels + row * y, s.before.data() + row * y, row) != 0; };
    for (int32_t y = 0; y < c.height;) {
        if (!changed(y)) {
            y++;
            continue;
        }
        const int32_t y0 = y;
        int32_t y1 = y + 1;
        for (y = y1; y < c.height && y - y1 < kJoin; y++)
            if (changed(y)) y1 = y + 1;
        UploadRows(s, y0, y1);
    }
}

// The finished frame into the window, and the window's swap: the frame's
// first row at the top, placed as the display places its frames, black
// around it. False when the window cannot show it.
bool Show(Gl& s) {
    Flush(s);
    int32_t place[6];
    if (!s.framebuffer || s.host->glPlace(c.width, c.height, place) != 0) return false;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glViewport(0, 0, place[4], place[5]);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glViewport(place[0], place[1], place[2], place[3]);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, s.frameTexture);
    Copy(s, 1, -1, 0, 1);
    s.host->glSwap();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    gl.glViewport(0, 0, c.width, c.height);
    return true;
}

// ---- Descriptor entries ----------------------------------------------------

void ReleaseContext(Gl& s);
const char* Prepare(Gl& s);
bool MakeWindowContext(Gl& s, char* what, size_t whatSize);

// Whether the renderer's name is that of a rasteriser that runs on the CPU.
bool SoftwareRenderer(const char* renderer) {
    std::string name(renderer);
    for (char& ch : name) ch = (char)tolower((unsigned char)ch);
    for (const char* cpu : {"llvmpipe", "softpipe", "lavapipe", "swrast", "swiftshader", "software"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

// KRX_HW3D_SOFTGL=1: draw through OpenGL even on a software renderer (the
// tests of the OpenGL path on a machine without a GPU).
bool SoftwareGlWanted() {
    const char* v = getenv("KRX_HW3D_SOFTGL");
    return v && strcmp(v, "1") == 0;
}

// ---- The probe ---------------------------------------------------------------
//
// Loading EGL to learn whether a GPU is behind it costs the process all that
// it loads: where the only OpenGL is Mesa's llvmpipe, its driver and the
// whole of LLVM (some 60 MB, and a tenth of a second), which stay mapped
// after OpenGL is passed over (Mesa does not take well to being unloaded).
// So a short-lived child process looks instead: it lists EGL's devices, and
// only when one of them is not EGL's software renderer does this process
// start OpenGL itself. Where EGL cannot list its devices the child makes the
// context and names its renderer. The child's answer is a letter and the
// text for the report. It is started as the library is bound and waited
// for at the first mode set (where the window's own OpenGL is taken, it is
// not needed and is stopped). Where the machine has no GPU's device node
// at all, EGL can offer nothing but its software renderer: no child is
// started, and that is the answer. A clear answer is kept in the working
// folder with a fingerprint of all it depends on (gl_kept.h), and a later
// start on the same machine takes it from there without a child.
constexpr char kProbeGpu = kGlProbeGpu, kProbeSoftware = kGlProbeSoftware, kProbeFailed = kGlProbeFailed;
// A driver that hangs in the child must not hang the program.
constexpr int kProbeWaitMs = 20000;

const char* SurfacelessContext(Gl& s, char* what, size_t whatSize);

}  // namespace

// In the child: the verdict letter and its text. Exported for the probe
// program (gl_probe.cpp), which loads this library to call it.
extern "C" __attribute__((visibility("default"))) void gl_ProbeLook(char* out, size_t outSize);

namespace {

void ProbeLook(char* out, size_t outSize) { gl_ProbeLook(out, outSize); }

// The probe program's path: beside this library, else beside the program.
std::string ProbeProgram(std::string* library) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&gl_ProbeLook), &info) || !info.dli_fname) return std::string();
    *library = info.dli_fname;
    std::vector<std::string> dirs;
    const size_t slash = library->rfind('/');
    if (slash != std::string::npos) dirs.push_back(library->substr(0, slash));
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        const std::string exe(self, (size_t)n);
        const size_t at = exe.rfind('/');
        if (at != std::string::npos) dirs.push_back(exe.substr(0, at));
    }
    for (const std::string& dir : dirs) {
        const std::string path = dir + "/krx_glprobe";
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return std::string();
}

// Starts the probe program with the pipe's write end as its standard
// output and its standard error quiet (what the libraries say as they load
// is not the program's to show). 0 when it did not start.
pid_t ProbeSpawn(int answerFd) {
    std::string library;
    const std::string program = ProbeProgram(&library);
    if (program.empty()) return 0;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return 0;
    posix_spawn_file_actions_adddup2(&actions, answerFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(library.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

void gl_ProbeLook(char* out, size_t outSize) {
    if (gl_DeviceLook(out, outSize)) return;
    char what[200] = "";
    Gl scratch;
    const char* why = LoadApi(what, sizeof what) ? SurfacelessContext(scratch, what, sizeof what) : what;
    if (why) {
        snprintf(out, outSize, "%c%s", kProbeFailed, why);
        return;
    }
    const char* renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
    if (!renderer) renderer = "unknown renderer";
    if (SoftwareRenderer(renderer))
        snprintf(out, outSize, "%c%s, a software renderer", kProbeSoftware, renderer);
    else
        snprintf(out, outSize, "%c", kProbeGpu);
}

namespace {

// The folder of the device nodes: KRX_HW3D_DEVDIR where it is set (the
// tests' folders), else /dev.
const char* DevDir() {
    const char* dir = getenv("KRX_HW3D_DEVDIR");
    return dir && *dir ? dir : "/dev";
}

// Whether the machine has a GPU's device node.
bool GpuNodeSeen() { return gl_GpuNodeSeen(DevDir()); }

// Starts the child (nothing when it runs already, is not needed, or cannot
// be made): the probe program, started without copying this process; where
// it cannot be found, a fork of this process (whose pages then fault
// copy-on-write while the child lives).
void ProbeStart(Gl& s) {
    if (s.probe.pid > 0 || !s.gpuNode || !s.kept.empty()) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t pid = ProbeSpawn(fds[1]);
    if (pid <= 0) pid = fork();
    if (pid == 0) {
        // What the libraries say as they load is not the program's to show.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 2);
        char out[256];
        ProbeLook(out, sizeof out);
        gl_WriteAll(fds[1], out, strlen(out));
        gl_WriteLoaded(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    s.probe.pid = pid;
    s.probe.fd = fds[0];
}

// Lets the child go: waited for when it has answered, else stopped first.
// True where it ran to its end and exited as it should.
bool ProbeEnd(Gl& s, bool answered) {
    if (s.probe.fd >= 0) close(s.probe.fd);
    int status = -1;
    if (s.probe.pid > 0) {
        if (!answered) kill(s.probe.pid, SIGKILL);
        while (waitpid(s.probe.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    s.probe = ProbeChild{};
    return answered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the machine has a GPU's node: the fingerprint of the probe's
// answer, and the answer kept for it where there is one.
void KeptLook(Gl& s) {
    std::string library;
    std::string own = ProbeProgram(&library);
    own = library + "\n" + own;
    s.keptBase = gl_KeptBase(DevDir(), own.c_str());
    char answer[256];
    if (gl_KeptRead(kGlKeptFile, s.keptBase, answer, sizeof answer)) s.kept = answer;
}

// The child's answer, waited for up to `waitMs` (0: only where it has
// answered already), and the child let go: true with the verdict's line in
// `verdict` where it answered. A clear answer from a child that ended as it
// should is kept for the next start (a failure may be passing: it is asked
// again then).
bool ProbeAnswer(Gl& s, int waitMs, std::string* verdict) {
    // The verdict's line, then the libraries the child had loaded.
    std::string answer;
    constexpr size_t kAnswerMax = 64 * 1024;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (answer.size() < kAnswerMax) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p = {s.probe.fd, POLLIN, 0};
        const int r = poll(&p, 1, (int)std::max<int64_t>(0, left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char chunk[4096];
        const ssize_t n = read(s.probe.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        answer.append(chunk, (size_t)n);
    }
    const bool clean = ProbeEnd(s, ended);
    if (!ended || answer.empty() || answer[0] == '\n') return false;
    const size_t line = std::min(answer.find('\n'), answer.size());
    *verdict = answer.substr(0, line);
    if (clean) gl_KeptWrite(kGlKeptFile, s.keptBase, verdict->c_str(), answer.c_str() + line);
    return true;
}

// The child's verdict, waited for; its text in `what`.
char ProbeVerdict(Gl& s, char* what, size_t whatSize) {
    if (!s.gpuNode) {
        snprintf(what, whatSize, "no GPU: no graphics device node");
        return kProbeSoftware;
    }
    if (!s.kept.empty()) {
        snprintf(what, whatSize, "%s, as an earlier look found", s.kept.c_str() + 1);
        return s.kept[0];
    }
    ProbeStart(s);
    if (s.probe.pid <= 0) {
        snprintf(what, whatSize, "no process to look for a GPU");
        return kProbeFailed;
    }
    std::string verdict;
    if (!ProbeAnswer(s, kProbeWaitMs, &verdict)) {
        snprintf(what, whatSize, "the look for a GPU gave no answer");
        return kProbeFailed;
    }
    snprintf(what, whatSize, "%s", verdict.c_str() + 1);
    return verdict[0];
}

// Starts OpenGL the first time a mode is set rather than as the library is
// loaded, so that a run that never draws a 3D frame (the menus, a start and
// an exit) pays nothing for it. It is tried once: when it fails, or finds
// only a software renderer, every entry goes on drawing in software. The
// outcome is reported either way. Off the window, OpenGL is loaded only
// where the probe saw a GPU (or KRX_HW3D_SOFTGL=1 asks for it all the same).
bool Started(Gl& s) {
    if (s.tried) return s.live;
    s.tried = true;
    char what[256] = "";
    const char* why = nullptr;
    s.worker.thread = std::thread(WorkerLoop, &s.worker);
    bool inWindow = false;
    OnGl(s, [&] { inWindow = MakeWindowContext(s, what, sizeof what); });
    if (inWindow || SoftwareGlWanted()) {
        // The window's OpenGL is taken without the child's answer; where
        // it has answered already, the answer is kept for a start that
        // cannot draw in a window.
        std::string verdict;
        if (s.probe.pid > 0) ProbeAnswer(s, 0, &verdict);
    } else if (ProbeVerdict(s, what, sizeof what) != kProbeGpu) {
        why = what;
    }
    if (!why) {
        OnGl(s, [&] {
            if (!inWindow) {
                why = LoadApi(what, sizeof what) ? SurfacelessContext(s, what, sizeof what) : what;
                if (why) return;
            }
            const char* renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
            if (!renderer) renderer = "unknown renderer";
            // The CPU doing the GPU's work draws the same frames several times
            // dearer than the software card, unless asked for all the same.
            if (SoftwareRenderer(renderer) && !SoftwareGlWanted()) {
                snprintf(what, sizeof what, "%s, a software renderer", renderer);
                why = what;
                return;
            }
            why = Prepare(s);
            if (!why) snprintf(what, sizeof what, "%s%s", renderer, s.window ? ", in the window" : "");
        });
    }
    if (why) {
        if (why != what) snprintf(what, sizeof what, "%s", why);
        if (s.worker.thread.joinable()) OnGl(s, [&] { ReleaseContext(s); });
        StopWorker(s.worker);
        if (s.report) s.report(false, what);
        return false;
    }
    // Mesa allocates and frees large blocks for each draw; with the heap's
    // top given back to the system at every free, each of them would fault
    // its pages in anew (ten times the cost of the drawing itself).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    s.live = true;
    if (s.report) s.report(true, what);
    return true;
}

int32_t SetMode(int32_t width, int32_t height, int32_t bits, int32_t exact) {
    Gl& s = *g_gl;
    s.batch.clear();
    s.runs.clear();
    const int32_t result = s.soft.setMode(width, height, bits, exact);
    if (result != 0 || !Started(s)) return result;
    bool made = false;
    OnGl(s, [&] { made = MakeFrame(s); });
    if (!made) {
        s.soft.disable();
        return -1;
    }
    Newer(s, 0, c.height);  // the new memory frame is blank; the GPU's is what shows
    return 0;
}

void Disable(void) {
    g_gl->batch.clear();
    g_gl->runs.clear();
    g_gl->soft.disable();
}

intptr_t Control(int32_t code) {
    if (code == HW3D_CTL_DESCRIPTION && (g_gl->live || !g_gl->tried))
        return (intptr_t) "KRX 3D card: draws through OpenGL";
    return g_gl->soft.control(code);
}

void Clear(void) {
    Gl& s = *g_gl;
    if (c.locked || !s.framebuffer) return s.soft.clear();
    s.batch.clear();  // nothing drawn before a clear shows
    s.runs.clear();
    OnGl(s, [] {
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glClearColor(c.registers[3][0] / 255.0f, c.registers[3][1] / 255.0f, c.registers[3][2] / 255.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    });
    Newer(s, 0, c.height);
}

void Swap(void) {
    Gl& s = *g_gl;
    s.checkFrame++;
    if (!c.locked && s.live) {
        // In the window where it can be shown there, else handed over as
        // the software card does (a window gone since the context was made).
        bool shown = false;
        OnGl(s, [&] {
            shown = s.window && c.pixels && Show(s);
            if (!shown) ReadBack(s);
        });
        if (shown) {
            c.frames++;
            return;
        }
    }
    s.soft.swap();
}

void Triangle(const void* p1, const void* p2, const void* p3, uint32_t colour, uint32_t flags, int32_t zero) {
    Gl& s = *g_gl;
    if (c.locked || !s.framebuffer) return s.soft.triangle(p1, p2, p3, colour, flags, zero);
    c.triangles++;
    const Look look = soft_TriangleFill(colour, flags);
    Tri(s, static_cast<const _HW3D_VERTEX*>(p1), static_cast<const _HW3D_VERTEX*>(p2),
        static_cast<const _HW3D_VERTEX*>(p3), look);
}

void Quad(const void* p1, const void* p2, const void* p3, const void* p4, const void* texture, int32_t word) {
    Gl& s = *g_gl;
    if (c.locked || !s.framebuffer) return s.soft.quad(p1, p2, p3, p4, texture, word);
    c.triangles += 2;
    const Look look = soft_QuadFill(texture, word);
    const _HW3D_VERTEX* tri[2][3];
    for (int32_t i = 0, n = soft_QuadSplit(p1, p2, p3, p4, tri); i < n; i++) Tri(s, tri[i][0], tri[i][1], tri[i][2], look);
}

// One pixel wide through the pixel centres of its ends; the far end is
// drawn too, as in software.
void Line(const void* v1, const void* v2, uint32_t colour, int32_t four, int32_t extra) {
    Gl& s = *g_gl;
    if (c.locked || !s.framebuffer) return s.soft.line(v1, v2, colour, four, extra);
    c.lines++;
    auto* a = static_cast<const _HW3D_VERTEX*>(v1);
    auto* b = static_cast<const _HW3D_VERTEX*>(v2);
    if (!a || !b) return;
    const double ax = (a->x >> 7) + 0.5, ay = (a->y >> 7) + 0.5;
    double bx = (b->x >> 7) + 0.5, by = (b->y >> 7) + 0.5;
    const double dx = bx - ax, dy = by - ay, ext = 0.5 / (std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy));
    if (dx == 0 && dy == 0) {
        Rect(s, ax - 0.5, ay - 0.5, ax + 0.5, ay + 0.5, colour, 1.0f);
        return;
    }
    bx += dx * ext, by += dy * ext;
    GlVertex* o = Append(s, GL_LINES, 0, 2);
    Flat(o, ax, ay, colour, 1.0f);
    Flat(o + 1, bx, by, colour, 1.0f);
}

// Darkens the rectangle by level sixteenths, over the whole frame.
void ShadedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    Gl& s = *g_gl;
    if (c.locked || !s.framebuffer) return s.soft.shadedRect(x1, y1, x2, y2, level);
    if (level < 0) level = 0;
    if (level > 16) level = 16;
    const int32_t saved[4] = {c.clipX1, c.clipY1, c.clipX2, c.clipY2};
    c.clipX1 = c.clipY1 = 0, c.clipX2 = c.width, c.clipY2 = c.height;
    // Black over the frame at level/16: what stays is (16 - level)/16 of it.
    Rect(s, x1, y1, x2, y2, 0, level / 16.0f + 0.5f / 255.0f);
    c.clipX1 = saved[0], c.clipY1 = saved[1], c.clipX2 = saved[2], c.clipY2 = saved[3];
}

uint8_t* Lock(int32_t* pitch) {
    Gl& s = *g_gl;
    const bool was = c.locked != 0;
    uint8_t* p = s.soft.lock(pitch);
    if (p && !was && s.live) {
        OnGl(s, [&] { ReadBack(s); });
        Snapshot(s);
    }
    return p;
}

void Unlock(void) {
    Gl& s = *g_gl;
    soft_Flush();
    if (c.locked && s.live) OnGl(s, [&] { Upload(s); });
    s.soft.unlock();
}

void RecordList(const void* records, int32_t count, int32_t recordSize) {
    Gl& s = *g_gl;
    if (c.locked || !s.framebuffer) return s.soft.recordList(records, count, recordSize);
    if (count <= 0) return;
    c.records += count;
    if (!records || recordSize != (int32_t)sizeof(_HW3D_PARTICLE)) return;
    const auto* list = static_cast<const _HW3D_PARTICLE*>(records);
    // Each particle a soft round puff, as on the software card: its alpha at
    // the centre falling evenly to nothing at its radius (a fan of
    // triangles from the centre to a rim of no alpha).
    constexpr int32_t kRim = 16;
    for (int32_t i = 0; i < count; i++) {
        const _HW3D_PARTICLE& p = list[i];
        if (!p.active || p.radius <= 0 || p.alpha == 0) continue;
        const double cx = (p.screenX >> 7) + 0.5, cy = (p.screenY >> 7) + 0.5, r = p.radius < 256 ? p.radius : 256;
        GlVertex* o = Append(s, GL_TRIANGLES, 0, 3 * kRim);
        for (int32_t k = 0; k < kRim; k++, o += 3) {
            const double a0 = 2 * M_PI * k / kRim, a1 = 2 * M_PI * (k + 1) / kRim;
            Flat(o, cx, cy, p.colour, p.alpha / 255.0f);
            Flat(o + 1, cx + r * std::cos(a0), cy + r * std::sin(a0), p.colour, 0.0f);
            Flat(o + 2, cx + r * std::cos(a1), cy + r * std::sin(a1), p.colour, 0.0f);
        }
    }
}

// What was made in the context, before it goes.
void DropObjects(Gl& s) {
    DropFrame(s);
    DropTextures(s);
    gl.glDeleteTextures(1, &s.paletteTexture);
    for (GLuint p : {s.program, s.flatProgram, s.copyProgram})
        if (p) gl.glDeleteProgram(p);
    s.paletteTexture = s.program = s.flatProgram = s.copyProgram = 0;
}

// Lets the context go (on its thread).
void ReleaseContext(Gl& s) {
    if (s.window) {
        DropObjects(s);
        s.host->glDestroy(s.window);
        s.window = nullptr;
    }
    if (s.context != EGL_NO_CONTEXT) {
        DropObjects(s);
        gl.eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        gl.eglDestroyContext(s.display, s.context);
        s.context = EGL_NO_CONTEXT;
    }
    // The display stays initialised: terminating it unloads Mesa's driver,
    // and a later load of this library initialises the same display again.
}

void Release(Gl* s) {
    ProbeEnd(*s, false);
    if (s->worker.thread.joinable()) OnGl(*s, [s] { ReleaseContext(*s); });
    StopWorker(s->worker);
    delete s;
}

// Makes the window's context current on this (the context's) thread, where
// the program's display has one that carries OpenGL ES. False otherwise
// (with why in `what` when the window had one).
bool MakeWindowContext(Gl& s, char* what, size_t whatSize) {
    const _HW3D_HOST* host = s.host;
    if (host && host->glCreate && host->glProc && host->glPlace && host->glSwap && host->glDestroy &&
        (s.window = host->glCreate()) != nullptr) {
        if (LoadWindowApi(host->glProc, what, whatSize)) return true;
        host->glDestroy(s.window);
        s.window = nullptr;
    }
    return false;
}

// A surfaceless context made current on this thread, from the API loaded
// from EGL's libraries. Null, or why not (in `what` where it is written
// there).
const char* SurfacelessContext(Gl& s, char* what, size_t whatSize) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(gl.eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return "no EGL platform displays";
    s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (s.display == EGL_NO_DISPLAY || !gl.eglInitialize(s.display, &major, &minor)) {
        s.display = EGL_NO_DISPLAY;
        return "EGL could not initialise";
    }
    const char* ext = gl.eglQueryString(s.display, EGL_EXTENSIONS);
    if (!ext || !strstr(ext, "EGL_KHR_surfaceless_context") || !strstr(ext, "EGL_KHR_no_config_context"))
        return "EGL has no surfaceless contexts";
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    if (!gl.eglBindAPI(EGL_OPENGL_ES_API)) return "no OpenGL ES";
    s.context = gl.eglCreateContext(s.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (s.context == EGL_NO_CONTEXT) return "no OpenGL ES 2 context";
    if (!gl.eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        gl.eglDestroyContext(s.display, s.context);
        s.context = EGL_NO_CONTEXT;
        return "the OpenGL ES context would not become current";
    }
    return nullptr;
}

// The shaders and the fixed textures, in the context just made.
const char* Prepare(Gl& s) {
    const char* const names[] = {"aPos", "aColour", "aBase", "aUv", "aParams", "aFlags"};
    s.program = Link(kVertexShader, kFragmentShader, names, 6);
    s.flatProgram = Link(kVertexShader, kFlatFragmentShader, names, 6);
    const char* const copyNames[] = {"aPos", "aUv"};
    s.copyProgram = Link(kCopyVertexShader, kCopyFragmentShader, copyNames, 2);
    if (!s.program || !s.flatProgram || !s.copyProgram) return "the shaders would not build";
    gl.glUseProgram(s.copyProgram);
    gl.glUniform1i(gl.glGetUniformLocation(s.copyProgram, "uTexture"), 0);
    gl.glUseProgram(s.program);
    gl.glUniform1i(gl.glGetUniformLocation(s.program, "uTexture"), 0);
    gl.glUniform1i(gl.glGetUniformLocation(s.program, "uPalette"), 1);
    s.fogAt = gl.glGetUniformLocation(s.program, "uFog");
    gl.glUseProgram(s.flatProgram);
    s.flatFogAt = gl.glGetUniformLocation(s.flatProgram, "uFog");
    s.paletteTexture = NewTexture(GL_NEAREST, GL_CLAMP_TO_EDGE);
    uint8_t grey[256 * 4];
    for (int i = 0; i < 256; i++) grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = (uint8_t)i, grey[i * 4 + 3] = 255;
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    return nullptr;
}

}  // namespace

int32_t gl_CardBind(_HW3D_DESCRIPTOR* d, void (*report)(bool gl, const char* what)) {
    gl_CardRelease();
    if (!d) return -1;
    auto* s = new Gl;
    s->report = report;
    s->host = c.host;
    s->soft = *d;
    d->setMode = SetMode;
    d->disable = Disable;
    d->control = Control;
    d->clear = Clear;
    d->swap = Swap;
    d->triangle = Triangle;
    d->quad = Quad;
    d->line = Line;
    d->shadedRect = ShadedRect;
    d->lock = Lock;
    d->unlock = Unlock;
    d->recordList = RecordList;
    g_gl = s;
    // The probe looks while the program loads, so that the first flight
    // need not wait for it.
    if (!SoftwareGlWanted()) {
        s->gpuNode = GpuNodeSeen();
        if (s->gpuNode) KeptLook(*s);
        ProbeStart(*s);
    }
    return 0;
}

void gl_CardRelease(void) {
    if (!g_gl) return;
    Gl* s = g_gl;
    g_gl = nullptr;
    Release(s);
}
