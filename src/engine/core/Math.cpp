// The parts of the scene's math that are too long to sit in Math.h.
#include "engine/core/Math.h"

#include "engine/core/RenderMath.h"

namespace engine {

// Moves, turns and converts the scene's values: damped steps, interpolation of directions and
// rotations, and changes between axis, Euler and colour forms. Nothing here keeps state, so a
// caller of either SmoothDamp must hand the returned velocity to the next step.
// Vector3::RotateTowards goes through SlerpUnclamped, which turns by way of AngleAxis, and
// LookRotation falls back on FromToRotation when `up` gives no sideways direction. Directions of
// zero length are caught before they are used and give a straight move or the identity.
std::tuple<double, double> Mathf::SmoothDamp(double current, double target, double velocity, double smoothTime,
                                             double maxSpeed, double deltaTime) {
  // A critically damped spring, its exponential approximated by a polynomial.
  smoothTime = std::max(0.0001, smoothTime);
  const double omega = 2 / smoothTime;
  const double x = omega * deltaTime;
  // With smoothTime 0.5 and deltaTime 0.1, omega is 4, x is 0.4 and decay is about 0.670. From
  // rest at 0 toward 10, change is -10 and temp is -4, so output is about 0.62.
  const double decay = 1 / (1 + x + 0.48 * x * x + 0.235 * x * x * x);
  // Kept because target is moved below to limit the speed, while the overshoot test needs the real
  // goal.
  const double goal = target;
  const double maxChange = maxSpeed * smoothTime;
  const double change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const double temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  double output = target + (change + temp) * decay;
  // Never past the goal.
  if ((goal - current > 0) == (output > goal)) {
    output = goal;
    velocity = deltaTime > 0 ? (output - goal) / deltaTime : 0;
  }
  return {output, velocity};
}

std::tuple<Vector3, Vector3> Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3 velocity, float smoothTime,
                                                 float maxSpeed, float deltaTime) {
  // Mathf::SmoothDamp's spring on the whole vector: its speed is limited as one length.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 goal = target;
  // Shortening the gap as one length keeps its direction; limiting each axis alone would bend the
  // path.
  const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  target = current - change;
  const Vector3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;
  if (Dot(goal - current, output - goal) > 0) {
    output = goal;
    velocity = {};
  }
  return {output, velocity};
}

// Turns a's direction by t of the angle toward b, then scales it to the interpolated length. From
// (2, 0, 0) to (0, 0, 4) at t 0.5 that is 45 degrees at length 3, about (2.12, 0, 2.12).
Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float la = a.magnitude(), lb = b.magnitude();
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  const Vector3 na = a * (1 / la), nb = b * (1 / lb);
  const float angle = std::acos(Mathf::Clamp(Dot(na, nb), -1, 1));
  const float length = Mathf::LerpUnclamped(la, lb, t);
  if (angle < 1e-5f) return LerpUnclamped(na, nb, t).normalized() * length;
  Vector3 axis = Cross(na, nb);
  // The 1e-12 is a squared length: at 1e-6 and below normalized() returns zero, and AngleAxis
  // would then not turn at all.
  if (axis.sqrMagnitude() < 1e-12f) {
    // Opposite directions: any axis at right angles to them will do.
    axis = Cross(na, std::fabs(na.x) < 0.9f ? Right() : Up());
  }
  return Quaternion::AngleAxis(angle * t * Mathf::Rad2Deg, axis) * na * length;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitudeDelta) {
  const float lc = current.magnitude(), lt = target.magnitude();
  const float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
  if (lc < 1e-6f || lt < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
  const float angle = Angle(current, target) * Mathf::Deg2Rad;
  // The share of the turn this step may make: 90 degrees apart with maxRadians 0.5 gives about
  // 0.32, and 1 reaches the target direction.
  const float t = angle > 0 ? std::min(1.0f, maxRadians / angle) : 1;
  return SlerpUnclamped(current * (1 / lc), target * (1 / lt), t).normalized() * length;
}

// The vector part is the axis times the sine of half the angle, w the cosine: 90 degrees about +y
// gives about (0, 0.707, 0, 0.707).
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  if (n.sqrMagnitude() == 0) return Identity();
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0) return Identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  // Looking straight along `up`: the turn from +z is the whole answer.
  if (r.sqrMagnitude() == 0) return FromToRotation(Vector3::Forward(), f);
  const Vector3 u = Vector3::Cross(f, r);
  // The rotation whose columns are right, up and forward.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  // The trace equals 4 * w * w - 1. Each branch divides by a component that is well away from
  // zero: facing -z with +y up has trace -1 and takes the m11 branch to (0, 1, 0, 0).
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    const float s = 0.5f / std::sqrt(trace + 1);
    q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2 * std::sqrt(1 + m00 - m11 - m22);
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = 2 * std::sqrt(1 + m11 - m00 - m22);
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = 2 * std::sqrt(1 + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalize(q);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return Identity();
  const float d = Vector3::Dot(a, b);
  if (d >= 1 - 1e-6f) return Identity();
  // Opposite directions leave the cross product and 1 + d both near zero, so a half turn is built
  // about an axis at right angles to a; +y replaces +x when a lies along x.
  if (d <= -1 + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The sine of an angle and 1 plus its cosine have the same ratio as the sine and cosine of its
  // half, so normalizing gives the half-angle form without trigonometry.
  return Normalize({c.x, c.y, c.z, 1 + d});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 1 - 1e-6f) return LerpUnclamped(a, b, t);
  const float angle = std::acos(std::min(d, 1.0f));
  const float s = std::sin(angle);
  const float wa = std::sin((1 - t) * angle) / s, wb = std::sin(t * angle) / s;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  const float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
  const float wa = 1 - t, wb = t * sign;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::eulerAngles() const {
  // From the rotation matrix of Ry * Rx * Rz: its [1][2] is -sin(x).
  const Quaternion q = Normalize(*this);
  const float m12 = 2 * (q.y * q.z - q.x * q.w);
  const float sx = Mathf::Clamp(-m12, -1, 1);
  float ex, ey, ez;
  if (std::fabs(sx) > 0.99999f) {
    // Straight up or down: y and z turn about the same axis; all of it goes to y.
    ex = std::copysign(90.0f, sx);
    ey = std::atan2(-2 * (q.x * q.z - q.y * q.w), 1 - 2 * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sx) * Mathf::Rad2Deg;
    ey = std::atan2(2 * (q.x * q.z + q.y * q.w), 1 - 2 * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
    ez = std::atan2(2 * (q.x * q.y + q.z * q.w), 1 - 2 * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
  }
  // asin and atan2 can give negative angles: -90 becomes 270. Repeat works in doubles, so a tiny
  // negative angle can round to 360 as a float, which is folded to 0.
  auto wrap = [](float a) {
    a = Mathf::Repeat(a, 360);
    return a >= 360 ? 0 : a;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

std::tuple<float, Vector3> Quaternion::ToAngleAxis() const {
  const Quaternion q = Normalize(*this);
  const float angle = 2 * std::acos(Mathf::Clamp(q.w, -1, 1)) * Mathf::Rad2Deg;
  const float s = std::sqrt(std::max(0.0f, 1 - q.w * q.w));
  if (s < 1e-6f) return {angle, Vector3::Right()};
  return {angle, Vector3{q.x / s, q.y / s, q.z / s}};
}

Color Color::HSVToRGB(float h, float s, float v) {
  h = Mathf::Repeat(h, 1) * 6;
  // A hue that rounds up to a full circle makes h 6; the min keeps it in the last sector, where it
  // gives the same colour as hue 0.
  const int sector = std::min(5, static_cast<int>(h));
  const float f = h - sector;
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

std::tuple<float, float, float> Color::RGBToHSV(Color c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  const float d = hi - lo;
  if (hi <= 0) return {0, 0, 0};
  if (d <= 0) return {0, 0, hi};
  // Counts in sixths of the circle, offset by the largest channel: (0.5, 1, 0) gives 1.5, hue
  // 0.25. Magenta gives -1 and is wrapped to about 0.83.
  float h = hi == c.r ? (c.g - c.b) / d : hi == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
  h /= 6;
  if (h < 0) h += 1;
  return {h, d / hi, hi};
}

}  // namespace engine
