// What each image effect writes into its shader's properties, frame by
// frame through a camera on the recording device, and the base's life: the
// material made on first use from the built-in or the game's shader, and
// dropped when disabled.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "effects/ImageEffects.h"
#include "engine/RenderTestScene.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "support/EngineFixture.h"

namespace {

using engine::Vector4;

// Gives adding a component of a chosen type the shape of a plain function, so a table row can hold
// &Add<Holmfast::Mosaic>, and returns the effect as its base class for the shared loop.
template <class Effect>
Holmfast::ImageEffectBase* Add(engine::GameObject& object) {
  return object.AddComponent<Effect>();
}

// A float (in x), vector or colour property of a material.
Vector4 Numbers(const engine::Material& material, const char* name, engine::ShaderPropertyType type) {
  switch (type) {
    // A float fills x and leaves the rest 0, the same layout the expected values in the tables
    // use.
    case engine::ShaderPropertyType::Float: return {material.GetFloat(name), 0, 0, 0};
    case engine::ShaderPropertyType::Color: {
      const engine::Color c = material.GetColor(name);
      return {c.r, c.g, c.b, c.a};
    }
    // Reached for vectors: the caller skips textures before it asks for numbers.
    default: return material.GetVector(name);
  }
}

// Each test gets its own recording device, pipeline and camera object. Tests add effects to a
// camera, call RenderFrame, and then read what the effects wrote from their materials.
class EffectPropertiesTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    device = std::make_shared<engine::NullDevice>();
    // The same device goes to Graphics and to the pipeline, so what effects draw and what the
    // pipeline draws end up in one place.
    engine::Graphics::SetDevice(device);
    pipeline = std::make_unique<engine::RenderPipeline>(*device);
    camera = render_test::AddCamera("camera")->gameObject();
  }
  // Graphics holds the device beyond the fixture, so it is taken out here and the next test does
  // not start with this one's.
  void TearDown() override { engine::Graphics::SetDevice(nullptr); }
  // Runs an engine frame and then renders it. The checks on parameters need the render, as the
  // effects write their properties while their camera is drawn.
  void RenderFrame() {
    Frame();
    pipeline->Render();
  }

  // Declared before the pipeline, which was built on *device: members are destroyed in reverse
  // order, so the pipeline goes first.
  std::shared_ptr<engine::NullDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
  engine::GameObject* camera = nullptr;
};

TEST_F(EffectPropertiesTest, DirectionalBlurSpreadsStrengthOverItsSampleCount) {
  using Q = Holmfast::DirectionalBlur::BlurQuality;
  // Strength times 0.05 is divided by the sample count and laid along the angle: y at angle 0, x
  // at a quarter turn. Low, Medium and High have fixed counts of 2, 4 and 6 and ignore Samples;
  // Custom uses it. High with strength 2 gives 2 * 0.05 / 6, about 0.0167, although Samples says
  // 5.
  struct Case {
    Q quality;
    int samples;
    float strength, angle;
    Vector4 params;
  } cases[] = {
      {Q::High, 5, 2, 0, {0, 2 * 0.05f / 6, 6, 0}},
      {Q::Custom, 10, 1, 0, {0, 0.05f / 10, 10, 0}},
      {Q::Low, 10, 1, 1.5707964f, {0.05f / 2, 0, 2, 0}},
      {Q::Medium, 5, 1, 0, {0, 0.05f / 4, 4, 0}},
  };
  // One component serves all four rows, so each frame must replace the values of the row before.
  auto* blur = camera->AddComponent<Holmfast::DirectionalBlur>();
  for (const Case& c : cases) {
    blur->Quality = c.quality;
    blur->Samples = c.samples;
    blur->Strength = c.strength;
    blur->Angle = c.angle;
    RenderFrame();
    const Vector4 p = blur->material()->GetVector("_Params");
    // Needs a tolerance: a quarter turn as a float is not exact, so the part that should vanish
    // may come out as a tiny number.
    EXPECT_NEAR(p.x, c.params.x, 1e-6f) << static_cast<int>(c.quality);
    EXPECT_NEAR(p.y, c.params.y, 1e-6f) << static_cast<int>(c.quality);
    EXPECT_EQ(p.z, c.params.z);
    EXPECT_EQ(p.w, 0);
  }
}

TEST_F(EffectPropertiesTest, SpeedsMapToScratchesInTheFilmsAndToDustInTheRain) {
  auto* film = camera->AddComponent<Holmfast::OldMovie>();
  auto* filmS = camera->AddComponent<Holmfast::OldMovieS>();
  auto* rain = camera->AddComponent<Holmfast::Rain>();
  // Four different numbers, so two swapped components cannot pass unnoticed.
  film->XYSpeed = filmS->XYSpeed = rain->XYSpeed = {1, 2, 3, 4};
  RenderFrame();
  // Both films send x and y to the scratches and z and w to the dust.
  for (engine::Material* m : {film->material(), filmS->material()}) {
    EXPECT_EQ(m->GetFloat("_ScratchesXSpeed"), 1);
    EXPECT_EQ(m->GetFloat("_ScratchesYSpeed"), 2);
    EXPECT_EQ(m->GetFloat("_dustXSpeed"), 3);
    EXPECT_EQ(m->GetFloat("_dustYSpeed"), 4);
  }
  engine::Material* r = rain->material();
  // The rain reads the same four numbers the other way round: x and y go to the dust, z and w to
  // the scratches. The property names are shared, so copying the films' mapping here would still
  // run but give wrong speeds.
  EXPECT_EQ(r->GetFloat("_dustXSpeed"), 1);
  EXPECT_EQ(r->GetFloat("_dustYSpeed"), 2);
  EXPECT_EQ(r->GetFloat("_ScratchesXSpeed"), 3);
  EXPECT_EQ(r->GetFloat("_ScratchesYSpeed"), 4);
  EXPECT_EQ(r->GetColor("_Color").r, 0.5f) << "the rain's SepiaColor is its _Color";
}

TEST_F(EffectPropertiesTest, EveryParameterReachesItsPropertyEveryFrame) {
  struct Case {
    const char* effect;
    // Adds the effect and changes its parameters in one step, then returns the base class, which
    // is what the loop below needs to reach the material.
    std::function<Holmfast::ImageEffectBase*(engine::GameObject&)> add;  // with parameters changed
    // Needs at least one entry, as the loop uses the first for its overwrite check.
    std::vector<std::pair<const char*, float>> floats;
  } cases[] = {
      {"OldMovie",
       [](engine::GameObject& o) {
         // Parameter and property names do not match throughout: Zoom is written as _scale, and
         // Distortion as _distortion with a small d.
         auto* e = o.AddComponent<Holmfast::OldMovie>();
         e->EffectAmount = 0.5f, e->VignetteAmount = 0.25f, e->RandomValue = 7, e->Contrast = 2, e->Distortion = 0.1f,
         e->CubicDistortion = 0.3f, e->Zoom = 0.9f;
         return e;
       },
       {{"_EffectAmount", 0.5f}, {"_VignetteAmount", 0.25f}, {"_RandomValue", 7}, {"_Contrast", 2},
        {"_distortion", 0.1f}, {"_cubicDistortion", 0.3f}, {"_scale", 0.9f}}},
      {"OldMovieS", [](engine::GameObject& o) { auto* e = o.AddComponent<Holmfast::OldMovieS>(); e->Zoom = 1.25f; return e; },
       {{"_scale", 1.25f}}},
      {"Rain", [](engine::GameObject& o) { auto* e = o.AddComponent<Holmfast::Rain>(); e->Zoom = 2; return e; },
       {{"_scale", 2}}},
      {"Mosaic", [](engine::GameObject& o) { auto* e = o.AddComponent<Holmfast::Mosaic>(); e->MosaicSize = 12; return e; },
       {{"_MosaicSize", 12}}},
      {"SimpleNoise",
       [](engine::GameObject& o) {
         auto* e = o.AddComponent<Holmfast::SimpleNoise>();
         e->xSp = 0.5f, e->ySp = 0.25f, e->noiseTex_S = 0.75f;
         return e;
       },
       {{"xSp", 0.5f}, {"ySp", 0.25f}, {"noiseTex_S", 0.75f}}},
      {"ScreenDistortionCos",
       [](engine::GameObject& o) {
         auto* e = o.AddComponent<Holmfast::ScreenDistortionCos>();
         e->distortionFreq = 3, e->power = 50, e->cycle = 0.5f;
         return e;
       },
       {{"_DistortionFreq", 3}, {"power", 50}, {"cycle", 0.5f}}},
      {"WhiteBlack",
       [](engine::GameObject& o) {
         auto* e = o.AddComponent<Holmfast::WhiteBlack>();
         // Here range goes to _Power, a name that does not follow from the parameter's.
         e->range = 0.1f, e->avgLit = 0.4f, e->percent = 0.3f;
         return e;
       },
       {{"_Power", 0.1f}, {"_AvgLit", 0.4f}, {"_Percent", 0.3f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    auto* holder = engine::GameObject::Create(c.effect);
    // An effect works through the camera on its own object, so each row's holder needs one.
    holder->AddComponent<engine::Camera>();
    Holmfast::ImageEffectBase* effect = c.add(*holder);
    RenderFrame();
    // Stops here if no material was made, as the lines below go through the pointer.
    ASSERT_TRUE(effect->material());
    for (auto& [name, value] : c.floats) EXPECT_EQ(effect->material()->GetFloat(name), value) << name;
    // Changed under the material: the next frame writes it again.
    effect->material()->SetFloat(c.floats[0].first, -1);
    RenderFrame();
    // For OldMovie, _EffectAmount was set to -1 and must be 0.5 again. An effect that wrote its
    // parameters just once, on creating the material, would fail.
    EXPECT_EQ(effect->material()->GetFloat(c.floats[0].first), c.floats[0].second);
    // Removes the holder with its camera, so this effect takes no part in the frames of the next
    // row.
    engine::GameObject::Destroy(holder);
  }
}

// An effect's built-in shader declares exactly the properties the effect
// writes, each with the value a new effect writes into it as its default.
TEST_F(EffectPropertiesTest, ABuiltInShaderDeclaresWhatANewEffectWrites) {
  using Type = engine::ShaderPropertyType;
  using engine::DefaultTexture;
  // Describes one expected property: its name, its type and either its numbers or, for a texture,
  // what stands in when none is set.
  struct Property {
    const char* name;
    Type type;
    Vector4 value;  // numbers; a texture's is unused
    // The initialiser lets rows for numbers leave this out; the checks read it for textures alone.
    DefaultTexture unset = DefaultTexture::White;
  };
  auto f = [](const char* name, float v) { return Property{name, Type::Float, {v, 0, 0, 0}}; };
  auto texture = [](const char* name, DefaultTexture unset) { return Property{name, Type::Texture, {}, unset}; };
  // Makes four float properties from one vector, pairing the names with x, y, z and w in the order
  // given. The films pass the scratch names first and the rain its dust names first, which keeps
  // the two mappings apart.
  auto speeds = [&](const char* x, const char* y, const char* z, const char* w, Vector4 v) {
    return std::vector<Property>{f(x, v.x), f(y, v.y), f(z, v.z), f(w, v.w)};
  };
  // Takes the first list by value and appends to that copy. The order of the joined lists counts,
  // because properties are compared by position below.
  auto join = [](std::vector<Property> a, const std::vector<Property>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Vector4 filmSpeeds{10, 10, 10, 10};
  // The numbers are each effect's starting values and have to change along with them.
  // DirectionalBlur's 0.0125 is 0.05 / 4, strength 1 spread over four samples at angle 0, the same
  // as the Medium row of the blur test.
  const struct Case {
    const char* effect;
    Holmfast::ImageEffectBase* (*add)(engine::GameObject&);
    std::vector<Property> properties;
  } cases[] = {
      {"DirectionalBlur", &Add<Holmfast::DirectionalBlur>, {{"_Params", Type::Vector, {0, 0.0125f, 4, 0}}}},
      {"OldMovie", &Add<Holmfast::OldMovie>,
       join(join({texture("_VignetteTex", DefaultTexture::White), texture("_ScratchesTex", DefaultTexture::Black),
                  texture("_DustTex", DefaultTexture::Black), {"_SepiaColor", Type::Color, {1, 1, 1, 1}},
                  f("_EffectAmount", 1), f("_VignetteAmount", 1)},
                 speeds("_ScratchesXSpeed", "_ScratchesYSpeed", "_dustXSpeed", "_dustYSpeed", filmSpeeds)),
            {f("_RandomValue", 1), f("_Contrast", 3), f("_distortion", 0.2f), f("_cubicDistortion", 0.6f),
             f("_scale", 0.8f)})},
      {"OldMovieS", &Add<Holmfast::OldMovieS>,
       join(join({texture("_ScratchesTex", DefaultTexture::Black), texture("_DustTex", DefaultTexture::Black),
                  {"_SepiaColor", Type::Color, {0.5f, 0.5f, 0.5f, 1}}},
                 speeds("_ScratchesXSpeed", "_ScratchesYSpeed", "_dustXSpeed", "_dustYSpeed", filmSpeeds)),
            {f("_scale", 1)})},
      {"Rain", &Add<Holmfast::Rain>,
       join(join({texture("_RainTex1", DefaultTexture::Gray), texture("_RainTex2", DefaultTexture::Gray),
                  {"_Color", Type::Color, {0.5f, 0.5f, 0.5f, 1}}},
                 speeds("_dustXSpeed", "_dustYSpeed", "_ScratchesXSpeed", "_ScratchesYSpeed", {0.34f, 2.08f, 0, 0})),
            {f("_scale", 1.5f)})},
      {"Mosaic", &Add<Holmfast::Mosaic>, {f("_MosaicSize", 5)}},
      {"SimpleNoise", &Add<Holmfast::SimpleNoise>,
       {texture("noiseTex", DefaultTexture::White), f("xSp", 0.01f), f("ySp", 0.01f), f("noiseTex_S", 0.1f)}},
      {"ScreenDistortionCos", &Add<Holmfast::ScreenDistortionCos>,
       {texture("_NoiseTex2", DefaultTexture::Gray), f("_DistortionFreq", 2), f("power", 100), f("cycle", 0)}},
      {"WhiteBlack", &Add<Holmfast::WhiteBlack>, {f("_Power", 0), f("_AvgLit", 0.5f), f("_Percent", 0)}},
      {"Bloom", &Add<Holmfast::Bloom>, {f("_Threshold", 0.8f), f("_Intensity", 1), f("_Spread", 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    auto* holder = engine::GameObject::Create(c.effect);
    holder->AddComponent<engine::Camera>();
    Holmfast::ImageEffectBase* effect = c.add(*holder);
    // One frame without touching a parameter, so the material holds what a new effect writes by
    // itself.
    RenderFrame();
    engine::Material* material = effect->material();
    ASSERT_TRUE(material);
    const auto& declared = material->shader()->properties();
    // After the two every pass shares: _MainTex and _EffectTime.
    ASSERT_EQ(declared.size(), 2 + c.properties.size());
    // Properties match by position, so a shader that declares the right ones in another order
    // fails too. The size check keeps 2 + i in range: OldMovie lists 15 properties and its shader
    // must declare 17.
    for (std::size_t i = 0; i < c.properties.size(); ++i) {
      const Property& want = c.properties[i];
      const engine::ShaderProperty& got = declared[2 + i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.name, want.name);
      // Stops the test on a wrong type, since the type decides how the value is read below.
      ASSERT_EQ(got.type, want.type);
      if (want.type == Type::Texture) {
        EXPECT_EQ(got.texture, want.unset);
        EXPECT_EQ(material->GetTexture(want.name), nullptr) << "a new effect sets no texture";
        // A texture has no numbers, so the comparisons after this don't apply to it.
        continue;
      }
      // Puts the components in an array so they can be compared by index with the declared
      // default.
      const float values[] = {want.value.x, want.value.y, want.value.z, want.value.w};
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got.value[k], values[k]) << "declared, component " << k;
      // The second half of the comparison: the declared default was checked above, and now the
      // value in the material after the frame. Both must equal the table, so a default changed in
      // just the effect or just the shader is caught.
      const Vector4 written = Numbers(*material, want.name, want.type);
      EXPECT_FLOAT_EQ(written.x, want.value.x);
      EXPECT_FLOAT_EQ(written.y, want.value.y);
      EXPECT_FLOAT_EQ(written.z, want.value.z);
      EXPECT_FLOAT_EQ(written.w, want.value.w);
    }
    engine::GameObject::Destroy(holder);
  }
}

TEST_F(EffectPropertiesTest, TheMaterialComesWithFirstUseAndGoesWhenDisabled) {
  auto* mosaic = camera->AddComponent<Holmfast::Mosaic>();
  // No frame has run yet: asking for the material is enough to create it.
  ASSERT_TRUE(mosaic->material());
  EXPECT_EQ(mosaic->shader->name(), "Holmfast/Mosaic") << "the built-in default";
  RenderFrame();
  // Kept for its address alone. It must not be read through after the disable below, which drops
  // the material.
  auto* before = mosaic->material();
  mosaic->SetEnabled(false);
  mosaic->SetEnabled(true);
  EXPECT_NE(mosaic->material(), nullptr);
  EXPECT_NE(mosaic->material(), before) << "a fresh material after a disable";

  // A game's shader of that name wins over the built-in, whenever it comes.
  std::string error;
  // This source declares _MainTex and nothing of its own, so it can be told from the built-in
  // shader of the same name, which has _AvgLit. Registering can fail, and the text in error then
  // says why.
  ASSERT_TRUE(engine::ShaderRegistry::Instance().AddSource(R"(// @shader Holmfast/WhiteBlack
// @property _MainTex texture white
// @vertex
in vec3 a_Position;
uniform mat4 u_MatrixMVP;
void main() { gl_Position = u_MatrixMVP * vec4(a_Position, 1.0); }
// @fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)",
                                                           "game.shader", error))
      << error;
  // Added after the game's source was registered, so the effect's lookup by name should now find
  // that shader.
  auto* bw = camera->AddComponent<Holmfast::WhiteBlack>();
  // FindProperty gives null for a name the shader does not declare; the built-in one would return
  // _AvgLit here.
  EXPECT_EQ(bw->material()->shader()->FindProperty("_AvgLit"), nullptr) << "the game's shader, not ours";
}

}  // namespace
