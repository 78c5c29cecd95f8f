/*
 * Holds one unowned pointer to the registered reports and falls back to a shared do-nothing object
 * while it is null.
 */
#include "core/GameReports.h"

namespace {

IGameReports*& Registered() {
  static IGameReports* reports = nullptr;
  return reports;
}

}  // namespace

IGameReports& GameReports() {
  static IGameReports nothing;
  IGameReports* r = Registered();
  return r ? *r : nothing;
}

IGameReports* UseGameReports(IGameReports* reports) {
  IGameReports* previous = Registered();
  Registered() = reports;
  return previous;
}
