#pragma once
// What a UIInvisibleWidget asks of the effects bound to it: each render of
// its draw call, whether the queue moved and, if so, to take it on. The
// enable and disable steps register and unregister the binding; they run
// when the implementing component is enabled and disabled.
namespace Holmfast {

class IBindToWidget {
 public:
  virtual ~IBindToWidget() = default;
  virtual bool RendererQueueIsChange() = 0;
  virtual void ChangeRendererQueue() = 0;
  virtual void BindEnable() = 0;
  virtual void BindDisable() = 0;
  virtual void CheckCopyMaterials() = 0;
};

}  // namespace Holmfast
