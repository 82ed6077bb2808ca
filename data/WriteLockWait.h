#pragma once
// A window's write that meets another program's lock on the store: it waits
// in short tries while the window keeps answering, and after the first try
// a box says why, with Cancelar to give up.
#include <QString>

class QWidget;

namespace zarnel {

class Store;

// Opens the store's write transaction (Store::begin). Returns true with the
// transaction open, false when the user gave up waiting. A failure of the
// store other than its lock throws StoreError.
bool waitForWriteLock(Store& store, QWidget* parent);

} // namespace zarnel
