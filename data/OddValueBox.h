#pragma once
// A window's way of telling its user of values of the wrong kind that the
// store's reads find (see OddValueNotices).
class QWidget;

namespace zarnel {

class Store;

// Each notice of store becomes a warning box over window, opened once the
// event being handled is over (a row is often read while the grid paints).
// The window must outlive the store's notices or be gone by then.
void showOddValuesOver(Store& store, QWidget* window);

} // namespace zarnel
