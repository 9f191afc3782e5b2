/*
 * Carries out the device interface with OpenGL calls, using GL object names directly as the ids it
 * hands out. Maps beside those names hold what later calls need: texture sizes, buffer kinds,
 * program uniforms and the depth buffers of render targets. Draw looks up the program, applies
 * blend and depth state, sets uniforms, then points the single vertex array at the call's buffers.
 * The current program and draw state are remembered to skip repeated GL calls, so code that
 * changes either must keep the remembered values in step.
 */
#include "engine/render/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/core/Trace.h"

namespace engine {
namespace {

// Fixed attribute slots, bound by name before linking, so that every
// program reads the one vertex layout the same way.
constexpr GLuint kPosition = 0, kTexCoord = 1, kColor = 2;

// The length GL reports counts the closing null, which is why nulls are trimmed along with line
// ends. An object without a log gives an empty string.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(length > 0 ? length : 0, '\0');
  if (length > 0)
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Returns 0 with `error` naming the stage when compilation fails, having deleted the shader. On
// success the caller owns the shader.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlDevice::GlDevice(GlApi api, std::uint32_t screenFramebuffer, int screenWidth, int screenHeight)
    : api_(api), screenFramebuffer_(screenFramebuffer) {
  SetScreenSize(screenWidth, screenHeight);
  // Core profiles draw nothing without a vertex array object; one serves all
  // draws, its attribute pointers set per draw.
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  // The enabled flags are stored in the vertex array object, so setting them once serves every
  // later draw.
  glEnableVertexAttribArray(kPosition);
  glEnableVertexAttribArray(kTexCoord);
  glEnableVertexAttribArray(kColor);
  // Pixel rows are passed tightly packed in both directions, without padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glDisable(GL_CULL_FACE);
  SetRenderTarget(0, screenWidth, screenHeight);
}

// The context must still be current here. Render targets go before the textures attached to them.
GlDevice::~GlDevice() {
  for (auto& [id, target] : targets_) {
    glDeleteFramebuffers(1, &target.framebuffer);
    if (target.depthBuffer) glDeleteRenderbuffers(1, &target.depthBuffer);
  }
  for (auto& [id, texture] : textures_) glDeleteTextures(1, &id);
  for (auto& [id, kind] : buffers_) glDeleteBuffers(1, &id);
  for (auto& [id, uniforms] : programs_) glDeleteProgram(id);
  glDeleteVertexArrays(1, &vertexArray_);
}

// GLSL wants the version ahead of any other code, so this text goes in front of each shader body.
// The ES fragment language has no default float precision, hence the precision lines.
std::string GlDevice::VersionLine(GlApi api) {
  return api == GlApi::Es30 ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

TextureId GlDevice::CreateTexture(int width, int height, std::span<const std::uint8_t> rgba, FilterMode filter,
                                  WrapMode wrap) {
  TraceSpan span("texture upload", "render");
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  const GLint f = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  const GLint w = wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  // GL's default minifying filter expects mipmaps. Only level 0 is filled here, so without this
  // setting the texture would be incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
  // Empty `rgba` allocates the storage and leaves its contents undefined; otherwise width * height
  // * 4 bytes are read.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.empty() ? nullptr : rgba.data());
  // The size is kept because UpdateTexture is given only an id and pixels.
  textures_[id] = {width, height};
  return id;
}

// Overwrites the whole image in its existing storage, so the id stays valid for whoever holds it.
// The id must be known, or at() throws, and `rgba` must cover the full size: a 640x360 texture
// reads 921600 bytes.
void GlDevice::UpdateTexture(TextureId texture, std::span<const std::uint8_t> rgba) {
  TraceSpan span("texture upload", "render");
  const Texture& t = textures_.at(texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

void GlDevice::DestroyTexture(TextureId texture) {
  GLuint id = texture;
  glDeleteTextures(1, &id);
  // GL may give the same name to a later texture, so the entry must go with the object.
  textures_.erase(texture);
}

// Makes only the name; the storage comes with the first UpdateBuffer. The kind is stored to choose
// the binding target there.
BufferId GlDevice::CreateBuffer(BufferKind kind) {
  GLuint id = 0;
  glGenBuffers(1, &id);
  buffers_[id] = kind;
  return id;
}

void GlDevice::UpdateBuffer(BufferId buffer, std::span<const std::uint8_t> bytes) {
  const GLenum target = buffers_.at(buffer) == BufferKind::Indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
  // The index buffer binding belongs to the vertex array object, so the array is bound first; core
  // profiles have no default one to take it.
  glBindVertexArray(vertexArray_);
  glBindBuffer(target, buffer);
  // A fresh store each time, so that a buffer still being drawn from is not waited for.
  glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
}

void GlDevice::DestroyBuffer(BufferId buffer) {
  GLuint id = buffer;
  glDeleteBuffers(1, &id);
  buffers_.erase(buffer);
}

// Compiles both stages, links them and lists the active uniforms for Draw to match by name. Any
// failure returns 0 with `error` set and leaves no GL object behind.
ProgramId GlDevice::CreateProgram(std::string_view vertexBody, std::string_view fragmentBody, std::string& error) {
  const std::string version = VersionLine(api_);
  GLuint vertex = Compile(GL_VERTEX_SHADER, version + std::string(vertexBody), error);
  if (!vertex) return 0;
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, version + std::string(fragmentBody), error);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Attribute locations take effect at link time, so they have to be bound before glLinkProgram.
  glBindAttribLocation(program, kPosition, "a_Position");
  glBindAttribLocation(program, kTexCoord, "a_TexCoord");
  glBindAttribLocation(program, kColor, "a_Color");
  glLinkProgram(program);
  // Attached shaders are only marked for deletion and go away with the program, so this holds
  // whether or not the link succeeded.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "link: " + InfoLog(program, true);
    glDeleteProgram(program);
    return 0;
  }
  GLint count = 0, longest = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  std::vector<ProgramUniform> uniforms;
  std::string name(longest > 0 ? longest : 1, '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, i, static_cast<GLsizei>(name.size()), &length, &size, &type, name.data());
    std::string uniformName(name.data(), length);
    // GL reports an array by its first element: "lights[0]" is stored as "lights", the name
    // callers can use.
    if (auto bracket = uniformName.find('['); bracket != std::string::npos) uniformName.resize(bracket);
    const GLint location = glGetUniformLocation(program, uniformName.c_str());
    // Uniforms inside blocks have no location of their own and are left out.
    if (location >= 0) uniforms.push_back({uniformName, location, type == GL_SAMPLER_2D});
  }
  programs_[program] = std::move(uniforms);
  return program;
}

void GlDevice::DestroyProgram(ProgramId program) {
  glDeleteProgram(program);
  programs_.erase(program);
  // GL may reuse the name for a new program. If it were still remembered as current, Draw would
  // skip glUseProgram for that one.
  if (currentProgram_ == program) currentProgram_ = 0;
}

// Leaves the new framebuffer bound, so SetRenderTarget must be called before drawing goes on
// elsewhere. The colour texture stays the caller's: DestroyRenderTarget deletes the framebuffer
// and depth buffer but not the texture.
RenderTargetId GlDevice::CreateRenderTarget(TextureId colour, int width, int height, bool depth) {
  Target target{0, 0};
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  if (depth) {
    glGenRenderbuffers(1, &target.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depthBuffer);
  }
  targets_[target.framebuffer] = target;
  return target.framebuffer;
}

void GlDevice::DestroyRenderTarget(RenderTargetId target) {
  auto found = targets_.find(target);
  if (found == targets_.end()) return;
  glDeleteFramebuffers(1, &found->second.framebuffer);
  if (found->second.depthBuffer) glDeleteRenderbuffers(1, &found->second.depthBuffer);
  targets_.erase(found);
}

void GlDevice::SetRenderTarget(RenderTargetId target, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, target ? target : screenFramebuffer_);
  // The viewport is context state, not part of a framebuffer, so it is set again with each target.
  glViewport(0, 0, width, height);
}

void GlDevice::Clear(bool colour, bool depth, Color clearColour) {
  GLbitfield mask = 0;
  if (colour) {
    glClearColor(clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    // Clearing depth obeys the depth mask.
    glDepthMask(GL_TRUE);
    // Records the mask change; otherwise ApplyState could find its state unchanged and leave depth
    // writes on for a draw that wants them off.
    currentState_.depthWrite = true;
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask) glClear(mask);
}

void GlDevice::ApplyState(const DrawState& state) {
  // Until the first call has set everything, the remembered state says nothing about the context,
  // so an equal state is not enough to skip.
  if (stateKnown_ && state == currentState_) return;
  if (state.blend == BlendMode::Off) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    switch (state.blend) {
      case BlendMode::Alpha:
        // Alpha has its own factors so that drawing over an opaque target keeps it opaque: source
        // alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case BlendMode::Additive: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
      case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
      case BlendMode::Off: break;
    }
  }
  if (state.depthTest) {
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets geometry at the same depth draw over what came before it.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
  currentState_ = state;
  stateKnown_ = true;
}

// Unknown programs and empty index ranges draw nothing. Uniforms the program lacks are passed
// over, and those the call omits keep the value last set in that program.
void GlDevice::Draw(const DrawCall& call) {
  auto program = programs_.find(call.program);
  if (program == programs_.end() || call.indexCount == 0) return;
  if (currentProgram_ != call.program) {
    glUseProgram(call.program);
    currentProgram_ = call.program;
  }
  ApplyState(call.state);

  // Texture units are handed out in the order the call lists its textures, starting from 0 for
  // each draw.
  GLint unit = 0;
  for (const Uniform& u : call.uniforms) {
    for (const ProgramUniform& p : program->second) {
      if (p.name != u.name) continue;
      switch (u.type) {
        case UniformType::Float: glUniform1f(p.location, u.values[0]); break;
        case UniformType::Vector4: glUniform4fv(p.location, 1, u.values); break;
        case UniformType::Matrix4: glUniformMatrix4fv(p.location, 1, GL_FALSE, u.values); break;
        case UniformType::Texture:
          // Leaves only the switch; the break after the switch ends the search, as a name matches
          // one uniform.
          if (!p.sampler) break;
          glActiveTexture(GL_TEXTURE0 + unit);
          glBindTexture(GL_TEXTURE_2D, u.texture);
          glUniform1i(p.location, unit++);
          break;
      }
      break;
    }
  }

  glBindVertexArray(vertexArray_);
  // Each attribute pointer captures the array buffer bound at that moment, so the binding has to
  // come first.
  glBindBuffer(GL_ARRAY_BUFFER, call.vertices);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  // Four bytes, normalised: 255 reaches the shader as 1.0.
  glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, call.indices);
  // The last argument is an offset in bytes, and indices are 4 bytes wide: firstIndex 6 starts at
  // byte 24.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(call.firstIndex) * 4));
}

// Reads from the framebuffer bound now, bottom row first. `out` must hold width * height * 4
// bytes.
void GlDevice::ReadPixels(int x, int y, int width, int height, std::span<std::uint8_t> out) {
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

void GlDevice::Finish() { glFinish(); }

}  // namespace engine
