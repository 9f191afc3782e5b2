#pragma once
// A carousel: items 1 ... userCnt shown on pointCnt recycled nodes along
// an arc from maxAngel (left end) to minAngel (right end), degrees
// counter-clockwise from the track's +x axis. Turning the arc moves the
// nodes; a node leaving one end comes back at the other, re-bound to the
// next item by userAction. Nodes are scaled and turned by curves of their
// place on the arc (t: 0 at the right end, 1 at the left). The track
// snaps or glides to items, can keep its turning within a range of items,
// and shows one marker node between two items on request.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"

namespace Holmfast {

class CircleTrack : public engine::Component {
 public:
  struct Info {
    engine::Ref<engine::GameObject> _node;
    float _angel = 0;
    int _userIndex = 0;
  };

  engine::Ref<engine::GameObject> cloneTp;     // cloned for every node
  engine::Ref<engine::GameObject> backGround;  // turned with the track
  std::optional<engine::AnimationCurve> scaleCurve;
  std::optional<engine::AnimationCurve> rotationCurveZ;
  float rotaAngel = 90;  // z rotation at curve value 1
  float radius = 300;
  int pointCnt = 5;
  int userCnt = 12;
  float speed = 0.2f;  // degrees per pixel dragged
  float minAngel = 30;
  float maxAngel = 150;
  // (position counted from the right end, 1 ... nodes; item; node)
  std::function<void(int, int, engine::Transform*)> userAction;
  engine::Vector3 vCenter;

  std::vector<Info> mPoints;
  float mStepAngel = 0;
  float mCurAutoAgel = 0;
  float mAutoAnge = 0;
  float mSpeed = 0;
  bool mAutoMoving = false;
  float acceleration = 500;
  std::vector<int> autoMovePoints;
  std::function<void(int)> autoMoveEndAction;
  engine::Vector2 moveRange;  // (start item, end item); 0: no limit

  int mExPoint_startIndex = 0, mExPoint_endIndex = 0, mExPoint_cout = 0, mExPoint_curCount = 0;
  std::function<void(engine::GameObject*)> mExPointAction;
  engine::Ref<engine::GameObject> mExPoint;
  float mExPointAngel = 0;

  // Every node rebuilt for n items (never fewer than the nodes).
  void SetUserCount(int n);
  // Only the number of items.
  void SetUserCountOnly(int n);
  void CreatePoints(int count, int startIndex);
  engine::Transform* GetPoint(int index) const;
  // Renumbers the nodes around the item and turns the middle node to the centre.
  void PointToCenter(int userIndex);
  // Turns the track: `dis` pixels dragged (bAngel false) or degrees; a
  // positive turn moves the items right. Returns the degrees turned.
  float Move(float dis, bool bAngel);
  // The turn the range allows for `dis`, or -1 for no limit.
  float CanMoveDis(float dis) const;
  void SetMoveRange(float start, float end) { moveRange = {start, end}; }
  float GetScale(const Info& info) const;
  float GetRoteZ(const Info& info) const;
  void SetAutoMovePoints(std::vector<int> points) { autoMovePoints = std::move(points); }
  // Glides so that the item reaches the centre.
  void AutoMove(int targetIndex);
  // Press (glides stop) and release (snaps to the nearest autoMovePoints item).
  void onPress(bool pressed, float speed);
  void CreateExPoint(int startIndex, int endIndex, int count, int curCount,
                     std::function<void(engine::GameObject*)> exPointAction);
  void SetExPoint(int startIndex, int endIndex, int count, int curCount,
                  std::function<void(engine::GameObject*)> exPointAction, bool bCreate);
  void UpdateExPoint(float dis, bool bCreate);

  float centerAngel() const { return minAngel + (maxAngel - minAngel) * 0.5f; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Place(engine::Transform& node, float angel) const;
  void DestroyPoints();
  void StartAutoMove(float angel);
  void StopAutoMove(bool tell);
  // The item a point gets on wrapping to the left end, or to the right end.
  int WrappedLeft(int item) const;
  int WrappedRight(int item) const;
  float RepairAngel(float dis) const;
};

}  // namespace Holmfast
