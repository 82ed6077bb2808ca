/*
 * CaptureUi's default error report shows an error box over dialogParent().
 */
#include "CaptureUi.h"
#include "common/Dialogs.h"

namespace zarnel {

void CaptureUi::reportError(const QString& text) { dialogs().showError(dialogParent(), text); }

} // namespace zarnel
