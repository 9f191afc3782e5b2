// The rotations' round trips over a grid of cases: Euler angles back from a
// quaternion, directions looked along and turned onto, including the turns
// where two axes line up and the opposite directions.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Math.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

std::vector<Vector3> Directions() {
  std::vector<Vector3> out;
  for (float x : {-1.0f, 0.0f, 0.5f, 1.0f})
    for (float y : {-1.0f, 0.0f, 2.0f})
      for (float z : {-1.0f, 0.0f, 0.25f, 1.0f})
        if (x || y || z) out.push_back({x, y, z});
  return out;
}

TEST(RotationMathTest, EulerAnglesTurnBackIntoTheSameRotation) {
  for (float x = -90; x <= 90; x += 15)
    for (float y = -180; y < 360; y += 45)
      for (float z = -180; z < 360; z += 60) {
        const Quaternion q = Quaternion::Euler(x, y, z);
        const Vector3 e = q.eulerAngles();
        for (float a : {e.x, e.y, e.z}) {
          EXPECT_GE(a, 0) << x << " " << y << " " << z;
          EXPECT_LT(a, 360) << x << " " << y << " " << z;
        }
        // Either sign of a quaternion is the same rotation: Angle reads both as 0.
        EXPECT_LT(Quaternion::Angle(Quaternion::Euler(e), q), 0.05f)
            << x << " " << y << " " << z << " read back as " << e.x << " " << e.y << " " << e.z;
      }
}

TEST(RotationMathTest, LookRotationLooksAlongTheDirectionWithItsTopUp) {
  for (Vector3 forward : Directions())
    for (Vector3 up : {Vector3::Up(), Vector3::Right(), Vector3{0, 0, 1}}) {
      const Quaternion q = Quaternion::LookRotation(forward, up);
      EXPECT_TRUE(Vector3::Near(q * Vector3::Forward(), forward.normalized()))
          << forward.x << " " << forward.y << " " << forward.z;
      // The top leans toward `up` unless the two line up.
      if (Vector3::Cross(forward, up).sqrMagnitude() > 1e-6f) EXPECT_GE(Vector3::Dot(q * Vector3::Up(), up), -1e-5f);
    }
}

TEST(RotationMathTest, FromToRotationTurnsOneDirectionOntoTheOther) {
  for (Vector3 from : Directions())
    for (Vector3 to : Directions()) {
      const Quaternion q = Quaternion::FromToRotation(from, to);
      EXPECT_TRUE(Vector3::Near(q * from.normalized(), to.normalized()))
          << from.x << " " << from.y << " " << from.z << " onto " << to.x << " " << to.y << " " << to.z;
      EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-5);
    }
}

TEST(RotationMathTest, SlerpAndAngleAgreeAlongTheWay) {
  const Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 100, 5);
  const float whole = Quaternion::Angle(a, b);
  for (float t = 0; t <= 1.0001f; t += 0.125f) {
    const Quaternion m = Quaternion::Slerp(a, b, t);
    EXPECT_NEAR(Quaternion::Angle(a, m), whole * t, 0.05f) << t;
    EXPECT_NEAR(Quaternion::Angle(m, b), whole * (1 - t), 0.05f) << t;
  }
  EXPECT_TRUE(Quaternion::Near(Quaternion::Inverse(a) * a, Quaternion::Identity()));
}

}  // namespace
