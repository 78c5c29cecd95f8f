/*
 * Holds one listener with its user pointer; setting another replaces it, and null silences
 * reports.
 */
#include "kit/FeelReport.h"

namespace kit {

namespace {
FeelListener g_listener = nullptr;
void* g_user = nullptr;
}  // namespace

void SetFeelListener(FeelListener fn, void* user) {
  g_listener = fn;
  g_user = user;
}

void ReportFeel(const FeelEvent& e) {
  if (g_listener) g_listener(e, g_user);
}

}  // namespace kit
