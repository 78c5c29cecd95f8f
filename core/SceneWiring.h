#pragma once
// How the references that a scene's builder sets are listed, so that a missing one is named at
// start-up instead of being skipped at every use. A record or a component lists its references
// in a member `ForEachRef(f)` (a record of the scene: `ForEach(f)`), calling
//
//   f(name, pointer, need)            for one reference
//   f(name, pointer, need, index)     for each entry of a fixed list
//
// with the field's own name. Required references are used without a null test; an optional one
// is tested where it is used.
#include <cstddef>
#include <vector>

enum class RefNeed { Required, Optional };

// Entry `i` of a list the builder fills, null past its end, so that a short list names the
// entries it lacks.
template <class T>
const T* RefAt(const std::vector<T*>& list, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
}
