/*
 * Activates a context made from the module's manifest resource for as long as the object lives;
 * the destructor undoes only the steps that succeeded.
 */
#include "platform/win32/visual_styles.h"

#include "platform/win32/resource_ids.h"

namespace korvix::win32 {

// Without the context the controls simply keep the classic look.
VisualStyles::VisualStyles(HINSTANCE instance) {
  ACTCTXW description{};
  description.cbSize = sizeof(description);
  description.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.hModule = instance;
  description.lpResourceName = MAKEINTRESOURCEW(KORVIX_MANIFEST_VISUAL_STYLES);
  context_ = CreateActCtxW(&description);
  if (context_ != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context_, &cookie_) != FALSE;
}

VisualStyles::~VisualStyles() {
  // Deactivated before the release, with this activation's own cookie, on the thread that
  // activated it.
  if (active_) DeactivateActCtx(0, cookie_);
  if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
}

}  // namespace korvix::win32
