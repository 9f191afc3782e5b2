// Two clients in one process: each has the effects' shaders in its own
// shader registry and its own particle speed switch.
#include <gtest/gtest.h>

#include "effects/AnimationHooks.h"
#include "effects/EffectShaders.h"
#include "engine/render/Shader.h"
#include "support/ClientFixture.h"
#include "support/TestClient.h"

using namespace Holmfast;

namespace {

class EffectsClientsTest : public testing_support::ClientFixture {
 protected:
  testing_support::TestClient a, b;
};

TEST_F(EffectsClientsTest, EachClientHasTheEffectShadersAndItsOwnParticleSpeedSwitch) {
  a.In([] {
    RegisterDefaultShaders();
    EXPECT_NE(engine::Shader::Find(kBloomShader), nullptr);
    ParticleSystemUnscaledDeltaTime::isChangeSpeed() = true;
  });
  b.In([] {
    RegisterDefaultShaders();
    EXPECT_NE(engine::Shader::Find(kBloomShader), nullptr) << "b's registry gets the shaders too";
    EXPECT_NE(engine::Shader::Find(kShadowShader), nullptr);
    EXPECT_FALSE(ParticleSystemUnscaledDeltaTime::isChangeSpeed());
  });
  a.In([] { EXPECT_TRUE(ParticleSystemUnscaledDeltaTime::isChangeSpeed()); });
}

}  // namespace
