#include "ui/CircleTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace Holmfast {
namespace {

constexpr float kDegToRad = 3.1415927f / 180.0f;

// The angle about z of a rotation that turns about z only.
float ZAngle(const engine::Quaternion& q) { return 2.0f * std::atan2(q.z, q.w) / kDegToRad; }

}  // namespace

void CircleTrack::Start() {
  if (cloneTp) SetUserCount(userCnt);
}

// The template goes with the track, even one assigned from outside.
void CircleTrack::OnDestroy() {
  if (cloneTp) engine::GameObject::Destroy(cloneTp.get());
  cloneTp = nullptr;
  DestroyPoints();
}

void CircleTrack::SetUserCount(int n) {
  // With fewer items than nodes a wrap would leave the ring: 3 items on 5 nodes would send item 1
  // to 1 + 3 - 5 = -1.
  userCnt = std::max(pointCnt, n);
  DestroyPoints();
  CreatePoints(pointCnt, 0);
}

void CircleTrack::SetUserCountOnly(int n) { userCnt = std::max(pointCnt, n); }

void CircleTrack::DestroyPoints() {
  for (Info& p : mPoints)
    if (p._node) engine::GameObject::Destroy(p._node.get());
  mPoints.clear();
}

float CircleTrack::GetScale(const Info& info) const {
  // A node between an end and its wrap point gives t outside 0 to 1: 15 degrees on an arc of 30 to
  // 150 gives -0.125.
  if (!scaleCurve) return 1;
  return scaleCurve->Evaluate((info._angel - minAngel) / (maxAngel - minAngel));
}

float CircleTrack::GetRoteZ(const Info& info) const {
  if (!rotationCurveZ) return 0;
  return rotationCurveZ->Evaluate((info._angel - minAngel) / (maxAngel - minAngel)) * rotaAngel;
}

void CircleTrack::Place(engine::Transform& node, float angel) const {
  const float radians = angel * kDegToRad;
  node.localPosition = {vCenter.x + radius * std::cos(radians), vCenter.y + radius * std::sin(radians), 0};
  const Info at{{}, angel, 0};
  const float s = GetScale(at);
  node.localScale = {s, s, 1};
  node.localRotation = engine::Quaternion::Euler(0, 0, GetRoteZ(at));
}

void CircleTrack::CreatePoints(int count, int startIndex) {
  // Both ends hold a node, so five nodes over 30 to 150 stand 30 degrees apart. Nodes are appended
  // to mPoints; SetUserCount and CreateExPoint clear the old ones first.
  mStepAngel = (maxAngel - minAngel) / static_cast<float>(count - 1);
  if (count > 0 && !cloneTp) {
    engine::GameObject* empty = engine::GameObject::Create("cloneTp");
    empty->transform().SetParent(&transform(), false);
    cloneTp = engine::Ref<engine::GameObject>(empty);
  }
  for (int j = 0; j < count; ++j) {
    Info info;
    info._angel = minAngel + mStepAngel * static_cast<float>(count - 1 - j);
    // With 12 items and five nodes, startIndex 10 gives items 11, 12, 1, 2, 3 from the left end.
    int item = startIndex + 1 + j;
    if (item > userCnt)
      item -= userCnt;
    else if (item <= 0)
      item += userCnt;
    info._userIndex = item;
    engine::GameObject* node = engine::GameObject::Instantiate(*cloneTp.get(), &transform());
    info._node = engine::Ref<engine::GameObject>(node);
    Place(node->transform(), info._angel);
    if (userAction) userAction(count - j, item, &node->transform());
    mPoints.push_back(info);
  }
}

engine::Transform* CircleTrack::GetPoint(int index) const {
  if (index < 0 || index >= static_cast<int>(mPoints.size()) || !mPoints[index]._node) return nullptr;
  return &mPoints[index]._node->transform();
}

void CircleTrack::PointToCenter(int userIndex) {
  const int n = static_cast<int>(mPoints.size());
  if (n == 0) return;
  // The middle slot is 2 of five, or 1 of four. Centring item 1 of 12 numbers five slots 11, 12,
  // 1, 2, 3.
  const int m = static_cast<int>(std::ceil(n * 0.5)) - 1;
  for (int p = 0; p < n; ++p) {
    int item = userIndex + p - m;
    if (item <= 0) item += userCnt;
    mPoints[p]._userIndex = item;
  }
  Move(mPoints[m]._angel - centerAngel(), true);
}

int CircleTrack::WrappedLeft(int item) const {
  // With 12 items and five nodes, item 5 leaving the right end returns on the left as 12, just
  // before item 1.
  int i = item + userCnt - static_cast<int>(mPoints.size());
  return i > userCnt ? i - userCnt : i;
}

int CircleTrack::WrappedRight(int item) const {
  int i = item + static_cast<int>(mPoints.size());
  return i > userCnt ? i - userCnt : i;
}

float CircleTrack::Move(float dis, bool bAngel) {
  // At speed 0.2 a drag of 50 pixels turns 10 degrees; 200 pixels would turn 40 but are cut to one
  // step, 30. Degrees are not cut here.
  if (!bAngel) dis = std::clamp(speed * dis, -mStepAngel, mStepAngel);
  if (const float limit = CanMoveDis(dis); limit != -1) dis = limit;
  // CanMoveDis dealt with a range end already on a node; this deals with one that would enter by
  // wrapping during this turn.
  dis = RepairAngel(dis);
  if (dis == 0) return 0;
  const int n = static_cast<int>(mPoints.size());
  // The arc plus one step keeps the spacing across the seam: a node at 30 turned by 30 reaches 0
  // and returns at 150, one step from its neighbour now at 120.
  const float turn = maxAngel - minAngel + mStepAngel;
  for (int i = n - 1; i >= 0; --i) {
    Info& p = mPoints[i];
    float a = p._angel - dis;
    bool wrapped = false;
    if (a <= minAngel - mStepAngel) {
      a += turn;
      p._userIndex = WrappedLeft(p._userIndex);
      wrapped = true;
    } else if (a >= maxAngel + mStepAngel) {
      a -= turn;
      p._userIndex = WrappedRight(p._userIndex);
      wrapped = true;
    }
    p._angel = a;
    if (!p._node) continue;
    // n - i follows the slot, not the present angle. Place runs afterwards and overwrites any
    // position, scale or rotation the callback sets on the node.
    if (wrapped && userAction) userAction(n - i, p._userIndex, &p._node->transform());
    Place(p._node->transform(), a);
  }
  if (backGround) {
    engine::Transform& t = backGround->transform();
    t.localRotation = engine::Quaternion::Euler(0, 0, ZAngle(t.localRotation) - dis);
  }
  // Comes after the loop because it looks for the marker's two items under their new numbers.
  UpdateExPoint(dis, false);
  return dis;
}

float CircleTrack::CanMoveDis(float dis) const {
  for (const Info& p : mPoints) {
    // A negative turn moves items left, and the last item stops at the right end: at 20 degrees
    // with minAngel 30, -15 is cut to -10. The test below mirrors this for the first item.
    if (dis < 0 && static_cast<float>(p._userIndex) == moveRange.y && p._angel - dis > minAngel)
      return std::floor(p._angel - minAngel);
    if (dis > 0 && static_cast<float>(p._userIndex) == moveRange.x && p._angel - dis < maxAngel)
      return std::floor(p._angel - maxAngel);
  }
  return -1;
}

float CircleTrack::RepairAngel(float dis) const {
  for (int i = static_cast<int>(mPoints.size()) - 1; i >= 0; --i) {
    const Info& p = mPoints[i];
    const float a = p._angel - dis;
    if (a <= minAngel - mStepAngel && static_cast<float>(WrappedLeft(p._userIndex)) == moveRange.x) {
      // The angle after the wrap. If the first item would land at 145 with maxAngel 150, the turn
      // shrinks by 5 so that it lands on the end.
      const float w = (mStepAngel + maxAngel) - (minAngel - a);
      if (w < maxAngel) return dis - (maxAngel - w);
    } else if (a >= maxAngel + mStepAngel && dis < 0 &&
               static_cast<float>(WrappedRight(p._userIndex)) == moveRange.y) {
      const float w = (minAngel - mStepAngel) + (a - maxAngel);
      if (w > minAngel) return dis - (minAngel - w);
    }
  }
  return dis;
}

void CircleTrack::AutoMove(int targetIndex) {
  const int n = static_cast<int>(mPoints.size());
  if (n == 0) return;
  const Info& p = mPoints[n / 2];
  // With item 3 centred and a step of 30, target 5 gives +60, which raises item 5 from 30 to 90
  // degrees. The way follows the item numbers and does not look for a shorter one across the seam.
  StartAutoMove(mStepAngel * static_cast<float>(targetIndex - p._userIndex) + (centerAngel() - p._angel));
}

void CircleTrack::StartAutoMove(float angel) {
  mAutoAnge = angel;
  mCurAutoAgel = std::abs(angel);
  mAutoMoving = true;
}

void CircleTrack::StopAutoMove(bool tell) {
  mSpeed = 0;
  mCurAutoAgel = 0;
  // Cleared before the callback, so that the callback can start another glide.
  mAutoMoving = false;
  if (!tell || !autoMoveEndAction) return;
  // The last frame's step is not shortened to fit, hence the tolerance of 5 degrees; 0 reports
  // that no node is that near.
  int item = 0;
  for (const Info& p : mPoints)
    if (std::abs(p._angel - centerAngel()) < 5) {
      item = p._userIndex;
      break;
    }
  autoMoveEndAction(item);
}

void CircleTrack::Update() {
  if (!mAutoMoving) return;
  const float dt = engine::Time::deltaTime();
  // Speeds up over the first half and brakes over the second, with a floor of 10 degrees per
  // second. A glide of 0 degrees turns nothing and ends below, callback included.
  mSpeed += mCurAutoAgel / std::abs(mAutoAnge) > 0.5f ? acceleration * dt : -acceleration * dt;
  mSpeed = std::max(mSpeed, 10.0f);
  const float sign = mAutoAnge > 0 ? 1.0f : mAutoAnge < 0 ? -1.0f : 0.0f;
  const float turned = Move(-sign * mSpeed * dt, true);
  if (turned == 0) {
    StopAutoMove(true);
    return;
  }
  mCurAutoAgel -= std::abs(turned);
  if (mCurAutoAgel <= 0) StopAutoMove(true);
}

void CircleTrack::onPress(bool pressed, float /*speed*/) {
  if (pressed) {
    StopAutoMove(false);
    return;
  }
  if (autoMovePoints.empty()) return;
  const Info* nearest = nullptr;
  for (const Info& p : mPoints) {
    if (std::find(autoMovePoints.begin(), autoMovePoints.end(), p._userIndex) == autoMovePoints.end()) continue;
    if (!nearest || std::abs(centerAngel() - p._angel) < std::abs(centerAngel() - nearest->_angel)) nearest = &p;
  }
  if (nearest) StartAutoMove(centerAngel() - nearest->_angel);
}

void CircleTrack::SetExPoint(int startIndex, int endIndex, int count, int curCount,
                             std::function<void(engine::GameObject*)> exPointAction, bool bCreate) {
  mExPoint_startIndex = startIndex;
  mExPoint_endIndex = endIndex;
  mExPoint_cout = count;
  mExPoint_curCount = curCount;
  mExPointAction = exPointAction;
  if (!mExPoint) {
    engine::GameObject* marker = engine::GameObject::Create("ExPoint");
    marker->transform().SetParent(&transform(), false);
    marker->transform().localScale = engine::Vector3::One();
    mExPoint = engine::Ref<engine::GameObject>(marker);
  }
  // Hidden first, so that UpdateExPoint works out the angle anew instead of shifting a visible
  // marker by 0.
  mExPoint->SetActive(false);
  UpdateExPoint(0, bCreate);
  if (exPointAction) exPointAction(mExPoint.get());
}

void CircleTrack::UpdateExPoint(float dis, bool bCreate) {
  if (!mExPoint) return;
  const Info *start = nullptr, *end = nullptr;
  for (const Info& p : mPoints) {
    if (p._userIndex == mExPoint_startIndex) start = &p;
    if (p._userIndex == mExPoint_endIndex) end = &p;
  }
  if (!start || !end) {
    mExPoint->SetActive(false);
    return;
  }
  if (mExPoint->activeSelf()) {
    mExPointAngel -= dis;
    Place(mExPoint->transform(), mExPointAngel);
    return;
  }
  mExPoint->SetActive(true);
  // A start at 120 and an end at 60 degrees, with count 4 and curCount 1, put the marker at 105.
  mExPointAngel = start->_angel - (start->_angel - end->_angel) / static_cast<float>(mExPoint_cout) *
                                      static_cast<float>(mExPoint_curCount);
  Place(mExPoint->transform(), mExPointAngel);
  // The marker is active by now, so Move's own call of UpdateExPoint shifts it too: a turn of 15
  // takes it from 105 to the centre at 90.
  if (bCreate) Move(mExPointAngel - centerAngel(), true);
}

void CircleTrack::CreateExPoint(int startIndex, int endIndex, int count, int curCount,
                                std::function<void(engine::GameObject*)> exPointAction) {
  DestroyPoints();
  // Items 6 and 8 give 5, so five nodes show items 6 to 10. The clamp keeps the window from
  // crossing the seam.
  const int s = std::clamp(startIndex + (endIndex - startIndex) / 2 - pointCnt / 2, 0, std::max(0, userCnt - pointCnt));
  CreatePoints(pointCnt, s);
  SetExPoint(startIndex, endIndex, count, curCount, std::move(exPointAction), true);
}

}  // namespace Holmfast
