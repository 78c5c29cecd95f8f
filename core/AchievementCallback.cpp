/*
 * Compares two listeners; their types must match before sameOp_ reads both stored operations as
 * one member pointer type.
 */
#include "core/AchievementCallback.h"

bool AchievementCallback::operator==(const AchievementCallback& o) const {
  if (fn_ || o.fn_) return fn_ == o.fn_ && !invoke_ && !o.invoke_;
  if (!invoke_ || !o.invoke_) return !invoke_ && !o.invoke_;
  return target_ == o.target_ && *type_ == *o.type_ && sameOp_(*this, o);
}
