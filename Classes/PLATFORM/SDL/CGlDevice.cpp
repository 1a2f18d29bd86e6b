/*
 * Draws textured quads into off-screen targets with an OpenGL 3.3 core context, following the
 * software renderer's integer blends to within 1 per channel. Every GL entry point is looked up
 * through SDL into CState, which also owns the single shader program, one four-vertex buffer, the
 * frame target sized to the window's drawable and a map from GpuTexture handles to texture
 * records. Create runs Start; SetTarget picks the frame (handle 0) or a render-target texture;
 * Draw blends one quad into it; Present copies the frame to the window. Stop drops every GL object
 * and Recreate builds them anew; bool results are true on failure with the message in m_error.
 */
#include "PLATFORM/SDL/CGlDevice.h"

#include <SDL_opengl.h>

#include <cstdio>
#include <unordered_map>

namespace navarel::platform {

namespace {

// The source name that Fail puts at the head of each message.
constexpr const char* SourceFile = "CGlDevice.cpp";

// Corners in clip space with the image's texture coordinates and the
// mask's. Clip space y runs down here: every target keeps its top row at
// GL's row 0.
constexpr const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 imageCoordinate;
layout(location = 2) in vec2 maskCoordinate;
out vec2 imageUv;
out vec2 maskUv;
void main()
{
    imageUv = imageCoordinate;
    maskUv = maskCoordinate;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// The software kernels' integer arithmetic on 0..255 values: every source
// term is floored as there; the blend with the target follows (colour 0 is
// the source term, colour 1 the target's factor where it is not an alpha).
// Blends: 0 replace, 1 normal, 2 keyed, 3 add, 4 multiply, 5 screen.
constexpr const char* FragmentShader = R"(#version 330 core
uniform sampler2D image;
uniform sampler2D mask;
uniform int blend;
uniform bool useMask;
uniform bool textureAlpha;
uniform bool sourceAlpha;
uniform float layerAlpha;
in vec2 imageUv;
in vec2 maskUv;
layout(location = 0, index = 0) out vec4 colour;
layout(location = 0, index = 1) out vec4 factor;
void main()
{
    vec4 texel = texture(image, imageUv);
    vec3 s = floor(texel.rgb * 255.0 + 0.5);
    float a = textureAlpha ? floor(texel.a * 255.0 + 0.5) : 255.0;
    if (useMask)
        a = floor(a * (floor(texture(mask, maskUv).r * 255.0 + 0.5) + 1.0) / 256.0);
    bool full = layerAlpha >= 255.0;
    float l = layerAlpha;
    factor = vec4(0.0);
    if (blend == 0) {
        colour = vec4(s / 255.0, 1.0);
    } else if (blend == 1) {
        float weight = sourceAlpha ? a / 256.0 : 1.0;
        colour = vec4(s / 255.0, full ? weight : weight * l / 256.0);
    } else if (blend == 2) {
        colour = vec4(s / 255.0, full ? a / 255.0 : a / 255.0 * l / 256.0);
    } else if (blend == 3 || blend == 5) {
        vec3 t = full ? s : floor(l * s / 256.0);
        if (sourceAlpha)
            t = floor(t * a / 256.0);
        colour = vec4(t / 255.0, 1.0);
        factor = vec4(t / 256.0, 1.0);
    } else {
        vec3 f = full ? 255.0 - s : floor(l * (255.0 - s) / 256.0);
        if (sourceAlpha)
            f = floor(f * a / 256.0);
        f = (sourceAlpha || !full) ? 255.0 - f : s;
        colour = vec4(f / 256.0, 1.0);
    }
}
)";

// The shader numbers the blends in the order of the enumeration.
static_assert(static_cast<int>(GpuBlend::Replace) == 0 && static_cast<int>(GpuBlend::Normal) == 1 &&
    static_cast<int>(GpuBlend::Keyed) == 2 && static_cast<int>(GpuBlend::Add) == 3 &&
    static_cast<int>(GpuBlend::Multiply) == 4 && static_cast<int>(GpuBlend::Screen) == 5);

// A GL error code as its constant's name for messages; unlisted codes give GL_UNKNOWN_ERROR.
const char* ErrorName(GLenum code)
{
    switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "GL_UNKNOWN_ERROR";
    }
}

const char* ErrorDescription(GLenum code)
{
    switch (code) {
    case GL_INVALID_ENUM: return "An unacceptable value is specified for an enumerated argument.";
    case GL_INVALID_VALUE: return "A numeric argument is out of range.";
    case GL_INVALID_OPERATION: return "The specified operation is not allowed in the current state.";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "The framebuffer object is not complete.";
    case GL_OUT_OF_MEMORY: return "There is not enough memory left to execute the command.";
    default: return "The driver reported an error code this program does not know.";
    }
}

}  // namespace

// Entry points of OpenGL 1.1 have prototypes in the header (their pointer
// types come from them); the later ones have pointer types of their own.
// None is linked: every one is looked up through SDL once the context
// exists, so the program starts on machines without any OpenGL library.
#define NAVAREL_GL_CORE_FUNCTIONS(X)                                                                                   \
    X(decltype(&::glGetError), GetError, "glGetError")                                                                 \
    X(decltype(&::glGetString), GetString, "glGetString")                                                              \
    X(decltype(&::glGetIntegerv), GetIntegerv, "glGetIntegerv")                                                        \
    X(decltype(&::glViewport), Viewport, "glViewport")                                                                 \
    X(decltype(&::glClearColor), ClearColor, "glClearColor")                                                           \
    X(decltype(&::glClear), ClearBuffer, "glClear")                                                                    \
    X(decltype(&::glColorMask), ColorMask, "glColorMask")                                                              \
    X(decltype(&::glEnable), Enable, "glEnable")                                                                       \
    X(decltype(&::glDisable), Disable, "glDisable")                                                                    \
    X(decltype(&::glBlendFunc), BlendFunc, "glBlendFunc")                                                              \
    X(decltype(&::glGenTextures), GenTextures, "glGenTextures")                                                        \
    X(decltype(&::glDeleteTextures), DeleteTextures, "glDeleteTextures")                                               \
    X(decltype(&::glBindTexture), BindTexture, "glBindTexture")                                                        \
    X(decltype(&::glTexImage2D), TexImage2D, "glTexImage2D")                                                           \
    X(decltype(&::glTexSubImage2D), TexSubImage2D, "glTexSubImage2D")                                                  \
    X(decltype(&::glTexParameteri), TexParameteri, "glTexParameteri")                                                  \
    X(decltype(&::glPixelStorei), PixelStorei, "glPixelStorei")                                                        \
    X(decltype(&::glReadPixels), ReadPixels, "glReadPixels")                                                           \
    X(decltype(&::glDrawArrays), DrawArrays, "glDrawArrays")                                                           \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                                                        \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")                                                  \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")                                         \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")                                                  \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D")                                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus")                             \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer")                                                  \
    X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                                                           \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                                                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                                                        \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                                                              \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")                                               \
    X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                                                        \
    X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                                                           \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                                                              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                                                           \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")                                            \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                                                        \
    X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")                                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                                                    \
    X(PFNGLUNIFORM1FPROC, Uniform1f, "glUniform1f")                                                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")                                                  \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")                                                  \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")                                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                                                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                                                                 \
    X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                                                                 \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")                                                        \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                                                        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")                                      \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray")

// framebuffer is non-zero only for render targets, which SetTarget tests; width and height drive
// the viewport, uploads and reads. GL ignores deleting name 0, so Stop and DestroyTexture delete
// both names of every record alike.
struct CGlDevice::CTextureRecord {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
    GpuTextureFormat format = GpuTextureFormat::Colour32;
};

// Entry points and GL objects of one context; Stop resets the objects and Start fills them again.
struct CGlDevice::CState {
// Each X(type, name, symbol) entry becomes a function pointer member called name, null until Load.
#define NAVAREL_GL_MEMBER(type, name, symbol) type name = nullptr;
    NAVAREL_GL_CORE_FUNCTIONS(NAVAREL_GL_MEMBER)
#undef NAVAREL_GL_MEMBER

    // False when an entry point is missing.
    bool Load()
    {
        bool complete = true;
// Every entry point is fetched even after one is missing; complete turns false at the first null
// and stays false.
#define NAVAREL_GL_LOAD(type, name, symbol)                                                                            \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(symbol));                                                      \
    complete = complete && name != nullptr;
        NAVAREL_GL_CORE_FUNCTIONS(NAVAREL_GL_LOAD)
#undef NAVAREL_GL_LOAD
        return complete;
    }

    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    // Uniform locations, -1 until Start looks them up; GL ignores uniform calls at location -1.
    struct CUniforms {
        GLint blend = -1;
        GLint useMask = -1;
        GLint textureAlpha = -1;
        GLint sourceAlpha = -1;
        GLint layerAlpha = -1;
    } uniforms;
    // The frame target, which handle 0 selects in SetTarget and stands for in Draw and ReadPixels.
    CTextureRecord frame;
    std::unordered_map<GpuTexture, CTextureRecord> textures;
    // Handles start at 1 because 0 means failure from CreateTexture and the frame elsewhere; Stop
    // does not reset the counter, so handles made after Recreate never equal earlier ones.
    GpuTexture nextTexture = 1;
};

CGlDevice::CGlDevice(SDL_Window* window) : m_window(window), m_state(std::make_unique<CState>())
{
}

CGlDevice::~CGlDevice()
{
    // Stop returns at once when there is no context.
    Stop();
}

std::unique_ptr<CGlDevice> CGlDevice::Create(SDL_Window* window, std::string& error)
{
    // SDL can make a GL context only for a window created with SDL_WINDOW_OPENGL.
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
        error = "the window was not made for OpenGL";
        return nullptr;
    }
    std::unique_ptr<CGlDevice> device(new CGlDevice(window));
    // The message is copied out before the device is dropped; its destructor runs Stop, which
    // frees the context when Start got that far.
    if (device->Start()) {
        error = device->m_error;
        return nullptr;
    }
    return device;
}

void CGlDevice::Fail(const char* operation, int line, const std::string& name, const std::string& description)
{
    char text[1024];
    // Messages read like "CGlDevice.cpp(N): navarel::platform::CGlDevice::Start()
    // SDL_GL_CreateContext - reason"; snprintf cuts them at 1023 characters.
    std::snprintf(text, sizeof(text), "%s(%d): navarel::platform::CGlDevice::%s() %s - %s", SourceFile, line, operation,
        name.c_str(), description.c_str());
    m_error = text;
}

bool CGlDevice::CheckError(const char* operation, int line)
{
    const GLenum code = m_state->GetError();
    // glGetError returns one queued code per call; the first names the failure and emptying the
    // rest keeps a later check to its own calls' errors.
    if (code == GL_NO_ERROR)
        return false;
    // Later errors of the same call are dropped with the first.
    while (m_state->GetError() != GL_NO_ERROR) { }
    Fail(operation, line, ErrorName(code), ErrorDescription(code));
    return true;
}

namespace {

GLuint CompileShader(const CGlDevice::CState& gl, GLenum kind, const char* source, std::string& log);

}  // namespace

bool CGlDevice::Start()
{
    // Context attributes count only when set before SDL_GL_CreateContext: a 3.3 core profile,
    // double buffering and no depth or stencil buffers, as quads are drawn in order without depth
    // tests.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        Fail("Start", __LINE__, "SDL_GL_CreateContext", std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        return true;
    }
    // The lookups and every GL call below act on the current context, so it must be made current
    // first.
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0) {
        Fail("Start", __LINE__, "SDL_GL_MakeCurrent", SDL_GetError());
        return true;
    }
    CState& gl = *m_state;
    if (!gl.Load()) {
        Fail("Start", __LINE__, "SDL_GL_GetProcAddress", "the driver lacks OpenGL 3.3 entry points");
        return true;
    }
    GLint major = 0;
    GLint minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // A driver may give a newer version; anything below 3.3, such as 3.2, is refused, since the
    // shaders need #version 330 and the blends use a second fragment output.
    if (major < 3 || (major == 3 && minor < 3)) {
        Fail("Start", __LINE__, "GL_VERSION",
            "the driver offers OpenGL " + std::to_string(major) + "." + std::to_string(minor) + ", 3.3 is needed");
        return true;
    }
    const auto text = [&gl](GLenum name) {
        const GLubyte* value = gl.GetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    // GetString can return null, and "?" is used then; the result reads like "OpenGL 3.3 core on
    // renderer (version)".
    m_description = "OpenGL 3.3 core on " + text(GL_RENDERER) + " (" + text(GL_VERSION) + ")";
    // Presented frames follow the display's refresh where the driver can.
    SDL_GL_SetSwapInterval(1);

    std::string log;
    const GLuint vertex = CompileShader(gl, GL_VERTEX_SHADER, VertexShader, log);
    // The fragment shader is compiled only after the vertex one succeeded; log holds the message
    // of whichever failed.
    const GLuint fragment = vertex ? CompileShader(gl, GL_FRAGMENT_SHADER, FragmentShader, log) : 0;
    if (!vertex || !fragment) {
        if (vertex)
            gl.DeleteShader(vertex);
        Fail("Start", __LINE__, "glCompileShader", log);
        return true;
    }
    gl.program = gl.CreateProgram();
    gl.AttachShader(gl.program, vertex);
    gl.AttachShader(gl.program, fragment);
    gl.LinkProgram(gl.program);
    // Deleting attached shaders only marks them; the linked program keeps what it needs.
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(gl.program, GL_LINK_STATUS, &linked);
    // On link failure the program stays in gl.program, where Stop deletes it.
    if (linked != GL_TRUE) {
        char buffer[1024] = {};
        gl.GetProgramInfoLog(gl.program, sizeof(buffer), nullptr, buffer);
        Fail("Start", __LINE__, "glLinkProgram", buffer);
        return true;
    }
    // The only program stays in use for every Draw, so the samplers' units, image on 0 and mask on
    // 1, are set just once.
    gl.UseProgram(gl.program);
    gl.Uniform1i(gl.GetUniformLocation(gl.program, "image"), 0);
    gl.Uniform1i(gl.GetUniformLocation(gl.program, "mask"), 1);
    auto& u = gl.uniforms;
    u.blend = gl.GetUniformLocation(gl.program, "blend");
    u.useMask = gl.GetUniformLocation(gl.program, "useMask");
    u.textureAlpha = gl.GetUniformLocation(gl.program, "textureAlpha");
    u.sourceAlpha = gl.GetUniformLocation(gl.program, "sourceAlpha");
    u.layerAlpha = gl.GetUniformLocation(gl.program, "layerAlpha");

    gl.GenVertexArrays(1, &gl.vertexArray);
    gl.BindVertexArray(gl.vertexArray);
    gl.GenBuffers(1, &gl.vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    // Room for 4 vertices of 6 floats, 96 bytes, refilled by each Draw.
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(float) * 6 * 4, nullptr, GL_DYNAMIC_DRAW);
    constexpr GLsizei stride = sizeof(float) * 6;
    // Attributes 0, 1 and 2 are position, image and mask coordinates at byte offsets 0, 8 and 16
    // of a 24-byte vertex.
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        gl.EnableVertexAttribArray(attribute);
        gl.VertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute * 2 * sizeof(float))));
    }
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    // Rows are packed without padding, so an 8-bit texture of odd width moves exactly as given.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame target is made to the drawable's size and then bound as the current target.
    if (CheckError("Start", __LINE__) || MakeFrameTarget())
        return true;
    SetTarget(0);
    return false;
}

namespace {

// Returns 0 on failure with the driver's log, at most 1023 characters, in log.
GLuint CompileShader(const CGlDevice::CState& gl, GLenum kind, const char* source, std::string& log)
{
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    char buffer[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
    log = buffer;
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

void CGlDevice::Stop()
{
    // Without a context there is nothing to free, so a second call does nothing.
    if (!m_context)
        return;
    CState& gl = *m_state;
    // GL objects are deleted only when the entry points were fetched; Start may have failed before
    // that.
    if (gl.DeleteTextures) {
        for (auto& [handle, record] : gl.textures) {
            gl.DeleteFramebuffers(1, &record.framebuffer);
            gl.DeleteTextures(1, &record.texture);
        }
        gl.DeleteFramebuffers(1, &gl.frame.framebuffer);
        gl.DeleteTextures(1, &gl.frame.texture);
        gl.DeleteBuffers(1, &gl.vertexBuffer);
        gl.DeleteVertexArrays(1, &gl.vertexArray);
        gl.DeleteProgram(gl.program);
    }
    // Records go even when nothing could be deleted, so Find fails for every older handle.
    gl.textures.clear();
    gl.frame = CTextureRecord();
    gl.program = 0;
    gl.vertexArray = 0;
    gl.vertexBuffer = 0;
    // The context goes last, as the GL objects belong to it.
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
}

bool CGlDevice::Recreate()
{
    Stop();
    // Every texture is gone, so the target falls back to the frame before Start rebuilds it.
    ++m_generation;
    m_target = 0;
    return Start();
}

namespace {

// Makes texture (and, for a target, its frame buffer) of the size; true on
// failure with the operation that failed in failed.
bool MakeTexture(const CGlDevice::CState& gl, int width, int height, GpuTextureFormat format, bool renderTarget,
    GLuint& texture, GLuint& framebuffer)
{
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Single8 keeps one 8-bit red channel, which the shader reads as the mask value.
    const bool single = format == GpuTextureFormat::Single8;
    // Targets keep 16 bits a channel: blending then works on the exact
    // values, and only the final read or display rounds once, so frames stay
    // within 1 of the software kernels' integer results. With 8-bit targets
    // the shader's alpha and each blend term would be rounded on their own.
    const GLint internalFormat = single ? GL_R8 : renderTarget ? GL_RGBA16 : GL_RGBA8;
    // Storage only: the null data leaves contents undefined until Upload or a draw fills them;
    // BGRA takes bytes in blue, green, red, alpha order.
    gl.TexImage2D(
        GL_TEXTURE_2D, 0, internalFormat, width, height, 0, single ? GL_RED : GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Nearest sampling and edge clamping as defaults, Draw setting the filter per quad; one mip
    // level makes the texture complete without mipmaps.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (!renderTarget)
        return false;
    // The new frame buffer is left bound, so callers rebind the current target afterwards.
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool CGlDevice::MakeFrameTarget()
{
    CState& gl = *m_state;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // A minimised window can report zero; a texture needs at least 1 pixel each way.
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    // The old frame target is deleted before its replacement is made.
    if (gl.frame.texture) {
        gl.DeleteFramebuffers(1, &gl.frame.framebuffer);
        gl.DeleteTextures(1, &gl.frame.texture);
    }
    gl.frame = CTextureRecord {0, 0, width, height, GpuTextureFormat::Colour32};
    const bool incomplete =
        MakeTexture(gl, width, height, GpuTextureFormat::Colour32, true, gl.frame.texture, gl.frame.framebuffer);
    // GL errors are checked before completeness, so their message is the one kept.
    if (CheckError("MakeFrameTarget", __LINE__))
        return true;
    if (incomplete) {
        Fail("MakeFrameTarget", __LINE__, "glCheckFramebufferStatus", "the frame buffer is not complete");
        return true;
    }
    // The size is recorded only on success, so Resize tries again on its next call after a
    // failure.
    m_frameWidth = width;
    m_frameHeight = height;
    return false;
}

void CGlDevice::Resize()
{
    if (!m_context)
        return;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // An unchanged size keeps the frame and its contents.
    if (width == m_frameWidth && height == m_frameHeight)
        return;
    if (MakeFrameTarget())
        return;
    // SetTarget rebinds the current target and its viewport after MakeTexture left the new frame
    // buffer bound.
    SetTarget(m_target);
}

GpuTexture CGlDevice::CreateTexture(int width, int height, GpuTextureFormat format, bool renderTarget)
{
    // Render targets must be Colour32; a bad size or no context gives 0.
    if (!m_context || width <= 0 || height <= 0 || (renderTarget && format != GpuTextureFormat::Colour32))
        return 0;
    CState& gl = *m_state;
    GLint largest = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // With a driver limit of 8192, for example, 10000x100 is refused here before any texture is
    // made.
    if (width > largest || height > largest) {
        Fail("CreateTexture", __LINE__, "GL_MAX_TEXTURE_SIZE",
            std::to_string(width) + "x" + std::to_string(height) + " is larger than the driver's textures of " +
                std::to_string(largest));
        return 0;
    }
    CTextureRecord record {0, 0, width, height, format};
    const bool incomplete = MakeTexture(gl, width, height, format, renderTarget, record.texture, record.framebuffer);
    const bool failed = CheckError("CreateTexture", __LINE__);
    // Incompleteness is reported only when no GL error was, keeping the first cause in m_error.
    if (incomplete && !failed)
        Fail("CreateTexture", __LINE__, "glCheckFramebufferStatus", "the render target is not complete");
    // The bindings of the current target are restored for the next draw.
    SetTarget(m_target);
    // Deleting name 0 is ignored by GL, so this cleanup also covers a texture that has no frame
    // buffer.
    if (failed || incomplete) {
        gl.DeleteFramebuffers(1, &record.framebuffer);
        gl.DeleteTextures(1, &record.texture);
        return 0;
    }
    const GpuTexture handle = gl.nextTexture++;
    gl.textures.emplace(handle, record);
    return handle;
}

CGlDevice::CTextureRecord* CGlDevice::Find(GpuTexture texture)
{
    const auto found = m_state->textures.find(texture);
    return found == m_state->textures.end() ? nullptr : &found->second;
}

void CGlDevice::DestroyTexture(GpuTexture texture)
{
    CTextureRecord* record = Find(texture);
    if (!record)
        return;
    CState& gl = *m_state;
    // A frame buffer must not stay bound while it is deleted, so drawing moves to the frame first.
    if (m_target == texture)
        SetTarget(0);
    gl.DeleteFramebuffers(1, &record->framebuffer);
    gl.DeleteTextures(1, &record->texture);
    gl.textures.erase(texture);
}

bool CGlDevice::Upload(GpuTexture texture, const std::uint8_t* pixels, int pitch)
{
    const CTextureRecord* record = Find(texture);
    // True on failure: an unknown handle or no pixels.
    if (!record || !pixels)
        return true;
    CState& gl = *m_state;
    const bool single = record->format == GpuTextureFormat::Single8;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, record->texture);
    // Row length counts pixels: a Colour32 pitch of 4096 bytes is 1024 pixels, so a
    // 1000-pixel-wide image skips 24 pixels of padding a row.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, single ? pitch : pitch / 4);
    // The whole texture is replaced, record->height rows read from pixels pitch bytes apart.
    gl.TexSubImage2D(
        GL_TEXTURE_2D, 0, 0, 0, record->width, record->height, single ? GL_RED : GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // Reset so later unpacking reads tightly packed rows again.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return CheckError("Upload", __LINE__);
}

void CGlDevice::SetTarget(GpuTexture target)
{
    if (!m_context)
        return;
    CState& gl = *m_state;
    const CTextureRecord* record = target ? Find(target) : nullptr;
    // An unknown handle or a texture made without renderTarget falls back to the frame, and
    // m_target becomes 0.
    if (!record || !record->framebuffer) {
        record = &gl.frame;
        target = 0;
    }
    m_target = target;
    gl.BindFramebuffer(GL_FRAMEBUFFER, record->framebuffer);
    // The viewport must match the target's size, which Draw uses to map pixel positions to clip
    // space.
    gl.Viewport(0, 0, record->width, record->height);
}

void CGlDevice::Clear(std::uint32_t colour)
{
    if (!m_context)
        return;
    CState& gl = *m_state;
    // colour is 0xAARRGGBB: 0xFF336699 clears to red 0.2, green 0.4, blue 0.6 and alpha 1.
    const auto channel = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; };
    // Draw leaves alpha writes masked off; they are turned on here so clearing sets alpha too.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
    gl.ClearBuffer(GL_COLOR_BUFFER_BIT);
}

void CGlDevice::Draw(const CGpuQuad& quad)
{
    const CTextureRecord* image = Find(quad.texture);
    if (!m_context || !image)
        return;
    const CTextureRecord* mask = quad.mask ? Find(quad.mask) : nullptr;
    CState& gl = *m_state;
    // The current target's size turns pixel positions into clip space.
    const CTextureRecord& target = m_target ? *Find(m_target) : gl.frame;
    float vertices[4 * 6];
    for (int corner = 0; corner < 4; ++corner) {
        float* vertex = vertices + corner * 6;
        // x 0 maps to -1 and x equal to the width to 1, so with width 800 x 400 gives 0; y 0 maps
        // to -1, GL's row 0, which holds the target's top row.
        vertex[0] = quad.x[corner] * 2.0f / static_cast<float>(target.width) - 1.0f;
        vertex[1] = quad.y[corner] * 2.0f / static_cast<float>(target.height) - 1.0f;
        vertex[2] = quad.u[corner];
        vertex[3] = quad.v[corner];
        // The mask takes the image's coordinates, so it lines up with the image texel for texel.
        vertex[4] = quad.u[corner];
        vertex[5] = quad.v[corner];
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);

    const GLint filter = quad.linear ? GL_LINEAR : GL_NEAREST;
    // The mask goes on unit 1 and the image on unit 0, which is left active; without a mask unit 1
    // keeps its texture, unread while useMask is off.
    gl.ActiveTexture(GL_TEXTURE1);
    if (mask) {
        gl.BindTexture(GL_TEXTURE_2D, mask->texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, image->texture);
    // Filtering belongs to the texture, so it is set again on every draw from quad.linear.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);

    const auto& u = gl.uniforms;
    // Blends 0 to 5 in GpuBlend order; layerAlpha of 255 or more counts as full. Normal with
    // sourceAlpha, texel alpha 128 and layerAlpha 128 gives source alpha 128/256 * 128/256 = 0.25,
    // so the target keeps three quarters.
    gl.Uniform1i(u.blend, static_cast<GLint>(quad.blend));
    // A mask scales alpha by (mask + 1) / 256: alpha 255 with mask 127 gives floor(255 * 128 /
    // 256) = 127.
    gl.Uniform1i(u.useMask, mask ? 1 : 0);
    gl.Uniform1i(u.textureAlpha, quad.textureAlpha ? 1 : 0);
    gl.Uniform1i(u.sourceAlpha, quad.sourceAlpha ? 1 : 0);
    gl.Uniform1f(u.layerAlpha, static_cast<float>(quad.layerAlpha));

    // The target's alpha stays as it is, as the software renderer's does.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Each blend equation here pairs with the shader's colour and second output for that blend
    // number.
    switch (quad.blend) {
    case GpuBlend::Replace: gl.Disable(GL_BLEND); break;
    case GpuBlend::Normal:
    case GpuBlend::Keyed:
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case GpuBlend::Add:
        gl.Enable(GL_BLEND);
        // The shader's colour is t / 255 with t = floor(layerAlpha * s / 256) when not full, added
        // to the target.
        gl.BlendFunc(GL_ONE, GL_ONE);
        break;
    case GpuBlend::Multiply:
        gl.Enable(GL_BLEND);
        // The target is multiplied by colour, f / 256; with source 0 and layerAlpha 128, f = 255 -
        // floor(128 * 255 / 256) = 128, so the target is halved rather than blackened.
        gl.BlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    case GpuBlend::Screen:
        // t + d - t * d / 256: the target's factor is 1 - t / 256.
        gl.Enable(GL_BLEND);
        // For t 128 on a target of 128 the result is 128 + 128 * (1 - 128 / 256) = 192.
        gl.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC1_COLOR);
        break;
    }
    // Four corners as a fan make two triangles covering the quad.
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

bool CGlDevice::ReadPixels(std::uint8_t* out, int pitch)
{
    if (!m_context || !out)
        return true;
    CState& gl = *m_state;
    const CTextureRecord& target = m_target ? *Find(m_target) : gl.frame;
    // Row length in pixels as in Upload; the target's top row, GL's row 0, lands first in out.
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    gl.ReadPixels(0, 0, target.width, target.height, GL_BGRA, GL_UNSIGNED_BYTE, out);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    // True on a GL error during the read.
    return CheckError("ReadPixels", __LINE__);
}

void CGlDevice::Present()
{
    if (!m_context)
        return;
    CState& gl = *m_state;
    int width = 0;
    int height = 0;
    // When the drawable's size differs from the frame's, the blit scales with nearest sampling.
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    // The frame's top row is GL's row 0; the window's top is its last row.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, gl.frame.framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, gl.frame.width, gl.frame.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(m_window);
    // The blit moved the read and draw bindings, so SetTarget binds the current target again.
    SetTarget(m_target);
    // Present returns nothing, so a failure here shows only in m_error.
    CheckError("Present", __LINE__);
}

}  // namespace navarel::platform
