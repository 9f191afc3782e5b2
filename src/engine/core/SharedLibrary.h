#pragma once
// Libraries opened at run time: the window, sound and video back ends bring
// dozens of shared libraries of their own, which a program that links them
// loads at start whether a run uses them or not. A back end lists the
// functions it calls once, and gets a table of them filled on first use:
//
//   #define SDL_FUNCTIONS(X) X(SDL_Init) X(SDL_Quit)
//   struct Sdl { SDL_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION) };
//   LibraryTable<Sdl> sdl({"libSDL2-2.0.so.0"},
//                         [](const SharedLibrary& lib, Sdl& table) { return SDL_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true; });
//   if (const Sdl* f = sdl.Get(error)) f->SDL_Init(0);
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The libraries of one table, opened together and kept open for the life of
// the process, as linked libraries would be.
class SharedLibrary {
 public:
  // False, with `error` saying why, when one of them cannot be opened.
  bool Open(const std::vector<const char*>& sonames, std::string& error);
  // Resolves `name` into `slot` from the first library that has it.
  template <class F>
  bool Bind(const char* name, F& slot) const {
    slot = reinterpret_cast<F>(Find(name));
    return slot != nullptr;
  }

 private:
  void* Find(const char* name) const;
  std::vector<void*> handles_;
};

// A table of functions from libraries opened by the first Get, from any thread.
template <class Table>
class LibraryTable {
 public:
  using Binder = bool (*)(const SharedLibrary&, Table&);
  LibraryTable(std::vector<const char*> sonames, Binder bind) : sonames_(std::move(sonames)), bind_(bind) {}

  // nullptr, with `error` set, when the libraries cannot be had.
  const Table* Get(std::string& error) {
    std::call_once(once_, [this] {
      SharedLibrary library;
      bool ok = library.Open(sonames_, error_);
      if (ok && !(ok = bind_(library, table_))) error_ = std::string(sonames_.front()) + " lacks a function the engine needs";
      opened_.store(ok, std::memory_order_release);
    });
    if (!opened_.load(std::memory_order_acquire)) {
      error = error_;
      return nullptr;
    }
    return &table_;
  }
  // The table if a Get has opened the libraries already, without opening them.
  const Table* IfOpened() const { return opened_.load(std::memory_order_acquire) ? &table_ : nullptr; }

 private:
  std::vector<const char*> sonames_;
  Binder bind_;
  std::once_flag once_;
  std::atomic<bool> opened_{false};
  Table table_;
  std::string error_;
};

}  // namespace engine

// A table member named and typed as the library's own function.
#define HOLMFAST_LIBRARY_FUNCTION(f) decltype(&::f) f = nullptr;
// One step of a Binder: the function bound into the table member of its name.
#define HOLMFAST_BIND_FUNCTION(f) lib.Bind(#f, table.f) &&
