#pragma once
// Host calls generated from C++ callables: the signature of a function
// pointer, member function pointer or lambda, checking and describing an
// argument list against it, calling it with converted arguments, and its
// results as Variants (a std::tuple gives several). The builder
// (ClassBuilder.h) makes its Overloads from these.
#include <cstddef>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/ArgumentConversion.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/ObjectConversion.h"
#include "engine/reflect/Variant.h"

namespace engine {

namespace detail {

template <class R, class... A>
struct FunctionTraits {
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// Lambdas and other function objects: from their call operator.
template <class M>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : FunctionTraits<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> : FunctionTraits<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : FunctionTraits<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) noexcept> : FunctionTraits<R, A...> {};

template <class F>
struct Signature : CallOperator<decltype(&F::operator())> {
  static constexpr bool member = false;
};
template <class R, class... A>
struct Signature<R (*)(A...)> : FunctionTraits<R, A...> {
  static constexpr bool member = false;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : FunctionTraits<R, A...> {
  static constexpr bool member = false;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};

template <class F>
using SignatureOf = Signature<std::decay_t<F>>;

template <class... A>
Match CheckArgs(std::span<const Variant> args) {
  constexpr std::size_t n = sizeof...(A);
  if (args.size() > n) return Match::No;
  // Missing arguments are nil: fine for optional ones, but never exact.
  Match m = args.size() == n ? Match::Exact : Match::Convertible;
  std::size_t i = 0;
  ((m = Worst(m, Converter<std::remove_cvref_t<A>>::Check(ArgAt(args, i))), ++i), ...);
  (void)i;
  return m;
}

template <class... A>
std::string DescribeArgs() {
  std::string out = "(";
  bool first = true;
  ((out += (first ? "" : ", ") + Converter<std::remove_cvref_t<A>>::Name(), first = false), ...);
  (void)first;
  return out + ")";
}

// "number, string": the script types of what a function returning R gives.
template <class R>
struct DescribeResults {
  static std::string Names() { return Converter<std::remove_cvref_t<R>>::Name(); }
};
template <>
struct DescribeResults<void> {
  static std::string Names() { return ""; }
};
template <class... T>
struct DescribeResults<std::tuple<T...>> {
  static std::string Names() {
    std::string out;
    ((out += (out.empty() ? "" : ", ") + Converter<std::remove_cvref_t<T>>::Name()), ...);
    return out;
  }
};

// A result by its declared type: an object returned by reference is the
// host's own object (borrowed); by value it is a copy the script owns.
template <class R>
Variant ResultToVariant(R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsHostClass<D>) {
    if constexpr (std::is_lvalue_reference_v<R>)
      return Variant(MakeHandle<D>(&r));
    else
      return Converter<D>::To(std::move(r));
  } else {
    return ToVariant(std::forward<R>(r));
  }
}

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

template <class R>
void PushResult(std::vector<Variant>& out, R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsTuple<D>::value) {
    std::apply([&](auto&&... items) { (out.push_back(ToVariant(std::forward<decltype(items)>(items))), ...); },
               std::forward<R>(r));
  } else {
    out.push_back(ResultToVariant<R>(std::forward<R>(r)));
  }
}

// Calls f(converted args...) and stores its results.
template <class R, class ArgsTuple>
struct Caller;
template <class R, class... A>
struct Caller<R, std::tuple<A...>> {
  template <class F>
  static void Call(F&& f, std::span<const Variant> args, std::vector<Variant>& out) {
    (void)args;
    (void)out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      if constexpr (std::is_void_v<R>)
        f(Arg<A>(args, I)...);
      else
        PushResult<R>(out, f(Arg<A>(args, I)...));
    }(std::index_sequence_for<A...>{});
  }
  static Match Check(std::span<const Variant> args) { return CheckArgs<A...>(args); }
  static std::string Describe() { return DescribeArgs<A...>(); }
  static std::string Results() { return DescribeResults<std::remove_cvref_t<R>>::Names(); }
  static constexpr int arity = static_cast<int>(sizeof...(A));
};

// An overload that takes its arguments as `Call` (a Caller) does and runs `invoke`.
template <class Call>
Overload MakeOverload(Invoker invoke) {
  Overload o;
  o.arity = Call::arity;
  o.check = &Call::Check;
  o.describe = &Call::Describe;
  o.describeResults = &Call::Results;
  o.invoke = std::move(invoke);
  return o;
}

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using Type = std::tuple<Rest...>;
  using Head = First;
};

// The self parameter of a lambda registered as a method or accessor of T.
template <class T, class S>
decltype(auto) Self(void* self) {
  using B = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<S>>>;
  static_assert(std::is_base_of_v<B, T>, "the first parameter of a method lambda must be the object (T&, const T& or T*)");
  B* object = static_cast<T*>(self);
  if constexpr (std::is_pointer_v<std::remove_cvref_t<S>>)
    return object;
  else
    return static_cast<B&>(*object);
}

}  // namespace detail
}  // namespace engine
