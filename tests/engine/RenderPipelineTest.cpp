// The renderer's decisions without pixels, on the recording device: the
// shader format, materials, which renderers a camera draws and in what
// order, and how the sprite batch groups quads into draw calls.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/RenderTestScene.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteBatch.h"
#include "support/EngineFixture.h"

namespace {

using namespace render_test;

// Shader text is parsed into shaders, a material puts values and a queue on top of a shader, and
// the pipeline or a sprite batch turns materials and textures into draws. NullDevice records those
// draws along with uploads and buffer bytes, so the tests compare ids, counts and order. The
// record is cleared before a new group of draws is counted, or the earlier draws would be counted
// with them. The device given to Graphics is shared state, which the pipeline fixture sets and
// clears around each test.
TEST(ShaderFormatTest, ReadsEveryShaderOfAFileWithItsHeader) {
  std::string error;
  auto shaders = engine::Shader::Parse(R"(// Effects of the demo.
// @shader Demo/Glow
// @queue Transparent+2
// @blend additive
// @ztest off
// @zwrite off
// @property _MainTex texture black
// @property _Color color 1 0.5 0 1
// @property _Power float 2.5
// @property _Offset vector 1 2 3 4
// @vertex
void main() { gl_Position = vec4(0.0); }
// @fragment
out vec4 c;
void main() { c = vec4(1.0); }

// @shader Demo/Plain
// @vertex
void main() { gl_Position = vec4(1.0); }
// @fragment
out vec4 c;
void main() { c = vec4(0.0); }
)",
                                       "demo.shader", error);
  ASSERT_EQ(shaders.size(), 2u) << error;
  const engine::Shader& glow = *shaders[0];
  EXPECT_EQ(glow.name(), "Demo/Glow");
  // Transparent is 3000, and the offset in the header is added to it.
  EXPECT_EQ(glow.renderQueue(), 3002);
  EXPECT_EQ(glow.state(), (engine::DrawState{engine::BlendMode::Additive, false, false}));
  ASSERT_EQ(glow.properties().size(), 4u);
  EXPECT_EQ(glow.FindProperty("_MainTex")->texture, engine::DefaultTexture::Black);
  EXPECT_EQ(glow.FindProperty("_Color")->value[1], 0.5f);
  EXPECT_EQ(glow.FindProperty("_Power")->value[0], 2.5f);
  EXPECT_EQ(glow.FindProperty("_Offset")->value[3], 4.0f);
  EXPECT_EQ(glow.vertexSource(), "void main() { gl_Position = vec4(0.0); }\n");
  // A section is kept word for word up to the next directive, so the blank line before the second
  // @shader stays as an extra newline.
  EXPECT_EQ(glow.fragmentSource(), "out vec4 c;\nvoid main() { c = vec4(1.0); }\n\n");

  const engine::Shader& plain = *shaders[1];
  // The second shader has no header lines, so it must get the defaults; nothing set for Demo/Glow
  // may carry over to it.
  EXPECT_EQ(plain.renderQueue(), engine::RenderQueue::Geometry);
  EXPECT_EQ(plain.state(), engine::DrawState{});
}

TEST(ShaderFormatTest, RejectsWhatIsNotTheFormatNamingTheLine) {
  // These are the smallest sections that make a shader complete, so a case that appends them can
  // fail only on its header line.
  const std::string body = "// @vertex\nv\n// @fragment\nf\n";
  struct Case {
    std::string source, error;
  } cases[] = {
      {"", "s.shader:0: no @shader"},
      {"void main() {}\n", "s.shader:1: GLSL outside a @vertex or @fragment section"},
      {"// @queue 3000\n", "s.shader:1: @queue before the first @shader"},
      {"// @shader\n", "s.shader:1: @shader needs a name"},
      {"// @shader A\n// @queue Later\n" + body, "s.shader:2: @queue takes a number or a queue name"},
      {"// @shader A\n// @blend multiply\n" + body, "s.shader:2: @blend takes off, alpha, additive or premultiplied"},
      {"// @shader A\n// @zwrite maybe\n" + body, "s.shader:2: @zwrite takes on or off"},
      {"// @shader A\n// @property _C color 1 1 1\n" + body, "s.shader:2: property '_C' needs 4 numbers"},
      {"// @shader A\n// @property _C float x\n" + body, "s.shader:2: 'x' is not a number"},
      {"// @shader A\n// @property _T texture red\n" + body,
       "s.shader:2: a texture property's default is white, black or gray"},
      {"// @shader A\n// @property _M matrix 1\n" + body,
       "s.shader:2: property type 'matrix' is not float, vector, color or texture"},
      {"// @shader A\n// @cull back\n" + body, "s.shader:2: unknown directive @cull"},
      {"// @shader A\n// @vertex\n// @queue 1\n", "s.shader:3: @queue inside a GLSL section"},
      {"// @shader A\n// @vertex\nv\n// @shader B\n" + body, "s.shader:4: shader 'A' lacks a @vertex or @fragment section"},
      {"// @shader A\n// @fragment\nf\n", "s.shader:3: shader 'A' lacks a @vertex or @fragment section"},
  };
  for (const Case& c : cases) {
    std::string error;
    // One bad line refuses the whole text: no shaders come back and error holds the reason.
    EXPECT_TRUE(engine::Shader::Parse(c.source, "s.shader", error).empty()) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
}

TEST(ShaderRegistryTest, FindsTheBuiltInsAndTheGamesShadersByName) {
  auto colored = engine::Shader::Find("Unlit/Transparent Colored");
  auto gray = engine::Shader::Find("Unlit/Transparent Gray");
  ASSERT_TRUE(colored && gray);
  for (auto& s : {colored, gray}) {
    EXPECT_EQ(s->renderQueue(), engine::RenderQueue::Transparent);
    EXPECT_EQ(s->state().blend, engine::BlendMode::Alpha);
    EXPECT_FALSE(s->state().depthWrite);
  }
  EXPECT_EQ(engine::Shader::Find("Unlit/Missing"), nullptr);

  // A later shader of the same name replaces the earlier; a bad asset adds nothing.
  std::string error;
  // The registry is one object for the whole program, so names added here should not clash with
  // those other tests look up.
  auto& registry = engine::ShaderRegistry::Instance();
  for (int queue : {3000, 3100}) {
    ASSERT_TRUE(registry.AddSource("// @shader Game/Twice\n// @queue " + std::to_string(queue) +
                                       "\n// @vertex\nv\n// @fragment\nf\n",
                                   "twice.shader", error));
    EXPECT_EQ(engine::Shader::Find("Game/Twice")->renderQueue(), queue);
  }
  // Parsing stops at the second @shader, because Game/New has no @fragment section by then.
  // Nothing of the text may be registered, not even the shader that came first.
  EXPECT_FALSE(registry.AddSource("// @shader Game/New\n// @vertex\nv\n// @shader Game/Bad\n", "bad.shader", error));
  EXPECT_EQ(engine::Shader::Find("Game/New"), nullptr);
}

TEST(MaterialTest, ValuesFallBackToTheShadersDefaultsAndCopiesAreIndependent) {
  std::string error;
  auto shaders = engine::Shader::Parse(
      "// @shader M\n// @queue 2450\n// @property _Color color 1 0 0 1\n// @property _Cut float 0.5\n"
      "// @vertex\nv\n// @fragment\nf\n",
      "m.shader", error);
  ASSERT_EQ(shaders.size(), 1u) << error;
  engine::Material material(shaders[0]);
  EXPECT_EQ(material.renderQueue(), engine::RenderQueue::AlphaTest);
  EXPECT_EQ(material.color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(material.GetFloat("_Cut"), 0.5f);
  EXPECT_TRUE(material.HasProperty("_Cut"));
  EXPECT_FALSE(material.HasProperty("_Other"));
  // A property neither set nor declared reads as zero instead of failing, so HasProperty is the
  // way to tell the two apart.
  EXPECT_EQ(material.GetFloat("_Other"), 0.0f);

  material.SetColor({0, 1, 0, 0.5f});
  material.SetRenderQueue(3005);
  auto texture = Solid(1, 2, 3);
  material.SetMainTexture(texture);
  engine::Material copy(material);
  copy.SetColor({0, 0, 1, 1});
  // A queue of -1 drops the material's own queue, so the copy goes back from 3005 to the 2450 of
  // its shader.
  copy.SetRenderQueue(-1);
  EXPECT_EQ(material.color(), (engine::Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(material.renderQueue(), 3005);
  EXPECT_EQ(copy.renderQueue(), 2450);
  // Copying a material copies the pointer to its texture, so both materials use one texture
  // object.
  EXPECT_EQ(copy.mainTexture(), texture);

  // Uniforms: the MVP is the caller's; every set value, then the unset defaults.
  engine::NullDevice device;
  std::vector<engine::Uniform> uniforms;
  material.AppendUniforms(device, uniforms);
  // Three entries: _Color and _MainTex were set, and _Cut comes from the shader. _MainTex is
  // passed on although this shader declares no such property.
  ASSERT_EQ(uniforms.size(), 3u);
  EXPECT_EQ(uniforms[0].name, "_Color");
  EXPECT_EQ(uniforms[0].values[3], 0.5f);
  EXPECT_EQ(uniforms[1].name, "_MainTex");
  // The uniform carries the device's id for the texture, which is why AppendUniforms needs the
  // device. Asking the texture again gives the same id.
  EXPECT_EQ(uniforms[1].texture, texture->DeviceTexture(device));
  EXPECT_EQ(uniforms[2].name, "_Cut");
  EXPECT_EQ(uniforms[2].values[0], 0.5f);
}

class RenderPipelineTest : public testing_support::EngineFixture {
 protected:
  // The members are built before this body runs, so device already exists here.
  RenderPipelineTest() { engine::Graphics::SetDevice(device); }
  // This body runs before the members are destroyed, so Graphics lets go of the device before the
  // fixture does.
  ~RenderPipelineTest() override { engine::Graphics::SetDevice(nullptr); }

  // The first texture of every draw of one frame.
  std::vector<engine::TextureId> DrawnTextures() {
    // Without clearing first, the draws of earlier frames would be returned along with those of
    // this one.
    device->ClearRecord();
    Frame();
    pipeline.Render();
    std::vector<engine::TextureId> textures;
    for (auto& d : device->draws()) textures.push_back(d.firstTexture);
    return textures;
  }
  // The id is the same whether it is asked for before or after drawing, since a texture keeps one
  // copy on a device.
  engine::TextureId Id(const std::shared_ptr<engine::Texture>& t) { return t->DeviceTexture(*device); }

  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>();
  // It has to stay declared after device: members are initialised in the order of declaration, and
  // this one dereferences the pointer.
  engine::RenderPipeline pipeline{*device};
};

TEST_F(RenderPipelineTest, SortsByQueueThenOpaqueFrontToBackAndTransparentBackToFront) {
  AddCamera("camera");
  std::shared_ptr<engine::Texture> near = Solid(1, 0, 0), far = Solid(2, 0, 0), glassNear = Solid(3, 0, 0),
                                   glassFar = Solid(4, 0, 0), sky = Solid(5, 0, 0), sameDepthLater = Solid(6, 0, 0);
  // The shader is still the transparent one; only the queue is changed, so the queue alone has to
  // decide which way a quad is sorted.
  auto opaque = [](std::shared_ptr<engine::Texture> t) {
    auto m = MaterialOf("Unlit/Transparent Colored", std::move(t));
    m->SetRenderQueue(engine::RenderQueue::Geometry);
    return m;
  };
  // The quads are added in an order unlike the expected one, so drawing them as they were added
  // would fail.
  AddQuad("glass far", MaterialOf("Unlit/Transparent Colored", glassFar), {0, 0, 8});
  AddQuad("far", opaque(far), {0, 0, 8});
  AddQuad("glass near", MaterialOf("Unlit/Transparent Colored", glassNear), {0, 0, 1});
  AddQuad("near", opaque(near), {0, 0, 1});
  auto skyMaterial = MaterialOf("Unlit/Transparent Colored", sky);
  skyMaterial->SetRenderQueue(engine::RenderQueue::Background);
  AddQuad("sky", skyMaterial, {0, 0, 100});
  AddQuad("glass far, enabled later", MaterialOf("Unlit/Transparent Colored", sameDepthLater), {0, 0, 8});

  // Sky comes first by its queue despite its distance of 100. The opaque quads follow from 1 to 8,
  // then the transparent ones from 8 to 1. The two at depth 8 tie, and the one enabled earlier is
  // drawn earlier.
  EXPECT_EQ(DrawnTextures(), (std::vector<engine::TextureId>{Id(sky), Id(near), Id(far), Id(glassFar),
                                                              Id(sameDepthLater), Id(glassNear)}));
}

TEST_F(RenderPipelineTest, ALowerSortingOrderDrawsFirstWhateverItsQueue) {
  AddCamera("camera");
  std::shared_ptr<engine::Texture> overlay = Solid(1, 0, 0), background = Solid(2, 0, 0), plain = Solid(3, 0, 0);
  auto queued = [](std::shared_ptr<engine::Texture> t, int queue) {
    auto m = MaterialOf("Unlit/Transparent Colored", std::move(t));
    m->SetRenderQueue(queue);
    return m;
  };
  AddQuad("overlay", queued(overlay, engine::RenderQueue::Overlay))->sortingOrder = -1;
  AddQuad("background", queued(background, engine::RenderQueue::Background))->sortingOrder = 2;
  AddQuad("plain", queued(plain, engine::RenderQueue::Transparent));
  // The orders are -1, 0 by default and 2. By queue alone the result would be exactly the reverse,
  // background first and overlay last.
  EXPECT_EQ(DrawnTextures(), (std::vector<engine::TextureId>{Id(overlay), Id(plain), Id(background)}));
}

TEST_F(RenderPipelineTest, CamerasDrawByDepthWhatTheirMaskSeesWhileRenderersAreEnabled) {
  // The camera of depth 5 is made before the one of depth -1, so the order of creation cannot pass
  // for the order of depth. It sees layer 9 alone, the other sees 8 and 9, and neither mask has
  // layer 31.
  auto* second = AddCamera("second", 5, 1 << 9);
  AddCamera("first", -1, (1 << 8) | (1 << 9));
  std::shared_ptr<engine::Texture> a = Solid(1, 0, 0), b = Solid(2, 0, 0), hidden = Solid(3, 0, 0);
  auto* onEight = AddQuad("a", MaterialOf("Unlit/Transparent Colored", a), {}, 1, 8);
  AddQuad("b", MaterialOf("Unlit/Transparent Colored", b), {0, 0, 1}, 1, 9);
  AddQuad("layer 31", MaterialOf("Unlit/Transparent Colored", hidden), {}, 1, 31);

  // The first camera draws b at z = 1 before a at z = 0, as transparent quads go back to front.
  // The second camera then draws b again, the only quad on its layer.
  EXPECT_EQ(DrawnTextures(), (std::vector<engine::TextureId>{Id(b), Id(a), Id(b)}));
  EXPECT_EQ(engine::Camera::main()->gameObject()->name(), "first");

  onEight->SetEnabled(false);
  EXPECT_EQ(DrawnTextures(), (std::vector<engine::TextureId>{Id(b), Id(b)}));
  second->gameObject()->SetActive(false);
  EXPECT_EQ(DrawnTextures(), (std::vector<engine::TextureId>{Id(b)}));
  engine::GameObject::Destroy(engine::GameObject::Find("b"));
  Frame();
  EXPECT_EQ(DrawnTextures(), (std::vector<engine::TextureId>{}));
  // The inactive camera's object still exists, but only active cameras are listed.
  EXPECT_EQ(engine::Camera::allCameras().size(), 1u);
}

TEST_F(RenderPipelineTest, ACameraWithATargetTextureDrawsIntoIt) {
  auto* camera = AddCamera("camera");
  camera->targetTexture = std::make_shared<engine::RenderTexture>(16, 16);
  AddQuad("quad", MaterialOf("Unlit/Transparent Colored", Solid(1, 1, 1)));
  // Called for the frame it draws; the textures it returns are not needed.
  DrawnTextures();
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].target, camera->targetTexture->DeviceTarget(*device));
  // Both sides of the check above could be 0 if no target had been made, so this rules that out.
  EXPECT_NE(device->draws()[0].target, 0u);
}

TEST_F(RenderPipelineTest, RendererMaterialIsAPrivateCopyMadeOnce) {
  auto shared = MaterialOf("Unlit/Transparent Colored");
  auto* first = AddQuad("first", shared);
  auto* second = AddQuad("second", shared);
  // The first call copies the shared material and puts the copy in its place on this renderer, so
  // sharedMaterial returns the copy from then on.
  auto own = first->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(first->material(), own);
  EXPECT_EQ(first->sharedMaterial(), own);
  own->SetRenderQueue(1234);
  // The other renderer still holds the material both started with, so the queue set on the copy
  // must not reach it.
  EXPECT_EQ(second->sharedMaterial()->renderQueue(), engine::RenderQueue::Transparent);
  // A material assigned again is shared until asked for once more.
  first->SetSharedMaterial(shared);
  EXPECT_NE(first->material(), shared);
}

// Four corners of a unit quad at x.
void AddQuadAt(engine::SpriteBatch& batch, const engine::Material& m, engine::Texture& t, float x) {
  // The corners go round from the lower left, so the first vertex of a quad is its lower left one;
  // the check of the uploaded bytes below relies on that.
  const engine::Vector3 corners[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
  batch.Add(m, t, corners, {0, 0, 1, 1}, {});
}

TEST(SpriteBatchTest, QuadsSharingMaterialAndTextureAreOneDrawCall) {
  auto device = std::make_shared<engine::NullDevice>();
  auto material = MaterialOf("Unlit/Transparent Colored");
  auto other = MaterialOf("Unlit/Transparent Gray");
  auto atlas = Solid(1, 1, 1), second = Solid(2, 2, 2);
  engine::SpriteBatch batch;

  for (int i = 0; i < 1000; ++i) AddQuadAt(batch, *material, *atlas, static_cast<float>(i));
  EXPECT_EQ(batch.Flush(*device, engine::Matrix4x4::Identity()), 1);
  ASSERT_EQ(device->draws().size(), 1u);
  // A quad takes 6 indices and 4 vertices, so 1000 quads make 6000 indices and 4000 vertices, and
  // the last quad starts at vertex 999 * 4 = 3996.
  EXPECT_EQ(device->draws()[0].indexCount, 6000u);
  EXPECT_EQ(device->draws()[0].firstTexture, atlas->DeviceTexture(*device));
  // The last quad's vertices as uploaded: its lower left corner at x = 999.
  const auto& bytes = device->bufferBytes(device->draws()[0].vertices);
  ASSERT_EQ(bytes.size(), 4000 * sizeof(engine::Vertex));
  engine::Vertex last;
  std::memcpy(&last, bytes.data() + 3996 * sizeof(engine::Vertex), sizeof last);
  EXPECT_EQ(last.x, 999.0f);
  // Flush leaves the batch empty, so the same batch can be filled again below.
  EXPECT_EQ(batch.quadCount(), 0);

  // Runs break where the material or texture changes, and keep the order.
  device->ClearRecord();
  struct Quad {
    engine::Material* m;
    engine::Texture* t;
  } quads[] = {{material.get(), atlas.get()}, {material.get(), atlas.get()}, {material.get(), second.get()},
               {other.get(), second.get()},   {other.get(), second.get()},  {material.get(), atlas.get()}};
  for (auto& q : quads) AddQuadAt(batch, *q.m, *q.t, 0);
  EXPECT_EQ(batch.Flush(*device, engine::Matrix4x4::Identity()), 4);
  ASSERT_EQ(device->draws().size(), 4u);
  // The runs are quads 0 and 1, quad 2, quads 3 and 4, and quad 5; at 6 indices a quad they start
  // at 0, 12, 18 and 30. The last quad matches the first run but is not joined to it, since that
  // would draw it before the quads in between.
  const std::uint32_t firsts[] = {0, 12, 18, 30}, counts[] = {12, 6, 12, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(device->draws()[i].firstIndex, firsts[i]) << i;
    EXPECT_EQ(device->draws()[i].indexCount, counts[i]) << i;
  }
  // The program goes with the shader: draws 0 and 3 use the same material, while draw 2 uses the
  // gray one.
  EXPECT_EQ(device->draws()[0].program, device->draws()[3].program);
  EXPECT_NE(device->draws()[0].program, device->draws()[2].program);
}

TEST(GraphicsResourceTest, DeviceCopiesAreMadeOnFirstUseAndFreedWithTheirOwner) {
  auto device = std::make_shared<engine::NullDevice>();
  {
    auto texture = Solid(1, 2, 3);
    auto mesh = QuadMesh();
    EXPECT_EQ(device->liveTextures(), 0);
    const engine::TextureId id = texture->DeviceTexture(*device);
    EXPECT_EQ(texture->DeviceTexture(*device), id);
    // The second request returned the id already made, so the pixels went up only once.
    EXPECT_EQ(device->textureUploads(), 1);
    auto buffers = mesh->Upload(*device);
    EXPECT_EQ(mesh->Upload(*device).vertices, buffers.vertices);
    // One buffer holds the vertices and the other the indices.
    EXPECT_EQ(device->liveBuffers(), 2);
    EXPECT_EQ(device->bufferBytes(buffers.vertices).size(), 4 * sizeof(engine::Vertex));
    // A change is uploaded at the next use.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    mesh->Upload(*device);
    // The bytes are read through the id from before the change, so the new vertices must have gone
    // into the same buffer: three of them now instead of four.
    EXPECT_EQ(device->bufferBytes(buffers.vertices).size(), 3 * sizeof(engine::Vertex));
  }
  // The texture and the mesh went out of scope with the block above while the device was still
  // there, so their copies have to be gone from it.
  EXPECT_EQ(device->liveTextures(), 0);
  EXPECT_EQ(device->liveBuffers(), 0);

  // Outliving its device is harmless: the next device gets a new copy.
  auto texture = Solid(1, 2, 3);
  texture->DeviceTexture(*device);
  device.reset();
  auto next = std::make_shared<engine::NullDevice>();
  // The texture must notice that its old id belonged to another device and upload again, not hand
  // that id to the new one.
  EXPECT_NE(texture->DeviceTexture(*next), 0u);
  EXPECT_EQ(next->liveTextures(), 1);
}

}  // namespace
