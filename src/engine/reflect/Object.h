#pragma once
// Base of everything that lives in a scene: an instance id, a name, and a
// life that ends with Destroy. Other code holds Ref<T>, a weak handle that
// reads as empty once the object has been destroyed.
#include <atomic>
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  bool IsAlive() const { return !destroyed_; }

 protected:
  friend class Engine;
  void MarkDestroyed() { destroyed_ = true; }

 private:
  int instanceId_;
  bool destroyed_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {
    if (object) ptr_ = std::static_pointer_cast<T>(object->shared_from_this());
  }
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.weak()) {}

  // The object, or nullptr once it is destroyed.
  T* get() const {
    T* raw = ptr_.lock().get();
    return raw && raw->IsAlive() ? raw : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace engine
