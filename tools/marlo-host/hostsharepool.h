#pragma once

class QLibrary;
class QWidget;

// The share dialog's pool, filled as a host does it for a user who has shared before.
namespace hostpool {

// Turns the share page's preloading on, leaves a history of earlier requests where the user has
// none, queues one dialog (createPreloadShareDlg) and waits until its page has loaded, so that
// the share export that follows takes its dialog from the pool. False when the module has no
// pool to fill.
[[nodiscard]] bool fillSharePool(QLibrary &module, QWidget *host);

} // namespace hostpool
