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
enum class RefNeed { Required, Optional };
