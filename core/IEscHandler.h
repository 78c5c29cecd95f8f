#pragma once
// A component that reacts to the back key while its object is on top of the back-key stack.
class IEscHandler {
 public:
  virtual ~IEscHandler() = default;
  virtual void OnEscFunc() = 0;
};
