// An owner of a C library's handle: the handle is given back through the
// library's own function for it (unref, free, close) exactly once, on every
// path out of the scope that holds it. Portable: which library's header the
// function comes from is the user's.
#pragma once

#include <memory>

namespace handles {

template <auto give_back>
struct GiveBack {
  template <typename T>
  void operator()(T* handle) const noexcept {
    give_back(handle);
  }
};

template <typename T, auto give_back>
using Owned = std::unique_ptr<T, GiveBack<give_back>>;

}  // namespace handles
